// Helpers of the tests that load a business-service adaptor module from the
// program folder and call its exports.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace adaptortest {

// The program folder, with its final backslash: the test programs live in
// its "tests" folder.
inline std::wstring ProgramFolder()
{
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  p = p.substr(0, p.rfind(L'\\'));
  return p.substr(0, p.rfind(L'\\') + 1);
}

// The captions of an information export's text, split at "," as the
// workbench's environment page splits them.
inline std::vector<std::wstring> SplitCaptions(const std::wstring& text)
{
  std::vector<std::wstring> parts;
  for (size_t from = 0;;) {
    const size_t comma = text.find(L',', from);
    parts.push_back(text.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from));
    if (comma == std::wstring::npos) return parts;
    from = comma + 1;
  }
}

}  // namespace adaptortest
