// Plain helpers of the control library.
#include "mossglen/Helpers.h"

#include <qz/QzFile.h>
#include <shlobj.h>
#include <stdarg.h>
#include <string>
#include <vector>

namespace {

using wstr = std::wstring;

bool StartsWithNoCase(const wstr& s, const wchar_t* prefix) {
  const size_t n = wcslen(prefix);
  return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

// "file://" dropped, "/" made "\".
wstr Normalise(const wchar_t* text) {
  wstr s = text ? text : L"";
  if (StartsWithNoCase(s, L"file://")) s.erase(0, 7);
  for (wchar_t& c : s)
    if (c == L'/') c = L'\\';
  return s;
}

struct Parts {
  wstr drive, folder, name;
};

// A path is a file when its last "." comes after its last "\".
Parts Split(const wstr& s) {
  Parts p;
  size_t at = 0;
  if (s.size() >= 2 && s[1] == L':') {
    p.drive = s.substr(0, 2);
    at = 2;
  }
  const wstr rest = s.substr(at);
  const size_t dot = rest.rfind(L'.'), slash = rest.rfind(L'\\');
  if (dot != wstr::npos && (slash == wstr::npos || dot > slash)) {
    const size_t cut = slash == wstr::npos ? 0 : slash + 1;
    p.folder = rest.substr(0, cut);
    p.name = rest.substr(cut);
  } else {
    p.folder = rest;
  }
  return p;
}

std::vector<wstr> Components(wstr folder) {
  if (!folder.empty() && folder.front() == L'\\') folder.erase(0, 1);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  std::vector<wstr> out;
  size_t from = 0;
  while (from <= folder.size()) {
    const size_t to = folder.find(L'\\', from);
    out.push_back(folder.substr(from, to == wstr::npos ? wstr::npos : to - from));
    if (to == wstr::npos) break;
    from = to + 1;
  }
  return out;
}

// Folder listings can hold . and .. as entries; entering them would walk the same folder or its
// parent again without end.
bool IsFolderEntry(const WIN32_FIND_DATAW& fd) {
  return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(fd.cFileName, L".") != 0 &&
         wcscmp(fd.cFileName, L"..") != 0;
}

// Links and junctions to folders are not entered, so a walk cannot loop.
bool IsLink(const WIN32_FIND_DATAW& fd) { return (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Enters a subfolder as soon as it turns up and adds files in the order Windows returns them. The
// result of a nested walk is ignored, so one unreadable subfolder does not stop the rest.
int WalkExtensions(Qz_WStrList& list, const wstr& folder, const std::vector<wstr>& exts) {
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((folder + L"\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const wstr full = folder + L"\\" + fd.cFileName;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (IsFolderEntry(fd) && !IsLink(fd)) WalkExtensions(list, full, exts);
      continue;
    }
    bool keep = exts.empty();
    if (!keep) {
      // The wanted extensions have lost their leading dot in GetFileList, and case is ignored, so
      // two.XML matches xml.
      Qz_Path p(fd.cFileName);
      for (const wstr& e : exts) keep = keep || _wcsicmp(e.c_str(), p.GetExt().GetString()) == 0;
    }
    if (keep) list.Add(full.c_str());
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  return 1;
}

// Without an application object or the string, no box is shown and the answer is IDCANCEL, which a
// caller cannot tell from the user pressing Cancel.
int ShowBox(UINT type, UINT stringId, va_list args) {
  CWinApp* app = AfxGetApp();
  if (!app) return IDCANCEL;
  CString format;
  if (!format.LoadString(stringId)) return IDCANCEL;
  CString text;
  // The resource string is a printf format, so the callers' arguments must match its placeholders
  // in number, order and type.
  text.FormatV(format, args);
  CWnd* owner = CWnd::GetSafeOwner();
  return ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, text, app->m_pszAppName, type);
}

// The size must be set before the call: it tells GetVersionExW that the extended form, with
// service pack and suites, is wanted.
bool Version(OSVERSIONINFOEXW& v) {
  v = {};
  v.dwOSVersionInfoSize = sizeof v;
  return ::GetVersionExW((OSVERSIONINFOW*)&v) != 0;
}

int CALLBACK BrowseCallback(HWND w, UINT msg, LPARAM lParam, LPARAM) {
  if (msg == BFFM_INITIALIZED) {
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    ::SendMessageW(w, BFFM_SETSELECTIONW, TRUE, (LPARAM)current);
  } else if (msg == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW((LPCITEMIDLIST)lParam, path)) ::SendMessageW(w, BFFM_SETSTATUSTEXTW, 0, (LPARAM)path);
  }
  return 0;
}

}  // namespace

// A folder passed in is the starting selection, handed to BrowseCallback through the current
// directory, which is changed for the whole process while the dialog is open. On cancel or failure
// the answer is 0 and folder keeps its value.
int GetFolder(HWND owner, LPCWSTR title, CString& folder) {
  wchar_t saved[MAX_PATH] = {};
  const bool remember = !folder.IsEmpty() && ::GetCurrentDirectoryW(MAX_PATH, saved) > 0;
  if (remember) ::SetCurrentDirectoryW(folder);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.lpszTitle = title;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseCallback;
  LPITEMIDLIST chosen = ::SHBrowseForFolderW(&bi);
  if (remember) ::SetCurrentDirectoryW(saved);
  if (!chosen) return 0;
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = ::SHGetPathFromIDListW(chosen, path);
  ::CoTaskMemFree(chosen);
  if (!ok) return 0;
  folder = path;
  return 1;
}

// Returns 0 on cancel, with path unchanged, else 1 or the 1-based number of the chosen filter. The
// filter goes straight to Windows, so it needs null-separated pairs with an extra null at the end,
// not CFileDialog's bars.
int GetFilePath(LPCWSTR title, LPCWSTR filter, LPCWSTR initialDir, Qz_WString& path, int open,
                int wantFilterIndex) {
  CFileDialog dialog(open ? TRUE : FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  wchar_t name[260] = {};
  if (!open) lstrcpynW(name, path.GetString(), 260);
  // The dialog writes the chosen path into this local buffer, which therefore has to outlive
  // DoModal.
  dialog.m_ofn.lpstrFile = name;
  dialog.m_ofn.nMaxFile = 260;
  dialog.m_ofn.lpstrInitialDir = initialDir;
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrFilter = filter;
  dialog.m_ofn.nFilterIndex = 1;
  if (dialog.DoModal() != IDOK) return 0;
  path = name;
  return wantFilterIndex ? (int)dialog.m_ofn.nFilterIndex : 1;
}

// Empty or null text is refused before the clipboard is opened, so its earlier content stays. The
// bytes stored are UTF-16 whatever the format says.
int CopyToClipboard(UINT format, LPCWSTR text) {
  if (!text || !*text) return 0;
  // The clipboard is opened for a window of ours, so that emptying it makes
  // that window the owner and the data is accepted.
  HWND owner = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!owner || !::OpenClipboard(owner)) {
    if (owner) ::DestroyWindow(owner);
    return 0;
  }
  ::EmptyClipboard();
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  int done = 0;
  if (memory) {
    if (void* p = ::GlobalLock(memory)) {
      // The terminator is not copied; GMEM_ZEROINIT has already put it there.
      memcpy(p, text, bytes - sizeof(wchar_t));
      ::GlobalUnlock(memory);
      done = ::SetClipboardData(format, memory) != nullptr;
    }
    // After a successful SetClipboardData the memory belongs to the system and must not be freed
    // here.
    if (!done) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  ::DestroyWindow(owner);
  return done;
}

// Lists one folder only. The trailing backslash is added so that both spellings of a folder give
// equal full paths for the duplicate check. The answer is 1 even when nothing matches.
int GetFileList(Qz_WStrList& list, CString folder, CString pattern) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
  Qz_WStrList names;
  Qz_Dir::GetList(folder, names, pattern);
  for (int i = 0; i < names.GetCount(); ++i) {
    const Qz_WString full = Qz_WString((LPCWSTR)folder) + names.GetItemNN(i);
    if (list.Find(full, 1) < 0) list.Add(full);
  }
  return 1;
}

// The unnamed int only selects this overload, which searches the whole tree. It returns the list's
// full count, earlier entries included: a list of 4 that gains 1 gives 5.
int GetFileList(Qz_WStrList& list, CString folder, CString extensions, int) {
  std::vector<wstr> exts;
  wstr all = (LPCWSTR)extensions;
  size_t from = 0;
  // Leading dots and stars go, so .xml;*.js becomes xml and js. An entry of *.* is stripped to
  // nothing, and with no entries left every file is taken.
  while (from <= all.size() && !all.empty()) {
    size_t to = all.find(L';', from);
    wstr e = all.substr(from, to == wstr::npos ? wstr::npos : to - from);
    while (!e.empty() && (e[0] == L'.' || e[0] == L'*')) e.erase(0, 1);
    if (!e.empty()) exts.push_back(e);
    if (to == wstr::npos) break;
    from = to + 1;
  }
  wstr root = (LPCWSTR)folder;
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  WalkExtensions(list, root, exts);
  return list.GetCount();
}

// Adds the matching files of the folders below the given one, but not its own. Deeper files come
// first, as the recursion runs before GetFileList. One folder that cannot be opened makes the
// answer 0, yet the walk goes on.
int GetDirList(Qz_WStrList& list, CString& folder, CString pattern) {
  wstr root = (LPCWSTR)folder;
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((root + L"\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int ok = 1;
  do {
    if (!IsFolderEntry(fd) || IsLink(fd)) continue;
    CString sub = (root + L"\\" + fd.cFileName).c_str();
    ok &= GetDirList(list, sub, pattern);
    GetFileList(list, sub, pattern);
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  return ok;
}

// Rewrites path in place. An empty path becomes the base, and one with a drive ignores it.
// Otherwise the base's file name is dropped: C:\proj\forms\main.xml and ..\img\a.png start from
// proj, forms, lose forms, gain img and give C:\proj\img\a.png.
void GetAbsPath(Qz_WString& path, const Qz_WString& base) {
  const wstr b = Normalise(base);
  if (path.IsEmpty()) {
    path = b.c_str();
    return;
  }
  const wstr p = Normalise(path);
  const Parts pp = Split(p);
  if (!pp.drive.empty()) {
    path = p.c_str();
    return;
  }
  const Parts bp = Split(b);
  std::vector<wstr> parts;
  for (const wstr& c : Components(bp.folder))
    if (!c.empty()) parts.push_back(c);
  for (const wstr& c : Components(pp.folder)) {
    if (c == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != L".") {
      parts.push_back(c);
    }
  }
  // With no folders left this backslash is the whole folder, and none is added below:
  // ..\..\..\a.png against C:\proj\main.xml gives C:\a.png.
  wstr combined = L"\\";
  for (size_t i = 0; i < parts.size(); ++i) combined += (i ? L"\\" : L"") + parts[i];
  const bool looksLikeFile = combined.size() >= 4 && combined[combined.size() - 4] == L'.';
  if (!looksLikeFile && combined.back() != L'\\') combined += L'\\';
  path = (bp.drive + combined + pp.name).c_str();
}

int GetRelPath(const Qz_WString& baseIn, Qz_WString& pathIn, Qz_WString& result) {
  wstr path = pathIn.GetString();
  if (!Qz_Dir::Is_FullPath(path.c_str())) {
    size_t i = 0;
    while (i < path.size() && (path[i] == L'.' || path[i] == L'/' || path[i] == L'\\')) ++i;
    result = path.substr(i).c_str();
    return 0;
  }
  if (StartsWithNoCase(path, L"file://")) path.erase(0, 7);
  const wstr base = baseIn.GetString();
  // Windows paths: letter case does not matter.
  auto same = [](wchar_t a, wchar_t b) { return towlower(a) == towlower(b); };
  if (base.empty() || path.empty() || !same(base[0], path[0])) return -2;
  long n = 0;
  while (n < (long)base.size() && n < (long)path.size() && same(base[n], path[n])) ++n;
  if (n >= (long)base.size() || (base[n] != L'\\' && base[n] != L'/')) {
    const size_t back = n > 0 ? base.rfind(L'\\', n - 1) : wstr::npos;
    const size_t fwd = n > 0 ? base.rfind(L'/', n - 1) : wstr::npos;
    n = back != wstr::npos ? (long)back : fwd != wstr::npos ? (long)fwd : -1;
  }
  wstr b = n > 0 ? base.substr(n) : base, p = n > 0 ? path.substr(n) : path;
  const size_t firstSlash = base.find(L'/'), firstBack = base.find(L'\\');
  const bool forward = firstSlash != wstr::npos && firstSlash > 0 && (firstBack == wstr::npos || firstSlash < firstBack);
  const wchar_t s = forward ? L'/' : L'\\', other = forward ? L'\\' : L'/';
  for (wchar_t& c : b)
    if (c == other) c = s;
  for (wchar_t& c : p)
    if (c == other) c = s;
  long k = 0;
  for (wchar_t c : b) k += c == s;
  wstr r;
  for (long i = 0; i < k - 1; ++i) r += (i ? wstr(1, s) : wstr()) + L"..";
  if (!p.empty() && !(!r.empty() && r.back() == s) && p[0] != s) r += s;
  r += p;
  if (!r.empty() && r[0] == L'\\') r.erase(0, 1);
  result = r.c_str();
  return 0;
}

// The codes are compared as unsigned, because these values are negative when held in a long.
Qz_WString GetInetErrorString(long hresult) {
  static const struct {
    unsigned long code;
    const wchar_t* text;
  } rows[] = {
      {0x800C0002, L"The URL could not be parsed."},
      {0x800C0003, L"No Internet session was established."},
      {0x800C0004, L"The attempt to connect to the Internet has failed."},
      {0x800C0005, L"File not found.\nThe file could not be found at the specified URL.\nPlease make sure the URL is correct."},
      {0x800C0006, L"File not found.\nThe file could not be found at the specified URL.\nPlease make sure the URL is correct."},
      {0x800C0007, L"An Internet connection was established, but the data cannot be retrieved."},
      {0x800C0008, L"The download has failed (the connection was interrupted)."},
      {0x800C0009, L"Authentication is needed to access the object."},
      {0x800C000A, L"The object is not in one of the acceptable MIME types."},
      {0x800C000B, L"The Internet connection has timed out."},
      {0x800C000C, L"The request was invalid."},
      {0x800C000D, L"The protocol is not known and no pluggable protocols have been entered that match."},
      {0x800C000E, L"A security problem was encountered."},
      {0x800C000F, L"The object could not be loaded."},
      {0x800C0010, L"CoCreateInstance failed."},
      {0x800C0011, L"Use the default action."},
      {0x800C0013, L"The requested option is unknown."},
      {0x800C0014, L"The request is being redirected."},
      {0x800C0015, L"The request is being redirected to a directory."},
      {0x800C0016, L"The requested resource could not be locked."},
      {0x800C0100, L"The component download was declined by the user."},
      {0x800C0200, L"The binding has already been completed and the result has been dispatched, so your abort call has been canceled."},
      {0x800C0300, L"The exact version requested by a component download cannot be found."},
  };
  for (const auto& r : rows)
    if (r.code == (unsigned long)hresult) return Qz_WString(r.text);
  return Qz_WString(L"Unknown Error!");
}

void MsgBox(UINT stringId, ...) {
  va_list args;
  va_start(args, stringId);
  ShowBox(MB_OK, stringId, args);
  va_end(args);
}

int ConfirmMsgBox(UINT type, UINT stringId, ...) {
  va_list args;
  va_start(args, stringId);
  const int answer = ShowBox(type, stringId, args);
  va_end(args);
  return answer;
}

int IsEditWnd(CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return 0;
  // Room for five characters, one more than Edit has, so a longer class name is cut but never
  // mistaken for it: RichEdit20W arrives as RichE.
  wchar_t cls[6] = {};
  ::GetClassNameW(window->GetSafeHwnd(), cls, 6);
  return _wcsicmp(cls, L"Edit") == 0 ? 1 : 0;
}

BOOL Is_Win2000_SP1_or_Later() {
  OSVERSIONINFOEXW v;
  if (!Version(v)) return FALSE;
  return v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && (v.dwMinorVersion >= 1 || v.wServicePackMajor >= 1));
}

// On 5.0 only the workstation product counts; from 5.1 on the product type no longer matters.
BOOL Is_Win2000_ProfessionalXP() {
  OSVERSIONINFOEXW v;
  if (!Version(v)) return FALSE;
  return v.dwMajorVersion > 5 ||
         (v.dwMajorVersion == 5 && (v.dwMinorVersion >= 1 || v.wProductType == VER_NT_WORKSTATION));
}

BOOL Is_Terminal_Services() {
  OSVERSIONINFOEXW v;
  if (!Version(v)) return FALSE;
  return v.dwMajorVersion >= 5 && ((v.wSuiteMask & VER_SUITE_TERMINAL) || ::GetSystemMetrics(SM_REMOTESESSION));
}
