// Loading and freeing the toolkit DLL in a process with no window leaves no
// window, no window class and no thread behind (the designer loads every DLL
// of its program folder to look for adaptors).
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>
#include <string>

namespace {

int ThreadCount() {
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 te{};
  te.dwSize = sizeof te;
  int n = 0;
  for (BOOL ok = ::Thread32First(snap, &te); ok; ok = ::Thread32Next(snap, &te))
    if (te.th32OwnerProcessID == ::GetCurrentProcessId()) ++n;
  ::CloseHandle(snap);
  return n;
}

BOOL CALLBACK CountOwn(HWND hWnd, LPARAM counter) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hWnd, &pid);
  if (pid == ::GetCurrentProcessId()) ++*(int*)counter;
  return TRUE;
}

int OwnWindowCount() {
  int n = 0;
  ::EnumWindows(CountOwn, (LPARAM)&n);
  for (HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    CountOwn(w, (LPARAM)&n);
  return n;
}

std::wstring ToolkitPath() {
  wchar_t dir[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, dir);  // the program folder
  return std::wstring(dir) + L"\\ToolkitProU.dll";
}

TEST(ToolkitLoad, LoadAndFreeLeaveNoTrace) {
  // What the toolkit itself needs is loaded first, so only its own start is measured.
  HMODULE framework = ::LoadLibraryW(L"MfcLayer80U.dll");
  ASSERT_NE(nullptr, framework);
  ::LoadLibraryW(L"comctl32.dll");
  ::LoadLibraryW(L"comdlg32.dll");
  // Wine starts helper threads of its own shortly after a program starts:
  // wait until the count stays put.
  int settled = ThreadCount();
  for (int i = 0; i < 30; ++i) {
    ::Sleep(200);
    int now = ThreadCount();
    if (now == settled && i >= 4) break;
    settled = now;
  }
  const int threads = ThreadCount();
  const int windows = OwnWindowCount();

  for (int round = 0; round < 2; ++round) {
    HMODULE toolkit = ::LoadLibraryW(ToolkitPath().c_str());
    ASSERT_NE(nullptr, toolkit) << ::GetLastError();
    EXPECT_NE(nullptr, ::GetProcAddress(toolkit, "TkGetInstanceHandle"));
    EXPECT_EQ(threads, ThreadCount()) << "round " << round;
    EXPECT_EQ(windows, OwnWindowCount()) << "round " << round;
    // Its strings are there for the resource chain.
    wchar_t text[64] = {};
    EXPECT_GT(::LoadStringW(toolkit, 9314, text, 64), 0);
    EXPECT_STREQ(L"New Menu", text);
    ASSERT_TRUE(::FreeLibrary(toolkit));
    // Nothing keeps it loaded.
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"ToolkitProU.dll")) << "round " << round;
    ::Sleep(50);
    EXPECT_EQ(threads, ThreadCount()) << "round " << round;
    EXPECT_EQ(windows, OwnWindowCount()) << "round " << round;
  }
  ::FreeLibrary(framework);
}

}  // namespace
