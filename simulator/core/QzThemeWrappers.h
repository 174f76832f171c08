// The visual-styles library (UxTheme.dll) and the desktop composition
// library (dwmapi.dll), bound at run time by name so that the simulator
// also starts where they are missing: every operation then answers its
// "not available" result (0, FALSE or E_FAIL). Objects of a class share one
// binding per library; the module is freed with the last object.
#pragma once
#include <windows.h>

class Qz_UxTheme {
 public:
  Qz_UxTheme();
  virtual ~Qz_UxTheme();
  Qz_UxTheme(const Qz_UxTheme&) = delete;
  Qz_UxTheme& operator=(const Qz_UxTheme&) = delete;

  int IsThemeActive();
  DWORD GetAppProperties();
  // Opens the class list on window (once; later opens only count).
  BOOL Open(HWND window, LPCWSTR classList);
  // The last close of the opens closes the theme.
  HRESULT Close();
  HRESULT DrawBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip);
  HRESULT GetContentRect(HDC dc, int part, int state, const RECT* bounds, RECT* content);
  HRESULT GetMargins(HDC dc, int part, int state, int property, RECT* rect, void* margins);
  HRESULT GetPartSize(HDC dc, int part, int state, RECT* rect, int sizeKind, SIZE* size);
  HANDLE Handle() const { return m_theme; }

  // Whether the library is loaded now (for the frame's and the tests' sake).
  static bool IsLibraryLoaded();
  // The system version the first load reads; a test may put another in its
  // place (null: the system's own).
  typedef void (*VersionReader)(DWORD* major, DWORD* minor);
  static void SetVersionReader(VersionReader reader);

 private:
  int m_openCount = 0;
  HANDLE m_theme = nullptr;
};

class Qz_DwmWrapper {
 public:
  Qz_DwmWrapper();
  virtual ~Qz_DwmWrapper();
  Qz_DwmWrapper(const Qz_DwmWrapper&) = delete;
  Qz_DwmWrapper& operator=(const Qz_DwmWrapper&) = delete;

  HRESULT GetWindowAttribute(HWND window, DWORD attribute, void* buffer, DWORD size);
  HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* buffer, DWORD size);

  static bool IsLibraryLoaded();

 private:
  DWORD m_reserved = 0;
};
