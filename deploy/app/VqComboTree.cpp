// The combo box with a tree as its list.
#include "VqComboTree.h"

#include "VqPopupText.h"

namespace {

// FindItemByPath splits on this character, and GetRememberPath joins with it, so both must change
// together. An item text that itself holds it can't be reached by path.
const wchar_t kSeparator = L'/';

bool AltDown() { return ::GetKeyState(VK_MENU) < 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The text field

BEGIN_MESSAGE_MAP(ComboTreeEdit, CEdit)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_CHAR()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_CUT, &ComboTreeEdit::Ignore)
  ON_MESSAGE(WM_PASTE, &ComboTreeEdit::Ignore)
  ON_MESSAGE(WM_CLEAR, &ComboTreeEdit::Ignore)
END_MESSAGE_MAP()

LRESULT ComboTreeEdit::Ignore(WPARAM, LPARAM) { return 0; }

// Returning TRUE tells Windows that the background is done. OnPaint fills the whole client area,
// so erasing first would only add flicker.
BOOL ComboTreeEdit::OnEraseBkgnd(CDC*) { return TRUE; }

// Paints the whole field without CEdit, because the colours follow the focus of the control, not
// just of this window.
void ComboTreeEdit::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT r;
  GetClientRect(&r);
  // HasFocusInside does not count the tree, so the field is drawn plain while the open list has
  // the focus.
  const BOOL focused = m_combo && m_combo->HasFocusInside();
  ::FillRect(dc, &r, ::GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)SendMessage(WM_GETFONT));
  CString text;
  GetWindowText(text);
  RECT textRect = r;
  textRect.left += ::GetSystemMetrics(SM_CXEDGE);
  ::DrawTextW(dc, text, text.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (focused) ::DrawFocusRect(dc, &r);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

// OnPaint picks its colours by the focus, so gaining or losing it needs a repaint.
void ComboTreeEdit::OnSetFocus(CWnd*) {
  ::HideCaret(m_hWnd);
  Invalidate();
}

void ComboTreeEdit::OnKillFocus(CWnd*) { Invalidate(); }

void ComboTreeEdit::OnLButtonDown(UINT, CPoint) {
  SetFocus();
  if (m_combo) m_combo->CloseWithSelection();
}

// Makes the dialog pass Tab, Enter, Escape and the arrows on to the field. OnKeyDown must
// therefore do itself what the dialog would have done with Tab, Enter and Escape.
UINT ComboTreeEdit::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; }

// Keys not named here are dropped, since CEdit's handler is not called.
void ComboTreeEdit::OnKeyDown(UINT key, UINT, UINT) {
  if (!m_combo) return;
  if (key == VK_F4) m_combo->ToggleDropDown();
  else if (key == VK_TAB) m_combo->TabOn(::GetKeyState(VK_SHIFT) < 0);
  else if (key == VK_RETURN || key == VK_ESCAPE) {
    // Enter and Escape belong to the dialog while the tree is closed.
    if (CWnd* dialog = m_combo->GetParent())
      dialog->SendMessage(WM_COMMAND, key == VK_RETURN ? IDOK : IDCANCEL, 0);
  }
}

// Keys pressed with Alt arrive here and not in OnKeyDown. The ones not used go on to the base
// class, so that system keys such as Alt+F4 keep working.
void ComboTreeEdit::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_combo && key == VK_DOWN) m_combo->ShowDropDown();
  else if (m_combo && key == VK_UP) m_combo->CloseWithSelection();
  else CEdit::OnSysKeyDown(key, repeat, flags);
}

// ---------------------------------------------------------------------------
// The arrow button

void ComboTreeButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  // The button is created with BS_OWNERDRAW, so its pushed and disabled looks come only from the
  // flags added here.
  UINT state = DFCS_SCROLLCOMBOBOX;
  if (draw->itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  if (draw->itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
  RECT r = draw->rcItem;
  ::DrawFrameControl(draw->hDC, &r, DFC_SCROLL, state);
}

// ---------------------------------------------------------------------------
// The drop-down tree

BEGIN_MESSAGE_MAP(ComboTreeDropList, CTreeCtrl)
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_ACTIVATE()
  ON_WM_GETDLGCODE()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void ComboTreeDropList::OnMouseMove(UINT flags, CPoint point) {
  CTreeCtrl::OnMouseMove(flags, point);
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  // HitTest also names an item for its indent and expand button. Those count as no item, so the
  // tip belongs to the icon, the label and the space right of it.
  if (!(hit & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) item = nullptr;
  // Leaving early on the same item keeps each small mouse move from restarting the tip's delay.
  if (item == m_tipItem) return;
  // Must come before m_tipItem is set, because CancelTip clears it.
  CancelTip();
  m_tipItem = item;
  if (item) TipFor(item);
}

void ComboTreeDropList::TipFor(HTREEITEM item) {
  CRect label, client;
  // TRUE asks for the rectangle of the text alone, in client coordinates.
  if (!GetItemRect(item, &label, TRUE)) return;
  GetClientRect(&client);
  // Only a cut-off label gets a tip: in a client area 200 wide, a label ending at 230 does and one
  // ending at 200 does not.
  if (label.right <= client.right) return;
  CPopupText& tip = CPopupText::Shared(this);
  if (!tip.m_hWnd) return;
  // Over the label, 3 pixels further left and 6 wider.
  CRect at(label.left - 3, label.top, label.right + 3, label.bottom);
  ClientToScreen(&at);
  tip.SetWindowText(GetItemText(item));
  tip.SetWindowPos(nullptr, at.left, at.top, at.Width(), at.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  tip.ShowDelayed(200);
}

void ComboTreeDropList::CancelTip() {
  // Forgetting the item lets the next mouse move over the same one start a new tip.
  m_tipItem = nullptr;
  CPopupText& tip = CPopupText::Shared(this);
  if (tip.m_hWnd) tip.Cancel();
}

UINT ComboTreeDropList::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; }

void ComboTreeDropList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (!m_combo) return CTreeCtrl::OnKeyDown(key, repeat, flags);
  switch (key) {
    case VK_RETURN:
    case VK_F4: m_combo->CloseWithSelection(); return;
    case VK_ESCAPE: m_combo->CloseWithCancel(FALSE); return;
    case VK_TAB:
      // The order matters: closing puts the focus into the text field, and TabOn then moves it on.
      // The other way round, Hide would pull the focus back.
      m_combo->CloseWithSelection();
      m_combo->TabOn(::GetKeyState(VK_SHIFT) < 0);
      return;
    default: {
      // Every other key moves the tree's selection; a move is told as 1.
      HTREEITEM before = GetSelectedItem();
      // The tree moves its selection inside this call, so comparing before and after shows whether
      // the key had an effect. An arrow key at the end of the list sends nothing.
      CTreeCtrl::OnKeyDown(key, repeat, flags);
      if (GetSelectedItem() != before) m_combo->Notify(kComboTreeSelChange);
    }
  }
}

void ComboTreeDropList::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_combo && key == VK_UP) m_combo->CloseWithSelection();
  else CTreeCtrl::OnSysKeyDown(key, repeat, flags);
}

void ComboTreeDropList::OnLButtonDown(UINT flags, CPoint point) {
  CancelTip();
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  // A click on another item's row (its icon, label or the space right of
  // it) chooses it; the expand buttons and the rest act as usual.
  if (m_combo && item && item != GetSelectedItem() && (hit & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) {
    SelectItem(item);
    m_combo->CloseWithSelection();
    return;
  }
  // A click on the item already selected also ends here and leaves the tree open.
  CTreeCtrl::OnLButtonDown(flags, point);
}

// A single press on an unselected item already closes the tree, so a double click normally gets
// here for the selected item. The parent receives 2 while the tree is still open, then 9.
void ComboTreeDropList::OnLButtonDblClk(UINT flags, CPoint point) {
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  if (m_combo && item && (hit & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) {
    SelectItem(item);
    m_combo->Notify(kComboTreeDblClk);
    m_combo->CloseWithSelection();
    return;
  }
  CTreeCtrl::OnLButtonDblClk(flags, point);
}

// Another window taking the activation (the dialog clicked or moved,
// another program) closes the tree as cancelled; a press on the arrow
// button is left to the button, which closes it with the selection.
void ComboTreeDropList::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CTreeCtrl::OnActivate(state, other, minimized);
  // Hide clears the dropped flag before it activates the dialog, so the deactivation caused by
  // closing the tree itself stops here and is not taken for a cancel.
  if (state != WA_INACTIVE || !m_combo || !m_combo->IsDropped()) return;
  POINT at;
  ::GetCursorPos(&at);
  RECT button;
  ::GetWindowRect(m_combo->ButtonWindow(), &button);
  // The press may not be in the asynchronous state yet when the activation
  // moves; the state of the message being handled has it.
  const bool pressed = ::GetAsyncKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_LBUTTON) < 0;
  // Cancelling here would clear the dropped flag, and the button's click would then make
  // ToggleDropDown open the tree again.
  if (::PtInRect(&button, at) && pressed) return;
  m_combo->CloseWithCancel(TRUE);
}

// ---------------------------------------------------------------------------
// The control

BEGIN_MESSAGE_MAP(ComboTree, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
  ON_BN_CLICKED(kComboTreeButtonId, &ComboTree::OnButtonClicked)
END_MESSAGE_MAP()

ComboTree::ComboTree() {
  // The parts reach the control through these pointers; their handlers test them for null before
  // use.
  m_edit.m_combo = this;
  m_tree.m_combo = this;
}

ComboTree::~ComboTree() {
  if (m_tree.m_hWnd) m_tree.DestroyWindow();
}

BOOL ComboTree::SetHasCheckBoxes(BOOL on) {
  if (m_tree.m_hWnd && on != m_checkBoxes) return FALSE;
  m_checkBoxes = on;
  return TRUE;
}

// Creates a new control in the combo box's place instead of subclassing it. The old window is
// destroyed only once the new one exists, so on failure the dialog keeps its combo box.
BOOL ComboTree::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* old = parent ? parent->GetDlgItem(id) : nullptr;
  if (!old) return FALSE;
  RECT dropped = {};
  // Only the size of the dropped rectangle is used. If the message fails, the 200 by 200 defaults
  // stay.
  if (::SendMessageW(old->m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped)) {
    m_dropWidth = dropped.right - dropped.left;
    m_dropHeight = dropped.bottom - dropped.top;
  }
  CRect place;
  old->GetWindowRect(&place);
  parent->ScreenToClient(&place);
  LPCWSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                    (HBRUSH)::GetStockObject(WHITE_BRUSH));
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (old->GetStyle() & WS_DISABLED);
  // The combo box's closed height.
  CRect closed;
  old->GetClientRect(&closed);
  // The client edge takes SM_CYEDGE at the top and bottom. With a client height of 17 and an edge
  // of 2, the new window is 21 high and its client area is 17 again.
  place.bottom = place.top + closed.Height() + 2 * ::GetSystemMetrics(SM_CYEDGE);
  if (!CreateEx(WS_EX_CLIENTEDGE, cls, L"", style, place, parent, id)) return FALSE;
  // Places the new control right behind the old one in the z-order, which is also the dialog's tab
  // order. This needs the old window, so it comes before DestroyWindow.
  SetWindowPos(old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  old->DestroyWindow();
  return m_tree.m_hWnd != nullptr;
}

// Returning -1 makes CreateEx fail, and SubclassDlgItem then returns FALSE.
int ComboTree::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (m_checkBoxes) {
    // No check images are shipped with the tool.
    AfxMessageBox(L"Can't create tree check image list! Make sure bitmap with \"COMBOTREECHECKS\" (note quotes) was "
                  L"added as resource");
    return -1;
  }
  // As a popup the tree is not clipped to the dialog. It is created hidden, and ShowDropDown shows
  // it.
  const DWORD treeStyle = WS_POPUP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
  if (!m_tree.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WC_TREEVIEWW, nullptr, treeStyle, 0, 0, m_dropWidth,
                       m_dropHeight, m_hWnd, nullptr))
    return -1;
  CRect client;
  GetClientRect(&client);
  const int arrow = ::GetSystemMetrics(SM_CXVSCROLL);
  if (!m_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                       CRect(client.right - arrow, 0, client.right, client.bottom), this, kComboTreeButtonId) ||
      !m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_READONLY,
                     CRect(0, 0, client.right - arrow, client.bottom), this, kComboTreeEditId))
    return -1;
  // Child windows do not inherit a font, so the dialog's is set on both parts that show text.
  if (CWnd* dialog = GetParent()) {
    m_edit.SetFont(dialog->GetFont());
    m_tree.SetFont(dialog->GetFont());
  }
  return 0;
}

void ComboTree::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A size message may come before OnCreate has made the parts.
  if (!m_button.m_hWnd) return;
  // ShowDropDown reads this width, so a new size takes effect at the next opening. The drop height
  // stays as it was.
  m_dropWidth = cx;
  const int arrow = ::GetSystemMetrics(SM_CXVSCROLL);
  // The button takes the right end and the field the rest: with cx 150 and an arrow width of 17,
  // the field covers 0 to 133 and the button 133 to 150.
  m_button.MoveWindow(cx - arrow, 0, arrow, cy);
  m_edit.MoveWindow(0, 0, cx - arrow, cy);
}

// The control handles no keys itself, so it hands the focus to the text field.
void ComboTree::OnSetFocus(CWnd*) {
  if (m_edit.m_hWnd) m_edit.SetFocus();
}

void ComboTree::OnDestroy() {
  // The tree is not a child window, so it does not go away with the control's children and must be
  // destroyed here.
  if (m_tree.m_hWnd) m_tree.DestroyWindow();
  CWnd::OnDestroy();
}

void ComboTree::OnButtonClicked() { ToggleDropDown(); }

BOOL ComboTree::HasFocusInside() const {
  HWND focus = ::GetFocus();
  return focus && (focus == m_hWnd || focus == m_edit.m_hWnd || focus == m_button.m_hWnd);
}

// SendMessage returns only after the parent has handled the code, so the control's state must be
// consistent before each call. As with a combo box, the id is in the low word and the code in the
// high word: id 1005 with code 9 gives 0x000903ED.
void ComboTree::Notify(int code) {
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), (LPARAM)m_hWnd);
}

void ComboTree::TabOn(BOOL back) {
  CDialog* dialog = static_cast<CDialog*>(GetParent());
  if (!dialog) return;
  // The search starts from the control, not from the field that has the focus, because the control
  // is the dialog's tab stop.
  HWND next = ::GetNextDlgTabItem(dialog->m_hWnd, m_hWnd, back);
  if (next) ::SetFocus(next);
}

// On an 800 by 600 screen, a control at top 580 and bottom 601 with height 200 would reach 801, so
// the list moves to 380 to 580. A control from 700 to 780 with width 150 would reach 850, so the
// list moves to 630 to 780.
CRect ComboTree::DropDownRect(const CRect& control, int width, int height, const CSize& screen) {
  CRect r(control.left, control.bottom, control.left + width, control.bottom + height);
  if (r.bottom > screen.cy) r.MoveToY(control.top - height);
  if (r.right > screen.cx) r.MoveToX(control.right - width);
  return r;
}

void ComboTree::ToggleDropDown() {
  if (m_dropped) CloseWithSelection();
  else ShowDropDown();
}

void ComboTree::ShowDropDown() {
  if (m_dropped || !m_tree.m_hWnd) return;
  m_edit.SetFocus();
  // A path stays usable if the parent refills the tree while it is open, which an item handle
  // would not.
  m_remembered = GetRememberPath(m_tree.GetSelectedItem());
  CRect control;
  GetWindowRect(&control);
  const CRect r = DropDownRect(control, m_dropWidth, m_dropHeight,
                               CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  m_tree.SetWindowPos(&CWnd::wndTopMost, r.left, r.top, r.Width(), r.Height(), SWP_SHOWWINDOW);
  // Set before the focus and activation move and before the parent is told, so that handlers run
  // by those calls see the tree as dropped.
  m_dropped = TRUE;
  m_tree.SetFocus();
  ::SetActiveWindow(m_tree.m_hWnd);
  Notify(kComboTreeDropDown);
  RepaintParts();
}

// Without a selected item the tree just closes: the field keeps its text and no code is sent.
// Otherwise 9 goes out after Hide, so the parent finds the tree closed and the new text in place.
void ComboTree::CloseWithSelection() {
  if (HTREEITEM item = m_tree.GetSelectedItem()) {
    m_edit.SetWindowText(m_tree.GetItemText(item));
    Hide();
    Notify(kComboTreeSelEndOk);
    return;
  }
  Hide();
}

// From outside, the parent gets 4 while the tree is still open, then 10 after it has closed.
// Moving through the tree leaves the field's text alone, so only the tree's selection is put back.
void ComboTree::CloseWithCancel(BOOL fromOutside) {
  if (!m_dropped) return;
  if (fromOutside) Notify(kComboTreeKillFocus);
  // The path remembered at the opening leads nowhere when an item's text
  // holds the separator (the root "/"): the selection then stays.
  if (HTREEITEM item = FindItemByPath(m_remembered)) m_tree.SelectItem(item);
  Hide();
  Notify(kComboTreeSelEndCancel);
}

void ComboTree::Hide() {
  // Kept because the flag is cleared before the activation moves. If the tree was already closed,
  // activation and focus are left as they are.
  const BOOL wasDropped = m_dropped;
  if (m_tree.m_hWnd) m_tree.CancelTip();
  m_dropped = FALSE;
  if (m_tree.m_hWnd) m_tree.ShowWindow(SW_HIDE);
  if (wasDropped && GetParent()) {
    // The dialog takes the activation back from the tree's own window.
    if (HWND top = ::GetAncestor(m_hWnd, GA_ROOT)) ::SetActiveWindow(top);
    // Comes after the activation, which may itself give the focus to another control of the
    // dialog.
    m_edit.SetFocus();
  }
  RepaintParts();
}

void ComboTree::RepaintParts() {
  m_edit.Invalidate();
  m_button.Invalidate();
  Invalidate();
}

HTREEITEM ComboTree::InsertItem(const CString& text, int image, int selectedImage, HTREEITEM parent) {
  return m_tree.InsertItem(text, image, selectedImage, parent ? parent : TVI_ROOT, TVI_LAST);
}

// Walks one level per text. For "a/b" it finds "a" among the starting siblings, then "b" among its
// children. This is the form GetRememberPath builds; a leading "/" gives an empty first text and
// so null.
HTREEITEM ComboTree::FindItemByPath(const CString& path, HTREEITEM start) const {
  HTREEITEM level = start ? start : m_tree.GetRootItem();
  CString rest = path;
  HTREEITEM found = nullptr;
  while (level) {
    const int slash = rest.Find(kSeparator);
    const CString head = slash < 0 ? rest : rest.Left(slash);
    if (head.IsEmpty()) return nullptr;
    found = nullptr;
    for (HTREEITEM item = level; item; item = m_tree.GetNextSiblingItem(item))
      if (m_tree.GetItemText(item) == head) {
        found = item;
        break;
      }
    if (!found) return nullptr;
    if (slash < 0) return found;
    rest = rest.Mid(slash + 1);
    // A separator at the end is allowed: "a/" gives the item "a".
    if (rest.IsEmpty()) return found;
    level = m_tree.GetChildItem(found);
  }
  // Reached when the tree is empty or when texts remain below an item without children.
  return nullptr;
}

HTREEITEM ComboTree::FindChild(HTREEITEM parent, const CString& text) const {
  for (HTREEITEM item = m_tree.GetChildItem(parent); item; item = m_tree.GetNextSiblingItem(item))
    if (m_tree.GetItemText(item).CompareNoCase(text) == 0) return item;
  return nullptr;
}

CString ComboTree::GetItemPath(HTREEITEM item) const {
  if (!item) return CString();
  if (!m_tree.GetParentItem(item)) return m_tree.GetItemText(item);
  CString path;
  // Stops at the item without a parent, so its text is left out: for B under A under the root C
  // the result is "/A/B".
  for (HTREEITEM at = item; m_tree.GetParentItem(at); at = m_tree.GetParentItem(at))
    path = CString(kSeparator) + m_tree.GetItemText(at) + path;
  return path;
}

// Unlike GetItemPath it keeps the top item's text: B under A under C gives "C/A/B". A null item
// gives an empty path.
CString ComboTree::GetRememberPath(HTREEITEM item) const {
  CString path;
  for (HTREEITEM at = item; at; at = m_tree.GetParentItem(at))
    path = path.IsEmpty() ? m_tree.GetItemText(at) : m_tree.GetItemText(at) + kSeparator + path;
  return path;
}

void ComboTree::SelectItem(HTREEITEM item) {
  m_tree.SelectItem(item);
  m_edit.SetWindowText(m_fullPath ? GetItemPath(item) : m_tree.GetItemText(item));
  RepaintParts();
  // Sent last, so the parent's handler already reads the new selection and text.
  Notify(kComboTreeSelChange);
}

// Gives an empty text while the field does not exist yet.
CString ComboTree::GetText() const {
  CString text;
  if (m_edit.m_hWnd) m_edit.GetWindowText(text);
  return text;
}

// Changes only what the field shows; the tree's selection stays and the parent is not told.
void ComboTree::SetText(const CString& text) {
  if (m_edit.m_hWnd) m_edit.SetWindowText(text);
  RepaintParts();
}
