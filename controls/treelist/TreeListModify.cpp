// In-place modification of the tree list's cells: a read-only box, an edit
// box and a drop-down list, opened cell by cell on one item and committed or
// cancelled as a whole, with the owner able to refuse a cell or the item.
#include "mossglen/TreeListCtrl.h"
#include "TreeListHeader.h"

namespace {

// What the three editors share: on losing the focus they tell the control.
template <class Base>
class CTreeListEditor : public Base {
 public:
  // Stays null until CreateEditors sets it; a focus loss before that gets only the base class
  // handling.
  CTreeListCtrl* m_pOwner = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KILLFOCUS) {
      // The base class handles the focus loss first, so the editor has settled before the owner is
      // told. For WM_KILLFOCUS, wParam is the window gaining the focus, and it may be null.
      LRESULT r = Base::WindowProc(message, wParam, lParam);
      if (m_pOwner) m_pOwner->SetCtrlFocus(CWnd::FromHandle((HWND)wParam), FALSE);
      return r;
    }
    return Base::WindowProc(message, wParam, lParam);
  }
};

// The read-only box. It paints itself to get the button-face background and the text inset, and
// takes everything else from the shared editor base.
class CTreeListStaticCtrl : public CTreeListEditor<CStatic> {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      CRect r;
      GetClientRect(&r);
      ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
      wchar_t text[1024];
      ::GetWindowTextW(m_hWnd, text, 1024);
      HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
      ::SetBkMode(dc, TRANSPARENT);
      r.left += 3;
      r.top += 1;
      r.right -= 4;
      // Alignment is read from the live style at each paint because BeginControl rewrites those
      // bits for whichever column is opened.
      DWORD style = (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
      UINT align = (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : DT_LEFT;
      ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
      ::SelectObject(dc, old);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    return CTreeListEditor<CStatic>::WindowProc(message, wParam, lParam);
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    // Returning TRUE drops the message before it is dispatched, so arrow keys do nothing while the
    // read-only box has the focus.
    if (msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_LEFT || msg->wParam == VK_UP || msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN))
      return TRUE;
    return CStatic::PreTranslateMessage(msg);
  }
};

typedef CTreeListEditor<CEdit> CTreeListEditCtrl;
typedef CTreeListEditor<CComboBox> CTreeListComboCtrl;

// Reads the whole window text whatever its length: the buffer has one extra place for the
// terminator, and ReleaseBuffer then sets the string's length from that terminator.
CString WindowTextOf(CWnd* w) {
  int n = ::GetWindowTextLengthW(w->m_hWnd);
  CString s;
  LPWSTR buf = s.GetBuffer(n + 1);
  ::GetWindowTextW(w->m_hWnd, buf, n + 1);
  s.ReleaseBuffer();
  return s;
}

}  // namespace

BOOL CTreeListCtrl::CreateEditors() {
  if (m_pStaticCtrl) return TRUE;
  CTreeListStaticCtrl* st = new CTreeListStaticCtrl;
  CTreeListEditCtrl* ed = new CTreeListEditCtrl;
  CTreeListComboCtrl* cb = new CTreeListComboCtrl;
  // The owner is set before the windows exist, so no focus message can arrive without one.
  st->m_pOwner = ed->m_pOwner = cb->m_pOwner = this;
  m_pStaticCtrl = st;
  m_pEditCtrl = ed;
  m_pComboCtrl = cb;
  // All three windows start empty in size and without WS_VISIBLE; BeginControl places and shows
  // the one a cell needs.
  CRect none(0, 0, 0, 0);
  if (!st->Create(L"123", WS_CHILD | WS_BORDER | SS_NOTIFY | SS_CENTERIMAGE, none, this)) return FALSE;
  if (!ed->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_CENTER, none, this, 0xFFFE)) return FALSE;
  if (!cb->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT, none, this, 0xFFFD))
    return FALSE;
  return TRUE;
}

// Maps a column's modify kind to its shared editor window, or null for a kind without one. A
// column out of range throws, so callers must hold a valid m_iModifyCol, which it no longer is
// after EndModify.
CWnd* CTreeListCtrl::EditorOf(int col) {
  if (col < 0 || col >= GetColumnCount()) {
    AfxThrowInvalidArgException();
    return nullptr;
  }
  switch (m_arColumns[col]->m_dwModify) {
    case MODIFY_STATIC: return m_pStaticCtrl;
    case MODIFY_EDIT: return m_pEditCtrl;
    case MODIFY_COMBO: return m_pComboCtrl;
    default: return nullptr;
  }
}

CWnd* CTreeListCtrl::GetControl(CTreeListItem* item, int col) {
  if (!GetState(CTRLSTATE_MODIFYING) || !item || col < 0 || col >= GetColumnCount()) return nullptr;
  return EditorOf(col);
}

// Compares with the snapshot taken when the item was first opened, not with the text at the last
// cell change, so a cell edited earlier in the same session still counts as changed. The
// comparison is case-sensitive: "Abc" and "abc" differ.
BOOL CTreeListCtrl::CellChanged(int col) const {
  if (!m_pModifyItem || !m_pUpdateItem) return FALSE;
  return wcscmp(m_pModifyItem->GetShownText(col), m_pUpdateItem->GetShownText(col)) != 0;
}

// The snapshot has a text for every column, but the item may hold fewer cells; those beyond its
// count are skipped instead of being written.
static void RestoreCell(CTreeListItem* item, const CTreeListItem* backup, int col) {
  if (col < item->GetTextCount()) item->SetText(col, backup->GetShownText(col));
}

// ---- opening ----

BOOL CTreeListCtrl::BeginModify(CTreeListItem* item, int col) {
  if (m_dwStyle & TLSTYLE_READONLY) return FALSE;
  if (!item || col < 0 || col >= GetColumnCount()) return FALSE;
  // First cell of a session: the shown text of every column is copied into m_pUpdateItem. That
  // copy stays untouched while the user moves between cells, and it is what change checks and
  // restores rely on.
  if (!GetState(CTRLSTATE_MODIFYING)) {
    m_pModifyItem = item;
    m_iModifyCol = col;
    delete m_pUpdateItem;
    m_pUpdateItem = new CTreeListItem(GetColumnCount());
    for (int c = 0; c < GetColumnCount(); c++) m_pUpdateItem->SetText(c, item->GetShownText(c));
    SetState(CTRLSTATE_MODIFYING, 0);
    BOOL opened = BeginControl(item, col);
    Invalidate();
    return opened;
  }
  if (item == m_pModifyItem) {
    int old = m_iModifyCol;
    CWnd* oldEd = EditorOf(old);
    // Taken before the commit, since a refusal puts the snapshot text back into the item, which
    // then can no longer supply what was typed.
    CString typed = oldEd ? WindowTextOf(oldEd) : CString();
    if (UpdateModifyColumn()) {
      // UpdateModifyColumn cleared the modifying state but kept the item and its snapshot, so
      // setting the state again continues the same session in the new column.
      SetState(CTRLSTATE_MODIFYING, 0);
      m_iModifyCol = col;
      return BeginControl(item, col);
    }
    // Refused: the old cell opens again with what the user typed.
    SetState(CTRLSTATE_MODIFYING, 0);
    m_iModifyCol = old;
    CWnd* ed = oldEd;
    if (ed == m_pComboCtrl) {
      int at = (int)ed->SendMessage(CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)typed.GetString());
      ed->SendMessage(CB_SETCURSEL, at, 0);
    } else if (ed) {
      ed->SetWindowText(typed);
    }
    RestoreControl(item, old);
    return FALSE;
  }
  // Moving to another item commits the current one as a whole. If the owner refuses, the old item
  // has already left modification through EndModify and the new one is not opened.
  if (!UpdateModify()) return FALSE;
  return BeginModify(item, col);
}

BOOL CTreeListCtrl::BeginControl(CTreeListItem* item, int col) {
  m_pStaticCtrl->SetWindowText(L"");
  m_pEditCtrl->SetWindowText(L"");
  m_pComboCtrl->SendMessage(CB_RESETCONTENT);
  // The owner is told after the editors are emptied but before the column's kind, choices and text
  // are read, so changes it makes to them here take effect for this opening.
  Notify(TLNOTIFY_BEGINCONTROL, m_pModifyItem, col);
  CWnd* ed = EditorOf(col);
  if (!ed) return FALSE;
  CRect r;
  if (!GetItemRect(item, col, &r, TRUE) || r.IsRectEmpty()) return FALSE;
  CTreeListColumnInfo* info = m_arColumns[col];
  LPCWSTR text = item->GetShownText(col);
  if (ed == m_pComboCtrl) {
    r.OffsetRect(0, -1);
    // A drop-down list's window height includes its open list, so six rows are added: with items
    // 20 high, a cell 20 high gives a window 140 high. RestoreControl must use the same sum.
    r.bottom += 6 * m_nItemHeight;
    CString choices = info->m_strDefault;
    int start = 0;
    // Splits the choices at each bar and appends them in order. "red||blue" finds a bar at 3,
    // giving "red", then one at 4, giving an empty entry, then none, so the rest from 5, "blue",
    // ends the loop. An empty string adds no entries.
    if (!choices.IsEmpty()) {
      for (;;) {
        int bar = choices.Find(L'|', start);
        CString piece = bar < 0 ? choices.Mid(start) : choices.Mid(start, bar - start);
        ed->SendMessage(CB_INSERTSTRING, (WPARAM)-1, (LPARAM)piece.GetString());
        if (bar < 0) break;
        start = bar + 1;
      }
    }
    // When the search fails, the cell's own text goes in as entry 0 and is selected, so the list
    // still shows the current value.
    if (ed->SendMessage(CB_SELECTSTRING, (WPARAM)-1, (LPARAM)text) == CB_ERR) {
      ed->SendMessage(CB_INSERTSTRING, 0, (LPARAM)text);
      ed->SendMessage(CB_SETCURSEL, 0, 0);
    }
  } else {
    // A cell narrower than the column's minimum or than its text gets the full column width: with
    // 30 visible, a minimum of 40 and a column width of 100, the box becomes 100 wide.
    if (r.Width() < info->m_nMinWidth || r.Width() < GetStringWidth(text)) r.right = r.left + info->m_nWidth;
    if (m_dwStyle & TLSTYLE_HGRID) r.top--;
    if (m_dwStyle & TLSTYLE_VGRID) r.left--;
    DWORD fmt = info->m_dwFormat;
    bool isEdit = ed == m_pEditCtrl;
    // 0, 1 and 2 stand for left, centre and right until they are turned into the edit or static
    // style bits below. A column with no alignment flag falls to left.
    DWORD align = (fmt & COLFMT_TEXTLEFT) ? 0 : (fmt & COLFMT_TEXTRIGHT) ? 2 : (fmt & COLFMT_TEXTCENTER) ? 1 : 0;
    DWORD mask = isEdit ? (ES_LEFT | ES_CENTER | ES_RIGHT) : (SS_LEFT | SS_CENTER | SS_RIGHT);
    DWORD bits = isEdit ? (align == 2 ? ES_RIGHT : align == 1 ? ES_CENTER : ES_LEFT)
                        : (align == 2 ? SS_RIGHT : align == 1 ? SS_CENTER : SS_LEFT);
    DWORD style = (DWORD)::GetWindowLongW(ed->m_hWnd, GWL_STYLE);
    ::SetWindowLongW(ed->m_hWnd, GWL_STYLE, (LONG)((style & ~mask) | bits));
    ed->SetWindowText(text);
  }
  ed->MoveWindow(&r);
  ed->EnableWindow(TRUE);
  ed->ShowWindow(SW_SHOW);
  ed->SetFocus();
  if (ed == m_pEditCtrl) {
    // Selects the whole text, so the first typed character replaces it.
    ed->SendMessage(EM_SETSEL, 0, -1);
    ed->SendMessage(EM_SCROLLCARET);
  }
  return TRUE;
}

// Shows a refused editor again without emptying or refilling it and without a begin notification,
// so text or selection put back by the caller survives. BeginControl would overwrite it with the
// item's text.
BOOL CTreeListCtrl::RestoreControl(CTreeListItem* item, int col) {
  CWnd* ed = EditorOf(col);
  CRect r;
  if (!ed || !GetItemRect(item, col, &r, TRUE)) return FALSE;
  if (ed == m_pComboCtrl) {
    r.OffsetRect(0, -1);
    r.bottom += 6 * m_nItemHeight;
  }
  ed->MoveWindow(&r);
  ed->EnableWindow(TRUE);
  ed->ShowWindow(SW_SHOW);
  ed->SetFocus();
  return TRUE;
}

// Closes the open editor and, despite the name, first writes its text into the item; the read-only
// box is the exception. Callers set CTRLSTATE_ENDING beforehand, because moving the focus away
// makes the editor report to the control in the middle of this. A caller that wants the old text
// must restore it afterwards.
void CTreeListCtrl::CancelControl() {
  CWnd* ed = EditorOf(m_iModifyCol);
  if (ed && ed != m_pStaticCtrl && m_pModifyItem) m_pModifyItem->SetText(m_iModifyCol, WindowTextOf(ed));
  // Noted before hiding and disabling, which can themselves move the focus. The tree takes the
  // focus only if the editor had it, so a window the user has clicked keeps it.
  bool hadFocus = ed && ::GetFocus() == ed->m_hWnd;
  if (ed) {
    ed->ShowWindow(SW_HIDE);
    ed->EnableWindow(FALSE);
  }
  if (hadFocus) SetFocus();
  Notify(TLNOTIFY_ENDCONTROL, m_pModifyItem, m_iModifyCol);
}

// ---- committing ----

BOOL CTreeListCtrl::UpdateModifyColumn() {
  if (GetState(CTRLSTATE_ENDING) || !GetState(CTRLSTATE_MODIFYING)) return TRUE;
  SetState(CTRLSTATE_ENDING, 0);
  CancelControl();
  if (CellChanged(m_iModifyCol) && (LONG_PTR)Notify(TLNOTIFY_UPDATECELL, m_pModifyItem, m_iModifyCol) < 0) {
    RestoreCell(m_pModifyItem, m_pUpdateItem, m_iModifyCol);
    SetState(0, CTRLSTATE_MODIFYING | CTRLSTATE_ENDING);
    return FALSE;
  }
  SetState(0, CTRLSTATE_MODIFYING | CTRLSTATE_ENDING);
  return TRUE;
}

// Must come last in a commit or cancel: it frees the snapshot that CellChanged and RestoreCell
// need and sets the column to -1, which EditorOf rejects.
void CTreeListCtrl::EndModify() {
  delete m_pUpdateItem;
  m_pUpdateItem = nullptr;
  m_pModifyItem = nullptr;
  m_iModifyCol = -1;
  SetState(0, CTRLSTATE_MODIFYING | CTRLSTATE_ENDING);
  Invalidate();
}

// Commits the item for good, first the open cell and then the item, and ends the session even on a
// refusal. A refused cell restores that cell alone; a refused item restores every cell.
// CTRLSTATE_ENDING stays set until EndModify, so a commit or cancel called from a notification
// returns at once.
BOOL CTreeListCtrl::UpdateModify() {
  if (GetState(CTRLSTATE_ENDING)) return TRUE;
  if (!GetState(CTRLSTATE_MODIFYING)) return FALSE;
  SetState(CTRLSTATE_ENDING, 0);
  CancelControl();
  CTreeListItem* item = m_pModifyItem;
  if (CellChanged(m_iModifyCol) && (LONG_PTR)Notify(TLNOTIFY_UPDATECELL, item, m_iModifyCol) < 0) {
    RestoreCell(item, m_pUpdateItem, m_iModifyCol);
    Notify(TLNOTIFY_ENDMODIFY, item, 0);
    EndModify();
    return FALSE;
  }
  bool any = false;
  // Checks every column, since a cell accepted earlier may differ from the snapshot even when the
  // open one does not. The end notification carries 1 if nothing changed and 0 otherwise.
  for (int c = 0; c < GetColumnCount(); c++) any = any || CellChanged(c);
  if (any) {
    if ((LONG_PTR)Notify(TLNOTIFY_UPDATEITEM, item, 0) < 0) {
      for (int c = 0; c < GetColumnCount(); c++) RestoreCell(item, m_pUpdateItem, c);
      Notify(TLNOTIFY_ENDMODIFY, item, 0);
      EndModify();
      return FALSE;
    }
    Notify(TLNOTIFY_ENDMODIFY, item, 0);
  } else {
    Notify(TLNOTIFY_ENDMODIFY, item, 1);
  }
  EndModify();
  return TRUE;
}

// Asks the same questions as UpdateModify, but a refusal restores nothing and keeps the item,
// snapshot and column, so that FinishModify can reopen the editor. It does not check the state
// itself; the caller must.
BOOL CTreeListCtrl::UpdateModifyColumns() {
  SetState(CTRLSTATE_ENDING, 0);
  CancelControl();
  CTreeListItem* item = m_pModifyItem;
  if (CellChanged(m_iModifyCol) && (LONG_PTR)Notify(TLNOTIFY_UPDATECELL, item, m_iModifyCol) < 0) {
    SetState(0, CTRLSTATE_MODIFYING | CTRLSTATE_ENDING);
    return FALSE;
  }
  bool any = false;
  for (int c = 0; c < GetColumnCount(); c++) any = any || CellChanged(c);
  if (any) {
    if ((LONG_PTR)Notify(TLNOTIFY_UPDATEITEM, item, 0) < 0) {
      SetState(0, CTRLSTATE_MODIFYING | CTRLSTATE_ENDING);
      return FALSE;
    }
    Notify(TLNOTIFY_ENDMODIFY, item, 0);
  } else {
    Notify(TLNOTIFY_ENDMODIFY, item, 1);
  }
  EndModify();
  return TRUE;
}

BOOL CTreeListCtrl::FinishModify() {
  if (GetState(CTRLSTATE_ENDING)) return TRUE;
  if (!GetState(CTRLSTATE_MODIFYING)) return FALSE;
  if (UpdateModifyColumns()) {
    Invalidate();
    return TRUE;
  }
  // Refused: the editor opens again with the user's text.
  SetState(CTRLSTATE_MODIFYING, 0);
  CWnd* ed = EditorOf(m_iModifyCol);
  // The item still holds the typed text here, because CancelControl wrote it there and
  // UpdateModifyColumns did not restore it.
  LPCWSTR typed = m_pModifyItem->GetShownText(m_iModifyCol);
  if (ed == m_pComboCtrl) {
    int at = (int)ed->SendMessage(CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)typed);
    ed->SendMessage(CB_SETCURSEL, at, 0);
  } else if (ed) {
    ed->SetWindowText(typed);
  }
  RestoreControl(m_pModifyItem, m_iModifyCol);
  Invalidate();
  return FALSE;
}

BOOL CTreeListCtrl::CancelModify() {
  if (GetState(CTRLSTATE_ENDING)) return TRUE;
  if (!GetState(CTRLSTATE_MODIFYING)) return FALSE;
  SetState(CTRLSTATE_ENDING, 0);
  CancelControl();
  CTreeListItem* item = m_pModifyItem;
  // Has to follow CancelControl, which has just written the editor's text into the item. All
  // columns go back, including cells the owner accepted earlier in this session.
  for (int c = 0; c < GetColumnCount(); c++) RestoreCell(item, m_pUpdateItem, c);
  Notify(TLNOTIFY_ENDMODIFY, item, 1);
  EndModify();
  return TRUE;
}

void CTreeListCtrl::InitiateCellEditIfSensible() {
  if (GetSelectedCount() > 0 && m_iSelCol >= 0 && m_iSelCol < GetColumnCount())
    BeginModify(GetSelectedItem(), m_iSelCol);
}

// An item about to go while it is being modified: the modification is
// cancelled first, so nothing touches the freed item afterwards.
void CTreeListCtrl::CancelModifyIfIn(CTreeListItem* item) {
  if (!m_pModifyItem || !GetState(CTRLSTATE_MODIFYING) || GetState(CTRLSTATE_ENDING)) return;
  // Climbs from the modified item through its parents, so removing any ancestor cancels the
  // modification too.
  for (CTreeListItem* p = m_pModifyItem; p; p = p->m_pParent) {
    if (p == item) {
      CancelModify();
      return;
    }
  }
}

// ---- keys ----

int CTreeListCtrl::GetNextModifyCol() {
  INT_PTR at = -1;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++)
    if (m_arShows[i] == m_iModifyCol) at = i;
  for (INT_PTR i = at + 1; i < m_arShows.GetSize(); i++)
    if (m_arColumns[m_arShows[i]]->m_dwModify != MODIFY_STATIC) return m_arShows[i];
  return -1;
}

// The same walk backwards; an open column that is first or not shown gives -1.
int CTreeListCtrl::GetPrevModifyCol() {
  INT_PTR at = -1;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++)
    if (m_arShows[i] == m_iModifyCol) at = i;
  for (INT_PTR i = at - 1; i >= 0; i--)
    if (m_arColumns[m_arShows[i]]->m_dwModify != MODIFY_STATIC) return m_arShows[i];
  return -1;
}

BOOL CTreeListCtrl::PreTranslateKeyDownMessage2(MSG* msg) {
  if (m_arShows.GetSize() == 0) return TRUE;
  switch (msg->wParam) {
    case VK_TAB: {
      int col = ::GetKeyState(VK_SHIFT) < 0 ? GetPrevModifyCol() : GetNextModifyCol();
      // With no further column the current editor simply stays open, and the key is still
      // consumed.
      if (col >= 0) BeginModify(m_pModifyItem, col);
      return TRUE;
    }
    case VK_RETURN:
      FinishModify();
      return TRUE;
    case VK_ESCAPE:
      // Escape gives up the whole item, not just the open cell.
      CancelModify();
      return TRUE;
    default:
      return FALSE;
  }
}
