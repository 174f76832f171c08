// The property tables of the panes: row counts, which table a selection
// shows, and the rows whose type or description differs between tables.
#include "QzGridCtseProps.h"
#include "QzGridCtsePropTables.h"
#include "gridctse_test_util.h"

#include <gtest/gtest.h>

namespace {

// Tables carry no length of their own: a row of zeros ends them, and code that walks a table stops
// at the row without a name. Adding or removing a row means changing the count here.
TEST(GridCtseTables, RowCountsAndTheAllZeroEnd)
{
    const struct {
      int kind, rows;
    } cases[] = {{GPT_COLUMN, 2}, {GPT_HEAD, 46}, {GPT_BODY, 58}, {GPT_SUMMARY, 46},
                 {GPT_SUBCELL_BODY, 46}, {GPT_SUBCELL_HEAD_SUMMARY, 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const CellPropertyTable* t = GetCellPropertyTable(c.kind);
        ASSERT_TRUE(t);
        EXPECT_EQ(c.rows, CellPropertyTableRows(t));
        // The row just past the counted ones, so index c.rows is still inside the array.
        const CellPropertyRow& end = t[c.rows];
        EXPECT_TRUE(!end.name && !end.type && !end.fixed && !end.expr && !end.description);
        for (int i = 0; i < c.rows; ++i) EXPECT_EQ(2, t[i].fixed);
    }
    // GPT_COUNT is one past the last kind and has no table.
    EXPECT_EQ(nullptr, GetCellPropertyTable(GPT_COUNT));
}

TEST(GridCtseTables, EachRowIsOncePerTableAndKnownToTheAccessors)
{
    for (int kind = 0; kind < GPT_COUNT; ++kind) {
        const CellPropertyTable* t = GetCellPropertyTable(kind);
        for (int i = 0; t[i].name; ++i) {
            SCOPED_TRACE(W(t[i].name));
            // Comparing addresses finds duplicates: if a name stood in two rows, the search could
            // return only one of them and the other would fail here.
            EXPECT_EQ(&t[i], FindCellPropertyRow(t, t[i].name));
            // Column rows are read through the form's column calls and not through the cell
            // properties, so they are checked after the loop.
            if (kind == GPT_COLUMN) continue;
            EXPECT_EQ(1, QzGridCellProps::IsKnown(t[i].name));
        }
    }
    QzGridCtseForm f;
    // The form starts without columns, and column 0 must exist before its properties can be read.
    f.AddNewColumn(nullptr, 0, 1);
    Qz_WString text;
    // The limit of 2 is the row count of the column table. A third row there would go unchecked
    // until this is raised.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(1, f.GetColumnProperty(0, GetCellPropertyTable(GPT_COLUMN)[i].name, text));
}

TEST(GridCtseTables, RowsThatDifferBetweenTables)
{
    const struct {
      int kind;
      const wchar_t* name;
      // Where present is 0, the remaining fields are placeholders and are not compared.
      int present, type, expr;
      const wchar_t* description;
    } cases[] = {
        {GPT_HEAD, L"suppress", 1, PVT_NUMBER, 0, L"body cell's suppress level"},
        {GPT_BODY, L"Suppress", 1, PVT_NUMBER, 0, L"body cell's suppress level"},
        {GPT_SUBCELL_BODY, L"Suppress", 1, PVT_NUMBER, 0, L"body cell's suppress level"},
        {GPT_SUMMARY, L"Suppress", 0, 0, 0, nullptr},
        {GPT_SUBCELL_HEAD_SUMMARY, L"Suppress", 0, 0, 0, nullptr},
        {GPT_HEAD, L"DomainID", 1, PVT_DOMAIN, 0, L"domain id"},
        {GPT_SUBCELL_BODY, L"DomainID", 1, PVT_TEXT, 0, L"domain id"},
        {GPT_SUBCELL_HEAD_SUMMARY, L"domainid", 1, PVT_TEXT, 0, L"domain id"},
        {GPT_COLUMN, L"Width", 1, PVT_NUMBER, 0, L"column width"},
        {GPT_BODY, L"Width", 1, PVT_NUMBER, 0, L"cell width"},
        {GPT_HEAD, L"Expr", 1, PVT_EXPRESSION, 0, L"expression for text"},
        {GPT_SUMMARY, L"Expr", 1, PVT_EXPRESSION, 0, L"expr"},
        {GPT_COLUMN, L"Fix", 1, PVT_CHOICE, 1, L"fix"},
        {GPT_BODY, L"Align", 1, PVT_CHOICE, 1, L"cell content's align"},
        {GPT_BODY, L"BkColor2", 1, PVT_COLOR, 1, L"even row's background color"},
        {GPT_HEAD, L"BkColor2", 0, 0, 0, nullptr},
        {GPT_SUBCELL_BODY, L"BkColor", 0, 0, 0, nullptr},
        {GPT_SUBCELL_HEAD_SUMMARY, L"CheckLength", 1, PVT_CHOICE, 0, L"check the string length as"},
        {GPT_SUBCELL_BODY, L"CheckLength", 0, 0, 0, nullptr},
        {GPT_BODY, L"imemode", 1, PVT_CHOICE, 0, L"ime mode"},
        {GPT_HEAD, L"imemode", 0, 0, 0, nullptr},
        {GPT_BODY, L"SubCell", 1, PVT_BUTTON, 0, L"sub cell count/edit sub cell"},
        {GPT_SUBCELL_BODY, L"SubCell", 0, 0, 0, nullptr},
        {GPT_BODY, L"ExpandColor", 1, PVT_COLOR, 1, L""},
        {GPT_BODY, L"Col", 1, PVT_POSITION, 0, L"column index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.kind) + L" " + c.name);
        const CellPropertyRow* row = FindCellPropertyRow(GetCellPropertyTable(c.kind), c.name);
        // A mismatch ends the whole test, so later rows are not reached. The trace names the kind
        // and property that failed.
        ASSERT_EQ(c.present, row != nullptr);
        // Needed before the comparisons: an absent row is a null pointer, and its null description
        // must not reach std::wstring.
        if (!row) continue;
        EXPECT_EQ(c.type, row->type);
        EXPECT_EQ(c.expr, row->expr);
        EXPECT_EQ(std::wstring(c.description), W(row->description));
    }
}

// A selection across bands shows the body table whichever band it is asked for, so band 3 with
// multiBand gives GPT_BODY. For subcells the body has its own table, while head and summary share
// one. Bands outside the range give neither table nor caption.
TEST(GridCtseTables, TheTableAndCaptionOfASelection)
{
    const struct {
      int band, multiBand, subCells;
      const wchar_t* caption;
      int kind;
    } cases[] = {
        {0, 0, 0, L"Column", GPT_COLUMN},      {1, 0, 0, L"Head", GPT_HEAD},
        {2, 0, 0, L"Body", GPT_BODY},          {3, 0, 0, L"Summary", GPT_SUMMARY},
        {2, 1, 0, L"Body / Summary", GPT_BODY}, {3, 1, 0, L"Body / Summary", GPT_BODY},
        {-1, 0, 0, nullptr, -1},               {4, 0, 0, nullptr, -1},
        {0, 0, 1, L"Column", GPT_COLUMN},      {2, 0, 1, L"Subcell", GPT_SUBCELL_BODY},
        {1, 0, 1, L"Subcell", GPT_SUBCELL_HEAD_SUMMARY}, {3, 0, 1, L"Subcell", GPT_SUBCELL_HEAD_SUMMARY},
        {-1, 0, 1, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.band) + L"/" + std::to_wstring(c.multiBand) + L"/" + std::to_wstring(c.subCells));
        // Starts with a text that no row expects, so a function that leaves the caption untouched
        // fails, also in the rows that expect null.
        const wchar_t* caption = L"unset";
        const CellPropertyTable* t = c.subCells ? SubCellPropertyTable(c.band, &caption) : PanePropertyTable(c.band, c.multiBand, &caption);
        EXPECT_EQ(c.kind < 0 ? nullptr : GetCellPropertyTable(c.kind), t);
        EXPECT_EQ(c.caption ? std::wstring(c.caption) : std::wstring(L"<none>"), caption ? std::wstring(caption) : std::wstring(L"<none>"));
    }
}

}  // namespace
