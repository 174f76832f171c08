// The Start XML URL editor: its rows from a Start XML, its copy and the
// upload list (data groups never shown, the list's corrections before the
// copy's), what OK writes into the list and the copy, the folder each file
// of an upload goes to; and the dialog driven by messages on real files.
#include "NxdEditStartXmlDlg.h"
#include "NxdStartXmlCopy.h"
#include "NxdStartXmlEditor.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// MFC shows the name given here as the title of its message boxes; the last dialog test finds the
// box by that title, so the two must stay the same.
class CStartXmlEditorTestApp : public CWinApp {
 public:
  CStartXmlEditorTestApp() : CWinApp(L"NxdStartXmlEditorTests") {}
};
CStartXmlEditorTestApp theApp;

// One document with each kind of URL: absolute below the project, relative above it, a web
// address, and a group with no script at all. The data group sits between application groups, so
// that leaving it out would show if it shifted the rows after it.
const wchar_t kStartXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"T\"><AppGroups>"
    L"<AppGroup Prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"C:\\w\\p\\forms\\\" ScriptUrl=\"..\\lib\\\"/>"
    L"<Resource Url=\"res\\main.res\"/></AppGroup>"
    L"<AppGroup Prefix=\"Remote\" Type=\"Form\"><Script Baseurl=\"http://host/remote/\"/></AppGroup>"
    L"<DataGroup Prefix=\"Svc\" Baseurl=\"..\\data\\\"/>"
    L"<AppGroup Prefix=\"Web\" Type=\"file\"/></AppGroups>"
    L"<Domaininfo Url=\"C:\\w\\p\\domain.xml\"/><Resource Url=\"res\\images.res\"/></ConnectGroup>";

// A missing file and an empty one both give an empty string.
std::string Bytes(const std::wstring& path) {
  Qz_Buffer b;
  int n = Qz_File::ReadFile(path.c_str(), b);
  return n > 0 ? std::string(b.GetData(), b.GetLength()) : std::string();
}

void Write(const std::wstring& path, const std::string& bytes) {
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes.data(), (int)bytes.size()));
}

// The folder of the test program (screenshots go there).
std::wstring ExeFolder() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  // The trailing backslash is kept, so a file name can be appended directly.
  return path.substr(0, path.rfind(L'\\') + 1);
}

// Converts by the system's code page. The texts used here are plain ASCII, so the Start XML
// written through it still matches its utf-8 declaration.
std::string Narrow(const CString& text) { return CStringA(text).GetString(); }

// The source document and its copy as an upload makes it (URLs relative to C:\w\p\).
struct Documents {
  Qz_XmlDOM source, copy;
  Documents() {
    EXPECT_TRUE(source.LoadXML(kStartXml));
    // The copy is taken before its URLs are corrected; the source has to keep its own, since the
    // rows show both side by side. "..\lib\" in the source becomes "lib/" in the copy.
    copy = source;
    NxdCorrectStartXmlUrls(copy, L"C:\\w\\p\\start.xml");
  }
};

// What one row of the editor should hold. Heading rows, such as a group's, have no URLs and an
// empty key.
struct Row {
  int type;
  const wchar_t* name;
  const wchar_t* original;
  const wchar_t* corrected;
  const wchar_t* tagId;
  const wchar_t* key;
};

void ExpectRows(const std::vector<NxdUrlRow>& rows, const std::vector<Row>& expected) {
  // Stops before the loop when the counts differ, as the index would run past the shorter list. It
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(expected.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(Narrow(rows[i].name));
    EXPECT_EQ(expected[i].type, rows[i].type);
    EXPECT_STREQ(expected[i].name, rows[i].name);
    EXPECT_STREQ(expected[i].original, rows[i].original);
    EXPECT_STREQ(expected[i].corrected, rows[i].corrected);
    EXPECT_STREQ(expected[i].tagId, rows[i].tagId);
    // Key gets the whole list because a row does not name its group: "BaseUrl" stands under "Main"
    // and also under "Remote". The key spells it "Baseurl", unlike the row's name.
    EXPECT_STREQ(expected[i].key, rows[i].Key(rows));
  }
}

// The upload list of a file with the given body below <Projects>.
NxdDeployUploadList ListOf(const std::string& projects, const std::wstring& path) {
  // Writes the file first and then loads it, so a caller that only wants the file on disk can
  // ignore the returned list.
  Write(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Projects>" + projects + "</Projects>\r\n");
  NxdDeployUploadList list;
  EXPECT_TRUE(list.Load(path.c_str()));
  return list;
}

std::wstring TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps runs at the same time apart. The path ends without a backslash, so
  // callers add one before a file name.
  fs::path folder = fs::path(temp) / (std::wstring(name) + std::to_wstring(::GetCurrentProcessId()));
  // Clears what an earlier run with the same process id may have left, so each test starts with an
  // empty folder.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.wstring();
}

}  // namespace

TEST(StartXmlCorrections, RowsShowTheSourceAndTheCopysRelativeUrls) {
  Documents docs;
  // An empty list offers no corrections, so the corrected column comes from the copy alone.
  NxdDeployUploadList none;
  NxdStartXmlCorrections rows;
  rows.Fill(&docs.source, docs.copy, none, L"Fixture");
  // Data groups never appear; a group without a script URL has no ScriptUrl
  // row, an address stays as it is, a plain-file group has its row alone.
  ExpectRows(rows.Rows(), {
      {kUrlRowGlobal, L"Global", L"", L"", L"", L""},
      {kUrlRowDomain, L"Domain Url", L"C:\\w\\p\\domain.xml", L"domain.xml", L"Url", L"Global/Domain Url"},
      {kUrlRowGlobalResource, L"Resource Url", L"res\\images.res", L"res/images.res", L"Url", L"Global/Resource Url"},
      {kUrlRowGroup, L"Main", L"", L"", L"Form", L""},
      {kUrlRowBase, L"BaseUrl", L"C:\\w\\p\\forms\\", L"forms/", L"BaseUrl", L"Main/Baseurl"},
      {kUrlRowScript, L"ScriptUrl", L"..\\lib\\", L"lib/", L"ScriptUrl", L"Main/ScriptUrl"},
      {kUrlRowGroupResource, L"Resource Url", L"res\\main.res", L"res/main.res", L"Url", L"Main/Resource Url"},
      {kUrlRowGroup, L"Remote", L"", L"", L"Form", L""},
      {kUrlRowBase, L"BaseUrl", L"http://host/remote/", L"http://host/remote/", L"BaseUrl", L"Remote/Baseurl"},
      {kUrlRowGroup, L"Web", L"", L"", L"file", L""},
  });
  // No Start XML, or one without ConnectGroup: no row at all.
  rows.Fill(nullptr, docs.copy, none, L"Fixture");
  // The rows of the first Fill must be gone: each Fill starts afresh and does not add to what was
  // there.
  EXPECT_TRUE(rows.Rows().empty());
  Qz_XmlDOM other;
  ASSERT_TRUE(other.LoadXML(L"<?xml version=\"1.0\"?>\r\n<Other/>"));
  rows.Fill(&other, docs.copy, none, L"Fixture");
  EXPECT_TRUE(rows.Rows().empty());
}

TEST(StartXmlCorrections, TheUploadListsCorrectionsComeBeforeTheCopys) {
  Documents docs;
  const std::wstring folder = TempFolder(L"nxd_editor_list");
  // The other project comes first and has a group of the same prefix, so a search by prefix alone
  // would find "elsewhere/". The wanted entry differs in case in the project name, the attribute
  // name and the prefix.
  NxdDeployUploadList list = ListOf(
      "<Project Name=\"Other\"><AppGroups><AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"elsewhere/\"/>"
      "</AppGroup></AppGroups></Project>"
      "<Project Name=\"fixture\"><AppGroups><AppGroup PREFIX=\"main\" Type=\"Form\"><Script Baseurl=\"pages/\"/>"
      "<Resource Url=\"art/main.res\"/></AppGroup></AppGroups><Domaininfo Url=\"info/domain.xml\"/></Project>",
      folder + L"\\list.xml");
  NxdStartXmlCorrections rows;
  rows.Fill(&docs.source, docs.copy, list, L"Fixture");
  struct Case {
    const wchar_t* key;
    const wchar_t* corrected;
  } cases[] = {
      {L"Global/Domain Url", L"info/domain.xml"},    // the list's
      {L"Global/Resource Url", L"res/images.res"},   // not in the list: the copy's
      {L"Main/Baseurl", L"pages/"},                  // the project's, not the other project's
      {L"Main/ScriptUrl", L"lib/"},                  // the list's entry has none
      {L"Main/Resource Url", L"art/main.res"},
  };
  for (const Case& c : cases) {
    // Looks the row up by key, so the test does not depend on row positions.
    const NxdUrlRow* found = nullptr;
    for (const NxdUrlRow& r : rows.Rows())
      if (r.Key(rows.Rows()) == c.key) found = &r;
    ASSERT_NE(found, nullptr) << Narrow(c.key);
    EXPECT_STREQ(c.corrected, found->corrected) << Narrow(c.key);
  }
  fs::remove_all(folder);
}

// OK twice in two runs: the list keeps the last values only, other projects
// as they were; the copy takes every non-empty correction.
TEST(StartXmlCorrections, OkWritesTheListEntryAfreshAndCorrectsTheCopy) {
  const std::wstring folder = TempFolder(L"nxd_editor_apply");
  const std::wstring path = folder + L"\\Nxd_Deploy_Upload.xml";
  // Called for the file it writes; the loop below loads the list itself.
  ListOf("<Project Name=\"Other\"><AppGroups><AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"keep/\"/>"
         "</AppGroup></AppGroups></Project>",
         path);
  // The second pass starts from the file the first one saved, so its rows come up with "first/"
  // and must end as "second/".
  for (const wchar_t* base : {L"first/", L"second/"}) {
    // Made anew in each pass, so that a value from the first pass can only arrive through the
    // saved list.
    Documents docs;
    NxdDeployUploadList list;
    ASSERT_TRUE(list.Load(path.c_str()));
    NxdStartXmlCorrections rows;
    rows.Fill(&docs.source, docs.copy, list, L"Fixture");
    // Rows are changed in place through the reference, as the editor does when the user types.
    for (NxdUrlRow& r : rows.Rows()) {
      const CString key = r.Key(rows.Rows());
      if (key == L"Main/Baseurl") r.corrected = base;
      if (key == L"Global/Resource Url") r.corrected = L"";  // emptied: the copy keeps its value
    }
    Qz_XmlDOM copy = docs.copy;
    // Apply changes the list in memory only; nothing reaches the file before Save.
    rows.Apply(copy, list, L"Fixture");
    ASSERT_TRUE(list.Save(path.c_str()));

    CString url;
    EXPECT_TRUE(rows.CorrectedUrls().Find(L"MAIN/BASEURL", url));
    EXPECT_STREQ(base, url);
    // The emptied correction is still found, with an empty value. That differs from a key that is
    // not known, for which Find returns false.
    EXPECT_TRUE(rows.CorrectedUrls().Find(L"Global/Resource Url", url));
    EXPECT_STREQ(L"", url);
    EXPECT_FALSE(rows.CorrectedUrls().Find(L"Svc/Baseurl", url)) << "data groups have no key";
    Qz_WString text;
    copy.SaveXML(text, 1);
    std::wstring saved = text.GetString();
    // Searching for both attributes together shows that the script URL beside the changed one was
    // left as it was.
    EXPECT_NE(std::wstring::npos, saved.find(std::wstring(L"Baseurl=\"") + base + L"\" ScriptUrl=\"lib/\""));
    EXPECT_NE(std::wstring::npos, saved.find(L"<Resource Url=\"res/images.res\""));
    EXPECT_NE(std::wstring::npos, saved.find(L"<DataGroup Prefix=\"Svc\" Baseurl=\"..\\data")) << "left alone";
  }
  NxdDeployUploadList reread;
  ASSERT_TRUE(reread.Load(path.c_str()));
  NxdUploadProject fixture, other;
  ASSERT_TRUE(reread.ReadProject(L"Fixture", fixture));
  // Main, Remote and Web; the data group Svc is not written to the list.
  ASSERT_EQ(3u, fixture.groups.size());
  EXPECT_STREQ(L"Main", fixture.groups[0].prefix);
  EXPECT_STREQ(L"second/", fixture.groups[0].baseUrl);
  // The list keeps each shown value, also those nobody changed: "lib/" comes from the copy.
  EXPECT_STREQ(L"lib/", fixture.groups[0].scriptUrl);
  EXPECT_STREQ(L"res/main.res", fixture.groups[0].resourceUrl);
  EXPECT_STREQ(L"http://host/remote/", fixture.groups[1].baseUrl);
  EXPECT_FALSE(fixture.groups[1].hasScript);
  EXPECT_STREQ(L"file", fixture.groups[2].type);
  EXPECT_STREQ(L"domain.xml", fixture.domainUrl);
  const std::string text = Bytes(path);
  EXPECT_EQ(std::string::npos, text.find("first/")) << text;
  // Counts the entries of the project. Two saves must leave one, since a second entry would let an
  // old correction come back.
  EXPECT_EQ(1u, [&] {
    size_t n = 0;
    for (size_t at = text.find("Name=\"Fixture\""); at != std::string::npos; at = text.find("Name=\"Fixture\"", at + 1)) ++n;
    return n;
  }()) << text;
  ASSERT_TRUE(reread.ReadProject(L"Other", other));
  EXPECT_STREQ(L"keep/", other.groups[0].baseUrl);
  fs::remove_all(folder);
}

TEST(UploadFolders, CorrectionsThenThePrescribedPathThenTheProjectsOwnFolder) {
  // What the editor hands over: one plain folder, one emptied entry, one path with a backslash and
  // one web address, each treated differently below.
  NxdCorrectedUrls corrected;
  corrected.Set(L"Main/Baseurl", L"pages/");
  corrected.Set(L"Main/ScriptUrl", L"");
  corrected.Set(L"Main/Resource Url", L"art\\main.res");
  corrected.Set(L"Global/Domain Url", L"http://host/domain.xml");
  corrected.Set(L"Global/Resource Url", L"shared/images.res");
  NxdUploadProject prescribed;
  NxdUploadGroup main;
  // In capitals, while the cases ask for "Main", so the group must be matched without regard to
  // case.
  main.prefix = L"MAIN";
  main.hasBase = main.hasScript = TRUE;
  main.baseUrl = L"listed/";
  main.scriptUrl = L"http://host/code/";
  prescribed.groups.push_back(main);
  prescribed.hasDomain = TRUE;
  prescribed.domainUrl = L"info\\domain.xml";
  struct Case {
    int role;
    const wchar_t* group;
    // Which of the two sources is passed; one that is off goes in as a null pointer. With
    // corrections a missing entry falls back to "computed/" and the file is still sent. With the
    // list alone, a group or resource it lacks means the file is not sent.
    BOOL useCorrected, usePrescribed;
    BOOL sent;
    const wchar_t* folder;
  } cases[] = {
      {kUploadRoleBase, L"main", TRUE, FALSE, TRUE, L"pages/"},
      {kUploadRoleScript, L"Main", TRUE, FALSE, TRUE, L"computed/"},     // an empty correction keeps the copy's
      {kUploadRoleResource, L"Main", TRUE, FALSE, TRUE, L"art/main.res"},
      {kUploadRoleDomain, L"", TRUE, FALSE, TRUE, L"computed/"},         // an address is no folder here
      {kUploadRoleGlobalResource, L"", TRUE, FALSE, TRUE, L"shared/images.res"},
      {kUploadRoleBase, L"Other", TRUE, FALSE, TRUE, L"computed/"},      // no correction for the group
      {kUploadRoleStartXml, L"", TRUE, TRUE, TRUE, L"computed/"},
      {kUploadRoleBase, L"Main", TRUE, TRUE, TRUE, L"pages/"},           // the editor's before the list's
      {kUploadRoleBase, L"Main", FALSE, TRUE, TRUE, L"listed/"},
      {kUploadRoleScript, L"Main", FALSE, TRUE, TRUE, L""},              // an address: the row's own folder
      {kUploadRoleResource, L"Main", FALSE, TRUE, FALSE, L""},           // the entry has no resource
      {kUploadRoleBase, L"Other", FALSE, TRUE, FALSE, L""},              // the list does not know the group
      {kUploadRoleDomain, L"", FALSE, TRUE, TRUE, L"info/domain.xml"},
      {kUploadRoleGlobalResource, L"", FALSE, TRUE, FALSE, L""},
      {kUploadRoleNone, L"", FALSE, TRUE, TRUE, L"computed/"},
      {kUploadRoleBase, L"Main", FALSE, FALSE, TRUE, L"computed/"},
  };
  for (const Case& c : cases) {
    CString folder;
    // "computed/" stands for the folder worked out from the copy. For the base of "Main" with both
    // sources on, "pages/" from the corrections wins and "listed/" is not looked at; with the
    // corrections off, "listed/" is the answer.
    BOOL sent = NxdUploadFolderFor(c.role, c.group, L"computed/", c.useCorrected ? &corrected : nullptr,
                                   c.usePrescribed ? &prescribed : nullptr, folder);
    SCOPED_TRACE(::testing::Message() << "role " << c.role << " of " << Narrow(c.group) << " corrected "
                                      << c.useCorrected << " prescribed " << c.usePrescribed);
    EXPECT_EQ(c.sent, sent);
    // The folder has a meaning only for a file that is sent, so it is not checked otherwise.
    if (sent) EXPECT_STREQ(c.folder, folder);
  }
}

// The dialog on a project's Start XML and the program folder's upload
// list, driven by messages: its rows, a correction typed in place, OK
// writing the list and the corrected copy; Cancel writes nothing.
TEST(StartXmlEditorDialog, ACorrectionTypedInPlaceIsKeptAndSent) {
  const std::wstring folder = TempFolder(L"nxd_editor_dialog");
  const std::wstring startXml = folder + L"\\start.xml", list = folder + L"\\Nxd_Deploy_Upload.xml";
  Write(startXml, Narrow(kStartXml));
  Documents docs;
  // The copy and the project name are set before the window is created, so they are there when the
  // rows are filled. Pumping messages afterwards lets the window finish its setup.
  auto open = [&](CDlgEditStartXml& dialog) {
    dialog.SetCopy(docs.copy);
    dialog.SetProjectName(L"Fixture");
    EXPECT_TRUE(dialog.CreateModeless(nullptr));
    dialog.ShowWindow(SW_SHOW);
    vqtest::PumpFor(100);
  };
  {
    CDlgEditStartXml dialog(folder.c_str(), startXml.c_str());
    open(dialog);
    EXPECT_EQ(L"STARTXML", vqtest::WindowText(dialog.m_hWnd));
    HWND tree = ::GetDlgItem(dialog.m_hWnd, CDlgEditStartXml::kIdTree);
    ASSERT_NE(tree, nullptr);
    HWND header = (HWND)::SendMessageW(tree, LVM_GETHEADER, 0, 0);
    ASSERT_EQ(4, (int)::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    wchar_t caption[64] = {};
    // The header writes the caption into the buffer given here, up to cchTextMax characters.
    HDITEMW item = {};
    item.mask = HDI_TEXT;
    item.pszText = caption;
    item.cchTextMax = 64;
    ::SendMessageW(header, HDM_GETITEMW, CDlgEditStartXml::kColumnCorrected, (LPARAM)&item);
    EXPECT_STREQ(L"Corrected Relative URL (editable)", caption);
    // The same ten rows as in the first test: row 3 is the heading of Main and row 4 its BaseUrl.
    ASSERT_EQ(10, dialog.RowCount());
    EXPECT_STREQ(L"Main", dialog.CellText(3, CDlgEditStartXml::kColumnName));
    EXPECT_STREQ(L"C:\\w\\p\\forms\\", dialog.CellText(4, CDlgEditStartXml::kColumnOriginal));
    EXPECT_STREQ(L"forms/", dialog.CellText(4, CDlgEditStartXml::kColumnCorrected));

    // A group's row is not edited; its BaseUrl row is, by a double click.
    HWND edit = nullptr;
    // Plays a double click without the mouse. The row is selected and focused first, because the
    // bare NMHDR sent after it carries no row number.
    auto doubleClick = [&](int row) {
      LVITEMW state = {};
      state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(tree, LVM_SETITEMSTATE, row, (LPARAM)&state);
      NMHDR notify = {tree, (UINT_PTR)CDlgEditStartXml::kIdTree, (UINT)NM_DBLCLK};
      // SendMessage returns only after the dialog has handled the notification, so the edit field
      // can be looked for right away.
      dialog.SendMessage(WM_NOTIFY, CDlgEditStartXml::kIdTree, (LPARAM)&notify);
      edit = ::GetDlgItem(dialog.m_hWnd, CDlgEditStartXml::kIdEdit);
      // The field may exist and be hidden, so being visible is what counts as editing.
      return edit && ::IsWindowVisible(edit);
    };
    EXPECT_FALSE(doubleClick(3)) << "the group's own row has no URL";
    ASSERT_TRUE(doubleClick(4));
    EXPECT_EQ(L"forms/", vqtest::WindowText(edit));
    ::SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"pages/");
    vqtest::PumpFor(50);
    vqtest::CaptureWindowPng(dialog.m_hWnd, ExeFolder() + L"start_xml_editor.png");
    ::SetFocus(tree);  // leaving the cell keeps what was typed
    vqtest::PumpFor(50);
    EXPECT_STREQ(L"pages/", dialog.CellText(4, CDlgEditStartXml::kColumnCorrected));
    // Sent as the command of the OK button. The window is hidden by it, but the dialog object
    // lives on, and its results are read from there.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    vqtest::PumpFor(50);
    EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd)) << "OK closes the editor";

    ASSERT_FALSE(dialog.CopyPath().IsEmpty());
    // The copy is a file of its own that the dialog leaves to its caller; it is read here and then
    // deleted by the test.
    const std::string copy = Bytes((LPCWSTR)dialog.CopyPath());
    ::DeleteFileW(dialog.CopyPath());
    EXPECT_NE(std::string::npos, copy.find("Baseurl=\"pages/\" ScriptUrl=\"lib/\"")) << copy;
    // The source's "..\lib" would point outside the upload folder, so it may not be left in the
    // copy.
    EXPECT_EQ(std::string::npos, copy.find("..\\lib")) << copy;
    CString url;
    // Asks with "BaseUrl" although the key is spelled "Baseurl"; case does not matter.
    EXPECT_TRUE(dialog.CorrectedUrls().Find(L"Main/BaseUrl", url));
    EXPECT_STREQ(L"pages/", url);
    EXPECT_EQ(list, std::wstring(dialog.UploadListPath()));
    NxdDeployUploadList written;
    NxdUploadProject entry;
    ASSERT_TRUE(written.Load(list.c_str()));
    ASSERT_TRUE(written.ReadProject(L"Fixture", entry));
    // Read from disk by a new list object, so this checks the file and not what the dialog holds
    // in memory.
    EXPECT_STREQ(L"pages/", entry.groups[0].baseUrl);
  }
  {
    // The next run shows the kept correction; Cancel writes nothing.
    const std::string before = Bytes(list);
    CDlgEditStartXml dialog(folder.c_str(), startXml.c_str());
    open(dialog);
    // The copy handed in was made with "forms/", so "pages/" can only come from the upload list
    // saved by the first dialog.
    EXPECT_STREQ(L"pages/", dialog.CellText(4, CDlgEditStartXml::kColumnCorrected));
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    vqtest::PumpFor(50);
    // No path means that no copy was made, so there is nothing to delete after Cancel.
    EXPECT_TRUE(dialog.CopyPath().IsEmpty());
    EXPECT_EQ(before, Bytes(list));
  }
  {
    // An upload list that does not read whole is never written over.
    const std::string broken = "<?xml version=\"1.0\"?>\r\n<Projects><Project Name=\"Fixture\"></Other></Projects>";
    Write(list, broken);
    // #32770 is the window class Windows gives its dialog boxes, and the title is the name of the
    // application object above.
    auto box = [] { return vqtest::FindWindowBy({L"#32770", L"NxdStartXmlEditorTests", -1, nullptr, false}); };
    // Set up before the dialog opens: a message box holds up the code that shows it, so nothing
    // later in the test could close it. The command is posted, which returns at once, and the
    // handle is null if no box came up.
    vqtest::CallWhenShown(box, [](HWND shown) {
      if (shown) ::PostMessageW(shown, WM_COMMAND, IDOK, 0);
    });
    CDlgEditStartXml dialog(folder.c_str(), startXml.c_str());
    open(dialog);
    vqtest::PumpFor(500);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    vqtest::PumpFor(50);
    // Trouble with the list must not stop the upload: the corrections still reach the copy, they
    // are just not kept for the next run.
    EXPECT_FALSE(dialog.CopyPath().IsEmpty()) << "the copy is still made for the upload";
    ::DeleteFileW(dialog.CopyPath());
    // Compared byte for byte, so whatever the user had in the damaged file can still be repaired
    // by hand.
    EXPECT_EQ(broken, Bytes(list));
  }
  fs::remove_all(folder);
}
