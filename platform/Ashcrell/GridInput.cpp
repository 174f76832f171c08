// The grid's input: mouse, keys and scroll bars, focus moves and selection.
#include "GridImpl.h"
#include "GridEditors.h"

#include <algorithm>
#include <cstdlib>

using namespace ashcrell;

namespace {

// Puts two opposite corners in order: (5,1) and (2,3) give rows 2 to 5 and columns 1 to 3.
QzCellRange Span(QzCellPos a, QzCellPos b)
{
  return {std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row), std::max(a.col, b.col)};
}

// A negative value means the key is down, as of the message being handled.
bool KeyDown(int vk) { return ::GetKeyState(vk) < 0; }

// The thumb's position while it is dragged (32 bits, unlike the message's).
int TrackPos(HWND wnd, int bar)
{
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(wnd, bar, &si);
  return si.nTrackPos;
}

}  // namespace

// ---------------------------------------------------------------- user actions

bool CGridCtrl::Impl::MoveFocus(QzCellPos to, bool extend, bool add)
{
  // Header cells never take the focus; callers get false and must not carry on as if the cell had
  // it.
  if (!store.IsValid(to.row, to.col) || store.IsFixed(to.row, to.col)) return false;
  // Asked before anything changes, so a refusal leaves focus, selection and an open edit alone.
  // The handler may have removed rows, so the cell is checked again.
  if (Notify(QZGN_SELCHANGING, to.row, to.col)) return false;
  if (!store.IsValid(to.row, to.col)) return false;
  if (editing && editCell != to) EndEdit(true, false, true);
  store.SetFocus(to);
  // The anchor stays put while extending. From anchor row 3, moving to row 6 selects 3 to 6, and
  // then moving to row 2 selects 2 to 3.
  if (extend && store.IsValid(anchor.row, anchor.col)) {
    store.SelectOnly(Span(anchor, to));
  } else {
    if (add)
      store.AddRange({to.row, to.col, to.row, to.col});
    else
      store.SelectOnly({to.row, to.col, to.row, to.col});
    anchor = to;
  }
  EnsureVisible(to.row, to.col);
  Invalidate();
  Notify(QZGN_SELCHANGED, to.row, to.col);
  return true;
}

// A click on a row header (wholeRow) or a column header: the whole line is
// selected, from the anchor's line with Shift.
bool CGridCtrl::Impl::SelectLine(QzCellPos header, bool wholeRow)
{
  int fixedRows = store.FixedRows(), fixedCols = store.FixedColumns();
  int lastRow = store.RowCount() - 1, lastCol = store.ColumnCount() - 1;
  // Without a scrollable row and column there is no cell to select or focus.
  if (lastRow < fixedRows || lastCol < fixedCols) return false;
  // The focus goes to the line's first scrollable cell, as the header itself is fixed.
  QzCellPos to = wholeRow ? QzCellPos{header.row, fixedCols} : QzCellPos{fixedRows, header.col};
  bool extend = KeyDown(VK_SHIFT) && store.IsValid(anchor.row, anchor.col);
  if (Notify(QZGN_SELCHANGING, to.row, to.col)) return false;
  QzCellRange range;
  if (wholeRow) {
    int from = extend ? anchor.row : header.row;
    range = {std::min(from, header.row), fixedCols, std::max(from, header.row), lastCol};
  } else {
    int from = extend ? anchor.col : header.col;
    range = {fixedRows, std::min(from, header.col), lastRow, std::max(from, header.col)};
  }
  store.SelectOnly(range);
  store.SetFocus(to);
  // With Shift the anchor is kept, so further Shift clicks measure from the same line.
  if (!extend) anchor = to;
  Invalidate();
  Notify(QZGN_SELCHANGED, to.row, to.col);
  return true;
}

// Flips the flag before notifying, so handlers read the new state. A cell that is not stored or
// not editable is left alone.
void CGridCtrl::Impl::ToggleCheck(int row, int col)
{
  Cell* cell = store.GetCell(row, col);
  if (!cell || !grid->IsCellEditable(row, col)) return;
  cell->flags ^= kCellChecked;
  InvalidateCell(row, col);
  Notify(QZGN_CHECKCHANGED, row, col);
  SendCellChanged(row, col);
}

// Only the grid's read-only setting blocks a button; the cell's own editability is not asked.
void CGridCtrl::Impl::ClickButton(int row, int col)
{
  if (readOnly) return;
  Notify(QZGN_BUTTONCLICK, row, col);
}

// Looks for the row and the column separately, skipping lines of zero size; a step of 0 leaves
// that coordinate alone. When nothing is found the coordinate stays as given, so callers see
// "nowhere to go" as an unchanged position. Since the first step is taken before testing, from may
// lie one place outside the grid.
QzCellPos CGridCtrl::Impl::NextVisible(QzCellPos from, int dRow, int dCol) const
{
  int rows = store.RowCount(), cols = store.ColumnCount();
  QzCellPos at = from;
  for (int r = from.row + dRow; dRow && r >= store.FixedRows() && r < rows; r += dRow)
    if (RowHeight(r) > 0) {
      at.row = r;
      break;
    }
  for (int c = from.col + dCol; dCol && c >= store.FixedColumns() && c < cols; c += dCol)
    if (store.GetColumn(c)->width > 0) {
      at.col = c;
      break;
    }
  return at;
}

QzCellPos CGridCtrl::Impl::PageTarget(QzCellPos from, bool down) const
{
  // With topRow 10 and last visible row 25 this is 15 steps. Hidden rows are skipped without using
  // up a step, and the walk stops early at the grid's edge.
  int page = std::max(1, LastVisibleRow() - topRow);
  QzCellPos at = from;
  for (int i = 0; i < page; ++i) {
    QzCellPos next = NextVisible(at, down ? 1 : -1, 0);
    if (next == at) break;
    at = next;
  }
  return at;
}

// ---------------------------------------------------------------- mouse

void CGridCtrl::OnLButtonDown(UINT flags, CPoint point)
{
  Impl& p = *m_p;
  // A pending layout is brought up to date first, so the hit tests below use current positions.
  p.EnsureLayout();
  if (p.editing) p.EndEdit(true, false, true);
  if (p.HasWindow() && !p.HasFocus()) p.cellWnd->SetFocus();
  int border = p.ColumnBorderAt(point);
  // Tested before the cells, because the border zone lies inside a header cell that would
  // otherwise take the click.
  if (border >= 0) {
    m_nMouseMode = QZGRID_MOUSE_SIZE_COLUMN;
    p.sizeColumn = border;
    p.sizeStartX = point.x;
    p.sizeStartWidth = GetColumnWidth(border);
    p.cellWnd->SetCapture();
    return;
  }
  QzCellPos cell = p.HitTest(point);
  if (!cell.IsValid()) return;
  p.downPoint = point;
  p.downCell = cell;
  bool shift = (flags & MK_SHIFT) != 0, ctrl = (flags & MK_CONTROL) != 0;
  int fixedRows = p.store.FixedRows(), fixedCols = p.store.FixedColumns();
  if (p.store.IsFixed(cell.row, cell.col)) {
    // The corner, fixed in both directions, counts as neither kind of header.
    bool rowHeader = cell.col < fixedCols && cell.row >= fixedRows;
    bool colHeader = cell.row < fixedRows && cell.col >= fixedCols;
    if (rowHeader && p.rowHeaderSelect && p.SelectLine(cell, true)) {
      m_nMouseMode = QZGRID_MOUSE_SELECT_ROWS;
      p.cellWnd->SetCapture();
    } else if (colHeader && p.colHeaderSelect && p.SelectLine(cell, false)) {
      m_nMouseMode = QZGRID_MOUSE_SELECT_COLUMNS;
      p.cellWnd->SetCapture();
    }
    return;
  }
  int type = GetCellType(cell.row, cell.col);
  // Read before MoveFocus changes it; the choice arrow below opens only on a cell that already had
  // the focus.
  bool wasFocus = p.store.Focus() == cell;
  if (type == QZGC_BUTTON) {
    if (!wasFocus && !p.MoveFocus(cell, false, false)) return;
    // The press is only remembered here; OnLButtonUp fires the click if the button is released
    // over the same cell.
    p.pressedButton = cell;
    p.InvalidateCell(cell.row, cell.col);
    p.cellWnd->SetCapture();
    return;
  }
  // A press on a selected cell may begin a drag, so the selection is kept for now. If no drag
  // follows, OnLButtonUp reduces it to this cell.
  if (p.dragDrop && !shift && !ctrl && type != QZGC_CHECK && p.store.IsSelected(cell.row, cell.col)) {
    m_nMouseMode = QZGRID_MOUSE_PREPARE_DRAG;
    p.cellWnd->SetCapture();
    return;
  }
  if (!p.MoveFocus(cell, shift, ctrl)) return;
  if (type == QZGC_CHECK) {
    p.ToggleCheck(cell.row, cell.col);
    return;
  }
  CRect rect;
  // The rightmost 17 pixels act as the drop arrow: with rect.right at 100, x from 83 on opens the
  // list.
  if (type == QZGC_CHOICE && wasFocus && p.CellRect(cell.row, cell.col, rect) && point.x >= rect.right - 17 &&
      p.BeginEdit(cell.row, cell.col, 0)) {
    if (p.activeEditor) p.activeEditor->SendMessage(CB_SHOWDROPDOWN, TRUE);
    return;
  }
  m_nMouseMode = QZGRID_MOUSE_SELECT_CELLS;
  p.cellWnd->SetCapture();
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint point)
{
  Impl& p = *m_p;
  switch (m_nMouseMode) {
    case QZGRID_MOUSE_SIZE_COLUMN:
      // Measured from the start of the drag, so rounding or clamping never builds up. A width of
      // 80 grabbed at x 200 becomes 30 at 150, and 0 from 120 leftwards.
      SetColumnWidth(p.sizeColumn, std::max(0, p.sizeStartWidth + (int)point.x - p.sizeStartX));
      break;
    case QZGRID_MOUSE_SELECT_CELLS: {
      if (!(flags & MK_LBUTTON)) break;
      CRect client = p.Client();
      // Beyond the top or bottom edge, each mouse message scrolls by one row.
      if (point.y >= client.bottom) p.SetTopRow(p.topRow + 1);
      if (point.y < p.FixedHeight() && p.topRow > p.store.FixedRows()) p.SetTopRow(p.topRow - 1);
      // Pulled back into the scrollable area, so a pointer outside still hits the nearest cells
      // there.
      point.x = std::min(std::max(point.x, (LONG)p.FixedWidth()), client.right - 1);
      point.y = std::min(std::max(point.y, (LONG)p.FixedHeight()), client.bottom - 1);
      QzCellPos cell = p.HitTest(point);
      // Staying within the focus cell is ignored, which spares repeated selection notifications.
      if (cell.IsValid() && !p.store.IsFixed(cell.row, cell.col) && cell != p.store.Focus()) p.MoveFocus(cell, true, false);
      break;
    }
    case QZGRID_MOUSE_SELECT_ROWS:
    case QZGRID_MOUSE_SELECT_COLUMNS: {
      if (!(flags & MK_LBUTTON)) break;
      QzCellPos cell = p.HitTest(point);
      if (!cell.IsValid()) break;
      bool rows = m_nMouseMode == QZGRID_MOUSE_SELECT_ROWS;
      // The present bounds are the fallback, so passing over the fixed part leaves the selection
      // unchanged. This drag moves neither focus nor anchor.
      QzCellRange sel = p.store.Bounds();
      if (rows && cell.row >= p.store.FixedRows() && p.anchor.IsValid())
        sel = {std::min(p.anchor.row, cell.row), p.store.FixedColumns(), std::max(p.anchor.row, cell.row),
               p.store.ColumnCount() - 1};
      else if (!rows && cell.col >= p.store.FixedColumns() && p.anchor.IsValid())
        sel = {p.store.FixedRows(), std::min(p.anchor.col, cell.col), p.store.RowCount() - 1,
               std::max(p.anchor.col, cell.col)};
      p.store.SelectOnly(sel);
      p.Invalidate();
      break;
    }
    case QZGRID_MOUSE_PREPARE_DRAG:
      if (std::abs(point.x - p.downPoint.x) > ::GetSystemMetrics(SM_CXDRAG) ||
          std::abs(point.y - p.downPoint.y) > ::GetSystemMetrics(SM_CYDRAG)) {
        // Releasing the capture can bring OnCaptureChanged, which resets the mode; DRAGGING is
        // therefore set after it. From then on OnBeginDragMsg is what ends the mode.
        if (::GetCapture() == p.cellWnd->m_hWnd) ::ReleaseCapture();
        m_nMouseMode = QZGRID_MOUSE_DRAGGING;
        OnBeginDrag();
      }
      break;
    default:
      break;
  }
}

void CGridCtrl::OnLButtonUp(UINT, CPoint point)
{
  Impl& p = *m_p;
  // Mode and pressed button are copied first, because ReleaseCapture leads to OnCaptureChanged,
  // which clears both.
  int mode = m_nMouseMode;
  QzCellPos pressed = p.pressedButton;
  p.pressedButton = {-1, -1};
  if (mode != QZGRID_MOUSE_DRAGGING) m_nMouseMode = QZGRID_MOUSE_NOTHING;
  if (p.HasWindow() && ::GetCapture() == p.cellWnd->m_hWnd) ::ReleaseCapture();
  // No drag came of the press, so it now counts as a plain click on the cell.
  if (mode == QZGRID_MOUSE_PREPARE_DRAG) p.MoveFocus(p.downCell, false, false);
  if (pressed.IsValid()) {
    p.InvalidateCell(pressed.row, pressed.col);
    if (p.HitTest(point) == pressed) p.ClickButton(pressed.row, pressed.col);
  }
}

void CGridCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
  Impl& p = *m_p;
  p.EnsureLayout();
  int border = p.ColumnBorderAt(point);
  if (border >= 0) {
    AutoSizeColumn(border);
    return;
  }
  QzCellPos cell = p.HitTest(point);
  if (!cell.IsValid() || p.store.IsFixed(cell.row, cell.col)) return;
  int type = GetCellType(cell.row, cell.col);
  // Windows sends a double click in place of the second button-down, so it is handled as a press;
  // quick clicks on a check box then each toggle it.
  if (type == QZGC_CHECK || type == QZGC_BUTTON) {
    OnLButtonDown(flags, point);
    return;
  }
  if (p.store.Focus() != cell && !p.MoveFocus(cell, false, false)) return;
  p.BeginEdit(cell.row, cell.col, 0);
}

void CGridCtrl::OnRButtonDown(UINT, CPoint point)
{
  Impl& p = *m_p;
  if (p.editing) p.EndEdit(true, false, true);
  if (p.HasWindow() && !p.HasFocus()) p.cellWnd->SetFocus();
  QzCellPos cell = p.HitTest(point);
  // A right click inside the selection keeps it, so a following command can apply to the whole of
  // it.
  if (cell.IsValid() && !p.store.IsFixed(cell.row, cell.col) && !p.store.IsSelected(cell.row, cell.col))
    p.MoveFocus(cell, false, false);
  Default();
}

void CGridCtrl::OnCaptureChanged(CWnd*)
{
  Impl& p = *m_p;
  // A running drag keeps its mode; other modes end with the capture, and a pressed button is let
  // go without a click.
  if (m_nMouseMode != QZGRID_MOUSE_DRAGGING) m_nMouseMode = QZGRID_MOUSE_NOTHING;
  if (p.pressedButton.IsValid()) {
    p.InvalidateCell(p.pressedButton.row, p.pressedButton.col);
    p.pressedButton = {-1, -1};
  }
}

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
  if (m_p->editing) m_p->EndEdit(true, false, true);
  // Three rows a notch: a delta of 240 is two notches and moves the top row up by 6. The division
  // comes first, so only whole notches count.
  m_p->SetTopRow(m_p->topRow - delta / WHEEL_DELTA * 3);
  return TRUE;
}

BOOL CGridCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
  POINT pt;
  ::GetCursorPos(&pt);
  if (!m_p->HasWindow()) return FALSE;
  ::ScreenToClient(m_p->cellWnd->m_hWnd, &pt);
  // The sizing cursor stays during a column drag, even when the pointer has left the border.
  if (m_nMouseMode == QZGRID_MOUSE_SIZE_COLUMN || m_p->ColumnBorderAt(pt) >= 0) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- keys

UINT CGridCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void CGridCtrl::OnKeyDown(UINT key, UINT, UINT)
{
  Impl& p = *m_p;
  QzCellPos focus = p.store.Focus();
  bool haveFocus = p.store.IsValid(focus.row, focus.col);
  if (haveFocus && key == VK_F2) {
    p.BeginEdit(focus.row, focus.col, 0);
    return;
  }
  // Space acts on check boxes and buttons here. For text cells its character arrives in OnChar,
  // which opens the editor with it.
  if (haveFocus && key == VK_SPACE) {
    int type = GetCellType(focus.row, focus.col);
    if (type == QZGC_CHECK) p.ToggleCheck(focus.row, focus.col);
    if (type == QZGC_BUTTON) p.ClickButton(focus.row, focus.col);
    return;
  }
  bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
  int fixedRows = p.store.FixedRows(), fixedCols = p.store.FixedColumns();
  // Starting one place before the first scrollable cell lets that cell itself be found. It stands
  // in when there is no valid focus yet.
  QzCellPos first = p.NextVisible({fixedRows - 1, fixedCols - 1}, 1, 1);
  if (!haveFocus) focus = first;
  QzCellPos to = focus;
  switch (key) {
    case VK_LEFT: to = p.NextVisible(focus, 0, -1); break;
    case VK_RIGHT: to = p.NextVisible(focus, 0, 1); break;
    case VK_UP: to = p.NextVisible(focus, -1, 0); break;
    case VK_DOWN: to = p.NextVisible(focus, 1, 0); break;
    case VK_PRIOR: to = p.PageTarget(focus, false); break;
    case VK_NEXT: to = p.PageTarget(focus, true); break;
    case VK_HOME:
      // Without Ctrl the row step is 0, so Home stays in the focus row; with Ctrl it also searches
      // down from the last fixed row.
      to = p.NextVisible({ctrl ? fixedRows - 1 : focus.row, fixedCols - 1}, ctrl ? 1 : 0, 1);
      break;
    case VK_END:
      // Starts one past the last column, and with Ctrl one past the last row, so the last visible
      // cell is found.
      to = p.NextVisible({ctrl ? GetRowCount() : focus.row, GetColumnCount()}, ctrl ? -1 : 0, -1);
      break;
    default:
      Default();
      return;
  }
  // If every scrollable line is hidden, NextVisible hands back its starting place outside the
  // scrollable cells, which is caught here.
  if (!p.store.IsValid(to.row, to.col) || p.store.IsFixed(to.row, to.col)) return;
  if (to != p.store.Focus() || !haveFocus) p.MoveFocus(to, shift, false);
}

void CGridCtrl::OnChar(UINT ch, UINT, UINT)
{
  Impl& p = *m_p;
  QzCellPos focus = p.store.Focus();
  // Control characters and code 127 must not open an editor; a space, 32, may.
  if (ch < 32 || ch == 127 || !p.store.IsValid(focus.row, focus.col)) return;
  int type = GetCellType(focus.row, focus.col);
  if (type == QZGC_CHECK || type == QZGC_BUTTON || type == QZGC_IMAGE) return;
  p.BeginEdit(focus.row, focus.col, ch);
}

// ---------------------------------------------------------------- scroll bars

void CGridCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
  Impl& p = *m_p;
  if (!p.HasWindow()) return;
  // An open edit is committed before the cell beneath it moves.
  if (p.editing) p.EndEdit(true, false, true);
  // With rows 10 to 25 in view a page is 15, so paging down puts the former last row at the top.
  int page = std::max(1, p.LastVisibleRow() - p.topRow);
  int fixed = p.store.FixedRows();
  switch (code) {
    case SB_LINEUP: p.SetTopRow(p.topRow - 1); break;
    case SB_LINEDOWN: p.SetTopRow(p.topRow + 1); break;
    case SB_PAGEUP: p.SetTopRow(p.topRow - page); break;
    case SB_PAGEDOWN: p.SetTopRow(p.topRow + page); break;
    case SB_TOP: p.SetTopRow(fixed); break;
    case SB_BOTTOM: p.SetTopRow(p.MaxTopRow()); break;
    case SB_THUMBTRACK:
    // The thumb counts from the first scrollable row: with 2 fixed rows, position 0 means row 2.
    case SB_THUMBPOSITION: p.SetTopRow(fixed + TrackPos(p.cellWnd->m_hWnd, SB_VERT)); break;
    default: break;
  }
}

void CGridCtrl::OnHScroll(UINT code, UINT, CScrollBar*)
{
  Impl& p = *m_p;
  if (!p.HasWindow()) return;
  if (p.editing) p.EndEdit(true, false, true);
  // A page is the width left beside the fixed columns, at least 1 so that paging still moves in a
  // narrow window.
  int view = std::max(1, p.Client().Width() - p.FixedWidth());
  switch (code) {
    case SB_LINELEFT: p.SetScrollX(p.scrollX - 20); break;
    case SB_LINERIGHT: p.SetScrollX(p.scrollX + 20); break;
    case SB_PAGELEFT: p.SetScrollX(p.scrollX - view); break;
    case SB_PAGERIGHT: p.SetScrollX(p.scrollX + view); break;
    case SB_LEFT: p.SetScrollX(0); break;
    case SB_RIGHT: p.SetScrollX(p.ScrollableWidth()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p.SetScrollX(TrackPos(p.cellWnd->m_hWnd, SB_HORZ)); break;
    default: break;
  }
}

// ---------------------------------------------------------------- dragging out

void CGridCtrl::OnBeginDrag()
{
  QzCellRange range = GetSelectedRange();
  // Nothing will be posted in this case, so the mode has to be reset here instead of in
  // OnBeginDragMsg.
  if (!range.IsValid() || !GetSafeHwnd()) {
    m_nMouseMode = QZGRID_MOUSE_NOTHING;
    return;
  }
  // Posted, so the mouse handler returns before the drag loop starts. Each number keeps just 16
  // bits: row 70000 travels as 4464, and OnBeginDragMsg recovers it by comparing with the
  // selection.
  PostMessage(QZGM_BEGINDRAG, MAKEWPARAM(range.minCol, range.minRow), MAKELPARAM(range.maxCol, range.maxRow));
}
