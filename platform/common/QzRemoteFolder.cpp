// Remote folders below an upload's base folder.
#include "QzRemoteFolder.h"

namespace {

CString WithSlash(CString folder) {
  // An empty folder becomes "/", and testing for it first keeps the index in range.
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'/') folder += L'/';
  return folder;
}

BOOL IsUpwardPart(CString part) {
  part.Trim();
  // Two or more characters, all of them dots: "..", "..." and ".. " (trimmed) count, while "." and
  // "..a" do not.
  return part.GetLength() >= 2 && part.SpanIncluding(L".").GetLength() == part.GetLength();
}

}  // namespace

BOOL QzRemoteFolderLeaves(CString folder) {
  folder.Trim();
  // Done first, so that the tests below need to look for one kind of slash only.
  folder.Replace(L'\\', L'/');
  if (folder.Left(2) == L"//" || folder.Find(L':') >= 0 || folder.FindOneOf(L"\r\n") >= 0) return TRUE;
  // The bound includes the length, so the part after the last slash is tested too. In "a/../b" the
  // second pass starts at 2, finds ".." and ends the search.
  for (int at = 0; at <= folder.GetLength();) {
    int slash = folder.Find(L'/', at);
    if (slash < 0) slash = folder.GetLength();
    if (IsUpwardPart(folder.Mid(at, slash - at))) return TRUE;
    at = slash + 1;
  }
  return FALSE;
}

BOOL QzRemoteFolder(const CString& base, CString folder, CString& remote) {
  // Empties remote before base is read, so the two must not be the same object.
  remote.Empty();
  const CString root = WithSlash(base.IsEmpty() ? CString(L"/") : base);
  folder.Trim();
  if (QzRemoteFolderLeaves(folder)) return FALSE;
  // A folder with a dot after its first character ends in a file name.
  if (folder.Find(L'.', 1) > 0) {
    // Without its trailing slash "a/b.txt/" is cut at the slash before the name, giving "a".
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'/') folder.Truncate(folder.GetLength() - 1);
    int slash = folder.ReverseFind(L'/');
    folder = slash > 0 ? folder.Left(slash) : CString();
  }
  if (folder.IsEmpty()) {
    remote = root;
    return TRUE;
  }
  folder = WithSlash(folder);
  // Both sides end in a slash, so "/www2/" is not taken to lie in "/www/". With base "/www" the
  // folder "images" becomes "/www/images/".
  if (folder.Left(root.GetLength()).CompareNoCase(root) != 0) {
    while (!folder.IsEmpty() && folder[0] == L'/') folder.Delete(0);
    folder = root + folder;
  }
  remote = folder;
  return TRUE;
}
