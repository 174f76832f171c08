// The recent-file list in a menu: its entries replace the first entry's item.
#include "mfclayer/doc.h"
#include <shlwapi.h>
#include <algorithm>

BOOL CRecentFileList::GetDisplayName(CString& name, int index, LPCWSTR curDir, int curDirLength,
                                     BOOL atLeastName) const {
  name.Empty();
  if (index < 0 || index >= m_nSize || m_arrNames[index].IsEmpty()) return FALSE;
  const CString& path = m_arrNames[index];
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  // A file of the current folder shows its name only.
  if (curDir && curDirLength > 0 && slash == curDirLength && path.Left(curDirLength).CompareNoCase(curDir) == 0) {
    name = path.Mid(slash + 1);
  } else if (m_nMaxDisplayLength > 0 && path.GetLength() > m_nMaxDisplayLength) {
    wchar_t shortened[MAX_PATH * 2] = {};
    UINT room = (UINT)std::min(m_nMaxDisplayLength + 1, MAX_PATH * 2);
    name = ::PathCompactPathExW(shortened, path, room, 0) ? CString(shortened) : path.Mid(slash + 1);
    if (atLeastName && name.GetLength() < path.GetLength() - slash - 1) name = path.Mid(slash + 1);
  } else {
    name = path;
  }
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* menu = pCmdUI->m_pMenu;
  BOOL any = m_nSize > 0 && !m_arrNames[0].IsEmpty();
  if (!menu) {
    pCmdUI->Enable(any);
    return;
  }
  if (m_strOriginal.IsEmpty()) menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  // The old entries go; the first entry's item marks the place.
  for (int i = 1; i < m_nSize; i++) ::DeleteMenu(menu->m_hMenu, pCmdUI->m_nID + (UINT)i, MF_BYCOMMAND);
  if (!any) {
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  ::DeleteMenu(menu->m_hMenu, pCmdUI->m_nID, MF_BYCOMMAND);
  wchar_t folder[MAX_PATH] = {};
  int folderLength = (int)::GetCurrentDirectoryW(MAX_PATH, folder);
  UINT at = pCmdUI->m_nIndex;
  for (int i = 0; i < m_nSize; i++) {
    CString name;
    if (!GetDisplayName(name, i, folder, folderLength)) break;
    name.Replace(L"&", L"&&");  // a file name's '&' is no accelerator
    CString text;
    text.Format(i < 9 ? L"&%d %s" : L"%d %s", i + 1, (LPCWSTR)name);
    ::InsertMenuW(menu->m_hMenu, at++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + (UINT)i, text);
  }
  // The update goes on after the entries, which are enabled.
  pCmdUI->m_nIndex = at - 1;
  pCmdUI->m_nIndexMax = (UINT)::GetMenuItemCount(menu->m_hMenu);
  pCmdUI->m_bEnableChanged = TRUE;
}
