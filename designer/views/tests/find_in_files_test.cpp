// The Find in Files dialog, run modally and driven from inside its loop:
// which folder and text it offers, empty fields, and the histories it updates.
#include <gtest/gtest.h>

#include <NxdFindInFiles.h>
#include <NxdFindInFilesDlg.h>

#include "shell_test_util.h"
#include "views_test_util.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Runs the Find in Files dialog against an in-memory history, then tests the line matching, file
// type, file search and file listing functions on literal strings and temporary files. A dialog
// test sets the dialog's members as starting values and creates a driver before DoModal, because
// DoModal blocks until the dialog closes. The driver's callback works on the open window and has
// to end with a command that closes it. Afterwards the test reads the results from the dialog's
// members and from the calls the history recorded. The search tests need no dialog.
class FakeHistory : public INxdSearchHistory {
 public:
  std::map<CString, std::vector<CString>> stored;
  struct Added {
    CString name, text;
    std::vector<CString> entries;
    BOOL store;
  };
  std::vector<Added> added;
  void Load(LPCWSTR name, CStringArray& entries) override {
    // A name nobody stored gets an empty list from operator[], so Load then adds nothing.
    for (const CString& s : stored[name]) entries.Add(s);
  }
  // Records the call and copies the entries as they were handed in. Neither the entries nor the
  // stored lists change, so a later Load still returns what the test put in.
  void Add(LPCWSTR name, LPCWSTR text, CStringArray& entries, BOOL store) override {
    Added a{name, text, {}, store};
    for (INT_PTR i = 0; i < entries.GetSize(); i++) a.entries.push_back(entries[i]);
    added.push_back(a);
  }
};

CString Text(HWND dialog, int id) {
  // The zeroed buffer makes a missing control read as an empty text. Texts longer than 511
  // characters are cut.
  wchar_t buf[512] = {};
  ::GetDlgItemTextW(dialog, id, buf, 512);
  return buf;
}

vqtest::WindowQuery FindDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Find in Files";
  return q;
}

// In the first row the newest stored folder, C:\src\b, wins over C:\project, and "selected" wins
// over the stored "older". In the second row nothing is stored for the folder and no text is
// given, so C:\project and the newest find text, "last", are offered.
TEST(FindInFilesDialog, StoredFolderBeatsTheProjectFolderAndTheEditorTextBeatsTheHistory) {
  struct Case {
    std::vector<CString> folders, finds;
    CString initialText, expectedFolder, expectedFind;
  } cases[] = {
      // histories oldest first: the newest is offered
      {{L"C:\\src\\a", L"C:\\src\\b"}, {L"older"}, L"selected", L"C:\\src\\b", L"selected"},
      {{}, {L"older", L"last"}, L"", L"C:\\project", L"last"},
  };
  for (const Case& c : cases) {
    FakeHistory history;
    history.stored[L"FindFolder"] = c.folders;
    history.stored[L"FindList"] = c.finds;
    CDlgFindInFiles dialog(nullptr, &history);
    dialog.m_folder = L"C:\\project";
    dialog.m_findText = c.initialText;
    CString folder, find, types;
    bool subfolders = false;
    vqtest::DialogDriver driver(FindDialog(), [&](HWND w) {
      folder = Text(w, IDC_FIF_FOLDER);
      find = Text(w, IDC_FIF_FIND);
      types = Text(w, IDC_FIF_TYPES);
      subfolders = ::IsDlgButtonChecked(w, IDC_FIF_SUBFOLDERS) == BST_CHECKED;
      // Only the first row has an initial text, so the picture is taken once.
      if (!c.initialText.IsEmpty()) vqtest::CaptureWindowPng(w, viewtest::TestFolder() + L"nxd_find_in_files.png");
      ::PostMessageW(w, WM_COMMAND, IDC_FIF_CANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(c.expectedFolder, folder);
    EXPECT_EQ(c.expectedFind, find);
    // The test gives no file types, so this is the text the dialog fills in by itself.
    EXPECT_EQ(CString(L"*.xml;*.sxml;"), types);
    EXPECT_TRUE(subfolders);
    EXPECT_TRUE(history.added.empty()) << "Cancel leaves both histories unchanged";
    EXPECT_EQ(0, dialog.m_outputPane2);
  }
}

// One run makes two attempts: the first with an empty find text, which must be refused, the second
// with "gamma", which closes the dialog with IDOK.
TEST(FindInFilesDialog, AnEmptyFieldKeepsTheDialogOpenWithTheFocusOnIt) {
  FakeHistory history;
  history.stored[L"FindFolder"] = {L"C:\\src"};
  history.stored[L"FindList"] = {L"alpha", L"beta"};  // beta the newest
  CDlgFindInFiles dialog(nullptr, &history);
  HWND focusParent = nullptr;
  int focusId = 0;
  bool stayed = false;
  vqtest::DialogDriver driver(FindDialog(), [&](HWND w) {
    ::SetDlgItemTextW(w, IDC_FIF_FIND, L"");
    ::SendMessageW(w, WM_COMMAND, IDC_FIF_FIND_BUTTON, 0);
    // The button command was sent, not posted, so its handling is complete here and a dialog that
    // had closed would show as not visible.
    stayed = ::IsWindowVisible(w) != 0;
    HWND focus = ::GetFocus();
    // In a combo box the inner edit field has the focus while the control id belongs to its
    // parent. So when the focused window does not carry the id itself, the parent is looked at.
    focusParent = (focus && ::GetDlgCtrlID(focus) != IDC_FIF_FIND) ? ::GetParent(focus) : focus;
    focusId = ::GetDlgCtrlID(focusParent);
    ::SetDlgItemTextW(w, IDC_FIF_FIND, L"gamma");
    ::CheckDlgButton(w, IDC_FIF_PANE2, BST_CHECKED);
    ::CheckDlgButton(w, IDC_FIF_WHOLE_WORDS, BST_CHECKED);
    ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_TRUE(stayed);
  EXPECT_EQ(IDC_FIF_FIND, focusId) << "the focus is on the find text";
  EXPECT_EQ(CString(L"gamma"), dialog.m_findText);
  EXPECT_EQ(CString(L"C:\\src"), dialog.m_folder);
  EXPECT_EQ(1, dialog.m_outputPane2);
  EXPECT_EQ(1, dialog.m_wholeWords);
  EXPECT_EQ(0, dialog.m_matchCase);
  EXPECT_EQ(1, dialog.m_subfolders);
  // Exactly two entries also prove that the refused first attempt stored nothing. The find text is
  // added before the folder.
  ASSERT_EQ(2u, history.added.size());
  EXPECT_EQ(CString(L"FindList"), history.added[0].name);
  EXPECT_EQ(CString(L"gamma"), history.added[0].text);
  EXPECT_EQ((std::vector<CString>{L"alpha", L"beta"}), history.added[0].entries) << "handed back oldest first";
  EXPECT_TRUE(history.added[0].store);
  EXPECT_EQ(CString(L"FindFolder"), history.added[1].name);
  EXPECT_EQ(CString(L"C:\\src"), history.added[1].text);
}

}  // namespace

namespace {

// The dialog over the registry histories: what it stored is the newest entry.
TEST(FindInFilesDialog, TheRegistryHistoriesKeepTheNewTextsAsNewest) {
  NxdRegistrySearchHistory history;
  CDlgFindInFiles dialog(nullptr, &history);
  dialog.m_folder = L"C:\\src\\views";
  // The tick count makes the text differ from those of earlier runs, so an entry left in the
  // registry cannot satisfy the last check.
  const CString text = L"needle" + CString(std::to_wstring(::GetTickCount()).c_str());
  dialog.m_findText = text;
  vqtest::DialogDriver driver(FindDialog(), [&](HWND w) { ::PostMessageW(w, WM_COMMAND, IDC_FIF_FIND_BUTTON, 0); });
  ASSERT_EQ(IDOK, dialog.DoModal());
  CStringArray finds;
  history.Load(L"FindList", finds);
  // Has to stop the test on an empty list, since the next check would index entry -1.
  ASSERT_GT(finds.GetSize(), 0);
  EXPECT_EQ(text, finds[finds.GetSize() - 1]);
}

}  // namespace

// ---------------------------------------------------------------------------
// The search

namespace {

// Compares hits by their formatted text, so the tests also fix the format of the output line:
// "Find path(line):text".
std::vector<CString> Lines(const std::vector<NxdFindHitLine>& hits) {
  std::vector<CString> lines;
  for (const NxdFindHitLine& hit : hits) lines.push_back(hit.Format());
  return lines;
}

}  // namespace

// The expected value is the zero-based position of the match, or -1 for none. In "variable var;"
// the first "var" is only part of a word, so the search has to go on past it to position 9.
TEST(FindInFilesSearch, WordsCaseAndTheFileTypes) {
  struct Case {
    LPCWSTR line, text;
    BOOL matchCase, wholeWords;
    int at;
  } const cases[] = {
      {L"var variable;", L"var", FALSE, TRUE, 0},
      // A part of a word first, the whole word later in the line.
      {L"variable var;", L"var", FALSE, TRUE, 9},
      {L"variable;", L"var", FALSE, TRUE, -1},
      {L"my-var x", L"var", FALSE, TRUE, -1},   // the hyphen joins words
      {L"my_var x", L"var", FALSE, TRUE, -1},   // so does the underscore
      {L"(var)", L"var", FALSE, TRUE, 1},
      {L"f(\"VAR\")", L"var", FALSE, TRUE, 3},
      {L"f(\"VAR\")", L"var", TRUE, TRUE, -1},
      {L"Variable", L"var", FALSE, FALSE, 0},
      {L"Variable", L"var", TRUE, FALSE, -1},
      {L"", L"var", FALSE, FALSE, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.at, NxdFindInLine(c.line, c.text, c.matchCase, c.wholeWords)) << (LPCWSTR)c.line;

  // The pattern for all files becomes an empty filter, which the listing takes as every type.
  // Other patterns lose the star and dot, and a trailing semicolon adds no empty type.
  EXPECT_EQ(CString(), NxdFindFileTypes(L"*.*"));
  EXPECT_EQ(CString(L"xml"), NxdFindFileTypes(L"*.xml;"));
  EXPECT_EQ(CString(L"xml;sxml"), NxdFindFileTypes(L"*.xml;*.sxml;"));
  EXPECT_EQ(CString(L"js"), NxdFindFileTypes(L"*.js"));
}

TEST(FindInFilesSearch, FormLinesAreCountedWithoutTheScriptSection) {
  shelltest::TempFolder folder(L"nxd_fif_search");
  // Lines 3 to 5 are the script section; line 8 holds an empty script element.
  shelltest::WriteBytes(folder.path() / L"form.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                        "<Window>\r\n"
                        "<Script><![CDATA[var a; // target\r\n"
                        "var target = 1;\r\n"
                        "]]></Script>\r\n"
                        "<Form Id=\"f\"/>\r\n"
                        "<Static Text=\"target\"/>\r\n"
                        "<Script></Script>\r\n"
                        "\r\n"
                        "<Edit Id=\"target\"/>\r\n"
                        "</Window>");
  // The same lines in a file that is not a form are counted as they stand.
  shelltest::WriteBytes(folder.path() / L"notes.txt", "x\ntarget\n\ntarget");
  NxdFindRequest request;
  request.findText = L"target";
  std::vector<NxdFindHitLine> hits;
  CString form = (folder.path() / L"form.xml").wstring().c_str();
  ASSERT_EQ(4, NxdSearchFile(form, request, hits));
  const std::vector<CString> expected = {
      L"Find " + form + L"(1,3):<Script><![CDATA[var a; // target",
      L"Find " + form + L"(2,4):var target = 1;",
      L"Find " + form + L"(4):<Static Text=\"target\"/>",
      L"Find " + form + L"(6):<Edit Id=\"target\"/>",
  };
  EXPECT_EQ(expected, Lines(hits));

  hits.clear();
  CString notes = (folder.path() / L"notes.txt").wstring().c_str();
  // Lines ending in a bare line feed are counted, the empty third line included, and the last line
  // is searched though no line end follows it.
  ASSERT_EQ(2, NxdSearchFile(notes, request, hits));
  EXPECT_EQ((std::vector<CString>{L"Find " + notes + L"(2):target", L"Find " + notes + L"(4):target"}), Lines(hits));
  // A file that cannot be opened gives -1, which keeps it apart from a file without hits, 0.
  EXPECT_EQ(-1, NxdSearchFile((folder.path() / L"missing.xml").wstring().c_str(), request, hits));
}

TEST(FindInFilesSearch, TheFileListFollowsTypesAndSubfolders) {
  shelltest::TempFolder folder(L"nxd_fif_list");
  for (const wchar_t* name : {L"a.xml", L"b.js", L"c.txt", L"sub\\d.xml", L"sub\\e.js"})
    shelltest::WriteBytes(folder.path() / name, "x");
  // Returns the paths relative to the test folder and sorted, so the checks do not depend on the
  // order in which the files are found.
  auto names = [&](LPCWSTR types, BOOL subfolders) {
    std::vector<std::wstring> out;
    for (const CString& path : NxdListFindFiles(folder.str().c_str(), types, subfolders))
      out.push_back(std::filesystem::path((LPCWSTR)path).lexically_relative(folder.path()).wstring());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ((std::vector<std::wstring>{L"a.xml", L"sub\\d.xml"}), names(NxdFindFileTypes(L"*.xml;"), TRUE));
  EXPECT_EQ((std::vector<std::wstring>{L"a.xml", L"b.js"}), names(NxdFindFileTypes(L"*.xml;*.js"), FALSE));
  EXPECT_EQ((std::vector<std::wstring>{L"a.xml", L"b.js", L"c.txt", L"sub\\d.xml", L"sub\\e.js"}),
            names(NxdFindFileTypes(L"*.*"), TRUE));
  EXPECT_TRUE(names(L"xml", FALSE).size() == 1);
  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(NxdListFindFiles((folder.path() / L"none").wstring().c_str(), L"", TRUE).empty());
}
