// Every way of closing asks about unsaved work, on the designer's real main
// frame and its real explorer host (in the test's own process): a modified
// form and a modified script are open when File > Exit, the close button,
// Close Project, opening another project or Reload runs. Cancel keeps every
// window, its changes and the frame's commands; Yes writes both files; No
// leaves them as they were and closes the windows.
//
// Ending the frame ends what this process can test: the two cases that let
// File > Exit and the close button finish run only when the filter names
// them, each in a program run of its own (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <mossglen/SciTE.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <memory>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdCompList.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScriptDoc.h"
#include "NxdSearchHistory.h"
#include "NxdShellDialogsRes.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "frame_command_probe.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

using fwtest::FindChild;
using shelltest::ReadBytes;
using shelltest::WriteBytes;

const char kScript[] = "function popup()\r\n{\r\n  var alpha = 1;\r\n}\r\n";
const char kScriptEdit[] = "var alpha = 2; // edited";
const wchar_t kQuestion[] = L"Save changed contents of the form [";

// The ways of closing that end in a question and leave the frame running.
enum Way { kCloseProject, kOpenOther, kReload, kExitCancelled, kCloseButtonCancelled, kCloseWindow };
const char* WayName(Way w) {
  static const char* names[] = {"Close Project", "open another project", "Reload", "File > Exit",
                                "the close button", "Close of the window"};
  return names[w];
}

BOOL Enabled(UINT id) { return FrameCommandEnabled(g_pMainFrame, id); }

class CloseAsksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_closeasks");
    for (const wchar_t* name : {L"project", L"other"}) {
      modeltest::CopyFixture(folder->path() / name);
      ASSERT_TRUE(fwtest::AddScriptGroup(folder->path() / name));
      WriteBytes(folder->path() / name / L"libs" / L"popup.js", kScript);
    }
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"CloseAsksFixture", &record);
    if (HasFatalFailure()) return;
    mainIndex = g_pMainFrame->GetBarHost().GetProjectList()->FindByName(L"CloseAsksFixture");
    auto* other = new ProjectRecord;
    other->m_strName = L"CloseAsksOther";
    other->m_strStartXml = (folder->path() / L"other" / L"start.xml").wstring().c_str();
    other->m_strDevice = L"PC";
    otherIndex = g_pMainFrame->GetBarHost().GetProjectList()->Add(other);
    otherRecord = other;
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) {
      vqtest::MessageBoxAnswerer boxes(IDNO);
      g_pMainFrame->GetProjectBar().CloseProject();
    }
    delete folder;
    folder = nullptr;
  }
  void TearDown() override {
    if (!g_pMainFrame) return;
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
    vqtest::PumpFor(100);
  }

  static CBarProject& Bar() { return g_pMainFrame->GetProjectBar(); }
  static CNxdTreeView* Tree() { return Bar().GetApplicationsTree(); }
  static fs::path FormFile() { return folder->path() / L"project" / L"forms" / L"main.xml"; }
  static fs::path ScriptFile() { return folder->path() / L"project" / L"libs" / L"popup.js"; }
  static bool IsOpen(ProjectRecord* r) { return Bar().GetCurrentProject() == r && Bar().GetLoadingProject() == -1; }

  // The fixture project is the current one again (after a way that closed it).
  static void EnsureMainProject() {
    if (IsOpen(record)) return;
    if (Bar().GetCurrentProject()) ASSERT_EQ(1, Bar().CloseProject());
    ASSERT_EQ(1, Bar().OpenProject(mainIndex));
    ASSERT_TRUE(vqtest::PumpUntil([] { return IsOpen(record); }, 30000));
  }

  static void OpenItem(LPCWSTR group, LPCWSTR name) {
    HTREEITEM g = FindChild(Tree(), TVI_ROOT, group);
    HTREEITEM node = g ? FindChild(Tree(), g, name) : nullptr;
    ASSERT_NE(node, nullptr) << name;
    Tree()->GetTreeCtrl().SelectItem(node);
    // The test rewrites the script between rounds: a changed file is read again.
    vqtest::MessageBoxAnswerer boxes(IDYES);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
    vqtest::PumpFor(200);
  }
  template <class Frame>
  static Frame* OpenFrameOf() {
    for (INxdDocFrame* f : g_pMainFrame->GetEditing().Windows().OpenFrames())
      if (auto* frame = dynamic_cast<Frame*>(f)) return frame;
    return nullptr;
  }

  // The main form's title and the script's text are changed in their
  // windows; the files on disk are remembered.
  void OpenAndModifyBoth(LPCWSTR title) {
    EnsureMainProject();
    if (HasFatalFailure()) return;
    OpenItem(L"Lib", L"popup.js");
    OpenItem(L"Main", L"main");
    CScriptFrame* scriptFrame = OpenFrameOf<CScriptFrame>();
    CChildFrame* formFrame = OpenFrameOf<CChildFrame>();
    ASSERT_NE(nullptr, scriptFrame);
    ASSERT_NE(nullptr, formFrame);
    CScriptView* script = scriptFrame->GetScriptView();
    CChildView* form = formFrame->FindFormView();
    ASSERT_NE(nullptr, script);
    ASSERT_NE(nullptr, form);
    formBefore = ReadBytes(FormFile());
    scriptBefore = ReadBytes(ScriptFile());
    form->GetDesignPage_().ShowCurrentSelection();
    // Each round sets a title the file does not hold yet.
    static int round = 0;
    CString text;
    text.Format(L"%s %d", title, ++round);
    Qz_WString value((LPCWSTR)text);
    ASSERT_EQ(1, form->SetObjectProperty(L"Title", value, 0, NXD_OBJ_FORM, 1));
    ASSERT_EQ(1, script->GetPane().ReplaceAll(L"var alpha = 1;", CString(kScriptEdit), FALSE));
    ASSERT_TRUE(form->IsModified());
    ASSERT_TRUE(script->IsModified());
    formHwnd = formFrame->m_hWnd;
    scriptHwnd = scriptFrame->m_hWnd;
  }

  // Runs the way with every question answered by button; the questions asked.
  static std::vector<vqtest::AnsweredBox> RunWay(Way way, int button) {
    vqtest::MessageBoxAnswerer boxes(button);
    switch (way) {
      case kCloseProject: g_pMainFrame->SendMessage(WM_COMMAND, ID_CLOSE_PROJECT); break;
      case kOpenOther:
        Bar().OpenProject(otherIndex);
        vqtest::PumpUntil([] { return Bar().GetLoadingProject() == -1; }, 30000);
        break;
      case kReload: g_pMainFrame->SendMessage(WM_COMMAND, ID_RELOAD); break;
      case kExitCancelled: g_pMainFrame->PostMessage(WM_COMMAND, ID_APP_EXIT); break;
      case kCloseButtonCancelled: g_pMainFrame->PostMessage(WM_SYSCOMMAND, SC_CLOSE); break;
      case kCloseWindow: g_pMainFrame->SendMessage(WM_COMMAND, ID_CLOSE_DOC); break;
    }
    boxes.WaitForCount(1, 3000);
    vqtest::PumpFor(300);
    return boxes.Answered();
  }

  // The main form open in its window, unmodified (else nullptr); the file
  // on disk is remembered.
  CChildFrame* OpenMainFormUnchanged() {
    EnsureMainProject();
    if (HasFatalFailure()) return nullptr;
    OpenItem(L"Main", L"main");
    CChildFrame* formFrame = OpenFrameOf<CChildFrame>();
    CChildView* form = formFrame ? formFrame->FindFormView() : nullptr;
    EXPECT_NE(nullptr, form) << "no form window";
    if (!form) return nullptr;
    EXPECT_FALSE(form->IsModified());
    formBefore = ReadBytes(FormFile());
    return form->IsModified() ? nullptr : formFrame;
  }

  // The form's row of the property bar gets the text typed into its
  // editor, without Enter and with the focus left in the field.
  static void TypeIntoBarRow(CChildView* form, LPCWSTR caption, const std::wstring& typed) {
    CBarProperty& bar = g_pMainFrame->GetPropertyBar();
    form->GetDesignPage_().ShowCurrentSelection();
    vqtest::PumpFor(100);
    CXTPPropertyGridItem* row = bar.FindItemByCaption(caption);
    ASSERT_NE(nullptr, row) << caption;
    row->Select();
    vqtest::PumpFor(50);
    CXTPPropertyGridInplaceEdit& edit = bar.GetGrid().GetGridView().GetInplaceEdit();
    ASSERT_TRUE(edit.IsOpen());
    edit.SetFocus();
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, -1);
    vqtest::PostChars(edit.m_hWnd, typed);
    vqtest::PumpFor(100);
    ASSERT_EQ(typed, vqtest::WindowText(edit.m_hWnd));
    ASSERT_FALSE(form->IsModified()) << "the typed value is not applied yet";
  }

  static int CountQuestions(const std::vector<vqtest::AnsweredBox>& boxes) {
    int n = 0;
    for (const auto& b : boxes)
      if (b.text.find(kQuestion) == 0) n++;
    return n;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  static ProjectRecord* otherRecord;
  static int mainIndex, otherIndex;
  std::string formBefore, scriptBefore;
  HWND formHwnd = nullptr, scriptHwnd = nullptr;
};

shelltest::TempFolder* CloseAsksTest::folder = nullptr;
ProjectRecord* CloseAsksTest::record = nullptr;
ProjectRecord* CloseAsksTest::otherRecord = nullptr;
int CloseAsksTest::mainIndex = -1;
int CloseAsksTest::otherIndex = -1;

// Cancel at the first question: both windows stay with their changes, the
// project stays, nothing is written, and the frame's commands work: Save
// All then writes both files.
TEST_F(CloseAsksTest, CancelKeepsEverythingAndTheCommandsWork) {
  for (Way way : {kCloseProject, kOpenOther, kReload, kExitCancelled, kCloseButtonCancelled}) {
    SCOPED_TRACE(WayName(way));
    OpenAndModifyBoth(L"Cancelled title");
    if (HasFatalFailure()) return;
    std::vector<vqtest::AnsweredBox> boxes = RunWay(way, IDCANCEL);
    EXPECT_EQ(1, CountQuestions(boxes)) << "one question, then the close stops";
    ASSERT_NE(nullptr, g_pMainFrame);
    EXPECT_TRUE(::IsWindow(g_pMainFrame->m_hWnd));
    EXPECT_TRUE(IsOpen(record));
    EXPECT_TRUE(::IsWindow(formHwnd));
    EXPECT_TRUE(::IsWindow(scriptHwnd));
    EXPECT_EQ(2u, g_pMainFrame->GetEditing().Windows().OpenFrames().size());
    EXPECT_EQ(formBefore, ReadBytes(FormFile()));
    EXPECT_EQ(scriptBefore, ReadBytes(ScriptFile()));
    // Nothing is left greyed: the frame is not closing and the document
    // and project commands are enabled.
    EXPECT_FALSE(g_pMainFrame->IsClosing());
    EXPECT_FALSE(g_pMainFrame->GetEditing().Windows().IsClosingAll());
    for (UINT id : {UINT(ID_SAVE), UINT(ID_CLOSE_ALL), UINT(ID_CLOSE_PROJECT), UINT(ID_RELOAD), UINT(ID_CLOSE_DOC)})
      EXPECT_TRUE(Enabled(id)) << id;
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE_ALL);
    EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find("Cancelled title"));
    EXPECT_NE(std::string::npos, ReadBytes(ScriptFile()).find(kScriptEdit));
    TearDown();
    WriteBytes(ScriptFile(), kScript);
  }
}

// A close stopped at a later question, or at a script's first one, leaves
// the window that stays with its commands: Save and Rename are enabled and
// Save writes it; a form has the property bar again.
TEST_F(CloseAsksTest, TheWindowThatRefusesKeepsItsCommands) {
  struct Case {
    const char* name;
    bool scriptActive;  // the script is the active window when the close starts
    int firstAnswer;    // Cancel: the first window refuses; No: it goes, the second refuses
    UINT command;
  };
  const Case cases[] = {
      {"Close All, the script refuses first", true, IDCANCEL, ID_CLOSE_ALL},
      {"Close All, No to the form, the script refuses", false, IDNO, ID_CLOSE_ALL},
      {"Close All, No to the script, the form refuses", true, IDNO, ID_CLOSE_ALL},
      {"File > Exit, No to the form, the script refuses", false, IDNO, ID_APP_EXIT},
      {"Close Project, No to the script, the form refuses", true, IDNO, ID_CLOSE_PROJECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAndModifyBoth(L"Kept title");
    if (HasFatalFailure()) return;
    CScriptFrame* scriptFrame = OpenFrameOf<CScriptFrame>();
    CChildFrame* formFrame = OpenFrameOf<CChildFrame>();
    g_pMainFrame->MDIActivate(c.scriptActive ? static_cast<CMDIChildWnd*>(scriptFrame) : formFrame);
    vqtest::PumpFor(100);
    bool scriptStays = c.scriptActive == (c.firstAnswer == IDCANCEL);
    std::unique_ptr<vqtest::MessageBoxAnswerer> rest;
    vqtest::DialogDriver first(vqtest::WindowQuery{L"#32770", L"", -1, nullptr, true}, [&](HWND box) {
      rest = std::make_unique<vqtest::MessageBoxAnswerer>(IDCANCEL);
      ::PostMessageW(box, WM_COMMAND, c.firstAnswer, 0);
    });
    g_pMainFrame->PostMessage(WM_COMMAND, c.command);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return first.Driven() && rest; }, 10000));
    if (c.firstAnswer == IDNO) EXPECT_TRUE(rest->WaitForCount(1, 5000));
    vqtest::PumpFor(300);
    EXPECT_TRUE(::IsWindow(scriptStays ? scriptHwnd : formHwnd));
    EXPECT_EQ(c.firstAnswer == IDCANCEL, ::IsWindow(scriptStays ? formHwnd : scriptHwnd) != FALSE);
    EXPECT_TRUE(IsOpen(record));
    EXPECT_TRUE(Enabled(ID_SAVE));
    EXPECT_TRUE(Enabled(ID_RENAME));
    if (!scriptStays)
      EXPECT_EQ(static_cast<INxdPropertyBarHost*>(formFrame->FindFormView()),
                g_pMainFrame->GetPropertyBar().GetBoundView());
    rest.reset();
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
    if (scriptStays) EXPECT_NE(std::string::npos, ReadBytes(ScriptFile()).find(kScriptEdit));
    else EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find("Kept title"));
    TearDown();
    WriteBytes(ScriptFile(), kScript);
  }
}

// Open Project with another project chosen, and Cancel at the close's
// question: the open project keeps its own component folder (the one
// Launch and the protocol modules use) and the other's runtime is gone.
TEST_F(CloseAsksTest, CancelledOpenOfAnotherKeepsTheComponentFolder) {
  OpenAndModifyBoth(L"Kept folder");
  if (HasFatalFailure()) return;
  const CString key = L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\CloseAsksOther";
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr));
  const wchar_t otherFolder[] = L"C:\\other-components";
  ::RegSetValueExW(h, L"ComponentPath", 0, REG_SZ, (const BYTE*)otherFolder, sizeof(otherFolder));
  ::RegCloseKey(h);
  const std::wstring before = theApp.m_projectComponentFolder;
  ASSERT_NE(std::wstring(otherFolder), before);
  std::unique_ptr<vqtest::MessageBoxAnswerer> boxes;
  vqtest::DialogDriver chooser(vqtest::WindowQuery{L"#32770", L"Open Project", -1, nullptr, true}, [&](HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_PROJECT_OPEN_LIST);
    int count = (int)::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
      wchar_t entry[256] = {0};
      LVITEMW cell = {};
      cell.pszText = entry;
      cell.cchTextMax = 256;
      ::SendMessageW(list, LVM_GETITEMTEXTW, i, (LPARAM)&cell);
      LVITEMW state = {};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = std::wstring(entry).find(L"CloseAsksOther") == 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
      ::SendMessageW(list, LVM_SETITEMSTATE, i, (LPARAM)&state);
    }
    boxes = std::make_unique<vqtest::MessageBoxAnswerer>(IDCANCEL);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  g_pMainFrame->PostMessage(WM_COMMAND, ID_OPEN_PROJECT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return chooser.Driven() && boxes; }, 10000));
  EXPECT_TRUE(boxes->WaitForCount(1, 30000));
  EXPECT_TRUE(vqtest::PumpUntil([] { return Bar().GetLoadingProject() == -1; }, 30000));
  vqtest::PumpFor(300);
  EXPECT_EQ(1, CountQuestions(boxes->Answered()));
  EXPECT_TRUE(IsOpen(record));
  EXPECT_EQ(before, theApp.m_projectComponentFolder);
  EXPECT_EQ(nullptr, otherRecord->m_pGlobal);
  boxes.reset();
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key);
  TearDown();
  WriteBytes(ScriptFile(), kScript);
}

// Save from the script's window keeps whether the file had a UTF-8 mark.
TEST_F(CloseAsksTest, SavingAScriptKeepsItsMark) {
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "with a mark" : "without a mark");
    EnsureMainProject();
    if (HasFatalFailure()) return;
    const std::string mark = marked ? "\xEF\xBB\xBF" : "";
    WriteBytes(ScriptFile(), mark + kScript);
    OpenItem(L"Lib", L"popup.js");
    CScriptFrame* frame = OpenFrameOf<CScriptFrame>();
    ASSERT_NE(nullptr, frame);
    CScriptView* script = frame->GetScriptView();
    ASSERT_EQ(1, script->GetPane().ReplaceAll(L"var alpha = 1;", CString(kScriptEdit), FALSE));
    g_pMainFrame->MDIActivate(frame);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
    std::string saved = ReadBytes(ScriptFile());
    EXPECT_FALSE(script->IsModified());
    EXPECT_EQ(0u, saved.find(mark + "function popup()")) << saved.substr(0, 8);
    EXPECT_NE(std::string::npos, saved.find(kScriptEdit));
    TearDown();
    WriteBytes(ScriptFile(), kScript);
  }
}

// A logoff asks as a close does: Cancel refuses the session's end and
// keeps both windows; No lets it end with both files as they were.
TEST_F(CloseAsksTest, SessionEndAsksAboutUnsavedWork) {
  for (int button : {IDCANCEL, IDNO}) {
    SCOPED_TRACE(button == IDCANCEL ? "Cancel" : "No");
    OpenAndModifyBoth(L"Session title");
    if (HasFatalFailure()) return;
    std::vector<vqtest::AnsweredBox> asked;
    LRESULT answer = 0;
    {
      vqtest::MessageBoxAnswerer boxes(button);
      answer = g_pMainFrame->SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      vqtest::PumpFor(200);
      asked = boxes.Answered();
    }
    EXPECT_EQ(button == IDCANCEL ? 1 : 2, CountQuestions(asked));
    EXPECT_EQ(button == IDCANCEL ? FALSE : TRUE, answer);
    EXPECT_EQ(button == IDCANCEL, ::IsWindow(formHwnd) != FALSE);
    EXPECT_EQ(button == IDCANCEL, ::IsWindow(scriptHwnd) != FALSE);
    EXPECT_EQ(formBefore, ReadBytes(FormFile()));
    EXPECT_EQ(scriptBefore, ReadBytes(ScriptFile()));
    TearDown();
    WriteBytes(ScriptFile(), kScript);
  }
}

// Yes at every question writes the form and the script; No closes the
// windows and leaves both files as they were. The project then went (or
// came back opened again) and no window is left on a freed record.
TEST_F(CloseAsksTest, YesSavesAndNoDiscards) {
  for (Way way : {kCloseProject, kOpenOther, kReload}) {
    for (int button : {IDYES, IDNO}) {
      SCOPED_TRACE(std::string(WayName(way)) + (button == IDYES ? ", Yes" : ", No"));
      OpenAndModifyBoth(button == IDYES ? L"Saved title" : L"Discarded title");
      if (HasFatalFailure()) return;
      std::vector<vqtest::AnsweredBox> boxes = RunWay(way, button);
      EXPECT_EQ(2, CountQuestions(boxes));
      EXPECT_FALSE(::IsWindow(formHwnd));
      EXPECT_FALSE(::IsWindow(scriptHwnd));
      EXPECT_TRUE(g_pMainFrame->GetEditing().Windows().OpenFrames().empty());
      if (button == IDYES) {
        EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find("Saved title"));
        EXPECT_NE(std::string::npos, ReadBytes(ScriptFile()).find(kScriptEdit));
      } else {
        EXPECT_EQ(formBefore, ReadBytes(FormFile()));
        EXPECT_EQ(scriptBefore, ReadBytes(ScriptFile()));
      }
      ProjectRecord* expected = way == kCloseProject ? nullptr : way == kOpenOther ? otherRecord : record;
      EXPECT_TRUE(vqtest::PumpUntil([&] { return Bar().GetCurrentProject() == expected; }, 30000));
      // The explorer's form item is a fresh one: opening it gives a window
      // that answers clicks.
      if (way == kReload) {
        OpenItem(L"Main", L"main");
        CChildFrame* reopened = OpenFrameOf<CChildFrame>();
        ASSERT_NE(nullptr, reopened);
        vqtest::PostClick(reopened->FindFormView()->GetDesignPage_().GetTrackerCanvas().m_hWnd, POINT{20, 20});
        vqtest::PumpFor(200);
        EXPECT_TRUE(::IsWindow(reopened->m_hWnd));
      }
      TearDown();
      WriteBytes(ScriptFile(), kScript);
    }
  }
}

// A value typed into the property bar and not applied yet (no Enter, the
// focus still in the field) is a change the close asks about: Yes writes
// it; Cancel keeps the project and the window with the value, which Save
// then writes.
TEST_F(CloseAsksTest, AValueTypedInThePropertyBarIsAskedAbout) {
  struct Case {
    const char* name;
    Way way;
    int button;
  };
  const Case cases[] = {
      {"Close Project, Yes", kCloseProject, IDYES},
      {"Close Project, Cancel", kCloseProject, IDCANCEL},
      {"Reload, Yes", kReload, IDYES},
      {"File > Exit, Cancel", kExitCancelled, IDCANCEL},
      {"Close of the window, Yes", kCloseWindow, IDYES},
      {"Close of the window, Cancel", kCloseWindow, IDCANCEL},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CChildFrame* formFrame = OpenMainFormUnchanged();
    ASSERT_NE(nullptr, formFrame);
    CChildView* form = formFrame->FindFormView();
    const std::wstring typed = L"Typed title " + std::to_wstring(++round);
    TypeIntoBarRow(form, L"Title", typed);
    if (HasFatalFailure()) return;
    const HWND formWindow = formFrame->m_hWnd;
    std::vector<vqtest::AnsweredBox> boxes = RunWay(c.way, c.button);
    EXPECT_EQ(1, CountQuestions(boxes));
    const std::string typedBytes(typed.begin(), typed.end());
    if (c.button == IDYES) {
      EXPECT_FALSE(::IsWindow(formWindow));
      EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find(typedBytes));
    } else if (::IsWindow(formWindow)) {
      EXPECT_TRUE(IsOpen(record));
      EXPECT_TRUE(form->IsModified());
      EXPECT_EQ(formBefore, ReadBytes(FormFile()));
      g_pMainFrame->MDIActivate(formFrame);
      g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
      EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find(typedBytes));
    } else {
      ADD_FAILURE() << "Cancel closed the window";
    }
    TearDown();
  }
}

// A typed value the form refuses (a negative width) stops the close where
// leaving the field would show the refusal: nothing is asked, the project
// and the window stay, unmodified, the file as it was and the row showing
// the kept value. A typed value equal to the one the form holds is no
// change: the close goes on without a question.
TEST_F(CloseAsksTest, ARefusedOrUnchangedValueInThePropertyBar) {
  struct Case {
    const char* name;
    Way way;
    const wchar_t* caption;
    const wchar_t* typed;  // nullptr: the value the row shows
    bool stops;
  };
  const Case cases[] = {
      {"refused width, Close Project", kCloseProject, L"Width", L"-5", true},
      {"refused width, Close of the window", kCloseWindow, L"Width", L"-5", true},
      {"refused width, File > Exit", kExitCancelled, L"Width", L"-5", true},
      {"unchanged title, Close of the window", kCloseWindow, L"Title", nullptr, false},
      {"unchanged title, Close Project", kCloseProject, L"Title", nullptr, false},
  };
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CChildFrame* formFrame = OpenMainFormUnchanged();
    ASSERT_NE(nullptr, formFrame);
    CChildView* form = formFrame->FindFormView();
    form->GetDesignPage_().ShowCurrentSelection();
    vqtest::PumpFor(100);
    CXTPPropertyGridItem* row = bar.FindItemByCaption(c.caption);
    ASSERT_NE(nullptr, row);
    const std::wstring kept = (LPCWSTR)row->GetValue();
    TypeIntoBarRow(form, c.caption, c.typed ? std::wstring(c.typed) : kept);
    if (HasFatalFailure()) return;
    const HWND formWindow = formFrame->m_hWnd;
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    switch (c.way) {
      case kCloseProject: g_pMainFrame->SendMessage(WM_COMMAND, ID_CLOSE_PROJECT); break;
      case kCloseWindow: g_pMainFrame->SendMessage(WM_COMMAND, ID_CLOSE_DOC); break;
      default: g_pMainFrame->PostMessage(WM_COMMAND, ID_APP_EXIT); break;
    }
    vqtest::PumpFor(400);
    ASSERT_NE(nullptr, g_pMainFrame);
    ASSERT_TRUE(::IsWindow(g_pMainFrame->m_hWnd));
    EXPECT_EQ(0, CountQuestions(boxes.Answered()));
    EXPECT_EQ(formBefore, ReadBytes(FormFile()));
    if (c.stops) {
      EXPECT_TRUE(IsOpen(record));
      ASSERT_TRUE(::IsWindow(formWindow)) << "the close went on past the refusal";
      EXPECT_FALSE(form->IsModified());
      CXTPPropertyGridItem* shown = bar.FindItemByCaption(c.caption);
      ASSERT_NE(nullptr, shown);
      EXPECT_EQ(kept, std::wstring((LPCWSTR)shown->GetValue()));
      EXPECT_FALSE(g_pMainFrame->GetEditing().Windows().IsClosingAll());
    } else {
      EXPECT_FALSE(::IsWindow(formWindow));
    }
    TearDown();
  }
}

// Before a check-in, a comparison or an add to source control the frame's
// host saves the item's open documents (a folder: every one below it), or
// asks; Cancel stops the step. Deploy writes an open script and asks about
// an open form before the files go.
TEST_F(CloseAsksTest, DocumentsAreSavedOrAskedBeforeSourceControlAndDeploy) {
  OpenAndModifyBoth(L"Before check-in");
  if (HasFatalFailure()) return;
  INxdBarHost& host = g_pMainFrame->GetBarHost();
  HTREEITEM mainGroup = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM mainForm = mainGroup ? FindChild(Tree(), mainGroup, L"main") : nullptr;
  HTREEITEM libGroup = FindChild(Tree(), TVI_ROOT, L"Lib");
  HTREEITEM script = libGroup ? FindChild(Tree(), libGroup, L"popup.js") : nullptr;
  ASSERT_NE(nullptr, mainForm);
  ASSERT_NE(nullptr, script);
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    EXPECT_FALSE(host.SaveTreeItemDocuments(Tree(), mainGroup));
    EXPECT_EQ(1, CountQuestions(boxes.Answered()));
  }
  EXPECT_EQ(formBefore, ReadBytes(FormFile()));
  {
    vqtest::MessageBoxAnswerer boxes(IDYES);
    EXPECT_TRUE(host.SaveTreeItemDocuments(Tree(), mainForm));
    EXPECT_EQ(1, CountQuestions(boxes.Answered()));
  }
  EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find("Before check-in"));
  // Nothing left to save: no question.
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    EXPECT_TRUE(host.SaveTreeItemDocuments(Tree(), mainGroup));
    EXPECT_EQ(0, CountQuestions(boxes.Answered()));
  }
  // Deploy of the script item: the open script is written first, then the
  // upload dialog opens for it (left here with Exit).
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    std::atomic<bool> shown{false}, stop{false};
    std::thread exit([&] {
      for (int i = 0; i < 300 && !stop; ++i, ::Sleep(50))
        if (HWND upload = ::FindWindowW(L"#32770", L"Ftp Upload - [popup.js]")) {
          shown = true;
          ::PostMessageW(upload, WM_COMMAND, MAKEWPARAM(1342, BN_CLICKED), (LPARAM)::GetDlgItem(upload, 1342));
          return;
        }
    });
    Tree()->GetTreeCtrl().SelectItem(script);
    Bar().OnDeploy();
    stop = true;
    exit.join();
    EXPECT_TRUE(shown) << "Deploy opens the upload dialog";
    EXPECT_EQ(0, CountQuestions(boxes.Answered()));
  }
  EXPECT_NE(std::string::npos, ReadBytes(ScriptFile()).find(kScriptEdit));
  TearDown();
  WriteBytes(ScriptFile(), kScript);
}

// The explorer's Properties command on a form item opens the frame host's
// Properties window with the form's file name and path.
TEST_F(CloseAsksTest, PropertiesShowTheFormItemsFiles) {
  EnsureMainProject();
  if (HasFatalFailure()) return;
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM form = group ? FindChild(Tree(), group, L"main") : nullptr;
  ASSERT_NE(nullptr, form);
  Tree()->GetTreeCtrl().SelectItem(form);
  vqtest::MessageBoxAnswerer boxes(IDOK);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_ITEM_PROPERTIES);
  vqtest::PumpFor(100);
  EXPECT_EQ(0, boxes.Count()) << boxes.LastText();
  HWND window = vqtest::FindWindowBy(vqtest::WindowQuery{L"", L"Form Properties", -1, nullptr, true});
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(L"main.xml", vqtest::WindowText(::GetDlgItem(window, IDC_PROPERTY_NAME)));
  EXPECT_EQ(FormFile().wstring(), vqtest::WindowText(::GetDlgItem(window, IDC_PROPERTY_PATH)));
  ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(::IsWindowVisible(window));
}

// A form that the group's lock list holds opens with its controls locked;
// another form of the group does not.
TEST_F(CloseAsksTest, ALockedFormOpensWithItsControlsLocked) {
  EnsureMainProject();
  if (HasFatalFailure()) return;
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  ASSERT_NE(nullptr, group);
  auto* groupRecord = static_cast<ProjectGroupItem*>(Tree()->GetItemObject(group));
  ASSERT_NE(nullptr, groupRecord);
  groupRecord->AddLockedFile(FormFile().wstring().c_str());
  for (LPCWSTR name : {L"main", L"popup"}) {
    SCOPED_TRACE(name);
    OpenItem(L"Main", name);
    CChildFrame* frame = OpenFrameOf<CChildFrame>();
    ASSERT_NE(nullptr, frame);
    CChildView* view = frame->FindFormView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(CString(name) == L"main", view->IsLockControls() != FALSE);
    TearDown();
  }
  groupRecord->m_lockedFiles.clear();
}

// The cases that end the frame: only when the filter names them.
bool NamedByFilter() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string full = std::string(info->test_suite_name()) + "." + info->name();
  return GTEST_FLAG_GET(filter) == full;
}

// File > Exit: both questions are asked over the designer (the first one
// captured for the record) and Yes writes both files; the frame ends with
// the find history written.
TEST_F(CloseAsksTest, ExitAsksAndYesSaves) {
  if (!NamedByFilter()) GTEST_SKIP() << "ends the frame: run on its own";
  OpenAndModifyBoth(L"Saved at exit");
  if (HasFatalFailure()) return;
  // A word searched in the script (Find Word keeps it in this run's history
  // only); the close writes the history.
  CScriptFrame* scriptFrame = OpenFrameOf<CScriptFrame>();
  CChildFrame* formFrame = OpenFrameOf<CChildFrame>();
  g_pMainFrame->MDIActivate(scriptFrame);
  CSciTE& pane = scriptFrame->GetScriptView()->GetPane();
  pane.SetFocus();
  CString text;
  pane.GetText(text);
  pane.SetSel(text.Find(L"popup"), text.Find(L"popup") + 5);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FIND_WORD);
  ASSERT_EQ(CString(L"popup"), g_pMainFrame->GetScriptCommands().GetLastFindText());
  g_pMainFrame->MDIActivate(formFrame);
  vqtest::PumpFor(100);
  HWND frame = g_pMainFrame->m_hWnd;
  std::unique_ptr<vqtest::MessageBoxAnswerer> rest;
  fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  std::wstring firstText;
  vqtest::DialogDriver first(vqtest::WindowQuery{L"#32770", L"", -1, nullptr, true}, [&](HWND box) {
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(frame, (screens / L"close_asks_exit.png").wstring()));
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (vqtest::ClassOf(c) == L"Static" && vqtest::WindowText(c).find(kQuestion) == 0) firstText = vqtest::WindowText(c);
    rest = std::make_unique<vqtest::MessageBoxAnswerer>(IDYES);
    ::PostMessageW(box, WM_COMMAND, IDYES, 0);
  });
  g_pMainFrame->PostMessage(WM_COMMAND, ID_APP_EXIT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(frame); }, 20000));
  EXPECT_TRUE(first.Driven());
  EXPECT_FALSE(first.TimedOut());
  EXPECT_EQ(0u, firstText.find(kQuestion));
  ASSERT_TRUE(rest);
  EXPECT_EQ(1, CountQuestions(rest->Answered()));
  EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find("Saved at exit"));
  EXPECT_NE(std::string::npos, ReadBytes(ScriptFile()).find(kScriptEdit));
  CStringArray finds;
  LoadSearchHistory(L"FindList", finds);
  ASSERT_GT(finds.GetSize(), 0);
  EXPECT_EQ(CString(L"popup"), finds[finds.GetSize() - 1]);
}

// The close button: No discards both changes and the frame ends.
TEST_F(CloseAsksTest, CloseButtonAsksAndNoDiscards) {
  if (!NamedByFilter()) GTEST_SKIP() << "ends the frame: run on its own";
  OpenAndModifyBoth(L"Discarded at close");
  if (HasFatalFailure()) return;
  HWND frame = g_pMainFrame->m_hWnd;
  vqtest::MessageBoxAnswerer boxes(IDNO);
  g_pMainFrame->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(frame); }, 20000));
  EXPECT_EQ(2, CountQuestions(boxes.Answered()));
  EXPECT_EQ(formBefore, ReadBytes(FormFile()));
  EXPECT_EQ(scriptBefore, ReadBytes(ScriptFile()));
}

}  // namespace
