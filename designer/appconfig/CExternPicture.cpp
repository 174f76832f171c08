/*
 * Keeps a single picture in one of two forms, an OLE picture or a DIB section, and Draw and
 * GetSize go by which of the two members is set. Load empties the holder first and then fills at
 * most one of them, and a failed load leaves both null. Packed bitmaps pass through
 * GetPackedDibBits, whose checked sizes the loader uses for its copies.
 */
#include "CExternPicture.h"

#include <olectl.h>
#include <qz/QzPlatformUtil.h>

#include <cstring>

namespace {

// Given as the transparent colour when a bitmap is drawn; an OLE picture is rendered without it.
const COLORREF kTransparent = RGB(0, 128, 128);

}  // namespace

BOOL GetPackedDibBits(const BYTE* data, int size, int* headerBytes, int* bitsSize) {
  *headerBytes = *bitsSize = 0;
  if (!data || size < (int)sizeof(BITMAPINFOHEADER)) return FALSE;
  BITMAPINFOHEADER h;
  // Copied out because the caller's buffer need not be aligned for the structure.
  memcpy(&h, data, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > (DWORD)size || h.biPlanes != 1) return FALSE;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return FALSE;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x8000 || h.biHeight > 0x8000 || h.biHeight < -0x8000)
    return FALSE;
  DWORD colours = 0;
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
      // A count of 0 means the full table: at 8 bits 256 entries, which makes a 40-byte header 40
      // + 4 * 256 = 1064 bytes.
      colours = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
      if (colours > (1u << h.biBitCount)) return FALSE;
      break;
    case 16:
    case 24:
    case 32:
      colours = h.biClrUsed;
      if (colours > 256) return FALSE;
      break;
    default:
      return FALSE;
  }
  // After a plain 40-byte header the three colour masks follow as separate DWORDs; longer headers
  // contain them.
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) colours += 3;
  long long header = (long long)h.biSize + 4LL * colours;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, so (240 + 31) / 32 * 4 = 32
  // bytes, and 10 rows need 320.
  long long stride = (((long long)h.biWidth * h.biBitCount + 31) / 32) * 4;
  // A negative height marks a top-down bitmap; its size counts without the sign.
  long long needed = stride * (h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight);
  if (header > size) return FALSE;
  if ((long long)h.biSizeImage > size - header || (long long)h.biSizeImage > needed) return FALSE;
  *headerBytes = (int)header;
  *bitsSize = (int)h.biSizeImage;
  return TRUE;
}

CExternPicture::CExternPicture() : m_pPicture(nullptr), m_hBitmap(nullptr) {}

CExternPicture::~CExternPicture() { Clear(); }

void CExternPicture::Clear() {
  if (m_pPicture) m_pPicture->Release();
  m_pPicture = nullptr;
  if (m_hBitmap) DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
}

BOOL CExternPicture::Load(const BYTE* data, int size, BOOL bitmap, HDC dc) {
  Clear();
  if (!data || size <= 0) return FALSE;
  return bitmap ? LoadPackedDib(data, size, dc) : LoadOlePicture(data, size);
}

BOOL CExternPicture::LoadPackedDib(const BYTE* data, int size, HDC dc) {
  int headerBytes = 0, bitsSize = 0;
  if (!GetPackedDibBits(data, size, &headerBytes, &bitsSize)) return FALSE;
  // the header and colour table, aligned for the system
  BYTE* info = new BYTE[headerBytes];
  memcpy(info, data, headerBytes);
  void* bits = nullptr;
  m_hBitmap = CreateDIBSection(dc, (const BITMAPINFO*)info, DIB_RGB_COLORS, &bits, nullptr, 0);
  delete[] info;
  if (!m_hBitmap || !bits) {
    Clear();
    return FALSE;
  }
  // bitsSize is at most the padded row size times the height, so the copy stays within the
  // section. An image size of 0 copies nothing.
  if (bitsSize > 0) memcpy(bits, data + size - bitsSize, bitsSize);
  GdiFlush();
  return TRUE;
}

BOOL CExternPicture::LoadOlePicture(const BYTE* data, int size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return FALSE;
  void* p = GlobalLock(block);
  memcpy(p, data, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last Release; only when no stream
  // was made is it freed here.
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
    GlobalFree(block);
    return FALSE;
  }
  HRESULT hr = OleLoadPicture(stream, size, FALSE, IID_IPicture, (void**)&m_pPicture);
  stream->Release();
  if (FAILED(hr)) m_pPicture = nullptr;
  return m_pPicture != nullptr;
}

BOOL CExternPicture::Draw(HDC dc, int x, int y, int width, int height) {
  if (m_pPicture) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    m_pPicture->get_Width(&w);
    m_pPicture->get_Height(&h);
    // OLE measures the source upwards from the bottom, so it starts at h and runs over -h to come
    // out upright.
    return SUCCEEDED(m_pPicture->Render(dc, x, y, width, height, 0, h, w, -h, nullptr));
  }
  if (m_hBitmap) {
    RECT dst = {x, y, x + width, y + height};
    DrawStrechTransparentBitmap(dc, m_hBitmap, dst, kTransparent);
    return TRUE;
  }
  return FALSE;
}

BOOL CExternPicture::GetSize(HDC dc, int* width, int* height) {
  *width = *height = 0;
  if (m_pPicture) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    // OLE sizes are in hundredths of a millimetre, 2540 to the inch: a width of 5080 at 96 dpi
    // gives 192 pixels.
    m_pPicture->get_Width(&w);
    m_pPicture->get_Height(&h);
    *width = MulDiv(w, GetDeviceCaps(dc, LOGPIXELSX), 2540);
    *height = MulDiv(h, GetDeviceCaps(dc, LOGPIXELSY), 2540);
  } else if (m_hBitmap) {
    BITMAP bm = {};
    GetObject(m_hBitmap, sizeof bm, &bm);
    *width = bm.bmWidth;
    *height = bm.bmHeight;
  }
  return TRUE;
}
