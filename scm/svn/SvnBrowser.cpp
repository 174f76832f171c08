// The Subversion repository browser, the adaptor's RunClient and the Import
// dialog's URL picker.
#include "SvnBrowser.h"
#include "SvnAdaptor.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

namespace {

// InitDialog posts this message to itself and OnLoad answers it.
constexpr UINT WM_SVN_LOAD = WM_APP + 1;

// Ties a toolbar button to its picture, an index into the IDB_SVN_BUTTONS strip, and to its
// tooltip.
struct IconButton {
  int id;
  int image;
  const wchar_t* tip;
};
// The count of 8 is repeated in the loop of InitDialog, which pairs entry i with m_buttons[i]. The
// image indexes skip 6, so they cannot be replaced by the position in the table.
const IconButton kButtons[8] = {
    {IDC_SVN_GET_LAST_VERSION, 0, L"Get Last Version"}, {IDC_SVN_CHECK_OUT, 1, L"Check Out"},
    {IDC_SVN_CHECK_IN, 2, L"Check In"},                 {IDC_SVN_UNDO_CHECK_OUT, 3, L"Undo Check Out"},
    {IDC_SVN_ADD, 4, L"Add to Source Control"},         {IDC_SVN_REMOVE, 5, L"Remove From Source Control"},
    {IDC_SVN_SHOW_HISTORY, 7, L"Show Hitory"},          {IDC_SVN_SHOW_DIFFERENCE, 8, L"Show Difference"},
};

struct MenuText {
  UINT id;
  const wchar_t* text;
};
// OnContextMenu looks up its texts here; a command without an entry would be left out of the menu
// without notice.
const MenuText kMenuTexts[] = {
    {ID_SVN_SET_WORKING_FOLDER, L"Set Working Folder"}, {ID_SVN_MENU_GET_LAST_VERSION, L"Get Last Version"},
    {ID_SVN_CREATE_FOLDER, L"Create Folder"},           {ID_SVN_DELETE_FOLDER, L"Delete Folder"},
    {ID_SVN_MENU_CHECK_OUT, L"Check Out"},              {ID_SVN_MENU_CHECK_IN, L"Check In"},
    {ID_SVN_MENU_UNDO_CHECK_OUT, L"Undo CheckOut"},     {ID_SVN_MENU_ADD, L"Add to SourceControl"},
    {ID_SVN_MENU_REMOVE, L"Remove from SourceControl"}, {ID_SVN_MENU_SHOW_HISTORY, L"Show History"},
    {ID_SVN_MENU_SHOW_DIFFERENCE, L"Show Difference"},
};

const wchar_t kNoWorkingFolder[] = L"Specify an Working Folder.";

// The adaptor works with the browser's credentials until the scope ends.
class CLentCredentials {
 public:
  // Saves the adaptor's three values before replacing them. The adaptor's operations use its own
  // Current values, so without this they would run with credentials other than those the browser
  // is connected with.
  CLentCredentials(const CString& user, const CString& password, const CString& repository) {
    if (!g_pSvnAdaptor) return;
    m_user = g_pSvnAdaptor->CurrentUser;
    m_password = g_pSvnAdaptor->CurrentPassword;
    m_repository = g_pSvnAdaptor->CurrentRepository;
    g_pSvnAdaptor->CurrentUser = user;
    g_pSvnAdaptor->CurrentPassword = password;
    g_pSvnAdaptor->CurrentRepository = repository;
  }
  ~CLentCredentials() { PutBack(); }
  CLentCredentials(const CLentCredentials&) = delete;
  CLentCredentials& operator=(const CLentCredentials&) = delete;
  // Can be called before the scope ends, for example ahead of a message box. The flag makes the
  // destructor's later call do nothing, so values set in the meantime are not overwritten.
  void PutBack() {
    if (!g_pSvnAdaptor || m_bPutBack) return;
    g_pSvnAdaptor->CurrentUser = m_user;
    g_pSvnAdaptor->CurrentPassword = m_password;
    g_pSvnAdaptor->CurrentRepository = m_repository;
    m_bPutBack = TRUE;
  }

 private:
  CString m_user, m_password, m_repository;
  BOOL m_bPutBack = FALSE;
};

// The comparison with 1 matters: kSvnNoAnswer is -1 and would otherwise pass as versioned.
BOOL IsVersioned(LPCWSTR path) { return g_pSvnAdaptor && g_pSvnAdaptor->IsInSourceControl(path, nullptr) == 1; }

}  // namespace

// Buttons and menu items have separate ids but share their handlers, so a command behaves the same
// from both.
BEGIN_MESSAGE_MAP(CDlgSVN, CSvnDialog)
  ON_MESSAGE(WM_SVN_LOAD, &CDlgSVN::OnLoad)
  ON_BN_CLICKED(IDC_SVN_CONNECT, &CDlgSVN::OnConnect)
  ON_BN_CLICKED(IDC_SVN_PICK, &CDlgSVN::OnPick)
  ON_BN_CLICKED(IDC_SVN_CLOSE, &CDlgSVN::OnCancel)
  ON_BN_CLICKED(IDC_SVN_GET_LAST_VERSION, &CDlgSVN::OnGetLastVersion)
  ON_BN_CLICKED(IDC_SVN_CHECK_OUT, &CDlgSVN::OnCheckOut)
  ON_BN_CLICKED(IDC_SVN_CHECK_IN, &CDlgSVN::OnCheckIn)
  ON_BN_CLICKED(IDC_SVN_UNDO_CHECK_OUT, &CDlgSVN::OnUndoCheckOut)
  ON_BN_CLICKED(IDC_SVN_ADD, &CDlgSVN::OnAdd)
  ON_BN_CLICKED(IDC_SVN_REMOVE, &CDlgSVN::OnRemove)
  ON_BN_CLICKED(IDC_SVN_SHOW_HISTORY, &CDlgSVN::OnShowHistory)
  ON_BN_CLICKED(IDC_SVN_SHOW_DIFFERENCE, &CDlgSVN::OnShowDifference)
  ON_COMMAND(ID_SVN_MENU_GET_LAST_VERSION, &CDlgSVN::OnGetLastVersion)
  ON_COMMAND(ID_SVN_MENU_CHECK_OUT, &CDlgSVN::OnCheckOut)
  ON_COMMAND(ID_SVN_MENU_CHECK_IN, &CDlgSVN::OnCheckIn)
  ON_COMMAND(ID_SVN_MENU_UNDO_CHECK_OUT, &CDlgSVN::OnUndoCheckOut)
  ON_COMMAND(ID_SVN_MENU_ADD, &CDlgSVN::OnAdd)
  ON_COMMAND(ID_SVN_MENU_REMOVE, &CDlgSVN::OnRemove)
  ON_COMMAND(ID_SVN_MENU_SHOW_HISTORY, &CDlgSVN::OnShowHistory)
  ON_COMMAND(ID_SVN_MENU_SHOW_DIFFERENCE, &CDlgSVN::OnShowDifference)
  ON_COMMAND(ID_SVN_SET_WORKING_FOLDER, &CDlgSVN::OnSetWorkingFolder)
  ON_COMMAND(ID_SVN_CREATE_FOLDER, &CDlgSVN::OnCreateFolder)
  ON_COMMAND(ID_SVN_DELETE_FOLDER, &CDlgSVN::OnDeleteFolder)
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_SVN_TREE, &CDlgSVN::OnTreeSelChanged)
  ON_NOTIFY(NM_SETFOCUS, IDC_SVN_TREE, &CDlgSVN::OnTreeSetFocus)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDlgSVN::CDlgSVN() : CSvnDialog(IDD_SVN_BROWSER) {}

// For the commands the browser runs itself, with its own connection. Operations that go through
// the adaptor get these credentials from CLentCredentials instead.
SvnTool CDlgSVN::BrowserTool() const {
  SvnTool svn;
  svn.exe = SvnExe;
  svn.user = BrowserUser;
  svn.password = BrowserPassword;
  return svn;
}

void CDlgSVN::InitDialog() {
  m_tree.SubclassDlgItem(IDC_SVN_TREE, this);
  m_files.SubclassDlgItem(IDC_SVN_FILES, this);
  m_connect.SubclassDlgItem(IDC_SVN_CONNECT, this);
  m_buttonImages.Create(IDB_SVN_BUTTONS, 16, 1, RGB(192, 192, 192));
  m_images.Create(IDB_SVN_IMAGES, 16, 1, RGB(255, 0, 0));
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  m_files.SetImageList(&m_images, LVSIL_SMALL);
  // ExtractIcon creates a new icon that the caller owns, so it is destroyed here once the button
  // has been given it.
  for (int i = 0; i < 8; ++i) {
    m_buttons[i].SubclassDlgItem(kButtons[i].id, this);
    HICON icon = m_buttonImages.ExtractIcon(kButtons[i].image);
    m_buttons[i].SetIcon(CSize(16, 16), icon);
    if (icon) DestroyIcon(icon);
    m_buttons[i].SetTooltipText(kButtons[i].tip);
    m_buttons[i].EnableToolTips(TRUE);
  }
  m_files.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_files.InsertColumn(0, L"File Name", LVCFMT_LEFT, 200);
  m_files.InsertColumn(1, L"User", LVCFMT_LEFT, 100);
  m_files.InsertColumn(2, L"Status", LVCFMT_LEFT, 100);
  m_files.InsertColumn(3, L"Date", LVCFMT_LEFT, 150);
  // There is no connection and no working folder yet; SetWorkingFolder enables the buttons once a
  // listing is shown.
  EnableButtons(FALSE);
  // As a URL picker the dialog offers Pick and Cancel, and the file commands are hidden.
  if (SelectMode) {
    GetDlgItem(IDC_SVN_PICK)->ShowWindow(SW_SHOW);
    SetDlgItemText(IDC_SVN_CLOSE, L"Cancel");
    for (const IconButton& b : kButtons) GetDlgItem(b.id)->ShowWindow(SW_HIDE);
  }
  // The anchors are fractions of the dialog's size: the tree takes the left 35 percent of the
  // upper 75 percent, the file list the rest of that height, and the output box the lowest
  // quarter.
  SetResize(IDC_SVN_TOOLBAR, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVN_URL, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVN_CLOSE, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_SVN_PICK, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_SVN_WORKING_FOLDER, TkAnchor(0.35, 0), TkAnchor::TopRight);
  SetResize(IDC_SVN_TREE, TkAnchor::TopLeft, TkAnchor(0.35, 0.75));
  SetResize(IDC_SVN_FILES, TkAnchor(0.35, 0), TkAnchor(1, 0.75));
  SetResize(IDC_SVN_OUTPUT, TkAnchor(0, 0.75), TkAnchor::BottomRight);
  // The first connection waits until the browser is shown.
  PostMessage(WM_SVN_LOAD);
}

LRESULT CDlgSVN::OnLoad(WPARAM, LPARAM) {
  // A failed first connection is not reported. With a credential or the URL missing,
  // TestConnection returns before it runs svn, and the browser just opens empty.
  CString ignored;
  ConnectAndLoad(&ignored);
  return 0;
}

void CDlgSVN::OnOK() {}  // Enter in the tree or a box does not close the browser

// OnOK is empty, so the dialog is ended directly with IDOK here. PickUrl waits for that result and
// then reads SelectedUrl.
void CDlgSVN::OnPick() { EndDialog(IDOK); }

BOOL CDlgSVN::PreTranslateMessage(MSG* message) {
  // Enter in the URL box is caught before the dialog's own key handling can turn it into the OK
  // command, which does nothing here.
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && GetDlgItem(IDC_SVN_URL) &&
      message->hwnd == GetDlgItem(IDC_SVN_URL)->GetSafeHwnd()) {
    EnterUrl();
    return TRUE;
  }
  return CSvnDialog::PreTranslateMessage(message);
}

void CDlgSVN::EnableButtons(BOOL on) {
  for (const IconButton& b : kButtons) {
    // Getting the latest version works without a working folder, since it can check out into a new
    // one. The other commands need local files.
    BOOL enable = b.id == IDC_SVN_GET_LAST_VERSION ? on : on && !WorkingFolder.IsEmpty();
    if (CWnd* button = GetDlgItem(b.id)) button->EnableWindow(enable);
  }
}

void CDlgSVN::ShowOutput(const CString& text) {
  CString shown = text;
  // Two steps, so that mixed line ends come out alike: "a\r\nb\nc" first becomes "a\nb\nc" and
  // then "a\r\nb\r\nc". Replacing "\n" alone would turn "\r\n" into "\r\r\n".
  shown.Replace(L"\r\n", L"\n");
  shown.Replace(L"\n", L"\r\n");
  SetDlgItemText(IDC_SVN_OUTPUT, shown);
}

// ---------------------------------------------------------------------------
// The tree and the file list

CString CDlgSVN::TreeItemUrl(HTREEITEM item) const {
  // Walks from the item up to the root, putting each name in front. For "src" below "trunk" it
  // builds "src", "trunk/src" and then the root's text, which is the whole repository URL, before
  // them. A null item gives an empty string.
  CString url;
  for (; item; item = m_tree.GetParentItem(item))
    url = url.IsEmpty() ? m_tree.GetItemText(item) : m_tree.GetItemText(item) + L"/" + url;
  return url;
}

BOOL CDlgSVN::ListUrl(LPCWSTR url, CStringArray* lines) {
  SvnTool svn = BrowserTool();
  CString output;
  // Output that begins with svn's error mark is a failure even if the run succeeded. lines is left
  // untouched then, so callers can keep what they show.
  if (!RunSvn(svn, svncmd::List(svn, url), &output) || output.Find(kSvnErrorMark) == 0) return FALSE;
  SvnSplitText(output, lines, L"\r\n", 1);
  return TRUE;
}

int CDlgSVN::ConnectAndLoad(CString* error) {
  // The connection is tested before the tree is touched, so a failure leaves the former repository
  // on display. After a passed test the answer is 1, even if the listing that follows fails.
  if (!TestConnection(BrowserUser, BrowserPassword, BrowserRepository, error)) return 0;
  CStringArray lines;
  if (ListUrl(BrowserRepository, &lines)) LoadRoot(lines);
  return 1;
}

void CDlgSVN::LoadRoot(const CStringArray& lines) {
  // Selecting the root below raises OnTreeSelChanged, which would list the same URL again; the
  // flag stops it after it has noted the current item.
  m_bLoading = TRUE;
  m_tree.DeleteAllItems();
  m_files.DeleteAllItems();
  RootItem = m_tree.InsertItem(BrowserRepository, 1, 1, TVI_ROOT, TVI_SORT);
  CurrentItem = RootItem;
  // This has to come before ShowFiles: it sets SelectedUrl, which WorkingFolderOf reads to find
  // the registry key.
  ExpandWithListing(RootItem, lines);
  m_tree.SelectItem(RootItem);
  ShowFiles(RootItem, lines);
  m_bLoading = FALSE;
}

// Matches the children to the listing instead of rebuilding them, so that folders which still
// exist keep their own subtrees. With children A and B and a listing of B and C, A is deleted, B
// stays and C is inserted. Names are compared without regard to case.
void CDlgSVN::ExpandWithListing(HTREEITEM item, const CStringArray& lines) {
  CStringArray folders;
  SvnListingEntries(lines, &folders, nullptr);
  for (HTREEITEM child = m_tree.GetChildItem(item); child;) {
    // The next sibling is fetched first, because a deleted item can no longer be asked for it.
    HTREEITEM next = m_tree.GetNextSiblingItem(child);
    CString name = m_tree.GetItemText(child);
    BOOL named = FALSE;
    for (INT_PTR i = 0; i < folders.GetSize() && !named; ++i) named = folders[i].CompareNoCase(name) == 0;
    if (!named) m_tree.DeleteItem(child);
    child = next;
  }
  for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
    BOOL present = FALSE;
    for (HTREEITEM child = m_tree.GetChildItem(item); child && !present; child = m_tree.GetNextSiblingItem(child))
      present = m_tree.GetItemText(child).CompareNoCase(folders[i]) == 0;
    if (!present) m_tree.InsertItem(folders[i], 0, 0, item, TVI_SORT);
  }
  m_tree.Expand(item, TVE_EXPAND);
  SelectedUrl = TreeItemUrl(item);
  SetDlgItemText(IDC_SVN_URL, SelectedUrl);
}

void CDlgSVN::ShowFiles(HTREEITEM item, const CStringArray& lines) {
  // The working folder is settled before the files are listed, since each row's local path is
  // built from it.
  CString folder = WorkingFolderOf(item);
  folder.Replace(L'/', L'\\');
  SetWorkingFolder(folder);
  m_files.DeleteAllItems();
  CStringArray files;
  SvnListingEntries(lines, nullptr, &files);
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    SvnInfoRecord info;
    CString status;
    BOOL known = FALSE;
    if (!WorkingFolder.IsEmpty() && g_pSvnAdaptor) {
      CString path = WorkingFolder + L"\\" + files[i];
      // The user, status and date come from the local copy, at the cost of up to two svn runs per
      // file. Without a working folder, or for a file that is not versioned there, the row shows
      // just the name.
      known = g_pSvnAdaptor->GetInfo(path, &info) == 1;
      if (known) status = SvnStatusText(g_pSvnAdaptor->GetStatusCode(path));
    }
    // Image 3 marks a file with a lock owner and 2 any other file; the tree uses 0 for folders and
    // 1 for the root.
    int row = m_files.InsertItem(m_files.GetItemCount(), files[i], known && !info.LockOwner.IsEmpty() ? 3 : 2);
    if (!known) continue;
    m_files.SetItemText(row, 1, info.LockOwner);
    m_files.SetItemText(row, 2, status);
    // The first 19 characters hold the form YYYY-MM-DD hh:mm:ss; what svn prints after it, such as
    // the time zone, is cut off.
    m_files.SetItemText(row, 3, info.ContentModifiedDate.Left(19));
  }
}

void CDlgSVN::Refresh(HTREEITEM item) {
  CStringArray lines;
  // If the listing fails, the rows on display stay. The tree is not changed here, only the file
  // list and the working folder.
  if (item && ListUrl(TreeItemUrl(item), &lines)) ShowFiles(item, lines);
}

void CDlgSVN::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
  // Noted before the early return, so that it also follows selections made while LoadRoot runs.
  // The item is null when nothing is selected.
  CurrentItem = item;
  if (m_bLoading || !item) return;
  CStringArray lines;
  if (!ListUrl(TreeItemUrl(item), &lines)) return;
  ExpandWithListing(item, lines);
  ShowFiles(item, lines);
}

void CDlgSVN::OnTreeSetFocus(NMHDR*, LRESULT* result) {
  *result = 0;
  // Index -1 addresses all rows. Clearing the file selection matters because OnRemove and
  // OnGetLastVersion take an empty one to mean the folder.
  m_files.SetItemState(-1, 0, LVIS_SELECTED);
}

void CDlgSVN::SelectedFileNames(CStringArray* names) const {
  names->RemoveAll();
  for (int row = m_files.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_files.GetNextItem(row, LVNI_SELECTED))
    names->Add(m_files.GetItemText(row, 0));
}

// ---------------------------------------------------------------------------
// Working folders

CString CDlgSVN::WorkingFolderOf(HTREEITEM item) const {
  // The mappings below the selected URL's own key are used if it has a "WorkDir" key, otherwise
  // those of the connected repository. The first key is closed again before the chosen one is
  // opened.
  CString repository = SelectedUrl;
  {
    CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + SelectedUrl + L"\\WorkDir", FALSE);
    if (SelectedUrl.IsEmpty() || !key.IsOpen()) repository = BrowserRepository;
  }
  CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + repository + L"\\WorkDir", FALSE);
  if (repository.IsEmpty() || !key.IsOpen()) return CString();
  CStringArray urls;
  // The URLs run from the item up to the root, so that a folder without a mapping of its own can
  // take one from a folder above it.
  for (; item; item = m_tree.GetParentItem(item)) urls.Add(TreeItemUrl(item));
  return SvnInheritedWorkingFolder(urls, [&key](const CString& url) { return ReadRegString(key, url); });
}

void CDlgSVN::SetWorkingFolder(LPCWSTR path) {
  CString folder = ScmWithoutBackslash(path);
  if (!folder.IsEmpty()) WorkingFolderExists = ScmFolderExists(folder) ? 1 : 0;
  // WorkingFolder has to be set before EnableButtons is called, which reads it.
  WorkingFolder = folder;
  SetDlgItemText(IDC_SVN_WORKING_FOLDER, L"Working Folder: " + folder);
  if (IsVersioned(folder)) {
    EnableButtons(TRUE);
  } else {
    EnableButtons(FALSE);
    // In a folder that is not versioned, getting the latest version is still possible, as a fresh
    // checkout.
    GetDlgItem(IDC_SVN_GET_LAST_VERSION)->EnableWindow(TRUE);
  }
}

int CDlgSVN::SaveWorkingFolder(HTREEITEM item, LPCWSTR folder) {
  if (!item) return 0;
  CString url = TreeItemUrl(item);
  // Refresh reads the mapping back from the registry, which brings the folder label, the buttons
  // and the file rows up to date.
  if (!url.IsEmpty() && WriteWorkingFolderMapping(BrowserRepository, url, folder)) Refresh(item);
  return 1;
}

// ---------------------------------------------------------------------------
// Connecting

void CDlgSVN::OnConnect() {
  CDlgConnect dialog;
  dialog.ConnectRepository = BrowserRepository;
  if (dialog.RunModal() != IDOK) return;
  BrowserUser = dialog.ConnectUser;
  BrowserPassword = dialog.ConnectPassword;
  BrowserRepository = dialog.ConnectRepository;
  SaveCredentials(BrowserRepository, BrowserUser, BrowserPassword);
  // The old items belong to the former connection. They and the handles to them go before the
  // listing, so a failed one leaves an empty tree and not another repository's folders.
  m_tree.DeleteAllItems();
  m_files.DeleteAllItems();
  RootItem = CurrentItem = nullptr;
  EnableButtons(TRUE);
  CStringArray lines;
  // The repository is listed without a further TestConnection, as the dialog returns OK with
  // tested values.
  if (ListUrl(BrowserRepository, &lines)) LoadRoot(lines);
}

void CDlgSVN::EnterUrl() {
  CString previous = BrowserRepository;
  GetDlgItemText(IDC_SVN_URL, BrowserRepository);
  // One closing slash is cut, because TreeItemUrl adds its own: "R/" with the child "trunk" would
  // give "R//trunk". The URL also names the registry key, where both spellings would be different
  // keys.
  if (BrowserRepository.Right(1) == L"/") {
    BrowserRepository.Truncate(BrowserRepository.GetLength() - 1);
    SetDlgItemText(IDC_SVN_URL, BrowserRepository);
  }
  CString error;
  if (!ConnectAndLoad(&error)) {
    SvnMessageBox(error, MB_OK | MB_ICONERROR, this);
    // The tree still shows the former repository, so later commands have to work with its URL. The
    // box keeps what was typed, for correction.
    BrowserRepository = previous;
  }
}

// ---------------------------------------------------------------------------
// The commands on files

void CDlgSVN::Collect(CString& collected, int ran, const CString& output, LPCWSTR target) {
  // Appends one target's result to the text gathered so far, starting on a new line. A failure is
  // wrapped with the target's path, so that it can be told apart among several files.
  collected += L"\r\n";
  if (ran) {
    collected += output;
  } else {
    CString text;
    text.Format(L"Update error : %s \r\n \"%s\"", (LPCWSTR)output, target);
    collected += text;
  }
}

void CDlgSVN::OnGetLastVersion() {
  SvnTool svn = BrowserTool();
  CStringArray names;
  SelectedFileNames(&names);
  BOOL versioned = IsVersioned(WorkingFolder);
  CString collected;
  // A versioned working folder is updated in place, either the selected files or, with none
  // selected, the folder itself if it exists. In other cases the code below checks the URL out
  // into a folder the user chooses.
  if (versioned && (!names.IsEmpty() || WorkingFolderExists)) {
    // The empty name stands for the working folder: it yields "C:\w" below, where "a.xml" yields
    // "C:\w\a.xml".
    if (names.IsEmpty()) names.Add(CString());
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
      CString path = names[i].IsEmpty() ? WorkingFolder : WorkingFolder + L"\\" + names[i];
      CString output;
      // An update that left a conflict did not bring the latest version.
      int ran = RunSvn(svn, svncmd::Update(svn, path), &output) && !SvnUpdateLeftConflicts(output);
      Collect(collected, ran, output, path);
    }
    ShowOutput(collected);
    Refresh(CurrentItem);
    return;
  }
  CDlgExportProject dialog;
  dialog.TargetFolder = WorkingFolder;
  if (dialog.RunModal() != IDOK) return;
  CString url = TreeItemUrl(CurrentItem);
  if (url.IsEmpty()) return;
  CString output;
  int ran = RunSvn(svn, svncmd::CheckOutInto(svn, url, dialog.TargetFolder, FALSE), &output);
  Collect(collected, ran, output, dialog.TargetFolder);
  // Maps the checked-out URL to the chosen folder, so that the next call finds a working folder
  // and can update it.
  SaveWorkingFolder(CurrentItem, dialog.TargetFolder);
  ShowOutput(collected);
}

// Common path of the five file commands: it checks for a working folder and a selection, runs the
// adaptor's operation and shows its message. operation is also the index into kSelectTexts, so the
// constants and the texts must keep the same order.
void CDlgSVN::RunFileOperation(int operation) {
  static const wchar_t* const kSelectTexts[] = {
      L"Select the file to Checkout.", L"Select the file to CheckIn.", L"Select the file to Undo Checkout.",
      L"Select the file to Show History.", L"Select the file to Show Difference."};
  if (WorkingFolder.IsEmpty()) {
    ShowOutput(kNoWorkingFolder);
    return;
  }
  CStringArray names;
  SelectedFileNames(&names);
  if (names.IsEmpty()) {
    ShowOutput(kSelectTexts[operation]);
    return;
  }
  CStringArray paths;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) paths.Add(WorkingFolder + L"\\" + names[i]);
  if (!g_pSvnAdaptor) return;
  CString message;
  int result = 0;
  {
    // The block ends the loan before Refresh, which lists with the browser's own tool.
    CLentCredentials lent(BrowserUser, BrowserPassword, BrowserRepository);
    switch (operation) {
      case kCheckOut: result = g_pSvnAdaptor->CheckOut(&paths, &message, 1, 1); break;
      case kCheckIn: result = g_pSvnAdaptor->CheckIn(&paths, &message, 1, 1); break;
      case kUndoCheckOut: result = g_pSvnAdaptor->UndoCheckOut(&paths, &message, 1, 1); break;
      // History and differences are shown for the first selected file alone; the three operations
      // above take the whole selection.
      case kShowHistory: result = g_pSvnAdaptor->ShowHistory(paths[0], &message); break;
      default: result = g_pSvnAdaptor->ShowDifferences(paths[0], &message); break;
    }
  }
  // Only 1 means done. A cancelled or failed operation leaves the rows as they are and shows just
  // its message.
  if (result == 1) Refresh(CurrentItem);
  ShowOutput(message);
}

void CDlgSVN::OnCheckOut() { RunFileOperation(kCheckOut); }
void CDlgSVN::OnCheckIn() { RunFileOperation(kCheckIn); }
void CDlgSVN::OnUndoCheckOut() { RunFileOperation(kUndoCheckOut); }
void CDlgSVN::OnShowHistory() { RunFileOperation(kShowHistory); }
void CDlgSVN::OnShowDifference() { RunFileOperation(kShowDifference); }

void CDlgSVN::OnAdd() {
  if (WorkingFolder.IsEmpty()) {
    ShowOutput(kNoWorkingFolder);
    return;
  }
  // lpstrInitialDir keeps a bare pointer, so this string has to live until DoModal returns.
  CString initial = WorkingFolder + L"\\";
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, L"All File (*.*)|*.*|", this);
  dialog.m_ofn.lpstrInitialDir = initial;
  if (dialog.DoModal() != IDOK) return;
  CString source = dialog.GetPathName();
  CString name = ScmNamePart(source);
  // The rows come from the repository's listing, so this finds a name that is already in the
  // repository, even if the local file is missing.
  for (int row = 0; row < m_files.GetItemCount(); ++row) {
    if (m_files.GetItemText(row, 0).CompareNoCase(name) != 0) continue;
    CString text;
    text.Format(L"A file named [%s] already exists!", (LPCWSTR)name);
    ShowOutput(text);
    return;
  }
  CString target = WorkingFolder + L"\\" + name;
  // A file from another folder is copied in first, while one already in the working folder is
  // added where it stands. TRUE makes CopyFileW fail instead of overwriting a local file of that
  // name.
  if ((ScmFolderPart(source) + L"\\").CompareNoCase(WorkingFolder + L"\\") != 0 && !CopyFileW(source, target, TRUE)) {
    CString text;
    text.Format(L"Unable to copy file from '%s' to '%s'", (LPCWSTR)source, (LPCWSTR)target);
    ShowOutput(text);
    return;
  }
  if (!g_pSvnAdaptor) return;
  CLentCredentials lent(BrowserUser, BrowserPassword, BrowserRepository);
  CString text;
  // AddItem commits the file it added: a second commit would find nothing
  // and end in svn refusing to unlock a file that holds no lock.
  if (g_pSvnAdaptor->AddItem(target, &text)) Refresh(CurrentItem);
  ShowOutput(text);
}

void CDlgSVN::OnRemove() {
  if (WorkingFolder.IsEmpty()) {
    ShowOutput(kNoWorkingFolder);
    return;
  }
  CStringArray names;
  SelectedFileNames(&names);
  if (names.IsEmpty()) {
    // With no file selected the command applies to the folder selected in the tree.
    OnDeleteFolder();
    return;
  }
  CDlgRemoveFromSourceControl dialog;
  // One file is removed per call: the first selected one is offered, and the path is built from
  // the name the dialog holds after OK.
  dialog.ItemName = names[0];
  if (dialog.RunModal() != IDOK || !g_pSvnAdaptor) return;
  CString message;
  int result = 0;
  {
    CLentCredentials lent(BrowserUser, BrowserPassword, BrowserRepository);
    result = g_pSvnAdaptor->RemoveFromSourceControl(WorkingFolder + L"\\" + dialog.ItemName, &message, 1, 1);
  }
  if (result == 1) Refresh(CurrentItem);
  ShowOutput(message);
}

// ---------------------------------------------------------------------------
// The commands on folders

void CDlgSVN::OnSetWorkingFolder() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  CString folder = SvnBrowseForFolder(L"Set Working Folder");
  if (folder.IsEmpty()) return;
  {
    CLentCredentials lent(BrowserUser, BrowserPassword, BrowserRepository);
    SvnInfoRecord info;
    // A working copy of another repository cannot stand for this one: its
    // files would be checked out over it.
    if (g_pSvnAdaptor && IsVersioned(folder) && g_pSvnAdaptor->GetInfo(folder, &info) == 1 &&
        !info.RepositoryRoot.IsEmpty() && info.RepositoryRoot.CompareNoCase(BrowserRepository) != 0) {
      // The message box lets other messages run while it is open, so the adaptor gets its own
      // credentials back first.
      lent.PutBack();
      CString text;
      text.Format(L"The target folder\r\n%s\r\nis a working copy of another repository\r\n%s\r\nChoose another "
                  L"folder.",
                  (LPCWSTR)folder, (LPCWSTR)info.RepositoryRoot);
      SvnMessageBox(text, MB_OK | MB_ICONWARNING, this);
      return;
    }
  }
  // Reached for an unversioned folder as well as for a working copy of this repository; the former
  // can be filled by Get Last Version.
  SaveWorkingFolder(item, folder);
}

void CDlgSVN::OnCreateFolder() {
  CDlgCreateFolder dialog;
  if (dialog.RunModal() != IDOK || !CurrentItem) return;
  CString url = TreeItemUrl(CurrentItem) + L"/" + dialog.FolderName;
  SvnTool svn = BrowserTool();
  CString output;
  // The folder is made in the repository itself, by URL. The tree gets its item only after svn
  // ended well and its text reports no error, so it shows no folder that does not exist.
  if (RunSvn(svn, svncmd::MakeFolder(svn, url, nullptr), &output) && !SvnReportsError(output)) {
    m_tree.InsertItem(dialog.FolderName, 0, 0, CurrentItem, TVI_SORT);
    return;
  }
  CString text;
  text.Format(L"\r\nImport Project error : %s \r\n \"%s\"", (LPCWSTR)output, (LPCWSTR)url);
  SvnMessageBox(text, MB_OK | MB_ICONERROR, this);
}

void CDlgSVN::OnDeleteFolder() {
  if (!CurrentItem) return;
  CString name = m_tree.GetItemText(CurrentItem);
  CString text;
  // The parent is fetched while the item still exists; it is needed after the deletion, and its
  // absence marks the root, which is refused.
  HTREEITEM parent = m_tree.GetParentItem(CurrentItem);
  if (!parent) {
    text.Format(L"You can not delete the Root-Repository[%s]", (LPCWSTR)name);
    SvnMessageBox(text, MB_OK | MB_ICONWARNING, this);
    return;
  }
  text.Format(L"Are you sure you want to delete selected repository[%s]", (LPCWSTR)name);
  if (SvnMessageBox(text, MB_YESNO | MB_ICONWARNING, this) != IDYES) return;
  CString url = TreeItemUrl(CurrentItem);
  SvnTool svn = BrowserTool();
  CString output;
  if (RunSvn(svn, svncmd::DeleteFolder(svn, url), &output) && !SvnReportsError(output)) {
    m_tree.DeleteItem(CurrentItem);
    // Deleting the selected item makes the tree select another one, and OnTreeSelChanged then
    // changes CurrentItem. Setting it and selecting the parent brings both back to the folder
    // above.
    CurrentItem = parent;
    m_tree.SelectItem(parent);
    Refresh(parent);
    return;
  }
  text.Format(L"Delete Folder error : %s \r\n \"%s\"", (LPCWSTR)output, (LPCWSTR)url);
  SvnMessageBox(text, MB_OK | MB_ICONWARNING, this);
}

// ---------------------------------------------------------------------------
// The context menus

std::vector<UINT> CDlgSVN::MenuCommands(BOOL overTree) const {
  // Without a complete set of credentials there is nothing the commands could work on, and an
  // empty list means that no menu opens.
  if (BrowserUser.IsEmpty() || BrowserPassword.IsEmpty() || BrowserRepository.IsEmpty()) return {};
  if (overTree) {
    std::vector<UINT> commands;
    // A 0 stands for a separator. As a URL picker the browser leaves out the commands that need a
    // working folder and keeps creating and deleting folders.
    if (!SelectMode) commands = {ID_SVN_SET_WORKING_FOLDER, 0, ID_SVN_MENU_GET_LAST_VERSION, 0};
    commands.push_back(ID_SVN_CREATE_FOLDER);
    commands.push_back(ID_SVN_DELETE_FOLDER);
    return commands;
  }
  if (WorkingFolder.IsEmpty() || SelectMode) return {};
  return {ID_SVN_MENU_GET_LAST_VERSION, 0, ID_SVN_MENU_CHECK_OUT, ID_SVN_MENU_CHECK_IN, ID_SVN_MENU_UNDO_CHECK_OUT,
          0, ID_SVN_MENU_ADD, ID_SVN_MENU_REMOVE, 0, ID_SVN_MENU_SHOW_HISTORY, ID_SVN_MENU_SHOW_DIFFERENCE};
}

void CDlgSVN::OnContextMenu(CWnd* window, CPoint point) {
  HWND over = window ? window->GetSafeHwnd() : nullptr;
  // Clicks elsewhere in the dialog open no menu.
  if (over != m_tree.GetSafeHwnd() && over != m_files.GetSafeHwnd()) return;
  std::vector<UINT> commands = MenuCommands(over == m_tree.GetSafeHwnd());
  if (commands.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (UINT id : commands) {
    if (id == 0) {
      menu.AppendMenu(MF_SEPARATOR);
      continue;
    }
    for (const MenuText& m : kMenuTexts)
      if (m.id == id) menu.AppendMenu(MF_STRING, id, m.text);
  }
  // A menu opened from the keyboard arrives with the point (-1, -1), so the mouse position is used
  // in its place.
  if (point.x == -1 && point.y == -1) GetCursorPos(&point);
  // The chosen item comes back to this dialog as a command message and reaches its handler through
  // the ON_COMMAND entries.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---------------------------------------------------------------------------
// RunClient and the Import dialog's picker

int CNxdSCMAdpSVN::RunClient(const wchar_t*, CString*) {
  // Taken before the browser runs, since it decides whether the adaptor accepts the browser's
  // connection afterwards. If even one of the three was set, the adaptor keeps its own values.
  BOOL none = CurrentUser.IsEmpty() && CurrentPassword.IsEmpty() && CurrentRepository.IsEmpty();
  CDlgSVN browser;
  browser.SvnExe = SvnExePath;
  browser.BrowserUser = CurrentUser;
  browser.BrowserPassword = CurrentPassword;
  browser.BrowserRepository = CurrentRepository;
  browser.RunModal();
  if (none) {
    CurrentUser = browser.BrowserUser;
    CurrentPassword = browser.BrowserPassword;
    CurrentRepository = browser.BrowserRepository;
  }
  return 1;
}

void CDlgImport::PickUrl() {
  // The typed URL is read first, as the browser opens with it as its repository; it stays in
  // ImportUrl even if the browser is cancelled.
  GetDlgItemText(IDC_SVN_IMPORT_URL, ImportUrl);
  CDlgSVN browser;
  browser.SelectMode = 1;
  browser.SvnExe = g_pSvnAdaptor ? g_pSvnAdaptor->SvnExePath : CString();
  browser.BrowserUser = ImportUser;
  browser.BrowserPassword = ImportPassword;
  browser.BrowserRepository = ImportUrl;
  if (browser.RunModal() != IDOK) return;
  ImportUser = browser.BrowserUser;
  ImportPassword = browser.BrowserPassword;
  // SelectedUrl is the folder last opened in the tree, which can lie well below the repository URL
  // the browser was connected to.
  ImportUrl = browser.SelectedUrl;
  SetDlgItemText(IDC_SVN_IMPORT_URL, ImportUrl);
}
