// The CVS repository browser.
#include "CvsBrowser.h"
#include "CvsAdaptor.h"
#include "CvsCommand.h"
#include "CvsOperations.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <shlobj.h>

namespace {

// Shows a CVS repository as a folder tree with a file list, and checks the chosen path out into
// the working folder. OnInitDialog builds the controls and posts this message, whose handler runs
// the first listing or asks for an address. From then on each tree selection runs cvs.exe through
// ListPath, and AddFolders and FillFiles share the parsed entries. m_currentPath carries the
// selection to the check-out. m_lastTop tells whose working folder is in the edit box, and goes
// back to null whenever the tree is emptied.
constexpr UINT WM_CVS_LIST_TOP = WM_APP + 1;
// Listings start from this fixed folder, so they do not depend on a working folder that may be
// empty or gone.
const wchar_t kListFolder[] = L"C:\\";
const COLORREF kTransparent = RGB(255, 0, 0);

CString ExistingFolderOr(const CString& folder, LPCWSTR fallback) {
  return !folder.IsEmpty() && ScmFolderExists(folder) ? folder : CString(fallback);
}

}  // namespace

// ---------------------------------------------------------------------------
// Open Project

CDlgOpenProject::CDlgOpenProject() : CCvsDialog(IDD_CVS_OPENPROJECT) {}

BOOL CDlgOpenProject::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_CVS_PROJECTS, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, L"Project list", LVCFMT_LEFT, 400);
  m_images.Create(IDB_CVS_IMAGES, 16, 1, kTransparent);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  CString output;
  RunCvs(cvscmd::ListProjects(CvsTool(m_cvsExe, m_root)), kListFolder, &output);
  CStringArray entries;
  CvsParseListing(output, L"", FALSE, entries);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    CString name;
    // Entries that are not folders are passed over, so only folders are offered as projects.
    if (CvsFolderOfEntry(entries[i], name)) m_list.InsertItem(m_list.GetItemCount(), name, 1);
  }
  SetResize(IDC_CVS_PROJECTS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

void CDlgOpenProject::OnOK() {
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // With no row selected the dialog stays open and the list gets the focus.
  if (row < 0) {
    GotoDlgCtrl(&m_list);
    return;
  }
  m_project = m_list.GetItemText(row, 0);
  CCvsDialog::OnOK();
}

// ---------------------------------------------------------------------------
// The browser

BEGIN_MESSAGE_MAP(CDlgCVS, CCvsDialog)
  ON_MESSAGE(WM_CVS_LIST_TOP, &CDlgCVS::OnListTop)
  ON_BN_CLICKED(IDC_CVS_CONNECT, &CDlgCVS::OnConnect)
  ON_BN_CLICKED(IDC_CVS_OPEN_PROJECT, &CDlgCVS::OnOpenProject)
  ON_BN_CLICKED(IDC_CVS_BROWSER_CHECKOUT, &CDlgCVS::OnCheckOut)
  ON_BN_CLICKED(IDC_CVS_BROWSE, &CDlgCVS::OnBrowse)
  ON_BN_CLICKED(IDC_CVS_CLOSE, &CDlgCVS::OnCancel)
  ON_EN_KILLFOCUS(IDC_CVS_WORKDIR, &CDlgCVS::OnWorkDirKillFocus)
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_CVS_TREE, &CDlgCVS::OnTreeSelChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_CVS_FILES, &CDlgCVS::OnFileChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_CVS_FILES, &CDlgCVS::OnFileDoubleClick)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgCVS::CDlgCVS() : CCvsDialog(IDD_CVS_BROWSER) {}

BOOL CDlgCVS::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  m_cvsExe = CvsExe();
  m_tree.SubclassDlgItem(IDC_CVS_TREE, this);
  m_files.SubclassDlgItem(IDC_CVS_FILES, this);
  m_files.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_files.InsertColumn(0, L"File Name", LVCFMT_LEFT, 200);
  m_files.InsertColumn(1, L"Version", LVCFMT_LEFT, 50);
  m_files.InsertColumn(2, L"Date", LVCFMT_LEFT, 100);
  m_images.Create(IDB_CVS_IMAGES, 16, 1, kTransparent);
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  m_files.SetImageList(&m_images, LVSIL_SMALL);
  // Loaded without LR_SHARED, so the dialog owns both icons and OnDestroy has to free them; the
  // button and the title bar only borrow them.
  m_browseIcon = (HICON)LoadImageW(CvsModule(), MAKEINTRESOURCEW(IDI_CVS_BROWSE), IMAGE_ICON, 16, 16, 0);
  if (CButton* browse = (CButton*)GetDlgItem(IDC_CVS_BROWSE)) browse->SetIcon(m_browseIcon);
  m_icon = (HICON)LoadImageW(CvsModule(), MAKEINTRESOURCEW(IDI_CVS), IMAGE_ICON, 16, 16, 0);
  SetIcon(m_icon, FALSE);
  SetDlgItemText(IDC_CVS_WORKDIR, m_workingFolder);
  // The tree and the panes to its right meet at 0.35 of the width, and the file list and the
  // output at 0.75 of the height, so resizing makes neighbours move together instead of
  // overlapping.
  SetResize(IDC_CVS_TREE, TkAnchor::TopLeft, TkAnchor(0.35, 1));
  SetResize(IDC_CVS_FILES, TkAnchor(0.35, 0), TkAnchor(1, 0.75));
  SetResize(IDC_CVS_OUTPUT, TkAnchor(0.35, 0.75), TkAnchor::BottomRight);
  SetResize(IDC_CVS_WORKDIR, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_CVS_BROWSE, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_CVS_CONNECT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_CVS_OPEN_PROJECT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_CVS_BROWSER_CHECKOUT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_CVS_CLOSE, TkAnchor::BottomRight, TkAnchor::BottomRight);
  // The first listing waits until the dialog is shown.
  PostMessage(WM_CVS_LIST_TOP);
  return TRUE;
}

LRESULT CDlgCVS::OnListTop(WPARAM, LPARAM) {
  // Lets the first listing run just once, even if the message arrives again.
  if (m_bListed) return 0;
  m_bListed = TRUE;
  if (m_root.IsEmpty()) {
    // No listing is needed after this call, since Connect lists the top level itself when the
    // dialog ends with OK.
    Connect();
    return 0;
  }
  ListTop();
  return 0;
}

void CDlgCVS::ListTop() {
  CStringArray entries;
  if (ListPath(L"", entries)) AddFolders(entries, TVI_ROOT);
}

BOOL CDlgCVS::ListPath(LPCWSTR path, CStringArray& entries) {
  entries.RemoveAll();
  CvsTool cvs(m_cvsExe, m_root);
  CString output;
  BOOL definitions = FALSE;
  // Success takes both a good run and output that does not read as a failure.
  BOOL ok = RunCvs(cvscmd::ListPath(cvs, path), kListFolder, &output) && !CvsListingFailed(output);
  // Only the top level has a second way: if it cannot be listed, the module definitions are
  // fetched, and the flag tells the parser which format it gets. output is replaced only when that
  // works, so the error box shows the words of the first command.
  if (!ok && (!path || !*path)) {
    CString modules;
    ok = RunCvs(cvscmd::ListModules(cvs), kListFolder, &modules) && !CvsListingFailed(modules);
    if (ok) {
      output = modules;
      definitions = TRUE;
    }
  }
  if (!ok) {
    // Takes the progress window away before the modal message box appears.
    if (g_pCvsAdaptor) g_pCvsAdaptor->CloseProgress();
    MessageBox(output, L"CVS", MB_OK | MB_ICONERROR);
    return FALSE;
  }
  CvsParseListing(output, m_project, definitions, entries);
  return TRUE;
}

void CDlgCVS::AddFolders(const CStringArray& entries, HTREEITEM parent) {
  // Top-level nodes get image 1 and nested folders image 0, the same split that OpenProject makes.
  int image = parent == TVI_ROOT ? 1 : 0;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    CString name;
    if (CvsFolderOfEntry(entries[i], name)) m_tree.InsertItem(name, image, image, parent);
  }
}

void CDlgCVS::FillFiles(const CStringArray& entries) {
  m_files.DeleteAllItems();
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    CString name, revision, date;
    if (!CvsFileOfEntry(entries[i], name, revision, date)) continue;
    int row = m_files.InsertItem(m_files.GetItemCount(), name, 2);
    m_files.SetItemText(row, 1, revision);
    m_files.SetItemText(row, 2, date);
  }
}

CString CDlgCVS::TreePath(HTREEITEM item) const {
  CString path;
  // Climbs from the item to the root and puts each parent in front: "src" below "app" gives
  // "app/src". A null item gives an empty path.
  for (; item; item = m_tree.GetParentItem(item)) path = path.IsEmpty() ? m_tree.GetItemText(item) : m_tree.GetItemText(item) + L"/" + path;
  return path;
}

void CDlgCVS::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
  // There is no new item when the selection is merely removed, so nothing is listed.
  if (!item) return;
  m_currentPath = TreePath(item);
  CStringArray entries;
  if (ListPath(m_currentPath, entries) && !entries.IsEmpty()) {
    // Folders are added only to a node without children; selecting it again would otherwise add
    // them twice. The file list is rebuilt each time.
    if (!m_tree.ItemHasChildren(item)) AddFolders(entries, item);
    FillFiles(entries);
  }
  // Working folders are kept per top-level node, so moving about below the same one leaves the
  // edit box alone.
  HTREEITEM top = item;
  while (m_tree.GetParentItem(top)) top = m_tree.GetParentItem(top);
  if (top != m_lastTop) SwitchTopLevel(top);
}

void CDlgCVS::SwitchTopLevel(HTREEITEM top) {
  CScmRegKey workDir(HKEY_CURRENT_USER, m_registryKey + kCvsWorkDirKey, TRUE);
  CString edit;
  GetDlgItemText(IDC_CVS_WORKDIR, edit);
  CString previous = m_lastTop ? m_tree.GetItemText(m_lastTop) : CString();
  // The old text is saved before the box is overwritten: going from "app" to "lib" stores it under
  // "app" and then loads the value of "lib". On the first switch there is no previous node, and a
  // null name is passed, which in the registry means the key's default value.
  WriteRegString(workDir, REG_SZ, previous.IsEmpty() ? nullptr : (LPCWSTR)previous, edit);
  CString name = m_tree.GetItemText(top);
  CString stored = ReadRegString(workDir, name);
  // A stored folder that no longer exists leaves the box empty, and CheckOutCurrent then refuses
  // until one is entered.
  SetDlgItemText(IDC_CVS_WORKDIR, ScmFolderExists(stored) ? stored : CString());
  CString label;
  label.Format(L"  Contents of $ %s", (LPCWSTR)name);
  SetDlgItemText(IDC_CVS_CONTENTS_LABEL, label);
  m_lastTop = top;
}

void CDlgCVS::OnFileChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
  // The notification also comes for rows losing their selection; only a row that gains it counts.
  // The path then names a file, such as "app/src/main.c", so a check-out takes just that file
  // until another tree node is selected.
  if (!(change->uNewState & LVIS_SELECTED) || change->iItem < 0) return;
  HTREEITEM folder = m_tree.GetSelectedItem();
  m_currentPath = TreePath(folder) + L"/" + m_files.GetItemText(change->iItem, 0);
}

void CDlgCVS::ViewFileRow(int row) {
  // A double-click beside the rows brings the index -1.
  if (row < 0) return;
  CString name = m_files.GetItemText(row, 0);
  CString revision = m_files.GetItemText(row, 1);
  CString repositoryPath = TreePath(m_tree.GetSelectedItem()) + L"/" + name;
  CvsViewRevision(m_cvsExe, m_root, m_workingFolder, revision, repositoryPath, repositoryPath);
}

void CDlgCVS::OnFileDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  ViewFileRow(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
}

BOOL CDlgCVS::Connect() {
  CDlgConnect dialog;
  dialog.m_root = m_root;
  dialog.m_registryKey = m_registryKey;
  // Cancel leaves the address, the tree and the working folder as they were.
  if (dialog.RunModal() != IDOK) return FALSE;
  m_root = dialog.m_root;
  m_tree.DeleteAllItems();
  // The old handle died with the items. It has to be cleared before the new listing, or
  // SwitchTopLevel would ask the tree for the text of a deleted node.
  m_lastTop = nullptr;
  m_workingFolder = ExistingFolderOr(m_workingFolder, L"C:\\");
  SetDlgItemText(IDC_CVS_WORKDIR, m_workingFolder);
  ListTop();
  return TRUE;
}

void CDlgCVS::OnConnect() { Connect(); }

void CDlgCVS::OpenProject(LPCWSTR project) {
  // Set before the listing, because ListPath hands m_project to the parser.
  m_project = project;
  m_tree.DeleteAllItems();
  m_lastTop = nullptr;
  CStringArray entries;
  ListPath(m_project, entries);
  // The project's node is inserted even if the listing brought no entries.
  HTREEITEM top = m_tree.InsertItem(m_project, 1, 1, TVI_ROOT);
  AddFolders(entries, top);
}

void CDlgCVS::OnOpenProject() {
  if (m_root.IsEmpty()) {
    Connect();
    return;
  }
  CDlgOpenProject dialog;
  dialog.m_root = m_root;
  dialog.m_cvsExe = m_cvsExe;
  if (dialog.RunModal() == IDOK) OpenProject(dialog.m_project);
}

void CDlgCVS::CheckOutCurrent() {
  // Without an address the user is asked for one first, and cancelling that ends the check-out.
  if (m_root.IsEmpty() && !Connect()) return;
  CString folder;
  GetDlgItemText(IDC_CVS_WORKDIR, folder);
  if (folder.IsEmpty()) {
    MessageBox(L"Working Direcotry is Empty!!", L"CVS", MB_OK | MB_ICONWARNING);
    GotoDlgCtrl(GetDlgItem(IDC_CVS_WORKDIR));
    return;
  }
  CWaitCursor wait;
  CString output;
  // A refused check-out shows cvs's words like a done one.
  RunCvs(cvscmd::BrowserCheckOut(CvsTool(m_cvsExe, m_root), m_currentPath), folder, &output);
  CString text;
  GetDlgItemText(IDC_CVS_OUTPUT, text);
  text += L"\r\n" + output;
  // Everything is brought to "\n" first and then to the "\r\n" that the edit control needs.
  // Replacing "\n" directly would turn an existing "\r\n" into "\r\r\n".
  text.Replace(L"\r\n", L"\n");
  text.Replace(L"\n", L"\r\n");
  SetDlgItemText(IDC_CVS_OUTPUT, text);
}

void CDlgCVS::OnCheckOut() { CheckOutCurrent(); }

void CDlgCVS::OnBrowse() {
  CString folder;
  GetDlgItemText(IDC_CVS_WORKDIR, folder);
  wchar_t previous[MAX_PATH * 2] = {};
  // The current directory belongs to the whole process, so it is saved here and put back right
  // after the folder dialog, before the return taken on Cancel.
  GetCurrentDirectoryW((DWORD)std::size(previous), previous);
  if (ScmFolderExists(folder)) SetCurrentDirectoryW(folder);
  BROWSEINFOW info = {};
  info.hwndOwner = m_hWnd;
  info.lpszTitle = L"Set Working Directory";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  SetCurrentDirectoryW(previous);
  if (!chosen) return;
  wchar_t path[MAX_PATH * 2] = {};
  if (SHGetPathFromIDListW(chosen, path)) SetDlgItemText(IDC_CVS_WORKDIR, path);
  // The shell allocates the returned item list and leaves it to the caller to free.
  CoTaskMemFree(chosen);
}

void CDlgCVS::OnWorkDirKillFocus() {
  GetDlgItemText(IDC_CVS_WORKDIR, m_workingFolder);
  // Passed on to the adaptor as soon as the edit loses the focus, so its operations use the same
  // folder while the browser is still open.
  if (g_pCvsAdaptor) g_pCvsAdaptor->WorkingFolder() = m_workingFolder;
}

void CDlgCVS::KeepWorkingFolder() {
  if (!GetSafeHwnd()) return;
  CString folder;
  GetDlgItemText(IDC_CVS_WORKDIR, folder);
  // The trailing backslash is added only here, on closing. "CurrentDir" is what ReadCvsSettings
  // returns to a caller that passes an empty folder.
  m_workingFolder = ScmWithBackslash(folder);
  CScmRegKey setting(HKEY_CURRENT_USER, m_registryKey + kCvsSettingKey, TRUE);
  WriteRegString(setting, REG_SZ, L"CurrentDir", m_workingFolder);
}

void CDlgCVS::OnOK() {}  // Enter in the tree or the edit does not close the browser

void CDlgCVS::OnCancel() {
  // Must come before the base call, while the edit control can still be read. The Close button is
  // mapped to this handler too, so both ways out save the folder.
  KeepWorkingFolder();
  CCvsDialog::OnCancel();
}

void CDlgCVS::OnDestroy() {
  if (m_browseIcon) DestroyIcon(m_browseIcon);
  if (m_icon) DestroyIcon(m_icon);
  m_browseIcon = m_icon = nullptr;
  CCvsDialog::OnDestroy();
}
