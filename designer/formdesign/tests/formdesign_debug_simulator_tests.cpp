// Debug runs through the designer's default route (in the test's own
// process): Debug Form and Start Debug start the program folder's
// simulator, which runs the fixture project's main form in the runtime's
// controls; a breakpoint of the form's script stops it there, with the
// calls, the variables and a watch of the form's component, and Stop Debug
// ends the run.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarDebug.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdDebugControl.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "frame_command_probe.h"
#include "debug_test_script.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

using debugtest::kScript;

using fwtest::FindChild;
using Row = std::pair<std::wstring, std::wstring>;

class SimulatorDebugTest : public ::testing::Test, public debugtest::FrameDebug {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_debugsimulator");
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    ASSERT_TRUE(fwtest::SetMainFormScript(project, kScript));
    fwtest::OpenProject(project / L"start.xml", L"DebugSimulator", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    // The designer's default: the program folder's VqSimulator320U.exe
    // (the test's own folder is below it).
    theApp.m_options.simulator = L"";
    m_programFolder = theApp.m_programFolder;
    theApp.m_programFolder = fs::current_path().wstring();
    record->m_breakpoints.RemoveAll();
    record->m_watches.clear();
  }
  void TearDown() override {
    g_pMainFrame->EndDebug();
    theApp.m_programFolder = m_programFolder;
    if (view) fwtest::CloseFormWindow(view);
  }
  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildView* view = nullptr;
  std::wstring m_programFolder;
};
shelltest::TempFolder* SimulatorDebugTest::folder = nullptr;
ProjectRecord* SimulatorDebugTest::record = nullptr;


// Debug Form: the form runs in the simulator and stops at the breakpoint.
TEST_F(SimulatorDebugTest, DebugFormStopsAtABreakpointOfTheFormsScript) {
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM item = group ? FindChild(Tree(), group, L"main") : nullptr;
  view = fwtest::OpenFormItem(Tree(), item);
  ASSERT_NE(nullptr, view);
  view->SetPage(kFormPageScript);
  CSciTE& pane = view->GetScriptPane();
  pane.GotoLine(9);
  pane.SetFocus();
  Command(ID_TOGGLE_BREAKPOINT);
  ASSERT_EQ(1, record->m_breakpoints.GetCount());
  record->m_watches = {L"x * 10 + a", L"Edit0.Text"};

  Command(ID_DEBUG_FORM);
  ASSERT_NE(nullptr, Debug().GetControl()) << CStringA(Pane(kPaneMessage).c_str()).GetString();
  EXPECT_NE(std::wstring::npos, std::wstring(Debug().GetControl()->GetStartParams().GetString()).find(L"-I"))
      << CStringA(Debug().GetControl()->GetStartParams().GetString()).GetString();
  ASSERT_TRUE(WaitStop(9)) << CStringA(Pane(kPaneMessage).c_str()).GetString() << "\n"
                           << CStringA(Pane(kPaneDebug).c_str()).GetString() << "\n"
                           << CStringA(Debug().GetControl()->GetStartParams().GetString()).GetString() << " stopped at "
                           << Debug().GetStopLine();
  CBarDebugVar& vars = g_pMainFrame->GetDebugVarBar();
  CComboBox& stack = vars.GetCallStack();
  ASSERT_EQ(2, stack.GetCount());
  CString text;
  stack.GetLBText(1, text);
  EXPECT_EQ(view->GetFilePath() + L":outer", text);
  EXPECT_EQ((std::vector<Row>{{L"x", L"1"}, {L"y", L"two"}, {L"a", L"5"}}), Rows(vars.GetGrid()));
  std::vector<Row> w = Rows(g_pMainFrame->GetDebugWatchBar().GetGrid());
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(Row(L"x * 10 + a", L"15"), w[0]);
  EXPECT_EQ(Row(L"Edit0.Text", L"42"), w[1]) << "the form's component in the simulator";
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"start"));

  Command(ID_STOP_DEBUG);
  ASSERT_TRUE(WaitEnd());
  EXPECT_FALSE(view->IsReadOnly());
}

// Start Debug: the project's start form runs in the simulator and stops at
// the breakpoint listed for the form file.
TEST_F(SimulatorDebugTest, StartDebugStopsAtABreakpointOfTheStartFormsScript) {
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM item = group ? FindChild(Tree(), group, L"main") : nullptr;
  view = fwtest::OpenFormItem(Tree(), item);
  ASSERT_NE(nullptr, view);
  record->m_breakpoints.Add(view->GetFilePath(), L"11");
  Command(ID_START_DEBUG);
  ASSERT_NE(nullptr, Debug().GetControl()) << CStringA(Pane(kPaneMessage).c_str()).GetString();
  EXPECT_EQ(std::wstring::npos, std::wstring(Debug().GetControl()->GetStartParams().GetString()).find(L"-I"));
  ASSERT_TRUE(WaitStop(11)) << CStringA(Pane(kPaneMessage).c_str()).GetString();
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"r is 3"));
  Command(ID_STOP_DEBUG);
  ASSERT_TRUE(WaitEnd());
}

}  // namespace
