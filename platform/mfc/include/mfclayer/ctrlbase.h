// The system control classes: each answers its window class for Create and
// for the typed temporaries of CWnd::FromHandle. Owner-drawn items reach the
// virtual DrawItem, MeasureItem, CompareItem and DeleteItem by reflection.
#pragma once
#include "wnd.h"

#define AFX_DECLARE_CONTROL(cls)                                                      \
  DECLARE_DYNAMIC(cls)                                                                \
 public:                                                                              \
  cls() = default;                                                                    \
  static LPCWSTR PASCAL GetControlClassName();                                        \
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {                 \
    return CWnd::Create(GetControlClassName(), nullptr, style, rect, parent, id);     \
  }

// Reflection of owner-draw requests to the four virtual members of a control.
#define AFX_OWNERDRAW_MEMBERS()                                                                   \
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);                                                    \
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);                                              \
  virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);                                               \
  virtual void DeleteItem(LPDELETEITEMSTRUCT dis);                                                \
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

class AFX_API CStatic : public CWnd {
  AFX_DECLARE_CONTROL(CStatic)
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create(GetControlClassName(), text, style, rect, parent, id);
  }
  HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
  HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
  AFX_OWNERDRAW_MEMBERS()
};

class AFX_API CButton : public CWnd {
  AFX_DECLARE_CONTROL(CButton)
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(GetControlClassName(), text, style, rect, parent, id);
  }
  int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
  UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  AFX_OWNERDRAW_MEMBERS()
};

class AFX_API CEdit : public CWnd {
  AFX_DECLARE_CONTROL(CEdit)
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, start, end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  void GetSel(int& start, int& end) const { SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end); }
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text); }
  void SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, max); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
  int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
  BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
  BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
  BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
};

class AFX_API CComboBox : public CWnd {
  AFX_DECLARE_CONTROL(CComboBox)
  int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
  int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
  int SetCurSel(int select) { return (int)SendMessage(CB_SETCURSEL, select); }
  int AddString(LPCWSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
  int InsertString(int index, LPCWSTR text) { return (int)SendMessage(CB_INSERTSTRING, index, (LPARAM)text); }
  int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int FindString(int start, LPCWSTR text) const { return (int)SendMessage(CB_FINDSTRING, start, (LPARAM)text); }
  int FindStringExact(int start, LPCWSTR text) const { return (int)SendMessage(CB_FINDSTRINGEXACT, start, (LPARAM)text); }
  int SelectString(int start, LPCWSTR text) { return (int)SendMessage(CB_SELECTSTRING, start, (LPARAM)text); }
  int GetLBTextLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, index); }
  int GetLBText(int index, LPWSTR text) const { return (int)SendMessage(CB_GETLBTEXT, index, (LPARAM)text); }
  void GetLBText(int index, CString& text) const;
  DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, index); }
  int SetItemData(int index, DWORD_PTR data) { return (int)SendMessage(CB_SETITEMDATA, index, (LPARAM)data); }
  int GetItemHeight(int index) const { return (int)SendMessage(CB_GETITEMHEIGHT, index); }
  int SetItemHeight(int index, UINT height) { return (int)SendMessage(CB_SETITEMHEIGHT, index, height); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
  BOOL LimitText(int max) { return (BOOL)SendMessage(CB_LIMITTEXT, max); }
  BOOL SetEditSel(int start, int end) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)); }
  AFX_OWNERDRAW_MEMBERS()
};

class AFX_API CListBox : public CWnd {
  AFX_DECLARE_CONTROL(CListBox)
  int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
  int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
  int SetCurSel(int select) { return (int)SendMessage(LB_SETCURSEL, select); }
  int AddString(LPCWSTR text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
  int InsertString(int index, LPCWSTR text) { return (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)text); }
  int DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetText(int index, LPWSTR text) const { return (int)SendMessage(LB_GETTEXT, index, (LPARAM)text); }
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, index); }
  DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, index); }
  int SetItemData(int index, DWORD_PTR data) { return (int)SendMessage(LB_SETITEMDATA, index, (LPARAM)data); }
  int FindString(int start, LPCWSTR text) const { return (int)SendMessage(LB_FINDSTRING, start, (LPARAM)text); }
  int FindStringExact(int start, LPCWSTR text) const { return (int)SendMessage(LB_FINDSTRINGEXACT, start, (LPARAM)text); }
  int SelectString(int start, LPCWSTR text) { return (int)SendMessage(LB_SELECTSTRING, start, (LPARAM)text); }
  int GetSel(int index) const { return (int)SendMessage(LB_GETSEL, index); }
  int SetSel(int index, BOOL select = TRUE) { return (int)SendMessage(LB_SETSEL, select, index); }
  int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
  int SetTopIndex(int index) { return (int)SendMessage(LB_SETTOPINDEX, index); }
  AFX_OWNERDRAW_MEMBERS()
};

class AFX_API CScrollBar : public CWnd {
  AFX_DECLARE_CONTROL(CScrollBar)
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  void GetScrollRange(LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
  BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) {
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
  }
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) {
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    return TRUE;
  }
  int GetScrollLimit();
  void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
};

class AFX_API CListCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CListCtrl)
  int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
  int InsertColumn(int col, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertItem(int item, LPCWSTR text) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.pszText = (LPWSTR)text;
    return (int)SendMessage(LVM_INSERTITEMW, 0, (LPARAM)&it);
  }
  BOOL DeleteItem(int item) { return ListView_DeleteItem(m_hWnd, item); }
  BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
  BOOL SetItemText(int item, int subItem, LPCWSTR text);
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  CImageList* SetImageList(CImageList* list, int kind) {
    return CImageList::FromHandle(ListView_SetImageList(m_hWnd, list->GetSafeHandle(), kind));
  }
  DWORD SetExtendedStyle(DWORD exStyle) { return (DWORD)ListView_SetExtendedListViewStyle(m_hWnd, exStyle); }
};

class AFX_API CTreeCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CTreeCtrl)
  HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item) { return TreeView_DeleteItem(m_hWnd, item); }
  BOOL DeleteAllItems() { return TreeView_DeleteAllItems(m_hWnd); }
  UINT GetCount() const { return TreeView_GetCount(m_hWnd); }
  HTREEITEM GetRootItem() const { return TreeView_GetRoot(m_hWnd); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return TreeView_GetChild(m_hWnd, item); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return TreeView_GetNextSibling(m_hWnd, item); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return TreeView_GetParent(m_hWnd, item); }
  HTREEITEM GetSelectedItem() const { return TreeView_GetSelection(m_hWnd); }
  BOOL SelectItem(HTREEITEM item) { return TreeView_SelectItem(m_hWnd, item); }
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL Expand(HTREEITEM item, UINT code) { return TreeView_Expand(m_hWnd, item, code); }
  CImageList* SetImageList(CImageList* list, int kind) {
    return CImageList::FromHandle(TreeView_SetImageList(m_hWnd, list->GetSafeHandle(), kind));
  }
};

class AFX_API CTabCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CTabCtrl)
  int GetItemCount() const { return TabCtrl_GetItemCount(m_hWnd); }
  LONG InsertItem(int item, LPCWSTR text) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = (LPWSTR)text;
    return (LONG)SendMessage(TCM_INSERTITEMW, item, (LPARAM)&it);
  }
  int GetCurSel() const { return TabCtrl_GetCurSel(m_hWnd); }
  int SetCurSel(int item) { return TabCtrl_SetCurSel(m_hWnd, item); }
  BOOL GetItemRect(int item, LPRECT r) const { return TabCtrl_GetItemRect(m_hWnd, item, r); }
  void AdjustRect(BOOL larger, LPRECT r) { TabCtrl_AdjustRect(m_hWnd, larger, r); }
  BOOL DeleteItem(int item) { return TabCtrl_DeleteItem(m_hWnd, item); }
};

class AFX_API CHeaderCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CHeaderCtrl)
  int GetItemCount() const { return Header_GetItemCount(m_hWnd); }
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class AFX_API CProgressCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CProgressCtrl)
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
  int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, pos); }
  int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
  int StepIt() { return (int)SendMessage(PBM_STEPIT); }
  int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, step); }
};

class AFX_API CSpinButtonCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CSpinButtonCtrl)
  void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, lower, upper); }
  int SetPos32(int pos) { return (int)SendMessage(UDM_SETPOS32, 0, pos); }
  int GetPos32(BOOL* error = nullptr) const { return (int)SendMessage(UDM_GETPOS32, 0, (LPARAM)error); }
  CWnd* SetBuddy(CWnd* buddy) { return FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)buddy->GetSafeHwnd())); }
  CWnd* GetBuddy() const { return FromHandle((HWND)SendMessage(UDM_GETBUDDY)); }
};

class AFX_API CToolTipCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CToolTipCtrl)
  BOOL Create(CWnd* parent, DWORD style = 0);
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
  void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
  void SetMaxTipWidth(int width) { SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
  void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, delay); }
};
