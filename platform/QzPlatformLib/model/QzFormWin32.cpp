// The form window and the base of component windows.
#include "qz/QzFormWin32.h"

namespace {
// An empty dialog template: no controls, no menu, no class, no title.
struct EmptyTemplate {
    DLGTEMPLATE t;
    // In a dialog template the menu, class and title follow the header, and a zero word means
    // there is none, so a zero-initialised struct is already a complete template.
    WORD menu, cls, title;
    WORD pad;
};

// Looks only at windows that already have a permanent MFC object on this thread and makes no
// temporary wrapper. A window that is not a Qz_CompWin32 gives null, so callers must expect that.
Qz_Component* ComponentOfWindow(HWND w)
{
    CWnd* wnd = CWnd::FromHandlePermanent(w);
    Qz_CompWin32* comp = dynamic_cast<Qz_CompWin32*>(wnd);
    return comp ? comp->GetComponent() : nullptr;
}
}  // namespace

Qz_FormWin32::Qz_FormWin32(Qz_Form* form) : m_pForm(form), m_hBkBrush(nullptr), m_clrBrush(CLR_INVALID) {}

Qz_FormWin32::~Qz_FormWin32()
{
    if (m_hBkBrush) DeleteObject(m_hBkBrush);
}

// The template leaves position and size at zero, since its units are dialog units; the pixel
// rectangle is applied once the window exists. Without a parent, id is ignored and the window
// stays hidden.
BOOL Qz_FormWin32::CreateFormWindow(HWND parent, const RECT& rect, UINT id)
{
    EmptyTemplate tpl = {};
    // Without a parent the form is a hidden pop-up (nothing to hold it yet).
    tpl.t.style = (parent ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | DS_CONTROL;
    tpl.t.dwExtendedStyle = WS_EX_CONTROLPARENT;
    if (!CreateIndirect(&tpl.t, parent ? CWnd::FromHandle(parent) : nullptr)) return FALSE;
    // Only a child window has an identifier, so a pop-up must skip this.
    if (parent) ::SetWindowLongPtrW(m_hWnd, GWLP_ID, (LONG_PTR)id);
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (parent) ::ShowWindow(m_hWnd, SW_SHOWNA);
    return TRUE;
}

// Takes p in the form's client coordinates. The search runs from the end of the list, so where two
// components overlap the later one gets the click. PtInRect leaves out the right and bottom edges.
Qz_Component* Qz_FormWin32::StyleTwoAt(POINT p) const
{
    Qz_ComponentWrapperList* list = m_pForm ? m_pForm->GetWrapperList() : nullptr;
    for (int i = list ? list->Count() - 1 : -1; i >= 0; --i) {
        Qz_Component* c = list->GetAt(i)->GetComponent();
        RECT r = c ? c->GetRect() : RECT{};
        if (c && c->GetComponentStyle() == QZ_STYLE_TWO && c->IsVisible() && PtInRect(&r, p)) return c;
    }
    return nullptr;
}

BOOL Qz_FormWin32::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }

BOOL Qz_FormWin32::OnAmbientProperty(COleControlSite*, DISPID dispid, VARIANT* var)
{
    if (dispid != -709 || !var) return FALSE;  // DISPID_AMBIENT_USERMODE
    VariantInit(var);
    var->vt = VT_BOOL;
    // User mode true tells a hosted ActiveX control to run live; false, also given when there is
    // no form, puts it in design mode.
    var->boolVal = m_pForm && m_pForm->IsRealMode() ? VARIANT_TRUE : VARIANT_FALSE;
    return TRUE;
}

// The object is not deleted along with its window; its lifetime stays with its owner.
void Qz_FormWin32::PostNcDestroy() {}

LRESULT Qz_FormWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // painted with the rest in WM_PAINT
    case WM_LBUTTONUP:
        // A designer-drawn component has no window: its clicks land here.
        if (m_pForm && m_pForm->IsRealMode()) {
            // The casts to short keep the sign: a release left of the client area may arrive as
            // 0xFFFB and must read as -5, not 65531.
            POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
            if (Qz_Component* c = StyleTwoAt(p)) {
                RECT r = c->GetRect();
                Qz_VariantList args;
                // The event gets coordinates relative to the component: a click at (120, 45) on
                // one whose corner is (100, 40) passes 20 and 5.
                args.Add(Qz_Variant((int)(p.x - r.left)));
                args.Add(Qz_Variant((int)(p.y - r.top)));
                c->FireEvent(QZ_EV_ONCLICK, &args, nullptr);
            }
        }
        break;
    case WM_PAINT: {
        // Constructed even without a form, because it validates the update region; otherwise
        // WM_PAINT would keep coming.
        CPaintDC dc(this);
        if (m_pForm) m_pForm->OnDraw(&dc);
        return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        if (!m_pForm) break;
        HDC dc = (HDC)wParam;
        COLORREF bk = m_pForm->GetRealBkColor();
        Qz_Component* c = message != WM_CTLCOLORDLG ? ComponentOfWindow((HWND)lParam) : nullptr;
        // Text fields take the edit colour; the others stand on the form's.
        if (!c && (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX)) break;
        if (c) {
            SetTextColor(dc, c->GetRealColor());
            // A background set on the component wins. Otherwise an edit takes the edit colour, a
            // list the window colour, and the rest keep the form's. Disabled and read-only edits
            // send WM_CTLCOLORSTATIC, so they fall in the last group.
            if (c->GetColorSetting(QZ_CLR_BK) != QZ_COLOR_DEFAULT) bk = c->GetRealBkColor();
            else if (message == WM_CTLCOLOREDIT) bk = c->GetRealEditColor();
            else if (message == WM_CTLCOLORLISTBOX) bk = c->GetRealWindowColor();
        }
        // One brush serves the form and its controls and is remade only when the colour differs
        // from the last one. Windows does not free a brush returned from these messages, so it
        // stays a member until replaced or destroyed.
        if (!m_hBkBrush || m_clrBrush != bk) {
            if (m_hBkBrush) DeleteObject(m_hBkBrush);
            m_hBkBrush = CreateSolidBrush(bk);
            m_clrBrush = bk;
        }
        SetBkColor(dc, bk);
        return (LRESULT)m_hBkBrush;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

Qz_CompWin32::Qz_CompWin32(Qz_Component* comp) : m_pComponent(comp), m_bClickOnButtonUp(1) {}
// Destroying the window sends messages through WindowProc, which uses m_pComponent, so the
// component must still be alive here.
Qz_CompWin32::~Qz_CompWin32()
{
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL Qz_CompWin32::CreateCompWindow(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                                    const RECT& rect, HWND parent, UINT id)
{
    if (!parent) return FALSE;
    return CreateEx(exStyle, className, text, style | WS_CHILD, rect, CWnd::FromHandle(parent), id);
}

LRESULT Qz_CompWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool design = m_pComponent && !m_pComponent->IsRealMode();
    if (design) {
        switch (message) {
        case WM_NCHITTEST:
            // Passes the mouse on to the window beneath on the same thread, so a control in design
            // mode takes no clicks.
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_SETFOCUS:
            // The focus goes back where it came from (the designer's canvas).
            if (wParam && ::IsWindow((HWND)wParam)) ::SetFocus((HWND)wParam);
            return 0;
        default:
            break;
        }
    } else if (m_pComponent) {
        switch (message) {
        case WM_LBUTTONUP: {
            // With the flag at zero, releasing the button fires no click from here, and the
            // message still gets its default handling.
            if (!m_bClickOnButtonUp) break;
            Qz_VariantList args;
            args.Add(Qz_Variant((int)(short)LOWORD(lParam)));
            args.Add(Qz_Variant((int)(short)HIWORD(lParam)));
            m_pComponent->FireEvent(QZ_EV_ONCLICK, &args, nullptr);
            break;
        }
        case WM_SETFOCUS:
            m_pComponent->FireEvent(QZ_EV_ONFOCUS, nullptr, nullptr);
            break;
        case WM_KILLFOCUS:
            m_pComponent->FireEvent(QZ_EV_ONKILLFOCUS, nullptr, nullptr);
            break;
        default:
            break;
        }
    }
    // Run-mode events fire before this default handling, so a script sees the control as it was
    // before the message.
    return CWnd::WindowProc(message, wParam, lParam);
}
