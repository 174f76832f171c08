// The MaxPlus plug-in's dialogs under Xvfb, driven by messages: the login
// dialog of a first run (the log-in test, the site list, Connect storing the
// settings), its refusals, and the browser with its category tree, contents
// list, the download of a category with a map file per level, single-file
// check-out and check-in, and names that would leave the working folder.
// Screenshots of the login dialog, the site list and the browser go to the
// test programs' folder.
#include "maxplus_adaptor_fixture.h"

namespace {

using maxplustest::MaxPlusPluginTest;
using maxplustest::Settings;

// Window helpers shared by the tests below. They are static and keep no state, so a driver's
// callback can use them on whatever dialog it was handed.
class MaxPlusDialogTest : public MaxPlusPluginTest {
 protected:
  // GetFocus answers for the calling thread's windows only, so this is meaningful just inside a
  // driver callback that runs on the dialog's own thread.
  static HWND Focused() { return GetFocus(); }
  static std::wstring ItemText(HWND tree, HTREEITEM item) { return scmtest::TreeItemText(tree, item); }
  // The children's texts of an item (the top level for null), "|" after each.
  static std::wstring Children(HWND tree, HTREEITEM item) {
    // The root's siblings make up the top level, so a null item starts there and an item without
    // children gives an empty text. A failed Child lookup passed in here therefore lists the top
    // level, which still fails a comparison with the expected children.
    std::wstring all;
    HTREEITEM child = item ? TreeView_GetChild(tree, item) : TreeView_GetRoot(tree);
    for (; child; child = TreeView_GetNextSibling(tree, child)) all += ItemText(tree, child) + L"|";
    return all;
  }
  // Looks at direct children only and compares the whole text. The first match wins, and null
  // means there is none.
  static HTREEITEM Child(HWND tree, HTREEITEM item, const std::wstring& text) {
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
      if (ItemText(tree, child) == text) return child;
    return nullptr;
  }
  static int ImageOf(HWND list, int row) {
    LVITEMW item = {};
    // Only the image index is asked for. The zeroed structure makes the result 0 if the list has
    // no such row.
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    ListView_GetItem(list, &item);
    return item.iImage;
  }
  // Selects the row as a user does, so that the list reports it.
  static void PickRow(HWND list, int row) {
    // Index -1 addresses all rows. Clearing them first leaves the wanted row as the sole
    // selection, and makes picking an already selected row a real change that the list reports
    // again.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
};

TEST_F(MaxPlusDialogTest, AFirstRunAsksForTheServerThenStoresItsSettings) {
  // A message box would block the test until someone closed it. This answers each with OK and
  // keeps the count and the last text for the checks.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::wstring portShown = L"?", sites, siteName;
  // The site list opens from within the login driver's click on the pick button, and the login
  // dialog from within Load, so both drivers have to be waiting before Load is called.
  vqtest::DialogDriver pick(Caption(L"Project List"), [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_MAXPLUS_LIST);
    sites = Rows(list);
    // Runs the message loop for a moment so that the dialog is painted before it is captured.
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, std::wstring(Screenshot(L"scm_maxplus_sites.png")));
    Notify(dialog, IDC_MAXPLUS_LIST, NM_DBLCLK, 0);
  }, 60000);
  vqtest::DialogDriver login(Caption(L"Login"), [&](HWND dialog) {
    // Has to be read before the field is overwritten below, as it is the evidence for the default
    // port.
    portShown = Text(dialog, IDC_MAXPLUS_PORT);
    SetText(dialog, IDC_MAXPLUS_HOST, L"127.0.0.1");
    SetText(dialog, IDC_MAXPLUS_LOGIN_ID, L"alice");
    SetText(dialog, IDC_MAXPLUS_PASSWORD, L"alice-pw");
    SetText(dialog, IDC_MAXPLUS_PORT, std::to_wstring(maxpluspeer::Port()).c_str());
    // The log-in test comes before the site list because the log-in is what collects the user's
    // sites that the list shows.
    Click(dialog, IDC_MAXPLUS_TEST);
    Click(dialog, IDC_MAXPLUS_PICK_SITE);
    siteName = Text(dialog, IDC_MAXPLUS_SITE_NAME);
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, std::wstring(Screenshot(L"scm_maxplus_login.png")));
    Click(dialog, IDOK);
  }, 60000);
  // No settings at all: the first request opens the login dialog.
  CNxdScmAdpMaxPlus* a = Load();
  ASSERT_NE(nullptr, a);
  EXPECT_TRUE(login.Driven());
  EXPECT_FALSE(login.TimedOut());
  EXPECT_EQ(L"9200", portShown) << "the default port";
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(L"Login success!!", boxes.LastText());
  EXPECT_EQ(L"Main|Archive|", sites) << "the user's sites, by name";
  EXPECT_EQ(L"Main", siteName);
  EXPECT_STREQ(L"3", a->SiteId.GetString());
  EXPECT_EQ(1, a->LoggedIn);
  // The request that asked for the log-in goes out after it, as it was
  // composed: with the site of that time.
  EXPECT_EQ(1, Logged("COMMAND : VIVUDAV_LOCKED_LIST\\nSITE_ID : \\n\\n"));
  EXPECT_EQ(2, Logged("VIVUDAV_PLUGIN")) << "the dialog's test, then the request's own";
  CString message;
  EXPECT_EQ(1, a->GetFileState(L"", &message));
  ASSERT_EQ(1, a->LockedList.GetSize()) << "the site's locks, now that the site is set";

  CScmRegKey key(HKEY_CURRENT_USER, kMaxPlusSettingKey, FALSE);
  ASSERT_TRUE(key.IsOpen());
  EXPECT_STREQ(L"127.0.0.1", ReadRegString(key, L"HOST").GetString());
  EXPECT_STREQ(L"alice", ReadRegString(key, L"LOGIN_ID").GetString());
  EXPECT_STREQ(L"Main", ReadRegString(key, L"SITE_NAME").GetString());
  EXPECT_STREQ(L"3", ReadRegString(key, L"SITE_ID").GetString());
  DWORD type = 0, bytes = 0;
  // The call without a buffer only reports type and size. The second call below then fills a
  // string of exactly that size.
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"LOGIN_PW", nullptr, &type, nullptr, &bytes));
  EXPECT_EQ((DWORD)REG_BINARY, type);
  std::string stored(bytes, '\0');
  RegQueryValueExW(key, L"LOGIN_PW", nullptr, &type, (BYTE*)&stored[0], &bytes);
  EXPECT_EQ(std::string::npos, stored.find("alice-pw")) << "the password is stored protected";
  // Reading the value back shows that the bytes still hold the right password and are not merely
  // different from it.
  EXPECT_STREQ(L"alice-pw", ReadProtectedRegBinary(key, L"LOGIN_PW").GetString());
  for (const std::string& line : maxpluspeer::Requests())
    EXPECT_EQ(std::string::npos, line.find("alice-pw")) << "the server's log never shows it";
}

// Walks one login dialog through six attempts, each failing one step later than the last, and
// notes the box text and the focus after each. The dialog has to stay open after every refusal, or
// the later steps would have no window to work on.
TEST_F(MaxPlusDialogTest, TheLoginTestAndConnectRefuseWhatIsMissing) {
  Settings noSite;
  noSite.siteId = L"";  // a site name without its id
  noSite.port = 0;
  WriteSettings(noSite);
  {
    CScmRegKey key(HKEY_CURRENT_USER, kMaxPlusSettingKey, TRUE);
    // Written over the settings once more, directly, so that the stored text is "0" however the
    // helper treats port 0. The block closes the key before Load reads it.
    WriteRegString(key, REG_SZ, L"PORT", L"0");
  }
  // Unlike in the first-run test, the login dialog is opened by RunClient here and not by Load, so
  // the drivers may be set up afterwards.
  CNxdScmAdpMaxPlus* a = Load();
  ASSERT_NE(nullptr, a);
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::wstring portShown = L"?";
  std::vector<std::wstring> texts;
  std::vector<bool> focus;
  CString connectError;
  std::wstring sites;
  vqtest::DialogDriver pick(Caption(L"Project List"), [&](HWND dialog) {
    sites = Rows(GetDlgItem(dialog, IDC_MAXPLUS_LIST));
    // Row numbers and positions in UserSites differ here: the malformed entry added below comes
    // first, so row 1, Archive, is the third entry. Id 5 at the end shows that the row is mapped
    // back to the right site.
    Notify(dialog, IDC_MAXPLUS_LIST, NM_DBLCLK, 1);
  }, 60000);
  a->UserSites.Add(L"an entry without its id");
  vqtest::DialogDriver login(Caption(L"Login"), [&](HWND dialog) {
    auto after = [&](int id) {
      // The last text stays until another box appears, so an empty text means no box so far. From
      // step 2 on each expected text differs from the one before it, which proves a new box each
      // time.
      texts.push_back(boxes.Count() ? boxes.LastText() : L"");
      focus.push_back(Focused() == GetDlgItem(dialog, id));
    };
    portShown = Text(dialog, IDC_MAXPLUS_PORT);
    SetText(dialog, IDC_MAXPLUS_PASSWORD, L"");
    Click(dialog, IDC_MAXPLUS_TEST);
    after(IDC_MAXPLUS_PASSWORD);  // 0: the empty password, no box
    SetText(dialog, IDC_MAXPLUS_PASSWORD, L"alice-pw");
    Click(dialog, IDC_MAXPLUS_TEST);
    after(IDC_MAXPLUS_PORT);  // 1: the empty port
    SetText(dialog, IDC_MAXPLUS_PORT, L"abc");
    Click(dialog, IDC_MAXPLUS_TEST);
    after(IDC_MAXPLUS_HOST);  // 2: "abc" is port 0
    // Copied at once, because the later attempts may replace the session's last error.
    connectError = a->LastError;
    SetText(dialog, IDC_MAXPLUS_PORT, std::to_wstring(maxpluspeer::Port()).c_str());
    SetText(dialog, IDC_MAXPLUS_PASSWORD, L"wrong");
    Click(dialog, IDC_MAXPLUS_TEST);
    after(IDC_MAXPLUS_LOGIN_ID);  // 3: refused
    Click(dialog, IDOK);
    after(IDC_MAXPLUS_SITE_NAME);  // 4: a site name, but none picked
    SetText(dialog, IDC_MAXPLUS_PASSWORD, L"alice-pw");
    Click(dialog, IDC_MAXPLUS_TEST);
    after(IDC_MAXPLUS_HOST);  // 5: accepted
    // The refused OK left the dialog open. Picking a row supplies the missing site id, so the next
    // OK is accepted and closes it.
    Click(dialog, IDC_MAXPLUS_PICK_SITE);
    Click(dialog, IDOK);
  }, 60000);
  // The browser asks for the login when no site is set.
  vqtest::DialogDriver browser(Caption(L"Max Plus"), [&](HWND dialog) {
    // The login dialog opens while the browser is up. Cancel must wait until it has been driven
    // and is gone, and messages have to keep flowing meanwhile or neither dialog would move.
    vqtest::PumpUntil([&] { return login.Driven() && !vqtest::FindWindowBy(Caption(L"Login")); }, 30000);
    Click(dialog, IDCANCEL);
  }, 60000);
  CString message;
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_TRUE(login.Driven());
  EXPECT_EQ(L"", portShown) << "port 0 shows as an empty field";
  // Stops here if the driver did not get through all steps, since the checks below index both
  // vectors.
  ASSERT_EQ(6u, texts.size());
  EXPECT_EQ(L"", texts[0]);
  EXPECT_TRUE(focus[0]);
  EXPECT_EQ(L"", texts[1]);
  EXPECT_TRUE(focus[1]);
  EXPECT_EQ(L"connect error!", texts[2]);
  EXPECT_TRUE(focus[2]);
  EXPECT_NE(-1, connectError.Find(L"127.0.0.1:0")) << connectError.GetString();
  EXPECT_EQ(L"Login Error!", texts[3]);
  EXPECT_TRUE(focus[3]);
  EXPECT_EQ(L"SiteName do not find!", texts[4]);
  EXPECT_TRUE(focus[4]);
  EXPECT_EQ(L"Login success!!", texts[5]);
  EXPECT_EQ(L"Main|Archive|", sites) << "an entry without a colon shows no row";
  EXPECT_STREQ(L"5", a->SiteId.GetString());
  EXPECT_STREQ(L"Archive", a->SiteName.GetString());
  EXPECT_EQ(maxpluspeer::Port(), a->Port);
  // The browser was closed with Cancel, so the stored id 5 comes from the OK of the login dialog.
  CScmRegKey key(HKEY_CURRENT_USER, kMaxPlusSettingKey, FALSE);
  EXPECT_STREQ(L"5", ReadRegString(key, L"SITE_ID").GetString());
}

TEST_F(MaxPlusDialogTest, TheBrowserShowsTheSiteAndDownloadsAMapFilePerLevel) {
  WriteSettings(Settings());
  CNxdScmAdpMaxPlus* a = Load();
  ASSERT_NE(nullptr, a);
  // The windows are gone when RunClient returns, so the driver copies what it sees into these and
  // the checks follow afterwards.
  std::wstring top, formsChildren, subChildren, rows, topLabel, pathLabel, rowsAfter, log;
  std::string formsMap;
  int recursiveAsked = -1;
  int imageBefore = -1, imageRefreshed = -1, imageCheckedOut = -1, imageCheckedIn = -1, imageAfterUndo = -1;
  std::string lockAfterCheckOut;
  vqtest::DialogDriver browser(Caption(L"Max Plus"), [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_MAXPLUS_TREE);
    HWND list = GetDlgItem(dialog, IDC_MAXPLUS_LIST);
    // The tree may still be empty when the driver starts, and everything below needs its root.
    vqtest::PumpUntil([&] { return TreeView_GetCount(tree) > 0; }, 20000);
    HTREEITEM root = TreeView_GetRoot(tree);
    top = Children(tree, nullptr) + Children(tree, root);
    HTREEITEM forms = Child(tree, root, L"Forms");
    // Selecting a category is what fetches its sub-categories and fills the list, so both are read
    // only after this.
    TreeView_SelectItem(tree, forms);
    formsChildren = Children(tree, forms);
    subChildren = Children(tree, Child(tree, forms, L"Sub"));
    rows = Rows(list);
    topLabel = Text(dialog, IDC_MAXPLUS_TOP_CATEGORY);
    pathLabel = Text(dialog, IDC_MAXPLUS_CATEGORY_PATH);
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, std::wstring(Screenshot(L"scm_maxplus_browser.png")));

    Click(dialog, IDC_MAXPLUS_GET_LATEST);
    rowsAfter = Rows(list);
    log = Text(dialog, IDC_MAXPLUS_LOG);
    // Read now because the check-in below changes main.xml from version 3 to 4 in this same file.
    // The end of the test compares it again.
    formsMap = Bytes(MapFile(L"Forms"));

    // Forms selected again; then one content checked out and in again from its row.
    TreeView_SelectItem(tree, Child(tree, root, L"Reports"));
    // Going by way of Reports makes this a real change of selection; a tree sends no notice when
    // the selected item is selected again.
    TreeView_SelectItem(tree, forms);
    recursiveAsked = Logged("CATEGORY_ID : 12 \\nIS_RECURSIVE:TRUE");
    int row = 1;  // main.xml (the list shows the last record first)
    PickRow(list, row);
    imageBefore = ImageOf(list, row);
    // Set in the server's store behind the browser's back, so the row keeps its old image until
    // the refresh asks again.
    maxpluspeer::Store::SetLock(folders.forms, 345, "alice");  // checked out elsewhere by alice
    Click(dialog, IDC_MAXPLUS_REFRESH);
    imageRefreshed = ImageOf(list, row);
    // The order follows the lock: the check-in uses up alice's lock and makes version 4, the
    // check-out takes a new lock on that version, and the undo gives it back.
    Click(dialog, IDC_MAXPLUS_CHECKIN);
    imageCheckedIn = ImageOf(list, row);
    Click(dialog, IDC_MAXPLUS_CHECKOUT);
    imageCheckedOut = ImageOf(list, row);
    // Has to be read before the undo, which clears the lock holder from this row.
    lockAfterCheckOut = maxpluspeer::Store::ContentRow(folders.forms, 345);
    Click(dialog, IDC_MAXPLUS_UNDO);
    imageAfterUndo = ImageOf(list, row);
    // Closed with OK rather than Cancel, as the last check expects the working folder to be
    // stored.
    Click(dialog, IDOK);
  }, 90000);
  CString message;
  EXPECT_EQ(1, a->RunClient(L"", &message));
  EXPECT_TRUE(browser.Driven());
  EXPECT_FALSE(browser.TimedOut());
  EXPECT_EQ(L"Main|Forms|Reports|", top);
  EXPECT_EQ(L"Sub|Other|", formsChildren);
  EXPECT_EQ(L"Deep|", subChildren);
  EXPECT_EQ(L"list.xml|main.xml|", rows) << "the last record comes first";
  EXPECT_EQ(L"$ ", topLabel);
  EXPECT_EQ(L"$Forms", pathLabel);
  EXPECT_EQ(1, recursiveAsked) << "a top-level category's sub-categories are asked for once";

  // The map file of each level, and the contents of the levels that have sub-categories.
  EXPECT_EQ("D/12/Forms\r\nD/13/Reports\r\n", Bytes(MapFile(L"")));
  // A D line names a sub-category by id and name, an F line a content. F/12/345/main.xml/3/0 is
  // content 345 of category 12, main.xml, at version 3.
  EXPECT_EQ("D/14/Sub\r\nD/15/Other\r\nF/12/345/main.xml/3/0\r\nF/12/346/list.xml/1/0\r\n", formsMap);
  EXPECT_EQ("D/16/Deep\r\nF/14/347/sub.xml/1/0\r\n", Bytes(MapFile(L"Forms\\Sub")));
  EXPECT_EQ("<missing>", Bytes(MapFile(L"Forms\\Sub\\Deep")));
  EXPECT_EQ("<Sub/>\r\n", Bytes(Local(L"Forms\\Sub\\sub.xml")));
  EXPECT_EQ("<missing>", Bytes(Local(L"Forms\\Sub\\Deep\\deep.xml"))) << "a category without sub-categories";
  EXPECT_EQ(L"", rowsAfter) << "the list is empty until a category is selected again";
  EXPECT_NE(std::wstring::npos, log.find(L"Download.. " + std::wstring(Local(L"Forms\\main.xml")) + L" \r\n"));

  // For main.xml, image 2 goes with a free content and 3 with a checked-out one, until the undo,
  // where the lock is released but the image stays 3.
  EXPECT_EQ(2, imageBefore);
  EXPECT_EQ(3, imageRefreshed) << "Refresh Status shows the lock taken elsewhere";
  EXPECT_EQ(2, imageCheckedIn);
  EXPECT_EQ(3, imageCheckedOut);
  // Position 0 means the row begins with this text: id, name, version, lock holder. After the
  // release below the holder's field is empty.
  EXPECT_EQ(0u, lockAfterCheckOut.find("345\tmain.xml\t4\talice\t")) << lockAfterCheckOut;
  EXPECT_EQ(3, imageAfterUndo) << "undo leaves the row's image";
  EXPECT_EQ(0u, maxpluspeer::Store::ContentRow(folders.forms, 345).find("345\tmain.xml\t4\t\t")) << "released";
  // Just the version of main.xml has moved, from 3 to 4; the other lines are as they were after
  // the download.
  EXPECT_EQ("D/14/Sub\r\nD/15/Other\r\nF/12/345/main.xml/4/0\r\nF/12/346/list.xml/1/0\r\n", Bytes(MapFile(L"Forms")));
  CScmRegKey key(HKEY_CURRENT_USER, kMaxPlusSettingKey, FALSE);
  EXPECT_STREQ(work.GetString(), ReadRegString(key, L"WORK_DIR").GetString()) << "OK stores the settings";
}

TEST_F(MaxPlusDialogTest, NamesThatWouldLeaveTheWorkingFolderAreNotUsed) {
  // The two dots here are no path step, yet the category is expected to be missing from the tree:
  // a name containing ".." is refused wherever the dots stand.
  store.Category(3, L"", 31, L"x..y");
  // Three ways out of the category's folder: climbing up, a drive prefix, and a separator inside
  // the name. They are stored before Load so that the first listing already contains them.
  store.Content(folders.forms, 360, "..\\..\\evil.xml", 1, "", "");
  store.Content(folders.forms, 361, "C:evil.xml", 1, "", "");
  store.Content(folders.forms, 362, "a/b.xml", 1, "", "");
  WriteSettings(Settings());
  CNxdScmAdpMaxPlus* a = Load();
  ASSERT_NE(nullptr, a);
  std::wstring top, rows;
  vqtest::DialogDriver browser(Caption(L"Max Plus"), [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_MAXPLUS_TREE);
    vqtest::PumpUntil([&] { return TreeView_GetCount(tree) > 0; }, 20000);
    HTREEITEM root = TreeView_GetRoot(tree);
    top = Children(tree, root);
    HTREEITEM forms = Child(tree, root, L"Forms");
    TreeView_SelectItem(tree, forms);
    rows = Rows(GetDlgItem(dialog, IDC_MAXPLUS_LIST));
    // The whole site.
    TreeView_SelectItem(tree, root);
    // With the root selected the download covers the whole site, so the unfit names are met on
    // this path too and not just when the list is filled.
    Click(dialog, IDC_MAXPLUS_GET_LATEST);
    Click(dialog, IDCANCEL);
  }, 90000);
  CString message;
  a->RunClient(L"", &message);
  EXPECT_TRUE(browser.Driven());
  EXPECT_EQ(L"Forms|Reports|", top);
  EXPECT_EQ(L"list.xml|main.xml|", rows);
  std::string map = Bytes(MapFile(L"Forms"));
  EXPECT_EQ(std::string::npos, map.find("evil")) << map;
  // This would match sub.xml as well, but that content is listed in the map of Forms\Sub. In the
  // map of Forms only a/b.xml could match.
  EXPECT_EQ(std::string::npos, map.find("b.xml")) << map;
  EXPECT_EQ("<missing>", Bytes(ScmWithBackslash(GetTempFilesFolder(1)) + L"evil.xml"));
  EXPECT_EQ(0, Logged("CONTENT_ID : 360")) << "no request for an unfit name";
  EXPECT_EQ("D/12/Forms\r\nD/13/Reports\r\n", Bytes(MapFile(L""))) << "the site writes no map of its own";
}

}  // namespace
