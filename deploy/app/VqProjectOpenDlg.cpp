// The project chooser.
#include "VqProjectOpenDlg.h"

namespace vqdeploy {

// Lists the projects found for the program folder and returns the name and Start XML path of the
// chosen one. OnOK takes both from the selected row, and a double click goes the same way. Both
// results stay empty until OnOK finds a selection.
BEGIN_MESSAGE_MAP(CDlgProjectOpen, CXTResizeDialog)
  ON_NOTIFY(NM_DBLCLK, 1024, &CDlgProjectOpen::OnListDblClk)
END_MESSAGE_MAP()

BOOL CDlgProjectOpen::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_list.SubclassDlgItem(1024, this);
  m_skinned.Buttons(this, {IDOK, IDCANCEL});
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
  m_list.InsertColumn(1, L"Working Folder", LVCFMT_LEFT, 250);
  m_list.InsertColumn(2, L"Description", LVCFMT_LEFT, 90);
  // Zero width hides the column; it only carries the path to OnOK along with its row.
  m_list.InsertColumn(3, L"cimain", LVCFMT_LEFT, 0);
  VqReadProjectList(m_folder, m_projects);
  for (size_t i = 0; i < m_projects.size(); ++i) {
    const int row = m_list.InsertItem((int)i, m_projects[i].name);
    m_list.SetItemText(row, 1, m_projects[i].folder);
    m_list.SetItemText(row, 2, m_projects[i].desc);
    m_list.SetItemText(row, 3, m_projects[i].startXml);
  }
  // The first project is preselected, so OK works at once.
  if (!m_projects.empty()) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetResize(1024, TkAnchor(0, 0), TkAnchor(1, 1));
  SetResize(IDOK, TkAnchor(1, 1), TkAnchor(1, 1));
  SetResize(IDCANCEL, TkAnchor(1, 1), TkAnchor(1, 1));
  m_list.SetFocus();
  // FALSE keeps the focus just set on the list.
  return FALSE;
}

void CDlgProjectOpen::OnOK() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    m_list.SetFocus();  // nothing chosen: the dialog stays
    return;
  }
  // Copied before the base class closes the dialog, as the list is gone afterwards.
  m_name = m_list.GetItemText(row, 0);
  m_startXml = m_list.GetItemText(row, 3);
  CXTResizeDialog::OnOK();
}

void CDlgProjectOpen::OnListDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  OnOK();
}

}  // namespace vqdeploy
