// The Open Project dialog.
#include "NxdDlgProjectOpen.h"

#include "NxdShellDialogsRes.h"

namespace {
const UINT kProjectIconId = 221;
}  // namespace

// A null record still gives a row, with blank texts. Skipping it would shift the rows after it,
// and the chosen row would no longer be the project's index.
std::vector<NxdProjectOpenRow> NxdProjectOpenRows(const QzProjectList& list) {
  std::vector<NxdProjectOpenRow> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    const ProjectRecord* record = list.GetAt(i);
    NxdProjectOpenRow row;
    if (record) {
      row.name = record->m_strName;
      row.folder = record->m_strFolder;
      row.description = record->m_strDesc;
    }
    rows.push_back(row);
  }
  return rows;
}

BEGIN_MESSAGE_MAP(CDlgProjectOpen, CXTResizeDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_PROJECT_OPEN_LIST, &CDlgProjectOpen::OnListDoubleClick)
END_MESSAGE_MAP()

CDlgProjectOpen::CDlgProjectOpen(const QzProjectList& list, CWnd* parent)
    : CXTResizeDialog(IDD_PROJECT_OPEN, parent), m_list(list) {
  // LR_SHARED leaves the icon with the system, so the destructor must not destroy it. It is put on
  // the window in OnInitDialog, as there is no window yet.
  m_hIcon = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kProjectIconId), IMAGE_ICON, 0, 0,
                                LR_DEFAULTSIZE | LR_SHARED);
}

CDlgProjectOpen::~CDlgProjectOpen() = default;

BOOL CDlgProjectOpen::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  if (m_hIcon) {
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
  }
  // Ties m_listCtrl to the control from the template; the calls on it below need that window.
  m_listCtrl.SubclassDlgItem(IDC_PROJECT_OPEN_LIST, this);
  m_listCtrl.SetExtendedStyle(m_listCtrl.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_listCtrl.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
  m_listCtrl.InsertColumn(1, L"Working Folder", LVCFMT_LEFT, 250);
  m_listCtrl.InsertColumn(2, L"Description", LVCFMT_LEFT, 90);
  if (HWND header = (HWND)m_listCtrl.SendMessage(LVM_GETHEADER))
    ::SetWindowLongPtrW(header, GWL_STYLE, ::GetWindowLongPtrW(header, GWL_STYLE) | HDS_HOTTRACK);
  FillList();
  SetResize(IDC_PROJECT_OPEN_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"ProjectOpen");
  m_listCtrl.SetFocus();
  // FALSE keeps the focus just set on the list; TRUE would let Windows move it to the default
  // control.
  return FALSE;
}

// Reads the caller's list through a reference, so that list must outlive the dialog and keep its
// order until the chosen index has been used.
void CDlgProjectOpen::FillList() {
  m_listCtrl.SetRedraw(FALSE);
  m_listCtrl.DeleteAllItems();
  const std::vector<NxdProjectOpenRow> rows = NxdProjectOpenRows(m_list);
  for (int i = 0; i < (int)rows.size(); ++i) {
    int at = m_listCtrl.InsertItem(i, rows[i].name);
    m_listCtrl.SetItemText(at, 1, rows[i].folder);
    m_listCtrl.SetItemText(at, 2, rows[i].description);
  }
  m_listCtrl.SetRedraw(TRUE);
  if (!rows.empty()) m_listCtrl.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDlgProjectOpen::OnOK() {
  int row = m_listCtrl.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    m_listCtrl.SetFocus();  // nothing chosen: the dialog stays
    return;
  }
  // The row number serves directly as the project index, because FillList inserts one row per
  // project in order.
  m_nChosen = row;
  CXTResizeDialog::OnOK();
}

// Takes the selected row rather than the one named in the notification, so a double click with
// nothing selected leaves the dialog open, as OK does.
void CDlgProjectOpen::OnListDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  OnOK();
}
