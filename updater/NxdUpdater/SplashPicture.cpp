// The splash picture: loaded by path, sized from its HIMETRIC extent, drawn
// directly or through a memory bitmap when it is transparent.
#include "SplashPicture.h"

#include <olectl.h>

namespace {

// HIMETRIC to pixels as the screen counts them.
int ToPixels(long himetric, int pixelsPerInch) { return (int)((himetric * pixelsPerInch + 1270) / 2540); }

}  // namespace

// Runs at the start of Load and in the destructor, so a second Load drops the earlier reference.
// The null pointer makes a repeated call harmless; m_path is kept.
void SplashPicture::Clear() {
  if (m_picture) m_picture->Release();
  m_picture = nullptr;
  m_himetric = CSize(0, 0);
  m_pixels = CSize(0, 0);
}

BOOL SplashPicture::Load(const CString& path) {
  Clear();
  m_path = path;
  if (path.Find(L':') < 0) {
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    CString folder(current);
    // Exactly one backslash joins the parts: a drive root such as "C:\" already ends in one, and
    // path may begin with one.
    if (!folder.IsEmpty() && folder.Right(1) != L"\\" && path.Left(1) != L"\\") folder += L"\\";
    m_path = folder + path;
  }
  CBstr name(m_path);
  HRESULT hr = ::OleLoadPicturePath(name, nullptr, 0, 0, IID_IPicture, (void**)&m_picture);
  // After a failure IsLoaded is FALSE and both sizes stay zero, but GetPath still gives the path
  // that was tried.
  if (FAILED(hr) || !m_picture) {
    AfxTrace(L"the picture %s did not load (0x%08lX)\n", (LPCWSTR)m_path, (unsigned long)hr);
    m_picture = nullptr;
    return FALSE;
  }
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  m_picture->get_Width(&w);
  m_picture->get_Height(&h);
  m_himetric = CSize((int)w, (int)h);
  HDC screen = ::GetDC(nullptr);
  // An inch is 2540 HIMETRIC units, and adding 1270 rounds to the nearest pixel: 1000 units at 96
  // per inch give 97270 / 2540 = 38.
  m_pixels = CSize(ToPixels(w, ::GetDeviceCaps(screen, LOGPIXELSX)), ToPixels(h, ::GetDeviceCaps(screen, LOGPIXELSY)));
  ::ReleaseDC(nullptr, screen);
  return TRUE;
}

void SplashPicture::Paint(CDC* dc, const CRect& bounds, COLORREF windowColour) const {
  if (!m_picture) return;
  HDC hdc = dc->GetSafeHdc();
  OLE_HANDLE palette = 0;
  HPALETTE oldPalette = nullptr;
  if (SUCCEEDED(m_picture->get_hPal(&palette)) && palette) {
    oldPalette = ::SelectPalette(hdc, (HPALETTE)(UINT_PTR)palette, FALSE);
    ::RealizePalette(hdc);
  }
  DWORD attributes = 0;
  RECT where = bounds;
  // A picture whose attributes can't be read is treated as transparent, so it gets a filled
  // background too.
  if (FAILED(m_picture->get_Attributes(&attributes)) || (attributes & PICTURE_TRANSPARENT)) {
    HDC memory = ::CreateCompatibleDC(hdc);
    HBITMAP canvas = ::CreateCompatibleBitmap(hdc, m_pixels.cx, m_pixels.cy);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    RECT all{0, 0, m_pixels.cx, m_pixels.cy};
    HBRUSH brush = ::CreateSolidBrush(windowColour);
    ::FillRect(memory, &all, brush);
    ::DeleteObject(brush);
    // HIMETRIC heights count upwards, so the source starts at the full height and runs by a
    // negative one; otherwise the picture would be upside down.
    m_picture->Render(memory, 0, 0, m_pixels.cx, m_pixels.cy, 0, m_himetric.cy, m_himetric.cx, -m_himetric.cy, &all);
    ::BitBlt(hdc, 0, 0, m_pixels.cx, m_pixels.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
  } else {
    m_picture->Render(hdc, 0, 0, m_pixels.cx, m_pixels.cy, 0, m_himetric.cy, m_himetric.cx, -m_himetric.cy, &where);
  }
  // oldPalette is null when the picture brought no palette, and then there is nothing to put back.
  if (oldPalette) ::SelectPalette(hdc, oldPalette, FALSE);
}
