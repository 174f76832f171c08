// Pivot and group datasets computed from a sales table, and the lookup of
// code texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzclass_test_util.h"

namespace {

// DEPT, TEAM, YEAR and three value columns: a summed INT and DECIMAL, and a
// text of which the first value is kept. Rows are not sorted by any key.
Qz_Dataset SalesTable()
{
    Qz_Dataset ds;
    ds.SetId(L"SALES");
    ds.AddColumn(L"DEPT", QZ_COL_STRING, 20);
    ds.AddColumn(L"TEAM", QZ_COL_STRING, 20);
    ds.AddColumn(L"YEAR", QZ_COL_INT, 4);
    ds.AddColumn(L"AMOUNT", QZ_COL_INT, 8);
    ds.AddColumn(L"QTY", QZ_COL_DECIMAL, 8);
    ds.AddColumn(L"NOTE", QZ_COL_STRING, 20);
    ds.AddConstColumn(L"UNIT", Qz_Variant(L"EUR"));
    const wchar_t* rows[][6] = {
        {L"Sales", L"East", L"2024", L"100", L"1.5", L"a"}, {L"Sales", L"West", L"2024", L"200", L"2", L"b"},
        {L"Sales", L"East", L"2025", L"50", L"0.5", L"c"},  {L"Admin", L"Core", L"2025", L"70", L"1", L"d"},
        {L"Sales", L"East", L"2024", L"10", L"1", L"e"},    {L"Admin", L"Core", L"2024", L"30", L"2", L""},
    };
    for (const auto& row : rows) {
        int r = ds.AppendRow();
        for (int c = 0; c < 6; ++c) ds.SetColumn(r, c, row[c]);
    }
    return ds;
}

std::wstring Text(const Qz_Dataset& ds, int row, const wchar_t* id, int pivotCol = -1)
{
    Qz_Variant v;
    if (ds.GetColumn(row, id, v, pivotCol) != 0) return L"#";
    return std::wstring(v.ToString());
}

// One line per row as the pivot editor's preview shows it: the group keys
// ("SubSum" where the row's level hides a key), the level, then AMOUNT:NOTE
// of the row and of every pivot column.
std::vector<std::wstring> Render(const Qz_Dataset& ds, const std::vector<const wchar_t*>& keys)
{
    std::vector<std::wstring> lines;
    const int k = (int)keys.size();
    for (int r = 0; r < ds.GetRowCount(); ++r) {
        int level = ds.GetPivotRowLevel(r);
        std::wstring line;
        for (int i = 0; i < k; ++i) line += (level < k - i ? Text(ds, r, keys[i]) : L"SubSum") + L"|";
        line += L"L" + std::to_wstring(level) + L"|" + Text(ds, r, L"AMOUNT") + L":" + Text(ds, r, L"NOTE");
        for (int p = 0; p < ds.GetPivotTableColCount(); ++p)
            line += L"|" + Text(ds, r, L"AMOUNT", p) + L":" + Text(ds, r, L"NOTE", p);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(DataDerived, PivotAndGroupRowsLevelsAndSums)
{
    const Qz_Dataset sales = SalesTable();
    const struct {
        int kind;
        const wchar_t* groupKey;
        const wchar_t* pivotKey;
        std::vector<const wchar_t*> keys;
        int cols;  // the keys and the value columns
        std::vector<std::wstring> rows;
    } cases[] = {
        // Sub-Sum on DEPT and the last key: a subtotal per department and a
        // grand total; the years become two pivot columns.
        {33, L"DEPT,TEAM", L"YEAR", {L"DEPT", L"TEAM"}, 5,
         {L"Sales|East|L0|160:a|110:a|50:c", L"Sales|West|L0|200:b|200:b|:", L"Sales|SubSum|L1|360:a|310:a|50:c",
          L"Admin|Core|L0|100:d|30:|70:d", L"Admin|SubSum|L1|100:d|30:|70:d",
          L"SubSum|SubSum|L2|460:a|340:a|120:c"}},
        // Three group keys, TEAM without Sub-Sum: no team subtotals.
        {35, L"DEPT,TEAM:YEAR", L"", {L"DEPT", L"TEAM", L"YEAR"}, 6,
         {L"Sales|East|2024|L0|110:a|110:a", L"Sales|East|2025|L0|50:c|50:c", L"Sales|West|2024|L0|200:b|200:b",
          L"Sales|SubSum|SubSum|L2|360:a|360:a", L"Admin|Core|2025|L0|70:d|70:d", L"Admin|Core|2024|L0|30:|30:",
          L"Admin|SubSum|SubSum|L2|100:d|100:d", L"SubSum|SubSum|SubSum|L3|460:a|460:a"}},
        // A group dataset has no pivot keys; ids match without case; a key
        // that names no column is left out, and the last key left has
        // Sub-Sum on.
        {35, L"dept:NOSUCH,", L"YEAR", {L"DEPT"}, 6,
         {L"Sales|L0|360:a|360:a", L"Admin|L0|100:d|100:d", L"SubSum|L1|460:a|460:a"}},
        // DEPT without Sub-Sum before TEAM: only the grand total.
        {33, L"DEPT:TEAM", L"", {L"DEPT", L"TEAM"}, 6,
         {L"Sales|East|L0|160:a|160:a", L"Sales|West|L0|200:b|200:b", L"Admin|Core|L0|100:d|100:d",
          L"SubSum|SubSum|L2|460:a|460:a"}},
        // No group key: one row over the whole table, split by the pivot.
        {33, L"", L"DEPT", {}, 5, {L"L0|460:a|360:a|100:d"}},
    };
    for (const auto& c : cases) {
        Qz_Dataset ds;
        ASSERT_EQ(ds.SetDerived(&sales, c.kind, c.groupKey, c.pivotKey), 1);
        EXPECT_EQ(ds.GetDerivedKind(), c.kind);
        EXPECT_EQ(ds.RecalcPivot(), (int)c.rows.size()) << c.groupKey;
        EXPECT_EQ(Render(ds, c.keys), c.rows) << c.groupKey << " / " << c.pivotKey;
        // The keys, then the value columns; the source's constant is none.
        EXPECT_EQ(ds.GetNormalColCount(), c.cols) << c.groupKey;
        EXPECT_EQ(ds.GetConstCount(), 0);
    }
}

TEST(DataDerived, PivotColumnsReadTheirKeyValues)
{
    const Qz_Dataset sales = SalesTable();
    Qz_Dataset ds;
    ds.SetDerived(&sales, 33, L"DEPT", L"YEAR:TEAM");
    ASSERT_EQ(ds.RecalcPivot(), 3);
    // Pivot columns grouped year by year in the order values first appear.
    const wchar_t* want[][2] = {{L"2024", L"East"}, {L"2024", L"West"}, {L"2024", L"Core"},
                                {L"2025", L"East"}, {L"2025", L"Core"}};
    ASSERT_EQ(ds.GetPivotTableColCount(), 5);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(Text(ds, -1, L"year", p), want[p][0]) << p;
        EXPECT_EQ(Text(ds, -1, L"TEAM", p), want[p][1]) << p;
        EXPECT_EQ(Text(ds, 0, L"DEPT", p), L"Sales") << p;  // a group key reads the same in every column
    }
    EXPECT_EQ(Text(ds, 0, L"QTY", 0), L"2.5");
    EXPECT_EQ(Text(ds, 0, L"QTY", 2), L"");  // no Sales row in Core 2024
    EXPECT_EQ(Text(ds, -1, L"YEAR", 5), L"#");
    EXPECT_EQ(Text(ds, -1, L"AMOUNT", 0), L"#");
    EXPECT_EQ(Text(ds, 9, L"AMOUNT", 0), L"#");

    // A copy keeps the results; recomputing with the group rule drops the pivot.
    Qz_Dataset copy(ds);
    EXPECT_EQ(copy.GetPivotTableColCount(), 5);
    EXPECT_EQ(Text(copy, 2, L"AMOUNT", 3), L"50");
    EXPECT_EQ(copy.RecalcGroupLoc(), 3);
    EXPECT_EQ(copy.GetPivotTableColCount(), 1);
    EXPECT_EQ(Text(copy, 2, L"YEAR"), L"12146");  // a value column now, summed
    EXPECT_EQ(Text(ds, 2, L"AMOUNT", 3), L"50");

    // Emptied, the dataset answers nothing of the last computation.
    ds.ClearAll();
    EXPECT_EQ(ds.GetPivotTableColCount(), 0);
    EXPECT_EQ(Text(ds, -1, L"YEAR", 0), L"#");
    EXPECT_EQ(ds.GetDerivedKind(), 33);
}

TEST(DataDerived, SumsKeepTheirTypeAndDefinitionsCanBeCleared)
{
    Qz_Dataset src;
    src.AddColumn(L"K", QZ_COL_STRING, 4);
    src.AddColumn(L"N", QZ_COL_INT, 4);
    src.AddColumn(L"C", QZ_COL_CURRENCY, 8);
    for (int i = 0; i < 3; ++i) {
        int r = src.AppendRow();
        src.SetColumn(r, L"K", L"x");
        src.SetColumn(r, L"N", L"2000000000");
        src.SetColumn(r, L"C", L"0.1");
    }
    src.AppendRow();  // a row of empty cells: its own key, nothing summed
    Qz_Dataset ds;
    ds.SetDerived(&src, 35, L"K", nullptr);
    ASSERT_EQ(ds.RecalcGroupLoc(), 3);
    Qz_Variant v;
    ds.GetColumn(0, L"N", v);
    EXPECT_EQ(v.GetType(), QZ_VT_DOUBLE);  // 6e9 does not fit 32 bits
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6e9);
    ds.GetColumn(0, L"C", v);
    EXPECT_EQ(v.GetType(), QZ_VT_CURRENCY);
    EXPECT_EQ(v.GetCurrencyUnits(), 3000);
    ds.GetColumn(1, L"N", v);
    EXPECT_TRUE(v.IsEmpty());
    ds.GetColumn(2, L"N", v);
    EXPECT_EQ(ds.GetPivotRowLevel(2), 1);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6e9);

    // The source is copied: a later change is seen only after SetDerived.
    src.SetColumn(0, L"N", L"1");
    EXPECT_EQ(ds.RecalcGroupLoc(), 3);
    ds.GetColumn(0, L"N", v);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6e9);
    // A dataset derived from itself.
    EXPECT_EQ(ds.SetDerived(&ds, 35, L"K", nullptr), 1);
    EXPECT_EQ(ds.RecalcGroupLoc(), 3);  // the subtotal row's empty K is a key value too

    EXPECT_EQ(ds.SetDerived(nullptr, 35, L"K", nullptr), 0);
    EXPECT_EQ(ds.GetDerivedKind(), 0);
    EXPECT_EQ(ds.RecalcPivot(), -1);
    EXPECT_EQ(ds.SetDerived(&src, 32, L"K", nullptr), 0);
    EXPECT_EQ(ds.GetPivotRowLevel(0), 0);
    EXPECT_EQ(ds.GetPivotRowLevel(99), -1);
}

TEST(DataDerived, ManyKeyValuesAndValuesEqualWithoutCase)
{
    // Key texts are compared with case: "k7" and "K7" are two rows.
    Qz_Dataset src;
    src.AddColumn(L"K", QZ_COL_STRING, 8);
    src.AddColumn(L"N", QZ_COL_INT, 4);
    const int kinds = 40;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kinds; ++i) {
            int r = src.AppendRow();
            std::wstring key = (i == 7 && round == 2 ? L"K" : L"k") + std::to_wstring(i);
            src.SetColumn(r, L"K", key.c_str());
            src.SetColumn(r, L"N", Qz_Variant(i));
        }
    Qz_Dataset ds;
    ds.SetDerived(&src, 35, L"K", nullptr);
    ASSERT_EQ(ds.RecalcGroupLoc(), kinds + 2);
    for (int i = 0; i < kinds; ++i) {
        EXPECT_EQ(Text(ds, i, L"K"), L"k" + std::to_wstring(i));
        EXPECT_EQ(Text(ds, i, L"N"), std::to_wstring(i == 7 ? 14 : 3 * i)) << i;
    }
    EXPECT_EQ(Text(ds, kinds, L"K"), L"K7");
    EXPECT_EQ(Text(ds, kinds, L"N"), L"7");
    EXPECT_EQ(Text(ds, kinds + 1, L"N"), std::to_wstring(3 * (kinds - 1) * kinds / 2));
}

TEST(DataDerived, LookupFindsTheFirstRowWithTheCodeText)
{
    Qz_Dataset codes;
    codes.AddColumn(L"CODE", QZ_COL_INT, 4);
    codes.AddColumn(L"NAME", QZ_COL_STRING, 20);
    codes.AddColumn(L"ALT", QZ_COL_STRING, 20);
    const wchar_t* rows[][2] = {{L"1", L"one"}, {L"20", L"twenty"}, {L"20", L"again"}, {L"", L"blank"}};
    for (const auto& row : rows) {
        int r = codes.AppendRow();
        codes.SetColumn(r, 0, row[0]);
        codes.SetColumn(r, 1, row[1]);
    }
    const struct {
        Qz_Variant value;
        const wchar_t* codeCol;
        const wchar_t* textCol;
        const wchar_t* want;  // null: nothing found
    } cases[] = {
        {Qz_Variant(L"20"), L"CODE", L"NAME", L"twenty"},
        {Qz_Variant(20), L"code", L"name", L"twenty"},
        {Qz_Variant(L"020"), L"CODE", L"NAME", nullptr},
        {Qz_Variant(L""), L"CODE", L"NAME", L"blank"},
        {Qz_Variant(L"One"), L"NAME", L"CODE", nullptr},  // with case
        {Qz_Variant(L"one"), L"NAME", L"CODE", L"1"},
        {Qz_Variant(L"1"), L"CODE", L"ALT", L""},  // a cell never set
        {Qz_Variant(L"1"), L"NOSUCH", L"NAME", nullptr},
        {Qz_Variant(L"1"), L"CODE", L"NOSUCH", nullptr},
    };
    for (const auto& c : cases) {
        const Qz_Variant* got = codes.LookupDataText(c.codeCol, c.value, c.textCol);
        if (!c.want) {
            EXPECT_EQ(got, nullptr) << c.codeCol << " " << std::wstring(c.value.ToString());
            continue;
        }
        ASSERT_NE(got, nullptr) << std::wstring(c.value.ToString());
        EXPECT_EQ(std::wstring(got->ToString()), c.want);
    }
}
