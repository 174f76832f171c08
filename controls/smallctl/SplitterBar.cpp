// The splitter bar.
#include "mossglen/SplitterBar.h"

// Implements a bar between two sibling panes that the user drags to resize them. SetPanes places
// the bar on the edge of the first pane and fits both panes to it. During a drag only an outline
// moves over the parent; releasing the button clamps the position to the limits, moves the bar,
// refits the panes and posts WM_SPLITTER_MOVED to the parent. Limits and pane rectangles are in
// the parent's client coordinates, while m_rcBar holds the bar in screen coordinates.
IMPLEMENT_DYNCREATE(CSplitterBar, CWnd)

BEGIN_MESSAGE_MAP(CSplitterBar, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterBar::CSplitterBar()
    : m_pFirst(nullptr), m_pSecond(nullptr), m_nLower(0), m_nUpper(0), m_nLowerOffset(0), m_nUpperOffset(0),
      m_bHorizontal(FALSE), m_bDragging(FALSE) {}

CSplitterBar::~CSplitterBar() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSplitterBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, BOOL horizontal) {
  // This must be set before the window is created, because OnCreate runs inside CWnd::Create and
  // reads it.
  m_bHorizontal = horizontal;
  return CWnd::Create(nullptr, L"", style, rect, parent, id);
}

int CSplitterBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  GetWindowRect(&m_rcBar);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CRect client;
  ::GetClientRect(::GetParent(m_hWnd), &client);
  // Until panes or limits are set, the bar may travel over the parent's whole client area.
  m_nLower = m_bHorizontal ? client.top : client.left;
  m_nUpper = m_bHorizontal ? client.bottom : client.right;
  return 0;
}

CRect CSplitterBar::PaneRect(CWnd* pane) const {
  CRect r;
  pane->GetWindowRect(&r);
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), (POINT*)&r, 2);
  return r;
}

// Both panes must be existing windows, the first one above or to the left of the second. The
// limits become the outer edges of the pair and earlier offsets are cleared, so SetPanesLimit has
// to be called afterwards.
void CSplitterBar::SetPanes(CWnd* first, CWnd* second) {
  m_pFirst = first;
  m_pSecond = second;
  CRect a = PaneRect(first), b = PaneRect(second);
  CRect bar;
  if (m_bHorizontal) {
    int f = ::GetSystemMetrics(SM_CXFRAME);
    bar.left = a.left < b.left ? a.left : b.left;
    bar.right = a.right > b.right ? a.right : b.right;
    // The bar straddles the first pane's edge. With f = 5 and an edge at 100 it runs from 98 to
    // 102.
    bar.top = a.bottom - f / 2;
    bar.bottom = bar.top + (f / 2) * 2;
  } else {
    int f = ::GetSystemMetrics(SM_CYFRAME);
    bar.top = a.top < b.top ? a.top : b.top;
    bar.bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
    bar.left = a.right - f / 2;
    bar.right = bar.left + (f / 2) * 2;
  }
  MoveWindow(&bar);
  // MovePanes reads the bar's current window rectangle, so the bar has to be moved first.
  MovePanes();
  a = PaneRect(first);
  b = PaneRect(second);
  m_nLower = m_bHorizontal ? a.top : a.left;
  m_nUpper = m_bHorizontal ? b.bottom : b.right;
  m_nLowerOffset = 0;
  m_nUpperOffset = 0;
  ::RedrawWindow(::GetParent(m_hWnd), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CSplitterBar::SetPanesLimit(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  if (m_pFirst && m_pSecond) {
    CRect a = PaneRect(m_pFirst), b = PaneRect(m_pSecond);
    // The limits are also kept as distances from the panes' outer edges, so that ResetPanesPos can
    // rebuild them. Panes spanning 0 to 400 with limits 50 and 350 give two offsets of 50.
    m_nLowerOffset = lower - (m_bHorizontal ? a.top : a.left);
    m_nUpperOffset = (m_bHorizontal ? b.bottom : b.right) - upper;
  }
}

// Call this once the panes have their new layout. With both offsets 50, panes that now span 0 to
// 600 give limits 50 and 550.
void CSplitterBar::ResetPanesPos() {
  if (!m_pFirst || !m_pSecond) return;
  CRect a = PaneRect(m_pFirst), b = PaneRect(m_pSecond);
  m_nLower = (m_bHorizontal ? a.top : a.left) + m_nLowerOffset;
  m_nUpper = (m_bHorizontal ? b.bottom : b.right) - m_nUpperOffset;
}

void CSplitterBar::MovePanes() {
  if (!m_pFirst || !m_pSecond) return;
  CRect bar;
  GetWindowRect(&bar);
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), (POINT*)&bar, 2);
  // Only the edges facing the bar change; the outer edges of both panes stay where they are.
  CRect a = PaneRect(m_pFirst), b = PaneRect(m_pSecond);
  if (m_bHorizontal) {
    int border = ::GetSystemMetrics(SM_CXBORDER);
    a.bottom = bar.top + border + 1;
    b.top = bar.bottom - border + 1;
  } else {
    int border = ::GetSystemMetrics(SM_CYBORDER);
    a.right = bar.left + border + 1;
    b.left = bar.right - border + 2;
  }
  m_pFirst->MoveWindow(&a);
  m_pSecond->MoveWindow(&b);
  ::InvalidateRect(::GetParent(m_hWnd), nullptr, TRUE);
}

BOOL CSplitterBar::IsCursorOverSplitter(CPoint screen) {
  CRect r;
  GetWindowRect(&r);
  return r.PtInRect(screen);
}

// Draws (or, drawn again, erases) the outline with its leading edge at the
// point, in the parent's client coordinates.
void CSplitterBar::DrawDraggingBar(CPoint point, int mode) {
  HWND parent = ::GetParent(m_hWnd);
  CRect bar = m_rcBar;
  ::MapWindowPoints(nullptr, parent, (POINT*)&bar, 2);
  CRect outline = bar;
  if (m_bHorizontal) outline.OffsetRect(0, point.y - bar.top);
  else outline.OffsetRect(point.x - bar.left, 0);
  // The DC does not clip children, so the outline shows across the panes.
  HDC dc = ::GetDCEx(parent, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE | DCX_CLIPSIBLINGS);
  // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it. Mode 0
  // starts an outline, 1 replaces the last one and 2 only erases, ignoring the point.
  if (mode != 0 && !m_rcOutline.IsRectEmpty()) ::DrawFocusRect(dc, &m_rcOutline);  // erase the last one
  if (mode != 2) {
    ::DrawFocusRect(dc, &outline);
    m_rcOutline = outline;
  } else {
    m_rcOutline.SetRectEmpty();
  }
  ::ReleaseDC(parent, dc);
}

void CSplitterBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CRect r;
  GetClientRect(&r);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  ::EndPaint(m_hWnd, &ps);
}

// The whole window counts as client area, so presses anywhere on the bar arrive as client mouse
// messages.
LRESULT CSplitterBar::OnNcHitTest(CPoint) { return HTCLIENT; }

BOOL CSplitterBar::OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
  CPoint pt;
  ::GetCursorPos(&pt);
  if (IsCursorOverSplitter(pt)) {
    HCURSOR c = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(m_bHorizontal ? 15491 : 15490), RT_GROUP_CURSOR),
                              MAKEINTRESOURCEW(m_bHorizontal ? 15491 : 15490));
    // The system's sizing cursors stand in when the resources hold no such cursor.
    if (!c) c = ::LoadCursorW(nullptr, m_bHorizontal ? IDC_SIZENS : IDC_SIZEWE);
    ::SetCursor(c);
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hit, message);
}

static CPoint InParent(HWND bar, CPoint pt) {
  ::MapWindowPoints(bar, ::GetParent(bar), &pt, 1);
  return pt;
}

void CSplitterBar::OnLButtonDown(UINT, CPoint pt) {
  // With the capture, moves and the release still arrive after the pointer has left the narrow
  // bar.
  SetCapture();
  m_bDragging = TRUE;
  GetWindowRect(&m_rcBar);
  m_rcOutline.SetRectEmpty();
  CRect bar = m_rcBar;
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), (POINT*)&bar, 2);
  (void)pt;
  DrawDraggingBar(bar.TopLeft(), 0);
}

void CSplitterBar::OnMouseMove(UINT flags, CPoint pt) {
  if (m_bDragging && (flags & MK_LBUTTON)) DrawDraggingBar(InParent(m_hWnd, pt), 1);
  Default();
}

void CSplitterBar::OnLButtonUp(UINT, CPoint pt) {
  if (!m_bDragging) {
    Default();
    return;
  }
  // The outline is erased before the bar and panes move, while the pixels under it are still those
  // it inverted.
  DrawDraggingBar(CPoint(0, 0), 2);
  CPoint p = InParent(m_hWnd, pt);
  int pos = m_bHorizontal ? p.y : p.x;
  // The limits apply to the bar's top or left edge, which goes to the pointer's position. If the
  // limits cross, the upper one wins.
  if (pos < m_nLower) pos = m_nLower;
  if (pos > m_nUpper) pos = m_nUpper;
  CRect bar = m_rcBar;
  HWND parent = ::GetParent(m_hWnd);
  ::MapWindowPoints(nullptr, parent, (POINT*)&bar, 2);
  int old = m_bHorizontal ? bar.top : bar.left;
  if (m_bHorizontal) bar.OffsetRect(0, pos - old);
  else bar.OffsetRect(pos - old, 0);
  MoveWindow(&bar);
  Invalidate();
  ::ReleaseCapture();
  m_bDragging = FALSE;
  MovePanes();
  int moved = pos - old;
  int dist = moved < 0 ? -moved : moved;
  // The word order depends on the direction. A horizontal bar going from 100 to 130 sends 1 in the
  // low word and 30 in the high word; a vertical one going from 200 to 150 sends 50 low and 0
  // high. A click without movement is posted too, with both words 0.
  LPARAM lp = m_bHorizontal ? MAKELPARAM(moved > 0 ? 1 : 0, dist) : MAKELPARAM(dist, moved > 0 ? 1 : 0);
  ::PostMessageW(parent, WM_SPLITTER_MOVED, (WPARAM)m_hWnd, lp);
}
