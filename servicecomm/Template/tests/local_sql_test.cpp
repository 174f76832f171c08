// Local service runs that execute SQL: the information library's local call
// through the database worker, on SQLite files made here (and checked here
// with SQLite itself) and on a PostgreSQL server of the test's own through
// ODBC.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qzwqinfo/WQConfig.h>
#include <qzwqinfo/WQFile.h>
#include <qzwqinfo/WQService.h>
#include <sqlite3.h>
#include <algorithm>
#include <string>
#include <vector>
#include "wqinfo_test_util.h"

namespace {

// Runs services stored as XML files through qz_LoadLocalService and checks what comes back, which
// message boxes appear and what the database holds afterwards. LocalSqlTest prepares a folder, an
// adaptor file and a SQLite database with one row, and OdbcSqlTest reuses all of this but points
// the connection at a PostgreSQL server. vars and dss carry the input into a run and the output
// out of it, so a test that runs more than once usually clears them in between. The SQLite
// database is checked through SqliteFile, on a connection separate from the one under test.
const char kAdaptors[] =
    "<?xml version=\"1.0\"?>\n"
    "<adaptors>\n"
    "  <adaptor adaptor=\"LOCAL\" moudle=\"WqAdaptMdb\" name=\"Local\" id=\"mdb\" type=\"Mdb\" ver=\"1000\"/>\n"
    "</adaptors>\n";

// Pasted into a statement, this would close the literal and drop the table; bound as an argument
// it is just 19 characters of text. The tests therefore look for it unchanged in the rows and for
// table x still being there.
const char kHostile[] = "'; DROP TABLE x; --";

// Inserts the rows of its input dataset, updates one row by the variables
// and selects what is left, in one run.
const char kStockService[] =
    "<?xml version=\"1.0\"?>\n"
    "<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n"
    "  <header></header>\n"
    "  <dataset id=\"ins\" io=\"INPUT\"/>\n"
    "  <dataset id=\"sel\" io=\"OUTPUT\"/>\n"
    "  <member_var>\n"
    "    <var id=\"ins\" type=\"Sql\" reserved=\"NO\">INSERT INTO x(name, qty) VALUES (:name, :qty)</var>\n"
    "    <var id=\"upd\" type=\"Sql\" reserved=\"NO\">UPDATE x SET qty = qty + :delta WHERE name = :name</var>\n"
    "    <var id=\"sel\" type=\"Sql\" reserved=\"NO\">SELECT id, name, qty, price FROM x WHERE qty &gt;= :minqty ORDER BY id</var>\n"
    "  </member_var>\n"
    "</class2>\n";

// The members go into the XML as they are, so "<" and ">" in their SQL have to be written as
// entities. Without a second argument the service declares one output dataset, "sel"; an empty
// string declares none.
std::string Service(const std::string& members, const std::string& outputs = "<dataset id=\"sel\" io=\"OUTPUT\"/>")
{
  return "<?xml version=\"1.0\"?>\n<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n" + outputs +
         "<member_var>" + members + "</member_var></class2>\n";
}

std::string Utf8(const std::wstring& w)
{
  // With -1 as the length the count includes the closing null, which pop_back removes below.
  // "caf\xE9" asks for 6 bytes and leaves 5; an empty text asks for 1 and leaves none.
  std::string out(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], (int)out.size(), nullptr, nullptr);
  out.pop_back();
  return out;
}

std::wstring Cell(const Qz_Dataset* ds, int row, const wchar_t* col)
{
  // The value is turned into text whatever the column's type, so numbers are compared as "15".
  // Where the type itself matters the tests read the Qz_Variant directly.
  Qz_Variant v;
  ds->GetColumn(row, col, v);
  return v.ToString().GetString();
}

// A database file opened with SQLite itself, beside the worker.
class SqliteFile {
 public:
  // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor does not
  // allow.
  explicit SqliteFile(const std::wstring& path) { EXPECT_EQ(SQLITE_OK, sqlite3_open(Utf8(path).c_str(), &db_)); }
  // Closing here matters for the short-lived objects in the tests: SqliteFile(dbPath).Exec(...)
  // gives up its handle at the end of the statement, so it does not hold the file while a service
  // runs or when TearDown deletes the folder.
  ~SqliteFile() { sqlite3_close(db_); }
  void Exec(const char* sql) { ASSERT_EQ(SQLITE_OK, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)) << sql; }
  // The rows of a query as "a|b|c" lines.
  std::vector<std::string> Rows(const char* sql)
  {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    // A query that cannot be prepared gives its error message in brackets as the only row, so the
    // comparison in the test fails and shows the reason.
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return {"(" + std::string(sqlite3_errmsg(db_)) + ")"};
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string line;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) line += "|";
        // SQLite gives a null pointer for an SQL NULL, shown here as "NULL". The text belongs to
        // the statement and is valid only until the next step, so it is copied into the line at
        // once.
        const unsigned char* t = sqlite3_column_text(st, c);
        line += t ? (const char*)t : "NULL";
      }
      rows.push_back(line);
    }
    // An open statement would keep sqlite3_close in the destructor from closing the database.
    sqlite3_finalize(st);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Each test starts from the same state: a services folder with stock.db, in which table x holds
// one row, bolt with quantity 5 and price 0.25, under id 1. The row counts and ids that the tests
// expect are built on that row. "local" is the server entry handed to the calls; tests may change
// it, since gtest makes a new fixture for each test.
class LocalSqlTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = ScratchFolder(std::wstring(name.begin(), name.end()).c_str());
    svcDir = dir + L"\\services";
    CreateDirectoryW(svcDir.c_str(), nullptr);
    WriteBytes(dir + L"\\wqb_adaptor.xml", kAdaptors);
    qz_SetWorkingDir(dir.c_str());
    dbPath = svcDir + L"\\stock.db";
    // A database left by an interrupted run would make CREATE TABLE fail, so it is removed first.
    DeleteFileW(dbPath.c_str());
    local.name = L"local1";
    local.grpname = L"lgrp";
    local.adaptor = L"LOCAL";
    local.svc_forder = svcDir.c_str();
    // A bare file name, found in the service folder where dbPath points and not in the current
    // folder of the process.
    local.connection_str = L"stock.db";
    SqliteFile db(dbPath);
    db.Exec("CREATE TABLE x(id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, qty INTEGER, price REAL)");
    db.Exec("INSERT INTO x(name, qty, price) VALUES ('bolt', 5, 0.25)");
  }
  void TearDown() override {
    qz_DeleteFile(dir.c_str(), 0);
    qz_SetWorkingDir(L"");
  }
  void PutService(const wchar_t* file, const std::string& bytes) { WriteBytes(svcDir + L"\\" + file, bytes); }
  // The column names are the argument names of the insert, :name and :qty, which is how the cells
  // reach the statement. An empty list gives a dataset with both columns and no rows, a case of
  // its own in the test of runs per row.
  Qz_Dataset InsertRows(std::vector<std::pair<std::wstring, int>> rows) {
    Qz_Dataset ds;
    ds.AddColumn(L"name", QZ_COL_STRING, 40);
    ds.AddColumn(L"qty", QZ_COL_INT, 10);
    for (auto& r : rows) {
      int i = ds.AppendRow();
      ds.SetColumn(i, 0, r.first.c_str());
      ds.SetColumn(i, 1, Qz_Variant(r.second));
    }
    return ds;
  }

  std::wstring dir, svcDir, dbPath;
  SERVER_INFO local;
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

TEST_F(LocalSqlTest, MembersRunInOrderWithBoundArgumentsAndReturnTheRows) {
  PutService(L"stock.xml", kStockService);
  const std::wstring hostile(kHostile, kHostile + sizeof(kHostile) - 1);
  // The inserts take :name from these rows, the update takes it from the variable. bolt goes from
  // 5 to 5 + 10 = 15; nut with 3 stays below minqty 4, so the select gives bolt and the hostile
  // text.
  dss.AddDataset(InsertRows({{L"nut", 3}, {hostile, 7}}), L"ins");
  vars.AddInt(L"delta", 10);
  vars.AddStr(L"name", L"bolt");
  vars.AddInt(L"minqty", 4);

  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"stock", vars, dss, 0)) << Utf8(answer.LastText());
  EXPECT_EQ(0, answer.Count());
  // Two datasets could be expected, but the input "ins" is gone after the run and just the output
  // is left.
  ASSERT_EQ(1, dss.Count());
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  // The update ran after the inserts and before the select.
  ASSERT_EQ(2, sel->GetRowCount());
  EXPECT_EQ(L"bolt", Cell(sel, 0, L"name"));
  EXPECT_EQ(L"15", Cell(sel, 0, L"qty"));
  EXPECT_EQ(hostile, Cell(sel, 1, L"name"));
  EXPECT_EQ(L"7", Cell(sel, 1, L"qty"));
  Qz_Variant price;
  // Read as a variant and not through Cell, because the test is about the type: a REAL has to
  // arrive as a double and not as text.
  sel->GetColumn(0, L"price", price);
  EXPECT_EQ(QZ_VT_DOUBLE, price.GetType());
  EXPECT_DOUBLE_EQ(0.25, price.ToDouble());

  // The column types the database declares.
  struct Col { const wchar_t* id; int type; };
  const Col cols[] = {{L"id", QZ_COL_INT}, {L"name", QZ_COL_STRING}, {L"qty", QZ_COL_INT}, {L"price", QZ_COL_DECIMAL}};
  ASSERT_EQ(4, sel->GetColCount());
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(nullptr, sel->GetColInfo(i));
    EXPECT_EQ(std::wstring(cols[i].id), W(sel->GetColInfo(i)->GetId()));
    EXPECT_EQ(cols[i].type, sel->GetColInfo(i)->GetType()) << i;
  }
  // The size comes from the declared VARCHAR(40).
  EXPECT_EQ(40, sel->GetColInfo(1)->GetSize());

  // The hostile argument is a stored text; the table stays.
  SqliteFile db(dbPath);
  // The insert names no price, so the new rows hold NULL there, and their ids follow the order of
  // the input rows. nut is stored too; the select had just filtered it out.
  EXPECT_EQ((std::vector<std::string>{"1|bolt|15|0.25", "2|nut|3|NULL", "3|" + std::string(kHostile) + "|7|NULL"}),
            db.Rows("SELECT id, name, qty, price FROM x ORDER BY id"));
}

TEST_F(LocalSqlTest, AFailingMemberRollsBackTheRunAndShowsTheDatabaseMessage) {
  struct Case { const char* members; const wchar_t* box; };
  // Every case holds an insert of washer that would succeed by itself. The count of 1 after the
  // run therefore shows that the insert was undone, or in the case of two statements never kept.
  // The cases share one database, so a washer left behind would also spoil the count of the next.
  const Case cases[] = {
      {"<var id=\"ins\" type=\"Sql\">INSERT INTO x(name, qty) VALUES ('washer', 1)</var>"
       "<var id=\"upd\" type=\"Sql\">UPDATE x SET nosuch = 1</var>",
       L"no such column: nosuch"},
      {"<var id=\"ins\" type=\"Sql\">INSERT INTO x(name, qty) VALUES ('washer', 1)</var>"
       "<var id=\"bad\" type=\"Sql\">INSERT INTO x(name) VALUES (NULL)</var>",
       L"NOT NULL constraint failed"},
      {"<var id=\"ins\" type=\"Sql\">INSERT INTO x(name, qty) VALUES ('washer', 1)</var>"
       "<var id=\"sel\" type=\"Sql\">SELECT * FROM x WHERE qty &gt; :missing</var>",
       L"has no value for the argument. [missing]"},
      {"<var id=\"ins\" type=\"Sql\">INSERT INTO x(name, qty) VALUES ('washer', 1)</var>"
       "<var id=\"sel\" type=\"Sql\">SELEKT 1</var>",
       L"syntax error"},
      // A member is one statement: what follows the first is not dropped
      // unseen.
      {"<var id=\"two\" type=\"Sql\">INSERT INTO x(name, qty) VALUES ('washer', 1); DELETE FROM x</var>",
       L"more than one statement"},
      // A parameter that is no ":name" argument would be bound to nothing.
      {"<var id=\"ins\" type=\"Sql\">INSERT INTO x(name, qty) VALUES ('washer', 1)</var>"
       "<var id=\"sel\" type=\"Sql\">SELECT * FROM x WHERE name = @name OR qty = ?</var>",
       L"parameters that are not :name arguments"},
  };
  for (const Case& c : cases) {
    PutService(L"broken.xml", Service(c.members));
    vqtest::MessageBoxAnswerer answer(IDOK);
    EXPECT_EQ(-1, qz_LoadLocalService(local, L"broken", vars, dss, 0)) << c.members;
    // Exactly one box for the whole run, with the message of the member that failed.
    ASSERT_EQ(1, answer.Count()) << c.members;
    EXPECT_NE(std::wstring::npos, answer.LastText().find(c.box)) << Utf8(answer.LastText());
    SqliteFile db(dbPath);
    EXPECT_EQ((std::vector<std::string>{"1"}), db.Rows("SELECT count(*) FROM x")) << c.members;
  }
}

TEST_F(LocalSqlTest, OnlyNamesOutsideQuotesAndCommentsAreArguments) {
  // ':b' in a literal, in a comment and in a quoted name stays as written.
  PutService(L"quoted.xml",
             Service("<var id=\"sel\" type=\"Sql\">SELECT ':b' AS lit, :a AS v, \"x:b\" AS q /* :b */ FROM "
                     "(SELECT 1 AS \"x:b\") -- :b\n</var>"));
  // There is no value for b, so taking any of the three ":b" for an argument would end the run
  // with the missing value message. The value of a holds a quote, which binding has to carry
  // through unchanged. The line end in the service closes the "--" comment.
  vars.AddStr(L"a", L"it's");
  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"quoted", vars, dss, 0)) << Utf8(answer.LastText());
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  ASSERT_EQ(1, sel->GetRowCount());
  EXPECT_EQ(L":b", Cell(sel, 0, L"lit"));
  EXPECT_EQ(L"it's", Cell(sel, 0, L"v"));
  EXPECT_EQ(L"1", Cell(sel, 0, L"q"));
}

TEST_F(LocalSqlTest, ValuesKeepTheirKinds) {
  // The insert below gives no column list, so its values follow the order of these columns.
  SqliteFile(dbPath).Exec("CREATE TABLE v(i INTEGER, big INTEGER, d REAL, t TEXT, b BLOB, n TEXT)");
  PutService(L"kinds.xml",
             Service("<var id=\"ins\" type=\"Sql\">INSERT INTO v VALUES (:i, 9007199254740993, :d, :t, :b, :n)</var>"
                     "<var id=\"sel\" type=\"Sql\">SELECT i, big, d, t, b, n, typeof(b) AS kind FROM v</var>"));
  vars.AddInt(L"i", -42);
  vars.Add(L"d", Qz_Variant(2.5));
  vars.AddStr(L"t", L"'; DROP TABLE x; -- caf\x00E9 \xD55C");
  Qz_Variant bytes;
  // The length is given because the first byte is zero; taken as a C string the value would be
  // empty.
  bytes.SetBinary(Qz_Buffer("\x00\x01\xFF", 3));
  vars.Add(L"b", bytes);
  Qz_Variant null;
  null.SetNull();
  vars.Add(L"n", null);
  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"kinds", vars, dss, 0)) << Utf8(answer.LastText());
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  ASSERT_EQ(1, sel->GetRowCount());
  EXPECT_EQ(L"-42", Cell(sel, 0, L"i"));
  // This number is 2^53 + 1, the first whole number a double cannot hold; it would come back as
  // 9007199254740992.
  EXPECT_EQ(L"9007199254740993", Cell(sel, 0, L"big"));  // not rounded through a double
  EXPECT_EQ(L"'; DROP TABLE x; -- caf\x00E9 \xD55C", Cell(sel, 0, L"t"));
  EXPECT_EQ((std::vector<std::string>{"1"}), SqliteFile(dbPath).Rows("SELECT count(*) FROM x"));
  // typeof is worked out by SQLite, so this shows that the bytes were stored as a blob and not as
  // text that merely reads back the same.
  EXPECT_EQ(L"blob", Cell(sel, 0, L"kind"));
  Qz_Variant b, n;
  sel->GetColumn(0, L"b", b);
  ASSERT_EQ(QZ_VT_BINARY, b.GetType());
  EXPECT_EQ(std::string("\x00\x01\xFF", 3), std::string(b.ToBuffer().GetData(), b.ToBuffer().GetLength()));
  sel->GetColumn(0, L"n", n);
  // Null and empty are both accepted for a NULL column; the test does not tell them apart.
  EXPECT_TRUE(n.IsNull() || n.IsEmpty());
  EXPECT_EQ(QZ_COL_BLOB, sel->GetColInfo(L"b")->GetType());
}

TEST_F(LocalSqlTest, ADatasetWithArgumentColumnsGivesOneRunPerRow) {
  PutService(L"rows.xml", kStockService);
  struct Case { int insRows; bool selHandedIn; int selRows; };
  // No rows to insert inserts nothing; a dataset named like the select
  // without argument columns (the output of an earlier run) does not stop it.
  const Case cases[] = {{0, false, 1}, {0, true, 1}, {3, true, 4}};
  for (const Case& c : cases) {
    // The cases share the database, so the rows inserted by the case before are removed and each
    // one starts with bolt alone.
    SqliteFile(dbPath).Exec("DELETE FROM x WHERE name <> 'bolt'");
    std::vector<std::pair<std::wstring, int>> ins;
    for (int i = 0; i < c.insRows; ++i) ins.push_back({L"n" + std::to_wstring(i), 9});
    vars.RemoveAll();
    dss.RemoveAll();
    dss.AddDataset(InsertRows(ins), L"ins");
    if (c.selHandedIn) {
      // The stale dataset has the name of the select but just the column id, while the select's
      // argument is :minqty. It must not be read as "one run per row, and there are no rows",
      // which would skip the select.
      Qz_Dataset stale;
      stale.AddColumn(L"id", QZ_COL_INT, 10);
      dss.AddDataset(stale, L"sel");
    }
    vars.AddInt(L"delta", 0);
    vars.AddStr(L"name", L"bolt");
    // With 0 as the limit the select returns the whole table: bolt and the inserted rows, so 1 + 3
    // = 4 in the last case. A delta of 0 leaves bolt as it was.
    vars.AddInt(L"minqty", 0);
    vqtest::MessageBoxAnswerer answer(IDOK);
    ASSERT_EQ(0, qz_LoadLocalService(local, L"rows", vars, dss, 0)) << Utf8(answer.LastText());
    ASSERT_NE(nullptr, dss.GetSafeItem(L"sel"));
    EXPECT_EQ(c.selRows, dss.GetSafeItem(L"sel")->GetRowCount()) << c.insRows << c.selHandedIn;
  }
}

// The built-in table and column lists of the workbench's table page, on the
// group's database file (relative to the service folder).
TEST_F(LocalSqlTest, TheBuiltInListsNameTheTablesAndTheirColumns) {
  // The view is there to show that the list names views as well as tables: two rows are expected,
  // cheap and x.
  SqliteFile(dbPath).Exec("CREATE VIEW cheap AS SELECT name FROM x WHERE price < 1");
  vqtest::MessageBoxAnswerer answer(IDOK);
  // The built-in services, named dbm_svc_..., are called with 1 as the last argument, services
  // from the folder with 0.
  ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_tablelist", vars, dss, 1)) << Utf8(answer.LastText());
  const Qz_Dataset* out = dss.GetSafeItem(L"output");
  ASSERT_NE(nullptr, out);
  ASSERT_EQ(2, out->GetRowCount());
  EXPECT_EQ(L"cheap", Cell(out, 0, L"TABLE_NAME"));
  EXPECT_EQ(L"x", Cell(out, 1, L"TABLE_NAME"));

  struct Case { bool asDataset; };
  // The table name may come as a variable or as the first row of a dataset called "input"; both
  // ways must give the same columns.
  for (const Case& c : {Case{false}, Case{true}}) {
    vars.RemoveAll();
    dss.RemoveAll();
    if (c.asDataset) {
      Qz_Dataset input;
      input.AddColumn(L"TBLNAME", QZ_COL_STRING, 80);
      input.SetColumn(input.AppendRow(), 0, L"x");
      dss.AddDataset(input, L"input");
    } else {
      vars.AddStr(L"TBLNAME", L"x");
    }
    ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_collist", vars, dss, 1)) << Utf8(answer.LastText());
    out = dss.GetSafeItem(L"output");
    ASSERT_NE(nullptr, out);
    std::wstring cols;
    for (int r = 0; r < out->GetRowCount(); ++r)
      cols += Cell(out, r, L"Name") + L" " + Cell(out, r, L"Type") + L" " + Cell(out, r, L"Len") + L";";
    // The length is filled just for VARCHAR(40). For the other columns it is empty, which leaves
    // the blank before the semicolon.
    EXPECT_EQ(L"id INTEGER ;name VARCHAR(40) 40;qty INTEGER ;price REAL ;", cols);
  }
  // A table name is a value too: one that is not a table lists nothing.
  vars.RemoveAll();
  dss.RemoveAll();
  vars.AddStr(L"TBLNAME", L"x); DROP TABLE x; --");
  ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_collist", vars, dss, 1));
  EXPECT_EQ(0, dss.GetSafeItem(L"output")->GetRowCount());
  EXPECT_EQ((std::vector<std::string>{"1"}), SqliteFile(dbPath).Rows("SELECT count(*) FROM x"));
  vars.RemoveAll();
  dss.RemoveAll();
  // No name at all is an error with a message box, unlike the unknown name above, which succeeds
  // with an empty list.
  EXPECT_EQ(-1, qz_LoadLocalService(local, L"dbm_svc_get_collist", vars, dss, 1));
  EXPECT_NE(std::wstring::npos, answer.LastText().find(L"No table name")) << Utf8(answer.LastText());
}

TEST_F(LocalSqlTest, AServiceWithoutSqlNeedsNoDatabase) {
  // Without a connection string a run can succeed only as long as it does not reach for the
  // database. The first service has no Sql member and gives back its output variable; the second
  // has one and must fail.
  local.connection_str = L"";
  PutService(L"plain.xml", Service("<var id=\"a\" io=\"OUTPUT\">7</var>", ""));
  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"plain", vars, dss, 0));
  EXPECT_EQ(L"7", W(vars.GetSafeItem(L"a").ToString()));

  PutService(L"needsdb.xml", Service("<var id=\"sel\" type=\"Sql\">SELECT 1</var>"));
  EXPECT_EQ(-1, qz_LoadLocalService(local, L"needsdb", vars, dss, 0));
  EXPECT_NE(std::wstring::npos, answer.LastText().find(L"no connection string")) << Utf8(answer.LastText());
}

// The older service form: one "member_var" element per variable with its
// fields as children, datasets as "datasetinfo".
const char kOldFormService[] =
    "<?xml version=\"1.0\"?>\n"
    "<class>\n"
    "  <classname>Qz_Service</classname>\n"
    "  <datasetinfo><name>ins</name><io>INPUT</io></datasetinfo>\n"
    "  <datasetinfo><name>sel</name><io>OUTPUT</io></datasetinfo>\n"
    "  <datasetinfo><name>described</name><io>output</io>"
    "<columninfo><colname>k</colname><coltype>INT</coltype><colsize>10</colsize></columninfo>"
    "<columninfo><colname>note</colname><coltype>STRING</coltype><colsize>20</colsize></columninfo></datasetinfo>\n"
    "  <datasetinfo><name>hidden</name><io>INPUT</io></datasetinfo>\n"
    "  <member_var><name>ins</name><type>Qz_SqlStmt</type>"
    "<value>INSERT INTO x(name, qty) VALUES (:name, :qty)</value><reserved>NO</reserved></member_var>\n"
    "  <member_var><name>note</name><type>string</type><value>DELETE FROM x</value></member_var>\n"
    "  <member_var><name>sel</name><type>Sql</type>"
    "<value>SELECT name AS ~~__D_Q__~~the name~~__D_Q__~~, qty FROM x WHERE qty &gt;= :minqty ORDER BY id</value>"
    "</member_var>\n"
    "</class>\n";

TEST_F(LocalSqlTest, TheOlderServiceFormRunsItsSqlMembersAndHandsOutItsOutputDatasets) {
  // The file holds three kinds of datasets: "sel" is filled by a statement, "described" has
  // nothing but its column list, and "hidden" is an input. The member "note" reads like a delete
  // but has the type string, so bolt must survive the run.
  PutService(L"old.xml", kOldFormService);
  const std::wstring hostile(kHostile, kHostile + sizeof(kHostile) - 1);
  dss.AddDataset(InsertRows({{L"nut", 3}, {hostile, 7}}), L"ins");
  vars.AddInt(L"minqty", 4);
  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"old", vars, dss, 0)) << Utf8(answer.LastText());
  EXPECT_EQ(0, answer.Count());
  // The outputs only: the selected rows and the described dataset.
  ASSERT_EQ(2, dss.Count());
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  ASSERT_EQ(2, sel->GetRowCount());
  // The service writes ~~__D_Q__~~ around the column name; it has to reach the database as a
  // double quote, which makes "the name" with its blank one column name.
  EXPECT_EQ(L"bolt", Cell(sel, 0, L"the name"));
  EXPECT_EQ(hostile, Cell(sel, 1, L"the name"));
  EXPECT_EQ(L"7", Cell(sel, 1, L"qty"));
  // No member belongs to this dataset, yet it is handed out, empty and with the columns of its
  // columninfo elements. Its io is written in small letters, so the direction is compared without
  // case.
  const Qz_Dataset* described = dss.GetSafeItem(L"described");
  ASSERT_NE(nullptr, described);
  ASSERT_EQ(2, described->GetColCount());
  EXPECT_EQ(QZ_COL_INT, described->GetColInfo(L"k")->GetType());
  EXPECT_EQ(20, described->GetColInfo(L"note")->GetSize());
  EXPECT_EQ(0, vars.Count());
  // The text member is no statement; the inserts stay, the table too.
  EXPECT_EQ((std::vector<std::string>{"bolt|5", "nut|3", std::string(kHostile) + "|7"}),
            SqliteFile(dbPath).Rows("SELECT name, qty FROM x ORDER BY id"));

  // A failing member of the older form rolls the run back as well.
  vars.RemoveAll();
  dss.RemoveAll();
  dss.AddDataset(InsertRows({{L"washer", 1}}), L"ins");
  PutService(L"oldbad.xml", "<class><member_var><name>ins</name><type>Sql</type>"
                            "<value>INSERT INTO x(name, qty) VALUES (:name, :qty)</value></member_var>"
                            "<member_var><name>bad</name><type>Sql</type><value>SELECT nosuch FROM x</value>"
                            "</member_var></class>");
  EXPECT_EQ(-1, qz_LoadLocalService(local, L"oldbad", vars, dss, 0));
  EXPECT_NE(std::wstring::npos, answer.LastText().find(L"no such column: nosuch")) << Utf8(answer.LastText());
  // The run before left 3 rows: bolt, nut and the hostile text. A washer that was not rolled back
  // would make it 4.
  EXPECT_EQ((std::vector<std::string>{"3"}), SqliteFile(dbPath).Rows("SELECT count(*) FROM x"));
}

// The built-in save stores a service of the folder, which then lists and
// runs; what it refuses leaves the folder as it was.
TEST_F(LocalSqlTest, TheBuiltInSaveStoresAServiceThatThenRuns) {
  // The stored service looks a row up by its quantity, so running it with 5 must find bolt. That
  // shows the saved file is a working service and not merely a file with the right bytes.
  const std::string sel = Service("<var id=\"sel\" type=\"Sql\">SELECT name FROM x WHERE qty = :qty</var>");
  struct Case { bool bytes; bool asDataset; const wchar_t* name; const wchar_t* file; };
  // Bytes in the dataset "input" as the workbench sends them, a text in a
  // variable; a name with ".xml" names the same file.
  const Case cases[] = {{true, true, L"saved", L"saved.xml"}, {false, false, L"texted", L"texted.xml"},
                        {true, false, L"dotted.xml", L"dotted.xml"}};
  vqtest::MessageBoxAnswerer answer(IDOK);
  for (const Case& c : cases) {
    vars.RemoveAll();
    dss.RemoveAll();
    Qz_Variant value;
    // Bytes have to be stored exactly as sent, while a text is stored as UTF-8 behind a byte-order
    // mark. The expected content further down differs by those three bytes.
    if (c.bytes) value.SetBinary(Qz_Buffer(sel.data(), (int)sel.size()));
    else value = Qz_Variant(std::wstring(sel.begin(), sel.end()).c_str());
    if (c.asDataset) {
      Qz_Dataset input;
      input.AddColumn(L"name", QZ_COL_STRING, 80);
      input.AddColumn(L"value", QZ_COL_BLOB, 1024);
      const int row = input.AppendRow();
      input.SetColumn(row, 0, c.name);
      input.SetColumn(row, 1, value);
      dss.AddDataset(input, L"input");
    } else {
      vars.AddStr(L"name", c.name);
      vars.Add(L"value", value);
    }
    ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_save_svc", vars, dss, 1)) << Utf8(answer.LastText());
    const std::string stored = ReadBytes(svcDir + L"\\" + c.file);
    EXPECT_EQ(c.bytes ? sel : "\xEF\xBB\xBF" + sel, stored) << Utf8(c.name);
    vars.RemoveAll();
    dss.RemoveAll();
    vars.AddInt(L"qty", 5);
    const std::wstring file(c.file);
    // The last 4 characters are ".xml"; services are run by their name without it, also when they
    // were saved with it.
    ASSERT_EQ(0, qz_LoadLocalService(local, file.substr(0, file.size() - 4).c_str(), vars, dss, 0))
        << Utf8(answer.LastText());
    ASSERT_NE(nullptr, dss.GetSafeItem(L"sel"));
    EXPECT_EQ(L"bolt", Cell(dss.GetSafeItem(L"sel"), 0, L"name"));
  }
  EXPECT_EQ(0, answer.Count());

  // Stored before the refused saves, because the first of them names this file with an empty text:
  // had it been carried out, the content checked at the end would be gone.
  PutService(L"kept.xml", sel);
  struct Refused { const wchar_t* name; const char* value; const wchar_t* box; };
  const Refused refused[] = {{L"kept", "", L"No service text"},
                             {L"", "<class2/>", L"No service name"},
                             {L"..\\kept", "<class2/>", L"refused"},
                             {L"kept.dll", "<class2/>", L"refused"}};
  for (const Refused& r : refused) {
    vars.RemoveAll();
    dss.RemoveAll();
    vars.AddStr(L"name", r.name);
    vars.AddStr(L"value", std::wstring(r.value, r.value + strlen(r.value)).c_str());
    EXPECT_EQ(-1, qz_LoadLocalService(local, L"dbm_svc_save_svc", vars, dss, 1)) << Utf8(r.name);
    EXPECT_NE(std::wstring::npos, answer.LastText().find(r.box)) << Utf8(answer.LastText());
  }
  // Looks in the places where the refused saves would have written: over the existing service,
  // beside it as kept.dll, and in the parent folder that "..\kept" leads to.
  EXPECT_EQ(sel, ReadBytes(svcDir + L"\\kept.xml"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((svcDir + L"\\kept.dll").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir + L"\\kept.xml").c_str()));
}

TEST_F(LocalSqlTest, TheBuiltInListKeepsTheNamesThatHoldTheFilter) {
  // The content does not matter here, just the names, so all three files hold the same service.
  for (const wchar_t* file : {L"StockIn.xml", L"restock.xml", L"orders.xml"}) PutService(file, kStockService);
  struct Case { const wchar_t* filter; bool asDataset; const wchar_t* names; };
  // The filter may stand anywhere in the name and is compared without case, so "stock" finds both
  // restock and StockIn. The names come without ".xml". stock.db lies in the same folder and holds
  // "stock" too, but is not expected, as it is no service.
  const Case cases[] = {{L"", false, L"orders;restock;StockIn;"},
                        {L"stock", false, L"restock;StockIn;"},
                        {L"STOCKI", true, L"StockIn;"},
                        {L"nothing", false, L""}};
  vqtest::MessageBoxAnswerer answer(IDOK);
  for (const Case& c : cases) {
    vars.RemoveAll();
    dss.RemoveAll();
    if (c.asDataset) {
      Qz_Dataset input;
      input.AddColumn(L"name_filter", QZ_COL_STRING, 80);
      input.SetColumn(input.AppendRow(), 0, c.filter);
      dss.AddDataset(input, L"input");
    } else {
      vars.AddStr(L"name_filter", c.filter);
    }
    ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_svclist", vars, dss, 1)) << Utf8(answer.LastText());
    const Qz_Dataset* out = dss.GetSafeItem(L"output");
    ASSERT_NE(nullptr, out);
    std::vector<std::wstring> names;
    for (int r = 0; r < out->GetRowCount(); ++r) names.push_back(Cell(out, r, L"name"));
    // The test does not depend on the order in which the list arrives, so the names are sorted
    // here, without case, before they are joined and compared.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
      return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    std::wstring joined;
    for (const std::wstring& n : names) joined += n + L";";
    EXPECT_EQ(std::wstring(c.names), joined) << Utf8(c.filter);
  }
}

// The PostgreSQL server the test setup started: its port, user and the
// password made for this run.
std::wstring PgSetting(const wchar_t* name)
{
  // The line end after the value in the file has to go, or it would become part of the port, the
  // user or the password.
  std::string text = ReadBytes(std::wstring(QZ_PGTEST_DIR) + L"\\" + name);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return std::wstring(text.begin(), text.end());
}

// Takes over the folders and the service files of LocalSqlTest and changes just the connection.
// The SQLite file is still made but plays no part. Tables on the server outlive a test, unlike
// those in the scratch folder, so these tests must cope with what an earlier run left.
class OdbcSqlTest : public LocalSqlTest {
 protected:
  void SetUp() override {
    // Has to come first: the base sets a connection string of its own, which would replace the one
    // set below.
    LocalSqlTest::SetUp();
    local.connection_str = (L"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + PgSetting(L"port") +
                            L";Database=postgres").c_str();
    local.DBUser = PgSetting(L"user").c_str();
    local.DBPass = PgSetting(L"password").c_str();
    // An empty password means that the server was not prepared as expected; stopping here is
    // clearer than a refused login in each test.
    ASSERT_FALSE(local.DBPass.IsEmpty());
  }
  // Writes the service file anew at each call, so the same name can serve for different members.
  // vars and dss go in as they stand, and the outputs of one call are still there at the next
  // unless the caller clears them.
  int Run(const char* members, const wchar_t* service = L"pg") {
    PutService((std::wstring(service) + L".xml").c_str(), Service(members));
    return qz_LoadLocalService(local, service, vars, dss, 0);
  }
};

TEST_F(OdbcSqlTest, AnOdbcConnectionRunsTheMembersOnTheServer) {
  vqtest::MessageBoxAnswerer answer(IDOK);
  // The table may be left from an earlier run with other rows, so it is dropped and made again.
  // Two members are needed because a member may hold just one statement.
  ASSERT_EQ(0, Run("<var id=\"mk\" type=\"Sql\">DROP TABLE IF EXISTS x</var>"
                   "<var id=\"mk2\" type=\"Sql\">CREATE TABLE x(id serial PRIMARY KEY, name varchar(40) NOT NULL,"
                   " qty integer, price double precision)</var>"))
      << Utf8(answer.LastText());
  const std::wstring hostile(kHostile, kHostile + sizeof(kHostile) - 1);
  // The new table is empty, so bolt is inserted here along with the hostile text. The update then
  // makes it 5 + 10 = 15, and with minqty 4 both rows are selected.
  dss.AddDataset(InsertRows({{L"bolt", 5}, {hostile, 7}}), L"ins");
  vars.AddInt(L"delta", 10);
  vars.AddStr(L"name", L"bolt");
  vars.AddInt(L"minqty", 4);
  PutService(L"stock.xml", kStockService);
  ASSERT_EQ(0, qz_LoadLocalService(local, L"stock", vars, dss, 0)) << Utf8(answer.LastText());
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  ASSERT_EQ(2, sel->GetRowCount());
  EXPECT_EQ(L"15", Cell(sel, 0, L"qty"));
  EXPECT_EQ(hostile, Cell(sel, 1, L"name"));
  struct Col { const wchar_t* id; int type; };
  // The same types as in the SQLite test, although the server declares serial and double
  // precision: a service gives the same columns on either database.
  const Col cols[] = {{L"id", QZ_COL_INT}, {L"name", QZ_COL_STRING}, {L"qty", QZ_COL_INT}, {L"price", QZ_COL_DECIMAL}};
  ASSERT_EQ(4, sel->GetColCount());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::wstring(cols[i].id), W(sel->GetColInfo(i)->GetId()));
    EXPECT_EQ(cols[i].type, sel->GetColInfo(i)->GetType()) << i;
  }
  EXPECT_EQ(40, sel->GetColInfo(1)->GetSize());

  // "::" is the server's cast, not an argument; a failing member rolls the
  // run back and shows the server's message.
  dss.RemoveAll();
  vars.RemoveAll();
  // Handed over as text on purpose: the server casts it, and 41 + 1 gives the 42 expected below.
  // Reading ":integer" as an argument would fail, since there is no value for it.
  vars.AddStr(L"n", L"41");
  ASSERT_EQ(0, Run("<var id=\"sel\" type=\"Sql\">SELECT :n::integer + 1 AS v, count(*) AS c FROM x</var>"))
      << Utf8(answer.LastText());
  ASSERT_NE(nullptr, dss.GetSafeItem(L"sel"));
  EXPECT_EQ(L"42", Cell(dss.GetSafeItem(L"sel"), 0, L"v"));
  EXPECT_EQ(L"2", Cell(dss.GetSafeItem(L"sel"), 0, L"c"));
  // The answerer counts over the whole test, so the check is on the difference: one more box for
  // the failing run.
  const int boxes = answer.Count();
  EXPECT_EQ(-1, Run("<var id=\"a\" type=\"Sql\">DELETE FROM x</var><var id=\"b\" type=\"Sql\">SELECT nosuch FROM x</var>"));
  ASSERT_EQ(boxes + 1, answer.Count());
  EXPECT_NE(std::wstring::npos, answer.LastText().find(L"nosuch")) << Utf8(answer.LastText());
  dss.RemoveAll();
  ASSERT_EQ(0, Run("<var id=\"sel\" type=\"Sql\">SELECT count(*) AS c FROM x</var>"));
  // Still 2 rows, so the delete that ran before the failing select was undone.
  EXPECT_EQ(L"2", Cell(dss.GetSafeItem(L"sel"), 0, L"c"));
}

TEST_F(OdbcSqlTest, TheBuiltInListsComeFromTheServersCatalog) {
  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, Run("<var id=\"mk\" type=\"Sql\">CREATE TABLE IF NOT EXISTS listed(code varchar(12), n integer)</var>"))
      << Utf8(answer.LastText());
  vars.RemoveAll();
  dss.RemoveAll();
  ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_tablelist", vars, dss, 1)) << Utf8(answer.LastText());
  const Qz_Dataset* out = dss.GetSafeItem(L"output");
  ASSERT_NE(nullptr, out);
  bool found = false;
  // Other tests make tables on the same server, so the list is searched for the one name and its
  // length is not checked, unlike with the SQLite file.
  for (int r = 0; r < out->GetRowCount(); ++r) found = found || Cell(out, r, L"TABLE_NAME") == L"listed";
  EXPECT_TRUE(found);
  vars.RemoveAll();
  dss.RemoveAll();
  vars.AddStr(L"TBLNAME", L"listed");
  ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_collist", vars, dss, 1)) << Utf8(answer.LastText());
  out = dss.GetSafeItem(L"output");
  ASSERT_NE(nullptr, out);
  ASSERT_EQ(2, out->GetRowCount());
  EXPECT_EQ(L"code", Cell(out, 0, L"Name"));
  // The server reports the type and its length apart, "varchar" and "12"; the SQLite list gives
  // the type as declared, VARCHAR(40), with the length beside it.
  EXPECT_EQ(L"varchar", Cell(out, 0, L"Type"));
  EXPECT_EQ(L"12", Cell(out, 0, L"Len"));
  EXPECT_EQ(L"n", Cell(out, 1, L"Name"));

  // A table name is a name, not a pattern: "_" and "%" in it match only
  // themselves.
  ASSERT_EQ(0, Run("<var id=\"mk\" type=\"Sql\">CREATE TABLE IF NOT EXISTS a_b(p integer)</var>"
                   "<var id=\"mk2\" type=\"Sql\">CREATE TABLE IF NOT EXISTS axb(q integer)</var>"))
      << Utf8(answer.LastText());
  struct Case { const wchar_t* table; const wchar_t* columns; };
  // Taken as a pattern, "_" stands for any one character, so a_b would also match axb and list q
  // beside p, and "%" would match every table. As plain names the last two belong to no table and
  // give an empty list.
  const Case cases[] = {{L"a_b", L"p;"}, {L"axb", L"q;"}, {L"a%", L""}, {L"%", L""}};
  for (const Case& c : cases) {
    vars.RemoveAll();
    dss.RemoveAll();
    vars.AddStr(L"TBLNAME", c.table);
    ASSERT_EQ(0, qz_LoadLocalService(local, L"dbm_svc_get_collist", vars, dss, 1)) << Utf8(answer.LastText());
    out = dss.GetSafeItem(L"output");
    ASSERT_NE(nullptr, out);
    std::wstring cols;
    for (int r = 0; r < out->GetRowCount(); ++r) cols += Cell(out, r, L"Name") + L";";
    EXPECT_EQ(std::wstring(c.columns), cols) << Utf8(c.table);
  }
}

TEST_F(OdbcSqlTest, APasswordIsOneValueWhateverItHolds) {
  // A password whose characters would end the value or add an attribute
  // reaches the server whole: right, it logs in; one character off, it is
  // refused, and the message never shows it.
  const std::wstring original = W(local.DBPass);
  // Holds the characters that have a meaning in an ODBC connection string, ; = { and }, and a
  // blank at each end. It has no single quote, so it can stand in the ALTER USER literal below.
  const char special[] = " p;w}x{=PWD=y ";
  vqtest::MessageBoxAnswerer answer(IDOK);
  ASSERT_EQ(0, Run((std::string("<var id=\"pw\" type=\"Sql\">ALTER USER vqtest PASSWORD '") + special + "'</var>").c_str()))
      << Utf8(answer.LastText());
  struct Case { const wchar_t* password; int result; };
  // After the right password come three near misses: one without the last blank, one as it would
  // be if "PWD=y" were read as an attribute of its own, and one with braces that belong to the
  // quoting and not to the value.
  const Case cases[] = {{L" p;w}x{=PWD=y ", 0}, {L" p;w}x{=PWD=y", -1}, {L"y", -1}, {L"{ p;w}x{=PWD=y }", -1}};
  for (const Case& c : cases) {
    local.DBPass = c.password;
    const int boxes = answer.Count();
    EXPECT_EQ(c.result, Run("<var id=\"sel\" type=\"Sql\">SELECT 1 AS one</var>")) << Utf8(c.password);
    if (c.result == 0) continue;
    ASSERT_EQ(boxes + 1, answer.Count());
    EXPECT_NE(std::wstring::npos, answer.LastText().find(L"password authentication failed")) << Utf8(answer.LastText());
    // The driver's message is shown to the user, so it must not repeat a part of the password that
    // was tried.
    EXPECT_EQ(std::wstring::npos, answer.LastText().find(L"p;w}x")) << Utf8(answer.LastText());
  }
  // The server now knows just the changed password, so it is needed once more to log in and set
  // the old one back. Without this, later tests would log in with the password from the settings
  // file and be refused.
  local.DBPass = L" p;w}x{=PWD=y ";
  EXPECT_EQ(0, Run(("<var id=\"pw\" type=\"Sql\">ALTER USER vqtest PASSWORD '" + Utf8(original) + "'</var>").c_str()))
      << Utf8(answer.LastText());
}

}  // namespace
