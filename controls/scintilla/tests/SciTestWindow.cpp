/*
 * Hosts one editor child in a parent window of its own, so that tests can drive the component by
 * messages and see what it sends back. The constructor registers the classes, creates the parent,
 * ties the object to it and then creates the editor. Whatever the editor sends its parent goes
 * through Dispatch, which finds the object again and appends to its public vectors, where the
 * tests look.
 */
#include "SciTestWindow.h"

namespace scitest {

namespace {
const wchar_t kParentClass[] = L"VqSciTestParent";
}

bool EnsureRegistered() {
    WNDCLASSEXW info = {sizeof(info)};
    HINSTANCE self = GetModuleHandleW(nullptr);
    // The system is asked each time instead of a flag being kept, so the classes are registered
    // again after Scintilla_ReleaseResources. Asking first matters, since registering twice
    // answers 0.
    if (!GetClassInfoExW(self, VQ_SCINTILLA_CLASS, &info) && !Scintilla_RegisterClasses(self))
        return false;
    if (!GetClassInfoExW(self, kParentClass, &info)) {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = ParentProcForRegistration;
        wc.hInstance = self;
        wc.lpszClassName = kParentClass;
        // Room for the one pointer that Dispatch reads at offset 0.
        wc.cbWndExtra = sizeof(void*);
        if (!RegisterClassExW(&wc))
            return false;
    }
    return true;
}

LRESULT CALLBACK ParentProcForRegistration(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SciWindow::Dispatch(w, msg, wParam, lParam);
}

SciWindow::SciWindow() {
    EnsureRegistered();
    HINSTANCE self = GetModuleHandleW(nullptr);
    parent_ = CreateWindowExW(0, kParentClass, L"sci test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400,
                              nullptr, nullptr, self, nullptr);
    // Messages sent while the parent was being created found 0 here and took the default
    // processing.
    SetWindowLongPtrW(parent_, 0, reinterpret_cast<LONG_PTR>(this));
    editor_ = CreateWindowExW(WS_EX_CLIENTEDGE, VQ_SCINTILLA_CLASS, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                              0, 0, 600, 360, parent_, reinterpret_cast<HMENU>(100), self, nullptr);
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    // A blinking caret would make captures of the same text differ.
    Send(SCI_SETCARETSTYLE, CARETSTYLE_INVISIBLE);
}

SciWindow::~SciWindow() {
    if (parent_) {
        // Cleared first, so that messages sent during destruction no longer reach this object. The
        // editor goes with its parent.
        SetWindowLongPtrW(parent_, 0, 0);
        DestroyWindow(parent_);
    }
}

LRESULT SciWindow::Dispatch(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SciWindow*>(GetWindowLongPtrW(w, 0));
    if (self && msg == WM_LBUTTONDBLCLK) {
        self->doubleClicks.emplace_back(wParam, lParam);
        return 0;
    }
    if (self && msg == WM_NOTIFY) {
        const auto* scn = reinterpret_cast<const SCNotification*>(lParam);
        if (scn->nmhdr.hwndFrom == self->editor_) {
            if (scn->nmhdr.code == SCN_MACRORECORD)
                self->macros.push_back({static_cast<int>(scn->message), scn->wParam, scn->lParam});
            // Read while the editor is still sending, so this is the width at that moment, not a
            // later one.
            if (scn->nmhdr.code == SCN_ZOOM)
                self->marginAtZoom.push_back(self->MarginWidth());
        }
        return 0;
    }
    return DefWindowProcW(w, msg, wParam, lParam);
}

LRESULT SciWindow::Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(editor_, msg, wParam, lParam);
}

LRESULT SciWindow::SendText(UINT msg, WPARAM wParam, const std::string& text) const {
    return SendMessageW(editor_, msg, wParam, reinterpret_cast<LPARAM>(text.c_str()));
}

void SciWindow::SetText(const std::string& utf8) const {
    SendText(SCI_SETTEXT, 0, utf8);
}

std::string SciWindow::Text() const {
    const auto length = static_cast<size_t>(Send(SCI_GETLENGTH));
    // One more for the closing NUL, which the resize below drops: 5 bytes of text need 6.
    std::string text(length + 1, '\0');
    Send(SCI_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

std::vector<COLORREF> SciWindow::Capture() const {
    RECT rc;
    GetClientRect(editor_, &rc);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(editor_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<size_t>(rc.right) * rc.bottom);
    for (int y = 0; y < rc.bottom; y++) {
        // Row by row, so pixel (x, y) is at y * rc.right + x.
        for (int x = 0; x < rc.right; x++)
            pixels.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

int SciWindow::RuleWidth(int digits) const {
    const int nine = static_cast<int>(SendText(SCI_TEXTWIDTH, STYLE_LINENUMBER, "9"));
    // With a "9" 10 pixels wide, 3 digits give 34.
    return digits * nine + 4;
}

} // namespace scitest
