// Speed of the pivot computation of derived datasets: a sales table of many
// distinct group keys (half as many as rows) split by twelve months, against
// a plain hash-map group-by of the same cells' texts (the least a
// computation must do: read every key text, find its group, add the value).
//
//   qzpivot_bench [rows] [rounds]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <qz/QzClassLib.h>

#include "BenchClock.h"

namespace {

void Fill(Qz_Dataset& ds, int rows)
{
    ds.AddColumn(L"DEPT", QZ_COL_STRING, 20);
    ds.AddColumn(L"CUSTOMER", QZ_COL_STRING, 20);
    ds.AddColumn(L"MONTH", QZ_COL_INT, 4);
    ds.AddColumn(L"AMOUNT", QZ_COL_INT, 8);
    ds.AddColumn(L"QTY", QZ_COL_DECIMAL, 8);
    wchar_t text[32];
    for (int r = 0; r < rows; ++r) {
        int row = ds.AppendRow();
        swprintf(text, 32, L"D%02d", r % 17);
        ds.SetColumn(row, 0, text);
        swprintf(text, 32, L"C%07d", (r * 7919) % (rows / 2 + 1));
        ds.SetColumn(row, 1, text);
        ds.SetColumn(row, 2, Qz_Variant(1 + r % 12));
        ds.SetColumn(row, 3, Qz_Variant(r % 1000));
        ds.SetColumn(row, 4, Qz_Variant(r * 0.5));
    }
}

// The baseline: sums of AMOUNT and QTY per (DEPT, CUSTOMER) and month.
size_t PlainGroupBy(const Qz_Dataset& ds)
{
    struct Sums {
        long long amount[13] = {};
        double qty[13] = {};
    };
    std::unordered_map<std::wstring, Sums> groups;
    Qz_Variant v;
    for (int r = 0, n = ds.GetRowCount(); r < n; ++r) {
        ds.GetColumn(r, 0, v);
        std::wstring key(v.ToString().GetString());
        ds.GetColumn(r, 1, v);
        key += L'\x1F';
        key += v.ToString().GetString();
        ds.GetColumn(r, 2, v);
        int month = v.ToInteger();
        Sums& s = groups[key];
        ds.GetColumn(r, 3, v);
        s.amount[month] += v.ToInteger();
        s.amount[0] += v.ToInteger();
        ds.GetColumn(r, 4, v);
        s.qty[month] += v.ToDouble();
        s.qty[0] += v.ToDouble();
    }
    return groups.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int rows = argc > 1 ? _wtoi(argv[1]) : 200000;
    int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    if (rows <= 0) rows = 200000;
    if (rounds <= 0) rounds = 3;
    Qz_Dataset sales;
    Fill(sales, rows);

    BenchBest pivot, plain;
    int computed = 0, pivots = 0;
    size_t groups = 0;
    for (int i = 0; i < rounds; ++i) {
        Qz_Dataset ds;
        ds.SetDerived(&sales, 33, L"DEPT,CUSTOMER", L"MONTH");
        double t = Now();
        computed = ds.RecalcPivot();
        pivot.Take(Now() - t);
        pivots = ds.GetPivotTableColCount();
        t = Now();
        groups = PlainGroupBy(sales);
        plain.Take(Now() - t);
    }
    wprintf(L"qzpivot_bench: %d source rows, %d computed rows, %d pivot columns, %u groups in the baseline\n",
            rows, computed, pivots, (unsigned)groups);
    wprintf(L"  RecalcPivot                 %8.3f s\n", pivot.t);
    wprintf(L"  hash-map group-by baseline  %8.3f s\n", plain.t);
    // Source rows per second, ours against the baseline's.
    wprintf(L"RecalcPivot rows/s vs hash-map group-by: %.0f %.0f %.3f\n", rows / pivot.t, rows / plain.t,
            plain.t / pivot.t);
    return computed > 0 ? 0 : 1;
}
