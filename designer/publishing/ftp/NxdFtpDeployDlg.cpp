// The "Ftp Upload" dialog.
#include "NxdFtpDeployDlg.h"

#include <utility>

#include "NxdDialogTemplate.h"
#include "NxdEditStartXmlDlg.h"
#include "NxdStartXmlCopy.h"

// Lists the stored server profiles and sends one set of files to each ticked server in turn.
// OnInitDialog loads the profiles, the last used profile name and the project's prescribed
// folders; OnUpload runs the Start XML editor for a whole project and then RunUpload, which
// connects per row and hands the connection to SendFiles. Messages are pumped during a run, so
// handlers can be entered again in the middle of it; m_running is the shared flag that keeps a
// second upload, a close or a folder edit out. Call SetProject before the window opens, because
// the prescribed folders are looked up only then.
const wchar_t kNxdDeploySettingsKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\Settings\\Deploy";

namespace {

enum : WORD {
  kIdGrid = 1271,
  kIdPrescribed = 1334,
  kIdCreateDirectory = 1343,
  kIdCompile = 1338,
  kIdUpload = 1341,
  kIdExit = 1342,
  kIdEdit = 1400,
};

CString ReadRegistryText(HKEY key, LPCWSTR name) {
  wchar_t value[1024] = {};
  // One character is held back from the size, so the zeroed buffer ends the text even if the
  // stored value has no terminator. A value too long for the buffer makes the query fail and reads
  // as empty.
  DWORD size = sizeof(value) - sizeof(wchar_t), type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return CString();
  return value;
}

}  // namespace

// Splits the path at its last separator after turning "/" into "\". With project folder "C:\proj",
// local "C:/proj/img/a.png" and group "Main", the name is "a.png", the folder "C:\proj\img\"
// differs from the base "C:\proj\", so NxdRelativeUrl works out the remote folder, and the
// messages say "Main :: a.png". For "C:\proj\a.png" the folders match and remoteFolder stays
// empty. A path without a separator is taken as a name alone.
NxdUploadEntry NxdUploadEntryFor(LPCWSTR projectFolder, LPCWSTR local, LPCWSTR group) {
  NxdUploadEntry entry;
  entry.local = local;
  CString path(local);
  path.Replace(L'/', L'\\');
  int slash = path.ReverseFind(L'\\');
  CString name = path.Mid(slash + 1);
  CString base(projectFolder);
  base.Replace(L'/', L'\\');
  if (!base.IsEmpty() && base.Right(1) != L"\\") base += L"\\";
  // The project's own folder is the server's folder (however short its path).
  if (path.Left(slash + 1).CompareNoCase(base) != 0)
    entry.remoteFolder = NxdRelativeUrl(projectFolder, path.Left(slash + 1), FALSE);
  entry.displayName = group && *group ? CString(group) + L" :: " + name : name;
  return entry;
}

BEGIN_MESSAGE_MAP(CDlgFtpDeploy, CDialog)
  ON_BN_CLICKED(kIdUpload, &CDlgFtpDeploy::OnUpload)
  ON_BN_CLICKED(kIdExit, &CDlgFtpDeploy::OnExit)
  ON_WM_DESTROY()
  ON_NOTIFY(NM_DBLCLK, kIdGrid, &CDlgFtpDeploy::OnGridDoubleClick)
  ON_EN_KILLFOCUS(kIdEdit, &CDlgFtpDeploy::OnEditKillFocus)
END_MESSAGE_MAP()

CDlgFtpDeploy::CDlgFtpDeploy(LPCWSTR programFolder, LPCWSTR title, std::vector<NxdUploadEntry> files,
                             INxdUploadSink* sink, CWnd* parent)
    : m_programFolder(programFolder), m_title(title), m_files(std::move(files)), m_pOuterSink(sink) {
  // Stored by hand for DoModal, because the default base constructor takes no parent.
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

// The window is destroyed while the grid and the cell editor still exist. The temporary Start XML
// copy belongs to this dialog once RunStartXmlEditor has taken it over, and it is deleted here
// because later presses of Upload still send from it.
CDlgFtpDeploy::~CDlgFtpDeploy() {
  if (m_hWnd) DestroyWindow();
  if (!m_editedCopy.IsEmpty()) ::DeleteFileW(m_editedCopy);
}

void CDlgFtpDeploy::SetProject(LPCWSTR name, LPCWSTR startXmlPath, BOOL wholeProject) {
  m_project = name;
  m_startXmlPath = startXmlPath;
  m_wholeProject = wholeProject;
}

std::vector<WORD> CDlgFtpDeploy::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The count of 6 must match the AddItem calls below.
  Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 330, 190, L"Ftp Upload", 6);
  AddItem(t, SS_LEFT, 7, 7, 316, 140, kIdGrid, kStatic, L"Variables");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 152, 110, 12, kIdPrescribed, kButton, L"Use the prescribed path");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 120, 152, 80, 12, kIdCreateDirectory, kButton, L"Create Directory");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 205, 152, 70, 12, kIdCompile, kButton, L"Compile xml");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 213, 170, 52, 14, kIdUpload, kButton, L"Upload");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 271, 170, 52, 14, kIdExit, kButton, L"Exit");
  return t;
}

INT_PTR CDlgFtpDeploy::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgFtpDeploy::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

BOOL CDlgFtpDeploy::OnInitDialog() {
  CDialog::OnInitDialog();
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    // On a first start the key is created without values; the name is then empty and
    // FillProfileGrid ticks no row.
    m_lastProfile = ReadRegistryText(key, L"Profile");
    ::RegCloseKey(key);
  }
  m_deployPath = m_programFolder;
  if (!m_deployPath.IsEmpty() && m_deployPath.Right(1) != L"\\") m_deployPath += L"\\";
  m_deployPath += L"Nxd_Deploy.xml";
  if (!m_profiles.Load(m_deployPath) && m_pOuterSink)
    m_pOuterSink->PrintUploadMessage(L"Ftp Upload: " + m_profiles.Error() + L"\n");

  // The grid over its placeholder.
  CRect area = nxddlg::HidePlaceholder(*this, kIdGrid);
  // The hidden placeholder gives up its id before the grid is created with the same one; otherwise
  // two children would share kIdGrid and a lookup by id could find the wrong one.
  GetDlgItem(kIdGrid)->SetDlgCtrlID(0);
  if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                     area, this, kIdGrid)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_grid.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_grid.InsertColumn(kColumnCheck, L"", LVCFMT_LEFT, 40);
  m_grid.InsertColumn(kColumnProfile, L"Profile", LVCFMT_LEFT, 100);
  m_grid.InsertColumn(kColumnSetDirectory, L"SetDirectory", LVCFMT_LEFT, 120);
  m_grid.InsertColumn(kColumnResult, L"Result", LVCFMT_LEFT, 200);
  FillProfileGrid();

  // The upload list's folders are offered when it has the project.
  LoadUploadList();
  CheckDlgButton(kIdPrescribed, BST_UNCHECKED);
  // The box can be ticked only when the upload list has an entry for this project, so
  // LoadUploadList has to come first.
  GetDlgItem(kIdPrescribed)->EnableWindow(m_hasPrescribed);
  CheckDlgButton(kIdCreateDirectory, BST_CHECKED);
  CString caption;
  caption.Format(L"Ftp Upload - [%s]", (LPCWSTR)m_title);
  SetWindowText(caption);
  GetDlgItem(kIdUpload)->EnableWindow(m_grid.GetItemCount() > 0 && !m_files.empty());
  return TRUE;
}

void CDlgFtpDeploy::FillProfileGrid() {
  m_grid.DeleteAllItems();
  const std::vector<NxdDeployProfile>& profiles = m_profiles.Profiles();
  for (int i = 0; i < (int)profiles.size(); ++i) {
    int row = m_grid.InsertItem(i, L"");
    m_grid.SetItemText(row, kColumnProfile, profiles[i].profile);
    m_grid.SetItemText(row, kColumnSetDirectory, profiles[i].setDir);
    // The item data is the profile's index in m_profiles, which RunUpload uses to find host and
    // login again.
    m_grid.SetItemData(row, (DWORD_PTR)i);
    // The last used profile starts ticked, in any case of letters. The test for an empty name
    // keeps a profile without a name from being ticked when nothing was remembered.
    m_grid.SetCheck(row, !m_lastProfile.IsEmpty() && profiles[i].profile.CompareNoCase(m_lastProfile) == 0);
  }
}

// Leaves m_hasPrescribed FALSE without a project name, on a list that fails to load, or when the
// list has no entry for the project. The dialog remains usable in each case, with the prescribed
// box disabled.
void CDlgFtpDeploy::LoadUploadList() {
  m_hasPrescribed = FALSE;
  if (m_project.IsEmpty()) return;
  CString path = m_programFolder;
  if (!path.IsEmpty() && path.Right(1) != L"\\") path += L"\\";
  NxdDeployUploadList list;
  if (!list.Load(path + L"Nxd_Deploy_Upload.xml")) {
    m_sink.PrintUploadMessage(L"Ftp Upload: " + list.Error() + L"\n");
    return;
  }
  m_hasPrescribed = list.ReadProject(m_project, m_prescribed);
}

// Opens the Start XML editor on the copy about to be sent and redirects that upload entry to the
// corrected file. Without an entry of role kUploadRoleStartXml there is nothing to correct and the
// upload goes on. A load failure or Cancel changes nothing, so the result of an earlier press
// stays in place.
BOOL CDlgFtpDeploy::RunStartXmlEditor() {
  NxdUploadEntry* startXml = nullptr;
  for (NxdUploadEntry& file : m_files)
    if (file.role == kUploadRoleStartXml) startXml = &file;
  if (!startXml) return TRUE;
  Qz_XmlDOM copy;
  CString error;
  if (!NxdLoadXmlFile(startXml->local, copy, error)) {
    m_sink.PrintUploadMessage(L"Ftp Upload: " + error + L"\n");
    return FALSE;
  }
  CDlgEditStartXml editor(m_programFolder, m_startXmlPath, this);
  editor.SetCopy(copy);
  editor.SetProjectName(m_project);
  if (editor.DoModal() != IDOK) return FALSE;
  // On a second press the entry's local path is this very file. It may be deleted only now, after
  // it was loaded into copy above and the editor has written its successor.
  if (!m_editedCopy.IsEmpty()) ::DeleteFileW(m_editedCopy);
  m_editedCopy = editor.CopyPath();
  startXml->local = m_editedCopy;
  m_corrected = editor.CorrectedUrls();
  // From here on SendFiles passes the corrected URLs on, so files go to the folders that the
  // corrected Start XML names.
  m_useCorrected = TRUE;
  return TRUE;
}

int CDlgFtpDeploy::RowCount() const { return m_grid.GetSafeHwnd() ? m_grid.GetItemCount() : 0; }
CString CDlgFtpDeploy::CellText(int row, int column) const { return m_grid.GetItemText(row, column); }
BOOL CDlgFtpDeploy::IsRowTicked(int row) const { return m_grid.GetCheck(row); }
void CDlgFtpDeploy::TickRow(int row, BOOL tick) { m_grid.SetCheck(row, tick); }
void CDlgFtpDeploy::SetRowDirectory(int row, LPCWSTR folder) { m_grid.SetItemText(row, kColumnSetDirectory, folder); }

void CDlgFtpDeploy::SetResult(int row, LPCWSTR text) {
  m_grid.SetItemText(row, kColumnResult, text);
  m_grid.Update(row);
}

void CDlgFtpDeploy::Sink::PrintUploadMessage(LPCWSTR text) {
  if (m_owner->m_pOuterSink) m_owner->m_pOuterSink->PrintUploadMessage(text);
}

// Handles waiting messages so the window repaints during a run. Peeking without removing lets
// AfxPumpMessage fetch each message itself, and leaves WM_QUIT in the queue for the outer message
// loop to find.
void CDlgFtpDeploy::Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return;
    if (!AfxPumpMessage()) return;
  }
}

void CDlgFtpDeploy::OnUpload() {
  if (m_running) return;  // a second press while the run repaints
  EndEdit(TRUE);
  // Set before the editor opens and cleared on both ways out; a path that left it set would block
  // Upload and Exit for good.
  m_running = TRUE;
  // A project-wide upload sends what the editor confirmed; its Cancel sends nothing.
  if (m_wholeProject && !RunStartXmlEditor()) {
    m_running = FALSE;
    return;
  }
  GetDlgItem(kIdUpload)->EnableWindow(FALSE);
  GetDlgItem(kIdExit)->EnableWindow(FALSE);
  BeginWaitCursor();
  RunUpload();
  EndWaitCursor();
  GetDlgItem(kIdExit)->EnableWindow(TRUE);
  GetDlgItem(kIdUpload)->EnableWindow(TRUE);
  m_running = FALSE;
}

// Works through the ticked rows from top to bottom. A server that cannot be connected ends the
// whole run, while a file that fails only marks its row "Fail" and the next server is still tried.
// m_ranToEnd is cleared first, so that the early return reads as an unfinished run.
void CDlgFtpDeploy::RunUpload() {
  m_succeeded = 0;
  m_ranToEnd = FALSE;
  // Only ticked rows are cleared; a row not in this run keeps its earlier result.
  for (int row = 0; row < m_grid.GetItemCount(); ++row)
    if (m_grid.GetCheck(row)) SetResult(row, L"");
  // One session with its time-outs serves all rows. It is declared outside the loop so that it
  // outlives each uploader that refers to it.
  CInternetSession session;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT})
    session.SetOption(option, m_timeouts);
  NxdUploadSettings settings;
  settings.compile = IsDlgButtonChecked(kIdCompile) == BST_CHECKED;
  settings.createDirectory = IsDlgButtonChecked(kIdCreateDirectory) == BST_CHECKED;
  const std::vector<NxdDeployProfile>& profiles = m_profiles.Profiles();
  for (int row = 0; row < m_grid.GetItemCount(); ++row) {
    if (!m_grid.GetCheck(row)) continue;
    size_t index = (size_t)m_grid.GetItemData(row);
    if (index >= profiles.size()) continue;
    NxdFtpUploader up(session, &m_sink);
    up.SetSettings(settings);
    CString error;
    // The folder comes from the cell and not from the profile, so an edit of this column applies
    // to the upload without changing the stored profile.
    CString folder = m_grid.GetItemText(row, kColumnSetDirectory);
    folder.Trim();
    if (!up.Connect(profiles[index], folder, &error)) {
      // The run stops at a server that cannot be reached or refuses the
      // login; the user sees why, the dialog stays for another try.
      error.Trim();
      // The cell shows the server's own answer, its last line.
      CString shown = error;
      // For "Cannot log in\n530 Login incorrect" the break is at index 13 and the cell shows "530
      // Login incorrect". The text was trimmed before, so a trailing line break does not make the
      // last line empty. The message sink gets the full text.
      int lineEnd = shown.ReverseFind(L'\n');
      if (lineEnd >= 0) shown = shown.Mid(lineEnd + 1);
      shown.Trim();
      SetResult(row, L"Fail: " + (shown.IsEmpty() ? error : shown));
      m_sink.PrintUploadMessage(L"Ftp Upload: " + profiles[index].profile + L" - " + error + L"\n");
      return;
    }
    // Remembered as soon as the connection stands, even if a file then fails. With several ticked
    // rows the last one connected is the one stored.
    m_lastProfile = profiles[index].profile;
    int sent = SendFiles(up);
    up.Disconnect();
    SetResult(row, sent ? L"Success" : L"Fail");
    if (sent) ++m_succeeded;
    Pump();
  }
  // Reached only when no connection failed. m_ranOnce is not reset by later runs and makes the
  // dialog answer IDOK on closing, whether or not the rows succeeded.
  m_ranToEnd = TRUE;
  m_ranOnce = TRUE;
  SaveDeploySettings();
}

// Answers 1 when every file was sent and 0 at the first one that has no folder or fails; the files
// after it are not tried on this server.
int CDlgFtpDeploy::SendFiles(NxdFtpUploader& up) {
  const BOOL prescribed = m_hasPrescribed && IsDlgButtonChecked(kIdPrescribed) == BST_CHECKED;
  for (const NxdUploadEntry& file : m_files) {
    CString folder;
    // The two optional sources are passed as null when they do not apply: the corrections until
    // the editor was confirmed once, the prescribed folders unless the project has them and the
    // box is ticked.
    if (!NxdUploadFolderFor(file.role, file.group, file.remoteFolder, m_useCorrected ? &m_corrected : nullptr,
                            prescribed ? &m_prescribed : nullptr, folder)) {
      m_sink.PrintUploadMessage(L"Fail to upload file: " + file.displayName +
                                L" - the upload list names no folder for it\n");
      return 0;
    }
    if (!up.UploadFile(file.local, folder, file.displayName, TRUE, file.remoteName)) return 0;
  }
  return 1;
}

void CDlgFtpDeploy::SaveDeploySettings() {
  // An empty name means no profile was remembered or connected, and the stored settings stay as
  // they are.
  if (m_lastProfile.IsEmpty()) return;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The size of a REG_SZ value is given in bytes and includes the terminator: a name of 4
  // characters is written as (4 + 1) * 2 = 10 bytes.
  auto write = [&](LPCWSTR name, const CString& value) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>((LPCWSTR)value),
                     (DWORD)(value.GetLength() + 1) * sizeof(wchar_t));
  };
  write(L"Deploy_Path", m_deployPath);
  write(L"Profile", m_lastProfile);
  ::RegFlushKey(key);
  ::RegCloseKey(key);
}

void CDlgFtpDeploy::OnExit() { OnCancel(); }

// Exit, Escape and the close box all end here. Closing is refused during a run, because RunUpload
// is still on the stack and goes on using the grid.
void CDlgFtpDeploy::OnCancel() {
  if (m_running) return;
  EndEdit(FALSE);
  EndDialog(m_ranOnce ? IDOK : IDCANCEL);
}

void CDlgFtpDeploy::OnDestroy() {
  // The cell editor is taken down before the base class handles the message, while the grid it
  // edits still exists.
  m_cell.Destroy();
  CDialog::OnDestroy();
}

// ----- editing "SetDirectory" in place -----

void CDlgFtpDeploy::OnGridDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  int row = m_grid.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0 && !m_running) BeginEdit(row);
}

// The row is not checked here; both callers pass a selected row and only while no upload runs. An
// edit still open in another row is kept first.
void CDlgFtpDeploy::BeginEdit(int row) {
  EndEdit(TRUE);
  m_cell.Begin(*this, kIdEdit, m_grid, row, kColumnSetDirectory);
}

void CDlgFtpDeploy::EndEdit(BOOL keep) { m_cell.End(keep); }

// Leaving the field by a click elsewhere keeps the text; only Escape or closing the dialog drops
// it.
void CDlgFtpDeploy::OnEditKillFocus() { EndEdit(TRUE); }

BOOL CDlgFtpDeploy::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    // While a cell is edited, Enter keeps and Escape drops the text, and the focus returns to the
    // grid. Passed on to the base class, Escape would close the dialog.
    if (m_cell.IsEditing(msg->hwnd) && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
      EndEdit(msg->wParam == VK_RETURN);
      m_grid.SetFocus();
      return TRUE;
    }
    // Enter or F2 on a row of the grid edits its folder.
    if (msg->hwnd == m_grid.GetSafeHwnd() && (msg->wParam == VK_RETURN || msg->wParam == VK_F2)) {
      int row = m_grid.GetNextItem(-1, LVNI_SELECTED);
      if (row >= 0 && !m_running) BeginEdit(row);
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}
