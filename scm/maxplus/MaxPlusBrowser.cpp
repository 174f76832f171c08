// The MaxPlus client window.
#include "MaxPlusBrowser.h"
#include "MaxPlusAdaptor.h"
#include "ScmPaths.h"

#include <qz/QzFile.h>

#include <shlobj.h>

namespace {

// Shows the server's categories as a tree and their contents as a list, and runs downloads,
// check-outs, check-ins and undo on the selection. Opening the window posts this message, whose
// handler asks for a login if needed and fills the tree; selecting a category then loads its
// subcategories and its contents. Local paths are built from the edited working folder and the
// category names, and g_pMaxPlusAdaptor supplies the session, the locks and the transfers.
// SelectedCategoryItem and SelectedRow tell the handlers what to act on, so they must follow the
// tree and the list.
constexpr UINT WM_MAXPLUS_FILL_TREE = WM_APP + 1;
// Pixels of this pure red in the image strip are drawn transparent, so the icons cannot use that
// colour themselves.
const COLORREF kTransparent = RGB(255, 0, 0);

// Positions in the IDB_MAXPLUS_IMAGES strip; the numbers and the order of the pictures in the
// bitmap have to change together.
enum { kImageCategory = 0, kImageTopCategory = 1, kImageContent = 2, kImageMine = 3 };

// "A/B/C" gives "A/B" and the name "C". Without a slash ReverseFind returns -1, so the whole text
// becomes the name and the parent is empty.
CString SplitLast(const CString& path, CString* name) {
  int slash = path.ReverseFind(L'/');
  *name = path.Mid(slash + 1);
  return slash < 0 ? CString() : path.Left(slash);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMaxPlus, CMaxPlusDialog)
  ON_MESSAGE(WM_MAXPLUS_FILL_TREE, &CDlgMaxPlus::OnFillTree)
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_MAXPLUS_TREE, &CDlgMaxPlus::OnSelectCategory)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_MAXPLUS_LIST, &CDlgMaxPlus::OnContentChanged)
  ON_EN_KILLFOCUS(IDC_MAXPLUS_WORKDIR, &CDlgMaxPlus::OnFolderKillFocus)
  ON_BN_CLICKED(IDC_MAXPLUS_BROWSE, &CDlgMaxPlus::OnBrowseFolder)
  ON_BN_CLICKED(IDC_MAXPLUS_GET_LATEST, &CDlgMaxPlus::OnGetLastVersion)
  ON_BN_CLICKED(IDC_MAXPLUS_CHECKOUT, &CDlgMaxPlus::OnCheckOut)
  ON_BN_CLICKED(IDC_MAXPLUS_CHECKIN, &CDlgMaxPlus::OnCheckIn)
  ON_BN_CLICKED(IDC_MAXPLUS_UNDO, &CDlgMaxPlus::OnUndoCheckOut)
  ON_BN_CLICKED(IDC_MAXPLUS_REFRESH, &CDlgMaxPlus::OnRefreshStatus)
  ON_BN_CLICKED(IDC_MAXPLUS_LOGIN, &CDlgMaxPlus::OnLogin)
END_MESSAGE_MAP()

CDlgMaxPlus::CDlgMaxPlus() : CMaxPlusDialog(IDD_MAXPLUS_BROWSER) {}

BOOL CDlgMaxPlus::OnInitDialog() {
  CMaxPlusDialog::OnInitDialog();
  // The controls must be attached before the image lists, columns and styles below can be set
  // through them.
  m_tree.SubclassDlgItem(IDC_MAXPLUS_TREE, this);
  m_list.SubclassDlgItem(IDC_MAXPLUS_LIST, this);
  m_images.Create(IDB_MAXPLUS_IMAGES, 16, 1, kTransparent);
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, L"File Name", LVCFMT_LEFT, 200);
  m_list.InsertColumn(1, L"Version", LVCFMT_LEFT, 50);
  m_list.InsertColumn(2, L"Date", LVCFMT_LEFT, 100);
  // Replaces the width of 200 by one that fits the header; ReadContentList repeats this once rows
  // exist.
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  SetDlgItemText(IDC_MAXPLUS_WORKDIR, EditedFolder);
  SetDlgItemText(IDC_MAXPLUS_TOP_CATEGORY, L"$");
  SetDlgItemText(IDC_MAXPLUS_CATEGORY_PATH, L"$");
  // 0.35 is the shared edge between the tree and the right side, and 0.7 the one between list and
  // log, so the matching anchors must be changed together.
  SetResize(IDC_MAXPLUS_TREE, TkAnchor::TopLeft, TkAnchor(0.35, 1));
  SetResize(IDC_MAXPLUS_TOP_CATEGORY, TkAnchor(0.35, 0), TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_CATEGORY_PATH, TkAnchor(0.35, 0), TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_LIST, TkAnchor(0.35, 0), TkAnchor(1, 0.7));
  SetResize(IDC_MAXPLUS_LOG, TkAnchor(0.35, 0.7), TkAnchor::BottomRight);
  SetResize(IDC_MAXPLUS_LABEL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_MAXPLUS_WORKDIR, TkAnchor::BottomLeft, TkAnchor(0.35, 1));
  SetResize(IDC_MAXPLUS_BROWSE, TkAnchor(0.35, 1), TkAnchor(0.35, 1));
  for (int id : {IDC_MAXPLUS_GET_LATEST, IDC_MAXPLUS_CHECKOUT, IDC_MAXPLUS_CHECKIN, IDC_MAXPLUS_UNDO,
                 IDC_MAXPLUS_REFRESH, IDC_MAXPLUS_LOGIN, IDOK, IDCANCEL})
    SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  // The server is asked once the window is shown.
  PostMessage(WM_MAXPLUS_FILL_TREE);
  return TRUE;
}

LRESULT CDlgMaxPlus::OnFillTree(WPARAM, LPARAM) {
  // An empty SiteId is taken as not logged in yet. The tree is filled afterwards whether or not
  // the login was confirmed.
  if (g_pMaxPlusAdaptor && g_pMaxPlusAdaptor->SiteId.IsEmpty()) {
    CDlgLogin login;
    login.RunModal();
  }
  FillCategoryTree();
  return 0;
}

// Empties the tree before asking, so a failed request leaves it empty rather than showing another
// site's categories.
int CDlgMaxPlus::FillCategoryTree() {
  m_tree.DeleteAllItems();
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  if (!adaptor) return 0;
  CString reply;
  if (adaptor->MaxPlusExchange(maxplusreq::TopCategories(adaptor->SiteId), &reply) != 1) return 0;
  HTREEITEM root = m_tree.InsertItem(adaptor->SiteName, kImageCategory, kImageCategory, TVI_ROOT, TVI_LAST);
  // The root stands for the site and carries id 0, which is sent as the category when its contents
  // are requested.
  m_tree.SetItemData(root, 0);
  for (const MaxPlusCategory& category : MaxPlusParseTopCategories(reply)) {
    // Category names become local folder names, so one that is not usable as such is left out of
    // the tree.
    if (!MaxPlusSafeName(category.name)) continue;
    HTREEITEM item = m_tree.InsertItem(category.name, kImageTopCategory, kImageTopCategory, root, TVI_LAST);
    // The id travels in the item data. Going through LONG_PTR keeps the sign, so -1 reads back as
    // -1 in 64-bit builds too.
    m_tree.SetItemData(item, (DWORD_PTR)(LONG_PTR)_wtoi(category.id));
  }
  m_tree.Expand(root, TVE_EXPAND);
  return 1;
}

void CDlgMaxPlus::LoadSubCategories(HTREEITEM item) {
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  HTREEITEM parent = item ? m_tree.GetParentItem(item) : nullptr;
  // Only a top category passes: the root has no parent, and deeper items have a grandparent. One
  // that already has children was loaded before and is not requested again.
  if (!adaptor || !parent || m_tree.GetParentItem(parent) || m_tree.ItemHasChildren(item)) return;
  CString reply;
  int categoryId = (int)(LONG_PTR)m_tree.GetItemData(item);
  if (adaptor->MaxPlusExchange(maxplusreq::SubCategories(adaptor->SiteId, categoryId), &reply) == 1) {
    for (const MaxPlusCategory& category : MaxPlusParseSubCategories(reply)) {
      CString name;
      CString parentPath = SplitLast(category.name, &name);
      if (!MaxPlusSafeName(name)) continue;
      // The reply lists descendants by path, so parents should come before children: if "A/B/C"
      // arrives before "A/B", the search stops at A and C is hung under A.
      HTREEITEM under = FindCategoryItem(parentPath);
      if (!under) continue;
      HTREEITEM child = m_tree.InsertItem(name, kImageCategory, kImageCategory, under, TVI_LAST);
      m_tree.SetItemData(child, (DWORD_PTR)(LONG_PTR)_wtoi(category.id));
    }
  }
  m_tree.Expand(item, TVE_EXPAND);
}

// Walks down from the root's children one name at a time, ignoring case. On a mismatch it returns
// the deepest item reached, and null only if not even the first name fits, as with an empty path.
HTREEITEM CDlgMaxPlus::FindCategoryItem(LPCWSTR path) {
  HTREEITEM root = m_tree.GetRootItem();
  HTREEITEM found = nullptr;
  HTREEITEM sibling = root ? m_tree.GetChildItem(root) : nullptr;
  CString text = path ? path : L"";
  int start = 0;
  // For "A/B", of length 3, start goes 0, 2, 4: the last name ends at the text's end and moves
  // start past it, which ends the loop.
  while (start <= text.GetLength()) {
    int slash = text.Find(L'/', start);
    if (slash < 0) slash = text.GetLength();
    CString part = text.Mid(start, slash - start);
    HTREEITEM match = nullptr;
    for (HTREEITEM item = sibling; item && !match; item = m_tree.GetNextSiblingItem(item))
      if (m_tree.GetItemText(item).CompareNoCase(part) == 0) match = item;
    if (!match) break;
    found = match;
    sibling = m_tree.GetChildItem(match);
    start = slash + 1;
  }
  return found;
}

CString CDlgMaxPlus::GetCategoryPath(HTREEITEM item) {
  if (!item) return CString();
  CString path;
  // Climbs to the root and puts each parent's name in front, so B below A gives "A/B". The site's
  // own name is left out of the path.
  for (HTREEITEM at = item; at && m_tree.GetParentItem(at); at = m_tree.GetParentItem(at))
    path = path.IsEmpty() ? m_tree.GetItemText(at) : m_tree.GetItemText(at) + L"/" + path;
  return m_tree.GetParentItem(item) ? path : m_tree.GetItemText(item);
}

// An empty category path means the selected category. With C:\work, A/B and x.prt the result is
// C:\work\A\B\x.prt; an empty result means a name was refused, and callers must skip the file.
CString CDlgMaxPlus::MakeLocalPath(LPCWSTR fileName, LPCWSTR categoryPath) {
  CString category = categoryPath && *categoryPath ? CString(categoryPath) : GetCategoryPath(SelectedCategoryItem);
  if (!MaxPlusSafeName(fileName)) return CString();
  // Every name of the path must stay a folder of its own below the working folder.
  int start = 0;
  while (start < category.GetLength()) {
    int slash = category.Find(L'/', start);
    if (slash < 0) slash = category.GetLength();
    if (!MaxPlusSafeName(category.Mid(start, slash - start))) return CString();
    start = slash + 1;
  }
  CString path = ScmWithBackslash(EditedFolder);
  category.Replace(L'/', L'\\');
  path += category;
  return ScmWithBackslash(path) + fileName;
}

// Has two modes. Without download it fills the list and returns nothing; with download it fetches
// every usable content, leaves the list empty and returns the lines for the map file.
CString CDlgMaxPlus::ReadContentList(const CString& reply, int categoryId, int download, LPCWSTR categoryPath) {
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  CString lines;
  m_list.DeleteAllItems();
  // While set, OnContentChanged ignores the notifications that inserting rows causes, so they do
  // not move SelectedRow.
  Filling = 1;
  CString category;
  category.Format(L"%d", categoryId);
  for (const MaxPlusContent& content : MaxPlusParseContents(reply)) {
    CString localPath = MakeLocalPath(content.fileName, categoryPath);
    if (localPath.IsEmpty() || !adaptor) continue;
    int mine = adaptor->IsCheckedOutByMe(localPath, nullptr);
    if (!download) {
      int row = m_list.InsertItem(0, content.fileName, mine ? kImageMine : kImageContent);
      m_list.SetItemText(row, 1, content.version);
      // The id is stored with the row because the check-out, check-in and undo handlers read it
      // back through SelectedContent.
      m_list.SetItemData(row, (DWORD_PTR)(LONG_PTR)_wtoi(content.id));
      continue;
    }
    lines += MaxPlusContentLine(category, content, mine);
    BOOL fetched = adaptor->MaxPlusDownloadContent(content.id, localPath, 0);
    CString log;
    log.Format(L"Download.. %s \r\n", (LPCWSTR)localPath);
    // A failed fetch is logged and the loop goes on; the content keeps its line in the map text.
    if (!fetched) log += L"  failed: " + adaptor->LastError + L"\r\n";
    AppendLog(log);
  }
  Filling = 0;
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  return lines;
}

// A call covers a run of sibling items but writes for their parent: it collects the siblings'
// category lines, fetches the parent's contents and stores both in the map file of the parent's
// folder. Recursion goes first, so deeper folders are written before their parents.
int CDlgMaxPlus::DownloadCategory(HTREEITEM first, int recurse) {
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  if (!adaptor || !first) return 0;
  CString categoryLines, contentLines;
  for (HTREEITEM item = first; item; item = m_tree.GetNextSiblingItem(item)) {
    CString id;
    id.Format(L"%d", (int)(LONG_PTR)m_tree.GetItemData(item));
    categoryLines += MaxPlusCategoryLine(id, m_tree.GetItemText(item));
    if (recurse && m_tree.ItemHasChildren(item)) DownloadCategory(m_tree.GetChildItem(item), 1);
  }
  // The site itself has no folder of its own: the working folder's map file
  // is the one its categories' call wrote.
  HTREEITEM parent = m_tree.GetParentItem(first);
  if (!parent) return 1;
  int parentId = (int)(LONG_PTR)m_tree.GetItemData(parent);
  CString reply;
  if (adaptor->MaxPlusExchange(maxplusreq::Contents(adaptor->SiteId, parentId), &reply) != 1) return 0;
  contentLines = ReadContentList(reply, parentId, 1, GetCategoryPath(parent));
  CString folder;
  // Builds the folder from the inside out: for B below A, folder is first "B", then "A\B". It
  // stays empty for the root, so that map file lands in the working folder.
  for (HTREEITEM at = parent; at && m_tree.GetParentItem(at); at = m_tree.GetParentItem(at)) {
    CString name = m_tree.GetItemText(at);
    name.TrimLeft(L" ");
    folder = folder.IsEmpty() ? name : name + L"\\" + folder;
  }
  CString mapFile = EditedFolder;
  if (!mapFile.IsEmpty() && mapFile[mapFile.GetLength() - 1] != L'\\' && !folder.IsEmpty() && folder[0] != L'\\')
    mapFile += L"\\";
  mapFile = ScmWithBackslash(mapFile + folder);
  // The folder may not exist yet, for instance when the category has no contents, so it is made
  // before the map file is written.
  Qz_Dir::MakeDir(mapFile, 1);
  mapFile += kMaxPlusMapFileName;
  DWORD error = 0;
  // Category and content lines share one file; RefreshMapFile later replaces only the content
  // lines. A write failure is logged and does not stop the download.
  if (!MaxPlusWriteTextFile(mapFile, categoryLines + contentLines, &error)) {
    CString log;
    log.Format(L"The map file %s cannot be written (error %u).\r\n", (LPCWSTR)mapFile, (unsigned)error);
    AppendLog(log);
  }
  return 1;
}

void CDlgMaxPlus::AppendLog(const CString& text) {
  CEdit* log = (CEdit*)GetDlgItem(IDC_MAXPLUS_LOG);
  if (!log) return;
  int end = log->GetWindowTextLength();
  // An empty selection at the end makes ReplaceSel insert there instead of overwriting the log.
  log->SetSel(end, end);
  log->ReplaceSel(text);
}

// ---------------------------------------------------------------------------
// Handlers

void CDlgMaxPlus::OnSelectCategory(NMHDR* header, LRESULT* result) {
  *result = 0;
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
  // Has to be set before ReadContentList, which is given an empty path here and so makes
  // MakeLocalPath use this item.
  SelectedCategoryItem = item;
  if (!adaptor || !item) return;
  int categoryId = (int)(LONG_PTR)m_tree.GetItemData(item);
  LoadSubCategories(item);
  CString reply;
  if (adaptor->MaxPlusExchange(maxplusreq::Contents(adaptor->SiteId, categoryId), &reply) != 1) return;
  ReadContentList(reply, categoryId, 0, L"");
  CString path = GetCategoryPath(item);
  int slash = path.Find(L'/', 1);
  SetDlgItemText(IDC_MAXPLUS_CATEGORY_PATH, L"$" + path);
  // For "A/B" the fields show "$A/B" and "$A"; for "A" alone there is no slash, and the top field
  // shows "$" and a blank.
  SetDlgItemText(IDC_MAXPLUS_TOP_CATEGORY, L"$" + (slash > 0 ? path.Left(path.Find(L'/')) : CString(L" ")));
}

void CDlgMaxPlus::OnContentChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!Filling) SelectedRow = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
}

void CDlgMaxPlus::OnFolderKillFocus() { GetDlgItemText(IDC_MAXPLUS_WORKDIR, EditedFolder); }

void CDlgMaxPlus::OnBrowseFolder() {
  BROWSEINFOW info = {};
  info.hwndOwner = m_hWnd;
  info.lpszTitle = L"Set Working Directory";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH * 2] = {};
  if (SHGetPathFromIDListW(chosen, path)) SetDlgItemText(IDC_MAXPLUS_WORKDIR, path);
  // The shell allocates the item list and leaves it to the caller to free.
  CoTaskMemFree(chosen);
}

// TRUE means the folder is missing and the caller must stop; the focus is then already in the
// field to fill in.
BOOL CDlgMaxPlus::NeedFolder() {
  if (!EditedFolder.IsEmpty()) return FALSE;
  GotoDlgCtrl(GetDlgItem(IDC_MAXPLUS_WORKDIR));
  return TRUE;
}

void CDlgMaxPlus::OnGetLastVersion() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item || NeedFolder()) return;
  CWaitCursor wait;
  DownloadCategory(item, 1);
}

BOOL CDlgMaxPlus::SelectedContent(int* contentId, CString* localPath) {
  // SelectedRow can outlive the rows it was taken from, as a newly filled list may be shorter, so
  // it is checked against the present count.
  if (SelectedRow < 0 || SelectedRow >= m_list.GetItemCount()) return FALSE;
  *contentId = (int)(LONG_PTR)m_list.GetItemData(SelectedRow);
  if (*contentId < 0) return FALSE;
  *localPath = MakeLocalPath(m_list.GetItemText(SelectedRow, 0), L"");
  return !localPath->IsEmpty();
}

void CDlgMaxPlus::ShowMine(int row, const CString& localPath) {
  int mine = g_pMaxPlusAdaptor && g_pMaxPlusAdaptor->IsCheckedOutByMe(localPath, nullptr);
  // LVIF_IMAGE limits the change to the icon, so the null text does not clear the file name.
  m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, mine ? kImageMine : kImageContent, 0, 0, 0);
}

void CDlgMaxPlus::OnRefreshStatus() {
  if (!g_pMaxPlusAdaptor) return;
  // The locks are reloaded once before the loop; the rows are then compared with that list without
  // further requests.
  g_pMaxPlusAdaptor->RefreshLockedList();
  for (int row = 0; row < m_list.GetItemCount(); ++row) ShowMine(row, MakeLocalPath(m_list.GetItemText(row, 0), L""));
}

void CDlgMaxPlus::OnCheckOut() {
  int contentId = -1;
  CString localPath;
  if (!g_pMaxPlusAdaptor || !SelectedContent(&contentId, &localPath) || NeedFolder()) return;
  // Kept before the server calls, so the icon is updated on the row the action was started for.
  int row = SelectedRow;
  if (!g_pMaxPlusAdaptor->CheckOutContent(localPath)) return;
  // CheckOutContent has recorded the path already; RecordCheckOut finds that entry and adds no
  // second one.
  g_pMaxPlusAdaptor->RecordCheckOut(localPath, 0);
  ShowMine(row, localPath);
}

void CDlgMaxPlus::OnCheckIn() {
  int contentId = -1;
  CString localPath;
  if (!g_pMaxPlusAdaptor || !SelectedContent(&contentId, &localPath) || NeedFolder()) return;
  int row = SelectedRow;
  if (!g_pMaxPlusAdaptor->CheckInContent(localPath, L"")) return;
  // The next check-out or check-in sends the version found in the map file, so the map is reloaded
  // after the server has taken a new one.
  g_pMaxPlusAdaptor->RefreshMapFile(localPath);
  g_pMaxPlusAdaptor->RecordCheckOut(localPath, 1);
  ShowMine(row, localPath);
}

void CDlgMaxPlus::OnUndoCheckOut() {
  int contentId = -1;
  CString localPath;
  if (!g_pMaxPlusAdaptor || !SelectedContent(&contentId, &localPath)) return;
  CString reply;
  // Uses the id stored in the row, so no map file is needed. The local lock entry goes only after
  // the server confirms the release.
  if (g_pMaxPlusAdaptor->MaxPlusExchange(maxplusreq::ReleaseLock(contentId), &reply) == 1 &&
      reply.Find(kMaxPlusCommandTrue) >= 0)
    g_pMaxPlusAdaptor->RecordCheckOut(localPath, 1);
}

void CDlgMaxPlus::OnLogin() {
  CDlgLogin login;
  login.RunModal();
}

void CDlgMaxPlus::OnOK() {
  // Read again here because Enter can close the window while the focus is still in the field,
  // before its kill-focus handler has run.
  GetDlgItemText(IDC_MAXPLUS_WORKDIR, EditedFolder);
  if (g_pMaxPlusAdaptor) {
    // WriteSettings saves the adaptor's own working folder, so it must be assigned first or the
    // old folder would be stored.
    g_pMaxPlusAdaptor->WorkingFolder() = EditedFolder;
    g_pMaxPlusAdaptor->WriteSettings();
  }
  CMaxPlusDialog::OnOK();
}
