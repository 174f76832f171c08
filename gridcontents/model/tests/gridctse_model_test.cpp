// The format's columns, cells and geometry, and the undo record: fixing
// columns with their walks and refusals, widths and positions, hit tests,
// row counts and the span arithmetic of removing columns and rows.
#include "gridctse_test_util.h"

#include <gtest/gtest.h>

namespace {

// Builds a format with one column per letter of sides: L is fixed left, R fixed right, anything
// else not fixed. Each column is 50 wide, and cells is XML put into the body as it stands. The
// column count follows the string's length.
std::unique_ptr<QzGridCtseForm> FiveColumns(const wchar_t* sides, const wchar_t* cells = L"")
{
    std::wstring xml = L"<format id=\"F\"><columns>";
    for (int i = 0; sides[i]; ++i)
        xml += sides[i] == L'L' ? L"<col fix=\"left\" width=\"50\"/>" : sides[i] == L'R' ? L"<col fix=\"right\" width=\"50\"/>" : L"<col width=\"50\"/>";
    xml += L"</columns><body>";
    xml += cells;
    xml += L"</body></format>";
    return FormatFromXml(xml.c_str());
}

// One SetColumnFix call: the sides before and after it, its expected answer and the undo texts in
// the order they are written.
struct FixCase {
  const wchar_t* before;
  int index, side, answer;
  const wchar_t* after;
  std::vector<std::wstring> undo;
};

// Fixing a column left takes along the columns before it, fixing it right those after it.
// Releasing works inwards: from LLLNN, freeing column 1 frees column 2 as well and gives LNNNN.
// One undo element per former side is enough, since its replay walks the same columns: fixing
// column 2 of NNNNN left records only None for column 0, and freeing column 0 then frees 1 and 2
// too.
TEST(GridCtseColumns, FixingWalksTheFixedAreasAndUndoRestoresThem)
{
    const FixCase cases[] = {
        {L"NNNNN", 2, QZ_GRIDFIX_LEFT, 1, L"LLLNN", {L"action=1,idx=0,id=fix,val=None"}},
        {L"LLLNN", 1, QZ_GRIDFIX_NONE, 1, L"LNNNN", {L"action=1,idx=2,id=fix,val=Left"}},
        {L"NNNNN", 3, QZ_GRIDFIX_RIGHT, 1, L"NNNRR", {L"action=1,idx=4,id=fix,val=None"}},
        {L"NNNRR", 4, QZ_GRIDFIX_NONE, 1, L"NNNNN", {L"action=1,idx=3,id=fix,val=Right"}},
        {L"NNNRR", 3, QZ_GRIDFIX_LEFT, 1, L"LLLLR", {L"action=1,idx=0,id=fix,val=None", L"action=1,idx=3,id=fix,val=Right"}},
        {L"LLNNN", 0, QZ_GRIDFIX_RIGHT, 1, L"RRRRR", {L"action=1,idx=4,id=fix,val=None", L"action=1,idx=1,id=fix,val=Left"}},
        {L"LLLRR", 1, QZ_GRIDFIX_RIGHT, 1, L"LRRRR", {L"action=1,idx=2,id=fix,val=Left"}},
        {L"LNNRR", 3, QZ_GRIDFIX_LEFT, 1, L"LLLLR", {L"action=1,idx=1,id=fix,val=None", L"action=1,idx=3,id=fix,val=Right"}},
        {L"LLRRR", 2, QZ_GRIDFIX_LEFT, 1, L"LLLRR", {L"action=1,idx=2,id=fix,val=Right"}},
        {L"LLNNN", 1, QZ_GRIDFIX_LEFT, 0, L"LLNNN", {}},
        {L"NNNNN", 5, QZ_GRIDFIX_LEFT, 0, L"NNNNN", {}},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.before) + L" col " + std::to_wstring(c.index));
        auto f = FiveColumns(c.before);
        ASSERT_TRUE(f);
        qgcUndoItem undo;
        EXPECT_EQ(c.answer, f->SetColumnFix(&undo, c.index, c.side, 0));
        EXPECT_EQ(c.after, Sides(*f));
        EXPECT_EQ(c.undo, UndoTexts(undo));
        // Replays the record from its last element to its first, with no new record. For NNNRR
        // turned into LLLLR, column 3 goes back to Right first, giving LLLRR, then column 0 to
        // None, which releases 0 to 2 and gives NNNRR again.
        for (int i = undo.GetCount() - 1; i >= 0; --i) {
            Qz_DOMElement* e = undo.GetElement(i);
            f->SetColumnProperty(nullptr, e->GetAttrStr(L"idx").ToInteger(), L"fix", e->GetAttrStr(L"val"), 1);
        }
        EXPECT_EQ(c.before, Sides(*f));
    }
}

TEST(GridCtseColumns, FixingIsRefusedWhereASpanningCellWouldStraddleTheBorder)
{
    // A body cell begins in column 1 and spans columns 1 and 2.
    const wchar_t* cell = L"<cell col=\"1\" colspan=\"2\"/>";
    // The fixed border must not fall between columns 1 and 2, which the cell joins. Fixing 1 left
    // or 2 right would put it just there and is refused; fixing 3 right puts it between 2 and 3,
    // and fixing 0 left between 0 and 1, so the cell stays whole on one side.
    struct {
      const wchar_t* before;
      int index, side, answer;
    } cases[] = {
        {L"NNNNN", 1, QZ_GRIDFIX_LEFT, 0},   // the cell begins in it and spans on
        {L"NNNNN", 2, QZ_GRIDFIX_RIGHT, 0},  // the cell reaches into it from the left
        {L"NNNNN", 3, QZ_GRIDFIX_RIGHT, 1},
        {L"NNNNN", 0, QZ_GRIDFIX_LEFT, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto f = FiveColumns(c.before, cell);
        qgcUndoItem undo;
        EXPECT_EQ(c.answer, f->SetColumnFix(&undo, c.index, c.side, 0));
        if (!c.answer) {
            EXPECT_EQ(c.before, Sides(*f));
            EXPECT_EQ(0, undo.GetCount());
        }
    }
}

TEST(GridCtseColumns, NoRecordFlagAndMissingRecordWriteNothing)
{
    auto f = FiveColumns(L"NNNNN");
    qgcUndoItem undo;
    // The flag 1 silences the record although one is passed; the next call does the opposite, flag
    // 0 with no record. Both still make the change and answer 1.
    EXPECT_EQ(1, f->SetColumnFix(&undo, 0, QZ_GRIDFIX_LEFT, 1));
    EXPECT_EQ(1, f->SetColumnWidth(nullptr, 1, 70, 0));
    EXPECT_EQ(0, undo.GetCount());
}

TEST(GridCtseColumns, WidthsMoveTheFollowingColumnsAndAnUnchangedWidthWritesNothing)
{
    auto f = FormatFromXml(L"<format><columns><col width=\"80\"/><col width=\"60\"/><col width=\"40\"/></columns></format>");
    // The first column starts at 48, and each next one where the one before ends: 48 + 80 = 128.
    EXPECT_EQ(48, f->GetColumn(0)->x);
    EXPECT_EQ(128, f->GetColumn(1)->x);
    qgcUndoItem undo;
    EXPECT_EQ(0, f->SetColumnWidth(&undo, 1, 60, 0));
    EXPECT_EQ(0, undo.GetCount());
    EXPECT_EQ(1, f->SetColumnWidth(&undo, 0, 100, 0));
    // Column 0 grew by 20, so both columns after it move by 20: 128 to 148 and 188 to 208. The
    // record keeps the old width, 80.
    EXPECT_EQ(148, f->GetColumn(1)->x);
    EXPECT_EQ(208, f->GetColumn(2)->x);
    EXPECT_EQ(std::vector<std::wstring>{L"action=1,idx=0,id=width,val=80"}, UndoTexts(undo));
}

TEST(GridCtseColumns, LayoutPlacesRightFixedColumnsFromTheRightEdge)
{
    auto f = FormatFromXml(L"<format><columns><col width=\"80\"/><col width=\"70\"/><col fix=\"right\" width=\"60\"/></columns></format>");
    f->LayoutColumns(500);
    EXPECT_EQ(48, f->GetColumn(0)->x);
    EXPECT_EQ(128, f->GetColumn(1)->x);
    EXPECT_EQ(484, f->GetColumn(2)->x);
    // With -1 the right fixed column just follows the others: 48 + 80 + 70 = 198. With a width of
    // 500 it had been set apart from them, at 484.
    f->LayoutColumns(-1);
    EXPECT_EQ(198, f->GetColumn(2)->x);
}

TEST(GridCtseColumns, CellWidthResizesTheLastColumnTheCellSpans)
{
    auto f = FiveColumns(L"NNNNN", L"<cell col=\"1\" colspan=\"2\"/>");
    EXPECT_EQ(L"100", CellProp(*f, GB_BODY, 0, L"Width"));
    qgcUndoItem undo;
    EXPECT_EQ(1, f->SetCellProperty(&undo, GB_BODY, 0, L"width", L"130", 0));
    // The cell covers columns 1 and 2, 50 + 50 = 100. Going to 130 leaves column 1 at 50 and gives
    // the missing 30 to column 2, so one column width record, with the old 50, undoes it.
    EXPECT_EQ(50, f->GetColumn(1)->width);
    EXPECT_EQ(80, f->GetColumn(2)->width);
    EXPECT_EQ(std::vector<std::wstring>{L"action=1,idx=2,id=width,val=50"}, UndoTexts(undo));
    EXPECT_EQ(0, f->SetCellWidth(&undo, GB_BODY, 0, 130));
}

// Head: one row; body: two rows; summary: one row; three columns.
const wchar_t* kBands =
    L"<format><columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></columns>"
    L"<head><cell col=\"0\" colspan=\"3\"/></head>"
    L"<body><cell col=\"0\" rowspan=\"2\"/><cell col=\"1\" colspan=\"2\"/><cell col=\"1\" row=\"1\"/></body>"
    L"<summary><cell col=\"2\"/></summary></format>";

TEST(GridCtseGeometry, RowCountsAndHitTests)
{
    auto f = FormatFromXml(kBands);
    EXPECT_EQ(1, f->GetRowCount(GB_COLUMNS));
    EXPECT_EQ(1, f->GetRowCount(GB_HEAD));
    EXPECT_EQ(2, f->GetRowCount(GB_BODY));
    EXPECT_EQ(1, f->GetRowCount(GB_SUMMARY));
    // Head, body and summary together, 1 + 2 + 1; the column header row is not counted.
    EXPECT_EQ(4, f->GetRowCount(-2));
    EXPECT_EQ(-1, f->GetRowCount(7));
    // Rows and columns are those of the whole grid: row 0 is the column header, 1 the head, 2 and
    // 3 the body, 4 the summary, and format columns start at grid column 1. So {3, 1} is body row
    // 1, format column 0, and finds cell 0 through its rowspan of 2, while no cell covers {3, 3}.
    // Grid column 0 of a body row answers index -2.
    struct {
      int row, col, found, band, index;
    } cases[] = {
        {0, 2, 1, GB_COLUMNS, 1}, {1, 3, 1, GB_HEAD, 0},   {2, 0, 1, GB_BODY, -2}, {3, 1, 1, GB_BODY, 0},
        {2, 3, 1, GB_BODY, 1},    {3, 2, 1, GB_BODY, 2},   {3, 3, 0, 0, 0},        {4, 3, 1, GB_SUMMARY, 0},
        {4, 1, 0, 0, 0},          {5, 1, 0, 0, 0},         {1, 4, 0, 0, 0},        {-1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.row) + L"," + std::to_wstring(c.col));
        int band = -9, index = -9;
        ASSERT_EQ(c.found, f->HitTest(c.row, c.col, band, index));
        if (c.found) {
            EXPECT_EQ(c.band, band);
            EXPECT_EQ(c.index, index);
        }
    }
    int col, row;
    // The way back from cell to grid: cell 2 has column 1 and row 1, so grid column 1 + 1 = 2 and
    // grid row 1 + 1 + 1 = 3, past the header and the head.
    ASSERT_TRUE(f->GetItemPosition(GB_BODY, 2, col, row));
    EXPECT_EQ(2, col);
    EXPECT_EQ(3, row);
    EXPECT_FALSE(f->GetItemPosition(GB_BODY, 3, col, row));
}

struct RemoveColumnsCase {
  const wchar_t* name;
  int col, colspan;
  std::vector<int> removed;
  const wchar_t* expect;  // "col,colspan" or "deleted"
  std::vector<std::wstring> undoKinds;
};

// A cell loses the removed part of its span and moves left by the columns removed before it. In
// "before and inside" it covers 2 to 4: losing column 0 moves it to 1, losing column 3 cuts its
// span from 3 to 2. Cell changes are recorded before the column deletions, so a backward replay
// has the columns back before it touches the cells.
TEST(GridCtseRemove, RemovingColumnsNarrowsMovesOrDeletesCells)
{
    const RemoveColumnsCase cases[] = {
        {L"one of two spanned", 1, 2, {2}, L"1,1", {L"5:colspan", L"4"}},
        {L"both spanned", 1, 2, {1, 2}, L"deleted", {L"8", L"4", L"4"}},
        {L"before the cell", 2, 2, {0}, L"1,2", {L"5:col", L"4"}},
        {L"before and inside", 2, 3, {0, 3}, L"1,2", {L"5:col", L"5:colspan", L"4", L"4"}},
        {L"after the cell", 0, 1, {4}, L"0,1", {L"4"}},
    };
    for (const RemoveColumnsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring cell = L"<cell col=\"" + std::to_wstring(c.col) + L"\" colspan=\"" + std::to_wstring(c.colspan) + L"\"/>";
        auto f = FiveColumns(L"NNNNN", cell.c_str());
        qgcUndoItem undo;
        EXPECT_EQ(1, f->RemoveColumns(&undo, c.removed));
        EXPECT_EQ(5 - (int)c.removed.size(), f->GetColumnCount());
        const Qz_GridCell* got = f->GetCell(GB_BODY, 0);
        std::wstring state = got ? std::to_wstring(got->col) + L"," + std::to_wstring(got->colspan) : L"deleted";
        EXPECT_EQ(c.expect, state);
        std::vector<std::wstring> kinds;
        for (int i = 0; i < undo.GetCount(); ++i) {
            Qz_DOMElement* e = undo.GetElement(i);
            std::wstring k = W(e->GetAttrStr(L"action"));
            if (k == L"5") k += L":" + W(e->GetAttrStr(L"id"));
            kinds.push_back(k);
        }
        EXPECT_EQ(c.undoKinds, kinds);
        // Flags are kept in step with the columns, one for each and one more.
        EXPECT_EQ(f->GetColumnCount() + 1, f->GetFlagCount(GB_COLUMNS));
    }
}

TEST(GridCtseRemove, RemovedColumnsMoveTheFollowingPositionsLeft)
{
    auto f = FiveColumns(L"NNNNN");
    // Columns 0, 3 and 4 are left; the former column 3 is now index 1 and starts at 48 + 50 = 98.
    f->RemoveColumns(nullptr, {1, 2});
    EXPECT_EQ(48, f->GetColumn(0)->x);
    EXPECT_EQ(98, f->GetColumn(1)->x);
}

TEST(GridCtseRemove, RemovingRowsOfASelectionInTheBodyNeverTouchesTheHead)
{
    auto f = FormatFromXml(kBands);
    int header = 0;
    f->SelectItem(GB_BODY, 2, 1, header, 1);  // body row 2 (grid row 3)
    qgcUndoItem undo;
    // The 1 removes the selected rows; the next test passes 0 to keep just those. A cell's row is
    // counted within its band, not over the grid.
    f->RemoveRows(&undo, 1);
    EXPECT_EQ(1, f->GetBandCells(GB_HEAD)->Count());
    EXPECT_EQ(1, f->GetRowCount(GB_HEAD));
    // The second body row is gone: its cell deleted, the two-row cell shortened.
    ASSERT_EQ(2, f->GetBandCells(GB_BODY)->Count());
    EXPECT_EQ(1, f->GetCell(GB_BODY, 0)->rowspan);
    EXPECT_EQ(1, f->GetRowCount(GB_BODY));
    EXPECT_EQ(1, f->GetRowCount(GB_SUMMARY));
}

TEST(GridCtseRemove, KeepingOnlySelectedRowsEmptiesTheOtherBandsAndMovesRowsUp)
{
    auto f = FormatFromXml(kBands);
    int header = 0;
    f->SelectItem(GB_BODY, 2, 1, header, 1);
    // Row 0 of the body goes and with it cell 1; cell 2 becomes index 1 and moves from row 1 to
    // row 0, and cell 0 loses one of its two rows.
    f->RemoveRows(nullptr, 0);
    EXPECT_EQ(0, f->GetBandCells(GB_HEAD)->Count());
    EXPECT_EQ(1, f->GetFlagCount(GB_HEAD));
    EXPECT_EQ(0, f->GetBandCells(GB_SUMMARY)->Count());
    // Left in the body: the cell of the selected row (moved to row 0) and the
    // lower row of the two-row cell.
    ASSERT_EQ(2, f->GetBandCells(GB_BODY)->Count());
    EXPECT_EQ(0, f->GetCell(GB_BODY, 1)->row);
    EXPECT_EQ(1, f->GetCell(GB_BODY, 0)->rowspan);
    EXPECT_EQ(1, f->GetRowCount(GB_BODY));
}

TEST(GridCtseRemove, SubCellsOfRemovedRowsGoAndUndoKeepsThem)
{
    // A two-row cell with a sub cell on each row; beside it a cell per row,
    // the lower one selected.
    auto f = FormatFromXml(
        L"<format><columns><col width=\"50\"/><col width=\"50\"/></columns><body>"
        L"<cell col=\"0\" rowspan=\"2\"><cell col=\"0\" text=\"top\"/><cell col=\"0\" row=\"1\" text=\"low\"/></cell>"
        L"<cell col=\"1\" row=\"1\"/><cell col=\"1\"/></body></format>");
    int header = 0;
    // Cell index 1 is the one in row 1, as it comes first in the XML for column 1; the selection
    // thus means the lower row.
    f->SelectItem(GB_BODY, 1, 1, header, 0);
    qgcUndoItem undo;
    EXPECT_EQ(1, f->RemoveBandRows(&undo, 1, GB_BODY));
    ASSERT_EQ(2, f->GetBandCells(GB_BODY)->Count());
    const Qz_GridCell* c = f->GetCell(GB_BODY, 0);
    EXPECT_EQ(1, c->rowspan);
    ASSERT_EQ(1, c->subCells.Count());
    EXPECT_EQ(L"top", W(c->subCells.GetItem(0)->Value(QZ_GP_TEXT).text));
    // The record holds the cell as it was, with both sub cells.
    bool keptBoth = false;
    for (int i = 0; i < undo.GetCount(); ++i) {
        Qz_DOMElement* e = undo.GetElement(i);
        // Looks for kind 9, the sub cells' record, wherever it stands. The kind is tested first
        // because other kinds may have no child element to ask.
        if (e->GetAttrStr(L"action").CompareNoCase(L"9") == 0 && e->GetChildElement(0)->GetChildElementCount() == 2)
            keptBoth = true;
    }
    EXPECT_TRUE(keptBoth);
}

TEST(GridCtseCells, DeletingACellKeepsItsSubCellsInTheRecordAndFlagsStayParallel)
{
    auto f = FormatFromXml(
        L"<format><columns><col width=\"50\"/><col width=\"50\"/></columns><body>"
        L"<cell col=\"0\" colspan=\"2\"><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/></cell></body></format>");
    qgcUndoItem undo;
    EXPECT_EQ(0, f->DeleteCell(&undo, GB_BODY, 0));
    EXPECT_EQ(1, f->GetFlagCount(GB_BODY));
    ASSERT_EQ(1, undo.GetCount());
    Qz_DOMElement* saved = undo.GetElement(0)->GetChildElement(0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(2, saved->GetChildElementCount());
    // Restoring from the saved element brings the sub cells back.
    int i = f->AddCellFromXml(nullptr, *saved, GB_BODY, 0, 1);
    EXPECT_EQ(2, f->GetCell(GB_BODY, i)->subCells.Count());
    EXPECT_EQ(-1, f->DeleteCell(nullptr, 5, 0));
}

// A cell is looked up in its own band: the column header row and the sub
// cells band hold none of the summary's cells.
TEST(GridCtseCells, OnlyTheHeadBodyAndSummaryBandsHoldCells)
{
    auto f = FormatFromXml(L"<format><columns><col width=\"50\"/></columns><head><cell col=\"0\" text=\"h\"/></head>"
                           L"<body><cell col=\"0\" text=\"b\"/></body><summary><cell col=\"0\" text=\"s\"/></summary></format>");
    ASSERT_TRUE(f);
    const struct {
      int band;
      const wchar_t* text;  // null: no cell
    } cases[] = {{GB_HEAD, L"h"}, {GB_BODY, L"b"}, {GB_SUMMARY, L"s"}, {GB_COLUMNS, nullptr},
                 {GB_SUBCELLS, nullptr}, {-1, nullptr}, {7, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        const Qz_GridCell* cell = f->GetCell(c.band, 0);
        EXPECT_EQ(c.text != nullptr, cell != nullptr);
        // EXPECT does not stop the test, so both pointers are checked again before they are used.
        if (cell && c.text) EXPECT_EQ(c.text, W(cell->Value(QZ_GP_TEXT).text));
        EXPECT_EQ(cell, f->GetCellSafe(c.band, 0));
    }
}

TEST(GridCtseCells, EachChangeWritesItsKindAndOnlyFlaggedOperationsCanBeSilenced)
{
    auto f = FiveColumns(L"NNNNN", L"<cell col=\"0\" text=\"old\"/>");
    Qz_GridCell cell;
    cell.Value(QZ_GP_TEXT).text = L"new";
    Qz_GridCellList subs;
    subs.Add(cell);
    qgcUndoItem undo;
    EXPECT_EQ(5, f->AddNewColumn(&undo, 0, 1));             // silenced
    EXPECT_EQ(6, f->AddNewColumn(&undo, 0, 0));             // kind 2
    EXPECT_EQ(0, f->InsertColumn(&undo, Qz_GridUnit(), 0, 0));  // kind 3, always
    EXPECT_EQ(0, f->AddNewCell(&undo, GB_HEAD, 0, 0));      // kind 6
    EXPECT_EQ(-1, f->AddNewCell(&undo, 4, 0, 0));
    EXPECT_EQ(0, f->InsertCell(&undo, cell, GB_SUMMARY, 0, 0));  // kind 7
    EXPECT_EQ(1, f->ReplaceCell(&undo, GB_BODY, 0, cell));       // kind 10 with the old cell
    EXPECT_EQ(1, f->ReplaceSubCells(&undo, GB_BODY, 0, subs));   // kind 9 with the cell before
    EXPECT_EQ(0, f->ReplaceCell(&undo, GB_BODY, 3, cell));
    // Six elements from nine calls: the silenced column, the refused band 4 and the missing cell 3
    // leave none. A + marks a child element. The replaced cell came from the XML and so has a read
    // child; its replacement was built in code and is marked new.
    const std::vector<std::wstring> expected = {
        L"action=2,idx=6", L"action=3,idx=0", L"action=6,type=1,idx=0", L"action=7,type=3,idx=0",
        L"action=10,type=2,idx=0,+cell,+read", L"action=9,type=2,idx=0,+cell,+new"};
    EXPECT_EQ(expected, UndoTexts(undo));
    EXPECT_EQ(L"old", W(undo.GetElement(4)->GetChildElement(0)->GetAttrStr(L"text")));
    // Beside the saved cell, what it was read from (the replaced cell was
    // read from the format; the cell put in its place was not).
    EXPECT_EQ(L"0", W(undo.GetElement(4)->GetChildElement(1)->GetAttrStr(L"col")));
    EXPECT_EQ(L"old", W(undo.GetElement(4)->GetChildElement(1)->GetAttrStr(L"text")));
    EXPECT_EQ(2, undo.GetElement(4)->GetChildElement(1)->GetAttrCount());
    // The body cell had no sub cells before ReplaceSubCells, so its saved element has no children;
    // the cell itself now has one.
    EXPECT_EQ(0, undo.GetElement(5)->GetChildElement(0)->GetChildElementCount());
    EXPECT_EQ(L"new", CellProp(*f, GB_BODY, 0, L"text"));
    EXPECT_EQ(1, f->GetCell(GB_BODY, 0)->subCells.Count());
}

TEST(GridCtseCells, CopyFromAppendsColumnsAndCells)
{
    auto f = FormatFromXml(kBands);
    f->SetId(L"Source");
    QzGridCtseForm copy;
    // One column is there beforehand to show that CopyFrom appends: 1 + 3 = 4.
    copy.AddNewColumn(nullptr, 0, 1);
    copy.CopyFrom(*f);
    EXPECT_EQ(L"Source", W(copy.GetId()));
    EXPECT_EQ(4, copy.GetColumnCount());
    EXPECT_EQ(3, copy.GetBandCells(GB_BODY)->Count());
    EXPECT_EQ(2, copy.GetRowCount(GB_BODY));
    f->SetCellProperty(nullptr, GB_BODY, 0, L"text", L"changed", 1);
    EXPECT_EQ(L"", CellProp(copy, GB_BODY, 0, L"text"));
}

TEST(GridCtseUndo, ElementsCarryTheirAttributesInOrder)
{
    qgcUndoItem undo;
    // One element serves three calls; each of their records shows its own col child.
    Qz_DOMElement col(QZ_NODE_EMPTY, L"col");
    EXPECT_EQ(0, undo.AddPropertyAction(GUA_COLUMN_PROPERTY, 2, L"width", L"80"));
    EXPECT_EQ(1, undo.AddBandPropertyAction(GUA_CELL_PROPERTY, 3, 1, L"Text", L"a"));
    EXPECT_EQ(2, undo.AddIndexAction(GUA_COLUMN_ADDED, 4));
    EXPECT_EQ(3, undo.AddBandIndexAction(GUA_CELL_ADDED, 1, 0));
    EXPECT_EQ(4, undo.AddIndexXmlAction(GUA_COLUMN_DELETED, 1, col));
    EXPECT_EQ(5, undo.AddBandIndexXmlAction(GUA_CELL_DELETED, 2, 7, col));
    EXPECT_EQ(6, undo.AddAction(GUA_FORMAT_ADDED));
    EXPECT_EQ(7, undo.AddIdAction(GUA_FORMAT_RENAMED, L"Old"));
    EXPECT_EQ(8, undo.AddXmlAction(GUA_FORMAT_DELETED, col));
    const std::vector<std::wstring> expected = {
        L"action=1,idx=2,id=width,val=80", L"action=5,type=3,idx=1,id=Text,val=a", L"action=2,idx=4",
        L"action=6,type=1,idx=0", L"action=4,idx=1,+col", L"action=8,type=2,idx=7,+col", L"action=11",
        L"action=12,id=Old", L"action=13,+col"};
    EXPECT_EQ(expected, UndoTexts(undo));
}

TEST(GridCtseUndo, ListKeepsIndependentCopies)
{
    qgcUndoList list;
    qgcUndoItem step;
    step.AddIndexAction(GUA_COLUMN_ADDED, 1);
    step.GetRoot().AddAttrStr(L"form", L"Default");
    EXPECT_EQ(0, list.Add(step));
    // Clearing the caller's step takes its form attribute too and must leave the copy in the list
    // alone.
    step.Clear();
    EXPECT_EQ(0, step.GetCount());
    EXPECT_EQ(L"", W(step.GetRoot().GetAttrStr(L"form")));
    qgcUndoItem* kept = list.GetItem(0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(1, kept->GetCount());
    EXPECT_EQ(L"Default", W(kept->GetRoot().GetAttrStr(L"form")));
    qgcUndoItem copy;
    EXPECT_EQ(1, copy.CopyFrom(*kept));
    kept->Clear();
    EXPECT_EQ(1, copy.GetCount());
    // The list was made with code page 0, which the constructor resolves to a real one.
    EXPECT_NE(0u, list.GetCodePage());
}

}  // namespace
