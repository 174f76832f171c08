// More of the message-map crackers, a command target with a second base,
// the thread-level pre-translation, colour reflection and descendants.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <mfclayer/wnd.h>
#include <string>
#include <vector>

namespace {

// Runs real windows and command targets through the message-map layer and compares what arrives at
// the handlers with what was sent. Most of the helper classes write a text line, count calls or
// return a known brush, so a test can send or provoke a message and then check the record and the
// result together. The tests cover parameter unpacking, command routing with a second base,
// pre-translation, colour messages that a control or its parent may answer, scroll bars held as
// controls, and OLE start-up. The windows share one plain window class, registered before each
// test, and temporary wrapper objects are dropped after each test.
const wchar_t kClass[] = L"VqMfcWndMoreTests";

// The class uses DefWindowProcW as its procedure, so behaviour beyond the default comes from the
// CWnd object attached at creation. This runs before each test, so from the second test on the
// class already exists in the process; the result is ignored for that reason.
void RegisterClassOnce() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  AfxRegisterClass(&wc);
}

// Taking long long lets BOOL, UINT, comparisons and characters all print as decimal numbers: a
// true comparison logs 1 and L'x' logs 120.
std::wstring N(long long v) { return std::to_wstring(v); }

// Each handler appends exactly one line holding its unpacked arguments and does not call the base
// class. The line count therefore shows how often a message was dispatched, and the return value
// seen by the sender is the handler's own.
class CKindsWnd : public CWnd {
 public:
  std::vector<std::wstring> log;
  // A stock brush needs no deletion, and its handle is recognisable when it comes back as the
  // result of a colour message.
  HBRUSH brush = (HBRUSH)::GetStockObject(GRAY_BRUSH);

 protected:
  afx_msg void OnSetFocus(CWnd* old) { log.push_back(L"setfocus " + N(old == nullptr)); }
  afx_msg void OnShowWindow(BOOL show, UINT status) { log.push_back(L"show " + N(show) + L" " + N(status)); }
  afx_msg void OnEnable(BOOL enable) { log.push_back(L"enable " + N(enable)); }
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags) { log.push_back(L"char " + N(ch) + L" " + N(repeat) + L" " + N(flags)); }
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT msg) {
    log.push_back(L"setcursor " + N(wnd == this) + L" " + N(hit) + L" " + N(msg));
    return TRUE;
  }
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT type) {
    log.push_back(L"ctlcolor " + N(type) + L" " + N(dc != nullptr));
    return brush;
  }
  afx_msg BOOL OnEraseBkgnd(CDC* dc) {
    log.push_back(L"erase " + N(dc != nullptr));
    return TRUE;
  }
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT* cds) {
    log.push_back(L"copydata " + N((long long)cds->dwData) + L" " + N(cds->cbData));
    return TRUE;
  }
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp) { log.push_back(L"poschanged " + N(wp->cx)); }
  afx_msg void OnMenuSelect(UINT item, UINT flags, HMENU) { log.push_back(L"menuselect " + N(item) + L" " + N(flags)); }
  // The first argument carries the whole wParam, so the handler splits it itself: the low word is
  // the child's event, the high word the extra value. MAKEWPARAM(WM_LBUTTONDOWN, 9) gives 513 and
  // 9.
  afx_msg void OnParentNotify(UINT msg, LPARAM) { log.push_back(L"parentnotify " + N(LOWORD(msg)) + L" " + N(HIWORD(msg))); }
  afx_msg void OnSettingChange(UINT flags, LPCWSTR section) { log.push_back(L"setting " + N(flags) + L" " + section); }
  // The activate flag is not in the message; it follows from comparing the receiving window with
  // the handle in lParam. With wParam 0 and lParam naming this window, all three logged values are
  // 1.
  afx_msg void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) {
    log.push_back(L"mdiactivate " + N(activate) + L" " + N(activated == this) + L" " + N(deactivated == nullptr));
  }
  // The coordinates must be sign-extended from 16 bits, since screen positions left of the primary
  // monitor are negative. The test packs -7 as the word 0xFFF9 and expects -7 back, not 65529.
  afx_msg void OnNcLButtonDown(UINT hit, CPoint p) { log.push_back(L"nclbutton " + N(hit) + L" " + N(p.x) + L"," + N(p.y)); }
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    log.push_back(L"hscroll " + N(code) + L" " + N(pos) + L" " + N(bar == nullptr));
  }
  afx_msg int OnMouseActivate(CWnd*, UINT hit, UINT msg) {
    log.push_back(L"mouseactivate " + N(hit) + L" " + N(msg));
    return MA_NOACTIVATE;
  }
  afx_msg BOOL OnNcActivate(BOOL active) {
    log.push_back(L"ncactivate " + N(active));
    return TRUE;
  }
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu*) {
    log.push_back(L"menuchar " + N(ch) + L" " + N(flags));
    return MAKELRESULT(0, MNC_CLOSE);
  }
  afx_msg HCURSOR OnQueryDragIcon() {
    log.push_back(L"querydragicon");
    return ::LoadCursorW(nullptr, IDC_ARROW);
  }
  // Leaving out the base call keeps the window alive, because default handling of WM_CLOSE would
  // destroy it. The test still sends another message after this one.
  afx_msg void OnClose() { log.push_back(L"close"); }
  afx_msg void OnCaptureChanged(CWnd* wnd) { log.push_back(L"capturechanged " + N(wnd == nullptr)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKindsWnd, CWnd)
  ON_WM_SETFOCUS()
  ON_WM_SHOWWINDOW()
  ON_WM_ENABLE()
  ON_WM_CHAR()
  ON_WM_SETCURSOR()
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
  ON_WM_COPYDATA()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_MENUSELECT()
  ON_WM_PARENTNOTIFY()
  ON_WM_SETTINGCHANGE()
  ON_WM_MDIACTIVATE()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_HSCROLL()
  ON_WM_MOUSEACTIVATE()
  ON_WM_NCACTIVATE()
  ON_WM_MENUCHAR()
  ON_WM_QUERYDRAGICON()
  ON_WM_CLOSE()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

class WndMore : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClassOnce(); }
  // Handlers that receive a CDC or CWnd pointer for a handle without a permanent object get a
  // temporary one. Clearing the maps here keeps those wrappers from reaching the next test.
  void TearDown() override { AfxDeleteTempMaps(); }
};

TEST_F(WndMore, EveryCrackerKindUnpacksItsParameters) {
  CKindsWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kClass, L"kinds", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // The colour and erase rows need a genuine device context, so that the handler can be given a
  // CDC for it.
  HDC dc = ::GetDC(wnd.m_hWnd);
  COPYDATASTRUCT cds{77, 3, (PVOID) "abc"};
  WINDOWPOS pos{wnd.m_hWnd, nullptr, 0, 0, 123, 45, 0};
  // One row is one raw message: its parameters, the single log line expected and the value
  // SendMessageW must return. For instance WM_MENUSELECT with MAKEWPARAM(501, MF_POPUP) splits
  // into item 501 and flags 16. The colour rows pass no control handle, so there is no control to
  // reflect to and the window's own handler answers.
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    std::wstring expected;
    LRESULT result;
  } cases[] = {
      {WM_SETFOCUS, 0, 0, L"setfocus 1", 0},
      {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, L"show 1 3", 0},
      {WM_ENABLE, FALSE, 0, L"enable 0", 0},
      {WM_CHAR, L'x', MAKELPARAM(2, 0x2D), L"char 120 2 45", 0},
      {WM_SETCURSOR, (WPARAM)wnd.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), L"setcursor 1 1 512", TRUE},
      {WM_CTLCOLORSTATIC, (WPARAM)dc, 0, L"ctlcolor 6 1", (LRESULT)wnd.brush},
      {WM_CTLCOLOREDIT, (WPARAM)dc, 0, L"ctlcolor 1 1", (LRESULT)wnd.brush},
      {WM_ERASEBKGND, (WPARAM)dc, 0, L"erase 1", TRUE},
      {WM_COPYDATA, 0, (LPARAM)&cds, L"copydata 77 3", TRUE},
      {WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos, L"poschanged 123", 0},
      {WM_MENUSELECT, MAKEWPARAM(501, MF_POPUP), 0, L"menuselect 501 16", 0},
      {WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 9), 0, L"parentnotify 513 9", 0},
      {WM_SETTINGCHANGE, 0, (LPARAM)L"intl", L"setting 0 intl", 0},
      {WM_MDIACTIVATE, 0, (LPARAM)wnd.m_hWnd, L"mdiactivate 1 1 1", 0},
      {WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM((WORD)(short)-7, 8), L"nclbutton 2 -7,8", 0},
      {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0, L"hscroll 5 40 1", 0},
      {WM_MOUSEACTIVATE, (WPARAM)wnd.m_hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), L"mouseactivate 1 513", MA_NOACTIVATE},
      {WM_NCACTIVATE, TRUE, 0, L"ncactivate 1", TRUE},
      {WM_MENUCHAR, MAKEWPARAM(L'q', MF_POPUP), 0, L"menuchar 113 16", MAKELRESULT(0, MNC_CLOSE)},
      {WM_QUERYDRAGICON, 0, 0, L"querydragicon", (LRESULT)::LoadCursorW(nullptr, IDC_ARROW)},
      {WM_CLOSE, 0, 0, L"close", 0},
      {WM_CAPTURECHANGED, 0, 0, L"capturechanged 1", 0},
  };
  for (const Case& c : cases) {
    // Creating the window and handling earlier rows may have logged lines, so each row starts from
    // an empty log.
    wnd.log.clear();
    LRESULT r = ::SendMessageW(wnd.m_hWnd, c.msg, c.wp, c.lp);
    // This has to be an ASSERT: with an empty log the next line would index past the end.
    ASSERT_EQ(1u, wnd.log.size()) << c.expected;
    EXPECT_EQ(c.expected, wnd.log[0]);
    EXPECT_EQ(c.result, r) << c.expected;
  }
  ::ReleaseDC(wnd.m_hWnd, dc);
  EXPECT_TRUE(::IsWindow(wnd.m_hWnd));  // OnClose did not call the default
  wnd.DestroyWindow();
}

// A command target whose first base is CCmdTarget and whose second is an interface.
struct IListener {
  virtual ~IListener() = default;
  virtual void Heard(int) = 0;
};

// The handlers read a member of the full object after being called through the CCmdTarget side,
// while Heard is called through the IListener side. The two base subobjects have different
// addresses, so a wrongly adjusted this pointer would show as a wrong value of heard.
class CMultiTarget : public CCmdTarget, public IListener {
 public:
  std::vector<std::wstring> log;
  int heard = 0;
  void Heard(int v) override { heard = v; }

 protected:
  afx_msg void OnCmd() { log.push_back(L"cmd " + N(heard)); }
  afx_msg void OnUpdate(CCmdUI* ui) { ui->Enable(heard != 0); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMultiTarget, CCmdTarget)
  ON_COMMAND(700, &CMultiTarget::OnCmd)
  ON_UPDATE_COMMAND_UI(700, &CMultiTarget::OnUpdate)
END_MESSAGE_MAP()

class CProbeCmdUI : public CCmdUI {
 public:
  int enabled = -1;
  void Enable(BOOL on) override {
    enabled = on;
    // Overriding Enable also replaces the bookkeeping. DoUpdate uses this flag to tell that an
    // update handler has decided; without it, the fallback that looks for a command handler could
    // overwrite the answer.
    m_bEnableChanged = TRUE;
  }
};

TEST_F(WndMore, MultipleInheritanceTargetsDispatchToTheRightObject) {
  CMultiTarget target;
  IListener* listener = &target;
  // Storing 4 through the interface pointer and reading it back in OnCmd as "cmd 4" shows that
  // both paths reach the same object.
  listener->Heard(4);
  EXPECT_TRUE(target.OnCmdMsg(700, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(std::vector<std::wstring>{L"cmd 4"}, target.log);

  CProbeCmdUI ui;
  ui.m_nID = 700;
  // TRUE asks for the item to be disabled when no handler is found. Id 700 has an update handler,
  // so the result follows heard: 4 enables the item, 0 disables it even though a command handler
  // exists.
  ui.DoUpdate(&target, TRUE);
  EXPECT_EQ(1, ui.enabled);
  target.heard = 0;
  ui.DoUpdate(&target, TRUE);
  EXPECT_EQ(0, ui.enabled);
  // Without any handler the item is disabled; separators and system ids are left alone.
  struct Case {
    UINT id;
    int enabled;
  } cases[] = {{701, 0}, {0, -1}, {0xF060, -1}};
  for (const Case& c : cases) {
    // A new probe for each row restores the -1 start value; reusing one would carry the result of
    // the previous row over.
    CProbeCmdUI probe;
    probe.m_nID = c.id;
    probe.DoUpdate(&target, TRUE);
    EXPECT_EQ(c.enabled, probe.enabled) << c.id;
  }
}

// ---------------------------------------------------------------------------
// The thread-level pre-translation

class CTranslating : public CWnd {
 public:
  std::vector<std::wstring>* log = nullptr;
  std::wstring name;
  BOOL consume = FALSE;
  BOOL PreTranslateMessage(MSG*) override {
    log->push_back(name);
    return consume;
  }
};

TEST_F(WndMore, MainWindowGetsALastChanceAtOtherTopLevelWindows) {
  std::vector<std::wstring> log;
  CTranslating main, child, floating;
  main.name = L"main";
  child.name = L"child";
  floating.name = L"floating";
  for (auto* w : {&main, &child, &floating}) w->log = &log;
  ASSERT_TRUE(main.CreateEx(0, kClass, L"main", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  ASSERT_TRUE(child.Create(kClass, L"", WS_CHILD, CRect(0, 0, 50, 50), &main, 1));
  // This popup is owned by main but is not its child, so it is a top-level window of its own.
  ASSERT_TRUE(floating.CreateEx(0, kClass, L"floating", WS_POPUP, 0, 0, 50, 50, main.m_hWnd, nullptr));
  CWinApp* app = AfxGetApp();
  ASSERT_NE(nullptr, app);
  // The application object outlives this test while main is a local, so the pointer has to be
  // reset before main goes out of scope.
  app->m_pMainWnd = &main;

  struct Case {
    HWND hwnd;
    // The full expected order, which also requires main to be asked once and not twice, whichever
    // way it is reached.
    std::vector<std::wstring> walk;
  } cases[] = {
      {child.m_hWnd, {L"child", L"main"}},
      {floating.m_hWnd, {L"floating", L"main"}},
  };
  for (const Case& c : cases) {
    log.clear();
    MSG msg{c.hwnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(AfxPreTranslateMessage(&msg));
    EXPECT_EQ(c.walk, log);
  }
  // The floating window still declines, so TRUE can only come from main, and it must become the
  // function's return value.
  main.consume = TRUE;
  MSG msg{floating.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  EXPECT_TRUE(AfxPreTranslateMessage(&msg));

  app->m_pMainWnd = nullptr;
  floating.DestroyWindow();
  main.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Colour reflection, descendants, subclassing

class CColourEdit : public CEdit {
 public:
  HBRUSH answer = nullptr;
  int asked = 0;
  int presubclassed = 0;

 protected:
  void PreSubclassWindow() override { presubclassed++; }
  afx_msg HBRUSH CtlColor(CDC*, UINT type) {
    asked++;
    EXPECT_EQ((UINT)CTLCOLOR_EDIT, type);
    return answer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColourEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(WndMore, ColourReflectionAnswersTheControlsBrushOrLetsTheParentDecide) {
  CKindsWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, kClass, L"parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  CColourEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 100, 20), &parent, 3));
  EXPECT_EQ(1, edit.presubclassed);  // the creation hook calls it too
  HDC dc = ::GetDC(edit.m_hWnd);
  HBRUSH own = (HBRUSH)::GetStockObject(BLACK_BRUSH);
  edit.answer = own;
  // Creating the control can itself notify the parent, so those lines are removed before the log
  // is compared.
  parent.log.clear();
  EXPECT_EQ((LRESULT)own, ::SendMessageW(parent.m_hWnd, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit.m_hWnd));
  EXPECT_TRUE(parent.log.empty());
  edit.answer = nullptr;  // no brush: the parent's own handler answers
  EXPECT_EQ((LRESULT)parent.brush, ::SendMessageW(parent.m_hWnd, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit.m_hWnd));
  EXPECT_EQ(std::vector<std::wstring>{L"ctlcolor 1 1"}, parent.log);
  // The control was asked both times, also when it gave no brush. Neither window is visible, so
  // painting adds nothing to this count.
  EXPECT_EQ(2, edit.asked);
  ::ReleaseDC(edit.m_hWnd, dc);

  // Descendants, deep and permanent only.
  CWnd inner;
  ASSERT_TRUE(inner.Create(kClass, L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 4));
  // Created by the bare API, this window has no permanent CWnd. For a child window the menu
  // argument is its id, here 5. It sits below inner, so finding it from parent takes a search two
  // levels deep.
  HWND plain = ::CreateWindowExW(0, kClass, L"", WS_CHILD, 0, 0, 5, 5, inner.m_hWnd, (HMENU)5, nullptr, nullptr);
  EXPECT_EQ(&inner, parent.GetDescendantWindow(4, TRUE));
  // With TRUE the search accepts only windows that have a permanent object, so id 5 is not found;
  // with FALSE a temporary wrapper for the handle is returned.
  EXPECT_EQ(nullptr, parent.GetDescendantWindow(5, TRUE));
  ASSERT_NE(nullptr, parent.GetDescendantWindow(5, FALSE));
  EXPECT_EQ(plain, parent.GetDescendantWindow(5, FALSE)->m_hWnd);
  parent.DestroyWindow();
}

// A parent with an entry for one colour message and one for all of them.
class CColourParent : public CWnd {
 public:
  std::vector<std::wstring> log;
  HBRUSH staticBrush = (HBRUSH)::GetStockObject(LTGRAY_BRUSH);
  HBRUSH anyBrush = (HBRUSH)::GetStockObject(DKGRAY_BRUSH);

 protected:
  afx_msg LRESULT OnStaticColour(WPARAM, LPARAM) {
    log.push_back(L"static");
    return (LRESULT)staticBrush;
  }
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT type) {
    log.push_back(L"any " + N(type));
    return anyBrush;
  }
  DECLARE_MESSAGE_MAP()
};
// The general colour entry stands before the specific one on purpose of the check: if position in
// the map decided, static controls would log "any 6". The specific entry is expected to win
// regardless of order.
BEGIN_MESSAGE_MAP(CColourParent, CWnd)
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_CTLCOLORSTATIC, &CColourParent::OnStaticColour)
END_MESSAGE_MAP()

// A static that answers its own reflected colour message.
class COwnColourStatic : public CStatic {
 public:
  HBRUSH brush = (HBRUSH)::GetStockObject(WHITE_BRUSH);
  int asked = 0;

 protected:
  afx_msg LRESULT OnReflectedColour(WPARAM, LPARAM) {
    asked++;
    return (LRESULT)brush;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnColourStatic, CStatic)
  ON_MESSAGE(WM_CTLCOLORSTATIC + WM_REFLECT_BASE, &COwnColourStatic::OnReflectedColour)
END_MESSAGE_MAP()

TEST_F(WndMore, AColourMessagesOwnEntryComesBeforeTheEntryOfAll) {
  CColourParent parent;
  // The parent and controls must be visible, because RedrawWindow paints nothing for a hidden
  // window and no colour would be requested.
  ASSERT_TRUE(parent.CreateEx(0, kClass, L"colours", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CStatic label;
  CEdit edit;
  COwnColourStatic own;
  ASSERT_TRUE(label.Create(L"label", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 1));
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 50), &parent, 2));
  ASSERT_TRUE(own.Create(L"own", WS_CHILD | WS_VISIBLE, CRect(0, 60, 100, 80), &parent, 3));
  struct Case {
    CWnd* control;
    UINT message;
    std::vector<std::wstring> log;
    HBRUSH answer;
    int ownAsked;
  } cases[] = {
      {&label, WM_CTLCOLORSTATIC, {L"static"}, parent.staticBrush, 0},
      {&edit, WM_CTLCOLOREDIT, {L"any 1"}, parent.anyBrush, 0},
      {&own, WM_CTLCOLORSTATIC, {}, own.brush, 1},
  };
  for (const Case& c : cases) {
    // The control's own painting asks its parent.
    parent.log.clear();
    own.asked = 0;
    // RDW_UPDATENOW paints before the call returns, so the log and counter are complete when they
    // are compared. One repaint is expected to ask for the colour once.
    c.control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(c.log, parent.log) << c.message;
    EXPECT_EQ(c.ownAsked, own.asked) << c.message;
    // The brush answered.
    HDC dc = ::GetDC(c.control->m_hWnd);
    // Painting does not reveal which brush was used, so the same question is sent directly. It
    // logs again, but only after the checks, and the next turn clears it.
    EXPECT_EQ((LRESULT)c.answer, ::SendMessageW(parent.m_hWnd, c.message, (WPARAM)dc, (LPARAM)c.control->m_hWnd));
    ::ReleaseDC(c.control->m_hWnd, dc);
  }
  parent.DestroyWindow();
}

// A window whose vertical scroll bar is a separate control.
class CSplitScrollWnd : public CWnd {
 public:
  CScrollBar bar;
  CScrollBar* GetScrollBarCtrl(int which) const override {
    return which == SB_VERT ? const_cast<CScrollBar*>(&bar) : nullptr;
  }
};

TEST_F(WndMore, ScrollHelpersActOnTheScrollBarControlWhenThereIsOne) {
  CSplitScrollWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kClass, L"scroll", WS_POPUP | WS_HSCROLL, 0, 0, 200, 200, nullptr, nullptr));
  ASSERT_TRUE(wnd.bar.Create(WS_CHILD | SBS_VERT, CRect(180, 0, 200, 180), &wnd, 9));
  wnd.SetScrollRange(SB_VERT, 0, 100);
  wnd.SetScrollPos(SB_VERT, 42);
  wnd.SetScrollRange(SB_HORZ, 0, 50);
  wnd.SetScrollPos(SB_HORZ, 7);
  // Reading the control directly with SB_CTL proves the value landed there; the next line checks
  // that the getter takes the same route.
  EXPECT_EQ(42, ::GetScrollPos(wnd.bar.m_hWnd, SB_CTL));
  EXPECT_EQ(42, wnd.GetScrollPos(SB_VERT));
  EXPECT_EQ(7, ::GetScrollPos(wnd.m_hWnd, SB_HORZ));
  SCROLLINFO info{};
  info.nPage = 10;
  info.nMin = 0;
  info.nMax = 100;
  info.fMask = SIF_PAGE | SIF_RANGE;
  wnd.SetScrollInfo(SB_VERT, &info);
  // The highest reachable position leaves one full page in view: 100 - (10 - 1) = 91.
  EXPECT_EQ(91, wnd.GetScrollLimit(SB_VERT));
  wnd.DestroyWindow();
}

TEST_F(WndMore, OleStartsOncePerThreadAndTheContainerFlagSticks) {
  ASSERT_TRUE(AfxOleInit());
  // The second call must succeed without initialising OLE again; an extra count would survive
  // AfxOleTerm and change the last check.
  EXPECT_TRUE(AfxOleInit());
  // S_FALSE still adds to the thread's count, so it needs its matching OleUninitialize.
  EXPECT_EQ(S_FALSE, ::OleInitialize(nullptr));  // already initialised on this thread
  ::OleUninitialize();
  AfxEnableControlContainer();
  EXPECT_TRUE(AfxIsControlContainerEnabled());
  AfxOleTerm();
  // S_OK instead of S_FALSE shows that AfxOleTerm gave back the layer's initialisation and that
  // none was left on this thread.
  EXPECT_EQ(S_OK, ::OleInitialize(nullptr));
  ::OleUninitialize();
}

}  // namespace
