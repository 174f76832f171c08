// The service model as "class2" XML: golden texts for a local and a remote
// application-server entry, the read back, the conditions of each element,
// the defaults and escapes of the reader, and the old "class" form.
#include <gtest/gtest.h>

#include "ServiceXml.h"
#include "WqbSampleModel.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Writes service models to XML, compares them with golden files beside the test program and reads
// them back into fresh models. Golden gives a "<missing ...>" text for an unreadable file, so the
// comparison fails and names the path. Write and Read wrap the two functions under test with code
// page 65001, and the server entry passed to Write decides about escapes and the source element.
// The reader tests feed XML literals in the current "class2" and the old "class" form.
std::wstring Golden(const wchar_t* name)
{
  Qz_Buffer b;
  std::wstring path = ExeFolder() + L"\\wqb_golden\\" + name;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return L"<missing " + path + L">";
  return W(Qz_WString(b.GetData(), b.GetLength(), CP_UTF8));
}

// Line ends may differ between a golden file and the written text, so carriage returns are dropped
// on both sides before comparing.
std::wstring NoCr(std::wstring s)
{
  s.erase(std::remove(s.begin(), s.end(), L'\r'), s.end());
  return s;
}

// Takes a column index, so the kColInfo constants can pick a field of a dataset's column
// description.
std::wstring Cell(const Qz_Dataset& ds, int row, int col)
{
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  return W(v.ToString());
}

// A failed write marks the test as failed but does not stop it, so the caller still gets whatever
// text there is.
Qz_WString Write(const ServiceModel& m, const SERVER_INFO& e, const wchar_t* source = L"")
{
  Qz_WString out;
  EXPECT_EQ(0, WriteServiceXml(m, source, &e, 65001, out));
  return out;
}

// Drops the source text and its flag, for tests that look at the model alone.
int Read(ServiceModel& m, const wchar_t* text)
{
  Qz_WString source;
  int hasSource = 0;
  return ReadServiceXml(m, text, 65001, source, hasSource);
}

// The line breaks and the blank line at the end matter, since a local entry must give this text
// back unchanged.
const wchar_t kSource[] = L"int SvcOrder::Execute()\r\n{\r\n\treturn QZ_SUCCESS;\r\n}\r\n\r\n";

}  // namespace

TEST(WqbServiceXml, GoldenTexts)
{
  ServiceModel m;
  FillSampleModel(m);
  // The model is the same in each case and just the entry changes, so differences between the
  // golden files come from the remote flag and the entry's type.
  struct Case { const wchar_t* golden; SERVER_INFO entry; };
  const Case cases[] = {{L"class2_local.xml", GatewayEntry(0, L"C++")},
                        {L"class2_remote_cpp.xml", GatewayEntry(1, L"C++")},
                        {L"class2_script.xml", GatewayEntry(1, L"Script")}};
  for (const Case& c : cases) {
    std::wstring text = W(Write(m, c.entry, kSource));
    EXPECT_EQ(NoCr(Golden(c.golden)), NoCr(text)) << Narrow(c.golden);
    if (NoCr(Golden(c.golden)) != NoCr(text)) {
      // Beside the golden text, for a look at what changed.
      Qz_File::WriteFile((ExeFolder() + L"\\wqb_actual_" + c.golden).c_str(), text.c_str(), -1, CP_UTF8);
    }
  }
}

TEST(WqbServiceXml, ReadBackGivesTheModel)
{
  ServiceModel m;
  FillSampleModel(m);
  for (int remote : {0, 1}) {
    SERVER_INFO e = GatewayEntry(remote, L"C++");
    Qz_WString text = Write(m, e, kSource);
    ServiceModel back;
    Qz_WString source;
    int hasSource = 0;
    ASSERT_EQ(0, ReadServiceXml(back, text, 65001, source, hasSource));
    // A remote C++ entry has no source in its XML, so the reader reports none. A local one gives
    // it back character for character.
    EXPECT_EQ(remote ? 0 : 1, hasSource);
    if (!remote) {
      EXPECT_EQ(kSource, W(source));
    }
    EXPECT_EQ(W(m.description), W(back.description));
    EXPECT_EQ(W(m.header), W(back.header));
    EXPECT_EQ(L"Qz_Service", W(back.className));
    EXPECT_EQ(L"basic.cpp", W(back.templateName));
    // Datasets and query datasets are kept in two lists, so Q1 does not count among the three.
    ASSERT_EQ(3u, back.datasets.size());
    ASSERT_EQ(1u, back.queryDatasets.size());
    const ServiceDataset& in1 = *back.datasets[0];
    EXPECT_EQ(L"IN1", W(in1.table.GetId()));
    EXPECT_EQ(L"order keys", W(in1.comment));
    // The table of an ordinary dataset holds one row for each described column, not data. Row 1 is
    // thus the column "name", with its type and size as cells.
    ASSERT_EQ(2, in1.table.GetRowCount());
    EXPECT_EQ(L"name", Cell(in1.table, 1, kColInfoName));
    EXPECT_EQ(L"string", Cell(in1.table, 1, kColInfoType));
    EXPECT_EQ(L"80", Cell(in1.table, 1, kColInfoSize));
    EXPECT_EQ(L"the \"name\" */", Cell(in1.table, 1, kColInfoComment));
    // Constant columns are held apart from that table, and their comments in a list of their own.
    EXPECT_EQ(L"web \"x\" \\ */", W(in1.constants.GetSafeItem(L"src").ToString()));
    ASSERT_EQ(1u, in1.constantComments.size());
    EXPECT_EQ(L"where it came from", W(in1.constantComments[0]));
    EXPECT_EQ(L"YES", W(back.datasets[1]->reserved));
    const ServiceDataset& q = *back.queryDatasets[0];
    ASSERT_EQ(2, q.table.GetNormalColCount());
    EXPECT_EQ(1, q.table.GetColInfo(0)->GetType()) << "query columns read back as STRING";
    EXPECT_EQ(L"x<y", Cell(q.table, 0, 1));
    ASSERT_EQ(3u, back.variables.size());
    // For the remote entry the comment marks in the SQL go out as /~zolvtern~ and ~zolvtern~/, and
    // the reader has to turn them back. For the local entry they are written as they are.
    EXPECT_EQ(W(m.variables[0]->value), W(back.variables[0]->value)) << "Sql escapes are undone";
    EXPECT_EQ(L"YES", W(back.variables[2]->reserved));
    ASSERT_EQ(3u, back.functions.size());
    EXPECT_EQ(L"// set up", W(back.functions[0]->defaultcode));
    EXPECT_EQ(L"NOR_NOT_FUNC", W(back.functions[2]->state));
    EXPECT_EQ(L"NO", W(back.functions[2]->reserved));
  }
}

// Query columns named as a query names them (brackets, dots, blanks): the
// cells are written under tags of their own and still read back whole, also
// beside a column whose name is such a tag.
TEST(WqbServiceXml, QueryCellsOfAnyColumnNameGolden)
{
  ServiceModel m;
  FillSampleModel(m);
  m.queryDatasets[0]->reserved = L"NO";  // as the reader gives it
  ServiceDataset* q = AddDatasetTo(m, L"Q2", L"QUERY", L"NO");
  // The first name cannot be an XML tag at all. "a b" would become the tag a_b, which is the name
  // of the next column, so the cells of the two must not be mixed up.
  const wchar_t* names[] = {L"[Measures].[X]", L"a b", L"a_b", L"k"};
  for (const wchar_t* n : names) q->table.AddColumn(n, 1, 255);
  // The second row covers an empty cell, which must not shift the ones after it, and a "<" that
  // has to be escaped.
  const wchar_t* values[][4] = {{L"1.5", L"left", L"right", L"v"}, {L"", L"x<y", L"2", L"w"}};
  for (const auto& row : values) {
    int r = q->table.AppendRow();
    for (int c = 0; c < 4; ++c) q->table.SetColumn(r, c, row[c]);
  }
  SERVER_INFO e = GatewayEntry(0, L"C++");
  std::wstring text = W(Write(m, e, kSource));
  EXPECT_EQ(NoCr(Golden(L"class2_query_names.xml")), NoCr(text));
  if (NoCr(Golden(L"class2_query_names.xml")) != NoCr(text))
    Qz_File::WriteFile((ExeFolder() + L"\\wqb_actual_class2_query_names.xml").c_str(), text.c_str(), -1, CP_UTF8);
  ServiceModel back;
  ASSERT_EQ(0, Read(back, text.c_str()));
  ASSERT_EQ(2u, back.queryDatasets.size());
  const Qz_Dataset& t = back.queryDatasets[1]->table;
  ASSERT_EQ(4, t.GetNormalColCount());
  ASSERT_EQ(2, t.GetRowCount());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(names[c], W(t.GetColID(c)));
      EXPECT_EQ(values[r][c], Cell(t, r, c)) << r << "," << c;
    }
  EXPECT_EQ(text, W(Write(back, e, kSource))) << "a second save writes the same";
}

// A record written by hand in another order still fills its cells by name.
TEST(WqbServiceXml, QueryCellsByNameInAnyOrder)
{
  ServiceModel m;
  // The cells go by tag and not by place, so b before a is no trouble, and c_d fills the column "c
  // d". No column belongs to z, so its cell is dropped. The lower-case io value still makes this a
  // query dataset.
  ASSERT_EQ(0, Read(m, L"<?xml version=\"1.0\"?><class2 classname=\"C\"><dataset id=\"Q\" io=\"query\">"
                       L"<colinfo id=\"a\"/><colinfo id=\"b\"/><colinfo id=\"c d\"/>"
                       L"<record><b>2</b><a>1</a><c_d>3</c_d><z>4</z></record></dataset></class2>"));
  ASSERT_EQ(1u, m.queryDatasets.size());
  const Qz_Dataset& t = m.queryDatasets[0]->table;
  EXPECT_EQ(L"1", Cell(t, 0, 0));
  EXPECT_EQ(L"2", Cell(t, 0, 1));
  EXPECT_EQ(L"3", Cell(t, 0, 2));
}

TEST(WqbServiceXml, SqlEscapesOnlyForRemoteEntriesOtherThanScript)
{
  ServiceModel m;
  AddVariableTo(m, L"s", L"Sql", L"NO", L"a /* b */ c");
  AddVariableTo(m, L"t", L"int", L"NO", L"/* kept */");
  // Both conditions must hold for escaping, a remote entry and a type other than Script.
  struct Case { int remote; const wchar_t* type; bool escaped; };
  const Case cases[] = {{0, L"C++", false}, {0, L"Script", false}, {1, L"C++", true},
                        {1, L"ASP", true},  {1, L"JSP", true},     {1, L"Script", false}};
  for (const Case& c : cases) {
    std::wstring text = W(Write(m, GatewayEntry(c.remote, c.type)));
    // Together with the next check this demands exactly one of the two forms, so a text holding
    // both or neither fails.
    EXPECT_EQ(c.escaped, text.find(L"a /~zolvtern~ b ~zolvtern~/ c") != std::wstring::npos) << Narrow(c.type);
    EXPECT_EQ(!c.escaped, text.find(L"a /* b */ c") != std::wstring::npos) << Narrow(c.type);
    EXPECT_NE(std::wstring::npos, text.find(L"/* kept */")) << "only Sql values are escaped in the XML";
  }
}

TEST(WqbServiceXml, ElementConditions)
{
  ServiceModel m;
  // An empty header still gets its element, while an empty description and empty member lists
  // leave theirs out.
  m.header = L"";
  std::wstring text = NoCr(W(Write(m, GatewayEntry(1, L"C++"))));
  EXPECT_EQ(std::wstring::npos, text.find(L"svcdesc"));
  EXPECT_NE(std::wstring::npos, text.find(L"<header")) << text;
  EXPECT_EQ(std::wstring::npos, text.find(L"member_var"));
  EXPECT_EQ(std::wstring::npos, text.find(L"member_func"));
  EXPECT_EQ(std::wstring::npos, text.find(L"<source")) << "remote C++ keeps its source outside the XML";
  EXPECT_NE(std::wstring::npos, text.find(L"<class2 template=\"\" classname=\"\" update=\"NO\"")) << text;
  AddDatasetTo(m, L"Q0", L"QUERY", L"");  // no rows: not written
  // This query dataset has a row but no id, and that alone keeps it out. The word "dataset" must
  // then not occur anywhere in the text.
  ServiceDataset* noId = AddDatasetTo(m, L"", L"Query", L"");
  noId->table.AddColumn(L"c", 1, 10);
  noId->table.AppendRow();
  text = W(Write(m, GatewayEntry(0, L"C++")));
  EXPECT_EQ(std::wstring::npos, text.find(L"dataset")) << text;
  EXPECT_NE(std::wstring::npos, text.find(L"<source")) << "local entries keep the source in the XML";

  ServiceModel jp;
  Qz_WString out;
  // The entry may be null. Code page 932 appears in the XML declaration by its encoding name.
  ASSERT_EQ(0, WriteServiceXml(jp, L"", nullptr, 932, out));
  EXPECT_NE(-1, out.Find(L"encoding=\"Shift_JIS\"")) << W(out).c_str();
}

TEST(WqbServiceXml, DuplicateColumnStopsTheWrite)
{
  // An empty column name counts as a duplicate like any other.
  for (const wchar_t* name : {L"A", L""}) {
    RecordingSink sink;
    ServiceModel m;
    ServiceDataset* ds = AddDatasetTo(m, L"D", L"INPUT", L"NO");
    AddColumnRow(*ds, name, L"STRING", L"10", L"");
    AddColumnRow(*ds, L"B", L"STRING", L"10", L"");
    // The repeated name is neither next to the first one nor of the same type, so the name alone
    // decides.
    AddColumnRow(*ds, name, L"INT", L"5", L"");
    Qz_WString out(L"before");
    EXPECT_EQ(-1, WriteServiceXml(m, L"", nullptr, 65001, out));
    // The write stops with a single message box, which ends in the column's name in brackets, [A]
    // or [].
    ASSERT_EQ(1u, sink.boxes.size());
    EXPECT_EQ(std::wstring(L"[WQB320-0517] The dataset is already exist. [") + name + L"]", sink.boxes[0]);
  }
}

TEST(WqbServiceXml, ReaderDefaultsAndTokens)
{
  ServiceModel m;
  // The token ~~__D_Q__~~ is read as a double quote, both in the description and in code. D has no
  // io and becomes an ordinary dataset, while Q shows that the tag and the io value match in any
  // case.
  ASSERT_EQ(0, Read(m, L"<?xml version=\"1.0\"?><class2 classname=\"C\">"
                       L"<svcdesc>say ~~__D_Q__~~hi~~__D_Q__~~</svcdesc><header>h1</header><header>h2</header>"
                       L"<dataset id=\"D\"><colinfo id=\"x\" type=\"INT\"/></dataset>"
                       L"<DATASET id=\"Q\" io=\"query\"><colinfo id=\"k\"/><record><k>v</k><zz>w</zz></record></DATASET>"
                       L"<member_var><var id=\"a\" type=\"QUERY\">ignored</var>"
                       L"<var id=\"b\" type=\"Qz_SqlStmt\">x /~zolvtern~ y ~zolvtern~/ ~~__D_Q__~~</var>"
                       L"<var id=\"c\" type=\"sql\">/~zolvtern~</var><var id=\"d\" type=\"int\"/></member_var>"
                       L"<member_func><function id=\"F()\"/><function id=\"initiodata()\" state=\"NOR_NOT_FUNC\">"
                       L"<defaultcode>x = ~~__D_Q__~~;</defaultcode></function></member_func>"
                       L"<unknown/></class2>"));
  EXPECT_EQ(L"NO", W(m.update));
  EXPECT_EQ(L"say \"hi\"", W(m.description));
  EXPECT_EQ(L"h2", W(m.header)) << "the header is replaced, not appended";
  ASSERT_EQ(1u, m.datasets.size());
  EXPECT_EQ(L"NO", W(m.datasets[0]->reserved));
  EXPECT_EQ(L"", Cell(m.datasets[0]->table, 0, kColInfoSize));
  ASSERT_EQ(1u, m.queryDatasets.size());
  // The cell zz has no column of that name and leaves no trace.
  EXPECT_EQ(L"v", Cell(m.queryDatasets[0]->table, 0, 0));
  ASSERT_EQ(4u, m.variables.size());
  // The type is brought to its usual spelling, and a text inside a Query variable is not taken as
  // its value.
  EXPECT_EQ(L"Query", W(m.variables[0]->type));
  EXPECT_EQ(L"", W(m.variables[0]->value));
  // Qz_SqlStmt is read as Sql, and this happens before the value is decoded, so its comment marks
  // are restored too.
  EXPECT_EQ(L"Sql", W(m.variables[1]->type));
  EXPECT_EQ(L"x /* y */ \"", W(m.variables[1]->value));
  EXPECT_EQ(L"sql", W(m.variables[2]->type)) << "only the exact type is an SQL statement";
  EXPECT_EQ(L"/~zolvtern~", W(m.variables[2]->value));
  EXPECT_EQ(L"NO", W(m.variables[3]->reserved));
  ASSERT_EQ(2u, m.functions.size());
  // A function without attributes counts as reserved and not implemented.
  EXPECT_EQ(L"YES", W(m.functions[0]->reserved));
  EXPECT_EQ(L"RES_NOT_FUNC", W(m.functions[0]->state));
  // InitIOData is recognised in any case and is set as implemented, even against the state given
  // in the XML.
  EXPECT_EQ(L"RES_IMP_FUNC", W(m.functions[1]->state));
  EXPECT_EQ(L"x = \";", W(m.functions[1]->defaultcode));
}

TEST(WqbServiceXml, OldForm)
{
  ServiceModel m;
  // The old form keeps names, types and values in child elements where class2 uses attributes.
  // Double quotes are written with the same token.
  ASSERT_EQ(0, Read(m, L"<class><classname>CBase</classname><template>t.cpp</template>"
                       L"<svcdesc>d ~~__D_Q__~~</svcdesc><header>a</header><header>b</header>"
                       L"<datasetinfo><name>IN</name><io>QUERY</io><column id=\"k\">v</column><column/>"
                       L"<columninfo><colname>c1</colname><coltype>INT</coltype><colsize>4</colsize>"
                       L"<colcomment>q~~__D_Q__~~</colcomment></columninfo></datasetinfo>"
                       L"<member_var><name>s</name><type>Qz_SqlStmt</type><value>v~~__D_Q__~~</value></member_var>"
                       L"<member_func><name>Get</name><returntype>int</returntype><args>"
                       L"<arg><name>n</name><type>int</type></arg><arg><name>p</name><type>char*</type></arg>"
                       L"</args></member_func>"
                       L"<member_func><name>InitIOData</name></member_func>"
                       L"<member_func><name>Plain</name><args/></member_func></class>"));
  EXPECT_EQ(L"CBase", W(m.className));
  EXPECT_EQ(L"t.cpp", W(m.templateName));
  EXPECT_EQ(L"d \"", W(m.description));
  // Several headers are joined here, each ending in a line break, whereas in class2 the last one
  // replaces the others.
  EXPECT_EQ(L"a\nb\n", W(m.header));
  ASSERT_EQ(1u, m.datasets.size()) << "always a dataset, never a query dataset";
  EXPECT_TRUE(m.queryDatasets.empty());
  const ServiceDataset& ds = *m.datasets[0];
  EXPECT_EQ(L"IN", W(ds.id));
  EXPECT_EQ(L"", W(ds.reserved)) << "the old form gives no defaults";
  // The second column element has neither id nor value. The check asks for at least one constant
  // and leaves open whether the empty one is kept.
  ASSERT_LE(1, ds.constants.Count());
  EXPECT_EQ(L"k", W(ds.constants.Id(0)));
  EXPECT_EQ(L"v", W(ds.constants.GetSafeItem(0).ToString()));
  EXPECT_EQ(L"q\"", Cell(ds.table, 0, kColInfoComment));
  EXPECT_EQ(L"4", Cell(ds.table, 0, kColInfoSize));
  ASSERT_EQ(1u, m.variables.size());
  EXPECT_EQ(L"Sql", W(m.variables[0]->type));
  EXPECT_EQ(L"v\"", W(m.variables[0]->value));
  ASSERT_EQ(3u, m.functions.size());
  // The signature is put together from the name and the arguments, each as type and name, joined
  // by a comma and a blank. Without arguments the name just gets empty brackets.
  EXPECT_EQ(L"Get(int n, char* p)", W(m.functions[0]->id));
  EXPECT_EQ(L"", W(m.functions[0]->state));
  EXPECT_EQ(L"", W(m.functions[0]->reserved));
  EXPECT_EQ(L"InitIOData()", W(m.functions[1]->id));
  // InitIOData is the one function here that gets a state. Get keeps an empty one, since no
  // defaults are filled in.
  EXPECT_EQ(L"RES_IMP_FUNC", W(m.functions[1]->state));
  EXPECT_EQ(L"Plain()", W(m.functions[2]->id));
}

// An old-form document read and written again in the current form.
TEST(WqbServiceXml, OldFormGoldenBecomesClass2)
{
  ServiceModel m;
  std::wstring old = Golden(L"class_old.xml");
  ASSERT_EQ(0, Read(m, old.c_str()));
  ASSERT_EQ(2u, m.functions.size());
  EXPECT_EQ(L"Get(int n, char* p)", W(m.functions[1]->id));
  // The entry is local, so the source passed in becomes part of the text compared with the golden
  // file.
  std::wstring text = W(Write(m, GatewayEntry(0, L"C++"), L"int Svc::Get(int n, char* p)\n{\n}\n"));
  EXPECT_EQ(NoCr(Golden(L"class2_from_old.xml")), NoCr(text));
  if (NoCr(Golden(L"class2_from_old.xml")) != NoCr(text)) {
    Qz_File::WriteFile((ExeFolder() + L"\\wqb_actual_class2_from_old.xml").c_str(), text.c_str(), -1, CP_UTF8);
  }
}

TEST(WqbServiceXml, UnreadableTexts)
{
  struct Case { const wchar_t* text; int result; bool box; };
  // A wrong end tag and an empty text fail with a message box. Well-formed XML with an unknown
  // root returns 0 without a box, but nothing is read from it.
  const Case cases[] = {{L"<class2><header>x</header></other>", -1, true},
                        {L"", -1, true},
                        {L"<other><header>x</header></other>", 0, false}};
  for (const Case& c : cases) {
    RecordingSink sink;
    ServiceModel m;
    // The first text has a complete header before its wrong end tag, and still the old header must
    // stay, so a failed read may not leave the model half filled.
    m.header = L"kept";
    EXPECT_EQ(c.result, Read(m, c.text));
    EXPECT_EQ(c.box ? 1u : 0u, sink.boxes.size());
    if (c.box) {
      EXPECT_EQ(L"[WQB320-0534] Invalid XML.", sink.boxes[0]);
    }
    EXPECT_EQ(L"kept", W(m.header));
  }
}
