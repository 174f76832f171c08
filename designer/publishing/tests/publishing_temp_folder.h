// A folder of one test's own under the temporary folder, named by the test
// and the process; its files and the folder go when the test ends.
#pragma once
#include <windows.h>

#include <string>

struct NxdTempFolder {
  std::wstring path;  // ends in a backslash

  explicit NxdTempFolder(LPCWSTR name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(path.c_str(), nullptr);
  }
  ~NxdTempFolder() {
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((path + L"*").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
      do DeleteFileW((path + f.cFileName).c_str());
      while (FindNextFileW(h, &f));
      FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
  }
  NxdTempFolder(const NxdTempFolder&) = delete;
  NxdTempFolder& operator=(const NxdTempFolder&) = delete;
};
