// The script editor commands on the designer's real main frame, in the
// test's own process: a copy of the fixture project with a script file is
// opened, keys go through the frame's accelerators to its commands (F3,
// Ctrl+F, Ctrl+F3, Ctrl+R), the contents editor's Ctrl+F fills its own
// find field, the enable rules follow the form window's page and the file's
// read-only state, Refresh File Status writes the status bar, Print keeps
// the user's header option, a print that cannot start says so, and the
// output bar's Clear empties its pane.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <mossglen/SciDialogs.h>

#include <filesystem>
#include <fstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdDlgContentsEdit.h"
#include "NxdPrintLayout.h"
#include "NxdProject.h"
#include "NxdScriptCommands.h"
#include "NxdScriptDoc.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "frame_command_probe.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

const char kScript[] =
    "function popup()\r\n"
    "{\r\n"
    "  var alpha = 1;\r\n"
    "  alpha = alpha + popup;\r\n"
    "}\r\n";

using fwtest::FindChild;
using shelltest::ReadBytes;
using shelltest::WriteBytes;

// Pumps the way the program's loop does, so that keys reach the
// accelerators, until cond holds (at most timeoutMs).
bool PumpAppUntil(const std::function<bool()>& cond, DWORD timeoutMs = 3000) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (::GetTickCount() - start >= timeoutMs) return cond();
    MSG msg;
    bool any = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (!any) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void PumpApp(DWORD ms) { PumpAppUntil([] { return false; }, ms); }

BOOL Visible(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowVisible(); }

CString WindowTextOf(CWnd& w) {
  CString text;
  w.GetWindowText(text);
  return text;
}

BOOL Enabled(UINT id) { return FrameCommandEnabled(g_pMainFrame, id); }

// The caret in the pane's focus, on a position.
void FocusAt(CSciTE& pane, long pos) {
  g_pMainFrame->SetForegroundWindow();
  pane.SetFocus();
  pane.GotoPosition(pos);
  PumpApp(50);
}

class ScriptCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_scriptcmds");
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    ASSERT_TRUE(fwtest::AddScriptGroup(project));
    WriteBytes(project / L"libs" / L"popup.js", kScript);
    fwtest::OpenProject(project / L"start.xml", L"ScriptCommandsFixture", nullptr);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void TearDown() override {
    if (CSciFindDlg* find = Script().GetFindDialog()) find->ShowWindow(SW_HIDE);
    if (CSciReplaceDlg* replace = Script().GetReplaceDialog()) replace->ShowWindow(SW_HIDE);
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_CLOSE_ALL);
    PumpApp(100);
  }

  static NxdFrameScript& Script() { return g_pMainFrame->GetScriptCommands(); }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static fs::path ScriptFile() { return folder->path() / L"project" / L"libs" / L"popup.js"; }
  static void OpenItem(LPCWSTR group, LPCWSTR name) {
    HTREEITEM g = FindChild(Tree(), TVI_ROOT, group);
    HTREEITEM node = g ? FindChild(Tree(), g, name) : nullptr;
    ASSERT_NE(node, nullptr) << name;
    Tree()->GetTreeCtrl().SelectItem(node);
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
    PumpApp(200);
  }
  static CScriptView* OpenScript() {
    OpenItem(L"Lib", L"popup.js");
    for (INxdDocFrame* f : g_pMainFrame->GetEditing().Windows().OpenFrames())
      if (auto* s = dynamic_cast<CScriptFrame*>(f)) return s->GetScriptView();
    return nullptr;
  }
  static CChildView* OpenMainForm() {
    OpenItem(L"Main", L"main");
    for (INxdDocFrame* f : g_pMainFrame->GetEditing().Windows().OpenFrames())
      if (auto* c = dynamic_cast<CChildFrame*>(f)) return dynamic_cast<CChildView*>(c->GetView());
    return nullptr;
  }
  static long PosOf(CSciTE& pane, LPCWSTR text, int nth = 0) {
    CString all;
    pane.GetText(all);
    int at = -1;
    for (int i = 0; i <= nth; i++) at = all.Find(text, at + 1);
    return at;
  }

  static shelltest::TempFolder* folder;
};

shelltest::TempFolder* ScriptCommandsTest::folder = nullptr;

// Runs first: no search has been made in this process yet.
TEST_F(ScriptCommandsTest, SearchKeysThroughTheAccelerators) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetPane();
  ASSERT_TRUE(Script().GetLastFindText().IsEmpty());

  // F3 before any search opens Find with the word at the caret.
  FocusAt(pane, PosOf(pane, L"alpha") + 2);
  vqtest::SendKey(VK_F3);
  ASSERT_TRUE(PumpAppUntil([] { return Visible(Script().GetFindDialog()); })) << "F3 opens the Find dialog";
  EXPECT_EQ(CString(L"alpha"), Script().GetLastFindText());
  EXPECT_EQ(CString(L"alpha"), WindowTextOf(Script().GetFindDialog()->m_cbFind));
  EXPECT_EQ(&pane, Script().GetFindDialog()->m_pSci);

  // After a search F3 finds the next occurrence without a dialog.
  Script().GetFindDialog()->ShowWindow(SW_HIDE);
  FocusAt(pane, PosOf(pane, L"alpha", 1) + 1);
  vqtest::SendKey(VK_F3);
  EXPECT_TRUE(PumpAppUntil([&] { return pane.GetSelectionStart() == PosOf(pane, L"alpha", 2); }));
  EXPECT_EQ(PosOf(pane, L"alpha", 2) + 5, pane.GetSelectionEnd());
  EXPECT_FALSE(Visible(Script().GetFindDialog()));

  // A selection of blanks keeps the last find text.
  const long blanks = PosOf(pane, L"  var");
  FocusAt(pane, blanks);
  pane.SetSel(blanks, blanks + 2);
  vqtest::SendKey('F', false, true);
  ASSERT_TRUE(PumpAppUntil([] { return Visible(Script().GetFindDialog()); }));
  EXPECT_EQ(CString(L"alpha"), Script().GetLastFindText());
  Script().GetFindDialog()->ShowWindow(SW_HIDE);

  // Ctrl+F3 searches the word at the caret at once and keeps it in the history.
  FocusAt(pane, PosOf(pane, L"popup") + 1);
  vqtest::SendKey(VK_F3, false, true);
  EXPECT_TRUE(PumpAppUntil([&] { return pane.GetSelectionStart() == PosOf(pane, L"popup", 1); }));
  EXPECT_EQ(CString(L"popup"), Script().GetLastFindText());
  CStringArray& history = Script().GetFindHistory();
  ASSERT_GT(history.GetSize(), 0);
  EXPECT_EQ(CString(L"popup"), history[history.GetSize() - 1]);
  EXPECT_FALSE(Visible(Script().GetFindDialog()));
}

TEST_F(ScriptCommandsTest, ReplaceIsDisabledInAReadOnlyEditor) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  FocusAt(view->GetPane(), 0);
  EXPECT_TRUE(Enabled(ID_EDIT_REPLACE));
  view->SetReadOnly(TRUE);
  EXPECT_TRUE(view->GetPane().GetReadOnly());
  EXPECT_FALSE(Enabled(ID_EDIT_REPLACE));
  EXPECT_TRUE(Enabled(ID_EDIT_FIND));
  vqtest::SendKey('R', false, true);
  PumpApp(300);
  EXPECT_FALSE(Visible(Script().GetReplaceDialog())) << "Ctrl+R in a read-only editor";
  view->SetReadOnly(FALSE);
  vqtest::SendKey('R', false, true);
  EXPECT_TRUE(PumpAppUntil([] { return Visible(Script().GetReplaceDialog()); })) << "Ctrl+R in a writable editor";
}

TEST_F(ScriptCommandsTest, CtrlFAndCtrlRInTheContentsEditorUseItsOwnDialogs) {
  CDlgContentsEdit dialog(g_pMainFrame);
  dialog.m_strText = L"<Contents><Row id=\"beta\"/></Contents>";
  CString ownText;
  BOOL ownShown = FALSE, frameShown = TRUE;
  BOOL ownReplace = FALSE, frameReplace = TRUE;
  // Each step ends on its event or its time-out, the last one ends the dialog.
  auto replaceStep = [&] {
    ownReplace = Visible(dialog.GetEditor().GetReplaceDialog());
    frameReplace = Visible(Script().GetReplaceDialog());
    dialog.EndDialog(IDCANCEL);
  };
  auto findStep = [&] {
    CSciFindDlg* own = dialog.GetEditor().GetFindDialog();
    ownShown = Visible(own);
    if (own) ownText = WindowTextOf(own->m_cbFind);
    frameShown = Visible(Script().GetFindDialog());
    if (own) own->ShowWindow(SW_HIDE);
    dialog.GetEditor().SetFocus();
    vqtest::SendKey('R', false, true);
    vqtest::CallWhen(
        [&] { return Visible(dialog.GetEditor().GetReplaceDialog()) || Visible(Script().GetReplaceDialog()); },
        replaceStep, "a Replace dialog on Ctrl+R");
  };
  // The keys go to the window that has the focus: the dialog must be on the screen.
  vqtest::CallWhenShown([&] { return dialog.GetSafeHwnd(); }, [&](HWND) {
    CSciTE& editor = dialog.GetEditor();
    editor.SetFocus();
    editor.GotoPosition(PosOf(editor, L"beta") + 1);
    vqtest::SendKey('F', false, true);
    vqtest::CallWhen([&] { return Visible(dialog.GetEditor().GetFindDialog()) || Visible(Script().GetFindDialog()); },
                     findStep, "a Find dialog on Ctrl+F");
  });
  dialog.DoModal();
  EXPECT_TRUE(ownShown);
  EXPECT_EQ(CString(L"beta"), ownText);
  EXPECT_FALSE(frameShown) << "the frame's Find dialog stays closed";
  EXPECT_TRUE(ownReplace) << "Ctrl+R opens the contents editor's own Replace";
  EXPECT_FALSE(frameReplace);
  EXPECT_EQ(CString(L"beta"), Script().GetLastFindText());
  // The dialog's editor is gone: the active editor slot forgot it.
  EXPECT_NE(&dialog.GetEditor(), g_pMainFrame->GetEditing().Targets().m_editor);
}

TEST_F(ScriptCommandsTest, FormPagesDecideScriptServicesPrintAndPageSetup) {
  CChildView* view = OpenMainForm();
  ASSERT_NE(view, nullptr);
  view->SetPage(kFormPageSourceXml);
  PumpApp(100);
  FocusAt(view->GetSourcePane(), 0);
  EXPECT_TRUE(Enabled(ID_EDIT_FIND));
  for (UINT id : {UINT(ID_LIST_MEMBERS), UINT(ID_PARAMETER_INFO), UINT(ID_BLOCK_COMMENT)})
    EXPECT_FALSE(Enabled(id)) << "Design Source page, " << id;
  EXPECT_TRUE(Enabled(ID_FILE_PRINT));
  EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
  CSciTE* editor = nullptr;
  CString title;
  ASSERT_EQ(1, Script().GetPrintRequest(editor, title));
  EXPECT_EQ(&view->GetSourcePane(), editor);
  EXPECT_EQ(view->GetFilePath() + L" :: Design Source", title);

  view->SetPage(kFormPageScriptText);
  PumpApp(100);
  FocusAt(view->GetScriptPane(), 0);
  for (UINT id : {UINT(ID_LIST_MEMBERS), UINT(ID_PARAMETER_INFO), UINT(ID_BLOCK_COMMENT)})
    EXPECT_TRUE(Enabled(id)) << "Script page, " << id;
  ASSERT_EQ(1, Script().GetPrintRequest(editor, title));
  EXPECT_EQ(&view->GetScriptPane(), editor);
  EXPECT_FALSE(view->GetFilePath().IsEmpty());
  EXPECT_EQ(view->GetFilePath() + L" :: Script", title);

  view->SetPage(0);
  PumpApp(100);
  EXPECT_FALSE(Enabled(ID_FILE_PRINT));
  EXPECT_FALSE(Enabled(ID_FILE_PRINT_SETUP));
  EXPECT_EQ(0, Script().GetPrintRequest(editor, title));
}

TEST_F(ScriptCommandsTest, FindDialogFollowsTheFocusedEditorAndForgetsAClosedOne) {
  CScriptView* script = OpenScript();
  ASSERT_NE(script, nullptr);
  FocusAt(script->GetPane(), 0);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_FIND);
  ASSERT_TRUE(Visible(Script().GetFindDialog()));
  EXPECT_EQ(&script->GetPane(), Script().GetFindDialog()->m_pSci);
  CChildView* form = OpenMainForm();
  ASSERT_NE(form, nullptr);
  form->SetPage(kFormPageScriptText);
  PumpApp(100);
  g_pMainFrame->GetEditing().Targets().SetActiveEditor(&form->GetScriptPane());
  EXPECT_EQ(&form->GetScriptPane(), Script().GetFindDialog()->m_pSci);
  // The form window goes: the dialog no longer points at its editor.
  vqtest::MessageBoxAnswerer boxes(IDNO);
  CWnd* frame = form->GetParentFrame();
  HWND frameHwnd = frame->m_hWnd;
  frame->SendMessage(WM_CLOSE);
  PumpAppUntil([&] { return !::IsWindow(frameHwnd); });
  EXPECT_EQ(nullptr, Script().GetFindDialog()->m_pSci);
  EXPECT_NE(&form->GetScriptPane(), g_pMainFrame->GetEditing().Targets().m_editor);
}

TEST_F(ScriptCommandsTest, RefreshFileStatusIsOfferedForReadOnlyFilesOutsideADebugRun) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  FocusAt(view->GetPane(), 0);
  EXPECT_FALSE(Enabled(ID_REFRESH_FILE_STATUS)) << "writable file";
  // The file is held by another program, as when it was opened read-only.
  view->UnlockFile();
  HANDLE other = ::CreateFileW(ScriptFile().wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  view->SetReadOnly(TRUE);
  EXPECT_TRUE(Enabled(ID_REFRESH_FILE_STATUS));
  g_pMainFrame->SetDebugRunState(100);
  EXPECT_FALSE(Enabled(ID_REFRESH_FILE_STATUS)) << "during a debug run";
  g_pMainFrame->SetDebugRunState(0);

  theApp.SetStatusText(kStatusReadOnly, L"");
  g_pMainFrame->SendMessage(WM_COMMAND, ID_REFRESH_FILE_STATUS);
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_EQ(CString(L"Read only"), g_pMainFrame->GetStatusBar()->GetPaneText(kStatusReadOnly));

  ::CloseHandle(other);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_REFRESH_FILE_STATUS);
  EXPECT_FALSE(view->IsReadOnly());
  EXPECT_EQ(CString(), g_pMainFrame->GetStatusBar()->GetPaneText(kStatusReadOnly));
  EXPECT_FALSE(Enabled(ID_REFRESH_FILE_STATUS));
}

// The print title is this print's header only: the user's option stays.
TEST_F(ScriptCommandsTest, PrintLeavesTheHeaderOptionAsItWas) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  FocusAt(view->GetPane(), 0);
  CSciTE* editor = nullptr;
  CString title;
  ASSERT_EQ(1, Script().GetPrintRequest(editor, title));
  EXPECT_EQ(CString(L"popup.js :: Script Source"), title);
  EXPECT_TRUE(Enabled(ID_FILE_PRINT));

  theApp.m_options.printHeader = L"My own header";
  {
    // The print dialog is cancelled; a machine without a printer answers
    // with a message box instead.
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    vqtest::DialogDriver printDialog({L"#32770", L"Print"}, [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); },
                                     8000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    PumpApp(300);
    // The print dialog came (or, without a printer, the system's note).
    EXPECT_TRUE(printDialog.Driven() || boxes.Count() == 1);
  }
  EXPECT_EQ(L"My own header", theApp.m_options.printHeader);
}

TEST_F(ScriptCommandsTest, PageSetupOpensThePrinterSetUp) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
  vqtest::MessageBoxAnswerer boxes(IDCANCEL);
  vqtest::DialogDriver setup({L"#32770", L""}, [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); }, 8000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
  PumpApp(300);
  EXPECT_TRUE(setup.Driven() || boxes.Count() == 1);
}

TEST_F(ScriptCommandsTest, APrintThatCannotStartSaysSo) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  HDC memory = ::CreateCompatibleDC(nullptr);
  vqtest::MessageBoxAnswerer boxes(IDOK);
  theApp.m_options.printFooter = L"kept";
  EXPECT_EQ(0, theApp.PrintScriptOn(memory, &view->GetPane(), FALSE, NxdPageRange{}, L"Title"));
  ::DeleteDC(memory);
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(L"Could not start print", boxes.Answered()[0].caption);
  EXPECT_FALSE(boxes.Answered()[0].text.empty()) << "the system's reason";
  EXPECT_EQ(L"kept", theApp.m_options.printFooter) << "nothing was printed";
}

TEST_F(ScriptCommandsTest, ClearEmptiesTheShownOutputPane) {
  theApp.PrintMessage(L"%s", L"a line to clear");
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  ASSERT_TRUE(bar && bar->GetSafeHwnd());
  CSciTE* pane = bar->GetCurrentPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_GT(pane->GetTextLength(), 0);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_CLEAR_ALL);
  EXPECT_EQ(0, pane->GetTextLength());
}

TEST_F(ScriptCommandsTest, HelpLooksForTheFileOfTheSystemsCountry) {
  wchar_t country[16] = {};
  ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, country, 16);
  const CString path = theApp.HelpFilePath();
  const CString expected = CString(L"\\Help\\") + NxdHelpFileName(L"Velquin_Manual.chm", country);
  EXPECT_EQ(expected, path.Right(expected.GetLength()));
  EXPECT_TRUE(Enabled(ID_HELP));
  // Without the file no help window is kept; the call comes back.
  wchar_t cwd[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, cwd);
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_HELP);
    PumpApp(300);
  }
  ::SetCurrentDirectoryW(cwd);
  EXPECT_EQ(nullptr, theApp.m_hHelpWindow);
}

// A script window with the Find dialog over it, for a person to look at
// (screens/script_find.png beside the program folder).
TEST_F(ScriptCommandsTest, ScreenshotOfTheFindDialog) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  g_pMainFrame->ShowWindow(SW_SHOWMAXIMIZED);
  CSciTE& pane = view->GetPane();
  FocusAt(pane, PosOf(pane, L"alpha") + 1);
  vqtest::SendKey('F', false, true);
  ASSERT_TRUE(PumpAppUntil([] { return Visible(Script().GetFindDialog()); }));
  PumpApp(500);
  const fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  EXPECT_TRUE(vqtest::CaptureWindowPng(::GetDesktopWindow(), (screens / L"script_find.png").wstring()));
}

}  // namespace
