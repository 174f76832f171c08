// Pivot and group datasets computed from a sales table, and the lookup of
// code texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qzclass_test_util.h"

namespace {

// DEPT, TEAM, YEAR and three value columns: a summed INT and DECIMAL, and a
// text whose non-empty values are counted. Rows are not sorted by any key.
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

TEST(DataDerived, PivotRowsLevelsAndSums)
{
    const Qz_Dataset sales = SalesTable();
    const struct {
        const wchar_t* groupKey;
        const wchar_t* pivotKey;
        int groupRule;  // computed by RecalcGroupLoc instead of RecalcPivot
        std::vector<const wchar_t*> keys;
        int cols;  // the keys and the value columns
        std::vector<std::wstring> rows;
    } cases[] = {
        // Sub-Sum on DEPT and the last key: a subtotal per department and a
        // grand total; the years become two pivot columns. Departments and
        // teams in ascending order; NOTE counts its non-empty values.
        {L"DEPT,TEAM", L"YEAR", 0, {L"DEPT", L"TEAM"}, 5,
         {L"Admin|Core|L0|100:1|30:0|70:1", L"Admin|SubSum|L1|100:1|30:0|70:1", L"Sales|East|L0|160:3|110:2|50:1",
          L"Sales|West|L0|200:1|200:1|:", L"Sales|SubSum|L1|360:4|310:3|50:1", L"SubSum|SubSum|L2|460:5|340:3|120:2"}},
        // Three group keys, TEAM without Sub-Sum: no team subtotals; the
        // years of a team in numeric order.
        {L"DEPT,TEAM:YEAR", L"", 0, {L"DEPT", L"TEAM", L"YEAR"}, 6,
         {L"Admin|Core|2024|L0|30:0|30:0", L"Admin|Core|2025|L0|70:1|70:1", L"Admin|SubSum|SubSum|L2|100:1|100:1",
          L"Sales|East|2024|L0|110:2|110:2", L"Sales|East|2025|L0|50:1|50:1", L"Sales|West|2024|L0|200:1|200:1",
          L"Sales|SubSum|SubSum|L2|360:4|360:4", L"SubSum|SubSum|SubSum|L3|460:5|460:5"}},
        // The group rule ignores pivot keys; ids match without case; a key
        // that names no column is left out, and the last key left has
        // Sub-Sum on.
        {L"dept:NOSUCH,", L"YEAR", 1, {L"DEPT"}, 6,
         {L"Admin|L0|100:1|100:1", L"Sales|L0|360:4|360:4", L"SubSum|L1|460:5|460:5"}},
        // DEPT without Sub-Sum before TEAM: only the grand total.
        {L"DEPT:TEAM", L"", 0, {L"DEPT", L"TEAM"}, 6,
         {L"Admin|Core|L0|100:1|100:1", L"Sales|East|L0|160:3|160:3", L"Sales|West|L0|200:1|200:1",
          L"SubSum|SubSum|L2|460:5|460:5"}},
        // No group key: one row over the whole table, split by the pivot.
        {L"", L"DEPT", 0, {}, 5, {L"L0|460:5|100:1|360:4"}},
    };
    for (const auto& c : cases) {
        Qz_Dataset ds;
        ds.AddConstColumn(L"OLD", Qz_Variant(L"x"));
        ASSERT_EQ(ds.SetDerived(&sales, 33, c.groupKey, c.pivotKey), 1);
        EXPECT_EQ(ds.GetDerivedKind(), 33);
        EXPECT_EQ(c.groupRule ? ds.RecalcGroupLoc() : ds.RecalcPivot(), (int)c.rows.size()) << c.groupKey;
        EXPECT_EQ(Render(ds, c.keys), c.rows) << c.groupKey << " / " << c.pivotKey;
        // The keys, then the value columns; no constant of its own or of the source.
        EXPECT_EQ(ds.GetNormalColCount(), c.cols) << c.groupKey;
        EXPECT_EQ(ds.GetConstCount(), 0);
    }
}

TEST(DataDerived, KeyValuesInAscendingOrder)
{
    // N holds numbers, S the same digits as texts; E is empty in one row;
    // M mixes numbers, a text and an empty value.
    Qz_Dataset src;
    src.AddColumn(L"N", QZ_COL_INT, 4);
    src.AddColumn(L"S", QZ_COL_STRING, 4);
    src.AddColumn(L"E", QZ_COL_STRING, 4);
    src.AddColumn(L"M", QZ_COL_STRING, 4);
    src.AddColumn(L"V", QZ_COL_INT, 4);
    const wchar_t* rows[][3] = {{L"10", L"10", L"b"}, {L"9", L"9", L""}, {L"100", L"100", L"B"}, {L"-1", L"-1", L"a"}};
    const Qz_Variant mixed[] = {Qz_Variant(10), Qz_Variant(L"5"), Qz_Variant(9), Qz_Variant()};
    for (int i = 0; i < 4; ++i) {
        int r = src.AppendRow();
        for (int c = 0; c < 3; ++c) src.SetColumn(r, c, rows[i][c]);
        src.SetColumn(r, L"M", mixed[i]);
    }
    const struct {
        const wchar_t* key;
        std::vector<std::wstring> order;  // group rows, then pivot columns
    } cases[] = {
        {L"N", {L"-1", L"9", L"10", L"100"}},
        {L"S", {L"-1", L"10", L"100", L"9"}},
        {L"E", {L"", L"B", L"a", L"b"}},  // empty first, texts with case
        {L"M", {L"", L"9", L"10", L"5"}},  // empty, numbers, then texts
    };
    for (const auto& c : cases) {
        Qz_Dataset group, pivot;
        group.SetDerived(&src, 33, c.key, nullptr);
        ASSERT_EQ(group.RecalcPivot(), 5) << c.key;
        pivot.SetDerived(&src, 33, nullptr, c.key);
        ASSERT_EQ(pivot.RecalcPivot(), 1);
        ASSERT_EQ(pivot.GetPivotTableColCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Text(group, i, c.key), c.order[i]) << c.key << " row " << i;
            EXPECT_EQ(Text(pivot, -1, c.key, i), c.order[i]) << c.key << " pivot column " << i;
        }
    }
}

TEST(DataDerived, GroupDatasetKeepsItsColumnsAndSummarisesByCode)
{
    const Qz_Dataset sales = SalesTable();
    // Admin: AMOUNT 70 and 30, NOTE d and empty. Sales: AMOUNT 100, 200, 50,
    // 10, NOTE a, b, c, e.
    const struct {
        const wchar_t* id;
        const wchar_t* bindCol;
        int code;
        const wchar_t* sumText;
        const wchar_t* want[3];  // Admin, Sales, grand total
    } cols[] = {
        {L"DEPT", L"", 0, L"", {L"Admin", L"Sales", L""}},  // a group key by its own id
        {L"AVG_AMT", L"AMOUNT", 0x50, L"", {L"50", L"90", L"76.6666666666667"}},
        {L"AMT", L"AMOUNT", 0, L"", {L"100", L"360", L"460"}},
        {L"NOTE_DEF", L"NOTE", 0, L"", {L"1", L"4", L"5"}},
        {L"ROWS", L"NOTE", 0x10, L"", {L"2", L"4", L"6"}},
        {L"NOTES", L"NOTE", 0x80, L"", {L"1", L"4", L"5"}},
        {L"SUM_AMT", L"AMOUNT", 0x20, L"", {L"100", L"360", L"460"}},
        {L"SUM_NOTE", L"NOTE", 0x20, L"", {L"0", L"0", L"0"}},
        {L"MAX_AMT", L"AMOUNT", 0x30, L"", {L"70", L"200", L"200"}},  // as numbers, not texts
        {L"MIN_QTY", L"QTY", 0x40, L"", {L"1", L"0.5", L"0.5"}},
        {L"MIN_NOTE", L"NOTE", 0x40, L"", {L"d", L"a", L"a"}},
        {L"MAX_NOTE", L"NOTE", 0x30, L"", {L"d", L"e", L"e"}},
        {L"LABEL", L"AMOUNT", 0x60, L"Total", {L"Total", L"Total", L"Total"}},
        {L"DEPT2", L"dept", 0x20, L"", {L"Admin", L"Sales", L""}},  // bound to a key: its value
        {L"QTY", L"", 0, L"", {L"", L"", L""}},                   // no BindCol and no key
        {L"LOST", L"NOSUCH", 0x20, L"", {L"", L"", L""}},
    };
    Qz_Dataset ds;
    ds.SetId(L"BYDEPT");
    for (const auto& c : cols) {
        Qz_ColInfo info(c.id, QZ_COL_STRING, 10);
        info.SetBindCol(c.bindCol);
        info.SetGroupSumm(c.code);
        info.SetSumText(c.sumText);
        ASSERT_GE(ds.AddColumn(info), 0);
    }
    ds.AddConstColumn(L"TITLE", Qz_Variant(L"By department"));
    const Qz_ColList before = ds.GetColList();
    ASSERT_EQ(ds.SetDerived(&sales, 35, L"DEPT", L"YEAR"), 1);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(round ? ds.RecalcGroupLoc() : ds.RecalcPivot(), 3);
        ASSERT_EQ(ds.GetNormalColCount(), (int)(sizeof cols / sizeof cols[0]));
        for (int i = 0; i < ds.GetNormalColCount(); ++i) EXPECT_TRUE(*ds.GetColInfo(i) == *before.GetItem(i)) << i;
        EXPECT_EQ(ds.GetConstCount(), 1);
        EXPECT_EQ(Text(ds, 0, L"TITLE"), L"By department");
        EXPECT_EQ(ds.GetPivotTableColCount(), 1);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(ds.GetPivotRowLevel(r), r == 2 ? 1 : 0);
            for (const auto& c : cols) EXPECT_EQ(Text(ds, r, c.id), c.want[r]) << c.id << " row " << r;
        }
    }
}

TEST(DataDerived, RowChangesDropTheComputedLevelsAndPivotCells)
{
    const Qz_Dataset sales = SalesTable();
    Qz_Dataset computed;
    computed.SetDerived(&sales, 33, L"DEPT", L"YEAR");
    ASSERT_EQ(computed.RecalcPivot(), 3);
    const struct {
        const char* name;
        int (*change)(Qz_Dataset&);
        int kept;
    } cases[] = {
        {"delete", [](Qz_Dataset& d) { return d.DeleteRow(0); }, 0},
        {"insert", [](Qz_Dataset& d) { return d.InsertRow(0) >= 0 ? 1 : 0; }, 0},
        {"move", [](Qz_Dataset& d) { return d.MoveRow(2, 0); }, 0},
        {"delete all", [](Qz_Dataset& d) { d.DeleteAllRows(); return 1; }, 0},
        {"append", [](Qz_Dataset& d) { return d.AppendRow() >= 0 ? 1 : 0; }, 1},
    };
    for (const auto& c : cases) {
        Qz_Dataset ds(computed);
        ASSERT_EQ(ds.GetPivotRowLevel(2), 1);
        ASSERT_EQ(c.change(ds), 1) << c.name;
        EXPECT_EQ(ds.GetPivotTableColCount(), c.kept ? 2 : 0) << c.name;
        EXPECT_EQ(Text(ds, -1, L"YEAR", 0), c.kept ? L"2024" : L"#") << c.name;
        if (c.kept) {
            EXPECT_EQ(ds.GetPivotRowLevel(2), 1);
            EXPECT_EQ(Text(ds, 1, L"AMOUNT", 1), L"50");
            continue;
        }
        for (int r = 0; r < ds.GetRowCount(); ++r) {
            EXPECT_EQ(ds.GetPivotRowLevel(r), 0) << c.name << " row " << r;
            EXPECT_EQ(Text(ds, r, L"AMOUNT", 0), L"#") << c.name << " row " << r;
        }
    }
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
    src.AppendRow();  // a row of empty cells: its own key (the first), nothing summed
    Qz_Dataset ds;
    ds.SetDerived(&src, 33, L"K", nullptr);
    ASSERT_EQ(ds.RecalcGroupLoc(), 3);
    Qz_Variant v;
    ds.GetColumn(1, L"N", v);
    EXPECT_EQ(v.GetType(), QZ_VT_DOUBLE);  // 6e9 does not fit 32 bits
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6e9);
    ds.GetColumn(1, L"C", v);
    EXPECT_EQ(v.GetType(), QZ_VT_CURRENCY);
    EXPECT_EQ(v.GetCurrencyUnits(), 3000);
    ds.GetColumn(0, L"N", v);
    EXPECT_TRUE(v.IsEmpty());
    ds.GetColumn(2, L"N", v);
    EXPECT_EQ(ds.GetPivotRowLevel(2), 1);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6e9);

    // The source is copied: a later change is seen only after SetDerived.
    src.SetColumn(0, L"N", L"1");
    EXPECT_EQ(ds.RecalcGroupLoc(), 3);
    ds.GetColumn(1, L"N", v);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6e9);
    // A dataset derived from itself.
    EXPECT_EQ(ds.SetDerived(&ds, 33, L"K", nullptr), 1);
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
    ds.SetDerived(&src, 33, L"K", nullptr);
    ASSERT_EQ(ds.RecalcGroupLoc(), kinds + 2);
    // In ascending order of the texts, with case: "K7" before "k0", "k10" before "k2".
    std::vector<std::wstring> order;
    for (int i = 0; i < kinds; ++i) order.push_back(L"k" + std::to_wstring(i));
    order.push_back(L"K7");
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order[0], L"K7");
    for (int r = 0; r <= kinds; ++r) {
        const std::wstring& key = order[r];
        const int i = std::stoi(key.substr(1));
        EXPECT_EQ(Text(ds, r, L"K"), key);
        EXPECT_EQ(Text(ds, r, L"N"), std::to_wstring(key == L"K7" ? 7 : i == 7 ? 14 : 3 * i)) << key;
    }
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
