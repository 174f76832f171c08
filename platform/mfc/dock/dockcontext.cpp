// The drag context of a dockable bar: the tracking loops that drag a bar to
// another dock bar or off to float, resize a floating bar, and toggle
// between the last dock place and the last float place.
#include "mfclayer/dock.h"
#include <algorithm>

namespace {

const DWORD kHorzSides = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
const DWORD kVertSides = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;

// Keeps point inside rect by moving rect along the axes where it lies outside.
void KeepPointInside(CRect& rect, CPoint point) {
  // The shift puts the middle of rect on the point along that axis; right and bottom count as
  // outside. With 100 to 200 and x = 350 the shift is 350 - 150 = 200, giving 300 to 400.
  if (point.x < rect.left || point.x >= rect.right) rect.OffsetRect(point.x - (rect.left + rect.Width() / 2), 0);
  if (point.y < rect.top || point.y >= rect.bottom) rect.OffsetRect(0, point.y - (rect.top + rect.Height() / 2));
}

CPoint ScreenPointOf(const MSG& msg) {
  // The short casts keep the sign: under mouse capture, client coordinates go negative left of or
  // above the window, and 0xFFFB must read as -5.
  POINT p{(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
  ::ClientToScreen(msg.hwnd, &p);
  return CPoint(p.x, p.y);
}

HBRUSH HalftoneBrush() {
  static HBRUSH brush = nullptr;
  if (!brush) {
    WORD pattern[8];
    for (int i = 0; i < 8; i++) pattern[i] = (WORD)(0x5555 << (i & 1));
    HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, pattern);
    brush = ::CreatePatternBrush(bits);
    ::DeleteObject(bits);
  }
  return brush;
}

}  // namespace

CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar), m_pDockSite(bar ? bar->m_pDockSite : nullptr) {}

CDockContext::~CDockContext() {
  if (m_pDC) ::ReleaseDC(nullptr, m_pDC->m_hDC);
  m_pDC = nullptr;
}

// Saves the place ToggleDocking returns to: the mini frame's corner and style while floating, else
// the dock bar's id and the bar's screen rectangle. The other kind of place is left as it was.
void CDockContext::RememberPlace() {
  if (!m_pBar->m_pDockBar) return;
  CRect r;
  m_pBar->GetWindowRect(&r);
  if (m_pBar->IsFloating()) {
    CWnd* frame = m_pBar->m_pDockBar->GetParent();
    CRect fr;
    frame->GetWindowRect(&fr);
    m_ptMRUFloatPos = fr.TopLeft();
    m_dwMRUFloatStyle = (m_pBar->m_dwStyle & CBRS_ALIGN_ANY) | (m_pBar->m_dwDockStyle & CBRS_FLOAT_MULTI);
    m_bHasFloatPos = TRUE;
  } else {
    m_uMRUDockID = (UINT)m_pBar->m_pDockBar->GetDlgCtrlID();
    m_rectMRUDockPos = r;
  }
}

// Must run before any outline is drawn, since it gets the screen DC and clears m_bDrawn. The
// capture taken here is what keeps Track looping.
void CDockContext::InitLoop() {
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
  if (!m_pDC) m_pDC = CDC::FromHandle(::GetDC(nullptr));
  m_bDrawn = FALSE;
  m_bFlip = FALSE;
  m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
  m_pBar->SetCapture();
}

void CDockContext::CancelLoop() {
  // The outline goes first, while the DC is still held. A repeated call finds nothing left to
  // undo.
  DrawFocusRect(TRUE);
  if (::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
  if (m_pDC) ::ReleaseDC(nullptr, m_pDC->m_hDC);
  m_pDC = nullptr;
  m_bDragging = FALSE;
}

// point is in screen coordinates, like those Track passes to Move. Four outlines are prepared,
// docked and floating in horizontal and vertical shape, so the drag can switch between them
// without a new layout. Once the loop starts, the call returns only when the drag is over.
void CDockContext::StartDrag(CPoint point) {
  if (!m_pBar->m_hWnd || !m_pBar->m_pDockSite) return;
  m_pDockSite = m_pBar->m_pDockSite;
  RememberPlace();
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->m_dwStyle;
  BOOL dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  m_ptStart = m_ptLast = point;

  CSize horz = dynamic ? m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK) : m_pBar->CalcFixedLayout(FALSE, TRUE);
  CSize vert = dynamic ? m_pBar->CalcDynamicLayout(0, LM_VERTDOCK) : m_pBar->CalcFixedLayout(FALSE, FALSE);
  CSize floating = dynamic ? m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH) : horz;
  m_rectDragHorz = CRect(rect.TopLeft(), horz);
  m_rectDragVert = CRect(rect.TopLeft(), vert);
  KeepPointInside(m_rectDragHorz, point);
  // The vertical shape can be narrower than the bar that was grabbed: with left at 0, a width of
  // 30 and the pointer at x = 250, it moves by 250 - 15 = 235 to stay under the pointer.
  KeepPointInside(m_rectDragVert, point);

  // The floating shapes: the mini frame the bar would float in. Its client is
  // the bar less the border the floating dock bar leaves outside (2 all round),
  // and a bar of dynamic size gets a sizing frame.
  const CSize hidden(4, 4);
  CRect frameHorz(m_rectDragHorz.TopLeft(), floating - hidden);
  CRect frameVert(m_rectDragVert.TopLeft(), m_rectDragVert.Size() - hidden);
  const DWORD frameStyle = WS_CAPTION | WS_POPUP | (dynamic ? WS_THICKFRAME : 0);
  if (m_pBar->IsFloating()) {  // the floating shape starts where the mini frame is
    CRect fr;
    m_pBar->m_pDockBar->GetParent()->GetWindowRect(&fr);
    m_rectFrameDragHorz = m_rectFrameDragVert = fr;
  } else {
    CMiniFrameWnd::CalcBorders(&frameHorz, frameStyle, WS_EX_TOOLWINDOW);
    CMiniFrameWnd::CalcBorders(&frameVert, frameStyle, WS_EX_TOOLWINDOW);
    m_rectFrameDragHorz = frameHorz;
    m_rectFrameDragVert = frameVert;
    KeepPointInside(m_rectFrameDragHorz, point);
    KeepPointInside(m_rectFrameDragVert, point);
  }

  InitLoop();
  m_bDragging = TRUE;
  // Follows InitLoop because that reads the Ctrl key into m_bForceFrame. m_bDragging must also be
  // set before drawing, or DrawFocusRect would take the resize outline.
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
  Track();
}

// All four rectangles move, not just the visible one, so a switch of shape appears at the current
// pointer. The step is measured from the last point, so m_ptLast must be updated each time.
void CDockContext::Move(CPoint point) {
  CPoint delta = point - m_ptLast;
  m_rectDragHorz.OffsetRect(delta);
  m_rectDragVert.OffsetRect(delta);
  m_rectFrameDragHorz.OffsetRect(delta);
  m_rectFrameDragVert.OffsetRect(delta);
  m_ptLast = point;
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

void CDockContext::OnKey(int key, BOOL down) {
  if (key != VK_CONTROL) return;
  UpdateState(&m_bForceFrame, down);
}

// Key repeat sends the same value again and ends at the first test. A real change redoes the
// docking test at once, so the outline switches without a mouse move.
void CDockContext::UpdateState(BOOL* flag, BOOL newValue) {
  if (*flag == newValue) return;
  *flag = newValue;
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

DWORD CDockContext::CanDock() {
  if (!m_pDockSite) return 0;
  // Top and bottom are tried first, so they win where a vertical side would match too. Each group
  // is tested with the outline in its own shape.
  if (m_dwDockStyle & kHorzSides) {
    DWORD side = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & kHorzSides);
    if (side) return side;
  }
  if (m_dwDockStyle & kVertSides) {
    DWORD side = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & kVertSides);
    if (side) return side;
  }
  return 0;
}

CDockBar* CDockContext::GetDockBar(DWORD overDockStyle) {
  if (!m_pDockSite || !overDockStyle) return nullptr;
  CDockBar* bar = nullptr;
  const CRect& rect = (overDockStyle & kHorzSides) ? m_rectDragHorz : m_rectDragVert;
  m_pDockSite->CanDock(rect, overDockStyle, &bar);
  return bar;
}

void CDockContext::EndDrag() {
  // The outline is erased before windows move, because inverting it again over changed pixels
  // would leave marks. m_dwOverDockStyle survives the call and tells where the drop goes.
  CancelLoop();
  CFrameWnd* site = m_pDockSite;
  if (!site) return;
  if (m_dwOverDockStyle) {
    CDockBar* dockBar = GetDockBar(m_dwOverDockStyle);
    if (!dockBar) return;
    CRect rect = (m_dwOverDockStyle & kHorzSides) ? m_rectDragHorz : m_rectDragVert;
    m_uMRUDockID = (UINT)dockBar->GetDlgCtrlID();
    m_rectMRUDockPos = rect;
    site->DockControlBar(m_pBar, dockBar, &rect);
    site->RecalcLayout();
    return;
  }
  // Floating: the horizontal shape with top alignment, except a bar of fixed
  // size that was shown in its vertical shape.
  BOOL vertical = !(m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & kVertSides) && !(m_dwStyle & CBRS_FLOATING);
  // The same test picks the outline in DrawFocusRect, so the frame is placed where the outline was
  // shown.
  CPoint at = vertical ? m_rectFrameDragVert.TopLeft() : m_rectFrameDragHorz.TopLeft();
  DWORD style = (vertical ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) | (m_dwDockStyle & CBRS_FLOAT_MULTI);
  m_ptMRUFloatPos = at;
  m_dwMRUFloatStyle = style;
  m_bHasFloatPos = TRUE;
  site->FloatControlBar(m_pBar, at, style);
  site->RecalcLayout();
}

void CDockContext::StartResize(int hitTest, CPoint point) {
  if (!m_pBar->IsFloating()) return;
  CWnd* frame = m_pBar->m_pDockBar->GetParent();
  m_dwStyle = m_pBar->m_dwStyle;
  m_nHitTest = hitTest;
  m_ptLast = m_ptStart = point;
  frame->GetWindowRect(&m_rectActualFrameSize);
  m_pBar->GetWindowRect(&m_rectActualSize);
  m_rectRequestedSize = m_rectActualSize;
  // Holds four border widths, not a place: a frame from 100 to 320 around a bar from 104 to 316
  // gives left 4 and right 4.
  m_rectFrameBorders = CRect(m_rectActualSize.left - m_rectActualFrameSize.left,
                             m_rectActualSize.top - m_rectActualFrameSize.top,
                             m_rectActualFrameSize.right - m_rectActualSize.right,
                             m_rectActualFrameSize.bottom - m_rectActualSize.bottom);
  InitLoop();
  m_bDragging = FALSE;
  DrawFocusRect();
  Track();
}

// The requested rectangle follows the mouse exactly while the actual one takes the size the bar's
// layout returns. Keeping both lets small moves add up until the layout changes.
void CDockContext::Stretch(CPoint point) {
  CPoint delta = point - m_ptLast;
  m_ptLast = point;
  // A top or bottom edge asks for a layout by height, with LM_LENGTHY; the sides and the corners
  // ask by width.
  BOOL horizontalEdge = m_nHitTest == HTTOP || m_nHitTest == HTBOTTOM;
  if (m_nHitTest == HTLEFT || m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT) m_rectRequestedSize.left += delta.x;
  if (m_nHitTest == HTRIGHT || m_nHitTest == HTTOPRIGHT || m_nHitTest == HTBOTTOMRIGHT) m_rectRequestedSize.right += delta.x;
  if (m_nHitTest == HTTOP || m_nHitTest == HTTOPLEFT || m_nHitTest == HTTOPRIGHT) m_rectRequestedSize.top += delta.y;
  if (m_nHitTest == HTBOTTOM || m_nHitTest == HTBOTTOMLEFT || m_nHitTest == HTBOTTOMRIGHT) m_rectRequestedSize.bottom += delta.y;
  CSize size = horizontalEdge
                   ? m_pBar->CalcDynamicLayout(std::max(0, (int)m_rectRequestedSize.Height()), LM_HORZ | LM_LENGTHY)
                   : m_pBar->CalcDynamicLayout(std::max(0, (int)m_rectRequestedSize.Width()), LM_HORZ);
  // The edge opposite the one dragged stays where it is.
  CRect actual = m_rectActualSize;
  // When only the left edge was dragged, the right one is the anchor: right at 400 and a returned
  // width of 150 put left at 250.
  if (m_rectRequestedSize.left != m_rectActualSize.left && m_rectRequestedSize.right == m_rectActualSize.right)
    actual.left = actual.right - size.cx;
  else
    actual.right = actual.left + size.cx;
  if (m_rectRequestedSize.top != m_rectActualSize.top && m_rectRequestedSize.bottom == m_rectActualSize.bottom)
    actual.top = actual.bottom - size.cy;
  else
    actual.bottom = actual.top + size.cy;
  m_rectActualSize = actual;
  m_rectActualFrameSize = CRect(actual.left - m_rectFrameBorders.left, actual.top - m_rectFrameBorders.top,
                                actual.right + m_rectFrameBorders.right, actual.bottom + m_rectFrameBorders.bottom);
  DrawFocusRect();
}

void CDockContext::EndResize() {
  CancelLoop();
  if (!m_pBar->IsFloating()) return;
  BOOL horizontalEdge = m_nHitTest == HTTOP || m_nHitTest == HTBOTTOM;
  // Repeats the layout request of Stretch with LM_COMMIT, using the fitted size rather than the
  // requested one, so the bar takes the layout that the outline showed.
  if (horizontalEdge) m_pBar->CalcDynamicLayout(m_rectActualSize.Height(), LM_HORZ | LM_LENGTHY | LM_COMMIT);
  else m_pBar->CalcDynamicLayout(m_rectActualSize.Width(), LM_HORZ | LM_COMMIT);
  CWnd* frame = m_pBar->m_pDockBar->GetParent();
  frame->SetWindowPos(nullptr, m_rectActualFrameSize.left, m_rectActualFrameSize.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (frame->IsFrameWnd()) static_cast<CFrameWnd*>(frame)->RecalcLayout();
}

void CDockContext::ToggleDocking() {
  CFrameWnd* site = m_pBar->m_pDockSite;
  if (!site || !m_pBar->m_hWnd) return;
  m_pDockSite = site;
  if (m_pBar->IsFloating()) {
    // Saved before the move, so the next toggle can come back to this place.
    RememberPlace();
    auto* dockBar = DYNAMIC_DOWNCAST(CDockBar, site->GetControlBar(m_uMRUDockID));
    // The remembered dock bar is used only if its side is among those the bar allows; otherwise
    // the site chooses.
    if (dockBar && !dockBar->m_bFloating && (dockBar->m_dwStyle & m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY))
      site->DockControlBar(m_pBar, dockBar, m_rectMRUDockPos.IsRectEmpty() ? nullptr : &m_rectMRUDockPos);
    else
      site->DockControlBar(m_pBar);
  } else {
    RememberPlace();
    CRect r;
    m_pBar->GetWindowRect(&r);
    CPoint at = m_bHasFloatPos ? m_ptMRUFloatPos : r.TopLeft();
    DWORD style = m_bHasFloatPos ? m_dwMRUFloatStyle : (CBRS_ALIGN_TOP | (m_pBar->m_dwDockStyle & CBRS_FLOAT_MULTI));
    site->FloatControlBar(m_pBar, at, style);
  }
  site->RecalcLayout();
}

void CDockContext::DrawDragFrame(const CRect& r, int thickness) {
  if (!m_pDC) return;
  HDC dc = m_pDC->m_hDC;
  // PATINVERT inverts, so drawing the same frame twice restores the screen. The side strips leave
  // out the top and bottom ones, or the corners would be inverted twice and vanish.
  HGDIOBJ old = ::SelectObject(dc, HalftoneBrush());
  int t = std::min(thickness, (int)std::min(r.Width(), r.Height()) / 2);
  t = std::max(t, 1);
  ::PatBlt(dc, r.left, r.top, r.Width(), t, PATINVERT);
  ::PatBlt(dc, r.left, r.bottom - t, r.Width(), t, PATINVERT);
  ::PatBlt(dc, r.left, r.top + t, t, r.Height() - 2 * t, PATINVERT);
  ::PatBlt(dc, r.right - t, r.top + t, t, r.Height() - 2 * t, PATINVERT);
  ::SelectObject(dc, old);
}

void CDockContext::DrawFocusRect(BOOL removeRect) {
  CRect rect;
  int thickness = 1;
  if (!m_bDragging) {
    rect = m_rectActualFrameSize;
    thickness = 3;
  } else if (m_dwOverDockStyle & kHorzSides) {
    rect = m_rectDragHorz;
  } else if (m_dwOverDockStyle & kVertSides) {
    rect = m_rectDragVert;
  } else {
    BOOL vertical = !(m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & kVertSides) && !(m_dwStyle & CBRS_FLOATING);
    rect = vertical ? m_rectFrameDragVert : m_rectFrameDragHorz;
    thickness = 3;
  }
  // An unchanged outline is left alone, which avoids flicker. Erasing uses the stored rectangle
  // and thickness, because the current ones may already differ.
  BOOL same = m_bDrawn && rect == m_rectDrawn && thickness == m_nDrawnThickness;
  if (same && !removeRect) return;
  if (m_bDrawn) DrawDragFrame(m_rectDrawn, m_nDrawnThickness);  // inverting again erases
  m_bDrawn = FALSE;
  if (removeRect) return;
  DrawDragFrame(rect, thickness);
  m_bDrawn = TRUE;
  m_rectDrawn = rect;
  m_nDrawnThickness = thickness;
  m_rectLast = rect;
  m_sizeLast = CSize(thickness, thickness);
  m_bDitherLast = thickness > 1;
}

// Runs its own message loop until release, cancel, timeout or loss of capture; TRUE means the
// button was released, even if nothing docked.
BOOL CDockContext::Track() {
  HWND self = m_pBar->m_hWnd;
  while (::GetCapture() == self) {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // No input for a long time: the loop gives up as if cancelled.
      if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, m_dwIdleTimeout, QS_ALLINPUT) == WAIT_TIMEOUT) break;
      continue;
    }
    switch (msg.message) {
      // PeekMessageW has removed WM_QUIT from the queue, so it is posted again for the outer loop
      // to end on.
      case WM_QUIT:
        ::PostQuitMessage((int)msg.wParam);
        CancelLoop();
        return FALSE;
      case WM_LBUTTONUP:
        if (m_bDragging) EndDrag();
        else EndResize();
        return TRUE;
      case WM_MOUSEMOVE:
        if (m_bDragging) Move(ScreenPointOf(msg));
        else Stretch(ScreenPointOf(msg));
        break;
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
          CancelLoop();
          return FALSE;
        }
        if (m_bDragging) OnKey((int)msg.wParam, msg.message == WM_KEYDOWN);
        break;
      case WM_RBUTTONDOWN:
        CancelLoop();
        return FALSE;
      // Painting, timers and other messages still reach their windows, so the program keeps
      // responding during the loop.
      default:
        ::DispatchMessageW(&msg);
        break;
    }
  }
  // Reached when the capture went elsewhere or the wait timed out; the outline and the DC still
  // need releasing.
  CancelLoop();
  return FALSE;
}
