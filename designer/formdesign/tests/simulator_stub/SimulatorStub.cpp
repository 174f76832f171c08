// Stands in for the simulator in the form view's tests: appends its command
// line as one UTF-16 line to "simulator_run.txt" beside it, then waits for
// the file "simulator_quit.txt" there (at most ten seconds), so that a test
// can see a run that is still going on.
#include <windows.h>

namespace {

void Beside(wchar_t* out, const wchar_t* name) {
  ::GetModuleFileNameW(nullptr, out, MAX_PATH);
  wchar_t* slash = wcsrchr(out, L'\\');
  if (slash) slash[1] = 0;
  lstrcatW(out, name);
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
  wchar_t quit[MAX_PATH] = {0};
  Beside(quit, L"simulator_quit.txt");
  for (int i = 0; i < 100 && ::GetFileAttributesW(quit) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(100);
  return 0;
}
