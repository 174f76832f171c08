/*
 * Moves one shared edit box over a list cell and, on closing, writes its text back; an edit is
 * open while its row is not negative.
 */
#include "NxdCellEdit.h"

BOOL NxdCellEdit::Begin(CWnd& owner, UINT id, CListCtrl& list, int row, int column) {
  End(TRUE);
  CRect cell;
  if (!list.GetSubItemRect(row, column, LVIR_BOUNDS, cell)) return FALSE;
  list.ClientToScreen(&cell);
  owner.ScreenToClient(&cell);
  if (!m_edit.GetSafeHwnd() && !m_edit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, cell, &owner, id)) return FALSE;
  m_edit.SetFont(owner.GetFont());
  m_edit.MoveWindow(&cell);
  m_edit.SetWindowText(list.GetItemText(row, column));
  m_edit.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  m_list = &list;
  m_row = row;
  m_column = column;
  return TRUE;
}

void NxdCellEdit::End(BOOL keep) {
  if (m_row < 0 || !m_edit.GetSafeHwnd()) return;
  const int row = m_row, column = m_column;
  // Cleared first, because hiding the focused box makes it lose the focus, and an owner that
  // answers this with End must find no open edit.
  m_row = m_column = -1;
  if (keep) {
    CString text;
    m_edit.GetWindowText(text);
    m_list->SetItemText(row, column, text);
  }
  m_edit.ShowWindow(SW_HIDE);
}
