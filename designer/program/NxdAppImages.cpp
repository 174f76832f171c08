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
// The transparent colour of the standard component strip.
const COLORREF kComponentMask = RGB(0, 255, 0);

// A bitmap resource as a top-down 32-bit picture (nullptr when missing);
// bits points at its pixels.
HBITMAP LoadTopDown(UINT bitmapId, DWORD** bits, int* width, int* height) {
  HBITMAP source = (HBITMAP)LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0,
                                       LR_CREATEDIBSECTION);
  if (!source) return nullptr;
  BITMAP size{};
  GetObjectW(source, sizeof(size), &size);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.bmWidth;
  info.bmiHeader.biHeight = -size.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, (void**)bits, nullptr, 0);
  if (copy) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ oldTo = SelectObject(dc, copy), oldFrom = SelectObject(from, source);
    BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, from, 0, 0, SRCCOPY);
    SelectObject(dc, oldTo);
    SelectObject(from, oldFrom);
    DeleteDC(from);
    DeleteDC(dc);
    GdiFlush();
    *width = size.bmWidth;
    *height = size.bmHeight;
  }
  DeleteObject(source);
  return copy;
}

// Appends every 16 x 16 cell of a bitmap in one call; the count appended.
int AppendBitmap(HIMAGELIST list, UINT bitmapId, COLORREF mask) {
  HBITMAP strip = (HBITMAP)LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0,
                                      LR_CREATEDIBSECTION);
  if (!strip) return 0;
  int before = ImageList_GetImageCount(list);
  ImageList_AddMasked(list, strip, mask);
  DeleteObject(strip);
  return ImageList_GetImageCount(list) - before;
}

// The mark of a bound dataset: a small table in the lower right quarter of
// a cell; kMarkMask where the picture below shows through.
COLORREF MarkPixel(int x, int y) {
  if (x < 8 || y < 8) return kMarkMask;
  bool border = x == 8 || x == 15 || y == 8 || y == 15;
  if (border) return RGB(0, 0, 128);
  if (y <= 10) return RGB(40, 90, 210);
  if (y == 12 || x == 11) return RGB(150, 200, 250);
  return RGB(255, 255, 255);
}

DWORD DibPixel(COLORREF c) { return (DWORD)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); }

// Draws the mark into every cell of a top-down 32-bit picture.
void MarkCells(DWORD* bits, int width, int height) {
  for (int cell = 0; cell + kImageSize <= width; cell += kImageSize)
    for (int y = 0; y < kImageSize && y < height; ++y)
      for (int x = 0; x < kImageSize; ++x) {
        COLORREF c = MarkPixel(x, y);
        if (c != kMarkMask) bits[y * width + cell + x] = DibPixel(c);
      }
}

// The mark alone, as a one-image list to merge over single icons.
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
  for (int y = 0; y < kImageSize; ++y)
    for (int x = 0; x < kImageSize; ++x) bits[y * kImageSize + x] = DibPixel(MarkPixel(x, y));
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

// Appends the standard component strip with the mark in every cell, in one
// call; the count appended.
int AppendMarkedStrip(HIMAGELIST list, UINT bitmapId, COLORREF mask) {
  DWORD* bits = nullptr;
  int width = 0, height = 0;
  HBITMAP strip = LoadTopDown(bitmapId, &bits, &width, &height);
  if (!strip) return 0;
  MarkCells(bits, width, height);
  int before = ImageList_GetImageCount(list);
  ImageList_AddMasked(list, strip, mask);
  DeleteObject(strip);
  return ImageList_GetImageCount(list) - before;
}

}  // namespace

BOOL CNxd320App::BuildImageLists() {
  NxdComponentImages& components = GetComponentImages();
  if (!components.GetStandardCount()) {
    components.LoadStandard(AfxGetResourceHandle(), IDB_ITEMIMAGES, kComponentMask);
    components.LoadUserIcons((m_programFolder + L"\\nxd_user_icon.xml").c_str());
  }
  m_treeImages.DeleteImageList();
  m_treeComponentBase = m_treeComponentCount = 0;
  if (!m_treeImages.Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 64, 32)) return FALSE;
  HIMAGELIST list = m_treeImages.GetSafeHandle();
  // Whole strips go in with one call each: one icon at a time costs Wine
  // a round trip per image, which start-up would feel.
  AppendBitmap(list, IDB_TREEIMAGES, RGB(255, 0, 0));
  AppendBitmap(list, IDB_TREESCMIMAGES, RGB(0, 255, 0));
  m_treeComponentBase = ImageList_GetImageCount(list);

  // The component images under the registry's numbers: the standard
  // images, then user image k as standard count + k.
  int standard = AppendBitmap(list, IDB_ITEMIMAGES, kComponentMask);
  for (int i = standard; i < components.GetStandardCount(); ++i) ImageList_AddIcon(list, components.GetStandardIcon(i));
  for (int k = 0; k < components.GetUserCount(); ++k) {
    HICON icon = components.ExtractUserIcon(k);
    if (!icon || ImageList_AddIcon(list, icon) < 0) ImageList_AddIcon(list, components.GetStandardIcon(23));
    if (icon) DestroyIcon(icon);
  }
  m_treeComponentCount = ImageList_GetImageCount(list) - m_treeComponentBase;

  // The same again with the mark of a bound dataset.
  int markedStandard = standard ? AppendMarkedStrip(list, IDB_ITEMIMAGES, kComponentMask) : 0;
  HIMAGELIST mark = MakeDatasetMark();
  AppendMarked(list, m_treeComponentBase + markedStandard, m_treeComponentCount - markedStandard, mark);
  if (mark) ImageList_Destroy(mark);
  return TRUE;
}

HICON CNxd320App::GetButtonIcon(int index) {
  // one list for the run of the designer: the dialogs hold its icons only while they are open
  static HIMAGELIST buttons = nullptr;
  static HICON icons[3] = {};
  if (index < 0 || index >= (int)_countof(icons)) return nullptr;
  if (!buttons) {
    buttons = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 3, 0);
    if (!buttons) return nullptr;
    if (AppendBitmap(buttons, IDB_BUTTONICONS, RGB(0, 255, 0)) < (int)_countof(icons)) return nullptr;
  }
  if (!icons[index]) icons[index] = ImageList_GetIcon(buttons, index, ILD_NORMAL);
  return icons[index];
}
