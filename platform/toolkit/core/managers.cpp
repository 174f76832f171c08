// The process-wide theme, paint and colour managers.
#include <tk/core.h>

// Holds the process-wide theme, paint and colour settings, each in a single object created on the
// first call of its accessor function. Changing the theme style or the button theme also redraws
// the calling thread's windows, while the paint and colour setters only store their value.
CTkThemeManager::CTkThemeManager() = default;
CTkThemeManager::~CTkThemeManager() = default;

static BOOL CALLBACK RedrawTopLevel(HWND hWnd, LPARAM) {
  ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  // TRUE keeps the enumeration going to the next window.
  return TRUE;
}

void CTkThemeManager::SetThemeStyle(int style) {
  // Any value other than classic or flat is stored as the office style.
  m_nStyle = (style == TK_THEME_CLASSIC || style == TK_THEME_FLAT) ? style : TK_THEME_OFFICE;
  ::EnumThreadWindows(::GetCurrentThreadId(), RedrawTopLevel, 0);
}

void CTkThemeManager::SetButtonTheme(BOOL on) {
  m_bButtonTheme = on ? TRUE : FALSE;
  ::EnumThreadWindows(::GetCurrentThreadId(), RedrawTopLevel, 0);
}

CTkThemeManager& AFXAPI XTThemeManager() {
  static CTkThemeManager manager;
  return manager;
}

CTkPaintManager::CTkPaintManager() = default;
CTkPaintManager::~CTkPaintManager() = default;
void CTkPaintManager::SetTheme(int theme) { m_nTheme = theme; }

CTkPaintManager& AFXAPI TkPaintManager() {
  static CTkPaintManager manager;
  return manager;
}

CTkColorManager::CTkColorManager() = default;
CTkColorManager::~CTkColorManager() = default;
COLORREF CTkColorManager::GetColor(int index) const { return ::GetSysColor(index); }
void CTkColorManager::SetLunaTheme(int theme) { m_nLuna = theme; }

CTkColorManager& AFXAPI TkColors() {
  static CTkColorManager manager;
  return manager;
}
