// The CVS adaptor's dialogs under Xvfb, driven by messages: the file lists'
// "Differences.." button and check boxes, the theme switch, watched files
// and List Editors, the history of a real cvs log in the list-view tree
// (with its context menu, comparison and Edit View), and the repository
// browser with a working folder per module. Screenshots of the history and
// the browser go to the program's folder.
#include "CvsAdaptor.h"
#include "CvsResource.h"
#include "ScmHost.h"
#include "ScmRegistry.h"
#include "ScmTestWindows.h"
#include "cvs_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <tk/toolkit.h>

#include <string>

using namespace cvstest;

namespace {

// Every adaptor setting these tests write sits below this key of the current user, so deleting the
// one key clears them all before and after a test.
const wchar_t kKey[] = L"Software\\VelquinTests\\CvsDialogs";

// Each test gets its own work folder and an empty settings key. A test first writes whatever
// settings it needs, then loads the adaptor, then queues a handler per expected dialog with
// OnWindow and makes the adaptor call that opens them.
class CvsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scmpeers::Use();
    // Settings left by a run that never reached TearDown would otherwise be read by this test's
    // adaptor.
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    {
      // The designer key is not below kKey, so TearDown leaves the cvs path written here in place.
      CScmRegKey designer(HKEY_CURRENT_USER, kCvsDesignerSettingKey, TRUE);
      WriteRegString(designer, REG_SZ, L"ExePath", CvsExePath());
      CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, TRUE);
      WriteProtectedRegString(setting, L"CVSROOT", AliceRoot());
    }
    work = FreshFolder(L"dialogs-");
  }
  // The adaptor is unloaded before its working copies and settings are deleted. The last check
  // fails a test whose queued dialog handler was never used, even if its other expectations hold.
  void TearDown() override {
    host.Unload();
    RemoveTree(work);
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(L"", Missed()) << "dialogs that never came";
  }
  // Checks out proj and loads the adaptor with that working copy as its project. Settings must
  // already be in the registry when this is called, and the cast relies on the adaptor loaded
  // being the CVS one.
  CNxdScmAdpCVS* LoadWithProject() {
    project = CheckOutModule(L"proj", work + L"wc");
    EXPECT_TRUE(host.Scan(ProgramFolder(), L"CVS"));
    EXPECT_TRUE(host.Load(L"CVS", kKey));
    host.SetProject(L"proj", project, project + L"\\app\\start.xml");
    return static_cast<CNxdScmAdpCVS*>(host.Adaptor());
  }
  // A new file committed with a watch on it from a working copy of its own; its name.
  CString AddWatchedFile() {
    CString setup = CheckOutModule(L"proj", work + L"setup");
    // The repository can already hold files of earlier tests, so the name takes up to five digits
    // of the tick count, as in watched48213.xml.
    CString name = L"watched" + CString(std::to_wstring(GetTickCount64() % 100000).c_str()) + L".xml";
    WriteFileText(setup + L"\\forms\\" + name, "<Form/>\n");
    CString said = RunHostCvs(L"-q add " + name, setup + L"\\forms");
    said += RunHostCvs(L"-q commit -m watched " + name, setup + L"\\forms");
    // With the watch on, cvs makes the file read-only in later checkouts. Callers therefore add
    // the file before LoadWatched checks out the project they test.
    said += RunHostCvs(L"-q watch on forms/" + name, setup);
    // The rest of a test on a file that never reached the repository fails for that alone.
    EXPECT_FALSE(RepositoryHistory(L"proj\\forms\\" + name).empty())
        << "the watched file was not committed: " << CStringA(said).GetString();
    return name;
  }
  // The adaptor with watches used, and the project.
  CNxdScmAdpCVS* LoadWatched() {
    {
      // Written before LoadWithProject, so the setting is there when the adaptor loads; the check
      // of Watched below confirms that it was picked up.
      CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, TRUE);
      WriteRegString(setting, REG_SZ, L"IsWatched", L"true");
    }
    CNxdScmAdpCVS* a = LoadWithProject();
    EXPECT_EQ(1, a->Watched);
    return a;
  }
  // The default row of -1 stands for a notification that belongs to no row, as with the right
  // clicks on a whole selection.
  static void Notify(HWND dialog, int id, UINT code, int row = -1) { scmtest::NotifyRow(dialog, id, code, row); }
  static void SelectRows(HWND list, std::initializer_list<int> rows) { scmtest::SelectListRows(list, rows); }
  static int RowOf(HWND list, const std::wstring& label) { return scmtest::ListRowOf(list, label); }
  static CString Screenshot(LPCWSTR name) { return ScmHostProgramFolder() + name; }
  static std::wstring ItemText(HWND tree, HTREEITEM item) { return scmtest::TreeItemText(tree, item); }
  // The top-level items' texts, "|" after each.
  static std::wstring TopItems(HWND tree) {
    // Only siblings of the root are walked, so expanded children do not appear: a full browser
    // tree gives "CVSROOT|lib|proj|" whatever is open below it.
    std::wstring all;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
      all += ItemText(tree, item) + L"|";
    return all;
  }
  static bool MenuShown() {
    vqtest::WindowQuery menu;
    // #32768 is the window class Windows gives to popup menus.
    menu.className = L"#32768";
    return vqtest::FindWindowBy(menu) != nullptr;
  }

  CScmHost host;
  CString work;
  CString project;
};

TEST_F(CvsDialogTest, DifferencesNeedExactlyOneRowAndAnEmptyChoiceCommitsNothing) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString start = project + L"\\app\\start.xml";
  CString readme = project + L"\\readme.txt";
  WriteFileText(start, "<Application id=\"one\"/>\n");
  // A style other than the dialog's own flat one, so that both the switch on opening and the
  // return on closing can be seen.
  XTThemeManager().SetThemeStyle(TK_THEME_OFFICE);
  DialogWatchdog watchdog;
  BOOL oneRow = FALSE;
  int styleWhileOpen = -1;
  // The handler is queued first because CheckIn does not return until the dialog has been closed.
  OnWindow(L"Commit", [&](HWND dialog) {
    styleWhileOpen = XTThemeManager().GetThemeStyle();
    // Nothing has been selected at this point: a single row is enough to enable the button.
    oneRow = IsWindowEnabled(GetDlgItem(dialog, IDC_CVS_DIFFERENCES));
    Click(dialog, IDCANCEL);
  });
  CStringArray paths;
  paths.Add(start);
  CString message;
  // A cancelled dialog gives 2, distinct from the 1 that an accepted one gives below even when it
  // commits nothing.
  EXPECT_EQ(2, a->CheckIn(&paths, &message, 0, 1)) << "cancelled";
  EXPECT_TRUE(oneRow);
  EXPECT_EQ(TK_THEME_FLAT, styleWhileOpen);
  EXPECT_EQ(TK_THEME_OFFICE, XTThemeManager().GetThemeStyle()) << "the designer's style after the dialog";

  // start.xml is still modified, since the first commit was cancelled, so this second change makes
  // two rows.
  WriteFileText(readme, "two\n");
  BOOL twoRows = TRUE;
  std::wstring rows;
  OnWindow(L"Commit", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CVS_LIST);
    // Selecting a single row shows that the button depends on the number of rows in the list, not
    // on the selection.
    SelectRows(list, {1});
    twoRows = IsWindowEnabled(GetDlgItem(dialog, IDC_CVS_DIFFERENCES));
    rows = ListRows(list);
    // Every row unticked.
    for (int row = 0; row < 2; ++row) ListView_SetCheckState(list, row, FALSE);
    Click(dialog, IDOK);
  });
  paths.RemoveAll();
  paths.Add(start);
  paths.Add(readme);
  // The paths array is both input and result: two files go in, and with both rows unticked it
  // comes back empty.
  EXPECT_EQ(1, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"proj\\app\\start.xml|proj\\readme.txt|", rows);
  EXPECT_FALSE(twoRows) << "two rows keep Differences.. disabled whatever is selected";
  EXPECT_EQ(0, paths.GetSize()) << "nothing was checked, nothing committed";
  EXPECT_EQ(1, a->IsCheckedOut(start, 1));
}

TEST_F(CvsDialogTest, WatchedFilesAreEditedAndOtherEditorsListed) {
  // A watched file, edited by bob in a working copy of his own.
  CString name = AddWatchedFile();
  CString bobRoot = scmpeers::CvsRoot(scmpeers::kBob, L"").c_str();
  {
    // cvs login asks for the password, so it is fed as input with a newline to end it. The options
    // hold only a pointer into this string, which must outlive the run.
    std::string input = std::string(CStringA(scmpeers::kBobPassword)) + "\n";
    ScmRunOptions options;
    options.input = input.data();
    options.inputLength = (int)input.size();
    CString output;
    ScmRunCommand(L"\"" + CvsExePath() + L"\" -d " + bobRoot + L" login", L"C:\\", &output, nullptr, 0, options, nullptr);
  }
  CString bob = work + L"bob";
  CreateDirectoryW(bob, nullptr);
  RunHostCvs(L"-q checkout proj", bob, bobRoot);
  // Bob's edit registers him as an editor of the file in the repository, which is what makes List
  // Editors appear in Alice's check-out.
  RunHostCvs(L"-q edit forms/" + name, bob + L"\\proj", bobRoot);
  CNxdScmAdpCVS* a = LoadWatched();
  CString file = project + L"\\forms\\" + name;
  // GetFileAttribute gives 1 for a read-only file and 0 for a writable one.
  EXPECT_EQ(1, a->GetFileAttribute(file, 0)) << "a watched file is read-only until edited";

  DialogWatchdog watchdog;
  // One CheckOut call opens both dialogs in turn, so both handlers must be waiting before it
  // starts.
  OnWindow(L"Check Out", [](HWND dialog) { Click(dialog, IDOK); });
  std::wstring editors;
  OnWindow(L"List Editors", [&editors](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CVS_LIST);
    int count = ListView_GetItemCount(list);
    for (int row = 0; row < count; ++row) {
      wchar_t text[256];
      // Column 1 holds the editor's name. The separator after each lets the checks below search
      // for a whole ending such as "bob|".
      ListView_GetItemText(list, row, 1, text, 256);
      editors += text;
      editors += L"|";
    }
    Click(dialog, IDOK);
  });
  CStringArray paths;
  paths.Add(file);
  CString message;
  EXPECT_EQ(1, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_NE(std::wstring::npos, editors.find(L"bob|")) << editors;
  EXPECT_EQ(0, a->GetFileAttribute(file, 0)) << "edited: writable";
  // Alice's own edit comes back as a checked-out path unless the host name
  // that cvs recorded differs from this computer's name (then it is listed).
  bool ownListed = editors.find(L"alice|") != std::wstring::npos;
  // If Alice is listed as another editor, no path comes back (0); if her edit is recognised as her
  // own, the file is the one path returned (1).
  EXPECT_EQ(ownListed ? 0 : 1, paths.GetSize()) << editors << " | " << message.GetString() << " | "
                                                << RunHostCvs(L"-q editors " + name, project + L"\\forms").GetString();
  // The size is tested again because the expectation above does not stop the test, and paths[0]
  // needs an element.
  if (!ownListed && paths.GetSize() == 1) {
    EXPECT_STREQ(file.GetString(), paths[0].GetString());
  }
}

TEST_F(CvsDialogTest, AWatchedCheckOutWhoseEditCvsRefusesFails) {
  CString name = AddWatchedFile();
  CNxdScmAdpCVS* a = LoadWatched();
  CString file = project + L"\\forms\\" + name;
  // The test ends here if the file is not read-only, because the last check, that the failed edit
  // left it so, would then mean nothing.
  ASSERT_EQ(1, a->GetFileAttribute(file, 0));
  // cvs cannot keep the base copy of an edited file: a file stands where its folder would.
  WriteFileText(project + L"\\forms\\CVS\\Base", "");
  DialogWatchdog watchdog(30000);
  OnWindow(L"Check Out", [](HWND dialog) { Click(dialog, IDOK); });
  CStringArray paths;
  paths.Add(file);
  CString message;
  EXPECT_EQ(0, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_FALSE(watchdog.Fired());
  // The message must carry both the adaptor's own heading and the text cvs printed.
  EXPECT_NE(-1, message.Find(L"Checkout error")) << message.GetString();
  EXPECT_NE(-1, message.Find(L"edit aborted")) << "cvs's own words: " << message.GetString();
  EXPECT_EQ(0, paths.GetSize()) << "not handed back as checked out";
  EXPECT_EQ(1, a->GetFileAttribute(file, 0)) << "still read-only";
}

TEST_F(CvsDialogTest, TheHistoryShowsARealLogAsATree) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString main = project + L"\\forms\\main.xml";
  CString log = scmpeers::StandinDir().c_str() + CString(L"\\winmerge.log");
  // The log is deleted first so that the lines read at the end come from this comparison and not
  // from an earlier run.
  DeleteFileW(log);
  DialogWatchdog watchdog(90000);
  std::wstring first, all, count, comment, afterKeys, view, menuWithThree;
  bool menuWithTwo = false;
  OnWindow(L"history of  $proj\\forms\\main.xml", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CVS_LIST);
    // Read before any key is sent: the tree opens collapsed, with HEAD as its only row.
    first = ListRows(list);
    count = Text(dialog, IDC_CVS_HISTORY_COUNT);
    SelectRows(list, {0});
    // The asterisk expands everything below the selected row, so HEAD must be selected first for
    // the whole tree to open.
    SendMessageW(list, WM_CHAR, L'*', 0);
    all = ListRows(list);
    SelectRows(list, {RowOf(list, L"REL_1_0")});
    comment = Text(dialog, IDC_CVS_MESSAGE);
    // "*" left proj_R expanded: Left collapses it, then goes to its parent, then collapses that.
    SelectRows(list, {RowOf(list, L"proj_R")});
    SendMessageW(list, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(list, WM_KEYDOWN, VK_LEFT, 0);
    // Taken between the second and third Left, while the move to the parent is the latest change.
    int parent = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    SendMessageW(list, WM_KEYDOWN, VK_LEFT, 0);
    afterKeys = ListRows(list) + L" selected " + std::to_wstring(parent);

    // Three rows selected: no menu.
    SelectRows(list, {1, 2, 3});
    Notify(dialog, IDC_CVS_LIST, NM_RCLICK);
    menuWithThree = MenuShown() ? L"menu" : L"none";
    // Two rows: the menu opens; its command compares the two revisions.
    SelectRows(list, {RowOf(list, L"REL_1_0"), RowOf(list, L"1.1")});
    // An open popup menu runs its own message loop and holds up the Notify below, so the look at
    // it and its closing are scheduled beforehand.
    vqtest::CallLater(300, [&menuWithTwo] {
      menuWithTwo = MenuShown();
      EndMenu();
    });
    Notify(dialog, IDC_CVS_LIST, NM_RCLICK);
    // EndMenu chose nothing, so the command is sent directly; it works on the two rows still
    // selected.
    SendMessageW(dialog, WM_COMMAND, ID_CVS_SHOW_DIFFERENCES, 0);

    // A double click on HEAD does nothing; on a tagged revision it views that revision.
    Notify(dialog, IDC_CVS_LIST, NM_DBLCLK, 0);
    OnWindow(L"Edit View -  $proj\\forms\\main.xml_REL_1_0", [&view](HWND edit) {
      view = Text(edit, IDC_CVS_VIEW_TEXT);
      Click(edit, IDOK);
    });
    Notify(dialog, IDC_CVS_LIST, NM_DBLCLK, RowOf(list, L"REL_1_0"));

    SelectRows(list, {RowOf(list, L"1.3")});
    // Gives the dialog time to repaint with the new selection before it is captured.
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, Screenshot(L"scm_cvs_history.png").GetString());
    Click(dialog, IDOK);
  });
  CString message;
  EXPECT_EQ(1, a->ShowHistory(main, &message));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"HEAD|", first);
  // Read while only HEAD was showing, so the count covers the history and not the visible rows.
  EXPECT_EQ(L"History Items : 5", count);
  EXPECT_EQ(L"HEAD|1.3|1.3.2|REL_1_0|1.1|proj|proj_R|1.3.2.1|", all);
  EXPECT_EQ(L"Second revision\r\n", comment);
  EXPECT_EQ(L"HEAD|1.3|1.3.2|REL_1_0|1.1|proj| selected 5", afterKeys);
  EXPECT_EQ(L"none", menuWithThree);
  EXPECT_TRUE(menuWithTwo);
  // The edit box shows CRLF line ends and no final line break, whereas the fetched files compared
  // below keep the LF ends of the repository.
  EXPECT_EQ(L"<Form id=\"main\">\r\n  <Button/>\r\n</Form>", view);
  // The comparison got both fetched revisions, which are gone afterwards.
  std::string line = FileBytes(log);
  // Another argument follows REL_1_0 and the line ends after 1.1, so the tagged revision was
  // passed first, in the order of the rows.
  EXPECT_NE(std::string::npos, line.find("Diff_REL_1_0_main.xml\" \"")) << line;
  EXPECT_NE(std::string::npos, line.find("Diff_1.1_main.xml\" \n")) << line;
  EXPECT_EQ("<Form id=\"main\">\n  <Button/>\n</Form>\n",
            FileBytes(scmpeers::StandinDir().c_str() + CString(L"\\winmerge-1-1.txt")));
  EXPECT_EQ("<Form id=\"main\">\n</Form>\n", FileBytes(scmpeers::StandinDir().c_str() + CString(L"\\winmerge-1-2.txt")));
  EXPECT_FALSE(ScmFileExists(GetTempFilesFolder(1) + L"Diff_REL_1_0_main.xml"));
}

TEST_F(CvsDialogTest, TheBrowserListsModulesAndKeepsAWorkingFolderForEach) {
  // first is the folder stored for proj, second replaces it in the edit, target receives the
  // check-out of lib, and blocked makes a check-out fail.
  CString first = work + L"first", second = work + L"second", target = work + L"target", blocked = work + L"blocked";
  for (const CString& f : {first, second, target, blocked}) CreateDirectoryW(f, nullptr);
  WriteFileText(blocked + L"\\lib", "not a folder\n");
  {
    CScmRegKey workDir(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsWorkDirKey, TRUE);
    WriteRegString(workDir, REG_SZ, L"proj", first);
    // This folder is never created, so selecting lib meets a stored path that does not exist.
    WriteRegString(workDir, REG_SZ, L"lib", work + L"gone");
  }
  EXPECT_TRUE(host.Scan(ProgramFolder(), L"CVS"));
  EXPECT_TRUE(host.Load(L"CVS", kKey));
  CNxdScmAdpCVS* a = static_cast<CNxdScmAdpCVS*>(host.Adaptor());
  // WorkingFolder gives a reference, so this assignment sets the browser's starting folder.
  // Leaving the edit later replaces it with target.
  a->WorkingFolder() = first;
  vqtest::MessageBoxAnswerer boxes(IDOK);
  DialogWatchdog watchdog(90000);
  std::wstring top, label, shownFolder, files, libFolder, output, refused, projects, openTop, view;
  CString storedForProj;
  OnWindow(L"CVS", [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_CVS_TREE);
    // The modules may arrive after the dialog has opened, so messages are pumped until the three
    // top items exist or the time runs out.
    vqtest::PumpUntil([tree] { return TreeView_GetCount(tree) >= 3; }, 20000);
    // A null parent searches the top level; the result is null when no sibling has exactly that
    // text.
    auto child = [tree](HTREEITEM parent, const std::wstring& text) -> HTREEITEM {
      for (HTREEITEM item = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); item;
           item = TreeView_GetNextSibling(tree, item))
        if (text == ItemText(tree, item)) return item;
      return nullptr;
    };
    top = TopItems(tree);
    HTREEITEM proj = child(nullptr, L"proj");
    TreeView_SelectItem(tree, proj);
    label = Text(dialog, IDC_CVS_CONTENTS_LABEL);
    shownFolder = Text(dialog, IDC_CVS_WORKDIR);
    TreeView_Expand(tree, proj, TVE_EXPAND);
    TreeView_SelectItem(tree, child(proj, L"forms"));
    files = ListRows(GetDlgItem(dialog, IDC_CVS_FILES));
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, Screenshot(L"scm_cvs_browser.png").GetString());
    // Another project: the edited folder is kept for the first one.
    SetText(dialog, IDC_CVS_WORKDIR, std::wstring(second));
    // Changing the module is what saves the edited folder, here second under the name proj, before
    // the edit is filled for lib.
    TreeView_SelectItem(tree, child(nullptr, L"lib"));
    libFolder = Text(dialog, IDC_CVS_WORKDIR);
    // Read while the browser is still open, which shows that the folder was stored on the change
    // of module and not on closing.
    CScmRegKey workDir(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsWorkDirKey, FALSE);
    storedForProj = ReadRegString(workDir, L"proj");
    // Check out with no working folder runs nothing; with one it checks out lib.
    Click(dialog, IDC_CVS_BROWSER_CHECKOUT);
    SetText(dialog, IDC_CVS_WORKDIR, std::wstring(target));
    Click(dialog, IDC_CVS_BROWSER_CHECKOUT);
    output = Text(dialog, IDC_CVS_OUTPUT);
    // A check-out that cvs refuses shows its words too: a file stands where lib's folder would.
    SetText(dialog, IDC_CVS_WORKDIR, std::wstring(blocked));
    Click(dialog, IDC_CVS_BROWSER_CHECKOUT);
    refused = Text(dialog, IDC_CVS_OUTPUT);
    // The last working folder must be target again, because the checks at the end expect it as
    // CurrentDir.
    SetText(dialog, IDC_CVS_WORKDIR, std::wstring(target));
    // Leaving the edit makes its folder the browser's working folder.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CVS_WORKDIR, EN_KILLFOCUS), (LPARAM)GetDlgItem(dialog, IDC_CVS_WORKDIR));
    // A file row's revision opens in the Edit View.
    OnWindow(L"Edit View -  $lib/lib.txt_1.1.1.1", [&view](HWND edit) {
      view = Text(edit, IDC_CVS_VIEW_TEXT);
      Click(edit, IDOK);
    });
    // lib is still the selected module, so row 0 is its lib.txt, as the title awaited above
    // requires.
    Notify(dialog, IDC_CVS_FILES, NM_DBLCLK, 0);
    // Open Project lists the projects and shows only the chosen one.
    OnWindow(L"Open Project", [&projects](HWND open) {
      HWND list = GetDlgItem(open, IDC_CVS_PROJECTS);
      projects = ListRows(list);
      ListView_SetItemState(list, RowOf(list, L"proj"), LVIS_SELECTED, LVIS_SELECTED);
      Click(open, IDOK);
    });
    Click(dialog, IDC_CVS_OPEN_PROJECT);
    openTop = TopItems(tree);
    Click(dialog, IDC_CVS_CLOSE);
  });
  CString message;
  // The client path names no existing file; the call still opens the browser and succeeds.
  EXPECT_EQ(1, a->RunClient(L"C:\\no\\such\\client.exe", &message));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"CVSROOT|lib|proj|", top);
  EXPECT_EQ(L"  Contents of $ proj", label);
  EXPECT_EQ(std::wstring(first), shownFolder);
  EXPECT_EQ(0u, files.find(L"main.xml|")) << files;
  EXPECT_EQ(L"", libFolder) << "a stored folder that no longer exists shows an empty edit";
  EXPECT_STREQ(second.GetString(), storedForProj.GetString());
  // Exactly one box: the empty folder raises it, while the check-out that cvs refuses reports in
  // the output pane alone. The test stops here otherwise, as LastText needs a box.
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(L"Working Direcotry is Empty!!", boxes.LastText());
  EXPECT_NE(std::wstring::npos, output.find(L"U lib/lib.txt")) << output;
  EXPECT_EQ("library\n", FileBytes(target + L"\\lib\\lib.txt"));
  // Finding the earlier output at position 0 shows that new text is appended after it.
  EXPECT_EQ(0u, refused.find(output)) << "the output is kept: " << refused;
  // The search starts where the earlier output ends, so only the refused check-out can supply the
  // match.
  EXPECT_NE(std::wstring::npos, refused.find(L"[checkout aborted]", output.size())) << refused;
  EXPECT_EQ(L"library", view);
  EXPECT_EQ(L"CVSROOT|lib|proj|", projects);
  EXPECT_EQ(L"proj|", openTop);
  CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, FALSE);
  // The folder is stored with a closing backslash, although the edit held it without one.
  EXPECT_STREQ((target + L"\\").GetString(), ReadRegString(setting, L"CurrentDir").GetString());
}

}  // namespace
