// The Project Manager dialog (see NxdDlgProjectManager.h).
#include "NxdDlgProjectManager.h"
#include "NxdDialogTemplate.h"

#include "NxdProjectShortCutDlg.h"

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>
#include <commctrl.h>

#include "NxdComponentImages.h"
#include "NxdDlgProjectManagerRes.h"
#include "NxdDlgDeviceManager.h"
#include "NxdDlgOptionsRules.h"
#include "NxdGeneralPage.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"

namespace {

using nxddlg::ItemText;

}  // namespace

// ---------------------------------------------------------------------------
// General

BOOL CDlgProjectInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PI_CHARSET);
  int n = 0;
  // Each entry's code page is stored as the combo item's data, so ApplyPage can read names and
  // code pages back from the combo itself.
  const NxdCharsetEntry* table = NxdCharsetTable(&n);
  for (int i = 0; i < n; ++i) {
    // CB_ADDSTRING returns the position the string got, which in a sorted combo differs from i;
    // the code page has to be attached to that position.
    int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)table[i].name);
    ::SendMessageW(combo, CB_SETITEMDATA, at, table[i].codePage);
  }
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  return TRUE;
}

// CB_SETCURSEL with -1 removes the selection, so the charset shows as not chosen.
void CDlgProjectInfo::ClearPage() {
  for (int id : {IDC_PI_NAME, IDC_PI_TITLE, IDC_PI_VERSION, IDC_PI_DESC, IDC_PI_STARTXML, IDC_PI_FOLDER, IDC_PI_INITURL})
    ::SetDlgItemTextW(m_hWnd, id, L"");
  ::SendDlgItemMessageW(m_hWnd, IDC_PI_CHARSET, CB_SETCURSEL, (WPARAM)-1, 0);
}

// Asking for the record already shown returns at once, so text typed but not yet applied survives.
// A null record leaves the page cleared, and ApplyPage then has nothing to do and answers 1.
void CDlgProjectInfo::ShowProject(ProjectRecord* record) {
  if (record == m_pShown) return;
  m_pShown = record;
  ClearPage();
  if (!record) return;
  CString message;
  NxdGeneralFields f = NxdShowGeneral(*record, message);
  // Kept from the moment of showing and handed back in ApplyPage, so NxdApplyGeneral learns what
  // the fields were filled from, not what holds at OK.
  m_bDocumentShown = f.documentShown;
  if (!message.IsEmpty()) GetShellServices()->PrintMessage(message);
  // The pointers refer to members of the local f, so the table must not outlive this call.
  const struct {
    int id;
    const CString* text;
  } fields[] = {{IDC_PI_NAME, &f.name},       {IDC_PI_TITLE, &f.title},     {IDC_PI_VERSION, &f.version},
                {IDC_PI_DESC, &f.desc},       {IDC_PI_STARTXML, &f.startXml}, {IDC_PI_FOLDER, &f.folder},
                {IDC_PI_INITURL, &f.initUrl}, {IDC_PI_RETRY, &f.retry},    {IDC_PI_TIMEOUT, &f.timeout}};
  for (const auto& field : fields) ::SetDlgItemTextW(m_hWnd, field.id, *field.text);
  // Starting at -1 searches the whole list. No match gives CB_ERR, which is -1, and selecting -1
  // leaves the combo without a selection, as does an empty charset.
  int at = (int)::SendDlgItemMessageW(m_hWnd, IDC_PI_CHARSET, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCWSTR)f.charsetSelected);
  ::SendDlgItemMessageW(m_hWnd, IDC_PI_CHARSET, CB_SETCURSEL, f.charsetSelected.IsEmpty() ? -1 : at, 0);
}

// The value is compared as it is, so callers pass a plain TRUE or FALSE. The page starts from the
// state in m_bReadOnly, and a call that repeats it touches no control.
void CDlgProjectInfo::SetPageReadOnly(BOOL readOnly) {
  if (readOnly == m_bReadOnly) return;
  m_bReadOnly = readOnly;
  // Read-only edit fields still let the user select and copy their text; the controls in the
  // second loop are disabled outright.
  for (int id : {IDC_PI_TITLE, IDC_PI_VERSION, IDC_PI_INITURL, IDC_PI_STARTXML, IDC_PI_NAME, IDC_PI_FOLDER, IDC_PI_DESC})
    ::SendDlgItemMessageW(m_hWnd, id, EM_SETREADONLY, readOnly, 0);
  for (int id : {IDC_PI_BROWSEXML, IDC_PI_BROWSEFOLDER, IDC_PI_CHARSET, IDC_PI_RETRY, IDC_PI_TIMEOUT})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), !readOnly);
}

// Handles the two browse buttons. Both start from what the fields hold now, not from the record,
// and a cancelled picker leaves the field as it was. The record changes later, in ApplyPage.
BOOL CDlgProjectInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PI_BROWSEFOLDER) {
    CString folder = ItemText(m_hWnd, IDC_PI_FOLDER);
    if (GetFolder(m_hWnd, L"Select folder\nProject working folder", folder))
      ::SetDlgItemTextW(m_hWnd, IDC_PI_FOLDER, folder);
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PI_BROWSEXML) {
    Qz_WString path((LPCWSTR)ItemText(m_hWnd, IDC_PI_STARTXML));
    CString folder = ItemText(m_hWnd, IDC_PI_FOLDER);
    if (GetFilePath(L"Save project file (ci main.xml) as ...", L"Ci Main (*.xml)\0*.xml\0", folder, path, 1, 0))
      ::SetDlgItemTextW(m_hWnd, IDC_PI_STARTXML, path.GetString());
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Returns 1 when the values were taken or there was nothing to take, and 0 when the page refuses.
// Before a 0 the user has seen a message, so the caller only has to stop.
int CDlgProjectInfo::ApplyPage() {
  // A read-only page counts as applied, so it cannot block OK.
  if (!m_pShown || m_bReadOnly) return 1;
  NxdGeneralFields f;
  f.name = ItemText(m_hWnd, IDC_PI_NAME);
  f.title = ItemText(m_hWnd, IDC_PI_TITLE);
  f.version = ItemText(m_hWnd, IDC_PI_VERSION);
  f.desc = ItemText(m_hWnd, IDC_PI_DESC);
  f.startXml = ItemText(m_hWnd, IDC_PI_STARTXML);
  f.folder = ItemText(m_hWnd, IDC_PI_FOLDER);
  f.initUrl = ItemText(m_hWnd, IDC_PI_INITURL);
  f.retry = ItemText(m_hWnd, IDC_PI_RETRY);
  f.timeout = ItemText(m_hWnd, IDC_PI_TIMEOUT);
  f.documentShown = m_bDocumentShown;
  // One Start XML for two entries would have OK write one project's
  // document over the other's file.
  CString other = m_pWorking ? NxdOtherProjectWithStartXml(*m_pWorking, f.startXml, m_pShown) : CString();
  // A non-empty result is the name of the other project. The check comes before NxdApplyGeneral,
  // so the record is still untouched and its stored path can be put back into the field.
  if (!other.IsEmpty()) {
    CString line;
    line.Format(L"the project \"%s\" has the same start xml path. Enter differnet one.", (LPCWSTR)other);
    ::MessageBoxW(m_hWnd, line, nullptr, MB_OK);
    ::SetDlgItemTextW(m_hWnd, IDC_PI_STARTXML, m_pShown->m_strStartXml);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_PI_STARTXML));
    return 0;
  }
  // The combo's text and its selected entry are passed separately, because the text need not match
  // an entry of the list.
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PI_CHARSET);
  f.charsetTyped = ItemText(m_hWnd, IDC_PI_CHARSET);
  // The two vectors run in parallel: names[i] and pages[i] come from the same combo row.
  std::vector<CString> names;
  std::vector<UINT> pages;
  int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0), selected = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  for (int i = 0; i < n; ++i) {
    int len = (int)::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    CString s;
    ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)s.GetBuffer(len + 1));
    // CB_GETLBTEXT wrote straight into the buffer, so ReleaseBuffer has to find the terminating
    // null and set the string's length before s is copied.
    s.ReleaseBuffer();
    names.push_back(s);
    pages.push_back((UINT)::SendMessageW(combo, CB_GETITEMDATA, i, 0));
  }
  // With no selection CB_GETCURSEL gives -1; charsetSelected then stays empty and names is not
  // indexed.
  if (selected >= 0) f.charsetSelected = names[selected];
  CString message;
  // NxdApplyGeneral puts the id of the control to correct here; 0 means that no control gets the
  // focus.
  int focus = 0;
  if (NxdApplyGeneral(*m_pShown, f, names, pages, message, &focus)) return 1;
  ::MessageBoxW(m_hWnd, message, L"Nxd320", MB_OK | MB_ICONWARNING);
  if (focus) ::SetFocus(::GetDlgItem(m_hWnd, focus));
  return 0;
}


// ---------------------------------------------------------------------------
// Device

namespace {
// Caption, Menu and Status, in the order of the enabled and checked arrays of NxdDeviceBoxes.
// Index 1 is Menu, which other methods skip by that number.
const int kDeviceBoxes[3] = {1102, 1104, 1106};
BOOL IsChecked(HWND page, int id) { return ::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetCheck(HWND page, int id, BOOL on) { ::SendDlgItemMessageW(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
}  // namespace

// The combo's item data points into this document, so the page keeps it for as long as it lives.
CDlgProjectDevice::~CDlgProjectDevice() { delete m_pDevices; }

BOOL CDlgProjectDevice::OnInitDialog() {
  CDialog::OnInitDialog();
  FillDeviceCombo();
  SelectDefault();
  ::EnableWindow(::GetDlgItem(m_hWnd, 1104), FALSE);  // Menu stays disabled
  return TRUE;
}

// Rebuilds the combo from the host's device list. The item data are pointers into m_pDevices, so
// the combo is emptied before the old document is deleted. An element obtained earlier from
// Selected or EntryElement is invalid after this call.
void CDlgProjectDevice::FillDeviceCombo() {
  HWND combo = Combo();
  ::SendMessageW(combo, CB_SETCURSEL, (WPARAM)-1, 0);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  delete m_pDevices;
  m_pDevices = new Qz_XmlDOM(CP_UTF8);
  // The list is read from the host's string, not from the file, so a refill after the Device
  // Manager's OK sees the new list.
  const std::string& xml = m_pHost->DeviceListXml();
  m_pDevices->LoadXML(xml.data(), (int)xml.size());
  Qz_DOMElement* list = m_pDevices->GetRootList().GetSafeItem(L"devicelist");
  // The loop ends at the first index without a child. If the text has no devicelist root, list is
  // null and the combo stays empty.
  for (int i = 0; list && list->GetChildElement(i); ++i) {
    Qz_DOMElement* d = list->GetChildElement(i);
    CString name = d->GetAttrItemNN(L"name").GetString();
    // Skipped devices make combo positions differ from child positions in the XML, so a device has
    // to be reached through its item data, not by its index.
    if (name.IsEmpty()) continue;
    int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)name);
    ::SendMessageW(combo, CB_SETITEMDATA, at, (LPARAM)d);
  }
}

// Picks the first entry that begins with the 15 characters "Win32 (800x600)", whatever their case,
// so "WIN32 (800x600) A" matches too. Without a match the first entry is taken, and an empty combo
// gets -1. Setting the selection this way sends no CBN_SELCHANGE, so ShowDevice does not run.
void CDlgProjectDevice::SelectDefault() {
  HWND combo = Combo();
  int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0), chosen = n > 0 ? 0 : -1;
  for (int i = 0; i < n; ++i) {
    int len = (int)::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    CString s;
    ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)s.GetBuffer(len + 1));
    s.ReleaseBuffer();
    if (s.Left(15).CompareNoCase(L"Win32 (800x600)") == 0) {
      chosen = i;
      break;
    }
  }
  ::SendMessageW(combo, CB_SETCURSEL, chosen, 0);
}

// Returns null when no list entry is selected, also when the combo shows a name that is not in the
// list. The element belongs to m_pDevices and is valid until the next FillDeviceCombo.
const Qz_DOMElement* CDlgProjectDevice::Selected() const {
  int at = (int)::SendMessageW(Combo(), CB_GETCURSEL, 0, 0);
  return at < 0 ? nullptr : (const Qz_DOMElement*)::SendMessageW(Combo(), CB_GETITEMDATA, at, 0);
}

// Fills the page with the selected device's own values, overwriting size and check boxes. Callers
// that want a project's or the user's values must set them afterwards. Everything is cleared
// first, so without a selection no value of the previous device remains.
void CDlgProjectDevice::ShowDevice() {
  for (int id : kDeviceBoxes) SetCheck(m_hWnd, id, FALSE);
  for (int id : {1071, 1015, 1219, 1212}) ::SetDlgItemTextW(m_hWnd, id, L"");
  ::EnableWindow(::GetDlgItem(m_hWnd, 1212), FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, 1102), FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, 1106), FALSE);
  const Qz_DOMElement* d = Selected();
  if (!d) return;
  NxdDeviceBoxes boxes = NxdDevicePageBoxes(d, m_bReadOnly);
  for (int i = 0; i < 3; ++i) {
    // Index 1 is the Menu box: its check mark follows the device, but it stays disabled as set in
    // OnInitDialog.
    if (i != 1) ::EnableWindow(::GetDlgItem(m_hWnd, kDeviceBoxes[i]), boxes.enabled[i]);
    SetCheck(m_hWnd, kDeviceBoxes[i], boxes.checked[i]);
  }
  ::SetDlgItemTextW(m_hWnd, 1071, d->GetAttrItemNN(L"width").GetString());
  ::SetDlgItemTextW(m_hWnd, 1015, d->GetAttrItemNN(L"height").GetString());
  ::SetDlgItemTextW(m_hWnd, 1219, d->GetAttrItemNN(L"os").GetString());
  // The address field is enabled only for a device that has an info_url, and is redrawn because
  // its text and state have changed.
  CString url = d->GetAttrItemNN(L"info_url").GetString();
  ::SetDlgItemTextW(m_hWnd, 1212, url);
  ::EnableWindow(::GetDlgItem(m_hWnd, 1212), !url.IsEmpty());
  ::InvalidateRect(::GetDlgItem(m_hWnd, 1212), nullptr, TRUE);
}

void CDlgProjectDevice::ClearPage() { ::SendMessageW(Combo(), CB_SETCURSEL, (WPARAM)-1, 0); }

// Shows the device's defaults first and then lays the record's check boxes and size over them. For
// a device of 800 by 600 and a record of 640 by 480 the page ends with 640 by 480. Before the
// window exists it returns without noting the record, so a later call still does the work.
void CDlgProjectDevice::ShowProject(ProjectRecord* record) {
  if (!m_hWnd || record == m_pShown) return;
  m_bLoaded = TRUE;
  m_pShown = record;
  HWND combo = Combo();
  ::SendMessageW(combo, CB_SETCURSEL, (WPARAM)-1, 0);
  if (!record) return;
  // A name missing from the list is shown as plain combo text. Selected() is then null, ShowDevice
  // leaves the fields empty, and the record's values below fill them.
  int at = (int)::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCWSTR)record->m_strDevice);
  if (at >= 0)
    ::SendMessageW(combo, CB_SETCURSEL, at, 0);
  else
    ::SetWindowTextW(combo, record->m_strDevice);
  ShowDevice();
  if (at < 0) ::SetWindowTextW(combo, record->m_strDevice);
  // The record holds numbers and anything above 0 counts as on; 0 and negative values clear the
  // box.
  SetCheck(m_hWnd, 1102, record->m_nCaption > 0);
  SetCheck(m_hWnd, 1104, record->m_nMenu > 0);
  SetCheck(m_hWnd, 1106, record->m_nStatus > 0);
  CString n;
  n.Format(L"%d", record->m_nWidth);
  ::SetDlgItemTextW(m_hWnd, 1071, n);
  n.Format(L"%d", record->m_nHeight);
  ::SetDlgItemTextW(m_hWnd, 1015, n);
  // The snapshot is read back from the controls, not taken from the record, so ApplyPage compares
  // like with like. For a device outside the list its name is empty in both.
  m_shownFields = Fields();
}

void CDlgProjectDevice::SetPageReadOnly(BOOL readOnly) {
  // Normalised because the next line compares with ==; a value of 2 would otherwise differ from a
  // stored TRUE.
  readOnly = readOnly ? TRUE : FALSE;
  if (readOnly == m_bReadOnly) return;
  m_bReadOnly = readOnly;
  ::EnableWindow(Combo(), !readOnly);
  for (int id : {1071, 1015, 1219}) ::SendDlgItemMessageW(m_hWnd, id, EM_SETREADONLY, readOnly, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, 1102), FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, 1106), FALSE);
  // Which boxes open up depends on the selected device, so ShowProject has to run before this
  // method when the project changes. ShowPages calls them in that order.
  if (!readOnly) {
    NxdDeviceBoxes boxes = NxdDevicePageBoxes(Selected(), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, 1102), boxes.enabled[0]);
    ::EnableWindow(::GetDlgItem(m_hWnd, 1106), boxes.enabled[2]);
  }
}

// The device name comes from the selected list entry. Text shown in the combo without a selection
// is not reported, and device then stays empty.
NxdDeviceFields CDlgProjectDevice::Fields() const {
  NxdDeviceFields f;
  if (const Qz_DOMElement* d = Selected()) f.device = d->GetAttrItemNN(L"name").GetString();
  f.caption = IsChecked(m_hWnd, 1102);
  f.menu = IsChecked(m_hWnd, 1104);
  f.status = IsChecked(m_hWnd, 1106);
  f.width = ItemText(m_hWnd, 1071);
  f.height = ItemText(m_hWnd, 1015);
  return f;
}

// The check states are compared through !, so any two non-zero values count as equal. Sizes are
// compared as text: "0800" differs from "800".
BOOL CDlgProjectDevice::SameAsShown(const NxdDeviceFields& f) const {
  const NxdDeviceFields& s = m_shownFields;
  return f.device == s.device && !f.caption == !s.caption && !f.menu == !s.menu && !f.status == !s.status &&
         f.width == s.width && f.height == s.height;
}

// Returns 0 only when NxdApplyDevicePage refuses; the message for that is shown by
// CDlgProjectManager::ApplyPages. A record without a document gets no shortcut for an unchanged
// page and goes on to NxdApplyDevicePage.
int CDlgProjectDevice::ApplyPage() {
  if (!m_pShown) return 1;
  const NxdDeviceFields f = Fields();
  // A page left as it was shown writes nothing.
  if (m_pShown->GetStartXml() && SameAsShown(f)) return 1;
  if (!NxdApplyDevicePage(*m_pShown, f)) return 0;
  // The applied values become the new reference, so if the dialog stays open after a failed save,
  // a second OK does not apply them again.
  m_shownFields = f;
  return 1;
}

BOOL CDlgProjectDevice::OnCommand(WPARAM wParam, LPARAM lParam) {
  // CBN_SELCHANGE comes from a choice by the user, not from CB_SETCURSEL, so selections made in
  // code do not replace a project's values with the device's defaults.
  if (LOWORD(wParam) == 1218 && HIWORD(wParam) == CBN_SELCHANGE) {
    ShowDevice();
    return TRUE;
  }
  if (LOWORD(wParam) == 1215 && HIWORD(wParam) == BN_CLICKED) {
    OnDeviceManager();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Everything needed later is copied before the refill: the old name, the size, the check states
// and whether the size was the device's own. FillDeviceCombo deletes the document that before
// points into, so afterwards before may be tested for null but not read.
void CDlgProjectDevice::OnDeviceManager() {
  CString width = ItemText(m_hWnd, 1071), height = ItemText(m_hWnd, 1015);
  CDlgDeviceManager dialog(m_pHost->DeviceListXml(), NxdProgramFile(L"nxd_device.xml"), this);
  const Qz_DOMElement* before = Selected();
  CString name;
  if (before) {
    name = before->GetAttrItemNN(L"name").GetString();
    dialog.m_strRequested = name;
  } else {
    // Without a selected entry, the shown name and size go to the dialog as the preset for a
    // device that the list does not have.
    dialog.m_strRequested = ItemText(m_hWnd, 1218);
    dialog.m_strWidth = width;
    dialog.m_strHeight = height;
  }
  // ShowDevice will overwrite the boxes with the device's defaults; these states put the user's
  // choice back.
  BOOL states[3];
  for (int i = 0; i < 3; ++i) states[i] = IsChecked(m_hWnd, kDeviceBoxes[i]);
  // The page's size was the device's own when it equals the size the
  // device had; then the device's new size is shown, else the page's.
  BOOL ownSize = before && width == before->GetAttrItemNN(L"width").GetString() &&
                 height == before->GetAttrItemNN(L"height").GetString();
  // On Cancel neither the combo nor its document is rebuilt.
  if (dialog.DoModal() != IDOK) return;
  FillDeviceCombo();
  if (before) {
    int at = (int)::SendMessageW(Combo(), CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCWSTR)name);
    // The device was renamed or removed in the dialog. The refilled combo stays without a
    // selection and the fields keep their text.
    if (at < 0) return;
    ::SendMessageW(Combo(), CB_SETCURSEL, at, 0);
    ShowDevice();
    for (int i = 0; i < 3; ++i) SetCheck(m_hWnd, kDeviceBoxes[i], states[i]);
    // Say the device was 800 by 600 and becomes 1024 by 768. A page that showed 800 by 600 now
    // shows 1024 by 768, while a page set to 640 by 480 gets that size back.
    if (!ownSize) {
      ::SetDlgItemTextW(m_hWnd, 1071, width);
      ::SetDlgItemTextW(m_hWnd, 1015, height);
    }
    return;
  }
  ShowDevice();  // no entry selected: the fields emptied
  SelectDefault();
}

// The names are in combo order. CheckDevice hands positions in this vector to the device list
// dialog, which passes them to EntryElement, so the order must stay that of the combo.
std::vector<CString> CDlgProjectDevice::EntryNames() const {
  std::vector<CString> names;
  int n = (int)::SendMessageW(Combo(), CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    int len = (int)::SendMessageW(Combo(), CB_GETLBTEXTLEN, i, 0);
    CString s;
    ::SendMessageW(Combo(), CB_GETLBTEXT, i, (LPARAM)s.GetBuffer(len + 1));
    s.ReleaseBuffer();
    names.push_back(s);
  }
  return names;
}

// Any index outside the combo gives null, so a caller need not check the range. The element lives
// until the next FillDeviceCombo.
const Qz_DOMElement* CDlgProjectDevice::EntryElement(int entry) const {
  if (entry < 0 || entry >= (int)::SendMessageW(Combo(), CB_GETCOUNT, 0, 0)) return nullptr;
  return (const Qz_DOMElement*)::SendMessageW(Combo(), CB_GETITEMDATA, entry, 0);
}

// ---------------------------------------------------------------------------
// The device list dialog

BOOL CDlgProjectDeviceList::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, 1007);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  // The column order is fixed by other code: the rows below fill columns 1 to 3 with os, width and
  // height, and OnOK reads the results by column number.
  const struct {
    const wchar_t* title;
    int width;
  } columns[] = {{L"Name", 200}, {L"OS", 120}, {L"Width", 60}, {L"Height", 60}};
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, columns[i].width};
    c.pszText = const_cast<LPWSTR>(columns[i].title);
    ListView_InsertColumn(list, i, &c);
  }
  HWND header = ListView_GetHeader(list);
  if (header) ::SetWindowLongW(header, GWL_STYLE, ::GetWindowLongW(header, GWL_STYLE) | HDS_HOTTRACK);
  // The candidates are positions in the Device page's combo. The page must be set before DoModal
  // and its combo must not be refilled while the rows are built.
  for (int index : m_candidates) {
    const Qz_DOMElement* d = m_pPage && index >= 0 ? m_pPage->EntryElement(index) : nullptr;
    // Skipped candidates make row numbers differ from candidate numbers, which is why OnOK reads
    // the row's text and not m_candidates.
    if (!d || !*d->GetAttrItemNN(L"name").GetString()) continue;
    // The item count as index appends the row at the end.
    LVITEMW item = {LVIF_TEXT, ListView_GetItemCount(list)};
    item.pszText = const_cast<LPWSTR>(d->GetAttrItemNN(L"name").GetString());
    int row = ListView_InsertItem(list, &item);
    const wchar_t* names[] = {L"os", L"width", L"height"};
    for (int c = 0; c < 3; ++c)
      ListView_SetItemText(list, row, c + 1, const_cast<LPWSTR>(d->GetAttrItemNN(names[c]).GetString()));
  }
  CString message;
  message.Format(L"\"%s\" has been set as the device of project \"%s\",\n and not in device list. Select a proper one.",
                 (LPCWSTR)m_strDevice, (LPCWSTR)m_strProject);
  ::SetDlgItemTextW(m_hWnd, 1345, message);
  return TRUE;
}

// Copies the chosen row into strings, because the list control no longer exists when DoModal
// returns to the caller. The old results are emptied first, so nothing from before can remain.
void CDlgProjectDeviceList::OnOK() {
  m_pPage = nullptr;
  HWND list = ::GetDlgItem(m_hWnd, 1007);
  int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  m_strName.Empty();
  m_strWidth.Empty();
  m_strHeight.Empty();
  if (row >= 0) {
    wchar_t text[256];
    // One target per column; the null entry skips OS, which the caller does not ask for.
    CString* outs[] = {&m_strName, nullptr, &m_strWidth, &m_strHeight};
    for (int c = 0; c < 4; ++c) {
      if (!outs[c]) continue;
      // Emptied for each column so that a cell without text cannot repeat the text of the column
      // before it.
      text[0] = 0;
      ListView_GetItemText(list, row, c, text, 256);
      *outs[c] = text;
    }
  }
  CDialog::OnOK();
}

// ---------------------------------------------------------------------------
// The manager

CDlgProjectManager::CDlgProjectManager(QzProjectList& app, LPCWSTR listPath, INxdProjectManagerHost& host,
                                       CWnd* parent)
    : CDialog(IDD_PROJECT_MANAGER, parent), m_model(app, listPath, GetShellServices()->GetDefaultCodePage()),
      m_host(host) {}

void CDlgProjectManager::Tell(LPCWSTR text, UINT type) { ::MessageBoxW(m_hWnd, text, L"Nxd320", type); }

// The pages are created before the project list is filled, because selecting a row sends a
// notification that makes OnSelectionChanged fill those pages.
BOOL CDlgProjectManager::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND tabs = ::GetDlgItem(m_hWnd, IDC_PM_TABS);
  // The order gives the tab numbers that ShowTab tests: 0 is General and 3 is Attributes.
  const wchar_t* pages[] = {L"General", L"Device", L"Components", L"Attributes"};
  for (int i = 0; i < 4; ++i) {
    TCITEMW item = {TCIF_TEXT};
    item.pszText = const_cast<LPWSTR>(pages[i]);
    ::SendMessageW(tabs, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  // The General page over the tab control's display area.
  m_general.m_pWorking = &m_model.Working();
  m_general.Create(172, this);
  // The tab control's rectangle is read in screen coordinates, mapped to the dialog's client area,
  // in which child windows are placed, and then reduced by TabCtrl_AdjustRect to the part below
  // the tabs. All four pages get this same area.
  RECT area;
  ::GetWindowRect(tabs, &area);
  ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&area, 2);
  TabCtrl_AdjustRect(tabs, FALSE, &area);
  ::SetWindowPos(m_general.m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  // The host must be set before Create, since the Device page's OnInitDialog already reads the
  // host's device list.
  m_device.m_pHost = &m_host;
  m_device.Create(5022, this);
  ::SetWindowPos(m_device.m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  m_compo.m_pManager = this;
  m_compo.m_pHost = &m_host;
  m_compo.Create(175, this);
  ::SetWindowPos(m_compo.m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  m_attr.m_pHost = &m_host;
  m_attr.Create(5035, this);
  ::SetWindowPos(m_attr.m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  ShowTab(0);
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  const struct {
    const wchar_t* title;
    int width;
  } columns[] = {{L"Name", 110}, {L"Working Folder", 259}, {L"Description", 110}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, columns[i].width};
    c.pszText = const_cast<LPWSTR>(columns[i].title);
    ListView_InsertColumn(list, i, &c);
  }
  HWND header = ListView_GetHeader(list);
  if (header) ::SetWindowLongW(header, GWL_STYLE, ::GetWindowLongW(header, GWL_STYLE) | HDS_HOTTRACK | HDS_FLAT);
  AddTips();
  // The working list has to be complete before the rows are made. From here on row i and working
  // entry i belong together, and the whole dialog uses one number for both.
  m_model.CopyProjectList();
  FillProjectList();
  // The first row is the fallback. The loop then selects the row of each open project, recognised
  // by a set m_pGlobal.
  if (m_model.Working().GetCount() > 0) SelectRow(0);
  for (int i = 0; i < m_model.Working().GetCount(); ++i)
    if (m_model.Working().GetAt(i)->m_pGlobal) SelectRow(i);
  CenterWindow();
  // Runs after CenterWindow, so a placement kept from an earlier run wins over the centred
  // position.
  NxdRestoreWindowPlacement(m_hWnd, L"ProjectManager");
  return TRUE;
}

void CDlgProjectManager::AddTips() {
  m_tips = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
  const struct {
    int id;
    const wchar_t* text;
  } tips[] = {{IDOK, L"save changes && exit project manager"},
              {IDCANCEL, L"cancel edit && exit project manager"},
              {IDC_PM_ADDEXIST, L"add project from exist start xml or project xml file"},
              {IDC_PM_NEWPROJECT, L"add a new project"},
              {IDC_PM_DELETE, L"delete the selected project"},
              {IDC_PM_SHORTCUT, L"make the selected project's shortcut, .mpl and .reg files"}};
  for (const auto& tip : tips) {
    TOOLINFOW info = {};
    info.cbSize = sizeof info;
    // With TTF_IDISHWND uId is a window handle, not a number, and TTF_SUBCLASS lets the tooltip
    // watch the button's mouse messages itself, so the dialog need not relay them.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = m_hWnd;
    info.uId = (UINT_PTR)::GetDlgItem(m_hWnd, tip.id);
    info.lpszText = const_cast<wchar_t*>(tip.text);
    ::SendMessageW(m_tips, TTM_ADDTOOLW, 0, (LPARAM)&info);
  }
}

LRESULT CDlgProjectManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // At WM_DESTROY the window still exists and its placement can be read. Placing it here covers
  // OK, Cancel and the close button alike.
  if (message == WM_DESTROY) NxdSaveWindowPlacement(m_hWnd, L"ProjectManager");
  return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgProjectManager::FillProjectList() {
  ListView_DeleteAllItems(List());
  for (int i = 0; i < m_model.Working().GetCount(); ++i) AddProjectItem(i);
}

// Adds the row for working entry index. If the model finds the Start XML modified, the question
// comes first, so the row's texts are taken from the record after a reload. A failed reload is
// only reported and the row is added all the same.
int CDlgProjectManager::AddProjectItem(int index) {
  const ProjectRecord& record = *m_model.Working().GetAt(index);
  if (m_model.IsStartXmlModified(index)) {
    CString question;
    question.Format(L"Prjoect [%s] has been modified!\nLoad it again?", (LPCWSTR)record.m_strName);
    if (::MessageBoxW(m_hWnd, question, L"Nxd320", MB_YESNO | MB_ICONWARNING) == IDYES) {
      if (!m_model.ReloadStartXml(index)) {
        CString line;
        line.Format(L"Fail to load Project. Check Start XML contents: %s.", (LPCWSTR)record.m_strStartXml);
        GetShellServices()->PrintMessage(line);
      }
    } else {
      m_model.KeepStartXmlTime(index);
    }
  }
  HWND list = List();
  // Appending keeps row and index equal as long as entries are added in list order, as the callers
  // do.
  LVITEMW item = {LVIF_TEXT, ListView_GetItemCount(list)};
  item.pszText = const_cast<LPWSTR>((LPCWSTR)record.m_strName);
  int row = ListView_InsertItem(list, &item);
  ListView_SetItemText(list, row, 1, const_cast<LPWSTR>((LPCWSTR)record.m_strFolder));
  ListView_SetItemText(list, row, 2, const_cast<LPWSTR>((LPCWSTR)record.m_strDesc));
  return row;
}

// The state change sends LVN_ITEMCHANGED before the macro returns, so for a newly selected row
// OnSelectionChanged has already run and the pages show its project.
void CDlgProjectManager::SelectRow(int row) {
  ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(List(), row, FALSE);
}

// Gives -1 when no row is selected.
int CDlgProjectManager::GetSelectedIndex() const { return ListView_GetNextItem(List(), -1, LVNI_SELECTED); }

BOOL CDlgProjectManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_PM_DELETE: OnDeleteProject(); return TRUE;
      case IDC_PM_ADDEXIST: OnAddExist(); return TRUE;
      case IDC_PM_NEWPROJECT: OnNewProject(); return TRUE;
      case IDC_PM_SHORTCUT: OnShortcut(); return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgProjectManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  if (hdr->code == HDN_DIVIDERDBLCLICKW && hdr->hwndFrom == ListView_GetHeader(List())) {
    // Double-clicking a divider fits the column to the wider of its contents and its title.
    ListView_SetColumnWidth(List(), ((NMHEADERW*)lParam)->iItem, LVSCW_AUTOSIZE_USEHEADER);
    *pResult = 0;
    return TRUE;
  }
  if (hdr->idFrom == IDC_PM_TABS && hdr->code == TCN_SELCHANGE)
    ShowTab(TabCtrl_GetCurSel(::GetDlgItem(m_hWnd, IDC_PM_TABS)));
  if (hdr->idFrom == IDC_PM_LIST && hdr->code == LVN_ITEMCHANGED) {
    NMLISTVIEW* change = (NMLISTVIEW*)lParam;
    // LVN_ITEMCHANGED also comes for focus changes and for the row that loses the selection; only
    // a step from unselected to selected switches the pages.
    if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) OnSelectionChanged();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PM_DELETE), GetSelectedIndex() >= 0);
  }
  if (hdr->idFrom == IDC_PM_LIST && hdr->code == LVN_KEYDOWN && ((NMLVKEYDOWN*)lParam)->wVKey == VK_DELETE)
    OnDeleteProject();
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// Hidden pages stay alive with their contents, so ApplyPages can collect from all of them
// whichever tab is in front.
void CDlgProjectManager::ShowTab(int tab) {
  ::ShowWindow(m_general.m_hWnd, tab == 0 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_device.m_hWnd, tab == 1 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_compo.m_hWnd, tab == 2 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_attr.m_hWnd, tab == 3 ? SW_SHOW : SW_HIDE);
}

// Moves what the pages show into the working record. It stops at the first page that refuses and
// returns 0; with no project shown it returns 1.
int CDlgProjectManager::ApplyPages() {
  // While a project is being deleted nothing may be written from the pages.
  if (m_bDeleting) return 0;
  ProjectRecord* shown = m_general.Shown();
  if (!shown) return 1;
  // OK writes a Start XML only when the pages changed its document.
  Qz_WString before, after;
  // The document is serialised before and after the pages write. Comparing the two texts means
  // that a value set to what it already was does not mark the project as changed. Without a
  // document both texts stay empty.
  if (shown->GetStartXml()) shown->GetStartXml()->SaveXML(before, 1);
  if (!m_general.ApplyPage()) return 0;
  // A page that shows a different record is passed over, so its values cannot end up in this
  // project.
  if (m_device.Shown() == shown && !m_device.ApplyPage()) {
    Tell(L"The project has no start xml document; its device is not applied.", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // The Components page refuses silently only without a document, which
  // the General page has already reported.
  if (m_compo.Shown() == shown && !m_compo.ApplyPage()) return 0;
  if (m_attr.Shown() == shown && !m_attr.ApplyPage()) return 0;
  if (shown->GetStartXml()) shown->GetStartXml()->SaveXML(after, 1);
  const int index = WorkingIndex(shown);
  if (wcscmp(before.GetString(), after.GetString()) != 0 && m_model.IsEditable(index)) m_model.MarkChanged(index);
  return 1;
}

void CDlgProjectManager::OnSelectionChanged() {
  // Without the General page's window there is nothing to fill yet.
  if (!m_general.m_hWnd) return;
  const int row = GetSelectedIndex();
  ProjectRecord* entry = m_model.Working().GetAt(row);
  // Selecting the shown project again must not reload the pages over the user's edits.
  if (entry == m_general.Shown()) return;
  ProjectRecord* before = m_general.Shown();
  if (before && m_model.IsEditable(WorkingIndex(before))) ApplyPages();  // a refusal does not stop the selection
  ShowPages(entry, !m_model.IsEditable(row));
}

// Finds the entry by its address, not by its name; null or an entry that is not in the working
// list gives -1.
int CDlgProjectManager::WorkingIndex(const ProjectRecord* entry) const {
  for (int i = 0; entry && i < m_model.Working().GetCount(); ++i)
    if (m_model.Working().GetAt(i) == entry) return i;
  return -1;
}

// Each page gets its project before its read-only state, because the Device page decides which
// boxes to enable from the device that ShowProject has selected.
void CDlgProjectManager::ShowPages(ProjectRecord* entry, BOOL readOnly) {
  m_general.ShowProject(entry);
  m_general.SetPageReadOnly(readOnly);
  m_device.ShowProject(entry);
  m_device.SetPageReadOnly(readOnly);
  m_compo.ShowProject(entry);
  m_compo.SetPageReadOnly(readOnly);
  m_attr.ShowProject(entry);
  m_attr.SetPageReadOnly(readOnly);
}

// The shortcut dialog for the selected project as the manager holds it.
void CDlgProjectManager::OnShortcut() {
  // The pages are not applied first, so edits not yet taken over from them do not reach the
  // shortcut dialog.
  const int index = GetSelectedIndex();
  ProjectRecord* record = index >= 0 && index < m_model.Working().GetCount() ? m_model.Working().GetAt(index) : nullptr;
  if (!record) return;
  CDlgProjectShortCut dialog(record, this);
  dialog.DoModal();
}

void CDlgProjectManager::OnDeleteProject() {
  int row = GetSelectedIndex();
  ProjectRecord* entry = row >= 0 ? m_model.Working().GetAt(row) : nullptr;
  if (!entry) return;
  // A set m_pGlobal means that the project is open in the designer.
  if (entry->m_pGlobal) {
    Tell(L"Cannot delete open project. Close it before delete.", MB_OK | MB_ICONWARNING);
    return;
  }
  CString question;
  question.Format(L"Delete the [%s] project ?", (LPCWSTR)entry->m_strName);
  if (::MessageBoxW(m_hWnd, question, L"Nxd320", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The flag and the null projects go first: the pages keep a pointer to the shown record and must
  // let go of it before the model deletes the entry.
  m_bDeleting = TRUE;
  m_general.ShowProject(nullptr);
  m_device.ShowProject(nullptr);
  m_compo.ShowProject(nullptr);
  m_attr.ShowProject(nullptr);
  int result = m_model.DeleteProject(row);
  // The row goes right after the entry, so that rows and entries match again before SelectRow
  // causes a selection change.
  ListView_DeleteItem(List(), row);
  int count = ListView_GetItemCount(List());
  // The row that moved up is selected, or the new last one. Of rows 0 to 2, deleting 1 selects the
  // new row 1, and deleting 2 also selects row 1.
  if (count > 0) SelectRow(row < count ? row : count - 1);
  m_bDeleting = FALSE;
  // If SelectRow's notification has already filled the pages, the General and Device pages return
  // at once for the same record.
  if (count > 0) ShowPages(m_model.Working().GetAt(GetSelectedIndex()), !m_model.IsEditable(GetSelectedIndex()));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PM_DELETE), GetSelectedIndex() >= 0);
  if (result == NxdProjectManagerModel::kDeleteSaveFailed) return;  // the list's writer told why
  Tell(L"You should delete the project's start xml file and the form script files manually.", MB_OK);
}

void CDlgProjectManager::OnAddExist() {
  CString folder = GetShellServices()->GetProgramFolder();
  folder.TrimRight(L'\\');
  Qz_WString path;
  if (!GetFilePath(L"Select exist project ...", L"Start XML (.xml)\0*.xml\0All files (*.*)\0*.*\0", folder, path, 1, 0))
    return;
  std::vector<CString> messages;
  // New entries are appended to the working list, so the old row count is the index of the first
  // one: with 3 rows and 2 projects added, the loop handles entries 3 and 4.
  int before = ListView_GetItemCount(List());
  m_model.AddExisting(path.GetString(), messages);
  for (int i = before; i < m_model.Working().GetCount(); ++i) {
    int row = AddProjectItem(i);
    // Checked before the row is selected, so the Device page shows the device and size that the
    // user settled on.
    CheckDevice(*m_model.Working().GetAt(i));
    SelectRow(row);
  }
  // A project list file can bring many messages, which go to the designer's output instead of a
  // box for each; a single project file reports in a box.
  BOOL oneFile = !NxdIsProjectListFile(path.GetString());
  for (const CString& m : messages) {
    if (oneFile)
      Tell(m, MB_OK | MB_ICONWARNING);
    else
      GetShellServices()->PrintMessage(m);
  }
}

void CDlgProjectManager::OnNewProject() {
  ProjectRecord* made = m_host.RunProjectWizard(this);
  if (!made) return;
  // The manager works on a copy of the wizard's record. A negative index means that no copy was
  // added, and then no row is made.
  int copy = m_model.AddWorkingCopy(*made);
  if (copy >= 0) SelectRow(AddProjectItem(copy));
}

// Saves the icons, applies the pages and commits the model, in that order. A refusing page or a
// failed commit keeps the dialog open; a failed icon save is only reported.
void CDlgProjectManager::OnOK() {
  // The user icons (those the Components page added among them) are kept
  // whatever the pages answer.
  const CString icons = NxdProgramFile(L"nxd_user_icon.xml");
  if (!GetComponentImages().SaveUserIcons(icons, GetShellServices()->GetDefaultCodePage())) {
    CString line;
    line.Format(L"Fail to save the user icon file: %s", (LPCWSTR)icons);
    GetShellServices()->PrintMessage(line);
  }
  if (!ApplyPages()) return;
  // The name is copied before Commit, since the merge may rename the current project and
  // ReapplyOpenProjects needs the old name for its comparison.
  ProjectRecord* current = m_host.GetCurrentProject();
  const CString currentName = current ? current->m_strName : CString();
  CString message;
  std::vector<CString> devices = m_device.EntryNames(), notices;
  std::vector<NxdReapplyProject> merged;
  BOOL committed = m_model.Commit(message, &devices, &notices, &merged);
  // The notices are printed whether or not the commit succeeded.
  for (const CString& line : notices) GetShellServices()->PrintMessage(line);
  // What was merged is merged: the open projects follow it even when a
  // later write failed.
  ReapplyOpenProjects(merged, currentName);
  if (!committed) {
    Tell(message, MB_OK | MB_ICONWARNING);
    return;
  }
  CDialog::OnOK();
}

// A Resource URL that the merge changed goes to the runtime's resource
// group, whose images are read again, and the explorer's Images follow.
void CDlgProjectManager::HandOverResourceUrl(ProjectRecord* record, BOOL current) {
  Qz_PlatformGlobal* global = record->m_pGlobal;
  const Qz_DOMElement* root = record->GetStartXml()->GetRootList().FindTagRecurs(L"ConnectGroup");
  const Qz_DOMElement* resource = root ? root->GetChildElement(L"Resource") : nullptr;
  CString url = resource ? CString(resource->GetAttrItemNN(L"Url").GetString()) : CString();
  url.Trim();
  if (!global || url.IsEmpty() || url.CompareNoCase(global->GetResourceInfo()->GetURL().GetString()) == 0) return;
  // The new address is set before the reset that reads the resources again.
  global->GetResourceInfo()->SetURL(url);
  global->ResetResourceInfo(L"", L"1000", url, 3, L"res");
  // The explorer shows the current project's images, so another open project does not refresh
  // them.
  if (current) m_host.RefreshProjectImages();
}

// Brings the open projects in line with their merged documents. The components are reloaded for
// the current project alone, with the old document passed along beside the new one.
void CDlgProjectManager::ReapplyOpenProjects(const std::vector<NxdReapplyProject>& merged, const CString& currentName) {
  ProjectRecord* current = m_host.GetCurrentProject();
  for (const NxdReapplyProject& open : merged) {
    ProjectRecord* record = open.record;
    if (!record->GetStartXml()) continue;
    record->ApplyStartXml();
    m_host.ApplyFormFonts();
    if (record == current) m_host.ReloadProjectComponents(record->GetStartXml(), open.oldStartXml);
    HandOverResourceUrl(record, record == current);
  }
  if (!current || currentName.IsEmpty()) return;
  // The title and the last project follow a rename.
  m_host.SetCurrentProject(current->m_strName, current->m_strStartXml);
  // The last project follows only if it named the current project under its old name. If "Shop"
  // becomes "Shop2", a last project "Shop" turns into "Shop2", while any other name stays.
  if (currentName.CompareNoCase(m_host.GetLastProject()) != 0) return;
  m_host.SetLastProject(current->m_strName);
}

// Checks the device of an added project against the Device page's list. The record is left alone
// when the search reports success, gets the default device when nothing similar exists, and
// otherwise takes what the user picks.
void CDlgProjectManager::CheckDevice(ProjectRecord& record) {
  std::vector<int> candidates;
  if (NxdFindDeviceCandidates(m_device.EntryNames(), record.m_strDevice, candidates)) return;
  if (candidates.empty()) {
    CString line;
    line.Format(L"\"%s\" has been set as the device of project \"%s\", and not in device list.\nAny similar "
                L"device was not founded. Set \"Win32 (800x600)\" as the default. To change this, check and "
                L"select a proper device in list.",
                (LPCWSTR)record.m_strDevice, (LPCWSTR)record.m_strName);
    GetShellServices()->PrintMessage(line);
    // Only the name is replaced; the record keeps its width and height.
    record.m_strDevice = L"Win32 (800x600)";
    return;
  }
  CDlgProjectDeviceList dialog(this);
  dialog.m_strProject = record.m_strName;
  dialog.m_strDevice = record.m_strDevice;
  dialog.m_candidates = candidates;
  dialog.m_pPage = &m_device;
  // Cancel leaves the record with the device name it came with.
  if (dialog.DoModal() != IDOK) return;
  record.m_strDevice = dialog.m_strName;
  // _wtoi reads leading digits, so "1024" gives 1024, and text without a number gives 0.
  record.m_nWidth = _wtoi(dialog.m_strWidth);
  record.m_nHeight = _wtoi(dialog.m_strHeight);
}
