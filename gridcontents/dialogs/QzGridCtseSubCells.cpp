/*
 * Supports editing the inner cells of one merged grid cell on a separate work form.
 * PrepareSubCells fills that form from the cell, ApplySubCells puts its cells back into the
 * format, and both must be given the same band and index. The session object keeps a snapshot of a
 * format and tells at closing whether one was ever taken. The remaining functions turn the
 * selection, or a column being resized, into six status bar texts.
 */
#include "QzGridCtseSubCells.h"

namespace {
Qz_WString Text(const wchar_t* format, int n)
{
    Qz_WString s;
    s.Format(format, n);
    return s;
}
}  // namespace

QzGridSubCellsSession::QzGridSubCellsSession(QzGridCtseForm* format) : m_format(format) {}

// The snapshot replaces the former one. With a null format it is empty, yet still counts as saved.
void QzGridSubCellsSession::Save()
{
    m_saved.Reset();
    if (m_format) m_saved.CopyFrom(*m_format);
    m_bSaved = 1;
}

// -1 means do not close, 1 that a snapshot exists, 2 that none was ever taken. The answer matters
// only when modified. After an earlier Save, a later No still gives 1, with the snapshot holding
// the earlier state.
int QzGridSubCellsSession::Close(int modified, int answer)
{
    if (modified) {
        if (answer == IDCANCEL) return -1;
        if (answer == IDYES) Save();
    }
    return m_bSaved ? 1 : 2;
}

int PrepareSubCells(const QzGridCtseForm& format, int band, int index, QzGridCtseForm& work)
{
    const Qz_GridCell* cell = format.GetCell(band, index);
    // A cell of one column and one row has nothing to divide; work is left untouched then.
    if (!cell || (cell->colspan == 1 && cell->rowspan == 1)) return 0;
    work.Reset();
    for (int c = cell->col; c < cell->col + cell->colspan; ++c)
        if (const Qz_GridUnit* column = format.GetColumn(c)) {
            Qz_GridUnit copy = *column;
            copy.source.reset();
            work.AddColumn(nullptr, copy, 0, 1);
        }
    if (cell->subCells.Count() > 0) {
        for (int i = 0; i < cell->subCells.Count(); ++i) work.AddCell(nullptr, band, *cell->subCells.GetItem(i), 0, 1);
    } else {
        // A cell without sub cells is split into units counted from its own corner. One at column
        // 3 with colspan 2 and rowspan 2 copies columns 3 and 4 and gives four cells, at columns 0
        // and 1 of rows 0 and 1.
        for (int r = 0; r < cell->rowspan; ++r)
            for (int c = 0; c < cell->colspan; ++c) {
                Qz_GridCell unit = *cell;
                unit.col = c;
                unit.row = r;
                unit.colspan = unit.rowspan = 1;
                unit.subCells.Clear();
                // Each unit starts as a full copy of the merged cell, so it must drop the source
                // that came with it, as the column copies do above.
                unit.source.reset();
                work.AddCell(nullptr, band, unit, 0, 1);
            }
    }
    // Layout and row counts depend on the finished set of columns and cells, so they come last.
    work.LayoutColumns(-1);
    work.UpdateRowCounts();
    return 1;
}

// 0 when work holds no cell list for the band; the format is not touched then.
int ApplySubCells(QzGridCtseForm& format, qgcUndoItem* undo, int band, int index, const QzGridCtseForm& work)
{
    const Qz_GridCellList* cells = work.GetBandCells(band);
    return cells ? format.ReplaceSubCells(undo, band, index, *cells) : 0;
}

// The panes are column, row, width, colspan, rowspan and message; those that do not apply stay
// empty. The column and cell cases exclude each other through s.cell.
std::array<Qz_WString, 6> SubCellsStatusTexts(const SubCellsStatus& s)
{
    std::array<Qz_WString, 6> panes;
    if (s.anchorColumn >= 0 && !s.cell) {
        panes[0] = Text(L"Col: %d", s.anchorColumn);
        panes[2] = Text(L"Width: %d", s.columnWidth);
    }
    if (s.selected == 1 && s.cell) {
        panes[0] = Text(L"Col: %d", s.cell->col);
        panes[1] = Text(L"Row: %d", s.cell->row);
        panes[2] = Text(L"Width: %d", s.cellWidth);
        panes[3] = Text(L"ColSpan: %d", s.cell->colspan);
        panes[4] = Text(L"RowSpan: %d", s.cell->rowspan);
    }
    if (s.selected != 1) {
        // The selected count includes columns. With a column as anchor, 5 selected of which 1 is a
        // column reads "4 cells selected".
        const int cells = s.anchorColumn >= 0 && !s.cell ? s.selected - s.selectedColumns : s.selected;
        panes[5] = Text(L"%d cells selected", cells);
    }
    return panes;
}

SubCellsStatus SubCellsStatusOf(const QzGridCtseForm& format)
{
    SubCellsStatus s;
    int band = -2, index = -2;
    format.GetAnchor(band, index);
    s.selected = format.GetSelectedCount();
    if (band == GB_COLUMNS && format.GetColumn(index)) {
        s.anchorColumn = index;
        s.columnWidth = format.GetColumn(index)->width;
        for (int c = 0; c < format.GetColumnCount(); ++c) s.selectedColumns += format.IsSelected(GB_COLUMNS, c) ? 1 : 0;
    } else if (s.selected == 1 && band > GB_COLUMNS) {
        // This is the pointer GetCell returned, not a copy, so the status should be used before
        // the format's cells change.
        s.cell = format.GetCell(band, index);
        s.cellWidth = format.GetCellWidth(band, index);
    }
    return s;
}

// Fills the same panes as SubCellsStatusTexts, with the message pane showing the width under the
// mouse beside the column's width.
std::array<Qz_WString, 6> SubCellsResizingTexts(int column, int width, int mouseWidth)
{
    std::array<Qz_WString, 6> panes;
    panes[0] = Text(L"Col: %d", column);
    panes[2] = Text(L"Width: %d", width);
    panes[5] = Text(L"resizing width: %d", mouseWidth);
    return panes;
}
