// Stands in for the simulator in the form view's tests: appends its command
// line as one UTF-16 line to "simulator_run.txt" beside it, then waits for
// the file "simulator_quit.txt" there (at most ten seconds), so that a test
// can see a run that is still going on. When "simulator_trace.txt" is beside
// it, its text goes as trace text to the "-Q" window first, the way the
// simulator sends it: full parts of 2048 characters (103), then the last
// part (102), from a window of this process.
#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

void Beside(wchar_t* out, const wchar_t* name) {
  ::GetModuleFileNameW(nullptr, out, MAX_PATH);
  wchar_t* slash = wcsrchr(out, L'\\');
  if (slash) slash[1] = 0;
  lstrcatW(out, name);
}

// The "-Q" window of the command line, or null.
HWND TraceWindow() {
  const wchar_t* q = wcsstr(::GetCommandLineW(), L" -Q ");
  return q ? (HWND)(INT_PTR)_wtoi(q + 4) : nullptr;
}

void SendTracePart(HWND to, HWND from, ULONG_PTR code, const wchar_t* text, int count) {
  static BYTE record[4628];
  ZeroMemory(record, sizeof record);
  DWORD pid = ::GetCurrentProcessId(), titleBytes = 8, textBytes = (DWORD)count * 2;
  memcpy(record, &pid, 4);
  memcpy(record + 4, &titleBytes, 4);
  memcpy(record + 8, L"stub", 8);
  memcpy(record + 528, &textBytes, 4);
  memcpy(record + 532, text, textBytes);
  COPYDATASTRUCT cds = {code, sizeof record, record};
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(to, WM_COPYDATA, (WPARAM)from, (LPARAM)&cds, SMTO_ABORTIFHUNG, 5000, &answer);
}

void SendTraceFile() {
  wchar_t path[MAX_PATH] = {0};
  Beside(path, L"simulator_trace.txt");
  HANDLE f = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HWND to = TraceWindow();
  if (f == INVALID_HANDLE_VALUE || !to) {
    if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
    return;
  }
  static char bytes[65536];
  DWORD read = 0;
  ::ReadFile(f, bytes, sizeof bytes, &read, nullptr);
  ::CloseHandle(f);
  static wchar_t text[65536];
  for (DWORD i = 0; i < read; ++i) text[i] = (unsigned char)bytes[i];
  HWND from = ::CreateWindowExW(0, L"Static", L"stub trace", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  int at = 0, left = (int)read;
  for (; left > 2048; at += 2048, left -= 2048) SendTracePart(to, from, 103, text + at, 2048);
  SendTracePart(to, from, 102, text + at, left);
  ::DestroyWindow(from);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH] = {0};
  Beside(path, L"simulator_run.txt");
  HANDLE f = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    const wchar_t* line = ::GetCommandLineW();
    DWORD written = 0;
    ::WriteFile(f, line, (DWORD)(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    ::WriteFile(f, L"\n", sizeof(wchar_t), &written, nullptr);
    ::CloseHandle(f);
  }
  SendTraceFile();
  wchar_t quit[MAX_PATH] = {0};
  Beside(quit, L"simulator_quit.txt");
  for (int i = 0; i < 100 && ::GetFileAttributesW(quit) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(100);
  return 0;
}
