/*
 * Gives DOM nodes a compact one-line text for comparing trees, and prepares the folders tests
 * write to. DumpNode and DumpList call each other, so one call covers a whole tree, down to the
 * nodes without children. The two folder functions ignore the result of creating the folder, so
 * one that already exists is simply used again.
 */
#include "qzclass_test_util.h"

#include <windows.h>

std::wstring DumpNode(const Qz_DOMElement& e)
{
    std::wstring s = std::to_wstring(e.GetType()) + L":" + e.GetTag().GetString();
    if (e.GetAttrCount() > 0) {
        s += L"[";
        const Qz_NamedStrList* attrs = e.GetAttrList();
        for (int i = 0; i < attrs->Count(); ++i) {
            if (i) s += L",";
            s += attrs->GetSafeItem(i).name.GetString();
            s += L"=";
            s += attrs->GetSafeItem(i).value.GetString();
        }
        s += L"]";
    }
    if (!e.GetValue().IsEmpty()) s += L"\"" + std::wstring(e.GetValue().GetString()) + L"\"";
    if (e.GetChildList() && e.GetChildList()->Count() > 0) s += L"(" + DumpList(*e.GetChildList()) + L")";
    return s;
}

std::wstring DumpList(const Qz_DOMElemList& list)
{
    std::wstring s;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) s += L" ";
        const Qz_DOMElement* e = list.GetItem(i);
        s += e ? DumpNode(*e) : L"<null>";
    }
    return s;
}

std::wstring MakeTempFolder(const wchar_t* name)
{
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::wstring dir = std::wstring(tmp) + name;
    // Empty it from an earlier run.
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring f = dir + L"\\" + fd.cFileName;
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // DeleteFileW refuses a read-only file, so the attributes are reset first.
                SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(f.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// The explicit length keeps zero bytes inside the buffer.
std::string Bytes(const Qz_Buffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

std::wstring PeerFolder()
{
    wchar_t self[MAX_PATH];
    DWORD len = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, len);
    // The + 1 keeps the backslash; for C:\t\a.exe the folder becomes C:\t\qzclass_peer.
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"qzclass_peer";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}
