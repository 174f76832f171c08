// The Subversion adaptor's dialogs under Xvfb, driven by messages: the
// history of a live svn log in the list-view tree (its rows, messages,
// context menus, Get Revision and both comparisons through the comparison
// program's recorder), the Check In dialog's "Differences.." and theme, and
// the repository browser: working folders inherited from a mapped ancestor,
// credentials lent to the adaptor and given back, Set Working Folder and Get
// Last Version, another repository refused, folders made and deleted, and
// the URL picker of the Import dialog; names with blanks, Korean letters and
// a leading "-" through add, check-out, check-in, update, history and
// comparison. Screenshots of the history and the browser go to the
// program's folder.
#include "SvnAdaptor.h"
#include "SvnResource.h"
#include "ScmCommandLine.h"
#include "ScmRegistry.h"
#include "svn_test_support.h"

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <tk/toolkit.h>

#include <functional>
#include <memory>
#include <string>

using namespace svntest;

namespace {

// Four contents of forms\main.xml, each one line longer than the one before. The history test
// compares file bytes with them to tell which revision Get Revision or a comparison copy
// delivered. The comparison is exact, so a change of line ends would show up as a failure too.
const char kRevision1[] = "<Form id=\"main\">\n</Form>\n";
const char kRevision2[] = "<Form id=\"main\">\n  <Button/>\n</Form>\n";
const char kRevision3[] = "<Form id=\"main\">\n  <Button/>\n  <Edit/>\n</Form>\n";
const char kRevision4[] = "<Form id=\"main\">\n  <Button/>\n  <Edit/>\n  <Grid/>\n</Form>\n";
// How long the shell's dialogs are waited for, counted by a WaitClock.
const DWORD kDialogWaitMs = 20000;

// Helpers shared by the dialog tests. The dialogs are modal: a call such as ShowHistory or
// RunClient returns after its dialog has closed. So a test first registers a handler with OnWindow
// or one of the Answer functions, then makes the call. The handler reads the controls into the
// test's local strings and closes the dialog, and the expectations are checked afterwards.
class SvnDialogTest : public SvnTest {
 protected:
  static void SelectRows(HWND list, std::initializer_list<int> rows) { scmtest::SelectListRows(list, rows); }
  static int RowOf(HWND list, const std::wstring& label) { return scmtest::ListRowOf(list, label); }
  // Column 0 is the row's label, higher numbers are the subitems. The buffer starts out zeroed, so
  // a cell without text yields an empty string; text beyond 511 characters is cut.
  static std::wstring Cell(HWND list, int row, int column) {
    wchar_t text[512] = {};
    ListView_GetItemText(list, row, column, text, 512);
    return text;
  }
  static std::wstring ItemText(HWND tree, HTREEITEM item) { return scmtest::TreeItemText(tree, item); }
  // A null parent searches the items at the top level. The text must match exactly, and the result
  // is null when no item on that level has it; deeper levels are not searched.
  static HTREEITEM Child(HWND tree, HTREEITEM parent, const std::wstring& text) {
    for (HTREEITEM item = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); item;
         item = TreeView_GetNextSibling(tree, item))
      if (text == ItemText(tree, item)) return item;
    return nullptr;
  }
  // Joins the direct children in the tree's order with "|" after each, so a root with lib and proj
  // gives "lib|proj|" and an item without children gives an empty string.
  static std::wstring Children(HWND tree, HTREEITEM parent) {
    std::wstring all;
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item))
      all += ItemText(tree, item) + L"|";
    return all;
  }
  // The context menu that WM_CONTEXTMENU over the control opens: its items
  // ("" for a separator), "|" after each; "none" when no menu opens.
  static std::wstring ContextMenu(HWND dialog, HWND over) {
    std::wstring shown = L"none";
    // The reader has to be scheduled before WM_CONTEXTMENU is sent: an open menu runs its own
    // modal loop inside SendMessageW, and the delayed call runs from that loop. If no menu window
    // exists by then, the text stays "none".
    vqtest::CallLater(300, [&shown] {
      // "#32768" is the system's window class for popup menus, and MN_GETHMENU asks such a window
      // for the menu handle it shows.
      vqtest::WindowQuery popup;
      popup.className = L"#32768";
      HWND window = vqtest::FindWindowBy(popup);
      if (!window) return;
      HMENU menu = (HMENU)SendMessageW(window, MN_GETHMENU, 0, 0);
      shown.clear();
      // A separator has no text, so it adds a bare "|". "Get Revision||Show Difference|" therefore
      // means two commands with a separator between them.
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
        shown += text;
        shown += L"|";
      }
      // Closes the menu without choosing a command. This ends the menu's modal loop, and the
      // SendMessageW below can return.
      EndMenu();
    });
    // WM_CONTEXTMENU carries screen coordinates, hence the window rectangle; the point lies 20
    // pixels inside the control's upper left corner.
    RECT r;
    GetWindowRect(over, &r);
    SendMessageW(dialog, WM_CONTEXTMENU, (WPARAM)over, MAKELPARAM(r.left + 20, r.top + 20));
    // When no menu opens, SendMessageW returns at once while the reader is still pending. Pumping
    // for 400 ms, longer than its 300 ms delay, lets it run before the local string it refers to
    // goes out of scope.
    vqtest::PumpFor(400);
    return shown;
  }
  // Picks folder in the shell's folder dialog that opens next (found by its
  // tree, as its caption is in the system's language). The dialog fills its
  // tree while it starts: the selection is repeated until the tree shows it.
  static void AnswerFolderDialog(const CString& folder) {
    auto clock = std::make_shared<vqtest::WaitClock>();
    // The function holds a shared pointer to itself so that it can schedule itself again after
    // this call has returned. Emptying it at the end of the wait breaks that cycle; otherwise the
    // function and its clock would never be freed.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [folder, clock, poll] {
      HWND tree = nullptr;
      HWND box = FolderDialog(&tree);
      // TRUE as the first parameter says that the second one is a path and not an item list. The
      // message may arrive before the tree is filled, so OK is clicked only after the selected
      // item shows the last part of the path.
      if (box) SendMessageW(box, BFFM_SETSELECTIONW, TRUE, (LPARAM)folder.GetString());
      if (box && ItemText(tree, TreeView_GetSelection(tree)) == std::wstring(ScmNamePart(folder))) {
        Click(box, IDOK);
      } else if (clock->Tick() < kDialogWaitMs) {
        vqtest::CallLater(100, *poll);
        return;
      } else if (box) {
        // After the time-out the dialog is cancelled, because an open modal dialog would keep the
        // test from going on. If no dialog was ever found, the polling just ends.
        Click(box, IDCANCEL);
      }
      *poll = nullptr;
    };
    vqtest::CallLater(50, *poll);
  }
  // Opens path in the file dialog that opens next (found by its file-name
  // box, as its caption is in the system's language), or cancels it after
  // the time-out.
  static void AnswerFileDialog(const CString& path) {
    auto clock = std::make_shared<vqtest::WaitClock>();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [path, clock, poll] {
      HWND box = nullptr;
      // The dialogs run on the test's own thread, so its top-level windows are enough to search.
      // The callback leaves box null when none of them has a file-name box.
      EnumThreadWindows(GetCurrentThreadId(), DialogWithNameBox, (LPARAM)&box);
      if (!box && clock->Tick() < kDialogWaitMs) {
        vqtest::CallLater(100, *poll);
        return;
      }
      if (box) {
        // The file-name box is either the combo box cmb13 or the edit control edt1, depending on
        // the dialog's style. The combo box is preferred when both are present.
        HWND name = GetDlgItem(box, cmb13) ? GetDlgItem(box, cmb13) : GetDlgItem(box, edt1);
        SetWindowTextW(name, path);
        Click(box, IDOK);
      }
      *poll = nullptr;
    };
    vqtest::CallLater(50, *poll);
  }
  // Enumeration callback: TRUE goes on to the next window, FALSE stops at the first match, whose
  // handle is stored through found. Hidden windows are passed over.
  static BOOL CALLBACK DialogWithNameBox(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || (!GetDlgItem(window, cmb13) && !GetDlgItem(window, edt1))) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static BOOL CALLBACK TreeOf(HWND window, LPARAM found) {
    if (vqtest::ClassOf(window) != L"SysTreeView32") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static BOOL CALLBACK DialogWithTree(HWND window, LPARAM found) {
    // The repository browser has a tree of its own and is open while the folder dialog runs, so it
    // is ruled out by its caption "SVN".
    if (!IsWindowVisible(window) || vqtest::WindowText(window) == L"SVN") return TRUE;
    HWND tree = nullptr;
    EnumChildWindows(window, TreeOf, (LPARAM)&tree);
    if (!tree) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  // Returns null and leaves *tree untouched when no folder dialog is open, so the caller has to
  // initialise *tree. The second enumeration is needed because DialogWithTree reports the dialog
  // and not the tree it found in it.
  static HWND FolderDialog(HWND* tree) {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), DialogWithTree, (LPARAM)&found);
    if (found) EnumChildWindows(found, TreeOf, (LPARAM)tree);
    return found;
  }
  // Runs fn from the running message loop once cond holds, or once the
  // loops waited timeoutMs (a WaitClock: svn runs on this thread in between).
  static void WhenTrue(std::function<bool()> cond, std::function<void()> fn, DWORD timeoutMs) {
    // The steps run after WhenTrue has returned, so whatever cond and fn refer to must live until
    // then. The condition is tested before the clock, and fn runs after a time-out as well. A
    // handler that closes its dialog in fn therefore closes it in both cases, and the expectations
    // then show what was missing.
    auto clock = std::make_shared<vqtest::WaitClock>();
    auto step = std::make_shared<std::function<void()>>();
    *step = [cond, fn, clock, timeoutMs, step] {
      if (cond() || clock->Tick() > timeoutMs) {
        fn();
        *step = nullptr;
        return;
      }
      vqtest::CallLater(50, *step);
    };
    vqtest::CallLater(50, *step);
  }
  static CString Screenshot(LPCWSTR name) { return ScmHostProgramFolder() + name; }
  static CString StandinFile(LPCWSTR name) { return scmpeers::StandinDir().c_str() + CString(L"\\") + name; }
  // Stores a working folder the way the browser looks it up: under the repository's own WorkDir
  // key, with the folder's URL as the value name and the local path as its data. The tests call it
  // before the browser opens, which saves them the folder dialog.
  static void MapFolder(const CString& url, const CString& folder) {
    CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + Root() + L"\\WorkDir", TRUE);
    WriteRegString(key, REG_SZ, url, folder);
  }
};

TEST_F(SvnDialogTest, TheHistoryShowsALiveLogWithItsChangedPaths) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString main = project + L"\\forms\\main.xml";
  // The expected log is compared as a whole, so lines left by an earlier comparison must not be in
  // it.
  DeleteFileW(StandinFile(L"winmerge.log"));
  vqtest::MessageBoxAnswerer boxes(IDOK);
  DialogWatchdog watchdog(120000);
  std::wstring rows, cells, korean, empty, afterHead, menus, log;
  std::string atRevision2, compared, atHead;
  // The caption is matched with its trailing blank. The handler works through the open dialog step
  // by step, and the order matters: the steps change the working file and the recorder's log, and
  // the later ones build on that.
  OnWindow(L"history of '" + std::wstring(Root()) + L"/proj/forms/main.xml' ", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SVN_LIST);
    rows = ListRows(list);
    // Row 0 is HEAD and rows 1 to 4 hold revisions 4 to 1, newest first. The columns taken here
    // are the action, the author and the comment.
    for (int row = 1; row <= 4; ++row)
      cells += Cell(list, row, 1) + L"," + Cell(list, row, 2) + L"," + Cell(list, row, 4) + L"|";
    SelectRows(list, {RowOf(list, L"4")});
    korean = Text(dialog, IDC_SVN_COMMENT);
    SelectRows(list, {RowOf(list, L"3")});
    empty = Text(dialog, IDC_SVN_COMMENT);
    // The selection before this one was revision 3, whose comment reads "no message". Finding the
    // same text again after selecting HEAD shows that this row does not replace it.
    SelectRows(list, {0});
    afterHead = Text(dialog, IDC_SVN_COMMENT);
    // The menu depends on how many rows are selected: one row offers Get Revision and Show
    // Difference, two rows offer the comparison alone, and three rows open no menu.
    SelectRows(list, {1});
    menus = ContextMenu(dialog, list) + L" / ";
    SelectRows(list, {1, 3});
    menus += ContextMenu(dialog, list) + L" / ";
    SelectRows(list, {1, 2, 3});
    menus += ContextMenu(dialog, list);

    // Get Revision brings the working file to the chosen revision.
    SelectRows(list, {RowOf(list, L"2")});
    // SendMessageW returns once the command has been carried out, message box included, so the
    // file can be read right away.
    SendMessageW(dialog, WM_COMMAND, ID_SVN_GET_REVISION, 0);
    atRevision2 = FileBytes(main);
    // One row: the working file against that revision; two rows: the two revisions.
    SelectRows(list, {RowOf(list, L"3")});
    SendMessageW(dialog, WM_COMMAND, ID_SVN_SHOW_DIFFERENCE, 0);
    // The rows are selected as 4 and 1, and the newer revision is expected as the first file of
    // the comparison: R4_main.xml, then R1_main.xml.
    SelectRows(list, {RowOf(list, L"4"), RowOf(list, L"1")});
    SendMessageW(dialog, WM_COMMAND, ID_SVN_SHOW_DIFFERENCE, 0);
    compared = FileBytes(StandinFile(L"winmerge.log"));
    // Row 0 brings the working file back to the newest revision. The status check at the end needs
    // this, as does the comparison of the bytes with kRevision4.
    SelectRows(list, {0});
    SendMessageW(dialog, WM_COMMAND, ID_SVN_GET_REVISION, 0);
    atHead = FileBytes(main);
    // A copy that cannot be made (a folder holds its name) is reported.
    CString blocked = project + L"\\forms\\Diff_main.xml";
    CreateDirectoryW(blocked, nullptr);
    SelectRows(list, {RowOf(list, L"3")});
    SendMessageW(dialog, WM_COMMAND, ID_SVN_SHOW_DIFFERENCE, 0);
    RemoveTree(blocked);

    // Revision 4 has the two-line Korean comment, so the picture shows how the dialog draws it.
    // The short pumping before the capture lets pending paint messages through.
    SelectRows(list, {RowOf(list, L"4")});
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, Screenshot(L"scm_svn_history.png").GetString());
    Click(dialog, IDOK);
  });
  CString message;
  EXPECT_EQ(1, a->ShowHistory(main, &message));
  EXPECT_FALSE(watchdog.Fired());
  // The output of svn log is handed on in message. The Korean words are the heading of the changed
  // paths, which shows that the log was taken with -v and in that language.
  EXPECT_NE(-1, message.Find(L"변경된 경로:")) << message.GetString();
  EXPECT_EQ(L"HEAD|4|3|2|1|", rows) << "HEAD expanded with every revision";
  EXPECT_EQ(L"Modified,alice,한글 설명\r\nsecond line|Modified,bob,no message|Modified,alice,Second revision|"
            L"Added,alice,Create Project - proj|",
            cells);
  EXPECT_EQ(L"한글 설명\r\nsecond line", korean);
  EXPECT_EQ(L"no message", empty);
  EXPECT_EQ(L"no message", afterHead) << "the HEAD row leaves the comment as it is";
  EXPECT_EQ(L"Get Revision||Show Difference| / Show Difference| / none", menus);
  EXPECT_EQ(kRevision2, atRevision2);
  EXPECT_EQ(kRevision4, atHead);
  // Two boxes come from Get Revision and one from the blocked copy; the two successful comparisons
  // show none. The assertion stops the test here if the count differs, because the lines below
  // index into the list.
  ASSERT_EQ(3, boxes.Count());
  EXPECT_EQ(L"Success GetRevision: \r\n[2: /proj/forms/main.xml]", boxes.Answered()[0].text);
  EXPECT_EQ(L"Success GetRevision: \r\n[HEAD: /proj/forms/main.xml]", boxes.Answered()[1].text);
  EXPECT_EQ(L"Fail ShowDifferences: \r\n[\r\nShow Differences Error : Failed  to create the Temporary File]",
            boxes.Answered()[2].text);
  // The comparison program saw the working file against revision 3, then revisions 4 and 1.
  CString forms = project + L"\\forms\\";
  // The recorder writes one line for each start: every argument in quotes with a blank after it,
  // the program first. The working file or the newer revision is the first file, the fetched copy
  // the second.
  std::string expected = "\"" + std::string(CStringA(ProgramFolder() + L"tests\\WinMerge320U.exe")) + "\" \"" +
                         std::string(CStringA(main)) + "\" \"" + std::string(CStringA(forms + L"Diff_main.xml")) +
                         "\" \n\"" + std::string(CStringA(ProgramFolder() + L"tests\\WinMerge320U.exe")) + "\" \"" +
                         std::string(CStringA(forms + L"R4_main.xml")) + "\" \"" +
                         std::string(CStringA(forms + L"R1_main.xml")) + "\" \n";
  EXPECT_EQ(expected, compared);
  EXPECT_EQ(kRevision3, FileBytes(StandinFile(L"winmerge-1-2.txt")));
  EXPECT_EQ(kRevision4, FileBytes(StandinFile(L"winmerge-2-1.txt")));
  EXPECT_EQ(kRevision1, FileBytes(StandinFile(L"winmerge-2-2.txt")));
  // The copies are gone and nothing of them is left scheduled.
  for (LPCWSTR copy : {L"Diff_main.xml", L"R4_main.xml", L"R1_main.xml"}) EXPECT_FALSE(ScmFileExists(forms + copy));
  // svn status lists modified and unversioned files, so an empty answer means that main.xml equals
  // its base again and no copy was left in the folder.
  EXPECT_STREQ(L"", HostSvn(L"status " + ScmQuoteArg(project + L"\\forms")));
}

TEST_F(SvnDialogTest, AHistoryInAnotherLanguageShowsTheHeadRowAlone) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  // Switches svn's messages to English for this test. The variable belongs to the whole process,
  // so it is removed after the call; otherwise later tests, which look for Korean headings, would
  // run with it too.
  SetEnvironmentVariableW(L"QZ_RELAY_LC_MESSAGES", L"C.UTF-8");
  DialogWatchdog watchdog;
  std::wstring rows;
  OnWindow(L"history of '" + std::wstring(Root()) + L"/proj/readme.txt' ", [&rows](HWND dialog) {
    rows = ListRows(GetDlgItem(dialog, IDC_SVN_LIST));
    Click(dialog, IDOK);
  });
  CString message;
  EXPECT_EQ(1, a->ShowHistory(project + L"\\readme.txt", &message));
  SetEnvironmentVariableW(L"QZ_RELAY_LC_MESSAGES", nullptr);
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_NE(-1, message.Find(L"Changed paths:")) << message.GetString();
  // The log itself arrived, as its English heading above shows, but no revision rows are made from
  // it. The call still reports success with 1.
  EXPECT_EQ(L"HEAD|", rows);
}

TEST_F(SvnDialogTest, CheckInComparesOnlyWhileItListsOneFile) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString one = CommittedFile(L"one.txt", "one\n"), two = CommittedFile(L"two.txt", "two\n");
  for (const CString& f : {one, two}) HostSvn(L"lock " + ScmQuoteArg(f));
  WriteFileText(one, "one changed\n");
  DeleteFileW(StandinFile(L"winmerge.log"));
  // The style set here differs from the one expected while the dialog is open. That way the test
  // can tell that the dialog switches to the flat style and afterwards restores what it found, not
  // some default.
  XTThemeManager().SetThemeStyle(TK_THEME_OFFICE);
  DialogWatchdog watchdog;
  // The start values are the opposite of what is expected: FALSE for a button that must be
  // enabled, TRUE for one that must be disabled, and -1 for the style. A handler that never ran
  // therefore fails the test.
  BOOL single = FALSE, pair = TRUE;
  int styleWhileOpen = -1;
  OnWindow(L"Check In", [&](HWND dialog) {
    styleWhileOpen = XTThemeManager().GetThemeStyle();
    single = IsWindowEnabled(GetDlgItem(dialog, IDC_SVN_DIFFERENCES));
    Click(dialog, IDC_SVN_DIFFERENCES);
    Click(dialog, IDCANCEL);
  });
  CStringArray paths;
  CString message;
  // 2 is the result of a cancelled dialog. Nothing is committed, so one.txt keeps its change and
  // its lock for the second half of the test.
  EXPECT_EQ(2, a->CheckIn(&One(paths, one), &message, 0, 1));
  EXPECT_TRUE(single);
  EXPECT_EQ(TK_THEME_FLAT, styleWhileOpen);
  EXPECT_EQ(TK_THEME_OFFICE, XTThemeManager().GetThemeStyle()) << "the designer's style after the dialog";
  // The compare program may still be writing its log on a loaded machine.
  std::string compared;
  vqtest::PumpUntil([&] {
    compared = FileBytes(StandinFile(L"winmerge.log"));
    return compared.find(std::string(CStringA(project + L"\\Diff_one.txt"))) != std::string::npos;
  }, 10000);
  EXPECT_NE(std::string::npos, compared.find(std::string(CStringA(project + L"\\Diff_one.txt")))) << compared;
  // The first file of the comparison is the working file with its change, the second the committed
  // text.
  EXPECT_EQ("one changed\n", FileBytes(StandinFile(L"winmerge-1-1.txt")));
  EXPECT_EQ("one\n", FileBytes(StandinFile(L"winmerge-1-2.txt")));

  OnWindow(L"Check In", [&](HWND dialog) {
    SelectRows(GetDlgItem(dialog, IDC_SVN_LIST), {1});
    pair = IsWindowEnabled(GetDlgItem(dialog, IDC_SVN_DIFFERENCES));
    Click(dialog, IDCANCEL);
  });
  paths.Add(two);
  EXPECT_EQ(2, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_FALSE(pair) << "two rows keep Differences.. disabled whatever is selected";
  EXPECT_FALSE(watchdog.Fired());
  // Both check-ins were cancelled, so no commit has released the locks taken at the start.
  for (const CString& f : {one, two}) HostSvn(L"unlock " + ScmQuoteArg(f));
}

TEST_F(SvnDialogTest, TheBrowserInheritsWorkingFoldersAndLendsItsCredentials) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  // Only proj is mapped. Selecting forms below it must show the same folder with "\forms"
  // appended, which is how inheritance from the nearest mapped ancestor becomes visible.
  MapFolder(Root() + L"/proj", project);
  // The adaptor works as bob; the browser connects as alice.
  a->CurrentUser = scmpeers::kBob;
  a->CurrentPassword = scmpeers::kBobPassword;
  DialogWatchdog watchdog(150000);
  std::wstring top, shownFolders, files, cells, menus, lockedBy, adaptorDuring, output, selectText;
  OnWindow(L"SVN", [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_SVN_TREE), list = GetDlgItem(dialog, IDC_SVN_FILES);
    // The tree is filled after the dialog has opened. Three items are the root, lib and proj, the
    // least the steps below need.
    vqtest::PumpUntil([tree] { return TreeView_GetCount(tree) >= 3; }, 30000);
    HTREEITEM root = TreeView_GetRoot(tree);
    top = ItemText(tree, root) + L"|" + Children(tree, root);
    menus = ContextMenu(dialog, tree) + L" / " + ContextMenu(dialog, list);
    // Connect as alice, with her stored credentials.
    OnWindow(L"Authentication", [](HWND connect) { Click(connect, IDOK); });
    Click(dialog, IDC_SVN_CONNECT);
    // The root is read again because connecting may rebuild the tree, and the handle taken before
    // would then be stale.
    root = TreeView_GetRoot(tree);
    HTREEITEM proj = Child(tree, root, L"proj");
    TreeView_SelectItem(tree, proj);
    shownFolders = Text(dialog, IDC_SVN_WORKING_FOLDER) + L"|";
    files = ListRows(list);
    TreeView_SelectItem(tree, Child(tree, proj, L"forms"));
    shownFolders += Text(dialog, IDC_SVN_WORKING_FOLDER);
    files += L" / " + ListRows(list);

    // Check Out of the selected file runs with the browser's credentials.
    SelectRows(list, {0});
    OnWindow(L"Check Out", [&adaptorDuring, a](HWND checkOut) {
      // Read while the Check Out dialog is open, that is in the middle of the operation; after it
      // the adaptor has its own user back.
      adaptorDuring = std::wstring(a->CurrentUser);
      Click(checkOut, IDOK);
    });
    Click(dialog, IDC_SVN_CHECK_OUT);
    lockedBy = Cell(list, 0, 1);
    output = Text(dialog, IDC_SVN_OUTPUT);
    // The third column must be empty. Of the fourth only the length is compared, 19 characters, as
    // its text differs from run to run.
    cells = Cell(list, 0, 0) + L"," + Cell(list, 0, 2) + L"," + std::to_wstring(Cell(list, 0, 3).size());
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, Screenshot(L"scm_svn_browser.png").GetString());
    // A failing operation gives the adaptor its own credentials back too.
    SelectRows(list, {0});
    OnWindow(L"Check Out", [](HWND checkOut) { Click(checkOut, IDOK); });
    Click(dialog, IDC_SVN_CHECK_OUT);
    // Index -1 addresses all rows at once and clears their selection. Check In then finds no file
    // and writes a request to the output box instead of opening its dialog.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    Click(dialog, IDC_SVN_CHECK_IN);
    selectText = Text(dialog, IDC_SVN_OUTPUT);
    SelectRows(list, {0});
    // Gives alice's lock back; the last check of the test looks for an empty lock owner.
    OnWindow(L"Undo CheckOut", [](HWND undo) { Click(undo, IDOK); });
    Click(dialog, IDC_SVN_UNDO_CHECK_OUT);
    Click(dialog, IDC_SVN_CLOSE);
  });
  CString message;
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(std::wstring(Root()) + L"|lib|proj|", top);
  EXPECT_EQ(L"Set Working Folder||Get Last Version||Create Folder|Delete Folder| / none", menus)
      << "the file list has no menu without a working folder";
  EXPECT_EQ(L"Working Folder: " + std::wstring(project) + L"|Working Folder: " + std::wstring(project) + L"\\forms",
            shownFolders);
  EXPECT_NE(std::wstring::npos, files.find(L"readme.txt|")) << files;
  EXPECT_NE(std::wstring::npos, files.find(L" / main.xml|")) << files;
  EXPECT_EQ(L"alice", adaptorDuring);
  EXPECT_EQ(L"alice", lockedBy);
  EXPECT_NE(std::wstring::npos, output.find(L"main.xml")) << output;
  EXPECT_EQ(L"main.xml,,19", cells);
  EXPECT_EQ(L"Select the file to CheckIn.", selectText);
  // These two fields were set by the test before the browser opened, so they must hold bob's
  // values again after all the borrowed operations, the failed one included.
  EXPECT_STREQ(L"bob", a->CurrentUser) << "the adaptor's own credentials are back";
  EXPECT_STREQ(scmpeers::kBobPassword, a->CurrentPassword);
  EXPECT_STREQ(L"", InfoField(project + L"\\forms\\main.xml", L"잠금 생성자: ")) << "undone";
}

TEST_F(SvnDialogTest, TheBrowsersGetLastVersionReportsAConflictAsAnUpdateError) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  MapFolder(Root() + L"/proj", project);
  // bob commits a change of a file that alice has changed too.
  CString name = Unique(L"shared") + L".txt";
  CString mine = CommittedFile(name, "first\n");
  // The order makes the conflict: bob checks out after "first" has been committed, then commits
  // "theirs". Alice's working copy is still based on "first" when the same line becomes "mine", so
  // the update cannot merge the two changes.
  CString other = CheckOutProject(work + L"other", scmpeers::kBob);
  WriteFileText(other + L"\\" + name, "theirs\n");
  HostSvn(L"commit -m theirs " + ScmQuoteArg(other + L"\\" + name), scmpeers::kBob, scmpeers::kBobPassword);
  WriteFileText(mine, "mine\n");
  DialogWatchdog watchdog(90000);
  std::wstring output;
  OnWindow(L"SVN", [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_SVN_TREE), list = GetDlgItem(dialog, IDC_SVN_FILES);
    vqtest::PumpUntil([tree] { return TreeView_GetCount(tree) >= 3; }, 30000);
    TreeView_SelectItem(tree, Child(tree, TreeView_GetRoot(tree), L"proj"));
    SelectRows(list, {RowOf(list, std::wstring(name))});
    SendMessageW(dialog, WM_COMMAND, ID_SVN_MENU_GET_LAST_VERSION, 0);
    output = Text(dialog, IDC_SVN_OUTPUT);
    Click(dialog, IDC_SVN_CLOSE);
  });
  CString message;
  // RunClient returns 1 although the update failed; the failure is reported in the browser's
  // output box, which the checks below read.
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_NE(std::wstring::npos, output.find(L"Update error")) << output;
  EXPECT_NE(std::wstring::npos, output.find(std::wstring(mine))) << output;
}

TEST_F(SvnDialogTest, TheBrowserAddsAFileFromElsewhereAndRemovesItAgain) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  MapFolder(Root() + L"/proj", project);
  CString name = Unique(L"added") + L".txt";
  CString outside = work + L"elsewhere";
  CreateDirectoryW(outside, nullptr);
  outside += L"\\" + name;
  WriteFileText(outside, "brought in\n");
  DialogWatchdog watchdog(120000);
  std::wstring added, rows, again, field, removed, rowsAfter;
  OnWindow(L"SVN", [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_SVN_TREE), list = GetDlgItem(dialog, IDC_SVN_FILES);
    vqtest::PumpUntil([tree] { return TreeView_GetCount(tree) >= 3; }, 30000);
    TreeView_SelectItem(tree, Child(tree, TreeView_GetRoot(tree), L"proj"));
    // A file from another folder is copied into the working folder, added and committed.
    AnswerFileDialog(outside);
    Click(dialog, IDC_SVN_ADD);
    added = Text(dialog, IDC_SVN_OUTPUT);
    rows = ListRows(list);
    // The same name again is refused before anything is copied.
    AnswerFileDialog(outside);
    Click(dialog, IDC_SVN_ADD);
    again = Text(dialog, IDC_SVN_OUTPUT);
    // Remove: the dialog offers the selected file; the deletion is committed.
    SelectRows(list, {RowOf(list, std::wstring(name))});
    OnWindow(L"Remove from Source Control", [&field](HWND remove) {
      field = Text(remove, IDC_SVN_REMOVE_ITEM);
      Click(remove, IDOK);
    });
    Click(dialog, IDC_SVN_REMOVE);
    removed = Text(dialog, IDC_SVN_OUTPUT);
    rowsAfter = ListRows(list);
    Click(dialog, IDC_SVN_CLOSE);
  });
  CString message;
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_FALSE(watchdog.Fired());
  // svn starts its error lines with "svn: ", so the absence of that text stands for a successful
  // add and, further down, a successful removal.
  EXPECT_EQ(std::wstring::npos, added.find(L"svn: ")) << added;
  EXPECT_NE(std::wstring::npos, rows.find(std::wstring(name) + L"|")) << rows;
  EXPECT_EQ(L"A file named [" + std::wstring(name) + L"] already exists!", again);
  EXPECT_EQ(std::wstring(name), field);
  EXPECT_EQ(std::wstring::npos, removed.find(L"svn: ")) << removed;
  EXPECT_EQ(std::wstring::npos, rowsAfter.find(std::wstring(name) + L"|")) << rowsAfter;
  EXPECT_FALSE(ScmFileExists(project + L"\\" + name)) << "the local file is deleted";
  EXPECT_TRUE(ScmFileExists(outside)) << "the file it came from stays";
  // Adding and removing are committed separately, so the two newest revisions of proj are expected
  // to hold one "A" and one "D" line for the file.
  CString log = HostSvn(L"log -v -l 2 " + ScmQuoteArg(Root() + L"/proj"));
  EXPECT_NE(-1, log.Find(L"A /proj/" + name)) << log.GetString();
  EXPECT_NE(-1, log.Find(L"D /proj/" + name)) << log.GetString();
}

TEST_F(SvnDialogTest, SetWorkingFolderMapsAFolderGetLastVersionFillsItAndAnotherRepositoryIsRefused) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  // The shell's folder dialog picks folders of drive C: by path.
  CString base = L"C:\\" + Unique(L"vqsvn") + L"\\";
  CreateDirectoryW(base, nullptr);
  CString empty = base + L"libwc", other = base + L"otherwc";
  CreateDirectoryW(empty, nullptr);
  HostSvn(L"checkout " + ScmQuoteArg(Root(L"other")) + L" " + ScmQuoteArg(other));
  CString folderName = Unique(L"newdir");
  // IDYES confirms the question before a folder is deleted. The other two boxes of this test are
  // plain notices, and all three are checked by their text at the end.
  vqtest::MessageBoxAnswerer boxes(IDYES);
  DialogWatchdog watchdog(150000);
  std::wstring mapped, before, preset, after, refused, created, gone, url;
  OnWindow(L"SVN", [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_SVN_TREE), list = GetDlgItem(dialog, IDC_SVN_FILES);
    vqtest::PumpUntil([tree] { return TreeView_GetCount(tree) >= 3; }, 30000);
    HTREEITEM root = TreeView_GetRoot(tree);
    HTREEITEM lib = Child(tree, root, L"lib");
    TreeView_SelectItem(tree, lib);
    // Two digits, one for each button: Get Last Version, then Check Out. "10" means that the first
    // is enabled and the second is not, which is expected for a folder without a working folder.
    before = std::to_wstring(IsWindowEnabled(GetDlgItem(dialog, IDC_SVN_GET_LAST_VERSION))) +
             std::to_wstring(IsWindowEnabled(GetDlgItem(dialog, IDC_SVN_CHECK_OUT)));
    // An unversioned folder is mapped at once; nothing is checked out.
    AnswerFolderDialog(empty);
    SendMessageW(dialog, WM_COMMAND, ID_SVN_SET_WORKING_FOLDER, 0);
    // The digit at the end tells whether a .svn folder exists. "|0" shows that mapping stored the
    // path without checking anything out.
    mapped = Text(dialog, IDC_SVN_WORKING_FOLDER) + L"|" + std::to_wstring(ScmFolderExists(empty + L"\\.svn"));
    // Get Last Version with no file selected checks the folder out into it.
    OnWindow(L"Get Last Version", [&preset](HWND target) {
      preset = Text(target, IDC_SVN_FIELD);
      Click(target, IDOK);
    });
    SendMessageW(dialog, WM_COMMAND, ID_SVN_MENU_GET_LAST_VERSION, 0);
    // Name and state of the first file, then the Check Out button. "lib.txt,|1" means the file is
    // listed, has no state mark, and the button has become enabled.
    after = Cell(list, 0, 0) + L"," + Cell(list, 0, 2) + L"|" +
            std::to_wstring(IsWindowEnabled(GetDlgItem(dialog, IDC_SVN_CHECK_OUT)));
    // A working copy of another repository is refused for proj.
    TreeView_SelectItem(tree, Child(tree, root, L"proj"));
    // The folder holds a checkout of the repository Root(L"other"), so its URL cannot belong to
    // proj. The label must stay without a path and no mapping may be stored.
    AnswerFolderDialog(other);
    SendMessageW(dialog, WM_COMMAND, ID_SVN_SET_WORKING_FOLDER, 0);
    refused = Text(dialog, IDC_SVN_WORKING_FOLDER);
    // Folders: made under lib, deleted again; the root cannot be deleted.
    TreeView_SelectItem(tree, lib);
    OnWindow(L"Create Folder", [folderName](HWND make) {
      SetText(make, IDC_SVN_FIELD, std::wstring(folderName));
      Click(make, IDOK);
    });
    SendMessageW(dialog, WM_COMMAND, ID_SVN_CREATE_FOLDER, 0);
    created = Children(tree, lib);
    TreeView_SelectItem(tree, Child(tree, lib, std::wstring(folderName)));
    SendMessageW(dialog, WM_COMMAND, ID_SVN_DELETE_FOLDER, 0);
    gone = Children(tree, lib);
    // Deleting the root brings a notice in place of the question, so it adds the third and last
    // message box.
    TreeView_SelectItem(tree, root);
    SendMessageW(dialog, WM_COMMAND, ID_SVN_DELETE_FOLDER, 0);
    // Enter in the URL box (through the browser's own loop) connects to its
    // repository, one trailing slash removed.
    SetText(dialog, IDC_SVN_URL, std::wstring(Root()) + L"/");
    // The tree is emptied first so that a count of three can only come from the new connection and
    // not from the items already there.
    TreeView_DeleteAllItems(tree);
    // Posted and not sent, because a sent message would go straight to the edit control and bypass
    // the message loop that handles Enter. The handler returns first, and WhenTrue closes the
    // browser later from that same loop.
    PostMessageW(GetDlgItem(dialog, IDC_SVN_URL), WM_KEYDOWN, VK_RETURN, 0);
    WhenTrue([tree] { return TreeView_GetCount(tree) >= 3; },
             [&url, dialog] {
               url = Text(dialog, IDC_SVN_URL);
               Click(dialog, IDC_SVN_CLOSE);
             },
             30000);
  });
  CString message;
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"10", before) << "without a working folder only Get Last Version";
  EXPECT_EQ(L"Working Folder: " + std::wstring(empty) + L"|0", mapped);
  EXPECT_STREQ(empty, MappedFolder(Root(), Root() + L"/lib"));
  EXPECT_EQ(std::wstring(empty), preset);
  EXPECT_EQ(L"lib.txt,|1", after) << "checked out, unmodified, the buttons enabled";
  EXPECT_EQ("library\n", FileBytes(empty + L"\\lib.txt"));
  EXPECT_STREQ(L"", MappedFolder(Root(), Root() + L"/proj")) << "the other repository's working copy is not mapped";
  EXPECT_EQ(L"Working Folder: ", refused) << "proj is still not mapped";
  EXPECT_EQ(std::wstring(folderName) + L"|", created);
  EXPECT_EQ(L"", gone);
  EXPECT_EQ(-1, HostSvn(L"list " + ScmQuoteArg(Root() + L"/lib")).Find(folderName));
  EXPECT_EQ(std::wstring(Root()), url);
  // The folder lies outside the test's work folder, so it is removed here, before the assertion
  // below that can end the test early.
  RemoveTree(base);
  std::vector<vqtest::AnsweredBox> answered = boxes.Answered();
  ASSERT_EQ(3u, answered.size());
  EXPECT_NE(std::wstring::npos, answered[0].text.find(L"another repository")) << answered[0].text;
  EXPECT_NE(std::wstring::npos, answered[0].text.find(std::wstring(Root(L"other")))) << answered[0].text;
  EXPECT_EQ(L"Are you sure you want to delete selected repository[" + std::wstring(folderName) + L"]",
            answered[1].text);
  EXPECT_EQ(L"You can not delete the Root-Repository[" + std::wstring(Root()) + L"]", answered[2].text);
}

TEST_F(SvnDialogTest, WithoutCredentialsTheBrowserIsEmptyAndTheImportPickerOffersOnlyFolders) {
  CNxdSCMAdpSVN* a = Load();
  DialogWatchdog watchdog(120000);
  std::wstring empty;
  OnWindow(L"SVN", [&empty](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_SVN_TREE);
    // Without credentials the tree stays empty, so there is no condition to wait for; the pause
    // gives the browser the chance to fill it wrongly.
    vqtest::PumpFor(500);
    int enabled = 0;
    for (int id : {IDC_SVN_GET_LAST_VERSION, IDC_SVN_CHECK_OUT, IDC_SVN_CHECK_IN, IDC_SVN_UNDO_CHECK_OUT, IDC_SVN_ADD,
                   IDC_SVN_REMOVE, IDC_SVN_SHOW_HISTORY, IDC_SVN_SHOW_DIFFERENCE})
      enabled += IsWindowEnabled(GetDlgItem(dialog, id)) ? 1 : 0;
    // Item count, number of enabled buttons and the tree's menu in one string: "0,0,none" means
    // that all three are empty.
    empty = std::to_wstring(TreeView_GetCount(tree)) + L"," + std::to_wstring(enabled) + L"," +
            ContextMenu(dialog, tree);
    Click(dialog, IDC_SVN_CLOSE);
  });
  CString message;
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_EQ(L"0,0,none", empty);
  // The first adaptor is done with before the second one is loaded; the pointer a is not used
  // after this.
  host.Unload();

  // The import of a new project: "..." opens the browser as a URL picker.
  CString folder;
  CNxdSCMAdpSVN* b = LoadNewProject(Unique(L"picked"), &folder);
  vqtest::MessageBoxAnswerer boxes(IDYES);
  std::wstring picker, menus, picked;
  OnWindow(L"Import to repository", [&](HWND import) {
    // Registered from within the Import dialog's handler, as the browser opens only on the click
    // on "..." below. That click returns when the browser has closed, so the URL box can be read
    // next.
    OnWindow(L"SVN", [&](HWND browser) {
      HWND tree = GetDlgItem(browser, IDC_SVN_TREE), list = GetDlgItem(browser, IDC_SVN_FILES);
      vqtest::PumpUntil([tree] { return TreeView_GetCount(tree) >= 3; }, 30000);
      // Two digits for visibility and the caption of the close button: "10,Cancel" means that the
      // pick button is shown, Check Out is hidden, and the button that closes the browser reads
      // Cancel.
      picker = std::to_wstring(IsWindowVisible(GetDlgItem(browser, IDC_SVN_PICK))) +
               std::to_wstring(IsWindowVisible(GetDlgItem(browser, IDC_SVN_CHECK_OUT))) + L"," +
               Text(browser, IDC_SVN_CLOSE);
      TreeView_SelectItem(tree, Child(tree, TreeView_GetRoot(tree), L"proj"));
      menus = ContextMenu(browser, tree) + L" / " + ContextMenu(browser, list);
      Click(browser, IDC_SVN_PICK);
    });
    Click(import, IDC_SVN_IMPORT_BROWSE);
    picked = Text(import, IDC_SVN_IMPORT_URL);
    Click(import, IDCANCEL);
  });
  CStringArray paths;
  paths.Add(folder + L"\\start.xml");
  int state = 0;
  EXPECT_EQ(2, b->AddToSourceControl(&paths, &message, &state, 0)) << "the import was cancelled";
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"10,Cancel", picker);
  EXPECT_EQ(L"Create Folder|Delete Folder| / none", menus);
  EXPECT_EQ(std::wstring(Root()) + L"/proj", picked);
  EXPECT_EQ(1, boxes.Count()) << "the question only";
}

TEST_F(SvnDialogTest, NamesWithBlanksKoreanLettersAndALeadingDashGoThroughEveryOperation) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  const CString names[] = {L"새 양식 & x.xml", L"-dash.xml"};
  const std::wstring comment = L"검토 완료 review";
  CString forms = project + L"\\forms\\";
  CStringArray files;
  for (const CString& name : names) {
    WriteFileText(forms + name, "<Form id=\"first\"/>\n");
    files.Add(forms + name);
  }
  CString message;
  // The fixture's own odd name (a blank, "&", quotes, Korean letters).
  EXPECT_EQ(1, a->IsInSourceControl(forms + L"주문 & 'quote' 양식.xml", &message));
  DialogWatchdog watchdog(180000);
  CStringArray paths;
  // Builds the arguments anew for each operation, so that each starts with both files and an empty
  // message whatever the call before left in them.
  auto all = [&]() -> CStringArray* {
    paths.RemoveAll();
    paths.Append(files);
    message.Empty();
    return &paths;
  };
  // The lists are sorted: "-dash.xml" first.
  const std::wstring listed = std::wstring(files[1]) + L"|" + std::wstring(files[0]) + L"|";
  std::wstring rows;

  AnswerFileList(L"Add To Source Control", &rows);
  int state = 7;
  EXPECT_EQ(1, a->AddToSourceControl(all(), &message, &state, 0)) << CStringA(message).GetString();
  EXPECT_EQ(listed, rows);
  for (const CString& file : {files[0], files[1]}) {
    EXPECT_EQ(1, a->IsInSourceControl(file, &message));
    CString log = HostSvn(L"log -v " + ScmQuoteArg(file));
    EXPECT_NE(-1, log.Find(L"A /proj/forms/" + ScmNamePart(file))) << log.GetString();
  }

  // A comment that cannot be written whole: the user is told, nothing is locked.
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    // \xD800 is the first half of a surrogate pair without its second half, which has no valid
    // encoding in UTF-8. The check-out must stop before any lock is taken, which the empty lock
    // owners below confirm.
    AnswerFileList(L"Check Out", nullptr, L"half \xD800 pair");
    EXPECT_EQ(0, a->CheckOut(all(), &message, 0, 1));
    ASSERT_EQ(1, boxes.Count());
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"cannot be written")) << boxes.LastText();
    for (const CString& file : {files[0], files[1]}) EXPECT_STREQ(L"", InfoField(file, L"잠금 생성자: "));
  }

  AnswerFileList(L"Check Out", &rows, comment);
  EXPECT_EQ(1, a->CheckOut(all(), &message, 0, 1)) << CStringA(message).GetString();
  EXPECT_EQ(listed, rows);
  for (const CString& file : {files[0], files[1]}) {
    EXPECT_STREQ(L"alice", InfoField(file, L"잠금 생성자: ")) << file.GetString();
    // svn info prints the lock's comment, so finding the Korean words there shows that they
    // reached the repository without loss.
    EXPECT_NE(-1, HostSvn(L"info " + ScmQuoteArg(file)).Find(comment.c_str())) << "the lock's comment";
  }

  for (const CString& file : {files[0], files[1]}) WriteFileText(file, "<Form id=\"second\"/>\n");
  AnswerFileList(L"Check In", &rows, comment);
  EXPECT_EQ(1, a->CheckIn(all(), &message, 0, 1)) << CStringA(message).GetString();
  EXPECT_EQ(listed, rows);
  for (const CString& file : {files[0], files[1]}) {
    // A commit releases the lock of the files it contains, so the owner must be empty again.
    EXPECT_STREQ(L"", InfoField(file, L"잠금 생성자: "));
    CString log = HostSvn(L"log -l 1 " + ScmQuoteArg(file));
    // The line breaks on both sides make sure that the comment is a whole line of the log, with
    // nothing added or cut off.
    EXPECT_NE(-1, log.Find((L"\r\n" + comment + L"\r\n").c_str())) << log.GetString();
  }

  // Bob's third revision arrives with Get Latest Version.
  CString other = CheckOutProject(work + L"other", scmpeers::kBob);
  CString changed;
  for (const CString& name : names) {
    WriteFileText(other + L"\\forms\\" + name, "<Form id=\"third\"/>\n");
    changed += L" " + ScmQuoteArg(other + L"\\forms\\" + name);
  }
  HostSvn(L"commit -m third" + changed, scmpeers::kBob, scmpeers::kBobPassword);
  AnswerFileList(L"Update", nullptr);
  EXPECT_EQ(1, a->GetLatestVersion(all(), &message)) << CStringA(message).GetString();
  for (const CString& file : {files[0], files[1]}) EXPECT_EQ("<Form id=\"third\"/>\n", FileBytes(file));

  // History: the three revisions, the comment in its own letters.
  for (const CString& file : {files[0], files[1]}) {
    std::wstring shown, cells;
    OnWindow(L"history of '" + std::wstring(InfoField(file, L"URL: ")) + L"' ", [&](HWND dialog) {
      HWND list = GetDlgItem(dialog, IDC_SVN_LIST);
      for (int row = 1; row < ListView_GetItemCount(list); ++row)
        cells += Cell(list, row, 1) + L"," + Cell(list, row, 2) + L"," + Cell(list, row, 4) + L"|";
      // Row 0 is HEAD and row 1 is bob's revision, so row 2 is alice's check-in, the one with the
      // Korean comment.
      SelectRows(list, {2});
      shown = Text(dialog, IDC_SVN_COMMENT);
      Click(dialog, IDOK);
    });
    message.Empty();
    EXPECT_EQ(1, a->ShowHistory(file, &message)) << CStringA(message).GetString();
    // The first revision shows "no message" because the Add dialog was confirmed without a
    // comment.
    EXPECT_EQ(L"Modified,bob,third|Modified,alice," + comment + L"|Added,alice,no message|", cells);
    EXPECT_EQ(comment, shown);
  }

  // Differences: the latest revision beside the working file.
  for (const CString& file : {files[0], files[1]}) {
    // Deleted for each file, so that the line read below belongs to this comparison; both rounds
    // then look at winmerge-1-2.txt for the fetched copy.
    DeleteFileW(StandinFile(L"winmerge.log"));
    WriteFileText(file, "<Form id=\"mine\"/>\n");
    message.Empty();
    EXPECT_EQ(1, a->ShowDifferences(file, &message)) << CStringA(message).GetString();
    std::wstring line = scmtest::ReadUtf8Text(StandinFile(L"winmerge.log"));
    EXPECT_NE(std::wstring::npos, line.find(L"Diff_" + std::wstring(ScmNamePart(file)) + L"\" ")) << line;
    EXPECT_EQ("<Form id=\"third\"/>\n", FileBytes(StandinFile(L"winmerge-1-2.txt")));
  }

  // The relay takes a message file that names no encoding as code page 949
  // and leaves the names on the command line as they are.
  CString messageFile = work + L"message-949.txt";
  WriteFileText(messageFile, "\xB0\xCB\xC5\xE4 \xBF\xCF\xB7\xE1 review");  // the comment in code page 949
  CString locked = HostSvn(L"lock -F " + ScmQuoteArg(messageFile) + L" " + ScmQuoteArg(files[0]));
  EXPECT_STREQ(L"alice", InfoField(files[0], L"잠금 생성자: ")) << locked.GetString();
  EXPECT_NE(-1, HostSvn(L"info " + ScmQuoteArg(files[0])).Find(comment.c_str()));
  // Leaves the file as it was before this step, without a lock.
  HostSvn(L"unlock " + ScmQuoteArg(files[0]));

  // An update that leaves the file in conflict with the user's own change is no update.
  WriteFileText(other + L"\\forms\\" + names[1], "<Form id=\"theirs\"/>\n");
  HostSvn(L"commit -m theirs " + ScmQuoteArg(other + L"\\forms\\" + names[1]), scmpeers::kBob,
          scmpeers::kBobPassword);
  // The working file is still based on "third", as is bob's new revision, and both change the same
  // single line. The update therefore ends in a conflict.
  WriteFileText(files[1], "<Form id=\"mine again\"/>\n");
  AnswerFileList(L"Update", nullptr);
  // Only "-dash.xml" is passed this time. The result 2 in place of 1 tells the caller that the
  // update did not succeed, and the message must name the file concerned.
  paths.RemoveAll();
  paths.Add(files[1]);
  message.Empty();
  EXPECT_EQ(2, a->GetLatestVersion(&paths, &message)) << CStringA(message).GetString();
  EXPECT_NE(-1, message.Find(L"update error")) << CStringA(message).GetString();
  EXPECT_NE(-1, message.Find(files[1])) << CStringA(message).GetString();
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
