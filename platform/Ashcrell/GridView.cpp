// The grid's view: geometry, scrolling, notifications and painting.
#include "GridImpl.h"

#include <algorithm>

using namespace ashcrell;

namespace {

// Maps the store's cells to pixels, keeps the scroll position and the bars in step, sends
// notifications to the owner and paints. Two values tie this together: topRow, the first scrolling
// row as a store index, and scrollX, the pixels scrolled sideways. ColumnSpan, RowSpan and HitTest
// read them as they stand, so a change must first lead to clamping: Changed marks the layout dirty
// and posts kMsgLayout, and EnsureLayout runs UpdateScrollBars when the layout is still dirty.
// Paint collects the visible spans once and draws them in four clipped blocks.
const int kTextPad = 4;
const int kBorderGrip = 3;
const int kCheckSize = 13;
const int kComboButton = 16;

COLORREF Sys(int index) { return ::GetSysColor(index); }

// The mix of two colours, for the selection of a grid without the focus.
COLORREF Mix(COLORREF a, COLORREF b)
{
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

// ---------------------------------------------------------------- geometry

CRect CGridCtrl::Impl::Client() const
{
  CRect r(0, 0, 0, 0);
  if (HasWindow()) cellWnd->GetClientRect(&r);
  return r;
}

int CGridCtrl::Impl::FixedWidth() const
{
  int w = 0;
  for (int c = 0; c < store.FixedColumns(); ++c) w += store.GetColumn(c)->width;
  return w;
}

int CGridCtrl::Impl::FixedHeight() const
{
  int h = 0;
  for (int r = 0; r < store.FixedRows() && r < store.RowCount(); ++r) h += RowHeight(r);
  return h;
}

int CGridCtrl::Impl::ScrollableWidth() const
{
  int w = 0;
  for (int c = store.FixedColumns(); c < store.ColumnCount(); ++c) w += store.GetColumn(c)->width;
  return w;
}

int CGridCtrl::Impl::MaxTopRow() const
{
  int fixed = store.FixedRows(), rows = store.RowCount();
  if (rows <= fixed) return fixed;
  int avail = Client().Height() - FixedHeight();
  if (store.IsVirtual()) {
    // Virtual rows share one height, so whole rows are divided out: 205 pixels at 20 each hold 10,
    // and 100 rows give a top row of 90. The inner max prevents a division by 0, the outer one
    // counts at least one row however small the window.
    int fit = std::max(1, avail / std::max(1, defRowHeight));
    return std::max(fixed, rows - fit);
  }
  int used = 0, r = rows - 1;
  while (r >= fixed) {
    int h = RowHeight(r);
    // The last row counts even when it is taller than the window. With 50 pixels free and ten rows
    // of 20, rows 9 and 8 fit, 7 does not, and the result is 8.
    if (used > 0 && used + h > avail) break;
    used += h;
    --r;
  }
  return std::max(fixed, r + 1);
}

int CGridCtrl::Impl::LastVisibleRow() const
{
  // last starts one short of topRow, so a loop from topRow up to it does nothing when no row
  // shows. A row cut off by the bottom edge counts.
  int bottom = Client().bottom, y = FixedHeight(), r = topRow, last = topRow - 1;
  for (; r < store.RowCount() && y < bottom; ++r) {
    y += RowHeight(r);
    last = r;
  }
  return last;
}

bool CGridCtrl::Impl::ColumnSpan(int col, int& left, int& right) const
{
  const Column* column = store.GetColumn(col);
  if (!column || column->width <= 0) return false;
  int fixedCols = store.FixedColumns(), x = 0;
  if (col < fixedCols) {
    for (int c = 0; c < col; ++c) x += store.GetColumn(c)->width;
  } else {
    // A scrolled column may start under the fixed ones: 50 fixed pixels and scrollX 30 put the
    // first column, 80 wide, at 20..100. Callers get the uncut span, and Paint clips it. At
    // scrollX 80 the column ends at 50 and counts as out of view.
    x = FixedWidth() - scrollX;
    for (int c = fixedCols; c < col; ++c) x += store.GetColumn(c)->width;
  }
  left = x;
  right = x + column->width;
  CRect client = Client();
  if (col >= fixedCols && right <= FixedWidth()) return false;
  return left < client.right;
}

bool CGridCtrl::Impl::RowSpan(int row, int& top, int& bottom) const
{
  if (row < 0 || row >= store.RowCount()) return false;
  int h = RowHeight(row);
  if (h <= 0) return false;
  int y = 0;
  if (row < store.FixedRows()) {
    for (int r = 0; r < row; ++r) y += RowHeight(r);
  } else {
    if (row < topRow) return false;
    int limit = Client().bottom;
    y = FixedHeight();
    if (store.IsVirtual()) {
      y += (row - topRow) * defRowHeight;
    } else {
      for (int r = topRow; r < row; ++r) {
        y += RowHeight(r);
        if (y >= limit) return false;
      }
    }
    if (y >= limit) return false;
  }
  top = y;
  bottom = y + h;
  return true;
}

bool CGridCtrl::Impl::CellRect(int row, int col, CRect& rect) const
{
  int l, r, t, b;
  if (!store.IsValid(row, col) || !ColumnSpan(col, l, r) || !RowSpan(row, t, b)) return false;
  rect.SetRect(l, t, r, b);
  return true;
}

QzCellPos CGridCtrl::Impl::HitTest(CPoint pt) const
{
  QzCellPos none{-1, -1};
  CRect client = Client();
  if (!client.PtInRect(pt)) return none;
  int col = -1, fixedW = FixedWidth(), fixedCols = store.FixedColumns();
  // Scrolled columns pass beneath the fixed ones, so a point left of fixedW is tried against the
  // fixed columns only, and the loop stops after the last of them.
  int x = pt.x < fixedW ? 0 : fixedW - scrollX;
  for (int c = pt.x < fixedW ? 0 : fixedCols; c < store.ColumnCount(); ++c) {
    int w = store.GetColumn(c)->width;
    if (w > 0 && pt.x >= x && pt.x < x + w) {
      col = c;
      break;
    }
    x += w;
    if (pt.x < fixedW && c + 1 >= fixedCols) break;
  }
  int row = -1, fixedH = FixedHeight();
  if (pt.y < fixedH) {
    int y = 0;
    for (int r = 0; r < store.FixedRows(); ++r) {
      int h = RowHeight(r);
      if (h > 0 && pt.y >= y && pt.y < y + h) {
        row = r;
        break;
      }
      y += h;
    }
  } else if (store.IsVirtual()) {
    int r = topRow + (pt.y - fixedH) / std::max(1, defRowHeight);
    if (r < store.RowCount()) row = r;
  } else {
    int y = fixedH;
    for (int r = topRow; r < store.RowCount() && y <= pt.y; ++r) {
      int h = RowHeight(r);
      if (h > 0 && pt.y < y + h) {
        row = r;
        break;
      }
      y += h;
    }
  }
  if (row < 0 || col < 0) return none;
  return {row, col};
}

int CGridCtrl::Impl::ColumnBorderAt(CPoint pt) const
{
  if (store.FixedRows() == 0 || pt.y < 0 || pt.y >= FixedHeight()) return -1;
  int found = -1;
  for (int c = 0; c < store.ColumnCount(); ++c) {
    int l, r;
    // A right edge can be grabbed up to 3 pixels to either side, and the later column wins where
    // two overlap: with edges at 100 and 105, x 103 picks the second.
    if (ColumnSpan(c, l, r) && pt.x >= r - kBorderGrip && pt.x <= r + kBorderGrip) found = c;
  }
  return found;
}

// ---------------------------------------------------------------- scrolling

void CGridCtrl::Impl::Changed()
{
  layoutDirty = true;
  Invalidate();
  // layoutPosted keeps a burst of changes down to one posted message. While redrawOff is set none
  // is posted, and layoutDirty keeps the work for EnsureLayout.
  if (HasWindow() && !layoutPosted && redrawOff == 0) {
    layoutPosted = true;
    cellWnd->PostMessage(kMsgLayout);
  }
}

void CGridCtrl::Impl::EnsureLayout()
{
  if (layoutDirty && redrawOff == 0) UpdateScrollBars();
}

void CGridCtrl::Impl::ClampScroll()
{
  topRow = std::min(std::max(topRow, store.FixedRows()), MaxTopRow());
  int view = Client().Width() - FixedWidth();
  scrollX = std::min(std::max(scrollX, 0), std::max(0, ScrollableWidth() - view));
}

void CGridCtrl::Impl::UpdateScrollBars()
{
  // SetScrollInfo can show or hide a bar, which resizes the client area and may lead back here;
  // inLayout ends such a second entry.
  if (!HasWindow() || inLayout) return;
  inLayout = true;
  // A bar that comes or goes changes the client area and with it the limits just set, so the work
  // repeats until the area holds still, three times at most.
  for (int pass = 0; pass < 3; ++pass) {
    CRect before = Client();
    ClampScroll();
    int fixed = store.FixedRows(), n = store.RowCount() - fixed;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = n > 0 ? n - 1 : 0;
    // Windows lets the thumb go as far as nMax - nPage + 1. With 100 rows, one of them fixed, and
    // MaxTopRow 90 that is 98 - 10 + 1 = 89, which is row 90 less the fixed row.
    si.nPage = (UINT)std::max(1, store.RowCount() - MaxTopRow());
    si.nPos = topRow - fixed;
    ::SetScrollInfo(cellWnd->m_hWnd, SB_VERT, &si, TRUE);
    int width = ScrollableWidth(), view = before.Width() - FixedWidth();
    si.nMax = width > 0 ? width - 1 : 0;
    si.nPage = (UINT)std::max(1, view);
    si.nPos = scrollX;
    ::SetScrollInfo(cellWnd->m_hWnd, SB_HORZ, &si, TRUE);
    if (Client() == before) break;
  }
  layoutDirty = false;
  inLayout = false;
}

void CGridCtrl::Impl::SetTopRow(int row)
{
  // Pending layout goes first, since it may clamp topRow itself and sets the bar's range that the
  // new position refers to.
  EnsureLayout();
  int clamped = std::min(std::max(row, store.FixedRows()), MaxTopRow());
  if (clamped == topRow) return;
  topRow = clamped;
  if (HasWindow()) ::SetScrollPos(cellWnd->m_hWnd, SB_VERT, topRow - store.FixedRows(), TRUE);
  Invalidate();
}

void CGridCtrl::Impl::SetScrollX(int x)
{
  EnsureLayout();
  int view = Client().Width() - FixedWidth();
  int clamped = std::min(std::max(x, 0), std::max(0, ScrollableWidth() - view));
  if (clamped == scrollX) return;
  scrollX = clamped;
  if (HasWindow()) ::SetScrollPos(cellWnd->m_hWnd, SB_HORZ, scrollX, TRUE);
  Invalidate();
}

void CGridCtrl::Impl::EnsureVisible(int row, int col)
{
  EnsureLayout();
  if (!HasWindow()) return;
  int fixed = store.FixedRows();
  if (row >= fixed) {
    if (row < topRow) {
      SetTopRow(row);
    } else {
      int avail = Client().Height() - FixedHeight(), used = 0, top = row;
      while (top >= fixed) {
        int h = RowHeight(top);
        // Climbs from the row to the smallest top index that still shows it whole: 50 pixels and
        // rows of 20 give top 8 for row 9. A row taller than the space becomes the top itself.
        if (used > 0 && used + h > avail) break;
        used += h;
        --top;
      }
      if (top + 1 > topRow) SetTopRow(top + 1);
    }
  }
  int fixedCols = store.FixedColumns();
  if (col >= fixedCols && col < store.ColumnCount()) {
    int left = 0;
    for (int c = fixedCols; c < col; ++c) left += store.GetColumn(c)->width;
    int right = left + store.GetColumn(col)->width, view = Client().Width() - FixedWidth();
    // A column wider than the view is aligned by its left edge: left 200, right 600 and view 300
    // give min(200, 300) = 200.
    if (left < scrollX)
      SetScrollX(left);
    else if (right > scrollX + view)
      SetScrollX(std::min(left, right - view));
  }
}

void CGridCtrl::Impl::Invalidate()
{
  // FALSE skips erasing the background, because Paint fills the whole client area itself.
  if (HasWindow() && redrawOff == 0) cellWnd->Invalidate(FALSE);
}

void CGridCtrl::Impl::InvalidateCell(int row, int col)
{
  if (!HasWindow() || redrawOff) return;
  CRect r;
  // With a dirty layout the cell's rectangle may no longer match the screen, so everything is
  // repainted.
  if (layoutDirty) {
    Invalidate();
  } else if (CellRect(row, col, r)) {
    r.InflateRect(1, 1);
    cellWnd->InvalidateRect(&r, FALSE);
  }
}

// ---------------------------------------------------------------- texts and notifications

CString CGridCtrl::Impl::CellText(int row, int col)
{
  CString text;
  if (store.StoredText(row, col, text) || !store.IsVirtual() || !store.IsValid(row, col)) return text;
  NM_GRIDDISPINFO di{};
  di.gv.iRow = row;
  di.gv.iColumn = col;
  dispText[0] = 0;
  // The owner may fill this buffer or point pszText at a string of its own. The buffer starts
  // empty for an owner that does not answer, and its last character is set to zero afterwards in
  // case the owner filled it to the end.
  di.pszText = dispText;
  di.cchTextMax = kDispChars;
  NotifyRecord(&di.gv.hdr, QZGN_GETDISPINFO);
  dispText[kDispChars - 1] = 0;
  if (di.pszText) text = di.pszText;
  return text;
}

bool CGridCtrl::Impl::HasFocus() const
{
  if (!HasWindow()) return false;
  HWND f = ::GetFocus();
  return f && (f == cellWnd->m_hWnd || ::IsChild(cellWnd->m_hWnd, f));
}

LRESULT CGridCtrl::Impl::NotifyRecord(NMHDR* hdr, int code)
{
  if (!grid->GetSafeHwnd()) return 0;
  CWnd* owner = grid->GetOwner();
  HWND target = owner ? owner->GetSafeHwnd() : nullptr;
  if (!target) return 0;
  // The owner sees the grid as the sender, not the inner cell window.
  hdr->hwndFrom = grid->m_hWnd;
  hdr->idFrom = (UINT_PTR)grid->GetDlgCtrlID();
  hdr->code = (UINT)code;
  return ::SendMessageW(target, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr);
}

LRESULT CGridCtrl::Impl::Notify(int code, int row, int col, DWORD flags)
{
  NM_GRIDVIEW nm{};
  nm.iRow = row;
  nm.iColumn = col;
  nm.flags = flags;
  return NotifyRecord(&nm.hdr, code);
}

void CGridCtrl::Impl::SendCellChanged(int row, int col)
{
  if (!grid->GetSafeHwnd()) return;
  CWnd* owner = grid->GetOwner();
  HWND target = owner ? owner->GetSafeHwnd() : nullptr;
  if (target) ::SendMessageW(target, QZGM_CELLCHANGED, MAKEWPARAM(row, col), (LPARAM)grid->m_hWnd);
}

// ---------------------------------------------------------------- painting

// What every cell of one paint shares.
struct CGridCtrl::Impl::PaintStyle {
  bool gridFocus;
  COLORREF window, windowText, face, faceText, faceLight, highlight, highlightText, quietSelection, line, fixedLine;
};

namespace {

// DT_NOPREFIX prints an ampersand as it is instead of underlining the next letter.
const UINT kDefaultFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

// Single-line text in its cell: drawn directly when it fits, through
// DrawText (which shortens it with an ellipsis) when it does not or when
// the cell has a format of its own.
void DrawCellText(CDC* dc, const CString& text, CRect& r, UINT format, bool ownFormat)
{
  int n = text.GetLength();
  SIZE size{0, 0};
  if (!ownFormat && ::GetTextExtentPoint32W(dc->m_hDC, text, n, &size) && size.cx <= r.Width()) {
    // DT_LEFT is 0 and cannot be tested as a bit, so it is what remains after right and centre.
    int x = (format & DT_RIGHT) ? r.right - size.cx : (format & DT_CENTER) ? r.left + (r.Width() - size.cx) / 2 : r.left;
    ::ExtTextOutW(dc->m_hDC, x, r.top + (r.Height() - size.cy) / 2, ETO_CLIPPED, &r, text, (UINT)n, nullptr);
    return;
  }
  dc->DrawText(text, &r, format);
}

}  // namespace

void CGridCtrl::Impl::Paint(CDC* dc)
{
  CRect client = Client();
  PaintStyle style;
  style.gridFocus = HasFocus();
  style.window = Sys(COLOR_WINDOW);
  style.windowText = Sys(COLOR_WINDOWTEXT);
  style.face = Sys(COLOR_BTNFACE);
  style.faceText = Sys(COLOR_BTNTEXT);
  style.faceLight = Sys(COLOR_BTNHIGHLIGHT);
  style.highlight = Sys(COLOR_HIGHLIGHT);
  style.highlightText = Sys(COLOR_HIGHLIGHTTEXT);
  style.quietSelection = Mix(style.highlight, style.window);
  style.line = Mix(style.face, Sys(COLOR_BTNSHADOW));
  style.fixedLine = Sys(COLOR_BTNSHADOW);
  dc->FillSolidRect(&client, style.window);
  int rows = store.RowCount(), cols = store.ColumnCount();
  if (cols == 0 || rows == 0) return;
  HGDIOBJ oldFont = ::SelectObject(dc->m_hDC, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  dc->SetBkMode(TRANSPARENT);

  struct Span { int index, a, b; };
  std::vector<Span> fixedCols, scrollCols, fixedRows, scrollRows;
  for (int c = 0; c < cols; ++c) {
    int l, r;
    if (ColumnSpan(c, l, r)) (c < store.FixedColumns() ? fixedCols : scrollCols).push_back({c, l, r});
  }
  // y runs on from the fixed rows into the scrolling ones. Rows of height 0 get no span, so they
  // are neither painted nor asked for.
  int y = 0;
  for (int r = 0; r < store.FixedRows() && r < rows; ++r) {
    int h = RowHeight(r);
    if (h > 0) fixedRows.push_back({r, y, y + h});
    y += h;
  }
  for (int r = topRow; r < rows && y < client.bottom; ++r) {
    int h = RowHeight(r);
    if (h > 0) scrollRows.push_back({r, y, y + h});
    y += h;
  }
  int fixedW = FixedWidth(), fixedH = FixedHeight();
  // In virtual mode the owner hears which block is coming before CellText asks for its texts one
  // by one; the call with four times -1 after the blocks ends that. The columns run from the first
  // visible to the last, including those between them that are scrolled out of view.
  bool hint = store.IsVirtual() && !scrollRows.empty();
  if (hint) {
    int firstCol = !fixedCols.empty() ? fixedCols.front().index : (!scrollCols.empty() ? scrollCols.front().index : 0);
    int lastCol = !scrollCols.empty() ? scrollCols.back().index : (!fixedCols.empty() ? fixedCols.back().index : 0);
    grid->SendCacheHint(scrollRows.front().index, firstCol, scrollRows.back().index, lastCol);
  }
  // One block of cells, then its grid lines across the whole block.
  auto paintBlock = [&](const std::vector<Span>& rs, const std::vector<Span>& cs, int l, int t, int r, int b, bool fixed) {
    if (rs.empty() || cs.empty() || l >= r || t >= b) return;
    // A half scrolled column reaches under the fixed area; the clip keeps it from drawing there,
    // and RestoreDC lifts the clip for the next block.
    int saved = dc->SaveDC();
    dc->IntersectClipRect(l, t, r, b);
    for (const Span& row : rs)
      for (const Span& col : cs) PaintCell(dc, row.index, col.index, CRect(col.a, row.a, col.b, row.b), style);
    COLORREF line = fixed ? style.fixedLine : style.line;
    int left = cs.front().a, right = cs.back().b, top = rs.front().a, bottom = rs.back().b;
    for (const Span& row : rs) dc->FillSolidRect(left, row.b - 1, right - left, 1, line);
    for (const Span& col : cs) dc->FillSolidRect(col.b - 1, top, 1, bottom - top, line);
    dc->RestoreDC(saved);
  };
  paintBlock(scrollRows, scrollCols, fixedW, fixedH, client.right, client.bottom, false);
  paintBlock(scrollRows, fixedCols, 0, fixedH, fixedW, client.bottom, true);
  paintBlock(fixedRows, scrollCols, fixedW, 0, client.right, fixedH, true);
  paintBlock(fixedRows, fixedCols, 0, 0, fixedW, fixedH, true);
  if (hint) grid->SendCacheHint(-1, -1, -1, -1);
  ::SelectObject(dc->m_hDC, oldFont);
}

void CGridCtrl::Impl::PaintCell(CDC* dc, int row, int col, const CRect& rect, const PaintStyle& style)
{
  bool fixed = store.IsFixed(row, col);
  const Cell* cell = store.GetCell(row, col);
  // Fixed cells and cells of virtual mode become plain text, so a type other than QZGC_TEXT
  // implies that cell is not null; the check box below relies on it.
  int type = (fixed || !cell) ? QZGC_TEXT : EffectiveType(cell->type, cell->style);
  bool selected = !fixed && store.IsSelected(row, col);
  bool focus = store.Focus() == QzCellPos{row, col};

  COLORREF bk = fixed ? style.face : style.window, fg = fixed ? style.faceText : style.windowText;
  if (cell && cell->extra) {
    if (cell->extra->bk != CLR_DEFAULT) bk = cell->extra->bk;
    if (cell->extra->fg != CLR_DEFAULT) fg = cell->extra->fg;
  }
  // Selection overrides the cell's own colours, which in turn override the defaults. A button
  // later sets its text colour regardless.
  if (selected) {
    bk = style.gridFocus ? style.highlight : style.quietSelection;
    fg = style.gridFocus ? style.highlightText : style.windowText;
  }
  // The last pixel to the right and below belongs to the grid lines, which Paint draws after the
  // cells.
  CRect inner(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
  if (bk != style.window) dc->FillSolidRect(&inner, bk);
  if (fixed) dc->Draw3dRect(&inner, style.faceLight, style.face);

  CRect text(inner.left + kTextPad, inner.top, inner.right - kTextPad, inner.bottom);
  if (type == QZGC_BUTTON) {
    CRect face = inner;
    face.DeflateRect(1, 1);
    bool pressed = pressedButton == QzCellPos{row, col};
    dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    fg = style.faceText;
  }
  if (cell && cell->image >= 0 && images) {
    int cx = 0, cy = 0;
    images->GetIconSize(&cx, &cy);
    int x = type == QZGC_IMAGE ? inner.left + (inner.Width() - cx) / 2 : text.left;
    images->Draw(dc, cell->image, CPoint(x, inner.top + (inner.Height() - cy) / 2), ILD_TRANSPARENT);
    text.left += cx + 2;
  }
  if (type == QZGC_IMAGE) return;
  CString shown = CellText(row, col);
  if (type == QZGC_CHECK) {
    int x = shown.IsEmpty() ? inner.left + (inner.Width() - kCheckSize) / 2 : text.left;
    CRect box(x, inner.top + (inner.Height() - kCheckSize) / 2, 0, 0);
    box.right = box.left + kCheckSize;
    box.bottom = box.top + kCheckSize;
    UINT state = DFCS_BUTTONCHECK | ((cell->flags & kCellChecked) ? DFCS_CHECKED : 0);
    if (!grid->IsCellEditable(row, col)) state |= DFCS_INACTIVE;
    dc->DrawFrameControl(&box, DFC_BUTTON, state);
    text.left = box.right + 4;
  }
  if (type == QZGC_CHOICE && focus && style.gridFocus && grid->IsCellEditable(row, col)) {
    CRect button(inner.right - kComboButton, inner.top, inner.right, inner.bottom);
    dc->DrawFrameControl(&button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    text.right = button.left - 2;
  }
  if (type == QZGC_PASSWORD) shown = CString(L'*', shown.GetLength());
  bool ownFormat = cell && cell->extra && cell->extra->format != (UINT)-1;
  UINT format = ownFormat ? cell->extra->format
                          : (UINT)(type == QZGC_NUMBER ? DT_RIGHT : (type == QZGC_BUTTON ? DT_CENTER : DT_LEFT)) | kDefaultFormat;
  // The caption is centred on the whole button, which undoes the shift made for an image.
  if (type == QZGC_BUTTON) text = inner;
  if (!shown.IsEmpty()) {
    dc->SetTextColor(fg);
    DrawCellText(dc, shown, text, format, ownFormat);
  }
  if (focus && style.gridFocus && !(editing && editCell == QzCellPos{row, col})) {
    CRect f = inner;
    f.DeflateRect(1, 1);
    dc->SetTextColor(style.windowText);
    dc->SetBkColor(bk);
    dc->DrawFocusRect(&f);
  }
}

// ---------------------------------------------------------------- column widths

BOOL CGridCtrl::AutoSizeColumn(int col)
{
  Column* column = m_p->store.GetColumn(col);
  if (!column) return FALSE;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, m_p->font ? m_p->font : ::GetStockObject(DEFAULT_GUI_FONT));
  int cx = 0, cy = 0;
  if (m_p->images) m_p->images->GetIconSize(&cx, &cy);
  // Must mirror the spacing in PaintCell: padding on both sides, 1 for the grid line, and what an
  // image, check box or choice button takes. A choice text of 60 pixels without an image needs 60
  // + 8 + 1 + 18 = 87.
  auto measure = [&](int row) {
    CString text = m_p->CellText(row, col);
    int type = GetCellType(row, col);
    if (type == QZGC_PASSWORD) text = CString(L'*', text.GetLength());
    SIZE size{0, 0};
    if (!text.IsEmpty()) ::GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    int w = size.cx + 2 * kTextPad + 1;
    if (GetItemImage(row, col) >= 0) w += cx + 2;
    if (type == QZGC_CHECK) w += kCheckSize + 4;
    if (type == QZGC_CHOICE) w += kComboButton + 2;
    return w;
  };
  int width = 2 * kTextPad;
  int rows = GetRowCount();
  // Virtual texts other than titles cost a message to the owner, so only the fixed rows and those
  // on screen are measured; the width thus depends on the scroll position.
  if (m_p->store.IsVirtual()) {
    for (int r = 0; r < m_p->store.FixedRows(); ++r) width = std::max(width, measure(r));
    int last = m_p->HasWindow() ? m_p->LastVisibleRow() : -1;
    for (int r = m_p->topRow; r <= last; ++r) width = std::max(width, measure(r));
  } else {
    for (int r = 0; r < rows; ++r)
      if (m_p->RowHeight(r) > 0) width = std::max(width, measure(r));
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  column->width = width;
  m_p->Changed();
  return TRUE;
}

void CGridCtrl::AutoSizeColumns()
{
  // Skips hidden columns, which sizing would bring back with at least 8 pixels.
  for (int c = 0; c < GetColumnCount(); ++c)
    if (GetColumnWidth(c) > 0) AutoSizeColumn(c);
}

void CGridCtrl::FitColumnsToWidth()
{
  int last = -1, total = 0;
  for (int c = 0; c < GetColumnCount(); ++c) {
    int w = GetColumnWidth(c);
    if (w > 0) last = c;
    total += w;
  }
  CRect client = m_p->Client();
  if (last < 0 || client.IsRectEmpty()) return;
  // Only the last shown column grows, and none shrinks: widths 100, 150 and 0 in a client area of
  // 400 turn the 150 into 150 + 400 - 250 = 300.
  if (total < client.Width()) SetColumnWidth(last, GetColumnWidth(last) + client.Width() - total);
}
