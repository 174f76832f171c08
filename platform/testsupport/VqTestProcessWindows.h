// Helpers for tests that drive another program: its top-level windows and
// the child windows of a window by their text or control id.
#pragma once
#include <windows.h>
#include <string>

#include "VqTestSupport.h"

namespace vqtest {

// A visible top-level window of the process pid by its caption or class (an
// empty one matches any).
inline HWND TopWindowOf(DWORD pid, const std::wstring& caption, const std::wstring& className = L"") {
  struct Found {
    DWORD pid;
    std::wstring caption, className;
    HWND hwnd = nullptr;
  } f{pid, caption, className};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Found* f = (Found*)lp;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->pid || !IsWindowVisible(w)) return TRUE;
        if (!f->caption.empty() && WindowText(w) != f->caption) return TRUE;
        if (!f->className.empty() && ClassOf(w) != f->className) return TRUE;
        f->hwnd = w;
        return FALSE;
      },
      (LPARAM)&f);
  return f.hwnd;
}

// A descendant window of parent by its text.
inline HWND ChildByText(HWND parent, const std::wstring& text) {
  struct Q {
    std::wstring text;
    HWND hwnd;
  } q{text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        if (WindowText(w) != q->text) return TRUE;
        q->hwnd = w;
        return FALSE;
      },
      (LPARAM)&q);
  return q.hwnd;
}

// A descendant window of parent by its control id.
inline HWND DescendantById(HWND parent, int id) {
  struct Q {
    int id;
    HWND hwnd;
  } q{id, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        if (GetDlgCtrlID(w) != q->id) return TRUE;
        q->hwnd = w;
        return FALSE;
      },
      (LPARAM)&q);
  return q.hwnd;
}

}  // namespace vqtest
