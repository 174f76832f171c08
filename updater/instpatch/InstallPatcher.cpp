// The install patcher's work, file by file.
#include "InstallPatcher.h"

#include <qz/QzClassLib.h>

#include <cstring>

namespace {

const char kPlaceholder[] = "%INSTALLDIR%";

enum Outcome { kSkipped, kPatched, kWriteFailed };

Outcome PatchFile(const Qz_AString& folder, const Qz_AString& file) {
  if (file.IsEmpty()) return kSkipped;
  Qz_WString path(file.GetString(), file.GetLength(), CP_ACP);
  // Nobody else may change the file while it is read.
  HANDLE h = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kSkipped;
  LARGE_INTEGER size{};
  Qz_AString text;
  bool read = GetFileSizeEx(h, &size) && size.QuadPart < 0x40000000;
  if (read && size.QuadPart > 0) {
    char* buffer = text.GetBuffer((int)size.QuadPart);
    DWORD got = 0;
    read = buffer && ReadFile(h, buffer, (DWORD)size.QuadPart, &got, nullptr) && got == (DWORD)size.QuadPart;
    // Text with a zero byte (UTF-16) is not the patcher's: writing back what
    // comes before the zero would cut it.
    if (read && memchr(buffer, 0, got)) read = false;
    text.ReleaseBuffer(read ? (int)got : 0);
  }
  CloseHandle(h);
  if (!read) return kSkipped;
  text.Replace(kPlaceholder, folder);
  Qz_Buffer bytes;
  bytes.Set(text.GetString(), text.GetLength());
  return Qz_File::WriteFile(path, bytes) < 0 ? kWriteFailed : kPatched;
}

}  // namespace

int PatchInstallFolder(const char* args) {
  Qz_AStrList items;
  items.Parse(args ? args : "", " ", 0, /*merge*/ 0, /*quotes*/ 1, /*dropQuotes*/ 1, /*dropDelim*/ 1, 0);
  if (items.Count() < 2) return 0;
  const Qz_AString folder = items.GetItemNN(0);
  int failed = 0;
  for (int i = 1; i < items.Count(); ++i)
    if (PatchFile(folder, items.GetItemNN(i)) == kWriteFailed) ++failed;
  return failed ? 1 : 0;
}

const char* ArgumentsAfterProgram(const char* line) {
  if (!line) return "";
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}
