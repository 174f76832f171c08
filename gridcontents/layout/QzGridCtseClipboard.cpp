#include "QzGridCtseClipboard.h"

#include <cwchar>

QzGridWinClipboard::QzGridWinClipboard() : m_format(RegisterClipboardFormatW(L"qzGridctse")) {}

int QzGridWinClipboard::PutText(const wchar_t* text)
{
    const size_t n = text ? wcslen(text) : 0;
    if (n == 0 || !m_format || !OpenClipboard(nullptr)) return 0;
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
    if (!m_format || !OpenClipboard(nullptr)) return 0;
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
    if (!m_format || !OpenClipboard(nullptr)) return 0;
    HANDLE data = GetClipboardData(m_format);
    void* p = data ? GlobalLock(data) : nullptr;
    if (p) GlobalUnlock(data);
    CloseClipboard();
    return p != nullptr;
}

void QzGridWinClipboard::EmptyIfOurs()
{
    if (!m_format || !IsClipboardFormatAvailable(m_format) || !OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}
