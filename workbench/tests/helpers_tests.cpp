// Server log parsing by kind, the server class list, and the helpers
// without windows.
#include <gtest/gtest.h>

#include <qz/QzResult.h>

#include "WqbClassList.h"
#include "WqbHelpers.h"
#include "WqbLogParse.h"
#include "WqbSampleModel.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Feeds short byte texts, XML files and datasets to the helpers and compares the results as wide
// strings. Bytes makes the buffer that log parsing takes, and Cell and Columns read a resulting
// dataset back. Log bytes go through ParseLogText into records, or through BuildLogTable into a
// table whose columns depend on the kind and the first record. Tests that need files work in a
// ScratchFolder.
Qz_Buffer Bytes(const std::string& s) { return Qz_Buffer(s.data(), (int)s.size()); }

std::wstring Cell(const Qz_Dataset& ds, int row, const wchar_t* col)
{
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  return W(v.ToString());
}

// Lists the column names in order, so one comparison covers names, order and number, and shows
// that no old column is left.
std::vector<std::wstring> Columns(const Qz_Dataset& ds)
{
  std::vector<std::wstring> out;
  for (int c = 0; c < ds.GetColCount(); ++c) out.push_back(W(ds.GetColID(c)));
  return out;
}

}  // namespace

TEST(WqbLogParse, FieldsByKind)
{
  std::vector<LogRecord> r;
  // Kind 0 has seven fields: listener, request, client, start, end, service and return code. It
  // carries no message, so that text stays empty.
  ParseLogText(Bytes("L1,R1,10.0.0.1,20240101 10:00,20240101 10:01,svcA,0"), 0, r);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(7, r[0].fieldCount);
  EXPECT_EQ(L"L1", W(r[0].text[kLogListener]));
  EXPECT_EQ(L"20240101 10:00", W(r[0].text[kLogTime]));
  EXPECT_EQ(L"20240101 10:01", W(r[0].text[kLogEndTime]));
  EXPECT_EQ(L"svcA", W(r[0].text[kLogService]));
  EXPECT_EQ(L"0", W(r[0].text[kLogCode]));
  EXPECT_EQ(L"", W(r[0].text[kLogMessage]));

  // Error log: the message is composed from the code and its arguments.
  Qz_WString expect;
  const wchar_t* args[] = {L"alpha", L"beta"};
  // The expected message is built from the same message list, so the test does not depend on the
  // wording for code 1234.
  Qz_LogMsgList().GetMsg(1234, 2, args, 65001, expect);
  r.clear();
  // The tenth field, 2, counts the arguments after it, so alpha and beta go into the message and
  // gamma does not.
  ParseLogText(Bytes("L2,R2,c,1234,77,x,2024-01-01,file.cpp,42,2,alpha,beta,gamma"), 1, r);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(L"1234", W(r[0].text[kLogCode]));
  EXPECT_EQ(L"77", W(r[0].text[kLogProcess]));
  EXPECT_EQ(L"x", W(r[0].text[kLogExtra]));
  EXPECT_EQ(L"2024-01-01", W(r[0].text[kLogTime]));
  EXPECT_EQ(L"file.cpp", W(r[0].text[kLogFile]));
  EXPECT_EQ(L"42", W(r[0].text[kLogLine]));
  EXPECT_EQ(W(expect), W(r[0].text[kLogMessage]));
  EXPECT_NE(std::wstring::npos, W(r[0].text[kLogMessage]).find(L"alpha"));
  EXPECT_EQ(std::wstring::npos, W(r[0].text[kLogMessage]).find(L"gamma")) << "only as many arguments as counted";

  for (int kind : {2, 5}) {
    r.clear();
    // These kinds have no extra field, so the time stands sixth, not seventh as in kind 1. In a
    // line of exactly four fields the fourth is the message and the code stays empty. The last
    // line needs no line break to become a record.
    ParseLogText(Bytes("L3,R3,c,9,88,2024,f.cpp,7,1,one\r\nL4,R4,c,just a message\r\n\r\na,b\\,c"), kind, r);
    ASSERT_EQ(4u, r.size()) << kind;
    EXPECT_EQ(L"88", W(r[0].text[kLogProcess]));
    EXPECT_EQ(L"2024", W(r[0].text[kLogTime]));
    EXPECT_EQ(L"7", W(r[0].text[kLogLine]));
    EXPECT_EQ(4, r[1].fieldCount);
    EXPECT_EQ(L"just a message", W(r[1].text[kLogMessage]));
    EXPECT_EQ(L"", W(r[1].text[kLogCode]));
    EXPECT_EQ(0, r[2].fieldCount) << "an empty line is an empty record";
    EXPECT_EQ(L"a,b\\,c", W(r[3].text[kLogMessage])) << "three fields: the whole line, the backslash kept";
  }
  r.clear();
  ParseLogText(Bytes("x\\,1,2,3,4"), 2, r);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(L"x\\", W(r[0].text[kLogListener])) << "the backslash stays and the comma still separates";
  for (int kind : {3, 4, 6}) {
    r.clear();
    // The result is the number of records. The line break at the end does not start a third one,
    // and a line with too few fields still counts.
    EXPECT_EQ(2, ParseLogText(Bytes("a,b,c,d,e\r\nshort\r\n"), kind, r)) << kind;
  }
}

TEST(WqbLogParse, TableColumnsFollowTheFirstRecord)
{
  // In the last case the first record is a short one, so the table gets just the Message column
  // after the common three, although the second record has all the fields.
  struct Case { int kind; std::string log; std::vector<std::wstring> columns; };
  const Case cases[] = {
      {0, "L,R,C,S,E,svc,0", {L"Listener No", L"Req No", L"Client IP", L"Start Date Time", L"End Date Time", L"Service ID", L"Return Code"}},
      {2, "L,R,C,1,2,3,4,5,0", {L"Listener No", L"Req No", L"Client IP", L"Error Code", L"Process ID", L"Date Time", L"File Name", L"Line No", L"Message"}},
      {5, "L,R,C,hello\r\nL,R,C,1,2,3,4,5,0", {L"Listener No", L"Req No", L"Client IP", L"Message"}},
  };
  for (const Case& c : cases) {
    Qz_Dataset src;
    // The log is the second column here and the only one in the dataset further down, so the
    // builder cannot rely on a fixed position.
    src.AddColumn(L"text", 1, 10);
    src.AddColumn(L"log", 9, 0);
    src.AppendRow();
    src.AppendRow();
    Qz_Variant v;
    v.SetBinary(Bytes(c.log));
    src.SetColumn(0, L"log", v);
    src.SetColumn(0, L"text", L"not a log");
    Qz_Dataset table;
    table.AddColumn(L"old", 1, 5);
    BuildLogTable(src, table, c.kind, 1);
    EXPECT_EQ(c.columns, Columns(table)) << c.kind;
    EXPECT_EQ(L"L", Cell(table, 0, L"Listener No"));
  }
  Qz_Dataset src;
  src.AddColumn(L"log", 9, 0);
  src.AppendRow();
  Qz_Variant v;
  v.SetBinary(Bytes("L,R,C,hello"));
  src.SetColumn(0, 0, v);
  Qz_Dataset table;
  // The target starts without columns here. The fourth field of the short record lands in the
  // Message column.
  BuildLogTable(src, table, 2, 1);
  ASSERT_EQ(1, table.GetRowCount());
  EXPECT_EQ(L"hello", Cell(table, 0, L"Message"));
}

TEST(WqbClassList, LoadCases)
{
  // The field result is what Load returns, classes the number of classes read, and line tells
  // whether an error line is expected. A null xml means that no file is written.
  struct Case { const char* xml; int result; int classes; bool line; };
  // A class may stand under any tag, here A and item, since its name comes from the attribute. An
  // empty class root is a valid empty list, while another root fails without a line and broken XML
  // fails with one.
  const Case cases[] = {
      {"<class><A name=\"A\"><Function name=\"f\" args=\"int a\" type=\"int\"/><variable name=\"v\" type=\"long\"/></A>"
       "<item name=\"B\"><function name=\"g\"/><other name=\"x\"/></item></class>", 0, 2, false},
      {"<class/>", 0, 0, false},
      {"<classes><A name=\"A\"/></classes>", -1, 0, false},
      {"<class><A></class>", -1, 0, true},
      {nullptr, -1, 0, false},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ScratchFolder dir(L"wqb_class");
    if (c.xml) dir.Write(L"wqb_class.xml", c.xml);
    CClassInfoList list;
    EXPECT_EQ(c.result, list.Load(dir.Path().c_str())) << (c.xml ? c.xml : "missing");
    EXPECT_EQ(c.classes, list.Count());
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(c.line ? 1u : 0u, sink.lines.size());
    if (c.line) {
      EXPECT_EQ(L"[WQB320-0534] Invalid XML.", sink.lines[0]);
    }
    if (c.classes == 2) {
      EXPECT_EQ(L"A", W(list.ClassName(0)));
      EXPECT_EQ(L"B", W(list.ClassName(1)));
      ASSERT_EQ(2u, list.Members(0).size());
      // Kind 1 is a function, with its tag matched in either case, and kind 0 a variable. An
      // element of another name is kept as kind 0.
      EXPECT_EQ(1, list.Members(0)[0].kind);
      EXPECT_EQ(L"int a", W(list.Members(0)[0].args));
      EXPECT_EQ(0, list.Members(0)[1].kind);
      EXPECT_EQ(L"long", W(list.Members(0)[1].type));
      ASSERT_EQ(2u, list.Members(1).size());
      EXPECT_EQ(1, list.Members(1)[0].kind);
      EXPECT_EQ(L"", W(list.Members(1)[0].type));
      EXPECT_EQ(0, list.Members(1)[1].kind);
      EXPECT_EQ(L"", W(list.Members(1)[1].name)) << "a member of another name has empty texts";
    }
  }
}

TEST(WqbHelpers, TextsFilesAndLookups)
{
  // The last argument decides whether the "All Files" pair is added. The filter ends in two bars
  // either way.
  EXPECT_EQ(L"SQL File(*.sql)|*.sql||", W(FileDialogFilter(L"SQL File", L"sql", 0)));
  EXPECT_EQ(L"SQL File(*.sql)|*.sql|All Files(*.*)|*.*||", W(FileDialogFilter(L"SQL File", L"sql", 1)));
  Qz_WString text;
  BufferToText(Qz_Buffer("A\0B", 3), text);
  EXPECT_EQ(L"A?B", W(text));

  ScratchFolder dir(L"wqb_helpers");
  EXPECT_EQ(0, WriteTextFile(dir.File(L"a.txt").c_str(), L"caf\u00e9"));
  // The file is written as UTF-8, where the accented letter takes the two bytes C3 A9.
  EXPECT_EQ("caf\xc3\xa9", dir.Read(L"a.txt"));
  Qz_Buffer b;
  EXPECT_TRUE(ReadFileToBuffer(dir.File(L"a.txt").c_str(), b));
  EXPECT_TRUE(FileExists(dir.File(L"a.txt").c_str()));
  EXPECT_FALSE(FileExists(dir.File(L"b.txt").c_str()));
  // A missing folder is not created, so the write fails with -1.
  EXPECT_EQ(-1, WriteTextFile(dir.File(L"no\\such\\folder.txt").c_str(), L"x"));
  EXPECT_TRUE(IsNumberText(L"-2.5"));
  EXPECT_FALSE(IsNumberText(L"1e3"));

  Qz_Dataset ds;
  ds.AddColumn(L"name", 1, 20);
  // AppendRow returns the index of the new row, so alpha, NAME and name become rows 0, 1 and 2.
  // The first lookup finds NAME and so ignores case, while the exact one passes it over and gives
  // row 2.
  for (const wchar_t* v : {L"alpha", L"NAME", L"name"}) ds.SetColumn(ds.AppendRow(), 0, v);
  EXPECT_EQ(1, FindDatasetRow(ds, L"name", L"name", 0));
  EXPECT_EQ(2, FindDatasetRow(ds, L"name", L"name", 1));
  EXPECT_EQ(2, FindDatasetRowExact(ds, L"name", L"name"));
  // An unknown column gives -1 even when the text looked for is empty.
  EXPECT_EQ(-1, FindDatasetRowExact(ds, L"other", L""));
  EXPECT_EQ(-1, FindDatasetRow(ds, L"name", L"beta", 0));

  EXPECT_EQ(2, FindCharIndex(L"abc", L'c'));
  EXPECT_EQ(-1, FindCharIndex(nullptr, L'c'));
  EXPECT_EQ(-1, FindCharIndex(L"abc", L'x'));

  Qz_PtrList entries;
  // Two entries share a name and differ in their remote flag, so a lookup needs both to tell them
  // apart. Case matters in the name.
  SERVER_INFO* a = new SERVER_INFO;
  a->name = L"Srv";
  a->remote = 1;
  SERVER_INFO* b2 = new SERVER_INFO;
  b2->name = L"Srv";
  entries.Add(a);
  entries.Add(b2);
  EXPECT_EQ(b2, FindServerEntry(entries, L"Srv", 0));
  EXPECT_EQ(a, FindServerEntry(entries, L"Srv", 1));
  EXPECT_EQ(nullptr, FindServerEntry(entries, L"srv", 1));
  FreeServerList(entries);
  EXPECT_EQ(0, entries.Count());

  Qz_PtrList items;
  ExecVarItem* it = new ExecVarItem;
  it->name = L"Count";
  items.Add(it);
  // Names of these items match whatever their case, unlike server names.
  EXPECT_EQ(it, FindExecVarItem(items, L"COUNT"));
  FreeExecVarItems(items);
  EXPECT_EQ(0, items.Count());

  ServiceModel m;
  FillSampleModel(m);
  int tag = 0;
  // A tree item is matched by its address alone, so the address of any local variable can stand
  // for one.
  m.functions[1]->treeItem = &tag;
  EXPECT_EQ(2, FindModelDatasetIndex(m, L"OUT1"));
  EXPECT_EQ(-1, FindModelDatasetIndex(m, L"Q1")) << "query datasets are not searched";
  EXPECT_EQ(1, FindModelVariableIndex(m, L"m_count"));
  EXPECT_EQ(m.functions[2].get(), FindModelFunction(m, L"Helper(int a)"));
  // Functions are looked up by the whole signature, with case.
  EXPECT_EQ(nullptr, FindModelFunction(m, L"helper(int a)"));
  EXPECT_EQ(m.functions[1].get(), FindModelFunctionByTreeItem(m, &tag));
  EXPECT_EQ(nullptr, FindModelVariableByTreeItem(m, &tag));
}

TEST(WqbHelpers, DatasetToLinesAndFirstText)
{
  Qz_Dataset src;
  src.AddColumn(L"value", 9, 0);
  src.AddColumn(L"other", 1, 33);
  Qz_Variant v;
  // A new row starts at each line break and before "<?xml", the tab becomes four blanks, the
  // entity is decoded and the empty line is dropped, which leaves four rows.
  v.SetBinary(Bytes("head<?xml?>\n\tline &amp; 1\r\n\nlast"));
  src.SetColumn(src.AppendRow(), 0, v);
  Qz_Dataset lines;
  DatasetToLines(src, lines, 1);
  ASSERT_EQ(2, lines.GetColCount());
  EXPECT_EQ(33, lines.GetColInfo(1)->GetSize());
  ASSERT_EQ(4, lines.GetRowCount());
  std::vector<std::wstring> got;
  for (int r = 0; r < 4; ++r) got.push_back(Cell(lines, r, L"value"));
  EXPECT_EQ((std::vector<std::wstring>{L"head", L"<?xml?>", L"    line & 1", L"last"}), got);

  Qz_XmlDOM dom(65001);
  ASSERT_TRUE(dom.LoadXML(L"<r><a>text</a><b><c/>tail</b><d/></r>"));
  Qz_DOMElement* r = dom.FindTagRecurs(L"r");
  // An element without a text child leaves the output as it was, so callers can set a default
  // first. In b the child element c is passed over and the text behind it is found.
  Qz_WString out = L"untouched";
  GetFirstChildText(r->GetChildElement(L"a"), out);
  EXPECT_EQ(L"text", W(out));
  GetFirstChildText(r->GetChildElement(L"b"), out);
  EXPECT_EQ(L"tail", W(out));
  out = L"untouched";
  GetFirstChildText(r->GetChildElement(L"d"), out);
  EXPECT_EQ(L"untouched", W(out));
}
