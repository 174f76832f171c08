// The SQL helper's and the SAP explorer's logic without windows: the
// argument scanner, the comment strip, the plan tree, the generated SQL
// texts, the argument dialog's rows, the MDX text and the query sections.
#include <gtest/gtest.h>

#include <windows.h>

#include "ServiceModel.h"
#include "WqbColumnGen.h"
#include "WqbSapExplorer.h"
#include "WqbSqlHelper.h"
#include "WqbSnippets.h"
#include "WqbTestUtil.h"

namespace {

std::string Narrow(const Qz_WString& s)
{
  std::string r;
  for (int i = 0; i < s.GetLength(); ++i) r += char(s.GetAt(i));
  return r;
}

struct ArgCase {
  const wchar_t* sql;
  int occurrences;
  const char* names;  // comma-separated, in order
};

std::string Names(const Qz_PtrList& args)
{
  std::string r;
  for (int i = 0; i < args.Count(); ++i) {
    if (i) r += ",";
    r += Narrow(((ExecVarItem*)args.GetItem(i))->name);
  }
  return r;
}

TEST(SqlArguments, ScannerTable)
{
  const ArgCase cases[] = {
      {L"SELECT a FROM t WHERE x = :a AND y = 'c:b'", 1, "a"},
      {L"SELECT v INTO :v FROM t WHERE k = :k", 1, "k"},
      {L"\r\nSELECT v INTO :v FROM t WHERE k = :k", 2, "v,k"},
      {L"SELECT a -- :x\nFROM t WHERE b = :b", 1, "b"},
      {L"SELECT a /* :x */ FROM t WHERE b = :b", 1, "b"},
      {L"SELECT /*+ INDEX(t :h) */ a FROM t", 1, "h"},
      {L"SELECT a FROM t WHERE b = :Name OR c = :NAME", 2, "Name"},
      {L"SELECT a FROM t WHERE b = :", 0, ""},
      {L"SELECT a::int FROM t WHERE b = ::c", 0, ""},
      {L"UPDATE t SET a = :a-1 WHERE b = :b_2", 2, "a,b_2"},
      {L"SELECT a FROM t\n-- :x line\nWHERE b = :b", 1, "b"},
      // "into" inside a word is no INTO clause: the argument is found.
      {L"SELECT maintopic FROM t WHERE a = :p", 1, "p"},
      {L"SELECT a FROM t WHERE intox = :p", 1, "p"},
      // and "from" inside a word does not end the INTO list.
      {L"SELECT a, b INTO :x, :fromage FROM t WHERE c = :c", 1, "c"},
      // A text or a quoted name is read whole: a comment opener or "into"
      // in it is text, and the arguments after it are found.
      {L"SELECT '--', :a FROM t", 1, "a"},
      {L"SELECT '/*', :a FROM t WHERE b = :b -- '*/' :c", 2, "a,b"},
      {L"SELECT 'into', :a FROM t", 1, "a"},
      {L"SELECT 'x\n-- y', :a FROM t", 1, "a"},
      {L"SELECT \"x--y\" FROM t WHERE \"c:d\" = :a", 1, "a"},
      // a blank line before: no SELECT at the start, host variables count.
      {L"INSERT INTO t (a) VALUES (:a)", 1, "a"},
  };
  for (const ArgCase& c : cases) {
    Qz_PtrList args;
    EXPECT_EQ(c.occurrences, CollectSqlArguments(c.sql, args)) << Narrow(c.sql);
    EXPECT_EQ(c.names, Names(args)) << Narrow(c.sql);
    FreeArgumentList(args);
  }
}

TEST(SqlArguments, KnownNamesAreNotAddedAgain)
{
  Qz_PtrList args;
  CollectSqlArguments(L"SELECT :a", args);
  EXPECT_EQ(2, CollectSqlArguments(L"SELECT :A, :b", args));
  EXPECT_EQ("a,b", Names(args));
  FreeArgumentList(args);
}

TEST(SqlComments, StripTable)
{
  struct {
    const wchar_t* in;
    const char* out;
  } cases[] = {
      // The line comment goes, its line break stays: the next line does not run into the text before it.
      {L"SELECT a --c\nFROM t", "SELECT a \nFROM t"},
      {L"SELECT a--c\r\nFROM t", "SELECT a\r\nFROM t"},
      {L"SELECT a/*x*/FROM t", "SELECT a FROM t"},
      {L"  \r\n SELECT '--x', '/*y*/' FROM t  ", "SELECT '--x', '/*y*/' FROM t"},
      {L"SELECT /*+ INDEX(t i) */ a FROM t", "SELECT /*+ INDEX(t i) */ a FROM t"},
      {L"SELECT a FROM t --+ hint\nWHERE b = 1", "SELECT a FROM t --+ hint\nWHERE b = 1"},
      {L"SELECT a FROM t -- trailing", "SELECT a FROM t"},
      {L"SELECT a /* never closed", "SELECT a"},
      {L"SELECT 'it''s' FROM t", "SELECT 'it''s' FROM t"},
      // A quoted name is no comment.
      {L"SELECT \"a--b\", \"c/*d\" FROM t -- x", "SELECT \"a--b\", \"c/*d\" FROM t"},
  };
  for (const auto& c : cases) {
    Qz_WString out;
    StripSqlComments(c.in, out);
    EXPECT_EQ(c.out, Narrow(out)) << Narrow(c.in);
  }
}

TEST(SqlArguments, DialogProposesNullWithTheRememberedType)
{
  Qz_PtrList remembered, current;
  CollectSqlArguments(L"SELECT :a, :b", remembered);
  CollectSqlArguments(L"SELECT :a, :b", current);
  std::vector<ExecVarItem> rows;
  ArgumentDialogRows(current, remembered, rows);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("[null]", Narrow(rows[0].value));
  EXPECT_EQ("STRING", Narrow(rows[0].type));
  rows[0].type = L"INTEGER";
  rows[0].value = L"7";
  rows[1].name = L" ";
  ApplyArgumentDialogRows(rows, current, remembered);
  EXPECT_EQ("a", Names(current));  // the blank name is dropped
  ArgumentDialogRows(current, remembered, rows);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("[null]", Narrow(rows[0].value));
  EXPECT_EQ("INTEGER", Narrow(rows[0].type));
  FreeArgumentList(current);
  FreeArgumentList(remembered);
}

std::wstring TempFile(const wchar_t* name)
{
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

TEST(SqlFiles, TextAndArgumentsRoundTrip)
{
  const std::wstring sql = TempFile(L"wqb_sqlhelper.sql");
  const wchar_t text[] = L"SELECT '\uD55C\uAE00' FROM t -- \u00E9\r\nWHERE a = :a";
  ASSERT_EQ(0, WriteSqlFile(sql.c_str(), text));
  Qz_WString back;
  ASSERT_EQ(0, ReadSqlFile(sql.c_str(), back));
  EXPECT_STREQ(text, back.GetString());  // read in the code page it was written in
  EXPECT_EQ(-1, ReadSqlFile(TempFile(L"wqb_no_such_folder\\x.sql").c_str(), back));
  EXPECT_EQ(-1, WriteSqlFile(TempFile(L"wqb_no_such_folder\\x.sql").c_str(), text));  // said, not lost silently

  const std::wstring var = TempFile(L"wqb_sqlhelper.var");
  std::vector<ExecVarItem> rows = {{L"a", L"INTEGER", L"7"}, {L"b", L"STRING", L"x<y>&\"z\""}};
  ASSERT_EQ(0, WriteArgsFile(var.c_str(), rows));
  std::vector<ExecVarItem> loaded;
  ASSERT_EQ(0, ReadArgsFile(var.c_str(), loaded));
  ASSERT_EQ(2u, loaded.size());
  EXPECT_EQ("b", Narrow(loaded[1].name));
  EXPECT_EQ("STRING", Narrow(loaded[1].type));
  EXPECT_EQ("x<y>&\"z\"", Narrow(loaded[1].value));

  // An empty file or no dataset: unchanged; a dataset without Type: emptied.
  ASSERT_EQ(0, WriteSqlFile(var.c_str(), L""));
  EXPECT_EQ(-1, ReadArgsFile(var.c_str(), loaded));
  EXPECT_EQ(2u, loaded.size());
  ASSERT_EQ(0, WriteSqlFile(var.c_str(), L"not a dataset"));
  EXPECT_EQ(-1, ReadArgsFile(var.c_str(), loaded));
  EXPECT_EQ(2u, loaded.size());
  Qz_Dataset other(65001);
  other.SetId(L"Args");
  other.AddColumn(L"Name", QZ_COL_STRING, 255);
  other.AddColumn(L"Value", QZ_COL_STRING, 255);
  other.SetColumn(other.AppendRow(), 0, L"a");
  Qz_WString xml;
  other.SaveDataXml(xml, 1, 1, 1, 0);
  ASSERT_EQ(0, WriteSqlFile(var.c_str(), xml));
  EXPECT_EQ(1, ReadArgsFile(var.c_str(), loaded));
  EXPECT_TRUE(loaded.empty());
  ::DeleteFileW(sql.c_str());
  ::DeleteFileW(var.c_str());
}

// A file loads whole or not at all: the form Export writes, other Windows
// text files (ANSI, UTF-16) and files that are no text.
TEST(SqlFiles, ImportReadsWholeTextsAndRefusesTheRest)
{
  ASSERT_EQ(1252u, ::GetACP());  // the test prefix's ANSI code page
  const struct {
    std::string bytes;
    int result;
    const wchar_t* text;
  } cases[] = {
      {"SELECT '\xED\x95\x9C' -- \xC3\xA9", 0, L"SELECT '\uD55C' -- \u00E9"},  // UTF-8, as Export writes it
      {"\xEF\xBB\xBF" "SELECT '\xC3\xA9'", 0, L"SELECT '\u00E9'"},           // UTF-8 with its mark
      {"SELECT 'caf\xE9' -- \xFC" "ber", 0, L"SELECT 'caf\u00E9' -- \u00FCber"},  // ANSI
      {std::string("\xFF\xFE" "S\0E\0\x4C\xD5", 8), 0, L"SE\uD54C"},          // UTF-16, little end first
      {std::string("\xFE\xFF\0S\xD5\x4C", 6), 0, L"S\uD54C"},                 // UTF-16, big end first
      {"", 0, L""},
      {std::string("SELECT 1\0 FROM t", 16), -1, nullptr},  // would load only up to the NUL
      {std::string("\xFF\xFE" "S\0E", 5), -1, nullptr},     // a byte short of its last unit
  };
  const std::wstring path = TempFile(L"wqb_sqlhelper_import.sql");
  for (const auto& c : cases) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD done = 0;
    ::WriteFile(f, c.bytes.data(), DWORD(c.bytes.size()), &done, nullptr);
    ::CloseHandle(f);
    Qz_WString text(L"kept");
    EXPECT_EQ(c.result, ReadSqlFile(path.c_str(), text)) << c.bytes;
    EXPECT_STREQ(c.text ? c.text : L"kept", text.IsEmpty() ? L"" : text.GetString()) << c.bytes;
  }
  ::DeleteFileW(path.c_str());
}

TEST(SqlPlan, ParentsByLevel)
{
  std::vector<int> parents;
  PlanRowParents({1, 2, 3, 2, 1}, parents);
  EXPECT_EQ((std::vector<int>{-1, 0, 1, 0, -1}), parents);
  PlanRowParents({1, 2, 3, 4, 2, 3}, parents);
  EXPECT_EQ((std::vector<int>{-1, 0, 1, 2, 0, 4}), parents);
  PlanRowParents({2, 3}, parents);
  EXPECT_EQ((std::vector<int>{-1, 0}), parents);
}

TEST(SqlTexts, GeneratedTexts)
{
  const std::vector<Qz_WString> ab = {L"A", L"B"};
  EXPECT_EQ("SELECT \r\n\tA,\r\n\tB\r\n\tFROM S.T\r\n", Narrow(MakeSelectText(QualifiedTable(L"S", L"T"), ab)));
  EXPECT_EQ("INSERT INTO T (\r\n\tC\r\n) VALUES (\r\n\t:C\r\n)\r\n",
            Narrow(MakeInsertText(QualifiedTable(L"", L"T"), {L"C"})));
  EXPECT_EQ("UPDATE T SET\r\n\tA = :A,\r\n\tB = :B\r\n\tWHERE ", Narrow(MakeUpdateText(L"T", ab)));
  EXPECT_EQ("DELETE FROM S.T\r\n\tWHERE ", Narrow(MakeDeleteText(QualifiedTable(L"S", L"T"))));
}

TEST(SqlTexts, NamesThatAreNoPlainNamesAreQuoted)
{
  const std::vector<Qz_WString> odd = {L"order date", L"a\"b", L"x FROM t; DROP TABLE t --"};
  EXPECT_EQ("SELECT \r\n\t\"order date\",\r\n\t\"a\"\"b\",\r\n\t\"x FROM t; DROP TABLE t --\"\r\n\tFROM \"my schema\".T\r\n",
            Narrow(MakeSelectText(QualifiedTable(L"my schema", L"T"), odd)));
  const Qz_WString insert = MakeInsertText(QualifiedTable(L"", L"a;b"), odd);
  EXPECT_EQ("INSERT INTO \"a;b\" (\r\n\t\"order date\",\r\n\t\"a\"\"b\",\r\n\t\"x FROM t; DROP TABLE t --\"\r\n) VALUES "
            "(\r\n\t:order_date,\r\n\t:a_b,\r\n\t:x_FROM_t__DROP_TABLE_t___\r\n)\r\n",
            Narrow(insert));
  // Each column's marker is found whole by the argument scanner.
  Qz_PtrList args;
  EXPECT_EQ(3, CollectSqlArguments(insert, args));
  EXPECT_EQ("order_date,a_b,x_FROM_t__DROP_TABLE_t___", Names(args));
  FreeArgumentList(args);
  const Qz_WString update = MakeUpdateText(L"T", odd);
  EXPECT_EQ("UPDATE T SET\r\n\t\"order date\" = :order_date,\r\n\t\"a\"\"b\" = :a_b,\r\n\t"
            "\"x FROM t; DROP TABLE t --\" = :x_FROM_t__DROP_TABLE_t___\r\n\tWHERE ",
            Narrow(update));
  EXPECT_EQ(3, CollectSqlArguments(update, args));
  EXPECT_EQ("order_date,a_b,x_FROM_t__DROP_TABLE_t___", Names(args));
  FreeArgumentList(args);
  // and the comment strip before a run leaves the quoted names whole.
  Qz_WString stripped;
  StripSqlComments(insert, stripped);
  EXPECT_EQ(Narrow(insert).substr(0, Narrow(insert).size() - 2), Narrow(stripped));
  // Plain names, in any script, stand as they are.
  EXPECT_EQ("SELECT \r\n\tpr\xE9nom,\r\n\tA$1,\r\n\t_x#\r\n\tFROM T\r\n",
            Narrow(MakeSelectText(L"T", {L"pr\u00E9nom", L"A$1", L"_x#"})));
}

TEST(SqlTexts, ColumnTypes)
{
  const struct {
    const wchar_t* in;
    const char* out;
  } cases[] = {{L"varchar2", "STRING"}, {L"VARCHAR", "STRING"}, {L"NUMBER", "INT"}, {L"integer", "INT"},
               {L"TIMESTAMP", "STRING"}, {L"char", "CHAR"},    {L"Date", "DATE"},  {L"LONG", "LONG"},
               {L"blob", "BLOB"}};
  for (const auto& c : cases) EXPECT_EQ(c.out, Narrow(MapColumnType(c.in))) << c.out;
}

TEST(SqlTexts, IndexRowsOncePerIndex)
{
  Qz_Dataset ds(65001);
  ds.AddColumn(L"COLUMN_NAME", QZ_COL_STRING, 255);
  ds.AddColumn(L"INDEX_NAME", QZ_COL_STRING, 255);
  const wchar_t* rows[][2] = {{L"a", L"ix1"}, {L"b", L"ix1"}, {L"c", L""}, {L"d", L"IX1"}, {L"e", L"ix2"}};
  for (auto& r : rows) {
    const int i = ds.AppendRow();
    ds.SetColumn(i, 0, r[0]);
    ds.SetColumn(i, 1, r[1]);
  }
  DropRepeatedIndexRows(ds);
  ASSERT_EQ(3, ds.GetRowCount());
  Qz_Variant v;
  ds.GetColumn(1, 1, v);
  EXPECT_EQ("IX1", Narrow(v.ToString()));
}

// A service with the query Q and the sections' rows.
void AddRows(ServiceModel& m, const wchar_t* section, std::vector<std::vector<const wchar_t*>> rows)
{
  Qz_Dataset d;
  MakeExchangeDataset(d);
  for (auto& r : rows) {
    const int i = d.AppendRow();
    d.SetColumn(i, L"NAME", r[0]);
    d.SetColumn(i, L"CUBE_NAM", r[1]);
  }
  ASSERT_EQ(0, AddSectionRows(m, L"Q", section, d));
}

TEST(MdxQuery, TextOfTheSections)
{
  ServiceModel m;
  AddRows(m, L"Columns", {{L"[M1]", L"C"}, {L"[M2]", L"C"}});
  EXPECT_EQ("SELECT NON EMPTY { \n\t[M1], \n\t[M2] \n} ON COLUMNS\nFROM [C] \n", Narrow(BuildMdxText(m, L"Q")));
  AddRows(m, L"Rows", {{L"[R1]", L"X"}, {L"[R2]", L""}});
  AddRows(m, L"Properties", {{L"[P1]", L""}, {L"[P2]", L""}});
  AddRows(m, L"Where", {{L"[W1]", L""}});
  AddRows(m, L"Variables", {{L"[V1]", L""}, {L"[V2]", L""}});
  EXPECT_EQ(
      "SELECT NON EMPTY { \n\t[M1], \n\t[M2] \n} ON COLUMNS, \nNON EMPTY \n\t{ [R1] }* \n\t{ [R2] } \n"
      "PROPERTIES \n\t[P1], \n\t[P2]\nON ROWS\nFROM [C] \nWHERE ( \n\t[W1] ) \nSAP VARIABLES \n\t[V1] \n\t[V2]",
      Narrow(BuildMdxText(m, L"Q")));
}

TEST(MdxQuery, RowsWithoutColumnsAndTheCubeOfRows)
{
  ServiceModel m;
  AddRows(m, L"Properties", {{L"[P1]", L"PC"}});
  // Properties alone are written only with rows.
  EXPECT_EQ("", Narrow(BuildMdxText(m, L"Q")));
  AddRows(m, L"Rows", {{L"[R1]", L"RC"}});
  // The properties block comes before the end of the rows: its cube is taken first.
  EXPECT_EQ("NON EMPTY \n\t{ [R1] } \nPROPERTIES \n\t[P1]\nON ROWS\nFROM [PC] \n", Narrow(BuildMdxText(m, L"Q")));
}

TEST(MdxQuery, SectionEdits)
{
  ServiceModel m;
  Qz_Dataset none;
  MakeExchangeDataset(none);
  EXPECT_EQ(-1, AddSectionRows(m, L"", L"Columns", none));  // no query: refused, no dataset without id
  EXPECT_TRUE(m.queryDatasets.empty());
  AddRows(m, L"Columns", {{L"[A]", L"C"}, {L"[B]", L"C"}});
  ASSERT_EQ(1u, m.queryDatasets.size());
  EXPECT_EQ("Q_Columns", Narrow(m.queryDatasets[0]->id));
  EXPECT_EQ("QUERY", Narrow(m.queryDatasets[0]->io));
  EXPECT_EQ(-1, MoveSectionRow(m, L"Q", L"Columns", 0, 1));  // first row up
  EXPECT_EQ(-1, MoveSectionRow(m, L"Q", L"Columns", 1, 0));  // last row down
  EXPECT_EQ(0, MoveSectionRow(m, L"Q", L"Columns", 1, 1));
  EXPECT_EQ("SELECT NON EMPTY { \n\t[B], \n\t[A] \n} ON COLUMNS\nFROM [C] \n", Narrow(BuildMdxText(m, L"Q")));
  EXPECT_EQ(0, DeleteSectionRow(m, L"Q", L"Columns", 0));
  EXPECT_EQ(0, ClearSection(m, L"Q", L"Columns"));
  EXPECT_EQ("", Narrow(BuildMdxText(m, L"Q")));
}

// An edited cell lands in the column of its header; edits outside the rows
// or columns change nothing.
TEST(MdxQuery, CellEditsByColumnId)
{
  ServiceModel m;
  AddRows(m, L"Rows", {{L"[R1]", L"C"}, {L"[R2]", L"C"}});
  m.modified = 0;
  struct Case {
    int row;
    const wchar_t* column;
    int result;
  } cases[] = {{1, L"NAME", 0}, {2, L"NAME", -1}, {-1, L"NAME", -1}, {0, L"NOSUCH", -1}};
  for (const Case& c : cases) EXPECT_EQ(c.result, SetSectionCell(m, L"Q", L"Rows", c.row, c.column, L"[E]")) << c.row;
  EXPECT_EQ(1, m.modified);
  EXPECT_EQ(-1, SetSectionCell(m, L"Q", L"Where", 0, L"NAME", L"[E]"));  // no such section dataset
  EXPECT_EQ(-1, SetSectionCell(m, L"", L"Rows", 0, L"NAME", L"[E]"));    // no query
  EXPECT_EQ("NON EMPTY \n\t{ [R1] }* \n\t{ [E] } \nON ROWS\nFROM [C] \n", Narrow(BuildMdxText(m, L"Q")));
}

// A query that goes takes its five sections along, and only its own.
TEST(MdxQuery, DeletedQueryTakesItsSections)
{
  ServiceModel m;
  for (const wchar_t* section : kQuerySections) AddRows(m, section, {{L"[X]", L"C"}});
  Qz_Dataset d;
  MakeExchangeDataset(d);
  d.SetColumn(d.AppendRow(), L"NAME", L"[O]");
  ASSERT_EQ(0, AddSectionRows(m, L"Other", L"Columns", d));
  ASSERT_EQ(6u, m.queryDatasets.size());
  EXPECT_EQ(0, DeleteQuerySections(m, L"q"));  // the ids compare without case
  ASSERT_EQ(1u, m.queryDatasets.size());
  EXPECT_EQ("Other_Columns", Narrow(m.queryDatasets[0]->id));
  EXPECT_EQ(-1, DeleteQuerySections(m, L"Q"));
  EXPECT_EQ(nullptr, SectionDataset(m, L"Q", L"Rows"));
  EXPECT_NE(nullptr, SectionDataset(m, L"Other", L"Columns"));
}

TEST(BwTree, RequestOfAnItem)
{
  BwNode cube{L"Sales", L"0SALES", L"1"};
  auto child = [&](BwNode& parent, const wchar_t* caption, const wchar_t* name, const wchar_t* type) {
    parent.children.emplace_back(new BwNode{caption, name, type, &parent, {}});
    return parent.children.back().get();
  };
  BwNode* dim4 = child(cube, L"Region", L"[0REGION]", L"4");
  BwNode* dim2 = child(cube, L"Keys", L"[Measures]", L"2");
  BwNode* dim1 = child(cube, L"Year", L"[0CALYEAR]", L"1");
  BwNode* vars = child(cube, L"VARIABLES", L"VARIABLES", L"");
  BwNode* props = child(*dim1, L"PROPERTIES", L"PROPERTIES", L"");
  BwNode* hry = child(*dim1, L"Years", L"[0CALYEAR].[YEAR]", L"1");
  EXPECT_EQ(kBwDimensions, BwDoubleClickRequest(cube, 1));
  EXPECT_EQ(kBwParamList, BwDoubleClickRequest(cube, 0));
  EXPECT_EQ(kBwMembers, BwDoubleClickRequest(*dim4, 1));
  EXPECT_EQ(kBwMeasures, BwRefreshRequest(*dim4));
  EXPECT_EQ(kBwMeasures, BwDoubleClickRequest(*dim2, 1));
  EXPECT_EQ(kBwHierarchies, BwDoubleClickRequest(*dim1, 1));
  EXPECT_EQ(kBwVariables, BwDoubleClickRequest(*vars, 1));
  EXPECT_EQ(kBwProperties, BwDoubleClickRequest(*props, 1));
  EXPECT_EQ(kBwLevels, BwDoubleClickRequest(*hry, 1));
  EXPECT_EQ(kBwLevels, BwRefreshRequest(*hry));
  EXPECT_FALSE(CanDropTreeItem(&cube));
  EXPECT_FALSE(CanDropTreeItem(vars));
  EXPECT_FALSE(CanDropTreeItem(props));
  EXPECT_TRUE(CanDropTreeItem(dim1));
  Qz_Dataset rows;
  ASSERT_EQ(0, TreeDropRows({dim1, hry}, rows));
  Qz_Variant v;
  rows.GetColumn(1, L"NAME", v);
  EXPECT_EQ("[0CALYEAR].[YEAR].MEMBERS", Narrow(v.ToString()));
  rows.GetColumn(1, L"CUBE_NAM", v);  // a third-level item's cube is its grandparent
  EXPECT_EQ("0SALES", Narrow(v.ToString()));
}

}  // namespace

namespace {

struct OfferCase {
  const wchar_t* sql;
  int callResult;
  const char* answered;  // "name:type:len" rows of the answer's "output", ';'-separated
  const char* offered;   // the same of the offered rows
};

std::string OfferedRows(const Qz_Dataset& ds)
{
  std::string r;
  for (int row = 0; row < ds.GetRowCount(); ++row) {
    if (row) r += ";";
    for (const wchar_t* c : {L"VAR_NAME", L"VAR_TYPE", L"VAR_LEN"}) {
      Qz_Variant v;
      ds.GetColumn(row, c, v);
      if (c[4] != L'N') r += ":";
      r += Narrow(v.ToString());
    }
  }
  return r;
}

}  // namespace

TEST(ColumnGenerator, OfferedColumnsTable)
{
  const OfferCase cases[] = {
      // The server's columns, then the arguments as texts of 255.
      {L"SELECT a, b FROM t WHERE c = :cid", 0, "a:INT:10;b:STRING:40", "a:INT:10;b:STRING:40;cid:STRING:255"},
      // An argument named like an answered column (another case) is not offered twice.
      {L"SELECT a FROM t WHERE a = :A", 0, "a:INT:10", "a:INT:10"},
      // A failed call: the answer is not taken, the arguments are offered.
      {L"SELECT a FROM t WHERE a = :x AND b = :y", -1, "a:INT:10", "x:STRING:255;y:STRING:255"},
      {L"SELECT a FROM t", -1, "a:INT:10", ""},
      // Arguments in texts and comments are none; each is offered once.
      {L"SELECT a FROM t WHERE b = ':q' -- :r\n AND c = :s OR d = :S", 0, "", "s:STRING:255"},
      // The host variables of a SELECT ... INTO are no arguments.
      {L"SELECT a INTO :h FROM t WHERE b = :w", 0, "a:INT:10", "a:INT:10;w:STRING:255"},
  };
  for (const OfferCase& c : cases) {
    Qz_DatasetList answer;
    Qz_Dataset* out = new Qz_Dataset(65001);
    out->SetId(L"output");
    ResetOfferedColumns(*out);
    std::string rows = c.answered;
    for (size_t at = 0; !rows.empty() && at != std::string::npos;) {
      size_t end = rows.find(';', at);
      std::string row = rows.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const int r = out->AppendRow();
      size_t a = row.find(':'), b = row.find(':', a + 1);
      const std::wstring name(row.begin(), row.begin() + a), type(row.begin() + a + 1, row.begin() + b),
          len(row.begin() + b + 1, row.end());
      out->SetColumn(r, L"VAR_NAME", name.c_str());
      out->SetColumn(r, L"VAR_TYPE", type.c_str());
      out->SetColumn(r, L"VAR_LEN", len.c_str());
      at = end == std::string::npos ? end : end + 1;
    }
    answer.Attach(out);
    Qz_Dataset offered(65001);
    OfferColumns(c.sql, c.callResult, answer, offered);
    EXPECT_EQ(c.offered, OfferedRows(offered)) << Narrow(Qz_WString(c.sql));
  }
}

namespace {

std::unique_ptr<ServiceModel> GeneratorModel()
{
  auto m = std::make_unique<ServiceModel>();
  for (const wchar_t* id : {L"first", L"Second"}) {
    auto v = std::make_unique<ServiceVariable>();
    v->id = id;
    v->type = L"Sql";
    m->variables.push_back(std::move(v));
  }
  auto other = std::make_unique<ServiceVariable>();
  other->id = L"plain";
  other->type = L"sql";  // not "Sql": no SQL member
  m->variables.push_back(std::move(other));
  for (const wchar_t* id : {L"in", L"Out"}) {
    auto ds = std::make_unique<ServiceDataset>();
    ds->id = id;
    ResetColumnInfoLayout(ds->table);
    m->datasets.push_back(std::move(ds));
  }
  const int r = m->datasets[1]->table.AppendRow();
  m->datasets[1]->table.SetColumn(r, L"name", L"a");
  return m;
}

}  // namespace

TEST(ColumnGenerator, MembersPicksAndTheTargetDataset)
{
  auto m = GeneratorModel();
  ColumnGenerator gen(65001, L"XML");
  gen.Init(*m, L"out");  // the combo's search ignores case
  ASSERT_EQ(2u, gen.SqlMembers().size());
  EXPECT_EQ("first", Narrow(gen.SqlMembers()[0]));
  EXPECT_EQ("Second", Narrow(gen.SqlMembers()[1]));
  EXPECT_EQ(1, gen.ChosenDataset());
  gen.Init(*m, L"nosuch");
  EXPECT_EQ(0, gen.ChosenDataset());

  // An empty SQL text: message 535, nothing sent; no such member: nothing.
  {
    wqbtest::RecordingSink sink;
    EXPECT_EQ(535, gen.GetColumns(nullptr, *m, L"first"));
    ASSERT_EQ(1u, sink.boxes.size());
    EXPECT_EQ(L"[WQB320-0535] Input SQL.", sink.boxes[0]);
    EXPECT_EQ(-1, gen.GetColumns(nullptr, *m, L"SECOND"));
    EXPECT_EQ(-1, gen.GetColumns(nullptr, *m, L"plain"));
    EXPECT_EQ(1u, sink.boxes.size());
  }

  // Without an entry nothing is asked: the arguments are offered.
  m->variables[0]->value = L"UPDATE t SET a = :a, A2 = :A2 WHERE k = :k";
  {
    wqbtest::RecordingSink sink;
    ASSERT_EQ(0, gen.GetColumns(nullptr, *m, L"first"));
  }
  ASSERT_EQ(3, gen.OfferedCount());
  // ">" twice adds once.
  EXPECT_EQ(2, gen.Pick({0, 2}));
  EXPECT_EQ(0, gen.Pick({0}));
  EXPECT_EQ(1, gen.PickAll());
  ASSERT_EQ(3, gen.PickedCount());
  EXPECT_EQ("k", Narrow(gen.PickedName(1)));
  gen.Unpick({1});
  ASSERT_EQ(2, gen.PickedCount());
  EXPECT_EQ("A2", Narrow(gen.PickedName(1)));
  EXPECT_EQ(1, gen.Pick({2}));

  // OK: "a" is in "Out" already (same case) and not added; "A2" and "k" are.
  // The target is found by its exact name.
  EXPECT_EQ(0, gen.Apply(*m, L"out"));
  EXPECT_EQ(2, gen.Apply(*m, L"Out"));
  const Qz_Dataset& table = m->datasets[1]->table;
  ASSERT_EQ(3, table.GetRowCount());
  Qz_Variant v;
  table.GetColumn(1, L"name", v);
  EXPECT_EQ("A2", Narrow(v.ToString()));
  table.GetColumn(2, L"type", v);
  EXPECT_EQ("STRING", Narrow(v.ToString()));
  table.GetColumn(2, L"size", v);
  EXPECT_EQ("255", Narrow(v.ToString()));
  table.GetColumn(2, L"comment", v);
  EXPECT_EQ("", Narrow(v.ToString()));
  EXPECT_EQ(0, gen.Apply(*m, L"Out")) << "nothing twice";
  // An "a" in another case is added.
  m->variables[0]->value = L"SELECT 1 FROM t WHERE x = :A";
  {
    wqbtest::RecordingSink sink;
    ASSERT_EQ(0, gen.GetColumns(nullptr, *m, L"first"));
  }
  gen.UnpickAll();
  EXPECT_EQ(0, gen.PickedCount());
  EXPECT_EQ(1, gen.PickAll());
  EXPECT_EQ(1, gen.Apply(*m, L"Out"));
  EXPECT_EQ(4, m->datasets[1]->table.GetRowCount());
}
