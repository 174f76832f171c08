// Stands in for the deployment tool in the explorer's tests: writes its
// command line and the two hand-off values it finds in the registry (under
// the key named by the file "deploy_key.txt" beside it) to
// "deploy_run.txt" beside it, one a line, as UTF-16.
#include <windows.h>

namespace {

void Folder(wchar_t* out) {
  ::GetModuleFileNameW(nullptr, out, MAX_PATH);
  wchar_t* slash = wcsrchr(out, L'\\');
  if (slash) slash[1] = 0;
}

void ReadValue(HKEY key, const wchar_t* name, wchar_t* out, DWORD bytes) {
  out[0] = 0;
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes) != ERROR_SUCCESS) out[0] = 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t folder[MAX_PATH] = {0}, path[MAX_PATH] = {0};
  Folder(folder);
  wchar_t keyName[512] = {0};
  lstrcpyW(path, folder);
  lstrcatW(path, L"deploy_key.txt");
  HANDLE f = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD got = 0;
    ::ReadFile(f, keyName, sizeof(keyName) - sizeof(wchar_t), &got, nullptr);
    ::CloseHandle(f);
  }
  wchar_t deployPath[1024] = {0}, startXml[1024] = {0};
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ReadValue(key, L"Deploy_Path", deployPath, sizeof(deployPath) - sizeof(wchar_t));
    ReadValue(key, L"StartXml_Path", startXml, sizeof(startXml) - sizeof(wchar_t));
    ::RegCloseKey(key);
  }
  lstrcpyW(path, folder);
  lstrcatW(path, L"deploy_run.tmp");
  f = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  const wchar_t* lines[3] = {::GetCommandLineW(), deployPath, startXml};
  for (const wchar_t* line : lines) {
    DWORD done = 0;
    ::WriteFile(f, line, lstrlenW(line) * sizeof(wchar_t), &done, nullptr);
    ::WriteFile(f, L"\n", sizeof(wchar_t), &done, nullptr);
  }
  ::CloseHandle(f);
  wchar_t final[MAX_PATH] = {0};
  lstrcpyW(final, folder);
  lstrcatW(final, L"deploy_run.txt");
  ::MoveFileExW(path, final, MOVEFILE_REPLACE_EXISTING);
  return 0;
}
