/*
 * Lets docked bars be resized by dragging their edges and keeps separate sizes for horizontal,
 * vertical and floating use. The layout queries return these sizes, and the first sizing bar of a
 * row shares the row's length among its neighbours. FrameLayout gives one description of the
 * non-client area, on which the client size, hit tests, painting and tracking all rest. A drag
 * runs from StartTracking through TrackTo to StopTracking under mouse capture: it writes new sizes
 * into the row's bars, and the docking frame then lays them out. The dock context and the small
 * floating frame report docking changes and closing, and bring the floating size back to the bar.
 */
#include "CSizingControlBar.h"

#include <algorithm>

#include "SimulatorMessages.h"

IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CSizingControlBarG, CSizingControlBar)
IMPLEMENT_DYNCREATE(CSCBMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(CSizingControlBar, CControlBar)
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_CAPTURECHANGED()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_CLOSE()
  ON_WM_ERASEBKGND()
  ON_WM_CREATE()
  ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

namespace {
BOOL ShowsContentWhileDragging() {
  BOOL full = TRUE;
  // If the setting cannot be read, full dragging is assumed.
  if (!::SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0)) full = TRUE;
  return full;
}

HBRUSH HalftoneBrush() {
  static HBRUSH brush = nullptr;
  if (!brush) {
    WORD bits[8];
    // Even rows get 0x5555 and odd rows 0xAAAA, which makes a checkerboard.
    for (int i = 0; i < 8; ++i) bits[i] = (WORD)(0x5555 << (i & 1));
    HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, bits);
    // The brush holds its own copy of the pattern, so the bitmap can go at once; the brush itself
    // is made once and shared by later calls.
    brush = ::CreatePatternBrush(pattern);
    ::DeleteObject(pattern);
  }
  return brush;
}

// True for the edges that change the thickness of the whole row. For a bar docked at the top these
// are top and bottom, while its left and right edges divide the row's length between neighbours.
bool IsAcross(QzBarSide side, UINT hit) {
  return QzBarIsHorz(side) ? (hit == HTTOP || hit == HTBOTTOM) : (hit == HTLEFT || hit == HTRIGHT);
}

void Draw3dRect(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  auto fill = [&](int l, int t, int rr, int b, COLORREF c) {
    RECT x{l, t, rr, b};
    HBRUSH brush = ::CreateSolidBrush(c);
    ::FillRect(dc, &x, brush);
    ::DeleteObject(brush);
  };
  // The light strips stop one pixel short, so the top right and bottom left corners belong to the
  // dark ones.
  fill(r.left, r.top, r.right - 1, r.top + 1, light);
  fill(r.left, r.top, r.left + 1, r.bottom - 1, light);
  fill(r.right - 1, r.top, r.right, r.bottom, dark);
  fill(r.left, r.bottom - 1, r.right, r.bottom, dark);
}
}  // namespace

CSizingControlBar::CSizingControlBar() {
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

BOOL CSizingControlBar::Create(LPCWSTR title, CWnd* parent, UINT id, DWORD style) {
  // The CBRS flags arrive in the same DWORD as the window style but are not window styles, so they
  // are stored here and masked out of the value given to Create.
  m_dwStyle = style & CBRS_ALL;
  // Without CS_DBLCLKS the window would get no double-click messages, and OnLButtonDblClk would
  // not run.
  const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
  return CWnd::Create(cls, title, (style & ~CBRS_ALL) | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CSizingControlBar::EnableDocking(DWORD dockStyle) {
  // Must come before the base call, which makes a plain CDockContext when the bar has none yet.
  if (!m_pDockContext) m_pDockContext = new CSCBDockContext(this);
  CControlBar::EnableDocking(dockStyle);
}

BOOL CSizingControlBar::IsHorzDocked() const {
  return !IsFloating() && m_pDockBar && (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM));
}
BOOL CSizingControlBar::IsVertDocked() const {
  return !IsFloating() && m_pDockBar && (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT));
}

QzBarSide CSizingControlBar::Side() const {
  if (IsFloating() || !m_pDockBar) return kBarFloating;
  if (m_dwStyle & CBRS_ALIGN_TOP) return kBarTop;
  if (m_dwStyle & CBRS_ALIGN_BOTTOM) return kBarBottom;
  if (m_dwStyle & CBRS_ALIGN_LEFT) return kBarLeft;
  if (m_dwStyle & CBRS_ALIGN_RIGHT) return kBarRight;
  return kBarFloating;
}

// Collects the visible sizing bars of this bar's row and returns this bar's index among them, or
// -1 when it is floating, undocked or hidden. Other kinds of bar are left out, which is what makes
// the casts of row entries to CSizingControlBar valid. In a row of a toolbar, A and B, the answer
// for B is 1, not 2.
int CSizingControlBar::RowBars(CPtrArray& row) const {
  row.RemoveAll();
  if (!m_pDockBar || IsFloating()) return -1;
  CPtrArray all;
  m_pDockBar->GetRowBars(const_cast<CSizingControlBar*>(this), all);
  int me = -1;
  for (INT_PTR i = 0; i < all.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(all[i]);
    if (!bar->IsVisible() || !bar->IsKindOf(RUNTIME_CLASS(CSizingControlBar))) continue;
    if (bar == this) me = (int)row.GetSize();
    row.Add(bar);
  }
  return me;
}

QzBarFrameLayout CSizingControlBar::FrameLayout(int cx, int cy) const {
  QzBarFrameState s;
  s.side = Side();
  CPtrArray row;
  const int me = RowBars(row);
  // An index of -1 counts as both first and last, so a bar outside any row is laid out as if it
  // stood alone.
  s.firstInRow = me <= 0;
  s.lastInRow = me < 0 || me == row.GetSize() - 1;
  s.closeButton = m_closeButton == 1 && HasGripper();
  s.left = m_leftEdge, s.top = m_topEdge, s.right = m_rightEdge, s.bottom = m_bottomEdge;
  return QzBarNonClientLayout(cx, cy, s);
}

CSize CSizingControlBar::CalcDynamicLayout(int length, DWORD mode) {
  if (mode & (LM_HORZDOCK | LM_VERTDOCK)) {
    // A docked query without a length marks the bar, so that the CalcFixedLayout call below may
    // negotiate the row; other queries just read the sizes.
    if (length == -1 && !m_fixedSize) m_parentSizing = TRUE;
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
  }
  // Only a real length that is neither a most-recent-width nor a commit request changes the stored
  // size. It is a height under LM_LENGTHY, otherwise a width; a request of 50 against a minimum of
  // 80 stores 80.
  if (length != -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT))) {
    if (mode & LM_LENGTHY) m_sizes.floating.cy = std::max(length, (int)m_minFloat.cy);
    else m_sizes.floating.cx = std::max(length, (int)m_minFloat.cx);
  }
  return CSize(std::max(m_sizes.floating.cx, m_minFloat.cx), std::max(m_sizes.floating.cy, m_minFloat.cy));
}

CSize CSizingControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  if (stretch) return horz ? CSize(32767, m_sizes.horz.cy) : CSize(m_sizes.vert.cx, 32767);
  CPtrArray row;
  // Index 0 means the row's first sizing bar, which negotiates for all of them; the others find
  // their sizes already written. This has to precede the reading of m_sizes below, and the mark is
  // cleared either way so that it serves one query.
  if (m_parentSizing && IsVisible() && RowBars(row) == 0) NegotiateRow();
  m_parentSizing = FALSE;
  const SIZE s = horz ? m_sizes.horz : m_sizes.vert;
  const SIZE m = horz ? m_minHorz : m_minVert;
  return CSize(std::max(s.cx, m.cx), std::max(s.cy, m.cy));
}

// The row's bars share the dock bar's length; with two or more they all
// take the thickest bar's thickness. A row whose bars do not fit even at
// their smallest is broken first. FALSE: the row was broken before this
// bar, which is laid out with its new row.
BOOL CSizingControlBar::NegotiateRow() {
  const BOOL horz = IsHorzDocked();
  // The layout rectangle is empty when the dock bar has not been given one, and its client area
  // then stands in.
  CRect area = m_pDockBar->m_rectLayout;
  if (area.IsRectEmpty()) m_pDockBar->GetClientRect(&area);
  int available = horz ? area.Width() + 2 : area.Height();
  // The row is read afresh on each pass, because a break moves bars to another row and makes the
  // indexes and minimums out of date.
  for (;;) {
    CPtrArray all;
    m_pDockBar->GetRowBars(this, all);
    std::vector<CControlBar*> shown;
    std::vector<int> smallest;
    int self = -1;
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
      auto* bar = static_cast<CControlBar*>(all[i]);
      if (!bar->IsVisible()) continue;
      if (bar == this) self = (int)shown.size();
      shown.push_back(bar);
      if (auto* sizing = DYNAMIC_DOWNCAST(CSizingControlBar, bar)) {
        smallest.push_back(horz ? sizing->m_minHorz.cx : sizing->m_minVert.cy);
      } else {
        // A bar of another kind cannot be shrunk here, so its present size counts as its minimum.
        CRect r;
        bar->GetWindowRect(&r);
        smallest.push_back(horz ? r.Width() : r.Height());
      }
    }
    const QzRowFit fit = QzFitRowMinimums(smallest, self, available);
    if (fit.kind == kRowFits) break;
    // Only this bar goes to its minimum; the sharing below is skipped, and the neighbours keep
    // their lengths and thickness.
    if (fit.kind == kRowSelfAtMinimum) {
      (horz ? m_sizes.horz.cx : m_sizes.vert.cy) = horz ? m_minHorz.cx : m_minVert.cy;
      return TRUE;
    }
    // A null entry of the dock bar's list ends a row.
    const int after = fit.kind == kRowBreakAfter ? 1 : 0;
    // An index in shown is not one in m_arrBars, which also holds row ends and hidden bars, so
    // FindBar translates it. For a bar in slot 3, a null put in at 3 makes it start the next row,
    // and one at 4 leaves it last in this row.
    m_pDockBar->m_arrBars.InsertAt(m_pDockBar->FindBar(shown[fit.at]) + after, (void*)nullptr);
    // Delayed because this code runs inside a layout; the frame does the new one later.
    if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
    if (fit.kind == kRowBreakAfter) return FALSE;
  }
  CPtrArray all;
  m_pDockBar->GetRowBars(this, all);
  std::vector<CSizingControlBar*> bars;
  for (INT_PTR i = 0; i < all.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(all[i]);
    if (!bar->IsVisible()) continue;
    if (bar->IsKindOf(RUNTIME_CLASS(CSizingControlBar))) {
      bars.push_back(static_cast<CSizingControlBar*>(bar));
    } else {
      CRect r;
      bar->GetWindowRect(&r);
      // Each bar of another kind uses up its length less 2 pixels. In a horizontal row 600 wide,
      // available starts at 602, and a toolbar of 100 leaves 504 for the sizing bars.
      available -= (horz ? r.Width() : r.Height()) - 2;
    }
  }
  std::vector<int> lengths, minimums;
  std::vector<bool> keep;
  int thickest = 0;
  for (CSizingControlBar* b : bars) {
    lengths.push_back(horz ? b->m_sizes.horz.cx : b->m_sizes.vert.cy);
    minimums.push_back(horz ? b->m_minHorz.cx : b->m_minVert.cy);
    keep.push_back(b->m_keepSize != FALSE);
    thickest = std::max(thickest, (int)(horz ? b->m_sizes.horz.cy : b->m_sizes.vert.cx));
  }
  // The three vectors run parallel to bars, and lengths holds the shared result afterwards.
  QzShareRowLength(lengths, minimums, keep, available);
  for (size_t i = 0; i < bars.size(); ++i) {
    CSizingControlBar* b = bars[i];
    (horz ? b->m_sizes.horz.cx : b->m_sizes.vert.cy) = lengths[i];
    b->m_keepSize = keep[i];
    if (bars.size() > 1) (horz ? b->m_sizes.horz.cy : b->m_sizes.vert.cx) = thickest;
  }
  return TRUE;
}

void CSizingControlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
}

// The rectangle comes in the parent's coordinates, which run right to left
// in a mirrored parent: a mirrored bar in a parent that is not mirrored (or
// the other way round) turns its layout over itself.
void CSizingControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  RECT& r = params->rgrc[0];
  const int cx = r.right - r.left;
  const QzBarFrameLayout l = FrameLayout(cx, r.bottom - r.top);
  const HWND parent = ::GetParent(m_hWnd);
  const BOOL parentMirrored = parent && (::GetWindowLongW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  const RECT c = IsMirrored() != parentMirrored ? QzMirrorRect(l.client, cx) : l.client;
  const POINT at{r.left, r.top};
  r = RECT{at.x + c.left, at.y + c.top, at.x + c.right, at.y + c.bottom};
}

// Turns a screen point into the coordinates of FrameLayout, which run from the left even in a
// mirrored bar. With a mirrored window from x 100 to 300, screen x 299 becomes 0 and 100 becomes
// 199; the 1 is taken off because the right side lies just outside the window.
POINT CSizingControlBar::LayoutPoint(CPoint screen) const {
  CRect window;
  GetWindowRect(&window);
  return POINT{IsMirrored() ? window.right - 1 - screen.x : screen.x - window.left, screen.y - window.top};
}

int CSizingControlBar::OnCreate(LPCREATESTRUCT cs) {
  if (CControlBar::OnCreate(cs) == -1) return -1;
  m_showContent = ShowsContentWhileDragging();
  return 0;
}

void CSizingControlBar::OnSettingChange(UINT, LPCWSTR) {
  // Read again because the user can change the setting while the program runs.
  m_showContent = ShowsContentWhileDragging();
  Default();
}

BOOL CSizingControlBar::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  ::FillRect(dc->m_hDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

// Off-screen: the face, the flagged edges raised when the bar shows its
// edges, then the gripper; copied to the window around the client.
void CSizingControlBar::OnNcPaint() {
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ::MapWindowPoints(m_hWnd, nullptr, (POINT*)&client, 2);
  client.NormalizeRect();  // a mirrored window's client comes back turned over
  // Now counted from the window's corner, as the window DC is; this rectangle is later cut out of
  // the copy, so the bar's contents are not painted over.
  client.OffsetRect(-window.left, -window.top);
  const BOOL mirrored = IsMirrored();
  const int cx = window.Width(), cy = window.Height();
  if (cx <= 0 || cy <= 0) return;
  const QzBarFrameLayout l = FrameLayout(cx, cy);
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  // With the DC's own mirroring off, the rectangles are turned over by hand below; leaving it on
  // would turn them twice.
  if (mirrored) ::SetLayout(dc, 0);  // drawn where the screen shows it
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, cx, cy);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  RECT all{0, 0, cx, cy};
  ::FillRect(mem, &all, ::GetSysColorBrush(COLOR_BTNFACE));
  if (l.edges.showEdges)
    for (int which : {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM}) {
      const RECT edge = QzBarEdgeRect(cx, cy, l.edges, Side(), which);
      Draw3dRect(mem, mirrored ? QzMirrorRect(edge, cx) : edge, ::GetSysColor(COLOR_BTNHIGHLIGHT),
                 ::GetSysColor(COLOR_BTNSHADOW));
    }
  // The width is also the switch: 0 tells PaintGripper to turn nothing over.
  PaintGripper(mem, l, mirrored ? cx : 0);
  ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  ::BitBlt(dc, 0, 0, cx, cy, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT CSizingControlBar::OnNcHitTest(CPoint point) {
  CRect window;
  GetWindowRect(&window);
  const QzBarFrameLayout l = FrameLayout(window.Width(), window.Height());
  // The point is turned over for a mirrored bar instead of the layout, so one set of rectangles
  // serves both directions.
  return QzBarHitTest(LayoutPoint(point), window.Width(), window.Height(), l, Side(), m_fixedMode);
}

void CSizingControlBar::OnNcLButtonDown(UINT hit, CPoint point) {
  const bool edge = hit == HTLEFT || hit == HTTOP || hit == HTRIGHT || hit == HTBOTTOM;
  // A floating bar is left out because the small frame around it does the sizing; m_tracking keeps
  // a second press from restarting a drag.
  if (edge && m_fixedMode != 1 && !m_tracking && !IsFloating()) {
    StartTracking(hit, point);
    return;
  }
  Default();
}

// Asks the frame what would remain for its main pane once the bars are placed. With reposQuery
// nothing is moved. The answer is a height for a horizontal bar and a width otherwise, or 0
// without a frame.
int CSizingControlBar::FreeRoom() const {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame || !frame->m_hWnd) return 0;
  CRect rest;
  frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rest);
  return IsHorzDocked() ? rest.Height() : rest.Width();
}

// Records the state at the press. TrackTo measures each move from these values and not from the
// previous move, so moving the mouse back also brings the sizes back.
void CSizingControlBar::StartTracking(UINT hit, CPoint screen) {
  const QzBarSide side = Side();
  m_trackEdge = hit;
  m_trackStart = screen;
  CPtrArray row;
  RowBars(row);
  const BOOL horz = QzBarIsHorz(side);
  if (IsAcross(side, hit)) {
    m_trackThickness = horz ? m_sizes.horz.cy : m_sizes.vert.cx;
    int rowMinimum = kBarMinimum;
    for (INT_PTR i = 0; i < row.GetSize(); ++i) {
      auto* b = static_cast<CSizingControlBar*>(row[i]);
      // The row has one thickness, so the bar with the largest minimum sets the lower limit for
      // all.
      rowMinimum = std::max(rowMinimum, (int)(horz ? b->m_minHorz.cy : b->m_minVert.cx));
    }
    // Worked out once, before the drag itself changes the free room.
    m_trackLimits = QzAcrossRowLimits(m_trackThickness, rowMinimum, FreeRoom());
  } else {
    m_trackLengths.clear();
    for (INT_PTR i = 0; i < row.GetSize(); ++i) {
      auto* b = static_cast<CSizingControlBar*>(row[i]);
      m_trackLengths.push_back(horz ? b->m_sizes.horz.cx : b->m_sizes.vert.cy);
    }
  }
  CRect window;
  GetWindowRect(&window);
  const QzBarFrameLayout l = FrameLayout(window.Width(), window.Height());
  m_trackMirrored = IsMirrored();
  const RECT edge = QzBarEdgeRect(window.Width(), window.Height(), l.edges, side, (int)hit);
  m_trackEdgeRect = m_trackMirrored ? QzMirrorRect(edge, window.Width()) : edge;
  // Kept in screen coordinates, like the mouse positions of the drag.
  m_trackEdgeRect.OffsetRect(window.TopLeft());
  if (IsAcross(side, hit) && m_pDockBar) {  // as long as the dock bar, less a pixel at each end
    CRect dock;
    m_pDockBar->GetWindowRect(&dock);
    if (horz) m_trackEdgeRect.left = dock.left + 1, m_trackEdgeRect.right = dock.right - 1;
    else m_trackEdgeRect.top = dock.top + 1, m_trackEdgeRect.bottom = dock.bottom - 1;
  }
  m_tracking = TRUE;
  // The marker is drawn by inverting pixels, so pending paint has to be done first; painting under
  // the marker later would spoil its removal.
  if (!m_showContent) ::UpdateWindow(GetDockingFrame() ? GetDockingFrame()->m_hWnd : m_hWnd);
  // With the capture, moves and the button's release reach this window even when the mouse is
  // outside it.
  SetCapture();
}

void CSizingControlBar::TrackTo(CPoint screen) {
  const QzBarSide side = Side();
  const BOOL horz = QzBarIsHorz(side);
  CPtrArray row;
  const int me = RowBars(row);
  // The bar may have been hidden or undocked since the drag began.
  if (me < 0) return;
  int offset = 0;  // how far the edge has moved
  if (IsAcross(side, m_trackEdge)) {
    const int d = horz ? screen.y - m_trackStart.y : LayoutDeltaX(screen.x - m_trackStart.x);
    // Moving a bottom or right edge in the positive direction makes the row thicker; for a top or
    // left edge it is the other way round.
    const int sign = (m_trackEdge == HTBOTTOM || m_trackEdge == HTRIGHT) ? 1 : -1;
    const int thickness =
        std::min(std::max(m_trackThickness + sign * d, m_trackLimits.lowest), m_trackLimits.highest);
    for (INT_PTR i = 0; i < row.GetSize(); ++i) {
      auto* b = static_cast<CSizingControlBar*>(row[i]);
      (horz ? b->m_sizes.horz.cy : b->m_sizes.vert.cx) = thickness;
    }
    // Taken from the limited thickness, so the marker stops where the size stops. A top edge moved
    // by -30 from a thickness of 100 with a limit of 120 gives 120 and an offset of -20.
    offset = sign * (thickness - m_trackThickness);
  } else {
    // If bars joined or left the row, the saved lengths no longer match it, and the move is
    // ignored.
    if ((int)m_trackLengths.size() != row.GetSize()) return;
    std::vector<int> lengths = m_trackLengths, minimums;
    for (INT_PTR i = 0; i < row.GetSize(); ++i) {
      auto* b = static_cast<CSizingControlBar*>(row[i]);
      minimums.push_back(horz ? b->m_minHorz.cx : b->m_minVert.cy);
    }
    // A border is named by the bar before it, so the left edge of bar 2 and the right edge of bar
    // 1 are both border 1.
    const int edge = (m_trackEdge == HTRIGHT || m_trackEdge == HTBOTTOM) ? me : me - 1;
    offset = QzMoveRowEdge(lengths, minimums, edge,
                           horz ? LayoutDeltaX(screen.x - m_trackStart.x) : screen.y - m_trackStart.y);
    for (INT_PTR i = 0; i < row.GetSize(); ++i) {
      auto* b = static_cast<CSizingControlBar*>(row[i]);
      (horz ? b->m_sizes.horz.cx : b->m_sizes.vert.cy) = lengths[i];
    }
  }
  // Here the new sizes are already stored but not yet shown; the layout waits for StopTracking.
  if (!m_showContent) {
    DrawTrackMarker(offset);
    return;
  }
  if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}

CRect CSizingControlBar::TrackMarkerRect(int offset) const {
  CRect r = m_trackEdgeRect;
  // Along x for a left or right edge, along y for a top or bottom one.
  if (m_trackEdge == HTLEFT || m_trackEdge == HTRIGHT) r.OffsetRect(LayoutDeltaX(offset), 0);
  else r.OffsetRect(0, offset);
  return r;
}

void CSizingControlBar::DrawTrackMarker(int offset) {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame || !frame->m_hWnd) return;
  const CRect at = TrackMarkerRect(offset);
  // Inverting the same place again would wipe the marker out, so an unchanged position is left
  // alone.
  if (m_markerDrawn && at == m_markerDrawnAt) return;
  EraseTrackMarker();
  // A window DC taken without DCX_CLIPCHILDREN also draws over the frame's child windows, which
  // the marker has to cross.
  HDC dc = ::GetDCEx(frame->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE);
  if (!dc) return;
  CRect window;
  frame->GetWindowRect(&window);
  CRect r = at;
  r.OffsetRect(-window.left, -window.top);
  HGDIOBJ old = ::SelectObject(dc, HalftoneBrush());
  ::PatBlt(dc, r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()), PATINVERT);
  ::SelectObject(dc, old);
  ::ReleaseDC(frame->m_hWnd, dc);
  m_markerDrawn = TRUE;
  // EraseTrackMarker needs exactly this rectangle.
  m_markerDrawnAt = at;
}

// Inverts the remembered rectangle a second time with the same brush, which restores the pixels.
// Without a drawn marker it does nothing, so it can be called at any point of a drag.
void CSizingControlBar::EraseTrackMarker() {
  if (!m_markerDrawn) return;
  m_markerDrawn = FALSE;
  CFrameWnd* frame = GetDockingFrame();
  if (!frame || !frame->m_hWnd) return;
  HDC dc = ::GetDCEx(frame->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE);
  if (!dc) return;
  CRect window;
  frame->GetWindowRect(&window);
  CRect r = m_markerDrawnAt;
  r.OffsetRect(-window.left, -window.top);
  HGDIOBJ old = ::SelectObject(dc, HalftoneBrush());
  ::PatBlt(dc, r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()), PATINVERT);
  ::SelectObject(dc, old);
  ::ReleaseDC(frame->m_hWnd, dc);
}

void CSizingControlBar::StopTracking() {
  if (!m_tracking) return;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED to this
  // window at once and OnCaptureChanged would otherwise call back in here.
  m_tracking = FALSE;
  EraseTrackMarker();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Applies the sizes that a drag with the marker has only stored.
  if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
}

void CSizingControlBar::OnMouseMove(UINT, CPoint point) {
  if (!m_tracking) {
    Default();
    return;
  }
  // Client coordinates would shift with the bar as it is resized; screen coordinates stay fixed.
  ClientToScreen(&point);
  TrackTo(point);
}

void CSizingControlBar::OnLButtonUp(UINT, CPoint point) {
  if (!m_tracking) {
    Default();
    return;
  }
  ClientToScreen(&point);
  TrackTo(point);
  StopTracking();
}

void CSizingControlBar::OnRButtonDown(UINT, CPoint) {
  // Ends the drag at the size reached so far; the starting sizes are not put back.
  if (m_tracking) StopTracking();
  else Default();
}

void CSizingControlBar::OnCaptureChanged(CWnd* wnd) {
  // Another window took the capture, or it was dropped, so no button release can be counted on to
  // end the drag.
  if (m_tracking && (!wnd || wnd->m_hWnd != m_hWnd)) StopTracking();
  Default();
}

// Only a free bar drags or toggles; the others leave the click alone.
void CSizingControlBar::OnLButtonDown(UINT flags, CPoint point) {
  if (m_fixedMode == 0) CControlBar::OnLButtonDown(flags, point);
  else Default();
}

void CSizingControlBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_fixedMode == 0) CControlBar::OnLButtonDblClk(flags, point);
  else Default();
}

// A new place may change the neighbours its edges face. A docked bar
// shown again keeps its length: its row's other bars make the room.
void CSizingControlBar::OnWindowPosChanged(WINDOWPOS* pos) {
  Default();
  if ((pos->flags & SWP_SHOWWINDOW) && !IsFloating()) m_keepSize = TRUE;
  // A change without move or size ends here. The flag is needed because the SetWindowPos below
  // makes this handler run again.
  if (m_inFrameChange || (pos->flags & SWP_NOMOVE && pos->flags & SWP_NOSIZE)) return;
  m_inFrameChange = TRUE;
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, so the edges are worked out anew although
  // position and size stay.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  m_inFrameChange = FALSE;
}

// ---------------------------------------------------------------------------
// The bar with a gripper and a close button.

BEGIN_MESSAGE_MAP(CSizingControlBarG, CSizingControlBar)
  ON_WM_NCLBUTTONUP()
  ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

void CSizingControlBarG::PaintGripper(HDC dc, const QzBarFrameLayout& l, int mirrorWidth) {
  if (!l.hasGripper) return;
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  auto shown = [&](const RECT& r) { return mirrorWidth ? QzMirrorRect(r, mirrorWidth) : r; };
  const RECT& b = l.closeButton;
  const RECT button = shown(b);
  const BOOL horz = IsHorzDocked();
  for (int line = 0; line < 2; ++line) {
    // Gives 2 and 5: two raised lines, each 3 pixels thick, side by side in the gripper strip. On
    // a horizontally docked bar they run down the left side below the close button, otherwise
    // along the top up to the button.
    const int at = 2 + 3 * line;
    const RECT r = horz ? RECT{l.client.left - kBarGripper + at, b.bottom + 3, l.client.left - kBarGripper + at + 3,
                               l.client.bottom - 1}
                        : RECT{l.client.left + 1, l.client.top - kBarGripper + at, b.left - 3,
                               l.client.top - kBarGripper + at + 3};
    Draw3dRect(dc, shown(r), light, dark);
  }
  // Pushed goes before raised; swapping the two colours makes the button look sunken.
  if (m_pushed) Draw3dRect(dc, button, dark, light);
  else if (m_raised) Draw3dRect(dc, button, light, dark);
  HDC screen = ::GetDC(nullptr);
  // The size in tenths of a point shrinks as the resolution grows, so the glyph stays about 8
  // pixels high: 60 at 96 dpi and 30 at 192 dpi both give a height of -8. A negative height asks
  // for the character height without internal leading.
  const int tenths = 60 * 96 / std::max(1, ::GetDeviceCaps(screen, LOGPIXELSX));
  const int height = -::MulDiv(tenths, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
  ::ReleaseDC(nullptr, screen);
  // In Marlett the letter r is the closing cross.
  HFONT font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett");
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::TextOutW(dc, button.left + 2, button.top + 2, L"r", 1);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

void CSizingControlBarG::OnNcLButtonDown(UINT hit, CPoint point) {
  if (hit == HTCLOSE) {
    // The press is only noted and shown here; it stays noted until OnNcLButtonUp or OnUpdateCmdUI
    // clears it.
    m_pushed = TRUE;
    SendMessage(WM_NCPAINT);
    return;
  }
  CSizingControlBar::OnNcLButtonDown(hit, point);
}

// Let go over the close button: hidden through the dock site, and the
// frame is told.
void CSizingControlBarG::OnNcLButtonUp(UINT hit, CPoint) {
  // Copied and cleared first, so that a repaint shows the button released. The bar closes only if
  // the press began on the button as well.
  const BOOL pushed = m_pushed;
  m_pushed = FALSE;
  if (hit != HTCLOSE || !pushed) {
    SendMessage(WM_NCPAINT);
    Default();
    return;
  }
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) return;
  // Hidden at once, not delayed, so the bar is already gone when the frame gets the message.
  frame->ShowControlBar(this, FALSE, FALSE);
  frame->SendMessage(WM_FRAME_BAR_CLOSED, (WPARAM)this);
}

// The close button follows the mouse.
void CSizingControlBarG::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CSizingControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
  if (!m_hWnd || !IsWindowVisible()) return;
  CPoint at;
  ::GetCursorPos(&at);
  // The mouse is polled with the same hit test that Windows uses, so the highlight also goes when
  // the mouse has left the bar and sends it no more messages.
  const BOOL over = OnNcHitTest(at) == HTCLOSE;
  const BOOL pushed = m_pushed && over && (::GetKeyState(VK_LBUTTON) < 0);
  // Repaints when the mouse enters or leaves the button, or when the mouse button was let go
  // elsewhere. While it is still held down outside, m_pushed stays set, so coming back and letting
  // go still closes the bar.
  if (over != m_raised || (m_pushed && !pushed && ::GetKeyState(VK_LBUTTON) >= 0)) {
    m_raised = over;
    if (::GetKeyState(VK_LBUTTON) >= 0) m_pushed = FALSE;
    SendMessage(WM_NCPAINT);
  }
}

// ---------------------------------------------------------------------------
// Dragging, docking and floating.

CSCBDockContext::CSCBDockContext(CControlBar* bar) : CDockContext(bar) {}

DWORD CSCBDockContext::CanDock() {
  auto* bar = DYNAMIC_DOWNCAST(CSizingControlBar, m_pBar);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // Returning 0 offers no dock site at this place, so the drag goes on as a floating one.
  if (bar && !bar->MayDockAt(cursor)) return 0;
  return CDockContext::CanDock();
}

void CSCBDockContext::EndDrag() {
  const BOOL wasDocked = m_docked;
  // Docking or floating happens in the base call, so IsFloating tells the result only after it.
  CDockContext::EndDrag();
  auto* bar = DYNAMIC_DOWNCAST(CSizingControlBar, m_pBar);
  if (!bar || !bar->m_hWnd) return;
  if (!bar->IsFloating()) {
    m_docked = TRUE;
    bar->OnDockChanged(FALSE);
  } else {
    m_docked = FALSE;
    // Floating is reported only when the bar was docked before; moving a floating bar about
    // reports nothing, while each drag that ends docked is reported.
    if (wasDocked) bar->OnDockChanged(TRUE);
  }
}

void CSCBDockContext::ToggleDocking() {
  CDockContext::ToggleDocking();
  auto* bar = DYNAMIC_DOWNCAST(CSizingControlBar, m_pBar);
  if (!bar || !bar->m_hWnd) return;
  // Kept in step here too, as the next EndDrag compares with it.
  m_docked = !bar->IsFloating();
  bar->OnDockChanged(bar->IsFloating());
}

BEGIN_MESSAGE_MAP(CSCBMiniDockFrameWnd, CMiniDockFrameWnd)
  ON_WM_CLOSE()
  ON_WM_MOVE()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

void CSCBMiniDockFrameWnd::OnClose() {
  // Looked up before the base class closes the frame; the dock site is told afterwards.
  CControlBar* bar = GetContainedBar();
  CMiniDockFrameWnd::OnClose();
  if (bar && bar->m_pDockSite && bar->m_pDockSite->m_hWnd)
    bar->m_pDockSite->SendMessage(WM_FRAME_BAR_CLOSED, (WPARAM)bar);
}

void CSCBMiniDockFrameWnd::OnMove(int x, int y) {
  CMiniDockFrameWnd::OnMove(x, y);
  // When the small frame moves, the bar keeps its place within it and gets no WM_MOVE of its own,
  // so one is sent.
  if (CControlBar* bar = GetContainedBar()) bar->SendMessage(WM_MOVE, 0, 0);
}

// A resizable bar inside takes the small frame's new size as its floating
// size (the floating dock bar keeps 2 pixels of it outside on each side).
void CSCBMiniDockFrameWnd::OnSize(UINT type, int cx, int cy) {
  auto* bar = DYNAMIC_DOWNCAST(CSizingControlBar, GetContainedBar());
  // A minimised or empty frame must not overwrite the remembered floating size. A client area of
  // 200 by 100 is stored as 204 by 104.
  if (bar && bar->IsVisible() && type != SIZE_MINIMIZED && cx > 0 && cy > 0)
    bar->m_sizes.floating = SIZE{cx + 4, cy + 4};  // before the layout, which sizes the frame to the bar
  CMiniDockFrameWnd::OnSize(type, cx, cy);
}

// No smaller than the bar's smallest floating size, with a captioned
// sizing frame around it.
void CSCBMiniDockFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  CMiniDockFrameWnd::OnGetMinMaxInfo(info);
  auto* bar = DYNAMIC_DOWNCAST(CSizingControlBar, GetContainedBar());
  if (!bar) return;
  // Takes off the 4 pixels that OnSize adds: a smallest floating width of 84 needs a client width
  // of 80, to which the caption and frame are then added.
  RECT r{0, 0, bar->m_minFloat.cx - 4, bar->m_minFloat.cy - 4};
  ::AdjustWindowRectEx(&r, GetStyle() | WS_CAPTION | WS_THICKFRAME, FALSE, GetExStyle());
  // The limit is only raised, so a larger minimum set by the base class stays.
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, r.right - r.left);
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, r.bottom - r.top);
}
