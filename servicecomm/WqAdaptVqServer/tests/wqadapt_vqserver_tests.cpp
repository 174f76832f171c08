// The application-server adaptor module, loaded from the program folder as
// the workbench loads it and called through its exports against the
// business-service test server's TCP face.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>
#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

#include <AdaptorTestUtil.h>
#include <BizSvcTestPeer.h>

#include <string>
#include <vector>

namespace {

using adaptortest::ProgramFolder;

typedef int (*FixedExport)(SERVER_INFO*, UINT, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);
typedef int (*NamedExport)(SERVER_INFO*, UINT, Qz_WString&, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);

std::wstring Text(const Qz_VariableList& vars, const wchar_t* name) {
  return vars.GetSafeItem(name).ToString().GetString();
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring Cell(const Qz_Dataset* ds, int row, const wchar_t* col) {
  Qz_Variant v;
  ds->GetColumn(row, col, v);
  return v.ToString().GetString();
}

// A loopback port that nothing listens on.
int ClosedPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, (sockaddr*)&a, sizeof(a));
  int n = sizeof(a);
  getsockname(s, (sockaddr*)&a, &n);
  closesocket(s);
  return ntohs(a.sin_port);
}

class WqAdaptVqServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(0, bizsvc::TcpPort()) << "the test server did not start";
    module = LoadLibraryExW((ProgramFolder() + L"WqAdaptVqServer320U.dll").c_str(), nullptr,
                            LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module);
    ResetEntry();
  }
  void ResetEntry() {
    entry.name = L"App1";
    entry.grpname = L"Grp1";
    entry.ip = L"127.0.0.1";
    entry.port = std::to_wstring(bizsvc::TcpPort()).c_str();
    entry.adaptor = L"TCP";
    entry.PrgmType = L"C++";
    entry.TimeOut = L"20";
    entry.remote = 1;
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  int Fixed(const char* name, const wchar_t* stream = L"XML") {
    auto f = reinterpret_cast<FixedExport>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    Qz_WString type(stream);
    return f ? f(&entry, 65001, vars, dss, type) : -99;
  }
  int Call(const wchar_t* service, const wchar_t* stream = L"XML") {
    auto f = reinterpret_cast<NamedExport>(reinterpret_cast<void*>(GetProcAddress(module, "UserSvcCall")));
    Qz_WString name(service), type(stream);
    return f ? f(&entry, 65001, name, vars, dss, type) : -99;
  }
  void Fresh() {
    vars.RemoveAll();
    dss.RemoveAll();
  }

  HMODULE module = nullptr;
  SERVER_INFO entry;
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

// The entry's adaptor picks the transport: TCP (also when it is empty) or
// UDP, in any letter case.
class WqAdaptVqServerTransport : public WqAdaptVqServerTest, public testing::WithParamInterface<const wchar_t*> {
 protected:
  void SetUp() override {
    WqAdaptVqServerTest::SetUp();
    entry.adaptor = GetParam();
    const bool udp = entry.adaptor.CompareNoCase(L"UDP") == 0;
    ASSERT_NE(0, udp ? bizsvc::UdpPort() : bizsvc::TcpPort());
    entry.port = std::to_wstring(udp ? bizsvc::UdpPort() : bizsvc::TcpPort()).c_str();
  }
};

INSTANTIATE_TEST_SUITE_P(Adaptors, WqAdaptVqServerTransport, testing::Values(L"TCP", L"", L"udp"));

TEST_P(WqAdaptVqServerTransport, CallsReachTheServerServiceOfTheirIdInTheEntrysGroup) {
  ASSERT_EQ(0, Call(L"fx_route")) << Narrow(Text(vars, L"ErrorMsg"));
  EXPECT_EQ(L"Grp1", Text(vars, L"group"));
  EXPECT_EQ(L"fx_route", Text(vars, L"service"));
  EXPECT_EQ(L"NORMAL", Text(vars, L"type"));
  EXPECT_EQ(L"XML", Text(vars, L"stream"));

  Fresh();
  ASSERT_EQ(0, Fixed("GetSvcList")) << Narrow(Text(vars, L"ErrorMsg"));
  const Qz_Dataset* list = dss.GetSafeItem(L"output");
  ASSERT_NE(nullptr, list);
  bool listed = false;
  for (int r = 0; r < list->GetRowCount(); ++r) listed = listed || Cell(list, r, L"name") == L"svc_orders.cpp";
  EXPECT_TRUE(listed);

  // The source of a service: its bytes in "value".
  Fresh();
  Qz_Dataset input;
  input.AddColumn(L"name", QZ_COL_STRING, 80);
  input.SetColumn(input.AppendRow(), 0, L"svc_customers");
  dss.AddDataset(input, L"input");
  ASSERT_EQ(0, Fixed("GetSvcLoad")) << Narrow(Text(vars, L"ErrorMsg"));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
  Qz_Variant value;
  dss.GetSafeItem(L"output")->GetColumn(0, L"value", value);
  ASSERT_EQ(QZ_VT_BINARY, value.GetType());
  EXPECT_EQ("SELECT name FROM customers", std::string(value.ToBuffer().GetData(), value.ToBuffer().GetLength()));

  // A user service with the caller's variables; the answer replaces them.
  Fresh();
  vars.AddInt(L"a", 2);
  vars.AddInt(L"b", 40);
  ASSERT_EQ(0, Call(L"add")) << Narrow(Text(vars, L"ErrorMsg"));
  EXPECT_EQ(L"42", Text(vars, L"sum"));
  EXPECT_EQ(-1, vars.FindId(L"a"));
  Fresh();
  vars.AddInt(L"id", 2);
  ASSERT_EQ(0, Call(L"svc_orders")) << Narrow(Text(vars, L"ErrorMsg"));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"result"));
  EXPECT_EQ(L"second", Cell(dss.GetSafeItem(L"result"), 0, L"name"));
}

// The binary stream goes out and comes back as such: typed variables, a
// dataset row and the binary source of a service.
TEST_P(WqAdaptVqServerTransport, BinaryStreamCallsAreAnsweredInTheBinaryStream) {
  ASSERT_EQ(0, Call(L"fx_route", L"BIN")) << Narrow(Text(vars, L"ErrorMsg"));
  EXPECT_EQ(L"BIN", Text(vars, L"stream"));

  Fresh();
  vars.AddInt(L"a", 2);
  vars.AddInt(L"b", 40);
  ASSERT_EQ(0, Call(L"add", L"BIN")) << Narrow(Text(vars, L"ErrorMsg"));
  EXPECT_EQ(QZ_VT_INT, vars.GetSafeItem(L"sum").GetType());
  EXPECT_EQ(42, vars.GetSafeItem(L"sum").ToInteger());

  Fresh();
  Qz_Dataset input;
  input.AddColumn(L"name", QZ_COL_STRING, 80);
  input.SetColumn(input.AppendRow(), 0, L"svc_customers");
  dss.AddDataset(input, L"input");
  ASSERT_EQ(0, Fixed("GetSvcLoad", L"BIN")) << Narrow(Text(vars, L"ErrorMsg"));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
  Qz_Variant value;
  dss.GetSafeItem(L"output")->GetColumn(0, L"value", value);
  ASSERT_EQ(QZ_VT_BINARY, value.GetType());
  EXPECT_EQ("SELECT name FROM customers", std::string(value.ToBuffer().GetData(), value.ToBuffer().GetLength()));
}

// Each fixed export calls the server service of its own id (the test
// server's answers name the service they ran; its list and source services,
// checked above, answer without that name).
TEST_F(WqAdaptVqServerTest, EveryFixedExportCallsTheServerServiceOfItsId) {
  struct Case { const char* name; const wchar_t* id; };
  // The save comes before the delete of the same service.
  const Case cases[] = {
      {"GetSvcSave", L"dbm_svc_save_svc"},       {"GetSvcDelete", L"dbm_svc_delete_svc"},
      {"GetTableList", L"dbm_svc_get_tablelist"}, {"GetSchemaList", L"dbm_svc_get_schemalist"},
      {"GetColList", L"dbm_svc_get_collist"},     {"GetIdxList", L"dbm_svc_get_idxlist"},
      {"GetVarInfo", L"dbm_svc_get_varinfo"},     {"GetPlan", L"dbm_svc_get_plan"},
      {"GetReturnMsg", L"dbm_svc_get_msg"},       {"ExecSql", L"dbm_svc_exec_sql"},
      {"SvcCompile", L"dbm_svc_compile"},         {"GetCatalog", L"bw_cat_list"},
      {"GetCubes", L"bw_cube_list"},              {"GetDimension", L"bw_dim_list"},
      {"GetMeasures", L"bw_measure_list"},        {"GetMembers", L"bw_member_list"},
      {"GetVariables", L"bw_variable_list"},      {"GetProperties", L"bw_property_list"},
      {"GetHierarchies", L"bw_hry_list"},         {"GetLevel", L"bw_level_list"},
      {"GetFuncList", L"r3_func_list"},           {"GetParamList", L"r3_param_list"},
  };
  for (const Case& c : cases) {
    Fresh();
    vars.AddStr(L"name", L"fx_export_probe");
    ASSERT_EQ(0, Fixed(c.name)) << c.name << ": " << Narrow(Text(vars, L"ErrorMsg"));
    EXPECT_EQ(c.id, Text(vars, L"__service__")) << c.name;
    EXPECT_EQ(L"0", Text(vars, L"ErrorCode")) << c.name << ": " << Narrow(Text(vars, L"ErrorMsg"));
  }
}
// The workbench's environment page makes one grid row per field caption and
// attaches the Server kind's choice rows only for ten of them; its list
// shows six columns.
TEST_F(WqAdaptVqServerTest, TheCaptionsAreThoseOfTheServerEntrysFieldsAndColumns) {
  typedef Qz_WString (*InfoExport)();
  struct Case { const char* name; int count; const wchar_t* seventh; };
  const Case cases[] = {{"GetAdaptorInfo", 10, L"Adaptor"}, {"GetDisplayInfo", 6, nullptr}};
  for (const Case& c : cases) {
    auto f = reinterpret_cast<InfoExport>(reinterpret_cast<void*>(GetProcAddress(module, c.name)));
    ASSERT_NE(nullptr, f) << c.name;
    const std::vector<std::wstring> parts = adaptortest::SplitCaptions(f().GetString());
    EXPECT_EQ(c.count, (int)parts.size()) << c.name;
    if (c.seventh && parts.size() > 6) {
      EXPECT_EQ(c.seventh, parts[6]);
    }
  }
}

// The service's own failure is an answer; the caller reads ErrorCode.
TEST_F(WqAdaptVqServerTest, AServiceFailureIsAnAnswer) {
  EXPECT_EQ(0, Call(L"no_such_service"));
  EXPECT_EQ(L"-1", Text(vars, L"ErrorCode"));
  EXPECT_NE(std::wstring::npos, Text(vars, L"ErrorMsg").find(L"Unknown service no_such_service"));
}

TEST_F(WqAdaptVqServerTest, WhatDoesNotReachTheServiceAnswersMinusOneWithItsMessage) {
  const std::wstring closed = std::to_wstring(ClosedPort());
  struct Case {
    const wchar_t* what;
    const wchar_t* ip;
    const wchar_t* port;
    const wchar_t* group;
    const wchar_t* adaptor;
    const wchar_t* timeout;
    const wchar_t* service;
    const wchar_t* stream;
    const wchar_t* message;  // a part of ErrorMsg; null: any text
  };
  const Case cases[] = {
      {L"no ip", L"", nullptr, L"Grp1", L"TCP", L"20", L"add", L"XML", L"Server IP or Port No. is not specified."},
      {L"no port", L"127.0.0.1", L"", L"Grp1", L"TCP", L"20", L"add", L"XML", L"Server IP or Port No."},
      {L"port text", L"127.0.0.1", L"80a", L"Grp1", L"TCP", L"20", L"add", L"XML", L"Invalid port number. [80a]"},
      {L"port range", L"127.0.0.1", L"65536", L"Grp1", L"TCP", L"20", L"add", L"XML", L"Invalid port number."},
      {L"no group", L"127.0.0.1", nullptr, L"", L"TCP", L"20", L"add", L"XML", L"Invalid group name."},
      {L"no service", L"127.0.0.1", nullptr, L"Grp1", L"TCP", L"20", L"", L"XML", L"Invalid service name."},
      {L"adaptor", L"127.0.0.1", nullptr, L"Grp1", L"SNA", L"20", L"add", L"XML", L"Unknown adaptor. [SNA]"},
      // The communication server refuses the request, in either stream.
      {L"refused", L"127.0.0.1", nullptr, L"Grp1", L"TCP", L"20", L"fx_refuse", L"XML", L"refused by the stand-in"},
      {L"refused bin", L"127.0.0.1", nullptr, L"Grp1", L"TCP", L"20", L"fx_refuse", L"BIN", L"refused by the stand-in"},
      {L"nobody there", L"127.0.0.1", closed.c_str(), L"Grp1", L"TCP", L"20", L"add", L"XML", nullptr},
      // A server that never answers is given up after the entry's time-out.
      {L"silent", L"127.0.0.1", nullptr, L"Grp1", L"TCP", L"2", L"fx_silent", L"XML", nullptr},
      // One that answers "more to come" again and again: the time-out bounds
      // the whole exchange, not each answer.
      {L"no last answer", L"127.0.0.1", nullptr, L"Grp1", L"TCP", L"2", L"fx_endless", L"XML",
       L"did not send its last answer"},
      {L"no last answer bin", L"127.0.0.1", nullptr, L"Grp1", L"TCP", L"1", L"fx_endless", L"BIN",
       L"did not send its last answer"},
  };
  for (const Case& c : cases) {
    ResetEntry();
    entry.ip = c.ip;
    if (c.port) entry.port = c.port;
    entry.grpname = c.group;
    entry.adaptor = c.adaptor;
    entry.TimeOut = c.timeout;
    Fresh();
    vars.AddInt(L"a", 1);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(-1, Call(c.service, c.stream)) << Narrow(c.what);
    EXPECT_LT(GetTickCount64() - start, 15000u) << Narrow(c.what);
    const std::wstring message = Text(vars, L"ErrorMsg");
    EXPECT_FALSE(message.empty()) << Narrow(c.what);
    if (c.message) {
      EXPECT_NE(std::wstring::npos, message.find(c.message)) << Narrow(c.what) << ": " << Narrow(message);
    }
    EXPECT_NE(0, vars.GetSafeItem(L"ErrorCode").ToInteger()) << Narrow(c.what);
    EXPECT_EQ(-1, vars.FindId(L"a")) << Narrow(c.what);
  }
}

}  // namespace
