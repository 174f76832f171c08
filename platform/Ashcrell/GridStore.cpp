// The grid's data: columns, rows, cells, focus and selection.
#include "GridStore.h"

#include <algorithm>

namespace ashcrell {

// Stores the cells and keeps the fixed counts, the focus and the selected ranges, which are plain
// indexes, in step with them. Inserting or deleting first changes the vectors (or the bare row
// count in virtual mode) and then those indexes: RowsInserted and RowRemoved shift them, while
// ColumnsChanged drops them. Ranges are trimmed by Clip on the way in but may overlap, which
// SelectedCount allows for. EffectiveType stands apart from the class and settles which type a
// cell acts as.
int EffectiveType(int type, int style)
{
  // The low byte of the style outranks the stored type: QZGS_CHECK on a QZGC_NUMBER cell gives
  // QZGC_CHECK. Types that the second switch does not list act as text.
  switch (style & 0xFF) {
    case QZGS_CHOICE: return QZGC_CHOICE;
    case QZGS_CHECK: return QZGC_CHECK;
    case QZGS_BUTTON: return QZGC_BUTTON;
    default: break;
  }
  switch (type) {
    case QZGC_NUMBER: case QZGC_PASSWORD: case QZGC_CHECK: case QZGC_BUTTON: case QZGC_IMAGE: case QZGC_CHOICE:
      return type;
    default: return QZGC_TEXT;
  }
}

GridStore::GridStore() {}

void GridStore::SetVirtual(bool on)
{
  if (on == m_virtual) return;
  // The call at the end rebuilds this many header rows in the new mode. Titles survive because
  // they live in m_columns.
  int fixed = m_fixedRows;
  m_rows.clear();
  m_virtualRows = 0;
  m_virtual = on;
  m_fixedRows = 0;
  m_focus = {-1, -1};
  m_ranges.clear();
  SetFixedRows(fixed);
}

bool GridStore::SetFixedRows(int n)
{
  if (n < 0) return false;
  while (RowCount() < n) InsertRow(-1);
  m_fixedRows = n;
  if (m_focus.row >= 0 && m_focus.row < n) m_focus = {-1, -1};
  m_ranges.clear();
  return true;
}

bool GridStore::SetFixedColumns(int n)
{
  if (n < 0 || n > ColumnCount()) return false;
  m_fixedCols = n;
  if (m_focus.col >= 0 && m_focus.col < n) m_focus = {-1, -1};
  m_ranges.clear();
  return true;
}

// ---------------------------------------------------------------- columns

int GridStore::InsertColumn(const wchar_t* title, int width, int type, int style, int before)
{
  int at = (before < 0 || before > ColumnCount()) ? ColumnCount() : before;
  Column c;
  c.title = title ? title : L"";
  c.width = width < 0 ? 0 : width;
  c.type = type;
  c.style = style;
  m_columns.insert(m_columns.begin() + at, std::move(c));
  // A row needs exactly one cell per column, because GetCell checks only ColumnCount before it
  // indexes the row. In virtual mode m_rows is empty and only the column is added.
  for (Row& r : m_rows) {
    Cell cell;
    cell.type = (uint8_t)type;
    cell.style = (uint16_t)style;
    r.cells.insert(r.cells.begin() + at, std::move(cell));
  }
  // With two fixed columns, inserting at 1 makes three; inserting at 2 leaves two, and the new
  // column is the first that scrolls.
  if (at < m_fixedCols) ++m_fixedCols;
  ColumnsChanged();
  return at;
}

bool GridStore::DeleteColumn(int col)
{
  if (col < 0 || col >= ColumnCount()) return false;
  m_columns.erase(m_columns.begin() + col);
  for (Row& r : m_rows) r.cells.erase(r.cells.begin() + col);
  if (col < m_fixedCols) --m_fixedCols;
  ColumnsChanged();
  return true;
}

void GridStore::DeleteAllColumns()
{
  m_columns.clear();
  for (Row& r : m_rows) r.cells.clear();
  m_fixedCols = 0;
  ColumnsChanged();
}

void GridStore::ColumnsChanged()
{
  m_focus = {-1, -1};
  m_ranges.clear();
}

// ---------------------------------------------------------------- rows

int GridStore::InsertRow(int before)
{
  int at = (before < 0 || before > RowCount()) ? RowCount() : before;
  if (m_virtual) {
    ++m_virtualRows;
  } else {
    Row r;
    r.cells.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
      r.cells[c].type = (uint8_t)m_columns[c].type;
      r.cells[c].style = (uint16_t)m_columns[c].style;
    }
    m_rows.insert(m_rows.begin() + at, std::move(r));
  }
  if (at < m_fixedRows) ++m_fixedRows;
  RowsInserted(at);
  return at;
}

bool GridStore::DeleteRow(int row)
{
  if (row < 0 || row >= RowCount()) return false;
  if (m_virtual)
    --m_virtualRows;
  else
    m_rows.erase(m_rows.begin() + row);
  if (row < m_fixedRows) --m_fixedRows;
  RowRemoved(row);
  return true;
}

void GridStore::DeleteNonFixedRows()
{
  if (m_virtual)
    m_virtualRows = m_fixedRows;
  else
    m_rows.resize(m_fixedRows);
  m_focus = {-1, -1};
  m_ranges.clear();
}

bool GridStore::SetRowCount(int rows)
{
  if (rows < m_fixedRows) return false;
  if (m_virtual) {
    m_virtualRows = rows;
  } else {
    if (rows < RowCount()) m_rows.resize(rows);
    while (RowCount() < rows) InsertRow(-1);
  }
  if (m_focus.row >= rows) m_focus = {-1, -1};
  // With five rows left, 2..8 becomes 2..4, while 6..8 becomes 6..4, an inverted range for the
  // IsValid filter to remove.
  for (QzCellRange& r : m_ranges) r.maxRow = std::min(r.maxRow, rows - 1);
  m_ranges.erase(std::remove_if(m_ranges.begin(), m_ranges.end(), [](const QzCellRange& r) { return !r.IsValid(); }),
                 m_ranges.end());
  return true;
}

// Called once the row is in place. Inserting at 3 moves a range 3..5 to 4..6; inserting at 4
// stretches it to 3..6; inserting at 6 leaves it alone. A focus of -1 stays, as the index is never
// negative.
void GridStore::RowsInserted(int at)
{
  if (m_focus.row >= at) ++m_focus.row;
  for (QzCellRange& r : m_ranges) {
    if (r.minRow >= at) {
      ++r.minRow;
      ++r.maxRow;
    } else if (r.maxRow >= at) {
      ++r.maxRow;
    }
  }
}

// Deleting row 3 from a range 3..5 keeps the start and gives 3..4; deleting row 1 moves the range
// to 2..4. A one-row range 3..3 becomes 3..2 and is left to the filter. The focus is dropped with
// its row, not moved to a neighbour.
void GridStore::RowRemoved(int at)
{
  if (m_focus.row == at)
    m_focus = {-1, -1};
  else if (m_focus.row > at)
    --m_focus.row;
  for (QzCellRange& r : m_ranges) {
    if (r.minRow > at) --r.minRow;
    if (r.maxRow >= at) --r.maxRow;
  }
  m_ranges.erase(std::remove_if(m_ranges.begin(), m_ranges.end(), [](const QzCellRange& r) { return !r.IsValid(); }),
                 m_ranges.end());
}

int GridStore::RowHeight(int row, int defHeight) const
{
  if (m_virtual || row < 0 || row >= (int)m_rows.size()) return defHeight;
  int h = m_rows[row].height;
  // Only a negative height means unset; 0 is a real height and hides the row.
  return h < 0 ? defHeight : h;
}

bool GridStore::SetRowHeight(int row, int height)
{
  if (m_virtual || row < 0 || row >= (int)m_rows.size() || height < 0) return false;
  m_rows[row].height = height;
  return true;
}

// ---------------------------------------------------------------- cells

Cell* GridStore::GetCell(int row, int col)
{
  if (m_virtual || !IsValid(row, col)) return nullptr;
  // Points into the row's vector, so it must not be kept while rows or columns are inserted or
  // deleted.
  return &m_rows[row].cells[col];
}

const Cell* GridStore::GetCell(int row, int col) const
{
  if (m_virtual || !IsValid(row, col)) return nullptr;
  return &m_rows[row].cells[col];
}

bool GridStore::StoredText(int row, int col, CString& text) const
{
  // Titles come from the column, so they are found in virtual mode too. There, false for the other
  // cells makes the view's CellText ask the owner.
  if (row == 0 && m_fixedRows > 0 && col >= 0 && col < ColumnCount()) {
    text = m_columns[col].title;
    return true;
  }
  const Cell* cell = GetCell(row, col);
  if (!cell) return false;
  text = cell->text;
  return true;
}

bool GridStore::SetText(int row, int col, const wchar_t* text)
{
  if (!IsValid(row, col)) return false;
  if (row == 0 && m_fixedRows > 0) {
    m_columns[col].title = text ? text : L"";
    return true;
  }
  Cell* cell = GetCell(row, col);
  if (!cell) return false;
  cell->text = text ? text : L"";
  return true;
}

int GridStore::AddChoice(int row, int col, const wchar_t* text)
{
  Cell* cell = GetCell(row, col);
  if (!cell || !text) return -1;
  std::vector<CString>& list = cell->Extra().choices;
  int at = (int)list.size();
  // Equal entries are passed over, so a duplicate lands after its twin: b added to a, B, c goes to
  // index 2. The comparison ignores case.
  if (cell->style & QZGS_SORTED) {
    at = 0;
    while (at < (int)list.size() && ::lstrcmpiW(list[at], text) <= 0) ++at;
  }
  list.insert(list.begin() + at, CString(text));
  return at;
}

int GridStore::FindChoice(int row, int col, const wchar_t* text) const
{
  const Cell* cell = GetCell(row, col);
  if (!cell || !cell->extra || !text) return -1;
  const std::vector<CString>& list = cell->extra->choices;
  for (size_t i = 0; i < list.size(); ++i)
    if (::lstrcmpiW(list[i], text) == 0) return (int)i;
  return -1;
}

// ---------------------------------------------------------------- selection

QzCellRange GridStore::Clip(const QzCellRange& range) const
{
  QzCellRange r = range;
  // With one fixed row, a range of row 0 alone becomes 1..0; AddRange tests the result before
  // storing it.
  r.minRow = std::max(r.minRow, m_fixedRows);
  r.minCol = std::max(r.minCol, m_fixedCols);
  r.maxRow = std::min(r.maxRow, RowCount() - 1);
  r.maxCol = std::min(r.maxCol, ColumnCount() - 1);
  return r;
}

bool GridStore::IsSelected(int row, int col) const
{
  for (const QzCellRange& r : m_ranges)
    if (r.Contains(row, col)) return true;
  return false;
}

void GridStore::SelectOnly(const QzCellRange& range)
{
  m_ranges.clear();
  AddRange(range);
}

void GridStore::AddRange(const QzCellRange& range)
{
  QzCellRange r = Clip(range);
  if (r.IsValid()) m_ranges.push_back(r);
}

// The cells of the union of the ranges: bands of rows between range edges,
// each with the merged column spans of the ranges that cover it.
int GridStore::SelectedCount() const
{
  if (m_ranges.empty()) return 0;
  if (m_ranges.size() == 1) {
    const QzCellRange& r = m_ranges[0];
    return (r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1);
  }
  // Neighbouring edges bound a band that a range covers completely or not at all. Rows 1..3 with
  // columns 1..2 and rows 2..4 with columns 2..3 give edges 1, 2, 4, 5 and bands of 2, 6 and 2
  // cells: 10, with the two shared cells counted once.
  std::vector<int> edges;
  for (const QzCellRange& r : m_ranges) {
    edges.push_back(r.minRow);
    edges.push_back(r.maxRow + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  long long total = 0;
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    int top = edges[i], bottom = edges[i + 1];
    spans.clear();
    for (const QzCellRange& r : m_ranges)
      if (r.minRow <= top && r.maxRow >= bottom - 1) spans.push_back({r.minCol, r.maxCol});
    std::sort(spans.begin(), spans.end());
    int width = 0, end = -1;
    for (const auto& s : spans) {
      // Spans come sorted by first column, so only the part beyond end is new: 1..2 adds two
      // columns, then 2..3 adds just column 3.
      int from = std::max(s.first, end + 1);
      if (s.second >= from) width += s.second - from + 1;
      end = std::max(end, s.second);
    }
    total += (long long)width * (bottom - top);
  }
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : (int)total;
}

QzCellRange GridStore::Bounds() const
{
  if (m_ranges.empty()) return {-1, -1, -1, -1};
  QzCellRange b = m_ranges[0];
  for (const QzCellRange& r : m_ranges) {
    b.minRow = std::min(b.minRow, r.minRow);
    b.minCol = std::min(b.minCol, r.minCol);
    b.maxRow = std::max(b.maxRow, r.maxRow);
    b.maxCol = std::max(b.maxCol, r.maxCol);
  }
  return b;
}

}  // namespace ashcrell
