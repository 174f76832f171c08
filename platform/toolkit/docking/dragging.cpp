// Caption drags: the docking guides (at the frame's sides and a cross on
// the pane under the pointer), the preview of where the pane will go, and
// the drop. Esc, the right button or a lost capture cancel.
#include "dockint.h"
#include <algorithm>
#include <windowsx.h>

namespace {

const int kSticker = 30;  // a guide's box
const int kGap = 4;

// One docking guide: a box with an arrow towards its side, or the tab box
// of the centre.
class CTkSticker : public CWnd {
 public:
  // Which drop the guide stands for; Hit copies kind and side into the drop target.
  int kind = TK_DROP_FRAME_SIDE;
  int side = 0;
  BOOL hot = FALSE;
  // Hit tests ask for shown as well, since rect keeps its last value after Hide.
  BOOL shown = FALSE;
  CRect rect{0, 0, 0, 0};

  // Takes r in screen coordinates. The window is made on the first call and only moved on later
  // ones. When it cannot be made, shown is not set, so the guide never becomes a target.
  void Show(CWnd* owner, const CRect& r, LPCWSTR name) {
    rect = r;
    if (!m_hWnd)
      CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, tkdock::NamedClass(L"TkDockingSticker"), name,
               WS_POPUP, r, owner, 0);
    if (!m_hWnd) return;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(m_hWnd);
    shown = TRUE;
  }
  void Hide() {
    if (m_hWnd && shown) ShowWindow(SW_HIDE);
    shown = FALSE;
    hot = FALSE;
  }
  // Called for every guide on every move, so an unchanged state returns before any repainting.
  // UpdateWindow paints at once instead of leaving WM_PAINT until the queue has nothing else.
  void SetHot(BOOL h) {
    if (h == hot) return;
    hot = h;
    if (m_hWnd) {
      Invalidate(FALSE);
      UpdateWindow();
    }
  }
  void Paint(CDC* dc) {
    CRect c;
    GetClientRect(&c);
    dc->FillSolidRect(&c, ::GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
    dc->FrameRect(&c, &frame);
    COLORREF ink = ::GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_HIGHLIGHT);
    CBrush brush(ink);
    CPen pen(PS_SOLID, 1, ink);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    CPoint m = c.CenterPoint();
    if (kind == TK_DROP_TAB) {
      // A small picture of a tabbed pane: a frame 16 wide and 14 high with a 3-pixel title line,
      // and a tab of 7 by 3 under its left corner.
      CRect box(m.x - 8, m.y - 8, m.x + 8, m.y + 6);
      CBrush inkBrush(ink);
      dc->FrameRect(&box, &inkBrush);
      CRect tab(box.left, box.bottom, box.left + 7, box.bottom + 3);
      dc->FillSolidRect(&tab, ink);
      CRect title(box.left, box.top, box.right, box.top + 3);
      dc->FillSolidRect(&title, ink);
    } else {
      POINT tri[3];
      switch (side) {
        // Each arrow has its tip 8 pixels from the centre towards the side and its base, 14 pixels
        // long, 4 pixels behind the centre. The default case is the bottom.
        case TK_DOCK_LEFT: tri[0] = {m.x - 8, m.y}, tri[1] = {m.x + 4, m.y - 7}, tri[2] = {m.x + 4, m.y + 7}; break;
        case TK_DOCK_RIGHT: tri[0] = {m.x + 8, m.y}, tri[1] = {m.x - 4, m.y - 7}, tri[2] = {m.x - 4, m.y + 7}; break;
        case TK_DOCK_TOP: tri[0] = {m.x, m.y - 8}, tri[1] = {m.x - 7, m.y + 4}, tri[2] = {m.x + 7, m.y + 4}; break;
        default: tri[0] = {m.x, m.y + 8}, tri[1] = {m.x - 7, m.y - 4}, tri[2] = {m.x + 7, m.y - 4}; break;
      }
      dc->Polygon(tri, 3);
    }
    // The old objects go back before brush and pen are destroyed at the end of the method; GDI
    // must not delete an object that is still selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        Paint(CDC::FromHandle(hdc));
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
        return 1;
      case WM_MOUSEACTIVATE:
        // A click on a guide must not take the activation away from the frame.
        return MA_NOACTIVATE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Where the pane would go: a translucent window, or an inverted frame on
// the screen when the system has no translucent windows.
class CTkPreview : public CWnd {
 public:
  // Set once the translucent window works; from then on Show and Hide use the window and not the
  // inverted frame.
  BOOL layered = FALSE;
  // Remembers a failed attempt, so that a drag does not try to make the window again at every
  // mouse move.
  BOOL failed = FALSE;
  // The frame inverted on the screen now, in screen coordinates; empty when none is drawn.
  CRect xorRect{0, 0, 0, 0};

  // Moves the preview to r. The window is made on the first translucent call; WS_EX_TRANSPARENT
  // lets the mouse through it, and alpha 110 of 255 leaves it about 43 percent opaque. If that
  // fails, or translucent is off, the inverted frame serves instead.
  void Show(CWnd* owner, const CRect& r, BOOL translucent) {
    if (translucent && !failed && !m_hWnd) {
      if (CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                   tkdock::NamedClass(L"TkDockingPreview"), L"", WS_POPUP, r, owner, 0))
        layered = ::SetLayeredWindowAttributes(m_hWnd, 0, 110, LWA_ALPHA);
      if (!layered) {
        failed = TRUE;
        if (m_hWnd) DestroyWindow();
      }
    }
    if (layered && m_hWnd) {
      ::SetWindowPos(m_hWnd, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      return;
    }
    // Drawing the same frame again would erase it. For a new place the old frame is inverted a
    // second time, which restores its pixels, and then the new one is drawn.
    if (xorRect == r) return;
    DrawXor(xorRect);
    xorRect = r;
    DrawXor(xorRect);
  }
  void Hide() {
    if (m_hWnd && layered) ShowWindow(SW_HIDE);
    // Does nothing when no frame is drawn, so Hide can be called repeatedly; emptying xorRect
    // afterwards keeps a later call from inverting the old place again.
    DrawXor(xorRect);
    xorRect.SetRectEmpty();
  }
  // Inverts a 4-pixel frame along the inside of r, directly on the screen. The side strips leave
  // out the corners, as pixels inverted twice would vanish: for 100 by 50 the top and bottom are
  // 100 by 4 and the sides 4 by 42.
  static void DrawXor(const CRect& r) {
    if (r.IsRectEmpty()) return;
    HDC dc = ::GetDC(nullptr);
    static const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = ::CreatePatternBrush(bitmap);
    HGDIOBJ old = ::SelectObject(dc, brush);
    const int t = 4;
    ::PatBlt(dc, r.left, r.top, r.Width(), t, PATINVERT);
    ::PatBlt(dc, r.left, r.bottom - t, r.Width(), t, PATINVERT);
    ::PatBlt(dc, r.left, r.top + t, t, r.Height() - 2 * t, PATINVERT);
    ::PatBlt(dc, r.right - t, r.top + t, t, r.Height() - 2 * t, PATINVERT);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
    ::DeleteObject(bitmap);
    ::ReleaseDC(nullptr, dc);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        CRect c;
        GetClientRect(&c);
        dc->FillSolidRect(&c, ::GetSysColor(COLOR_HIGHLIGHT));
        CRect inner = c;
        inner.DeflateRect(4, 4);
        dc->FillSolidRect(&inner, RGB(200, 220, 245));
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// TRUE when the part at this side is measured by its width, FALSE when by its height.
BOOL IsVertical(int side) { return side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT; }

// The strip of r along one side, size pixels deep: the right 100 of (0,0,400,300) is
// (300,0,400,300). Size is not limited here; callers keep it within r.
CRect SidePart(const CRect& r, int side, int size) {
  CRect p = r;
  switch (side) {
    case TK_DOCK_LEFT: p.right = p.left + size; break;
    case TK_DOCK_RIGHT: p.left = p.right - size; break;
    case TK_DOCK_TOP: p.bottom = p.top + size; break;
    default: p.top = p.bottom - size; break;
  }
  return p;
}

}  // namespace

// One drag, from the press to the drop or the cancel. Run pumps the messages itself and calls
// Begin once the pointer has moved far enough, Move for each new position and End before the
// result is applied. m_target carries the outcome of the last Move to the manager's Drop.
class CTkPaneDragger {
 public:
  // The pane's window must exist, and start is in screen coordinates like the window rectangle it
  // is compared with.
  CTkPaneDragger(CXTPDockingPaneManager* manager, CTkDockingPane* pane, CPoint start)
      : m_manager(manager), m_pane(pane), m_start(start) {
    CRect r;
    pane->GetPaneWnd()->GetWindowRect(&r);
    m_paneRect = r;
    m_grab = start - r.TopLeft();
    // Relies on the four side values being consecutive in the order left, top, right, bottom; the
    // name and offset tables in Begin and PlaceCross are indexed the same way.
    for (int i = 0; i < 4; ++i) {
      m_frame[i].kind = TK_DROP_FRAME_SIDE;
      m_frame[i].side = TK_DOCK_LEFT + i;
      m_cross[i].kind = TK_DROP_PANE_SIDE;
      m_cross[i].side = TK_DOCK_LEFT + i;
    }
    m_cross[4].kind = TK_DROP_TAB;
    // Where the floating frame stood before the drag, for putting it back on a cancel.
    if (pane->GetMiniWnd() && pane->GetMiniWnd()->m_hWnd) pane->GetMiniWnd()->GetWindowRect(&m_miniRect);
  }

  BOOL Run();

 private:
  void Begin();
  void End();
  void Move(CPoint pt);
  TkDropTarget Hit(CPoint pt);
  void PlaceCross(CPoint pt);
  int Extent(BOOL vertical) const;
  CRect FloatRect(CPoint pt) const;
  CRect CellOnScreen(CTkDockingPane* pane) const;

  CXTPDockingPaneManager* m_manager;
  CTkDockingPane* m_pane;
  CPoint m_start;
  // From the top left corner of the pane's window to the point where it was grabbed.
  CPoint m_grab;
  // The window at the start of the drag; its size decides the docked extent and stands in for an
  // unusable floating size.
  CRect m_paneRect;
  CRect m_miniRect{0, 0, 0, 0};
  CTkSticker m_frame[4];
  CTkSticker m_cross[5];
  // The pane the cross is on, null while no pane has it.
  CTkDockingPane* m_crossPane = nullptr;
  CTkPreview m_preview;
  TkDropTarget m_target;
  // Stays TRUE once the frame has moved, even if the pointer later goes to a guide, so that a
  // cancel from there still puts it back.
  BOOL m_live = FALSE;  // the floating frame itself follows the pointer
};

// Returns after the drag has ended: TRUE when the pane was dropped, FALSE for a mere click, a
// cancel or a pane that is gone.
BOOL CTkPaneDragger::Run() {
  const UINT id = m_pane->GetID();
  CWnd* wnd = m_pane->GetPaneWnd();
  // Kept as a value, so the capture can be compared after the window object may have gone.
  HWND hwnd = wnd->m_hWnd;
  ::SetCapture(hwnd);
  // The pointer must go further than this in one direction: with a value of 4, moving 4 pixels is
  // still a click and 5 starts the drag.
  const int dx = std::max(2, ::GetSystemMetrics(SM_CXDRAG)), dy = std::max(2, ::GetSystemMetrics(SM_CYDRAG));
  // GetAsyncKeyState reads the physical buttons, while the mouse messages follow the user's swap
  // setting.
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  BOOL started = FALSE, drop = FALSE;
  for (;;) {
    if (::GetCapture() != hwnd) break;
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The button went up where this loop did not see it (or was never
      // down, for a click made by a message): the drag ends there.
      if (!(::GetAsyncKeyState(button) & 0x8000)) {
        CPoint pt;
        ::GetCursorPos(&pt);
        // Brings m_target up to the pointer's last position before the drop uses it.
        if (started) Move(pt);
        drop = started;
        break;
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      // The wait ends after 100 ms even without input, so the capture and the button are checked
      // again.
      continue;
    }
    // The quit message is posted again for the outer message loop, and the drag counts as
    // cancelled.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      // msg.pt is in screen coordinates, whichever window the message was for.
      CPoint pt(msg.pt);
      if (!started && (abs(pt.x - m_start.x) > dx || abs(pt.y - m_start.y) > dy)) {
        started = TRUE;
        Begin();
      }
      if (started) Move(pt);
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      if (started) Move(CPoint(msg.pt));
      drop = started;
      break;
    }
    if (msg.message == WM_RBUTTONDOWN) break;
    // Keys are swallowed during the drag, so that no shortcut or control acts on them; Esc ends it
    // with drop still FALSE.
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // What the loop dispatched may have closed the pane or the frame it was in.
  m_pane = m_manager->FindPane(id);
  // Another window may have taken the capture meanwhile, and it must keep it.
  if (::GetCapture() == hwnd) ::ReleaseCapture();
  // Comes before the test of m_pane, because the guides have to go even when the pane has. It also
  // precedes Drop: an inverted frame can only be erased while the pixels under it are unchanged.
  if (started) End();
  if (!m_pane) return FALSE;
  if (!drop) {
    // Cancelled: a floating frame that followed the pointer goes back.
    if (m_live && m_pane->GetMiniWnd() && m_pane->GetMiniWnd()->m_hWnd)
      ::SetWindowPos(m_pane->GetMiniWnd()->m_hWnd, nullptr, m_miniRect.left, m_miniRect.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return FALSE;
  }
  m_manager->Drop(m_pane, m_target);
  return TRUE;
}

void CTkPaneDragger::Begin() {
  // Without guides nothing is ever shown to hit, so every target is a floating one.
  if (!m_manager->GetOptions().bStickers) return;
  static const LPCWSTR names[] = {L"Frame Left", L"Frame Top", L"Frame Right", L"Frame Bottom"};
  CRect dock = m_manager->DockAreaOnScreen();
  CPoint m = dock.CenterPoint();
  for (int i = 0; i < 4; ++i) {
    CRect r;
    switch (m_frame[i].side) {
      // Each guide lies 8 pixels inside its edge, centred along it: in a dock area of 800 by 600
      // at the origin the left one is (8,285,38,315).
      case TK_DOCK_LEFT: r = CRect(dock.left + 8, m.y - kSticker / 2, dock.left + 8 + kSticker, m.y + kSticker / 2); break;
      case TK_DOCK_RIGHT: r = CRect(dock.right - 8 - kSticker, m.y - kSticker / 2, dock.right - 8, m.y + kSticker / 2); break;
      case TK_DOCK_TOP: r = CRect(m.x - kSticker / 2, dock.top + 8, m.x + kSticker / 2, dock.top + 8 + kSticker); break;
      default: r = CRect(m.x - kSticker / 2, dock.bottom - 8 - kSticker, m.x + kSticker / 2, dock.bottom - 8); break;
    }
    m_frame[i].Show(m_manager->GetSite(), r, names[i]);
  }
}

// Used for drops and cancels alike; windows that were never made are skipped.
void CTkPaneDragger::End() {
  for (CTkSticker& s : m_frame) s.Hide();
  for (CTkSticker& s : m_cross) s.Hide();
  m_preview.Hide();
  for (CTkSticker& s : m_frame)
    if (s.m_hWnd) s.DestroyWindow();
  for (CTkSticker& s : m_cross)
    if (s.m_hWnd) s.DestroyWindow();
  if (m_preview.m_hWnd) m_preview.DestroyWindow();
}

CRect CTkPaneDragger::CellOnScreen(CTkDockingPane* pane) const {
  // The pane's rectangle is in the site's client coordinates, while guides and previews are placed
  // on the screen.
  CRect r = pane->GetRect();
  CWnd* site = m_manager->GetSite();
  ::MapWindowPoints(site->m_hWnd, nullptr, (LPPOINT)&r, 2);
  // A tab group's cell takes its tab strip too.
  CTkDockingPane* group[2];
  if (m_manager->GetTabGroup(pane, group, 2) > 1) r.bottom += tkdock::kTabHeight;
  return r;
}

// The cross of guides sits on the docked pane under the pointer (not on
// the dragged pane's own cell when it is alone there).
void CTkPaneDragger::PlaceCross(CPoint pt) {
  // The cross stays while the pointer is on one of its guides. They reach 49 pixels from the
  // centre (a step of 34 plus half a guide), so over a small pane they cover its neighbours, and
  // the cross would otherwise jump away from the pointer.
  for (const CTkSticker& s : m_cross)
    if (s.shown && s.rect.PtInRect(pt)) return;
  CWnd* site = m_manager->GetSite();
  CPoint client = pt;
  site->ScreenToClient(&client);
  TkPaneNode* leaf = m_manager->LeafAt(m_manager->m_pRoot, client);
  CTkDockingPane* under = leaf ? leaf->Shown() : nullptr;
  if (under == m_pane && leaf->Docked().size() < 2) under = nullptr;
  // Still the same pane: the cross is already in place, or there is none to show.
  if (under == m_crossPane) return;
  m_crossPane = under;
  for (CTkSticker& s : m_cross) s.Hide();
  if (!under) return;
  CPoint m = CellOnScreen(under).CenterPoint();
  const int h = kSticker / 2, step = kSticker + kGap;
  static const LPCWSTR names[] = {L"Pane Left", L"Pane Top", L"Pane Right", L"Pane Bottom", L"Pane Centre"};
  const CPoint offsets[] = {{-step, 0}, {0, -step}, {step, 0}, {0, step}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    CPoint c = m + offsets[i];
    m_cross[i].Show(site, CRect(c.x - h, c.y - h, c.x + h, c.y + h), names[i]);
  }
}

// The width or height the pane would like when docked at a frame side: what it had at the start,
// at least 60.
int CTkPaneDragger::Extent(BOOL vertical) const {
  return std::max(60, vertical ? m_paneRect.Width() : m_paneRect.Height());
}

// The last floating size is used unless it is below 80 by 60, then the size at the start of the
// drag. Either is brought into 180 to 600 by 150 to 500, so a docked pane of 250 by 700 floats as
// 250 by 500.
CRect CTkPaneDragger::FloatRect(CPoint pt) const {
  CSize size = m_pane->GetFloatingRect().Size();
  if (size.cx < 80 || size.cy < 60) size = m_paneRect.Size();
  size.cx = std::min(600L, std::max(180L, size.cx));
  size.cy = std::min(500L, std::max(150L, size.cy));
  // The pointer holds the new frame by its caption (a tab's drag starts low in its cell).
  CPoint grab(std::min(m_grab.x, size.cx - 30), std::min(m_grab.y, 10L));
  // The limits on grab keep the pointer on the frame: a wide pane grabbed 700 pixels in and cut to
  // 600 is held at 570.
  CPoint at = pt - grab;
  return CRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
}

// Finds the target for a screen point. The cross is asked before the frame's guides and wins where
// they overlap; off every guide the pane floats.
TkDropTarget CTkPaneDragger::Hit(CPoint pt) {
  TkDropTarget t;
  for (const CTkSticker& s : m_cross)
    if (s.shown && s.rect.PtInRect(pt) && m_crossPane) {
      CRect cell = CellOnScreen(m_crossPane);
      t.nKind = s.kind;
      t.nSide = s.side;
      t.pPane = m_crossPane;
      // A tab drop previews the whole cell, a side drop half of it: 200 pixels of a cell 400 wide.
      t.rcPreview = s.kind == TK_DROP_TAB ? cell
                                          : SidePart(cell, s.side, (IsVertical(s.side) ? cell.Width() : cell.Height()) / 2);
      return t;
    }
  for (const CTkSticker& s : m_frame)
    if (s.shown && s.rect.PtInRect(pt)) {
      CRect dock = m_manager->DockAreaOnScreen();
      int extent = IsVertical(s.side) ? dock.Width() : dock.Height();
      t.nKind = TK_DROP_FRAME_SIDE;
      t.nSide = s.side;
      // The pane keeps its extent but takes at most half the dock area: 500 wide in an area of 800
      // gives 400.
      t.rcPreview = SidePart(dock, s.side, std::min(Extent(IsVertical(s.side)), extent / 2));
      return t;
    }
  t.nKind = TK_DROP_FLOAT;
  t.rcPreview = FloatRect(pt);
  return t;
}

// The cross is placed before Hit, which tests the guides where they are now.
void CTkPaneDragger::Move(CPoint pt) {
  if (m_manager->GetOptions().bStickers) PlaceCross(pt);
  m_target = Hit(pt);
  for (CTkSticker& s : m_frame) s.SetHot(s.shown && s.rect.PtInRect(pt));
  for (CTkSticker& s : m_cross) s.SetHot(s.shown && s.rect.PtInRect(pt));
  CXTPDockingPaneMiniWnd* mini = m_pane->GetMiniWnd();
  if (m_target.nKind == TK_DROP_FLOAT && m_pane->IsFloating() && mini && mini->m_hWnd &&
      m_manager->GetOptions().bShowContentsWhileDragging) {
    // A floating pane moves itself while it would stay floating.
    m_live = TRUE;
    // Clears a preview left from a guide the pointer has just come off.
    m_preview.Hide();
    // Only the corner is used; the frame keeps its real size, whatever limits FloatRect put on the
    // preview.
    const CRect& r = m_target.rcPreview;
    ::SetWindowPos(mini->m_hWnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  m_preview.Show(m_manager->GetSite(), m_target.rcPreview, m_manager->GetOptions().bTranslucentPreview);
  // The guides stay above the preview.
  for (CTkSticker& s : m_frame)
    if (s.shown) ::SetWindowPos(s.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (CTkSticker& s : m_cross)
    if (s.shown) ::SetWindowPos(s.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------

BOOL CXTPDockingPaneManager::TrackCaption(CTkDockingPane* pane, CPoint start) {
  // The dragger reads the window's rectangle and captures the mouse with it, so a pane without a
  // window cannot be dragged.
  if (!pane || !m_pSite || !pane->m_wnd.m_hWnd) return FALSE;
  CTkPaneDragger drag(this, pane, start);
  return drag.Run();
}

// Carries out what the preview showed: its width, or its height for top and bottom, becomes the
// docked size, and a floating pane gets the whole rectangle. A null pane passed to DockPane stands
// for the frame's side.
void CXTPDockingPaneManager::Drop(CTkDockingPane* pane, const TkDropTarget& target) {
  if (!pane) return;
  const CRect& r = target.rcPreview;
  switch (target.nKind) {
    case TK_DROP_FRAME_SIDE:
    case TK_DROP_PANE_SIDE:
      DockPane(pane, target.nSide, target.nKind == TK_DROP_PANE_SIDE ? target.pPane : nullptr,
               IsVertical(target.nSide) ? r.Width() : r.Height());
      break;
    case TK_DROP_TAB:
      AttachToTabs(pane, target.pPane);
      break;
    default:
      FloatPane(pane, r);
      break;
  }
}

CRect CXTPDockingPaneManager::DockAreaOnScreen() const {
  CRect r = m_rcDock;
  // The two corners are mapped as points; without a site the rectangle comes back unmapped.
  if (m_pSite) ::MapWindowPoints(m_pSite->m_hWnd, nullptr, (LPPOINT)&r, 2);
  return r;
}
