// The file lists with check boxes.
#include "ScmCheckList.h"

// Fills a list control with paths and reads back the checked ones; the short form hands a test
// that accepts each path to the long one, which does the work.
void ScmFillCheckList(CListCtrl& list, LPCWSTR columnTitle, const CStringArray& paths) {
  ScmFillCheckList(list, columnTitle, paths, [](const CString&) { return TRUE; });
}

void ScmFillCheckList(CListCtrl& list, LPCWSTR columnTitle, const CStringArray& paths,
                      const std::function<BOOL(const CString&)>& ticked) {
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, columnTitle, LVCFMT_LEFT, 400);
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    // A sorted list may place the item elsewhere than at i, so the check and selection go to the
    // row InsertItem answers.
    int row = list.InsertItem((int)i, paths[i]);
    if (!ticked(paths[i])) continue;
    list.SetCheck(row, TRUE);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    list.EnsureVisible(row, FALSE);
  }
  list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
}

void ScmCheckAllRows(CListCtrl& list) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    list.SetCheck(row, TRUE);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    list.EnsureVisible(row, FALSE);
  }
}

void ScmCheckedRows(const CListCtrl& list, CStringArray* rows) {
  // Emptied first, so that no rows from an earlier call stay.
  rows->RemoveAll();
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetCheck(row)) rows->Add(list.GetItemText(row, 0));
}
