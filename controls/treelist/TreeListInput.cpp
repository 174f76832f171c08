// Geometry of the tree list: layout, scroll bars, hit testing, item
// rectangles; mouse, wheel, focus and keys.
#include "mossglen/TreeListCtrl.h"
#include "TreeListHeader.h"
#include "TreeListTip.h"

// ---- layout and scrolling ----

// Setting scroll bars is slow; most layouts change nothing.
static void SetScrollIfChanged(HWND w, int bar, SCROLLINFO& si) {
  SCROLLINFO old{sizeof(old), SIF_ALL};
  if (::GetScrollInfo(w, bar, &old) && old.nMin == si.nMin && old.nMax == si.nMax && old.nPage == si.nPage &&
      old.nPos == si.nPos)
    return;
  // GetScrollInfo fails while the window has no bar of this kind. An all-zero request then asks
  // for nothing, so it is dropped without a frame repaint.
  if (!::GetScrollInfo(w, bar, &old) && si.nMax == 0 && si.nPage == 0 && si.nPos == 0) return;
  // The bar is drawn with the next frame painting, not at once.
  ::SetScrollInfo(w, bar, &si, FALSE);
  ::RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// The sum runs over m_arShows, which holds column indexes in display order, so a column left out
// of that list adds no width.
int CTreeListCtrl::GetWidth() const {
  int w = 0;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++) w += m_arColumns[m_arShows[i]]->m_nWidth;
  return w;
}

// Pixel height of the rows alone; the callers that compare it with the window add the header's
// height themselves.
int CTreeListCtrl::GetHeight() const { return GetVisibleCount() * m_nItemHeight; }

void CTreeListCtrl::HideTip() {
  if (m_pTip) m_pTip->Hide();
}

// Scroll bars, header and row area depend on one another, so the order matters: bars first,
// because they shrink the client area, then the header, then the rows below it, then the bars
// again. Returns early until the control, the header and the tip all have windows.
void CTreeListCtrl::Layout() {
  if (!GetSafeHwnd() || !m_pHeader || !m_pHeader->GetSafeHwnd() || !m_pTip || !m_pTip->GetSafeHwnd()) return;
  HideTip();
  SetAllScroll();
  GetClientRect(&m_rcClient);
  m_rcHeader = m_rcClient;
  m_rcTreeList = m_rcClient;
  CRect r = m_rcClient;
  // The header answers by changing r in place. The message is sent, not posted, because r lives on
  // this stack frame.
  m_pHeader->SendMessage(HDM_LAYOUT, 0, (LPARAM)&r);
  m_rcHeader = r;
  if (m_rcHeader.Height() <= 0) {
    m_rcHeader.bottom = m_rcHeader.top;
    m_rcTreeList = m_rcClient;
  } else if (m_rcHeader.Height() >= m_rcClient.Height()) {
    // The header fills the whole client area, so the row area becomes empty and HitTest reports a
    // miss for every point.
    m_rcTreeList.top = m_rcTreeList.bottom = m_rcHeader.bottom;
  } else {
    // With a client area from 0 to 200 and a header from 0 to 20, the rows get 20 to 200.
    m_rcTreeList.top = m_rcHeader.bottom;
  }
  // SetVertScroll takes its page size from m_rcTreeList, which has just changed, so the first pass
  // may have used the height of the previous layout. The client rectangle is read again afterwards
  // because the bars may have come or gone.
  SetAllScroll();
  GetClientRect(&m_rcClient);
}

// Decides which bars are needed from the window rectangle, not the client rectangle, since the
// client area has already lost the space of the bars now showing.
void CTreeListCtrl::SetAllScroll() {
  CRect wr;
  GetWindowRect(&wr);
  wr.DeflateRect(1, 1);
  int W = wr.Width(), H = wr.Height();
  int C = GetHeight() + (m_pHeader ? m_pHeader->GetVisibleHeight() : 0);
  int V = ::GetSystemMetrics(SM_CXVSCROLL), S = ::GetSystemMetrics(SM_CYHSCROLL);
  int cols = GetWidth();
  bool horz = false, vert = false;
  // One bar can force the other. With W 200, columns 190 wide, a 17 pixel bar and rows taller than
  // H, the vertical bar leaves 183 pixels, so the horizontal bar is needed too.
  if (W < cols) {
    horz = true;
    vert = H - S < C;
  } else {
    vert = H < C;
    horz = vert && W - V < cols;
  }
  // A bar scrolled away from zero keeps its space reserved even if the content would now fit.
  // SetVertScroll applies the same rule to the vertical range.
  if (GetScrollPos(SB_HORZ) > 0) horz = true;
  if (GetScrollPos(SB_VERT) > 0) vert = true;
  CRect r(0, 0, W, H);
  if (vert) r.right = r.right - V > 0 ? r.right - V : 0;
  if (horz) r.bottom = r.bottom - S > 0 ? r.bottom - S : 0;
  SetHorzScroll(&r);
  SetVertScroll(&r);
}

// The horizontal bar counts pixels, unlike the vertical one, which counts rows. nMax is the last
// pixel, hence w - 1.
void CTreeListCtrl::SetHorzScroll(CRect* rect) {
  SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL};
  int w = GetWidth();
  if (rect->Width() < w) {
    si.nMin = 0;
    si.nMax = w - 1;
    si.nPage = (UINT)rect->Width();
    si.nPos = GetScrollPos(SB_HORZ);
    if (si.nPos > w - 1 - (int)si.nPage) si.nPos = w - 1 - (int)si.nPage;
    if (si.nPos < 0) si.nPos = 0;
    si.fMask = SIF_ALL;
  } else {
    // The range stays zero here, and without SIF_DISABLENOSCROLL Windows hides a bar that has
    // nothing to scroll instead of greying it.
    si.fMask = SIF_ALL;
  }
  SetScrollIfChanged(m_hWnd, SB_HORZ, si);
}

void CTreeListCtrl::SetVertScroll(CRect* rect) {
  SCROLLINFO si{sizeof(si), SIF_ALL};
  int rows = GetVisibleCount();
  int C = GetHeight() + (m_pHeader ? m_pHeader->GetVisibleHeight() : 0);
  int pos = GetScrollPos(SB_VERT);
  // C includes the header because rect covers the header as well as the rows. A position above
  // zero keeps the range, so that a list that has shrunk can still be scrolled back to its top.
  if (rect->Height() < C || pos > 0) {
    si.nMin = 0;
    si.nMax = rows > 0 ? rows - 1 : 0;
    // A page is the number of whole rows that fit, at least 1. With 100 rows and 10 fitting, nMax
    // is 99 and nPage 10, which makes 90 the last position.
    int page = m_rcTreeList.Height() / m_nItemHeight;
    si.nPage = (UINT)(page < 1 ? 1 : page);
    si.nPos = pos > rows - 1 ? (rows > 0 ? rows - 1 : 0) : pos;
  }
  SetScrollIfChanged(m_hWnd, SB_VERT, si);
}

// The first row shown is not stored anywhere else: the position of the vertical bar is the row
// index. Without a window it is 0.
int CTreeListCtrl::GetTopIndex() const { return GetSafeHwnd() ? ::GetScrollPos(m_hWnd, SB_VERT) : 0; }

// The extra one stands for a row cut off at the bottom: 95 pixels with 20 pixel rows give 4 + 1 =
// 5.
int CTreeListCtrl::GetCountPerPage() const { return m_rcTreeList.Height() / m_nItemHeight + 1; }

BOOL CTreeListCtrl::GetViewRect(LPRECT rect) const {
  *rect = m_rcTreeList;
  return m_rcTreeList.IsRectEmpty();
}

// The corner of the row area in client coordinates, just below the header; scrolling does not move
// it.
BOOL CTreeListCtrl::GetOrigin(LPPOINT pt) const {
  pt->x = m_rcTreeList.left;
  pt->y = m_rcTreeList.top;
  return TRUE;
}

// Showing or hiding a bar inside Layout changes the client size and brings this message again.
// SetScrollIfChanged skips calls that would change nothing, which lets such nesting die out.
void CTreeListCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

// Works out the new position from the bar's own stored values, sets it and returns it. Repainting
// is left to the caller.
static int ScrollTo(HWND w, int bar, UINT code, int step, int page) {
  SCROLLINFO si{sizeof(si), SIF_ALL};
  ::GetScrollInfo(w, bar, &si);
  int pos = si.nPos;
  // Windows lets a bar go no further than nMax - nPage + 1, for example 99 - 10 + 1 = 90. If the
  // page exceeds the range, the limit falls back to nMin.
  int maxPos = si.nMax - (int)si.nPage + 1;
  if (maxPos < si.nMin) maxPos = si.nMin;
  switch (code) {
    case SB_LINEUP: pos -= step; break;
    case SB_LINEDOWN: pos += step; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = maxPos; break;
    case SB_THUMBTRACK:
    // nTrackPos has 32 bits, while the position carried in the scroll message has only 16, so long
    // lists need this one.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: break;
  }
  if (pos > maxPos) pos = maxPos;
  if (pos < si.nMin) pos = si.nMin;
  ::SetScrollPos(w, bar, pos, TRUE);
  return pos;
}

void CTreeListCtrl::OnVScroll(UINT code, UINT, CScrollBar*) {
  int page = m_rcTreeList.Height() / m_nItemHeight;
  if (page < 1) page = 1;
  int pos = ScrollTo(m_hWnd, SB_VERT, code, 1, page);
  // Back at the top, the bar may have been kept merely because the position was above zero. If the
  // rows now fit, a new layout can take it away.
  if (pos == 0 && m_rcClient.Height() / m_nItemHeight >= GetVisibleCount()) Layout();
  Invalidate();
}

void CTreeListCtrl::OnHScroll(UINT code, UINT, CScrollBar*) {
  ScrollTo(m_hWnd, SB_HORZ, code, 8, m_rcTreeList.Width());
  // The header's columns have to follow the horizontal position, so it is repainted together with
  // the rows. RDW_UPDATENOW below paints at once, which keeps up with a dragged thumb.
  if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->Invalidate();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// One page per whole notch, by the sign of the delta; smaller deltas add up
// until they make a notch.
BOOL CTreeListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  HideTip();
  // Turning the wheel the other way drops the part of a notch collected so far, so the new
  // direction starts from zero.
  if ((m_nWheelRest > 0 && delta < 0) || (m_nWheelRest < 0 && delta > 0)) m_nWheelRest = 0;
  m_nWheelRest += delta;
  // Two deltas of 60 reach WHEEL_DELTA, 120, and give one page. The rest is set to zero rather
  // than reduced, so one large delta also gives a single page.
  if (m_nWheelRest >= WHEEL_DELTA) {
    m_nWheelRest = 0;
    PostMessage(WM_VSCROLL, SB_PAGEUP, 0);
  } else if (m_nWheelRest <= -WHEEL_DELTA) {
    m_nWheelRest = 0;
    PostMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  }
  return TRUE;
}

// ---- hit testing ----

int CTreeListCtrl::ColumnLeft(int col) const {
  // The result counts from the left edge of the first column, before horizontal scrolling. A
  // column that is not displayed yields the total width.
  int x = 0;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++) {
    if (m_arShows[i] == col) return x;
    x += m_arColumns[m_arShows[i]]->m_nWidth;
  }
  return x;
}

// Where the check box (or whatever comes first after the tree part) starts.
int CTreeListCtrl::TreeTextLeft(CTreeListItem* item, int left) const {
  // Top-level items have level 1. With lines or buttons their content starts at left + 16 - 14 +
  // 16 = left + 18, and each deeper level adds 16. HitTestRow and GetItemRect both build on this
  // value.
  if (!(m_dwStyle & TLSTYLE_TREE)) return left + 2;
  int own = left + item->m_nLevel * 16 - 14;
  return (m_dwStyle & (TLSTYLE_LINES | TLSTYLE_BUTTONS)) ? own + 16 : own;
}

// Walks down the rows on screen with a moving rectangle and passes the row that holds the point to
// HitTestRow. The outputs are reset first, so a miss leaves flags 0, column -1 and an empty
// rectangle.
CTreeListItem* CTreeListCtrl::HitTest(CPoint pt, int* flags, int* col, CRect* rect) {
  if (flags) *flags = 0;
  if (col) *col = -1;
  if (rect) rect->SetRectEmpty();
  if (m_nItemHeight <= 0 || m_rcTreeList.IsRectEmpty() || !m_rcTreeList.PtInRect(pt)) return nullptr;
  int n = m_rcTreeList.Height() / m_nItemHeight;
  int rows = GetVisibleCount();
  int top = GetTopIndex();
  // With the area starting at 20, rows of 20 pixels and top row 5, a point at y 65 lies in the
  // third rectangle, 60 to 80, which is row 7.
  CRect row(m_rcTreeList.left - GetScrollPos(SB_HORZ), m_rcTreeList.top, 0, m_rcTreeList.top + m_nItemHeight);
  row.right = row.left + GetWidth();
  for (int i = top; i <= top + n + 1 && i < rows; i++) {
    if (row.PtInRect(pt)) {
      CTreeListItem* item = GetTreeListItem(i);
      int f = 0, c = -1;
      CRect r;
      if (!HitTestRow(pt, row, item, &f, &c, &r)) return nullptr;
      if (flags) *flags = f;
      if (col) *col = c;
      if (rect) *rect = r;
      return item;
    }
    row.OffsetRect(0, m_nItemHeight);
  }
  return nullptr;
}

// Returns 1 if a displayed column holds the point. Outside column 0 the whole cell counts as text;
// in column 0 the button, check box, lock, image and text are told apart.
int CTreeListCtrl::HitTestRow(CPoint pt, CRect row, CTreeListItem* item, int* flags, int* col, CRect* rect) {
  int x = row.left;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++) {
    int c = m_arShows[i];
    int w = m_arColumns[c]->m_nWidth;
    CRect cell(x, row.top, x + w, row.bottom);
    x += w;
    if (w <= 0 || !cell.PtInRect(pt)) continue;
    *col = c;
    rect->SetRectEmpty();
    if (c != 0) {
      *flags = TLHT_ONITEMTEXT;
      *rect = cell;
      return 1;
    }
    int f = 0;
    // An item that has not been expanded yet counts as having a button even without children, so
    // its children can be inserted when it is first opened. Expand uses the same condition.
    if ((m_dwStyle & TLSTYLE_TREE) && (m_dwStyle & (TLSTYLE_LINES | TLSTYLE_BUTTONS)) &&
        (!(item->m_dwState & ITEMSTATE_EXPANDEDONCE) || item->m_pChild)) {
      // The button is a 9 by 9 square. At level 1 its centre is 9 pixels from the cell's left
      // edge, so it ends before the content that starts at 18.
      int cx = cell.left + item->m_nLevel * 16 - 14 + 7;
      int cy = row.top + row.Height() / 2 - 1;
      if (CRect(cx - 4, cy - 4, cx + 5, cy + 5).PtInRect(pt)) f |= TLHT_ONITEMBUTTON;
    }
    int p = TreeTextLeft(item, cell.left);
    // A part that is absent takes no width, so the later ones move left. p runs along and ends
    // where the text begins; the order and widths must match those in GetItemRect.
    auto part = [&](bool present, int width, int bit) {
      if (!present) return;
      if (pt.x >= p && pt.x < p + width) f |= bit;
      p += width;
    };
    part((m_dwStyle & TLSTYLE_CHECKBOX) && (item->m_dwState & ITEMSTATE_HASCHECK), 16, TLHT_ONITEMCHECK);
    part((m_dwStyle & TLSTYLE_LOCKBOX) && (item->m_dwState & ITEMSTATE_HASLOCK), 8, TLHT_ONITEMLOCK);
    part((m_dwStyle & TLSTYLE_IMAGE) && (item->m_dwState & ITEMSTATE_HASIMAGE), 16, TLHT_ONITEMIMAGE);
    if (m_dwStyle & (TLSTYLE_LOCKBOX | TLSTYLE_IMAGE)) p += 2;
    CRect textPart(p, cell.top, cell.right, cell.bottom);
    // Text counts only if no other part was hit, and only then is the rectangle filled for column
    // 0. A point in a gap falls through to TLHT_ONITEM.
    if (!f && textPart.Width() > 0 && textPart.PtInRect(pt)) {
      f |= TLHT_ONITEMTEXT;
      *rect = textPart;
    }
    *flags = f ? f : TLHT_ONITEM;
    return 1;
  }
  return 0;
}

// The rectangle spans all displayed columns and may reach beyond the view at either side. FALSE
// means the row lies outside the part on screen, and rect is then left untouched.
BOOL CTreeListCtrl::GetItemRect(CTreeListItem* item, LPRECT rect) {
  int row = GetTreeListItem(item);
  int top = GetTopIndex();
  if (row < 0 || row < top || row > top + m_rcTreeList.Height() / m_nItemHeight + 1) return FALSE;
  rect->left = m_rcTreeList.left - GetScrollPos(SB_HORZ);
  rect->right = rect->left + GetWidth();
  rect->top = m_rcTreeList.top + (row - top) * m_nItemHeight;
  rect->bottom = rect->top + m_nItemHeight;
  return TRUE;
}

BOOL CTreeListCtrl::GetItemRect(CTreeListItem* item, int col, LPRECT rect, BOOL textOnly) {
  CRect row;
  if (!GetItemRect(item, &row) || !IsDisplayed(col)) return FALSE;
  int left = row.left + ColumnLeft(col);
  CRect cell(left, row.top, left + m_arColumns[col]->m_nWidth, row.bottom);
  // Skips the same parts as HitTestRow. A level 1 item with button, check box and image has its
  // text at 18 + 16 + 16 + 2 = 52 pixels from the column's left edge.
  if (col == 0 && textOnly) {
    int p = TreeTextLeft(item, cell.left);
    if ((m_dwStyle & TLSTYLE_CHECKBOX) && (item->m_dwState & ITEMSTATE_HASCHECK)) p += 16;
    if ((m_dwStyle & TLSTYLE_LOCKBOX) && (item->m_dwState & ITEMSTATE_HASLOCK)) p += 8;
    if ((m_dwStyle & TLSTYLE_IMAGE) && (item->m_dwState & ITEMSTATE_HASIMAGE)) p += 16;
    if (m_dwStyle & (TLSTYLE_LOCKBOX | TLSTYLE_IMAGE)) p += 2;
    cell.left = p;
    *rect = cell;
    return cell.Width() >= 2;
  }
  *rect = cell;
  return TRUE;
}

// Scrolls as little as needed in both directions and then repaints, so callers such as SelectItem
// need no repaint of their own. Without a window there is nothing to do.
BOOL CTreeListCtrl::EnsureVisible(CTreeListItem* item, int col) {
  if (!GetSafeHwnd()) return TRUE;
  int row = GetTreeListItem(item);
  int p = m_rcTreeList.Height() / m_nItemHeight;
  // p becomes the distance from the first to the last whole row. If 10 rows fit, p is 9, and
  // showing row 12 from top 0 sets the position to 3, which makes it the last whole row.
  if (p >= 1) p--;
  int top = GetTopIndex();
  if (row >= 0) {
    if (row < top) SetScrollPos(SB_VERT, row);
    else if (row > top + p) SetScrollPos(SB_VERT, row - p);
  }
  int left = 0, right = 0;
  if (col >= 0 && col < GetColumnCount()) {
    left = ColumnLeft(col);
    right = left + (IsDisplayed(col) ? m_arColumns[col]->m_nWidth : 0);
    // For the tree column the item's indent is skipped, so a deeply nested item is scrolled to its
    // content.
    if (col == 0 && item) left += (item->m_nLevel - 1) * 16;
  }
  int h = GetScrollPos(SB_HORZ);
  int w = m_rcClient.Width();
  if (left > h && h + w >= right) {
  } else if (left > h && right - left <= w) {
    // Lines up the right edge: a column from 150 to 260 in a view of 200 pixels gives position 60.
    // A column wider than the view is shown from its left edge instead.
    SetScrollPos(SB_HORZ, right - w);
  } else {
    SetScrollPos(SB_HORZ, left);
  }
  if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->Invalidate();
  Invalidate();
  return TRUE;
}

// ---- mouse ----

void CTreeListCtrl::OnLButtonDown(UINT flags, CPoint pt) {
  SetFocus();
  Default();
  int f = 0, col = -1;
  CTreeListItem* item = HitTest(pt, &f, &col);
  if (item) {
    if ((m_dwStyle & TLSTYLE_TREE) && (f & TLHT_ONITEMBUTTON)) {
      Expand(item, TLEXPAND_TOGGLE, col);
      ::SetCursor(m_hCursors[0]);
    } else if (f & TLHT_ONITEMCHECK) {
      SetItemCheck(item, TRUE);
      ::SetCursor(m_hCursors[1]);
    } else if (f & TLHT_ONITEMLOCK) {
      SetItemLock(item, TRUE);
      ::SetCursor(m_hCursors[2]);
    }
    // A press in the item being modified moves the modification to the pressed column; one in
    // another item finishes it. PreTranslateMouse has seen the press before and may have swallowed
    // it.
    if ((f & TLHT_ONITEMTEXT) && GetState(CTRLSTATE_MODIFYING)) {
      if (item == m_pModifyItem) BeginModify(item, col);
      else FinishModify();
    }
    if (!(f & (TLHT_ONITEMBUTTON | TLHT_ONITEMCHECK | TLHT_ONITEMLOCK)) && f) {
      // Pressing an item that is already selected keeps the other selections, so a group survives
      // the press that starts a drag. Ctrl makes SelectItem add or remove instead of replace.
      if (item->m_dwState & ITEMSTATE_SELECTED) ActiveItem(item, col);
      else SelectItem(item, col, !(flags & MK_CONTROL));
      if (BeginDraging(pt)) {
        SetState(CTRLSTATE_CAPTURED, 0);
        // The capture makes sure that the button release reaches OnLButtonUp even outside the
        // window.
        SetCapture();
      }
    }
  } else {
    FinishModify();
    SelectItem(nullptr, 0, TRUE);
  }
  Layout();
  Invalidate();
}

void CTreeListCtrl::OnLButtonDblClk(UINT, CPoint pt) {
  Default();
  int f = 0, col = -1;
  CTreeListItem* item = HitTest(pt, &f, &col);
  if (item) {
    if (f & TLHT_ONITEMBUTTON) ::SetCursor(m_hCursors[0]);
    else if (f & TLHT_ONITEMCHECK) ::SetCursor(m_hCursors[1]);
    else if (f & TLHT_ONITEMLOCK) ::SetCursor(m_hCursors[2]);
    // Double clicks on the button, check box and lock normally do not get here, because
    // PreTranslateMouse turns them into presses. That leaves the image, which toggles, and the
    // text, which may start an edit.
    if ((m_dwStyle & TLSTYLE_TREE) && (f & TLHT_ONITEMIMAGE)) Expand(item, TLEXPAND_TOGGLE, col);
    if (f & TLHT_ONITEMTEXT) InitiateCellEditIfSensible();
  }
  Layout();
  Invalidate();
}

void CTreeListCtrl::OnLButtonUp(UINT, CPoint pt) {
  if (GetState(CTRLSTATE_CAPTURED) || GetState(CTRLSTATE_DRAGGING)) {
    SetState(0, CTRLSTATE_CAPTURED);
    ::ReleaseCapture();
    // Passes the release point on, unlike OnCancelMode, which ends the drag without one.
    EndDraging(pt);
    Invalidate();
  } else {
    int f = 0;
    if (HitTest(pt, &f)) {
      if (f & TLHT_ONITEMBUTTON) ::SetCursor(m_hCursors[0]);
      else if (f & TLHT_ONITEMCHECK) ::SetCursor(m_hCursors[1]);
      else if (f & TLHT_ONITEMLOCK) ::SetCursor(m_hCursors[2]);
    }
  }
  Default();
}

void CTreeListCtrl::OnRButtonDown(UINT flags, CPoint pt) {
  SetFocus();
  Default();
  int f = 0, col = -1;
  CTreeListItem* item = HitTest(pt, &f, &col);
  if (item) {
    // A press on the button leaves the selection alone, and the right button does not expand,
    // check or lock.
    if (!(f & TLHT_ONITEMBUTTON)) {
      if (item->m_dwState & ITEMSTATE_SELECTED) ActiveItem(item, col);
      else SelectItem(item, col, !(flags & MK_CONTROL));
    }
  } else {
    CancelModify();
    SelectItem(nullptr, 0, TRUE);
  }
  Layout();
  Invalidate();
}

// The default handling of this message produces WM_CONTEXTMENU, so the call to Default must stay.
void CTreeListCtrl::OnRButtonUp(UINT, CPoint) { Default(); }

void CTreeListCtrl::OnMouseMove(UINT flags, CPoint pt) {
  if (GetState(CTRLSTATE_DRAGGING)) {
    DoDraging(pt);
    Default();
    return;
  }
  int f = 0, col = -1;
  CRect text;
  CTreeListItem* item = HitTest(pt, &f, &col, &text);
  if (item) {
    // The tip needs the focus and no pressed button. text is empty unless the pointer is over a
    // text part, and col is valid whenever HitTest returned an item.
    if (GetState(CTRLSTATE_FOCUSED) && !(flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && m_pTip)
      m_pTip->Show(text, item->GetShownText(col), m_arColumns[col]->GetTextFormat());
    else
      HideTip();
    if (f & TLHT_ONITEMBUTTON) ::SetCursor(m_hCursors[0]);
    else if (f & TLHT_ONITEMCHECK) ::SetCursor(m_hCursors[1]);
    else if (f & TLHT_ONITEMLOCK) ::SetCursor(m_hCursors[2]);
  } else {
    HideTip();
  }
  Default();
}

// Windows sends this when something else, such as a dialog, takes over the input. Both the drag
// and the capture have to end here, since the button release may not arrive.
void CTreeListCtrl::OnCancelMode() {
  if (GetState(CTRLSTATE_DRAGGING)) EndDraging();
  if (GetState(CTRLSTATE_CAPTURED)) {
    ::ReleaseCapture();
    SetState(0, CTRLSTATE_CAPTURED);
  }
  Default();
}

// ---- focus ----

BOOL CTreeListCtrl::SetCtrlFocus(CWnd* other, BOOL gaining) {
  HideTip();
  HWND o = other ? other->GetSafeHwnd() : nullptr;
  if (o == m_hWnd) return FALSE;
  // Focus moving between the control and its own children does not count as a change. Otherwise
  // giving the focus to a child window would cancel the modification in progress.
  bool child = o && ::IsChild(m_hWnd, o);
  if (gaining) {
    if (child) return FALSE;
    SetState(CTRLSTATE_FOCUSED, 0);
  } else {
    if (child) return FALSE;
    CancelModify();
    SetState(0, CTRLSTATE_FOCUSED);
  }
  Invalidate();
  return TRUE;
}

void CTreeListCtrl::OnSetFocus(CWnd* old) {
  Default();
  SetCtrlFocus(old, TRUE);
}

void CTreeListCtrl::OnKillFocus(CWnd* next) {
  Default();
  SetCtrlFocus(next, FALSE);
}

// ---- keys ----

BOOL CTreeListCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) {
    // While the drag window exists, keys, commands and right presses are swallowed. Mouse moves
    // and the left release still pass, as the drag needs them to go on and end.
    if (m_pDragWnd) {
      switch (msg->message) {
        case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_DEADCHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        case WM_SYSCHAR: case WM_SYSDEADCHAR: case WM_COMMAND: case WM_SYSCOMMAND: case WM_RBUTTONDOWN:
          return TRUE;
        default: break;
      }
    }
    if (msg->message == WM_KEYDOWN) {
      // During a modification the keys of child windows are filtered too; otherwise just those
      // sent to the control itself.
      if (GetState(CTRLSTATE_MODIFYING)) {
        if (PreTranslateKeyDownMessage2(msg)) return TRUE;
      } else if (msg->hwnd == m_hWnd && PreTranslateKeyDownMessage(msg)) {
        return TRUE;
      }
    } else if (PreTranslateMouse(msg)) {
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

// The mouse filter: presses that end or keep an open modification, and
// double clicks on the boxes that count as a second press.
BOOL CTreeListCtrl::PreTranslateMouse(MSG* msg) {
  bool modifying = GetState(CTRLSTATE_MODIFYING) != 0;
  HWND header = m_pHeader ? m_pHeader->GetSafeHwnd() : nullptr;
  // The casts to short keep coordinates left of or above the window negative. The point is
  // relative to msg->hwnd, so it is used for hit tests only when that is this control.
  CPoint pt((short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam));
  switch (msg->message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      if (!modifying) return FALSE;
      // The press is taken out, the modification cancelled, and press and release are posted
      // again; message + 1 is the matching release. The posted press passes this filter once the
      // modification is over.
      CancelModify();
      ::PostMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
      ::PostMessageW(msg->hwnd, msg->message + 1, msg->wParam, msg->lParam);
      return TRUE;
    case WM_LBUTTONDOWN:
      if (!modifying) return FALSE;
      // The press is swallowed when FinishModify returns zero, so the header cannot act on it.
      if (msg->hwnd == header) return !FinishModify();
      if (msg->hwnd == m_hWnd) {
        CTreeListItem* item = HitTest(pt);
        if (item != m_pModifyItem) return !FinishModify();
      }
      return FALSE;
    case WM_LBUTTONDBLCLK:
      if (msg->hwnd == m_hWnd) {
        int f = 0;
        if (HitTest(pt, &f) && (f & (TLHT_ONITEMBUTTON | TLHT_ONITEMCHECK | TLHT_ONITEMLOCK))) {
          // The message is rewritten in place and dispatched as a plain press, so two quick clicks
          // on a check box toggle it twice.
          msg->message = WM_LBUTTONDOWN;
          return PreTranslateMouse(msg);
        }
      }
      return FALSE;
    case WM_RBUTTONDOWN:
      if (!modifying) return FALSE;
      if (msg->hwnd == header) {
        CancelModify();
        return TRUE;
      }
      // During a modification a right press in the list is used up: it cancels if it falls on
      // another item and does not select.
      if (msg->hwnd == m_hWnd) {
        if (HitTest(pt) != m_pModifyItem) CancelModify();
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEMOVE:
      // Moves over the header go to the header's window and do not reach OnMouseMove, so the tip
      // is hidden here.
      if (header && msg->hwnd == header) HideTip();
      return FALSE;
    case WM_RBUTTONDBLCLK:
      if (msg->hwnd != m_hWnd) return FALSE;
      msg->message = WM_RBUTTONDOWN;
      return PreTranslateMouse(msg);
    default:
      return FALSE;
  }
}

// A row outside the list gives no item and leaves the selection as it is, which covers End in an
// empty list.
void CTreeListCtrl::SelectRow(int row, int col) {
  CTreeListItem* item = GetTreeListItem(row);
  if (item) SelectItem(item, col, TRUE);
}

// TRUE means the key is used up. Moves start at m_pFocusItem, whose row is -1 if there is none,
// and go through SelectRow, so the parent can refuse them.
BOOL CTreeListCtrl::PreTranslateKeyDownMessage(MSG* msg) {
  if (m_arShows.GetSize() == 0) return TRUE;
  if (!IsDisplayed(m_iSelCol)) m_iSelCol = 0;
  int rows = GetVisibleCount();
  int anchorRow = GetTreeListItem(m_pFocusItem);
  bool tree = (m_dwStyle & TLSTYLE_TREE) != 0;
  bool shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
    case VK_RETURN:
      if (GetSelectedCount() > 0 && m_iSelCol >= 0 && m_iSelCol < GetColumnCount())
        BeginModify(GetSelectedItem(), m_iSelCol);
      return TRUE;
    case VK_SPACE:
      if (!tree) return FALSE;
      Expand(m_pFocusItem, TLEXPAND_TOGGLE, m_iSelCol);
      return TRUE;
    case VK_ADD:
      if (!tree) return FALSE;
      Expand(m_pFocusItem, TLEXPAND_EXPAND, m_iSelCol);
      return TRUE;
    case VK_SUBTRACT:
      if (!tree) return FALSE;
      Expand(m_pFocusItem, TLEXPAND_COLLAPSE, m_iSelCol);
      return TRUE;
    case VK_UP:
      SelectRow(anchorRow < 0 ? 0 : (anchorRow > 0 ? anchorRow - 1 : 0), m_iSelCol);
      return TRUE;
    case VK_DOWN:
      SelectRow(anchorRow < 0 ? 0 : (anchorRow + 1 < rows ? anchorRow + 1 : anchorRow), m_iSelCol);
      return TRUE;
    case VK_HOME:
      SelectRow(0, m_iSelCol);
      return TRUE;
    case VK_END:
      SelectRow(rows - 1, m_iSelCol);
      return TRUE;
    case VK_LEFT:
    case VK_RIGHT: {
      if (shift && tree) {
        Expand(m_pFocusItem, msg->wParam == VK_LEFT ? TLEXPAND_COLLAPSE : TLEXPAND_EXPAND, m_iSelCol);
        return TRUE;
      }
      // Left and right step through display positions, not column indexes, because the columns can
      // be reordered. The ends stop the move.
      int at = 0;
      for (INT_PTR i = 0; i < m_arShows.GetSize(); i++)
        if (m_arShows[i] == m_iSelCol) at = (int)i;
      if (msg->wParam == VK_LEFT && at > 0) at--;
      if (msg->wParam == VK_RIGHT && at + 1 < m_arShows.GetSize()) at++;
      SelectRow(anchorRow < 0 ? 0 : anchorRow, m_arShows[at]);
      return TRUE;
    }
    case VK_PRIOR: {
      int n = m_rcTreeList.Height() / m_nItemHeight;
      // p is the distance from the top row to the last whole row. The key first goes to the top
      // row, and pages only from there: with p 9 and top 25 the next top is 15.
      int p = n >= 1 ? n - 1 : n;
      int top = GetTopIndex();
      if (anchorRow >= 0 && anchorRow < top) {
        EnsureVisible(m_pFocusItem, m_iSelCol);
      } else if (anchorRow != top) {
        SelectRow(top, m_iSelCol);
      } else {
        int t = top - (p + 1);
        if (t < 0) t = 0;
        SetScrollPos(SB_VERT, t);
        SelectRow(t, m_iSelCol);
      }
      return TRUE;
    }
    case VK_NEXT: {
      int n = m_rcTreeList.Height() / m_nItemHeight;
      int p = n >= 1 ? n - 1 : n;
      int top = GetTopIndex();
      int b = top + p < rows - 1 ? top + p : rows - 1;
      if (anchorRow > b) {
        EnsureVisible(m_pFocusItem, m_iSelCol);
      } else if (anchorRow != b) {
        SelectRow(b, m_iSelCol);
      } else {
        // With 100 rows, p 9 and row 9 focused at top 0, the position becomes 10 and row 19 is
        // selected. Near the end this step is skipped and EnsureVisible, called by SelectItem,
        // scrolls the rest.
        if (top < rows - (p + 1) && top + p + 1 < rows - (p + 1)) SetScrollPos(SB_VERT, top + p + 1);
        int t = b + p + 1 < rows - 1 ? b + p + 1 : rows - 1;
        SelectRow(t, m_iSelCol);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}
