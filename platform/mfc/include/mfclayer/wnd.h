// Command targets, windows, command update and the application object.
#pragma once
#include "object.h"
#include "cstring.h"
#include "geometry.h"
#include "collections.h"
#include "module.h"
#include "thread.h"
#include "msgmap.h"
#include "gdi.h"
#include "olemaps.h"
#include "../mfclayer_res.h"

// Member names that windows.h also defines as macros.
#undef GetNextWindow
#undef SubclassWindow

class CWnd;
class CFrameWnd;
class CScrollBar;
class CDataExchange;
class CDocument;
class CDocManager;
class CRecentFileList;
struct CCreateContext;
class CDocTemplate;
class CCommandLineInfo;
class CPrintDialog;
class COleDropTarget;
class COleControlSite;
struct AfxDispatchObject;

// ---------------------------------------------------------------------------
// Command targets

class AFX_API CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  virtual ~CCmdTarget();

  // Routes a command (nCode CN_COMMAND or a control code), an update request
  // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI*) or a notification
  // (MAKELONG(code, WM_NOTIFY), pExtra the AFX_NOTIFY*) through this target.
  // With handlerInfo it only tells whether a handler exists and fills it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The first entry of the map chain for a window message (registered
  // messages included), or null.
  static const AFX_MSGMAP_ENTRY* PASCAL FindMessageEntry(const AFX_MSGMAP* map, UINT message);
  // The first entry for a command, update or notification kind, or null.
  static const AFX_MSGMAP_ENTRY* PASCAL FindCommandEntry(const AFX_MSGMAP* map, UINT message, int code, UINT id);
  // Calls the map's handler of a command kind; answers whether one handled it.
  BOOL DispatchCommand(UINT message, int code, UINT id, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // Automation (olectl/): an IDispatch over the class's dispatch map. The
  // object starts with one reference; the last release calls OnFinalRelease,
  // which deletes it.
  void EnableAutomation();
  BOOL IsAutomationEnabled() const { return m_pDispatch != nullptr; }
  LPDISPATCH GetIDispatch(BOOL addRef);
  static CCmdTarget* PASCAL FromIDispatch(LPDISPATCH dispatch);
  DWORD ExternalAddRef();
  DWORD ExternalRelease();
  virtual void OnFinalRelease();
  virtual const AFX_DISPMAP* GetDispatchMap() const;
  // The events of hosted controls that this container handles (ON_EVENT).
  virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

 protected:
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_DISPMAP* PASCAL GetThisDispatchMap();
  static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();

  LONG m_dwRef = 1;
  AfxDispatchObject* m_pDispatch = nullptr;
  friend struct AfxDispatchObject;
};

// ---------------------------------------------------------------------------
// Command update: one object per menu item, bar button or pane being updated.

class AFX_API CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;     // the menu holding the item, or null
  CMenu* m_pSubMenu = nullptr;  // the popup the item opens, or null
  CWnd* m_pOther = nullptr;     // the bar or window being updated, or null
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;
  CMenu* m_pParentMenu = nullptr;

  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCWSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks target for the state; when no update handler set it and
  // disableIfNoHandler is set, enables the item only when a command handler exists.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Updates every item of a popup menu through target (as a frame does on
// WM_INITMENUPOPUP). An item that opens a submenu follows its first command.
AFX_API void AFXAPI AfxUpdateMenuCmdUI(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler);

// ---------------------------------------------------------------------------
// Layout of control bars (RepositionBars and WM_SIZEPARENT)

struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP;      // deferred positions; null when only asking
  RECT rect;      // what is left over; each bar takes its part
  SIZE sizeTotal; // the bars' total size
  BOOL bStretch;
};
// Moves hWnd to rect within a layout (deferred when the layout defers).
AFX_API void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* layout, HWND hWnd, LPCRECT rect);

// ---------------------------------------------------------------------------
// Windows

class AFX_API CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  HWND m_hWnd = nullptr;

  CWnd();
  explicit CWnd(HWND hWnd);
  virtual ~CWnd();

  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  operator HWND() const { return AfxHwndOf(this); }
  HWND GetSafeHwnd() const { return AfxHwndOf(this); }
  BOOL operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }
  BOOL operator!=(const CWnd& other) const { return m_hWnd != other.m_hWnd; }

  // Handle maps. FromHandle answers the permanent object, or a temporary whose
  // class follows the window's system class ("Edit" gives a CEdit and so on).
  static CWnd* PASCAL FromHandle(HWND hWnd);
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HWND hWnd);
  HWND Detach();

  // Creation
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, CCreateContext* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                        int cx, int cy, HWND hWndParent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL DestroyWindow();
  virtual void PreSubclassWindow();
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  // The layer's default window class (used when PreCreateWindow finds none).
  static LPCWSTR PASCAL GetDefaultClassName();

  // Message processing
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy();
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Looks the message up among this window's reflected entries.
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Offers pMsg to PreTranslateMessage of its window and of each parent up to
  // and including hWndStop (the top window when hWndStop is not an ancestor).
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  virtual void DoDataExchange(CDataExchange* pDX);
  // Runs DoDataExchange: controls to fields (with validation) when
  // bSaveAndValidate, else fields to controls. FALSE when a routine failed.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual CScrollBar* GetScrollBarCtrl(int bar) const;
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const;
  virtual BOOL IsFrameWnd() const;
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
  // The current message sent to the default procedure again.
  LRESULT Default();
  static const MSG* PASCAL GetCurrentMessage();

  // Owners, relatives, layout
  void SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }
  CWnd* GetOwner() const;
  static CWnd* PASCAL GetSafeOwner(CWnd* parent = nullptr, HWND* pWndTop = nullptr);
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent->GetSafeHwnd())); }
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                BOOL onlyPermanent = FALSE);
  enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
  void RepositionBars(UINT first, UINT last, UINT idLeftOver, UINT flags = reposDefault, LPRECT rectParam = nullptr,
                      LPCRECT rectClient = nullptr, BOOL stretch = TRUE);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD remove, DWORD add, UINT swpFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD remove, DWORD add, UINT swpFlags);
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

  // Text
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(LPWSTR text, int max) const { return ::GetWindowTextW(m_hWnd, text, max); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetFont(CFont* font, BOOL redraw = TRUE) {
    ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)font->GetSafeHandle(), redraw);
  }
  CFont* GetFont() const { return CFont::FromHandle((HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }

  // Geometry
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, AfxInsertAfterHandle(after), x, y, cx, cy, flags);
  }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const { ::ClientToScreen(m_hWnd, (LPPOINT)r); ::ClientToScreen(m_hWnd, ((LPPOINT)r) + 1); }
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const { ::ScreenToClient(m_hWnd, (LPPOINT)r); ::ScreenToClient(m_hWnd, ((LPPOINT)r) + 1); }
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), points, count);
  }
  void MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), (LPPOINT)r, 2); }
  BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { return ::GetWindowPlacement(m_hWnd, wp); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  int SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }
  int GetWindowRgn(HRGN rgn) const { return ::GetWindowRgn(m_hWnd, rgn); }

  // State
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, wnd->GetSafeHwnd()); }
  DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, id); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  BOOL FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }
  HICON SetIcon(HICON icon, BOOL big) { return (HICON)::SendMessageW(m_hWnd, WM_SETICON, big, (LPARAM)icon); }
  HICON GetIcon(BOOL big) const { return (HICON)::SendMessageW(m_hWnd, WM_GETICON, big, 0); }
  void SetRedraw(BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0); }
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  void DragAcceptFiles(BOOL accept = TRUE);

  // Focus, capture and the other windows of the system
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }
  static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
  static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  static CWnd* PASCAL FindWindow(LPCWSTR className, LPCWSTR windowName) {
    return FromHandle(::FindWindowW(className, windowName));
  }
  static CWnd* PASCAL WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
  CWnd* ChildWindowFromPoint(POINT p, UINT flags = CWP_ALL) const {
    return FromHandle(::ChildWindowFromPointEx(m_hWnd, p, flags));
  }
  CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
  CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, flag)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }

  // Menus
  CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
  BOOL SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu->GetSafeHmenu()); }
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  CMenu* GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

  // Painting
  CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
  CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
  CDC* GetDCEx(CRgn* clip, DWORD flags) { return CDC::FromHandle(::GetDCEx(m_hWnd, (HRGN)clip->GetSafeHandle(), flags)); }
  int ReleaseDC(CDC* dc) { return ::ReleaseDC(m_hWnd, dc->GetSafeHdc()); }
  CDC* BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
  void EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE) { ::InvalidateRgn(m_hWnd, (HRGN)rgn->GetSafeHandle(), erase); }
  void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, (HRGN)rgn->GetSafeHandle(), flags);
  }
  BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
  void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }
  void ScrollWindow(int dx, int dy, LPCRECT r = nullptr, LPCRECT clip = nullptr) { ::ScrollWindow(m_hWnd, dx, dy, r, clip); }
  int ScrollWindowEx(int dx, int dy, LPCRECT r, LPCRECT clip, CRgn* update, LPRECT updateRect, UINT flags) {
    return ::ScrollWindowEx(m_hWnd, dx, dy, r, clip, (HRGN)update->GetSafeHandle(), updateRect, flags);
  }

  // Timers
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void(CALLBACK* fn)(HWND, UINT, UINT_PTR, DWORD) = nullptr) {
    return ::SetTimer(m_hWnd, id, elapse, fn);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

  // Scroll bars: each asks GetScrollBarCtrl(bar) first and works on that control when there is one.
  int GetScrollPos(int bar) const;
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
  BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
  int GetScrollLimit(int bar);
  void ShowScrollBar(UINT bar, BOOL show = TRUE);
  void EnableScrollBarCtrl(int bar, BOOL enable = TRUE);
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, bar, arrows); }

  // Messages
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
  }

  // Dialog items
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
  void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  int GetDlgItemText(int id, LPWSTR text, int max) const { return (int)::GetDlgItemTextW(m_hWnd, id, text, max); }
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, ok, isSigned);
  }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
  int GetCheckedRadioButton(int first, int last);
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
  }
  CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, ctl->GetSafeHwnd(), previous));
  }
  CWnd* GetNextDlgGroupItem(CWnd* ctl, BOOL previous = FALSE) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, ctl->GetSafeHwnd(), previous));
  }

  // ActiveX controls (olectl/). This window becomes the host of a control
  // made from a class id (or a "{CLSID}" or ProgID text), created new without
  // saved state; the parent's OnAmbientProperty answers its ambient
  // properties and the parent's event sink map gets its events.
  BOOL CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL CreateControl(LPCWSTR classText, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The hosted control (no reference added), or null.
  LPUNKNOWN GetControlUnknown() const;
  COleControlSite* GetControlSite() const;
  // Calls on the hosted control, one IDispatch::Invoke each (defined in olectl.h).
  template <class... A>
  HRESULT InvokeHelper(DISPID dispid, WORD flags, VARIANT* result, A&&... args);
  HRESULT GetProperty(DISPID dispid, VARTYPE vt, void* value) const;
  template <class T>
  HRESULT SetProperty(DISPID dispid, VARTYPE vt, const T& value);
  // Asked for each ambient property while a control hosted in this window is
  // created; TRUE when *value holds the answer.
  virtual BOOL OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* value);

  // Caret
  void CreateSolidCaret(int w, int h) { ::CreateCaret(m_hWnd, nullptr, w, h); }
  void ShowCaret() { ::ShowCaret(m_hWnd); }
  void HideCaret() { ::HideCaret(m_hWnd); }
  static void PASCAL SetCaretPos(POINT p) { ::SetCaretPos(p.x, p.y); }
  static CPoint PASCAL GetCaretPos() { POINT p{}; ::GetCaretPos(&p); return p; }

  // The base handlers: default processing of the current message.
  afx_msg int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
  afx_msg BOOL OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy() { Default(); }
  afx_msg void OnClose() { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  afx_msg void OnCancelMode() { Default(); }
  afx_msg void OnSysColorChange() { Default(); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
  afx_msg BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnEnable(BOOL) { Default(); }
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
  afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnNcRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnNcMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg UINT OnGetDlgCode() { return (UINT)Default(); }
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)Default(); }
  // Owner-drawn menu items go to the menu's permanent CMenu; others to default processing.
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  afx_msg void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  afx_msg LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  afx_msg void OnSettingChange(UINT, LPCWSTR) { Default(); }
  afx_msg void OnParentNotify(UINT, LPARAM) { Default(); }
  afx_msg void OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }

  // The procedure the layer's window procedure passes unhandled messages to.
  WNDPROC m_pfnSuper = nullptr;
  // The module scope the window was attached in; a regular DLL's windows
  // handle their messages in that DLL's scope.
  AFX_MODULE_STATE* m_pModuleState = nullptr;
  // The drop target registered for the window; revoked when the window goes.
  COleDropTarget* m_pDropTarget = nullptr;

 protected:
  HWND m_hWndOwner = nullptr;

  static HWND PASCAL AfxInsertAfterHandle(const CWnd* after);
  // Whether the update route leaves a menu or accelerator command enabled
  // (no update handler counts as enabled).
  BOOL CommandEnabled(UINT id);
  // Hands an owner-drawn menu item's request to its menu; FALSE when none takes it.
  BOOL RouteMenuOwnerDraw(UINT message, LPARAM lParam);

  friend LRESULT AFXAPI AfxCallWndProc(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The layer's window procedure and its call into a window object.
AFX_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
AFX_API LRESULT AFXAPI AfxCallWndProc(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The creation hook: the next window this thread creates is attached to wnd
// and subclassed before its first message.
AFX_API void AFXAPI AfxHookWindowCreate(CWnd* wnd);
AFX_API BOOL AFXAPI AfxUnhookWindowCreate();
AFX_API WNDPROC AFXAPI AfxGetAfxWndProc();

// ---------------------------------------------------------------------------
// Threads and the application

class AFX_API CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC fn, LPVOID param);
  virtual ~CWinThread();

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

  operator HANDLE() const { return m_hThread; }
  CWnd* GetMainWnd();
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
  }

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop: pre-translation, dispatch, and OnIdle(0, 1, ...) while
  // the queue is empty. Answers ExitInstance's code after WM_QUIT.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual void Delete();
};

// The recent-file list: entries "File1" ... in a profile section.
class AFX_API CRecentFileList {
 public:
  CRecentFileList(UINT start, LPCWSTR section, LPCWSTR entryFormat, int size, int maxDisplayLength = 40);
  virtual ~CRecentFileList();

  int GetSize() const { return m_nSize; }
  CString& operator[](int index) { return m_arrNames[index]; }
  virtual void Add(LPCWSTR pathName);
  virtual void Remove(int index);
  virtual void ReadList();
  virtual void WriteList();
  // The entries in the menu in place of the first one's item ("&1 name" ...);
  // without entries the item keeps its own text, disabled.
  virtual void UpdateMenu(CCmdUI* pCmdUI);
  // The entry's text for a menu: the file name in the current folder, else
  // the path shortened to m_nMaxDisplayLength; FALSE for an empty entry.
  virtual BOOL GetDisplayName(CString& name, int index, LPCWSTR curDir, int curDirLength,
                              BOOL atLeastName = TRUE) const;

  int m_nSize;
  CString* m_arrNames;
  CString m_strSectionName;
  CString m_strEntryFormat;
  UINT m_nStart;
  int m_nMaxDisplayLength;
  CString m_strOriginal;  // the menu item's own text
};

class AFX_API CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  virtual ~CWinApp();

  HINSTANCE m_hInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCWSTR m_pszAppName = nullptr;      // string 57344 of the program, else the program's file title
  LPCWSTR m_pszExeName = nullptr;
  LPCWSTR m_pszHelpFilePath = nullptr;
  LPCWSTR m_pszRegistryKey = nullptr;  // malloc'ed
  LPCWSTR m_pszProfileName = nullptr;  // malloc'ed
  CDocManager* m_pDocManager = nullptr;
  CRecentFileList* m_pRecentFileList = nullptr;
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;

  virtual BOOL InitApplication();
  virtual BOOL InitInstance() override;
  virtual int ExitInstance() override;
  virtual int Run() override;
  virtual BOOL OnIdle(LONG count) override;
  virtual int DoMessageBox(LPCWSTR text, UINT type, UINT helpId);
  virtual void DoWaitCursor(int code);
  virtual CDocument* OpenDocumentFile(LPCWSTR pathName);
  virtual void AddToRecentFileList(LPCWSTR pathName);
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

  // Fills m_hInstance, the command line and the texts (AfxWinMain and the
  // regular-DLL start call it).
  void SetCurrentHandles(HINSTANCE instance, LPWSTR cmdLine, int cmdShow);

  // The profile in HKEY_CURRENT_USER\Software\<key>\<profile>\<section>.
  void SetRegistryKey(LPCWSTR key);
  void SetRegistryKey(UINT keyStringId);
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCWSTR section);
  UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);
  CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
  BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
  // *data is made with new BYTE[]; the caller deletes it with delete[].
  BOOL GetProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE* data, UINT* bytes);
  BOOL WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE data, UINT bytes);
  void LoadStdProfileSettings(UINT maxMRU = 4);
  void SaveStdProfileSettings();

  // Documents: the first template added makes the document manager (unless
  // the program installed its own in m_pDocManager).
  void AddDocTemplate(CDocTemplate* docTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  int GetOpenDocumentCount();

  // The shell: EnableShellOpen only notes it; RegisterShellFileTypes writes
  // per-user keys for each template's type and associates an extension only
  // when it has no association yet.
  void EnableShellOpen() { m_bShellOpen = TRUE; }
  void RegisterShellFileTypes(BOOL compat = FALSE);
  void UnregisterShellFileTypes();
  BOOL m_bShellOpen = FALSE;
  // The command line into info (arguments after the program's name).
  void ParseCommandLine(CCommandLineInfo& info);
  // New file, open, print, register; FALSE when the program should end.
  BOOL ProcessShellCommand(CCommandLineInfo& info);

  // Printing: the dialog with the application's printer, kept between dialogs.
  virtual INT_PTR DoPrintDialog(CPrintDialog* dialog);
  BOOL GetPrinterDeviceDefaults(PRINTDLGW* pd);
  void SelectPrinter(HANDLE devNames, HANDLE devMode, BOOL freeOld = TRUE);

  // Handlers a program puts in its own map.
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnFilePrintSetup();
  afx_msg void OnAppExit();
  afx_msg void OnHelp();
  afx_msg BOOL OnOpenRecentFile(UINT id);
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};

class AFX_API CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
};

// The program's start (declared in module.h): module set-up, InitApplication,
// InitInstance (FALSE ends with ExitInstance's code), Run.
AFX_API BOOL AFXAPI AfxWinInit(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow);
AFX_API CWinThread* AFXAPI AfxGetThread();
AFX_API CWnd* AFXAPI AfxGetMainWnd();
// The thread-level pre-translation: the window's parent chain, then the main
// window when the message is for another top-level window, then the thread object.
AFX_API BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);
AFX_API BOOL AFXAPI AfxPumpMessage();
AFX_API BOOL AFXAPI AfxIsIdleMessage(MSG* pMsg);
AFX_API void AFXAPI AfxPostQuitMessage(int exitCode);
// Frees the thread's temporary window, GDI, menu and image-list objects.
AFX_API void AFXAPI AfxDeleteTempMaps();

AFX_API int AFXAPI AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
AFX_API int AFXAPI AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = (UINT)-1);

// OLE start-up on the user-interface thread (uninitialised at the program's end).
AFX_API BOOL AFXAPI AfxOleInit();
AFX_API void AFXAPI AfxOleTerm(BOOL justRevoke = FALSE);
AFX_API void AFXAPI AfxEnableControlContainer();
AFX_API BOOL AFXAPI AfxIsControlContainerEnabled();
// Loads the rich-edit library once.
AFX_API BOOL AFXAPI AfxInitRichEdit();
AFX_API BOOL AFXAPI AfxInitRichEdit2();

#include "ctrlbase.h"
