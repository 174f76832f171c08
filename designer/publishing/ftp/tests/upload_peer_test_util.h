// Helpers for the test programs that upload_peer.py runs against its
// loopback FTP servers: the peer's environment and the files on the
// servers' folders.
#pragma once
#include <windows.h>

#include <qz/QzFile.h>

#include <string>
#include <vector>

namespace uploadpeer {

// An environment variable of the test ("" when unset).
inline std::wstring Env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

// A file's bytes ("" when it cannot be read or is empty); exists, when
// given, says whether it could be read.
inline std::string Bytes(const std::wstring& path, bool* exists = nullptr) {
  Qz_Buffer b;
  int n = Qz_File::ReadFile(path.c_str(), b);
  if (exists) *exists = n >= 0;
  return n > 0 ? std::string(b.GetData(), b.GetLength()) : std::string();
}

inline bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file below a folder, with its path relative to it (folders joined
// by sep).
inline void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out,
                      const wchar_t* sep = L"/") {
  WIN32_FIND_DATAW f;
  HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = f.cFileName;
    if (name == L"." || name == L"..") continue;
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFiles(folder + L"\\" + name, prefix + name + sep, out, sep);
    else out.push_back(prefix + name);
  } while (::FindNextFileW(h, &f));
  ::FindClose(h);
}

}  // namespace uploadpeer

// Skips a test that needs the peer's servers when the program runs alone.
#define NEED_PEER() \
  if (uploadpeer::Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py"
