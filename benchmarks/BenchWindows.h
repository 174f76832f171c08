// The benchmarks' search for a window of a process they started.
#pragma once
#include <windows.h>

#include <cwchar>

struct BenchFoundWindow {
  DWORD pid;
  const wchar_t* caption;  // a part of the caption; null: any window of the class #32770
  HWND window;
};

inline BOOL CALLBACK BenchFindWindowOf(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<BenchFoundWindow*>(p);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid != f->pid || !::IsWindowVisible(w)) return TRUE;
  wchar_t text[256] = L"", cls[64] = L"";
  ::GetWindowTextW(w, text, 256);
  ::GetClassNameW(w, cls, 64);
  if (f->caption ? wcsstr(text, f->caption) != nullptr : wcscmp(cls, L"#32770") == 0) {
    f->window = w;
    return FALSE;
  }
  return TRUE;
}

// A shown top-level window of the process whose caption holds caption
// (null: a dialog, class #32770), or null.
inline HWND WindowOf(DWORD pid, const wchar_t* caption) {
  BenchFoundWindow f{pid, caption, nullptr};
  ::EnumWindows(BenchFindWindowOf, reinterpret_cast<LPARAM>(&f));
  return f.window;
}
