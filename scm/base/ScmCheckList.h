// The file lists with check boxes of the adaptors' operation dialogs.
#pragma once
#include <mfclayer.h>

// One column with the title, check boxes and full-row selection; a row for
// every path in order, checked, selected and scrolled into view; then the
// column sized to fit its header.
void ScmFillCheckList(CListCtrl& list, LPCWSTR columnTitle, const CStringArray& paths);
// The texts of the checked rows, in row order.
void ScmCheckedRows(const CListCtrl& list, CStringArray* rows);
