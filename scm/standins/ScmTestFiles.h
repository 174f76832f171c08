// Files as bytes, for the tests of the adaptors and their stand-ins.
#pragma once

#include <windows.h>

#include <string>

namespace scmtest {

// The file's bytes; "<missing>" when it cannot be opened.
inline std::string ReadBytes(const wchar_t* path) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

// Replaces the file (a read-only one too) with the bytes.
inline void WriteBytes(const wchar_t* path, const std::string& bytes) {
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  CloseHandle(h);
}

// The file's bytes; empty when it cannot be opened.
inline std::string ReadText(const std::wstring& path) {
  std::string text = ReadBytes(path.c_str());
  return text == "<missing>" ? std::string() : text;
}

// The file's text read as UTF-8; empty when it cannot be opened.
inline std::wstring ReadUtf8Text(const wchar_t* path) {
  std::string bytes = ReadText(path);
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  std::wstring text(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), text.data(), n);
  return text;
}

// A folder of the host ("/...") in Windows form: the host's root is drive Z:
// under Wine.
inline std::wstring WineFolder(const wchar_t* hostFolder) {
  std::wstring dir = L"Z:";
  dir += hostFolder;
  for (wchar_t& c : dir)
    if (c == L'/') c = L'\\';
  return dir;
}

}  // namespace scmtest
