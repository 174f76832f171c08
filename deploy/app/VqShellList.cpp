// The file-type icons.
#include "VqShellList.h"

#include <shellapi.h>

// Keeps a small image list, a large image list and a vector of keys in step, so that one index
// names the same icon in all three. Init builds the lists and seeds them through ExtractIcons and
// AddIcons; GetFileIcons fetches further icons for AddIcons, and FindKey turns a key back into its
// index. The image lists keep copies, so the icons in a ShellIconRecord stay with whoever holds
// it, and Destroy has to be called because dropping a record frees nothing.
void ShellIconRecord::Destroy() {
  if (large) ::DestroyIcon(large);
  if (small) ::DestroyIcon(small);
  large = small = nullptr;
}

CShellList::~CShellList() { Free(); }

void CShellList::Free() {
  if (m_small) ImageList_Destroy(m_small);
  if (m_large) ImageList_Destroy(m_large);
  m_small = m_large = nullptr;
  m_keys.clear();
}

BOOL CShellList::Init() {
  Free();
  m_small = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 1, 1000);
  m_large = ImageList_Create(32, 32, ILC_COLORDDB | ILC_MASK, 1, 1000);
  if (!m_small || !m_large) return FALSE;
  ImageList_SetBkColor(m_small, 1);
  ImageList_SetBkColor(m_large, 1);
  const struct {
    const wchar_t* key;
    int index;
  } defaults[] = {{L"*", 0}, {L".", 3}};
  for (const auto& d : defaults) {
    ShellIconRecord icons = ExtractIcons(L"shell32.dll", d.index);
    const int added = AddIcons(icons, d.key);
    icons.Destroy();
    if (added < 0) return FALSE;
  }
  return TRUE;
}

ShellIconRecord CShellList::ExtractIcons(const CString& file, int index) {
  ShellIconRecord icons;
  ::ExtractIconExW(file, index, &icons.large, &icons.small, 1);
  return icons;
}

ShellIconRecord CShellList::GetFileIcons(const CString& path) const {
  ShellIconRecord icons;
  SHFILEINFOW info = {};
  if (::SHGetFileInfoW(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    icons.small = info.hIcon;
  info = SHFILEINFOW();
  if (::SHGetFileInfoW(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_ICON | SHGFI_LARGEICON | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES)) {
    icons.large = info.hIcon;
    icons.typeName = info.szTypeName;
  }
  if (!icons.small && m_small) icons.small = ImageList_GetIcon(m_small, 0, ILD_NORMAL);
  if (!icons.large && m_large) icons.large = ImageList_GetIcon(m_large, 0, ILD_NORMAL);
  return icons;
}

int CShellList::AddIcons(const ShellIconRecord& icons, const CString& key) {
  if (!m_small || !m_large || !icons.small || !icons.large) return -1;
  const int small = ImageList_AddIcon(m_small, icons.small);
  const int large = ImageList_AddIcon(m_large, icons.large);
  // Takes back the half that succeeded, so the lists stay as long as m_keys. With 2 keys, a small
  // icon added at index 2 and a refused large one leave 2 images in both lists.
  if (small < 0 || large < 0) {
    if (small >= 0) ImageList_Remove(m_small, small);
    if (large >= 0) ImageList_Remove(m_large, large);
    return -1;
  }
  m_keys.push_back(key);
  return (int)m_keys.size() - 1;
}

int CShellList::FindKey(const CString& key) const {
  // Lowers the asked key but not the stored ones: "XML" finds a stored "xml", while a stored "Js"
  // is found by no spelling, so keys have to be added in lower case.
  CString lower = key;
  lower.MakeLower();
  for (size_t i = 0; i < m_keys.size(); ++i)
    if (m_keys[i] == lower) return (int)i;
  return -1;
}
