// CFrameWnd: loading from resources, the client view, the bar layout and
// delayed layout, the command route, accelerators, menu update and prompts,
// titles and closing.
#include "mfclayer/doc.h"
#include "frameint.h"

// Builds a top-level or child window from resources, fills it with a view and the control bars
// around it, and passes focus, commands and help requests on to whichever target is active.
// LoadFrame gathers title, class, accelerators and menu before Create makes the window; OnCreate
// then builds the client view, and InitialUpdateFrame later shows and activates it. m_pViewActive
// is the shared state behind routing, titles, focus and closing. Layout and title work can be put
// off through m_nIdleFlags, which OnIdleUpdateCmdUI empties. The object deletes itself after its
// window is gone, so callers must not touch it after a close or a failed creation.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_COMMANDHELP, &CFrameWnd::OnCommandHelp)
  ON_MESSAGE(WM_EXITMENULOOP, &CFrameWnd::OnExitMenuLoop)
  ON_COMMAND_EX_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, &CFrameWnd::OnBarCheck)
  ON_UPDATE_COMMAND_UI_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, &CFrameWnd::OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_OVR, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

namespace afxframe {

// Works in two passes over the children in z-order, so a view directly under parent wins over one
// nested in a pane, even when the pane lies higher.
CView* FindFirstView(HWND parent) {
  for (HWND child = ::GetTopWindow(parent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The permanent map yields just the objects that the program attached itself; a temporary
    // wrapper would not be a CView and could not be kept.
    CWnd* wnd = CWnd::FromHandlePermanent(child);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CView))) return static_cast<CView*>(wnd);
  }
  // Panes that are not views (a splitter) hold the views one level down.
  for (HWND child = ::GetTopWindow(parent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    UINT id = (UINT)::GetDlgCtrlID(child);
    // Limiting the recursion to pane ids keeps the search out of control bars and other child
    // windows.
    if (id >= AFX_IDW_PANE_FIRST && id <= AFX_IDW_PANE_LAST)
      if (CView* view = FindFirstView(child)) return view;
  }
  return nullptr;
}

LPCWSTR DefaultFrameClass() {
  // A system colour used as a class brush has to be passed as its index plus one, so that index 0
  // is not taken for a null brush.
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1),
                             ::LoadIconW(nullptr, IDI_APPLICATION));
}

// The buffer holds length + 1 characters because GetWindowTextW counts the terminating null in its
// limit; ReleaseBuffer then sets the string's length from that null.
void SetTextIfChanged(HWND hWnd, LPCWSTR text) {
  CString old;
  int length = ::GetWindowTextLengthW(hWnd);
  ::GetWindowTextW(hWnd, old.GetBuffer(length + 1), length + 1);
  old.ReleaseBuffer();
  if (old != text) ::SetWindowTextW(hWnd, text);
}

}  // namespace afxframe

using namespace afxframe;

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() {
  // Bars that outlive the frame forget it.
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;)
    static_cast<CControlBar*>(m_listControlBars.GetNext(pos))->m_pDockSite = nullptr;
  m_listControlBars.RemoveAll();
}

// ---------------------------------------------------------------------------
// Creation

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // A null class is the normal case when GetIconWndClass found no icon, so the fallback belongs
  // here and not in LoadFrame.
  if (!cs.lpszClass) cs.lpszClass = DefaultFrameClass();
  return cs.lpszClass != nullptr;
}

BOOL CFrameWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       LPCWSTR menuName, DWORD exStyle, CCreateContext* context) {
  HMENU menu = nullptr;
  if (menuName) {
    HINSTANCE module = AfxFindResourceHandle(menuName, RT_MENU);
    menu = module ? ::LoadMenuW(module, menuName) : nullptr;
    if (!menu) {
      AfxTrace(L"frame: menu %p not found\n", (const void*)menuName);
      // No window exists yet, so no window message will release the object; PostNcDestroy deletes
      // it here, and no member may be used after this call.
      PostNcDestroy();
      return FALSE;
    }
  }
  // windowName may be m_strTitle's own text (LoadFrame passes it), which the
  // assignment replaces: the window is made with the title's text itself.
  if (windowName && windowName != m_strTitle.GetString()) m_strTitle = windowName;
  LPCWSTR caption = windowName ? m_strTitle.GetString() : nullptr;
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  // Just rect.left is tested, so rectDefault hands position and size alike to Windows, whatever
  // the other three members hold.
  if (rect.left == CW_USEDEFAULT) x = y = cx = cy = CW_USEDEFAULT;
  if (!CreateEx(exStyle, className, caption, style, x, y, cx, cy, AfxHwndOf(parent), menu, context)) {
    // If the window got as far as owning the menu, destroying the window destroyed the menu too;
    // IsMenu keeps it from being destroyed twice. The handle is a local, so this works even if the
    // object is gone.
    if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

// Takes the text before the first newline as the title: "Editor\nDoc\nFiles" gives "Editor", and a
// string without a newline is used whole. A missing string leaves m_strTitle as it was.
void CFrameWnd::LoadTitle(UINT resId) {
  CString text;
  if (!text.LoadString(resId)) return;
  int newline = text.Find(L'\n');
  m_strTitle = newline >= 0 ? text.Left(newline) : text;
}

LPCWSTR CFrameWnd::GetIconWndClass(DWORD, UINT resId) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(resId), RT_GROUP_ICON);
  HICON icon = module ? ::LoadIconW(module, MAKEINTRESOURCEW(resId)) : nullptr;
  // Null is not an error: Create accepts it as the class name, and PreCreateWindow supplies the
  // default class.
  if (!icon) return nullptr;
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1), icon);
}

BOOL CFrameWnd::LoadAccelTable(LPCWSTR name) {
  HINSTANCE module = AfxFindResourceHandle(name, RT_ACCELERATOR);
  HACCEL accel = module ? ::LoadAcceleratorsW(module, name) : nullptr;
  // A failed load keeps the table that was there before, so the result tells whether this name was
  // loaded, not whether the frame has accelerators.
  if (accel) m_hAccelTable = accel;
  return accel != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resId;
  LoadTitle(resId);
  LPCWSTR className = GetIconWndClass(style, resId);
  LoadAccelTable(MAKEINTRESOURCEW(resId));
  LPCWSTR menu = nullptr;
  // The resource is looked up first because Create treats a named menu that cannot be loaded as
  // failure, while a frame without a menu is valid here. Child windows cannot have a menu bar, so
  // they are never given one.
  if (!(style & WS_CHILD) && AfxFindResourceHandle(MAKEINTRESOURCEW(resId), RT_MENU)) menu = MAKEINTRESOURCEW(resId);
  return Create(className, m_strTitle, style, rectDefault, parent, menu, 0, context);
}

CCreateContext* PASCAL CFrameWnd::ContextFromCreate(LPCREATESTRUCT cs) {
  if (!cs || !cs->lpCreateParams) return nullptr;
  // For an MDI child, lpCreateParams points to the MDICREATESTRUCT sent with WM_MDICREATE, and the
  // context sits in its lParam, where CMDIChildWnd::Create put it. Casting the pointer directly
  // would read the wrong structure.
  if (cs->dwExStyle & WS_EX_MDICHILD) return (CCreateContext*)((MDICREATESTRUCTW*)cs->lpCreateParams)->lParam;
  return (CCreateContext*)cs->lpCreateParams;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  // Recorded before any menu swapping can happen, since OnDestroy and
  // CMDIChildWnd::UpdateFrameMenu go back to this handle. GetMenu has no defined result for a
  // child window, hence the style test.
  if (!(GetStyle() & WS_CHILD)) m_hMenuDefault = ::GetMenu(m_hWnd);
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Returning -1 from WM_CREATE makes Windows destroy the window and fail its creation.
  if (!OnCreateClient(cs, ContextFromCreate(cs))) return -1;
  // The idle prompt once the bars exist.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // No context or no view class means a frame without a client view, which counts as success;
  // FALSE would abort the creation.
  if (!context || !context->m_pNewViewClass) return TRUE;
  CWnd* view = CreateView(context, AFX_IDW_PANE_FIRST);
  if (!view) return FALSE;
  // The view is recorded without notification because the frame is not shown yet;
  // InitialUpdateFrame sends OnActivateView once it is.
  if (view->IsKindOf(RUNTIME_CLASS(CView)) && !m_pViewActive) SetActiveView(static_cast<CView*>(view), FALSE);
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  CWnd* view = DYNAMIC_DOWNCAST(CWnd, object);
  if (!view) {
    AfxTrace(L"frame: the view class %S makes no window\n", context->m_pNewViewClass->m_lpszClassName);
    // The object was created but is not a window, so nothing else would free it; deleting null is
    // harmless if CreateObject returned none.
    delete object;
    return nullptr;
  }
  // A view that fails to come into being deletes itself.
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id, context)) return nullptr;
  return view;
}

// The frame must therefore be allocated with new; an instance on the stack or inside another
// object would be deleted wrongly.
void CFrameWnd::PostNcDestroy() { delete this; }

// Windows destroys whichever menu is attached to a window along with it. UpdateFrameMenu may have
// left a template's shared menu there, which other frames still use, so the frame's own is put
// back first.
void CFrameWnd::OnDestroy() {
  // The frame's own menu goes with the window, never a shared one swapped in.
  if (m_hMenuDefault && ::IsMenu(m_hMenuDefault) && ::GetMenu(m_hWnd) != m_hMenuDefault)
    ::SetMenu(m_hWnd, m_hMenuDefault);
  Default();
}

// ---------------------------------------------------------------------------
// Views and documents

CView* CFrameWnd::GetActiveView() const { return m_pViewActive; }
CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }
BOOL CFrameWnd::IsFrameWnd() const { return TRUE; }

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  // Stored before the notifications so that handlers calling GetActiveView see the new view. The
  // old view's handler may itself activate another one; the test before the second notification
  // then skips the outdated view.
  m_pViewActive = view;
  if (notify && old) old->OnActivateView(FALSE, view, old);
  if (notify && view && m_pViewActive == view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  // -1 means "pick what is needed": hidden becomes SW_SHOWNORMAL, minimised becomes SW_RESTORE. A
  // frame already in view keeps -1, so ShowWindow is skipped but the frame still comes to the top,
  // as -1 is none of the excluded commands below.
  if (cmdShow == -1) {
    if (!IsWindowVisible()) cmdShow = SW_SHOWNORMAL;
    else if (IsIconic()) cmdShow = SW_RESTORE;
  }
  if (cmdShow != -1) ShowWindow(cmdShow);
  bool activates = cmdShow != SW_HIDE && cmdShow != SW_MINIMIZE && cmdShow != SW_SHOWMINNOACTIVE &&
                   cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE;
  if (activates && IsWindowVisible() && !(GetStyle() & WS_CHILD)) {
    // If the frame has a dialog open, the dialog is raised instead, so that the frame does not
    // come up in front of the window that has to be answered.
    HWND popup = ::GetLastActivePopup(m_hWnd);
    ::BringWindowToTop(popup && ::IsWindowVisible(popup) ? popup : m_hWnd);
  }
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  CView* view = GetActiveView();
  if (!view) {
    view = FindFirstView(m_hWnd);
    if (view) SetActiveView(view, FALSE);
  }
  // Sent before the frame is shown, so views do their first update ahead of becoming visible. It
  // needs the active view search above to come first, in case a handler asks for the active view.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (makeVisible) {
    int cmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
      cmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;  // the program's show command counts once
    }
    ActivateFrame(cmdShow);
    // Showing the frame can activate another view; the comparison avoids notifying one that is no
    // longer active. Passing the view as both new and old marks that no other view lost its place.
    if (view && m_pViewActive == view) view->OnActivateView(TRUE, view, view);
  }
  if (doc) doc->UpdateFrameCounts();
  // Done last because the title depends on the active document and on m_nWindow.
  OnUpdateFrameTitle(TRUE);
}

// ---------------------------------------------------------------------------
// Layout

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving bars and panes can send messages that ask for a layout again; the flag turns such
  // nested calls into no-ops instead of recursion.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

// Requests add up as bits, so several calls before the next idle update cost one layout, and a
// single call with notify is enough to set that bit.
void CFrameWnd::DelayRecalcLayout(BOOL notify) { m_nIdleFlags |= idleLayout | (notify ? idleNotify : 0); }

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();  // MDI children need the default sizing
  // A minimised frame has no useful client area, and restoring it sends another WM_SIZE that does
  // the layout.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // Copied and cleared before the work, so a request made during the layout or title update
  // survives for the next idle pass instead of being wiped.
  UINT flags = m_nIdleFlags;
  m_nIdleFlags = 0;
  if (flags & idleLayout) RecalcLayout((flags & idleNotify) != 0);
  if (flags & idleTitle) OnUpdateFrameTitle(TRUE);
  return 0;
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
  CWnd* wnd = GetDescendantWindow((int)id, TRUE);
  if (auto* bar = DYNAMIC_DOWNCAST(CControlBar, wnd)) return bar;
  // Floating bars live in mini frames, outside the frame's own windows.
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // The list can hold bars whose window does not exist; those have no id to compare.
    if (bar->m_hWnd && (UINT)bar->GetDlgCtrlID() == id) return bar;
  }
  return nullptr;
}

// Takes one of three paths: a floating bar changes at once together with its mini frame and
// ignores delay, a delayed change waits for the idle layout, and otherwise the bar changes and the
// frame is laid out immediately.
void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (!bar || !bar->m_hWnd) return;
  if (bar->IsFloating()) {  // at once, with its mini frame
    bar->SetWindowPos(nullptr, 0, 0, 0, 0,
                      SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    CWnd* mini = bar->m_pDockBar->GetParent();
    if (mini && mini->IsFrameWnd()) static_cast<CFrameWnd*>(mini)->RecalcLayout();
    // Counted after the bar itself has changed: hiding one of two visible bars leaves 1 and the
    // mini frame stays, hiding the last gives 0 and it goes too. SW_SHOWNA shows it without taking
    // activation from the frame.
    if (mini) mini->ShowWindow(bar->m_pDockBar->GetDockedVisibleCount() > 0 ? SW_SHOWNA : SW_HIDE);
    return;
  }
  if (delay) {
    bar->DelayShow(show);
    DelayRecalcLayout();
    return;
  }
  bar->SetWindowPos(nullptr, 0, 0, 0, 0,
                    SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  // FALSE tells the command routing that this id was not handled, so other targets still get it.
  if (!bar) return FALSE;
  // Tests the bar's own style bit, not IsWindowVisible, which would also report hidden when a
  // parent is hidden and so make the toggle go the wrong way.
  ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  if (CControlBar* bar = GetControlBar(pCmdUI->m_nID)) {
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
    return;
  }
  pCmdUI->ContinueRouting();
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  int key = 0;
  switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: key = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: key = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: key = VK_SCROLL; break;
    default: key = VK_INSERT; break;
  }
  // The low bit of GetKeyState is the toggle state, the high bit is whether the key is down. An
  // indicator must follow the former, or it would light just while the key is held.
  pCmdUI->Enable((::GetKeyState(key) & 1) != 0);
}

// ---------------------------------------------------------------------------
// Titles

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  // A null name makes the title fall back to m_strTitle alone, both without a document and when
  // addToTitle is FALSE.
  UpdateFrameTitleForDocument(addToTitle && doc ? (LPCWSTR)doc->GetTitle() : nullptr);
}

// With docName "Report", m_nWindow 2 and m_strTitle "Editor" the caption becomes "Report:2 -
// Editor"; with m_nWindow 0 the number is left out, giving "Report - Editor".
void CFrameWnd::UpdateFrameTitleForDocument(LPCWSTR docName) {
  CString title;
  if (docName && *docName) {
    title = docName;
    if (m_nWindow > 0) title.AppendFormat(L":%d", m_nWindow);
    if (!m_strTitle.IsEmpty()) {
      title += L" - ";
      title += m_strTitle;
    }
  } else {
    title = m_strTitle;
  }
  // An empty result leaves the present caption standing rather than blanking it.
  if (!title.IsEmpty()) SetTextIfChanged(m_hWnd, title);
}

// ---------------------------------------------------------------------------
// Prompts

void CFrameWnd::GetMessageString(UINT id, CString& message) const {
  CString text;
  if (!text.LoadString(id)) {
    // Emptied so that an id without a string clears the prompt and does not leave the previous
    // command's text in the bar.
    message.Empty();
    return;
  }
  int newline = text.Find(L'\n');
  // The part after the newline is not prompt text: "Open a file\nOpen" shows "Open a file".
  message = newline >= 0 ? text.Left(newline) : text;
}

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

// Sent, not posted, so the text pointer has to stay valid just until the call returns.
void CFrameWnd::SetMessageText(LPCWSTR text) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)text); }
void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)id, 0); }

// Text in lParam takes precedence over the id in wParam, and both zero clears the bar. The
// previous message id is the result.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT last = m_nIDLastMessage;
  if (CWnd* bar = GetMessageBar()) {
    CString message;
    if (lParam) message = (LPCWSTR)lParam;
    else if (wParam == AFX_IDS_IDLEMESSAGE) message.LoadString(AFX_IDS_IDLEMESSAGE);
    else if (wParam) GetMessageString((UINT)wParam, message);
    bar->SetWindowText(message);
  }
  // Kept even without a message bar. Literal text arrives with id 0, so 0 is recorded; the close
  // of a menu then still differs from it and brings the idle prompt back.
  m_nIDLastMessage = (UINT)wParam;
  m_nIDTracking = (UINT)wParam;
  return last;
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  // For a popup entry, item is the submenu's position and not a command id, so it must not be used
  // to look up a prompt; 0 clears the bar instead.
  UINT tracking;
  if (flags == 0xFFFF && !menu) tracking = AFX_IDS_IDLEMESSAGE;  // the menu closed
  else if (item == 0 || (flags & (MF_SEPARATOR | MF_POPUP))) tracking = 0;
  else if (item >= 0xF000) tracking = 0;  // system commands and the window list
  else tracking = item;
  m_nIDTracking = tracking;
  // Moving between two separators, for instance, gives 0 twice, and the second message is saved.
  if (tracking != m_nIDLastMessage) SendMessage(WM_SETMESSAGESTRING, (WPARAM)tracking);
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM) {
  // Restores the idle prompt if the last menu selection did not already do so.
  if (m_nIDLastMessage != AFX_IDS_IDLEMESSAGE) SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  return Default();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  // The system menu's items are handled by Windows and not by command handlers; updating them here
  // could disable them.
  if (sysMenu) {
    Default();
    return;
  }
  AfxUpdateMenuCmdUI(this, popup, m_bAutoMenuEnable);
}

// ---------------------------------------------------------------------------
// Commands and keys

BOOL CFrameWnd::RouteCmdToViewAndSelf(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CView* view = GetActiveView();
  if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Calls the base class explicitly: the virtual OnCmdMsg would come back to this method and
  // recurse without end.
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Order is view, frame, application, and the first to handle the command ends the search. The
  // first two steps are a separate method because CMDIChildWnd needs them without the application.
  if (RouteCmdToViewAndSelf(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // Keys of the frame's own windows, and of the program's other windows
  // (modeless dialogs, floating panes) when it is the main window.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    // Virtual, so a derived frame can choose the table by its current state, as CMDIFrameWnd does
    // with the active child's.
    HACCEL accel = GetDefaultAccelerator();
    if (accel && ::TranslateAcceleratorW(m_hWnd, accel, pMsg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam) {
  // The active child frame answers first; then the frame's own resource.
  CFrameWnd* active = GetActiveFrame();
  // A plain frame is its own active frame; without the comparison it would send the message to
  // itself forever.
  if (active && active != this && active->SendMessage(WM_COMMANDHELP, 0, lParam)) return TRUE;
  DWORD_PTR context = (DWORD_PTR)lParam;
  // An explicit context in lParam wins; otherwise the resource id given to LoadFrame is offset, so
  // 128 becomes HID_BASE_RESOURCE + 128. With neither, FALSE reports that no help was found.
  if (!context && m_nIDHelp) context = HID_BASE_RESOURCE + m_nIDHelp;
  if (!context) return FALSE;
  CWinApp* app = AfxGetApp();
  if (app) app->WinHelp(context, HELP_CONTEXT);
  return app != nullptr;
}

// ---------------------------------------------------------------------------
// Focus, activation, closing

void CFrameWnd::OnSetFocus(CWnd*) {
  // The frame passes keyboard focus on so that typing reaches the view; a view whose window is
  // gone is skipped.
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
  else Default();
}

void CFrameWnd::OnActivate(UINT state, CWnd*, BOOL) {
  Default();
  if (CView* view = GetActiveView()) view->OnActivateFrame(state, this);
}

namespace {
// Compares parent frames rather than counting views, since several splitter panes in one frame are
// several views but still one frame.
BOOL DocumentHasOtherFrame(CDocument* doc, CFrameWnd* frame) {
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CView* view = doc->GetNextView(pos);
    if (view && view->GetParentFrame() != frame) return TRUE;
  }
  return FALSE;
}
}  // namespace

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;  // the document refuses
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // The main window: every document agrees first, then all of them close.
    if (!doc && !app->SaveAllModified()) return;
    // The handle is copied because closing the documents may delete this object, after which
    // m_hWnd can no longer be read. The map lookup also covers a handle value that now belongs to
    // another window.
    HWND self = m_hWnd;
    app->CloseAllDocuments(FALSE);
    // A document's frames may include this one; then it is gone already.
    if (!::IsWindow(self) || CWnd::FromHandlePermanent(self) != this) return;
    DestroyWindow();
    return;
  }
  if (doc && doc->m_bAutoDelete) {
    if (!DocumentHasOtherFrame(doc, this)) {
      // Return at once: this object may already be deleted.
      doc->OnCloseDocument();  // destroys this frame with the document's others
      return;
    }
    // Other frames still show the document, so it stays open and is just told that this frame is
    // leaving.
    doc->PreCloseFrame(this);
  }
  DestroyWindow();
}
