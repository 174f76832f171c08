// Copy and paste: the copy step into the clipboard buffer, the paste
// operations, and the clipboard text that carries the buffer.
#include "QzGridCtseEditor.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {
// Blanks the copied cells in the bands from head to summary. The buffer holds its own copies, so
// the form's cells keep their content.
void BlankBuffer(QzGridCtseForm& buffer)
{
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        Qz_GridCellList* cells = buffer.GetBandCells(b);
        for (int i = 0; i < cells->Count(); ++i) QzGridCtseEditor::MakeBlank(*cells->GetItem(i));
    }
}

// Ranges are half open, so cells that merely touch don't overlap: column 0 with span 2 covers 0
// and 1 and leaves 2 free.
bool Overlaps(const Qz_GridCell& a, const Qz_GridCell& b)
{
    return a.col < b.col + b.colspan && b.col < a.col + a.colspan && a.row < b.row + b.rowspan && b.row < a.row + a.rowspan;
}

// A cell with exactly the same place and size counts as inside.
bool Inside(const Qz_GridCell& inner, const Qz_GridCell& outer)
{
    return inner.col >= outer.col && inner.col + inner.colspan <= outer.col + outer.colspan && inner.row >= outer.row &&
           inner.row + inner.rowspan <= outer.row + outer.rowspan;
}
}  // namespace

// ---------------------------------------------------------------------------
// Copy step
// ---------------------------------------------------------------------------

int QzGridCtseEditor::CopyToBuffer(int kind, int blank)
{
    // Without a form the buffer keeps its content; past this point the old copy is gone, even if
    // the new one fails.
    if (!m_form) return 0;
    m_buffer.Reset();
    if (kind == GCK_ROWS) {
        // The whole form is copied and the copy then cut down. The null undo item keeps these
        // removals out of the undo record, as just the buffer changes.
        m_buffer.CopyFrom(*m_form);
        m_clip.kind = GCK_ROWS;
        m_buffer.RemoveRows(nullptr, 0);
    } else if (kind == GCK_COLUMNS) {
        m_buffer.CopyFrom(*m_form);
        m_clip.kind = GCK_COLUMNS;
        int r[4];
        m_form->GetSelRect(r);
        // With cells rather than whole columns selected, the columns that
        // hold them are copied, also for Cut: by their flags no column would
        // be kept, and the cut columns would be lost to the clipboard.
        const int wholeColumns = r[1] == 0 && r[3] == m_form->GetRowCount(-2);
        m_buffer.RemoveSelectedColumns(nullptr, 0, wholeColumns);
    } else if (kind == GCK_CELLS) {
        CopyCellsToBuffer();
        // CopyCellsToBuffer has no return value; a kind other than GCK_CELLS is its sign of
        // failure.
        if (m_clip.kind != GCK_CELLS) return 0;
    } else {
        return 0;
    }
    if (blank) BlankBuffer(m_buffer);
    m_buffer.UpdateRowCounts();
    return 1;
}

// Walks the selection rectangle position by position and copies each selected item once, trimmed
// to the rectangle. Rectangle positions count the header row and the label column, so grid column
// 1 is column 0.
void QzGridCtseEditor::CopyCellsToBuffer()
{
    // Stays -1 on every early return, which is how CopyToBuffer learns that the copy was not
    // finished.
    m_clip.kind = -1;
    int r[4];
    m_form->GetSelRect(r);
    if (r[0] < 0 || r[1] < 0) return;
    const int width = r[2] - r[0] + 1;
    // A spanning cell is met at several positions; the set makes sure it is added once.
    std::set<std::pair<int, int>> taken;
    int prevBand = -3, prevIndex = -3;
    for (int row = r[1]; row <= r[3]; ++row)
        for (int col = r[0]; col <= r[2]; ++col) {
            int band, index;
            if (!GridPosToItem(row, col, band, index) || band < GB_COLUMNS || band > GB_SUMMARY) return;
            // A cheap test for the next position of the same cell; the set catches the cell again
            // on later rows.
            const bool repeat = band == prevBand && index == prevIndex;
            prevBand = band;
            prevIndex = index;
            if (repeat || !m_form->IsSelected(band, index) || !taken.insert({band, index}).second) continue;
            if (band == GB_COLUMNS) {
                m_buffer.AddColumn(nullptr, *m_form->GetColumn(index), 0, 1);
                continue;
            }
            Qz_GridCell c = *m_form->GetCell(band, index);
            // Cuts off the part left of the selection. With r[0] = 3 the first selected column is
            // 2, so a cell at column 1 with span 3 becomes column 2 with span 2.
            if (c.col < r[0] - 1) {
                c.colspan -= (r[0] - 1) - c.col;
                c.col = r[0] - 1;
            }
            if (c.colspan > width) c.colspan = width;
            // The cell's row counts within its band, so the band's first grid row is added before
            // it is compared with the selection.
            const int top = m_form->GetBandFirstRow(band) + c.row;
            if (top < r[1]) {
                // Cuts off the part above in the same way: a top of 2, a rowspan of 3 and r[1] = 3
                // leave a rowspan of 2, one row further down.
                c.rowspan -= r[1] - top;
                c.row += r[1] - top;
            }
            // Sub cells belong to a spanning cell; one trimmed to a single unit has no room for
            // them.
            if (c.colspan == 1 && c.rowspan == 1) c.subCells.Clear();
            m_buffer.AddCell(nullptr, band, c, 0, 1);
        }
    // The corner items of the selection travel with the copy as the marks of the clipboard text.
    int b, i;
    if (GridPosToItem(r[1], r[0], b, i)) {
        m_clip.ltBand = b;
        m_clip.ltIndex = i;
    }
    if (GridPosToItem(r[3], r[2], b, i)) {
        m_clip.rbBand = b;
        m_clip.rbIndex = i;
    }
    // Set last, when the whole rectangle has been read.
    m_clip.kind = GCK_CELLS;
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

// The run of columns with one fixed side from start; 0 when start is none.
int QzGridCtseEditor::ColumnRun(int start, int& last) const
{
    // Finds the end of the run by looking right from start. On 0, last is not changed.
    const Qz_GridUnit* first = m_form->GetColumn(start);
    if (!first) return 0;
    last = start;
    while (m_form->GetColumn(last + 1) && m_form->GetColumn(last + 1)->fix == first->fix) ++last;
    return 1;
}

// Inserts the copied columns behind the whole run of columns with the anchor's fixed side, not
// directly behind the anchor, so that columns of one side stay together. With the sides left,
// left, none and the anchor in column 0, they start at column 2.
int QzGridCtseEditor::PasteColumnsAfter(int selectNew, int blank)
{
    if (!m_form) return 0;
    const int n = m_buffer.GetColumnCount();
    if (n == 0) return 0;
    int band, index, start = -1, last = -1;
    m_form->GetAnchor(band, index);
    if (band >= GB_COLUMNS && band <= GB_SUMMARY && index >= 0) {
        start = band == GB_COLUMNS ? index : m_form->GetCell(band, index) ? m_form->GetCell(band, index)->col : -1;
    } else {
        // Without an anchor the buffer's side picks the run, so the copied columns must all have
        // the same one. If the form has no column of that side, start stays -1 and nothing is
        // changed.
        const int side = m_buffer.GetColumn(0)->fix;
        for (int i = 1; i < n; ++i)
            if (m_buffer.GetColumn(i)->fix != side) return 0;
        for (int i = 0; i < m_form->GetColumnCount() && start < 0; ++i)
            if (m_form->GetColumn(i)->fix == side) start = i;
    }
    if (!ColumnRun(start, last)) return 0;
    const int side = m_form->GetColumn(last)->fix;
    for (int k = 0; k < n; ++k) {
        Qz_GridUnit u = *m_buffer.GetColumn(k);
        // The new columns take the side of the run they join, whatever side they were copied from.
        u.fix = side;
        m_form->InsertColumn(&m_pending, u, last + 1 + k, selectNew);
    }
    m_form->LayoutColumns(m_componentWidth);
    // Columns come first, then each band's cells are moved and filled in to match. All the changes
    // gather in m_pending and become one undo step.
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) ShiftBandForColumns(b, last, n, selectNew, blank);
    // New cells shift the indexes in the band, so the anchor is looked up again from the
    // selection's top left corner.
    if (index != -2) {
        int r[4], b, i;
        m_form->GetSelRect(r);
        if (GridPosToItem(r[1], r[0], b, i) && b == band) m_form->SetAnchor(band, i);
    }
    CommitUndoStep();
    if (m_owner) m_owner->Redraw();
    return 1;
}

// Makes room in one band and puts the copied cells into the gap. With insertAfter 1 and count 2, a
// cell at column 2 moves to 4, and a copied cell at column 0 lands at 2.
void QzGridCtseEditor::ShiftBandForColumns(int band, int insertAfter, int count, int selectNew, int blank)
{
    const Qz_GridCellList* cells = m_form->GetBandCells(band);
    for (int i = 0; i < cells->Count(); ++i) {
        const int col = cells->GetItem(i)->col;
        if (col > insertAfter) m_form->SetCellProperty(&m_pending, band, i, L"col", QzGridNumberText(col + count), 0);
    }
    const Qz_GridCellList* pasted = m_buffer.GetBandCells(band);
    // The search goes on behind the cell inserted last, so copied cells can't end up before one
    // another.
    int from = 0;
    for (int p = 0; p < pasted->Count(); ++p) {
        Qz_GridCell c = *pasted->GetItem(p);
        c.col += insertAfter + 1;
        if (blank) MakeBlank(c);
        int at = -1;
        for (int i = from; i < cells->Count() && at < 0; ++i) {
            const Qz_GridCell* e = cells->GetItem(i);
            // The place is before the next cell to the right in the same row, or before a cell of
            // a later row that starts further left. Without such a cell the new one goes to the
            // end.
            if ((e->row > c.row && e->col < c.col) || (e->row == c.row && e->col > c.col)) at = i;
        }
        const int added = at < 0 ? m_form->InsertCell(&m_pending, c, band, cells->Count(), selectNew)
                                 : m_form->InsertCell(&m_pending, c, band, at, selectNew);
        // A failed insertion leaves the starting point where it was.
        if (added >= 0) from = added + 1;
    }
}

// Inserts the copied columns in front of the first selected one and moves the selection along, so
// that the same columns stay selected.
int QzGridCtseEditor::PasteColumnsBefore(int blank)
{
    if (!m_form) return 0;
    const int n = m_buffer.GetColumnCount();
    int r[4];
    m_form->GetSelRect(r);
    // Grid column 0 holds the band labels, so column n stands at n + 1.
    const int at = r[0] - 1;
    const Qz_GridUnit* standing = m_form->GetColumn(at);
    if (n == 0 || !standing) return 0;
    const int side = standing->fix;
    // Goes backwards because each column is inserted at the same index: B first and then A in
    // front of it gives A, B.
    for (int k = n - 1; k >= 0; --k) {
        Qz_GridUnit u = *m_buffer.GetColumn(k);
        u.fix = side;
        m_form->InsertColumn(&m_pending, u, at, 0);
    }
    m_form->LayoutColumns(m_componentWidth);
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) InsertBandColumns(b, at, n, blank);
    int band, index;
    m_form->GetAnchor(band, index);
    if (band == GB_COLUMNS && index >= 0) m_form->SetAnchor(band, index + n);
    m_form->SetSelRect(r[0] + n, r[1], r[2] + n, r[3]);
    CommitUndoStep();
    if (m_owner) m_owner->Redraw();
    return 1;
}

// Cells from the column on move right. A cell that starts before it and reaches across grows
// instead: column 1 with span 3 and two columns inserted at 2 gets span 5. Copied cells may then
// meet such a cell, so they go through InsertPastedCell.
void QzGridCtseEditor::InsertBandColumns(int band, int column, int count, int blank)
{
    const Qz_GridCellList* cells = m_form->GetBandCells(band);
    for (int i = 0; i < cells->Count(); ++i) {
        // A copy, so that the values tested are those from before the property is changed.
        const Qz_GridCell c = *cells->GetItem(i);
        if (c.col >= column) m_form->SetCellProperty(&m_pending, band, i, L"col", QzGridNumberText(c.col + count), 0);
        else if (c.col + c.colspan > column)
            m_form->SetCellProperty(&m_pending, band, i, L"colspan", QzGridNumberText(c.colspan + count), 0);
    }
    const Qz_GridCellList* pasted = m_buffer.GetBandCells(band);
    for (int p = 0; p < pasted->Count(); ++p) {
        Qz_GridCell c = *pasted->GetItem(p);
        c.col += column;
        InsertPastedCell(band, c, blank);
    }
}

// Inserts a pasted cell unless an existing cell holds it; a cell that
// overlaps one partly goes in as one-unit pieces.
void QzGridCtseEditor::InsertPastedCell(int band, Qz_GridCell cell, int blank)
{
    const Qz_GridCellList* cells = m_form->GetBandCells(band);
    for (int i = 0; i < cells->Count(); ++i) {
        const Qz_GridCell& e = *cells->GetItem(i);
        // The place is already covered, so the copied cell is dropped.
        if (Inside(cell, e)) return;
        if (!Overlaps(cell, e)) continue;
        // Ends the recursion: a one-unit piece isn't split again.
        if (cell.colspan == 1 && cell.rowspan == 1) return;
        for (int r = cell.row; r < cell.row + cell.rowspan; ++r)
            for (int c = cell.col; c < cell.col + cell.colspan; ++c) {
                Qz_GridCell piece = cell;
                piece.col = c;
                piece.row = r;
                piece.colspan = piece.rowspan = 1;
                piece.subCells.Clear();
                // Each piece is checked against the whole band again, so pieces on free places are
                // inserted and covered ones dropped. The call changes the list that this loop
                // reads, which is why the method returns right after the pieces.
                InsertPastedCell(band, piece, blank);
            }
        return;
    }
    // Blanked just before insertion, which also covers the pieces, as they arrive here through the
    // recursion.
    if (blank) MakeBlank(cell);
    int at = 0;
    for (int i = 0; i < cells->Count(); ++i) {
        const Qz_GridCell& e = *cells->GetItem(i);
        // Keeps the list ordered by row and then column: the new cell goes behind the last one
        // that precedes it.
        if (e.row < cell.row || (e.row == cell.row && e.col <= cell.col)) at = i + 1;
    }
    m_form->InsertCell(&m_pending, cell, band, at, 0);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

int QzGridCtseEditor::AppendBufferRows(int selectNew, int blank)
{
    if (!m_form) return 0;
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        // Read once before cells are added, so that the offset is the same for the whole copy:
        // with 2 rows present, copied row 0 becomes row 2.
        const int rows = m_form->GetRowCount(b);
        const Qz_GridCellList* pasted = m_buffer.GetBandCells(b);
        for (int p = 0; p < pasted->Count(); ++p) {
            Qz_GridCell c = *pasted->GetItem(p);
            if (blank) MakeBlank(c);
            c.row += rows;
            m_form->AddCell(&m_pending, b, c, selectNew, 0);
        }
    }
    // The result tells whether the undo step was committed; the row counts are brought up to date
    // in either case.
    const int done = CommitUndoStep() >= 0;
    m_form->UpdateRowCounts();
    if (m_owner) m_owner->Redraw();
    return done;
}

// Inserts copied rows in front of the selection. A selection that starts in the head changes just
// the head; otherwise each later band with a selected cell gets its rows before the first of them.
int QzGridCtseEditor::PasteRowsBefore(int blank)
{
    if (!m_form) return 0;
    int r[4];
    m_form->GetSelRect(r);
    // InsertBandRows takes the number of new rows from these counts.
    m_buffer.UpdateRowCounts();
    int inserted = 0;
    // Grid row 0 is the column header, so head rows run from 1 to the head's row count, and r[1] -
    // 1 is the row within the band.
    if (r[1] >= 1 && r[1] <= m_form->GetRowCount(GB_HEAD)) {
        inserted += InsertBandRows(GB_HEAD, r[1] - 1, m_buffer.GetRowCount(GB_HEAD), blank);
    } else {
        for (int b = GB_BODY; b <= GB_SUMMARY; ++b) {
            const Qz_GridCell* first = m_form->GetFirstSelectedCell(b);
            if (first) inserted += InsertBandRows(b, first->row, m_buffer.GetRowCount(b), blank);
        }
    }
    CommitUndoStep();
    m_form->UpdateRowCounts();
    if (m_owner) m_owner->Redraw();
    return inserted > 0;
}

// Opens count rows at row and returns how many cells were inserted. Cells above stay, cells that
// reach across the gap grow, and cells from the row on move down. With count 0 nothing changes.
int QzGridCtseEditor::InsertBandRows(int band, int row, int count, int blank)
{
    if (count <= 0) return 0;
    const Qz_GridCellList* cells = m_form->GetBandCells(band);
    const Qz_GridCellList* pasted = m_buffer.GetBandCells(band);
    std::vector<std::pair<int, int>> widened;  // first and last column of each widened cell
    int inserted = 0, pastedYet = 0;
    for (int i = 0; i < cells->Count(); ++i) {
        const Qz_GridCell c = *cells->GetItem(i);
        if (c.row + c.rowspan - 1 < row) continue;
        // A cell from row 0 with rowspan 3 and two rows inserted at 1 gets rowspan 5. Its columns
        // are noted, because it now fills them in the new rows as well.
        if (c.row < row) {
            m_form->SetCellProperty(&m_pending, band, i, L"rowspan", QzGridNumberText(c.rowspan + count), 0);
            widened.push_back({c.col, c.col + c.colspan - 1});
            continue;
        }
        // Reached once, at the first cell that stands on the row; all copied cells go in at this
        // point.
        if (c.row == row && !pastedYet) {
            pastedYet = 1;
            for (int p = pasted->Count() - 1; p >= 0; --p) {
                Qz_GridCell add = *pasted->GetItem(p);
                bool blocked = false;
                for (const auto& w : widened)
                    if (add.col <= w.second && add.col + add.colspan - 1 >= w.first) blocked = true;
                if (blocked) continue;
                add.row += row;
                if (blank) MakeBlank(add);
                if (m_form->InsertCell(&m_pending, add, band, i, 0) >= 0) {
                    ++inserted;
                    // Keeps i on the existing cell c, which each insertion pushes one place on;
                    // otherwise the row change below would hit a pasted cell.
                    ++i;
                }
            }
        }
        m_form->SetCellProperty(&m_pending, band, i, L"row", QzGridNumberText(c.row + count), 0);
    }
    int ab, ai;
    m_form->GetAnchor(ab, ai);
    if (ab == band && ai >= 0) m_form->SetAnchor(ab, ai + inserted);
    return inserted;
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

int QzGridCtseEditor::PasteProperties()
{
    if (!m_form) return 0;
    int next = 0;
    for (int i = 0; i < m_form->GetColumnCount() && next < m_buffer.GetColumnCount(); ++i) {
        if (!m_form->IsSelected(GB_COLUMNS, i)) continue;
        const Qz_GridUnit& from = *m_buffer.GetColumn(next++);
        // Just the left side is taken over; a column copied from the right becomes unfixed.
        m_form->SetColumnFix(&m_pending, i, from.fix == QZ_GRIDFIX_LEFT ? QZ_GRIDFIX_LEFT : QZ_GRIDFIX_NONE, 0);
        m_form->SetColumnWidth(&m_pending, i, from.width, 0);
    }
    m_form->LayoutColumns(-1);
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        const Qz_GridCellList* pasted = m_buffer.GetBandCells(b);
        const Qz_GridCellList* cells = m_form->GetBandCells(b);
        int p = 0;
        for (int i = 0; i < cells->Count() && p < pasted->Count(); ++i) {
            if (!m_form->IsSelected(b, i)) continue;
            const Qz_GridCell& target = *cells->GetItem(i);
            Qz_GridCell c = *pasted->GetItem(p++);
            // Place and size stay those of the target, so the layout keeps its shape and
            // everything else comes from the copy.
            c.col = target.col;
            c.colspan = target.colspan;
            c.row = target.row;
            c.rowspan = target.rowspan;
            m_form->ReplaceCell(&m_pending, b, i, c);
        }
    }
    const int done = CommitUndoStep() >= 0;
    int band, index;
    m_form->GetAnchor(band, index);
    if (m_owner) {
        // The anchor's properties may have changed without the selection moving, so the editor
        // dialog is told to look again.
        m_owner->Notify(GNC_SELECTION, band, index, -1);
        m_owner->Redraw();
    }
    return done;
}

// ---------------------------------------------------------------------------
// Paste command and the clipboard
// ---------------------------------------------------------------------------

int QzGridCtseEditor::Paste()
{
    if (!m_form || !ReadClipboardDocument()) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    const int nothing = m_form->GetSelectedCount() == 0;
    const int kind = m_clip.kind;
    if (!nothing) {
        // Selected columns accept copied columns, and whole rows or bands accept copied rows;
        // other kinds are refused before the user is asked.
        if (band == GB_COLUMNS && kind != GCK_COLUMNS) return 0;
        if (band != GB_COLUMNS && WholeRowsOrBands() && kind != GCK_ROWS) return 0;
    }
    // Copied cells carry no columns or rows to insert, so they go straight to their properties.
    if (kind == GCK_CELLS) return PasteProperties();
    if (kind != GCK_COLUMNS && kind != GCK_ROWS) return 0;
    // With nothing selected there is no place to insert at, so the copy is appended without a
    // question.
    if (nothing) return kind == GCK_COLUMNS ? PasteColumnsAfter(0, 0) : AppendBufferRows(0, 0);
    // Without an owner nobody can answer, which counts as cancel.
    const int mode = m_owner ? m_owner->ChoosePasteMode() : GMC_CANCEL;
    if (mode == GMC_INSERT) return kind == GCK_COLUMNS ? PasteColumnsBefore(0) : PasteRowsBefore(0);
    if (mode == GMC_APPEND) return kind == GCK_COLUMNS ? PasteColumnsAfter(0, 0) : AppendBufferRows(0, 0);
    if (mode == GMC_PROPERTIES) return PasteProperties();
    return 0;
}

int QzGridCtseEditor::WriteClipboardDocument()
{
    Qz_WString text;
    if (!m_clipboard || !WriteClipboardText(m_buffer, m_clip, text) || !m_clipboard->PutText(text)) return 0;
    // Emptied only after the text has reached the clipboard; on failure the copy stays in the
    // buffer.
    m_buffer.Reset();
    return 1;
}

int QzGridCtseEditor::ReadClipboardDocument()
{
    // A failed read leaves the buffer empty, so an older copy can't be pasted by mistake.
    m_buffer.Reset();
    Qz_WString text;
    if (!m_clipboard || !m_clipboard->GetText(text)) return 0;
    return ReadClipboardText(text, m_buffer, m_clip);
}

int QzGridCtseEditor::HasClipboardData() const { return m_clipboard && m_clipboard->HasData(); }

int WriteClipboardText(const QzGridCtseForm& buffer, const GridClipboardState& state, Qz_WString& text)
{
    // A container for building the text: its children are saved, not the element itself. The marks
    // therefore stand at the top level, where ReadClipboardText looks for them.
    Qz_DOMElement scratch(QZ_NODE_ELEMENT, L"format");
    buffer.WriteXml(scratch);
    // A copy of cells alone still carries "columns", so that it reads back.
    if (!scratch.GetChildElement(L"columns")) scratch.InsertChildElement(0, Qz_DOMElement(QZ_NODE_EMPTY, L"columns"));
    // The element name must be spelled as in ReadClipboardText, which refuses text without it.
    Qz_DOMElement* marks = scratch.AddChildElement(QZ_NODE_EMPTY, L"clibboarded");
    if (!marks || !scratch.GetChildList()) return 0;
    marks->AddAttrItem(L"cb_ct", QzGridNumberText(state.kind));
    // In the marks x holds the index of a corner item and y its band.
    marks->AddAttrItem(L"cb_lt_x", QzGridNumberText(state.ltIndex));
    marks->AddAttrItem(L"cb_lt_y", QzGridNumberText(state.ltBand));
    marks->AddAttrItem(L"cb_rb_x", QzGridNumberText(state.rbIndex));
    marks->AddAttrItem(L"cb_rb_y", QzGridNumberText(state.rbBand));
    text.Empty();
    return scratch.GetChildList()->Save(text, 1, 1, 0) > 0;
}

int ReadClipboardText(const wchar_t* text, QzGridCtseForm& buffer, GridClipboardState& state)
{
    buffer.Reset();
    Qz_XmlDOM doc;
    if (!text || !doc.LoadXML(text)) return 0;
    const Qz_DOMElemList& top = doc.GetRootList();
    // Text without the marks is not a copy from this editor; state keeps its values then, though
    // the buffer is already empty.
    Qz_DOMElement* marks = top.GetSafeItem(L"clibboarded");
    if (!marks) return 0;
    // The state is filled before the cells are loaded, so it must not be used when the result is
    // 0.
    state.kind = marks->GetAttrStr(L"cb_ct").ToInteger();
    state.ltIndex = marks->GetAttrStr(L"cb_lt_x").ToInteger();
    state.ltBand = marks->GetAttrStr(L"cb_lt_y").ToInteger();
    state.rbIndex = marks->GetAttrStr(L"cb_rb_x").ToInteger();
    state.rbBand = marks->GetAttrStr(L"cb_rb_y").ToInteger();
    return buffer.LoadXml(nullptr, top, 1);
}
