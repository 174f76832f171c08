// The server profile chooser.
#include "VqProfileChooser.h"

BOOL CDlgUrlManager::OnInitDialog() {
  CDialog::OnInitDialog();
  CListBox* list = (CListBox*)GetDlgItem(1001);
  for (const NxdDeployProfile& p : m_profiles) list->AddString(p.profile + L" (" + p.host + L")");
  if (!m_profiles.empty()) list->SetCurSel(0);
  return TRUE;
}

void CDlgUrlManager::OnOK() {
  m_chosen = ((CListBox*)GetDlgItem(1001))->GetCurSel();
  if (m_chosen < 0 || m_chosen >= (int)m_profiles.size()) return;  // nothing chosen: the dialog stays
  CDialog::OnOK();
}
