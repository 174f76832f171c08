// Launch Project in the designer's real main frame (in the test's own
// process) with the real simulator beside the designer: the simulator runs
// the fixture project's start form, its trace comes into the Debug pane as
// "name (pid): text", and closing its frame ends it.
#include <gtest/gtest.h>

#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdProject.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// The output bar's Debug page brought forward for the screenshot.
struct OutputTabs : CBarMessage {
  static void Select(CBarMessage* bar, int index) {
    CXTTabCtrl CBarMessage::*tabs = &OutputTabs::m_tabs;
    if (!bar || !bar->m_hWnd || !(bar->*tabs).m_hWnd) return;
    (bar->*tabs).SetCurSel(index);
    (bar->*tabs).SetActiveView(index);
  }
};

// A visible top-level window of another process with this caption.
HWND OtherProcessWindow(const std::wstring& caption, DWORD* pid) {
  struct Q {
    std::wstring caption;
    HWND hwnd = nullptr;
    DWORD pid = 0;
  } q{caption};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == GetCurrentProcessId() || !IsWindowVisible(w) || vqtest::WindowText(w) != q->caption) return TRUE;
        q->hwnd = w;
        q->pid = owner;
        return FALSE;
      },
      (LPARAM)&q);
  if (pid) *pid = q.pid;
  return q.hwnd;
}

using vqtest::ChildByText;

// The fixture project whose application traces the text it is sent and
// runs its start form alone (its MDIInfo, forms and shortcuts of a
// multi-window application, left out).
void AddCopyDataTrace(const fs::path& startXml) {
  std::ifstream in(startXml, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  size_t at = s.find("function App_OnClosing");
  ASSERT_NE(std::string::npos, at);
  s.insert(at, "function App_OnCopyData(obj, strText, nLen) {\n\ttrace(strText);\n}\n");
  const size_t mdi = s.find("<MDIInfo>"), mdiEnd = s.find("</MDIInfo>");
  ASSERT_NE(std::string::npos, mdi);
  ASSERT_NE(std::string::npos, mdiEnd);
  s.erase(mdi, mdiEnd + 10 - mdi);
  std::ofstream(startXml, std::ios::binary | std::ios::trunc) << s;
}

std::wstring DebugPane() {
  CString text;
  g_pMainFrame->GetOutputBar()->GetPane(kPaneDebug)->GetText(text);
  return std::wstring(text.GetString());
}

}  // namespace

TEST(SimulatorFromTheDesigner, LaunchProjectRunsTheFixtureAndItsTraceReachesTheDebugPane) {
  fwtest::StartMainFrame();
  ASSERT_FALSE(HasFatalFailure());
  // The default program: the simulator of the designer's own folder.
  theApp.m_options.simulator.clear();
  theApp.m_programFolder = fs::current_path().wstring();
  ASSERT_TRUE(fs::exists(fs::current_path() / L"VqSimulator320U.exe"));
  theApp.m_options.chkvent = 0;
  shelltest::TempFolder folder(L"nxd_simulator_frame");
  const fs::path project = folder.path() / L"project";
  modeltest::CopyFixture(project);
  AddCopyDataTrace(project / L"start.xml");
  ASSERT_FALSE(HasFatalFailure());
  ProjectRecord* record = nullptr;
  fwtest::OpenProject(project / L"start.xml", L"LaunchFixture", &record);
  ASSERT_FALSE(HasFatalFailure());
  record->m_nWidth = 800;  // the project's device size
  record->m_nHeight = 600;
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  if (!bar || !bar->m_hWnd) g_pMainFrame->GetPaneManager()->ShowPane(ID_PANE_OUTPUT, FALSE);
  bar = g_pMainFrame->GetOutputBar();
  ASSERT_TRUE(bar && bar->m_hWnd);
  bar->ClearPane(bar->GetPane(kPaneDebug));

  g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_PROJECT);
  HWND simulator = nullptr;
  DWORD pid = 0;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (simulator = OtherProcessWindow(L"Fixture", &pid)) != nullptr; }, 30000))
      << "the simulator's frame did not show";
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  ASSERT_NE(nullptr, process);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ChildByText(simulator, L"loaded") != nullptr; }, 15000))
      << "the start form's OnLoad handler did not run";
  EXPECT_NE(nullptr, ChildByText(simulator, L"OK"));
  RECT client;
  GetClientRect(simulator, &client);
  EXPECT_GT(client.right, 700);  // -Wd 800 -Ht 600 with the frame's own parts
  EXPECT_GT(client.bottom, 500);

  // Text sent to the running application comes back as its trace.
  const std::wstring lines[] = {L"Hello from the running application", std::wstring(2500, L'x')};
  for (const std::wstring& text : lines) {
    COPYDATASTRUCT cds = {0, (DWORD)(text.size() * sizeof(wchar_t)), (void*)text.c_str()};
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(simulator, WM_COPYDATA, 0, (LPARAM)&cds, SMTO_ABORTIFHUNG, 10000, &answer));
  }
  const std::wstring prefix = L"LaunchFixture (" + std::to_wstring(pid) + L"): ";
  const std::wstring want = prefix + lines[0] + L"\n" + prefix + lines[1] + L"\n";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return DebugPane().find(want) != std::wstring::npos; }, 10000))
      << CStringA(DebugPane().c_str()).GetString();

  fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  SetWindowPos(simulator, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(simulator, (screens / L"simulator_launched.png").wstring()));
  SetWindowPos(simulator, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(g_pMainFrame->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  OutputTabs::Select(bar, kPaneDebug);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (screens / L"designer_debug_pane.png").wstring()));

  PostMessageW(simulator, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 15000))
      << "closing the frame did not end the simulator";
  DWORD code = 99;
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(0u, code);
  CloseHandle(process);
  g_pMainFrame->GetProjectBar().CloseProject();
}
