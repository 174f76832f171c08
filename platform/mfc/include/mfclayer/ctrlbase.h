// The system control classes: each answers its window class for Create and
// for the typed temporaries of CWnd::FromHandle. Owner-drawn items reach the
// virtual DrawItem, MeasureItem, CompareItem and DeleteItem by reflection.
#pragma once
#include "wnd.h"

// CListCtrl, CTreeCtrl and CTabCtrl return pointers to CHeaderCtrl or CToolTipCtrl before those
// classes are defined further down, so the names are declared here. A pointer needs no complete
// type.
class CEdit;
class CHeaderCtrl;
class CToolTipCtrl;

// Belongs at the top of a class derived from CWnd. It leaves the access at public, so the members
// written after it are public although a class starts out private. Its Create passes no window
// text; classes that show a caption add an overload taking one. Declaring a Create here also hides
// the CWnd::Create overloads from callers, which is why the body names CWnd explicitly.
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

// A static control that shows a text, an icon or a bitmap. What it can show is decided by the SS_
// style given at creation: the image setters need a matching SS_ICON or SS_BITMAP.
class AFX_API CStatic : public CWnd {
  AFX_DECLARE_CONTROL(CStatic)
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    // Passes the text on as the window text; the overload from the macro above passes null in its
    // place.
    return CWnd::Create(GetControlClassName(), text, style, rect, parent, id);
  }
  // Returns the icon shown before, or null, so the caller can destroy it if it owns it.
  HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
  // STM_SETIMAGE takes the kind of image in wParam and the handle in lParam, unlike STM_SETICON,
  // which has the icon in wParam. The result is the previous bitmap.
  HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
  AFX_OWNERDRAW_MEMBERS()
};

// Push buttons, check boxes, radio buttons and group boxes are one window class, told apart by the
// BS_ style. The check members have a meaning just for the check box and radio kinds.
class AFX_API CButton : public CWnd {
  AFX_DECLARE_CONTROL(CButton)
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(GetControlClassName(), text, style, rect, parent, id);
  }
  // BST_UNCHECKED (0), BST_CHECKED (1) or, for three-state buttons, BST_INDETERMINATE (2), so a
  // plain truth test also takes the third state as checked.
  int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
  // A set of bits: the check state together with the pushed and focus flags. Mask it before
  // comparing; a checked box that has the focus does not equal BST_CHECKED.
  UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
  // Changes just the pushed look. It neither changes the check state nor sends a click to the
  // parent.
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
  // The low word holds the styles private to the window class, the high word the general WS_ ones.
  // WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX is 0x50000003, which gives 3.
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
  // BM_SETSTYLE changes the button styles after creation; redraw travels in lParam and asks for an
  // immediate repaint.
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // Icon and bitmap share one message, with the kind in wParam. The previous handle comes back and
  // stays the caller's to free.
  HICON SetIcon(HICON icon) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon); }
  HICON GetIcon() const { return (HICON)SendMessage(BM_GETIMAGE, IMAGE_ICON); }
  HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(BM_GETIMAGE, IMAGE_BITMAP); }
  AFX_OWNERDRAW_MEMBERS()
};

// An edit control, single-line or multiline. Positions are zero-based character indexes into the
// whole text, also in a multiline control; LineIndex and LineFromChar convert between these and
// line numbers.
class AFX_API CEdit : public CWnd {
  AFX_DECLARE_CONTROL(CEdit)
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    // From 0 to -1 selects the whole text; a start of -1 removes the selection.
    SendMessage(EM_SETSEL, start, end);
    // EM_SETSEL does not scroll by itself, so without this message the new caret position may lie
    // outside the visible part.
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  // The two out pointers receive full 32-bit positions. The message's own result packs both into
  // 16-bit halves and would fail for texts beyond 65535 characters, so it is ignored. The end is
  // the index after the last selected character.
  void GetSel(int& start, int& end) const { SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end); }
  // With an empty selection the text is inserted at the caret. Unless canUndo is TRUE, the user
  // cannot undo the replacement.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text); }
  // Limits what the user can type or paste. Text already present, or set by the program, is not
  // cut to fit.
  void SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
  // The same limit as SetLimitText under the message's older name; the default 0 selects the
  // control's largest limit.
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, max); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
  // At least 1, even when the control holds no text.
  int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
  BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
  // The control sets this flag when the user edits; clear it after loading or saving so that
  // GetModify reports later changes.
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
  BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
  BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
  // After this CanUndo answers FALSE until the next edit.
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
  // The index of the line's first character, or -1 when there is no such line. The default -1 asks
  // for the line holding the caret.
  int LineIndex(int line = -1) const { return (int)SendMessage(EM_LINEINDEX, line); }
  // The default -1 asks for the line of the caret, or of the start of the selection when there is
  // one.
  int LineFromChar(int index = -1) const { return (int)SendMessage(EM_LINEFROMCHAR, index); }
  int LineLength(int index = -1) const { return (int)SendMessage(EM_LINELENGTH, index); }
  // Copies one line without a terminating zero; the result is the number of characters copied, and
  // the caller must end the text there. The buffer needs room for max characters and at least one,
  // because EM_GETLINE reads its capacity from the first WORD of the buffer itself.
  int GetLine(int line, LPWSTR buffer, int max) const {
    *(WORD*)buffer = (WORD)max;
    // The capacity stored in the buffer is overwritten by the text. A line number past the end
    // gives 0.
    return (int)SendMessage(EM_GETLINE, line, (LPARAM)buffer);
  }
  // The message wants the horizontal count first, so the arguments are swapped here. Negative
  // values scroll back; single-line controls do not scroll this way.
  void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, chars, lines); }
  int GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
  // A zero character makes the control show the text as typed. Existing text is not redrawn by the
  // message, so invalidate the control afterwards.
  void SetPasswordChar(wchar_t ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
  // Both flags are given, so both margins change together: left in the low word, right in the high
  // word, in pixels.
  void SetMargins(UINT left, UINT right) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right)); }
  void GetRect(LPRECT r) const { SendMessage(EM_GETRECT, 0, (LPARAM)r); }
  // Sets the formatting rectangle of a multiline control and redraws it; a null rectangle restores
  // the default.
  void SetRect(LPCRECT r) { SendMessage(EM_SETRECT, 0, (LPARAM)r); }
  // The client position comes back packed in a single value, from which the CPoint is built.
  CPoint PosFromChar(UINT ch) const { return CPoint((LPARAM)SendMessage(EM_POSFROMCHAR, ch)); }
  int CharFromPos(CPoint p) const { return (int)SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(p.x, p.y)); }
};

// A combo box: a list with an edit field or a static selection field. Indexes are zero-based and
// failures come back as CB_ERR (-1), so test for a negative result rather than for zero.
class AFX_API CComboBox : public CWnd {
  AFX_DECLARE_CONTROL(CComboBox)
  int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
  int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
  // An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made this
  // way, so code depending on that must be called separately.
  int SetCurSel(int select) { return (int)SendMessage(CB_SETCURSEL, select); }
  // Returns the index the item received. With CBS_SORT that is its sorted place, so use the result
  // for a following SetItemData instead of assuming the end.
  int AddString(LPCWSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
  // Puts the text exactly at index, without sorting even under CBS_SORT; -1 appends.
  int InsertString(int index, LPCWSTR text) { return (int)SendMessage(CB_INSERTSTRING, index, (LPARAM)text); }
  // Returns the number of items left. Later items move down by one, so a loop that deletes should
  // run from the end.
  int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  // Finds an item that begins with text, ignoring case. The search starts after start and wraps
  // round to it; -1 searches from the top.
  int FindString(int start, LPCWSTR text) const { return (int)SendMessage(CB_FINDSTRING, start, (LPARAM)text); }
  // Like FindString, but the whole item must match, still ignoring case.
  int FindStringExact(int start, LPCWSTR text) const { return (int)SendMessage(CB_FINDSTRINGEXACT, start, (LPARAM)text); }
  // Prefix search as in FindString that also selects the item found; on CB_ERR the selection is
  // unchanged.
  int SelectString(int start, LPCWSTR text) { return (int)SendMessage(CB_SELECTSTRING, start, (LPARAM)text); }
  int GetLBTextLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, index); }
  // Copies without a length check: the buffer needs GetLBTextLen(index) + 1 characters, since that
  // length excludes the terminator.
  int GetLBText(int index, LPWSTR text) const { return (int)SendMessage(CB_GETLBTEXT, index, (LPARAM)text); }
  void GetLBText(int index, CString& text) const;
  // An error also comes back as CB_ERR, so a stored value of -1 cannot be told from a bad index.
  DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, index); }
  int SetItemData(int index, DWORD_PTR data) { return (int)SendMessage(CB_SETITEMDATA, index, (LPARAM)data); }
  int GetItemHeight(int index) const { return (int)SendMessage(CB_GETITEMHEIGHT, index); }
  // Index -1 sets the height of the selection field; 0 sets that of the list items, or of one item
  // when heights vary (CBS_OWNERDRAWVARIABLE).
  int SetItemHeight(int index, UINT height) { return (int)SendMessage(CB_SETITEMHEIGHT, index, height); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
  BOOL LimitText(int max) { return (BOOL)SendMessage(CB_LIMITTEXT, max); }
  // Both positions share lParam as 16-bit halves. An end of -1 extends to the end of the text, a
  // start of -1 removes the selection.
  BOOL SetEditSel(int start, int end) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)); }
  // Start in the low word, end in the high word; the end is the index after the last selected
  // character.
  DWORD GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
  int GetDroppedWidth() const { return (int)SendMessage(CB_GETDROPPEDWIDTH); }
  // A minimum in pixels: the list is never narrower than the combo box itself.
  int SetDroppedWidth(UINT width) { return (int)SendMessage(CB_SETDROPPEDWIDTH, width); }
  void GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)r); }
  int GetTopIndex() const { return (int)SendMessage(CB_GETTOPINDEX); }
  int SetTopIndex(int index) { return (int)SendMessage(CB_SETTOPINDEX, index); }
  // Uses the same per-item slot as GetItemData, so an item holds either a number or a pointer. For
  // a bad index the result is CB_ERR as a pointer, which is not null. The control does not free
  // what the pointer refers to.
  void* GetItemDataPtr(int index) const { return (void*)GetItemData(index); }
  int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
  // The system refuses the structure unless cbSize is set, so it is filled in here. The :: is
  // needed because the member of the same name would hide the system function.
  BOOL GetComboBoxInfo(PCOMBOBOXINFO info) const { info->cbSize = sizeof(COMBOBOXINFO); return ::GetComboBoxInfo(m_hWnd, info); }
  AFX_OWNERDRAW_MEMBERS()
};

// A list box with single or multiple selection. Several members work in just one of the two modes,
// and errors are negative (LB_ERR, LB_ERRSPACE).
class AFX_API CListBox : public CWnd {
  AFX_DECLARE_CONTROL(CListBox)
  int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
  // For a single-selection list. With multiple selection the message reports the item with the
  // focus, selected or not; use GetSelCount and GetSelItems there.
  int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
  // Single selection only. An index of -1 clears the selection, and LB_ERR is then returned
  // although nothing failed.
  int SetCurSel(int select) { return (int)SendMessage(LB_SETCURSEL, select); }
  int AddString(LPCWSTR text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
  int InsertString(int index, LPCWSTR text) { return (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)text); }
  int DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  // Copies without a length check: the buffer needs GetTextLen(index) + 1 characters.
  int GetText(int index, LPWSTR text) const { return (int)SendMessage(LB_GETTEXT, index, (LPARAM)text); }
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, index); }
  DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, index); }
  int SetItemData(int index, DWORD_PTR data) { return (int)SendMessage(LB_SETITEMDATA, index, (LPARAM)data); }
  int FindString(int start, LPCWSTR text) const { return (int)SendMessage(LB_FINDSTRING, start, (LPARAM)text); }
  int FindStringExact(int start, LPCWSTR text) const { return (int)SendMessage(LB_FINDSTRINGEXACT, start, (LPARAM)text); }
  int SelectString(int start, LPCWSTR text) { return (int)SendMessage(LB_SELECTSTRING, start, (LPARAM)text); }
  // Positive when selected, 0 when not, and LB_ERR for a bad index, which a plain truth test would
  // take as selected.
  int GetSel(int index) const { return (int)SendMessage(LB_GETSEL, index); }
  // For multiple-selection lists. The flag goes in wParam and the index in lParam, the reverse of
  // most messages here; index -1 applies the flag to all items.
  int SetSel(int index, BOOL select = TRUE) { return (int)SendMessage(LB_SETSEL, select, index); }
  int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
  int SetTopIndex(int index) { return (int)SendMessage(LB_SETTOPINDEX, index); }
  int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
  // Fills at most max indexes and returns how many were written. Size the array with GetSelCount;
  // in a single-selection list both return LB_ERR.
  int GetSelItems(int max, LPINT items) const { return (int)SendMessage(LB_GETSELITEMS, max, (LPARAM)items); }
  int GetItemHeight(int index) const { return (int)SendMessage(LB_GETITEMHEIGHT, index); }
  // The index matters just for LBS_OWNERDRAWVARIABLE; otherwise pass 0 and the height applies to
  // the whole list.
  int SetItemHeight(int index, UINT height) { return (int)SendMessage(LB_SETITEMHEIGHT, index, MAKELPARAM(height, 0)); }
  int GetItemRect(int index, LPRECT r) const { return (int)SendMessage(LB_GETITEMRECT, index, (LPARAM)r); }
  int GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
  // The caret item is scrolled into view in either case: TRUE is satisfied when it is partly
  // visible, FALSE scrolls until it is fully visible.
  int SetCaretIndex(int index, BOOL scroll = TRUE) { return (int)SendMessage(LB_SETCARETINDEX, index, scroll); }
  // The width in pixels that can be scrolled to. The list box does not derive it from its texts,
  // so long items stay cut off until it is set, and the WS_HSCROLL style is needed too.
  void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, extent); }
  AFX_OWNERDRAW_MEMBERS()
};

// A scroll bar that is a window of its own. SB_CTL tells the system that the handle is the bar
// itself and not a window with bars at its edges. The :: prefixes are needed, as the members share
// the names of the system functions.
class AFX_API CScrollBar : public CWnd {
  AFX_DECLARE_CONTROL(CScrollBar)
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  void GetScrollRange(LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
  // Sets both the size and the mask, so the caller can pass an uninitialised structure; fields
  // outside mask are not filled.
  BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) {
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
  }
  // Sets just the size. The caller chooses the fields through fMask, and those it leaves out keep
  // their values in the bar.
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) {
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    // The system call returns the thumb position, for which 0 is valid, so it cannot serve as a
    // success flag. TRUE therefore says nothing about whether the bar accepted the values.
    return TRUE;
  }
  int GetScrollLimit();
  void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
  // The flags name the arrows to disable: ESB_ENABLE_BOTH enables both, ESB_DISABLE_BOTH greys
  // them.
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
};

// A list view. Rows are addressed by index, and an index moves when rows are inserted, deleted or
// sorted, so one kept across such a call may name another row; the item data can serve as a
// lasting identity. Messages that carry text are sent in their W form.
class AFX_API CListCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CListCtrl)
  int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
  // In a virtual list (LVS_OWNERDATA) this sets the number of rows. Otherwise it just reserves
  // memory for faster insertion and adds none.
  BOOL SetItemCount(int count) { return (BOOL)SendMessage(LVM_SETITEMCOUNT, count); }
  int InsertColumn(int col, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int col, const LVCOLUMNW* column) { return (int)SendMessage(LVM_INSERTCOLUMNW, col, (LPARAM)column); }
  BOOL DeleteColumn(int col) { return (BOOL)SendMessage(LVM_DELETECOLUMN, col); }
  BOOL GetColumn(int col, LVCOLUMNW* column) const { return (BOOL)SendMessage(LVM_GETCOLUMNW, col, (LPARAM)column); }
  BOOL SetColumn(int col, const LVCOLUMNW* column) { return (BOOL)SendMessage(LVM_SETCOLUMNW, col, (LPARAM)column); }
  int GetColumnWidth(int col) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, col); }
  // In pixels, or LVSCW_AUTOSIZE (-1) or LVSCW_AUTOSIZE_USEHEADER (-2) to fit the contents or also
  // the heading.
  BOOL SetColumnWidth(int col, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, col, MAKELPARAM(cx, 0)); }
  CHeaderCtrl* GetHeaderCtrl() const;

  // The mask names the text alone, so the zeros for state, image and data are ignored. The result
  // is the index the row received, which differs from item in a sorted list, or -1 on failure.
  int InsertItem(int item, LPCWSTR text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }
  int InsertItem(int item, LPCWSTR text, int image) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0); }
  // Creates a row, so iSubItem must be 0; texts of further columns are set afterwards.
  int InsertItem(const LVITEMW* item) { return (int)SendMessage(LVM_INSERTITEMW, 0, (LPARAM)item); }
  int InsertItem(UINT mask, int item, LPCWSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
  // Rows below move up by one. Delete several from the highest index down, or the later indexes
  // name the wrong rows.
  BOOL DeleteItem(int item) { return ListView_DeleteItem(m_hWnd, item); }
  BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
  // The caller sets mask, iItem and iSubItem, and for text also pszText and cchTextMax. The
  // control may redirect pszText to another buffer, so read the text through the structure
  // afterwards.
  BOOL GetItem(LVITEMW* item) const { return (BOOL)SendMessage(LVM_GETITEMW, 0, (LPARAM)item); }
  BOOL SetItem(const LVITEMW* item) { return (BOOL)SendMessage(LVM_SETITEMW, 0, (LPARAM)item); }
  BOOL SetItem(int item, int subItem, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
  BOOL SetItemText(int item, int subItem, LPCWSTR text);
  CString GetItemText(int item, int subItem) const;
  int GetItemText(int item, int subItem, LPWSTR text, int max) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  // Bits outside mask are not meaningful in the result, so ask for each bit that is tested.
  UINT GetItemState(int item, UINT mask) const { return (UINT)SendMessage(LVM_GETITEMSTATE, item, mask); }
  BOOL SetItemState(int item, UINT state, UINT mask);
  // Searches after item, so -1 starts at the first row and passing each result back in walks the
  // matches, such as those with LVNI_SELECTED. Returns -1 when there are no more.
  int GetNextItem(int item, int flags) const { return (int)SendMessage(LVM_GETNEXTITEM, item, MAKELPARAM(flags, 0)); }
  UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
  int GetSelectionMark() const { return (int)SendMessage(LVM_GETSELECTIONMARK); }
  int SetSelectionMark(int item) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, item); }
  // The selected items: a position is the index plus one (null at the end).
  POSITION GetFirstSelectedItemPosition() const;
  // The added one keeps the first row apart from the end: row 0 is position 1, row 4 is position
  // 5, and null stays free as the end mark.
  int GetNextSelectedItem(POSITION& pos) const;
  // The state image of the check-box style.
  BOOL GetCheck(int item) const;
  BOOL SetCheck(int item, BOOL check = TRUE);
  // The row at start is itself left out, so -1 searches from the top and the last match continues
  // the search. Returns -1 when nothing matches.
  int FindItem(LVFINDINFOW* find, int start = -1) const { return (int)SendMessage(LVM_FINDITEMW, start, (LPARAM)find); }
  CEdit* EditLabel(int item);
  CEdit* GetEditControl() const;
  // Uses the 32-bit message, which takes the point by address, so coordinates are not cut to 16
  // bits. The address of the by-value copy stays valid because SendMessage returns after the
  // message has been handled.
  BOOL SetItemPosition(int item, POINT p) { return (BOOL)SendMessage(LVM_SETITEMPOSITION32, item, (LPARAM)&p); }
  BOOL GetItemPosition(int item, LPPOINT p) const { return (BOOL)SendMessage(LVM_GETITEMPOSITION, item, (LPARAM)p); }
  // The code (LVIR_BOUNDS, LVIR_LABEL and so on) is passed in r->left before the message is sent,
  // so r is input as well as output and must not be null.
  BOOL GetItemRect(int item, LPRECT r, UINT code) const { return ListView_GetItemRect(m_hWnd, item, r, code); }
  BOOL GetSubItemRect(int item, int subItem, int area, CRect& r) const;
  int HitTest(CPoint p, UINT* flags = nullptr) const;
  // The caller fills in the client point; flags and item are written back. Returns -1 when no item
  // is hit.
  int HitTest(LVHITTESTINFO* info) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)info); }
  // Also reports the column in iSubItem, which HitTest does not.
  int SubItemHitTest(LVHITTESTINFO* info) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)info); }
  BOOL EnsureVisible(int item, BOOL partialOK) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, item, partialOK); }
  BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, first, last); }
  BOOL Update(int item) { return (BOOL)SendMessage(LVM_UPDATE, item); }
  int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
  int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
  BOOL Scroll(CSize size) { return (BOOL)SendMessage(LVM_SCROLL, size.cx, size.cy); }
  // Sorts with compare(lParam1, lParam2, data) on the items' data.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return (BOOL)SendMessage(LVM_SORTITEMS, data, (LPARAM)compare); }
  // The caller deletes the image list.
  CImageList* CreateDragImage(int item, LPPOINT upLeft);
  // Returns the list set before for this kind. Unless the control has LVS_SHAREIMAGELISTS, it
  // destroys its image lists when it is destroyed, so a list shared between controls needs that
  // style.
  CImageList* SetImageList(CImageList* list, int kind) {
    return CImageList::FromHandle(ListView_SetImageList(m_hWnd, list->GetSafeHandle(), kind));
  }
  CImageList* GetImageList(int kind) const { return CImageList::FromHandle(ListView_GetImageList(m_hWnd, kind)); }
  // Replaces the whole set: styles missing from exStyle are switched off. To add one, combine it
  // with GetExtendedStyle().
  DWORD SetExtendedStyle(DWORD exStyle) { return (DWORD)ListView_SetExtendedListViewStyle(m_hWnd, exStyle); }
  DWORD GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
  COLORREF GetBkColor() const { return (COLORREF)SendMessage(LVM_GETBKCOLOR); }
  BOOL SetBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, c); }
  BOOL SetTextColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, c); }
  BOOL SetTextBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, c); }
  BOOL Arrange(UINT code) { return (BOOL)SendMessage(LVM_ARRANGE, code); }
  // Owner-drawn list views (LVS_OWNERDRAWFIXED) reach DrawItem by reflection.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A tree view. Items are named by handles that stay valid until the item is deleted, whatever is
// inserted or sorted around them. The navigation members return null when there is no such item,
// which ends a walk.
class AFX_API CTreeCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CTreeCtrl)
  HTREEITEM InsertItem(LPTVINSERTSTRUCTW insert) { return (HTREEITEM)SendMessage(TVM_INSERTITEMW, 0, (LPARAM)insert); }
  HTREEITEM InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                       LPARAM lParam, HTREEITEM parent, HTREEITEM after);
  HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  // Deletes the item's descendants too, so handles to them become invalid with it.
  BOOL DeleteItem(HTREEITEM item) { return TreeView_DeleteItem(m_hWnd, item); }
  BOOL DeleteAllItems() { return TreeView_DeleteAllItems(m_hWnd); }
  UINT GetCount() const { return TreeView_GetCount(m_hWnd); }
  // How many items fit fully in the window, not how many exist or are expanded.
  UINT GetVisibleCount() const { return (UINT)SendMessage(TVM_GETVISIBLECOUNT); }

  // Navigation
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return TreeView_GetNextItem(m_hWnd, item, code); }
  // The first top-level item; the others follow through GetNextSiblingItem.
  HTREEITEM GetRootItem() const { return TreeView_GetRoot(m_hWnd); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return TreeView_GetChild(m_hWnd, item); }
  BOOL ItemHasChildren(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return TreeView_GetNextSibling(m_hWnd, item); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return TreeView_GetPrevSibling(m_hWnd, item); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return TreeView_GetParent(m_hWnd, item); }
  HTREEITEM GetFirstVisibleItem() const { return TreeView_GetFirstVisible(m_hWnd); }
  // The item passed in must itself be visible. Visible here also covers items scrolled out of view
  // whose parents are expanded.
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return TreeView_GetNextVisible(m_hWnd, item); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return TreeView_GetPrevVisible(m_hWnd, item); }
  HTREEITEM GetSelectedItem() const { return TreeView_GetSelection(m_hWnd); }
  HTREEITEM GetDropHilightItem() const { return TreeView_GetDropHilight(m_hWnd); }
  // Moves the selection with the usual selection notifications, which may refuse the change. Null
  // leaves nothing selected.
  BOOL SelectItem(HTREEITEM item) { return TreeView_SelectItem(m_hWnd, item); }
  // Draws the item as a drop target without changing the selection; call it with null to remove
  // the highlight when a drag ends.
  BOOL SelectDropTarget(HTREEITEM item) { return TreeView_SelectDropTarget(m_hWnd, item); }
  BOOL SelectSetFirstVisible(HTREEITEM item) { return TreeView_SelectSetFirstVisible(m_hWnd, item); }
  BOOL Select(HTREEITEM item, UINT code) { return TreeView_Select(m_hWnd, item, code); }

  // Items
  BOOL GetItem(TVITEMW* item) const { return (BOOL)SendMessage(TVM_GETITEMW, 0, (LPARAM)item); }
  BOOL SetItem(TVITEMW* item) { return (BOOL)SendMessage(TVM_SETITEMW, 0, (LPARAM)item); }
  BOOL SetItem(HTREEITEM item, UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
               LPARAM lParam);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCWSTR text);
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  UINT GetItemState(HTREEITEM item, UINT mask) const { return (UINT)SendMessage(TVM_GETITEMSTATE, (WPARAM)item, mask); }
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  // The state image index (1-based; 0 none), in the state bits 12 to 15.
  UINT GetItemStateImage(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) & 0xF; }
  // INDEXTOSTATEIMAGEMASK shifts the index into bits 12 to 15: index 2 becomes 0x2000, which
  // GetItemStateImage turns back into 2. The mask confines the change to those bits, so selection
  // and expansion stay as they are.
  BOOL SetItemStateImage(HTREEITEM item, UINT index) { return SetItemState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK); }
  // With TVS_CHECKBOXES image 1 is the empty box and 2 the ticked one. An item without a state
  // image (0) counts as unchecked.
  BOOL GetCheck(HTREEITEM item) const { return GetItemStateImage(item) == 2; }
  BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) { return SetItemStateImage(item, check ? 2 : 1); }
  BOOL GetItemRect(HTREEITEM item, LPRECT r, BOOL textOnly) const;
  // TVN_ITEMEXPANDING and TVN_ITEMEXPANDED are sent the first time an item is expanded this way;
  // afterwards TVIS_EXPANDEDONCE suppresses them. Code that fills children on demand must allow
  // for that.
  BOOL Expand(HTREEITEM item, UINT code) { return TreeView_Expand(m_hWnd, item, code); }
  BOOL EnsureVisible(HTREEITEM item) { return TreeView_EnsureVisible(m_hWnd, item); }
  HTREEITEM HitTest(CPoint p, UINT* flags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const { return TreeView_HitTest(m_hWnd, info); }
  // The edit as a temporary object; null when the label cannot be edited.
  CEdit* EditLabel(HTREEITEM item);
  CEdit* GetEditControl() const;
  // TRUE drops the user's text, FALSE ends the editing as if it were confirmed.
  BOOL EndEditLabelNow(BOOL cancel) { return TreeView_EndEditLabelNow(m_hWnd, cancel); }
  // Sorts the direct children by text; deeper levels keep their order and need a call of their
  // own.
  BOOL SortChildren(HTREEITEM item) { return TreeView_SortChildren(m_hWnd, item, 0); }
  // The callback receives the lParam values of two items, not their handles, so each child needs
  // item data it can be compared by.
  BOOL SortChildrenCB(LPTVSORTCB sort) { return TreeView_SortChildrenCB(m_hWnd, sort, 0); }
  // The caller deletes the image list.
  CImageList* CreateDragImage(HTREEITEM item);
  // Returns the list set before. Unlike the list view, a tree does not destroy its image lists, so
  // the caller keeps ownership and must keep the list alive while it is in use.
  CImageList* SetImageList(CImageList* list, int kind) {
    return CImageList::FromHandle(TreeView_SetImageList(m_hWnd, list->GetSafeHandle(), kind));
  }
  CImageList* GetImageList(int kind) const { return CImageList::FromHandle(TreeView_GetImageList(m_hWnd, kind)); }
  UINT GetIndent() const { return TreeView_GetIndent(m_hWnd); }
  void SetIndent(UINT indent) { TreeView_SetIndent(m_hWnd, indent); }
  int GetItemHeight() const { return TreeView_GetItemHeight(m_hWnd); }
  // Returns the previous height; -1 restores the default. Odd heights are rounded down unless the
  // tree has TVS_NONEVENHEIGHT.
  int SetItemHeight(int height) { return TreeView_SetItemHeight(m_hWnd, height); }
  // Returns the previous colour; passing -1 as the colour goes back to the system one.
  COLORREF SetBkColor(COLORREF c) { return TreeView_SetBkColor(m_hWnd, c); }
  COLORREF SetTextColor(COLORREF c) { return TreeView_SetTextColor(m_hWnd, c); }
  CToolTipCtrl* GetToolTips() const;
};

// A tab control draws the tabs alone. Showing the page that belongs to the selected tab is up to
// its owner, with AdjustRect giving the room for it.
class AFX_API CTabCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CTabCtrl)
  int GetItemCount() const { return TabCtrl_GetItemCount(m_hWnd); }
  // As in the list view, the mask makes the zeros for image and data irrelevant. Returns the new
  // tab's index, or -1 on failure.
  LONG InsertItem(int item, LPCWSTR text) { return InsertItem(TCIF_TEXT, item, text, 0, 0); }
  LONG InsertItem(int item, LPCWSTR text, int image) { return InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0); }
  LONG InsertItem(int item, TCITEMW* tab) { return (LONG)SendMessage(TCM_INSERTITEMW, item, (LPARAM)tab); }
  LONG InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM lParam);
  BOOL GetItem(int item, TCITEMW* tab) const { return (BOOL)SendMessage(TCM_GETITEMW, item, (LPARAM)tab); }
  BOOL SetItem(int item, TCITEMW* tab) { return (BOOL)SendMessage(TCM_SETITEMW, item, (LPARAM)tab); }
  BOOL DeleteItem(int item) { return TabCtrl_DeleteItem(m_hWnd, item); }
  BOOL DeleteAllItems() { return TabCtrl_DeleteAllItems(m_hWnd); }
  int GetCurSel() const { return TabCtrl_GetCurSel(m_hWnd); }
  // Returns the previously selected index, or -1. No TCN_SELCHANGING or TCN_SELCHANGE is sent, so
  // the caller has to switch the page itself.
  int SetCurSel(int item) { return TabCtrl_SetCurSel(m_hWnd, item); }
  int GetCurFocus() const { return TabCtrl_GetCurFocus(m_hWnd); }
  // Without TCS_BUTTONS this also selects the tab and sends the selection notifications, unlike
  // SetCurSel.
  void SetCurFocus(int item) { TabCtrl_SetCurFocus(m_hWnd, item); }
  BOOL GetItemRect(int item, LPRECT r) const { return TabCtrl_GetItemRect(m_hWnd, item, r); }
  CSize SetItemSize(CSize size) { return CSize((LPARAM)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
  int SetMinTabWidth(int cx) { return (int)SendMessage(TCM_SETMINTABWIDTH, 0, cx); }
  void SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
  int GetRowCount() const { return TabCtrl_GetRowCount(m_hWnd); }
  int HitTest(TCHITTESTINFO* info) const { return TabCtrl_HitTest(m_hWnd, info); }
  // Converts r in place. TRUE turns a display area into the window rectangle needed around it;
  // FALSE turns a window rectangle into the area left for the page.
  void AdjustRect(BOOL larger, LPRECT r) { TabCtrl_AdjustRect(m_hWnd, larger, r); }
  // Returns the previous list. The tab control does not destroy its image list, so it remains the
  // caller's to free after the control is done with it.
  CImageList* SetImageList(CImageList* list) {
    return CImageList::FromHandle(TabCtrl_SetImageList(m_hWnd, list->GetSafeHandle()));
  }
  CImageList* GetImageList() const { return CImageList::FromHandle(TabCtrl_GetImageList(m_hWnd)); }
  CToolTipCtrl* GetToolTips() const;
  void SetToolTips(CToolTipCtrl* tip);
  void DeselectAll(BOOL excludeFocus) { SendMessage(TCM_DESELECTALL, excludeFocus); }
  BOOL HighlightItem(int item, BOOL highlight = TRUE) { return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, item, MAKELPARAM(highlight, 0)); }
  // wParam is the mask of styles to touch and lParam their new values, so a bit in remove alone is
  // cleared. With add 1 and remove 2 the mask is 3 and the value 1: bit 1 goes on, bit 2 goes off,
  // others stay. A bit in both ends up set.
  DWORD SetExtendedStyle(DWORD add, DWORD remove = 0) { return (DWORD)SendMessage(TCM_SETEXTENDEDSTYLE, remove | add, add); }
  // Owner-drawn tabs (TCS_OWNERDRAWFIXED) reach DrawItem by reflection.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A header control, free-standing or the one inside a report list view. Positions are item
// indexes, which differ from the order on screen once the user has dragged columns.
class AFX_API CHeaderCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CHeaderCtrl)
  int GetItemCount() const { return Header_GetItemCount(m_hWnd); }
  int InsertItem(int pos, HDITEMW* item) { return (int)SendMessage(HDM_INSERTITEMW, pos, (LPARAM)item); }
  BOOL DeleteItem(int pos) { return (BOOL)SendMessage(HDM_DELETEITEM, pos); }
  BOOL GetItem(int pos, HDITEMW* item) const { return (BOOL)SendMessage(HDM_GETITEMW, pos, (LPARAM)item); }
  BOOL SetItem(int pos, HDITEMW* item) { return (BOOL)SendMessage(HDM_SETITEMW, pos, (LPARAM)item); }
  BOOL GetItemRect(int index, LPRECT r) const { return (BOOL)SendMessage(HDM_GETITEMRECT, index, (LPARAM)r); }
  // Computes without moving anything: the caller supplies the available rectangle and a WINDOWPOS,
  // then applies the latter with SetWindowPos. The rectangle is reduced by the header's height.
  BOOL Layout(HDLAYOUT* layout) { return (BOOL)SendMessage(HDM_LAYOUT, 0, (LPARAM)layout); }
  int HitTest(HDHITTESTINFO* info) { return (int)SendMessage(HDM_HITTEST, 0, (LPARAM)info); }
  CImageList* SetImageList(CImageList* list) {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(HDM_SETIMAGELIST, 0, (LPARAM)list->GetSafeHandle()));
  }
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A progress bar; SetPos, StepIt and SetStep return the value that was in force before the call.
class AFX_API CProgressCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CProgressCtrl)
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
  int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, pos); }
  int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
  // Moves on by the step from SetStep. Passing the upper limit starts the bar again from the low
  // end, where SetPos would stop at the limit.
  int StepIt() { return (int)SendMessage(PBM_STEPIT); }
  int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, step); }
};

// An up-down control, usually paired with a buddy window that shows its value. The members ending
// in 32 carry full integers; the others are limited to 16 bits.
class AFX_API CSpinButtonCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CSpinButtonCtrl)
  void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, lower, upper); }
  int SetPos32(int pos) { return (int)SendMessage(UDM_SETPOS32, 0, pos); }
  // When error is given it receives nonzero if the value could not be read, for example because
  // the buddy's text is not a valid number.
  int GetPos32(BOOL* error = nullptr) const { return (int)SendMessage(UDM_GETPOS32, 0, (LPARAM)error); }
  // Returns the previous buddy.
  CWnd* SetBuddy(CWnd* buddy) { return FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)buddy->GetSafeHwnd())); }
  CWnd* GetBuddy() const { return FromHandle((HWND)SendMessage(UDM_GETBUDDY)); }
  // UDM_SETRANGE expects the upper limit in the low word, the reverse of the progress bar, hence
  // the swapped order. An upper limit below the lower one reverses the direction of the arrows.
  void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
  void GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper); }
  // The previous position is the low word of the result, and the cast to short restores its sign:
  // 0xFFFB comes back as -5 rather than 65531.
  int SetPos(int pos) { return (int)(short)LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0))); }
  // The raw result: the position in the low word, with a nonzero high word on error. GetPos32
  // reports the two separately.
  int GetPos() const { return (int)SendMessage(UDM_GETPOS); }
  int SetBase(int base) { return (int)SendMessage(UDM_SETBASE, base); }
  // The array holds count entries, sorted by ascending nSec, each giving the step used once an
  // arrow has been held that long.
  BOOL SetAccel(int count, UDACCEL* accel) { return (BOOL)SendMessage(UDM_SETACCEL, count, (LPARAM)accel); }
};

// A tooltip window serving any number of tools. A tool is named by its window and idTool together,
// so later calls must give the same pair as AddTool did.
class AFX_API CToolTipCtrl : public CWnd {
  AFX_DECLARE_CONTROL(CToolTipCtrl)
  BOOL Create(CWnd* parent, DWORD style = 0);
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
  // A tool over a window (idTool 0: the whole window) or over a rectangle of it.
  BOOL AddTool(CWnd* wnd, LPCWSTR text = LPSTR_TEXTCALLBACKW, LPCRECT toolRect = nullptr, UINT_PTR idTool = 0);
  BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect = nullptr, UINT_PTR idTool = 0);
  void DelTool(CWnd* wnd, UINT_PTR idTool = 0);
  void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR idTool = 0);
  void SetToolRect(CWnd* wnd, UINT_PTR idTool, LPCRECT r);
  int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
  // Lets the tooltip see mouse messages meant for the tool's window, which it needs to time its
  // appearance unless the tool was added with TTF_SUBCLASS. Call it before the message is
  // dispatched.
  void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
  // Setting a width also lets the text break into several lines; -1 removes the limit. Returns the
  // previous width.
  int SetMaxTipWidth(int width) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
  // Derives three times from one value: the initial delay is delay itself, the display time ten
  // times that and the delay between tools a fifth. 500 gives 500, 5000 and 100 milliseconds.
  void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, delay); }
  // Sets one of the times, chosen by kind (TTDT_INITIAL, TTDT_AUTOPOP or TTDT_RESHOW), in
  // milliseconds; -1 restores its default.
  void SetDelayTime(DWORD kind, int time) { SendMessage(TTM_SETDELAYTIME, kind, time); }
  void Pop() { SendMessage(TTM_POP); }
  void Update() { SendMessage(TTM_UPDATE); }
};
