// Script debugging in the designer's real main frame, in the test's own
// process, against the debuggee stand-in started through the debugger link
// as the simulator will be: the text rules of the bars and commands, a whole
// debug run of the fixture's main form (breakpoints, the debug line, steps,
// the call stack, variables and watches, breakpoints changed during the run,
// the end), a project run with a breakpoint list, and failed and guarded starts.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <shellapi.h>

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
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// --- the text rules -----------------------------------------------------------

TEST(DebugTexts, CallStackEntriesSplitAtTheLastCommaAndColon) {
  struct Row {
    const wchar_t* info;
    const wchar_t* text;
    int line;
    const wchar_t* script;
  } rows[] = {
      {L"main.js:OnLoad,12", L"main.js:OnLoad", 12, L"main.js"},
      {L"C:\\p\\f.xml:Outer,4", L"C:\\p\\f.xml:Outer", 4, L"C:\\p\\f.xml"},
      {L"a,b:c,7", L"a,b:c", 7, L"a,b"},
      {L"no comma", L"no comma", -1, L""},
      {L",5", L",5", -1, L""},
  };
  for (const Row& r : rows) {
    NxdCallStackEntry e = NxdSplitCallStackText(r.info);
    EXPECT_EQ(CString(r.text), e.text) << (const char*)CStringA(r.info);
    EXPECT_EQ(r.line, e.line) << (const char*)CStringA(r.info);
    EXPECT_EQ(CString(r.script), NxdCallStackScript(e.text)) << (const char*)CStringA(r.info);
  }
}

TEST(DebugTexts, BreakpointLinesAndDroppedWatches) {
  EXPECT_EQ((std::vector<int>{3, 7, 9}), NxdParseBreakpointLines(L"3,7,9"));
  EXPECT_EQ((std::vector<int>{12}), NxdParseBreakpointLines(L" 12 ,x,0,-4"));
  EXPECT_TRUE(NxdParseBreakpointLines(L"").empty());
  struct Row {
    const wchar_t* text;
    std::vector<CString> watches;
  } rows[] = {
      {L"  total  ", {L"total"}},
      {L"a\r\nb\r\nc", {L"a", L"b", L"c"}},
      {L"one\ttwo", {L"one"}},
      {L"x\tcomment\ny\t1\n\nz", {L"x", L"y", L"z"}},
      {L"   ", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.watches, NxdSplitDroppedWatches(r.text)) << (const char*)CStringA(r.text);
}

// Every value comes back from the command line as it went in, alone.
TEST(DebugTexts, QuotedArgumentsCannotAddSwitches) {
  const wchar_t* values[] = {L"plain", L"two words", L"Evil\" -D QzEvt0_0:1 \"x", L"C:\\dir\\", L"a\\\\\"b", L""};
  for (const wchar_t* v : values) {
    CString line = L"prog.exe -k " + NxdQuoteArgument(v) + L" -x " + NxdQuoteArgumentIfNeeded(v) + L" -Wd 1";
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(line, &argc);
    ASSERT_EQ(7, argc) << (const char*)CStringA(line);
    EXPECT_STREQ(v, argv[2]);
    EXPECT_STREQ(v, argv[4]);
    EXPECT_STREQ(L"-Wd", argv[5]);
    ::LocalFree(argv);
  }
  EXPECT_EQ(CString(L"Main::main.xml"), NxdQuoteArgumentIfNeeded(L"Main::main.xml"));
}

// --- debug runs in the designer ------------------------------------------------

// The form's script in the stand-in's terms: every non-blank line is a step.
std::string StandInScript() {
  std::string s = "trace start\nvar g=7\n";                                  // 1, 2
  for (int i = 3; i <= 47; ++i) s += "trace pad " + std::to_string(i) + "\n";  // 3..47
  s += "call Outer x=1 y=two\n"  // 48
       "var a=5\n"               // 49
       "call Inner z=3\n"        // 50
       "trace in inner\n"        // 51
       "return\n"                // 52
       "trace back in outer\n"   // 53
       "return\n"                // 54
       "sleep 1500\n"            // 55
       "trace after sleep\n"     // 56
       "trace x\n"               // 57
       "trace y\n"               // 58
       "trace done\n";           // 59
  // Enough lines below for line 49 to scroll to three lines from the top.
  for (int i = 60; i <= 110; ++i) s += "trace tail " + std::to_string(i) + "\n";
  return s;
}

using fwtest::FindChild;

class DebugRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_debugrun");
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    ASSERT_TRUE(fwtest::SetMainFormScript(project, StandInScript()));
    fwtest::OpenProject(project / L"start.xml", L"DebugFixture", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    theApp.m_options.simulator = Debuggee().wstring();
    record->m_breakpoints.RemoveAll();
    record->m_watches.clear();
  }
  void TearDown() override {
    g_pMainFrame->EndDebug();
    for (CChildView* v : opened) Close(v);
    opened.clear();
  }

  static fs::path Debuggee() { return fs::current_path() / L"QzLineDebuggee320U.exe"; }
  static fs::path FormFile() { return folder->path() / L"project" / L"forms" / L"main.xml"; }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static NxdFrameDebug& Debug() { return g_pMainFrame->GetDebug(); }

  CChildView* OpenMain() { return OpenForm(L"main"); }
  CChildView* OpenForm(LPCWSTR name) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    HTREEITEM item = group ? FindChild(Tree(), group, name) : nullptr;
    CChildView* view = fwtest::OpenFormItem(Tree(), item);
    if (view) opened.push_back(view);
    return view;
  }
  static void Close(CChildView* view) { fwtest::CloseFormWindow(view); }
  static void Command(UINT id) { g_pMainFrame->SendMessage(WM_COMMAND, id); }
  static BOOL Enabled(UINT id) { return FrameCommandEnabled(g_pMainFrame, id); }
  // The caret on the line of the script pane, which has the focus.
  static void CaretTo(CChildView* view, int line) {
    view->GetScriptPane().GotoLine(line);
    view->GetScriptPane().SetFocus();
  }
  // A loaded machine can take long to start the program and stop it.
  static bool WaitStop(int line) {
    return vqtest::PumpUntil(
        [&] { return Debug().GetLinkState() == QZDEBUG_STATE_STOPPED && g_pMainFrame->GetDebugRunState() == 200 &&
                     Debug().GetStopLine() == line; },
        30000);
  }
  static bool WaitEnd() {
    return vqtest::PumpUntil([] { return Debug().GetLinkState() == 0 && g_pMainFrame->GetDebugRunState() == 0; },
                             30000);
  }
  static CString Caption() {
    CString text;
    g_pMainFrame->GetWindowText(text);
    return text;
  }
  static std::vector<std::pair<std::wstring, std::wstring>> Rows(CNxdGridWnd& grid) {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
      rows.push_back({grid.GetCellText(r, 0).GetString(), grid.GetCellText(r, 1).GetString()});
    return rows;
  }
  static std::vector<std::wstring> Watches() {
    std::vector<std::wstring> names;
    for (const CString& w : record->m_watches) names.push_back(w.GetString());
    return names;
  }
  static std::wstring Pane(int index) {
    CString text;
    g_pMainFrame->GetOutputBar()->GetPane(index)->GetText(text);
    return std::wstring(text.GetString());
  }
  static BOOL PanesClosed() {
    CXTPDockingPaneManager* panes = g_pMainFrame->GetPaneManager();
    return panes->IsPaneClosed(ID_PANE_VARIABLES) && panes->IsPaneClosed(ID_PANE_WATCH);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  std::vector<CChildView*> opened;
};
shelltest::TempFolder* DebugRunTest::folder = nullptr;
ProjectRecord* DebugRunTest::record = nullptr;

using Row = std::pair<std::wstring, std::wstring>;

// Debug Form of the fixture's main form: a breakpoint set with F9 stops the
// run and shows its line, the bars show the call stack, variables and
// watches (editable only while stopped), the steps go in, over, out and to
// the caret, F10 while running sends nothing, breakpoints toggled and
// deleted during the run reach the program, and the end restores editing.
TEST_F(DebugRunTest, DebugFormStopsStepsAndEnds) {
  CChildView* view = OpenMain();
  ASSERT_NE(nullptr, view);
  CSciTE& pane = view->GetScriptPane();
  view->SetPage(kFormPageScript);
  ASSERT_EQ(CString(L"var a=5"), pane.GetLine(48).Trim()) << "the page's lines are the stand-in's";

  CaretTo(view, 49);
  ASSERT_TRUE(Enabled(ID_TOGGLE_BREAKPOINT));
  Command(ID_TOGGLE_BREAKPOINT);
  ASSERT_TRUE(pane.HasBookmark(49, MARKER_BREAKPOINT));
  ASSERT_EQ(1, record->m_breakpoints.GetCount());
  EXPECT_EQ(0, record->m_breakpoints.GetAt(0).script.CompareNoCase(FormFile().wstring().c_str()));
  EXPECT_EQ(CString(L"49"), record->m_breakpoints.GetAt(0).line);
  record->m_watches = {L"g", L"a", L"y"};
  // The stop's line out of view, so that the stop scrolls to it.
  CaretTo(view, 1);
  ASSERT_EQ(0, pane.GetTop());

  ASSERT_TRUE(Enabled(ID_DEBUG_FORM));
  Command(ID_DEBUG_FORM);
  ASSERT_TRUE(WaitStop(49)) << Pane(kPaneMessage).c_str();
  EXPECT_EQ(0, Debug().GetStopSource().CompareNoCase(FormFile().wstring().c_str()));
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_EQ(46, pane.GetTop() + 1) << "three lines above the stop";
  EXPECT_EQ(49, pane.GetCurrentLine());
  EXPECT_TRUE(pane.HasBookmark(49, MARKER_DEBUGLINE));
  EXPECT_NE(-1, Caption().Find(L" [break]")) << (const char*)CStringA(Caption());
  EXPECT_FALSE(PanesClosed());
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"pad 47")) << (const char*)CStringA(Pane(kPaneDebug).c_str());
  EXPECT_FALSE(Enabled(ID_DEBUG_FORM));
  EXPECT_TRUE(Enabled(ID_START_DEBUG));
  EXPECT_TRUE(Enabled(ID_STEP_OVER));

  CBarDebugVar& vars = g_pMainFrame->GetDebugVarBar();
  CComboBox& stack = vars.GetCallStack();
  const CString src = view->GetFilePath();
  ASSERT_EQ(2, stack.GetCount());
  CString text;
  stack.GetLBText(0, text);
  EXPECT_EQ(src + L":global", text);
  stack.GetLBText(1, text);
  EXPECT_EQ(src + L":Outer", text);
  EXPECT_EQ(48, (int)stack.GetItemData(0));
  EXPECT_EQ(49, (int)stack.GetItemData(1));
  EXPECT_EQ(1, stack.GetCurSel());
  EXPECT_TRUE(stack.IsWindowEnabled());
  EXPECT_EQ((std::vector<Row>{{L"x", L"1"}, {L"y", L"two"}}), Rows(vars.GetGrid()));

  CBarDebugWatch& watch = g_pMainFrame->GetDebugWatchBar();
  CNxdGridWnd& watches = watch.GetGrid();
  EXPECT_EQ((std::vector<Row>{{L"g", L"7"}, {L"a", L""}, {L"y", L"two"}, {L"", L""}}), Rows(watches));
  EXPECT_TRUE(watches.EditCell(1, 0)) << "names are edited while stopped";
  watches.EndEditing(FALSE);
  EXPECT_FALSE(watches.EditCell(1, 1)) << "values never";

  // The designer at the breakpoint, for a person to look at.
  const fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  g_pMainFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (screens / L"debug_bars.png").wstring()));

  // The outer frame: its variables, and its line in the editor.
  stack.SetCurSel(0);
  vars.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEBUG_CALLSTACK, CBN_SELCHANGE), (LPARAM)stack.m_hWnd);
  EXPECT_EQ((std::vector<Row>{{L"g", L"7"}}), Rows(vars.GetGrid()));
  EXPECT_EQ(48, pane.GetCurrentLine());

  struct Step {
    UINT command;
    int line;
    int frames;
  } steps[] = {{ID_STEP_OVER, 50, 2}, {ID_STEP_IN, 51, 3}, {ID_STEP_OUT, 53, 2}};
  for (const Step& s : steps) {
    Command(s.command);
    EXPECT_EQ(500, g_pMainFrame->GetDebugRunState());
    EXPECT_FALSE(watches.EditCell(1, 0)) << "no edits while running";
    EXPECT_FALSE(Enabled(ID_DEBUG_FORM));
    EXPECT_FALSE(stack.IsWindowEnabled());
    ASSERT_TRUE(WaitStop(s.line)) << s.command;
    EXPECT_EQ(s.frames, stack.GetCount()) << s.command;
  }
  stack.GetLBText(stack.GetCount() - 1, text);
  EXPECT_EQ(src + L":Outer", text);
  EXPECT_EQ((std::vector<Row>{{L"g", L"7"}, {L"a", L"5"}, {L"y", L"two"}, {L"", L""}}), Rows(watches));

  // Three dropped lines: three watches, evaluated and kept, and the empty row last.
  watch.DropText(L"  x\r\nnope\tcomment\r\n\"s\"  ");
  EXPECT_EQ((std::vector<Row>{{L"g", L"7"}, {L"a", L"5"}, {L"y", L"two"}, {L"x", L"1"}, {L"nope", L""}, {L"\"s\"", L"s"},
                              {L"", L""}}),
            Rows(watches));
  EXPECT_EQ((std::vector<std::wstring>{L"g", L"a", L"y", L"x", L"nope", L"\"s\""}), Watches());
  // A name cleared in its editor removes its row; the empty last row stays.
  auto clearName = [&](int row) {
    ASSERT_TRUE(watches.EditCell(row, 0));
    ASSERT_NE(nullptr, watches.GetEditWnd());
    watches.GetEditWnd()->SetWindowText(L"");
    watches.EndEditing(TRUE);
    vqtest::PumpFor(100);
  };
  clearName(2);  // "a"
  EXPECT_EQ((std::vector<std::wstring>{L"g", L"y", L"x", L"nope", L"\"s\""}), Watches());
  const int rows = watches.GetRowCount();
  clearName(rows - 1);
  EXPECT_EQ(rows, watches.GetRowCount());
  EXPECT_EQ(CString(), watches.GetCellText(rows - 1, 0));
  // Keys: Delete removes the selected watches, Enter on the grid edits (as
  // F2), Enter in the variables bar is eaten.
  watches.SetSelectedRange(3, 0, 4, 0);  // "x" and "nope"
  MSG key = {watches.m_hWnd, WM_KEYDOWN, VK_DELETE, 0};
  EXPECT_TRUE(watch.PreTranslateMessage(&key));
  EXPECT_EQ((std::vector<std::wstring>{L"g", L"y", L"\"s\""}), Watches());
  key.wParam = VK_RETURN;
  EXPECT_FALSE(watch.PreTranslateMessage(&key));
  EXPECT_EQ((WPARAM)VK_F2, key.wParam);
  MSG enter = {vars.GetGrid().m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
  EXPECT_TRUE(vars.PreTranslateMessage(&enter));

  // Step To the caret's line; F10 while the program runs (it sleeps on
  // line 55) only refreshes the title: the stop at the caret then stays.
  CaretTo(view, 56);
  Command(ID_STEP_TO);
  EXPECT_NE(-1, Caption().Find(L" [run]")) << (const char*)CStringA(Caption());
  EXPECT_FALSE(Enabled(ID_STEP_OVER));
  Command(ID_STEP_OVER);
  ASSERT_TRUE(WaitStop(56));
  vqtest::PumpFor(700);
  EXPECT_EQ(QZDEBUG_STATE_STOPPED, Debug().GetLinkState()) << "no step was waiting";
  EXPECT_EQ(56, Debug().GetStopLine());

  // A breakpoint set while stopped reaches the program; Delete All reaches
  // it too, so the program runs past the lines that had them.
  CaretTo(view, 58);
  Command(ID_TOGGLE_BREAKPOINT);
  Command(ID_START_DEBUG);
  ASSERT_TRUE(WaitStop(58)) << "the new breakpoint stops the run";
  CaretTo(view, 59);
  Command(ID_TOGGLE_BREAKPOINT);
  ASSERT_TRUE(Enabled(ID_DELETE_BREAKPOINTS));
  Command(ID_DELETE_BREAKPOINTS);
  EXPECT_FALSE(pane.HasBookmark(49, MARKER_BREAKPOINT));
  EXPECT_FALSE(Enabled(ID_DELETE_BREAKPOINTS));
  EXPECT_EQ(0, record->m_breakpoints.GetCount());
  Command(ID_START_DEBUG);
  ASSERT_TRUE(WaitEnd()) << "no stop at the deleted line 59";
  EXPECT_NE(std::wstring::npos, Pane(kPaneDebug).find(L"\ndone"));

  // The end: editing is back, the panes and the mark are gone, and Debug
  // Form is enabled again (the control stays until Stop Debug).
  EXPECT_TRUE(PanesClosed());
  EXPECT_FALSE(view->IsReadOnly());
  EXPECT_FALSE(pane.HasBookmark(58, MARKER_DEBUGLINE));
  EXPECT_EQ(-1, Caption().Find(L"[run]"));
  EXPECT_EQ(-1, Caption().Find(L"[break]"));
  EXPECT_NE(nullptr, Debug().GetControl());
  EXPECT_TRUE(Enabled(ID_DEBUG_FORM));
  EXPECT_FALSE(Enabled(ID_STOP_DEBUG));
}

// Start Debug runs the project's start form: a breakpoint entry of three
// lines sets three breakpoints, F5 while stopped goes on to the next, and
// Stop Debug ends the program and the run.
TEST_F(DebugRunTest, StartDebugSetsTheListedBreakpointsAndContinues) {
  record->m_breakpoints.Add(FormFile().wstring().c_str(), L"3,7,9");
  Command(ID_START_DEBUG);
  ASSERT_TRUE(WaitStop(3)) << Pane(kPaneMessage).c_str();
  // The stop opened the form's window from the explorer, read only, at its script.
  INxdDocFrame* frame = g_pMainFrame->GetEditing().Windows().FindOpenFrame(FormFile().wstring().c_str());
  ASSERT_NE(nullptr, frame);
  auto* view = dynamic_cast<CChildView*>(frame->GetView());
  ASSERT_NE(nullptr, view);
  opened.push_back(view);
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  EXPECT_EQ(3, view->GetScriptPane().GetCurrentLine());
  const std::wstring params = Debug().GetControl()->GetStartParams().GetString();
  CString args;
  args.Format(L"-k \"DebugFixture\" -x \"%s\" -Wd %d -Ht %d ", (LPCWSTR)record->m_strStartXml, record->m_nWidth,
              record->m_nHeight);
  EXPECT_EQ(params.size() - args.GetLength(), params.rfind(std::wstring(args))) << params;
  EXPECT_TRUE(view->IsReadOnly());
  Command(ID_START_DEBUG);
  EXPECT_EQ(500, g_pMainFrame->GetDebugRunState()) << "F5 while stopped goes on";
  ASSERT_TRUE(WaitStop(7));
  // Step To with an active window that is no document of a known kind: go.
  auto* other = new CMDIChildWnd;
  ASSERT_TRUE(other->Create(nullptr, L"Other", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                            g_pMainFrame));
  g_pMainFrame->MDIActivate(other);
  ASSERT_EQ(other, g_pMainFrame->MDIGetActive());
  Command(ID_STEP_TO);
  EXPECT_EQ(500, g_pMainFrame->GetDebugRunState());
  ASSERT_TRUE(WaitStop(9)) << "went on to the next breakpoint";
  other->DestroyWindow();
  ASSERT_TRUE(Enabled(ID_STOP_DEBUG));
  Command(ID_STOP_DEBUG);
  EXPECT_EQ(nullptr, Debug().GetControl());
  EXPECT_EQ(0, g_pMainFrame->GetDebugRunState());
  EXPECT_TRUE(PanesClosed());
  EXPECT_FALSE(view->IsReadOnly());
}

// A form whose script is kept apart: its breakpoints go by the script
// file's path, also one toggled while the program is stopped, and the
// stops show in the form's window.
TEST_F(DebugRunTest, SeparateScriptBreakpointsGoByTheScriptPath) {
  CChildView* view = OpenForm(L"popup");
  ASSERT_NE(nullptr, view);
  const CString script = view->GetFormItem()->m_strScriptPath;
  ASSERT_EQ(0, script.Right(9).CompareNoCase(L"\\popup.js"));
  view->SetPage(kFormPageScript);
  CaretTo(view, 2);
  Command(ID_TOGGLE_BREAKPOINT);
  ASSERT_EQ(1, record->m_breakpoints.GetCount());
  EXPECT_EQ(0, record->m_breakpoints.GetAt(0).script.CompareNoCase(script));
  Command(ID_DEBUG_FORM);
  ASSERT_TRUE(WaitStop(2)) << (const char*)CStringA(script) << "\n" << (const char*)CStringA(Pane(kPaneDebug).c_str());
  EXPECT_EQ(0, Debug().GetStopSource().CompareNoCase(script));
  EXPECT_EQ(view, g_pMainFrame->GetEditing().Windows().GetDebugLineView());
  CaretTo(view, 4);
  Command(ID_TOGGLE_BREAKPOINT);
  ASSERT_TRUE(view->GetScriptPane().HasBookmark(4, MARKER_BREAKPOINT));
  EXPECT_EQ(CString(L"2,4"), record->m_breakpoints.GetAt(0).line);
  // The command is disabled while stopped; the view's debug run goes on.
  EXPECT_FALSE(Enabled(ID_DEBUG_FORM));
  view->DebugForm();
  EXPECT_EQ(500, g_pMainFrame->GetDebugRunState());
  ASSERT_TRUE(WaitStop(4)) << "to the breakpoint toggled meanwhile";
  Command(ID_STOP_DEBUG);
  EXPECT_FALSE(view->IsReadOnly());
}

// A form window keeps its markers in the project's session: a breakpoint
// and a bookmark set on the Script page, and a bookmark on the Design Source
// page, are there again when the form is opened after its window was closed. Breakpoints go by the form file's
// path, or by the script file's path for a form whose script is kept apart
// (also when they are read back); bookmarks go by the form file's path.
TEST_F(DebugRunTest, FormWindowsRestoreTheirMarkersWhenOpenedAgain) {
  const struct {
    LPCWSTR form;
    bool separate;
  } cases[] = {{L"main", false}, {L"popup", true}};
  for (const auto& c : cases) {
    record->m_breakpoints.RemoveAll();
    record->m_bookmarks.RemoveAll();
    record->m_xmlBookmarks.RemoveAll();
    CChildView* view = OpenForm(c.form);
    ASSERT_NE(nullptr, view) << (const char*)CStringA(c.form);
    const CString formPath = view->GetFormItem()->m_strPath;
    const CString breakKey = c.separate ? view->GetFormItem()->m_strScriptPath : formPath;
    view->SetPage(kFormPageScript);
    CaretTo(view, 2);
    Command(ID_TOGGLE_BREAKPOINT);
    CaretTo(view, 3);
    Command(ID_TOGGLE_BOOKMARK);
    ASSERT_EQ(1, record->m_breakpoints.GetCount());
    EXPECT_EQ(0, record->m_breakpoints.GetAt(0).script.CompareNoCase(breakKey));
    ASSERT_EQ(1, record->m_bookmarks.GetCount());
    EXPECT_EQ(0, record->m_bookmarks.GetAt(0).script.CompareNoCase(formPath));
    view->SetPage(kFormPageSource);
    view->GetSourcePane().GotoLine(2);
    view->GetSourcePane().SetFocus();
    Command(ID_TOGGLE_BOOKMARK);
    ASSERT_EQ(1, record->m_xmlBookmarks.GetCount());
    EXPECT_EQ(0, record->m_xmlBookmarks.GetAt(0).script.CompareNoCase(formPath));
    Close(view);
    opened.pop_back();
    // Closing kept them where they were.
    ASSERT_EQ(1, record->m_breakpoints.GetCount());
    EXPECT_EQ(CString(L"2"), record->m_breakpoints.GetAt(0).line);

    view = OpenForm(c.form);
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(view->GetScriptPane().HasBookmark(2, MARKER_BREAKPOINT)) << (const char*)CStringA(c.form);
    EXPECT_TRUE(view->GetScriptPane().HasBookmark(3, MARKER_BOOKMARK)) << (const char*)CStringA(c.form);
    EXPECT_FALSE(view->GetScriptPane().HasBookmark(3, MARKER_BREAKPOINT));
    view->SetPage(kFormPageSource);
    EXPECT_TRUE(view->GetSourcePane().HasBookmark(2, MARKER_BOOKMARK)) << (const char*)CStringA(c.form);
    Close(view);
    opened.pop_back();
  }
}

// A program that does not start is reported and ends the run; a project
// name with a quotation mark stays one argument; an empty "simulator"
// option starts the program folder's VqSimulator320U.exe.
TEST_F(DebugRunTest, FailedAndGuardedStarts) {
  CChildView* view = OpenMain();
  ASSERT_NE(nullptr, view);
  theApp.m_options.simulator = (fs::current_path() / L"tests" / L"no_such_simulator.exe").wstring();
  Command(ID_START_DEBUG);
  EXPECT_NE(std::wstring::npos, Pane(kPaneMessage).find(L"Execute Simulator: Fail - ")) << Pane(kPaneMessage).c_str();
  EXPECT_EQ(nullptr, Debug().GetControl());
  EXPECT_EQ(0, g_pMainFrame->GetDebugRunState());
  EXPECT_TRUE(PanesClosed());
  EXPECT_FALSE(view->IsReadOnly());

  const CString name = record->m_strName;
  record->m_strName = L"Evil\" -D QzEvt0_0:1 \"x";
  record->m_breakpoints.Add(FormFile().wstring().c_str(), L"2");
  theApp.m_options.simulator = Debuggee().wstring();
  Command(ID_START_DEBUG);
  ASSERT_NE(nullptr, Debug().GetControl());
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(Debug().GetControl()->GetStartParams(), &argc);
  ASSERT_GE(argc, 5);
  EXPECT_STREQ(L"-D", argv[0]);
  EXPECT_STREQ(L"-k", argv[2]);
  EXPECT_STREQ(record->m_strName, argv[3]);
  EXPECT_STREQ(L"-x", argv[4]);
  int switches = 0;
  for (int i = 0; i < argc; ++i) switches += wcscmp(argv[i], L"-D") == 0;
  EXPECT_EQ(1, switches);
  ::LocalFree(argv);
  EXPECT_TRUE(WaitStop(2)) << "the program reads its command line as given";
  Command(ID_STOP_DEBUG);
  record->m_strName = name;

  // The program folder's simulator, a copy of the stand-in.
  const fs::path programs = fs::current_path() / L"tests" / L"debug_program_folder";
  fs::create_directories(programs);
  for (const wchar_t* dll : {L"libgcc_s_seh-1.dll", L"libstdc++-6.dll"})
    ASSERT_TRUE(::CopyFileW((fs::current_path() / dll).c_str(), (programs / dll).c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW(Debuggee().c_str(), (programs / L"VqSimulator320U.exe").c_str(), FALSE));
  const std::wstring programFolder = theApp.m_programFolder;
  theApp.m_programFolder = programs.wstring();
  theApp.m_options.simulator = L"";
  Command(ID_START_DEBUG);
  EXPECT_TRUE(WaitStop(2)) << Pane(kPaneMessage).c_str();
  Command(ID_STOP_DEBUG);
  theApp.m_programFolder = programFolder;
}

}  // namespace
