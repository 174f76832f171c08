// The rectangle tracker: hit tests, drawing and the mouse tracking loop.
#include "mfclayer/tracker.h"

namespace {

// Hit-tests, draws and drags a rectangle with up to eight handles. Handle codes run from 0 to 3
// for the corners, 4 to 7 for the sides and 8 for the middle, and they index the tables below.
// HitTest answers the handle as seen; Track turns it into the one owning the stored edges through
// NormalizeHit, then TrackHandle captures the mouse and runs its own message loop, moving the
// edges of m_rect in place. Subclasses steer that loop through AdjustRect, OnChangedRect,
// OnTrackMessage and IsTrackingShown. DrawFocusRect works by XOR, so drawing an outline a second
// time erases it.
const int kDefaultHandleSize = 7;

// Which edges each handle moves: 0 none, 1 left or top, 2 right or bottom.
struct HandleEdges {
  int x, y;
};
// The middle lists only left and top; TrackHandle rebuilds the other two edges from the size at
// the start.
const HandleEdges kEdges[9] = {
    {1, 1}, {2, 1}, {2, 2}, {1, 2},  // corners: top-left, top-right, bottom-right, bottom-left
    {0, 1}, {2, 0}, {0, 2}, {1, 0},  // sides: top, right, bottom, left
    {1, 1},                          // middle (moves the whole rectangle)
};

// Mirrors of the codes when the rectangle is inverted horizontally or vertically.
const int kMirrorX[9] = {1, 0, 3, 2, 4, 7, 6, 5, 8};
// Applied after kMirrorX: code 0 on a rectangle inverted both ways goes to 1 and then to 2.
const int kMirrorY[9] = {3, 2, 1, 0, 6, 5, 4, 7, 8};

// One span of a handle along an axis: low edge, centre or high edge, inside or outside.
void Span(int low, int high, int where, int size, bool outside, int* from) {
  // With low 100, high 200 and size 8, outside starts at 92 or 200, inside at 100 or 192, and the
  // centre at 146 either way.
  switch (where) {
    case 1: *from = outside ? low - size : low; break;
    case 2: *from = outside ? high : high - size; break;
    default: *from = (low + high) / 2 - size / 2; break;
  }
}

}  // namespace

CRectTracker::CRectTracker() { Construct(); }

CRectTracker::CRectTracker(LPCRECT rect, UINT style) {
  Construct();
  if (rect) m_rect = *rect;
  m_nStyle = style;
}

CRectTracker::~CRectTracker() = default;

void CRectTracker::Construct() {
  m_rect.SetRectEmpty();
  m_nStyle = 0;
  m_nHandleSize = kDefaultHandleSize;
  m_sizeMin = CSize(kDefaultHandleSize * 2, kDefaultHandleSize * 2);
  m_bAllowInvert = FALSE;
  m_rectLast.SetRectEmpty();
  m_sizeLast = CSize(0, 0);
  m_bErase = FALSE;
  m_bFinalErase = FALSE;
}

int CRectTracker::GetHandleSize(LPCRECT) const { return m_nHandleSize; }

UINT CRectTracker::GetHandleMask() const {
  CRect r = m_rect;
  r.NormalizeRect();
  int size = GetHandleSize(&r);
  UINT mask = 0x0F;  // the corners always
  // Three handles must fit along a side for its middle one to appear: at the default size of 7 a
  // width of 21 gets top and bottom handles, a width of 20 neither.
  if (r.Width() >= 3 * size) mask |= (1u << hitTop) | (1u << hitBottom);
  if (r.Height() >= 3 * size) mask |= (1u << hitLeft) | (1u << hitRight);
  return mask;
}

void CRectTracker::GetHandleRect(int handle, CRect* handleRect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int size = GetHandleSize(&r);
  bool outside = (m_nStyle & resizeOutside) != 0;
  int x = 0, y = 0;
  Span(r.left, r.right, kEdges[handle].x, size, outside, &x);
  Span(r.top, r.bottom, kEdges[handle].y, size, outside, &y);
  handleRect->SetRect(x, y, x + size, y + size);
}

void CRectTracker::GetTrueRect(LPRECT trueRect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int grow = 0;
  if (m_nStyle & (resizeOutside | hatchedBorder)) grow = GetHandleSize(&r);
  // The larger of the two margins counts, so a line adds its one pixel only where no outside
  // handle or hatched border reaches further.
  if (m_nStyle & (solidLine | dottedLine)) grow = grow > 1 ? grow : 1;
  r.InflateRect(grow, grow);
  *trueRect = r;
}

int CRectTracker::HitTestHandles(CPoint point) const {
  if (m_nStyle & (resizeInside | resizeOutside)) {
    UINT mask = GetHandleMask();
    // Corners have the lowest codes, so they win where handles overlap.
    for (int i = 0; i < 8; i++) {
      if (!(mask & (1u << i))) continue;
      CRect h;
      GetHandleRect(i, &h);
      if (h.PtInRect(point)) return i;
    }
  }
  // The whole true rectangle counts as the middle, including the gaps between outside handles:
  // around (100,100)-(200,160) at size 8, (95,110) gives hitMiddle.
  CRect t;
  GetTrueRect(&t);
  return t.PtInRect(point) ? (int)hitMiddle : (int)hitNothing;
}

int CRectTracker::HitTest(CPoint point) const { return HitTestHandles(point); }

int CRectTracker::NormalizeHit(int handle) const {
  if (handle < 0 || handle > hitMiddle) return handle;
  if (m_rect.Width() < 0) handle = kMirrorX[handle];
  if (m_rect.Height() < 0) handle = kMirrorY[handle];
  return handle;
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT nHitTest) const {
  if (nHitTest != HTCLIENT || !wnd) return FALSE;
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(wnd->GetSafeHwnd(), &p);
  // The code as seen is right here, without NormalizeHit, because the cursor shape follows the
  // look of the handle.
  int hit = HitTest(p);
  if (hit < 0) return FALSE;
  LPCWSTR id = IDC_SIZEALL;
  switch (hit) {
    case hitTopLeft: case hitBottomRight: id = IDC_SIZENWSE; break;
    case hitTopRight: case hitBottomLeft: id = IDC_SIZENESW; break;
    case hitTop: case hitBottom: id = IDC_SIZENS; break;
    case hitLeft: case hitRight: id = IDC_SIZEWE; break;
  }
  ::SetCursor(::LoadCursorW(nullptr, id));
  return TRUE;
}

void CRectTracker::Draw(CDC* dc) const {
  if (!dc) return;
  HDC hdc = dc->GetSafeHdc();
  int saved = ::SaveDC(hdc);
  CRect r = m_rect;
  r.NormalizeRect();
  int size = GetHandleSize(&r);
  if (m_nStyle & (solidLine | dottedLine)) {
    HPEN pen = ::CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    ::SetBkMode(hdc, OPAQUE);
    ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(pen);
  }
  if (m_nStyle & (hatchInside | hatchedBorder)) {
    HBRUSH hatch = ::CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    ::SetBkMode(hdc, TRANSPARENT);
    if (m_nStyle & hatchInside) ::FillRect(hdc, &r, hatch);
    if (m_nStyle & hatchedBorder) {
      int w = size > 1 ? size - 1 : 1;
      RECT bands[4] = {{r.left - w, r.top - w, r.right + w, r.top},
                       {r.left - w, r.bottom, r.right + w, r.bottom + w},
                       {r.left - w, r.top, r.left, r.bottom},
                       {r.right, r.top, r.right + w, r.bottom}};
      for (const RECT& band : bands) ::FillRect(hdc, &band, hatch);
    }
    ::DeleteObject(hatch);
  }
  // Painted last, so the handles cover the line and the hatching.
  if (m_nStyle & (resizeInside | resizeOutside)) {
    UINT mask = GetHandleMask();
    for (int i = 0; i < 8; i++) {
      if (!(mask & (1u << i))) continue;
      CRect h;
      GetHandleRect(i, &h);
      dc->FillSolidRect(&h, RGB(0, 0, 0));
    }
  }
  ::RestoreDC(hdc, saved);
}

void CRectTracker::DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* wnd) {
  CRect r = *rect;
  r.NormalizeRect();
  // Mapping is needed because TrackHandle takes dc from clipTo, while rect is in wnd's client
  // coordinates.
  if (clipTo && wnd && clipTo != wnd) {
    ::MapWindowPoints(wnd->GetSafeHwnd(), clipTo->GetSafeHwnd(), (LPPOINT)&r, 2);
    CRect clip;
    ::GetClientRect(clipTo->GetSafeHwnd(), &clip);
    r.IntersectRect(&r, &clip);
  }
  if (r.IsRectEmpty()) r.InflateRect(1, 1);  // a line still shows
  ::DrawFocusRect(dc->GetSafeHdc(), &r);
}

void CRectTracker::AdjustRect(int, LPRECT) {}
void CRectTracker::OnChangedRect(const CRect&) {}
BOOL CRectTracker::OnTrackMessage(MSG&) { return FALSE; }
BOOL CRectTracker::IsTrackingShown() const { return TRUE; }

// A negative minimum counts as 0. The rectangle can then shrink to nothing, but TrackHandle still
// stops it from turning over.
int CRectTracker::GetMinWidth() const { return m_sizeMin.cx > 0 ? m_sizeMin.cx : 0; }
int CRectTracker::GetMinHeight() const { return m_sizeMin.cy > 0 ? m_sizeMin.cy : 0; }

void CRectTracker::GetModifyPointers(int handle, LONG** px, LONG** py, int* x, int* y) {
  const HandleEdges& e = kEdges[handle];
  *px = e.x == 1 ? &m_rect.left : e.x == 2 ? &m_rect.right : nullptr;
  *py = e.y == 1 ? &m_rect.top : e.y == 2 ? &m_rect.bottom : nullptr;
  *x = *px ? (int)**px : 0;
  *y = *py ? (int)**py : 0;
}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo) {
  m_nLastTrackEnd = trackNotStarted;
  int hit = HitTest(point);
  if (hit < 0) return FALSE;
  m_bAllowInvert = allowInvert;
  return TrackHandle(NormalizeHit(hit), wnd, point, clipTo);
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) {
  m_bAllowInvert = allowInvert;
  // The empty rectangle puts both corners on the press, so the offset is 0 and the bottom-right
  // corner follows the pointer exactly.
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  return TrackHandle(hitBottomRight, wnd, point, nullptr);
}

BOOL CRectTracker::TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clipTo) {
  m_nLastTrackEnd = trackNotStarted;
  if (handle < 0 || handle > hitMiddle || !wnd || !wnd->m_hWnd) return FALSE;
  HWND hWnd = wnd->m_hWnd;
  if (::GetCapture()) return FALSE;  // someone else is tracking
  ::SetCapture(hWnd);
  if (::GetCapture() != hWnd) return FALSE;
  ::UpdateWindow(hWnd);
  // Pending painting is done now; if it came later it would wipe part of the outline, and the XOR
  // erase would then leave marks.
  if (clipTo) ::UpdateWindow(clipTo->GetSafeHwnd());

  const CRect start = m_rect;
  LONG *px = nullptr, *py = nullptr;
  int x0 = 0, y0 = 0;
  GetModifyPointers(handle, &px, &py, &x0, &y0);
  const int offsetX = point.x - x0;  // where in the handle the press was
  const int offsetY = point.y - y0;
  const CSize moveSize(m_rect.Width(), m_rect.Height());

  HWND hDraw = clipTo ? clipTo->GetSafeHwnd() : hWnd;
  HDC hdc = ::GetDCEx(hDraw, nullptr, DCX_CACHE | (clipTo ? 0 : DCX_CLIPSIBLINGS));
  CDC dc;
  dc.Attach(hdc);
  m_bErase = FALSE;
  m_bFinalErase = FALSE;
  m_rectLast = m_rect;
  m_sizeLast = CSize(0, 0);

  bool cancelled = false;
  bool drawn = false;  // whether an outline was ever drawn
  // Stands for a normal release; the other ways out of the loop replace it.
  m_nLastTrackEnd = trackReleased;
  for (;;) {
    MSG msg{};
    // WM_QUIT is posted again so that the outer message loop sees it too.
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      m_nLastTrackEnd = trackCaptureLost;
      break;
    }
    if (::GetCapture() != hWnd) {  // the capture was taken away
      m_nLastTrackEnd = trackCaptureLost;
      break;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE) {
      CRect old = m_rect;
      // The casts keep the sign: with the capture held, a pointer left of or above the client
      // gives negative coordinates, and 0xFFF6 must read as -10.
      CPoint p((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      if (msg.hwnd != hWnd) ::MapWindowPoints(msg.hwnd, hWnd, &p, 1);
      if (px) *px = p.x - offsetX;
      if (py) *py = p.y - offsetY;
      if (handle == hitMiddle) {
        // moveSize is signed, so an inverted rectangle keeps its inversion while it moves.
        m_rect.right = m_rect.left + moveSize.cx;
        m_rect.bottom = m_rect.top + moveSize.cy;
      } else if (!m_bAllowInvert) {
        // The minimum size holds, which also keeps the rectangle upright.
        int minW = GetMinWidth(), minH = GetMinHeight();
        // The dragged edge gives way and the opposite one stays: with right at 150 and a minimum
        // of 30, a left edge dragged to 130 goes back to 120.
        if (px == &m_rect.left && m_rect.right - m_rect.left < minW) m_rect.left = m_rect.right - minW;
        if (px == &m_rect.right && m_rect.right - m_rect.left < minW) m_rect.right = m_rect.left + minW;
        if (py == &m_rect.top && m_rect.bottom - m_rect.top < minH) m_rect.top = m_rect.bottom - minH;
        if (py == &m_rect.bottom && m_rect.bottom - m_rect.top < minH) m_rect.bottom = m_rect.top + minH;
      }
      // Runs after the minimum is applied, so an override has the last word on the rectangle.
      AdjustRect(handle, &m_rect);
      m_bFinalErase = msg.message == WM_LBUTTONUP;
      // A release comes through even without a change, because the last outline must still be
      // erased.
      if (m_rect != old || m_bFinalErase) {
        if (m_bErase && IsTrackingShown()) DrawTrackerRect(&m_rectLast, clipTo, &dc, wnd);
        m_bErase = FALSE;
        OnChangedRect(old);
        if (!m_bFinalErase) {
          BOOL shown = IsTrackingShown();
          if (shown) DrawTrackerRect(&m_rect, clipTo, &dc, wnd);
          m_rectLast = m_rect;
          m_sizeLast = CSize(m_rect.Width(), m_rect.Height());
          m_bErase = shown;
          // Set for shown and hidden steps alike, so a drag with a hidden outline still counts.
          drawn = true;
        }
      }
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
      cancelled = true;
      m_nLastTrackEnd = msg.message == WM_RBUTTONDOWN ? trackRightButton : trackEscape;
      break;
    }
    if (msg.message == WM_KEYDOWN) continue;  // other keys are dropped while tracking
    if (!OnTrackMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

  if (m_bErase && IsTrackingShown()) DrawTrackerRect(&m_rectLast, clipTo, &dc, wnd);
  m_bErase = FALSE;
  if (cancelled && m_rect != start) {
    CRect old = m_rect;
    m_rect = start;
    // The hook is told of the way back as well, so an override can undo what it did for the moves.
    OnChangedRect(old);
  } else if (!drawn) {
    m_rect = start;  // nothing was shown to the user, so nothing changes
  }
  ::ReleaseDC(hDraw, dc.Detach());
  // Another window may have taken the capture meanwhile, and that one must keep it.
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  // Dragging back to the starting place also answers FALSE.
  return !cancelled && m_rect != start;
}
