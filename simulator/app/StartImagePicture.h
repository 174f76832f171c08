// The start image the start dialog shows while the application starts: a
// picture file (BMP, JPEG, GIF, ...), or the program's own start bitmap
// when no file is named, centred on the screen.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

class StartImagePicture {
 public:
  StartImagePicture() = default;
  ~StartImagePicture() { Release(); }
  StartImagePicture(const StartImagePicture&) = delete;
  StartImagePicture& operator=(const StartImagePicture&) = delete;

  // A named file (relative to the current folder), else the default bitmap.
  void Load(const std::wstring& path);
  // The picture at (0, 0) of dc, clipped to the client area of window.
  void Draw(HDC dc, HWND window) const;
  void Release();

  BOOL Loaded() const { return m_picture != nullptr || m_default != nullptr; }
  SIZE PixelSize() const { return SIZE{m_cx, m_cy}; }
  POINT Place() const { return POINT{m_x, m_y}; }

 private:
  BOOL LoadFile(const std::wstring& path);
  void LoadDefault();
  void CentreOnScreen();

  IPicture* m_picture = nullptr;
  OLE_XSIZE_HIMETRIC m_hmWidth = 0;
  OLE_YSIZE_HIMETRIC m_hmHeight = 0;
  HBITMAP m_default = nullptr;
  long m_cx = 0, m_cy = 0;
  long m_x = 0, m_y = 0;
};
