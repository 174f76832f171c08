// The owner-drawn up-down control.
#include "CLBSpinButtonCtrl.h"

#include <commctrl.h>

// Draws an up-down control's two arrows itself and follows the position, so that the arrow at the
// end of the range looks disabled. UpdateState reads range, position and buddy from the window
// after subclassing and after range or buddy messages. OnDeltaPos then tracks single steps, which
// reach it as notifications reflected by the parent. Both leave their result in position and
// limitState and invalidate the window, and Paint turns that state into pixels on a memory bitmap.
// The pens are made in PreSubclassWindow, so painting relies on that call having come first.
CLBSpinButtonCtrl::CLBSpinButtonCtrl()
    : vertical(0), buddyHwnd(nullptr), ownerDraw(1), reversedRange(1), pressed(0), pressedRect(), clientRect(),
      position(0), rangeMin(0), rangeMax(0), buddyAlign(0), limitState(0), m_lightPen(nullptr),
      m_darkShadowPen(nullptr), m_shadowPen(nullptr), m_highlightPen(nullptr), m_facePen(nullptr)
{
}

CLBSpinButtonCtrl::~CLBSpinButtonCtrl()
{
    // The pens are still null if the control was never subclassed.
    for (HPEN p : {m_lightPen, m_darkShadowPen, m_shadowPen, m_highlightPen, m_facePen})
        if (p) DeleteObject(p);
}

void CLBSpinButtonCtrl::PreSubclassWindow()
{
    // The first pen stands for the five, so a second subclassing keeps the existing set. Width 0
    // gives one-pixel lines, which the edge drawing counts on.
    if (!m_lightPen) {
        m_lightPen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DLIGHT));
        m_darkShadowPen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DDKSHADOW));
        m_shadowPen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
        m_highlightPen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
        m_facePen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNFACE));
    }
    UpdateState();
    CSpinButtonCtrl::PreSubclassWindow();
}

int CLBSpinButtonCtrl::SetOwnerDraw(int on)
{
    int old = ownerDraw;
    ownerDraw = on ? 1 : 0;
    // OnDeltaPos does not follow the position while drawing is off, so switching it on has to read
    // range and position again. Switching it off refreshes just buddyHwnd.
    UpdateState();
    return old;
}

// limitState: with vertical arrows 1 is at rangeMin and 2 at rangeMax; with
// horizontal ones 2 at rangeMin and 1 at rangeMax.
DWORD CLBSpinButtonCtrl::UpdateState()
{
    HWND h = GetSafeHwnd();
    if (!h) return 0;
    buddyHwnd = (HWND)::SendMessageW(h, UDM_GETBUDDY, 0, 0);
    DWORD style = (DWORD)::GetWindowLongW(h, GWL_STYLE);
    if (!ownerDraw) return style;
    if (style & UDS_ALIGNRIGHT) buddyAlign = 1;
    else if (style & UDS_ALIGNLEFT) buddyAlign = 2;
    int lo = 0, hi = 0;
    ::SendMessageW(h, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    // A control may be set with its lower limit above its upper one. A range of 10 to 0 is stored
    // as rangeMin 0 and rangeMax 10, so the clamping here and in OnDeltaPos can count on rangeMin
    // not exceeding rangeMax.
    if (lo < hi) {
        reversedRange = 0;
        rangeMin = lo;
        rangeMax = hi;
    } else {
        rangeMin = hi;
        rangeMax = lo;
    }
    ::GetClientRect(h, &clientRect);
    // The low word carries a signed 16-bit position: the cast makes 0xFFFF -1 and not 65535.
    position = (short)LOWORD(::SendMessageW(h, UDM_GETPOS, 0, 0));
    if (position < rangeMin || position > rangeMax) position = rangeMin;
    // With horizontal arrows and a range of 0 to 5, position 0 gives 2, position 5 gives 1 and
    // position 3 gives 0.
    if (position == rangeMin) limitState = vertical ? 1 : 2;
    else if (position == rangeMax) limitState = vertical ? 2 : 1;
    else limitState = 0;
    ::InvalidateRect(h, nullptr, FALSE);
    return style;
}

LRESULT CLBSpinButtonCtrl::OnDeltaPos(NMUPDOWN* nm)
{
    HWND h = GetSafeHwnd();
    if (h && ::GetParent(h)) ::InvalidateRect(::GetParent(h), nullptr, TRUE);
    if (!ownerDraw || !nm) return 0;
    // iPos is the position before the step. In a range of 0 to 5, position 4 with a delta of 1
    // becomes 5 and is allowed; the next step gives 6, is clamped to 5, equals position and is
    // refused.
    int pos = nm->iPos + nm->iDelta;
    if (pos > rangeMax) pos = rangeMax;
    if (pos < rangeMin) pos = rangeMin;
    if (pos == position) return 1;
    if (nm->iDelta) pressed = 1;
    if (pos > rangeMin && pos < rangeMax) {
        limitState = 0;
    } else {
        if (pos == rangeMax) limitState = vertical ? 2 : 1;
        else limitState = vertical ? 1 : 2;
        // At an end the arrow is drawn embossed, so the pressed look is dropped.
        pressed = 0;
    }
    position = pos;
    if (h) ::InvalidateRect(h, nullptr, FALSE);
    return 0;
}

BOOL CLBSpinButtonCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // TRUE tells MFC that the reflected notification is dealt with, so the parent's own handler is
    // not run. The answer of OnDeltaPos travels back through pResult.
    if (message == WM_NOTIFY && lParam && ((NMHDR*)lParam)->code == (UINT)UDN_DELTAPOS) {
        LRESULT r = OnDeltaPos((NMUPDOWN*)lParam);
        if (pResult) *pResult = r;
        return TRUE;
    }
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

int CLBSpinButtonCtrl::GetDisabledArrow() const
{
    if (limitState == 0) return 0;
    // limitState 1 with an ascending range disables the first arrow
    // vertically and the second horizontally; each other case flips it.
    int first = (limitState == 1) == (reversedRange == 0);
    // With horizontal arrows and reversedRange 0, rangeMin means limitState 2: the comparison
    // gives 0, the flip makes it 1, and the left arrow is answered. At rangeMax limitState 1 leads
    // to the right arrow in the same way.
    if (!vertical) first = !first;
    return first ? 1 : 2;
}

LRESULT CLBSpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Paint covers the whole client area in one copy, so erasing it first would just make it
        // flicker.
        return 1;
    case WM_PAINT:
        if (ownerDraw) {
            Paint();
            return 0;
        }
        break;
    // An empty pressedRect makes the next pressed Paint look up the arrow under the mouse. The
    // rectangle then stays for the repeated steps while the button is held.
    case WM_LBUTTONDOWN:
        ::SetRectEmpty(&pressedRect);
        break;
    case WM_LBUTTONUP: {
        LRESULT r = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
        return r;
    }
    default:
        break;
    }
    LRESULT r = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
    // Runs after the base class has handled the message, because UpdateState asks the window for
    // the new values.
    if (message == UDM_SETRANGE || message == UDM_SETRANGE32) {
        UpdateState();
    } else if (message == UDM_SETBUDDY) {
        UpdateState();
        // Places the control directly behind its buddy in the z-order; position, size and
        // activation stay as they are.
        if (buddyHwnd && ::IsWindow(buddyHwnd))
            ::SetWindowPos(m_hWnd, buddyHwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return r;
}

void CLBSpinButtonCtrl::ArrowRects(const RECT& area, RECT& first, RECT& second) const
{
    first = second = area;
    if (vertical) {
        // The halves are measured from opposite ends, so an odd size leaves a gap that belongs to
        // neither arrow: a height of 17 gives rows 0 to 7 and 9 to 16.
        int h = (area.bottom - area.top) / 2;
        first.bottom = area.top + h;
        second.top = area.bottom - h;
    } else {
        int w = (area.right - area.left) / 2;
        first.right = area.left + w;
        second.left = area.right - w;
    }
}

void CLBSpinButtonCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC screen = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int w = client.right, h = client.bottom;
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is at least 1 by 1, so an empty client area still gives one that can be selected.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w > 0 ? w : 1, h > 0 ? h : 1);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, face);
    RECT area = client;
    int withBuddy = buddyHwnd && ::IsWindow(buddyHwnd) && buddyAlign;
    // Two pixels are kept free at the top, the bottom and one side for DrawBuddyEdge. A client
    // area of 17 by 22 with buddyAlign 1 leaves 0 to 15 across and 2 to 20 down.
    if (withBuddy) {
        area.top += 2;
        area.bottom -= 2;
        if (buddyAlign == 1) area.right -= 2;
        else area.left += 2;
    }
    RECT first, second;
    ArrowRects(area, first, second);
    DrawFrameControl(dc, &first, DFC_SCROLL, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &second, DFC_SCROLL, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    if (withBuddy) DrawBuddyEdge(dc, client);
    // The embossed and pressed looks rework pixels already on the bitmap, so they have to follow
    // the DrawFrameControl calls.
    int disabled = GetDisabledArrow();
    if (disabled) DrawDisabledArrow(dc, disabled == 1 ? first : second);
    if (pressed) {
        if (IsRectEmpty(&pressedRect)) {
            // The position is in screen coordinates, which are negative on a monitor left of or
            // above the primary one; the short casts keep the sign.
            DWORD mp = GetMessagePos();
            POINT p = {(short)LOWORD(mp), (short)HIWORD(mp)};
            ::ScreenToClient(m_hWnd, &p);
            if (PtInRect(&first, p)) pressedRect = first;
            else if (PtInRect(&second, p)) pressedRect = second;
        }
        if (!IsRectEmpty(&pressedRect)) DrawPressedArrow(dc, pressedRect);
        // The pressed look lasts for one paint; OnDeltaPos has to set the flag again for the next
        // one.
        pressed = 0;
    }
    BitBlt(screen, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    ::EndPaint(m_hWnd, &ps);
}

void CLBSpinButtonCtrl::DrawBuddyEdge(HDC dc, const RECT& r)
{
    HGDIOBJ old = SelectObject(dc, m_shadowPen);
    int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // LineTo leaves out its end pixel but moves the current position there, so the highlight
    // starts where the dark line stops. This branch leaves the left side open, the other one the
    // right side.
    if (buddyAlign == 1) {
        MoveToEx(dc, L, T, nullptr);
        LineTo(dc, R, T);
        SelectObject(dc, m_darkShadowPen);
        MoveToEx(dc, L, T + 1, nullptr);
        LineTo(dc, R - 1, T + 1);
        SelectObject(dc, m_highlightPen);
        LineTo(dc, R - 1, B - 1);
        LineTo(dc, L - 1, B - 1);
    } else {
        MoveToEx(dc, R, T, nullptr);
        LineTo(dc, L, T);
        LineTo(dc, L, B);
        SelectObject(dc, m_darkShadowPen);
        MoveToEx(dc, R, T + 1, nullptr);
        LineTo(dc, L + 1, T + 1);
        LineTo(dc, L + 1, B - 1);
        SelectObject(dc, m_highlightPen);
        LineTo(dc, R + 1, B - 1);
    }
    SelectObject(dc, old);
}

// The glyph embossed: a highlight copy one pixel right and down under a
// shadow copy, over the button face.
void CLBSpinButtonCtrl::DrawDisabledArrow(HDC dc, const RECT& r)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    // The inner rectangle, one pixel in from each side, would be empty.
    if (w <= 2 || h <= 2) return;
    HDC mono = CreateCompatibleDC(dc);
    HBITMAP maskBmp = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(mono, maskBmp);
    // Copying colour to monochrome, GDI compares pixels with the background colour of the source
    // DC: equal ones become 1 and the others 0. Black therefore has to be set before the copy.
    COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 0));
    // Black glyph pixels become 0 in the mask, everything else 1.
    BitBlt(mono, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
    SetBkColor(dc, oldBk);
    RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // The glyph can be wiped now that the mask holds its shape; the one-pixel frame of the button
    // stays.
    FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    // These colours expand the mask to pure black and white when it is copied back, which the
    // raster operation needs to pick cleanly between brush and destination.
    oldBk = SetBkColor(dc, RGB(255, 255, 255));
    struct Pass {
        int dx;
        int color;
    } passes[] = {{1, COLOR_BTNHIGHLIGHT}, {0, COLOR_BTNSHADOW}};
    // The order matters because the shadow copy must lie on top. For a 16 by 16 button at 0,0 the
    // 14 by 14 highlight copy lands at 2,2 and the shadow copy at 1,1.
    for (const Pass& p : passes) {
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(p.color));
        // The pattern where the mask is 0 (the glyph), the destination elsewhere.
        BitBlt(dc, inner.left + p.dx, inner.top + p.dx, w - 2, h - 2, mono, 1, 1, 0xE20746);
        SelectObject(dc, oldBrush);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
    SelectObject(mono, oldMask);
    DeleteObject(maskBmp);
    DeleteDC(mono);
}

void CLBSpinButtonCtrl::DrawPressedArrow(HDC dc, const RECT& r)
{
    int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Shifting the picture one pixel right and down makes the glyph look pushed in. The raised
    // edge moves along with it, so the lines below draw a sunken edge over it.
    BitBlt(dc, L + 1, T + 1, R - L - 1, B - T - 1, dc, L, T, SRCCOPY);
    HGDIOBJ old = SelectObject(dc, m_shadowPen);
    MoveToEx(dc, L, B - 2, nullptr);
    LineTo(dc, L, T);
    LineTo(dc, R - 1, T);
    SelectObject(dc, m_highlightPen);
    LineTo(dc, R - 1, B - 1);
    LineTo(dc, L - 1, B - 1);
    SelectObject(dc, m_darkShadowPen);
    MoveToEx(dc, L + 1, B - 3, nullptr);
    LineTo(dc, L + 1, T + 1);
    LineTo(dc, R - 2, T + 1);
    SelectObject(dc, m_lightPen);
    LineTo(dc, R - 2, B - 2);
    LineTo(dc, L, B - 2);
    SelectObject(dc, m_facePen);
    MoveToEx(dc, L + 2, B - 3, nullptr);
    LineTo(dc, L + 2, T + 2);
    LineTo(dc, R - 2, T + 2);
    SelectObject(dc, old);
}
