// Path helpers of the adaptors.
#include "ScmPaths.h"

#include <string>
#include <vector>

// Tests and splits paths, reads and writes whole files, and converts between bytes and text. The
// splitting and joining functions work on the text alone, while the existence tests ask the file
// system. Both readers load the file's bytes first and leave decoding to ScmTextOfBytes, which
// chooses the code page. The folders answered by ScmHostProgramFolder and ScmWorkFolder end in a
// backslash unless empty, so a name can be appended directly.
BOOL ScmFileExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL ScmFolderExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString ScmWithBackslash(LPCWSTR text) {
  CString result = text ? text : L"";
  if (!result.IsEmpty() && result[result.GetLength() - 1] != L'\\') result += L'\\';
  return result;
}

CString ScmWithoutBackslash(LPCWSTR text) {
  CString result = text ? text : L"";
  if (!result.IsEmpty() && result[result.GetLength() - 1] == L'\\') result.Truncate(result.GetLength() - 1);
  return result;
}

static BOOL IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

BOOL ScmIsUnderFolder(LPCWSTR path, LPCWSTR folder) {
  CString base = ScmWithoutBackslash(folder);
  if (base.IsEmpty() || !path) return FALSE;
  CString text = path;
  int n = base.GetLength();
  if (text.GetLength() < n || text.Left(n).CompareNoCase(base) != 0) return FALSE;
  // The next character must end the folder's name: C:\Project2 is not under C:\Proj, although the
  // text starts alike. The folder itself counts as under it.
  return text.GetLength() == n || IsSeparator(text[n]);
}

CString ScmRelativePath(LPCWSTR path, LPCWSTR folder) {
  CString text = path ? path : L"";
  // C:\Proj\a\b.xml with folder C:\Proj leaves \a\b.xml, then a\b.xml; the folder itself gives an
  // empty text.
  if (ScmIsUnderFolder(path, folder)) text = text.Mid(ScmWithoutBackslash(folder).GetLength());
  if (!text.IsEmpty() && text[0] == L'\\') text = text.Mid(1);
  return text;
}

CString ScmJoinPath(LPCWSTR folder, LPCWSTR relative) {
  CString result = ScmWithBackslash(folder);
  result += relative ? relative : L"";
  return result;
}

static int LastSeparator(const CString& text) {
  int backslash = text.ReverseFind(L'\\'), slash = text.ReverseFind(L'/');
  return backslash > slash ? backslash : slash;
}

CString ScmFolderPart(LPCWSTR path) {
  CString text = path ? path : L"";
  int at = LastSeparator(text);
  return at < 0 ? CString() : text.Left(at);
}

CString ScmNamePart(LPCWSTR path) {
  CString text = path ? path : L"";
  // Without a separator LastSeparator answers -1, so Mid(0) gives the whole text.
  return text.Mid(LastSeparator(text) + 1);
}

namespace {

BOOL ReadFileBytes(LPCWSTR path, std::string& bytes, DWORD* error) {
  // Lets a caller tell an empty file (0) from one that could not be opened, as both give an empty
  // text.
  if (error) *error = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return FALSE;
  }
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return TRUE;
}

CString Decoded(UINT codePage, DWORD flags, const char* bytes, int length, BOOL* valid) {
  CString text;
  *valid = TRUE;
  // MultiByteToWideChar refuses a length of 0, so an empty input is answered here as valid.
  if (length <= 0) return text;
  int n = MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
  if (n <= 0) {
    *valid = FALSE;
    return text;
  }
  MultiByteToWideChar(codePage, flags, bytes, length, text.GetBuffer(n), n);
  text.ReleaseBuffer(n);
  return text;
}

}  // namespace

CString ScmTextOfBytes(const char* bytes, size_t length, int encoding) {
  BOOL valid = TRUE;
  if (encoding == SCM_TEXT_CP949) return Decoded(949, 0, bytes, (int)length, &valid);
  if (encoding != SCM_TEXT_UTF8_OR_ANSI) return Decoded(CP_ACP, 0, bytes, (int)length, &valid);
  // Older lines may be in the ANSI code page and newer ones in UTF-8, so each
  // line is read on its own: UTF-8 when it is valid UTF-8, else ANSI.
  CString text;
  size_t start = 0;
  while (start < length) {
    const void* found = memchr(bytes + start, '\n', length - start);
    size_t end = found ? (size_t)((const char*)found - bytes) + 1 : length;
    // The flag makes a bad sequence fail instead of being replaced, which triggers the ANSI
    // reading. The byte of a line feed never occurs inside a longer UTF-8 sequence, so no
    // character is cut.
    CString line = Decoded(CP_UTF8, MB_ERR_INVALID_CHARS, bytes + start, (int)(end - start), &valid);
    if (!valid) line = Decoded(CP_ACP, 0, bytes + start, (int)(end - start), &valid);
    text += line;
    start = end;
  }
  return text;
}

BOOL ScmUtf8OfText(LPCWSTR text, std::string& bytes) {
  bytes.clear();
  int length = text ? (int)wcslen(text) : 0;
  if (!length) return TRUE;
  // The first call only measures. An unpaired surrogate makes it answer 0, so such a text is
  // refused instead of being changed.
  int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return FALSE;
  bytes.assign(n, '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, &bytes[0], n, nullptr, nullptr);
  return TRUE;
}

BOOL ScmCommentCanBeWritten(LPCWSTR comment, LPCWSTR refusal, CString* message, void (*show)(LPCWSTR text)) {
  std::string bytes;
  if (ScmUtf8OfText(comment, bytes)) return TRUE;
  // Appended, so that text already in message stays.
  if (message) *message += refusal;
  if (show) show(refusal);
  return FALSE;
}

CString ScmReadAnsiFile(LPCWSTR path, DWORD* error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return CString();
  return ScmTextOfBytes(bytes.data(), bytes.size(), SCM_TEXT_ANSI);
}

CString ScmReadUtf8OrAnsiFile(LPCWSTR path, DWORD* error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return CString();
  return ScmTextOfBytes(bytes.data(), bytes.size(), SCM_TEXT_UTF8_OR_ANSI);
}

BOOL ScmWriteFileBytes(LPCWSTR path, const char* bytes, size_t length) {
  // CREATE_ALWAYS empties an existing file at once, so its old content is gone even when the write
  // then fails.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes, (DWORD)length, &written, nullptr) && written == length;
  CloseHandle(file);
  return ok;
}

CString ScmHostProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), (DWORD)buffer.size());
    if (n == 0) return CString();
    // A cut path answers the full buffer size, so only a smaller n is complete; 260 characters
    // grow to 520, then 1040.
    if (n < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  CString folder = ScmFolderPart(buffer.data());
  return ScmWithBackslash(folder);
}

CString ScmWorkFolder(LPCWSTR name, BOOL create) {
  CString folder = ScmHostProgramFolder() + name;
  // The path is answered whether or not the folder exists; CreateDirectoryW makes only the last
  // level.
  if (create && !ScmFolderExists(folder)) CreateDirectoryW(folder, nullptr);
  return ScmWithBackslash(folder);
}
