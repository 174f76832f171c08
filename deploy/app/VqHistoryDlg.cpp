// The upload history dialogs.
#include "VqHistoryDlg.h"

#include "NxdExcelAutomation.h"

// Drives two dialogs, the list of recorded uploads and the details of one of them. OnInitDialog
// reads the store into m_rows once, and a list item's number is then used as the index into
// m_rows, so the selected item leads to the upload that OnDetails hands to the second dialog. That
// dialog only collects a new comment; the list dialog writes it into its row, the store and the
// list, then saves the store. The report is built from the same rows together with the server
// profiles.
BEGIN_MESSAGE_MAP(CDlgUploadHistory, CXTResizeDialog)
  ON_BN_CLICKED(1049, &CDlgUploadHistory::OnDetails)
  ON_BN_CLICKED(1050, &CDlgUploadHistory::OnReport)
  ON_NOTIFY(LVN_ITEMCHANGED, 1051, &CDlgUploadHistory::OnItemChanged)
END_MESSAGE_MAP()

BOOL CDlgUploadHistory::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SetResize(1052, TkAnchor(0, 0), TkAnchor(1, 0));
  SetResize(1051, TkAnchor(0, 0), TkAnchor(1, 1));
  m_skinned.Buttons(this, {1049, 1050, IDCANCEL});
  for (UINT id : {1049u, 1050u, (UINT)IDCANCEL}) SetResize(id, TkAnchor(1, 0), TkAnchor(1, 0));
  m_list.SubclassDlgItem(1051, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  m_list.InsertColumn(0, L"Project", LVCFMT_LEFT, 150);
  m_list.InsertColumn(1, L"Server", LVCFMT_LEFT, 100);
  m_list.InsertColumn(2, L"Upload Date", LVCFMT_LEFT, 120);
  m_list.InsertColumn(3, L"Comment", LVCFMT_LEFT, 260);
  int total = 0;
  VqListHistory(m_store, m_rows, total);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // OnDetails indexes m_rows with a list item number, so the items must stay in the order of the
    // rows. Sorting the list alone would open the wrong upload.
    m_list.InsertItem((int)i, m_rows[i].project);
    m_list.SetItemText((int)i, 1, m_rows[i].server);
    m_list.SetItemText((int)i, 2, m_rows[i].date);
    m_list.SetItemText((int)i, 3, m_rows[i].comment);
    m_list.SetItemData((int)i, (DWORD_PTR)i);
  }
  if (m_store.FindRoot()) {
    CString label;
    label.Format(L"History: %d Items", total);
    SetDlgItemText(1052, label);
  }
  GetDlgItem(1049)->EnableWindow(!m_rows.empty());
  GetDlgItem(1050)->EnableWindow(!m_rows.empty());
  return TRUE;
}

void CDlgUploadHistory::OnItemChanged(NMHDR* nm, LRESULT* result) {
  const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(nm);
  // Losing the selection also sends this notification, but without LVIS_SELECTED in uNewState. It
  // is ignored, so m_selected keeps the last chosen row after a click into empty space.
  if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)) m_selected = change->iItem;
  *result = 0;
}

void CDlgUploadHistory::OnDetails() {
  // m_selected starts at 0, so an empty history ends here: 0 >= 0.
  if (m_selected < 0 || m_selected >= (int)m_rows.size()) return;
  CDlgHistoryDetails details(m_rows[m_selected].upload, m_profileFile, this);
  // Cancel and an unchanged comment both leave without touching the file.
  if (details.DoModal() != IDOK || details.Comment() == m_rows[m_selected].comment) return;
  m_rows[m_selected].comment = details.Comment();
  m_store.SetComment(m_rows[m_selected].upload, details.Comment());
  m_list.SetItemText(m_selected, 3, details.Comment());
  // By now the row, the store and the list hold the new comment; when saving fails they keep it
  // and only the file lacks it.
  if (!m_store.Save()) MessageBox(L"The upload history cannot be written: " + m_store.Path(), nullptr, MB_OK | MB_ICONWARNING);
}

void CDlgUploadHistory::OnReport() {
  Qz_Dataset history, servers;
  VqBuildHistoryDataset(m_rows, history);
  VqBuildServerDataset(m_profileFile, servers);
  CExcelAutomation excel;
  excel.SetOwner(m_hWnd);
  VqWriteHistoryReport(excel, history, servers);
}

BOOL CDlgHistoryDetails::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_server.SubclassDlgItem(1055, this);
  m_fileList.SubclassDlgItem(1054, this);
  m_skinned.Edits(this, {1001, 1003, 1009, 1016});
  m_skinned.Buttons(this, {IDOK, IDCANCEL});
  for (UINT id : {1055u, 1001u, 1003u, 1016u}) SetResize(id, TkAnchor(0, 0), TkAnchor(1, 0));
  SetResize(1054, TkAnchor(0, 0), TkAnchor(1, 1));
  SetResize(1053, TkAnchor(0, 0), TkAnchor(1, 1));
  SetResize(1047, TkAnchor(0, 1), TkAnchor(0, 1));
  SetResize(1048, TkAnchor(0, 1), TkAnchor(1, 1));
  SetResize(IDOK, TkAnchor(1, 1), TkAnchor(1, 1));
  SetResize(IDCANCEL, TkAnchor(1, 1), TkAnchor(1, 1));
  m_files.SubclassDlgItem(1053, this);
  m_files.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  m_files.InsertColumn(0, L"File", LVCFMT_LEFT, 100);
  m_files.InsertColumn(1, L"Original Path", LVCFMT_LEFT, 200);
  m_files.InsertColumn(2, L"Relative Path", LVCFMT_LEFT, 200);
  const CString server = m_pUpload->GetAttrStr(L"serverId").GetString();
  SetDlgItemText(1001, server);
  Qz_Dataset servers;
  VqBuildServerDataset(m_profileFile, servers);
  for (int r = 0; r < servers.GetRowCount(); ++r) {
    Qz_Variant v;
    servers.GetColumn(r, 0, v);
    if (CString(v.ToString().GetString()).CompareNoCase(server) != 0) continue;
    const UINT ids[] = {1003, 1009, 1016};  // the last profile of that name wins
    // Column 0 is the name compared above, so the fields start one further: c = 0 puts column 1
    // into control 1003, c = 2 puts column 3 into 1016.
    for (int c = 0; c < 3; ++c) {
      servers.GetColumn(r, c + 1, v);
      SetDlgItemText(ids[c], v.ToString().GetString());
    }
  }
  SetDlgItemText(1048, m_pUpload->GetAttrStr(L"comment").GetString());
  int row = 0;
  for (int i = 0; i < m_pUpload->GetChildElementCount(); ++i) {
    const Qz_DOMElement* file = m_pUpload->GetChildElement(i);
    // Children with another tag are skipped, so row counts apart from i: with one other element
    // followed by two File elements, i runs to 2 while the rows are 0 and 1.
    if (_wcsicmp(file->GetTag().GetString(), L"File") != 0) continue;
    m_files.InsertItem(row, file->GetAttrStr(L"name").GetString());
    m_files.SetItemText(row, 1, file->GetAttrStr(L"originalpath").GetString());
    m_files.SetItemText(row++, 2, file->GetAttrStr(L"relativepath").GetString());
  }
  return TRUE;
}

void CDlgHistoryDetails::OnOK() {
  // Read while the edit control still exists; the caller asks Comment() after DoModal has
  // returned.
  GetDlgItemText(1048, m_comment);
  CXTResizeDialog::OnOK();
}
