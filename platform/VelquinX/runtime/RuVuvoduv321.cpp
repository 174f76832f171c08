// RuVuvoduv321.exe: the runtime's updater, as far as the launch files need
// it: it writes its command line to the call log (QZ_RUNTIME_LOG) and ends
// with 0.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  wchar_t file[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"QZ_RUNTIME_LOG", file, MAX_PATH) || !file[0]) return 0;
  std::wstring line = std::wstring(L"RuVuvoduv321 ") + GetCommandLineW();
  int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), &out[0], n, nullptr, nullptr);
  out += "\r\n";
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(h, out.data(), (DWORD)out.size(), &written, nullptr);
  CloseHandle(h);
  return 0;
}
