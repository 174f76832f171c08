// The new-project wizard's rules, and the project it makes on real folders:
// from the designer's built-in template (compared with the expected Start
// XML), copied from a listed project with and without resizing, and the
// refusals (an existing file, an unwritable place).
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NxdNewProject.h"
#include "NxdProject.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;
namespace fs = std::filesystem;

namespace {

// Looks in the running module, so the templates and expected texts must be linked into the test
// program as resources. The length comes from SizeofResource because resource data need not end in
// a zero. An unknown id gives an empty string.
std::string Resource(UINT id) {
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(23));
  if (!res) return std::string();
  return std::string((const char*)LockResource(LoadResource(nullptr, res)), SizeofResource(nullptr, res));
}
enum { kTemplate = 151, kDevices = 193, kExpectedNew = 3001 };

// Binary mode keeps carriage returns, so comparisons are byte for byte. A file that can't be
// opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The parent folders are made first, since an output stream creates the file but not the path to
// it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(NewProjectRules, TheWorkingFolderFollowsTheName) {
  // The first three rows replay typing a name letter by letter: each shown folder is the next
  // row's starting folder. Row four matches the default despite its case and lacking backslash,
  // and takes the default's spelling. Row five keeps a folder whose last part already equals the
  // name ignoring case. An emptied name drops the last part and leaves D:\Mine\.
  struct Case {
    const wchar_t *folder, *def, *name, *shown;
  } cases[] = {
      {L"C:\\Work\\", L"C:\\Work\\", L"A", L"C:\\Work\\A"},
      {L"C:\\Work\\A", L"C:\\Work\\", L"Ab", L"C:\\Work\\Ab"},
      {L"C:\\Work\\Ab", L"C:\\Work\\", L"Abc", L"C:\\Work\\Abc"},
      {L"c:\\work", L"C:\\Work", L"Abc", L"C:\\Work\\Abc"},
      {L"D:\\Mine\\abc", L"C:\\Work\\", L"ABC", L"D:\\Mine\\abc"},
      {L"D:\\Mine\\Abc", L"C:\\Work\\", L"", L"D:\\Mine\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(NxdFolderFollowingName(c.folder, c.def, c.name), c.shown) << c.folder << c.name;
}

TEST(NewProjectRules, NamesWithSpecialCharactersAreRefused) {
  // One sample per refused character, among them space, dot, both slashes, quote, backquote, tab
  // and percent.
  for (const wchar_t* bad : {L"My Proj", L"a.b", L"a\\b", L"a/b", L"x\"y", L"q`", L"t\tab", L"p%", L"c:d", L"a@b", L"{x}"})
    EXPECT_TRUE(NxdHasProjectNameSpecialChar(bad)) << bad;
  // Hyphen, underscore and letters outside ASCII stay allowed.
  for (const wchar_t* good : {L"Proj-1", L"Proj_1", L"Abc", L"\xD55C\xAE00"})
    EXPECT_FALSE(NxdHasProjectNameSpecialChar(good)) << good;
}

TEST(NewProjectRules, ATypedCharsetBeginningTakesTheFirstEntryFromTheSecondOn) {
  std::vector<CString> names = {L"utf-16", L"big5", L"euc-kr", L"utf-8", L"utf-7"};
  // Both utf-16 at 0 and utf-8 at 3 begin with "utf"; the answer is 3 because a mere beginning is
  // not matched against entry 0.
  EXPECT_EQ(NxdFindCharsetEntry(names, L"utf"), 3);
  // A whole name does match entry 0, and case is ignored.
  EXPECT_EQ(NxdFindCharsetEntry(names, L"UTF-16"), 0);
  EXPECT_EQ(NxdFindCharsetEntry(names, L"euc"), 2);
  EXPECT_EQ(NxdFindCharsetEntry(names, L"latin"), -1);
  // Empty text begins every entry, yet it must select none.
  EXPECT_EQ(NxdFindCharsetEntry(names, L""), -1);
}

TEST(NewProjectRules, DevicesGiveTheirWorkArea) {
  Qz_XmlDOM devices;
  std::string bytes = Resource(kDevices);
  ASSERT_TRUE(devices.LoadXML(bytes.data(), (int)bytes.size()));
  Qz_DOMElement* list = devices.GetRootList().GetSafeItem(L"devicelist");
  ASSERT_TRUE(list);
  // Pins the size of the device resource; adding or removing a device there means changing this
  // count.
  EXPECT_EQ(list->GetChildElementCount(), 21);
  struct Case {
    const wchar_t* name;
    // The last number is the screen height less caption, menu and status bar: 600 - 543 leaves 57
    // for the first device's bars, and 320 - 280 leaves 40 for the second's.
    int fixed, width, height, workHeightAllShown;
  } cases[] = {{L"Win32 (800x600)", 0, 800, 600, 543}, {L"POZ X301(KTF)", 1, 240, 320, 280}};
  for (const Case& c : cases) {
    const Qz_DOMElement* found = nullptr;
    // The loop ends at the first null child. It doesn't stop at a match, so a repeated name would
    // give the last one.
    for (int i = 0; list->GetChildElement(i); ++i)
      if (list->GetChildElement(i)->GetAttrItemNN(L"name") == c.name) found = list->GetChildElement(i);
    ASSERT_TRUE(found) << c.name;
    // The 99s are fallback bar heights. One of them alone exceeds the 57 or 40 expected in total,
    // so a bar height missing from the resource would show up in the work height.
    NxdWizardDevice d = NxdReadWizardDevice(found, 99, 99, 99);
    EXPECT_EQ(d.fixed, c.fixed) << c.name;
    EXPECT_EQ(d.width, c.width) << c.name;
    EXPECT_EQ(NxdWorkHeight(d.height, TRUE, d.caption, TRUE, d.menu, TRUE, d.status), c.workHeightAllShown) << c.name;
  }
  // A device with nothing but a name counts as fixed and takes the three fallback heights passed
  // in.
  Qz_DOMElement bare(QZ_NODE_EMPTY, L"device");
  bare.AddAttrStr(L"name", L"Bare");
  NxdWizardDevice d = NxdReadWizardDevice(&bare, 18, 19, 22);
  EXPECT_EQ(d.fixed, 1);
  EXPECT_EQ(d.caption + d.menu + d.status, 18 + 19 + 22);
  // A hidden bar takes no space: 600 - 18 - 22 = 560, with the menu's 19 left out.
  EXPECT_EQ(NxdWorkHeight(600, TRUE, 18, FALSE, 19, TRUE, 22), 560);
}

TEST(NewProjectRules, ProposedPathsAndUrls) {
  // The device word is the text before the first space; it becomes part of folder and file names.
  EXPECT_EQ(NxdDeviceWord(L"Win32 (800x600)"), L"Win32");
  EXPECT_EQ(NxdDeviceWord(L"POZ X301(KTF)"), L"POZ");
  NxdProposedPaths p = NxdProposePaths(L"C:\\Work\\Abc\\", L"Abc", L"DefApp", L"Win32");
  EXPECT_EQ(p.startXml, L"C:\\Work\\Abc\\Abc_ci_main_Win32.xml");
  EXPECT_EQ(p.baseUrl, L"C:\\Work\\Abc\\DefApp\\Win32\\");
  EXPECT_EQ(p.scriptUrl, L"C:\\Work\\Abc\\DefApp\\Script\\");
  EXPECT_EQ(NxdProposePaths(L"C:\\Work\\", L"Abc", L"DefApp", L"Win32").baseUrl, L"C:\\Work\\Abc\\DefApp\\Win32\\");
  EXPECT_EQ(NxdStartXmlWithExtension(L"C:\\x\\start"), L"C:\\x\\start.xml");
  // An extension that was typed is kept, even when it isn't xml.
  EXPECT_EQ(NxdStartXmlWithExtension(L"C:\\x\\start.cfg"), L"C:\\x\\start.cfg");
  struct Url {
    const wchar_t *typed, *stored;
  } urls[] = {{L"", L""},
              {L"http://host/comp", L"http://host/comp/"},
              {L"http://host/comp/", L"http://host/comp/"},
              {L"C:\\comp", L"C:\\comp\\"},
              {L"\\\\server\\comp", L"\\\\server\\comp\\"}};
  for (const Url& u : urls) EXPECT_EQ(NxdComponentUrlText(u.typed), u.stored) << u.typed;
}

// A record as the four steps leave it, on the built-in template.
struct PlanFixture {
  // Must stay the first member: services and work are initialised from it, and members are built
  // in declaration order.
  TempFolder temp{L"nxd_new_project"};
  RecordingServices services{temp.str()};
  ProjectRecord record;
  QzProjectList list;
  NxdNewProjectPlan plan;
  fs::path work = temp.path() / L"Work" / L"Abc";

  PlanFixture() {
    record.m_nCodePage = 65001;
    record.m_strCharset = L"utf-8";
    std::string tmpl = Resource(kTemplate);
    // The template bytes are UTF-8 and are widened here, because the record takes its Start XML as
    // wide text.
    record.SetStartXmlText(CString(Qz_WString(tmpl.data(), (int)tmpl.size(), CP_UTF8).GetString()));
    Qz_XmlDOM* doc = record.GetStartXml();
    doc->SetCharSet(65001, L"utf-8", 0);
    // The template must hold a ConnectGroup at the root with a Container child; the attributes
    // below are set straight on the record's own document.
    Qz_DOMElement* root = doc->GetRootList().GetSafeItem(L"ConnectGroup");
    root->AddAttrStr(L"Title", L"Abc");
    root->AddAttrStr(L"titlebar", L"true");
    root->AddAttrStr(L"Statusbar", L"true");
    root->GetChildElement(L"Container")->AddAttrStr(L"Url", L"http://127.0.0.1/comp/");
    record.m_strName = L"Abc";
    record.m_strFolder = (work.wstring() + L"\\").c_str();
    record.m_strDevice = L"Win32 (800x600)";
    record.m_nWidth = record.m_nWorkWidth = 800;
    record.m_nHeight = 600;
    // 600 less the 57 that the device's three bars take, the same figure the device list test
    // expects.
    record.m_nWorkHeight = 543;
    NxdProposedPaths p = NxdProposePaths(record.m_strFolder, L"Abc", L"DefApp", L"Win32");
    record.m_strStartXml = p.startXml;
    // The plan points at the record rather than holding a copy, so a test can still change
    // f.record after construction and the creation call sees it.
    plan.record = &record;
    plan.prefix = L"DefApp";
    plan.baseUrl = p.baseUrl;
    plan.scriptUrl = p.scriptUrl;
  }
  // Lies directly in the temp folder, outside the project folder, so its absence after a refusal
  // shows that the list was never saved.
  std::wstring ListPath() const { return (temp.path() / L"Nxd_Project_new.xml").wstring(); }
};

TEST(NewProjectCreation, FromTheTemplateTheFoldersAndStartXmlAreMadeAndTheProjectListed) {
  PlanFixture f;
  CString message;
  EXPECT_EQ(NxdCreateNewProject(f.plan, f.list, f.ListPath().c_str(), message), 0) << (LPCWSTR)message;
  for (const wchar_t* sub : {L"", L"DefApp", L"DefApp\\Win32", L"DefApp\\Script"})
    EXPECT_TRUE(fs::is_directory(f.work / sub)) << sub;
  // An iterator equal to the default-constructed end iterator means the folder is empty.
  EXPECT_EQ(fs::directory_iterator(f.work / L"DefApp" / L"Win32"), fs::directory_iterator());  // no form yet
  std::string written = ReadBytes(f.work / L"Abc_ci_main_Win32.xml");
  std::string expected = Resource(kExpectedNew);
  std::string folder = fs::path(f.work).string();
  // The expected text carries a mark where the machine's temp path belongs. Each search restarts
  // at the beginning, so the loop ends only because the inserted folder doesn't contain the mark
  // itself.
  for (size_t at; (at = expected.find("@WORK@")) != std::string::npos;) expected.replace(at, 6, folder);
  EXPECT_EQ(written, expected);
  ASSERT_EQ(f.list.GetCount(), 1);
  EXPECT_EQ(f.list.GetAt(0)->m_strName, L"Abc");
  EXPECT_FALSE(f.list.GetAt(0)->m_strStartXmlTime.IsEmpty());
  // Loads the list again from disk, since the checks above see only the copy in memory.
  QzProjectList reread;
  reread.Load(f.ListPath().c_str(), FALSE);
  ASSERT_EQ(reread.GetCount(), 1);
  EXPECT_EQ(reread.GetAt(0)->m_strStartXml, f.record.m_strStartXml);
}

TEST(NewProjectCreation, AnEmptyScriptUrlMakesNoScriptFolder) {
  PlanFixture f;
  // Set after the fixture is built, so the base URL keeps its proposed value and only the script
  // part disappears.
  f.plan.scriptUrl.Empty();
  CString message;
  EXPECT_EQ(NxdCreateNewProject(f.plan, f.list, f.ListPath().c_str(), message), 0);
  EXPECT_FALSE(fs::exists(f.work / L"DefApp" / L"Script"));
  std::string written = ReadBytes(f.work / L"Abc_ci_main_Win32.xml");
  // The attribute has to be absent altogether, not written with an empty value.
  EXPECT_EQ(written.find("ScriptUrl"), std::string::npos);
  EXPECT_NE(written.find("Baseurl=\""), std::string::npos);
}

TEST(NewProjectCreation, AnExistingStartXmlOrAnUnwritablePlaceIsNeverWrittenOrListed) {
  // Pass 0 tries the blocked place and pass 1 the existing file, each with a fresh fixture so that
  // nothing carries over.
  for (int existing = 0; existing < 2; ++existing) {
    PlanFixture f;
    if (existing) {
      WriteBytes(f.work / L"Abc_ci_main_Win32.xml", "<ConnectGroup Title=\"Other\"/>");
    } else {
      // A file where the Start XML's folder should be.
      WriteBytes(f.temp.path() / L"blocked", "x");
      // No folder can be made under a path that is a plain file, so creating the Start XML fails
      // there.
      f.record.m_strStartXml = (f.temp.path() / L"blocked" / L"Abc.xml").wstring().c_str();
    }
    CString message;
    EXPECT_EQ(NxdCreateNewProject(f.plan, f.list, f.ListPath().c_str(), message), -1);
    // Position 0 means the message begins with this text. The reason after the comma is left
    // unchecked.
    EXPECT_EQ(message.Find(L"Fail to create new project: " + f.record.m_strStartXml + L", "), 0) << (LPCWSTR)message;
    EXPECT_EQ(f.list.GetCount(), 0);
    EXPECT_FALSE(fs::exists(f.ListPath()));
    if (existing) EXPECT_EQ(ReadBytes(f.work / L"Abc_ci_main_Win32.xml"), "<ConnectGroup Title=\"Other\"/>");
  }
}

// A listed project on drive of the temp folder with two form groups (one
// by a file URL without drive, one relative), a js group and a data group.
struct CopyFixture : PlanFixture {
  // The base fixture is complete before this is initialised, so temp already exists.
  fs::path old = temp.path() / L"Old";
  CopyFixture() {
    // Cutting two characters removes the drive letter and colon, so the temp folder has to be on a
    // lettered drive.
    std::wstring oldNoDrive = old.wstring().substr(2);  // "\...\Old"
    std::string oldUrl;
    for (wchar_t c : oldNoDrive) oldUrl += (char)c;
    // The two form groups spell their type "Form" and "form", and both must be copied. Only Side
    // has a ScriptUrl of its own, which lets the copy test tell a kept address from one filled in.
    WriteBytes(old / L"start.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Old\">\r\n<AppGroups>\r\n"
               "<AppGroup Prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"file://" + oldUrl + "\\Main\\Win32\\\"/></AppGroup>\r\n"
               "<AppGroup Prefix=\"Side\" Type=\"form\"><Script Baseurl=\"Side\\Win32\\\" ScriptUrl=\"D:\\keep\\\"/></AppGroup>\r\n"
               "<AppGroup Prefix=\"Lib\" Type=\"js\"><Script Baseurl=\"Lib\\\"/></AppGroup>\r\n"
               "<DataGroup Prefix=\"Svc\" Baseurl=\"http://127.0.0.1/svc/\" Type=\"JSP\"/>\r\n"
               "</AppGroups>\r\n</ConnectGroup>\r\n");
    WriteBytes(old / L"Main" / L"Win32" / L"main.xml", "<Form Id=\"main\" Width=\"800\" Height=\"600\"><Edit/></Form>");
    // Would fail as XML, so it shows that other files in a form folder are copied unchanged.
    WriteBytes(old / L"Main" / L"Win32" / L"note.txt", "not xml < at all");
    // Here the Form sits one level down and has no Height, unlike main.xml.
    WriteBytes(old / L"Side" / L"Win32" / L"side.xml", "<Forms><Form Id=\"side\" Width=\"640\"/></Forms>");
    WriteBytes(old / L"Lib" / L"lib.js", "function f() {}");
    // Drops the template document set by the base constructor, so that the source's own file is
    // read in its place.
    record.FreeStartXml();
    record.m_strStartXml = (old / L"start.xml").wstring().c_str();
    // The record must still name the old Start XML while this reads it; the new name, folder,
    // device and path are therefore set only after the document has come back.
    ProjectRecord source;
    source.Assign(record);  // reads the source's Start XML
    record.Assign(source);
    record.m_strName = L"Abc";
    record.m_strFolder = (work.wstring() + L"\\").c_str();
    record.m_strDevice = L"POZ X301(KTF)";
    record.m_nWorkWidth = 240;
    record.m_nWorkHeight = 280;
    record.m_strStartXml = (work / L"Abc_ci_main_POZ.xml").wstring().c_str();
    plan.sourceStartXml = (old / L"start.xml").wstring().c_str();
  }
  // Finds the group by its Prefix and returns its Script child, or null when no group has that
  // prefix or the document has no AppGroups.
  Qz_DOMElement* Script(Qz_XmlDOM& doc, LPCWSTR prefix) {
    Qz_DOMElement* groups = doc.GetRootList().FindTagRecurs(L"AppGroups");
    for (int i = 0; groups && groups->GetChildElement(i); ++i)
      if (groups->GetChildElement(i)->GetAttrItemNN(L"Prefix") == prefix)
        return groups->GetChildElement(i)->GetChildElement(L"Script");
    return nullptr;
  }
};

TEST(NewProjectCreation, CopyingTakesTheFormGroupsFilesAndPointsTheProjectAtThem) {
  for (int resize = 0; resize < 2; ++resize) {
    CopyFixture f;
    // With resizing, forms take the record's work size of 240 x 280; without it they keep their
    // own.
    f.plan.resize = resize;
    CString message;
    EXPECT_EQ(NxdCopyExistingProject(f.plan, f.list, f.ListPath().c_str(), message), 0) << (LPCWSTR)message;
    // Each form group gets its own folder, named by its prefix and then the new device's word.
    fs::path main = f.work / L"Main" / L"POZ", side = f.work / L"Side" / L"POZ";
    EXPECT_EQ(ReadBytes(main / L"note.txt"), "not xml < at all");
    // The js group isn't a form group, so its files stay behind.
    EXPECT_FALSE(fs::exists(f.work / L"Lib"));
    Qz_XmlDOM form, sideForm;
    ASSERT_TRUE(form.LoadXML(ReadBytes(main / L"main.xml").c_str(), (int)ReadBytes(main / L"main.xml").size()));
    std::string sideText = ReadBytes(side / L"side.xml");
    ASSERT_TRUE(sideForm.LoadXML(sideText.c_str(), (int)sideText.size()));
    Qz_DOMElement* e = form.GetRootList().FindTagRecurs(L"Form");
    Qz_DOMElement* s = sideForm.GetRootList().FindTagRecurs(L"Form");
    EXPECT_EQ(CString(e->GetAttrItemNN(L"Width")), resize ? L"240" : L"800");
    EXPECT_EQ(CString(e->GetAttrItemNN(L"Height")), resize ? L"280" : L"600");
    // The nested form is resized too: 640 becomes 240.
    EXPECT_EQ(CString(s->GetAttrItemNN(L"Width")), resize ? L"240" : L"640");

    Qz_XmlDOM start;
    std::string text = ReadBytes(f.work / L"Abc_ci_main_POZ.xml");
    ASSERT_TRUE(start.LoadXML(text.c_str(), (int)text.size()));
    CString oldFolder = f.old.wstring().c_str();
    EXPECT_EQ(CString(f.Script(start, L"Main")->GetAttrItemNN(L"Baseurl")), CString(main.wstring().c_str()) + L"\\");
    // Main had no ScriptUrl, so it now gets one naming the script folder beside its old forms,
    // with the drive restored. Scripts are thus still found in the source project.
    EXPECT_EQ(CString(f.Script(start, L"Main")->GetAttrItemNN(L"ScriptUrl")), oldFolder + L"\\Main\\Win32\\script");
    // An address already present is left as it was.
    EXPECT_EQ(CString(f.Script(start, L"Side")->GetAttrItemNN(L"ScriptUrl")), L"D:\\keep\\");
    EXPECT_EQ(CString(f.Script(start, L"Lib")->GetAttrItemNN(L"Baseurl")), L"Lib\\");
    EXPECT_EQ(f.list.GetCount(), 1);
  }
}

TEST(NewProjectCreation, ACopyWhoseStartXmlCannotBeWrittenIsNotListed) {
  CopyFixture f;
  // Occupies the new Start XML's path before the copy starts; the test then requires an error, an
  // unsaved list and this file untouched.
  WriteBytes(f.work / L"Abc_ci_main_POZ.xml", "taken");
  CString message;
  EXPECT_EQ(NxdCopyExistingProject(f.plan, f.list, f.ListPath().c_str(), message), -1);
  EXPECT_EQ(message.Find(L"Fail to create new project: "), 0);
  EXPECT_EQ(f.list.GetCount(), 0);
  EXPECT_FALSE(fs::exists(f.ListPath()));
  EXPECT_EQ(ReadBytes(f.work / L"Abc_ci_main_POZ.xml"), "taken");
}

TEST(NewProjectCreation, SourceGroupFoldersResolveAgainstTheSourceStartXml) {
  struct Case {
    // The file URL has no drive and takes D: from the source Start XML. The next two, with and
    // without a leading backslash, both resolve under that file's folder, not the drive root. A
    // path with its own drive is returned unchanged.
    const wchar_t *baseUrl, *folder;
  } cases[] = {{L"file://\\Old\\DefApp\\Win32\\", L"D:\\Old\\DefApp\\Win32\\"},
               {L"DefApp\\Win32\\", L"D:\\Old\\DefApp\\Win32\\"},
               {L"\\DefApp\\Win32\\", L"D:\\Old\\DefApp\\Win32\\"},
               {L"E:\\Else\\", L"E:\\Else\\"}};
  for (const Case& c : cases)
    EXPECT_EQ(NxdResolveSourceGroupFolder(c.baseUrl, L"D:\\Old\\start.xml"), c.folder) << c.baseUrl;
}

TEST(NewProjectRules, AFolderHoldingFilesIsTold) {
  TempFolder temp(L"nxd_new_project_folder");
  // A folder that doesn't exist counts as holding nothing, just like an empty one.
  EXPECT_FALSE(NxdFolderHoldsFiles((temp.path() / L"none").wstring().c_str()));
  EXPECT_FALSE(NxdFolderHoldsFiles(temp.str().c_str()));
  fs::create_directories(temp.path() / L"sub");
  // A subfolder alone is enough for the answer to be true.
  EXPECT_TRUE(NxdFolderHoldsFiles(temp.str().c_str()));
}

}  // namespace

namespace {

TEST(DataGroupRules, TheElementAndTheLocalDatabaseAddress) {
  Qz_XmlDOM doc;
  // The two local database protocols differ in letter case, and the last has no Id. Without an Id
  // no address can be formed, so only "lite" is expected back.
  const char xml[] =
      "<ConnectGroup><AppGroups><AppGroup Prefix=\"DefApp\"/></AppGroups><Protocols>"
      "<Protocol Id=\"lite\" Name=\"vazadodudiz320U\"/><Protocol Id=\"http\" Name=\"QzHttpAdp320U\"/>"
      "<Protocol Name=\"VaZadoDUDiz320U\"/></Protocols></ConnectGroup>";
  ASSERT_TRUE(doc.LoadXML(xml, (int)strlen(xml)));
  std::vector<CString> ids = NxdLocalDbProtocols(&doc);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], L"lite");
  // The address is the protocol's Id, "://", the group's prefix and a closing "::".
  EXPECT_EQ(NxdLocalDbBaseUrl(ids[0], L"DefApp"), L"lite://DefApp::");
  // Only the local database label is translated to a stored type; JSP passes through as it is.
  EXPECT_EQ(NxdDataGroupType(L"local db"), L"LDB");
  EXPECT_EQ(NxdDataGroupType(L"JSP"), L"JSP");
  ASSERT_TRUE(NxdAppendDataGroup(&doc, L"Local", L"lite://DefApp::", L"LDB", L"session", L""));
  Qz_WString text;
  // Saves just the children of AppGroups, which shows the new group placed after the existing one.
  // Ext is written even when empty, and Version is added without being passed in.
  doc.GetRootList().FindTagRecurs(L"AppGroups")->GetChildList()->Save(text, 0);
  EXPECT_EQ(std::wstring(text.GetString()),
            L"<AppGroup Prefix=\"DefApp\"/><DataGroup Prefix=\"Local\" Baseurl=\"lite://DefApp::\" Type=\"LDB\" "
            L"CacheLevel=\"session\" Ext=\"\" Version=\"1000\"/>");
  // With no AppGroups to hold the new element, nothing is appended and the result is null.
  Qz_XmlDOM empty;
  EXPECT_EQ(NxdAppendDataGroup(&empty, L"X", L"", L"ASP", L"none", L""), nullptr);
}

}  // namespace
