/*
 * Lets whole lines or selected cells be dragged between grids as text and draws a mark where a
 * dropped line would go. A press on a header is held by PrepareLineDrag, the next mouse move
 * starts the drag, and OnStartDrag sends the text, headed by the control id of the source grid.
 * The receiving grid changes no cells itself: it reports positions and the split text to m_pOwner.
 * The row and column marks share the point m_ptDrop, and at most one of them is on.
 */
#include "NxdCrossGrid.h"

#include <cwchar>

namespace {

// How far, in pixels, a point may lie on either side of a cell edge and still count as on it.
const int kBand = 10;

bool InBand(const CPoint& p, int left, int top, int right, int bottom) {
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

// The text of a drop, read no further than its block.
CString DroppedText(COleDataObject* data) {
  CString text;
  // The handle belongs to the caller, so it is unlocked and freed below once the text is copied.
  HGLOBAL global = data->GetGlobalData(CF_UNICODETEXT);
  if (!global) return text;
  const wchar_t* p = static_cast<const wchar_t*>(::GlobalLock(global));
  // The block comes from another program or grid and may lack a terminating zero, so the search
  // for the end stops at the block size.
  if (p) text = CString(p, (int)wcsnlen(p, ::GlobalSize(global) / sizeof(wchar_t)));
  ::GlobalUnlock(global);
  ::GlobalFree(global);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCrossGridCtrl, QzGridWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_MESSAGE(QZGM_BEGINDRAG, &CCrossGridCtrl::OnStartDrag)
END_MESSAGE_MAP()

void CCrossGridCtrl::SetColumnMark(int x, int y, BOOL repaint) {
  m_bColumnMark = TRUE;
  // Turning one mark on turns the other off; both use m_ptDrop.
  m_bRowMark = FALSE;
  m_ptDrop = CPoint(x, y);
  if (repaint && m_hWnd) Invalidate();
}

void CCrossGridCtrl::SetRowMark(int x, int y, BOOL repaint) {
  m_bRowMark = TRUE;
  m_bColumnMark = FALSE;
  m_ptDrop = CPoint(x, y);
  if (repaint && m_hWnd) Invalidate();
}

void CCrossGridCtrl::ClearMarks(BOOL repaint) {
  m_bColumnMark = m_bRowMark = FALSE;
  if (repaint && m_hWnd) Invalidate();
}

// The index is an insertion place: 0 above the first row, i + 1 below row i. With a first row from
// y 0 to 20, a drop at y 15 misses the top band (-10 to 10), hits the bottom band (10 to 30) and
// gives index 1 at y 20. Without a hit both outputs stay untouched, so the caller has to preset
// them.
void CCrossGridCtrl::GetDropRow(int& index, CPoint& point) const {
  CRect r;
  if (GetCellRect(0, 0, &r) && InBand(m_ptDrop, r.left - kBand, r.top - kBand, r.right + kBand, r.top + kBand)) {
    index = 0;
    point = CPoint(r.right, r.top);
    return;
  }
  for (int i = 0; i < GetRowCount(); ++i) {
    if (!GetCellRect(i, 0, &r)) continue;
    if (InBand(m_ptDrop, r.left - kBand, r.bottom - kBand, r.right + kBand, r.bottom + kBand)) {
      index = i + 1;
      point = CPoint(r.right, r.bottom);
      return;
    }
  }
}

// The same search along the cells of row 0. With a first column from x 0 to 50, a drop at x 45
// falls in the band 40 to 60 and gives index 1 at x 50. If bands overlap, the leftmost edge wins.
void CCrossGridCtrl::GetDropColumn(int& index, CPoint& point) const {
  CRect r;
  if (GetCellRect(0, 0, &r) && InBand(m_ptDrop, r.left - kBand, r.top - kBand, r.left + kBand, r.bottom + kBand)) {
    index = 0;
    point = CPoint(r.left, r.bottom);
    return;
  }
  for (int i = 0; i < GetColumnCount(); ++i) {
    if (!GetCellRect(0, i, &r)) continue;
    if (InBand(m_ptDrop, r.right - kBand, r.top - kBand, r.right + kBand, r.bottom + kBand)) {
      index = i + 1;
      point = CPoint(r.right, r.bottom);
      return;
    }
  }
}

// The first line is the control id, then come rows split by line feeds and cells split by tabs.
// Rows and columns of size 0 are skipped. An unselected cell keeps its place as an empty field: in
// a range of two by two with only the last cell unselected, the second row is its first text and a
// tab.
CString CCrossGridCtrl::MakeKeyDragText(const QzCellRange& range) const {
  CString text;
  text.Format(L"%ld\n", (long)GetDlgCtrlID());
  for (int row = range.minRow; row <= range.maxRow; ++row) {
    if (GetRowHeight(row) == 0) continue;
    for (int col = range.minCol; col <= range.maxCol; ++col) {
      if (GetColumnWidth(col) == 0) continue;
      if (IsCellSelected(row, col)) text += GetCellText(row, col);
      if (col != range.maxCol) text += L"\t";
    }
    if (row != range.maxRow) text += L"\n";
  }
  return text;
}

// Header cells are not looked at. A grid with no other columns gives TRUE, since no cell speaks
// against it.
BOOL CCrossGridCtrl::IsWholeRowSelected(int row) const {
  for (int col = GetFixedColumnCount(); col < GetColumnCount(); ++col)
    if (!IsCellSelected(row, col)) return FALSE;
  return TRUE;
}

BOOL CCrossGridCtrl::IsWholeColumnSelected(int col) const {
  for (int row = GetFixedRowCount(); row < GetRowCount(); ++row)
    if (!IsCellSelected(row, col)) return FALSE;
  return TRUE;
}

void CCrossGridCtrl::DrawMark(CDC* dc, bool row) {
  int index = -1;
  CPoint p(-1, -1);
  if (row)
    GetDropRow(index, p);
  else
    GetDropColumn(index, p);
  // The index is still -1 when the point is near no edge; then no mark is drawn.
  if (index < 0) return;
  CRect client;
  GetClientRect(&client);
  const int x = p.x, y = p.y;
  POINT arrow[7];
  if (row) {
    dc->MoveTo(0, y);
    dc->LineTo(client.right, y);
    // The tip is at the edge point and the shaft runs 15 pixels to the right, so the arrow points
    // left. The column arrow below has its shaft going down and points up.
    const POINT a[7] = {{x, y}, {x + 7, y + 5}, {x + 5, y + 1}, {x + 15, y + 1}, {x + 15, y - 1}, {x + 5, y - 1}, {x + 7, y - 5}};
    memcpy(arrow, a, sizeof(a));
  } else {
    dc->MoveTo(x, 0);
    dc->LineTo(x, client.bottom);
    const POINT a[7] = {{x, y}, {x + 5, y + 7}, {x + 1, y + 5}, {x + 1, y + 15}, {x - 1, y + 15}, {x - 1, y + 5}, {x - 5, y + 7}};
    memcpy(arrow, a, sizeof(a));
  }
  HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ oldBrush = ::SelectObject(dc->m_hDC, brush);
  ::SetPolyFillMode(dc->m_hDC, ALTERNATE);
  ::Polygon(dc->m_hDC, arrow, 7);
  ::SelectObject(dc->m_hDC, oldBrush);
  ::DeleteObject(brush);
}

void CCrossGridCtrl::OnDraw(CDC* dc) {
  // The grid is painted first, so that the mark lies on top of the cells.
  QzGridWnd::OnDraw(dc);
  if (!m_bColumnMark && !m_bRowMark) return;
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(m_ptDrop) || GetRowCount() == 0 || GetColumnCount() == 0) return;
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  // The old pen is kept because a pen must be out of the device context before it can be deleted.
  HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen);
  DrawMark(dc, m_bRowMark != FALSE);
  ::SelectObject(dc->m_hDC, oldPen ? oldPen : ::GetStockObject(NULL_PEN));
  ::DeleteObject(pen);
}

// A press on the header of a wholly selected line (or of any line of a grid
// that has only headers) prepares a key drag; TRUE when it did.
BOOL CCrossGridCtrl::PrepareLineDrag(CPoint point) {
  if (!m_bWholeLineDrag) return FALSE;
  const QzCellPos cell = GetCellFromPoint(point);
  if (!cell.IsValid()) return FALSE;
  // The corner cell is in both a header row and a header column, so neither case below takes it
  // and it never starts a line drag.
  const bool onRowHeader = cell.col < GetFixedColumnCount();
  const bool onColumnHeader = cell.row < GetFixedRowCount();
  bool qualifies = false;
  if (onRowHeader && !onColumnHeader)
    qualifies = GetColumnCount() <= GetFixedColumnCount() || IsWholeRowSelected(cell.row);
  else if (onColumnHeader && !onRowHeader)
    qualifies = GetRowCount() <= GetFixedRowCount() || IsWholeColumnSelected(cell.col);
  if (!qualifies) return FALSE;
  SetMouseMode(QZGRID_MOUSE_PREPARE_DRAG);
  m_bDragPending = TRUE;
  m_pressed = cell;
  // With the capture set, moves and the release still arrive when the pointer leaves the window.
  if (GetCellWnd()) GetCellWnd()->SetCapture();
  return TRUE;
}

void CCrossGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // The base class gets the press only when no line drag was prepared.
  if (!PrepareLineDrag(point)) QzGridWnd::OnLButtonDown(flags, point);
}

// A quick second press on a header is a press too.
void CCrossGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!PrepareLineDrag(point)) QzGridWnd::OnLButtonDblClk(flags, point);
}

void CCrossGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (m_bWholeLineDrag && m_bDragPending) {
    SetMouseMode(QZGRID_MOUSE_PREPARE_DRAG);
    // Cleared at once, so that one press starts one drag and later moves go to the base class.
    m_bDragPending = FALSE;
    if (GetSelectedRange().IsValid()) {
      OnBeginDrag();
      return;
    }
    // Nothing selected: a grid of header cells only drags the pressed line.
    const bool row = m_pressed.col < GetFixedColumnCount();
    const int lastRow = row ? m_pressed.row : GetRowCount() - 1, lastCol = row ? GetColumnCount() - 1 : m_pressed.col;
    // The low word is the column and the high word the row, as OnStartDrag unpacks them. Pressing
    // row 3 of a grid with one column sends column 0, row 3 as both the first and the last cell.
    // Posting lets this handler return before the drag begins.
    PostMessage(QZGM_BEGINDRAG, MAKEWPARAM(row ? 0 : m_pressed.col, row ? m_pressed.row : 0), MAKELPARAM(lastCol, lastRow));
    return;
  }
  QzGridWnd::OnMouseMove(flags, point);
}

void CCrossGridCtrl::OnLButtonUp(UINT flags, CPoint point) {
  // A release without a move was only a click, so the prepared drag is dropped.
  if (m_bWholeLineDrag) m_bDragPending = FALSE;
  QzGridWnd::OnLButtonUp(flags, point);
}

LRESULT CCrossGridCtrl::OnStartDrag(WPARAM first, LPARAM last) {
  QzCellRange range{HIWORD(first), LOWORD(first), HIWORD(last), LOWORD(last)};
  // The message parameters are checked against the current grid size before any cell is read.
  if (!range.IsValid() || range.maxRow >= GetRowCount() || range.maxCol >= GetColumnCount()) {
    SetMouseMode(QZGRID_MOUSE_NOTHING);
    return 0;
  }
  // A virtual grid is told which cells are about to be read; the call with -1 after the text is
  // built ends that hint.
  if (GetVirtualMode()) SendCacheHint(range.minRow, range.minCol, range.maxRow, range.maxCol);
  const CString text = MakeKeyDragText(range);
  if (GetVirtualMode()) SendCacheHint(-1, -1, -1, -1);
  // The extra character is the terminating zero.
  const SIZE_T bytes = (SIZE_T)(text.GetLength() + 1) * sizeof(wchar_t);
  HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  void* p = global ? ::GlobalLock(global) : nullptr;
  if (p) {
    memcpy(p, (LPCWSTR)text, bytes);
    ::GlobalUnlock(global);
    COleDataSource* source = new COleDataSource;
    // The data source takes over the memory here, so it is freed by hand only on the path where
    // locking failed.
    source->CacheGlobalData(CF_UNICODETEXT, global);
    source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    delete source;
  } else if (global) {
    ::GlobalFree(global);
  }
  SetMouseMode(QZGRID_MOUSE_NOTHING);
  return 0;
}

DROPEFFECT CCrossGridCtrl::EffectFor(COleDataObject* data, DWORD keyState) {
  if (!GetDragAndDrop() || !data || !data->IsDataAvailable(CF_UNICODETEXT)) return DROPEFFECT_NONE;
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CCrossGridCtrl::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint) {
  return EffectFor(data, keyState);
}

DROPEFFECT CCrossGridCtrl::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) {
  // The owner hears of each position even when the effect returned below is none.
  if (m_pOwner) m_pOwner->OnKeyDragOver(GetDlgCtrlID(), point.x, point.y);
  return EffectFor(data, keyState);
}

void CCrossGridCtrl::OnDragLeave() {
  // Control id 0 with -1, -1 tells the owner that the drag has left this grid.
  if (m_pOwner) m_pOwner->OnKeyDragOver(0, -1, -1);
  QzGridWnd::OnDragLeave();
}

BOOL CCrossGridCtrl::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point) {
  ClearMarks(TRUE);
  SetMouseMode(QZGRID_MOUSE_NOTHING);
  if (!GetDragAndDrop()) return FALSE;
  // Calls the base version directly, so the owner does not get the leave report that this class's
  // own OnDragLeave would send just before OnKeyDrop.
  QzGridWnd::OnDragLeave();
  const CString text = DroppedText(data);
  const int newline = text.Find(L'\n');
  // A text of "1001", a line feed and "A" gives source id 1001 and the cells "A". Text without a
  // line feed, such as from another program, gives id 0 and is passed on whole.
  const UINT sourceId = newline > 0 ? (UINT)wcstoul(text.Left(newline), nullptr, 10) : 0;
  const CString cells = newline >= 0 ? text.Mid(newline + 1) : text;
  if (m_pOwner) m_pOwner->OnKeyDrop(sourceId, GetDlgCtrlID(), cells, point.x, point.y);
  return TRUE;
}
