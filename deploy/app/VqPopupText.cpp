// The tip window over cut-off tree items.
#include "VqPopupText.h"

namespace {
// Shows a small window that sizes itself to its text and hides again when the mouse moves away or
// clicks it. Setting the window text does the resizing, so the text belongs before ShowDelayed.
// That call starts two timers, one that shows the window once and one that keeps checking the
// mouse; Cancel stops both and hides the window. Showing and clicking it never activate it, so the
// keyboard focus stays where it was.
enum { kShowTimer = 1, kCheckTimer = 2, kCheckEvery = 200 };
}  // namespace

BEGIN_MESSAGE_MAP(CPopupText, CWnd)
  ON_MESSAGE(WM_SETTEXT, &CPopupText::OnSetText)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_MOUSEACTIVATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MBUTTONDOWN()
END_MESSAGE_MAP()

CPopupText::CPopupText() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  // If the metrics cannot be read, m_font stays null, and measuring and painting both fall back to
  // the stock GUI font.
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font = ::CreateFontIndirectW(&metrics.lfStatusFont);
}

CPopupText::~CPopupText() {
  if (m_hWnd) DestroyWindow();
  if (m_font) ::DeleteObject(m_font);
}

CPopupText& CPopupText::Shared(CWnd* parent) {
  static CPopupText popup;
  // Windows destroys an owned popup together with its owner. A handle left over from that is
  // detached first, so that Create can attach a new window to the same object. While the window
  // lives, parent is ignored and the first owner stays.
  if (!popup.m_hWnd || !::IsWindow(popup.m_hWnd)) {
    if (popup.m_hWnd) popup.Detach();
    popup.Create(CPoint(0, 0), parent);
  }
  return popup;
}

BOOL CPopupText::Create(CPoint at, CWnd* parent, UINT flags, UINT id) {
  m_flags = flags;
  LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  (void)id;  // a popup window carries no control id
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, L"", WS_POPUP | WS_BORDER, at.x, at.y, 0, 0,
                  parent ? parent->m_hWnd : nullptr, nullptr);
}

// The window takes the text's size plus the margins; its top and its left
// edge (the right one with kGrowLeft) stay.
LRESULT CPopupText::OnSetText(WPARAM, LPARAM text) {
  const LPCWSTR value = text ? (LPCWSTR)text : L"";
  HDC dc = ::GetDC(m_hWnd);
  // The same font choice as in OnPaint; with another one the measured size would not fit the drawn
  // text.
  HGDIOBJ old = ::SelectObject(dc, m_font ? (HGDIOBJ)m_font : ::GetStockObject(DEFAULT_GUI_FONT));
  RECT measured = {0, 0, 0, 0};
  ::DrawTextW(dc, value, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  CRect window;
  GetWindowRect(&window);
  // A text of 80 by 15 with margins of 4 needs a client area of 88 by 23, to which
  // AdjustWindowRectEx adds the border.
  CRect frame(0, 0, measured.right + 2 * m_margins.cx, measured.bottom + 2 * m_margins.cy);
  ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  // With kGrowLeft, a right edge at 500 and a new width of 90 put the left edge at 410.
  const int left = (m_flags & kGrowLeft) ? window.right - frame.Width() : window.left;
  SetWindowPos(nullptr, left, window.top, frame.Width(), frame.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // The default handling stores the text, which OnPaint fetches with GetWindowText.
  return Default();
}

void CPopupText::ShowDelayed(UINT delay) {
  if (m_checkTimer) KillTimer(kCheckTimer);
  // The check already runs during the delay, so a mouse that leaves early cancels the tip before
  // it was ever shown.
  m_checkTimer = SetTimer(kCheckTimer, kCheckEvery, nullptr);
  m_cancelled = FALSE;
  if (delay > 0) m_showTimer = SetTimer(kShowTimer, delay, nullptr);
  else ShowNow();
}

void CPopupText::ShowNow() {
  ShowWindow(SW_SHOWNOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void CPopupText::Cancel() {
  if (m_showTimer) KillTimer(kShowTimer);
  if (m_checkTimer) KillTimer(kCheckTimer);
  m_showTimer = m_checkTimer = 0;
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CPopupText::OnTimer(UINT_PTR id) {
  if (id == kShowTimer) {
    // A window timer repeats until it is killed, and showing is wanted once.
    KillTimer(kShowTimer);
    m_showTimer = 0;
    ShowNow();
  } else if (id == kCheckTimer) {
    POINT at;
    ::GetCursorPos(&at);
    HWND under = ::WindowFromPoint(at);
    if (under != m_hWnd && under != ::GetWindow(m_hWnd, GW_OWNER)) {
      // Set here and not in Cancel, so WasCancelled reports a mouse that moved away, not a click
      // or a call of Cancel.
      m_cancelled = TRUE;
      Cancel();
    }
  }
}

// The click is still delivered, which the button handlers below need to hide the window.
int CPopupText::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

void CPopupText::OnLButtonDown(UINT flags, CPoint point) {
  Cancel();
  CWnd::OnLButtonDown(flags, point);
}

void CPopupText::OnRButtonDown(UINT flags, CPoint point) {
  Cancel();
  CWnd::OnRButtonDown(flags, point);
}

void CPopupText::OnMButtonDown(UINT flags, CPoint point) {
  Cancel();
  CWnd::OnMButtonDown(flags, point);
}

void CPopupText::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT r;
  GetClientRect(&r);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_INFOBK));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
  HGDIOBJ old = ::SelectObject(dc, m_font ? (HGDIOBJ)m_font : ::GetStockObject(DEFAULT_GUI_FONT));
  CString text;
  GetWindowText(text);
  ::DrawTextW(dc, text, text.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}
