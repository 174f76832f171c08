// File, dialog and text functions shared by the library's readers and the
// workbench.
#include <mfclayer.h>
#include <shlobj.h>
#include <shellapi.h>
#include <string>
#include <qz/QzFile.h>
#include <qz/QzXml.h>
#include "qzwqinfo/WQFile.h"
#include "qzwqinfo/Registry.h"
#include "XmlCheck.h"

// Reads and writes raw text files, checks XML and names, fetches system error texts, runs folder
// and file dialogs, deletes files and creates fonts. The functions share no state; results go back
// through reference parameters beside a return code whose meaning differs. Deletion and the folder
// dialog return 1 for success, qz_PutTextFileSource returns 0 for success and -1 for failure, and
// the open and save dialogs pass on the dialog's own result. Bytes read here stay undecoded, so a
// caller that wants text has to decode them.
bool qz_GetTextFileSource(const wchar_t* path, Qz_Buffer& buffer)
{
  // Read byte for byte: a text-mode read would turn CR LF into LF and leave
  // bytes at the end that are not the file's.
  buffer.Empty();
  if (!path || !*path) return false;
  Qz_File file;
  if (file.Open(path, L"rb") != 0) return false;
  LONGLONG size = file.GetSize();
  if (size < 0 || size > 0x7FFFFFF0) return false;
  int n = (int)size;
  if (n == 0) return true;
  char* data = buffer.GetBuffer(n);
  if (!data) return false;
  int got = n;
  if (file.Read(data, got) != 0 && got <= 0) got = 0;
  buffer.ReleaseBuffer(got < 0 ? 0 : got);
  return true;
}

namespace {

// Whether every character of text survives the ANSI code page.
bool FitsAnsi(const Qz_WString& text)
{
  if (text.IsEmpty()) return true;
  BOOL lost = FALSE;
  // With no output buffer the call only measures, yet lost still reports a character the code page
  // cannot hold. Best-fit mapping is off because it would let a look-alike character pass as a
  // match. A failed call gives n = 0 and counts as not fitting, which sends the text out as UTF-8.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.GetString(), text.GetLength(), nullptr, 0,
                              nullptr, &lost);
  return n > 0 && !lost;
}

} // namespace

int qz_PutTextFileSource(const wchar_t* path, const Qz_WString& text)
{
  if (!path || !*path) return -1;
  Qz_Buffer bytes;
  if (FitsAnsi(text)) {
    Qz_AString a;
    text.ToAString(a, CP_ACP);
    bytes.Set(a.GetString(), a.GetLength());
  } else {
    Qz_AString a;
    text.ToAString(a, CP_UTF8);
    static const char bom[] = "\xEF\xBB\xBF";
    // The mark has to lead the file: without it WqDecodeText takes the bytes for ANSI text.
    bytes.Set(bom, 3);
    bytes.Append(a.GetString(), a.GetLength());
  }
  return Qz_File::WriteFile(path, bytes) < 0 ? -1 : 0;
}

int qz_ValidXML(const Qz_Buffer& buffer)
{
  return WqCheckCompleteXml(buffer, nullptr);
}

// Returns 1 for an acceptable name. A leading digit is refused before the loop, so "1A" gives 0
// and "A1" gives 1; an empty name passes.
int qz_ValidationSpecialChar(const Qz_WString& name, const Qz_WString&, int, int, int extended)
{
  const wchar_t* s = name.GetString();
  int n = name.GetLength();
  if (n > 0 && s[0] >= L'0' && s[0] <= L'9') return 0;
  for (int i = 0; i < n; ++i) {
    wchar_t c = s[i];
    if (c > 255) return 0;
    bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
    if (plain) continue;
    // Codes 38 to 42 are the characters & ' ( ) and *, so "a (b)" passes only when extended is
    // set.
    if (extended && (c == L' ' || c == L',' || (c >= 38 && c <= 42))) continue;
    return 0;
  }
  return 1;
}

// An empty text never enters the loop and counts as alphabetic.
int qz_IsAlpha(const Qz_WString& text)
{
  const wchar_t* s = text.GetString();
  for (int i = 0; i < text.GetLength(); ++i)
    if (!iswalpha(s[i])) return 0;
  return 1;
}

void qz_GetSystemErrorStr(CString& text)
{
  // Read before anything else, since a later call could overwrite the thread's last error.
  DWORD err = GetLastError();
  text.Empty();
  wchar_t* msg = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPWSTR)&msg, 0, nullptr);
  if (n && msg) text = msg;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate msg, so it is released here once the
  // text has been copied.
  if (msg) LocalFree(msg);
}

namespace {

int CALLBACK BrowseCallback(HWND wnd, UINT msg, LPARAM lParam, LPARAM data)
{
  if (msg == BFFM_INITIALIZED) {
    const wchar_t* start = (const wchar_t*)data;
    wchar_t cur[MAX_PATH] = L"";
    if (!start || !*start) {
      GetCurrentDirectoryW(MAX_PATH, cur);
      start = cur;
    }
    // TRUE tells the dialog that the last argument is a path string and not an item list pointer.
    SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, (LPARAM)start);
  } else if (msg == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = L"";
    if (SHGetPathFromIDListW((PCIDLIST_ABSOLUTE)lParam, path))
      SendMessageW(wnd, BFFM_SETSTATUSTEXTW, 0, (LPARAM)path);
  }
  return 0;
}

} // namespace

int qz_SelectFolder(HWND owner, CString& folder, const wchar_t* title)
{
  CString start;
  // A folder that does not exist leaves start empty, and BrowseCallback then opens the dialog in
  // the current directory.
  if (!folder.IsEmpty() && Qz_Dir::IsExist(folder.GetString())) start = folder;
  BROWSEINFOW bi = {};
  bi.hwndOwner = owner;
  bi.lpszTitle = title;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseCallback;
  // The callback receives this bare pointer, so start has to stay alive and unchanged until the
  // dialog closes.
  bi.lParam = (LPARAM)start.GetString();
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&bi);
  if (!item) return 0;
  wchar_t path[MAX_PATH] = L"";
  BOOL ok = SHGetPathFromIDListW(item, path);
  CoTaskMemFree(item);
  if (!ok) return 0;
  // Assigned only on success; after a cancel the caller still has its old folder.
  folder = path;
  return 1;
}

int qz_SelectFilename(CString& fileName, const wchar_t* filter)
{
  fileName.Empty();
  CFileDialog dlg(TRUE, L"sxml", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr);
  if (dlg.DoModal() != IDOK) return 0;
  fileName = dlg.GetPathName();
  return 1;
}

// The description "Service" with extension "xml" and allFiles set gives "Service(*.xml)|*.xml|All
// Files(*.*)|*.*||". The double bar ends the list for CFileDialog, and null arguments count as
// empty.
CString qz_MakeDlgFilter(const wchar_t* description, const wchar_t* extension, int allFiles)
{
  CString filter;
  const wchar_t* d = description ? description : L"";
  const wchar_t* e = extension ? extension : L"";
  if (allFiles)
    filter.Format(L"%s(*.%s)|*.%s|All Files(*.*)|*.*||", d, e, e);
  else
    filter.Format(L"%s(*.%s)|*.%s||", d, e, e);
  return filter;
}

namespace {

int RunFileDialog(BOOL open, CString& fileName, const wchar_t* description, const wchar_t* extension, int allFiles)
{
  fileName.Empty();
  CString filter = qz_MakeDlgFilter(description, extension, allFiles);
  CFileDialog dlg(open, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                  filter.GetString(), nullptr);
  int result = (int)dlg.DoModal();
  // On any other result fileName stays empty, as it was cleared above, so the caller's earlier
  // name is lost on a cancel.
  if (result == IDOK) fileName = dlg.GetPathName();
  return result;
}

} // namespace

int qz_GetOpenDlgFileName(CString& fileName, const wchar_t* description, const wchar_t* extension, int allFiles)
{
  return RunFileDialog(TRUE, fileName, description, extension, allFiles);
}

int qz_GetSaveDlgFileName(CString& fileName, const wchar_t* description, const wchar_t* extension, int allFiles)
{
  return RunFileDialog(FALSE, fileName, description, extension, allFiles);
}

int qz_DeleteFile(const wchar_t* path, int recycle)
{
  // A silent delete must not reach further than meant: no empty, relative or
  // wildcard paths, and never a drive's root.
  if (!path || !*path) return 0;
  if (wcspbrk(path, L"*?")) return 0;
  size_t n = wcslen(path);
  bool drive = n > 3 && iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  bool unc = n > 2 && path[0] == L'\\' && path[1] == L'\\';
  if (!drive && !unc) return 0;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return 0;
  // Works on a copy so that trailing separators can go: "C:\tmp\" becomes "C:\tmp".
  std::wstring list(path, n);
  while (!list.empty() && (list.back() == L'\\' || list.back() == L'/')) list.pop_back();
  list.push_back(L'\0');  // the list ends with a second zero
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOERRORUI;
  if (recycle) op.fFlags |= FOF_ALLOWUNDO;
  // The shell can return 0 although part of the operation was aborted, so the flag is tested as
  // well.
  if (SHFileOperationW(&op) != 0 || op.fAnyOperationsAborted) return 0;
  return 1;
}

// The caller owns the returned font and has to release it with DeleteObject. A null or empty
// charset gives nullptr.
HFONT qz_GetFontByCharset(const wchar_t* charset)
{
  if (!charset || !*charset) return nullptr;
  UINT cp = qz_activecodepage(qz_findcodepageW(charset));
  CString key;
  key.Format(L"SOFTWARE\\Classes\\MIME\\Database\\Codepage\\%u", cp);
  CString face;
  CRegistry reg;
  if (reg.OpenKey(CRegistry::localMachine, key.GetString())) reg.GetValue(L"FixedWidthFont", face);
  reg.CloseKey();
  // Covers both a missing registry key and a key without the value.
  if (face.IsEmpty()) face = L"Tahoma";
  LOGFONTW lf = {};
  HDC screen = GetDC(nullptr);
  // Nine points as a character height in pixels; the minus sign excludes internal leading. At 96
  // pixels per inch this is -(9 * 96 / 72) = -12.
  lf.lfHeight = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = FIXED_PITCH;
  lf.lfCharSet = qz_getcharset(cp);
  lstrcpynW(lf.lfFaceName, face.GetString(), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}
