// Docking panes in a real frame: the designer's six panes in their order of
// creation, lazy show-window, close button and closed notification, the
// active-pane action, splitter drags, and the saved layout restored into a
// new frame (a restart), refused when it does not read.
#include <gtest/gtest.h>
#include "tk_frame_common.h"

using namespace tkframe;

namespace {

class Docking : public ::testing::Test {
 protected:
  CTestFrame* frame = nullptr;
  void SetUp() override {
    CTestFrame::withBars = FALSE;  // the whole client is the docking area
    frame = MakeFrame(900, 640);
    ASSERT_TRUE(frame);
    frame->CreateSixPanes();
  }
  void TearDown() override {
    EndFrame(frame);
    CTestFrame::withBars = TRUE;
  }
  CRect Rect(UINT id) { return frame->panes.FindPane(id)->GetRect(); }
  int Count(WPARAM code, UINT id) {
    int n = 0;
    for (const Note& note : frame->notes) n += note.message == TKWM_DOCKINGPANE_NOTIFY && note.code == code && note.id == id;
    return n;
  }
  CRect Centre() {
    CRect r;
    ::GetWindowRect(frame->m_hWndMDIClient, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    return r;
  }
};

TEST_F(Docking, SixPanesTakeTheLeftColumnAndTheBottomRow) {
  // Output across the bottom, Project Explorer over Properties at the left.
  EXPECT_EQ(CRect(0, 640 - 120, 900, 640), Rect(4002));
  EXPECT_EQ(CRect(0, 516 - 120, 300, 516), Rect(4001));
  EXPECT_EQ(CRect(0, 0, 300, 392), Rect(4000));
  EXPECT_EQ(CRect(304, 0, 900, 516), Centre());
  for (UINT id : {4003u, 4004u, 4005u}) EXPECT_TRUE(frame->panes.IsPaneClosed(id)) << id;
  EXPECT_EQ(L"Project Explorer", std::wstring(frame->panes.FindPane(4000)->GetTitle()));
  EXPECT_EQ(L"Component Toolbox", std::wstring(frame->panes.FindPane(4005)->GetTitle()));
  // A small frame: the centre keeps its minimum, no cell goes below 24.
  frame->SetWindowPos(nullptr, 0, 0, 300, 260, SWP_NOMOVE | SWP_NOZORDER);
  CRect c = Centre();
  EXPECT_GE(c.Width(), 50);
  EXPECT_GE(c.Height(), 50);
  EXPECT_GE(Rect(4000).Height(), 24);
}

TEST_F(Docking, ShowWindowCreatesTheBarOnceAndCloseNotifies) {
  frame->panes.ShowPane(4003);
  EXPECT_EQ(1, Count(TKDPN_SHOWWINDOW, 4003));
  EXPECT_EQ(1, frame->barsMade);
  CWnd* bar = frame->panes.FindPane(4003)->GetChild();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_FALSE(frame->panes.IsPaneClosed(4003));
  EXPECT_FALSE(Rect(4003).IsRectEmpty());
  frame->panes.ClosePane(4003);
  frame->panes.ShowPane(4003);
  EXPECT_EQ(2, Count(TKDPN_SHOWWINDOW, 4003));  // asked again, made nothing
  EXPECT_EQ(1, frame->barsMade);
  EXPECT_EQ(bar, frame->panes.FindPane(4003)->GetChild());

  // The close button of the caption.
  CTkPaneWnd* wnd = frame->panes.FindPane(4000)->GetPaneWnd();
  CPoint pt = wnd->GetCloseRect().CenterPoint();
  wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  wnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  EXPECT_TRUE(frame->panes.IsPaneClosed(4000));
  EXPECT_EQ(1, Count(TKDPN_CLOSED, 4000));
  EXPECT_FALSE(wnd->IsWindowVisible());
  // Properties takes the whole left column; showing brings the explorer back above it.
  EXPECT_EQ(CRect(0, 0, 300, 516), Rect(4001));
  frame->panes.ShowPane(4000);
  EXPECT_EQ(CRect(0, 0, 300, 392), Rect(4000));
}

TEST_F(Docking, ClicksMakeThePaneActive) {
  frame->panes.ShowPane(4002, FALSE);
  frame->panes.ShowPane(4001, FALSE);
  frame->notes.clear();
  CTkPaneWnd* wnd = frame->panes.FindPane(4002)->GetPaneWnd();
  wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));  // the caption
  EXPECT_EQ(1, Count(TKDPN_ACTION, 4002));
  EXPECT_EQ(frame->panes.FindPane(4002), frame->panes.GetActivePane());
  wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  EXPECT_EQ(1, Count(TKDPN_ACTION, 4002));  // already active
  // A real click in the client (on the attached window) of another pane.
  CWnd* bar = frame->panes.FindPane(4001)->GetChild();
  ASSERT_TRUE(bar);
  CRect r;
  bar->GetWindowRect(&r);
  vqtest::SendClick(r.CenterPoint());
  EXPECT_TRUE(PumpUntil([&] { return Count(TKDPN_ACTION, 4001) == 1; }));
  EXPECT_EQ(frame->panes.FindPane(4001), frame->panes.GetActivePane());
}

TEST_F(Docking, SplitterDragResizesLive) {
  CRect before = Rect(4000);
  // The splitter right of the left column.
  CWnd* splitter = nullptr;
  for (int i = 0; i < frame->panes.GetSplitterCount(); ++i) {
    CRect r;
    frame->panes.GetSplitterAt(i)->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    if (r.left == 300 && r.Width() == 4) splitter = frame->panes.GetSplitterAt(i);
  }
  ASSERT_TRUE(splitter);
  CRect r;
  splitter->GetWindowRect(&r);
  CPoint from = r.CenterPoint();
  vqtest::SendDrag(from, CPoint(from.x + 60, from.y));
  EXPECT_TRUE(PumpUntil([&] { return Rect(4000).Width() == before.Width() + 60; }));
  EXPECT_EQ(before.Width() + 60, Rect(4000).Width());
  EXPECT_EQ(before.Width() + 60, Rect(4001).Width());
}

TEST_F(Docking, LayoutSurvivesANewFrameAndBadValuesAreRefused) {
  frame->panes.ShowPane(4003);
  frame->panes.HidePane(4001);
  frame->panes.ClosePane(4002);
  EXPECT_TRUE(frame->panes.IsPaneHidden(4001));
  CRect project = Rect(4000), watch = Rect(4003);
  ASSERT_TRUE(frame->panes.SaveState(L"TkFrameTestLayout"));
  EndFrame(frame);

  frame = MakeFrame(900, 640);
  ASSERT_TRUE(frame);
  frame->CreateSixPanes();
  ASSERT_TRUE(frame->panes.LoadState(L"TkFrameTestLayout"));
  EXPECT_TRUE(frame->panes.IsPaneHidden(4001));
  EXPECT_TRUE(frame->panes.IsPaneClosed(4002));
  EXPECT_FALSE(frame->panes.IsPaneClosed(4003));
  EXPECT_EQ(1, Count(TKDPN_SHOWWINDOW, 4003));  // the loaded layout shows it
  EXPECT_EQ(project, Rect(4000));
  EXPECT_EQ(watch, Rect(4003));

  // Values that do not read, or name no pane, leave the layout as it is.
  CString now = frame->panes.GetLayoutText();
  const wchar_t* bad[] = {L"", L"TKDP 3 C", L"TKDP 1 S 9 10 C C", L"TKDP 1 S 1 300 P 4000 0 0 0 0 0",
                          L"TKDP 1 S 1 300 P 9999 0 0 0 0 0 C", L"TKDP 1 S 1 300 P 4000 7 0 0 0 0 C",
                          L"TKDP 1 S 1 300 P 4000 0 0 0 0 0 S 1 20 P 4000 0 0 0 0 0 C"};
  for (const wchar_t* text : bad) {
    EXPECT_FALSE(frame->panes.SetLayoutText(text)) << CStringA(text).GetString();
    EXPECT_EQ(now, frame->panes.GetLayoutText());
  }
  // An unknown id is dropped; panes the value leaves out keep their own cells.
  ASSERT_TRUE(frame->panes.SetLayoutText(L"TKDP 1 S 4 150 P 4002 0 0 0 0 0 S 1 250 P 9999 0 0 0 0 0 C"));
  EXPECT_FALSE(frame->panes.IsPaneClosed(4002));
  EXPECT_EQ(150, Rect(4002).Height());
  EXPECT_EQ(900, Rect(4002).right);
  EXPECT_FALSE(frame->panes.GetLayoutText().Find(L"9999") >= 0);
  EXPECT_EQ(6, frame->panes.GetPaneCount());
  EXPECT_TRUE(frame->panes.GetLayoutText().Find(L"P 4000") >= 0);
}

}  // namespace
