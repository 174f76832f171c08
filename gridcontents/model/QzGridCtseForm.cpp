// The format's columns, cells, row counts, geometry and the removal of
// columns and rows.
#include "QzGridCtseForm.h"

#include <algorithm>
#include <climits>

namespace {
// Indexed by a column's fix value, so the order of the words must follow QZ_GRIDFIX_NONE,
// QZ_GRIDFIX_LEFT and QZ_GRIDFIX_RIGHT.
const wchar_t* const kSideWords[] = {L"None", L"Left", L"Right"};

// Counts the entries in the half-open range from..to, with to itself left out: {1, 3, 4} with from
// 2 and to 4 gives 1. A value listed twice counts twice, so the removal code needs lists without
// duplicates.
int CountIn(const std::vector<int>& list, int from, int to)
{
    int n = 0;
    for (int v : list)
        if (v >= from && v < to) ++n;
    return n;
}
}  // namespace

QzGridCtseForm::QzGridCtseForm(Qz_Component* component) : m_component(component)
{
    Reset();
    m_anchorIndex = m_anchorBand = m_endIndex = m_endBand = -2;
    // Reset leaves m_selRect alone, so its starting values are set here.
    for (int& v : m_selRect) v = -2;
}

QzGridCtseForm::~QzGridCtseForm() { Reset(); }

// Empties the format but keeps its id, its component and m_selRect.
void QzGridCtseForm::Reset()
{
    m_columns.ClearAll();
    for (Qz_GridCellList& b : m_bands) b.Clear();
    m_rows[0] = m_rows[1] = m_rows[2] = 0;
    m_scrollX = m_scrollY = 0;
    m_steps[0] = m_steps[2] = 80;
    m_steps[1] = m_steps[3] = 17;
    // A flag list begins with one extra entry, so the flag of item i sits at i + 1. Adding,
    // inserting and deleting items must keep the two lists in step.
    for (Qz_IntList& f : m_flags) {
        f.Clear();
        f.Add(0);
    }
    m_selCount = 0;
    m_anchorIndex = m_anchorBand = m_endIndex = m_endBand = -2;
    m_multiBand = 0;
    m_unread.clear();
    m_readColumns = false;
}

// Columns and cells are appended while the flag lists are overwritten, so the target has to be
// empty. Copying 3 columns into a format that holds 2 would give 5 columns with flags for 3.
void QzGridCtseForm::CopyFrom(const QzGridCtseForm& other)
{
    m_id = other.m_id;
    for (int i = 0; i < other.m_columns.Count(); ++i) m_columns.Add(*other.m_columns.GetItem(i));
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < other.m_bands[b].Count(); ++i) m_bands[b].Add(*other.m_bands[b].GetItem(i));
    for (int i = 0; i < 4; ++i) m_flags[i] = other.m_flags[i];
    std::copy(other.m_rows, other.m_rows + 3, m_rows);
    m_scrollX = other.m_scrollX;
    m_scrollY = other.m_scrollY;
    std::copy(other.m_steps, other.m_steps + 4, m_steps);
    m_anchorIndex = other.m_anchorIndex;
    m_anchorBand = other.m_anchorBand;
    m_multiBand = other.m_multiBand;
    m_endIndex = other.m_endIndex;
    m_endBand = other.m_endBand;
    m_selCount = other.m_selCount;
    std::copy(other.m_selRect, other.m_selRect + 4, m_selRect);
    m_component = other.m_component;
    m_readColumns = other.m_readColumns;
    m_unread = other.m_unread;
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

int QzGridCtseForm::AddNewColumn(qgcUndoItem* undo, int flag, int noUndo)
{
    return AddColumn(undo, Qz_GridUnit(), flag, noUndo);
}

int QzGridCtseForm::AddColumn(qgcUndoItem* undo, const Qz_GridUnit& column, int flag, int noUndo)
{
    int i = m_columns.Add(column);
    if (i < 0) return i;
    m_flags[GB_COLUMNS].Add(flag);
    if (Undoing(undo, noUndo)) undo->AddIndexAction(GUA_COLUMN_ADDED, i);
    return i;
}

int QzGridCtseForm::InsertColumn(qgcUndoItem* undo, const Qz_GridUnit& column, int index, int flag)
{
    // A negative index is refused here with -1; appending is the job of AddColumn.
    if (index < 0) return -1;
    int i = m_columns.Add(column, index);
    // The flag follows the position that Add returned, not the one asked for, so that flag and
    // column stay paired.
    m_flags[GB_COLUMNS].Insert(i + 1, flag);
    if (undo) undo->AddIndexAction(GUA_COLUMN_INSERTED, i);
    return i;
}

// Returns the number of columns left, not a success flag; an index without a column changes
// nothing and gives the same kind of result.
int QzGridCtseForm::DeleteColumn(qgcUndoItem* undo, int index)
{
    const Qz_GridUnit* column = m_columns.GetItem(index);
    if (column) {
        if (undo) {
            Qz_DOMElement e;
            // The record has to be made before the delete, because column points into the list.
            WriteColumnXml(e, *column);
            if (undo->AddIndexXmlAction(GUA_COLUMN_DELETED, index, e) >= 0)
                undo->GetElement(undo->GetCount() - 1)->AddChildElement(ColumnReadFormElement(*column));
        }
        m_columns.Delete(index);
        m_flags[GB_COLUMNS].Delete(index + 1);
    }
    return m_columns.Count();
}

// A cell that would straddle the border of a fixed area blocks the change.
int QzGridCtseForm::ColumnFixBlocked(int index, int from, int to) const
{
    // In these cases the new border lies behind the column, so a cell that starts in it with a
    // colspan of 2 would cross it. Otherwise the border lies in front: for column 3, a cell at col
    // 2 with colspan 2 reaches 4 and blocks the change.
    bool leavesRightOrJoinsLeft = (from == QZ_GRIDFIX_RIGHT) || (to == QZ_GRIDFIX_LEFT);
    for (const Qz_GridCellList& band : m_bands)
        for (int i = 0; i < band.Count(); ++i) {
            const Qz_GridCell* c = band.GetItem(i);
            if (leavesRightOrJoinsLeft) {
                if (c->col == index && c->colspan > 1) return 1;
            } else if (c->col < index && c->col + c->colspan > index) {
                return 1;
            }
        }
    return 0;
}

// Changes the fix of a whole run of columns, starting at index, so that left-fixed columns stay
// together at the left end and right-fixed ones at the right end. With four unfixed columns,
// fixing column 2 to the left changes 2, 1 and 0. Undo needs just the far end of the run: setting
// column 0 back to None walks up again over 0, 1 and 2 and stops at 3.
void QzGridCtseForm::WalkColumnFix(qgcUndoItem* undo, int index, int from, int to, int noUndo)
{
    // Fixing left and releasing from the right walk towards column 0; fixing right and releasing
    // from the left walk towards the last column.
    const int step = (to == QZ_GRIDFIX_LEFT || (to == QZ_GRIDFIX_NONE && from == QZ_GRIDFIX_RIGHT)) ? -1 : 1;
    int lastChanged = -1, lastChangedFormer = 0, lastFormer = -1;
    // Set when the walk goes from one fixed side straight to the other. It then crosses columns of
    // the former side and after them unfixed ones, and undo has to tell the two groups apart.
    const int formerKept = (from == QZ_GRIDFIX_LEFT && to == QZ_GRIDFIX_RIGHT)   ? QZ_GRIDFIX_LEFT
                           : (from == QZ_GRIDFIX_RIGHT && to == QZ_GRIDFIX_LEFT) ? QZ_GRIDFIX_RIGHT
                                                                                 : -1;
    for (int i = index; i >= 0 && i < m_columns.Count(); i += step) {
        Qz_GridUnit* c = m_columns.GetItem(i);
        // Releasing stops at the first column that is not on the former side; fixing stops at the
        // first one already on the wanted side.
        if (to == QZ_GRIDFIX_NONE ? c->fix != from : c->fix == to) break;
        if (c->fix == formerKept) lastFormer = i;
        lastChanged = i;
        lastChangedFormer = c->fix;
        c->fix = to;
    }
    if (!Undoing(undo, noUndo) || lastChanged < 0) return;
    // A walk across from one fixed side to the other that changed only
    // columns of the former side is taken back by their former side alone:
    // a "None" for the same column, applied after it, would unfix them.
    if (formerKept < 0 || lastChanged == lastFormer) {
        undo->AddPropertyAction(GUA_COLUMN_PROPERTY, lastChanged, L"fix", kSideWords[lastChangedFormer]);
    } else {
        // Take Left, Left, None, None, Right with column 1 fixed to the right: 1, 2 and 3 change,
        // lastChanged is 3 and lastFormer is 1. None for column 3 releases the run and Left for
        // column 1 restores its former side, which gives the starting state again.
        undo->AddPropertyAction(GUA_COLUMN_PROPERTY, lastChanged, L"fix", L"None");
        undo->AddPropertyAction(GUA_COLUMN_PROPERTY, lastFormer, L"fix", kSideWords[formerKept]);
    }
}

// Returns 0 without a change when the column is missing, the side is out of range or already set,
// or a cell blocks the move.
int QzGridCtseForm::SetColumnFix(qgcUndoItem* undo, int index, int side, int noUndo)
{
    const Qz_GridUnit* c = m_columns.GetItem(index);
    if (!c || side < QZ_GRIDFIX_NONE || side > QZ_GRIDFIX_RIGHT || c->fix == side) return 0;
    if (ColumnFixBlocked(index, c->fix, side)) return 0;
    WalkColumnFix(undo, index, c->fix, side, noUndo);
    return 1;
}

// Takes the side as the word stored in an undo record. Unlike SetColumnFix it does not ask
// ColumnFixBlocked, so cells cannot stop the restoring walk. A word it does not know gives 0.
int QzGridCtseForm::RestoreColumnFix(qgcUndoItem* undo, int index, const wchar_t* side)
{
    const Qz_GridUnit* c = m_columns.GetItem(index);
    const Qz_WString t(side);
    const int to = t.CompareNoCase(L"None") == 0                                 ? QZ_GRIDFIX_NONE
                   : t.CompareNoCase(L"Left") == 0 || t.CompareNoCase(L"True") == 0 ? QZ_GRIDFIX_LEFT
                   : t.CompareNoCase(L"Right") == 0                              ? QZ_GRIDFIX_RIGHT
                                                                                 : -1;
    if (!c || to < 0 || c->fix == to) return 0;
    WalkColumnFix(undo, index, c->fix, to, 0);
    return 1;
}

int QzGridCtseForm::SetColumnWidth(qgcUndoItem* undo, int index, int width, int noUndo)
{
    Qz_GridUnit* c = m_columns.GetItem(index);
    if (!c || c->width == width) return 0;
    if (Undoing(undo, noUndo)) undo->AddPropertyAction(GUA_COLUMN_PROPERTY, index, L"width", QzGridNumberText(c->width));
    const int diff = width - c->width;
    c->width = width;
    // Later columns keep their distance to this one: widening it from 80 to 100 moves them by 20.
    for (int i = index + 1; i < m_columns.Count(); ++i) m_columns.GetItem(i)->x += diff;
    return 1;
}

// Returns 0 for an unknown name or word, but also when the value is already set, so 0 does not
// always mean bad input.
int QzGridCtseForm::SetColumnProperty(qgcUndoItem* undo, int index, const wchar_t* name, const wchar_t* text,
                                      int noUndo)
{
    if (!m_columns.GetItem(index)) return 0;
    Qz_WString n(name), t(text);
    // With "style", a text other than "fix" releases the column, the empty text included.
    if (n.CompareNoCase(L"style") == 0)
        return SetColumnFix(undo, index, t.CompareNoCase(L"fix") == 0 ? QZ_GRIDFIX_LEFT : QZ_GRIDFIX_NONE, noUndo);
    if (n.CompareNoCase(L"fix") == 0) {
        if (t.CompareNoCase(L"None") == 0) return SetColumnFix(undo, index, QZ_GRIDFIX_NONE, noUndo);
        if (t.CompareNoCase(L"Left") == 0 || t.CompareNoCase(L"True") == 0)
            return SetColumnFix(undo, index, QZ_GRIDFIX_LEFT, noUndo);
        if (t.CompareNoCase(L"Right") == 0) return SetColumnFix(undo, index, QZ_GRIDFIX_RIGHT, noUndo);
        return 0;
    }
    if (n.CompareNoCase(L"width") == 0) return SetColumnWidth(undo, index, t.ToInteger(), noUndo);
    return 0;
}

int QzGridCtseForm::GetColumnProperty(int index, const wchar_t* name, Qz_WString& text) const
{
    const Qz_GridUnit* c = m_columns.GetItem(index);
    if (!c) return 0;
    Qz_WString n(name);
    if (n.CompareNoCase(L"style") == 0) text = c->fix != QZ_GRIDFIX_NONE ? L"fix" : L"";
    else if (n.CompareNoCase(L"fix") == 0) text = kSideWords[c->fix];
    else if (n.CompareNoCase(L"width") == 0) text = QzGridNumberText(c->width);
    else return 0;
    return 1;
}

int QzGridCtseForm::AddColumnFromXml(qgcUndoItem* undo, const Qz_DOMElement& col, int flag, int noUndo)
{
    // The added column is the one thing recorded; its attributes are set without undo, since
    // taking back the addition removes them too.
    int i = AddNewColumn(undo, flag, noUndo);
    if (i >= 0) SetColumnFromXml(i, col);
    return i;
}

// Applies the attributes in their order without undo. A "fix" attribute runs through SetColumnFix
// and so can change neighbouring columns as well: Left on column 2 also fixes unfixed columns 1
// and 0.
void QzGridCtseForm::SetColumnFromXml(int index, const Qz_DOMElement& col)
{
    for (int a = 0; a < col.GetAttrCount(); ++a) {
        const Qz_NamedStr* attr = const_cast<Qz_DOMElement&>(col).GetAttrItem(a);
        if (attr) SetColumnProperty(nullptr, index, attr->GetName(), attr->GetValue(), 1);
    }
    Qz_GridUnit* column = m_columns.GetItem(index);
    if (!column) return;
    // All attributes are kept as read, including those SetColumnProperty does not know, so they
    // are not lost with the call above.
    auto read = std::make_shared<Qz_GridAttrList>();
    for (int a = 0; a < col.GetAttrCount(); ++a)
        if (const Qz_NamedStr* attr = const_cast<Qz_DOMElement&>(col).GetAttrItem(a))
            read->emplace_back(attr->GetName(), attr->GetValue());
    column->source = read;
}

Qz_DOMElement QzGridCtseForm::ColumnReadFormElement(const Qz_GridUnit& column)
{
    Qz_DOMElement e;
    e.SetType(QZ_NODE_EMPTY);
    // The tag tells a column that was read without attributes ("read", empty) from one that was
    // not read from XML ("new").
    e.SetTag(column.source ? L"read" : L"new");
    if (column.source)
        for (const auto& a : *column.source) e.AddAttrItem(a.first, a.second);
    return e;
}

int QzGridCtseForm::RestoreColumnReadForm(int index, const Qz_DOMElement& undoElement)
{
    Qz_GridUnit* column = m_columns.GetItem(index);
    // Child 1 is the element DeleteColumn added behind the column's own XML; a record without it
    // leaves the column as it is.
    const Qz_DOMElement* read = undoElement.GetChildElementCount() > 1 ? undoElement.GetChildElement(1) : nullptr;
    if (!column || !read) return 0;
    if (read->GetTag().CompareNoCase(L"new") == 0) {
        column->source.reset();
        return 1;
    }
    if (read->GetTag().CompareNoCase(L"read") != 0) return 0;
    auto attrs = std::make_shared<Qz_GridAttrList>();
    Qz_DOMElement& r = const_cast<Qz_DOMElement&>(*read);
    for (int a = 0; a < r.GetAttrCount(); ++a)
        if (const Qz_NamedStr* attr = r.GetAttrItem(a)) attrs->emplace_back(attr->GetName(), attr->GetValue());
    column->source = attrs;
    return 1;
}

// Places columns from the left up to the first right-fixed one, then the rest backwards from the
// right edge. With widths 100, 80 and a right-fixed 60 in a width of 400, x becomes 48, 148 and
// 444 - 60 = 384. A negative width means no right edge, and all columns flow from the left.
void QzGridCtseForm::LayoutColumns(int width)
{
    int x = 48, firstRight = m_columns.Count();
    for (int i = 0; i < m_columns.Count(); ++i) {
        Qz_GridUnit* c = m_columns.GetItem(i);
        if (width >= 0 && c->fix == QZ_GRIDFIX_RIGHT) {
            firstRight = i;
            break;
        }
        c->x = x;
        x += c->width;
    }
    int edge = width + 44;
    // Without right-fixed columns firstRight is the column count, and this loop does not run.
    for (int i = m_columns.Count() - 1; i >= firstRight; --i) {
        Qz_GridUnit* c = m_columns.GetItem(i);
        c->x = edge - c->width;
        edge = c->x;
    }
}

void QzGridCtseForm::AdjustCellsForRemovedColumns(qgcUndoItem* undo, int band, const std::vector<int>& columns)
{
    Qz_GridCellList& cells = m_bands[band - 1];
    for (int i = 0; i < cells.Count();) {
        // A copy, because the calls below change or delete the cell while the former col and
        // colspan are still needed.
        const Qz_GridCell c = *cells.GetItem(i);
        const int before = CountIn(columns, INT_MIN, c.col);
        const int inside = CountIn(columns, c.col, c.col + c.colspan);
        // All columns of the cell go, so the cell goes too. The next cell moves into position i,
        // which is why i is not advanced.
        if (inside == c.colspan) {
            DeleteCell(undo, band, i);
            continue;
        }
        // A cell on columns 3 to 5, with columns 1 and 4 removed, has one before and one inside:
        // col becomes 2 and colspan 2.
        if (before > 0) SetCellProperty(undo, band, i, L"col", QzGridNumberText(c.col - before), 0);
        if (inside > 0) SetCellProperty(undo, band, i, L"colspan", QzGridNumberText(c.colspan - inside), 0);
        ++i;
    }
}

// The list must be ascending and free of duplicates, as RemoveSelectedColumns builds it.
int QzGridCtseForm::RemoveColumns(qgcUndoItem* undo, const std::vector<int>& columns)
{
    if (columns.empty()) return 0;
    int removedWidth = 0;
    for (int i = 0; i < m_columns.Count(); ++i) {
        Qz_GridUnit* c = m_columns.GetItem(i);
        // A column moves left by the widths removed before it; its own width is added afterwards
        // and so affects just the columns behind it.
        c->x -= removedWidth;
        if (std::find(columns.begin(), columns.end(), i) != columns.end()) removedWidth += c->width;
    }
    for (int band = GB_HEAD; band <= GB_SUMMARY; ++band) AdjustCellsForRemovedColumns(undo, band, columns);
    // Deleting from the back keeps the smaller indexes in the list valid.
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) DeleteColumn(undo, *it);
    UpdateRowCounts();
    return 1;
}

// Removes the columns that are selected, or with selected 0 those that are not. The test uses the
// column flags, or else the cells: a column then counts as selected as soon as one selected cell
// covers it.
int QzGridCtseForm::RemoveSelectedColumns(qgcUndoItem* undo, int selected, int byColumnFlags)
{
    std::vector<int> list;
    for (int i = 0; i < m_columns.Count(); ++i) {
        if (byColumnFlags) {
            if (IsSelected(GB_COLUMNS, i) == selected) list.push_back(i);
            continue;
        }
        bool anySelected = false;
        for (int row = 1; row <= LastGridRow() && !anySelected; ++row) {
            int band, index;
            // Grid column 0 stands in front of the columns, so column i is hit at i + 1.
            if (HitTest(row, i + 1, band, index) && index >= 0 && IsSelected(band, index)) anySelected = true;
        }
        if (anySelected == (selected != 0)) list.push_back(i);
    }
    return list.empty() ? 0 : RemoveColumns(undo, list);
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

Qz_GridCellList* QzGridCtseForm::GetBandCells(int band)
{
    return band >= GB_HEAD && band <= GB_SUMMARY ? &m_bands[band - 1] : nullptr;
}

const Qz_GridCellList* QzGridCtseForm::GetBandCells(int band) const
{
    return band >= GB_HEAD && band <= GB_SUMMARY ? &m_bands[band - 1] : nullptr;
}

// Only the head, body and summary bands hold cells.
const Qz_GridCell* QzGridCtseForm::GetCell(int band, int index) const
{
    return band >= GB_HEAD && band <= GB_SUMMARY ? m_bands[band - 1].GetItem(index) : nullptr;
}

Qz_GridCell* QzGridCtseForm::GetCellSafe(int band, int index)
{
    return band >= GB_HEAD && band <= GB_SUMMARY ? m_bands[band - 1].GetItem(index) : nullptr;
}

// Flag lists are indexed by the band itself, with the columns at 0, whereas the cell lists in
// m_bands start at the head band and use band - 1.
Qz_IntList* QzGridCtseForm::Flags(int band) { return band >= 0 && band <= 3 ? &m_flags[band] : nullptr; }

const Qz_IntList* QzGridCtseForm::Flags(int band) const { return band >= 0 && band <= 3 ? &m_flags[band] : nullptr; }

int QzGridCtseForm::AddNewCell(qgcUndoItem* undo, int band, int flag, int noUndo)
{
    return AddCell(undo, band, Qz_GridCell(), flag, noUndo);
}

// Returns the new index, or -1 for a band without cells. The row counts are not updated here, so
// UpdateRowCounts has to follow before HitTest can find a cell on a new last row.
int QzGridCtseForm::AddCell(qgcUndoItem* undo, int band, const Qz_GridCell& cell, int flag, int noUndo)
{
    Qz_GridCellList* cells = GetBandCells(band);
    if (!cells) return -1;
    int i = cells->Add(cell);
    if (i < 0) return i;
    m_flags[band].Add(flag);
    if (Undoing(undo, noUndo)) undo->AddBandIndexAction(GUA_CELL_ADDED, band, i);
    return i;
}

int QzGridCtseForm::InsertCell(qgcUndoItem* undo, const Qz_GridCell& cell, int band, int index, int flag)
{
    Qz_GridCellList* cells = GetBandCells(band);
    if (!cells) return -1;
    int i = cells->Insert(index, cell);
    if (i < 0) return i;
    m_flags[band].Insert(i + 1, flag);
    if (undo) undo->AddBandIndexAction(GUA_CELL_INSERTED, band, i);
    return i;
}

// Returns the number of cells left in the band, or -1 when the band holds no cells.
int QzGridCtseForm::DeleteCell(qgcUndoItem* undo, int band, int index)
{
    Qz_GridCellList* cells = GetBandCells(band);
    if (!cells) return -1;
    const Qz_GridCell* cell = cells->GetItem(index);
    if (cell) {
        // Recorded first, because cell points into the list that shrinks on the next line.
        AddCellUndo(undo, GUA_CELL_DELETED, band, index, *cell);
        cells->Delete(index);
        m_flags[band].Delete(index + 1);
    }
    return cells->Count();
}

int QzGridCtseForm::ReplaceCell(qgcUndoItem* undo, int band, int index, const Qz_GridCell& cell)
{
    Qz_GridCellList* cells = GetBandCells(band);
    Qz_GridCell* target = cells ? cells->GetItem(index) : nullptr;
    if (!target) return 0;
    AddCellUndo(undo, GUA_CELL_REPLACED, band, index, *target);
    target->Set(cell);
    return 1;
}

int QzGridCtseForm::ReplaceSubCells(qgcUndoItem* undo, int band, int index, const Qz_GridCellList& subs)
{
    Qz_GridCellList* cells = GetBandCells(band);
    Qz_GridCell* target = cells ? cells->GetItem(index) : nullptr;
    if (!target) return 0;
    AddCellUndo(undo, GUA_SUBCELLS_REPLACED, band, index, *target);
    // The copy is complete before the target's list is overwritten, which matters when subs lies
    // inside the target cell.
    Qz_GridCellList copy(subs);
    target->subCells = copy;
    return 1;
}

// Adds up the widths of the spanned columns. -1 stands for a missing cell or a span that runs past
// the last column, 0 for a colspan below 1.
int QzGridCtseForm::GetCellWidth(int band, int index) const
{
    const Qz_GridCellList* cells = GetBandCells(band);
    const Qz_GridCell* c = cells ? cells->GetItem(index) : nullptr;
    if (!c) return -1;
    if (c->colspan < 1) return 0;
    int width = 0;
    for (int i = c->col; i < c->col + c->colspan; ++i) {
        const Qz_GridUnit* u = m_columns.GetItem(i);
        if (!u) return -1;
        width += u->width;
    }
    return width;
}

int QzGridCtseForm::SetCellWidth(qgcUndoItem* undo, int band, int index, int width)
{
    const int current = GetCellWidth(band, index);
    if (current < 0 || current == width) return 0;
    const Qz_GridCell* c = GetCell(band, index);
    const int last = c->col + c->colspan - 1;
    // The last spanned column takes up the whole difference. A cell over widths 80 and 100 set to
    // 200 gives that column 100 - 180 + 200 = 120, and other cells over it change with it.
    SetColumnWidth(undo, last, m_columns.GetItem(last)->width - current + width, 0);
    return 1;
}

// A band has as many rows as its lowest cell reaches: cells at row 0 with rowspan 2 and row 2 with
// rowspan 1 give 3. Rows below the last cell do not count, and a band without cells has 0.
void QzGridCtseForm::UpdateRowCounts()
{
    for (int b = 0; b < 3; ++b) {
        int rows = 0;
        for (int i = 0; i < m_bands[b].Count(); ++i) {
            const Qz_GridCell* c = m_bands[b].GetItem(i);
            rows = std::max(rows, c->row + c->rowspan);
        }
        m_rows[b] = rows;
    }
}

int QzGridCtseForm::GetRowCount(int band) const
{
    if (band == GB_COLUMNS) return 1;
    if (band >= GB_HEAD && band <= GB_SUMMARY) return m_rows[band - 1];
    // Band -2 asks for the rows of all three cell bands together; the column row is not included.
    if (band == -2) return m_rows[0] + m_rows[1] + m_rows[2];
    return -1;
}

void QzGridCtseForm::EmptyBand(int band)
{
    m_bands[band - 1].Clear();
    m_flags[band].Clear();
    // Puts back the extra first entry that keeps the flag of cell i at i + 1.
    m_flags[band].Add(0);
}

// Works on the body and summary when m_selRect[3] lies beyond the head rows, otherwise on the
// head. With selected 0 the unselected rows go, and so do all cells on the other side of that
// border. The result is 1 even if no row was removed.
int QzGridCtseForm::RemoveRows(qgcUndoItem* undo, int selected)
{
    if (m_selRect[3] > m_rows[0]) {
        if (!selected) EmptyBand(GB_HEAD);
        RemoveBandRows(undo, selected, GB_SUMMARY);
        RemoveBandRows(undo, selected, GB_BODY);
    } else {
        if (!selected) {
            EmptyBand(GB_BODY);
            EmptyBand(GB_SUMMARY);
        }
        RemoveBandRows(undo, selected, GB_HEAD);
    }
    UpdateRowCounts();
    return 1;
}

// Rows of the band (from 0) that hold a selected cell (selected 1) or none
// (selected 0).
void QzGridCtseForm::MarkBandRows(int band, int selected, std::vector<int>& marked) const
{
    // HitTest wants grid rows, while the marked rows count from 0 within the band.
    const int first = GetBandFirstRow(band);
    for (int r = 0; r < m_rows[band - 1]; ++r) {
        bool found = false;
        for (int col = 1; col <= m_columns.Count() && !found; ++col) {
            int b, index;
            found = HitTest(first + r, col, b, index) && b == band && index >= 0 && IsSelected(band, index);
        }
        // A row without cells counts as unselected, so it is marked when selected is 0.
        if (found == (selected != 0)) marked.push_back(r);
    }
}

int QzGridCtseForm::RemoveBandRows(qgcUndoItem* undo, int selected, int band)
{
    if (band < GB_HEAD || band > GB_SUMMARY) return 0;
    std::vector<int> marked;
    MarkBandRows(band, selected, marked);
    if (marked.empty()) return 0;
    Qz_GridCellList& cells = m_bands[band - 1];
    for (int i = 0; i < cells.Count();) {
        const Qz_GridCell c = *cells.GetItem(i);
        const int before = CountIn(marked, INT_MIN, c.row);
        const int inside = CountIn(marked, c.row, c.row + c.rowspan);
        // A cell whose rows are all removed goes as a whole, and i then already points to the next
        // cell.
        if (inside == c.rowspan) {
            DeleteCell(undo, band, i);
            continue;
        }
        if (inside > 0 && c.subCells.Count() > 0) {
            // Sub cells on the removed rows go; those below them move up. The
            // former sub cells are kept in the record, so undo brings them back.
            Qz_GridCellList kept;
            for (int s = 0; s < c.subCells.Count(); ++s) {
                Qz_GridCell sub = *c.subCells.GetItem(s);
                const int top = c.row + sub.row;
                // One removed row under a sub cell is enough to drop it. A rowspan below 1 is
                // treated as one row, as the range would otherwise be empty and match nothing.
                if (CountIn(marked, top, top + std::max(sub.rowspan, 1)) > 0) continue;
                // Sub cell rows count from the top of their cell. For a cell at row 2 with rowspan
                // 3 and rows 0 and 3 removed, a sub cell at row 2 lies on band row 4 and moves up
                // to 1; the cell itself ends at row 1 with rowspan 2.
                sub.row -= CountIn(marked, c.row, top);
                kept.Add(sub);
            }
            ReplaceSubCells(undo, band, i, kept);
        }
        if (before > 0) SetCellProperty(undo, band, i, L"row", QzGridNumberText(c.row - before), 0);
        if (inside > 0) SetCellProperty(undo, band, i, L"rowspan", QzGridNumberText(c.rowspan - inside), 0);
        ++i;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

int QzGridCtseForm::GetBandFirstRow(int band) const
{
    // Grid row 0 belongs to the columns, so the head starts at 1. With 2 head rows and 3 body rows
    // the body starts at 3 and the summary at 6.
    if (band == GB_HEAD) return 1;
    if (band == GB_BODY) return 1 + m_rows[0];
    return 1 + m_rows[0] + m_rows[1];
}

// Finds what lies at a grid position; band and index are set just when the result is 1. A place
// that no cell covers gives 0, and where cells overlap the first in the list wins.
int QzGridCtseForm::HitTest(int gridRow, int gridCol, int& band, int& index) const
{
    if (gridRow < 0 || gridRow > LastGridRow() || gridCol < 0 || gridCol > m_columns.Count()) return 0;
    if (gridRow == 0) {
        band = GB_COLUMNS;
        // Grid column 0 gives index -1 here and -2 in the rows below, so callers test for index >=
        // 0 before using it.
        index = gridCol - 1;
        return 1;
    }
    const int b = gridRow <= m_rows[0] ? GB_HEAD : gridRow > m_rows[0] + m_rows[1] ? GB_SUMMARY : GB_BODY;
    const int row = gridRow - GetBandFirstRow(b);
    if (gridCol == 0) {
        band = b;
        index = -2;
        return 1;
    }
    const Qz_GridCellList& cells = m_bands[b - 1];
    for (int i = 0; i < cells.Count(); ++i) {
        const Qz_GridCell* c = cells.GetItem(i);
        if (gridCol - 1 >= c->col && gridCol - 1 < c->col + c->colspan && row >= c->row && row < c->row + c->rowspan) {
            band = b;
            index = i;
            return 1;
        }
    }
    return 0;
}

// The reverse of HitTest: gives the top left grid position of a cell, even if it spans more. A
// column index is not checked against the column count, and -1 leads back to grid column 0.
int QzGridCtseForm::GetItemPosition(int band, int index, int& gridCol, int& gridRow) const
{
    if (band == GB_COLUMNS) {
        gridRow = 0;
        gridCol = index + 1;
        return 1;
    }
    const Qz_GridCellList* cells = GetBandCells(band);
    const Qz_GridCell* c = cells ? cells->GetItem(index) : nullptr;
    if (!c) return 0;
    gridRow = GetBandFirstRow(band) + c->row;
    gridCol = c->col + 1;
    return 1;
}
