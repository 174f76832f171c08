/*
 * Runs the Find in Files dialog: it fills the combo boxes from the search histories, and on Find
 * copies the controls into the public members, stores both histories and ends with IDOK. The
 * histories are kept oldest first while the combos show the newest first, so FillFromHistory and
 * HistoryOfCombo both walk backwards and undo each other's order.
 */
#include "NxdFindInFilesDlg.h"

#include <mossglen/Helpers.h>

#include "NxdSearchHistory.h"

IMPLEMENT_DYNAMIC(CDlgFindInFiles, CDialog)

BEGIN_MESSAGE_MAP(CDlgFindInFiles, CDialog)
  ON_COMMAND(IDC_FIF_FIND_BUTTON, &CDlgFindInFiles::OnFind)
  ON_COMMAND(IDC_FIF_CANCEL, &CDlgFindInFiles::OnCancelButton)
  ON_COMMAND(IDC_FIF_BROWSE, &CDlgFindInFiles::OnBrowse)
END_MESSAGE_MAP()

namespace {
const wchar_t* const kFileTypes[] = {L"*.xml;*.sxml;", L"*.js", L"*.*"};
}

CDlgFindInFiles::CDlgFindInFiles(CWnd* parent, INxdSearchHistory* history)
    : CDialog(IDD_FIND_IN_FILES, parent), m_history(history) {}

void CDlgFindInFiles::FillFromHistory(UINT comboId, LPCWSTR name) {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
  combo->ResetContent();
  // Without a history the combo is left empty and the dialog still works.
  if (!m_history) return;
  CStringArray entries;
  m_history->Load(name, entries);
  for (INT_PTR i = entries.GetSize() - 1; i >= 0; i--) combo->AddString(entries[i]);
}

BOOL CDlgFindInFiles::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_FIF_SUBFOLDERS, BST_CHECKED);
  CComboBox* types = static_cast<CComboBox*>(GetDlgItem(IDC_FIF_TYPES));
  // Filled only when empty, so entries the combo already has are kept.
  if (types->GetCount() == 0)
    for (const wchar_t* type : kFileTypes) types->AddString(type);
  types->SetCurSel(0);

  CComboBox* folders = static_cast<CComboBox*>(GetDlgItem(IDC_FIF_FOLDER));
  FillFromHistory(IDC_FIF_FOLDER, L"FindFolder");
  // The newest stored folder wins over the caller's m_folder, whereas below the caller's
  // m_findText wins over the history.
  if (folders->GetCount() > 0) folders->SetCurSel(0);
  else if (!m_folder.IsEmpty()) folders->SetWindowText(m_folder);

  CComboBox* finds = static_cast<CComboBox*>(GetDlgItem(IDC_FIF_FIND));
  FillFromHistory(IDC_FIF_FIND, L"FindList");
  if (!m_findText.IsEmpty()) finds->SetWindowText(m_findText);
  else if (finds->GetCount() > 0) finds->SetCurSel(0);
  return TRUE;
}

CString CDlgFindInFiles::ComboText(UINT comboId) {
  // Reads the text shown in the combo, so typed text that is not in its list counts too.
  CString text;
  GetDlgItemText(comboId, text);
  return text;
}

void CDlgFindInFiles::HistoryOfCombo(UINT comboId, CStringArray& entries) {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
  entries.RemoveAll();
  for (int i = combo->GetCount() - 1; i >= 0; i--) {
    CString entry;
    combo->GetLBText(i, entry);
    entries.Add(entry);
  }
}

// The Enter key takes the same path as the Find button; CDialog::OnOK is not called, so an
// incomplete form stays open.
void CDlgFindInFiles::OnOK() { OnFind(); }

void CDlgFindInFiles::OnFind() {
  m_subfolders = IsDlgButtonChecked(IDC_FIF_SUBFOLDERS) == BST_CHECKED;
  m_matchCase = IsDlgButtonChecked(IDC_FIF_MATCH_CASE) == BST_CHECKED;
  m_wholeWords = IsDlgButtonChecked(IDC_FIF_WHOLE_WORDS) == BST_CHECKED;
  m_outputPane2 = IsDlgButtonChecked(IDC_FIF_PANE2) == BST_CHECKED;
  m_fileTypes = ComboText(IDC_FIF_TYPES);
  m_folder = ComboText(IDC_FIF_FOLDER);
  m_findText = ComboText(IDC_FIF_FIND);
  const UINT order[] = {IDC_FIF_TYPES, IDC_FIF_FOLDER, IDC_FIF_FIND};
  const CString* texts[] = {&m_fileTypes, &m_folder, &m_findText};
  // The first empty field, in the order types, folder, text, gets the focus and the dialog stays
  // open. The members have been overwritten by then.
  for (int i = 0; i < 3; i++) {
    if (texts[i]->IsEmpty()) {
      GetDlgItem(order[i])->SetFocus();
      return;
    }
  }
  // Done before EndDialog, while the combos can still be read.
  if (m_history) {
    CStringArray folders, finds;
    HistoryOfCombo(IDC_FIF_FOLDER, folders);
    HistoryOfCombo(IDC_FIF_FIND, finds);
    m_history->Add(L"FindList", m_findText, finds, TRUE);
    m_history->Add(L"FindFolder", m_folder, folders, TRUE);
  }
  EndDialog(IDOK);
}

void CDlgFindInFiles::OnCancelButton() { EndDialog(IDCANCEL); }

void CDlgFindInFiles::OnBrowse() {
  CString folder = ComboText(IDC_FIF_FOLDER);
  // The folder box changes only when GetFolder reports success.
  if (GetFolder(m_hWnd, L"Select folder\nDefault working folder", folder)) SetDlgItemText(IDC_FIF_FOLDER, folder);
}

void NxdRegistrySearchHistory::Load(LPCWSTR name, CStringArray& entries) { LoadSearchHistory(name, entries); }

void NxdRegistrySearchHistory::Add(LPCWSTR name, LPCWSTR text, CStringArray& entries, BOOL store) {
  AddSearchHistory(name, entries, text, store ? 1 : 0);
}
