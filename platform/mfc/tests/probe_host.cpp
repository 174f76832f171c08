// A bare process that loads the layer and the test DLLs the way the
// designer's probe loads every DLL of its folder, and reports whether that
// made a window or a thread. Exit code: 0 none; 1 a thread; 2 a window; 4 a load failed.
#include <windows.h>
#include <tlhelp32.h>

static int CountThreads() {
  DWORD pid = GetCurrentProcessId();
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 te = {};
  te.dwSize = sizeof(te);
  int n = 0;
  for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
    if (te.th32OwnerProcessID == pid) ++n;
  CloseHandle(snap);
  return n;
}

static BOOL CALLBACK CountWindow(HWND hwnd, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId()) ++*reinterpret_cast<int*>(lp);
  return TRUE;
}

static int CountWindows() {
  int n = 0;
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

int wmain(int argc, wchar_t** argv) {
  int threads = CountThreads();
  int windows = CountWindows();
  int result = 0;
  for (int i = 1; i < argc; ++i)
    if (!LoadLibraryW(argv[i])) result |= 4;
  if (CountThreads() > threads) result |= 1;
  if (CountWindows() > windows) result |= 2;
  return result;
}
