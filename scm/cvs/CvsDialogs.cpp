// The dialogs of the CVS adaptor's operations.
#include "CvsDialogs.h"
#include "CvsAdaptor.h"
#include "CvsCommand.h"
#include "CvsOperations.h"
#include "Qz_StdioFile.h"
#include "ScmCheckList.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

// ---------------------------------------------------------------------------
// The base

BEGIN_MESSAGE_MAP(CCvsDialog, CXTResizeDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CCvsDialog::CCvsDialog(UINT templateId) : CXTResizeDialog(templateId, nullptr) {}

// The CCvsResources object is made before DoModal loads the template and is destroyed only after
// the dialog has closed, so it covers the dialog's whole life.
INT_PTR CCvsDialog::RunModal() {
  CCvsResources resources;
  return DoModal();
}

// The button theme is saved before it is changed, and m_bThemed records that OnDestroy has
// something to put back. Derived dialogs call this first and then set up their own controls.
BOOL CCvsDialog::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_bPreviousButtonTheme = XTThemeManager().GetButtonTheme();
  XTThemeManager().SetThemeStyle(TK_THEME_FLAT);
  XTThemeManager().SetButtonTheme(TRUE);
  m_bThemed = TRUE;
  return TRUE;
}

// The button theme returns to its saved value, while the style is set to the fixed
// TK_THEME_OFFICE. The flag keeps a window that never got through OnInitDialog from restoring a
// value it did not save.
void CCvsDialog::OnDestroy() {
  if (m_bThemed) {
    XTThemeManager().SetButtonTheme(m_bPreviousButtonTheme);
    XTThemeManager().SetThemeStyle(TK_THEME_OFFICE);
    m_bThemed = FALSE;
  }
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// File lists

BEGIN_MESSAGE_MAP(CDlgFileList, CCvsDialog)
  ON_BN_CLICKED(IDC_CVS_SELECT_ALL, &CDlgFileList::OnSelectAll)
  ON_BN_CLICKED(IDC_CVS_DIFFERENCES, &CDlgFileList::OnDifferences)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_CVS_LIST, &CDlgFileList::OnItemChanged)
END_MESSAGE_MAP()

CDlgFileList::CDlgFileList(UINT templateId, LPCWSTR caption, LPCWSTR columnTitle, BOOL withDifferences)
    : CCvsDialog(templateId), m_caption(caption), m_columnTitle(columnTitle), m_bWithDifferences(withDifferences) {}

// The caller fills m_paths before the dialog opens. The list control has to be attached before it
// is filled, and UpdateDifferences comes last because it counts the rows.
BOOL CDlgFileList::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  SetWindowText(m_caption);
  m_list.SubclassDlgItem(IDC_CVS_LIST, this);
  ScmFillCheckList(m_list, m_columnTitle, m_paths);
  SetResize(IDC_CVS_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  UpdateDifferences();
  return TRUE;
}

// Differences are offered only for a list of exactly one file: one row gives m_differencesRow = 0
// and an enabled button, while none or three give -1 and a disabled one, whatever is selected.
void CDlgFileList::UpdateDifferences() {
  if (!m_bWithDifferences) return;
  m_differencesRow = m_list.GetItemCount() == 1 ? 0 : -1;
  if (CWnd* button = GetDlgItem(IDC_CVS_DIFFERENCES)) button->EnableWindow(m_differencesRow >= 0);
}

void CDlgFileList::OnItemChanged(NMHDR*, LRESULT* result) {
  UpdateDifferences();
  *result = 0;
}

void CDlgFileList::OnSelectAll() {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    m_list.SetCheck(row, TRUE);
    m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
}

void CDlgFileList::OnDifferences() {
  if (m_differencesRow < 0) return;
  CString message;
  ShowFileDifferences(m_root, m_workingFolder, m_list.GetItemText(m_differencesRow, 0), &message);
}

// The checked rows and the comment are copied into members while the controls still exist, since
// the caller reads them after RunModal, when the window is gone. A template without a message
// field leaves m_comment as it was.
void CDlgFileList::OnOK() {
  ScmCheckedRows(m_list, &m_checked);
  if (GetDlgItem(IDC_CVS_MESSAGE)) GetDlgItemText(IDC_CVS_MESSAGE, m_comment);
  CCvsDialog::OnOK();
}

// A nonzero mode means check-out and zero means update; only the two titles differ.
CDlgCheckOut::CDlgCheckOut(int mode)
    : CDlgFileList(IDD_CVS_CHECKOUT, mode ? L"Check Out" : L"Update", mode ? L"Checkout list" : L"Update list",
                   FALSE) {}

// Committing and undoing a check-out share one template; mode 0 is the undo. The last argument
// turns on the Differences button.
CDlgCheckIn::CDlgCheckIn(int mode)
    : CDlgFileList(IDD_CVS_COMMIT, mode ? L"Commit" : L"Undo Check Out", L"Modify list", TRUE) {}

CDlgAddSource::CDlgAddSource()
    : CDlgFileList(IDD_CVS_ADDSOURCE, L"Add To Source Control", L"Add To Source Control", FALSE) {}

CDlgConflictList::CDlgConflictList() : CDlgFileList(IDD_CVS_CONFLICTS, L"Conflict List", L"Modify list", TRUE) {}

// ---------------------------------------------------------------------------
// List Editors

CDlgShowEditors::CDlgShowEditors() : CCvsDialog(IDD_CVS_EDITORS) {}

BOOL CDlgShowEditors::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_CVS_LIST, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // The order of these titles must match the column numbers given to SetItemText below: user 1,
  // date 2, host 3, local path 4.
  const wchar_t* columns[] = {L"Filename", L"Editors", L"date", L"Host", L"LocalPath"};
  for (int i = 0; i < 5; ++i) m_list.InsertColumn(i, columns[i], LVCFMT_LEFT, 100);
  for (size_t i = 0; i < m_editors.size(); ++i) {
    const CvsEditor& e = m_editors[i];
    // The row that InsertItem answers is used for the other columns, as a sorting list may place
    // the item elsewhere than at i.
    int row = m_list.InsertItem((int)i, e.file);
    m_list.SetItemText(row, 1, e.user);
    m_list.SetItemText(row, 2, e.date);
    m_list.SetItemText(row, 3, e.host);
    m_list.SetItemText(row, 4, e.localPath);
  }
  SetResize(IDC_CVS_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

static CString ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // The size is counted in characters, with room for the terminating null. If the call fails, the
  // zeroed buffer yields an empty name.
  DWORD n = (DWORD)std::size(name);
  GetComputerNameW(name, &n);
  return name;
}

// CvsParseEditors splits the output into the editors to show and the caller's own entries. With
// editors to show, own is appended to result only after OK; Cancel leaves result untouched. With
// own entries alone no window appears, and with neither the raw output is shown. The answer is 1
// in all these cases, so a caller learns of a Cancel only from result.
int CvsShowEditorsDialog(const CString& output, CStringArray* result) {
  CDlgShowEditors dialog;
  CStringArray own;
  CString user = g_pCvsAdaptor ? g_pCvsAdaptor->CvsUser() : CString();
  CvsParseEditors(output, user, ComputerName(), dialog.m_editors, own);
  if (dialog.m_editors.empty()) {
    if (own.IsEmpty()) AfxMessageBox(output, MB_OK | MB_ICONINFORMATION);
  } else if (dialog.RunModal() != IDOK) {
    return 1;
  }
  if (result) result->Append(own);
  return 1;
}

// ---------------------------------------------------------------------------
// The question before a project is created

CDlgMsg::CDlgMsg() : CCvsDialog(IDD_CVS_NOREPOSITORY) {}

BOOL CDlgMsg::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  CString text;
  text.Format(L"Want to create the project [%s]?", (LPCWSTR)m_module);
  SetDlgItemText(IDC_CVS_CREATE_TEXT, text);
  return TRUE;
}

// The check box is read only on OK, so cancelling leaves m_dontAsk unchanged.
void CDlgMsg::OnOK() {
  m_dontAsk = IsDlgButtonChecked(IDC_CVS_DONT_ASK) == BST_CHECKED;
  CCvsDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Edit View

CDlgEdit::CDlgEdit() : CCvsDialog(IDD_CVS_EDITVIEW) {}

// Joins the lines with "\r\n", the line break that a Windows edit control needs. A file that
// cannot be opened gives an empty text.
CString CDlgEdit::ReadText(LPCWSTR path) {
  CString text;
  Qz_StdioFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return text;
  CString line;
  BOOL first = TRUE;
  BOOL more;
  do {
    more = file.ReadLine(line);
    // A last line without a line end may come together with FALSE, so it is still added; only
    // FALSE with an empty line means that nothing is left.
    if (!more && line.IsEmpty()) break;
    // The first flag, rather than a test for empty text, keeps leading blank lines: the lines ""
    // and "a" become "\r\na".
    if (!first) text += L"\r\n";
    text += line;
    first = FALSE;
  } while (more);
  file.Close();
  return text;
}

BOOL CDlgEdit::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  CString caption;
  // Path "Demo/a.c" and revision "1.4" give "Edit View -  $Demo/a.c_1.4".
  caption.Format(L"Edit View -  $%s_%s", (LPCWSTR)m_repositoryPath, (LPCWSTR)m_revision);
  SetWindowText(caption);
  SetDlgItemText(IDC_CVS_VIEW_TEXT, ReadText(m_path));
  SetResize(IDC_CVS_VIEW_TEXT, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

// Fetches the revision into a temporary file and shows it until the user closes the window. When
// the fetch fails, no window opens.
void CvsViewRevision(LPCWSTR cvsExe, LPCWSTR root, LPCWSTR workingFolder, LPCWSTR revision, LPCWSTR relativePath,
                     LPCWSTR repositoryPath) {
  CString file = GetTempFilesFolder(1) + L"History_" + revision + L"_" + ScmNamePart(relativePath);
  if (FetchRevision(cvsExe, root, workingFolder, revision, relativePath, file, nullptr)) {
    CDlgEdit view;
    view.m_path = file;
    view.m_repositoryPath = repositoryPath;
    view.m_revision = revision;
    view.RunModal();
  }
  // Runs after a failed fetch too, in case part of the file was written. The view loaded its text
  // in OnInitDialog and is closed by now, so it no longer needs the file.
  DeleteFileW(file);
}

// ---------------------------------------------------------------------------
// The progress window

CDlgMessage::CDlgMessage() : CCvsDialog(IDD_CVS_MESSAGE) {}

// This window is modeless: Create returns at once and the resources object ends with this call,
// while RunModal keeps its own until the dialog closes.
BOOL CDlgMessage::CreateWith(CWnd* parent) {
  CCvsResources resources;
  return Create(IDD_CVS_MESSAGE, parent);
}

// The window must have been created, since both texts go straight to its controls. "Connect" gives
// the line "Deal a Connect . Please wait....." and the caption "Connect"; null counts as empty.
void CDlgMessage::SetProgressText(LPCWSTR text) {
  m_text = text ? text : L"";
  CString line;
  line.Format(L"Deal a %s . Please wait.....", (LPCWSTR)m_text);
  SetDlgItemText(IDC_CVS_PROGRESS_TEXT, line);
  SetWindowText(m_text);
}

// ---------------------------------------------------------------------------
// Connect

BEGIN_MESSAGE_MAP(CDlgConnect, CCvsDialog)
  ON_CBN_SELCHANGE(IDC_CVS_PROTOCOL, &CDlgConnect::OnProtocolChanged)
  ON_LBN_SELCHANGE(IDC_CVS_KNOWN_ROOTS, &CDlgConnect::OnKnownRootChanged)
END_MESSAGE_MAP()

CDlgConnect::CDlgConnect() : CCvsDialog(IDD_CVS_CONNECT) {}

// The registry is read only while the adaptor's list is empty; later dialogs reuse the list in
// memory.
void CDlgConnect::LoadKnownRoots() {
  if (!g_pCvsAdaptor) return;
  CStringArray& known = g_pCvsAdaptor->KnownRoots;
  if (known.IsEmpty()) {
    CScmRegKey key(HKEY_CURRENT_USER, m_registryKey + kCvsProtocolKey, FALSE);
    for (int i = 0;; ++i) {
      CString name;
      name.Format(L"Protocol%d", i);
      CString root = ReadProtectedRegString(key, name);
      // The first missing or empty value ends the list: with Protocol0, Protocol1 and Protocol3
      // stored, Protocol3 is not read. StoreRoots therefore numbers without gaps.
      if (root.IsEmpty()) break;
      known.Add(root);
    }
  }
  // The list box shows masked addresses, and OnKnownRootChanged finds the full one by row number.
  // The box must keep the order of KnownRoots; sorting it would select the wrong address.
  for (INT_PTR i = 0; i < known.GetSize(); ++i) m_known.AddString(MaskCvsRoot(known[i]));
}

BOOL CDlgConnect::OnInitDialog() {
  CCvsDialog::OnInitDialog();
  m_protocols.SubclassDlgItem(IDC_CVS_PROTOCOL, this);
  m_known.SubclassDlgItem(IDC_CVS_KNOWN_ROOTS, this);
  // The protocols have to be in the combo box before ShowParts runs, because it looks for the
  // address's protocol among them.
  for (int i = 0; i < kCvsProtocolCount; ++i) m_protocols.AddString(kCvsProtocolTexts[i]);
  LoadKnownRoots();
  ShowParts(m_root);
  SetResize(IDC_CVS_KNOWN_ROOTS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  return TRUE;
}

void CDlgConnect::ShowParts(LPCWSTR root) {
  CvsRootParts parts;
  ParseCvsRoot(root, parts);
  SetDlgItemText(IDC_CVS_USER, parts.user);
  SetDlgItemText(IDC_CVS_PASSWORD, parts.password);
  SetDlgItemText(IDC_CVS_HOST, parts.host);
  CString path = parts.path;
  // The path is shown without its first slash, so "/cvsroot" appears as "cvsroot".
  if (!path.IsEmpty() && path[0] == L'/') path = path.Mid(1);
  SetDlgItemText(IDC_CVS_REPOSITORY, path);
  SetDlgItemText(IDC_CVS_PORT, parts.port);
  SetDlgItemText(IDC_CVS_PROTOCOL_VALUE, parts.protocolValue);
  int selected = -1;
  if (!parts.protocol.IsEmpty()) {
    // The parentheses make the match exact: "(server)" is not found in a text that holds
    // "(pserver)", where a search for the bare word would succeed.
    CString wanted = L"(" + parts.protocol + L")";
    for (int i = 0; i < m_protocols.GetCount(); ++i) {
      CString text;
      m_protocols.GetLBText(i, text);
      if (text.Find(wanted) >= 0) selected = i;
    }
  }
  // Without a match the selection is cleared with -1. Setting it from code sends no CBN_SELCHANGE,
  // so EnableFor has to be called here as well.
  m_protocols.SetCurSel(selected);
  EnableFor(SelectedProtocol());
}

CString CDlgConnect::SelectedProtocol() const {
  int selected = m_protocols.GetCurSel();
  if (selected < 0) return CString();
  CString text;
  m_protocols.GetLBText(selected, text);
  return CvsProtocolOfText(text);
}

// Begins from one fixed state, with the five common fields on and the protocol value off, and then
// switches off what the protocol does not use. Nothing is carried over from the protocol chosen
// before. For "local" only the repository field stays enabled; an empty protocol keeps the
// starting state.
void CDlgConnect::EnableFor(const CString& protocol) {
  auto enable = [this](int id, BOOL on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  };
  for (int id : {IDC_CVS_HOST, IDC_CVS_USER, IDC_CVS_PASSWORD, IDC_CVS_REPOSITORY, IDC_CVS_PORT}) enable(id, TRUE);
  enable(IDC_CVS_PROTOCOL_VALUE, FALSE);
  if (protocol == L"sspi" || protocol == L"sserver") enable(IDC_CVS_PROTOCOL_VALUE, TRUE);
  if (protocol == L"ext" || protocol == L"server") enable(IDC_CVS_PORT, FALSE);
  if (protocol == L"gserver") enable(IDC_CVS_USER, FALSE);
  if (protocol == L"local")
    for (int id : {IDC_CVS_HOST, IDC_CVS_USER, IDC_CVS_PASSWORD, IDC_CVS_PORT}) enable(id, FALSE);
  if (protocol == L"ntserver")
    for (int id : {IDC_CVS_USER, IDC_CVS_PASSWORD, IDC_CVS_PORT}) enable(id, FALSE);
}

void CDlgConnect::OnProtocolChanged() { EnableFor(SelectedProtocol()); }

void CDlgConnect::OnKnownRootChanged() {
  int selected = m_known.GetCurSel();
  if (!g_pCvsAdaptor || selected < 0 || selected >= g_pCvsAdaptor->KnownRoots.GetSize()) return;
  ShowParts(g_pCvsAdaptor->KnownRoots[selected]);
}

// Expects g_pCvsAdaptor to be set, which OnOK checks first. The known addresses were loaded by
// OnInitDialog, so writing the list back keeps the earlier ones.
void CDlgConnect::StoreRoots(const CString& root) {
  CStringArray& known = g_pCvsAdaptor->KnownRoots;
  BOOL present = FALSE;
  for (INT_PTR i = 0; i < known.GetSize(); ++i) present = present || known[i].CompareNoCase(root) == 0;
  if (!present) known.Add(root);
  {
    CScmRegKey key(HKEY_CURRENT_USER, m_registryKey + kCvsSettingKey, TRUE);
    // The adaptor's current address changes only when the registry accepted it, so the two do not
    // drift apart on a failed write.
    if (WriteProtectedRegString(key, L"CVSROOT", root)) g_pCvsAdaptor->CvsRoot() = root;
  }
  CScmRegKey protocols(HKEY_CURRENT_USER, m_registryKey + kCvsProtocolKey, TRUE);
  for (INT_PTR i = 0; i < known.GetSize(); ++i) {
    CString name;
    name.Format(L"Protocol%d", (int)i);
    // Stopping at the first failed write avoids storing later entries behind a gap, where
    // LoadKnownRoots would not reach them.
    if (!WriteProtectedRegString(protocols, name, known[i])) break;
  }
}

// Checks the input, logs in, and only then stores the address, so one that cannot log in is never
// saved. Each early return leaves the dialog open for correction.
void CDlgConnect::OnOK() {
  CString protocol = SelectedProtocol();
  if (protocol.IsEmpty()) {
    GotoDlgCtrl(&m_protocols);
    return;
  }
  // Required fields, in this order; a field the protocol does not use is not asked for.
  CvsRootParts parts;
  parts.protocol = protocol;
  struct Field {
    int id;
    CString* value;
  } required[] = {{IDC_CVS_USER, &parts.user},
                  {IDC_CVS_PASSWORD, &parts.password},
                  {IDC_CVS_HOST, &parts.host},
                  {IDC_CVS_REPOSITORY, &parts.path}};
  for (Field& field : required) {
    CWnd* control = GetDlgItem(field.id);
    GetDlgItemText(field.id, *field.value);
    // A disabled field may stay empty, which is how EnableFor decides what is required: "gserver"
    // needs no user, and "local" needs only the repository. The first missing field gets the
    // focus.
    if (control && control->IsWindowEnabled() && field.value->IsEmpty()) {
      GotoDlgCtrl(control);
      return;
    }
  }
  // The port and the protocol value are optional: they are read when their fields are enabled, but
  // an empty one does not stop the connection.
  if (GetDlgItem(IDC_CVS_PORT)->IsWindowEnabled()) GetDlgItemText(IDC_CVS_PORT, parts.port);
  if (GetDlgItem(IDC_CVS_PROTOCOL_VALUE)->IsWindowEnabled()) GetDlgItemText(IDC_CVS_PROTOCOL_VALUE, parts.protocolValue);
  CString root = BuildCvsRoot(parts);
  if (!g_pCvsAdaptor) return;
  g_pCvsAdaptor->ShowProgress(L"Connect", this);
  CString output;
  // A success also enters this address in the process's login list, so later commands built with
  // the same address do not log in again.
  int loggedIn = CvsLogin(CvsExe(), root, &output);
  if (!loggedIn) {
    // The progress window is closed on both ways out, and here before the message box, so that it
    // does not stay up while the user reads the error.
    g_pCvsAdaptor->CloseProgress();
    MessageBox(ScmMaskSecret(output, parts.password), L"Connect", MB_OK | MB_ICONERROR);
    return;
  }
  m_root = root;
  // CvsShowEditorsDialog later passes this user name to CvsParseEditors to sort out the user's own
  // entries.
  g_pCvsAdaptor->CvsUser() = parts.user;
  StoreRoots(root);
  g_pCvsAdaptor->CloseProgress();
  CCvsDialog::OnOK();
}
