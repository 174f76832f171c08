// The in-place pieces of the property grid: the edit, the button and the list.
#include <tk/propgrid.h>

// Lets the user edit a property grid value in place, with an edit control over the value cell, a
// small push button and a popup list of the item's constraints. The pieces meet through the item's
// grid view: the edit offers key-down messages to the view's list before acting on them, the
// button commits typed text before it asks the view to act, and a pick in the list commits the
// entry's name to the item. The edit and the button keep their windows hidden between uses, while
// the list makes a new one at each opening. A commit can change the selection or the item, so code
// that goes on afterwards compares against a saved pointer.
IMPLEMENT_DYNAMIC(CXTPPropertyGridInplaceEdit, CEdit)
IMPLEMENT_DYNAMIC(CTkInplaceButton, CWnd)
IMPLEMENT_DYNAMIC(CTkInplaceList, CWnd)

// ---------------------------------------------------------------------------
// Edit
// ---------------------------------------------------------------------------

CXTPPropertyGridInplaceEdit::CXTPPropertyGridInplaceEdit() = default;
// The window is destroyed while the object is still this class, so messages sent during
// destruction still reach the WindowProc below.
CXTPPropertyGridInplaceEdit::~CXTPPropertyGridInplaceEdit() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Only stores the text. Create copies it into the window and Escape restores it from here, so it
// has to be set before Create.
void CXTPPropertyGridInplaceEdit::SetValue(LPCWSTR value) { m_strValue = value; }

// IsWindowVisible also looks at the parents, so an edit inside a hidden grid does not count as
// open.
BOOL CXTPPropertyGridInplaceEdit::IsOpen() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

// Undoes the line break conversion made for WM_SETTEXT: "a\r\nb" in the window is returned as
// "a\nb". Without a window the result is empty.
CString CXTPPropertyGridInplaceEdit::GetEditText() const {
  CString text;
  if (m_hWnd) GetWindowText(text);
  if (m_bMultiLine) text.Replace(L"\r\n", L"\n");
  return text;
}

// The window and m_strValue stay for the next item. With m_pItem null, a later loss of focus
// commits nothing.
void CXTPPropertyGridInplaceEdit::ClearItem() {
  HideWindow();
  m_pItem = nullptr;
  m_pView = nullptr;
}

void CXTPPropertyGridInplaceEdit::Create(CXTPPropertyGridItem* item, CRect rect) {
  CTkPropertyGridView* view = item ? item->GetGridView() : nullptr;
  if (!view || !view->GetSafeHwnd()) return;
  // Taken from another grid: its text goes in there first.
  if (m_pView && m_pView != view) m_pView->EditTaken(this);
  BOOL multi = item->GetMultiLinesCount() > 1;
  // A handle whose window is already gone is dropped, so that a new window is made below.
  if (m_hWnd && !::IsWindow(m_hWnd)) m_hWnd = nullptr;
  // ES_MULTILINE cannot be changed on an existing edit control, so a change of kind needs a new
  // window. The old one goes while m_pItem and m_pView still name its owner.
  if (m_hWnd && multi != m_bMultiLine) DestroyWindow();
  m_pItem = item;
  m_pView = view;
  // Must be set before SetWindowText below, because the WM_SETTEXT branch of WindowProc reads it
  // to convert line breaks.
  m_bMultiLine = multi;
  if (!m_hWnd) {
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (multi) style = WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
    if (!CreateEx(0, L"EDIT", L"", style, rect, view, 0)) return;
  } else if (::GetParent(m_hWnd) != view->GetSafeHwnd()) {
    ::SetParent(m_hWnd, view->GetSafeHwnd());
  }
  view->SetActiveEdit(this);
  SetFont(view->GetItemFont(), FALSE);
  SetWindowText(m_strValue);
  // The edit covers the cell from its left edge; its text keeps a margin.
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(2, 0));
  CRect r = rect;
  // Only the left and top edges move in. A single line is centred as if 16 pixels high: a 20 pixel
  // cell gives a top inset of (20 - 16) / 2 = 2, and a cell of 16 or less gives 0.
  r.DeflateRect(1, multi ? 1 : (rect.Height() - 16 > 0 ? (rect.Height() - 16) / 2 : 0), 0, 0);
  SetWindowPos(&CWnd::wndTop, r.left, r.top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // From here on the modify flag stands for changes made after the value was loaded.
  SetModify(FALSE);
}

void CXTPPropertyGridInplaceEdit::HideWindow() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

// Commits the next constraint after the current value whose name starts with ch, ignoring case; a
// ch of 0 accepts any name. Returns FALSE if there is no item, no constraint or no match.
BOOL CXTPPropertyGridInplaceEdit::PickNextConstraint(wchar_t ch) {
  if (!m_pItem) return FALSE;
  CXTPPropertyGridItemConstraints* list = m_pItem->GetConstraints();
  int n = list->GetCount();
  if (n == 0) return FALSE;
  int cur = list->FindConstraint(m_pItem->GetValue(), FALSE);
  // The search wraps round and tries the current entry last. With n = 3 and cur = 2 the first try
  // is (2 + 1 + 3) % 3 = 0; with cur = -1, for a value not in the list, it is also 0.
  for (int step = 1; step <= n; ++step) {
    int i = (cur + step + n) % n;
    const CString& name = list->GetAt(i)->GetName();
    if (ch == 0 || (!name.IsEmpty() && towupper(name[0]) == towupper(ch))) {
      CXTPPropertyGridItem* item = m_pItem;
      item->CommitText(name);
      // The commit may have moved the edit to another item or cleared it, so the text is selected
      // only if the item is still the same.
      if (m_pItem == item && m_hWnd) SetSel(0, -1);
      return TRUE;
    }
  }
  return FALSE;
}

void CXTPPropertyGridInplaceEdit::OnChar(UINT ch, UINT, UINT) {
  if (ch == VK_RETURN || ch == VK_ESCAPE || ch == VK_TAB || ch == L'\n') {
    // Handled at key down; a multi-line edit gets its line breaks there
    // (Ctrl+Enter arrives here as a line feed as well).
    return;
  }
  // Here typing chooses among the constraints and never inserts text; control characters are
  // swallowed.
  if (m_pItem && m_pItem->GetConstraintEdit() && !m_pItem->GetReadOnly()) {
    if (ch >= 32) PickNextConstraint((wchar_t)ch);
    return;
  }
  // Characters below 32, such as backspace, skip this check and reach the edit control.
  if (ch >= 32 && m_pItem && m_pItem->IsKindOf(RUNTIME_CLASS(CXTPPropertyGridItemNumber))) {
    // Digits, and a "-" at the start only.
    int start = 0, end = 0;
    GetSel(start, end);
    bool digit = ch >= L'0' && ch <= L'9';
    // The test uses the start of the selection, so "-" is also accepted when it replaces a fully
    // selected text.
    if (!digit && !(ch == L'-' && start == 0)) {
      ::MessageBeep(MB_OK);
      return;
    }
  }
  Default();
}

void CXTPPropertyGridInplaceEdit::OnKeyDown(UINT key, UINT, UINT) {
  // Item and view are kept in locals because CommitEdit can change m_pItem before the steps that
  // follow it.
  CXTPPropertyGridItem* item = m_pItem;
  CTkPropertyGridView* view = item ? item->GetGridView() : nullptr;
  if (!view) {
    Default();
    return;
  }
  BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_RETURN:
      // Plain Enter commits even in a multi-line edit; only Ctrl+Enter breaks the line. The TRUE
      // makes the insertion undoable.
      if (m_bMultiLine && ctrl) {
        ReplaceSel(L"\r\n", TRUE);
        return;
      }
      view->CommitEdit();
      if (m_pItem == item && m_hWnd && ::IsWindowVisible(m_hWnd)) SetSel(0, -1);
      return;
    case VK_ESCAPE:
      // The stored value is put back before the item hears of the cancel, so the typed text is
      // already gone by then.
      SetWindowText(m_strValue);
      SetSel(0, -1);
      item->OnCancelEdit();
      return;
    case VK_TAB:
      view->CommitEdit();
      view->MoveSelection(shift ? -1 : 1);
      return;
    case VK_UP:
    case VK_DOWN:
      // In a multi-line edit the arrows move the caret between lines instead of changing the
      // selected item.
      if (m_bMultiLine) break;
      view->CommitEdit();
      view->MoveSelection(key == VK_UP ? -1 : 1);
      return;
    case VK_F4:
      view->PressButton(item);
      return;
    case VK_DELETE:
    case VK_BACK:
      // A value chosen from constraints cannot be shortened letter by letter: the key either
      // commits an empty text, if the item allows it, or does nothing.
      if (item->GetConstraintEdit() && !item->GetReadOnly()) {
        if (item->GetComboTextDelete()) item->CommitText(L"");
        return;
      }
      break;
  }
  Default();
}

void CXTPPropertyGridInplaceEdit::OnSetFocus(CWnd*) {
  Default();
  // Done after the default handling, so that typing right after entering the cell replaces the
  // whole value.
  SetSel(0, -1);
}

void CXTPPropertyGridInplaceEdit::OnLButtonDblClk(UINT, CPoint) {
  if (m_pItem && m_pItem->GetConstraintEdit() && !m_pItem->GetReadOnly()) {
    // A double click steps to the next constraint and, after the last, back to the first.
    PickNextConstraint(0);
    return;
  }
  Default();
}

LRESULT CXTPPropertyGridInplaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Claims Tab, Enter, Escape and the arrows, which a surrounding dialog would otherwise use
      // for its own navigation.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_SETTEXT:
      if (m_bMultiLine && lParam) {
        // An edit control breaks lines only at "\r\n"; values keep "\n".
        CString text = (LPCWSTR)lParam;
        // Reducing to "\n" first keeps existing pairs from becoming "\r\r\n": "a\r\nb\nc" turns
        // into "a\nb\nc" and then "a\r\nb\r\nc".
        text.Replace(L"\r\n", L"\n");
        text.Replace(L"\n", L"\r\n");
        return CEdit::WindowProc(message, wParam, (LPARAM)(LPCWSTR)text);
      }
      break;
    case WM_KEYDOWN:
      // An open list has first call on the key, so Enter picks its entry instead of committing the
      // edit's text.
      if (m_pView && m_pView->GetInplaceList().OnOwnerKey((UINT)wParam, FALSE)) return 0;
      OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SYSKEYDOWN:
      if (m_pView && m_pView->GetInplaceList().OnOwnerKey((UINT)wParam, TRUE)) return 0;
      // Alt+Down gets here only while the list is closed; an open one has consumed it above and
      // closed itself.
      if (wParam == VK_DOWN && m_pItem && m_pView) {
        m_pView->PressButton(m_pItem);
        return 0;
      }
      break;
    case WM_CHAR:
      OnChar((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(CWnd::FromHandle((HWND)wParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
      return 0;
    case WM_CUT:
      MaskCut();
      return 0;
    case WM_PASTE:
      MaskPaste();
      return 0;
    case WM_CLEAR:
      MaskClear();
      return 0;
    case WM_UNDO:
      MaskUndo();
      return 0;
    case WM_COPY:
      MaskCopy();
      return 0;
    case WM_KILLFOCUS: {
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      HWND next = (HWND)wParam;
      CTkPropertyGridView* view = m_pItem ? m_pView : nullptr;
      // Focus moving to the list leaves everything open. Moving to the button closes the list but
      // does not commit, as the button commits when pressed. Any other target closes the list and
      // commits, provided the edit is still visible.
      if (view && next != view->GetInplaceList().GetSafeHwnd()) {
        view->GetInplaceList().Close();
        if (next != view->GetInplaceButton().GetSafeHwnd() && ::IsWindowVisible(m_hWnd)) view->CommitEdit();
      }
      return r;
    }
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------

CTkInplaceButton::CTkInplaceButton() = default;
CTkInplaceButton::~CTkInplaceButton() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Expects a non-null item. The window is made at the first call and only moved and shown later.
void CTkInplaceButton::Create(CXTPPropertyGridItem* item, CRect rect) {
  CTkPropertyGridView* view = item->GetGridView();
  if (!view || !view->GetSafeHwnd()) return;
  m_pItem = item;
  if (!m_hWnd) {
    // Without CS_DBLCLKS Windows would not send WM_LBUTTONDBLCLK, which WindowProc treats as
    // another press.
    LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, L"", WS_CHILD, rect, view, 0)) return;
  }
  SetWindowPos(&CWnd::wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // The face depends on the item's flags, so it is redrawn even if the rectangle did not change.
  Invalidate(FALSE);
}

void CTkInplaceButton::HideWindow() {
  if (m_hWnd) ShowWindow(SW_HIDE);
  // With no item a press does nothing.
  m_pItem = nullptr;
}

void CTkInplaceButton::Paint() {
  PAINTSTRUCT ps;
  HDC h = ::BeginPaint(m_hWnd, &ps);
  CRect rc;
  GetClientRect(&rc);
  UINT state = DFCS_BUTTONPUSH | (m_bPressed ? DFCS_PUSHED : 0);
  ::DrawFrameControl(h, &rc, DFC_BUTTON, state);
  BOOL combo = m_pItem && (m_pItem->GetFlags() & TK_PGI_COMBOBUTTON);
  ::SetBkMode(h, TRANSPARENT);
  ::SetTextColor(h, ::GetSysColor(COLOR_BTNTEXT));
  if (combo) {
    // A small down arrow.
    int cx = rc.CenterPoint().x, cy = rc.CenterPoint().y;
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = ::SelectObject(h, pen);
    // LineTo leaves out its end point, so the rows are 7, 5, 3 and 1 pixels wide and form a
    // triangle pointing down.
    for (int i = 0; i < 4; ++i) {
      ::MoveToEx(h, cx - 3 + i, cy - 1 + i, nullptr);
      ::LineTo(h, cx + 4 - i, cy - 1 + i);
    }
    ::SelectObject(h, old);
    ::DeleteObject(pen);
  } else {
    // The button has no font of its own and asks its parent window for one.
    HGDIOBJ oldFont = ::SelectObject(h, (HFONT)::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    ::DrawTextW(h, L"...", 3, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ::SelectObject(h, oldFont);
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CTkInplaceButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!m_pItem) return 0;
      CXTPPropertyGridItem* item = m_pItem;
      CTkPropertyGridView* view = item->GetGridView();
      // A second press closes the list the first one opened.
      if (view && view->GetInplaceList().IsOpen()) {
        view->GetInplaceList().Close();
        return 0;
      }
      // A text typed so far is committed before the button acts.
      if (view) view->CommitEdit();
      m_bPressed = TRUE;
      Invalidate(FALSE);
      // Paints the pressed face at once, since PressButton runs before the next paint message
      // would be handled.
      UpdateWindow();
      // The commit may have moved the selection; the button then does not act for an item that is
      // no longer selected.
      if (view && view->GetGrid()->GetSelectedItem() == item) view->PressButton(item);
      m_bPressed = FALSE;
      // The window may have been destroyed during PressButton.
      if (m_hWnd) Invalidate(FALSE);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------

CTkInplaceList::CTkInplaceList() = default;
CTkInplaceList::~CTkInplaceList() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Opens nothing for a read-only item or one without constraints.
void CTkInplaceList::Create(CXTPPropertyGridItem* item, CRect valueRect) {
  CTkPropertyGridView* view = item->GetGridView();
  if (!view || !view->GetSafeHwnd() || item->GetReadOnly()) return;
  CXTPPropertyGridItemConstraints* list = item->GetConstraints();
  if (list->GetCount() == 0) return;
  // Closed while m_pItem is still the former item, so that focus can go back to that item's edit.
  Close();
  m_pItem = item;
  int rowH = view->GetRowHeight();
  int rows = list->GetCount() < 12 ? list->GetCount() : 12;
  CRect rc = valueRect;
  view->ClientToScreen(&rc);
  // At most 12 rows show, plus 2 pixels for the top and bottom border: 20 entries at a row height
  // of 18 give 12 * 18 + 2 = 218.
  int height = rows * rowH + 2;
  CRect work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CRect pos(rc.left, rc.bottom, rc.right, rc.bottom + height);
  // The list flips above the cell only if it overruns the bottom and fits above. With a work area
  // from 0 to 1040, a cell from 1000 to 1018 and a height of 218, the bottom would be 1236, so it
  // goes from 782 to 1000.
  if (pos.bottom > work.bottom && rc.top - height >= work.top) pos = CRect(rc.left, rc.top - height, rc.right, rc.top);
  DWORD style = WS_POPUP | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                (list->GetCount() > 12 ? WS_VSCROLL : 0);
  // A list box takes its scroll bar from the style it was made with: each
  // opening makes the window anew for the length of this list.
  if (m_hWnd) DestroyWindow();
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"LISTBOX", L"", style, pos, view, 0)) return;
  ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)view->GetItemFont()->GetSafeHandle(), FALSE);
  ::SendMessageW(m_hWnd, LB_SETITEMHEIGHT, 0, rowH);
  // The entries are added in constraint order and the style does not sort, so a list box index is
  // also a constraint index. Pick and DrawEntry depend on this.
  for (int i = 0; i < list->GetCount(); ++i)
    ::SendMessageW(m_hWnd, LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)list->GetAt(i)->GetName());
  int cur = list->FindConstraint(item->GetValue(), FALSE);
  if (cur < 0) cur = list->GetCurrent();
  ::SendMessageW(m_hWnd, LB_SETCURSEL, cur, 0);
  // Shown without taking the activation or the focus from the frame.
  SetWindowPos(&CWnd::wndTopMost, pos.left, pos.top, pos.Width(), pos.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// m_pItem is left set. m_bClosing stops a second entry while hiding the window and moving the
// focus send further messages.
void CTkInplaceList::Close() {
  if (m_bClosing || !m_hWnd || !::IsWindowVisible(m_hWnd)) return;
  m_bClosing = TRUE;
  // Read before hiding, because hiding a focused window takes the focus away from it.
  BOOL hadFocus = ::GetFocus() == m_hWnd;
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  CXTPPropertyGridItem* item = m_pItem;
  CTkPropertyGridView* view = item ? item->GetGridView() : nullptr;
  if (hadFocus && view) {
    CXTPPropertyGridInplaceEdit* e = view->GetActiveEdit();
    // The edit gets the focus back only if it is open and still shows this item; otherwise the
    // view takes it.
    if (e && e->GetItem() == item && e->IsOpen()) e->SetFocus();
    else view->SetFocus();
  }
  m_bClosing = FALSE;
}

void CTkInplaceList::Pick(int index) {
  CXTPPropertyGridItem* item = m_pItem;
  Close();
  if (!item) return;
  CXTPPropertyGridItemConstraint* c = item->GetConstraints()->GetAt(index);
  // An index that yields no constraint closes the list and commits nothing.
  if (!c) return;
  CString text = c->GetName();
  CTkPropertyGridView* view = item->GetGridView();
  // The current index is set before the commit, so code that runs during the commit already finds
  // the new one.
  item->GetConstraints()->SetCurrent(index);
  item->CommitText(text);
  // The owner may have removed the item while it heard of the change.
  if (!view || !view->GetGrid() || view->GetGrid()->GetSelectedItem() != item) return;
  CXTPPropertyGridInplaceEdit* e = view->GetActiveEdit();
  if (e && e->GetItem() == item && e->IsOpen()) e->SetSel(0, -1);
}

// Lets the list be worked by keyboard while the focus stays in the edit. TRUE means the key is
// used up and the caller must not handle it too.
BOOL CTkInplaceList::OnOwnerKey(UINT key, BOOL alt) {
  if (!IsOpen()) return FALSE;
  if (alt) {
    if (key != VK_UP && key != VK_DOWN) return FALSE;
    Close();
    return TRUE;
  }
  switch (key) {
    case VK_RETURN:
      Pick((int)::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0));
      return TRUE;
    case VK_ESCAPE:
    case VK_F4:
      Close();
      return TRUE;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      ::SendMessageW(m_hWnd, WM_KEYDOWN, key, 0);
      return TRUE;
  }
  // Any other key is the owner's (Tab moves on and closes the list).
  return FALSE;
}

void CTkInplaceList::DrawEntry(const DRAWITEMSTRUCT* dis) {
  // Windows sends an itemID of -1 for a list box without entries; the cast makes it negative.
  if (!m_pItem || (int)dis->itemID < 0) return;
  CXTPPropertyGridItemConstraint* c = m_pItem->GetConstraints()->GetAt((int)dis->itemID);
  CTkPropertyGridView* view = m_pItem->GetGridView();
  if (!c || !view) return;
  HGDIOBJ old = ::SelectObject(dis->hDC, view->GetItemFont()->GetSafeHandle());
  m_pItem->OnDrawItemConstraint(CDC::FromHandle(dis->hDC), c, CRect(dis->rcItem), (dis->itemState & ODS_SELECTED) != 0);
  ::SelectObject(dis->hDC, old);
}

// WM_DRAWITEM goes to the list's owner, the view, and MFC reflects it back to this method.
// Returning TRUE marks it as handled.
BOOL CTkInplaceList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawEntry((const DRAWITEMSTRUCT*)lParam);
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CTkInplaceList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The entry under the mouse is marked; the list box's own handling
      // would take the focus and with it the activation.
      LRESULT hit = ::SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, lParam);
      // A non-zero high word means the point lies outside the client area; the mark then stays
      // where it was.
      if (!HIWORD(hit)) ::SendMessageW(m_hWnd, LB_SETCURSEL, LOWORD(hit), 0);
      return 0;
    }
    case WM_LBUTTONUP: {
      int sel = (int)::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
      CRect rc;
      GetClientRect(&rc);
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      // Pressing marks and releasing picks, so letting go outside the list chooses nothing. The
      // entry taken is the marked one, not the one under the release point.
      if (rc.PtInRect(pt) && sel >= 0) Pick(sel);
      return 0;
    }
    case WM_KEYDOWN:
      // Keys that arrive here directly, when the list itself has the focus, act as they do in
      // OnOwnerKey.
      if (wParam == VK_RETURN) {
        Pick((int)::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0));
        return 0;
      }
      if (wParam == VK_ESCAPE || wParam == VK_F4) {
        Close();
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        Close();
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KILLFOCUS: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Hides without calling Close, as the focus is already on its way elsewhere and must not be
      // pulled back. During Close itself m_bClosing skips this.
      if (!m_bClosing && ::IsWindowVisible(m_hWnd)) {
        m_bClosing = TRUE;
        ShowWindow(SW_HIDE);
        m_bClosing = FALSE;
      }
      return r;
    }
    case WM_MOUSEACTIVATE:
      // The click is still delivered, but the grid's frame stays the active window.
      return MA_NOACTIVATE;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
