/*
 * Turns a format's columns and rows into pixel rectangles and scroll bar figures. UpdateFixedAreas
 * walks the columns, derives the fixed-area boundaries and then places both inner bars from them.
 * The rectangle methods build on that state: a span or band gives raw edges, the clip helpers cut
 * them to the scrolling area, and the window's own scroll is taken off. Hit testing asks the same
 * rectangle methods, so it agrees with what they return. After the form, settings, client or
 * window scroll change, UpdateFixedAreas must run before rectangles are read.
 */
#include "QzGridCtseGeometry.h"

#include <algorithm>

void QzGridCtseGeometry::UpdateFixedAreas()
{
    // -1 marks a boundary as absent; the bars and clip helpers test m_R and m_B for it before
    // using the areas.
    m_L = m_R = m_T = m_B = m_H = -1;
    m_S = 0;
    const int n = m_form ? m_form->GetColumnCount() : 0;
    // Neighbours are compared in pairs, so the first column's own fix and width are handled apart,
    // at i == 0.
    for (int i = 0; i + 1 < n; ++i) {
        const Qz_GridUnit& c = *m_form->GetColumn(i);
        const Qz_GridUnit& d = *m_form->GetColumn(i + 1);
        if (i == 0) {
            if (c.fix == QZ_GRIDFIX_RIGHT) m_R = c.x;
            if (c.fix == QZ_GRIDFIX_NONE) m_S += c.width;
        }
        if (c.fix != d.fix) {
            if (c.fix == QZ_GRIDFIX_LEFT) m_L = d.x;
            if (d.fix == QZ_GRIDFIX_RIGHT) m_R = d.x;
            // With no unfixed column between the areas, the left area ends at its last column's
            // right edge, not where the right area begins: a left column at 48 with width 60 gives
            // m_L 108 even if m_R is 300.
            if (c.fix == QZ_GRIDFIX_LEFT && d.fix == QZ_GRIDFIX_RIGHT) m_L = c.x + c.width;
        } else if (i + 2 == n && d.fix == QZ_GRIDFIX_LEFT) {
            m_L = d.x + d.width;
        }
        if (d.fix == QZ_GRIDFIX_NONE) m_S += d.width;
    }
    if (m_R == -1) m_S = -1;
    const Qz_GridCellList* summary = m_form ? m_form->GetBandCells(GB_SUMMARY) : nullptr;
    if (summary && summary->Count() > 0) {
        m_T = HEADER_BOTTOM + m_form->GetRowCount(GB_HEAD) * m_settings.headRowHeight;
        m_B = SummaryTop();
        m_H = m_form->GetRowCount(GB_BODY) * m_settings.bodyRowHeight;
        if (m_H < 0) m_H = -1;
    }
    // Both bars read the boundaries set above, so they are placed last.
    PlaceHorzBar();
    PlaceVertBar();
}

void QzGridCtseGeometry::PlaceHorzBar()
{
    GridFixedBar& bar = m_hbar;
    // A shown bar implies a form, because m_R stays -1 without one; the loop below relies on that.
    bar.shown = m_R != -1 && m_S > m_R - m_L;
    if (!bar.shown) {
        bar.pos = 0;
        return;
    }
    const int sx = ScrollX();
    bar.place = {std::max(m_L - sx, (int)LABEL_RIGHT), m_client.bottom - BAR, m_R - sx, m_client.bottom - BAR + 18};
    bar.rangeMax = m_S - 1;
    bar.page = m_R - m_L;
    // Keeps the position within the content after a resize. With m_L 108, m_R 300 and m_S 250 the
    // page is 192 and the largest position 58.
    bar.pos = std::min(bar.pos, std::max(0, bar.rangeMax + 1 - bar.page));
    bar.backStep = bar.forwardStep = 0;
    // Steps line a column up with an edge: the hidden part of a column that is cut, or the
    // neighbour's whole width when the edge already falls between columns. In the case above, with
    // middle columns 100 and 150 wide, position 0 gives a forward step of 58 and position 58 a
    // back step of 58.
    for (int i = 0; i < m_form->GetColumnCount(); ++i) {
        const Qz_GridUnit& c = *m_form->GetColumn(i);
        if (c.fix != QZ_GRIDFIX_NONE) continue;
        const int left = c.x - bar.pos, right = left + c.width;
        if (left < m_L && right > m_L) bar.backStep = m_L - left;
        if (left == m_L && i > 0) bar.backStep = m_form->GetColumn(i - 1)->width;
        if (left < m_R && right > m_R) bar.forwardStep = right - m_R;
        if (right == m_R && m_form->GetColumn(i + 1)) bar.forwardStep = m_form->GetColumn(i + 1)->width;
    }
}

void QzGridCtseGeometry::PlaceVertBar()
{
    GridFixedBar& bar = m_vbar;
    // With the default settings, one head row and one summary row, m_T is 33 and m_B 79; three
    // body rows need 51 pixels against 46, so the bar shows and its position can reach 5.
    bar.shown = m_B != -1 && m_H > m_B - m_T;
    if (!bar.shown) {
        bar.pos = 0;
        return;
    }
    const int sy = ScrollY();
    bar.place = {m_client.right - BAR, std::max(m_T - sy, (int)HEADER_BOTTOM), m_client.right - BAR + 18, m_B - sy};
    bar.rangeMax = m_H - 1;
    bar.page = m_B - m_T;
    bar.pos = std::min(bar.pos, std::max(0, bar.rangeMax + 1 - bar.page));
    bar.backStep = bar.forwardStep = m_settings.bodyRowHeight;
}

int QzGridCtseGeometry::SummaryTop() const
{
    // Summary rows are measured up from the component's bottom, not down from the body: height 100
    // with one 17-pixel row gives 79.
    return m_settings.componentHeight - m_form->GetRowCount(GB_SUMMARY) * m_settings.headRowHeight - 4;
}

// Edges come without any scrolling; callers apply the body bar and the window scroll themselves.
int QzGridCtseGeometry::BandRect(int band, int row, int rowspan, int& top, int& bottom) const
{
    const int hh = m_settings.headRowHeight, bh = m_settings.bodyRowHeight;
    const int headBottom = HEADER_BOTTOM + m_form->GetRowCount(GB_HEAD) * hh;
    if (band == GB_HEAD) {
        top = HEADER_BOTTOM + row * hh;
        bottom = top + rowspan * hh;
    } else if (band == GB_BODY) {
        top = headBottom + row * bh;
        bottom = top + rowspan * bh;
    } else if (band == GB_SUMMARY) {
        top = SummaryTop() + row * hh;
        bottom = top + rowspan * hh;
    } else {
        return 0;
    }
    return 1;
}

// The first column alone decides whether the inner bar shifts the whole span. A span whose first
// or last column does not exist gives 0, and a colspan below 1 counts as 1.
int QzGridCtseGeometry::ColumnsSpan(int col, int colspan, int& left, int& right) const
{
    const Qz_GridUnit* first = m_form->GetColumn(col);
    const Qz_GridUnit* last = m_form->GetColumn(col + std::max(colspan, 1) - 1);
    if (!first || !last) return 0;
    const int shift = ScrollX() + (first->fix == QZ_GRIDFIX_NONE && m_hbar.shown ? m_hbar.pos : 0);
    left = first->x - shift;
    right = last->x + last->width - shift;
    return 1;
}

int QzGridCtseGeometry::GetColumnRect(int column, RECT& r) const
{
    if (!m_form) return 0;
    if (column == -1) {
        r = {0, 0, LABEL_RIGHT, HEADER_BOTTOM};
        return 1;
    }
    int left, right;
    if (!ColumnsSpan(column, 1, left, right)) return 0;
    r = {left, 0, right, HEADER_BOTTOM};
    return 1;
}

int QzGridCtseGeometry::ClipMiddle(int firstColumn, RECT& r) const
{
    const Qz_GridUnit* c = m_form->GetColumn(firstColumn);
    if (m_R == -1 || !c || c->fix != QZ_GRIDFIX_NONE) return 1;
    // The rectangle already has the window scroll taken off, so the boundaries are shifted by the
    // same amount before comparing.
    const int sx = ScrollX(), lo = m_L - sx, hi = m_R - sx;
    if (m_L > m_R || r.left >= hi || r.right <= lo) return 0;
    r.left = std::max((int)r.left, lo);
    r.right = std::min((int)r.right, hi);
    return 1;
}

int QzGridCtseGeometry::ClipBody(RECT& r) const
{
    // Without a summary the body has no lower boundary, so nothing is shifted or cut.
    if (m_B == -1) return 1;
    if (m_vbar.shown) OffsetRect(&r, 0, -m_vbar.pos);
    if (r.top >= m_B || r.bottom <= m_T) return 0;
    r.top = std::max((int)r.top, m_T);
    r.bottom = std::min((int)r.bottom, m_B);
    return 1;
}

int QzGridCtseGeometry::GetHeaderRect(int column, RECT& r) const
{
    if (!GetColumnRect(column, r)) return 0;
    // The corner label, column -1, belongs to no column and skips the clipping.
    return column < 0 || ClipMiddle(column, r);
}

int QzGridCtseGeometry::GetCellRect(int band, int index, RECT& r) const
{
    if (!m_form || band < GB_HEAD || band > GB_SUMMARY) return 0;
    // Index -1 is the band's label, which covers all its rows.
    if (index == -1) {
        const int rows = m_form->GetRowCount(band);
        int top, bottom;
        BandRect(band, 0, rows, top, bottom);
        r = {0, top, LABEL_RIGHT, bottom};
    } else {
        const Qz_GridCell* c = m_form->GetBandCells(band)->GetItem(index);
        int top, bottom, left, right;
        if (!c || !ColumnsSpan(c->col, c->colspan, left, right)) return 0;
        BandRect(band, c->row, std::max(c->rowspan, 1), top, bottom);
        r = {left, top, right, bottom};
        if (!ClipMiddle(c->col, r)) return 0;
    }
    // Must come before the window scroll is applied, since m_T and m_B are unscrolled values.
    if (band == GB_BODY && !ClipBody(r)) return 0;
    OffsetRect(&r, 0, -ScrollY());
    return 1;
}

int QzGridCtseGeometry::GetSubCellRect(int band, int colOffset, int rowOffset, const Qz_GridCell& sub, RECT& r) const
{
    if (!m_form) return 0;
    int top, bottom, left, right;
    // Sub cells under GB_SUBCELLS are placed with the body's row positions and heights.
    const int b = band == GB_SUBCELLS ? GB_BODY : band;
    if (!ColumnsSpan(colOffset + sub.col, sub.colspan, left, right) ||
        !BandRect(b, rowOffset + sub.row, std::max(sub.rowspan, 1), top, bottom))
        return 0;
    r = {std::max(left, (int)LABEL_RIGHT), top, right, bottom};
    if (right < LABEL_RIGHT || !ClipMiddle(colOffset + sub.col, r)) return 0;
    if (band == GB_BODY && !ClipBody(r)) return 0;
    if (m_vertInUse) {
        OffsetRect(&r, 0, -ScrollY());
        // Scrolled sub cells are cut at the header's bottom edge, and dropped when they lie wholly
        // above it.
        if (r.bottom < HEADER_BOTTOM) return 0;
        r.top = std::max((int)r.top, (int)HEADER_BOTTOM);
    }
    return 1;
}

int QzGridCtseGeometry::PtInItem(int x, int y, int band, int index) const
{
    RECT r;
    const int found = band == GB_COLUMNS ? GetHeaderRect(index, r) : GetCellRect(band, index, r);
    // The left and top edges are excluded and the right and bottom included, so a point on a
    // shared edge belongs to one item only.
    return found && x > r.left && x <= r.right && y > r.top && y <= r.bottom;
}

int QzGridCtseGeometry::HitTest(int x, int y, int& band, int& index) const
{
    band = index = -2;
    if (!m_form || m_form->GetColumnCount() == 0) return 0;
    // The first match wins, with each band's label tried before its items.
    for (int b = GB_COLUMNS; b <= GB_SUMMARY; ++b) {
        const int last = b == GB_COLUMNS ? m_form->GetColumnCount() : m_form->GetBandCells(b)->Count();
        for (int i = -1; i < last; ++i)
            if (PtInItem(x, y, b, i)) {
                band = b;
                index = i;
                return 1;
            }
    }
    return 0;
}

int QzGridCtseGeometry::HorzScrollNeeded(int& maximum, int& page) const
{
    int content = LABEL_RIGHT;
    for (int i = 0; m_form && i < m_form->GetColumnCount(); ++i) content += m_form->GetColumn(i)->width;
    const int clientWidth = m_client.right - m_client.left;
    const int component = m_settings.componentWidth + 44;
    // With a right area the unfixed columns scroll in their own bar, so the range covers just the
    // component. For component width 80 and columns totalling 200, the maximum is 172 with a right
    // area and 296 without.
    maximum = (m_R != -1 ? component : std::max(content, component)) + LABEL_RIGHT;
    page = clientWidth;
    return content > clientWidth || m_settings.componentWidth + LABEL_RIGHT > clientWidth;
}

int QzGridCtseGeometry::VertScrollNeeded(int& maximum, int& page) const
{
    const int clientHeight = m_client.bottom - m_client.top;
    page = clientHeight;
    if (m_B != -1) {
        maximum = m_settings.componentHeight + 48;
        return maximum >= page;
    }
    // Here maximum is left unset, so a caller may read it only when a form is set.
    if (!m_form) return 0;
    const Qz_GridCellList* summary = m_form->GetBandCells(GB_SUMMARY);
    const int content = summary->Count() > 0
                            ? m_settings.componentHeight - 4
                            : (m_form->GetRowCount(GB_BODY) + m_form->GetRowCount(GB_SUMMARY)) * m_settings.bodyRowHeight +
                                  m_form->GetRowCount(GB_HEAD) * m_settings.headRowHeight + HEADER_BOTTOM;
    // One 17-pixel head row and five such body rows without a summary make a content of 118 and a
    // maximum of 152.
    maximum = content + 34;
    return content > clientHeight - m_settings.bodyRowHeight;
}
