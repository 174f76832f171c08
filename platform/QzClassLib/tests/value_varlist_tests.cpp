// Variable lists: one variable per name without case, positions kept on
// replace, and the text form of blank-separated name=value items.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzClassLib.h>

namespace {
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
        int at = list.FindId(L"ERRORCODE");
        EXPECT_EQ(list.AddStr(L"errorcode", L"-3"), at);
        EXPECT_EQ(list.AddInt(L"ZETA", 7), list.FindId(L"zeta"));
        EXPECT_EQ(Dump(list), sorted ? L"alpha=a|ErrorCode=-3|zeta=7" : L"ErrorCode=-3|zeta=7|alpha=a");
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetSafeItem(L"errorCODE").ToInteger(), -3);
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
    copy = list;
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
