// The project's uploadable contents: local paths of the Start XML's URLs as
// a table, and the items of the fixture project's Start XML.
#include "VqProjectContents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The path is resolved against the process's current directory, so the fixture tests find their
// project when the program is started from the directory that holds "tests\fixture".
std::wstring Full(const wchar_t* relative) {
  wchar_t full[MAX_PATH];
  ::GetFullPathNameW(relative, MAX_PATH, full, nullptr);
  return full;
}

TEST(ProjectContents, LocalPathsOfUrls) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps test programs running side by side out of each other's
  // folders.
  const std::wstring top = std::wstring(temp) + L"vqproj" + std::to_wstring(::GetCurrentProcessId());
  // The project lies two named folders below top, so "..\common" has a real folder to climb to:
  // from work\proj it lands in work\common.
  const std::wstring proj = top + L"\\work\\proj\\";
  ::CreateDirectoryW(top.c_str(), nullptr);
  ::CreateDirectoryW((top + L"\\work").c_str(), nullptr);
  ::CreateDirectoryW(proj.c_str(), nullptr);
  ::CreateDirectoryW((proj + L"forms").c_str(), nullptr);
  const CString startXml = (proj + L"start.xml").c_str();
  const CString drive = startXml.Left(2), below = startXml.Mid(2, startXml.ReverseFind(L'\\') - 1);
  // The URLs are resolved against the folder of the Start XML, not the current directory. Slashes
  // become backslashes, and a leading "/" still means the project folder. A trailing "\" depends
  // on the disk: "forms" was created above and gets one, "scripts" was not and stays bare. An
  // empty URL gives the project folder itself.
  struct {
    const wchar_t* url;
    CString expected;
  } cases[] = {
      {L".\\forms", (proj + L"forms\\").c_str()},
      {L"forms", (proj + L"forms\\").c_str()},
      {L"/forms", (proj + L"forms\\").c_str()},
      {L"forms/", (proj + L"forms\\").c_str()},
      {L"scripts", (proj + L"scripts").c_str()},  // missing: no trailing "\"
      {L"..\\common", (top + L"\\work\\common").c_str()},
      {L"../common/x.js", (top + L"\\work\\common\\x.js").c_str()},
      {L"", proj.c_str()},
      {L"res/main.res", (proj + L"res\\main.res").c_str()},
      {L"Q:\\elsewhere\\a.res", L"Q:\\elsewhere\\a.res"},
      {L"file://\\shared\\a.res", drive + L"\\shared\\a.res"},
  };
  // The text of the strings is compared, case included. CStringA makes the wide URL narrow so that
  // a failure message can show which row failed.
  for (const auto& c : cases) EXPECT_STREQ(VqResolveLocalPath(c.url, startXml), c.expected) << CStringA(c.url).GetString();
  // A folder one level below the drive is not climbed.
  EXPECT_STREQ(VqResolveLocalPath(L"..\\common", L"Q:\\proj\\start.xml"), L"Q:\\proj\\common");
  ::RemoveDirectoryW((proj + L"forms").c_str());
  ::RemoveDirectoryW(proj.c_str());
  ::RemoveDirectoryW((top + L"\\work").c_str());
  ::RemoveDirectoryW(top.c_str());
}

// Load turns the Start XML into one flat list in which a parent stands before its children, and
// item.parent is an index into that same list. The fixed positions 0 to 3 therefore check both the
// order and the nesting: root, Start XML, first group, and that group's resource file.
TEST(ProjectContents, TheFixtureProject) {
  const std::wstring startXml = Full(L"tests\\fixture\\project\\start.xml");
  // The + 1 keeps the last backslash, so file names can be appended to folder directly.
  const std::wstring folder = startXml.substr(0, startXml.rfind(L'\\') + 1);
  VqProjectContents contents;
  ASSERT_TRUE(contents.Load(startXml.c_str()));
  EXPECT_STREQ(contents.Title(), L"Fixture");
  const auto& items = contents.Items();
  // An assertion, not an expectation: the indexes below, and the size() - 2 further down, would
  // read outside the list if it were shorter.
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0].kind, VqKindRoot);
  EXPECT_STREQ(items[0].text, L"Project");
  EXPECT_EQ(items[1].kind, VqKindStartXml);
  EXPECT_STREQ(items[1].localPath, startXml.c_str());
  EXPECT_EQ(items[2].kind, VqKindGroup);
  EXPECT_STREQ(items[2].text, L"Main");
  EXPECT_EQ(items[3].kind, VqKindResource);
  EXPECT_STREQ(items[3].text, L"main.res");
  EXPECT_STREQ(items[3].localPath, (folder + L"res\\main.res").c_str());

  int groups = 0, forms = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const VqProjectItem& item = items[i];
    if (item.kind == VqKindGroup) ++groups;
    EXPECT_NE(item.text, L"Svc") << "data groups are not uploaded";
    if (item.kind == VqKindForm) {
      ++forms;
      // 2 is the index of the group "Main" checked above, so the three forms belong to it and
      // "Web" contributes none.
      EXPECT_EQ(item.parent, 2);
      // A form is followed by its script when the script folder has one.
      bool hasScript = item.text == L"popup.xml";
      // Guards the look at the next item. A form is not expected to be last, because the domain
      // file closes the list.
      ASSERT_LT(i + 1, items.size());
      // Comparing the two truth values tests both directions: popup.xml must be followed by a
      // script, and a form without one must not be.
      EXPECT_EQ(items[i + 1].kind == VqKindFormScript, hasScript) << CStringA(item.text).GetString();
      if (hasScript) EXPECT_STREQ(items[i + 1].localPath, (folder + L"scripts\\popup.js").c_str());
    }
  }
  EXPECT_EQ(groups, 2) << "Main and Web; the data groups are left out";
  EXPECT_EQ(forms, 3);
  // The global resource file, then the domain file, last under the root.
  const VqProjectItem& resource = items[items.size() - 2];
  const VqProjectItem& domain = items.back();
  EXPECT_EQ(resource.kind, VqKindResource);
  EXPECT_STREQ(resource.text, L"images.res");
  // Parent 0 is the root, so the global resource file is not part of a group although its kind
  // equals that of main.res.
  EXPECT_EQ(resource.parent, 0);
  EXPECT_EQ(domain.kind, VqKindDomain);
  EXPECT_STREQ(domain.localPath, (folder + L"domain.xml").c_str());
}

// An empty path and a missing file both make Load return false, and the object that went through
// both failures still has an empty list.
TEST(ProjectContents, AStartXmlThatIsNoProjectGivesNoItems) {
  VqProjectContents contents;
  EXPECT_FALSE(contents.Load(L""));
  EXPECT_FALSE(contents.Load(L"Q:\\missing\\start.xml"));
  EXPECT_TRUE(contents.Items().empty());
}

}  // namespace

#include <qz/QzFile.h>

#include "VqProjectList.h"

namespace {

// The reader is given a folder and looks there for the list under its fixed file name. Of the
// three entries two come back: "Shop" with the first of its two devices, and "Admin", which counts
// although its element is "item". "Bare" has no device, hence no Start XML, and is left out.
TEST(ProjectList, ProjectsWithADeviceInFileOrder) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"vqlist" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::string text =
      "<?xml version=\"1.0\"?>\r\n<projectlist>\r\n"
      "<project name=\"Shop\" folder=\"C:\\shop\" desc=\"the shop\"><device cimain=\"C:\\shop\\start.xml\"/>"
      "<device cimain=\"C:\\shop\\pda.xml\"/></project>\r\n"
      "<project name=\"Bare\" folder=\"C:\\bare\" desc=\"\"/>\r\n"
      "<item name=\"Admin\" folder=\"C:\\admin\" desc=\"tools\"><device cimain=\"C:\\admin\\start.xml\"/></item>\r\n"
      "</projectlist>\r\n";
  // The length is passed explicitly, so no terminating null ends up in the XML file.
  Qz_File::WriteFile((folder + L"Nxd_Project_new.xml").c_str(), Qz_Buffer(text.data(), (int)text.size()));
  std::vector<VqProjectListEntry> projects;
  VqReadProjectList(folder.c_str(), projects);
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_STREQ(projects[0].name, L"Shop");
  EXPECT_STREQ(projects[0].startXml, L"C:\\shop\\start.xml") << "the first device";
  EXPECT_STREQ(projects[0].desc, L"the shop");
  EXPECT_STREQ(projects[1].name, L"Admin");
  EXPECT_STREQ(projects[1].folder, L"C:\\admin");
  // projects still holds the two entries from above. That it is empty afterwards shows that the
  // reader clears the list even when it has no folder to read.
  VqReadProjectList(L"", projects);
  EXPECT_TRUE(projects.empty());
  ::DeleteFileW((folder + L"Nxd_Project_new.xml").c_str());
  VqReadProjectList(folder.c_str(), projects);
  EXPECT_TRUE(projects.empty());
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

#include "VqUploadSelection.h"

namespace {

// Gives the first match in list order, so of two items with the same text the earlier is found,
// and -1 when there is none. The comparison is exact, case included.
int IndexOfText(const VqProjectContents& contents, LPCWSTR text) {
  for (size_t i = 0; i < contents.Items().size(); ++i)
    if (contents.Items()[i].text == text) return (int)i;
  return -1;
}

TEST(UploadSelection, EntriesAndSummaryOfTheChosenItem) {
  const std::wstring startXml = Full(L"tests\\fixture\\project\\start.xml");
  VqProjectContents contents;
  ASSERT_TRUE(contents.Load(startXml.c_str()));
  std::vector<VqUploadEntry> entries;
  // A group's files go to its own folders.
  VqBuildUploadEntries(contents, IndexOfText(contents, L"Main"), entries);
  ASSERT_GE(entries.size(), 5u);
  for (const VqUploadEntry& e : entries) {
    const CString name = e.localPath.Mid(e.localPath.ReverseFind(L'\\') + 1);
    // The resource URL of the group names the file itself, while scripts and forms have folder
    // URLs. popup.js is thus expected at "scripts/" and orders.xml at "forms/".
    const wchar_t* expected = name == L"main.res" ? L"res/main.res" : name == L"popup.js" ? L"scripts/" : L"forms/";
    EXPECT_STREQ(e.url, expected) << CStringA(name).GetString();
    EXPECT_STREQ(e.groupName, L"Main");
  }
  // A file chosen alone goes to the current folder.
  VqBuildUploadEntries(contents, IndexOfText(contents, L"orders.xml"), entries);
  // One entry after a group of at least five shows that the vector is refilled, not appended to.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].url, L"");
  // The root: its direct children, the Start XML first.
  VqBuildUploadEntries(contents, 0, entries);
  EXPECT_EQ(entries[0].role, kUploadRoleStartXml);
  EXPECT_EQ(entries.back().role, kUploadRoleDomain);

  // The blanks belong to the text: "Main" ends without one for a file chosen alone, but has one in
  // the summary of the whole project.
  EXPECT_STREQ(VqBuildUploadSummary(L"Fixture", contents, IndexOfText(contents, L"orders.xml"), L"/www"),
               L"Project: Fixture \r\n\r\nAppGroup: Main\r\n\tUrl: /www\r\n\r\n\torders.xml\r\n");
  const CString all = VqBuildUploadSummary(L"Fixture", contents, 0, L"/www");
  // Position 0 means the summary starts with this block. The checks with "at least 0" below accept
  // their block anywhere.
  EXPECT_EQ(all.Find(L"Project: Fixture \r\nAppGroups:\r\n\tMain \r\n\tWeb \r\n\r\nStartXml Url : /www\r\n"), 0)
      << CStringA(all).GetString();
  EXPECT_GE(all.Find(L"\r\nAppGroup: Main \r\n\tBase Url: forms/\r\n\tScript Url: scripts/\r\n\tResource Url: res/main.res\r\n"), 0);
  EXPECT_GE(all.Find(L"\r\nGlobal: Domain\r\n\tUrl: /www\r\n"), 0);

  // The folders the files go to: the corrections of the URL editor, or the
  // prescribed ones of the upload settings.
  NxdCorrectedUrls corrected;
  // A key is the group name, a slash and the name of the URL. URLs without a correction keep the
  // project's value, so "scripts/" is still expected below.
  corrected.Set(L"Main/Baseurl", L"pages/");
  corrected.Set(L"Global/Domain Url", L"info/");
  const CString edited = VqBuildUploadSummary(L"Fixture", contents, 0, L"/www", &corrected);
  EXPECT_GE(edited.Find(L"\r\nAppGroup: Main \r\n\tBase Url: pages/\r\n\tScript Url: scripts/\r\n"), 0)
      << CStringA(edited).GetString();
  EXPECT_GE(edited.Find(L"\r\nGlobal: Domain\r\n\tUrl: info/\r\n"), 0) << CStringA(edited).GetString();
  NxdDeployUploadList list;
  const char settings[] =
      "<?xml version=\"1.0\"?>\r\n<Projects><Project Name=\"Fixture\"><AppGroups>"
      "<AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"site/\" ScriptUrl=\"code/\"/>"
      "<Resource Url=\"pics/\"/></AppGroup></AppGroups></Project></Projects>\r\n";
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"vqdeploy_summary" + std::to_wstring(::GetCurrentProcessId()) + L".xml";
  // sizeof counts the terminating null of the literal, and the - 1 keeps it out of the file.
  Qz_File::WriteFile(file.c_str(), Qz_Buffer(settings, (int)sizeof settings - 1));
  NxdUploadProject prescribed;
  ASSERT_TRUE(list.Load(file.c_str()) && list.ReadProject(L"Fixture", prescribed));
  ::DeleteFileW(file.c_str());
  const CString given = VqBuildUploadSummary(L"Fixture", contents, 0, L"/www", nullptr, &prescribed);
  EXPECT_GE(given.Find(L"\r\nAppGroup: Main \r\n\tBase Url: site/\r\n\tScript Url: code/\r\n\tResource Url: pics/\r\n"), 0)
      << CStringA(given).GetString();
  // With prescribed folders a single file no longer shows the current folder as its "Url". The
  // three folders of its group take that line's place.
  EXPECT_STREQ(VqBuildUploadSummary(L"Fixture", contents, IndexOfText(contents, L"orders.xml"), L"/www", nullptr,
                                    &prescribed),
               L"Project: Fixture \r\n\r\nAppGroup: Main\r\n\tBase Url: site/\r\n\tScript Url: code/\r\n"
               L"\tResource Url: pics/\r\n\r\n\torders.xml\r\n");
  // With both given, a correction goes before a prescribed folder: the base URL is the corrected
  // "pages/", not "site/", and the script URL, which has no correction, is the prescribed "code/".
  const CString both = VqBuildUploadSummary(L"Fixture", contents, 0, L"/www", &corrected, &prescribed);
  EXPECT_GE(both.Find(L"\r\nAppGroup: Main \r\n\tBase Url: pages/\r\n\tScript Url: code/\r\n"), 0)
      << CStringA(both).GetString();
}

TEST(UploadSelection, SeveralSelectedItems) {
  VqProjectContents contents;
  ASSERT_TRUE(contents.Load(Full(L"tests\\fixture\\project\\start.xml").c_str()));
  const int root = 0, startXml = IndexOfText(contents, L"StartXml"), mainGroup = IndexOfText(contents, L"Main"),
            web = IndexOfText(contents, L"Web"), orders = IndexOfText(contents, L"orders.xml"),
            popupJs = IndexOfText(contents, L"popup.js");
  // These must stop the test. A text that is not found gives -1, which VqCollectSelection drops as
  // out of range, so the table below would compare the wrong lists.
  ASSERT_GE(startXml, 0);
  ASSERT_GE(mainGroup, 0);
  ASSERT_GE(web, 0);
  ASSERT_GE(orders, 0);
  ASSERT_GE(popupJs, 0);
  std::vector<int> rootChildren;
  // Direct children alone are gathered: orders.xml has "Main" as its parent and is represented by
  // that group.
  for (size_t i = 0; i < contents.Items().size(); ++i)
    if (contents.Items()[i].parent == root) rootChildren.push_back((int)i);
  // An item below another selected one is dropped, since the upper one already brings it, and the
  // root is replaced by its children. For {Main, orders.xml} just {Main} remains.
  const struct {
    const char* what;
    std::vector<int> selected, collected;
  } cases[] = {
      {"the root stands for its children", {root, mainGroup, orders}, rootChildren},
      {"a file of a selected group goes with it", {mainGroup, orders}, {mainGroup}},
      {"files alone", {orders, popupJs}, {orders, popupJs}},
      {"the Start XML and groups", {startXml, mainGroup, web}, {startXml, mainGroup, web}},
      {"nothing", {}, {}},
      {"out of range", {-1, 10000}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(VqCollectSelection(contents, c.selected), c.collected) << c.what;

  // A file under a selected group is sent once.
  std::vector<VqUploadEntry> group, both;
  VqBuildUploadEntries(contents, mainGroup, group);
  VqBuildUploadEntries(contents, VqCollectSelection(contents, {mainGroup, orders}), both);
  EXPECT_EQ(both.size(), group.size());
  // Two files of one group: one group header in the summary, both files named.
  EXPECT_STREQ(VqBuildUploadSummary(L"Fixture", contents, VqCollectSelection(contents, {orders, popupJs}), L"/www"),
               L"Project: Fixture \r\n\r\nAppGroup: Main\r\n\tUrl: /www\r\n\r\n\torders.xml\r\n\tpopup.js\r\n");
  // Nothing selected gives an empty text, without even the "Project:" line.
  EXPECT_STREQ(VqBuildUploadSummary(L"Fixture", contents, std::vector<int>(), L"/www"), L"");
}

}  // namespace
