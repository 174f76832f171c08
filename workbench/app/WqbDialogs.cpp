/*
 * Runs the dialogs that create or describe a service, choose the server entry to open, and edit a
 * member function, variable or dataset. The caller fills a dialog's public strings, OnInitDialog
 * copies them into the controls, and OnOK reads them back and tests them with a rule function. A
 * rule answers 0 to accept or the number of the message to show, and a refused input leaves the
 * dialog open. The service dialog can also run modeless as a property window, where OK applies the
 * description and Close only hides the window. The server selection builds one child page per
 * environment and hands the accepted entry over through TakeResult.
 */
#include "WqbDialogs.h"

#include "QzWqAdaptor.h"
#include "WqbApp.h"
#include "WqbHelpers.h"
#include "WqbMainFrm.h"
#include "WqbMemberRules.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbServerSelect.h"
#include "WqbSettings.h"
#include "WqbServiceList.h"

BEGIN_MESSAGE_MAP(CNewSvcDlg, CXTResizeDialog)
  ON_CBN_SELCHANGE(IDC_SVC_TEMPLATE_LIST, &CNewSvcDlg::OnTemplateChange)
END_MESSAGE_MAP()

CNewSvcDlg::CNewSvcDlg(CWnd* parent, SERVER_INFO* group, const WqbServiceList& list)
    : CXTResizeDialog(IDD_NEWSERVICE, parent), m_group(group), m_list(list) {}

BOOL CNewSvcDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SVC_NAME, EM_LIMITTEXT, 64, 0);
  SendDlgItemMessage(IDC_SVC_COMMENT, EM_LIMITTEXT, 128, 0);
  // Closing from within OnInitDialog makes the modal call return IDCANCEL, so a caller needs no
  // separate test for a missing group or template list.
  if (!m_group) {
    PrintMessage(L"Err : Not loaded Service. Open Service first.");
    EndDialog(IDCANCEL);
    return TRUE;
  }
  Qz_WString path;
  int read = ReadTemplateList(theApp.m_settings.programFolder, *m_group, m_templates, path);
  // Only -1 ends the dialog, with path naming what could not be read. After -2 the user is told,
  // and the dialog goes on with whatever m_templates holds.
  if (read == -1) {
    ShowMessageBox(529, path);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (read == -2) ShowMessageBox(534, nullptr);
  // ShowChosen uses the combo box index directly as an index into m_templates, so the combo box
  // must keep this insertion order.
  for (const TemplateEntry& t : m_templates) SendDlgItemMessage(IDC_SVC_TEMPLATE_LIST, CB_ADDSTRING, 0, (LPARAM)t.name.GetString());
  SendDlgItemMessage(IDC_SVC_TEMPLATE_LIST, CB_SETCURSEL, 0, 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so the first template's text has to
  // be shown by hand.
  ShowChosen();
  return TRUE;
}

// Copies the selected template into m_chosen and its text into the comment field. With no
// selection CB_GETCURSEL gives -1, so m_chosen becomes an empty entry and the comment is cleared.
void CNewSvcDlg::ShowChosen() {
  int i = (int)SendDlgItemMessage(IDC_SVC_TEMPLATE_LIST, CB_GETCURSEL, 0, 0);
  m_chosen = i >= 0 && i < (int)m_templates.size() ? m_templates[i] : TemplateEntry();
  SetDlgItemText(IDC_SVC_COMMENT, m_chosen.text);
}

void CNewSvcDlg::OnTemplateChange() { ShowChosen(); }

void CNewSvcDlg::OnOK() {
  GetDlgItemText(IDC_SVC_NAME, m_name);
  GetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  // The members are already overwritten when a name is refused, so the caller may use them only
  // after IDOK.
  if (int refused = RefuseServiceName(m_list, m_name, 505)) {
    ShowMessageBox(refused, m_name);
    return;
  }
  // Reads the selection once more, so that m_chosen matches the combo box at the moment of
  // closing.
  ShowChosen();
  EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CSvcMngDlg, CXTResizeDialog)
  ON_EN_CHANGE(IDC_SVC_DESCRIPTION, &CSvcMngDlg::OnDescriptionChange)
END_MESSAGE_MAP()

CSvcMngDlg::CSvcMngDlg(CWnd* parent, const WqbServiceList& list)
    : CXTResizeDialog(IDD_SVCMNG, parent), m_list(list) {}

BOOL CSvcMngDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SVC_NAME, EM_LIMITTEXT, 64, 0);
  // EM_LIMITTEXT restricts typing only: a longer description set by the program below is still
  // shown whole.
  SendDlgItemMessage(IDC_SVC_DESCRIPTION, EM_LIMITTEXT, 128, 0);
  SetDlgItemText(IDC_SVC_NAME, m_name);
  SetDlgItemText(IDC_SVC_TEMPLATE, m_template);
  SetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  // In the property window the name is fixed, and Apply stays disabled until the description is
  // edited. The button is disabled after the texts are set, because setting them can raise
  // EN_CHANGE, which would enable it.
  if (m_mode == 2) {
    SetDlgItemText(IDOK, L"Apply");
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    SetDlgItemText(IDCANCEL, L"Close");
    GetDlgItem(IDC_SVC_NAME)->EnableWindow(FALSE);
  }
  return TRUE;
}

// The mode must be set before Create, since OnInitDialog runs inside that call and reads it.
BOOL CSvcMngDlg::CreateProperty() {
  m_mode = 2;
  return Create(IDD_SVCMNG, nullptr);
}

// Fills the members first, so a call made before the window exists is not lost: OnInitDialog shows
// them later. The description is kept a second time as the text against which OnOK detects a
// change.
void CSvcMngDlg::ShowServiceProperty(const ServiceModel& model) {
  m_name = (LPCWSTR)model.serviceName;
  m_template = (LPCWSTR)model.templateName;
  m_description = (LPCWSTR)model.description;
  m_shownDescription = m_description;
  m_attached = m_name;
  if (!m_hWnd) return;
  SetDlgItemText(IDC_SVC_NAME, m_name);
  SetDlgItemText(IDC_SVC_TEMPLATE, m_template);
  SetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  // Comes last for the same reason as in OnInitDialog: filling the description may just have
  // enabled the button.
  GetDlgItem(IDOK)->EnableWindow(FALSE);
}

void CSvcMngDlg::OnDescriptionChange() {
  if (m_mode == 2) GetDlgItem(IDOK)->EnableWindow(TRUE);
}

void CSvcMngDlg::OnOK() {
  GetDlgItemText(IDC_SVC_NAME, m_name);
  GetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  // The property window checks only the name rule (its service is listed).
  int refused = RefuseServiceName(m_list, m_name, 507);
  if (refused == 507 || (refused && m_mode != 2)) {
    ShowMessageBox(refused, m_name);
    return;
  }
  if (m_mode != 2) {
    EndDialog(IDOK);
    return;
  }
  // With no service attached, or with the text equal to what was shown, there is nothing to apply.
  if (m_attached.IsEmpty() || m_description == m_shownDescription) return;
  // Its service closed or renamed meanwhile: said, and the typed text stays.
  if (!g_pMainFrame || !g_pMainFrame->ServiceListBar().UpdateServiceDescription(m_attached, m_description)) {
    CString text;
    text.Format(L"The service is not open; the description was not applied. [%s]", (LPCWSTR)m_attached);
    ShowPlainMessage(text);
  }
}

// EndDialog is meant for modal dialogs, so the modeless window is hidden instead and can be shown
// again.
void CSvcMngDlg::OnCancel() {
  if (m_mode != 2) {
    EndDialog(IDCANCEL);
    return;
  }
  HideProperty();
}

// Emptying m_attached makes a later Apply return without touching any service. The window handle
// is tested because the property window may not have been created yet.
void CSvcMngDlg::HideProperty() {
  m_attached.Empty();
  if (m_hWnd) ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------
// Server selection

namespace {

// Splits at each separator and keeps empty parts, except one at the end: "a,,b," gives "a", "" and
// "b", and an empty text gives no parts.
std::vector<Qz_WString> SplitText(const Qz_WString& text, wchar_t separator) {
  std::vector<Qz_WString> parts;
  Qz_WString part;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text.GetAt(i) == separator) {
      parts.push_back(part);
      part.Empty();
    } else {
      part += text.GetAt(i);
    }
  }
  if (!part.IsEmpty()) parts.push_back(part);
  return parts;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSelectList, CXTResizeDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_SELECT_LIST, &CDlgSelectList::OnDoubleClick)
END_MESSAGE_MAP()

CDlgSelectList::CDlgSelectList(CDlgSelectServer* owner) : CXTResizeDialog(IDD_SELECTLIST), m_owner(owner) {}

// The page owns the records that InitList read into m_entries, so pointers to them end with the
// page.
CDlgSelectList::~CDlgSelectList() { FreeServerList(m_entries); }

BOOL CDlgSelectList::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // InitList works on m_list and therefore may be called only after the page has been created.
  m_list.SubclassDlgItem(IDC_SELECT_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  SetResize(IDC_SELECT_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  return TRUE;
}

// Escape inside a page arrives here. It is passed to the owner, so that the whole selection closes
// and not just the page.
void CDlgSelectList::OnCancel() { m_owner->EndDialog(IDCANCEL); }

// Loads the environment's module only to ask for its column captions, then lists the entries under
// them. On -1 the list has neither columns nor rows.
int CDlgSelectList::InitList(const EnvironmentEntry& environment) {
  QzWqAdaptor binding;
  if (binding.Load(environment.module) != 0) return -1;
  Qz_WString captions;
  binding.GetDisplayInfo(captions);
  binding.Unload();
  int column = 0;
  for (const Qz_WString& caption : SplitText(captions, L','))
    m_list.InsertColumn(column++, caption, LVCFMT_LEFT, 100);
  ReadEnvironmentEntries(environment.name, m_entries);
  for (int i = 0; i < m_entries.Count(); ++i) {
    std::vector<Qz_WString> texts = EntryListTexts(environment.name, *(SERVER_INFO*)m_entries.GetItem(i));
    int row = m_list.InsertItem(i, texts[0]);
    // The loop is bounded by both the texts and the captions: with three texts but two captions,
    // columns 0 and 1 are filled and the third text is dropped. The first text is used
    // unconditionally, so EntryListTexts must return at least one.
    for (int c = 1; c < (int)texts.size() && c < column; ++c) m_list.SetItemText(row, c, texts[c]);
  }
  // Selecting the first row lets OK or Enter accept an entry at once.
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return 0;
}

CString CDlgSelectList::SelectedName() const {
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 ? m_list.GetItemText(row, 0) : CString();
}

void CDlgSelectList::OnDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // A double-click on the empty area with no row selected does nothing; otherwise it acts as OK of
  // the owner.
  if (m_list.GetNextItem(-1, LVNI_SELECTED) >= 0) m_owner->OnOK();
}

BEGIN_MESSAGE_MAP(CDlgSelectServer, CXTResizeDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgSelectServer::CDlgSelectServer(CWnd* parent, const SERVER_INFO* openGroup)
    : CXTResizeDialog(IDD_SELECTSERVER, parent), m_openGroup(openGroup) {}

// Frees an accepted entry that was not fetched with TakeResult.
CDlgSelectServer::~CDlgSelectServer() { delete m_result; }

BOOL CDlgSelectServer::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_SELECT_TABS, this);
  SetResize(IDC_SELECT_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  Qz_PtrList environments;
  qz_ReadEnvironmentList(environments);
  for (int i = 0; i < environments.Count(); ++i) {
    // The list hands out heap records that must be freed here, so each is copied with its
    // completed module path and then deleted.
    auto* env = (EnvironmentEntry*)environments.GetItem(i);
    m_environments.push_back({env->name, CompleteModulePath(env->module)});
    delete env;
  }
  for (const EnvironmentEntry& env : m_environments) {
    auto page = std::make_unique<CDlgSelectList>(this);
    if (!page->Create(IDD_SELECTLIST, &m_tabs)) continue;
    // A module that does not load is reported, but its page is still added below as an empty tab.
    if (page->InitList(env) < 0) {
      Qz_WString text;
      text.Format(L"[83BF0525] The File is not found or the path is not valid. [%s]", env.module.GetString());
      ShowPlainMessage(text);
    }
    CString caption;
    caption.Format(L"%s Environment", env.name.GetString());
    m_tabs.AddControl(caption, page.get());
    m_pages.push_back(std::move(page));
  }
  if (!m_pages.empty()) {
    m_tabs.SetActiveView(0);
    // Posted rather than sent, so it is handled after the dialog has finished its own start-up.
    m_tabs.PostMessage(WM_SETFOCUS);
  }
  CXTWindowPos placement;
  placement.LoadWindowPos(this, L"CDlgSelectServer");
  return TRUE;
}

void CDlgSelectServer::OnOK() {
  int tab = m_tabs.GetCurSel();
  if (tab < 0 || tab >= (int)m_pages.size()) return;
  CDlgSelectList& page = *m_pages[tab];
  CString name = page.SelectedName();
  if (name.IsEmpty()) {
    // Without a selected row OK closes the dialog only if an entry was accepted before; otherwise
    // it does nothing.
    if (m_result) EndDialog(IDOK);
    return;
  }
  wchar_t caption[128] = {0};
  TCITEMW item{TCIF_TEXT};
  item.pszText = caption;
  // One element less than the zeroed buffer, so the caption stays terminated even when it is cut.
  item.cchTextMax = 127;
  m_tabs.GetItem(tab, &item);
  SERVER_INFO* accepted = nullptr;
  // A refused entry keeps the dialog open with the focus back in its list. An accepted one
  // replaces the earlier result, which is deleted first.
  if (AcceptSelectedServer(m_openGroup, caption, name, m_environments[tab].module, accepted) < 0) {
    page.List().SetFocus();
    return;
  }
  delete m_result;
  m_result = accepted;
  EndDialog(IDOK);
}

// Clears the member, so the destructor no longer deletes the entry; a second call returns null.
SERVER_INFO* CDlgSelectServer::TakeResult() {
  SERVER_INFO* r = m_result;
  m_result = nullptr;
  return r;
}

void CDlgSelectServer::OnDestroy() {
  CXTWindowPos placement;
  placement.SaveWindowPos(this, L"CDlgSelectServer");
  while (m_tabs.m_hWnd && m_tabs.GetPageCount() > 0) m_tabs.DeleteView(m_tabs.GetPageCount() - 1);
  // The pages are taken out of the tab control before their windows are destroyed, so it no longer
  // refers to them. The handle test skips a page whose window is already gone.
  for (auto& page : m_pages)
    if (page->m_hWnd) page->DestroyWindow();
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// Member dialogs

namespace {

// Shows the refusal's message: TRUE when there was one.
BOOL Refused(int message, const Qz_WString& arg) {
  if (!message) return FALSE;
  ShowMessageBox(message, arg);
  return TRUE;
}

}  // namespace

CFuncMngDlg::CFuncMngDlg(CWnd* parent, const ServiceModel& model, const SERVER_INFO* entry, int mode)
    : CXTResizeDialog(IDD_FUNCMNG, parent), m_model(model), m_entry(entry), m_mode(mode) {}

BOOL CFuncMngDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SetDlgItemText(IDC_FUNC_RETURN, m_returnType);
  SetDlgItemText(IDC_FUNC_DECL, m_declaration);
  // The return type can be edited only if the entry's functions have one; in mode 2 both fields
  // are locked.
  GetDlgItem(IDC_FUNC_RETURN)->EnableWindow(m_mode != 2 && FunctionHasReturnType(m_entry));
  GetDlgItem(IDC_FUNC_DECL)->EnableWindow(m_mode != 2);
  // Looked up from the declaration as it was given. OnOK passes this index to the rule together
  // with the edited text.
  m_index = FindModelFunctionIndex(m_model, m_declaration);
  return TRUE;
}

void CFuncMngDlg::OnOK() {
  GetDlgItemText(IDC_FUNC_RETURN, m_returnType);
  GetDlgItemText(IDC_FUNC_DECL, m_declaration);
  Qz_WString arg;
  if (Refused(RefuseFunctionInput(m_model, m_entry, m_mode, m_declaration, m_returnType, m_index, arg), arg)) return;
  EndDialog(IDOK);
}

CVarMngDlg::CVarMngDlg(CWnd* parent, const ServiceModel& model, const SERVER_INFO* entry, int mode)
    : CXTResizeDialog(IDD_VARMNG, parent), m_model(model), m_entry(entry), m_mode(mode) {}

BOOL CVarMngDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // A missing entry counts as script, which decides the types offered.
  int script = !m_entry || m_entry->PrgmType != L"C++";
  for (const wchar_t* type : OfferedVariableTypes(script, IsSapEntry(m_entry)))
    SendDlgItemMessage(IDC_VAR_TYPE, CB_ADDSTRING, 0, (LPARAM)type);
  // The field shows the display form of the type; OnOK turns it back with StoredVariableType
  // before the rule sees it.
  SetDlgItemText(IDC_VAR_TYPE, ShownVariableType(m_type));
  SetDlgItemText(IDC_VAR_NAME, m_name);
  GetDlgItem(IDC_VAR_NAME)->EnableWindow(m_mode != 2);
  m_index = FindModelVariableIndex(m_model, m_name);
  return TRUE;
}

void CVarMngDlg::OnOK() {
  // Mode 2 only displays, so the members keep the values they were given and no rule is run.
  if (m_mode == 2) {
    EndDialog(IDOK);
    return;
  }
  GetDlgItemText(IDC_VAR_TYPE, m_type);
  GetDlgItemText(IDC_VAR_NAME, m_name);
  m_type = StoredVariableType(m_type).GetString();
  Qz_WString arg;
  if (Refused(RefuseVariableInput(m_model, m_mode, m_type, m_name, m_index, arg), arg)) return;
  EndDialog(IDOK);
}

CDatasetMngDlg::CDatasetMngDlg(CWnd* parent, const ServiceModel& model, const SERVER_INFO* entry, int mode)
    : CXTResizeDialog(IDD_DATASETMNG, parent), m_model(model), m_sap(IsSapEntry(entry)), m_mode(mode) {}

BOOL CDatasetMngDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  if (m_sap) {
    SetDlgItemText(IDC_DS_OUTPUT, L"List");
    SetDlgItemText(IDC_DS_NORMAL, L"Table");
  }
  // The order must match the numbers used by DatasetIoRadio here and by DatasetIoText in OnOK: 0
  // input, 1 output, 2 normal. A result of 1 therefore checks IDC_DS_OUTPUT.
  const int radios[] = {IDC_DS_INPUT, IDC_DS_OUTPUT, IDC_DS_NORMAL};
  // CheckRadioButton clears only ids inside the given range, so IDC_DS_INPUT must lie between the
  // two others.
  CheckRadioButton(IDC_DS_NORMAL, IDC_DS_OUTPUT, radios[DatasetIoRadio(m_io)]);
  SetDlgItemText(IDC_DS_NAME, m_name);
  SetDlgItemText(IDC_DS_COMMENT, m_comment);
  for (int id : {IDC_DS_NAME, IDC_DS_COMMENT, IDC_DS_INPUT, IDC_DS_OUTPUT, IDC_DS_NORMAL})
    GetDlgItem(id)->EnableWindow(m_mode != 2);
  m_index = FindModelDatasetIndex(m_model, m_name);
  return TRUE;
}

void CDatasetMngDlg::OnOK() {
  if (m_mode == 2) {
    EndDialog(IDOK);
    return;
  }
  GetDlgItemText(IDC_DS_NAME, m_name);
  GetDlgItemText(IDC_DS_COMMENT, m_comment);
  Qz_WString arg;
  if (Refused(RefuseDatasetInput(m_model, m_mode, m_name, m_index, arg), arg)) return;
  // Anything other than output or input counts as normal, so the stored text is defined even if no
  // button is checked.
  int radio = IsDlgButtonChecked(IDC_DS_OUTPUT) ? 1 : IsDlgButtonChecked(IDC_DS_INPUT) ? 0 : 2;
  m_io = DatasetIoText(radio, m_sap);
  EndDialog(IDOK);
}
