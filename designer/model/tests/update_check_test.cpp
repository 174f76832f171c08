// The update check against a real HTTP server (update_peer.py sets
// VQ_UPDATE_URL and VQ_UPDATE_HOME; without it those tests are skipped), the
// updater start through a stand-in updater that records its command line,
// and the web-service list and user-icon files.
#include <winsock2.h>
#include <shellapi.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzVariant.h>

#include "NxdOptions.h"
#include "NxdUpdateCheck.h"
#include "NxdWebServiceList.h"
#include "model_test_util.h"

namespace fs = std::filesystem;

namespace {

// Tests the path from a served update document to a started updater, and the XML files of the
// web-service list and the user icons. WriteStream puts a document into the server's folder or in
// place of the local version record, NxdUpdateCheck weighs the two, and NxdStartupUpdate asks and
// starts the updater. The stub leaves its command line in a file that WaitForUpdaterRun polls, so
// that file is deleted before a start. The web-service tests save into a temporary folder and read
// the files back.
std::wstring Env(const wchar_t* name) {
  wchar_t value[1024] = L"";
  DWORD n = GetEnvironmentVariableW(name, value, 1024);
  return n > 0 && n < 1024 ? value : L"";
}

std::wstring StubFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return (fs::path(path).parent_path() / L"updater_stub").wstring();
}

// The command line the stand-in updater recorded (waits up to ten seconds).
std::wstring WaitForUpdaterRun(const std::wstring& folder, int waitMs = 10000) {
  fs::path record = fs::path(folder) / L"updater_run.txt";
  for (int waited = 0; waited <= waitMs; waited += 100) {
    Qz_Buffer bytes;
    // The stub writes its line and the newline in two separate writes, and a read can fall between
    // them. So only a text that ends in a newline is taken as whole. The length is in bytes, hence
    // the halving for UTF-16.
    if (Qz_File::ReadFile(record.c_str(), bytes) > 0 && bytes.GetLength() >= 2 &&
        ((const wchar_t*)bytes.GetData())[bytes.GetLength() / 2 - 1] == L'\n')
      return std::wstring((const wchar_t*)bytes.GetData(), bytes.GetLength() / 2 - 1);
    Sleep(100);
  }
  return L"";
}

// Splits the way a started program sees its arguments. The strings lie in one block, so they are
// copied into args before the single LocalFree.
std::vector<std::wstring> SplitArgs(const std::wstring& line) {
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
  std::vector<std::wstring> args(argv, argv + n);
  LocalFree(argv);
  return args;
}

// A stream document of variables and one dataset per (name, rows of DEVICE/SOURCE).
void WriteStream(const std::wstring& path, const wchar_t* version, const wchar_t* dataset,
                 const std::vector<std::pair<std::wstring, std::wstring>>& rows) {
  Qz_VariableList vars;
  if (version) vars.AddStr(L"VERSION", version);
  Qz_DatasetList dss;
  if (dataset) {
    Qz_Dataset ds;
    ds.SetId(dataset);
    ds.AddColumn(L"DEVICE", QZ_VT_STRING, 32);
    ds.AddColumn(L"SOURCE", QZ_VT_STRING, 256);
    for (const auto& r : rows) {
      int row = ds.AppendRow();
      ds.SetColumn(row, L"DEVICE", r.first.c_str());
      ds.SetColumn(row, L"SOURCE", r.second.c_str());
    }
    dss.AddDataset(ds);
  }
  Qz_Buffer bytes;
  // An ASSERT returns from this helper only: the calling test is marked as failed but goes on with
  // its next line.
  ASSERT_GT(QzXmlStreamSave(bytes, &vars, &dss, 65001), 0);
  // The local record lies in a "Ver" folder that a fresh temporary folder does not have yet.
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_GE(Qz_File::WriteFile(path.c_str(), bytes), 0);
}

TEST(UpdateVersion, ComparesDotSeparatedNumbers) {
  struct Case {
    const wchar_t *a, *b;
    int sign;
  } cases[] = {
      {L"3.2.0.10", L"3.2.0.9", 1}, {L"3.2.0.9", L"3.2.0.10", -1}, {L"3.2.0.9", L"3.2.0.9", 0},
      {L"3.2", L"3.2.0", 0},        {L"3.02.1", L"3.2.1", 0},      {L"10.0", L"9.9.9", 1},
      {L"3.2.1b", L"3.2.1a", 1},    {L"", L"0.0.1", -1},            {L"3.3", L"3.2.99", 1},
  };
  for (const Case& c : cases) {
    int got = CompareVersionNumbers(c.a, c.b);
    EXPECT_EQ(c.sign, got > 0 ? 1 : got < 0 ? -1 : 0) << c.a << L" vs " << c.b;
  }
}

// The record's name is the address without its separators and blanks, with only the dot of the
// extension kept: info.v2.xml ends up as infov2.xml. An address without an extension gets ".xml",
// and a folder that ends in a backslash gets no second one.
TEST(UpdateVersion, LocalRecordIsNamedAfterTheUrl) {
  struct Case {
    const wchar_t *folder, *url, *path;
  } cases[] = {
      {L"C:\\Nxd", L"http://up.host:8080/nxd/update.xml", L"C:\\Nxd\\Ver\\httpuphost8080nxdupdate.xml"},
      {L"C:\\Nxd\\", L"C:\\up dates\\info.v2.xml", L"C:\\Nxd\\Ver\\Cupdatesinfov2.xml"},
      {L"D:\\P", L"http://host/noext", L"D:\\P\\Ver\\httphostnoext.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path, LocalVersionRecordPath(c.folder, c.url)) << c.url;
}

TEST(UpdaterCommand, QuotesTheAddressAndRefusesQuotes) {
  // A blank, a trailing backslash and an ampersand. The backslash is the hard one: right before
  // the closing quote it would escape that quote and join the arguments that follow, and the count
  // of five would fail.
  const wchar_t* urls[] = {L"http://host/a b/update.xml", L"\\\\server\\share\\", L"http://h/x.xml?a=1&b=2"};
  for (const wchar_t* url : urls) {
    std::wstring program, params, error;
    ASSERT_TRUE(BuildUpdaterCommand(L"C:\\Nxd", url, program, params, error)) << url;
    EXPECT_EQ(L"C:\\Nxd\\NxdUpdater320U.exe", program);
    // The "x " takes the place of the program name, since the first word of a command line is
    // split by other rules than its arguments.
    std::vector<std::wstring> args = SplitArgs(L"x " + params);
    ASSERT_EQ(5u, args.size()) << params;
    EXPECT_EQ(L"-U", args[1]);
    EXPECT_EQ(url, args[2]);
    EXPECT_EQ(L"-L", args[3]);
    EXPECT_EQ(L"true", args[4]);
  }
  std::wstring program, params, error;
  // A quote inside the address would end its argument early and turn the rest into arguments of
  // their own, so no command is built and a reason is given.
  EXPECT_FALSE(BuildUpdaterCommand(L"C:\\Nxd", L"http://h/x\" -evil \"y", program, params, error));
  EXPECT_FALSE(error.empty());
}

// A check whose question is answered by the test.
class AnsweringStartup : public NxdStartupUpdate {
 public:
  explicit AnsweringStartup(BOOL answer) : answer_(answer) {}
  int asked = 0;
  std::vector<std::wstring> progress;

 protected:
  BOOL AskInstall(LPCWSTR question) override {
    ++asked;
    EXPECT_STREQ(kUpdateQuestion, question);
    return answer_;
  }
  void ShowProgress(LPCWSTR text) override { progress.push_back(text); }

 private:
  BOOL answer_;
};

// Fixture for the tests that need the server. A document written to Served(name) is fetched as
// url_ + name; url_ is joined without a separator, so it has to end in a slash.
class UpdateServer : public ::testing::Test {
 protected:
  void SetUp() override {
    url_ = Env(L"VQ_UPDATE_URL");
    home_ = Env(L"VQ_UPDATE_HOME");
    // A skip in SetUp keeps the test body from running, so the bodies can rely on both values.
    if (url_.empty() || home_.empty()) GTEST_SKIP() << "no update server (run through update_peer.py)";
  }
  std::wstring Served(const wchar_t* name) { return home_ + L"\\" + name; }
  std::wstring url_, home_;
};

// Where both an offered and a recorded version exist, the numbers decide, whatever the lists hold:
// "newer by number" is TRUE with an empty list, "older" is FALSE with a filled one. Where either
// is missing, a Win32 row (win32 and WIN32 count too) whose list holds items makes it TRUE. An
// offer without rows is no update, even 9.9 against 1.0.
TEST_F(UpdateServer, ComparesWithTheLocalRecordOrCountsTheItems) {
  shelltest::TempFolder folder(L"nxd_update_check");
  modeltest::RecordingServices services(folder.str());
  WriteStream(Served(L"items2.xml"), nullptr, L"Items", {{L"a", L"1"}, {L"b", L"2"}});
  WriteStream(Served(L"items0.xml"), nullptr, L"Items", {});
  std::wstring items2 = url_ + L"items2.xml", items0 = url_ + L"items0.xml";
  struct Case {
    const wchar_t* what;
    const wchar_t* version;  // offered; null: none
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    const wchar_t* local;  // recorded; null: no record
    BOOL found;
  } cases[] = {
      {L"newer by number", L"3.2.0.10", {{L"Win32", items0}}, L"3.2.0.9", TRUE},
      {L"same", L"3.2.0.10", {{L"Win32", items2}}, L"3.2.0.10", FALSE},
      {L"older", L"3.2.0.9", {{L"Win32", items2}}, L"3.2.0.10", FALSE},
      {L"no record, items", L"3.2.0.10", {{L"win32", items2}}, nullptr, TRUE},
      {L"no version, items", nullptr, {{L"WIN32", items2}}, L"3.2.0.1", TRUE},
      {L"no record, empty lists", L"3.3", {{L"Win32", items0}, {L"Win32", items0}}, nullptr, FALSE},
      {L"other device only", L"3.3", {{L"WinCE", items2}, {L"Win32", L""}}, nullptr, FALSE},
      {L"missing item list", L"3.3", {{L"Win32", url_ + L"missing.xml"}}, nullptr, FALSE},
      {L"no rows", L"9.9", {}, L"1.0", FALSE},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a document name of its own. The record is named after the address, so with a
    // shared name the record of the first case would still be there for "no record, items".
    std::wstring name = L"info" + std::to_wstring(n++) + L".xml";
    WriteStream(Served(name.c_str()), c.version, L"Win32", c.rows);
    std::wstring updateUrl = url_ + name;
    std::wstring record = LocalVersionRecordPath(folder.str(), updateUrl);
    if (c.local) WriteStream(record, c.local, nullptr, {});
    NxdUpdateCheck check(folder.str(), updateUrl);
    EXPECT_EQ(c.found, check.CheckForUpdate()) << c.what;
  }
  // No "Win32" dataset, no document at all: no update.
  WriteStream(Served(L"other.xml"), L"9.9", L"WinCE", {{L"Win32", items2}});
  EXPECT_FALSE(NxdUpdateCheck(folder.str(), url_ + L"other.xml").CheckForUpdate());
  EXPECT_FALSE(NxdUpdateCheck(folder.str(), url_ + L"absent.xml").CheckForUpdate());
}

// No version record is written for this address, so the single item in items.xml is what makes an
// update available. The cases then differ only in the two options and the answer.
TEST_F(UpdateServer, AsksOnlyWithUpdateAskAndStartsTheUpdaterOnYes) {
  modeltest::RecordingServices services(StubFolder());
  WriteStream(Served(L"items.xml"), nullptr, L"Items", {{L"a", L"1"}});
  WriteStream(Served(L"update.xml"), L"3.2.0.10", L"Win32", {{L"Win32", url_ + L"items.xml"}});
  std::wstring updateUrl = url_ + L"update.xml";
  std::wstring runFile = StubFolder() + L"\\updater_run.txt";
  struct Case {
    int chk, ask;
    BOOL answer;
    int asked;
    BOOL started;
  } cases[] = {{0, 1, TRUE, 0, FALSE}, {1, 0, TRUE, 0, FALSE}, {1, 1, FALSE, 1, FALSE}, {1, 1, TRUE, 1, TRUE}};
  for (const Case& c : cases) {
    // The stub appends to its record, so a line left from an earlier run would be taken for this
    // one's.
    DeleteFileW(runFile.c_str());
    NxdOptions options;
    options.updatechk = c.chk;
    options.updateask = c.ask;
    options.updateurl = updateUrl;
    NxdUpdateCheck check(StubFolder(), updateUrl);
    AnsweringStartup startup(c.answer);
    EXPECT_EQ(c.started, startup.Run(options, check)) << c.chk << c.ask << c.answer;
    EXPECT_EQ(c.asked, startup.asked);
    EXPECT_EQ(c.chk ? 1u : 0u, startup.progress.size());
    // That nothing runs can only be seen by waiting a while: half a second if no start is
    // expected, up to ten seconds if one is.
    std::wstring line = WaitForUpdaterRun(StubFolder(), c.started ? 10000 : 500);
    if (!c.started) {
      EXPECT_EQ(L"", line);
      continue;
    }
    std::vector<std::wstring> args = SplitArgs(line);
    ASSERT_EQ(5u, args.size()) << line;
    EXPECT_EQ(L"NxdUpdater320U.exe", fs::path(args[0]).filename().wstring());
    // Splitting removes the quotes, so the raw line is searched to see that the address and "true"
    // were quoted.
    EXPECT_NE(std::wstring::npos, line.find(L"-U \"" + updateUrl + L"\" -L \"true\"")) << line;
  }
  DeleteFileW(runFile.c_str());
}

TEST(UpdaterStart, FailureIsReportedAndQuotesAreRefused) {
  shelltest::TempFolder folder(L"nxd_updater_start");
  modeltest::RecordingServices services(folder.str());
  // The temporary folder holds no updater, so the start itself fails: one printed line with the
  // reason and one warning.
  NxdUpdateCheck missing(folder.str(), L"http://h/update.xml");
  EXPECT_FALSE(missing.StartUpdater());
  ASSERT_EQ(1u, services.printed.size());
  EXPECT_TRUE(services.Printed(L"Execute Nxd Updater: Fail - "));
  EXPECT_EQ(1u, services.warnings.size()) << "the box";

  services.printed.clear();
  services.warnings.clear();
  std::wstring runFile = StubFolder() + L"\\updater_run.txt";
  DeleteFileW(runFile.c_str());
  // Here the program does exist, so the failure comes from the quote in the address, and no run
  // may be recorded.
  NxdUpdateCheck quoted(StubFolder(), L"http://h/u.xml\" -x \"");
  EXPECT_FALSE(quoted.StartUpdater());
  EXPECT_TRUE(services.Printed(L"Execute Nxd Updater: Fail - "));
  EXPECT_EQ(L"", WaitForUpdaterRun(StubFolder(), 500));
}

// ---------------------------------------------------------------------------
// The web-service list and the user-icon file

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WebServiceFiles : public ::testing::Test {
 protected:
  WebServiceFiles() : folder_(L"nxd_web_svc"), services_(folder_.str()) {}
  std::wstring File() { return folder_.str() + L"\\nxd_web_svc.xml"; }
  void Write(const char* text) { std::ofstream(fs::path(File()), std::ios::binary) << text; }
  shelltest::TempFolder folder_;
  modeltest::RecordingServices services_;
};

// Entries are added to m_document, which is what Save writes. Load fills m_names and m_urls from
// the file, where the same index belongs to the same entry.
TEST_F(WebServiceFiles, ListRoundTrip) {
  NxdWebServiceList list(65001);
  EXPECT_FALSE(list.Load(File()));  // missing
  EXPECT_EQ(0, list.m_names.Count());
  ASSERT_TRUE(list.Reset());
  Qz_DOMElement* root = list.m_document.GetRootList().GetSafeItem(L"WebService");
  ASSERT_TRUE(root);
  const wchar_t* entries[][2] = {{L"Weather", L"http://h/weather?wsdl"}, {L"\xD55C\xAE00", L"http://h/k.wsdl"}};
  for (auto& e : entries) {
    Qz_DOMElement* w = root->AddChildElement(QZ_NODE_EMPTY, L"WSDL");
    w->AddAttrStr(L"Name", e[0]);
    w->AddAttrStr(L"Url", e[1]);
  }
  ASSERT_TRUE(list.Save(File()));
  std::string text = ReadText(File());
  // Position 0 means that nothing, not even a byte order mark, stands before the declaration.
  EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << text;

  NxdWebServiceList again(65001);
  EXPECT_TRUE(again.Load(File()));
  ASSERT_EQ(2, again.m_names.Count());
  ASSERT_EQ(2, again.m_urls.Count());
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(entries[i][0], again.m_names.GetItemNN(i).GetString());
    EXPECT_STREQ(entries[i][1], again.m_urls.GetItemNN(i).GetString());
  }
  // The first Load, on a missing file, was quiet as well: a list that does not exist yet gives
  // FALSE but no warning.
  EXPECT_TRUE(services_.warnings.empty());
  // A save that cannot be written answers 0 and leaves the file as it was.
  EXPECT_FALSE(again.Save(folder_.str() + L"\\no such folder\\nxd_web_svc.xml"));
  EXPECT_EQ(text, ReadText(File()));
}

TEST_F(WebServiceFiles, BrokenListsLoad) {
  // An entry without a Url ends the loading: "a" is kept, "b" and the complete "c" after it are
  // not, so the count is 1 and the result FALSE, without a warning. Text that is not valid XML
  // gives no entries and does warn.
  struct Case {
    const char* text;
    BOOL result;
    int count;
    const wchar_t* warning;
  } cases[] = {
      {"<?xml version=\"1.0\"?><WebService/>", TRUE, 0, nullptr},
      {"<WebService><WSDL Name=\"a\" Url=\"u\"/><WSDL Name=\"b\"/><WSDL Name=\"c\" Url=\"w\"/></WebService>", FALSE, 1,
       nullptr},
      {"<WebService><WSDL Name=\"a\" Url=\"u\"></WebService>", FALSE, 0, L"[83BF0534] Invalid XML. ["},
  };
  for (const Case& c : cases) {
    services_.warnings.clear();
    Write(c.text);
    NxdWebServiceList list(65001);
    EXPECT_EQ(c.result, list.Load(File())) << c.text;
    EXPECT_EQ(c.count, list.m_names.Count()) << c.text;
    EXPECT_EQ(c.count, list.m_urls.Count()) << c.text;
    if (c.warning) EXPECT_TRUE(services_.Warned(c.warning)) << c.text;
    else EXPECT_TRUE(services_.warnings.empty()) << c.text;
  }
  // A list that cannot be read: 0, reported, the lists as they were.
  DeleteFileW(File().c_str());
  // A folder under the file's name exists but cannot be read as a file, which sets this case apart
  // from a missing one.
  CreateDirectoryW(File().c_str(), nullptr);
  NxdWebServiceList list(65001);
  list.m_names.Add(L"kept");
  list.m_urls.Add(L"kept");
  services_.warnings.clear();
  EXPECT_FALSE(list.Load(File()));
  EXPECT_EQ(1, list.m_names.Count());
  EXPECT_TRUE(services_.Warned(L"Fail to read file ")) << services_.warnings.size();
}

// Sample for the conversion tests. The number of a parameter is written as its iotype: 1 makes a
// "param", 0 an "output". Of the three flags of a complex type, addr sets only the second and
// color the first and third, which lets the test tell elementFormDefault from enum and
// attributeFormDefault.
NxdWsdlDescription Description() {
  NxdWsdlDescription d;
  d.namespaces = {{L"tns", L"http://h/ns"}, {L"s", L"http://www.w3.org/2001/XMLSchema"}};
  NxdWsdlMethod get{L"GetAddr", {{L"who", L"s:string", 1}, {L"where", L"tns:Addr", 0}, {L"raw", L"Addr", 1}},
                    L"GetAddrResult", L"tns:Addr", 3};
  NxdWsdlMethod ping{L"Ping", {}, L"", L"", 0};
  d.services = {{L"AddrService", {get, ping}}};
  NxdWsdlComplex addr{L"Addr", false, true, false, {{L"street", L"s:string", 0}, {L"next", L"tns:Addr", 0}}};
  NxdWsdlComplex color{L"Color", true, false, true, {}};
  d.complexes = {addr, color};
  return d;
}

TEST_F(WebServiceFiles, SchemaConversionWritesTheCompactForm) {
  NxdWebServiceList list(65001);
  list.Reset();
  Qz_DOMElement* entry = list.m_document.GetRootList().GetSafeItem(L"WebService")->AddChildElement(QZ_NODE_EMPTY, L"WSDL");
  entry->AddAttrStr(L"Name", L"Addr");
  entry->AddAttrStr(L"Url", L"http://h/addr?wsdl");
  // An old child that the conversion must drop: it replaces the content of the entry and does not
  // add to it.
  entry->AddChildElement(QZ_NODE_EMPTY, L"stale");
  EXPECT_FALSE(list.ConvertSchema(nullptr, Description(), File()));
  ASSERT_TRUE(list.ConvertSchema(entry, Description(), File()));

  Qz_XmlDOM saved;
  Qz_Buffer bytes;
  ASSERT_GT(Qz_File::ReadFile(File().c_str(), bytes), 0);
  ASSERT_TRUE(saved.LoadXML(bytes));
  Qz_DOMElement* wsdl = saved.FindTagRecurs(L"WSDL");
  ASSERT_TRUE(wsdl);
  ASSERT_EQ(3, wsdl->GetChildElementCount());
  EXPECT_STREQ(L"namespaces", wsdl->GetChildElement(0)->GetTag());
  EXPECT_STREQ(L"http://h/ns", wsdl->GetChildElement(0)->GetChildElement(0)->GetAttrStr(L"Value"));
  Qz_DOMElement* get = wsdl->GetChildElement(L"service")->GetChildElement(0);
  ASSERT_EQ(4, get->GetChildElementCount());
  // Expected children of GetAddr, the three parameters in their order and then the result.
  // "tns:Addr" is marked as complex, "s:string" is not, and neither is "Addr" without a prefix.
  struct Expect {
    const wchar_t *tag, *name, *type, *iotype, *complex;
  } params[] = {{L"param", L"who", L"s:string", L"1", L""},
                {L"output", L"where", L"tns:Addr", L"0", L"1"},
                {L"param", L"raw", L"Addr", L"1", L""},
                {L"output", L"GetAddrResult", L"tns:Addr", L"3", L"1"}};
  for (int i = 0; i < 4; ++i) {
    Qz_DOMElement* p = get->GetChildElement(i);
    EXPECT_STREQ(params[i].tag, p->GetTag()) << i;
    EXPECT_STREQ(params[i].name, p->GetAttrStr(L"Name")) << i;
    EXPECT_STREQ(params[i].type, p->GetAttrStr(L"Type")) << i;
    EXPECT_STREQ(params[i].iotype, p->GetAttrStr(L"iotype")) << i;
    EXPECT_STREQ(params[i].complex, p->GetAttrStr(L"complex")) << i;
  }
  Qz_DOMElement* ping = wsdl->GetChildElement(L"service")->GetChildElement(1);
  EXPECT_EQ(QZ_NODE_EMPTY, ping->GetType());
  Qz_DOMElement* addr = wsdl->GetChildElement(L"complexes")->GetChildElement(0);
  EXPECT_STREQ(L"qualified", addr->GetAttrStr(L"elementFormDefault"));
  // A flag that is off writes no attribute at all, so the item is looked up and not its text.
  EXPECT_FALSE(addr->GetAttrItem(L"attributeFormDefault"));
  EXPECT_FALSE(addr->GetAttrItem(L"enum"));
  EXPECT_STREQ(L"1", addr->GetChildElement(1)->GetAttrStr(L"complex"));
  EXPECT_FALSE(addr->GetChildElement(0)->GetAttrItem(L"complex"));
  Qz_DOMElement* color = wsdl->GetChildElement(L"complexes")->GetChildElement(1);
  EXPECT_STREQ(L"1", color->GetAttrStr(L"enum"));
  EXPECT_STREQ(L"qualified", color->GetAttrStr(L"attributeFormDefault"));
  EXPECT_EQ(QZ_NODE_EMPTY, color->GetType());

  // Without namespaces and complex types neither list is written.
  NxdWsdlDescription plain;
  plain.services = {{L"S", {{L"M", {{L"x", L"s:int", 1}}, L"", L"", 0}}}};
  ASSERT_TRUE(list.ConvertSchema(entry, plain, File()));
  std::string text = ReadText(File());
  EXPECT_EQ(std::string::npos, text.find("namespaces"));
  EXPECT_EQ(std::string::npos, text.find("complexes"));
  EXPECT_EQ(std::string::npos, text.find("stale"));
}

// Registering: an empty document gets its root, a name registered in
// another case takes the new address (the names and addresses lists stay
// one row per entry), a WSDL that does not load changes nothing, and a list
// file that cannot be written is told.
TEST_F(WebServiceFiles, RegisteringAServiceKeepsOneEntryPerName) {
  NxdWebServiceList list(65001);
  BOOL saved = FALSE;
  Qz_DOMElement* first = list.AddService(L"Addr", L"http://h/one?wsdl", Description(), File(), &saved);
  ASSERT_TRUE(first);
  EXPECT_TRUE(saved);
  Qz_DOMElement* again = list.AddService(L"ADDR", L"http://h/two?wsdl", Description(), File(), &saved);
  EXPECT_EQ(first, again);
  EXPECT_STREQ(L"Addr", again->GetAttrStr(L"Name")) << "the entry keeps its name";
  EXPECT_STREQ(L"http://h/two?wsdl", again->GetAttrStr(L"Url"));
  ASSERT_EQ(1, list.m_names.Count());
  EXPECT_STREQ(L"http://h/two?wsdl", list.m_urls.GetItemNN(0));
  EXPECT_EQ(0, list.FindName(L"addr"));
  EXPECT_EQ(-1, list.FindName(L"Other"));
  std::string text = ReadText(File());
  EXPECT_NE(std::string::npos, text.find("Url=\"http://h/two?wsdl\"")) << text;
  EXPECT_NE(std::string::npos, text.find("<service Name=\"AddrService\">")) << text;

  std::wstring error;
  EXPECT_FALSE(list.LoadAndAddService(L"Gone", folder_.str() + L"\\missing.wsdl", File(), error, &saved));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(1, list.m_names.Count());
  // The entry is returned even though its file cannot be written, so a caller has to look at saved
  // to learn of the failure.
  EXPECT_FALSE(list.AddService(L"New", L"http://h/n", Description(), folder_.str() + L"\\no\\list.xml", &saved) ==
               nullptr);
  EXPECT_FALSE(saved) << "a list file that cannot be written is told";
}

TEST_F(WebServiceFiles, UserIconFileIsCreatedEmpty) {
  std::wstring path = folder_.str() + L"\\nxd_user_icon.xml";
  Qz_XmlDOM doc;
  ASSERT_TRUE(CreateUserIconFile(path, 65001, doc));
  EXPECT_TRUE(doc.GetRootList().GetSafeItem(L"UserIcon"));
  Qz_XmlDOM read;
  Qz_Buffer bytes;
  ASSERT_GT(Qz_File::ReadFile(path.c_str(), bytes), 0);
  ASSERT_TRUE(read.LoadXML(bytes));
  Qz_DOMElement* root = read.GetRootList().GetSafeItem(L"UserIcon");
  ASSERT_TRUE(root);
  EXPECT_EQ(0, root->GetChildElementCount());
  EXPECT_EQ(0u, ReadText(path).find("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << ReadText(path);

  // On failure the caller's document must stay without a root, so it cannot be mistaken for a
  // created file.
  Qz_XmlDOM untouched;
  EXPECT_FALSE(CreateUserIconFile(folder_.str() + L"\\missing\\nxd_user_icon.xml", 65001, untouched));
  EXPECT_FALSE(untouched.GetRootList().GetSafeItem(L"UserIcon"));
}

}  // namespace
