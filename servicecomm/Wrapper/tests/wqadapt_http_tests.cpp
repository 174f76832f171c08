// The HTTP service adaptor, loaded per call as the designer and the workbench
// load it, against the business-service test server on loopback.
#include <gtest/gtest.h>
#include <qz/QzClassLib.h>
#include <qz/QzHttpLib.h>

#include <BizSvcTestPeer.h>
#include <qzwqinfo/WQConfig.h>

#include <string>
#include <vector>

namespace {

// Drives the adaptor through its exported functions alone and checks both what it returned and
// what the server received. Five and Six prepare an Answer whose lists carry the request in and
// the reply out, and CallExport loads, calls and frees the module around each call. LastRequest
// then asks the server for the request it recorded, so it must be read before another call is
// made. Tables of exports and gateways supply the expected URLs. The server tests share the
// WqAdaptHttp fixture, which needs the test server running.
typedef int (*FiveArgs)(SERVER_INFO*, UINT, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);
// The extra string is the service id or the layout name. GetProcAddress checks no types, so these
// signatures must match the exports exactly.
typedef int (*SixArgs)(SERVER_INFO*, UINT, Qz_WString&, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);
typedef Qz_WString (*InfoFn)();

// The module's file: the adaptor name from the settings and "320U.dll".
std::wstring ModuleFile() { return std::wstring(L"WqAdaptHttp") + L"320U.dll"; }

// Loads the module, resolves one export by name, calls it and frees the module.
template <class Fn, class... Args>
int CallExport(const char* name, Args&&... args) {
  // The codes -999 and -998 differ from the 0 and -1 of the exports, so a loading problem cannot
  // pass for a failed service call. The module is freed before the caller looks at the lists, so
  // their contents have to survive the unload.
  HMODULE m = LoadLibraryW(ModuleFile().c_str());
  if (!m) {
    ADD_FAILURE() << "the adaptor module does not load";
    return -999;
  }
  Fn f = reinterpret_cast<Fn>(GetProcAddress(m, name));
  int r = -998;
  if (f) r = f(std::forward<Args>(args)...);
  else ADD_FAILURE() << "no export " << name;
  FreeLibrary(m);
  return r;
}

// The adaptor reads just PrgmType and baseurl; the other fields make the entry look filled.
SERVER_INFO Entry(const wchar_t* gateway, const wchar_t* type) {
  SERVER_INFO e;
  e.name = L"test";
  e.PrgmType = type;
  e.baseurl = bizsvc::Base(gateway).c_str();
  e.remote = 1;
  return e;
}

struct Answer {
  int result = 0;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  // Copies into a std::wstring so that comparisons go by text and not by pointer.
  std::wstring Var(const wchar_t* name) const { return vars.GetSafeItem(name).ToString().GetString(); }
};

// The request is copied into the answer's lists, so the caller's request stays unchanged and can
// serve many calls. 65001 is the UTF-8 code page.
Answer Five(const char* name, SERVER_INFO e, const Qz_VariableList* request = nullptr) {
  Answer a;
  if (request) a.vars.Assign(*request);
  Qz_WString stream(L"XML");
  a.result = CallExport<FiveArgs>(name, &e, 65001u, a.vars, a.dss, stream);
  return a;
}

// Passes the id in a local string because the exports take it by non-const reference.
Answer Six(const char* name, SERVER_INFO e, const wchar_t* id, const Qz_VariableList* request = nullptr) {
  Answer a;
  if (request) a.vars.Assign(*request);
  Qz_WString stream(L"XML"), sid(id);
  a.result = CallExport<SixArgs>(name, &e, 65001u, sid, a.vars, a.dss, stream);
  return a;
}

// The server's record of the last request: "METHOD PATH", then the body.
std::string LastRequest() {
  // Fetching the record must not itself become the last request; the tests that compare the record
  // before and after a call rely on this.
  Qz_Buffer b;
  Qz_HttpData::Download(bizsvc::Base(L"/__last").c_str(), b, 10);
  return std::string(b.GetData(), b.GetLength());
}
// Without a line break find gives npos, and the whole record is returned.
std::string LastLine() {
  std::string s = LastRequest();
  return s.substr(0, s.find('\n'));
}

// Brings wide texts to UTF-8 for failure messages and for comparison with the narrow tables.
std::string Narrow(const std::wstring& w) {
  Qz_AString a;
  Qz_WString(w.c_str()).ToAString(a, CP_UTF8);
  return a.GetString();
}

// After a failure the lists hold the two error variables and nothing else.
void ExpectOnlyError(const Answer& a) {
  // The exact count of 2 also proves that the request's own variables were removed.
  EXPECT_EQ(-1, a.result);
  EXPECT_EQ(2, a.vars.Count());
  EXPECT_GE(a.vars.FindId(L"ErrorCode"), 0);
  EXPECT_FALSE(a.Var(L"ErrorMsg").empty());
  EXPECT_EQ(0, a.dss.Count());
}

class WqAdaptHttp : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing server shows as one clear
  // message per test.
  void SetUp() override { ASSERT_NE(0, bizsvc::Port()) << "the test server did not start"; }
};

// The order is part of the check: entry i must have ordinal i + 1, so "SetCodePage" is 1 and
// "GetParamList" is 32. An export added in the middle would shift the ordinals after it.
const char* const kExports[32] = {
    "SetCodePage",   "GetAdaptorInfo", "GetDisplayInfo", "GetSvcList",     "GetSvcLoad",    "GetSvcSave",
    "GetSvcDelete",  "GetTableList",   "GetColList",     "GetIdxList",     "GetVarInfo",    "GetPlan",
    "GetLogFile",    "GetReturnMsg",   "ExecSql",        "SvcCompile",     "SvcScheduler",  "UserSvcCall",
    "GetSvcLayout",  "GetSvcLayout2",  "GetCubes",       "GetDimension",   "GetMeasures",   "GetMembers",
    "GetVariables",  "GetSchemaList",  "GetCatalog",     "GetProperties",  "GetHierarchies", "GetLevel",
    "GetFuncList",   "GetParamList"};

// Uses TEST without the fixture, since nothing here contacts the server.
TEST(WqAdaptHttpModule, ExportsByNameWithOrdinalsAndInfoTexts) {
  HMODULE m = LoadLibraryW(ModuleFile().c_str());
  ASSERT_NE(nullptr, m);
  for (int i = 0; i < 32; i++) {
    FARPROC byName = GetProcAddress(m, kExports[i]);
    EXPECT_NE(nullptr, byName) << kExports[i];
    // An ordinal is passed as a small integer in place of the name pointer; both lookups must give
    // the same address.
    EXPECT_EQ(byName, GetProcAddress(m, MAKEINTRESOURCEA(i + 1))) << kExports[i];
  }
  FreeLibrary(m);
  // The texts outlive the module.
  for (const char* name : {"GetAdaptorInfo", "GetDisplayInfo"}) {
    HMODULE mod = LoadLibraryW(ModuleFile().c_str());
    // The string is compared and destroyed after FreeLibrary, so it may not depend on memory or
    // code that goes away with the module.
    Qz_WString text = reinterpret_cast<InfoFn>(GetProcAddress(mod, name))();
    FreeLibrary(mod);
    EXPECT_STREQ(L"Name,Base Url,Programming Type,Database Type", text.GetString());
  }
  EXPECT_EQ(0, CallExport<int (*)(UINT)>("SetCodePage", 949u));
  SERVER_INFO e;
  Qz_VariableList v;
  Qz_DatasetList d;
  Qz_WString st;
  // An empty entry is enough, as these two exports return 0 without looking at their arguments.
  EXPECT_EQ(0, CallExport<FiveArgs>("GetLogFile", &e, 0u, v, d, st));
  EXPECT_EQ(0, CallExport<FiveArgs>("SvcScheduler", &e, 0u, v, d, st));
}

struct FixedExport {
  const char* name;
  const char* id;
};
// Holds the 24 exports with a built-in service id. The other 8 of the 32 are the code page, the
// two info texts, the two that simply return 0, the user call and the two layouts.
const FixedExport kFixed[] = {
    {"GetSvcList", "dbm_svc_get_svclist"},  {"GetSvcLoad", "dbm_svc_load_svc"},
    {"GetSvcSave", "dbm_svc_save_svc"},     {"GetSvcDelete", "dbm_svc_delete_svc"},
    {"GetTableList", "dbm_svc_get_tablelist"}, {"GetColList", "dbm_svc_get_collist"},
    {"GetIdxList", "dbm_svc_get_idxlist"},  {"GetVarInfo", "dbm_svc_get_varinfo"},
    {"GetPlan", "dbm_svc_get_plan"},        {"GetReturnMsg", "dbm_svc_get_msg"},
    {"ExecSql", "dbm_svc_exec_sql"},        {"SvcCompile", "dbm_svc_compile"},
    {"GetCubes", "bw_cube_list"},           {"GetDimension", "bw_dim_list"},
    {"GetMeasures", "bw_measure_list"},     {"GetMembers", "bw_member_list"},
    {"GetVariables", "bw_variable_list"},   {"GetSchemaList", "dbm_svc_get_schemalist"},
    {"GetCatalog", "bw_cat_list"},          {"GetProperties", "bw_property_list"},
    {"GetHierarchies", "bw_hry_list"},      {"GetLevel", "bw_level_list"},
    {"GetFuncList", "r3_func_list"},        {"GetParamList", "r3_param_list"},
};

struct Gateway {
  const wchar_t* path;
  const wchar_t* type;
  const char* systemForm;  // %s = the service id
};
// One row for each URL form of a system call. The type strings must match exactly, as the adaptor
// compares them by case; "C++" stands for a type without a rule of its own.
const Gateway kGateways[] = {
    {L"/asp/", L"ASP", "/asp/default_svcs/%s.asp"},
    {L"/jsp/", L"JSP", "/jsp/default_service?service_id=%s"},
    {L"/sap/", L"SAP", "/sap/%s"},
    {L"/cpp/", L"C++", "/cpp/default_service?service_id=%s"},
    {L"/jspnx/", L"JSP (no ext)", "/jspnx/%s"},
};

// The form must contain "%s", or replace throws for a position outside the string.
// "/asp/default_svcs/%s.asp" with "bw_cube_list" gives "/asp/default_svcs/bw_cube_list.asp".
std::string Expand(const char* form, const char* id) {
  std::string s(form);
  s.replace(s.find("%s"), 2, id);
  return s;
}

// Runs 5 gateways times 24 exports, 120 calls, each loading the module anew. The request has no
// name_filter, so the expected URLs end with the service id or its extension.
TEST_F(WqAdaptHttp, EveryFixedExportPostsToItsGatewayUrl) {
  Qz_VariableList request;
  request.AddStr(L"name", L"svc_scratch");
  request.AddStr(L"table", L"orders");
  request.AddStr(L"sql", L"SELECT name FROM orders ORDER BY id");
  for (const Gateway& g : kGateways) {
    for (const FixedExport& f : kFixed) {
      Answer a = Five(f.name, Entry(g.path, g.type), &request);
      std::string where = std::string(f.name) + " " + Narrow(g.type);
      EXPECT_EQ(0, a.result) << where << " " << Narrow(a.Var(L"ErrorMsg"));
      EXPECT_EQ("POST " + Expand(g.systemForm, f.id), LastLine()) << where;
      // The server names the service and gateway it recognised, which shows that the URL was
      // understood and not merely sent.
      EXPECT_EQ(f.id, Narrow(a.Var(L"__service__"))) << where;
      EXPECT_EQ(Narrow(g.type), Narrow(a.Var(L"__gateway__"))) << where;
    }
  }
  // Computed answers came back through the streams.
  Answer sql = Five("ExecSql", Entry(L"/cpp/", L"C++"), &request);
  ASSERT_EQ(1, sql.dss.Count());
  Qz_Variant cell;
  // Rows count from 0, so row 1 is the second row of the result.
  sql.dss.GetItem(0)->GetColumn(1, L"name", cell);
  EXPECT_STREQ(L"second", cell.ToString());
  Answer cols = Five("GetColList", Entry(L"/jsp/", L"JSP"), &request);
  ASSERT_EQ(1, cols.dss.Count());
  EXPECT_EQ(3, cols.dss.GetItem(0)->GetRowCount());
}

// Covers the three cases: a filter after a query, a filter left out of an ASP URL, and a filter
// after a bare path.
TEST_F(WqAdaptHttp, NameFilterIsEncodedAndOnlyForNonAspSystemCalls) {
  Qz_VariableList request;
  request.AddStr(L"name_filter", L"ord");
  Answer cpp = Five("GetSvcList", Entry(L"/cpp/", L"C++"), &request);
  EXPECT_EQ(0, cpp.result);
  EXPECT_EQ("POST /cpp/default_service?service_id=dbm_svc_get_svclist&name_filter=ord", LastLine());
  ASSERT_EQ(1, cpp.dss.Count());
  // A single row shows that the server applied the filter.
  EXPECT_EQ(1, cpp.dss.GetItem(0)->GetRowCount());

  Five("GetSvcList", Entry(L"/asp/", L"ASP"), &request);
  EXPECT_EQ("POST /asp/default_svcs/dbm_svc_get_svclist.asp", LastLine());

  Qz_VariableList hostile;
  // The value holds characters that would end it in a URL. Encoded, "&" is %26, "=" is %3D, the
  // space %20 and "#" %23, so it stays one value and the list service still runs. Left raw, it
  // would add a second service_id.
  hostile.AddStr(L"name_filter", L"x&service_id=dbm_svc_delete_svc #");
  Answer sap = Five("GetSvcList", Entry(L"/sap/", L"SAP"), &hostile);
  EXPECT_EQ(0, sap.result);
  EXPECT_EQ("POST /sap/dbm_svc_get_svclist&name_filter=x%26service_id%3Ddbm_svc_delete_svc%20%23", LastLine());
  EXPECT_STREQ(L"dbm_svc_get_svclist", sap.vars.GetSafeItem(L"__service__").ToString());
}

// Checks the URL suffix per type, then the transfer of values and datasets.
TEST_F(WqAdaptHttp, UserCallsByProgrammingType) {
  Qz_VariableList request;
  // One number and one text are sent; the sum 2 + 3 = 5 shows that both arrived with usable
  // values.
  request.AddInt(L"a", 2);
  request.AddStr(L"b", L"3");
  struct Case {
    const wchar_t* path;
    const wchar_t* type;
    const char* line;
  } cases[] = {
      {L"/jsp/", L"JSP", "POST /jsp/add.jsp"},
      {L"/asp/", L"ASP", "POST /asp/add.asp"},
      {L"/sap/", L"SAP", "POST /sap/add"},
      {L"/cpp/", L"C++", "POST /cpp/add"},
  };
  for (const Case& c : cases) {
    Answer a = Six("UserSvcCall", Entry(c.path, c.type), L"add", &request);
    EXPECT_EQ(0, a.result);
    EXPECT_EQ(c.line, LastLine());
    EXPECT_EQ(5, a.vars.GetSafeItem(L"sum").ToInteger()) << c.line;
    std::string body = LastRequest();
    EXPECT_NE(std::string::npos, body.find("<root>")) << body;
  }
  // Datasets travel both ways.
  Qz_Dataset ds;
  // The dataset test calls CallExport directly because Six offers no way to send datasets.
  ds.SetId(L"orders");
  ds.AddColumn(L"id", 1, 10);
  ds.SetColumn(ds.AppendRow(), L"id", L"7");
  Answer echo;
  // Mixes a Latin letter, a Hangul syllable and XML markup characters, so both the code page and
  // the escaping must hold in both directions.
  echo.vars.AddStr(L"note", L"\x00E4\xD55C <&>");
  echo.dss.AddDataset(ds);
  SERVER_INFO e = Entry(L"/jsp/", L"JSP");
  Qz_WString stream(L"XML"), id(L"echo");
  echo.result = CallExport<SixArgs>("UserSvcCall", &e, 65001u, id, echo.vars, echo.dss, stream);
  EXPECT_EQ(0, echo.result);
  EXPECT_EQ(L"\x00E4\xD55C <&>", echo.Var(L"note"));
  ASSERT_NE(nullptr, echo.dss.GetSafeItem(L"orders"));
  Qz_Variant cell;
  echo.dss.GetSafeItem(L"orders")->GetColumn(0, L"id", cell);
  EXPECT_EQ(7, cell.ToInteger());
}

TEST_F(WqAdaptHttp, ServiceIdsCannotLeaveTheirPlaceInTheUrl) {
  Answer encoded = Six("UserSvcCall", Entry(L"/cpp/", L"C++"), L"a&b=c?d");
  // Separators inside an id are encoded, so the server sees one path segment and answers with the
  // original id.
  EXPECT_EQ("POST /cpp/a%26b%3Dc%3Fd", LastLine());
  EXPECT_EQ(0, encoded.result);  // the server's own answer: an unknown service
  EXPECT_STREQ(L"Unknown service a&b=c?d", encoded.vars.GetSafeItem(L"ErrorMsg").ToString());
  // In order: empty, a leading dot segment, dot segments further in, a leading slash, a backslash,
  // and a line break that would start a new header.
  for (const wchar_t* id : {L"", L"../admin", L"a/../../x", L"/abs", L"a\\b", L"a\r\nHost: x"}) {
    std::string before = LastLine();
    Answer a = Six("UserSvcCall", Entry(L"/cpp/", L"C++"), id);
    ExpectOnlyError(a);
    // An unchanged record proves that the id was refused before anything was sent.
    EXPECT_EQ(before, LastLine()) << "sent: " << Narrow(id);
  }
}

TEST_F(WqAdaptHttp, ErrorPagesBecomeErrorMsg) {
  // The same page can give different messages by type. "fx_notpage" gets the general text under
  // JSP but "Failed file load" under ASP, and "fx_jsp500" gets the general text under SAP, where
  // error pages are not searched. An empty last "pre" falls back to the status text.
  struct Case {
    const wchar_t* path;
    const wchar_t* type;
    const wchar_t* id;
    const wchar_t* msg;
  } cases[] = {
      {L"/jsp/", L"JSP", L"fx_jsp500", L"java.lang.NullPointerException: order <42> & more"},
      {L"/jsp/", L"JSP", L"fx_jsp500_nopre", L"Internal Server Error"},
      {L"/jsp/", L"JSP", L"fx_jsp500_lastempty", L"Internal Server Error"},
      {L"/jsp/", L"JSP", L"fx_notpage", L"No valid response for service \"fx_notpage\""},
      {L"/asp/", L"ASP", L"fx_asp500",
       L"Script runtime (0x800A000D)\nType mismatch:\n'CInt'\n/default_svcs/broken.asp, line 12\n"},
      {L"/asp/", L"ASP", L"fx_asp500_body", L"Service down for maintenance"},
      {L"/asp/", L"ASP", L"fx_notpage", L"Failed file load - [fx_notpage]"},
      {L"/cpp/", L"C++", L"fx_text200", L"No valid response for service \"fx_text200\""},
      {L"/sap/", L"SAP", L"fx_jsp500", L"No valid response for service \"fx_jsp500\""},
  };
  for (const Case& c : cases) {
    Answer a = Six("UserSvcCall", Entry(c.path, c.type), c.id);
    ExpectOnlyError(a);
    EXPECT_EQ(std::wstring(c.msg), a.Var(L"ErrorMsg")) << Narrow(c.id);
  }
  // A JSP page with status 200 and no body: an error for a system call, an
  // empty answer for a user service.
  SERVER_INFO empty = Entry(L"/jsp/", L"JSP");
  // The "?" at the end pushes the system call's "default_service?service_id=..." into the query,
  // so the path still selects fx_empty.
  empty.baseurl = bizsvc::Base(L"/jsp/fx_empty?").c_str();
  Answer sys = Five("GetSvcLoad", empty);
  ExpectOnlyError(sys);
  EXPECT_EQ(500, sys.vars.GetSafeItem(L"ErrorCode").ToInteger());
  EXPECT_EQ(L"Cannot find the specified server or DNS error.", sys.Var(L"ErrorMsg"));
  Answer user = Six("UserSvcCall", Entry(L"/jsp/", L"JSP"), L"fx_empty");
  EXPECT_EQ(0, user.result);
  // An empty answer to a user service is a success that also clears the request lists.
  EXPECT_EQ(0, user.vars.Count());
}

TEST_F(WqAdaptHttp, BrokenTransportGivesClearErrors) {
  // An answer shorter than it declares, a server that closes without an
  // answer, and no server at all.
  for (const wchar_t* id : {L"fx_short", L"fx_close"}) {
    Qz_VariableList request;
    // This variable must be gone afterwards; ExpectOnlyError would count 3 if it stayed.
    request.AddStr(L"keep", L"no");
    Answer a = Six("UserSvcCall", Entry(L"/cpp/", L"C++"), id, &request);
    ExpectOnlyError(a);
    EXPECT_NE(std::wstring::npos, a.Var(L"ErrorMsg").find(L"Cannot find the specified server")) << Narrow(id);
  }
  // Answers that lie about their length.
  for (const wchar_t* id : {L"fx_long", L"fx_chunkcut"}) {
    SCOPED_TRACE(Narrow(id));
    Answer a = Six("UserSvcCall", Entry(L"/cpp/", L"C++"), id);
    ExpectOnlyError(a);
    // The message must be the adaptor's own, with nothing taken from the partial answer.
    EXPECT_EQ(std::wstring::npos, a.Var(L"ErrorMsg").find(L"pad")) << Narrow(id) << " " << a.vars.Count() << Narrow(a.Var(L"pad"));
  }
  SERVER_INFO none = Entry(L"/cpp/", L"C++");
  // Port 1 on loopback is expected to have no listener, so the connection itself fails.
  none.baseurl = L"http://127.0.0.1:1/cpp/";
  Answer a = Five("GetSvcLoad", none);
  ExpectOnlyError(a);
  // Secure transport by the base URL: "https" alone is no URL; a longer one
  // in capitals speaks TLS, which the plain test server does not answer.
  SERVER_INFO bare = Entry(L"/", L"C++");
  // Five characters are too few for the secure path, and the URL becomes
  // "httpsdefault_service?service_id=dbm_svc_load_svc", which does not parse.
  bare.baseurl = L"https";
  Answer b = Five("GetSvcLoad", bare);
  ExpectOnlyError(b);
  EXPECT_NE(std::wstring::npos, b.Var(L"ErrorMsg").find(L"is not valid"));
  SERVER_INFO tls = Entry(L"/cpp/", L"C++");
  std::wstring url = bizsvc::Base(L"/cpp/");
  tls.baseurl = (L"HTTPS" + url.substr(4)).c_str();
  ExpectOnlyError(Five("GetSvcLoad", tls));
}

// The server is told to fail a set number of calls, which makes the hidden first attempt visible
// through the second.
TEST_F(WqAdaptHttp, GetSvcListRetriesOnceWithTheRequestRestored) {
  Qz_Buffer ok;
  Qz_HttpSet http(0);
  ASSERT_EQ(0, http.GetSend().ParseUrl(bizsvc::Base(L"/__failnext?n=1").c_str()));
  ASSERT_EQ(0, http.HttpCall(L"POST", 10));
  Qz_VariableList request;
  request.AddStr(L"name_filter", L"cust");
  request.AddStr(L"marker", L"kept");
  Answer a = Five("GetSvcList", Entry(L"/jsp/", L"JSP"), &request);
  EXPECT_EQ(0, a.result);
  ASSERT_EQ(1, a.dss.Count());
  // One row means that name_filter was restored for the retry; the marker below shows the same for
  // the body.
  EXPECT_EQ(1, a.dss.GetItem(0)->GetRowCount());
  EXPECT_NE(std::string::npos, LastRequest().find("kept"));

  ASSERT_EQ(0, http.HttpCall(L"POST", 10));  // fails the next call again
  Qz_HttpSet two(0);
  ASSERT_EQ(0, two.GetSend().ParseUrl(bizsvc::Base(L"/__failnext?n=2").c_str()));
  ASSERT_EQ(0, two.HttpCall(L"POST", 10));
  // Both attempts fail this time, so the error of the second one must reach the caller.
  Answer b = Five("GetSvcList", Entry(L"/jsp/", L"JSP"), &request);
  ExpectOnlyError(b);
  EXPECT_EQ(L"java.lang.NullPointerException: order <42> & more", b.Var(L"ErrorMsg"));
}

TEST_F(WqAdaptHttp, LayoutsGiveMembersAndDatasetLists) {
  // The layout URL gets the missing "/" added, unlike a service URL.
  SERVER_INFO asp = Entry(L"/asp", L"ASP");  // no "/" at the end
  Answer a = Six("GetSvcLayout2", asp, L"svc1");
  EXPECT_EQ(0, a.result) << Narrow(a.Var(L"ErrorMsg"));
  EXPECT_EQ("POST /asp/default_service?service_id=dbm_get_iolayout&target=svc1", LastLine());
  EXPECT_EQ(L"svc1", a.Var(L"target"));
  // The datasets come as in1, out1, in2. The name lists group them by direction, while dss keeps
  // the order of the document.
  EXPECT_EQ(L"in1,in2", a.Var(L"_orvan_input_dataset_list_"));
  EXPECT_EQ(L"out1", a.Var(L"_orvan_output_dataset_list_"));
  EXPECT_EQ(4, a.vars.Count());  // target, gateway and the two lists; the member without id adds nothing
  ASSERT_EQ(3, a.dss.Count());
  EXPECT_STREQ(L"in1", a.dss.GetItem(0)->GetId());
  EXPECT_STREQ(L"out1", a.dss.GetItem(1)->GetId());
  EXPECT_STREQ(L"in2", a.dss.GetItem(2)->GetId());
  EXPECT_EQ(2, a.dss.GetItem(1)->GetColCount());

  Six("GetSvcLayout2", Entry(L"/jspnx/", L"JSP (no ext)"), L"svc1");
  // This type takes the service name straight after the base, without "default_service".
  EXPECT_EQ("POST /jspnx/dbm_get_iolayout&target=svc1", LastLine());

  Answer sap = Six("GetSvcLayout", Entry(L"/sap/", L"SAP"), L"a b&c");
  EXPECT_EQ(0, sap.result);
  EXPECT_EQ("POST /sap/dbm_get_iolayout&target=a%20b%26c", LastLine());
  // The server returns the decoded name, so the space and "&" survived the trip as one value.
  EXPECT_EQ(L"a b&c", sap.Var(L"target"));
  EXPECT_EQ(L"in1,in2", sap.Var(L"_orvan_input_dataset_list_"));

  // The layout has no children, so success comes with no variables at all.
  Answer empty = Six("GetSvcLayout2", Entry(L"/cpp/", L"C++"), L"empty");
  EXPECT_EQ(0, empty.result);
  EXPECT_EQ(0, empty.vars.Count());

  // Not a layout: the wrong root, an error page, no server.
  ExpectOnlyError(Six("GetSvcLayout", Entry(L"/cpp/", L"C++"), L"svc1"));
  ExpectOnlyError(Six("GetSvcLayout2", Entry(L"/nogateway/", L"C++"), L"svc1"));
  SERVER_INFO none = Entry(L"/cpp/", L"C++");
  none.baseurl = L"http://127.0.0.1:1/cpp/";
  ExpectOnlyError(Six("GetSvcLayout2", none, L"svc1"));
}

// Sets one registry value for the lifetime of the object and deletes it at the end, even when an
// assertion leaves the test early. The key itself stays.
class RegistrySetting {
 public:
  RegistrySetting(const wchar_t* name, const std::wstring& value) : m_name(name) {
    HKEY key;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\WqAdaptHttp", 0,
                    nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    // The size is in bytes and includes the terminating zero: 3 characters give (3 + 1) * 2 = 8.
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * 2));
    RegCloseKey(key);
  }
  ~RegistrySetting() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\WqAdaptHttp", 0,
                      KEY_WRITE, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, m_name);
      RegCloseKey(key);
    }
  }

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
  const wchar_t* m_name;
};

TEST_F(WqAdaptHttp, LogsHoldNoPasswords) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring callLog = std::wstring(dir) + L"wqadapt_call.log";
  std::wstring layoutLog = std::wstring(dir) + L"wqadapt_layout.log";
  // Logs of an earlier run are removed first, so the texts found below come from this run.
  DeleteFileW(callLog.c_str());
  DeleteFileW(layoutLog.c_str());
  {
    // The inner block ends the settings before the logs are read, which the last check of this
    // test needs.
    RegistrySetting s1(L"HttpLogPath", callLog);
    RegistrySetting s2(L"LayoutLogPath", layoutLog);
    Qz_VariableList request;
    // The user name must appear in the log and the password must not, so the check cannot pass
    // merely because the variables were never logged.
    request.AddStr(L"DBUser", L"scott");
    request.AddStr(L"DBPass", L"tiger-secret");
    EXPECT_EQ(0, Six("UserSvcCall", Entry(L"/jsp/", L"JSP"), L"echo", &request).result);
    EXPECT_EQ(0, Six("GetSvcLayout2", Entry(L"/jsp/", L"JSP"), L"svc1").result);
  }
  Qz_Buffer call, layout;
  ASSERT_EQ(0, Qz_HttpData::Download(callLog.c_str(), call, 5));
  ASSERT_EQ(0, Qz_HttpData::Download(layoutLog.c_str(), layout, 5));
  std::string c(call.GetData(), call.GetLength());
  EXPECT_NE(std::string::npos, c.find("/jsp/echo.jsp"));
  EXPECT_NE(std::string::npos, c.find("scott"));
  EXPECT_EQ(std::string::npos, c.find("tiger-secret")) << c;
  std::string l(layout.GetData(), layout.GetLength());
  // Each log holds its own kind of request: the layout service shows up here and the echo call
  // does not.
  EXPECT_NE(std::string::npos, l.find("dbm_get_iolayout"));
  EXPECT_EQ(std::string::npos, l.find("echo.jsp"));
  DeleteFileW(callLog.c_str());
  DeleteFileW(layoutLog.c_str());
  // Without the settings nothing is written.
  Six("UserSvcCall", Entry(L"/jsp/", L"JSP"), L"echo");
  // The file was deleted just above, so its absence shows that this call wrote no log.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(callLog.c_str()));
}

}  // namespace
