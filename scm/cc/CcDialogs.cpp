// The dialogs of the ClearCase adaptor.
#include "CcDialogs.h"
#include "CcAdaptor.h"
#include "ScmCheckList.h"
#include "ScmToolkitControls.h"

// ---------------------------------------------------------------------------
// The file list

BEGIN_MESSAGE_MAP(CCcFileList, CXTResizeDialog)
  ON_BN_CLICKED(IDC_CC_SELECT_ALL, &CCcFileList::OnSelectAll)
END_MESSAGE_MAP()

CCcFileList::CCcFileList(UINT templateId, LPCWSTR columnTitle)
    : CXTResizeDialog(templateId, nullptr), m_columnTitle(columnTitle) {}

CCcFileList::~CCcFileList() {}

// The resource scope stays alive for the whole modal loop, so the template lookup, OnInitDialog
// and the handlers run with the plug-in's module current. Calling DoModal directly would miss
// that.
INT_PTR CCcFileList::RunModal() {
  CCcResources resources;
  return DoModal();
}

BOOL CCcFileList::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  ScmUseToolkitControls(m_hWnd, &m_controls);
  // The base call above must come first, since the subclassing needs the dialog's controls to
  // exist, and the fill below needs the subclassed list.
  m_list.SubclassDlgItem(IDC_CC_LIST, this);
  // The tick decision goes to the virtual Ticked, so whatever an override reads, such as a member
  // set by the caller, must be ready before this point.
  ScmFillCheckList(m_list, m_columnTitle, m_paths, [this](const CString& path) { return Ticked(path); });
  return TRUE;
}

BOOL CCcFileList::Ticked(const CString&) { return TRUE; }

void CCcFileList::OnSelectAll() { ScmCheckAllRows(m_list); }

void CCcFileList::OnOK() {
  // The ticked rows overwrite the offered ones here, so m_paths is a result only after IDOK; after
  // a cancel it still holds the offered rows.
  ScmCheckedRows(m_list, &m_paths);
  if (GetDlgItem(IDC_CC_COMMENT)) GetDlgItemText(IDC_CC_COMMENT, m_comment);
  CXTResizeDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Check Out

BEGIN_MESSAGE_MAP(CDlgCheckOut, CCcFileList)
  ON_BN_CLICKED(IDC_CC_RESERVED, &CDlgCheckOut::OnReserved)
END_MESSAGE_MAP()

BOOL CDlgCheckOut::OnInitDialog() {
  CheckDlgButton(IDC_CC_RESERVED, BST_CHECKED);
  CCcFileList::OnInitDialog();
  CheckDlgButton(IDC_CC_RESERVED, BST_CHECKED);
  // With useCQ, CheckOut hands cleardlg.exe just /reserved or /unreserved, so the dialog opens
  // with the third choice cleared and disabled.
  if (m_useCQ) {
    CheckDlgButton(IDC_CC_UNRESERVED_IF_RESERVED, BST_UNCHECKED);
    GetDlgItem(IDC_CC_UNRESERVED_IF_RESERVED)->EnableWindow(FALSE);
  }
  return TRUE;
}

// checkedOut starts as TRUE and a failed creation, lookup or call answers FALSE, so a file of
// unknown state starts unticked and the user decides.
BOOL CDlgCheckOut::Ticked(const CString& path) {
  // An application object of the dialog's own for each row.
  CScmDispatch app = CcCreateApplication(), version;
  BOOL checkedOut = TRUE;
  if (!app || FAILED(CcObject(app, L"Version", path, &version)) || !version ||
      FAILED(CcFlag(version, L"IsCheckedOut", &checkedOut)))
    return FALSE;
  return !checkedOut;
}

void CDlgCheckOut::OnReserved() {
  BOOL reserved = IsDlgButtonChecked(IDC_CC_RESERVED) == BST_CHECKED;
  if (!reserved) CheckDlgButton(IDC_CC_UNRESERVED_IF_RESERVED, BST_UNCHECKED);
  GetDlgItem(IDC_CC_UNRESERVED_IF_RESERVED)->EnableWindow(reserved);
}

// Reserved alone gives 0, both boxes give 2, and a cleared Reserved gives 1 whatever the other box
// holds.
void CDlgCheckOut::OnOK() {
  if (IsDlgButtonChecked(IDC_CC_RESERVED) != BST_CHECKED) m_reserve = 1;
  else m_reserve = IsDlgButtonChecked(IDC_CC_UNRESERVED_IF_RESERVED) == BST_CHECKED ? 2 : 0;
  CCcFileList::OnOK();
}

// ---------------------------------------------------------------------------
// Check In / Undo Check Out

BEGIN_MESSAGE_MAP(CDlgCheckIn, CCcFileList)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_CC_LIST, &CDlgCheckIn::OnItemChanged)
  ON_BN_CLICKED(IDC_CC_DIFFERENCES, &CDlgCheckIn::OnDifferences)
END_MESSAGE_MAP()

BOOL CDlgCheckIn::OnInitDialog() {
  CCcFileList::OnInitDialog();
  // One template serves both modes. Check-in renames the box and starts it cleared; undo starts it
  // ticked, so the user's edited copy is kept unless they clear it.
  if (m_mode) {
    SetWindowText(L"Check In");
    CheckDlgButton(IDC_CC_KEEP, BST_UNCHECKED);
    SetDlgItemText(IDC_CC_KEEP, L"&Preserve file modification time");
  } else {
    SetWindowText(L"Undo Check Out");
    CheckDlgButton(IDC_CC_KEEP, BST_CHECKED);
  }
  GetDlgItem(IDC_CC_KEEP)->ShowWindow(SW_SHOW);
  GetDlgItem(IDC_CC_DIFFERENCES)->EnableWindow(m_list.GetSelectedCount() == 1);
  return TRUE;
}

void CDlgCheckIn::OnItemChanged(NMHDR* header, LRESULT* result) {
  const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // The window test covers a notification that arrives before the list is subclassed.
  BOOL single = m_list.m_hWnd && m_list.GetSelectedCount() == 1;
  if (single) m_row = change->iItem;
  if (CWnd* button = GetDlgItem(IDC_CC_DIFFERENCES)) button->EnableWindow(single);
  *result = 0;
}

void CDlgCheckIn::OnDifferences() {
  // The row is -1 until a single row has been selected.
  if (m_row < 0) return;
  CString path = m_list.GetItemText(m_row, 0);
  CString message;
  if (!path.IsEmpty()) CcShowDifferences(m_clearCaseFolder, path, &message);
}

void CDlgCheckIn::OnOK() {
  int box = IsDlgButtonChecked(IDC_CC_KEEP) == BST_CHECKED ? 1 : 0;
  // The field of the other mode keeps its default.
  if (m_mode) m_keepTime = box;
  else m_keep = box;
  CCcFileList::OnOK();
}

// ---------------------------------------------------------------------------
// Add To Source Control

BOOL CDlgAddSource::OnInitDialog() {
  CCcFileList::OnInitDialog();
  CheckDlgButton(IDC_CC_CHECKOUT_AFTER_ADD, BST_CHECKED);
  return TRUE;
}

void CDlgAddSource::OnOK() {
  m_checkOutAfterAdd = IsDlgButtonChecked(IDC_CC_CHECKOUT_AFTER_ADD) == BST_CHECKED ? 1 : 0;
  m_onePerFile = IsDlgButtonChecked(IDC_CC_ONE_PER_FILE) == BST_CHECKED ? 1 : 0;
  CCcFileList::OnOK();
}

// ---------------------------------------------------------------------------
// Snapshot view Update

BOOL CDlgUpdate::OnInitDialog() {
  // The filtering must precede the base call, which fills the list from m_paths. Without an
  // adaptor the loop ends at once and the list is empty.
  CStringArray offered;
  offered.Copy(m_paths);
  m_paths.RemoveAll();
  for (INT_PTR i = 0; m_adaptor && i < offered.GetSize(); ++i) {
    CString scratch;
    if (m_adaptor->GetFileState(offered[i], &scratch)) m_paths.Add(offered[i]);
  }
  return CCcFileList::OnInitDialog();
}
