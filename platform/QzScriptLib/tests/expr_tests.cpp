// The expression evaluator over a dataset context: operators and their
// precedence, text and numeric comparison, columns at the current row,
// aggregates, the built-in functions, names through the context chain, and
// the failures that must answer a negative code with a text.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzExpr.h>

namespace {
// Any character from 0x80 up becomes '?', so two texts that differ only in such characters look
// equal to a test.
std::string Narrow(const Qz_WString& s)
{
    std::string out;
    for (const wchar_t* p = s.GetString(); *p; ++p) out += *p < 0x80 ? (char)*p : '?';
    return out;
}

// DEPT, NAME, AMT (INT), RATE (DECIMAL), DAY (DATE); the last row has no
// NAME and no AMT.
class ExprFixture : public ::testing::Test {
 protected:
  // gtest builds a new fixture and runs this before each TEST_F, so rows, variables or a script
  // set by one test do not reach the next.
  void SetUp() override
  {
      ds.SetId(L"dsSales");
      ds.AddColumn(L"DEPT", QZ_COL_STRING, 10);
      ds.AddColumn(L"NAME", QZ_COL_STRING, 20);
      ds.AddColumn(L"AMT", QZ_COL_INT, 10);
      ds.AddColumn(L"RATE", QZ_COL_DECIMAL, 10);
      ds.AddColumn(L"DAY", QZ_COL_DATE, 8);
      const wchar_t* rows[][5] = {
          {L"Sales", L"Kim", L"100", L"1.5", L"2026-01-02"},
          {L"Sales", L"Lee", L"250", L"2.25", L"2026-02-03"},
          {L"Ops", L"Park", L"50", L"0.5", L"2026-03-04"},
          {L"Ops", L"", L"", L"1", L"2026-04-05"},
      };
      const wchar_t* cols[] = {L"DEPT", L"NAME", L"AMT", L"RATE", L"DAY"};
      for (auto& r : rows) {
          int row = ds.AppendRow();
          for (int c = 0; c < 5; ++c) ds.SetColumn(row, cols[c], r[c]);
      }
      ctx.SetDefaultDataset(&ds);
      ctx.SetCtxVar(L"vName", Qz_Variant(L"ctx"));
  }
  // Sets the row before every evaluation, so a case does not depend on the one before it. The row
  // is not checked here: row 9 of the four-row dataset goes through, and NAME there must give an
  // empty value. The one expr is used again each time, which lets the tests see an error text left
  // over from an earlier call.
  int Eval(const wchar_t* text, int row, Qz_Variant& out)
  {
      ctx.SetRowPosition(row, row, 0, -1);
      expr.SetExpr(text);
      return expr.ExecExpr(&ctx, out);
  }
  // Members are destroyed in reverse order, so ctx, which was given the address of ds, goes before
  // ds does.
  Qz_Dataset ds;
  Qz_DatasetCtx ctx;
  Qz_Expr expr;
};

// Both the type and the text are compared, because the text alone would not tell the INT 4 of 8 /
// 2 from the same 4 held as a double.
struct ValueCase {
    const wchar_t* text;
    int row;
    int type;
    const char* want;
};

// Worked rows: AMT * 100 / sum(AMT) in row 1 is 250 * 100 / 400 = 62.5, and avg(AMT) is 400 / 3,
// since the empty AMT is left out while count() still counts its row. 1 || 0 && 0 gives 1 because
// && binds tighter. Integer results that leave the 32-bit range become doubles. round goes away
// from zero at a half, so -2.5 gives -3, and 1.005 gives 1.01 although its double lies just below
// 1.005, while 0.4999999999999 must still give 0.
const ValueCase kValues[] = {
    // Precedence and grouping.
    {L"1 + 2 * 3", 0, QZ_VT_INT, "7"},
    {L"(1 + 2) * 3", 0, QZ_VT_INT, "9"},
    {L"10 - 4 - 3", 0, QZ_VT_INT, "3"},
    {L"2 * 3 % 4", 0, QZ_VT_INT, "2"},
    {L"-2 * -3", 0, QZ_VT_INT, "6"},
    {L"!0 + 1", 0, QZ_VT_INT, "2"},
    {L"1 + 2 < 4", 0, QZ_VT_INT, "1"},
    {L"1 < 2 == 1", 0, QZ_VT_INT, "1"},
    {L"1 || 0 && 0", 0, QZ_VT_INT, "1"},
    {L"0 ? 1 : 2 ? 3 : 4", 0, QZ_VT_INT, "3"},
    {L"1 ? 2 ? 'a' : 'b' : 'c'", 0, QZ_VT_STRING, "a"},
    // Numbers.
    {L"7 / 2", 0, QZ_VT_DOUBLE, "3.5"},
    {L"8 / 2", 0, QZ_VT_INT, "4"},
    {L"-7 % 3", 0, QZ_VT_INT, "-1"},
    {L"2147483647 + 1", 0, QZ_VT_DOUBLE, "2147483648"},
    {L"-(-2147483647 - 1)", 0, QZ_VT_DOUBLE, "2147483648"},
    {L"0.1 + 0.2", 0, QZ_VT_DOUBLE, "0.3"},
    {L"true + true", 0, QZ_VT_INT, "2"},
    {L"'5' * 2", 0, QZ_VT_INT, "10"},
    {L"+' 2.5 '", 0, QZ_VT_DOUBLE, "2.5"},
    // + joins when either side is a text.
    {L"1 + 2 + 'x'", 0, QZ_VT_STRING, "3x"},
    {L"'x' + 1 + 2", 0, QZ_VT_STRING, "x12"},
    {L"'a' + null", 0, QZ_VT_STRING, "a"},
    {L"\"q\\\"\\\\\" + 'it\\'s'", 0, QZ_VT_STRING, "q\"\\it's"},
    {L"length('a\\tb\\n')", 0, QZ_VT_INT, "4"},
    // Text and numeric comparison.
    {L"'10' == 10", 0, QZ_VT_INT, "1"},
    {L"'10' == '10.0'", 0, QZ_VT_INT, "0"},
    {L"10 == 10.0", 0, QZ_VT_INT, "1"},
    {L"'abc' < 'abd'", 0, QZ_VT_INT, "1"},
    {L"'B' < 'a'", 0, QZ_VT_INT, "1"},
    {L"'9' < '10'", 0, QZ_VT_INT, "0"},
    {L"9 < '10'", 0, QZ_VT_INT, "1"},
    {L"'Kim' != 'kim'", 0, QZ_VT_INT, "1"},
    {L"null == null", 0, QZ_VT_INT, "1"},
    {L"0 == null", 0, QZ_VT_INT, "1"},
    {L"null != 0", 0, QZ_VT_INT, "0"},
    {L"'' == null", 0, QZ_VT_INT, "1"},
    {L"'a' == null", 0, QZ_VT_INT, "0"},
    {L"null < 'a'", 0, QZ_VT_INT, "1"},
    // A text that is not a number is unequal to a number.
    {L"'A' == 7", 0, QZ_VT_INT, "0"},
    {L"7 != 'A'", 0, QZ_VT_INT, "1"},
    {L"DEPT == 1", 0, QZ_VT_INT, "0"},
    {L"DAY < today()", 0, QZ_VT_INT, "1"},
    {L"formatDate(DAY, 'yyyy/MM/dd')", 1, QZ_VT_STRING, "2026/02/03"},
    {L"formatDate('20261231', 'dd.MM.yy')", 0, QZ_VT_STRING, "31.12.26"},
    // Columns at the current row.
    {L"NAME", 0, QZ_VT_STRING, "Kim"},
    {L"NAME", 2, QZ_VT_STRING, "Park"},
    {L"name", 2, QZ_VT_STRING, "Park"},
    {L"AMT * 2", 2, QZ_VT_INT, "100"},
    {L"DEPT + '-' + NAME", 2, QZ_VT_STRING, "Ops-Park"},
    {L"RATE * 2", 1, QZ_VT_DOUBLE, "4.5"},
    {L"AMT == null", 3, QZ_VT_INT, "1"},
    {L"AMT + 1", 3, QZ_VT_INT, "1"},
    {L"AMT == 0", 3, QZ_VT_INT, "1"},
    // An empty text cell compares as ''.
    {L"NAME == ''", 3, QZ_VT_INT, "1"},
    {L"NAME == ''", 0, QZ_VT_INT, "0"},
    {L"'' != NAME", 3, QZ_VT_INT, "0"},
    {L"iif(NAME == '', '-', NAME)", 3, QZ_VT_STRING, "-"},
    {L"iif(NAME == '', '-', NAME)", 0, QZ_VT_STRING, "Kim"},
    {L"NAME < 'K'", 3, QZ_VT_INT, "1"},
    {L"NAME >= ''", 3, QZ_VT_INT, "1"},
    {L"NAME + '!'", 3, QZ_VT_STRING, "!"},
    {L"NAME", 9, QZ_VT_EMPTY, ""},
    // Aggregates of the default dataset.
    {L"sum(AMT)", 0, QZ_VT_INT, "400"},
    {L"avg(AMT)", 0, QZ_VT_DOUBLE, "133.333333333333"},
    {L"min(AMT)", 0, QZ_VT_INT, "50"},
    {L"max('AMT')", 0, QZ_VT_INT, "250"},
    {L"sum(RATE)", 0, QZ_VT_DOUBLE, "5.25"},
    {L"count()", 0, QZ_VT_INT, "4"},
    {L"AMT * 100 / sum(AMT)", 1, QZ_VT_DOUBLE, "62.5"},
    // Choices, lazily evaluated.
    {L"iif(AMT > 100, 'big', 'small')", 1, QZ_VT_STRING, "big"},
    {L"iif(AMT > 100, 'big', 'small')", 0, QZ_VT_STRING, "small"},
    {L"iif(1, 5, 1 / 0)", 0, QZ_VT_INT, "5"},
    {L"iif(0, nosuch, 6)", 0, QZ_VT_INT, "6"},
    {L"0 && 1 / 0", 0, QZ_VT_INT, "0"},
    {L"1 || nosuch(1)", 0, QZ_VT_INT, "1"},
    {L"1 ? 2 : 'x' * 3", 0, QZ_VT_INT, "2"},
    {L"decode(DEPT, 'Sales', 1, 'Ops', 2, 0)", 2, QZ_VT_INT, "2"},
    {L"decode(DEPT, 'Sales', 1, 'Ops', 2, 0)", 0, QZ_VT_INT, "1"},
    {L"decode(NAME, 'X', 1, 'none')", 0, QZ_VT_STRING, "none"},
    {L"decode('z', 'a', 1)", 0, QZ_VT_EMPTY, ""},
    {L"decode(1, 1, 'one', 1, 1 / 0)", 0, QZ_VT_STRING, "one"},
    {L"decode('A', 1, 'one', 'A', 'a', 'def')", 0, QZ_VT_STRING, "a"},
    {L"decode('7', 1, 'one', 'A', 'a', 'def')", 0, QZ_VT_STRING, "def"},
    {L"decode(' 1', 1, 'one', 'A', 'a', 'def')", 0, QZ_VT_STRING, "one"},
    {L"decode(DEPT, 1, 'one', 'Ops', 'o', 'def')", 2, QZ_VT_STRING, "o"},
    {L"decode('abc', 1, 2)", 0, QZ_VT_EMPTY, ""},
    {L"decode(NAME, '', 'none', NAME)", 3, QZ_VT_STRING, "none"},
    // Built-in functions.
    {L"upper(NAME) + lower('AB')", 0, QZ_VT_STRING, "KIMab"},
    {L"left('abcdef', 2) + right('abcdef', 2)", 0, QZ_VT_STRING, "abef"},
    {L"mid('abcdef', 1, 3)", 0, QZ_VT_STRING, "bcd"},
    {L"trim('  a b  ')", 0, QZ_VT_STRING, "a b"},
    {L"replace('a-b-c', '-', '+')", 0, QZ_VT_STRING, "a+b+c"},
    {L"round(2.345, 2)", 0, QZ_VT_DOUBLE, "2.35"},
    {L"round(-2.5)", 0, QZ_VT_INT, "-3"},
    {L"round(1250, -2)", 0, QZ_VT_INT, "1300"},
    {L"round(10000000000.49)", 0, QZ_VT_DOUBLE, "10000000000"},
    {L"round(1234567890.1249, 2)", 0, QZ_VT_DOUBLE, "1234567890.12"},
    {L"round(0.4999999999999)", 0, QZ_VT_INT, "0"},
    {L"round(-0.4999999999999)", 0, QZ_VT_INT, "0"},
    {L"round(1.005, 2)", 0, QZ_VT_DOUBLE, "1.01"},
    {L"floor(-1.5) + ceil(1.2)", 0, QZ_VT_INT, "0"},
    {L"abs(-4)", 0, QZ_VT_INT, "4"},
    {L"parseInt('42px') + parseFloat('0.5kg')", 0, QZ_VT_DOUBLE, "42.5"},
    {L"isNaN('abc') + isNaN('12') + isNaN(parseInt('x'))", 0, QZ_VT_INT, "2"},
    {L"toNumber('12') + 1", 0, QZ_VT_INT, "13"},
    {L"toString(5) + 5", 0, QZ_VT_STRING, "55"},
    {L"length(NAME)", 2, QZ_VT_INT, "4"},
    {L"today() <= now()", 0, QZ_VT_INT, "1"},
    // Context variables.
    {L"vName + '!'", 0, QZ_VT_STRING, "ctx!"},
    {L"VNAME", 0, QZ_VT_STRING, "ctx"},
};

TEST_F(ExprFixture, ValuesOfTheTable)
{
    for (const ValueCase& c : kValues) {
        Qz_Variant out;
        int rc = Eval(c.text, c.row, out);
        // The row belongs in the label: the same expression stands in the table with several rows,
        // as NAME does with 0, 2 and 9.
        std::string at = Narrow(c.text) + " @" + std::to_string(c.row);
        EXPECT_EQ(rc, QZ_EXPR_OK) << at << ": " << Narrow(expr.GetLastErrorMsg());
        EXPECT_EQ(out.GetType(), c.type) << at;
        // Doubles are compared through their text, where 0.1 + 0.2 has to read 0.3 and 400 / 3
        // stops after 15 digits.
        EXPECT_EQ(Narrow(out.ToString()), c.want) << at;
        EXPECT_TRUE(expr.GetLastErrorMsg().IsEmpty()) << at;
    }
}

struct ErrorCase {
    const wchar_t* text;
    int rc;
};

// Skipping a branch spares its evaluation, not its reading: 0 && 1 / 0 is fine in the table above,
// but 0 && 'a\x' is a syntax error here. Function names keep their case (Sum is unknown) though
// column names do not. A text that is no number may be tested with == and !=, but <, >, >= and
// arithmetic answer a type error. In row 0 AMT - AMT is 100 - 100, hence the division by zero;
// null divides as 0.
const ErrorCase kErrors[] = {
    {L"1 / 0", QZ_EXPR_ERR_DIVZERO},
    {L"5 % 0", QZ_EXPR_ERR_DIVZERO},
    {L"1.5 / 0.0", QZ_EXPR_ERR_DIVZERO},
    {L"AMT / (AMT - AMT)", QZ_EXPR_ERR_DIVZERO},
    {L"1 / null", QZ_EXPR_ERR_DIVZERO},
    {L"nosuch", QZ_EXPR_ERR_NAME},
    {L"nosuch(1)", QZ_EXPR_ERR_NAME},
    {L"Sum(AMT)", QZ_EXPR_ERR_NAME},
    {L"sum(NOPE)", QZ_EXPR_ERR_NAME},
    {L"AMT.Text", QZ_EXPR_ERR_TYPE},
    {L"'abc' * 2", QZ_EXPR_ERR_TYPE},
    {L"-'abc'", QZ_EXPR_ERR_TYPE},
    {L"NAME - 1", QZ_EXPR_ERR_TYPE},
    {L"'abc' < 1", QZ_EXPR_ERR_TYPE},
    {L"'abc' >= 1", QZ_EXPR_ERR_TYPE},
    {L"DAY + 1", QZ_EXPR_ERR_TYPE},
    {L"formatDate('soon', 'yyyy')", QZ_EXPR_ERR_TYPE},
    {L"formatDate(3, 'yyyy')", QZ_EXPR_ERR_TYPE},
    {L"formatDate(DAY)", QZ_EXPR_ERR_CALL},
    {L"round('x')", QZ_EXPR_ERR_TYPE},
    {L"DEPT > 1", QZ_EXPR_ERR_TYPE},
    {L"iif(1, 2)", QZ_EXPR_ERR_CALL},
    {L"left('a')", QZ_EXPR_ERR_CALL},
    {L"count(1)", QZ_EXPR_ERR_CALL},
    {L"sum()", QZ_EXPR_ERR_CALL},
    {L"decode(1, 2)", QZ_EXPR_ERR_CALL},
    {L"alert('x')", QZ_EXPR_ERR_UNAVAILABLE},
    {L"", QZ_EXPR_ERR_SYNTAX},
    {L"   ", QZ_EXPR_ERR_SYNTAX},
    {L"1 +", QZ_EXPR_ERR_SYNTAX},
    {L"(1 + 2", QZ_EXPR_ERR_SYNTAX},
    {L"1 2", QZ_EXPR_ERR_SYNTAX},
    {L"1 ? 2", QZ_EXPR_ERR_SYNTAX},
    {L"'unterminated", QZ_EXPR_ERR_SYNTAX},
    {L"\"ends in a backslash\\", QZ_EXPR_ERR_SYNTAX},
    {L"'\\u0041'", QZ_EXPR_ERR_SYNTAX},
    {L"'a\\qb'", QZ_EXPR_ERR_SYNTAX},
    {L"0 && 'a\\x'", QZ_EXPR_ERR_SYNTAX},
    {L"0 && 'unterminated", QZ_EXPR_ERR_SYNTAX},
    {L"AMT = 1", QZ_EXPR_ERR_SYNTAX},
    {L"12ab", QZ_EXPR_ERR_SYNTAX},
    {L"#", QZ_EXPR_ERR_SYNTAX},
    {L"NAME.", QZ_EXPR_ERR_SYNTAX},
    {L"max(AMT", QZ_EXPR_ERR_SYNTAX},
};

TEST_F(ExprFixture, FailuresAnswerNegativeWithATextAndAnEmptyResult)
{
    for (const ErrorCase& c : kErrors) {
        // Starts with a value, so the IsEmpty check proves that ExecExpr cleared the result and
        // did not merely leave it alone.
        Qz_Variant out(L"stale");
        int rc = Eval(c.text, 0, out);
        std::string at = Narrow(c.text);
        EXPECT_EQ(rc, c.rc) << at << ": " << Narrow(expr.GetLastErrorMsg());
        EXPECT_TRUE(out.IsEmpty()) << at;
        EXPECT_FALSE(expr.GetLastErrorMsg().IsEmpty()) << at;
    }
    // A success after a failure clears the text.
    Qz_Variant out;
    // expr still holds the text of the table's last failure at this point.
    EXPECT_EQ(Eval(L"1", 0, out), QZ_EXPR_OK);
    EXPECT_TRUE(expr.GetLastErrorMsg().IsEmpty());
}

TEST_F(ExprFixture, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // Wraps a single 1 in n openers and n closers: nested(2, "(", ")") gives ((1)). An empty
    // closer leaves prefix signs, or brackets that are never closed.
    auto nested = [](int n, const wchar_t* open, const wchar_t* close) {
        std::wstring s;
        for (int i = 0; i < n; ++i) s += open;
        s += L"1";
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    Qz_Variant out;
    // The top level counts as one: QZ_EXPR_MAX_DEPTH - 1 parentheses fit.
    EXPECT_EQ(Eval(nested(QZ_EXPR_MAX_DEPTH - 1, L"(", L")").c_str(), 0, out), QZ_EXPR_OK);
    EXPECT_EQ(out.ToInteger(), 1);
    EXPECT_EQ(Eval(nested(QZ_EXPR_MAX_DEPTH, L"(", L")").c_str(), 0, out), QZ_EXPR_ERR_DEPTH);
    // Several ways to nest: brackets, unary signs, the choice operator and call arguments. The
    // brackets without closers must still answer the depth code, so the limit has to strike on the
    // way in, before the missing ')' is noticed.
    const struct {
        int n;
        const wchar_t* open;
        const wchar_t* close;
    } deep[] = {{100000, L"(", L")"}, {100000, L"(", L""}, {100000, L"-", L""}, {100000, L"!", L""},
                {100000, L"1 ? ", L" : 0"}, {100000, L"abs(", L")"}, {100000, L"iif(0, 0, ", L")"}};
    for (auto& d : deep) {
        EXPECT_EQ(Eval(nested(d.n, d.open, d.close).c_str(), 0, out), QZ_EXPR_ERR_DEPTH) << Narrow(d.open);
        EXPECT_TRUE(out.IsEmpty());
    }
    // Long names and texts are whole in the value and the error text.
    std::wstring longName(20000, L'x');
    EXPECT_EQ(Eval(longName.c_str(), 0, out), QZ_EXPR_ERR_NAME);
    // More than 20000 because the message carries the whole name and words of its own around it.
    EXPECT_GT(expr.GetLastErrorMsg().GetLength(), 20000);
    EXPECT_EQ(Eval((L"length('" + longName + L"')").c_str(), 0, out), QZ_EXPR_OK);
    EXPECT_EQ(out.ToInteger(), 20000);
    // A long chain of one level is not nesting.
    std::wstring chain = L"0";
    // The signs stand side by side on one level, so 100000 of them must be read in a loop; a
    // reader that recursed for each + would answer the depth code or run out of stack.
    for (int i = 0; i < 100000; ++i) chain += L" + 1";
    EXPECT_EQ(Eval(chain.c_str(), 0, out), QZ_EXPR_OK);
    EXPECT_EQ(out.ToInteger(), 100000);
}

// A context chain: names the child does not know come from its parent; a
// name of the child's dataset list is that dataset.
TEST_F(ExprFixture, NamesComeThroughTheContextChainAndTheDatasetList)
{
    // The parent of the chain. It holds a name the child lacks (pv) and one that collides with a
    // column (NAME), so both the walk up and the order of the search are tested.
    Qz_ScriptContext top;
    top.SetCtxVar(L"pv", Qz_Variant(7));
    top.SetCtxVar(L"NAME", Qz_Variant(L"shadowed by the column"));
    Qz_Dataset other;
    other.SetId(L"dsOther");
    other.AddColumn(L"X", QZ_COL_INT, 4);
    for (int i = 1; i <= 3; ++i) other.SetColumn(other.AppendRow(), L"X", Qz_Variant(i * 10));
    Qz_DatasetList list;
    list.Attach(new Qz_Dataset(other));
    Qz_VariableList vars;
    vars.AddStr(L"own", L"mine");
    // Takes everything by pointer, so top, ds, vars and list are declared first and outlive it.
    Qz_DatasetCtx child(&top, nullptr, &ds, &vars, &list);
    // Dataset names are found in any case. X holds 10, 20 and 30, so DSOTHER.Sum('X') +
    // dsOther.GetColumn(1, 'X') is 60 + 20 = 80. NAME must give Kim, the column in row 0, where
    // the child stands without any SetRowPosition call, and not the parent's variable.
    struct {
        const wchar_t* text;
        int rc;
        const char* want;
    } cases[] = {
        {L"pv * 2", QZ_EXPR_OK, "14"},
        {L"own", QZ_EXPR_OK, "mine"},
        {L"NAME", QZ_EXPR_OK, "Kim"},
        {L"dsOther.RowCount", QZ_EXPR_OK, "3"},
        {L"DSOTHER.Sum('X') + dsOther.GetColumn(1, 'X')", QZ_EXPR_OK, "80"},
        {L"dsOther.Nope", QZ_EXPR_ERR_NAME, ""},
        {L"dsOther.Nope()", QZ_EXPR_ERR_NAME, ""},
        {L"dsOther.GetColumn(1)", QZ_EXPR_ERR_CALL, ""},
        {L"dsOther.GetColumn(99, 'X')", QZ_EXPR_ERR_CALL, ""},
        {L"dsOther + 1", QZ_EXPR_ERR_TYPE, ""},
        {L"nosuch", QZ_EXPR_ERR_NAME, ""},
    };
    Qz_Expr e;
    for (auto& c : cases) {
        Qz_Variant out;
        e.SetExpr(c.text);
        EXPECT_EQ(e.ExecExpr(&child, out), c.rc) << Narrow(c.text) << ": " << Narrow(e.GetLastErrorMsg());
        EXPECT_EQ(Narrow(out.ToString()), c.want) << Narrow(c.text);
    }
    // The view works on the list's dataset itself.
    e.SetExpr(L"dsOther.SetColumn(0, 'X', 5) + dsOther.Sum('X')");
    Qz_Variant out;
    ASSERT_EQ(e.ExecExpr(&child, out), QZ_EXPR_OK);
    // The left side runs first and answers 1, after which the column holds 5, 20 and 30: 1 + 55 =
    // 56. Summing first would give 61.
    EXPECT_EQ(out.ToInteger(), 56);
    Qz_Variant x;
    list.GetSafeItem(L"dsOther")->GetColumn(0, L"X", x);
    EXPECT_EQ(x.ToInteger(), 5);
    // Without a context nothing but constants is known.
    e.SetExpr(L"pv");
    EXPECT_EQ(e.ExecExpr(nullptr, out), QZ_EXPR_ERR_NAME);
    e.SetExpr(L"count()");
    EXPECT_EQ(e.ExecExpr(nullptr, out), QZ_EXPR_ERR_NAME);
    e.SetExpr(L"1 + 1");
    EXPECT_EQ(e.ExecExpr(nullptr, out), QZ_EXPR_OK);
}

// A long chain of parents is walked; a cycle fails instead of recursing
// until the stack is gone.
TEST(ExprContextChain, IsBoundedAndACycleFails)
{
    // As many contexts as the limit allows, linked from the last back to chain[0]. Starting at the
    // last one makes the lookup visit all of them, so this is the longest chain that must still
    // work.
    Qz_ScriptContext chain[QZ_EXPR_MAX_CTX_CHAIN];
    for (int i = 1; i < QZ_EXPR_MAX_CTX_CHAIN; ++i) chain[i].SetParentCtx(&chain[i - 1]);
    chain[0].SetCtxVar(L"top", Qz_Variant(1));
    Qz_Expr e;
    Qz_Variant out;
    e.SetExpr(L"top + 1");
    EXPECT_EQ(e.ExecExpr(&chain[QZ_EXPR_MAX_CTX_CHAIN - 1], out), QZ_EXPR_OK) << Narrow(e.GetLastErrorMsg());
    EXPECT_EQ(out.ToInteger(), 2);

    Qz_ScriptContext a, b;
    // Each is the other's parent, so a name neither knows would be searched for without end.
    a.SetParentCtx(&b);
    b.SetParentCtx(&a);
    Qz_Dataset ds;
    ds.SetId(L"dsA");
    ds.AddColumn(L"X", QZ_COL_INT, 4);
    Qz_DatasetList list;
    list.AddDataset(ds);
    Qz_DatasetCtx self(nullptr, nullptr, nullptr, nullptr, &list);
    // The shortest cycle, a context that is its own parent. Its dataset list is searched before
    // the parent, so dsA is still found and only a name nobody knows runs into the cycle.
    self.SetParentCtx(&self);
    const struct {
        Qz_ScriptContext* ctx;
        const wchar_t* text;
        int rc;
    } cases[] = {
        {&a, L"nosuch", QZ_EXPR_ERR_DEPTH},
        {&b, L"nosuch(1)", QZ_EXPR_ERR_DEPTH},
        {&self, L"nosuch", QZ_EXPR_ERR_DEPTH},
        {&self, L"dsA.GetRowCount()", QZ_EXPR_OK},
        {&self, L"dsA.Nope", QZ_EXPR_ERR_NAME},
        {&self, L"dsA.AddRow()", QZ_EXPR_ERR_UNAVAILABLE},
    };
    for (auto& c : cases) {
        e.SetExpr(c.text);
        EXPECT_EQ(e.ExecExpr(c.ctx, out), c.rc) << Narrow(c.text) << ": " << Narrow(e.GetLastErrorMsg());
        // The two must agree: a text exactly when the code is not OK, although e still carries the
        // state of the case before.
        EXPECT_EQ(e.GetLastErrorMsg().IsEmpty(), c.rc == QZ_EXPR_OK) << Narrow(c.text);
    }
}

// The object of a list's dataset follows the list: a cursor past the rows
// of its dataset (shrunk or replaced) goes, a dataset that left the list is
// unknown.
TEST_F(ExprFixture, DatasetObjectsFollowTheList)
{
    Qz_Dataset three;
    three.SetId(L"dsOther");
    three.AddColumn(L"X", QZ_COL_INT, 4);
    for (int i = 0; i < 3; ++i) three.AppendRow();
    Qz_DatasetList list;
    list.AddDataset(three);
    ctx.SetDatasetList(&list);
    Qz_Variant out;
    ASSERT_EQ(Eval(L"dsOther.SetRowPos(2)", 0, out), QZ_EXPR_OK) << Narrow(expr.GetLastErrorMsg());
    ASSERT_EQ(Eval(L"dsOther.RowPosition", 0, out), QZ_EXPR_OK);
    EXPECT_EQ(out.ToInteger(), 2);
    // Rows deleted under the object.
    list.GetSafeItem(L"dsOther")->DeleteRow(2);
    ASSERT_EQ(Eval(L"dsOther.RowPosition", 0, out), QZ_EXPR_OK);
    // The rows are now 0 and 1, so a cursor at 2 must read as -1, not as the nearest row.
    EXPECT_EQ(out.ToInteger(), -1);
    // Row 1 exists among the two rows left, but not in the one-row dataset that takes their place
    // next.
    ASSERT_EQ(Eval(L"dsOther.SetRowPos(1)", 0, out), QZ_EXPR_OK);
    Qz_Dataset one(three);
    one.DeleteRow(2);
    one.DeleteRow(1);
    list.AddDataset(one);  // replaces the dataset of that id in place
    // Checks both values in one number: 1 * 10 + -1 = 9. A cursor kept at 1 would give 11.
    ASSERT_EQ(Eval(L"dsOther.RowCount * 10 + dsOther.RowPosition", 0, out), QZ_EXPR_OK);
    EXPECT_EQ(out.ToInteger(), 9);  // one row, no cursor
    // The next dataset takes the place of the deleted one, so the object must be tied to the
    // dataset's id and not to its index; dsNew starts without a cursor.
    list.Delete(0);
    Qz_Dataset other;
    other.SetId(L"dsNew");
    list.AddDataset(other);
    EXPECT_EQ(Eval(L"dsOther.RowCount", 0, out), QZ_EXPR_ERR_NAME);
    ASSERT_EQ(Eval(L"dsNew.Id + ':' + dsNew.RowPosition", 0, out), QZ_EXPR_OK);
    EXPECT_EQ(Narrow(out.ToString()), "dsNew:-1");
}

TEST_F(ExprFixture, ScriptFunctionsAreKnownButDoNotRunInAnExpression)
{
    Qz_Script script;
    script.Parse(L"function f(a) {\n  return a;\n}\n");
    ctx.SetScript(&script);
    Qz_Variant out;
    EXPECT_EQ(Eval(L"f(1)", 0, out), QZ_EXPR_ERR_UNAVAILABLE);
    EXPECT_NE(Narrow(expr.GetLastErrorMsg()).find("f"), std::string::npos);
    EXPECT_EQ(Eval(L"g(1)", 0, out), QZ_EXPR_ERR_NAME);
    // Without its script the same call falls from "known but cannot run" to "unknown name". It
    // also takes the address of the local script out of ctx, which outlives it.
    ctx.SetScript(nullptr);
    EXPECT_EQ(Eval(L"f(1)", 0, out), QZ_EXPR_ERR_NAME);
}

TEST_F(ExprFixture, RowPositionKeepsItsOtherArguments)
{
    // The first two arguments differ, so the NAME read below tells which of them is the current
    // row: row 2 is Park, row 3 has no name.
    ctx.SetRowPosition(2, 3, 1, -1);
    int row, row2, flag, extra;
    ctx.GetRowPosition(row, row2, flag, extra);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(row2, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(extra, -1);
    expr.SetExpr(L"NAME");
    Qz_Variant out;
    // Calls ExecExpr directly, since Eval would set the row position again.
    ASSERT_EQ(expr.ExecExpr(&ctx, out), QZ_EXPR_OK);
    EXPECT_EQ(Narrow(out.ToString()), "Park");
    EXPECT_EQ(Narrow(expr.GetExpr()), "NAME");
}
}  // namespace
