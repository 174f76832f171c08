// The Data Group Wizard's protocol button in the designer on a copy of the
// fixture project: for a local database it opens the protocol editor
// without the wizard's hold on the Start XML (the editor saves through the
// project's own), the protocol added there (a local-database adaptor) is in
// the wizard's protocol list after OK, and the wizard holds the Start XML
// again. The application-group button opens the application group editor,
// also without the wizard's hold.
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
#include "designer_dialog_test_util.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

vqtest::WindowQuery Query(LPCWSTR caption) {
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = caption;
  return q;
}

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

std::wstring Chosen(HWND combo) {
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  wchar_t entry[128] = {};
  if (at >= 0) ::SendMessageW(combo, CB_GETLBTEXT, at, (LPARAM)entry);
  return entry;
}

void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(30);
}

class DataGroupWizardEditors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_dgwizard");
    modeltest::CopyFixture(folder->path() / L"project");
    designertest::CopyProtocolAdaptors(folder->path());
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"DataGroupWizardFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    NxdProtocolModuleCache().clear();
    delete folder;
    folder = nullptr;
  }
  // The wizard from the shell's command, its first step driven by step,
  // with the program and component folders of this suite.
  static bool RunWizard(const std::function<void(HWND sheet, HWND page)>& step) {
    std::wstring program = theApp.m_programFolder, components = theApp.m_componentFolder;
    theApp.m_programFolder = (folder->path() / L"program").wstring();
    theApp.m_componentFolder = (folder->path() / L"components").wstring();
    vqtest::DialogDriver driver(Query(L"Nxd - Data Group - Prefix / Type"), [&](HWND sheet) {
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
  const int holdsBefore = record->GetHoldCount();
  std::wstring listBefore, listAfter, appGroupAnswer;
  int holdsInWizard = -1, holdsInEditor = -1, holdsAfterEditor = -1, holdsInGroupEditor = -1,
      holdsAfterGroupEditor = -1;
  bool editorDriven = false, buttonEnabled = false;
  std::string savedByEditor;
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(RunWizard([&](HWND sheet, HWND page) {
    ASSERT_NE(nullptr, page);
    holdsInWizard = record->GetHoldCount();
    HWND type = ::GetDlgItem(page, IDC_WD1_TYPE);
    ::SendMessageW(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"Local DB");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WD1_TYPE, CBN_SELCHANGE), (LPARAM)type);
    buttonEnabled = ::IsWindowEnabled(::GetDlgItem(page, IDC_WD1_PROTOCOLEDITOR)) != FALSE;
    listBefore = Entries(::GetDlgItem(page, IDC_WD1_PROTOCOL));
    vqtest::DialogDriver editor(Query(L"Protocols"), [&](HWND dialog) {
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
    savedByEditor = shelltest::ReadBytes(folder->path() / L"project" / L"start.xml");
    holdsAfterEditor = record->GetHoldCount();
    listAfter = Entries(::GetDlgItem(page, IDC_WD1_PROTOCOL));
    vqtest::DialogDriver groups(Query(L"Application Groups"), [&](HWND dialog) {
      appGroupAnswer = L"opened";
      holdsInGroupEditor = record->GetHoldCount();
      Click(dialog, IDCANCEL);
    }, 40000);
    Click(page, IDC_WD1_APPGROUPEDITOR);
    EXPECT_TRUE(groups.Driven());
    holdsAfterGroupEditor = record->GetHoldCount();
    ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }));
  EXPECT_TRUE(buttonEnabled);
  EXPECT_EQ(holdsBefore + 1, holdsInWizard);
  EXPECT_TRUE(editorDriven);
  EXPECT_EQ(holdsBefore + 1, holdsInEditor) << "the wizard's hold is given back while the editor runs";
  EXPECT_NE(std::string::npos, savedByEditor.find("<Protocol Id=\"HttpAdp0\" Name=\"VaZadoDUDiz320\""))
      << savedByEditor;
  EXPECT_EQ(L"", listBefore);
  EXPECT_EQ(L"HttpAdp0", listAfter);
  EXPECT_EQ(holdsBefore + 1, holdsAfterEditor) << "the wizard holds the Start XML again";
  EXPECT_EQ(L"opened", appGroupAnswer);
  EXPECT_EQ(holdsBefore + 1, holdsInGroupEditor) << "the wizard's hold is given back while the editor runs";
  EXPECT_EQ(holdsBefore + 1, holdsAfterGroupEditor) << "the wizard holds the Start XML again";
  EXPECT_EQ(holdsBefore, record->GetHoldCount());
}

// After the editor the protocol chosen before stays chosen (a Cancel too),
// the explorer shows the editor's new protocol, and with the hold taken
// again Finish writes the new data group into the Start XML. Screenshot:
// datagroup_protocol.png in build/screens (the wizard after the editor).
TEST_F(DataGroupWizardEditors, TheChoiceStaysAndFinishWritesAfterTheProtocolEditor) {
  ASSERT_NE(nullptr, record);
  const int holdsBefore = record->GetHoldCount();
  std::wstring added, chosenAfterOk, chosenAfterCancel, branch, otherType;
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(RunWizard([&](HWND sheet, HWND page) {
    ASSERT_NE(nullptr, page);
    HWND type = ::GetDlgItem(page, IDC_WD1_TYPE), protocol = ::GetDlgItem(page, IDC_WD1_PROTOCOL);
    ::SendMessageW(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"Local DB");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WD1_TYPE, CBN_SELCHANGE), (LPARAM)type);
    // a local-database protocol of its own, chosen
    vqtest::DialogDriver adding(Query(L"Protocols"), [&](HWND dialog) {
      auto* protocols = static_cast<CDlgNewProtocol*>(CWnd::FromHandlePermanent(dialog));
      if (!protocols) return;
      Click(dialog, IDC_PROTOCOL_ADD);
      protocols->GridItem(L"Name")->OnValueChanged(L"VaZadoDUDiz320");
      vqtest::PumpFor(30);
      added = (LPCWSTR)protocols->GridItem(L"Id")->GetValue();
      Click(dialog, IDOK);
    }, 40000);
    Click(page, IDC_WD1_PROTOCOLEDITOR);
    ASSERT_TRUE(adding.Driven());
    branch = designertest::ProtocolBranch();
    ::SendMessageW(protocol, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)added.c_str());
    // the editor again, this time with Cancel
    vqtest::DialogDriver cancelled(Query(L"Protocols"), [&](HWND dialog) { Click(dialog, IDCANCEL); }, 40000);
    Click(page, IDC_WD1_PROTOCOLEDITOR);
    ASSERT_TRUE(cancelled.Driven());
    chosenAfterCancel = Chosen(protocol);
    // and once more with OK and no change
    vqtest::DialogDriver unchanged(Query(L"Protocols"), [&](HWND dialog) { Click(dialog, IDOK); }, 40000);
    Click(page, IDC_WD1_PROTOCOLEDITOR);
    ASSERT_TRUE(unchanged.Driven());
    chosenAfterOk = Chosen(protocol);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    ::RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vqtest::PumpFor(100);
    vqtest::CaptureWindowPng(sheet,
                             (fs::current_path().parent_path() / L"screens" / L"datagroup_protocol.png").wstring());
    // the fixture's explorer has no application group to choose: the group
    // is made of another type
    ::SendMessageW(type, CB_SETCURSEL, 0, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WD1_TYPE, CBN_SELCHANGE), (LPARAM)type);
    otherType = Chosen(type);
    ::SetDlgItemTextW(page, IDC_WD1_PREFIX, L"dgAfterEditor");
    ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
    vqtest::PumpFor(50);
    ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    vqtest::PumpFor(50);
  }));
  ASSERT_FALSE(added.empty());
  EXPECT_NE(std::wstring::npos, (L"," + branch + L",").find(L"," + added + L",")) << branch;
  EXPECT_EQ(added, chosenAfterCancel);
  EXPECT_EQ(added, chosenAfterOk);
  EXPECT_NE(L"Local DB", otherType);
  const std::string saved = shelltest::ReadBytes(folder->path() / L"project" / L"start.xml");
  EXPECT_NE(std::string::npos, saved.find("\"dgAfterEditor\"")) << saved;
  EXPECT_EQ(holdsBefore, record->GetHoldCount());
}

}  // namespace
