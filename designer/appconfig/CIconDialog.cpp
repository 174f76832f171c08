/*
 * Shows the shell's icon picker and keeps the chosen file name, index and icon handle. DoModal
 * runs PickIcon through RunSystemDialog, restores the earlier choice unless the answer is IDOK,
 * and otherwise expands the name and extracts the icon.
 */
#include "CIconDialog.h"

#include <shellapi.h>

namespace {

void ExpandInto(LPCWSTR text, wchar_t* out) {
  out[0] = 0;
  if (!text || !*text) return;
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = ::ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
  // The returned length includes the terminating null; 0 is a failure and more than MAX_PATH a
  // buffer too small, and both fall back to the unexpanded text.
  lstrcpynW(out, n > 0 && n <= MAX_PATH ? buffer : text, MAX_PATH);
}

}  // namespace

CIconDialog::CIconDialog(LPCWSTR fileName, int iconIndex, CWnd* parent)
    : CCommonDialog(parent), m_nIconIndex(iconIndex), m_hIcon(nullptr), m_nIconCount(0) {
  ExpandInto(fileName, m_szFileName);
}

CIconDialog::~CIconDialog() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

int CIconDialog::PickIcon(HWND owner) {
  typedef int(WINAPI * PickFn)(HWND, LPWSTR, UINT, int*);
  // the system's own shell library, never one found on the search path
  wchar_t path[MAX_PATH] = {};
  UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
  // "\shell32.dll" takes 12 characters and its null one more.
  if (n == 0 || n + 13 >= MAX_PATH) return 0;
  lstrcatW(path, L"\\shell32.dll");
  HMODULE shell = ::LoadLibraryW(path);
  if (!shell) return 0;
  PickFn pick = (PickFn)(void*)::GetProcAddress(shell, MAKEINTRESOURCEA(62));
  int result = 0;
  if (pick) {
    wchar_t name[MAX_PATH];
    lstrcpynW(name, m_szFileName, MAX_PATH);
    int index = m_nIconIndex;
    result = pick(owner, name, MAX_PATH, &index);
    if (result == 1) {
      lstrcpynW(m_szFileName, name, MAX_PATH);
      m_nIconIndex = index;
    }
  }
  ::FreeLibrary(shell);
  return result;
}

INT_PTR CIconDialog::DoModal() {
  HWND owner = PreModalOwner();
  wchar_t keptName[MAX_PATH];
  lstrcpynW(keptName, m_szFileName, MAX_PATH);
  int keptIndex = m_nIconIndex;
  INT_PTR answer = RunSystemDialog(owner, L"pick icon", [&]() { return PickIcon(owner) == 1; });
  if (answer != IDOK) {
    lstrcpynW(m_szFileName, keptName, MAX_PATH);
    m_nIconIndex = keptIndex;
    return IDCANCEL;
  }
  // ExpandInto empties its output before it reads the text, so the name must be passed from a
  // separate copy.
  wchar_t chosen[MAX_PATH];
  lstrcpynW(chosen, m_szFileName, MAX_PATH);
  ExpandInto(chosen, m_szFileName);
  // An index of -1 makes ExtractIconW answer the number of icons instead of a handle.
  m_nIconCount = (int)(INT_PTR)::ExtractIconW(AfxGetInstanceHandle(), m_szFileName, (UINT)-1);
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hIcon = nullptr;
  // only an index inside the file's icons is extracted
  if (m_nIconIndex >= 0 && m_nIconIndex < m_nIconCount)
    ::ExtractIconExW(m_szFileName, m_nIconIndex, &m_hIcon, nullptr, 1);
  return IDOK;
}
