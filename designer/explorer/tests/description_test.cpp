// The project description store over real files: the built-in template,
// lookups and their fallbacks, switching projects, and writes that fail.
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NxdProjectDescriptions.h"
#include "shell_test_util.h"

using shelltest::TempFolder;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs as they are on disk, so files can be compared byte for byte. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held, and binary mode stops "\n" from being widened to CR LF. The
// folder must already exist, and a failed open is not reported.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The designer's side: a current project, the program folder, the
// template from this program's resource 154, the Message pane recorded.
class Host : public INxdDescriptionHost {
 public:
  explicit Host(const fs::path& programFolder) : program(programFolder) {}
  BOOL GetCurrentProjectPlace(CString& f, CString& n) override {
    // An empty name stands for "no project open"; f and n then keep what the caller put there.
    if (name.empty()) return FALSE;
    f = folder.wstring().c_str();
    n = name.c_str();
    return TRUE;
  }
  CString GetProgramFolder() override { return program.wstring().c_str(); }
  UINT GetDefaultCodePage() override { return codePage; }
  BOOL LoadTemplateFile(LPCWSTR path, UINT id, std::string& bytes) override {
    ++templateLoads;
    // The built-in bytes are written just when no file is there, and an existing copy is read back
    // as it stands. The replacement of an edited copy that a test below expects therefore has to
    // come from the store, not from this host.
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
      std::string builtIn = Resource(id);
      if (builtIn.empty()) return FALSE;
      // The broken variant closes Protocols with the wrong end tag, so the load succeeds but the
      // bytes do not parse.
      WriteBytes(path, brokenTemplate ? "<Descriptions><Protocols></Script>" : builtIn);
    }
    bytes = ReadBytes(path);
    return TRUE;
  }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }

  // Looks in the running test program itself. Resource data carries no terminating zero, so the
  // length comes from SizeofResource; an id that is not there gives an empty string.
  static std::string Resource(UINT id) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(23));
    if (!res) return std::string();
    HGLOBAL data = LoadResource(nullptr, res);
    return std::string((const char*)LockResource(data), SizeofResource(nullptr, res));
  }
  // Follows name and folder as they are at the time of the call, so Alpha gives
  // Alpha_description.xml in its folder. A name such as "..\Outside" points one level above the
  // folder, which is the path the unreachable-documents test checks.
  fs::path DescriptionFile() const { return folder / (name + L"_description.xml"); }

  fs::path program, folder;
  std::wstring name;
  UINT codePage = 949;
  bool brokenTemplate = false;
  int templateLoads = 0;
  std::vector<std::wstring> printed;
};

// The member order matters: host is built from temp's path and store is given host's address.
// Members are destroyed in reverse, so the store goes before the host it points to.
struct StoreFixture {
  TempFolder temp{L"nxd_descriptions"};
  Host host{temp.path()};
  CProjectDescriptions store{&host};

  explicit StoreFixture(const wchar_t* project = L"Alpha") { Use(project); }
  // Makes project the current one, in a folder of its own.
  fs::path Use(const wchar_t* project) {
    // Just the host's fields change here and the store is not told. It has to notice a switch by
    // asking the host again on its next call.
    host.name = project;
    host.folder = temp.path() / project;
    fs::create_directories(host.folder);
    return host.DescriptionFile();
  }
  // Wraps body in the XML declaration and the Descriptions root and overwrites the current
  // project's file. Groups left out of body are absent from the file, unlike in a file made from
  // the template.
  void WriteProjectFile(const char* body) {
    WriteBytes(host.DescriptionFile(), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Descriptions>") +
                                           body + "</Descriptions>");
  }
  // The entries of one group in the file on disk: "Tag Attr=Value ...:text".
  std::vector<std::wstring> OnDisk(LPCWSTR group) const {
    std::vector<std::wstring> out;
    Qz_Buffer bytes;
    // An unreadable file, one that does not parse and a missing group all give an empty list, so a
    // test that expects entries fails in each case.
    if (Qz_File::ReadFile(host.DescriptionFile().wstring().c_str(), bytes) <= 0) return out;
    Qz_XmlDOM doc;
    if (!doc.LoadXML(bytes)) return out;
    Qz_DOMElement* root = doc.GetRootList().GetSafeItem(L"Descriptions");
    Qz_DOMElement* g = root ? root->GetChildElement(group) : nullptr;
    // Walks the children by index until GetChildElement returns null; a missing group skips the
    // loop altogether.
    for (int i = 0; g && g->GetChildElement(i); ++i) {
      Qz_DOMElement* e = g->GetChildElement(i);
      std::wstring line = e->GetTag().GetString();
      // Attributes are listed in document order, so comparing a line also checks the order in
      // which the store wrote them. An entry may read "AppGroup Name=Base:alpha".
      for (int a = 0; a < e->GetAttrCount(); ++a)
        line += L" " + std::wstring(e->GetAttrItem(a)->GetName()) + L"=" + e->GetAttrItem(a)->GetValue().GetString();
      out.push_back(line + L":" + e->GetCDataText().GetString());
    }
    return out;
  }
  // Searches for a part of each message, so a test can give just a file name or a phrase. Messages
  // pile up for the life of the host and are not cleared by Use.
  bool Printed(const std::wstring& part) const {
    for (const auto& l : host.printed)
      if (l.find(part) != std::wstring::npos) return true;
    return false;
  }
};

using Lines = std::vector<std::wstring>;

TEST(DescriptionTemplate, BuiltInTemplateHoldsTheSixGroupsOnLinesOfTheirOwn) {
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Descriptions>\r\n"
      "  <Protocols>\r\n  </Protocols>\r\n  <AppGroups>\r\n  </AppGroups>\r\n"
      "  <DataGroups>\r\n  </DataGroups>\r\n  <Components>\r\n  </Components>\r\n"
      "  <DataSets>\r\n  </DataSets>\r\n  <Script>\r\n  </Script>\r\n</Descriptions>\r\n";
  EXPECT_EQ(Host::Resource(NXD_DESCRIPTION_TEMPLATE_ID), expected);
}

TEST(DescriptionStore, ProjectWithoutFileReadsTheTemplateAndWritesOnlyAtTheFirstSet) {
  StoreFixture f;
  CString text = L"untouched";
  // With the document at hand but no matching entry, the lookup returns 0 and empties the text.
  // When there is no usable document the text is left as it was, as the unreachable-documents test
  // checks.
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 0);
  EXPECT_EQ(text, L"");
  // A lookup alone must not create the project's file, though it does leave the template copy in
  // the program folder.
  EXPECT_FALSE(fs::exists(f.host.DescriptionFile()));
  EXPECT_TRUE(fs::exists(f.temp.path() / L"nxd_description.xml"));

  EXPECT_EQ(f.store.SetAppGroupDescription(L"Base", L"the base group"), 1);
  EXPECT_EQ(f.OnDisk(L"AppGroups"), Lines{L"AppGroup Name=Base:the base group"});
  Qz_Buffer bytes;
  ASSERT_GT(Qz_File::ReadFile(f.host.DescriptionFile().wstring().c_str(), bytes), 0);
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(bytes));
  Qz_DOMElement* root = doc.GetRootList().GetSafeItem(L"Descriptions");
  ASSERT_TRUE(root);
  std::wstring groups;
  // The file written by the first Set carries all six groups in template order, including the five
  // that are still empty.
  for (int i = 0; root->GetChildElement(i); ++i) groups += std::wstring(root->GetChildElement(i)->GetTag()) + L" ";
  EXPECT_EQ(groups, L"Protocols AppGroups DataGroups Components DataSets Script ");
}

TEST(DescriptionStore, AnEditedTemplateBesideTheProgramIsReplacedByTheBuiltInOne) {
  StoreFixture f;
  fs::path copy = f.temp.path() / L"nxd_description.xml";
  WriteBytes(copy, "<Descriptions><Protocols><Protocol Name=\"P\">edited</Protocol></Protocols></Descriptions>");
  CString text;
  // The edited copy does hold an entry for P, so a result of 0 shows that its content was not
  // used.
  EXPECT_EQ(f.store.GetProtocolDescription(L"P", text), 0);
  EXPECT_EQ(ReadBytes(copy), Host::Resource(NXD_DESCRIPTION_TEMPLATE_ID));
}

TEST(DescriptionStore, SwitchingProjectsReadsTheOtherFileAndLeavesTheFirstAlone) {
  StoreFixture f;
  f.WriteProjectFile("<AppGroups><AppGroup Name=\"Base\">alpha</AppGroup></AppGroups>");
  // Taken before the store has touched anything, so that any later rewrite of Alpha's file would
  // show.
  const std::string alphaBytes = ReadBytes(f.host.DescriptionFile());
  CString text;
  EXPECT_EQ(f.store.GetAppGroupDescription(L"base", text), 1);
  EXPECT_EQ(text, L"alpha");

  // Both files hold an entry named Base, so a document kept from Alpha would answer "alpha" below
  // instead of "beta".
  f.Use(L"Beta");
  f.WriteProjectFile("<AppGroups><AppGroup Name=\"Base\">beta</AppGroup></AppGroups>");
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 1);
  EXPECT_EQ(text, L"beta");
  EXPECT_EQ(f.store.SetAppGroupDescription(L"Base", L"beta 2"), 1);
  EXPECT_EQ(ReadBytes(f.temp.path() / L"Alpha" / L"Alpha_description.xml"), alphaBytes);
  EXPECT_EQ(f.OnDisk(L"AppGroups"), Lines{L"AppGroup Name=Base:beta 2"});
}

TEST(DescriptionStore, NamesDifferingInCaseFindAndUpdateTheSameEntry) {
  StoreFixture f;
  f.WriteProjectFile(
      "<DataGroups><DataGroup Name=\"Sales\">old</DataGroup></DataGroups>"
      "<Components><Component Name=\"Edit0\" Form=\"Main\" AppGroup=\"Base\">comp</Component></Components>");
  // The update changes the text alone: the Name keeps the spelling already in the file, "Sales",
  // not the "SALES" passed in.
  EXPECT_EQ(f.store.SetDataGroupDescription(L"SALES", L"new"), 1);
  // The arguments run group, form, component, while the attributes stand in the file as Name,
  // Form, AppGroup.
  EXPECT_EQ(f.store.SetComponentDescription(L"base", L"MAIN", L"edit0", L"comp 2"), 1);
  EXPECT_EQ(f.OnDisk(L"DataGroups"), Lines{L"DataGroup Name=Sales:new"});
  EXPECT_EQ(f.OnDisk(L"Components"), Lines{L"Component Name=Edit0 Form=Main AppGroup=Base:comp 2"});
  CString text;
  // All three parts must match: the first lookup differs just in the component, the second just in
  // the form.
  EXPECT_EQ(f.store.GetComponentDescription(L"Base", L"Main", L"Edit1", text), 0);
  EXPECT_EQ(f.store.GetComponentDescription(L"Base", L"Other", L"Edit0", text), 0);
}

TEST(DescriptionStore, NewEntriesGetTheirAttributesInOrder) {
  StoreFixture f;
  EXPECT_EQ(f.store.SetComponentDescription(L"Base", L"Main", L"Grid0", L"g"), 1);
  // The file comes first in the call, but Name is written before File.
  EXPECT_EQ(f.store.SetFunctionDescription(L"C:\\p\\a.js", L"fn(a, b)", L"f"), 1);
  // An empty group or form is left out of the entry rather than written as an empty attribute,
  // which marks the dataset as global.
  EXPECT_EQ(f.store.SetDatasetDescription(L"", L"", L"gds", L"global"), 1);
  EXPECT_EQ(f.store.SetDatasetDescription(L"Base", L"Main", L"ds", L"form"), 1);
  EXPECT_EQ(f.store.SetProtocolDescription(L"Http", L"p"), 1);
  EXPECT_EQ(f.OnDisk(L"Components"), Lines{L"Component Name=Grid0 Form=Main AppGroup=Base:g"});
  EXPECT_EQ(f.OnDisk(L"Script"), Lines{L"Function Name=fn(a, b) File=C:\\p\\a.js:f"});
  EXPECT_EQ(f.OnDisk(L"DataSets"), (Lines{L"DataSet Name=gds:global", L"DataSet Name=ds Form=Main AppGroup=Base:form"}));
  EXPECT_EQ(f.OnDisk(L"Protocols"), Lines{L"Protocol Name=Http:p"});
}

TEST(DescriptionStore, FunctionTextsComeBackWithSingleLineFeedsAndMatchByBareName) {
  StoreFixture f;
  f.WriteProjectFile(
      "<AppGroups><AppGroup Name=\"Base\"><![CDATA[one\r\ntwo]]></AppGroup></AppGroups>"
      "<Script><Function Name=\"calc(a, b)\" File=\"C:\\p\\s.js\"><![CDATA[first\r\nsecond]]></Function>"
      "<Function Name=\"plain\" File=\"C:\\p\\s.js\">no list</Function></Script>");
  // With exact 1 the whole stored name has to match, so "calc(a,b)" misses "calc(a, b)" for want
  // of a space. With exact 0 the bare name before the parenthesis is enough, and "CALC" finds the
  // same entry. A name stored without a parameter list, like "plain", is found either way.
  struct Case {
    const wchar_t* function;
    int exact;
    int found;
    const wchar_t* text;
  } cases[] = {
      {L"calc(a, b)", 1, 1, L"first\nsecond"},
      {L"CALC", 0, 1, L"first\nsecond"},
      {L"calc", 1, 0, L""},
      {L"plain", 0, 1, L"no list"},
      {L"plain", 1, 1, L"no list"},
      {L"calc(a,b)", 1, 0, L""},
  };
  for (const Case& c : cases) {
    CString text = L"x";
    // The path is spelled in another case than in the file, so each hit also shows that paths are
    // compared without regard to case.
    EXPECT_EQ(f.store.GetFunctionDescription(L"c:\\P\\S.JS", c.function, text, c.exact), c.found) << c.function;
    EXPECT_EQ(text, c.text) << c.function << " " << c.exact;
  }
  CString text;
  // The function name would match, but the entry belongs to s.js, so the file takes part in the
  // lookup too.
  EXPECT_EQ(f.store.GetFunctionDescription(L"C:\\p\\other.js", L"calc", text, 0), 0);
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 1);
  // Turning CR LF into a single line feed is special to function texts; an application group's
  // text comes back unchanged.
  EXPECT_EQ(text, L"one\r\ntwo");
  // Stored as handed over.
  EXPECT_EQ(f.store.SetFunctionDescription(L"C:\\p\\s.js", L"calc(a, b)", L"x\r\ny"), 1);
  // The conversion happens on reading, not on writing: the CR LF reaches the file, and the first
  // entry is updated in place.
  EXPECT_EQ(f.OnDisk(L"Script")[0], L"Function Name=calc(a, b) File=C:\\p\\s.js:x\r\ny");
}

TEST(DescriptionStore, DatasetLookupsFallBackAndTakeOverOnlyEntriesWithoutGroup) {
  StoreFixture f;
  f.WriteProjectFile(
      "<DataSets><DataSet Name=\"gds\">global text</DataSet>"
      "<DataSet Name=\"ds\" Form=\"Main\" AppGroup=\"Other\">other group</DataSet></DataSets>");
  // A result of 0 does not mean an empty text, because a fallback fills the text and still returns
  // 0. Base with no form gets the global text of gds, and Base with Main gets the text of Other's
  // ds. The form has to agree even then: asking for gds on Main, or for ds on Side, gives nothing.
  // An empty group with the right form counts as a full match and returns 1.
  struct Case {
    const wchar_t *group, *form, *id;
    int found;
    const wchar_t* text;
  } cases[] = {
      {L"", L"", L"gds", 1, L"global text"},
      {L"Base", L"", L"gds", 0, L"global text"},
      {L"Base", L"Main", L"gds", 0, L""},
      {L"Other", L"Main", L"ds", 1, L"other group"},
      {L"Base", L"Main", L"ds", 0, L"other group"},
      {L"", L"Main", L"ds", 1, L"other group"},
      {L"Base", L"Side", L"ds", 0, L""},
  };
  for (const Case& c : cases) {
    CString text = L"x";
    EXPECT_EQ(f.store.GetDatasetDescription(c.group, c.form, c.id, text), c.found) << c.group << c.form << c.id;
    EXPECT_EQ(text, c.text) << c.group << c.form << c.id;
  }
  // The Global entry becomes Base's; Other's entry is not taken over.
  EXPECT_EQ(f.store.SetDatasetDescription(L"Base", L"", L"gds", L"base text"), 1);
  // Reading would fall back to Other's entry here, but writing must not: a new entry is added
  // after it and Other's text survives.
  EXPECT_EQ(f.store.SetDatasetDescription(L"Base", L"Main", L"ds", L"base ds"), 1);
  EXPECT_EQ(f.OnDisk(L"DataSets"), (Lines{L"DataSet Name=gds AppGroup=Base:base text",
                                          L"DataSet Name=ds Form=Main AppGroup=Other:other group",
                                          L"DataSet Name=ds Form=Main AppGroup=Base:base ds"}));
}

TEST(DescriptionStore, EntriesAreFoundByNameWhateverTheirElementName) {
  StoreFixture f;
  f.WriteProjectFile("<Protocols><Adaptor Name=\"Http\">by name</Adaptor></Protocols>");
  CString text;
  EXPECT_EQ(f.store.GetProtocolDescription(L"http", text), 1);
  EXPECT_EQ(text, L"by name");
  // The update keeps the element name Adaptor and adds no second entry under Protocol.
  EXPECT_EQ(f.store.SetProtocolDescription(L"Http", L"changed"), 1);
  EXPECT_EQ(f.OnDisk(L"Protocols"), Lines{L"Adaptor Name=Http:changed"});
}

TEST(DescriptionStore, AFailedWriteIsReportedAndTheChangeIsWrittenByTheNextSet) {
  StoreFixture f;
  fs::remove_all(f.host.folder);  // the project folder is gone
  // The Set returns 0 because nothing reached the disk, yet the change stays in the store's
  // document.
  EXPECT_EQ(f.store.SetAppGroupDescription(L"Base", L"kept"), 0);
  EXPECT_TRUE(f.Printed(L"Fail to create new description: " + f.host.DescriptionFile().wstring()));
  CString text;
  // The folder is still missing at this point, so the answer can come just from memory.
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 1);
  EXPECT_EQ(text, L"kept");

  fs::create_directories(f.host.folder);
  // A Set in a different group writes the whole document, which carries the earlier unsaved entry
  // to disk with it.
  EXPECT_EQ(f.store.SetDataGroupDescription(L"Sales", L"second"), 1);
  EXPECT_EQ(f.OnDisk(L"AppGroups"), Lines{L"AppGroup Name=Base:kept"});
  EXPECT_EQ(f.OnDisk(L"DataGroups"), Lines{L"DataGroup Name=Sales:second"});
}

TEST(DescriptionStore, UnreachableDocumentsAnswerZeroAndTouchNothing) {
  struct Case {
    const char* what;
    const char* file;  // the project's file, or null for none
    bool brokenTemplate;
    const wchar_t* project;
    // Part of a message that must have been printed, or null where none is checked. The column in
    // the first case is counted from 1: "<Descriptions>" takes 14 characters and "<AppGroups>" 11,
    // so the wrong end tag starts at column 26.
    const wchar_t* message;
    // True also for documents that parse but lack the root or the group: they count as loaded
    // although both Get and Set return 0.
    bool loads;  // the document itself is read
  } cases[] = {
      {"file does not parse", "<Descriptions><AppGroups></DataSets>", false, L"Alpha",
       L"Alpha_description.xml does not read as XML - line 1, column 26: the end tag </DataSets> matches no open "
       L"element.",
       false},
      {"no Descriptions root", "<Other><AppGroups/></Other>", false, L"Alpha", nullptr, true},
      {"group missing", "<Descriptions><Protocols/></Descriptions>", false, L"Alpha", nullptr, true},
      {"template does not parse", nullptr, true, L"Alpha", L"has some problem. Check it first.", false},
      {"no current project", nullptr, false, L"", nullptr, false},
      {"name leaves the folder", nullptr, false, L"..\\Outside", nullptr, false},
  };
  for (const Case& c : cases) {
    StoreFixture f(L"Alpha");
    // Must come before the name is changed below, because DescriptionFile is built from the
    // current name.
    if (c.file) WriteBytes(f.host.DescriptionFile(), c.file);
    f.host.brokenTemplate = c.brokenTemplate;
    // Replaces the name alone, so the folder stays Alpha's and "..\Outside" would land directly in
    // the temporary folder.
    f.host.name = c.project;
    CString text = L"untouched";
    EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 0) << c.what;
    EXPECT_EQ(text, L"untouched") << c.what;
    EXPECT_EQ(f.store.SetAppGroupDescription(L"Base", L"t"), 0) << c.what;
    EXPECT_EQ(f.store.HasDocument(), c.loads) << c.what;
    // The failed Set must not have repaired or replaced the file, so it is compared byte for byte.
    if (c.file) EXPECT_EQ(ReadBytes(f.temp.path() / L"Alpha" / L"Alpha_description.xml"), c.file) << c.what;
    EXPECT_FALSE(fs::exists(f.temp.path() / L"Outside_description.xml")) << c.what;
    if (c.message) EXPECT_TRUE(f.Printed(c.message)) << c.what << ": " << (f.host.printed.empty() ? L"" : f.host.printed.back().c_str());
  }
}

TEST(DescriptionStore, AFileThatDoesNotParseIsReadAgainOnEveryCall) {
  StoreFixture f;
  WriteBytes(f.host.DescriptionFile(), "<Descriptions><AppGroups></DataSets>");
  CString text;
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 0);
  // The file is mended without a project switch, so the store can find the new content just by
  // trying the file again after a failed parse.
  f.WriteProjectFile("<AppGroups><AppGroup Name=\"Base\">mended</AppGroup></AppGroups>");
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 1);
  EXPECT_EQ(text, L"mended");
}

TEST(DescriptionStore, TextsOutsideTheDefaultCodePageSurviveTheFile) {
  StoreFixture f;
  f.host.codePage = 949;
  // A hex escape runs on for as long as hex digits follow; here a space, the letter t or the end
  // of the string closes each one.
  const wchar_t* text = L"\xC124\xBA85 \x00E9t\x00E9 \x4E2D";
  EXPECT_EQ(f.store.SetAppGroupDescription(L"Base", text), 1);
  // A second store has no document in memory, so the text it returns must have come through the
  // file.
  CProjectDescriptions fresh(&f.host);
  CString back;
  EXPECT_EQ(fresh.GetAppGroupDescription(L"Base", back), 1);
  EXPECT_EQ(back, text);
}

}  // namespace

// A description file that is there but cannot be read just now (another
// program holds it without read sharing) is not the project's first: the
// store keeps no template document and the next Set leaves the file alone.
TEST(DescriptionStore, AFileThatCannotBeReadIsNotReplacedByTheTemplate) {
  StoreFixture f;
  f.WriteProjectFile("<AppGroups><AppGroup Name=\"Base\">written before</AppGroup></AppGroups>");
  const std::string before = ReadBytes(f.host.DescriptionFile());
  // The handle shares delete access but not reading, so opening the file to read fails while the
  // file still shows as present.
  HANDLE held = ::CreateFileW(f.host.DescriptionFile().wstring().c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CString text;
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 0);
  // A document started from the template would accept this Set and could overwrite the entry
  // already in the file; hence the expected 0.
  EXPECT_EQ(f.store.SetDataGroupDescription(L"Sales", L"new"), 0);
  EXPECT_FALSE(f.store.HasDocument());
  EXPECT_TRUE(f.Printed(f.host.DescriptionFile().wstring())) << "the user is told which file";
  ::CloseHandle(held);
  // Compared after the handle is closed, since ReadBytes could not open the file before that and
  // would return an empty string.
  EXPECT_EQ(ReadBytes(f.host.DescriptionFile()), before);
  EXPECT_EQ(f.store.GetAppGroupDescription(L"Base", text), 1);
  EXPECT_EQ(text, L"written before");
  // The store now works from the file's own content, so the new entry is added after the old one
  // instead of replacing it.
  EXPECT_EQ(f.store.SetAppGroupDescription(L"Other", L"x"), 1);
  EXPECT_EQ(f.OnDisk(L"AppGroups"), (Lines{L"AppGroup Name=Base:written before", L"AppGroup Name=Other:x"}));
}
