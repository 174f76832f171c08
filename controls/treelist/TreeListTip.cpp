// The tree list's tool tip.
#include "TreeListTip.h"
#include "TreeListHeader.h"

// Lays a topmost popup over a cell whose text is wider than the cell. Show measures the text,
// places the window and starts the fade in; Hide starts the fade out, and OnTimer moves m_nAlpha
// step by step until the running fade ends. Both directions share m_nAlpha, so a tip called back
// halfway through fading out brightens from where it stood. Create has to come first, since Show
// and Hide leave the window alone without a handle.
static const wchar_t kTipClass[] = L"Quadrel.TreeListTipCtrl";
enum { kTimerFadeIn = 1, kTimerFadeOut = 2 };

BEGIN_MESSAGE_MAP(CTreeListTipCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CTreeListTipCtrl::CTreeListTipCtrl()
    : m_nStep(10), m_nFadeIn(500), m_nFadeOut(200), m_bLayered(TreeListLayeredFunctions().Available()), m_nAlpha(0),
      m_nFormat(0), m_pOwner(nullptr) {
  CTreeListResource res;
  WNDCLASSW wc{};
  if (!::GetClassInfoW(MossglenInstance(), kTipClass, &wc)) {
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = MossglenInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
    wc.lpszClassName = kTipClass;
    if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  }
  m_Font.CreateStockObject(SYSTEM_FIXED_FONT);
}

CTreeListTipCtrl::~CTreeListTipCtrl() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CTreeListTipCtrl::Create(CTreeListCtrl* owner) {
  m_pOwner = owner;
  DWORD ex = WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | (m_bLayered ? WS_EX_LAYERED : 0);
  return CWnd::CreateEx(ex, kTipClass, L"", WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner->GetSafeHwnd(), nullptr);
}

void CTreeListTipCtrl::SetTipFont(CFont* font) {
  LOGFONTW lf{};
  if (!::GetObjectW((HFONT)font->GetSafeHandle(), sizeof(lf), &lf)) return;
  // The tip builds its own font from the description, so it does not depend on the lifetime of the
  // caller's font.
  m_Font.DeleteObject();
  m_Font.Attach(::CreateFontIndirectW(&lf));
}

void CTreeListTipCtrl::ApplyAlpha() {
  if (!m_bLayered) return;
  TreeListLayered fn = TreeListLayeredFunctions();
  if (fn.Available()) fn.attributes(m_hWnd, RGB(255, 0, 255), (BYTE)m_nAlpha, LWA_ALPHA);
}

BOOL CTreeListTipCtrl::Show(const CRect& cell, LPCWSTR text, UINT format) {
  if (!GetSafeHwnd()) return FALSE;
  if (cell.IsRectEmpty()) {
    Hide();
    return FALSE;
  }
  // Repeated mouse moves within one cell end here and do not restart the fade.
  if (cell == m_rcCell && IsWindowVisible()) return TRUE;
  m_rcCell = cell;
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, m_Font.GetSafeHandle());
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text ? text : L"", text ? (int)wcslen(text) : 0, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  int w = size.cx;
  // With text 100 wide, a cell of 105 counts as fitting and a cell of 104 gets the tip.
  if (cell.Width() >= w + 5) {
    Hide();
    return FALSE;
  }
  m_strText = text ? text : L"";
  m_nFormat = format;
  CRect r = cell;
  m_pOwner->ClientToScreen(&r);
  r.left -= 1;
  r.top -= 1;
  CRect screenCell = cell;
  m_pOwner->ClientToScreen(&screenCell);
  if (format & DT_RIGHT) {
    r.left = r.right - w - 6;
  } else if (format & DT_CENTER) {
    // Half of the overflow goes to each side: a cell from 50 to 110 with text 100 wide gives g =
    // 20 and a tip from 26 to 132.
    int g = (screenCell.left + w - screenCell.right) / 2;
    r.right += g + 2;
    r.left = (screenCell.left - 1) - g - 3;
  } else {
    r.right = (screenCell.left - 1) + w + 5;
  }
  m_rcTip = r;
  Invalidate();
  // A fade out still running would go on lowering the alpha and hide the tip again.
  KillTimer(kTimerFadeOut);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow();
  if (m_bLayered) {
    // 255 / 10 is 25 steps, so 500 ms gives a tick of 20 ms. The step has to stay within 1 to 255,
    // or this divides by zero.
    int tick = m_nFadeIn / (255 / m_nStep);
    if (m_nAlpha < 255) SetTimer(kTimerFadeIn, tick, nullptr);
    ApplyAlpha();
  }
  return TRUE;
}

// The kept cell goes with the tip, so the same cell can show it again.
void CTreeListTipCtrl::Hide() {
  m_rcCell.SetRectEmpty();
  if (!GetSafeHwnd() || !IsWindowVisible()) return;
  if (m_bLayered) {
    KillTimer(kTimerFadeIn);
    SetTimer(kTimerFadeOut, m_nFadeOut / (255 / m_nStep), nullptr);
  } else {
    ShowWindow(SW_HIDE);
  }
}

void CTreeListTipCtrl::OnTimer(UINT_PTR id) {
  if (id == kTimerFadeIn) {
    if (m_nAlpha >= 255) {
      KillTimer(kTimerFadeIn);
      return;
    }
    UpdateWindow();
    m_nAlpha += m_nStep;
    if (m_nAlpha >= 255) {
      // ApplyAlpha casts to BYTE, where the 260 reached after 250 would wrap to 4.
      m_nAlpha = 255;
      KillTimer(kTimerFadeIn);
    }
    ApplyAlpha();
  } else if (id == kTimerFadeOut) {
    if (m_nAlpha > 0) {
      UpdateWindow();
      m_nAlpha -= m_nStep;
    }
    if (m_nAlpha <= 0) {
      // Coming down from 255 the last step gives -5, which as a BYTE would be nearly opaque.
      m_nAlpha = 0;
      KillTimer(kTimerFadeOut);
      ShowWindow(SW_HIDE);
    }
    ApplyAlpha();
  }
}

int CTreeListTipCtrl::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

void CTreeListTipCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CRect r;
  GetClientRect(&r);
  HBRUSH b = ::CreateSolidBrush(RGB(255, 255, 240));
  ::FillRect(dc, &r, b);
  ::DeleteObject(b);
  HGDIOBJ old = ::SelectObject(dc, m_Font.GetSafeHandle());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
  // The text is drawn from the left for every format, because Show has already placed the window
  // to suit the alignment.
  r.left += 2;
  r.right -= 3;
  ::DrawTextW(dc, m_strText, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}
