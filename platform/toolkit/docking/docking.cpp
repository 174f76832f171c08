// Docking panes: a split tree over the frame's centre. Every pane that was
// created keeps its leaf; a pane that is not docked takes no room, so a
// closed pane comes back in the cell it left.
#include "dockint.h"
#include <tk/commandbars.h>
#include "../commandbars/cbint.h"
#include <algorithm>
#include <windowsx.h>
#include <wchar.h>

namespace {

// LayoutNode and OnSplitterMoved share these limits. A split beside the centre needs 24 + 4 + 50 =
// 78 pixels to honour them all; with less room, both parts shrink.
const int kSplitter = 4;     // width of a splitter bar
const int kMinCell = 24;     // no cell goes below this
const int kMinCentre = 50;   // the centre keeps at least this
// Posted rather than called, so the raising happens after the click or activation in progress has
// been dealt with.
const UINT kRaiseFloating = WM_APP + 0x41;  // a pane wnd raises the floating frames

}  // namespace

// Keeps the group's order, which becomes the order of the tabs. Panes that float, hide or are
// closed stay in the group but are left out here.
std::vector<CTkDockingPane*> TkPaneNode::Docked() const {
  std::vector<CTkDockingPane*> out;
  for (CTkDockingPane* p : group)
    if (p->GetState() == TK_PANE_DOCKED) out.push_back(p);
  return out;
}

CTkDockingPane* TkPaneNode::Shown() const {
  // Membership is tested before the state is read. When the selected pane is not docked the first
  // docked one stands in for it, but selected stays as it is, so that pane is in front again once
  // it docks.
  if (selected && Holds(selected) && selected->GetState() == TK_PANE_DOCKED) return selected;
  for (CTkDockingPane* p : group)
    if (p->GetState() == TK_PANE_DOCKED) return p;
  return nullptr;
}

namespace {

// Tells whether a part needs room: the centre does even when empty, a leaf only with a docked
// pane, a split when either part does.
BOOL Visible(const TkPaneNode* n) {
  if (!n) return FALSE;
  if (n->kind == TkPaneNode::Centre) return TRUE;
  if (n->kind == TkPaneNode::Leaf) return n->Shown() != nullptr;
  return Visible(n->first) || Visible(n->second);
}

// The part with the centre gets the larger minimum, and its place in a split tells on which side a
// pane beside it lies.
BOOL HasCentre(const TkPaneNode* n) {
  if (!n) return FALSE;
  if (n->kind == TkPaneNode::Centre) return TRUE;
  return n->kind == TkPaneNode::Split && (HasCentre(n->first) || HasCentre(n->second));
}

// The bar between the two parts of a split; dragging it resizes the first part.
class CTkPaneSplitter : public CWnd {
 public:
  CXTPDockingPaneManager* manager = nullptr;
  // Borrowed from the tree and set again at each layout: the bars are handed out in tree order, so
  // one window may serve another split after a change.
  TkPaneNode* node = nullptr;
  BOOL dragging = FALSE;
  CPoint grab{0, 0};
  int grabSize = 0;

  // Where the message says the mouse was, on the screen (the pointer may
  // have moved on since).
  CPoint ScreenPoint(LPARAM lParam) {
    // The bar moves under the mouse during a drag, so client coordinates would shift with it;
    // screen coordinates stay comparable with grab.
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ClientToScreen(&pt);
    return pt;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, node && node->Vertical() ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
      case WM_LBUTTONDOWN:
        if (!node) break;
        dragging = TRUE;
        grab = ScreenPoint(lParam);
        // The drag is measured from this starting size, not from the previous move, so movement
        // cut off at a limit does not add up.
        grabSize = node->size;
        SetCapture();
        return 0;
      case WM_MOUSEMOVE:
        if (dragging && node) {
          CPoint pt = ScreenPoint(lParam);
          int delta = node->Vertical() ? pt.x - grab.x : pt.y - grab.y;
          // At the right and bottom the first part lies beyond the bar, so moving towards it makes
          // it smaller: size 200 and 30 pixels to the right give 170.
          if (node->side == TK_DOCK_RIGHT || node->side == TK_DOCK_BOTTOM) delta = -delta;
          manager->OnSplitterMoved(node, grabSize + delta);
        }
        return 0;
      case WM_LBUTTONUP:
        // Releasing sends WM_CAPTURECHANGED, which clears dragging; losing the capture in another
        // way ends the drag along the same path.
        if (dragging) ::ReleaseCapture();
        return 0;
      case WM_CAPTURECHANGED:
        dragging = FALSE;
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Without CS_DBLCLKS the pane windows would get no WM_LBUTTONDBLCLK. AfxRegisterWndClass returns
// the same class for the same arguments, so repeated calls cost no new class.
LPCWSTR PaneClass() {
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
}

}  // namespace

// ---------------------------------------------------------------------------
// The pane window

IMPLEMENT_DYNAMIC(CTkPaneWnd, CWnd)

CTkPaneWnd::CTkPaneWnd() = default;
CTkPaneWnd::~CTkPaneWnd() {
  // Done here, while the object is still a CTkPaneWnd, so the messages of the destruction still
  // reach its own WindowProc.
  if (m_hWnd) DestroyWindow();
}

int CTkPaneWnd::CaptionHeight() {
  // The title font plus 6, never under 18: a font 13 high gives 19.
  return std::max(18, tkcb::GuiFontHeight(m_hWnd) + 6);
}

CRect CTkPaneWnd::GetCaptionRect() {
  CRect r;
  GetClientRect(&r);
  // In a window lower than its caption, the caption ends at the window's edge.
  r.bottom = std::min(r.bottom, r.top + CaptionHeight());
  return r;
}

CRect CTkPaneWnd::GetCloseRect() {
  CRect c = GetCaptionRect();
  // A square with 2 pixels around it: a caption 19 high gives a button of 15, from right - 17 to
  // right - 2.
  int s = c.Height() - 4;
  return CRect(c.right - s - 2, c.top + 2, c.right - 2, c.top + 2 + s);
}

CRect CTkPaneWnd::GetPinRect() {
  // A floating pane has no pin. The empty rectangle does for both uses: no point lies in it, and
  // Paint takes it as the sign to draw nothing.
  if (!m_pPane || m_pPane->IsFloating()) return CRect(0, 0, 0, 0);
  CRect close = GetCloseRect();
  // As large as the close button, with 2 pixels between them.
  return CRect(close.left - close.Width() - 2, close.top, close.left - 2, close.bottom);
}

CRect CTkPaneWnd::GetChildRect() {
  CRect r;
  GetClientRect(&r);
  // Everything under the caption; in a very low window the height becomes 0 rather than negative.
  r.top = std::min(r.bottom, r.top + CaptionHeight());
  return r;
}

namespace {

// A pin: upright while the pane is docked, lying while it hides.
void DrawPin(CDC* dc, CRect box, COLORREF color, BOOL lying) {
  CPen pen(PS_SOLID, 1, color);
  CPen* old = dc->SelectObject(&pen);
  CPoint c = box.CenterPoint();
  if (lying) {
    dc->MoveTo(box.left + 2, c.y);
    dc->LineTo(c.x - 1, c.y);
    dc->MoveTo(c.x - 1, c.y - 3);
    // The end point of LineTo is not painted, so this bar runs from 3 above the middle to 3 below
    // it. The other end points here are one further for the same reason.
    dc->LineTo(c.x - 1, c.y + 4);
    CRect head(c.x, c.y - 2, box.right - 2, c.y + 3);
    dc->FrameRect(&head, CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
    dc->MoveTo(c.x, c.y + 1);
    dc->LineTo(box.right - 2, c.y + 1);
  } else {
    CRect head(c.x - 2, box.top + 2, c.x + 3, c.y);
    dc->MoveTo(head.left, head.top);
    dc->LineTo(head.left, head.bottom);
    dc->LineTo(head.right - 1, head.bottom);
    dc->LineTo(head.right - 1, head.top);
    dc->LineTo(head.left, head.top);
    // A second line next to the right edge makes that side of the head look thicker.
    dc->MoveTo(head.right - 2, head.top);
    dc->LineTo(head.right - 2, head.bottom);
    dc->MoveTo(c.x - 3, c.y);
    dc->LineTo(c.x + 4, c.y);
    dc->MoveTo(c.x, c.y);
    dc->LineTo(c.x, box.bottom - 2);
  }
  dc->SelectObject(old);
}

}  // namespace

// Paints the caption alone; the attached child window covers the area below.
void CTkPaneWnd::Paint(CDC* dc) {
  CRect c = GetCaptionRect();
  BOOL active = m_pPane && m_pPane->GetManager()->GetActivePane() == m_pPane;
  COLORREF back = ::GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE);
  COLORREF text = ::GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT);
  dc->FillSolidRect(&c, back);
  CRect line(c.left, c.bottom - 1, c.right, c.bottom);
  dc->FillSolidRect(&line, ::GetSysColor(COLOR_BTNSHADOW));
  int x = c.left + 3;
  // The title moves right by 19, the icon's 16 and a gap of 3, only when Draw reports that there
  // was an icon.
  if (m_pPane && m_pPane->GetManager()->GetImageManager()->Draw(dc, m_pPane->GetID(),
                                                                CPoint(x, c.top + (c.Height() - 16) / 2)))
    x += 19;
  CFont* oldFont = dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(text);
  CRect close = GetCloseRect(), pin = GetPinRect();
  // The title ends 2 pixels before the leftmost button, the pin if there is one, and leaves the
  // shadow line at the bottom free.
  CRect t(x, c.top, (pin.IsRectEmpty() ? close.left : pin.left) - 2, c.bottom - 1);
  if (m_pPane) dc->DrawText(m_pPane->GetTitle(), &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc->SelectObject(oldFont);
  tkcb::DrawCross(dc, close, text);
  // A pin rectangle with any area implies a pane, since GetPinRect returns an empty one without
  // it; m_pPane needs no test of its own here.
  if (!pin.IsRectEmpty()) DrawPin(dc, pin, text, m_pPane->IsHidden());
}

LRESULT CTkPaneWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Unpacked for all messages, but a position only for those of the mouse.
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      Paint(CDC::FromHandle(hdc));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE:
      if (m_pPane && m_pPane->GetChild()) {
        // The child always fills the area under the caption; Attach uses the same rectangle when
        // the child first comes in.
        CRect r = GetChildRect();
        ::SetWindowPos(m_pPane->GetChild()->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
      }
      Invalidate(FALSE);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (!m_pPane) break;
      if (message == WM_LBUTTONDOWN && GetCloseRect().PtInRect(pt)) {
        // The press only arms the button. The action follows on release, so the user can still
        // slide off it and let go.
        m_bClosePressed = TRUE;
        SetCapture();
        return 0;
      }
      if (message == WM_LBUTTONDOWN && GetPinRect().PtInRect(pt)) {
        m_bPinPressed = TRUE;
        SetCapture();
        return 0;
      }
    {
      CXTPDockingPaneManager* manager = m_pPane->GetManager();
      // Activation comes first, so that a pane being dragged is already the active one.
      manager->OnPaneClicked(m_pPane);
      // A pane that has slid out from its strip is activated by this click but cannot be dragged.
      if (message == WM_LBUTTONDOWN && m_pPane && GetCaptionRect().PtInRect(pt) &&
          (m_pPane->GetState() == TK_PANE_DOCKED || m_pPane->IsFloating())) {
        CPoint screen = pt;
        ClientToScreen(&screen);
        manager->TrackCaption(m_pPane, screen);
      }
      // The click brought the main frame to the top: the floating frames go back above it.
      manager->KeepFloatingAbove();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (m_pPane && m_pPane->IsFloating() && GetCaptionRect().PtInRect(pt) && !GetCloseRect().PtInRect(pt)) {
        m_pPane->GetManager()->DockBack(m_pPane);
        return 0;
      }
      // With CS_DBLCLKS the second of two quick presses arrives as a double click. Treated as a
      // plain press, it still arms the close button or the pin.
      return WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    case WM_LBUTTONUP:
      if (m_bClosePressed || m_bPinPressed) {
        // Copied because the lines below reset both flags, directly and through WM_CAPTURECHANGED.
        // The action comes last, as it may hide or move this window.
        BOOL close = m_bClosePressed;
        m_bClosePressed = m_bPinPressed = FALSE;
        ::ReleaseCapture();
        if (m_pPane && close && GetCloseRect().PtInRect(pt)) m_pPane->GetManager()->OnCloseButton(m_pPane);
        else if (m_pPane && !close && GetPinRect().PtInRect(pt)) m_pPane->GetManager()->TogglePin(m_pPane);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away by another window disarms the button, so a later release does nothing.
      m_bClosePressed = m_bPinPressed = FALSE;
      break;
    // A click inside the attached child does not come here as a mouse message; this notification
    // is how it still makes the pane active.
    case WM_PARENTNOTIFY: {
      UINT what = LOWORD(wParam);
      if (m_pPane && (what == WM_LBUTTONDOWN || what == WM_RBUTTONDOWN || what == WM_MBUTTONDOWN)) {
        m_pPane->GetManager()->OnPaneClicked(m_pPane);
        // Raised once the child has had its click.
        PostMessage(kRaiseFloating, 0, 0);
      }
      break;
    }
    case kRaiseFloating:
      if (m_pPane) m_pPane->GetManager()->KeepFloatingAbove();
      return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The floating frame

IMPLEMENT_DYNAMIC(CXTPDockingPaneMiniWnd, CWnd)

CXTPDockingPaneMiniWnd::CXTPDockingPaneMiniWnd(CTkDockingPane* pane) : m_pPane(pane) {}

CXTPDockingPaneMiniWnd::~CXTPDockingPaneMiniWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CXTPDockingPaneMiniWnd::Make(CWnd* owner, const CRect& rect) {
  // An owned popup stays above its owner yet can lie outside it. It is made without WS_VISIBLE,
  // since Place sizes it and decides whether it may be shown.
  return CreateEx(WS_EX_TOOLWINDOW, tkdock::NamedClass(L"CXTPDockingPaneMiniWnd", CS_DBLCLKS),
                  m_pPane->GetTitle(), WS_POPUP | WS_THICKFRAME | WS_CLIPCHILDREN, rect, owner, 0);
}

LRESULT CXTPDockingPaneMiniWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The frame is kept after the pane has docked elsewhere. It then still gets WM_SIZE, but the
      // pane's window is no longer its child and must not be resized.
      if (m_pPane && ::GetParent(m_pPane->m_wnd.m_hWnd) == m_hWnd) {
        CRect r;
        GetClientRect(&r);
        m_pPane->m_wnd.SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case WM_EXITSIZEMOVE:
      // Sent once, at the end of a move or resize, so the stored rectangle is not rewritten at
      // each step.
      if (m_pPane) m_pPane->GetManager()->OnFloatingMoved(m_pPane);
      break;
    case WM_CLOSE:
      // Returning 0 keeps the default handling from destroying the window: Place hides it and uses
      // it again when the pane next floats.
      if (m_pPane) m_pPane->GetManager()->ClosePane(m_pPane->GetID());
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // Wine may leave an owned popup it activated below its owner.
      if (LOWORD(wParam) != WA_INACTIVE) PostMessage(kRaiseFloating, 0, 0);
      break;
    case kRaiseFloating:
      if (m_pPane) m_pPane->GetManager()->KeepFloatingAbove();
      return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Panes

CTkDockingPane::CTkDockingPane(CXTPDockingPaneManager* manager, UINT id) : m_pManager(manager), m_nID(id) {
  m_wnd.m_pPane = this;
}

CTkDockingPane::~CTkDockingPane() {
  // Cleared first, so messages sent while the window is destroyed find no pane. The pane's window
  // goes before the floating frame, which may be its parent.
  m_wnd.m_pPane = nullptr;
  if (m_wnd.m_hWnd) m_wnd.DestroyWindow();
  delete m_pMini;
}

void CTkDockingPane::SetTitle(LPCWSTR title) {
  // A null title counts as empty. The pane's window draws its caption itself, so a new window text
  // alone would not show.
  m_strTitle = title ? title : L"";
  if (m_wnd.m_hWnd) {
    m_wnd.SetWindowText(m_strTitle);
    m_wnd.Invalidate(FALSE);
  }
  if (m_pMini && m_pMini->m_hWnd) m_pMini->SetWindowText(m_strTitle);
}

CWnd* CTkDockingPane::GetChild() const {
  // The handle is kept instead of a CWnd pointer, since the window's owner may destroy it at any
  // time; a dead handle simply counts as no child.
  return m_hChild && ::IsWindow(m_hChild) ? CWnd::FromHandle(m_hChild) : nullptr;
}

void CTkDockingPane::Attach(CWnd* window) {
  if (!window || !window->m_hWnd || !m_wnd.m_hWnd) return;
  // The earlier child is hidden, not destroyed; its owner may still use it.
  if (m_hChild && m_hChild != window->m_hWnd && ::IsWindow(m_hChild)) ::ShowWindow(m_hChild, SW_HIDE);
  m_hChild = window->m_hWnd;
  // Windows wants WS_CHILD set before a top-level window gets a parent. The popup, caption and
  // border styles go, as the pane provides its own caption.
  window->ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_CHILD);
  window->SetParent(&m_wnd);
  CRect r = m_wnd.GetChildRect();
  ::SetWindowPos(m_hChild, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

CWnd* CTkDockingPane::Detach() {
  CWnd* child = GetChild();
  m_hChild = nullptr;
  if (child) {
    child->ShowWindow(SW_HIDE);
    // Given to the frame, so that the window outlives the pane's window, which would otherwise
    // take its children along when destroyed.
    if (m_pManager->GetSite()) child->SetParent(m_pManager->GetSite());
  }
  return child;
}

void CTkDockingPane::Select() { m_pManager->ShowPane(m_nID, TRUE); }

CRect CTkDockingPane::GetRect() const {
  // Reads the window's own WS_VISIBLE bit, not IsWindowVisible, so a frame not shown yet does not
  // make the result empty. A docked pane behind another tab has no rectangle.
  if (m_nState != TK_PANE_DOCKED || !m_wnd.m_hWnd || !m_pManager->GetSite() ||
      !(::GetWindowLongW(m_wnd.m_hWnd, GWL_STYLE) & WS_VISIBLE))
    return CRect(0, 0, 0, 0);
  CRect r;
  ::GetWindowRect(m_wnd.m_hWnd, &r);
  ::MapWindowPoints(nullptr, m_pManager->GetSite()->m_hWnd, (LPPOINT)&r, 2);
  return r;
}

// ---------------------------------------------------------------------------
// The manager

IMPLEMENT_DYNAMIC(CXTPDockingPaneManager, CCmdTarget)

namespace {

// The managers of this thread whose frames are watched for the focus moving
// into them, and the hook that watches (set while there is one).
struct TkFocusWatch {
  HHOOK hook = nullptr;
  std::vector<CXTPDockingPaneManager*> managers;
};
// The hook watches a single thread, so each thread that has docking frames keeps a list of its own
// and no lock is needed.
thread_local TkFocusWatch g_focusWatch;

LRESULT CALLBACK FocusWatchProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* msg = (const CWPRETSTRUCT*)lParam;
    if (msg->message == WM_SETFOCUS) {
      // A copy, because the calls below can lead to a manager being added or removed while the
      // loop runs. This kind of hook is called after the window has handled the message.
      const std::vector<CXTPDockingPaneManager*> managers = g_focusWatch.managers;
      for (CXTPDockingPaneManager* manager : managers) manager->OnFocusMoved(msg->hwnd);
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void WatchFocus(CXTPDockingPaneManager* manager) {
  auto& managers = g_focusWatch.managers;
  // Listed once however often InstallDockingPanes is called, so each focus change is reported
  // once.
  if (std::find(managers.begin(), managers.end(), manager) != managers.end()) return;
  managers.push_back(manager);
  if (!g_focusWatch.hook)
    g_focusWatch.hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, FocusWatchProc, nullptr, ::GetCurrentThreadId());
}

void UnwatchFocus(CXTPDockingPaneManager* manager) {
  auto& managers = g_focusWatch.managers;
  managers.erase(std::remove(managers.begin(), managers.end(), manager), managers.end());
  if (managers.empty() && g_focusWatch.hook) {
    ::UnhookWindowsHookEx(g_focusWatch.hook);
    g_focusWatch.hook = nullptr;
  }
}

}  // namespace

CXTPDockingPaneManager::CXTPDockingPaneManager() = default;

CXTPDockingPaneManager::~CXTPDockingPaneManager() {
  // First, so focus changes caused by destroying the windows below no longer reach this manager.
  UnwatchFocus(this);
  if (m_hRaiseMark && ::IsWindow(m_hRaiseMark)) ::DestroyWindow(m_hRaiseMark);
  // The frame's pointer is cleared only while it still names this manager; another one may have
  // been installed since.
  if (auto* frame = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, m_pSite))
    if (frame->GetDockingPaneManager() == this) frame->SetDockingPaneManager(nullptr);
  // The bars go before the panes they point to. The tree merely refers to panes, so m_panes is
  // what ends them.
  for (INT_PTR i = 0; i < m_splitters.GetSize(); ++i) delete m_splitters[i];
  for (INT_PTR i = 0; i < m_tabBars.GetSize(); ++i) delete m_tabBars[i];
  for (CWnd*& bar : m_autoHide) delete bar;
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) delete m_panes[i];
  delete m_pRoot;
}

void CXTPDockingPaneManager::OnFrameGone() {
  // For a frame that ends before its manager. With m_pSite null, Notify, RecalcLayout and Place do
  // nothing from then on.
  UnwatchFocus(this);
  if (m_hRaiseMark) ::DestroyWindow(m_hRaiseMark);
  m_hRaiseMark = nullptr;
  m_pSite = nullptr;
}

BOOL CXTPDockingPaneManager::InstallDockingPanes(CFrameWnd* frame) {
  auto* site = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, frame);
  if (!site || !site->m_hWnd) return FALSE;
  m_pSite = site;
  // A new node is the centre alone, the smallest valid tree. Installing again keeps the tree that
  // is there.
  if (!m_pRoot) m_pRoot = new TkPaneNode;
  site->SetDockingPaneManager(this);
  WatchFocus(this);
  return TRUE;
}

LRESULT CXTPDockingPaneManager::Notify(WPARAM code, LPARAM lParam) {
  // SendMessage returns after the frame's handler has run, and that handler may close, move or end
  // panes. Callers that go on with a pane therefore look it up again.
  return m_pSite && m_pSite->m_hWnd ? m_pSite->SendMessage(TKWM_DOCKINGPANE_NOTIFY, code, lParam) : 0;
}

void CXTPDockingPaneManager::RecalcLayout() {
  if (m_pSite && m_pSite->m_hWnd) m_pSite->RecalcLayout();
}

CTkDockingPane* CXTPDockingPaneManager::FindPane(UINT id) const {
  // CreatePane refuses an id already in use, so at most one pane matches.
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    if (m_panes[i]->GetID() == id) return m_panes[i];
  return nullptr;
}

CTkDockingPane* CXTPDockingPaneManager::GetPaneAt(int index) const {
  return index >= 0 && index < GetPaneCount() ? m_panes[index] : nullptr;
}

TkPaneNode* CXTPDockingPaneManager::FindLeaf(TkPaneNode* node, UINT id) const {
  if (!node) return nullptr;
  // Finds the cell whatever the pane's state, since closed, hidden and floating panes keep theirs.
  if (node->kind == TkPaneNode::Leaf) {
    for (CTkDockingPane* p : node->group)
      if (p->GetID() == id) return node;
    return nullptr;
  }
  if (node->kind != TkPaneNode::Split) return nullptr;
  TkPaneNode* found = FindLeaf(node->first, id);
  return found ? found : FindLeaf(node->second, id);
}

void CXTPDockingPaneManager::Insert(TkPaneNode*& root, CTkDockingPane* pane, int side, int size, UINT neighbour) {
  auto* leaf = new TkPaneNode;
  leaf->kind = TkPaneNode::Leaf;
  leaf->group.push_back(pane);
  leaf->selected = pane;
  // An id of 0 means no neighbour; one whose cell is not in the tree is treated the same way and
  // the pane goes to the outer edge.
  TkPaneNode* target = neighbour ? FindLeaf(root, neighbour) : nullptr;
  if (target) {
    // The neighbour's cell splits: the leaf turns into a split in place.
    auto* old = new TkPaneNode;
    old->kind = TkPaneNode::Leaf;
    // The neighbour's whole tab group moves into the second part. The node itself stays at its
    // address, so the link from its parent needs no change.
    old->group.swap(target->group);
    old->selected = target->selected;
    target->kind = TkPaneNode::Split;
    target->selected = nullptr;
    target->side = side;
    target->size = size;
    target->first = leaf;
    target->second = old;
    return;
  }
  // The new split wraps the whole tree, so the latest pane lies outermost: a pane at the left and
  // then one at the bottom give a bottom pane across the full width.
  auto* split = new TkPaneNode;
  split->kind = TkPaneNode::Split;
  split->side = side;
  split->size = size;
  split->first = leaf;
  split->second = root;
  root = split;
}

CTkDockingPane* CXTPDockingPaneManager::CreatePane(UINT id, CRect rc, int dock, CTkDockingPane* neighbour) {
  // Refuses a call before InstallDockingPanes, an id in use, a side out of range, and a neighbour
  // that belongs to another manager.
  if (!m_pSite || FindPane(id) || dock < TK_DOCK_LEFT || dock > TK_DOCK_BOTTOM) return nullptr;
  if (neighbour && neighbour->GetManager() != this) return nullptr;
  auto* pane = new CTkDockingPane(this, id);
  pane->m_strTitle = tkcb::TitleText(id);
  // Starts hidden and without size; the layout gives the window its place and shows it.
  if (!pane->m_wnd.CreateEx(0, PaneClass(), pane->m_strTitle, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                            CRect(0, 0, 0, 0), m_pSite, 0)) {
    delete pane;
    return nullptr;
  }
  // Only the extent away from the side counts: 200 by 150 gives 200 at the left and 150 at the
  // top.
  int size = (dock == TK_DOCK_LEFT || dock == TK_DOCK_RIGHT) ? rc.Width() : rc.Height();
  // Remembered for when the pane needs a new cell, in DockBack, AttachToTabs or SetLayoutText. The
  // neighbour is kept by id, so its end leaves no dangling pointer.
  pane->m_nInitSide = dock;
  pane->m_nInitSize = std::max(kMinCell, size);
  pane->m_nInitNeighbour = neighbour ? neighbour->GetID() : 0;
  m_panes.Add(pane);
  Insert(m_pRoot, pane, dock, pane->m_nInitSize, pane->m_nInitNeighbour);
  RecalcLayout();
  return pane;
}

// Puts the pane's window where its state says: in the frame (docked, or
// hidden and slid out), in its floating frame, or nowhere.
void CXTPDockingPaneManager::Place(CTkDockingPane* pane) {
  if (!pane->m_wnd.m_hWnd || !m_pSite) return;
  HWND wnd = pane->m_wnd.m_hWnd;
  if (pane->m_nState == TK_PANE_FLOATING) {
    // Made the first time the pane floats; later only hidden and shown.
    if (!pane->m_pMini) pane->m_pMini = new CXTPDockingPaneMiniWnd(pane);
    if (!pane->m_pMini->m_hWnd && !pane->m_pMini->Make(m_pSite, pane->m_rectFloating)) {
      // No floating frame: the pane docks instead of vanishing.
      pane->m_nState = TK_PANE_DOCKED;
      // Ends after one step, since the state is no longer floating.
      Place(pane);
      return;
    }
    if (::GetParent(wnd) != pane->m_pMini->m_hWnd) ::SetParent(wnd, pane->m_pMini->m_hWnd);
    // An owned popup shown while its owner is hidden would end below it.
    const CRect& f = pane->m_rectFloating;
    // Under a hidden owner the frame is only placed; KeepFloatingAbove shows it later.
    UINT show = m_pSite->IsWindowVisible() ? SWP_SHOWWINDOW : 0;
    ::SetWindowPos(pane->m_pMini->m_hWnd, HWND_TOP, f.left, f.top, f.Width(), f.Height(), SWP_NOACTIVATE | show);
    CRect c;
    pane->m_pMini->GetClientRect(&c);
    ::SetWindowPos(wnd, nullptr, 0, 0, c.Width(), c.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pane->m_wnd.Invalidate(FALSE);
    return;
  }
  // The pane no longer floats. Its window is hidden before it changes parent, or it would flash at
  // its old coordinates inside the frame.
  if (pane->m_pMini && pane->m_pMini->m_hWnd) pane->m_pMini->ShowWindow(SW_HIDE);
  if (::GetParent(wnd) != m_pSite->m_hWnd) {
    ::ShowWindow(wnd, SW_HIDE);
    ::SetParent(wnd, m_pSite->m_hWnd);
  }
  // Docked panes are shown by LayoutNode, which knows which tab is in front; here the others are
  // hidden, except the one that has slid out.
  if (pane->m_nState != TK_PANE_DOCKED && pane != m_pSlid) ::ShowWindow(wnd, SW_HIDE);
  pane->m_wnd.Invalidate(FALSE);
}

void CXTPDockingPaneManager::ApplyStates() {
  // Callers set m_nState first, then call this, then RecalcLayout, and activate last. m_pSlid may
  // name a hidden pane only, so a pane that was just docked, floated or closed stops being the
  // slid one.
  if (m_pSlid && m_pSlid->m_nState != TK_PANE_HIDDEN) m_pSlid = nullptr;
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    CTkDockingPane* pane = m_panes[i];
    Place(pane);
    // A pane that is closed or hidden away cannot stay active; one that has slid out can.
    if (pane->m_nState != TK_PANE_DOCKED && pane->m_nState != TK_PANE_FLOATING && m_pActive == pane &&
        pane != m_pSlid)
      SetActivePane(nullptr);
  }
}

void CXTPDockingPaneManager::ShowPane(UINT id, BOOL activate) {
  CTkDockingPane* pane = FindPane(id);
  if (!pane) return;
  // Sent before anything becomes visible, so the frame can attach the pane's window in time.
  Notify(TKDPN_SHOWWINDOW, (LPARAM)pane);
  if (!FindPane(id)) return;  // the frame's handler may have ended it
  // A hidden pane comes out over the others and stays hidden by state; TogglePin is what docks it.
  if (pane->m_nState == TK_PANE_HIDDEN) {
    SlideOut(pane, activate);
    return;
  }
  // A closed pane returns the way it was last seen, floating or docked. A pane already docked or
  // floating keeps its state.
  if (pane->m_nState == TK_PANE_CLOSED) pane->m_nState = pane->m_bFloatOnShow ? TK_PANE_FLOATING : TK_PANE_DOCKED;
  if (TkPaneNode* leaf = FindLeaf(m_pRoot, id)) leaf->selected = pane;
  ApplyStates();
  RecalcLayout();
  if (activate) SetActivePane(pane);
}

void CXTPDockingPaneManager::ClosePane(UINT id) {
  CTkDockingPane* pane = FindPane(id);
  if (!pane || pane->m_nState == TK_PANE_CLOSED) return;
  pane->m_bFloatOnShow = pane->m_nState == TK_PANE_FLOATING;
  // While the state is still hidden: SlideIn hides the window and moves the focus away only then.
  if (pane == m_pSlid) SlideIn();
  pane->m_nState = TK_PANE_CLOSED;
  ApplyStates();
  RecalcLayout();
  // Last, so the frame hears of it when the new layout is already in place.
  Notify(TKDPN_CLOSED, (LPARAM)pane);
}

void CXTPDockingPaneManager::HidePane(UINT id) {
  CTkDockingPane* pane = FindPane(id);
  if (!pane) return;
  if (pane->m_nState == TK_PANE_HIDDEN) {
    // Hiding a hidden pane sends it back behind its tab if it is out.
    if (pane == m_pSlid) SlideIn();
    return;
  }
  if (pane->m_nState == TK_PANE_DOCKED) {
    // Taken while the pane is still docked, since GetRect is empty in other states.
    CRect r = pane->GetRect();
    int side = 0;
    pane->m_nState = TK_PANE_HIDDEN;  // the side comes from the tree, whatever the state
    side = GetAutoHideSide(pane);
    // The docked width or height becomes the slide size. A pane behind another tab has an empty
    // rectangle and keeps the size it had.
    if (!r.IsRectEmpty()) pane->m_nSlideSize = (side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT) ? r.Width() : r.Height();
  }
  pane->m_nState = TK_PANE_HIDDEN;
  ApplyStates();
  RecalcLayout();
}

BOOL CXTPDockingPaneManager::IsPaneClosed(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  return pane && pane->IsClosed();
}

BOOL CXTPDockingPaneManager::IsPaneHidden(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  return pane && pane->IsHidden();
}

BOOL CXTPDockingPaneManager::IsPaneVisible(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  // Means docked: a pane behind another tab of its group counts as visible as well, a floating one
  // does not.
  return pane && pane->GetState() == TK_PANE_DOCKED;
}

BOOL CXTPDockingPaneManager::IsPaneFloating(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  return pane && pane->IsFloating();
}

void CXTPDockingPaneManager::SetActivePane(CTkDockingPane* pane) {
  // Stops repeats. m_pActive is set before the focus moves, so a handler that comes back here with
  // the same pane ends at this line and the frame is told once.
  if (pane == m_pActive) return;
  CTkDockingPane* old = m_pActive;
  m_pActive = pane;
  if (old && old->m_wnd.m_hWnd) old->m_wnd.Invalidate(FALSE);
  // Clearing the active pane moves no focus and sends no notification.
  if (!pane) return;
  if (pane->m_wnd.m_hWnd) pane->m_wnd.Invalidate(FALSE);
  if (CWnd* child = pane->GetChild()) {
    HWND focus = ::GetFocus();
    // Focus already inside the child is left alone, or the control the user clicked would lose it
    // to its parent.
    if (focus != child->m_hWnd && !::IsChild(child->m_hWnd, focus)) child->SetFocus();
  }
  // Lives on the stack, so the frame's handler may read it only during the call.
  TkPaneAction action{pane, TK_PANEACTION_ACTIVATED};
  Notify(TKDPN_ACTION, (LPARAM)&action);
}

void CXTPDockingPaneManager::OnPaneClicked(CTkDockingPane* pane) { SetActivePane(pane); }

BOOL CXTPDockingPaneManager::IsFloatingBelowSite() const {
  if (!m_pSite || !m_pSite->m_hWnd || !m_pSite->IsWindowVisible()) return FALSE;
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    CTkDockingPane* pane = m_panes[i];
    if (pane->m_nState != TK_PANE_FLOATING || !pane->m_pMini || !pane->m_pMini->m_hWnd) continue;
    HWND mini = pane->m_pMini->m_hWnd;
    if (!::IsWindowVisible(mini)) continue;
    bool above = false;
    // Goes up the z-order from the frame. A floating frame not met on the way lies below it, and
    // one such frame settles the answer.
    for (HWND w = ::GetWindow(m_pSite->m_hWnd, GW_HWNDPREV); w && !above; w = ::GetWindow(w, GW_HWNDPREV))
      above = w == mini;
    if (!above) return TRUE;
  }
  return FALSE;
}

std::vector<HWND> CXTPDockingPaneManager::FloatingFramesFromBottom(BOOL shownOnly) const {
  std::vector<HWND> floating;
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    CTkDockingPane* pane = m_panes[i];
    if (pane->m_nState == TK_PANE_FLOATING && pane->m_pMini && pane->m_pMini->m_hWnd &&
        (!shownOnly || ::IsWindowVisible(pane->m_pMini->m_hWnd)))
      floating.push_back(pane->m_pMini->m_hWnd);
  }
  std::vector<HWND> order;
  // Goes from the top down and inserts at the front, so the lowest window comes first: with A
  // above B the result is B, A. It stops as soon as all are found.
  for (HWND w = ::GetTopWindow(nullptr); w && order.size() < floating.size(); w = ::GetWindow(w, GW_HWNDNEXT))
    if (std::find(floating.begin(), floating.end(), w) != floating.end()) order.insert(order.begin(), w);
  // The active one goes above the others, as activation puts a window (Wine
  // leaves an unmanaged window where it was).
  auto active = std::find(order.begin(), order.end(), ::GetActiveWindow());
  // Moves the active frame to the end and keeps the order of the rest: A, B, C with A active
  // becomes B, C, A. Raised one after the other, the last ends on top.
  if (active != order.end()) std::rotate(active, active + 1, order.end());
  return order;
}

void CXTPDockingPaneManager::KeepFloatingAbove() {
  if (!m_pSite || !m_pSite->m_hWnd || !m_pSite->IsWindowVisible()) return;
  // The list is complete before anything is raised, because raising changes the z-order it is read
  // from. Frames not shown yet are included, as the call below also shows them.
  std::vector<HWND> order = FloatingFramesFromBottom(FALSE);
  for (HWND mini : order)
    ::SetWindowPos(mini, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Under Wine, the focus moving into a window of the frame raises the frame's
// own X window above the floating frames, though they stay above it in the
// system's z-order; when the part of the frame they cover is then painted,
// the frame comes above them there too and takes the clicks meant for them.
// Raised again at once, they are painted after it and keep their place. A
// window raised where it already is stays where it is in X too: a hidden
// window is put first, so that each floating frame moves when it goes above.
// A dialog of the frame (the frame is disabled under it) stays above them.
void CXTPDockingPaneManager::OnFocusMoved(HWND focus) {
  // Runs for each focus change on the thread, so it drops out early. The focus may also have moved
  // on while its message was handled; then the later message counts.
  if (!m_pSite || !m_pSite->m_hWnd || !m_pSite->IsWindowVisible() || !focus || ::GetFocus() != focus) return;
  // A floating frame is a root window of its own, so focus inside one ends here.
  if (::GetAncestor(focus, GA_ROOT) != m_pSite->m_hWnd) return;
  if (!m_pSite->IsWindowEnabled() || m_pSite->IsIconic()) return;
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  // Shown frames only: these flags raise a window but would not show it.
  std::vector<HWND> order = FloatingFramesFromBottom(TRUE);
  for (HWND mini : order) {
    // Made when first needed, without size and never shown, then used again; OnFrameGone or the
    // destructor destroys it.
    if (!m_hRaiseMark)
      m_hRaiseMark = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"Static", L"", WS_POPUP, 0, 0, 0, 0,
                                       nullptr, nullptr, nullptr, nullptr);
    if (!m_hRaiseMark) return;
    ::SetWindowPos(m_hRaiseMark, HWND_TOP, 0, 0, 0, 0, flags);
    ::SetWindowPos(mini, HWND_TOP, 0, 0, 0, 0, flags);
  }
}

void CXTPDockingPaneManager::OnCloseButton(CTkDockingPane* pane) { ClosePane(pane->GetID()); }

BOOL CXTPDockingPaneManager::SetIcons(UINT bitmapId, const UINT* ids, int count, COLORREF mask) {
  BOOL ok = m_images.SetIcons(bitmapId, ids, count, mask);
  // The captions are repainted whatever SetIcons returned, since each draws its icon from
  // m_images.
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    if (m_panes[i]->m_wnd.m_hWnd) m_panes[i]->m_wnd.Invalidate(FALSE);
  return ok;
}

// ---------------------------------------------------------------------------
// Moving panes

namespace {

// Leaves with no pane go; a split left with one part becomes that part.
TkPaneNode* Prune(TkPaneNode* n) {
  // The centre is never removed, so a tree that holds one cannot prune down to nothing.
  if (n->kind == TkPaneNode::Centre) return n;
  if (n->kind == TkPaneNode::Leaf) {
    if (!n->group.empty()) return n;
    delete n;
    return nullptr;
  }
  n->first = Prune(n->first);
  n->second = Prune(n->second);
  if (n->first && n->second) return n;
  TkPaneNode* rest = n->first ? n->first : n->second;
  // Unlinked first, so that deleting the split does not take the remaining part with it.
  n->first = n->second = nullptr;
  delete n;
  return rest;
}

}  // namespace

// The pane leaves its cell (the cell goes when it was its only pane).
void CXTPDockingPaneManager::Remove(CTkDockingPane* pane) {
  TkPaneNode* leaf = FindLeaf(m_pRoot, pane->GetID());
  if (!leaf) return;
  leaf->group.erase(std::find(leaf->group.begin(), leaf->group.end(), pane));
  // The first pane left takes over as the front tab.
  if (leaf->selected == pane) leaf->selected = leaf->group.empty() ? nullptr : leaf->group.front();
  // Pruning may delete nodes or replace the root, so node pointers found earlier are void after
  // this. Removing A from a split of A and the centre leaves the centre as root.
  m_pRoot = Prune(m_pRoot);
}

// Before a pane moves: it stops sliding out, and the frame hears of it
// when it was not to be seen (so that it gets its window).
BOOL CXTPDockingPaneManager::Leave(CTkDockingPane* pane) {
  // Read now, since the pane may be gone by the time it is looked up below.
  UINT id = pane->GetID();
  // Worked out before SlideIn, which clears m_pSlid and would make a pane that is out look unseen.
  BOOL seen = pane->m_nState == TK_PANE_DOCKED || pane->m_nState == TK_PANE_FLOATING || pane == m_pSlid;
  if (pane == m_pSlid) SlideIn();
  if (!seen) Notify(TKDPN_SHOWWINDOW, (LPARAM)pane);
  return FindPane(id) == pane;  // the frame's handler may have ended it
}

void CXTPDockingPaneManager::FloatPane(CTkDockingPane* pane, const CRect& rect) {
  if (!pane || pane->GetManager() != this) return;
  if (!Leave(pane)) return;
  CRect r = rect;
  // A floating pane is at least 80 by 60, growing right and down: 40 by 20 at (100, 100) becomes
  // (100, 100) to (180, 160). The pane keeps its cell in the tree, which is how DockBack finds the
  // old place.
  if (r.Width() < 80) r.right = r.left + 80;
  if (r.Height() < 60) r.bottom = r.top + 60;
  pane->m_rectFloating = r;
  pane->m_nState = TK_PANE_FLOATING;
  ApplyStates();
  RecalcLayout();
  SetActivePane(pane);
}

void CXTPDockingPaneManager::DockPane(CTkDockingPane* pane, int side, CTkDockingPane* target, int size) {
  if (!pane || pane == target || side < TK_DOCK_LEFT || side > TK_DOCK_BOTTOM) return;
  // A target without a cell does not stop the docking; the pane then goes to the outer edge of the
  // given side.
  if (target && !FindLeaf(m_pRoot, target->GetID())) target = nullptr;
  if (!Leave(pane)) return;
  // Out of the old cell before the new one is made, so a pane never sits in two. The target may
  // come from the same tab group: its cell survives and is then split.
  Remove(pane);
  Insert(m_pRoot, pane, side, std::max(kMinCell, size), target ? target->GetID() : 0);
  pane->m_nState = TK_PANE_DOCKED;
  ApplyStates();
  RecalcLayout();
  SetActivePane(pane);
}

void CXTPDockingPaneManager::AttachToTabs(CTkDockingPane* pane, CTkDockingPane* target) {
  if (!pane || !target || pane == target) return;
  if (!Leave(pane)) return;
  Remove(pane);
  // Looked up after Remove, because pruning may have deleted or replaced nodes.
  TkPaneNode* leaf = FindLeaf(m_pRoot, target->GetID());
  if (!leaf) {
    // The target has no cell to share, so the pane goes where it was first made, at the outer
    // edge.
    Insert(m_pRoot, pane, pane->m_nInitSide, pane->m_nInitSize, 0);
  } else {
    leaf->group.push_back(pane);
    leaf->selected = pane;
  }
  pane->m_nState = TK_PANE_DOCKED;
  ApplyStates();
  RecalcLayout();
  SetActivePane(pane);
}

void CXTPDockingPaneManager::DockBack(CTkDockingPane* pane) {
  if (!pane || pane->m_nState != TK_PANE_FLOATING) return;
  TkPaneNode* leaf = FindLeaf(m_pRoot, pane->GetID());
  // The cell normally still exists, as floating leaves it in the tree, and the pane just comes to
  // the front of it. Otherwise it gets a new one from the values of its creation.
  if (!leaf) Insert(m_pRoot, pane, pane->m_nInitSide, pane->m_nInitSize, pane->m_nInitNeighbour);
  else leaf->selected = pane;
  pane->m_nState = TK_PANE_DOCKED;
  ApplyStates();
  RecalcLayout();
  SetActivePane(pane);
}

void CXTPDockingPaneManager::OnFloatingMoved(CTkDockingPane* pane) {
  // Keeps the stored rectangle in step with the window, for the saved layout and for the next time
  // the pane floats.
  if (pane->m_pMini && pane->m_pMini->m_hWnd) pane->m_pMini->GetWindowRect(&pane->m_rectFloating);
}

int CXTPDockingPaneManager::GetTabGroup(CTkDockingPane* pane, CTkDockingPane** panes, int max) const {
  TkPaneNode* leaf = pane ? FindLeaf(m_pRoot, pane->GetID()) : nullptr;
  if (!leaf) {
    // A pane without a cell is reported as a group of its own.
    if (pane && max > 0) panes[0] = pane;
    return pane ? 1 : 0;
  }
  int n = 0;
  // Lists the group whatever the states, so hidden, floating and closed panes are in it too;
  // anything beyond max is left out.
  for (CTkDockingPane* p : leaf->group)
    if (n < max) panes[n++] = p;
  return n;
}

void CXTPDockingPaneManager::OnTabClicked(CTkDockingPane* pane) {
  TkPaneNode* leaf = FindLeaf(m_pRoot, pane->GetID());
  if (!leaf) return;
  if (leaf->selected != pane) {
    // The pane comes into view from behind another tab, so the frame is told first, as in
    // ShowPane. A click on the front tab skips this and only activates.
    Notify(TKDPN_SHOWWINDOW, (LPARAM)pane);
    if (!FindPane(pane->GetID())) return;
    leaf->selected = pane;
    for (CTkDockingPane* p : leaf->group)
      if (p != pane && p->m_wnd.m_hWnd) p->m_wnd.ShowWindow(SW_HIDE);
    RecalcLayout();
  }
  SetActivePane(pane);
}

void CXTPDockingPaneManager::TogglePin(CTkDockingPane* pane) {
  if (!pane) return;
  if (pane->m_nState == TK_PANE_DOCKED) {
    HidePane(pane->GetID());
    return;
  }
  if (pane->m_nState != TK_PANE_HIDDEN) return;
  // A pane already out was announced by SlideOut, so the frame is not told twice.
  if (pane != m_pSlid) Notify(TKDPN_SHOWWINDOW, (LPARAM)pane);
  if (TkPaneNode* leaf = FindLeaf(m_pRoot, pane->GetID())) leaf->selected = pane;
  // Cleared directly instead of through SlideIn, which would hide the window and take its focus
  // just before it docks.
  m_pSlid = nullptr;
  pane->m_nState = TK_PANE_DOCKED;
  ApplyStates();
  RecalcLayout();
  SetActivePane(pane);
}

int CXTPDockingPaneManager::GetAutoHideSide(CTkDockingPane* pane) const {
  // Down the tree: the first split whose own part holds the pane gives its
  // side; a pane beside the centre's part lies opposite that split's side.
  const TkPaneNode* n = m_pRoot;
  while (n && n->kind == TkPaneNode::Split) {
    BOOL inFirst = FindLeaf(n->first, pane->GetID()) != nullptr;
    if (inFirst) return n->side;
    if (HasCentre(n->first)) {
      // Indexed by side, which starts at 1, so entry 0 is a filler. If the centre is in the first
      // part of a split at the left, a pane in the second part lies at the right.
      static const int opposite[] = {0, TK_DOCK_RIGHT, TK_DOCK_BOTTOM, TK_DOCK_LEFT, TK_DOCK_TOP};
      return opposite[n->side];
    }
    n = n->second;
  }
  // For a pane not found in any first part: the side it was made on, or the bottom if it has none.
  return pane->m_nInitSide ? pane->m_nInitSide : TK_DOCK_BOTTOM;
}

// ---------------------------------------------------------------------------
// Layout

CRect CXTPDockingPaneManager::Layout(const CRect& area) {
  CRect rest = area;
  // The strips take their room first, then the tree shares the rest, and the slid pane comes last
  // so that it lies above the docked ones. What remains for the centre is the result.
  LayoutAutoHide(rest);
  // SlideRect measures from this, so a pane slides out beside the strips and not over them.
  m_rcDock = rest;
  CRect centre = rest;
  // Count the splitters and tab bars used in this pass. The windows are pooled: the walk takes
  // them in order and makes more when it runs out, and those left over are hidden for later.
  int splitter = 0, tabs = 0;
  if (m_pRoot) LayoutNode(m_pRoot, rest, centre, splitter, tabs);
  for (INT_PTR i = splitter; i < m_splitters.GetSize(); ++i) m_splitters[i]->ShowWindow(SW_HIDE);
  for (INT_PTR i = tabs; i < m_tabBars.GetSize(); ++i) m_tabBars[i]->ShowWindow(SW_HIDE);
  if (m_pSlid) {
    CRect r = SlideRect(m_pSlid);
    ::SetWindowPos(m_pSlid->m_wnd.m_hWnd, HWND_TOP, r.left, r.top, r.Width(), r.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  return centre;
}

// Each side with hidden panes gets a strip of their tabs at its edge.
void CXTPDockingPaneManager::LayoutAutoHide(CRect& area) {
  for (int side = TK_DOCK_LEFT; side <= TK_DOCK_BOTTOM; ++side) {
    std::vector<CTkDockingPane*> hidden;
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
      if (m_panes[i]->m_nState == TK_PANE_HIDDEN && GetAutoHideSide(m_panes[i]) == side) hidden.push_back(m_panes[i]);
    // A reference into the array, so the strip created below is stored for the next layout. Sides
    // start at 1, slots at 0.
    CWnd*& slot = m_autoHide[side - 1];
    if (hidden.empty()) {
      if (slot && slot->m_hWnd) slot->ShowWindow(SW_HIDE);
      continue;
    }
    if (!slot) {
      auto* bar = new tkdock::CTkAutoHideBar;
      bar->manager = this;
      bar->side = side;
      bar->CreateEx(0, tkdock::NamedClass(L"TkAutoHideBar"), nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0),
                    m_pSite, 0);
      slot = bar;
    }
    auto* bar = static_cast<tkdock::CTkAutoHideBar*>(slot);
    // Rebuilt at each layout in the order the panes were created, which is the order of the tabs.
    bar->panes = hidden;
    CRect r = area;
    switch (side) {
      // Each case cuts the strip off and shrinks the area for the sides after it, so the left
      // strip has the full height and later ones fit into what is left.
      case TK_DOCK_LEFT: r.right = r.left + tkdock::kStripWidth, area.left = r.right; break;
      case TK_DOCK_RIGHT: r.left = r.right - tkdock::kStripWidth, area.right = r.left; break;
      case TK_DOCK_TOP: r.bottom = r.top + tkdock::kStripWidth, area.top = r.bottom; break;
      default: r.top = r.bottom - tkdock::kStripWidth, area.bottom = r.top; break;
    }
    ::SetWindowPos(bar->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    bar->Invalidate(FALSE);
  }
}

void CXTPDockingPaneManager::LayoutNode(TkPaneNode* node, const CRect& rect, CRect& centre, int& splitter, int& tabs) {
  // Kept for OnSplitterMoved and LeafAt, which work on the rectangles of the latest layout.
  node->rect = rect;
  if (node->kind == TkPaneNode::Centre) {
    centre = rect;
    return;
  }
  if (node->kind == TkPaneNode::Leaf) {
    CTkDockingPane* shown = node->Shown();
    // Nothing docked here; the cell stays in the tree but places no window.
    if (!shown) return;
    std::vector<CTkDockingPane*> docked = node->Docked();
    CRect paneRect = rect;
    if (docked.size() > 1) {
      // A tab group: the strip of tabs at the bottom, the selected pane above it.
      paneRect.bottom = std::max(paneRect.top, paneRect.bottom - tkdock::kTabHeight);
      if (tabs >= m_tabBars.GetSize()) {
        auto* bar = new tkdock::CTkPaneTabBar;
        bar->manager = this;
        bar->CreateEx(0, tkdock::NamedClass(L"TkPaneTabBar"), nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0),
                      m_pSite, 0);
        m_tabBars.Add(bar);
      }
      auto* bar = static_cast<tkdock::CTkPaneTabBar*>(m_tabBars[tabs++]);
      // A bar belongs to no fixed group; it gets its tabs and the front pane anew in each pass.
      bar->panes = docked;
      bar->selected = shown;
      ::SetWindowPos(bar->m_hWnd, nullptr, rect.left, paneRect.bottom, rect.Width(), rect.bottom - paneRect.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      bar->Invalidate(FALSE);
      for (CTkDockingPane* p : docked)
        if (p != shown) ::ShowWindow(p->m_wnd.m_hWnd, SW_HIDE);
    }
    ::SetWindowPos(shown->m_wnd.m_hWnd, nullptr, paneRect.left, paneRect.top, std::max(0, paneRect.Width()),
                   std::max(0, paneRect.Height()), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return;
  }
  BOOL firstShown = Visible(node->first), secondShown = Visible(node->second);
  // A part with nothing to show gives its room to the other and there is no bar. The split keeps
  // its size, so a pane that returns is as wide as before.
  if (!firstShown || !secondShown) {
    if (firstShown) LayoutNode(node->first, rect, centre, splitter, tabs);
    else LayoutNode(node->second, rect, centre, splitter, tabs);
    return;
  }
  int extent = node->Vertical() ? rect.Width() : rect.Height();
  int avail = std::max(0, extent - kSplitter);
  int minOther = HasCentre(node->second) ? kMinCentre : kMinCell;
  int size = node->size;
  // With 300 pixels avail is 296; beside the centre the size then lies between 24 and 246, so 400
  // becomes 246. With 64 pixels avail is 60, less than 24 + 50: a size of 200 becomes 60 * 200 /
  // 250 = 48 and the centre gets 12. node->size is untouched, so the wanted size returns with the
  // room.
  if (avail >= kMinCell + minOther) size = std::min(std::max(size, kMinCell), avail - minOther);
  else size = avail * size / std::max(1, size + minOther);  // too small: both shrink in proportion
  // The first part lies at the split's side with its size, the bar comes next, and the second part
  // takes the remainder.
  CRect a = rect, bar = rect, b = rect;
  switch (node->side) {
    case TK_DOCK_LEFT:
      a.right = rect.left + size;
      bar.left = a.right, bar.right = bar.left + kSplitter;
      b.left = bar.right;
      break;
    case TK_DOCK_RIGHT:
      a.left = rect.right - size;
      bar.right = a.left, bar.left = bar.right - kSplitter;
      b.right = bar.left;
      break;
    case TK_DOCK_TOP:
      a.bottom = rect.top + size;
      bar.top = a.bottom, bar.bottom = bar.top + kSplitter;
      b.top = bar.bottom;
      break;
    default:
      a.top = rect.bottom - size;
      bar.bottom = a.top, bar.top = bar.bottom - kSplitter;
      b.bottom = bar.top;
      break;
  }
  if (splitter >= m_splitters.GetSize()) {
    auto* s = new CTkPaneSplitter;
    s->manager = this;
    s->CreateEx(0, PaneClass(), nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), m_pSite, 0);
    m_splitters.Add(s);
  }
  auto* s = static_cast<CTkPaneSplitter*>(m_splitters[splitter++]);
  // Set in each pass, since a bar from the pool may have served another split before.
  s->node = node;
  ::SetWindowPos(s->m_hWnd, nullptr, bar.left, bar.top, bar.Width(), bar.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The first part is walked before the second, so the numbers of splitters and tab bars follow
  // the prefix order of the tree.
  LayoutNode(node->first, a, centre, splitter, tabs);
  LayoutNode(node->second, b, centre, splitter, tabs);
}

CWnd* CXTPDockingPaneManager::GetSplitterAt(int index) const {
  return index >= 0 && index < GetSplitterCount() ? m_splitters[index] : nullptr;
}

void CXTPDockingPaneManager::OnSplitterMoved(TkPaneNode* node, int size) {
  int extent = node->Vertical() ? node->rect.Width() : node->rect.Height();
  int minOther = HasCentre(node->second) ? kMinCentre : kMinCell;
  // The same limits as in LayoutNode: with 400 pixels and the centre on the other side, at most
  // 346. The minimum is applied after the maximum and wins when there is no room for both.
  size = std::min(size, extent - kSplitter - minOther);
  node->size = std::max(kMinCell, size);
  RecalcLayout();
  // Paints at once, so the frame keeps up with the mouse during the drag.
  if (m_pSite) m_pSite->UpdateWindow();
}

TkPaneNode* CXTPDockingPaneManager::LeafAt(TkPaneNode* node, CPoint clientPt) const {
  // A part that is not visible was skipped by the layout and its rectangle may be out of date, so
  // it is ruled out first. Points on a splitter or in the centre give null.
  if (!node || !Visible(node) || !node->rect.PtInRect(clientPt)) return nullptr;
  if (node->kind == TkPaneNode::Leaf) return node;
  if (node->kind != TkPaneNode::Split) return nullptr;
  TkPaneNode* found = LeafAt(node->first, clientPt);
  return found ? found : LeafAt(node->second, clientPt);
}

CWnd* CXTPDockingPaneManager::GetAutoHideBar(int side) const {
  if (side < TK_DOCK_LEFT || side > TK_DOCK_BOTTOM) return nullptr;
  CWnd* bar = m_autoHide[side - 1];
  // A strip that has no hidden panes at present still exists but is not shown, and counts as none.
  return bar && bar->m_hWnd && bar->IsWindowVisible() ? bar : nullptr;
}

// ---------------------------------------------------------------------------
// Sliding out

CRect CXTPDockingPaneManager::SlideRect(CTkDockingPane* pane) const {
  int side = GetAutoHideSide(pane);
  BOOL vertical = side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT;
  int extent = vertical ? m_rcDock.Width() : m_rcDock.Height();
  int size = pane->m_nSlideSize;
  // First choice is the docked size kept by HidePane, then the size from creation, but only if it
  // runs in the same direction: a pane made 180 wide at the left that now hides at the bottom gets
  // a height of 200, not 180.
  if (size <= 0) size = pane->m_nInitSide && ((pane->m_nInitSide == TK_DOCK_LEFT || pane->m_nInitSide == TK_DOCK_RIGHT) == vertical)
                            ? pane->m_nInitSize
                            : 200;
  // At least 24 pixels of the dock area stay uncovered; in a very small area the minimum size
  // wins.
  size = std::max(kMinCell, std::min(size, extent - kMinCell));
  CRect r = m_rcDock;
  switch (side) {
    case TK_DOCK_LEFT: r.right = r.left + size; break;
    case TK_DOCK_RIGHT: r.left = r.right - size; break;
    case TK_DOCK_TOP: r.bottom = r.top + size; break;
    default: r.top = r.bottom - size; break;
  }
  return r;
}

void CXTPDockingPaneManager::SlideOut(CTkDockingPane* pane, BOOL activate) {
  if (!pane || pane->m_nState != TK_PANE_HIDDEN || !m_pSite) return;
  // A pane already out is not animated again; the call can still activate it.
  if (m_pSlid != pane) {
    if (m_pSlid) SlideIn();
    Notify(TKDPN_SHOWWINDOW, (LPARAM)pane);
    // The frame's handler may have ended the pane or docked it meanwhile.
    if (!FindPane(pane->GetID()) || pane->m_nState != TK_PANE_HIDDEN) return;
    // Set before the window appears, because Place hides a hidden pane unless it is this one.
    m_pSlid = pane;
    m_nSlideMisses = 0;
    CRect r = SlideRect(pane);
    int side = GetAutoHideSide(pane);
    // A few steps from the strip outwards.
    for (int step = 1; step <= 4; ++step) {
      CRect part = r;
      // A width of 200 grows through 50, 100, 150 and 200. The three pauses block the thread for
      // about 45 ms, and each step is painted at once, since no messages are handled in between.
      int w = r.Width() * step / 4, h = r.Height() * step / 4;
      switch (side) {
        case TK_DOCK_LEFT: part.right = part.left + w; break;
        case TK_DOCK_RIGHT: part.left = part.right - w; break;
        case TK_DOCK_TOP: part.bottom = part.top + h; break;
        default: part.top = part.bottom - h; break;
      }
      ::SetWindowPos(pane->m_wnd.m_hWnd, HWND_TOP, part.left, part.top, part.Width(), part.Height(),
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
      ::UpdateWindow(pane->m_wnd.m_hWnd);
      if (step < 4) ::Sleep(15);
    }
    // The strip's WM_TIMER calls CheckSlideOut at each tick of 150 ms.
    if (CWnd* bar = m_autoHide[side - 1]) bar->SetTimer(1, 150, nullptr);
  }
  if (activate) SetActivePane(pane);
}

void CXTPDockingPaneManager::SlideIn() {
  CTkDockingPane* pane = m_pSlid;
  if (!pane) return;
  // Cleared before the focus moves, so calls that come back from the lines below find no pane out.
  m_pSlid = nullptr;
  // The pane may have changed sides since it came out, so the timer is stopped on all the strips.
  for (CWnd* bar : m_autoHide)
    if (bar && bar->m_hWnd) bar->KillTimer(1);
  if (pane->m_wnd.m_hWnd && pane->m_nState == TK_PANE_HIDDEN) {
    HWND focus = ::GetFocus();
    // Focus inside the pane goes to the frame before the window is hidden, so typing does not end
    // up in a window nobody sees.
    if (focus && (focus == pane->m_wnd.m_hWnd || ::IsChild(pane->m_wnd.m_hWnd, focus)) && m_pSite)
      m_pSite->SetFocus();
    pane->m_wnd.ShowWindow(SW_HIDE);
  }
  if (m_pActive == pane) SetActivePane(nullptr);
}

// Every tick while a pane is out: it goes back once the mouse has left it
// and its tab for a few ticks and the focus is elsewhere.
void CXTPDockingPaneManager::CheckSlideOut() {
  CTkDockingPane* pane = m_pSlid;
  if (!pane) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  CRect r;
  pane->m_wnd.GetWindowRect(&r);
  BOOL over = r.PtInRect(pt);
  int side = GetAutoHideSide(pane);
  if (auto* bar = static_cast<tkdock::CTkAutoHideBar*>(m_autoHide[side - 1])) {
    CPoint client = pt;
    bar->ScreenToClient(&client);
    // Only the pane's own tab counts; resting on another tab lets it go back.
    over |= bar->PaneAt(client) == pane;
  }
  HWND focus = ::GetFocus();
  BOOL focused = focus && (focus == pane->m_wnd.m_hWnd || ::IsChild(pane->m_wnd.m_hWnd, focus));
  HWND capture = ::GetCapture();
  // A drag begun inside, on a scroll bar for example, may leave the rectangle while the button is
  // held.
  BOOL captured = capture && (capture == pane->m_wnd.m_hWnd || ::IsChild(pane->m_wnd.m_hWnd, capture));
  if (over || focused || captured) {
    m_nSlideMisses = 0;
    return;
  }
  // Three misses in a row at 150 ms each, so about half a second; any tick with the pane in use
  // starts the count again.
  if (++m_nSlideMisses >= 3) SlideIn();
}

// ---------------------------------------------------------------------------
// Saved layout: "TKDP 2" and the tree in prefix order:
//   "C" the centre, "P id state left top right bottom" a cell of one pane
//   (the rectangle: where it floats, on the screen), "G n selected" a cell
//   of n panes (tabs) followed by their n "P" entries, "S side size" a
//   split and its two parts. Version 1 (no tab groups) still reads.

namespace {

void WritePane(const CTkDockingPane* pane, CString& out) {
  CString t;
  const CRect& f = pane->GetFloatingRect();
  // The leading space separates this entry from the one before. The rectangle is written in each
  // state, so a docked pane keeps its floating place as well.
  t.Format(L" P %u %d %ld %ld %ld %ld", pane->GetID(), pane->GetState(), f.left, f.top, f.right, f.bottom);
  out += t;
}

void Write(const TkPaneNode* n, CString& out) {
  CString t;
  if (n->kind == TkPaneNode::Centre) {
    out += L" C";
  } else if (n->kind == TkPaneNode::Leaf) {
    // A single pane is written without "G", just as in version 1. A pane 5 docked 200 wide at the
    // left gives "S 1 200", its "P 5" entry and "C".
    if (n->group.size() > 1) {
      // Stays 0, the first tab, if no pane of the group is the selected one.
      int sel = 0;
      for (size_t i = 0; i < n->group.size(); ++i)
        if (n->group[i] == n->selected) sel = (int)i;
      t.Format(L" G %d %d", (int)n->group.size(), sel);
      out += t;
    }
    for (const CTkDockingPane* p : n->group) WritePane(p, out);
  } else {
    t.Format(L" S %d %d", n->side, n->size);
    out += t;
    Write(n->first, out);
    Write(n->second, out);
  }
}

struct Reader {
  CStringArray tokens;
  int at = 0;
  // Reads the next token as a number and moves on even if it is none. The whole token has to
  // match: "12x" is refused.
  BOOL Int(long& v) {
    if (at >= tokens.GetSize()) return FALSE;
    const CString& s = tokens[at++];
    wchar_t* end = nullptr;
    v = wcstol(s, &end, 10);
    return !s.IsEmpty() && end && *end == 0;
  }
};

// What the text says about a pane, held apart until all of it has been accepted, so a bad text
// changes no pane.
struct ParsedPane {
  UINT id;
  int state;
  CRect floating;
};

BOOL ParsePane(Reader& r, CArray<ParsedPane, const ParsedPane&>& panes, TkPaneNode* leaf) {
  long id, state, l, t, rr, b;
  if (r.at >= r.tokens.GetSize() || r.tokens[r.at++] != L"P") return FALSE;
  // Fields are read in the order WritePane wrote them. An id must be positive and the state one of
  // the known ones.
  if (!r.Int(id) || !r.Int(state) || !r.Int(l) || !r.Int(t) || !r.Int(rr) || !r.Int(b) || id <= 0 ||
      state < TK_PANE_DOCKED || state > TK_PANE_FLOATING)
    return FALSE;
  // The leaf notes a position in the list, not a pane; SetLayoutText looks the ids up later.
  leaf->parsed.push_back((int)panes.GetSize());
  panes.Add(ParsedPane{(UINT)id, (int)state, CRect(l, t, rr, b)});
  return TRUE;
}

// A node with every pane of the text as a leaf whose panes are still
// unknown: leaves carry indices into panes (parsed) and the selected index (size).
TkPaneNode* Parse(Reader& r, CArray<ParsedPane, const ParsedPane&>& panes, int depth, BOOL groups) {
  // The depth limit keeps a text with endless nested splits from using up the stack.
  if (depth > 64 || r.at >= r.tokens.GetSize()) return nullptr;
  CString kind = r.tokens[r.at];
  auto* n = new TkPaneNode;
  if (kind == L"C") {
    ++r.at;
    // A fresh node is already a centre.
    return n;
  }
  n->kind = TkPaneNode::Leaf;
  if (kind == L"P") {
    if (ParsePane(r, panes, n)) return n;
    delete n;
    return nullptr;
  }
  ++r.at;
  // In a version 1 text groups is FALSE, so "G" falls through to the test for "S" and is refused.
  if (kind == L"G" && groups) {
    long count, sel;
    if (!r.Int(count) || !r.Int(sel) || count < 2 || count > 64 || sel < 0 || sel >= count) {
      delete n;
      return nullptr;
    }
    for (long i = 0; i < count; ++i)
      if (!ParsePane(r, panes, n)) {
        delete n;
        return nullptr;
      }
    // A leaf has no size of its own, so the field carries the selected index until SetLayoutText
    // takes it out.
    n->size = (int)sel;
    return n;
  }
  long side, size;
  if (kind != L"S" || !r.Int(side) || !r.Int(size) || side < TK_DOCK_LEFT || side > TK_DOCK_BOTTOM || size < 0 ||
      size > 100000) {
    delete n;
    return nullptr;
  }
  n->kind = TkPaneNode::Split;
  n->side = (int)side;
  n->size = (int)size;
  n->first = Parse(r, panes, depth + 1, groups);
  // Without a first part the second is not tried; a split is valid only with both.
  n->second = n->first ? Parse(r, panes, depth + 1, groups) : nullptr;
  if (!n->second) {
    delete n;
    return nullptr;
  }
  return n;
}

int CountCentres(const TkPaneNode* n) {
  if (!n) return 0;
  if (n->kind == TkPaneNode::Centre) return 1;
  return CountCentres(n->first) + CountCentres(n->second);
}

// A floating rectangle that lies on no monitor comes near the frame instead.
CRect OnScreen(const CRect& saved, CWnd* frame) {
  CRect r = saved;
  // A size under 80 by 60 or over 10000 is replaced by 250 by 300. A usable one stays where it is
  // if it touches a monitor at all.
  if (r.Width() < 80 || r.Height() < 60 || r.Width() > 10000 || r.Height() > 10000) r = CRect(0, 0, 250, 300);
  else if (::MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return r;
  CRect f;
  frame->GetWindowRect(&f);
  // Puts the top left corner 80 pixels inside the frame: a frame at (100, 50) gives (180, 130).
  r.OffsetRect(f.left + 80 - r.left, f.top + 80 - r.top);
  return r;
}

}  // namespace

CString CXTPDockingPaneManager::GetLayoutText() const {
  CString text = L"TKDP 2";
  if (m_pRoot) Write(m_pRoot, text);
  return text;
}

BOOL CXTPDockingPaneManager::SetLayoutText(const CString& text) {
  Reader r;
  // Splits at spaces; several in a row give no empty tokens.
  for (int start = 0; start < text.GetLength();) {
    int sp = text.Find(L' ', start);
    if (sp < 0) sp = text.GetLength();
    if (sp > start) r.tokens.Add(text.Mid(start, sp - start));
    start = sp + 1;
  }
  if (r.tokens.GetSize() < 3 || r.tokens[0] != L"TKDP" || (r.tokens[1] != L"1" && r.tokens[1] != L"2")) return FALSE;
  r.at = 2;
  CArray<ParsedPane, const ParsedPane&> parsed;
  TkPaneNode* root = Parse(r, parsed, 0, r.tokens[1] == L"2");
  // The text must be used up to its last token and hold exactly one centre, or the frame would
  // have no place or two for it.
  if (!root || r.at != r.tokens.GetSize() || CountCentres(root) != 1) {
    delete root;
    return FALSE;
  }
  // Leaves get their panes; unknown ids are dropped, a pane named twice spoils the value.
  int known = 0;
  CArray<TkPaneNode*, TkPaneNode*> stack;
  // An explicit stack in place of recursion; the order of the visits does not affect the result.
  stack.Add(root);
  BOOL twice = FALSE;
  CArray<UINT, UINT> seen;
  while (stack.GetSize()) {
    TkPaneNode* n = stack[stack.GetSize() - 1];
    stack.RemoveAt(stack.GetSize() - 1);
    if (n->kind == TkPaneNode::Split) {
      stack.Add(n->first);
      stack.Add(n->second);
    } else if (n->kind == TkPaneNode::Leaf) {
      // Takes the selected index back out of size, where Parse had put it.
      int sel = n->size;
      n->size = 0;
      for (size_t k = 0; k < n->parsed.size(); ++k) {
        const ParsedPane& p = parsed[n->parsed[k]];
        // Ids without a pane are compared too, so the check does not depend on which panes exist
        // at the moment.
        for (INT_PTR s = 0; s < seen.GetSize(); ++s) twice |= seen[s] == p.id;
        seen.Add(p.id);
        CTkDockingPane* pane = FindPane(p.id);
        if (!pane) continue;
        ++known;
        n->group.push_back(pane);
        // k counts the saved entries, dropped ones included, so it matches the saved index: ids 3,
        // 4, 5 with index 2 and no pane 4 still select pane 5. Until the index comes up, the first
        // known pane holds the place.
        if ((int)k == sel || !n->selected) n->selected = pane;
      }
      n->parsed.clear();
    }
  }
  // Up to here no pane and no live node has been changed, so a refusal leaves the layout as it
  // was.
  if (twice || known == 0) {
    delete root;
    return FALSE;
  }
  // Cells whose ids were all unknown go. The centre is in the tree, so the root is never null.
  root = Prune(root);
  // Before the new states are written, for the reason given in ClosePane.
  if (m_pSlid) SlideIn();
  // Apply: states and floating rectangles of the named panes.
  CArray<BOOL, BOOL> wasShown;
  // Taken before the states change, so that below the frame hears only of panes that come into
  // view.
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    wasShown.Add(m_panes[i]->m_nState == TK_PANE_DOCKED || m_panes[i]->m_nState == TK_PANE_FLOATING);
  for (INT_PTR k = 0; k < parsed.GetSize(); ++k) {
    CTkDockingPane* pane = FindPane(parsed[k].id);
    if (!pane) continue;
    pane->m_nState = parsed[k].state;
    pane->m_rectFloating = parsed[k].floating;
    // The monitors may have changed since the text was saved.
    if (pane->m_nState == TK_PANE_FLOATING && m_pSite) pane->m_rectFloating = OnScreen(pane->m_rectFloating, m_pSite);
  }
  // Panes the value leaves out keep the cells they were made in.
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    CTkDockingPane* pane = m_panes[i];
    // These panes also keep their present state. If the neighbour of their creation is not in the
    // new tree, Insert puts them at the outer edge.
    if (!FindLeaf(root, pane->GetID()))
      Insert(root, pane, pane->m_nInitSide, pane->m_nInitSize, pane->m_nInitNeighbour);
  }
  // The old tree is given up only now, when the new one holds a cell for each pane.
  delete m_pRoot;
  m_pRoot = root;
  ApplyStates();
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    int state = m_panes[i]->m_nState;
    // Both lists run in the order of m_panes, so index i is the same pane. The frame's handlers
    // run with the new tree and states in place.
    if (!wasShown[i] && (state == TK_PANE_DOCKED || state == TK_PANE_FLOATING))
      Notify(TKDPN_SHOWWINDOW, (LPARAM)m_panes[i]);
  }
  RecalcLayout();
  return TRUE;
}

BOOL CXTPDockingPaneManager::SaveState(LPCWSTR section) {
  if (!section || !*section) return FALSE;
  return CTkStateStore(section).WriteText(L"Layout", GetLayoutText());
}

BOOL CXTPDockingPaneManager::LoadState(LPCWSTR section) {
  CString text;
  // With no saved text, or one that SetLayoutText refuses, the result is FALSE and the present
  // layout stays.
  if (!section || !CTkStateStore(section).ReadText(L"Layout", text)) return FALSE;
  return SetLayoutText(text);
}
