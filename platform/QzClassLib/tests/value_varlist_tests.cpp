// Variable lists: one variable per name without case, positions kept on
// replace, and the text form of blank-separated name=value items.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzClassLib.h>

namespace {
// Checks a list of named values from outside: where a name lands, what a copy shares with its
// source, and how the list is written as text and read again. The tests fill lists through the
// adding calls or SetStr and compare most results through Dump, which joins the items in list
// order, so one string shows order, spelling and value together. The later tests build on the
// rules of the first, that a name matches without case and a replaced value stays where the old
// one was. Dump shows no value types, so a stored integer 7 and the text "7" look alike in it.
std::wstring Dump(const Qz_VariableList& list)
{
    std::wstring s;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) s += L"|";
        s += list.Id(i).GetString();
        s += L"=";
        s += list.GetSafeItem(i).ToString().GetString();
    }
    return s;
}
}  // namespace

TEST(VariableList, AddOnAnExistingNameKeepsItsPlaceAndSpelling)
{
    for (int sorted = 0; sorted <= 1; ++sorted) {
        Qz_VariableList list(sorted);
        EXPECT_EQ(list.AddStr(L"ErrorCode", L"0"), 0);
        EXPECT_EQ(list.AddStr(L"zeta", L"z"), 1);
        list.AddStr(L"alpha", L"a");
        // Looked up after alpha went in, as the place depends on the mode: a sorted list puts
        // alpha first and moves ErrorCode from 0 to 1, an unsorted one leaves it at 0.
        int at = list.FindId(L"ERRORCODE");
        EXPECT_EQ(list.AddStr(L"errorcode", L"-3"), at);
        EXPECT_EQ(list.AddInt(L"ZETA", 7), list.FindId(L"zeta"));
        EXPECT_EQ(Dump(list), sorted ? L"alpha=a|ErrorCode=-3|zeta=7" : L"ErrorCode=-3|zeta=7|alpha=a");
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetSafeItem(L"errorCODE").ToInteger(), -3);
        // zeta began as the text "z", so the replacement changed its type too, which Dump cannot
        // show.
        EXPECT_EQ(list.GetSafeItem(L"zeta").GetType(), QZ_VT_INT);
    }
}

TEST(VariableList, MissingNamesAndCopies)
{
    Qz_VariableList list;
    EXPECT_EQ(list.AddStr(L"", L"x"), -1);
    EXPECT_EQ(list.AddStr(nullptr, L"x"), -1);
    EXPECT_EQ(list.FindId(L"none"), -1);
    EXPECT_TRUE(list.GetSafeItem(L"none").IsEmpty());
    EXPECT_TRUE(list.GetSafeItem(5).IsEmpty());
    EXPECT_EQ(list.GetItem(L"none"), nullptr);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.Id(0).GetLength(), 0);

    list.AddStr(L"ErrorMsg", L"ok");
    Qz_VariableList copy;
    // Assigned to a list that already exists, so that operator= runs and not the copy constructor.
    copy = list;
    // Writes through the pointer into the copy's own item; if the two lists shared items, the
    // first dump below would read "changed".
    copy.GetItem(L"errormsg")->SetStr(L"changed");
    copy.AddStr(L"__ReqNo__", L"1");
    EXPECT_EQ(Dump(list), L"ErrorMsg=ok");
    EXPECT_EQ(Dump(copy), L"ErrorMsg=changed|__ReqNo__=1");
    Qz_VariableList assigned;
    assigned.Assign(copy);
    EXPECT_EQ(assigned.Delete(0), 0);
    EXPECT_EQ(Dump(assigned), L"__ReqNo__=1");
    EXPECT_EQ(copy.Count(), 2);
}

TEST(VariableList, SetStrTable)
{
    // The field pairs is what SetStr returns, the number of items it took, not the number of
    // variables left: "k=1 K=2 k=3" gives 3 but leaves one.
    struct Case {
        const wchar_t* text;
        int pairs;
        const wchar_t* list;
    } cases[] = {
        {L"a=1 b=2", 2, L"a=1|b=2"},
        {L"  a = 1 \t b=two  ", 1, L"b=two"},  // blanks split "a", "=" and "1" apart
        {L"name=\"Kim Lee\" dept='R D'", 2, L"name=Kim Lee|dept=R D"},
        {L"path=\"C:\\Program Files\\Q\" x=\"say \\\"hi\\\"\"", 2, L"path=C:\\Program Files\\Q|x=say \"hi\""},
        {L"noequals a=1 =orphan", 1, L"a=1"},                // items without "=" or name skipped
        {L"k=1 K=2 k=3", 3, L"k=3"},                         // repeated names: the last value, first place
        {L"eq=a=b empty=", 2, L"eq=a=b|empty="},
        {L"", 0, L""},
    };
    for (const Case& c : cases) {
        Qz_VariableList list;
        EXPECT_EQ(list.SetStr(c.text), c.pairs) << c.text;
        EXPECT_EQ(Dump(list), c.list) << c.text;
    }
    Qz_VariableList list;
    list.AddStr(L"first", L"1");
    // SetStr merges into what the list holds: FIRST=9 replaces the value of first and counts as a
    // pair, though second is the one new name.
    EXPECT_EQ(list.SetStr(L"second=2 FIRST=9"), 2);
    EXPECT_EQ(Dump(list), L"first=9|second=2");
}

TEST(VariableList, GetStrReadsBack)
{
    Qz_VariableList list;
    list.AddStr(L"plain", L"abc");
    list.AddStr(L"blank", L"a b");
    list.AddStr(L"quote", L"say \"x\"");
    list.AddStr(L"eq", L"a=b");
    list.AddStr(L"path", L"C:\\dir\\");
    // The blank forces quotes, and inside them backslashes are doubled; a single one at the end
    // would read back as an escaped closing quote. The path above needs no quotes and keeps its
    // backslashes as they are.
    list.AddStr(L"qpath", L"C:\\my dir\\");
    list.AddStr(L"empty", L"");
    list.AddInt(L"n", 5);
    Qz_WString text;
    int length = list.GetStr(text);
    EXPECT_EQ(length, text.GetLength());
    EXPECT_EQ(std::wstring(text),
              L"plain=abc blank=\"a b\" quote=\"say \\\"x\\\"\" eq=\"a=b\" path=C:\\dir\\ "
              L"qpath=\"C:\\\\my dir\\\\\" empty= n=5");
    Qz_VariableList back;
    EXPECT_EQ(back.SetStr(text), list.Count());
    EXPECT_EQ(Dump(back), Dump(list));
}

TEST(VariableList, LongListsFindNamesByIndexWithTheSameRules)
{
    // Past a few names the list finds them through its index: the rules
    // stay those of a short list, whatever was done to the list between.
    Qz_VariableList list;
    const int n = 5000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(list.AddInt((L"Var" + std::to_wstring(i)).c_str(), i), i);
    EXPECT_EQ(list.FindId(L"VAR4321"), 4321);
    EXPECT_EQ(list.FindId(L"var10000"), -1);
    EXPECT_EQ(list.AddInt(L"vAr17", -17), 17) << "an existing name keeps its place";
    EXPECT_STREQ(list.Id(17), L"Var17") << "and its spelling";
    EXPECT_EQ(list.GetSafeItem(L"VAR17").ToInteger(), -17);
    EXPECT_EQ(list.Count(), n);
    // A deletion moves the names after it.
    ASSERT_EQ(list.Delete(0, 10), 0);
    // Ten names left the front, so Var10 moves from 10 to 0, and var5, added anew below, goes to
    // the end at 4990.
    EXPECT_EQ(list.FindId(L"var10"), 0);
    EXPECT_EQ(list.FindId(L"var5"), -1);
    EXPECT_EQ(list.AddInt(L"var5", 5), n - 10);
    // Changes made through the base list are noticed too.
    list.Qz_ObjList::Delete(1, 1);
    // Var11 stood at 1 and was deleted, so Var12 moves up from 2; an index kept from before would
    // still answer 2.
    EXPECT_EQ(list.FindId(L"var12"), 1);
    list.RemoveAll();
    EXPECT_EQ(list.FindId(L"var12"), -1);
    EXPECT_EQ(list.AddStr(L"var12", L"again"), 0);
    // A copy finds the names as the original does; changing one leaves the other.
    Qz_VariableList big;
    for (int i = 0; i < 100; ++i) big.AddInt((L"n" + std::to_wstring(i)).c_str(), i);
    Qz_VariableList copy(big);
    copy.AddInt(L"N50", 500);
    copy.AddInt(L"extra", 1);
    EXPECT_EQ(big.GetSafeItem(L"n50").ToInteger(), 50);
    EXPECT_EQ(big.FindId(L"extra"), -1);
    EXPECT_EQ(copy.FindId(L"EXTRA"), 100);
    EXPECT_EQ(copy.GetSafeItem(L"n50").ToInteger(), 500);
    big = copy;
    EXPECT_EQ(big.FindId(L"extra"), 100);
    // A sorted list keeps its name order.
    Qz_VariableList sorted(1);
    // Added from the highest down, so each new name goes in at the front. Adding 1000 gives the
    // names equal length, which makes text order the same as number order and puts k1042 at 42.
    for (int i = 99; i >= 0; --i) sorted.AddInt((L"k" + std::to_wstring(1000 + i)).c_str(), i);
    EXPECT_STREQ(sorted.Id(0), L"k1000");
    EXPECT_EQ(sorted.FindId(L"K1042"), 42);
}
