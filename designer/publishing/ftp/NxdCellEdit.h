// The edit box a dialog puts over one cell of its list to change the cell's
// text in place: created on first use as a child of the dialog, hidden
// between edits.
#pragma once
#include <mfclayer.h>

class NxdCellEdit {
 public:
  // Opens the edit over the list's cell with the cell's text selected; an
  // edit already open is kept first. FALSE when the cell has no place.
  BOOL Begin(CWnd& owner, UINT id, CListCtrl& list, int row, int column);
  // Closes an open edit: keep, its text goes into the cell.
  void End(BOOL keep);
  // An edit is open in the window hwnd.
  BOOL IsEditing(HWND hwnd) const { return m_row >= 0 && hwnd == m_edit.GetSafeHwnd(); }
  void Destroy() {
    if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
  }

 private:
  CEdit m_edit;
  CListCtrl* m_list = nullptr;
  int m_row = -1, m_column = -1;
};
