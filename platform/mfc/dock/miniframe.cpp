// Mini frames: small-caption popups, and the one a floating bar lives in.
#include "mfclayer/dock.h"

// Builds the popup windows that floating control bars live in. CMiniFrameWnd settles the
// tool-window styles; CMiniDockFrameWnd puts a floating dock bar inside, fits itself around it,
// and passes mouse presses on its caption and edges to the contained bar's docking context.
// RecalcLayout does nothing until Create has made both windows. Closing hides the bars, while the
// empty message destroys the frame once its dock bar holds none.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

// ---------------------------------------------------------------------------
// CMiniFrameWnd

CMiniFrameWnd::CMiniFrameWnd() = default;
CMiniFrameWnd::~CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.dwExStyle |= WS_EX_TOOLWINDOW;
  // MFS_4THICKFRAME stays: it tells the frame of a sizable bar from others
  // (a derived frame may drop it once the bar has its size).
  cs.style &= ~(MFS_SYNCACTIVE | MFS_THICKFRAME | MFS_MOVEFRAME | MFS_BLOCKSYSMENU);
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMiniFrameWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                           UINT) {
  return CreateEx(WS_EX_TOOLWINDOW, className, windowName, style | WS_POPUP | WS_CAPTION | WS_SYSMENU, rect, parent,
                  0, nullptr);
}

// Grows a client rectangle in place to the window rectangle around it, so left and top can end up
// below zero.
void PASCAL CMiniFrameWnd::CalcBorders(LPRECT clientRect, DWORD style, DWORD exStyle) {
  ::AdjustWindowRectEx(clientRect, style, FALSE, exStyle | WS_EX_TOOLWINDOW);
}

// ---------------------------------------------------------------------------
// CMiniDockFrameWnd

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
  ON_WM_CLOSE()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONDBLCLK()
  ON_MESSAGE(WM_DOCKFRAMEEMPTY, &CMiniDockFrameWnd::OnDropIfEmpty)
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}
CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle) {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // The same bar style is tested in OnNcLButtonDown, so edges that look sizable also start a
  // resize.
  if (barStyle & CBRS_SIZE_DYNAMIC) style |= WS_THICKFRAME | MFS_4THICKFRAME;
  // The 40 by 40 size is provisional: RecalcLayout fits the frame to its dock bar.
  if (!CMiniFrameWnd::Create(nullptr, L"", style, CRect(0, 0, 40, 40), parent)) return FALSE;
  if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT)) {
    DestroyWindow();  // the object goes with its window
    return FALSE;
  }
  m_wndDockBar.m_pDockSite = (parent && parent->IsFrameWnd()) ? static_cast<CFrameWnd*>(parent) : nullptr;
  // The system menu moves and hides the bar; nothing else applies to it.
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
    ::DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
    ::DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    ::DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    CString hide;
    // Only the caption of the item changes. It keeps the SC_CLOSE command, so choosing it still
    // ends in OnClose.
    if (!hide.LoadString(AFX_IDS_HIDE)) hide = L"&Hide";
    ::ModifyMenuW(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, hide);
  }
  return TRUE;
}

// The array can hold null slots, so this looks for the first real bar and answers null when there
// is none.
CControlBar* CMiniDockFrameWnd::GetContainedBar() const {
  for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); i++)
    if (auto* bar = static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i])) return bar;
  return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  // Resizing below can send messages that ask for layout again; the flag stops that nested call.
  if (m_bInRecalcLayout || !m_hWnd || !m_wndDockBar.m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  // Places the bar too: its border lies just outside the client all round.
  CSize size = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
  m_wndDockBar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  CRect frame(0, 0, size.cx, size.cy);
  // A 200 by 50 client with 3-pixel borders and a 20-pixel caption becomes (-3, -23, 203, 53),
  // hence the use of Width and Height: 206 by 76.
  CalcBorders(&frame, GetStyle(), GetExStyle());
  SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_bInRecalcLayout = FALSE;
}

void CMiniDockFrameWnd::OnClose() {
  // Close hides the bars; the frame stays for their next show.
  for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); i++) {
    auto* bar = static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i]);
    if (bar && bar->m_pDockSite) bar->m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
  }
}

// Non-client messages carry screen coordinates, so the point goes to the docking context
// unconverted.
void CMiniDockFrameWnd::OnNcLButtonDown(UINT hitTest, CPoint point) {
  CControlBar* bar = GetContainedBar();
  if (bar && bar->m_pDockContext) {
    if (hitTest == HTCAPTION) {
      bar->m_pDockContext->StartDrag(point);
      return;
    }
    if (hitTest >= HTSIZEFIRST && hitTest <= HTSIZELAST && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
      bar->m_pDockContext->StartResize((int)hitTest, point);
      return;
    }
  }
  Default();
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT hitTest, CPoint) {
  CControlBar* bar = GetContainedBar();
  // Taking the double click here keeps the system's own caption action from running.
  if (hitTest == HTCAPTION && bar && bar->m_pDockContext) {
    bar->m_pDockContext->ToggleDocking();
    return;
  }
  Default();
}

// Counts again on arrival, so a frame that holds a bar by then stays.
LRESULT CMiniDockFrameWnd::OnDropIfEmpty(WPARAM, LPARAM) {
  if (m_wndDockBar.GetDockedCount() == 0) DestroyWindow();
  return 0;
}
