// The grid's data without a window: columns, rows of cells, the focus cell
// and the selection. Indexes count the fixed rows and columns; the title of
// a column is the text of its header cell (row 0 while there is a fixed row).
#pragma once

#include <qz/QzGridWnd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ashcrell {

// What few cells carry: kept apart so that a plain cell stays small.
struct CellExtra {
  COLORREF bk = CLR_DEFAULT;
  COLORREF fg = CLR_DEFAULT;
  UINT format = (UINT)-1;
  void* object = nullptr;
  std::vector<CString> choices;
};

enum : uint8_t { kCellChecked = 0x1, kCellReadOnly = 0x2 };

struct Cell {
  CString text;
  LPARAM data = 0;
  int32_t image = -1;
  uint16_t style = QZGS_PLAIN;
  uint8_t type = QZGC_TEXT;
  uint8_t flags = 0;
  std::unique_ptr<CellExtra> extra;

  CellExtra& Extra() {
    if (!extra) extra.reset(new CellExtra);
    return *extra;
  }
};

struct Column {
  CString title;
  int width = 80;
  int type = QZGC_TEXT;
  int style = QZGS_PLAIN;
};

struct Row {
  int height = -1;  // -1: the default height
  std::vector<Cell> cells;
};

// The effective type of a type and a style.
int EffectiveType(int type, int style);

class GridStore {
 public:
  GridStore();

  // Virtual mode: no cells; the row count is kept as a number.
  void SetVirtual(bool on);
  bool IsVirtual() const { return m_virtual; }

  int RowCount() const { return m_virtual ? m_virtualRows : (int)m_rows.size(); }
  int ColumnCount() const { return (int)m_columns.size(); }
  int FixedRows() const { return m_fixedRows; }
  int FixedColumns() const { return m_fixedCols; }
  bool SetFixedRows(int n);
  bool SetFixedColumns(int n);
  bool IsValid(int row, int col) const {
    return row >= 0 && col >= 0 && row < RowCount() && col < ColumnCount();
  }
  bool IsFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }

  // Columns
  int InsertColumn(const wchar_t* title, int width, int type, int style, int before);
  bool DeleteColumn(int col);
  void DeleteAllColumns();
  Column* GetColumn(int col) { return col >= 0 && col < ColumnCount() ? &m_columns[col] : nullptr; }
  const Column* GetColumn(int col) const { return col >= 0 && col < ColumnCount() ? &m_columns[col] : nullptr; }

  // Rows
  int InsertRow(int before);
  bool DeleteRow(int row);
  void DeleteNonFixedRows();
  bool SetRowCount(int rows);
  // The height of a row (the default when none was set).
  int RowHeight(int row, int defHeight) const;
  bool SetRowHeight(int row, int height);

  // The stored cell, or null (virtual mode, out of range).
  Cell* GetCell(int row, int col);
  const Cell* GetCell(int row, int col) const;
  // The text of a stored cell or a title; false when it must be asked for.
  bool StoredText(int row, int col, CString& text) const;
  bool SetText(int row, int col, const wchar_t* text);
  // Choice entries; the index of the added entry.
  int AddChoice(int row, int col, const wchar_t* text);
  int FindChoice(int row, int col, const wchar_t* text) const;

  // Focus and selection
  QzCellPos Focus() const { return m_focus; }
  void SetFocus(QzCellPos pos) { m_focus = pos; }
  bool IsSelected(int row, int col) const;
  const std::vector<QzCellRange>& Ranges() const { return m_ranges; }
  // Clips to the cells that are not fixed; nothing when that leaves none.
  void SelectOnly(const QzCellRange& range);
  void AddRange(const QzCellRange& range);
  void ClearSelection() { m_ranges.clear(); }
  int SelectedCount() const;
  QzCellRange Bounds() const;

 private:
  QzCellRange Clip(const QzCellRange& range) const;
  void RowsInserted(int at);
  void RowRemoved(int at);
  void ColumnsChanged();

  std::vector<Column> m_columns;
  std::vector<Row> m_rows;
  bool m_virtual = false;
  int m_virtualRows = 0;
  int m_fixedRows = 0;
  int m_fixedCols = 0;
  QzCellPos m_focus{-1, -1};
  std::vector<QzCellRange> m_ranges;
};

}  // namespace ashcrell
