// The small dialogs of the MaxPlus adaptor.
#include "MaxPlusDialogs.h"
#include "MaxPlusAdaptor.h"
#include "ScmToolkitControls.h"

// ---------------------------------------------------------------------------
// The base

CMaxPlusDialog::CMaxPlusDialog(UINT templateId) : CXTResizeDialog(templateId, nullptr) {}

CMaxPlusDialog::~CMaxPlusDialog() {}

// The resources object lives on the stack until DoModal returns, so it covers the loading of the
// template and the whole modal run. Callers use this method rather than DoModal for that reason.
INT_PTR CMaxPlusDialog::RunModal() {
  CMaxPlusResources resources;
  return DoModal();
}

// Derived dialogs call this before they touch their own controls. The vector owns the CWnd objects
// it holds, so they last until the dialog object is destroyed, not just until its window closes.
BOOL CMaxPlusDialog::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  ScmUseToolkitControls(m_hWnd, &m_controls);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Login

BEGIN_MESSAGE_MAP(CDlgLogin, CMaxPlusDialog)
  ON_BN_CLICKED(IDC_MAXPLUS_TEST, &CDlgLogin::OnTest)
  ON_BN_CLICKED(IDC_MAXPLUS_PICK_SITE, &CDlgLogin::OnPickSite)
END_MESSAGE_MAP()

CDlgLogin::CDlgLogin() : CMaxPlusDialog(IDD_MAXPLUS_LOGIN) {}

// The adaptor's settings fill the fields, and its site seeds the picked id, so OK works without a
// visit to the site list when a site is already stored. A port of 0 or less is shown as an empty
// field, which OnTest then refuses.
BOOL CDlgLogin::OnInitDialog() {
  CMaxPlusDialog::OnInitDialog();
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  if (adaptor) {
    SetDlgItemText(IDC_MAXPLUS_HOST, adaptor->Host);
    SetDlgItemText(IDC_MAXPLUS_LOGIN_ID, adaptor->LoginId);
    SetDlgItemText(IDC_MAXPLUS_PASSWORD, adaptor->LoginPassword);
    CString port;
    if (adaptor->Port > 0) port.Format(L"%d", adaptor->Port);
    SetDlgItemText(IDC_MAXPLUS_PORT, port);
    SetDlgItemText(IDC_MAXPLUS_SITE_NAME, adaptor->SiteName);
    PickedSiteName = adaptor->SiteName;
    PickedSiteId = adaptor->SiteId;
  }
  SetResize(IDC_MAXPLUS_HOST, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_LOGIN_ID, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_PASSWORD, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_PORT, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_SITE_NAME, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_PICK_SITE, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_MAXPLUS_TEST, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

void CDlgLogin::Focus(int id) { GotoDlgCtrl(GetDlgItem(id)); }

// Empty fields end the test before anything is changed, each by moving the focus to itself. After
// that the running session is ended first, so a failed connect or log-in leaves the adaptor's
// settings as they were but its former connection closed.
void CDlgLogin::OnTest() {
  CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor;
  if (!adaptor) return;
  CString host, loginId, password, portText;
  GetDlgItemText(IDC_MAXPLUS_HOST, host);
  GetDlgItemText(IDC_MAXPLUS_LOGIN_ID, loginId);
  GetDlgItemText(IDC_MAXPLUS_PASSWORD, password);
  if (host.IsEmpty()) return Focus(IDC_MAXPLUS_HOST);
  if (loginId.IsEmpty()) return Focus(IDC_MAXPLUS_LOGIN_ID);
  if (password.IsEmpty()) return Focus(IDC_MAXPLUS_PASSWORD);
  GetDlgItemText(IDC_MAXPLUS_PORT, portText);
  if (portText.IsEmpty()) return Focus(IDC_MAXPLUS_PORT);
  int port = _wtoi(portText);
  adaptor->MaxPlusEndSession();
  if (adaptor->MaxPlusConnect(host, port) != 1) {
    AfxMessageBox(L"connect error!", MB_OK);
    return Focus(IDC_MAXPLUS_HOST);
  }
  if (adaptor->MaxPlusLogin(loginId, password) != 1) {
    AfxMessageBox(L"Login Error!", MB_OK);
    return Focus(IDC_MAXPLUS_LOGIN_ID);
  }
  AfxMessageBox(L"Login success!!", MB_OK);
  // Only values that have just logged in reach the adaptor. A log-in that had to ask for an id
  // reads LoginId and LoginPassword after this dialog closes, so they must be stored here and not
  // only in the fields. The registry is written later, in OnOK.
  adaptor->Host = host;
  adaptor->LoginId = loginId;
  adaptor->LoginPassword = password;
  adaptor->Port = port;
}

// The picker works on a copy of UserSites, which accepted log-ins fill, so a successful test may
// be needed before it offers a row. Cancelling leaves the earlier pick untouched.
void CDlgLogin::OnPickSite() {
  CDlgSiteList sites;
  if (g_pMaxPlusAdaptor) sites.Entries.Copy(g_pMaxPlusAdaptor->UserSites);
  if (sites.RunModal() != IDOK) return;
  PickedSiteId = sites.ChosenSiteId;
  PickedSiteName = sites.ChosenSiteName;
  SetDlgItemText(IDC_MAXPLUS_SITE_NAME, PickedSiteName);
}

// Saves the site and closes the dialog. Host, login id, password and port are not read here, so
// edits to them that OnTest has not accepted are dropped. A missing name or id keeps the dialog
// open.
void CDlgLogin::OnOK() {
  CString siteName;
  GetDlgItemText(IDC_MAXPLUS_SITE_NAME, siteName);
  if (siteName.IsEmpty()) return Focus(IDC_MAXPLUS_SITE_NAME);
  if (PickedSiteId.IsEmpty()) {
    AfxMessageBox(L"SiteName do not find!", MB_OK);
    return Focus(IDC_MAXPLUS_SITE_NAME);
  }
  if (CNxdScmAdpMaxPlus* adaptor = g_pMaxPlusAdaptor) {
    adaptor->SiteName = siteName;
    adaptor->SiteId = PickedSiteId;
    adaptor->WriteSettings();
  }
  CMaxPlusDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Site list

BEGIN_MESSAGE_MAP(CDlgSiteList, CMaxPlusDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_MAXPLUS_LIST, &CDlgSiteList::OnDoubleClick)
END_MESSAGE_MAP()

CDlgSiteList::CDlgSiteList() : CMaxPlusDialog(IDD_MAXPLUS_SITELIST) {}

BOOL CDlgSiteList::OnInitDialog() {
  CMaxPlusDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_MAXPLUS_LIST, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, L"Add To Source control", LVCFMT_LEFT, 400);
  for (INT_PTR i = 0; i < Entries.GetSize(); ++i) {
    // The split is at the first colon: "12:Docs:Old" becomes the row "Docs:Old" with item data 12.
    // Entries without a colon are skipped, so row numbers can differ from indexes in Entries; that
    // is why the id travels with the row.
    int colon = Entries[i].Find(L':');
    if (colon < 0) continue;
    int row = m_list.InsertItem(m_list.GetItemCount(), Entries[i].Mid(colon + 1));
    // The cast through LONG_PTR keeps the sign of a negative id in 64-bit builds, which Choose
    // relies on when it tests for id < 0.
    m_list.SetItemData(row, (DWORD_PTR)(LONG_PTR)_wtoi(Entries[i].Left(colon)));
    m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_list.EnsureVisible(row, FALSE);
  }
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  SetResize(IDC_MAXPLUS_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  return TRUE;
}

// A double-click beside the rows and Enter with no focused row both arrive here as -1 and leave
// the dialog open.
void CDlgSiteList::Choose(int row) {
  if (row < 0 || row >= m_list.GetItemCount()) return;
  LONG_PTR id = (LONG_PTR)m_list.GetItemData(row);
  if (id < 0) return;
  ChosenSiteId.Format(L"%d", (int)id);
  ChosenSiteName = m_list.GetItemText(row, 0);
  // Ends the dialog directly, because this class's OnOK calls Choose and going through it would
  // recurse.
  EndDialog(IDOK);
}

void CDlgSiteList::OnDoubleClick(NMHDR* header, LRESULT* result) {
  Choose(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
  *result = 0;
}

// Enter chooses the focused row; it never closes the list with no choice.
void CDlgSiteList::OnOK() { Choose(m_list.GetNextItem(-1, LVNI_FOCUSED)); }

// ---------------------------------------------------------------------------
// File choices

BEGIN_MESSAGE_MAP(CDlgFileChoice, CMaxPlusDialog)
  ON_BN_CLICKED(IDC_MAXPLUS_SELECT_ALL, &CDlgFileChoice::OnSelectAll)
END_MESSAGE_MAP()

CDlgFileChoice::CDlgFileChoice(UINT templateId, LPCWSTR caption, LPCWSTR columnTitle)
    : CMaxPlusDialog(templateId), m_caption(caption), m_columnTitle(columnTitle) {}

BOOL CDlgFileChoice::OnInitDialog() {
  CMaxPlusDialog::OnInitDialog();
  // An empty caption, as CDlgAddSource passes, keeps the title of the dialog template.
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  m_list.SubclassDlgItem(IDC_MAXPLUS_LIST, this);
  m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, m_columnTitle, LVCFMT_LEFT, 400);
  for (INT_PTR i = 0; i < Paths.GetSize(); ++i) {
    int row = m_list.InsertItem((int)i, Paths[i]);
    // Each path starts ticked, so pressing OK at once confirms the whole offer. Paths itself stays
    // unchanged until OnOK; after Cancel it still holds every offered path, so callers must look
    // at the result of RunModal first.
    m_list.SetCheck(row, TRUE);
    m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_list.EnsureVisible(row, FALSE);
  }
  m_list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  SetResize(IDC_MAXPLUS_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  // The message field and its label are optional in the templates that share this class; OnOK
  // makes the same test before it reads the comment.
  if (GetDlgItem(IDC_MAXPLUS_MESSAGE)) {
    SetResize(IDC_MAXPLUS_LABEL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
    SetResize(IDC_MAXPLUS_MESSAGE, TkAnchor::BottomLeft, TkAnchor::BottomRight);
  }
  SetResize(IDC_MAXPLUS_SELECT_ALL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

// Ticks and selects the rows, but only the ticks count: OnOK ignores the selection.
void CDlgFileChoice::OnSelectAll() {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    m_list.SetCheck(row, TRUE);
    m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_list.EnsureVisible(row, FALSE);
  }
}

void CDlgFileChoice::OnOK() {
  // Paths is rebuilt from the list: with rows a, b, c and b unticked it ends as a, c. With nothing
  // ticked it ends empty and the dialog still returns IDOK, so callers must be ready for an empty
  // array.
  Paths.RemoveAll();
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetCheck(row)) Paths.Add(m_list.GetItemText(row, 0));
  if (GetDlgItem(IDC_MAXPLUS_MESSAGE)) GetDlgItemText(IDC_MAXPLUS_MESSAGE, Comment);
  CMaxPlusDialog::OnOK();
}

// The mode chooses the caption only and is not stored; the caller has to remember which operation
// it is confirming.
CDlgCheckIn::CDlgCheckIn(int mode)
    : CDlgFileChoice(IDD_MAXPLUS_CHECKIN, mode ? L"Check In" : L"Undo Checkout", L"Checkout list") {}

CDlgCheckOut::CDlgCheckOut(int mode)
    : CDlgFileChoice(IDD_MAXPLUS_CHECKOUT, mode ? L"Check out" : L"Get Last version",
                     mode ? L"Checkout list" : L"Download list") {}

CDlgAddSource::CDlgAddSource() : CDlgFileChoice(IDD_MAXPLUS_ADDSOURCE, L"", L"Add To Source control") {}
