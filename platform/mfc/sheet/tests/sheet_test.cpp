// Property sheets and wizards on real windows: the layer's modal loop, the
// pages' maps and answers, the wizard buttons, OK and Cancel, and the
// style a sheet gives itself; driven by button clicks with time-outs.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestSupport.h>
#include "sheet_test_ids.h"
#include "../../dlg/tests/dlg_test_util.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class CSheetTestApp : public CWinApp {
 public:
  CSheetTestApp() : CWinApp(L"SheetTests") {}
};
CSheetTestApp theApp;

// The main window: a shown top-level window with an accelerator (F5).
using MainWindow = dlgtest::OwnerWindow;

// Steps run one after another from the loop of the code under test: each
// waits until it is ready, then acts. A step that is not ready within a few
// seconds is noted and the sheet cancelled, so a stuck sheet fails the test
// instead of hanging it. Nothing runs once the script is gone.
class Script {
 public:
  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  Script(CPropertySheet* sheet, std::vector<Step> steps) : m_state(std::make_shared<State>()) {
    m_state->sheet = sheet;
    m_state->steps = std::move(steps);
    m_state->since = ::GetTickCount();
    Schedule(m_state);
  }
  ~Script() { m_state->alive = false; }
  // The step that was not ready in time, or empty.
  std::string Failure() const { return m_state->failure; }
  bool Done() const { return m_state->next == m_state->steps.size(); }

 private:
  struct State {
    CPropertySheet* sheet = nullptr;
    std::vector<Step> steps;
    size_t next = 0;
    DWORD since = 0;
    bool alive = true;
    std::string failure;
  };
  static void Schedule(std::shared_ptr<State> state) {
    vqtest::CallLater(30, [state] { Tick(state); });
  }
  static void Tick(std::shared_ptr<State> state) {
    if (!state->alive || state->next >= state->steps.size() || !state->failure.empty()) return;
    Step& step = state->steps[state->next];
    if (step.ready()) {
      state->next++;
      state->since = ::GetTickCount();
      step.act();
    } else if (::GetTickCount() - state->since > 4000) {
      state->failure = step.name;
      if (state->sheet->m_hWnd) state->sheet->PressButton(PSBTN_CANCEL);
      return;
    }
    Schedule(state);
  }
  std::shared_ptr<State> m_state;
};

HWND Button(CPropertySheet& sheet, int id) { return ::GetDlgItem(sheet.m_hWnd, id); }
void Click(CPropertySheet& sheet, int id) { ::SendMessageW(Button(sheet, id), BM_CLICK, 0, 0); }
bool Usable(CPropertySheet& sheet, int id) {
  HWND b = Button(sheet, id);
  return b && ::IsWindowVisible(b) && ::IsWindowEnabled(b);
}

// ---------------------------------------------------------------------------
// A wizard of three pages

struct WizardLog {
  std::vector<int> activated;  // pages by number, in the order they became current
  int refusals = 0;
  int finishes = 0;
  int browses = 0;
  int keysSeen = 0;
};

class CWizPage : public CPropertyPage {
 public:
  CWizPage(UINT id, int number, DWORD buttons, WizardLog* log)
      : CPropertyPage(id), m_number(number), m_buttons(buttons), m_log(log) {}
  LRESULT nextAnswer = 0;  // what Next answers after the refusals
  int refuseNext = 0;      // how many Next presses are refused first

  BOOL OnSetActive() override {
    m_log->activated.push_back(m_number);
    // As the wizards of the suite do it: posted to the sheet.
    if (m_buttons) ::PostMessageW(::GetParent(m_hWnd), PSM_SETWIZBUTTONS, 0, (LPARAM)m_buttons);
    return CPropertyPage::OnSetActive();
  }
  LRESULT OnWizardNext() override {
    if (refuseNext > 0) {
      refuseNext--;
      m_log->refusals++;
      return -1;
    }
    return nextAnswer;
  }
  BOOL OnWizardFinish() override {
    m_log->finishes++;
    return CPropertyPage::OnWizardFinish();
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2) {
      m_log->keysSeen++;
      return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
  }

 protected:
  afx_msg void OnBrowse() { m_log->browses++; }
  DECLARE_MESSAGE_MAP()

 private:
  int m_number;
  DWORD m_buttons;
  WizardLog* m_log;
};
BEGIN_MESSAGE_MAP(CWizPage, CPropertyPage)
  ON_BN_CLICKED(IDC_WIZ_BUTTON, &CWizPage::OnBrowse)
END_MESSAGE_MAP()

// A sheet that adds styles before the system makes it and grows after its set-up.
class CTestWizard : public CPropertySheet {
 public:
  CTestWizard() : CPropertySheet(L"Test Wizard") {}
  DWORD styleAtInit = 0;
  bool buttonsAtInit = false;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CPropertySheet::PreCreateWindow(cs);
  }
  BOOL OnInitDialog() override {
    BOOL result = CPropertySheet::OnInitDialog();
    styleAtInit = GetStyle();
    buttonsAtInit = ::GetDlgItem(m_hWnd, ID_WIZNEXT) != nullptr;
    return result;
  }
};

CPropertyPage* Active(CPropertySheet& sheet) { return sheet.GetActivePage(); }

// Three pages with the buttons the suite's wizards give them: Next; Back and
// Next; Back and Finish.
struct ThreePages {
  WizardLog log;
  CWizPage one{IDD_WIZ1, 1, PSWIZB_NEXT, &log};
  CWizPage two{IDD_WIZ2, 2, PSWIZB_BACK | PSWIZB_NEXT, &log};
  CWizPage three{IDD_WIZ3, 3, PSWIZB_BACK | PSWIZB_FINISH, &log};
  void AddTo(CPropertySheet& sheet) {
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.AddPage(&three);
  }
};

TEST(Wizard, BackNextAndFinishWithAPageThatRefusesToLeave) {
  MainWindow main;
  ThreePages pages;
  auto& [log, one, two, three] = pages;
  two.refuseNext = 1;
  CTestWizard wizard;
  pages.AddTo(wizard);
  wizard.m_psh.dwFlags |= PSH_WIZARD;  // as a caller sets it
  EXPECT_TRUE(wizard.IsWizard());

  bool mainDisabled = false, backOffOnFirst = false, finishOnLast = false, nextHiddenOnLast = false;
  bool stayedAfterRefusal = false;
  Script script(&wizard, {
      {"first page", [&] { return Active(wizard) == &one && !Usable(wizard, ID_WIZBACK); },
       [&] {
         mainDisabled = !::IsWindowEnabled(main.m_hWnd);
         backOffOnFirst = !Usable(wizard, ID_WIZBACK);
         ::SendMessageW(::GetDlgItem(one.m_hWnd, IDC_WIZ_BUTTON), BM_CLICK, 0, 0);
         vqtest::PostKey(::GetDlgItem(one.m_hWnd, IDC_WIZ_EDIT), VK_F2);
       }},
      {"key seen by the page", [&] { return log.keysSeen == 1; }, [&] { Click(wizard, ID_WIZNEXT); }},
      {"second page", [&] { return Active(wizard) == &two && Usable(wizard, ID_WIZBACK); },
       [&] { Click(wizard, ID_WIZNEXT); }},
      {"Next refused", [&] { return log.refusals == 1; },
       [&] {
         stayedAfterRefusal = Active(wizard) == &two;
         Click(wizard, ID_WIZNEXT);
       }},
      {"last page", [&] { return Active(wizard) == &three && Usable(wizard, ID_WIZFINISH); },
       [&] { Click(wizard, ID_WIZBACK); }},
      {"back on the second page", [&] { return Active(wizard) == &two && Usable(wizard, ID_WIZNEXT); },
       [&] { Click(wizard, ID_WIZNEXT); }},
      {"last page again", [&] { return Active(wizard) == &three && Usable(wizard, ID_WIZFINISH); },
       [&] {
         vqtest::CaptureWindowPng(wizard.m_hWnd, L"tests\\mfc_wizard.png");
         finishOnLast = Usable(wizard, ID_WIZFINISH);
         nextHiddenOnLast = !::IsWindowVisible(Button(wizard, ID_WIZNEXT));
         Click(wizard, ID_WIZFINISH);
       }},
  });
  INT_PTR result = wizard.DoModal();
  EXPECT_EQ("", script.Failure());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(ID_WIZFINISH, result);
  EXPECT_EQ(12325, result);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 2, 3}), log.activated);
  EXPECT_EQ(1, log.refusals);
  EXPECT_TRUE(stayedAfterRefusal);
  EXPECT_EQ(1, log.finishes);
  EXPECT_EQ(1, log.browses) << "the page's own map";
  EXPECT_TRUE(backOffOnFirst);
  EXPECT_TRUE(finishOnLast);
  EXPECT_TRUE(nextHiddenOnLast);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
  EXPECT_EQ(WS_CLIPSIBLINGS | WS_CLIPCHILDREN, wizard.styleAtInit & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  EXPECT_TRUE(wizard.buttonsAtInit) << "OnInitDialog runs after the system's own set-up";
  EXPECT_EQ(nullptr, wizard.m_hWnd);
  EXPECT_EQ(nullptr, one.m_hWnd);
}

// Next may name the template of the page to go to.
TEST(Wizard, NextAnsweringATemplateIdJumpsToThatPage) {
  MainWindow main;
  ThreePages pages;
  auto& [log, one, two, three] = pages;
  one.nextAnswer = IDD_WIZ3;
  CPropertySheet wizard(L"Jumping Wizard", &main);
  pages.AddTo(wizard);
  wizard.SetWizardMode();
  Script script(&wizard, {
      {"first page", [&] { return Active(wizard) == &one; }, [&] { Click(wizard, ID_WIZNEXT); }},
      {"third page", [&] { return Active(wizard) == &three; }, [&] { Click(wizard, IDCANCEL); }},
  });
  EXPECT_EQ(IDCANCEL, wizard.DoModal());
  EXPECT_EQ("", script.Failure());
  EXPECT_EQ((std::vector<int>{1, 3}), log.activated);
  EXPECT_EQ(0, log.finishes);
}

// ---------------------------------------------------------------------------
// A sheet with OK and Cancel

class CNamePage : public CPropertyPage {
 public:
  CNamePage() : CPropertyPage(IDD_PAGE_NAME) {}
  CString name = L"form";
  int applied = 0, resets = 0;
  BOOL allowCancel = TRUE;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, name); }
  void OnOK() override { applied++; }
  void OnCancel() override { resets++; }
  BOOL OnQueryCancel() override { return allowCancel; }
};

class CSizePage : public CPropertyPage {
 public:
  CSizePage() : CPropertyPage(IDD_PAGE_SIZE, IDS_SIZE_CAPTION) {}
  int width = 800;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_WIDTH, width);
    DDV_MinMaxInt(pDX, width, 1, 4000);
  }
};

std::wstring TabText(CPropertySheet& sheet, int index) {
  wchar_t text[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  CTabCtrl* tab = sheet.GetTabControl();
  if (tab) ::SendMessageW(tab->m_hWnd, TCM_GETITEMW, (WPARAM)index, (LPARAM)&item);
  return text;
}

// OK saves every page that was shown and answers IDOK; a page whose data
// does not validate keeps the focus (leaving it and OK both stay on it);
// Cancel answers IDCANCEL unless a page refuses it.
TEST(Sheet, OkSavesThePagesAndCancelLeavesThem) {
  MainWindow main;
  vqtest::MessageBoxAnswerer answerer(IDOK);
  CNamePage name;
  CSizePage size;
  CPropertySheet sheet(L"Form Settings", &main);
  sheet.AddPage(&name);
  sheet.AddPage(&size);
  EXPECT_EQ(2, sheet.GetPageCount());
  EXPECT_EQ(&size, sheet.GetPage(1));
  EXPECT_EQ(1, sheet.GetPageIndex(&size));
  std::wstring tabs;
  Script ok(&sheet, {
      {"name page", [&] { return Active(sheet) == &name; },
       [&] {
         tabs = TabText(sheet, 0) + L"|" + TabText(sheet, 1);
         ::SetDlgItemTextW(name.m_hWnd, IDC_NAME, L"orders");
         EXPECT_TRUE(sheet.SetActivePage(1));
       }},
      {"size page", [&] { return Active(sheet) == &size; },
       [&] {
         ::SetDlgItemTextW(size.m_hWnd, IDC_WIDTH, L"wide");
         EXPECT_FALSE(sheet.SetActivePage(0)) << "the page refuses to be left";
       }},
      {"refused to leave", [&] { return answerer.Count() == 1; },
       [&] {
         EXPECT_EQ(&size, Active(sheet));
         Click(sheet, IDOK);
       }},
      {"OK refused as well", [&] { return answerer.Count() == 2; },
       [&] {
         EXPECT_EQ(&size, Active(sheet));
         ::SetDlgItemTextW(size.m_hWnd, IDC_WIDTH, L"1024");
         Click(sheet, IDOK);
       }},
  });
  EXPECT_EQ(IDOK, sheet.DoModal());
  EXPECT_EQ("", ok.Failure());
  EXPECT_EQ(L"Name|Size", tabs) << "a caption id names the tab";
  EXPECT_EQ(L"Please enter an integer.", answerer.Answered()[0].text);
  EXPECT_EQ(CString(L"orders"), name.name);
  EXPECT_EQ(1024, size.width);
  EXPECT_EQ(1, name.applied);
  EXPECT_EQ(0, name.resets);

  // Cancel: refused once by the page, then granted.
  name.allowCancel = FALSE;
  Script cancel(&sheet, {
      {"shown", [&] { return Active(sheet) == &name; },
       [&] {
         ::SetDlgItemTextW(name.m_hWnd, IDC_NAME, L"lost");
         Click(sheet, IDCANCEL);
       }},
      {"still open", [&] { return Active(sheet) == &name; },
       [&] {
         name.allowCancel = TRUE;
         Click(sheet, IDCANCEL);
       }},
  });
  EXPECT_EQ(IDCANCEL, sheet.DoModal());
  EXPECT_EQ("", cancel.Failure());
  EXPECT_EQ(CString(L"orders"), name.name) << "nothing saved on Cancel";
  EXPECT_EQ(1, name.applied);
  EXPECT_EQ(1, name.resets);
  EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
}

// A sheet without pages, or with a page whose template is missing, is not
// made: -1, the owner stays enabled and nothing waits.
TEST(Sheet, WithoutPagesOrTemplatesNothingIsShown) {
  MainWindow main;
  CPropertySheet empty(L"Empty", &main);
  EXPECT_EQ(-1, empty.DoModal());
  CPropertyPage missing(49999);
  CPropertySheet broken(L"Broken", &main);
  broken.AddPage(&missing);
  AfxClearLastException();
  EXPECT_EQ(-1, broken.DoModal());
  EXPECT_TRUE(AfxGetLastException() && AfxGetLastException()->IsKindOf(RUNTIME_CLASS(CResourceException)));
  EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
}

// A modeless sheet: pages made as they are shown, a page added to the open
// sheet, the main window left enabled.
TEST(Sheet, AModelessSheetMakesItsPagesAsTheyAreShown) {
  MainWindow main;
  CNamePage name;
  CSizePage size;
  CPropertySheet sheet(L"Modeless Settings");
  sheet.AddPage(&name);
  ASSERT_TRUE(sheet.Create(&main));
  EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
  EXPECT_EQ(main.m_hWnd, ::GetWindow(sheet.m_hWnd, GW_OWNER));
  EXPECT_EQ(&name, sheet.GetActivePage());
  EXPECT_EQ(CString(L"form"), vqtest::WindowText(::GetDlgItem(name.m_hWnd, IDC_NAME)).c_str());

  sheet.AddPage(&size);
  EXPECT_EQ(2, sheet.GetPageCount());
  EXPECT_EQ(nullptr, size.m_hWnd) << "not made before it is shown";
  ASSERT_TRUE(sheet.SetActivePage(&size));
  ASSERT_NE(nullptr, size.m_hWnd);
  EXPECT_EQ(&size, CWnd::FromHandlePermanent(size.m_hWnd)) << "through the creation hook";
  EXPECT_EQ(1, sheet.GetActiveIndex());
  EXPECT_EQ(CString(L"800"), vqtest::WindowText(::GetDlgItem(size.m_hWnd, IDC_WIDTH)).c_str());
  // Keys in a page go to the main window's accelerators first, then to the
  // dialog manager of the sheet.
  HWND width = ::GetDlgItem(size.m_hWnd, IDC_WIDTH);
  ::SetFocus(width);
  vqtest::PostKey(width, VK_F5);
  EXPECT_TRUE(dlgtest::PumpLayerUntil([&] { return main.accelCommands == 1; }));
  vqtest::PostKey(width, VK_END);
  vqtest::PostKey(width, '5');
  EXPECT_TRUE(dlgtest::PumpLayerUntil([&] { return vqtest::WindowText(width) == L"8005"; }))
      << CStringA(vqtest::WindowText(width).c_str()).GetString();
  EXPECT_EQ(1, main.accelCommands);

  sheet.RemovePage(&name);
  EXPECT_EQ(1, sheet.GetPageCount());
  sheet.DestroyWindow();
  EXPECT_EQ(nullptr, size.m_hWnd);
}

}  // namespace
