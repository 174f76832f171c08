// QzGridWnd: the platform's table-driven operations over the grid.
#include "GridImpl.h"

IMPLEMENT_DYNCREATE(QzGridWnd, CGridCtrl)

QzGridWnd::QzGridWnd() {}

QzGridWnd::~QzGridWnd() {}

BOOL QzGridWnd::InitHeader(const grid_header_info_* columns, int count)
{
  // A null table passes only with a count of 0. Refusing bad arguments here, before the deletes,
  // keeps the current contents.
  if (count < 0 || (count > 0 && !columns)) return FALSE;
  Redraw(FALSE);
  DeleteAllRows();
  DeleteAllColumns();
  if (GetFixedRowCount() < 1) SetFixedRowCount(1);
  for (int i = 0; i < count; ++i)
    InsertColumn(columns[i].title, columns[i].width, columns[i].cellType, columns[i].style);
  Redraw(TRUE);
  return TRUE;
}

int QzGridWnd::RowAdd(const grid_header_info_* types, int count)
{
  int row = InsertRow(-1);
  if (row < 0 || !types) return row;
  // Stops at the shorter of table and grid: with 5 entries and 3 columns, entries 3 and 4 are
  // ignored.
  for (int c = 0; c < count && c < GetColumnCount(); ++c) SetCellType(row, c, types[c].cellType, types[c].style);
  return row;
}

BOOL QzGridWnd::RowRemove(int row)
{
  // Header rows and negative numbers are refused here; DeleteRow judges the upper end.
  if (row < GetFixedRowCount()) return FALSE;
  return DeleteRow(row);
}

BOOL QzGridWnd::FocusSet(int row, int col)
{
  if (!SetFocusCell(row, col)) return FALSE;
  SetSelectedRange(row, col, row, col);
  EnsureVisible(row, col);
  return TRUE;
}
