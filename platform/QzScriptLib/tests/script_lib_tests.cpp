// The script library: table sort and find, the scripted object's access
// through its tables, the scripted dataset, the handle table and script
// listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qz/QzScriptLib.h>

namespace {
// A class with a table of its own, used nowhere else in this program, so
// that its first map call is the one that sorts.
class Probe : public Qz_ExprObject {
  // Declares the per-class tables and map functions that QZ_IMPLEMENT_EXPR_TABLES defines further
  // down, so the two macros must stay paired.
  QZ_DECLARE_EXPR_TABLES()
 public:
  int get_Name(Qz_VariantList*, Qz_Variant& out) { out.SetStr(name); return 0; }
  // Counts its calls and returns 0 whatever the value, so a QZ_PROP_UNCHANGED seen by a test was
  // decided in SetProperty and not here.
  int set_Name(Qz_VariantList*, const Qz_Variant& v) { name = v.ToString(); ++sets; return 0; }
  int get_Size(Qz_VariantList*, Qz_Variant& out) { out.SetInt(size); return 0; }
  // Reads two arguments without counting them. That relies on CallMethod refusing a shorter list
  // first, as the one-argument call below expects.
  int m_Add(Qz_VariantList* args, Qz_Variant& r) { r.SetInt(args->GetItem(0)->ToInteger() + args->GetItem(1)->ToInteger()); return 0; }
  // Answers from a field, so one object can be tested both as in design (0) and as at run time
  // (1).
  int IsRealMode() override { return real; }
  Qz_WString name;
  int size = 7;
  int sets = 0;
  int real = 0;
};

// The rows are out of name order on purpose: declared zeta, Name, Size, alpha, sorted alpha, Name,
// Size, zeta. A sort that did not run, or a lost declaration order, therefore shows at once. Three
// rows share one getter and setter and so read the same field.
_EXPR_OBJPROP_INFO kProbeProps[] = {
    QZ_PROP(Probe, zeta, &Probe::get_Name, &Probe::set_Name, QZ_VT_TEXT, L"", L"", L"zeta Property", QZ_CAT_MISC),
    QZ_PROP(Probe, Name, &Probe::get_Name, &Probe::set_Name, QZ_VT_TEXT, L"", L"", L"Name Property", QZ_CAT_MISC),
    QZ_PROP(Probe, Size, &Probe::get_Size, nullptr, QZ_VT_READONLY, L"", L"", L"Size Property", QZ_CAT_MISC),
    QZ_PROP(Probe, alpha, &Probe::get_Name, &Probe::set_Name, QZ_VT_TEXT, L"", L"", L"alpha Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kProbeMethods[] = {QZ_METHOD(Probe, Add, &Probe::m_Add, 2, 1, L"Add(a,b)")};
// FireEvent takes the number of a row, while SetEventFunction and GetEventFunction take its name.
_EXPR_OBJEVENT_INFO kProbeEvents[] = {
    QZ_EVENT(99907, OnClick, L"OnClick(obj,nX,nY)", 1),
    QZ_EVENT_EX(99903, OnChanged, 0, 2, L"OnChanged(obj)", 1),
};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Probe, kProbeProps, kProbeMethods, kProbeEvents)

TEST(Tables, SortIsStableAndFindTakesAnyCase)
{
    // Each usage text holds the row's place before the sort, which is the only way to tell the
    // rows "A" and "a", or "b" and "B", apart once they compare equal.
    _EXPR_OBJMETHOD_INFO rows[] = {
        {L"b", nullptr, -1, 0, 0, L"1"}, {L"A", nullptr, -1, 0, 0, L"2"}, {L"a", nullptr, -1, 0, 0, L"3"},
        {L"_x", nullptr, -1, 0, 0, L"4"}, {L"B", nullptr, -1, 0, 0, L"5"},
    };
    SortObjMethodMap(rows, 5);
    std::vector<std::wstring> order;
    for (auto& r : rows) order.push_back(r.usage);
    // Upper-cased names compared ordinally: "A"(0x41) < "B" < "_X"(0x5F).
    EXPECT_EQ(order, (std::vector<std::wstring>{L"2", L"3", L"1", L"5", L"4"}));
    // Of rows that compare equal the first one is answered: "a" gives 0 although rows 0 and 1 both
    // match, and "B" gives 2, the row declared as "b".
    EXPECT_EQ(FindObjMethodFuncIdx(rows, 5, L"a"), 0);
    EXPECT_EQ(FindObjMethodFuncIdx(rows, 5, L"B"), 2);
    // This pins folding to upper case. Folded to lower case, "_x" (0x5F) would sort before "a"
    // (0x61) and stand at 0 instead of 4.
    EXPECT_EQ(FindObjMethodFuncIdx(rows, 5, L"_X"), 4);
    EXPECT_EQ(FindObjMethodFuncIdx(rows, 5, L"c"), -1);
    // A count of zero and a null table are valid input and answer -1, like a name that is not
    // there.
    EXPECT_EQ(FindObjMethodFuncIdx(rows, 0, L"a"), -1);
    EXPECT_EQ(FindObjMethodFuncIdx(nullptr, 5, L"a"), -1);
}

TEST(Tables, FirstMapCallSortsOnceAndKeepsTheDeclarationOrder)
{
    // The table belongs to the class, not to an object, so this holds only while no earlier test
    // has asked any Probe for its map. Keep this test ahead of the others that use Probe.
    EXPECT_FALSE(Probe::PropTable().IsSorted());
    Probe p;
    // The lookup itself triggers the sort; no separate call prepares the table.
    const _EXPR_OBJPROP_INFO* row = p.FindObjPropInfo(L"NAME");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(Probe::PropTable().IsSorted());
    _EXPR_OBJPROP_INFO* map = p.GetObjPropertyMap();
    EXPECT_STREQ(map[0].name, L"alpha");
    EXPECT_STREQ(map[3].name, L"zeta");
    // A second call does not sort again: a row moved by hand stays.
    std::swap(map[0], map[1]);
    // Had the call sorted again, alpha would be back in row 0.
    EXPECT_STREQ(p.GetObjPropertyMap()[0].name, L"Name");
    // Puts the shared table back in order, because the lookups below and in later tests use the
    // same rows.
    std::swap(map[0], map[1]);
    const wchar_t* declared[] = {L"zeta", L"Name", L"Size", L"alpha"};
    // The declaration order has to survive the sort, so it is read by index through
    // GetDeclaredProp and not through the map.
    for (int k = 0; k < 4; ++k) EXPECT_STREQ(p.GetDeclaredProp(k)->name, declared[k]);
    EXPECT_EQ(p.GetDeclaredProp(4), nullptr);
    for (const wchar_t* n : {L"size", L"SIZE", L"Size"}) EXPECT_NE(p.FindObjPropInfo(n), nullptr) << n;
    EXPECT_EQ(p.FindObjPropInfo(L"Size "), nullptr);  // nothing is trimmed
}

TEST(ExprObject, PropertiesMethodsAndEvents)
{
    Probe p;
    Qz_Variant out;
    EXPECT_EQ(p.SetProperty(L"name", nullptr, Qz_Variant(L"x")), 0);
    // The name is found in another case and the value equals the present one, so the setter is not
    // called and sets stays at 1.
    EXPECT_EQ(p.SetProperty(L"NAME", nullptr, Qz_Variant(L"x")), (int)QZ_PROP_UNCHANGED);
    EXPECT_EQ(p.sets, 1);
    EXPECT_EQ(p.GetProperty(L"Name", nullptr, out), 0);
    EXPECT_EQ(std::wstring(out.ToString()), L"x");
    // Size has no setter. The write is refused as read-only, which is a different answer from the
    // one for an unknown name.
    EXPECT_EQ(p.SetProperty(L"Size", nullptr, Qz_Variant(3)), (int)QZ_ERR_READONLY);
    EXPECT_EQ(p.SetProperty(L"Nothing", nullptr, Qz_Variant(3)), (int)QZ_ERR_UNKNOWN_NAME);
    EXPECT_EQ(p.GetProperty(L"Nothing", nullptr, out), (int)QZ_ERR_UNKNOWN_NAME);

    Qz_VariantList args;
    args.Add(Qz_Variant(2));
    // The same list is used twice: with one argument the count check refuses it, and after the
    // second Add it holds 2 and 5 and gives 7.
    EXPECT_EQ(p.CallMethod(L"add", &args, out), (int)QZ_ERR_ARGCOUNT);
    args.Add(Qz_Variant(5));
    EXPECT_EQ(p.CallMethod(L"ADD", &args, out), 0);
    EXPECT_EQ(out.ToInteger(), 7);
    EXPECT_EQ(p.CallMethod(L"Sub", &args, out), (int)QZ_ERR_UNKNOWN_NAME);

    // Only the function's name is stored. Nothing checks here that a script holds such a function.
    EXPECT_EQ(p.SetEventFunction(L"onclick", L"Probe_OnClick"), 0);
    EXPECT_EQ(std::wstring(p.GetEventFunction(L"OnClick")), L"Probe_OnClick");
    EXPECT_EQ(p.SetEventFunction(L"OnDrop", L"f"), (int)QZ_ERR_UNKNOWN_NAME);
    // In design nothing runs; at run time without a script service neither.
    EXPECT_EQ(p.FireEvent(99907, nullptr, nullptr), 1);
    // Switches IsRealMode to run time. The answer of FireEvent stays 1, since there is still no
    // script service to run the function.
    p.real = 1;
    EXPECT_EQ(p.FireEvent(99907, nullptr, nullptr), 1);
    // An empty name is accepted and takes the function off the event.
    EXPECT_EQ(p.SetEventFunction(L"OnClick", L""), 0);
    EXPECT_EQ(std::wstring(p.GetEventFunction(L"OnClick")), L"");
}

TEST(ExprObject, HandlesNameLiveObjectsOnly)
{
    // Declared outside the block so that the number outlives both objects and can be looked up
    // after their destructors have run.
    UINT id;
    {
        // Two objects live at once, so the test also sees that handles differ and that each leads
        // back to its own object.
        Probe a, b;
        id = a.GetHandle32();
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, b.GetHandle32());
        EXPECT_EQ(Qz_Object::FromHandle32(id), &a);
        EXPECT_EQ(Qz_Object::FromHandle32(b.GetHandle32()), &b);
    }
    // A handle whose object is gone must answer null and not the old address. Zero, which no live
    // object is expected to have, answers null too.
    EXPECT_EQ(Qz_Object::FromHandle32(id), nullptr);
    EXPECT_EQ(Qz_Object::FromHandle32(0), nullptr);
}

TEST(ExprObject, BuiltInFunctionTable)
{
    int n = 0;
    const _EXPR_FUNC_INFO* rows = Qz_ExprObject::GetIntFuncMap(&n);
    // The number of built-in functions is fixed here, so adding or removing a row in that table
    // means changing this line as well.
    ASSERT_EQ(n, 27);
    int kindOne = 0;
    for (int i = 0; i < n; ++i) {
        std::wstring sig = rows[i].signature;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the signature has to begin with the row's name and an opening bracket.
        EXPECT_EQ(sig.rfind(std::wstring(rows[i].name) + L"(", 0), 0u) << sig;
        EXPECT_EQ(sig.back(), L')') << sig;
        if (rows[i].kind == 1) ++kindOne;
    }
    EXPECT_EQ(kindOne, 1);
}

TEST(ExprDataset, TablesAndMethods)
{
    Qz_ExprDataset ds;
    Qz_Dataset* d = ds.GetDataset();
    d->AddColumn(L"A", QZ_COL_STRING, 10);
    d->AddColumn(L"N", QZ_COL_INT, 4);
    // Fills A with x, two, x and N with 10, 20, 30, which gives the sum 60 and the average 20
    // expected below.
    for (int i = 0; i < 3; ++i) {
        int r = d->AppendRow();
        d->SetColumn(r, L"A", Qz_Variant(i == 1 ? L"two" : L"x"));
        d->SetColumn(r, L"N", Qz_Variant(10 * (i + 1)));
    }
    Qz_Variant r;
    EXPECT_EQ(ds.GetProperty(L"rowcount", nullptr, r), 0);
    EXPECT_EQ(r.ToInteger(), 3);
    EXPECT_EQ(ds.SetProperty(L"RowCount", nullptr, Qz_Variant(1)), (int)QZ_ERR_READONLY);
    // The calls run in this order on one dataset and lean on each other. SetRowPos(2) sets the
    // position, and the refused SetRowPos(3) leaves it at 2. DeleteRow(0) moves it to 1 and makes
    // "two" the first row. InsertRow(0) answers the new row's index 0 and moves the position back
    // to 2, with three rows again. Inserting or reordering a call changes the results after it.
    struct Call {
        const wchar_t* name;
        std::vector<Qz_Variant> args;
        int rc;
        const wchar_t* result;
    } calls[] = {
        {L"FindRow", {Qz_Variant(L"A"), Qz_Variant(L"two")}, 0, L"1"},
        {L"FindRow", {Qz_Variant(L"A"), Qz_Variant(L"none")}, 0, L"-1"},
        {L"Sum", {Qz_Variant(L"N")}, 0, L"60"},
        {L"Avg", {Qz_Variant(L"N")}, 0, L"20"},
        {L"Min", {Qz_Variant(L"N")}, 0, L"10"},
        {L"Max", {Qz_Variant(L"N")}, 0, L"30"},
        {L"Sum", {Qz_Variant(L"Q")}, (int)QZ_ERR_INDEX, L""},
        {L"SetRowPos", {Qz_Variant(2)}, 0, L"1"},
        {L"GetRowPos", {}, 0, L"2"},
        {L"SetRowPos", {Qz_Variant(3)}, (int)QZ_ERR_INDEX, L"0"},
        {L"DeleteRow", {Qz_Variant(0)}, 0, L"1"},
        {L"GetRowPos", {}, 0, L"1"},
        {L"GetColumn", {Qz_Variant(0), Qz_Variant(L"A")}, 0, L"two"},
        {L"InsertRow", {Qz_Variant(0)}, 0, L"0"},
        {L"GetRowPos", {}, 0, L"2"},
        {L"Count", {}, 0, L"3"},
        {L"ClearData", {}, 0, L""},
        {L"GetRowCount", {}, 0, L"0"},
        {L"GetRowCount", {Qz_Variant(1)}, (int)QZ_ERR_ARGCOUNT, L""},
    };
    for (const Call& c : calls) {
        Qz_VariantList args;
        for (const Qz_Variant& v : c.args) args.Add(v);
        // r is carried from call to call, so an expected empty text also proves that the old
        // result was wiped: the failing Sum follows a call that left 30 in it.
        EXPECT_EQ(ds.CallMethod(c.name, &args, r), c.rc) << c.name;
        EXPECT_EQ(std::wstring(r.ToString()), c.result) << c.name;
    }
    for (int i = 0; i < ds.GetObjMethodMapCount(); ++i) {
        const _EXPR_OBJMETHOD_INFO& m = ds.GetObjMethodMap()[i];
        std::wstring usage = m.usage;
        EXPECT_EQ(usage.rfind(std::wstring(m.name) + L"(", 0), 0u) << usage;
        int commas = 0;
        for (wchar_t ch : usage) commas += ch == L',';
        // Ties the argument count to the usage text: "()" means 0, otherwise commas plus one, so a
        // text such as "Add(a,b)" must go with 2.
        EXPECT_EQ(m.argc, usage.find(L"()") != std::wstring::npos ? 0 : commas + 1) << usage;
    }
    EXPECT_NE(ds.FindObjEventInfo(L"onrowposchanged"), nullptr);
}

TEST(Script, FunctionsIncludesAndTolerance)
{
    const wchar_t* text =
        L"#include \"Main::common\"\n"                     // 1
        L"  #include 'lib/util.js'\n"                      // 2
        L"var s = \"function fake() {\";\n"                // 3
        L"// function commented(a) {\n"                    // 4
        L"/* function block(b) { */\n"                     // 5
        L"function Button0_OnClick(obj, nX, nY)\n"         // 6
        L"{\n"                                             // 7
        L"  if (nX > 0) { alert('}'); }\n"                 // 8
        L"  function inner(a) { return a; }\n"             // 9
        L"}\n"                                             // 10
        L"x = #include \"not a line start\";\n"            // 11
        L"function open(a, b) {\n"                         // 12
        L"  if (a) {\n";                                   // 13
    Qz_Script s;
    // An unclosed function is no parse error; the answer is still 0.
    EXPECT_EQ(s.Parse(text, L"form.xml"), 0);
    const Qz_ScriptFuncList& f = s.GetFuncList();
    // The nested function is listed beside the outer ones, and the list follows the order in which
    // the functions start.
    ASSERT_EQ(f.Count(), 3);
    EXPECT_EQ(std::wstring(f.GetItem(0)->name), L"Button0_OnClick");
    EXPECT_EQ(f.GetItem(0)->startLine, 6);
    EXPECT_EQ(f.GetItem(0)->endLine, 10);
    ASSERT_EQ(f.GetItem(0)->params.Count(), 3);
    EXPECT_EQ(std::wstring(f.GetItem(0)->params.GetItemNN(2)), L"nY");
    EXPECT_EQ(std::wstring(f.GetItem(1)->name), L"inner");
    EXPECT_EQ(f.GetItem(1)->startLine, 9);
    EXPECT_EQ(f.GetItem(1)->endLine, 9);
    EXPECT_EQ(std::wstring(f.GetItem(2)->name), L"open");
    EXPECT_EQ(f.GetItem(2)->endLine, 13);  // unclosed: the last line
    // Both quote styles and leading blanks are accepted, and the includes keep their order.
    ASSERT_EQ(s.GetIncludeList().Count(), 2);
    EXPECT_EQ(std::wstring(s.GetIncludeList().GetItemNN(0)), L"Main::common");
    EXPECT_EQ(std::wstring(s.GetIncludeList().GetItemNN(1)), L"lib/util.js");
    EXPECT_TRUE(s.HasFunction(L"inner"));
    // Function names in a script are compared with their case, unlike the table names above.
    EXPECT_FALSE(s.HasFunction(L"Inner"));
    EXPECT_FALSE(s.HasFunction(L"fake"));
    EXPECT_FALSE(s.HasFunction(L"commented"));
    EXPECT_FALSE(s.HasFunction(L"block"));
    EXPECT_EQ(std::wstring(s.GetName()), L"form.xml");

    // SetSource replaces the earlier functions but keeps the name given to Parse. A parameter list
    // that never closes yields no function.
    s.SetSource(L"function a( {");
    EXPECT_EQ(s.GetFuncList().Count(), 0);
    EXPECT_EQ(std::wstring(s.GetName()), L"form.xml");
    // An unclosed string ends with its line; otherwise it would swallow the function on the next
    // one.
    s.Parse(L"\"unclosed string\nfunction b() {}\n/* unclosed comment");
    EXPECT_TRUE(s.HasFunction(L"b"));
}

// Only the whole word "function", in its case, starts a function.
TEST(Script, OnlyTheWholeWordFunctionStartsOne)
{
    // The word is bounded by identifier characters: letters, digits and the underscore join on to
    // it, while a dot does not, so "x.function g()" lists g. In the last case functionList is
    // passed over and the scan still finds h.
    const struct {
        const wchar_t* text;
        const wchar_t* listed;  // null: no function
    } cases[] = {
        {L"function f() {}", L"f"},
        {L"functions f() {}", nullptr},
        {L"Function f() {}", nullptr},
        {L"myfunction f() {}", nullptr},
        {L"function_ f() {}", nullptr},
        {L"functio f() {}", nullptr},
        {L"function1 f() {}", nullptr},
        {L"x.function g() {}", L"g"},
        {L"var functionList = 1; function h(a) {}", L"h"},
    };
    for (const auto& c : cases) {
        Qz_Script s;
        s.Parse(c.text);
        if (!c.listed) {
            EXPECT_EQ(s.GetFuncList().Count(), 0) << c.text;
            continue;
        }
        // Stops the test on a wrong count, because the next line reads item 0.
        ASSERT_EQ(s.GetFuncList().Count(), 1) << c.text;
        EXPECT_EQ(std::wstring(s.GetFuncList().GetItem(0)->name), c.listed) << c.text;
    }
}
