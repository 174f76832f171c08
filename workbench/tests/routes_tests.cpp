// The adaptor binding and the service-call routes, against the recording
// adaptor module FakeWqAdapt320U.dll: which export serves each id on each
// route, the module loaded and freed for every call, the server route's
// checks, the request builders and the readers of an answer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "QzWqAdaptor.h"
#include "ServiceModel.h"
#include "WqbColumnGen.h"
#include "WqbRoutes.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// The name is a bare file name because ResolveModulePath turns away names with a path; the fake
// module must therefore lie in the folder of the test program.
const wchar_t kFake[] = L"FakeWqAdapt320U.dll";

// The call log of the fake module, one vector entry per line.
class CallLog {
 public:
  // Points the fake module at a log file in a folder of its own and drops the result and message
  // overrides. A test that sets them, such as the one answering -7, leaves them set, so this reset
  // is what keeps them out of the next test. Create the log before the first call under test.
  CallLog() : dir_(L"wqb_routes")
  {
    path_ = dir_.File(L"calls.log");
    SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_LOG", path_.c_str());
    SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_RESULT", nullptr);
    SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_ERRMSG", nullptr);
  }
  // Withdraws the log path alone; the other two variables wait for the next constructor.
  ~CallLog() { SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_LOG", nullptr); }
  // Reads the file again at each call, so the result shows the calls made up to that moment. After
  // Clear, and before another module load, the list is empty, which the tests use as proof that
  // nothing was loaded.
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> out;
    std::istringstream in(dir_.Read(L"calls.log"));
    for (std::string line; std::getline(in, line);) {
      // getline splits at the line feed, so a carriage return would stay on the last field and
      // spoil comparisons.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  // The export names of the calls, loads and unloads included.
  std::vector<std::string> Exports() const
  {
    std::vector<std::string> out;
    // The fields of a log line are separated by tabs and the export name comes first. Without a
    // tab, find gives npos and substr takes the whole line.
    for (const std::string& l : Lines()) out.push_back(l.substr(0, l.find('\t')));
    return out;
  }
  // Removes the file instead of emptying it. The result is not looked at, because before the first
  // call there may be no file to delete.
  void Clear() const { DeleteFileW(path_.c_str()); }

 private:
  ScratchFolder dir_;
  std::wstring path_;
};

// Builds an entry that passes the server route's checks: address, port and group are filled, so a
// test that wants a refusal blanks one of them. remote and type decide the route, module names the
// DLL to load.
SERVER_INFO Entry(int remote, const wchar_t* type, const wchar_t* module = kFake)
{
  SERVER_INFO e;
  e.name = L"Ent";
  e.grpname = L"Grp";
  e.ip = L"127.0.0.1";
  e.port = L"7001";
  e.remote = remote;
  e.PrgmType = type;
  EntryModulePath(e) = module;
  return e;
}

// The code page 65001 (UTF-8) and the stream "BIN" are fixed here, and the log checks for
// "cp=65001" and "stream=BIN" depend on them. vars and dss carry the request in and the answer
// out, so a caller needs fresh lists for each request.
int Call(SERVER_INFO& e, const wchar_t* id, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  Qz_WString stream(L"BIN");
  return CallService(&e, 65001, Qz_WString(id), &vars, &dss, &stream);
}


// Columns of the "input" dataset as "name:type:size".
std::vector<std::string> InputColumns(const Qz_DatasetList& dss)
{
  std::vector<std::string> out;
  // A missing dataset gives an empty list, so a comparison with the expected columns fails with a
  // readable difference instead of a crash.
  Qz_Dataset* ds = dss.GetSafeItem(L"input");
  if (!ds) return out;
  for (int c = 0; c < ds->GetNormalColCount(); ++c) {
    const Qz_ColInfo* i = ds->GetColInfo(c);
    out.push_back(Narrow(W(i->GetId())) + ":" + std::to_string(i->GetType()) + ":" + std::to_string(i->GetSize()));
  }
  return out;
}

// Reads the first row of "input" as text. There is no check for a missing dataset here, so call it
// after a builder has filled the list.
std::wstring InputText(const Qz_DatasetList& dss, const wchar_t* col)
{
  Qz_Variant v;
  dss.GetSafeItem(L"input")->GetColumn(0, col, v);
  return W(v.ToString());
}

}  // namespace

// The whole table: 24 ids x the three routes, each call in its own load.
TEST(WqbRoutes, EveryIdOnEveryRoute)
{
  // One id with the export expected on the local, gateway and server route. U stands where a route
  // has no export of its own for the id and hands it to the general UserSvcCall.
  struct Row { const char* id; const char* local; const char* gateway; const char* server; };
  const char* U = "UserSvcCall";
  const Row table[] = {
      {"dbm_svc_get_svclist", "GetSvcList", "GetSvcList", "GetSvcList"},
      {"dbm_svc_get_varinfo", "GetVarInfo", "GetVarInfo", "GetVarInfo"},
      {"dbm_svc_get_tablelist", "GetTableList", "GetTableList", "GetTableList"},
      {"dbm_svc_exec_sql", "ExecSql", "ExecSql", "ExecSql"},
      {"dbm_svc_get_plan", "GetPlan", "GetPlan", "GetPlan"},
      {"dbm_svc_get_collist", "GetColList", "GetColList", "GetColList"},
      {"dbm_svc_get_idxlist", "GetIdxList", "GetIdxList", "GetIdxList"},
      {"dbm_svc_load_svc", U, "GetSvcLoad", "GetSvcLoad"},
      {"dbm_svc_save_svc", U, "GetSvcSave", "GetSvcSave"},
      {"dbm_svc_delete_svc", U, "GetSvcDelete", "GetSvcDelete"},
      {"dbm_svc_get_schemalist", U, "GetSchemaList", U},
      {"dbm_svc_compile", U, "SvcCompile", "SvcCompile"},
      {"dbm_svc_get_msg", U, "GetReturnMsg", "GetReturnMsg"},
      {"bw_cat_list", U, "GetCatalog", U},
      {"bw_cube_list", U, "GetCubes", U},
      {"bw_dim_list", U, "GetDimension", U},
      {"bw_measure_list", U, "GetMeasures", U},
      {"bw_member_list", U, "GetMembers", U},
      {"bw_variable_list", U, "GetVariables", U},
      {"bw_property_list", U, "GetProperties", U},
      {"bw_hry_list", U, "GetHierarchies", U},
      {"bw_level_list", U, "GetLevel", U},
      {"r3_func_list", U, "GetFuncList", U},
      {"r3_param_list", U, "GetParamList", U},
      {"my_own_service", U, U, U},
  };
  // The table below has 25 rows: the 24 known ids and my_own_service, an unknown id that must
  // reach UserSvcCall on each route. An id added to the routes changes this count and needs a row
  // of its own.
  ASSERT_EQ(24, RouteIdCount());
  CallLog log;
  // The index is the route number of the loop: 0 local, 1 gateway, 2 server. The choice of the
  // expected export further down relies on the same order.
  SERVER_INFO entries[3] = {Entry(0, L"C++"), Entry(1, L"JSP"), Entry(1, L"C++")};
  for (const Row& row : table) {
    for (int route = 0; route < 3; ++route) {
      // The second pass sends the id in capitals: DBM_SVC_EXEC_SQL must reach ExecSql just as
      // dbm_svc_exec_sql does, so ids are matched without regard to case.
      for (int upper = 0; upper < 2; ++upper) {
        std::string id = row.id;
        if (upper)
          for (char& ch : id) ch = (char)toupper((unsigned char)ch);
        std::wstring wid(id.begin(), id.end());
        // The log is emptied per call; otherwise the count of three lines and the fixed positions
        // 0, 1 and 2 would not hold.
        log.Clear();
        Qz_VariableList vars;
        Qz_DatasetList dss;
        vars.AddStr(L"X", L"1");
        EXPECT_EQ(0, Call(entries[route], wid.c_str(), vars, dss));
        const char* expect = route == 0 ? row.local : route == 1 ? row.gateway : row.server;
        std::vector<std::string> calls = log.Exports();
        // An ASSERT, because the lines after it index the three entries and would read past the
        // end of a shorter log.
        ASSERT_EQ(3u, calls.size()) << id << " route " << route;
        EXPECT_EQ("<load>", calls[0]);
        EXPECT_EQ(expect, calls[1]) << id << " route " << route;
        EXPECT_EQ("<unload>", calls[2]) << "the module is freed after every call";
        std::string line = log.Lines()[1];
        // The general export has to be told which service is meant, so its log line must carry the
        // id, and in the spelling of the caller: the capitals of the second pass are not folded on
        // the way.
        if (std::string(expect) == U) {
          EXPECT_NE(std::string::npos, line.find("\tid=" + id + "\t")) << line;
        }
        EXPECT_NE(std::string::npos, line.find("\tcp=65001\tstream=BIN\tvars=X=")) << line;
        // The answer replaced the caller's lists.
        Qz_Dataset* out = dss.GetSafeItem(L"output");
        ASSERT_NE(nullptr, out);
        Qz_Variant v;
        // Without a canned answer the fake module returns an "output" dataset that names the
        // export called. This confirms the export through the returned data, independently of the
        // log.
        out->GetColumn(0, L"export", v);
        EXPECT_EQ(expect, Narrow(W(v.ToString())));
      }
    }
  }
}

TEST(WqbRoutes, RouteChoice)
{
  // With remote 0 the type does not matter. A remote entry goes to the gateway for "ASP" or "JSP"
  // in exactly this spelling; "asp", another word or an empty type takes the server route.
  struct Case { int remote; const wchar_t* type; int route; };
  const Case cases[] = {{0, L"ASP", kRouteLocal}, {0, L"C++", kRouteLocal}, {1, L"ASP", kRouteGateway},
                        {1, L"JSP", kRouteGateway}, {1, L"asp", kRouteServer}, {1, L"Script", kRouteServer},
                        {1, L"", kRouteServer}};
  for (const Case& c : cases) {
    SERVER_INFO e = Entry(c.remote, c.type);
    EXPECT_EQ(c.route, ChooseRoute(e)) << c.remote << " " << Narrow(c.type);
  }
}

TEST(WqbRoutes, MissingOrUnsafeModuleCallsNothing)
{
  CallLog log;
  // An empty name, a name without a file, and three spellings that contain a path: through the
  // parent folder, relative to the current directory of drive C, and with a forward slash. Each
  // must end in -1 before a module is loaded.
  const wchar_t* modules[] = {L"", L"NoSuchAdaptor320U.DLL", L"..\\tests\\FakeWqAdapt320U.dll",
                              L"C:FakeWqAdapt320U.dll", L"sub/FakeWqAdapt320U.dll"};
  for (const wchar_t* module : modules) {
    // One id with an export of its own, the save, and an unknown id, so that the refusal is seen
    // on each way of choosing an export.
    for (const wchar_t* id : {L"dbm_svc_get_svclist", L"dbm_svc_save_svc", L"anything"}) {
      RecordingSink sink;
      log.Clear();
      // The entry has address, port and group, so the -1 cannot come from the server route's
      // checks and no message box hides the real reason.
      SERVER_INFO e = Entry(1, L"C++", module);
      Qz_VariableList vars;
      Qz_DatasetList dss;
      EXPECT_EQ(-1, Call(e, id, vars, dss)) << Narrow(module) << " " << Narrow(id);
      EXPECT_TRUE(log.Lines().empty()) << Narrow(module);
      // Of these ids the save alone writes a line about the missing module; for the other two the
      // return value is the whole report.
      bool save = std::wstring(id) == L"dbm_svc_save_svc";
      ASSERT_EQ(save ? 1u : 0u, sink.lines.size());
      if (save) {
        EXPECT_EQ(L"adaptor module not found", sink.lines[0]);
      }
    }
  }
  // The full path of the same module is refused as well: only plain names.
  EXPECT_TRUE(W(QzWqAdaptor::ResolveModulePath((ExeFolder() + L"\\" + kFake).c_str())).empty());
  // The counterpart of the refusal above: the same file, given by its plain name, resolves to that
  // very path, so the full path was not refused for want of a file.
  EXPECT_EQ(ExeFolder() + L"\\" + kFake, W(QzWqAdaptor::ResolveModulePath(kFake)));
}

// A module of the entry's name in the current directory is never loaded:
// only the program folder counts.
TEST(WqbRoutes, PlantedModuleInTheCurrentDirectoryIsNotLoaded)
{
  // planted holds a copy of the fake module and becomes the current directory; program stays empty
  // and becomes the module folder. A correct Load therefore finds nothing. The copy has a name of
  // its own, so a fake module already in the process could not stand in for it.
  ScratchFolder planted(L"wqb_planted"), program(L"wqb_program");
  std::wstring fake = ExeFolder() + L"\\" + kFake;
  ASSERT_TRUE(CopyFileW(fake.c_str(), planted.File(L"Planted320U.dll").c_str(), FALSE));
  wchar_t cwd[MAX_PATH] = {0};
  // The current directory and the module folder belong to the whole process. Both are put back
  // before the results are checked, since other tests load the fake module from the program
  // folder.
  GetCurrentDirectoryW(MAX_PATH, cwd);
  SetCurrentDirectoryW(planted.Path().c_str());
  QzWqAdaptor::SetModuleFolder(program.Path().c_str());
  QzWqAdaptor a;
  // Load comes before the control: once the control has brought the module into the process, a
  // lookup by bare name could find it there whatever the folder.
  int loaded = a.Load(L"Planted320U.dll");
  HMODULE control = LoadLibraryW(L"Planted320U.dll");  // what a bare name would have found
  SetCurrentDirectoryW(cwd);
  QzWqAdaptor::SetModuleFolder(nullptr);
  EXPECT_EQ(-1, loaded);
  EXPECT_NE(nullptr, control) << "the planted module is there to be found by a bare name";
  // Windows does not delete the file of a loaded module, so the control is freed before the
  // planted folder goes out of scope.
  if (control) FreeLibrary(control);
  a.Unload();
}

TEST(WqbRoutes, CannedAnswersOfTheFakeModule)
{
  CallLog log;
  ScratchFolder fixtures(L"wqb_fixtures");
  // Writes a dataset of one column and one row as an XML answer. The file name decides which call
  // it answers: the export name for an id with its own export, as GetSvcList.xml, or the service
  // id for a call through UserSvcCall, as my_service.xml.
  auto put = [&](const wchar_t* name, const wchar_t* column, const wchar_t* value) {
    Qz_Dataset ds(65001);
    ds.SetId(L"canned");
    ds.AddColumn(column, 1, 80);
    ds.SetColumn(ds.AppendRow(), 0, value);
    Qz_Buffer bytes;
    ds.SaveDataXml(bytes, 1, 1, 1, 0);
    Qz_File::WriteFile(fixtures.File(name).c_str(), bytes);
  };
  put(L"GetSvcList.xml", L"name", L"SvcA.cpp");
  put(L"my_service.xml", L"answer", L"42");
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", fixtures.Path().c_str());
  struct Case { const wchar_t* id; const wchar_t* column; const wchar_t* value; };
  // The third id has no file in the folder, so the module falls back to its usual answer, which
  // names the export.
  const Case cases[] = {{L"dbm_svc_get_svclist", L"name", L"SvcA.cpp"},
                        {L"my_service", L"answer", L"42"},
                        {L"other_service", L"export", L"UserSvcCall"}};
  for (const Case& c : cases) {
    SERVER_INFO e = Entry(1, L"C++");
    Qz_VariableList vars;
    Qz_DatasetList dss;
    EXPECT_EQ(0, Call(e, c.id, vars, dss));
    Qz_Dataset* out = dss.GetSafeItem(L"output");
    ASSERT_NE(nullptr, out) << Narrow(c.id);
    Qz_Variant v;
    out->GetColumn(0, c.column, v);
    EXPECT_EQ(c.value, W(v.ToString())) << Narrow(c.id);
  }
  // CallLog does not reset this variable; left set, it would point later tests at the canned
  // answers.
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", nullptr);
}

// The column generator asks a local entry by the local route; a column the
// server answers without a name is not listed, and a pick takes the listed
// column, not the row at the list's index.
TEST(WqbRoutes, TheColumnGeneratorListsTheNamedColumnsOfALocalAnswer)
{
  CallLog log;
  ScratchFolder fixtures(L"wqb_varinfo");
  Qz_Dataset ds(65001);
  ds.SetId(L"canned");
  for (const wchar_t* c : {L"VAR_NAME", L"VAR_TYPE", L"VAR_LEN"}) ds.AddColumn(c, 1, 80);
  // The middle row has no name and must drop out of the offered list: a gets index 0 and b index
  // 1, while index 1 of the rows themselves is the unnamed STRING column.
  const wchar_t* rows[][3] = {{L"a", L"INT", L"10"}, {L"", L"STRING", L"1"}, {L"b", L"DATE", L"8"}};
  for (auto& row : rows) {
    const int r = ds.AppendRow();
    for (int c = 0; c < 3; ++c) ds.SetColumn(r, c, row[c]);
  }
  Qz_Buffer bytes;
  ds.SaveDataXml(bytes, 1, 1, 1, 0);
  Qz_File::WriteFile(fixtures.File(L"GetVarInfo.xml").c_str(), bytes);
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", fixtures.Path().c_str());
  ServiceModel model;
  // GetColumns looks up the variable by its id q. As its type is Sql, the columns are asked from
  // the server for the statement in value.
  auto sql = std::make_unique<ServiceVariable>();
  sql->id = L"q";
  sql->type = L"Sql";
  sql->value = L"SELECT a, b FROM t";
  model.variables.push_back(std::move(sql));
  // remote 0 is enough for the local route, so the type can stay empty.
  SERVER_INFO e = Entry(0, L"");
  ColumnGenerator gen(65001, L"BIN");
  gen.Init(model, L"");
  EXPECT_EQ(0, gen.GetColumns(&e, model, L"q"));
  // Withdrawn before the next ASSERT, which may leave the test early and would otherwise leave the
  // variable set.
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", nullptr);
  ASSERT_EQ(2, gen.OfferedCount());
  EXPECT_EQ("b", Narrow(W(gen.OfferedName(1))));
  // Index 1 of the offered list must give b, DATE, 8. Had the pick used the row index, the result
  // would be the unnamed row with STRING and 1.
  EXPECT_EQ(1, gen.Pick({1}));
  EXPECT_EQ("b", Narrow(W(gen.PickedName(0))));
  EXPECT_EQ("DATE", Narrow(W(gen.PickedType(0))));
  EXPECT_EQ("8", Narrow(W(gen.PickedSize(0))));
  bool local = false;
  // Looks through the whole log instead of at a fixed line, since the lines for load and unload
  // stand in it too.
  for (const std::string& line : log.Lines()) local = local || line.find("GetVarInfo") != std::string::npos;
  EXPECT_TRUE(local) << "not asked";
}

TEST(WqbRoutes, ExportResultAndAnswerPassUnchanged)
{
  CallLog log;
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_RESULT", L"-7");
  // The doubled backslash puts a backslash and an n into the environment, not a line break; the
  // fake module turns the pair into breaks, which gives the three message lines expected below.
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_ERRMSG", L"first\\nsecond\\nthird");
  SERVER_INFO e = Entry(1, L"ASP");
  Qz_VariableList vars;
  Qz_DatasetList dss;
  // The code of the export comes back as it is; -7 is not folded into the -1 used when no module
  // could be called.
  EXPECT_EQ(-7, Call(e, L"dbm_svc_compile", vars, dss));
  int code = 0;
  Qz_WString message;
  GetErrorInfo(&vars, code, message);
  EXPECT_EQ(-7, code);
  // Of a message with several lines GetErrorInfo gives the last one, here "third".
  EXPECT_EQ(L"third", W(message));
  RecordingSink sink;
  // Added after the call because the answer replaces the caller's list; added before, the password
  // would not be there to be left out of the print.
  vars.AddStr(L"DBPass", L"secret");
  PrintVariables(vars);
  std::vector<std::wstring> expect = {L"ErrorCode: -7", L"ErrorMsg [1]: first", L"ErrorMsg [2]: second",
                                      L"ErrorMsg [3]: third"};
  EXPECT_EQ(expect, sink.lines) << "a password is never printed";
}

TEST(WqbRoutes, ServerRouteChecksBeforeLoading)
{
  struct Case { const wchar_t *ip, *port, *group, *id; const wchar_t* box; };
  // The first case lacks port, group and id at once and still gets the address message, so that
  // check comes first. The other cases lack one value each, and group and service messages show
  // the offending text between brackets.
  const Case cases[] = {
      {L"127.0.0.1", L"", L"", L"", L"Server IP or Port No. is not specified."},
      {L"", L"7001", L"G", L"x", L"Server IP or Port No. is not specified."},
      {L"127.0.0.1", L"7001", L"", L"x", L"[WQB320-0503] Invalid group name. []"},
      {L"127.0.0.1", L"7001", L"G", L"", L"[WQB320-0505] Invalid service name. []"},
  };
  CallLog log;
  for (const Case& c : cases) {
    RecordingSink sink;
    log.Clear();
    SERVER_INFO e = Entry(1, L"C++");
    e.ip = c.ip;
    e.port = c.port;
    e.grpname = c.group;
    Qz_VariableList vars;
    Qz_DatasetList dss;
    EXPECT_EQ(-1, Call(e, c.id, vars, dss));
    // An ASSERT, because the next line reads the first box. The refusal is told in exactly one box
    // and leaves no trace in the log.
    ASSERT_EQ(1u, sink.boxes.size());
    EXPECT_EQ(c.box, sink.boxes[0]);
    EXPECT_TRUE(log.Lines().empty());
  }
  // The gateway and local routes make no such checks.
  for (int remote : {0, 1}) {
    RecordingSink sink;
    log.Clear();
    // The type JSP with remote 0 takes the local route and with remote 1 the gateway. Address,
    // group and id are blank here, and the call still goes through.
    SERVER_INFO e = Entry(remote, L"JSP");
    e.ip.Empty();
    e.grpname.Empty();
    Qz_VariableList vars;
    Qz_DatasetList dss;
    EXPECT_EQ(0, Call(e, L"", vars, dss));
    EXPECT_TRUE(sink.boxes.empty());
    // Three lines are one full call: load, export and unload.
    EXPECT_EQ(3u, log.Lines().size());
  }
}

TEST(WqbRoutes, InformationExportsKeepTheModuleUntilUnload)
{
  CallLog log;
  std::wstring full = ExeFolder() + L"\\" + kFake;
  // The later checks read the module's presence in the process, so nothing else may hold it at the
  // start; a module left loaded by an earlier test stops this one here.
  ASSERT_EQ(nullptr, GetModuleHandleW(full.c_str()));
  // The binding is used directly, not through CallService, which would free the module after one
  // call. Here Load, several exports and Unload are separate steps.
  QzWqAdaptor a;
  ASSERT_EQ(0, a.Load(kFake));
  Qz_WString info, display;
  EXPECT_EQ(0, a.GetAdaptorInfo(info));
  EXPECT_EQ(0, a.GetDisplayInfo(display));
  // GetModuleHandleW does not add a reference, so asking does not itself keep the module loaded.
  EXPECT_NE(nullptr, GetModuleHandleW(full.c_str())) << "still loaded after the information exports";
  EXPECT_EQ(L"Name,Server Ip,Port,Group", W(info));
  EXPECT_EQ(L"Name,Group", W(display));
  a.Unload();
  EXPECT_EQ(nullptr, GetModuleHandleW(full.c_str()));
  EXPECT_EQ(0, a.IsLoaded()) << "a freed module is not called again";
  // Load and unload were logged as well; they are removed so that an empty log afterwards means
  // the refused call reached no export.
  log.Clear();
  Qz_VariableList vars;
  Qz_DatasetList dss;
  Qz_WString stream(L"BIN");
  // With no module loaded a service export returns -1. The null entry is of no consequence because
  // the call stops before the module.
  EXPECT_EQ(-1, a.GetSvcList(nullptr, 65001, &vars, &dss, &stream));
  EXPECT_TRUE(log.Lines().empty());
  {
    // Unload is deliberately not called; the destructor at the closing brace has to free the
    // module.
    QzWqAdaptor dropped;
    ASSERT_EQ(0, dropped.Load(kFake));
    EXPECT_EQ(0, dropped.GetAdaptorInfo(info));
  }
  EXPECT_EQ(nullptr, GetModuleHandleW(full.c_str())) << "a binding that goes frees its module";
  QzWqAdaptor none;
  EXPECT_EQ(-1, none.Load(L"Missing320U.DLL"));
  Qz_WString kept(L"kept");
  // With no module the information exports differ from the service exports: they return 0, not -1,
  // and leave the caller's text as it was.
  EXPECT_EQ(0, none.GetAdaptorInfo(kept));
  EXPECT_EQ(L"kept", W(kept));
}

TEST(WqbRoutes, LoadingAgainHoldsOneModule)
{
  std::wstring full = ExeFolder() + L"\\" + kFake;
  ASSERT_EQ(nullptr, GetModuleHandleW(full.c_str()));
  QzWqAdaptor a;
  ASSERT_EQ(0, a.Load(kFake));
  // Windows counts the references to a module. Had the second Load kept the first reference, the
  // single Unload below would lower the count from 2 to 1 and the module would stay in the
  // process.
  ASSERT_EQ(0, a.Load(kFake));
  Qz_WString info;
  EXPECT_EQ(0, a.GetAdaptorInfo(info));
  EXPECT_EQ(L"Name,Server Ip,Port,Group", W(info)) << "the module loaded again answers";
  a.Unload();
  EXPECT_EQ(nullptr, GetModuleHandleW(full.c_str())) << "one unload frees a module loaded twice";
  // A load that fails frees the module held before: nothing stale is called.
  ASSERT_EQ(0, a.Load(kFake));
  EXPECT_EQ(-1, a.Load(L"Missing320U.DLL"));
  // The binding does not fall back to the module it held before a failed load; it ends up with
  // none.
  EXPECT_EQ(0, a.IsLoaded());
  EXPECT_EQ(nullptr, GetModuleHandleW(full.c_str()));
  ASSERT_EQ(0, a.Load(kFake));
  // A name refused for its path has the same effect as a file that is not found: the module held
  // before is freed.
  EXPECT_EQ(-1, a.Load(L"..\\x.dll"));
  EXPECT_EQ(nullptr, GetModuleHandleW(full.c_str()));
}

TEST(WqbRoutes, RequestBuilders)
{
  // Three entries for the builders: one for the server route, a gateway, and "asp" in lower case,
  // which must be treated like the first because the gateway types are compared with case.
  SERVER_INFO other = Entry(1, L"C++");
  SERVER_INFO gateway = Entry(1, L"JSP");
  SERVER_INFO lowerAsp = Entry(1, L"asp");
  ServiceModel model;
  model.className = L"CBase";
  struct Case {
    const char* name;
    std::function<void(Qz_DatasetList&)> build;
    std::vector<std::string> columns;
  };
  // The expected columns stand in the order in which the builder adds them; for a gateway the
  // group comes last. A statement column is one wider than its text: "select 1" has 8 characters
  // and gives 9, "select 22" has 9 and gives 10. The value column has type 9 on the server route
  // and type 1 for a gateway.
  const Case cases[] = {
      {"name", [&](Qz_DatasetList& d) { BuildNameRequest(&other, L"S1", &d); }, {"name:1:80"}},
      {"name gw", [&](Qz_DatasetList& d) { BuildNameRequest(&gateway, L"S1", &d); }, {"name:1:80", "group:1:80"}},
      {"name asp lower", [&](Qz_DatasetList& d) { BuildNameRequest(&lowerAsp, L"S1", &d); }, {"name:1:80"}},
      {"value", [&](Qz_DatasetList& d) { BuildNameValueRequest(&other, L"S1", L"AB", &d); }, {"name:1:80", "value:9:1024"}},
      {"value gw", [&](Qz_DatasetList& d) { BuildNameValueRequest(&gateway, L"S1", L"AB", &d); },
       {"name:1:80", "value:1:1024", "group:1:80"}},
      {"service", [&](Qz_DatasetList& d) { BuildServiceNameRequest(&other, &model, L"S1", &d); }, {"SERVICENAME:1:80"}},
      {"service gw", [&](Qz_DatasetList& d) { BuildServiceNameRequest(&gateway, &model, L"S1", &d); },
       {"SERVICENAME:1:80", "classname:1:80", "group:1:80"}},
      {"sql", [&](Qz_DatasetList& d) { BuildSqlRequest(&other, L"select 1", &d); }, {"SQLSTMT:1:9"}},
      {"sql gw", [&](Qz_DatasetList& d) { BuildSqlRequest(&gateway, L"select 1", &d); }, {"SQLSTMT:1:9", "group:1:80"}},
      {"table gw", [&](Qz_DatasetList& d) { BuildTableRequest(&gateway, L"T", &d); }, {"TBLNAME:1:80", "group:1:80"}},
      {"plain sql", [&](Qz_DatasetList& d) { BuildPlainSqlRequest(L"select 22", &d); }, {"SQLSTMT:1:10"}},
      {"group", [&](Qz_DatasetList& d) { BuildGroupRequest(L"G9", &d); }, {"group:1:80"}},
      {"entry group", [&](Qz_DatasetList& d) { BuildEntryGroupRequest(&other, &d); }, {"group:1:80"}},
  };
  for (const Case& c : cases) {
    Qz_DatasetList dss;
    // A dataset under another id plays the leftover of an earlier request; if a builder kept it,
    // the count would be 2.
    Qz_Dataset old;
    old.SetId(L"stale");
    dss.AddDataset(old, L"stale");
    c.build(dss);
    EXPECT_EQ(1, dss.Count()) << c.name << ": the list is emptied first";
    EXPECT_EQ(c.columns, InputColumns(dss)) << c.name;
    EXPECT_EQ(1, dss.GetSafeItem(L"input")->GetRowCount()) << c.name;
  }
  // One list serves the following builders in turn, which works because each starts by emptying
  // it.
  Qz_DatasetList dss;
  BuildServiceNameRequest(&gateway, &model, L"S1", &dss);
  EXPECT_EQ(L"CBase", InputText(dss, L"classname"));
  // The group sent to a gateway is the entry's name, "Ent", and not its grpname, "Grp".
  EXPECT_EQ(L"Ent", InputText(dss, L"group"));
  BuildGroupRequest(L"G9", &dss);
  EXPECT_EQ(L"G9", InputText(dss, L"group"));
  // The stored text travels as the bytes of the application code page.
  BuildNameValueRequest(&other, L"S1", L"A\u00e9\u4e2d", &dss);
  Qz_Variant v;
  dss.GetSafeItem(L"input")->GetColumn(0, L"value", v);
  Qz_Buffer b = v.ToBuffer();
  // In UTF-8 the A is one byte, the second character two and the third three, so six bytes are
  // expected. The comparison by length also shows that no closing zero is sent.
  EXPECT_EQ(std::string("A\xc3\xa9\xe4\xb8\xad"), std::string(b.GetData(), b.GetLength()));
}

TEST(WqbRoutes, AnswerReaders)
{
  Qz_VariableList vars;
  // Code and message start with values of their own to show that GetErrorInfo resets both when the
  // list holds neither variable.
  int code = 5;
  Qz_WString message(L"x");
  GetErrorInfo(&vars, code, message);
  EXPECT_EQ(0, code);
  EXPECT_TRUE(message.IsEmpty());
  vars.AddStr(L"ErrorCode", L"-12");
  vars.AddStr(L"ErrorMsg", L"only line");
  vars.AddStr(L"__ReqNo__", L"41");
  GetErrorInfo(&vars, code, message);
  EXPECT_EQ(-12, code);
  EXPECT_EQ(L"only line", W(message));
  // Both texts are set beforehand: the request number is overwritten by the one in the list, and
  // the listener, which the list does not hold, is emptied.
  Qz_WString req(L"r"), listener(L"l");
  GetListenerInfo(&vars, req, listener);
  EXPECT_EQ(L"41", W(req));
  EXPECT_TRUE(listener.IsEmpty());

  Qz_VariableList lines;
  vars.AddStr(L"Two", L"a\nb");
  SplitVariableLines(vars, lines);
  // ErrorCode, ErrorMsg and __ReqNo__ have one line each and keep their names at 0 to 2. Two has
  // two lines and becomes "Two [1]" at 3 and "Two [2]" at 4, so the number is added only when a
  // value is split.
  ASSERT_EQ(5, lines.Count());
  EXPECT_EQ(L"ErrorMsg", W(lines.Id(1)));
  EXPECT_EQ(L"Two [1]", W(lines.Id(3)));
  EXPECT_EQ(L"b", W(lines.GetSafeItem(4).ToString()));
  EXPECT_EQ(L"Two [2]", W(lines.Id(4)));
}

TEST(WqbRoutes, VariableListFromTypedRows)
{
  struct Case { const wchar_t *type, *value; int vtype; const wchar_t* text; };
  // Type names match in any case. A number is read up to its first other character, so 7x gives 7.
  // [NULL] gives an empty variable whatever the type, and an unknown type is kept as a string. A
  // null text means the text form is not compared.
  const Case cases[] = {
      {L"STRING", L"abc", QZ_VT_STRING, L"abc"},  {L"int", L"42", QZ_VT_INT, L"42"},
      {L"INTEGER", L"-3", QZ_VT_INT, L"-3"},     {L"Number", L"7x", QZ_VT_INT, L"7"},
      {L"DECIMAL", L"2.5", QZ_VT_DOUBLE, nullptr}, {L"DATE", L"2024-01-31", QZ_VT_DATE, nullptr},
      {L"CURRENCY", L"1.25", QZ_VT_CURRENCY, nullptr}, {L"BLOB", L"AB", QZ_VT_BINARY, nullptr},
      {L"INT", L"[NULL]", QZ_VT_EMPTY, L""},     {L"STRING", L"[null]", QZ_VT_EMPTY, L""},
      {L"whatever", L"t", QZ_VT_STRING, L"t"},
  };
  Qz_PtrList rows;
  // The vector has its full size from the start, because rows keeps pointers to its elements;
  // growing it later would move them and leave the pointers dangling.
  std::vector<ExecVarItem> items(sizeof(cases) / sizeof(cases[0]));
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].name.Format(L"v%d", (int)i);
    items[i].type = cases[i].type;
    items[i].value = cases[i].value;
    rows.Add(&items[i]);
  }
  Qz_VariableList out;
  // A variable from before the call; the count below shows that MakeVariableList empties the list
  // instead of adding to it.
  out.AddStr(L"old", L"gone");
  MakeVariableList(rows, out);
  ASSERT_EQ((int)items.size(), out.Count());
  for (size_t i = 0; i < items.size(); ++i) {
    // Row i must become variable i, so the order of the rows is kept.
    const Qz_Variant& v = out.GetSafeItem((int)i);
    EXPECT_EQ(cases[i].vtype, v.GetType()) << i;
    if (cases[i].text) {
      EXPECT_EQ(cases[i].text, W(v.ToString())) << i;
    }
  }
  EXPECT_DOUBLE_EQ(2.5, out.GetSafeItem(4).ToDouble());
  EXPECT_EQ(2024, out.GetSafeItem(5).ToDateTime().GetYear());
  Qz_Buffer b = out.GetSafeItem(7).ToBuffer();
  // A BLOB takes the characters as they lie in memory, two bytes each: 41 00 42 00 for AB. That
  // differs from the value request, which converts to the code page. The length 4 is given because
  // the literal would otherwise end at its first zero byte.
  EXPECT_EQ(std::string("A\0B\0", 4), std::string(b.GetData(), b.GetLength()));
}
