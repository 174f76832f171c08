// Cost of an expression evaluation as a cell preview pays it: one context
// reused, the row set, the text read and evaluated, for every row of a
// dataset; against the same work written by hand in C++ (the baseline).
//
//   qzexpr_bench [rows] [rounds]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <qz/QzExpr.h>

#include "BenchClock.h"

namespace {

void Fill(Qz_Dataset& ds, int rows)
{
    ds.SetId(L"dsSales");
    ds.AddColumn(L"DEPT", QZ_COL_STRING, 10);
    ds.AddColumn(L"NAME", QZ_COL_STRING, 20);
    ds.AddColumn(L"AMT", QZ_COL_INT, 10);
    const wchar_t* names[] = {L"Kim", L"Lee", L"Park", L"Choi", L"\xAE40\xCCA0\xC218"};
    // The data repeats by row number: row 3 is Ops, Choi, 111. AMT runs from 0 to 399, so the
    // choice case takes both of its branches.
    for (int r = 0; r < rows; ++r) {
        int row = ds.AppendRow();
        ds.SetColumn(row, L"DEPT", r % 3 ? L"Sales" : L"Ops");
        ds.SetColumn(row, L"NAME", names[r % 5]);
        ds.SetColumn(row, L"AMT", Qz_Variant((r * 37) % 400));
    }
}

// The hand-written forms of the expressions.
void ByHandColumn(const Qz_Dataset& ds, int row, Qz_Variant& out) { ds.GetColumn(row, L"NAME", out); }
// For row 3 this gives "big:Choi". It must follow the expression text in kCases; a change to one
// needs the same change in the other.
void ByHandChoice(const Qz_Dataset& ds, int row, Qz_Variant& out)
{
    Qz_Variant amt, name;
    ds.GetColumn(row, L"AMT", amt);
    ds.GetColumn(row, L"NAME", name);
    Qz_WString s(amt.ToInteger() > 100 ? L"big" : L"small");
    s.Append(L":");
    s.Append(name.ToString());
    out.SetStr(s);
}
// AMT 111 gives 113 * 3 - 13.875 = 325.125. The 8.0 keeps the division in floating point; a plain
// 8 would cut it to 13.
void ByHandArith(const Qz_Dataset& ds, int row, Qz_Variant& out)
{
    Qz_Variant amt;
    ds.GetColumn(row, L"AMT", amt);
    out.SetDouble((amt.ToInteger() + 2) * 3 - amt.ToInteger() / 8.0);
}

// Pairs an expression with the C++ function that has to give the same result text for every row.
struct Case {
    const wchar_t* what;
    const wchar_t* text;
    void (*byHand)(const Qz_Dataset&, int, Qz_Variant&);
};

const Case kCases[] = {
    {L"a column", L"NAME", ByHandColumn},
    {L"a choice and a join", L"iif(AMT > 100, 'big', 'small') + ':' + NAME", ByHandChoice},
    {L"arithmetic", L"(AMT + 2) * 3 - AMT / 8.0", ByHandArith},
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int rows = argc > 1 ? _wtoi(argv[1]) : 20000;
    int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    if (rows <= 0) rows = 20000;
    if (rounds <= 0) rounds = 3;
    Qz_Dataset ds;
    Fill(ds, rows);
    // Holds on to the dataset by address, so ds is declared first and outlives it.
    Qz_DatasetCtx ctx;
    ctx.SetDefaultDataset(&ds);
    wprintf(L"Expression evaluation, %d rows, best of %d rounds (ns per row)\n", rows, rounds);
    for (const Case& c : kCases) {
        BenchBest expr, hand;
        // Expression results add their text length and hand-written ones subtract it, so equal
        // results end at 0. Only the total of lengths is compared, not the texts.
        long long check = 0;
        for (int k = 0; k < rounds; ++k) {
            Qz_Expr e;
            Qz_Variant out;
            double t0 = Now();
            for (int r = 0; r < rows; ++r) {
                ctx.SetRowPosition(r, r, 0, -1);
                // Setting the text once before the loop would change what is measured: reading it
                // is part of the cost for each row.
                e.SetExpr(c.text);
                // Anything but 0 is a failure and ends the whole run with exit code 1.
                if (e.ExecExpr(&ctx, out) != 0) {
                    wprintf(L"  %ls: failed: %ls\n", c.what, e.GetLastErrorMsg().GetString());
                    return 1;
                }
                // The conversion to text is inside both timed loops, so its cost is part of both
                // figures and of their ratio.
                check += out.ToString().GetLength();
            }
            expr.Take(Now() - t0);
            t0 = Now();
            for (int r = 0; r < rows; ++r) {
                c.byHand(ds, r, out);
                check -= out.ToString().GetLength();
            }
            hand.Take(Now() - t0);
        }
        // Seconds to nanoseconds per row: 0.004 s over 20,000 rows prints as 200.
        wprintf(L"  %-22ls Qz_Expr %8.0f   by hand %8.0f   ratio %5.1f%ls\n", c.what, expr.t * 1e9 / rows,
                hand.t * 1e9 / rows, expr.t / hand.t, check ? L"   (results differ)" : L"");
    }
    return 0;
}
