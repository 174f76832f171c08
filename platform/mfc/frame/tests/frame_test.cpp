// A top-level frame: loading from resources, the bar layout around the view,
// delayed layout and delayed show, toggling bars by command, the status bar's
// panes, and keys of owned windows.
#include <gtest/gtest.h>
#include "frame_test_util.h"

using namespace frametest;

namespace {

// A bar along the top, 30 pixels high.
class CTopBar : public CControlBar {
 public:
  int updates = 0;
  // Stretched, the bar asks for far more width than a client area has; the layout cuts that to the
  // client width, which the tests see as CRect(0, 0, client.right, 30). The height of 30 is what
  // puts the view's top at 30.
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override { return CSize(stretch ? 32767 : 120, horz ? 30 : 200); }
  // Counts just the updates that name a frame, so a rise after RunIdle shows that the frame passed
  // itself along.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL) override {
    if (target) updates++;
  }
  CButton m_button;
  // The side is set before the window exists, so the frame's first layout already finds a top bar.
  // The button is a child of the bar and not of the frame, so its WM_COMMAND arrives at the bar
  // first.
  BOOL Create(CWnd* parent) {
    m_dwStyle = CBRS_TOP;
    return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, IDW_TEST_TOPBAR) &&
           m_button.Create(L"K", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(2, 2, 40, 26), this, ID_K_FRAME);
  }
};

class CPlainView : public CView {
  DECLARE_DYNCREATE(CPlainView)
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

class CLayoutFrame : public CFrameWnd {
 public:
  CTopBar m_topBar;
  CStatusBar m_statusBar;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // The base call comes first because it builds the view from the create context. A result of -1
    // from here makes the window creation fail, and LoadFrame with it.
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_LINE};
    if (!m_topBar.Create(this) || !m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 2)) return -1;
    return 0;
  }
  afx_msg void OnFrameKey() { Note(L"key-frame"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLayoutFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_K_FRAME, &CLayoutFrame::OnFrameKey)
END_MESSAGE_MAP()

CRect ChildRect(CWnd* parent, CWnd* child) {
  CRect r;
  child->GetWindowRect(&r);
  // Screen coordinates become the parent's client coordinates, so the result compares directly
  // with the client rectangle and with the rectangles of the other bars.
  parent->ScreenToClient(&r);
  return r;
}

class FrameLayout : public ::testing::Test {
 protected:
  CLayoutFrame* frame = nullptr;
  CView* view = nullptr;
  // Kept apart from the pointer because the frame object deletes itself with its window; after
  // that, only the handle can still be asked about.
  HWND hFrame = nullptr;

  void SetUp() override {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPlainView);
    frame = new CLayoutFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
    hFrame = frame->m_hWnd;
    frame->SetWindowPos(nullptr, 30, 30, 600, 400, SWP_NOZORDER);
    // With no active view yet, this makes the first pane's view the active one, which is why
    // GetActiveView comes after it. TRUE makes the frame visible, and the IsWindowVisible checks
    // depend on that.
    frame->InitialUpdateFrame(nullptr, TRUE);
    view = frame->GetActiveView();
    g_log.clear();
  }
  void TearDown() override {
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    // A quit message left in the thread's queue could end the message pump of a later test.
    DrainQuit();
    AfxDeleteTempMaps();
  }
  CRect Client() {
    CRect r;
    frame->GetClientRect(&r);
    return r;
  }
};

TEST_F(FrameLayout, LoadFrameTakesTitleMenuAndAcceleratorsFromItsResource) {
  CString title;
  frame->GetWindowText(title);
  EXPECT_EQ(CString(L"Frame Test"), title);  // no document: the frame's own title
  EXPECT_NE(nullptr, ::GetMenu(hFrame));
  EXPECT_EQ(::GetMenu(hFrame), frame->m_hMenuDefault);
  EXPECT_NE(nullptr, frame->m_hAccelTable);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(AFX_IDW_PANE_FIRST, view->GetDlgCtrlID());
}

TEST(FrameTitle, AFrameWithoutAddToTitleShowsItsResourceTitleWhole) {
  auto* frame = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW));
  CString title;
  frame->GetWindowText(title);
  EXPECT_EQ(CString(L"Frame Test"), title);
  frame->DestroyWindow();
  DrainQuit();
}

TEST_F(FrameLayout, BarsTakeTheirSidesAndTheViewGetsTheRest) {
  CRect client = Client();
  CRect top = ChildRect(frame, &frame->m_topBar);
  CRect status = ChildRect(frame, &frame->m_statusBar);
  CRect pane = ChildRect(frame, view);
  EXPECT_EQ(CRect(0, 0, client.right, 30), top);
  EXPECT_EQ(client.bottom, status.bottom);
  EXPECT_EQ(client.Width(), status.Width());
  EXPECT_GT(status.Height(), 10);
  EXPECT_EQ(CRect(0, 30, client.right, status.top), pane);
  // A resize lays out again.
  frame->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
  client = Client();
  EXPECT_EQ(CRect(0, 30, client.right, ChildRect(frame, &frame->m_statusBar).top), ChildRect(frame, view));
}

TEST_F(FrameLayout, DelayedShowAndLayoutWaitForTheIdleUpdate) {
  frame->ShowControlBar(&frame->m_topBar, FALSE, TRUE);
  EXPECT_TRUE(frame->m_topBar.IsWindowVisible()) << "nothing happens before the idle update";
  EXPECT_EQ(30, ChildRect(frame, view).top);
  // IsVisible already counts the pending hide, while IsWindowVisible above still reports the
  // window as it stands.
  EXPECT_FALSE(frame->m_topBar.IsVisible());
  RunIdle();
  EXPECT_FALSE(frame->m_topBar.IsWindowVisible());
  EXPECT_EQ(0, ChildRect(frame, view).top);
  // The bars are updated at idle time through the frame.
  frame->m_topBar.ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  int before = frame->m_topBar.updates;
  RunIdle();
  EXPECT_GT(frame->m_topBar.updates, before);
}

TEST_F(FrameLayout, BarCommandsToggleTheBarAndItsCheckMark) {
  HMENU viewMenu = ::GetSubMenu(::GetMenu(hFrame), 1);
  struct Case {
    UINT id;
    CControlBar* bar;
  } cases[] = {{ID_VIEW_STATUS_BAR, &frame->m_statusBar}, {IDW_TEST_TOPBAR, &frame->m_topBar}};
  for (const Case& c : cases) {
    frame->SendMessage(WM_COMMAND, c.id);
    EXPECT_FALSE(c.bar->IsWindowVisible()) << c.id;
    // Check marks are refreshed when a popup opens, so the test sends that message itself, with
    // the popup's position 1 and FALSE for the window menu flag.
    frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)viewMenu, MAKELPARAM(1, FALSE));
    EXPECT_FALSE(::GetMenuState(viewMenu, c.id, MF_BYCOMMAND) & MF_CHECKED);
    frame->SendMessage(WM_COMMAND, c.id);
    EXPECT_TRUE(c.bar->IsWindowVisible());
    frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)viewMenu, MAKELPARAM(1, FALSE));
    EXPECT_TRUE(::GetMenuState(viewMenu, c.id, MF_BYCOMMAND) & MF_CHECKED);
  }
  // With the status bar hidden, the view reaches the bottom.
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_EQ(Client().bottom, ChildRect(frame, view).bottom);
}

TEST_F(FrameLayout, StatusBarPanesKeepTheirTextsWidthsAndIds) {
  CStatusBar& bar = frame->m_statusBar;
  ASSERT_EQ(2, bar.GetCount());
  EXPECT_EQ(1, bar.CommandToIndex(ID_INDICATOR_LINE));
  EXPECT_EQ(-1, bar.CommandToIndex(12345));
  EXPECT_EQ(CString(L"Ln 00000"), bar.GetPaneText(1));  // the indicator's own string
  UINT id = 0, style = 0;
  int width = 0;
  bar.GetPaneInfo(0, id, style, width);
  EXPECT_EQ((UINT)ID_SEPARATOR, id);
  EXPECT_TRUE(style & SBPS_STRETCH);
  // The stretching pane takes what the fixed one leaves.
  CRect fixed, stretching;
  bar.GetItemRect(1, &fixed);
  bar.GetItemRect(0, &stretching);
  EXPECT_GT(stretching.Width(), fixed.Width());
  // The window text is pane 0.
  bar.SetWindowText(L"message");
  EXPECT_EQ(CString(L"message"), bar.GetPaneText(0));
  CString text;
  bar.GetWindowText(text);
  EXPECT_EQ(CString(L"message"), text);
  const UINT missing[] = {ID_SEPARATOR, 54321};
  EXPECT_FALSE(bar.SetIndicators(missing, 2)) << "an indicator without a string is reported";
}

TEST_F(FrameLayout, CommandsOfABarsControlsGoToTheBarsOwner) {
  // BM_CLICK makes the button send BN_CLICKED to its parent, the bar. That code is 0, as is
  // CN_COMMAND, so the frame's plain ON_COMMAND entry matches once the bar passes the message on.
  frame->m_topBar.m_button.SendMessage(BM_CLICK);
  EXPECT_EQ(std::vector<std::wstring>{L"key-frame"}, g_log);
}

TEST_F(FrameLayout, AcceleratorsWorkFromWindowsTheFrameOwns) {
  // A modeless popup owned by the frame (as a floating pane would be).
  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, L"owned", WS_POPUP | WS_VISIBLE | WS_CAPTION, 700, 100, 200, 100, hFrame,
                             nullptr));
  ::SetForegroundWindow(popup.m_hWnd);
  popup.SetFocus();
  vqtest::PumpFor(100);
  // Set just for the key and cleared before the fixture destroys the frame, so the application is
  // not left with a pointer to a deleted window.
  App().m_pMainWnd = frame;
  vqtest::SendKey('K', false, true);
  EXPECT_TRUE(PumpLayerUntil([] { return !g_log.empty(); }, 3000));
  EXPECT_EQ(std::vector<std::wstring>{L"key-frame"}, g_log);
  App().m_pMainWnd = nullptr;
  // Destroyed before its owner: an owned window goes down with its owner, and by TearDown this
  // stack object has already gone.
  popup.DestroyWindow();
}

}  // namespace
