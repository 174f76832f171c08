// The Subversion history dialog and the adaptor's ShowHistory.
#include "SvnHistory.h"
#include "SvnAdaptor.h"

// Shows the log of one file as rows under a HEAD row and acts on the selected revisions.
// ShowHistory gets the file's URL and its log through svn, fills the dialog's input fields and
// runs it; InitDialog then parses the log into rows. A row's record data is the index of its text
// in Messages, which is how a selection finds its message. The context menu commands read the
// revision from the first column and hand it back to the adaptor, which updates the working file
// or compares.
BEGIN_MESSAGE_MAP(CDlgShowHistory, CSvnDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SVN_LIST, &CDlgShowHistory::OnItemChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_SVN_LIST, &CDlgShowHistory::OnClickOrDoubleClick)
  ON_NOTIFY(NM_RCLICK, IDC_SVN_LIST, &CDlgShowHistory::OnClickOrDoubleClick)
  ON_WM_CONTEXTMENU()
  ON_COMMAND(ID_SVN_GET_REVISION, &CDlgShowHistory::OnGetRevision)
  ON_COMMAND(ID_SVN_SHOW_DIFFERENCE, &CDlgShowHistory::OnShowDifference)
END_MESSAGE_MAP()

CDlgShowHistory::CDlgShowHistory() : CSvnDialog(IDD_SVN_HISTORY) {}

void CDlgShowHistory::InitDialog() {
  m_tree.SubclassDlgItem(IDC_SVN_LIST, this);
  const wchar_t* columns[] = {L"Revision", L"Action", L"Author", L"Date", L"Message"};
  for (int i = 0; i < 5; ++i) m_tree.InsertColumn(i, columns[i], LVCFMT_LEFT, 100);
  m_images.Create(IDB_SVN_IMAGES, 16, 1, RGB(255, 0, 255));
  m_tree.SetImageList(&m_images, LVSIL_SMALL);
  CString caption;
  caption.Format(L"history of '%s' ", (LPCWSTR)ItemUrl);
  SetWindowText(caption);
  // Cleared before FillList, which appends one message for each log row, so that Messages holds
  // this log's rows alone.
  Messages.RemoveAll();
  FillList();
  SetDlgItemText(IDC_SVN_COMMENT, L"");
  SetResize(IDC_SVN_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_SVN_COMMENT_LABEL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_SVN_COMMENT, TkAnchor::BottomLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
}

// ItemPath must be worked out first, because the parser needs it to read the changed paths of the
// log. HEAD gets the data -1, as it has no message; the first log row gets 0, the next 1.
void CDlgShowHistory::FillList() {
  ItemPath = SvnItemPath(ItemUrl, RootUrl);
  std::vector<SvnHistoryRow> rows = SvnParseHistory(LogText, ItemPath);
  m_tree.AddRecord(L"HEAD", 2, 0, -1);
  for (const SvnHistoryRow& row : rows) {
    int k = (int)Messages.Add(row.message);
    int record = m_tree.AddRecord(row.label, 2, 1, k);
    m_tree.SetRecordText(record, 1, row.action);
    m_tree.SetRecordText(record, 2, row.author);
    m_tree.SetRecordText(record, 3, row.date);
    m_tree.SetRecordText(record, 4, row.message);
  }
  // Drawing is off while the rows are expanded, so a long log does not repaint row by row.
  m_tree.SetRedraw(FALSE);
  int row = 0;
  m_tree.ExpandRecord(0, TRUE, row);
  m_tree.SetRedraw(TRUE);
  // The mask limits the change to the state image, leaving selection and focus of the HEAD row
  // alone.
  m_tree.SetItemState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
}

// The HEAD row and rows without a valid message index leave the comment box unchanged, so it goes
// on showing the last message.
void CDlgShowHistory::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  int row = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
  if (row < 1) return;
  int data = m_tree.GetRecordData(row);
  if (data >= 0 && data < Messages.GetSize()) SetDlgItemText(IDC_SVN_COMMENT, Messages[data]);
}

// Zero lets the control's default handling go on; for a right click that is what leads to
// WM_CONTEXTMENU and so to OnContextMenu.
void CDlgShowHistory::OnClickOrDoubleClick(NMHDR*, LRESULT* result) { *result = 0; }

// An id of 0 stands for a separator. Getting a revision needs exactly one row and a comparison one
// or two; no row, or three and more, gives no menu.
std::vector<UINT> CDlgShowHistory::MenuCommands(UINT selectedRows) {
  if (selectedRows == 1) return {ID_SVN_GET_REVISION, 0, ID_SVN_SHOW_DIFFERENCE};
  if (selectedRows == 2) return {ID_SVN_SHOW_DIFFERENCE};
  return {};
}

void CDlgShowHistory::OnContextMenu(CWnd* window, CPoint point) {
  // The handles are compared too, since the window may arrive wrapped in another CWnd object than
  // m_tree.
  if (window != &m_tree && (!window || window->GetSafeHwnd() != m_tree.GetSafeHwnd())) return;
  std::vector<UINT> commands = MenuCommands(m_tree.GetSelectedCount());
  if (commands.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (UINT id : commands) {
    if (id == 0) menu.AppendMenu(MF_SEPARATOR);
    else menu.AppendMenu(MF_STRING, id, id == ID_SVN_GET_REVISION ? L"Get Revision" : L"Show Difference");
  }
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Counts the selected rows from the top, starting at 0, and gives an empty string when there are
// fewer. With rows 2 and 5 selected, nth 1 gives the text of row 5.
CString CDlgShowHistory::SelectedRevision(int nth) const {
  int row = m_tree.GetNextItem(-1, LVNI_SELECTED);
  for (int i = 0; i < nth && row >= 0; ++i) row = m_tree.GetNextItem(row, LVNI_SELECTED);
  return row < 0 ? CString() : m_tree.GetItemText(row, 0);
}

void CDlgShowHistory::OnGetRevision() { GetRevision(); }
void CDlgShowHistory::OnShowDifference() { ShowDifference(); }

void CDlgShowHistory::GetRevision() {
  CString revision = SelectedRevision(0);
  if (revision.IsEmpty() || !g_pSvnAdaptor) return;
  CString output, text;
  // Both tests are needed: svn can end well and still have written an error text. An update that
  // leaves conflicts also lands in the failure branch, as UpdateItem returns 0 for it.
  if (g_pSvnAdaptor->UpdateItem(LocalPath, &output, revision) && !SvnReportsError(output)) {
    text.Format(L"Success GetRevision: \r\n[%s: %s]", (LPCWSTR)revision, (LPCWSTR)ItemPath);
    SvnMessageBox(text, MB_OK | MB_ICONINFORMATION, this);
  } else {
    text.Format(L"Fail GetRevision: \r\n[%s]", (LPCWSTR)output);
    SvnMessageBox(text, MB_OK | MB_ICONERROR, this);
  }
}

// One selected row compares the working file with that revision; otherwise the first two selected
// rows are compared with each other. With no selection the empty revision ends the method without
// a message.
void CDlgShowHistory::ShowDifference() {
  if (!g_pSvnAdaptor) return;
  CString output;
  int result = 0;
  if (m_tree.GetSelectedCount() == 1) {
    CString revision = SelectedRevision(0);
    if (revision.IsEmpty()) return;
    result = g_pSvnAdaptor->ShowRevisionDifferences(LocalPath, &output, revision);
  } else {
    CString first = SelectedRevision(0), second = SelectedRevision(1);
    if (first.IsEmpty() || second.IsEmpty()) return;
    result = g_pSvnAdaptor->CompareRevisions(LocalPath, &output, first, second);
  }
  // Done, or cancelled in the Authentication dialog (2 without a reason): nothing to show.
  if ((result == 1 && !SvnReportsError(output)) || (result == 2 && output.IsEmpty())) return;
  CString text;
  text.Format(L"Fail ShowDifferences: \r\n[%s]", (LPCWSTR)output);
  SvnMessageBox(text, MB_OK | MB_ICONERROR, this);
}

// ---------------------------------------------------------------------------
// The operation

int CNxdSCMAdpSVN::ShowHistory(CString path, CString* message) {
  if (!EnsureCredentials(path)) return SCM_NOT_SUPPORTED;
  SvnInfoRecord info;
  CString failure;
  const int state = GetInfo(path, &info, &failure);
  // Only a missing answer from svn passes its reason on; any other state but 1 ends without a
  // text.
  if (state == kSvnNoAnswer && message) *message = failure;
  if (state != 1) return SCM_NOT_SUPPORTED;
  // The log is asked for by URL where svn info gave one, and by the local path otherwise.
  CString target = info.Url.IsEmpty() ? path : info.Url;
  SvnTool svn = Tool();
  CString log;
  if (!RunSvn(svn, svncmd::Log(svn, target), &log)) {
    // No history to show: svn's own words say why.
    if (message) *message += log;
    return SCM_NOT_SUPPORTED;
  }
  if (message) *message = log;
  CDlgShowHistory dialog;
  dialog.LocalPath = path;
  dialog.ItemUrl = info.Url;
  dialog.RootUrl = CurrentRepository;
  dialog.LogText = log;
  dialog.RunModal();
  return SCM_DONE;
}
