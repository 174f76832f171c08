// Reading and notifying the list and tree views of the adaptors' dialogs,
// for their window tests.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <string>

namespace scmtest {

// A list view's rows, "|" after each first-column text.
inline std::wstring ListRows(HWND list) {
  std::wstring rows;
  int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, i, (LPARAM)&item);
    rows += text;
    rows += L"|";
  }
  return rows;
}

// Selects exactly the rows (the last one focused), as clicks with Ctrl do.
inline void SelectListRows(HWND list, std::initializer_list<int> rows) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The row whose first-column text is label; -1 when there is none.
inline int ListRowOf(HWND list, const std::wstring& label) {
  LVFINDINFOW find = {};
  find.flags = LVFI_STRING;
  find.psz = label.c_str();
  return (int)SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
}

inline std::wstring TreeItemText(HWND tree, HTREEITEM item) {
  wchar_t buffer[256] = {};
  TVITEMW tv = {};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 256;
  TreeView_GetItem(tree, &tv);
  return buffer;
}

// Sends the dialog a list view's notification about a row, as a click does.
inline void NotifyRow(HWND dialog, int id, UINT code, int row = -1) {
  NMITEMACTIVATE n = {};
  n.hdr.hwndFrom = GetDlgItem(dialog, id);
  n.hdr.idFrom = id;
  n.hdr.code = code;
  n.iItem = row;
  SendMessageW(dialog, WM_NOTIFY, id, (LPARAM)&n);
}

}  // namespace scmtest
