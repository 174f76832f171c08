// Shared utilities of the designer.
#include <winsock2.h>

#include "NxdShellUtil.h"

#include <qz/QzXml.h>

#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <memory>
#include <string>
#include <mlang.h>
#include <sys/stat.h>
#include <urlmon.h>

#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzNet.h>
#include <qz/QzPlatform.h>

#include "NxdProject.h"
#include "NxdShellServices.h"

// ---------------------------------------------------------------------------
// Held files

int NxdRewriteHeldFile(Qz_File& file, const void* data, int len) {
  // Gathers helpers the designer shares: rewriting files it holds open, decoding and packing data,
  // checking typed names, reading an .inf out of a cabinet, fetching update information, and
  // window and registry tasks. Most stand alone, but three work in pairs. NxdReplaceHeldFile falls
  // back on NxdRewriteHeldFile when the file cannot be swapped, ReadCabInfFile gets its file
  // through the Cab callbacks that FDICopy calls, and DownloadUpdateInfo leaves the transfer to
  // FetchUpdateInfo on a thread. Texts for the user go through GetShellServices.
  if (!file.IsOpen() || len < 0 || (len > 0 && !data)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LONGLONG size = file.GetSize();
  // The size is passed on as an int below, so a file of 2147483647 bytes or more is refused before
  // anything is written.
  if (size < 0 || size >= 0x7FFFFFFF) {
    ::SetLastError(ERROR_FILE_TOO_LARGE);
    return 0;
  }
  // The old bytes, whole, before anything is written.
  std::string old((size_t)size + 1, '\0');
  int count = (int)size;
  // count goes in as the wanted length and is compared with size afterwards; a short read ends
  // here, because an incomplete copy could not restore the file.
  if (file.Seek(0, FILE_BEGIN) != 0 || (size > 0 && (file.Read(&old[0], count) < 0 || count != (int)size))) {
    ::SetLastError(file.GetError() ? file.GetError() : ERROR_READ_FAULT);
    return 0;
  }
  if (file.Seek(0, FILE_BEGIN) != 0) return 0;
  const int written = len > 0 ? file.Write(data, len) : 0;
  // Writing 10 bytes over an old 25 leaves 15 old ones behind the position; Cut removes them. Only
  // a full write followed by a cut counts as success.
  if (written == len && file.Cut()) return 1;
  // Taken before the restore, whose own file calls could replace the error that the caller should
  // see.
  const DWORD error = file.GetError() ? file.GetError() : ERROR_WRITE_FAULT;
  // The old bytes back, then cut to their length (a few tries: a new text
  // longer than the old would otherwise leave its tail behind them).
  const bool back = file.Seek(0, FILE_BEGIN) == 0 && (size == 0 || file.Write(old.data(), (int)size) == (int)size);
  bool cut = false;
  // Each try seeks again because the cut is made at the current position. The second and third
  // wait 50 ms first, and none is made when the old bytes did not go back whole.
  for (int attempt = 0; back && !cut && attempt < 3; ++attempt) {
    if (attempt) ::Sleep(50);
    cut = file.Seek(size, FILE_BEGIN) == size && file.Cut();
  }
  if (!back || !cut) {
    CString line;
    line.Format(L"The file %s could not be put back as it was.", file.GetPath().GetString());
    GetShellServices()->PrintMessage(line);
  }
  ::SetLastError(error);
  return 0;
}

int NxdReplaceHeldFile(Qz_File& file, const void* data, int len, int* mode) {
  if (!file.IsOpen() || len < 0 || (len > 0 && !data)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const CString path = file.GetPath().GetString();
  // The temporary file lies in the target's own folder, so the later move is a rename within one
  // volume. A path without a backslash gives an empty folder, and "." is used.
  CString folder = path.Left(path.ReverseFind(L'\\') + 1);
  wchar_t temp[MAX_PATH + 1] = {};
  if (!::GetTempFileNameW(folder.IsEmpty() ? L"." : (LPCWSTR)folder, L"nxd", 0, temp)) return 0;
  // The new text, whole and on the disk, before the old one is given up.
  HANDLE out = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  BOOL ok = out != INVALID_HANDLE_VALUE;
  DWORD written = 0;
  if (ok && len > 0) ok = ::WriteFile(out, data, (DWORD)len, &written, nullptr) && written == (DWORD)len;
  if (ok) ok = ::FlushFileBuffers(out);
  // Read before CloseHandle, which may change the last error. A short write that reports no error
  // can leave 0 here, and the end of the function then sets ERROR_WRITE_FAULT.
  DWORD error = ok ? 0 : ::GetLastError();
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  if (ok) {
    // The hold is given back for the moment of the replace and taken again
    // on the new file (on the old one when the replace failed).
    file.Close();
    ok = ::MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) error = ::GetLastError();
    // Open answers 0 on success, and mode receives that answer. The return value speaks only of
    // the writing: 1 with a nonzero mode means the new text is in place but the file is no longer
    // held. When the function ends before this point, mode is not touched.
    const int reopened = file.Open(path, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 1);
    if (mode) *mode = reopened;
    if (reopened != 0) {
      CString line;
      line.Format(ok ? L"The file %s could not be held for writing again after it was written."
                     : L"The file %s was not written, and could not be held for writing again.",
                  (LPCWSTR)path);
      GetShellServices()->PrintMessage(line);
    } else if (!ok && (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)) {
      // Another program has the file open (a second designer shows the
      // project read only): it cannot be replaced, so it is written through
      // the hold, which puts the old bytes back when the write fails; the
      // new text stays whole in the temporary file until that write is done.
      const int rewritten = NxdRewriteHeldFile(file, data, len);
      // Carried over the DeleteFileW call, which could overwrite the reason the rewrite failed.
      error = ::GetLastError();
      ::DeleteFileW(temp);
      ::SetLastError(error);
      return rewritten;
    }
  }
  if (!ok) {
    ::DeleteFileW(temp);
    ::SetLastError(error ? error : ERROR_WRITE_FAULT);
  }
  return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Texts, compression, images, code pages

LPCWSTR NxdAppTitle() {
  LPCWSTR name = AfxGetAppName();
  return name && *name ? name : L"Nxd320";
}

BOOL NxdFileExists(LPCWSTR path) {
  const DWORD attributes = path && *path ? ::GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int NxdByteOrderMark(const void* data, size_t length) {
  const unsigned char* b = (const unsigned char*)data;
  // The length is tested before any byte is read, so data may be null when length is 0.
  if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kBomUtf8;
  if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) return kBomUtf16Le;
  if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) return kBomUtf16Be;
  return kBomNone;
}

UINT NxdByteOrderMarkCodePage(int mark) {
  return mark == kBomUtf8 ? 65001 : mark == kBomUtf16Le ? 1200 : mark == kBomUtf16Be ? 1201 : 0;
}

Qz_WString DecodeTextBytes(const Qz_Buffer& bytes, UINT cp) {
  const int n = bytes.GetLength();
  const int mark = NxdByteOrderMark(bytes.GetData(), n > 0 ? (size_t)n : 0);
  if (!mark) return Qz_WString(bytes.GetData(), n, cp);
  // The mark overrides cp and does not become part of the text: for the bytes EF BB BF 41 the skip
  // is 3, and only 41 is decoded, as UTF-8.
  const int skip = mark == kBomUtf8 ? 3 : 2;
  return Qz_WString(bytes.GetData() + skip, n - skip, NxdByteOrderMarkCodePage(mark));
}

void CompressBuffer(const Qz_Buffer& src, Qz_Buffer& dest, int level) {
  Qz_Buffer packed;
  // Packing into a separate buffer keeps a failed attempt out of dest, which then receives src
  // unpacked. Nothing tells the caller which of the two it got.
  if (Qz_Compress::Encode(src, packed, level) == 0) dest = packed;
  else dest = src;
}

int SaveImageItems(const Qz_ImageItemList* images, Qz_Buffer& dest, int compress) {
  if (!images) return 0;
  Qz_Buffer block = images->GetSaveBuffer(0);
  if (compress) CompressBuffer(block, dest, Qz_Compress::QZ_COMPRESS_FILES);
  else dest = block;
  return 1;
}

namespace {
// The interfaces of the multi-language service (not in the import libraries).
const GUID kIIDMultiLanguage2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};
const GUID kIIDMLangCodePages = {0x359F3443, 0xBD4A, 0x11D0, {0xB1, 0x88, 0x00, 0xAA, 0x00, 0x38, 0xC9, 0x69}};
}  // namespace

// Asks the multi-language service for the set of code pages that contain ch and lets it choose
// one, with the system's ANSI code page as the preferred choice. The result is -1 when a step
// fails or the set is empty.
int GetCharCodePage(wchar_t ch) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = -1;
  IMultiLanguage2* ml = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kIIDMultiLanguage2,
                                 (void**)&ml))) {
    IMLangCodePages* pages = nullptr;
    if (SUCCEEDED(ml->QueryInterface(kIIDMLangCodePages, (void**)&pages))) {
      DWORD set = 0;
      UINT cp = 0;
      if (SUCCEEDED(pages->GetCharCodePages(ch, &set)) && set &&
          SUCCEEDED(pages->CodePagesToCodePage(set, GetACP(), &cp)))
        result = (int)cp;
      pages->Release();
    }
    ml->Release();
  }
  // Only a successful CoInitializeEx, S_FALSE included, must be balanced. It fails when the thread
  // already runs COM in another mode; the calls above work then too.
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

// ---------------------------------------------------------------------------
// Names typed by the user

namespace {

void NameMessage(const CString& text, UINT checks) {
  // kNameQuiet wins when kNameMessageBox is set as well.
  if (checks & kNameQuiet) return;
  if (checks & kNameMessageBox) GetShellServices()->ShowWarning(text);
  else GetShellServices()->PrintMessage(text);
}

bool IsSpecialChar(wchar_t c) {
  static const wchar_t kSpecial[] = L"\t\n\r ~!#$%&'()*+,./:;<=>?@[\\]^{|}\"`";
  // wcschr also finds the terminating zero of kSpecial, so a zero c has to be ruled out first.
  return c && wcschr(kSpecial, c) != nullptr;
}

}  // namespace

// Runs the checks that the flags ask for, in a fixed order, and returns 0 at the first that fails;
// 1 means that all of them passed. A null or empty text fails without a message.
int ValidateNameText(LPCWSTR text, UINT codePage, LPCWSTR label, UINT checks) {
  if (!text || !*text) return 0;
  CString name(label ? label : L"");
  CString message;
  if ((checks & kNameNoDigitFirst) && text[0] >= L'0' && text[0] <= L'9') {
    message.Format(L"No numeric characters are allowed as the first character of %s", (LPCWSTR)name);
    NameMessage(message, checks);
    return 0;
  }
  if (checks & kNameNoSpecial) {
    for (LPCWSTR p = text; *p; ++p) {
      if (!IsSpecialChar(*p)) continue;
      message.Format(L"No special characters as a %s ex) \\t\\n\\r' !\\#$%%&'()*+,-./:;<=>?@[\\]^", (LPCWSTR)name);
      message += L"`{|}~ ";
      NameMessage(message, checks);
      return 0;
    }
  }
  if (checks & kNameNoDoubleByte) {
    if (codePage == 0) codePage = GetShellServices()->GetDefaultCodePage();
    for (LPCWSTR p = text; *p; ++p) {
      if (*p < 256) continue;
      // The label decides how strict the check is. With one, a character from 256 up is refused
      // outright; without one, it passes if GetCharCodePage names the wanted code page, and an
      // answer of -1 counts as a mismatch.
      if (!name.IsEmpty()) {
        message.Format(L"No double-byte character is allowed as a part of %s.", (LPCWSTR)name);
        NameMessage(message, checks);
        return 0;
      }
      if (GetCharCodePage(*p) != (int)codePage) {
        message.Format(L"Property value \"%s\" contains characters in Unicode format. It will be lost if you save "
                       L"this file with current codepage.To keep this, change Codepage of Project or Application "
                       L"Group as UTF-8.",
                       text);
        // Goes to PrintMessage directly, so kNameQuiet and kNameMessageBox have no effect on this
        // text.
        GetShellServices()->PrintMessage(message);
        return 0;
      }
    }
  }
  return 1;
}

BOOL NxdIsInvalidColumnId(LPCWSTR id) { return id && *id >= L'0' && *id <= L'9'; }

CString NxdInvalidColumnText(LPCWSTR name) {
  CString text;
  text.Format(L"Invalid Column name [%s] - no numeric characters are allowed as the first character of Column ID",
              name ? name : L"");
  return text;
}

// ---------------------------------------------------------------------------
// Cabinet .inf files

namespace {

FNALLOC(CabAlloc) { return malloc(cb); }
FNFREE(CabFree) { free(pv); }
// Binary mode is forced because text mode would change line ends and stop at a Ctrl+Z byte within
// the cabinet data.
FNOPEN(CabOpen) { return _open(pszFile, oflag | _O_BINARY, pmode); }
FNREAD(CabRead) { return (UINT)_read((int)hf, pv, cb); }
FNWRITE(CabWrite) { return (UINT)_write((int)hf, pv, cb); }
FNCLOSE(CabClose) { return _close((int)hf); }
FNSEEK(CabSeek) { return _lseek((int)hf, dist, seektype); }

// The bare file name of an entry, or "" for one that must not be written:
// folder parts go; "..", ".", drives and names without characters are refused.
std::string SafeEntryName(const char* entry) {
  std::string name(entry ? entry : "");
  // "a\b\setup.inf" becomes "setup.inf"; "c:setup.inf" has no separator to cut at and is refused
  // for its colon.
  size_t cut = name.find_last_of("\\/");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos) return std::string();
  return name;
}

bool EndsWithInf(const std::string& name) {
  return name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".inf") == 0;
}

// Handed to FDICopy as the user pointer. CabNotify reads folder and fills in extracted, which
// ReadCabInfFile looks at once the copy has ended.
struct CabContext {
  std::string folder;     // the private folder, with its final "\"
  std::string extracted;  // the path of the .inf written, empty until one is
};

// FDICopy calls this for each step. For a file to copy, 0 skips it, -1 stops the whole copy, and
// another value is the handle that FDI writes the contents to.
FNFDINOTIFY(CabNotify) {
  CabContext* ctx = (CabContext*)pfdin->pv;
  switch (fdint) {
    case fdintCOPY_FILE: {
      std::string name = SafeEntryName(pfdin->psz1);
      // A filled extracted means that one .inf has been taken, so later ones are skipped.
      if (!ctx->extracted.empty() || name.empty() || !EndsWithInf(name)) return 0;  // skipped
      std::string path = ctx->folder + name;
      int fd = _open(path.c_str(), _O_BINARY | _O_CREAT | _O_EXCL | _O_WRONLY, _S_IREAD | _S_IWRITE);
      // Noted at creation rather than at close, so that RemoveFolder also deletes a file whose
      // extraction broke off.
      if (fd >= 0) ctx->extracted = path;
      return fd >= 0 ? fd : -1;
    }
    case fdintCLOSE_FILE_INFO:
      _close((int)pfdin->hf);
      // The callback has to close the handle itself; TRUE tells FDI to go on.
      return TRUE;
    default:
      return 0;
  }
}

// A new folder of its own under the temporary folder.
std::string MakePrivateFolder() {
  char tmp[MAX_PATH];
  if (!GetTempPathA(MAX_PATH, tmp)) return std::string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH];
    wsprintfA(name, "%snxdcab_%lu_%lu_%d\\", tmp, GetCurrentProcessId(), GetTickCount(), attempt);
    // CreateDirectoryA fails for a name that exists, so success proves that the folder is new.
    // Otherwise the next attempt number changes the name, up to 100 times, and an empty string
    // reports failure.
    if (CreateDirectoryA(name, nullptr)) return name;
  }
  return std::string();
}

void RemoveFolder(const std::string& folder, const std::string& file) {
  // RemoveDirectoryA takes only an empty folder, so the file has to go first.
  if (!file.empty()) DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

// FDI wants the cabinet's folder, with its final backslash, and its name as separate ANSI strings.
// If a step fails or no .inf is found, the settings are returned as they were constructed.
Qz_Config ReadCabInfFile(LPCWSTR cabinetPath) {
  Qz_Config settings;
  Qz_AString ansiPath(cabinetPath, -1, 0);
  std::string path(ansiPath.GetString());
  size_t cut = path.find_last_of("\\/");
  std::string cabFolder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string cabName = cut == std::string::npos ? path : path.substr(cut + 1);
  ERF erf = {};
  HFDI fdi = FDICreate(CabAlloc, CabFree, CabOpen, CabRead, CabWrite, CabClose, CabSeek, cpuUNKNOWN, &erf);
  if (!fdi) return settings;
  FDICABINETINFO info = {};
  int fd = _open(path.c_str(), _O_BINARY | _O_RDONLY);
  BOOL isCab = fd >= 0 && FDIIsCabinet(fdi, fd, &info);
  if (fd >= 0) _close(fd);
  if (isCab) {
    CabContext ctx;
    ctx.folder = MakePrivateFolder();
    if (!ctx.folder.empty()) {
      BOOL copied = FDICopy(fdi, &cabName[0], &cabFolder[0], 0, CabNotify, nullptr, &ctx);
      // The file has to be loaded before RemoveFolder deletes it in the next step.
      if (copied && !ctx.extracted.empty()) settings.Load(Qz_WString(ctx.extracted.c_str(), -1, 0));
      RemoveFolder(ctx.folder, ctx.extracted);
    }
  }
  FDIDestroy(fdi);
  return settings;
}

// ---------------------------------------------------------------------------
// Update information

namespace {

// One download, shared by the caller and the thread that fetches: a caller
// that stops waiting leaves the rest to the thread.
struct UpdateDownload {
  std::wstring url;
  std::string bytes;
  HRESULT hr = E_FAIL;
};

DWORD WINAPI FetchUpdateInfo(LPVOID param) {
  // Frees the heap-held shared_ptr on return and with it the thread's share; the download itself
  // lives until the caller has let go as well.
  std::unique_ptr<std::shared_ptr<UpdateDownload>> owner(static_cast<std::shared_ptr<UpdateDownload>*>(param));
  UpdateDownload& d = **owner;
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IStream* stream = nullptr;
  d.hr = URLOpenBlockingStreamW(nullptr, d.url.c_str(), &stream, 0, nullptr);
  if (SUCCEEDED(d.hr) && stream) {
    char piece[255];
    for (;;) {
      ULONG got = 0;
      HRESULT hr = stream->Read(piece, sizeof piece, &got);
      if (got > 0) d.bytes.append(piece, got);  // every byte read, zero bytes too
      // Tested after the append because Read can deliver the last bytes together with S_FALSE.
      if (FAILED(hr) || hr == S_FALSE || got == 0) break;
    }
    stream->Release();
  } else if (SUCCEEDED(d.hr)) {
    d.hr = E_FAIL;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace

BOOL DownloadUpdateInfo(LPCWSTR url, Qz_VariableList* vars, Qz_DatasetList* datasets, DWORD timeoutMs) {
  if (!url || !*url) return FALSE;
  auto download = std::make_shared<UpdateDownload>();
  download->url = url;
  // The thread needs a share of its own that outlives this function after a timeout. Once started,
  // the thread frees it; if none could be created, it is deleted below.
  auto* param = new std::shared_ptr<UpdateDownload>(download);
  HANDLE thread = ::CreateThread(nullptr, 0, FetchUpdateInfo, param, 0, nullptr);
  HRESULT hr = E_FAIL;
  if (!thread) {
    delete param;
    hr = HRESULT_FROM_WIN32(::GetLastError());
  } else {
    const BOOL done = ::WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
    ::CloseHandle(thread);
    // download->hr is read only after the thread has ended. After a timeout the thread may still
    // be writing to it, so a fixed error is used instead.
    hr = done ? download->hr : HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  }
  if (FAILED(hr)) {
    CString text;
    text.Format(L"Fail to get update information file.\nCheck message and the update URL.\n\n%s",
                (LPCWSTR)CString(QzSysErrorStr((DWORD)hr).GetString()));
    GetShellServices()->ShowWarning(text);
    return FALSE;
  }
  // An empty answer fails without a warning, unlike a failed transfer.
  if (download->bytes.empty()) return FALSE;
  Qz_Buffer bytes;
  bytes.Append(download->bytes.data(), (int)download->bytes.size());
  UINT cp = GetShellServices()->GetDefaultCodePage();
  return QzXmlStreamLoad(bytes, vars, datasets, &cp) >= 0 ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Windows

BOOL NxdClipboardHolds(HWND owner, UINT format) {
  if (!format || !::OpenClipboard(owner)) return FALSE;
  BOOL has = FALSE;
  // Fetching the data, rather than asking whether the format is listed, makes an owner that
  // renders late produce it now. The handle still belongs to the clipboard and is not freed.
  if (HANDLE data = ::GetClipboardData(format)) {
    if (::GlobalLock(data)) {
      has = TRUE;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return has;
}

void OffsetChildWindow(HWND parent, HWND child, int dx, int dy, BOOL edgesOnly) {
  RECT r;
  if (!GetWindowRect(child, &r)) return;
  MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
  r.left += dx;
  r.top += dy;
  // With edgesOnly the right and bottom edges stay put, so the size changes instead: a dx of 5
  // makes a child 100 wide 95 wide.
  if (!edgesOnly) {
    r.right += dx;
    r.bottom += dy;
  }
  MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

BOOL NxdDeployProfileCheck::HasProfiles(LPCWSTR path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
    // A file that cannot be queried also drops the remembered answer, so the next call that can
    // reads the file afresh.
    m_known = FALSE;
    return FALSE;
  }
  LONGLONG size = ((LONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  if (m_known && m_path.CompareNoCase(path) == 0 && size == m_size &&
      ::CompareFileTime(&data.ftLastWriteTime, &m_time) == 0)
    return m_answer;
  m_path = path;
  m_time = data.ftLastWriteTime;
  m_size = size;
  m_known = TRUE;
  // Set along with the key, before reading: a file that cannot be read or parsed is remembered as
  // having no profiles until its size or write time changes, or another path is asked for.
  m_answer = FALSE;
  Qz_Buffer bytes;
  Qz_XmlDOM doc;
  if (Qz_File::ReadFile(path, bytes) > 0 && doc.LoadXML(bytes)) {
    Qz_DOMElement* urls = doc.FindTagRecurs(L"UrlList");
    m_answer = urls && urls->GetChildElementCount() > 0;
  }
  return m_answer;
}

CString NxdWindowText(HWND window) {
  CString text;
  const int length = window ? ::GetWindowTextLengthW(window) : 0;
  if (length > 0) {
    ::GetWindowTextW(window, text.GetBuffer(length + 1), length + 1);
    // Takes the length from the terminating zero, since GetWindowTextLengthW may report more
    // characters than are copied.
    text.ReleaseBuffer();
  }
  return text;
}

void NxdChangeFonts(Qz_Component* component) {
  if (!component) return;
  component->ChangeFont();
  // A component that is no container gives a null list, which ends the recursion. A wrapper
  // without a component is caught by the null test at the top.
  Qz_Container* container = dynamic_cast<Qz_Container*>(component);
  Qz_ComponentWrapperList* list = container ? container->GetWrapperList() : nullptr;
  for (int i = 0; list && i < list->Count(); ++i)
    if (list->GetAt(i)) NxdChangeFonts(list->GetAt(i)->GetComponent());
}

// ---------------------------------------------------------------------------
// Window placement

namespace {
CString PlacementKey(LPCWSTR name) {
  // The search histories use the same parent key, and storing one deletes its key first, so a
  // window name must differ from every list name.
  return CString(L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\Settings\\") + name;
}
}  // namespace

void NxdSaveWindowPlacement(HWND window, LPCWSTR name) {
  WINDOWPLACEMENT place = {sizeof place};
  if (!::IsWindow(window) || !::GetWindowPlacement(window, &place)) return;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, PlacementKey(name), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key, L"Placement", 0, REG_BINARY, (const BYTE*)&place.rcNormalPosition, sizeof(RECT));
  ::RegCloseKey(key);
}

BOOL NxdRestoreWindowPlacement(HWND window, LPCWSTR name) {
  RECT kept = {};
  DWORD size = sizeof kept, type = 0;
  // A stored value of another size than a RECT is refused, because kept would be only partly
  // filled.
  if (::RegGetValueW(HKEY_CURRENT_USER, PlacementKey(name), L"Placement", RRF_RT_REG_BINARY, &type, &kept, &size) !=
          ERROR_SUCCESS ||
      size != sizeof kept)
    return FALSE;
  // A position that no longer touches any monitor, as after a screen was removed, is not used. The
  // stored right and bottom edges serve only this test; the window keeps its present size.
  if (!::MonitorFromRect(&kept, MONITOR_DEFAULTTONULL)) return FALSE;
  ::SetWindowPos(window, nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
