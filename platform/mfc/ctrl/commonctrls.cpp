// The common controls beyond one-message wrappers: items with data kept at
// full pointer size, selection walks, label editing, drag images, tool tips
// and owner-drawn list views and tabs by reflection.
#include "mfclayer/wnd.h"

// ---------------------------------------------------------------------------
// List view

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  // The static_cast checks nothing: it relies on FromHandle giving an object of the matching class
  // for the window.
  return static_cast<CHeaderCtrl*>(FromHandle((HWND)SendMessage(LVM_GETHEADER)));
}

int CListCtrl::InsertItem(UINT mask, int item, LPCWSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
  // Starts zeroed, and mask tells the control which of the fields to read, so arguments outside
  // the mask have no effect. The text is only read, which makes the cast from const acceptable.
  LVITEMW it{};
  it.mask = mask;
  it.iItem = item;
  it.pszText = (LPWSTR)text;
  it.state = state;
  it.stateMask = stateMask;
  it.iImage = image;
  it.lParam = lParam;
  return (int)SendMessage(LVM_INSERTITEMW, 0, (LPARAM)&it);
}

BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask,
                        LPARAM lParam) {
  LVITEMW it{};
  it.mask = mask;
  it.iItem = item;
  it.iSubItem = subItem;
  it.pszText = (LPWSTR)text;
  it.iImage = image;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = lParam;
  return (BOOL)SendMessage(LVM_SETITEMW, 0, (LPARAM)&it);
}

// max counts characters including the terminator; the result is the number of characters copied
// without it.
int CListCtrl::GetItemText(int item, int subItem, LPWSTR text, int max) const {
  LVITEMW it{};
  it.iSubItem = subItem;
  it.pszText = text;
  it.cchTextMax = max;
  return (int)SendMessage(LVM_GETITEMTEXTW, item, (LPARAM)&it);
}

// Only the bits in mask change. To select an item both arguments carry LVIS_SELECTED; to deselect
// it state is 0 and mask stays the same.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW it{};
  it.state = state;
  it.stateMask = mask;
  return (BOOL)SendMessage(LVM_SETITEMSTATE, item, (LPARAM)&it);
}

// A POSITION holds the item index plus one, so that item 0 differs from the null that ends the
// walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int first = GetNextItem(-1, LVNI_SELECTED);
  return first < 0 ? nullptr : (POSITION)(INT_PTR)(first + 1);
}

// Answers the item pos stands for and moves pos to the next selected one. With items 0 and 2
// selected pos starts as 1; the first call returns 0 and sets pos to 3, the second returns 2 and
// sets it to null. pos must not be null on entry.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int item = (int)(INT_PTR)pos - 1;
  int next = GetNextItem(item, LVNI_SELECTED);
  pos = next < 0 ? nullptr : (POSITION)(INT_PTR)(next + 1);
  return item;
}

BOOL CListCtrl::GetCheck(int item) const {
  // The check box is a state image whose index lies in bits 12 to 15: 1 is unchecked and 2 is
  // checked. 0x2000 gives 2 - 1 = 1, so TRUE; 0x1000 gives 0, so FALSE.
  return ((GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) - 1) > 0;
}

BOOL CListCtrl::SetCheck(int item, BOOL check) {
  // Writes the same image indexes that GetCheck reads, limited by the mask so that selection and
  // focus stay as they are.
  return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

CEdit* CListCtrl::EditLabel(int item) {
  return static_cast<CEdit*>(FromHandle((HWND)SendMessage(LVM_EDITLABELW, item)));
}

CEdit* CListCtrl::GetEditControl() const {
  return static_cast<CEdit*>(FromHandle((HWND)SendMessage(LVM_GETEDITCONTROL)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& r) const {
  // The rectangle carries the request in and the answer out: the message takes the column from top
  // and the wanted area from left, then overwrites all four fields.
  r.top = subItem;
  r.left = area;
  return (BOOL)SendMessage(LVM_GETSUBITEMRECT, item, (LPARAM)(LPRECT)&r);
}

// Returns the item index or -1; flags may be null when the caller doesn't need to know which part
// was hit.
int CListCtrl::HitTest(CPoint p, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = p;
  int item = (int)SendMessage(LVM_HITTEST, 0, (LPARAM)&info);
  if (flags) *flags = info.flags;
  return item;
}

// The caller owns the returned list and must delete it. upLeft receives the position of the
// image's corner, and null means that the control made no image.
CImageList* CListCtrl::CreateDragImage(int item, LPPOINT upLeft) {
  HIMAGELIST h = (HIMAGELIST)SendMessage(LVM_CREATEDRAGIMAGE, item, (LPARAM)upLeft);
  if (!h) return nullptr;
  CImageList* list = new CImageList;
  list->Attach(h);
  return list;
}

// Does nothing by default; a class for an owner-drawn list overrides it, and OnChildNotify brings
// the requests here.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Reflected handlers get the message first, so DrawItem runs only when none of them took it.
  // FALSE leaves other messages to the parent's normal handling.
  if (ReflectChildNotify(message, wParam, lParam, pResult)) return TRUE;
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Tree view

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM lParam, HTREEITEM parent, HTREEITEM after) {
  // parent and after place the item; the rest describes it, and the control reads only the fields
  // named in mask.
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = mask;
  ins.item.pszText = (LPWSTR)text;
  ins.item.iImage = image;
  ins.item.iSelectedImage = selectedImage;
  ins.item.state = state;
  ins.item.stateMask = stateMask;
  ins.item.lParam = lParam;
  return (HTREEITEM)SendMessage(TVM_INSERTITEMW, 0, (LPARAM)&ins);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  // The mask includes both image fields, so the two indexes are set even when they are 0. State
  // and data are left out of it.
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEMW it{};
  it.mask = TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = item;
  // A failed query, for example for an item that is gone, counts as having no children.
  if (!SendMessage(TVM_GETITEMW, 0, (LPARAM)&it)) return FALSE;
  return it.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCWSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM lParam) {
  TVITEMW it{};
  it.hItem = item;
  // TVIF_HANDLE is added here, so callers name only the fields they change. The wrappers below
  // rely on this and pass zeros for everything outside their mask.
  it.mask = mask | TVIF_HANDLE;
  it.pszText = (LPWSTR)text;
  it.iImage = image;
  it.iSelectedImage = selectedImage;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = lParam;
  return (BOOL)SendMessage(TVM_SETITEMW, 0, (LPARAM)&it);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCWSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEMW it{};
  it.hItem = item;
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  BOOL ok = (BOOL)SendMessage(TVM_GETITEMW, 0, (LPARAM)&it);
  // Both outputs are written even when the query fails, so look at the result before using them.
  image = it.iImage;
  selectedImage = it.iSelectedImage;
  return ok;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

// The message expects the item handle in the first bytes of the rectangle and replaces it with the
// coordinates. On 64-bit Windows the handle covers left and top together, so r must point to a
// full RECT.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT r, BOOL textOnly) const {
  *(HTREEITEM*)r = item;
  return (BOOL)SendMessage(TVM_GETITEMRECT, textOnly, (LPARAM)r);
}

HTREEITEM CTreeCtrl::HitTest(CPoint p, UINT* flags) const {
  TVHITTESTINFO info{};
  info.pt = p;
  HTREEITEM item = TreeView_HitTest(m_hWnd, &info);
  if (flags) *flags = info.flags;
  return item;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  // The item handle travels in lParam, unlike the list view's version, which passes an index in
  // wParam.
  return static_cast<CEdit*>(FromHandle((HWND)SendMessage(TVM_EDITLABELW, 0, (LPARAM)item)));
}

CEdit* CTreeCtrl::GetEditControl() const {
  return static_cast<CEdit*>(FromHandle((HWND)SendMessage(TVM_GETEDITCONTROL)));
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
  // As for the list view, the caller deletes the returned list; no image gives null.
  HIMAGELIST h = TreeView_CreateDragImage(m_hWnd, item);
  if (!h) return nullptr;
  CImageList* list = new CImageList;
  list->Attach(h);
  return list;
}

CToolTipCtrl* CTreeCtrl::GetToolTips() const {
  return static_cast<CToolTipCtrl*>(FromHandle((HWND)SendMessage(TVM_GETTOOLTIPS)));
}

// ---------------------------------------------------------------------------
// Tabs

LONG CTabCtrl::InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM lParam) {
  // The position is not part of the structure but goes in wParam of the message.
  TCITEMW it{};
  it.mask = mask;
  it.pszText = (LPWSTR)text;
  it.iImage = image;
  it.lParam = lParam;
  return (LONG)SendMessage(TCM_INSERTITEMW, item, (LPARAM)&it);
}

CToolTipCtrl* CTabCtrl::GetToolTips() const {
  return static_cast<CToolTipCtrl*>(FromHandle((HWND)SendMessage(TCM_GETTOOLTIPS)));
}

void CTabCtrl::SetToolTips(CToolTipCtrl* tip) { SendMessage(TCM_SETTOOLTIPS, (WPARAM)tip->GetSafeHwnd()); }

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Works as in CListCtrl: reflected handlers first, then DrawItem for WM_DRAWITEM, with a result of
// TRUE to say that the item was drawn.
BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (ReflectChildNotify(message, wParam, lParam, pResult)) return TRUE;
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Tool tips

namespace {
// The control identifies a tool by hwnd and uId together. Adding, changing and deleting all build
// the pair here, so a caller must repeat the same window and idTool to reach the tool it added.
void FillTool(TTTOOLINFOW* ti, CWnd* wnd, UINT_PTR idTool, LPCRECT toolRect) {
  ti->cbSize = sizeof(TTTOOLINFOW);
  ti->hwnd = wnd->GetSafeHwnd();
  ti->uId = idTool;
  ti->uFlags = 0;
  if (!idTool) {
    // The whole window is the tool: it is named by its handle.
    ti->hwnd = ::GetParent(ti->hwnd) ? ::GetParent(ti->hwnd) : ti->hwnd;
    // TTF_IDISHWND marks uId as a window handle, and TTF_SUBCLASS lets the tip watch the mouse
    // messages itself.
    ti->uId = (UINT_PTR)wnd->GetSafeHwnd();
    ti->uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  } else if (toolRect) {
    // A rectangle tool keeps the window as hwnd and the caller's number as uId, which allows
    // several areas in one window.
    ti->rect = *toolRect;
    ti->uFlags = TTF_SUBCLASS;
  }
}
}  // namespace

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT toolRect, UINT_PTR idTool) {
  if (!wnd) return FALSE;
  TTTOOLINFOW ti{};
  FillTool(&ti, wnd, idTool, toolRect);
  ti.lpszText = (LPWSTR)text;
  return (BOOL)SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect, UINT_PTR idTool) {
  if (!wnd) return FALSE;
  TTTOOLINFOW ti{};
  FillTool(&ti, wnd, idTool, toolRect);
  // The module that holds the string itself; a missing string shows nothing.
  ti.hinst = AfxFindStringResourceHandle(textId);
  if (!ti.hinst) ti.hinst = AfxGetResourceHandle();
  // The control loads the text itself from hinst when the pointer is really a string id, so the
  // module found above has to go with it.
  ti.lpszText = MAKEINTRESOURCEW(textId);
  return (BOOL)SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR idTool) {
  if (!wnd) return;
  TTTOOLINFOW ti{};
  // No rectangle is needed, because the window and id are enough to find the tool.
  FillTool(&ti, wnd, idTool, nullptr);
  SendMessage(TTM_DELTOOLW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR idTool) {
  if (!wnd) return;
  TTTOOLINFOW ti{};
  FillTool(&ti, wnd, idTool, nullptr);
  ti.lpszText = (LPWSTR)text;
  SendMessage(TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR idTool, LPCRECT r) {
  if (!wnd || !r) return;
  TTTOOLINFOW ti{};
  FillTool(&ti, wnd, idTool, r);
  // Set again because FillTool leaves the rectangle out when idTool is 0.
  ti.rect = *r;
  SendMessage(TTM_NEWTOOLRECTW, 0, (LPARAM)&ti);
}
