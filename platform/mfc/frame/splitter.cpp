// Static splitter windows: panes laid out by their ideal and minimum sizes,
// and bars between them dragged with an inverted tracking bar and the split
// cursors.
#include "mfclayer/splitter.h"
#include "mfclayer/view.h"
#include "mfclayer/exceptions.h"
#include <algorithm>

// Lays a grid of panes out in one window and lets the user drag the bars between them. Columns and
// rows are handled the same way: each has an array of ideal, minimum and current sizes, and
// RecalcLayout turns ideal sizes into current ones and moves the pane windows to match. Bar
// rectangles, hit testing and painting are computed from the current sizes, so they are right only
// after a layout. A drag runs from StartTracking through OnMouseMove to StopTracking and changes
// only an inverted bar on the screen; an accepted drop then rewrites the ideal sizes and lays out
// again.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_CANCELMODE()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {

// Prefers the cursor among the module's resources and falls back to the system's sizing cursor, so
// a program without these resources still shows a split cursor.
HCURSOR SplitCursor(UINT id) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR);
  HCURSOR cursor = module ? ::LoadCursorW(module, MAKEINTRESOURCEW(id)) : nullptr;
  return cursor ? cursor : ::LoadCursorW(nullptr, id == AFX_IDC_VSPLITBAR ? IDC_SIZEWE : IDC_SIZENS);
}

// A half-tone brush for the tracking bar.
HBRUSH HalftoneBrush() {
  // Built on first use and then shared by every drag, so callers must not delete it.
  static HBRUSH brush = [] {
    WORD bits[8];
    // Alternate rows are 0x5555 and 0xAAAA, which gives a checkerboard of single pixels.
    for (int i = 0; i < 8; i++) bits[i] = (WORD)(0x5555 << (i & 1));
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, bits);
    // The brush keeps its own copy of the pattern, so the bitmap can be deleted right after.
    HBRUSH b = ::CreatePatternBrush(bitmap);
    ::DeleteObject(bitmap);
    return b;
  }();
  return brush;
}

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() {
  delete[] m_pColInfo;
  delete[] m_pRowInfo;
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  // An existing window is refused too, so the pane counts and arrays can't change under a live
  // splitter.
  if (!parent || rows < 1 || cols < 1 || rows > maxPanes || cols > maxPanes || m_hWnd) {
    AfxThrowInvalidArgException();
    return FALSE;
  }
  m_nRows = rows;
  m_nCols = cols;
  // Arrays can be left from an earlier call whose CreateEx failed; they are freed before new ones
  // take their place.
  delete[] m_pColInfo;
  delete[] m_pRowInfo;
  // The arrays must exist before CreateEx, because the window can receive WM_SIZE and run
  // RecalcLayout during its creation.
  m_pColInfo = new CRowColInfo[cols];
  m_pRowInfo = new CRowColInfo[rows];
  for (int i = 0; i < cols; i++) m_pColInfo[i] = CRowColInfo{0, 0, 0};
  for (int i = 0; i < rows; i++) m_pRowInfo[i] = CRowColInfo{0, 0, 0};
  // No double clicks: a second press on a bar starts another drag.
  LPCWSTR className = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  // Empty at first: the parent's layout gives the size (and the first WM_SIZE).
  if (!CreateEx(0, className, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id))
    return FALSE;
  // A splitter in a pane of another one is laid out by it.
  if (parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) static_cast<CSplitterWnd*>(parent)->RecalcLayout();
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context) {
  // GetPane finding a window means the cell is taken; a second pane there would share its child
  // id.
  if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !viewClass || GetPane(row, col)) {
    AfxThrowInvalidArgException();
    return FALSE;
  }
  // Sizes belong to the whole column and row, so the pane created last in a column decides its
  // ideal width.
  m_pColInfo[col].nIdealSize = initialSize.cx;
  m_pRowInfo[row].nIdealSize = initialSize.cy;
  CObject* object = viewClass->CreateObject();
  CWnd* pane = DYNAMIC_DOWNCAST(CWnd, object);
  if (!pane) {
    // An object that is no window has no other owner yet, so it is deleted here. Deleting null is
    // harmless when CreateObject itself failed.
    delete object;
    AfxThrowInvalidArgException();
    return FALSE;
  }
  CRect rect(CPoint(0, 0), initialSize);
  // A pane that fails to come into being deletes itself.
  if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this, (UINT)IdFromRowCol(row, col),
                    context))
    return FALSE;
  RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
  // The child id encodes the cell. Only a window with a permanently attached CWnd is returned; for
  // another child the result is null.
  return CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

// Decodes the child id back to a cell: an offset of 18 from AFX_IDW_PANE_FIRST is row 1, column 2.
// The outputs are written only on success, and either may be null.
BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) {
  if (!wnd || !wnd->m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd) return FALSE;
  int id = wnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  int r = id / 16, c = id % 16;
  // The sign needs its own test: an offset of -1 gives row 0 and column -1, which pass both upper
  // limits.
  if (id < 0 || r >= m_nRows || c >= m_nCols) return FALSE;
  if (row) *row = r;
  if (col) *col = c;
  return TRUE;
}

// Asks the frame for its active view first. If that is not a direct pane of this splitter, it
// climbs from the focus window to the ancestor whose parent is this window, so focus in a control
// inside a pane still finds the pane.
CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
  CWnd* pane = nullptr;
  if (CFrameWnd* frame = GetParentFrame()) pane = frame->GetActiveView();
  if (!pane || !IsChildPane(pane, row, col)) {
    pane = CWnd::GetFocus();
    while (pane && pane->m_hWnd && ::GetParent(pane->m_hWnd) != m_hWnd) pane = pane->GetParent();
    if (!pane || !IsChildPane(pane, row, col)) return nullptr;
  }
  return pane;
}

// Only stores the sizes; they show after the next RecalcLayout.
void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
  if (col < 0 || col >= m_nCols) return;
  m_pColInfo[col].nIdealSize = ideal;
  m_pColInfo[col].nMinSize = minimum;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (row < 0 || row >= m_nRows) return;
  m_pRowInfo[row].nIdealSize = ideal;
  m_pRowInfo[row].nMinSize = minimum;
}

// Reports the size given by the last layout, not the ideal one. An index out of range yields
// zeros.
void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const {
  current = minimum = 0;
  if (col < 0 || col >= m_nCols) return;
  current = m_pColInfo[col].nCurSize;
  minimum = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
  current = minimum = 0;
  if (row < 0 || row >= m_nRows) return;
  current = m_pRowInfo[row].nCurSize;
  minimum = m_pRowInfo[row].nMinSize;
}

// ---------------------------------------------------------------------------
// Layout

void CSplitterWnd::LayoutRowCol(CRowColInfo* info, int count, int size, int gap) {
  // Shares size among the panes from first to last after taking off the bars. With size 300, gap 5
  // and three panes, 290 is left: an ideal of 100 gets 100, an ideal of 50 with minimum 60 gets 0,
  // and the last pane gets 190.
  int left = size - gap * (count - 1);
  for (int i = 0; i < count; i++) {
    CRowColInfo& pane = info[i];
    if (i == count - 1) {
      pane.nCurSize = std::max(left, 0);  // the last pane takes the rest
      break;
    }
    int wanted = pane.nIdealSize < pane.nMinSize ? 0 : pane.nIdealSize;  // below its minimum it collapses
    // The ideal size is kept when space runs short, so a pane cut down here grows back when the
    // window does. The outer max covers a window too small even for its bars, where left is
    // negative.
    pane.nCurSize = std::max(0, std::min(wanted, left));
    left -= pane.nCurSize;
  }
}

// Sums the panes and bars before index. With sizes 100, 0 and 190 and gap 5, pane 2 starts at 110;
// a collapsed pane still has its bar.
int CSplitterWnd::PaneStart(const CRowColInfo* info, int index, int gap) const {
  int at = 0;
  for (int i = 0; i < index; i++) at += info[i].nCurSize + gap;
  return at;
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd || !m_pColInfo) return;
  CRect client;
  GetClientRect(&client);
  LayoutRowCol(m_pColInfo, m_nCols, client.Width(), m_cxSplitter);
  LayoutRowCol(m_pRowInfo, m_nRows, client.Height(), m_cySplitter);
  // Moving the panes as one batch avoids repaints with some panes in old places and some in new.
  HDWP positions = ::BeginDeferWindowPos(m_nRows * m_nCols);
  for (int r = 0; r < m_nRows; r++) {
    for (int c = 0; c < m_nCols; c++) {
      CWnd* pane = GetPane(r, c);
      // Cells may be empty, as while the panes are being created one by one.
      if (!pane) continue;
      int x = PaneStart(m_pColInfo, c, m_cxSplitter), y = PaneStart(m_pRowInfo, r, m_cySplitter);
      if (positions)
        positions = ::DeferWindowPos(positions, pane->m_hWnd, nullptr, x, y, m_pColInfo[c].nCurSize,
                                     m_pRowInfo[r].nCurSize, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The handle is null once a deferred move has failed, and then there is no batch to finish.
  if (positions) ::EndDeferWindowPos(positions);
  Invalidate();
}

CRect CSplitterWnd::GetColumnBarRect(int col) const {
  CRect client;
  GetClientRect(&client);
  // The last column has no bar after it; the empty rectangle contains no point and is skipped by
  // InvertTracker.
  if (col < 0 || col >= m_nCols - 1) return CRect(0, 0, 0, 0);
  int x = PaneStart(m_pColInfo, col, m_cxSplitter) + m_pColInfo[col].nCurSize;
  return CRect(x, client.top, x + m_cxSplitter, client.bottom);
}

CRect CSplitterWnd::GetRowBarRect(int row) const {
  CRect client;
  GetClientRect(&client);
  if (row < 0 || row >= m_nRows - 1) return CRect(0, 0, 0, 0);
  int y = PaneStart(m_pRowInfo, row, m_cySplitter) + m_pRowInfo[row].nCurSize;
  return CRect(client.left, y, client.right, y + m_cySplitter);
}

void CSplitterWnd::OnSize(UINT type, int, int) {
  Default();
  // A minimized window keeps the sizes of its last layout.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CSplitterWnd::DrawBars(CDC* dc) {
  for (int c = 0; c < m_nCols - 1; c++) {
    CRect bar = GetColumnBarRect(c);
    dc->DrawEdge(&bar, EDGE_RAISED, BF_LEFT | BF_RIGHT);
  }
  for (int r = 0; r < m_nRows - 1; r++) {
    CRect bar = GetRowBarRect(r);
    dc->DrawEdge(&bar, EDGE_RAISED, BF_TOP | BF_BOTTOM);
  }
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));  // the panes clip themselves out
  DrawBars(&dc);
}

// OnPaint fills the whole background, so erasing first would only add flicker.
BOOL CSplitterWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------------------
// Dragging the bars

int CSplitterWnd::HitTest(CPoint point, int* col, int* row) const {
  int hit = noHit;
  for (int c = 0; c < m_nCols - 1; c++)
    if (GetColumnBarRect(c).PtInRect(point)) {
      hit |= vSplitterBar;
      if (col) *col = c;
      break;
    }
  for (int r = 0; r < m_nRows - 1; r++)
    if (GetRowBarRect(r).PtInRect(point)) {
      hit |= hSplitterBar;
      if (row) *row = r;
      break;
    }
  return hit;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT) {
  if (hitTest == HTCLIENT && wnd == this) {
    DWORD pos = ::GetMessagePos();
    // The casts keep the sign, since screen coordinates are negative on a monitor left of or above
    // the primary one.
    CPoint point((short)LOWORD(pos), (short)HIWORD(pos));
    ScreenToClient(&point);
    int hit = m_bTracking ? m_htTrack : HitTest(point, nullptr, nullptr);
    if (hit != noHit) {
      ::SetCursor(hit == vSplitterBar   ? SplitCursor(AFX_IDC_VSPLITBAR)
                  : hit == hSplitterBar ? SplitCursor(AFX_IDC_HSPLITBAR)
                                        : ::LoadCursorW(nullptr, IDC_SIZEALL));
      return TRUE;
    }
  }
  return (BOOL)Default();
}

// Draws by inverting, so the same call with the same rectangle removes the bar again. Calls must
// stay paired, with the rectangle unchanged between the two.
void CSplitterWnd::InvertTracker(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  // Over the panes as well: this DC does not clip the children.
  HDC dc = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  HGDIOBJ old = ::SelectObject(dc, HalftoneBrush());
  ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
}

void CSplitterWnd::StartTracking(int hit, int col, int row, CPoint point) {
  m_bTracking = TRUE;
  m_htTrack = hit;
  // -1 marks a direction that is not dragged; StopTracking applies only the others.
  m_nTrackCol = (hit & vSplitterBar) ? col : -1;
  m_nTrackRow = (hit & hSplitterBar) ? row : -1;
  CRect client;
  GetClientRect(&client);
  m_rectTrackerV = (hit & vSplitterBar) ? GetColumnBarRect(col) : CRect(0, 0, 0, 0);
  m_rectTrackerH = (hit & hSplitterBar) ? GetRowBarRect(row) : CRect(0, 0, 0, 0);
  // The bar moves within the two panes beside it.
  m_rectLimit = client;
  if (hit & vSplitterBar) {
    m_rectLimit.left = PaneStart(m_pColInfo, col, m_cxSplitter);
    // The limit is for the bar's left edge, so its width is taken off. Columns of 100 and 190 with
    // a bar of 5 allow 0 to 290, where one neighbour or the other has no width left. Column col +
    // 1 exists because HitTest reports no bar after the last column.
    m_rectLimit.right = PaneStart(m_pColInfo, col + 1, m_cxSplitter) + m_pColInfo[col + 1].nCurSize - m_cxSplitter;
  }
  if (hit & hSplitterBar) {
    m_rectLimit.top = PaneStart(m_pRowInfo, row, m_cySplitter);
    m_rectLimit.bottom = PaneStart(m_pRowInfo, row + 1, m_cySplitter) + m_pRowInfo[row + 1].nCurSize - m_cySplitter;
  }
  // Keeps the bar under the point where it was grabbed instead of jumping its edge to the pointer.
  m_ptTrackOffset = CPoint(point.x - m_rectTrackerV.left, point.y - m_rectTrackerH.top);
  SetCapture();
  SetFocus();  // Escape cancels
  InvertTracker(m_rectTrackerV);
  InvertTracker(m_rectTrackerH);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  if (m_bTracking) return;
  int col = -1, row = -1;
  int hit = HitTest(point, &col, &row);
  if (hit == noHit) {
    Default();
    return;
  }
  StartTracking(hit, col, row, point);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (!m_bTracking) {
    Default();
    return;
  }
  if (m_htTrack & vSplitterBar) {
    // With limits 0 to 290 and an offset of 2, a pointer at 400 puts the bar at 290.
    int x = std::max((int)m_rectLimit.left, std::min((int)(point.x - m_ptTrackOffset.x), (int)m_rectLimit.right));
    if (x != m_rectTrackerV.left) {
      // The old bar must be inverted away before the rectangle moves, or its image would stay on
      // the panes.
      InvertTracker(m_rectTrackerV);
      m_rectTrackerV.OffsetRect(x - m_rectTrackerV.left, 0);
      InvertTracker(m_rectTrackerV);
    }
  }
  if (m_htTrack & hSplitterBar) {
    int y = std::max((int)m_rectLimit.top, std::min((int)(point.y - m_ptTrackOffset.y), (int)m_rectLimit.bottom));
    if (y != m_rectTrackerH.top) {
      InvertTracker(m_rectTrackerH);
      m_rectTrackerH.OffsetRect(0, y - m_rectTrackerH.top);
      InvertTracker(m_rectTrackerH);
    }
  }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  if (m_bTracking) StopTracking(TRUE);
  else Default();
}

void CSplitterWnd::OnKeyDown(UINT ch, UINT, UINT) {
  if (m_bTracking && ch == VK_ESCAPE) StopTracking(FALSE);
  else Default();
}

void CSplitterWnd::OnCancelMode() {
  if (m_bTracking) StopTracking(FALSE);
  Default();
}

void CSplitterWnd::OnCaptureChanged(CWnd* wnd) {
  // Losing the capture to another window ends the drag without applying it, since the button
  // release may never arrive here.
  if (m_bTracking && (!wnd || wnd->m_hWnd != m_hWnd)) StopTracking(FALSE);
  Default();
}

void CSplitterWnd::StopTracking(BOOL accept) {
  if (!m_bTracking) return;
  InvertTracker(m_rectTrackerV);
  InvertTracker(m_rectTrackerH);
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // OnCaptureChanged would otherwise cancel the drag being accepted.
  m_bTracking = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The focus goes back to the pane of the active view.
  if (CWnd* pane = GetActivePane()) pane->SetFocus();
  if (!accept) return;
  // Both moves are worked out from the current sizes of the old layout, so they must come before
  // RecalcLayout.
  if (m_nTrackCol >= 0) ApplyBarMove(m_pColInfo, m_nCols, m_nTrackCol, m_rectTrackerV.left, m_cxSplitter);
  if (m_nTrackRow >= 0) ApplyBarMove(m_pRowInfo, m_nRows, m_nTrackRow, m_rectTrackerH.top, m_cySplitter);
  RecalcLayout();
}

void CSplitterWnd::ApplyBarMove(CRowColInfo* info, int count, int index, int barStart, int gap) {
  // With panes of 100, 50 and 150 and gap 5, dropping bar 0 at 130 makes size 130 and delta 30, so
  // the ideal sizes become 130 and 20 and the third pane stays at 150. A size below the pane's
  // minimum is stored as it is, and the layout then collapses the pane.
  int size = barStart - PaneStart(info, index, gap);
  int delta = size - info[index].nCurSize;
  info[index].nIdealSize = size;
  // The pane on the other side gives or takes the difference (the last one takes the rest anyway).
  if (index + 1 < count - 1) info[index + 1].nIdealSize = std::max(0, info[index + 1].nCurSize - delta);
}
