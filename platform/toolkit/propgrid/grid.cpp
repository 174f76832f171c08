// The property grid window and its row view.
#include <tk/propgrid.h>
#include <windowsx.h>
#include <algorithm>

// Shows a tree of property items as a flat list of rows of unequal heights that starts at the row
// m_nTop, and turns mouse, keyboard and scrolling into selection, expansion and editing. The outer
// grid owns the categories, puts the view above the help area and picks the window to notify.
// Changes to the content only mark the rows dirty; Rows() rebuilds them at the next use, so
// indexes are to be taken through it or IndexOf. Notifications are sent synchronously and the
// owner may rebuild the grid inside one, so code that commits an edit or notifies checks its item
// again afterwards.
IMPLEMENT_DYNAMIC(CTkPropertyGridView, CWnd)
IMPLEMENT_DYNAMIC(CXTPPropertyGrid, CWnd)

namespace {

LPCWSTR GridClass() {
  // Without CS_DBLCLKS the windows would get no WM_LBUTTONDBLCLK, and a double click on a row
  // would arrive as two plain presses.
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
}

void Fill(HDC h, const RECT& r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(h, &r, b);
  ::DeleteObject(b);
}

// LineTo leaves out the end point, so x2 and y2 are exclusive, like the right and bottom of a
// RECT.
void Line(HDC h, int x1, int y1, int x2, int y2, COLORREF c) {
  HPEN p = ::CreatePen(PS_SOLID, 1, c);
  // The old pen is kept to be selected back, since a pen still selected in a device context can't
  // be deleted properly.
  HGDIOBJ o = ::SelectObject(h, p);
  ::MoveToEx(h, x1, y1, nullptr);
  ::LineTo(h, x2, y2);
  ::SelectObject(h, o);
  ::DeleteObject(p);
}

// Depth first, a parent before its children, which is the order on screen. A collapsed item adds
// itself only, so whatever lies below it has no row and IndexOf gives -1 for it.
void AddRows(std::vector<CXTPPropertyGridItem*>& rows, CXTPPropertyGridItem* item) {
  rows.push_back(item);
  if (!item->IsExpanded()) return;
  CTkPropertyGridItems* ch = item->GetChildren();
  for (int i = 0; i < ch->GetCount(); ++i) AddRows(rows, ch->GetAt(i));
}

// Walks up from item to the top, so root counts as containing itself; a null item gives false. It
// needs the parent links to be intact.
bool Contains(CXTPPropertyGridItem* root, CXTPPropertyGridItem* item) {
  for (CXTPPropertyGridItem* p = item; p; p = p->GetParentItem())
    if (p == root) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

CTkPropertyGridView::CTkPropertyGridView() = default;
CTkPropertyGridView::~CTkPropertyGridView() = default;

void CTkPropertyGridView::MakeFonts() {
  // The fonts and the row height are made once; later calls change nothing.
  if (m_font.GetSafeHandle()) return;
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  LOGFONTW lf = ncm.lfMessageFont;
  m_font.CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  m_fontBold.CreateFontIndirect(&lf);
  HDC h = ::GetDC(nullptr);
  HGDIOBJ o = ::SelectObject(h, m_font.GetSafeHandle());
  TEXTMETRICW tm;
  ::GetTextMetricsW(h, &tm);
  ::SelectObject(h, o);
  ::ReleaseDC(nullptr, h);
  // Two pixels above and below the text: a text height of 15 gives rows of 19, and one of 11 gives
  // 15, raised to 16. RowHeightOf takes the same 4 off again to find the height of one line.
  m_nRowHeight = tm.tmHeight + 4;
  if (m_nRowHeight < 16) m_nRowHeight = 16;
}

// Waits for the owner's handler to finish, unlike the Win32 function of this name, so the rows and
// the selection may have changed when it returns. With no window to notify the result is 0.
LRESULT CTkPropertyGridView::SendNotifyMessage(WPARAM code, LPARAM item) {
  HWND owner = m_pGrid ? m_pGrid->GetNotifyWindow() : nullptr;
  return owner ? ::SendMessageW(owner, XTPWM_PROPERTYGRID_NOTIFY, code, item) : 0;
}

// The 4 pixels of margin are counted once per row, not per line: with a row height of 19, three
// lines take 15 * 3 + 4 = 49.
int CTkPropertyGridView::RowHeightOf(CXTPPropertyGridItem* item) const {
  int lines = item->GetMultiLinesCount();
  return lines > 1 ? (m_nRowHeight - 4) * lines + 4 : m_nRowHeight;
}

int CTkPropertyGridView::ClientHeight() const {
  if (!m_hWnd) return 0;
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  return client.Height();
}

// The reference is to m_rows itself, not a copy: a rebuild during a loop over it changes the
// vector under the loop.
const std::vector<CXTPPropertyGridItem*>& CTkPropertyGridView::Rows() {
  if (m_bRowsDirty) RebuildRows();
  return m_rows;
}

int CTkPropertyGridView::IndexOf(CXTPPropertyGridItem* item) {
  const auto& rows = Rows();
  for (int i = 0; i < (int)rows.size(); ++i)
    if (rows[i] == item) return i;
  return -1;
}

// Rows above the top get negative positions: with the top at 5 and rows of 19, row 3 starts at
// -38. An item without a row gives an empty rectangle. IndexOf comes first because it brings
// m_rows and m_nTop up to date for the sums below.
CRect CTkPropertyGridView::GetItemRect(CXTPPropertyGridItem* item) {
  int index = IndexOf(item);
  if (index < 0 || !m_hWnd) return CRect(0, 0, 0, 0);
  CRect client;
  GetClientRect(&client);
  int y = 0;
  if (index < m_nTop) {
    for (int i = index; i < m_nTop; ++i) y -= RowHeightOf(m_rows[i]);
  } else {
    for (int i = m_nTop; i < index; ++i) y += RowHeightOf(m_rows[i]);
  }
  return CRect(0, y, client.right, y + RowHeightOf(item));
}

// Only the vertical position decides, so a point anywhere across a row hits it. Points above the
// client area or below the last row give null.
CXTPPropertyGridItem* CTkPropertyGridView::HitTest(CPoint pt) {
  const auto& rows = Rows();
  int y = 0;
  for (int i = m_nTop; i < (int)rows.size(); ++i) {
    int h = RowHeightOf(rows[i]);
    if (pt.y >= y && pt.y < y + h) return rows[i];
    y += h;
  }
  return nullptr;
}

void CTkPropertyGridView::Refresh() {
  if (!m_pGrid) return;
  // Rows that are dirty already have their rebuild pending, so a series of changes costs one
  // rebuild.
  if (m_bRowsDirty) return;
  m_bRowsDirty = TRUE;
  if (m_hWnd) Invalidate(FALSE);
}

void CTkPropertyGridView::RebuildRows() {
  // Cleared before anything else, because IndexOf and UpdateScroll below call Rows(), which would
  // otherwise start the rebuild again without end.
  m_bRowsDirty = FALSE;
  m_rows.clear();
  CTkPropertyGridItems* cats = m_pGrid->GetCategories();
  // In alphabetical order the categories get no rows. Their direct children are sorted together
  // across categories, while deeper children stay below their parent in their own order.
  if (m_pGrid->GetPropertySort() == TK_SORT_ALPHABETICAL) {
    std::vector<CXTPPropertyGridItem*> flat;
    for (int c = 0; c < cats->GetCount(); ++c) {
      CTkPropertyGridItems* ch = cats->GetAt(c)->GetChildren();
      for (int i = 0; i < ch->GetCount(); ++i) flat.push_back(ch->GetAt(i));
    }
    // The sort is stable, so captions equal but for case keep the order of their categories
    // instead of changing places between rebuilds.
    std::stable_sort(flat.begin(), flat.end(), [](CXTPPropertyGridItem* a, CXTPPropertyGridItem* b) {
      return a->GetCaption().CompareNoCase(b->GetCaption()) < 0;
    });
    for (auto* item : flat) AddRows(m_rows, item);
  } else {
    for (int c = 0; c < cats->GetCount(); ++c) AddRows(m_rows, cats->GetAt(c));
  }
  // A selection that went out of sight loses its editor.
  if (m_pSelected && IndexOf(m_pSelected) < 0) HideEditors();
  // The rows may have become fewer; the top must stay a valid index, or 0 when there are none.
  if (m_nTop >= (int)m_rows.size()) m_nTop = std::max(0, (int)m_rows.size() - 1);
  if (!m_hWnd) return;
  UpdateScroll();
  Invalidate(FALSE);
  // Rows above the editor may have moved: place it again.
  if (m_pSelected && IndexOf(m_pSelected) >= 0 && !m_bCommitting && EditorOpenFor(m_pSelected)) ReopenEditor();
}

// The greatest useful top: from it the last rows just fill the view. Heights are added from the
// end while whole rows fit, so in a view of 100 pixels with 20 rows of 19, five rows (95) fit and
// the result is 15. Without rows it is 0.
int CTkPropertyGridView::MaxTop() {
  const auto& rows = Rows();
  int height = ClientHeight(), top = (int)rows.size(), used = 0;
  while (top > 0 && used + RowHeightOf(rows[top - 1]) <= height) used += RowHeightOf(rows[--top]);
  // A last row taller than the view starts at the top.
  return std::max(0, std::min(top, (int)rows.size() - 1));
}

// A row counts as shown when even its first pixel is in the view, so one cut off at the bottom
// keeps its editor. An item without a row has index -1 and is not shown.
BOOL CTkPropertyGridView::RowShownFrom(CXTPPropertyGridItem* item, int top) {
  int index = IndexOf(item);
  if (index < top) return FALSE;
  int y = 0, height = ClientHeight();
  for (int i = top; i < index && y < height; ++i) y += RowHeightOf(m_rows[i]);
  return y < height;
}

void CTkPropertyGridView::UpdateScroll() {
  // The position is the top row; the page is the number of rows from the
  // greatest top to the end, so the thumb reaches the last row whatever the
  // heights of the rows.
  int rows = (int)Rows().size(), maxTop = MaxTop();
  if (m_nTop > maxTop) m_nTop = maxTop;
  // SIF_DISABLENOSCROLL greys the bar instead of removing it when all rows fit, so the client
  // width doesn't jump as rows come and go.
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL};
  si.nMin = 0;
  si.nMax = std::max(0, rows - 1);
  // A scroll bar stops at nMax - nPage + 1. With 20 rows and a greatest top of 15, nMax is 19 and
  // the page 5, so the thumb ends exactly at 15.
  si.nPage = (UINT)std::max(1, rows - maxTop);
  si.nPos = m_nTop;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

// Clamps and moves the top, but leaves the editor window where it was: callers place or hide it
// themselves, as Scroll and EnsureVisible do.
void CTkPropertyGridView::SetTop(int top) {
  top = std::min(std::max(0, top), MaxTop());
  if (top == m_nTop) return;
  m_nTop = top;
  UpdateScroll();
  Invalidate(FALSE);
}

// Positive values move towards later rows. The target is worked out first, so that at either end
// nothing happens and an open list stays open. When the selected row would leave the view, its
// edit is committed while the editor still exists; SetTop then clamps again, since the commit can
// change the number of rows.
void CTkPropertyGridView::Scroll(int rows) {
  int top = std::min(std::max(0, m_nTop + rows), MaxTop());
  if (top == m_nTop) return;
  m_list.Close();
  if (m_pSelected && !RowShownFrom(m_pSelected, top)) {
    // The editor leaves with its row: what was typed goes in first.
    CommitEdit();
    top = m_nTop + rows;  // the owner may have changed the rows
  }
  SetTop(top);
  if (!m_pSelected) return;
  // Opened even when no editor is showing, because an earlier scroll may have hidden it while the
  // row was out of sight.
  if (RowShownFrom(m_pSelected, m_nTop)) ReopenEditor(TRUE);
  else HideEditors();
}

void CTkPropertyGridView::OnWheel(int delta) {
  // Three rows a notch; the parts of a notch a fine wheel sends add up.
  const int perRow = WHEEL_DELTA / 3;
  m_nWheel += delta;
  // One row is 120 / 3 = 40 units. Two turns of 30 give 0 rows, then 60 / 40 = 1 row with 20 kept
  // for the next. Division truncates towards zero, so turning back behaves the same way. A forward
  // turn is positive and scrolls up, hence the minus below.
  int rows = m_nWheel / perRow;
  m_nWheel -= rows * perRow;
  if (rows) Scroll(-rows);
}

// Scrolls as little as possible. With a view of 100 pixels, rows of 19 and the top at 0, row 7
// needs rows 3 to 7 (95 pixels), so the top becomes 3. A row wholly in the view moves nothing.
void CTkPropertyGridView::EnsureVisible(CXTPPropertyGridItem* item) {
  int index = IndexOf(item);
  if (index < 0 || !m_hWnd) return;
  int top = m_nTop;
  if (index < top) {
    top = index;
  } else {
    // The nearest top from which the whole row is in the view (the row
    // itself when it is taller than the view).
    int height = ClientHeight(), first = index, used = RowHeightOf(m_rows[index]);
    while (first > m_nTop && used + RowHeightOf(m_rows[first - 1]) <= height) used += RowHeightOf(m_rows[--first]);
    if (first > m_nTop) top = first;
  }
  if (top == m_nTop) return;
  // Asked before the top changes, so that only an editor or button that was showing is placed
  // again; a row without one doesn't gain one by being scrolled to.
  BOOL shown = m_pSelected && (EditorOpenFor(m_pSelected) || m_button.GetItem() == m_pSelected);
  SetTop(top);
  if (shown) ReopenEditor();
}

// The wanted position is kept apart from the fitted one, so a divider pushed left by a narrow
// window returns when the window grows.
void CTkPropertyGridView::SetDividerPos(int x) {
  m_nWantedDivider = x;
  FitDivider();
}

void CTkPropertyGridView::FitDivider() {
  CRect client;
  GetClientRect(&client);
  // With a row height of 19 the least position is 27, and in a client width of 200 the greatest is
  // 180: a wanted 190 shows at 180, and at 190 once the width is 300. In a very narrow window the
  // minimum wins.
  int minX = m_nRowHeight + 8, maxX = std::max(minX, (int)client.right - 20);
  m_nDivider = std::min(std::max(m_nWantedDivider, minX), maxX);
  Invalidate(FALSE);
}

void CTkPropertyGridView::SetActiveEdit(CXTPPropertyGridInplaceEdit* edit) {
  // A shared editor may have moved to another grid meanwhile; it is hidden only while it still
  // belongs to this view.
  if (m_pActiveEdit && m_pActiveEdit != edit && m_pActiveEdit->GetView() == this) m_pActiveEdit->HideWindow();
  m_pActiveEdit = edit;
}

// Commits while the editor still holds this grid's text, then lets go of it. The test is repeated
// because the commit can make another editor active, which must not be dropped.
void CTkPropertyGridView::EditTaken(CXTPPropertyGridInplaceEdit* edit) {
  if (m_pActiveEdit != edit) return;
  CommitEdit();
  if (m_pActiveEdit == edit) m_pActiveEdit = nullptr;
}

// Being the active editor is not enough: a shared one may show another item, sit in another grid
// or be hidden. A null item gives FALSE, so the selection can be passed unchecked.
BOOL CTkPropertyGridView::EditorOpenFor(CXTPPropertyGridItem* item) const {
  CXTPPropertyGridInplaceEdit* e = m_pActiveEdit;
  return item && e && e->GetItem() == item && e->GetView() == this && e->IsOpen();
}

// Only the windows go: the selection stays, and no commit is asked for here. Callers that want the
// typed text call CommitEdit first.
void CTkPropertyGridView::HideEditors() {
  if (m_pActiveEdit && m_pActiveEdit->GetView() == this) m_pActiveEdit->HideWindow();
  m_edit.HideWindow();
  m_button.HideWindow();
  m_list.Close();
}

// Places the editor again after its row or the divider moved, by running the item's OnSelect.
// Without always this happens only if the editor or the button was showing for the selected item;
// with it, one is opened in any case as long as the row is in view.
void CTkPropertyGridView::ReopenEditor(BOOL always) {
  CXTPPropertyGridItem* item = m_pSelected;
  if (!item || item->IsCategory() || !m_hWnd) return;
  BOOL open = EditorOpenFor(item);
  if (!always && !open && m_button.GetItem() != item) return;
  // A row out of the view gets its editor back when it is scrolled in.
  if (!RowShownFrom(item, m_nTop)) return;
  if (!open) {
    // A shared editor another grid edits with now stays there.
    CXTPPropertyGridInplaceEdit& shared = item->GetInplaceEdit();
    if (shared.GetView() && shared.GetView() != this && shared.IsOpen()) return;
  }
  CXTPPropertyGridInplaceEdit* e = m_pActiveEdit;
  CString typed;
  // Text typed but not committed is held over OnSelect, so that placing the editor again doesn't
  // lose it.
  BOOL keep = open && e->GetModify();
  if (keep) e->GetWindowText(typed);
  item->OnSelect();
  // OnSelect may change the selection or the editor. The text goes back only into the same editor
  // on the same item, never into another property.
  if (keep && m_pSelected == item && EditorOpenFor(item) && m_pActiveEdit == e) {
    e->SetWindowText(typed);
    // Marked as modified again, so the next reopening still treats the text as typed and keeps it.
    e->SetModify(TRUE);
  }
}

void CTkPropertyGridView::SyncEditor(CXTPPropertyGridItem* item) {
  CXTPPropertyGridInplaceEdit* e = m_pActiveEdit;
  if (!EditorOpenFor(item)) return;
  const CString& value = item->GetValue();
  e->SetValue(value);
  // Equal text is not set again, which would move the caret of someone typing.
  if (e->GetEditText() != value) e->SetWindowText(value);
}

// Null, categories and read-only items are turned away here, so F4 can pass the selection as it
// is.
void CTkPropertyGridView::PressButton(CXTPPropertyGridItem* item) {
  if (item && !item->IsCategory() && !item->GetReadOnly()) item->OnInplaceButtonDown();
}

// Hands the editor's text to the selected item, whether or not it was modified. Does nothing
// during a commit, without an open editor or for a read-only item. Afterwards the caller must not
// rely on an item pointer or row index it took before.
void CTkPropertyGridView::CommitEdit() {
  if (m_bCommitting || !EditorOpenFor(m_pSelected)) return;
  CXTPPropertyGridItem* item = m_pSelected;
  if (item->GetReadOnly()) return;
  item->CommitText(m_pActiveEdit->GetEditText());
}

// The order matters: the pending edits are committed first, then the old item is deselected and
// its editor hidden, then the new selection is set and reported, and its editor opens last. The
// selection can therefore be refused or replaced on the way, and callers compare m_pSelected with
// their item before going on. Null clears the selection.
void CTkPropertyGridView::SelectItem(CXTPPropertyGridItem* item, BOOL notify) {
  if (item == m_pSelected) {
    // Selected again (Enter in a property bar): the editor opens anew with
    // what was typed in it.
    if (EditorOpenFor(item)) ReopenEditor(TRUE);
    else if (item && !item->IsCategory()) item->OnSelect();
    return;
  }
  CTkItemWatch target(item);
  CommitEdit();
  // The shared editor of another grid: its text goes in before this
  // selection is reported.
  if (item && target.Alive()) {
    CXTPPropertyGridInplaceEdit& e = item->GetInplaceEdit();
    if (e.GetView() && e.GetView() != this) e.GetView()->CommitEdit();
  }
  // The owner may have rebuilt the grid while it heard of the commit.
  if (item && (!target.Alive() || IndexOf(item) < 0)) return;
  if (m_pSelected) m_pSelected->OnDeselect();
  HideEditors();
  m_pSelected = item;
  if (item) EnsureVisible(item);
  if (m_hWnd) Invalidate(FALSE);
  if (m_pGrid && m_pGrid->m_bHelp && m_pGrid->GetSafeHwnd()) m_pGrid->InvalidateRect(m_pGrid->HelpRect(), FALSE);
  if (notify) SendNotifyMessage(TKPGN_SELCHANGED, (LPARAM)item);
  // The owner may have selected something else or removed the item while it was notified. The
  // pointers are compared before item is used, so an item no longer selected is not touched.
  if (m_pSelected == item && item && !item->IsCategory()) item->OnSelect();
}

void CTkPropertyGridView::MoveSelection(int delta) {
  const auto& rows = Rows();
  if (rows.empty()) return;
  int index = m_pSelected ? IndexOf(m_pSelected) : -1;
  // Without a selected row the first row is taken, whatever delta is. Otherwise the target is
  // clamped: from row 3, a step of -5 goes to row 0.
  int next = index < 0 ? 0 : std::min(std::max(index + delta, 0), (int)rows.size() - 1);
  SelectItem(rows[next]);
}

// The path for clicks and keys. The owner is told after the state has changed, and only if the
// item still exists.
void CTkPropertyGridView::ToggleByUser(CXTPPropertyGridItem* item) {
  if (!item || !item->HasChildren()) return;
  CTkItemWatch watch(item);
  if (item->IsExpanded()) item->Collapse();
  else item->Expand();
  // Collapsing commits an edit below it first; its owner may have rebuilt the grid.
  if (watch.Alive()) SendNotifyMessage(TKPGN_EXPANDCHANGED, (LPARAM)item);
}

// Also covers the removal of a parent of the selected item. It must run while the parent links
// still stand, as Contains climbs them.
void CTkPropertyGridView::ItemRemoved(CXTPPropertyGridItem* item) {
  if (m_pSelected && Contains(item, m_pSelected)) {
    // Cleared first, so hiding the focused editor commits nothing.
    m_pSelected = nullptr;
    HideEditors();
    // The editor drops its item pointer too; otherwise a shared editor would go on pointing to an
    // item that is gone.
    if (m_pActiveEdit && m_pActiveEdit->GetView() == this) m_pActiveEdit->ClearItem();
    m_pActiveEdit = nullptr;
  }
}

// A box of 9 x 9 in the last indent column before the caption. With a row height of 19, depth 1
// gives x from 5 to 14 and depth 2 from 24 to 33. It is centred on the first line, not on the
// whole row, so it stays beside the caption in a row of several lines.
CRect CTkPropertyGridView::ExpandBoxRect(CXTPPropertyGridItem* item, const CRect& row) const {
  int depth = std::max(1, item->GetIndent() + (item->IsCategory() ? 1 : 0));
  if (m_pGrid->GetPropertySort() == TK_SORT_ALPHABETICAL && !item->IsCategory()) depth = std::max(1, depth);
  int x = (depth - 1) * m_nRowHeight;
  int cy = row.top + m_nRowHeight / 2;
  return CRect(x + (m_nRowHeight - 9) / 2, cy - 4, x + (m_nRowHeight - 9) / 2 + 9, cy + 5);
}

void CTkPropertyGridView::DrawRow(CDC& dc, CXTPPropertyGridItem* item, CRect rc) {
  HDC h = dc.m_hDC;
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  BOOL selected = item == m_pSelected;
  // Focus in the open editor counts as focus of the view, so the row keeps its highlight while the
  // user types.
  BOOL focused = ::GetFocus() == m_hWnd || (m_pActiveEdit && ::GetFocus() == m_pActiveEdit->GetSafeHwnd());
  int depth = std::max(1, item->GetIndent() + (item->IsCategory() ? 1 : 0));
  int textX = depth * m_nRowHeight + 3;
  ::SetBkMode(h, TRANSPARENT);
  if (item->IsCategory()) {
    Fill(h, rc, face);
    ::SelectObject(h, m_fontBold.GetSafeHandle());
    CRect t(textX, rc.top, rc.right, rc.top + m_nRowHeight);
    if (selected) {
      CRect s(textX - 2, rc.top + 1, std::min(rc.right, textX + 4 + dc.GetTextExtent(item->GetCaption()).cx),
              rc.bottom - 1);
      Fill(h, s, ::GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
      ::SetTextColor(h, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      ::SetTextColor(h, ::GetSysColor(COLOR_BTNTEXT));
    }
    ::DrawTextW(h, item->GetCaption(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  } else {
    Fill(h, rc, ::GetSysColor(COLOR_WINDOW));
    Fill(h, CRect(0, rc.top, m_nRowHeight, rc.bottom), face);
    CRect cap(m_nRowHeight, rc.top, m_nDivider, rc.bottom - 1);
    if (selected) Fill(h, cap, ::GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    ::SelectObject(h, m_font.GetSafeHandle());
    ::SetTextColor(h, ::GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT
                                    : item->GetReadOnly() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    CRect t(textX, rc.top, m_nDivider - 2, rc.top + m_nRowHeight);
    ::DrawTextW(h, item->GetCaption(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Value cell
    CRect v(m_nDivider + 1, rc.top, rc.right, rc.bottom - 1);
    // Saves the clipping, font and colours, so that whatever the item's own drawing changes ends
    // with its cell.
    int saved = ::SaveDC(h);
    ::IntersectClipRect(h, v.left, v.top, v.right, v.bottom);
    ::SetTextColor(h, ::GetSysColor(item->GetReadOnly() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    // A non-zero result means the item drew its value itself. Otherwise the font and colour are
    // set again below, since the item may have changed them before it declined.
    if (!item->OnDrawItemValue(dc, v)) {
      CRect vt(v.left + 3, v.top, v.right - 2, v.bottom);
      ::SelectObject(h, m_font.GetSafeHandle());
      ::SetTextColor(h, ::GetSysColor(item->GetReadOnly() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      CString text = item->GetValue();
      if (item->GetMultiLinesCount() > 1)
        ::DrawTextW(h, text, -1, &vt, DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL);
      else
        ::DrawTextW(h, text, -1, &vt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::RestoreDC(h, saved);
    Line(h, m_nRowHeight, rc.bottom - 1, rc.right, rc.bottom - 1, face);
    Line(h, m_nDivider, rc.top, m_nDivider, rc.bottom, face);
  }
  if (item->HasChildren()) {
    CRect box = ExpandBoxRect(item, rc);
    Fill(h, box, ::GetSysColor(COLOR_WINDOW));
    HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    ::FrameRect(h, &box, frame);
    ::DeleteObject(frame);
    COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    // The middle of the 9 pixel box is 4 from its edge. The strokes run from 2 to 7 exclusive, so
    // they are 5 pixels long; the vertical one, drawn for a collapsed item, turns the minus into a
    // plus.
    int cy = box.top + 4, cx = box.left + 4;
    Line(h, box.left + 2, cy, box.right - 2, cy, ink);
    if (!item->IsExpanded()) Line(h, cx, box.top + 2, cx, box.bottom - 2, ink);
  }
}

void CTkPropertyGridView::Paint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // Before a size has set the divider, it stands in the middle.
  if (m_nDivider < 0) m_nDivider = client.Width() / 2;
  CTkMemDC mem(&dc, client, ::GetSysColor(COLOR_WINDOW));
  const auto& rows = Rows();
  int y = 0;
  // Stops at the first row that starts below the client area; the last one drawn may be cut off.
  for (int i = m_nTop; i < (int)rows.size() && y < client.bottom; ++i) {
    int h = RowHeightOf(rows[i]);
    DrawRow(mem, rows[i], CRect(0, y, client.right, y + h));
    y += h;
  }
  if (y < client.bottom) Fill(mem.m_hDC, CRect(0, y, client.right, client.bottom), ::GetSysColor(COLOR_WINDOW));
}

// The divider is tried first, then the expand box, then the row. SelectItem can end with another
// selection, so each step after it goes on only if the clicked item is now the selected one.
void CTkPropertyGridView::OnLButtonDown(CPoint pt) {
  m_list.Close();
  SetFocus();
  // The divider can be caught within 2 pixels on either side, but not on category rows, which
  // don't draw it.
  if (std::abs(pt.x - m_nDivider) <= 2 && HitTest(pt) && !HitTest(pt)->IsCategory()) {
    m_bDragDivider = TRUE;
    SetCapture();
    return;
  }
  CXTPPropertyGridItem* item = HitTest(pt);
  if (!item) return;
  CRect row = GetItemRect(item);
  if (item->HasChildren()) {
    CRect box = ExpandBoxRect(item, row);
    // Three more pixels on each side make the 9 pixel box a target of 15 x 15.
    box.InflateRect(3, 3);
    if (box.PtInRect(pt)) {
      SelectItem(item);
      if (m_pSelected == item) ToggleByUser(item);
      return;
    }
  }
  SelectItem(item);
  if (m_pSelected != item || item->IsCategory()) return;
  if (pt.x > m_nDivider && EditorOpenFor(item)) {
    m_pActiveEdit->SetFocus();
    // The caret goes where the user clicked.
    CPoint ep = pt;
    MapWindowPoints(m_pActiveEdit, &ep, 1);
    // The coordinates are packed into 16 bit words, so negative ones are raised to 0 first. The
    // low word of the answer is the index of the character.
    LRESULT pos = m_pActiveEdit->SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(std::max(0L, ep.x), std::max(0L, ep.y)));
    int ch = LOWORD(pos);
    if (!item->GetConstraintEdit()) m_pActiveEdit->SetSel(ch, ch);
  }
}

void CTkPropertyGridView::EndDividerDrag() {
  if (!m_bDragDivider) return;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, whose
  // handler would otherwise end the drag a second time.
  m_bDragDivider = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The editor stayed in place during the drag; now it is fitted to the new divider.
  ReopenEditor(TRUE);
}

// The second press of a double click comes here instead of OnLButtonDown. A category toggles; for
// other rows the owner is told and decides.
void CTkPropertyGridView::OnLButtonDblClk(CPoint pt) {
  CXTPPropertyGridItem* item = HitTest(pt);
  if (!item) return;
  if (item->IsCategory()) {
    SelectItem(item);
    if (m_pSelected == item) ToggleByUser(item);
    return;
  }
  SendNotifyMessage(TKPGN_ROWDBLCLICK, (LPARAM)item);
}

// TRUE means the key is used up, even when it had no effect, such as Left on a collapsed row;
// other keys go on to the default handling.
BOOL CTkPropertyGridView::OnKey(UINT key) {
  CXTPPropertyGridItem* sel = m_pSelected;
  const auto& rows = Rows();
  // A page is one row less than fits, so a row of context remains: 100 / 19 = 5, less 1, is 4. It
  // is at least 1, so the key moves even in a tiny view.
  int page = std::max(1, ClientHeight() / std::max(1, m_nRowHeight) - 1);
  switch (key) {
    case VK_UP: MoveSelection(-1); return TRUE;
    case VK_DOWN: MoveSelection(1); return TRUE;
    case VK_PRIOR: MoveSelection(-page); return TRUE;
    case VK_NEXT: MoveSelection(page); return TRUE;
    case VK_HOME: if (!rows.empty()) SelectItem(rows.front()); return TRUE;
    case VK_END: if (!rows.empty()) SelectItem(rows.back()); return TRUE;
    case VK_LEFT:
    case VK_SUBTRACT:
      if (sel && sel->HasChildren() && sel->IsExpanded()) ToggleByUser(sel);
      return TRUE;
    case VK_RIGHT:
    case VK_ADD:
      if (sel && sel->HasChildren() && !sel->IsExpanded()) ToggleByUser(sel);
      return TRUE;
    case VK_RETURN:
      if (!sel) return TRUE;
      if (sel->IsCategory()) ToggleByUser(sel);
      else if (EditorOpenFor(sel)) m_pActiveEdit->SetFocus();
      return TRUE;
    case VK_F4:
      PressButton(sel);
      return TRUE;
  }
  return FALSE;
}

void CTkPropertyGridView::OnCharKey(UINT ch) {
  // "+" and "-" expand and collapse a row with children; elsewhere they are
  // typed like any character.
  if ((ch == L'+' || ch == L'-') && m_pSelected && m_pSelected->HasChildren()) {
    // Minus acts on an expanded row only and plus on a collapsed one; the other combinations are
    // swallowed without effect.
    if (m_pSelected->IsExpanded() == (ch == L'-')) ToggleByUser(m_pSelected);
    return;
  }
  // Codes below 32 are control characters such as Enter, Tab and Escape, which must not start an
  // edit.
  if (ch < 32 || !m_pSelected || m_pSelected->IsCategory() || !EditorOpenFor(m_pSelected)) return;
  CXTPPropertyGridInplaceEdit* e = m_pActiveEdit;
  e->SetFocus();
  // With everything selected, the character passed on replaces the old value, as when typing over
  // a spreadsheet cell.
  e->SetSel(0, -1);
  e->SendMessage(WM_CHAR, ch, 1);
}

LRESULT CTkPropertyGridView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The row height comes from the fonts, so they are made before the first size or paint
      // message needs it.
      MakeFonts();
      ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)m_font.GetSafeHandle(), 0);
      break;
    case WM_GETFONT:
      return (LRESULT)m_font.GetSafeHandle();
    case WM_PAINT: {
      // Rows marked for a rebuild are rebuilt before painting starts, so an
      // editor they move is in place when the rows are drawn.
      Rows();
      CPaintDC dc(this);
      Paint(dc);
      return 0;
    }
    case WM_ERASEBKGND:
      // Painting covers the whole client area through a memory bitmap; erasing first would only
      // flicker.
      return 1;
    case WM_SIZE:
      if (LOWORD(lParam) > 0) {
        // The first real width puts the divider in the middle, 150 for a width of 300. A width of
        // 0 is skipped above, or the divider would be fixed at 0.
        if (m_nWantedDivider < 0) m_nWantedDivider = LOWORD(lParam) / 2;
        FitDivider();
      }
      UpdateScroll();
      ReopenEditor(TRUE);
      Invalidate(FALSE);
      return 0;
    case WM_GETDLGCODE:
      // Inside a dialog the arrow keys would otherwise move the focus to another control. Tab is
      // not asked for, so it still leaves the view.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      Invalidate(FALSE);
      break;
    case WM_KILLFOCUS:
      // The list stays open only while the focus is in this grid's editor.
      if (!m_pActiveEdit || (HWND)wParam != m_pActiveEdit->GetSafeHwnd()) m_list.Close();
      Invalidate(FALSE);
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_MOUSEMOVE:
      if (m_bDragDivider) {
        SetDividerPos(GET_X_LPARAM(lParam));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (m_bDragDivider) {
        EndDividerDrag();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the drag ends where it is.
      if (m_bDragDivider && (HWND)lParam != m_hWnd) EndDividerDrag();
      break;
    case WM_SETCURSOR: {
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      CXTPPropertyGridItem* item = HitTest(pt);
      if (m_bDragDivider || (item && !item->IsCategory() && std::abs(pt.x - m_nDivider) <= 2)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_MOUSEWHEEL:
      // While the list is open the wheel scrolls its entries, not the rows behind it.
      if (m_list.IsOpen()) return m_list.SendMessage(message, wParam, lParam);
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_VSCROLL: {
      int page = std::max(1, ClientHeight() / std::max(1, m_nRowHeight));
      switch (LOWORD(wParam)) {
        case SB_LINEUP: Scroll(-1); break;
        case SB_LINEDOWN: Scroll(1); break;
        case SB_PAGEUP: Scroll(-page); break;
        case SB_PAGEDOWN: Scroll(page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          // The thumb's position is read from the scroll bar because the message carries only 16
          // bits of it. Scroll takes a distance, hence the subtraction below.
          SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
          ::GetScrollInfo(m_hWnd, SB_VERT, &si);
          Scroll(si.nTrackPos - m_nTop);
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      // An open list gets the keys first, so that arrows move in the list and not the row
      // selection.
      if (m_list.OnOwnerKey((UINT)wParam, FALSE)) return 0;
      if (OnKey((UINT)wParam)) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (m_list.OnOwnerKey((UINT)wParam, TRUE)) return 0;
      if (wParam == VK_DOWN && m_pSelected && !m_pSelected->IsCategory()) {
        PressButton(m_pSelected);
        return 0;
      }
      break;
    case WM_CHAR:
      OnCharKey((UINT)wParam);
      return 0;
    case WM_MEASUREITEM: {
      auto* mis = (MEASUREITEMSTRUCT*)lParam;
      mis->itemHeight = (UINT)m_nRowHeight;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = (DRAWITEMSTRUCT*)lParam;
      if (dis->hwndItem == m_list.GetSafeHwnd()) {
        m_list.DrawEntry(dis);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    // Edit controls that are read-only or disabled send this message instead of WM_CTLCOLOREDIT,
    // so both are answered alike.
    case WM_CTLCOLORSTATIC:
      ::SetBkColor((HDC)wParam, ::GetSysColor(COLOR_WINDOW));
      if (m_pSelected && m_pSelected->GetReadOnly()) ::SetTextColor((HDC)wParam, ::GetSysColor(COLOR_GRAYTEXT));
      // The brush belongs to the system and must not be deleted.
      return (LRESULT)::GetSysColorBrush(COLOR_WINDOW);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------

CXTPPropertyGrid::CXTPPropertyGrid() { m_view.m_pGrid = this; }

CXTPPropertyGrid::~CXTPPropertyGrid() {
  m_bResetting = TRUE;
  // The selection and the active editor are dropped before the items are deleted, so nothing that
  // runs during the deletion finds a dead item through them.
  m_view.m_pSelected = nullptr;
  // A shared editor of another module outlives this grid: it forgets our item.
  CXTPPropertyGridInplaceEdit* e = m_view.m_pActiveEdit;
  if (e && e != &m_view.m_edit && e->GetView() == &m_view) e->ClearItem();
  m_view.m_pActiveEdit = nullptr;
  for (auto* c : m_categories.m_items) delete c;
  m_categories.m_items.clear();
}

BOOL CXTPPropertyGrid::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  if (!CreateEx(0, GridClass(), L"", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  CRect client;
  GetClientRect(&client);
  if (!m_view.CreateEx(0, GridClass(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_CLIPCHILDREN,
                       client, this, 0))
    return FALSE;
  // The grid's own size message may have come before the view existed, when Reposition does
  // nothing; this call makes the first layout.
  Reposition(client.Width(), client.Height());
  m_view.Refresh();
  return TRUE;
}

HWND CXTPPropertyGrid::GetNotifyWindow() const {
  // A destroyed owner window is passed over and the parent hears the notifications instead. Before
  // the grid has a window there may be none at all.
  if (m_hOwner && ::IsWindow(m_hOwner)) return m_hOwner;
  return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

// The grid owns the category and deletes it in ResetContent or its destructor. A null caption is
// taken as empty.
CXTPPropertyGridItem* CXTPPropertyGrid::AddCategory(LPCWSTR caption) {
  auto* cat = new CXTPPropertyGridItem(CString(caption ? caption : L""));
  cat->m_bCategory = TRUE;
  cat->m_bExpanded = TRUE;
  cat->m_nFlags = 0;
  cat->SetGridRecursive(this);
  m_categories.m_items.push_back(cat);
  m_view.Refresh();
  return cat;
}

CXTPPropertyGridItem* CXTPPropertyGrid::AddCategory(UINT id) {
  CString text;
  text.LoadString(id);
  int nl = text.Find(L'\n');
  // The string holds the caption and, after a line break, the description: "Size\nThe width in
  // pixels" gives the caption "Size". The temporary made by Left lives until the call returns,
  // long enough because AddCategory copies the text.
  CXTPPropertyGridItem* cat = AddCategory(nl >= 0 ? (LPCWSTR)text.Left(nl) : (LPCWSTR)text);
  cat->m_nID = id;
  if (nl >= 0) cat->SetDescription(text.Mid(nl + 1));
  return cat;
}

// Deletes the categories, so item pointers held outside are dead afterwards. The selection is
// cleared first: HideEditors then finds nothing to commit, and text being typed is dropped, not
// written to an item about to go. The owner gets no notification of the lost selection.
void CXTPPropertyGrid::ResetContent() {
  m_bResetting = TRUE;
  m_view.m_pSelected = nullptr;
  m_view.HideEditors();
  if (m_view.m_pActiveEdit && m_view.m_pActiveEdit->GetView() == &m_view) m_view.m_pActiveEdit->ClearItem();
  m_view.m_pActiveEdit = nullptr;
  for (auto* c : m_categories.m_items) delete c;
  m_categories.m_items.clear();
  m_view.m_nTop = 0;
  m_bResetting = FALSE;
  m_view.Refresh();
  if (m_hWnd) Invalidate(FALSE);
}

void CXTPPropertyGrid::SetPropertySort(int sort) {
  // No sorting is treated as categorized, so asking for it in that order changes nothing and
  // notifies nobody.
  if (sort == TK_SORT_NONE) sort = TK_SORT_CATEGORIZED;
  if (sort == m_nSort) return;
  // Committed while the rows still stand in the old order, before the editor's row can move or
  // vanish.
  m_view.CommitEdit();
  m_nSort = sort;
  m_view.Refresh();
  CXTPPropertyGridItem* sel = m_view.m_pSelected;
  if (sel && m_view.IndexOf(sel) < 0) {
    // A category (or a row under a closed one) has no row in the new order:
    // the selection goes, and the owner hears of it.
    m_view.SelectItem(nullptr);
  } else if (sel && !sel->IsCategory()) {
    m_view.EnsureVisible(sel);
    m_view.ReopenEditor(TRUE);
  }
  m_view.SendNotifyMessage(TKPGN_SORTCHANGED, 0);
}

CRect CXTPPropertyGrid::HelpRect() const {
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  // Without help the rectangle is empty and lies at the lower edge. With it, the top is kept at 0
  // or more when the grid is lower than the help height.
  if (!m_bHelp) return CRect(0, client.bottom, client.right, client.bottom);
  return CRect(0, std::max(0L, client.bottom - m_nHelpHeight), client.right, client.bottom);
}

void CXTPPropertyGrid::Reposition(int cx, int cy) {
  if (!m_view.GetSafeHwnd()) return;
  int help = m_bHelp ? std::min(m_nHelpHeight, cy) : 0;
  // Three pixels stay free between the view and the help: a height of 300 with 60 of help leaves
  // 237 for the view, and the help starts at 240.
  m_view.MoveWindow(0, 0, cx, std::max(0, cy - help - (m_bHelp ? 3 : 0)));
  Invalidate(FALSE);
}

void CXTPPropertyGrid::ShowHelp(BOOL show) {
  m_bHelp = show;
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    Reposition(client.Width(), client.Height());
  }
}

void CXTPPropertyGrid::SetHelpHeight(int height) {
  m_nHelpHeight = std::max(0, height);
  // Called with the current state, just to lay out the windows again for the new height.
  ShowHelp(m_bHelp);
}

void CXTPPropertyGrid::PaintHelp(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  HDC h = dc.m_hDC;
  // Fills the gap above the help as well; the view is left alone because the grid is created with
  // WS_CLIPCHILDREN.
  Fill(h, client, ::GetSysColor(COLOR_BTNFACE));
  if (!m_bHelp) return;
  CRect r = HelpRect();
  ::DrawEdge(h, &r, EDGE_SUNKEN, BF_RECT);
  CXTPPropertyGridItem* sel = GetSelectedItem();
  if (!sel) return;
  ::SetBkMode(h, TRANSPARENT);
  ::SetTextColor(h, ::GetSysColor(COLOR_BTNTEXT));
  CRect t = r;
  t.DeflateRect(6, 4);
  HGDIOBJ old = ::SelectObject(h, m_view.GetBoldFont()->GetSafeHandle());
  ::DrawTextW(h, sel->GetCaption(), -1, &t, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  t.top += m_view.GetRowHeight();
  ::SelectObject(h, m_view.GetItemFont()->GetSafeHandle());
  ::DrawTextW(h, sel->GetDescription(), -1, &t, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SelectObject(h, old);
}

// Measures the captions of the present rows only: categories and children of collapsed items don't
// count. The widest one sets the divider within 15 to 70 percent of the width. At a width of 300
// that is 45 to 210; a caption of 80 pixels at depth 1 with a row height of 19 gives 19 + 3 + 80 +
// 6 = 108. A non-zero flag also moves the editor to the new divider.
void CXTPPropertyGrid::AutoFitColumnSize(int flag) {
  if (!m_view.GetSafeHwnd()) return;
  CRect client;
  m_view.GetClientRect(&client);
  HDC h = ::GetDC(m_view.GetSafeHwnd());
  HGDIOBJ old = ::SelectObject(h, m_view.GetItemFont()->GetSafeHandle());
  int widest = 0;
  for (auto* item : m_view.Rows()) {
    if (item->IsCategory()) continue;
    SIZE sz = {};
    ::GetTextExtentPoint32W(h, item->GetCaption(), item->GetCaption().GetLength(), &sz);
    int depth = std::max(1, item->GetIndent());
    widest = std::max(widest, depth * m_view.GetRowHeight() + 3 + (int)sz.cx + 6);
  }
  ::SelectObject(h, old);
  ::ReleaseDC(m_view.GetSafeHwnd(), h);
  int w = client.Width();
  m_view.SetDividerPos(std::min(std::max(widest, w * 15 / 100), w * 70 / 100));
  if (flag) m_view.ReopenEditor(TRUE);
}

LRESULT CXTPPropertyGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Reposition(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT: {
      CPaintDC dc(this);
      PaintHelp(dc);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFOCUS:
      // The keys are handled by the view, so the grid passes the focus on and doesn't keep it.
      if (m_view.GetSafeHwnd()) m_view.SetFocus();
      return 0;
    case WM_SETREDRAW:
      // WM_SETREDRAW works on one window only, so the view is told as well; the grid then handles
      // it for itself.
      if (m_view.GetSafeHwnd()) m_view.SendMessage(WM_SETREDRAW, wParam, lParam);
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
