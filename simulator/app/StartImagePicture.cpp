/*
 * Loads the start picture, works out its pixel size and centred place, and paints it. A named file
 * is loaded through OLE as an IPicture; the program's bitmap stands in when there is no name or
 * the load fails. Load releases first, so at most one of the two is held at a time.
 */
#include "StartImagePicture.h"

#include "QzFrameStart.h"
#include "SimulatorStartRes.h"

void StartImagePicture::Load(const std::wstring& path) {
  Release();
  // A named picture that does not load leaves the program's own in its
  // place rather than a start dialog of no size.
  if (path.empty() || !LoadFile(path)) LoadDefault();
}

BOOL StartImagePicture::LoadFile(const std::wstring& name) {
  std::wstring path = name;
  if (path.find(L':') == std::wstring::npos) {
    wchar_t folder[MAX_PATH] = {};
    if (GetCurrentDirectoryW(MAX_PATH, folder)) {
      std::wstring f = folder;
      if (!f.empty() && f.back() != L'\\') f += L'\\';
      path = f + path;
    }
  }
  BSTR text = SysAllocString(path.c_str());
  void* picture = nullptr;
  const HRESULT hr = OleLoadPicturePath(text, nullptr, 0, 0, IID_IPicture, &picture);
  SysFreeString(text);
  if (FAILED(hr) || !picture) return FALSE;
  m_picture = (IPicture*)picture;
  m_picture->get_Width(&m_hmWidth);
  m_picture->get_Height(&m_hmHeight);
  HDC screen = GetDC(nullptr);
  // HIMETRIC units are hundredths of a millimetre, 2540 to the inch, so a width of 2540 is 96
  // pixels at 96 dpi.
  m_cx = QzHimetricToPixels(m_hmWidth, GetDeviceCaps(screen, LOGPIXELSX));
  m_cy = QzHimetricToPixels(m_hmHeight, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  CentreOnScreen();
  return TRUE;
}

void StartImagePicture::LoadDefault() {
  m_default = (HBITMAP)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STARTUP), IMAGE_BITMAP, 0, 0, 0);
  if (!m_default) return;
  BITMAP bm = {};
  GetObjectW(m_default, sizeof bm, &bm);
  m_cx = bm.bmWidth, m_cy = bm.bmHeight;
  CentreOnScreen();
}

void StartImagePicture::CentreOnScreen() {
  const POINT at = QzStartImagePlace(SIZE{m_cx, m_cy},
                                     SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  m_x = at.x, m_y = at.y;
}

void StartImagePicture::Draw(HDC dc, HWND window) const {
  RECT client = {};
  GetClientRect(window, &client);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (m_picture) {
    HPALETTE palette = nullptr, old = nullptr;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(m_picture->get_hPal(&handle)) && handle) {
      palette = (HPALETTE)(UINT_PTR)handle;
      old = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
    }
    DWORD attributes = 0;
    // Attributes that cannot be read count as transparent, so see-through parts still get the
    // window colour behind them.
    const BOOL transparent = FAILED(m_picture->get_Attributes(&attributes)) || (attributes & PICTURE_TRANSPARENT);
    if (transparent) {
      // Drawn on the window colour first, then copied.
      HDC memory = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, m_cx, m_cy);
      HGDIOBJ was = SelectObject(memory, bitmap);
      RECT all = {0, 0, m_cx, m_cy};
      FillRect(memory, &all, GetSysColorBrush(COLOR_WINDOW));
      // OLE pictures measure upwards from the bottom edge, so the source starts at the full height
      // and runs by a negative one; otherwise the image would come out upside down.
      m_picture->Render(memory, 0, 0, m_cx, m_cy, 0, m_hmHeight, m_hmWidth, -m_hmHeight, nullptr);
      BitBlt(dc, 0, 0, m_cx, m_cy, memory, 0, 0, SRCCOPY);
      SelectObject(memory, was);
      DeleteObject(bitmap);
      DeleteDC(memory);
    } else {
      m_picture->Render(dc, 0, 0, m_cx, m_cy, 0, m_hmHeight, m_hmWidth, -m_hmHeight, nullptr);
    }
    if (palette) SelectPalette(dc, old, FALSE);
  }
  if (m_default) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ was = SelectObject(memory, m_default);
    BitBlt(dc, 0, 0, m_cx, m_cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, was);
    DeleteDC(memory);
  }
  RestoreDC(dc, saved);
}

// Runs before each load and from the destructor; the nulled members let it be called again.
// Clearing size and place keeps a failed load from reporting the last picture's.
void StartImagePicture::Release() {
  if (m_picture) m_picture->Release();
  m_picture = nullptr;
  if (m_default) DeleteObject(m_default);
  m_default = nullptr;
  m_cx = m_cy = m_x = m_y = 0;
}
