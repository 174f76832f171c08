// The Project Manager dialog (see NxdDlgProjectManager.h).
#include "NxdDlgProjectManager.h"

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>
#include <commctrl.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDlgProjectManagerRes.h"
#include "NxdShellServices.h"

// Shows the working copy of the project list held by m_model and passes the user's changes on to
// it. Row n of the list control stands for record n of m_model.Working(), and a selected row is
// used directly as a record index, so the two must keep the same order. OnInitDialog makes the
// copy and fills the rows; deleting and adding change the model first and the rows after it. OnOK
// closes the dialog only when the model could commit.
CDlgProjectManager::CDlgProjectManager(QzProjectList& app, LPCWSTR listPath, CWnd* parent)
    : CDialog(IDD_PROJECT_MANAGER, parent), m_model(app, listPath, GetShellServices()->GetDefaultCodePage()) {}

void CDlgProjectManager::Tell(LPCWSTR text, UINT type) { ::MessageBoxW(m_hWnd, text, L"Nxd320", type); }

BOOL CDlgProjectManager::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND tabs = ::GetDlgItem(m_hWnd, IDC_PM_TABS);
  const wchar_t* pages[] = {L"General", L"Device", L"Components", L"Attributes"};
  for (int i = 0; i < 4; ++i) {
    TCITEMW item = {TCIF_TEXT};
    // The structure wants a writable pointer although inserting only reads the text, hence the
    // cast here and in the list calls below.
    item.pszText = const_cast<LPWSTR>(pages[i]);
    ::SendMessageW(tabs, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_PM_PAGETEXT), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  const struct {
    const wchar_t* title;
    int width;
  } columns[] = {{L"Name", 110}, {L"Working Folder", 259}, {L"Description", 110}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, columns[i].width};
    c.pszText = const_cast<LPWSTR>(columns[i].title);
    ListView_InsertColumn(list, i, &c);
  }
  // The copy has to come first, because FillProjectList reads its rows from it.
  m_model.CopyProjectList();
  FillProjectList();
  // The first row is the fallback. A project with m_pGlobal set is open, and selecting it
  // afterwards moves the focus to it and scrolls it into view.
  if (m_model.Working().GetCount() > 0) SelectRow(0);
  for (int i = 0; i < m_model.Working().GetCount(); ++i)
    if (m_model.Working().GetAt(i)->m_pGlobal) SelectRow(i);
  CenterWindow();
  return TRUE;
}

void CDlgProjectManager::FillProjectList() {
  ListView_DeleteAllItems(List());
  for (int i = 0; i < m_model.Working().GetCount(); ++i) AddProjectItem(*m_model.Working().GetAt(i));
}

// Inserting at the current item count appends the row, which keeps rows and records in step. The
// other two columns can only be set once the row exists, so they use the index that the insertion
// returned.
int CDlgProjectManager::AddProjectItem(const ProjectRecord& record) {
  HWND list = List();
  LVITEMW item = {LVIF_TEXT, ListView_GetItemCount(list)};
  item.pszText = const_cast<LPWSTR>((LPCWSTR)record.m_strName);
  int row = ListView_InsertItem(list, &item);
  ListView_SetItemText(list, row, 1, const_cast<LPWSTR>((LPCWSTR)record.m_strFolder));
  ListView_SetItemText(list, row, 2, const_cast<LPWSTR>((LPCWSTR)record.m_strDesc));
  return row;
}

void CDlgProjectManager::SelectRow(int row) {
  ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(List(), row, FALSE);
}

// Starting from -1 searches from the top, and the same value comes back when nothing is selected.
int CDlgProjectManager::GetSelectedIndex() const { return ListView_GetNextItem(List(), -1, LVNI_SELECTED); }

BOOL CDlgProjectManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_PM_DELETE: OnDeleteProject(); return TRUE;
      case IDC_PM_ADDEXIST: OnAddExist(); return TRUE;
      case IDC_PM_NEWPROJECT: OnNewProject(); return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgProjectManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  // This also arrives for selections made by SelectRow, so the Delete button follows the selection
  // from the first fill onwards.
  if (hdr->idFrom == IDC_PM_LIST && hdr->code == LVN_ITEMCHANGED)
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PM_DELETE), GetSelectedIndex() >= 0);
  // The Delete key takes the same path as the button; without a selection OnDeleteProject returns
  // at once.
  if (hdr->idFrom == IDC_PM_LIST && hdr->code == LVN_KEYDOWN && ((NMLVKEYDOWN*)lParam)->wVKey == VK_DELETE)
    OnDeleteProject();
  return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgProjectManager::OnDeleteProject() {
  int row = GetSelectedIndex();
  ProjectRecord* entry = row >= 0 ? m_model.Working().GetAt(row) : nullptr;
  if (!entry) return;
  if (entry->m_pGlobal) {
    Tell(L"Cannot delete open project. Close it before delete.", MB_OK | MB_ICONWARNING);
    return;
  }
  CString question;
  question.Format(L"Delete the [%s] project ?", (LPCWSTR)entry->m_strName);
  // Tell returns nothing, so the question is asked directly to get the answer.
  if (::MessageBoxW(m_hWnd, question, L"Nxd320", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  int result = m_model.DeleteProject(row);
  ListView_DeleteItem(List(), row);
  int count = ListView_GetItemCount(List());
  // The selection moves to the row that took the deleted one's place, or to the new last row. With
  // three rows, deleting row 0 selects row 0 again, while deleting row 2 leaves two rows and
  // selects row 1. With no rows left, the button is disabled below.
  if (count > 0) SelectRow(row < count ? row : count - 1);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PM_DELETE), GetSelectedIndex() >= 0);
  if (result == NxdProjectManagerModel::kDeleteSaveFailed) return;  // the list's writer told why
  Tell(L"You should delete the project's start xml file and the form script files manually.", MB_OK);
}

void CDlgProjectManager::OnAddExist() {
  CString folder = theApp.m_programFolder.c_str();
  Qz_WString path;
  // Each text and pattern in the filter ends with a null, and the literal's own terminator adds
  // the second null that closes the list.
  if (!GetFilePath(L"Select exist project ...", L"Start XML (.xml)\0*.xml\0All files (*.*)\0*.*\0", folder, path, 1, 0))
    return;
  std::vector<CString> messages;
  // Rows and records match up to this count, so the loop below adds only what is new. With 3 rows
  // before and 5 records after, records 3 and 4 get rows, and the last one ends up with the focus.
  int before = ListView_GetItemCount(List());
  m_model.AddExisting(path.GetString(), messages);
  for (int i = before; i < m_model.Working().GetCount(); ++i) SelectRow(AddProjectItem(*m_model.Working().GetAt(i)));
  // Messages about a single project file are shown in boxes. Those from a list file go to
  // PrintMessage, so the user need not close a box for each.
  BOOL oneFile = !NxdIsProjectListFile(path.GetString());
  for (const CString& m : messages) {
    if (oneFile)
      Tell(m, MB_OK | MB_ICONWARNING);
    else
      theApp.PrintMessage(L"%s", (LPCWSTR)m);
  }
}

// The wizard's result is an index into the frame's own project list, not into the working copy.
// The record found there is therefore copied into the model before its row is added. A negative
// index or a missing frame leaves everything as it was.
void CDlgProjectManager::OnNewProject() {
  int index = theApp.RunProjectWizard(FALSE, this);
  QzProjectList* app = g_pMainFrame ? g_pMainFrame->GetBarHost().GetProjectList() : nullptr;
  ProjectRecord* made = app && index >= 0 ? app->GetAt(index) : nullptr;
  if (!made) return;
  m_model.AddWorkingCopy(*made);
  SelectRow(AddProjectItem(*made));
}

void CDlgProjectManager::OnOK() {
  if (!m_model.Commit()) return;  // the list's writer told why; the dialog stays
  CDialog::OnOK();
}
