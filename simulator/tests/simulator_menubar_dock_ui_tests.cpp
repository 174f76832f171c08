// The flat menu bar in a frame of this test, docked at each side, floating
// and right to left: its size and its items' places, the frame's dock
// sites, and what the screen shows.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestSupport.h>

#include <string>
#include <vector>

#include "CMenuBar.h"
#include "CMenuEx.h"
#include "simulator_run_util.h"

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorMenuBarDockUiTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

// A frame whose menu bar shows four popups, docked where the test asks.
class BarFrame : public CFrameWnd {
 public:
  CMenuBar bar;
  CMenuEx menu;
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    return simtest::MakeFlatMenuBar(this, bar, menu, {L"&Run", L"&Tools", L"&Window", L"&Help"}) ? 0 : -1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

BarFrame* MakeFrame(int width, int height) {
  auto* frame = new BarFrame;
  if (!frame->Create(nullptr, L"Bar frame", WS_OVERLAPPEDWINDOW, CRect(40, 40, 40 + width, 40 + height))) return nullptr;
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  frame->UpdateWindow();
  vqtest::PumpFor(300);
  return frame;
}

CRect WindowRectOf(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  return r;
}

// The buttons (items 1 to 4) in their bar's client coordinates.
std::vector<CRect> Buttons(const CMenuBar& bar) {
  std::vector<CRect> out;
  for (int i = 1; i + 1 < bar.ItemCount(); ++i) out.push_back(bar.ItemAt(i).rect);
  return out;
}

using simtest::DarkPixels;

}  // namespace

// The frame's four dock sites are the flat ones; the bar docks at each side
// it is let dock at: along the top and bottom in a row as wide as the
// frame, along the left and right stacked, as tall as the side.
TEST(MenuBarDocking, TheBarDocksAtEachSide) {
  BarFrame* frame = MakeFrame(600, 400);
  ASSERT_NE(nullptr, frame);
  CRect client;
  frame->GetClientRect(&client);
  for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    EXPECT_NE(nullptr, dynamic_cast<QzFlatDockBar*>(frame->GetControlBar(id))) << id;
  struct Case {
    UINT site;
    const char* name;
    bool vertical;
    const wchar_t* shot;
  } const cases[] = {
      {AFX_IDW_DOCKBAR_LEFT, "left", true, L"simulator_menubar_left.png"},
      {AFX_IDW_DOCKBAR_RIGHT, "right", true, nullptr},
      {AFX_IDW_DOCKBAR_BOTTOM, "bottom", false, nullptr},
      {AFX_IDW_DOCKBAR_TOP, "top", false, L"simulator_menubar_top.png"},
  };
  for (const Case& c : cases) {
    frame->DockControlBar(&frame->bar, c.site);
    frame->RecalcLayout();
    vqtest::PumpFor(300);
    EXPECT_EQ(frame->GetControlBar(c.site)->m_hWnd, ::GetParent(frame->bar.m_hWnd)) << c.name;
    EXPECT_EQ(c.vertical, frame->bar.IsVerticalLayout() != 0) << c.name;
    const CRect bar = WindowRectOf(frame->bar);
    const std::vector<CRect> b = Buttons(frame->bar);
    ASSERT_EQ(4u, b.size());
    if (c.vertical) {
      EXPECT_GE(bar.Height(), client.Height() - 4) << c.name << ": as tall as the side";
      EXPECT_LT(bar.Width(), 40) << c.name << ": as wide as a line";
      for (size_t i = 1; i < b.size(); ++i) {
        EXPECT_EQ(b[i - 1].bottom, b[i].top) << c.name << ": the buttons stack";
        EXPECT_EQ(b[0].left, b[i].left) << c.name;
        EXPECT_GT(b[i].Height(), b[i].Width()) << c.name << ": a button turned on its side";
      }
    } else {
      EXPECT_GE(bar.Width(), client.Width() - 4) << c.name << ": as wide as the frame";
      for (size_t i = 1; i < b.size(); ++i) {
        EXPECT_EQ(b[i - 1].right, b[i].left) << c.name << ": one row";
        EXPECT_EQ(b[0].top, b[i].top) << c.name;
      }
    }
    if (c.shot) {
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame->m_hWnd, TestFolder() + c.shot)) << c.name;
    }
  }
  frame->DestroyWindow();
}

// Floating, the bar lives in a small frame whose close command is greyed;
// it takes the least width that keeps its rows, and a width the user
// drags it to wraps its buttons into rows and is kept for the next time.
TEST(MenuBarDocking, AFloatingBarWrapsToItsWidth) {
  BarFrame* frame = MakeFrame(600, 400);
  ASSERT_NE(nullptr, frame);
  frame->FloatControlBar(&frame->bar, CPoint(200, 300));
  vqtest::PumpFor(300);
  ASSERT_TRUE(frame->bar.IsFloating());
  CFrameWnd* mini = frame->bar.GetParentFrame();
  ASSERT_NE(nullptr, mini);
  EXPECT_NE(frame, mini);
  HMENU system = ::GetSystemMenu(mini->m_hWnd, FALSE);
  ASSERT_NE(nullptr, system);
  EXPECT_TRUE(::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) << "the small frame's close is greyed";
  std::vector<CRect> b = Buttons(frame->bar);
  ASSERT_EQ(4u, b.size());
  EXPECT_EQ(b[0].top, b[3].top) << "one row at the widest";
  const int rowWidth = b[3].right - b[0].left;
  EXPECT_EQ(rowWidth, WindowRectOf(frame->bar).Width() - frame->bar.Insets().left - frame->bar.Insets().right)
      << "the bar as wide as its row";

  // The user drags the small frame narrower: two buttons a row.
  const int twoWide = b[1].right - b[0].left + 5;
  const CSize wrapped = frame->bar.CalcDynamicLayout(twoWide, LM_HORZ | LM_COMMIT);
  mini->RecalcLayout();
  vqtest::PumpFor(300);
  b = Buttons(frame->bar);
  EXPECT_EQ(b[0].top, b[1].top);
  EXPECT_GT(b[2].top, b[1].top) << "the third button starts a row";
  for (const CRect& r : b) EXPECT_LE(r.right - b[0].left, twoWide) << "every row fits the width";
  EXPECT_LE(wrapped.cx, twoWide) << "no wider than asked";
  EXPECT_GT(WindowRectOf(frame->bar).Height(), 2 * b[0].Height() - 1);
  EXPECT_TRUE(vqtest::CaptureWindowPng(mini->m_hWnd, TestFolder() + L"simulator_menubar_floating_wrapped.png"));
  // The width was kept: the floating size asked again comes out the same.
  const CSize again = frame->bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
  EXPECT_EQ(wrapped.cx, again.cx);
  EXPECT_EQ(wrapped.cy, again.cy);

  frame->DockControlBar(&frame->bar, AFX_IDW_DOCKBAR_TOP);
  vqtest::PumpFor(300);
  EXPECT_FALSE(frame->bar.IsFloating());
  EXPECT_EQ(frame->m_hWnd, frame->bar.GetTopLevelParent()->m_hWnd) << "docked back in the frame";
  frame->DestroyWindow();
}

// A right-to-left frame shows the bar's buttons from its right end.
TEST(MenuBarDocking, ARightToLeftBarShowsItsButtonsFromTheRight) {
  BarFrame* frame = MakeFrame(600, 300);
  ASSERT_NE(nullptr, frame);
  const CRect bar = WindowRectOf(frame->bar);
  const CRect leftEnd(bar.left + 10, bar.top, bar.left + bar.Width() / 3, bar.bottom);
  const CRect rightEnd(bar.right - bar.Width() / 3, bar.top, bar.right - 10, bar.bottom);
  EXPECT_GT(DarkPixels(leftEnd), 20) << "left to right, the texts are at the left";
  EXPECT_EQ(0, DarkPixels(rightEnd));
  frame->ModifyStyleEx(0, WS_EX_LAYOUTRTL);  // the frame's hook tells the bar
  frame->bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
  vqtest::PumpFor(300);
  EXPECT_TRUE(frame->bar.GetExStyle() & WS_EX_LAYOUTRTL);
  EXPECT_GT(DarkPixels(rightEnd), 20) << "right to left, the texts are at the right";
  EXPECT_EQ(0, DarkPixels(leftEnd));
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame->m_hWnd, TestFolder() + L"simulator_menubar_rtl.png"));
  // A button's popup opens under it, its right edge at the button's.
  const CRect run = frame->bar.ItemAt(1).rect;  // mirrored on the screen
  CRect runOnScreen = run;
  frame->bar.ClientToScreen(&runOnScreen);
  runOnScreen.NormalizeRect();
  RECT popup = {0, 0, 0, 0};
  vqtest::CallLater(400, [&] {
    HWND menu = vqtest::FindWindowBy(vqtest::WindowQuery{L"#32768", L""});
    if (menu) ::GetWindowRect(menu, &popup);
    ::EndMenu();
  });
  frame->bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(run.CenterPoint().x, run.CenterPoint().y));
  vqtest::PumpFor(300);
  EXPECT_GT(popup.bottom, popup.top) << "the popup did not open";
  EXPECT_LE(std::abs(popup.right - runOnScreen.right), 2) << popup.right << " " << runOnScreen.right;
  EXPECT_GE(popup.top, runOnScreen.bottom - 1);
  frame->DestroyWindow();
}

// Wherever the bar docks or floats, the dock site hides no part of its
// items: the bar's client area lies inside the site's (the site lays its
// bars a border's width over its own edges).
TEST(MenuBarDocking, NoSideOfTheItemsLiesUnderTheDockSitesEdge) {
  BarFrame* frame = MakeFrame(600, 400);
  ASSERT_NE(nullptr, frame);
  struct Case {
    UINT site;  // 0: floating
    const char* name;
  } const cases[] = {
      {AFX_IDW_DOCKBAR_TOP, "top"},     {AFX_IDW_DOCKBAR_BOTTOM, "bottom"}, {AFX_IDW_DOCKBAR_LEFT, "left"},
      {AFX_IDW_DOCKBAR_RIGHT, "right"}, {0, "floating"},
  };
  for (const Case& c : cases) {
    if (c.site) frame->DockControlBar(&frame->bar, c.site);
    else frame->FloatControlBar(&frame->bar, CPoint(200, 300));
    frame->RecalcLayout();
    if (CFrameWnd* mini = frame->bar.GetParentFrame()) mini->RecalcLayout();
    vqtest::PumpFor(300);
    CRect items, site;
    frame->bar.GetClientRect(&items);
    frame->bar.ClientToScreen(&items);
    CWnd* parent = frame->bar.GetParent();
    ASSERT_NE(nullptr, parent) << c.name;
    parent->GetClientRect(&site);
    parent->ClientToScreen(&site);
    ASSERT_FALSE(items.IsRectEmpty()) << c.name;
    EXPECT_GE(items.left, site.left) << c.name;
    EXPECT_GE(items.top, site.top) << c.name;
    EXPECT_LE(items.right, site.right) << c.name;
    EXPECT_LE(items.bottom, site.bottom) << c.name;
  }
  frame->DestroyWindow();
}
