// Generated service source, the stored SERVICE XML block and its split,
// and the upkeep of the functions from the editor text; the source
// snippets per programming type.
#include <gtest/gtest.h>

#include "ServiceSource.h"
#include "ServiceXml.h"
#include "WqbSampleModel.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

const wchar_t kCode[] =
    L"int SvcOrder::Execute()\n{\n\tm_count = 1;\n\tm_sql = \"SELECT 1\";\n\treturn QZ_SUCCESS;\n}\n\n";

std::wstring Golden(const wchar_t* name)
{
  Qz_Buffer b;
  std::wstring path = ExeFolder() + L"\\wqb_golden\\" + name;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return L"<missing " + path + L">";
  return W(Qz_WString(b.GetData(), b.GetLength(), CP_UTF8));
}

void CompareGolden(const wchar_t* name, const std::wstring& text)
{
  std::wstring golden = Golden(name);
  EXPECT_EQ(golden, text) << Narrow(name);
  if (golden != text) Qz_File::WriteFile((ExeFolder() + L"\\wqb_actual_" + name).c_str(), text.c_str(), -1, CP_UTF8);
}

bool Has(const Qz_WString& text, const wchar_t* piece) { return text.Find(piece) >= 0; }

}  // namespace

TEST(WqbServiceSource, StoredTextOfAnApplicationServerGolden)
{
  ServiceModel m;
  FillSampleModel(m);
  SERVER_INFO e = GatewayEntry(1, L"C++");
  Qz_WString stored;
  ASSERT_EQ(0, BuildStoredText(m, kCode, &e, 65001, stored));
  EXPECT_EQ(0, stored.Find(L"/**__SERVICE XML BEGIN__\n<?xml"));
  CompareGolden(L"stored_remote_cpp.cpp", W(stored));
}

// Types with scopes, templates, pointers and references stand in the source
// as they are; the result is compiled by the host's compiler as well.
TEST(WqbServiceSource, TypesOfMembersAndFunctionsGolden)
{
  ServiceModel m;
  FillSampleModel(m);
  m.header += L"#include <map>\n#include <string>\n";
  AddVariableTo(m, L"m_names", L"std::map<int, std::string>", L"NO", L"");
  AddVariableTo(m, L"m_text", L"const char *", L"NO", L"");
  AddVariableTo(m, L"m_last", L"Qz_Variant*", L"NO", L"");
  AddFunctionTo(m, L"Names(int key) const", L"const std::string &", L"NO", L"NOR_IMP_FUNC");
  SERVER_INFO e = GatewayEntry(1, L"C++");
  RecordingSink sink;
  Qz_WString stored;
  Qz_WString code = Qz_WString(kCode) + L"const std::string & SvcOrder::Names(int key) const\n{\n\treturn m_names.at(key);\n}\n";
  ASSERT_EQ(0, BuildStoredText(m, code, &e, 65001, stored));
  EXPECT_TRUE(sink.boxes.empty());
  CompareGolden(L"stored_remote_types_cpp.cpp", W(stored));
}

// Names read from a server's XML are code in the generated source: one that
// is not a name (or a type) refuses the save instead.
TEST(WqbServiceSource, NameThatIsNotCodeRefusesTheSave)
{
  struct Case { const char* name; std::function<void(ServiceModel&)> change; const wchar_t* shown; };
  const Case cases[] = {
      {"variable id", [](ServiceModel& m) { m.variables[1]->id = L"x;\n}; int evil(){return 1;}"; },
       L"x;\n}; int evil(){return 1;}"},
      {"sql variable id", [](ServiceModel& m) { m.variables[0]->id = L"m_sql = 0; system(\"x\"); m_sql"; },
       L"m_sql = 0;"},
      {"variable type", [](ServiceModel& m) { m.variables[1]->type = L"int x; }; int evil() { return 0; } struct y {"; },
       L"int x; }"},
      {"type opening a comment", [](ServiceModel& m) { m.variables[1]->type = L"int /*"; }, L"int /*"},
      {"service name", [](ServiceModel& m) { m.serviceName = L"S : public Qz_Service {}; class T"; }, L"S : public"},
      {"service name with a digit first", [](ServiceModel& m) { m.serviceName = L"1Svc"; }, L"1Svc"},
      {"class name", [](ServiceModel& m) { m.className = L"Qz_Service\n#include <evil>\n"; }, L"Qz_Service"},
      {"return type", [](ServiceModel& m) { m.functions[1]->returntype = L"int; void evil()"; }, L"int; void"},
      {"function head", [](ServiceModel& m) { m.functions[1]->id = L"Execute(); } int evil() {"; }, L"Execute();"},
      {"InitIOData head", [](ServiceModel& m) { m.functions[0]->returntype = L"int x{}; int"; }, L"int x{}"},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ServiceModel m;
    FillSampleModel(m);
    c.change(m);
    SERVER_INFO e = GatewayEntry(1, L"C++");
    // The code implements Execute under its head as changed.
    Qz_WString code = FunctionHeadLine(&e, m.serviceName, *m.functions[1]) + L"\n{\n\treturn 0;\n}\n";
    Qz_WString stored(L"untouched");
    EXPECT_EQ(-1, BuildStoredText(m, code, &e, 65001, stored)) << c.name;
    EXPECT_TRUE(stored.IsEmpty()) << c.name;
    ASSERT_EQ(1u, sink.boxes.size()) << c.name;
    EXPECT_EQ(0u, sink.boxes[0].find(L"[WQB320-0541]")) << c.name;
    EXPECT_NE(std::wstring::npos, sink.boxes[0].find(c.shown)) << c.name;
  }
  // What is not generated (a reserved member, a function not implemented)
  // is not checked.
  ServiceModel m;
  FillSampleModel(m);
  m.variables[2]->id = L"a;b";
  m.functions[2]->id = L"Helper(int a); int b()";
  SERVER_INFO e = GatewayEntry(1, L"C++");
  Qz_WString stored;
  RecordingSink sink;
  EXPECT_EQ(0, BuildStoredText(m, kCode, &e, 65001, stored));
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(WqbServiceSource, SplitGivesTheXmlAndTheExactCode)
{
  const wchar_t* codes[] = {kCode, L"", L"x\n", L"\n\n", L"a\r\nb", L"int f();"};
  for (const wchar_t* code : codes) {
    ServiceModel m;
    FillSampleModel(m);
    SERVER_INFO e = GatewayEntry(1, L"C++");
    Qz_WString stored;
    ASSERT_EQ(0, BuildStoredText(m, code, &e, 65001, stored));
    EXPECT_EQ(-1, stored.Find(L"\r\n")) << "remote texts carry line feeds only";
    Qz_WString xml, back;
    SplitServiceSource(stored, xml, back);
    std::wstring expect = code;
    for (size_t at; (at = expect.find(L"\r\n")) != std::wstring::npos;) expect.erase(at, 1);
    EXPECT_EQ(expect, W(back)) << Narrow(code);
    ServiceModel read;
    Qz_WString src;
    int hasSource = 0;
    ASSERT_EQ(0, ReadServiceXml(read, xml, 65001, src, hasSource));
    EXPECT_EQ(W(m.description), W(read.description)) << "the description's */ survives the comment";
    EXPECT_EQ(W(m.variables[0]->value), W(read.variables[0]->value));
    EXPECT_EQ(L"the \"name\" */", W([&] {
                Qz_Variant v;
                read.datasets[0]->table.GetColumn(1, kColInfoComment, v);
                return v.ToString();
              }()));
  }
}

TEST(WqbServiceSource, NoTextOfTheModelEndsTheComment)
{
  RecordingSink sink;
  ServiceModel m;
  FillSampleModel(m);
  m.header = L"#include \"QzService.h\"\n// header */ text\n";
  m.functions[1]->defaultcode = L"/* x */";
  m.description = L"*/ __SERVICE XML END__**/ /**__SERVICE XML BEGIN__";
  m.templateName = L"a*/b";
  SERVER_INFO e = GatewayEntry(1, L"C++");
  Qz_WString stored;
  ASSERT_EQ(0, BuildStoredText(m, kCode, &e, 65001, stored));
  int end = stored.Find(WQB_XML_END);
  ASSERT_LT(0, end);
  EXPECT_EQ(end + 20, stored.Find(L"*/")) << "the first */ of the text is the block's own end: " << Narrow(W(stored.Mid(stored.Find(L"*/") - 60, 80)));
  Qz_WString xml, code;
  SplitServiceSource(stored, xml, code);
  ServiceModel read;
  Qz_WString src;
  int hasSource = 0;
  ASSERT_EQ(0, ReadServiceXml(read, xml, 65001, src, hasSource));
  EXPECT_EQ(L"a*/b", W(read.templateName));
  EXPECT_EQ(L"/* x */", W(read.functions[1]->defaultcode));
  EXPECT_EQ(L"*/ __SERVICE XML END__**/ /**__SERVICE XML BEGIN__", W(read.description));
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(kCode, W(code));
}

TEST(WqbServiceSource, NoTwoLinesOfTheBlockJoin)
{
  // A backslash (or the "??/" trigraph) before a line feed splices two
  // lines, and "*" + splice + "/" would end the comment.
  const wchar_t* texts[] = {L"*\\\n/ int a; /*", L"*\\ \n/ int b;", L"*??/\n/ int c;", L"x\\", L"&#92; \\\\ ??/"};
  for (const wchar_t* text : texts) {
    RecordingSink sink;
    ServiceModel m;
    FillSampleModel(m);
    m.description = text;
    m.variables[0]->value = text;
    m.variables[1]->value = text;
    SERVER_INFO e = GatewayEntry(1, L"C++");
    Qz_WString stored;
    ASSERT_EQ(0, BuildStoredText(m, kCode, &e, 65001, stored));
    std::wstring block = W(stored.Left(stored.Find(WQB_XML_END)));
    EXPECT_EQ(std::wstring::npos, block.find(L'\\')) << Narrow(text);
    EXPECT_EQ(std::wstring::npos, block.find(L"??/")) << Narrow(text);
    Qz_WString xml, code;
    SplitServiceSource(stored, xml, code);
    ServiceModel read;
    Qz_WString src;
    int hasSource = 0;
    ASSERT_EQ(0, ReadServiceXml(read, xml, 65001, src, hasSource));
    EXPECT_EQ(text, W(read.description));
    EXPECT_EQ(text, W(read.variables[0]->value));
    EXPECT_EQ(text, W(read.variables[1]->value));
    EXPECT_EQ(kCode, W(code));
  }
}

TEST(WqbServiceSource, MarkerInUserCodeRefusesTheSave)
{
  const wchar_t* markers[] = {WQB_XML_BEGIN, WQB_XML_END, WQB_SOURCE_BEGIN, WQB_SOURCE_END};
  for (const wchar_t* marker : markers) {
    RecordingSink sink;
    ServiceModel m;
    FillSampleModel(m);
    Qz_WString code = Qz_WString(L"int a;\n// ") + marker + L"\nint b;\n";
    SERVER_INFO e = GatewayEntry(1, L"C++");
    Qz_WString stored(L"untouched");
    EXPECT_EQ(-1, BuildStoredText(m, code, &e, 65001, stored));
    EXPECT_TRUE(stored.IsEmpty());
    ASSERT_EQ(1u, sink.boxes.size());
    EXPECT_EQ(0u, sink.boxes[0].find(L"[WQB320-0540]"));
    // A local service keeps its code in the XML, where markers are plain text.
    SERVER_INFO local = GatewayEntry(0, L"C++");
    EXPECT_EQ(0, BuildStoredText(m, code, &local, 65001, stored));
  }
}

TEST(WqbServiceSource, MarkerInAModelTextRefusesTheSave)
{
  struct Case { const char* name; std::function<void(ServiceModel&)> change; };
  const Case cases[] = {
      {"description", [](ServiceModel& m) { m.description = L"see " WQB_SOURCE_BEGIN; }},
      {"header", [](ServiceModel& m) { m.header += L"// " WQB_SOURCE_END L"\n"; }},
      {"default code", [](ServiceModel& m) { m.functions[0]->defaultcode = L"// " WQB_SOURCE_BEGIN; }},
      {"sql", [](ServiceModel& m) { m.variables[0]->value = L"select 1 -- " WQB_SOURCE_END; }},
      {"column", [](ServiceModel& m) { m.datasets[0]->constants.AddStr(L"c", WQB_SOURCE_END); }},
      {"xml marker in default code", [](ServiceModel& m) { m.functions[0]->defaultcode = L"// " WQB_XML_END; }},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ServiceModel m;
    FillSampleModel(m);
    c.change(m);
    SERVER_INFO e = GatewayEntry(1, L"C++");
    Qz_WString stored;
    EXPECT_EQ(-1, BuildStoredText(m, kCode, &e, 65001, stored)) << c.name;
    ASSERT_EQ(1u, sink.boxes.size()) << c.name;
    EXPECT_EQ(0u, sink.boxes[0].find(L"[WQB320-0540]")) << c.name;
  }
}

TEST(WqbServiceSource, StoredTextByEntry)
{
  ServiceModel m;
  FillSampleModel(m);
  struct Case { int remote; const wchar_t* type; bool block; bool source; bool lf; };
  const Case cases[] = {{0, L"C++", false, true, false}, {1, L"C++", true, false, true},
                        {1, L"ASP", false, true, true},  {1, L"Script", false, true, true},
                        {1, L"Java", false, false, true}};
  for (const Case& c : cases) {
    SERVER_INFO e = GatewayEntry(c.remote, c.type);
    Qz_WString stored;
    ASSERT_EQ(0, BuildStoredText(m, L"line1\r\nline2", &e, 65001, stored));
    EXPECT_EQ(c.block, stored.Find(WQB_XML_BEGIN) == 0) << Narrow(c.type);
    EXPECT_EQ(c.source, Has(stored, L"<source>")) << Narrow(c.type);
    EXPECT_EQ(c.lf, stored.Find(L"\r\n") < 0) << Narrow(c.type) << c.remote;
  }
}

TEST(WqbServiceSource, InitIODataPieces)
{
  ServiceModel m;
  m.serviceName = L"S";
  AddFunctionTo(m, L"InitIOData()", L"int", L"YES", L"RES_IMP_FUNC");
  AddDatasetTo(m, L"A", L"input", L"NO");
  AddDatasetTo(m, L"B", L"INPUT", L"YES");
  AddDatasetTo(m, L"C", L"Output", L"NO");
  AddDatasetTo(m, L"Q", L"QUERY", L"NO");
  AddVariableTo(m, L"one", L"Sql", L"NO", L"select \"a\" from t");
  AddVariableTo(m, L"two", L"Sql", L"NO", L"select a\r\nfrom \"t\" \\x");
  AddVariableTo(m, L"low", L"sql", L"NO", L"select 1");
  SERVER_INFO e = GatewayEntry(1, L"C++");
  Qz_WString out;
  GenerateInitIOData(m, &e, out);
  std::wstring expect =
      L"int S::InitIOData()\n{\n"
      L"\tone = \"select \\\"a\\\" from t\";\n"
      L"\ttwo = \"select a\\n\";\n"
      L"\ttwo += \"from \\\"t\\\" \\\\x\\n\";\n"
      L"\n\tQz_Variant var;\n"
      L"\tInitInDataList(\"A\");\n"
      L"\tif (AddDataset(\"A\") == QZ_FAIL)\n\t\treturn (QZ_FAIL);\n"
      L"\tInitInDataList(\"A,B\");\n"
      L"\tif (AddDataset(\"C\") == QZ_FAIL)\n\t\treturn (QZ_FAIL);\n"
      L"\n\tInitOutDataList(\"C\");\n\n\n}\n";
  EXPECT_EQ(expect, W(out));
  ServiceModel none;
  Qz_WString nothing;
  GenerateInitIOData(none, &e, nothing);
  EXPECT_TRUE(nothing.IsEmpty());

  Qz_WString src;
  GenerateSource(m, L"", &e, src);
  EXPECT_TRUE(Has(src, L"\tsql low;\n")) << "a lower-case sql type is declared as written";
  EXPECT_TRUE(Has(src, L"\tQz_SqlStmt one;\n"));
  EXPECT_FALSE(Has(src, L"#line 0"));
  EXPECT_TRUE(Has(src, L"//____ORG_SOURCE_BEGIN____\n\n//____ORG_SOURCE_END____\n"));
  GenerateSource(m, L" \r\n \n", &e, src);
  EXPECT_FALSE(Has(src, L"#line 0"));
  GenerateSource(m, L"\t", &e, src);
  EXPECT_TRUE(Has(src, L"#line 0\n//____ORG_SOURCE_BEGIN____\n\t\n"));
}

TEST(WqbServiceSource, StringLiteralTexts)
{
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"plain", L"plain"},       {L"a\"b", L"a\\\"b"},       {L"c:\\d", L"c:\\\\d"},
      {L"l1\nl2", L"l1\\nl2"},     {L"t\tr\r", L"t\\tr\\r"},   {L"\x01", L"\\001"},
      {L"\"); evil(); (\"", L"\\\"); evil(); (\\\""}, {L"a??/\"", L"a\\?\\?/\\\""}};
  for (auto& c : cases) EXPECT_EQ(c.second, W(CppStringText(c.first)));
}

TEST(WqbServiceSource, NewServiceSourceAndSkeletons)
{
  ServiceModel m;
  m.serviceName = L"S";
  ServiceFunction* init = AddFunctionTo(m, L"InitIOData()", L"int", L"YES", L"RES_NOT_FUNC");
  ServiceFunction* run = AddFunctionTo(m, L"Run()", L"int", L"YES", L"RES_NOT_FUNC");
  run->defaultcode = L"\tint r = 0;\n";
  run->defaultreturncode = L"r";
  ServiceFunction* helper = AddFunctionTo(m, L"Helper()", L"void", L"NO", L"NOR_NOT_FUNC");
  ServiceFunction* hidden = AddFunctionTo(m, L"Hidden()", L"void", L"NO", L"NOR_NOT_FUNC");
  hidden->visible = L"NO";
  SERVER_INFO e = GatewayEntry(1, L"C++");
  Qz_WString out;
  GenerateNewServiceSource(m, &e, out);
  EXPECT_EQ(L"int S::Run()\n{\n\n\tint r = 0;\n\n\t// TODO: Add your source code here\n\n\treturn(r);\n}\n\n"
            L"void S::Helper()\n{\n\n}\n\n",
            W(out));
  EXPECT_EQ(L"RES_IMP_FUNC", W(run->state));
  EXPECT_EQ(L"NOR_IMP_FUNC", W(helper->state));
  EXPECT_EQ(L"RES_NOT_FUNC", W(init->state));
  EXPECT_EQ(L"NOR_NOT_FUNC", W(hidden->state));

  Qz_WString editor = L"x";
  hidden->state = L"NOR_NOT_FUNC";
  EXPECT_EQ(7, InsertFunctionSkeleton(m, *hidden, &e, editor));
  EXPECT_EQ(L"x\nvoid S::Hidden()\n{\n\t// TODO: Add your source code here\n\n}\n", W(editor));
  EXPECT_EQ(L"NOR_IMP_FUNC", W(hidden->state));
  EXPECT_EQ(1, m.modified);
  SERVER_INFO asp = GatewayEntry(1, L"ASP");
  editor.Empty();
  InsertFunctionSkeleton(m, *run, &asp, editor);
  EXPECT_EQ(L"\nsub Run()\n\tint r = 0;\n\n\t' TODO: Add your source code here\n\n\n\treturn (r);\nend sub\n", W(editor));
}

TEST(WqbServiceSource, RescanFindsHeadsStandingAlone)
{
  ServiceModel m;
  m.serviceName = L"S";
  ServiceFunction* f = AddFunctionTo(m, L"F(int a)", L"int", L"NO", L"NOR_IMP_FUNC");
  ServiceFunction* r = AddFunctionTo(m, L"R()", L"int", L"YES", L"RES_IMP_FUNC");
  ServiceFunction* hidden = AddFunctionTo(m, L"H()", L"int", L"NO", L"NOR_IMP_FUNC");
  hidden->visible = L"no";
  ServiceFunction* init = AddFunctionTo(m, L"initiodata()", L"int", L"NO", L"NOR_NOT_FUNC");
  init->visible = L"NO";
  SERVER_INFO e = GatewayEntry(1, L"C++");
  struct Case { const wchar_t* text; const wchar_t* f; const wchar_t* r; };
  const Case cases[] = {
      {L"int   S::F( int a )\r\n{\n}\n", L"NOR_IMP_FUNC", L"RES_NOT_FUNC"},
      {L"int S::F(int a) {\n}\nint S::R()", L"NOR_NOT_FUNC", L"RES_IMP_FUNC"},
      {L"// int S::F(int a)\n", L"NOR_NOT_FUNC", L"RES_NOT_FUNC"},
      {L"", L"NOR_NOT_FUNC", L"RES_NOT_FUNC"},
  };
  for (const Case& c : cases) {
    RescanSource(m, c.text, &e);
    EXPECT_EQ(c.f, W(f->state)) << Narrow(c.text);
    EXPECT_EQ(c.r, W(r->state)) << Narrow(c.text);
    EXPECT_EQ(L"NOR_IMP_FUNC", W(hidden->state)) << "invisible functions keep their state";
    EXPECT_EQ(L"RES_IMP_FUNC", W(init->state));
  }
}

TEST(WqbServiceSource, ScriptFunctionsFollowTheText)
{
  ServiceModel m;
  AddFunctionTo(m, L"h()", L"", L"NO", L"NOR_IMP_FUNC");
  AddFunctionTo(m, L"keep(a)", L"", L"NO", L"NOR_NOT_FUNC");
  AddFunctionTo(m, L"Reserved()", L"", L"YES", L"RES_IMP_FUNC");
  AddFunctionTo(m, L"odd()", L"", L"NO", L"nor_imp_func");
  EXPECT_EQ(2, SyncScriptFunctions(m, L"function keep(a) { }\nfunction g(x, y) {\n return x + y;\n}\n"));
  std::vector<std::wstring> ids;
  for (auto& f : m.functions) ids.push_back(W(f->id));
  EXPECT_EQ((std::vector<std::wstring>{L"keep(a)", L"Reserved()", L"odd()", L"g(x,y)"}), ids);
  const ServiceFunction& g = *m.functions[3];
  EXPECT_EQ(L"NO", W(g.reserved));
  EXPECT_EQ(L"YES", W(g.needs));
  EXPECT_EQ(L"YES", W(g.visible));
  EXPECT_EQ(L"NOR_IMP_FUNC", W(g.state));
  EXPECT_EQ(1, m.modified);
  // A text that does not parse keeps only what the parser read.
  SyncScriptFunctions(m, L"function ((( broken");
  EXPECT_EQ(2u, m.functions.size());

  // Through the save of a script service.
  ServiceModel s;
  AddFunctionTo(s, L"old()", L"", L"NO", L"NOR_IMP_FUNC");
  SERVER_INFO e = GatewayEntry(1, L"Script");
  Qz_WString stored;
  ASSERT_EQ(0, BuildStoredText(s, L"function fresh(p) {}\n", &e, 65001, stored));
  EXPECT_TRUE(Has(stored, L"<function id=\"fresh(p)\""));
  EXPECT_FALSE(Has(stored, L"old()"));
}

TEST(WqbServiceSource, HeadsGotoReplaceAndRename)
{
  ServiceModel m;
  m.serviceName = L"T";
  ServiceFunction* f = AddFunctionTo(m, L"F()", L"void", L"NO", L"NOR_IMP_FUNC");
  AddFunctionTo(m, L"G(int a)", L"int", L"YES", L"RES_IMP_FUNC");
  SERVER_INFO e = GatewayEntry(1, L"C++");
  Qz_WString text = L"// top\nvoid S::F()\n{\n}\nint S::G(int a)\n{ return a; }\nvoid S::F()\n";
  EXPECT_EQ(3, RenameFunctionHeads(m, L"S", &e, text));
  EXPECT_EQ(L"// top\nvoid T::F()\n{\n}\nint T::G(int a)\n{ return a; }\nvoid T::F()\n", W(text));
  EXPECT_EQ(3, GotoFunction(m, *f, &e, text));
  ServiceFunction before = *f;
  f->id = L"F(long n)";
  EXPECT_EQ(2, ReplaceFunctionHead(m, *f, before, &e, text));
  EXPECT_EQ(L"// top\nvoid T::F(long n)\n{\n}\nint T::G(int a)\n{ return a; }\nvoid T::F(long n)\n", W(text));
  ServiceFunction missing;
  missing.id = L"Nope()";
  EXPECT_EQ(-1, GotoFunction(m, missing, &e, text));
  EXPECT_EQ(1, FindFunctionIndex(m, L"G(int a)"));
  EXPECT_EQ(-1, FindFunctionIndex(m, L"g(int a)"));
}

TEST(WqbSnippets, HeadsBodiesAndDeclarations)
{
  ServiceFunction calc;
  calc.id = L"Calc(int a)";
  calc.returntype = L"int";
  struct Case { const wchar_t* type; int typed; int nl; const wchar_t* head; };
  const Case heads[] = {{L"C++", 1, 0, L"int CSvc::Calc(int a)"}, {L"C++", 0, 0, L"function Calc(int a)"},
                        {L"Script", 1, 1, L"function Calc(int a)\n"}, {L"ASP", 1, 1, L"sub Calc(int a)\n"},
                        {L"JSP", 1, 0, L"void Calc(int a)"},        {L"asp", 1, 0, L"int CSvc::Calc(int a)"}};
  for (const Case& c : heads) {
    Qz_WString out;
    GetFunctionHead(c.type, L"CSvc", calc, out, c.typed, c.nl);
    EXPECT_EQ(c.head, W(out)) << Narrow(c.type);
  }
  ServiceFunction f;
  f.id = L"Go()";
  f.returntype = L"int";
  Qz_WString body;
  GetFunctionBody(L"C++", f, L"S", body, 1);
  EXPECT_EQ(L"int S::Go()\n{\n\n}\n\n", W(body));
  f.defaultreturncode = L"0";
  GetFunctionBody(L"C++", f, L"S", body, 1);
  EXPECT_EQ(L"int S::Go()\n{\n\n\treturn(0);\n}\n\n", W(body));
  f.defaultcode = L"begin\n@@\nend\n";
  f.codestartpos = L"@@";
  GetFunctionBody(L"ASP", f, L"S", body, 1);
  EXPECT_EQ(L"sub Go()\nbegin\n\t// TODO: Add your source code here\n\n\nend\n\treturn(0);\nend sub\n\n", W(body));

  Qz_WString decl;
  f.reserved = L"yes";
  GetMemberDeclaration(L"C++", f, decl);
  EXPECT_EQ(L"\tvirtual int Go();\n", W(decl));
  f.reserved = L"NO";
  f.returntype.Empty();
  GetMemberDeclaration(L"C++", f, decl);
  EXPECT_EQ(L"\t Go();\n", W(decl));
  GetMemberDeclaration(L"JSP", f, decl);
  EXPECT_EQ(L"Go()", W(decl));
}

TEST(WqbSnippets, ColumnTypes)
{
  const std::pair<const wchar_t*, int> codes[] = {{L"STRING", 1}, {L"int", 2},  {L"decimal", 4}, {L"DATE", 8},
                                                  {L"BLOB", 9},   {L"Url", 10}, {L"LONG", 11},   {L"CHAR", 12},
                                                  {L"NUMBER", 1}, {L"", 1}};
  for (auto& c : codes) {
    int code = -1;
    GetColumnTypeCode(c.first, code);
    EXPECT_EQ(c.second, code) << Narrow(c.first);
  }
  EXPECT_EQ(34854u, GetColumnTextFormat(2));
  EXPECT_EQ(34854u, GetColumnTextFormat(4));
  EXPECT_EQ(34852u, GetColumnTextFormat(1));
  EXPECT_EQ(34852u, GetColumnTextFormat(13));
  Qz_Dataset ds;
  ds.AddColumn(L"x", 2, 4);
  ds.AppendRow();
  ResetColumnInfoLayout(ds);
  ASSERT_EQ(4, ds.GetColCount());
  EXPECT_EQ(0, ds.GetRowCount());
  EXPECT_EQ(1024, ds.GetColInfo(3)->GetSize());
  EXPECT_EQ(L"comment", W(ds.GetColID(3)));
}
