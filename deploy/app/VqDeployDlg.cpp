// The deployment tool's main window.
#include "VqDeployDlg.h"

#include <qzwqinfo/Registry.h>

#include "VqProfileChooser.h"
#include "NxdEditStartXmlDlg.h"
#include "NxdStartXmlCopy.h"
#include "VqHistoryDlg.h"
#include "VqProjectOpenDlg.h"
#include "VqRemoteList.h"
#include "VqUploadSelection.h"

namespace {

const wchar_t kDeployKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\Settings\\Deploy";

}  // namespace

void VqDeploySettings::ReadRegistry() {
  CRegistry key;
  if (!key.OpenKey(CRegistry::currentUser, kDeployKey) && !key.CreateKey(CRegistry::currentUser, kDeployKey)) return;
  key.GetValue(L"ProjectName", projectName);
  key.GetValue(L"StartXml_Path", startXmlPath);
  key.GetValue(L"Deploy_Path", deployPath);
  key.CloseKey();
}

CString VqDeploySettings::ProfileFile() const {
  return deployPath.IsEmpty() ? programFolder + L"Nxd_Deploy.xml" : deployPath;
}

BEGIN_MESSAGE_MAP(CDlgFtpUpload, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_CBN_SELENDOK(kIdFolderCombo, &CDlgFtpUpload::OnFolderChosen)
  ON_NOTIFY(NM_DBLCLK, kIdRemoteList, &CDlgFtpUpload::OnRemoteDblClk)
  ON_NOTIFY(LVN_BEGINLABELEDITW, kIdRemoteList, &CDlgFtpUpload::OnRemoteBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDITW, kIdRemoteList, &CDlgFtpUpload::OnRemoteEndLabelEdit)
  ON_NOTIFY(TVN_SELCHANGEDW, kIdProjectTree, &CDlgFtpUpload::OnProjectSelChanged)
  ON_NOTIFY(NM_DBLCLK, kIdProjectTree, &CDlgFtpUpload::OnProjectTreeDblClk)
  ON_NOTIFY(LVN_COLUMNCLICK, kIdRemoteList, &CDlgFtpUpload::OnRemoteColumnClick)
  ON_BN_CLICKED(kIdUpload, &CDlgFtpUpload::OnUpload)
  ON_BN_CLICKED(kIdMakeDirectory, &CDlgFtpUpload::OnMakeDirectory)
  ON_BN_CLICKED(kIdRename, &CDlgFtpUpload::OnRename)
  ON_BN_CLICKED(kIdDelete, &CDlgFtpUpload::OnDelete)
  ON_BN_CLICKED(kIdRefresh, &CDlgFtpUpload::OnRefresh)
  ON_BN_CLICKED(kIdConnect, &CDlgFtpUpload::OnConnect)
  ON_BN_CLICKED(kIdDisconnect, &CDlgFtpUpload::OnDisconnect)
  ON_BN_CLICKED(kIdClose, &CDlgFtpUpload::OnCloseButton)
  ON_BN_CLICKED(kIdOpenProject, &CDlgFtpUpload::OnOpenProject)
  ON_BN_CLICKED(kIdShowHistory, &CDlgFtpUpload::OnShowUploadHistory)
END_MESSAGE_MAP()

CDlgFtpUpload::CDlgFtpUpload(const VqDeploySettings& settings, CWnd* parent)
    : CXTResizeDialog(103, parent),
      m_settings(settings),
      m_browser(m_session),
      m_history((settings.programFolder + L"nxd_deploy_upload_history.xml").GetString()) {}

CDlgFtpUpload::~CDlgFtpUpload() = default;

BOOL CDlgFtpUpload::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_tree.SubclassDlgItem(kIdProjectTree, this);
  m_remote.SubclassDlgItem(kIdRemoteList, this);
  m_folders.SubclassDlgItem(kIdFolderCombo, this);
  m_remote.InsertColumn(0, L"Name", LVCFMT_LEFT, 180);
  m_remote.InsertColumn(1, L"Size", LVCFMT_RIGHT, 100);
  m_remote.InsertColumn(2, L"Type", LVCFMT_LEFT, 100);
  m_remote.InsertColumn(3, L"Created", LVCFMT_LEFT, 100);
  m_remote.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  ((CButton*)GetDlgItem(kIdCreateDirectory))->SetCheck(BST_CHECKED);
  EnableFtpCommands(FALSE);
  if (m_settings.startXmlPath.IsEmpty()) {
    GetDlgItem(kIdConnect)->EnableWindow(FALSE);
    GotoDlgCtrl(GetDlgItem(kIdOpenProject));
  } else {
    BuildProjectTree();
  }
  const struct {
    UINT id;
    TkAnchor tl, br;
  } anchors[] = {
      {kIdProjectTree, TkAnchor(0, 0), TkAnchor(0.5, 1)}, {kIdProjectInfo, TkAnchor(0, 1), TkAnchor(0.5, 1)},
      {kIdCompileXml, TkAnchor(0, 1), TkAnchor(0, 1)},    {kIdCreateDirectory, TkAnchor(0, 1), TkAnchor(0, 1)},
      {kIdCompress, TkAnchor(0, 1), TkAnchor(0, 1)},      {kIdPrescribed, TkAnchor(0, 1), TkAnchor(0, 1)},
      {kIdUpload, TkAnchor(0.5, 0.5), TkAnchor(0.5, 0.5)}, {kIdFolderCombo, TkAnchor(0.5, 0), TkAnchor(1, 0)},
      {kIdRemoteList, TkAnchor(0.5, 0), TkAnchor(1, 1)},  {kIdRemoteInfo, TkAnchor(0.5, 1), TkAnchor(1, 1)},
      {kIdMakeDirectory, TkAnchor(0.5, 1), TkAnchor(0.5, 1)}, {kIdRename, TkAnchor(0.5, 1), TkAnchor(0.5, 1)},
      {kIdDelete, TkAnchor(0.5, 1), TkAnchor(0.5, 1)},    {kIdRefresh, TkAnchor(0.5, 1), TkAnchor(0.5, 1)},
      {kIdConnect, TkAnchor(0.5, 1), TkAnchor(0.5, 1)},   {kIdDisconnect, TkAnchor(0.5, 1), TkAnchor(0.5, 1)},
      {kIdClose, TkAnchor(0.5, 1), TkAnchor(0.5, 1)},     {kIdStatus, TkAnchor(0, 1), TkAnchor(1, 1)},
  };
  for (const auto& a : anchors) SetResize(a.id, a.tl, a.br);
  if (!m_history.Error().IsEmpty())
    MessageBox(L"The upload history " + m_history.Path() + L" cannot be read (" + m_history.Error() +
                   (m_history.AsideName().IsEmpty()
                        ? CString(L"); it is left as it is and no history is written.")
                        : L"); it is kept as " + m_history.AsideName() + L" and a new history is started."),
               nullptr, MB_OK | MB_ICONWARNING);
  return m_settings.startXmlPath.IsEmpty() ? FALSE : TRUE;
}

void CDlgFtpUpload::OnDestroy() {
  m_browser.Close();
  CXTResizeDialog::OnDestroy();
}

void CDlgFtpUpload::BuildProjectTree() {
  m_tree.DeleteAllItems();
  m_treeItems.clear();
  if (!m_contents.Load(m_settings.startXmlPath)) return;
  if (m_settings.projectName.IsEmpty()) m_settings.projectName = m_contents.Title();
  CString version;
  version.LoadString(102);
  SetWindowText(m_contents.Title() + L" - " + version + L" Unicode");
  const auto& items = m_contents.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    HTREEITEM parent = items[i].parent >= 0 ? m_treeItems[items[i].parent] : TVI_ROOT;
    HTREEITEM h = m_tree.InsertItem(items[i].text, parent, TVI_LAST);
    m_tree.SetItemData(h, (DWORD_PTR)i);
    m_treeItems.push_back(h);
  }
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == VqKindRoot || items[i].kind == VqKindGroup) m_tree.Expand(m_treeItems[i], TVE_EXPAND);
  if (!m_treeItems.empty()) m_tree.SelectItem(m_treeItems[0]);
  GetDlgItem(kIdConnect)->EnableWindow(TRUE);
  // "Use the prescribed path" only for a project the upload settings hold.
  NxdDeployUploadList list;
  m_hasPrescribed = list.Load(m_settings.programFolder + L"Nxd_Deploy_Upload.xml") &&
                    list.ReadProject(m_settings.projectName, m_prescribed);
  if (!m_hasPrescribed) CheckDlgButton(kIdPrescribed, BST_UNCHECKED);
  GetDlgItem(kIdPrescribed)->EnableWindow(m_hasPrescribed);
}

HTREEITEM CDlgFtpUpload::TreeItemOf(int index) const {
  return index >= 0 && index < (int)m_treeItems.size() ? m_treeItems[index] : nullptr;
}

void CDlgFtpUpload::EnableFtpCommands(BOOL on) {
  for (UINT id : {kIdUpload, kIdRename, kIdMakeDirectory, kIdDelete, kIdRefresh, kIdDisconnect})
    GetDlgItem(id)->EnableWindow(on);
  m_remote.EnableWindow(on);
  m_folders.EnableWindow(on);
}

void CDlgFtpUpload::SetStatus(const CString& text) { SetDlgItemText(kIdStatus, text); }

void CDlgFtpUpload::OnConnect() {
  CDlgUrlManager profiles(m_settings.ProfileFile(), this);
  if (profiles.DoModal() != IDOK) return;
  ConnectProfile(profiles.Result());
}

BOOL CDlgFtpUpload::ConnectProfile(const NxdDeployProfile& profile) {
  VqFtpServer server;
  server.host = profile.host;
  server.port = profile.PortNumber();
  server.login = profile.id;
  server.password = profile.password;
  m_profile = profile;
  CString error;
  const BOOL opened = m_browser.Open(server, profile.setDir.IsEmpty() ? CString(L"/") : profile.setDir, error);
  if (!opened && !m_browser.IsOpen()) {
    EnableFtpCommands(FALSE);
    MessageBox(error, nullptr, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  EnableFtpCommands(TRUE);
  ListFolder(m_browser.ListedFolder());
  if (!opened) MessageBox(error, nullptr, MB_OK | MB_ICONWARNING);
  return opened;
}

void CDlgFtpUpload::OnDisconnect() {
  m_browser.Close();
  m_records.clear();
  m_remote.DeleteAllItems();
  m_folders.ResetContent();
  EnableFtpCommands(FALSE);
  SetStatus(L"Ready");
  GotoDlgCtrl(GetDlgItem(kIdConnect));
}

BOOL CDlgFtpUpload::ListFolder(const CString& folder) {
  CString error;
  std::vector<Qz_FtpListRecord> records;
  if (!m_browser.ListFolder(folder, records, error)) {
    if (!m_browser.IsOpen()) {
      OnDisconnect();
      MessageBox(L"FTP status: Connection has been closed.", nullptr, MB_OK | MB_ICONWARNING);
    } else if (m_browser.TimedOut()) {
      MessageBox(L"The request has timed out.", nullptr, MB_OK | MB_ICONWARNING);
    }
    return FALSE;
  }
  m_records = records;
  ShowRecords();
  m_folders.ResetContent();
  const std::vector<CString> chain = m_browser.ListedChain();
  for (size_t i = 0; i < chain.size(); ++i) m_folders.AddString(CString(L' ', (int)(i ? 2 * i : 0)) + chain[i]);
  m_folders.SetCurSel((int)chain.size() - 1);
  SetStatus(L"Current Directory : '" + m_browser.ListedFolder() + L"'    Host : " + m_profile.host);
  return TRUE;
}

void CDlgFtpUpload::ShowRecords() {
  m_remote.DeleteAllItems();
  int row = 0;
  if (m_browser.ListedFolder() != L"/") {
    m_remote.InsertItem(row, L"..");
    m_remote.SetItemText(row, 2, L"Folder");
    m_remote.SetItemData(row++, (DWORD_PTR)-1);
  }
  for (size_t i = 0; i < m_records.size(); ++i) {
    const Qz_FtpListRecord& r = m_records[i];
    m_remote.InsertItem(row, r.name);
    m_remote.SetItemText(row, 1, r.directory ? CString() : VqFormatSizeKB(r.size));
    m_remote.SetItemText(row, 2, VqRemoteTypeName(r));
    m_remote.SetItemText(row, 3, VqFormatListDate(r.modified));
    m_remote.SetItemData(row++, (DWORD_PTR)i);
  }
  SortRemoteList(-1);
}

int CALLBACK CDlgFtpUpload::CompareRows(LPARAM a, LPARAM b, LPARAM self) {
  const CDlgFtpUpload* dialog = reinterpret_cast<const CDlgFtpUpload*>(self);
  Qz_FtpListRecord parent;
  parent.name = L"..";
  parent.directory = 1;
  auto record = [&](LPARAM data) -> const Qz_FtpListRecord& {
    return (size_t)data < dialog->m_records.size() ? dialog->m_records[(size_t)data] : parent;
  };
  return VqCompareRemoteEntries(record(a), record(b), dialog->m_sortColumn, dialog->m_sortAscending);
}

void CDlgFtpUpload::SortRemoteList(int column) {
  if (column >= 0) m_sortColumn = column;
  m_remote.SortItems(&CDlgFtpUpload::CompareRows, (DWORD_PTR)this);
}

void CDlgFtpUpload::OnRemoteColumnClick(NMHDR* nm, LRESULT* result) {
  const int column = reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem;
  m_sortAscending = column == m_sortColumn ? !m_sortAscending : TRUE;
  SortRemoteList(column);
  *result = 0;
}

int CDlgFtpUpload::SelectedRemoteRow() const { return m_remote.GetNextItem(-1, LVNI_SELECTED); }

CString CDlgFtpUpload::RowName(int row) const { return row < 0 ? CString() : m_remote.GetItemText(row, 0); }

BOOL CDlgFtpUpload::RowIsFolder(int row) const {
  if (row < 0) return FALSE;
  DWORD_PTR data = m_remote.GetItemData(row);
  if (data == (DWORD_PTR)-1) return TRUE;
  return data < m_records.size() && m_records[data].directory;
}

void CDlgFtpUpload::OnRefresh() {
  if (m_browser.IsOpen()) ListFolder(m_browser.ListedFolder());
}

void CDlgFtpUpload::OnFolderChosen() {
  const int chosen = m_folders.GetCurSel();
  const std::vector<CString> chain = m_browser.ListedChain();
  if (chosen < 0 || chosen >= (int)chain.size()) return;
  CString folder = L"/";
  for (int i = 1; i <= chosen; ++i) folder = VqJoinRemotePath(folder, chain[i]);
  ListFolder(folder);
}

void CDlgFtpUpload::OnRemoteDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  const int row = SelectedRemoteRow();
  if (!RowIsFolder(row)) return;
  const CString name = RowName(row), listed = m_browser.ListedFolder();
  if (name == L"..") {
    int slash = listed.ReverseFind(L'/');
    ListFolder(slash > 0 ? listed.Left(slash) : CString(L"/"));
  } else if (VqIsPlainRemoteName(name)) {
    ListFolder(VqJoinRemotePath(listed, name));
  }
}

void CDlgFtpUpload::OnMakeDirectory() {
  if (!m_browser.IsOpen()) return;
  const int row = m_remote.InsertItem(0, L"New Folder");
  m_remote.SetItemText(row, 2, L"Folder");
  m_remote.SetItemData(row, (DWORD_PTR)-2);
  m_remote.EnsureVisible(row, FALSE);
  m_remote.SetFocus();
  m_newFolderRow = TRUE;
  m_remote.EditLabel(row);
}

void CDlgFtpUpload::OnRename() {
  const int row = SelectedRemoteRow();
  if (row < 0 || !VqIsPlainRemoteName(RowName(row))) return;
  m_oldName = RowName(row);
  m_newFolderRow = FALSE;
  m_remote.SetFocus();
  m_remote.EditLabel(row);
}

void CDlgFtpUpload::OnRemoteBeginLabelEdit(NMHDR* nm, LRESULT* result) {
  const NMLVDISPINFOW* info = reinterpret_cast<NMLVDISPINFOW*>(nm);
  // ".." names the folder above: it is never renamed.
  *result = RowName(info->item.iItem).CompareNoCase(L"..") == 0 ? 1 : 0;
}

void CDlgFtpUpload::OnRemoteEndLabelEdit(NMHDR* nm, LRESULT* result) {
  const NMLVDISPINFOW* info = reinterpret_cast<NMLVDISPINFOW*>(nm);
  *result = 0;
  const CString typed = info->item.pszText ? CString(info->item.pszText) : CString();
  if (info->item.pszText && m_browser.IsOpen()) {
    if (m_newFolderRow) m_browser.MakeFolder(typed);
    else if (!m_oldName.IsEmpty()) m_browser.Rename(m_oldName, typed);
  }
  m_newFolderRow = FALSE;
  m_oldName.Empty();
  OnRefresh();
}

void CDlgFtpUpload::OnDelete() {
  std::vector<int> rows;
  for (int row = m_remote.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_remote.GetNextItem(row, LVNI_SELECTED))
    if (VqIsPlainRemoteName(RowName(row))) rows.push_back(row);  // never ".."
  if (rows.empty()) return;
  CString question, title;
  if (rows.size() > 1) {
    question.Format(L"Are you sure you want to delete these %d items?", (int)rows.size());
    title = L"Confirm Multiple File Delete";
  } else if (RowIsFolder(rows[0])) {
    question.Format(L"Are you sure you want to remove the folder '%s' and all its contents?", (LPCWSTR)RowName(rows[0]));
    title = L"Confirm Folder Delete";
  } else {
    question.Format(L"Are you sure you want to delete '%s' ?", (LPCWSTR)RowName(rows[0]));
    title = L"Confirm File Delete";
  }
  if (MessageBox(question, title, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  for (int row : rows)
    RowIsFolder(row) ? m_browser.DeleteFolder(RowName(row)) : m_browser.DeleteFile(RowName(row));
  OnRefresh();
}

void CDlgFtpUpload::OnProjectSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  HTREEITEM h = m_tree.GetSelectedItem();
  SetDlgItemText(kIdProjectInfo, L"");
  if (!h) return;
  const VqProjectItem& item = m_contents.Items()[m_tree.GetItemData(h)];
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (item.localPath.IsEmpty() || !::GetFileAttributesExW(item.localPath, GetFileExInfoStandard, &data)) return;
  const LONGLONG size = ((LONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  FILETIME local;
  SYSTEMTIME st;
  DATE d = 0;
  ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  ::FileTimeToSystemTime(&local, &st);
  ::SystemTimeToVariantTime(&st, &d);
  CString kb = VqFormatSizeKB(size);
  kb = kb.Left(kb.GetLength() - 3);
  CString text;
  text.Format(L"Time modified : %s, File size : %sKB (%I64dbytes)", (LPCWSTR)VqFormatListDate(d), (LPCWSTR)kb, size);
  SetDlgItemText(kIdProjectInfo, text);
}

// A double click uploads the selected item as "->" does, while "->" is on.
void CDlgFtpUpload::OnProjectTreeDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  if (GetDlgItem(kIdUpload)->IsWindowEnabled()) OnUpload();
}

void CDlgFtpUpload::OnUpload() {
  HTREEITEM h = m_tree.GetSelectedItem();
  if (!h || !m_browser.IsOpen()) return;
  std::vector<VqUploadEntry> entries;
  VqBuildUploadEntries(m_contents, (int)m_tree.GetItemData(h), entries);
  if (entries.empty()) return;
  const BOOL prescribed = m_hasPrescribed && IsDlgButtonChecked(kIdPrescribed);
  if (prescribed) {
    // Files the upload settings give no folder for are not sent elsewhere:
    // the user is told which groups lack one, and nothing is sent.
    std::vector<CString> missing;
    VqApplyPrescribed(entries, m_prescribed, &missing);
    if (!missing.empty()) {
      CString groups;
      for (const CString& g : missing) groups += L"\t" + g + L" \r\n";
      MessageBox(L"The follow App Group(s) has(have) no URL value.\nWould you want to specify URL ?\n\nAppGroups:\n" + groups,
                 nullptr, MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  if (entries.empty()) return;
  CString copyPath;
  NxdCorrectedUrls corrected;
  BOOL edited = FALSE;
  if (!RunStartXmlUrlEditor(entries, copyPath, corrected, edited)) return;
  CDlgUploadPath confirm(VqBuildUploadSummary(m_settings.projectName, m_contents, (int)m_tree.GetItemData(h),
                                              m_browser.ListedFolder(), edited ? &corrected : nullptr,
                                              prescribed ? &m_prescribed : nullptr),
                         this);
  if (confirm.DoModal() != IDOK) {
    if (!copyPath.IsEmpty()) ::DeleteFileW(copyPath);
    return;
  }
  VqPrepareOptions options;
  options.compileXml = IsDlgButtonChecked(kIdCompileXml);
  options.compress = IsDlgButtonChecked(kIdCompress);
  const BOOL createFolders = IsDlgButtonChecked(kIdCreateDirectory);
  for (VqUploadEntry& e : entries) e.createFolders = createFolders;
  VqUploadRunInfo info;
  info.project = m_settings.projectName;
  info.serverId = m_profile.profile;
  info.comment = confirm.Comment();
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  info.date = VqHistoryDate(now);
  CWaitCursor wait;
  VqUploadRun run(m_session, m_preparer, &m_history);
  const int done = run.Run(m_profile, entries, m_browser.ListedFolder(), options, info);
  if (!run.Progress().empty()) SetDlgItemText(kIdRemoteInfo, run.Progress().back());
  if (!copyPath.IsEmpty()) ::DeleteFileW(copyPath);
  if (done) MessageBox(L"Upload success", nullptr, MB_OK | MB_ICONINFORMATION);
  else MessageBox(run.FailureText(), nullptr, MB_OK | MB_ICONERROR);
  // The files are in place, but their history could not be kept.
  if (done && !run.FailureText().IsEmpty()) MessageBox(run.FailureText(), nullptr, MB_OK | MB_ICONWARNING);
  OnRefresh();
}

void CDlgFtpUpload::OnCloseButton() { EndDialog(1); }

// When the Start XML takes part: the URL editor, whose OK writes the upload
// settings and the corrected copy (a temporary file of its own, never the
// project's Start XML); Cancel ends the run.
BOOL CDlgFtpUpload::RunStartXmlUrlEditor(std::vector<VqUploadEntry>& entries, CString& copyPath,
                                         NxdCorrectedUrls& corrected, BOOL& edited) {
  bool hasStartXml = false;
  for (const VqUploadEntry& e : entries) hasStartXml |= e.role == kUploadRoleStartXml;
  if (!hasStartXml) return TRUE;
  Qz_XmlDOM copy;
  CString error;
  if (!NxdLoadXmlFile(m_settings.startXmlPath, copy, error)) {
    MessageBox(error, nullptr, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  NxdCorrectStartXmlUrls(copy, m_settings.startXmlPath);
  CDlgEditStartXml editor(m_settings.programFolder, m_settings.startXmlPath, this);
  editor.SetCopy(copy);
  editor.SetProjectName(m_settings.projectName);
  if (editor.DoModal() != IDOK) return FALSE;
  copyPath = editor.CopyPath();
  const CString name = m_settings.startXmlPath.Mid(m_settings.startXmlPath.ReverseFind(L'\\') + 1);
  corrected = editor.CorrectedUrls();
  edited = TRUE;
  VqApplyCorrections(entries, copyPath, name, corrected);
  return TRUE;
}

void CDlgFtpUpload::OnShowUploadHistory() {
  CDlgUploadHistory history(m_history, m_settings.ProfileFile(), this);
  history.DoModal();
}

void CDlgFtpUpload::OnOpenProject() {
  CDlgProjectOpen chooser(m_settings.programFolder, this);
  if (chooser.DoModal() != IDOK) return;
  m_settings.startXmlPath = chooser.StartXmlPath();
  m_settings.projectName = chooser.ProjectName();
  SetWindowText(L"VqDeploy - " + m_settings.projectName);
  BuildProjectTree();
}
