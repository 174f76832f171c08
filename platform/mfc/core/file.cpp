// CFile over a system file handle, CStdioFile over a runtime stream.
#include "layer_internal.h"

#include <errno.h>
#include <io.h>
#include <share.h>
#include <stdlib.h>
#include <algorithm>

// Wraps files in two ways: CFile works directly on a system handle, and CStdioFile on a buffered
// runtime stream whose underlying handle it also keeps in m_hFile. Open fills the caller's
// CFileException if one is passed; otherwise the failure goes to the thread's last-error record,
// as it does for the other operations that report one. Nothing is thrown, so callers must check
// return values. m_bCloseOnDelete marks ownership: it is set by a successful Open, and only then
// does the destructor close the file. Close and Abort reset the object so that it can be opened
// again.
const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// A failure is reported in one place only: a caller that supplies error gets the details there,
// and the thread's last record is left as it was.
void FillError(CFileException* error, LONG osError, LPCWSTR name) {
  int cause = CFileException::OsErrorToException(osError);
  if (error) {
    error->m_cause = cause;
    error->m_lOsError = osError;
    error->m_strFileName = name;
  } else {
    AfxThrowFileException(cause, osError, name);
  }
}

CString FullPath(LPCWSTR name) {
  WCHAR buffer[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(name, MAX_PATH * 2, buffer, nullptr);
  // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small. In
  // both cases the name is used as given, and the open call decides whether it works.
  return (n && n < MAX_PATH * 2) ? CString(buffer) : CString(name);
}

}  // namespace

// ---------------------------------------------------------------- CFile

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Borrows the handle: the destructor leaves it open, although an explicit Close or Abort does
// close it.
CFile::CFile(HANDLE file) : m_hFile(file), m_bCloseOnDelete(FALSE) {}

// A constructor can't return a result, so a failed open shows only in m_hFile staying hFileNull
// and in the thread's last record.
CFile::CFile(LPCWSTR fileName, UINT openFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  Open(fileName, openFlags, nullptr);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Close();
}

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  // The current file is closed before the arguments are checked, so a failed Open leaves the
  // object with no file rather than with the old one.
  if (m_hFile != hFileNull) Close();
  if (!fileName || !*fileName) {
    FillError(error, ERROR_INVALID_NAME, fileName ? fileName : L"");
    return FALSE;
  }
  DWORD access = 0;
  // The low two bits hold one access mode, not separate flags. The value 3 matches none of them
  // and is refused as an invalid parameter.
  switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: FillError(error, ERROR_INVALID_PARAMETER, fileName); return FALSE;
  }
  DWORD share = 0;
  // The flags say what others are denied, while the system wants what they are allowed, so the
  // sense is reversed: denying write leaves FILE_SHARE_READ.
  switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // exclusive
  }
  DWORD creation = OPEN_EXISTING;
  // Without modeCreate the file must already exist. With it, a missing file is created, and an
  // existing one is emptied unless modeNoTruncate is also given.
  if (openFlags & modeCreate) creation = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (openFlags & osNoBuffer) attributes |= FILE_FLAG_NO_BUFFERING;
  if (openFlags & osWriteThrough) attributes |= FILE_FLAG_WRITE_THROUGH;
  if (openFlags & osRandomAccess) attributes |= FILE_FLAG_RANDOM_ACCESS;
  if (openFlags & osSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
  // Child processes can inherit the handle by default; modeNoInherit turns that off.
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};

  CString path = FullPath(fileName);
  HANDLE h = CreateFileW(path, access, share, &sa, creation, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    FillError(error, (LONG)GetLastError(), path);
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  m_strFileName = path;
  return TRUE;
}

// A short count, including 0 at the end of the file, is returned without a record. A failed read
// also returns 0 but leaves a record, so that is what tells the two apart.
UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  DWORD read = 0;
  if (!buffer || !ReadFile(m_hFile, buffer, count, &read, nullptr)) {
    AfxThrowFileException(CFileException::OsErrorToException((LONG)GetLastError()), (LONG)GetLastError(),
                          m_strFileName);
    return 0;
  }
  return read;
}

BOOL CFile::Write(const void* buffer, UINT count) {
  if (count == 0) return TRUE;
  DWORD written = 0;
  if (!buffer || !WriteFile(m_hFile, buffer, count, &written, nullptr)) {
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFileName);
    return FALSE;
  }
  // The system call can succeed with fewer bytes than asked for. That is treated as a full disk,
  // and the bytes already written stay in the file.
  if (written != count) {
    AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
    return FALSE;
  }
  return TRUE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  // Any origin other than end or current is taken as the beginning.
  DWORD method = from == end ? FILE_END : (from == current ? FILE_CURRENT : FILE_BEGIN);
  if (!SetFilePointerEx(m_hFile, distance, &position, method)) {
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::badSeek, err, m_strFileName);
    return (ULONGLONG)-1;
  }
  return (ULONGLONG)position.QuadPart;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) {
    AfxThrowFileException(CFileException::invalidFile, (LONG)GetLastError(), m_strFileName);
    return 0;
  }
  return (ULONGLONG)size.QuadPart;
}

// SetEndOfFile cuts or extends the file at the current pointer, so the pointer has to move to the
// new length first and be put back afterwards.
BOOL CFile::SetLength(ULONGLONG length) {
  ULONGLONG position = GetPosition();
  if (Seek((LONGLONG)length, begin) == (ULONGLONG)-1) return FALSE;
  BOOL ok = SetEndOfFile(m_hFile);
  if (!ok) AfxThrowFileException(CFileException::hardIO, (LONG)GetLastError(), m_strFileName);
  // The old position is restored only if it still lies inside the file: after a cut to 100 bytes,
  // position 250 becomes 100, while 40 stays 40.
  Seek((LONGLONG)(position < length ? position : length), begin);
  return ok;
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero = {}, position;
  // Moving by zero from the current place reads the position without changing it. Unlike Seek, a
  // failure here returns -1 without leaving a record.
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) return (ULONGLONG)-1;
  return (ULONGLONG)position.QuadPart;
}

BOOL CFile::Flush() {
  if (m_hFile == hFileNull) return TRUE;
  if (!FlushFileBuffers(m_hFile)) {
    AfxThrowFileException(CFileException::hardIO, (LONG)GetLastError(), m_strFileName);
    return FALSE;
  }
  return TRUE;
}

// The failure is recorded before the name is emptied, so the record can still name the file. The
// members are reset even then, and a second Close does nothing.
void CFile::Close() {
  if (m_hFile != hFileNull && !CloseHandle(m_hFile))
    AfxThrowFileException(CFileException::hardIO, (LONG)GetLastError(), m_strFileName);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

// Closes like Close but ignores a failure, leaving the thread's last record untouched.
void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const {
  // ReverseFind gives -1 when a separator is absent, so a bare name starts at index 0. For
  // "C:\data\a.txt" the last slash is at 7 and the name starts at 8.
  int slash = std::max(m_strFileName.ReverseFind(L'\\'), m_strFileName.ReverseFind(L'/'));
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  // Only the last extension is dropped: "a.tar.gz" gives "a.tar". A name that starts with its only
  // dot gives an empty title.
  return dot >= 0 ? name.Left(dot) : name;
}

BOOL PASCAL CFile::Remove(LPCWSTR fileName) {
  if (!DeleteFileW(fileName)) {
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(err), err, fileName);
    return FALSE;
  }
  return TRUE;
}

BOOL PASCAL CFile::Rename(LPCWSTR oldName, LPCWSTR newName) {
  // MoveFileW doesn't replace an existing target. That case is recorded as accessDenied, under the
  // old name.
  if (!MoveFileW(oldName, newName)) {
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(err), err, oldName);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------- CStdioFile

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_pStream(nullptr), m_bText(TRUE) {}

// Borrows the stream, which the destructor leaves open. The handle belongs to the stream and must
// not be closed separately.
CStdioFile::CStdioFile(FILE* stream) : m_pStream(stream), m_bText(TRUE) {
  if (stream) m_hFile = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

CStdioFile::CStdioFile(LPCWSTR fileName, UINT openFlags) : m_pStream(nullptr), m_bText(TRUE) {
  Open(fileName, openFlags, nullptr);
}

// Closing here resets m_hFile, so the base destructor that runs next finds no handle and doesn't
// close it a second time.
CStdioFile::~CStdioFile() {
  if (m_pStream && m_bCloseOnDelete) Close();
}

BOOL CStdioFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  if (m_pStream) Close();
  if (!fileName || !*fileName) {
    FillError(error, ERROR_INVALID_NAME, fileName ? fileName : L"");
    return FALSE;
  }
  WCHAR mode[5];
  int n = 0;
  // Builds the runtime's mode string of at most three letters and a terminator. modeWrite without
  // modeCreate appends to the file, so existing contents are kept.
  if (openFlags & modeCreate) mode[n++] = (openFlags & modeNoTruncate) ? L'a' : L'w';
  else if (openFlags & modeWrite) mode[n++] = L'a';
  else mode[n++] = L'r';
  // The plus sign adds the direction that the first letter lacks. modeCreate with modeReadWrite
  // gives "w+t", modeCreate with modeWrite gives "wt", and modeReadWrite alone gives "r+t".
  if ((mode[0] == L'r' && (openFlags & modeReadWrite)) || (mode[0] != L'r' && !(openFlags & modeWrite)))
    mode[n++] = L'+';
  m_bText = (openFlags & typeBinary) ? FALSE : TRUE;
  mode[n++] = m_bText ? L't' : L'b';
  mode[n] = 0;
  int share = _SH_DENYRW;
  switch (openFlags & 0x70) {
    case shareDenyWrite: share = _SH_DENYWR; break;
    case shareDenyRead: share = _SH_DENYRD; break;
    case shareDenyNone: share = _SH_DENYNO; break;
    default: break;
  }
  CString path = FullPath(fileName);
  FILE* stream = _wfsopen(path, mode, share);
  if (!stream) {
    LONG os = (LONG)_doserrno;
    // The runtime can fail without setting a system code. errno then supplies a near equivalent,
    // so the record doesn't claim success with code 0.
    if (!os) os = errno == ENOENT ? ERROR_FILE_NOT_FOUND : (errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE);
    FillError(error, os, path);
    return FALSE;
  }
  m_pStream = stream;
  m_hFile = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  m_bCloseOnDelete = TRUE;
  m_strFileName = path;
  return TRUE;
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  if (!m_pStream || count == 0) return 0;
  size_t n = fread(buffer, 1, count, m_pStream);
  // A short count alone just means the end of the file; only the stream's error flag makes it a
  // failure. The flag is cleared so that it doesn't mark later reads as failed, and the bytes
  // already read are still returned.
  if (n < count && ferror(m_pStream)) {
    clearerr(m_pStream);
    AfxThrowFileException(CFileException::hardIO, _doserrno, m_strFileName);
  }
  return (UINT)n;
}

// Success may mean only that the bytes reached the stream's buffer. A full disk can therefore show
// up later, in Flush or Close.
BOOL CStdioFile::Write(const void* buffer, UINT count) {
  if (!m_pStream) return FALSE;
  if (count && fwrite(buffer, 1, count, m_pStream) != count) {
    AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
    return FALSE;
  }
  return TRUE;
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  if (!m_pStream) return (ULONGLONG)-1;
  int origin = from == end ? SEEK_END : (from == current ? SEEK_CUR : SEEK_SET);
  if (_fseeki64(m_pStream, offset, origin) != 0) {
    AfxThrowFileException(CFileException::badSeek, _doserrno, m_strFileName);
    return (ULONGLONG)-1;
  }
  return (ULONGLONG)_ftelli64(m_pStream);
}

ULONGLONG CStdioFile::GetPosition() const {
  if (!m_pStream) return (ULONGLONG)-1;
  return (ULONGLONG)_ftelli64(m_pStream);
}

ULONGLONG CStdioFile::GetLength() const {
  if (!m_pStream) return 0;
  __int64 position = _ftelli64(m_pStream);
  // Measured by seeking to the end and back, which also writes out buffered data, so bytes not yet
  // in the system file are counted.
  _fseeki64(m_pStream, 0, SEEK_END);
  __int64 length = _ftelli64(m_pStream);
  _fseeki64(m_pStream, position, SEEK_SET);
  return length < 0 ? 0 : (ULONGLONG)length;
}

BOOL CStdioFile::Flush() {
  if (m_pStream && fflush(m_pStream) != 0) {
    AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
    return FALSE;
  }
  return TRUE;
}

// fclose writes out what is still buffered, so a failure here can mean lost data. The stream is
// gone either way and the pointer must be dropped.
void CStdioFile::Close() {
  if (m_pStream && fclose(m_pStream) != 0)
    AfxThrowFileException(CFileException::hardIO, _doserrno, m_strFileName);
  m_pStream = nullptr;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

void CStdioFile::Abort() {
  if (m_pStream) fclose(m_pStream);
  m_pStream = nullptr;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

BOOL CStdioFile::ReadString(CString& line) {
  line.Empty();
  if (!m_pStream) return FALSE;
  if (m_bText) {
    CStringA bytes;
    int c;
    // Tells an empty line from the end of the file: a lone newline returns TRUE with an empty
    // string, while no bytes at all returns FALSE.
    bool any = false;
    while ((c = fgetc(m_pStream)) != EOF) {
      any = true;
      if (c == '\n') break;
      bytes += (char)c;
    }
    if (!any) return FALSE;
    if (!bytes.IsEmpty() && bytes[bytes.GetLength() - 1] == '\r') bytes.Truncate(bytes.GetLength() - 1);
    // Bytes are gathered first and converted as a whole line, because converting one at a time
    // would break characters made of several bytes.
    line = CString(bytes);
    return TRUE;
  }
  WCHAR unit;
  bool any = false;
  // In binary mode the file is read as raw UTF-16 units, with no conversion or line-end
  // translation. The newline is dropped and a carriage return before it is removed below, as in
  // text mode.
  while (fread(&unit, sizeof(unit), 1, m_pStream) == 1) {
    any = true;
    if (unit == L'\n') break;
    line += unit;
  }
  if (!any) return FALSE;
  if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
  return TRUE;
}

// Keeps the newline in the buffer, unlike the CString overload, so a caller can tell a complete
// line from a cut one. In text mode with maxChars 5, "hello\n" comes back as "hell" and then
// "o\n".
LPWSTR CStdioFile::ReadString(LPWSTR buffer, UINT maxChars) {
  if (!m_pStream || !buffer || maxChars == 0) return nullptr;
  UINT n = 0;
  bool any = false;
  if (m_bText) {
    CStringA bytes;
    int c;
    // Bytes of at most maxChars - 1 characters; one byte gives at most one character.
    while (bytes.GetLength() < (int)maxChars - 1 && (c = fgetc(m_pStream)) != EOF) {
      any = true;
      bytes += (char)c;
      if (c == '\n') break;
    }
    if (!any) return nullptr;
    CString text(bytes);
    lstrcpynW(buffer, text, (int)maxChars);
    return buffer;
  }
  WCHAR unit;
  // The room check comes first, so a full buffer stops the loop before another unit is taken from
  // the stream and lost.
  while (n < maxChars - 1 && fread(&unit, sizeof(unit), 1, m_pStream) == 1) {
    any = true;
    buffer[n++] = unit;
    if (unit == L'\n') break;
  }
  buffer[n] = 0;
  return any ? buffer : nullptr;
}

// Writes the text as it is, without adding a line end or the terminator. Text mode converts to the
// ANSI code page first, and the count must be that of the converted bytes, which can differ from
// the number of characters.
BOOL CStdioFile::WriteString(LPCWSTR text) {
  if (!m_pStream || !text) return FALSE;
  if (m_bText) {
    CStringA bytes(text);
    return Write(bytes.GetString(), (UINT)bytes.GetLength());
  }
  // Write counts bytes, so the length is scaled by the unit size: "abc" is written as 6 bytes.
  return Write(text, (UINT)(wcslen(text) * sizeof(WCHAR)));
}
