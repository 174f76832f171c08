// Plain text of the SourceSafe adaptor.
#include <winsock2.h>

#include "VssText.h"
#include "ScmPaths.h"

#include <oleauto.h>

#include <vector>

// With the working folder C:\work, C:\work\src\a.c becomes $/src/a.c. A path outside the folder
// gives an empty string, which callers must test for.
CString VssMapToWorkingFolder(LPCWSTR path, LPCWSTR workingFolder) {
  CString folder = ScmWithoutBackslash(workingFolder);
  if (folder.IsEmpty() || !ScmIsUnderFolder(path, folder)) return CString();
  CString rest = ScmRelativePath(path, folder);
  rest.Replace(L'\\', L'/');
  return L"$/" + rest;
}

CString VssUserIniPath(LPCWSTR srcSafeIni, LPCWSTR user) {
  CString ini = srcSafeIni ? srcSafeIni : L"";
  int slash = ini.ReverseFind(L'\\');
  return ini.Left(slash + 1) + L"users\\" + user + L"\\ss.ini";
}

// The name is narrow and the format wide, hence %hs; the host PC1 gives "Dir (PC1)".
CString VssHostKey(const char* hostName) {
  CString key;
  key.Format(L"Dir (%hs)", hostName ? hostName : "");
  return key;
}

BOOL VssHostName(CStringA* name) {
  char host[260] = {};
  if (gethostname(host, 259) != 0) {
    // Starts Winsock only if the process has not done so yet, then asks again. Any other error is
    // final.
    if (WSAGetLastError() != WSANOTINITIALISED) return FALSE;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return FALSE;
    if (gethostname(host, 259) != 0) return FALSE;
  }
  *name = host;
  return TRUE;
}

namespace {

// The section names of the file, each ending in a zero.
std::vector<wchar_t> SectionNames(LPCWSTR file) {
  std::vector<wchar_t> names(8000);
  for (;;) {
    DWORD n = GetPrivateProfileSectionNamesW(names.data(), (DWORD)names.size(), file);
    // A return of size minus 2 means the names were cut off, so the buffer is doubled and read
    // again. Otherwise n + 1 characters are kept: the names and the extra zero that ends the
    // caller's walk.
    if (n != names.size() - 2) {
      names.resize(n + 1);
      return names;
    }
    names.assign(names.size() * 2, 0);
  }
}

}  // namespace

// A section whose directory is the folder itself wins at once; otherwise the longest section name
// among the enclosing directories is used.
BOOL VssFindSpecInIni(LPCWSTR path, BOOL isFolder, LPCWSTR userIni, LPCWSTR hostKey, CString* spec) {
  CString full = ScmWithoutBackslash(path);
  CString folder = isFolder ? full : ScmFolderPart(full);
  CString file = isFolder ? CString() : ScmNamePart(full);
  std::vector<wchar_t> names = SectionNames(userIni);
  CString best, bestValue;
  for (const wchar_t* section = names.data(); *section; section += wcslen(section) + 1) {
    wchar_t value[4096] = {};
    GetPrivateProfileStringW(section, hostKey, L"", value, 4096, userIni);
    CString dir = ScmWithoutBackslash(value);
    // Sections without an entry for this host give an empty value and are skipped.
    if (dir.IsEmpty()) continue;
    if (dir.CompareNoCase(folder) == 0) {
      *spec = section;
      if (!file.IsEmpty()) *spec += (spec->Right(1) == L"/" ? L"" : L"/") + file;
      return TRUE;
    }
    if (ScmIsUnderFolder(folder, dir) && wcslen(section) > (size_t)best.GetLength()) {
      best = section;
      bestValue = dir;
    }
  }
  if (best.IsEmpty()) return FALSE;
  // With $/proj mapped to C:\work, C:\work\src\a.c leaves \src\a.c and gives $/proj/src/a.c. The
  // next test avoids a double slash when the section is $/ itself.
  CString rest = full.Mid(bestValue.GetLength());
  rest.Replace(L'\\', L'/');
  if (best.Right(1) == L"/" && rest.Left(1) == L"/") rest = rest.Mid(1);
  *spec = best + rest;
  return TRUE;
}

namespace {

BOOL SystemTimeOf(double date, SYSTEMTIME* time) { return VariantTimeToSystemTime(date, time); }

}  // namespace

// Year first and zero-padded, so that VssHistoryKeeps can compare days as plain text.
CString VssDayText(double date) {
  SYSTEMTIME time;
  wchar_t day[64];
  if (!SystemTimeOf(date, &time) || !GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, L"yyyy/MM/dd", day, 64))
    return CString();
  return day;
}

CString FormatVssDate(double date) {
  SYSTEMTIME time;
  wchar_t clock[64];
  CString day = VssDayText(date);
  if (day.IsEmpty() || !SystemTimeOf(date, &time) ||
      !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, L"HH':'mm':'ss", clock, 64))
    return L"Format error";
  CString text;
  text.Format(L"%s %s", (LPCWSTR)day, clock);
  return text;
}

CString VssStatusRecord(const CString fields[kVssStatusFields]) {
  CString record = fields[0];
  for (int i = 1; i < kVssStatusFields; ++i) record += L"#" + fields[i];
  return record;
}

// Sets the state that FillRecord builds on: "?" stays wherever a value can't be read.
void VssDefaultFields(CString fields[kVssStatusFields], LPCWSTR localPath, LPCWSTR spec) {
  fields[0] = localPath;
  fields[1] = spec;
  fields[2] = L"File";
  fields[3] = L"False";
  for (int i = 4; i < kVssStatusFields; ++i) fields[i] = L"?";
}

BOOL VssHistoryKeeps(const VssHistoryFilter& filter, LPCWSTR user, double date, LPCWSTR label, BOOL labelKnown) {
  if (!filter.user.IsEmpty() && filter.user.CompareNoCase(user) != 0) return FALSE;
  // The range applies only when both ends are given, and both days are included.
  if (!filter.from.IsEmpty() && !filter.to.IsEmpty()) {
    CString day = VssDayText(date);
    if (day < filter.from || day > filter.to) return FALSE;
  }
  // If the label could not be read, neither label test applies and the version stays.
  if (labelKnown) {
    BOOL labelled = label && *label;
    if (!filter.includeLabels && labelled) return FALSE;
    if (filter.labelsOnly && !labelled) return FALSE;
  }
  return TRUE;
}
