// The MDI frame and its child frames: the MDI client, window commands,
// accelerators of the active child, the shared menus of the templates and a
// command route that asks each target once.
#include "mfclayer/doc.h"
#include "frameint.h"

using namespace afxframe;

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {

// The child the MDI frame is routing a command through; that child leaves the
// application to the frame. Kept on the thread, not in the objects, since a
// command may destroy either of them.
thread_local const CMDIChildWnd* t_childRoutedByFrame = nullptr;

// The frame whose menu MDISetMenu is putting in, and the redrawn frame
// changes (SWP_FRAMECHANGED without SWP_NOREDRAW) that reached its default
// handling meanwhile; each one lays out and draws its menu bar again.
thread_local HWND t_menuFrame = nullptr;
thread_local unsigned t_frameRedraws = 0;

HMENU FindPopupHolding(HMENU menu, UINT id) {
  if (!menu) return nullptr;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; i++) {
    HMENU sub = ::GetSubMenu(menu, i);
    if (!sub) continue;
    int subCount = ::GetMenuItemCount(sub);
    for (int j = 0; j < subCount; j++)
      if (::GetMenuItemID(sub, j) == id) return sub;
  }
  return nullptr;
}

// Whether the frame's caption is the MDI client's combination for a
// maximised child: "title - [child]".
bool ShowsMaximizedCaption(CWnd* frame, const CString& title, const CString& childText) {
  if (title.IsEmpty() || childText.IsEmpty()) return false;
  CString shown;
  frame->GetWindowText(shown);
  return shown == title + L" - [" + childText + L"]";
}

}  // namespace

// ---------------------------------------------------------------------------
// CMDIFrameWnd

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_WM_SIZE()
  ON_COMMAND(ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnWindowArrange)
  ON_COMMAND(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnWindowCascade)
  ON_COMMAND(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnWindowTileHorz)
  ON_COMMAND(ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnWindowTileVert)
  ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) { return FindPopupHolding(menuBar, ID_WINDOW_CASCADE); }

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext*) {
  return CreateClient(cs, CMenu::FromHandle(GetWindowMenuPopup(::GetMenu(m_hWnd))));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu) {
  CLIENTCREATESTRUCT ccs{windowMenu ? windowMenu->m_hMenu : nullptr, AFX_IDM_FIRST_MDICHILD};
  DWORD style = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
  if (cs) style |= cs->style & (WS_HSCROLL | WS_VSCROLL);
  m_hWndMDIClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                      (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, AfxGetInstanceHandle(), &ccs);
  if (!m_hWndMDIClient) {
    AfxTrace(L"MDI frame: the MDI client could not be created (error %u)\n", (unsigned)::GetLastError());
    return FALSE;
  }
  ::BringWindowToTop(m_hWndMDIClient);
  return TRUE;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGED && lParam && m_hWnd == t_menuFrame) {
    const UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
    if ((flags & SWP_FRAMECHANGED) && !(flags & SWP_NOREDRAW)) ++t_frameRedraws;
  }
  return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnSize(UINT type, int, int) {
  // Not the default: it would stretch the MDI client over the bars.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  BOOL max = FALSE;
  HWND active = m_hWndMDIClient ? (HWND)::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)&max) : nullptr;
  CMDIChildWnd* child = DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(active));
  if (maximized) *maximized = child ? max : FALSE;
  return child;
}

void CMDIFrameWnd::MDIActivate(CWnd* wnd) {
  if (wnd && wnd->m_hWnd) ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)wnd->m_hWnd, 0);
}

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* frameMenu, CMenu* windowMenu) {
  const HWND outerFrame = t_menuFrame;
  const unsigned outerRedraws = t_frameRedraws;
  t_menuFrame = m_hWnd;
  t_frameRedraws = 0;
  HMENU old = (HMENU)::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)(frameMenu ? frameMenu->m_hMenu : nullptr),
                                    (LPARAM)(windowMenu ? windowMenu->m_hMenu : nullptr));
  const bool redrawn = t_frameRedraws > 0 && frameMenu && ::GetMenu(m_hWnd) == frameMenu->m_hMenu;
  t_menuFrame = outerFrame;
  t_frameRedraws = outerRedraws;
  // The MDI client may put the menu in without drawing the bar: then it is
  // drawn here. Where putting it in redrew the frame already (a frame
  // change lays out and draws the bar anew), a second redraw would draw the
  // same bar again. A maximised child's buttons join the bar after the menu
  // went in, so then the bar is always drawn.
  BOOL maximized = FALSE;
  MDIGetActive(&maximized);
  if (!redrawn || maximized) ::DrawMenuBar(m_hWnd);
  return CMenu::FromHandle(old);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  BOOL maximized = FALSE;
  CMDIChildWnd* child = MDIGetActive(&maximized);
  // A maximised child's title is added by the MDI client itself, as
  // "title - [child]". A caption that shows so already is left alone:
  // setting it again repaints the frame for nothing.
  if (child && maximized) {
    CString childText;
    child->GetWindowText(childText);
    if (ShowsMaximizedCaption(this, m_strTitle, childText)) return;
  }
  CDocument* doc = (addToTitle && child && !maximized) ? child->GetActiveDocument() : nullptr;
  UpdateFrameTitleForDocument(doc ? (LPCWSTR)doc->GetTitle() : nullptr);
}

HACCEL CMDIFrameWnd::GetDefaultAccelerator() {
  CMDIChildWnd* child = MDIGetActive();
  return (child && child->m_hAccelTable) ? child->m_hAccelTable : m_hAccelTable;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    CMDIChildWnd* child = MDIGetActive();
    HACCEL childAccel = child ? child->m_hAccelTable : nullptr;
    if (childAccel && ::TranslateAcceleratorW(m_hWnd, childAccel, pMsg)) return TRUE;
    if (m_hAccelTable && m_hAccelTable != childAccel && ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg))
      return TRUE;
    // The MDI keys (next child, close child) only for the frame's own windows.
    if (child && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && ::IsChild(m_hWnd, pMsg->hwnd) &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
      return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CMDIChildWnd* child = MDIGetActive()) {
    const CMDIChildWnd* saved = t_childRoutedByFrame;
    t_childRoutedByFrame = child;
    BOOL handled = child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    t_childRoutedByFrame = saved;
    if (handled) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnWindowArrange() { MDIIconArrange(); }
void CMDIFrameWnd::OnWindowCascade() { MDICascade(); }
void CMDIFrameWnd::OnWindowTileHorz() { MDITile(MDITILE_HORIZONTAL); }
void CMDIFrameWnd::OnWindowTileVert() { MDITile(MDITILE_VERTICAL); }
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// ---------------------------------------------------------------------------
// CMDIChildWnd

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_MDIACTIVATE()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = DefaultFrameClass();
  cs.style |= WS_CHILD;
  return cs.lpszClass != nullptr;
}

BOOL CMDIChildWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context) {
  if (!parent) parent = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (!parent || !parent->m_hWndMDIClient) {
    AfxTrace(L"MDI child: no MDI frame to create it in\n");
    PostNcDestroy();
    return FALSE;
  }
  if (windowName) m_strTitle = windowName;
  CREATESTRUCTW cs{};
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = style | WS_CHILD;
  cs.hInstance = AfxGetInstanceHandle();
  cs.hwndParent = parent->m_hWndMDIClient;
  cs.lpCreateParams = context;
  if (rect.left == CW_USEDEFAULT) {
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
  } else {
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
  }
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Shown (and activated) by ActivateFrame, not while it is being made.
  MDICREATESTRUCTW mcs{cs.lpszClass, cs.lpszName, cs.hInstance, cs.x, cs.y, cs.cx, cs.cy,
                       (DWORD)cs.style & ~(DWORD)(WS_MAXIMIZE | WS_VISIBLE), (LPARAM)cs.lpCreateParams};
  AfxHookWindowCreate(this);
  HWND hWnd = (HWND)::SendMessageW(parent->m_hWndMDIClient, WM_MDICREATE, 0, (LPARAM)&mcs);
  if (!AfxUnhookWindowCreate()) {
    if (hWnd) ::SendMessageW(parent->m_hWndMDIClient, WM_MDIDESTROY, (WPARAM)hWnd, 0);
    PostNcDestroy();
    return FALSE;
  }
  if (!hWnd) return FALSE;  // WM_CREATE failed: the object went with its window
  if (style & WS_VISIBLE) {
    ShowWindow((style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    MDIActivate();
  }
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT resId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resId;
  LoadTitle(resId);
  // The template's shared menu and accelerators serve all its frames.
  if (context && context->m_pNewDocTemplate) {
    if (auto* multi = DYNAMIC_DOWNCAST(CMultiDocTemplate, context->m_pNewDocTemplate)) {
      m_hMenuShared = multi->m_hMenuShared;
      m_hAccelTable = multi->m_hAccelTable;
    }
  }
  LPCWSTR className = GetIconWndClass(style, resId);
  return Create(className, m_strTitle, style, rectDefault, DYNAMIC_DOWNCAST(CMDIFrameWnd, parent), context);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  HWND frame = client ? ::GetParent(client) : nullptr;
  return DYNAMIC_DOWNCAST(CMDIFrameWnd, CWnd::FromHandlePermanent(frame));
}

void CMDIChildWnd::MDIDestroy() {
  if (m_hWnd) ::SendMessageW(::GetParent(m_hWnd), WM_MDIDESTROY, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIActivate() {
  if (m_hWnd) ::SendMessageW(::GetParent(m_hWnd), WM_MDIACTIVATE, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIMaximize() {
  if (m_hWnd) ::SendMessageW(::GetParent(m_hWnd), WM_MDIMAXIMIZE, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIRestore() {
  if (m_hWnd) ::SendMessageW(::GetParent(m_hWnd), WM_MDIRESTORE, (WPARAM)m_hWnd, 0);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Through the MDI client, so that it updates its window list; the object
  // may be gone afterwards.
  MDIDestroy();
  return TRUE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && SetMaximizedText((LPCWSTR)lParam)) return TRUE;
  return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::SetMaximizedText(LPCWSTR text) {
  CMDIFrameWnd* frame = GetMDIFrame();
  BOOL maximized = FALSE;
  if (!frame || frame->MDIGetActive(&maximized) != this || !maximized || !text || !*text) return FALSE;
  // Only while the frame shows "title - [child]" is the title the MDI
  // client combines known to be the frame's own.
  const CString title = frame->GetTitle();
  CString old;
  GetWindowText(old);
  if (!ShowsMaximizedCaption(frame, title, old)) return FALSE;
  // The default would also make the frame recompute and repaint its whole
  // border for a text that changes its caption only.
  ::DefWindowProcW(m_hWnd, WM_SETTEXT, 0, (LPARAM)text);
  frame->SetWindowText(title);
  return TRUE;
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
  CMDIFrameWnd* frame = GetMDIFrame();
  BOOL maximized = FALSE;
  CMDIChildWnd* active = frame ? frame->MDIGetActive(&maximized) : nullptr;
  if (cmdShow == -1) {
    if (!IsWindowVisible()) cmdShow = (active && active != this && maximized) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    else if (IsIconic()) cmdShow = SW_RESTORE;
  }
  if (cmdShow != -1) ShowWindow(cmdShow);
  if (frame && cmdShow != SW_HIDE) frame->MDIActivate(this);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(addToTitle);
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;  // the child keeps the title it was given
  CDocument* doc = GetActiveDocument();
  if (!addToTitle || !doc) return;
  CString title = doc->GetTitle();
  if (m_nWindow > 0) title.AppendFormat(L":%d", m_nWindow);
  SetTextIfChanged(m_hWnd, title);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (RouteCmdToViewAndSelf(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (t_childRoutedByFrame == this) return FALSE;  // the MDI frame asks the application itself
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

CWnd* CMDIChildWnd::GetMessageBar() {
  CMDIFrameWnd* frame = GetMDIFrame();
  return frame ? frame->GetMessageBar() : CFrameWnd::GetMessageBar();
}

void CMDIChildWnd::UpdateFrameMenu(BOOL activate, CWnd* activated) {
  CMDIFrameWnd* frame = GetMDIFrame();
  // Only a frame with a native menu bar swaps menus (the toolkit removes it).
  if (!frame || !::GetMenu(frame->m_hWnd)) return;
  HMENU menu = nullptr;
  if (activate) menu = m_hMenuShared ? m_hMenuShared : frame->m_hMenuDefault;
  else if (!activated) menu = frame->m_hMenuDefault;  // the last child went
  if (!menu) return;
  frame->MDISetMenu(CMenu::FromHandle(menu), CMenu::FromHandle(frame->GetWindowMenuPopup(menu)));
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*) {
  Default();
  CView* view = GetActiveView();
  if (!view) {
    view = FindFirstView(m_hWnd);
    if (view) SetActiveView(view, FALSE);
  }
  if (view) view->OnActivateView(activate, view, view);
  UpdateFrameMenu(activate, activated);
  if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(activate || activated != nullptr);
}

int CMDIChildWnd::OnMouseActivate(CWnd*, UINT, UINT) {
  int result = (int)Default();
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  CMDIFrameWnd* frame = GetMDIFrame();
  if (frame && frame->MDIGetActive() != this) MDIActivate();
  return result;
}
