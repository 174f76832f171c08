// The dialogs of the Harvest adaptor.
#include "HarvestDialogs.h"
#include "HarvestAdaptor.h"
#include "ScmCheckList.h"
#include "ScmPaths.h"

#include <shlobj.h>

namespace {

// Rows past this count are ignored, so the project list shows at most 100 environments.
const size_t kMaxEnvironments = 100;
const size_t kMaxStates = 100;
// The PROCESSORDER value by which OnConfirm recognises the entry of the check-out list that
// becomes BrowseProcess.
const int kBrowseProcessOrder = 6;
// Pure red pixels of the tree bitmap are drawn transparent.
const COLORREF kTreeMask = RGB(255, 0, 0);

CNxdScmAdpHarvest& Adaptor() { return *g_pHarvestAdaptor; }

CString ComboText(CComboBox& combo) {
  CString text;
  combo.GetWindowText(text);
  return text;
}

// The result of the parse is ignored; value starts at 0 so that it is never read uninitialised.
int RowInt(const CString& row, LPCWSTR column) {
  int value = 0;
  HarvestParseId(GetRowValue(row, column), &value);
  return value;
}

}  // namespace

INT_PTR CHarvestDialog::RunModal() {
  // Has to stay in scope until DoModal returns, because the template and the dialog's own loads
  // happen during the modal run.
  CHarvestResources resources;
  return DoModal();
}

BOOL HarvestBrowseFolder(CWnd* owner, CString* folder) {
  CString previous;
  // With no buffer the call returns the needed length including the terminating null, which sizes
  // the buffer for the second call.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  GetCurrentDirectoryW(n, previous.GetBuffer(n));
  previous.ReleaseBuffer();
  // The current directory belongs to the whole process, so it is changed just for the time of the
  // browser and put back before the result is looked at, on cancel too.
  if (folder && !folder->IsEmpty()) SetCurrentDirectoryW(*folder);
  BROWSEINFOW info = {};
  info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  info.lpszTitle = L"Set Working Directory";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  SetCurrentDirectoryW(previous);
  if (!chosen) return FALSE;
  wchar_t path[MAX_PATH * 2] = {};
  BOOL ok = SHGetPathFromIDListW(chosen, path);
  // The shell allocates the id list and the caller has to free it, whether or not it could be
  // turned into a path.
  CoTaskMemFree(chosen);
  if (ok && folder) *folder = path;
  return ok;
}

// Climbs from the item to its root and puts each text in front of what was collected: "src" below
// "app" below "Repo" grows from "src" to "app\src" to "Repo\app\src". A null item gives an empty
// path.
CString HarvestTreePath(CTreeCtrl& tree, HTREEITEM item) {
  CString path;
  for (; item; item = tree.GetParentItem(item))
    path = path.IsEmpty() ? tree.GetItemText(item) : tree.GetItemText(item) + L"\\" + path;
  return path;
}

HTREEITEM HarvestTreeItemAtCursor(CTreeCtrl& tree, CPoint* cursor) {
  GetCursorPos(cursor);
  // The hit test needs client coordinates, while the caller gets the screen position, which is
  // what TrackPopupMenu expects.
  CPoint client = *cursor;
  tree.ScreenToClient(&client);
  UINT flags = 0;
  HTREEITEM item = tree.HitTest(client, &flags);
  // HitTest also reports an item for a point in its indent or to the right of its label; those
  // hits count as none.
  return item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) ? item : nullptr;
}

// Compares in code because the combo box's own exact search ignores case. Without a match the
// selection is cleared, so no earlier choice stays visible. SetCurSel sends no selection
// notification, so callers that depend on the follow-up loading must call the handler themselves.
int HarvestSelectExact(CComboBox& combo, LPCWSTR text) {
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString entry;
    combo.GetLBText(i, entry);
    if (entry == text) {
      combo.SetCurSel(i);
      return i;
    }
  }
  combo.SetCurSel(-1);
  return -1;
}

// ---------------------------------------------------------------------------
// Login

BEGIN_MESSAGE_MAP(CDlgLogin, CHarvestDialog)
  ON_BN_CLICKED(IDC_HV_LOGIN_OK, &CDlgLogin::OnLogin)
END_MESSAGE_MAP()

CDlgLogin::CDlgLogin() : CHarvestDialog(IDD_HV_LOGIN) {}

BOOL CDlgLogin::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  CNxdScmAdpHarvest& a = Adaptor();
  SetDlgItemText(IDC_HV_LOGIN_USER, a.User);
  // A password that was not marked as saved is not filled in, even though the adaptor still holds
  // it from the last login.
  SetDlgItemText(IDC_HV_LOGIN_PASSWORD, a.PasswordSaved ? a.Password : CString());
  SetDlgItemText(IDC_HV_LOGIN_BROKER, a.BrokerName);
  CheckDlgButton(IDC_HV_LOGIN_SAVE, BST_CHECKED);
  return TRUE;
}

void CDlgLogin::OnOK() { OnLogin(); }

// Tries the entered values on a copy of the adaptor's login and stores them after the test has
// passed. A failed attempt therefore leaves the previous login in place and the dialog open for
// another try.
void CDlgLogin::OnLogin() {
  CNxdScmAdpHarvest& a = Adaptor();
  CString user, password, broker;
  GetDlgItemText(IDC_HV_LOGIN_USER, user);
  GetDlgItemText(IDC_HV_LOGIN_PASSWORD, password);
  GetDlgItemText(IDC_HV_LOGIN_BROKER, broker);
  BOOL save = IsDlgButtonChecked(IDC_HV_LOGIN_SAVE) == BST_CHECKED;

  HarvestLogin login = a.Login();
  login.broker = broker;
  login.user = user;
  login.password = password;
  CString command = harvestcmd::Access(login, a.WorkFile(kHarvestResultFile));
  CString output;
  int ran = a.RunCommand(command, &output, a.WorkFolder, 1, 1, nullptr, password);
  // A registered client gets a second run of the same command when the first did not run.
  if (!ran && a.RegisteredClient) ran = a.RunCommand(command, &output, a.WorkFolder, 1, 1, nullptr, password);
  if (!ran) return;
  // That the tool ran does not mean the login worked; the verdict is read from the text of its
  // output.
  if (output.Find(L"Incorrect login.") >= 0) {
    AfxMessageBox(L"Incorrect login.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The no-response text counts as a failure unless the output also reports a connection as
  // established.
  if (output.Find(kHarvestNoResponse) >= 0 && output.Find(L"established") < 0) {
    AfxMessageBox(kHarvestNoResponse, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  a.User = user;
  a.Password = password;
  a.BrokerName = broker;
  // The password is kept in the adaptor either way; this flag decides whether OnInitDialog fills
  // it in next time.
  a.PasswordSaved = save ? 1 : 0;
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// Project context

BEGIN_MESSAGE_MAP(CDlgProjectInfo, CHarvestDialog)
  ON_CBN_SELENDOK(IDC_HV_PROJECT, &CDlgProjectInfo::OnProjectSelected)
  ON_CBN_SELENDOK(IDC_HV_STATE, &CDlgProjectInfo::OnStateSelected)
  ON_BN_CLICKED(IDC_HV_CHOOSE_FOLDER, &CDlgProjectInfo::OnChooseFolder)
  ON_BN_CLICKED(IDC_HV_PROJECT_OK, &CDlgProjectInfo::OnConfirm)
END_MESSAGE_MAP()

CDlgProjectInfo::CDlgProjectInfo() : CHarvestDialog(IDD_HV_PROJECT) {}

// The order follows the dependencies of the lists: the project fills the states, the state fills
// packages, view and processes, and just then can a stored package or process be found and
// selected. Selecting earlier would search an empty list.
BOOL CDlgProjectInfo::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  m_project.SubclassDlgItem(IDC_HV_PROJECT, this);
  m_state.SubclassDlgItem(IDC_HV_STATE, this);
  m_package.SubclassDlgItem(IDC_HV_PACKAGE, this);
  m_view.SubclassDlgItem(IDC_HV_VIEW, this);
  m_checkOut.SubclassDlgItem(IDC_HV_CHECKOUT_PROCESS, this);
  m_checkIn.SubclassDlgItem(IDC_HV_CHECKIN_PROCESS, this);
  CNxdScmAdpHarvest& a = Adaptor();
  {
    CWaitCursor wait;
    LoadEnvironments();
    HarvestSelectExact(m_state, a.State);
    // Called directly because selecting the state from code does not notify the dialog.
    OnStateSelected();
    HarvestSelectExact(m_package, a.Package);
    SetDlgItemText(IDC_HV_CLIENT_FOLDER, a.WorkingDir());
  }
  if (!a.CheckOutProcess.IsEmpty()) HarvestSelectExact(m_checkOut, a.CheckOutProcess);
  if (!a.CheckInProcess.IsEmpty()) HarvestSelectExact(m_checkIn, a.CheckInProcess);
  return TRUE;
}

// Returns the item data of the selected entry, not its position. For projects and states this is
// the index into the vectors, which stays right when the combo box sorts its entries or when
// states were left out. Without a selection data is untouched.
BOOL CDlgProjectInfo::Selected(CComboBox& combo, int* data) {
  int index = combo.GetCurSel();
  if (index < 0) return FALSE;
  *data = (int)combo.GetItemData(index);
  return TRUE;
}

void CDlgProjectInfo::LoadEnvironments() {
  CStringArray rows;
  if (!Adaptor().RunQuery(harvestsql::Environments(), &rows)) return;
  for (INT_PTR i = 0; i < rows.GetSize() && Environments.size() < kMaxEnvironments; ++i) {
    HarvestEnvironment environment;
    environment.EnvironmentId = GetRowValue(rows[i], L"ENVOBJID");
    environment.Name = GetRowValue(rows[i], L"ENVIRONMENTNAME");
    environment.BaselineViewId = GetRowValue(rows[i], L"BASELINEVIEWID");
    Environments.push_back(environment);
    int entry = m_project.AddString(environment.Name);
    // The new environment is the last element, so size minus one is its index; the first one gets
    // 0.
    m_project.SetItemData(entry, Environments.size() - 1);
  }
  if (!Adaptor().Environment.IsEmpty()) {
    HarvestSelectExact(m_project, Adaptor().Environment);
  } else {
    m_project.SetCurSel(-1);
  }
  // Loads the states of the entry selected above; with nothing selected it returns at once.
  OnProjectSelected();
}

// States are queried when an environment is first chosen and then reused from Environments. The
// dependent lists are emptied, since their entries belong to the previous project.
void CDlgProjectInfo::OnProjectSelected() {
  int e = 0;
  if (!Selected(m_project, &e) || e < 0 || e >= (int)Environments.size()) return;
  HarvestEnvironment& environment = Environments[e];
  if (!environment.StatesLoaded) LoadStates(environment.Name, e);
  m_state.ResetContent();
  m_package.ResetContent();
  m_view.ResetContent();
  for (size_t k = 0; k < environment.States.size(); ++k) {
    // Baseline views are not offered but keep their place in States, so the item data must be k
    // and not the position in the list. If the first of three states is a baseline, the two
    // entries carry 1 and 2.
    if (!environment.States[k].IsWorkingView) continue;
    int entry = m_state.AddString(environment.States[k].Name);
    m_state.SetItemData(entry, k);
  }
}

void CDlgProjectInfo::LoadStates(CString environmentName, int environment) {
  CStringArray rows;
  if (!Adaptor().RunQuery(harvestsql::States(environmentName), &rows)) return;
  HarvestEnvironment& e = Environments[environment];
  e.States.clear();
  for (INT_PTR k = 0; k < rows.GetSize() && e.States.size() < kMaxStates; ++k) {
    HarvestState state;
    state.StateId = GetRowValue(rows[k], L"STATEOBJID");
    state.Name = GetRowValue(rows[k], L"STATENAME");
    state.ViewId = GetRowValue(rows[k], L"VIEWOBJID");
    state.ViewName = GetRowValue(rows[k], L"VIEWNAME");
    // Every view type other than "Baseline", in whatever case, counts as a working view, an empty
    // one included.
    state.IsWorkingView = GetRowValue(rows[k], L"VIEWTYPE").CompareNoCase(L"Baseline") == 0 ? 0 : 1;
    // A row without a state id ends the list; rows after it are not read.
    if (state.StateId.IsEmpty()) break;
    e.States.push_back(state);
  }
  // An environment without states stays marked as not loaded, so choosing it again repeats the
  // query.
  e.StatesLoaded = !e.States.empty();
}

// Fills what depends on the state: its packages, its single view, which is selected right away,
// and both process lists. Project and state indices are checked against the vectors before use.
void CDlgProjectInfo::OnStateSelected() {
  int e = 0, k = 0;
  if (!Selected(m_project, &e) || !Selected(m_state, &k)) return;
  if (e < 0 || e >= (int)Environments.size() || k < 0 || k >= (int)Environments[e].States.size()) return;
  const HarvestState& state = Environments[e].States[k];
  if (state.ViewId.IsEmpty()) return;
  LoadPackages(state.ViewId, e, k);
  m_view.ResetContent();
  int entry = m_view.AddString(state.ViewName);
  m_view.SetItemData(entry, k);
  m_view.SetCurSel(entry);
  // The first argument picks the list: 1 fills the check-in processes, 0 the check-out processes.
  LoadProcesses(1, e, k);
  LoadProcesses(0, e, k);
}

void CDlgProjectInfo::LoadPackages(CString viewId, int environment, int state) {
  m_package.ResetContent();
  int environmentId = 0, stateId = 0, view = 0;
  const HarvestEnvironment& e = Environments[environment];
  // Ids that are no integers make no query.
  if (!HarvestParseId(e.EnvironmentId, &environmentId) || !HarvestParseId(e.States[state].StateId, &stateId) ||
      !HarvestParseId(viewId, &view))
    return;
  CStringArray rows;
  if (!Adaptor().RunQuery(harvestsql::Packages(environmentId, stateId, view), &rows)) return;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    int entry = m_package.AddString(GetRowValue(rows[i], L"PACKAGENAME"));
    m_package.SetItemData(entry, RowInt(rows[i], L"PACKAGEOBJID"));
  }
}

void CDlgProjectInfo::LoadProcesses(int checkIn, int environment, int state) {
  int stateId = 0;
  if (!HarvestParseId(Environments[environment].States[state].StateId, &stateId)) return;
  CStringArray rows;
  if (!Adaptor().RunQuery(harvestsql::Processes(checkIn, stateId, Adaptor().User), &rows)) return;
  CComboBox& list = checkIn ? m_checkIn : m_checkOut;
  list.ResetContent();
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    int entry = list.AddString(GetRowValue(rows[i], L"PROCESSNAME"));
    // OnConfirm reads this order number back to find the browse process.
    list.SetItemData(entry, RowInt(rows[i], L"PROCESSORDER"));
  }
}

void CDlgProjectInfo::OnOK() { OnConfirm(); }

// Project, state, package and client folder are required; the first empty one gets the focus and
// the dialog stays open. View and processes may be empty. Nothing reaches the adaptor until these
// checks have passed.
void CDlgProjectInfo::OnConfirm() {
  CString project = ComboText(m_project), state = ComboText(m_state), package = ComboText(m_package);
  CString view = ComboText(m_view), checkIn = ComboText(m_checkIn), checkOut = ComboText(m_checkOut);
  CString folder;
  GetDlgItemText(IDC_HV_CLIENT_FOLDER, folder);
  if (project.IsEmpty()) return GotoDlgCtrl(&m_project);
  if (state.IsEmpty()) return GotoDlgCtrl(&m_state);
  if (package.IsEmpty()) return GotoDlgCtrl(&m_package);
  if (folder.IsEmpty()) return GotoDlgCtrl(GetDlgItem(IDC_HV_CLIENT_FOLDER));

  int e = 0, k = 0;
  if (!Selected(m_project, &e) || e < 0 || e >= (int)Environments.size()) return GotoDlgCtrl(&m_project);
  const HarvestEnvironment& environment = Environments[e];
  if (Selected(m_state, &k) && k >= 0 && k < (int)environment.States.size()) {
    // Joins the two view ids into a comma-separated list: baseline 12 and state view 34 give " 12
    // , 34 ". Without a selected state the baseline id stands alone.
    ViewIdList.Format(L" %s , %s ", (LPCWSTR)environment.BaselineViewId, (LPCWSTR)environment.States[k].ViewId);
  } else {
    ViewIdList = environment.BaselineViewId;
  }
  CNxdScmAdpHarvest& a = Adaptor();
  a.Environment = project;
  a.State = state;
  a.Package = package;
  a.View = view;
  a.WorkingDir() = folder;
  a.CheckInProcess = checkIn;
  a.CheckOutProcess = checkOut;
  // Emptied first so that a browse process of an earlier context does not survive when the new
  // list has none. The search needs at least two check-out entries and takes the first with the
  // matching order.
  a.BrowseProcess.Empty();
  if (m_checkOut.GetCount() >= 2) {
    for (int i = 0; i < m_checkOut.GetCount(); ++i) {
      if ((int)m_checkOut.GetItemData(i) != kBrowseProcessOrder) continue;
      m_checkOut.GetLBText(i, a.BrowseProcess);
      break;
    }
  }
  EndDialog(IDOK);
}

void CDlgProjectInfo::OnChooseFolder() {
  CString folder;
  GetDlgItemText(IDC_HV_CLIENT_FOLDER, folder);
  // Changes the text field alone; the adaptor's folder is set by OnConfirm.
  if (HarvestBrowseFolder(this, &folder)) SetDlgItemText(IDC_HV_CLIENT_FOLDER, folder);
}

// ---------------------------------------------------------------------------
// File lists

BEGIN_MESSAGE_MAP(CDlgFileList, CHarvestDialog)
  ON_BN_CLICKED(IDC_HV_SELECT_ALL, &CDlgFileList::OnSelectAll)
END_MESSAGE_MAP()

CDlgFileList::CDlgFileList(UINT templateId) : CHarvestDialog(templateId) {}

// Caption, ColumnTitle and Lists are virtual and supplied by the derived dialogs. They can be
// called here, but not from the constructor, where the derived part does not exist yet.
BOOL CDlgFileList::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  SetWindowText(Caption());
  m_list.SubclassDlgItem(IDC_HV_LIST, this);
  m_list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  m_list.InsertColumn(0, ColumnTitle(), LVCFMT_LEFT, 400);
  for (INT_PTR i = 0; i < Files.GetSize(); ++i)
    if (Lists(Files[i])) AddPath(Files[i]);
  // Replaces the starting width by one that fits both the header and the longest path.
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  return TRUE;
}

// Adds the path checked and selected. Both changes send LVN_ITEMCHANGED, so CDlgCheckIn's handler
// already runs while the list is being filled.
void CDlgFileList::AddPath(const CString& path) {
  int row = m_list.InsertItem(m_list.GetItemCount(), path);
  m_list.SetCheck(row, TRUE);
  m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  m_list.EnsureVisible(row, FALSE);
}

void CDlgFileList::OnSelectAll() { ScmCheckAllRows(m_list); }

// Replaces the input paths by the checked rows. Paths that Lists turned down are gone as well, and
// with nothing checked the dialog still ends with IDOK, so callers must expect an empty Files.
void CDlgFileList::OnOK() {
  Files.RemoveAll();
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetCheck(row)) Files.Add(m_list.GetItemText(row, 0));
  EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CDlgCheckIn, CDlgFileList)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HV_LIST, &CDlgCheckIn::OnItemChanged)
  ON_BN_CLICKED(IDC_HV_LIST_DIFF, &CDlgCheckIn::OnDiff)
END_MESSAGE_MAP()

BOOL CDlgCheckIn::Lists(const CString& path) {
  CString message;
  // Any answer other than 1 keeps the file off the list; the message is dropped.
  return Adaptor().IsReservedBySignature(path, &message) == 1;
}

BOOL CDlgCheckIn::OnInitDialog() {
  {
    // The base class calls Lists for each path while it fills the list, and each call asks the
    // adaptor.
    CWaitCursor wait;
    CDlgFileList::OnInitDialog();
  }
  if (CheckInMode) SetDlgItemText(IDC_HV_KEEP, L"Check out for more update: update and keep reserved status.");
  // A comparison takes one file. With a single row, DiffIndex was already set to 0 by
  // OnItemChanged when AddPath selected it; otherwise the button starts disabled, although all
  // rows are selected.
  if (m_list.GetItemCount() != 1) {
    GetDlgItem(IDC_HV_LIST_DIFF)->EnableWindow(FALSE);
    DiffIndex = -1;
  }
  return TRUE;
}

void CDlgCheckIn::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  // Guards against notifications that arrive before m_list is attached to the control.
  if (!m_list.GetSafeHwnd()) return;
  BOOL one = m_list.GetSelectedCount() == 1;
  if (one) DiffIndex = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
  if (CWnd* diff = GetDlgItem(IDC_HV_LIST_DIFF)) diff->EnableWindow(one);
}

void CDlgCheckIn::OnDiff() { CompareSelected(); }

// Fetches the latest version into the work folder, renames it, has the local file copied and
// starts the compare tool on both. Every exit after ShowProgress has to go through CloseProgress,
// or the progress window would stay open.
void CDlgCheckIn::CompareSelected() {
  if (m_list.GetSelectedCount() != 1 || DiffIndex < 0) return;
  CNxdScmAdpHarvest& a = Adaptor();
  a.ShowProgress(L"Show Diff");
  CString path = m_list.GetItemText(DiffIndex, 0);
  CString idText;
  a.GetItemId(&idText, path, 1);
  int itemId = 0;
  CStringArray rows;
  // The short-circuit order matters: the query needs the parsed id, and rows[0] below needs a
  // query that returned a row.
  if (!HarvestParseId(idText, &itemId) || !a.RunQuery(harvestsql::LatestVersion(itemId), &rows) || rows.IsEmpty())
    return a.CloseProgress();
  CString version = GetRowValue(rows[0], L"VERSION");
  CString name = ScmNamePart(path);
  CString repo;
  a.GetRepositoryPath(&repo, path, 1);
  CString command = harvestcmd::FetchVersion(a.Context(), name, repo, version, HarvestProcessOption(a.BrowseProcess),
                                             a.WorkFolder, FALSE);
  CString output;
  if (version.IsEmpty() || !a.RunCommand(command, &output, a.WorkFolder, 0, 1)) return a.CloseProgress();
  CString fetched = a.WorkFile(name);
  // The version goes into the name: version 3 of main.cpp becomes "V_3_main.cpp". This also frees
  // the plain name in the work folder.
  CString versionCopy = a.WorkFile(L"V_" + version + L"_" + name);
  // MoveFileW does not overwrite, so a copy left by an earlier comparison has to go first.
  DeleteLocalFile(versionCopy, nullptr);
  // Also fails when the fetch ran but left no file in the work folder, which ends the comparison
  // here.
  if (!MoveFileW(fetched, versionCopy)) return a.CloseProgress();
  CString localCopy = a.CopyForCompare(path, nullptr);
  if (localCopy.IsEmpty()) return a.CloseProgress();
  // Closed before the compare tool is started, so the progress window is gone while the
  // differences are shown.
  a.CloseProgress();
  a.RunCommand(harvestcmd::Compare(versionCopy, localCopy), &output, a.WorkFolder, 0, 1);
}

void CDlgCheckIn::OnOK() {
  GetDlgItemText(IDC_HV_COMMENT, Description);
  KeepOption = IsDlgButtonChecked(IDC_HV_KEEP) == BST_CHECKED;
  // Comes last because the base class ends the dialog.
  CDlgFileList::OnOK();
}

BOOL CDlgAddToSrc::Lists(const CString& path) {
  CString message;
  // Just a clear 0 lists the file; any other answer leaves it out.
  return Adaptor().IsInSourceControl(path, &message) == 0;
}

void CDlgAddToSrc::OnOK() {
  CheckOutAfterAdd = IsDlgButtonChecked(IDC_HV_CHECKOUT_AFTER_ADD) == BST_CHECKED ? 1 : 0;
  GetDlgItemText(IDC_HV_COMMENT, Description);
  CDlgFileList::OnOK();
}

// ---------------------------------------------------------------------------
// The repository folder of a local folder

BEGIN_MESSAGE_MAP(CDlgAddToOption, CHarvestDialog)
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_HV_ADD_TREE, &CDlgAddToOption::OnSelChanged)
  ON_NOTIFY(NM_RCLICK, IDC_HV_ADD_TREE, &CDlgAddToOption::OnRightClick)
  ON_COMMAND(ID_HV_NEW_ITEM, &CDlgAddToOption::OnNewItem)
END_MESSAGE_MAP()

CDlgAddToOption::CDlgAddToOption() : CHarvestDialog(IDD_HV_ADDTOOPTION) {}

BOOL CDlgAddToOption::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_HV_ADD_TREE, this);
  m_images.Create(IDB_HV_TREE, 16, 1, kTreeMask);
  // The tree does not take ownership of the image list, which is why m_images is a member and
  // lives as long as the dialog.
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  SetDlgItemText(IDC_HV_LOCAL_PATH, LocalPath);
  FillRepositories();
  return TRUE;
}

// Inserts the roots alone. Each item's data holds its repository id, which OnSelChanged uses to
// load the folders below it on demand.
void CDlgAddToOption::FillRepositories() {
  CStringArray rows;
  if (!Adaptor().RunQuery(harvestsql::AddToRoots(Adaptor().ViewIds), &rows)) return;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    HTREEITEM item = m_tree.InsertItem(GetRowValue(rows[i], L"ITEMNAME"), 0, 0, TVI_ROOT, TVI_LAST);
    // The id is widened with its sign, so a negative value comes back unchanged when the item data
    // is cast to int again.
    m_tree.SetItemData(item, (DWORD_PTR)(LONG_PTR)RowInt(rows[i], L"ITEMOBJID"));
  }
}

void CDlgAddToOption::ListSubfolders(int folderId, HTREEITEM folder) {
  CStringArray rows;
  if (!Adaptor().RunQuery(harvestsql::Subfolders(folderId, Adaptor().RegisteredClient), &rows)) return;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    if (GetRowValue(rows[i], L"ITEMTYPE").CompareNoCase(L"Folder") != 0) continue;
    CString name = GetRowValue(rows[i], L"ITEMNAME");
    // This runs at every selection of the folder, so children already shown are skipped and just
    // new ones are added.
    if (FindChildItem(name, folder)) continue;
    HTREEITEM child = m_tree.InsertItem(name, 0, 0, folder, TVI_LAST);
    m_tree.SetItemData(child, (DWORD_PTR)(LONG_PTR)RowInt(rows[i], L"ITEMOBJID"));
  }
}

int CDlgAddToOption::FindChildItem(CString name, HTREEITEM parent) {
  for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child))
    if (m_tree.GetItemText(child).CompareNoCase(name) == 0) return 1;
  return 0;
}

CString CDlgAddToOption::GetTreePath(HTREEITEM item) { return HarvestTreePath(m_tree, item); }

// Gives the id in the first row found, or -1 when the query fails, finds nothing or returns no
// integer.
int CDlgAddToOption::FindFolderId(CString name, int parentId) {
  CStringArray rows;
  int id = -1;
  if (!Adaptor().RunQuery(harvestsql::FindFolder(parentId, name), &rows) || rows.IsEmpty()) return -1;
  return HarvestParseId(GetRowValue(rows[0], L"ITEMOBJID"), &id) ? id : -1;
}

// Loads one level below the newly selected folder and remembers it for New Item and OK. It also
// runs when NewFolder selects the folder it has inserted.
void CDlgAddToOption::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
  // The new item is null when the selection is cleared.
  if (!item) return;
  ListSubfolders((int)(LONG_PTR)m_tree.GetItemData(item), item);
  SelectedItem = item;
  SetDlgItemText(IDC_HV_VIEW_PATH, GetTreePath(item));
}

void CDlgAddToOption::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint cursor;
  HTREEITEM item = HarvestTreeItemAtCursor(m_tree, &cursor);
  if (!item) return;
  SetDlgItemText(IDC_HV_VIEW_PATH, GetTreePath(item));
  // A right click does not move the tree's own selection, so the item is recorded by hand. New
  // Item and OK work on SelectedItem, which may then differ from the highlighted folder.
  SelectedItem = item;
  CMenu menu;
  if (!menu.LoadMenu(IDR_HV_NEWITEM_MENU)) return;
  // The chosen command comes back to this dialog as WM_COMMAND and ends in OnNewItem.
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CDlgAddToOption::OnNewItem() { NewFolder(nullptr); }

// Creates the folder with the tool and then looks up its id by name below the parent. The tree
// gets the new item when that lookup succeeds, so a folder the repository does not know is not
// shown.
void CDlgAddToOption::NewFolder(LPCWSTR name) {
  if (!SelectedItem) return;
  CString parentPath = GetTreePath(SelectedItem);
  int parentId = (int)(LONG_PTR)m_tree.GetItemData(SelectedItem);
  CString itemName = name ? name : L"";
  if (!name) {
    CDlgNewItem dialog;
    if (dialog.RunModal() != IDOK) return;
    itemName = dialog.ItemName;
  }
  if (itemName.IsEmpty()) return;
  CNxdScmAdpHarvest& a = Adaptor();
  CString output;
  if (!a.RunCommand(harvestcmd::NewFolder(a.Login(), ScmJoinPath(parentPath, itemName)), &output, a.WorkFolder, 0, 1))
    return;
  int id = FindFolderId(itemName, parentId);
  if (id < 0) return;
  HTREEITEM child = m_tree.InsertItem(itemName, 0, 0, SelectedItem, TVI_LAST);
  m_tree.SetItemData(child, (DWORD_PTR)(LONG_PTR)id);
  SelectedItem = child;
  // Raises OnSelChanged, which updates the displayed path.
  m_tree.SelectItem(child);
}

// With no folder selected this still ends with IDOK, leaving an empty ViewPath and -1 as
// FolderItemId; callers have to check for that.
void CDlgAddToOption::OnOK() {
  ViewPath = GetTreePath(SelectedItem);
  FolderItemId = SelectedItem ? (int)(LONG_PTR)m_tree.GetItemData(SelectedItem) : -1;
  EndDialog(IDOK);
}

void CDlgNewItem::OnOK() {
  GetDlgItemText(IDC_HV_ITEM_NAME, ItemName);
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// A local folder

BEGIN_MESSAGE_MAP(CDlgGetLastOption, CHarvestDialog)
  ON_BN_CLICKED(IDC_HV_BROWSE, &CDlgGetLastOption::OnBrowse)
END_MESSAGE_MAP()

BOOL CDlgGetLastOption::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  SetWindowText(ShowRecursive ? L"Get Last Version" : L"Set Working Directory");
  GetDlgItem(IDC_HV_RECURSIVE)->ShowWindow(ShowRecursive ? SW_SHOW : SW_HIDE);
  // The box starts cleared whatever Recursive held before. When it is hidden it stays cleared, so
  // OnOK then sets Recursive to 0.
  CheckDlgButton(IDC_HV_RECURSIVE, BST_UNCHECKED);
  SetDlgItemText(IDC_HV_FOLDER, Folder);
  return TRUE;
}

void CDlgGetLastOption::OnBrowse() {
  CString folder;
  GetDlgItemText(IDC_HV_FOLDER, folder);
  if (HarvestBrowseFolder(this, &folder)) SetDlgItemText(IDC_HV_FOLDER, folder);
}

void CDlgGetLastOption::OnOK() {
  GetDlgItemText(IDC_HV_FOLDER, Folder);
  Recursive = IsDlgButtonChecked(IDC_HV_RECURSIVE) == BST_CHECKED ? 1 : 0;
  // An empty folder keeps the dialog open with the focus on the field.
  if (Folder.IsEmpty()) return GotoDlgCtrl(GetDlgItem(IDC_HV_FOLDER));
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// The progress window

CDlgMessage::CDlgMessage() : CHarvestDialog(IDD_HV_MESSAGE) {}

// The window lives on the heap and deletes itself, through Close or PostNcDestroy, so the caller
// must not delete it. Open does not write to slot; the caller stores the returned pointer there.
// Both cancelled and slot must stay valid as long as the window exists.
CDlgMessage* CDlgMessage::Open(LPCWSTR operation, int* cancelled, CDlgMessage** slot) {
  CHarvestResources resources;
  CDlgMessage* window = new CDlgMessage();
  window->OperationName = operation;
  window->m_cancelled = cancelled;
  window->m_slot = slot;
  if (!window->Create(IDD_HV_MESSAGE, nullptr)) {
    delete window;
    return nullptr;
  }
  window->CenterWindow();
  window->ShowWindow(SW_SHOW);
  window->SetFocus();
  // Paints at once, since the owner may be busy and not return to its message loop for a while.
  window->UpdateWindow();
  return window;
}

BOOL CDlgMessage::OnInitDialog() {
  CHarvestDialog::OnInitDialog();
  ShowOperation();
  return TRUE;
}

void CDlgMessage::SetOperation(LPCWSTR operation) {
  OperationName = operation;
  ShowOperation();
}

void CDlgMessage::ShowOperation() {
  // The name may be set while there is no window; OnInitDialog then shows it later.
  if (!GetSafeHwnd()) return;
  SetWindowText(L"");
  CString text;
  // The operation "Get" reads "Get process in progress. Please wait.....".
  text.Format(L"%s process in progress. Please wait.....", (LPCWSTR)OperationName);
  SetDlgItemText(IDC_HV_PROGRESS_TEXT, text);
  UpdateWindow();
}

void CDlgMessage::OnOK() {
  // This just raises the owner's flag; the work stops when the owner next looks at it.
  if (m_cancelled) *m_cancelled = 1;
  EndDialog(IDOK);
}

// Takes messages for this window and its controls alone, so the rest of the application gets no
// input in between. The loop works on a local handle and tests it before each round, because a
// dispatched message may destroy the window and with it this object.
void CDlgMessage::Pump() {
  HWND window = GetSafeHwnd();
  MSG msg;
  while (window && ::IsWindow(window) && PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
    // Lets the dialog handle its keys, such as Enter for the default button, before normal
    // dispatch.
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void CDlgMessage::Close() {
  // Must be set before DestroyWindow, which calls PostNcDestroy: the flag keeps that from deleting
  // the object, which is deleted once, below. The slot is not cleared on this path, so the caller
  // has to drop its own pointer.
  m_closing = TRUE;
  if (GetSafeHwnd()) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  delete this;
}

// Handles destruction by other means than Close: it clears the pointers that still refer to this
// window, then deletes the object. Both are compared with this first, so a pointer to a newer
// window is kept.
void CDlgMessage::PostNcDestroy() {
  CHarvestDialog::PostNcDestroy();
  if (m_closing) return;
  if (m_slot && *m_slot == this) *m_slot = nullptr;
  if (g_pHarvestAdaptor && g_pHarvestAdaptor->ProgressWindow == this) g_pHarvestAdaptor->ProgressWindow = nullptr;
  delete this;
}
