// The MDI frame with command bars: toolbars in rows at the top, the control
// bars, the docking panes around the centre and the tab strip above the MDI
// client; menus prepared by the command bars, the window list, keys through
// the shortcut manager, and its MDI children followed in creation order.
#include "cbint.h"
#include <tk/docking.h>
#include <commctrl.h>
#include <windowsx.h>

namespace {

// Follows the MDI client and each child, so that the frame knows the
// children in the order they were made, their activation and their texts.
LRESULT CALLBACK ChildProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* frame = (CXTPMDIFrameWnd*)data;
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(w, ChildProc, id);
    return ::DefSubclassProc(w, message, wParam, lParam);
  }
  if (message == WM_DESTROY) frame->OnMDIChildEvent(w, WM_DESTROY);
  LRESULT result = ::DefSubclassProc(w, message, wParam, lParam);
  if (message == WM_SETTEXT) frame->OnMDIChildEvent(w, WM_SETTEXT);
  else if (message == WM_MDIACTIVATE && (HWND)lParam == w) frame->OnMDIChildEvent(w, WM_MDIACTIVATE);
  return result;
}

LRESULT CALLBACK ClientProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* frame = (CXTPMDIFrameWnd*)data;
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(w, ClientProc, id);
    return ::DefSubclassProc(w, message, wParam, lParam);
  }
  LRESULT result = ::DefSubclassProc(w, message, wParam, lParam);
  if (message == WM_MDICREATE && result) frame->OnMDIChildEvent((HWND)result, WM_CREATE);
  return result;
}

const UINT_PTR kSubclassId = 0x544B;  // the toolkit's subclass of MDI windows

}  // namespace

IMPLEMENT_DYNCREATE(CXTPMDIFrameWnd, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CXTPMDIFrameWnd, CMDIFrameWnd)
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_MESSAGE(WM_EXITMENULOOP, &CXTPMDIFrameWnd::OnExitMenuLoopTk)
  ON_MESSAGE(WM_UNINITMENUPOPUP, &CXTPMDIFrameWnd::OnUninitMenuPopup)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CXTPMDIFrameWnd::OnIdleUpdateTk)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTPMDIFrameWnd::CXTPMDIFrameWnd() = default;

CXTPMDIFrameWnd::~CXTPMDIFrameWnd() {
  if (m_pPaneManager) m_pPaneManager->OnFrameGone();
  delete m_pCommandBars;
}

BOOL CXTPMDIFrameWnd::InitCommandBars() {
  if (!m_hWnd) return FALSE;
  if (!m_pCommandBars) m_pCommandBars = new CXTPCommandBars(this);
  return TRUE;
}

BOOL CXTPMDIFrameWnd::LoadCommandBars(LPCWSTR section) {
  return m_pCommandBars ? m_pCommandBars->LoadState(section) : FALSE;
}

BOOL CXTPMDIFrameWnd::SaveCommandBars(LPCWSTR section) {
  return m_pCommandBars ? m_pCommandBars->SaveState(section) : FALSE;
}

void CXTPMDIFrameWnd::SetDockingPaneManager(CXTPDockingPaneManager* manager) {
  m_pPaneManager = manager;
  RecalcLayout();
}

void CXTPMDIFrameWnd::SetTabClient(CXTPTabClientWnd* tabs) {
  m_pTabClient = tabs;
  RecalcLayout();
}

HMENU CXTPMDIFrameWnd::GetWindowMenuPopup(HMENU) { return nullptr; }

BOOL CXTPMDIFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  if (!CMDIFrameWnd::OnCreateClient(cs, context)) return FALSE;
  if (m_hWndMDIClient) ::SetWindowSubclass(m_hWndMDIClient, ClientProc, kSubclassId, (DWORD_PTR)this);
  return TRUE;
}

void CXTPMDIFrameWnd::TrackChild(HWND child) {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    if (m_children[i] == child) return;
  m_children.Add(child);
  ::SetWindowSubclass(child, ChildProc, kSubclassId, (DWORD_PTR)this);
}

void CXTPMDIFrameWnd::OnMDIChildEvent(HWND child, UINT message) {
  if (message == WM_CREATE) TrackChild(child);
  if (message == WM_DESTROY)
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
      if (m_children[i] == child) m_children.RemoveAt(i--);
  if (m_pTabClient && m_pTabClient->m_hWnd) m_pTabClient->OnChildEvent(child, message);
}

int CXTPMDIFrameWnd::GetMDIChildren(CArray<CMDIChildWnd*, CMDIChildWnd*>& children, UINT excludeTemplateId) {
  children.RemoveAll();
  // Children made without WM_MDICREATE join at the end.
  for (HWND w = m_hWndMDIClient ? ::GetWindow(m_hWndMDIClient, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(w))) TrackChild(w);
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
    HWND w = m_children[i];
    auto* child = ::IsWindow(w) ? DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(w)) : nullptr;
    if (!child) {
      m_children.RemoveAt(i--);
      continue;
    }
    if (excludeTemplateId && GetChildTemplateId(child) == excludeTemplateId) continue;
    children.Add(child);
  }
  return (int)children.GetSize();
}

void CXTPMDIFrameWnd::NoteWindowList(const CArray<CMDIChildWnd*, CMDIChildWnd*>& entries) {
  m_windowList.RemoveAll();
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) m_windowList.Add(entries[i]->m_hWnd);
}

UINT CXTPMDIFrameWnd::GetChildTemplateId(CMDIChildWnd* child) {
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
  return tmpl ? tmpl->m_nIDResource : 0;
}

void CXTPMDIFrameWnd::ActivateWindowListEntry(UINT id) {
  INT_PTR index = (INT_PTR)(id - TK_ID_WINDOW_FIRST);
  if (index < 0 || index >= m_windowList.GetSize()) return;
  HWND w = m_windowList[index];
  if (!::IsWindow(w)) return;
  CWnd* child = CWnd::FromHandle(w);
  if (::IsIconic(w)) MDIRestore(child);
  MDIActivate(child);
}

void CXTPMDIFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  CRect client;
  GetClientRect(&client);
  CRect rest = client;
  if (m_pCommandBars) {
    HDWP dwp = ::BeginDeferWindowPos(4);
    rest = m_pCommandBars->LayoutToolBars(client, &dwp);
    if (dwp) ::EndDeferWindowPos(dwp);
  }
  // The framework's control bars (the status bar at the bottom) take their
  // sides of what is left; the centre goes to the panes, then to the tabs.
  CRect centre;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &centre, &rest);
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST,
                 reposDefault | reposNoPosLeftOver, nullptr, &rest);
  if (m_pPaneManager) centre = m_pPaneManager->Layout(centre);
  if (m_pTabClient && m_pTabClient->m_hWnd) centre = m_pTabClient->PlaceStrip(centre);
  if (m_hWndMDIClient)
    ::SetWindowPos(m_hWndMDIClient, nullptr, centre.left, centre.top, std::max(0, centre.Width()),
                   std::max(0, centre.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
  m_bInRecalcLayout = FALSE;
}

HACCEL CXTPMDIFrameWnd::GetDefaultAccelerator() {
  if (m_pCommandBars && m_pCommandBars->GetShortcutManager()->GetChangeCount() > 0)
    return m_pCommandBars->GetShortcutManager()->GetAccelTable();
  return CMDIFrameWnd::GetDefaultAccelerator();
}

BOOL CXTPMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_CONTEXTMENU && m_pCommandBars) {
    // A right click on the rows of the toolbars (outside any bar).
    CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    CPoint local = pt;
    ScreenToClient(&local);
    if (pMsg->hwnd == m_hWnd && m_pCommandBars->GetDockRect().PtInRect(local)) {
      m_pCommandBars->ShowContextMenu(pt);
      return TRUE;
    }
  }
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_pCommandBars ||
      m_pCommandBars->GetShortcutManager()->GetChangeCount() == 0)
    return CMDIFrameWnd::PreTranslateMessage(pMsg);
  // The shortcut manager's keys stand in for the frame's own table.
  HACCEL own = m_hAccelTable;
  m_hAccelTable = m_pCommandBars->GetShortcutManager()->GetAccelTable();
  BOOL done = CMDIFrameWnd::PreTranslateMessage(pMsg);
  m_hAccelTable = own;
  return done;
}

BOOL CXTPMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (lParam == 0 && m_pCommandBars) {
    if (id == TK_ID_MENU_EXPAND) {
      ReopenExpanded();
      return TRUE;
    }
    if (id >= TK_ID_TOOLBAR_FIRST && id <= TK_ID_TOOLBAR_LAST) {
      m_pCommandBars->RunContextCommand(id);
      return TRUE;
    }
  }
  if (lParam == 0 && id >= TK_ID_WINDOW_FIRST && id <= TK_ID_WINDOW_LAST) {
    ActivateWindowListEntry(id);
    return TRUE;
  }
  return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void CXTPMDIFrameWnd::ReopenExpanded() {
  if (m_pCommandBars) m_pCommandBars->ReopenExpanded();
}

void CXTPMDIFrameWnd::PrepareCurrentMenu() {
  HMENU menu = ::GetMenu(m_hWnd);
  if (m_pCommandBars && menu && !m_pCommandBars->IsPrepared(menu))
    m_pCommandBars->PrepareMenu(menu, m_pCommandBars->GetMenuBar(), TRUE);
}

void CXTPMDIFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  if (!sysMenu && popup && m_pCommandBars) {
    PrepareCurrentMenu();
    m_pCommandBars->OnInitMenuPopup(popup->m_hMenu);
  }
  CMDIFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CXTPMDIFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  CMDIFrameWnd::OnMenuSelect(item, flags, menu);
}

LRESULT CXTPMDIFrameWnd::OnUninitMenuPopup(WPARAM wParam, LPARAM) {
  if (m_pCommandBars) m_pCommandBars->RestoreHiddenItems((HMENU)wParam);
  return 0;
}

LRESULT CXTPMDIFrameWnd::OnExitMenuLoopTk(WPARAM wParam, LPARAM lParam) {
  if (m_pCommandBars) m_pCommandBars->RestoreHiddenItems(nullptr);
  return CFrameWnd::OnExitMenuLoop(wParam, lParam);
}

LRESULT CXTPMDIFrameWnd::OnIdleUpdateTk(WPARAM wParam, LPARAM lParam) {
  LRESULT result = CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
  // The menu the frame switched to (a document's shared menu) is prepared once.
  PrepareCurrentMenu();
  // The system may raise the frame over its floating frames without a word
  // to either (seen right after start-up): they go back above it, while the
  // frame is the window in front. A dialog of the frame or another
  // program's window in front keeps its place.
  if (m_pPaneManager && ::GetActiveWindow() == m_hWnd && m_pPaneManager->IsFloatingBelowSite())
    m_pPaneManager->KeepFloatingAbove();
  return result;
}

LRESULT CXTPMDIFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT raise = ::RegisterWindowMessageW(L"TkRaiseFloatingPanes");
  if (message == raise) {
    if (m_pPaneManager) m_pPaneManager->KeepFloatingAbove();
    return 0;
  }
  LRESULT result = CMDIFrameWnd::WindowProc(message, wParam, lParam);
  if (!m_pPaneManager) return result;
  // Now and once what brought the frame up is done.
  if ((message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ||
      (message == WM_WINDOWPOSCHANGED && (((WINDOWPOS*)lParam)->flags & SWP_SHOWWINDOW))) {
    m_pPaneManager->KeepFloatingAbove();
    PostMessage(raise, 0, 0);
  }
  return result;
}

void CXTPMDIFrameWnd::OnDestroy() {
  if (m_pPaneManager) m_pPaneManager->OnFrameGone();
  m_pPaneManager = nullptr;
  m_pTabClient = nullptr;
  CMDIFrameWnd::OnDestroy();
}
