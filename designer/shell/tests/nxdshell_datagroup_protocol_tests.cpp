// The Data Group Wizard's protocol button in the designer on a copy of the
// fixture project: for a local database it opens the protocol editor
// without the wizard's hold on the Start XML (the editor saves through the
// project's own), the protocol added there (a local-database adaptor) is in
// the wizard's protocol list after OK, and the wizard holds the Start XML
// again. The application-group button says that its editor is not
// available.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <prsht.h>
#include <tk/propgrid.h>

#include <filesystem>

#include "CDlgNewProtocol.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdProject.h"
#include "NxdProjectWizardRes.h"
#include "NxdProtocolEditor.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// Drives the wizard's first step through window messages and follows the project's hold count and
// the protocol list before, during and after a nested protocol editor. The suite opens one project
// on a temporary copy and shares it through static members. RunWizard points the application at
// the suite's folders, starts the wizard and passes its sheet and current page to the test's step.
// The step sets up a second dialog driver for the editor before it clicks the button. What the
// step sees goes into locals, most of them checked after the wizard has closed.
vqtest::WindowQuery Query(LPCWSTR caption) {
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = caption;
  return q;
}

// Joins the combo's entries with commas in list order: two entries A and B give "A,B", an empty
// list gives "". CB_GETLBTEXT takes no buffer size, so an entry has to fit in 127 characters and
// its terminator.
std::wstring Entries(HWND combo) {
  std::wstring text;
  int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    wchar_t entry[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)entry);
    text += (i ? L"," : L"") + std::wstring(entry);
  }
  return text;
}

// The command is sent, not posted, so the dialog's handler has finished when SendMessageW returns.
// The pumping afterwards lets messages that the handler posted take effect.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(30);
}

class DataGroupWizardEditors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal assertion in StartMainFrame only leaves that function, so the set-up has to stop
    // here itself.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_dgwizard");
    // The editor writes start.xml during the test, so the project is a copy and the fixture stays
    // as it was.
    modeltest::CopyFixture(folder->path() / L"project");
    fs::path adaptors = fs::current_path() / L"tests" / L"protocol_adaptors";
    fs::create_directories(folder->path() / L"program");
    fs::create_directories(folder->path() / L"components");
    fs::copy_file(adaptors / L"QzHttpAdp320u.dll", folder->path() / L"program" / L"QzHttpAdp320u.dll");
    fs::copy_file(adaptors / L"VaZadoDUDiz320u.dll", folder->path() / L"components" / L"VaZadoDUDiz320u.dll");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"DataGroupWizardFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    // The module cache is emptied before the folder goes: Windows does not delete a DLL that is
    // still loaded, and TempFolder would leave it behind without an error.
    NxdProtocolModuleCache().clear();
    delete folder;
    folder = nullptr;
  }
  // The wizard from the shell's command, its first step driven by step,
  // with the program and component folders of this suite.
  static bool RunWizard(const std::function<void(HWND sheet, HWND page)>& step) {
    // The application object is shared by the whole program, so its two folders are kept here and
    // put back after the run.
    std::wstring program = theApp.m_programFolder, components = theApp.m_componentFolder;
    theApp.m_programFolder = (folder->path() / L"program").wstring();
    theApp.m_componentFolder = (folder->path() / L"components").wstring();
    // The driver has to exist before the wizard starts, because the step runs while
    // RunDataGroupWizard is still busy.
    vqtest::DialogDriver driver(Query(L"Nxd - Data Group - Prefix / Type"), [&](HWND sheet) {
      // The controls of the first step belong to the page window, not to the sheet, so the step
      // gets both.
      step(sheet, (HWND)::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }, 60000);
    theApp.RunDataGroupWizard();
    vqtest::PumpFor(50);
    theApp.m_programFolder = program;
    theApp.m_componentFolder = components;
    return driver.Driven() && !driver.TimedOut();
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* DataGroupWizardEditors::folder = nullptr;
ProjectRecord* DataGroupWizardEditors::record = nullptr;

TEST_F(DataGroupWizardEditors, TheProtocolButtonOpensTheProtocolEditorAndRefillsTheList) {
  ASSERT_NE(nullptr, record);
  // The hold count is compared with this starting value, so the test does not depend on how many
  // holds the open project has.
  const int holdsBefore = record->GetHoldCount();
  std::wstring listBefore, listAfter, appGroupAnswer;
  int holdsInWizard = -1, holdsInEditor = -1, holdsAfterEditor = -1;
  bool editorDriven = false, buttonEnabled = false;
  std::string savedByEditor;
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(RunWizard([&](HWND sheet, HWND page) {
    ASSERT_NE(nullptr, page);
    holdsInWizard = record->GetHoldCount();
    // CB_SELECTSTRING changes the selection without a CBN_SELCHANGE, so the notification is sent
    // by hand to let the page react to the new type.
    HWND type = ::GetDlgItem(page, IDC_WD1_TYPE);
    ::SendMessageW(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"Local DB");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WD1_TYPE, CBN_SELCHANGE), (LPARAM)type);
    buttonEnabled = ::IsWindowEnabled(::GetDlgItem(page, IDC_WD1_PROTOCOLEDITOR)) != FALSE;
    listBefore = Entries(::GetDlgItem(page, IDC_WD1_PROTOCOL));
    // Set up before the click below, which does not return while the editor's handler is still
    // running.
    vqtest::DialogDriver editor(Query(L"Protocols"), [&](HWND dialog) {
      // FromHandlePermanent finds only an object that is already attached to the window. If it
      // gives null, editorDriven stays false and the check after the wizard fails.
      auto* protocols = static_cast<CDlgNewProtocol*>(CWnd::FromHandlePermanent(dialog));
      if (!protocols) return;
      editorDriven = true;
      holdsInEditor = record->GetHoldCount();
      Click(dialog, IDC_PROTOCOL_ADD);
      protocols->GridItem(L"Name")->OnValueChanged(L"VaZadoDUDiz320");
      vqtest::PumpFor(30);
      Click(dialog, IDOK);
    }, 40000);
    Click(page, IDC_WD1_PROTOCOLEDITOR);
    EXPECT_TRUE(editor.Driven());
    // Read while the wizard is still open, so the text shows what the editor saved and not
    // something written at the wizard's end.
    savedByEditor = shelltest::ReadBytes(folder->path() / L"project" / L"start.xml");
    holdsAfterEditor = record->GetHoldCount();
    listAfter = Entries(::GetDlgItem(page, IDC_WD1_PROTOCOL));
    // The count before the click tells a box of the application-group button from any that came up
    // earlier.
    const int answered = yes.Count();
    Click(page, IDC_WD1_APPGROUPEDITOR);
    if (yes.Count() > answered) appGroupAnswer = yes.LastText();
    ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }));
  EXPECT_TRUE(buttonEnabled);
  EXPECT_EQ(holdsBefore + 1, holdsInWizard);
  EXPECT_TRUE(editorDriven);
  // The same count as in the wizard: with 1 hold at the start, both are 2. A wizard hold kept
  // beside the one counted here would make it 3.
  EXPECT_EQ(holdsBefore + 1, holdsInEditor) << "the wizard's hold is given back while the editor runs";
  EXPECT_NE(std::string::npos, savedByEditor.find("<Protocol Id=\"HttpAdp0\" Name=\"VaZadoDUDiz320\""))
      << savedByEditor;
  EXPECT_EQ(L"", listBefore);
  EXPECT_EQ(L"HttpAdp0", listAfter);
  EXPECT_EQ(holdsBefore + 1, holdsAfterEditor) << "the wizard holds the Start XML again";
  EXPECT_EQ(L"App. Group Editor is not available.", appGroupAnswer);
  // Cancelling the wizard has to give back its hold as well.
  EXPECT_EQ(holdsBefore, record->GetHoldCount());
}

}  // namespace
