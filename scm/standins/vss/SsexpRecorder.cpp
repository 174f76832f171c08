// SSEXP.EXE of the stand-ins: appends its whole command line to ssexp.log in
// QZ_STANDIN_DIR and ends.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t dir[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"QZ_STANDIN_DIR", dir, MAX_PATH * 2);
  if (!n || n >= MAX_PATH * 2) return 1;
  std::wstring line = std::wstring(GetCommandLineW()) + L"\n";
  HANDLE h = CreateFileW((std::wstring(dir) + L"\\ssexp.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), utf8.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(h, utf8.data(), (DWORD)utf8.size(), &written, nullptr);
  CloseHandle(h);
  return 0;
}
