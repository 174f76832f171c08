// Datasets into and out of the platform grid, and the focused grid.
#include <gtest/gtest.h>

#include "WqbGridHelpers.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

// Fills a real grid window from a dataset and reads it back, then checks which window counts as
// the focused grid. The grid's row 0 is the header, so dataset row r is grid row r + 1, and the
// constant column is repeated in both data rows on a background of its own.
TEST(WqbGrid, FillFromDatasetAndReadBack)
{
  Qz_Dataset ds;
  ds.AddColumn(L"name", 1, 20);
  ds.AddColumn(L"data", 9, 0);
  ds.AddConstColumn(L"origin", Qz_Variant(L"web"));
  for (int r = 0; r < 2; ++r) {
    ds.AppendRow();
    ds.SetColumn(r, 0, r ? L"second" : L"first");
    Qz_Variant v;
    // The length is given because the bytes include a null, which the grid shows as a question
    // mark.
    v.SetBinary(Qz_Buffer("A\0B", 3));
    ds.SetColumn(r, 1, v);
  }
  QzGridWnd grid;
  FillGridFromDataset(grid, ds);
  ASSERT_EQ(3, grid.GetColumnCount());
  EXPECT_EQ(CString(L"name"), grid.GetHeaderText(0));
  EXPECT_EQ(CString(L"origin"), grid.GetHeaderText(2));
  ASSERT_EQ(3, grid.GetRowCount()) << "the header row and two rows";
  EXPECT_EQ(CString(L"second"), grid.GetCellText(2, 0));
  EXPECT_EQ(CString(L"A?B"), grid.GetCellText(1, 1));
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(CString(L"web"), grid.GetCellText(row, 2));
    EXPECT_EQ(RGB(255, 255, 224), grid.GetCellBkColor(row, 2));
    EXPECT_NE(RGB(255, 255, 224), grid.GetCellBkColor(row, 0));
  }
  Qz_Dataset back;
  // A leftover column in the target must be gone after the read, which replaces the columns.
  back.AddColumn(L"stale", 2, 4);
  ReadGridToDataset(grid, back);
  ASSERT_EQ(3, back.GetColCount());
  EXPECT_EQ(L"origin", W(back.GetColID(2)));
  // The column went in with type 9 and size 0. It comes back with type 1 and size 255, not with
  // its old description.
  EXPECT_EQ(255, back.GetColInfo(1)->GetSize());
  EXPECT_EQ(1, back.GetColInfo(1)->GetType());
  ASSERT_EQ(2, back.GetRowCount());
  Qz_Variant v;
  back.GetColumn(1, 0, v);
  EXPECT_EQ(L"second", W(v.ToString()));
}

TEST(WqbGrid, FocusedScrollItem)
{
  HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, main);
  CWnd* parent = CWnd::FromHandle(main);
  QzGridWnd grid;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 200, 100), parent, 100));
  HWND cell = grid.GetCellWnd()->GetSafeHwnd();
  SetActiveWindow(main);
  SetFocus(cell);
  // The result is the inner cell window that has the focus, not the grid window around it.
  EXPECT_EQ(cell, GetFocusedScrollItem(main));
  EXPECT_EQ(nullptr, GetFocusedScrollItem(nullptr)) << "no main window, no focused grid";
  SetFocus(main);
  EXPECT_EQ(nullptr, GetFocusedScrollItem(main));
  // Destroying the main window would take its child windows along, so the grid goes first.
  grid.DestroyWindow();
  DestroyWindow(main);
}
