// The layer's modal loop, pre-translation inside modal dialogs, modeless and
// child dialogs, templates in memory.
#include <gtest/gtest.h>
#include "dlg_test_util.h"
#include "dlg_test_ids.h"
#include <vector>

namespace {

const UINT kAppCommand = 0x7F10;

class CDlgTestApp : public CWinApp {
 public:
  CDlgTestApp() : CWinApp(L"DlgTests") {}
  int appCommands = 0;

 protected:
  afx_msg void OnAppCommand() { appCommands++; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDlgTestApp, CWinApp)
  ON_COMMAND(kAppCommand, &CDlgTestApp::OnAppCommand)
END_MESSAGE_MAP()

CDlgTestApp theApp;

using dlgtest::OwnerWindow;

// Enter in the combo is consumed by the dialog's pre-translation.
class CFindDialog : public CDialog {
 public:
  explicit CFindDialog(CWnd* parent) : CDialog(IDD_FIND, parent) {}
  int enterInCombo = 0;
  int kickIdle = 0;
  int endAfterTimer = 0;  // EndDialog's result when the timer fires; 0 for no timer
  HWND ownerAtEnd = nullptr;
  bool ownerDisabledAtEnd = false;
  int endInInit = 0;  // EndDialog's result from OnInitDialog; 0 for none
  bool shown = false;

  BOOL PreTranslateMessage(MSG* pMsg) override {
    HWND combo = ::GetDlgItem(m_hWnd, IDC_FIND_COMBO);
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        (pMsg->hwnd == combo || ::IsChild(combo, pMsg->hwnd))) {
      enterInCombo++;
      return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (endAfterTimer) SetTimer(1, 50);
    if (endInInit) EndDialog(endInInit);
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR) {
    KillTimer(1);
    ownerAtEnd = ::GetWindow(m_hWnd, GW_OWNER);
    ownerDisabledAtEnd = ownerAtEnd && !::IsWindowEnabled(ownerAtEnd);
    EndDialog(endAfterTimer);
  }
  afx_msg void OnShowWindow(BOOL show, UINT status) {
    if (show) shown = true;
    CDialog::OnShowWindow(show, status);
  }
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
    kickIdle++;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFindDialog, CDialog)
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_KICKIDLE, &CFindDialog::OnKickIdle)
END_MESSAGE_MAP()

HWND FindTestDialog() { return vqtest::FindWindowBy({L"#32770", L"Find Test"}); }

TEST(DialogModal, PreTranslateRunsInsideTheLoopAndTheOwnerIsDisabledMeanwhile) {
  OwnerWindow owner;
  CFindDialog dlg(&owner);
  bool ownerDisabled = false, stayedAfterEnter = false, sawDialog = false;
  vqtest::CallWhenShown([&] { return dlg.m_hWnd; }, [&](HWND) {
    HWND box = FindTestDialog();
    sawDialog = box != nullptr;
    ownerDisabled = !::IsWindowEnabled(owner.m_hWnd);
    HWND combo = ::GetDlgItem(box, IDC_FIND_COMBO);
    HWND edit = ::GetWindow(combo, GW_CHILD);
    vqtest::PostKey(edit ? edit : combo, VK_RETURN);
    // The loop's own turn takes the key (a pump here would skip the pre-translation).
    vqtest::CallWhen([&] { return dlg.enterInCombo > 0 || !::IsWindow(box); },
                     [&] {
                       stayedAfterEnter = FindTestDialog() != nullptr;
                       ::PostMessageW(FindTestDialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                     },
                     "Enter in the combo");
  });
  INT_PTR result = dlg.DoModal();
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(sawDialog);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(1, dlg.enterInCombo);
  EXPECT_TRUE(stayedAfterEnter);
  EXPECT_GT(dlg.kickIdle, 0);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
  EXPECT_EQ(owner.m_hWnd, ::GetActiveWindow());
  // The disabled main window takes no part in the dialog's pre-translation.
  EXPECT_EQ(0, owner.foreignKeys);
}

TEST(DialogModal, EnterWithoutThePreTranslationPressesTheDefaultButton) {
  OwnerWindow owner;
  CDialog dlg(IDD_FIND, &owner);
  // The safety ends only this test's dialog: a later test may show one of that caption.
  auto running = std::make_shared<bool>(true);
  vqtest::CallWhenShown([&] { return dlg.m_hWnd; }, [&](HWND) {
    HWND box = FindTestDialog();
    vqtest::PostKey(::GetDlgItem(box, IDOK), VK_RETURN);
    vqtest::CallLater(3000, [running] {
      if (*running) ::PostMessageW(FindTestDialog(), WM_COMMAND, IDCANCEL, 0);  // safety
    });
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  *running = false;
}

TEST(DialogModal, TimerEndsTheDialogWithItsResult) {
  OwnerWindow owner;
  CFindDialog dlg(&owner);
  dlg.endAfterTimer = 7;
  EXPECT_EQ(7, dlg.DoModal());
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(DialogModal, EndDialogDuringInitialisationNeverShowsTheWindow) {
  OwnerWindow owner;
  CFindDialog dlg(&owner);
  dlg.endInInit = 9;
  EXPECT_EQ(9, dlg.DoModal());
  EXPECT_FALSE(dlg.shown);
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(DialogModal, DestroyedWithoutEndDialogEndsTheLoop) {
  OwnerWindow owner;
  CFindDialog dlg(&owner);
  vqtest::CallWhenShown([&] { return dlg.m_hWnd; }, [&](HWND) { dlg.DestroyWindow(); });
  EXPECT_EQ(-1, dlg.DoModal());
  EXPECT_TRUE(dlg.shown);
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(DialogModal, QuitEndsTheLoopAndIsPostedAgain) {
  OwnerWindow owner;
  CFindDialog dlg(&owner);
  vqtest::CallLater(200, [] { ::PostQuitMessage(3); });
  EXPECT_EQ(-1, dlg.DoModal());
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
  MSG msg{};
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(3u, msg.wParam);
}

TEST(DialogModal, MessageBoxInsideTheDialogIsAnsweredAndRead) {
  OwnerWindow owner;
  CFindDialog dlg(&owner);
  vqtest::MessageBoxAnswerer answerer(IDCANCEL);
  int answer = 0;
  vqtest::CallLater(300, [&] {
    answer = AfxMessageBox(L"Replace all occurrences?", MB_OKCANCEL);
    dlg.EndDialog(IDOK);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(IDCANCEL, answer);
  ASSERT_EQ(1, answerer.Count());
  EXPECT_EQ(L"Replace all occurrences?", answerer.LastText());
  EXPECT_EQ(L"DlgTests", answerer.Answered()[0].caption);
}

TEST(DialogModal, MissingTemplateAnswersMinusOneAndLeavesTheOwnerEnabled) {
  OwnerWindow owner;
  CDialog dlg(39999, &owner);
  EXPECT_EQ(-1, dlg.DoModal());
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(DialogModal, WithoutParentTheMainWindowIsTheOwner) {
  OwnerWindow owner;
  CFindDialog dlg(nullptr);
  dlg.endAfterTimer = 4;
  EXPECT_EQ(4, dlg.DoModal());
  EXPECT_EQ(owner.m_hWnd, dlg.ownerAtEnd);
  EXPECT_TRUE(dlg.ownerDisabledAtEnd);
}

// An empty template in memory: a dialog with no controls.
struct EmptyTemplate {
  DLGTEMPLATE head;
  WORD menu = 0, windowClass = 0;
  wchar_t title[8] = L"Empty";
};

TEST(DialogModal, InMemoryTemplate) {
  OwnerWindow owner;
  EmptyTemplate t{};
  t.head.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.head.cx = 100;
  t.head.cy = 40;
  CFindDialog dlg(nullptr);
  ASSERT_TRUE(dlg.InitModalIndirect(&t.head, &owner));
  dlg.endAfterTimer = 5;
  EXPECT_EQ(5, dlg.DoModal());
}

// A modal window opened from a floating pane or a modeless dialog (top-level
// windows the main window owns) disables the main window too, so the user
// cannot close what the modal window edits; afterwards both are enabled and
// the pane is active again.
TEST(DialogModal, AModalWindowOverAPaneDisablesTheMainWindowToo) {
  enum Opener { kDialog, kMessageBox, kColourDialog };
  struct Case {
    const char* name;
    bool paneIsDialog;
    Opener opener;
  } cases[] = {
      {"dialog over a floating pane", false, kDialog},
      {"message box over a floating pane", false, kMessageBox},
      {"colour dialog over a floating pane", false, kColourDialog},
      {"dialog over a modeless dialog", true, kDialog},
      {"message box over a modeless dialog", true, kMessageBox},
      {"colour dialog over a modeless dialog", true, kColourDialog},
  };
  for (const Case& c : cases) {
    OwnerWindow owner;
    CWnd pane;
    CDialog modeless;
    HWND hPane = nullptr;
    if (c.paneIsDialog) {
      ASSERT_TRUE(modeless.Create(IDD_FIND, &owner));
      hPane = modeless.m_hWnd;
    } else {
      ASSERT_TRUE(pane.CreateEx(0, nullptr, L"Floating pane", WS_POPUP | WS_CAPTION, 520, 40, 200, 150,
                                owner.m_hWnd, nullptr));
      hPane = pane.m_hWnd;
    }
    ::ShowWindow(hPane, SW_SHOW);
    ::SetForegroundWindow(hPane);
    ::SetActiveWindow(hPane);
    vqtest::PumpFor(50);
    CWnd* paneWnd = CWnd::FromHandle(hPane);

    bool seen = false, paneDisabled = false, mainDisabled = false;
    HWND modalOwner = nullptr;
    {
      dlgtest::WhileModal closer(hPane, [&](HWND dlg) {
        seen = true;
        modalOwner = ::GetWindow(dlg, GW_OWNER);
        paneDisabled = !::IsWindowEnabled(hPane);
        mainDisabled = !::IsWindowEnabled(owner.m_hWnd);
      });
      if (c.opener == kDialog) {
        CDialog dlg(IDD_OVER_PANE, paneWnd);
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.name;
      } else if (c.opener == kMessageBox) {
        EXPECT_EQ(IDCANCEL, AfxMessageBox(L"Close the form?", MB_OKCANCEL)) << c.name;
      } else {
        CColorDialog dlg(RGB(1, 2, 3), 0, paneWnd);
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.name;
      }
    }
    EXPECT_TRUE(seen) << c.name;
    EXPECT_EQ(hPane, modalOwner) << c.name;
    EXPECT_TRUE(paneDisabled) << c.name;
    EXPECT_TRUE(mainDisabled) << c.name;
    EXPECT_TRUE(::IsWindowEnabled(hPane)) << c.name;
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd)) << c.name;
    if (c.opener == kDialog) {
      EXPECT_EQ(hPane, ::GetActiveWindow()) << c.name;
    }
    ::DestroyWindow(hPane);
  }
}

// The dialog manager takes every key of a dialog, so the main window's
// accelerators are offered a dialog's keys first: they work from modeless
// dialogs, and the dialog's own keys still work when the main window
// declines. Each key is offered to the main window once.
TEST(DialogModeless, TheMainWindowsAcceleratorsWorkFromAModelessDialog) {
  OwnerWindow owner;
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_FIND, &owner));
  dlg.ShowWindow(SW_SHOW);
  ::SetForegroundWindow(dlg.m_hWnd);
  HWND combo = dlg.GetDlgItem(IDC_FIND_COMBO)->m_hWnd;
  HWND edit = ::GetWindow(combo, GW_CHILD);
  ASSERT_NE(nullptr, edit);
  ::SetFocus(edit);
  vqtest::PostKey(edit, VK_F5);
  EXPECT_TRUE(dlgtest::PumpLayerUntil([&] { return owner.accelCommands > 0; }));
  EXPECT_EQ(1, owner.accelCommands);

  int offered = owner.foreignKeys;
  EXPECT_GE(offered, 1);
  vqtest::PostKey(edit, VK_TAB);
  EXPECT_TRUE(dlgtest::PumpLayerUntil([&] { return ::GetFocus() == ::GetDlgItem(dlg.m_hWnd, IDOK); }));
  EXPECT_EQ(offered + 2, owner.foreignKeys) << "the key's press and release, each once";
  EXPECT_EQ(1, owner.accelCommands);
  dlg.DestroyWindow();
}

TEST(DialogModeless, CommandsTheDialogLacksGoOnToTheApplication) {
  OwnerWindow owner;
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_FIND, &owner));
  int before = theApp.appCommands;
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(kAppCommand, 0), 0);
  EXPECT_EQ(before + 1, theApp.appCommands);
  dlg.DestroyWindow();
}

// The template is looked up when the window is made, through the resource
// chain, so a switch of the resource handle around Create picks the module's own.
TEST(DialogTemplates, LookedUpAtCreationThroughTheChain) {
  OwnerWindow owner;
  HMODULE ext = ::LoadLibraryW(L"mfc_test_ext.dll");
  ASSERT_NE(nullptr, ext);
  {
    CDialog dlg(133, &owner);
    ASSERT_TRUE(dlg.Create(133, &owner));
    EXPECT_EQ(L"Program dialog", vqtest::WindowText(dlg.m_hWnd));
    dlg.DestroyWindow();
  }
  {
    CDialog dlg(133, &owner);  // constructed with the program current
    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(ext);
    BOOL created = dlg.Create(133, &owner);
    AfxSetResourceHandle(saved);
    ASSERT_TRUE(created);
    EXPECT_EQ(L"Extension dialog", vqtest::WindowText(dlg.m_hWnd));
    dlg.DestroyWindow();
  }
  ::FreeLibrary(ext);
}

TEST(DialogModeless, EndDialogHidesAndKeepsTheWindow) {
  OwnerWindow owner;
  CFindDialog dlg(nullptr);
  ASSERT_TRUE(dlg.Create(IDD_FIND, &owner));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));  // a modeless dialog disables nothing
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_NE(nullptr, dlg.m_hWnd);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  dlg.ShowWindow(SW_SHOW);  // shown again with its state
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  dlg.DestroyWindow();
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

// A child dialog inside an ordinary window: it runs its map and the dialog
// manager moves the focus with Tab through its pre-translation.
class CChildDialog : public CDialog {
 public:
  CChildDialog() : CDialog(IDD_CHILD) {}
  CString first = L"abc";
  int inits = 0;

 protected:
  BOOL OnInitDialog() override {
    inits++;
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_CHILD_FIRST, first); }
};

TEST(DialogChild, LivesInsideAnotherWindowAndTabMovesTheFocus) {
  OwnerWindow owner;
  CChildDialog child;
  ASSERT_TRUE(child.Create(IDD_CHILD, &owner));
  EXPECT_EQ(owner.m_hWnd, ::GetParent(child.m_hWnd));
  EXPECT_EQ(1, child.inits);
  EXPECT_EQ(L"abc", vqtest::WindowText(::GetDlgItem(child.m_hWnd, IDC_CHILD_FIRST)));

  HWND firstEdit = ::GetDlgItem(child.m_hWnd, IDC_CHILD_FIRST);
  HWND secondEdit = ::GetDlgItem(child.m_hWnd, IDC_CHILD_SECOND);
  ::SetForegroundWindow(owner.m_hWnd);
  ::SetFocus(firstEdit);
  ASSERT_EQ(firstEdit, ::GetFocus());
  vqtest::PostKey(firstEdit, VK_TAB);
  EXPECT_TRUE(dlgtest::PumpLayerUntil([&] { return ::GetFocus() == secondEdit; }));
  child.DestroyWindow();
}

}  // namespace
