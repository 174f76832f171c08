// Save As, Rename and Find in Files in the designer's real main frame, in
// the test's own process: a copy of the fixture project opens in the
// explorer; the File menu's Save As and Rename go through the system's file
// dialog (answered from the test's message loop) and write real files; Find
// in Files goes through its dialog into the Find panes, and a double click
// on a hit opens the file at its line.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <dlgs.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <atomic>
#include <memory>
#include <thread>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdFindInFilesDlg.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScriptDoc.h"
#include "NxdTreeView.h"
#include "NxdViewsRes.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// Answers the file dialogs of this process in order (the file name and the
// filter index, or a cancel) and every message box with one button,
// recording the boxes' texts and the dialogs' titles.
class FileDialogAnswers {
 public:
  // One scripted reply to a file dialog. The filter counts from 1, so 2 picks the second entry of
  // the file type list.
  struct Answer {
    std::wstring path;  // empty: Cancel
    int filter = 1;
  };
  // Must be built before the command that opens the dialog: a command sent to the frame returns
  // after its dialogs have closed, so the replies have to come from callbacks that are already
  // scheduled.
  explicit FileDialogAnswers(std::deque<Answer> answers, int boxButton = IDYES)
      : m_state(std::make_shared<State>()) {
    m_state->answers = std::move(answers);
    m_state->boxButton = boxButton;
    Poll(m_state);
  }
  // Clears the flag and nothing more. A callback that is still pending owns the state through its
  // own shared_ptr, so it can run after this object is gone; it then sees active as false and
  // schedules no further poll.
  ~FileDialogAnswers() { m_state->active = false; }
  std::vector<std::wstring> Titles() const { return m_state->titles; }
  std::vector<std::wstring> Boxes() const { return m_state->boxes; }
  // True once every prepared answer was taken, so a dialog that never appeared shows as false.
  // Dialogs beyond the answers do not change it; they are cancelled and show up in Titles().
  bool AllUsed() const { return m_state->answers.empty(); }

 private:
  // Shared by this object and the pending callback, which may outlive it.
  struct State {
    std::deque<Answer> answers;
    int boxButton = IDYES;
    bool active = true;
    // Windows already answered. A press is only posted, so a dialog can still be visible at the
    // next poll; without this list it would take the answer meant for the following dialog.
    std::vector<HWND> handled;
    std::vector<std::wstring> titles, boxes;
  };
  static BOOL CALLBACK Collect(HWND w, LPARAM lp) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    // Keeps visible windows of this process with the standard dialog class. Both the file dialogs
    // and the message boxes have it; Poll tells them apart by their controls.
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && vqtest::ClassOf(w) == L"#32770")
      reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    // TRUE keeps EnumWindows going after a match, since a message box can stand on top of a file
    // dialog and both must be seen.
    return TRUE;
  }
  // Posts the click instead of sending it. If it were sent, a box raised by that click would run
  // its modal loop inside the callback, and the next poll, which has to answer that box, would not
  // be scheduled yet.
  static void Press(HWND w, int id) {
    ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(w, id));
  }
  // Runs one pass over the open dialogs and then schedules the next, so the polling goes on inside
  // the dialogs' own message loops. The state is passed by value, so the callback never needs the
  // FileDialogAnswers object itself.
  static void Poll(std::shared_ptr<State> s) {
    vqtest::CallLater(80, [s] {
      if (!s->active) return;
      std::vector<HWND> windows;
      ::EnumWindows(Collect, (LPARAM)&windows);
      for (HWND w : windows) {
        if (std::find(s->handled.begin(), s->handled.end(), w) != s->handled.end()) continue;
        // A window with a file name field is taken for a file dialog. Depending on the dialog's
        // style the name is typed in a combo box (cmb13) or in a plain edit field (edt1), so both
        // are tried.
        HWND name = ::GetDlgItem(w, cmb13);
        if (!name) name = ::GetDlgItem(w, edt1);
        if (name) {
          s->handled.push_back(w);
          s->titles.push_back(vqtest::WindowText(w));
          // No answer is left: the dialog is cancelled, so that the command behind it returns and
          // the test can fail on its checks instead of hanging.
          if (s->answers.empty()) {
            Press(w, IDCANCEL);
            continue;
          }
          // Answers are taken strictly in order, whatever the dialog's title. A test that stores
          // the script apart lists the form file first and the script file second.
          Answer a = s->answers.front();
          s->answers.pop_front();
          if (a.path.empty()) {
            Press(w, IDCANCEL);
            continue;
          }
          // The type is set before the name, so whatever the dialog does to the name on a change
          // of type is overwritten afterwards. The list index counts from 0, so filter 2 becomes
          // index 1. CB_SETCURSEL does not notify the parent window, hence the CBN_SELENDOK sent
          // by hand.
          if (HWND types = ::GetDlgItem(w, cmb1)) {
            ::SendMessageW(types, CB_SETCURSEL, a.filter - 1, 0);
            ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), (LPARAM)types);
          }
          ::SetWindowTextW(name, a.path.c_str());
          Press(w, IDOK);
        } else if (::GetDlgItem(w, 0xFFFF)) {
          // 0xFFFF is the control id of a message box's text, which is how a box is recognised
          // here.
          std::wstring text = vqtest::WindowText(::GetDlgItem(w, 0xFFFF));
          // A box without text is not marked as handled, so the next poll looks at it again.
          if (text.empty()) continue;
          s->handled.push_back(w);
          s->boxes.push_back(text);
          int button = s->boxButton;
          // Falls back when the box lacks the wanted button: Yes if it has one, otherwise OK. With
          // IDYES wanted, a box that has no Yes button gets IDOK.
          if (!::GetDlgItem(w, button)) button = ::GetDlgItem(w, IDYES) ? IDYES : IDOK;
          Press(w, button);
        }
      }
      // Schedules the next pass last, after this one has gone through its windows, so two passes
      // never overlap.
      Poll(s);
    });
  }
  std::shared_ptr<State> m_state;
};

// Compared character for character, with the trailing blank. The doubled backslashes mean that the
// box shows the letters \t\n\r and not the control characters.
const wchar_t kFormNameWarning[] =
    L"Special characters are not allowed as a part of a Form-File name. ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";

// The main frame is started once for the suite, while each test gets its own copy of the project
// on disk and opens it anew. Tests may therefore write, rename and delete files freely, but must
// not expect anything from an earlier test's project.
class RenameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // Remembered before any test has run a file dialog, as the folder that SetUp goes back to.
    programFolder() = fs::current_path();
  }
  // The file dialog makes the folder it was in the current one.
  static fs::path& programFolder() {
    static fs::path folder;
    return folder;
  }
  void SetUp() override {
    fs::current_path(programFolder());
    // Counts up over the whole suite, so the folders are named nxd_rename_1, nxd_rename_2 and so
    // on, and no test meets the files of another.
    static int round = 0;
    folder = std::make_unique<shelltest::TempFolder>((L"nxd_rename_" + std::to_wstring(++round)).c_str());
    project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    // The fixture is completed on disk before the project is opened. Tests that look up util.js in
    // the Lib group depend on this group and on the script written next.
    ASSERT_TRUE(fwtest::AddScriptGroup(project));
    shelltest::WriteBytes(project / L"libs" / L"util.js", "function util() {\r\n  return 1;\r\n}\r\n");
    fwtest::OpenProject(project / L"start.xml", L"RenameFixture", &record);
  }
  // The order matters. The answerer comes first, so that a question asked by a closing window is
  // answered No and does not block; then the windows go, then the project, and the folder is
  // deleted last, when the designer should no longer hold its files.
  void TearDown() override {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    for (INxdDocFrame* open : g_pMainFrame->GetEditing().Windows().OpenFrames()) {
      HWND w = open->GetHwnd();
      ::SendMessageW(w, WM_CLOSE, 0, 0);
    }
    vqtest::PumpFor(200);
    g_pMainFrame->GetProjectBar().CloseProject();
    folder.reset();
  }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  // Looks up an item by its group and its name in the tree as it is now, and gives null if either
  // is missing. Call it again after a rename or a Save As instead of keeping the handle, since
  // these can replace the item.
  static HTREEITEM Node(LPCWSTR group, LPCWSTR name) {
    HTREEITEM g = fwtest::FindChild(Tree(), TVI_ROOT, group);
    return g ? fwtest::FindChild(Tree(), g, name) : nullptr;
  }
  // Null when the Main group has no such item. The cast is unchecked, so this may be used only for
  // names in Main, where the items are forms.
  static ProjectFormItem* Form(LPCWSTR name) {
    HTREEITEM item = Node(L"Main", name);
    return item ? static_cast<ProjectFormItem*>(Tree()->GetItemObject(item)) : nullptr;
  }
  // Makes the item the target of the next command: Command() sends a bare id, so ID_RENAME and the
  // explorer's commands have to find their item through the selection. The tab comes first, since
  // the tree must be showing to take the focus.
  static void Select(HTREEITEM item) {
    g_pMainFrame->GetProjectBar().SelectTab(0);
    Tree()->SelectSingleItem(item, TRUE, TRUE);
    Tree()->SetFocus();
    vqtest::PumpFor(50);
  }
  // Sent, not posted: it returns when the command is done, including the modal dialogs it ran.
  // Whatever answers those dialogs must already exist at the call.
  static void Command(UINT id) {
    g_pMainFrame->SendMessage(WM_COMMAND, id);
    vqtest::PumpFor(200);
  }
  // Builds the path without looking at the disk, so it also serves for files that do not exist yet
  // and for names typed without an extension.
  std::wstring Forms(LPCWSTR name) const { return (project / L"forms" / name).wstring(); }
  std::wstring Scripts(LPCWSTR name) const { return (project / L"scripts" / name).wstring(); }
  std::string Bytes(const std::wstring& path) const { return shelltest::ReadBytes(path); }

  // Owns the folder on disk; resetting it in TearDown removes the project copy.
  std::unique_ptr<shelltest::TempFolder> folder;
  fs::path project;
  ProjectRecord* record = nullptr;
};

// Changes the title in an open form and saves under a new name. The unsaved change must land in
// the copy alone, and the one window must change over to the new item.
TEST_F(RenameTest, SaveAsWritesTheWindowsFormAndMovesTheWindowToTheNewItem) {
  CChildView* view = fwtest::OpenFormItem(Tree(), Node(L"Main", L"main"));
  ASSERT_NE(nullptr, view);
  const std::string before = Bytes(Forms(L"main.xml"));
  view->GetDesignPage_().ShowCurrentSelection();
  Qz_WString title(L"Copied sales");
  ASSERT_EQ(1, view->SetObjectProperty(L"Title", title, 0, NXD_OBJ_FORM, 1));
  ASSERT_TRUE(view->IsModified());
  {
    // Type 1 keeps the script inside the form file, so a single dialog is expected.
    FileDialogAnswers answers({{Forms(L"main_copy.xml"), 1}});
    Command(ID_SAVE_AS);
    EXPECT_TRUE(answers.AllUsed());
    EXPECT_EQ(std::vector<std::wstring>{L"Save As File"}, answers.Titles());
  }
  // The old file is as it was; the copy holds the change and the script.
  EXPECT_EQ(before, Bytes(Forms(L"main.xml")));
  const std::string copy = Bytes(Forms(L"main_copy.xml"));
  EXPECT_NE(std::string::npos, copy.find("Copied sales"));
  EXPECT_NE(std::string::npos, copy.find("<Script><![CDATA[#include \"Main::common\""));
  // A tml attribute names a separate script file. Its absence, together with the Script element
  // checked above, shows that the copy carries its own script.
  EXPECT_EQ(std::string::npos, copy.find("tml="));
  // The window went to the new item, which is selected; the old one stays.
  ProjectFormItem* fresh = Form(L"main_copy");
  ASSERT_NE(nullptr, fresh);
  ASSERT_NE(nullptr, Form(L"main"));
  // The old item must give up its window handle; otherwise both items would claim the same window.
  EXPECT_EQ(nullptr, Form(L"main")->m_hOpenFrame);
  EXPECT_FALSE(Tree()->GetItemBold(Node(L"Main", L"main")));
  ASSERT_TRUE(fresh->m_hOpenFrame && ::IsWindow(fresh->m_hOpenFrame));
  EXPECT_EQ(Node(L"Main", L"main_copy"), Tree()->GetSelectedItem());
  auto* frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(fresh->m_hOpenFrame));
  ASSERT_NE(nullptr, frame);
  EXPECT_FALSE(frame->FindFormView()->IsModified());
  // One frame in all: the window was moved, not joined by a second one for the copy.
  EXPECT_EQ(1u, g_pMainFrame->GetEditing().Windows().OpenFrames().size());
}

TEST_F(RenameTest, TheSamePathWritesOnlyWhenTheScriptMovesOut) {
  const std::string before = Bytes(Forms(L"main.xml"));
  // Same path, the script kept inside: nothing happens.
  {
    FileDialogAnswers answers({{Forms(L"main.xml"), 1}});
    // The null result here means that nothing was saved, though the dialog was confirmed. The form
    // has no open window, so the call names the tree item directly.
    ASSERT_TRUE(g_pMainFrame->SaveFormFileAs(nullptr, Node(L"Main", L"main"), nullptr, FALSE) == nullptr);
    EXPECT_TRUE(answers.AllUsed());
  }
  EXPECT_EQ(before, Bytes(Forms(L"main.xml")));
  // Same path, the script to a file of its own: "tml" and the script file.
  HTREEITEM item = Node(L"Main", L"main");
  HTREEITEM result = nullptr;
  {
    // Type 2 stores the script apart and brings up a second dialog for the script file, which is
    // why two answers are queued.
    FileDialogAnswers answers({{Forms(L"main.xml"), 2}, {Scripts(L"main.js"), 1}});
    result = g_pMainFrame->SaveFormFileAs(nullptr, item, nullptr, FALSE);
    EXPECT_EQ((std::vector<std::wstring>{L"Save As File", L"Save As Script File"}), answers.Titles());
  }
  EXPECT_EQ(item, result) << "the same file: the item is updated in place";
  const std::string form = Bytes(Forms(L"main.xml"));
  EXPECT_NE(std::string::npos, form.find("tml=\"main.js\""));
  EXPECT_EQ(std::string::npos, form.find("<Script>"));
  EXPECT_NE(std::string::npos, Bytes(Scripts(L"main.js")).find("function Button0_OnClick(obj, nX, nY)"));
  // Looked up again, so the check reads the record the tree holds after the save.
  ProjectFormItem* form_record = Form(L"main");
  ASSERT_NE(nullptr, form_record);
  EXPECT_FALSE(form_record->m_bScriptEmbedded);
}

TEST_F(RenameTest, TheFileNameRuleRefusesBlanksAndDotsAndAcceptsTheHyphen) {
  struct Case {
    LPCWSTR name;
    bool written;
  } const cases[] = {
      {L"my form.xml", false}, {L"my.form.xml", false}, {L"sales#1.xml", false}, {L"my-form.xml", true},
      {L"noext", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A single answer for each name. If a refused name brought the dialog up again, the empty
    // queue would cancel it and the call would still return.
    FileDialogAnswers answers({{Forms(c.name), 1}});
    HTREEITEM result = g_pMainFrame->SaveFormFileAs(nullptr, Node(L"Main", L"popup"), nullptr, FALSE);
    // The file to look for has the extension added where the name lacks one: "noext" is expected
    // as noext.xml, while "my-form.xml" stays as typed.
    std::wstring written = NxdWithExtension(Forms(c.name).c_str(), L".xml").GetString();
    EXPECT_EQ(c.written, fs::exists(written));
    EXPECT_EQ(c.written, result != nullptr);
    // Compares the whole list, so a second box would fail the test as well as a wrong text.
    if (!c.written) EXPECT_EQ(std::vector<std::wstring>{kFormNameWarning}, answers.Boxes());
  }
  EXPECT_NE(nullptr, Node(L"Main", L"noext"));
  // A name the dialog did not see (".xml" appended) that names a file is
  // asked about; No writes nothing.
  const std::string orders = Bytes(Forms(L"orders.xml"));
  {
    // The dialog is given "orders" and not "orders.xml", so it finds no such file and asks
    // nothing. The one expected box is thus the designer's own question, raised after the
    // extension was added, and IDNO answers it.
    FileDialogAnswers answers({{Forms(L"orders"), 1}}, IDNO);
    EXPECT_EQ(nullptr, g_pMainFrame->SaveFormFileAs(nullptr, Node(L"Main", L"popup"), nullptr, FALSE));
    ASSERT_EQ(1u, answers.Boxes().size());
    EXPECT_NE(std::wstring::npos, answers.Boxes()[0].find(L"already exists. Do you want to replace the existing file?"));
  }
  EXPECT_EQ(orders, Bytes(Forms(L"orders.xml")));
}

// A rename writes the form and its script under the new names, removes both old files and puts a
// new item in the tree. The form must refer to the new script file, while the script's own bytes
// stay the same.
TEST_F(RenameTest, RenameOfAFormWithItsOwnScriptReplacesBothFilesAndTheItem) {
  const std::string script = Bytes(Scripts(L"popup.js"));
  Select(Node(L"Main", L"popup"));
  {
    FileDialogAnswers answers({{Forms(L"details.xml"), 2}, {Scripts(L"details.js"), 1}});
    Command(ID_RENAME);
    EXPECT_EQ((std::vector<std::wstring>{L"Rename", L"Rename"}), answers.Titles());
  }
  EXPECT_FALSE(fs::exists(Forms(L"popup.xml")));
  EXPECT_FALSE(fs::exists(Scripts(L"popup.js")));
  EXPECT_NE(std::string::npos, Bytes(Forms(L"details.xml")).find("tml=\"details.js\""));
  EXPECT_EQ(script, Bytes(Scripts(L"details.js")));
  EXPECT_EQ(nullptr, Node(L"Main", L"popup"));
  ASSERT_NE(nullptr, Node(L"Main", L"details"));
  EXPECT_EQ(Node(L"Main", L"details"), Tree()->GetSelectedItem());
}

// The explorer's own Save As (its tree menu) reaches the frame's Save As
// through its host: the copy is written and listed beside the old form.
TEST_F(RenameTest, TheExplorersSaveAsGoesThroughTheFrame) {
  Select(Node(L"Main", L"main"));
  {
    FileDialogAnswers answers({{Forms(L"copy.xml"), 1}});
    Command(ID_NXD_SAVE_ITEM_AS);
    EXPECT_EQ(std::vector<std::wstring>{L"Save As File"}, answers.Titles());
  }
  EXPECT_TRUE(fs::exists(Forms(L"copy.xml")));
  EXPECT_TRUE(fs::exists(Forms(L"main.xml")));
  EXPECT_NE(nullptr, Node(L"Main", L"copy"));
  EXPECT_NE(nullptr, Node(L"Main", L"main"));
}

// Save As writes the copy as a plain save writes the form: what the user
// did not change keeps its characters, its attribute order and an empty
// element; a change is patched in place.
TEST_F(RenameTest, SaveAsWritesTheCopyAsAPlainSaveWould) {
  std::string text = Bytes(Forms(L"popup.xml"));
  const std::string form = "<Form Id=\"popup\" Title=\"Details\" Width=\"320\" Height=\"200\">";
  const size_t at = text.find(form);
  ASSERT_NE(std::string::npos, at);
  // Gives the form details that a fresh XML writer would tidy up: another attribute order, a
  // double blank before Title, and an empty element with separate start and end tags. They must
  // come through the save unchanged.
  text.replace(at, form.size(), "<Form Height=\"200\" Id=\"popup\" Width=\"320\"  Title=\"Details\">\n\t\t<Datasets></Datasets>");
  shelltest::WriteBytes(Forms(L"popup.xml"), text);
  // Works on its own copy of the string and replaces the first match; without a match the text
  // comes back unchanged. The expected files can thus be derived from the original by naming just
  // the differences.
  auto with = [&](std::string t, const std::string& from, const std::string& to) {
    const size_t p = t.find(from);
    if (p != std::string::npos) t.replace(p, from.size(), to);
    return t;
  };
  // The rows build on each other: the second opens popup_copy, which the first one wrote. Its
  // expected text still starts from the original, with tml pointing to popup_two.js and the title
  // changed to Copied.
  struct Case {
    const wchar_t *from, *copy;
    const char* title;  // typed into the form's Title, or null
    std::string expected;
  } const cases[] = {
      {L"popup", L"popup_copy", nullptr, with(text, "tml=\"popup.js\"", "tml=\"popup_copy.js\"")},
      {L"popup_copy", L"popup_two", "Copied",
       with(with(text, "tml=\"popup.js\"", "tml=\"popup_two.js\""), "Title=\"Details\"", "Title=\"Copied\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    CChildView* view = fwtest::OpenFormItem(Tree(), Node(L"Main", c.from));
    ASSERT_NE(nullptr, view);
    if (c.title) {
      view->GetDesignPage_().ShowCurrentSelection();
      Qz_WString title(CString(c.title).GetString());
      ASSERT_EQ(1, view->SetObjectProperty(L"Title", title, 0, NXD_OBJ_FORM, 1));
    }
    {
      FileDialogAnswers answers(
          {{Forms((std::wstring(c.copy) + L".xml").c_str()), 2}, {Scripts((std::wstring(c.copy) + L".js").c_str()), 1}});
      Command(ID_SAVE_AS);
      EXPECT_TRUE(answers.AllUsed());
    }
    EXPECT_EQ(c.expected, Bytes(Forms((std::wstring(c.copy) + L".xml").c_str())));
  }
  EXPECT_EQ(text, Bytes(Forms(L"popup.xml"))) << "the first form is as it was";
}

// The recent-file list follows a rename: the entry of the old file names
// the new one, whether the form was open or not, and the old path is gone.
TEST_F(RenameTest, RenameMovesTheRecentFileEntry) {
  // Lists the paths in lower case and skips empty slots, since the count includes slots that hold
  // no file.
  auto entries = [] {
    std::vector<std::wstring> out;
    for (int i = 0; i < theApp.GetRecentFileCount(); ++i)
      if (!theApp.GetRecentFile(i).IsEmpty()) out.push_back((LPCWSTR)theApp.GetRecentFile(i).MakeLower());
    return out;
  };
  auto lower = [](std::wstring p) {
    for (wchar_t& ch : p) ch = (wchar_t)towlower(ch);
    return p;
  };
  // Gives the number of matches and not just a yes or no, so a check for 1 also catches a path
  // that was listed twice.
  auto has = [&](const std::wstring& path) {
    std::vector<std::wstring> e = entries();
    return std::count(e.begin(), e.end(), lower(path));
  };
  struct Case {
    LPCWSTR form, renamed;
    bool keepOpen;
  } const cases[] = {{L"main", L"sales", false}, {L"popup", L"details", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renamed);
    const std::wstring oldPath = Forms((std::wstring(c.form) + L".xml").c_str());
    const std::wstring newPath = Forms((std::wstring(c.renamed) + L".xml").c_str());
    CChildView* view = fwtest::OpenFormItem(Tree(), Node(L"Main", c.form));
    ASSERT_NE(nullptr, view);
    // Opening the form is what puts it on the list. Without this starting point the later check
    // for 0 would prove nothing.
    ASSERT_EQ(1, has(oldPath)) << "an opened form is on the list";
    if (!c.keepOpen) {
      // Covers the form that is no longer open when it is renamed; No answers any question its
      // window asks while closing.
      vqtest::MessageBoxAnswerer boxes(IDNO);
      ::SendMessageW(Form(c.form)->m_hOpenFrame, WM_CLOSE, 0, 0);
      vqtest::PumpFor(200);
    }
    Select(Node(L"Main", c.form));
    {
      // Type 1 takes the script into the form, so one dialog is enough even for popup, which has a
      // script file of its own.
      FileDialogAnswers answers({{newPath, 1}});
      Command(ID_RENAME);
      EXPECT_TRUE(answers.AllUsed());
    }
    ASSERT_TRUE(fs::exists(newPath));
    ASSERT_FALSE(fs::exists(oldPath));
    EXPECT_EQ(0, has(oldPath)) << "the renamed form's old path is off the list";
    EXPECT_EQ(1, has(newPath)) << "its new path is on it once";
  }
}

TEST_F(RenameTest, RenameInPlaceWithTheScriptTakenInKeepsTheFormFile) {
  const std::string script = Bytes(Scripts(L"popup.js"));
  Select(Node(L"Main", L"popup"));
  {
    // The new path equals the old one, so a rename that removed the old form file after writing
    // would delete its own result.
    FileDialogAnswers answers({{Forms(L"popup.xml"), 1}});
    Command(ID_RENAME);
    EXPECT_TRUE(answers.AllUsed());
  }
  // The form file is the one just written: it stays, with the script inside.
  ASSERT_TRUE(fs::exists(Forms(L"popup.xml")));
  const std::string form = Bytes(Forms(L"popup.xml"));
  EXPECT_NE(std::string::npos, form.find("<Script><![CDATA["));
  EXPECT_NE(std::string::npos, form.find("function Close_OnClick(obj, nX, nY)"));
  EXPECT_EQ(std::string::npos, form.find("tml="));
  ASSERT_NE(nullptr, Node(L"Main", L"popup"));
  EXPECT_TRUE(Form(L"popup")->m_bScriptEmbedded);
}

TEST_F(RenameTest, ACompiledCopyKeepsTheFormAndACancelWritesNothing) {
  const std::string before = Bytes(Forms(L"main.xml"));
  Select(Node(L"Main", L"main"));
  {
    // Type 3 writes a compiled copy, recognised by its first four bytes. The designer cannot go on
    // working with it as the form, so even under Rename the source file and its item stay, and the
    // copy gets no item.
    FileDialogAnswers answers({{Forms(L"main_bin.xml"), 3}});
    Command(ID_RENAME);
  }
  EXPECT_EQ("QzCZ", Bytes(Forms(L"main_bin.xml")).substr(0, 4));
  EXPECT_EQ(before, Bytes(Forms(L"main.xml")));
  EXPECT_NE(nullptr, Node(L"Main", L"main"));
  EXPECT_EQ(nullptr, Node(L"Main", L"main_bin"));
  // Over the form's own file a compiled copy is refused.
  Select(Node(L"Main", L"main"));
  {
    FileDialogAnswers answers({{Forms(L"main.xml"), 3}});
    Command(ID_RENAME);
    ASSERT_FALSE(answers.Boxes().empty()) << answers.Titles().size();
    // Looks at the last box, because the dialog may first ask whether to replace the existing
    // main.xml.
    EXPECT_NE(std::wstring::npos, answers.Boxes().back().find(L"compiled copy cannot replace the form file"));
  }
  EXPECT_EQ(before, Bytes(Forms(L"main.xml")));
  // Cancel in the script question of a form: nothing written, nothing gone.
  Select(Node(L"Main", L"popup"));
  {
    // The form's name is accepted and then the script dialog is cancelled. As other.xml must not
    // exist afterwards, nothing may be written before both answers are in.
    FileDialogAnswers answers({{Forms(L"other.xml"), 2}, {L"", 1}});
    Command(ID_RENAME);
    EXPECT_TRUE(answers.AllUsed());
  }
  EXPECT_FALSE(fs::exists(Forms(L"other.xml")));
  EXPECT_TRUE(fs::exists(Forms(L"popup.xml")));
  EXPECT_TRUE(fs::exists(Scripts(L"popup.js")));
}

TEST_F(RenameTest, AFailedWriteLeavesTheOldFormAndItsScript) {
  const std::string form = Bytes(Forms(L"popup.xml")), script = Bytes(Scripts(L"popup.js"));
  // The target is held open without sharing: it cannot be replaced.
  shelltest::WriteBytes(Forms(L"details.xml"), "held");
  // Share mode 0 makes any other attempt to open the file fail while this handle is open. That
  // includes the test's own reading, so the handle is closed before the contents are checked.
  HANDLE held = ::CreateFileW(Forms(L"details.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  Select(Node(L"Main", L"popup"));
  {
    FileDialogAnswers answers({{Forms(L"details.xml"), 2}, {Scripts(L"details.js"), 1}});
    Command(ID_RENAME);
    EXPECT_TRUE(answers.AllUsed());
  }
  ::CloseHandle(held);
  EXPECT_EQ(form, Bytes(Forms(L"popup.xml")));
  EXPECT_EQ(script, Bytes(Scripts(L"popup.js")));
  EXPECT_EQ("held", Bytes(Forms(L"details.xml")));
  EXPECT_FALSE(fs::exists(Scripts(L"details.js"))) << "the script written for it is taken away";
  EXPECT_NE(nullptr, Node(L"Main", L"popup"));
  EXPECT_EQ(nullptr, Node(L"Main", L"details"));
  CString messages;
  g_pMainFrame->GetOutputBar()->GetPane(0)->GetText(messages);
  // Find gives -1 when the text is missing, so 0 or more means that the failure was reported in
  // the first output pane.
  EXPECT_GE(messages.Find(L"File save error : " + CString(Forms(L"details.xml").c_str())), 0);
}

// Save As with the script stored apart onto a script that is there (the
// user agreed to replace it): when the form cannot be written the script
// the user had is put back byte for byte.
TEST_F(RenameTest, AFailedFormWritePutsBackTheScriptItReplaced) {
  const std::string form = Bytes(Forms(L"popup.xml"));
  const std::string oldScript = "// the details script the user had\r\nfunction keep() {}\r\n";
  // Puts a script at the target before the save, so there is something to lose. In the test before
  // this one the target script did not exist, and the failed save had to remove it instead.
  shelltest::WriteBytes(Scripts(L"details.js"), oldScript);
  shelltest::WriteBytes(Forms(L"details.xml"), "held");
  HANDLE held = ::CreateFileW(Forms(L"details.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  {
    FileDialogAnswers answers({{Forms(L"details.xml"), 2}, {Scripts(L"details.js"), 1}});
    EXPECT_EQ(nullptr, g_pMainFrame->SaveFormFileAs(nullptr, Node(L"Main", L"popup"), nullptr, FALSE));
    EXPECT_EQ((std::vector<std::wstring>{L"Save As File", L"Save As Script File"}), answers.Titles());
  }
  ::CloseHandle(held);
  EXPECT_EQ(oldScript, Bytes(Scripts(L"details.js")));
  EXPECT_EQ("held", Bytes(Forms(L"details.xml")));
  EXPECT_EQ(form, Bytes(Forms(L"popup.xml")));
  EXPECT_EQ(nullptr, Node(L"Main", L"details"));
}

TEST_F(RenameTest, ANameOpenInAnotherWindowIsRefused) {
  CChildView* popup = fwtest::OpenFormItem(Tree(), Node(L"Main", L"popup"));
  ASSERT_NE(nullptr, popup);
  const std::string before = Bytes(Forms(L"popup.xml"));
  // Opened after popup, so that main is the active window when Save As is sent.
  CChildView* view = fwtest::OpenFormItem(Tree(), Node(L"Main", L"main"));
  ASSERT_NE(nullptr, view);
  {
    FileDialogAnswers answers({{Forms(L"popup.xml"), 1}});
    Command(ID_SAVE_AS);
    // Two boxes are expected: popup.xml exists, so the replace question comes first and gets the
    // default Yes, and the refusal follows as the box at index 1.
    ASSERT_EQ(2u, answers.Boxes().size());
    EXPECT_NE(std::wstring::npos, answers.Boxes()[1].find(L"is open in the designer"));
  }
  EXPECT_EQ(before, Bytes(Forms(L"popup.xml")));
  EXPECT_NE(nullptr, Form(L"popup")->m_hOpenFrame);
  EXPECT_NE(nullptr, Form(L"main")->m_hOpenFrame);
}

TEST_F(RenameTest, RenameOfAnOpenScriptMovesItsWindowAndItsText) {
  HTREEITEM util = Node(L"Lib", L"util.js");
  ASSERT_NE(nullptr, util);
  Select(util);
  Command(ID_NXD_OPEN_ITEM);
  HWND open = g_pMainFrame->GetBarHost().FindOpenDocument((project / L"libs" / L"util.js").wstring().c_str());
  auto* frame = DYNAMIC_DOWNCAST(CScriptFrame, CWnd::FromHandlePermanent(open));
  ASSERT_NE(nullptr, frame);
  // Changes the text in the editor without saving it. The renamed file must hold this text and not
  // the util() function that is still on disk.
  frame->GetScriptView()->GetPane().SetText(L"function tools() {\r\n  return 2;\r\n}\r\n");
  {
    // Typed without an extension; the file is expected as tools.js.
    FileDialogAnswers answers({{(project / L"libs" / L"tools").wstring(), 1}});
    Command(ID_RENAME);
    EXPECT_EQ(std::vector<std::wstring>{L"Rename"}, answers.Titles());
  }
  EXPECT_FALSE(fs::exists(project / L"libs" / L"util.js"));
  EXPECT_EQ("function tools() {\r\n  return 2;\r\n}\r\n", Bytes((project / L"libs" / L"tools.js").wstring()));
  EXPECT_EQ(nullptr, Node(L"Lib", L"util.js"));
  ASSERT_NE(nullptr, Node(L"Lib", L"tools.js"));
  HWND moved = g_pMainFrame->GetBarHost().FindOpenDocument((project / L"libs" / L"tools.js").wstring().c_str());
  EXPECT_TRUE(moved && ::IsWindow(moved));
  // The old handle must be dead: the script goes on in a new window that is found under the new
  // path, unlike a form, whose window moves to the new item.
  EXPECT_FALSE(::IsWindow(open));
}

// ---------------------------------------------------------------------------
// Find in Files

CString PaneText(CSciTE* pane) {
  CString text;
  pane->GetText(text);
  return text;
}

TEST_F(RenameTest, FindInFilesListsTheHitsAndADoubleClickOpensTheLine) {
  // Set up before the command, which does not return while the dialog is open. The driver fills in
  // the fields, picks the second Find pane and presses the button by a posted message.
  vqtest::DialogDriver driver({L"", L"Find in Files"}, [&](HWND dialog) {
    ::SetDlgItemTextW(dialog, IDC_FIF_FIND, L"Close_OnClick");
    ::SetDlgItemTextW(dialog, IDC_FIF_FOLDER, project.wstring().c_str());
    ::SetDlgItemTextW(dialog, IDC_FIF_TYPES, L"*.*");
    ::CheckDlgButton(dialog, IDC_FIF_PANE2, BST_CHECKED);
    ::PostMessageW(dialog, WM_COMMAND, IDC_FIF_FIND_BUTTON, 0);
  });
  Command(ID_FIND_IN_FILES);
  ASSERT_TRUE(driver.Driven());
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  ASSERT_NE(nullptr, bar);
  // The Find panes start at index 2 of the output bar, so the second one, chosen in the dialog, is
  // pane 3. The tests further down pass 0 to FindInFiles and read pane 2.
  CSciTE* pane = bar->GetPane(3);
  const CString text = PaneText(pane);
  const CString popupForm = Forms(L"popup.xml").c_str(), popupScript = Scripts(L"popup.js").c_str();
  // Position 0: the pane must begin with this line, so the results of an earlier search may not
  // stand before it.
  EXPECT_EQ(0, text.Find(L"Searching for 'Close_OnClick'..."));
  EXPECT_GE(text.Find(L"'Find " + popupForm + L"(5):\t\t<Button Id=\"Close\""), 0) << (LPCWSTR)text;
  EXPECT_GE(text.Find(L"'Find " + popupScript + L"(2):function Close_OnClick(obj, nX, nY) {'"), 0);
  EXPECT_GE(text.Find(L"2 occurrence(s) have been found."), 0) << (LPCWSTR)text;
  EXPECT_EQ(CString(L"Close_OnClick"), g_pMainFrame->GetScriptCommands().GetLastFindText());

  // The form's hit opens the form on its XML page at that line.
  long formLine = -1, scriptLine = -1;
  // HandleLineAt counts lines from 1 and GetLine from 0, hence i - 1. The bracket after the path
  // ties the match to a hit, which has the form path(line):text.
  for (long i = 1; i <= pane->GetLineCount(); ++i) {
    CString line = pane->GetLine(i - 1);
    if (line.Find(popupForm + L"(") >= 0) formLine = i;
    if (line.Find(popupScript + L"(") >= 0) scriptLine = i;
  }
  ASSERT_GT(formLine, 0);
  ASSERT_TRUE(bar->HandleLineAt(formLine));
  vqtest::PumpFor(200);
  ProjectFormItem* popup = Form(L"popup");
  ASSERT_TRUE(popup && popup->m_hOpenFrame);
  CChildView* view = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(popup->m_hOpenFrame))->FindFormView();
  EXPECT_EQ(kFormPageSource, view->GetCurrentPage());
  // The pane counts its current line from 1, while GetLine counts from 0.
  CString atCaret = view->GetSourcePane().GetLine(view->GetSourcePane().GetCurrentLine() - 1);
  EXPECT_GE(atCaret.Find(L"Close_OnClick"), 0) << (LPCWSTR)atCaret;
  // The form's own script file's hit shows the form's Script page at its line.
  ASSERT_GT(scriptLine, 0);
  ASSERT_TRUE(bar->HandleLineAt(scriptLine));
  vqtest::PumpFor(200);
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  EXPECT_EQ(2, view->GetScriptEditor()->GetCurrentLine());
  EXPECT_EQ(1u, g_pMainFrame->GetEditing().Windows().OpenFrames().size());
  // SetUp went back to the program folder and this test runs no file dialog, so the picture is
  // written there and outlives the temporary project.
  std::wstring shot = (std::filesystem::current_path() / L"find_in_files.png").wstring();
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, shot));
}

TEST_F(RenameTest, AHitInAFormsScriptOpensTheScriptPage) {
  // Calls the search directly, without the dialog. The pattern takes in the form files alone, so
  // the hit comes from a script held inside a form.
  g_pMainFrame->GetFiles().FindInFiles(
      [] {
        NxdFindRequest r;
        r.findText = L"alert";
        r.wholeWords = TRUE;
        return r;
      }(),
      (project / L"forms").wstring().c_str(), L"*.xml;", FALSE, 0);
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  CSciTE* pane = bar->GetPane(2);
  const CString main = Forms(L"main.xml").c_str();
  // The script section starts on line 47 of the file: "alert" is its line 7.
  EXPECT_GE(PaneText(pane).Find(L"'Find " + main + L"(7,53):\talert(\"clicked\");'"), 0) << (LPCWSTR)PaneText(pane);
  // Finds the pane's line for the hit by the first number in the brackets, the line within the
  // script. The second is the line in the file: 47 + 7 - 1 = 53.
  long line = 0;
  for (long i = 1; i <= pane->GetLineCount() && !line; ++i)
    if (pane->GetLine(i - 1).Find(main + L"(7,") >= 0) line = i;
  ASSERT_GT(line, 0);
  ASSERT_TRUE(bar->HandleLineAt(line));
  vqtest::PumpFor(200);
  ProjectFormItem* form = Form(L"main");
  ASSERT_TRUE(form && form->m_hOpenFrame);
  CChildView* view = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame))->FindFormView();
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  EXPECT_EQ(7, view->GetScriptEditor()->GetCurrentLine());
}

// A hit in a form's own script file opens that form on its Script page.
// The form is found from the form files alone: the other forms of the group
// (one of them broken) are not loaded on the way and pop nothing.
TEST_F(RenameTest, AHitInAFormsScriptFileOpensOnlyThatForm) {
  // Cuts the XML off after the project was opened, so the damage shows only if something loads
  // this form. The check for zero boxes below depends on it.
  shelltest::WriteBytes(Forms(L"orders.xml"), "<?xml version=\"1.0\"?>\r\n<Window><Form Id=\"orders\">");
  g_pMainFrame->GetFiles().FindInFiles(
      [] {
        NxdFindRequest r;
        r.findText = L"Close_OnClick";
        return r;
      }(),
      (project / L"scripts").wstring().c_str(), L"*.js;", FALSE, 0);
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  CSciTE* pane = bar->GetPane(2);
  const CString script = Scripts(L"popup.js").c_str();
  long line = 0;
  for (long i = 1; i <= pane->GetLineCount() && !line; ++i)
    if (pane->GetLine(i - 1).Find(script + L"(2)") >= 0) line = i;
  ASSERT_GT(line, 0) << (LPCWSTR)PaneText(pane);
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    ASSERT_TRUE(bar->HandleLineAt(line));
    vqtest::PumpFor(300);
    EXPECT_EQ(0, boxes.Count()) << boxes.LastText();
  }
  // No document on these two items shows that they were passed over without being loaded.
  EXPECT_EQ(nullptr, Form(L"orders")->m_pDoc);
  EXPECT_EQ(nullptr, Form(L"main")->m_pDoc);
  ProjectFormItem* popup = Form(L"popup");
  ASSERT_TRUE(popup && popup->m_hOpenFrame);
  CChildView* view = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(popup->m_hOpenFrame))->FindFormView();
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  EXPECT_EQ(2, view->GetScriptEditor()->GetCurrentLine());
}

}  // namespace

// ---------------------------------------------------------------------------
// The recent-file list

namespace {

TEST_F(RenameTest, TheRecentFileListFillsAndReopens) {
  // Counts the slots, filled or empty.
  ASSERT_EQ(16, theApp.GetRecentFileCount());
  CChildView* main = fwtest::OpenFormItem(Tree(), Node(L"Main", L"main"));
  ASSERT_NE(nullptr, main);
  CChildView* popup = fwtest::OpenFormItem(Tree(), Node(L"Main", L"popup"));
  ASSERT_NE(nullptr, popup);
  Select(Node(L"Lib", L"util.js"));
  Command(ID_NXD_OPEN_ITEM);
  const std::wstring util = (project / L"libs" / L"util.js").wstring();
  // Newest first.
  EXPECT_EQ(CString(util.c_str()).MakeLower(), theApp.GetRecentFile(0).MakeLower());
  EXPECT_EQ(CString(Forms(L"popup.xml").c_str()).MakeLower(), theApp.GetRecentFile(1).MakeLower());
  EXPECT_EQ(CString(Forms(L"main.xml").c_str()).MakeLower(), theApp.GetRecentFile(2).MakeLower());
  // The File menu lists them.
  HMENU bar = ::GetMenu(g_pMainFrame->m_hWnd), file = nullptr;
  // Finds the File menu by its Save As command and not by its title or position. GetMenuState
  // gives (UINT)-1 for a menu without that command.
  for (int i = 0, n = bar ? ::GetMenuItemCount(bar) : 0; i < n && !file; ++i) {
    HMENU sub = ::GetSubMenu(bar, i);
    if (sub && ::GetMenuState(sub, ID_SAVE_AS, MF_BYCOMMAND) != (UINT)-1) file = sub;
  }
  ASSERT_NE(nullptr, file);
  // Lets the frame fill in the recent files as if the menu were about to open, without showing it;
  // the matching close message follows once the text is read.
  g_pMainFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  wchar_t text[260] = {};
  ::GetMenuStringW(file, ID_FILE_MRU_FIRST + 1, text, 260, MF_BYCOMMAND);
  EXPECT_NE(nullptr, wcsstr(text, L"popup.xml")) << text;
  g_pMainFrame->SendMessage(WM_UNINITMENUPOPUP, (WPARAM)file, 0);
  // Closed, the form comes back from its entry.
  fwtest::CloseFormWindow(main);
  ASSERT_EQ(nullptr, Form(L"main")->m_hOpenFrame);
  // Slot 2 is main, the oldest of the three. Opening it again moves it to the front, which leaves
  // the order main, util, popup.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST + 2);
  vqtest::PumpFor(200);
  EXPECT_TRUE(Form(L"main")->m_hOpenFrame && ::IsWindow(Form(L"main")->m_hOpenFrame));
  EXPECT_EQ(CString(Forms(L"main.xml").c_str()).MakeLower(), theApp.GetRecentFile(0).MakeLower());
  // A file that is gone leaves the list with a message.
  const CString gone = theApp.GetRecentFile(1);
  ASSERT_EQ(CString(util.c_str()).MakeLower(), CString(gone).MakeLower());
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    // The window of util.js goes first, so that the entry has to reach for the file on disk
    // instead of an open document.
    for (INxdDocFrame* open : g_pMainFrame->GetEditing().Windows().OpenFrames())
      if (open->GetView() && CString(open->GetView()->GetFilePath()).CompareNoCase(gone) == 0) open->Destroy();
    vqtest::PumpFor(100);
    ASSERT_TRUE(::DeleteFileW(gone));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST + 1);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"cannot be found"));
  }
  // popup was in slot 2 behind util and moves up to 1 when that entry is removed.
  EXPECT_EQ(CString(Forms(L"popup.xml").c_str()).MakeLower(), theApp.GetRecentFile(1).MakeLower());
  // One that cannot be reached for another reason (here a name the system
  // refuses) stays on the list.
  const CString unreachable = (project / L"libs" / L"a?b.js").wstring().c_str();
  theApp.AddToRecentFileList(unreachable);
  ASSERT_EQ(unreachable.GetString(), std::wstring(theApp.GetRecentFile(0)));
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"cannot be reached")) << boxes.LastText();
  }
  EXPECT_EQ(unreachable.GetString(), std::wstring(theApp.GetRecentFile(0)));
}

}  // namespace

// Find in Files stands in the Edit menu of a form window, and still in
// Tools; chosen from the Edit menu with the mouse, as a user does, it opens
// its dialog.
TEST_F(RenameTest, FindInFilesIsInTheEditMenuAndInTools) {
  CChildView* view = fwtest::OpenFormItem(Tree(), Node(L"Main", L"main"));
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(100);
  HWND frame = g_pMainFrame->m_hWnd;
  HMENU bar = ::GetMenu(frame);
  ASSERT_NE(nullptr, bar);
  // Compares the whole title, including the & that marks the access key. The index is optional,
  // because it is needed just for the menu that gets clicked.
  auto popupOf = [&](const std::wstring& title, int* index) -> HMENU {
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(bar, i, text, 64, MF_BYPOSITION);
      if (title == text) {
        if (index) *index = i;
        return ::GetSubMenu(bar, i);
      }
    }
    return nullptr;
  };
  // Gives the position in the menu, which GetMenuItemRect needs, and not the command id. It is -1
  // for a null menu or one without the command.
  auto itemOf = [](HMENU popup) {
    for (int i = 0; popup && i < ::GetMenuItemCount(popup); ++i)
      if (::GetMenuItemID(popup, i) == ID_FIND_IN_FILES) return i;
    return -1;
  };
  int editAt = -1;
  HMENU edit = popupOf(L"&Edit", &editAt);
  const int findAt = itemOf(edit);
  ASSERT_GE(findAt, 0) << "in the Edit menu";
  EXPECT_GE(itemOf(popupOf(L"&Tools", nullptr)), 0) << "and in Tools";
  vqtest::DialogDriver driver({L"", L"Find in Files"}, [&](HWND dialog) {
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The menu's own loop runs on this thread: the clicks come from another.
  std::atomic<bool> clicked{false};
  std::thread user([&] {
    // The rectangle is in screen coordinates, so its middle can be clicked directly: an entry from
    // 40 to 80 is clicked at 60.
    RECT r = {};
    ::GetMenuItemRect(frame, bar, editAt, &r);
    vqtest::SendClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    const DWORD start = ::GetTickCount();
    HWND shown = nullptr;
    while (!shown && ::GetTickCount() - start < 5000) {
      // #32768 is the system's window class for open menus. The wait ends after five seconds, so a
      // menu that never opens cannot keep the thread running.
      HWND menu = ::FindWindowW(L"#32768", nullptr);
      if (menu && ::IsWindowVisible(menu)) shown = menu;
      else ::Sleep(20);
    }
    if (shown && ::GetMenuItemRect(nullptr, edit, findAt, &r)) {
      vqtest::SendClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      clicked = true;
    } else {
      // Two presses, one for the open menu and one for the menu bar, so that the menu's loop ends
      // and the main thread can go on to its checks.
      vqtest::SendKey(VK_ESCAPE);
      vqtest::SendKey(VK_ESCAPE);
    }
  });
  // Allows more time than the thread's five seconds, so a menu that opens late still has a chance
  // to bring up the dialog.
  vqtest::PumpUntil([&] { return driver.Driven(); }, 8000);
  // Joined before the result is read, and before the locals that the thread uses by reference go
  // out of scope.
  user.join();
  EXPECT_TRUE(clicked) << "the Edit menu opened";
  EXPECT_TRUE(driver.Driven()) << "its Find in Files item opened the dialog";
}
