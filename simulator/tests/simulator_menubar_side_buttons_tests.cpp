// A maximised child's caption buttons on the flat menu bar docked at the
// left or right of a frame of this test: they stand one above the other at
// the bar's bottom, are drawn there, and the real mouse presses them.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestSupport.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CMenuBar.h"
#include "CMenuEx.h"
#include "simulator_run_util.h"

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorMenuBarSideButtonsTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

// The system commands the stand-in child got.
std::vector<WPARAM>& Commands() {
  static std::vector<WPARAM> commands;
  return commands;
}
LRESULT CALLBACK ChildProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSCOMMAND) {
    Commands().push_back(wp & 0xFFF0);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// One maximised child window; its form does not let it close when told so.
class OneChild : public QzMenuBarWindows {
 public:
  HWND child = nullptr;
  bool closeAllowed = true;
  void Collect(std::vector<QzWindowListWindow>&, std::vector<QzWindowListEntry>&, HWND& active) override {
    active = child;
  }
  HWND ActiveChild() override { return child; }
  QzChildButtonRights ChildButtonRights(HWND w) override {
    QzChildButtonRights r;
    r.close = closeAllowed;
    if (w != child) r.close = r.restore = r.minimise = false;
    return r;
  }
};

class BarFrame : public CFrameWnd {
 public:
  CMenuBar bar;
  CMenuEx menu;
  OneChild windows;
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    return simtest::MakeFlatMenuBar(this, bar, menu, {L"&Run", L"&Tools", L"&Help"}, &windows) ? 0 : -1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

using simtest::Middle;
using simtest::Mouse;

// A press at down and the release at up. A click in one place is sent
// whole before this thread takes it: a press the bar does not take as a
// button's starts its drag loop, which runs until the release.
void PressAt(POINT down, POINT up) {
  SetCursorPos(down.x, down.y);
  vqtest::PumpFor(100);
  if (down.x == up.x && down.y == up.y) {
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    vqtest::PumpFor(300);
    return;
  }
  Mouse(MOUSEEVENTF_LEFTDOWN);
  vqtest::PumpFor(100);
  SetCursorPos(up.x, up.y);
  vqtest::PumpFor(100);
  Mouse(MOUSEEVENTF_LEFTUP);
  vqtest::PumpFor(200);
}

// How many pixels of r on the screen are not the bar's face: a caption
// button's frame and glyph.
int DrawnPixels(const RECT& r) {
  const vqtest::ScreenImage image = vqtest::GrabScreen(r);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const COLORREF c = image.At(x, y) & 0xFFFFFF;
      n += std::abs(GetRValue(c) - GetRValue(face)) + std::abs(GetGValue(c) - GetGValue(face)) +
               std::abs(GetBValue(c) - GetBValue(face)) > 48;
    }
  return n;
}

class SideButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ChildProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SideButtonsChild";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    frame = new BarFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Bar frame", WS_OVERLAPPEDWINDOW, CRect(40, 40, 640, 460)));
    frame->ShowWindow(SW_SHOW);
    // Marked maximised after it is made: made so, it would cover the frame.
    frame->windows.child = CreateWindowW(wc.lpszClassName, L"Sales", WS_CHILD | WS_VISIBLE, 100, 100, 200, 150,
                                         frame->m_hWnd, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, frame->windows.child);
    SetWindowLongW(frame->windows.child, GWL_STYLE, GetWindowLongW(frame->windows.child, GWL_STYLE) | WS_MAXIMIZE);
    ASSERT_TRUE(GetWindowLongW(frame->windows.child, GWL_STYLE) & WS_MAXIMIZE);
    Commands().clear();
  }
  void TearDown() override {
    if (frame && frame->m_hWnd) frame->DestroyWindow();
  }
  // Docked at site with the child maximised: the buttons on the screen,
  // close, restore and minimise.
  std::vector<RECT> DockAndShowButtons(UINT site) {
    frame->DockControlBar(&frame->bar, site);
    frame->bar.SyncActiveChild();
    frame->RecalcLayout();
    frame->UpdateWindow();
    SetForegroundWindow(frame->m_hWnd);
    vqtest::PumpFor(300);
    CRect client;
    frame->bar.GetClientRect(&client);
    const int menu = GetSystemMetrics(SM_CYMENU), bw = menu - 4, bh = menu - 8;
    std::vector<RECT> out;
    for (int i = 0; i < 3; ++i) {  // close lowest, restore 2 above it, minimise right above restore
      const int top = client.bottom - bh - (i == 0 ? 0 : i == 1 ? bh + 2 : 2 * bh + 2);
      RECT r = {client.right - bw, top, client.right, top + bh};
      MapWindowPoints(frame->bar.m_hWnd, nullptr, (POINT*)&r, 2);
      out.push_back(r);
    }
    return out;
  }
  BarFrame* frame = nullptr;
};

}  // namespace

// At either vertical side the three buttons are drawn one above the other
// at the bottom of the bar, each acting on the child when released over it.
TEST_F(SideButtons, OnABarDockedLeftOrRightTheButtonsStandAtItsBottomAndAct) {
  for (UINT site : {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
    Commands().clear();
    const std::vector<RECT> b = DockAndShowButtons(site);
    ASSERT_TRUE(frame->bar.IsVerticalLayout()) << site;
    ASSERT_TRUE(frame->bar.ChildMaximised()) << site;
    CRect bar;
    frame->bar.GetWindowRect(&bar);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(b[i].left, bar.left) << site << " button " << i << " outside the bar";
      EXPECT_LE(b[i].right, bar.right) << site << " button " << i;
      EXPECT_GT(DrawnPixels(b[i]), 20) << site << " button " << i << " is not drawn there: at " << b[i].left << ","
                                     << b[i].top << " in the bar " << bar.left << "," << bar.top << " " << bar.Width()
                                     << "x" << bar.Height();
    }
    if (site == AFX_IDW_DOCKBAR_LEFT)
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame->m_hWnd, TestFolder() + L"simulator_menubar_left_buttons.png"));
    const WPARAM expected[] = {SC_CLOSE, SC_RESTORE, SC_MINIMIZE};
    for (int i = 0; i < 3; ++i) {
      PressAt(Middle(b[i]), Middle(b[i]));
      ASSERT_EQ((size_t)i + 1, Commands().size()) << site << " button " << i << " did nothing";
      EXPECT_EQ(expected[i], Commands().back()) << site << " button " << i;
    }
    // Pressed on close and let go over restore: nothing.
    PressAt(Middle(b[0]), Middle(b[1]));
    EXPECT_EQ(3u, Commands().size()) << site << ": a press moved off its button acted";
  }
}

// A child whose form may not close: its close button takes no click.
TEST_F(SideButtons, ACloseTheChildDoesNotAllowTakesNoClick) {
  frame->windows.closeAllowed = false;
  const std::vector<RECT> b = DockAndShowButtons(AFX_IDW_DOCKBAR_LEFT);
  PressAt(Middle(b[1]), Middle(b[1]));
  ASSERT_EQ(1u, Commands().size());
  EXPECT_EQ((WPARAM)SC_RESTORE, Commands().back());
  PressAt(Middle(b[0]), Middle(b[0]));  // taken by the bar as a press beside its buttons
  EXPECT_EQ(1u, Commands().size()) << "the greyed close button acted";
}
