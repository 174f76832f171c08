// The start-up splash window.
#include <mfclayer.h>
#include "qzwqinfo/SplashWnd.h"

namespace {

// Shows a bitmap with a status line while the application starts. Create loads the bitmap, opens a
// window of its size and pumps waiting messages; SetStatusText then changes the line and repaints
// at once, without needing a message loop. The counter value taken after each such repaint lets
// WaitForStepShown hold the next change, or the closing, until the text has been up for
// kStepShownMs. Use it from the thread that created the window, since it pumps that thread's
// messages.
const wchar_t kSplashClass[] = L"QzToolsSplashWnd";
bool g_classReady = false;

// The performance counter: the tick count moves only with the system timer,
// some 16 ms at a time on many machines, too coarse for a step's time.
ULONGLONG Counter()
{
  LARGE_INTEGER now = {};
  ::QueryPerformanceCounter(&now);
  return static_cast<ULONGLONG>(now.QuadPart);
}

ULONGLONG CountsPerSecond()
{
  LARGE_INTEGER frequency = {};
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<ULONGLONG>(frequency.QuadPart);
}

} // namespace

BEGIN_MESSAGE_MAP(QzSplashWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_NCCALCSIZE()
  ON_WM_NCHITTEST()
  ON_WM_CLOSE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

QzSplashWnd::QzSplashWnd() : m_strStatus(L"Initializing ...")
{
  RegisterSplashWndClass();
}

QzSplashWnd::QzSplashWnd(CWnd* parent, UINT bitmapId) : QzSplashWnd()
{
  Create(parent, bitmapId);
}

QzSplashWnd::~QzSplashWnd()
{
  // This calls the base class directly, so a splash still open at this point closes without the
  // wait and the message pumping of the class's own DestroyWindow.
  if (m_hWnd) CWnd::DestroyWindow();
}

BOOL QzSplashWnd::RegisterSplashWndClass()
{
  if (g_classReady) return TRUE;
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASSW existing = {};
  // Another part of the module may have registered the class already; the flag then spares later
  // calls the question.
  if (::GetClassInfoW(instance, kSplashClass, &existing)) {
    g_classReady = true;
    return TRUE;
  }
  WNDCLASSW wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_NOCLOSE | CS_SAVEBITS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
  wc.lpszClassName = kSplashClass;
  if (!AfxRegisterClass(&wc)) return FALSE;
  g_classReady = true;
  return TRUE;
}

BOOL QzSplashWnd::Create(CWnd* parent, UINT bitmapId)
{
  if (!RegisterSplashWndClass()) return FALSE;
  if (!m_bitmap.LoadBitmap(bitmapId)) return FALSE;
  BITMAP bm = {};
  m_bitmap.GetBitmap(&bm);
  m_nWidth = bm.bmWidth;
  m_nHeight = bm.bmHeight;

  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = (work.right - work.left - m_nWidth) / 2;
  int y = (work.bottom - work.top - m_nHeight) / 2;
  if (!CreateEx(0, kSplashClass, L"initializing ...", WS_POPUP | WS_VISIBLE, x, y, m_nWidth, m_nHeight,
                parent ? parent->GetSafeHwnd() : nullptr, nullptr)) {
    // The bitmap is released so that a later Create can load one again.
    m_bitmap.DeleteObject();
    return FALSE;
  }
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  PassMsgLoop(FALSE);
  return TRUE;
}

BOOL QzSplashWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!RegisterSplashWndClass()) return FALSE;
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  // Set after the base call, so that this class stands whatever the base put there.
  cs.lpszClass = kSplashClass;
  return TRUE;
}

void QzSplashWnd::SetStatusText(LPCWSTR text)
{
  if (!text) text = L"";
  if (m_strStatus == text) return;
  // The wait comes before the text changes, since it is the old text that must stay readable. An
  // unchanged text returns above without waiting.
  WaitForStepShown();
  m_strStatus = text;
  if (m_hWnd && ::IsWindowVisible(m_hWnd)) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    m_stepShownAt = Counter();
  }
}

// Every start-up step stays readable for a moment; the start-up's own work
// since its text came up counts towards it.
void QzSplashWnd::WaitForStepShown()
{
  if (!m_stepShownAt) return;
  // At 10,000,000 counts a second, a step of 300 ms would be due 3,000,000 counts after it was
  // shown. The sleep time is rounded up: 15,000 counts left give 2 ms, and a rest below 1 ms does
  // not turn into a busy loop of Sleep(0). The start value is cleared so that the same step is not
  // waited for twice.
  const ULONGLONG perSecond = CountsPerSecond();
  const ULONGLONG due = m_stepShownAt + perSecond * kStepShownMs / 1000;
  m_stepShownAt = 0;
  // Sleep may wake a little early; the counter decides.
  for (ULONGLONG now = Counter(); now < due; now = Counter())
    ::Sleep(static_cast<DWORD>(((due - now) * 1000 + perSecond - 1) / perSecond));
}

void QzSplashWnd::PassMsgLoop(BOOL idle)
{
  CWinThread* thread = AfxGetApp();
  MSG msg;
  // The message is only looked at here; PumpMessage removes and dispatches it. The copy in msg
  // supplies the exit code when the message was WM_QUIT.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    BOOL going = thread ? thread->PumpMessage() : AfxPumpMessage();
    if (!going) {
      // The quit belongs to the application's own loop.
      ::PostQuitMessage((int)msg.wParam);
      return;
    }
  }
  if (idle && thread) {
    // OnIdle returns zero when it has no more work, which ends the loop.
    for (LONG count = 0; thread->OnIdle(count); ++count) {
    }
  }
}

BOOL QzSplashWnd::DestroyWindow()
{
  if (m_hWnd) {
    // The window stays up for the rest of the last step, is hidden, and the pumped messages then
    // let this thread's other windows repaint before the splash is destroyed.
    WaitForStepShown();
    ::ShowWindow(m_hWnd, SW_HIDE);
    PassMsgLoop(FALSE);
  }
  return CWnd::DestroyWindow();
}

void QzSplashWnd::OnPaint()
{
  CPaintDC dc(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  CBitmap* old = memory.SelectObject(&m_bitmap);
  // The bitmap covers the whole client area and so also wipes out the previous status text.
  dc.BitBlt(0, 0, m_nWidth, m_nHeight, &memory, 0, 0, SRCCOPY);
  if (!m_strStatus.IsEmpty()) {
    CRect client;
    GetClientRect(&client);
    // The band reaches 12 pixels below the window to set its centre line: in a window 300 high it
    // runs from 264 to 312, which centres the text at 288.
    CRect band(client.left + 16, client.bottom - 36, client.right - 16, client.bottom + 12);
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    int oldMode = dc.SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc.SetTextColor(RGB(128, 128, 128));
    CFont* oldFont = dc.SelectObject(&font);
    dc.DrawText(m_strStatus, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(oldFont);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    font.DeleteObject();
  }
  // A bitmap can be selected into only one device context at a time, so it is freed for the next
  // paint.
  memory.SelectObject(old);
}

void QzSplashWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
  // No non-client area: the client area is the whole window.
}

LRESULT QzSplashWnd::OnNcHitTest(CPoint)
{
  // Reporting client area everywhere means the user cannot drag or size the splash.
  return HTCLIENT;
}

void QzSplashWnd::OnClose()
{
  // Only DestroyWindow ends the splash.
}

BOOL QzSplashWnd::OnEraseBkgnd(CDC*)
{
  // Nothing is erased, because OnPaint covers the area; erasing first would flicker.
  return TRUE;
}
