// The tab control with pages and the tab look values.
#include <tk/tabs.h>

// ------------------------------------------------------------------ look values

CTkTabPaintManager::CTkTabPaintManager() = default;
CTkTabPaintManager::~CTkTabPaintManager() = default;

void CTkTabPaintManager::SetPosition(int position) {
  if (position < TK_TABPOS_TOP || position > TK_TABPOS_RIGHT) position = TK_TABPOS_TOP;
  m_nPosition = position;
  // The value is kept even without a window; only the style change needs a live one.
  if (!m_hOwnerTab || !::IsWindow(m_hOwnerTab)) return;
  // Indexed by position, so the order of the entries matters: position 2 yields TCS_BOTTOM.
  static const DWORD kStyles[] = {0, TCS_VERTICAL, TCS_BOTTOM, TCS_VERTICAL | TCS_RIGHT};
  DWORD add = kStyles[position];
  if (add & TCS_VERTICAL) add |= TCS_MULTILINE;  // vertical tabs need several rows
  // The old placement bits are removed before the new ones are added; otherwise bottom and
  // vertical styles would mix.
  CWnd::ModifyStyle(m_hOwnerTab, TCS_VERTICAL | TCS_BOTTOM | TCS_RIGHT, add, SWP_FRAMECHANGED);
  CWnd* tab = CWnd::FromHandlePermanent(m_hOwnerTab);
  // Only a CXTTabCtrl has pages to lay out again. A plain tab control, or a window without a
  // lasting object, gets null here and just the new style.
  if (CXTTabCtrl* own = DYNAMIC_DOWNCAST(CXTTabCtrl, tab)) own->RecalcLayout();
}

// This setter and the next three only store their value. Nothing is laid out or repainted, unlike
// in SetPosition and SetHotTracking.
void CTkTabPaintManager::SetAppearance(int appearance) { m_nAppearance = appearance; }
void CTkTabPaintManager::SetColor(int color) { m_nColor = color; }
void CTkTabPaintManager::SetOneNoteColors(BOOL on) { m_bOneNote = on; }
void CTkTabPaintManager::SetLayout(int layout) { m_nLayout = layout; }
void CTkTabPaintManager::SetHotTracking(BOOL on) {
  m_bHotTracking = on;
  if (m_hOwnerTab && ::IsWindow(m_hOwnerTab))
    CWnd::ModifyStyle(m_hOwnerTab, TCS_HOTTRACK, on ? TCS_HOTTRACK : 0, 0);
}

CXTTabCtrlBase::CXTTabCtrlBase() = default;
CXTTabCtrlBase::~CXTTabCtrlBase() = default;
CXTTabExBase::CXTTabExBase() = default;
CXTTabExBase::~CXTTabExBase() = default;

// ------------------------------------------------------------------ tab control

IMPLEMENT_DYNAMIC(CXTTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CXTTabCtrl, CTabCtrl)
  ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, &CXTTabCtrl::OnSelChangeReflect)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTTabCtrl::CXTTabCtrl() = default;
CXTTabCtrl::~CXTTabCtrl() = default;

// MFC calls this both for created windows and for attached ones, with m_hWnd already set, so the
// paint manager learns its tab either way.
void CXTTabCtrl::PreSubclassWindow() {
  CTabCtrl::PreSubclassWindow();
  m_paintManager.SetOwnerTab(m_hWnd);
}

static void InsertTab(HWND tab, int index, LPCWSTR label, int icon) {
  TCITEMW it{};
  // The image index is read only when its mask bit is set, so -1 means a tab without an image.
  it.mask = TCIF_TEXT | (icon >= 0 ? TCIF_IMAGE : 0);
  it.pszText = (LPWSTR)label;
  it.iImage = icon;
  ::SendMessageW(tab, TCM_INSERTITEMW, index, (LPARAM)&it);
}

BOOL CXTTabCtrl::AddView(LPCWSTR label, CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context, int index,
                         int icon) {
  if (!m_hWnd || !viewClass) return FALSE;
  int count = (int)m_pages.GetSize();
  if (index < 0 || index > count) index = count;
  CObject* object = viewClass->CreateObject();
  CWnd* view = DYNAMIC_DOWNCAST(CWnd, object);
  if (!view) {
    // The class can be created but is not a window, or creation gave null; deleting null does
    // nothing.
    delete object;
    return FALSE;
  }
  (void)doc;  // the document reaches the view through the creation context
  // Created at its final size but without WS_VISIBLE, since ShowPage decides which page is seen.
  CRect r = GetDisplayRect();
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r, this,
                    AFX_IDW_PANE_FIRST + index, context)) {
    // A window that failed to come into being may have deleted itself.
    return FALSE;
  }
  // TRUE marks a child of the tab control, which RecalcLayout places in the control's own
  // coordinates. AddControl stores FALSE for windows that keep their own parent.
  Page page{view, TRUE};
  // Page list and tabs share one index, so both inserts must use the same position.
  m_pages.InsertAt(index, page);
  InsertTab(m_hWnd, index, label, icon);
  if (m_bInitialUpdate) view->SendMessage(WM_INITIALUPDATE);
  if (GetCurSel() < 0) CTabCtrl::SetCurSel(0);
  ShowPage(GetCurSel(), FALSE);
  return TRUE;
}

BOOL CXTTabCtrl::AddControl(LPCWSTR label, CWnd* pageWnd, int index, int icon) {
  if (!m_hWnd || !pageWnd || !pageWnd->GetSafeHwnd()) return FALSE;
  int count = (int)m_pages.GetSize();
  if (index < 0 || index > count) index = count;
  Page page{pageWnd, FALSE};
  m_pages.InsertAt(index, page);
  InsertTab(m_hWnd, index, label, icon);
  if (GetCurSel() < 0) CTabCtrl::SetCurSel(0);
  RecalcLayout();
  ShowPage(GetCurSel(), FALSE);
  return TRUE;
}

CWnd* CXTTabCtrl::GetView(int index) const {
  if (index < 0 || index >= m_pages.GetSize()) return nullptr;
  return m_pages[index].wnd;
}

BOOL CXTTabCtrl::DeleteView(int index) {
  if (index < 0 || index >= m_pages.GetSize()) return FALSE;
  CWnd* page = m_pages[index].wnd;
  m_pages.RemoveAt(index);
  CTabCtrl::DeleteItem(index);
  if (page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
  // Deleting the current tab leaves no selection. The tab that moved into its place is chosen, or
  // the new last one: of tabs 0 to 2, deleting 0 selects 0 and deleting 2 selects 1.
  if (GetCurSel() < 0 && GetItemCount() > 0) CTabCtrl::SetCurSel(index < GetItemCount() ? index : index - 1);
  ShowPage(GetCurSel(), FALSE);
  return TRUE;
}

int CXTTabCtrl::SetCurSel(int index) {
  int previous = CTabCtrl::SetCurSel(index);
  // Setting the selection from code sends no TCN_SELCHANGE, so the page has to be switched here.
  // GetCurSel is asked again because the control may have refused the index.
  ShowPage(GetCurSel(), FALSE);
  return previous;
}

void CXTTabCtrl::SetActiveView(int index) {
  if (index < 0 || index >= m_pages.GetSize()) return;
  CTabCtrl::SetCurSel(index);
  ShowPage(index, TRUE);
}

// Hides the other pages, then lays out, then shows, so the page appears at its final place. An
// index of -1 hides them all.
void CXTTabCtrl::ShowPage(int index, BOOL focus) {
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
    CWnd* page = m_pages[i].wnd;
    if (i != index && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
  }
  CWnd* page = GetView(index);
  if (!page || !page->GetSafeHwnd()) return;
  RecalcLayout();
  page->ShowWindow(SW_SHOW);
  if (focus) page->SetFocus();
}

CRect CXTTabCtrl::GetDisplayRect() const {
  CRect r;
  ::GetClientRect(m_hWnd, &r);
  TabCtrl_AdjustRect(m_hWnd, FALSE, &r);
  return r;
}

void CXTTabCtrl::RecalcLayout() {
  // Moving pages can send size messages that lead back here; the flag makes such inner calls
  // return at once.
  if (!m_hWnd || m_bInLayout) return;
  m_bInLayout = TRUE;
  CRect display = GetDisplayRect();
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
    HWND page = m_pages[i].wnd->GetSafeHwnd();
    if (!page) continue;
    CRect r = display;
    if (m_pages[i].view) {
      ::SetWindowPos(page, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // In the page's own parent's coordinates, kept above the tab control.
      ::MapWindowPoints(m_hWnd, ::GetParent(page), (LPPOINT)&r, 2);
      ::SetWindowPos(page, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      // A sibling page shares the parent with the tab control, which is therefore put directly
      // behind it; otherwise the control could cover the page.
      if (::GetParent(page) == ::GetParent(m_hWnd))
        ::SetWindowPos(m_hWnd, page, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  m_bInLayout = FALSE;
}

BOOL CXTTabCtrl::ModifyTabStyle(DWORD remove, DWORD add, UINT swpFlags) {
  BOOL changed = ModifyStyle(remove, add, swpFlags);
  // A changed style can move or resize the display area, so the pages must follow.
  RecalcLayout();
  return changed;
}

void CXTTabCtrl::SetPadding(CSize padding) {
  SendMessage(TCM_SETPADDING, 0, MAKELPARAM(padding.cx, padding.cy));
  RecalcLayout();
}

HIMAGELIST CXTTabCtrl::SetImageList(HIMAGELIST list) {
  return (HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)list);
}

void CXTTabCtrl::OnSelChange() {}

// The page is already switched when OnSelChange and then the parent hear of it, so both see the
// new state.
void CXTTabCtrl::UserSelected() {
  int index = GetCurSel();
  ShowPage(index, FALSE);
  OnSelChange();
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::SendMessageW(parent, TKWM_TABSELCHANGE, (WPARAM)index, (LPARAM)m_hWnd);
}

BOOL CXTTabCtrl::OnSelChangeReflect(NMHDR*, LRESULT* result) {
  UserSelected();
  *result = 0;
  return FALSE;  // the parent gets TCN_SELCHANGE as well
}

// Ctrl+Tab and Ctrl+Shift+Tab: the next or previous tab, notified as a
// user's selection through the same notifications as a click.
BOOL CXTTabCtrl::StepSelection(BOOL back) {
  int count = GetItemCount();
  // With fewer than two tabs there is nowhere to step, and PreTranslateMessage passes the key on
  // as not handled.
  if (count < 2) return FALSE;
  int cur = GetCurSel();
  // Wraps at both ends: of three tabs, forward from 2 gives 0 and back from 0 gives 2. Without a
  // selection (-1), forward starts at 0 and back at 2.
  int next = back ? (cur <= 0 ? count - 1 : cur - 1) : (cur + 1) % count;
  HWND parent = ::GetParent(m_hWnd);
  NMHDR nm{m_hWnd, (UINT_PTR)GetDlgCtrlID(), (UINT)TCN_SELCHANGING};
  // A non-zero answer from the parent forbids the change. The key still counts as handled.
  if (parent && ::SendMessageW(parent, WM_NOTIFY, nm.idFrom, (LPARAM)&nm)) return TRUE;
  // The base version moves only the tab. The page follows when the parent reflects TCN_SELCHANGE
  // to OnSelChangeReflect.
  CTabCtrl::SetCurSel(next);
  nm.code = (UINT)TCN_SELCHANGE;
  if (parent) ::SendMessageW(parent, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
  return TRUE;
}

static BOOL IsCtrlTab(const MSG* msg) {
  return msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::GetKeyState(VK_CONTROL) < 0;
}

BOOL CXTTabCtrl::PreTranslateMessage(MSG* pMsg) {
  // Catches the key while focus is inside a child page too, where OnKeyDown would not see it.
  if (IsCtrlTab(pMsg) && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return StepSelection(::GetKeyState(VK_SHIFT) < 0);
  return CTabCtrl::PreTranslateMessage(pMsg);
}

void CXTTabCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_TAB && ::GetKeyState(VK_CONTROL) < 0) {
    StepSelection(::GetKeyState(VK_SHIFT) < 0);
    return;
  }
  CTabCtrl::OnKeyDown(key, repeat, flags);
}

UINT CXTTabCtrl::OnGetDlgCode() {
  UINT code = (UINT)Default();
  // Tab is claimed only while Ctrl is down, so a plain Tab still moves through the dialog's
  // controls.
  return ::GetKeyState(VK_CONTROL) < 0 ? code | DLGC_WANTTAB : code;
}

void CXTTabCtrl::OnSize(UINT type, int cx, int cy) {
  CTabCtrl::OnSize(type, cx, cy);
  RecalcLayout();
}

void CXTTabCtrl::OnWindowPosChanged(WINDOWPOS* pos) {
  CTabCtrl::OnWindowPosChanged(pos);
  // Pages that are siblings do not move along with the control, so a mere move needs a layout too.
  // Pure order changes, such as the one RecalcLayout makes, are skipped.
  if (!(pos->flags & SWP_NOMOVE) || !(pos->flags & SWP_NOSIZE)) RecalcLayout();
}

void CXTTabCtrl::OnDestroy() {
  // Only the list is emptied; the page objects are not deleted here.
  m_pages.RemoveAll();
  m_paintManager.SetOwnerTab(nullptr);
  CTabCtrl::OnDestroy();
}
