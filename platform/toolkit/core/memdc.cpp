// The memory DC of double-buffered painting.
#include <tk/core.h>

// Gives painting code an off-screen bitmap with the target's mapping mode, extents and font, and
// copies it to the target in the destructor. The target must therefore outlive this object. If
// set-up fails, no DC is attached and the destructor does nothing.
IMPLEMENT_DYNAMIC(CTkMemDC, CDC)

CTkMemDC::CTkMemDC(CDC* target, const CRect& rect, COLORREF back) : m_pTarget(target), m_rect(rect) {
  if (!target || !target->GetSafeHdc()) return;
  // An empty rectangle stands for the target's whole clip box.
  if (m_rect.IsRectEmpty()) ::GetClipBox(target->m_hDC, &m_rect);
  if (m_rect.IsRectEmpty()) return;
  HDC memory = ::CreateCompatibleDC(target->m_hDC);
  if (!memory) return;
  // The bitmap is sized in device pixels of the target's mapping.
  CRect device = m_rect;
  ::LPtoDP(target->m_hDC, (LPPOINT)&device, 2);
  device.NormalizeRect();
  // Made from the target, since a new memory DC holds a monochrome bitmap and would yield another
  // one.
  m_hBitmap = ::CreateCompatibleBitmap(target->m_hDC, device.Width(), device.Height());
  if (!m_hBitmap) {
    ::DeleteDC(memory);
    return;
  }
  Attach(memory);
  m_hOldBitmap = ::SelectObject(memory, m_hBitmap);
  ::SetMapMode(memory, ::GetMapMode(target->m_hDC));
  SIZE ext;
  if (::GetWindowExtEx(target->m_hDC, &ext)) ::SetWindowExtEx(memory, ext.cx, ext.cy, nullptr);
  if (::GetViewportExtEx(target->m_hDC, &ext)) ::SetViewportExtEx(memory, ext.cx, ext.cy, nullptr);
  ::SetWindowOrgEx(memory, m_rect.left, m_rect.top, nullptr);
  ::SelectObject(memory, ::GetCurrentObject(target->m_hDC, OBJ_FONT));
  COLORREF fill = back == (COLORREF)-1 ? ::GetSysColor(COLOR_BTNFACE) : back;
  HBRUSH brush = ::CreateSolidBrush(fill);
  ::FillRect(memory, &m_rect, brush);
  ::DeleteObject(brush);
  m_bValid = TRUE;
}

CTkMemDC::~CTkMemDC() {
  if (!m_hDC) return;
  if (m_bValid)
    ::BitBlt(m_pTarget->m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left,
             m_rect.top, SRCCOPY);
  ::SelectObject(m_hDC, m_hOldBitmap);
  ::DeleteObject(m_hBitmap);
  // Detached first, so that the CDC base does not delete the handle again.
  HDC memory = Detach();
  ::DeleteDC(memory);
}
