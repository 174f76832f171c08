// Dragging the selected cells out of the grid as text, and dropping text
// into it.
#include "GridDrop.h"
#include "GridEditors.h"

#include <algorithm>
#include <cwchar>

using namespace ashcrell;

namespace {

bool OffersText(COleDataObject* data) { return data && data->IsDataAvailable(CF_UNICODETEXT); }

// The text of a drop, read no further than its block.
CString DroppedText(COleDataObject* data)
{
  CString text;
  HGLOBAL global = data->GetGlobalData(CF_UNICODETEXT);
  if (!global) return text;
  const wchar_t* p = static_cast<const wchar_t*>(::GlobalLock(global));
  if (p) text = CString(p, (int)wcsnlen(p, ::GlobalSize(global) / sizeof(wchar_t)));
  ::GlobalUnlock(global);
  ::GlobalFree(global);
  return text;
}

// The pieces of text between separators (a trailing separator ends the last piece).
std::vector<CString> Split(const CString& text, wchar_t separator)
{
  std::vector<CString> pieces;
  int start = 0;
  while (start < text.GetLength()) {
    int at = text.Find(separator, start);
    if (at < 0) at = text.GetLength();
    CString piece = text.Mid(start, at - start);
    if (separator == L'\n' && !piece.IsEmpty() && piece[piece.GetLength() - 1] == L'\r') piece.Truncate(piece.GetLength() - 1);
    pieces.push_back(piece);
    start = at + 1;
  }
  return pieces;
}

}  // namespace

BOOL GridDropTarget::RegisterOn(CWnd* cellWnd)
{
  if (m_hWnd) return TRUE;
  return Register(cellWnd);
}

void GridDropTarget::Revoke()
{
  if (m_hWnd) COleDropTarget::Revoke();
}

// ---------------------------------------------------------------- dropping in

DROPEFFECT CGridCtrl::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
  return OnDragOver(data, keyState, point);
}

// A virtual grid keeps no texts to paste into: a derived grid whose texts
// live elsewhere takes drops by overriding OnDrop.
bool CGridCtrl::Impl::TakesDropAt(COleDataObject* data, CPoint point, QzCellPos* cell) const
{
  if (!dragDrop || store.IsVirtual() || !OffersText(data)) return false;
  *cell = grid->GetCellFromPoint(point);
  return grid->IsCellEditable(cell->row, cell->col) != FALSE;
}

DROPEFFECT CGridCtrl::OnDragOver(COleDataObject* data, DWORD, CPoint point)
{
  QzCellPos cell;
  return m_p->TakesDropAt(data, point, &cell) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CGridCtrl::OnDragLeave() {}

BOOL CGridCtrl::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point)
{
  QzCellPos at;
  if (!m_p->TakesDropAt(data, point, &at)) return FALSE;
  return m_p->PasteText(at, DroppedText(data)) ? TRUE : FALSE;
}

// Lines go to the rows from the cell on, tab-separated pieces to the columns;
// only editable cells whose kind takes the text change, each with its
// cell-changed message.
bool CGridCtrl::Impl::PasteText(QzCellPos at, const CString& text)
{
  bool any = false;
  std::vector<CString> lines = Split(text, L'\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    int row = at.row + (int)i;
    if (row >= store.RowCount()) break;
    std::vector<CString> pieces = Split(lines[i], L'\t');
    for (size_t j = 0; j < pieces.size(); ++j) {
      int col = at.col + (int)j;
      if (col >= store.ColumnCount()) break;
      if (!grid->IsCellEditable(row, col)) continue;
      int type = grid->GetCellType(row, col);
      if (type == QZGC_CHECK || type == QZGC_BUTTON || type == QZGC_IMAGE) continue;
      if (type == QZGC_NUMBER && !IsNumberInProgress(pieces[j])) continue;
      bool freeChoice = (grid->GetCellStyle(row, col) & QZGS_EDITABLE) != 0;
      CString value = pieces[j];
      if (type == QZGC_CHOICE && !freeChoice) {
        int entry = store.FindChoice(row, col, value);
        if (entry < 0) continue;
        value = store.GetCell(row, col)->extra->choices[entry];
      }
      if (CellText(row, col).Compare(value) == 0) continue;
      if (!store.SetText(row, col, value)) continue;
      InvalidateCell(row, col);
      SendCellChanged(row, col);
      any = true;
    }
  }
  return any;
}

// ---------------------------------------------------------------- dragging out

// The range comes packed in 16-bit halves; when it is the selection's range
// so packed, the selection's own (wider) numbers are used.
LRESULT CGridCtrl::OnBeginDragMsg(WPARAM first, LPARAM last)
{
  QzCellRange range{HIWORD(first), LOWORD(first), HIWORD(last), LOWORD(last)};
  QzCellRange sel = GetSelectedRange();
  if (sel.IsValid() && (sel.minRow & 0xFFFF) == range.minRow && (sel.minCol & 0xFFFF) == range.minCol &&
      (sel.maxRow & 0xFFFF) == range.maxRow && (sel.maxCol & 0xFFFF) == range.maxCol)
    range = sel;
  if (range.IsValid() && range.maxRow < GetRowCount() && range.maxCol < GetColumnCount()) {
    CString text = GetRangeText(range);
    SIZE_T bytes = (SIZE_T)(text.GetLength() + 1) * sizeof(wchar_t);
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    void* p = global ? ::GlobalLock(global) : nullptr;
    if (p) {
      memcpy(p, (LPCWSTR)text, bytes);
      ::GlobalUnlock(global);
      COleDataSource source;
      source.CacheGlobalData(CF_UNICODETEXT, global);
      source.DoDragDrop(DROPEFFECT_COPY);
    } else if (global) {
      ::GlobalFree(global);
    }
  }
  m_nMouseMode = QZGRID_MOUSE_NOTHING;
  return 0;
}
