// The selection tests and the editing commands of the layout.
#include "QzGridCtseEditor.h"

#include <algorithm>

namespace {
// Answers which commands the current selection allows and carries those commands out on the form.
// The selection tests translate between grid positions and band items, then check whole rows,
// rectangles and fixed sides. A command collects its changes in m_pending and closes them with
// CommitUndoStep, so that they form one step. Afterwards it tells the owner to redraw or that the
// selection moved. Add and Insert work by pasting a blank copy of the selection, and SameWidth
// relies on a width stored beforehand by PrepareSameWidth.
const int kCutCommand = 32792, kDeleteCommand = 32778, kAddCommand = 32779, kInsertCommand = 32777;
}  // namespace

QzGridCtseEditor::QzGridCtseEditor(QzGridCtseOwner* owner, QzGridClipboardPort* clipboard)
    : m_owner(owner), m_clipboard(clipboard)
{
}

QzGridCtseEditor::~QzGridCtseEditor() {}

// The place and spans are saved before SetDefault and written back after it, so the blank cell
// still covers the same grid area and only its other attributes are reset.
void QzGridCtseEditor::MakeBlank(Qz_GridCell& cell)
{
    const int col = cell.col, colspan = cell.colspan, row = cell.row, rowspan = cell.rowspan;
    cell.SetDefault();
    cell.col = col;
    cell.colspan = colspan;
    cell.row = row;
    cell.rowspan = rowspan;
}

// ---------------------------------------------------------------------------
// Grid positions and selection tests
// ---------------------------------------------------------------------------

int QzGridCtseEditor::GridPosToItem(int row, int col, int& band, int& index) const
{
    if (!m_form || !m_form->HitTest(row, col, band, index)) return 0;
    // Grid column 0 stands for the band itself rather than a cell, which index -1 expresses. Cells
    // therefore start at grid column 1: a cell with col 0 is found at grid column 1.
    if (band != GB_COLUMNS && col == 0) index = -1;
    return 1;
}

int QzGridCtseEditor::ItemToGridPos(int band, int index, int& col, int& row) const
{
    return m_form ? m_form->GetItemPosition(band, index, col, row) : 0;
}

// Tests each grid position of the row instead of the cells stored for it, so a cell merged down
// from an earlier row counts too. One unselected or unresolved position is enough for 0.
int QzGridCtseEditor::IsRowSelected(int band, int index) const
{
    int col, row;
    if (!ItemToGridPos(band, index, col, row)) return 0;
    for (int c = 1; c <= m_form->GetColumnCount(); ++c) {
        int b, i;
        if (!GridPosToItem(row, c, b, i) || !m_form->IsSelected(b, i)) return 0;
    }
    return 1;
}

// The fixed side of a cell's columns; -1 when they differ.
int QzGridCtseEditor::CellFixSide(const Qz_GridCell& cell) const
{
    // Side -1 doubles as "none seen yet", so the first column sets the side and later ones must
    // match it. A missing column also gives -1, which BandFixSide treats as a refusal.
    int side = -1;
    for (int c = cell.col; c < cell.col + cell.colspan; ++c) {
        const Qz_GridUnit* u = m_form->GetColumn(c);
        if (!u) return -1;
        if (side >= 0 && u->fix != side) return -1;
        side = u->fix;
    }
    return side;
}

// Whether the cells lie in columns of one fixed side, which goes to side
// (-1 for no cells).
int QzGridCtseEditor::BandFixSide(int band, const std::vector<int>& cells, int& side) const
{
    // No cells counts as success with side -1, so a caller that needs a selection must check side
    // as well. On a return of 0, side may hold the value of the cells already passed and must not
    // be used.
    side = -1;
    for (int i : cells) {
        const int s = CellFixSide(*m_form->GetCell(band, i));
        if (s < 0 || (side >= 0 && s != side)) return 0;
        side = s;
    }
    return 1;
}

namespace {
// The indexes come out in ascending order, and a band without a cell list gives an empty result.
std::vector<int> SelectedCells(const QzGridCtseForm& f, int band)
{
    std::vector<int> out;
    const Qz_GridCellList* cells = f.GetBandCells(band);
    for (int i = 0; cells && i < cells->Count(); ++i)
        if (f.IsSelected(band, i)) out.push_back(i);
    return out;
}
}  // namespace

// Bands without selected cells report side -1 and are skipped. With body cells on side 1 and
// summary cells on side 2 the result is 0; with nothing selected side stays -1 and the result is 0
// too.
int QzGridCtseEditor::IsSingleFixGroup() const
{
    if (!m_form) return 0;
    int side = -1;
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        int s;
        if (!BandFixSide(b, SelectedCells(*m_form, b), s)) return 0;
        if (s >= 0 && side >= 0 && s != side) return 0;
        if (s >= 0) side = s;
    }
    return side >= 0;
}

// Counts the bands that hold a selected cell, so selected columns alone give 0.
int QzGridCtseEditor::IsSingleBand() const
{
    if (!m_form) return 0;
    int bands = 0;
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b)
        if (!SelectedCells(*m_form, b).empty()) ++bands;
    return bands == 1;
}

// Builds the bounding box of the selected cells in grid positions and then requires every position
// inside it to hit a selected cell of the same band. Two cells that touch only at a corner span a
// box of four positions, two of them unselected, and so fail.
int QzGridCtseEditor::IsRectangleSelection() const
{
    if (!m_form) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    if (band < GB_HEAD || band > GB_SUMMARY || m_form->GetSelectedCount() < 2 || m_form->GetMultiBand()) return 0;
    const std::vector<int> cells = SelectedCells(*m_form, band);
    if (cells.empty()) return 0;
    const int first = m_form->GetBandFirstRow(band);
    int c0 = 1 << 30, r0 = 1 << 30, c1 = -1, r1 = -1;
    for (int i : cells) {
        const Qz_GridCell* c = m_form->GetCell(band, i);
        // The shift by one for grid column 0 applies to both edges. A cell with col 1 and colspan
        // 2 covers grid columns 2 to 3: the left edge is 1 + 1, and the right edge is 1 + 2
        // because the shift cancels the usual minus one.
        c0 = std::min(c0, c->col + 1);
        c1 = std::max(c1, c->col + c->colspan);
        r0 = std::min(r0, first + c->row);
        r1 = std::max(r1, first + c->row + c->rowspan - 1);
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            int b, i;
            if (!GridPosToItem(r, c, b, i) || b != band || !m_form->IsSelected(b, i)) return 0;
        }
    return 1;
}

// Looks at the two ends of the range, not at what lies between them. It uses m_form unchecked, so
// callers test it first, as Copy and Cut do.
int QzGridCtseEditor::WholeRowsOrBands() const
{
    int ab, ai, eb, ei;
    m_form->GetAnchor(ab, ai);
    m_form->GetRangeEnd(eb, ei);
    if (m_form->IsBandSelected(ab) && m_form->IsBandSelected(eb)) return 1;
    return IsRowSelected(ab, ai) && IsRowSelected(eb, ei);
}

// The cheap single-item case comes first, then the rectangle. A selection that is neither still
// passes when it is anchored in the columns, runs between selected bands, or has its anchor row
// fully selected.
int QzGridCtseEditor::CanEditRows() const
{
    if (!m_form || m_subCellMode) return 0;
    const int count = m_form->GetSelectedCount();
    if (count == 1) return 1;
    if (count >= 2 && IsRectangleSelection()) return 1;
    int ab, ai, eb, ei;
    m_form->GetAnchor(ab, ai);
    m_form->GetRangeEnd(eb, ei);
    if (ab == GB_COLUMNS) return 1;
    if (m_form->IsBandSelected(ab) && m_form->IsBandSelected(eb)) return 1;
    return IsRowSelected(ab, ai);
}

int QzGridCtseEditor::CanCut() const { return !m_subCellMode && CanEditRows(); }

// One of the two is enough, because a blank copy can be made of columns within one fixed side or
// of rows within one band. PasteBlankAtSelection applies the same pair of tests.
int QzGridCtseEditor::CanAddInsert() const
{
    return m_form && !m_subCellMode && (IsSingleFixGroup() || IsSingleBand());
}

// Beyond being a rectangle, the cells must lie in columns of one fixed side, so a merged cell
// cannot straddle the border between fixed and scrolling columns.
int QzGridCtseEditor::CanMerge() const
{
    if (!m_form || m_form->GetSelectedCount() < 2 || m_form->GetMultiBand() || !IsRectangleSelection()) return 0;
    for (int b = GB_SUMMARY; b >= GB_HEAD; --b) {
        const std::vector<int> cells = SelectedCells(*m_form, b);
        if (cells.empty()) continue;
        int side;
        return BandFixSide(b, cells, side);
    }
    return 0;
}

// Must run before each SameWidth, which uses m_sameWidth and then resets it to 0. The width comes
// from the anchor column, or from column 0 when the anchor index is negative; with an anchor width
// of 120, all selected columns later become 120. Fewer than two selected columns give 0.
int QzGridCtseEditor::PrepareSameWidth()
{
    if (!m_form || m_subCellMode) return 0;
    m_sameWidth = 0;
    int selected = 0;
    for (int i = 0; i < m_form->GetColumnCount(); ++i)
        if (m_form->IsSelected(GB_COLUMNS, i)) ++selected;
    if (selected < 2) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    Qz_WString width;
    m_form->GetColumnProperty(index < 0 ? 0 : index, L"Width", width);
    m_sameWidth = width.ToInteger();
    return 1;
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void QzGridCtseEditor::EmptyClipboardAfterEdit()
{
    if (m_clipboard) m_clipboard->EmptyIfOurs();
}

// A first column gets a fixed position and no cells. Otherwise the new column continues the last
// one on the same fixed side: with the last column at x 128 and width 80, the new one starts at
// 208.
int QzGridCtseEditor::AddColumn()
{
    if (!m_form) return 0;
    int done = 0;
    const int count = m_form->GetColumnCount();
    if (count == 0) {
        Qz_GridUnit u;
        u.width = 80;
        u.x = 48;
        done = m_form->AddColumn(&m_pending, u, 0, 0) >= 0;
    } else {
        const int last = count - 1;
        const Qz_GridUnit former = *m_form->GetColumn(last);
        Qz_GridUnit u;
        u.fix = former.fix;
        u.width = 80;
        u.x = former.x + former.width;
        done = m_form->AddColumn(&m_pending, u, 0, 0) >= 0;
        for (int b = GB_HEAD; done && b <= GB_SUMMARY; ++b) {
            const Qz_GridCellList* cells = m_form->GetBandCells(b);
            for (int i = 0; i < cells->Count(); ++i) {
                const Qz_GridCell* c = cells->GetItem(i);
                // Cells that reach the last column get a neighbour with the same row and rowspan.
                // With three columns, last is 2: a cell with col 1 and colspan 2 ends at 2 and
                // qualifies, while one ending at 1 is passed over.
                if (c->col + c->colspan - 1 < last) continue;
                Qz_GridCell added;
                added.col = count;
                added.row = c->row;
                added.rowspan = c->rowspan;
                // The new cell goes right after its neighbour in the list, and the extra step
                // skips it. Without that step the loop would meet the new cell, which also reaches
                // past last, and add another one for it.
                if (m_form->InsertCell(&m_pending, added, b, i + 1, 0) >= 0) ++i;
            }
        }
    }
    CommitUndoStep();
    if (done) EmptyClipboardAfterEdit();
    int band, index;
    m_form->GetAnchor(band, index);
    if (m_owner) {
        m_owner->Notify(GNC_SELECTION, band, index, -1);
        m_owner->Redraw();
    }
    return done;
}

int QzGridCtseEditor::AddRow(int band)
{
    if (!m_form || band < GB_HEAD || band > GB_SUMMARY) return 0;
    // The row number is read once before the loop; the cells added below all belong to this one
    // new row.
    const int row = m_form->GetRowCount(band);
    for (int c = 0; c < m_form->GetColumnCount(); ++c) {
        Qz_GridCell cell;
        cell.col = c;
        cell.row = row;
        m_form->AddCell(&m_pending, band, cell, 0, 0);
    }
    const int done = CommitUndoStep() >= 0;
    m_form->UpdateRowCounts();
    if (done) EmptyClipboardAfterEdit();
    if (m_owner) m_owner->Redraw();
    return done;
}

// Leaves the row counts, the selection and the anchor as they are; Delete and Cut bring those up
// to date afterwards.
int QzGridCtseEditor::DeleteSelectedColumns()
{
    int band, index;
    m_form->GetAnchor(band, index);
    m_form->RemoveSelectedColumns(&m_pending, 1, band == GB_COLUMNS);
    return CommitUndoStep() >= 0;
}

int QzGridCtseEditor::DeleteSelectedRows()
{
    m_form->RemoveRows(&m_pending, 1);
    const int done = CommitUndoStep() >= 0;
    if (m_owner) m_owner->Redraw();
    return done;
}

// An anchor in the columns deletes columns, and whole bands or a fully selected row delete rows.
// Anything else is ambiguous and goes to the owner; without an owner it counts as cancelled, and
// cancelling returns before anything is touched.
int QzGridCtseEditor::Delete()
{
    if (!m_form) return 0;
    int band, index, endBand, endIndex;
    m_form->GetAnchor(band, index);
    m_form->GetRangeEnd(endBand, endIndex);
    int done = 0;
    if (band == GB_COLUMNS) {
        done = DeleteSelectedColumns();
    } else if ((m_form->IsBandSelected(band) && m_form->IsBandSelected(endBand)) || IsRowSelected(band, index)) {
        done = DeleteSelectedRows();
    } else {
        const int mode = m_owner ? m_owner->ChooseEditMode(kDeleteCommand, 1, 1) : GMC_CANCEL;
        if (mode == GMC_CANCEL) return 0;
        done = mode == GMC_COLUMNS ? DeleteSelectedColumns() : DeleteSelectedRows();
    }
    m_form->UpdateRowCounts();
    m_form->ClearSelection();
    // The old anchor may name an item that has just been removed, so it is replaced by -2, -2, and
    // the owner is told the same values.
    m_form->SetAnchor(-2, -2);
    if (m_owner) {
        m_owner->Notify(GNC_SELECTION, -2, -2, -1);
        m_owner->Redraw();
    }
    if (done) EmptyClipboardAfterEdit();
    return done;
}

int QzGridCtseEditor::SameWidth()
{
    if (!m_form) return 0;
    for (int i = 0; i < m_form->GetColumnCount(); ++i)
        if (m_form->IsSelected(GB_COLUMNS, i)) m_form->SetColumnWidth(&m_pending, i, m_sameWidth, 0);
    m_sameWidth = 0;
    const int done = CommitUndoStep() >= 0;
    int band, index;
    m_form->GetAnchor(band, index);
    if (m_owner) {
        m_owner->Redraw();
        m_owner->Notify(GNC_SELECTION, GB_COLUMNS, index, -1);
    }
    return done;
}

// The clipboard document is written only after the buffer was filled, and the result is true only
// when both steps succeed. Cut depends on this before it deletes.
int QzGridCtseEditor::CopySelection(int kind) { return CopyToBuffer(kind, 0) && WriteClipboardDocument(); }

int QzGridCtseEditor::Copy()
{
    if (!m_form) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    // A column anchor wins over the row test, and a selection that is not made of whole rows or
    // bands is copied as single cells.
    const int kind = band == GB_COLUMNS ? GCK_COLUMNS : WholeRowsOrBands() ? GCK_ROWS : GCK_CELLS;
    return CopySelection(kind);
}

int QzGridCtseEditor::Cut()
{
    if (!m_form) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    // Unlike Copy, there is no cell kind here: a partial selection gives -1, and the owner then
    // chooses between columns and rows.
    int kind = band == GB_COLUMNS ? GCK_COLUMNS : WholeRowsOrBands() ? GCK_ROWS : -1;
    if (kind < 0) {
        const int mode = m_owner ? m_owner->ChooseEditMode(kCutCommand, 1, 1) : GMC_CANCEL;
        if (mode == GMC_CANCEL) return 0;
        kind = mode == GMC_COLUMNS ? GCK_COLUMNS : GCK_ROWS;
    }
    // Nothing is deleted unless the copy reached the clipboard.
    int done = CopySelection(kind);
    // Delete empties the clipboard after its edit, but that call is left out here, since it would
    // throw away the copy just placed there.
    if (done) done = kind == GCK_COLUMNS ? DeleteSelectedColumns() : DeleteSelectedRows();
    if (done) {
        m_form->UpdateRowCounts();
        m_form->SetAnchor(-2, -2);
    }
    m_form->ClearSelection();
    m_form->GetAnchor(band, index);
    if (m_owner) {
        m_owner->Notify(GNC_SELECTION, band, index, -1);
        m_owner->Redraw();
    }
    return done;
}

// Fills the buffer with a blank copy and pastes it before or after the selection, without writing
// it to the clipboard. If the copy fails, it returns before any paste or redraw.
int QzGridCtseEditor::PasteFromBlankCopy(int kind, int before)
{
    if (!CopyToBuffer(kind, 1)) return 0;
    int done;
    if (kind == GCK_COLUMNS) {
        done = before ? PasteColumnsBefore(1) : PasteColumnsAfter(0, 1);
        if (before) m_form->LayoutColumns(m_componentWidth);
    } else {
        done = before ? PasteRowsBefore(1) : AppendBufferRows(0, 1);
    }
    if (done) EmptyClipboardAfterEdit();
    if (m_owner) m_owner->Redraw();
    return done;
}

int QzGridCtseEditor::Add()
{
    return PasteBlankAtSelection(kAddCommand, 0);
}

int QzGridCtseEditor::Insert()
{
    return PasteBlankAtSelection(kInsertCommand, 1);
}

// Add (before 0) and Insert (before 1): a blank copy of columns or rows
// placed at the selection; a selection that can be either asks the owner.
int QzGridCtseEditor::PasteBlankAtSelection(int command, int before)
{
    if (!m_form) return 0;
    int band, index, endBand, endIndex;
    m_form->GetAnchor(band, index);
    m_form->GetRangeEnd(endBand, endIndex);
    if (band == GB_COLUMNS) return PasteFromBlankCopy(GCK_COLUMNS, before);
    if (m_form->IsBandSelected(band) && m_form->IsBandSelected(endBand)) return PasteFromBlankCopy(GCK_ROWS, before);
    // The two flags both decide whether the command is possible and tell the owner which choices
    // fit. Cells of one band spread over two fixed sides give 0 and 1, so rows fit but columns do
    // not.
    const int fixGroup = IsSingleFixGroup(), oneBand = IsSingleBand();
    if (!fixGroup && !oneBand) return 0;
    const int mode = m_owner ? m_owner->ChooseEditMode(command, fixGroup, oneBand) : GMC_CANCEL;
    if (mode == GMC_CANCEL) return 0;
    return PasteFromBlankCopy(mode == GMC_COLUMNS ? GCK_COLUMNS : GCK_ROWS, before);
}

// ---------------------------------------------------------------------------
// Property edits of the selection
// ---------------------------------------------------------------------------

int QzGridCtseEditor::GetColumnsProperty(const wchar_t* name, Qz_WString& text) const
{
    if (!m_form) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    if (band != GB_COLUMNS) return 0;
    int found = 0;
    for (int i = 0; i < m_form->GetColumnCount(); ++i) {
        if (!m_form->IsSelected(GB_COLUMNS, i)) continue;
        Qz_WString value;
        if (!m_form->GetColumnProperty(i, name, value)) return 0;
        // Until found is set, text still holds whatever the caller passed in, so the first value
        // must not be compared with it.
        if (found && value != text) {
            text.Empty();
            return 0;
        }
        text = value;
        found = 1;
    }
    return found;
}

namespace {
// The bands that a cell property edit covers.
std::vector<int> EditBands(const QzGridCtseForm& f)
{
    int band, index;
    f.GetAnchor(band, index);
    if (band < GB_HEAD || band > GB_SUMMARY) return {};
    // A multi-band selection is edited in body and summary together, but an anchor in the head
    // keeps the edit to the head.
    if (f.GetMultiBand() && band != GB_HEAD) return {GB_BODY, GB_SUMMARY};
    return {band};
}
}  // namespace

// The comparison carries on across the bands of EditBands, so a body value and a summary value
// that differ also count as mixed: the text is emptied and the result is 0.
int QzGridCtseEditor::GetCellsProperty(const wchar_t* name, Qz_WString& text) const
{
    if (!m_form) return 0;
    int found = 0;
    for (int b : EditBands(*m_form))
        for (int i : SelectedCells(*m_form, b)) {
            Qz_WString value;
            if (!m_form->GetCellProperty(b, i, name, value)) return 0;
            if (found && value != text) {
                text.Empty();
                return 0;
            }
            text = value;
            found = 1;
        }
    return found;
}

int QzGridCtseEditor::SetColumnsProperty(const wchar_t* name, const wchar_t* value)
{
    if (!m_form) return 0;
    int band, index;
    m_form->GetAnchor(band, index);
    if (band != GB_COLUMNS) return 0;
    const Qz_WString n(name), v(value);
    const int count = m_form->GetColumnCount();
    // Columns fixed to a side must form an unbroken run from that edge. Both checks finish before
    // the first change is recorded, so a refusal leaves the form and m_pending untouched. Other
    // values of Fix skip the checks.
    if (n.CompareNoCase(L"Fix") == 0 && (v.CompareNoCase(L"Left") == 0 || v.CompareNoCase(L"Right") == 0)) {
        const int left = v.CompareNoCase(L"Left") == 0;
        const int edge = left ? 0 : count - 1;
        if (!m_form->IsSelected(GB_COLUMNS, edge)) {
            if (m_owner)
                m_owner->ShowInformation(left ? L"If the FIX value is \"left\", you have to select the cells from the most left cell."
                                              : L"If the FIX value is \"right\", you have to select the cells from the most right cell.");
            return 0;
        }
        for (int k = 1; k < count; ++k) {
            // Walks inward from the edge, with before as the neighbour nearer to it. For Left with
            // columns 0, 1 and 3 selected, i = 3 finds column 2 unselected and the edit is
            // refused. For Right with five columns, the first pair is i = 3 and before = 4.
            const int i = left ? k : count - 1 - k, before = left ? k - 1 : count - k;
            if (m_form->IsSelected(GB_COLUMNS, i) && !m_form->IsSelected(GB_COLUMNS, before)) {
                if (m_owner) m_owner->ShowInformation(L"Cannot change their FIX value if the selected cells are not continuous.");
                return 0;
            }
        }
    }
    int changed = 0;
    for (int i = 0; i < count; ++i)
        if (m_form->IsSelected(GB_COLUMNS, i) && m_form->SetColumnProperty(&m_pending, i, name, value, 0)) changed = 1;
    CommitUndoStep();
    if (n.CompareNoCase(L"Width") == 0 && m_owner) m_owner->Redraw();
    return changed;
}

// Writes to the same bands and cells that GetCellsProperty reads. One changed cell is enough for
// the commit and redraw; if none changed, neither happens.
int QzGridCtseEditor::SetCellsProperty(const wchar_t* name, const wchar_t* value)
{
    if (!m_form) return 0;
    int changed = 0;
    for (int b : EditBands(*m_form))
        for (int i : SelectedCells(*m_form, b))
            if (m_form->SetCellProperty(&m_pending, b, i, name, value, 0)) changed = 1;
    if (changed) {
        CommitUndoStep();
        if (m_owner) m_owner->Redraw();
    }
    return changed;
}
