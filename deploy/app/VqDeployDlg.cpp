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

// Shows a project's items in a tree beside the listing of an FTP folder and uploads the selected
// ones. Connecting takes a profile, opens m_browser and fills the folder combo level by level; a
// successful ListFolder replaces m_records and m_currentFolder, from which the remote rows,
// sorting and file commands work. An upload collects tree items, applies prescribed folders and
// URL corrections, asks for confirmation, runs over the shared m_session and lists the folder
// again. Controls must be subclassed before the tree is built, and a lost connection invalidates
// the combo's item handles.
const wchar_t kDeployKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\Settings\\Deploy";

}  // namespace

// Creates the key when it cannot be opened. If both fail, the three settings keep the values they
// had; with an empty startXmlPath the dialog then opens without a project.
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

// The two command ranges hand the id itself to the handler, which subtracts the first id of the
// range to get an index. The ids within each range must therefore stay consecutive and in order.
BEGIN_MESSAGE_MAP(CDlgFtpUpload, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_CBN_SELENDOK(kIdFolderCombo, &CDlgFtpUpload::OnFolderChosen)
  ON_CBN_SELENDCANCEL(kIdFolderCombo, &CDlgFtpUpload::OnFolderCancelled)
  ON_NOTIFY(NM_DBLCLK, kIdRemoteList, &CDlgFtpUpload::OnRemoteDblClk)
  ON_NOTIFY(LVN_BEGINLABELEDITW, kIdRemoteList, &CDlgFtpUpload::OnRemoteBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDITW, kIdRemoteList, &CDlgFtpUpload::OnRemoteEndLabelEdit)
  ON_NOTIFY(TVN_SELCHANGEDW, kIdProjectTree, &CDlgFtpUpload::OnProjectSelChanged)
  ON_NOTIFY(NM_DBLCLK, kIdProjectTree, &CDlgFtpUpload::OnProjectTreeDblClk)
  ON_NOTIFY(LVN_COLUMNCLICK, kIdRemoteList, &CDlgFtpUpload::OnRemoteColumnClick)
  ON_NOTIFY(LVN_ITEMCHANGED, kIdRemoteList, &CDlgFtpUpload::OnRemoteItemChanged)
  ON_NOTIFY(NM_RCLICK, kIdRemoteList, &CDlgFtpUpload::OnRemoteRClick)
  ON_COMMAND_RANGE(kIdViewSmallIcons, kIdViewDetails, &CDlgFtpUpload::OnViewStyle)
  ON_COMMAND_RANGE(kIdArrangeByName, kIdArrangeByDate, &CDlgFtpUpload::OnArrangeBy)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CDlgFtpUpload::OnUpdateKeyIndicator)
  ON_WM_TIMER()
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

// A tree view does not destroy the image list set on it, so the dialog frees the one it created.
// The shell's system lists used by the remote list and the combo are not owned here.
CDlgFtpUpload::~CDlgFtpUpload() {
  if (m_treeImages) ImageList_Destroy(m_treeImages);
}

// The own images are the shell's icons of what each kind is: a folder for
// groups and the project, the icons of ".xml", ".js" and ".res" files for
// forms, scripts, resources, the Start XML and the domain file.
void CDlgFtpUpload::CreateTreeImages() {
  m_treeImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  if (!m_treeImages) return;
  // TreeImageOf returns an item's kind as its image index, so each pass must add one image, in the
  // order of the kinds.
  for (int kind = 0; kind < kOwnTreeImages; ++kind) {
    const wchar_t* name = L"file";
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name's extension and the attributes
    // given, so "file.xml" and the others need not exist.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL, flags = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
    switch (kind) {
      case VqKindRoot: flags |= SHGFI_OPENICON;  // fall through
      case VqKindGroup: name = L"folder", attributes = FILE_ATTRIBUTE_DIRECTORY; break;
      case VqKindForm: case VqKindStartXml: case VqKindDomain: name = L"file.xml"; break;
      case VqKindGroupScript: case VqKindFormScript: name = L"file.js"; break;
      case VqKindResource: name = L"file.res"; break;
    }
    SHFILEINFOW info = {};
    ::SHGetFileInfoW(name, attributes, &info, sizeof info, flags);
    // The stock icon stands in when the shell gives none. Skipping a kind instead would shift the
    // image index of every later kind by one.
    HICON icon = info.hIcon ? info.hIcon : ::LoadIcon(nullptr, IDI_APPLICATION);
    ImageList_AddIcon(m_treeImages, icon);
    // Only icons the shell made for this call are destroyed; the stock icon from LoadIcon is
    // shared and must be left alone.
    if (info.hIcon) ::DestroyIcon(info.hIcon);
  }
  // The file-type icons follow the own images, so image i of the shell list ends up at
  // kOwnTreeImages + i. TreeImageOf counts on this when it falls back to the first of them.
  if (m_shellList.Init())
    for (int i = 0; i < ImageList_GetImageCount(m_shellList.SmallList()); ++i) {
      HICON icon = ImageList_GetIcon(m_shellList.SmallList(), i, ILD_NORMAL);
      ImageList_AddIcon(m_treeImages, icon);
      ::DestroyIcon(icon);
    }
  TreeView_SetImageList(m_tree.m_hWnd, m_treeImages, TVSIL_NORMAL);
}

// Its kind, or for a file of a "file" group its own file-type icon, appended.
int CDlgFtpUpload::TreeImageOf(const VqProjectItem& item) {
  if (item.kind < kOwnTreeImages) return item.kind;
  ShellIconRecord icons = m_shellList.GetFileIcons(item.localPath);
  // ImageList_AddIcon copies the icon into the list, which is why the record can be destroyed
  // straight afterwards. The index returned is that of the newly appended image.
  const int image = m_treeImages && icons.small ? ImageList_AddIcon(m_treeImages, icons.small) : -1;
  icons.Destroy();
  return image >= 0 ? image : kOwnTreeImages;  // the generic file of the file-type icons
}

// The order matters: the tree is subclassed before CreateTreeImages uses its window, and the
// images are set before BuildProjectTree inserts items that refer to them. The FTP commands are
// switched off before the project is loaded, as nothing is connected yet.
BOOL CDlgFtpUpload::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_tree.SubclassDlgItem(kIdProjectTree, this);
  m_skinned.Buttons(this, {kIdOpenProject, kIdSetUploadUrl, kIdShowHistory, kIdUpload, kIdMakeDirectory, kIdRename,
                           kIdDelete, kIdRefresh, kIdConnect, kIdDisconnect, kIdClose});
  if (CXTButton* setUrl = m_skinned.Button(kIdSetUploadUrl)) {
    setUrl->EnableToolTips(TRUE);
    setUrl->SetTooltipText(L"Set target upload URL for each App. Group, Resource & Domain File");
  }
  CreateTreeImages();
  m_remote.SubclassDlgItem(kIdRemoteList, this);
  m_folders.SetHasCheckBoxes(FALSE);
  m_folders.SubclassDlgItem(kIdFolderCombo, this);
  m_remote.InsertColumn(0, L"Name", LVCFMT_LEFT, 180);
  m_remote.InsertColumn(1, L"Size", LVCFMT_RIGHT, 100);
  m_remote.InsertColumn(2, L"Type", LVCFMT_LEFT, 100);
  m_remote.InsertColumn(3, L"Created", LVCFMT_LEFT, 100);
  m_remote.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // The system's file icons, shared: the list must not destroy them.
  SHFILEINFOW info = {};
  // The path serves only to make the call: SHGFI_SYSICONINDEX returns the handle of the system
  // image list itself. The indexes that RemoteIconOf returns point into that same list.
  HIMAGELIST small = (HIMAGELIST)::SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  HIMAGELIST large = (HIMAGELIST)::SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON);
  m_remote.ModifyStyle(0, LVS_SHAREIMAGELISTS);
  if (small && large) {
    ListView_SetImageList(m_remote.m_hWnd, small, LVSIL_SMALL);
    ListView_SetImageList(m_remote.m_hWnd, large, LVSIL_NORMAL);
  }
  if (m_folders.TreeWindow()) {
    if (small) m_folders.SetImageList(small, TVSIL_NORMAL);
    m_folders.ModifyTreeStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  }
  // Without a status bar the window works on; its texts are then not shown.
  CreateStatusBar();
  ((CButton*)GetDlgItem(kIdCreateDirectory))->SetCheck(BST_CHECKED);
  EnableFtpCommands(FALSE);
  // Without a Start XML there is nothing to upload, so Connect stays off and the focus goes to the
  // button that opens a project. BuildProjectTree turns Connect on once a project has loaded.
  if (m_settings.startXmlPath.IsEmpty()) {
    GetDlgItem(kIdConnect)->EnableWindow(FALSE);
    GotoDlgCtrl(GetDlgItem(kIdOpenProject));
  } else {
    BuildProjectTree();
  }
  // Anchors are fractions of the window: 0 is left or top, 1 is right or bottom. The tree ends at
  // 0.5 and the remote list begins there, so widening the window by 200 pixels gives each of them
  // 100.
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
  // An error met while m_history was constructed can be told only now, when there is a window to
  // own the message box.
  if (!m_history.Error().IsEmpty()) TellUnreadHistory();
  // FALSE tells the dialog manager that the focus was already set, here on the open-project
  // button; TRUE would let it move the focus to its default control.
  return m_settings.startXmlPath.IsEmpty() ? FALSE : TRUE;
}

// AsideName tells the two cases apart: it is empty when the unreadable file was left in place, and
// holds the new name when the file was set aside.
void CDlgFtpUpload::TellUnreadHistory() {
  MessageBox(L"The upload history " + m_history.Path() + L" cannot be read (" + m_history.Error() +
                 (m_history.AsideName().IsEmpty()
                      ? CString(L"); it is left as it is and no history is written.")
                      : L"); it is kept as " + m_history.AsideName() + L" and a new history is started."),
             nullptr, MB_OK | MB_ICONWARNING);
}

// The status bar: the message pane, the host pane and the key indicators.
BOOL CDlgFtpUpload::CreateStatusBar() {
  // The two separators are the text panes at index 0 and 1, which SetStatus and ListFolder write
  // to by position. Reordering this array would send those texts to other panes.
  static const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  if (!m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, kIdStatus) ||
      !m_status.SetIndicators(panes, (int)(sizeof panes / sizeof panes[0])))
    return FALSE;
  m_status.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 100);
  m_status.SetPaneText(0, L"Ready");
  m_status.SetPaneText(1, L"");
  m_status.SetPaneWidth(0, 100);
  m_status.SetPaneWidth(1, 200);
  RepositionBars(kIdStatus, kIdStatus, 0);
  // The key indicators follow the keyboard's lights.
  SetTimer(1, 250, nullptr);
  // Shows the key states at once rather than after the first 250 ms tick; from then on OnTimer
  // sends the same message.
  m_status.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  return TRUE;
}

// Bit 0 of GetKeyState is the toggle state, not whether the key is held down. For a status bar
// pane, Enable shows or blanks the text, so an indicator is seen only while its key is switched
// on.
void CDlgFtpUpload::OnUpdateKeyIndicator(CCmdUI* cmd) {
  const int key = cmd->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : cmd->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  cmd->Enable((::GetKeyState(key) & 1) != 0);
}

void CDlgFtpUpload::OnTimer(UINT_PTR id) {
  if (id == 1 && m_status.m_hWnd) m_status.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  else CXTResizeDialog::OnTimer(id);
}

// Closing the browser here covers each way the window can go away, not just the Close button.
void CDlgFtpUpload::OnDestroy() {
  KillTimer(1);
  m_browser.Close();
  CXTResizeDialog::OnDestroy();
}

// m_treeItems runs parallel to m_contents.Items(), and each node's item data is that same index,
// so node and item can be found from each other. When loading fails the tree stays empty, and the
// title, the Connect button and the prescribed-path settings are left as they were.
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
    // Parents must come before their children in Items(), because m_treeItems holds only the nodes
    // made so far. An item at index 3 with parent 1 takes handle 1; a negative parent puts it at
    // the top level.
    HTREEITEM parent = items[i].parent >= 0 ? m_treeItems[items[i].parent] : TVI_ROOT;
    const int image = TreeImageOf(items[i]);
    HTREEITEM h = m_tree.InsertItem(items[i].text, image, image, parent, TVI_LAST);
    m_tree.SetItemData(h, (DWORD_PTR)i);
    m_treeItems.push_back(h);
  }
  // Expanding needs a second pass, since a node has no children to open at the moment it is
  // inserted.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == VqKindRoot || items[i].kind == VqKindGroup) m_tree.Expand(m_treeItems[i], TVE_EXPAND);
  // Selecting the first node also raises the selection notification, so OnProjectSelChanged fills
  // the info line and sets the upload button.
  if (!m_treeItems.empty()) m_tree.SelectItem(m_treeItems[0]);
  GetDlgItem(kIdConnect)->EnableWindow(TRUE);
  // "Use the prescribed path" only for a project the upload settings hold.
  NxdDeployUploadList list;
  // Both steps have to succeed: the settings file must load and must hold this project.
  // m_prescribed is used only while m_hasPrescribed is set, so what an earlier project left there
  // does no harm.
  m_hasPrescribed = list.Load(m_settings.programFolder + L"Nxd_Deploy_Upload.xml") &&
                    list.ReadProject(m_settings.projectName, m_prescribed);
  if (!m_hasPrescribed) CheckDlgButton(kIdPrescribed, BST_UNCHECKED);
  GetDlgItem(kIdPrescribed)->EnableWindow(m_hasPrescribed);
}

// Any index outside the tree, such as -1, gives null.
HTREEITEM CDlgFtpUpload::TreeItemOf(int index) const {
  return index >= 0 && index < (int)m_treeItems.size() ? m_treeItems[index] : nullptr;
}

// Connect is not in this list: it depends on a loaded project, not on the connection.
void CDlgFtpUpload::EnableFtpCommands(BOOL on) {
  for (UINT id : {kIdUpload, kIdRename, kIdMakeDirectory, kIdDelete, kIdRefresh, kIdDisconnect})
    GetDlgItem(id)->EnableWindow(on);
  m_remote.EnableWindow(on);
  m_folders.EnableWindow(on);
}

void CDlgFtpUpload::SetStatus(const CString& text) {
  if (m_status.m_hWnd) m_status.SetPaneText(0, text);
}

void CDlgFtpUpload::OnConnect() {
  CDlgUrlManager profiles(m_settings.ProfileFile(), this);
  if (profiles.DoModal() != IDOK) return;
  ConnectProfile(profiles.Result());
}

// Open can fail in two ways. Without a connection the commands go off and the error is shown; with
// the connection still up, the commands stay usable and the folder the browser did list is shown,
// followed by a warning. TRUE is returned only when Open fully succeeded.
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
  // A folder of the chain that cannot be listed has told so itself.
  if (FillFolderChain() && !opened) MessageBox(error, nullptr, MB_OK | MB_ICONWARNING);
  return opened;
}

// m_currentFolder is a handle into the combo's tree, and the remote rows hold indexes into
// m_records, so all of them are cleared together. ListFolder also calls this when it finds the
// connection gone, so its callers must check IsOpen before using a tree handle again.
void CDlgFtpUpload::OnDisconnect() {
  m_browser.Close();
  m_records.clear();
  m_remote.DeleteAllItems();
  m_folders.DeleteAllItems();
  m_folders.SetText(L"");
  m_currentFolder = nullptr;
  EnableFtpCommands(FALSE);
  SetStatus(L"Ready");
  if (m_status.m_hWnd) m_status.SetPaneText(1, L"");
  SetDlgItemText(kIdRemoteInfo, L"");
  // The control that had the focus may just have been disabled, which would leave the keyboard
  // without a target.
  GotoDlgCtrl(GetDlgItem(kIdConnect));
}

HTREEITEM CDlgFtpUpload::AddFolderItem(HTREEITEM parent, const CString& name) {
  const int closed = RemoteIconOf(name, TRUE);
  return m_folders.InsertItem(name, closed, closed, parent);
}

// Rebuilds the combo from the root down to the folder the browser has listed, listing each level
// on the way. For the chain "/", "www", "app" it lists /, /www and /www/app, and the last one
// stays current. Element 0 is the root added by hand, so the loop starts at 1. It stops at the
// first level that cannot be listed.
BOOL CDlgFtpUpload::FillFolderChain() {
  // Taken before the loop, because each ListFolder below moves the browser to another folder.
  const CString listed = m_browser.ListedFolder();
  std::vector<CString> chain;
  VqSplitStartFolder(listed, chain);
  m_folders.DeleteAllItems();
  m_currentFolder = nullptr;
  HTREEITEM item = AddFolderItem(TVI_ROOT, L"/");
  if (!ListFolder(item, TRUE)) return FALSE;
  m_folders.SelectItem(item);
  for (size_t i = 1; i < chain.size(); ++i) {
    HTREEITEM child = m_folders.FindChild(item, chain[i]);
    // A server may leave a folder out of its parent's listing although it can be entered, so a
    // missing link of the chain is added here.
    if (!child) child = AddFolderItem(item, chain[i]);
    m_folders.Expand(item, TVE_EXPAND);
    if (!ListFolder(child, TRUE)) return FALSE;
    m_folders.SelectItem(child);
    item = child;
  }
  return TRUE;
}

// The shown listing changes only after the server has answered. On a failure the rows, m_records
// and m_currentFolder stay as they were, except on a lost connection, where OnDisconnect has
// emptied everything. The user has been told of the failure before FALSE is returned, so callers
// need no message of their own.
BOOL CDlgFtpUpload::ListFolder(HTREEITEM folder, BOOL clearChildren) {
  if (!folder) return FALSE;
  CString error;
  std::vector<Qz_FtpListRecord> records;
  const CString path = m_folders.GetItemPath(folder);
  if (!m_browser.ListFolder(path, records, error)) {
    if (!m_browser.IsOpen()) {
      OnDisconnect();
      MessageBox(L"FTP status: Connection has been closed.", nullptr, MB_OK | MB_ICONWARNING);
    } else if (m_browser.TimedOut()) {
      MessageBox(L"The request has timed out.", nullptr, MB_OK | MB_ICONWARNING);
    } else {
      MessageBox(L"The folder '" + path + L"' cannot be listed.\n\n" + error, nullptr, MB_OK | MB_ICONWARNING);
    }
    return FALSE;
  }
  // The deleted children may include m_currentFolder itself, as when ".." leads up to its parent.
  // That handle is replaced below before anything uses it again.
  if (clearChildren)
    while (HTREEITEM child = m_folders.GetChildItem(folder)) m_folders.DeleteItem(child);
  // Taken before the loop, since the first node added would change the answer. Subfolders go only
  // into a folder without children, so one kept with clearChildren FALSE gets no duplicates, while
  // one opened for the first time is filled.
  const BOOL hadChildren = m_folders.ItemHasChildren(folder);
  for (const Qz_FtpListRecord& r : records)
    if (r.directory && !hadChildren && VqIsPlainRemoteName(r.name)) AddFolderItem(folder, r.name);
  // The records must be in place before ShowRecords, whose rows store indexes into them and whose
  // sorting reads them.
  m_records = records;
  m_currentFolder = folder;
  ShowRecords();
  SetStatus(L"Current Directory : '" + path + L"'");
  if (m_status.m_hWnd) m_status.SetPaneText(1, L"Host : " + m_profile.host);
  if (!m_browser.UnreadableLines().empty()) {
    // Entries of lines that cannot be read are left out, never guessed.
    CString lines;
    const std::vector<CString>& unread = m_browser.UnreadableLines();
    // At most ten lines are quoted: of 13 unreadable ones, ten are shown, followed by "(3 more)".
    for (size_t i = 0; i < unread.size() && i < 10; ++i) lines += L"\n" + unread[i];
    if (unread.size() > 10) lines.AppendFormat(L"\n(%d more)", (int)(unread.size() - 10));
    MessageBox(L"These lines of the listing of '" + path + L"' cannot be read; their entries are not shown:\n" + lines,
               nullptr, MB_OK | MB_ICONWARNING);
  }
  return TRUE;
}

void CDlgFtpUpload::ShowRecords() {
  // The rows' own changes while they are made tell nothing of a selection.
  m_listing = TRUE;
  m_remote.DeleteAllItems();
  int row = 0;
  // The root has no folder above it, so it gets no ".." row.
  if (m_browser.ListedFolder() != L"/") {
    m_remote.InsertItem(row, L"..", RemoteIconOf(L"..", TRUE));
    m_remote.SetItemText(row, 2, L"Folder");
    // -1 marks the ".." row, which has no record. RowIsFolder tests for it, and as an unsigned
    // index it lies beyond every record, which CompareRows relies on.
    m_remote.SetItemData(row++, (DWORD_PTR)-1);
  }
  for (size_t i = 0; i < m_records.size(); ++i) {
    const Qz_FtpListRecord& r = m_records[i];
    m_remote.InsertItem(row, r.name, RemoteIconOf(r.name, r.directory));
    m_remote.SetItemText(row, 1, r.directory ? CString() : VqFormatSizeKB(r.size));
    m_remote.SetItemText(row, 2, VqRemoteTypeName(r));
    m_remote.SetItemText(row, 3, VqFormatListDate(r.modified));
    // Rows move when sorted, so each keeps the index of its record instead of relying on its
    // position.
    m_remote.SetItemData(row++, (DWORD_PTR)i);
  }
  // A negative column keeps the one sorted by last, so the order survives a refresh or a change of
  // folder.
  SortRemoteList(-1);
  m_listing = FALSE;
}

// The system's small icon of a name by its attributes alone (nothing is
// read from disk); every folder gets the first folder icon asked for.
int CDlgFtpUpload::RemoteIconOf(const CString& name, BOOL folder) {
  if (folder && m_folderIcon >= 0) return m_folderIcon;
  SHFILEINFOW info = {};
  const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  if (!::SHGetFileInfoW(name, attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    return 0;
  if (folder) m_folderIcon = info.iIcon;
  return info.iIcon;
}

// SortItems passes the item data of two rows, not their row numbers. Values beyond m_records, such
// as the -1 of "..", are compared as a made-up folder record named "..". The lambda returns a
// reference to that local record, so it must live until the comparison is done.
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
  // A second click on the same column reverses the order; another column starts ascending. This
  // must run before SortRemoteList, which overwrites m_sortColumn.
  m_sortAscending = column == m_sortColumn ? !m_sortAscending : TRUE;
  SortRemoteList(column);
  *result = 0;
}

void CDlgFtpUpload::OnRemoteItemChanged(NMHDR* nm, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(nm);
  SetDlgItemText(kIdRemoteInfo, L"");
  // lParam is the row's item data. The ".." row (-1) and a folder still being named (-2) are
  // negative, so for them the info line stays blank.
  if (m_listing || change->iItem < 0 || change->lParam < 0 || (size_t)change->lParam >= m_records.size()) return;
  const Qz_FtpListRecord& r = m_records[(size_t)change->lParam];
  SetDlgItemText(kIdRemoteInfo, VqRemoteInfoLine(r.size, r.modified));
}

void CDlgFtpUpload::OnRemoteRClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint at;
  ::GetCursorPos(&at);
  ShowRemoteMenu(at);
}

// TrackPopupMenu sends the chosen command to this dialog, so menu items arrive at the same
// handlers as the message map's buttons and ranges. The popup belongs to the loaded menu, which is
// destroyed only after tracking ends.
BOOL CDlgFtpUpload::ShowRemoteMenu(CPoint screen) {
  if (!m_browser.IsOpen()) return FALSE;
  CMenu menu;
  if (!menu.LoadMenu(kIdRemoteMenu)) return FALSE;
  CMenu* popup = menu.GetSubMenu(0);
  const BOOL shown = popup && popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
  return shown;
}

void CDlgFtpUpload::OnViewStyle(UINT id) {
  // Indexed by distance from kIdViewSmallIcons: the first id gives small icons, the fourth the
  // report view with its columns.
  const DWORD views[] = {LVS_SMALLICON, LVS_ICON, LVS_LIST, LVS_REPORT};
  m_remote.ModifyStyle(LVS_TYPEMASK, views[id - kIdViewSmallIcons]);
}

// The first id stands for column 0, the name. Unlike a click on a header, this keeps the current
// sort direction.
void CDlgFtpUpload::OnArrangeBy(UINT id) { SortRemoteList((int)(id - kIdArrangeByName)); }

int CDlgFtpUpload::SelectedRemoteRow() const { return m_remote.GetNextItem(-1, LVNI_SELECTED); }

CString CDlgFtpUpload::RowName(int row) const { return row < 0 ? CString() : m_remote.GetItemText(row, 0); }

// ".." counts as a folder so that it can be opened by a double click. A row still being named
// carries -2, matches no record and gives FALSE.
BOOL CDlgFtpUpload::RowIsFolder(int row) const {
  if (row < 0) return FALSE;
  DWORD_PTR data = m_remote.GetItemData(row);
  if (data == (DWORD_PTR)-1) return TRUE;
  return data < m_records.size() && m_records[data].directory;
}

// Subfolder nodes are rebuilt from the new listing too, so folders created or deleted meanwhile
// show up in the combo.
void CDlgFtpUpload::OnRefresh() {
  if (m_browser.IsOpen() && m_currentFolder) ListFolder(m_currentFolder, TRUE);
}

// A folder chosen in the combo: listed, or the one listed before chosen and
// shown again (a lost connection has emptied the combo by then).
void CDlgFtpUpload::OnFolderChosen() {
  HTREEITEM chosen = m_folders.GetSelectedItem();
  if (!chosen || !m_browser.IsOpen()) return;
  // FALSE keeps the nodes already under the chosen folder, so deeper levels opened earlier stay in
  // the combo.
  if (!ListFolder(chosen, FALSE)) {
    if (!m_browser.IsOpen() || !m_currentFolder) return;
    chosen = m_currentFolder;
    m_folders.SelectTreeItem(chosen);
  }
  m_folders.SetText(m_folders.GetItemPath(chosen));
  SetStatus(L"Current Directory : '" + m_folders.GetItemPath(chosen) + L"'");
}

// The drop-down cancelled: the folder listed stays the one chosen in its
// tree, wherever the keys had moved the selection.
void CDlgFtpUpload::OnFolderCancelled() {
  if (m_currentFolder) m_folders.SelectTreeItem(m_currentFolder);
}

// Finds the combo node that matches the row, because listing works on nodes: ".." takes the
// current node's parent, other names are looked up among its children. Rows that are not folders
// are ignored.
void CDlgFtpUpload::OnRemoteDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  const int row = SelectedRemoteRow();
  if (!RowIsFolder(row) || !m_currentFolder) return;
  const CString name = RowName(row);
  HTREEITEM target = nullptr;
  if (name == L"..") {
    target = m_folders.GetParentItem(m_currentFolder);
  } else if (VqIsPlainRemoteName(name)) {
    for (HTREEITEM child = m_folders.GetChildItem(m_currentFolder); child && !target;
         child = m_folders.GetNextSiblingItem(child))
      if (m_folders.GetItemText(child) == name) target = child;
    // ListFolder adds no nodes to a folder that kept its old children, so a folder shown in the
    // list may have no node yet.
    if (!target) target = AddFolderItem(m_currentFolder, name);
  }
  if (!target) return;
  m_folders.Expand(m_currentFolder, TVE_EXPAND);
  // Selected only once listed, so after a failure the combo does not move to a folder whose
  // contents are not shown.
  if (ListFolder(target, TRUE)) m_folders.SelectItem(target);
}

// Only a provisional row is made here; the server is asked when the label edit ends. The item data
// -2 keeps the row apart from both the records and "..".
void CDlgFtpUpload::OnMakeDirectory() {
  if (!m_browser.IsOpen()) return;
  const int row = m_remote.InsertItem(0, L"New Folder", RemoteIconOf(L"New Folder", TRUE));
  m_remote.SetItemText(row, 2, L"Folder");
  m_remote.SetItemData(row, (DWORD_PTR)-2);
  m_remote.EnsureVisible(row, FALSE);
  m_remote.SetFocus();
  // Must be set before editing starts, because OnRemoteEndLabelEdit uses it to choose between
  // creating and renaming.
  m_newFolderRow = TRUE;
  m_remote.EditLabel(row);
}

void CDlgFtpUpload::OnRename() {
  const int row = SelectedRemoteRow();
  if (row < 0 || !VqIsPlainRemoteName(RowName(row))) return;
  // Kept because the end of the edit reports only the new text, while the server needs both names.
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

// pszText is null when the edit was cancelled, and then nothing is sent. The result 0 makes the
// list reject the typed label, and the refresh shows what the server really holds; this also
// removes the provisional row of a new folder that was not created.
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
  // The row numbers stay valid through the whole deletion, because the list is not refreshed until
  // the end.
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
  CString failed;
  for (int row : rows) {
    CString why;
    // A failure does not stop the remaining rows. DeleteFolder can give its own reason in why; for
    // a file that string stays empty, so the joined remote path is reported instead.
    if (RowIsFolder(row) ? m_browser.DeleteFolder(RowName(row), 32, &why) : m_browser.DeleteFile(RowName(row)))
      continue;
    failed += L"\r\n" + (why.IsEmpty() ? VqJoinRemotePath(m_browser.ListedFolder(), RowName(row)) : why);
  }
  if (!failed.IsEmpty()) MessageBox(L"These could not be deleted:" + failed, nullptr, MB_OK | MB_ICONWARNING);
  OnRefresh();
}

void CDlgFtpUpload::OnProjectSelChanged(NMHDR* nm, LRESULT* result) {
  *result = 0;
  const NMTREEVIEWW* change = reinterpret_cast<NMTREEVIEWW*>(nm);
  // "->" while connected: for the item newly selected, or while any item is.
  GetDlgItem(kIdUpload)->EnableWindow(m_browser.IsOpen() &&
                                      (change->itemNew.hItem || m_tree.GetSelectedCount() > 0));
  // The notification has no new item when a selection is only taken away; the item still selected
  // is then described.
  HTREEITEM h = change->itemNew.hItem ? change->itemNew.hItem : m_tree.GetSelectedItem();
  SetDlgItemText(kIdProjectInfo, L"");
  if (!h) return;
  const DWORD_PTR index = m_tree.GetItemData(h);
  if (index >= m_contents.Items().size()) return;
  const VqProjectItem& item = m_contents.Items()[index];
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Items without a local file, and files whose attributes cannot be read, leave the info line
  // empty.
  if (item.localPath.IsEmpty() || !::GetFileAttributesExW(item.localPath, GetFileExInfoStandard, &data)) return;
  // The size comes in two 32-bit halves: a high part of 1 with a low part of 0 means 4294967296
  // bytes.
  const LONGLONG size = ((LONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  FILETIME local;
  SYSTEMTIME st;
  DATE d = 0;
  ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  ::FileTimeToSystemTime(&local, &st);
  ::SystemTimeToVariantTime(&st, &d);
  CString kb = VqFormatSizeKB(size);
  // Cuts the three-character unit off the end, as the format below writes its own "KB": "12 KB"
  // becomes "12" and is shown as "12KB".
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

// The tree allows several selected nodes; their item data are indexes into m_contents, which
// VqCollectSelection turns into the items to send.
std::vector<int> CDlgFtpUpload::CollectSelection() const {
  std::vector<int> selected;
  for (HTREEITEM h = m_tree.GetFirstSelectedItem(); h; h = m_tree.GetNextSelectedItem(h))
    selected.push_back((int)m_tree.GetItemData(h));
  return VqCollectSelection(m_contents, selected);
}

// Each step can end the upload before anything is sent: no connection, nothing to send, a group
// without a prescribed folder, a cancelled URL editor or a cancelled confirmation. The URL editor
// runs before the confirmation so that the summary can show the corrected URLs.
void CDlgFtpUpload::OnUpload() {
  if (!m_browser.IsOpen()) return;
  const std::vector<int> collected = CollectSelection();
  std::vector<VqUploadEntry> entries;
  VqBuildUploadEntries(m_contents, collected, entries);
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
  CDlgUploadPath confirm(VqBuildUploadSummary(m_settings.projectName, m_contents, collected,
                                              m_browser.ListedFolder(), edited ? &corrected : nullptr,
                                              prescribed ? &m_prescribed : nullptr),
                         this);
  if (confirm.DoModal() != IDOK) {
    // From the editor on, a temporary copy of the Start XML may exist, so each way out has to
    // delete it: this one and the one after the run.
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
  // Runs to the end before returning, over the session the browser also uses. The folder now
  // listed is passed along as the place the upload starts from.
  const int done = run.Run(m_profile, entries, m_browser.ListedFolder(), options, info);
  if (!run.Progress().empty()) SetDlgItemText(kIdRemoteInfo, run.Progress().back());
  // Deleted only after the run, since the Start XML entry may be read from this copy.
  if (!copyPath.IsEmpty()) ::DeleteFileW(copyPath);
  if (done) MessageBox(L"Upload success", nullptr, MB_OK | MB_ICONINFORMATION);
  else MessageBox(run.FailureText(), nullptr, MB_OK | MB_ICONERROR);
  // The files are in place, but their history could not be kept.
  if (done && !run.FailureText().IsEmpty()) MessageBox(run.FailureText(), nullptr, MB_OK | MB_ICONWARNING);
  // Lists the folder after a failed run too, as some files may have arrived before it stopped.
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
  // Without the Start XML there is nothing to edit: the upload goes on with copyPath empty and
  // edited FALSE, and OnUpload then passes no corrections to the summary.
  if (!hasStartXml) return TRUE;
  Qz_XmlDOM copy;
  CString error;
  if (!NxdLoadXmlFile(m_settings.startXmlPath, copy, error)) {
    MessageBox(error, nullptr, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  // The URLs are corrected in the loaded document before the editor gets it, so the user starts
  // from corrected values; the file on disk is not touched by this.
  NxdCorrectStartXmlUrls(copy, m_settings.startXmlPath);
  CDlgEditStartXml editor(m_settings.programFolder, m_settings.startXmlPath, this);
  editor.SetCopy(copy);
  editor.SetProjectName(m_settings.projectName);
  if (editor.DoModal() != IDOK) return FALSE;
  copyPath = editor.CopyPath();
  // The copy has a file name of its own, so the project's name is passed separately:
  // C:\proj\start.xml gives start.xml. Without a backslash ReverseFind returns -1 and the whole
  // path is used.
  const CString name = m_settings.startXmlPath.Mid(m_settings.startXmlPath.ReverseFind(L'\\') + 1);
  corrected = editor.CorrectedUrls();
  edited = TRUE;
  VqApplyCorrections(entries, copyPath, name, corrected);
  return TRUE;
}

void CDlgFtpUpload::OnShowUploadHistory() {
  // The runs of other copies of the tool since the file was read are shown too.
  if (!m_history.HasUnsaved() && !m_history.Load()) TellUnreadHistory();
  CDlgUploadHistory history(m_history, m_settings.ProfileFile(), this);
  history.DoModal();
}

void CDlgFtpUpload::OnOpenProject() {
  vqdeploy::CDlgProjectOpen chooser(m_settings.programFolder, this);
  if (chooser.DoModal() != IDOK) return;
  m_settings.startXmlPath = chooser.StartXmlPath();
  m_settings.projectName = chooser.ProjectName();
  // This title stays if the project cannot be loaded; otherwise BuildProjectTree sets its own.
  // Path and name must be stored before that call, which reads both.
  SetWindowText(L"VqDeploy - " + m_settings.projectName);
  BuildProjectTree();
}
