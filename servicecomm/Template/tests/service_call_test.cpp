// The service calls: server calls against the test server's TCP face through
// the communication library's test adaptor module, and the local route
// through the database worker.
#include <winsock2.h>
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <BizSvcTestPeer.h>
#include <QzLinkwire.h>
#include <qz/QzFile.h>
#include <qzwqinfo/WQConfig.h>
#include <qzwqinfo/WQFile.h>
#include <qzwqinfo/WQService.h>
#include <string>
#include <vector>
#include "wqinfo_test_util.h"

namespace {

// SetUp writes this list to wqb_adaptor.xml. The adaptor attribute is the key that
// SERVER_INFO::adaptor is matched against, and moudle is the DLL name without its ending. BROKEN
// names a module that does not exist, to reach the load failure.
const char kAdaptors[] =
    "<?xml version=\"1.0\"?>\n"
    "<adaptors>\n"
    "  <adaptor adaptor=\"TCP\" moudle=\"LinkTestAdp320U\" name=\"TCP adaptor\" id=\"tcp\" type=\"LinkTcpAdaptor\" ver=\"1000\"/>\n"
    "  <adaptor adaptor=\"BROKEN\" moudle=\"NoSuchAdp320U\" name=\"Missing\" id=\"none\" type=\"LinkTcpAdaptor\" ver=\"1000\"/>\n"
    "  <adaptor adaptor=\"LOCAL\" moudle=\"QzAdoAdp\" name=\"Ado adaptor\" id=\"ado\" type=\"Ado\" ver=\"3\"/>\n"
    "</adaptors>\n";

// A service whose OUTPUT members echo the inputs and the worker's environment.
const char kLocalService[] =
    "<?xml version=\"1.0\"?>\n"
    "<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n"
    "  <header>#include \"svc.h\"</header>\n"
    "  <dataset id=\"rows\" io=\"OUTPUT\"><colinfo id=\"n\" type=\"INT\" size=\"10\"/></dataset>\n"
    "  <dataset id=\"fixed\" io=\"output\"><colinfo id=\"k\" type=\"STRING\" size=\"8\"/>"
    "<record><k>one</k></record><record><k>two</k></record></dataset>\n"
    "  <dataset id=\"rows_in\" io=\"INPUT\"><colinfo id=\"n\" type=\"INT\" size=\"10\"/></dataset>\n"
    "  <member_var>\n"
    "    <var id=\"a\" type=\"int\" io=\"OUTPUT\">0</var>\n"
    "    <var id=\"greeting\" type=\"string\" io=\"OUTPUT\">hello</var>\n"
    "    <var id=\"hidden\" type=\"string\">not an output</var>\n"
    "    <var id=\"pw_ok\" io=\"OUTPUT\" env=\"DBPass\">s3cret</var>\n"
    "    <var id=\"pw_bad\" io=\"OUTPUT\" env=\"DBPass\">guess</var>\n"
    "    <var id=\"cs_ok\" io=\"OUTPUT\" env=\"ConnectionString\">Driver=SQLite3;Database=x.db</var>\n"
    "    @ENV@"
    "  </member_var>\n"
    "</class2>\n";

// The order matters: LocalRunHandsTheEnvironmentInputsAndOutputs compares entry i with its own
// expected[i] and counts ten of them. A new name needs a new expected value at the same place and
// a higher count there.
const wchar_t* const kEnvNames[] = {L"_ADAPTOR_DB_", L"_ADAPTOR_DIR_", L"_ADAPTOR_DB_MODULE_", L"_ADAPTOR_DB_ID_",
                                    L"_ADAPTOR_DB_TYPE_", L"_ADAPTOR_DB_VER_", L"_ADAPTOR_DB_NAME_",
                                    L"ConnectionString", L"DBUser", L"BindMethod"};

// Each character is cut to one byte, so this suits ASCII names and failure messages only.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Adds one OUTPUT variable for each environment name, its id being "env" plus the name: DBUser
// becomes envDBUser.
std::string LocalServiceXml()
{
  std::string env;
  for (const wchar_t* name : kEnvNames)
    env += "<var id=\"env" + Narrow(name) + "\" io=\"OUTPUT\" env=\"" + Narrow(name) + "\"/>\n";
  std::string xml = kLocalService;
  // 5 is the length of "@ENV@". The marker must stay in the template, because replace throws when
  // find returns npos.
  xml.replace(xml.find("@ENV@"), 5, env);
  return xml;
}

std::wstring Text(const Qz_VariableList& vars, const wchar_t* name)
{
  // The text is copied into the returned string before the temporaries of this expression are
  // destroyed.
  return vars.GetSafeItem(name).ToString().GetString();
}

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// A loopback listener nobody answers: a call that reaches it leaves a
// connection waiting.
class SilentListener {
 public:
  SilentListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero, so the system picks a free port; getsockname below tells which one.
    bind(s_, (sockaddr*)&a, sizeof(a));
    // The system completes connections for a listening socket by itself, so a caller can connect
    // although accept is never called.
    listen(s_, 4);
    int n = sizeof(a);
    getsockname(s_, (sockaddr*)&a, &n);
    port_ = ntohs(a.sin_port);
  }
  // After Close the handle is INVALID_SOCKET, and this second closesocket merely fails.
  ~SilentListener() { closesocket(s_); }
  int Port() const { return port_; }
  bool HasPendingConnection() const {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s_, &set);
    // The wait is 200,000 microseconds, or 0.2 s, which a test pays in full when no connection
    // arrives. Winsock ignores the first argument of select.
    timeval none{0, 200 * 1000};
    return select(0, &set, nullptr, nullptr, &none) > 0;
  }
  // Closes the listener: its port then refuses connections.
  void Close() { closesocket(s_); s_ = INVALID_SOCKET; }

 private:
  SOCKET s_ = INVALID_SOCKET;
  int port_ = 0;
};

// Each test gets its own folder with an adaptor list and a services folder, and two filled
// records: server goes over TCP to the test server, local goes through the database worker to
// files in svcDir. Tests change single fields of these to reach a failure, and the next test
// starts from fresh ones.
class ServiceCallTest : public testing::Test {
 protected:
  void SetUp() override {
    SettingsGuard::Set(L"ComponentPath", nullptr);
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The folder is named after the running test, so files of one test cannot turn up in the
    // service list of another.
    dir = ScratchFolder(std::wstring(name.begin(), name.end()).c_str());
    svcDir = dir + L"\\services";
    CreateDirectoryW(svcDir.c_str(), nullptr);
    WriteBytes(dir + L"\\wqb_adaptor.xml", kAdaptors);
    // No call takes the path of the adaptor list; the working folder is what leads the library to
    // the file just written.
    qz_SetWorkingDir(dir.c_str());

    server.name = L"srv1";
    server.grpname = L"grp";
    server.ip = L"127.0.0.1";
    server.port = std::to_wstring(bizsvc::TcpPort()).c_str();
    server.adaptor = L"TCP";
    server.remote = 1;

    local.name = L"local1";
    local.grpname = L"lgrp";
    local.adaptor = L"LOCAL";
    local.svc_forder = svcDir.c_str();
    // This text and DBPass below must equal the contents of cs_ok and pw_ok in kLocalService. The
    // worker answers those variables with 1 for a match and 0 otherwise.
    local.connection_str = L"Driver=SQLite3;Database=x.db";
    local.DBUser = L"scott";
    local.DBPass = L"s3cret";
    local.bindmethod = L"Replace";
  }
  void TearDown() override {
    // The list holds plain pointers to records made with new, so it is emptied through the
    // library's own function.
    qz_ClearSvcList(list);
    qz_DeleteFile(dir.c_str(), 0);
    qz_SetWorkingDir(L"");
  }
  void PutService(const wchar_t* file, const std::string& bytes) { WriteBytes(svcDir + L"\\" + file, bytes); }
  // The cast is right only because nothing but SVC_INFO records is put into this list.
  SVC_INFO* Item(int i) { return (SVC_INFO*)list.GetItem(i); }
  // Returns null when no record has the name, so check the result before using it.
  SVC_INFO* Find(const wchar_t* service) {
    for (int i = 0; i < list.Count(); ++i)
      if (Item(i)->service.Compare(service) == 0) return Item(i);
    return nullptr;
  }

  SettingsGuard guard;
  // Must stay above provider, which takes its address: members are constructed in the order of
  // declaration and destroyed in reverse.
  Qz_EnvProvider env;
  Qz_Provider provider{&env};
  std::wstring dir, svcDir;
  SERVER_INFO server, local;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  Qz_PtrList list;
};

TEST_F(ServiceCallTest, EmptyGroupOrServiceMakesNoCall) {
  vqtest::MessageBoxAnswerer answer(IDOK);
  // The call is pointed at this listener instead of the test server, so that even a bare
  // connection attempt would be noticed.
  SilentListener peer;
  server.port = std::to_wstring(peer.Port()).c_str();
  struct Case { const wchar_t* group; const wchar_t* service; };
  for (const Case& c : {Case{L"", L"echo"}, Case{L"grp", L""}}) {
    server.grpname = c.group;
    EXPECT_EQ(-1, qz_LoadServerService(server, c.service, vars, dss, L"BIN", 2)) << c.service;
  }
  // One check after the loop covers both cases, since a connection from either would still be
  // waiting in the queue.
  EXPECT_FALSE(peer.HasPendingConnection());
  EXPECT_EQ(0, answer.Count());
}

TEST_F(ServiceCallTest, UnknownAdaptorFailsBothCallKindsWithoutMessage) {
  vqtest::MessageBoxAnswerer answer(IDOK);
  server.adaptor = L"HTTP";
  local.adaptor = L"local";  // keys are compared with case
  EXPECT_EQ(-1, qz_LoadServerService(server, L"echo", vars, dss, L"BIN", 2));
  EXPECT_EQ(-1, qz_LoadLocalService(local, L"svc", vars, dss, 0));
  EXPECT_EQ(0, answer.Count());

  Qz_AdapterComWrapper* wrapper = nullptr;
  // Called directly because the two calls above return only -1, while the result object shows the
  // code, text and source behind it.
  Qz_Result r = qz_LoadAdapter(server, wrapper, provider);
  // The code is decimal and appears in the message padded to four digits, as 0525.
  EXPECT_EQ(525u, r.GetCode());
  EXPECT_EQ(nullptr, wrapper);
  ASSERT_EQ(1, r.GetCount());
  EXPECT_EQ(L"[WQB-0525] Unknown adaptor. [HTTP]", W(r.GetArg(0, 0)));
  EXPECT_EQ(L".\\WQCommon", W(r.GetSource(0)));
  EXPECT_EQ(171, r.GetLine(0));
  EXPECT_EQ(0, answer.Count());
}

TEST_F(ServiceCallTest, AdaptorModuleComesFromTheProgramFolder) {
  Qz_AdapterComWrapper* wrapper = nullptr;
  Qz_Result r = qz_LoadAdapter(server, wrapper, provider);
  ASSERT_EQ(0u, r.GetCode());
  ASSERT_NE(nullptr, wrapper);
  ASSERT_NE(nullptr, wrapper->GetAdaptor());
  // GetProgramFolder ends with a backslash, so the file name is appended directly.
  std::wstring expected = W(Qz_Module::GetProgramFolder()) + L"LinkTestAdp320U.dll";
  // Windows paths may differ in case and still name the same file.
  EXPECT_EQ(0, _wcsicmp(expected.c_str(), wrapper->GetModule()->GetFilePath()));
  // After a successful load the caller owns the wrapper.
  delete wrapper;
}

TEST_F(ServiceCallTest, MissingAddressIsToldAfterTheAdaptorLoads) {
  struct Case { const wchar_t* adaptor; const wchar_t* ip; const wchar_t* port; const wchar_t* box; };
  const Case cases[] = {
      {L"TCP", L"", L"7", L"Server IP or Port No. is not specified."},
      {L"TCP", L"127.0.0.1", L"", L"Server IP or Port No. is not specified."},
      // The adaptor is loaded first: its failure is what the user sees.
      {L"BROKEN", L"", L"7", L"NoSuchAdp320U"},
  };
  for (const Case& c : cases) {
    // Created inside the loop so that the count starts at zero for each case.
    vqtest::MessageBoxAnswerer answer(IDOK);
    server.adaptor = c.adaptor;
    server.ip = c.ip;
    server.port = c.port;
    EXPECT_EQ(-1, qz_LoadServerService(server, L"echo", vars, dss, L"BIN", 2)) << c.box;
    ASSERT_EQ(1, answer.Count()) << c.box;
    EXPECT_TRUE(Contains(answer.LastText(), c.box)) << answer.LastText().c_str();
  }
}

TEST_F(ServiceCallTest, ServerCallHandsOverAndReturnsTheLists) {
  // vars and dss carry the inputs in and the answer out, so the checks after the call read the
  // same two objects.
  vars.AddStr(L"a", L"41");
  Qz_Dataset rows;
  rows.AddColumn(L"n", QZ_COL_INT, 10);
  // AppendRow returns the index of the new row, which SetColumn takes as its first argument.
  rows.SetColumn(rows.AppendRow(), 0, L"7");
  dss.AddDataset(rows, L"rows");
  ASSERT_EQ(0, qz_LoadServerService(server, L"echo", vars, dss, L"BIN", 2));
  EXPECT_EQ(L"41", Text(vars, L"a"));
  EXPECT_EQ(L"echo", Text(vars, L"__service__"));
  EXPECT_EQ(L"0", Text(vars, L"ErrorCode"));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"rows"));
  Qz_Variant n;
  // The cell was set as the text "7" and is read back as a number from the INT column.
  dss.GetSafeItem(L"rows")->GetColumn(0, L"n", n);
  EXPECT_EQ(7, n.ToInteger());
}

TEST_F(ServiceCallTest, FailureChainsAreShownWithTheirTexts) {
  // Taking a port from the system and giving it back yields one where nothing is listening, so the
  // connection is refused at once.
  SilentListener closed;
  const std::wstring refusedPort = std::to_wstring(closed.Port());
  closed.Close();
  struct Case { const char* what; const wchar_t* adaptor; std::wstring port; const wchar_t* service;
                std::vector<const wchar_t*> parts; };
  const Case cases[] = {
      {"refused connection", L"TCP", refusedPort, L"echo", {L"[84A60110]", L"Connect failed", L"Connect"}},
      {"service error answer", L"TCP", server.port.GetString(), L"no_such_service",
       {L"The service no_such_service failed.", L"Unknown service no_such_service"}},
      {"module that does not load", L"BROKEN", server.port.GetString(), L"echo", {L"[81000201]", L"NoSuchAdp320U"}},
  };
  for (const Case& c : cases) {
    vqtest::MessageBoxAnswerer answer(IDOK);
    server.adaptor = c.adaptor;
    server.port = c.port.c_str();
    // Fresh lists for each case keep the leftovers of one failed call out of the next.
    Qz_VariableList v;
    Qz_DatasetList d;
    EXPECT_EQ(-1, qz_LoadServerService(server, c.service, v, d, L"BIN", 2)) << c.what;
    // The whole chain has to arrive in a single box: all the parts of a case are looked for in
    // that one text.
    ASSERT_EQ(1, answer.Count()) << c.what;
    for (const wchar_t* part : c.parts) EXPECT_TRUE(Contains(answer.LastText(), part)) << c.what << ": " << Narrow(answer.LastText());
  }
}

TEST_F(ServiceCallTest, ServerServiceListDropsTheCppEnding) {
  list.Add(new SVC_INFO);  // the list is appended to
  ASSERT_EQ(0, qz_GetSvcList(server, list, true));
  // The record added above counts too: with the three names looked for below that makes 4, the
  // least that passes.
  ASSERT_GT(list.Count(), 3);
  for (const wchar_t* name : {L"svc_orders", L"svc_marked", L"svc_report"}) {
    SVC_INFO* info = Find(name);
    ASSERT_NE(nullptr, info) << Narrow(name);
    EXPECT_EQ(L"grp", W(info->group));
    EXPECT_EQ(L"srv1", W(info->server));
    EXPECT_EQ(L"Qz_Service", W(info->className));
    EXPECT_EQ(L"2025-01-02", W(info->date));
    EXPECT_EQ(L"10:20:30", W(info->time));
    // The fields are numbered from 17, so 17 to 20 are number[0] to number[3].
    for (int f = 17; f <= 20; ++f) EXPECT_EQ(0, info->number[f - 17]);
  }
  EXPECT_EQ(L"24", W(Find(L"svc_report")->size));  // "int main() { return 0; }"
  EXPECT_EQ(nullptr, Find(L"svc_orders.cpp"));

  // The answerer exists only from here on, so the count covers just the call without an address.
  vqtest::MessageBoxAnswerer answer(IDOK);
  server.ip.Empty();
  EXPECT_EQ(-1, qz_GetSvcList(server, list, true));
  EXPECT_EQ(1, answer.Count());
}

TEST_F(ServiceCallTest, ServerServiceSourceIsTheServiceXml) {
  struct Case { const wchar_t* service; int result; const wchar_t* xml; int boxes; };
  // A result of 0 does not mean that there is XML: a text value or a source without markers also
  // gives 0, with an empty text and no message. Only the unknown service fails.
  const Case cases[] = {
      {L"svc_marked", 0,
       L"<class2 classname=\"Qz_Service\">\n<member_var><var id=\"q\" type=\"Sql\">SELECT a\nFROM t</var></member_var>\n</class2>", 0},
      {L"fx_textsvc_marked", 0, L"", 0},  // the value is text, not binary
      {L"svc_report", 0, L"", 0},          // a source without the markers
      {L"nosuch", -1, L"", 1},
  };
  for (const Case& c : cases) {
    vqtest::MessageBoxAnswerer answer(IDOK);
    // Must be replaced in every case, also when the call fails.
    Qz_WString text = L"stale";
    EXPECT_EQ(c.result, qz_GetSvcSource(server, c.service, text)) << Narrow(c.service);
    EXPECT_EQ(c.xml, W(text)) << Narrow(c.service);
    EXPECT_EQ(c.boxes, answer.Count()) << Narrow(c.service);
  }
}

TEST_F(ServiceCallTest, LocalRunHandsTheEnvironmentInputsAndOutputs) {
  PutService(L"svc_local.xml", LocalServiceXml());
  vars.AddStr(L"a", L"5");
  // The service declares no member b, so this input must be missing from the answer.
  vars.AddStr(L"b", L"not an output");
  Qz_Dataset rows;
  rows.AddColumn(L"n", QZ_COL_INT, 10);
  for (const wchar_t* n : {L"1", L"2", L"3"}) rows.SetColumn(rows.AppendRow(), 0, n);
  dss.AddDataset(rows, L"rows");
  // Declared as INPUT only: it goes in but does not come back, which leaves rows and fixed as the
  // two datasets checked below.
  dss.AddDataset(rows, L"rows_in");

  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"svc_local", vars, dss, 0));
  EXPECT_EQ(0, answer.Count());
  // The input 5 replaces the 0 that the service document gives for a, while greeting keeps its own
  // text because no input names it.
  EXPECT_EQ(L"5", Text(vars, L"a"));
  EXPECT_EQ(L"hello", Text(vars, L"greeting"));
  EXPECT_EQ(L"1", Text(vars, L"pw_ok"));  // DBPass reached the worker in clear ...
  EXPECT_EQ(L"0", Text(vars, L"pw_bad"));  // ... and is never handed out
  EXPECT_EQ(L"1", Text(vars, L"cs_ok"));   // the connection text likewise
  EXPECT_LT(vars.FindId(L"b"), 0);
  EXPECT_LT(vars.FindId(L"hidden"), 0);

  std::wstring folder = W(Qz_Module::GetProgramFolder());
  // Drops the trailing backslash, as _ADAPTOR_DIR_ is expected without one.
  folder.pop_back();
  // The connection text (it may hold a password) only as the comparison.
  const std::wstring expected[] = {L"LOCAL", folder, L"QzAdoAdp", L"ado", L"Ado", L"3", L"Ado adaptor",
                                   L"0", L"scott", L"Replace"};
  // Entry 7 is ConnectionString, whose variable has no text of its own: the comparison with the
  // real one gives 0. The other nine return the value itself, compared without case because one of
  // them is a folder.
  for (int i = 0; i < 10; ++i) {
    std::wstring id = std::wstring(L"env") + kEnvNames[i];
    EXPECT_EQ(0, _wcsicmp(expected[i].c_str(), Text(vars, id.c_str()).c_str())) << Narrow(id) << "=" << Narrow(Text(vars, id.c_str()));
  }
  // a and greeting make 2, the two passwords and cs_ok 3, the environment names 10: 15 in all.
  // Anything more would be an input or a hidden member that slipped through.
  EXPECT_EQ(2 + 3 + 10, vars.Count());

  ASSERT_EQ(2, dss.Count());
  EXPECT_EQ(rows.GetRowCount(), dss.GetSafeItem(L"rows")->GetRowCount());
  const Qz_Dataset* fixed = dss.GetSafeItem(L"fixed");
  ASSERT_NE(nullptr, fixed);
  ASSERT_EQ(2, fixed->GetRowCount());
  Qz_Variant k;
  // Rows count from 0, so row 1 is the second record of the document, "two".
  fixed->GetColumn(1, L"k", k);
  EXPECT_EQ(L"two", W(k.ToString()));
}

TEST_F(ServiceCallTest, LocalSystemServicesReadThroughTheLibrary) {
  const std::string xml = LocalServiceXml();
  PutService(L"svc_local.xml", xml);
  // Does not end in .xml, so the list below must still have a single row.
  PutService(L"notes.txt", "x");
  vars.AddStr(L"name", L"svc_local");
  // The final 1 asks for a built-in system service; the file to read is passed as the variable
  // name, not as the service.
  ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_load_svc", vars, dss, 1));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
  Qz_Variant value;
  dss.GetSafeItem(L"output")->GetColumn(0, L"value", value);
  ASSERT_EQ(QZ_VT_BINARY, value.GetType());
  // The string is built from data and length, so the comparison covers exactly the bytes of the
  // file.
  EXPECT_EQ(xml, std::string(value.ToBuffer().GetData(), value.ToBuffer().GetLength()));

  // Clears the name variable and the first output, so that the output found next can only come
  // from the second call.
  vars.RemoveAll();
  dss.RemoveAll();
  ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_svclist", vars, dss, 1));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
  ASSERT_EQ(1, dss.GetSafeItem(L"output")->GetRowCount());
  Qz_Variant name;
  dss.GetSafeItem(L"output")->GetColumn(0, L"name", name);
  EXPECT_EQ(L"svc_local", W(name.ToString()));
}

TEST_F(ServiceCallTest, LocalFailuresAreShown) {
  PutService(L"notxml.xml", "just text");
  PutService(L"wrongroot.xml", "<?xml version=\"1.0\"?><other/>");
  struct Case { const wchar_t* service; int system; const wchar_t* box; };
  // missing fails at reading; notxml and wrongroot are read and fail on their content with the
  // same message. The dbm_svc_ cases run with the system flag and without a name variable.
  const Case cases[] = {
      {L"missing", 0, L"The service file cannot be read. [missing]"},
      {L"notxml", 0, L"not a service document"},
      {L"wrongroot", 0, L"not a service document"},
      {L"dbm_svc_save_svc", 1, L"No service name was given"},
      {L"dbm_svc_unknown", 1, L"Unknown system service"},
      {L"dbm_svc_load_svc", 1, L"No service name was given"},
  };
  for (const Case& c : cases) {
    vqtest::MessageBoxAnswerer answer(IDOK);
    vars.AddStr(L"kept", L"1");
    EXPECT_EQ(-1, qz_LoadLocalService(local, c.service, vars, dss, c.system)) << Narrow(c.service);
    ASSERT_EQ(1, answer.Count()) << Narrow(c.service);
    EXPECT_TRUE(Contains(answer.LastText(), c.box)) << Narrow(answer.LastText());
  }
}

TEST_F(ServiceCallTest, NamesThatLeaveTheServiceFolderAreRefused) {
  // A service file beside the folder that a joined path would reach.
  WriteBytes(dir + L"\\outside.xml", LocalServiceXml());
  // From the services folder "..\outside" leads to the valid file just written, so -1 here means
  // that the name was refused and not that the file was absent. "C:outside" is relative to the
  // current folder of a drive. "a..b" has no separator and is refused all the same.
  const wchar_t* const names[] = {L"", L"..\\outside", L"../outside", L"sub\\svc", L"C:outside", L"a..b"};
  for (const wchar_t* name : names) {
    vqtest::MessageBoxAnswerer answer(IDOK);
    Qz_WString text = L"stale";
    EXPECT_EQ(-1, qz_LoadLocalService(local, name, vars, dss, 0)) << Narrow(name);
    EXPECT_EQ(-1, qz_GetSvcSource(local, name, text)) << Narrow(name);
    EXPECT_TRUE(text.IsEmpty());
    // Two calls were made, one to run the service and one to read its source, and each shows its
    // own box.
    EXPECT_EQ(2, answer.Count()) << Narrow(name);
    EXPECT_TRUE(Contains(answer.LastText(), L"must not be empty")) << Narrow(answer.LastText());
  }
  // The worker's built-in reader refuses them too.
  vqtest::MessageBoxAnswerer answer(IDOK);
  // Here the bad name travels as data under a valid service name, so the check on service names
  // does not see it and the worker has to do its own.
  vars.AddStr(L"name", L"..\\outside");
  EXPECT_EQ(-1, qz_LoadLocalService(local, L"dbm_svc_load_svc", vars, dss, 1));
  EXPECT_TRUE(Contains(answer.LastText(), L"refused")) << Narrow(answer.LastText());
}

TEST_F(ServiceCallTest, LocalListAndSource) {
  PutService(L"alpha.xml", "<?xml version=\"1.0\"?><class2/>");
  // The ending counts in any case. The three leading bytes are the UTF-8 byte order mark, which
  // must not reach the text, and C3 A9 is read as the single character U+00E9.
  PutService(L"beta.XML", "\xEF\xBB\xBF<class2><header>caf\xC3\xA9</header></class2>");
  // A Windows search for *.xml can also match longer endings through short file names, so this one
  // has to be kept out explicitly.
  PutService(L"gamma.xmlx", "x");
  PutService(L"delta.txt", "x");
  // A folder is not a service, whatever its ending. Of the five entries only alpha and beta are
  // listed.
  CreateDirectoryW((svcDir + L"\\folder.xml").c_str(), nullptr);
  local.svc_forder = (svcDir + L"\\").c_str();  // a trailing backslash is kept single
  ASSERT_EQ(0, qz_GetSvcList(local, list, false));
  ASSERT_EQ(2, list.Count());
  EXPECT_EQ(L"alpha", W(Item(0)->service));
  EXPECT_EQ(L"beta", W(Item(1)->service));
  EXPECT_EQ(L"lgrp", W(Item(0)->group));
  EXPECT_EQ(L"local1", W(Item(0)->server));

  Qz_WString text;
  ASSERT_EQ(0, qz_GetSvcSource(local, L"alpha", text));
  EXPECT_EQ(L"<?xml version=\"1.0\"?><class2/>", W(text));
  ASSERT_EQ(0, qz_GetSvcSource(local, L"beta", text));
  EXPECT_EQ(L"<class2><header>caf\x00E9</header></class2>", W(text));
  EXPECT_EQ(-1, qz_GetSvcSource(local, L"missing", text));
}

} // namespace
