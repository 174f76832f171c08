// SplashPicture: the picture that -BI names, shown instead of the
// updater's background.
#pragma once

#include <mfclayer.h>

class SplashPicture {
 public:
  SplashPicture() = default;
  SplashPicture(const SplashPicture&) = delete;
  SplashPicture& operator=(const SplashPicture&) = delete;
  ~SplashPicture() { Clear(); }

  // Loads the picture through the system's picture loader; a path without
  // a colon is taken relative to the current folder. FALSE when it does not load.
  BOOL Load(const CString& path);
  void Clear();
  BOOL IsLoaded() const { return m_picture != nullptr; }
  const CString& GetPath() const { return m_path; }
  CSize GetHimetricSize() const { return m_himetric; }
  CSize GetPixelSize() const { return m_pixels; }
  // Draws it at the top left of dc; bounds is the window's client rectangle.
  void Paint(CDC* dc, const CRect& bounds, COLORREF windowColour) const;

 private:
  CString m_path;
  LPPICTURE m_picture = nullptr;
  CSize m_himetric;
  CSize m_pixels;
};
