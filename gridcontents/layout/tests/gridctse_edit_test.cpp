// The layout's editing commands, copy and paste, merge and divide as one
// table of command sequences against the XML they leave; undoing every
// step gives the original back and redoing them the result again.
#include "gridctse_layout_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Starting columns shared by the cases whose command leaves the columns alone. They then stand at
// the front of both the start and the expected text, so a change of a width here changes both
// sides together.
const std::wstring kC3 = L"<columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></columns>";
const std::wstring kC4 =
    L"<columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></columns>";

// What one case works on. The editor is given the addresses of the owner and the clipboard, so
// both are declared before it and exist when it is constructed. The form is owned here, while the
// editor only gets the raw pointer through SetForm.
struct Fixture {
  // Stands in for the dialog. A case puts its answer into editMode, pasteMode or mergeAnswer
  // before the command that asks, and reads from questions and pasteQuestions how often it was
  // asked.
  ScriptedOwner owner;
  MemoryClipboard clipboard;
  QzGridCtseEditor editor{&owner, &clipboard};
  std::unique_ptr<QzGridCtseForm> form;
};

// One row of the table. run finds the form already loaded from start and set in the editor, and
// leaves its result in that form for the comparison with after.
struct EditCase {
  const wchar_t* name;
  std::wstring start;
  std::function<void(Fixture&)> run;
  // Compared as exact text, so it has to be spelled the way FormatText writes it: row 0, spans of
  // 1 and blank texts are left out, and the cells stand in the order the form stores them.
  std::wstring after;
};

// Brings the form to the state the cases call nothing selected. Besides the selection, the anchor
// and the range end are moved to -2, which is no item. It is not -1, because index -1 picks a band
// itself, as the case that copies a whole body does.
void Unselect(QzGridCtseForm& f)
{
    f.ClearSelection();
    f.SetAnchor(-2, -2);
    f.SetRangeEndItem(-2, -2);
}

// The table is built once, at the first call. The lambdas capture nothing and reach their state
// only through the Fixture passed in, so a case can be added, moved or removed without touching
// its neighbours.
const std::vector<EditCase>& Cases()
{
    static const std::vector<EditCase> cases = {
        {L"Add Column on a format without columns", L"", [](Fixture& x) { x.editor.AddColumn(); },
         L"<columns><col width=\"80\"/></columns>"},
        {L"Add Column under a head cell spanning the last two columns",
         kC3 + L"<head><cell col=\"0\"/><cell col=\"1\" colspan=\"2\" rowspan=\"2\"/></head>",
         [](Fixture& x) { x.editor.AddColumn(); },
         L"<columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/><col width=\"80\"/></columns>"
         L"<head><cell col=\"0\"/><cell col=\"1\" colspan=\"2\" rowspan=\"2\"/><cell col=\"3\" rowspan=\"2\"/></head>"},
        {L"Add Body Row on three columns", kC3 + L"<body><cell col=\"0\"/><cell col=\"1\"/><cell col=\"2\"/></body>",
         [](Fixture& x) { x.editor.AddRow(GB_BODY); },
         kC3 + L"<body><cell col=\"0\"/><cell col=\"1\"/><cell col=\"2\"/><cell col=\"0\" row=\"1\"/>"
               L"<cell col=\"1\" row=\"1\"/><cell col=\"2\" row=\"1\"/></body>"},
        {L"Delete of one body cell, answered Rows",
         kC3 + L"<body><cell col=\"0\"/><cell col=\"1\"/><cell col=\"2\"/><cell col=\"0\" row=\"1\" text=\"d\"/>"
               L"<cell col=\"1\" row=\"1\"/><cell col=\"2\" row=\"1\"/></body>",
         [](Fixture& x) {
             // Cell indexes run through the band in stored order. With three cells in row 0, index
             // 4 is column 1 of row 1.
             Pick(*x.form, GB_BODY, 4);
             // Answering Rows extends the single cell to its whole row, so the unselected cell
             // with text d goes as well.
             x.owner.editMode = GMC_ROWS;
             x.editor.Delete();
         },
         kC3 + L"<body><cell col=\"0\"/><cell col=\"1\"/><cell col=\"2\"/></body>"},
        {L"Delete of one body cell, answered Columns",
         kC3 + L"<body><cell col=\"0\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\"/><cell col=\"0\" row=\"1\"/>"
               L"<cell col=\"1\" row=\"1\"/><cell col=\"2\" row=\"1\" text=\"f\"/></body>",
         [](Fixture& x) {
             // The same cell as in the case before, but Columns takes column 1 out of both rows.
             // The text b is lost and f moves from column 2 to column 1.
             Pick(*x.form, GB_BODY, 4);
             x.owner.editMode = GMC_COLUMNS;
             x.editor.Delete();
         },
         L"<columns><col width=\"50\"/><col width=\"50\"/></columns><body><cell col=\"0\"/><cell col=\"1\"/>"
         L"<cell col=\"0\" row=\"1\"/><cell col=\"1\" row=\"1\" text=\"f\"/></body>"},
        {L"Same Width of 50, 80 and 120 with the 80 column as anchor",
         L"<columns><col width=\"50\"/><col width=\"80\"/><col width=\"120\"/></columns>",
         [](Fixture& x) {
             // The order of the picks matters: column 1 comes last and so becomes the anchor,
             // whose width of 80 the other two take.
             PickColumn(*x.form, 0);
             PickColumn(*x.form, 2);
             PickColumn(*x.form, 1);
             // The preparation has to succeed first. Only after it are the common width read and
             // the command run.
             ASSERT_EQ(1, x.editor.PrepareSameWidth());
             EXPECT_EQ(80, x.editor.GetSameWidth());
             x.editor.SameWidth();
         },
         L"<columns><col width=\"80\"/><col width=\"80\"/><col width=\"80\"/></columns>"},
        {L"Cut of a column, then Paste with nothing selected",
         L"<columns><col width=\"50\"/><col width=\"60\"/><col width=\"70\"/></columns>"
         L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/></body>",
         [](Fixture& x) {
             // The cut leaves the widths 60 and 70. The paste puts the 50 column with its cell a
             // behind them, giving 60, 70, 50.
             PickColumn(*x.form, 0);
             ASSERT_EQ(1, x.editor.Cut());
             Unselect(*x.form);
             ASSERT_EQ(1, x.editor.Paste());
             // With nothing selected there is no item to insert before or to give properties to,
             // so the paste appends without asking for a mode.
             EXPECT_EQ(0, x.owner.pasteQuestions);
         },
         L"<columns><col width=\"60\"/><col width=\"70\"/><col width=\"50\"/></columns>"
         L"<body><cell col=\"0\" text=\"b\"/><cell col=\"1\" text=\"c\"/><cell col=\"2\" text=\"a\"/></body>"},
        {L"Cut of a cell's column through the mode dialog, then Paste with nothing selected",
         L"<columns><col width=\"50\"/><col width=\"60\"/><col width=\"70\"/></columns>"
         L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/></body>",
         [](Fixture& x) {
             // Only a cell is picked here, and the answer Columns makes the cut take its whole
             // column. The paste therefore brings back the width 60 along with the text b.
             Pick(*x.form, GB_BODY, 1);
             x.owner.editMode = GMC_COLUMNS;
             ASSERT_EQ(1, x.editor.Cut());
             Unselect(*x.form);
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col width=\"50\"/><col width=\"70\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"c\"/><cell col=\"2\" text=\"b\"/></body>"},
        {L"Copy of two columns pasted with nothing selected",
         L"<columns><col fix=\"left\" width=\"40\"/><col width=\"50\"/><col width=\"60\"/><col fix=\"right\" width=\"70\"/></columns>"
         L"<body><cell col=\"0\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/><cell col=\"3\"/></body>",
         [](Fixture& x) {
             // Both copied columns are not fixed, so the paste places them after the last column
             // of their kind and not at the very end. The right-fixed column moves from 2 places
             // further left to index 5 and stays last.
             PickColumn(*x.form, 1);
             PickColumn(*x.form, 2);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col fix=\"left\" width=\"40\"/><col width=\"50\"/><col width=\"60\"/><col width=\"50\"/>"
         L"<col width=\"60\"/><col fix=\"right\" width=\"70\"/></columns><body><cell col=\"0\"/><cell col=\"1\" text=\"b\"/>"
         L"<cell col=\"2\" text=\"c\"/><cell col=\"3\" text=\"b\"/><cell col=\"4\" text=\"c\"/><cell col=\"5\"/></body>"},
        {L"Paste of a column before the selected column widens a spanning cell and drops what falls inside it",
         L"<columns><col width=\"50\"/><col width=\"60\"/><col width=\"70\"/></columns>"
         L"<head><cell col=\"0\" colspan=\"2\" text=\"h\"/><cell col=\"2\"/></head>"
         L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/></body>",
         [](Fixture& x) {
             // Column 2 is the source, with its head cell and the body text c. Column 1, picked
             // after the copy, is only the target.
             PickColumn(*x.form, 2);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             PickColumn(*x.form, 1);
             // The new column lands between columns 0 and 1, inside the head cell h. That cell
             // grows from a span of 2 to 3, and the copied head cell has no free place and is
             // dropped. In the body nothing spans the spot, so c goes in at column 1 and b moves
             // to column 2.
             x.owner.pasteMode = GMC_INSERT;
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col width=\"50\"/><col width=\"70\"/><col width=\"60\"/><col width=\"70\"/></columns>"
         L"<head><cell col=\"0\" colspan=\"3\" text=\"h\"/><cell col=\"3\"/></head><body><cell col=\"0\" text=\"a\"/>"
         L"<cell col=\"1\" text=\"c\"/><cell col=\"2\" text=\"b\"/><cell col=\"3\" text=\"c\"/></body>"},
        {L"A pasted cell that partly overlaps an existing cell goes in as its free pieces",
         L"<columns><col width=\"40\"/><col width=\"50\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" rowspan=\"2\" text=\"t\"/><cell col=\"1\" colspan=\"2\" text=\"w\"/>"
         L"<cell col=\"1\" row=\"1\" text=\"q\"/><cell col=\"2\" row=\"1\" text=\"r\"/></body>",
         [](Fixture& x) {
             // The copied cell t covers rows 0 and 1. At the target, row 0 lies inside the cell w,
             // which widens from 2 to 3 columns, while row 1 is free between q and r. What remains
             // of t is a one-row cell at column 2 of row 1.
             PickColumn(*x.form, 0);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             PickColumn(*x.form, 2);
             x.owner.pasteMode = GMC_INSERT;
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col width=\"40\"/><col width=\"50\"/><col width=\"40\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" rowspan=\"2\" text=\"t\"/><cell col=\"1\" colspan=\"3\" text=\"w\"/>"
         L"<cell col=\"1\" row=\"1\" text=\"q\"/><cell col=\"2\" row=\"1\" text=\"t\"/><cell col=\"3\" row=\"1\" text=\"r\"/></body>"},
        {L"Merge of a 2 x 2 block answered No",
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/>"
               L"<cell col=\"0\" row=\"1\" text=\"d\"/><cell col=\"1\" row=\"1\" text=\"e\"/><cell col=\"2\" row=\"1\" text=\"f\"/></body>",
         [](Fixture& x) {
             // Index 2 is left out because it is column 2 of row 0. Indexes 0, 1, 3 and 4 are
             // columns 0 and 1 of both rows, which together form a full rectangle.
             for (int i : {0, 1, 3, 4}) Pick(*x.form, GB_BODY, i);
             EXPECT_EQ(1, x.editor.CanMerge());
             // No keeps only the content of the first cell: the merged cell shows a, and the texts
             // b, d and e are gone until the merge is undone.
             x.owner.mergeAnswer = IDNO;
             ASSERT_EQ(1, x.editor.MergeCells(GB_BODY));
             // One question covers the whole merge, however many cells hold a text.
             EXPECT_EQ(1, x.owner.questions);
             EXPECT_EQ(1, x.form->GetSelectedCount());  // the merged cell
             EXPECT_EQ(1, x.editor.CanEditRows());
         },
         kC3 + L"<body><cell col=\"0\" colspan=\"2\" rowspan=\"2\" text=\"a\"/><cell col=\"2\" text=\"c\"/>"
               L"<cell col=\"2\" row=\"1\" text=\"f\"/></body>"},
        {L"Merge of a 2 x 2 block answered Yes keeps the cells as sub cells",
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/>"
               L"<cell col=\"0\" row=\"1\" text=\"d\"/><cell col=\"1\" row=\"1\" text=\"e\"/><cell col=\"2\" row=\"1\" text=\"f\"/></body>",
         [](Fixture& x) {
             // The same block as before, answered Yes. The four cells move into the merged cell
             // with their texts, and the merged cell itself carries no text of its own.
             for (int i : {0, 1, 3, 4}) Pick(*x.form, GB_BODY, i);
             x.owner.mergeAnswer = IDYES;
             ASSERT_EQ(1, x.editor.MergeCells(GB_BODY));
         },
         kC3 + L"<body><cell col=\"0\" colspan=\"2\" rowspan=\"2\"><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/>"
               L"<cell col=\"0\" row=\"1\" text=\"d\"/><cell col=\"1\" row=\"1\" text=\"e\"/></cell><cell col=\"2\" text=\"c\"/>"
               L"<cell col=\"2\" row=\"1\" text=\"f\"/></body>"},
        {L"Merge answered Yes, then Divide Cell, gives the four cells back",
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/>"
               L"<cell col=\"0\" row=\"1\" text=\"d\"/><cell col=\"1\" row=\"1\" text=\"e\"/><cell col=\"2\" row=\"1\" text=\"f\"/></body>",
         [](Fixture& x) {
             // The final text equals the starting text, so this case shows that merging with Yes
             // loses nothing that dividing cannot restore.
             for (int i : {0, 1, 3, 4}) Pick(*x.form, GB_BODY, i);
             x.owner.mergeAnswer = IDYES;
             ASSERT_EQ(1, x.editor.MergeCells(GB_BODY));
             // The merge leaves the merged cell selected, which is why the divide can follow
             // without another pick.
             EXPECT_EQ(1, x.form->CanDivideSelection());
             ASSERT_EQ(1, x.editor.DivideAll());
         },
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" text=\"c\"/>"
               L"<cell col=\"0\" row=\"1\" text=\"d\"/><cell col=\"1\" row=\"1\" text=\"e\"/><cell col=\"2\" row=\"1\" text=\"f\"/></body>"},
        {L"Merge answered Yes keeps the sub cells of a merged cell at their places",
         kC3 + L"<body><cell col=\"0\" colspan=\"2\"><cell col=\"0\" text=\"p\"/><cell col=\"1\" text=\"q\"/></cell>"
               L"<cell col=\"2\" text=\"r\"/></body>",
         [](Fixture& x) {
             // The first cell already holds p and q as sub cells. They stay at columns 0 and 1 of
             // the wider cell, and r joins them at column 2, its distance from the left edge of
             // the block. No second level of sub cells arises.
             Pick(*x.form, GB_BODY, 0);
             Pick(*x.form, GB_BODY, 1);
             x.owner.mergeAnswer = IDYES;
             ASSERT_EQ(1, x.editor.MergeCells(GB_BODY));
         },
         kC3 + L"<body><cell col=\"0\" colspan=\"3\"><cell col=\"0\" text=\"p\"/><cell col=\"1\" text=\"q\"/>"
               L"<cell col=\"2\" text=\"r\"/></cell></body>"},
        {L"Merge answered No drops the sub cells of the merge target",
         kC3 + L"<body><cell col=\"0\" text=\"c\"><cell col=\"0\" text=\"p\"/></cell><cell col=\"1\" text=\"r\"/>"
               L"<cell col=\"2\"/></body>",
         [](Fixture& x) {
             Pick(*x.form, GB_BODY, 0);
             Pick(*x.form, GB_BODY, 1);
             // No drops the retained information of the target too: its text c survives, but its
             // sub cell p goes together with the neighbour r.
             x.owner.mergeAnswer = IDNO;
             ASSERT_EQ(1, x.editor.MergeCells(GB_BODY));
         },
         kC3 + L"<body><cell col=\"0\" colspan=\"2\" text=\"c\"/><cell col=\"2\"/></body>"},
        {L"Merge in the sub-cells window asks nothing and drops the information",
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\"/></body>",
         [](Fixture& x) {
             // In this mode the merge behaves as if answered No, so b is dropped. The count of 0
             // below checks that the owner was really not asked.
             x.editor.SetSubCellMode(1);
             Pick(*x.form, GB_BODY, 0);
             Pick(*x.form, GB_BODY, 1);
             ASSERT_EQ(1, x.editor.MergeCells(GB_BODY));
             EXPECT_EQ(0, x.owner.questions);
         },
         kC3 + L"<body><cell col=\"0\" colspan=\"2\" text=\"a\"/><cell col=\"2\"/></body>"},
        {L"Divide of a 3-column cell in the last columns of a band",
         kC4 + L"<body><cell col=\"0\" text=\"x\"/><cell col=\"1\" colspan=\"3\" text=\"y\"/><cell col=\"0\" row=\"1\"/>"
               L"<cell col=\"1\" row=\"1\"/><cell col=\"2\" row=\"1\"/><cell col=\"3\" row=\"1\"/></body>",
         [](Fixture& x) {
             // The cell covers columns 1 to 3. It keeps its text y in column 1, and the blank
             // cells for columns 2 and 3 are stored right after it, ahead of the cells of row 1.
             Pick(*x.form, GB_BODY, 1);
             ASSERT_EQ(1, x.editor.DivideAll());
         },
         kC4 + L"<body><cell col=\"0\" text=\"x\"/><cell col=\"1\" text=\"y\"/><cell col=\"2\"/><cell col=\"3\"/>"
               L"<cell col=\"0\" row=\"1\"/><cell col=\"1\" row=\"1\"/><cell col=\"2\" row=\"1\"/><cell col=\"3\" row=\"1\"/></body>"},
        {L"Paste Properties Only onto three cells from a buffer of two",
         kC4 + L"<body><cell col=\"0\" text=\"x\" color=\"red\"/><cell col=\"1\" text=\"y\"/><cell col=\"2\"/><cell col=\"3\"/>"
               L"<cell col=\"0\" row=\"1\"/><cell col=\"1\" row=\"1\"/><cell col=\"2\" row=\"1\"/><cell col=\"3\" row=\"1\"/></body>",
         [](Fixture& x) {
             // Row 0 holds four cells, so indexes 0 and 1 are the source and indexes 4, 5 and 6
             // further down are columns 0 to 2 of row 1.
             Pick(*x.form, GB_BODY, 0);
             Pick(*x.form, GB_BODY, 1);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             // Three targets face two copied cells. They are paired in order, x with 4 and y with
             // 5, and cell 6 stays blank because the buffer is not started over.
             for (int i : {4, 5, 6}) Pick(*x.form, GB_BODY, i);
             ASSERT_EQ(1, x.editor.Paste());
             // Cells pasted onto selected cells can only hand over their properties here, so no
             // mode is asked.
             EXPECT_EQ(0, x.owner.pasteQuestions);
         },
         kC4 + L"<body><cell col=\"0\" text=\"x\" color=\"red\"/><cell col=\"1\" text=\"y\"/><cell col=\"2\"/><cell col=\"3\"/>"
               L"<cell col=\"0\" row=\"1\" text=\"x\" color=\"red\"/><cell col=\"1\" row=\"1\" text=\"y\"/><cell col=\"2\" row=\"1\"/>"
               L"<cell col=\"3\" row=\"1\"/></body>"},
        {L"Paste Properties Only of a right-fixed column makes the selected column non-fixed",
         L"<columns><col fix=\"left\" width=\"50\"/><col width=\"60\"/><col fix=\"right\" width=\"70\"/></columns>",
         [](Fixture& x) {
             // The target takes the width 70 but not the right fixing of its source. It also loses
             // its own left fixing and ends as an ordinary column.
             PickColumn(*x.form, 2);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             PickColumn(*x.form, 0);
             x.owner.pasteMode = GMC_PROPERTIES;
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col width=\"70\"/><col width=\"60\"/><col fix=\"right\" width=\"70\"/></columns>"},
        {L"Appending a copied body whose rows 0 and 2 hold the cells keeps the spans",
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" rowspan=\"2\" text=\"a\"/><cell col=\"1\" rowspan=\"2\" text=\"b\"/>"
         L"<cell col=\"0\" row=\"2\" text=\"d\"/><cell col=\"1\" row=\"2\" text=\"e\"/></body>",
         [](Fixture& x) {
             // Index -1 picks the body itself, so all its rows are copied. The body is three rows
             // high, though no cell starts in row 1.
             Pick(*x.form, GB_BODY, -1);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             // The copied rows are shifted by the height of 3, not by the number of rows in which
             // cells start: row 0 becomes 3 and row 2 becomes 5, so the spans of 2 still fit.
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" rowspan=\"2\" text=\"a\"/><cell col=\"1\" rowspan=\"2\" text=\"b\"/>"
         L"<cell col=\"0\" row=\"2\" text=\"d\"/><cell col=\"1\" row=\"2\" text=\"e\"/>"
         L"<cell col=\"0\" row=\"3\" rowspan=\"2\" text=\"a\"/><cell col=\"1\" row=\"3\" rowspan=\"2\" text=\"b\"/>"
         L"<cell col=\"0\" row=\"5\" text=\"d\"/><cell col=\"1\" row=\"5\" text=\"e\"/></body>"},
        {L"Pasting a row before a body row widens the spanning cell and skips the pasted cells in its columns",
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" rowspan=\"2\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"1\" row=\"1\" text=\"c\"/>"
         L"<cell col=\"0\" row=\"2\" text=\"d\"/><cell col=\"1\" row=\"2\" text=\"e\"/></body>",
         [](Fixture& x) {
             // The cells d and e make up row 2, the row to be copied. Index 2, picked later as the
             // target, is the cell c in row 1.
             Pick(*x.form, GB_BODY, 3);
             Pick(*x.form, GB_BODY, 4);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             Pick(*x.form, GB_BODY, 2);
             // Inserting before row 1 cuts through the cell a, which covers rows 0 and 1 and grows
             // to 3. The copied d would lie under it in column 0 and is skipped, while e goes in
             // at row 1 and c moves to row 2.
             x.owner.pasteMode = GMC_INSERT;
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" rowspan=\"3\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"1\" row=\"1\" text=\"e\"/>"
         L"<cell col=\"1\" row=\"2\" text=\"c\"/><cell col=\"0\" row=\"3\" text=\"d\"/><cell col=\"1\" row=\"3\" text=\"e\"/></body>"},
        {L"Add of a body row through the mode dialog appends a blank row",
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" colspan=\"2\" text=\"b\"/></body>",
         [](Fixture& x) {
             // The new row takes over the division of the existing one, including the span of 2
             // columns, but none of its texts.
             Pick(*x.form, GB_BODY, 1);
             x.owner.editMode = GMC_ROWS;
             ASSERT_EQ(1, x.editor.Add());
         },
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" colspan=\"2\" text=\"b\"/><cell col=\"0\" row=\"1\"/>"
               L"<cell col=\"1\" row=\"1\" colspan=\"2\"/></body>"},
        {L"Insert of a column before the selected one copies its width, blank",
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns><body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/></body>",
         [](Fixture& x) {
             // The new column takes the width 60 of the selected one and its place at index 1. The
             // selected column moves to index 2 with its text b.
             PickColumn(*x.form, 1);
             ASSERT_EQ(1, x.editor.Insert());
         },
         L"<columns><col width=\"50\"/><col width=\"60\"/><col width=\"60\"/></columns>"
         L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\"/><cell col=\"2\" text=\"b\"/></body>"},
        {L"Insert of a column before a left-fixed column under a spanning head cell keeps the new column fixed",
         L"<columns><col fix=\"left\" width=\"40\"/><col fix=\"left\" width=\"50\"/><col width=\"60\"/></columns>"
         L"<head><cell col=\"0\" colspan=\"2\" text=\"h\"/><cell col=\"2\"/></head>",
         [](Fixture& x) {
             // The new column comes before the left edge of the cell h and not inside it. So h
             // moves to column 1 with its span of 2 unchanged, and column 0 gets a blank head cell
             // of its own.
             PickColumn(*x.form, 0);
             ASSERT_EQ(1, x.editor.Insert());
         },
         L"<columns><col fix=\"left\" width=\"40\"/><col fix=\"left\" width=\"40\"/><col fix=\"left\" width=\"50\"/>"
         L"<col width=\"60\"/></columns><head><cell col=\"0\"/><cell col=\"1\" colspan=\"2\" text=\"h\"/><cell col=\"3\"/></head>"},
        {L"Paste Properties Only makes a right-fixed column under a spanning summary cell non-fixed",
         L"<columns><col fix=\"left\" width=\"40\"/><col width=\"50\"/><col fix=\"right\" width=\"30\"/></columns>"
         L"<summary><cell col=\"0\" colspan=\"3\" text=\"T\"/></summary>",
         [](Fixture& x) {
             // The source is an ordinary column of width 50. Its properties replace the width 30
             // and the right fixing of column 2, while the cell T keeps its span of 3, as no
             // column is added or removed.
             PickColumn(*x.form, 1);
             ASSERT_EQ(1, x.editor.Copy());
             Unselect(*x.form);
             PickColumn(*x.form, 2);
             x.owner.pasteMode = GMC_PROPERTIES;
             ASSERT_EQ(1, x.editor.Paste());
         },
         L"<columns><col fix=\"left\" width=\"40\"/><col width=\"50\"/><col width=\"50\"/></columns>"
         L"<summary><cell col=\"0\" colspan=\"3\" text=\"T\"/></summary>"},
        {L"Divide of a cell whose new cell goes in before it keeps its own sub cell",
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" rowspan=\"2\" text=\"c\"/>"
               L"<cell col=\"0\" row=\"1\" colspan=\"2\"><cell col=\"0\" text=\"s\"/></cell></body>",
         [](Fixture& x) {
             // Index 3 is the cell in row 1 that spans columns 0 and 1 and holds the sub cell s.
             // Dividing puts s back as a plain cell in column 0 and adds a blank one in column 1.
             Pick(*x.form, GB_BODY, 3);
             ASSERT_EQ(1, x.editor.DivideAll());
             int band, index;
             x.form->GetAnchor(band, index);
             // The blank cell is stored before c, which pushes the divided cell from index 3 to 4.
             // The anchor has to follow the cell and not keep the old number.
             EXPECT_EQ(4, index);  // still the divided cell
         },
         kC3 + L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"1\" row=\"1\"/>"
               L"<cell col=\"2\" rowspan=\"2\" text=\"c\"/><cell col=\"0\" row=\"1\" text=\"s\"/></body>"},
        {L"A property set on cells of the body and the summary",
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns><body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/></body>"
         L"<summary><cell col=\"0\" text=\"s\"/><cell col=\"1\" text=\"t\"/></summary>",
         [](Fixture& x) {
             Pick(*x.form, GB_BODY, 0);
             Pick(*x.form, GB_SUMMARY, 1);
             // Set once cells of two bands are picked, so that the property reaches the summary
             // cell as well as the body cell.
             x.form->SetMultiBand(1);
             ASSERT_EQ(1, x.editor.SetCellsProperty(L"text", L"Z"));
             // Both changes belong to one step, so a single Undo restores a and t together.
             EXPECT_EQ(1, x.editor.GetUndoCount());
         },
         L"<columns><col width=\"50\"/><col width=\"60\"/></columns><body><cell col=\"0\" text=\"Z\"/><cell col=\"1\" text=\"b\"/></body>"
         L"<summary><cell col=\"0\" text=\"s\"/><cell col=\"1\" text=\"Z\"/></summary>"},
    };
    return cases;
}

// Takes each case through the command, a full undo and a full redo, with a new fixture every time,
// and compares the XML after each of the three stages.
TEST(GridCtseEdit, CommandSequencesGiveTheExpectedXmlAndUndoGivesBackTheOriginal)
{
    // Gathers the action numbers of the undo elements over all cases. The check at the end wants
    // exactly 1 to 10, so removing the only case that produces some kind fails the test even when
    // all other comparisons hold.
    std::set<int> kinds;
    for (const EditCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Fixture x;
        // The owner is constructed before the editor and so cannot receive its address then. It
        // has to be set before the case runs a command.
        x.owner.editor = &x.editor;
        x.form = FormatFrom(c.start);
        ASSERT_TRUE(x.form);
        x.editor.SetForm(x.form.get());
        // Taken from the loaded form and not from the start text, so the undo is measured against
        // the form's own spelling.
        const std::wstring original = FormatText(*x.form);
        // A failed ASSERT inside a case only leaves its lambda. The comparisons below still run
        // and report what the form looks like at that point.
        c.run(x);
        EXPECT_EQ(c.after, FormatText(*x.form));
        const int steps = x.editor.GetUndoCount();
        // Without a step, the undo and redo loops would do nothing and prove nothing.
        EXPECT_GT(steps, 0);
        // The kinds are read while all steps are still done, before the first Undo.
        for (int i = 0; i < steps; ++i)
            for (int e = 0; e < x.editor.GetUndoStep(i)->GetCount(); ++e)
                kinds.insert(x.editor.GetUndoStep(i)->GetElement(e)->GetAttrStr(L"action").ToInteger());
        for (int i = 0; i < steps; ++i) EXPECT_EQ(1, x.editor.Undo());
        // One Undo more than there are steps has to answer 0 and leave the form as it is, which
        // the comparison after it confirms.
        EXPECT_EQ(0, x.editor.Undo());
        EXPECT_EQ(original, FormatText(*x.form));
        // Redoing the same number of steps has to lead to the expected text again, not just to a
        // form that looks similar.
        for (int i = 0; i < steps; ++i) EXPECT_EQ(1, x.editor.Redo());
        EXPECT_EQ(c.after, FormatText(*x.form));
    }
    // Every kind of change to a format was done, undone and redone above.
    EXPECT_EQ((std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), kinds);
}

}  // namespace
