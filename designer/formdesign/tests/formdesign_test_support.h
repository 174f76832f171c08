// Shared parts of the form designer's tests.
#pragma once

#include <windows.h>

namespace fdtest {

// A hidden top-level window for forms of the tests (destroyed by the
// caller).
inline HWND MakeHostWindow(const wchar_t* title, int width, int height)
{
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FormDesignTestHost";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 10, 10, width, height, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

}  // namespace fdtest
