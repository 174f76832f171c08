// Icons of commands by command id.
#include <tk/core.h>
#include <commctrl.h>

#ifndef RT_TOOLBAR
#define RT_TOOLBAR MAKEINTRESOURCEW(241)
#endif

// Stores icons by command id in m_icons and owns every handle in it. The loaders cut a toolbar
// resource, a bitmap or an image list into single icons, and all of them, like SetIcon, end in
// Put, which replaces an entry with the same id or adds one. Lookups and drawing go through Find,
// a linear search. An icon is destroyed when it is replaced, or by RemoveAll, which the destructor
// calls too.
CTkImageManager::CTkImageManager() = default;
CTkImageManager::~CTkImageManager() { RemoveAll(); }

void CTkImageManager::RemoveAll() {
  for (INT_PTR i = 0; i < m_icons.GetSize(); ++i) ::DestroyIcon(m_icons[i].icon);
  m_icons.RemoveAll();
}

int CTkImageManager::Find(UINT id) const {
  for (INT_PTR i = 0; i < m_icons.GetSize(); ++i)
    if (m_icons[i].id == id) return (int)i;
  return -1;
}

static CSize IconSize(HICON icon) {
  ICONINFO info{};
  CSize size(16, 16);
  if (!::GetIconInfo(icon, &info)) return size;
  BITMAP bm{};
  HBITMAP which = info.hbmColor ? info.hbmColor : info.hbmMask;
  // An icon without a colour bitmap stacks two masks in one bitmap, so its height is halved: a
  // mask of 32 by 64 means a 32 by 32 icon.
  if (::GetObjectW(which, sizeof bm, &bm)) size = CSize(bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
  // GetIconInfo creates both bitmaps for the caller, who must delete them.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return size;
}

// Takes over ownCopy, which the caller must not destroy afterwards. A null handle is refused
// before the lookup, so a failed copy leaves an earlier icon in place.
BOOL CTkImageManager::Put(UINT id, HICON ownCopy, CSize size) {
  if (!ownCopy) return FALSE;
  int at = Find(id);
  if (at >= 0) {
    ::DestroyIcon(m_icons[at].icon);
    m_icons[at].icon = ownCopy;
    m_icons[at].size = size;
    return TRUE;
  }
  Entry e{id, ownCopy, size};
  m_icons.Add(e);
  return TRUE;
}

// The handle stays owned by the manager and is valid until the id is replaced or removed; callers
// must not destroy it.
HICON CTkImageManager::GetIcon(UINT id) const {
  int at = Find(id);
  return at < 0 ? nullptr : m_icons[at].icon;
}

CSize CTkImageManager::GetIconSize(UINT id) const {
  int at = Find(id);
  return at < 0 ? CSize(0, 0) : m_icons[at].size;
}

BOOL CTkImageManager::SetIcon(HICON icon, UINT id) {
  if (!icon) return FALSE;
  // Stores a copy, so the caller keeps its own icon.
  return Put(id, ::CopyIcon(icon), IconSize(icon));
}

// Picks one more than the highest id in use: with 3 and 7 stored the new id is 8, and with nothing
// stored it is 0.
UINT CTkImageManager::AddIcon(HICON icon) {
  UINT id = 0;
  for (INT_PTR i = 0; i < m_icons.GetSize(); ++i)
    if (m_icons[i].id >= id) id = m_icons[i].id + 1;
  SetIcon(icon, id);
  return id;
}

BOOL CTkImageManager::SetImageList(HIMAGELIST list, UINT firstId) {
  if (!list) return FALSE;
  int count = ImageList_GetImageCount(list);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  for (int i = 0; i < count; ++i) Put(firstId + i, ImageList_GetIcon(list, i, ILD_NORMAL), CSize(cx, cy));
  return TRUE;
}

// Toolbar ids: a separator (0) has no cell. Bitmap ids: one per cell, 0 skips it.
BOOL CTkImageManager::AddCells(HBITMAP bitmap, CSize cell, const UINT* ids, int count, COLORREF mask,
                               BOOL zeroHasCell) {
  HIMAGELIST list = ImageList_Create(cell.cx, cell.cy, ILC_COLOR24 | ILC_MASK, count, 0);
  if (!list) return FALSE;
  ImageList_AddMasked(list, bitmap, mask);
  int images = ImageList_GetImageCount(list);
  // With ids 10, 0, 20 a toolbar gives 20 the second cell, as the 0 has none; a bitmap with
  // zeroHasCell gives it the third. The loop also ends when the bitmap holds fewer cells than
  // there are ids.
  for (int i = 0, image = 0; i < count && image < images; ++i) {
    if (ids[i] == 0) {
      if (zeroHasCell) ++image;
      continue;
    }
    Put(ids[i], ImageList_GetIcon(list, image++, ILD_NORMAL), cell);
  }
  ImageList_Destroy(list);
  return TRUE;
}

BOOL CTkImageManager::SetIcons(UINT toolbarId) {
  LPCWSTR name = MAKEINTRESOURCEW(toolbarId);
  HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
  if (!module) return FALSE;
  HRSRC found = ::FindResourceW(module, name, RT_TOOLBAR);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const WORD* data = loaded ? (const WORD*)::LockResource(loaded) : nullptr;
  DWORD bytes = found ? ::SizeofResource(module, found) : 0;
  // version, width, height, count, then count ids
  if (!data || bytes < 8 || data[0] != 1) return FALSE;
  int count = data[3];
  // The header takes 8 bytes and each id 2, so 3 ids need 14 bytes; a shorter resource is refused
  // before the ids are read.
  if (bytes < 8u + 2u * count) return FALSE;
  HINSTANCE bitmapModule = AfxFindResourceHandle(name, RT_BITMAP);
  HBITMAP bitmap = bitmapModule ? ::LoadBitmapW(bitmapModule, name) : nullptr;
  if (!bitmap) return FALSE;
  CArray<UINT, UINT> ids;
  for (int i = 0; i < count; ++i) ids.Add(data[4 + i]);
  BOOL ok = AddCells(bitmap, CSize(data[1], data[2]), ids.GetData(), count, RGB(192, 192, 192), FALSE);
  ::DeleteObject(bitmap);
  return ok;
}

// The cell width is the bitmap width divided by count: 96 pixels for 6 ids give cells 16 wide. A
// count of 0 is turned away before the division.
BOOL CTkImageManager::SetIcons(UINT bitmapId, const UINT* ids, int count, COLORREF mask) {
  LPCWSTR name = MAKEINTRESOURCEW(bitmapId);
  HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
  HBITMAP bitmap = module ? ::LoadBitmapW(module, name) : nullptr;
  if (!bitmap) return FALSE;
  BITMAP bm{};
  ::GetObjectW(bitmap, sizeof bm, &bm);
  // n cells side by side, as high as the bitmap.
  BOOL ok = count > 0 && AddCells(bitmap, CSize(bm.bmWidth / count, bm.bmHeight), ids, count, mask, TRUE);
  ::DeleteObject(bitmap);
  return ok;
}

BOOL CTkImageManager::Draw(CDC* dc, UINT id, CPoint pt, int state) const {
  int at = Find(id);
  if (at < 0 || !dc) return FALSE;
  const Entry& e = m_icons[at];
  HDC hdc = dc->GetSafeHdc();
  // The sunken frame lies one pixel outside the icon, so the caller needs that margin; the icon
  // itself is then drawn as normal.
  if (state == TK_IMAGE_CHECKED) {
    CRect frame(pt.x - 1, pt.y - 1, pt.x + e.size.cx + 1, pt.y + e.size.cy + 1);
    ::DrawEdge(hdc, &frame, BDR_SUNKENOUTER, BF_RECT);
  }
  if (state == TK_IMAGE_DISABLED)
    return ::DrawState(hdc, nullptr, nullptr, (LPARAM)e.icon, 0, pt.x, pt.y, e.size.cx, e.size.cy,
                       DST_ICON | DSS_DISABLED);
  return ::DrawIconEx(hdc, pt.x, pt.y, e.icon, e.size.cx, e.size.cy, 0, nullptr, DI_NORMAL);
}
