// Named-string lists: unique names without case, insertion or name order,
// independent copies.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

// A value added with its text shared gives the list AddStr gives, in both
// orders: an existing name keeps its place, an empty name is refused, a
// text with a zero inside is cut there, and changing the text added later
// leaves the list as it is.
TEST(NamedStrList, ASharedValueGivesWhatACopiedOneGives)
{
    const wchar_t zeroInside[] = {L'a', L'b', 0, L'c'};
    struct Step {
        const wchar_t* name;
        Qz_WString value;
    };
    const Step kSteps[] = {
        {L"zeta", Qz_WString(L"1")},
        {L"ID", Qz_WString(L"")},
        {L"alpha", Qz_WString(L"three")},
        {L"id", Qz_WString(L"2")},
        {L"", Qz_WString(L"refused")},
        {nullptr, Qz_WString(L"refused")},
        {L"cut", Qz_WString(zeroInside, 4)},
        {L"ZETA", Qz_WString(L"again")},
    };
    for (int sorted : {0, 1}) {
        std::vector<Step> steps(std::begin(kSteps), std::end(kSteps));
        Qz_NamedStrList copied(sorted), shared(sorted);
        Qz_DOMElement element(QZ_NODE_EMPTY, L"e");
        for (Step& step : steps) {
            const int at = copied.AddStr(step.name, step.value.GetString());
            EXPECT_EQ(shared.AddShared(step.name, step.value), at) << "sorted=" << sorted;
            if (!sorted) EXPECT_EQ(element.AddAttrShared(step.name, step.value), at);
        }
        EXPECT_EQ(Pairs(shared), Pairs(copied)) << "sorted=" << sorted;
        EXPECT_EQ(shared.GetValue(L"cut").GetLength(), 2);
        for (Step& step : steps) step.value.Set(L"changed");
        EXPECT_EQ(Pairs(shared), Pairs(copied)) << "sorted=" << sorted;
        EXPECT_STREQ(shared.GetValue(L"alpha"), L"three");
        if (!sorted) {
            EXPECT_EQ(Pairs(*element.GetAttrList()), Pairs(copied));
            EXPECT_STREQ(element.GetAttrItemNN(L"zeta"), L"again");
        }
    }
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

// A zero far into a long shared value cuts it there as AddStr does.
TEST(NamedStrList, ASharedValueWithAZeroFarInsideIsCutThere)
{
    wchar_t text[20];
    for (int i = 0; i < 20; ++i) text[i] = static_cast<wchar_t>(L'a' + i);
    text[11] = 0;
    Qz_NamedStrList list(0);
    EXPECT_EQ(list.AddShared(L"long", Qz_WString(text, 20)), 0);
    EXPECT_EQ(list.GetValue(L"long").GetLength(), 11);
    EXPECT_STREQ(list.GetValue(L"long"), L"abcdefghijk");
}
