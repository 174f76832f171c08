// The tab control with views: initial updates, user selection by mouse and
// keys with its notifications, selection by program without them, and
// windows of the caller as pages.
#include "tk_test_common.h"
#include <gtest/gtest.h>
#include <VqTestSupport.h>

namespace {

const UINT ID_TABS = 300;

// AddView receives only the runtime class and makes the object from it, so the view has to be
// dynamically creatable. The count shows whether a page got its initial update twice or not at
// all.
class CCountView : public CWnd {
  DECLARE_DYNCREATE(CCountView)
 public:
  int initialUpdates = 0;

 protected:
  afx_msg LRESULT OnInitialUpdate(WPARAM, LPARAM) {
    ++initialUpdates;
    return 0;
  }
  // The views are created on the heap from their runtime class and no test deletes them, so each
  // one frees itself when its window is gone.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CCountView, CWnd)
BEGIN_MESSAGE_MAP(CCountView, CWnd)
  ON_MESSAGE(WM_INITIALUPDATE, &CCountView::OnInitialUpdate)
END_MESSAGE_MAP()

class CCountingTabs : public CXTTabCtrl {
 public:
  // Counts what the control's own hook sees, while the host's log shows what the parent sees. The
  // key tests also wait on it.
  int selChanges = 0;

 protected:
  void OnSelChange() override { ++selChanges; }
};

// The tab control's parent: records what reaches it, in order.
class CTabHost : public CWnd {
 public:
  std::vector<std::pair<std::string, WPARAM>> log;

 protected:
  afx_msg LRESULT OnTabSel(WPARAM index, LPARAM tab) {
    log.push_back({"sel", index});
    return 0;
  }
  afx_msg void OnSelChange(NMHDR*, LRESULT* result) {
    // The notification header is not read, so the second value is a fixed 0, whichever tab was
    // selected.
    log.push_back({"TCN_SELCHANGE", 0});
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTabHost, CWnd)
  ON_MESSAGE(TKWM_TABSELCHANGE, &CTabHost::OnTabSel)
  ON_NOTIFY(TCN_SELCHANGE, ID_TABS, &CTabHost::OnSelChange)
END_MESSAGE_MAP()

class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host has to be visible itself: IsWindowVisible also looks at the parents, and
    // VisiblePage would otherwise return -1 for every page.
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Tabs",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 500, 360, nullptr, nullptr));
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, CRect(10, 10, 470, 300), &host, ID_TABS));
    tabs.SendInitialUpdate(TRUE);
    const wchar_t* labels[] = {L"General", L"Layout", L"Events", L"Data"};
    for (const wchar_t* label : labels) ASSERT_TRUE(tabs.AddView(label, RUNTIME_CLASS(CCountView)));
    ::SetForegroundWindow(host.GetSafeHwnd());
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    // Takes the tab control and the view pages down with it as child windows. The host and tabs
    // objects are fixture members and outlive their windows.
    host.DestroyWindow();
    AfxDeleteTempMaps();
  }
  // The index of the only visible page, -1 when not exactly one.
  int VisiblePage() {
    // One visible page gives its index. With none, or with two left showing after a faulty switch,
    // count is not 1 and the answer is -1, so a comparison with an index fails in both cases.
    int found = -1, count = 0;
    for (int i = 0; i < tabs.GetPageCount(); ++i)
      if (tabs.GetView(i)->IsWindowVisible()) found = i, ++count;
    return count == 1 ? found : -1;
  }
  // The cast is unchecked and holds only for pages made from CCountView, which are 0 to 3 after
  // SetUp. A page added with AddControl must not be read through it.
  CCountView* View(int i) { return (CCountView*)tabs.GetView(i); }
  CTabHost host;
  CCountingTabs tabs;
};

TEST_F(Tabs, EachViewGetsOneInitialUpdateAndFillsTheDisplayArea) {
  ASSERT_EQ(4, tabs.GetItemCount());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(1, View(i)->initialUpdates) << i;
    EXPECT_EQ((int)AFX_IDW_PANE_FIRST + i, View(i)->GetDlgCtrlID());
    EXPECT_EQ(tabs.GetSafeHwnd(), ::GetParent(View(i)->GetSafeHwnd()));
    EXPECT_TRUE(View(i)->IsKindOf(RUNTIME_CLASS(CCountView)));
  }
  EXPECT_EQ(0, VisiblePage());
  CRect page;
  View(0)->GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  EXPECT_EQ(tabs.GetDisplayRect(), page);
  // The size change is handled before MoveWindow returns, so the page can be measured at once
  // without pumping messages.
  tabs.MoveWindow(10, 10, 400, 250);
  View(0)->GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  EXPECT_EQ(tabs.GetDisplayRect(), page);
}

TEST_F(Tabs, AClickSelectsShowsAndNotifiesOnce) {
  CRect item;
  tabs.GetItemRect(2, &item);
  vqtest::PostClick(tabs.GetSafeHwnd(), item.CenterPoint());
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !host.log.empty(); }, 3000));
  // The wait above ends with the first log entry. The extra time lets a second, unwanted
  // notification arrive, so that the exact comparison below would catch it.
  vqtest::PumpFor(50);
  using Log = std::vector<std::pair<std::string, WPARAM>>;
  EXPECT_EQ((Log{{"sel", 2}, {"TCN_SELCHANGE", 0}}), host.log);
  EXPECT_EQ(1, tabs.selChanges);
  EXPECT_EQ(2, tabs.GetCurSel());
  EXPECT_EQ(2, VisiblePage());
}

TEST_F(Tabs, SelectionByProgramNotifiesNobody) {
  tabs.SetActiveView(1);
  vqtest::PumpFor(50);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(0, tabs.selChanges);
  EXPECT_EQ(1, tabs.GetCurSel());
  EXPECT_EQ(1, VisiblePage());
  EXPECT_EQ(View(1)->GetSafeHwnd(), ::GetFocus());
  // The plain index call has to switch the page as well, and stay just as silent as SetActiveView.
  tabs.SetCurSel(3);
  EXPECT_EQ(3, VisiblePage());
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Tabs, KeysSelectAsAUserDoes) {
  // The arrow keys belong to the tab control itself, so it needs the focus, not the page. From tab
  // 0, Right leads to tab 1.
  tabs.SetFocus();
  vqtest::PostKey(tabs.GetSafeHwnd(), VK_RIGHT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return tabs.selChanges == 1; }, 3000));
  EXPECT_EQ(1, VisiblePage());
  // Ctrl+Tab moves on and wraps; Ctrl+Shift+Tab goes back.
  tabs.SetActiveView(3);
  // SetActiveView moved the focus into page 3, so it is brought back to the tabs. That call does
  // not raise selChanges, so the next count of 2 can come only from the key. Going forward from 3
  // wraps to 0, and going back from 0 wraps to 3.
  tabs.SetFocus();
  vqtest::SendKey(VK_TAB, false, true);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return tabs.selChanges == 2; }, 3000));
  EXPECT_EQ(0, tabs.GetCurSel());
  vqtest::SendKey(VK_TAB, true, true);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return tabs.selChanges == 3; }, 3000));
  EXPECT_EQ(3, tabs.GetCurSel());
  EXPECT_EQ(3, VisiblePage());
  // The jump to tab 3 by program must be missing here: 1 comes from Right, 0 from Ctrl+Tab and the
  // final 3 from Ctrl+Shift+Tab.
  std::vector<WPARAM> sent;
  for (auto& e : host.log)
    if (e.first == "sel") sent.push_back(e.second);
  EXPECT_EQ((std::vector<WPARAM>{1, 0, 3}), sent);
}

TEST_F(Tabs, AControlPageKeepsItsParentAndStaysAboveTheTabs) {
  CEdit edit;
  // Created without WS_VISIBLE and at a token size, so its showing up and filling the display area
  // below are the tab control's doing.
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 10, 10), &host, 400));
  ASSERT_TRUE(tabs.AddControl(L"Edit", &edit));
  EXPECT_EQ(host.GetSafeHwnd(), ::GetParent(edit.GetSafeHwnd()));
  // The four views hold the indexes 0 to 3, so the edit is page 4.
  tabs.SetActiveView(4);
  EXPECT_TRUE(edit.IsWindowVisible());
  EXPECT_EQ(4, VisiblePage());
  CRect page, display = tabs.GetDisplayRect();
  edit.GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  EXPECT_EQ(display, page);
  // Above: the edit comes before the tab control in z-order.
  bool editFirst = false;
  // GW_CHILD starts at the topmost child and GW_HWNDNEXT goes down, so whichever of the two
  // siblings is met first lies above the other. Below the tab control, the edit would be covered
  // by it.
  for (HWND w = ::GetWindow(host.GetSafeHwnd(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == edit.GetSafeHwnd()) { editFirst = true; break; }
    if (w == tabs.GetSafeHwnd()) break;
  }
  EXPECT_TRUE(editFirst);
  EXPECT_TRUE(tabs.DeleteView(4));
  EXPECT_TRUE(::IsWindow(edit.GetSafeHwnd()));  // removing the tab destroys nothing
  edit.DestroyWindow();
}

TEST_F(Tabs, PaintValuesAreStoredAndThePositionIsApplied) {
  CTkTabPaintManager& pm = tabs.GetPaintManager();
  pm.SetAppearance(3);
  pm.SetColor(4);
  pm.SetLayout(TK_TABLAYOUT_SIZETOFIT);
  pm.SetOneNoteColors(TRUE);
  EXPECT_EQ(3, pm.GetAppearance());
  EXPECT_EQ(4, pm.GetColor());
  EXPECT_EQ(TK_TABLAYOUT_SIZETOFIT, pm.GetLayout());
  EXPECT_TRUE(pm.IsFlatLook());
  pm.SetPosition(TK_TABPOS_BOTTOM);
  EXPECT_TRUE(tabs.GetStyle() & TCS_BOTTOM);
  pm.SetPosition(TK_TABPOS_TOP);
  EXPECT_FALSE(tabs.GetStyle() & TCS_BOTTOM);
  // Changes the style directly, without the paint manager. The layout has to follow in the same
  // way.
  tabs.ModifyTabStyle(0, TCS_BOTTOM);
  EXPECT_TRUE(tabs.GetStyle() & TCS_BOTTOM);
  // The system control puts bottom tabs below the display area.
  CRect item;
  tabs.GetItemRect(0, &item);
  EXPECT_GE(item.top, tabs.GetDisplayRect().bottom);
  // The page still fills the display area, now above the tabs.
  CRect page;
  View(0)->GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  EXPECT_EQ(tabs.GetDisplayRect(), page);
  // Side tabs: the items lie beside the display area.
  pm.SetPosition(TK_TABPOS_LEFT);
  tabs.GetItemRect(0, &item);
  EXPECT_LE(item.right, tabs.GetDisplayRect().left);
  pm.SetPosition(TK_TABPOS_RIGHT);
  tabs.GetItemRect(0, &item);
  EXPECT_GE(item.left, tabs.GetDisplayRect().right);
  View(0)->GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  EXPECT_EQ(tabs.GetDisplayRect(), page);
  tabs.SetAutoCondense(FALSE);
  EXPECT_FALSE(tabs.GetAutoCondense());
}

}  // namespace

namespace {

enum { ID_MODAL_TABS = 310 };

class CPlainView : public CWnd {
  DECLARE_DYNCREATE(CPlainView)
 protected:
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(CPlainView, CWnd)

// A modal resizable dialog: its loop pre-translates, so Ctrl+Tab reaches the
// tab control from inside a page, and Enter reaches the default icon button.
class CModalTabsDialog : public CXTResizeDialog {
 public:
  CCountingTabs tabs;
  CXTButton ok;
  BOOL OnInitDialog() override {
    CXTResizeDialog::OnInitDialog();
    // Attaches to controls the dialog has already made from its template, so both ids must match
    // the items in the test's template.
    tabs.SubclassDlgItem(ID_MODAL_TABS, this);
    ok.SubclassDlgItem(IDOK, this);
    // LR_SHARED leaves the icon with the system, so nothing here destroys it.
    ok.SetIcon(CSize(16, 16), (HICON)::LoadImageW(nullptr, IDI_ASTERISK, IMAGE_ICON, 16, 16, LR_SHARED));
    for (const wchar_t* label : {L"One", L"Two", L"Three", L"Four"}) tabs.AddView(label, RUNTIME_CLASS(CPlainView));
    // The tabs keep their top left corner and stretch with the bottom right one. The button has
    // both corners tied to the bottom right, so it moves without changing size.
    SetResize(ID_MODAL_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
    SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
    return TRUE;
  }
};

// Real key strokes through the system's input queue, left for the dialog's
// own loop to take (the test-support helper would pump them itself).
void InputKeys(std::initializer_list<WORD> keys, bool withCtrl) {
  std::vector<INPUT> in;
  auto add = [&](WORD vk, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  // Ctrl goes down first and up last, around the key pairs: Tab with Ctrl gives four events. A
  // single SendInput call keeps other input from slipping in between them.
  if (withCtrl) add(VK_CONTROL, false);
  for (WORD k : keys) add(k, false), add(k, true);
  if (withCtrl) add(VK_CONTROL, true);
  ::SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

TEST(TabsInDialog, CtrlTabFromAPageAndEnterOnTheDefaultButton) {
  tktest::Template t(L"Modal tabs", 200, 120, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                     {
                         {ID_MODAL_TABS, L"SysTabControl32", L"", WS_TABSTOP, 7, 7, 186, 86},
                         {IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 100, 53, 14},
                     });
  CModalTabsDialog dlg;
  // The dialog is built only inside DoModal and reads the template's buffer then, so t has to live
  // until DoModal returns.
  ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
  int selAfterCtrlTab = -1;
  HWND focusAfterCtrlTab = nullptr;
  // The keys go to the window that has the focus: the dialog must be on the screen.
  vqtest::CallWhenShown([&] { return dlg.m_hWnd; }, [&](HWND) {
    // Selecting by program leaves selChanges at 0, so the wait below can end only through the key.
    dlg.tabs.SetActiveView(0);  // the focus is in page 0
    InputKeys({VK_TAB}, true);
    vqtest::CallWhen([&] { return dlg.tabs.selChanges > 0; },
                     [&] {
                       selAfterCtrlTab = dlg.tabs.GetCurSel();
                       focusAfterCtrlTab = ::GetFocus();
                       // Sent only after the results are stored, since Enter presses the default
                       // button and closes the dialog.
                       InputKeys({VK_RETURN}, false);
                     },
                     "a page change on Ctrl+Tab");
  });
  // The timer may fire after the test has returned and dlg is gone. The callback holds its own
  // share of the flag and tests it first, so false keeps it from touching dlg.
  auto running = std::make_shared<bool>(true);
  vqtest::CallLater(6000, [&dlg, running] {
    if (*running && dlg.GetSafeHwnd()) dlg.EndDialog(IDABORT);  // never hang the run
  });
  // A timeout ends the dialog with IDABORT, so a lost key shows up as a failure here.
  EXPECT_EQ(IDOK, dlg.DoModal());
  *running = false;
  EXPECT_EQ(1, selAfterCtrlTab);
  EXPECT_EQ(1, dlg.tabs.selChanges);
  EXPECT_NE(nullptr, focusAfterCtrlTab);
}

}  // namespace
