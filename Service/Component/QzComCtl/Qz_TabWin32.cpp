// The window of the single-line tab: buttons, page placement and the
// selection with its events.
#include "Qz_TabWin32.h"

#include <commctrl.h>

// Runs the tab control and keeps three indexes: currentIndex is the page shown last, -1 before the
// first selection; pendingIndex is the one asked for, which GetCurrentIndex reports; designIndex
// is the designer's. itemEnabled holds one flag per button and must change with every insertion
// and deletion, because the selection methods take their range check from its size. Clicks arrive
// through OnChildNotify and end in SelectPage, as TabIndex writes do.
Qz_TabWin32::Qz_TabWin32(Qz_Tab* owner)
    : Qz_CompWin32(owner), currentIndex(-1), pendingIndex(0), designIndex(0), component(owner), itemEnabled(),
      lastActivatedPage(nullptr), images(nullptr)
{
}

Qz_TabWin32::~Qz_TabWin32() { DestroyTabWindow(); }

HWND Qz_TabWin32::CreateTabWindow(const RECT& r, HWND parent, UINT id)
{
    // Registers the tab control's window class, without which the creation below could fail.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_SINGLELINE | TCS_FOCUSONBUTTONDOWN;
    if (component->IsVisible()) style |= WS_VISIBLE;
    if (!CreateCompWindow(WC_TABCONTROLW, L"", style, 0, r, parent, id)) return nullptr;
    return m_hWnd;
}

// Runs from OnDestroyComponent and again from the destructor, so each step copes with being
// repeated. The image list is destroyed here because a tab control does not free the list it was
// given.
void Qz_TabWin32::DestroyTabWindow()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    itemEnabled.clear();
    currentIndex = -1;
    lastActivatedPage = nullptr;
    if (images) ImageList_Destroy(images);
    images = nullptr;
}

int Qz_TabWin32::GetItemCount() const
{
    return m_hWnd ? (int)::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0) : 0;
}

int Qz_TabWin32::InsertTabItem(QzTabPageBase* page, const wchar_t* text, int pos)
{
    if (!m_hWnd) return -1;
    int n = GetItemCount();
    // A negative position or one past the end appends the button.
    if (pos < 0 || pos > n) pos = n;
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    item.lParam = (LPARAM)page;
    item.iImage = AddPageImage(page);
    int at = (int)::SendMessageW(m_hWnd, TCM_INSERTITEMW, pos, (LPARAM)&item);
    if (at < 0) return -1;
    // The enabled flag goes in at the position the control reported, so that flags and buttons
    // stay in step.
    itemEnabled.insert(itemEnabled.begin() + at, page ? page->IsEnable() : 1);
    return at;
}

void Qz_TabWin32::DeleteTabItem(int index)
{
    if (!m_hWnd || index < 0 || index >= GetItemCount()) return;
    ::SendMessageW(m_hWnd, TCM_DELETEITEM, index, 0);
    if (index < (int)itemEnabled.size()) itemEnabled.erase(itemEnabled.begin() + index);
    // Moves currentIndex along with its button: with current 2, deleting button 0 gives 1.
    // Deleting the last button while it is current also steps back, and deleting the only one
    // gives -1.
    if (index < currentIndex || currentIndex >= GetItemCount()) --currentIndex;
}

void Qz_TabWin32::DeleteAllTabItems()
{
    if (m_hWnd) ::SendMessageW(m_hWnd, TCM_DELETEALLITEMS, 0, 0);
    // The list is emptied but kept, so the image size set by the first image still holds after a
    // rebuild.
    if (images) ImageList_RemoveAll(images);
    itemEnabled.clear();
    currentIndex = -1;
    lastActivatedPage = nullptr;
}

int Qz_TabWin32::AddPageImage(QzTabPageBase* page, int replace)
{
    Qz_WString id = page ? page->GetPageImageID() : Qz_WString();
    id.Trim();
    HBITMAP bmp = id.IsEmpty() || !m_hWnd ? nullptr : component->CreateBitmap(id);
    BITMAP bm = {};
    // A blank ImageID, a bitmap that cannot be made or one without a usable size gives -1, which
    // the button takes as no image.
    if (!bmp || !GetObjectW(bmp, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        if (bmp) component->DestroyBitmap(bmp);
        return -1;
    }
    if (!images) {
        // The first image fixes the size of the whole list; every later image is fitted to it.
        images = ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32, 4, 4);
        if (!images) {
            component->DestroyBitmap(bmp);
            return -1;
        }
        ::SendMessageW(m_hWnd, TCM_SETIMAGELIST, 0, (LPARAM)images);
    }
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    HBITMAP fitted = bmp;
    // For a list of 16 by 16, a 32 by 32 image is shrunk to 16 by 16 before it is added.
    if (cx != bm.bmWidth || cy != bm.bmHeight) {
        // Another size is drawn to the list's size.
        HDC screen = ::GetDC(nullptr);
        HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
        fitted = CreateCompatibleBitmap(screen, cx, cy);
        HGDIOBJ oldFrom = SelectObject(from, bmp), oldTo = SelectObject(to, fitted);
        SetStretchBltMode(to, HALFTONE);
        StretchBlt(to, 0, 0, cx, cy, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // Both bitmaps must be out of their device contexts before these are deleted and before
        // the image list reads the fitted one.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        ::ReleaseDC(nullptr, screen);
    }
    // Reuses the given slot when there is one; without a slot, or when replacing fails, the image
    // is appended and its new index returned.
    int at = replace >= 0 && ImageList_Replace(images, replace, fitted, nullptr) ? replace
                                                                             : ImageList_Add(images, fitted, nullptr);
    // The image list holds its own copy, so both bitmaps can go. The fitted one is deleted only
    // when it is a separate bitmap.
    if (fitted != bmp) DeleteObject(fitted);
    component->DestroyBitmap(bmp);
    return at;
}

int Qz_TabWin32::SetTabItemText(int index, const wchar_t* text)
{
    if (!m_hWnd || index < 0 || index >= GetItemCount()) return 0;
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    return ::SendMessageW(m_hWnd, TCM_SETITEMW, index, (LPARAM)&item) ? 1 : 0;
}

int Qz_TabWin32::SetTabItemImage(int index, QzTabPageBase* page)
{
    if (!m_hWnd || index < 0 || index >= GetItemCount()) return 0;
    // A new image takes the slot of the button's old one: the list does not
    // grow with every change.
    TCITEMW item = {};
    item.mask = TCIF_IMAGE;
    // When the button cannot be read, -1 makes AddPageImage append instead of replacing a slot.
    if (!::SendMessageW(m_hWnd, TCM_GETITEMW, index, (LPARAM)&item)) item.iImage = -1;
    item.iImage = AddPageImage(page, item.iImage);
    return ::SendMessageW(m_hWnd, TCM_SETITEMW, index, (LPARAM)&item) ? 1 : 0;
}

int Qz_TabWin32::IsTabItemEnabled(int index) const
{
    return index >= 0 && index < (int)itemEnabled.size() && itemEnabled[(size_t)index];
}

// Only sets the flag that SelectPage and SelectDesignPage consult; the button's look and the
// current selection do not change.
void Qz_TabWin32::SetTabItemEnabled(int index, int enabled)
{
    if (index >= 0 && index < (int)itemEnabled.size()) itemEnabled[(size_t)index] = enabled ? 1 : 0;
}

// Below the buttons and inside the control's edges, as the form designer
// places the pages' children.
RECT Qz_TabWin32::GetPageArea()
{
    RECT area = {0, 0, 0, 0};
    if (!m_hWnd) return area;
    RECT client, button = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    if (GetItemCount() > 0) ::SendMessageW(m_hWnd, TCM_GETITEMRECT, 0, (LPARAM)&button);
    const int ew = GetSystemMetrics(SM_CXEDGE), eh = GetSystemMetrics(SM_CYEDGE);
    area.left = ew;
    // With edges of 2, a button height of 20 and a client area of 300 by 200, the area runs from
    // 2, 24 to 298, 198. Without buttons the height counts as 0 and the top is 4.
    area.top = 2 * eh + (button.bottom - button.top);
    area.right = client.right - ew;
    area.bottom = client.bottom - ew;
    // A window smaller than its edges and buttons gives an empty area instead of a negative size.
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;
    return area;
}

void Qz_TabWin32::LayoutPages()
{
    RECT area = GetPageArea();
    QzTabPageList& pages = component->GetPages();
    for (int i = 0; i < pages.Count(); ++i) {
        QzTabPageBase* p = pages.GetAt(i);
        if (!p) continue;
        // Hidden pages are placed too, so ActivatePage can show one without laying it out again.
        p->SetRect(area);
        if (p->GetHandle())
            ::MoveWindow(p->GetHandle(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
}

QzTabPageBase* Qz_TabWin32::PageOfItem(int index)
{
    if (!m_hWnd || index < 0) return nullptr;
    TCITEMW item = {};
    item.mask = TCIF_PARAM;
    if (!::SendMessageW(m_hWnd, TCM_GETITEMW, index, (LPARAM)&item)) return nullptr;
    return (QzTabPageBase*)item.lParam;
}

void Qz_TabWin32::ActivatePage(int index, int on)
{
    // An item without a page uses the page found last.
    QzTabPageBase* p = PageOfItem(index);
    // DeleteTabItem leaves lastActivatedPage as it was, so the pointer is used only while that
    // page is still in the tab's list.
    if (p) lastActivatedPage = p;
    else p = component->GetPages().IndexOf(lastActivatedPage) >= 0 ? lastActivatedPage : nullptr;
    if (p) p->ShowPage(on);
}

int Qz_TabWin32::GetDesignIndex() const { return component->IsDesignMode() ? designIndex : -1; }

// The control makes this up-down child itself when the row does not fit, so null is a normal
// answer.
HWND Qz_TabWin32::ScrollArrows() const
{
    for (HWND ch = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr; ch; ch = ::GetWindow(ch, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(ch, cls, 64);
        if (lstrcmpiW(cls, UPDOWN_CLASSW) == 0) return ch;
    }
    return nullptr;
}

int Qz_TabWin32::FindFirstVisibleItem() { return m_hWnd ? QzFindFirstVisibleItem(m_hWnd) : 0; }

void Qz_TabWin32::NotifyArrows()
{
    if (HWND arrows = ScrollArrows()) ::SendMessageW(arrows, UDM_SETPOS32, 0, FindFirstVisibleItem());
}

int Qz_TabWin32::SelectPage(int index)
{
    // Covers every index from 0 up when there are no buttons, so a tab without pages refuses page
    // 0.
    if (index >= (int)itemEnabled.size()) return 0;
    // A negative index clears the control's selection and counts as done. No event is fired and
    // currentIndex stays.
    if (itemEnabled.empty() || index < 0) {
        ::SendMessageW(m_hWnd, TCM_SETCURSEL, (WPARAM)-1, 0);
        return 1;
    }
    if (!itemEnabled[(size_t)index]) return 0;
    // With nothing selected yet, page 0 is taken as the one to hide.
    int old = currentIndex == -1 ? 0 : currentIndex;
    int previousPending = pendingIndex;
    pendingIndex = index;
    Qz_VariantList args;
    args.Add(Qz_Variant(currentIndex));
    args.Add(Qz_Variant(pendingIndex));
    Qz_Variant result;
    int rc = component->FireEvent(QZ_EV_ONCHANGING, &args, &result);
    // OnChanging stops the change with a failing call or an integer result of 0; a handler that
    // returns nothing lets it pass. After a click the control has already moved, so its selection
    // is set back to currentIndex and that page is shown again.
    if (rc < 0 || (result.GetType() == QZ_VT_INT && result.ToInteger() == 0)) {
        ::SendMessageW(m_hWnd, TCM_SETCURSEL, currentIndex, 0);
        ActivatePage(currentIndex, 1);
        if (old != currentIndex) ActivatePage(old, 0);
        pendingIndex = currentIndex;
        return 1;
    }
    if (old != pendingIndex) ActivatePage(old, 0);
    if (component->IsDesignMode()) designIndex = pendingIndex;
    int oldCurrent = currentIndex;
    // The selection first, so that the arrows hear of the scrolled row.
    ::SendMessageW(m_hWnd, TCM_SETCURSEL, pendingIndex, 0);
    NotifyArrows();
    ActivatePage(pendingIndex, 1);
    currentIndex = pendingIndex;
    // OnChanged is left out only when the index was both current and pending before. Selecting
    // page 1 again while it is shown fires OnChanging alone.
    if (!(index == oldCurrent && index == previousPending)) {
        Qz_VariantList changed;
        changed.Add(Qz_Variant(oldCurrent));
        changed.Add(Qz_Variant(pendingIndex));
        component->FireEvent(QZ_EV_ONCHANGED, &changed, nullptr);
    }
    if (component->GetBorderCode() == QZ_TABBORDER_FLAT) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 1;
}

int Qz_TabWin32::SelectDesignPage(int index)
{
    if (!component->IsDesignMode()) return 0;
    if (index >= (int)itemEnabled.size()) return 0;
    if (itemEnabled.empty() || index < 0) {
        ::SendMessageW(m_hWnd, TCM_SETCURSEL, (WPARAM)-1, 0);
        return 1;
    }
    // Refused before any index is touched, so the old design page stays.
    if (!itemEnabled[(size_t)index]) return 0;
    designIndex = index;
    int old = currentIndex == -1 ? 0 : currentIndex;
    if (old != designIndex) ActivatePage(old, 0);
    ::SendMessageW(m_hWnd, TCM_SETCURSEL, designIndex, 0);
    NotifyArrows();
    if (component->GetBorderCode() == QZ_TABBORDER_FLAT) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ActivatePage(designIndex, 1);
    // All three indexes meet here, so a later run-time or design read gives the same page.
    currentIndex = pendingIndex = designIndex;
    return 1;
}

BOOL Qz_TabWin32::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY && lParam && ((NMHDR*)lParam)->hwndFrom == m_hWnd) {
        NMHDR* hdr = (NMHDR*)lParam;
        int sel = (int)::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0);
        if (hdr->code == (UINT)TCN_SELCHANGING) {
            // The control still reports the old button at this point. Taking it over gives
            // SelectPage the right old index for its events and for the page to hide.
            currentIndex = sel < 0 ? 0 : sel;
            // Answering 0 lets the control go on with the change; the decision is left to
            // OnChanging, which SelectPage fires afterwards.
            if (result) *result = 0;
            return TRUE;
        }
        if (hdr->code == (UINT)TCN_SELCHANGE) {
            int ok = SelectPage(sel);
            if (result) *result = ok ? 0 : 1;
            return TRUE;
        }
    }
    return Qz_CompWin32::OnChildNotify(message, wParam, lParam, result);
}
