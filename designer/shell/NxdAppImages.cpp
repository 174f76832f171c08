// The application's tree images: the images of the tree item kinds, then
// the component images as the component registry numbers them, then the
// component images with the mark of a bound dataset.
#include "NxdApp.h"

#include <commctrl.h>

#include "NxdComponentImages.h"
#include "resource.h"

namespace {

const int kImageSize = 16;
// The transparent colour of the mark's picture (no pure magenta in it).
const COLORREF kMarkMask = RGB(255, 0, 255);

// Appends every image of a bitmap of 16 x 16 cells; the count appended.
int AppendBitmap(HIMAGELIST list, UINT bitmapId, COLORREF mask) {
  HIMAGELIST strip = ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId), kImageSize, 0, mask,
                                          IMAGE_BITMAP, LR_CREATEDIBSECTION);
  if (!strip) return 0;
  int added = 0;
  for (int i = 0; i < ImageList_GetImageCount(strip); ++i) {
    HICON icon = ImageList_GetIcon(strip, i, ILD_NORMAL);
    if (icon && ImageList_AddIcon(list, icon) >= 0) ++added;
    if (icon) DestroyIcon(icon);
  }
  ImageList_Destroy(strip);
  return added;
}

// The mark of a bound dataset: a small table at the lower right.
HIMAGELIST MakeDatasetMark() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kImageSize;
  info.bmiHeader.biHeight = -kImageSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  DWORD* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto pixel = [](COLORREF c) { return (DWORD)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  for (int y = 0; y < kImageSize; ++y) {
    for (int x = 0; x < kImageSize; ++x) {
      COLORREF c = kMarkMask;
      if (x >= 8 && y >= 8) {
        bool border = x == 8 || x == 15 || y == 8 || y == 15;
        if (border) c = RGB(0, 0, 128);
        else if (y <= 10) c = RGB(40, 90, 210);
        else if (y == 12 || x == 11) c = RGB(150, 200, 250);
        else c = RGB(255, 255, 255);
      }
      bits[y * kImageSize + x] = pixel(c);
    }
  }
  HIMAGELIST mark = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 1, 0);
  if (mark) ImageList_AddMasked(mark, bitmap, kMarkMask);
  DeleteObject(bitmap);
  return mark;
}

// Appends the images first .. first + count - 1 of the list again, each
// with the mark drawn over it; the count appended.
int AppendMarked(HIMAGELIST list, int first, int count, HIMAGELIST mark) {
  int added = 0;
  for (int i = 0; i < count; ++i) {
    HIMAGELIST merged = mark ? ImageList_Merge(list, first + i, mark, 0, 0, 0) : nullptr;
    HICON icon = merged ? ImageList_GetIcon(merged, 0, ILD_NORMAL) : ImageList_GetIcon(list, first + i, ILD_NORMAL);
    if (icon && ImageList_AddIcon(list, icon) >= 0) ++added;
    if (icon) DestroyIcon(icon);
    if (merged) ImageList_Destroy(merged);
  }
  return added;
}

}  // namespace

BOOL CNxd320App::BuildImageLists() {
  NxdComponentImages& components = GetComponentImages();
  if (!components.GetStandardCount()) {
    components.LoadStandard(AfxGetResourceHandle(), IDB_ITEMIMAGES, RGB(0, 255, 0));
    components.LoadUserIcons((m_programFolder + L"\\nxd_user_icon.xml").c_str());
  }
  m_treeImages.DeleteImageList();
  m_treeComponentBase = m_treeComponentCount = 0;
  if (!m_treeImages.Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 64, 32)) return FALSE;
  HIMAGELIST list = m_treeImages.GetSafeHandle();
  AppendBitmap(list, IDB_TREEIMAGES, RGB(255, 0, 0));
  AppendBitmap(list, IDB_TREESCMIMAGES, RGB(0, 255, 0));
  m_treeComponentBase = ImageList_GetImageCount(list);

  // The component images under the registry's numbers: the standard
  // images, then user image k as standard count + k.
  for (int i = 0; i < components.GetStandardCount(); ++i) ImageList_AddIcon(list, components.GetStandardIcon(i));
  for (int k = 0; k < components.GetUserCount(); ++k) {
    HICON icon = components.ExtractUserIcon(k);
    if (!icon || ImageList_AddIcon(list, icon) < 0) ImageList_AddIcon(list, components.GetStandardIcon(23));
    if (icon) DestroyIcon(icon);
  }
  m_treeComponentCount = ImageList_GetImageCount(list) - m_treeComponentBase;

  HIMAGELIST mark = MakeDatasetMark();
  AppendMarked(list, m_treeComponentBase, m_treeComponentCount, mark);
  if (mark) ImageList_Destroy(mark);
  return TRUE;
}
