// The Harvest repository browser.
#include "HarvestBrowser.h"
#include "HarvestAdaptor.h"
#include "HarvestHistory.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <qz/QzFile.h>

namespace {

// Lies in the WM_APP range, which Windows leaves to applications, so it collides with no system or
// common control message.
constexpr UINT WM_HV_CONNECT_FIRST = WM_APP + 1;
// Pixels of the mask colour in a bitmap strip are drawn transparent; the tree strip uses red, the
// list strip white.
const COLORREF kTreeMask = RGB(255, 0, 0);
const COLORREF kListMask = RGB(255, 255, 255);

CNxdScmAdpHarvest& Adaptor() { return *g_pHarvestAdaptor; }

// The value starts at 0, so a column that yields no number reads as 0 and not as a random value.
int RowInt(const CString& row, LPCWSTR column) {
  int value = 0;
  HarvestParseId(GetRowValue(row, column), &value);
  return value;
}

// The first call returns the size with the terminating null, the second the length without it. For
// "C:\Work" n is 8 and got is 7. If the folder changed to a longer one in between, got is not
// below n and the result is empty, as it is when a call fails.
CString CurrentFolder() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  CString folder;
  DWORD got = GetCurrentDirectoryW(n, folder.GetBuffer(n));
  folder.ReleaseBuffer(got < n ? (int)got : 0);
  return folder;
}

}  // namespace


BEGIN_MESSAGE_MAP(CDlgHarvest, CHarvestDialog)
  ON_MESSAGE(WM_HV_CONNECT_FIRST, &CDlgHarvest::OnConnectFirst)
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_HV_TREE, &CDlgHarvest::OnTreeSelChanged)
  ON_NOTIFY(NM_RCLICK, IDC_HV_TREE, &CDlgHarvest::OnTreeRightClick)
  ON_NOTIFY(NM_SETFOCUS, IDC_HV_TREE, &CDlgHarvest::OnTreeFocus)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HV_FILES, &CDlgHarvest::OnFileChanged)
  ON_BN_CLICKED(IDC_HV_GET, &CDlgHarvest::OnGet)
  ON_BN_CLICKED(IDC_HV_CHECKOUT, &CDlgHarvest::OnCheckOut)
  ON_BN_CLICKED(IDC_HV_SHOW_HISTORY, &CDlgHarvest::OnShowHistory)
  ON_BN_CLICKED(IDC_HV_DOWNLOAD, &CDlgHarvest::OnDownload)
  ON_BN_CLICKED(IDC_HV_BROWSER_LOGIN, &CDlgHarvest::OnLogin)
  ON_COMMAND(ID_HV_SET_WORKING_DIR, &CDlgHarvest::OnSetWorkingDir)
END_MESSAGE_MAP()

CDlgHarvest::CDlgHarvest() : CHarvestDialog(IDD_HV_BROWSER) {}

BOOL CDlgHarvest::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  SetDlgItemText(IDC_HV_MESSAGES, L"");
  m_tree.SubclassDlgItem(IDC_HV_TREE, this);
  m_files.SubclassDlgItem(IDC_HV_FILES, this);
  m_files.InsertColumn(0, L"File Name", LVCFMT_LEFT, 200);
  m_files.InsertColumn(1, L"Version", LVCFMT_CENTER, 50);
  m_files.InsertColumn(2, L"Modifier", LVCFMT_LEFT, 100);
  m_files.InsertColumn(3, L"Modified on", LVCFMT_LEFT, 100);
  m_files.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  m_treeImages.Create(IDB_HV_TREE, 16, 1, kTreeMask);
  m_listImages.Create(IDB_HV_LIST, 16, 1, kListMask);
  m_tree.SetImageList(&m_treeImages, TVSIL_NORMAL);
  m_files.SetImageList(&m_listImages, LVSIL_SMALL);
  if (Adaptor().ViewIds.IsEmpty()) {
    // The login and project dialogs come once the browser is shown.
    PostMessage(WM_HV_CONNECT_FIRST);
  } else {
    FillRepositories();
  }
  return TRUE;
}

// What Connect returns is not asked here: ViewIds decides, so the tree stays empty as long as no
// project has been chosen.
LRESULT CDlgHarvest::OnConnectFirst(WPARAM, LPARAM) {
  Adaptor().Connect();
  if (!Adaptor().ViewIds.IsEmpty()) FillRepositories();
  return 0;
}

// ---------------------------------------------------------------------------
// The tree and the list

void CDlgHarvest::FillRepositories() {
  CNxdScmAdpHarvest& a = Adaptor();
  m_tree.DeleteAllItems();
  m_files.DeleteAllItems();
  CStringArray rows;
  // Both controls are already cleared, so a failed query leaves them empty and the path label as
  // it was.
  if (!a.RunQuery(harvestsql::Repositories(a.ViewIds, a.RegisteredClient), &rows)) return;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    CString name = GetRowValue(rows[i], L"ITEMNAME");
    // Names become local folders: only names that stay inside the work area.
    if (!HarvestIsSafeItemName(name)) continue;
    int id = RowInt(rows[i], L"ITEMOBJID");
    HTREEITEM item = m_tree.InsertItem(name, 0, 0, TVI_ROOT, TVI_LAST);
    // The item data carries the object id for later queries. The cast through LONG_PTR keeps the
    // sign, so a negative id comes back negative and fails the "id >= 0" tests of the fetches.
    m_tree.SetItemData(item, (DWORD_PTR)(LONG_PTR)id);
    m_tree.Expand(item, TVE_EXPAND);
    // With several repositories the last accepted row stays in the adaptor, because each pass
    // overwrites the one before.
    if (a.RegisteredClient) {
      a.Repository = name;
      a.RepositoryId.Format(L"%d", id);
    }
  }
  SetDlgItemText(IDC_HV_PATH_LABEL, a.WorkingDir());
}

// Looks at direct children only and ignores case. ListFolder relies on it to list a folder
// repeatedly without adding its subfolders twice.
int CDlgHarvest::FindChildItem(CString name, HTREEITEM parent) {
  for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child))
    if (m_tree.GetItemText(child).CompareNoCase(name) == 0) return 1;
  return 0;
}

CString CDlgHarvest::GetTreePath(HTREEITEM item) { return HarvestTreePath(m_tree, item); }

// Queries one folder and serves two callers. With listMode set the files go into the list control
// and the returned text is empty; otherwise they come back as map file lines. Either way, new
// subfolders are added to the tree, and the recursive walks depend on that: they call this before
// they ask for an item's children. A failed query returns an empty text and leaves the list
// untouched.
CString CDlgHarvest::ListFolder(int folderId, HTREEITEM folder, int filesOnly, int listMode) {
  CNxdScmAdpHarvest& a = Adaptor();
  CStringArray rows;
  if (!a.RunQuery(harvestsql::FolderItems(folderId, a.RegisteredClient, filesOnly), &rows)) return CString();
  if (listMode) {
    // The old index would point into rows that are about to go; -1 makes the history and the
    // single-file fetch do nothing until a row is selected.
    SelectedFileIndex = -1;
    m_files.DeleteAllItems();
  }
  CString text;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    const CString& row = rows[i];
    CString name = GetRowValue(row, L"ITEMNAME");
    if (name.IsEmpty() || !HarvestIsSafeItemName(name)) continue;
    CString type = GetRowValue(row, L"ITEMTYPE");
    int id = RowInt(row, L"ITEMOBJID");
    if (type.CompareNoCase(L"Folder") == 0) {
      if (FindChildItem(name, folder)) continue;
      // Finds the last sibling that does not sort after the new name, which keeps the children in
      // order. With "Bin" and "Src" present, "Doc" goes after "Bin"; "App" finds none and is
      // inserted first.
      HTREEITEM after = TVI_FIRST;
      for (HTREEITEM child = m_tree.GetChildItem(folder); child; child = m_tree.GetNextSiblingItem(child))
        if (m_tree.GetItemText(child).CompareNoCase(name) <= 0) after = child;
      HTREEITEM item = m_tree.InsertItem(name, 0, 0, folder, after);
      m_tree.SetItemData(item, (DWORD_PTR)(LONG_PTR)id);
      m_tree.Expand(item, TVE_EXPAND);
      continue;
    }
    CString status = GetRowValue(row, L"VER_STATUS");
    if (listMode) {
      // Status "N" shows the first image, any other status the second.
      int item = m_files.InsertItem(m_files.GetItemCount(), name, status == L"N" ? 0 : 1);
      m_files.SetItemText(item, 1, GetRowValue(row, L"VERSION"));
      m_files.SetItemText(item, 2, GetRowValue(row, L"MODI_USER"));
      m_files.SetItemText(item, 3, GetRowValue(row, L"MODIDATE"));
      m_files.SetItemData(item, (DWORD_PTR)(LONG_PTR)id);
    } else {
      CString line;
      // Gives lines such as "12/a.c/joe/3/N". HarvestMapItemNames takes the names out of this text
      // again, and DownloadMapFiles writes it to the map file, so the field order matters to both.
      // The temporary strings live until the Format call ends, so their pointers are valid.
      line.Format(L"%d/%s/%s/%s/%s\r\n", id, (LPCWSTR)name, (LPCWSTR)GetRowValue(row, L"MODI_USER"),
                  (LPCWSTR)GetRowValue(row, L"VERSION"), (LPCWSTR)status);
      text += line;
    }
  }
  m_files.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  return text;
}

void CDlgHarvest::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
  // The new item is null when the selection is removed, for example because the tree is emptied.
  if (!item) return;
  // An item that already has children needs only its files queried; one without any is asked for
  // its subfolders too.
  int filesOnly = m_tree.GetChildItem(item) ? 1 : 0;
  ListFolder((int)(LONG_PTR)m_tree.GetItemData(item), item, filesOnly, 1);
  CurrentFolderItem = item;
  // The label is more than display: GetOrCheckOut, ShowHistory and SetWorkingFolder read the local
  // folder back from it.
  SetDlgItemText(IDC_HV_PATH_LABEL, GetItemLocalFolder(item));
}

void CDlgHarvest::OnTreeRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint cursor;
  HTREEITEM item = HarvestTreeItemAtCursor(m_tree, &cursor);
  if (!item) return;
  CurrentFolderItem = item;
  // A change of selection runs OnTreeSelChanged, which updates the label that SetWorkingFolder
  // reads when the menu command arrives.
  m_tree.SelectItem(item);
  CMenu menu;
  if (!menu.LoadMenu(IDR_HV_WORKDIR_MENU)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CDlgHarvest::OnTreeFocus(NMHDR*, LRESULT* result) {
  *result = 0;
  // Stays set until a file row is selected. A click on a button does not change it, so
  // GetOrCheckOut still knows whether the folder or the file is meant.
  FocusInTree = 1;
}

void CDlgHarvest::OnFileChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
  // The notification also comes when a row loses its selection or changes otherwise; those cases
  // must not move the index.
  if (!(change->uNewState & LVIS_SELECTED)) return;
  SelectedFileIndex = change->iItem;
  if (SelectedFileIndex >= 0) FocusInTree = 0;
}

// ---------------------------------------------------------------------------
// Local folders

CString CDlgHarvest::GetLocalFolder(CString treePath) {
  CNxdScmAdpHarvest& a = Adaptor();
  CString working = a.WorkingDir();
  // The environment itself stands for the working folder. If none is set the user is asked once,
  // and the answer goes to both the registry and the adaptor, so later lookups find it. Cancelling
  // returns an empty path.
  if (treePath.CompareNoCase(a.Environment) == 0) {
    if (!working.IsEmpty()) return working;
    CDlgGetLastOption dialog;
    dialog.Folder = CurrentFolder();
    if (dialog.RunModal() != IDOK) return working;
    working = dialog.Folder;
    CScmRegKey setting(HKEY_CURRENT_USER, a.SettingsKey(), TRUE);
    WriteRegString(setting, REG_SZ, L"Working Dir", working);
    a.WorkingDir() = working;
    return working;
  }
  CString mapped;
  a.ReadWorkDir(&mapped, treePath);
  if (!mapped.IsEmpty()) return ScmWithoutBackslash(mapped);
  CString path = treePath;
  CString rest = treePath;
  // Climbs to the nearest parent with a folder of its own and keeps the remainder. For
  // "Repo\Src\Lib" with only "Repo" mapped to "D:\W", the cuts at 8 and then 4 leave "Src\Lib",
  // giving "D:\W\Src\Lib". A backslash at position 0 ends the climb, as there is no parent name
  // before it.
  for (;;) {
    int p = rest.ReverseFind(L'\\');
    if (p <= 0) break;
    rest = rest.Left(p);
    a.ReadWorkDir(&mapped, rest);
    if (!mapped.IsEmpty()) {
      path = treePath.Mid(p + 1);
      break;
    }
  }
  // No parent was mapped, so path is still the whole tree path and is placed below the working
  // folder.
  if (mapped.IsEmpty()) mapped = a.WorkingDir();
  // Without a local root there is no local folder (and nothing goes to the
  // root of the current drive).
  if (mapped.IsEmpty()) return CString();
  return ScmWithoutBackslash(ScmJoinPath(mapped, path));
}

void CDlgHarvest::RecordWorkDir(CString repositoryPath, CString localFolder) {
  // The repository path is the name of the registry value, and an empty name would stand for the
  // key's default value.
  if (repositoryPath.IsEmpty()) return;
  CScmRegKey workDir(HKEY_CURRENT_USER, Adaptor().WorkDirKey(), TRUE);
  WriteRegString(workDir, REG_SZ, repositoryPath, localFolder);
}

// ---------------------------------------------------------------------------
// Fetches

void CDlgHarvest::OpenMessageWindow(LPCWSTR operation) {
  // Must be cleared before a run; a "Stop" left from the last one would end the new walk after its
  // first folder.
  Adaptor().ProgressCancelled = 0;
  MessageWindow = CDlgMessage::Open(operation, &Adaptor().ProgressCancelled, &MessageWindow);
}

void CDlgHarvest::CloseMessageWindow() {
  if (!MessageWindow) return;
  CDlgMessage* window = MessageWindow;
  // Cleared before Close, so code that runs during the closing no longer finds the window and a
  // second call returns at once.
  MessageWindow = nullptr;
  window->Close();
}

void CDlgHarvest::AppendMessages(const CString& text) {
  CString all;
  GetDlgItemText(IDC_HV_MESSAGES, all);
  all += L"\r\n" + Adaptor().Masked(text);
  // Reduces every line break to "\n" first; replacing "\n" directly would turn an existing "\r\n"
  // into "\r\r\n".
  all.Replace(L"\r\n", L"\n");
  all.Replace(L"\n", L"\r\n");
  SetDlgItemText(IDC_HV_MESSAGES, all);
}

// Mode 1 checks out, mode 0 only gets. The selected file goes to the folder in the label; a folder
// goes through the options dialog, and cancelling that is the one case that returns 0.
int CDlgHarvest::GetOrCheckOut(int mode) {
  CWaitCursor wait;
  OpenMessageWindow(mode ? L"Check out" : L"Get Last Version");
  CString folder;
  GetDlgItemText(IDC_HV_PATH_LABEL, folder);
  if (!FocusInTree) {
    if (SelectedFileIndex >= 0 && !folder.IsEmpty()) {
      // The quotes keep a name with blanks together as one argument.
      CString items = L" " + ScmQuoteArg(m_files.GetItemText(SelectedFileIndex, 0)) + L" ";
      CString message;
      Adaptor().CheckOutItems(items, GetTreePath(CurrentFolderItem), folder, mode == 1, &message);
      AppendMessages(message);
    }
  } else {
    CDlgGetLastOption dialog;
    dialog.ShowRecursive = 1;
    dialog.Folder = folder;
    if (dialog.RunModal() != IDOK) {
      CloseMessageWindow();
      return 0;
    }
    FetchFolderItems(CurrentFolderItem, dialog.Recursive, mode, 0, dialog.Folder);
  }
  CloseMessageWindow();
  return 1;
}

// Fetches the files of one folder, with recurse 1 also those of its subfolders, and with siblings
// 1 those of the items after it on the same level. The first call passes siblings 0, so the
// neighbours of the chosen folder stay out; each descent passes the first child with siblings 1.
// An explicit localFolder takes precedence over the mapped one.
int CDlgHarvest::FetchFolderItems(HTREEITEM item, int recurse, int mode, int siblings, const wchar_t* localFolder) {
  if (!item) return 1;
  CNxdScmAdpHarvest& a = Adaptor();
  CString path = GetTreePath(item);
  CString local = localFolder && *localFolder ? CString(localFolder) : GetLocalFolder(path);
  if (local.IsEmpty()) return 1;
  CString target = local;
  CString messages;
  for (;;) {
    int id = (int)(LONG_PTR)m_tree.GetItemData(item);
    if (id >= 0) {
      CString text = ListFolder(id, item, 0, 0);
      CStringArray names;
      HarvestMapItemNames(text, &names);
      CString items;
      for (INT_PTR i = 0; i < names.GetSize(); ++i) items += L" " + ScmQuoteArg(names[i]);
      if (!items.IsEmpty()) a.CheckOutItems(items, path, target, mode == 1, &messages);
    }
    // Asked after ListFolder, which may just have added the first child.
    HTREEITEM child = m_tree.GetChildItem(item);
    if (recurse == 1 && child) FetchFolderItems(child, recurse, mode, 1, ScmJoinPath(target, m_tree.GetItemText(child)));
    // Lets a "Stop" request arrive before the flag is tested. The flag stays set, so the calling
    // levels end their loops too.
    if (MessageWindow) MessageWindow->Pump();
    if (siblings != 1 || a.ProgressCancelled) break;
    HTREEITEM next = m_tree.GetNextSiblingItem(item);
    if (!next) break;
    item = next;
    path = GetTreePath(item);
    // Siblings share the parent of the first folder: from "D:\W\Src\Bin" the next item "Doc" goes
    // to "D:\W\Src\Doc".
    target = ScmJoinPath(ScmFolderPart(local), m_tree.GetItemText(item));
  }
  AppendMessages(messages);
  return 1;
}

// ---------------------------------------------------------------------------
// Map files

void CDlgHarvest::DownloadMapFiles() {
  CWaitCursor wait;
  OpenMessageWindow(L"Download Nxd File");
  HTREEITEM root = m_tree.GetRootItem();
  HTREEITEM selected = m_tree.GetSelectedItem();
  // The first root item covers all top-level items after it; any other selection covers just its
  // own branch.
  if (root && selected == root) {
    DownloadMapFiles(root, 1, 1);
  } else if (selected) {
    DownloadMapFiles(selected, 1, 0);
  }
  CloseMessageWindow();
}

int CDlgHarvest::DownloadMapFiles(HTREEITEM item, int recurse, int siblings) {
  CNxdScmAdpHarvest& a = Adaptor();
  for (; item; item = m_tree.GetNextSiblingItem(item)) {
    int id = (int)(LONG_PTR)m_tree.GetItemData(item);
    CString path = GetTreePath(item);
    if (id >= 0) {
      CString folder = GetItemLocalFolder(item);
      // Runs even when there is no local folder, because it also adds the subfolders that the
      // descent below needs.
      CString listing = ListFolder(id, item, 0, 0);
      // A folder without a local root gets no map file (nothing is written
      // below the root of the current drive).
      if (!folder.IsEmpty()) {
        CString content;
        // For id 12 and path "Repo\Src" the file starts with "D/12=Repo\Src" and "C=", followed by
        // one line per file.
        content.Format(L"D/%d=%s\r\nC=\r\n", id, (LPCWSTR)path);
        SaveMapFile(folder, content + listing);
      }
    }
    if (HTREEITEM child = m_tree.GetChildItem(item)) DownloadMapFiles(child, recurse, 1);
    if (MessageWindow) MessageWindow->Pump();
    if (siblings != 1 || a.ProgressCancelled) break;
  }
  return 1;
}

void CDlgHarvest::SaveMapFile(CString folder, CString content) {
  CWaitCursor wait;
  // Map files are also written for folders whose files were not fetched, so the local folder may
  // not exist yet.
  Qz_Dir::MakeDir(folder, 1);
  WriteTextFile(ScmJoinPath(folder, kHarvestMapFileName), &content);
}

// ---------------------------------------------------------------------------
// History, login, working folder

void CDlgHarvest::ShowHistory() {
  if (SelectedFileIndex < 0) return;
  CDlgHistory dialog;
  // The id was stored with the row by ListFolder, so the history can be found without another
  // query by name.
  dialog.ItemId.Format(L"%d", (int)(LONG_PTR)m_files.GetItemData(SelectedFileIndex));
  dialog.ItemPath = GetTreePath(CurrentFolderItem) + L"\\" + m_files.GetItemText(SelectedFileIndex, 0);
  GetDlgItemText(IDC_HV_PATH_LABEL, dialog.LocalFolder);
  dialog.RunModal();
}

void CDlgHarvest::Login() {
  // Unless both dialogs were confirmed, the tree and the recorded folders stay as they are.
  if (Adaptor().Connect() != 1) return;
  RecordWorkDir(GetTreePath(m_tree.GetRootItem()), Adaptor().WorkingDir());
  FillRepositories();
}

void CDlgHarvest::SetWorkingFolder() {
  CString current;
  GetDlgItemText(IDC_HV_PATH_LABEL, current);
  CDlgGetLastOption dialog;
  dialog.Folder = current;
  if (dialog.RunModal() != IDOK) return;
  if (dialog.Folder.CompareNoCase(current) == 0) return;
  RecordWorkDir(GetTreePath(CurrentFolderItem), dialog.Folder);
  // The first root item stands for the whole work area: its folder is the
  // working folder itself.
  if (CurrentFolderItem && CurrentFolderItem == m_tree.GetRootItem()) {
    CNxdScmAdpHarvest& a = Adaptor();
    a.WorkingDir() = ScmWithoutBackslash(dialog.Folder);
    CScmRegKey setting(HKEY_CURRENT_USER, a.SettingsKey(), TRUE);
    WriteRegString(setting, REG_SZ, L"Working Dir", a.WorkingDir());
  }
  // The next fetch reads its target from the label, so the new folder counts without selecting the
  // item again.
  SetDlgItemText(IDC_HV_PATH_LABEL, dialog.Folder);
}

void CDlgHarvest::OnGet() { GetOrCheckOut(0); }
void CDlgHarvest::OnCheckOut() { GetOrCheckOut(1); }
void CDlgHarvest::OnShowHistory() { ShowHistory(); }
void CDlgHarvest::OnDownload() { DownloadMapFiles(); }
void CDlgHarvest::OnLogin() { Login(); }
void CDlgHarvest::OnSetWorkingDir() { SetWorkingFolder(); }
