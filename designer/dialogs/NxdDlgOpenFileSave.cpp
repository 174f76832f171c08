/*
 * Shows the list of documents to save and hands back the ones the user ticked. The caller fills
 * m_rows through AddTreeItem before the dialog opens; OnInitDialog turns them into list rows whose
 * lParam is their index in m_rows, and OnOK follows that index back to the caller's data. A Global
 * document, when set, gets one extra row with a marker instead of an index. OnItemChanged spreads
 * a tick over the selected rows, and m_bSyncing keeps it quiet while the dialog changes rows
 * itself.
 */
#include "NxdDlgOpenFileSave.h"

#include <commctrl.h>

namespace {

// Cannot clash with a tree item, since those rows carry an index of 0 or more.
const LPARAM kGlobalRow = -1;
const wchar_t kGlobalText[] = L"Global Dataset/Script";

BOOL IsChecked(HWND list, int row) { return ListView_GetCheckState(list, row) != 0; }

void SetChecked(HWND list, int row, BOOL checked) { ListView_SetCheckState(list, row, checked ? TRUE : FALSE); }

// The row must exist: after a failed read the zeroed lParam would look like the index of the first
// document.
LPARAM RowData(HWND list, int row) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ListView_GetItem(list, &item);
  return item.lParam;
}

int InsertRow(HWND list, const CString& text, LPARAM data) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = ListView_GetItemCount(list);
  item.pszText = const_cast<LPWSTR>((LPCWSTR)text);
  item.lParam = data;
  return (int)::SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOpenFileSave, CXTResizeDialog)
  ON_BN_CLICKED(IDC_OPEN_FILE_SAVE_ALL, &CDlgOpenFileSave::OnSelectAll)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_OPEN_FILE_SAVE_LIST, &CDlgOpenFileSave::OnItemChanged)
END_MESSAGE_MAP()

CDlgOpenFileSave::CDlgOpenFileSave(CWnd* parent) : CXTResizeDialog(IDD, parent) {}

// "Main" and "Login" give "Main::Login"; a null or empty parent gives "Login" alone, and a null
// item counts as empty text.
CString CDlgOpenFileSave::RowText(LPCWSTR parentText, LPCWSTR itemText) {
  CString text(itemText ? itemText : L"");
  if (parentText && *parentText) text = CString(parentText) + L"::" + text;
  return text;
}

void CDlgOpenFileSave::AddTreeItem(LPCWSTR parentText, LPCWSTR itemText, DWORD_PTR data) {
  m_rows.push_back(Row{RowText(parentText, itemText), data});
}

BOOL CDlgOpenFileSave::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  HWND list = List();
  // The check box style comes before the rows go in, so that each row has a state image for
  // SetChecked to switch.
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<LPWSTR>(L"Save File list");
  column.cx = 400;
  ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
  // Inserting, ticking and selecting rows all send LVN_ITEMCHANGED; with the flag set
  // OnItemChanged ignores them.
  m_bSyncing = TRUE;
  // The index stored here is what OnOK looks up, so m_rows must keep its order while the dialog is
  // open.
  for (size_t i = 0; i < m_rows.size(); ++i) InsertRow(list, m_rows[i].text, (LPARAM)i);
  if (m_pGlobalDoc) InsertRow(list, kGlobalText, kGlobalRow);
  for (int row = 0; row < ListView_GetItemCount(list); ++row) SetChecked(list, row, m_bStartTicked);
  // Measured after the rows are in, so the width follows the longest text instead of the initial
  // 400.
  ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE);
  if (ListView_GetItemCount(list) > 0)
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_bSyncing = FALSE;
  SetResize(IDC_OPEN_FILE_SAVE_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_OPEN_FILE_SAVE_ALL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"OpenFileSave");
  return TRUE;
}

// The rows end up selected as well as ticked, so clearing one tick while they are still selected
// clears the others too, through OnItemChanged.
void CDlgOpenFileSave::OnSelectAll() {
  HWND list = List();
  m_bSyncing = TRUE;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    SetChecked(list, row, TRUE);
    ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    ListView_EnsureVisible(list, row, FALSE);
  }
  m_bSyncing = FALSE;
}

// A tick changed on one of several selected rows: the other selected rows
// take the same state.
void CDlgOpenFileSave::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // An item of -1 stands for a change to the whole list, which has no single row to copy from.
  if (m_bSyncing || change->iItem < 0 || !(change->uChanged & LVIF_STATE)) return;
  // The check box is kept as a state image number, 0x1000 for clear and 0x2000 for ticked. A tick
  // changes those bits, while a mere selection or focus change leaves the masked difference 0 and
  // ends here.
  if (!((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)) return;
  HWND list = List();
  if (!(ListView_GetItemState(list, change->iItem, LVIS_SELECTED) & LVIS_SELECTED)) return;
  if (ListView_GetSelectedCount(list) < 2) return;
  const BOOL checked = IsChecked(list, change->iItem);
  // Each SetChecked below sends LVN_ITEMCHANGED straight back into this method; without the flag
  // every changed row would start the same loop again.
  m_bSyncing = TRUE;
  for (int row = -1; (row = ListView_GetNextItem(list, row, LVNI_SELECTED)) >= 0;)
    if (row != change->iItem) SetChecked(list, row, checked);
  m_bSyncing = FALSE;
}

void CDlgOpenFileSave::OnOK() {
  HWND list = List();
  std::vector<DWORD_PTR> ticked;
  BOOL globalTicked = FALSE;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    if (!IsChecked(list, row)) continue;
    const LPARAM data = RowData(list, row);
    if (data == kGlobalRow) {
      globalTicked = TRUE;
    } else if (data >= 0 && (size_t)data < m_rows.size()) {
      ticked.push_back(m_rows[(size_t)data].data);
    }
  }
  m_items = ticked;
  // Without a Global document there is no such row, so the pointer was null already and stays so.
  if (!globalTicked) m_pGlobalDoc = nullptr;
  EndDialog(IDOK);
}
