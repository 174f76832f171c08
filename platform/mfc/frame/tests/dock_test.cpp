// Classic docking on a real frame: bars on the four sides and one floating,
// rows wrapped to the side's length, drags by mouse messages and by the
// system's pointer, toggling by double clicks, the floating frame's close.
#include <gtest/gtest.h>
#include "frame_test_util.h"
#include <algorithm>

using namespace frametest;

namespace {

const UINT kTopBar = 0xE840, kBottomBar = 0xE841, kLeftBar = 0xE842, kRightBar = 0xE843, kFloatBar = 0xE844,
           kRowBar2 = 0xE845, kRowBar3 = 0xE846;

// A bar of fixed size: `length` along its side, `thickness` across.
class CTestBar : public CControlBar {
 public:
  int length = 120;
  int thickness = 24;
  int frameUpdates = 0;  // idle updates routed through a frame
  CButton button;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL) override {
    if (target && !target->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) frameUpdates++;
  }
  CSize CalcFixedLayout(BOOL, BOOL horz) override {
    return horz ? CSize(length, thickness) : CSize(thickness, length);
  }
  // A face of its own and its title, for the screenshots.
  void DoPaint(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(200, 220, 255));
    dc->Draw3dRect(&r, RGB(90, 110, 160), RGB(90, 110, 160));
    CString title;
    GetWindowText(title);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(title, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  BOOL Create(CWnd* parent, UINT id, int len, int thick) {
    length = len;
    thickness = thick;
    m_dwStyle = CBRS_TOP;
    CString title;
    title.Format(L"Bar %u", id - kTopBar);
    if (!CWnd::Create(nullptr, title, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id)) return FALSE;
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
  }
};

// A bar whose floating width follows the length asked for, in steps of 10.
class CSizingBar : public CTestBar {
 public:
  int width = 150;
  CSize CalcDynamicLayout(int length, DWORD mode) override {
    if (!(mode & LM_HORZ) || (mode & (LM_HORZDOCK | LM_VERTDOCK))) return CTestBar::CalcFixedLayout(FALSE, (mode & LM_HORZ) != 0);
    int w = (length > 0 && !(mode & (LM_MRUWIDTH | LM_LENGTHY))) ? std::max(50, length / 10 * 10) : width;
    if (mode & LM_COMMIT) width = w;
    return CSize(w, 30);
  }
};

// A bar of dynamic size that shares its row's length with the other bars
// like it and lines the row up itself: from 2 pixels before the side, each bar
// 2 pixels before the end of the one before, a bar of the top side that it
// moves also 2 pixels up. Having moved a bar it asks for another layout.
class CRowSharingBar : public CTestBar {
 public:
  int aligned = 0;  // layouts in which it moved a bar of its row
  CSize CalcDynamicLayout(int asked, DWORD mode) override {
    if ((mode & LM_HORZDOCK) && asked == -1 && m_pDockBar && !IsFloating() && FirstOfRow()) ShareRow();
    return CSize(length, thickness);
  }

 private:
  static CRowSharingBar* Sharing(CControlBar* bar) { return dynamic_cast<CRowSharingBar*>(bar); }
  std::vector<CControlBar*> Row() const {
    CPtrArray row;
    m_pDockBar->GetRowBars(const_cast<CRowSharingBar*>(this), row);
    std::vector<CControlBar*> visible;
    for (INT_PTR i = 0; i < row.GetSize(); i++)
      if (static_cast<CControlBar*>(row[i])->IsVisible()) visible.push_back(static_cast<CControlBar*>(row[i]));
    return visible;
  }
  bool FirstOfRow() const {
    for (CControlBar* bar : Row())
      if (Sharing(bar)) return bar == this;
    return false;
  }
  int LengthOf(CControlBar* bar) const {
    if (CRowSharingBar* s = Sharing(bar)) return s->length;
    CRect r;
    bar->GetWindowRect(&r);
    return r.Width();
  }
  void ShareRow() {
    CDockBar* dock = m_pDockBar;
    CRect area = dock->m_rectLayout;
    if (area.IsRectEmpty()) dock->GetClientRect(&area);
    int spare = area.Width() + 2;
    std::vector<CRowSharingBar*> sharing;
    for (CControlBar* bar : Row()) {
      spare -= LengthOf(bar) - 2;
      if (CRowSharingBar* s = Sharing(bar)) sharing.push_back(s);
    }
    for (bool changed = true; spare != 0 && changed;) {  // a pixel at a time, none below 8
      changed = false;
      for (CRowSharingBar* s : sharing) {
        if (spare == 0 || (spare < 0 && s->length <= 8)) continue;
        int step = spare > 0 ? 1 : -1;
        s->length += step;
        spare -= step;
        changed = true;
      }
    }
    int pos = -2;
    bool moved = false;
    for (CControlBar* bar : Row()) {
      CRect r;
      bar->GetWindowRect(&r);
      dock->ScreenToClient(&r);
      int w = LengthOf(bar);
      if (r.left != pos) {
        int up = dock->GetDlgCtrlID() == AFX_IDW_DOCKBAR_TOP ? 2 : 0;
        bar->SetWindowPos(nullptr, pos, r.top - up, w, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        moved = true;
      }
      pos += w - 2;
    }
    if (!moved) return;
    aligned++;
    if (m_pDockSite) m_pDockSite->DelayRecalcLayout();
  }
};

class CDockView : public CView {
  DECLARE_DYNCREATE(CDockView)
};
IMPLEMENT_DYNCREATE(CDockView, CView)

class CDockFrame : public CFrameWnd {
 public:
  CTestBar top, bottom, left, right, floating, row2, row3;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    if (!top.Create(this, kTopBar, 200, 24) || !bottom.Create(this, kBottomBar, 150, 24) ||
        !left.Create(this, kLeftBar, 100, 30) || !right.Create(this, kRightBar, 80, 40) ||
        !floating.Create(this, kFloatBar, 120, 24))
      return -1;
    DockControlBar(&top, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&bottom, AFX_IDW_DOCKBAR_BOTTOM);
    DockControlBar(&left, AFX_IDW_DOCKBAR_LEFT);
    DockControlBar(&right, AFX_IDW_DOCKBAR_RIGHT);
    FloatControlBar(&floating, CPoint(700, 120));
    return 0;
  }
  afx_msg void OnBarButton() { Note(L"frame"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDockFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_K_FRAME, &CDockFrame::OnBarButton)
END_MESSAGE_MAP()

class Docking : public ::testing::Test {
 protected:
  CDockFrame* frame = nullptr;
  HWND hFrame = nullptr;

  void SetUp() override {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDockView);
    frame = new CDockFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    hFrame = frame->m_hWnd;
    frame->SetWindowPos(nullptr, 20, 20, 640, 440, SWP_NOZORDER);
    frame->InitialUpdateFrame(nullptr, TRUE);
    ::SetForegroundWindow(hFrame);
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    vqtest::PumpFor(20);
    DrainQuit();
    AfxDeleteTempMaps();
  }
  CRect InFrame(CWnd* wnd) {
    CRect r;
    wnd->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  }
  CRect Client() {
    CRect r;
    frame->GetClientRect(&r);
    return r;
  }
  CDockBar* DockBar(UINT id) { return DYNAMIC_DOWNCAST(CDockBar, frame->GetControlBar(id)); }
  UINT SideOf(CControlBar& bar) {
    if (!bar.m_pDockBar) return 0;
    return bar.IsFloating() ? AFX_IDW_DOCKBAR_FLOAT : (UINT)bar.m_pDockBar->GetDlgCtrlID();
  }
  // A drag of bar driven by mouse messages: the press at `from` (bar client
  // coordinates), moves to the screen points, and then `finish` (a button
  // release, or a key that ends the loop). Keys pressed before the moves go first.
  void DragByMessages(CControlBar& bar, CPoint from, const std::vector<CPoint>& screenPoints, UINT finishKey = 0,
                      UINT keyBefore = 0) {
    HWND h = bar.m_hWnd;
    if (keyBefore) ::PostMessageW(h, WM_KEYDOWN, keyBefore, 0);
    for (CPoint p : screenPoints) {
      POINT c = p;
      ::ScreenToClient(h, &c);
      vqtest::PostMouse(h, WM_MOUSEMOVE, c, MK_LBUTTON);
    }
    if (finishKey) {
      ::PostMessageW(h, WM_KEYDOWN, finishKey, 0);
    } else {
      POINT c = screenPoints.back();
      ::ScreenToClient(h, &c);
      vqtest::PostMouse(h, WM_LBUTTONUP, c);
    }
    if (keyBefore) ::PostMessageW(h, WM_KEYUP, keyBefore, 0);  // left for after the loop
    ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  }
  CPoint FrameToScreen(CPoint p) {
    frame->ClientToScreen(&p);
    return p;
  }
};

TEST_F(Docking, FourSidesTakeTheirBarsAndOneBarFloats) {
  CRect c = Client();
  const int w = c.Width(), h = c.Height();
  struct Expect {
    const wchar_t* what;
    CWnd* wnd;
    CRect rect;
  } expects[] = {
      // Each row starts 2 pixels before its side; the top side's bars sit 2
      // pixels up, the top side as thick as what shows of them.
      {L"top dock bar", DockBar(AFX_IDW_DOCKBAR_TOP), CRect(0, 0, w, 22)},
      {L"top bar", &frame->top, CRect(-2, -2, 198, 22)},
      {L"bottom dock bar", DockBar(AFX_IDW_DOCKBAR_BOTTOM), CRect(0, h - 24, w, h)},
      {L"bottom bar", &frame->bottom, CRect(-2, h - 24, 148, h)},
      {L"left dock bar", DockBar(AFX_IDW_DOCKBAR_LEFT), CRect(0, 22, 30, h - 24)},
      {L"left bar", &frame->left, CRect(0, 20, 30, 120)},
      {L"right dock bar", DockBar(AFX_IDW_DOCKBAR_RIGHT), CRect(w - 40, 22, w, h - 24)},
      {L"right bar", &frame->right, CRect(w - 40, 20, w, 100)},
      {L"view", frame->GetActiveView(), CRect(30, 22, w - 40, h - 24)},
  };
  for (const Expect& e : expects) {
    ASSERT_NE(nullptr, e.wnd) << CStringA(e.what).GetString();
    EXPECT_EQ(e.rect, InFrame(e.wnd)) << CStringA(e.what).GetString();
  }
  EXPECT_EQ((DWORD)CBRS_ALIGN_LEFT, frame->left.m_dwStyle & CBRS_ALIGN_ANY);

  // The floating bar: in a mini frame of its size at the point asked for.
  CControlBar& f = frame->floating;
  EXPECT_TRUE(f.IsFloating());
  auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, f.GetParentFrame());
  ASSERT_NE(nullptr, mini);
  EXPECT_TRUE(mini->IsWindowVisible());
  EXPECT_EQ(hFrame, ::GetWindow(mini->m_hWnd, GW_OWNER));
  EXPECT_FALSE(mini->GetStyle() & (WS_THICKFRAME | MFS_4THICKFRAME)) << "a bar of fixed size";
  CRect mr, client;
  mini->GetWindowRect(&mr);
  mini->GetClientRect(&client);
  EXPECT_EQ(CPoint(700, 120), mr.TopLeft());
  // The bar's 2-pixel border lies outside the client all round.
  EXPECT_EQ(CSize(116, 20), client.Size());
  CRect inClient;
  f.GetWindowRect(&inClient);
  mini->ScreenToClient(&inClient);
  EXPECT_EQ(CRect(-2, -2, 118, 22), inClient);
  CString caption;
  mini->GetWindowText(caption);
  EXPECT_EQ(CString(L"Bar 4"), caption);
  EXPECT_EQ(&f, frame->GetControlBar(kFloatBar)) << "a floating bar is still found by its id";
  EXPECT_EQ(1, DockBar(AFX_IDW_DOCKBAR_TOP)->GetDockedCount());
}

TEST_F(Docking, CommandsAndIdleUpdatesOfDockedAndFloatingBarsReachTheFrame) {
  for (CTestBar* bar : {&frame->top, &frame->floating}) {
    ASSERT_TRUE(bar->button.Create(L"K", WS_CHILD | WS_VISIBLE, CRect(2, 2, 20, 20), bar, ID_K_FRAME));
    g_log.clear();
    bar->button.SendMessage(BM_CLICK);
    EXPECT_EQ(std::vector<std::wstring>{L"frame"}, g_log) << (bar == &frame->top ? "docked" : "floating");
    bar->frameUpdates = 0;
    App().m_pMainWnd = frame;
    RunIdle();
    App().m_pMainWnd = nullptr;
    EXPECT_GT(bar->frameUpdates, 0) << (bar == &frame->top ? "docked" : "floating");
  }
}

TEST_F(Docking, ADelayedHideOfADockedBarFreesItsSideAtTheIdleUpdate) {
  frame->ShowControlBar(&frame->top, FALSE, TRUE);
  EXPECT_EQ(22, InFrame(DockBar(AFX_IDW_DOCKBAR_TOP)).Height()) << "nothing before the idle update";
  RunIdle();
  EXPECT_FALSE(frame->top.IsWindowVisible());
  EXPECT_EQ(0, InFrame(DockBar(AFX_IDW_DOCKBAR_TOP)).Height());
  EXPECT_EQ(0, InFrame(frame->GetActiveView()).top);
  frame->SendMessage(WM_COMMAND, kTopBar);  // the bar's own command shows it again
  EXPECT_TRUE(frame->top.IsWindowVisible());
  EXPECT_EQ(22, InFrame(frame->GetActiveView()).top);
}

TEST_F(Docking, ClosingTheFloatingFrameHidesTheBarAndItsCommandShowsItAgain) {
  auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, frame->floating.GetParentFrame());
  ASSERT_NE(nullptr, mini);
  wchar_t text[32] = {};
  ::GetMenuStringW(::GetSystemMenu(mini->m_hWnd, FALSE), SC_CLOSE, text, 32, MF_BYCOMMAND);
  EXPECT_STREQ(L"&Hide", text);
  mini->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(mini->m_hWnd)) << "close hides, it does not destroy";
  EXPECT_FALSE(mini->IsWindowVisible());
  EXPECT_FALSE(frame->floating.IsWindowVisible());
  frame->SendMessage(WM_COMMAND, kFloatBar);
  EXPECT_TRUE(frame->floating.IsWindowVisible());
  EXPECT_TRUE(mini->IsWindowVisible());
}

TEST_F(Docking, ARowLongerThanItsSideWrapsOntoFurtherLines) {
  ASSERT_TRUE(frame->row2.Create(frame, kRowBar2, 100, 24));
  ASSERT_TRUE(frame->row3.Create(frame, kRowBar3, 100, 24));
  CTestBar* bars[3] = {&frame->top, &frame->row2, &frame->row3};
  // The three bars into one row of a side, each where the one before ends
  // (less the 2 pixels neighbours overlap by).
  auto intoOneRow = [&](UINT side) {
    frame->DockControlBar(bars[0], side);
    for (int i = 1; i < 3; i++) {
      CRect r;
      bars[i - 1]->GetWindowRect(&r);
      if (side == AFX_IDW_DOCKBAR_TOP) r.OffsetRect(r.Width() - 2, 0);
      else r.OffsetRect(0, r.Height() - 2);
      frame->DockControlBar(bars[i], side, &r);
    }
  };
  struct Case {
    UINT side;
    int space;  // the side's length: the client width, or the height between top and bottom
    int lengths[3];
    int thicknesses[3];
    CPoint at[3];  // in the dock bar
    int dockThickness;
  } cases[] = {
      // A row starts 2 pixels before the side and each bar 2 pixels before the
      // end of the one before; a bar fits while it ends at most 2 past the side. The
      // top side's first line sits 2 pixels up, the side as thick as its lines show.
      {AFX_IDW_DOCKBAR_TOP, 600, {200, 200, 150}, {24, 24, 24}, {{-2, -2}, {196, -2}, {394, -2}}, 22},
      // 200 + 200 + 150 less the two overlaps ends at 544: within the side of 542
      // and the 2 pixels the last bar may hang over its end; butted it would wrap.
      {AFX_IDW_DOCKBAR_TOP, 542, {200, 200, 150}, {24, 24, 24}, {{-2, -2}, {196, -2}, {394, -2}}, 22},
      {AFX_IDW_DOCKBAR_TOP, 600, {250, 250, 250}, {24, 24, 24}, {{-2, -2}, {246, -2}, {-2, 22}}, 46},
      {AFX_IDW_DOCKBAR_TOP, 400, {250, 250, 250}, {24, 24, 24}, {{-2, -2}, {-2, 22}, {-2, 46}}, 70},
      {AFX_IDW_DOCKBAR_TOP, 800, {250, 250, 250}, {24, 24, 24}, {{-2, -2}, {246, -2}, {494, -2}}, 22},
      {AFX_IDW_DOCKBAR_TOP, 600, {250, 250, 250}, {24, 30, 20}, {{-2, -2}, {246, -2}, {-2, 28}}, 48},
      {AFX_IDW_DOCKBAR_TOP, 500, {300, 150, 100}, {24, 24, 24}, {{-2, -2}, {296, -2}, {-2, 22}}, 46},
      {AFX_IDW_DOCKBAR_LEFT, 300, {150, 150, 150}, {30, 30, 30}, {{0, -2}, {0, 146}, {30, -2}}, 60},
      {AFX_IDW_DOCKBAR_LEFT, 500, {150, 150, 150}, {30, 20, 30}, {{0, -2}, {0, 146}, {0, 294}}, 30},
      {AFX_IDW_DOCKBAR_LEFT, 250, {100, 100, 100}, {30, 40, 20}, {{0, -2}, {0, 146}, {40, -2}}, 60},
  };
  intoOneRow(AFX_IDW_DOCKBAR_TOP);
  UINT side = AFX_IDW_DOCKBAR_TOP;
  for (const Case& c : cases) {
    if (c.side != side) {  // the left bar makes way: hidden, its row takes no room and no drop
      frame->ShowControlBar(&frame->left, FALSE, FALSE);
      intoOneRow(c.side);
      side = c.side;
    }
    for (int i = 0; i < 3; i++) {
      bars[i]->length = c.lengths[i];
      bars[i]->thickness = c.thicknesses[i];
    }
    BOOL horz = side == AFX_IDW_DOCKBAR_TOP;
    CRect w;
    frame->GetWindowRect(&w);
    CSize extra(w.Width() - Client().Width(), w.Height() - Client().Height());
    CSize client = horz ? CSize(c.space, 300) : CSize(500, c.space + 24);  // 24: the bottom bar
    frame->SetWindowPos(nullptr, 0, 0, client.cx + extra.cx, client.cy + extra.cy, SWP_NOMOVE | SWP_NOZORDER);
    frame->RecalcLayout();
    ASSERT_EQ(client, Client().Size());
    CDockBar* dock = DockBar(side);
    std::string what = (horz ? "top " : "left ") + std::to_string(c.space);
    for (int i = 0; i < 3; i++) {
      CRect r;
      bars[i]->GetWindowRect(&r);
      dock->ScreenToClient(&r);
      EXPECT_EQ(c.at[i], r.TopLeft()) << what << " bar " << i;
      EXPECT_EQ(horz ? CSize(c.lengths[i], c.thicknesses[i]) : CSize(c.thicknesses[i], c.lengths[i]), r.Size())
          << what << " bar " << i;
    }
    CRect dockRect = InFrame(dock), view = InFrame(frame->GetActiveView());
    EXPECT_EQ(c.dockThickness, horz ? dockRect.Height() : dockRect.Width()) << what;
    EXPECT_EQ(c.dockThickness, horz ? view.top : view.left) << what;
    CPtrArray row;
    dock->GetRowBars(&frame->row3, row);
    EXPECT_EQ(3, row.GetSize()) << what << ": wrapping is layout only, the three stay one row";
  }
}

TEST_F(Docking, BarsThatLineUpTheirOwnRowShareItWithoutWrapOrRepeatedLayout) {
  CRowSharingBar a, b;
  ASSERT_TRUE(a.Create(frame, kRowBar2, 100, 24));
  ASSERT_TRUE(b.Create(frame, kRowBar3, 100, 24));
  for (CRowSharingBar* bar : {&a, &b}) bar->SetBarStyle(bar->GetBarStyle() | CBRS_SIZE_DYNAMIC);
  frame->ShowControlBar(&frame->top, FALSE, FALSE);  // the top side to themselves
  frame->DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
  CRect drop;
  a.GetWindowRect(&drop);
  drop.OffsetRect(drop.Width() - 2, 0);
  frame->DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &drop);
  CDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  auto inDock = [&](CWnd& bar) {
    CRect r;
    bar.GetWindowRect(&r);
    dock->ScreenToClient(&r);
    return r;
  };
  auto settles = [&](const char* what) {
    for (int i = 0; i < 3; i++) RunIdle();  // the layouts the bars asked for
    int moves = a.aligned + b.aligned;
    for (int i = 0; i < 4; i++) RunIdle();
    EXPECT_EQ(moves, a.aligned + b.aligned) << what << ": the dock bar keeps the places the bars chose";
  };
  settles("two bars");
  const int side = InFrame(dock).Width();
  CRect ra = inDock(a), rb = inDock(b);
  EXPECT_EQ(CRect(-2, -2, -2 + a.length, 22), ra);
  EXPECT_EQ(CRect(ra.right - 2, -2, side + 2, 22), rb) << "one line, 2 pixels over each end of the side";
  EXPECT_EQ(22, InFrame(dock).Height()) << "one line";

  frame->ShowControlBar(&b, FALSE, FALSE);
  settles("one bar");
  EXPECT_EQ(CRect(-2, -2, side + 2, 22), inDock(a)) << "alone, 2 pixels over each end";
}

// A right-to-left dock site lays its rows out from its right end: a bar
// dropped just left of another on the screen comes after it, along the row
// on the top side, as the next row on the left side.
TEST_F(Docking, ABarDroppedIntoAMirroredDockSiteIsPlacedByTheSitesOwnOrder) {
  struct Case {
    const char* what;
    UINT side;
    CTestBar* sideBar;  // the frame's own bar of that side, hidden
    bool sameRow;
  } cases[] = {{"top side", AFX_IDW_DOCKBAR_TOP, &frame->top, true},
               {"left side", AFX_IDW_DOCKBAR_LEFT, &frame->left, false}};
  for (const Case& c : cases) {
    CTestBar a, b;
    ASSERT_TRUE(a.Create(frame, kRowBar2, 100, 24));
    ASSERT_TRUE(b.Create(frame, kRowBar3, 100, 24));
    CDockBar* dock = DockBar(c.side);
    dock->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    frame->ShowControlBar(c.sideBar, FALSE, FALSE);
    frame->DockControlBar(&a, c.side);
    frame->RecalcLayout();
    CRect ra;
    a.GetWindowRect(&ra);
    CRect drop = ra;
    drop.OffsetRect(-(ra.Width() - 2), 0);  // just left of a on the screen
    frame->DockControlBar(&b, c.side, &drop);
    frame->RecalcLayout();
    CPtrArray row;
    dock->GetRowBars(&a, row);
    EXPECT_LT(dock->FindBar(&a), dock->FindBar(&b)) << c.what << ": b comes after a";
    EXPECT_EQ(c.sameRow ? 2 : 1, (int)row.GetSize()) << c.what;
    CRect rb;
    a.GetWindowRect(&ra);
    b.GetWindowRect(&rb);
    EXPECT_LE(rb.right, ra.left + 2) << c.what << ": b stays left of a on the screen";
    a.DestroyWindow();
    b.DestroyWindow();
  }
}

TEST_F(Docking, DockingAtASideTheBarsStyleForbidsFloatsIt) {
  frame->left.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  frame->DockControlBar(&frame->left, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ((UINT)AFX_IDW_DOCKBAR_FLOAT, SideOf(frame->left));
  ASSERT_NE(nullptr, frame->left.GetParentFrame());
  EXPECT_TRUE(frame->left.GetParentFrame()->IsWindowVisible());
  EXPECT_EQ(0, DockBar(AFX_IDW_DOCKBAR_LEFT)->GetDockedCount());
  EXPECT_EQ(1, DockBar(AFX_IDW_DOCKBAR_RIGHT)->GetDockedCount()) << "only the right bar";
}

TEST_F(Docking, DragsByMouseMessagesDockFloatOrCancel) {
  CRect c = Client();
  struct Case {
    const wchar_t* name;
    CPoint target;  // frame client coordinates of the pointer at the end
    UINT keyBefore;
    UINT finishKey;
    UINT side;  // where the top bar ends up
    DWORD dockStyle = CBRS_ALIGN_ANY;
  } cases[] = {
      {L"to the left edge", CPoint(4, c.Height() / 2), 0, 0, AFX_IDW_DOCKBAR_LEFT},
      {L"to the right edge", CPoint(c.Width() - 4, c.Height() / 2), 0, 0, AFX_IDW_DOCKBAR_RIGHT},
      {L"to the bottom edge", CPoint(300, c.Height() - 4), 0, 0, AFX_IDW_DOCKBAR_BOTTOM},
      {L"to the middle", CPoint(300, c.Height() / 2), 0, 0, AFX_IDW_DOCKBAR_FLOAT},
      {L"with Ctrl to the left edge", CPoint(4, c.Height() / 2), VK_CONTROL, 0, AFX_IDW_DOCKBAR_FLOAT},
      {L"cancelled by Escape", CPoint(4, c.Height() / 2), 0, VK_ESCAPE, AFX_IDW_DOCKBAR_TOP},
      {L"to a side its style forbids", CPoint(4, c.Height() / 2), 0, 0, AFX_IDW_DOCKBAR_FLOAT,
       CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM},
  };
  for (const Case& k : cases) {
    frame->top.EnableDocking(k.dockStyle);
    frame->DockControlBar(&frame->top, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    vqtest::PumpFor(10);
    ASSERT_EQ((UINT)AFX_IDW_DOCKBAR_TOP, SideOf(frame->top));
    CPoint start = FrameToScreen(CPoint(5, 5)), end = FrameToScreen(k.target);
    CPoint middle((start.x + end.x) / 2, (start.y + end.y) / 2);
    DragByMessages(frame->top, CPoint(5, 5), {middle, end}, k.finishKey, k.keyBefore);
    EXPECT_EQ(k.side, SideOf(frame->top)) << CStringA(k.name).GetString();
    EXPECT_NE(frame->m_hWnd, ::GetCapture()) << "the loop gives the capture back";
    if (k.side == AFX_IDW_DOCKBAR_LEFT || k.side == AFX_IDW_DOCKBAR_RIGHT) {
      EXPECT_EQ(CSize(24, 200), InFrame(&frame->top).Size()) << "the vertical shape";
      EXPECT_EQ((DWORD)(k.side == AFX_IDW_DOCKBAR_LEFT ? CBRS_ALIGN_LEFT : CBRS_ALIGN_RIGHT),
                frame->top.m_dwStyle & CBRS_ALIGN_ANY);
    }
    if (k.side == AFX_IDW_DOCKBAR_FLOAT) {
      CRect mr;
      frame->top.GetParentFrame()->GetWindowRect(&mr);
      EXPECT_TRUE(mr.PtInRect(end)) << CStringA(k.name).GetString() << ": the frame lies under the pointer";
      EXPECT_EQ(0, InFrame(DockBar(AFX_IDW_DOCKBAR_TOP)).Height()) << "the emptied side takes no room";
    }
  }
  frame->DockControlBar(&frame->top, AFX_IDW_DOCKBAR_TOP);
  vqtest::PumpFor(20);  // the emptied mini frames go
  int miniFrames = 0;
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetWindow(w, GW_OWNER) == hFrame && CWnd::FromHandlePermanent(w) &&
        CWnd::FromHandlePermanent(w)->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
      miniFrames++;
  EXPECT_EQ(1, miniFrames) << "only the floating bar's frame is left";
}

TEST_F(Docking, AFloatingBarDraggedByItsCaptionDocksAgain) {
  auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, frame->floating.GetParentFrame());
  ASSERT_NE(nullptr, mini);
  CRect mr;
  mini->GetWindowRect(&mr);
  CPoint grab(mr.left + 20, mr.top + 5);  // on the small caption
  CPoint end = FrameToScreen(CPoint(400, 10));
  HWND bar = frame->floating.m_hWnd;
  for (CPoint p : {CPoint((grab.x + end.x) / 2, (grab.y + end.y) / 2), end}) {
    POINT c = p;
    ::ScreenToClient(bar, &c);
    vqtest::PostMouse(bar, WM_MOUSEMOVE, c, MK_LBUTTON);
  }
  POINT c = end;
  ::ScreenToClient(bar, &c);
  vqtest::PostMouse(bar, WM_LBUTTONUP, c);
  mini->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grab.x, grab.y));
  EXPECT_EQ((UINT)AFX_IDW_DOCKBAR_TOP, SideOf(frame->floating));
  CRect r = InFrame(&frame->floating);
  EXPECT_EQ(-2, r.top) << "the top side's first line";
  EXPECT_GE(r.left, 200) << "right of the top bar, in its row";
  EXPECT_FALSE(mini->IsWindowVisible());
}

TEST_F(Docking, DoubleClicksToggleBetweenTheLastDockAndFloatPlaces) {
  CControlBar& bar = frame->right;
  CRect docked = InFrame(&bar);
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
  ASSERT_TRUE(bar.IsFloating());
  CWnd* mini = bar.GetParentFrame();
  mini->MoveWindow(150, 200, 100, 100);
  mini->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ((UINT)AFX_IDW_DOCKBAR_RIGHT, SideOf(bar));
  EXPECT_EQ(docked, InFrame(&bar)) << "back where it was docked";
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
  ASSERT_TRUE(bar.IsFloating());
  CRect mr;
  bar.GetParentFrame()->GetWindowRect(&mr);
  EXPECT_EQ(CPoint(150, 200), mr.TopLeft()) << "back where it floated";
}

TEST_F(Docking, AFloatingBarOfDynamicSizeIsResizedByItsFramesEdge) {
  CSizingBar bar;
  ASSERT_TRUE(bar.Create(frame, kRowBar2, 100, 24));
  bar.SetBarStyle(bar.GetBarStyle() | CBRS_SIZE_DYNAMIC);
  frame->FloatControlBar(&bar, CPoint(300, 300));
  CWnd* mini = bar.GetParentFrame();
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_TRUE(mini->GetStyle() & WS_THICKFRAME) << "sizable for a bar of dynamic size";
  EXPECT_TRUE(mini->GetStyle() & MFS_4THICKFRAME);
  CRect client, window;
  mini->GetClientRect(&client);
  mini->GetWindowRect(&window);
  EXPECT_EQ(CSize(146, 26), client.Size()) << "the bar less its border";
  CPoint edge(window.right - 2, window.CenterPoint().y);
  HWND h = bar.m_hWnd;
  for (CPoint p : {CPoint(edge.x + 30, edge.y), CPoint(edge.x + 64, edge.y)}) {
    POINT c = p;
    ::ScreenToClient(h, &c);
    vqtest::PostMouse(h, WM_MOUSEMOVE, c, MK_LBUTTON);
  }
  POINT up{edge.x + 64, edge.y};
  ::ScreenToClient(h, &up);
  vqtest::PostMouse(h, WM_LBUTTONUP, up);
  mini->SendMessage(WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(edge.x, edge.y));
  EXPECT_EQ(210, bar.width) << "150 + 64, in steps of 10, committed";
  mini->GetClientRect(&client);
  CRect after;
  mini->GetWindowRect(&after);
  EXPECT_EQ(CSize(206, 26), client.Size());
  EXPECT_EQ(window.TopLeft(), after.TopLeft()) << "the left edge stays";

  // Docked and dragged off again, it floats in a frame the size of the drag's outline.
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  vqtest::PumpFor(20);
  ASSERT_FALSE(bar.IsFloating());
  DragByMessages(bar, CPoint(5, 5),
                 {FrameToScreen(CPoint(200, 100)), FrameToScreen(CPoint(300, Client().Height() / 2))});
  ASSERT_TRUE(bar.IsFloating());
  mini = bar.GetParentFrame();
  CRect floated;
  mini->GetWindowRect(&floated);
  EXPECT_EQ(bar.m_pDockContext->m_rectFrameDragHorz.Size(), floated.Size()) << "the outline has the sizing frame";
  HWND hMini = mini->m_hWnd;
  bar.DestroyWindow();
  EXPECT_FALSE(::IsWindowVisible(hMini)) << "a mini frame without bars is not left on the screen";
  vqtest::PumpFor(20);
  EXPECT_FALSE(::IsWindow(hMini));
}

TEST_F(Docking, TheSystemPointerDragsABarToAnotherSide) {
  // The floating bar over the frame, off the drag's path, to be seen in the pictures.
  frame->FloatControlBar(&frame->floating, FrameToScreen(CPoint(380, 150)));
  // Without a window manager the display keeps the frame (shown after its
  // mini frame was made) over it; showing it again puts it on top for the pictures.
  HWND mini = frame->floating.GetParentFrame()->m_hWnd;
  ::ShowWindow(mini, SW_HIDE);
  ::ShowWindow(mini, SW_SHOWNA);
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(mini, L"tests\\mfcdock_floating.png");
  vqtest::CaptureWindowPng(hFrame, L"tests\\mfcdock_before.png");
  CPoint from = FrameToScreen(CPoint(8, 8));
  CPoint to = FrameToScreen(CPoint(300, Client().Height() - 6));
  vqtest::SendDrag(from, to, 10);
  EXPECT_TRUE(PumpLayerUntil([&] { return SideOf(frame->top) == AFX_IDW_DOCKBAR_BOTTOM; }, 5000));
  CRect r = InFrame(&frame->top);
  EXPECT_EQ(Client().bottom, InFrame(DockBar(AFX_IDW_DOCKBAR_BOTTOM)).bottom);
  EXPECT_EQ(CSize(200, 24), r.Size());
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(hFrame, L"tests\\mfcdock_after.png");
}

}  // namespace
