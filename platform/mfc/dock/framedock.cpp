// The frame's docking: its four dock bars, docking and floating bars, and
// the list of bars that dock at it.
#include "mfclayer/dock.h"

namespace {

struct DockSide {
  DWORD align;
  UINT id;
  DWORD style;
};

// The order of layout: top and bottom take the whole width, left and right
// what is left between them.
const DockSide kSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

}  // namespace

void CFrameWnd::EnableDocking(DWORD dockStyle) {
  for (const DockSide& side : kSides) {
    if (!(dockStyle & side.align)) continue;
    if (GetControlBar(side.id)) continue;
    auto* dockBar = new CDockBar;
    if (!dockBar->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side.style, side.id)) {
      delete dockBar;
      AfxThrowResourceException();
      return;
    }
    dockBar->m_bAutoDelete = TRUE;  // goes with its window
    // Last in the order of layout: after every bar made before.
    dockBar->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (!m_pFloatingFrameClass) m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  if (bar && !m_listControlBars.Find(bar)) m_listControlBars.AddTail(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  if (POSITION pos = m_listControlBars.Find(bar)) m_listControlBars.RemoveAt(pos);
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect) {
  if (!bar) return;
  CDockBar* dockBar = nullptr;
  if (dockBarId) {
    dockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(dockBarId));
  } else {
    for (const DockSide& side : kSides) {
      if (!(bar->m_dwDockStyle & side.align)) continue;
      dockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(side.id));
      if (dockBar) break;
    }
  }
  DockControlBar(bar, dockBar, rect);
}

void CFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) {
  if (!bar || !bar->m_hWnd || !dockBar || dockBar->m_bFloating) return;
  if (!(dockBar->m_dwStyle & bar->m_dwDockStyle & CBRS_ALIGN_ANY)) {
    // Not a side the bar may take: it floats where it is, as a drag there does.
    AfxTrace(L"frame: bar %u may not dock at dock bar %d, it floats\n", (UINT)bar->GetDlgCtrlID(),
             dockBar->GetDlgCtrlID());
    if (!bar->IsFloating()) {
      CRect r;
      bar->GetWindowRect(&r);
      FloatControlBar(bar, r.TopLeft(), CBRS_ALIGN_TOP | (bar->m_dwDockStyle & CBRS_FLOAT_MULTI));
    }
    return;
  }
  bar->m_pDockSite = this;
  AddControlBar(bar);
  dockBar->DockControlBar(bar, rect);  // a mini frame it leaves empty goes
  RecalcLayout();
}

CFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD style) {
  CRuntimeClass* cls = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  CObject* object = cls->CreateObject();
  auto* frame = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, object);
  if (!frame) {
    delete object;
    AfxTrace(L"frame: the floating frame class is not a mini dock frame\n");
    return nullptr;
  }
  if (!frame->Create(this, style)) return nullptr;  // the object went with its window
  return frame;
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style) {
  if (!bar || !bar->m_hWnd) return;
  CMiniDockFrameWnd* mini = nullptr;
  CDockBar* old = bar->m_pDockBar;
  if (old && old->m_bFloating && old->GetDockedCount() == 1) {
    mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, old->GetParent());  // floats already: move its frame
  }
  if (!mini) mini = static_cast<CMiniDockFrameWnd*>(CreateFloatingFrame(bar->m_dwStyle));
  if (!mini) return;
  CDockBar& floating = mini->m_wndDockBar;
  floating.m_dwStyle = (floating.m_dwStyle & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY);
  bar->m_pDockSite = this;
  AddControlBar(bar);
  if (bar->m_pDockBar != &floating) floating.DockControlBar(bar);
  else {
    DWORD oldStyle = bar->m_dwStyle;
    bar->m_dwStyle = (oldStyle & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY) | CBRS_FLOATING;
    if (bar->m_dwStyle != oldStyle) bar->OnBarStyleChange(oldStyle, bar->m_dwStyle);
  }
  CString title;
  bar->GetWindowText(title);
  mini->SetWindowText(title);
  mini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  mini->RecalcLayout();
  if (bar->GetStyle() & WS_VISIBLE) mini->ShowWindow(SW_SHOWNA);
  RecalcLayout();
}

DWORD CFrameWnd::CanDock(CRect rect, DWORD dockStyle, CDockBar** dockBarOut) {
  if (dockBarOut) *dockBarOut = nullptr;
  for (const DockSide& side : kSides) {
    if (!(dockStyle & side.align)) continue;
    auto* dockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(side.id));
    if (!dockBar || dockBar->m_bFloating || !dockBar->m_hWnd) continue;
    CRect zone;
    dockBar->GetWindowRect(&zone);
    // An empty dock bar is a line along its side of the frame.
    if (zone.Width() == 0) zone.right++;
    if (zone.Height() == 0) zone.bottom++;
    CRect overlap;
    if (overlap.IntersectRect(&zone, &rect)) {
      if (dockBarOut) *dockBarOut = dockBar;
      return side.align;
    }
  }
  return 0;
}
