// Paths: split into drive, directory, title and extension, and joined again.
#include "QzFileInternal.h"

namespace {

// Takes a path apart into drive, directory, title and extension, and builds it again from those
// four. Text that comes in as a whole path, drive, directory or file name first has its slashes
// turned into backslashes, so the members and later searches deal with one separator. The
// directory is kept with its closing separator and the title and extension without the dot between
// them, which lets the getters simply append one part to the next. A flag beside them remembers a
// name that ended in a bare dot.
inline int IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }
inline int IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The end of the component that starts at p (the next separator or the end).
const wchar_t* ComponentEnd(const wchar_t* p)
{
    while (*p && !IsSep(*p)) ++p;
    return p;
}

// "\\server\share" starting at p (after the two leading separators);
// answers the length it takes after them.
int UncLength(const wchar_t* p)
{
    // For "srv\s\x" the server ends at 3 and the share at 5, so the answer is 5. A server with
    // nothing after it counts alone, and an empty server name answers 0.
    const wchar_t* server = ComponentEnd(p);
    if (server == p) return 0;
    if (!*server) return static_cast<int>(server - p);
    const wchar_t* share = ComponentEnd(server + 1);
    return static_cast<int>(share - p);
}

Qz_WString WithBackslashes(const wchar_t* text, int n = -1)
{
    Qz_WString s(text ? text : L"", n);
    s.Replace(L'/', L'\\');
    return s;
}

}  // namespace

// Each index is read only after the one before it proved not to be the terminator, so short text
// is never overrun. "\\srv\s\x" gives 2 + 5 = 7.
int QzPathDriveLength(const wchar_t* path)
{
    if (!path) return 0;
    if (IsLetter(path[0]) && path[1] == L':') return 2;
    if (!IsSep(path[0]) || !IsSep(path[1])) return 0;
    // "\\?\" and "\\.\" forms.
    if ((path[2] == L'?' || path[2] == L'.') && IsSep(path[3])) {
        const wchar_t* rest = path + 4;
        if (IsLetter(rest[0]) && rest[1] == L':') return 6;
        // The 8 is the length of "\\?\UNC\"; server and share are then measured as in the plain
        // form.
        if (_wcsnicmp(rest, L"UNC", 3) == 0 && IsSep(rest[3])) return 8 + UncLength(rest + 4);
        // Other names in these forms take one component: "\\.\COM1" gives 4 + 4 = 8.
        return 4 + static_cast<int>(ComponentEnd(rest) - rest);
    }
    int n = UncLength(path + 2);
    return n > 0 ? 2 + n : 0;
}

Qz_Path::Qz_Path(const wchar_t* path) : m_dot(0)
{
    Set(path);
}

// Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz", and ".profile" gives an empty title
// and "profile".
void Qz_Path::SplitName(const wchar_t* name, int n)
{
    m_dot = 0;
    int dot = -1;
    for (int i = n - 1; i >= 0; --i)
        if (name[i] == L'.') { dot = i; break; }
    if (dot < 0) {
        m_title.Set(name, n);
        m_ext.Empty();
        return;
    }
    m_title.Set(name, dot);
    m_ext.Set(name + dot + 1, n - dot - 1);
    // "name." and "name" both have an empty extension; this flag alone lets GetFileName put the
    // closing dot back.
    m_dot = dot == n - 1;
}

// "C:\data\a.b.txt" becomes "C:", "\data\", "a.b" and "txt". Without a separator after the drive,
// the directory is empty and the rest is the name.
void Qz_Path::Set(const wchar_t* path)
{
    Qz_WString s = WithBackslashes(path);
    const wchar_t* p = s;
    int drive = QzPathDriveLength(p);
    m_drive.Set(p, drive);
    const wchar_t* rest = p + drive;
    const wchar_t* last = wcsrchr(rest, L'\\');
    const wchar_t* name = last ? last + 1 : rest;
    // A final "." or ".." is a step of the directory, not a file name.
    if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) {
        m_dir.Set(rest, -1);
        // The added separator keeps the directory's form: "a\.." is stored as "a\..\" with an
        // empty name.
        m_dir.Append(L'\\');
        name = L"";
    } else {
        m_dir.Set(rest, static_cast<int>(name - rest));
    }
    SplitName(name, static_cast<int>(wcslen(name)));
}

Qz_WString Qz_Path::GetFileName() const
{
    Qz_WString s(m_title);
    if (!m_ext.IsEmpty() || m_dot) s.Append(L'.');
    s.Append(m_ext);
    return s;
}

Qz_WString Qz_Path::GetFullPath() const
{
    Qz_WString s(m_drive);
    s.Append(m_dir);
    s.Append(GetFileName());
    return s;
}

// Takes off just one closing separator: "C:\data\a.txt" gives "C:\data".
Qz_WString Qz_Path::GetPurePath() const
{
    Qz_WString s(m_drive);
    int n = m_dir.GetLength();
    s.Append(m_dir, n > 0 && m_dir.GetAt(n - 1) == L'\\' ? n - 1 : n);
    return s;
}

Qz_WString Qz_Path::GetNormalPath() const
{
    // The directory's steps are appended one by one; ".." takes the last back.
    const wchar_t* dir = m_dir;
    int rooted = dir[0] == L'\\';
    Qz_WString out(m_drive);
    if (rooted) out.Append(L'\\');
    // Everything before base is the drive and root, which ".." must not remove.
    int base = out.GetLength();
    int climbs = 0;  // leading ".." kept in a relative path
    const wchar_t* p = dir;
    while (*p) {
        while (*p == L'\\') ++p;
        const wchar_t* end = ComponentEnd(p);
        int n = static_cast<int>(end - p);
        if (n == 0) break;
        if (n == 1 && p[0] == L'.') {
            // nothing
        } else if (n == 2 && p[0] == L'.' && p[1] == L'.') {
            int len = out.GetLength();
            // Each kept "..\" is 3 characters, so anything longer than base plus those holds a
            // real step to take back. For "a\..\..\b\", the first ".." removes "a\", the second
            // finds nothing and is kept, and the result is "..\b\".
            if (len > base + climbs * 3) {
                // Drop the last step and its separator.
                int cut = len - 1;
                while (cut > base && out.GetAt(cut - 1) != L'\\') --cut;
                out = out.Left(cut);
            } else if (!rooted && m_drive.IsEmpty()) {
                out.Append(L"..\\");
                ++climbs;
            }
        } else {
            out.Append(p, n);
            out.Append(L'\\');
        }
        p = end;
    }
    out.Append(GetFileName());
    return out;
}

// Accepts "c", "C:" or "C:\": closing separators go first, then a lone letter gets its colon. Null
// or empty text clears the drive.
void Qz_Path::SetDrive(const wchar_t* drive)
{
    Qz_WString d = WithBackslashes(drive);
    int n = d.GetLength();
    while (n > 0 && d.GetAt(n - 1) == L'\\') --n;
    d = d.Left(n);
    if (n == 1 && IsLetter(d.GetAt(0))) d.Append(L':');
    m_drive = d;
}

void Qz_Path::SetPath(const wchar_t* dir)
{
    Qz_WString d = WithBackslashes(dir);
    // A drive in dir replaces the stored one; without one the stored drive stays. "D:\data" sets
    // "D:" and "\data\".
    int drive = QzPathDriveLength(d);
    if (drive > 0) {
        m_drive = d.Left(drive);
        d = d.Mid(drive);
    }
    int n = d.GetLength();
    if (n > 0 && d.GetAt(n - 1) != L'\\') d.Append(L'\\');
    m_dir = d;
}

void Qz_Path::SetFileName(const wchar_t* name)
{
    Qz_WString s = WithBackslashes(name);
    int sep = s.ReverseFind(L'\\');
    if (sep >= 0) {
        // Folders in front of the name extend the present directory rather than replace it:
        // "sub\a.txt" adds "sub\". This has to come before s is cut down to the name.
        m_dir.Append(s, sep + 1);
        s = s.Mid(sep + 1);
    }
    SplitName(s, s.GetLength());
}

// The title is not split, so "b.c" on "a.txt" makes "b.c.txt".
void Qz_Path::SetFileTitle(const wchar_t* title)
{
    m_title.Set(title ? title : L"", -1);
}

void Qz_Path::SetExt(const wchar_t* ext)
{
    // ".txt" and "txt" mean the same; just one leading dot is dropped.
    if (ext && *ext == L'.') ++ext;
    m_ext.Set(ext ? ext : L"", -1);
    // Clearing the flag makes an empty extension remove the dot as well.
    m_dot = 0;
}
