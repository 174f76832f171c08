// The format's selection: flags, items, columns with their cells, ranges,
// the rectangle, the first selected cell and whether cells can be divided.
#include "gridctse_test_util.h"

#include <gtest/gtest.h>

namespace {

// Three columns; head: one cell over all; body rows 0 to 2:
// 0 cell at col 0 spanning 2, 1 cell at col 2, 2 cell at col 1 row 2,
// 3 cell at col 0 row 1; summary: one cell at col 1.
std::unique_ptr<QzGridCtseForm> Layout()
{
    // In grid coordinates the column headers are row 0, the head is row 1, body rows 0 to 2 are
    // rows 2 to 4 and the summary is row 5. Format column n is grid column n + 1. The expected
    // rectangles below rely on this.
    return FormatFromXml(
        L"<format><columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></columns>"
        L"<head><cell col=\"0\" colspan=\"3\"/></head>"
        L"<body><cell col=\"0\" colspan=\"2\"/><cell col=\"2\"/><cell col=\"1\" row=\"2\"/><cell col=\"0\" row=\"1\"/></body>"
        L"<summary><cell col=\"1\"/></summary></format>");
}

// Entry 0 stands for the band as a whole and item i sits at entry i + 1, so a band of four cells
// gives five flags.
std::vector<int> Flags(const QzGridCtseForm& f, int band)
{
    Qz_IntList list;
    f.GetBandFlags(band, list);
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetItem(i));
    return out;
}

// The order is left, top, right, bottom, in grid coordinates. SetRangeEndAt takes the row first,
// so the two are easily mixed up.
std::vector<int> Rect(const QzGridCtseForm& f)
{
    int r[4];
    f.GetSelRect(r);
    return {r[0], r[1], r[2], r[3]};
}

// Clearing sets the flags to 0 but keeps one entry for each item and one for the band. An empty
// rectangle is four times -2, and an unknown band such as 9 answers -1, which can't be mistaken
// for a count of 0.
TEST(GridCtseSelection, ClearingKeepsTheFlagListsParallel)
{
    auto f = Layout();
    // A variable and not a literal, because SelectItem can write to it, as the header click test
    // shows.
    int header = 1;
    f->SelectItem(GB_COLUMNS, 1, 1, header, 1);
    f->ClearSelection();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Flags(*f, GB_COLUMNS));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), Flags(*f, GB_BODY));
    EXPECT_EQ((std::vector<int>{-2, -2, -2, -2}), Rect(*f));
    EXPECT_EQ(0, f->GetSelectedCount());
    EXPECT_EQ(0, f->GetMultiBand());
    EXPECT_EQ(-1, f->GetFlagCount(9));
    EXPECT_EQ(-1, f->CountSelected(9));
}

TEST(GridCtseSelection, ItemsWithAnAnchorSetAndWidenTheRectangle)
{
    auto f = Layout();
    int header = 0;
    EXPECT_EQ(1, f->SelectItem(GB_BODY, 0, 1, header, 1));
    // Body row 0 is grid row 2; the cell covers grid columns 1 and 2.
    EXPECT_EQ((std::vector<int>{1, 2, 2, 2}), Rect(*f));
    int band, index;
    f->GetAnchor(band, index);
    EXPECT_EQ(GB_BODY, band);
    EXPECT_EQ(0, index);
    f->GetRangeEnd(band, index);
    EXPECT_EQ(GB_BODY, band);
    EXPECT_EQ(0, index);
    // A second cell widens only to its top-left unit.
    EXPECT_EQ(1, f->SelectItem(GB_BODY, 2, 1, header, 1));
    // Cell 2 begins in column 1 of body row 2, which is grid column 2, row 4. The right edge stays
    // at 2 and the bottom moves from 2 to 4.
    EXPECT_EQ((std::vector<int>{1, 2, 2, 4}), Rect(*f));
    EXPECT_EQ(2, f->GetSelectedCount());
    // Deselecting an unselected cell leaves the count.
    f->SelectItem(GB_BODY, 1, 0, header, 0);
    EXPECT_EQ(2, f->GetSelectedCount());
    f->SelectItem(GB_BODY, 2, 0, header, 1);
    EXPECT_EQ(1, f->GetSelectedCount());
    f->GetAnchor(band, index);
    // Deselecting with the last argument 1 drops the anchor, even though cell 0 is still selected.
    EXPECT_EQ(-2, band);
}

TEST(GridCtseSelection, AColumnSelectsTheCellsThatBeginInItInEveryBand)
{
    auto f = Layout();
    EXPECT_EQ(1, f->SelectColumn(1));
    EXPECT_EQ(1, f->GetMultiBand());
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), Flags(*f, GB_COLUMNS));
    EXPECT_EQ((std::vector<int>{0, 0}), Flags(*f, GB_HEAD));           // begins in column 0
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 0}), Flags(*f, GB_BODY));  // the spanning cell stays out
    EXPECT_EQ((std::vector<int>{0, 1}), Flags(*f, GB_SUMMARY));
    // The columns are 0 to 2, so 3 is refused.
    EXPECT_EQ(0, f->SelectColumn(3));
}

TEST(GridCtseSelection, AHeaderClickSelectsTheColumnDownToTheLastRow)
{
    auto f = Layout();
    int header = 1;
    EXPECT_EQ(1, f->SelectItem(GB_COLUMNS, 2, 1, header, 1));
    // The call resets the header flag, so it has to be set to 1 again before the next header
    // click.
    EXPECT_EQ(0, header);
    EXPECT_EQ((std::vector<int>{3, 0, 3, 5}), Rect(*f));
    header = 1;
    f->SelectItem(GB_COLUMNS, 0, 1, header, 0);
    // The rectangle encloses both columns, grid 1 to 3, although the middle one is not selected.
    // The flags, not the rectangle, tell what is selected.
    EXPECT_EQ((std::vector<int>{1, 0, 3, 5}), Rect(*f));
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), Flags(*f, GB_COLUMNS));
}

// Index -1 means the whole band: it sets entry 0 and every cell's entry. The count is 4 and not 5,
// as the band's own entry is not counted.
TEST(GridCtseSelection, AWholeBandSelectsAllItsCells)
{
    auto f = Layout();
    int header = 0;
    EXPECT_EQ(1, f->SelectItem(GB_BODY, -1, 1, header, 1));
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1}), Flags(*f, GB_BODY));
    EXPECT_EQ(1, f->IsBandSelected(GB_BODY));
    EXPECT_EQ(1, f->IsBandSelected(-2));
    EXPECT_EQ(4, f->GetSelectedCount());
    EXPECT_EQ(1, f->IsSelected(GB_BODY, -1));
}

TEST(GridCtseSelection, ARangeSelectsEverythingBetweenAnchorAndRangeEnd)
{
    auto f = Layout();
    int header = 0;
    f->SelectItem(GB_BODY, 0, 1, header, 1);  // grid row 2, columns 1-2
    EXPECT_EQ(1, f->SetRangeEndAt(4, 2));       // body cell 2 (row 2, column 1)
    // No cell lies there, so the call answers 0 and the range end stays on body cell 2, which the
    // range below still uses.
    EXPECT_EQ(0, f->SetRangeEndAt(9, 9));
    EXPECT_EQ(1, f->SelectRange());
    EXPECT_EQ((std::vector<int>{1, 2, 2, 4}), Rect(*f));
    // Cell 3, in grid row 3, column 1, lies inside the rectangle and is selected though never
    // named. Cell 1 is in grid column 3, outside the right edge of 2, and stays out.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 1}), Flags(*f, GB_BODY));
    EXPECT_EQ((std::vector<int>{0, 0}), Flags(*f, GB_HEAD));
    EXPECT_EQ(0, f->GetMultiBand());
    // Into the summary: the range joins two bands.
    f->ClearSelection();
    // No new anchor is set, so the range relies on the old one outliving ClearSelection. Grid row
    // 5, column 2 is the summary cell.
    f->SetRangeEndAt(5, 2);
    EXPECT_EQ(1, f->SelectRange());
    EXPECT_EQ(1, f->GetMultiBand());
    EXPECT_EQ((std::vector<int>{0, 1}), Flags(*f, GB_SUMMARY));
    QzGridCtseForm empty;
    EXPECT_EQ(0, empty.SelectRange());
}

TEST(GridCtseSelection, FirstSelectedCellGoesByRowsThenColumns)
{
    auto f = Layout();
    int header = 0;
    f->SelectItem(GB_BODY, 2, 1, header, 0);  // row 2
    f->SelectItem(GB_BODY, 3, 1, header, 0);  // row 1, listed after it
    int index = -1;
    const Qz_GridCell* c = f->GetFirstSelectedCell(GB_BODY, &index);
    ASSERT_TRUE(c);
    // Cell 3 is in row 1 and cell 2 in row 2, so position wins over both list order and the order
    // of selecting.
    EXPECT_EQ(3, index);
    EXPECT_EQ(nullptr, f->GetFirstSelectedCell(GB_HEAD));
    EXPECT_EQ(nullptr, f->GetFirstSelectedCell(GB_COLUMNS));
}

// Cell 0 spans two columns and can be divided. Adding cell 1, a single unit, makes the whole
// selection indivisible, and a column as anchor rules it out as well.
TEST(GridCtseSelection, DividingNeedsACellAnchorAndNoSingleUnitCell)
{
    auto f = Layout();
    int header = 0;
    f->SelectItem(GB_BODY, 0, 1, header, 1);
    EXPECT_EQ(1, f->CanDivideSelection());
    f->SelectItem(GB_BODY, 1, 1, header, 0);
    EXPECT_EQ(0, f->CanDivideSelection());
    f->ClearSelection();
    header = 1;
    f->SelectItem(GB_COLUMNS, 0, 1, header, 1);
    EXPECT_EQ(0, f->CanDivideSelection());
}

// A selection has to stay with its item when indexes shift. Cell 1 moves to index 2 on an insert
// at 0 and back to 1 once that cell is deleted. With the inserted and the added column there are 3
// + 2 = 5 columns, hence 6 flags, and the last column, index 4, is selected.
TEST(GridCtseSelection, FlagsFollowAddedInsertedAndDeletedItems)
{
    auto f = Layout();
    int header = 0;
    f->SelectItem(GB_BODY, 1, 1, header, 0);
    Qz_GridCell cell;
    f->InsertCell(nullptr, cell, GB_BODY, 0, 0);
    EXPECT_EQ(1, f->IsSelected(GB_BODY, 2));
    f->DeleteCell(nullptr, GB_BODY, 0);
    EXPECT_EQ(1, f->IsSelected(GB_BODY, 1));
    Qz_GridUnit column;
    f->InsertColumn(nullptr, column, 0, 1);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0, 0}), Flags(*f, GB_COLUMNS));
    f->AddNewColumn(nullptr, 1, 1);
    EXPECT_EQ(6, f->GetFlagCount(GB_COLUMNS));
    EXPECT_EQ(1, f->IsSelected(GB_COLUMNS, 4));
}

}  // namespace
