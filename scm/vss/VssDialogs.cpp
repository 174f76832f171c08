// The dialogs of the SourceSafe adaptor.
#include "VssDialogs.h"
#include "VssAdaptor.h"
#include "ScmCheckList.h"
#include "ScmPaths.h"

#include <shlobj.h>

#include <vector>

// Runs the adaptor's dialogs: login, the file selection lists, the history filter, and the history
// of an item with its details, view and comparison. The caller fills a dialog's members, calls
// RunModal, and reads the results from the members or, after a login, from the adaptor, which is
// reached through g_pVssAdaptor. In the history list each row keeps its version number as item
// data. The buttons turn that number back into an automation object, and VssGetCopy writes the
// contents of such an object to a local file.
INT_PTR CVssDialog::RunModal() {
  // Has to live until DoModal returns, because OnInitDialog may still load resources by number, as
  // the history dialog does with its bitmap.
  CVssResources resources;
  return DoModal();
}

// Gets the item into the file local and answers the path written, or an empty string on failure.
// hr may be null; callers that report the error pass it, the others test the answer for being
// empty.
CString VssGetCopy(const CScmDispatch& item, const CString& local, long flags, HRESULT* hr) {
  BSTR path = SysAllocString(local);
  // Passed by reference because Get may replace the string with the path it really used. That is
  // why path is read back after the call, and why the string freed is the one it holds then.
  CScmVariant args[2] = {CScmVariant::ByRef(&path), CScmVariant(flags)};
  HRESULT result = item.Invoke(L"Get", DISPATCH_METHOD, args, 2, nullptr);
  CString written = SUCCEEDED(result) && path ? CString(path) : CString();
  SysFreeString(path);
  if (hr) *hr = result;
  return written;
}

// ---------------------------------------------------------------------------
// Login

BEGIN_MESSAGE_MAP(CDlgLogin, CVssDialog)
  ON_BN_CLICKED(IDC_VSS_BROWSE_DATABASE, &CDlgLogin::OnBrowseDatabase)
  ON_BN_CLICKED(IDC_VSS_BROWSE_FOLDER, &CDlgLogin::OnBrowseFolder)
END_MESSAGE_MAP()

BOOL CDlgLogin::OnInitDialog() {
  CVssDialog::OnInitDialog();
  // Shows what the adaptor holds now, so a login that was forced by one missing value needs only
  // that one typed in.
  if (CNxdSCMAdpVSSApp* adaptor = g_pVssAdaptor) {
    SetDlgItemText(IDC_VSS_USER, adaptor->UserName());
    SetDlgItemText(IDC_VSS_PASSWORD, adaptor->Password());
    SetDlgItemText(IDC_VSS_DATABASE, adaptor->DatabasePath());
    SetDlgItemText(IDC_VSS_WORKING_FOLDER, adaptor->WorkingFolder());
  }
  return TRUE;
}

void CDlgLogin::OnBrowseDatabase() {
  CFileDialog dialog(TRUE, L"ini", L"*.ini", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                     L"SourceSafe Databases (srcsafe.ini)|*.ini||", this);
  if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_VSS_DATABASE, dialog.GetPathName());
}

void CDlgLogin::OnBrowseFolder() {
  BROWSEINFOW info = {};
  info.hwndOwner = m_hWnd;
  info.lpszTitle = L"Set Working Directory";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  // Fails for a choice that has no file system path; the field then keeps its text.
  if (SHGetPathFromIDListW(chosen, path)) SetDlgItemText(IDC_VSS_WORKING_FOLDER, path);
  // The shell allocates the item list and leaves it to the caller to free.
  CoTaskMemFree(chosen);
}

// Shows the text and moves the focus to the field at fault. OnOK returns right after it without
// calling the base class, which keeps the dialog open.
BOOL CDlgLogin::Refuse(LPCWSTR text, int focus) {
  MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  if (CWnd* field = GetDlgItem(focus)) field->SetFocus();
  return FALSE;
}

void CDlgLogin::OnOK() {
  CString user, password, database, folder;
  GetDlgItemText(IDC_VSS_USER, user);
  GetDlgItemText(IDC_VSS_PASSWORD, password);
  GetDlgItemText(IDC_VSS_DATABASE, database);
  GetDlgItemText(IDC_VSS_WORKING_FOLDER, folder);
  if (user.IsEmpty()) return (void)Refuse(L"User Name is empty!", IDC_VSS_USER);
  if (database.IsEmpty()) return (void)Refuse(L"Database is empty!", IDC_VSS_DATABASE);
  if (folder.IsEmpty()) return (void)Refuse(L"Working Folder is empty!", IDC_VSS_WORKING_FOLDER);
  // Checked before the database is opened, so that a wrong folder does not cost the adaptor its
  // present connection.
  if (!ScmFolderExists(folder)) return (void)Refuse(L"The specified working folder does not exist!", IDC_VSS_WORKING_FOLDER);
  CNxdSCMAdpVSSApp* adaptor = g_pVssAdaptor;
  if (!adaptor) return;
  CString message;
  // Tried with the local copies. The adaptor's texts change only after success, so a refused login
  // leaves them as they were and the user can correct the fields. On success the connection is
  // already in place when ConnectDatabase sees IDOK.
  if (!adaptor->OpenDatabase(user, password, database, &message)) {
    if (!message.IsEmpty()) MessageBox(message, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  adaptor->UserName() = user;
  adaptor->Password() = password;
  adaptor->DatabasePath() = database;
  adaptor->WorkingFolder() = folder;
  CVssDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Selection lists

BEGIN_MESSAGE_MAP(CVssFileList, CVssDialog)
  ON_BN_CLICKED(IDC_VSS_SELECT_ALL, &CVssFileList::OnSelectAll)
END_MESSAGE_MAP()

CVssFileList::CVssFileList(UINT templateId, LPCWSTR caption, LPCWSTR columnTitle)
    : CVssDialog(templateId), m_caption(caption), m_columnTitle(columnTitle) {}

BOOL CVssFileList::OnInitDialog() {
  CVssDialog::OnInitDialog();
  SetWindowText(m_caption);
  // The control has to be attached to m_list before ScmFillCheckList can add its column and rows.
  m_list.SubclassDlgItem(IDC_VSS_LIST, this);
  ScmFillCheckList(m_list, m_columnTitle, m_paths);
  return TRUE;
}

void CVssFileList::OnSelectAll() { ScmCheckAllRows(m_list); }

void CVssFileList::OnOK() {
  // m_paths is input and output: OnInitDialog lists it, and here it is replaced by the checked
  // rows. It may come back empty, so callers look at its size as well as at IDOK.
  ScmCheckedRows(m_list, &m_paths);
  // Not every template has a message field; without one m_message stays as the caller set it.
  if (GetDlgItem(IDC_VSS_MESSAGE)) GetDlgItemText(IDC_VSS_MESSAGE, m_message);
  CVssDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CDlgCheckIn, CVssFileList)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_VSS_LIST, &CDlgCheckIn::OnItemChanged)
  ON_BN_CLICKED(IDC_VSS_DIFFERENCES, &CDlgCheckIn::OnDifferences)
END_MESSAGE_MAP()

void CDlgCheckIn::OnItemChanged(NMHDR* header, LRESULT* result) {
  const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // The comparison is offered only when the list holds a single file. With two or more rows the
  // button is disabled and the row is set to -1, which OnDifferences tests.
  BOOL single = m_list.GetItemCount() == 1;
  if (CWnd* button = GetDlgItem(IDC_VSS_DIFFERENCES)) button->EnableWindow(single);
  m_differencesRow = single ? change->iItem : -1;
  *result = 0;
}

void CDlgCheckIn::OnDifferences() {
  if (m_differencesRow < 0 || !g_pVssAdaptor) return;
  CString message;
  g_pVssAdaptor->ShowDifferences(m_list.GetItemText(m_differencesRow, 0), &message);
}

void CDlgAddSource::OnOK() {
  // Read before the base class closes the dialog, while the check box still exists.
  m_checkOutAfterAdd = IsDlgButtonChecked(IDC_VSS_CHECKOUT_AFTER_ADD) == BST_CHECKED ? 1 : 0;
  CVssFileList::OnOK();
}

// ---------------------------------------------------------------------------
// History options

BOOL CDlgHistoryOption::OnInitDialog() {
  CVssDialog::OnInitDialog();
  CheckDlgButton(IDC_VSS_INCLUDE_LABELS, m_filter.includeLabels ? BST_CHECKED : BST_UNCHECKED);
  // Starts unchecked whatever m_filter.labelsOnly holds, unlike the box above it.
  CheckDlgButton(IDC_VSS_LABELS_ONLY, BST_UNCHECKED);
  return TRUE;
}

void CDlgHistoryOption::OnOK() {
  m_filter.includeLabels = IsDlgButtonChecked(IDC_VSS_INCLUDE_LABELS) == BST_CHECKED;
  m_filter.labelsOnly = IsDlgButtonChecked(IDC_VSS_LABELS_ONLY) == BST_CHECKED;
  GetDlgItemText(IDC_VSS_HISTORY_USER, m_filter.user);
  GetDlgItemText(IDC_VSS_HISTORY_FROM, m_filter.from);
  GetDlgItemText(IDC_VSS_HISTORY_TO, m_filter.to);
  CVssDialog::OnOK();
}

// ---------------------------------------------------------------------------
// History

BEGIN_MESSAGE_MAP(CDlgHistory, CVssDialog)
  ON_BN_CLICKED(IDC_VSS_GET, &CDlgHistory::OnGet)
  ON_BN_CLICKED(IDC_VSS_HISTORY_CHECKOUT, &CDlgHistory::OnCheckOut)
  ON_BN_CLICKED(IDC_VSS_DETAILS, &CDlgHistory::OnDetails)
  ON_BN_CLICKED(IDC_VSS_VIEW, &CDlgHistory::OnView)
  ON_BN_CLICKED(IDC_VSS_DIFF, &CDlgHistory::OnDiff)
END_MESSAGE_MAP()

namespace {

// Reads a property as text and gives otherwise when the call fails. ok lets the caller tell a
// failed call from a property that is really empty, as the label filter needs.
CString TextOr(const CScmDispatch& object, LPCWSTR name, LPCWSTR otherwise, BOOL* ok = nullptr) {
  CScmVariant value;
  HRESULT hr = object.Call(name, &value);
  if (ok) *ok = SUCCEEDED(hr);
  return SUCCEEDED(hr) ? value.AsText() : CString(otherwise);
}

// The context for the callback in FillHistoryList: that lambda captures nothing, so the dialog and
// its list reach it through a void pointer.
struct HistoryFill {
  CDlgHistory* dialog;
  CListCtrl* list;
};

}  // namespace

BOOL CDlgHistory::OnInitDialog() {
  CVssDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_VSS_LIST, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, L"Version", LVCFMT_LEFT, 50);
  m_list.InsertColumn(1, L"User", LVCFMT_LEFT, 100);
  m_list.InsertColumn(2, L"Date", LVCFMT_LEFT, 100);
  m_list.InsertColumn(3, L"Action", LVCFMT_LEFT, 100);
  m_name = TextOr(m_item, L"Name", L"");
  FillHistoryList();
  CString title;
  title.Format(L"History of %s", (LPCWSTR)m_spec);
  SetWindowText(title);
  // The rows already carry their image index, 0 for a label and -1 for none, so the images can be
  // attached after filling. Red is the transparent colour. If the image list cannot be created,
  // the history works without icons.
  if (m_images.Create(14, 14, ILC_COLOR24 | ILC_MASK, 0, 1)) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(IDB_VSS_HISTORY)) m_images.Add(&bitmap, RGB(255, 0, 0));
    m_list.SetImageList(&m_images, LVSIL_SMALL);
  }
  return TRUE;
}

void CDlgHistory::FillHistoryList() {
  m_list.DeleteAllItems();
  CScmVariant type;
  if (FAILED(m_item.Call(L"Type", &type))) return;
  CScmDispatch versions;
  // Type 0 is a project, whose history would otherwise include the changes of its files. An
  // unreadable type counts as 1, a file, and gets no flag.
  long flags = type.AsLong(1) == 0 ? kVssFlagHistIgnoreFiles : 0;
  HistoryFill fill = {this, &m_list};
  if (SUCCEEDED(m_item.Fetch(L"Versions", CScmVariant(flags), &versions))) {
    versions.Enumerate(
        [](const CScmDispatch& version, void* context) {
          HistoryFill* fill = static_cast<HistoryFill*>(context);
          CScmVariant number, date;
          BOOL numberOk = SUCCEEDED(version.Call(L"VersionNumber", &number));
          CString user = TextOr(version, L"Username", L"???");
          BOOL dateOk = SUCCEEDED(version.Call(L"Date", &date));
          CString action = TextOr(version, L"Action", L"???");
          BOOL labelOk = FALSE;
          CString label = TextOr(version, L"Label", L"", &labelOk);
          // An unreadable date goes to the filter as 0, and labelOk tells it whether the empty
          // label is a real answer. A version that is filtered out gets no row.
          if (!VssHistoryKeeps(fill->dialog->m_filter, user, dateOk ? date.AsDate() : 0, label, labelOk)) return;
          CString shown = !label.IsEmpty() ? label : numberOk ? number.AsText() : CString(L"???");
          int row = fill->list->GetItemCount();
          row = label.IsEmpty() ? fill->list->InsertItem(row, shown, -1) : fill->list->InsertItem(row, shown, 0);
          fill->list->SetItemText(row, 1, user);
          fill->list->SetItemText(row, 2, dateOk ? FormatVssDate(date.AsDate()) : CString(L"???"));
          fill->list->SetItemText(row, 3, action);
          // The first column may show a label, so the number is kept here, where the button
          // handlers read it. An unreadable number is stored as 0.
          fill->list->SetItemData(row, (DWORD_PTR)number.AsLong(0));
        },
        &fill);
  }
  CString count;
  count.Format(L"History : %d items", m_list.GetItemCount());
  SetDlgItemText(IDC_VSS_COUNT, count);
}

// A negative row means the first selected one. Answers the item as it was at that version, which
// can be fetched, checked out and compared; GetSelectedVersion answers the history entry instead.
BOOL CDlgHistory::GetSelectedVersionItem(CScmDispatch* version, int row) {
  if (row < 0) row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return FALSE;
  return SUCCEEDED(m_item.Fetch(L"Version", CScmVariant((long)m_list.GetItemData(row)), version));
}

// Searches the history again for the entry with the selected number, because date, user, action
// and comments are read from the entry. version must come in null: the callback stores a match
// only while it is null, so the first match is kept.
BOOL CDlgHistory::GetSelectedVersion(CScmDispatch* version) {
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  CScmDispatch versions;
  if (row < 0 || FAILED(m_item.Fetch(L"Versions", CScmVariant(0L), &versions))) return FALSE;
  struct Search {
    long wanted;
    CScmDispatch* found;
  } search = {(long)m_list.GetItemData(row), version};
  versions.Enumerate(
      [](const CScmDispatch& each, void* context) {
        Search* search = static_cast<Search*>(context);
        CScmVariant number;
        if (search->found->IsNull() && SUCCEEDED(each.Call(L"VersionNumber", &number)) &&
            number.AsLong(-1) == search->wanted)
          *search->found = each;
      },
      &search);
  return !version->IsNull();
}

void CDlgHistory::Complain() {
  CString text;
  // Stays silent when the failed call left no description.
  if (GetComErrorText(&text) && !text.IsEmpty()) MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void CDlgHistory::OnGet() {
  CScmDispatch version;
  if (!GetSelectedVersionItem(&version)) return;
  CDlgGet dialog;
  dialog.m_paths.Add(m_localPath);
  // The list holds one path, so clearing its check mark and pressing OK leaves none, which counts
  // as a cancel.
  if (dialog.RunModal() != IDOK || dialog.m_paths.GetSize() != 1) return;
  HRESULT hr = S_OK;
  VssGetCopy(version, m_localPath, 0, &hr);
  if (FAILED(hr)) Complain();
}

void CDlgHistory::OnCheckOut() {
  CScmDispatch version;
  if (!GetSelectedVersionItem(&version)) return;
  CDlgCheckOut dialog;
  dialog.m_paths.Add(m_localPath);
  if (dialog.RunModal() != IDOK || dialog.m_paths.GetSize() != 1) return;
  // The text typed in the dialog goes along as the check-out comment. The version's item is used,
  // so the selected version is checked out and not simply the latest.
  if (FAILED(version.Call(L"CheckOut", CScmVariant((LPCWSTR)dialog.m_message), CScmVariant((LPCWSTR)m_localPath),
                          CScmVariant(0L))))
    Complain();
}

void CDlgHistory::OnDetails() {
  CDlgHistoryDetail dialog;
  if (!GetSelectedVersion(&dialog.m_version)) return;
  dialog.m_name = m_name;
  dialog.RunModal();
}

void CDlgHistory::OnView() {
  CScmDispatch version;
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (!g_pVssAdaptor || !GetSelectedVersionItem(&version)) return;
  // The copy goes to the temporary folder under the item's own name, so the working file is not
  // touched.
  CString copy = VssGetCopy(version, g_pVssAdaptor->TempCopyFolder + m_name, 0);
  if (copy.IsEmpty()) return;
  CDlgEdit dialog;
  dialog.m_path = copy;
  dialog.m_name = m_name;
  dialog.m_version = (long)m_list.GetItemData(row);
  dialog.RunModal();
}

void CDlgHistory::OnDiff() {
  CNxdSCMAdpVSSApp* adaptor = g_pVssAdaptor;
  UINT selected = m_list.GetSelectedCount();
  // One selected row is compared with the local file, two rows with each other.
  if (!adaptor || selected < 1 || selected > 2) return;
  int first = m_list.GetNextItem(-1, LVNI_SELECTED);
  CScmDispatch a;
  if (!GetSelectedVersionItem(&a, first)) return;
  CString fileA = adaptor->TempCopyFolder + m_name;
  CString other = m_localPath;
  CScmVariant different;
  if (selected == 1 && SUCCEEDED(a.Call(L"IsDifferent", CScmVariant((LPCWSTR)m_localPath), &different)) &&
      !different.AsLong(1)) {
    MessageBox(L"The files are identical", L"Show Difference", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // From here on fileA is the path really written, or empty if the copy failed; the last line
  // tests for that.
  fileA = VssGetCopy(a, fileA, 0);
  if (selected == 2) {
    CScmDispatch b;
    // Drops the local path, so that a failure with the second version does not end in a comparison
    // with the working file.
    other.Empty();
    if (GetSelectedVersionItem(&b, m_list.GetNextItem(first, LVNI_SELECTED))) {
      if (SUCCEEDED(b.Call(L"IsDifferent", CScmVariant((LPCWSTR)fileA), &different)) && !different.AsLong(1)) {
        MessageBox(L"The files are identical", L"Show Difference", MB_OK | MB_ICONINFORMATION);
        return;
      }
      CScmVariant number;
      b.Call(L"VersionNumber", &number);
      CString name;
      // The number keeps the second copy from overwriting the first, which has the plain name:
      // version 3 of main.c becomes 3_main.c.
      name.Format(L"%d_%s", (int)number.AsLong(0), (LPCWSTR)m_name);
      other = VssGetCopy(b, adaptor->TempCopyFolder + name, 0);
    }
  }
  if (!fileA.IsEmpty() && !other.IsEmpty()) adaptor->RunDiffProgram(fileA, other);
}

// ---------------------------------------------------------------------------
// Details and view

BOOL CDlgHistoryDetail::OnInitDialog() {
  CVssDialog::OnInitDialog();
  CString text;
  text.Format(L"File:  %s", (LPCWSTR)m_name);
  SetDlgItemText(IDC_VSS_DETAIL_FILE, text);
  CScmVariant value;
  // Each later field is filled only if the calls before it succeeded. After a failure the
  // remaining fields keep the template's text, and the dialog still opens.
  if (FAILED(m_version.Call(L"VersionNumber", &value))) return TRUE;
  text.Format(L"Version:  %d", (int)value.AsLong());
  SetDlgItemText(IDC_VSS_DETAIL_VERSION, text);
  if (FAILED(m_version.Call(L"Date", &value))) return TRUE;
  text.Format(L"Date:  %s", (LPCWSTR)FormatVssDate(value.AsDate()));
  SetDlgItemText(IDC_VSS_DETAIL_DATE, text);
  if (FAILED(m_version.Call(L"Username", &value))) return TRUE;
  text.Format(L"User:  %s", (LPCWSTR)value.AsText());
  SetDlgItemText(IDC_VSS_DETAIL_USER, text);
  const struct {
    LPCWSTR member;
    int id;
  } rest[] = {{L"Label", IDC_VSS_DETAIL_LABEL},
              {L"Action", IDC_VSS_DETAIL_ACTION},
              {L"Comment", IDC_VSS_DETAIL_COMMENT},
              {L"LabelComment", IDC_VSS_DETAIL_LABEL_COMMENT}};
  // In this order, and ended by the first failure: if Action cannot be read, the label is shown
  // but neither comment is.
  for (const auto& field : rest) {
    if (FAILED(m_version.Call(field.member, &value))) break;
    SetDlgItemText(field.id, value.AsText());
  }
  return TRUE;
}

BOOL CDlgEdit::OnInitDialog() {
  CVssDialog::OnInitDialog();
  CString title;
  title.Format(L"Edit View -  $%s_%d", (LPCWSTR)m_name, (int)m_version);
  SetWindowText(title);
  std::vector<char> bytes;
  HANDLE h = CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER size = {};
    GetFileSizeEx(h, &size);
    bytes.resize((size_t)size.QuadPart);
    size_t got = 0;
    DWORD n = 0;
    // Reads at most 1024 bytes at a time, so 2500 bytes take reads of 1024, 1024 and 452. A failed
    // read or one of 0 bytes ends the loop early.
    while (got < bytes.size() && ReadFile(h, bytes.data() + got, (DWORD)std::min<size_t>(1024, bytes.size() - got), &n,
                                          nullptr) &&
           n)
      got += n;
    // Cuts the buffer to what was really read, so that no unread bytes are shown.
    bytes.resize(got);
    CloseHandle(h);
  }
  // CString needs a terminated string. This also covers a file that is empty or could not be
  // opened: the field is then empty. A zero byte within the file ends the shown text there.
  bytes.push_back('\0');
  SetDlgItemText(IDC_VSS_EDIT, CString(bytes.data()));
  return TRUE;
}
