// Folders: file lists, existence, full-path test and creation; and the
// system form of long paths.
#include "QzFileInternal.h"

#include <stdlib.h>

namespace {

// Lists the files of a folder by filter, and tests and makes folders, with paths put through
// QzSystemPath before the file calls get them. GetList keeps the names that Filter accepts, sorts
// them and only then adds them to the caller's list; Filter splits its text with ForEachItem and
// leaves wildcards to QzMatchWildcard. GetList and MakeDir report failure by their result and
// leave the reason in the thread's last error.
inline int IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }
inline int IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The folders of the plain path form stay below this length.
const int kPlainPathLimit = MAX_PATH - 12;

int SameNoCase(wchar_t a, wchar_t b)
{
    return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Calls fn(text, n) for every blank-trimmed, non-empty ";"-separated item.
template <class Fn>
void ForEachItem(const wchar_t* list, Fn fn)
{
    // For " a ;; b" fn gets "a" and then "b"; a null list gives no call. Items are not
    // zero-terminated, hence the length, and fn answers 0 to stop.
    const wchar_t* p = list;
    while (p && *p) {
        const wchar_t* end = wcschr(p, L';');
        if (!end) end = p + wcslen(p);
        const wchar_t* a = p;
        const wchar_t* b = end;
        while (a < b && IsBlank(*a)) ++a;
        while (b > a && IsBlank(b[-1])) --b;
        if (b > a && !fn(a, static_cast<int>(b - a))) return;
        p = *end ? end + 1 : end;
    }
}

// The filter of a listing: every file, wildcard patterns or extensions.
struct Filter {
    const wchar_t* text;
    int wildcard;
    int any;

    explicit Filter(const wchar_t* f) : text(f), wildcard(0), any(1)
    {
        ForEachItem(f, [this](const wchar_t* p, int n) {
            any = 0;
            // One wildcard turns the whole list into patterns: in "*.txt;log" the item log matches
            // only a file named log, not the extension.
            for (int i = 0; i < n; ++i)
                if (p[i] == L'*' || p[i] == L'?') wildcard = 1;
            return 1;
        });
    }

    int Keeps(const wchar_t* name) const
    {
        if (any) return 1;
        int kept = 0;
        if (wildcard) {
            ForEachItem(text, [&](const wchar_t* p, int n) {
                kept = QzMatchWildcard(name, p, n);
                return !kept;
            });
            return kept;
        }
        // The extension starts after the last dot, so a.tar.gz is kept by gz or .gz but not by
        // tar.gz.
        const wchar_t* dot = wcsrchr(name, L'.');
        const wchar_t* ext = dot ? dot + 1 : L"";
        int len = static_cast<int>(wcslen(ext));
        ForEachItem(text, [&](const wchar_t* p, int n) {
            if (*p == L'.') { ++p; --n; }
            kept = n == len && CompareStringOrdinal(ext, len, p, n, TRUE) == CSTR_EQUAL;
            return !kept;
        });
        return kept;
    }
};

int CompareNames(const void* a, const void* b)
{
    const wchar_t* x = *static_cast<const wchar_t* const*>(a);
    const wchar_t* y = *static_cast<const wchar_t* const*>(b);
    int r = qz_stricmp2W(x, y);
    return r ? r : qz_strcmpW(x, y);
}

}  // namespace

int QzMatchWildcard(const wchar_t* name, const wchar_t* pattern, int n)
{
    const wchar_t* s = name;
    const wchar_t* p = pattern;
    const wchar_t* pe = pattern + n;
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*s) {
        if (p < pe && *p == L'*') {
            star = p++;
            resume = s;
        } else if (p < pe && (*p == L'?' || SameNoCase(*p, *s))) {
            ++p;
            ++s;
        } else if (star) {
            // The last star takes one more character and the rest is tried again: with *ab on aab,
            // b fails at the second a, resume moves to 1, and ab then matches.
            p = star + 1;
            s = ++resume;
        } else {
            return 0;
        }
    }
    while (p < pe && *p == L'*') ++p;
    if (p == pe) return 1;
    // "name.*" also matches a name without an extension.
    return pe - p == 2 && p[0] == L'.' && p[1] == L'*';
}

int QzSystemPath(const wchar_t* path, Qz_WString& out)
{
    if (!path || !*path) {
        out.Empty();
        return 0;
    }
    out.Set(path, -1);
    out.Replace(L'/', L'\\');
    const wchar_t* p = out;
    if (p[0] == L'\\' && p[1] == L'\\' && (p[2] == L'?' || p[2] == L'.') && p[3] == L'\\') return 1;
    // With MAX_PATH at 260 the limit is 248, the size limit of CreateDirectoryW for plain paths,
    // so 247 characters stay plain and 248 do not.
    if (out.GetLength() < kPlainPathLimit) return 1;
    // The long prefix switches off the resolving of relative paths and of "." and "..", so the
    // path must be made absolute first. If that fails, the plain form is the answer.
    DWORD need = GetFullPathNameW(out, 0, nullptr, nullptr);
    if (need == 0) return 1;
    Qz_WString full;
    wchar_t* buf = full.GetBuffer(static_cast<int>(need) + 1);
    if (!buf) return 1;
    DWORD n = GetFullPathNameW(out, need + 1, buf, nullptr);
    if (n == 0 || n > need) return 1;
    full.ReleaseBuffer(static_cast<int>(n));
    if (full.GetAt(0) == L'\\' && full.GetAt(1) == L'\\') {
        out.Set(L"\\\\?\\UNC\\", -1);
        // \\srv\share\a becomes \\?\UNC\srv\share\a, without its own two leading backslashes.
        out.Append(full.GetString() + 2, -1);
    } else {
        out.Set(L"\\\\?\\", -1);
        out.Append(full);
    }
    return 1;
}

int Qz_Dir::GetList(const wchar_t* folder, Qz_WStrList& out, const wchar_t* filter)
{
    if (!folder || !*folder) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return -1;
    }
    Qz_WString spec(folder);
    spec.Replace(L'/', L'\\');
    if (spec.GetAt(spec.GetLength() - 1) != L'\\') spec.Append(L'\\');
    spec.Append(L'*');
    Qz_WString sys;
    QzSystemPath(spec, sys);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(sys, &fd);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        // An empty drive root has no "." entry to find.
        if (err == ERROR_FILE_NOT_FOUND && IsDir(folder)) return 0;
        SetLastError(err);
        return -1;
    }
    Filter keep(filter);
    Qz_WStrList names;
    do {
        // Folders, and links and junctions to folders, carry the folder attribute.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && keep.Keeps(fd.cFileName))
            names.Add(fd.cFileName, -1);
    } while (FindNextFileW(h, &fd));
    // FindNextFileW also answers 0 on a real error, and a list cut short must not pass for a
    // complete one.
    DWORD err = GetLastError();
    FindClose(h);
    if (err != ERROR_NO_MORE_FILES) {
        SetLastError(err);
        return -1;
    }
    int count = names.Count();
    if (count == 0) return 0;
    Qz_Buffer order;
    const wchar_t** items =
        reinterpret_cast<const wchar_t**>(order.SetSize(count * static_cast<int>(sizeof(const wchar_t*))));
    if (!items) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    // The items point into names, which must stay unchanged until they are copied to out.
    for (int i = 0; i < count; ++i) items[i] = names.GetItemNN(i);
    qsort(items, static_cast<size_t>(count), sizeof(const wchar_t*), CompareNames);
    for (int i = 0; i < count; ++i) out.Add(items[i], -1);
    return count;
}

int Qz_Dir::GetFileList(const wchar_t* folder, Qz_WStrList& out, const wchar_t* pattern)
{
    return GetList(folder, out, pattern);
}

// Only a folder counts: a plain file at the path answers 0.
int Qz_Dir::IsExist(const wchar_t* path)
{
    Qz_WString sys;
    if (!QzSystemPath(path, sys)) return 0;
    DWORD attr = GetFileAttributesW(sys);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int Qz_Dir::IsDir(const wchar_t* path)
{
    return IsExist(path);
}

int Qz_Dir::Is_FullPath(const wchar_t* path)
{
    if (!path) return 0;
    if (IsSep(path[0])) return 1;
    // "C:\a" passes, but "C:a" does not, as it depends on the drive's current folder.
    return ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) && path[1] == L':' &&
           IsSep(path[2]);
}

int Qz_Dir::MakeDir(const wchar_t* path, int recursive)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    Qz_WString full = Qz_Path(path).GetNormalPath();
    int n = full.GetLength();
    while (n > 1 && full.GetAt(n - 1) == L'\\' && full.GetAt(n - 2) != L':') --n;
    full = full.Left(n);
    if (IsDir(full)) return 1;
    Qz_WString sys;
    if (recursive) {
        // Each missing parent, from the top down; the drive and root are not made.
        int start = QzPathDriveLength(full);
        if (full.GetAt(start) == L'\\') ++start;
        // For C:\a\b\c, with start at 3, the separators at 4 and 6 give C:\a and C:\a\b; the last
        // folder is made after the loop.
        for (int i = start; i < n; ++i) {
            if (full.GetAt(i) != L'\\') continue;
            Qz_WString parent = full.Left(i);
            if (IsDir(parent)) continue;
            QzSystemPath(parent, sys);
            if (CreateDirectoryW(sys, nullptr)) continue;
            DWORD err = GetLastError();
            if (IsDir(parent)) continue;  // made by someone else meanwhile
            SetLastError(err);
            return 0;
        }
    }
    QzSystemPath(full, sys);
    if (CreateDirectoryW(sys, nullptr)) return 1;
    // Another program may have made the folder since the first test, which counts as success; a
    // file of that name does not.
    DWORD err = GetLastError();
    if (IsDir(full)) return 1;
    SetLastError(err);
    return 0;
}
