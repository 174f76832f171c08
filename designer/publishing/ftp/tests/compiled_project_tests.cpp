// Save the Project as Compiled XML on real files: the target table of a
// target folder, the Start XML's rewritten addresses, the target dialog's
// rows and lists (driven by messages), and the compiled copy of a small
// project read back by the platform's decoder and binary reader.
#include "NxdCompileXmlPathDlg.h"
#include "NxdCompiledProject.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class CCompiledProjectTestApp : public CWinApp {
 public:
  CCompiledProjectTestApp() : CWinApp(L"NxdCompiledProjectTests") {}
};
// The one application object the dialogs run under. It is built before the first test, and the
// placement test gives it a registry key.
CCompiledProjectTestApp theApp;

// Takes the compressor's place in the writer's constructor and leaves the output empty. With it
// the save test expects every part to be written uncompressed rather than lost.
int FailingCompress(const Qz_Buffer&, Qz_Buffer& out, int) {
  out.Empty();
  return Qz_Compress::QZ_COMPRESS_ZLIB;
}

// A missing, unreadable or empty file all give an empty string, so a comparison with non-empty
// content also shows that the file exists.
std::string Bytes(const std::wstring& path) {
  Qz_Buffer b;
  int n = Qz_File::ReadFile(path.c_str(), b);
  return n > 0 ? std::string(b.GetData(), b.GetLength()) : std::string();
}

// The parent folders are made first, so a test may name a nested path at once. The length is
// passed explicitly, which keeps the zero bytes of the resource files.
void Write(const std::wstring& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes.data(), (int)bytes.size()));
}

// Only for failure messages: characters outside the ANSI code page are lost, so no comparison
// should rest on it.
std::string Narrow(const CString& text) { return CStringA(text).GetString(); }

std::wstring ExeFolder() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  // The trailing backslash is kept so that a file name can be appended directly: "C:\bin\t.exe"
  // has its last backslash at index 6, and 7 characters give "C:\bin\".
  return path.substr(0, path.rfind(L'\\') + 1);
}

std::wstring TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps two test programs running at once out of each other's folders. What an
  // earlier run left under the same name is removed first, since the tests compare whole folder
  // contents.
  fs::path folder = fs::path(temp) / (std::wstring(name) + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.wstring();
}

// Both sides of a comparison go through the same serializer, so it is the parsed documents that
// are compared and not the bytes they were read from.
std::wstring TextOf(const Qz_XmlDOM& doc) {
  Qz_WString text;
  doc.SaveXML(text, 1);
  return text.GetString();
}

// The document a compiled file holds (compressed or not); FALSE when it is none.
bool ReadCompiled(const std::wstring& path, Qz_XmlDOM& doc, bool* compressed = nullptr) {
  Qz_Buffer bytes, binary;
  // A missing file and an empty one are both no document.
  if (Qz_File::ReadFile(path.c_str(), bytes) <= 0) return false;
  const bool packed = Qz_Compress::IsCompressBuffer(bytes) != 0;
  // Set before decoding, so the caller learns how the file was stored even when reading it fails
  // afterwards.
  if (compressed) *compressed = packed;
  if (packed && Qz_Compress::Decode(bytes, binary) != 0) return false;
  // An uncompressed file holds the binary form itself, which is what the writer leaves when its
  // compressor fails.
  if (!packed) binary = bytes;
  // The check for the binary form comes first, so a form merely copied as XML text counts as not
  // compiled.
  return Qz_XmlDOM::IsBin(binary) && doc.LoadBin(binary);
}

// Covers the kinds of address a save meets: a group with local base, script and resource, a group
// whose base is remote and which has no script URL, a data group, and Global entries. Tests search
// the serialized text for pieces of this, so the order of the attributes matters.
const char kStartXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"T\" CodePage=\"utf-8\"><AppGroups>"
    "<AppGroup Prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"forms/\" ScriptUrl=\"scripts/\"/>"
    "<Resource Url=\"res/main.res\"/></AppGroup>"
    "<AppGroup Prefix=\"Remote\" Type=\"Form\"><Script Baseurl=\"http://host/remote/\"/></AppGroup>"
    "<DataGroup Prefix=\"Svc\" Baseurl=\"http://host/svc/\"/></AppGroups>"
    "<Domaininfo Url=\"domain.xml\"/><Resource Url=\"res\\images.res\"/></ConnectGroup>\r\n";
// Holds what a round trip could damage: UTF-8 text beyond ASCII in an attribute, and a "<" inside
// a CDATA script.
const char kMainForm[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window id=\"main\" text=\"\xEC\xA3\xBC\xEB\xAC\xB8\">"
    "<Components><Button id=\"b1\"/></Components><Script><![CDATA[function f() { return 1 < 2; }]]></Script></Window>\n";
// Names its script as a separate file, which the model lists as the second path of the same item.
const char kPopupForm[] = "<?xml version=\"1.0\"?>\n<Window id=\"popup\" tml=\"popup.js\"><Components/></Window>\n";
const char kPopupScript[] = "function OnLoad(obj) {\r\n  trace(\"popup\");\r\n}\r\n";
const char kDomain[] = "<?xml version=\"1.0\"?>\n<Domains><Domain id=\"YN\"><Item code=\"Y\"/></Domain></Domains>\n";
const char kExtra[] = "<?xml version=\"1.0\"?>\n<Extra><Item value=\"1\"/></Extra>\n";
// The lengths are given because each text has a zero byte after "RES", where a plain C string
// would end. They count it: 3 + 1 + 4 + 2 = 10 and 3 + 1 + 6 + 2 = 12. The differing line ends
// would show any text conversion during the copy.
const std::string kMainRes("RES\0main\r\n", 10), kImagesRes("RES\0images\n\r", 12);

// A small project on disk and its model as the project tree gives it.
struct SmallProject {
  std::wstring folder;
  NxdCompileProject model;
  // The groups of the model are written by hand and not derived from kStartXml, so a change to an
  // address there has to be repeated here.
  explicit SmallProject(const wchar_t* name) : folder(TempFolder(name)) {
    Write(folder + L"\\start.xml", kStartXml);
    Write(folder + L"\\forms\\main.xml", kMainForm);
    Write(folder + L"\\forms\\popup.xml", kPopupForm);
    Write(folder + L"\\scripts\\popup.js", kPopupScript);
    Write(folder + L"\\res\\main.res", kMainRes);
    Write(folder + L"\\res\\images.res", kImagesRes);
    Write(folder + L"\\domain.xml", kDomain);
    model.startXmlPath = (folder + L"\\start.xml").c_str();
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(model.startXml.LoadXML(kStartXml, (int)strlen(kStartXml)));
    NxdCompileGroup main;
    main.name = L"Main";
    main.type = L"Form";
    main.baseUrl = L"forms/";
    main.scriptUrl = L"scripts/";
    main.resourceUrl = L"res/main.res";
    // Each item has a kind, a file and a separate script. The first has no path at all, and the
    // save test expects no file for it; the last yields two files, the form and its script.
    main.items = {{11, L"", L""},
                  {1, (folder + L"\\forms\\main.xml").c_str(), L""},
                  {2, (folder + L"\\forms\\popup.xml").c_str(), (folder + L"\\scripts\\popup.js").c_str()}};
    // Has neither items nor a script address, so it adds nothing to the target folder.
    NxdCompileGroup remote;
    remote.name = L"Remote";
    remote.type = L"Form";
    remote.baseUrl = L"http://host/remote/";
    model.groups = {main, remote};
  }
  ~SmallProject() {
    // The overload with an error code does not throw, which a destructor must not do when a file
    // is still held open.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

// Paths come back relative and with forward slashes, in a set, so that a test can compare the
// whole content of a folder in one step whatever the order of the listing. Folders themselves are
// not listed.
std::set<std::wstring> FilesBelow(const fs::path& root) {
  std::set<std::wstring> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) {
      std::wstring rel = fs::relative(e.path(), root).wstring();
      for (wchar_t& c : rel)
        if (c == L'\\') c = L'/';
      out.insert(rel);
    }
  return out;
}

}  // namespace

TEST(CompileTargets, EachLocalAddressGetsItsPlaceBelowTheTargetFolder) {
  NxdCompileProject project;
  project.startXmlPath = L"C:\\w\\p\\start.xml";
  ASSERT_TRUE(project.startXml.LoadXML(
      L"<?xml version=\"1.0\"?>\r\n<ConnectGroup><Domaininfo Url=\"C:\\w\\p\\info\\domain.xml\"/>"
      L"<Resource Url=\"D:\\art\\images.res\"/></ConnectGroup>"));
  NxdCompileGroup main, remote, sibling;
  main.name = L"Main";
  main.baseUrl = L"forms/";
  // An absolute address inside the project: without the project folder "C:\w\p\" and the "." step,
  // "scripts\" is left, which gives "E:\out\scripts\".
  main.scriptUrl = L"C:\\w\\p\\.\\scripts\\";
  main.resourceUrl = L"res\\main.res";
  remote.name = L"Remote";
  // In capitals, to show that an address is recognized without regard to case.
  remote.baseUrl = L"HTTP://host/remote/";
  remote.resourceUrl = L"http://host/remote/r.res";
  sibling.name = L"Sibling";
  // Climbs out of the project folder and ends in the same target as Main's forms, "E:\out\forms\":
  // two groups may share a folder.
  sibling.baseUrl = L"../forms/";
  project.groups = {main, remote, sibling};
  NxdCorrectedUrls targets, addresses;
  NxdBuildCompileTargets(project, L"E:\\out", targets, addresses);
  struct Case {
    const wchar_t* key;
    const wchar_t* target;  // null: no entry
    const wchar_t* address;
  } cases[] = {
      {L"Main/Base Url", L"E:\\out\\forms\\", L"forms/"},
      {L"Main/Script Url", L"E:\\out\\scripts\\", L"C:\\w\\p\\.\\scripts\\"},
      {L"Main/Resource Url", L"E:\\out\\res\\main.res", L"res\\main.res"},
      {L"Remote/Base Url", nullptr, nullptr},      // an address is remote
      {L"Remote/Resource Url", nullptr, nullptr},
      {L"Sibling/Base Url", L"E:\\out\\forms\\", L"../forms/"},  // no "..\" on the way
      {L"Global/Domain", L"E:\\out\\info\\domain.xml", L"C:\\w\\p\\info\\domain.xml"},
      {L"Global/Resource", L"E:\\out\\images.res", L"D:\\art\\images.res"},  // another drive: its name
  };
  for (const Case& c : cases) {
    CString target, address;
    // Find answers a BOOL; the double negation makes it a bool that can be compared with the other
    // side.
    EXPECT_EQ(c.target != nullptr, !!targets.Find(c.key, target)) << Narrow(c.key);
    if (!c.target) continue;
    EXPECT_STREQ(c.target, target) << Narrow(c.key);
    EXPECT_TRUE(addresses.Find(c.key, address));
    // The address is kept exactly as the project spells it, with its slashes and "." step; only
    // the target is normalized.
    EXPECT_STREQ(c.address, address) << Narrow(c.key);
  }
}

// Addresses from the Start XML are outside input: whatever they hold (a
// short "..\\" path, an absolute path, a file name of ".."), the target they
// give lies below the target folder, or there is none.
TEST(CompileTargets, NoAddressLeadsOutOfTheTargetFolder) {
  // Short and long climbs, absolute paths and a bare drive root, a network share, a path ending in
  // "..", a path relative to a drive's current folder, and a climb that comes only after a step
  // down.
  const wchar_t* urls[] = {L"..\\f", L"..\\", L"../f", L"..\\..\\..\\..\\x\\", L"C:\\a", L"C:\\",
                           L"\\\\srv\\share\\..\\..\\f\\", L"D:\\x\\..", L"D:..\\..\\f", L"forms\\..\\..\\.."};
  for (const wchar_t* url : urls) {
    SCOPED_TRACE(Narrow(url));
    NxdCompileProject project;
    project.startXmlPath = L"C:\\w\\p\\start.xml";
    CString start;
    start.Format(L"<?xml version=\"1.0\"?>\r\n<ConnectGroup><Domaininfo Url=\"%s\"/><Resource Url=\"%s\"/></ConnectGroup>",
                 url, url);
    ASSERT_TRUE(project.startXml.LoadXML(start));
    NxdCompileGroup group;
    group.name = L"Main";
    // The same URL goes into every place that yields a target, the three of the group here and the
    // two Global ones above, as each could be worked out differently.
    group.baseUrl = url;
    group.scriptUrl = url;
    group.resourceUrl = url;
    project.groups = {group};
    NxdCorrectedUrls targets, addresses;
    NxdBuildCompileTargets(project, L"E:\\out", targets, addresses);
    for (const auto& pair : targets.Pairs()) {
      wchar_t full[MAX_PATH] = {};
      // Resolves the ".." steps in the text of the path, so a target like "E:\out\..\f" shows up
      // as "E:\f" and fails the check below.
      ASSERT_NE(0u, ::GetFullPathNameW(pair.second, MAX_PATH, full, nullptr)) << Narrow(pair.second.GetString());
      // The 7 characters compared include the last backslash, so "E:\outer" does not pass for a
      // folder below "E:\out". The second comparison admits the target folder itself.
      const bool below = _wcsnicmp(full, L"E:\\out\\", 7) == 0 || _wcsicmp(full, L"E:\\out") == 0;
      EXPECT_TRUE(below) << Narrow(pair.first.GetString()) << " -> " << Narrow(full);
    }
  }
}

TEST(CompileTargets, TheStartXmlTakesTheConfirmedAddresses) {
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(kStartXml, (int)strlen(kStartXml)));
  NxdCorrectedUrls addresses;
  addresses.Set(L"Main/Base Url", L"http://site/forms/");
  addresses.Set(L"Main/Resource Url", L"http://site/res/main.res");
  addresses.Set(L"Remote/Script Url", L"http://site/never/");  // the group has no script URL
  addresses.Set(L"Global/Domain", L"http://site/domain.xml");
  NxdRewriteStartXmlAddresses(addresses, doc);
  const std::wstring text = TextOf(doc);
  // The first three parts show replaced addresses, the first also a neighbouring attribute left
  // alone. The others show that entries without an address in the list stay as they were; the "/>"
  // right after Remote's base proves that no script attribute was added.
  for (const wchar_t* part : {L"Baseurl=\"http://site/forms/\" ScriptUrl=\"scripts/\"",
                              L"<Resource Url=\"http://site/res/main.res\"", L"<Domaininfo Url=\"http://site/domain.xml\"",
                              L"<Resource Url=\"res\\images.res\"", L"<Script Baseurl=\"http://host/remote/\"/>",
                              L"<DataGroup Prefix=\"Svc\" Baseurl=\"http://host/svc/\""})
    EXPECT_NE(std::wstring::npos, text.find(part)) << Narrow(part) << "\n" << Narrow(text.c_str());
}

TEST(CompileTargets, TheDialogsRowsAreTheKnownKeysOfWhatTheProjectHas) {
  SmallProject p(L"nxd_compile_rows");
  NxdCorrectedUrls targets;
  targets.Set(L"Main/Base Url", L"E:\\out\\forms\\");
  targets.Set(L"Main/Resource Url", L"E:\\out\\res\\main.res");
  targets.Set(L"Remote/Script Url", L"E:\\out\\never\\");  // the group has no script address
  targets.Set(L"Global/Resource", L"E:\\out\\res\\images.res");
  // A row needs both a target and an address of the project: Main's script has an address but no
  // target here, Remote's script a target but no address, and neither gets a row.
  std::vector<NxdCompileTargetRow> rows = NxdCompileTargetRows(p.model, targets);
  ASSERT_EQ(3u, rows.size());
  EXPECT_STREQ(L"Main/Base Url", rows[0].item);
  EXPECT_STREQ(L"forms/", rows[0].address);
  EXPECT_STREQ(L"Main/Resource Url", rows[1].item);
  EXPECT_STREQ(L"Global/Resource", rows[2].item);
  EXPECT_STREQ(L"res\\images.res", rows[2].address);
  // Changes the rows as the user would in the dialog, before they are turned back into lists.
  rows[0].target = L"E:\\elsewhere\\";
  rows[0].address = L"http://site/forms/";
  NxdCompileTargetRow extra;
  extra.item = L"C:\\x\\extra.xml";
  extra.target = L"E:\\out";
  // This flag, not the form of the key, sends the row to the additional files instead of the
  // targets and addresses.
  extra.additional = TRUE;
  rows.push_back(extra);
  NxdCorrectedUrls addresses, additional;
  // The targets passed in still hold the old values, so the row's "E:\elsewhere\" has to replace
  // "E:\out\forms\".
  NxdCollectCompileTargets(rows, targets, addresses, additional);
  CString value;
  EXPECT_TRUE(targets.Find(L"Main/Base Url", value));
  EXPECT_STREQ(L"E:\\elsewhere\\", value);
  EXPECT_TRUE(addresses.Find(L"Main/Base Url", value));
  EXPECT_STREQ(L"http://site/forms/", value);
  EXPECT_FALSE(targets.Find(L"C:\\x\\extra.xml", value)) << "an additional file is no target";
  EXPECT_FALSE(addresses.Find(L"C:\\x\\extra.xml", value));
  EXPECT_TRUE(additional.Find(L"C:\\x\\extra.xml", value));
  EXPECT_STREQ(L"E:\\out", value);
}

// The whole save on a small project: every file where its target says,
// the forms, the domain information, the additional file and the Start XML
// compiled (read back equal; uncompressed when the compressor fails), the
// script compressed, the resources copied byte for byte, nothing else left
// in the target folder, the Start XML named last.
TEST(CompiledProject, TheSavedCopyReadsBackEqual) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "the compressor fails" : "compressed");
    // Built anew in each pass. Its destructor removes the folder together with the output below
    // it, so the second pass cannot find files of the first.
    SmallProject p(L"nxd_compile_save");
    const std::wstring out = p.folder + L"\\out", extra = p.folder + L"\\extra.xml";
    Write(extra, kExtra);
    NxdCorrectedUrls targets, addresses, additional;
    NxdBuildCompileTargets(p.model, out.c_str(), targets, addresses);
    // Has to follow the building of the targets, which sets this address to "forms/". Only the
    // address written into the Start XML changes; the forms still go to the local target folder.
    addresses.Set(L"Main/Base Url", L"http://site/forms/");
    // The key is the source file and the value a folder: the file keeps its name and arrives as
    // "more/extra.xml".
    additional.Set(extra.c_str(), (out + L"\\more").c_str());
    std::vector<std::wstring> lines;
    // The line is copied into a string, so the pointer need not outlive the call.
    NxdCompiledProjectWriter writer([&](LPCWSTR line) { lines.push_back(line); }, failing ? FailingCompress : nullptr);
    ASSERT_TRUE(writer.Save(p.model, out.c_str(), targets, addresses, additional));

    // An exact comparison: a temporary file left behind fails the test just as a missing part
    // does.
    EXPECT_EQ((std::set<std::wstring>{L"start.xml", L"forms/main.xml", L"forms/popup.xml", L"scripts/popup.js",
                                      L"res/main.res", L"res/images.res", L"domain.xml", L"more/extra.xml"}),
              FilesBelow(out));
    struct Compiled {
      const wchar_t* file;
      const char* source;
    } compiled[] = {{L"forms\\main.xml", kMainForm}, {L"forms\\popup.xml", kPopupForm},
                    {L"domain.xml", kDomain}, {L"more\\extra.xml", kExtra}};
    for (const Compiled& c : compiled) {
      Qz_XmlDOM back, original;
      bool packed = false;
      ASSERT_TRUE(ReadCompiled(out + L"\\" + c.file, back, &packed)) << Narrow(c.file);
      EXPECT_EQ(!failing, packed) << Narrow(c.file);
      ASSERT_TRUE(original.LoadXML(c.source, (int)strlen(c.source)));
      EXPECT_EQ(TextOf(original), TextOf(back)) << Narrow(c.file);
    }
    const std::string packedScript = Bytes(out + L"\\scripts\\popup.js");
    Qz_Buffer script(packedScript.data(), (int)packedScript.size()), plain;
    // When compression fails the script is stored as its plain text, so the bytes of the file are
    // already what is compared.
    if (failing) plain = script;
    else ASSERT_EQ(0, Qz_Compress::Decode(script, plain));
    EXPECT_EQ(std::string(kPopupScript), std::string(plain.GetData(), plain.GetLength()));
    EXPECT_EQ(kMainRes, Bytes(out + L"\\res\\main.res"));
    EXPECT_EQ(kImagesRes, Bytes(out + L"\\res\\images.res"));
    Qz_XmlDOM start;
    ASSERT_TRUE(ReadCompiled(out + L"\\start.xml", start));
    const std::wstring text = TextOf(start);
    EXPECT_NE(std::wstring::npos, text.find(L"Baseurl=\"http://site/forms/\" ScriptUrl=\"scripts/\"")) << Narrow(text.c_str());
    // The addresses are rewritten only in the copy that is saved; the project's own Start XML must
    // keep its bytes.
    EXPECT_EQ(kStartXml, Bytes(p.folder + L"\\start.xml")) << "the project stays as it was";
    ASSERT_FALSE(lines.empty());
    EXPECT_STREQ(L"Save the START XML: start.xml ...", lines.back().c_str());
    // The labels tell the origin of a part: a group's files carry its prefix, its resource the
    // prefix with "/images", and the Global parts a text of their own.
    for (const wchar_t* line : {L"Main : main.xml ...", L"Main : popup.js ...", L"Main/images : main.res ...",
                                L"Save domain Info. : domain.xml ...", L"Save Resource Info. : images.res ...",
                                L"Save xml Info. : extra.xml ..."})
      EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << Narrow(line);
  }
}

// A part that could not be written is never reported as a whole save: the
// other parts and the Start XML are still written, and the answer is FALSE.
TEST(CompiledProject, APartThatIsNotWrittenIsNoSuccess) {
  struct Case {
    const char* what;
    // Damages either the files on disk or the list of additional files; each case uses one of the
    // two.
    std::function<void(SmallProject&, NxdCorrectedUrls&)> spoil;
  } cases[] = {
      {"the domain information does not read whole",
       [](SmallProject& p, NxdCorrectedUrls&) { Write(p.folder + L"\\domain.xml", "<Domains><Domain></Item></Domains>"); }},
      {"the Global resource is missing",
       [](SmallProject& p, NxdCorrectedUrls&) { fs::remove(p.folder + L"\\res\\images.res"); }},
      {"an additional XML file is missing",
       [](SmallProject& p, NxdCorrectedUrls& additional) {
         additional.Set((p.folder + L"\\missing.xml").c_str(), (p.folder + L"\\out").c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallProject p(L"nxd_compile_partial");
    const std::wstring out = p.folder + L"\\out";
    NxdCorrectedUrls targets, addresses, additional;
    NxdBuildCompileTargets(p.model, out.c_str(), targets, addresses);
    // Comes after the targets are built, so the save still plans to write the part that is now
    // damaged.
    c.spoil(p, additional);
    std::vector<std::wstring> lines;
    NxdCompiledProjectWriter writer([&](LPCWSTR line) { lines.push_back(line); });
    EXPECT_FALSE(writer.Save(p.model, out.c_str(), targets, addresses, additional));
    EXPECT_TRUE(fs::exists(fs::path(out) / L"start.xml")) << "the rest is written";
    EXPECT_TRUE(fs::exists(fs::path(out) / L"forms" / L"main.xml"));
    // Looks for a line that begins with the failure text at any position, because the save goes on
    // and reports further parts after it.
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::wstring& l) {
                return l.find(L"Fail to") == 0;
              })) << "the failure is said";
  }
}

// A target folder above the project, with a group whose folder lies beside
// the Start XML's: the group's target is its own folder. Its forms and
// scripts are never replaced by their compiled form.
TEST(CompiledProject, NoSourceIsWrittenOver) {
  // The project lies in "proj" below the target folder. From there "../forms/" means root\forms,
  // and as a target the climb is dropped, which gives root\forms again: source and target are one
  // file.
  const std::wstring root = TempFolder(L"nxd_compile_over"), project = root + L"\\proj";
  const char start[] =
      "<?xml version=\"1.0\"?>\r\n<ConnectGroup><AppGroups><AppGroup Prefix=\"Side\" Type=\"Form\">"
      "<Script Baseurl=\"../forms/\"/></AppGroup></AppGroups></ConnectGroup>\r\n";
  Write(project + L"\\start.xml", start);
  Write(root + L"\\forms\\main.xml", kMainForm);
  Write(root + L"\\forms\\lib.js", kPopupScript);
  NxdCompileProject model;
  model.startXmlPath = (project + L"\\start.xml").c_str();
  ASSERT_TRUE(model.startXml.LoadXML(start, (int)strlen(start)));
  NxdCompileGroup side;
  side.name = L"Side";
  side.baseUrl = L"../forms/";
  side.items = {{1, (root + L"\\forms\\main.xml").c_str(), L""}, {7, (root + L"\\forms\\lib.js").c_str(), L""}};
  model.groups = {side};
  // One item at a time, because the refused write ends the save: with both in one model the second
  // would not be tried.
  for (int kind : {1, 7}) {
    SCOPED_TRACE(kind == 1 ? "a form" : "a script");
    NxdCompileProject one = model;
    one.groups[0].items = {kind == 1 ? side.items[0] : side.items[1]};
    NxdCorrectedUrls targets, addresses, additional;
    NxdBuildCompileTargets(one, root.c_str(), targets, addresses);
    CString base;
    ASSERT_TRUE(targets.Find(L"Side/Base Url", base));
    // Makes sure that the source and the target really coincide; otherwise the unchanged files at
    // the end would prove nothing.
    ASSERT_STREQ((root + L"\\forms\\").c_str(), base) << "the group's own folder";
    std::vector<std::wstring> lines;
    NxdCompiledProjectWriter writer([&](LPCWSTR line) { lines.push_back(line); });
    EXPECT_FALSE(writer.Save(one, root.c_str(), targets, addresses, additional));
    ASSERT_FALSE(lines.empty());
    // The failure is the last line, so nothing was attempted after it, not even the Start XML.
    EXPECT_EQ(0u, lines.back().find(L"Fail to write")) << Narrow(lines.back().c_str());
  }
  EXPECT_EQ(kMainForm, Bytes(root + L"\\forms\\main.xml"));
  EXPECT_EQ(kPopupScript, Bytes(root + L"\\forms\\lib.js"));
  // This test makes its folder without SmallProject and so has to remove it itself.
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

TEST(CompiledProject, AFormThatDoesNotReadWholeEndsTheSave) {
  SmallProject p(L"nxd_compile_broken");
  // Replaces the good form the constructor wrote; Components is never closed. Unlike a damaged
  // domain file or a missing resource, a broken form stops the save.
  Write(p.folder + L"\\forms\\main.xml", "<Window><Components></Window>");
  const std::wstring out = p.folder + L"\\out";
  NxdCorrectedUrls targets, addresses, additional;
  NxdBuildCompileTargets(p.model, out.c_str(), targets, addresses);
  std::vector<std::wstring> lines;
  NxdCompiledProjectWriter writer([&](LPCWSTR line) { lines.push_back(line); });
  EXPECT_FALSE(writer.Save(p.model, out.c_str(), targets, addresses, additional));
  ASSERT_FALSE(lines.empty());
  // The message has to start with the full path of the form, followed by a comma and then the
  // details.
  EXPECT_EQ(0u, lines.back().find(L"Fail to read xml: " + p.folder + L"\\forms\\main.xml, ")) << Narrow(lines.back().c_str());
  EXPECT_FALSE(fs::exists(fs::path(out) / L"start.xml")) << "no Start XML for a copy that is not whole";
}

namespace {

// The dialog with the open-file dialog answered by the test.
class TestCompileDialog : public CDlgCompileXmlPath {
 public:
  using CDlgCompileXmlPath::CDlgCompileXmlPath;
  // The path the next "add" takes; left empty, it acts like a cancelled file dialog.
  CString chosen;

 protected:
  BOOL ChooseXmlFile(CString& path) override {
    path = chosen;
    return !path.IsEmpty();
  }
};

// Sends the dialog the notification the grid would send on a real double-click, so no mouse
// position is needed. SendMessage returns after the handler has run, which lets callers look for
// the editor at once.
void DoubleClick(CDialog& dialog, int row, int column) {
  HWND grid = ::GetDlgItem(dialog.m_hWnd, CDlgCompileXmlPath::kIdGrid);
  NMITEMACTIVATE hit = {};
  hit.hdr = {grid, (UINT_PTR)CDlgCompileXmlPath::kIdGrid, (UINT)NM_DBLCLK};
  hit.iItem = row;
  hit.iSubItem = column;
  dialog.SendMessage(WM_NOTIFY, CDlgCompileXmlPath::kIdGrid, (LPARAM)&hit);
}

// Null both when the editor does not exist and when it is only hidden, so callers need not know
// which of the two the dialog does.
HWND VisibleEditor(CDialog& dialog) {
  HWND edit = ::GetDlgItem(dialog.m_hWnd, CDlgCompileXmlPath::kIdEdit);
  return edit && ::IsWindowVisible(edit) ? edit : nullptr;
}

}  // namespace

// Driven by messages in its modal loop: a target and an address typed in
// place, an additional file added (its target not editable), Enter and
// Escape never closing the dialog, OK giving the three lists.
TEST(CompileXmlPathDialog, TheRowsEditedInPlaceBecomeTheLists) {
  SmallProject p(L"nxd_compile_dialog");
  NxdCorrectedUrls targets, addresses;
  NxdBuildCompileTargets(p.model, L"E:\\out", targets, addresses);
  TestCompileDialog dialog(p.model, targets, L"E:\\out");
  dialog.chosen = L"C:\\x\\extra.xml";
  bool stillOpenAfterKeys = false;
  int rows = 0;
  CString cell;
  // Has to be set up before DoModal, which does not return until the dialog closes; the steps then
  // run inside its modal loop.
  vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
    rows = dialog.RowCount();
    cell = dialog.CellText(0, CDlgCompileXmlPath::kColumnItem);
    HWND grid = ::GetDlgItem(dialog.m_hWnd, CDlgCompileXmlPath::kIdGrid);
    DoubleClick(dialog, 0, CDlgCompileXmlPath::kColumnTarget);
    // No key confirms the text: moving the focus to the grid afterwards is what ends the edit, and
    // the typed value must reach the row.
    if (HWND edit = VisibleEditor(dialog)) ::SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"E:\\other\\forms\\");
    ::SetFocus(grid);
    DoubleClick(dialog, 0, CDlgCompileXmlPath::kColumnAddress);
    if (HWND edit = VisibleEditor(dialog)) ::SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"http://site/forms/");
    ::SetFocus(grid);
    // The button leads to ChooseXmlFile, which the test class answers with the chosen path, so no
    // file dialog opens.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgCompileXmlPath::kIdAddXml, BN_CLICKED), 0);
    // Posted and not sent, so that the keys pass through the modal loop, where Escape would
    // normally close a dialog. One goes to the grid and one to a button, as the focus may be on
    // either.
    vqtest::PostKey(grid, VK_ESCAPE);
    vqtest::PostKey(::GetDlgItem(dialog.m_hWnd, IDOK), VK_ESCAPE);
    // The delay gives the loop time to handle the posted keys. The inner step uses only variables
    // of the test itself, which outlive DoModal; grid belongs to the outer step and is gone by
    // then.
    vqtest::CallLater(600, [&] {
      stillOpenAfterKeys = ::IsWindowVisible(dialog.m_hWnd) != 0;
      // The added file is the last row: after the 5 rows of the project its index is 5.
      const int extraRow = dialog.RowCount() - 1;
      DoubleClick(dialog, extraRow, CDlgCompileXmlPath::kColumnTarget);
      EXPECT_EQ(nullptr, VisibleEditor(dialog)) << "an additional file's target is the chosen folder";
      vqtest::CaptureWindowPng(dialog.m_hWnd, ExeFolder() + L"compile_xml_path.png");
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
  });
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(stillOpenAfterKeys) << "Escape closes nothing";
  // Remote adds no row, as its base is an address on the network and has no target.
  EXPECT_EQ(5, rows) << "Main's base, script and resource, the Global domain and resource";
  EXPECT_STREQ(L"Main/Base Url", cell);
  CString value;
  EXPECT_TRUE(dialog.Targets().Find(L"Main/Base Url", value));
  EXPECT_STREQ(L"E:\\other\\forms\\", value);
  EXPECT_TRUE(dialog.Addresses().Find(L"Main/Base Url", value));
  EXPECT_STREQ(L"http://site/forms/", value);
  // Not edited, so it comes back as the project has it.
  EXPECT_TRUE(dialog.Addresses().Find(L"Main/Script Url", value));
  EXPECT_STREQ(L"scripts/", value);
  EXPECT_TRUE(dialog.AdditionalFiles().Find(L"C:\\x\\extra.xml", value));
  EXPECT_STREQ(L"E:\\out", value);
}

// The dialog is resizable, its grid growing with it, and comes back where
// and as large as it was closed.
TEST(CompileXmlPathDialog, ItsPlacementIsKeptBetweenRuns) {
  // Set only when no key is there yet, since the application object is shared by all tests of the
  // program.
  if (!theApp.m_pszRegistryKey) theApp.SetRegistryKey(L"VelquinTests");
  SmallProject p(L"nxd_compile_placement");
  NxdCorrectedUrls targets, addresses;
  NxdBuildCompileTargets(p.model, L"E:\\out", targets, addresses);
  // 700 wide and 450 high, at a position of its own, so that a default placement is unlikely to
  // match by chance.
  const RECT placed = {40, 50, 740, 500};
  RECT grown = {}, grid = {}, reopened = {};
  {
    // The scope destroys this dialog before the second is made, so the second can know the
    // placement only from what was stored.
    CDlgCompileXmlPath dialog(p.model, targets, L"E:\\out");
    vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
      HWND g = ::GetDlgItem(dialog.m_hWnd, CDlgCompileXmlPath::kIdGrid);
      ::GetWindowRect(g, &grid);
      ::SetWindowPos(dialog.m_hWnd, nullptr, placed.left, placed.top, placed.right - placed.left,
                     placed.bottom - placed.top, SWP_NOZORDER);
      // Lets the dialog handle the new size before the grid is measured again.
      vqtest::PumpFor(100);
      ::GetWindowRect(g, &grown);
      // Closed with Cancel on purpose: the placement is kept even when the edits are not.
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
  }
  EXPECT_GT(grown.right - grown.left, grid.right - grid.left) << "the grid grows with the dialog";
  {
    CDlgCompileXmlPath dialog(p.model, targets, L"E:\\out");
    // Measures as soon as the dialog is shown and moves nothing, so the rectangle is the restored
    // one.
    vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
      ::GetWindowRect(dialog.m_hWnd, &reopened);
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
  }
  EXPECT_EQ(placed.left, reopened.left);
  EXPECT_EQ(placed.top, reopened.top);
  EXPECT_EQ(placed.right - placed.left, reopened.right - reopened.left);
  EXPECT_EQ(placed.bottom - placed.top, reopened.bottom - reopened.top);
}
