// What the stand-in programs share: the tool a copy of the program stands
// in for.
#pragma once

#include <windows.h>

#include <cwctype>
#include <iterator>
#include <string>

// The program's file name without folder and extension, in lower case
// (a copy "hco.exe" stands in for "hco").
inline std::wstring StandinToolName() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, (DWORD)std::size(path));
  std::wstring name(path, n);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name = name.substr(0, dot);
  for (wchar_t& c : name) c = towlower(c);
  return name;
}
