// CScrollView: scroll bars that follow the client size against the total
// size, scrolling by bar, wheel and position, and the moved origin in OnPrepareDC.
#include "mfclayer/view.h"
#include <algorithm>

// Keeps the total, page and line sizes in device units, and lets the window's scroll bars hold the
// current position. Bars, wheel and ScrollToPosition all end in OnScrollBy, which limits the move,
// shifts the window's contents and sets the bars. UpdateBars picks the bars to show after a change
// of window or scroll sizes, and OnPrepareDC moves the drawing origin to match. While the mapping
// mode is 0, UpdateBars does nothing.
IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// Logical sizes of a mapping mode in device units (always positive).
CSize ToDevice(int mapMode, SIZE size) {
  if (mapMode == MM_TEXT) return size;
  HDC dc = ::GetDC(nullptr);
  ::SetMapMode(dc, mapMode);
  POINT p{size.cx, size.cy};
  ::LPtoDP(dc, &p, 1);
  ::ReleaseDC(nullptr, dc);
  // In the metric modes logical y runs upward, so a positive height converts to a negative device
  // value.
  return CSize(std::abs(p.x), std::abs(p.y));
}

CPoint ToLogical(int mapMode, POINT device) {
  if (mapMode == MM_TEXT || mapMode == 0) return device;
  HDC dc = ::GetDC(nullptr);
  ::SetMapMode(dc, mapMode);
  POINT p = device;
  ::DPtoLP(dc, &p, 1);
  ::ReleaseDC(nullptr, dc);
  return p;
}

}  // namespace

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  m_nMapMode = mapMode;
  m_totalLog = total;
  m_totalDev = ToDevice(mapMode, total);
  m_pageDev = ToDevice(mapMode, page);
  m_lineDev = ToDevice(mapMode, line);
  // A zero page becomes a tenth of the total and a zero line a tenth of the page, but at least one
  // pixel. A total of 2000 gives 200 and 20; a total of 50 gives 5 and 1.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = std::max(1L, m_pageDev.cx / 10);
  if (m_lineDev.cy == 0) m_lineDev.cy = std::max(1L, m_pageDev.cy / 10);
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const {
  mapMode = m_nMapMode;
  total = m_totalDev;
  page = m_pageDev;
  line = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const { return ToLogical(m_nMapMode, GetDeviceScrollPosition()); }

void CScrollView::ScrollToPosition(POINT point) {
  // A position below the top has a negative y in the metric modes, while the bars count pixels
  // down from 0; ToDevice drops the sign.
  CSize device = ToDevice(m_nMapMode, CSize(point.x, point.y));
  ScrollToDevicePosition(CPoint(device.cx, device.cy));
}

void CScrollView::ScrollToDevicePosition(POINT point) {
  CPoint now = GetDeviceScrollPosition();
  OnScrollBy(CSize(point.x - now.x, point.y - now.y), TRUE);
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar resizes the client area, and the WM_SIZE from that leads back here
  // through OnSize; the flag stops the nested call.
  if (m_bInsideUpdate || !m_hWnd || m_nMapMode == 0) return;
  m_bInsideUpdate = TRUE;
  CRect client;
  GetClientRect(&client);
  // The room without the bars shown now, then the bars that room needs.
  CSize room(client.Width(), client.Height());
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL), barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  DWORD style = GetStyle();
  if (style & WS_VSCROLL) room.cx += barWidth;
  if (style & WS_HSCROLL) room.cy += barHeight;
  // One bar takes room from the other direction and can make the second bar necessary. With
  // 17-pixel bars, a room of 300 x 200 and a total of 290 x 250, the height needs a bar, which
  // leaves a width of 283, so the width needs one too.
  BOOL needH = m_totalDev.cx > room.cx, needV = m_totalDev.cy > room.cy;
  if (needH && !needV) needV = m_totalDev.cy > room.cy - barHeight;
  if (needV && !needH) needH = m_totalDev.cx > room.cx - barWidth;
  if (needV) room.cx -= barWidth;
  if (needH) room.cy -= barHeight;

  CPoint pos = GetDeviceScrollPosition();
  // Pulls the position back when the room has grown past the end. With a total of 250, a room of
  // 200 and a position of 120, the new position is 50.
  CPoint wanted(needH ? std::min(pos.x, std::max(0L, m_totalDev.cx - room.cx)) : 0,
                needV ? std::min(pos.y, std::max(0L, m_totalDev.cy - room.cy)) : 0);
  if (wanted != pos) ScrollWindow(pos.x - wanted.x, pos.y - wanted.y);

  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range includes nMax, and the bar stops at nMax - nPage + 1, which is then exactly the
  // total less the room: 249 - 183 + 1 = 67.
  si.nMax = needH ? m_totalDev.cx - 1 : 0;
  si.nPage = needH ? (UINT)room.cx : 0;
  si.nPos = wanted.x;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  ::ShowScrollBar(m_hWnd, SB_HORZ, needH);
  si.nMax = needV ? m_totalDev.cy - 1 : 0;
  si.nPage = needV ? (UINT)room.cy : 0;
  si.nPos = wanted.y;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  ::ShowScrollBar(m_hWnd, SB_VERT, needV);
  m_bInsideUpdate = FALSE;
}

// Answers whether the position would change; with doScroll FALSE nothing moves. A direction
// without its bar is ignored.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
  DWORD style = GetStyle();
  if (!(style & WS_HSCROLL)) size.cx = 0;
  if (!(style & WS_VSCROLL)) size.cy = 0;
  int x = ::GetScrollPos(m_hWnd, SB_HORZ), y = ::GetScrollPos(m_hWnd, SB_VERT);
  int newX = std::max(0, std::min(x + (int)size.cx, GetScrollLimit(SB_HORZ)));
  int newY = std::max(0, std::min(y + (int)size.cy, GetScrollLimit(SB_VERT)));
  if (newX == x && newY == y) return FALSE;
  if (doScroll) {
    // The contents move against the position: going from 0 to 40 shifts them by -40.
    ScrollWindow(x - newX, y - newY);
    if (newX != x) ::SetScrollPos(m_hWnd, SB_HORZ, newX, TRUE);
    if (newY != y) ::SetScrollPos(m_hWnd, SB_VERT, newY, TRUE);
  }
  return TRUE;
}

BOOL CScrollView::OnScroll(int bar, UINT code, UINT) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(m_hWnd, bar, &si)) return FALSE;
  const LONG line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  const LONG page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
  int target = si.nPos;
  switch (code) {
    case SB_TOP: target = 0; break;
    // Any value past the end will do, since OnScrollBy cuts it to the limit.
    case SB_BOTTOM: target = INT_MAX / 2; break;
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = si.nTrackPos; break;  // the 32-bit position
    default: return FALSE;
  }
  CSize delta = bar == SB_HORZ ? CSize(target - si.nPos, 0) : CSize(0, target - si.nPos);
  return OnScrollBy(delta, TRUE);
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(SB_HORZ, code, pos); }
void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(SB_VERT, code, pos); }

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // Without a vertical bar the wheel scrolls sideways.
  BOOL vertical = (GetStyle() & WS_VSCROLL) != 0;
  LONG step = vertical ? m_lineDev.cy : m_lineDev.cx;
  int amount = lines == WHEEL_PAGESCROLL ? (int)(vertical ? m_pageDev.cy : m_pageDev.cx) : (int)(lines * step);
  // A positive delta means up, hence the minus. One notch of 120 at 3 lines of 20 pixels gives
  // -60; a partial delta of 40 gives -20.
  int distance = -MulDiv(delta, amount, WHEEL_DELTA);
  return OnScrollBy(vertical ? CSize(0, distance) : CSize(distance, 0), TRUE);
}

void CScrollView::OnSize(UINT, int, int) {
  Default();
  UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  dc->SetMapMode(m_nMapMode ? m_nMapMode : MM_TEXT);
  // The scroll position applies to the screen only; a printed page keeps its origin. The viewport
  // origin is in device units, so the bar positions fit without conversion.
  if (!info) {
    CPoint origin = GetDeviceScrollPosition();
    dc->SetViewportOrg(-origin.x, -origin.y);
  }
  CView::OnPrepareDC(dc, info);
}
