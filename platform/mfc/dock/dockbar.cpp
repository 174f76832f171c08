// Dock bars: rows of control bars along a side of a frame, wrapped onto
// further lines when a row is longer than the side.
#include "mfclayer/dock.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

namespace {
const int kOverlap = 2;  // how far neighbouring bars overlap (see CalcFixedLayout)
}

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
  ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) {
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
  m_arrBars.Add(nullptr);
}

CDockBar::~CDockBar() {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (auto* bar = static_cast<CControlBar*>(m_arrBars[i])) bar->m_pDockBar = nullptr;
  m_arrBars.RemoveAll();
}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD;
  if (m_bFloating) m_dwStyle |= CBRS_FLOATING;
  if (!CWnd::Create(nullptr, nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  if (parent && parent->IsFrameWnd()) m_pDockSite = static_cast<CFrameWnd*>(parent);
  return TRUE;
}

BOOL CDockBar::IsDockBar() const { return TRUE; }

int CDockBar::FindBar(CControlBar* bar) const {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (m_arrBars[i] == bar) return (int)i;
  return -1;
}

int CDockBar::GetDockedCount() const {
  int n = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (m_arrBars[i]) n++;
  return n;
}

int CDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (auto* bar = static_cast<CControlBar*>(m_arrBars[i]))
      if (bar->IsVisible()) n++;
  return n;
}

void CDockBar::GetRowBars(CControlBar* bar, CPtrArray& row) const {
  row.RemoveAll();
  int at = FindBar(bar);
  if (at < 0) return;
  int first = at;
  while (first > 0 && m_arrBars[first - 1]) first--;
  for (INT_PTR i = first; i < m_arrBars.GetSize() && m_arrBars[i]; i++) row.Add(m_arrBars[i]);
}

BOOL CDockBar::RemoveControlBar(CControlBar* bar) {
  int at = FindBar(bar);
  if (at < 0) return FALSE;
  m_arrBars.RemoveAt(at);
  // A row left empty: two nulls in a row (or a trailing one after the head).
  if (at > 0 && at < m_arrBars.GetSize() && !m_arrBars[at - 1] && !m_arrBars[at]) m_arrBars.RemoveAt(at);
  if (m_arrBars.GetSize() == 0 || m_arrBars[0]) m_arrBars.InsertAt(0, (void*)nullptr);
  if (m_arrBars.GetSize() > 1 && m_arrBars[m_arrBars.GetSize() - 1])
    m_arrBars.Add(nullptr);  // keep the last row closed
  bar->m_pDockBar = nullptr;
  if (m_pDockSite && !m_bFloating) m_pDockSite->DelayRecalcLayout();
  if (m_bFloating && GetDockedCount() == 0 && m_hWnd) {
    // The mini frame lost its last bar: hidden at once, gone once no handler of it runs.
    if (CWnd* frame = GetParent()) {
      frame->ShowWindow(SW_HIDE);
      frame->PostMessage(WM_DOCKFRAMEEMPTY);
    }
  }
  return TRUE;
}

namespace {

// A screen rectangle in a dock bar's client coordinates, the ones its rows
// are laid out in (a mirrored dock bar counts x from its right end).
CRect InDockBar(const CWnd* dock, CRect r) {
  dock->ScreenToClient(&r);
  r.NormalizeRect();
  return r;
}

CRect DockRectOf(const CWnd* dock, CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  return InDockBar(dock, r);
}

}  // namespace

void CDockBar::DockControlBar(CControlBar* bar, LPCRECT rect) {
  if (!bar || !bar->m_hWnd || bar == this || !m_hWnd) return;
  if (bar->m_pDockBar) bar->m_pDockBar->RemoveControlBar(bar);
  BOOL horz = IsHorzDock() || m_bFloating;

  // Where in m_arrBars it goes: into the row whose band holds the middle of
  // rect, ordered by position along the row, or as a new row.
  INT_PTR insertAt = m_arrBars.GetSize();  // after the final null: a new last row
  BOOL newRow = TRUE;
  if (rect && !m_bFloating) {
    CRect want = InDockBar(this, CRect(rect));
    int middle = horz ? (want.top + want.bottom) / 2 : (want.left + want.right) / 2;
    int along = horz ? want.left : want.top;
    INT_PTR rowStart = 1;
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); i++) {
      if (m_arrBars[i]) continue;
      // A row from rowStart to i - 1; hidden bars (their places are stale) do not count.
      int lo = INT_MAX, hi = INT_MIN;
      for (INT_PTR k = rowStart; k < i; k++) {
        auto* other = static_cast<CControlBar*>(m_arrBars[k]);
        if (!other->IsVisible()) continue;
        CRect r = DockRectOf(this, other);
        lo = std::min(lo, (int)(horz ? r.top : r.left));
        hi = std::max(hi, (int)(horz ? r.bottom : r.right));
      }
      if (lo > hi) {  // no visible bar: no band to drop into or before
        rowStart = i + 1;
        continue;
      }
      if (middle < lo) {  // before this row: a new row here
        insertAt = rowStart;
        break;
      }
      if (middle < hi) {  // inside this row
        insertAt = i;
        for (INT_PTR k = rowStart; k < i; k++) {
          auto* other = static_cast<CControlBar*>(m_arrBars[k]);
          if (!other->IsVisible()) continue;
          CRect r = DockRectOf(this, other);
          if (along < (horz ? r.left : r.top)) {
            insertAt = k;
            break;
          }
        }
        newRow = FALSE;
        break;
      }
      rowStart = i + 1;
    }
  }
  if (newRow) {
    m_arrBars.InsertAt(insertAt, (void*)nullptr);
    m_arrBars.InsertAt(insertAt, bar);
  } else {
    m_arrBars.InsertAt(insertAt, bar);
  }
  if (m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(nullptr);

  // Commands and updates of the bar keep going to its frame wherever it moves
  // (an owner of its own choosing stays).
  CWnd* owner = bar->GetOwner();
  if (m_pDockSite && (!owner || owner->m_hWnd == ::GetParent(bar->m_hWnd))) bar->SetOwner(m_pDockSite);
  if (::GetParent(bar->m_hWnd) != m_hWnd) ::SetParent(bar->m_hWnd, m_hWnd);
  bar->m_pDockBar = this;
  if (m_pDockSite) bar->m_pDockSite = m_pDockSite;
  if (rect) {  // keep the place the bar was dropped at
    CRect r(rect);
    ScreenToClient(&r);
    r.NormalizeRect();  // a mirrored dock bar counts from its right end
    bar->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    bar->SetWindowPos(nullptr, -kOverlap, -kOverlap, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  DWORD oldStyle = bar->m_dwStyle;
  DWORD style = (oldStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY);
  if (m_bFloating) style |= CBRS_FLOATING;
  bar->m_dwStyle = style;
  if (style != oldStyle) bar->OnBarStyleChange(oldStyle, style);
  if (m_pDockSite && !m_bFloating) m_pDockSite->DelayRecalcLayout();
}

CSize CDockBar::BarSize(CControlBar* bar, BOOL horz) const {
  if (m_bFloating) {
    BOOL floatHorz = (bar->m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0;
    if (bar->m_dwStyle & CBRS_SIZE_DYNAMIC) return bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    return bar->CalcFixedLayout(FALSE, floatHorz);
  }
  if (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)
    return bar->CalcDynamicLayout(-1, horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
  return bar->CalcFixedLayout(FALSE, horz);
}

int CDockBar::BarOffset(CControlBar* bar, BOOL horz) const {
  CRect r;
  bar->GetWindowRect(&r);
  ScreenToClient(&r);
  r.NormalizeRect();  // a mirrored dock bar counts from its right end
  return horz ? r.left : r.top;
}

int CDockBar::AvailableLength(BOOL horz) const {
  CRect area = m_rectLayout;
  if (area.IsRectEmpty() && m_pDockSite && m_pDockSite->m_hWnd) m_pDockSite->GetClientRect(&area);
  return horz ? area.Width() : area.Height();
}

// Bars along a row overlap by kOverlap: a row starts that far before the dock
// bar's start and each bar that far before the end of the one before, so the
// thin border a bar keeps on each side shows once between two bars. A bar
// fits while it ends no further than kOverlap past the side's end. Bars of
// the top dock bar sit kOverlap higher (their top border under the frame's
// edge); a floating bar sits kOverlap up and left in its dock bar, which
// leaves its border all round outside the mini frame's client.
CSize CDockBar::CalcFixedLayout(BOOL stretch, BOOL) {
  BOOL horz = IsHorzDock() || m_bFloating;
  // The usable length: the side's, and the kOverlap the last bar may hang over its end.
  int length = m_bFloating ? 32767 : AvailableLength(horz) + kOverlap;
  HDWP moves = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos((int)m_arrBars.GetSize());
  const int firstLine = (m_bFloating || GetDlgCtrlID() == AFX_IDW_DOCKBAR_TOP) ? -kOverlap : 0;
  int across = firstLine;   // where the current line starts across the dock bar
  int lineThick = 0;        // the thickest bar of the current line
  int cursor = -kOverlap;   // where the next bar may start along the line
  int longest = 0;          // the furthest end of a bar along the dock bar
  BOOL lineEmpty = TRUE;
  for (INT_PTR i = 1; i < m_arrBars.GetSize(); i++) {
    auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
    if (!bar) {  // the end of a row: the next row starts on a new line
      if (!lineEmpty) across += lineThick;
      lineThick = 0;
      cursor = -kOverlap;
      lineEmpty = TRUE;
      continue;
    }
    if (!bar->IsVisible()) continue;
    CSize size = BarSize(bar, horz);
    int extent = horz ? size.cx : size.cy;
    int thick = horz ? size.cy : size.cx;
    int pos = m_bFloating ? cursor : std::max(cursor, BarOffset(bar, horz));
    if (pos + extent > length) pos = std::max(cursor, length - extent);  // slide back to fit
    if (pos + extent > length && !lineEmpty) {  // wrap onto a new line
      across += lineThick;
      lineThick = 0;
      pos = -kOverlap;
    }
    lineEmpty = FALSE;
    lineThick = std::max(lineThick, thick);
    cursor = pos + extent - kOverlap;
    longest = std::max(longest, pos + extent);
    if (moves) {
      CRect r = horz ? CRect(pos, across, pos + size.cx, across + size.cy)
                     : CRect(across, pos, across + size.cx, pos + size.cy);
      moves = ::DeferWindowPos(moves, bar->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (!lineEmpty) across += lineThick;
  if (moves) ::EndDeferWindowPos(moves);
  across = std::max(0, across);
  if (m_bFloating) return CSize(std::max(0, longest - kOverlap), std::max(0, across - kOverlap));
  if (horz) return CSize(stretch ? 32767 : longest, across);
  return CSize(across, stretch ? 32767 : longest);
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* layout = (AFX_SIZEPARENTPARAMS*)lParam;
  if (layout) {
    m_rectLayout = layout->rect;
    m_bLayoutQuery = layout->hDWP == nullptr;
  }
  LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
  m_bLayoutQuery = FALSE;
  return result;
}

void CDockBar::DoPaint(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  DrawBorders(dc, r);
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CDockBar::OnNcDestroy() {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (auto* bar = static_cast<CControlBar*>(m_arrBars[i])) bar->m_pDockBar = nullptr;
  m_arrBars.RemoveAll();
  m_arrBars.Add(nullptr);
  Default();
}
