// Docking panes moved by the user in a real frame: caption drags with the
// guides (floating, docking as tabs, Esc cancelling), the pin and the
// slide-out of hidden panes, and floating, tabbed and hidden panes kept by
// the saved layout in a new frame.
#include <gtest/gtest.h>
#include "tk_frame_common.h"

#include <memory>

using namespace tkframe;

namespace {

class PaneMoves : public ::testing::Test {
 protected:
  CTestFrame* frame = nullptr;
  void SetUp() override { Make(); }
  void TearDown() override {
    EndFrame(frame);
    CTestFrame::withBars = TRUE;
  }
  void Make() {
    CTestFrame::withBars = FALSE;  // the whole client is the docking area
    frame = MakeFrame(900, 640);
    ASSERT_TRUE(frame);
    frame->CreateSixPanes();
    TkPaneOptions options;
    options.bStickers = TRUE;
    options.bTranslucentPreview = TRUE;
    frame->panes.Configure(options);
    ::SetForegroundWindow(frame->m_hWnd);
    PumpUntil([] { return false; }, 100);
  }
  CTkDockingPane* Pane(UINT id) { return frame->panes.FindPane(id); }
  CRect Rect(UINT id) { return Pane(id)->GetRect(); }
  CRect Centre() {
    CRect r;
    ::GetWindowRect(frame->m_hWndMDIClient, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    return r;
  }
  // A point of the pane's caption, left of its buttons (screen).
  CPoint Caption(UINT id) {
    CTkPaneWnd* wnd = Pane(id)->GetPaneWnd();
    CRect c = wnd->GetCaptionRect();
    return vqtest::ClientToScreenPt(wnd->m_hWnd, CPoint(c.left + 40, c.CenterPoint().y));
  }
  CPoint ScreenCentre(HWND w) {
    CRect r;
    ::GetWindowRect(w, &r);
    return r.CenterPoint();
  }
  static HWND Sticker(const wchar_t* name) {
    vqtest::WindowQuery q;
    q.className = L"TkDockingSticker";
    if (name) q.caption = name;
    return vqtest::FindWindowBy(q);
  }
  // A caption drag by real input: the button goes down at from, the pointer
  // visits each point of path (the last step may aim at a window found
  // during the drag), then the button goes up, or Esc is pressed.
  void Drag(CPoint from, std::vector<CPoint> path, std::function<CPoint()> aim, bool escape) {
    auto done = std::make_shared<bool>(false);
    auto steps = std::make_shared<std::vector<std::function<void()>>>();
    for (CPoint p : path) steps->push_back([p] { vqtest::SendMouseMove(p); });
    auto last = std::make_shared<CPoint>(path.empty() ? from : path.back());
    if (aim) steps->push_back([aim, last] {
        *last = aim();
        vqtest::SendMouseMove(*last);
      });
    if (escape) steps->push_back([] { vqtest::SendKey(VK_ESCAPE); });
    steps->push_back([last] { vqtest::SendMouseButton(*last, false); });
    steps->push_back([done] { *done = true; });
    auto run = std::make_shared<std::function<void(size_t)>>();
    *run = [steps, run](size_t i) {
      (*steps)[i]();
      if (i + 1 < steps->size()) vqtest::CallLater(80, [run, i] { (*run)(i + 1); });
    };
    vqtest::SendMouseButton(from, true);
    vqtest::CallLater(80, [run] { (*run)(0); });
    ASSERT_TRUE(PumpUntil([done] { return *done; }, 10000));
    PumpUntil([] { return false; }, 150);
  }
};

TEST_F(PaneMoves, DragFloatsThePaneDocksItAsATabAndEscCancels) {
  const CRect column(0, 0, 300, 516);
  CPoint centre = vqtest::ClientToScreenPt(frame->m_hWnd, Centre().CenterPoint());
  bool guides = false;
  // Properties dragged out over the centre: it floats there.
  Drag(Caption(4001), {Caption(4001) + CPoint(20, 20), centre}, [&] {
    guides = Sticker(L"Frame Left") && Sticker(L"Frame Bottom") && !Sticker(L"Pane Centre");
    return centre;
  }, false);
  EXPECT_TRUE(guides) << "the frame's guides are shown while dragging";
  EXPECT_EQ(nullptr, Sticker(nullptr)) << "the guides go with the drag";
  ASSERT_TRUE(frame->panes.IsPaneFloating(4001));
  CXTPDockingPaneMiniWnd* mini = Pane(4001)->GetMiniWnd();
  ASSERT_TRUE(mini && mini->IsWindowVisible());
  EXPECT_EQ(L"CXTPDockingPaneMiniWnd", vqtest::ClassOf(mini->m_hWnd));
  EXPECT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CXTPDockingPaneMiniWnd)));
  EXPECT_EQ(mini->m_hWnd, ::GetParent(Pane(4001)->GetPaneWnd()->m_hWnd));
  CRect floating;
  mini->GetWindowRect(&floating);
  EXPECT_TRUE(floating.PtInRect(Caption(4001)));
  EXPECT_EQ(column, Rect(4000)) << "the explorer takes the whole column";

  // Dropped on the explorer's centre guide: the two are tabs of one cell.
  CPoint explorer = vqtest::ClientToScreenPt(frame->m_hWnd, Rect(4000).CenterPoint());
  Drag(Caption(4001), {Caption(4001) + CPoint(-20, 10), explorer + CPoint(10, 10)}, [&] {
    HWND c = Sticker(L"Pane Centre");
    return c ? ScreenCentre(c) : explorer;
  }, false);
  ASSERT_FALSE(frame->panes.IsPaneFloating(4001));
  CTkDockingPane* group[4] = {};
  ASSERT_EQ(2, frame->panes.GetTabGroup(Pane(4000), group, 4));
  EXPECT_EQ(Pane(4000), group[0]);
  EXPECT_EQ(Pane(4001), group[1]);
  EXPECT_FALSE(mini->IsWindowVisible());
  EXPECT_EQ(CRect(0, 0, 300, 516 - 22), Rect(4001)) << "the tab strip takes the bottom of the cell";
  EXPECT_TRUE(Rect(4000).IsRectEmpty());
  // The explorer's tab shows it again.
  vqtest::SendClick(vqtest::ClientToScreenPt(frame->m_hWnd, CPoint(20, 516 - 11)));
  EXPECT_TRUE(PumpUntil([&] { return !Rect(4000).IsRectEmpty(); }));
  EXPECT_TRUE(Rect(4001).IsRectEmpty());
  // Its tab dragged out over the centre: the explorer floats, Properties keeps the cell.
  CPoint tab = vqtest::ClientToScreenPt(frame->m_hWnd, CPoint(20, 516 - 11));
  Drag(tab, {tab + CPoint(30, -30), centre}, nullptr, false);
  ASSERT_TRUE(frame->panes.IsPaneFloating(4000));
  EXPECT_EQ(column, Rect(4001));
  CRect explorerFrame;
  Pane(4000)->GetMiniWnd()->GetWindowRect(&explorerFrame);
  EXPECT_TRUE(explorerFrame.PtInRect(centre));
  EXPECT_LT(centre.y - explorerFrame.top, 20) << "held by its caption";
  frame->panes.DockBack(Pane(4000));

  // Esc in the middle of a drag over a guide changes nothing.
  CString before = frame->panes.GetLayoutText();
  CRect output = Rect(4002);
  bool shown = false;
  Drag(Caption(4002), {Caption(4002) + CPoint(0, -30), centre}, [&] {
    HWND left = Sticker(L"Frame Left");
    shown = left != nullptr;
    return left ? ScreenCentre(left) : centre;
  }, true);
  EXPECT_TRUE(shown);
  EXPECT_EQ(nullptr, Sticker(nullptr));
  EXPECT_EQ(before, frame->panes.GetLayoutText());
  EXPECT_EQ(output, Rect(4002));
  EXPECT_FALSE(frame->panes.IsPaneFloating(4002));
}

TEST_F(PaneMoves, PinnedPaneHidesAtItsSideSlidesOutOnHoverAndBack) {
  CTkPaneWnd* wnd = Pane(4002)->GetPaneWnd();
  CRect pin = wnd->GetPinRect();
  ASSERT_FALSE(pin.IsRectEmpty());
  vqtest::SendClick(vqtest::ClientToScreenPt(wnd->m_hWnd, pin.CenterPoint()));
  ASSERT_TRUE(PumpUntil([&] { return frame->panes.IsPaneHidden(4002); }));
  CWnd* bar = frame->panes.GetAutoHideBar(TK_DOCK_BOTTOM);
  ASSERT_TRUE(bar);
  CRect strip;
  bar->GetWindowRect(&strip);
  ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&strip, 2);
  EXPECT_EQ(CRect(0, 640 - 22, 900, 640), strip);
  EXPECT_EQ(640 - 22, Centre().bottom) << "the centre takes the pane's room";
  EXPECT_FALSE(wnd->IsWindowVisible());

  // Hovering its tab slides it out over the centre, above the strip.
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(bar->m_hWnd, CPoint(30, 11)));
  ASSERT_TRUE(PumpUntil([&] { return wnd->IsWindowVisible(); }));
  CRect out;
  wnd->GetWindowRect(&out);
  ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&out, 2);
  EXPECT_EQ(CRect(0, 640 - 22 - 120, 900, 640 - 22), out);
  EXPECT_EQ(Pane(4002), frame->panes.GetSlidOutPane());
  // The pointer leaves: it slides back.
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(frame->m_hWnd, CPoint(600, 200)));
  EXPECT_TRUE(PumpUntil([&] { return !wnd->IsWindowVisible(); }, 3000));
  EXPECT_EQ(nullptr, frame->panes.GetSlidOutPane());

  // Clicked out, then pinned again: docked in its cell, the strip gone.
  vqtest::SendClick(vqtest::ClientToScreenPt(bar->m_hWnd, CPoint(30, 11)));
  ASSERT_TRUE(PumpUntil([&] { return wnd->IsWindowVisible(); }));
  pin = wnd->GetPinRect();
  vqtest::SendClick(vqtest::ClientToScreenPt(wnd->m_hWnd, pin.CenterPoint()));
  ASSERT_TRUE(PumpUntil([&] { return frame->panes.IsPaneVisible(4002); }));
  EXPECT_EQ(CRect(0, 640 - 120, 900, 640), Rect(4002));
  EXPECT_EQ(nullptr, frame->panes.GetAutoHideBar(TK_DOCK_BOTTOM));
}

TEST_F(PaneMoves, FloatingTabbedAndHiddenPanesComeBackInANewFrame) {
  CRect frameRect;
  frame->GetWindowRect(&frameRect);
  const CRect floating(frameRect.left + 200, frameRect.top + 150, frameRect.left + 500, frameRect.top + 400);
  frame->panes.FloatPane(Pane(4002), floating);
  frame->panes.AttachToTabs(Pane(4000), Pane(4001));
  frame->panes.ShowPane(4005);
  frame->panes.HidePane(4005);
  frame->panes.ShowPane(4001);  // the selected tab
  ASSERT_TRUE(frame->panes.SaveState(L"TkPaneMovesLayout"));
  EndFrame(frame);

  Make();
  ASSERT_TRUE(frame->panes.LoadState(L"TkPaneMovesLayout"));
  ASSERT_TRUE(frame->panes.IsPaneFloating(4002));
  CRect now;
  Pane(4002)->GetMiniWnd()->GetWindowRect(&now);
  EXPECT_EQ(floating, now);
  CTkDockingPane* group[4] = {};
  ASSERT_EQ(2, frame->panes.GetTabGroup(Pane(4000), group, 4));
  EXPECT_EQ(Pane(4001), group[0]);
  EXPECT_EQ(Pane(4000), group[1]);
  EXPECT_FALSE(Rect(4001).IsRectEmpty()) << "the selected tab is shown";
  EXPECT_TRUE(Rect(4000).IsRectEmpty());
  EXPECT_TRUE(frame->panes.IsPaneHidden(4005));
  EXPECT_EQ(TK_DOCK_RIGHT, frame->panes.GetAutoHideSide(Pane(4005)));
  EXPECT_TRUE(frame->panes.GetAutoHideBar(TK_DOCK_RIGHT));
  PumpUntil([] { return false; }, 200);
  vqtest::CaptureWindowPng(frame->m_hWnd, L"pane_layout_restored.png");

  // Closed while floating, it floats again when shown.
  frame->panes.ClosePane(4002);
  EXPECT_FALSE(Pane(4002)->GetMiniWnd()->IsWindowVisible());
  frame->panes.ShowPane(4002);
  ASSERT_TRUE(frame->panes.IsPaneFloating(4002));
  EXPECT_TRUE(Pane(4002)->GetMiniWnd()->IsWindowVisible());

  // A double click on the floating caption docks it back across the bottom.
  CTkPaneWnd* wnd = Pane(4002)->GetPaneWnd();
  CPoint caption = vqtest::ClientToScreenPt(wnd->m_hWnd, CPoint(40, wnd->GetCaptionRect().CenterPoint().y));
  vqtest::SendClick(caption);
  vqtest::SendClick(caption);
  ASSERT_TRUE(PumpUntil([&] { return frame->panes.IsPaneVisible(4002); }));
  EXPECT_EQ(640, Rect(4002).bottom);
  EXPECT_EQ(120, Rect(4002).Height());
  EXPECT_FALSE(Pane(4002)->GetMiniWnd()->IsWindowVisible());

  // Groups only in the newer version, with a selection that exists.
  CString layout = frame->panes.GetLayoutText();
  const wchar_t* bad[] = {L"TKDP 1 S 1 300 G 2 0 P 4000 0 0 0 0 0 P 4001 0 0 0 0 0 C",
                          L"TKDP 2 S 1 300 G 2 2 P 4000 0 0 0 0 0 P 4001 0 0 0 0 0 C",
                          L"TKDP 2 S 1 300 G 1 0 P 4000 0 0 0 0 0 C"};
  for (const wchar_t* text : bad) {
    EXPECT_FALSE(frame->panes.SetLayoutText(text)) << CStringA(text).GetString();
    EXPECT_EQ(layout, frame->panes.GetLayoutText());
  }
}

// A closed pane that is floated, docked or tabbed gets its window first.
TEST_F(PaneMoves, AClosedPaneThatIsMovedGetsItsWindow) {
  CRect f;
  frame->GetWindowRect(&f);
  frame->panes.FloatPane(Pane(4003), CRect(f.left + 100, f.top + 100, f.left + 400, f.top + 300));
  frame->panes.AttachToTabs(Pane(4004), Pane(4000));
  frame->panes.DockPane(Pane(4005), TK_DOCK_RIGHT, nullptr, 150);
  for (UINT id : {4003u, 4004u, 4005u}) {
    EXPECT_TRUE(Pane(id)->GetChild()) << id;
    EXPECT_FALSE(frame->panes.IsPaneClosed(id)) << id;
  }
  EXPECT_EQ(3, frame->barsMade);
  EXPECT_EQ(150, Rect(4005).Width());
}

// The window lies above the other one in the z-order.
bool Above(HWND w, HWND other) {
  for (HWND up = ::GetWindow(other, GW_HWNDPREV); up; up = ::GetWindow(up, GW_HWNDPREV))
    if (up == w) return true;
  return false;
}

// A floating frame the system left under the main frame goes back above it
// at the frame's idle pass while the frame is in front; while another
// window is in front (another program's, a dialog of the frame) the idle
// pass leaves the order alone.
TEST_F(PaneMoves, TheIdlePassPutsAFloatingFrameBackAboveTheFrameInFront) {
  CRect f;
  frame->GetWindowRect(&f);
  frame->panes.FloatPane(Pane(4002), CRect(f.left + 200, f.top + 150, f.left + 500, f.top + 400));
  HWND mini = Pane(4002)->GetMiniWnd()->m_hWnd;
  PumpUntil([] { return false; }, 100);
  ASSERT_TRUE(Above(mini, frame->m_hWnd));
  // The frame raised without its owned windows (the system keeps an owned
  // window above its owner when the owner is raised: the pane is disowned
  // meanwhile).
  auto frameOverPane = [&] {
    ::SetWindowLongPtrW(mini, GWLP_HWNDPARENT, 0);
    ::SetWindowPos(frame->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowLongPtrW(mini, GWLP_HWNDPARENT, (LONG_PTR)frame->m_hWnd);
    ASSERT_EQ(frame->m_hWnd, ::GetWindow(mini, GW_OWNER));
    ASSERT_FALSE(Above(mini, frame->m_hWnd));
    ASSERT_TRUE(frame->panes.IsFloatingBelowSite());
  };
  frameOverPane();
  // Another window in front.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, f.left + 100, f.top + 100, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  ::SetActiveWindow(other);
  ASSERT_EQ(other, ::GetActiveWindow());
  frameOverPane();
  ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RunIdle();
  EXPECT_TRUE(Above(other, mini)) << "the window in front stays above the pane";
  ::DestroyWindow(other);
  // The frame in front.
  ::SetActiveWindow(frame->m_hWnd);
  PumpUntil([] { return false; }, 100);
  ASSERT_EQ(frame->m_hWnd, ::GetActiveWindow());
  frameOverPane();
  RunIdle();
  EXPECT_TRUE(Above(mini, frame->m_hWnd));
  EXPECT_FALSE(frame->panes.IsFloatingBelowSite()) << "nothing left for the next idle pass";
}

// Two floating frames over each other keep the order the user gave them:
// the one clicked comes and stays in front of the other, also once the
// user clicks into the main frame and the frames are raised above it.
TEST_F(PaneMoves, OverlappingFloatingFramesKeepTheOrderTheUserGaveThem) {
  CRect f;
  frame->GetWindowRect(&f);
  // The one clicked is the one made first (the explorer), the other the last.
  frame->panes.FloatPane(Pane(4000), CRect(f.left + 140, f.top + 100, f.left + 440, f.top + 350));
  frame->panes.FloatPane(Pane(4002), CRect(f.left + 260, f.top + 220, f.left + 560, f.top + 470));
  HWND first = Pane(4000)->GetMiniWnd()->m_hWnd, second = Pane(4002)->GetMiniWnd()->m_hWnd;
  PumpUntil([] { return false; }, 100);
  ::SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(Above(second, first));
  // The first one's caption (clear of the second) clicked.
  CPoint caption = Caption(4000);
  ASSERT_EQ(first, ::GetAncestor(::WindowFromPoint(caption), GA_ROOT));
  vqtest::SendClick(caption);
  ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == first; }));
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(Above(first, second)) << "the frame clicked went behind the other";
  // A click into the main frame, clear of both.
  CRect centre = Centre();
  CPoint inFrame = vqtest::ClientToScreenPt(frame->m_hWnd, CPoint(centre.right - 20, centre.bottom - 20));
  ASSERT_EQ(frame->m_hWnd, ::GetAncestor(::WindowFromPoint(inFrame), GA_ROOT));
  vqtest::SendClick(inFrame);
  ASSERT_TRUE(PumpUntil([&] { return ::GetAncestor(::GetFocus(), GA_ROOT) == frame->m_hWnd; }));
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(Above(first, frame->m_hWnd));
  EXPECT_TRUE(Above(second, frame->m_hWnd));
  EXPECT_TRUE(Above(first, second)) << "raised above the main frame, the floating frames changed places";
}

}  // namespace
