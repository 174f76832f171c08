// The multi-line tab window: structure, layout and input.
#include "Qz_MultiLineTabWin32.h"

#include "Qz_Tab.h"

#include <commctrl.h>

#include <qz/QzProject.h>

namespace {
// Id of the timer that OnMouseMove starts and OnTimer kills; OnTimer ignores other ids.
const UINT_PTR kHotTimer = 1;
// Width in pixels of a 3-D border. BorderWidth uses it for borders that are not flat, and
// UpdateItemSizes as the gap between tabs that share one row.
int Edge() { return GetSystemMetrics(SM_CXEDGE); }
}  // namespace

// No window is created here; CreateTabWindow does that. currentIndex starts at -1 (no tab yet) but
// pendingIndex at 0, so RestoreSelection picks the first tab if nothing has changed pendingIndex.
// The white brush stands in until the first WM_CTLCOLOR message replaces it.
Qz_MultiLineTabWin32::Qz_MultiLineTabWin32(Qz_MultiLineTab* owner)
    : component(owner), focusedHwnd(nullptr), currentIndex(-1), pendingIndex(0), designIndex(0), itemImageIds(),
      itemEnabled(), selTextColor(0), selTextColorSet(0), mouseOverColor(0), mouseOverEnabled(0), hotIndex(-1),
      hotTimerActive(0), ctlColorBrush(CreateSolidBrush(RGB(255, 255, 255))), lastDrawnSelection(0), scrollArrows(),
      textAngle(0), angledSelectFont(nullptr), angledFont(nullptr), sysKeysPassed(0), lastActivatedPage(nullptr)
{
}

// The up-down control is a child of this window, so it is unsubclassed before DestroyWindow takes
// it down; otherwise its last messages would still run through scrollArrows.
Qz_MultiLineTabWin32::~Qz_MultiLineTabWin32()
{
    itemEnabled.clear();
    itemImageIds.clear();
    if (angledSelectFont) DeleteObject(angledSelectFont);
    if (angledFont) DeleteObject(angledFont);
    if (scrollArrows.GetSafeHwnd()) scrollArrows.UnsubclassWindow();
    if (ctlColorBrush) DeleteObject(ctlColorBrush);
    if (GetSafeHwnd()) DestroyWindow();
}

// A missing component counts as not running, so callers need no null check of their own.
int Qz_MultiLineTabWin32::IsRunning() const { return component && !component->IsDesignMode(); }

// Without a component the answer is 1. SelectPage reads a negative code as a refusal, so a missing
// component does not block a tab change.
int Qz_MultiLineTabWin32::FireTabEvent(int id, Qz_VariantList* args, Qz_Variant* result)
{
    return component ? component->FireEvent(id, args, result) : 1;
}

// LayoutPages insets the page area by this amount: one pixel for a flat border, the system edge
// width otherwise.
int Qz_MultiLineTabWin32::BorderWidth() const
{
    return component && component->GetBorderCode() == QZ_TABBORDER_FLAT ? 1 : Edge();
}

// --- creation and styles --------------------------------------------------------

HWND Qz_MultiLineTabWin32::CreateTabWindow(const RECT& r, HWND parent, UINT id)
{
    // Translates the component's properties into window styles before the window exists, so the
    // control starts out with the right orientation and visibility.
    Qz_MultiLineTab* c = component;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN;
    // At design time the parent is allowed to paint over the area of its child windows, so the
    // clipping style is left off.
    if (!c->IsDesignMode()) style |= WS_CLIPCHILDREN;
    if (c->GetFixedImage()) style |= TCS_OWNERDRAWFIXED;
    Qz_Variant v;
    c->get_TabStop(nullptr, v);
    if (QzContainerBoolText(v)) style |= WS_TABSTOP;
    if (c->IsVisible()) style |= WS_VISIBLE;
    if (!c->IsEnable()) style |= WS_DISABLED;
    if (c->GetMultiLine()) style |= TCS_MULTILINE;
    switch (c->GetLocation()) {
    // With vertical tabs, keeping the text horizontal goes together with fixed-width tabs;
    // ApplyKeepHoriz follows the same pairing when the property changes later.
    case QZ_TABLOC_LEFT: style |= TCS_VERTICAL | (c->GetKeepHoriz() ? TCS_FIXEDWIDTH : 0); break;
    case QZ_TABLOC_RIGHT: style |= TCS_VERTICAL | TCS_RIGHT | (c->GetKeepHoriz() ? TCS_FIXEDWIDTH : 0); break;
    case QZ_TABLOC_BOTTOM: style |= TCS_BOTTOM; break;
    default: break;
    }
    if (!CWnd::Create(WC_TABCONTROLW, nullptr, style, r, CWnd::FromHandle(parent), id)) return nullptr;
    // The multi-line style is already in place at this point. The call matters for its second
    // half, which measures the tabs and sizes them unless the contents are still being built.
    ApplyMultiLine(c->GetMultiLine());
    SetExtendedStyle(TCS_EX_FLATSEPARATORS);
    return m_hWnd;
}

// Takes down the window but keeps the C++ object, its item lists and its fonts. Calling it without
// a window does nothing. The arrows are unsubclassed first because their window goes down with
// this one.
void Qz_MultiLineTabWin32::DestroyTabWindow()
{
    if (!GetSafeHwnd()) return;
    ::SetWindowRgn(m_hWnd, nullptr, FALSE);
    if (scrollArrows.GetSafeHwnd()) scrollArrows.UnsubclassWindow();
    DestroyWindow();
}

void Qz_MultiLineTabWin32::ApplyMultiLine(int flag)
{
    // ModifyStyle takes the bits to remove first and the bits to add second.
    if (flag) ModifyStyle(0, TCS_MULTILINE);
    else ModifyStyle(TCS_MULTILINE, 0);
    // While contents are being built, measuring after each change would be wasted work, so whoever
    // ends the build has to bring the sizes up to date.
    if (!component->IsBuildingContents()) {
        RecalcItemExtents();
        UpdateItemSizes();
    }
}

// Applies to left and right tabs; for top and bottom it returns before touching style or angle.
// Horizontal text uses fixed-width tabs and no angled fonts, while turned text drops the fixed
// width and needs them.
void Qz_MultiLineTabWin32::ApplyKeepHoriz(int flag)
{
    int loc = component->GetLocation();
    if (loc != QZ_TABLOC_LEFT && loc != QZ_TABLOC_RIGHT) return;
    if (flag) {
        ModifyStyle(0, TCS_FIXEDWIDTH);
        SetTextAngle(0);
    } else {
        ModifyStyle(TCS_FIXEDWIDTH, 0);
        // Angles are in tenths of a degree, counterclockwise: 900 makes text on left tabs read
        // upwards, 2700 makes text on right tabs read downwards.
        SetTextAngle(loc == QZ_TABLOC_LEFT ? 900 : 2700);
    }
    if (!component->IsBuildingContents()) {
        RecalcItemExtents();
        UpdateItemSizes();
    }
}

// Switches the style bits to the new side, then reapplies the two properties that depend on it.
// ApplyKeepHoriz must come last: the left and right cases add TCS_FIXEDWIDTH unconditionally, and
// it takes the bit away again when text is to be turned.
void Qz_MultiLineTabWin32::ApplyButtonLocation(int code)
{
    switch (code) {
    // TCS_RIGHT and TCS_BOTTOM are the same bit, read according to TCS_VERTICAL. Removing
    // TCS_RIGHT here therefore also undoes a former bottom position.
    case QZ_TABLOC_TOP: ModifyStyle(TCS_FIXEDWIDTH | TCS_VERTICAL | TCS_RIGHT, 0); break;
    case QZ_TABLOC_LEFT: ModifyStyle(TCS_RIGHT, TCS_FIXEDWIDTH | TCS_VERTICAL); break;
    case QZ_TABLOC_RIGHT: ModifyStyle(0, TCS_FIXEDWIDTH | TCS_VERTICAL | TCS_RIGHT); break;
    case QZ_TABLOC_BOTTOM: ModifyStyle(TCS_FIXEDWIDTH | TCS_VERTICAL, TCS_BOTTOM); break;
    default: break;
    }
    ApplyMultiLine(component->GetMultiLine());
    ApplyKeepHoriz(component->GetKeepHoriz());
}

// Builds a GDI font from the description, turned by the given angle. The caller owns the handle
// and must delete it; SetTextAngle does so for the two it keeps.
HFONT Qz_MultiLineTabWin32::CreateAngledFont(const Qz_FontInfo& desc, int angle)
{
    LOGFONTW lf = {};
    lf.lfCharSet = QzGetlfCharSet(0);
    // GDI's default graphics mode expects escapement and orientation to be equal, so both get the
    // same angle.
    lf.lfEscapement = lf.lfOrientation = angle;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    int size = desc.GetSize();
    // A negative size is already a pixel height. A positive one is in points and is converted with
    // the screen's resolution: 9 points at 96 dpi gives -MulDiv(9, 96, 72) = -12. The minus sign
    // asks for character height rather than cell height.
    if (size < 0) {
        lf.lfHeight = size;
    } else {
        HDC dc = ::GetDC(m_hWnd);
        lf.lfHeight = -MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ::ReleaseDC(m_hWnd, dc);
    }
    lf.lfWeight = desc.GetBold() ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (BYTE)desc.GetItalic();
    lf.lfStrikeOut = (BYTE)desc.GetStrikeout();
    lf.lfUnderline = (BYTE)desc.GetUnderline();
    // For "Default" the face name stays empty, which lets GDI choose a face from the other
    // attributes. Longer names are cut to fit LF_FACESIZE, including the terminator.
    if (desc.GetFace().CompareNoCase(L"Default") != 0) lstrcpynW(lf.lfFaceName, desc.GetFace(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

// Keeps a normal and a selected font for turned text. They are rebuilt when the angle changes; a
// call with the current angle returns at once. At angle 0 both handles stay null.
void Qz_MultiLineTabWin32::SetTextAngle(int angle)
{
    if (angle == textAngle) return;
    textAngle = angle;
    if (angledSelectFont) DeleteObject(angledSelectFont);
    if (angledFont) DeleteObject(angledFont);
    // Cleared before the early return below, so that neither the destructor nor a later call
    // deletes the same handles twice.
    angledSelectFont = angledFont = nullptr;
    if (!angle) return;
    Qz_FontInfo sel = component->GetSelectFont();
    component->GetFont(sel, 1);
    angledSelectFont = CreateAngledFont(sel, angle);
    Qz_FontInfo own;
    component->GetFont(own, 1);
    angledFont = CreateAngledFont(own, angle);
}

// --- measuring and sizing ---------------------------------------------------------

namespace {
// GetTextExtentPoint32W does not act on line breaks, so the text is measured line by line: the
// result is the widest line by the sum of the line heights. Carriage returns are dropped and a tab
// counts as eight spaces. For "ab\ncde" the loop runs twice and adds two heights.
SIZE MeasureText(HDC dc, const Qz_WString& text)
{
    Qz_WString t = text;
    t.Replace(L"\r", L"");
    t.Replace(L"\t", L"        ");
    SIZE total = {0, 0};
    int start = 0;
    while (true) {
        int lf = t.Find(L'\n', start);
        Qz_WString line = lf < 0 ? t.Mid(start) : t.Mid(start, lf - start);
        SIZE s = {0, 0};
        GetTextExtentPoint32W(dc, line, line.GetLength(), &s);
        if (s.cx > total.cx) total.cx = s.cx;
        total.cy += s.cy;
        if (lf < 0) break;
        start = lf + 1;
    }
    return total;
}
}  // namespace

// Raises the component's image maxima if this image is larger; it cannot lower them, which is why
// RecalcItemExtents starts from zero. An image that cannot be loaded changes nothing.
void Qz_MultiLineTabWin32::MeasureItemImage(const wchar_t* imageId)
{
    Qz_Container* c = component->GetContainer();
    HBITMAP bmp = c ? c->CreateBitmap(imageId) : nullptr;
    if (!bmp) return;
    BITMAP bm;
    if (GetObjectW(bmp, sizeof(bm), &bm)) {
        // A quarter of the bitmap's width counts as the width of one image, while the height
        // counts in full: a 64 x 16 bitmap measures 16 x 16.
        if (bm.bmWidth / 4 > component->maxImageWidth) component->maxImageWidth = bm.bmWidth / 4;
        if (bm.bmHeight > component->maxImageHeight) component->maxImageHeight = bm.bmHeight;
    }
    // The bitmap came from the container and goes back through it, rather than through
    // DeleteObject.
    c->DestroyBitmap(bmp);
}

// Raises the text maxima, with 5 pixels added to the width and 7 to the height as room around the
// text: an extent of 40 x 16 is recorded as 45 x 23.
void Qz_MultiLineTabWin32::MeasureItemText(const wchar_t* text)
{
    HDC dc = ::GetDC(m_hWnd);
    SIZE s = MeasureText(dc, text);
    ::ReleaseDC(m_hWnd, dc);
    if (s.cx + 5 > component->maxTextWidth) component->maxTextWidth = s.cx + 5;
    if (s.cy + 7 > component->maxTextHeight) component->maxTextHeight = s.cy + 7;
}

// Measures from scratch, so the maxima can also shrink after a tab is removed or its text
// shortened. Text and images come from the component's pages, not from the control's items, so
// pages must be up to date before the call. Without a window the four maxima end up at zero.
void Qz_MultiLineTabWin32::RecalcItemExtents()
{
    component->maxImageWidth = component->maxImageHeight = component->maxTextWidth = component->maxTextHeight = 0;
    int n = GetSafeHwnd() ? GetItemCount() : 0;
    for (int i = 0; i < n; ++i) {
        QzTabPageBase* p = component->GetPageAt(i);
        if (!p) continue;
        if (!p->GetPageImageID().IsEmpty()) MeasureItemImage(p->GetPageImageID());
        if (!p->GetText().IsEmpty()) MeasureItemText(p->GetText());
    }
}

SIZE Qz_MultiLineTabWin32::SetItemSizeWH(int w, int h)
{
    // The message returns the previous size packed into one value, width in the low word and
    // height in the high word.
    LRESULT old = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(w, h));
    SIZE s = {(short)LOWORD(old), (short)HIWORD(old)};
    return s;
}

// Turns the measured maxima into a tab size. Vertical tabs get one size from the largest content,
// a single multi-line row shares out the window's width, and other horizontal tabs use the largest
// content. It relies on the maxima being current, so callers measure first.
void Qz_MultiLineTabWin32::UpdateItemSizes()
{
    if (!GetSafeHwnd()) return;
    Qz_MultiLineTab* c = component;
    int n = GetItemCount(), E = Edge(), P = c->itemPadding;
    int IW = c->maxImageWidth, IH = c->maxImageHeight, TW = c->maxTextWidth, TH = c->maxTextHeight;
    int loc = c->GetLocation();
    if (loc == QZ_TABLOC_LEFT || loc == QZ_TABLOC_RIGHT) {
        if (n <= 0) return;
        int w, h;
        if (IW && IH) {
            // The width of a vertical tab runs along the strip, so horizontal text swaps the two
            // values. With padding 4, image 16 x 16 and text 45 x 23, a is 49 and b is 27: turned
            // text gives 49 x 27, horizontal text 27 x 49.
            int a = P + (IW > TW ? IW : TW), b = P + (IH > TH ? IH : TH);
            w = c->GetKeepHoriz() ? b : a;
            h = c->GetKeepHoriz() ? a : b;
        } else if (TW && TH) {
            w = c->GetKeepHoriz() ? TH + P : TW + P;
            h = c->GetKeepHoriz() ? TW + P : TH + P;
        } else {
            // Nothing has been measured, so there is no size to derive; a small minimum width is
            // set instead.
            SetMinTabWidth(10);
            return;
        }
        SetItemSizeWH(w, h);
        SetMinTabWidth(w);
        return;
    }
    if (IW == 0) SetMinTabWidth(10);
    if (n <= 0) return;
    // One row in multi-line mode: the tabs divide the client width evenly, whatever their text
    // needs. Fixed images are left out because their tabs keep the size of the image.
    if (GetRowCount() == 1 && c->GetMultiLine() && !c->GetFixedImage()) {
        RECT client;
        GetClientRect(&client);
        int W = client.right - client.left;
        // The window is too narrow to share out, as can happen before it gets its real size.
        if (W <= 20) return;
        int e = loc == QZ_TABLOC_BOTTOM ? 0 : E;
        // Takes off a gap for each tab and 11 pixels for the row, then divides. At the top with W
        // = 400, four tabs and an edge of 2, this is (400 - 8 - 11) / 4 = 95.
        int width = (W - n * e - 11) / n;
        RECT r0 = {};
        GetItemRect(0, &r0);
        // The height is read back from the first tab, so only the width changes.
        SetItemSizeWH(width, r0.bottom - r0.top);
        SetMinTabWidth(width);
        return;
    }
    if (IW > 0 && IH > 0) {
        int w = P + (IW > TW ? IW : TW), h = P + (IH > TH ? IH : TH);
        SetItemSizeWH(w, h);
        if (c->GetFixedImage()) SetMinTabWidth(w);
    } else if (TW > 0 && TH > 0) {
        SetItemSizeWH(P + TW, P + TH);
    } else {
        SetItemSizeWH(0, 0);
    }
}

// --- items --------------------------------------------------------------------------

int Qz_MultiLineTabWin32::InsertTabItem(QzTabPageBase* page, const wchar_t* text, const wchar_t* imageId, int image,
                                        int pos)
{
    // Inserts the tab into the control and into two parallel lists, image ids and enabled flags.
    // The three must keep the same order and length, since one index serves them all. A tab
    // without an image is stored under the id "NULL" so that its slot still exists.
    Qz_WString id = imageId && *imageId ? Qz_WString(imageId) : Qz_WString(L"NULL");
    // Position -1 appends; the length of the flag list then serves as the index of the new tab.
    int target = pos == -1 ? (int)itemEnabled.size() : pos;
    Qz_MultiLineTab* c = component;
    if (GetRowCount() == 1 && c->GetMultiLine() && !c->GetFixedImage()) {
        RecalcItemExtents();
        int w = c->maxImageWidth > c->maxTextWidth ? c->maxImageWidth : c->maxTextWidth;
        int h = c->maxImageWidth > c->maxTextWidth ? c->maxImageHeight : c->maxTextHeight;
        SetMinTabWidth(w);
        SetItemSizeWH(w, h);
    }
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = (LPWSTR)(text ? text : L"");
    item.iImage = image;
    // The page pointer travels in the item itself, and PageOfItem reads it back from there. The
    // control stores the value without owning the page.
    item.lParam = (LPARAM)page;
    // On failure the lists are still untouched, so they go on matching the control.
    if (InsertItem(target, &item) < 0) return 0;
    if (pos == -1) {
        itemImageIds.push_back(id);
        itemEnabled.push_back(1);
    } else {
        size_t at = (size_t)target < itemImageIds.size() ? (size_t)target : itemImageIds.size();
        itemImageIds.insert(itemImageIds.begin() + at, id);
        if (pos >= 0 && pos < (int)itemEnabled.size()) itemEnabled.insert(itemEnabled.begin() + pos, 1);
        else itemEnabled.push_back(1);
    }
    // The maxima can only grow on an insert, so measuring the new page is enough here and the
    // other pages need no second look.
    if (!c->IsBuildingContents() && page) {
        if (!page->GetPageImageID().IsEmpty()) MeasureItemImage(page->GetPageImageID());
        if (!page->GetText().IsEmpty()) MeasureItemText(page->GetText());
        UpdateItemSizes();
    }
    // The first tab's page becomes visible at once; later ones start hidden until they are
    // activated.
    if (page && page->GetHandle()) ::ShowWindow(page->GetHandle(), GetItemCount() == 1 ? SW_SHOW : SW_HIDE);
    // Keeps currentIndex on the same tab: with current 2, an insert at 1 moves it to 3, while an
    // append leaves it alone. The first tab to arrive becomes the current one.
    if (currentIndex < 0) currentIndex = target;
    else if (currentIndex >= target) ++currentIndex;
    return 1;
}

// Removes the tab from both lists and from the control at the same index. An index outside the
// flag list is ignored.
void Qz_MultiLineTabWin32::DeleteTabItem(int index)
{
    if (itemEnabled.empty() || index < 0 || index >= (int)itemEnabled.size()) return;
    itemEnabled.erase(itemEnabled.begin() + index);
    if (index < (int)itemImageIds.size()) itemImageIds.erase(itemImageIds.begin() + index);
    DeleteItem(index);
    int count = GetItemCount();
    SetCurSel(count > 0 ? (index + 1) % count : -1);
    if (count > 0) {
        // The removed tab may have been the widest or tallest, so the maxima have to be measured
        // anew.
        RecalcItemExtents();
        UpdateItemSizes();
    }
    // A removal before the current tab shifts it down by one: current 3, removing 1, gives 2. If
    // the current tab itself goes, the index stays and names the tab that moved up, or is cut back
    // to the last one; with no tabs left it is -1.
    if (currentIndex > index) {
        --currentIndex;
    } else if (currentIndex == index) {
        if (itemEnabled.empty()) currentIndex = -1;
        else if (currentIndex >= (int)itemEnabled.size()) currentIndex = (int)itemEnabled.size() - 1;
    }
}

int Qz_MultiLineTabWin32::DeleteAllTabItems()
{
    itemEnabled.clear();
    itemImageIds.clear();
    return GetSafeHwnd() ? DeleteAllItems() : 0;
}

int Qz_MultiLineTabWin32::SetTabItemText(int index, const wchar_t* text)
{
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)(text ? text : L"");
    int rc = SetItem(index, &item);
    if (component->IsBuildingContents()) {
        HDC dc = ::GetDC(m_hWnd);
        SIZE s = {0, 0};
        GetTextExtentPoint32W(dc, item.pszText, lstrlenW(item.pszText), &s);
        ::ReleaseDC(m_hWnd, dc);
        if (s.cx > component->maxTextWidth) component->maxTextWidth = s.cx;
        if (s.cy > component->maxTextHeight) component->maxTextHeight = s.cy;
    } else {
        // This measures the text held by the pages, not the string passed in. The page must
        // already carry its new text, or the tab is sized for the old one.
        RecalcItemExtents();
        UpdateItemSizes();
    }
    return rc;
}

// Changes the stored image id and the tab sizes; the control's own item is not touched. Outside a
// build the page's image id is what gets measured, so it must be set beforehand.
int Qz_MultiLineTabWin32::SetTabItemImage(int index, const wchar_t* imageId)
{
    if (index >= 0 && index < (int)itemImageIds.size())
        itemImageIds[index] = imageId && *imageId ? Qz_WString(imageId) : Qz_WString(L"NULL");
    if (component->IsBuildingContents()) {
        if (imageId && *imageId) MeasureItemImage(imageId);
    } else {
        RecalcItemExtents();
        UpdateItemSizes();
    }
    return 1;
}

// An index outside the list counts as disabled, so results such as -1 from a hit test can be
// passed straight in.
int Qz_MultiLineTabWin32::IsTabItemEnabled(int index) const
{
    if (index < 0 || index >= (int)itemEnabled.size()) return 0;
    return itemEnabled[index];
}

void Qz_MultiLineTabWin32::GetTabItemRect(int index, RECT& r) { GetItemRect(index, &r); }

// Takes client coordinates and returns the tab's index, or -1 where there is no tab.
int Qz_MultiLineTabWin32::HitTestTab(int x, int y)
{
    TCHITTESTINFO hit = {};
    hit.pt.x = x;
    hit.pt.y = y;
    return HitTest(&hit);
}

int Qz_MultiLineTabWin32::GetDesignIndex() const { return component->IsDesignMode() ? designIndex : -1; }

// Returns null for an index without an item, including the -1 that GetCurSel gives when nothing is
// selected.
QzTabPageBase* Qz_MultiLineTabWin32::PageOfItem(int index)
{
    TCITEMW item = {};
    item.mask = TCIF_PARAM;
    if (!GetItem(index, &item)) return nullptr;
    return (QzTabPageBase*)item.lParam;
}

// Shows or hides the page behind a tab. The remembered page is looked up in the component's list
// before use, because the pointer may have outlived its page; the lookup compares it without
// dereferencing it.
void Qz_MultiLineTabWin32::ActivatePage(int index, int on)
{
    // An item without a page uses the page found last.
    QzTabPageBase* p = PageOfItem(index);
    if (p) lastActivatedPage = p;
    else p = component->GetPages().IndexOf(lastActivatedPage) >= 0 ? lastActivatedPage : nullptr;
    if (p) p->ShowPage(on);
}

// --- layout -------------------------------------------------------------------------

RECT Qz_MultiLineTabWin32::LayoutPages(RECT& out, int index)
{
    // Works out the area left over beside the tab strip and gives it to the pages. An index of -1
    // means all pages, another value just that one. Without a window the area is empty and no page
    // is moved.
    RECT area = {};
    if (!GetSafeHwnd()) {
        out = area;
        return area;
    }
    // In multi-line mode the control moves the row of the selected tab next to the page area, so
    // that tab's edge marks where the page begins.
    int ref = GetCurSel();
    // With a single line the tab nearest the top serves as reference instead, so the result does
    // not depend on which tab is selected.
    if (!component->GetMultiLine()) {
        int best = 65536;
        ref = -1;
        for (int i = 0; i < GetItemCount(); ++i) {
            RECT r;
            GetItemRect(i, &r);
            if (r.top < best) {
                best = r.top;
                ref = i;
            }
        }
    }
    if (ref < 0) ref = 0;
    RECT r = {};
    GetItemRect(ref, &r);
    int b = BorderWidth();
    GetClientRect(&area);
    RECT client = area;
    switch (component->GetLocation()) {
    case QZ_TABLOC_LEFT:
        // The page starts past the tab's right edge: with r.right = 80 and a border of 2, the left
        // side is at 82. The top case does the same with the tab's bottom edge.
        area.left += b + r.right;
        area.top += b;
        area.right -= b;
        area.bottom -= b;
        break;
    case QZ_TABLOC_RIGHT:
        area.left += b;
        area.top += b;
        area.bottom -= b;
        // Right and bottom tabs end the page exactly where the tab begins, with no border in
        // between.
        area.right = client.left + r.left;
        break;
    case QZ_TABLOC_BOTTOM:
        area.top += b;
        area.left += b;
        area.right -= b;
        area.bottom = client.top + r.top;
        break;
    default:
        area.top += b + r.bottom;
        area.left += b;
        area.right -= b;
        area.bottom -= b;
        break;
    }
    QzTabPageList& pages = component->GetPages();
    for (int i = 0; i < pages.Count(); ++i) {
        if (index != -1 && i != index) continue;
        QzTabPageBase* p = pages.GetAt(i);
        if (!p) continue;
        RECT pr = p->GetRect();
        // When laying out all pages, those already in place are skipped to save needless moves and
        // repaints. A page asked for by index is moved regardless.
        if (index == -1 && EqualRect(&pr, &area)) continue;
        p->SetRect(area);
        // A page without a window still gets its rectangle above, so the position is known when
        // its window is created.
        if (p->GetHandle())
            ::MoveWindow(p->GetHandle(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
    out = area;
    return area;
}

// WM_SETFONT does not hand over ownership: the font must stay alive as long as the control uses
// it.
void Qz_MultiLineTabWin32::SetWindowFont(HFONT font)
{
    SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
    component->MoveWindow(component->GetRect());
}

void Qz_MultiLineTabWin32::AttachScrollArrows()
{
    // The control creates its up-down arrows as a child window when a single line of tabs does not
    // fit, so they may not exist yet. The method can be called repeatedly: it looks for them until
    // they are found and attaches them once.
    if (!GetSafeHwnd()) return;
    if (!scrollArrows.GetSafeHwnd()) {
        for (HWND ch = ::GetWindow(m_hWnd, GW_CHILD); ch; ch = ::GetWindow(ch, GW_HWNDNEXT)) {
            wchar_t cls[64] = {};
            GetClassNameW(ch, cls, 64);
            if (lstrcmpiW(cls, UPDOWN_CLASSW) != 0) continue;
            int loc = component->GetLocation();
            scrollArrows.vertical = loc == QZ_TABLOC_LEFT || loc == QZ_TABLOC_RIGHT;
            scrollArrows.SubclassWindow(ch);
            scrollArrows.SetOwnerDraw(1);
            int n = GetItemCount();
            // The low word is the upper bound and the high word the lower, so the range runs
            // backwards: with five tabs, from 4 to 0. The up arrow thus leads to lower tab
            // indices, and WM_VSCROLL can use the position as an index.
            if (scrollArrows.vertical && n >= 1) scrollArrows.SendMessage(UDM_SETRANGE, 0, MAKELPARAM(0, n - 1));
            break;
        }
    }
    // OnKillFocus repaints this tab, so it is refreshed even if the arrows were attached earlier.
    lastDrawnSelection = GetCurSel();
}

// Brings control and pages in line with pendingIndex without firing events. An index past the end
// falls back to the last tab; with no tabs both indices become -1, which clears the selection.
void Qz_MultiLineTabWin32::RestoreSelection()
{
    int n = GetItemCount();
    if (pendingIndex >= n) pendingIndex = currentIndex = n - 1;
    SetCurSel(pendingIndex);
    for (int i = 0; i < n; ++i) ActivatePage(i, i == pendingIndex);
}

int Qz_MultiLineTabWin32::FindFirstVisibleItem(int horizontalRule)
{
    int best = 0;
    int n = GetItemCount();
    if (!horizontalRule && scrollArrows.vertical) {
        int bestTop = 100000, bestBottom = 100000;
        for (int i = 0; i < n; ++i) {
            RECT r;
            GetItemRect(i, &r);
            // Tabs scrolled out above have a top of zero or less and are passed over; among the
            // rest the highest wins. Tops of -30, 2 and 32 give index 1. If none qualifies, the
            // answer is 0.
            if (r.top > 0 && r.top <= bestTop && r.bottom < bestBottom) {
                bestTop = r.top;
                bestBottom = r.bottom;
                best = i;
            }
        }
        return best;
    }
    return QzFindFirstVisibleItem(m_hWnd);
}

// Sends this window an arrow notification with a step of zero, as if it came from the arrows. It
// passes through WindowProc to scrollArrows.OnDeltaPos, carrying the first visible tab as its
// position. Without attached arrows it does nothing.
void Qz_MultiLineTabWin32::NotifyArrows(int horizontalRule)
{
    if (!scrollArrows.GetSafeHwnd()) return;
    NMUPDOWN nm = {};
    nm.hdr.hwndFrom = scrollArrows.m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(scrollArrows.m_hWnd);
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = FindFirstVisibleItem(horizontalRule);
    nm.iDelta = 0;
    SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

// --- selection ------------------------------------------------------------------------

int Qz_MultiLineTabWin32::SelectPage(int index)
{
    // Changes the tab with events: ONCHANGING may refuse, then the pages are switched, then
    // ONCHANGED follows. The result is 0 if the index is past the end or the tab is disabled, and
    // 1 otherwise, even when a handler refused.
    if (index >= (int)itemEnabled.size()) return 0;
    // A negative index clears the control's selection without events; pages and stored indices
    // stay as they are.
    if (itemEnabled.empty() || index < 0) {
        SetCurSel(-1);
        return 1;
    }
    if (!itemEnabled[index]) return 0;
    // With no current tab yet, tab 0 is treated as the old one, so its page gets hidden when
    // another is chosen.
    int old = currentIndex == -1 ? 0 : currentIndex;
    int previousPending = pendingIndex;
    pendingIndex = index;
    Qz_VariantList args;
    args.Add(Qz_Variant(currentIndex));
    args.Add(Qz_Variant(pendingIndex));
    Qz_Variant result;
    int rc = FireTabEvent(QZ_EV_ONCHANGING, &args, &result);
    // A handler refuses with a negative code or an integer result of 0. An empty result, or one of
    // another type, lets the change go on.
    if (rc < 0 || (result.GetType() == QZ_VT_INT && result.ToInteger() == 0)) {
        // After a click the control has already moved its selection, so a refusal has to put back
        // the selection, the page and pendingIndex.
        SetCurSel(currentIndex);
        ActivatePage(currentIndex, 1);
        if (old != currentIndex) ActivatePage(old, 0);
        pendingIndex = currentIndex;
        return 1;
    }
    if (old != pendingIndex) ActivatePage(old, 0);
    if (component->IsDesignMode()) designIndex = pendingIndex;
    NotifyArrows(0);
    int oldCurrent = currentIndex;
    SetCurSel(pendingIndex);
    ActivatePage(pendingIndex, 1);
    currentIndex = pendingIndex;
    // Choosing the tab that was already both current and pending fires no ONCHANGED. Going from 1
    // to 2 reports (1, 2); choosing 2 again reports nothing.
    if (!(index == oldCurrent && index == previousPending)) {
        Qz_VariantList changed;
        changed.Add(Qz_Variant(oldCurrent));
        changed.Add(Qz_Variant(pendingIndex));
        FireTabEvent(QZ_EV_ONCHANGED, &changed, nullptr);
    }
    return 1;
}

int Qz_MultiLineTabWin32::SelectDesignPage(int index)
{
    // The design-time counterpart of SelectPage: it works in design mode alone and fires no
    // events, so handlers cannot run or refuse while a form is being edited.
    if (!component->IsDesignMode()) return 0;
    if (index >= (int)itemEnabled.size()) return 0;
    if (itemEnabled.empty() || index < 0) {
        SetCurSel(-1);
        return 1;
    }
    if (!itemEnabled[index]) return 0;
    designIndex = index;
    int old = currentIndex == -1 ? 0 : currentIndex;
    if (old != designIndex) ActivatePage(old, 0);
    SetCurSel(designIndex);
    NotifyArrows(1);
    if (component->GetBorderCode() == QZ_TABBORDER_FLAT) Invalidate(TRUE);
    ActivatePage(designIndex, 1);
    // The three indices are brought together so that a later SelectPage or RestoreSelection starts
    // from the tab chosen here.
    currentIndex = pendingIndex = designIndex;
    return 1;
}

// --- focus travel -----------------------------------------------------------------------

Qz_Component* Qz_MultiLineTabWin32::GetFocusedComponent(int flag)
{
    // The remembered handle may belong to a window destroyed since, so it is checked before use.
    // It matches the tab control or a page's own window; controls inside a page yield null.
    if (!focusedHwnd || !::IsWindow(focusedHwnd)) return nullptr;
    if (focusedHwnd == m_hWnd) return component;
    QzTabPageList& pages = component->GetPages();
    for (int i = pages.Count() - 1; i >= 0; --i) {
        QzTabPageBase* p = pages.GetAt(i);
        if (p && p->GetHandle() == focusedHwnd) return p;
    }
    return nullptr;
}

// Focus travels from the tab strip to the selected page. From a page the answer is null, which
// means the way forward ends here.
Qz_Component* Qz_MultiLineTabWin32::GetNextFocusComponent(int flag)
{
    Qz_Component* f = GetFocusedComponent(0);
    if (!f) return nullptr;
    if (f == component) return PageOfItem(GetCurSel());
    return nullptr;
}

// The reverse of GetNextFocusComponent: a page leads back to the tab strip, and from the strip
// there is nothing before.
Qz_Component* Qz_MultiLineTabWin32::GetPrevFocusComponent(int flag)
{
    Qz_Component* f = GetFocusedComponent(0);
    if (!f || f == component) return nullptr;
    return component;
}

Qz_Component* Qz_MultiLineTabWin32::GetLastFocusComponent(int flag)
{
    QzTabPageList& pages = component->GetPages();
    return pages.Count() ? pages.GetAt(pages.Count() - 1) : nullptr;
}

// The same two-stop order in window handles: the strip, then the selected page's window. Null
// means the step leads out of the control, or that the handle is neither of the two.
HWND Qz_MultiLineTabWin32::GetNextTabHwnd(HWND h, int next)
{
    if (!component) return nullptr;
    QzTabPageBase* p = PageOfItem(GetCurSel());
    if (h == m_hWnd) return next && p ? p->GetHandle() : nullptr;
    if (p && h == p->GetHandle()) return next ? nullptr : m_hWnd;
    return nullptr;
}

// --- input -----------------------------------------------------------------------------

BOOL Qz_MultiLineTabWin32::PreTranslateMessage(MSG* msg)
{
    // MFC offers a message to the parents of the focused window too, so msg->hwnd may be a control
    // inside a page. That is why the branches below compare it with m_hWnd.
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_TAB) return CTabCtrl::PreTranslateMessage(msg);
    if (!::GetWindow(m_hWnd, GW_CHILD)) return FALSE;
    if (GetKeyState(VK_CONTROL) < 0) {
        int n = (int)itemEnabled.size();
        // Ctrl+Tab moves on by one and wraps: with three tabs and pendingIndex 2, (2 + 1) % 3 is
        // 0. The test for n avoids a division by zero.
        SelectPage(n ? (pendingIndex + 1) % n : 0);
        return TRUE;
    }
    // Shift+Tab inside a page returns to the strip. On the strip itself the key is passed on, so
    // focus can leave the control backwards.
    if (GetKeyState(VK_SHIFT) < 0) {
        if (msg->hwnd == m_hWnd) return FALSE;
        ::SetFocus(m_hWnd);
        return TRUE;
    }
    if (msg->hwnd != m_hWnd) return FALSE;
    HWND to = GetNextTabHwnd(m_hWnd, 1);
    if (to && ::IsWindow(to)) {
        ::SetFocus(to);
        return TRUE;
    }
    return CTabCtrl::PreTranslateMessage(msg);
}

// WindowProc calls this before the control handles the click, so the event fires while the old tab
// is still selected.
void Qz_MultiLineTabWin32::OnLButtonDown(UINT flags, POINT p)
{
    Qz_VariantList args;
    args.Add(Qz_Variant(L"0"));
    args.Add(Qz_Variant((int)p.x));
    args.Add(Qz_Variant((int)p.y));
    FireTabEvent(QZ_EV_ONCLICK, &args, nullptr);
}

namespace {
int Handled(const Qz_Variant& r) { return !r.IsEmpty() && r.ToInteger() != 0; }
}  // namespace

// The first argument is the component itself, followed by the position. WindowProc lets the
// control process the button before calling this.
void Qz_MultiLineTabWin32::OnRButton(UINT message, WPARAM wParam, POINT p)
{
    Qz_VariantList args;
    Qz_Variant self;
    self.SetObject(component);
    args.Add(self);
    args.Add(Qz_Variant((int)p.x));
    args.Add(Qz_Variant((int)p.y));
    Qz_Variant result;
    FireTabEvent(message == WM_RBUTTONDOWN ? QZ_EV_ONRBUTTONDOWN : QZ_EV_ONRBUTTONUP, &args, &result);
    (void)Handled(result);
}

void Qz_MultiLineTabWin32::OnMouseMove(UINT flags, POINT p)
{
    if (mouseOverEnabled) {
        hotTimerActive = 1;
        int item = HitTestTab(p.x, p.y);
        if (item >= 0 && IsTabItemEnabled(item)) {
            // Setting a timer with the same id restarts it, so moving within a tab creates no
            // further timers.
            SetTimer(kHotTimer, 10, nullptr);
            if (item != hotIndex) {
                if (hotIndex >= 0) InvalidateTabItem(hotIndex, 0);
                hotIndex = item;
                // The selected tab is not repainted when it becomes hot; only the tab left behind
                // and an unselected new one are.
                if (item != GetCurSel()) InvalidateTabItem(item, 0);
            }
        } else {
            // The mouse is over a gap or a disabled tab, so no tab stays hot.
            if (hotIndex >= 0 && hotIndex != GetCurSel()) InvalidateTabItem(hotIndex, 0);
            hotIndex = -1;
        }
    }
    // Leave tracking ends once WM_MOUSELEAVE has been sent, so it is requested again on each move.
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&tme);
    Qz_VariantList args;
    args.Add(Qz_Variant(L""));
    args.Add(Qz_Variant((int)p.x));
    args.Add(Qz_Variant((int)p.y));
    Qz_Variant result;
    FireTabEvent(QZ_EV_ONMOUSEOVER, &args, &result);
}

// The mouse can leave a tab without this window getting another move message, for instance by
// going straight to another window. The timer therefore polls the cursor, and stops once the tab
// under it is no longer the hot one.
void Qz_MultiLineTabWin32::OnTimer(UINT_PTR id)
{
    if (id != kHotTimer || !mouseOverEnabled) return;
    hotTimerActive = 1;
    POINT p;
    GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    int item = HitTestTab(p.x, p.y);
    if (item != hotIndex) {
        KillTimer(kHotTimer);
        hotTimerActive = 0;
        if (hotIndex >= 0) InvalidateTabItem(hotIndex, 0);
        hotIndex = item;
        if (item >= 0 && item != GetCurSel()) InvalidateTabItem(item, 0);
    }
}

// A nonzero result makes WindowProc swallow the key. That happens when a handler returns 1, and
// for F10 in any case, which would otherwise activate the menu bar.
int Qz_MultiLineTabWin32::OnSysKeyDown(WPARAM key, LPARAM data)
{
    if (component && !component->IsInit() && component->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, key, data) == 1)
        return 1;
    return key == VK_F10;
}

void Qz_MultiLineTabWin32::OnSetFocus(HWND previous)
{
    // Focus coming back from a child window has not left the control as a whole, so it fires no
    // event. OnKillFocus applies the same rule in the other direction.
    if (!previous || !::IsChild(m_hWnd, previous)) FireTabEvent(QZ_EV_ONFOCUS, nullptr, nullptr);
    if (focusedHwnd && focusedHwnd != m_hWnd && ::IsWindow(focusedHwnd)) ::SetFocus(focusedHwnd);
}

void Qz_MultiLineTabWin32::OnKillFocus(HWND next)
{
    if (next && ::IsChild(m_hWnd, next)) return;
    InvalidateTabItem(lastDrawnSelection, 0);
    FireTabEvent(QZ_EV_ONKILLFOCUS, nullptr, nullptr);
}

BOOL Qz_MultiLineTabWin32::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && lParam) {
        NMHDR* hdr = (NMHDR*)lParam;
        // MFC reflects the control's own notifications here. This one comes before the switch, so
        // GetCurSel still gives the old tab; it is saved for SelectPage, which needs it as the
        // starting point. A result of 0 permits the change.
        if (hdr->hwndFrom == m_hWnd && hdr->code == (UINT)TCN_SELCHANGING) {
            int sel = GetCurSel();
            currentIndex = sel < 0 ? 0 : sel;
            if (pResult) *pResult = 0;
            return TRUE;
        }
        // The control has switched by now. SelectPage then fires the events and changes the pages,
        // or moves the selection back if a handler refuses.
        if (hdr->hwndFrom == m_hWnd && hdr->code == (UINT)TCN_SELCHANGE) {
            int ok = SelectPage(GetCurSel());
            if (pResult) *pResult = ok ? 0 : 1;
            return TRUE;
        }
    }
    return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT Qz_MultiLineTabWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign, since coordinates can be negative while the mouse is captured. The
    // value has meaning for mouse messages alone.
    POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    // Also true without a component, so the branches that test it can use the component
    // afterwards.
    int initialising = !component || component->IsInit();
    switch (message) {
    case WM_PAINT:
        if (!component) break;
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // While running, the background is reported as erased although nothing is drawn, which
        // avoids flicker before OnPaint.
        return IsRunning() ? 1 : 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        Qz_Container* c = component ? component->GetContainer() : nullptr;
        int enabled = !c || c->IsEnable();
        COLORREF bk = enabled ? component->GetRealBkColor() : component->GetRealDisableBKColor();
        COLORREF fg = enabled ? component->GetRealColor() : component->GetRealDisableColor();
        // Windows goes on using the returned brush after this call, so it is kept in a member and
        // deleted when the next colour request replaces it.
        if (ctlColorBrush) DeleteObject(ctlColorBrush);
        ctlColorBrush = CreateSolidBrush(bk);
        SetBkColor((HDC)wParam, bk);
        SetTextColor((HDC)wParam, fg);
        return (LRESULT)ctlColorBrush;
    }
    case WM_NOTIFY:
        if (lParam && ((NMHDR*)lParam)->code == (UINT)UDN_DELTAPOS && scrollArrows.GetSafeHwnd() &&
            ((NMHDR*)lParam)->hwndFrom == scrollArrows.m_hWnd) {
            // A nonzero answer from the arrows tells the up-down control to drop the step.
            LRESULT refused = scrollArrows.OnDeltaPos((NMUPDOWN*)lParam);
            if (refused) return 1;
            return CTabCtrl::WindowProc(message, wParam, lParam);
        }
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown((UINT)wParam, p);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        if (initialising) break;
        LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
        OnRButton(message, wParam, p);
        return r;
    }
    case WM_MOUSEMOVE:
        if (component) OnMouseMove((UINT)wParam, p);
        break;
    case WM_TIMER:
        OnTimer((UINT_PTR)wParam);
        break;
    case WM_KEYDOWN: {
        if (initialising) break;
        // The control acts on the key first, so the handler sees the selection that results from
        // it.
        LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
        component->FireDefaultKeyDownEvent(WM_KEYDOWN, wParam, lParam);
        return r;
    }
    case WM_SYSKEYDOWN:
        if (OnSysKeyDown(wParam, lParam)) return 0;
        ++sysKeysPassed;
        break;
    case WM_SETFOCUS: {
        if (initialising || component->IsDesignMode()) return 0;
        Qz_Form* parent = dynamic_cast<Qz_Form*>(component->GetContainer());
        // While a parent form is in another load state the focus change is dropped without events.
        // A container that is not a Qz_Form does not hold it back.
        if (parent && parent->GetLoadState() != 3 && parent->GetLoadState() != 0) return 0;
        LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
        OnSetFocus((HWND)wParam);
        return r;
    }
    case WM_KILLFOCUS: {
        if (initialising || component->IsDesignMode() || !component->GetContainer()) break;
        LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
        OnKillFocus((HWND)wParam);
        return r;
    }
    case WM_SIZE: {
        // The control adapts to its new size first, so an ONSIZE handler finds the tabs already
        // rearranged.
        LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
        if (!initialising) {
            Qz_VariantList args;
            args.Add(Qz_Variant((int)LOWORD(lParam)));
            args.Add(Qz_Variant((int)HIWORD(lParam)));
            FireTabEvent(QZ_EV_ONSIZE, &args, nullptr);
        }
        return r;
    }
    case WM_SHOWWINDOW:
        // Shown: the tab is activated; hidden: deactivated.
        FireTabEvent(wParam ? QZ_EV_ONACTIVATE : QZ_EV_ONDEACTIVATE, nullptr, nullptr);
        break;
    case WM_MOUSELEAVE:
        if (component) FireTabEvent(QZ_EV_ONMOUSEOUT, nullptr, nullptr);
        return 0;
    case WM_VSCROLL: {
        LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
        int loc = component ? component->GetLocation() : 0;
        if ((loc == QZ_TABLOC_LEFT || loc == QZ_TABLOC_RIGHT) && !component->GetMultiLine()) {
            int pos = (short)HIWORD(wParam);
            // A thumb position just moves the highlight. SetCurSel sends no notification, so
            // currentIndex keeps the old tab, and the SelectPage call for the other scroll codes
            // still sees a real change and fires its events.
            if (LOWORD(wParam) == SB_THUMBPOSITION) SetCurSel(pos);
            else SelectPage(pos);
        }
        return r;
    }
    default:
        break;
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}
