// Window creation, message maps, commands, notifications and reflection,
// typed temporaries and the pre-translation walk, on real windows.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <mfclayer/wnd.h>
#include <VqTestSupport.h>
#include <string>
#include <vector>

namespace {

// The system assigns the number at run time, so it is no compile-time constant and the map uses
// ON_REGISTERED_MESSAGE for it.
const UINT kRegisteredMsg = ::RegisterWindowMessageW(L"VqMfcWndTests.Registered");
const wchar_t kPlainClass[] = L"VqMfcWndTestsPlain";

void RegisterPlainClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;  // the layer subclasses it at creation
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kPlainClass;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  AfxRegisterClass(&wc);
}

// Records what reached its map, with the cracked parameters.
class CProbeWnd : public CWnd {
 public:
  std::vector<std::wstring> log;
  // Set to -1 before creation to make OnCreate refuse the window.
  int createResult = 0;

  void Add(const std::wstring& s) { log.push_back(s); }
  // Searches the whole log, because creation also brings other messages, such as size and move,
  // whose number and order the tests do not fix.
  bool Saw(const std::wstring& s) const {
    for (auto& l : log)
      if (l == s) return true;
    return false;
  }

 protected:
  afx_msg BOOL OnNcCreate(LPCREATESTRUCT cs) {
    Add(L"nccreate");
    // The base answer is passed on, since FALSE from WM_NCCREATE makes the system give up the
    // creation.
    return CWnd::OnNcCreate(cs);
  }
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    // Logged before the refusal, so the log shows the call even when creation is made to fail.
    Add(L"create");
    if (createResult == -1) return -1;
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT type, int cx, int cy) { Add(L"size " + std::to_wstring(type) + L" " + std::to_wstring(cx) + L"x" + std::to_wstring(cy)); }
  afx_msg void OnMove(int x, int y) { Add(L"move " + std::to_wstring(x) + L"," + std::to_wstring(y)); }
  afx_msg void OnLButtonDown(UINT flags, CPoint p) {
    Add(L"lbutton " + std::to_wstring(flags) + L" " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
  }
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    Add(L"key " + std::to_wstring(ch) + L" " + std::to_wstring(repeat) + L" " + std::to_wstring(flags));
  }
  afx_msg void OnTimer(UINT_PTR id) { Add(L"timer " + std::to_wstring(id)); }
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p) {
    Add(L"wheel " + std::to_wstring(flags) + L" " + std::to_wstring(delta) + L" " + std::to_wstring(p.x) + L"," +
        std::to_wstring(p.y));
    // Becomes the result of the message, which the parameter table checks.
    return TRUE;
  }
  afx_msg void OnContextMenu(CWnd* wnd, CPoint p) {
    // Logs 1 when the handle was turned into this very object and not into a temporary one.
    Add(L"context " + std::to_wstring(wnd == this) + L" " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
  }
  afx_msg LRESULT OnNcHitTest(CPoint p) {
    Add(L"hittest " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    return HTCAPTION;
  }
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimised) {
    // The middle figure is 1 when no other window takes part, as with a zero lParam.
    Add(L"activate " + std::to_wstring(state) + L" " + std::to_wstring(other == nullptr) + L" " + std::to_wstring(minimised));
  }
  afx_msg void OnSysCommand(UINT id, LPARAM lp) { Add(L"syscommand " + std::to_wstring(id) + L" " + std::to_wstring(lp)); }
  afx_msg UINT OnGetDlgCode() {
    Add(L"getdlgcode");
    return DLGC_WANTALLKEYS;
  }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi) {
    if (mmi) Add(L"minmax");
  }
  afx_msg LRESULT OnUser(WPARAM wp, LPARAM lp) {
    Add(L"user " + std::to_wstring(wp) + L" " + std::to_wstring(lp));
    // The answers of the user handlers differ (42, 43, 7 and 1), so the result alone tells which
    // one replied.
    return 42;
  }
  afx_msg LRESULT OnRegistered(WPARAM wp, LPARAM) {
    Add(L"registered " + std::to_wstring(wp));
    return 43;
  }
  virtual void OnBaseOnly() { Add(L"base-only"); }
  afx_msg LRESULT OnUser2(WPARAM, LPARAM) {
    OnBaseOnly();
    return 1;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
  ON_WM_NCCREATE()
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_MOUSEWHEEL()
  ON_WM_CONTEXTMENU()
  ON_WM_NCHITTEST()
  ON_WM_ACTIVATE()
  ON_WM_SYSCOMMAND()
  ON_WM_GETDLGCODE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_USER + 1, &CProbeWnd::OnUser)
  ON_MESSAGE(WM_USER + 2, &CProbeWnd::OnUser2)
  ON_REGISTERED_MESSAGE(kRegisteredMsg, &CProbeWnd::OnRegistered)
END_MESSAGE_MAP()

// A derived map overrides one entry of its base.
class CDerivedProbeWnd : public CProbeWnd {
 protected:
  // Its message, WM_USER + 1, also has an entry in the base map. The derived map is searched
  // first, so OnUser does not run for this class.
  afx_msg LRESULT OnUserDerived(WPARAM, LPARAM) {
    Add(L"derived user");
    return 7;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedProbeWnd, CProbeWnd)
  ON_MESSAGE(WM_USER + 1, &CDerivedProbeWnd::OnUserDerived)
END_MESSAGE_MAP()

CRect Rect(int l, int t, int r, int b) { return CRect(l, t, r, b); }

class WndMaps : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPlainClass(); }
  void TearDown() override { AfxDeleteTempMaps(); }
};

TEST_F(WndMaps, CreationHookBringsNcCreateAndCreateIntoTheMap) {
  struct Case {
    LPCWSTR className;
  } cases[] = {{kPlainClass}, {nullptr}};  // a class with the default procedure; the layer's default class
  for (const Case& c : cases) {
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, c.className, L"probe", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr));
    EXPECT_TRUE(wnd.Saw(L"nccreate"));
    EXPECT_TRUE(wnd.Saw(L"create"));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    // Whatever procedure the class was registered with, the window ends up with the layer's
    // procedure, through which messages reach the maps.
    EXPECT_EQ(&AfxWndProc, (WNDPROC)::GetWindowLongPtrW(wnd.m_hWnd, GWLP_WNDPROC));
    wnd.DestroyWindow();
    // Destroying the window clears the handle, while the C++ object on the stack lives on.
    EXPECT_EQ(nullptr, wnd.m_hWnd);
  }
}

TEST_F(WndMaps, CreateAnsweringMinusOneFailsAndDetaches) {
  CProbeWnd wnd;
  wnd.createResult = -1;
  EXPECT_FALSE(wnd.CreateEx(0, kPlainClass, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The window existed for a moment, as WM_CREATE was delivered, so the object must have been
  // detached again and not be left with a dead handle.
  EXPECT_EQ(nullptr, wnd.m_hWnd);
}

TEST_F(WndMaps, HandlersGetTheCrackedParameters) {
  CProbeWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kPlainClass, L"probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // Negative coordinates are packed as 16-bit patterns, such as 0xFFFB for -5, and the handler
  // must see -5 and not 65531. For the key row MAKELPARAM(3, 0x3C) gives a repeat count of 3 and
  // flags of 60, and VK_F2 is 113. The mouse flags 5 are MK_LBUTTON (1) plus MK_SHIFT (4).
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    std::wstring expected;
    LRESULT result;
  } cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200), L"size 2 300x200", 0},
      {WM_MOVE, 0, MAKELPARAM((WORD)(short)-5, 7), L"move -5,7", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM((WORD)(short)-3, (WORD)(short)-4), L"lbutton 5 -3,-4", 0},
      {WM_KEYDOWN, VK_F2, MAKELPARAM(3, 0x3C), L"key 113 3 60", 0},
      {WM_TIMER, 17, 0, L"timer 17", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)(short)-120), MAKELPARAM(50, 60), L"wheel 8 -120 50,60", TRUE},
      {WM_NCHITTEST, 0, MAKELPARAM((WORD)(short)-20, 30), L"hittest -20,30", HTCAPTION},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, L"activate 2 1 1", 0},
      {WM_SYSCOMMAND, SC_KEYMENU, 'f', L"syscommand 61696 102", 0},
      {WM_GETDLGCODE, 0, 0, L"getdlgcode", DLGC_WANTALLKEYS},
      {WM_USER + 1, 5, 6, L"user 5 6", 42},
      {kRegisteredMsg, 9, 0, L"registered 9", 43},
  };
  for (const Case& c : cases) {
    // Drops what creation or the previous row logged, so that the count of one below belongs to
    // this message.
    wnd.log.clear();
    LRESULT r = ::SendMessageW(wnd.m_hWnd, c.msg, c.wp, c.lp);
    // A fatal check, because the next line reads the first entry and must not run on an empty log.
    ASSERT_EQ(1u, wnd.log.size()) << c.expected;
    EXPECT_EQ(c.expected, wnd.log[0]);
    EXPECT_EQ(c.result, r) << c.expected;
  }
  // The context menu names this window as a temporary-free permanent object.
  wnd.log.clear();
  ::SendMessageW(wnd.m_hWnd, WM_CONTEXTMENU, (WPARAM)wnd.m_hWnd, MAKELPARAM(11, 12));
  // The first figure is the comparison with this window. The call to at throws on an empty log,
  // where an index would read past its end.
  EXPECT_EQ(L"context 1 11,12", wnd.log.at(0));
  wnd.DestroyWindow();
}

TEST_F(WndMaps, DerivedEntryWinsAndBaseEntriesStay) {
  CDerivedProbeWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kPlainClass, L"probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  wnd.log.clear();
  EXPECT_EQ(7, ::SendMessageW(wnd.m_hWnd, WM_USER + 1, 0, 0));
  EXPECT_EQ(1, ::SendMessageW(wnd.m_hWnd, WM_USER + 2, 0, 0));
  // WM_USER + 1 leaves no "user" line, so the base handler was not called in addition. WM_USER + 2
  // is missing from the derived map and is found in the base map.
  EXPECT_EQ((std::vector<std::wstring>{L"derived user", L"base-only"}), wnd.log);
  wnd.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Commands and their route through one target

class CCommandWnd : public CWnd {
 public:
  std::vector<std::wstring> log;
  BOOL exAnswer = FALSE;

 protected:
  afx_msg void OnCmd100() { log.push_back(L"100"); }
  afx_msg void OnRange(UINT id) { log.push_back(L"range " + std::to_wstring(id)); }
  // The answer tells the routing whether the command counts as handled. The handler logs in both
  // cases, so the log alone does not show the answer.
  afx_msg BOOL OnEx(UINT id) {
    log.push_back(L"ex " + std::to_wstring(id));
    return exAnswer;
  }
  afx_msg void OnButton() { log.push_back(L"clicked"); }
  // What is stored through the result pointer becomes the answer of the WM_NOTIFY message, 5 here.
  afx_msg void OnNotifyItem(NMHDR* hdr, LRESULT* result) {
    log.push_back(L"notify " + std::to_wstring(hdr->idFrom));
    *result = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
  ON_COMMAND(100, &CCommandWnd::OnCmd100)
  ON_COMMAND_RANGE(200, 210, &CCommandWnd::OnRange)
  ON_COMMAND_EX(300, &CCommandWnd::OnEx)
  ON_BN_CLICKED(400, &CCommandWnd::OnButton)
  ON_NOTIFY(NM_CLICK, 500, &CCommandWnd::OnNotifyItem)
END_MESSAGE_MAP()

TEST_F(WndMaps, CommandsReachTheirHandlers) {
  CCommandWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kPlainClass, L"cmd", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // The high word is 1 for an accelerator and 0 for a menu, and both must reach the same handler.
  // The id 205 lies inside the range 200 to 210, and 211 is the first one past it.
  struct Case {
    WPARAM wp;
    std::wstring expected;  // empty: not handled
  } cases[] = {
      {MAKEWPARAM(100, 0), L"100"},      // menu
      {MAKEWPARAM(100, 1), L"100"},      // accelerator
      {MAKEWPARAM(205, 0), L"range 205"},
      {MAKEWPARAM(211, 0), L""},
      {MAKEWPARAM(300, 0), L"ex 300"},
      {MAKEWPARAM(0xF010, 0), L""},      // system ids are not routed
  };
  for (const Case& c : cases) {
    wnd.log.clear();
    ::SendMessageW(wnd.m_hWnd, WM_COMMAND, c.wp, 0);
    if (c.expected.empty()) EXPECT_TRUE(wnd.log.empty()) << LOWORD(c.wp);
    else EXPECT_EQ(std::vector<std::wstring>{c.expected}, wnd.log);
  }
  // ON_COMMAND_EX answers whether it handled the command.
  wnd.exAnswer = FALSE;
  // OnCmdMsg is called directly because its return value carries the handler's answer.
  EXPECT_FALSE(wnd.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
  wnd.exAnswer = TRUE;
  EXPECT_TRUE(wnd.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));

  // A handler-information query finds the handler and calls nothing.
  wnd.log.clear();
  // With this structure passed in, OnCmdMsg fills in the target and the map entry and leaves the
  // handler uncalled.
  AFX_CMDHANDLERINFO info{nullptr, nullptr};
  EXPECT_TRUE(wnd.OnCmdMsg(100, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(&wnd, info.pTarget);
  EXPECT_NE(nullptr, info.pEntry);
  EXPECT_FALSE(wnd.OnCmdMsg(101, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(wnd.log.empty());

  // A notification routed by id and code.
  NMHDR hdr{nullptr, 500, (UINT)NM_CLICK};
  // No control with the id 500 exists, so the window itself stands in as the sender. The map
  // matches the id and the code of the header.
  hdr.hwndFrom = wnd.m_hWnd;
  LRESULT r = ::SendMessageW(wnd.m_hWnd, WM_NOTIFY, 500, (LPARAM)&hdr);
  EXPECT_EQ(5, r);
  EXPECT_EQ(std::vector<std::wstring>{L"notify 500"}, wnd.log);
  wnd.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Reflection

class CReflectList : public CListCtrl {
 public:
  // Points into the parent's log, so that the lines of both windows form one sequence and their
  // order can be checked. It must be set before the first reflected notification, as the handlers
  // use it without a test for null.
  std::vector<std::wstring>* log = nullptr;
  BOOL answer = TRUE;
  bool useEx = false;

 protected:
  // A handler entered without EX gives no answer and ends the route, so the parent's own entry
  // does not run.
  afx_msg void OnInsert(NMHDR*, LRESULT*) { log->push_back(L"list reflect"); }
  // TRUE ends the route at the control, and FALSE lets the parent's handler run too. The function
  // sits in this class, but the map of CReflectListEx is the one that refers to it.
  afx_msg BOOL OnInsertEx(NMHDR*, LRESULT*) {
    log->push_back(L"list reflect ex");
    return answer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectList, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_INSERTITEM, &CReflectList::OnInsert)
END_MESSAGE_MAP()

class CReflectListEx : public CReflectList {
 protected:
  // Differs from its base by the map alone. Its entry for the same notification is found first and
  // replaces the plain one.
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectListEx, CReflectList)
  ON_NOTIFY_REFLECT_EX(LVN_INSERTITEM, &CReflectListEx::OnInsertEx)
END_MESSAGE_MAP()

class CReflectCombo : public CComboBox {
 public:
  std::vector<std::wstring>* log = nullptr;
  BOOL answer = TRUE;
  int drawn = 0;
  int measured = 0;
  void DrawItem(LPDRAWITEMSTRUCT) override { drawn++; }
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured++;
    mis->itemHeight = 18;
  }

 protected:
  afx_msg void OnDropDown() { log->push_back(L"combo reflect"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectCombo, CComboBox)
  ON_CONTROL_REFLECT(CBN_DROPDOWN, &CReflectCombo::OnDropDown)
END_MESSAGE_MAP()

class CReflectComboEx : public CReflectCombo {
 protected:
  // Follows the same rule as the list: TRUE keeps the notification from the parent, FALSE passes
  // it on.
  afx_msg BOOL OnDropDownEx() {
    log->push_back(L"combo reflect ex");
    return answer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectComboEx, CReflectCombo)
  ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, &CReflectComboEx::OnDropDownEx)
END_MESSAGE_MAP()

class CReflectParent : public CWnd {
 public:
  std::vector<std::wstring> log;

 protected:
  afx_msg void OnListInsert(NMHDR*, LRESULT*) { log.push_back(L"parent list"); }
  afx_msg void OnComboDrop() { log.push_back(L"parent combo"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectParent, CWnd)
  ON_NOTIFY(LVN_INSERTITEM, 1, &CReflectParent::OnListInsert)
  ON_CBN_DROPDOWN(2, &CReflectParent::OnComboDrop)
END_MESSAGE_MAP()

TEST_F(WndMaps, ReflectedNotificationsReachTheControlFirst) {
  // Each row picks the control type and its answer, then gives the expected order of calls. The
  // parent shows up in the last row alone, where the control's handler answers FALSE.
  struct Case {
    bool ex;
    BOOL answer;
    std::vector<std::wstring> list;
    std::vector<std::wstring> combo;
  } cases[] = {
      {false, TRUE, {L"list reflect"}, {L"combo reflect"}},
      {true, TRUE, {L"list reflect ex"}, {L"combo reflect ex"}},
      {true, FALSE, {L"list reflect ex", L"parent list"}, {L"combo reflect ex", L"parent combo"}},
  };
  for (const Case& c : cases) {
    CReflectParent parent;
    ASSERT_TRUE(parent.CreateEx(0, kPlainClass, L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    CReflectList plainList;
    CReflectListEx exList;
    // Both objects are constructed, but just the chosen one gets a window. The controls' ids 1 and
    // 2 have to match the parent's map.
    CReflectList& list = c.ex ? exList : plainList;
    list.log = &parent.log;
    list.answer = c.answer;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, Rect(0, 0, 200, 100), &parent, 1));
    list.InsertColumn(0, L"c", LVCFMT_LEFT, 80);
    // Removes whatever creation and the new column may have logged, so that the insertion stands
    // alone.
    parent.log.clear();
    list.InsertItem(0, L"item");
    EXPECT_EQ(c.list, parent.log);

    CReflectCombo plainCombo;
    CReflectComboEx exCombo;
    CReflectCombo& combo = c.ex ? exCombo : plainCombo;
    combo.log = &parent.log;
    combo.answer = c.answer;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, Rect(0, 120, 200, 300), &parent, 2));
    combo.AddString(L"one");
    parent.log.clear();
    // Opening sends the drop-down notification. Closing the list brings others, for which neither
    // map has an entry, so they add nothing to the log.
    combo.ShowDropDown(TRUE);
    combo.ShowDropDown(FALSE);
    EXPECT_EQ(c.combo, parent.log) << "the reflected notification, then the parent's when it goes on";
    // Takes the child windows with it while the control objects and the log they point to still
    // exist.
    parent.DestroyWindow();
  }
}

TEST_F(WndMaps, OwnerDrawnComboIsDrawnByDefaultReflection) {
  CReflectParent parent;
  ASSERT_TRUE(parent.CreateEx(0, kPlainClass, L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CReflectCombo combo;
  combo.log = &parent.log;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           Rect(10, 10, 200, 150), &parent, 2));
  // The combo box asks its parent for the item height during its own creation, so the request has
  // to find the C++ object before Create returns.
  EXPECT_GT(combo.measured, 0);
  combo.AddString(L"red");
  combo.SetCurSel(0);
  combo.Invalidate();
  combo.UpdateWindow();
  // Painting may take more than one message, so the queue is pumped until the first drawn item or
  // for 3 seconds at most.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return combo.drawn > 0; }, 3000));
  parent.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Typed temporaries and detaching

TEST_F(WndMaps, TemporariesAreTypedByTheSystemClass) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, kPlainClass, L"parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  // The last row is a class the layer has no control type for, and it falls back to CWnd.
  struct Case {
    LPCWSTR systemClass;
    CRuntimeClass* expected;
  } cases[] = {
      {L"Edit", RUNTIME_CLASS(CEdit)},        {L"Button", RUNTIME_CLASS(CButton)},
      {L"ComboBox", RUNTIME_CLASS(CComboBox)}, {L"ListBox", RUNTIME_CLASS(CListBox)},
      {L"Static", RUNTIME_CLASS(CStatic)},     {L"ScrollBar", RUNTIME_CLASS(CScrollBar)},
      {WC_LISTVIEWW, RUNTIME_CLASS(CListCtrl)}, {WC_TREEVIEWW, RUNTIME_CLASS(CTreeCtrl)},
      {WC_TABCONTROLW, RUNTIME_CLASS(CTabCtrl)}, {WC_HEADERW, RUNTIME_CLASS(CHeaderCtrl)},
      {PROGRESS_CLASSW, RUNTIME_CLASS(CProgressCtrl)}, {UPDOWN_CLASSW, RUNTIME_CLASS(CSpinButtonCtrl)},
      {kPlainClass, RUNTIME_CLASS(CWnd)},
  };
  // The ids count up from 10 in table order, so the Edit window has id 10. The lookup after the
  // loop relies on that row staying first.
  int id = 10;
  for (const Case& c : cases) {
    HWND h = ::CreateWindowExW(0, c.systemClass, L"", WS_CHILD, 0, 0, 50, 20, parent.m_hWnd, (HMENU)(INT_PTR)id++,
                               ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, h) << c.systemClass;
    // The window was made by the system call alone, so no permanent object exists for it and a
    // temporary one is created.
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(c.expected, temp->GetRuntimeClass()) << c.systemClass;
    EXPECT_TRUE(temp->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(temp, CWnd::FromHandle(h));  // the same temporary until idle time
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
  }
  // No message loop reaches idle here, so the temporaries are deleted by hand. Pointers taken in
  // the loop are invalid from here on.
  AfxDeleteTempMaps();
  // The windows outlive their temporary objects.
  EXPECT_NE(nullptr, ::GetDlgItem(parent.m_hWnd, 10));
  // A new temporary is made for the same window and gets the same type again.
  EXPECT_TRUE(CWnd::FromHandle(::GetDlgItem(parent.m_hWnd, 10))->IsKindOf(RUNTIME_CLASS(CEdit)));
  parent.DestroyWindow();
}

class CSelfDeletingWnd : public CWnd {
 public:
  // The flag belongs to the caller and must outlive the object, because the destructor writes to
  // it.
  explicit CSelfDeletingWnd(bool* deleted) : deleted_(deleted) {}
  ~CSelfDeletingWnd() override { *deleted_ = true; }

 protected:
  void PostNcDestroy() override { delete this; }

 private:
  bool* deleted_;
};

TEST_F(WndMaps, NcDestroyDetachesAndRunsPostNcDestroy) {
  bool deleted = false;
  auto* wnd = new CSelfDeletingWnd(&deleted);
  ASSERT_TRUE(wnd->CreateEx(0, kPlainClass, L"self", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The handle is copied because the object deletes itself during DestroyWindow, after which wnd
  // must not be used.
  HWND h = wnd->m_hWnd;
  ::DestroyWindow(h);
  EXPECT_TRUE(deleted);
  // The handle now serves as a lookup key alone, to show that the map no longer points to the
  // deleted object.
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));

  // Subclassing an existing window and letting go of it restores its procedure.
  HWND edit = ::CreateWindowExW(0, L"Edit", L"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  // Read before subclassing replaces it, for the comparison at the end.
  WNDPROC original = (WNDPROC)::GetWindowLongPtrW(edit, GWLP_WNDPROC);
  CEdit sub;
  ASSERT_TRUE(sub.SubclassWindow(edit));
  EXPECT_EQ(&sub, CWnd::FromHandlePermanent(edit));
  ::SetWindowTextW(edit, L"typed");
  CString text;
  sub.GetWindowText(text);
  EXPECT_EQ(CString(L"typed"), text);  // messages reach the original procedure
  // Gives the handle back without destroying the window, so the test has to destroy it itself.
  EXPECT_EQ(edit, sub.UnsubclassWindow());
  EXPECT_EQ(original, (WNDPROC)::GetWindowLongPtrW(edit, GWLP_WNDPROC));
  ::DestroyWindow(edit);
}

// ---------------------------------------------------------------------------
// The pre-translation walk

class CTranslateWnd : public CWnd {
 public:
  std::vector<std::wstring>* log = nullptr;
  std::wstring name;
  // With 0 the window consumes no key of this test, since every row sends a letter.
  UINT consumeKey = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    // Logged before the decision, so the window that consumes a message is part of the recorded
    // walk.
    log->push_back(name);
    return msg->message == WM_KEYDOWN && msg->wParam == consumeKey;
  }
};

TEST_F(WndMaps, PreTranslationWalksUpTheParentChain) {
  std::vector<std::wstring> log;
  CTranslateWnd top, middle, child, other;
  for (auto* w : {&top, &middle, &child, &other}) w->log = &log;
  top.name = L"top";
  middle.name = L"middle";
  child.name = L"child";
  other.name = L"other";
  ASSERT_TRUE(top.CreateEx(0, kPlainClass, L"top", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
  ASSERT_TRUE(middle.Create(kPlainClass, L"", WS_CHILD, Rect(0, 0, 200, 200), &top, 1));
  ASSERT_TRUE(child.Create(kPlainClass, L"", WS_CHILD, Rect(0, 0, 100, 100), &middle, 2));
  ASSERT_TRUE(other.CreateEx(0, kPlainClass, L"other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  // Just this window consumes a key, so the walk for 'M' has to end halfway up.
  middle.consumeKey = 'M';

  // The stop window is still asked itself: with middle as the stop the walk is child, middle.
  // Consuming 'M' at middle keeps top from being asked. A stop that is not an ancestor has no
  // effect, and the walk goes on until there is no parent left.
  struct Case {
    HWND hwnd;
    HWND stop;
    WPARAM key;
    BOOL consumed;
    std::vector<std::wstring> walk;
  } cases[] = {
      {child.m_hWnd, top.m_hWnd, 'A', FALSE, {L"child", L"middle", L"top"}},
      {child.m_hWnd, top.m_hWnd, 'M', TRUE, {L"child", L"middle"}},
      {child.m_hWnd, middle.m_hWnd, 'A', FALSE, {L"child", L"middle"}},
      {child.m_hWnd, other.m_hWnd, 'A', FALSE, {L"child", L"middle", L"top"}},  // stop not an ancestor
      {other.m_hWnd, top.m_hWnd, 'A', FALSE, {L"other"}},
  };
  for (const Case& c : cases) {
    log.clear();
    MSG msg{c.hwnd, WM_KEYDOWN, c.key, 0, 0, {0, 0}};
    EXPECT_EQ(c.consumed, CWnd::WalkPreTranslateTree(c.stop, &msg));
    EXPECT_EQ(c.walk, log);
  }
  other.DestroyWindow();
  // Destroys middle and child too, as they are its descendants.
  top.DestroyWindow();
}

}  // namespace
