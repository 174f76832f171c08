/*
 * Keeps two lists of 16 x 16 images, one filled from a bitmap resource and one from the icon files
 * named in an XML document. LoadStandard also makes a separate icon of each standard image, so
 * that these can be handed out by index. It has to run before LoadUserIcons, which puts a standard
 * icon in the place of a user icon it cannot get. An icon added later needs both AddUserIcon and
 * RecordUserIcon, in the same order, because a reload rebuilds the images from the order of the
 * entries.
 */
#include "NxdComponentImages.h"

#include <commctrl.h>
#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <shellapi.h>

#include "QzRegCompList.h"

namespace {

HIMAGELIST NewIconList() { return ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8); }

}  // namespace

NxdComponentImages::NxdComponentImages() : m_hStandard(nullptr), m_hUser(NewIconList()) {}

NxdComponentImages::~NxdComponentImages() {
  ReleaseStandard();
  if (m_hUser) ImageList_Destroy(m_hUser);
}

// ImageList_GetIcon makes icons that are independent of the list, so each one needs its own
// DestroyIcon besides the ImageList_Destroy.
void NxdComponentImages::ReleaseStandard() {
  for (HICON icon : m_standard)
    if (icon) DestroyIcon(icon);
  m_standard.clear();
  if (m_hStandard) ImageList_Destroy(m_hStandard);
  m_hStandard = nullptr;
}

BOOL NxdComponentImages::LoadStandard(HINSTANCE module, UINT bitmapId, COLORREF mask) {
  HIMAGELIST list = ImageList_LoadImageW(module, MAKEINTRESOURCEW(bitmapId), 16, 0, mask, IMAGE_BITMAP,
                                         LR_CREATEDIBSECTION);
  if (!list) return FALSE;
  // The old set is released once the new list exists, so a missing bitmap leaves the previous
  // images in use. The count follows from the bitmap's width: 384 pixels give 24 images, 0 to 23.
  ReleaseStandard();
  m_hStandard = list;
  int n = ImageList_GetImageCount(list);
  m_standard.reserve(n);
  for (int i = 0; i < n; ++i) m_standard.push_back(ImageList_GetIcon(list, i, ILD_NORMAL));
  return TRUE;
}

HICON NxdComponentImages::GetStandardIcon(int i) const {
  return i >= 0 && i < (int)m_standard.size() ? m_standard[i] : nullptr;
}

int NxdComponentImages::GetUserCount() const { return m_hUser ? ImageList_GetImageCount(m_hUser) : 0; }

HICON NxdComponentImages::ExtractUserIcon(int k) const {
  if (k < 0 || k >= GetUserCount()) return nullptr;
  return ImageList_GetIcon(m_hUser, k, ILD_NORMAL);
}

int NxdComponentImages::AddUserIcon(HICON icon) {
  if (!icon || !m_hUser) return -1;
  return ImageList_AddIcon(m_hUser, icon);
}

HICON NxdComponentImages::LoadFileIcon(LPCWSTR file, int index) {
  if (!file || !*file) return nullptr;
  HICON icon = nullptr;
  UINT count = ExtractIconExW(file, -1, nullptr, nullptr, 0);
  // With 3 icons in the file, indexes 0 to 2 are tried here as small icons; a negative index or 3
  // goes straight on to ExtractIconW.
  if (count > 0 && index >= 0 && (UINT)index < count && ExtractIconExW(file, index, nullptr, &icon, 1) == 1 && icon)
    return icon;
  icon = ExtractIconW(AfxGetInstanceHandle(), file, (UINT)index);
  // ExtractIcon answers 1 for a file that is no icon source
  return icon == (HICON)(INT_PTR)1 ? nullptr : icon;
}

int NxdComponentImages::LoadUserIcons(LPCWSTR path) {
  if (m_hUser) ImageList_RemoveAll(m_hUser);
  Qz_Buffer bytes;
  m_userDoc = Qz_XmlDOM();
  if (!path || Qz_File::ReadFile(path, bytes) <= 0 || !m_userDoc.LoadXML(bytes) || !GetUserIconRoot()) {
    m_userDoc = Qz_XmlDOM();
    m_userDoc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"UserIcon");
    return 0;
  }
  Qz_DOMElement* root = GetUserIconRoot();
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = root->GetChildElement(i);
    HICON icon = LoadFileIcon(e->GetAttrItemNN(L"orgFilePath"), e->GetAttrItemNN(L"orgIconIdx").ToInteger());
    if (icon) {
      // The image list keeps its own copy, so the loaded icon is destroyed at once.
      AddUserIcon(icon);
      DestroyIcon(icon);
    } else {
      // The standard icon is shared and must not be destroyed here. If it is null, nothing is
      // added and the later images move down by one.
      AddUserIcon(GetStandardIcon(NXD_COMPONENT_IMAGE_FALLBACK));
    }
  }
  return GetUserCount();
}

Qz_DOMElement* NxdComponentImages::GetUserIconRoot() {
  return m_userDoc.GetRootList().GetSafeItem(L"UserIcon");
}

BOOL NxdComponentImages::SaveUserIcons(LPCWSTR path, UINT cp) {
  if (!path || !*path || !GetUserIconRoot()) return FALSE;
  Qz_XmlDOM doc = m_userDoc;
  doc.SetCharSet(cp, nullptr, 1);
  Qz_Buffer bytes;
  if (!doc.SaveXML(bytes, 1, cp)) return FALSE;
  // Written whole through a temporary file beside it.
  return Qz_File::WriteFile(path, bytes) >= 0;
}

BOOL NxdComponentImages::RecordUserIcon(LPCWSTR file, int iconIndex, int newIndex) {
  Qz_DOMElement* root = GetUserIconRoot();
  if (!root) return FALSE;
  Qz_DOMElement* image = root->AddChildElement(QZ_NODE_ELEMENT, L"image");
  if (!image) return FALSE;
  CString text;
  image->AddAttrStr(L"orgFilePath", file ? file : L"");
  text.Format(L"%d", iconIndex);
  image->AddAttrStr(L"orgIconIdx", text);
  text.Format(L"%d", newIndex);
  // LoadUserIcons does not read newIndex back; it goes by the position of the entry.
  image->AddAttrStr(L"newIndex", text);
  return TRUE;
}

NxdComponentImages& GetComponentImages() {
  static NxdComponentImages images;
  return images;
}
