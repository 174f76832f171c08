// The stand-in of the comparison program "WinMerge320U.exe": it records how it
// was started and shows nothing.
//
// Each call copies each argument that names a file to
// "winmerge-<call>-<argument>.txt" in the folder named by QZ_STANDIN_DIR, so
// that a test can see the files as they were while the comparison ran (the
// callers delete or reuse their temporary copies afterwards), and then
// appends its whole command line, as one UTF-8 line, to "winmerge.log" there:
// a test that sees the line finds the copies. QZ_WINMERGE_DELAY_MS
// makes it wait that long before it ends, so that a test sees the caller wait.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t value[MAX_PATH * 4] = {};
  DWORD n = GetEnvironmentVariableW(name, value, (DWORD)std::size(value));
  return n && n < std::size(value) ? std::wstring(value, n) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  if (n) WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n, nullptr, nullptr);
  return out;
}

// Appends the line and answers the number of lines the log holds now; before
// the line is written, copies(call) runs under the log's lock, so that a test
// that sees the line also finds the copies of that call.
template <class Copies>
int AppendLine(const std::wstring& log, const std::string& line, Copies copies) {
  HANDLE h = CreateFileW(log.c_str(), FILE_APPEND_DATA | GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  // One writer at a time, so that concurrent calls keep whole lines and their numbers.
  OVERLAPPED whole = {};
  LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  int lines = 0;
  char buffer[4096];
  DWORD got = 0;
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    for (DWORD i = 0; i < got; ++i) lines += buffer[i] == '\n';
  copies(lines + 1);
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(h, text.data(), (DWORD)text.size(), &written, nullptr);
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(h);
  return lines + 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  std::wstring folder = Env(L"QZ_STANDIN_DIR");
  if (!folder.empty()) {
    if (folder.back() != L'\\') folder += L'\\';
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    AppendLine(folder + L"winmerge.log", Utf8(GetCommandLineW()), [&](int call) {
      for (int i = 1; argv && i < argc; ++i) {
        DWORD attributes = GetFileAttributesW(argv[i]);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        std::wstring copy = folder + L"winmerge-" + std::to_wstring(call) + L"-" + std::to_wstring(i) + L".txt";
        CopyFileW(argv[i], copy.c_str(), FALSE);
      }
    });
    if (argv) LocalFree(argv);
  }
  int delay = _wtoi(Env(L"QZ_WINMERGE_DELAY_MS").c_str());
  if (delay > 0) Sleep((DWORD)delay);
  return 0;
}
