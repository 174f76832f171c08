// The SQL helper and the SAP explorer against the business-service test
// server through the real HTTP adaptor on a web-gateway entry: SQL with
// bound arguments, plans, table, column and index lists on SQLite and on a
// PostgreSQL server of its own; the canned BW catalog
// browsed to its levels and dropped into query sections.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "BizSvcTestPeer.h"
#include <qz/QzHttpLib.h>
#include "QzWqAdaptor.h"
#include "ServiceModel.h"
#include "WqbColumnGen.h"
#include "WqbSapExplorer.h"
#include "WqbSettings.h"
#include "WqbSqlHelper.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Cuts each wide character to its low byte, which is enough for the ASCII texts these tests
// compare and lets gtest print both sides as plain strings. Other characters would come out
// changed.
std::string Narrow(const Qz_WString& s)
{
  std::string r;
  for (int i = 0; i < s.GetLength(); ++i) r += char(s.GetAt(i));
  return r;
}

std::string Cell(const Qz_Dataset& ds, int row, int col)
{
  Qz_Variant v;
  return ds.GetColumn(row, col, v) == 0 ? Narrow(v.ToString()) : "<none>";
}

// Joins one column over all rows with commas, so a single comparison checks the values, their
// order and the row count: rows 1, 2 and 3 give "1,2,3". Nothing is quoted, so a value with a
// comma in it would look like two rows.
std::string Column(const Qz_Dataset& ds, int col)
{
  std::string r;
  for (int row = 0; row < ds.GetRowCount(); ++row) r += (row ? "," : "") + Cell(ds, row, col);
  return r;
}

// Reads one setting of the PostgreSQL test server from the file of that name in QZ_PGTEST_DIR. A
// file that cannot be opened or read gives an empty string, not a failure here; the test then
// stops where SetUp expects "ok".
std::string PgSetting(const wchar_t* name)
{
  const std::wstring path = std::wstring(QZ_PGTEST_DIR) + L"\\" + name;
  std::string text;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  // A single read of at most 256 bytes: a longer file is cut. Line ends at the tail are dropped
  // below because UseDatabase puts its own "\n" after each value.
  char buf[256];
  DWORD got = 0;
  if (::ReadFile(f, buf, sizeof(buf), &got, nullptr)) text.assign(buf, got);
  ::CloseHandle(f);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The database the server runs the SQL on: PostgreSQL (the server of this
// run) or SQLite; the answer body.
std::string UseDatabase(bool pg)
{
  // Three lines in the order port, user, password. The SQLite path gets an empty body.
  const std::string body =
      pg ? PgSetting(L"port") + "\n" + PgSetting(L"user") + "\n" + PgSetting(L"password") + "\n" : std::string();
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(pg ? L"/__pg" : L"/__sqlite").c_str());
  http.GetSend().SetContents(body.data(), int(body.size()));
  // A call that fails gives a text different from the "ok" SetUp waits for, so the failed
  // assertion shows whether the call or the server's answer was at fault.
  if (http.HttpCall(L"POST", 20) != QZ_HTTP_OK) return "<failed>";
  const Qz_Buffer& answer = http.GetRecv().GetContents();
  return std::string(answer.GetData(), answer.GetLength());
}

// The "Execute SQL" dialog as a user fills it: the values by name.
class TypedArguments : public SqlArgumentPrompt {
 public:
  // The values a test enters. A row of the dialog whose name is not listed here keeps what was
  // proposed.
  std::vector<ExecVarItem> typed;
  // Counts dialogs, not arguments, and is never reset, so it adds up over all runs made with the
  // same object.
  int asked = 0;
  int cancel = 0;
  // The rows as the dialog offered them, before the typed values go in. A test reads them after
  // the run to see what was remembered.
  std::vector<ExecVarItem> proposed;
  // Plays the dialog without a window: builds the rows, overwrites those the test has typed and
  // hands them back. 0 means cancelled, 1 means run with these values.
  int AskArguments(Qz_PtrList& current, Qz_PtrList& remembered) override
  {
    ++asked;
    // Filled before the cancel check, so a cancelled dialog leaves its proposals to look at too.
    ArgumentDialogRows(current, remembered, proposed);
    if (cancel) return 0;
    std::vector<ExecVarItem> rows = proposed;
    for (ExecVarItem& row : rows) {
      for (const ExecVarItem& t : typed) {
        // The whole row is replaced, type and name included, and the name is matched in any case.
        if (row.name.CompareNoCase(t.name) == 0) row = t;
      }
    }
    ApplyArgumentDialogRows(rows, current, remembered);
    return 1;
  }
};

// Each TEST_P of this fixture runs once per database; the parameter is the database's name, and
// IsPg() marks the places where the two answer differently.
class SqlOnServer : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override
  {
    ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
    std::wstring tests = ExeFolder();
    // The folder above the one the tests run in: everything from the last backslash on is cut. It
    // has to be set before the first call through the entry, which names its adaptor DLL without a
    // path.
    QzWqAdaptor::SetModuleFolder(tests.substr(0, tests.rfind(L'\\')).c_str());
    entry.name = L"Db";
    entry.remote = 1;
    // An ASP entry with the /asp/ address is what makes this a gateway entry. DbType stays ORACLE
    // for both databases, whichever one the server runs the SQL on.
    entry.PrgmType = L"ASP";
    entry.DbType = L"ORACLE";
    entry.baseurl = bizsvc::Base(L"/asp/").c_str();
    EntryModulePath(entry) = L"WqAdaptHttp320U.dll";
    // The choice of database is held by the server, not by the entry, so it is made again before
    // each test; otherwise a test could run on the database of the one before.
    ASSERT_EQ("ok", UseDatabase(IsPg()));
  }
  // The folder is set through a static function and so outlives the fixture object; it is reset
  // here for the tests that follow.
  void TearDown() override { QzWqAdaptor::SetModuleFolder(nullptr); }
  bool IsPg() const { return lstrcmpW(GetParam(), L"pg") == 0; }

  SERVER_INFO entry;
  // gtest builds a new fixture object per test, so the arguments this helper remembers carry over
  // between the runs of one test but not into the next.
  SqlHelper helper{65001, L"XML"};
};

TEST_P(SqlOnServer, RunsWithBoundArguments)
{
  TypedArguments args;
  args.typed = {{L"k", L"INTEGER", L"2"}, {L"n", L"STRING", L"gear: large"}};
  Qz_Dataset result;
  // The statement holds a line comment and a block comment with ':x' in it, and must still run
  // with values for k and n alone. The colon inside "gear: large" belongs to the value and must
  // not start another argument.
  ASSERT_EQ(0, helper.RunSql(&entry,
                             L"SELECT id, name -- the names\nFROM wb_items\n"
                             L"WHERE id <= :k OR name = :n /* ':x' */ ORDER BY id",
                             args, result))
      << Narrow(helper.Answer().GetSafeItem(L"ErrorMsg").ToString());
  EXPECT_EQ(1, args.asked);
  // Rows 1 and 2 come through id <= 2, row 3 only through the name, so both arguments are shown to
  // have arrived.
  EXPECT_EQ("1,2,3", Column(result, 0));
  EXPECT_EQ("bolt,nut,gear: large", Column(result, 1));

  // A value is data, never SQL text.
  args.typed = {{L"k", L"INTEGER", L"0"}, {L"n", L"STRING", L"x' OR '1'='1"}};
  // Pasted into the statement, this value would make the condition true for all rows. Bound, it is
  // a name no row has, and k = 0 leaves no id either.
  ASSERT_EQ(0, helper.RunSql(&entry, L"SELECT id FROM wb_items WHERE id <= :k OR name = :n", args, result));
  EXPECT_EQ(0, result.GetRowCount());
  // A comment opener inside a text is text: the argument after it is asked and bound.
  args.typed = {{L"k", L"INTEGER", L"2"}};
  // If '--' were taken for a comment, the rest of the line with :k would be skipped. Only id 2
  // fits, whose name is "nut".
  ASSERT_EQ(0, helper.RunSql(&entry, L"SELECT name FROM wb_items WHERE name <> '--' AND id = :k", args, result))
      << Narrow(helper.Answer().GetSafeItem(L"ErrorMsg").ToString());
  EXPECT_EQ("nut", Column(result, 0));
  args.typed = {{L"k", L"INTEGER", L"0"}, {L"n", L"STRING", L"x' OR '1'='1"}};
  // The run in between asked for k alone; this one has k and n again, so the proposals below show
  // what was kept for both.
  ASSERT_EQ(0, helper.RunSql(&entry, L"SELECT id FROM wb_items WHERE id <= :k OR name = :n", args, result));
  // The second run proposes "[null]" with the type chosen before.
  ASSERT_EQ(2u, args.proposed.size());
  EXPECT_EQ("[null]", Narrow(args.proposed[0].value));
  EXPECT_EQ("INTEGER", Narrow(args.proposed[0].type));
}

// Tells the three results of RunSql apart: 0 for a statement that ran, 1 for a cancelled dialog,
// -1 for a failure.
TEST_P(SqlOnServer, CancelSendsNothingAndAFailureSaysSo)
{
  TypedArguments args;
  args.cancel = 1;
  Qz_Dataset result;
  EXPECT_EQ(1, helper.RunSql(&entry, L"SELECT id FROM wb_items WHERE id = :k", args, result));
  // The prompt is still set to cancel, yet the result is -1 and not 1: a statement without
  // arguments opens no dialog and goes straight to the server.
  EXPECT_EQ(-1, helper.RunSql(&entry, L"SELECT nothing FROM no_table", args, result));
  EXPECT_EQ(-1, helper.Answer().GetSafeItem(L"ErrorCode").ToInteger());
  // Without an entry there is nowhere to send the statement, and that counts as a failure, not as
  // a cancel.
  EXPECT_EQ(-1, helper.RunSql(nullptr, L"SELECT 1", args, result));
}

TEST_P(SqlOnServer, PlanTree)
{
  Qz_Dataset plan;
  // PlanSql takes no prompt: the statement is planned with :k in it and no value given.
  ASSERT_EQ(0, helper.PlanSql(&entry,
                              L"SELECT wb_items.name FROM wb_items JOIN wb_parts ON wb_parts.item_id = wb_items.id "
                              L"WHERE wb_items.id = :k",
                              plan))
      << Narrow(helper.Answer().GetSafeItem(L"ErrorMsg").ToString());
  ASSERT_GE(plan.GetRowCount(), 2);
  std::vector<int> levels;
  for (int row = 0; row < plan.GetRowCount(); ++row) levels.push_back(std::stoi(Cell(plan, row, 0)));
  // Levels count from 1, and the first row is the root.
  EXPECT_EQ(1, levels[0]);
  std::vector<int> parents;
  // Turns the levels into the row number of each row's parent, -1 for a root: levels 1, 2, 2 give
  // parents -1, 0, 0.
  PlanRowParents(levels, parents);
  std::string text;
  // The wording and the number of rows differ between databases, so the descriptions are joined
  // and only searched for the table names.
  for (int row = 0; row < plan.GetRowCount(); ++row) text += Cell(plan, row, 1) + "\n";
  // Both tables are read somewhere in the plan.
  EXPECT_NE(std::string::npos, text.find("wb_items")) << text;
  EXPECT_NE(std::string::npos, text.find("wb_parts")) << text;
  if (IsPg()) {
    // PostgreSQL: a join node with the two scans under it.
    EXPECT_EQ(-1, parents[0]);
    EXPECT_EQ(0, parents[1]) << text;
  }
}

// The helper keeps the table shown last as its current table, and the generated texts are built
// from it. Each ShowTableInformation call therefore decides which table the statements after it
// work on.
TEST_P(SqlOnServer, TablesColumnsIndexesAndTheirTexts)
{
  Qz_Dataset tables, columns, indexes;
  ASSERT_EQ(0, helper.RefreshTableList(&entry, 0, L"", tables));
  EXPECT_EQ("wb_items,wb_parts", Column(tables, 0));
  ASSERT_EQ(0, helper.ShowTableInformation(&entry, L"wb_items", columns, indexes));
  EXPECT_EQ("id,name,price,made", Column(columns, 0));
  // Row 1 is the column "name": column 1 of the list holds its type, column 2 its size.
  EXPECT_EQ("VARCHAR", Cell(columns, 1, 1));
  EXPECT_EQ("40", Cell(columns, 1, 2));
  // The index on two columns is listed once.
  const std::string idx = Column(indexes, 1);
  EXPECT_NE(std::string::npos, idx.find("wb_items_name_made")) << idx;
  // The first and the last place found are the same, so the name stands there once although the
  // index covers two columns.
  EXPECT_EQ(idx.find("wb_items_name_made"), idx.rfind("wb_items_name_made")) << idx;
  EXPECT_EQ("wb_items", Narrow(helper.CurrentTable()));

  std::vector<Qz_WString> chosen = {L"id", L"name"};
  EXPECT_EQ("SELECT \r\n\tid,\r\n\tname\r\n\tFROM wb_items\r\n",
            Narrow(MakeSelectText(helper.QualifiedCurrentTable(), chosen)));
  // The generated INSERT runs with its arguments.
  TypedArguments args;
  // The generated INSERT names its arguments after the columns, so the values are typed under the
  // column names.
  args.typed = {{L"id", L"INTEGER", L"9"}, {L"name", L"STRING", L"washer"}};
  Qz_Dataset result;
  ASSERT_EQ(0, helper.RunSql(&entry, MakeInsertText(helper.QualifiedCurrentTable(), chosen), args, result))
      << Narrow(helper.Answer().GetSafeItem(L"ErrorMsg").ToString());
  args.typed = {{L"id", L"INTEGER", L"9"}};
  ASSERT_EQ(0, helper.RunSql(&entry, L"SELECT name FROM wb_items WHERE id = :id", args, result));
  EXPECT_EQ("washer", Column(result, 0));
  args.typed = {{L"id", L"INTEGER", L"9"}};
  // The text stops where the condition begins; the test adds "id = :id" and so takes out only the
  // row it put in.
  std::wstring del = MakeDeleteText(helper.QualifiedCurrentTable()).GetString();
  ASSERT_EQ(0, helper.RunSql(&entry, (del + L"id = :id").c_str(), args, result));

  Qz_Dataset clip;
  // The numbers 0 and 1 are rows of the column list, here id and name. The types come out in the
  // names used for datasets: VARCHAR has become STRING.
  MakeClipboardColumns(columns, {0, 1}, clip);
  EXPECT_EQ("id,name", Column(clip, 0));
  EXPECT_EQ("INT,STRING", Column(clip, 1));
  // Only the part from the first comma on is compared, so the size given for id is left open and
  // that of name has to be 40.
  EXPECT_EQ(",40", Column(clip, 2).substr(Column(clip, 2).find(',')));

  // A column whose name is no plain name: the generated texts quote it and
  // run as they are.
  ASSERT_EQ(0, helper.ShowTableInformation(&entry, L"wb_parts", columns, indexes));
  EXPECT_EQ("code,item_id,part note", Column(columns, 0));
  const std::vector<Qz_WString> parts = {L"code", L"part note"};
  // An argument name cannot hold a blank, so the column "part note" gets the argument part_note,
  // while the column itself stays quoted in the statement.
  args.typed = {{L"code", L"STRING", L"q1"}, {L"part_note", L"STRING", L"a note"}};
  ASSERT_EQ(0, helper.RunSql(&entry, MakeInsertText(helper.QualifiedCurrentTable(), parts), args, result))
      << Narrow(helper.Answer().GetSafeItem(L"ErrorMsg").ToString());
  args.typed = {{L"code", L"STRING", L"q1"}};
  // The text ends with a line break after the table name, which is why a WHERE line can simply be
  // added.
  std::wstring select = MakeSelectText(helper.QualifiedCurrentTable(), {L"part note"}).GetString();
  ASSERT_EQ(0, helper.RunSql(&entry, (select + L"\tWHERE code = :code").c_str(), args, result))
      << Narrow(helper.Answer().GetSafeItem(L"ErrorMsg").ToString());
  EXPECT_EQ("a note", Column(result, 0));
  del = MakeDeleteText(helper.QualifiedCurrentTable()).GetString();
  ASSERT_EQ(0, helper.RunSql(&entry, (del + L"code = :code").c_str(), args, result));

  // A table the catalog does not know is refused, not spliced into SQL.
  EXPECT_EQ(-1, helper.ShowTableInformation(&entry, L"wb_items; DROP TABLE wb_parts", columns, indexes));
  ASSERT_EQ(0, helper.RefreshTableList(&entry, 0, L"", tables));
  EXPECT_EQ("wb_items,wb_parts", Column(tables, 0));
}

TEST_P(SqlOnServer, SchemasFilteredInDb2Mode)
{
  std::vector<Qz_WString> schemas;
  // With 0 as the mode and an empty filter the full list comes back.
  ASSERT_EQ(0, helper.FetchSchemaList(&entry, 0, L"", schemas));
  ASSERT_FALSE(schemas.empty());
  const size_t all = schemas.size();
  // Two letters typed in lower case: the schemas that begin with them in any case.
  const std::wstring typed(schemas[0].GetString(), 2);
  ASSERT_EQ(0, helper.FetchSchemaList(&entry, 1, typed.c_str(), schemas));
  ASSERT_FALSE(schemas.empty());
  for (const Qz_WString& s : schemas) EXPECT_EQ(0, s.Left(2).CompareNoCase(typed.c_str())) << Narrow(s);
  // No match is still a success with 0. The list is replaced on each call, so nothing of the
  // earlier answer stays in it.
  ASSERT_EQ(0, helper.FetchSchemaList(&entry, 1, L"zq", schemas));
  EXPECT_TRUE(schemas.empty());
  EXPECT_GE(all, 1u);
}


// The column generator asks an application server (C++) for the columns of
// the service's SQL member and adds the SQL's own arguments; a gateway entry
// is never asked.
TEST_P(SqlOnServer, TheColumnGeneratorOffersTheStatementsColumnsAndItsArguments)
{
  // Turns the gateway entry of SetUp into one for an application server, with its own address,
  // group, ip and port; the database chosen in SetUp stays.
  entry.PrgmType = L"C++";
  entry.baseurl = bizsvc::Base(L"/cpp/").c_str();
  entry.grpname = L"Grp";
  entry.ip = L"127.0.0.1";
  entry.port = std::to_wstring(bizsvc::Port()).c_str();
  ServiceModel model;
  auto sql = std::make_unique<ServiceVariable>();
  sql->id = L"q";
  sql->type = L"Sql";
  // :cid is no column of the answer, while :ID differs from the column id only in case. Two
  // columns and one argument are left to offer, three in all.
  sql->value = L"SELECT id, name FROM wb_items WHERE price > :cid AND name <> :ID";
  model.variables.push_back(std::move(sql));
  auto ds = std::make_unique<ServiceDataset>();
  ds->id = L"out";
  model.datasets.push_back(std::move(ds));
  ColumnGenerator gen(65001, L"XML");
  // The dataset is called "out"; giving "OUT" here and "out" to Apply shows that its id is found
  // in any case.
  gen.Init(model, L"OUT");
  ASSERT_EQ(0, gen.GetColumns(&entry, model, L"q")) << Narrow(gen.Answer().GetSafeItem(L"ErrorMsg").ToString());
  // "ID" names an answered column in another case: offered once.
  ASSERT_EQ(3, gen.OfferedCount()) << Narrow(gen.OfferedName(0)) << " " << Narrow(gen.Answer().GetSafeItem(L"ErrorMsg").ToString());
  EXPECT_EQ("id", Narrow(gen.OfferedName(0)));
  // The two databases describe the same columns differently: SQLite gives STRING and 255 where
  // PostgreSQL gives the declared type and size.
  EXPECT_EQ(IsPg() ? "INT" : "STRING", Narrow(gen.OfferedType(0)));
  EXPECT_EQ("name", Narrow(gen.OfferedName(1)));
  EXPECT_EQ(IsPg() ? "40" : "255", Narrow(gen.OfferedSize(1)));
  EXPECT_EQ("cid", Narrow(gen.OfferedName(2)));
  // An argument has no described type, so it is offered as STRING with size 255.
  EXPECT_EQ("STRING", Narrow(gen.OfferedType(2)));
  EXPECT_EQ("255", Narrow(gen.OfferedSize(2)));
  EXPECT_EQ(3, gen.PickAll());
  // Answers the number of columns added; the dataset was empty, so its table now has the same
  // three rows.
  EXPECT_EQ(3, gen.Apply(model, L"out"));
  EXPECT_EQ(3, model.datasets[0]->table.GetRowCount());

  // The statement is described as it stands, its closing ";" too.
  model.variables[0]->value = L"SELECT id, name FROM wb_items;";
  ASSERT_EQ(0, gen.GetColumns(&entry, model, L"q")) << Narrow(gen.Answer().GetSafeItem(L"ErrorMsg").ToString());
  ASSERT_EQ(2, gen.OfferedCount()) << Narrow(gen.Answer().GetSafeItem(L"ErrorMsg").ToString());
  EXPECT_EQ("id", Narrow(gen.OfferedName(0)));
  EXPECT_EQ("name", Narrow(gen.OfferedName(1)));

  // Describing a statement that would change rows changes none.
  TypedArguments none;
  Qz_Dataset before, after;
  ASSERT_EQ(0, helper.RunSql(&entry, L"SELECT COUNT(*) FROM wb_items", none, before));
  // With no rows to begin with, equal counts would prove nothing.
  ASSERT_NE("0", Cell(before, 0, 0));
  // RETURNING gives the DELETE columns to describe, and k is left without a value. Had it run and
  // removed rows, the second count would be lower.
  model.variables[0]->value = L"DELETE FROM wb_items WHERE id > :k RETURNING id";
  // The result is not looked at, since only the row count matters here.
  gen.GetColumns(&entry, model, L"q");
  ASSERT_EQ(0, helper.RunSql(&entry, L"SELECT COUNT(*) FROM wb_items", none, after));
  EXPECT_EQ(Cell(before, 0, 0), Cell(after, 0, 0)) << "the described statement ran";

  // A statement the server refuses: its arguments are offered all the same.
  model.variables[0]->value = L"SELECT nosuch FROM wb_items WHERE id = :k";
  // 0 means there is something to offer, not that the server agreed: the error stays in Answer(),
  // and k comes from the statement's own text.
  ASSERT_EQ(0, gen.GetColumns(&entry, model, L"q"));
  ASSERT_EQ(1, gen.OfferedCount());
  EXPECT_EQ("k", Narrow(gen.OfferedName(0)));
  EXPECT_EQ(-1, gen.Answer().GetSafeItem(L"ErrorCode").ToInteger());

  // A gateway entry is never asked: the arguments only, or nothing.
  entry.PrgmType = L"JSP";
  entry.baseurl = bizsvc::Base(L"/jsp/").c_str();
  model.variables[0]->value = L"SELECT id FROM wb_items";
  // No server to ask and no argument in the statement leave nothing to offer, which is answered
  // with 1. The error of the run before is gone from Answer() as well.
  EXPECT_EQ(1, gen.GetColumns(&entry, model, L"q"));
  EXPECT_EQ(0, gen.OfferedCount());
  EXPECT_EQ(0, gen.Answer().Count()) << "nothing was sent";
}

INSTANTIATE_TEST_SUITE_P(Databases, SqlOnServer, ::testing::Values(L"sqlite", L"pg"));

// The explorer tests need no database and so run once, on a JSP gateway entry. DbType decides
// whether the explorer shows BW cubes or R3 functions.
class SapOnServer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
    std::wstring tests = ExeFolder();
    QzWqAdaptor::SetModuleFolder(tests.substr(0, tests.rfind(L'\\')).c_str());
    entry.name = L"bw";
    entry.remote = 1;
    entry.PrgmType = L"JSP";
    entry.DbType = L"sap-bw";
    entry.baseurl = bizsvc::Base(L"/jsp/").c_str();
    EntryModulePath(entry) = L"WqAdaptHttp320U.dll";
    explorer.SetEntry(&entry);
  }
  void TearDown() override { QzWqAdaptor::SetModuleFolder(nullptr); }

  // Handed to the explorer by address; declared first, it is destroyed after it.
  SERVER_INFO entry;
  BwExplorer explorer{65001, L"XML"};
};

// Walks down the tree as a user would. A double click fills either a node's children or the member
// list, and each new list replaces the last, so rows are taken from it before the next click.
TEST_F(SapOnServer, BrowsesToLevelsAndBuildsTheQuery)
{
  ASSERT_EQ(0, explorer.GetCatalogList());
  ASSERT_EQ(3u, explorer.Catalogs().size());  // two catalogs and an empty entry
  EXPECT_EQ("MAIN", Narrow(explorer.Catalogs()[0]));
  EXPECT_TRUE(explorer.Catalogs()[2].IsEmpty());
  ASSERT_EQ(0, explorer.GetCubes(L"MAIN"));
  ASSERT_EQ(2u, explorer.Tops().size());
  // Find takes the captions from the top node down, so a node can be found only after its parent
  // has been opened.
  BwNode* cube = explorer.Find({L"Sales cube"});
  ASSERT_TRUE(cube);
  ASSERT_EQ(0, explorer.DoubleClick(cube));
  // Dimensions sorted, the variables node last.
  ASSERT_EQ(4u, cube->children.size());
  EXPECT_EQ("Calendar year", Narrow(cube->children[0]->caption));
  EXPECT_EQ("VARIABLES", Narrow(cube->children[3]->caption));

  BwNode* region = explorer.Find({L"Sales cube", L"Region"});
  ASSERT_EQ(0, explorer.DoubleClick(region));  // type 4: members
  // Column 1 holds the unique name used in a query, column 3 the cube's name that later stands
  // after FROM.
  EXPECT_EQ("[0REGION].[N]", Cell(explorer.MemberList(), 0, 1));
  EXPECT_EQ("0SALES", Cell(explorer.MemberList(), 0, 3));
  ASSERT_EQ(0, explorer.RefreshItem(region));  // Refresh asks measures, of which the region has none
  // The id of column 1 tells which kind of list is shown: MES_UNAM for measures, LVL_UNAM for
  // levels further down.
  EXPECT_EQ("MES_UNAM", Narrow(explorer.MemberList().GetColID(1)));
  EXPECT_EQ(0, explorer.MemberList().GetRowCount());
  BwNode* year = explorer.Find({L"Sales cube", L"Calendar year"});
  ASSERT_EQ(0, explorer.DoubleClick(year));
  ASSERT_EQ(2u, year->children.size());
  EXPECT_EQ("PROPERTIES", Narrow(year->children[1]->caption));
  BwNode* hry = explorer.Find({L"Sales cube", L"Calendar year", L"Year hierarchy"});
  ASSERT_EQ(0, explorer.DoubleClick(hry));
  ASSERT_EQ(2, explorer.MemberList().GetRowCount());
  EXPECT_EQ("LVL_UNAM", Narrow(explorer.MemberList().GetColID(1)));
  EXPECT_EQ("[0CALYEAR].[LEVEL01]", Cell(explorer.MemberList(), 0, 1));

  ServiceModel model;
  Qz_Dataset rows;
  MemberListRows(explorer.MemberList(), {0}, 1, rows);  // a level dropped: ".MEMBERS"
  // The model starts out empty, so the query Q1 need not exist before the first section is added.
  ASSERT_EQ(0, AddSectionRows(model, L"Q1", L"Rows", rows));
  ASSERT_EQ(0, explorer.DoubleClick(explorer.Find({L"Sales cube", L"Key figures"})));
  MemberListRows(explorer.MemberList(), {0, 1}, 1, rows);  // measures keep their names
  ASSERT_EQ(0, AddSectionRows(model, L"Q1", L"Columns", rows));
  ASSERT_EQ(0, explorer.DoubleClick(explorer.Find({L"Sales cube", L"VARIABLES"})));
  // This variable has nothing after INCLUDING. Row 0 carries a value and is the one put into the
  // query.
  EXPECT_EQ("[V_REGION] INCLUDING ", Cell(explorer.MemberList(), 1, 1));
  MemberListRows(explorer.MemberList(), {0}, 1, rows);
  ASSERT_EQ(0, AddSectionRows(model, L"Q1", L"Variables", rows));
  // Replaces the member list once more after the sections are filled; the query text is built from
  // the model and does not change with it.
  ASSERT_EQ(0, explorer.DoubleClick(explorer.Find({L"Sales cube", L"Calendar year", L"PROPERTIES"})));
  EXPECT_EQ("[0CALYEAR].2KEY", Cell(explorer.MemberList(), 0, 1));
  // The sections went in as Rows, Columns, Variables but come out in the order MDX needs. Row 0 of
  // the levels, [0CALYEAR].[LEVEL01], has gained ".MEMBERS"; the two measures stand unchanged.
  EXPECT_EQ(
      "SELECT NON EMPTY { \n\t[Measures].[AMOUNT], \n\t[Measures].[QUANTITY] \n} ON COLUMNS, \n"
      "NON EMPTY \n\t{ [0CALYEAR].[LEVEL01].MEMBERS } \nON ROWS\nFROM [0SALES] \n"
      "SAP VARIABLES \n\t[V_YEAR] INCLUDING [0CALYEAR]",
      Narrow(BuildMdxText(model, L"Q1")));
}

TEST_F(SapOnServer, NothingIsSentOffAGateway)
{
  entry.PrgmType = L"C++";
  // The type was changed after SetUp had handed the entry over, without a second SetEntry, and
  // still has to be noticed at the call.
  EXPECT_EQ(-1, explorer.GetCubes(L"MAIN"));
  EXPECT_TRUE(explorer.Tops().empty());
}

TEST_F(SapOnServer, R3FunctionsAndParameters)
{
  entry.DbType = L"SAP-R3";
  // Given again after the change of DbType, so that the explorer starts over with functions in
  // place of cubes.
  explorer.SetEntry(&entry);
  ASSERT_EQ(0, explorer.GetFunctionList());
  ASSERT_EQ(2u, explorer.Tops().size());
  // For a function the double click lists its parameters, with the name in column 0 and the type
  // in column 1.
  ASSERT_EQ(0, explorer.DoubleClick(explorer.Find({L"BAPI_ORDER_GET"})));
  EXPECT_EQ("ORDER_ID", Cell(explorer.MemberList(), 0, 0));
  EXPECT_EQ("CHAR", Cell(explorer.MemberList(), 0, 1));
}

}  // namespace
