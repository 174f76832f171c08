/*
 * Names the temporary copies that runs with execution variables use, records their paths as
 * registry values and later deletes the files and values again. The naming and the check are two
 * halves of one pattern: what NxdChooseTempVarPath builds, NxdIsTempVarCopy must recognise, or
 * DeleteAll leaves the file on disk while still dropping its value. The launch functions are
 * separate and work in two steps, the argument text first and then the full command line around
 * it, with quoted values going through QuoteValue.
 */
#include "NxdExecuteVarFiles.h"

#include <qz/QzFile.h>
#include <qz/QzVariant.h>
#include <qzwqinfo/Registry.h>

#include <vector>

const wchar_t kNxdExecuteVarKey[] = L"Software\\Orvantek\\Nxd320U\\Settings\\Execute_Var";

namespace {

const wchar_t kTempVarMark[] = L"_TempVar";
const int kMaxCopyNumber = 100000;
// Value names are read with room for this many characters.
const DWORD kValueNameRoom = 520;

BOOL IsPresent(LPCWSTR path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

BOOL IsPlainFile(LPCWSTR path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\..." or "\\server\share\...".
BOOL IsFullPath(const CString& path) {
  // The slash after the colon is required because "C:x" is relative to the current folder of that
  // drive.
  if (path.GetLength() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return TRUE;
  return path.GetLength() >= 3 && path[0] == L'\\' && path[1] == L'\\';
}

CString CanonicalPath(const CString& path) {
  wchar_t buffer[MAX_PATH * 2] = {0};
  const DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, buffer, nullptr);
  // When the buffer is too small the call returns the size it needs, so such a path gives an empty
  // string, not a cut one.
  return n > 0 && n < MAX_PATH * 2 ? CString(buffer) : CString();
}

BOOL AllDigits(const CString& text) {
  if (text.IsEmpty()) return FALSE;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < L'0' || text[i] > L'9') return FALSE;
  return TRUE;
}

// A value quoted for the command line: refused when it holds '"'; trailing
// backslashes are doubled so that the closing quote stays a quote.
int QuoteValue(LPCWSTR value, CString& quoted) {
  CString text(value ? value : L"");
  if (text.Find(L'"') >= 0) return 0;
  int trailing = 0;
  while (trailing < text.GetLength() && text[text.GetLength() - 1 - trailing] == L'\\') ++trailing;
  for (int i = 0; i < trailing; ++i) text += L'\\';
  quoted = L"\"" + text + L"\"";
  return 1;
}

BOOL HasValue(CRegistry& key, LPCWSTR name) {
  // Null buffers ask only whether the value exists, whatever its type or size.
  return ::RegQueryValueExW(key.GetKey(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

CString NxdChooseTempVarPath(LPCWSTR file) {
  Qz_Path path(file);
  const CString title(path.GetFileTitle().GetString());
  if (title.IsEmpty()) return CString();
  for (int n = 0; n < kMaxCopyNumber; ++n) {
    CString copyTitle;
    copyTitle.Format(L"~%s_TempVar%d", (LPCWSTR)title, n);
    Qz_Path copy(file);
    copy.SetFileTitle(copyTitle);
    CString candidate(copy.GetFullPath().GetString());
    // A folder of that name counts as taken too.
    if (!IsPresent(candidate)) return candidate;
  }
  return CString();
}

BOOL NxdIsTempVarCopy(LPCWSTR path) {
  const CString given(path ? path : L"");
  // Tested on the path as given, because CanonicalPath would turn a relative one into a full path
  // under the current folder.
  if (!IsFullPath(given)) return FALSE;
  const CString full = CanonicalPath(given);
  if (full.IsEmpty() || !IsPlainFile(full)) return FALSE;
  const int slash = full.ReverseFind(L'\\');
  const CString folder = full.Left(slash + 1);
  const CString name = full.Mid(slash + 1);
  const int dot = name.ReverseFind(L'.');
  const CString title = dot >= 0 ? name.Left(dot) : name;
  const CString extension = dot >= 0 ? name.Mid(dot) : CString();
  if (title.GetLength() < 2 || title[0] != L'~') return FALSE;
  // For "~order_TempVar12" the mark is at 6, the tail is "_TempVar12" and the source title is the
  // 5 characters "order". The last underscore is the right one even when the title has its own. A
  // mark of 1 or less means no underscore or an empty source title.
  const int mark = title.ReverseFind(L'_');
  if (mark <= 1) return FALSE;
  const CString tail = title.Mid(mark);
  const int markLength = (int)wcslen(kTempVarMark);
  if (tail.Left(markLength) != kTempVarMark || !AllDigits(tail.Mid(markLength))) return FALSE;
  // The file the copy was made from lies beside it.
  return IsPlainFile(folder + title.Mid(1, mark - 1) + extension);
}

int NxdExecuteVarFiles::Record(LPCWSTR prefix, LPCWSTR path) {
  CRegistry key;
  if (!key.CreateKey(CRegistry::currentUser, m_strKey)) return 0;
  const CString base = CString(prefix) + CString(Qz_DateTime::GetTickCount().ToString().GetString());
  CString name = base;
  for (int n = 1; HasValue(key, name); ++n) name.Format(L"%s_%d", (LPCWSTR)base, n);
  return key.SetValue(name, path) ? 1 : 0;
}

int NxdExecuteVarFiles::DeleteAll() {
  CRegistry key;
  if (!key.OpenKey(CRegistry::currentUser, m_strKey)) return 0;
  // The names first: removing values while enumerating would skip some.
  std::vector<CString> names;
  wchar_t name[kValueNameRoom + 1] = {0};
  for (DWORD i = 0; key.GetEnumValue(i, name, kValueNameRoom); ++i) names.push_back(name);
  int deleted = 0;
  for (const CString& value : names) {
    CString path;
    // The check runs before the delete, so a recorded path that is not a copy never reaches
    // Qz_File::Delete. The value is removed in every case, so the count can be lower than the
    // number of values.
    if (key.GetValue(value, path) && NxdIsTempVarCopy(path) && Qz_File::Delete(path)) ++deleted;
    key.DeleteValue(value);
  }
  key.CloseKey();
  return deleted;
}

int NxdBuildLaunchArguments(LPCWSTR name, LPCWSTR startXml, int width, int height, CString& arguments) {
  CString quotedName, quotedPath;
  if (!QuoteValue(name, quotedName) || !QuoteValue(startXml, quotedPath)) return 0;
  arguments.Format(L"-k %s -x %s -Wd %d -Ht %d ", (LPCWSTR)quotedName, (LPCWSTR)quotedPath, width, height);
  return 1;
}

int NxdBuildLaunchCommandLine(const CString& arguments, HWND mainWindow, LPCWSTR componentFolder, CString& line) {
  CString result;
  // Window handles have only 32 significant bits, also in 64-bit programs, so the cast to int
  // loses nothing.
  result.Format(L"%s -Q %d", (LPCWSTR)arguments, (int)(INT_PTR)mainWindow);
  if (componentFolder && *componentFolder) {
    CString quoted;
    if (!QuoteValue(componentFolder, quoted)) return 0;
    result += L" -C " + quoted;
  }
  // Set last, so line stays unchanged when the folder is refused.
  line = result;
  return 1;
}
