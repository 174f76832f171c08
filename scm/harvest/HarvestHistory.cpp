// The version history dialog of the Harvest adaptor.
#include "HarvestHistory.h"
#include "HarvestAdaptor.h"
#include "ScmPaths.h"

namespace {

// Shows the versions of one file in a modal dialog and runs get, check-out and compare on the
// selected rows. ShowHistory resolves the item id and repository path and hands them over in
// public fields before RunModal, because OnInitDialog and Load read them. The buttons and menu
// commands end in FetchSelected or Compare, and both go through FetchVersion with the version text
// of column 0. A row carries its own state: its image tells whether the version can be compared,
// and its item data is an index into Descriptions.
const COLORREF kListMask = RGB(255, 255, 255);
const int kNormalImage = 2;
// Load gives this image to a version whose status is not N, and Compare reads it back through
// ImageOf to refuse the row. The picture is thus also the stored state, so changing an index
// affects behaviour as well as looks.
const int kReservedImage = 3;

// Dereferences the global without a test, so the adaptor must exist for as long as the dialog can
// run a command.
CNxdScmAdpHarvest& Adaptor() { return *g_pHarvestAdaptor; }

}  // namespace

// The adaptor's operation: the history of a file under Harvest.
int CNxdScmAdpHarvest::ShowHistory(CString path, CString*) {
  CString id;
  GetItemId(&id, path, 1);
  if (id.IsEmpty()) return SCM_NOT_SUPPORTED;
  CString repo;
  GetRepositoryPath(&repo, path, 1);
  CString title;
  // FetchVersion later splits this text again into view path and name: repository path \Proj\src
  // and file a.c give \Proj\src\a.c.
  title.Format(L"%s\\%s", (LPCWSTR)repo, (LPCWSTR)ScmNamePart(path));
  CDlgHistory dialog;
  dialog.ItemId = id;
  dialog.ItemPath = title;
  dialog.LocalFolder = ScmFolderPart(path);
  dialog.RunModal();
  return SCM_DONE;
}

BEGIN_MESSAGE_MAP(CDlgHistory, CHarvestDialog)
  ON_NOTIFY(NM_CLICK, IDC_HV_VERSIONS, &CDlgHistory::OnClick)
  ON_NOTIFY(NM_RCLICK, IDC_HV_VERSIONS, &CDlgHistory::OnRightClick)
  ON_BN_CLICKED(IDC_HV_DIFF, &CDlgHistory::OnCompare)
  ON_BN_CLICKED(IDC_HV_HISTORY_GET, &CDlgHistory::OnGet)
  ON_BN_CLICKED(IDC_HV_HISTORY_CHECKOUT, &CDlgHistory::OnCheckOut)
  ON_COMMAND(ID_HV_SHOW_DIFFERENCES, &CDlgHistory::OnCompare)
  ON_COMMAND(ID_HV_GET_LAST_VERSION, &CDlgHistory::OnGet)
  ON_COMMAND(ID_HV_CHECK_OUT, &CDlgHistory::OnCheckOut)
END_MESSAGE_MAP()

CDlgHistory::CDlgHistory() : CHarvestDialog(IDD_HV_HISTORY) {}

BOOL CDlgHistory::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  CString caption;
  caption.Format(L"History of $%s", (LPCWSTR)ItemPath);
  SetWindowText(caption);
  // The control must be attached before the list calls below, which need its window.
  m_list.SubclassDlgItem(IDC_HV_VERSIONS, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, L"Version", LVCFMT_LEFT, 50);
  m_list.InsertColumn(1, L"Modifier", LVCFMT_LEFT, 100);
  m_list.InsertColumn(2, L"Modified on", LVCFMT_LEFT, 100);
  m_list.InsertColumn(3, L"Description", LVCFMT_LEFT, 300);
  // Zero width keeps the version's object id in the row without showing it.
  m_list.InsertColumn(4, L"Version ID", LVCFMT_LEFT, 0);
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  Load();
  SetDlgItemText(IDC_HV_DESCRIPTION, L"");
  m_images.Create(IDB_HV_LIST, 16, 1, kListMask);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  return TRUE;
}

// When the id does not parse or the query fails, it returns before touching the list, the count or
// the creator text.
void CDlgHistory::Load() {
  int itemId = 0;
  CStringArray rows;
  if (!HarvestParseId(ItemId, &itemId) || !Adaptor().RunQuery(harvestsql::History(itemId), &rows)) return;
  m_list.DeleteAllItems();
  Descriptions.RemoveAll();
  CString creator;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    const CString& row = rows[i];
    CString version = GetRowValue(row, L"MAPPEDVERSION");
    CString status = GetRowValue(row, L"VERSIONSTATUS");
    // Takes the text from the first DESCRIPTION to the end of the row, then drops everything up to
    // the first equals sign. DESCRIPTION=Fix a=b therefore gives "Fix a=b". This relies on the
    // description being the last column of the query; a row without it gives an empty text.
    CString full = row.Mid(row.Find(L"DESCRIPTION") < 0 ? row.GetLength() : row.Find(L"DESCRIPTION"));
    full = full.Find(L'=') < 0 ? CString() : full.Mid(full.Find(L'=') + 1);
    full.Trim();
    if (version.IsEmpty()) continue;
    // Inserting at 0 pushes earlier rows down, so the last row of the query ends on top.
    int item = m_list.InsertItem(0, version, status == L"N" ? kNormalImage : kReservedImage);
    m_list.SetItemText(item, 1, GetRowValue(row, L"MODI_USER"));
    m_list.SetItemText(item, 2, GetRowValue(row, L"MODI_DATE"));
    m_list.SetItemText(item, 3, GetRowValue(row, L"DESCRIPTION"));
    m_list.SetItemText(item, 4, GetRowValue(row, L"VERSIONOBJID"));
    // Row numbers shift with each insertion, so the row keeps the index of its description. With
    // three rows, the first one read has index 0 but ends as list row 2.
    m_list.SetItemData(item, Descriptions.Add(full));
    if (i == rows.GetSize() - 1)
      creator.Format(L"Creator : %s / Created on : %s ", (LPCWSTR)GetRowValue(row, L"CRE_USER"),
                     (LPCWSTR)GetRowValue(row, L"CRE_DATE"));
  }
  CString count;
  count.Format(L"History : %d items", (int)rows.GetSize());
  SetDlgItemText(IDC_HV_COUNT, count);
  SetDlgItemText(IDC_HV_CREATOR, creator);
  // Columns 0 to 2 are fitted to their contents now that the rows exist; the description keeps its
  // width and the id column stays hidden.
  for (int column = 0; column < 3; ++column) m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
}

// If the list does not fill the structure, the zeroed image index comes back, which is not
// kReservedImage.
int CDlgHistory::ImageOf(int row) const {
  LVITEMW item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  m_list.GetItem(&item);
  return item.iImage;
}

void CDlgHistory::OnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  // A click beside the rows reports -1, and the description shown before stays.
  if (row < 0) return;
  INT_PTR index = (INT_PTR)m_list.GetItemData(row);
  if (index < 0 || index >= Descriptions.GetSize()) return;
  CString text = Descriptions[index];
  // Existing pairs are first reduced to single line feeds, so the second replacement cannot double
  // a carriage return. "a\r\nb\nc" ends as "a\r\nb\r\nc", the form an edit control needs.
  text.Replace(L"\r\n", L"\n");
  text.Replace(L"\n", L"\r\n");
  SetDlgItemText(IDC_HV_DESCRIPTION, text);
}

void CDlgHistory::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CMenu menu;
  if (!menu.LoadMenu(IDR_HV_HISTORY_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  UINT selected = m_list.GetSelectedCount();
  UINT one = selected == 1 ? MF_ENABLED : MF_GRAYED;
  // The enabled states mirror the tests in Compare, which takes one or two rows, and in
  // FetchSelected, which takes exactly one.
  popup->EnableMenuItem(ID_HV_SHOW_DIFFERENCES, MF_BYCOMMAND | (selected == 1 || selected == 2 ? MF_ENABLED : MF_GRAYED));
  popup->EnableMenuItem(ID_HV_GET_LAST_VERSION, MF_BYCOMMAND | one);
  popup->EnableMenuItem(ID_HV_CHECK_OUT, MF_BYCOMMAND | one);
  CPoint cursor;
  GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// Builds and runs one fetch command. With compareCopy the file goes to the work folder and is
// renamed; otherwise it stays under its own name in LocalFolder. The update flag selects the
// check-out process instead of the browse process.
CString CDlgHistory::FetchVersion(int compareCopy, CString version, int update) {
  CNxdScmAdpHarvest& a = Adaptor();
  CString process = HarvestProcessOption(update ? a.CheckOutProcess : a.BrowseProcess);
  CString viewPath = ScmFolderPart(ItemPath);
  CString name = ScmNamePart(ItemPath);
  CString target = compareCopy ? a.WorkFolder : LocalFolder;
  CString command = harvestcmd::FetchVersion(a.Context(), name, viewPath, version, process, target, update);
  CString fetched = ScmJoinPath(target, name);
  // A copy left by an earlier fetch is never compared in place of this one.
  if (compareCopy) DeleteLocalFile(fetched, nullptr);
  CString output;
  DWORD code = 0;
  if (!a.RunCommand(command, &output, a.WorkFolder, 0, 1, &code) || code != 0) return L"ERROR";
  if (!compareCopy) return CString();
  // The version in the name keeps two fetches of the same file apart: versions 3 and 5 of a.c
  // become V_3_a.c and V_5_a.c. Without the rename the second fetch would land on the first.
  CString copy = ScmJoinPath(target, L"V_" + version + L"_" + name);
  // MoveFileW fails when the target exists, so the copy of an earlier comparison has to go first.
  DeleteLocalFile(copy, nullptr);
  if (!MoveFileW(fetched, copy)) return L"ERROR";
  return copy;
}

void CDlgHistory::FetchSelected(int update) {
  if (m_list.GetSelectedCount() != 1) return;
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  CNxdScmAdpHarvest& a = Adaptor();
  a.ShowProgress(update ? L"Checkout" : L"Get Selected Version");
  FetchVersion(0, m_list.GetItemText(row, 0), update);
  a.CloseProgress();
}

void CDlgHistory::OnGet() { FetchSelected(0); }
void CDlgHistory::OnCheckOut() { FetchSelected(1); }
void CDlgHistory::OnCompare() { Compare(); }

// With one row selected the version is compared with the local file, with two rows the versions
// are compared with each other. The upper row is fetched first and becomes the first argument.
void CDlgHistory::Compare() {
  UINT n = m_list.GetSelectedCount();
  if (n != 1 && n != 2) return;
  CNxdScmAdpHarvest& a = Adaptor();
  int first = m_list.GetNextItem(-1, LVNI_SELECTED);
  CString name = ScmNamePart(ItemPath);
  CString warning = L"Warning: No version found for filename or pattern : " + name;
  if (ImageOf(first) == kReservedImage) {
    MessageBox(warning, nullptr, MB_OK);
    return;
  }
  CString file1 = FetchVersion(1, m_list.GetItemText(first, 0), 0);
  if (file1.IsEmpty() || file1.CompareNoCase(L"ERROR") == 0) return;
  CString file2;
  if (n == 1) {
    // The local file is compared through a copy in the work folder, so the comparison is not given
    // the user's own file.
    file2 = a.CopyForCompare(ScmJoinPath(LocalFolder, name), nullptr);
    if (file2.IsEmpty()) return;
  } else {
    int second = m_list.GetNextItem(first, LVNI_SELECTED);
    if (ImageOf(second) == kReservedImage) {
      MessageBox(warning, nullptr, MB_OK);
      return;
    }
    file2 = FetchVersion(1, m_list.GetItemText(second, 0), 0);
    if (file2.IsEmpty() || file2.CompareNoCase(L"ERROR") == 0) return;
  }
  CString output;
  a.RunCommand(harvestcmd::Compare(file1, file2), &output, a.WorkFolder, 0, 1);
  if (n == 2) DeleteLocalFile(file2, nullptr);
}
