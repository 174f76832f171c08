// Helpers for tests that look at files beside the test program or that a
// program under test wrote.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

namespace vqtest {

// The folder of this test program, with its trailing backslash.
inline std::wstring TestProgramFolder() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring s(exe);
  return s.substr(0, s.find_last_of(L'\\') + 1);
}

// The folder that holds the test program's folder, with its trailing
// backslash.
inline std::wstring FolderAboveTestProgram() {
  std::wstring t = TestProgramFolder();
  t.pop_back();
  return t.substr(0, t.find_last_of(L'\\') + 1);
}

// A file's bytes ("" when it cannot be opened).
inline std::string ReadFileBytes(const std::wstring& path) {
  std::string s;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

}  // namespace vqtest
