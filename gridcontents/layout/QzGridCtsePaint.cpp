// Painting of the layout window: headers, band labels, cells with their
// backgrounds, frames and contents, guides and fixed-area rules; the memory
// device context it paints through.
#include "QzGridCtseWnd.h"

#include <qz/QzValue.h>

#include <algorithm>

namespace {
// One step off pure white: DrawCell skips the fill when the background equals the window colour,
// so with a white window a cell of this colour is still filled and covers what was painted under
// it.
const COLORREF kNearWhite = 0xFEFEFE;

// FillRect leaves out the right and bottom edges, so two rectangles that share an edge don't
// overlap.
void Fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

// LineTo stops one pixel short of (x2, y2). The old pen goes back before the deletion, because GDI
// doesn't delete a pen still selected into a device context.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c, int style = PS_SOLID)
{
    HPEN pen = ::CreatePen(style, 1, c);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// Nine points at the window's resolution, for instance -12 at 96 dpi; the negative height asks for
// character height without leading. The caller owns the font and must delete it.
HFONT HeaderFont(HWND w)
{
    HDC screen = ::GetDC(w);
    LOGFONTW lf = {};
    lf.lfHeight = -MulDiv(9, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    ::ReleaseDC(w, screen);
    return ::CreateFontIndirectW(&lf);
}

// Text drawn at the text position of a reference rectangle, clipped to
// the cell.
void TextAt(HDC dc, const Qz_WString& text, const RECT& ref, const RECT& cell, UINT align, int valign)
{
    SIZE extent;
    ::GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
    // Centre and right are measured on ref, while left starts at the cell's own edge, so an inset
    // ref doesn't move left-aligned text. With ref from 100 to 200 and a text 40 wide, centred
    // text starts at 130 and right-aligned text at 157.
    const int x = align == DT_CENTER ? (ref.right - extent.cx + ref.left) / 2
                  : align == DT_RIGHT ? ref.right - extent.cx - 3 : cell.left + 3;
    // valign 1 is top and 2 is bottom; other values centre the text and lift it by one pixel.
    const int y = valign == 1 ? ref.top + 2 : valign == 2 ? ref.bottom - extent.cy - 2 : (ref.bottom - extent.cy + ref.top) / 2 - 1;
    ::SetBkMode(dc, TRANSPARENT);
    ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &cell, text, text.GetLength(), nullptr);
}

// The cell's own font when it names one; null for the default font.
HFONT CellFont(HDC dc, const Qz_GridCell& cell, int bold)
{
    // A font given as an expression is not evaluated here and counts as the default. The bold flag
    // matters just for that default; a cell that names a face keeps its own weight. The caller
    // deletes a font that is returned.
    const Qz_GridValue& v = cell.Value(QZ_GP_FONT);
    Qz_FontInfo font;
    if (!v.isExpr) font.SetStr(v.text);
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    if (v.isExpr || font.IsDefault() || font.GetFace().IsEmpty()) {
        if (!bold) return nullptr;
        lf.lfHeight = -MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
        lf.lfWeight = FW_BOLD;
        return ::CreateFontIndirectW(&lf);
    }
    // wcsncpy may leave out the terminator, but lf was zeroed and the last character is not
    // written, so the face name stays terminated.
    wcsncpy(lf.lfFaceName, font.GetFace(), LF_FACESIZE - 1);
    const int size = font.GetSize();
    // A positive size is in points (10 at 96 dpi gives -13), a negative one is already a character
    // height, and 0 falls back to -12.
    lf.lfHeight = size > 0 ? -MulDiv(size, ::GetDeviceCaps(dc, LOGPIXELSY), 72) : size < 0 ? size : -12;
    lf.lfWeight = font.GetBold() == 1 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = font.GetItalic() == 1;
    lf.lfUnderline = font.GetUnderline() == 1;
    lf.lfStrikeOut = font.GetStrikeout() == 1;
    return ::CreateFontIndirectW(&lf);
}
}  // namespace

// ---------------------------------------------------------------------------
// Memory device context
// ---------------------------------------------------------------------------

CMemDC::CMemDC(CDC* target) : m_target(target), m_memory(!target->IsPrinting())
{
    // A printing target is drawn on directly: its handles are borrowed, with no bitmap and no copy
    // at the end.
    if (!m_memory) {
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    // The bitmap covers just the clip box, not the whole window. The minimum of 1 keeps the size
    // valid when the clip box is empty.
    target->GetClipBox(&m_rect);
    HDC memory = ::CreateCompatibleDC(target->m_hDC);
    m_bitmap = ::CreateCompatibleBitmap(target->m_hDC, std::max(1, (int)(m_rect.right - m_rect.left)),
                                        std::max(1, (int)(m_rect.bottom - m_rect.top)));
    Attach(memory);
    // The previous bitmap is kept because it must be back in place before the context is deleted.
    // The window origin set next lets callers draw in the target's coordinates although the bitmap
    // starts at the clip box's corner.
    m_oldBitmap = ::SelectObject(memory, m_bitmap);
    ::SetWindowOrgEx(memory, m_rect.left, m_rect.top, nullptr);
    // Takes the target's background colour, so the caller must set that colour before it
    // constructs this object.
    Fill(memory, m_rect, ::GetBkColor(target->m_hDC));
}

// Drawing reaches the target here, when the object goes out of scope; the target must therefore
// outlive it.
CMemDC::~CMemDC()
{
    if (!m_memory) {
        // Drops the borrowed handles so that the base class destructor doesn't delete the target's
        // device context.
        m_hDC = m_hAttribDC = nullptr;
        return;
    }
    ::BitBlt(m_target->m_hDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
             m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_oldBitmap);
    // The handle is detached first so that it is deleted once, here, and not again by the base
    // class. The bitmap follows when no context holds it.
    HDC memory = Detach();
    ::DeleteDC(memory);
    ::DeleteObject(m_bitmap);
}

// Counts line breaks plus one, to work out text heights. A CR LF or LF CR pair is one break:
// "a\r\nb" gives 2, "a\n\nb" gives 3, and a break at the end opens a further line. Null and empty
// text count as 1.
int CountTextLines(const wchar_t* text)
{
    if (!text || !*text) return 1;
    int lines = 1;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p != L'\r' && *p != L'\n') continue;
        ++lines;
        // The second character of a mixed pair is skipped; two equal characters are two breaks.
        if ((p[1] == L'\r' || p[1] == L'\n') && p[1] != *p) ++p;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Paint
// ---------------------------------------------------------------------------

BOOL QzGridCtseWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// OnEraseBkgnd erases nothing, so the update rectangle is filled here before the layout is drawn,
// either straight to the window or through CMemDC.
void QzGridCtseWnd::OnPaint()
{
    CPaintDC paint(this);
    Fill(paint.m_hDC, paint.m_ps.rcPaint, ::GetSysColor(COLOR_WINDOW));
    if (!m_doubleBuffer) {
        Draw(paint.m_hDC);
        return;
    }
    ::SetBkColor(paint.m_hDC, ::GetSysColor(COLOR_WINDOW));
    // Must be declared after paint: locals are destroyed in reverse order, so the bitmap is copied
    // to the window while the paint context is still open. Its constructor reads the background
    // colour set on the line above.
    CMemDC memory(&paint);
    Draw(memory.m_hDC);
}

// Paints back to front: guides, labels, columns, then the rules of the fixed areas. The client
// size and the fixed areas are set first, before the rectangles for headers and cells are asked
// for. Without a form nothing is drawn.
void QzGridCtseWnd::Draw(HDC dc)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return;
    RECT client;
    ::GetClientRect(GetSafeHwnd(), &client);
    m_geometry.SetClient(client);
    // The first paint after m_formShown is set ends a drag selection and clears the range end and
    // the selected count; the flag stays set until the scroll bars are updated at the end.
    if (m_formShown) {
        m_dragSelect = 0;
        f->SetRangeEndItem(-2, -2);
        f->SetSelectedCount(0);
    }
    m_geometry.UpdateFixedAreas();
    HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    DrawGuides(dc);
    // Column -1 is the corner field "COL.", and index -1 below is a band's label. A layout without
    // columns gets no corner, and a band without cells no label.
    if (f->GetColumnCount() > 0) DrawColumnHeader(dc, -1);
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b)
        if (f->GetBandCells(b)->Count() > 0) DrawCell(dc, b, -1);
    DrawColumns(dc);
    DrawFixedRules(dc);
    m_hbar.Place(m_geometry.HorzBar());
    m_vbar.Place(m_geometry.VertBar());
    ::SelectObject(dc, oldFont);
    // Cleared before the scroll updates, so that a paint they might cause doesn't go through the
    // first-paint steps again.
    if (m_formShown) {
        m_formShown = 0;
        UpdateHorzScroll();
        UpdateVertScroll();
    }
}

// The line at 47 closes the label area, since cells and column headers are clipped at 48. The
// dotted lines mark the component's width and height and move with the scroll offset: a width of
// 600 with no scrolling and c.left 0 puts the vertical one at 644.
void QzGridCtseWnd::DrawGuides(HDC dc)
{
    const RECT& c = m_geometry.GetClient();
    const GridLayoutSettings& s = Settings();
    // A scroll offset counts just while its bar is in use; otherwise the layout is drawn from its
    // origin.
    const int sx = m_geometry.HorzInUse() ? GetForm()->GetScrollX() : 0;
    const int sy = m_geometry.VertInUse() ? GetForm()->GetScrollY() : 0;
    Line(dc, 47, c.top, 47, c.bottom - 1, ::GetSysColor(COLOR_3DLIGHT));
    const int x = c.left + s.componentWidth - sx + 44, y = s.componentHeight - sy - 4;
    Line(dc, x, c.top, x, c.bottom - 1, RGB(160, 160, 255), PS_DOT);
    Line(dc, 0, y, c.right - 1, y, RGB(160, 160, 255), PS_DOT);
}

// Scrolling columns go first and fixed ones after them, so that fixed columns cover what has
// scrolled beneath. With the sides left, none, none, right the order is 1, 2, 3, 0.
void QzGridCtseWnd::DrawColumns(HDC dc)
{
    QzGridCtseForm* f = GetForm();
    const int n = f->GetColumnCount();
    // A cell is drawn with the column it starts in, so a cell that spans several columns is
    // painted once.
    auto column = [&](int c) {
        DrawColumnHeader(dc, c);
        for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
            const Qz_GridCellList* cells = f->GetBandCells(b);
            for (int i = 0; i < cells->Count(); ++i)
                if (cells->GetItem(i)->col == c) DrawCell(dc, b, i);
        }
    };
    // This loop ends at the first right-fixed column, which relies on the right-fixed columns
    // standing together at the end. The left-fixed loop likewise relies on a run at the start.
    for (int c = 0; c < n && f->GetColumn(c)->fix != QZ_GRIDFIX_RIGHT; ++c)
        if (f->GetColumn(c)->fix != QZ_GRIDFIX_LEFT) column(c);
    for (int c = n - 1; c >= 0 && f->GetColumn(c)->fix == QZ_GRIDFIX_RIGHT; --c) column(c);
    for (int c = 0; c < n && f->GetColumn(c)->fix == QZ_GRIDFIX_LEFT; ++c) column(c);
}

// Draws one column's header, or the corner field for -1, and records on the way how far the
// columns are cut off by the label area.
void QzGridCtseWnd::DrawColumnHeader(HDC dc, int column)
{
    QzGridCtseForm* f = GetForm();
    RECT r;
    if (!m_geometry.GetHeaderRect(column, r)) return;
    // A header that reaches under the label area is cut at 48, and step 0 gets the hidden width: a
    // header from 20 to 100 gives 28 and is drawn from 48. The step is also recorded for a header
    // that is wholly hidden.
    if (column >= 0 && r.left < 48) {
        f->SetStep(0, 48 - r.left);
        if (r.right <= 48) return;
        r.left = 48;
    }
    // Step 2 takes the visible width of the first header drawn while it is 0; later headers leave
    // it alone.
    if (column >= 0 && f->GetStep(2) == 0) f->SetStep(2, r.right - r.left);
    int ab, ai;
    f->GetAnchor(ab, ai);
    const int anchor = ab == GB_COLUMNS && ai == column;
    const int lit = anchor || IsInSelection(GB_COLUMNS, column);
    Fill(dc, r, ::GetSysColor(lit ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    RECT edge = r;
    ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    if (anchor) ::DrawFocusRect(dc, &r);
    wchar_t text[16];
    if (column < 0) wcscpy(text, L"COL.");
    else swprintf(text, 16, L"%d", column);
    HFONT font = HeaderFont(GetSafeHwnd());
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, ::GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    // One unit of margin on the left and on the right.
    DRAWTEXTPARAMS params = {sizeof params, 0, 1, 1, 0};
    // The first DrawText call just measures the text. DT_CALCRECT overwrites the rectangle, so it
    // works on a copy.
    RECT measured = r;
    ::DrawTextExW(dc, text, -1, &measured, DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_CALCRECT, &params);
    // Centres the text vertically: a header 16 high with text 12 high moves it down by 2. The
    // place keeps the header's full width, as the measured one has shrunk to the text.
    const int shift = ((r.bottom - r.top) - (measured.bottom - measured.top)) / 2;
    RECT place = {r.left, measured.top + shift, r.right, measured.bottom + shift};
    ::DrawTextExW(dc, text, -1, &place, DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS, &params);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

// Draws one cell, or the band's label for index -1, in the order background, frame, content. It
// clips at the label area (48) and at the header row (16), since scrolled cells may reach under
// both.
void QzGridCtseWnd::DrawCell(HDC dc, int band, int index)
{
    QzGridCtseForm* f = GetForm();
    RECT r;
    if (!m_geometry.GetCellRect(band, index, r)) return;
    // A cell that ends exactly at 48 passes this test with width 0; the frame and content methods
    // return at once for it.
    if (index >= 0 && r.left < 48) {
        if (r.right < 48) return;
        r.left = 48;
    }
    // Step 1 gets the height hidden under the header row: a top of 6 gives 10. Step 3 is taken,
    // while it is 0, from a cell that isn't cut off at the top.
    if (r.top < 16) {
        f->SetStep(1, 16 - r.top);
        if (r.bottom < 16) return;
        r.top = 16;
    } else if (index >= 0 && f->GetStep(3) == 0) {
        f->SetStep(3, r.bottom - r.top);
    }
    const Qz_GridCell* cell = index >= 0 ? f->GetCell(band, index) : nullptr;
    int ab, ai;
    f->GetAnchor(ab, ai);
    const int anchor = ab == band && ai == index;
    // The anchor doesn't count as selected: it keeps its own colours and is marked by a focus
    // rectangle instead.
    const int selected = !anchor && IsInSelection(band, index);
    const COLORREF text = GetTextColor(band, selected, anchor, cell);
    const COLORREF back = GetBackColor(band, selected, anchor, cell);
    if (back != ::GetSysColor(COLOR_WINDOW)) Fill(dc, r, back);
    ::SetBkColor(dc, back);
    DrawCellFrame(dc, r, selected, anchor, band, cell);
    if (cell && (cell->colspan > 1 || cell->rowspan > 1) && cell->subCells.Count() > 0) {
        // A spanning cell with sub cells shows them instead of itself;
        // they get no background and no frame of their own.
        for (int s = 0; s < cell->subCells.Count(); ++s) {
            // Each sub cell has its own text colour, but takes over the selection state of the
            // spanning cell.
            const Qz_GridCell sub = *cell->subCells.GetItem(s);
            RECT place;
            if (!m_geometry.GetSubCellRect(band, cell->col, cell->row, sub, place)) continue;
            DrawCellContent(dc, GetTextColor(band, selected, anchor, &sub), place, band, &sub);
        }
        return;
    }
    DrawCellContent(dc, text, r, band, cell);
}

// 0xFFFFFFFF means no colour set and gives the default of the kind. A top byte of 0x80 marks a
// system colour whose index is the low byte, so 0x80000005 is GetSysColor(5). Otherwise the low 24
// bits are the colour.
COLORREF QzGridCtseWnd::ResolveBackColor(int kind, DWORD value) const
{
    if (value == 0xFFFFFFFF) {
        if (kind == 1) return ::GetSysColor(COLOR_BTNFACE);
        if (kind == 2) return ::GetSysColor(COLOR_HIGHLIGHT);
        return kNearWhite;
    }
    if ((value & 0xFF000000) == 0x80000000) return ::GetSysColor(value & 0xFF);
    return value & 0xFFFFFF;
}

// Reads the value as ResolveBackColor does, with text defaults for the kinds.
COLORREF QzGridCtseWnd::ResolveForeColor(int kind, DWORD value) const
{
    if (value == 0xFFFFFFFF) {
        if (kind == 3) return ::GetSysColor(COLOR_3DLIGHT);
        if (kind == 2) return ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        return ::GetSysColor(COLOR_WINDOWTEXT);
    }
    if ((value & 0xFF000000) == 0x80000000) return ::GetSysColor(value & 0xFF);
    return value & 0xFFFFFF;
}

// The first match decides: label, selection, expression, the cell's own colour, window text. The
// selection colour applies just when m_useSelColor is set, and not to the anchor.
COLORREF QzGridCtseWnd::GetTextColor(int band, int selected, int anchor, const Qz_GridCell* cell)
{
    if (!cell) return ::GetSysColor(selected || anchor ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    if (selected && !anchor && m_useSelColor) return ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    const Qz_GridValue& v = cell->Value(QZ_GP_COLOR);
    if (v.isExpr) {
        const int value = m_preview.EvalColorExpr(band, v.text);
        // A result of -1 becomes white here and doesn't reach ResolveForeColor, which would read
        // it as unset and give the window text colour.
        return value == -1 ? 0xFFFFFF : ResolveForeColor(0, (DWORD)value);
    }
    if ((DWORD)v.num != 0xFFFFFFFF) return ResolveForeColor(0, (DWORD)v.num);
    return ::GetSysColor(COLOR_WINDOWTEXT);
}

// Follows the same order as GetTextColor, with defaults that depend on the band: button face for
// head and summary, near white for the body.
COLORREF QzGridCtseWnd::GetBackColor(int band, int selected, int anchor, const Qz_GridCell* cell)
{
    if (!cell) return ::GetSysColor(selected || anchor ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    if (selected && !anchor && m_useSelColor) return ::GetSysColor(COLOR_HIGHLIGHT);
    const Qz_GridValue& back = cell->Value(QZ_GP_BKCOLOR);
    if (back.isExpr) {
        const int value = m_preview.EvalColorExpr(band, back.text);
        if (value != -1) return ResolveBackColor(0, (DWORD)value);
        return band == GB_HEAD ? ::GetSysColor(COLOR_BTNFACE) : kNearWhite;
    }
    if (band == GB_HEAD) return ResolveBackColor(1, (DWORD)back.num);
    const Qz_GridValue& back2 = cell->Value(QZ_GP_BKCOLOR2);
    // Body rows alternate: rows 0, 2, 4 take the first background and rows 1, 3, 5 the second when
    // one is set. A first background given as an expression has already returned above and doesn't
    // alternate.
    if (band == GB_BODY && (cell->row % 2) == 1 && (back2.isExpr || back2.num != -1)) {
        if (!back2.isExpr) return ResolveBackColor(0, (DWORD)back2.num);
    }
    if (band == GB_SUMMARY && !back.isExpr && back.num == -1) return ::GetSysColor(COLOR_BTNFACE);
    return ResolveBackColor(0, (DWORD)back.num);
}

void QzGridCtseWnd::DrawCellFrame(HDC dc, const RECT& r, int selected, int anchor, int band, const Qz_GridCell* cell)
{
    if (r.left == r.right) return;
    RECT e = r;
    // m_headBorder applies to head and summary; other bands have style 1. A style outside 1 to 3
    // draws no frame.
    const int style = band == GB_HEAD || band == GB_SUMMARY ? m_headBorder : 1;
    COLORREF line = band == GB_HEAD ? RGB(0, 0, 0) : band == GB_BODY ? ::GetSysColor(COLOR_3DLIGHT) : m_lineColor;
    // An active border colour is darkened by 32 in each channel for the summary, for example from
    // 212 to 180.
    if (band == GB_SUMMARY && line == ::GetSysColor(COLOR_ACTIVEBORDER))
        line = RGB((GetRValue(line) - 32) & 0xFF, (GetGValue(line) - 32) & 0xFF, (GetBValue(line) - 32) & 0xFF);
    if (!cell) {
        ::DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    } else if (selected && !anchor) {
        ::DrawEdge(dc, &e, EDGE_BUMP, BF_RECT);
    } else if (style == 1) {
        // Just the bottom and right edges are drawn; the neighbours above and to the left supply
        // the others, so the lines between cells stay one pixel wide.
        Line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, line);
        Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, line);
    } else if (style == 2) {
        ::DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    } else if (style == 3) {
        ::DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    if (anchor) {
        // Drawn last and inset, so that the frame stays visible around it.
        RECT focus = {r.left + 1, r.top + 1, r.right - 2, r.bottom - 2};
        ::DrawFocusRect(dc, &focus);
    }
}

// Draws what the cell's display type asks for. Domain text, when the preview has some, replaces
// the content of any type; a null cell gets its band's label. Font and text colour of the device
// context are put back at the end.
void QzGridCtseWnd::DrawCellContent(HDC dc, COLORREF textColor, const RECT& r, int band, const Qz_GridCell* cell)
{
    if (r.left == r.right) return;
    const COLORREF oldColor = ::SetTextColor(dc, textColor);
    Qz_Dataset* ds = m_preview.GetBindDataset();
    const int alignCode = m_preview.EvalAlign(cell);
    // Codes 1, 2 and 3 are left, centre and right; without one of them the head is centred and
    // other bands are left-aligned.
    const UINT align = alignCode == 2 ? DT_CENTER : alignCode == 3 ? DT_RIGHT : alignCode == 1 ? DT_LEFT
                       : band == GB_HEAD ? DT_CENTER : DT_LEFT;
    const int display = m_preview.EvalDisplayType(cell);
    const int valign = m_preview.EvalVAlign(cell);
    HFONT font = nullptr;
    Qz_FontInfo evaluated;
    // The evaluated font wins over the cell's own; if neither exists, font stays null and the one
    // already selected is used.
    if (m_preview.EvalFont(cell, evaluated)) {
        LOGFONTW lf = {};
        evaluated.ToLogFont(&lf, ::GetDeviceCaps(dc, LOGPIXELSY));
        font = ::CreateFontIndirectW(&lf);
    } else if (cell) {
        font = CellFont(dc, *cell, band == GB_HEAD && m_boldHead);
    }
    // The font must be selected before the metrics are read, as the line heights below rest on tm.
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm;
    ::GetTextMetricsW(dc, &tm);
    RECT text = {r.left + 3, r.top + 1, r.right - 3, r.bottom - 1};
    Qz_WString domainText;
    if (m_preview.GetDomainText(cell, domainText)) {
        // Centres the lines by hand: 2 lines of 13 in a height of 40 leave 14, so the text moves
        // down by 7. Text that is too tall starts at the top.
        const int room = (text.bottom - text.top) - CountTextLines(domainText) * tm.tmHeight;
        if (room > 0) text.top += room / 2;
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, domainText, -1, &text, align | DT_NOPREFIX);
    } else if (!cell) {
        const wchar_t* label = band == GB_HEAD ? L"HEAD" : band == GB_BODY ? L"BODY" : band == GB_SUMMARY ? L"SUM" : L"SUB";
        text.top += std::max(0, (int)((text.bottom - text.top) - tm.tmHeight) / 2);
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, label, -1, &text, align | DT_NOPREFIX);
    } else if (display == 32) {
        // A check box of 13 by 13, centred when the cell has more room than that both ways. In a
        // smaller cell it starts at the top left corner and keeps its size.
        RECT box = {r.left + 1, r.top + 1, r.right - 2, r.bottom - 1};
        if (box.right - box.left > 13 && box.bottom - box.top > 13) {
            box.left = (r.left + r.right - 14) / 2;
            box.top = (r.top + r.bottom - 13) / 2;
        }
        box.right = box.left + 13;
        box.bottom = box.top + 13;
        ::DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
        RECT inner = {box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
        Fill(dc, inner, ::GetSysColor(COLOR_WINDOW));
        if (m_preview.GetCellInteger(ds, cell) != 0) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ old = ::SelectObject(dc, pen);
            // Three strokes, each one pixel lower, make the tick three pixels thick.
            for (int k = 0; k < 3; ++k) {
                POINT p[3] = {{inner.left + 1, inner.top + k + 3}, {inner.left + 3, inner.top + k + 5}, {inner.left + 8, inner.top + k}};
                ::Polyline(dc, p, 3);
            }
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
    } else if (display == 48) {
        int empty = 0;
        const Qz_WString id = m_preview.GetCellDisplayText(ds, cell, empty);
        // The cell's text is the key of the image. The bitmap is not deleted here, so it must not
        // be treated as this method's own.
        HBITMAP bitmap = empty ? nullptr : GetImage(id);
        BITMAP bm = {};
        if (bitmap && ::GetObjectW(bitmap, sizeof bm, &bm)) {
            const RECT box = {r.left + 1, r.top + 1, r.right - 2, r.bottom - 1};
            // The image isn't scaled: a smaller one is centred and a larger one cropped at the
            // right and bottom. In a box 100 wide, 40 pixels start at offset 30, while 150 start
            // at 0 and lose 50.
            const int w = std::min((int)bm.bmWidth, (int)(box.right - box.left));
            const int h = std::min((int)bm.bmHeight, (int)(box.bottom - box.top));
            const int x = box.left + std::max(0, (int)(box.right - box.left - bm.bmWidth) / 2);
            const int y = box.top + std::max(0, (int)(box.bottom - box.top - bm.bmHeight) / 2);
            HDC source = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(source, bitmap);
            ::BitBlt(dc, x, y, w, h, source, 0, 0, SRCCOPY);
            ::SelectObject(source, old);
            ::DeleteDC(source);
        }
    } else if (display == 49 || display == 50) {
        int empty;
        const double value = m_preview.GetCellNumber(ds, cell, empty);
        if (!empty && value > 0) {
            // The value is a percentage of the cell's width, rounded: 33.3 in a cell of 200 gives
            // 67 pixels. From 100 upwards the bar fills the cell; zero, negative and empty values
            // draw none.
            const int width = (int)(value * (r.right - r.left) / 100 + 0.5);
            RECT bar = {r.left, r.top, r.right, r.bottom};
            if (r.bottom - r.top > 6) {
                bar.top += 2;
                bar.bottom -= 2;
            }
            if (width < r.right - r.left) {
                if (align == DT_RIGHT) bar.left = r.right - width;
                else if (align == DT_CENTER) bar.left = (r.left + r.right - width) / 2;
                bar.right = bar.left + width;
            }
            Fill(dc, bar, textColor);
        }
    } else if (display == 17 || display == 22 || display == 19) {
        int empty;
        const double value = m_preview.GetCellNumber(ds, cell, empty);
        if (!empty) {
            // The number settings: the decimals of "LimitDec" (-1: as many
            // as needed); the exponent digits of "expdec".
            Qz_WString shown;
            if (display == 19) shown.ExponentFormat(value, std::max(0, cell->Value(QZ_GP_EXPDEC).num));
            else shown.NumFormat(value, cell->Value(QZ_GP_LIMITDEC).isExpr ? -1 : cell->Value(QZ_GP_LIMITDEC).num, 0);
            TextAt(dc, shown, r, r, align, valign);
        }
    } else if (display == 18) {
        int empty = 0;
        const Qz_WString value = m_preview.GetCellDisplayText(ds, cell, empty);
        const Qz_GridValue& mask = cell->Value(QZ_GP_MASK);
        // The mask applies to fixed content; a cell with an expression or a column's content is
        // shown unmasked.
        const int plain = cell->Value(QZ_GP_EXPR).text.IsEmpty() && cell->kind != QZ_GRIDCONTENT_COLUMN;
        if (empty || value.IsEmpty()) {
        } else if (plain && !mask.isExpr && !mask.text.IsEmpty()) {
            Qz_WString masked;
            masked.MaskStr(value, mask.text);
            TextAt(dc, masked, text, r, align, valign);
        } else {
            const int height = CountTextLines(value) * tm.tmHeight;
            // Text at the bottom that is too tall for the cell starts at the top instead, so its
            // first lines stay visible.
            if (valign == 1) text.top += 3;
            else if (valign == 2) text.top = text.bottom - height - 3 >= text.top ? text.bottom - height - 3 : text.top + 3;
            else if (text.bottom - text.top > height) {
                const int room = (text.bottom - text.top) - height;
                // An odd pixel goes above the text: 15 spare pixels move it down by 8.
                text.top += room / 2 + (room % 2);
            }
            ::SetBkMode(dc, TRANSPARENT);
            ::DrawTextW(dc, value, -1, &text, align | DT_NOPREFIX);
        }
    } else if (display != 153) {
        // The remaining types show one line of text; 153 shows nothing. For type 33 empty stays 0,
        // and the test for an empty value decides.
        int empty = 0;
        Qz_WString value = display == 33 ? m_preview.GetComboDisplayText(ds, cell) : m_preview.GetCellDisplayText(ds, cell, empty);
        if (display == 33 && !cell->Value(QZ_GP_MASK).isExpr && !cell->Value(QZ_GP_MASK).text.IsEmpty()) {
            Qz_WString masked;
            masked.MaskStr(value, cell->Value(QZ_GP_MASK).text);
            value = masked;
        }
        if (!empty && !value.IsEmpty()) TextAt(dc, value, r, r, align, valign);
    }
    // The old font is selected again before the deletion, as a font in use can't be deleted.
    if (font) {
        ::SelectObject(dc, oldFont);
        ::DeleteObject(font);
    }
    ::SetTextColor(dc, oldColor);
}

// Draws black rules along the borders of the fixed areas. A rule that would fall in the label area
// or the header row is left out. Runs after the columns, which would paint over it.
void QzGridCtseWnd::DrawFixedRules(HDC dc)
{
    const RECT& c = m_geometry.GetClient();
    const int sx = m_geometry.HorzInUse() ? GetForm()->GetScrollX() : 0;
    const int sy = m_geometry.VertInUse() ? GetForm()->GetScrollY() : 0;
    for (int x : {m_geometry.L() - sx - 1, m_geometry.R() - sx - 1})
        if (x >= 48) Line(dc, x, c.top, x, c.bottom, RGB(0, 0, 0));
    for (int y : {m_geometry.T() - sy - 1, m_geometry.B() - sy - 1})
        if (y >= 16) Line(dc, c.left, y, c.right, y, RGB(0, 0, 0));
}
