// The small windows of the docking panes: the tab strip under a tab group
// and the strips of hidden panes' tabs at the frame's sides.
#include "dockint.h"
#include "../commandbars/cbint.h"
#include <algorithm>
#include <functional>
#include <windowsx.h>

namespace tkdock {

namespace {
// Must differ from 1, the timer that the manager's SlideOut starts on the same auto-hide strip.
const UINT_PTR kHoverTimer = 2;  // a tab rested on for the hover time
}  // namespace

// Returns the name so that the call can stand inside CreateEx. AfxRegisterClass succeeds for a
// class already registered, so calling this before each creation is fine; MFC puts its own window
// procedure in place of DefWindowProcW when the window is made.
LPCWSTR NamedClass(LPCWSTR name, UINT style) {
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  AfxRegisterClass(&wc);
  return name;
}

namespace {

// FromHandle may give a temporary object: use it at once and do not store it.
CFont* GuiFont() { return CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)); }

// The GUI font turned a quarter, for the tabs of the left and right strips.
HFONT VerticalFont() {
  // Made on first use and kept for the life of the process, so callers select it and never delete
  // it.
  static HFONT font = nullptr;
  if (!font) {
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // In tenths of a degree, counted anticlockwise: 270 degrees is a quarter turn clockwise. Both
    // fields get the same angle, as GDI's default graphics mode expects.
    lf.lfEscapement = lf.lfOrientation = 2700;
    font = ::CreateFontIndirectW(&lf);
  }
  return font;
}

// Fills the whole client area before draw runs, which is why the strips can answer WM_ERASEBKGND
// with 1 and avoid flicker.
void Paint(CWnd* wnd, const std::function<void(CDC*)>& draw) {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(wnd->m_hWnd, &ps);
  CRect client;
  wnd->GetClientRect(&client);
  CDC* dc = CDC::FromHandle(hdc);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  draw(dc);
  ::EndPaint(wnd->m_hWnd, &ps);
}

}  // namespace

int TabWidth(CDC* dc, CTkDockingPane* pane) {
  CFont* old = dc->SelectObject(GuiFont());
  CSize text = dc->GetTextExtent(pane->GetTitle());
  dc->SelectObject(old);
  // Left margin, icon, gap, text, right margin: a text 40 wide gives 74. DrawTab places icon and
  // text by the same numbers, so change both together. The vertical strips use the result as a
  // height.
  return 6 + 16 + 4 + text.cx + 8;
}

void DrawTab(CDC* dc, CTkDockingPane* pane, CRect cell, BOOL selected, BOOL vertical) {
  dc->FillSolidRect(&cell, ::GetSysColor(selected ? COLOR_WINDOW : COLOR_BTNFACE));
  CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(cell.left, cell.top);
  dc->LineTo(cell.left, cell.bottom - 1);
  dc->LineTo(cell.right - 1, cell.bottom - 1);
  // LineTo leaves out its end point, so going to top - 1 still paints the topmost pixel. The tab's
  // upper edge stays open.
  dc->LineTo(cell.right - 1, cell.top - 1);
  dc->SelectObject(oldPen);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  CTkImageManager* images = pane->GetManager()->GetImageManager();
  if (vertical) {
    images->Draw(dc, pane->GetID(), CPoint(cell.left + (cell.Width() - 16) / 2, cell.top + 6));
    HGDIOBJ old = ::SelectObject(dc->m_hDC, VerticalFont());
    // The turned letters extend to the left of the starting point, so it lies half a text height
    // right of the middle: in a cell 22 wide with text 14 high it is at 18, and the text covers 4
    // to 18.
    int textHeight = tkcb::GuiFontHeight(nullptr);
    // Turned clockwise: the text runs down from its starting point.
    dc->TextOut(cell.left + (cell.Width() + textHeight) / 2, cell.top + 6 + 16 + 4, pane->GetTitle());
    ::SelectObject(dc->m_hDC, old);
  } else {
    images->Draw(dc, pane->GetID(), CPoint(cell.left + 6, cell.top + (cell.Height() - 16) / 2));
    CFont* old = dc->SelectObject(GuiFont());
    // The ellipsis matters when Cells has squeezed the tabs; DT_NOPREFIX keeps an ampersand in a
    // title as it is.
    CRect t(cell.left + 6 + 16 + 4, cell.top, cell.right - 2, cell.bottom);
    dc->DrawText(pane->GetTitle(), &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc->SelectObject(old);
  }
}

// ---------------------------------------------------------------------------
// The tab strip of a group

std::vector<CRect> CTkPaneTabBar::Cells() {
  // Worked out anew for each paint and click, in the order of panes, so cell i belongs to panes[i]
  // and nothing has to be invalidated when the list changes.
  std::vector<CRect> cells;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  int x = client.left + 2;
  for (CTkDockingPane* p : panes) {
    int w = TabWidth(&dc, p);
    cells.push_back(CRect(x, client.top, x + w, client.bottom - 2));
    x += w;
  }
  // Too narrow: every tab takes an equal share.
  if (x > client.right && !panes.empty()) {
    // A strip 204 wide with 5 tabs gives each (204 - 4) / 5 = 40. The floor of 8 keeps a tab
    // clickable, though the last ones may then run past the edge.
    int w = std::max(8, (client.Width() - 4) / (int)panes.size());
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = CRect(2 + (int)i * w, client.top, 2 + (int)(i + 1) * w, client.bottom - 2);
  }
  return cells;
}

LRESULT CTkPaneTabBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(this, [&](CDC* dc) {
        std::vector<CRect> cells = Cells();
        for (size_t i = 0; i < cells.size(); ++i) DrawTab(dc, panes[i], cells[i], panes[i] == selected, FALSE);
      });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      std::vector<CRect> cells = Cells();
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].PtInRect(pt) && manager) {
          // A click shows the tab's pane; held and moved, it drags that pane out.
          CTkDockingPane* pane = panes[i];
          // This can lay the frame out again and replace panes, so the loop ends after the first
          // hit. Only a pane that is still docked afterwards can be dragged.
          manager->OnTabClicked(pane);
          if (manager->FindPane(pane->GetID()) == pane && pane->GetState() == TK_PANE_DOCKED) {
            CPoint screen = pt;
            ClientToScreen(&screen);
            manager->TrackCaption(pane, screen);
          }
          break;
        }
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The auto-hide strip of a side

std::vector<CRect> CTkAutoHideBar::Cells() {
  std::vector<CRect> cells;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  BOOL vertical = side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT;
  // Tabs start at 4 with a gap of 2: lengths 70 and 50 give 4 to 74 and 76 to 126.
  int at = 4;
  for (CTkDockingPane* p : panes) {
    int w = TabWidth(&dc, p);
    cells.push_back(vertical ? CRect(client.left + 1, at, client.right - 1, at + w)
                             : CRect(at, client.top + 1, at + w, client.bottom - 1));
    at += w + 2;
  }
  return cells;
}

// Null beside the tabs and in the gaps between them. The manager's CheckSlideOut asks it too, to
// keep a pane out while the mouse is on its tab.
CTkDockingPane* CTkAutoHideBar::PaneAt(CPoint client) {
  std::vector<CRect> cells = Cells();
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].PtInRect(client)) return panes[i];
  return nullptr;
}

void CTkAutoHideBar::SlideOutHovered() {
  // The pointer may have left the strip without a further WM_MOUSEMOVE here, so its present place
  // is compared with the tab the wait began on.
  CPoint at;
  ::GetCursorPos(&at);
  ScreenToClient(&at);
  CTkDockingPane* pane = PaneAt(at), *hovered = m_pHovered;
  // Forgotten before the test, so the next move over a tab starts a new wait.
  m_pHovered = nullptr;
  if (!pane || pane != hovered || !manager || manager->GetSlidOutPane() == pane) return;
  // Not activated: a mere hover leaves the focus where the user is typing.
  manager->SlideOut(pane, FALSE);
  Invalidate(FALSE);
}

LRESULT CTkAutoHideBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT:
      Paint(this, [&](CDC* dc) {
        std::vector<CRect> cells = Cells();
        CTkDockingPane* out = manager ? manager->GetSlidOutPane() : nullptr;
        for (size_t i = 0; i < cells.size(); ++i)
          DrawTab(dc, panes[i], cells[i], panes[i] == out, side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT);
      });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      // A tab rested on slides its pane out; a pointer crossing the strip opens nothing.
      CTkDockingPane* pane = PaneAt(pt);
      // Moves within one tab do not restart the wait; it counts from the moment the pointer
      // entered.
      if (pane == m_pHovered) return 0;
      m_pHovered = pane;
      if (pane && manager && manager->GetSlidOutPane() != pane) {
        UINT hover = 0;
        if (!::SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0) || !hover) hover = 400;
        // Setting a running timer again restarts it, so going from tab to tab begins the full time
        // anew.
        SetTimer(kHoverTimer, hover, nullptr);
      } else {
        KillTimer(kHoverTimer);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (CTkDockingPane* pane = PaneAt(pt))
        if (manager) {
          manager->SlideOut(pane, TRUE);
          Invalidate(FALSE);
        }
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) {
        // Windows timers repeat; this one is meant to fire once.
        KillTimer(kHoverTimer);
        SlideOutHovered();
        return 0;
      }
      // While a pane is out this tick lets the manager decide whether it goes back; once it has,
      // the tick stops and the repaint takes the selected look off its tab.
      if (wParam == 1 && manager) {
        manager->CheckSlideOut();
        if (!manager->GetSlidOutPane()) {
          KillTimer(1);
          Invalidate(FALSE);
        }
      }
      return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace tkdock
