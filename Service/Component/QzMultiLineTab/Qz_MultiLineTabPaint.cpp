// Painting of the multi-line tab window: the window region, the buttons
// (background, image, text, focus mark, frame) and the page border.
#include "Qz_MultiLineTabWin32.h"

#include <commctrl.h>

namespace {
// Pixels of this colour in a tab image are not drawn, so the background filled by DrawItem shows
// through.
const COLORREF kTransparent = RGB(0, 128, 128);

int IsVerticalLoc(int loc) { return loc == QZ_TABLOC_LEFT || loc == QZ_TABLOC_RIGHT; }

// Moves the side that faces the page area by d (d > 0: toward it).
void MoveInner(RECT& r, int loc, int d)
{
    // Only one side moves, so the extent along the strip stays the same. A negative d draws the
    // side back: a top button with bottom 24 and d = -2 ends at 22.
    switch (loc) {
    case QZ_TABLOC_LEFT: r.right += d; break;
    case QZ_TABLOC_RIGHT: r.left -= d; break;
    case QZ_TABLOC_BOTTOM: r.top -= d; break;
    default: r.bottom += d; break;
    }
}

// Moves the side away from the page area outward by d.
void MoveOuter(RECT& r, int loc, int d)
{
    switch (loc) {
    case QZ_TABLOC_LEFT: r.left -= d; break;
    case QZ_TABLOC_RIGHT: r.right += d; break;
    case QZ_TABLOC_BOTTOM: r.bottom += d; break;
    default: r.top -= d; break;
    }
}

// Grows the far end of a button along the strip (right for horizontal
// strips, bottom for vertical ones).
void GrowFarEnd(RECT& r, int loc, int d)
{
    if (IsVerticalLoc(loc)) r.bottom += d;
    else r.right += d;
}

// An opaque ExtTextOutW without text fills the rectangle with the background colour, so no brush
// has to be made and freed. The old colour is put back for the caller.
void Fill(HDC dc, const RECT& r, COLORREF c)
{
    COLORREF old = SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// A part of a bitmap as a bitmap of its own.
HBITMAP CopyPart(HDC ref, HBITMAP src, int x, int y, int w, int h)
{
    // An empty part gives null, which DrawPart takes as nothing to draw. Otherwise the caller owns
    // the bitmap and has to delete it.
    if (w <= 0 || h <= 0) return nullptr;
    HDC from = CreateCompatibleDC(ref), to = CreateCompatibleDC(ref);
    HBITMAP part = CreateCompatibleBitmap(ref, w, h);
    HGDIOBJ o1 = SelectObject(from, src), o2 = SelectObject(to, part);
    BitBlt(to, 0, 0, w, h, from, x, y, SRCCOPY);
    // Both bitmaps are taken out of the contexts before these are deleted. The part has to be free
    // as well, because a bitmap can be selected into only one context at a time.
    SelectObject(from, o1);
    SelectObject(to, o2);
    DeleteDC(from);
    DeleteDC(to);
    return part;
}

// The part is copied out first because the transparent drawing calls are given a whole bitmap and
// no source rectangle. Equal sizes are drawn unscaled, others are stretched, and an empty target
// draws nothing.
void DrawPart(HDC dc, HBITMAP src, int sx, int sy, int sw, int sh, const RECT& dst)
{
    HBITMAP part = CopyPart(dc, src, sx, sy, sw, sh);
    if (!part) return;
    if (dst.right - dst.left == sw && dst.bottom - dst.top == sh) DrawTransparentBitmap(dc, part, dst.left, dst.top, kTransparent);
    else if (dst.right > dst.left && dst.bottom > dst.top) DrawStrechTransparentBitmap(dc, part, dst, kTransparent);
    DeleteObject(part);
}
}  // namespace

// Scales each channel toward black. The factor is held between 0 and 1 so that no channel leaves
// its byte; fractions are cut off, and 240 at 0.5 gives 120.
COLORREF Qz_MultiLineTabWin32::BlendColor(COLORREF c, double factor)
{
    if (factor < 0) factor = 0;
    if (factor > 1) factor = 1;
    return RGB((int)(GetRValue(c) * factor), (int)(GetGValue(c) * factor), (int)(GetBValue(c) * factor));
}

COLORREF Qz_MultiLineTabWin32::GetTabShadeColor() { return BlendColor(GetSysColor(COLOR_BTNFACE), 0.5); }

void Qz_MultiLineTabWin32::InvalidateTabItem(int index, int erase)
{
    if (!GetSafeHwnd() || index < 0) return;
    RECT r;
    if (!GetItemRect(index, &r)) return;
    switch (component->GetLocation()) {
    case QZ_TABLOC_RIGHT: r.left += 2; r.bottom += 2; break;
    case QZ_TABLOC_BOTTOM: r.top += 2; r.right += 2; break;
    default: r.right += 2; r.bottom += 2; break;
    }
    // Without erase the item is repainted only while mouse-over is enabled; otherwise the call has
    // no effect.
    if (erase) ::InvalidateRect(m_hWnd, &r, TRUE);
    else if (mouseOverEnabled) ::InvalidateRect(m_hWnd, &r, FALSE);
}

// Shapes the window as the union of the buttons, the page area and the visible scroll arrows. The
// empty rest of the strip is then outside the window, and what lies behind it shows.
void Qz_MultiLineTabWin32::UpdateWindowRegion()
{
    int loc = component->GetLocation(), E = GetSystemMetrics(SM_CXEDGE);
    RECT client;
    GetClientRect(&client);
    int n = GetItemCount(), sel = GetCurSel();
    HRGN items = CreateRectRgn(0, 0, 0, 0);
    HRGN selRgn = nullptr;
    for (int i = 0; i < n; ++i) {
        RECT r;
        GetItemRect(i, &r);
        QzTabPageBase* p = PageOfItem(i);
        int hasImage = p && !p->GetPageImageID().IsEmpty();
        if (i == sel) {
            // OnPaint moves the selected button one pixel outward and DrawTabButton another, so
            // the region has to reach past the item rectangle or that edge would be cut off.
            if (p && !hasImage) MoveOuter(r, loc, E);
            else if (component->GetFixedImage()) GrowFarEnd(r, loc, E);
        } else if (hasImage && component->GetFixedImage()) {
            GrowFarEnd(r, loc, E);
        }
        HRGN one = CreateRectRgnIndirect(&r);
        // The selected button's region is kept apart and joined last; it is deleted there, while
        // the others are deleted as soon as they are combined.
        if (i == sel) selRgn = one;
        else {
            CombineRgn(items, items, one, RGN_OR);
            DeleteObject(one);
        }
    }
    RECT ref = {};
    // This item marks where the strip ends and the page area begins. With several rows it is the
    // selected one, whose row borders the page; in a single row the first item serves.
    GetItemRect(sel < 0 || !component->GetMultiLine() ? 0 : sel, &ref);
    RECT page = client;
    switch (loc) {
    case QZ_TABLOC_LEFT: page.left = ref.right; break;
    // At the right and at the bottom the page area overlaps the buttons by one edge width: with
    // ref.left 300 and an edge of 2 it ends at 302.
    case QZ_TABLOC_RIGHT: page.right = ref.left + E; break;
    case QZ_TABLOC_BOTTOM: page.bottom = ref.top + E; break;
    default: page.top = ref.bottom; break;
    }
    HRGN rgn = CreateRectRgnIndirect(&page);
    CombineRgn(rgn, rgn, items, RGN_OR);
    DeleteObject(items);
    if (selRgn) {
        CombineRgn(rgn, rgn, selRgn, RGN_OR);
        DeleteObject(selRgn);
    }
    // A window region clips child windows too, so the arrows have to be added or they would
    // vanish. Their rectangle is first mapped from their own coordinates to those of the tab
    // window.
    if (scrollArrows.GetSafeHwnd() && ::IsWindowVisible(scrollArrows.m_hWnd)) {
        RECT a;
        ::GetClientRect(scrollArrows.m_hWnd, &a);
        ::MapWindowPoints(scrollArrows.m_hWnd, m_hWnd, (POINT*)&a, 2);
        HRGN ar = CreateRectRgnIndirect(&a);
        CombineRgn(rgn, rgn, ar, RGN_OR);
        DeleteObject(ar);
    }
    ::SetWindowRgn(m_hWnd, rgn, TRUE);  // the window owns the region now
}

// Paints from back to front: plain unselected buttons, the page border, unselected buttons with
// images, and last the selected button, which has to cover the border where it meets the page.
void Qz_MultiLineTabWin32::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int loc = component->GetLocation(), b = BorderWidth(), code = component->GetBorderCode();
    RECT area;
    LayoutPages(area, -1);
    DRAWITEMSTRUCT border = {};
    border.CtlType = ODT_TAB;
    border.hwndItem = m_hWnd;
    border.hDC = dc;
    // The border lies outside the page area, so the rectangle from LayoutPages is grown by the
    // border width on all four sides.
    border.rcItem = {area.left - b, area.top - b, area.right + b, area.bottom + b};
    int n = GetItemCount();
    int sel = GetCurSel();
    // With no selection the first item is painted as the selected one.
    if (sel < 0) sel = 0;
    // With no items the window gets an empty region and so shows nothing. The font still has to go
    // back and EndPaint still has to run.
    if (n <= 0) {
        ::SetWindowRgn(m_hWnd, CreateRectRgn(0, 0, 0, 0), TRUE);
        if (oldFont) SelectObject(dc, oldFont);
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    UpdateWindowRegion();
    auto record = [&](int i, int selected) {
        DRAWITEMSTRUCT d = {};
        d.CtlType = ODT_TAB;
        d.CtlID = (UINT)GetDlgCtrlID();
        d.itemID = (UINT)i;
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = selected ? ODS_SELECTED : 0;
        d.hwndItem = m_hWnd;
        d.hDC = dc;
        GetItemRect(i, &d.rcItem);
        return d;
    };
    // Unselected buttons are drawn back from the page by 2 pixels for a flat border, by none for
    // raised or sunken, and by 1 for the rest. DrawTabButton makes up for this when it places the
    // frame.
    int pull = code == QZ_TABBORDER_FLAT ? -2 : (code == QZ_TABBORDER_RAISED || code == QZ_TABBORDER_SUNKEN ? 0 : -1);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) DrawBorder(&border);
        // Goes from the last item to the first, so where neighbours overlap, the one with the
        // lower index lies on top.
        for (int i = GetItemCount() - 1; i >= 0; --i) {
            if (i == sel) continue;
            QzTabPageBase* p = PageOfItem(i);
            // Pass 0 takes only pages without an image and pass 1 only those with one, so the
            // border falls between the two groups.
            if (!p || (pass == 0) != p->GetPageImageID().IsEmpty()) continue;
            DRAWITEMSTRUCT d = record(i, 0);
            MoveInner(d.rcItem, loc, pull);
            DrawItem(&d);
            // A button with an image gets a frame only while no image size has been measured;
            // otherwise the image stands in for the frame.
            if (pass == 0 || (component->maxImageWidth <= 0 && component->maxImageHeight <= 0)) DrawTabButton(&d);
        }
    }
    if (sel < GetItemCount()) {
        DRAWITEMSTRUCT d = record(sel, 1);
        MoveOuter(d.rcItem, loc, 1);
        // The selected button reaches toward the page by 0, 2 or 1 pixels, depending on the
        // border, so that it runs into the page border.
        MoveInner(d.rcItem, loc, code == QZ_TABBORDER_FLAT ? 0 : (code == QZ_TABBORDER_RAISED || code == QZ_TABBORDER_SUNKEN ? 2 : 1));
        DrawItem(&d);
        QzTabPageBase* p = PageOfItem(sel);
        if ((p && p->GetPageImageID().IsEmpty()) || (component->maxImageWidth <= 0 && component->maxImageHeight <= 0))
            DrawTabButton(&d);
    }
    if (oldFont) SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &ps);
}

void Qz_MultiLineTabWin32::DrawBorder(LPDRAWITEMSTRUCT dis)
{
    // The tab's codes drawn with the platform's border kinds; the default
    // border is drawn raised.
    static const int kKind[] = {QZ_BORDER_NONE, QZ_BORDER_FLAT, QZ_BORDER_RAISED, QZ_BORDER_SUNKEN,
                                QZ_BORDER_RAISED, QZ_BORDER_SUNKEN, QZ_BORDER_RAISED};
    int code = component->GetBorderCode();
    Qz_BorderColors c;
    c.flat = component->GetRealBorderColor();
    c.shadow = component->GetRealShadowColor();
    c.hilight = component->GetReal3dHilightColor();
    c.darkShadow = component->GetRealDarkShadowColor();
    c.light = component->GetReal3dFaceColor();
    // A code outside 0 to 6 falls back to entry 4, which is the raised border.
    DrawWindowBorder(dis->hDC, dis->rcItem, kKind[code >= 0 && code <= 6 ? code : 4], c);
}

// Sets drawn only when the container supplied a bitmap. When it stays 0, DrawItem fills the button
// with a plain colour instead.
void Qz_MultiLineTabWin32::DrawItemImage(HDC dc, const RECT& r1, int state, QzTabPageBase* page,
                                         const Qz_WString& imageId, RECT& rt, int& drawn)
{
    Qz_Container* parent = component->GetContainer();
    HBITMAP bmp = parent ? parent->CreateBitmap(imageId) : nullptr;
    if (!bmp) return;
    BITMAP bm = {};
    GetObjectW(bmp, sizeof(bm), &bm);
    // The bitmap holds four pictures of equal width side by side, one for each state from 1 to 4.
    // At 320 pixels each is 80 wide, and state 3 starts at 160.
    int w = bm.bmWidth / 4, h = bm.bmHeight, x0 = (state - 1) * w;
    if (component->GetFixedImage()) {
        // A fixed image is drawn unscaled from the top left corner, and the text rectangle is
        // narrowed to the width of the image.
        DrawPart(dc, bmp, x0, 0, w, h, RECT{r1.left, r1.top, r1.left + w, r1.top + h});
        rt.right = rt.left + w;
    } else {
        int ew = page ? abs(page->GetImageEdgeWidth()) : 0, eh = page ? abs(page->GetImageEdgeHeight()) : 0;
        // An edge is used only if both sides fit and leave something between them. At a width of
        // 30, an edge of 15 fails because 30 < 30 is false, and it is taken as 0.
        if (!(ew > 0 && 2 * ew < r1.right - r1.left)) ew = 0;
        if (!(eh > 0 && 2 * eh < r1.bottom - r1.top)) eh = 0;
        int pad = component->itemPadding < 0 ? -component->itemPadding : 0;
        if (!ew && !eh) {
            int sw = w, sh = h;
            if (IsVerticalLoc(component->GetLocation())) sh -= pad;
            else sw -= pad;
            DrawPart(dc, bmp, x0, 0, sw, sh, r1);
        } else {
            // Corners unscaled, edges stretched along their edge, the centre
            // both ways.
            int sx[4] = {0, ew, w - ew, w}, sy[4] = {0, eh, h - eh, h};
            // Three by three cells. With a picture width of 80, an edge of 10 and a button from 0
            // to 200, the source is cut at 0, 10, 70, 80 and the target at 0, 10, 190, 200, so the
            // middle 60 pixels become 180. If one edge is 0, its outer cells are empty and
            // DrawPart skips them.
            int dx[4] = {r1.left, r1.left + ew, r1.right - ew, r1.right};
            int dy[4] = {r1.top, r1.top + eh, r1.bottom - eh, r1.bottom};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    DrawPart(dc, bmp, x0 + sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j],
                             RECT{dx[i], dy[j], dx[i + 1], dy[j + 1]});
        }
    }
    drawn = 1;
    // The bitmap came from the container and goes back to it, not to DeleteObject.
    parent->DestroyBitmap(bmp);
}

// Paints the inside of one button: background, image or fill, focus mark and caption. The frame
// comes afterwards from DrawTabButton.
void Qz_MultiLineTabWin32::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->hDC || (int)dis->itemID < 0) return;
    HDC dc = dis->hDC;
    int i = (int)dis->itemID, loc = component->GetLocation(), b = BorderWidth(), code = component->GetBorderCode();
    int selected = (dis->itemState & ODS_SELECTED) != 0;
    // r0 is the rectangle as shifted by the caller and takes fill and focus mark. r1 is read from
    // the item itself and takes background, image and text.
    RECT r0 = dis->rcItem, r1;
    MoveInner(r0, loc, b);
    GetTabItemRect(i, r1);
    MoveInner(r1, loc, b);
    RECT rt = r1;
    HFONT font;
    if (IsVerticalLoc(loc)) {
        // On vertical strips the angled fonts are used unless the text is to stay horizontal.
        // Horizontal strips fall back to the window's font when there is no font for the selected
        // item.
        font = selected ? (component->GetKeepHoriz() ? component->GetSelectFontHandle() : angledSelectFont)
                        : (component->GetKeepHoriz() ? (HFONT)SendMessage(WM_GETFONT) : angledFont);
    } else {
        font = selected && component->GetSelectFontHandle() ? component->GetSelectFontHandle() : (HFONT)SendMessage(WM_GETFONT);
    }
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    COLORREF text = component->GetRealColor();
    COLORREF selText = selTextColorSet ? GetRGBColor(selTextColor, component->GetPlatformGlobal()) : GetSysColor(COLOR_BTNTEXT);
    wchar_t caption[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 64;
    if (!GetItem(i, &item)) {
        if (oldFont) SelectObject(dc, oldFont);
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    Qz_Container* parent = component->GetContainer();
    // The container's colour goes under everything, so the transparent parts of an image look like
    // the surface around the tab.
    Fill(dc, r1, parent ? parent->GetRealBkColor() : GetSysColor(COLOR_BTNFACE));
    // 1 is normal, 2 under the mouse, 3 selected and 4 disabled. Disabled wins over selected, and
    // selected over the mouse. DrawItemImage uses the same number to pick the picture.
    int state = 1;
    if (!IsTabItemEnabled(i)) {
        state = 4;
    } else if (selected) {
        state = 3;
    } else if (mouseOverEnabled && i == hotIndex) {
        // hotIndex alone is not enough: the cursor may have left the button since it was set, so
        // its present position is tested.
        POINT cur;
        GetCursorPos(&cur);
        ::ScreenToClient(m_hWnd, &cur);
        state = PtInRect(&r1, cur) ? 2 : 1;
    }
    // An item without an entry is treated as having the id "NULL", which means no image.
    Qz_WString imageId = i < (int)itemImageIds.size() ? itemImageIds[i] : Qz_WString(L"NULL");
    int drawn = 0;
    if (!imageId.IsEmpty() && imageId.CompareNoCase(L"NULL") != 0)
        DrawItemImage(dc, r1, state, PageOfItem(i), imageId, rt, drawn);
    COLORREF bk = component->GetRealBkColor();
    COLORREF t = text;
    if (state == 4) {
        t = GetSysColor(COLOR_GRAYTEXT);
    } else if (state == 3) {
        if (!drawn) {
            // The fill stays 2 pixels short at both ends of the button, which leaves room for the
            // side strips that DrawTabButton adds.
            if (IsVerticalLoc(loc)) r0.top += 2, r0.bottom -= 2;
            else r0.left += 2, r0.right -= 2;
            DWORD face = component->GetBKSelColor();
            Fill(dc, r0, face == QZ_COLOR_DEFAULT ? bk : GetRGBColor(face, component->GetPlatformGlobal()));
            if (::GetFocus() == m_hWnd) {
                // k sets how close the focus mark comes to the page. For a top button the bottom
                // moves by k - 3: -1 for code 1, -2 for codes 5 and 6, and -3 otherwise.
                int k = code == 5 || code == 6 ? 1 : (code == 1 ? 2 : 0);
                RECT f = r0;
                switch (loc) {
                case QZ_TABLOC_LEFT: f.left += 1; f.right += k - 3; break;
                case QZ_TABLOC_RIGHT: f.left += 4 - k; f.right -= 1; break;
                case QZ_TABLOC_BOTTOM: f.top += 4 - k; f.bottom -= 1; break;
                default: f.top += 1; f.bottom += k - 3; break;
                }
                // DrawFocusRect inverts pixels, so a second call on the same rectangle would wipe
                // the mark out. It is drawn once, on top of the fresh fill.
                DrawFocusRect(dc, &f);
            }
        }
        t = selText;
    } else {
        int d = code == 1 ? 1 : (code == 2 || code == 3 ? -2 : (code == 5 || code == 6 ? -1 : 0));
        MoveInner(r0, loc, d);
        if (!drawn) Fill(dc, r0, bk);
        // While the timer is active the hot item keeps the mouse-over text colour even if the
        // cursor test gave state 1.
        if (state == 2 || (mouseOverEnabled && hotTimerActive && i == hotIndex))
            t = GetRGBColor(mouseOverColor, component->GetPlatformGlobal());
    }
    SetTextColor(dc, t);
    Qz_WString s = caption;
    int lines = 1;
    for (int k = 0; k < s.GetLength(); ++k)
        if (s.GetAt(k) == L'\n') ++lines;
    SIZE zero = {0, 0};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    // The caption's height is taken as the height of "0" times the number of lines, so "a\nb"
    // counts as two lines.
    int th = zero.cy * lines;
    if (!IsVerticalLoc(loc) || component->GetKeepHoriz()) {
        int height = rt.bottom - rt.top;
        // The text is centred by hand because DT_VCENTER works only together with DT_SINGLELINE.
        // Text 26 high in a space of 40 moves down by 7; text that is too high starts at the top.
        if (th < height) rt.top += (height - th) / 2;
        rt.top += GetSystemMetrics(SM_CYEDGE);
        DrawTextW(dc, s, s.GetLength(), &rt, IsVerticalLoc(loc) ? DT_CENTER : DT_CENTER | DT_VCENTER);
    } else {
        UINT oldAlign = SetTextAlign(dc, TA_BASELINE);
        // Columns of text written across the button, one per line.
        int W = rt.right - rt.left, H = rt.bottom - rt.top, left = loc == QZ_TABLOC_LEFT;
        // On the left strip the lines advance to the right from the block's left side, on the
        // right strip to the left from its right side. With a width of 40 and 26 for the lines,
        // the start is 7 pixels in.
        int x = left ? rt.left + (th < W ? (W - th) / 2 : 0) : rt.right - (th < W ? (W - th) / 2 : 0);
        int start = 0;
        // The <= gives an empty caption, or one that ends in a line feed, its last empty line. The
        // loop ends at the break once no further line feed is found.
        while (start <= s.GetLength()) {
            int lf = s.Find(L'\n', start);
            Qz_WString line = lf < 0 ? s.Mid(start) : s.Mid(start, lf - start);
            SIZE ls = {0, 0};
            GetTextExtentPoint32W(dc, line, line.GetLength(), &ls);
            // Each line is centred along the button by itself; one that is too long starts right
            // at the edge. The left strip measures from the bottom, the right strip from the top.
            int off = ls.cx > H ? 0 : (H - ls.cx) / 2;
            x += left ? ls.cy - 2 : -(ls.cy - 2);
            TextOutW(dc, x, left ? rt.bottom - off : rt.top + off, line, line.GetLength());
            if (lf < 0) break;
            start = lf + 1;
        }
        SetTextAlign(dc, oldAlign);
    }
    if (oldFont) SelectObject(dc, oldFont);
    AttachScrollArrows();
}

// The frame of one button, drawn with strips of one pixel.
void Qz_MultiLineTabWin32::DrawTabButton(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    int loc = component->GetLocation(), code = component->GetBorderCode(), style = component->GetButtonBorder();
    int b = BorderWidth(), multi = component->GetMultiLine();
    int item = (int)dis->itemID, sel = GetCurSel();
    int selected = item == sel;
    // Signed distance from the selected item, negative on the side where the frame starts. The
    // sign turns at the bottom and right because the start lies at the right or lower end there.
    int m = loc == QZ_TABLOC_TOP || loc == QZ_TABLOC_LEFT ? item - sel : sel - item;
    RECT rc = dis->rcItem;
    if (selected) MoveOuter(rc, loc, 1);
    COLORREF face = component->GetReal3dFaceColor(), hi = component->GetReal3dHilightColor();
    COLORREF sh = component->GetRealShadowColor(), dk = component->GetRealDarkShadowColor();
    COLORREF bc = component->GetRealBorderColor();
    DWORD bks = component->GetBKSelColor();
    COLORREF selFace = bks == QZ_COLOR_DEFAULT ? component->GetRealBkColor() : GetRGBColor(bks, component->GetPlatformGlobal());
    int vertical = IsVerticalLoc(loc);
    // One drawing path serves all four locations. A and Z are the start and end along the strip, P
    // is the outer side, Q the side toward the page, and t the step of one pixel. Adding t to A or
    // P goes into the button, adding it to Q goes toward the page, and Z takes -t to go inward.
    int A, Z, P, Q, t;
    switch (loc) {
    case QZ_TABLOC_BOTTOM: A = rc.right; Z = rc.left; P = rc.bottom; Q = rc.top; t = -1; break;
    case QZ_TABLOC_LEFT: A = rc.top; Z = rc.bottom; P = rc.left; Q = rc.right; t = 1; break;
    case QZ_TABLOC_RIGHT: A = rc.bottom; Z = rc.top; P = rc.right; Q = rc.left; t = -1; break;
    default: A = rc.left; Z = rc.right; P = rc.top; Q = rc.bottom; t = 1; break;
    }
    // The ends may come in either order, since t = -1 reverses them, and vertical strips swap the
    // axes. Empty strips are dropped.
    auto strip = [&](int a1, int a2, int p1, int p2, COLORREF c) {
        int lo = a1 < a2 ? a1 : a2, hiA = a1 < a2 ? a2 : a1, lp = p1 < p2 ? p1 : p2, hp = p1 < p2 ? p2 : p1;
        RECT r = vertical ? RECT{lp, lo, hp, hiA} : RECT{lo, lp, hiA, hp};
        if (r.right > r.left && r.bottom > r.top) Fill(dc, r, c);
    };
    // Inner side by style.
    if (style == QZ_TABBORDER_FLAT) {
        // These shifts of Q take back what OnPaint did to the inner side when button and page
        // border are of the same kind. A flat top button with bottom 24 came in at 22 and is
        // framed down to 24 again.
        if (!selected) Q += 2 * t;
    } else if (style == QZ_TABBORDER_RAISED || style == QZ_TABBORDER_SUNKEN) {
        if (selected) Q -= 2 * t;
    } else {
        Q += selected ? -t : t;
    }
    // Edge flags (multi-line rows only).
    RECT client;
    GetClientRect(&client);
    int h = rc.bottom - rc.top;
    int startFlag = 0, endFlag = 0;
    if (multi) {
        // A button close to the end of the window gets that edge even on the side facing the
        // selected item, since in another row no neighbour closes the frame there. With a border
        // width of 2, a gap of up to 4 counts for a top strip.
        switch (loc) {
        case QZ_TABLOC_LEFT: startFlag = rc.top - client.top <= 2 * b; endFlag = client.bottom - rc.bottom <= b + h; break;
        case QZ_TABLOC_RIGHT: startFlag = client.bottom - rc.bottom <= b + h; endFlag = rc.top - client.top <= 2 * b; break;
        case QZ_TABLOC_BOTTOM: startFlag = client.right - rc.right <= 2 * b; endFlag = rc.left - client.left <= 2 * b; break;
        default: startFlag = rc.left - client.left <= 2 * b; endFlag = client.right - rc.right <= 2 * b; break;
        }
    }
    // The edge that faces the selected button is left out. With item 2 selected, item 1 draws only
    // its start edge and item 3 only its end edge, unless a flag adds the other; the selected item
    // has distance 0 and draws both.
    int startAllowed = m <= 0 || startFlag, endAllowed = m >= 0 || endFlag;
    if (style == QZ_TABBORDER_FLAT) {
        int reach = multi && (code == 2 || code == 3) && !vertical ? -1 : 0;
        strip(A, Z, P, P + t, bc);
        if (startAllowed) strip(A, A + t, P, vertical ? Q : Q + reach * t, bc);
        if (endAllowed) strip(Z - t, Z, P, Q, bc);
        if (selected) {
            // Inside the frame one more pixel at each end gets the selected colour. It closes the
            // gap between the one-pixel frame and the fill of DrawItem, which starts 2 pixels in.
            A += t, Z -= t, P += t, Q += 2 * t;
            strip(A, A + t, P, Q, selFace);
            strip(Z - t, Z, P, Q, selFace);
        }
        return;
    }
    if (style == QZ_TABBORDER_RAISED || style == QZ_TABBORDER_SUNKEN || style == QZ_TABBORDER_SUNKENEDGE ||
        style == QZ_TABBORDER_RAISEDEDGE) {
        // Each edge is two strips deep, the outermost named first: outer and outer2 along the
        // outer side, s1 and s2 at the start, e1 and e2 at the end.
        COLORREF outer, outer2, s1, s2, e1, e2;
        switch (style) {
        case QZ_TABBORDER_RAISED: outer = face; outer2 = hi; s1 = face; s2 = hi; e1 = dk; e2 = sh; break;
        case QZ_TABBORDER_SUNKEN: outer = sh; outer2 = dk; s1 = sh; s2 = dk; e1 = hi; e2 = face; break;
        case QZ_TABBORDER_SUNKENEDGE: outer = sh; outer2 = hi; s1 = sh; s2 = hi; e1 = hi; e2 = sh; break;
        default: outer = hi; outer2 = sh; s1 = hi; s2 = sh; e1 = sh; e2 = hi; break;
        }
        // At the bottom and right the start is the right or lower end. Swapping the end colours
        // keeps the light on the same side of the screen as for the other locations.
        if (t < 0) {
            COLORREF x = s1; s1 = e1; e1 = x;
            x = s2; s2 = e2; e2 = x;
        }
        int r1 = 0, r2 = 2, r3 = 0, r4 = 0;  // start, 2nd start, end, 2nd end
        // The r values say how far the side strips run past Q, toward the page when positive. With
        // a raised style, code 1 and Q at 24 on a top strip, the start strips end at 26 and 27.
        if (style == QZ_TABBORDER_RAISED) {
            switch (code) {
            case 1: r1 = 2; r2 = 3; r3 = 2; r4 = 3; break;
            case 2: r1 = 0; r2 = 2; r3 = 0; r4 = 1; break;
            case 5: r1 = 1; r2 = 2; r3 = 1; r4 = 1; break;
            case 6: r1 = 1; r2 = 2; r3 = 1; r4 = 2; break;
            default: break;
            }
        } else if (style == QZ_TABBORDER_SUNKEN) {
            if (code == 1) r1 = 2, r2 = 2, r3 = 2, r4 = 2;
            else if (code == 5 || code == 6) r1 = 1, r2 = 2, r3 = 1, r4 = 2;
            else r1 = 0, r2 = 2, r3 = 2, r4 = 2;
        } else {
            if (code == 1) r1 = 1, r2 = 2, r3 = 1, r4 = 2;
            else r1 = 0, r2 = 2, r3 = 0, r4 = 1;
            int own = style == QZ_TABBORDER_SUNKENEDGE ? 6 : 5;
            // With several rows and code 2 or 3, the second start strip stops one pixel before Q
            // instead of passing it.
            if (multi && (code == 2 || code == 3)) r2 = -1;
            if (code == own) r2 = 1;
        }
        strip(A, Z, P, P + t, outer);
        // On the selected button the second strip is one pixel shorter at each end. The side
        // strips come later and paint over the corners, so the order decides which colour a corner
        // has.
        if (selected) strip(A + t, Z - t, P + t, P + 2 * t, outer2);
        else strip(A, Z, P + t, P + 2 * t, outer2);
        if (startAllowed) {
            strip(A, A + t, P, Q + r1 * t, s1);
            strip(A + t, A + 2 * t, P + t, Q + r2 * t, s2);
        }
        if (endAllowed) {
            strip(Z - t, Z, P, Q + r3 * t, e1);
            strip(Z - 2 * t, Z - t, P + t, Q + r4 * t, e2);
        }
        return;
    }
    // Default and None.
    COLORREF outer = hi, start = t > 0 ? hi : sh, end = t > 0 ? sh : hi;
    // The swap shows only at the bottom, where the start has the shadow colour; at the top both
    // colours are the highlight already.
    if (!vertical && multi) {
        COLORREF x = start;
        start = outer;
        outer = x;
    }
    // All three edges are drawn whatever the distance from the selected item. The end strip comes
    // last and so takes the corner it shares with the outer edge.
    strip(A, A + t, P, Q, start);
    strip(A, Z, P, P + t, outer);
    strip(Z - t, Z, P, Q, end);
}
