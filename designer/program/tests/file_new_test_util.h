// Drives the File > New chooser ("Make New ...") in window tests.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "NxdNewFormWizardRes.h"

namespace shelltest {

// Turns the chooser to tab page (as a click on its tab does), selects the
// entry named entry in its list and posts OK.
inline void ChooseNewEntry(HWND dialog, int page, const wchar_t* entry) {
  HWND tabs = ::GetDlgItem(dialog, IDC_NFN_TABS);
  TabCtrl_SetCurSel(tabs, page);
  NMHDR change = {tabs, IDC_NFN_TABS, (UINT)TCN_SELCHANGE};
  ::SendMessageW(dialog, WM_NOTIFY, IDC_NFN_TABS, (LPARAM)&change);
  HWND list = ::GetDlgItem(dialog, IDC_NFN_LIST);
  LVFINDINFOW find = {LVFI_STRING};
  find.psz = entry;
  int row = (int)::SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace shelltest
