// Path helpers of the document classes.
#include "docint.h"
#include <algorithm>

namespace afxdoc {

// Resolves a path through Windows and cuts file names and extensions out of it as plain text.
CString FullPathOf(LPCWSTR path) {
  wchar_t full[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  return (n > 0 && n < MAX_PATH * 2) ? CString(full) : CString(path);
}

CString FileNameOf(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Mid(slash + 1);
}

CString ExtensionOf(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  int dot = path.ReverseFind(L'.');
  // A dot in a folder name does not count: in "a.b\c" the dot is at 1 and the slash at 3, so the
  // result is empty.
  return dot > slash ? path.Mid(dot) : CString();
}

}  // namespace afxdoc
