// A text put on the clipboard under a registered format of its own, for the
// dataset editor and the object pages.
#pragma once
#include <windows.h>

#include <string.h>

#include <qz/QzBaseLib.h>

// 1 when the clipboard holds the text under the format; 0 for an empty text
// or when the clipboard cannot be opened.
inline int NxdPutClipboardText(HWND owner, const wchar_t* format, const Qz_WString& text) {
  if (text.IsEmpty()) return 0;
  const UINT id = ::RegisterClipboardFormatW(format);
  if (!id || !::OpenClipboard(owner)) return 0;
  ::EmptyClipboard();
  const SIZE_T bytes = (text.GetLength() + 1) * sizeof(wchar_t);
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  int ok = 0;
  if (mem) {
    memcpy(::GlobalLock(mem), text.GetString(), bytes);
    ::GlobalUnlock(mem);
    ok = ::SetClipboardData(id, mem) != nullptr;
    if (!ok) ::GlobalFree(mem);
  }
  ::CloseClipboard();
  return ok;
}
