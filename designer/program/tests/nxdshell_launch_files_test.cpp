// The temporary copies of runs with variables on real files and the real
// registry (a key of this test's own), the launch argument text, and the
// "Edit Variable" and "Save File List" dialogs run modally and driven by
// messages from inside their loops.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CDlgExecuteVar.h"
#include "NxdDlgOpenFileSave.h"
#include "NxdExecuteVarFiles.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// MFC expects one application object in the program, and the dialogs below run as MFC modal
// dialogs. Nothing is overridden: gtest runs the tests, so the class just gives the application a
// name.
class CLaunchTestApp : public CWinApp {
 public:
  CLaunchTestApp() : CWinApp(L"NxdLaunchTests") {}
};
// Constructed with the other globals before main, so MFC has its application object by the time
// the first test runs.
CLaunchTestApp theApp;

// Creates the file or replaces its content; the folder must exist already. The stream is a
// temporary, so the file is written and closed when the function returns.
void Touch(const fs::path& path, const std::string& bytes = "x") { std::ofstream(path, std::ios::binary) << bytes; }

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The process id keeps test runs going on at the same time apart. Within one run the key is the
// same at every call, so a test using it has to clear it first.
CString TestKey() {
  CString key;
  key.Format(L"Software\\Orvantek\\Nxd320U\\Tests\\Execute_Var_%lu", ::GetCurrentProcessId());
  return key;
}

// Returns -1 when the key cannot be opened and 0 when it is there without values. The clean-up
// test relies on the difference. Subkeys are not counted.
int ValueCount(LPCWSTR key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
  DWORD values = 0;
  ::RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
  ::RegCloseKey(h);
  return (int)values;
}

// ---------------------------------------------------------------------------
// Copies and their record

TEST(ExecuteVarFiles, CopyNamesTakeTheFirstFreeNumberBesideTheFile) {
  shelltest::TempFolder folder(L"nxd_launch_names");
  const fs::path form = folder.path() / L"Main.xml";
  Touch(form);
  // The name is built from a tilde, the file's name, "_TempVar", the number and the extension:
  // Main.xml gives ~Main_TempVar0.xml.
  EXPECT_EQ((folder.path() / L"~Main_TempVar0.xml").wstring(), std::wstring(NxdChooseTempVarPath(form.c_str())));
  Touch(folder.path() / L"~Main_TempVar0.xml");
  // A folder of the name counts as taken too.
  fs::create_directory(folder.path() / L"~Main_TempVar1.xml");
  // Number 0 is taken by a file and 1 by a folder, so 2 is the first one free.
  EXPECT_EQ((folder.path() / L"~Main_TempVar2.xml").wstring(), std::wstring(NxdChooseTempVarPath(form.c_str())));
  // A path without an extension gets none after the number. No file "start" was made here, so the
  // original does not have to exist for a name to be chosen.
  EXPECT_EQ((folder.path() / L"~start_TempVar0").wstring(),
            std::wstring(NxdChooseTempVarPath((folder.path() / L"start").c_str())));
}

TEST(ExecuteVarFiles, OnlyCopiesBesideTheirOriginalCountAsCopies) {
  shelltest::TempFolder folder(L"nxd_launch_copies");
  const fs::path f = folder.path();
  // Main.xml and my_form.xml are the two originals here. The other names are copies of them,
  // copies lacking an original, or a name with no number.
  for (const wchar_t* name : {L"Main.xml", L"~Main_TempVar0.xml", L"~Main_TempVar12.xml", L"~Other_TempVar0.xml",
                              L"~Main_TempVarX.xml", L"my_form.xml", L"~my_form_TempVar3.xml", L"~Main_TempVar0.js"})
    Touch(f / name);
  // Fits the pattern and has Main.xml beside it, but is a folder, so the name alone must not be
  // enough.
  fs::create_directory(f / L"~Main_TempVar5.xml");
  fs::create_directory(f / L"sub");
  struct Case {
    std::wstring path;
    BOOL copy;
  } cases[] = {
      {(f / L"~Main_TempVar0.xml").wstring(), TRUE},
      {(f / L"~Main_TempVar12.xml").wstring(), TRUE},
      {(f / L"~my_form_TempVar3.xml").wstring(), TRUE},
      {(f / L"sub" / L".." / L"~Main_TempVar0.xml").wstring(), TRUE},
      {(f / L"~Other_TempVar0.xml").wstring(), FALSE},  // no Other.xml beside it
      {(f / L"~Main_TempVar0.js").wstring(), FALSE},    // no Main.js
      {(f / L"~Main_TempVarX.xml").wstring(), FALSE},
      {(f / L"~Main_TempVar5.xml").wstring(), FALSE},   // a folder
      {(f / L"~Main_TempVar7.xml").wstring(), FALSE},   // not there
      {(f / L"Main.xml").wstring(), FALSE},
      {L"~Main_TempVar0.xml", FALSE},                    // not a full path
      {L"", FALSE},
  };
  // To count as a copy, a path has to be full, name an existing file, have digits after "_TempVar"
  // and have its original, with the same extension, in the same folder. The my_form case shows
  // that an underscore in the original's own name does not disturb the split.
  for (const Case& c : cases) EXPECT_EQ(c.copy, NxdIsTempVarCopy(c.path.c_str())) << c.path;
}

// The clean-up deletes the recorded copies, drops a record whose file is
// gone without a fault, leaves a recorded path that is no copy where it is,
// and empties the key.
TEST(ExecuteVarFiles, CleanUpDeletesOnlyCopiesAndDropsEveryRecord) {
  shelltest::TempFolder folder(L"nxd_launch_cleanup");
  const fs::path f = folder.path();
  Touch(f / L"start.xml");
  Touch(f / L"Main.xml");
  // The third path, gone, is recorded without the file ever being made.
  const fs::path copy1 = f / L"~start_TempVar0.xml", copy2 = f / L"~Main_TempVar0.xml", gone = f / L"~Main_TempVar1.xml";
  const fs::path victim = f / L"victim.txt";
  Touch(copy1);
  Touch(copy2);
  Touch(victim);
  // The key is removed first, since a key left by an earlier run with the same process id would
  // spoil the counts.
  NxdExecuteVarFiles files(TestKey());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, TestKey());
  EXPECT_EQ(0, files.DeleteAll()) << "no key: nothing happens";
  // Records made within the same millisecond keep distinct names.
  for (const fs::path& p : {copy1, copy2, gone, victim}) ASSERT_EQ(1, files.Record(L"QuickView_", p.c_str()));
  // copy1 is recorded a second time under another prefix, so there are five records for four
  // paths.
  ASSERT_EQ(1, files.Record(L"ProjectLaunch", copy1.c_str()));
  EXPECT_EQ(5, ValueCount(TestKey()));
  // The result counts deleted files, not records. Of the five, two name copy1, one copy2, one a
  // missing file and one victim.txt, which gives 2.
  EXPECT_EQ(2, files.DeleteAll());
  EXPECT_FALSE(fs::exists(copy1));
  EXPECT_FALSE(fs::exists(copy2));
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::exists(f / L"Main.xml"));
  // 0 and not -1: the values are gone but the key itself stays.
  EXPECT_EQ(0, ValueCount(TestKey()));
  ::RegDeleteTreeW(HKEY_CURRENT_USER, TestKey());
}

TEST(ExecuteVarFiles, TheRecordIsKeptOutsideTheLowIntegrityArea) {
  // The path is spelled out so that moving the key fails the test. It does not lie under
  // Software\AppDataLow, the part of the user's registry that low-integrity processes may write
  // to.
  EXPECT_EQ(std::wstring(L"Software\\Orvantek\\Nxd320U\\Settings\\Execute_Var"), std::wstring(kNxdExecuteVarKey));
  EXPECT_EQ(std::wstring(kNxdExecuteVarKey), std::wstring(NxdExecuteVarFiles().GetKey()));
}

// ---------------------------------------------------------------------------
// Launch arguments

TEST(LaunchArguments, QuotedValuesCannotCarrySwitches) {
  // The text is compared just for the cases with ok set; for the refused ones the return value
  // alone counts.
  struct Case {
    const wchar_t *name, *path;
    int ok;
    const wchar_t* text;
  } cases[] = {
      {L"Fixture", L"C:\\p\\start.xml", 1, L"-k \"Fixture\" -x \"C:\\p\\start.xml\" -Wd 800 -Ht 600 "},
      {L"My Project", L"C:\\a b\\start.xml", 1, L"-k \"My Project\" -x \"C:\\a b\\start.xml\" -Wd 800 -Ht 600 "},
      {L"x\\", L"C:\\p\\start.xml", 1, L"-k \"x\\\\\" -x \"C:\\p\\start.xml\" -Wd 800 -Ht 600 "},
      {L"a\" -D 1:2 \"b", L"C:\\p\\start.xml", 0, L""},
      {L"Fixture", L"C:\\p\\st\"art.xml", 0, L""},
  };
  // A name ending in a backslash has it doubled, as otherwise it would escape the closing quote. A
  // quote inside a value is refused: the name with -D in it would end its own quotes and add a
  // switch to the command line.
  for (const Case& c : cases) {
    CString text;
    EXPECT_EQ(c.ok, NxdBuildLaunchArguments(c.name, c.path, 800, 600, text)) << c.name;
    if (c.ok) {
      EXPECT_EQ(std::wstring(c.text), std::wstring(text)) << c.name;
    }
  }
  // Ends with a space, as the arguments built above do. The switches appended next bring their own
  // leading space, which is why the expected lines have two spaces before -Q.
  const CString args = L"-k \"F\" -x \"C:\\s.xml\" -Wd 1 -Ht 2 ";
  // Not a real window: just the number is used, written in decimal. 0x1234 is 4096 + 512 + 48 + 4
  // = 4660.
  HWND window = (HWND)(INT_PTR)0x1234;
  struct Line {
    const wchar_t* folder;
    int ok;
    const wchar_t* text;
  } lines[] = {
      {L"", 1, L"-k \"F\" -x \"C:\\s.xml\" -Wd 1 -Ht 2  -Q 4660"},
      {L"C:\\comp", 1, L"-k \"F\" -x \"C:\\s.xml\" -Wd 1 -Ht 2  -Q 4660 -C \"C:\\comp\""},
      {L"C:\\comp\\", 1, L"-k \"F\" -x \"C:\\s.xml\" -Wd 1 -Ht 2  -Q 4660 -C \"C:\\comp\\\\\""},
      {L"C:\\c\"omp", 0, L""},
  };
  // An empty folder leaves -C out. For a folder the quoting rules are those of the name and the
  // path: a final backslash is doubled and a quote inside makes the call fail.
  for (const Line& l : lines) {
    CString text;
    EXPECT_EQ(l.ok, NxdBuildLaunchCommandLine(args, window, l.folder, text)) << l.folder;
    if (l.ok) {
      EXPECT_EQ(std::wstring(l.text), std::wstring(text)) << l.folder;
    }
  }
}

// ---------------------------------------------------------------------------
// The variables written into a copy

const char kStartCopy[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ConnectGroup Title=\"T\"><AppGroups/>"
    "<Variables><Var Id=\"gUser\" Type=\"Global\" Value=\"guest\" Comment=\"c\"/></Variables></ConnectGroup>";
// A form document keeps its variables under Window, while the start document above has them under
// ConnectGroup. WriteVariables is told by its second argument which of the two to expect.
const char kFormCopy[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window><Variables><Var Id=\"own\" Value=\"1\"/></Variables>"
    "<Form Id=\"main\"/></Window>";

std::wstring ChildText(Qz_XmlDOM& dom, const wchar_t* anchor) {
  Qz_DOMElement* a = dom.FindTagRecurs(anchor);
  Qz_DOMElement* v = a ? a->GetChildElement(L"Variables") : nullptr;
  if (!v) return L"<none>";
  Qz_WString text;
  Qz_DOMElemList* children = v->GetChildList();
  if (children) children->Save(text, 0);
  return std::wstring((const wchar_t*)text);
}

TEST(ExecuteVarWrite, StartXmlCopiesGetOnlyTheEnteredVariables) {
  Qz_XmlDOM dom(CP_UTF8);
  ASSERT_TRUE(dom.LoadXML(kStartCopy, (int)strlen(kStartCopy)));
  // The fields are ID, type, value and comment. The second row has no ID and is left out. The
  // first and third share the ID "a" and are both written, so duplicates are not merged.
  std::vector<ExecuteVarRow> rows = {{L"a", L"Global", L"1", L"first"}, {L"", L"Share", L"x", L""},
                                     {L"a", L"Share", L"2", L""}};
  // The 1 stands for a start document. The variables it held are replaced, which is why gUser is
  // missing from the expected text.
  ASSERT_EQ(1, CDlgExecuteVar::WriteVariables(dom, 1, rows));
  EXPECT_EQ(L"<Var Id=\"a\" Value=\"1\" Type=\"Global\" Comment=\"first\"/>"
            L"<Var Id=\"a\" Value=\"2\" Type=\"Share\" Comment=\"\"/>",
            ChildText(dom, L"ConnectGroup"));
  ASSERT_EQ(1, CDlgExecuteVar::WriteVariables(dom, 1, {}));
  EXPECT_EQ(L"", ChildText(dom, L"ConnectGroup")) << "an empty grid leaves no global variables";
  // A form document has no ConnectGroup: nothing is written.
  Qz_XmlDOM form(CP_UTF8);
  ASSERT_TRUE(form.LoadXML(kFormCopy, (int)strlen(kFormCopy)));
  // The 1 asks for ConnectGroup, which this document lacks. The call gives 0, and the form's own
  // variables stay as they were.
  EXPECT_EQ(0, CDlgExecuteVar::WriteVariables(form, 1, rows));
  EXPECT_EQ(L"<Var Id=\"own\" Value=\"1\"/>", ChildText(form, L"Window"));
}

TEST(ExecuteVarWrite, FormCopiesKeepTheirVariablesAndGetTheNewOnesAfter) {
  Qz_XmlDOM dom(CP_UTF8);
  ASSERT_TRUE(dom.LoadXML(kFormCopy, (int)strlen(kFormCopy)));
  // With 0 the rows go into a form document: "own" stays first and "v" follows it. The type and
  // the comment are dropped, so the text "ignored" must not turn up.
  ASSERT_EQ(1, CDlgExecuteVar::WriteVariables(dom, 0, {{L"v", L"", L"9", L"ignored"}}));
  EXPECT_EQ(L"<Var Id=\"own\" Value=\"1\"/><Var Id=\"v\" Value=\"9\"/>", ChildText(dom, L"Window"));
  // Without "Variables" the element is appended as the last child.
  const char bare[] = "<Window><Form Id=\"f\"/></Window>";
  Qz_XmlDOM plain(CP_UTF8);
  ASSERT_TRUE(plain.LoadXML(bare, (int)strlen(bare)));
  // The element is made even when there are no rows to put in it. Window then has two children,
  // Form at index 0 and Variables at 1.
  ASSERT_EQ(1, CDlgExecuteVar::WriteVariables(plain, 0, {}));
  Qz_DOMElement* window = plain.FindTagRecurs(L"Window");
  ASSERT_EQ(2, window->GetChildElementCount());
  EXPECT_EQ(std::wstring(L"Variables"), std::wstring((const wchar_t*)window->GetChildElement(1)->GetTag()));
}

TEST(ExecuteVarWrite, DefaultNamesSkipUsedOnesWhateverTheirCase) {
  EXPECT_EQ(CString(L"ExeVar0"), CDlgExecuteVar::DefaultName({}));
  // Names are compared without regard to case, so exevar0 takes number 0 and ExeVar1 takes 1.
  EXPECT_EQ(CString(L"ExeVar2"), CDlgExecuteVar::DefaultName({L"exevar0", L"ExeVar1"}));
  // The lowest gap is used, not the number after the highest: 0 and 2 are taken, so 1 is given.
  EXPECT_EQ(CString(L"ExeVar1"), CDlgExecuteVar::DefaultName({L"EXEVAR0", L"ExeVar2"}));
}

// ---------------------------------------------------------------------------
// The "Edit Variable" dialog

vqtest::WindowQuery Caption(const wchar_t* text) {
  vqtest::WindowQuery q;
  q.caption = text;
  return q;
}

// Sent, so the dialog has dealt with the button before the next line runs, and a callback can look
// at the grid right after the click.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
}

// Holds the same text twice, as the file the dialog is to write and as the document it works on.
// The folder is declared before copy because copy's initialiser uses it. Dialogs get a pointer to
// dom, so the fixture is declared before the dialog in each test.
struct VarDialogFixture {
  shelltest::TempFolder folder{L"nxd_launch_dialog"};
  fs::path copy = folder.path() / L"~start_TempVar0.xml";
  Qz_XmlDOM dom{CP_UTF8};
  VarDialogFixture(const char* text) {
    Touch(copy, text);
    dom.LoadXML(text, (int)strlen(text));
  }
};

// Added rows get free default names ("Global" as their type); the selected
// row is deleted; OK writes the whole document with the rows to the copy.
TEST(ExecuteVarDialog, AddDeleteAndOkWriteTheCopy) {
  VarDialogFixture fx(kStartCopy);
  CDlgExecuteVar dialog;
  dialog.m_pDom = &fx.dom;
  // Makes this the project form of the dialog, with the four columns ID, Type, Value and Comment
  // and the result going under ConnectGroup.
  dialog.m_bProject = 1;
  dialog.m_strFilePath = fx.copy.c_str();
  dialog.m_nCodePage = CP_UTF8;
  // -1 cannot be a row count, so a callback that never ran is not mistaken for an empty grid.
  int startRows = -1, rowsAfterAdd = -1;
  CString names[2], type, focusedAfterDelete;
  bool editing = false;
  // Called while DoModal runs its loop, when the grid's window exists. The results go into locals
  // of the test and are checked after the dialog has closed.
  vqtest::DialogDriver driver(Caption(L"Edit Variable"), [&](HWND w) {
    QzGridWnd& grid = dialog.m_grid;
    // The fixed rows are the headings, so they are taken off to get the number of variables.
    startRows = grid.GetRowCount() - grid.GetFixedRowCount();
    Click(w, IDC_EXECVAR_ADD);
    editing = grid.IsEditing() != FALSE;
    // Adding a row opens a cell editor. It is ended before the next click, so the new row's name
    // is in the grid when the following default name is chosen.
    grid.EndEditing(TRUE);
    Click(w, IDC_EXECVAR_ADD);
    grid.EndEditing(TRUE);
    rowsAfterAdd = grid.GetRowCount() - grid.GetFixedRowCount();
    // Row 0 is the heading, so the first variable is in row 1.
    names[0] = grid.GetCellText(1, 0);
    names[1] = grid.GetCellText(2, 0);
    type = grid.GetCellText(2, 1);
    grid.SetCellText(2, 2, L"42");
    grid.SetCellText(2, 3, L"note");
    // One cell of row 1 is selected, yet Delete takes the whole row. ExeVar1 then moves up and
    // gets the focus.
    grid.SetSelectedRange(1, 1, 1, 1);
    Click(w, IDC_EXECVAR_DELETE);
    focusedAfterDelete = grid.GetCellText(grid.GetFocusCell().row, 0);
    ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(0, startRows) << "the grid starts empty whatever the copy holds";
  EXPECT_TRUE(editing) << "a new row's ID is edited at once";
  EXPECT_EQ(2, rowsAfterAdd);
  EXPECT_EQ(CString(L"ExeVar0"), names[0]);
  EXPECT_EQ(CString(L"ExeVar1"), names[1]);
  EXPECT_EQ(CString(L"Global"), type);
  EXPECT_EQ(CString(L"ExeVar1"), focusedAfterDelete);
  Qz_XmlDOM written(CP_UTF8);
  // The file is read back and parsed anew. Its old variable gUser is gone, since the grid did not
  // take it over and OK replaces the list.
  const std::string bytes = ReadBytes(fx.copy);
  ASSERT_TRUE(written.LoadXML(bytes.data(), (int)bytes.size())) << bytes;
  EXPECT_EQ(L"<Var Id=\"ExeVar1\" Value=\"42\" Type=\"Global\" Comment=\"note\"/>", ChildText(written, L"ConnectGroup"));
  EXPECT_NE(nullptr, written.FindTagRecurs(L"AppGroups")) << "the whole document is written";
}

// Enter on the grid edits the focused cell instead of pressing OK; a form
// copy without "Window" makes OK do nothing; Cancel leaves the copy as it was.
TEST(ExecuteVarDialog, EnterEditsAndOkWithoutItsElementKeepsTheDialogOpen) {
  const char noWindow[] = "<Other><Variables/></Other>";
  VarDialogFixture fx(noWindow);
  // m_bProject is left at its default, which gives the form version of the dialog with its two
  // columns.
  CDlgExecuteVar dialog;
  dialog.m_pDom = &fx.dom;
  dialog.m_strFilePath = fx.copy.c_str();
  bool openAfterEnter = false, editingAfterEnter = false, openAfterOk = false;
  int columns = 0;
  vqtest::DialogDriver driver(Caption(L"Edit Variable"), [&](HWND w) {
    QzGridWnd& grid = dialog.m_grid;
    columns = grid.GetColumnCount();
    Click(w, IDC_EXECVAR_ADD);
    grid.EndEditing(TRUE);
    // The key goes to the window that holds the cells and is posted, so it passes through the
    // dialog's message loop, where Enter would normally be turned into OK. A sent message would go
    // past that step and prove nothing.
    grid.SetFocus();
    HWND cells = grid.GetCellWnd()->m_hWnd;
    ::PostMessageW(cells, WM_KEYDOWN, VK_RETURN, 0);
    // The check waits until the posted key has been handled. The window handle is copied because
    // it is a parameter of the outer callback, which has returned by then.
    vqtest::CallLater(300, [&, w] {
      openAfterEnter = ::IsWindow(w) && ::IsWindowVisible(w);
      editingAfterEnter = grid.IsEditing() != FALSE;
      grid.EndEditing(TRUE);
      ::SendMessageW(w, WM_COMMAND, IDOK, 0);
      // OK was sent just before, so its handler is done and the dialog's state can be read at
      // once.
      openAfterOk = ::IsWindowVisible(w) != FALSE;
      ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    });
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(2, columns) << "a form copy has ID and Value";
  EXPECT_TRUE(openAfterEnter);
  EXPECT_TRUE(editingAfterEnter);
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(std::string(noWindow), ReadBytes(fx.copy));
}

// A copy that cannot be written is reported and nothing is run on it: the
// dialog stays open with the entered variables, the caller's document is
// unchanged, and only Cancel ends it.
TEST(ExecuteVarDialog, ACopyThatCannotBeWrittenIsReportedAndKeepsTheDialogOpen) {
  VarDialogFixture fx(kFormCopy);
  // A folder already has the name of the copy, so opening it as a file for writing fails.
  fs::path blocked = fx.folder.path() / L"~Main_TempVar0.xml";
  fs::create_directory(blocked);
  Qz_WString before;
  // The document is saved as text before and after with the same arguments, so any difference
  // comes from the dialog.
  fx.dom.SaveXML(before, 1);
  CDlgExecuteVar dialog;
  dialog.m_pDom = &fx.dom;
  dialog.m_strFilePath = blocked.c_str();
  vqtest::MessageBoxAnswerer boxes(IDOK);
  bool openAfterOk = false;
  int rows = 0;
  vqtest::DialogDriver driver(Caption(L"Edit Variable"), [&](HWND w) {
    // One row is entered so that OK has a variable to write and the test can see that the row
    // survives the failure.
    Click(w, IDC_EXECVAR_ADD);
    dialog.m_grid.EndEditing(TRUE);
    ::SendMessageW(w, WM_COMMAND, IDOK, 0);
    openAfterOk = ::IsWindowVisible(w) != FALSE;
    rows = dialog.m_grid.GetRowCount() - dialog.m_grid.GetFixedRowCount();
    ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(1, rows);
  ASSERT_EQ(1, boxes.Count());
  // The message names the file that could not be written.
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(blocked.wstring()));
  Qz_WString after;
  fx.dom.SaveXML(after, 1);
  EXPECT_STREQ(before.GetString(), after.GetString()) << "the document takes nothing from a failed OK";
}

// ---------------------------------------------------------------------------
// "Save File List"

struct ListState {
  // Both vectors run in step: entry i of each belongs to row i.
  std::vector<std::wstring> texts;
  std::vector<bool> checked;
};

// Reads the rows into plain copies, since the list is gone once the dialog has closed and the
// checks come after that.
ListState ReadList(HWND list) {
  ListState s;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[260] = {0};
    ListView_GetItemText(list, i, 0, text, 260);
    s.texts.push_back(text);
    s.checked.push_back(ListView_GetCheckState(list, i) != 0);
  }
  return s;
}

// Its address alone is used, as a mark to recognise the global document in the result. The value
// is not read.
int globalDocument = 0;

// Gives four rows: the three items, then the global document. An item without a group shows its
// bare name. The numbers 10, 20 and 30 are the values the dialog hands back in m_items for ticked
// rows.
void FillSaveList(CDlgOpenFileSave& dialog) {
  dialog.AddTreeItem(L"G", L"F1", 10);
  dialog.AddTreeItem(L"G", L"F2", 20);
  dialog.AddTreeItem(nullptr, L"loose.js", 30);
  dialog.SetGlobalDocument(&globalDocument);
}

TEST(SaveFileList, RowsNameGroupAndItemAndOkReturnsTheTickedOnes) {
  // untick holds row indexes, items the values expected back. In the third case rows 1 and 3 are
  // unticked: row 1 is item 20 and row 3 the global document, which leaves 10 and 30 and no global
  // document.
  struct Case {
    BOOL startTicked;
    std::vector<int> untick;
    std::vector<DWORD_PTR> items;
    bool global;
  } cases[] = {
      {FALSE, {}, {}, false},
      {TRUE, {}, {10, 20, 30}, true},
      {TRUE, {1, 3}, {10, 30}, false},
      {TRUE, {0, 1, 2, 3}, {}, false},
  };
  for (const Case& c : cases) {
    CDlgOpenFileSave dialog;
    FillSaveList(dialog);
    // Set before DoModal, since the rows already have their ticks when the callback first reads
    // the list.
    dialog.m_bStartTicked = c.startTicked;
    ListState shown;
    int selected = -1;
    vqtest::DialogDriver driver(Caption(L"Save File List"), [&](HWND w) {
      HWND list = ::GetDlgItem(w, IDC_OPEN_FILE_SAVE_LIST);
      shown = ReadList(list);
      selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
      for (int row : c.untick) ListView_SetCheckState(list, row, FALSE);
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ((std::vector<std::wstring>{L"G::F1", L"G::F2", L"loose.js", L"Global Dataset/Script"}), shown.texts);
    EXPECT_EQ(std::vector<bool>(4, c.startTicked != FALSE), shown.checked);
    EXPECT_EQ(0, selected);
    EXPECT_EQ(c.items, dialog.m_items);
    // The global document comes back through its own pointer, not through m_items, and the pointer
    // is null when its row is not ticked.
    EXPECT_EQ(c.global ? (void*)&globalDocument : nullptr, dialog.m_pGlobalDoc);
  }
}

// Select All ticks and selects every row; a tick changed on one of several
// selected rows is taken by the others; Cancel gives nothing to save.
TEST(SaveFileList, SelectAllAndTicksOfSeveralSelectedRows) {
  CDlgOpenFileSave dialog;
  FillSaveList(dialog);
  ListState afterAll, afterSync;
  int selectedAfterAll = 0;
  vqtest::DialogDriver driver(Caption(L"Save File List"), [&](HWND w) {
    HWND list = ::GetDlgItem(w, IDC_OPEN_FILE_SAVE_LIST);
    Click(w, IDC_OPEN_FILE_SAVE_ALL);
    afterAll = ReadList(list);
    selectedAfterAll = ListView_GetSelectedCount(list);
    // Index -1 addresses all rows. The selection left by Select All has to go first, or unticking
    // row 1 would spread to all four rows.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    // Rows 1 and 2 are selected, so row 2 loses its tick along with row 1, while 0 and 3 keep
    // theirs.
    ListView_SetCheckState(list, 1, FALSE);
    afterSync = ReadList(list);
    ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(std::vector<bool>(4, true), afterAll.checked);
  EXPECT_EQ(4, selectedAfterAll);
  EXPECT_EQ((std::vector<bool>{true, false, false, true}), afterSync.checked);
  // Two rows are still ticked when Cancel is pressed, yet no items are handed back.
  EXPECT_TRUE(dialog.m_items.empty());
}

}  // namespace
