// OLE drag and drop between two grids with the real pointer: the selected
// cells travel as text and are pasted from the cell they are dropped on;
// a grid that takes no drops keeps its cells.
#include "grid_test_host.h"

#include <gtest/gtest.h>

using namespace gridtest;

namespace {

class GridDragDrop : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(owner.Open(720, 420));
    ASSERT_TRUE(source.Create(CRect(8, 8, 348, 360), &owner, 201));
    ASSERT_TRUE(target.Create(CRect(360, 8, 700, 360), &owner, 202));
    for (CGridCtrl* g : std::initializer_list<CGridCtrl*>{&source, &target}) {
      for (const wchar_t* title : {L"A", L"B", L"C"}) g->InsertColumn(title, 90);
      g->SetFixedRowCount(1);
      g->SetRowCount(7);
      g->EnableDragAndDrop(1);
    }
    for (int r = 1; r < 7; ++r)
      for (int c = 0; c < 3; ++c) source.SetCellText(r, c, (std::wstring(1, L'a' + c) + std::to_wstring(r)).c_str());
    ::SetForegroundWindow(owner.m_hWnd);
    source.SetFocus();
    vqtest::PumpFor(100);
  }
  void TearDown() override
  {
    owner.DestroyWindow();
    AfxDeleteTempMaps();
  }

  POINT ScreenCentre(CGridCtrl& grid, int row, int col)
  {
    CRect r;
    EXPECT_TRUE(grid.GetCellRect(row, col, &r));
    return vqtest::ClientToScreenPt(grid.GetCellWnd()->m_hWnd, r.CenterPoint());
  }
  // Presses on a cell of a source grid, drags to the target cell and drops:
  // the moves and the release come from timers while the drag loop runs.
  void Drag(CGridCtrl& from, int fromRow, int fromCol, int toRow, int toCol)
  {
    owner.log.clear();
    POINT start = ScreenCentre(from, fromRow, fromCol), end = ScreenCentre(target, toRow, toCol);
    vqtest::SendMouseMove(start);
    vqtest::SendMouseButton(start, true);
    for (int i = 1; i <= 8; ++i)
      vqtest::CallLater(250 + 40 * i, [=] {
        vqtest::SendMouseMove({start.x + (end.x - start.x) * i / 8, start.y + (end.y - start.y) * i / 8});
      });
    vqtest::CallLater(700, [=] { vqtest::SendMouseButton(end, false); });
    vqtest::PumpFor(30);
    vqtest::SendMouseMove({start.x + 12, start.y});
    vqtest::PumpFor(1200);
  }

  Owner owner;
  CGridCtrl source;
  DropCountingGrid target;
};

TEST_F(GridDragDrop, SelectedCellsArePastedFromTheDropCell)
{
  ASSERT_TRUE(source.SetSelectedRange(2, 0, 3, 1));
  Drag(source, 2, 1, 4, 1);
  EXPECT_EQ(CString(L"a2"), target.GetCellText(4, 1));
  EXPECT_EQ(CString(L"b2"), target.GetCellText(4, 2));
  EXPECT_EQ(CString(L"a3"), target.GetCellText(5, 1));
  EXPECT_EQ(CString(L"b3"), target.GetCellText(5, 2));
  EXPECT_EQ(CString(L""), target.GetCellText(4, 0));
  EXPECT_EQ(CString(L"a2"), source.GetCellText(2, 0));
  std::vector<Event> changed;
  for (const Event& e : owner.log)
    if (e.code == kChanged) changed.push_back(e);
  EXPECT_EQ((std::vector<Event>{{kChanged, 4, 1, 0, L""}, {kChanged, 4, 2, 0, L""}, {kChanged, 5, 1, 0, L""},
                                {kChanged, 5, 2, 0, L""}}),
            changed)
      << Describe(owner.log);
  EXPECT_EQ(QZGRID_MOUSE_NOTHING, source.GetMouseMode());
  EXPECT_EQ((DWORD)DROPEFFECT_COPY, target.lastEffect);
  EXPECT_EQ(1, target.drops);
}

// A read-only grid, and a virtual grid (it keeps no texts to paste into),
// show no drop effect and change nothing.
TEST_F(GridDragDrop, ReadOnlyAndVirtualGridsTakeNoDrop)
{
  for (bool virtualTarget : {false, true}) {
    SCOPED_TRACE(virtualTarget ? "virtual" : "read-only");
    target.SetReadOnly(!virtualTarget);
    target.SetVirtualMode(virtualTarget);
    target.SetRowCount(7);
    target.overs = 0;
    target.lastEffect = DROPEFFECT_COPY;
    ASSERT_TRUE(source.SetSelectedRange(1, 0, 1, 0));
    Drag(source, 1, 0, 2, 0);
    EXPECT_GT(target.overs, 0);
    EXPECT_EQ(DROPEFFECT_NONE, target.lastEffect);
    EXPECT_STREQ(virtualTarget ? L"2:0" : L"", (LPCWSTR)target.GetCellText(2, 0));
    EXPECT_TRUE(owner.log.empty()) << Describe(owner.log);
  }
}

// Rows past 65535 do not fit the drag message's halves: the selection's own
// rows are dragged.
TEST_F(GridDragDrop, RowsBeyondSixteenBitsDragTheirOwnTexts)
{
  CGridCtrl tall;
  ASSERT_TRUE(tall.Create(CRect(8, 8, 348, 360), &owner, 203));
  tall.SetVirtualMode(TRUE);
  tall.InsertColumn(L"A", 90);
  tall.SetFixedRowCount(1);
  tall.SetRowCount(70001);
  tall.EnableDragAndDrop(1);
  source.ShowWindow(SW_HIDE);
  ASSERT_TRUE(tall.EnsureVisible(66000, 0));
  ASSERT_TRUE(tall.SetSelectedRange(66000, 0, 66000, 0));
  tall.UpdateWindow();
  Drag(tall, 66000, 0, 1, 0);
  EXPECT_EQ(CString(L"66000:0"), target.GetCellText(1, 0));
}

}  // namespace
