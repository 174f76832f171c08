// Borders and transparent bitmaps.
#include "qz/QzPlatformUtil.h"

namespace {
// Draws borders out of one-pixel lines and paints bitmaps with one colour left out. Edge draws one
// rectangle and shrinks the caller's rectangle by a pixel on each side, so DrawWindowBorder can
// nest two calls and return what is left inside. For bitmaps, MakeMask turns the key colour into a
// monochrome mask, and DrawStrechTransparentBitmap combines image, mask and destination in three
// blits; DrawTransparentBitmap does the same at the bitmap's own size. Pens and bitmaps are
// selected out of their DC before they are deleted.
void Edge(HDC dc, RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    HPEN a = CreatePen(PS_SOLID, 1, topLeft);
    HPEN b = CreatePen(PS_SOLID, 1, bottomRight);
    HGDIOBJ old = SelectObject(dc, a);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, b);
    LineTo(dc, r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so the line runs to left - 1 to paint the bottom-left
    // pixel. The second pen thus owns the top-right and bottom-left corners.
    LineTo(dc, r.left - 1, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(a);
    DeleteObject(b);
    InflateRect(&r, -1, -1);
}

// A mask of bmp: white where the pixel is key, black elsewhere.
HBITMAP MakeMask(HDC src, int w, int h, COLORREF key)
{
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HDC m = CreateCompatibleDC(src);
    HGDIOBJ old = SelectObject(m, mask);
    // A blit from colour to monochrome writes white for pixels that equal the source DC's
    // background colour and black for the rest, so key has to be the background during the copy.
    COLORREF oldBk = SetBkColor(src, key);
    BitBlt(m, 0, 0, w, h, src, 0, 0, SRCCOPY);
    SetBkColor(src, oldBk);
    SelectObject(m, old);
    DeleteDC(m);
    // Selected in no DC any more; the caller has to delete it.
    return mask;
}
}  // namespace

int QzBorderCode(const wchar_t* text)
{
    static const wchar_t* const kNames[] = {L"None", L"Flat", L"Sunken", L"Raised", L"Etched", L"Bump", L"Shadow"};
    // The index is the border code itself, so the order of kNames must match the QZ_BORDER_
    // values: "Sunken" gives 2.
    for (int i = 0; i < 7; ++i)
        if (qz_stricmp2W(text, kNames[i]) == 0) return i;
    return QZ_BORDER_FLAT;
}

// Returns the area inside the border. For {0, 0, 100, 50} that is {1, 1, 99, 49} when flat, {2, 2,
// 98, 48} for the two-line kinds and {1, 1, 98, 48} for the shadow.
RECT DrawWindowBorder(HDC dc, const RECT& rect, int code, const Qz_BorderColors& c)
{
    RECT r = rect;
    // The two-line borders: outer top-left, outer bottom-right, inner
    // top-left, inner bottom-right.
    struct TwoLines {
        int code;
        COLORREF Qz_BorderColors::*edge[4];
    };
    static const TwoLines kTwoLines[] = {
        {QZ_BORDER_SUNKEN, {&Qz_BorderColors::shadow, &Qz_BorderColors::hilight, &Qz_BorderColors::darkShadow, &Qz_BorderColors::light}},
        {QZ_BORDER_RAISED, {&Qz_BorderColors::light, &Qz_BorderColors::darkShadow, &Qz_BorderColors::hilight, &Qz_BorderColors::shadow}},
        {QZ_BORDER_ETCHED, {&Qz_BorderColors::shadow, &Qz_BorderColors::hilight, &Qz_BorderColors::hilight, &Qz_BorderColors::shadow}},
        {QZ_BORDER_BUMP, {&Qz_BorderColors::hilight, &Qz_BorderColors::shadow, &Qz_BorderColors::shadow, &Qz_BorderColors::hilight}},
    };
    if (code == QZ_BORDER_NONE) return r;
    for (const TwoLines& t : kTwoLines) {
        if (t.code != code) continue;
        Edge(dc, r, c.*t.edge[0], c.*t.edge[1]);
        Edge(dc, r, c.*t.edge[2], c.*t.edge[3]);
        return r;
    }
    if (code == QZ_BORDER_SHADOW) {
        // A flat line with a dark shadow one pixel to the right and below.
        RECT inner = {r.left, r.top, r.right - 1, r.bottom - 1};
        Edge(dc, inner, c.flat, c.flat);
        HPEN p = CreatePen(PS_SOLID, 1, c.darkShadow);
        HGDIOBJ old = SelectObject(dc, p);
        // Starting at left + 1 and ending below top leaves the bottom-left and top-right corner
        // pixels unpainted, which sets the shadow off from the line.
        MoveToEx(dc, r.left + 1, r.bottom - 1, nullptr);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, old);
        DeleteObject(p);
        return inner;
    }
    Edge(dc, r, c.flat, c.flat);  // flat, and any other code
    return r;
}

void DrawStrechTransparentBitmap(HDC dc, HBITMAP bmp, const RECT& dst, COLORREF key)
{
    if (!dc || !bmp) return;
    BITMAP bm;
    if (!GetObjectW(bmp, sizeof(bm), &bm)) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ oldSrc = SelectObject(src, bmp);
    HBITMAP mask = MakeMask(src, bm.bmWidth, bm.bmHeight, key);
    HDC m = CreateCompatibleDC(dc);
    HGDIOBJ oldMask = SelectObject(m, mask);
    int w = dst.right - dst.left, h = dst.bottom - dst.top;
    // In a blit from monochrome to colour, black bits take the text colour and white bits the
    // background colour. Other colours set in dc would spoil the AND below.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    // The destination keeps its pixels where the mask is white; the image's
    // other pixels are put in.
    StretchBlt(dc, dst.left, dst.top, w, h, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
    // With D the destination and S the image, the steps give D^S, then (D^S)&mask, then that ^S.
    // Under white this is D^S^S = D, under black 0^S = S.
    StretchBlt(dc, dst.left, dst.top, w, h, m, 0, 0, bm.bmWidth, bm.bmHeight, SRCAND);
    StretchBlt(dc, dst.left, dst.top, w, h, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    SelectObject(m, oldMask);
    DeleteDC(m);
    DeleteObject(mask);
    SelectObject(src, oldSrc);
    DeleteDC(src);
}

void DrawTransparentBitmap(HDC dc, HBITMAP bmp, int x, int y, COLORREF key)
{
    BITMAP bm;
    if (!bmp || !GetObjectW(bmp, sizeof(bm), &bm)) return;
    RECT dst = {x, y, x + bm.bmWidth, y + bm.bmHeight};
    DrawStrechTransparentBitmap(dc, bmp, dst, key);
}
