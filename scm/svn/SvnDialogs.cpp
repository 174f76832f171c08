// The dialogs of the Subversion adaptor's operations.
#include "SvnDialogs.h"
#include "SvnAdaptor.h"
#include "ScmCheckList.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <shlobj.h>

// ---------------------------------------------------------------------------
// The base

BEGIN_MESSAGE_MAP(CSvnDialog, CXTResizeDialog)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSvnDialog::CSvnDialog(UINT templateId) : CXTResizeDialog(templateId, nullptr) {}

// The local object has no visible use but must live until DoModal returns: the dialog template is
// looked up while it is in force. Callers open these dialogs through here and not through DoModal
// directly, and read the public fields after IDOK.
INT_PTR CSvnDialog::RunModal() {
  CSvnResources resources;
  return DoModal();
}

// Final, so a derived dialog puts its own setup in InitDialog, which runs when the controls
// already exist and before the theme is switched. Returning TRUE lets Windows put the focus in the
// first control, so a focus set inside InitDialog would not last.
BOOL CSvnDialog::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  InitDialog();
  SetDialogTheme(1);
  m_bThemed = TRUE;
  return TRUE;
}

void CSvnDialog::OnClose() {
  SetDialogTheme(0);
  CXTResizeDialog::OnClose();
}

// OK and Cancel end a dialog without WM_CLOSE, so this is where the theme goes back for them. The
// flag keeps a dialog whose initialisation did not finish from switching back a theme that it
// never set.
void CSvnDialog::OnDestroy() {
  if (m_bThemed) {
    SetDialogTheme(0);
    m_bThemed = FALSE;
  }
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// File lists

BEGIN_MESSAGE_MAP(CSvnFileListDialog, CSvnDialog)
  ON_BN_CLICKED(IDC_SVN_SELECT_ALL, &CSvnFileListDialog::OnSelectAll)
END_MESSAGE_MAP()

CSvnFileListDialog::CSvnFileListDialog(UINT templateId, LPCWSTR columnTitle)
    : CSvnDialog(templateId), m_columnTitle(columnTitle) {}

// Fills the list from Items with every row checked, so that plain OK means all the paths. The
// control is subclassed first because the calls after it go through m_list.
void CSvnFileListDialog::InitDialog() {
  m_list.SubclassDlgItem(IDC_SVN_LIST, this);
  m_list.InsertColumn(0, m_columnTitle, LVCFMT_LEFT, 400);
  // The new style is combined with the present ones; setting it alone would clear whatever the
  // control already had.
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  for (INT_PTR i = 0; i < Items.GetSize(); ++i) {
    m_list.InsertItem((int)i, Items[i]);
    m_list.SetItemState((int)i, LVIS_SELECTED, LVIS_SELECTED);
    m_list.EnsureVisible((int)i, FALSE);
  }
  // Checks are set in a pass of their own, by row. The list sorts, so an item need not stay at the
  // index it was inserted with: of "b" and then "a", the second lands on row 0.
  for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetCheck(row, TRUE);
  // For the last column this value also stretches it over the remaining width, so the 400 given at
  // its creation is only provisional.
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  SetResize(IDC_SVN_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  if (GetDlgItem(IDC_SVN_COMMENT) && GetDlgItem(IDC_SVN_COMMENT)->IsWindowVisible()) {
    SetResize(IDC_SVN_LIST, TkAnchor::TopLeft, TkAnchor(1, 0.7));
    SetResize(IDC_SVN_COMMENT_LABEL, TkAnchor(0, 0.7), TkAnchor(0, 0.7));
    SetResize(IDC_SVN_COMMENT, TkAnchor(0, 0.7), TkAnchor::BottomRight);
  }
  SetResize(IDC_SVN_SELECT_ALL, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_SVN_DIFFERENCES, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDOK, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
  SetResize(IDCANCEL, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
}

void CSvnFileListDialog::OnSelectAll() { ScmCheckAllRows(m_list); }

// Turns Items from input into result: it is emptied and rebuilt from the checked rows, in the
// order shown and not the order given. With nothing checked the dialog still closes with IDOK and
// an empty Items, which the caller has to handle.
void CSvnFileListDialog::OnOK() {
  Items.RemoveAll();
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetCheck(row)) Items.Add(m_list.GetItemText(row, 0));
  // Read before the base ends the dialog, while the controls still exist. Without a comment box
  // Comment keeps its earlier value, empty by default.
  if (GetDlgItem(IDC_SVN_COMMENT)) GetDlgItemText(IDC_SVN_COMMENT, Comment);
  CSvnDialog::OnOK();
}

// The plain list dialogs differ only in template and column title; what is done with the checked
// paths is decided by the caller.
CDlgGetLastVersion::CDlgGetLastVersion() : CSvnFileListDialog(IDD_SVN_UPDATE, L"Update list") {}
CDlgCheckOut::CDlgCheckOut() : CSvnFileListDialog(IDD_SVN_CHECKOUT, L"Checkout list") {}
CDlgUndoCheckOut::CDlgUndoCheckOut() : CSvnFileListDialog(IDD_SVN_UNDOCHECKOUT, L"Undo Checkout list") {}
CDlgAddToSourceControl::CDlgAddToSourceControl()
    : CSvnFileListDialog(IDD_SVN_ADDTOSOURCECONTROL, L"Add To Source Control") {}

BEGIN_MESSAGE_MAP(CDlgCheckIn, CSvnFileListDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SVN_LIST, &CDlgCheckIn::OnItemChanged)
  ON_BN_CLICKED(IDC_SVN_DIFFERENCES, &CDlgCheckIn::OnDifferences)
END_MESSAGE_MAP()

CDlgCheckIn::CDlgCheckIn() : CSvnFileListDialog(IDD_SVN_CHECKIN, L"Modify list") {}

// The base has to fill the list first, since the row count decides the state of the button. One
// file gives row 0 and an enabled button; three files give -1 and a disabled one.
void CDlgCheckIn::InitDialog() {
  CSvnFileListDialog::InitDialog();
  UpdateDifferences(m_list.GetItemCount() == 1 ? 0 : -1);
}

// Keeps the row and the button in step: the button is enabled exactly when m_differencesRow is 0
// or more. A row counts only while it is the sole one in the list, whatever changedRow says.
void CDlgCheckIn::UpdateDifferences(int changedRow) {
  m_differencesRow = m_list.GetItemCount() == 1 ? changedRow : -1;
  if (CWnd* button = GetDlgItem(IDC_SVN_DIFFERENCES)) button->EnableWindow(m_differencesRow >= 0);
}

// Also arrives while the base is still inserting rows, so the state set here can be passing;
// InitDialog settles it after the filling.
void CDlgCheckIn::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_list.GetSafeHwnd()) return;
  UpdateDifferences(reinterpret_cast<NMLISTVIEW*>(header)->iItem);
}

void CDlgCheckIn::OnDifferences() {
  if (m_differencesRow < 0 || !g_pSvnAdaptor) return;
  CString message;
  g_pSvnAdaptor->ShowDifferences(m_list.GetItemText(m_differencesRow, 0), &message);
}

// ---------------------------------------------------------------------------
// Authentication

BEGIN_MESSAGE_MAP(CDlgConnect, CSvnDialog)
  ON_CBN_SELCHANGE(IDC_SVN_CONNECT_REPOSITORY, &CDlgConnect::OnRepositoryChanged)
END_MESSAGE_MAP()

CDlgConnect::CDlgConnect() : CSvnDialog(IDD_SVN_CONNECT) {}

// With a preset repository the dialog looks for matching stored credentials; without one it offers
// the values last used, from the registry. When no stored entry matches the preset, user name and
// password stay blank.
void CDlgConnect::InitDialog() {
  m_repositories.SubclassDlgItem(IDC_SVN_CONNECT_REPOSITORY, this);
  SetDlgItemText(IDC_SVN_CONNECT_PRESET, ConnectRepository);
  if (g_pSvnAdaptor)
    for (INT_PTR i = 0; i < g_pSvnAdaptor->StoredRepositories.GetSize(); ++i)
      m_repositories.AddString(g_pSvnAdaptor->StoredRepositories[i]);
  if (!ConnectRepository.IsEmpty()) {
    // A stored repository that begins with the preset one: from the second
    // entry to the last, then the first.
    int count = m_repositories.GetCount();
    // With three entries the steps 1, 2, 3 visit the indexes 1, 2, 0. An empty list never enters
    // the loop, so the remainder is never taken by zero.
    for (int step = 1; step <= count; ++step) {
      int index = step % count;
      CString entry;
      m_repositories.GetLBText(index, entry);
      if (entry.GetLength() >= ConnectRepository.GetLength() &&
          entry.Left(ConnectRepository.GetLength()).CompareNoCase(ConnectRepository) == 0) {
        m_repositories.SetCurSel(index);
        // Selecting from code sends no CBN_SELCHANGE, so the credentials must be filled in
        // explicitly. The combo box index is used directly on the adaptor's arrays, which holds
        // only while the box keeps the order of StoredRepositories.
        ShowStored(index);
        break;
      }
    }
  } else {
    CScmRegKey settings(HKEY_CURRENT_USER, kSvnSettingsKey, FALSE);
    SetDlgItemText(IDC_SVN_CONNECT_USER, ReadRegString(settings, L"LastUserName"));
    SetDlgItemText(IDC_SVN_CONNECT_PASSWORD, ReadProtectedRegString(settings, L"LastPassWord"));
    m_repositories.SetWindowText(ReadRegString(settings, L"LastRepository"));
  }
  SetResize(IDC_SVN_CONNECT_USER, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVN_CONNECT_PASSWORD, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVN_CONNECT_REPOSITORY, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDOK, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
  SetResize(IDCANCEL, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
}

// An index of -1, which GetCurSel gives when nothing is selected, leaves the fields as they are.
// Only StoredUserNames is checked for range, so StoredPasswords must have the same length.
void CDlgConnect::ShowStored(int index) {
  if (!g_pSvnAdaptor || index < 0 || index >= g_pSvnAdaptor->StoredUserNames.GetSize()) return;
  SetDlgItemText(IDC_SVN_CONNECT_USER, g_pSvnAdaptor->StoredUserNames[index]);
  SetDlgItemText(IDC_SVN_CONNECT_PASSWORD, g_pSvnAdaptor->StoredPasswords[index]);
}

void CDlgConnect::OnRepositoryChanged() { ShowStored(m_repositories.GetCurSel()); }

// Checks the fields in table order and puts the focus in the first empty one. The members are
// overwritten as they are read, so after a refused OK they hold what was typed; the caller should
// use them only after IDOK.
void CDlgConnect::OnOK() {
  struct Field {
    int id;
    CString* value;
  } required[] = {{IDC_SVN_CONNECT_USER, &ConnectUser},
                  {IDC_SVN_CONNECT_PASSWORD, &ConnectPassword},
                  {IDC_SVN_CONNECT_REPOSITORY, &ConnectRepository}};
  for (Field& field : required) {
    GetDlgItemText(field.id, *field.value);
    if (field.value->IsEmpty()) {
      GotoDlgCtrl(GetDlgItem(field.id));
      return;
    }
  }
  // One trailing slash is dropped before the test, so "repo/" is tested and handed back as "repo".
  if (ConnectRepository.Right(1) == L"/") ConnectRepository.Truncate(ConnectRepository.GetLength() - 1);
  CString error;
  CWaitCursor wait;
  // A failed test leaves the dialog open for another try; only the base's OnOK closes it.
  if (!TestConnection(ConnectUser, ConnectPassword, ConnectRepository, &error)) {
    SvnMessageBox(error, MB_OK | MB_ICONERROR, this);
    return;
  }
  CSvnDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Import

BEGIN_MESSAGE_MAP(CDlgImport, CSvnDialog)
  ON_BN_CLICKED(IDC_SVN_IMPORT_BROWSE, &CDlgImport::OnBrowse)
END_MESSAGE_MAP()

CDlgImport::CDlgImport() : CSvnDialog(IDD_SVN_IMPORT) {}

void CDlgImport::InitDialog() {
  SetDlgItemText(IDC_SVN_IMPORT_URL, ImportUrl);
  SetResize(IDC_SVN_IMPORT_URL, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVN_IMPORT_BROWSE, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_SVN_IMPORT_COMMENT, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
  SetResize(IDCANCEL, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
}

void CDlgImport::OnBrowse() { PickUrl(); }

// The URL is required and the comment optional. ImportProject appends the project's folder name to
// this URL, so it names the parent and not the project itself.
void CDlgImport::OnOK() {
  GetDlgItemText(IDC_SVN_IMPORT_URL, ImportUrl);
  if (ImportUrl.IsEmpty()) {
    GotoDlgCtrl(GetDlgItem(IDC_SVN_IMPORT_URL));
    return;
  }
  GetDlgItemText(IDC_SVN_IMPORT_COMMENT, ImportComment);
  CSvnDialog::OnOK();
}

// ---------------------------------------------------------------------------
// One-field dialogs

namespace {

// The text of the field, or the focus in it when it is empty (FALSE).
BOOL ReadRequired(CDialog* dialog, int id, CString* value) {
  // The caller's string is overwritten before the test, so it is empty after FALSE. Blanks alone
  // count as text.
  dialog->GetDlgItemText(id, *value);
  if (!value->IsEmpty()) return TRUE;
  dialog->GotoDlgCtrl(dialog->GetDlgItem(id));
  return FALSE;
}

}  // namespace

CDlgCreateFolder::CDlgCreateFolder() : CSvnDialog(IDD_SVN_CREATEFOLDER) {}

void CDlgCreateFolder::OnOK() {
  if (ReadRequired(this, IDC_SVN_FIELD, &FolderName)) CSvnDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CDlgExportProject, CSvnDialog)
  ON_BN_CLICKED(IDC_SVN_EXPORT_BROWSE, &CDlgExportProject::OnBrowse)
END_MESSAGE_MAP()

CDlgExportProject::CDlgExportProject() : CSvnDialog(IDD_SVN_EXPORTPROJECT) {}

void CDlgExportProject::InitDialog() {
  SetDlgItemText(IDC_SVN_FIELD, TargetFolder);
  SetResize(IDC_SVN_FIELD, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVN_EXPORT_BROWSE, TkAnchor::TopRight, TkAnchor::TopRight);
}

// A cancelled choice comes back as an empty string, and the text already in the field is then
// kept.
void CDlgExportProject::OnBrowse() {
  CString folder = SvnBrowseForFolder(L"Folder Selection");
  if (!folder.IsEmpty()) SetDlgItemText(IDC_SVN_FIELD, folder);
}

void CDlgExportProject::OnOK() {
  if (ReadRequired(this, IDC_SVN_FIELD, &TargetFolder)) CSvnDialog::OnOK();
}

CDlgRemoveFromSourceControl::CDlgRemoveFromSourceControl() : CSvnDialog(IDD_SVN_REMOVE) {}

void CDlgRemoveFromSourceControl::InitDialog() { SetDlgItemText(IDC_SVN_REMOVE_ITEM, ItemName); }

// The name is read back from the field, so the caller must take ItemName after OK and not the
// value it passed in. An empty name is accepted here.
void CDlgRemoveFromSourceControl::OnOK() {
  GetDlgItemText(IDC_SVN_REMOVE_ITEM, ItemName);
  CSvnDialog::OnOK();
}

// ---------------------------------------------------------------------------
// The folder browser

CString SvnBrowseForFolder(LPCWSTR title) {
  CWnd* owner = AfxGetMainWnd();
  BROWSEINFOW info = {};
  info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  info.lpszTitle = title;
  // Only file system folders can be chosen. The new dialog style needs COM initialised on the
  // calling thread.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return CString();
  wchar_t path[MAX_PATH * 2] = {};
  CString folder;
  // An item without a file system path makes the conversion fail, and the result stays empty, just
  // as after Cancel.
  if (SHGetPathFromIDListW(chosen, path)) folder = ScmWithoutBackslash(path);
  // The caller owns the returned item list, so it is freed whether or not the conversion worked.
  CoTaskMemFree(chosen);
  return folder;
}
