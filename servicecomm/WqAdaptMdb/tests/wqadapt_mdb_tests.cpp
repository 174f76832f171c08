// The local service adaptor module, loaded from the program folder as the
// designer loads it and called through its exports: a folder of services
// over an SQLite file made here, and a PostgreSQL server of the test's own
// reached with a protected password.
#include <windows.h>
#include <gtest/gtest.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzResult.h>
#include <qzwqinfo/WQConfig.h>

#include <AdaptorTestUtil.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using adaptortest::ProgramFolder;

// Both signatures are kept by hand in step with the module's exports. GetProcAddress gives an
// untyped address, so the compiler cannot notice a difference. NamedExport has the service name as
// an extra third argument.
typedef int (*FixedExport)(SERVER_INFO*, UINT, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);
typedef int (*NamedExport)(SERVER_INFO*, UINT, Qz_WString&, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);

// One run creates the table if needed, inserts a row from the caller's variables "n" and "s", then
// selects all rows into the output dataset "sel". IF NOT EXISTS lets the service run again on the
// same database.
const char kService[] =
    "<?xml version=\"1.0\"?>\n<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n"
    "<dataset id=\"sel\" io=\"OUTPUT\"/>\n<member_var>\n"
    "<var id=\"mk\" type=\"Sql\">CREATE TABLE IF NOT EXISTS t(n INTEGER, s TEXT)</var>\n"
    "<var id=\"ins\" type=\"Sql\">INSERT INTO t VALUES (:n, :s)</var>\n"
    "<var id=\"sel\" type=\"Sql\">SELECT n, s FROM t ORDER BY n</var>\n"
    "</member_var></class2>\n";

std::wstring Cell(const Qz_Dataset* ds, int row, const wchar_t* col) {
  Qz_Variant v;
  ds->GetColumn(row, col, v);
  return v.ToString().GetString();
}

// Test messages are narrow streams, so wide text is converted before it is printed or searched.
std::string Utf8(const Qz_WString& w) {
  Qz_AString a;
  w.ToAString(a, CP_UTF8);
  return a.GetString();
}

// GoogleTest builds a new fixture for each test, so the entry and both lists start fresh. Within a
// test the lists carry over from call to call and must be emptied by hand.
class WqAdaptMdbTest : public testing::Test {
 protected:
  void SetUp() override {
    // With the altered search path and a full file name, Windows looks for the module's own
    // dependencies beside the module, not beside the test program.
    module = LoadLibraryExW((ProgramFolder() + L"WqAdaptMdb320U.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module);
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    folder = std::filesystem::path(tmp) / L"wqadapt_mdb";
    // Clears what an interrupted run left behind; an old data.db would add rows to the counts
    // below. The folder name is fixed, so two runs at the same time would disturb each other.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / L"fill.xml", std::ios::binary) << kService;
    // A file that is no service, so that the expected list count of 1 also shows that it is passed
    // over.
    std::ofstream(folder / L"notes.txt") << "not a service";
    entry.svc_forder = folder.wstring().c_str();
    entry.connection_str = L"data.db";
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so the module may be null here.
    if (module) FreeLibrary(module);
    // The error_code overload reports a failed removal instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Answers the export's own result, or -99 when the export is not found, which no test can
  // mistake for the module's -1. 65001 is the UTF-8 code page.
  int Fixed(const char* name) {
    auto f = reinterpret_cast<FixedExport>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    Qz_WString stream(L"Xml");
    return f ? f(&entry, 65001, vars, dss, stream) : -99;
  }
  int Call(const wchar_t* service) {
    auto f = reinterpret_cast<NamedExport>(reinterpret_cast<void*>(GetProcAddress(module, "UserSvcCall")));
    Qz_WString name(service), stream(L"Xml");
    return f ? f(&entry, 65001, name, vars, dss, stream) : -99;
  }
  // The dataset the designer's route adds to address a service.
  void Address(const wchar_t* service) {
    // The adaptor reads only "name" of the first row and removes this dataset before the service
    // runs. The call must therefore be addressed anew each time.
    Qz_Dataset input;
    input.AddColumn(L"group", 1, 80);
    input.AddColumn(L"name", 1, 80);
    int row = input.AppendRow();
    input.SetColumn(row, 0, L"Local");
    input.SetColumn(row, 1, service);
    dss.AddDataset(input, L"input");
  }

  HMODULE module = nullptr;
  std::filesystem::path folder;
  SERVER_INFO entry;
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

TEST_F(WqAdaptMdbTest, ListsLoadsAndRunsTheFolderServices) {
  Address(L"");
  ASSERT_EQ(0, Fixed("GetSvcList"));
  ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
  ASSERT_EQ(1, dss.GetSafeItem(L"output")->GetRowCount());
  EXPECT_EQ(L"fill", Cell(dss.GetSafeItem(L"output"), 0, L"name"));

  // The list call left its own "output" behind. Without this clearing, the load's check could pass
  // on the old dataset.
  vars.RemoveAll();
  dss.RemoveAll();
  Address(L"fill");
  ASSERT_EQ(0, Fixed("GetSvcLoad")) << Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
  Qz_Variant value;
  ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
  dss.GetSafeItem(L"output")->GetColumn(0, L"value", value);
  EXPECT_EQ(std::string(kService), std::string(value.ToBuffer().GetData(), value.ToBuffer().GetLength()));

  // The rows go in as 2, then 1, in separate calls. The select orders by n, so row 0 must be "row
  // 1" and row 1 must hold 2, which also shows that the database lasts between calls.
  for (int n : {2, 1}) {
    vars.RemoveAll();
    dss.RemoveAll();
    Address(L"fill");
    vars.AddInt(L"n", n);
    vars.AddStr(L"s", (L"row " + std::to_wstring(n)).c_str());
    ASSERT_EQ(0, Call(L"fill")) << Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
  }
  // The address is not handed back; the select is.
  ASSERT_EQ(1, dss.Count());
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  ASSERT_EQ(2, sel->GetRowCount());
  EXPECT_EQ(L"row 1", Cell(sel, 0, L"s"));
  EXPECT_EQ(L"2", Cell(sel, 1, L"n"));
  // The bare name "data.db" was resolved against the service folder, not the current directory.
  EXPECT_TRUE(std::filesystem::exists(folder / L"data.db"));
}

// The workbench's environment page makes one grid row per field caption and
// attaches the Local kind's choice rows (adaptor, bind method) only for
// seven of them, by their places; its list shows four columns, the entry's
// connection text before its service folder.
TEST_F(WqAdaptMdbTest, TheCaptionsAreThoseOfTheLocalEntrysFieldsAndColumns) {
  typedef Qz_WString (*InfoExport)();
  struct Case { const char* name; std::vector<std::pair<size_t, std::wstring>> at; size_t count; };
  // Places count from 0, so {5, "Adaptor"} is the sixth caption. The last number is the count of
  // captions.
  const Case cases[] = {{"GetAdaptorInfo", {{1, L"Service Folder"}, {5, L"Adaptor"}, {6, L"Bind Method"}}, 7},
                        {"GetDisplayInfo", {{1, L"Connection String"}, {2, L"Service Folder"}, {3, L"Adaptor"}}, 4}};
  for (const Case& c : cases) {
    auto f = reinterpret_cast<InfoExport>(reinterpret_cast<void*>(GetProcAddress(module, c.name)));
    ASSERT_NE(nullptr, f) << c.name;
    const std::vector<std::wstring> parts = adaptortest::SplitCaptions(f().GetString());
    // Must stop the test on a wrong count, because the next line indexes the parts by place.
    ASSERT_EQ(c.count, parts.size()) << c.name;
    for (const auto& place : c.at) EXPECT_EQ(place.second, parts[place.first]) << c.name << " " << place.first;
  }
}

// The designer's Refresh (filtered) hands the text as "name_filter".
TEST_F(WqAdaptMdbTest, TheListKeepsTheServicesWhoseNameHoldsTheFilter) {
  std::ofstream(folder / L"refill.xml", std::ios::binary) << kService;
  std::ofstream(folder / L"orders.xml", std::ios::binary) << kService;
  struct Case { const wchar_t* filter; int rows; };
  // The folder holds fill, refill and orders. "FILL" finds two of them whatever the letter case,
  // and "ref" finds only refill. A filter without a match is a success with an empty "output", not
  // a failure.
  const Case cases[] = {{L"", 3}, {L"FILL", 2}, {L"ref", 1}, {L"none", 0}};
  for (const Case& c : cases) {
    vars.RemoveAll();
    dss.RemoveAll();
    Address(L"");
    // The empty filter is tested as an absent variable, not as an empty one.
    if (*c.filter) vars.AddStr(L"name_filter", c.filter);
    ASSERT_EQ(0, Fixed("GetSvcList")) << Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
    ASSERT_NE(nullptr, dss.GetSafeItem(L"output"));
    EXPECT_EQ(c.rows, dss.GetSafeItem(L"output")->GetRowCount()) << Utf8(c.filter);
  }
}

TEST_F(WqAdaptMdbTest, FailuresAnswerMinusOneWithTheirMessage) {
  struct Case { const wchar_t* service; const wchar_t* connection; const wchar_t* password; const char* message; };
  const Case cases[] = {
      {L"missing", L"data.db", L"", "cannot be read"},
      {L"..\\fill", L"data.db", L"", "refused"},
      {L"fill", L"", L"", "no connection string"},
      {L"fill", L"data.db", L"{DPAPI}bm90IGEgYmxvYg==", "cannot be unprotected"},
      // A data source name typed without "DSN=": no empty database is made.
      {L"fill", L"Sales", L"", "neither a database file"},
      {L"fill", L" Sales ", L"", "neither a database file"},
  };
  for (const Case& c : cases) {
    entry.connection_str = c.connection;
    entry.DBPass = c.password;
    vars.RemoveAll();
    dss.RemoveAll();
    // The service's own variables are supplied, so that a missing bind value cannot be the cause
    // of the failure.
    vars.AddInt(L"n", 1);
    vars.AddStr(L"s", L"x");
    EXPECT_EQ(-1, Call(c.service)) << Utf8(c.service);
    const std::string message = Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
    EXPECT_NE(std::string::npos, message.find(c.message)) << message;
  }
  // SQLite creates a missing file when it opens one, so a wrongly accepted name would show up here
  // as a new file.
  EXPECT_FALSE(std::filesystem::exists(folder / L"Sales"));
  // A database file of the folder is taken by its bare name.
  std::ofstream(folder / L"ledger", std::ios::binary).close();
  // The file just made is empty, which SQLite takes as an empty database, so the service can
  // create its table in it. Unlike "Sales", this name exists in the folder.
  entry.connection_str = L"ledger";
  entry.DBPass = L"";
  vars.RemoveAll();
  dss.RemoveAll();
  vars.AddInt(L"n", 1);
  vars.AddStr(L"s", L"x");
  EXPECT_EQ(0, Call(L"fill")) << Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
}

// A load hands out service files only, whatever else the folder holds (its
// database above all).
TEST_F(WqAdaptMdbTest, ALoadReadsOnlyServiceFiles) {
  std::ofstream(folder / L"db.sqlite", std::ios::binary) << "SQLite format 3";
  struct Case { const wchar_t* name; int result; };
  // The extension may be left out or written in any case. "db" fails although db.sqlite exists,
  // since no db.xml does, and notes.txt comes from SetUp.
  const Case cases[] = {{L"fill", 0}, {L"fill.xml", 0}, {L"FILL.XML", 0}, {L"db.sqlite", -1}, {L"notes.txt", -1},
                        {L"db", -1}, {L"..\\fill", -1}};
  for (const Case& c : cases) {
    vars.RemoveAll();
    dss.RemoveAll();
    Address(c.name);
    EXPECT_EQ(c.result, Fixed("GetSvcLoad")) << Utf8(c.name);
    const Qz_Dataset* out = dss.GetSafeItem(L"output");
    if (c.result == 0) {
      ASSERT_NE(nullptr, out) << Utf8(c.name);
      Qz_Variant value;
      out->GetColumn(0, L"value", value);
      EXPECT_EQ(std::string(kService), std::string(value.ToBuffer().GetData(), value.ToBuffer().GetLength()));
    } else {
      // A refused load must leave no dataset behind, not even an empty one.
      EXPECT_EQ(nullptr, out) << Utf8(c.name);
    }
  }
}

// Output variables that take their value from the run's environment: the
// user, but the password and the connection text (it may hold PWD=) only as
// whether they equal the variable's text.
TEST_F(WqAdaptMdbTest, EnvironmentOutputsHandOutNoSecret) {
  std::ofstream(folder / L"who.xml", std::ios::binary)
      << "<?xml version=\"1.0\"?>\n<class2 classname=\"Qz_Service\"><member_var>\n"
         "<var id=\"user\" type=\"string\" io=\"OUTPUT\" env=\"DBUser\"></var>\n"
         "<var id=\"conn\" type=\"string\" io=\"OUTPUT\" env=\"ConnectionString\">kept</var>\n"
         "<var id=\"conn2\" type=\"string\" io=\"OUTPUT\" env=\"connectionstring\"></var>\n"
         "<var id=\"conn3\" type=\"string\" io=\"OUTPUT\" env=\"ConnectionString\">"
         "Driver={PostgreSQL Unicode};Server=127.0.0.1;UID=wb;PWD=Pw-71x</var>\n"
         "<var id=\"pass\" type=\"string\" io=\"OUTPUT\" env=\"DBPass\"></var>\n"
         "<var id=\"same\" type=\"string\" io=\"OUTPUT\" env=\"dbpass\">Pw-71x</var>\n"
         "</member_var></class2>\n";
  // Must stay equal to the text of "conn3" in the service above, character for character, or that
  // output turns from 1 to 0.
  entry.connection_str = L"Driver={PostgreSQL Unicode};Server=127.0.0.1;UID=wb;PWD=Pw-71x";
  entry.DBUser = L"wb";
  entry.DBPass = L"Pw-71x";
  ASSERT_EQ(0, Call(L"who")) << Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
  struct Case { const wchar_t* id; const wchar_t* value; };
  // "conn" holds "kept", which differs from the connection text, so it gives 0; "conn3" holds the
  // same text and gives 1. "conn2" and "same" spell the environment name in lower case and are
  // still recognised.
  const Case cases[] = {{L"user", L"wb"}, {L"conn", L"0"}, {L"conn2", L"0"}, {L"conn3", L"1"},
                        {L"pass", L"0"},  {L"same", L"1"}};
  for (const Case& c : cases) {
    ASSERT_GE(vars.FindId(c.id), 0) << Utf8(c.id);
    EXPECT_EQ(std::wstring(c.value), vars.GetSafeItem(c.id).ToString().GetString()) << Utf8(c.id);
  }
  // Looks through every variable handed back, not just those of the table, for the password
  // anywhere in the text. Find answers below 0 when the text is absent.
  for (int i = 0; i < vars.Count(); ++i)
    EXPECT_LT(vars.GetSafeItem(i).ToString().Find(L"Pw-71x"), 0) << Utf8(vars.Id(i));
}

#ifdef QZ_PGTEST_DIR
// Reads the first line of a settings file of the test server. Each byte is widened by itself, so
// the values must be plain ASCII; a file that cannot be opened gives empty text.
std::wstring PgSetting(const wchar_t* name) {
  std::ifstream in(std::filesystem::path(QZ_PGTEST_DIR) / name);
  std::string text;
  std::getline(in, text);
  return std::wstring(text.begin(), text.end());
}

TEST_F(WqAdaptMdbTest, AProtectedPasswordLogsInToTheServer) {
  entry.connection_str =
      (L"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + PgSetting(L"port") + L";Database=postgres").c_str();
  entry.DBUser = PgSetting(L"user").c_str();
  Qz_WString stored;
  ASSERT_EQ(1, QzProtectText(PgSetting(L"password").c_str(), stored));
  // The mark must stand at the very start. This makes sure that the first case really sends the
  // protected form.
  ASSERT_EQ(0, stored.Find(L"{DPAPI}"));
  struct Case { Qz_WString password; int result; };
  // The plain password must work as well as the protected one. The wrong one shows that the server
  // does check passwords, without which the two successes would prove little.
  const Case cases[] = {{stored, 0}, {PgSetting(L"password").c_str(), 0}, {L"wrong", -1}};
  for (const Case& c : cases) {
    entry.DBPass = c.password;
    vars.RemoveAll();
    dss.RemoveAll();
    // Each successful case adds a row to the same server table, so only the result is checked, not
    // the number of rows.
    vars.AddInt(L"n", 7);
    vars.AddStr(L"s", L"pg");
    EXPECT_EQ(c.result, Call(L"fill")) << Utf8(vars.GetSafeItem(L"ErrorMsg").ToString());
  }
}
#endif

}  // namespace
