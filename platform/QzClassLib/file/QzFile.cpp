// File access: open by mode or flags, read, write, seek, and the whole-file
// helpers. Whole-file writes go through a temporary file in the target's
// folder that is renamed over the target, so a failed write never leaves a
// half-written file behind.
#include "QzFileInternal.h"
#include "QzClassInternal.h"

namespace {

const wchar_t* SkipScheme(const wchar_t* text, const wchar_t* scheme)
{
    size_t n = wcslen(scheme);
    if (_wcsnicmp(text, scheme, n) != 0) return nullptr;
    if (text[n] != L':' || text[n + 1] != L'/' || text[n + 2] != L'/') return nullptr;
    return text + n + 3;
}

void SlashesToBackslashes(Qz_WString& s)
{
    s.Replace(L'/', L'\\');
}

int IsDriveAt(const wchar_t* p)
{
    return ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':';
}

// The file at path opened for reading, shared with readers and writers;
// INVALID_HANDLE_VALUE when the path has no system form (sys stays empty)
// or the file cannot be opened.
HANDLE OpenExisting(const wchar_t* path, Qz_WString& sys)
{
    if (!QzSystemPath(path, sys)) return INVALID_HANDLE_VALUE;
    return CreateFileW(sys, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Creates a new, empty temporary file in folder ("" for the current one);
// answers its handle and name, or INVALID_HANDLE_VALUE.
HANDLE CreateTempBeside(const Qz_WString& folder, Qz_WString& name)
{
    static volatile LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        DWORD unique = GetTickCount() ^ (GetCurrentProcessId() << 16) ^
                       static_cast<DWORD>(InterlockedIncrement(&counter) * 2654435761u);
        name.Format(L"%s~vq%08x.tmp", static_cast<const wchar_t*>(folder), unique);
        Qz_WString sys;
        QzSystemPath(name, sys);
        HANDLE h = CreateFileW(sys, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Writes bytes to a new temporary file in the folder of `path`, then renames it
// over `path`. Answers the byte count or -1 with the system's error kept; on
// failure the target keeps its old contents and no temporary file is left.
int WriteWholeFile(const wchar_t* path, const void* data, int len)
{
    if (!path || !*path) { SetLastError(ERROR_INVALID_NAME); return -1; }
    if (len < 0 || (len > 0 && !data)) { SetLastError(ERROR_INVALID_PARAMETER); return -1; }
    Qz_WString target, targetSys;
    target.Set(path, -1);
    target.Replace(L'/', L'\\');
    QzSystemPath(target, targetSys);
    // The folder of the target, with its final separator ("C:name" and
    // "name" use the current folder of the drive or the process).
    int sep = target.ReverseFind(L'\\');
    Qz_WString folder;
    if (sep >= 0) folder = target.Left(sep + 1);
    else if (IsDriveAt(target)) folder = target.Left(2);

    // A read-only target is refused as a direct write would be (renaming over
    // it is not refused everywhere).
    DWORD attr = GetFileAttributesW(targetSys);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // An existing target keeps the letter case of its name.
    if (attr != INVALID_FILE_ATTRIBUTES) {
        WIN32_FIND_DATAW fd;
        HANDLE find = FindFirstFileW(targetSys, &fd);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            int at = targetSys.ReverseFind(L'\\') + 1;
            if (at > 0 && CompareStringOrdinal(targetSys.GetString() + at, -1, fd.cFileName, -1, TRUE) == CSTR_EQUAL) {
                targetSys = targetSys.Left(at);
                targetSys.Append(fd.cFileName, -1);
            }
        }
    }
    Qz_WString tmp, tmpSys;
    HANDLE h = CreateTempBeside(folder, tmp);
    if (h == INVALID_HANDLE_VALUE) return -1;
    QzSystemPath(tmp, tmpSys);
    DWORD err = 0;
    DWORD done = 0;
    BOOL ok = TRUE;
    if (len > 0) ok = ::WriteFile(h, data, static_cast<DWORD>(len), &done, nullptr) && done == static_cast<DWORD>(len);
    if (ok) ok = FlushFileBuffers(h);
    if (!ok) err = GetLastError();
    if (!CloseHandle(h) && ok) { ok = FALSE; err = GetLastError(); }
    // A hidden or system target stays so.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (ok && attr != INVALID_FILE_ATTRIBUTES && (attr & kept))
        SetFileAttributesW(tmpSys, (attr & kept) | FILE_ATTRIBUTE_ARCHIVE);
    if (ok && !MoveFileExW(tmpSys, targetSys, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = FALSE;
        err = GetLastError();
    }
    if (!ok) {
        SetFileAttributesW(tmpSys, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(tmpSys);
        if (err == 0) err = ERROR_WRITE_FAULT;
        SetLastError(err);
        return -1;
    }
    return len;
}

} // namespace

Qz_File::Qz_File()
    : m_hFile(INVALID_HANDLE_VALUE), m_dwError(0), m_dwAccess(0), m_dwShare(0), m_dwCreation(0),
      m_nPathKind(-1)
{
}

Qz_File::~Qz_File()
{
    Close();
}

const wchar_t* Qz_File::GetCurrentDir()
{
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH) {
        m_dwError = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    m_strCurDir.Set(buf, static_cast<int>(n));
    return m_strCurDir;
}

int Qz_File::ResolvePath(const wchar_t* text, Qz_WString& out, int& kind)
{
    kind = -1;
    out.Empty();
    if (!text) return -1;
    const wchar_t* rest = nullptr;
    if (SkipScheme(text, L"http")) { kind = 2; out.Set(text, -1); return 0; }
    if (SkipScheme(text, L"ftp")) { kind = 3; out.Set(text, -1); return 0; }
    if ((rest = SkipScheme(text, L"file")) != nullptr) {
        // "file:///C:/dir" names the drive path after the third slash.
        if ((rest[0] == L'/' || rest[0] == L'\\') && IsDriveAt(rest + 1)) ++rest;
        if (rest[0] == L'\\' || rest[0] == L'/') {
            const wchar_t* cur = GetCurrentDir();
            if (cur && IsDriveAt(cur) && cur[2] == L'\\') {
                out.Set(cur, 2);
                out.Append(rest, -1);
            } else {
                out.Set(rest, -1);
            }
        } else {
            out.Set(rest, -1);
        }
        SlashesToBackslashes(out);
        kind = 0;
    } else if ((text[0] && text[1] == L':') || text[0] == L'\\') {
        out.Set(text, -1);
        SlashesToBackslashes(out);
        kind = 0;
    } else if (text[0] == L'/') {
        out.Set(text, -1);
        kind = 1;
        return 0;
    } else {
        // A relative path: against the current directory, "." and ".." resolved.
        const wchar_t* cur = GetCurrentDir();
        if (!cur) return -1;
        Qz_WString joined(cur);
        if (joined.GetLength() > 0 && cur[joined.GetLength() - 1] != L'\\') joined.Append(L"\\", 1);
        joined.Append(text, -1);
        SlashesToBackslashes(joined);
        DWORD need = GetFullPathNameW(joined, 0, nullptr, nullptr);
        wchar_t* full = need ? out.GetBuffer(static_cast<int>(need) + 1) : nullptr;
        DWORD n = full ? GetFullPathNameW(joined, need + 1, full, nullptr) : 0;
        if (n == 0 || n > need) {
            m_dwError = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
            out.Empty();
            return -1;
        }
        out.ReleaseBuffer(static_cast<int>(n));
        kind = 0;
    }
    Qz_WString sys;
    QzSystemPath(out, sys);
    if (GetFileAttributesW(sys) == INVALID_FILE_ATTRIBUTES) {
        m_dwError = GetLastError();
        return -1;
    }
    return 0;
}

int Qz_File::Open(const wchar_t* path, UINT flags, int retryReadOnly)
{
    Close();
    if (!path || !*path) { m_dwError = ERROR_INVALID_NAME; return -1; }
    if (((flags & modeTruncate) && (flags & modeAppend)) || ((flags & modeText) && (flags & modeBinary))) {
        m_dwError = ERROR_INVALID_PARAMETER;
        return -1;
    }
    int writing = (flags & modeWrite) != 0;
    Qz_WString resolved;
    int kind = -1;
    int rc = ResolvePath(path, resolved, kind);
    m_nPathKind = kind;
    if (kind == 2 || kind == 3 || kind == -1) {
        m_dwError = ERROR_NOT_SUPPORTED;
        return -1;
    }
    if (rc < 0 && !writing) return -1;

    m_dwAccess = GENERIC_READ | (writing ? GENERIC_WRITE : 0);
    m_dwShare = writing ? FILE_SHARE_READ : (FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!(flags & modeCreate)) m_dwCreation = OPEN_EXISTING;
    else if (flags & modeTruncate) m_dwCreation = CREATE_ALWAYS;
    else if (flags & modeAppend) m_dwCreation = OPEN_ALWAYS;
    else m_dwCreation = CREATE_NEW;

    Qz_WString sys;
    QzSystemPath(resolved, sys);
    m_hFile = CreateFileW(sys, m_dwAccess, m_dwShare, nullptr, m_dwCreation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile != INVALID_HANDLE_VALUE) {
        if (flags & modeAppend) SetFilePointer(m_hFile, 0, nullptr, FILE_END);
        m_strPath = resolved;
        m_dwError = 0;
        return 0;
    }
    m_dwError = GetLastError();
    if (retryReadOnly && (m_dwError == ERROR_SHARING_VIOLATION || m_dwError == ERROR_ACCESS_DENIED)) {
        m_dwAccess = GENERIC_READ;
        m_dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
        m_dwCreation = OPEN_EXISTING;
        m_hFile = CreateFileW(sys, m_dwAccess, m_dwShare, nullptr, m_dwCreation, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_hFile != INVALID_HANDLE_VALUE) {
            m_strPath = resolved;
            m_dwError = 0;
            return 1;
        }
        m_dwError = GetLastError();
    }
    return -1;
}

int Qz_File::ModeToFlags(const wchar_t* mode, UINT& flags)
{
    flags = 0;
    if (!mode) return 0;
    size_t n = wcslen(mode);
    if (n < 1 || n > 3) return 0;
    if (!wcschr(L"rwatb", mode[0])) return 0;
    for (size_t i = 0; i < n; ++i) {
        switch (mode[i]) {
        case L'r': flags |= modeRead; break;
        case L'w': flags |= modeWrite | modeCreate | modeTruncate; break;
        case L'a': flags |= modeWrite | modeAppend | modeCreate; break;
        case L'+': flags |= modeRead | modeWrite; break;
        case L't': flags |= modeText; break;
        case L'b': flags |= modeBinary; break;
        default: return 0;
        }
    }
    if ((flags & modeTruncate) && (flags & modeAppend)) return 0;
    if ((flags & modeText) && (flags & modeBinary)) return 0;
    return 1;
}

int Qz_File::Open(const wchar_t* path, const wchar_t* mode)
{
    UINT flags = 0;
    if (!ModeToFlags(mode, flags)) {
        Close();
        m_dwError = ERROR_INVALID_PARAMETER;
        return -1;
    }
    if (!path || !*path) {
        Close();
        m_dwError = ERROR_INVALID_NAME;
        return -1;
    }
    return Open(path, flags, 0);
}

int Qz_File::Close()
{
    if (m_hFile == INVALID_HANDLE_VALUE) return 0;
    int rc = 0;
    if (CloseHandle(m_hFile)) {
        m_dwError = 0;
    } else {
        m_dwError = GetLastError();
        rc = -1;
    }
    m_hFile = INVALID_HANDLE_VALUE;
    m_strPath.Empty();
    m_dwAccess = m_dwShare = m_dwCreation = 0;
    return rc;
}

int Qz_File::Write(const void* buffer, int count, DWORD timeoutMs)
{
    if (!buffer || count < 0) { m_dwError = ERROR_INVALID_PARAMETER; return -1; }
    if (count == 0) return 0;
    if (m_hFile == INVALID_HANDLE_VALUE) { m_dwError = ERROR_INVALID_HANDLE; return -1; }
    DWORD done = 0;
    if (!::WriteFile(m_hFile, buffer, static_cast<DWORD>(count), &done, nullptr)) {
        m_dwError = GetLastError();
        if (m_dwError != ERROR_IO_PENDING) return -1;
        if (WaitForSingleObject(m_hFile, timeoutMs) != WAIT_OBJECT_0) return -1;
        done = static_cast<DWORD>(count);
    }
    FlushFileBuffers(m_hFile);
    return static_cast<int>(done);
}

int Qz_File::Read(void* buffer, int& count)
{
    if (!buffer || count < 0) { m_dwError = ERROR_INVALID_PARAMETER; count = 0; return -1; }
    if (m_hFile == INVALID_HANDLE_VALUE) { m_dwError = ERROR_INVALID_HANDLE; count = 0; return -1; }
    DWORD done = 0;
    if (count > 0 && !::ReadFile(m_hFile, buffer, static_cast<DWORD>(count), &done, nullptr)) {
        m_dwError = GetLastError();
        count = 0;
        static_cast<char*>(buffer)[0] = 0;
        return -1;
    }
    static_cast<char*>(buffer)[done] = 0;
    count = static_cast<int>(done);
    return count;
}

LONGLONG Qz_File::Seek(LONGLONG distance, DWORD method)
{
    if (m_hFile == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER d, pos;
    d.QuadPart = distance;
    if (!SetFilePointerEx(m_hFile, d, &pos, method)) return _file_error();
    return pos.QuadPart;
}

int Qz_File::_file_error()
{
    m_dwError = GetLastError();
    return -1;
}

LONGLONG Qz_File::GetSize()
{
    if (m_hFile == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size)) { _file_error(); return 0; }
    return size.QuadPart;
}

int Qz_File::GetFileTime(FILETIME* localTime, HANDLE handle)
{
    HANDLE h = handle ? handle : m_hFile;
    if (!localTime || h == INVALID_HANDLE_VALUE || !h) { m_dwError = ERROR_INVALID_HANDLE; return 0; }
    FILETIME utc;
    if (!::GetFileTime(h, nullptr, nullptr, &utc) || !FileTimeToLocalFileTime(&utc, localTime)) {
        _file_error();
        return 0;
    }
    return 1;
}

int Qz_File::Cut()
{
    if (m_hFile == INVALID_HANDLE_VALUE) { m_dwError = ERROR_INVALID_HANDLE; return 0; }
    if (!SetEndOfFile(m_hFile)) { _file_error(); return 0; }
    return 1;
}

int Qz_File::IsExist(const wchar_t* path)
{
    Qz_WString sys;
    HANDLE h = OpenExisting(path, sys);
    if (h == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(h);
    return 1;
}

int Qz_File::GetFileSize(const wchar_t* path)
{
    Qz_WString sys;
    HANDLE h = OpenExisting(path, sys);
    if (h == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size;
    int ok = GetFileSizeEx(h, &size);
    CloseHandle(h);
    if (!ok) return 0;
    return size.QuadPart > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size.QuadPart);
}

int Qz_File::ReadFile(const wchar_t* path, Qz_Buffer& out)
{
    return ReadFile(path, out, nullptr);
}

namespace {

// A whole-file read's refusal: its reason as narrow text in out.
int ReadRefused(const wchar_t* path, DWORD err, Qz_Buffer& out)
{
    Qz_AString msg;
    Qz_WString text = QzSysErrorStr(err);
    msg.Format("File: %s, %s", path, static_cast<const wchar_t*>(text));
    out.Set(msg, msg.GetLength());
    return -1;
}

// The bytes of the open file h, size of them, into out; 0 or the reason.
DWORD ReadOpenFile(HANDLE h, int size, Qz_Buffer& out)
{
    char* data = out.SetSize(size);
    if (!data) return ERROR_NOT_ENOUGH_MEMORY;
    DWORD got = 0;
    if (!::ReadFile(h, data, static_cast<DWORD>(size), &got, nullptr)) return GetLastError();
    if (got != static_cast<DWORD>(size)) return ERROR_HANDLE_EOF;
    data[size] = 0;
    return 0;
}

// The whole open file h from its start into out, its size and time asked
// first. A file whose size or time after the read is not the one asked
// before, or that is longer than its size said, was written by another
// program meanwhile: ERROR_MORE_DATA, so that bytes of two versions are
// never taken for the file.
DWORD ReadWholeOnce(HANDLE h, LONGLONG& size, FILETIME& written, Qz_Buffer& out)
{
    LARGE_INTEGER start = {}, s, after;
    FILETIME writtenAfter;
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !GetFileSizeEx(h, &s) ||
        !::GetFileTime(h, nullptr, nullptr, &written))
        return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    if (s.QuadPart >= 0x7FFFFFFF) return ERROR_FILE_TOO_LARGE;
    size = s.QuadPart;
    if (size > 0) {
        DWORD err = ReadOpenFile(h, static_cast<int>(size), out);
        if (err) return err;
    }
    char more;
    DWORD got = 0;
    if (::ReadFile(h, &more, 1, &got, nullptr) && got > 0) return ERROR_MORE_DATA;
    if (!GetFileSizeEx(h, &after) || !::GetFileTime(h, nullptr, nullptr, &writtenAfter))
        return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    if (after.QuadPart != size || CompareFileTime(&written, &writtenAfter) != 0) return ERROR_MORE_DATA;
    return 0;
}

} // namespace

// One open serves the whole read: the size, the time and the bytes come from
// the same handle, so they describe one and the same file.
int Qz_File::ReadFile(const wchar_t* path, Qz_Buffer& out, FILETIME* lastWriteUtc)
{
    Qz_WString sys;
    HANDLE h = OpenExisting(path, sys);
    if (h == INVALID_HANDLE_VALUE) {
        // A file that is there but held by another program is not "missing":
        // its reason is the system's.
        DWORD err = sys.IsEmpty() ? ERROR_INVALID_NAME : GetLastError();
        DWORD attr = sys.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(sys);
        if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY) || err == 0) {
            Qz_AString msg;
            msg.Format("File Not Exist: %s", path ? path : L"");
            out.Set(msg, msg.GetLength());
            return -1;
        }
        return ReadRefused(path, err, out);
    }
    const Qz_Buffer before = out;  // an empty file leaves out as it was
    LONGLONG size = 0;
    FILETIME written = {};
    DWORD err = ERROR_MORE_DATA;
    // A file being written while read is read again, a few times.
    for (int attempt = 0; attempt < 3 && err == ERROR_MORE_DATA; ++attempt)
        err = ReadWholeOnce(h, size, written, out);
    CloseHandle(h);
    if (err == ERROR_MORE_DATA) err = ERROR_SHARING_VIOLATION;  // another program keeps writing it
    if (err) return ReadRefused(path, err, out);
    if (size == 0) out = before;
    if (lastWriteUtc) *lastWriteUtc = written;
    return static_cast<int>(size);
}

int Qz_File::WriteFile(const wchar_t* path, const Qz_Buffer& data, UINT cp)
{
    return WriteWholeFile(path, data.GetData(), data.GetLength());
}

int Qz_File::WriteFile(const wchar_t* path, const wchar_t* text, int len, UINT cp)
{
    if (!text) len = 0;
    else if (len < 0) len = static_cast<int>(wcslen(text));
    if (cp == 1200 || cp == 1201) {
        if (len > (QZ_BLOCK_MAX - 2) / 2) { SetLastError(ERROR_NOT_ENOUGH_MEMORY); return -1; }
        Qz_Buffer bytes;
        unsigned char* p = QzUtf16WithMark(text, len, cp == 1201, bytes);
        if (!p) { SetLastError(ERROR_NOT_ENOUGH_MEMORY); return -1; }
        return WriteWholeFile(path, p, 2 + 2 * len);
    }
    Qz_AString narrow;
    if (len > 0) narrow.Set(text, len, cp);
    // A text that did not convert must not replace the file with nothing.
    if (len > 0 && narrow.IsEmpty()) { SetLastError(ERROR_NOT_ENOUGH_MEMORY); return -1; }
    return WriteWholeFile(path, static_cast<const char*>(narrow), narrow.GetLength());
}

int Qz_File::Delete(const wchar_t* path)
{
    if (!path || !*path) { SetLastError(ERROR_INVALID_NAME); return 0; }
    Qz_WString sys;
    QzSystemPath(path, sys);
    DWORD attr = GetFileAttributesW(sys);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(sys, attr & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileW(sys)) return 1;
    // Left as it was when it cannot go.
    DWORD err = GetLastError();
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) SetFileAttributesW(sys, attr);
    SetLastError(err);
    return 0;
}

int Qz_File::GetFileTime(const wchar_t* path, FILETIME* lastWrite)
{
    if (!path || !*path || !lastWrite) return 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    Qz_WString sys;
    QzSystemPath(path, sys);
    if (!GetFileAttributesExW(sys, GetFileExInfoStandard, &data)) return 0;
    return FileTimeToLocalFileTime(&data.ftLastWriteTime, lastWrite) ? 1 : 0;
}
