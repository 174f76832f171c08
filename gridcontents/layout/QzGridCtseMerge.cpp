// Merging selected cells into one spanning cell, and dividing spanning
// cells back into one-unit cells.
#include "QzGridCtseEditor.h"

#include <windows.h>

#include <algorithm>

namespace {
int IsGeometry(const Qz_WString& name)
{
    // Position and span are left out of the comparison in RetainedInformation, because merging
    // sets them anew.
    for (const wchar_t* n : {L"col", L"row", L"colspan", L"rowspan"})
        if (name.CompareNoCase(n) == 0) return 1;
    return 0;
}

// A sub cell of the cell (searched through nested sub cells) that covers
// the unit at (col, row) relative to the cell; null when none does.
const Qz_GridCell* CoveringSubCell(const Qz_GridCell& cell, int col, int row)
{
    // Searching from the end lets a later sub cell win where two overlap.
    for (int i = cell.subCells.Count() - 1; i >= 0; --i) {
        const Qz_GridCell* s = cell.subCells.GetItem(i);
        if (col < s->col || col >= s->col + std::max(s->colspan, 1) || row < s->row || row >= s->row + std::max(s->rowspan, 1))
            continue;
        // Nested sub cells are placed relative to their parent, so the unit is rebased first.
        // Where no nested one covers it, the parent itself is the answer.
        const Qz_GridCell* nested = s->subCells.Count() ? CoveringSubCell(*s, col - s->col, row - s->row) : nullptr;
        return nested ? nested : s;
    }
    return nullptr;
}
}  // namespace

// Whether any of the cells holds more than a default cell at its place:
// sub cells, or an attribute whose value a default cell does not write.
int QzGridCtseEditor::RetainedInformation(int band, const std::vector<int>& cells) const
{
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        const Qz_GridCell& c = *m_form->GetCell(band, *it);
        if (c.subCells.Count() > 0) return 1;
        Qz_GridCell plain;
        plain.col = c.col;
        plain.row = c.row;
        // Both cells are written out as elements for the same band and place, so the values a
        // default cell would write there don't count as information.
        Qz_DOMElement mine = m_form->CellElement(band, c), standard = m_form->CellElement(band, plain);
        for (int a = 0; a < mine.GetAttrCount(); ++a) {
            const Qz_NamedStr* attr = mine.GetAttrItem(a);
            if (!attr || IsGeometry(attr->GetName())) continue;
            const Qz_NamedStr* other = standard.GetAttrItem(attr->GetName());
            if (!other || other->GetValue().CompareNoCase(attr->GetValue()) != 0) return 1;
        }
    }
    return 0;
}

int QzGridCtseEditor::MergeCells(int band)
{
    if (!m_form || band < GB_HEAD || band > GB_SUMMARY) return 0;
    std::vector<int> cells;
    const Qz_GridCellList* list = m_form->GetBandCells(band);
    for (int i = 0; i < list->Count(); ++i)
        if (m_form->IsSelected(band, i)) cells.push_back(i);
    int side;
    if (cells.size() < 2 || !BandFixSide(band, cells, side)) return 0;
    // The selected cell with the lowest index survives and takes the merged area; the others are
    // deleted.
    const int target = cells.front();
    Qz_WString text;
    int box[4];  // first column, first row, last column, last row
    const wchar_t* names[] = {L"Col", L"Row", L"ColSpan", L"RowSpan"};
    int values[4];
    for (int k = 0; k < 4; ++k) {
        m_form->GetCellProperty(band, target, names[k], text);
        values[k] = text.ToInteger();
    }
    box[0] = values[0];
    box[1] = values[1];
    // The box holds inclusive ends, hence the -1 here and the +1 when the spans are computed. A
    // cell at column 2 and one at column 3 spanning two columns give 2 to 4, a colspan of 3.
    box[2] = values[0] + values[2] - 1;
    box[3] = values[1] + values[3] - 1;
    int retain = 0;
    // Asked before the first change, so cancelling leaves the form and the pending undo record as
    // they were. Without an owner the answer counts as cancel.
    if (!m_subCellMode && RetainedInformation(band, cells)) {
        const int answer = m_owner ? m_owner->AskRetainMergedCells() : IDCANCEL;
        if (answer == IDCANCEL) return 0;
        retain = answer == IDYES;
    }
    std::vector<Qz_GridCell> retained;
    // Deleting from the highest index down keeps the remaining indexes, the target's included,
    // valid.
    for (size_t k = cells.size() - 1; k >= 1; --k) {
        // A copy is needed, as the cell is deleted below while its content may still go into the
        // merged cell.
        const Qz_GridCell c = *m_form->GetCell(band, cells[k]);
        if (retain) retained.push_back(c);
        box[0] = std::min(box[0], c.col);
        box[1] = std::min(box[1], c.row);
        box[2] = std::max(box[2], c.col + c.colspan - 1);
        box[3] = std::max(box[3], c.row + c.rowspan - 1);
        m_form->DeleteCell(&m_pending, band, cells[k]);
        m_form->SetSelectedCount(std::max(0, m_form->GetSelectedCount() - 1));
    }
    const Qz_GridCell former = *m_form->GetCell(band, target);
    if (retain) {
        // Added last and read in reverse, the target comes first and the others follow in list
        // order.
        retained.push_back(former);
        Qz_GridCell merged;
        // The replacement keeps the target's old place and spans; the property edits at the end
        // give it the final ones.
        merged.col = former.col;
        merged.row = former.row;
        merged.colspan = former.colspan;
        merged.rowspan = former.rowspan;
        for (auto it = retained.rbegin(); it != retained.rend(); ++it) {
            // Sub cells are placed relative to the merged area's corner: a cell at column 3 in a
            // box starting at column 2 gets column 1.
            const int dx = it->col - box[0], dy = it->row - box[1];
            if (it->subCells.Count() == 0) {
                Qz_GridCell sub = *it;
                sub.col = dx;
                sub.row = dy;
                merged.subCells.Add(sub);
                continue;
            }
            // A cell that already has sub cells is flattened: they move into the merged cell one
            // by one, and the cell itself is not added as a level between.
            for (int s = 0; s < it->subCells.Count(); ++s) {
                Qz_GridCell sub = *it->subCells.GetItem(s);
                sub.col += dx;
                sub.row += dy;
                merged.subCells.Add(sub);
            }
        }
        m_form->ReplaceCell(&m_pending, band, target, merged);
    } else if (former.subCells.Count() > 0) {
        // When nothing is retained, the target loses its sub cells but keeps its own attributes.
        m_form->ReplaceSubCells(&m_pending, band, target, Qz_GridCellList());
    }
    const int geometry[4] = {box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1};
    for (int k = 0; k < 4; ++k) m_form->SetCellProperty(&m_pending, band, target, names[k], QzGridNumberText(geometry[k]), 0);
    m_form->SetAnchor(band, target);
    // Deletions, replacement and geometry were all gathered in m_pending, so they are committed
    // together as one step.
    CommitUndoStep();
    m_form->UpdateRowCounts();
    if (m_owner) {
        m_owner->Notify(GNC_SELECTION, band, target, -1);
        m_owner->Redraw();
    }
    return 1;
}

int QzGridCtseEditor::DivideAll()
{
    if (!m_form) return 0;
    int divided = 0;
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        const Qz_GridCellList* cells = m_form->GetBandCells(b);
        // DivideCell adds cells to this same list, so the count is read again on each pass. Added
        // cells, and a divided one that moved on, have spans of 1 and are not divided again.
        for (int i = 0; i < cells->Count(); ++i) {
            const Qz_GridCell* c = cells->GetItem(i);
            if (m_form->IsSelected(b, i) && (c->colspan != 1 || c->rowspan != 1)) divided += DivideCell(b, i);
        }
    }
    // Committed once after the loop, so dividing the whole selection is a single undo step.
    CommitUndoStep();
    m_form->UpdateRowCounts();
    int band, index;
    m_form->GetAnchor(band, index);
    if (m_owner) {
        m_owner->Notify(GNC_SELECTION, band, index, -1);
        m_owner->Redraw();
    }
    return divided > 0;
}

// Records its changes in m_pending without committing; the caller does that.
int QzGridCtseEditor::DivideCell(int band, int index)
{
    const Qz_GridCell* found = m_form ? m_form->GetCell(band, index) : nullptr;
    if (!found) return 0;
    // Copied because the edits below change the stored cell and the list, while the old spans and
    // sub cells are still needed.
    const Qz_GridCell cell = *found;
    std::vector<Qz_GridCell> subs;
    for (int s = 0; s < cell.subCells.Count(); ++s) subs.push_back(*cell.subCells.GetItem(s));
    m_form->SetCellProperty(&m_pending, band, index, L"ColSpan", L"1", 0);
    m_form->SetCellProperty(&m_pending, band, index, L"RowSpan", L"1", 0);
    const int first = m_form->GetBandFirstRow(band);
    const Qz_GridCellList* cells = m_form->GetBandCells(band);
    // Runs from the bottom right unit back to the top left, so sub cells stored row by row can be
    // taken off the end of subs. A 2 by 2 cell visits offsets (1,1), (0,1) and (1,0); (0,0) stays
    // the divided cell.
    for (int r = cell.row + cell.rowspan - 1; r >= cell.row; --r)
        for (int c = cell.col + cell.colspan - 1; c >= cell.col; --c) {
            if (r == cell.row && c == cell.col) continue;
            Qz_GridCell unit;
            const int rc = c - cell.col, rr = r - cell.row;
            if (!subs.empty() && subs.back().col == rc && subs.back().row == rr) {
                unit = subs.back();
                subs.pop_back();
            } else if (const Qz_GridCell* cover = CoveringSubCell(cell, rc, rr)) {
                unit = *cover;
            }
            unit.col = c;
            unit.row = r;
            unit.colspan = unit.rowspan = 1;
            unit.subCells.Clear();
            // The unit has just lost its sub cells, so it can't keep the kind that stands for
            // them.
            unit.kind = unit.kind == QZ_GRIDCONTENT_SUBCELLS ? QZ_GRIDCONTENT_NONE : unit.kind;
            int b, at = -1;
            // Looked up anew for each unit, since every insertion shifts the indexes. If the
            // lookup gives no cell of this band, the unit goes before the first later cell of a
            // lower row, or else to the end.
            if (!GridPosToItem(first + r, c + 2, b, at) || b != band || at < 0) {
                at = -1;
                for (int i = 0; i < cells->Count() && at < 0; ++i)
                    if (cells->GetItem(i)->row > r && i > index) at = i;
            }
            // A new cell may go in before the divided one (before a cell of an
            // earlier row that spans down beside it), which then moves on.
            if (at >= 0) {
                if (m_form->InsertCell(&m_pending, unit, band, at, 0) >= 0) {
                    if (at <= index) ++index;
                    // The anchor is an index too and has to move on with the cell it points at.
                    int ab, ai;
                    m_form->GetAnchor(ab, ai);
                    if (ab == band && ai >= at) m_form->SetAnchor(ab, ai + 1);
                }
            } else {
                m_form->AddCell(&m_pending, band, unit, 0, 0);
            }
        }
    // A single sub cell left over becomes the divided cell's own content. After a merge of two
    // plain cells side by side, the loop takes the one at offset (1,0) and leaves the one at
    // (0,0).
    if (subs.size() == 1) {
        Qz_GridCell kept = subs.front();
        kept.col = cell.col;
        kept.row = cell.row;
        kept.colspan = kept.rowspan = 1;
        kept.subCells.Clear();
        m_form->ReplaceCell(&m_pending, band, index, kept);
    } else if (cell.subCells.Count() > 0) {
        m_form->ReplaceSubCells(&m_pending, band, index, Qz_GridCellList());
    }
    return 1;
}
