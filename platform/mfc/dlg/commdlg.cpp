// The common dialogs: file, font and colour, each run by the system's own
// modal loop with the owner chosen as for the layer's dialogs.
#include "mfclayer/dlg.h"
#include "../wnd/wndint.h"
#include <vector>

// Wraps the system's file, font and colour pickers so that they run like the layer's other modal
// dialogs. A constructor fills the Win32 structure, DoModal adds the owner and resource module
// just before the call, and RunSystemDialog makes the call between PreModal and PostModal. The
// system writes the choice back into that structure or the buffers it points to, so those must
// stay alive and in place until the results have been read.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

CCommonDialog::CCommonDialog(CWnd* parent) : CDialog((UINT)0, parent) { m_lpszTemplateName = nullptr; }

// Empty hooks around the system call. PostModal runs after a cancel or a failure as well as after
// a choice.
void CCommonDialog::PreModal() {}
void CCommonDialog::PostModal() {}
// Empty so that CDialog's versions, which exchange data and call EndDialog, do not act on a dialog
// that the system closes itself.
void CCommonDialog::OnOK() {}
void CCommonDialog::OnCancel() {}

INT_PTR CCommonDialog::RunSystemDialog(HWND owner, LPCWSTR kind, const std::function<BOOL()>& run) {
  PreModal();
  // Declared outside the block because the ModalOwners object must be gone before PostModal runs.
  BOOL ok;
  {
    // The system disables the owner; the root owner above it goes too.
    afxwnd::ModalOwners owners(owner, owner);
    ok = run();
  }
  PostModal();
  // FALSE means either a cancel or a failure, and the extended error is zero for a cancel. Both
  // return IDCANCEL, so only the trace tells them apart.
  if (!ok && ::CommDlgExtendedError() != 0)
    AfxTrace(L"%s dialog failed (error %u)\n", kind, (unsigned)::CommDlgExtendedError());
  return ok ? IDOK : IDCANCEL;
}

HWND CCommonDialog::PreModalOwner() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : CWnd::GetSafeOwner(nullptr, nullptr);
  HWND hOwner = owner ? owner->GetSafeHwnd() : nullptr;
  // A child window cannot own a dialog, so a view inside a frame, for instance, is replaced by its
  // top-level window.
  if (hOwner && (::GetWindowLongPtrW(hOwner, GWL_STYLE) & WS_CHILD)) hOwner = ::GetAncestor(hOwner, GA_ROOT);
  return hOwner;
}

// ---------------------------------------------------------------------------
// File dialog

namespace {
const DWORD kDefaultFileBuffer = 4 * MAX_PATH;
const DWORD kMultiSelectBuffer = 64 * 1024;
}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD size, BOOL)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog) {
  ZeroMemory(&m_ofn, sizeof(m_ofn));
  // A caller may ask for a shorter structure; zero or a size larger than m_ofn falls back to the
  // full one.
  m_ofn.lStructSize = (size && size <= sizeof(m_ofn)) ? size : sizeof(m_ofn);
  // Room for 1040 characters normally and 65536 for multiple selection, where the folder and all
  // the names share one buffer.
  DWORD chars = (flags & OFN_ALLOWMULTISELECT) ? kMultiSelectBuffer : kDefaultFileBuffer;
  m_szFileName = new wchar_t[chars];
  m_szFileName[0] = 0;
  if (fileName) lstrcpynW(m_szFileName, fileName, (int)chars);
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = chars;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
  if (defExt) {
    m_strDefExt = defExt;
    // This points into m_strDefExt, as lpstrFilter does into m_strFilter, so neither string may
    // change while m_ofn is in use.
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  if (filter) {
    // "desc|pattern|...||" becomes "desc\0pattern\0...\0\0".
    m_strFilter = filter;
    int length = m_strFilter.GetLength();
    // Two extra characters hold the closing nulls, so the list ends properly even if the caller
    // left out the final bars.
    LPWSTR buffer = m_strFilter.GetBuffer(length + 2);
    for (int i = 0; i < length; i++)
      if (buffer[i] == L'|') buffer[i] = 0;
    buffer[length] = 0;
    buffer[length + 1] = 0;
    // The explicit length matters: "Text|*.txt||" has 12 characters and is kept as 13, whereas
    // measuring up to the first null would keep only "Text".
    m_strFilter.ReleaseBuffer(length + 1);
    m_ofn.lpstrFilter = m_strFilter;
  }
}

// Frees the buffer made by the constructor, not whatever m_ofn.lpstrFile points to by now.
CFileDialog::~CFileDialog() { delete[] m_szFileName; }

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = PreModalOwner();
  m_ofn.hInstance = AfxGetResourceHandle();
  return RunSystemDialog(m_ofn.hwndOwner, L"file",
                         [&] { return m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn); });
}

CString CFileDialog::GetPathName() const {
  if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
    // One file: the buffer holds the path; several: the folder and the names.
    const wchar_t* first = m_ofn.lpstrFile;
    const wchar_t* second = first + lstrlenW(first) + 1;
    // With the folder "C:\docs" followed by "a.txt" and "b.txt", the result is "C:\docs\a.txt",
    // the first file chosen.
    if (*second) {
      CString path(first);
      // A drive root such as "C:\" already ends in a backslash.
      if (path.Right(1) != L"\\") path += L'\\';
      return path + second;
    }
  }
  return m_ofn.lpstrFile;
}

CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  int slash = path.ReverseFind(L'\\');
  int other = path.ReverseFind(L'/');
  if (other > slash) slash = other;
  // Without a separator slash is -1, so Mid(0) returns the whole name.
  return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  // Only the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" from GetFileTitle.
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

// A position is the address of the next entry in the buffer; null at the end.
POSITION CFileDialog::GetStartPosition() const {
  return m_ofn.lpstrFile && *m_ofn.lpstrFile ? (POSITION)m_ofn.lpstrFile : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const wchar_t* entry = (const wchar_t*)pos;
  if (!entry) return CString();
  const wchar_t* buffer = m_ofn.lpstrFile;
  const wchar_t* afterFirst = buffer + lstrlenW(buffer) + 1;
  bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && *afterFirst;
  // A single path is returned whole, and the null position ends the caller's loop after one pass.
  if (!several) {
    pos = nullptr;
    return buffer;
  }
  if (entry == buffer) entry = afterFirst;  // the first entry is the folder
  CString path(buffer);
  if (path.Right(1) != L"\\") path += L'\\';
  path += entry;
  // An empty string follows the last name, so reaching it turns the position into null.
  const wchar_t* next = entry + lstrlenW(entry) + 1;
  pos = *next ? (POSITION)next : nullptr;
  return path;
}

// ---------------------------------------------------------------------------
// Font dialog

CFontDialog::CFontDialog(LPLOGFONTW initial, DWORD flags, CDC* printer, CWnd* parent) : CCommonDialog(parent) {
  ZeroMemory(&m_cf, sizeof(m_cf));
  ZeroMemory(&m_lf, sizeof(m_lf));
  m_cf.lStructSize = sizeof(m_cf);
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = flags;
  if (initial) {
    m_lf = *initial;
    // Without this flag ChooseFontW would ignore the contents of m_lf when it opens.
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
  if (printer) {
    m_cf.hDC = printer->GetSafeHdc();
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

INT_PTR CFontDialog::DoModal() {
  m_cf.hwndOwner = PreModalOwner();
  // Templates named by the caller come from the current resource module.
  m_cf.hInstance = AfxGetResourceHandle();
  // GetCurrentFont reads m_lf once the dialog has closed, so the choice must be written there even
  // if the pointer was changed.
  if (m_cf.lpLogFont != &m_lf) m_cf.lpLogFont = &m_lf;
  return RunSystemDialog(m_cf.hwndOwner, L"font", [&] { return ::ChooseFontW(&m_cf); });
}

void CFontDialog::GetCurrentFont(LPLOGFONTW lf) {
  if (!lf) return;
  // While the dialog is open the dialog itself knows the current choice.
  if (m_hWnd) {
    ::SendMessageW(m_hWnd, WM_CHOOSEFONT_GETLOGFONT, 0, (LPARAM)lf);
    return;
  }
  *lf = m_lf;
}

// ---------------------------------------------------------------------------
// Colour dialog

COLORREF* PASCAL CColorDialog::GetSavedCustomColors() {
  // One static array serves all colour dialogs, so custom colours edited in one appear in the next
  // until the process ends.
  static COLORREF colours[16] = {
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colours;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CCommonDialog(parent) {
  ZeroMemory(&m_cc, sizeof(m_cc));
  m_cc.lStructSize = sizeof(m_cc);
  m_cc.lpCustColors = GetSavedCustomColors();
  // CC_RGBINIT makes the dialog start from rgbResult, which also receives the choice.
  m_cc.Flags = flags | CC_RGBINIT;
  m_cc.rgbResult = initial;
}

INT_PTR CColorDialog::DoModal() {
  m_cc.hwndOwner = PreModalOwner();
  m_cc.hInstance = (HWND)AfxGetResourceHandle();
  return RunSystemDialog(m_cc.hwndOwner, L"colour", [&] { return ::ChooseColorW(&m_cc); });
}
