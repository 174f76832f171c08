// The grid's data without a window: rows and columns with their cells,
// selection kept across row changes, cell types, choice entries.
#include <qz/QzGridWnd.h>

#include <gtest/gtest.h>

namespace {

// Each test starts with a header row and five data rows whose first cell holds the row's number,
// under a text, a choice and a check column.
class GridData : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const grid_header_info_ columns[] = {
        {L"A", QZGC_TEXT, QZGS_PLAIN, 50}, {L"B", QZGC_CHOICE, QZGS_PLAIN, 50}, {L"C", QZGC_TEXT, QZGS_CHECK, 50}};
    ASSERT_TRUE(grid.InitHeader(columns, 3));
    for (int i = 1; i <= 5; ++i) {
      // Row 0 is the header, so the first row added is number 1.
      ASSERT_EQ(i, grid.RowAdd());
      grid.SetCellText(i, 0, std::to_wstring(i).c_str());
      // Wider than 32 bits, so in a 64-bit build a value cut to an int on the way would show.
      grid.SetCellData(i, 0, (LPARAM)0x1234567890ll * i);
    }
  }
  QzGridWnd grid;
};

TEST_F(GridData, RowsKeepTheirCellsAcrossInsertAndRemove)
{
  EXPECT_EQ(6, grid.GetRowCount());
  EXPECT_EQ(3, grid.GetColumnCount());
  // The empty row takes number 2 and the old row 2 moves to 3, taking its text and data with it.
  EXPECT_EQ(2, grid.InsertRow(2));
  EXPECT_EQ(CString(L""), grid.GetCellText(2, 0));
  EXPECT_EQ(CString(L"2"), grid.GetCellText(3, 0));
  EXPECT_EQ((LPARAM)0x1234567890ll * 2, grid.GetCellData(3, 0));
  // New rows take their column's cell kinds.
  EXPECT_EQ(QZGC_CHOICE, grid.GetCellType(2, 1));
  // Column C is declared as text with the check style, and the style decides the kind.
  EXPECT_EQ(QZGC_CHECK, grid.GetCellType(2, 2));
  // Removes the row that reads "2", so "3" moves up from 4 to 3. Six rows remain, numbered 0 to 5,
  // which is why removing row 6 fails below.
  EXPECT_TRUE(grid.RowRemove(3));
  EXPECT_EQ(CString(L"3"), grid.GetCellText(3, 0));
  EXPECT_FALSE(grid.RowRemove(0));
  EXPECT_FALSE(grid.RowRemove(6));
  EXPECT_EQ(CString(L"A"), grid.GetCellText(0, 0));
  grid.DeleteAllRows();
  // The header row survives, and its titles with it.
  EXPECT_EQ(1, grid.GetRowCount());
  EXPECT_EQ(CString(L"B"), grid.GetHeaderText(1));
}

TEST_F(GridData, SelectionFollowsRowChanges)
{
  ASSERT_TRUE(grid.SetSelectedRange(2, 0, 4, 1));
  // Rows 2 to 4 by columns 0 and 1: 3 x 2 = 6 cells.
  EXPECT_EQ(6, grid.GetSelectedCount());
  grid.InsertRow(3);  // inside the range: it grows
  // The range is now rows 2 to 5, so 4 x 2 = 8.
  EXPECT_EQ(8, grid.GetSelectedCount());
  EXPECT_TRUE(grid.IsCellSelected(5, 1));
  grid.InsertRow(1);  // above: it moves down
  EXPECT_FALSE(grid.IsCellSelected(2, 0));
  EXPECT_TRUE(grid.IsCellSelected(6, 0));
  // The range stood at rows 3 to 6; losing its first row leaves 3 to 5, again 6 cells.
  grid.DeleteRow(3);
  EXPECT_EQ(6, grid.GetSelectedCount());
  // Fixed cells are never selected; a range of only fixed cells selects nothing.
  EXPECT_FALSE(grid.SetSelectedRange(0, 0, 0, 2));
  EXPECT_EQ(0, grid.GetSelectedCount());
  QzCellRange none = grid.GetSelectedRange();
  EXPECT_EQ(-1, none.minRow);
  EXPECT_TRUE(grid.SetSelectedRange(0, 0, 2, 2));
  // The header row is cut off the range, leaving rows 1 and 2 by three columns.
  EXPECT_EQ(6, grid.GetSelectedCount());
  // The focus cell goes with its row; a removed focus row leaves no focus.
  ASSERT_TRUE(grid.FocusSet(4, 2));
  grid.DeleteRow(1);
  // Removing row 1 above the focus moves it from row 4 to row 3, in the same column.
  EXPECT_EQ((QzCellPos{3, 2}), grid.GetFocusCell());
  grid.DeleteRow(3);
  EXPECT_FALSE(grid.GetFocusCell().IsValid());
  EXPECT_FALSE(grid.SetFocusCell(0, 0));
}

TEST_F(GridData, CellKindsAndChoices)
{
  struct Case { int type, style, effective; };
  const Case cases[] = {
      {QZGC_TEXT, QZGS_PLAIN, QZGC_TEXT},     {QZGC_TEXT, QZGS_CHOICE, QZGC_CHOICE},
      {QZGC_TEXT, QZGS_CHECK, QZGC_CHECK},    {QZGC_TEXT, QZGS_BUTTON, QZGC_BUTTON},
      {QZGC_NUMBER, QZGS_PLAIN, QZGC_NUMBER}, {QZGC_PASSWORD, QZGS_PLAIN, QZGC_PASSWORD},
      {QZGC_IMAGE, QZGS_PLAIN, QZGC_IMAGE},   {QZGC_CHOICE, QZGS_SORTED | QZGS_EDITABLE, QZGC_CHOICE},
      {99, QZGS_PLAIN, QZGC_TEXT},
  };
  // A choice, check or button style turns a text cell into that kind, while sorted and editable
  // leave a choice cell a choice. The unknown type 99 counts as text.
  for (const Case& c : cases) {
    ASSERT_TRUE(grid.SetCellType(1, 0, c.type, c.style));
    EXPECT_EQ(c.effective, grid.GetCellType(1, 0)) << c.type << "/" << c.style;
  }
  EXPECT_EQ(QZGC_TEXT, grid.GetCellType(0, 1));  // header cells are text
  // Row 9 does not exist, and the answer is 0.
  EXPECT_EQ(0, grid.GetCellType(9, 0));

  // Unsorted entries keep their order; sorted ones sort without case.
  EXPECT_EQ(0, grid.AddComboString(2, 1, L"b"));
  EXPECT_EQ(1, grid.AddComboString(2, 1, L"A"));
  grid.SetCellType(3, 1, QZGC_CHOICE, QZGS_SORTED);
  EXPECT_EQ(0, grid.AddComboString(3, 1, L"b"));
  // The result is the index where the entry lands: "A" goes before "b" at 0, then "c" follows at
  // 2, giving A, b, c.
  EXPECT_EQ(0, grid.AddComboString(3, 1, L"A"));
  EXPECT_EQ(2, grid.AddComboString(3, 1, L"c"));
  // "B" matches "b" at index 1, and the cell takes the entry's own spelling.
  EXPECT_EQ(1, grid.SelectComboString(3, 1, L"B"));
  EXPECT_EQ(CString(L"b"), grid.GetCellText(3, 1));
  EXPECT_TRUE(grid.ComboResetContents(3, 1));
  EXPECT_EQ(0, grid.GetComboCount(3, 1));
  EXPECT_EQ(-1, grid.SelectComboString(3, 1, L"b"));

  // Check state, per-cell read-only, data and objects.
  EXPECT_TRUE(grid.SetCellCheck(2, 2, TRUE));
  EXPECT_TRUE(grid.GetCellCheck(2, 2));
  EXPECT_TRUE(grid.IsCellEditable(2, 2));
  grid.SetCellReadOnly(2, 2, TRUE);
  EXPECT_FALSE(grid.IsCellEditable(2, 2));
  EXPECT_FALSE(grid.IsCellEditable(0, 0));
  grid.SetEditable(FALSE);
  // This cell has no read-only mark of its own; the grid-wide switch alone blocks it.
  EXPECT_FALSE(grid.IsCellEditable(3, 0));
  int object = 0;
  EXPECT_TRUE(grid.SetCellObject(4, 1, &object));
  EXPECT_EQ(&object, grid.GetCellObject(4, 1));
  EXPECT_FALSE(grid.SetCellText(9, 0, L"x"));
}

TEST(GridDataVirtual, KeepsNoCells)
{
  CGridCtrl grid;
  grid.InsertColumn(L"A");
  grid.SetVirtualMode(TRUE);
  grid.SetFixedRowCount(1);
  ASSERT_TRUE(grid.SetRowCount(1000));
  EXPECT_EQ(1000, grid.GetRowCount());
  // There is no cell to store the text in, so the call is refused.
  EXPECT_FALSE(grid.SetCellText(5, 0, L"x"));
  EXPECT_FALSE(grid.SetRowHeight(5, 0));
  // Header texts come from the columns and stay available in this mode.
  EXPECT_EQ(CString(L"A"), grid.GetCellText(0, 0));
  EXPECT_TRUE(grid.SetSelectedRange(10, 0, 19, 0));
  EXPECT_EQ(10, grid.GetSelectedCount());
  // The count includes the fixed header row, so 0 is too small.
  EXPECT_FALSE(grid.SetRowCount(0));
  grid.SetVirtualMode(FALSE);
  // Leaving virtual mode drops the 999 data rows and keeps the header.
  EXPECT_EQ(1, grid.GetRowCount());
}

}  // namespace
