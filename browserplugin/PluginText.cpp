// Texts between the page and the platform: the page's 8-bit texts, the
// sub-key's Base64 form and the quoting of a command line's argument.
#include <windows.h>
#include <qz/QzBaseLib.h>

#include <string>
#include <vector>

#include "PluginText.h"

std::wstring VqWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The explicit length keeps embedded nulls and adds no terminator; a length of 0 would be an
  // error, hence the early return.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &w[0], n);
  return w;
}

std::string VqNarrow(const wchar_t* text) {
  if (!text || !*text) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, &s[0], n, nullptr, nullptr);
  // The length of -1 makes n count the final null; going through c_str drops it again.
  return s.c_str();
}

std::wstring VqDecodeSubKey(const std::string& base64) {
  Qz_Buffer bytes;
  const int n = base64.empty() ? 0 : bytes.DecodeBase64(base64.c_str(), (int)base64.size());
  if (n <= 0) return std::wstring();
  // The bytes are taken as UTF-16 units in memory order; an odd last byte is dropped, so 7 bytes
  // give 3 characters.
  std::wstring w((size_t)n / 2, L'\0');
  if (!w.empty()) memcpy(&w[0], bytes.GetData(), w.size() * sizeof(wchar_t));
  return w;
}

std::wstring VqQuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: one backslash and a quote become three
    // backslashes and the quote.
    if (c == L'"') out.append(slashes * 2 + 1, L'\\');
    else out.append(slashes, L'\\');
    slashes = 0;
    out += c;
  }
  // Doubled so that a final backslash, as in "C:\My Dir\", does not escape the closing quote.
  out.append(slashes * 2, L'\\');
  out += L'"';
  return out;
}


std::wstring VqProgramOfFolder(const std::wstring& program, const std::wstring& folder) {
  wchar_t full[MAX_PATH * 2] = {};
  if (program.empty() || folder.size() < 3 || folder.back() != L'\\') return std::wstring();
  // Resolves ".." before the comparison, so a path that climbs out of the folder fails the prefix
  // test.
  DWORD n = GetFullPathNameW(program.c_str(), MAX_PATH * 2, full, nullptr);
  if (!n || n >= MAX_PATH * 2 || wcsncmp(full, L"\\\\", 2) == 0 || _wcsnicmp(full, folder.c_str(), folder.size()) != 0)
    return std::wstring();
  const wchar_t* name = full + folder.size();
  // Accepts only a file directly in the folder: a further separator means a sub-folder, a colon a
  // stream.
  if (!*name || wcspbrk(name, L"\\/:") != nullptr) return std::wstring();
  return full;
}
