// The format's selection: flags of columns and cells, the anchor, the range
// end and the selection rectangle.
#include "QzGridCtseForm.h"

#include <algorithm>

// Slot 0 of a band's flag list belongs to the band itself and item i has slot i + 1, so index -1
// reads the band's own flag. A band without a flag list counts as not selected.
int QzGridCtseForm::IsSelected(int band, int index) const
{
    const Qz_IntList* f = Flags(band);
    return f ? f->GetItem(index + 1) : 0;
}

int QzGridCtseForm::IsBandSelected(int band) const
{
    // A band of -2 asks about the band that holds the anchor.
    if (band == -2) band = m_anchorBand;
    const Qz_IntList* f = Flags(band);
    return f ? f->GetItem(0) : 0;
}

// Slot 0 is counted too: a band of 3 cells with its own flag and all its cells set gives 4. -1
// tells a band without flags from one with nothing selected.
int QzGridCtseForm::CountSelected(int band) const
{
    const Qz_IntList* f = Flags(band);
    if (!f) return -1;
    int n = 0;
    for (int i = 0; i < f->Count(); ++i)
        if (f->GetItem(i)) ++n;
    return n;
}

int QzGridCtseForm::GetFlagCount(int band) const
{
    const Qz_IntList* f = Flags(band);
    return f ? f->Count() : -1;
}

// On 0 the caller's list is left as it was.
int QzGridCtseForm::GetBandFlags(int band, Qz_IntList& out) const
{
    const Qz_IntList* f = Flags(band);
    if (!f) return 0;
    out = *f;
    return 1;
}

// The flag lists keep their lengths, and the anchor and range end stay, so SelectRange can still
// run afterwards. The -2 in the rectangle means that there is none, which SelectItem tests as
// below 0.
void QzGridCtseForm::ClearSelection()
{
    for (Qz_IntList& f : m_flags)
        for (int i = 0; i < f.Count(); ++i) f.SetAt(i, 0);
    for (int& v : m_selRect) v = -2;
    m_selCount = 0;
    m_multiBand = 0;
}

void QzGridCtseForm::GetSelRect(int r[4]) const { std::copy(m_selRect, m_selRect + 4, r); }

void QzGridCtseForm::SetSelRect(int firstCol, int firstRow, int lastCol, int lastRow)
{
    m_selRect[0] = firstCol;
    m_selRect[1] = firstRow;
    m_selRect[2] = lastCol;
    m_selRect[3] = lastRow;
}

// The grid units of an item: a column its grid column in row 0, a cell its
// columns and rows.
int QzGridCtseForm::ItemArea(int band, int index, int r[4]) const
{
    if (band == GB_COLUMNS) {
        if (!m_columns.GetItem(index)) return 0;
        r[0] = r[2] = index + 1;
        r[1] = r[3] = 0;
        return 1;
    }
    const Qz_GridCellList* cells = GetBandCells(band);
    const Qz_GridCell* c = cells ? cells->GetItem(index) : nullptr;
    if (!c) return 0;
    // Grid columns count from 1 and both ends are included: col 1 with colspan 2 gives columns 2
    // to 3. With the band starting at grid row 4, row 1 and rowspan 2 give rows 5 to 6.
    r[0] = c->col + 1;
    r[2] = c->col + c->colspan;
    r[1] = GetBandFirstRow(band) + c->row;
    r[3] = r[1] + c->rowspan - 1;
    return 1;
}

void QzGridCtseForm::SetRangeEnd(int gridRow, int gridCol) { SetRangeEndAt(gridRow, gridCol); }

// When no item lies at the position, the former range end is kept.
int QzGridCtseForm::SetRangeEndAt(int gridRow, int gridCol)
{
    int band, index;
    if (!HitTest(gridRow, gridCol, band, index)) return 0;
    m_endBand = band;
    m_endIndex = index;
    return 1;
}

int QzGridCtseForm::SelectColumn(int index)
{
    if (!m_columns.GetItem(index)) return 0;
    m_multiBand = 1;
    m_flags[GB_COLUMNS].SetAt(index + 1, 1);
    ++m_selCount;
    // m_bands starts with the head band, hence b - 1, while m_flags also has a list for the
    // columns and is indexed by the band itself. A cell belongs to the column where it starts; one
    // that only spans into it is not flagged.
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b)
        for (int i = 0; i < m_bands[b - 1].Count(); ++i)
            if (m_bands[b - 1].GetItem(i)->col == index) {
                m_flags[b].SetAt(i + 1, 1);
                ++m_selCount;
            }
    return 1;
}

// An index of -1 means the whole band. A headerClick on a column takes the cells starting in it as
// well, and is reset to 0 once handled. Without makeAnchor the anchor and the range end stay where
// they were.
int QzGridCtseForm::SelectItem(int band, int index, int select, int& headerClick, int makeAnchor)
{
    Qz_IntList* flags = Flags(band);
    if (!flags) return 0;
    const int lastRow = LastGridRow(), lastCol = m_columns.Count();
    if (index == -1) {
        if (makeAnchor) {
            m_anchorBand = band;
            m_anchorIndex = -1;
        }
        flags->SetAt(0, select);
        m_selRect[0] = 1;
        m_selRect[2] = lastCol;
        if (band == GB_COLUMNS && select) {
            if (makeAnchor) {
                m_selRect[1] = 0;
                m_selRect[3] = lastRow;
                SetRangeEnd(lastRow, lastCol);
            }
            for (int i = 0; i < lastCol; ++i) SelectColumn(i);
            return 1;
        }
        const Qz_GridCellList* cells = GetBandCells(band);
        const int items = flags->Count() - 1;
        if (makeAnchor && cells && cells->Count() > 0) {
            m_selRect[1] = GetBandFirstRow(band) + cells->GetItem(0)->row;
            m_selRect[3] = GetBandFirstRow(band) + cells->GetItem(cells->Count() - 1)->row;
            m_endBand = band;
            m_endIndex = cells->Count() - 1;
        }
        for (int i = 1; i <= items; ++i) flags->SetAt(i, select);
        if (select) m_selCount += items;
        return 1;
    }
    if (band == GB_COLUMNS && headerClick) {
        const int gc = index + 1;
        if (makeAnchor) {
            SetSelRect(gc, 0, gc, lastRow);
            SetRangeEnd(lastRow, gc);
        } else {
            // Extends from the left edge: with columns 3 to 6, a click on 1 gives 1 to 3 and a
            // click on 5 gives 3 to 5.
            if (gc < m_selRect[0]) {
                m_selRect[2] = m_selRect[0];
                m_selRect[0] = gc;
            } else {
                m_selRect[2] = gc;
            }
            m_selRect[1] = 0;
            m_selRect[3] = lastRow;
        }
        SelectColumn(index);
        if (makeAnchor) {
            m_anchorBand = GB_COLUMNS;
            m_anchorIndex = index;
        }
        headerClick = 0;
        return 1;
    }
    const int was = flags->GetItem(index + 1);
    if (select) {
        // The count moves only when the flag does, so selecting an item again does not count it
        // twice.
        if (!was) ++m_selCount;
        flags->SetAt(index + 1, 1);
        if (makeAnchor) {
            m_anchorBand = band;
            m_anchorIndex = index;
        }
    } else {
        if (was && m_selCount > 0) --m_selCount;
        flags->SetAt(index + 1, 0);
        // Without an anchor SelectRange returns 0.
        if (makeAnchor) m_anchorBand = m_anchorIndex = -2;
    }
    if (!makeAnchor) return 1;
    int area[4];
    if (!ItemArea(band, index, area)) return 1;
    if (m_selCount == 1 || m_selRect[0] < 0) {
        SetSelRect(area[0], area[1], area[2], area[3]);
    } else {
        SetSelRect(std::min(m_selRect[0], area[0]), std::min(m_selRect[1], area[1]), std::max(m_selRect[2], area[0]),
                   std::max(m_selRect[3], area[1]));
    }
    // The rectangle holds the column before the row, but the call takes the row first.
    SetRangeEnd(m_selRect[3], m_selRect[2]);
    return 1;
}

// Each call works out the rectangle anew from anchor and range end and stores it in m_selRect, so
// asking also changes state.
int QzGridCtseForm::IsInRange(int band, int index)
{
    int end[4], anchor[4], item[4];
    if (!ItemArea(m_endBand, m_endIndex, end) || !ItemArea(m_anchorBand, m_anchorIndex, anchor)) return 0;
    if (m_anchorBand == GB_COLUMNS) anchor[3] = end[3];
    SetSelRect(std::min(end[0], anchor[0]), std::min(end[1], anchor[1]), std::max(end[2], anchor[2]),
               std::max(end[3], anchor[3]));
    if (!ItemArea(band, index, item)) return 0;
    // Only the item's top left position decides: a cell over columns 1 to 3 is outside a rectangle
    // that starts at column 2.
    return item[0] >= m_selRect[0] && item[0] <= m_selRect[2] && item[1] >= m_selRect[1] && item[1] <= m_selRect[3];
}

int QzGridCtseForm::SelectRange()
{
    if (m_anchorBand == -2 || m_endBand == -2) return 0;
    if (m_anchorBand == GB_COLUMNS && !SetRangeEndAt(LastGridRow(), m_endIndex + 1)) return 0;
    // Compared after the move above, which may have put the range end in another band.
    if (m_anchorBand != m_endBand) m_multiBand = 1;
    for (int i = 0; i < m_columns.Count(); ++i)
        if (IsInRange(GB_COLUMNS, i)) {
            m_flags[GB_COLUMNS].SetAt(i + 1, 1);
            ++m_selCount;
        }
    // Flags outside the range are not cleared, so an earlier selection remains unless
    // ClearSelection ran first.
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b)
        for (int i = 0; i < m_bands[b - 1].Count(); ++i)
            if (IsInRange(b, i)) {
                m_flags[b].SetAt(i + 1, 1);
                ++m_selCount;
            }
    return 1;
}

const Qz_GridCell* QzGridCtseForm::GetFirstSelectedCell(int band, int* found) const
{
    if (band < GB_HEAD || band > GB_SUMMARY) return nullptr;
    const int first = GetBandFirstRow(band);
    // Walks the grid row by row from the left, so the first cell is the first by place, whatever
    // its index in the list.
    for (int r = first; r < first + m_rows[band - 1]; ++r)
        for (int col = 1; col <= m_columns.Count(); ++col) {
            int b, index;
            // A negative index must be kept out, as IsSelected would read the band's flag for -1.
            if (HitTest(r, col, b, index) && b == band && index >= 0 && IsSelected(band, index)) {
                if (found) *found = index;
                return GetCell(band, index);
            }
        }
    return nullptr;
}

// Needs the anchor on a cell. One selected cell of a single column and row, in whichever band, is
// enough to refuse, since it has no span to split.
int QzGridCtseForm::CanDivideSelection() const
{
    if (m_anchorBand < GB_HEAD || m_anchorBand > GB_SUMMARY || m_anchorIndex < 0) return 0;
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b)
        for (int i = 0; i < m_bands[b - 1].Count(); ++i) {
            const Qz_GridCell* c = m_bands[b - 1].GetItem(i);
            if (IsSelected(b, i) && c->colspan == 1 && c->rowspan == 1) return 0;
        }
    return 1;
}
