// Shared pieces of the drag-and-drop tests and their second process.
#pragma once
#include <mfclayer.h>

namespace oletest {

// The registered format the tests drag.
inline CLIPFORMAT DragFormat() {
  static CLIPFORMAT format = (CLIPFORMAT)::RegisterClipboardFormatW(L"VqLayerTest.Drag");
  return format;
}

// Text as global memory (UTF-16 with its terminator).
inline HGLOBAL TextMemory(LPCWSTR text) {
  size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (void* p = memory ? ::GlobalLock(memory) : nullptr) {
    memcpy(p, text, bytes);
    ::GlobalUnlock(memory);
  }
  return memory;
}

// The text of a drop's data in the tests' format; empty when it is missing.
inline CString DroppedText(COleDataObject* data) {
  HGLOBAL memory = data->GetGlobalData(DragFormat());
  CString text;
  if (auto* p = memory ? (LPCWSTR)::GlobalLock(memory) : nullptr) {
    text = p;
    ::GlobalUnlock(memory);
  }
  if (memory) ::GlobalFree(memory);
  return text;
}

// The title of the second process's window.
inline LPCWSTR TargetTitle() { return L"VqLayer drop target"; }

}  // namespace oletest
