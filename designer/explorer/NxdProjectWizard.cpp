// The Project Wizard's sheet and pages (see NxdProjectWizard.h).
#include "NxdProjectWizard.h"
#include "NxdDialogTemplate.h"

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>
#include <qz/QzPlatform.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdDlgOptionsRules.h"
#include "NxdProjectWizardRes.h"

namespace {

const wchar_t kCaption[] = L"Nxd320";

using nxddlg::ItemText;
void SetText(HWND page, int id, LPCWSTR text) { ::SetDlgItemTextW(page, id, text); }
BOOL Checked(HWND page, int id) { return ::IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, BOOL on) { ::CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND page, int id, BOOL on) { ::EnableWindow(::GetDlgItem(page, id), on); }
void Show(HWND page, int id, BOOL on) { ::ShowWindow(::GetDlgItem(page, id), on ? SW_SHOW : SW_HIDE); }
void Focus(HWND page, int id) { ::SetFocus(::GetDlgItem(page, id)); }

// Null when the record has no Start XML or the document has no ConnectGroup, so a page that writes
// attributes through the result tests it first.
Qz_DOMElement* ConnectGroup(ProjectRecord& record) {
  Qz_XmlDOM* doc = record.GetStartXml();
  return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
}

// The texts of a combo box in its own order.
std::vector<CString> ComboTexts(HWND combo) {
  // CB_GETLBTEXTLEN leaves out the closing null, hence the buffer of len + 1. The vector index
  // equals the combo index, which the character set lookups in step 1 rely on.
  std::vector<CString> out;
  int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    int len = (int)::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    CString s;
    ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)s.GetBuffer(len + 1));
    s.ReleaseBuffer();
    out.push_back(s);
  }
  return out;
}

// The data goes to the index that CB_ADDSTRING answers, not to the end of the list, so text and
// data stay together in a combo that sorts. A negative answer means that nothing was added; it is
// passed on and no data is set.
int AddComboItem(HWND combo, LPCWSTR text, LPARAM data) {
  int i = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)text);
  if (i >= 0) ::SendMessageW(combo, CB_SETITEMDATA, i, data);
  return i;
}

// With nothing selected the caller's own "none" value comes back. Step 1 passes -1, as 0 is a
// valid project index; step 2 passes 0, which becomes a null device pointer.
LPARAM SelectedData(HWND combo, LPARAM none) {
  int i = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return i < 0 ? none : (LPARAM)::SendMessageW(combo, CB_GETITEMDATA, i, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The sheet

CPageWizProject::CPageWizProject(INxdProjectWizardHost& host, LPCWSTR title, CWnd* parent)
    : CPropertySheet(title, parent), m_host(host) {}

// The sheet owns the device list and frees the Start XML it had m_record build. Device pointers
// held by the pages must not be used after this.
CPageWizProject::~CPageWizProject() {
  m_record.FreeStartXml();
  delete m_pDevices;
}

// Loads the Start XML template from the program folder into m_record, which the pages then fill
// in. It runs for every user of this sheet class, so the data group wizard reads the template too.
BOOL CPageWizProject::OnInitDialog() {
  BOOL result = CPropertySheet::OnInitDialog();
  CRect r;
  ::GetWindowRect(m_hWnd, &r);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.Width() + 10, r.Height() + 10, SWP_NOMOVE | SWP_NOZORDER);
  // Centred after the window has grown by 10 pixels each way; the other order would leave it off
  // centre.
  CenterWindow();
  CString path = m_host.GetProgramFolder();
  if (path.Right(1) == L"\\") path = path.Left(path.GetLength() - 1);
  path += L"\\nxd_ci_main.xml";
  Qz_Buffer bytes;
  CString line;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    line.Format(L"Fail to read start xml: %s", (LPCWSTR)path);
    m_host.PrintMessage(line);
    return FALSE;
  }
  Qz_XmlDOM tmpl(m_host.GetLocaleCodePage());
  Qz_WString text;
  // The template is parsed, written out as text and parsed again by the record, so m_record has
  // its own document and tmpl can go at the end of this method. The || chain stops at the first
  // step that fails.
  if (!tmpl.LoadXML(bytes) || !tmpl.SaveXML(text, 1) || !m_record.SetStartXmlText(text)) {
    line.Format(L"The start xml \"%s\" has some problem. Check it first.", (LPCWSTR)path);
    m_host.PrintMessage(line);
    return FALSE;
  }
  // The buttons belong to the sheet window and not to a page, so their texts are set once here and
  // serve every step.
  SetText(m_hWnd, 12323, L"< &Back");
  SetText(m_hWnd, 12324, L"&Next >");
  SetText(m_hWnd, 12325, L"&Finish");
  SetText(m_hWnd, IDCANCEL, L"&Cancel");
  SetText(m_hWnd, 9, L"&Help");
  return result;
}

// Parsed at the first call and kept afterwards. The combo in step 2 stores pointers to elements of
// this document as its item data, so the document must live as long as those items.
Qz_XmlDOM& CPageWizProject::DeviceList() {
  if (!m_pDevices) {
    m_pDevices = new Qz_XmlDOM(CP_UTF8);
    std::string xml = m_host.GetDeviceListXml();
    m_pDevices->LoadXML(xml.data(), (int)xml.size());
  }
  return *m_pDevices;
}

// Only drops the list; the next DeviceList() call asks the host for the XML again. Element
// pointers taken from the old list die here, so the device combo has to be refilled before its
// item data is read.
void CPageWizProject::ReloadDeviceList() {
  delete m_pDevices;
  m_pDevices = nullptr;
}

// Runs from the Finish of step 4, when the pages have put their values into m_record and the
// sheet. The plan points at m_record instead of copying it. The result is also kept in
// m_nNewIndex, because NxdRunProjectWizard needs it after the sheet has closed.
int CPageWizProject::CreateProject() {
  NxdNewProjectPlan plan;
  plan.record = &m_record;
  plan.prefix = m_strPrefix;
  plan.baseUrl = m_strBaseUrl;
  plan.scriptUrl = m_strScriptUrl;
  plan.sourceStartXml = m_strSourceStartXml;
  plan.resize = m_bResize;
  CString message;
  QzProjectList* list = m_host.GetProjectList();
  // Assigns and returns in one statement: without a project list the index is -1, the same value
  // that a cancelled wizard gives.
  if (!list) return m_nNewIndex = -1;
  m_nNewIndex = m_bCopy ? NxdCopyExistingProject(plan, *list, m_host.GetProjectListPath(), message)
                        : NxdCreateNewProject(plan, *list, m_host.GetProjectListPath(), message);
  if (m_nNewIndex < 0 && !message.IsEmpty()) m_host.PrintMessage(message);
  return m_nNewIndex;
}

// Returns the new project's index, or a negative number when the wizard was cancelled or the
// creation failed. "open" is read as the first state of the check box in step 4 and written back
// only after Finish, so Cancel leaves the caller's value alone.
int NxdRunProjectWizard(INxdProjectWizardHost& host, CWnd* parent, BOOL& open) {
  CPageWizProject sheet(host, L"Project Wizard", parent);
  // AddPage stores pointers to these local objects, so they have to exist until DoModal has
  // returned.
  CPageWizProject1 step1;
  CPageWizProject2 step2;
  CPageWizProject3 step3;
  CPageWizProject4 step4;
  sheet.AddPage(&step1);
  sheet.AddPage(&step2);
  sheet.AddPage(&step3);
  sheet.AddPage(&step4);
  sheet.SetWizardMode();
  sheet.m_bOpen = open;
  if (sheet.DoModal() != ID_WIZFINISH) return -1;
  open = sheet.m_bOpen;
  return sheet.m_nNewIndex;
}

// ---------------------------------------------------------------------------
// Step 1: name, character set, working folder, copy source

CPageWizProject1::CPageWizProject1() : CPropertyPage(IDD_WIZ_PROJECT1) {}

BOOL CPageWizProject1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // While this is set, OnCommand hands notifications to the base class without running the page's
  // own handlers, which would otherwise see half-filled controls.
  m_bFilling = TRUE;
  FillCharsetList();
  FillProjectList();
  Check(m_hWnd, IDC_WP1_COPY, FALSE);
  Enable(m_hWnd, IDC_WP1_SOURCE, FALSE);
  SetText(m_hWnd, IDC_WP1_FOLDER, Wizard()->Host().GetDefaultFolder());
  m_bFilling = FALSE;
  return TRUE;
}

// Each item carries its code page as data, which OnWizardNext reads back. 65001 is the UTF-8 code
// page; qz_findcharset turns it into the name that is searched in the list, to make UTF-8 the
// default choice.
void CPageWizProject1::FillCharsetList() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_WP1_CHARSET);
  int n = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&n);
  for (int i = 0; i < n; ++i) AddComboItem(combo, table[i].name, table[i].codePage);
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  int utf8 = (int)::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)qz_findcharset(65001));
  ::SendMessageW(combo, CB_SETCURSEL, utf8, 0);
}

// The item data is the project's index in the list, so the choice stays right whatever order the
// combo shows. A missing project list leaves the combo empty.
void CPageWizProject1::FillProjectList() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_WP1_SOURCE);
  QzProjectList* list = Wizard()->Host().GetProjectList();
  for (int i = 0; list && i < list->GetCount(); ++i) AddComboItem(combo, list->GetAt(i)->m_strName, i);
}

BOOL CPageWizProject1::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!m_bFilling) {
    if (id == IDC_WP1_NAME && code == EN_CHANGE) OnNameChange();
    if (id == IDC_WP1_BROWSE && code == BN_CLICKED) OnBrowseFolder();
    if (id == IDC_WP1_COPY && code == BN_CLICKED) OnCopyFromExisting();
    if (id == IDC_WP1_SOURCE && code == CBN_SELCHANGE) OnSourceProjectChange();
    if (id == IDC_WP1_CHARSET && code == CBN_SELCHANGE) OnCharsetChange();
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Runs at each edit of the name. The folder box is written only when its text really differs,
// which spares a needless change of the control.
void CPageWizProject1::OnNameChange() {
  CString shown = NxdFolderFollowingName(ItemText(m_hWnd, IDC_WP1_FOLDER), Wizard()->Host().GetDefaultFolder(),
                                         ItemText(m_hWnd, IDC_WP1_NAME));
  if (shown != ItemText(m_hWnd, IDC_WP1_FOLDER)) SetText(m_hWnd, IDC_WP1_FOLDER, shown);
}

void CPageWizProject1::OnBrowseFolder() {
  CString folder = ItemText(m_hWnd, IDC_WP1_FOLDER);
  if (!GetFolder(m_hWnd, L"Select folder\nProject working folder", folder)) return;
  folder = NxdFolderWithBackslash(folder);
  CString name = ItemText(m_hWnd, IDC_WP1_NAME);
  SetText(m_hWnd, IDC_WP1_FOLDER, folder + name);
}

void CPageWizProject1::OnCopyFromExisting() {
  // The source handler is called at once because a project may already be selected in the combo;
  // without the call it would count only after the next change of selection.
  Wizard()->m_bCopy = Checked(m_hWnd, IDC_WP1_COPY);
  Enable(m_hWnd, IDC_WP1_SOURCE, Wizard()->m_bCopy);
  OnSourceProjectChange();
}

// Takes the chosen project's settings into m_record. With no selection m_nSource is -1 and the
// record stays as it is; OnWizardNext then refuses a copy without a source.
void CPageWizProject1::OnSourceProjectChange() {
  CPageWizProject* w = Wizard();
  w->m_nSource = (int)SelectedData(::GetDlgItem(m_hWnd, IDC_WP1_SOURCE), -1);
  QzProjectList* list = w->Host().GetProjectList();
  ProjectRecord* source = list && w->m_nSource >= 0 ? list->GetAt(w->m_nSource) : nullptr;
  if (!source) return;
  w->m_record.Assign(*source);
  // The source path is kept apart because the Finish of step 4 overwrites m_record.m_strStartXml
  // with the path of the new project.
  w->m_strSourceStartXml = source->m_strStartXml;
}

void CPageWizProject1::OnCharsetChange() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_WP1_CHARSET);
  int i = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (i < 0) return;
  // The text is taken from the list by index: when CBN_SELCHANGE arrives, the edit part of a combo
  // box may still show the previous choice. This handler merely warns; OnWizardNext does the
  // refusing.
  CString name = ComboTexts(combo)[i];
  UINT cp = qz_findcodepageW(name);
  if (!::IsValidCodePage(cp))
    Wizard()->Host().PrintMessage(NxdCharsetNotInstalledText(name, cp).c_str());
}

// Returning -1 from OnWizardNext keeps the wizard on this page. With a null text there is no
// message, and the focus alone shows which field is missing.
LRESULT CPageWizProject1::Refuse(int focusId, LPCWSTR text, UINT icon) {
  if (text) ::MessageBoxW(m_hWnd, text, kCaption, MB_OK | icon);
  Focus(m_hWnd, focusId);
  return -1;
}

// Every check comes before the first write to m_record, so a refused Next leaves the record
// unchanged. Coming back and pressing Next again simply overwrites the same fields.
LRESULT CPageWizProject1::OnWizardNext() {
  CPageWizProject* w = Wizard();
  QzProjectList* list = w->Host().GetProjectList();
  CString name = ItemText(m_hWnd, IDC_WP1_NAME), folder = ItemText(m_hWnd, IDC_WP1_FOLDER), line;
  if (name.IsEmpty()) return Refuse(IDC_WP1_NAME, nullptr, 0);
  if (list && list->FindByName(name) >= 0) {
    line.Format(L"The project [%s] is already exist. Enter diferrent one.", (LPCWSTR)name);
    return Refuse(IDC_WP1_NAME, line, MB_ICONWARNING);
  }
  if (NxdHasProjectNameSpecialChar(name)) return Refuse(IDC_WP1_NAME, kNxdProjectNameSpecialText, MB_ICONWARNING);
  if (folder.IsEmpty()) return Refuse(IDC_WP1_FOLDER, nullptr, 0);
  // Both sides of the folder comparison below go through the same helper, and case is ignored, so
  // C:\Work\Shop and c:\work\shop count as one folder. The loop ends at the first match and is
  // skipped when the folder already holds files.
  CString withSlash = NxdFolderWithBackslash(folder);
  BOOL taken = NxdFolderHoldsFiles(withSlash);  // never make a project over existing files
  for (int i = 0; list && !taken && i < list->GetCount(); ++i)
    taken = NxdFolderWithBackslash(list->GetAt(i)->m_strFolder).CompareNoCase(withSlash) == 0;
  if (taken) {
    line.Format(L"The working folder [%s] is already exist. Enter diferrent one.", (LPCWSTR)folder);
    return Refuse(IDC_WP1_FOLDER, line, MB_ICONWARNING);
  }
  HWND combo = ::GetDlgItem(m_hWnd, IDC_WP1_CHARSET);
  CString typed = ItemText(m_hWnd, IDC_WP1_CHARSET);
  std::vector<CString> names = ComboTexts(combo);
  // The box may hold typed text, so it is looked up among the listed names. Since names keeps the
  // combo's order, entry can serve as a combo index when the code page is read below.
  int entry = NxdFindCharsetEntry(names, typed);
  // 1200 is the code page of UTF-16. It is tested before the lookup result, so the user gets this
  // specific message even when the list has no such entry.
  if (qz_findcodepageW(typed) == 1200) {
    line.Format(L"[%s] Charset is not support. \n", (LPCWSTR)typed);
    return Refuse(IDC_WP1_CHARSET, line, MB_ICONWARNING);
  }
  if (entry < 0) return Refuse(IDC_WP1_CHARSET, L"No proper character set has been selected.", 0);
  UINT cp = (UINT)::SendMessageW(combo, CB_GETITEMDATA, entry, 0);
  // A listed character set can still be missing on this Windows installation; the project could
  // not be converted with it, so the step is refused.
  if (!::IsValidCodePage(cp))
    return Refuse(IDC_WP1_CHARSET, NxdCharsetNotInstalledText(names[entry], cp).c_str(), 0);
  if (w->m_bCopy && w->m_nSource < 0) return Refuse(IDC_WP1_SOURCE, nullptr, 0);

  ProjectRecord& r = w->m_record;
  r.m_strName = name;
  r.m_strCharset = names[entry];
  r.m_nCodePage = cp;
  r.m_strFolder = withSlash;
  // The document's character set must follow the record's, or the Start XML would declare an
  // encoding other than the one chosen here.
  if (Qz_XmlDOM* doc = r.GetStartXml()) doc->SetCharSet(cp, names[entry], 0);
  if (Qz_DOMElement* root = ConnectGroup(r)) root->AddAttrStr(L"Title", name);
  return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------
// Step 2: the device

CPageWizProject2::CPageWizProject2() : CPropertyPage(IDD_WIZ_PROJECT2) {}

BOOL CPageWizProject2::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  FillDeviceList();
  Check(m_hWnd, IDC_WP2_CAPTION, TRUE);
  Check(m_hWnd, IDC_WP2_MENU, TRUE);
  Check(m_hWnd, IDC_WP2_STATUS, TRUE);
  return TRUE;
}

// Rebuilds the combo as "name - os" with a pointer to the device's element as item data. The loop
// ends at the first child index that gives null, and a list without a "devicelist" root leaves the
// combo empty.
void CPageWizProject2::FillDeviceList() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_WP2_DEVICE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  Qz_DOMElement* list = Wizard()->DeviceList().GetRootList().GetSafeItem(L"devicelist");
  for (int i = 0; list && list->GetChildElement(i); ++i) {
    Qz_DOMElement* d = list->GetChildElement(i);
    CString text = CString(d->GetAttrItemNN(L"name").GetString()) + L" - " + d->GetAttrItemNN(L"os").GetString();
    AddComboItem(combo, text, (LPARAM)d);
  }
  std::vector<CString> texts = ComboTexts(combo);
  // The first device is the fallback and -1 selects nothing in an empty list. The preferred text
  // is exactly 15 characters long, so Left(15) compares the name and ignores the " - os" part
  // behind it.
  int chosen = texts.empty() ? -1 : 0;
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i].Left(15).CompareNoCase(L"Win32 (800x600)") == 0) {
      chosen = (int)i;
      break;
    }
  ::SendMessageW(combo, CB_SETCURSEL, chosen, 0);
  // Setting the selection from code sends no CBN_SELCHANGE, so the size boxes and check boxes have
  // to be refreshed by hand.
  OnDeviceChange();
}

const Qz_DOMElement* CPageWizProject2::SelectedDevice() const {
  return (const Qz_DOMElement*)SelectedData(::GetDlgItem(m_hWnd, IDC_WP2_DEVICE), 0);
}

// The system's caption and menu heights and the host's status bar height are passed in because the
// device element alone does not tell how high these bars are on this desktop.
NxdWizardDevice CPageWizProject2::ReadSelected() const {
  return NxdReadWizardDevice(SelectedDevice(), ::GetSystemMetrics(SM_CYCAPTION), ::GetSystemMetrics(SM_CYMENU),
                             Wizard()->Host().GetStatusBarHeight());
}

// Starts by emptying the sizes and disabling the check boxes. With no device selected it stops
// there, and the empty width then makes OnWizardNext refuse the step.
void CPageWizProject2::OnDeviceChange() {
  SetText(m_hWnd, IDC_WP2_WIDTH, L"");
  SetText(m_hWnd, IDC_WP2_HEIGHT, L"");
  const int boxes[] = {IDC_WP2_CAPTION, IDC_WP2_MENU, IDC_WP2_STATUS};
  for (int id : boxes) Enable(m_hWnd, id, FALSE);
  if (!SelectedDevice()) return;
  NxdWizardDevice d = ReadSelected();
  // Runs parallel to boxes, so the order must match. A fixed device decides the ticks itself and
  // locks them; for another device a box can be used when its height is above 0 and keeps its
  // tick. Caption 26 and menu 0 on a device that is not fixed enable the caption box and leave the
  // menu box disabled.
  const int heights[] = {d.caption, d.menu, d.status};
  for (int i = 0; i < 3; ++i) {
    Enable(m_hWnd, boxes[i], !d.fixed && heights[i] > 0);
    if (d.fixed) Check(m_hWnd, boxes[i], heights[i] > 0);
  }
  CString n;
  n.Format(L"%d", d.width);
  SetText(m_hWnd, IDC_WP2_WIDTH, n);
  n.Format(L"%d", d.height);
  SetText(m_hWnd, IDC_WP2_HEIGHT, n);
}

BOOL CPageWizProject2::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  CPageWizProject* w = Wizard();
  // A copy starts with the device named in the record, at first the source project's. OnWizardNext
  // stores the user's choice in the same field, so returning from step 3 selects that choice
  // again. When no listed device has the name, the present selection stays.
  if (w->m_bCopy) {
    HWND combo = ::GetDlgItem(m_hWnd, IDC_WP2_DEVICE);
    int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      auto* d = (const Qz_DOMElement*)::SendMessageW(combo, CB_GETITEMDATA, i, 0);
      if (d && d->GetAttrItemNN(L"name") == (LPCWSTR)w->m_record.m_strDevice) {
        ::SendMessageW(combo, CB_SETCURSEL, i, 0);
        OnDeviceChange();
        break;
      }
    }
    w->m_bResize = Checked(m_hWnd, IDC_WP2_RESIZE);
  }
  Show(m_hWnd, IDC_WP2_RESIZE, w->m_bCopy);
  return CPropertyPage::OnSetActive();
}

BOOL CPageWizProject2::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_WP2_DEVICE && code == CBN_SELCHANGE) OnDeviceChange();
  if (id == IDC_WP2_RESIZE && code == BN_CLICKED) Wizard()->m_bResize = Checked(m_hWnd, IDC_WP2_RESIZE);
  if (id == IDC_WP2_DEVICEMGR && code == BN_CLICKED) OnDeviceManager();
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Remembers the selection by its text and not by its index, since the device manager may have
// added, removed or moved devices.
void CPageWizProject2::OnDeviceManager() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_WP2_DEVICE);
  int selected = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  CString text = ItemText(m_hWnd, IDC_WP2_DEVICE), name;
  // The name is copied into a CString because the element it comes from is deleted by
  // ReloadDeviceList below.
  if (const Qz_DOMElement* d = SelectedDevice()) name = d->GetAttrItemNN(L"name").GetString();
  const int boxes[] = {IDC_WP2_CAPTION, IDC_WP2_MENU, IDC_WP2_STATUS};
  BOOL states[3];
  for (int i = 0; i < 3; ++i) states[i] = Checked(m_hWnd, boxes[i]);
  if (!Wizard()->Host().RunDeviceManager(this, name)) return;
  // These two calls belong together: after the reload the combo's item data points into a deleted
  // document until FillDeviceList has replaced it.
  Wizard()->ReloadDeviceList();
  FillDeviceList();
  if (selected < 0) return;
  int again = (int)::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCWSTR)text);
  // The device is gone or its text has changed, so the default that FillDeviceList selected
  // remains.
  if (again < 0) return;
  ::SendMessageW(combo, CB_SETCURSEL, again, 0);
  OnDeviceChange();
  // Restored last, because OnDeviceChange sets the ticks itself for a fixed device.
  for (int i = 0; i < 3; ++i) Check(m_hWnd, boxes[i], states[i]);
}

LRESULT CPageWizProject2::OnWizardNext() {
  CString width = ItemText(m_hWnd, IDC_WP2_WIDTH), height = ItemText(m_hWnd, IDC_WP2_HEIGHT);
  // An empty or negative size is refused without a message, just by moving the focus; 0 is
  // accepted.
  if (width.IsEmpty() || _wtoi(width) < 0) {
    Focus(m_hWnd, IDC_WP2_WIDTH);
    return -1;
  }
  if (height.IsEmpty() || _wtoi(height) < 0) {
    Focus(m_hWnd, IDC_WP2_HEIGHT);
    return -1;
  }
  const Qz_DOMElement* device = SelectedDevice();
  if (!device) {
    Focus(m_hWnd, IDC_WP2_DEVICE);
    return -1;
  }
  int caption = _wtoi(device->GetAttrItemNN(L"caption")), menu = _wtoi(device->GetAttrItemNN(L"menu"));
  int status = _wtoi(device->GetAttrItemNN(L"status"));
  ProjectRecord& r = Wizard()->m_record;
  r.m_strDevice = device->GetAttrItemNN(L"name").GetString();
  // The bars take no width, so the working width equals the full width and only the height needs a
  // calculation.
  r.m_nWidth = r.m_nWorkWidth = _wtoi(width);
  r.m_nHeight = _wtoi(height);
  r.m_nCaption = Checked(m_hWnd, IDC_WP2_CAPTION);
  r.m_nMenu = Checked(m_hWnd, IDC_WP2_MENU);
  r.m_nStatus = Checked(m_hWnd, IDC_WP2_STATUS);
  // Uses the height and the three flags stored just above, each flag paired with the bar height
  // from the device's attributes, so those fields must be set first.
  r.m_nWorkHeight = NxdWorkHeight(r.m_nHeight, r.m_nCaption, caption, r.m_nMenu, menu, r.m_nStatus, status);
  if (Qz_DOMElement* root = ConnectGroup(r)) {
    root->AddAttrStr(L"titlebar", r.m_nCaption ? L"true" : L"false");
    root->AddAttrStr(L"Statusbar", r.m_nStatus ? L"true" : L"false");
  }
  return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------
// Step 3: the component update URL

CPageWizProject3::CPageWizProject3() : CPropertyPage(IDD_WIZ_PROJECT3) {}

BOOL CPageWizProject3::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  CPageWizProject* w = Wizard();
  Qz_XmlDOM* doc = w->m_record.GetStartXml();
  Qz_DOMElement* container = doc ? doc->GetRootList().FindTagRecurs(L"Container") : nullptr;
  // Only a copy has a URL of its own to offer; for a new project, or a source without one, the box
  // keeps its text.
  if (w->m_bCopy && container && container->GetAttrItemNN(L"Url").GetLength())
    SetText(m_hWnd, IDC_WP3_URL, container->GetAttrItemNN(L"Url"));
  return CPropertyPage::OnSetActive();
}

// The URL is written into the Start XML held in memory by m_record. No file is touched in this
// step; the record reaches the disk code through the plan in CreateProject.
LRESULT CPageWizProject3::OnWizardNext() {
  Qz_DOMElement* root = ConnectGroup(Wizard()->m_record);
  Qz_DOMElement* container = root ? root->GetChildElement(L"Container") : nullptr;
  if (container) container->AddAttrStr(L"Url", NxdComponentUrlText(ItemText(m_hWnd, IDC_WP3_URL)));
  return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------
// Step 4: prefix, Start XML path and URLs

CPageWizProject4::CPageWizProject4() : CPropertyPage(IDD_WIZ_PROJECT4) {}

BOOL CPageWizProject4::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  Wizard()->m_strPrefix = L"DefApp";
  // The prefix has to be in its box before UpdateDefaultUrls runs, as that method reads the box
  // and not m_strPrefix.
  SetText(m_hWnd, IDC_WP4_PREFIX, Wizard()->m_strPrefix);
  UpdateDefaultUrls();
  Check(m_hWnd, IDC_WP4_OPEN, Wizard()->m_bOpen);
  return TRUE;
}

BOOL CPageWizProject4::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  CPageWizProject* w = Wizard();
  Show(m_hWnd, IDC_WP4_PREFIX_LABEL, !w->m_bCopy);
  Show(m_hWnd, IDC_WP4_PREFIX, !w->m_bCopy);
  ProjectRecord& r = w->m_record;
  // Proposed anew at each activation, since the folder, name and device may have changed in the
  // earlier steps. A Start XML path entered before going back is replaced.
  NxdProposedPaths p = NxdProposePaths(r.m_strFolder, r.m_strName, ItemText(m_hWnd, IDC_WP4_PREFIX),
                                       NxdDeviceWord(r.m_strDevice));
  SetText(m_hWnd, IDC_WP4_STARTXML, p.startXml);
  UpdateDefaultUrls();
  return CPropertyPage::OnSetActive();
}

// A copy has both URL boxes emptied and disabled, and OnWizardFinish then skips them. For a new
// project the proposal replaces whatever the boxes hold, including text typed by hand.
void CPageWizProject4::UpdateDefaultUrls() {
  CPageWizProject* w = Wizard();
  ProjectRecord& r = w->m_record;
  BOOL copy = w->m_bCopy;
  NxdProposedPaths p = NxdProposePaths(r.m_strFolder, r.m_strName, ItemText(m_hWnd, IDC_WP4_PREFIX),
                                       NxdDeviceWord(r.m_strDevice));
  SetText(m_hWnd, IDC_WP4_BASEURL, copy ? L"" : (LPCWSTR)p.baseUrl);
  SetText(m_hWnd, IDC_WP4_SCRIPTURL, copy ? L"" : (LPCWSTR)p.scriptUrl);
  Enable(m_hWnd, IDC_WP4_BASEURL, !copy);
  Enable(m_hWnd, IDC_WP4_SCRIPTURL, !copy);
}

BOOL CPageWizProject4::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  // The prefix is part of the proposed URLs, so they follow each edit of it. The sheet is tested
  // because the update reads the wizard's record through it.
  if (id == IDC_WP4_PREFIX && code == EN_CHANGE && Sheet()) UpdateDefaultUrls();
  if (id == IDC_WP4_BROWSE && code == BN_CLICKED) OnBrowseStartXml();
  return CPropertyPage::OnCommand(wParam, lParam);
}

// An empty result means that the path is free. A list entry without a record answers "unknown", so
// that the path still counts as taken.
CString CPageWizProject4::ProjectWithStartXml(LPCWSTR path) const {
  QzProjectList* list = Wizard()->Host().GetProjectList();
  int i = list ? list->FindByStartXml(path) : -1;
  if (i < 0) return CString();
  ProjectRecord* r = list->GetAt(i);
  return r ? r->m_strName : CString(L"unknown");
}

void CPageWizProject4::OnBrowseStartXml() {
  Qz_WString path((LPCWSTR)ItemText(m_hWnd, IDC_WP4_STARTXML));
  // The filter is a row of null-separated pairs of label and pattern; the literal's own closing
  // null supplies the second null that ends the row. The path serves both as the first proposal
  // and as the result.
  if (!GetFilePath(L"Set Start Xml Path", L"Xml File (*.XML)\0*.xml\0All Files (*.*)\0*.*\0", path, path, 0, 0)) return;
  CString chosen = NxdStartXmlWithExtension(path.GetString());
  CString other = ProjectWithStartXml(chosen);
  if (!other.IsEmpty()) {
    CString line;
    line.Format(L"the project \"%s\" has the same start xml path. Enter differnet one.", (LPCWSTR)other);
    ::MessageBoxW(m_hWnd, line, kCaption, MB_OK);
    return;
  }
  SetText(m_hWnd, IDC_WP4_STARTXML, chosen);
}

// FALSE keeps the wizard open with the focus on the field to correct. Prefix and base URL are
// demanded only for a new project, because a copy hides the one and disables the other.
BOOL CPageWizProject4::OnWizardFinish() {
  CPageWizProject* w = Wizard();
  CString startXml = ItemText(m_hWnd, IDC_WP4_STARTXML), prefix = ItemText(m_hWnd, IDC_WP4_PREFIX);
  CString base = ItemText(m_hWnd, IDC_WP4_BASEURL);
  if (startXml.IsEmpty()) {
    Focus(m_hWnd, IDC_WP4_STARTXML);
    return FALSE;
  }
  // Checked again here, as the path may have been typed or proposed without passing through
  // OnBrowseStartXml.
  CString other = ProjectWithStartXml(startXml);
  if (!other.IsEmpty()) {
    CString line;
    line.Format(L"the project \"%s\" has the same start xml path. Enter differnet one.", (LPCWSTR)other);
    ::MessageBoxW(m_hWnd, line, kCaption, MB_OK);
    Focus(m_hWnd, IDC_WP4_STARTXML);
    return FALSE;
  }
  if (!w->m_bCopy && prefix.IsEmpty()) {
    Focus(m_hWnd, IDC_WP4_PREFIX);
    return FALSE;
  }
  if (!w->m_bCopy && base.IsEmpty()) {
    Focus(m_hWnd, IDC_WP4_BASEURL);
    return FALSE;
  }
  // The record and the sheet's fields must be complete before CreateProject, which builds its plan
  // from them.
  w->m_record.m_strStartXml = startXml;
  if (!w->m_bCopy) {
    w->m_strBaseUrl = base;
    w->m_strScriptUrl = ItemText(m_hWnd, IDC_WP4_SCRIPTURL);
  }
  w->m_strPrefix = prefix;
  w->CreateProject();
  w->m_bOpen = Checked(m_hWnd, IDC_WP4_OPEN);
  return CPropertyPage::OnWizardFinish();
}

// ---------------------------------------------------------------------------
// The data-group wizard

namespace {

// The texts shown to the user. OnTypeChange compares with "Local DB" and NxdDataGroupType turns
// the shown text into the stored type, so a changed text has to be changed there as well.
const wchar_t* const kDataGroupTypes[] = {L"ASP", L"JSP", L"File", L"Local DB", L"VqServer"};
const wchar_t* const kCacheLevels[] = {L"static", L"session", L"dynamic", L"none"};

// Whether a group of the project already has the prefix (application and
// data groups alike).
BOOL PrefixInUse(ProjectRecord* project, LPCWSTR prefix) {
  // Looks in the loaded group lists and in the Start XML. Without the platform global only the XML
  // is searched; without an AppGroups element the loop does not run.
  Qz_PlatformGlobal* global = project->m_pGlobal;
  if (global && (global->GetAppGroupList()->GetItem(prefix) || global->GetDataGroupList()->GetItem(prefix)))
    return TRUE;
  Qz_XmlDOM* doc = project->GetStartXml();
  Qz_DOMElement* groups = doc ? doc->GetRootList().FindTagRecurs(L"AppGroups") : nullptr;
  for (int i = 0; groups && groups->GetChildElement(i); ++i)
    if (qz_stricmp2W(groups->GetChildElement(i)->GetAttrItemNN(L"Prefix"), prefix) == 0) return TRUE;
  return FALSE;
}

}  // namespace

BOOL CPageWizDataGroup1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  HWND type = ::GetDlgItem(m_hWnd, IDC_WD1_TYPE);
  // The count must match kDataGroupTypes. The item data is set by loop index, which fits only
  // while the combo keeps the order of insertion.
  for (int i = 0; i < 5; ++i) {
    ::SendMessageW(type, CB_ADDSTRING, 0, (LPARAM)kDataGroupTypes[i]);
    ::SendMessageW(type, CB_SETITEMDATA, i, i);
  }
  ::SendMessageW(type, CB_SETCURSEL, 0, 0);
  FillProtocolList();
  FillAppGroupList();
  // Called last because it reads the type selected above to decide whether the protocol and
  // application group controls start enabled.
  OnTypeChange();
  return TRUE;
}

BOOL CPageWizDataGroup1::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CPageWizDataGroup1::OnTypeChange() {
  BOOL local = ItemText(m_hWnd, IDC_WD1_TYPE).CompareNoCase(L"Local DB") == 0;
  for (int id : {IDC_WD1_PROTOCOL, IDC_WD1_PROTOCOLEDITOR, IDC_WD1_APPGROUP, IDC_WD1_APPGROUPEDITOR})
    Enable(m_hWnd, id, local);
}

BOOL CPageWizDataGroup1::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_WD1_TYPE && code == CBN_SELCHANGE) OnTypeChange();
  if (id == IDC_WD1_PROTOCOLEDITOR && code == BN_CLICKED) OnProtocolEditor();
  if (id == IDC_WD1_APPGROUPEDITOR && code == BN_CLICKED) OnAppGroupEditor();
  return CPropertyPage::OnCommand(wParam, lParam);
}

// The chosen protocol stays chosen when the list still holds it.
void CPageWizDataGroup1::FillProtocolList() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_WD1_PROTOCOL);
  // Read before the reset, which would clear the selection. At the first fill it is empty and
  // nothing is selected.
  CString chosen = ItemText(m_hWnd, IDC_WD1_PROTOCOL);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  ProjectRecord* project = m_host.GetProject();
  for (const CString& id : NxdLocalDbProtocols(project ? project->GetStartXml() : nullptr))
    ::SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)id);
  if (!chosen.IsEmpty()) ::SendMessageW(list, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCWSTR)chosen);
}

// The wizard gives up its hold on the Start XML while the editor runs, since the editor may save
// that file, and takes it again afterwards.
void CPageWizDataGroup1::OnProtocolEditor() {
  ProjectRecord* project = m_host.GetProject();
  if (!project) return;
  if (m_bHeld) {
    project->UnlockStartXml();
    m_bHeld = FALSE;
  }
  // the editor may have saved the Start XML even when it ends with Cancel
  // (its descriptions not written): the list is always read again
  m_host.RunProtocolEditor(this);
  FillProtocolList();
  // The hold counts as taken only when the counter has risen: from 0 to 1 sets m_bHeld, while a
  // lock that leaves it at 0 clears it. So the wizard never releases a hold it did not get.
  int holds = project->GetHoldCount();
  project->LockStartXml();
  m_bHeld = project->GetHoldCount() > holds;
}

void CPageWizDataGroup1::FillAppGroupList() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_WD1_APPGROUP);
  CString chosen = ItemText(m_hWnd, IDC_WD1_APPGROUP);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const CString& group : m_host.GetApplicationGroups())
    ::SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)group);
  if (!chosen.IsEmpty()) ::SendMessageW(list, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCWSTR)chosen);
}

void CPageWizDataGroup1::OnAppGroupEditor() {
  ProjectRecord* project = m_host.GetProject();
  if (!project) return;
  // The same release and retake as in OnProtocolEditor, here around the application group editor.
  if (m_bHeld) {
    project->UnlockStartXml();
    m_bHeld = FALSE;
  }
  // an Apply before a Cancel changes the groups too: the list is always read again
  m_host.RunAppGroupEditor(this);
  FillAppGroupList();
  int holds = project->GetHoldCount();
  project->LockStartXml();
  m_bHeld = project->GetHoldCount() > holds;
}

// Hands prefix, type and, for a local database, the base URL to step 2 through this page's
// members; the Start XML is not changed until Finish.
LRESULT CPageWizDataGroup1::OnWizardNext() {
  CString prefix = ItemText(m_hWnd, IDC_WD1_PREFIX);
  ProjectRecord* project = m_host.GetProject();
  if (prefix.IsEmpty() || !project) {
    Focus(m_hWnd, IDC_WD1_PREFIX);
    return -1;
  }
  if (PrefixInUse(project, prefix)) {
    CString line;
    line.Format(L"The Datagroup [%s] is already exist. Enter diferrent one.", (LPCWSTR)prefix);
    ::MessageBoxW(m_hWnd, line, kCaption, MB_OK | MB_ICONERROR);
    Focus(m_hWnd, IDC_WD1_PREFIX);
    return -1;
  }
  CString shown = ItemText(m_hWnd, IDC_WD1_TYPE);
  m_strPrefix = prefix;
  m_strType = NxdDataGroupType(shown);
  // Protocol and application group are needed for this type alone, matching the controls that
  // OnTypeChange enables. Together they form the base URL that step 2 shows.
  if (m_strType == L"LDB") {
    CString protocol = ItemText(m_hWnd, IDC_WD1_PROTOCOL), group = ItemText(m_hWnd, IDC_WD1_APPGROUP);
    if (protocol.IsEmpty()) {
      Focus(m_hWnd, IDC_WD1_PROTOCOL);
      return -1;
    }
    if (group.IsEmpty()) {
      Focus(m_hWnd, IDC_WD1_APPGROUP);
      return -1;
    }
    m_strBaseUrl = NxdLocalDbBaseUrl(protocol, group);
  }
  return CPropertyPage::OnWizardNext();
}

BOOL CPageWizDataGroup2::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The entry selected next, index 1, is "session" as long as the box keeps the order of
  // kCacheLevels.
  for (const wchar_t* level : kCacheLevels) ::SendDlgItemMessageW(m_hWnd, IDC_WD2_CACHE, CB_ADDSTRING, 0, (LPARAM)level);
  ::SendDlgItemMessageW(m_hWnd, IDC_WD2_CACHE, CB_SETCURSEL, 1, 0);
  return TRUE;
}

BOOL CPageWizDataGroup2::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  // Filled at each activation, so a base URL built by a repeated step 1 is shown. Finish reads the
  // text back from the box.
  SetText(m_hWnd, IDC_WD2_BASEURL, m_step1.m_strBaseUrl);
  return CPropertyPage::OnSetActive();
}

// Works in a fixed order: add the element to the Start XML, save the file, then create the group
// object and the explorer item. A failed save therefore leaves neither a group nor an item to
// undo.
BOOL CPageWizDataGroup2::OnWizardFinish() {
  CString cache = ItemText(m_hWnd, IDC_WD2_CACHE);
  if (cache.IsEmpty()) {
    Focus(m_hWnd, IDC_WD2_CACHE);
    return FALSE;
  }
  ProjectRecord* project = m_host.GetProject();
  // A missing project also gives a null element and ends in the message below, so the code after
  // that test can use project freely.
  Qz_DOMElement* element =
      project ? NxdAppendDataGroup(project->GetStartXml(), m_step1.m_strPrefix, ItemText(m_hWnd, IDC_WD2_BASEURL),
                                   m_step1.m_strType, cache, ItemText(m_hWnd, IDC_WD2_EXT))
              : nullptr;
  if (!element) {
    ::MessageBoxW(m_hWnd, L"The project's start xml has no AppGroups element.", kCaption, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // The hold flag goes in by address, so step 1 has its state after the save and
  // NxdRunDataGroupWizard can hand it back.
  if (!project->SaveStartXmlHolding(&m_step1.m_bHeld)) {
    // Nothing is changed when the file cannot take the new group.
    element->GetParentElement()->RemoveChild(element);
    CString line;
    line.Format(L"Fail to save the start xml: %s", (LPCWSTR)project->m_strStartXml);
    ::MessageBoxW(m_hWnd, line, kCaption, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  project->UpdateStartXmlTime();
  // Stays null when the project has no platform global; the host's AddDataGroupItem is called all
  // the same and must accept that. Otherwise the new object is handed to the global's data group
  // list and is not deleted here.
  Qz_AppGroup* group = nullptr;
  if (project->m_pGlobal) {
    group = new Qz_AppGroup;
    group->SetDataGroup(project->GetCodePage(), 0, element, project->m_pGlobal);
    project->m_pGlobal->GetDataGroupList()->Add(group);
  }
  m_host.AddDataGroupItem(group, m_step1.m_strType);
  return CPropertyPage::OnWizardFinish();
}

// Returns what DoModal gives, ID_WIZFINISH after Finish. prefix is written in every case and may
// be filled although the user cancelled in step 2, so the caller has to test the result first.
INT_PTR NxdRunDataGroupWizard(INxdProjectWizardHost& sheetHost, INxdDataGroupHost& host, CWnd* parent,
                              CString& prefix, BOOL& held) {
  CPageWizProject sheet(sheetHost, L"Data Group Wizard", parent);
  CPageWizDataGroup1 step1(host);
  // Step 2 works on step 1's members, so step 1 must be created first and outlive it.
  CPageWizDataGroup2 step2(host, step1);
  sheet.AddPage(&step1);
  sheet.AddPage(&step2);
  sheet.SetWizardMode();
  // The caller's hold on the Start XML passes to step 1 for the run and comes back below, changed
  // if an editor or the save changed it. The caller must release according to the returned value.
  step1.m_bHeld = held;
  INT_PTR result = sheet.DoModal();
  prefix = step1.m_strPrefix;
  held = step1.m_bHeld;
  return result;
}
