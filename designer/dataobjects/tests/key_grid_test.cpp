// The key grid of the pivot and group editor in a window: the drag text
// (hidden rows and columns give neither text nor separator), the drop bands
// of 10 pixels around the header edges, and which header presses prepare a
// key drag.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <string>

#include "NxdCrossGrid.h"

namespace {

std::wstring Text(const CString& s) { return (LPCWSTR)s; }

class KeyGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(20, 20, 520, 320), nullptr, 0));
    ASSERT_TRUE(grid.Create(CRect(0, 0, 480, 280), &host, 77));
    for (const wchar_t* title : {L"A", L"B", L"C"}) grid.InsertColumn(title, 80);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(4);
    for (int r = 1; r < 4; ++r)
      for (int c = 0; c < 3; ++c) grid.SetCellText(r, c, (std::wstring(1, L'a' + c) + std::to_wstring(r)).c_str());
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    host.DestroyWindow();
    AfxDeleteTempMaps();
  }
  int DropColumnAt(int x, int y) {
    grid.SetDropPoint(x, y);
    int index = -1;
    CPoint p(-1, -1);
    grid.GetDropColumn(index, p);
    return index;
  }
  bool PressPrepares(int row, int col) {
    CRect r;
    EXPECT_TRUE(grid.GetCellRect(row, col, &r));
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    const bool pending = grid.IsDragPending() != FALSE;
    grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_FALSE(grid.IsDragPending());
    return pending;
  }

  CWnd host;
  CCrossGridCtrl grid;
};

}  // namespace

TEST_F(KeyGrid, DragTextNamesTheGridAndLeavesHiddenLinesOut) {
  ASSERT_TRUE(grid.SetSelectedRange(1, 0, 3, 2));
  EXPECT_EQ(std::wstring(L"77\na1\tb1\tc1\na2\tb2\tc2\na3\tb3\tc3"), Text(grid.MakeKeyDragText({1, 0, 3, 2})));
  grid.SetColumnWidth(1, 0);
  grid.SetRowHeight(2, 0);
  EXPECT_EQ(std::wstring(L"77\na1\tc1\na3\tc3"), Text(grid.MakeKeyDragText({1, 0, 3, 2})));
  // Cells of the range that are not selected give only their separators.
  ASSERT_TRUE(grid.SetSelectedRange(1, 0, 1, 0));
  EXPECT_EQ(std::wstring(L"77\na1\t\n\t"), Text(grid.MakeKeyDragText({1, 0, 3, 2})));
}

TEST_F(KeyGrid, DropColumnsLieWithinTenPixelsOfAHeaderEdge) {
  CRect first, second;
  ASSERT_TRUE(grid.GetCellRect(0, 0, &first));
  ASSERT_TRUE(grid.GetCellRect(0, 1, &second));
  const int y = first.CenterPoint().y;
  const struct {
    int x, y, index;
  } cases[] = {
      {first.left + 3, y, 0},      {first.right - 9, y, 1},     {first.right + 9, y, 1},
      {second.right + 2, y, 2},    {first.right - 11, y, -1},   {first.right + 9, first.bottom + 10, -1},
      {second.CenterPoint().x, y, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.index, DropColumnAt(c.x, c.y)) << c.x << "," << c.y;
  // A row mark uses the lower edges of the first column's cells.
  CRect row1;
  ASSERT_TRUE(grid.GetCellRect(1, 0, &row1));
  grid.SetDropPoint(row1.CenterPoint().x, row1.bottom + 4);
  int index = -1;
  CPoint p(-1, -1);
  grid.GetDropRow(index, p);
  EXPECT_EQ(2, index);
  EXPECT_EQ(CPoint(row1.right, row1.bottom), p);
}

TEST_F(KeyGrid, OnlyAHeaderOfAWholeLinePreparesAKeyDrag) {
  ASSERT_TRUE(grid.SetSelectedRange(1, 1, 2, 1));  // column B in part
  EXPECT_FALSE(PressPrepares(0, 1));
  ASSERT_TRUE(grid.SetSelectedRange(1, 1, 3, 1));  // column B whole
  EXPECT_TRUE(PressPrepares(0, 1));
  EXPECT_FALSE(PressPrepares(0, 0));
  // A grid of headers only: any header.
  grid.ClearSelection();
  grid.SetRowCount(1);
  EXPECT_TRUE(PressPrepares(0, 2));
}
