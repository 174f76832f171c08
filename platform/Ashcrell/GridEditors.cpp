// In-place editing: opening and ending an editor, with the notifications.
#include "GridEditors.h"

#include <algorithm>

using namespace ashcrell;

namespace {

// The ids only need to differ from one another; OnEditorCommand tells the editors apart by window
// handle.
enum : UINT { kEditId = 101, kListId = 102, kEditableListId = 103 };
const int kListRows = 10;
const int kEditMargin = 2;

bool Shift() { return ::GetKeyState(VK_SHIFT) < 0; }

}  // namespace

// Judges unfinished input, so the empty string, "-", "." and "-.5" pass, while "1-2", "1.2.3",
// "+1" and "1e5" fail.
bool ashcrell::IsNumberInProgress(const wchar_t* text)
{
  const wchar_t* s = text;
  if (*s == L'-') ++s;
  bool point = false;
  for (; *s; ++s) {
    if (*s == L'.' && !point)
      point = true;
    else if (*s < L'0' || *s > L'9')
      return false;
  }
  return true;
}

bool ashcrell::EditorKeyMessage(CGridCtrl::Impl* p, UINT message, WPARAM wParam)
{
  // The key's character message still reaches the editor after its key-down has ended the edit.
  // Swallowing it here keeps it out of the control's own handling.
  if (message == WM_CHAR) return wParam == L'\r' || wParam == L'\t' || wParam == 27;
  if (message != WM_KEYDOWN) return false;
  switch (wParam) {
    case VK_RETURN: p->EndEdit(true, true, true); return true;
    case VK_ESCAPE: p->EndEdit(false, true, true); return true;
    case VK_TAB: p->EditorTab(Shift()); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- edit box

BOOL InPlaceEdit::CreateIn(CWnd* parent, UINT id)
{
  // The size is provisional and the box starts hidden; BeginEdit places and shows it.
  return Create(WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, CRect(0, 0, 10, 10), parent, id);
}

// Tests the text as it would read once ch has replaced the selection. With "1" selected in "12.5",
// typing "." would give ".2.5" and is refused.
bool InPlaceEdit::AcceptChar(wchar_t ch)
{
  // Codes below 32, such as Backspace, insert no visible character and must reach the control.
  if (!m_numeric || ch < 32) return true;
  CString text;
  GetWindowText(text);
  int start = 0, end = 0;
  GetSel(start, end);
  CString next = text.Left(start) + CString(ch) + text.Mid(end);
  return IsNumberInProgress(next);
}

LRESULT InPlaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // Without this flag a dialog's keyboard handling would take Enter, Tab and Escape before the
  // editor saw them.
  if (message == WM_GETDLGCODE) return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
  if (EditorKeyMessage(m_p, message, wParam)) return 0;
  if (message == WM_CHAR && !AcceptChar((wchar_t)wParam)) {
    ::MessageBeep(MB_OK);
    return 0;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- drop-down lists

LRESULT ComboEditPart::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_GETDLGCODE) return CWnd::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
  // Enter and Escape close a dropped list first.
  bool dropped = ::SendMessageW(::GetParent(m_hWnd), CB_GETDROPPEDSTATE, 0, 0) != 0;
  // Tab is left out on purpose of this test: it commits and moves on even while the list is down.
  bool closing = message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) && dropped;
  if (!closing && EditorKeyMessage(m_p, message, wParam)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL InPlaceCombo::CreateIn(CWnd* parent, UINT id)
{
  DWORD style = WS_CHILD | WS_VSCROLL | CBS_AUTOHSCROLL | (m_editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
  if (!Create(style, CRect(0, 0, 10, 200), parent, id)) return FALSE;
  if (m_editable) {
    // With free text the keyboard focus sits in the combo's child edit, so the keys never reach
    // InPlaceCombo::WindowProc. Subclassing that child routes them through EditorKeyMessage as
    // well.
    COMBOBOXINFO info{};
    if (GetComboBoxInfo(&info) && info.hwndItem) m_editPart.SubclassWindow(info.hwndItem);
  }
  return TRUE;
}

// CBN_SELENDOK comes before CBN_CLOSEUP, so m_picked carries the outcome from one to the other. A
// list closed without a pick leaves it false and commits nothing.
void InPlaceCombo::OnListCommand(UINT code)
{
  switch (code) {
    case CBN_DROPDOWN: m_picked = false; break;
    case CBN_SELENDOK: m_picked = true; break;
    case CBN_CLOSEUP:
      // Posted rather than sent, so the combo finishes closing before the edit is ended.
      if (m_picked) ::PostMessageW(::GetParent(m_hWnd), kMsgCommitChoice, (WPARAM)m_hWnd, 0);
      m_picked = false;
      break;
    default: break;
  }
}

LRESULT InPlaceCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_GETDLGCODE) return CComboBox::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) && GetDroppedState()) {
    // The list closes first (taking the highlighted entry on Enter).
    LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
    // The base call can send notifications that end the edit, so the state is tested again. Escape
    // closes just the list and leaves the edit open.
    if (wParam == VK_RETURN && m_p->editing && m_p->activeEditor == this) m_p->EndEdit(true, true, true);
    return r;
  }
  if (EditorKeyMessage(m_p, message, wParam)) return 0;
  return CComboBox::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- opening and ending

CString CGridCtrl::Impl::EditorText() const
{
  CString text;
  if (!activeEditor) return text;
  if (activeEditor == combo) {
    int sel = combo->GetCurSel();
    // With no entry selected the old text is returned, so a commit leaves the cell as it was.
    if (sel < 0) return editOldText;
    combo->GetLBText(sel, text);
    return text;
  }
  activeEditor->GetWindowText(text);
  return text;
}

// Opens the editor on a cell, creating each control on first use and reusing it later. A zero
// firstChar edits the present text; otherwise the typed character replaces it. Returns true when
// the cell is being edited, also if it already was.
bool CGridCtrl::Impl::BeginEdit(int row, int col, UINT firstChar)
{
  if (!HasWindow() || !grid->IsCellEditable(row, col)) return false;
  int type = grid->GetCellType(row, col);
  if (type == QZGC_CHECK || type == QZGC_BUTTON || type == QZGC_IMAGE) return false;
  if (editing) {
    if (editCell == QzCellPos{row, col}) return true;
    EndEdit(true, false, true);
  }
  wchar_t first = (wchar_t)firstChar;
  if (type == QZGC_NUMBER && first && !ashcrell::IsNumberInProgress(CString(first))) {
    ::MessageBeep(MB_OK);
    return false;
  }
  // A nonzero answer vetoes the edit. The handler may also have changed the grid, hence the second
  // editable test below.
  if (Notify(QZGN_BEGINEDIT, row, col)) return false;
  if (!grid->IsCellEditable(row, col)) return false;
  EnsureVisible(row, col);
  CRect rect;
  if (!CellRect(row, col, rect)) return false;
  // Focus and selection are set directly here, without the selection notifications that MoveFocus
  // sends.
  if (store.Focus() != QzCellPos{row, col}) {
    store.SetFocus({row, col});
    store.SelectOnly({row, col, row, col});
    anchor = {row, col};
  }
  // Kept for three uses: filling the editor, standing in for a missing list choice, and restoring
  // the cell when EndEdit is refused.
  editOldText = CellText(row, col);
  CRect inner(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
  CWnd* editor = nullptr;
  if (type == QZGC_CHOICE) {
    bool free = (grid->GetCellStyle(row, col) & QZGS_EDITABLE) != 0;
    // A reference to the member pointer, so a newly created list is stored in the Impl and found
    // again next time.
    ashcrell::InPlaceCombo*& list = free ? editableCombo : combo;
    if (!list) {
      list = new ashcrell::InPlaceCombo(this, free);
      if (!list->CreateIn(cellWnd, free ? kEditableListId : kListId)) return false;
    }
    list->SendMessage(WM_SETFONT, (WPARAM)font);
    list->ResetContent();
    const Cell* cell = store.GetCell(row, col);
    int count = cell && cell->extra ? (int)cell->extra->choices.size() : 0;
    for (int i = 0; i < count; ++i) list->AddString(cell->extra->choices[i]);
    list->SetItemHeight(-1, std::max(8, inner.Height() - 6));
    int item = std::max(8, (int)list->GetItemHeight(0));
    // A combo's window height includes its dropped list. With an inner height of 19, items of 16
    // and 3 choices it is 19 + 48 + 4 = 71; 30 choices count as 10 and none as 1.
    list->MoveWindow(inner.left, inner.top, std::max(inner.Width(), 40),
                     inner.Height() + item * std::min(std::max(count, 1), kListRows) + 4);
    if (free) {
      list->SetWindowText(first ? CString(first) : editOldText);
      list->SetEditSel(first ? 1 : 0, -1);
    } else {
      // A typed character selects the first entry starting with it. No match gives -1, which
      // clears the selection.
      int sel = first ? list->FindString(-1, CString(first)) : list->FindStringExact(-1, editOldText);
      if (sel < 0 && !first) sel = -1;
      list->SetCurSel(sel);
    }
    editor = list;
  } else {
    if (!edit) {
      edit = new ashcrell::InPlaceEdit(this);
      if (!edit->CreateIn(cellWnd, kEditId)) return false;
    }
    edit->SendMessage(WM_SETFONT, (WPARAM)font);
    // The box is shared by text, number and password cells, so each opening resets both the filter
    // and the mask.
    edit->SetNumeric(type == QZGC_NUMBER);
    edit->SetPasswordChar(type == QZGC_PASSWORD ? L'*' : 0);
    edit->SetMargins(kEditMargin, kEditMargin);
    edit->MoveWindow(inner.left, inner.top + 2, inner.Width(), inner.Height() - 3);
    edit->SetWindowText(first ? CString(first) : editOldText);
    if (first)
      edit->SetSel(1, 1);
    else
      edit->SetSel(0, -1);
    editor = edit;
  }
  // The state is set before the focus moves, because OnEditorCommand checks it when the editor
  // reports losing the focus.
  editing = true;
  editCell = {row, col};
  activeEditor = editor;
  editor->ShowWindow(SW_SHOW);
  editor->SetFocus();
  Invalidate();
  return true;
}

// Closes the editor and, on commit, stores the text and lets the parent refuse it. Does nothing
// when no edit is open.
void CGridCtrl::Impl::EndEdit(bool commit, bool byKey, bool keepFocus)
{
  if (!editing) return;
  CString text = EditorText();
  CWnd* editor = activeEditor;
  QzCellPos at = editCell;
  // Cleared before the focus moves or the window hides: both can raise a kill-focus notification,
  // which would otherwise end the same edit again. The text and cell were read above for this
  // reason.
  editing = false;
  activeEditor = nullptr;
  editCell = {-1, -1};
  HWND focus = ::GetFocus();
  bool hadFocus = focus && (focus == editor->m_hWnd || ::IsChild(editor->m_hWnd, focus));
  if (keepFocus && hadFocus && HasWindow()) cellWnd->SetFocus();
  if (editor == combo || editor == editableCombo) editor->SendMessage(CB_SHOWDROPDOWN, FALSE);
  editor->ShowWindow(SW_HIDE);
  Invalidate();
  if (!commit || !store.IsValid(at.row, at.col)) return;
  // Copied because a handler of the notification below could open another edit and overwrite
  // editOldText.
  CString old = editOldText;
  // Stored before QZGN_ENDEDIT, so the handler already finds the new text in the grid; an answer
  // of -1 puts the old text back.
  store.SetText(at.row, at.col, text);
  NM_GRIDDISPINFO di{};
  di.gv.iRow = at.row;
  di.gv.iColumn = at.col;
  di.gv.flags = byKey ? (DWORD)QZGN_FLAG_BYKEY : 0;
  di.pszText = text.GetBuffer();
  di.cchTextMax = text.GetLength() + 1;
  LRESULT answer = NotifyRecord(&di.gv.hdr, QZGN_ENDEDIT);
  text.ReleaseBuffer();
  if (answer == -1) {
    store.SetText(at.row, at.col, old);
    InvalidateCell(at.row, at.col);
    return;
  }
  InvalidateCell(at.row, at.col);
  if (text.Compare(old) != 0) SendCellChanged(at.row, at.col);
}

void CGridCtrl::Impl::EditorTab(bool backwards)
{
  // EndEdit resets editCell, so the position is saved first.
  QzCellPos at = editCell;
  EndEdit(true, true, true);
  if (!store.IsValid(at.row, at.col)) return;
  QzCellPos next = NextVisible(at, 0, backwards ? -1 : 1);
  if (next == at) {
    // The search starts just outside the row's scrollable cells. With 5 columns, 1 of them fixed,
    // forwards starts at 0 and tries 1 first; backwards starts at 5 and tries 4.
    int edgeCol = backwards ? store.ColumnCount() : store.FixedColumns() - 1;
    QzCellPos row = NextVisible(at, backwards ? -1 : 1, 0);
    if (row.row == at.row) return;
    next = NextVisible({row.row, edgeCol}, 0, backwards ? -1 : 1);
  }
  if (next != at) MoveFocus(next, false, false);
}

void CGridCtrl::Impl::OnEditorCommand(UINT code, HWND from)
{
  if (!from) return;
  if (edit && from == edit->m_hWnd) {
    // After Enter, Tab or Escape editing is already false, so this commits only when the focus
    // left by other means. The focus is not pulled back.
    if (code == EN_KILLFOCUS && editing && activeEditor == edit) EndEdit(true, false, false);
    return;
  }
  ashcrell::InPlaceCombo* list = (combo && from == combo->m_hWnd) ? combo
                                 : (editableCombo && from == editableCombo->m_hWnd) ? editableCombo : nullptr;
  if (!list) return;
  list->OnListCommand(code);
  if (code == CBN_KILLFOCUS && editing && activeEditor == list) {
    // The focus may merely have moved between the list and its own edit child, which must not end
    // the edit.
    HWND focus = ::GetFocus();
    if (!focus || (focus != list->m_hWnd && !::IsChild(list->m_hWnd, focus))) EndEdit(true, false, false);
  }
}
