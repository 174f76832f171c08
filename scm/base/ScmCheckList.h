// The file lists with check boxes of the adaptors' operation dialogs.
#pragma once
#include <mfclayer.h>

#include <functional>

// One column with the title, check boxes and full-row selection; a row for
// every path in order, checked, selected and scrolled into view; then the
// column sized to fit its header.
void ScmFillCheckList(CListCtrl& list, LPCWSTR columnTitle, const CStringArray& paths);
// The same, with only the rows of the paths for which ticked answers TRUE
// checked, selected and scrolled into view. A sorted list keeps each row's
// check with its path.
void ScmFillCheckList(CListCtrl& list, LPCWSTR columnTitle, const CStringArray& paths,
                      const std::function<BOOL(const CString&)>& ticked);
// Checks and selects every row, scrolling each into view ("Sellect All").
void ScmCheckAllRows(CListCtrl& list);
// The texts of the checked rows, in row order.
void ScmCheckedRows(const CListCtrl& list, CStringArray* rows);
