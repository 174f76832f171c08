// The CVS history dialog.
#include "CvsHistory.h"
#include "CvsAdaptor.h"
#include "CvsCommand.h"
#include "CvsOperations.h"
#include "ScmCompare.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

#include <vector>

// Shows the log of one file as rows of revisions and lets the user read a comment, open an old
// revision or compare revisions. ShowHistory runs cvs and hands the output, paths and executable
// to the dialog before the modal run; OnInitDialog then parses the log into m_parsed, which the
// handlers read later. File contents are not loaded up front: viewing and comparing run cvs again
// for the chosen revision.
BEGIN_MESSAGE_MAP(CDlgShowHistory, CCvsDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_CVS_LIST, &CDlgShowHistory::OnItemChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_CVS_LIST, &CDlgShowHistory::OnDoubleClick)
  ON_NOTIFY(NM_RCLICK, IDC_CVS_LIST, &CDlgShowHistory::OnRightClick)
  ON_COMMAND(ID_CVS_SHOW_DIFFERENCES, &CDlgShowHistory::OnShowDifferences)
END_MESSAGE_MAP()

CDlgShowHistory::CDlgShowHistory() : CCvsDialog(IDD_CVS_HISTORY) {}

BOOL CDlgShowHistory::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  CString caption;
  caption.Format(L"history of  $%s", (LPCWSTR)m_relativePath);
  SetWindowText(caption);
  // The control must be attached to m_tree before columns, images or records can be added through
  // it.
  m_tree.SubclassDlgItem(IDC_CVS_LIST, this);
  const wchar_t* columns[] = {L"Revision", L"Date", L"Author", L"State", L"Changes", L"Comment"};
  for (int i = 0; i < 6; ++i) m_tree.InsertColumn(i, columns[i], LVCFMT_LEFT, 100);
  m_images.Create(IDB_CVS_IMAGES, 16, 1, RGB(255, 0, 0));
  m_tree.SetImageList(&m_images, LVSIL_SMALL);

  CvsParseLog(m_log, m_parsed);
  CString count;
  count.Format(L"History Items : %s", (LPCWSTR)m_parsed.revisionCount);
  SetDlgItemText(IDC_CVS_HISTORY_COUNT, count);
  for (const CvsLogRecord& r : m_parsed.records) {
    int record = m_tree.AddRecord(r.label, 2, r.level, r.data);
    // A negative data value marks a row that has a label but no revision details, so its other
    // columns stay blank.
    if (r.data < 0) continue;
    const CString* texts[] = {&r.date, &r.author, &r.state, &r.lines, &r.comment};
    // Column 0 already holds the label from AddRecord, hence the shift by one: column 3 takes
    // texts[2], the state.
    for (int column = 1; column <= 5; ++column) m_tree.SetRecordText(record, column, *texts[column - 1]);
  }
  SetDlgItemText(IDC_CVS_MESSAGE, L"");
  SetResize(IDC_CVS_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_CVS_MESSAGE, TkAnchor::BottomLeft, TkAnchor::BottomRight);
  SetResize(IDC_CVS_HISTORY_COUNT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

void CDlgShowHistory::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
  if (change->iItem <= 0) return;
  int data = m_tree.GetRecordData(change->iItem);
  if (data < 0 || data >= (int)m_parsed.comments.size()) return;
  CString comment = m_parsed.comments[data];
  // Line breaks are first reduced to \n and then widened, because widening directly would turn an
  // existing \r\n into \r\r\n.
  comment.Replace(L"\r\n", L"\n");
  comment.Replace(L"\n", L"\r\n");
  SetDlgItemText(IDC_CVS_MESSAGE, comment);
}

// The label in the name keeps two revisions of one file apart: prefix "Diff_", label "1.4" and
// file "src\main.c" give "Diff_1.4_main.c".
CString CDlgShowHistory::FetchedPath(LPCWSTR prefix, const CString& label) const {
  return GetTempFilesFolder(1) + prefix + label + L"_" + ScmNamePart(m_relativePath);
}

void CDlgShowHistory::ViewRow(int row) {
  if (row <= 0) return;  // the "HEAD" row
  // Rows on screen and records are numbered separately, so the row is translated before its label
  // is read as the revision.
  int record = m_tree.RecordOfRow(row);
  if (record < 0) return;
  CvsViewRevision(m_cvsExe, m_root, m_workingFolder, m_tree.GetRecordText(record, 0), m_relativePath, m_relativePath);
}

void CDlgShowHistory::OnDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  ViewRow(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
}

// The limits match ShowDifferencesOfSelection, which compares one revision with the working file
// or two with each other.
BOOL CDlgShowHistory::CanShowMenu() const {
  UINT selected = m_tree.GetSelectedCount();
  return selected == 1 || selected == 2;
}

void CDlgShowHistory::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  if (!CanShowMenu()) return;
  CMenu menu;
  {
    // The resource object lives just for the load, while menu is declared outside because the
    // popup belongs to it and must survive the tracking.
    CCvsResources resources;
    if (!menu.LoadMenu(IDR_CVS_HISTORY_MENU)) return;
  }
  CMenu* popup = menu.GetSubMenu(0);
  CPoint at;
  GetCursorPos(&at);
  if (popup) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CDlgShowHistory::OnShowDifferences() { ShowDifferencesOfSelection(); }

void CDlgShowHistory::ShowDifferencesOfSelection() {
  std::vector<int> rows;
  // Collecting stops at a third row, which is enough to know that the selection is too large.
  for (int row = m_tree.GetNextItem(-1, LVNI_SELECTED); row >= 0 && rows.size() < 3;
       row = m_tree.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  if (rows.empty() || rows.size() > 2) return;
  std::vector<CString> fetched;
  for (int row : rows) {
    CString label = m_tree.GetRecordText(m_tree.RecordOfRow(row), 0);
    CString file = FetchedPath(L"Diff_", label);
    if (!FetchRevision(m_cvsExe, m_root, m_workingFolder, label, m_relativePath, file, nullptr)) {
      // A failed fetch may leave a partial file, so it is deleted along with the revision fetched
      // before it.
      DeleteFileW(file);
      for (const CString& f : fetched) DeleteFileW(f);
      return;
    }
    fetched.push_back(file);
  }
  // With one row selected the second side is the user's own working file; it is never put in
  // fetched, so the clean-up below cannot delete it.
  CString second = fetched.size() == 2 ? fetched[1] : ScmJoinPath(m_workingFolder, m_relativePath);
  ScmShowComparison(fetched[0], second, m_workingFolder, TRUE);
  for (const CString& f : fetched) DeleteFileW(f);
}

// ---------------------------------------------------------------------------
// The operation

int CNxdScmAdpCVS::ShowHistory(CString path, CString* message) {
  CString root, folder;
  if (!Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  CString exe = CvsExe();
  CString relative = ScmRelativePath(path, folder);
  CString output;
  if (!RunCvs(cvscmd::History(CvsTool(exe, root), relative), folder, &output)) {
    // No history to show: cvs's own words say why.
    if (message) *message += output;
    return SCM_FAILED;
  }
  CDlgShowHistory dialog;
  dialog.m_log = output;
  dialog.m_relativePath = relative;
  dialog.m_root = root;
  dialog.m_workingFolder = folder;
  dialog.m_cvsExe = exe;
  dialog.RunModal();
  return SCM_DONE;
}
