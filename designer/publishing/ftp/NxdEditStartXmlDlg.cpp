// The Start XML URL editor.
#include "NxdEditStartXmlDlg.h"

#include "NxdDialogTemplate.h"

namespace {

// Shows the URLs of a project's Start XML as rows of a list, lets the user correct them in place,
// and on OK stores the corrections and a corrected copy. FillTree reads the upload list and the
// original Start XML into m_rows and mirrors those rows in m_tree. From then on the list cells
// hold the newest text, and SaveCorrections carries them back into m_rows before anything is
// written. SetCopy and SetProjectName have to be called before the window opens, because FillTree
// already uses both.
const WORD kIdOk = IDOK, kIdCancel = IDCANCEL;

// Global and group rows are headings that carry no URL of their own, so BeginEdit refuses them.
BOOL IsUrlRow(int type) { return type != kUrlRowGlobal && type != kUrlRowGroup; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditStartXml, CDialog)
  ON_NOTIFY(NM_DBLCLK, CDlgEditStartXml::kIdTree, &CDlgEditStartXml::OnTreeDoubleClick)
  ON_EN_KILLFOCUS(CDlgEditStartXml::kIdEdit, &CDlgEditStartXml::OnEditKillFocus)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgEditStartXml::CDlgEditStartXml(LPCWSTR programFolder, LPCWSTR startXmlPath, CWnd* parent)
    : m_programFolder(programFolder), m_startXmlPath(startXmlPath) {
  // The base class is built by its default constructor, which takes no parent, so the parent is
  // stored here for DoModal.
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

CDlgEditStartXml::~CDlgEditStartXml() {
  // The window must go while m_tree, m_cell and the message map of this class still exist; in the
  // base destructor OnDestroy would no longer be reached. The file at m_copyPath is left alone,
  // since the caller owns it.
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgEditStartXml::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The last argument must equal the number of AddItem calls below. The layout keeps a margin of 7
  // units: the list ends at 7 + 406 = 413 and so does Cancel at 361 + 52, in a dialog 420 wide.
  Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 420, 200, L"STARTXML", 3);
  AddItem(t, WS_BORDER | WS_TABSTOP, 7, 7, 406, 164, kIdTree, kStatic, L"");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 303, 179, 52, 14, kIdOk, kButton, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 361, 179, 52, 14, kIdCancel, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgEditStartXml::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgEditStartXml::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

BOOL CDlgEditStartXml::OnInitDialog() {
  CDialog::OnInitDialog();
  m_listPath = m_programFolder;
  if (!m_listPath.IsEmpty() && m_listPath.Right(1) != L"\\") m_listPath += L"\\";
  // An empty program folder leaves the bare file name, which Windows resolves against the current
  // directory.
  m_listPath += L"Nxd_Deploy_Upload.xml";

  // The tree list in place of its placeholder: the rows indented below their
  // group, only the corrected URL editable.
  if (!nxddlg::ReplaceWithList(*this, kIdTree, m_tree)) {
    // Without the list there is nothing to edit, so the caller gets the same answer as for Cancel
    // and sends nothing.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_tree.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The first argument is the position of the column, so the insertions follow the order of the
  // Column enumeration.
  m_tree.InsertColumn(kColumnName, L"URL Name", LVCFMT_LEFT, 100);
  m_tree.InsertColumn(kColumnOriginal, L"Original URL (readonly)", LVCFMT_LEFT, 200);
  m_tree.InsertColumn(kColumnCorrected, L"Corrected Relative URL (editable)", LVCFMT_LEFT, 200);
  m_tree.InsertColumn(kColumnTagId, L"Tag Id", LVCFMT_LEFT, 100);
  FillTree();
  return TRUE;
}

void CDlgEditStartXml::FillTree() {
  CString error;
  if (!m_list.Load(m_listPath)) {
    // A list that does not read whole is never written over.
    AfxMessageBox(m_list.Error() + L"\nThe corrections are used for this upload but not kept.",
                  MB_OK | MB_ICONWARNING);
    // The empty path is the mark that SaveCorrections tests before it saves the list;
    // UploadListPath() then answers empty too.
    m_listPath.Empty();
  }
  Qz_XmlDOM source;
  const BOOL read = NxdLoadXmlFile(m_startXmlPath, source, error);
  // Fill gets null when the Start XML could not be read or parsed, instead of a half-read
  // document.
  m_rows.Fill(read ? &source : nullptr, m_copy, m_list, m_project);
  m_tree.DeleteAllItems();
  const std::vector<NxdUrlRow>& rows = m_rows.Rows();
  for (int i = 0; i < (int)rows.size(); ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_INDENT | LVIF_PARAM;
    item.iItem = i;
    item.iIndent = rows[i].parent >= 0 ? 1 : 0;
    item.pszText = const_cast<LPWSTR>((LPCWSTR)rows[i].name);
    // The index into m_rows travels with the item; BeginEdit and SaveCorrections find the row by
    // it and not by the item's position.
    item.lParam = i;
    int at = m_tree.InsertItem(&item);
    m_tree.SetItemText(at, kColumnOriginal, rows[i].original);
    m_tree.SetItemText(at, kColumnCorrected, rows[i].corrected);
    m_tree.SetItemText(at, kColumnTagId, rows[i].tagId);
  }
}

int CDlgEditStartXml::RowCount() const { return m_tree.GetSafeHwnd() ? m_tree.GetItemCount() : 0; }
CString CDlgEditStartXml::CellText(int row, int column) const { return m_tree.GetItemText(row, column); }

void CDlgEditStartXml::OnOK() {
  // An open edit has to reach its cell first, because SaveCorrections reads the cells. When saving
  // fails the dialog stays open, so the user can press OK again.
  EndEdit(TRUE);
  if (SaveCorrections()) EndDialog(IDOK);
}

void CDlgEditStartXml::OnCancel() {
  EndEdit(FALSE);
  EndDialog(IDCANCEL);
}

BOOL CDlgEditStartXml::SaveCorrections() {
  std::vector<NxdUrlRow>& rows = m_rows.Rows();
  for (int row = 0; row < m_tree.GetItemCount(); ++row) {
    size_t index = (size_t)m_tree.GetItemData(row);
    if (index < rows.size()) rows[index].corrected = m_tree.GetItemText(row, kColumnCorrected);
  }
  // The corrections go into a fresh duplicate, so a second OK after a failure starts from the
  // untouched m_copy and not from one already corrected.
  Qz_XmlDOM copy = m_copy;
  m_rows.Apply(copy, m_list, m_project);
  CString error;
  // Apply has to run before this, since it is handed m_list to update. The list is saved before
  // the copy is written, so a failure of the copy leaves the new corrections in the list file.
  if (!m_listPath.IsEmpty() && !m_list.Save(m_listPath)) {
    AfxMessageBox(m_list.Error(), MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  if (!m_copyPath.IsEmpty()) ::DeleteFileW(m_copyPath);  // an earlier OK's copy
  m_copyPath = NxdWriteTemporaryXml(copy, m_startXmlPath, &error);
  if (m_copyPath.IsEmpty()) {
    AfxMessageBox(error, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  return TRUE;
}

void CDlgEditStartXml::OnDestroy() {
  m_cell.Destroy();
  CDialog::OnDestroy();
}

// ----- editing a corrected URL in place -----

void CDlgEditStartXml::OnTreeDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  BeginEdit(m_tree.GetNextItem(-1, LVNI_SELECTED));
}

void CDlgEditStartXml::BeginEdit(int row) {
  // Any edit still open is kept before the row is checked, so a double-click on a heading or on
  // empty space also completes it. Row is -1 when nothing is selected.
  EndEdit(TRUE);
  const std::vector<NxdUrlRow>& rows = m_rows.Rows();
  if (row < 0 || row >= m_tree.GetItemCount()) return;
  size_t index = (size_t)m_tree.GetItemData(row);
  if (index >= rows.size() || !IsUrlRow(rows[index].type)) return;
  m_cell.Begin(*this, kIdEdit, m_tree, row, kColumnCorrected);
}

void CDlgEditStartXml::EndEdit(BOOL keep) { m_cell.End(keep); }

void CDlgEditStartXml::OnEditKillFocus() { EndEdit(TRUE); }

// The keys are caught here because the dialog's own key handling would turn Enter into OK and
// Escape into Cancel.
BOOL CDlgEditStartXml::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    // Enter keeps the edit and Escape drops it; neither closes the editor then.
    if (m_cell.IsEditing(msg->hwnd) && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
      EndEdit(msg->wParam == VK_RETURN);
      m_tree.SetFocus();
      return TRUE;
    }
    // Enter or F2 on a row edits its corrected URL.
    if (msg->hwnd == m_tree.GetSafeHwnd() && (msg->wParam == VK_RETURN || msg->wParam == VK_F2)) {
      BeginEdit(m_tree.GetNextItem(-1, LVNI_SELECTED));
      // The key is consumed even when BeginEdit refuses the row, so Enter in the list never
      // presses the default button.
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}
