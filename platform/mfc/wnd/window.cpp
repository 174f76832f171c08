// CWnd: handle maps, typed temporaries, the creation hook, the window
// procedure, message dispatch, commands, notifications and reflection.
#include "wndint.h"
#include "mfclayer/ole.h"

namespace afxwnd {

// The maps hang off the thread state, so each thread has its own set and a handle wrapped on one
// thread is unknown to the others. Code that may have to add an entry lets create default to true;
// pure lookups and removals pass false and accept null, so that asking never allocates.
ThreadMaps* Maps(bool create) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  if (!ts) return nullptr;
  if (!ts->m_pWindowLayer && create) ts->m_pWindowLayer = new ThreadMaps;
  return static_cast<ThreadMaps*>(ts->m_pWindowLayer);
}

HWND TopLevelOf(HWND hWnd) {
  // GetParent answers the owner for a popup window, so the WS_CHILD test has to come first: the
  // climb ends at the first window that is not a child and never crosses to an owner.
  while (hWnd && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = ::GetParent(hWnd);
    if (!parent) break;
    hWnd = parent;
  }
  return hWnd;
}

}  // namespace afxwnd

using namespace afxwnd;

namespace {

// The class of a typed temporary follows the window's system class.
struct TempClass {
  LPCWSTR systemClass;
  CWnd* (*make)();
};
template <class C>
CWnd* Make() { return new C; }

// Matches are on the whole class name. A window of any other class gets a plain CWnd from
// MakeTemporary.
const TempClass kTempClasses[] = {
    {L"Edit", &Make<CEdit>},
    {L"ComboBox", &Make<CComboBox>},
    {L"ListBox", &Make<CListBox>},
    {L"Button", &Make<CButton>},
    {L"Static", &Make<CStatic>},
    {L"ScrollBar", &Make<CScrollBar>},
    {WC_LISTVIEWW, &Make<CListCtrl>},
    {WC_TREEVIEWW, &Make<CTreeCtrl>},
    {WC_TABCONTROLW, &Make<CTabCtrl>},
    {WC_HEADERW, &Make<CHeaderCtrl>},
    {PROGRESS_CLASSW, &Make<CProgressCtrl>},
    {UPDOWN_CLASSW, &Make<CSpinButtonCtrl>},
    {TOOLTIPS_CLASSW, &Make<CToolTipCtrl>},
};

CWnd* MakeTemporary(void* h) {
  // The zeroed buffer means that a failed GetClassNameW leaves an empty name, which matches no
  // entry and ends in a plain CWnd.
  wchar_t name[64] = {};
  ::GetClassNameW((HWND)h, name, 64);
  // Window class names ignore case, hence the TRUE: a window that reports "EDIT" still becomes a
  // CEdit.
  for (const TempClass& c : kTempClasses)
    if (::CompareStringOrdinal(name, -1, c.systemClass, -1, TRUE) == CSTR_EQUAL) return c.make();
  return new CWnd;
}

const wchar_t kDefaultClass[] = L"VqLayerWnd";

// The window that the next HCBT_CREATEWND belongs to.
LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // The hook sees every window the thread creates, so it acts only while CreateEx has left an
  // object waiting in m_pWndInit.
  if (code == HCBT_CREATEWND && ts->m_pWndInit) {
    HWND hWnd = (HWND)wParam;
    // A longer class name is cut to 15 characters, which still cannot compare equal to "IME".
    wchar_t name[16] = {};
    ::GetClassNameW(hWnd, name, 16);
    // The system may create an IME helper window on the way. It must not take the object, so
    // m_pWndInit stays set for the window that follows.
    if (::CompareStringOrdinal(name, -1, L"IME", -1, TRUE) != CSTR_EQUAL) {
      CWnd* wnd = ts->m_pWndInit;
      // Cleared before anything else runs, so that the object is given to one window only.
      // AfxUnhookWindowCreate reads the null as proof that the window got here.
      ts->m_pWndInit = nullptr;
      // This hook code comes before WM_NCCREATE. Attaching now and then swapping the procedure
      // lets the object see its window's messages from the first one; in the other order
      // AfxWndProc would find no object in the map.
      wnd->Attach(hWnd);
      wnd->PreSubclassWindow();
      WNDPROC old = (WNDPROC)::GetWindowLongPtrW(hWnd, GWLP_WNDPROC);
      // If the class already uses AfxWndProc, storing it as m_pfnSuper would make DefWindowProc
      // call back into AfxWndProc without end. A null m_pfnSuper sends default handling to
      // DefWindowProcW instead.
      if (old != &AfxWndProc) {
        wnd->m_pfnSuper = old;
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
      }
    }
  }
  return ::CallNextHookEx(ts->m_hHookOldCbtFilter, code, wParam, lParam);
}

// Which child a parent message names, for reflection.
HWND ReflectTarget(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    // The window's own scroll bars send a null lParam, so their messages name no child and are not
    // reflected.
    case WM_HSCROLL: case WM_VSCROLL: case WM_VKEYTOITEM: case WM_CHARTOITEM:
      return (HWND)lParam;
    case WM_DRAWITEM: {
      auto* d = (LPDRAWITEMSTRUCT)lParam;
      // For a menu item hwndItem holds a menu handle, which must not be looked up as a window.
      return d->CtlType == ODT_MENU ? nullptr : d->hwndItem;
    }
    case WM_MEASUREITEM: {
      auto* m = (LPMEASUREITEMSTRUCT)lParam;
      // This structure carries no window handle, only the control id, so the child has to be found
      // through its parent.
      return m->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(self, (int)m->CtlID);
    }
    case WM_COMPAREITEM: return ((LPCOMPAREITEMSTRUCT)lParam)->hwndItem;
    case WM_DELETEITEM: return ((LPDELETEITEMSTRUCT)lParam)->hwndItem;
    case WM_PARENTNOTIFY: {
      UINT event = LOWORD(wParam);
      // lParam is a child handle only for these two events; for mouse events it holds coordinates.
      return (event == WM_CREATE || event == WM_DESTROY) ? (HWND)lParam : nullptr;
    }
  }
  return nullptr;
}

// The seven messages are consecutive, 0x0132 to 0x0138, so a range test is enough. The distance
// from the first one is the control type: WM_CTLCOLORSTATIC gives 6.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The menu (or popup) holding item id, searched from root.
HMENU FindMenuHolding(HMENU root, UINT id) {
  if (!root) return nullptr;
  int count = ::GetMenuItemCount(root);
  for (int i = 0; i < count; i++) {
    HMENU sub = ::GetSubMenu(root, i);
    if (sub) {
      // An item that opens a popup is identified by its submenu handle cut to 32 bits. It is held
      // by root, not by the popup, so this test comes before the search goes down into sub.
      if ((UINT)(UINT_PTR)sub == id) return root;
      if (HMENU found = FindMenuHolding(sub, id)) return found;
    } else if (::GetMenuItemID(root, i) == id) {
      return root;
    }
  }
  return nullptr;
}

CMenu* PermanentMenuFor(HMENU holder, HMENU root) {
  // The object of the popup itself wins; failing that, the object attached to the root menu serves
  // all popups below it.
  if (CMenu* m = CMenu::FromHandlePermanent(holder)) return m;
  return root ? CMenu::FromHandlePermanent(root) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers used by the message-map crackers

AFX_API CWnd* AFXAPI AfxWndFromHandle(HWND hWnd) { return CWnd::FromHandle(hWnd); }
AFX_API CScrollBar* AFXAPI AfxScrollBarFromHandle(HWND hWnd) {
  return hWnd ? static_cast<CScrollBar*>(CWnd::FromHandle(hWnd)) : nullptr;
}
AFX_API HWND AFXAPI AfxHwndOf(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }
AFX_API WNDPROC AFXAPI AfxGetAfxWndProc() { return &AfxWndProc; }

// ---------------------------------------------------------------------------
// Construction and the handle maps

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;
// Stores the value without entering it in a map, which is how the insert-after constants carry
// their special values. HWND_TOP is null, so wndTop looks like an object without a window.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

CWnd::~CWnd() {
  // The insert-after constants (wndTop and the like) hold no window.
  if (!m_hWnd || m_hWnd == HWND_BOTTOM || m_hWnd == HWND_TOPMOST || m_hWnd == HWND_NOTOPMOST) return;
  ThreadMaps* maps = Maps(false);
  // Only the permanent object of a window destroys it; a temporary, or an object whose entry has
  // been replaced, leaves the window alone. At this point virtual calls reach CWnd's own versions,
  // so a derived PostNcDestroy or message handler no longer runs during the destruction.
  if (maps && maps->wnd.LookupPermanent(m_hWnd) == this) {
    AfxTrace(L"a window object was deleted while its window existed; destroying the window\n");
    DestroyWindow();
  }
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  // A temporary gets nothing but the handle: it is not subclassed and has no module state. It
  // lives until DeleteTempMap, so callers must not keep the pointer.
  return Maps()->wnd.FromHandle(hWnd, &MakeTemporary, [](CWnd* w, void* h) { w->m_hWnd = (HWND)h; });
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  ThreadMaps* maps = hWnd ? Maps(false) : nullptr;
  return maps ? maps->wnd.LookupPermanent(hWnd) : nullptr;
}

// Pointers to temporaries obtained earlier on this thread dangle after this call; permanent
// objects are untouched.
void PASCAL CWnd::DeleteTempMap() {
  if (ThreadMaps* maps = Maps(false)) maps->wnd.DeleteTemporaries([](CWnd* w) { w->m_hWnd = nullptr; });
}

BOOL CWnd::Attach(HWND hWnd) {
  if (!hWnd) return FALSE;
  // This replaces any entry the handle already has, which is why SubclassWindow checks for a
  // permanent object first. A temporary for the same handle may remain, but lookups try the
  // permanent map first.
  Maps()->wnd.SetPermanent(hWnd, this);
  m_hWnd = hWnd;
  // The module state current at this moment is the one CallInWindowScope switches to for the
  // window's messages.
  m_pModuleState = AfxGetModuleState();
  return TRUE;
}

// Undoes the map entry but not the window procedure; UnsubclassWindow puts that back before it
// calls this.
HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd)
    if (ThreadMaps* maps = Maps(false)) maps->wnd.RemovePermanent(hWnd, this);
  m_hWnd = nullptr;
  return hWnd;
}

// ---------------------------------------------------------------------------
// Creation

LPCWSTR PASCAL CWnd::GetDefaultClassName() {
  // The static initialiser runs once, on the first request for the default class.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;  // any module may create it
    // The class has no procedure of its own to speak of. The creation hook replaces DefWindowProcW
    // by AfxWndProc and keeps it as m_pfnSuper.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetLayerInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kDefaultClass;
    // A class that is already registered is as good as a new one.
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
  return kDefaultClass;
}

// Overrides may change any field of cs, since CreateEx passes the structure's values on to
// CreateWindowExW afterwards. Returning FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = GetDefaultClassName();
  return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  // The rectangle's corners become a position and a size: {10, 10, 110, 40} is a window at 10,10
  // that is 100 wide and 30 high. For a child window the menu argument carries the id.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxHwndOf(parent), (HMENU)(UINT_PTR)id, (LPVOID)context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxHwndOf(parent), (HMENU)(UINT_PTR)id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx,
                    int cy, HWND hWndParent, HMENU idOrMenu, LPVOID param) {
  CREATESTRUCTW cs{};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = style;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.hwndParent = hWndParent;
  cs.hMenu = idOrMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  // A refusal still runs PostNcDestroy, so an object that deletes itself there is freed. After any
  // FALSE from CreateEx the caller must assume that the object may be gone.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Set immediately before the call, after PreCreateWindow, so that a window created by an
  // override there cannot take this object.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Here the object was never attached, so no WM_NCDESTROY can reach it and PostNcDestroy has to
  // be called by hand.
  if (!AfxUnhookWindowCreate()) {  // the window never reached the hook
    if (hWnd) ::DestroyWindow(hWnd);
    PostNcDestroy();
    return FALSE;
  }
  // The hook did attach the object but the window was then refused, for instance by WM_CREATE
  // answering -1. AfxCallWndProc ran PostNcDestroy on WM_NCDESTROY, so calling it again or reading
  // a member here could touch a deleted object.
  if (!hWnd) return FALSE;  // creation failed; the object may be gone (PostNcDestroy)
  return m_hWnd == hWnd;
}

void AFXAPI AfxHookWindowCreate(CWnd* wnd) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // An installed hook is reused, as when a WM_CREATE handler creates child windows while the outer
  // CreateEx is still running.
  if (!ts->m_hHookOldCbtFilter)
    ts->m_hHookOldCbtFilter = ::SetWindowsHookExW(WH_CBT, &CbtFilterHook, nullptr, ::GetCurrentThreadId());
  ts->m_pWndInit = wnd;
}

BOOL AFXAPI AfxUnhookWindowCreate() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // After nested creations the inner call has already removed the hook, so the outer one finds
  // null here. It still succeeds, because its own m_pWndInit was consumed before the nesting
  // began.
  if (ts->m_hHookOldCbtFilter) {
    ::UnhookWindowsHookEx(ts->m_hHookOldCbtFilter);
    ts->m_hHookOldCbtFilter = nullptr;
  }
  // A pointer still waiting means the hook never matched it to a window. It is cleared so that a
  // later window cannot pick it up.
  if (ts->m_pWndInit) {
    ts->m_pWndInit = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // AfxCallWndProc detaches the object during this call and PostNcDestroy may delete it, so no
  // member is read afterwards.
  return ::DestroyWindow(m_hWnd);
}

// Called with m_hWnd already set but before AfxWndProc is installed, both from the creation hook
// and from SubclassWindow.
void CWnd::PreSubclassWindow() {}
// The last call a window's end makes on its object, so an override may delete the object. It also
// runs after some failed creations, when there never was a window.
void CWnd::PostNcDestroy() {}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // A handle that already has a permanent object is refused, since Attach would silently push that
  // object out of the map.
  if (!hWnd || !::IsWindow(hWnd) || FromHandlePermanent(hWnd)) return FALSE;
  // Attached before the procedure is swapped, so that AfxWndProc finds the object for the first
  // message it gets.
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
  if (!old) {
    Detach();
    return FALSE;
  }
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND hWnd = ::GetDlgItem(AfxHwndOf(parent), (int)id);
  return hWnd ? SubclassWindow(hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // Only a stored procedure is put back. A window left on AfxWndProc is answered by DefWindowProcW
  // there once Detach has removed its object.
  if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

// ---------------------------------------------------------------------------
// The window procedure

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  // Temporaries do not count here: a window without a permanent object on this thread gets default
  // handling only.
  if (!wnd || wnd->m_hWnd != hWnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  return CallInWindowScope(wnd, hWnd, message, wParam, lParam);
}

namespace afxwnd {

// A window handles its messages in the module scope it was attached in,
// whatever scope the code that sent or dispatched them runs in: the
// program's windows keep the program's application and resources while a
// regular DLL's code pumps messages, and the DLL's windows keep the DLL's.
LRESULT CallInWindowScope(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AFX_MODULE_STATE* scope = wnd->m_pModuleState;
  if (scope && scope != AfxGetModuleState()) {
    // The switch lasts to the end of this block, so the previous module state returns once the
    // message has been handled.
    AFX_MAINTAIN_STATE2 inScope(scope);
    return AfxCallWndProc(wnd, hWnd, message, wParam, lParam);
  }
  return AfxCallWndProc(wnd, hWnd, message, wParam, lParam);
}

}  // namespace afxwnd

LRESULT AFXAPI AfxCallWndProc(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // Handlers send further messages, which come through here again and overwrite m_lastSentMsg. The
  // copy on the stack is put back at the end, so that Default and GetCurrentMessage see the outer
  // message again.
  MSG saved = ts->m_lastSentMsg;
  ts->m_lastSentMsg.hwnd = hWnd;
  ts->m_lastSentMsg.message = message;
  ts->m_lastSentMsg.wParam = wParam;
  ts->m_lastSentMsg.lParam = lParam;
  ts->m_lastSentMsg.time = (DWORD)::GetMessageTime();
  DWORD pos = ::GetMessagePos();
  // The cast to short keeps the sign for screens left of or above the primary one: 0xFFF6 is -10,
  // not 65526.
  ts->m_lastSentMsg.pt.x = (short)LOWORD(pos);
  ts->m_lastSentMsg.pt.y = (short)HIWORD(pos);
  // Remembered for RouteMenuOwnerDraw, which needs the open popup when the menu is not part of the
  // window's menu bar.
  if (message == WM_INITMENUPOPUP) {
    ts->m_hTrackingMenu = (HMENU)wParam;
    ts->m_hTrackingWindow = hWnd;
  }

  LRESULT result = wnd->WindowProc(message, wParam, lParam);

  // WM_NCDESTROY is the last message of a window. The handle is compared because a handler may
  // have detached the object already.
  if (message == WM_NCDESTROY && wnd->m_hWnd == hWnd) {
    if (wnd->m_pDropTarget) wnd->m_pDropTarget->Revoke();  // the window's drop target goes with it
    // The object lets go of its window: old procedure back, detach, then its own clean-up.
    if (wnd->m_pfnSuper && (WNDPROC)::GetWindowLongPtrW(hWnd, GWLP_WNDPROC) == &AfxWndProc)
      ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)wnd->m_pfnSuper);
    wnd->m_pfnSuper = nullptr;
    // The menu is forgotten together with its window, so that a later window with a reused handle
    // does not inherit it.
    if (ts->m_hTrackingWindow == hWnd) {
      ts->m_hTrackingWindow = nullptr;
      ts->m_hTrackingMenu = nullptr;
    }
    CWinThread* thread = AfxGetThread();
    if (thread && thread->m_pMainWnd == wnd) {
      // The main window going ends the program's message loop.
      if (!AfxGetModuleState()->m_bDLL) AfxPostQuitMessage(0);
      thread->m_pMainWnd = nullptr;
    }
    // Detaching comes first: if PostNcDestroy deletes the object, its destructor finds no handle
    // and does not try to destroy the window again. After that call wnd may be dangling, so only
    // the thread state and locals are used.
    wnd->Detach();
    wnd->PostNcDestroy();
  }
  ts->m_lastSentMsg = saved;
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The stored value may be a special handle rather than a plain function address, when the old
  // procedure is ANSI, so it has to go through CallWindowProcW.
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& m = AfxGetThreadState()->m_lastSentMsg;
  // The parameters come from the message as it arrived, so changes a handler made to its own
  // arguments have no effect here.
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage() { return &AfxGetThreadState()->m_lastSentMsg; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    // FALSE makes WindowProc fall back to DefWindowProc; a handled command answers 1.
    if (!OnCommand(wParam, lParam)) return FALSE;
    result = 1;
  } else if (message == WM_NOTIFY) {
    NMHDR* hdr = (NMHDR*)lParam;
    if (!hdr || !OnNotify(wParam, lParam, &result)) return FALSE;
  } else {
    // Reflected parent messages: the permanent child named by the message goes first.
    HWND child = ReflectTarget(m_hWnd, message, wParam, lParam);
    // Only a permanent child can take its message back. The comparison with m_hWnd keeps a window
    // from reflecting to itself.
    CWnd* childWnd = (child && child != m_hWnd) ? FromHandlePermanent(child) : nullptr;
    if (!(childWnd && childWnd->OnChildNotify(message, wParam, lParam, &result))) {
      // A colour message's own entry first, then the entry of all of them.
      const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message);
      if (!entry && IsCtlColor(message)) entry = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR);
      if (entry) {
        AfxMsgCall call{message, wParam, lParam, 0, IsCtlColor(message) ? (int)(message - WM_CTLCOLORMSGBOX) : 0,
                        nullptr, 0};
        entry->pfnThunk(this, call);
        result = call.result;
      } else if ((message == WM_DRAWITEM || message == WM_MEASUREITEM) && RouteMenuOwnerDraw(message, lParam)) {
        result = TRUE;
      } else {
        return FALSE;
      }
    }
  }
  if (pResult) *pResult = result;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Commands, notifications, reflection

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int code = HIWORD(wParam);
  if (!hWndCtrl) {
    // The high word is 1 for an accelerator and 0 for a menu item; both must look the same to the
    // command handlers.
    if (code == 1) code = CN_COMMAND;  // an accelerator counts as a command
  } else if (hWndCtrl != m_hWnd) {
    CWnd* ctrl = FromHandlePermanent(hWndCtrl);
    // The control gets its own notification first; only if it declines does the command go on
    // through this window's route.
    if (ctrl && ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  if (id >= 0xF000) return FALSE;  // system commands are not routed
  if (!hWndCtrl && !CommandEnabled(id)) return TRUE;  // a disabled command does not run
  return OnCmdMsg(id, code, nullptr, nullptr);
}

namespace {
// Notes what an update handler decides, touching nothing.
class CProbeCmdUI : public CCmdUI {
 public:
  // Stays TRUE when no update handler answers, so a command without one is allowed to run.
  BOOL enabled = TRUE;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCWSTR) override {}
};
}  // namespace

BOOL CWnd::CommandEnabled(UINT id) {
  CProbeCmdUI probe;
  probe.m_nID = id;
  // Sends the update request along the same OnCmdMsg route as the command itself, so the handler
  // that greys a menu item also blocks its accelerator.
  OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled;
}

namespace {

// Whether a tool tip's notification names its tool by the tool's window
// handle (a window tool, TTF_IDISHWND) rather than by an id.
bool ToolIdIsWindow(const NMHDR* hdr) {
  // Notification codes are negative numbers held in an unsigned field. TTN_FIRST is -520 and
  // TTN_LAST -549, so the first is the larger and the range test runs downwards.
  if (hdr->code > TTN_FIRST || hdr->code < TTN_LAST || !hdr->hwndFrom) return false;
  UINT flags = 0;
  if (hdr->code == TTN_GETDISPINFOW) {
    flags = ((const NMTTDISPINFOW*)hdr)->uFlags;
  } else if (hdr->code == TTN_GETDISPINFOA) {
    flags = ((const NMTTDISPINFOA*)hdr)->uFlags;
  } else {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    // Other notifications carry no flags, so the tool tip is asked for its current tool. If that
    // is not the tool named in hdr, its flags say nothing about this notification.
    if (!::SendMessageW(hdr->hwndFrom, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti) || ti.uId != hdr->idFrom) return false;
    flags = ti.uFlags;
  }
  return (flags & TTF_IDISHWND) && ::IsWindow((HWND)hdr->idFrom);
}

// The id a notification is routed by: the control id of a window tool.
UINT NotifyRouteId(const NMHDR* hdr) {
  // idFrom is a window handle here, so the control id is used instead; otherwise a map entry
  // written for that id would not match.
  if (ToolIdIsWindow(hdr)) return (UINT)::GetDlgCtrlID((HWND)hdr->idFrom);
  return (UINT)hdr->idFrom;
}

}  // namespace

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  if (hdr->hwndFrom && hdr->hwndFrom != m_hWnd) {
    CWnd* ctrl = FromHandlePermanent(hdr->hwndFrom);
    if (ctrl && ctrl->OnChildNotify(WM_NOTIFY, hdr->idFrom, lParam, pResult)) return TRUE;
  }
  AFX_NOTIFY notify{pResult, hdr};
  // Packs the low 16 bits of the code under WM_NOTIFY in the high word: NM_CLICK, -2, becomes
  // 0x004EFFFE. This keeps notifications apart from command codes on the shared OnCmdMsg route.
  return OnCmdMsg(NotifyRouteId(hdr), (int)MAKELONG(hdr->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND)
    return DispatchCommand(WM_COMMAND + WM_REFLECT_BASE, HIWORD(wParam), 0, nullptr, nullptr);
  if (message == WM_NOTIFY) {
    NMHDR* hdr = (NMHDR*)lParam;
    // Gives the handler somewhere to write its result when the caller passed no pointer.
    LRESULT dummy = 0;
    AFX_NOTIFY notify{pResult ? pResult : &dummy, hdr};
    return DispatchCommand(WM_NOTIFY + WM_REFLECT_BASE, (int)hdr->code, 0, &notify, nullptr);
  }
  bool ctlColor = IsCtlColor(message);
  // A colour message's own reflected entry (ON_MESSAGE) first, then
  // ON_WM_CTLCOLOR_REFLECT, whose handler answers the brush.
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message + WM_REFLECT_BASE);
  bool anyColour = false;
  if (!entry && ctlColor) {
    entry = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR + WM_REFLECT_BASE);
    anyColour = true;
  }
  if (!entry) return FALSE;
  AfxMsgCall call{message, wParam, lParam, 0, ctlColor ? (int)(message - WM_CTLCOLORMSGBOX) : 0, nullptr, 0};
  LRESULT answer = entry->pfnThunk(this, call);
  // The handler of the shared entry hands its brush back as the thunk's return value, so it is
  // moved to where the other entries leave their result.
  if (anyColour) call.result = answer;
  if (ctlColor && !call.result) return FALSE;  // no brush: the parent decides
  if (pResult) *pResult = call.result;
  return TRUE;
}

BOOL CWnd::RouteMenuOwnerDraw(UINT message, LPARAM lParam) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // A popup opened in this window comes before its menu bar, so that context menus are found too.
  HMENU root = (ts->m_hTrackingWindow == m_hWnd && ts->m_hTrackingMenu) ? ts->m_hTrackingMenu : ::GetMenu(m_hWnd);
  if (message == WM_DRAWITEM) {
    auto* dis = (LPDRAWITEMSTRUCT)lParam;
    if (dis->CtlType != ODT_MENU) return FALSE;
    // For menu items hwndItem is the handle of the menu that holds the item, so no search is
    // needed when drawing.
    CMenu* menu = PermanentMenuFor((HMENU)dis->hwndItem, root);
    if (!menu) return FALSE;
    menu->DrawItem(dis);
    return TRUE;
  }
  auto* mis = (LPMEASUREITEMSTRUCT)lParam;
  if (mis->CtlType != ODT_MENU) return FALSE;
  // Measuring names only the item, not its menu, so the holder is searched by id.
  HMENU holder = FindMenuHolding(root, mis->itemID);
  // The last popup opened may not contain the item, so the menu bar is searched next. root is
  // changed along with it, because PermanentMenuFor falls back on the object of the root that was
  // searched.
  if (!holder && root != ::GetMenu(m_hWnd)) holder = FindMenuHolding(root = ::GetMenu(m_hWnd), mis->itemID);
  CMenu* menu = holder ? PermanentMenuFor(holder, root) : nullptr;
  if (!menu) return FALSE;
  menu->MeasureItem(mis);
  return TRUE;
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
  if (!RouteMenuOwnerDraw(WM_DRAWITEM, (LPARAM)dis)) Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) {
  if (!RouteMenuOwnerDraw(WM_MEASUREITEM, (LPARAM)mis)) Default();
}

// ---------------------------------------------------------------------------
// Pre-translation

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd; ) {
    CWnd* wnd = FromHandlePermanent(hWnd);
    if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the window had its turn, so hWndStop and the top-level window are offered the
    // message too. Stopping at a window that is not a child keeps the walk from going on to the
    // owner.
    if (hWnd == hWndStop || !(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) break;
    hWnd = ::GetParent(hWnd);
  }
  return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
// -1 means that no tool lies under the point.
INT_PTR CWnd::OnToolHitTest(CPoint, TOOLINFOW*) const { return -1; }
BOOL CWnd::IsFrameWnd() const { return FALSE; }

void CWnd::WinHelp(DWORD_PTR data, UINT command) {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(data, command);
}
