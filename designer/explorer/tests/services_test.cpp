// The explorer's service calls and service lists: the URL and route rules,
// the three routes against the business-service test server (its gateways
// through the HTTP adaptor module, its platform-server face over plain HTTP,
// its TCP face through a local-database adaptor module of these tests), and
// a real bar listing, laying out and executing services of a fixture copy,
// with the service list file written and read back on reopen.
#include <gtest/gtest.h>

#include <BizSvcTestPeer.h>
#include <VqTestSupport.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzHttpLib.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <fstream>
#include <sstream>
#include <string>

#include "NxdBarProject.h"
#include "bar_test_hosts.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdServiceCalls.h"
#include "NxdTreeModel.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;

namespace {

class CServiceTestApp : public CWinApp {
 public:
  CServiceTestApp() : CWinApp(L"NxdServiceTests") {}
};
CServiceTestApp theApp;

const DWORD kLoadTimeoutMs = 15000;

std::wstring Str(const CString& s) { return std::wstring((LPCWSTR)s); }
std::wstring Var(const Qz_VariableList& vars, LPCWSTR name) { return vars.GetSafeItem(name).ToString().GetString(); }

// The program folder of the tests' modules (the working folder).
CString ProgramFolder() {
  wchar_t dir[MAX_PATH] = {0};
  GetCurrentDirectoryW(MAX_PATH, dir);
  return dir;
}

// A control URL of the test server; answers its body.
std::string Control(LPCWSTR path, LPCWSTR method) {
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(path).c_str());
  if (http.HttpCall(method, 10) != QZ_HTTP_OK) return "";
  const Qz_Buffer& body = http.GetRecv().GetContents();
  return std::string(body.GetData(), body.GetLength());
}

// The test server's record of its last gateway or platform-server request.
std::string LastRequest() { return Control(L"/__last", L"GET"); }

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A protocol adaptor object with fixed properties; it records what was asked.
class FakeProtocol : public Qz_ExprObject {
 public:
  std::map<std::wstring, std::wstring> props;
  std::vector<std::wstring> asked;
  int GetProperty(const wchar_t* name, Qz_VariantList*, Qz_Variant& out) override {
    asked.push_back(name);
    auto it = props.find(name);
    if (it == props.end()) return -1;
    out.SetStr(it->second.c_str());
    return 0;
  }
};

// The wqb_adaptor.xml of the TCP test adaptor, for the information library.
const char kWqbAdaptors[] =
    "<?xml version=\"1.0\"?>\n<adaptors>\n"
    "  <adaptor adaptor=\"TCP\" moudle=\"LinkTestAdp320U\" name=\"TCP adaptor\" id=\"tcp\" type=\"LinkTcpAdaptor\" "
    "ver=\"1000\"/>\n</adaptors>\n";

// What the routes use: the test adaptor as "Local", the program folder's modules.
class TestEnv : public INxdServiceEnv {
 public:
  CString localModule = L"WqAdaptTcpTest";
  CString httpModule = L"WqAdaptHttp";
  FakeProtocol* protocol = nullptr;
  Qz_AppGroupList groups;
  CString GetAdaptorModule(LPCWSTR name) override {
    return CString(name) == L"Local" ? localModule : CString(name) == L"Http" ? httpModule : CString();
  }
  CString GetAdaptorFolder() override { return ProgramFolder(); }
  UINT GetDefaultCodePage() override { return 65001; }
  CString GetHttpLogFile() override { return CString(); }
  Qz_ExprObject* FindProtocolAdaptor(LPCWSTR scheme) override {
    return protocol && _wcsicmp(scheme, L"lite") == 0 ? protocol : nullptr;
  }
  Qz_AppGroup* FindAppGroup(LPCWSTR prefix) override { return groups.GetItem(prefix); }
};

// The TCP test adaptor's folder with the information library's adaptor list.
struct WqbFolder {
  TempFolder folder{L"nxd_svc_wqb"};
  WqbFolder() {
    std::ofstream(folder.path() / L"wqb_adaptor.xml") << kWqbAdaptors;
    SetEnvironmentVariableW(L"NXD_TEST_WQB_FOLDER", folder.path().wstring().c_str());
  }
  std::string LastEntry() { return ReadText(folder.path() / L"last_entry.txt"); }
};

std::map<std::wstring, std::wstring> LocalProps() {
  return {{L"ConnectionString", L"127.0.0.1:" + std::to_wstring(bizsvc::TcpPort())},
          {L"driver_id", L"ado"}, {L"driver_name", L"QzAdoAdp"}, {L"dbuser", L"scott"}, {L"dbpass", L"s3cret"}};
}

Qz_AppGroup* MakeDataGroup(Qz_AppGroupList& list, LPCWSTR prefix, LPCWSTR url, LPCWSTR type) {
  Qz_AppGroup* g = new Qz_AppGroup;
  Qz_DOMElement e(QZ_NODE_EMPTY, L"DataGroup");
  e.AddAttrStr(L"Prefix", prefix);
  e.AddAttrStr(L"Baseurl", url);
  e.AddAttrStr(L"Type", type);
  g->SetDataGroup(65001, 0, &e);
  list.Add(g);
  return g;
}

TEST(ServiceRules, UrlsRoutesAndFileNames) {
  struct UrlCase {
    LPCWSTR url, type;
    int split;
    LPCWSTR url2, base, group;
  } urls[] = {
      {L"http://h/p/grp/", L"JSP (no ext)", 0, L"http://h/p/grp", L"http://h/p", L"grp"},
      {L"http://h/p/grp/", L"ASP", 0, L"http://h/p/grp/", L"http://h/p/", L"grp"},
      {L"http://h/p/grp", L"SAP", 1, L"http://h/p/grp", L"http://h/p/grp", L"NoGrp"},
      {L"http://h/p/grp", L"JSP", 1, L"http://h/p/grp/", L"http://h/p/grp/", L"NoGrp"},
      {L"grp", L"SAP", 0, L"grp", L"", L"grp"},
  };
  for (const UrlCase& c : urls) {
    NxdGatewayUrl u = NxdSplitGatewayUrl(c.url, c.type, c.split);
    EXPECT_EQ(Str(u.url), c.url2) << c.url << " " << c.type;
    EXPECT_EQ(Str(u.baseUrl), c.base) << c.url << " " << c.type;
    EXPECT_EQ(Str(u.group), c.group) << c.url << " " << c.type;
  }
  struct RouteCase {
    LPCWSTR type;
    int route;
  } routes[] = {{L"asp", kServiceRouteGateway}, {L"JSP (no ext)", kServiceRouteGateway}, {L"jspx", kServiceRouteGateway},
                {L"SAP", kServiceRouteGateway}, {L"local db", kServiceRouteLocal}, {L"LDB", kServiceRouteLocal},
                {L"Local", kServiceRouteLocal}, {L"vqserver", kServiceRoutePlatform}, {L"PHP", kServiceRouteNone},
                {L"", kServiceRouteNone}};
  for (const RouteCase& c : routes) EXPECT_EQ(NxdServiceRouteOf(c.type), c.route) << c.type;

  CString scheme, prefix;
  NxdSplitLocalUrl(L"lite://Local::", scheme, prefix);
  EXPECT_EQ(Str(scheme) + L"|" + Str(prefix), L"lite|Local");
  NxdSplitLocalUrl(L"://Local::", scheme, prefix);
  EXPECT_EQ(Str(scheme) + L"|" + Str(prefix), L"|Local") << "\"://\" at the start names no scheme";

  EXPECT_EQ(Str(NxdServiceListFile::PathOf(L"C:\\prog", L"Orders")), L"C:\\prog\\Orders_Svc.xml");
  EXPECT_EQ(Str(NxdServiceListFile::PathOf(L"C:\\prog\\", L"Orders - PC")), L"C:\\prog\\Orders - PC_Svc.xml");
  for (LPCWSTR bad : {L"", L"..\\x", L"a/b", L"c:x", L"a\\b"})
    EXPECT_TRUE(NxdServiceListFile::PathOf(L"C:\\prog", bad).IsEmpty()) << bad;
  EXPECT_EQ(Str(NxdServiceCaller::EncodeServiceSegment(L"fld:a b/c?d")), L"fld:a%20b%2Fc%3Fd");
  EXPECT_TRUE(NxdServiceCaller::EncodeServiceSegment(L"..").IsEmpty());
}

// The layout document made of a gateway's layout answer carries a server's
// markup characters in variable names and values as text, not as markup.
TEST(ServiceRules, LayoutOfAnAnswerEscapesTheServersText) {
  Qz_VariableList vars;
  vars.AddStr(L"a<b&\"c", L"x</var><var id=\"y\">&amp;\"");
  Qz_DatasetList dss;
  CString text;
  ASSERT_EQ(NxdLayoutTextOfAnswer(vars, dss, text), 1);
  Qz_XmlDOM doc(0);
  ASSERT_TRUE(doc.LoadXML((LPCWSTR)text)) << (LPCSTR)CStringA(text);
  Qz_DOMElement* root = doc.GetRootList().GetSafeItem(L"class2");
  ASSERT_NE(root, nullptr);
  Qz_DOMElement* members = root->GetChildElement(L"member_var");
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->GetChildElementCount(), 1);
  Qz_DOMElement* var = members->GetChildElement(0);
  EXPECT_EQ(std::wstring(var->GetAttrStr(L"id").GetString()), L"a<b&\"c");
  EXPECT_EQ(std::wstring(var->GetText().GetString()), L"x</var><var id=\"y\">&amp;\"");
}

TEST(ServiceRoutes, GatewayThroughTheHttpAdaptor) {
  ASSERT_GT(bizsvc::Port(), 0);
  TestEnv env;
  NxdServiceCaller caller(&env);
  ProjectGroupItem group;
  group.m_pAppGroup = MakeDataGroup(env.groups, L"Svc", bizsvc::Base(L"/jsp/").c_str(), L"JSP");
  group.m_strType = L"JSP";

  // The layout of a service: the input dataset names the group, the answer
  // holds the layout's variables and dataset lists.
  Qz_VariableList vars;
  Qz_DatasetList dss;
  ASSERT_EQ(caller.CallGateway(&group, kServiceLayout, L"orders", vars, dss, 1), 1) << Var(vars, L"ErrorMsg");
  EXPECT_EQ(Var(vars, L"target"), L"orders");
  EXPECT_EQ(Var(vars, L"_orvan_input_dataset_list_"), L"in1,in2");
  EXPECT_NE(dss.GetSafeItem(L"out1"), nullptr);

  // A user call carries the base URL of the whole group URL.
  Qz_VariableList add;
  Qz_DatasetList addSets;
  add.AddStr(L"a", L"2");
  add.AddStr(L"b", L"3");
  ASSERT_EQ(caller.CallGateway(&group, kServiceCall, L"add", add, addSets, 0), 1) << Var(add, L"ErrorMsg");
  EXPECT_EQ(Var(add, L"sum"), L"5");
  EXPECT_EQ(LastRequest().find("POST /jsp/add.jsp"), 0u) << LastRequest();

  // A module that does not load.
  env.httpModule = L"NoSuchAdaptor";
  Qz_VariableList failed;
  Qz_DatasetList failedSets;
  EXPECT_EQ(caller.CallGateway(&group, kServiceList, L"", failed, failedSets, 1), 0);
  EXPECT_EQ(Var(failed, L"ErrorMsg"), L"Fail to load adaptor module: NoSuchAdaptor320U.dll.");
  env.httpModule = L"..\\WqAdaptHttp";
  Qz_VariableList escaped;
  EXPECT_EQ(caller.CallGateway(&group, kServiceList, L"", escaped, failedSets, 1), 0) << "a module name is a bare name";
}

TEST(ServiceRoutes, PlatformServerOverHttp) {
  ASSERT_GT(bizsvc::Port(), 0);
  TestEnv env;
  NxdServiceCaller caller(&env);
  Qz_AppGroup* group = MakeDataGroup(env.groups, L"Vq", bizsvc::Base(L"/vq/grp/").c_str(), L"VqServer");

  // GET of the service; the answer replaces the lists.
  Qz_VariableList vars;
  Qz_DatasetList dss;
  vars.AddStr(L"before", L"1");
  ASSERT_EQ(caller.CallPlatformServer(group, kServiceList, L"dbm_svc_get_tablelist", vars, dss), 1);
  EXPECT_EQ(LastRequest(), "GET /vq/grp/dbm_svc_get_tablelist\n");
  EXPECT_EQ(vars.FindId(L"before"), -1);
  ASSERT_NE(dss.GetSafeItem(L"list"), nullptr);

  // Kind 2: POST of dbm_svc_load_svc with the service's name in "input".
  Qz_VariableList load;
  Qz_DatasetList loadSets;
  ASSERT_EQ(caller.CallPlatformServer(group, kServiceCall, L"svc_orders", load, loadSets), 1);
  std::string last = LastRequest();
  EXPECT_EQ(last.find("POST /vq/grp/dbm_svc_load_svc\n"), 0u) << last;
  EXPECT_NE(last.find("svc_orders"), std::string::npos) << last;
  EXPECT_EQ(Var(load, L"source"), L"SELECT id, name FROM orders WHERE id = :id");

  // A refusal (no service in the URL) replaces the lists and fails.
  Qz_VariableList refused;
  Qz_DatasetList refusedSets;
  refused.AddStr(L"before", L"1");
  EXPECT_EQ(caller.CallPlatformServer(group, kServiceLayout, L"", refused, refusedSets), 0);
  EXPECT_EQ(refused.FindId(L"before"), -1);
  EXPECT_NE(Var(refused, L"ErrorMsg").find(L"result code = 404"), std::wstring::npos) << Var(refused, L"ErrorMsg");

  // No server: the caller's lists stay as they were, plus ErrorMsg naming
  // the caller's service (not dbm_svc_load_svc).
  Qz_AppGroup* down = MakeDataGroup(env.groups, L"Down", L"http://127.0.0.1:9/vq/grp/", L"VqServer");
  Qz_VariableList kept;
  Qz_DatasetList keptSets;
  kept.AddStr(L"before", L"1");
  EXPECT_EQ(caller.CallPlatformServer(down, kServiceCall, L"svc_orders", kept, keptSets), 0);
  EXPECT_EQ(Var(kept, L"before"), L"1");
  EXPECT_EQ(keptSets.Count(), 0);
  EXPECT_EQ(Var(kept, L"ErrorMsg").find(L"Fail to call service \"svc_orders\": result code = 0, message = "), 0u)
      << Var(kept, L"ErrorMsg");
}

TEST(ServiceRoutes, LocalDatabaseThroughTheTcpTestAdaptor) {
  ASSERT_GT(bizsvc::TcpPort(), 0);
  WqbFolder wqb;
  TestEnv env;
  FakeProtocol protocol;
  NxdServiceCaller caller(&env);
  Qz_AppGroup* group = MakeDataGroup(env.groups, L"Local", L"lite://Local::", L"LDB");

  struct Case {
    BOOL protocol;
    LPCWSTR missing;  // a property the adaptor lacks
    LPCWSTR url;
    LPCWSTR error;
  } cases[] = {
      {FALSE, nullptr, L"lite://Local::", L"No valid protocol adaptor exist. (lite)"},
      {TRUE, L"dbuser", L"lite://Local::", L"\"dbuser\" property value is not valid."},
      {TRUE, nullptr, L"lite://Missing::", L"Application group \"Missing\" is not exist."},
  };
  for (const Case& c : cases) {
    protocol.props = LocalProps();
    if (c.missing) protocol.props.erase(c.missing);
    protocol.asked.clear();
    env.protocol = c.protocol ? &protocol : nullptr;
    group->SetURL(c.url);
    Qz_VariableList vars;
    Qz_DatasetList dss;
    EXPECT_EQ(caller.CallLocalDb(group, kServiceList, L"", vars, dss), 0);
    EXPECT_EQ(Var(vars, L"ErrorMsg"), c.error);
    if (c.missing) EXPECT_EQ(protocol.asked.size(), 4u) << "the first three were read, then dbuser";
  }

  // The list of the TCP face's services, with the entry the route filled.
  protocol.props = LocalProps();
  env.protocol = &protocol;
  group->SetURL(L"lite://Local::");
  Qz_VariableList vars;
  Qz_DatasetList dss;
  ASSERT_EQ(caller.CallLocalDb(group, kServiceList, L"", vars, dss), 1) << Var(vars, L"ErrorMsg");
  Qz_Dataset* output = dss.GetSafeItem(L"output");
  ASSERT_NE(output, nullptr);
  Qz_Variant first;
  output->GetColumn(0, L"name", first);
  EXPECT_EQ(std::wstring(first.ToString().GetString()), L"svc_customers.cpp");
  std::string entry;
  for (char c : wqb.LastEntry())
    if (c != '\r') entry += c;
  for (const char* line : {"name=Local\n", "PrgmType=Script\n", "svc_forder=lite://Local::\n", "adaptor=ado\n",
                           "module=QzAdoAdp\n", "DBUser=scott\n", "DBPass=s3cret\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line << " in " << entry;
}

// ---------------------------------------------------------------------------
// The bar in a window

class TestHost : public StandInBarHost {
 public:
  // These tests open no document windows and load no protocol modules.
  BOOL CloseAllDocuments() override { return TRUE; }
  void LoadProtocolModules(ProjectRecord*) override {}
  QzProjectList list;
  std::vector<CString> printed;
  int filled = 0;
  FakeProtocol protocol;
  // The execution dialog: the description shown, the answer and its lists.
  std::vector<CString> descriptions;
  int dialogAnswer = IDOK;
  std::vector<std::pair<std::wstring, std::wstring>> dialogVars;
  bool readLayout = false;
  std::wstring shownSets;
  CString filter;
  QzProjectList* GetProjectList() override { return &list; }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
  int AskUser(LPCWSTR, UINT) override { return IDNO; }
  void TreesFilled() override { ++filled; }
  CString GetServiceAdaptorModule(LPCWSTR name) override {
    return CString(name) == L"Local" ? CString(L"WqAdaptTcpTest") : INxdBarHost::GetServiceAdaptorModule(name);
  }
  CString GetServiceAdaptorFolder() override { return ProgramFolder(); }
  Qz_ExprObject* FindProtocolAdaptor(ProjectRecord*, LPCWSTR scheme) override {
    return _wcsicmp(scheme, L"lite") == 0 ? &protocol : nullptr;
  }
  int RunServiceParamDialog(CWnd*, LPCWSTR description, BOOL, Qz_VariableList& vars, Qz_DatasetList& sets) override {
    descriptions.push_back(description);
    if (readLayout) {
      // What the dialog reads from the layout: its input datasets.
      Qz_XmlDOM doc(0);
      if (doc.LoadXML(description))
        for (int i = 0; i < doc.GetRootList().GetCount(); ++i) {
          Qz_DOMElement* root = doc.GetRootList().GetItem(i);
          for (int c = 0; root && c < root->GetChildElementCount(); ++c) {
            Qz_DOMElement* e = root->GetChildElement(c);
            if (CString(e->GetAttrStr(L"io").GetString()).CompareNoCase(L"input") != 0) continue;
            Qz_Dataset ds;
            if (ds.LoadDataXml(e, 1) < 0) continue;
            shownSets += ds.GetId().GetString();
            shownSets += L" ";
            sets.AddDataset(ds);
          }
        }
    }
    for (auto& v : dialogVars) vars.AddStr(v.first.c_str(), v.second.c_str());
    return dialogAnswer;
  }
  int RunServiceFilterDialog(CWnd*, CString& text) override {
    text = filter;
    return IDOK;
  }
};

struct ServiceStand {
  TempFolder folder{L"nxd_svc_bar"};
  RecordingServices services{folder.str()};
  WqbFolder wqb;
  NxdProjectTreeModel model;
  TestHost host;
  CFrameWnd* frame = nullptr;
  HWND hFrame = nullptr;
  CBarProject bar;
  std::filesystem::path project = folder.path() / L"Orders";
  ServiceStand() {
    CNxdTreeView::SetModel(&model);
    frame = new CFrameWnd;
    frame->Create(nullptr, L"Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 400, 560));
    hFrame = frame->m_hWnd;
    bar.SetHost(&host);
    host.protocol.props = LocalProps();
    // The fixture with its gateway group on the test server, a platform
    // server group and a group of a type no route serves.
    modeltest::CopyFixture(project);
    std::string start = ReadText(project / L"start.xml");
    std::string jsp = "http://127.0.0.1:18080/svc/";
    start.replace(start.find(jsp), jsp.size(), "http://127.0.0.1:" + std::to_string(bizsvc::Port()) + "/jsp/");
    // The test server reads streams in UTF-8 only (not the group's euc-kr).
    std::string korean = "CodePage=\"949\" Language=\"ko\" Type=\"JSP\"";
    start.replace(start.find(korean), korean.size(), "CodePage=\"65001\" Language=\"ko\" Type=\"JSP\"");
    std::string more = "<DataGroup Prefix=\"Vq\" Baseurl=\"http://127.0.0.1:" + std::to_string(bizsvc::Port()) +
                       "/vq/grp/\" Type=\"VqServer\"/>\n<DataGroup Prefix=\"Php\" Baseurl=\"http://127.0.0.1:9/\" "
                       "Type=\"PHP\"/>\n</AppGroups>";
    start.replace(start.find("</AppGroups>"), 12, more);
    std::ofstream(project / L"start.xml", std::ios::binary | std::ios::trunc) << start;
    ProjectRecord* record = new ProjectRecord;
    record->m_strName = L"Orders";
    record->m_strStartXml = (project / L"start.xml").wstring().c_str();
    record->m_strDevice = L"PC";
    host.list.Add(record);
  }
  bool Open() {
    if (!bar.m_hWnd) {
      if (!bar.CreateBar(frame)) return false;
      bar.MoveWindow(0, 0, 340, 480);
      bar.ShowWindow(SW_SHOW);
    }
    int before = host.filled;
    return bar.OpenProject(0) == 1 && vqtest::PumpUntil([&] { return host.filled == before + 1; }, kLoadTimeoutMs);
  }
  std::filesystem::path ListFile() { return folder.path() / L"Orders_Svc.xml"; }
  CNxdTreeView* Data() { return bar.GetDataTree(); }
  HTREEITEM Group(LPCWSTR id) { return Data()->FindItem(TVI_ROOT, kExpDataGroup, id, FALSE); }
  HTREEITEM Find(HTREEITEM start, int kind, LPCWSTR text) { return Data()->FindItem(start, kind, text, FALSE); }
  ProjectGroupItem* Record(HTREEITEM group) { return static_cast<ProjectGroupItem*>(Data()->GetItemObject(group)); }
  std::wstring Dump(HTREEITEM parent, int depth) {
    std::wstring out;
    for (HTREEITEM c = Data()->GetChildItem(parent); c; c = Data()->GetSiblingItem(c, FALSE)) {
      if (!out.empty()) out += L" ";
      out += Str(Data()->GetItemText(c)) + L":" + std::to_wstring(Data()->GetItemKind(c));
      if (depth > 1 && Data()->GetChildItem(c)) out += L"[" + Dump(c, depth - 1) + L"]";
    }
    return out;
  }
  ~ServiceStand() {
    bar.CloseProject();
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    CNxdTreeView::SetModel(nullptr);
    AfxDeleteTempMaps();
  }
};

TEST(ServiceBar, ListExecuteLayoutAndReopen) {
  ASSERT_GT(bizsvc::Port(), 0);
  ServiceStand s;
  // A service list file of an earlier session: a gateway service below a folder.
  std::ofstream(s.ListFile()) << "<?xml version=\"1.0\"?>\n<DataGroups ProjectName=\"Orders\">"
                                 "<DataGroup Id=\"Svc\" Type=\"JSP\"><Service Id=\"fld:orders.jsp\"/></DataGroup>"
                                 "<DataGroup Id=\"Vq\" Type=\"VqServer\"><Service Id=\"dbm_svc_get_tablelist\"/>"
                                 "</DataGroup></DataGroups>";
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Dump(s.Group(L"Svc"), 2), L"fld:32[orders.jsp:19]") << "the stored name is shown as it is";

  // The local-database group lists the TCP face's services: the names lose
  // their extension in the tree, the document keeps them whole.
  HTREEITEM local = s.Group(L"Local");
  ASSERT_EQ(s.bar.LoadServiceList(local, s.Record(local), nullptr), 1) << (s.host.printed.empty() ? "" : (LPCSTR)CStringA(s.host.printed.back()));
  EXPECT_EQ(s.Dump(local, 1), L"svc_customers:19 svc_marked:19 svc_orders:19 svc_report:19");
  std::string file = ReadText(s.ListFile());
  EXPECT_NE(file.find("<DataGroup Id=\"Local\" Type=\"LDB\">"), std::string::npos) << file;
  EXPECT_NE(file.find("<Service Id=\"svc_orders.cpp\">"), std::string::npos) << file;

  // Execute: the description is the service's source; Cancel changes nothing.
  HTREEITEM orders = s.Find(local, 19, L"svc_orders");
  ASSERT_NE(orders, nullptr);
  s.host.dialogAnswer = IDCANCEL;
  EXPECT_EQ(s.bar.ExecuteService(orders), 0);
  ASSERT_EQ(s.host.descriptions.size(), 1u);
  EXPECT_EQ(Str(s.host.descriptions[0]), L"SELECT id, name FROM orders WHERE id = :id");
  EXPECT_EQ(s.Data()->GetChildItem(orders), nullptr);
  EXPECT_EQ(ReadText(s.ListFile()), file);
  // OK with the dialog's variable: the answer's dataset, without rows, twice over one "output".
  s.host.dialogAnswer = IDOK;
  s.host.dialogVars = {{L"id", L"1"}};
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(s.bar.ExecuteService(orders), 1) << run;
    EXPECT_EQ(s.Dump(orders, 3), L"output:3[result:4[id:20 name:20]]") << run;
  }
  HTREEITEM result = s.Find(orders, kExpDataset, L"result");
  auto* copy = static_cast<Qz_Dataset*>(s.Data()->GetItemObject(result));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetColCount(), 2);
  EXPECT_EQ(copy->GetRowCount(), 0);

  // A gateway layout: variables, input and output datasets, written with io.
  HTREEITEM jsp = s.Find(s.Group(L"Svc"), 19, L"orders.jsp");
  ASSERT_EQ(s.bar.LoadServiceLayout(jsp), 1);
  EXPECT_EQ(s.Dump(jsp, 3),
            L"variables:8[target:9 gateway:9] input:3[in1:4[id:20] in2:4[name:20]] output:3[out1:4[id:20 total:20]]");
  EXPECT_NE(LastRequest().find("dbm_get_iolayout&target=fld"), std::string::npos) << LastRequest();
  file = ReadText(s.ListFile());
  EXPECT_NE(file.find("id=\"in2\" io=\"input\""), std::string::npos) << file;
  EXPECT_NE(file.find("id=\"out1\" io=\"output\""), std::string::npos) << file;
  // Executing it: the layout call's answer is shown as the service's layout
  // document; Cancel runs nothing and changes nothing.
  s.host.printed.clear();
  s.host.dialogAnswer = IDCANCEL;
  const size_t shown = s.host.descriptions.size();
  const std::wstring treeBefore = s.Dump(jsp, 3);
  EXPECT_EQ(s.bar.ExecuteService(jsp), 0);
  ASSERT_EQ(s.host.descriptions.size(), shown + 1);
  EXPECT_NE(Str(s.host.descriptions.back()).find(L"<var id=\"target\">orders.jsp</var>"), std::wstring::npos);
  EXPECT_TRUE(s.host.printed.empty());
  EXPECT_EQ(s.Dump(jsp, 3), treeBefore);
  s.host.dialogAnswer = IDOK;

  // The platform server's layout: its answer's datasets under "output".
  HTREEITEM tables = s.Find(s.Group(L"Vq"), 19, L"dbm_svc_get_tablelist");
  ASSERT_EQ(s.bar.LoadServiceLayout(tables), 1);
  EXPECT_EQ(s.Dump(tables, 3), L"output:3[list:4[name:20]]");

  // The gateway's list: the whole URL first (the adaptor asks twice), then
  // the URL cut before the group; the server's answer names its list
  // "svclist", so the group stays empty. A failure is printed.
  HTREEITEM svc = s.Group(L"Svc");
  EXPECT_EQ(s.bar.LoadServiceList(svc, s.Record(svc), nullptr), 1)
      << (s.host.printed.empty() ? "" : CStringA(s.host.printed.back()).GetString());
  EXPECT_EQ(LastRequest().find("POST /jsp/default_service?service_id=dbm_svc_get_svclist"), 0u) << LastRequest();
  EXPECT_EQ(s.Data()->GetChildItem(svc), nullptr);
  Control(L"/__failnext?n=2", L"POST");
  size_t before = s.host.printed.size();
  EXPECT_EQ(s.bar.LoadServiceList(svc, s.Record(svc), nullptr), 0);
  EXPECT_EQ(LastRequest().find("POST /default_service?service_id=dbm_svc_get_svclist"), 0u) << LastRequest();
  ASSERT_EQ(s.host.printed.size(), before + 1);
  EXPECT_EQ(Str(s.host.printed.back()).find(L"Fail to get service list: "), 0u) << Str(s.host.printed.back());

  // A type no route serves refreshes to an empty group without a message.
  size_t printed = s.host.printed.size();
  HTREEITEM php = s.Group(L"Php");
  EXPECT_EQ(s.bar.LoadServiceList(php, s.Record(php), nullptr), 1);
  EXPECT_EQ(s.Data()->GetChildItem(php), nullptr);
  EXPECT_EQ(s.host.printed.size(), printed);

  // Refresh (filtered) of the local group: the filter goes to the server
  // as name_filter (the TCP face lists every service regardless).
  s.bar.SelectTab(1);
  s.Data()->SelectSingleItem(local, TRUE, TRUE);
  s.host.filter = L"orders";
  s.bar.SendMessage(WM_COMMAND, ID_NXD_REFRESH_FILTERED);
  EXPECT_EQ(s.Dump(local, 1), L"svc_customers:19 svc_marked:19 svc_orders:19 svc_report:19");

  // Opened again: every list and layout comes back from the file.
  ASSERT_EQ(s.bar.CloseProject(), 1);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Dump(s.Group(L"Local"), 1),
            L"svc_customers.cpp:19 svc_marked.cpp:19 svc_orders.cpp:19 svc_report.cpp:19");
  EXPECT_EQ(s.Dump(s.Group(L"Svc"), 5),
            L"fld:32[orders.jsp:19[variables:8[target:9 gateway:9] input:3[in1:4[id:20] in2:4[name:20]] "
            L"output:3[out1:4[id:20 total:20]]]]")
      << ReadText(s.ListFile());
  EXPECT_EQ(s.Dump(s.Group(L"Vq"), 4), L"dbm_svc_get_tablelist:19[output:3[list:4[name:20]]]");
}

TEST(ServiceBar, FailuresArePrintedAndTheFileIsKept) {
  ASSERT_GT(bizsvc::Port(), 0);
  ServiceStand s;
  ASSERT_TRUE(s.Open());
  HTREEITEM local = s.Group(L"Local");
  ASSERT_EQ(s.bar.LoadServiceList(local, s.Record(local), nullptr), 1);
  std::string before = ReadText(s.ListFile());
  ASSERT_FALSE(before.empty());

  // The server's group fails: printed, the group emptied, the file kept.
  s.host.protocol.props.erase(L"dbpass");
  s.host.printed.clear();
  EXPECT_EQ(s.bar.LoadServiceList(local, s.Record(local), nullptr), 0);
  ASSERT_EQ(s.host.printed.size(), 1u);
  EXPECT_EQ(Str(s.host.printed[0]), L"Fail to get service list: \"dbpass\" property value is not valid.");
  EXPECT_EQ(s.Data()->GetChildItem(local), nullptr);
  EXPECT_EQ(ReadText(s.ListFile()), before);

  // A file that cannot be replaced is left whole; the failure is printed.
  s.host.protocol.props = LocalProps();
  SetFileAttributesW(s.ListFile().wstring().c_str(), FILE_ATTRIBUTE_READONLY);
  s.host.printed.clear();
  EXPECT_EQ(s.bar.LoadServiceList(local, s.Record(local), nullptr), 1);
  SetFileAttributesW(s.ListFile().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadText(s.ListFile()), before);
  ASSERT_EQ(s.host.printed.size(), 1u);
  EXPECT_EQ(Str(s.host.printed[0]).find(L"Fail to save service list: "), 0u) << Str(s.host.printed[0]);

  // A layout request that fails keeps the service's items; the message
  // names the route's error.
  Qz_DOMElement* cache = NxdServiceListFile::FindGroup(s.bar.ServiceDocument(), L"Local");
  ASSERT_NE(cache, nullptr);
  HTREEITEM orders = s.Find(local, 19, L"svc_orders");
  ASSERT_NE(orders, nullptr);
  s.host.printed.clear();
  s.host.protocol.props.erase(L"driver_id");
  EXPECT_EQ(s.bar.LoadServiceLayout(orders), 0);
  ASSERT_EQ(s.host.printed.size(), 1u);
  EXPECT_EQ(Str(s.host.printed[0]), L"Fail to get service layout: \"driver_id\" property value is not valid.");
}

TEST(ServiceBar, TheSmallServiceDialogs) {
  struct Case {
    LPCWSTR caption, text, typed;
    int button;
    int answer;
    LPCWSTR value;
  } cases[] = {{L"Enter Name Filter", nullptr, L"ord", IDOK, IDOK, L"ord"},
               {L"Execute Business Service", L"line one\nline two", L"id=1 name=\"a b\"", IDOK, IDOK,
                L"id=1 name=\"a b\""},
               {L"Execute Business Service", L"text", L"typed", IDCANCEL, IDCANCEL, L"kept"}};
  for (const Case& c : cases) {
    vqtest::WindowQuery q;
    q.caption = c.caption;
    std::wstring shown;
    vqtest::DialogDriver driver(q, [&](HWND dlg) {
      shown = vqtest::WindowText(::GetDlgItem(dlg, 100));
      ::SetDlgItemTextW(dlg, 101, c.typed);
      if (c.text) vqtest::CaptureWindowPng(dlg, std::wstring((LPCWSTR)ProgramFolder()) + L"\\nxd_service_dialog.png");
      ::SendMessageW(dlg, WM_COMMAND, c.button, 0);
    });
    CString value = L"kept";
    EXPECT_EQ(CBarProject::RunServiceTextDialog(nullptr, c.caption, c.text, L"Prompt:", L"OK", value), c.answer);
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(Str(value), c.value) << c.caption;
    if (c.text && c.answer == IDOK) EXPECT_EQ(shown, L"line one\r\nline two");
  }
}

}  // namespace

// A gateway group's service executed as the user does it: the layout answer
// (variables, input and output datasets) becomes the dialog's layout
// document, Execute calls the service itself with the dialog's request, the
// answer's datasets are listed under "output"; a service the server refuses
// prints its error text; a layout without anything stops with a message.
TEST(ServiceBar, ExecuteGatewayServiceSendsTheRequestAndShowsTheAnswer) {
  ASSERT_GT(bizsvc::Port(), 0);
  ServiceStand s;
  std::ofstream(s.ListFile()) << "<?xml version=\"1.0\"?>\n<DataGroups ProjectName=\"Orders\">"
                                 "<DataGroup Id=\"Svc\" Type=\"JSP\"><Service Id=\"echo\"/>"
                                 "<Service Id=\"nosuch\"/><Service Id=\"empty\"/></DataGroup></DataGroups>";
  ASSERT_TRUE(s.Open());
  HTREEITEM echo = s.Find(s.Group(L"Svc"), 19, L"echo");
  ASSERT_NE(echo, nullptr);

  // The layout document handed to the dialog: its variables (the one without
  // an id left out), its input and output datasets with their io.
  s.host.dialogAnswer = IDOK;
  s.host.dialogVars = {{L"target", L"typed"}};
  s.host.readLayout = true;
  ASSERT_EQ(s.bar.ExecuteService(echo), 1) << (s.host.printed.empty() ? "" : (LPCSTR)CStringA(s.host.printed.back()));
  ASSERT_EQ(s.host.descriptions.size(), 1u);
  const std::wstring layout = Str(s.host.descriptions[0]);
  EXPECT_EQ(layout.find(L"<class2>"), 0u) << layout;
  EXPECT_NE(layout.find(L"<var id=\"target\">echo</var><var id=\"gateway\">JSP</var></member_var>"),
            std::wstring::npos)
      << layout;
  EXPECT_EQ(layout.find(L"no id"), std::wstring::npos) << layout;
  EXPECT_EQ(layout.find(L"_orvan_"), std::wstring::npos) << layout;
  EXPECT_NE(layout.find(L"io=\"input\""), std::wstring::npos) << layout;
  EXPECT_NE(layout.find(L"io=\"output\""), std::wstring::npos) << layout;
  EXPECT_EQ(s.host.shownSets, L"in1 in2 ");
  // The request went to the service itself, with the typed variable and the
  // input datasets; the echoed datasets are listed under "output".
  std::string sent = LastRequest();
  EXPECT_EQ(sent.find("POST /jsp/echo.jsp"), 0u) << sent;
  EXPECT_NE(sent.find("typed"), std::string::npos) << sent;
  EXPECT_NE(sent.find("in1"), std::string::npos) << sent;
  EXPECT_NE(sent.find("in2"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("out1"), std::string::npos) << sent;
  EXPECT_EQ(s.Dump(echo, 3), L"output:3[in1:4[id:20] in2:4[name:20]]");
  const std::string file = ReadText(s.ListFile());
  EXPECT_NE(file.find("<Service Id=\"echo\">"), std::string::npos) << file;
  EXPECT_GT(file.find("<Dataset id=\"in2\">"), file.find("<Service Id=\"echo\">")) << file;
  EXPECT_LT(file.find("<Dataset id=\"in2\">"), file.find("<Service Id=\"nosuch\"/>")) << file;

  // The server's error: its text is printed, the tree keeps what it held.
  HTREEITEM nosuch = s.Find(s.Group(L"Svc"), 19, L"nosuch");
  ASSERT_NE(nosuch, nullptr);
  s.host.printed.clear();
  EXPECT_EQ(s.bar.ExecuteService(nosuch), 0);
  ASSERT_EQ(s.host.printed.size(), 1u);
  EXPECT_EQ(Str(s.host.printed[0]), L"Fail to get service layout: Unknown service nosuch (ErrorCode -1)");
  EXPECT_EQ(s.Data()->GetChildItem(nosuch), nullptr);
  EXPECT_EQ(ReadText(s.ListFile()), file);

  // The layout call fails, so the second try calls the service, which the
  // server refuses in its answer: printed, the dialog not shown, nothing
  // changed.
  s.host.printed.clear();
  const size_t before = s.host.descriptions.size();
  Control(L"/__failnext?n=1", L"POST");
  EXPECT_EQ(s.bar.ExecuteService(nosuch), 0);
  ASSERT_EQ(s.host.printed.size(), 1u);
  EXPECT_EQ(Str(s.host.printed[0]), L"Fail to get service layout: Unknown service nosuch (ErrorCode -1)");
  EXPECT_EQ(s.host.descriptions.size(), before);
  EXPECT_EQ(LastRequest().find("POST /jsp/nosuch.jsp"), 0u) << LastRequest();
  EXPECT_EQ(s.Data()->GetChildItem(nosuch), nullptr);
  EXPECT_EQ(ReadText(s.ListFile()), file);

  // A layout answer without variables or datasets: told, the dialog not shown.
  HTREEITEM empty = s.Find(s.Group(L"Svc"), 19, L"empty");
  ASSERT_NE(empty, nullptr);
  s.host.printed.clear();
  const size_t shown = s.host.descriptions.size();
  EXPECT_EQ(s.bar.ExecuteService(empty), 0);
  ASSERT_EQ(s.host.printed.size(), 1u);
  EXPECT_EQ(Str(s.host.printed[0]), L"Fail to get service layout: the answer holds no layout of the service.");
  EXPECT_EQ(s.host.descriptions.size(), shown);
}
