// Named-string lists: unique names without case, insertion or name order,
// independent copies.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {
std::wstring Pairs(const Qz_NamedStrList& list)
{
    std::wstring s;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) s += L",";
        s += std::wstring(list.GetSafeItem(i).name) + L"=" + list.GetSafeItem(i).value.GetString();
    }
    return s;
}
}  // namespace

TEST(NamedStrList, NamesAreUniqueWithoutCaseInBothOrders)
{
    struct Case {
        int sorted;
        const wchar_t* expect;
    } cases[] = {
        {0, L"zeta=1,ID=2,alpha=3"},
        {1, L"alpha=3,ID=2,zeta=1"},
    };
    for (const Case& c : cases) {
        Qz_NamedStrList list(c.sorted);
        EXPECT_EQ(list.AddStr(L"zeta", L"1"), 0);
        int id = list.AddStr(L"ID", L"1");
        EXPECT_EQ(list.AddStr(L"alpha", L"3") >= 0, true);
        // An existing name keeps its place and its spelling, whatever the flag.
        EXPECT_EQ(list.AddStr(L"id", L"2", 0), list.FindId(L"ID"));
        EXPECT_EQ(Pairs(list), c.expect) << "sorted=" << c.sorted;
        EXPECT_EQ(list.FindId(L"ALPHA"), c.sorted ? 0 : 2);
        EXPECT_GE(id, 0);
    }
}

TEST(NamedStrList, MissingNamesAndIndexes)
{
    Qz_NamedStrList list;
    EXPECT_EQ(list.AddStr(L"", L"x"), -1);
    EXPECT_EQ(list.AddStr(nullptr, L"x"), -1);
    list.AddStr(L"a", L"1");
    EXPECT_EQ(list.FindId(L"b"), -1);
    EXPECT_STREQ(list.GetValue(L"b"), L"");
    EXPECT_STREQ(list.GetValue(L"A"), L"1");
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_TRUE(list.GetSafeItem(9).name.IsEmpty());
    EXPECT_TRUE(list.GetSafeItem(9).value.IsEmpty());
}

TEST(NamedStrList, CopiesAreIndependent)
{
    Qz_NamedStrList a;
    a.AddStr(L"x", L"1");
    a.AddStr(L"y", L"2");
    Qz_NamedStrList b(a);
    b.AddStr(L"x", L"changed");
    b.AddStr(L"z", L"3");
    b.GetItem(1)->SetValue(L"also");
    EXPECT_EQ(Pairs(a), L"x=1,y=2");
    EXPECT_EQ(Pairs(b), L"x=changed,y=also,z=3");
}

TEST(NamedStrList, ComparesByCountThenValuesByName)
{
    Qz_NamedStrList a, b;
    a.AddStr(L"x", L"1");
    a.AddStr(L"y", L"2");
    b.AddStr(L"Y", L"2");
    EXPECT_GT(Qz_NamedStrList::Compare(a, b), 0);  // more pairs
    b.AddStr(L"X", L"1");
    EXPECT_EQ(Qz_NamedStrList::Compare(a, b), 0);  // same pairs in another order
    b.AddStr(L"x", L"0");
    EXPECT_GT(Qz_NamedStrList::Compare(a, b), 0);
    Qz_NamedStrList c;
    c.AddStr(L"x", L"1");
    c.AddStr(L"w", L"2");
    EXPECT_LT(Qz_NamedStrList::Compare(a, c), 0);  // y missing from c
    EXPECT_EQ(Qz_NamedStrListHandler::Get()->Compare(&a, &a), 0);
}
