// A debug run of a real script from the designer's main frame (in the
// test's own process): Debug Form on the fixture's main form starts the
// debuggee, which builds the form and runs its script under the script
// interpreter (the script reaches the form's components); a
// breakpoint stops it, the steps go in, over and out by the script's calls,
// the Variables bar shows the arguments and locals, a watch its value, and
// the run ends with the script.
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

class ScriptDebugTest : public ::testing::Test, public debugtest::FrameDebug {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_debugscript");
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    ASSERT_TRUE(fwtest::SetMainFormScript(project, kScript));
    fwtest::OpenProject(project / L"start.xml", L"DebugScript", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    theApp.m_options.simulator = (fs::current_path() / L"QzDebuggee320U.exe").wstring();
    record->m_breakpoints.RemoveAll();
    record->m_watches.clear();
  }
  void TearDown() override {
    g_pMainFrame->EndDebug();
    if (view) fwtest::CloseFormWindow(view);
  }
  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildView* view = nullptr;
};
shelltest::TempFolder* ScriptDebugTest::folder = nullptr;
ProjectRecord* ScriptDebugTest::record = nullptr;

TEST_F(ScriptDebugTest, DebugFormStopsAtABreakpointStepsByCallsAndEndsWithTheScript) {
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM item = group ? FindChild(Tree(), group, L"main") : nullptr;
  view = fwtest::OpenFormItem(Tree(), item);
  ASSERT_NE(nullptr, view);
  CSciTE& pane = view->GetScriptPane();
  view->SetPage(kFormPageScript);
  ASSERT_EQ(CString(L"var r = inner(x);"), pane.GetLine(8).Trim()) << "GetLine counts from 0";

  pane.GotoLine(9);
  pane.SetFocus();
  Command(ID_TOGGLE_BREAKPOINT);
  ASSERT_EQ(1, record->m_breakpoints.GetCount());
  record->m_watches = {L"g", L"x * 10 + a", L"nothing", L"Edit0.Text"};

  Command(ID_DEBUG_FORM);
  ASSERT_TRUE(WaitStop(9)) << CStringA(Pane(kPaneMessage).c_str()).GetString();
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"start"));

  CBarDebugVar& vars = g_pMainFrame->GetDebugVarBar();
  CComboBox& stack = vars.GetCallStack();
  const CString src = view->GetFilePath();
  ASSERT_EQ(2, stack.GetCount());
  CString text;
  stack.GetLBText(0, text);
  EXPECT_EQ(src + L":global", text);
  stack.GetLBText(1, text);
  EXPECT_EQ(src + L":outer", text);
  EXPECT_EQ(13, (int)stack.GetItemData(0));
  EXPECT_EQ(9, (int)stack.GetItemData(1));
  // The arguments, then the locals declared so far.
  EXPECT_EQ((std::vector<Row>{{L"x", L"1"}, {L"y", L"two"}, {L"a", L"5"}}), Rows(vars.GetGrid()));
  CNxdGridWnd& watches = g_pMainFrame->GetDebugWatchBar().GetGrid();
  std::vector<Row> w = Rows(watches);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(Row(L"g", L"7"), w[0]);
  EXPECT_EQ(Row(L"x * 10 + a", L"15"), w[1]);
  EXPECT_EQ(L"nothing", w[2].first);
  EXPECT_EQ(std::wstring::npos, w[2].second.find(L"7")) << "an unknown name has no value";
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(Row(L"Edit0.Text", L"42"), w[3]) << "the form's component, as the form file sets it";

  const fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  g_pMainFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (screens / L"debug_script_stop.png").wstring()));

  struct Step {
    UINT command;
    int line;
    int frames;
  };
  auto run = [&](const Step& s) {
    Command(s.command);
    ASSERT_TRUE(WaitStop(s.line)) << s.command << " to " << s.line << " stopped at " << Debug().GetStopLine();
    EXPECT_EQ(s.frames, stack.GetCount()) << s.command;
  };
  // Over the call of line 9, then to the next line.
  run({ID_STEP_OVER, 10, 2});
  run({ID_STEP_OVER, 11, 2});
  EXPECT_EQ((std::vector<Row>{{L"x", L"1"}, {L"y", L"two"}, {L"a", L"5"}, {L"r", L"3"}}), Rows(vars.GetGrid()));
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"r is 3"));
  // Into the call of line 11, and out of it past the rest of inner: the
  // next statement is the top level's.
  run({ID_STEP_IN, 4, 3});
  stack.GetLBText(stack.GetCount() - 1, text);
  EXPECT_EQ(src + L":inner", text);
  EXPECT_EQ((std::vector<Row>{{L"n", L"3"}}), Rows(vars.GetGrid()));
  run({ID_STEP_OUT, 14, 1});
  EXPECT_EQ((std::vector<Row>{{L"g", L"7"}, {L"total", L"12"}}), Rows(vars.GetGrid()));

  Command(ID_START_DEBUG);
  ASSERT_TRUE(WaitEnd());
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"total is 12"));
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"\ntotal 12")) << "the script set the form's edit";
  EXPECT_FALSE(view->IsReadOnly());
}

}  // namespace
