#include "QzGridCtseClipboard.h"

#include <cwchar>

namespace {
// Another program may hold the clipboard open for a moment (a clipboard
// viewer reading what was just copied); the open is tried again for a short
// while before it counts as failed.
const DWORD kOpenTimeoutMs = 1000;

BOOL OpenClipboardWithin(DWORD timeoutMs, HWND owner = nullptr)
{
    const DWORD start = GetTickCount();
    while (!OpenClipboard(owner)) {
        if (GetTickCount() - start >= timeoutMs) return FALSE;
        Sleep(10);
    }
    return TRUE;
}

// What changes the clipboard opens it for a window of its own: emptying it
// then makes that window the owner, so that the data is accepted, and an
// open by another program is waited for instead of being shared.
struct ClipboardOwner {
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ~ClipboardOwner()
  {
      if (hwnd) DestroyWindow(hwnd);
  }
};
}  // namespace

QzGridWinClipboard::QzGridWinClipboard() : m_format(RegisterClipboardFormatW(L"qzGridctse")) {}

int QzGridWinClipboard::PutText(const wchar_t* text)
{
    const size_t n = text ? wcslen(text) : 0;
    if (n == 0 || !m_format) return 0;
    ClipboardOwner owner;
    if (!owner.hwnd || !OpenClipboardWithin(kOpenTimeoutMs, owner.hwnd)) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * n + 2);
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        // Nothing reached the clipboard: the caller must not go on as if it had.
        if (block) GlobalFree(block);
        CloseClipboard();
        return 0;
    }
    memcpy(p, text, 2 * n);
    GlobalUnlock(block);
    EmptyClipboard();
    const int handed = SetClipboardData(m_format, block) != nullptr;
    if (!handed) GlobalFree(block);
    CloseClipboard();
    return handed;
}

int QzGridWinClipboard::GetText(Qz_WString& text)
{
    if (!m_format || !OpenClipboardWithin(kOpenTimeoutMs)) return 0;
    HANDLE data = GetClipboardData(m_format);
    const wchar_t* p = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (!p) {
        CloseClipboard();
        return 0;
    }
    const size_t room = GlobalSize(data) / 2;
    size_t n = 0;
    while (n < room && p[n]) ++n;
    text.Set(p, (int)n);
    GlobalUnlock(data);
    CloseClipboard();
    return 1;
}

int QzGridWinClipboard::HasData()
{
    if (!m_format || !OpenClipboardWithin(kOpenTimeoutMs)) return 0;
    HANDLE data = GetClipboardData(m_format);
    void* p = data ? GlobalLock(data) : nullptr;
    if (p) GlobalUnlock(data);
    CloseClipboard();
    return p != nullptr;
}

void QzGridWinClipboard::EmptyIfOurs()
{
    if (!m_format || !IsClipboardFormatAvailable(m_format)) return;
    ClipboardOwner owner;
    if (!owner.hwnd || !OpenClipboardWithin(kOpenTimeoutMs, owner.hwnd)) return;
    EmptyClipboard();
    CloseClipboard();
}
