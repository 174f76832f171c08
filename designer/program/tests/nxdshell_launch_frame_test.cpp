// Launch Project, Launch Project (Variable) and Quick View (Variable) in the
// designer's real main frame, in the test's own process: the stand-in
// simulator records the command lines it is started with, the temporary
// copies are real files beside the project's, and their record is the
// real registry key.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>

#include "CDlgExecuteVar.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdCopyData.h"
#include "NxdChildView.h"
#include "NxdDlgOpenFileSave.h"
#include "NxdExecuteVarFiles.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

using shelltest::ReadBytes;

using fwtest::SimulatorRuns;

// The record's values: name -> path.
std::map<std::wstring, std::wstring> RecordedCopies() {
  std::map<std::wstring, std::wstring> values;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kNxdExecuteVarKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[600] = {0}, data[1024] = {0};
    DWORD nameSize = 600, dataSize = sizeof data - sizeof(wchar_t);
    if (::RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, (BYTE*)data, &dataSize) != ERROR_SUCCESS) break;
    values[name] = data;
  }
  ::RegCloseKey(key);
  return values;
}

int CountPrefix(const std::map<std::wstring, std::wstring>& values, const std::wstring& prefix) {
  int n = 0;
  for (const auto& v : values) n += v.first.compare(0, prefix.size(), prefix) == 0;
  return n;
}

vqtest::WindowQuery Caption(const wchar_t* text) {
  vqtest::WindowQuery q;
  q.caption = text;
  return q;
}

using fwtest::FindChild;

// The variable dialog's answer: OK after one added row (its value set), or Cancel.
std::function<void(HWND)> AnswerVariables(bool ok, const wchar_t* value = L"") {
  return [ok, value](HWND w) {
    if (ok) {
      auto* dialog = static_cast<CDlgExecuteVar*>(CWnd::FromHandlePermanent(w));
      ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_EXECVAR_ADD, BN_CLICKED), (LPARAM)::GetDlgItem(w, IDC_EXECVAR_ADD));
      dialog->m_grid.EndEditing(TRUE);
      dialog->m_grid.SetCellText(1, dialog->m_bProject ? 2 : 1, value);
    }
    ::PostMessageW(w, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  };
}

class LaunchFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    theApp.m_options.simulator = Stub().wstring();
    theApp.m_options.chkvent = 0;
    folder = new shelltest::TempFolder(L"nxd_launch_frame");
    projectFolder = folder->path() / L"project";
    modeltest::CopyFixture(projectFolder);
    // Without a project the launches are disabled, and a command sent all
    // the same starts nothing.
    fs::remove(RunFile());
    for (UINT id : {ID_LAUNCH_PROJECT, ID_LAUNCH_VARIABLE, ID_QUICKVIEW_VARIABLE}) noProjectEnabled.push_back(IsEnabled(id));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_PROJECT);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_VARIABLE);
    vqtest::PumpFor(300);
    noProjectRuns = RunCount();
    // A copy left by an earlier run, recorded: listing the form group deletes it.
    std::ofstream(projectFolder / L"forms" / L"~main_TempVar7.xml") << "<Window/>";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdExecuteVarKey);
    NxdExecuteVarFiles().Record(L"QuickView_", (projectFolder / L"forms" / L"~main_TempVar7.xml").c_str());
    fwtest::OpenProject(projectFolder / L"start.xml", L"LaunchFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdExecuteVarKey);
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    fs::remove(RunFile());
    std::ofstream(QuitFile()) << "quit";
    ClearPanes();
  }
  static fs::path StubFolder() { return fs::current_path() / L"tests" / L"simulator_stub"; }
  static fs::path Stub() { return StubFolder() / L"VqSimulator320U.exe"; }
  static fs::path RunFile() { return StubFolder() / L"simulator_run.txt"; }
  static fs::path QuitFile() { return StubFolder() / L"simulator_quit.txt"; }
  static size_t RunCount() { return SimulatorRuns(RunFile()).size(); }
  static std::wstring MessagePane() {
    CString text;
    g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage)->GetText(text);
    return std::wstring(text.GetString());
  }
  static void ClearPanes() {
    CBarMessage* bar = g_pMainFrame->GetOutputBar();
    if (bar) bar->ClearPane(bar->GetPane(kPaneMessage));
  }
  // The command line the stand-in gets for a launch of startXml.
  static std::wstring ExpectedLaunch(const fs::path& startXml) {
    CString line;
    line.Format(L"\"%s\" -k \"LaunchFixture\" -x \"%s\" -Wd %d -Ht %d  -Q %d", Stub().wstring().c_str(),
                startXml.wstring().c_str(), record->m_nWidth, record->m_nHeight, (int)(INT_PTR)g_pMainFrame->m_hWnd);
    if (!theApp.m_projectComponentFolder.empty())
      line += (L" -C \"" + theApp.m_projectComponentFolder + L"\"").c_str();
    return std::wstring(line);
  }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM FormNode(LPCWSTR name) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    return group ? FindChild(Tree(), group, name) : nullptr;
  }
  static CChildView* Open(LPCWSTR name) { return fwtest::OpenFormItem(Tree(), FormNode(name)); }
  static void Close(CChildView* view) { fwtest::CloseFormWindow(view); }
  static int Modify(CChildView* view, LPCWSTR title) {
    view->GetDesignPage_().ShowCurrentSelection();
    Qz_WString value(title);
    return view->SetObjectProperty(L"Title", value, 0, NXD_OBJ_FORM, 1);
  }
  static fs::path Forms() { return projectFolder / L"forms"; }
  static bool IsEnabled(UINT id) {
    struct Probe : CCmdUI {
      bool enabled = false;
      void Enable(BOOL on) override { enabled = on != FALSE; }
    } probe;
    probe.m_nID = id;
    g_pMainFrame->OnCmdMsg(id, (int)CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  }

  static shelltest::TempFolder* folder;
  static fs::path projectFolder;
  static ProjectRecord* record;
  static std::vector<bool> noProjectEnabled;
  static size_t noProjectRuns;
};
shelltest::TempFolder* LaunchFrameTest::folder = nullptr;
fs::path LaunchFrameTest::projectFolder;
ProjectRecord* LaunchFrameTest::record = nullptr;
std::vector<bool> LaunchFrameTest::noProjectEnabled;
size_t LaunchFrameTest::noProjectRuns = 99;

// The launches need a project, Quick View (Variable) an active form view.
TEST_F(LaunchFrameTest, TheCommandsAreEnabledByProjectAndFormView) {
  EXPECT_EQ((std::vector<bool>{false, false, false}), noProjectEnabled);
  EXPECT_EQ(0u, noProjectRuns);
  EXPECT_FALSE(fs::exists(projectFolder / L"~start_TempVar0.xml"));
  EXPECT_TRUE(IsEnabled(ID_LAUNCH_PROJECT));
  EXPECT_TRUE(IsEnabled(ID_LAUNCH_VARIABLE));
  EXPECT_FALSE(IsEnabled(ID_QUICKVIEW_VARIABLE));
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  EXPECT_TRUE(IsEnabled(ID_QUICKVIEW_VARIABLE));
  Close(view);
  EXPECT_FALSE(IsEnabled(ID_QUICKVIEW_VARIABLE));
}

// Opening the project listed the form group: the recorded copy is gone
// before the listing, so it shows no tree item, and its record is dropped.
TEST_F(LaunchFrameTest, ListingTheFormGroupFirstDeletesTheRecordedCopies) {
  EXPECT_FALSE(fs::exists(Forms() / L"~main_TempVar7.xml"));
  EXPECT_EQ(nullptr, FormNode(L"~main_TempVar7"));
  EXPECT_NE(nullptr, FormNode(L"main"));
  EXPECT_TRUE(RecordedCopies().empty());
}

TEST_F(LaunchFrameTest, WithNothingUnsavedLaunchStartsAtOnce) {
  vqtest::DialogDriver noList(Caption(L"Save File List"), [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); });
  g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_PROJECT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 1; }, 10000));
  EXPECT_FALSE(noList.Driven());
  EXPECT_EQ(ExpectedLaunch(projectFolder / L"start.xml"), SimulatorRuns(RunFile())[0]);
}

// The simulator the launch started sends its trace to the frame: a text of
// 5000 characters in three parts is one line of the Debug pane. The same
// record from a window of a process the designer did not start (this
// one), or with no window, is not taken.
TEST_F(LaunchFrameTest, OnlyTheStartedSimulatorSendsTraceText) {
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  ASSERT_NE(nullptr, bar);
  bar->ClearPane(bar->GetPane(kPaneDebug));
  auto debugPane = [&] {
    CString text;
    bar->GetPane(kPaneDebug)->GetText(text);
    return std::wstring(text.GetString());
  };
  std::string trace;
  for (int i = 0; i < 5000; ++i) trace += (char)('a' + i % 26);
  const fs::path traceFile = StubFolder() / L"simulator_trace.txt";
  std::ofstream(traceFile, std::ios::binary) << trace;
  vqtest::DialogDriver noList(Caption(L"Save File List"), [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); });
  g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_PROJECT);
  bool printed = vqtest::PumpUntil([&] { return debugPane().find(L"stub (") != std::wstring::npos; }, 10000);
  fs::remove(traceFile);
  ASSERT_TRUE(printed);
  std::wstring line = debugPane();
  size_t colon = line.find(L"): ");
  ASSERT_NE(std::wstring::npos, colon);
  EXPECT_EQ(std::wstring(trace.begin(), trace.end()) + L"\n", line.substr(colon + 3));

  bar->ClearPane(bar->GetPane(kPaneDebug));
  std::vector<BYTE> record(kTraceRecordBytes, 0);
  DWORD pid = ::GetCurrentProcessId();
  memcpy(&record[0], &pid, 4);
  memcpy(&record[8], L"outside", 14);
  memcpy(&record[532], L"not taken", 18);
  COPYDATASTRUCT cds{kTraceCopyDataEnd, kTraceRecordBytes, record.data()};
  for (HWND from : {g_pMainFrame->GetOutputBar()->m_hWnd, (HWND) nullptr}) {
    g_pMainFrame->SendMessage(WM_COPYDATA, (WPARAM)from, (LPARAM)&cds);
    vqtest::PumpFor(100);
  }
  EXPECT_EQ(L"", debugPane());
}

// A program the designer did not start (this one, with a window or
// without) asks to list a migration report for the open project: the Find 2
// pane lists it. A request naming another project lists nothing.
TEST_F(LaunchFrameTest, AnOutsideProgramsReportRequestIsListedForTheOpenProject) {
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  ASSERT_NE(nullptr, bar);
  auto findPane = [&] {
    CString text;
    bar->GetPane(kPaneFind2)->GetText(text);
    return std::wstring(text.GetString());
  };
  const fs::path report = folder->path() / L"migration.xml";
  std::ofstream(report, std::ios::binary)
      << "<Report><Dataset Id=\"m\"><Contents><colinfo id=\"FormPath\" type=\"STRING\" size=\"256\"/>"
         "<colinfo id=\"CheckPoint\" type=\"STRING\" size=\"256\"/>"
         "<record><FormPath>main.xml</FormPath><CheckPoint>renamed</CheckPoint></record></Contents></Dataset></Report>";
  auto request = [&](const fs::path& project) {
    std::string projectPath = project.string(), reportPath = report.string();
    std::vector<BYTE> bytes(kOpenProjectHeadBytes + reportPath.size(), 0);
    DWORD projectBytes = (DWORD)projectPath.size(), reportBytes = (DWORD)reportPath.size();
    memcpy(&bytes[0], &projectBytes, 4);
    memcpy(&bytes[4], projectPath.data(), projectBytes);
    memcpy(&bytes[264], &reportBytes, 4);
    memcpy(&bytes[kOpenProjectHeadBytes], reportPath.data(), reportBytes);
    return bytes;
  };
  struct Case {
    fs::path project;
    HWND from;
    bool listed;
  } cases[] = {
      {projectFolder / L"start.xml", bar->m_hWnd, true},
      {projectFolder / L"start.xml", nullptr, true},
      {projectFolder / L"other.xml", bar->m_hWnd, false},
  };
  for (const Case& c : cases) {
    bar->ClearPane(bar->GetPane(kPaneFind2));
    std::vector<BYTE> bytes = request(c.project);
    COPYDATASTRUCT cds{kCopyDataOpenProjectFile, (DWORD)bytes.size(), bytes.data()};
    g_pMainFrame->SendMessage(WM_COPYDATA, (WPARAM)c.from, (LPARAM)&cds);
    vqtest::PumpFor(100);
    std::wstring listed = findPane();
    EXPECT_EQ(listed.find(L"Migration main.xml( ):[-] renamed") != std::wstring::npos, c.listed)
        << c.project.string() << ": " << std::string(listed.begin(), listed.end());
  }
}

// An unsaved form is offered ticked as "Main::main"; Cancel starts nothing,
// OK with the tick cleared launches without saving, OK with it saves first.
TEST_F(LaunchFrameTest, TheSaveFileListDecidesWhatIsSavedBeforeTheLaunch) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  const std::string before = ReadBytes(Forms() / L"main.xml");
  ASSERT_EQ(1, Modify(view, L"Unsaved title"));
  {
    // Cancel before a variable launch: no copy is made, nothing recorded.
    vqtest::DialogDriver list(Caption(L"Save File List"), [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); });
    vqtest::DialogDriver variables(Caption(L"Edit Variable"), AnswerVariables(false));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_VARIABLE);
    EXPECT_TRUE(list.Driven());
    EXPECT_FALSE(variables.Driven());
    EXPECT_FALSE(fs::exists(projectFolder / L"~start_TempVar0.xml"));
    EXPECT_TRUE(RecordedCopies().empty());
  }
  struct Case {
    UINT button;
    bool untick;
    size_t runs;
    bool saved;
  } cases[] = {{IDCANCEL, false, 0, false}, {IDOK, true, 1, false}, {IDOK, false, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    std::vector<std::wstring> rows;
    std::vector<bool> ticks;
    vqtest::DialogDriver list(Caption(L"Save File List"), [&](HWND w) {
      HWND control = ::GetDlgItem(w, IDC_OPEN_FILE_SAVE_LIST);
      for (int i = 0; i < ListView_GetItemCount(control); ++i) {
        wchar_t text[260] = {0};
        ListView_GetItemText(control, i, 0, text, 260);
        rows.push_back(text);
        ticks.push_back(ListView_GetCheckState(control, i) != 0);
        if (c.untick) ListView_SetCheckState(control, i, FALSE);
      }
      ::PostMessageW(w, WM_COMMAND, c.button, 0);
    });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_PROJECT);
    if (c.runs) {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return RunCount() == c.runs; }, 10000));
    } else {
      vqtest::PumpFor(500);
    }
    EXPECT_TRUE(list.Driven());
    EXPECT_FALSE(list.TimedOut());
    EXPECT_EQ(std::vector<std::wstring>{L"Main::main"}, rows);
    EXPECT_EQ(std::vector<bool>{true}, ticks);
    EXPECT_EQ(c.runs, RunCount());
    EXPECT_EQ(!c.saved, ReadBytes(Forms() / L"main.xml") == before);
    EXPECT_EQ(!c.saved, view->IsModified() != FALSE);
  }
  Close(view);
}

// Each variable launch writes a fresh copy beside the Start XML (the next
// free number), runs it on OK only, and records it either way; the
// clean-up removes copies and records. The Start XML itself stays as it was.
TEST_F(LaunchFrameTest, VariableLaunchRunsAFreshCopyAndRecordsItEvenOnCancel) {
  const std::string startBefore = ReadBytes(projectFolder / L"start.xml");
  const fs::path copy0 = projectFolder / L"~start_TempVar0.xml", copy1 = projectFolder / L"~start_TempVar1.xml";
  {
    vqtest::DialogDriver answer(Caption(L"Edit Variable"), AnswerVariables(true, L"42"));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_VARIABLE);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 1; }, 10000));
    EXPECT_TRUE(answer.Driven());
  }
  EXPECT_EQ(ExpectedLaunch(copy0), SimulatorRuns(RunFile())[0]);
  Qz_XmlDOM written(CP_UTF8);
  const std::string bytes = ReadBytes(copy0);
  ASSERT_TRUE(written.LoadXML(bytes.data(), (int)bytes.size()));
  Qz_DOMElement* vars = written.FindTagRecurs(L"ConnectGroup")->GetChildElement(L"Variables");
  ASSERT_NE(nullptr, vars);
  ASSERT_EQ(1, vars->GetChildElementCount()) << "only the entered variable";
  EXPECT_EQ(std::wstring(L"ExeVar0"), std::wstring(vars->GetChildElement(0)->GetAttrStr(L"Id")));
  EXPECT_EQ(std::wstring(L"42"), std::wstring(vars->GetChildElement(0)->GetAttrStr(L"Value")));
  EXPECT_NE(nullptr, written.FindTagRecurs(L"AppGroups"));
  {
    vqtest::DialogDriver answer(Caption(L"Edit Variable"), AnswerVariables(false));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LAUNCH_VARIABLE);
    EXPECT_TRUE(answer.Driven());
  }
  vqtest::PumpFor(300);
  EXPECT_EQ(1u, RunCount()) << "Cancel runs nothing";
  EXPECT_TRUE(fs::exists(copy1));
  EXPECT_EQ(startBefore, ReadBytes(projectFolder / L"start.xml"));
  std::map<std::wstring, std::wstring> records = RecordedCopies();
  EXPECT_EQ(2, CountPrefix(records, L"ProjectLaunch"));
  std::vector<std::wstring> paths;
  for (const auto& r : records) paths.push_back(r.second);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ((std::vector<std::wstring>{copy0.wstring(), copy1.wstring()}), paths);

  g_pMainFrame->GetLaunch().DeleteExecuteVarFiles();
  EXPECT_FALSE(fs::exists(copy0));
  EXPECT_FALSE(fs::exists(copy1));
  EXPECT_TRUE(RecordedCopies().empty());
}

// Quick View (Variable): copies ~main_TempVar0.xml then ~main_TempVar1.xml
// beside the form; OK quick-views the copy by its name, Cancel keeps the
// unchanged copy and runs nothing; both are recorded. A cancelled save
// question writes nothing.
TEST_F(LaunchFrameTest, QuickViewVariableCopiesTheFormBesideIt) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  const std::string form = ReadBytes(Forms() / L"main.xml");
  {
    vqtest::DialogDriver answer(Caption(L"Edit Variable"), AnswerVariables(true, L"7"));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_QUICKVIEW_VARIABLE);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 1; }, 10000));
  }
  EXPECT_NE(std::wstring::npos, SimulatorRuns(RunFile())[0].find(L" -i \"Main::~main_TempVar0\" "))
      << SimulatorRuns(RunFile())[0];
  const std::string copy0 = ReadBytes(Forms() / L"~main_TempVar0.xml");
  EXPECT_NE(std::string::npos, copy0.find("<Var Id=\"ExeVar0\" Value=\"7\"/>")) << copy0;
  {
    vqtest::DialogDriver answer(Caption(L"Edit Variable"), AnswerVariables(false));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_QUICKVIEW_VARIABLE);
    EXPECT_TRUE(answer.Driven());
  }
  vqtest::PumpFor(300);
  EXPECT_EQ(1u, RunCount());
  EXPECT_EQ(form, ReadBytes(Forms() / L"~main_TempVar1.xml")) << "the copy holds the form's bytes";
  EXPECT_EQ(2, CountPrefix(RecordedCopies(), L"QuickView_"));

  ASSERT_EQ(1, Modify(view, L"Unsaved"));
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    vqtest::DialogDriver noDialog(Caption(L"Edit Variable"), [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_QUICKVIEW_VARIABLE);
    EXPECT_EQ(1, boxes.Count());
    EXPECT_FALSE(noDialog.Driven());
  }
  EXPECT_FALSE(fs::exists(Forms() / L"~main_TempVar2.xml"));
  EXPECT_EQ(2u, RecordedCopies().size());
  Close(view);
  g_pMainFrame->GetLaunch().DeleteExecuteVarFiles();
  EXPECT_FALSE(fs::exists(Forms() / L"~main_TempVar0.xml"));
  EXPECT_FALSE(fs::exists(Forms() / L"~main_TempVar1.xml"));
  EXPECT_TRUE(fs::exists(Forms() / L"main.xml"));
}

}  // namespace
