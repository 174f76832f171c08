// The parameter tip window.
#include <mfclayer.h>
#include <windowsx.h>
#include <algorithm>
#include "qzwqinfo/ParameterTip.h"

namespace {

// Shows a small popup with the full text of an item when that text is too wide for the item's
// rectangle. Create must come first, since it stores the owner and makes the hidden window; Show
// then measures the text, places the window and takes the mouse capture. PreTranslateMessage ends
// the tip on a key or mouse press and posts the input on to the window it was meant for. Show
// leaves the text and its rectangle, in screen coordinates, in members that OnPaint reads.
const wchar_t kTipClass[] = L"ParameterTip";
const UINT kDrawFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;

} // namespace

BEGIN_MESSAGE_MAP(CParameterTip, CWnd)
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CParameterTip::CParameterTip()
{
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASSW wc = {};
  // The window class is registered once per module; later tips find it and leave here.
  if (::GetClassInfoW(instance, kTipClass, &wc)) return;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
  wc.lpszClassName = kTipClass;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

CParameterTip::~CParameterTip()
{
  if (m_hWnd) CWnd::DestroyWindow();
}

BOOL CParameterTip::Create(CWnd* owner)
{
  // The pointer is kept and used by later calls, so the owner object must outlive its use by the
  // tip. It is not passed as the window's parent.
  m_pOwner = owner;
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTipClass, nullptr, WS_POPUP | WS_BORDER, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr);
}

HFONT CParameterTip::OwnerFont() const
{
  if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return nullptr;
  // The font still belongs to the owner and must not be deleted here.
  return (HFONT)::SendMessageW(m_pOwner->GetSafeHwnd(), WM_GETFONT, 0, 0);
}

void CParameterTip::Show(CRect rect, LPCWSTR text, int offset, int maxWidth, LPRECT, LOGFONTW* font)
{
  if (!text || !*text || rect.IsRectEmpty() || !m_hWnd || ::IsWindowVisible(m_hWnd)) return;
  if (!::GetFocus()) return;
  HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  if (!owner) return;

  ::MapWindowPoints(owner, nullptr, (LPPOINT)&rect, 2);
  m_strText = L" ";
  m_strText += text;
  m_strText += L" ";

  HDC dc = ::GetDC(m_hWnd);
  HFONT measuring = font ? ::CreateFontIndirectW(font) : nullptr;
  HFONT used = measuring ? measuring : OwnerFont();
  HGDIOBJ oldFont = used ? ::SelectObject(dc, used) : nullptr;
  SIZE extent = {};
  ::GetTextExtentPoint32W(dc, m_strText.GetString(), m_strText.GetLength(), &extent);
  TEXTMETRICW tm = {};
  ::GetTextMetricsW(dc, &tm);

  CRect r;
  r.left = rect.left + offset - 1;
  r.top = rect.top + 2;
  r.right = r.left + extent.cx + tm.tmOverhang;
  r.bottom = r.top + extent.cy;

  // Text that fits is not shown at all. With a rectangle from 100 to 200, offset 4 and no
  // overhang, the text starts at 103: 80 pixels end at 183, within 196, and fit; 120 pixels end at
  // 223 and bring up the tip.
  bool fits = r.right <= rect.right - offset;
  if (!fits) {
    if (maxWidth > 0) {
      // maxWidth counts average characters: 40 at 7 pixels each allow 280 pixels.
      int limit = std::abs(maxWidth * tm.tmAveCharWidth);
      if (r.Width() > limit) r.right = r.left + limit;
    }
    POINT origin = {0, 0};
    ::ClientToScreen(owner, &origin);
    int leftLimit = origin.x;
    int rightLimit = ::GetSystemMetrics(SM_CXSCREEN) - 8;
    int bottomLimit = ::GetSystemMetrics(SM_CYSCREEN) - 8;
    if (r.right > rightLimit) {
      // The tip moves left by the overshoot, but not past the owner's client edge; what still
      // sticks out is cut. With limits 1500 and 1912, a tip from 1700 to 2000 moves by 88 to 1612
      // to 1912.
      int room = r.left > leftLimit ? r.left - leftLimit : 0;
      r.OffsetRect(-std::min((int)(r.right - rightLimit), room), 0);
      if (r.right > rightLimit) r.right = rightLimit;
    }
    if (r.left < leftLimit) {
      int room = r.right < rightLimit ? rightLimit - r.right : 0;
      r.OffsetRect(std::min((int)(leftLimit - r.left), room), 0);
      if (r.left < leftLimit) r.left = leftLimit;
    }
    // The height depends on where the lines break, so it is measured after the width is final and
    // while the font is still selected.
    CRect calc(r.left, r.top + 1, r.right, r.top + 1);
    ::DrawTextW(dc, m_strText.GetString(), m_strText.GetLength(), &calc, kDrawFormat | DT_CALCRECT);
    r.bottom = std::min(r.top + calc.Height(), (LONG)bottomLimit);
    m_rectText = r;
  }

  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  if (oldFont) ::SelectObject(dc, oldFont);
  if (measuring) ::DeleteObject(measuring);
  ::ReleaseDC(m_hWnd, dc);
  if (fits) return;

  ::SetWindowPos(m_hWnd, HWND_TOP, r.left - 3, r.top - 1, r.Width() + 3, r.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SetCapture(m_hWnd);
}

void CParameterTip::Hide()
{
  if (!m_hWnd) return;
  // Capture is released only if the tip still holds it; another window may have taken it since.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CParameterTip::PreTranslateMessage(MSG* pMsg)
{
  HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Hide();
      // The key is posted to the owner and the original message is swallowed, so it is not handled
      // twice.
      if (owner) ::PostMessageW(owner, pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // With the mouse captured, a click left of or above the tip has negative coordinates, which
      // these macros keep signed.
      POINT pt = {GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)};
      ::ClientToScreen(pMsg->hwnd, &pt);
      HWND target = ::WindowFromPoint(pt);
      // The tip itself may lie under the pointer; such a click goes to the owner.
      if (target == m_hWnd || !target) target = owner;
      Hide();
      if (!target) return TRUE;
      // The hit code decides the form of the posted message: client clicks carry client
      // coordinates, while a click on a caption, for instance, becomes a non-client message with
      // HTCAPTION and screen coordinates.
      LRESULT hit = ::SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
      UINT message = pMsg->message;
      WPARAM wParam = pMsg->wParam;
      LPARAM lParam;
      if (hit == HTCLIENT) {
        POINT client = pt;
        ::ScreenToClient(target, &client);
        lParam = MAKELPARAM(client.x, client.y);
      } else {
        message = message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN
                  : message == WM_RBUTTONDOWN ? WM_NCRBUTTONDOWN
                                              : WM_NCMBUTTONDOWN;
        wParam = (WPARAM)hit;
        lParam = MAKELPARAM(pt.x, pt.y);
      }
      ::PostMessageW(target, message, wParam, lParam);
      return TRUE;
    }
    default:
      if (::GetFocus()) return CWnd::PreTranslateMessage(pMsg);
      Hide();
      return TRUE;
  }
}

void CParameterTip::OnMouseMove(UINT, CPoint)
{
  // Moving the mouse keeps the tip.
}

void CParameterTip::OnPaint()
{
  CPaintDC dc(this);
  HFONT font = OwnerFont();
  HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
  // Show stored screen coordinates; drawing needs them relative to the tip's client area.
  CRect r = m_rectText;
  ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&r, 2);
  int mode = ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
  ::DrawTextW(dc.GetSafeHdc(), m_strText.GetString(), m_strText.GetLength(), &r, kDrawFormat);
  ::SetBkMode(dc.GetSafeHdc(), mode);
  if (old) ::SelectObject(dc.GetSafeHdc(), old);
}
