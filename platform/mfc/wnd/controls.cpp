// The control classes: window class names, texts into CString, and
// owner-draw requests reflected to the control's virtual members.
#include "wndint.h"

// Gives the control classes their window class names and wraps control messages whose results need
// buffers or structures. Owner-draw messages that a parent passes back arrive in OnChildNotify,
// which tries the reflected map entries first and then calls a virtual member such as DrawItem.
// The text getters size a CString buffer, let the control fill it and then release it to fix the
// length. Item data getters start from a zeroed structure, so a failed request reads as 0.
#define AFX_IMPLEMENT_CONTROL(cls, systemClass) \
  IMPLEMENT_DYNAMIC(cls, CWnd)                  \
  LPCWSTR PASCAL cls::GetControlClassName() { return systemClass; }

AFX_IMPLEMENT_CONTROL(CStatic, L"Static")
AFX_IMPLEMENT_CONTROL(CButton, L"Button")
AFX_IMPLEMENT_CONTROL(CEdit, L"Edit")
AFX_IMPLEMENT_CONTROL(CComboBox, L"ComboBox")
AFX_IMPLEMENT_CONTROL(CListBox, L"ListBox")
AFX_IMPLEMENT_CONTROL(CScrollBar, L"ScrollBar")
AFX_IMPLEMENT_CONTROL(CListCtrl, WC_LISTVIEWW)
AFX_IMPLEMENT_CONTROL(CTreeCtrl, WC_TREEVIEWW)
AFX_IMPLEMENT_CONTROL(CTabCtrl, WC_TABCONTROLW)
AFX_IMPLEMENT_CONTROL(CHeaderCtrl, WC_HEADERW)
AFX_IMPLEMENT_CONTROL(CProgressCtrl, PROGRESS_CLASSW)
AFX_IMPLEMENT_CONTROL(CSpinButtonCtrl, UPDOWN_CLASSW)
AFX_IMPLEMENT_CONTROL(CToolTipCtrl, TOOLTIPS_CLASSW)

namespace {

// The default reflection of the owner-draw messages, after the reflected map entries.
template <class C>
BOOL OwnerDrawChildNotify(C* ctl, UINT message, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM: ctl->DrawItem((LPDRAWITEMSTRUCT)lParam); break;
    case WM_MEASUREITEM: ctl->MeasureItem((LPMEASUREITEMSTRUCT)lParam); break;
    case WM_COMPAREITEM: {
      // The comparison's own result must reach the sorting control; the other messages just answer
      // TRUE.
      LRESULT r = ctl->CompareItem((LPCOMPAREITEMSTRUCT)lParam);
      if (pResult) *pResult = r;
      return TRUE;
    }
    case WM_DELETEITEM: ctl->DeleteItem((LPDELETEITEMSTRUCT)lParam); break;
    // FALSE tells the caller that the control did not take the message.
    default: return FALSE;
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

}  // namespace

// The virtual members do nothing by default, yet the message counts as handled. A derived class
// that draws its own items overrides them or adds a reflected map entry, which takes precedence.
#define AFX_IMPLEMENT_OWNERDRAW(cls)                                                      \
  void cls::DrawItem(LPDRAWITEMSTRUCT) {}                                                 \
  void cls::MeasureItem(LPMEASUREITEMSTRUCT) {}                                           \
  int cls::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }                                 \
  void cls::DeleteItem(LPDELETEITEMSTRUCT) {}                                             \
  BOOL cls::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) { \
    if (ReflectChildNotify(message, wParam, lParam, pResult)) return TRUE;                \
    return OwnerDrawChildNotify(this, message, lParam, pResult);                          \
  }

AFX_IMPLEMENT_OWNERDRAW(CStatic)
AFX_IMPLEMENT_OWNERDRAW(CButton)
AFX_IMPLEMENT_OWNERDRAW(CComboBox)
AFX_IMPLEMENT_OWNERDRAW(CListBox)

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (ReflectChildNotify(message, wParam, lParam, pResult)) return TRUE;
  // Of the owner-draw messages a header takes just this one.
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

void CComboBox::GetLBText(int index, CString& text) const {
  int length = GetLBTextLen(index);
  // An invalid index gives CB_ERR, which is negative, and leaves the text empty.
  if (length < 0) {
    text.Empty();
    return;
  }
  // The length excludes the terminating null, which the control writes too.
  LPWSTR buffer = text.GetBuffer(length + 1);
  SendMessage(CB_GETLBTEXT, index, (LPARAM)buffer);
  text.ReleaseBuffer();
}

void CListBox::GetText(int index, CString& text) const {
  int length = GetTextLen(index);
  // LB_ERR for an invalid index is negative as well.
  if (length < 0) {
    text.Empty();
    return;
  }
  LPWSTR buffer = text.GetBuffer(length + 1);
  SendMessage(LB_GETTEXT, index, (LPARAM)buffer);
  text.ReleaseBuffer();
}

int CScrollBar::GetScrollLimit() {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (!::GetScrollInfo(m_hWnd, SB_CTL, &info)) return 0;
  // The last position shows a full page. With a range of 0 to 99 and a page of 10 the limit is 99
  // - 9 = 90; without a page it is nMax itself.
  int page = info.nPage > 0 ? (int)info.nPage - 1 : 0;
  return info.nMax - page;
}

int CListCtrl::InsertColumn(int col, LPCWSTR heading, int format, int width, int subItem) {
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.fmt = format;
  c.pszText = (LPWSTR)heading;
  // The value -1 means not given. The mask bit then stays off and the control ignores the field.
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return (int)SendMessage(LVM_INSERTCOLUMNW, col, (LPARAM)&c);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
  LVITEMW it{};
  it.iSubItem = subItem;
  it.pszText = (LPWSTR)text;
  // This message takes the item number in wParam, so iItem in the structure stays unset.
  return (BOOL)SendMessage(LVM_SETITEMTEXTW, item, (LPARAM)&it);
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  CString text;
  for (int size = 256;; size *= 2) {
    LVITEMW it{};
    it.iSubItem = subItem;
    it.cchTextMax = size;
    it.pszText = text.GetBuffer(size);
    int n = (int)SendMessage(LVM_GETITEMTEXTW, item, (LPARAM)&it);
    text.ReleaseBuffer(n);
    // A result of size - 1 may mean that the text was cut off, so the buffer doubles. A text of
    // 300 characters first returns 255 of 256 and then 300 of 512, which ends the loop.
    if (n < size - 1) break;
  }
  return text;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = item;
  it.lParam = (LPARAM)data;
  return (BOOL)SendMessage(LVM_SETITEMW, 0, (LPARAM)&it);
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = item;
  SendMessage(LVM_GETITEMW, 0, (LPARAM)&it);
  // An item whose data is 0 looks the same as a failed request.
  return (DWORD_PTR)it.lParam;
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = (LPWSTR)text;
  return (HTREEITEM)SendMessage(TVM_INSERTITEMW, 0, (LPARAM)&ins);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  CString text;
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 2) {
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.cchTextMax = size;
    it.pszText = text.GetBuffer(size);
    // If the request fails, the buffer holds an empty text and not leftover characters.
    it.pszText[0] = 0;
    SendMessage(TVM_GETITEMW, 0, (LPARAM)&it);
    // The control may point pszText at its own memory instead of filling the buffer, so that text
    // is copied over.
    if (it.pszText != text.GetString()) lstrcpynW(text.GetBuffer(size), it.pszText, size);  // the control's own buffer
    text.ReleaseBuffer();
    // The second test stops the growth at 1048576 characters even if the text still fills the
    // buffer.
    if (text.GetLength() < size - 1 || size >= (1 << 20)) break;
  }
  return text;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  it.lParam = (LPARAM)data;
  return (BOOL)SendMessage(TVM_SETITEMW, 0, (LPARAM)&it);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  SendMessage(TVM_GETITEMW, 0, (LPARAM)&it);
  return (DWORD_PTR)it.lParam;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // The window is a popup, so the parent becomes its owner and does not clip it.
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, parent->GetSafeHwnd(), nullptr, nullptr);
}
