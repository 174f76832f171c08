// Stands in for the updater in the update tests: appends its command line
// as one UTF-16 line to "updater_run.txt" beside it and ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH] = {0};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  wchar_t* slash = wcsrchr(path, L'\\');
  if (slash) slash[1] = 0;
  lstrcatW(path, L"updater_run.txt");
  HANDLE f = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  const wchar_t* line = ::GetCommandLineW();
  DWORD written = 0;
  ::WriteFile(f, line, (DWORD)(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
  ::WriteFile(f, L"\n", sizeof(wchar_t), &written, nullptr);
  ::CloseHandle(f);
  return 0;
}
