// Path texts the library's run-time parts share (not exported).
#pragma once
#include <qz/QzBaseLib.h>

#include <windows.h>

namespace qzplat {

// The full path of path; path itself when the system cannot make one.
inline Qz_WString FullPathOf(const wchar_t* path)
{
    wchar_t buf[MAX_PATH * 4];
    const DWORD size = (DWORD)(sizeof(buf) / sizeof(buf[0]));
    DWORD n = GetFullPathNameW(path, size, buf, nullptr);
    return n > 0 && n < size ? Qz_WString(buf, (int)n) : Qz_WString(path);
}

// The folder of path, without its last "\" or "/"; empty without one.
inline Qz_WString FolderOf(const Qz_WString& path)
{
    int a = path.ReverseFind(L'\\'), b = path.ReverseFind(L'/');
    int at = a > b ? a : b;
    return at >= 0 ? path.Left(at) : Qz_WString();
}

}  // namespace qzplat
