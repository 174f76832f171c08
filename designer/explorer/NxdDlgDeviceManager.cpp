// The Device Manager dialog (see NxdDlgDeviceManager.h).
#include "NxdDlgDeviceManager.h"
#include "NxdDialogTemplate.h"

#include <qz/QzFile.h>
#include <commctrl.h>

#include "NxdDlgProjectManagerRes.h"

namespace {

const wchar_t kNoName[] = L"Device Name is null! Enter Device Name Please";

// The fields in the order they are stored, with their attributes.
const struct {
  // ShowDevice and StoreDevice both run over this table, so a new text field needs just an entry
  // here. The check box IDC_DM_FIXED is the exception that both treat separately.
  int id;
  const wchar_t* attr;
} kFields[] = {{IDC_DM_NAME, L"name"},     {IDC_DM_WIDTH, L"width"},   {IDC_DM_HEIGHT, L"height"},
               {IDC_DM_FIXED, L"fixed"},   {IDC_DM_CAPTION, L"caption"}, {IDC_DM_MENU, L"menu"},
               {IDC_DM_STATUS, L"status"}, {IDC_DM_OS, L"os"},         {IDC_DM_PROVIDER, L"provider"},
               {IDC_DM_INFOURL, L"info_url"}};

using nxddlg::ItemText;

}  // namespace

// All editing happens in m_copy. m_deviceXml is replaced in OnOK once the file is written, so
// cancelling leaves it as it was.
CDlgDeviceManager::CDlgDeviceManager(std::string& deviceXml, LPCWSTR path, CWnd* parent)
    : CDialog(IDD_DEVICE_MANAGER, parent), m_deviceXml(deviceXml), m_strPath(path), m_copy(0) {
  m_copy.SetCharSet(65001, nullptr, 0);
}

Qz_DOMElement* CDlgDeviceManager::Devices() { return m_copy.GetRootList().GetSafeItem(L"devicelist"); }

// Each list item carries the pointer to its element in m_copy, so an element must not be removed
// while its item can still be asked for. A negative or unknown item gives null.
Qz_DOMElement* CDlgDeviceManager::ElementOf(int item) const {
  if (item < 0) return nullptr;
  LVITEMW it = {LVIF_PARAM, item};
  if (!ListView_GetItem(List(), &it)) return nullptr;
  return (Qz_DOMElement*)it.lParam;
}

// Use the returned index and not the item count: a list that sorts places the item by its text.
int CDlgDeviceManager::InsertItem(Qz_DOMElement* device) {
  LVITEMW it = {LVIF_TEXT | LVIF_PARAM, ListView_GetItemCount(List())};
  it.pszText = const_cast<LPWSTR>(device->GetAttrItemNN(L"name").GetString());
  it.lParam = (LPARAM)device;
  return ListView_InsertItem(List(), &it);
}

// With partial set, an item matches when its text begins with the given text, so "Pho" finds
// "Phone". The result is -1 when nothing matches.
int CDlgDeviceManager::FindItem(LPCWSTR text, BOOL partial) const {
  LVFINDINFOW find = {LVFI_STRING | (partial ? (UINT)LVFI_PARTIAL : 0u)};
  find.psz = text;
  return ListView_FindItem(List(), -1, &find);
}

// The state change sends the list's notifications to OnNotify, which stores the device being left
// and shows the new one. Selecting is thus also what fills the fields.
void CDlgDeviceManager::Select(int item) {
  ListView_SetItemState(List(), item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(List(), item, FALSE);
}

// Adds the element to m_copy only; the caller must follow with InsertItem to make it visible.
Qz_DOMElement* CDlgDeviceManager::AppendDevice(LPCWSTR name, LPCWSTR width, LPCWSTR height) {
  Qz_DOMElement* list = Devices();
  if (!list) return nullptr;
  Qz_DOMElement* d = list->AddChildElement(QZ_NODE_EMPTY, L"device");
  const wchar_t* values[][2] = {{L"name", name},   {L"width", width}, {L"height", height}, {L"fixed", L"0"},
                                {L"caption", L"20"}, {L"menu", L"20"},  {L"status", L"20"},  {L"os", L""},
                                {L"provider", L""}, {L"info_url", L""}};
  for (auto& v : values) d->AddAttrStr(v[0], v[1]);
  return d;
}

BOOL CDlgDeviceManager::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH, 0, 150};
  c.pszText = const_cast<LPWSTR>(L"Device");
  ListView_InsertColumn(list, 0, &c);
  m_copy.LoadXML(m_deviceXml.data(), (int)m_deviceXml.size());
  Qz_DOMElement* devices = Devices();
  for (int i = 0; devices && devices->GetChildElement(i); ++i) InsertItem(devices->GetChildElement(i));
  if (ListView_GetItemCount(list) > 0) {
    int item = 0;
    if (!m_strRequested.IsEmpty()) {
      item = FindItem(m_strRequested, TRUE);
      if (item < 0) {
        Qz_DOMElement* added = AppendDevice(m_strRequested, m_strWidth, m_strHeight);
        item = added ? InsertItem(added) : 0;
      }
    }
    Select(item);
    // Cleared after the selection, because OnNotify stores nothing while the flag is set and the
    // fields hold no device yet.
    m_bStarting = FALSE;
  }
  CenterWindow();
  return TRUE;
}

void CDlgDeviceManager::ShowDevice(int item) {
  // The fields are emptied before the element is looked up, so ShowDevice(-1) leaves a blank form
  // and no current device.
  for (const auto& f : kFields) ::SetDlgItemTextW(m_hWnd, f.id, L"");
  ::CheckDlgButton(m_hWnd, IDC_DM_FIXED, BST_UNCHECKED);
  m_nCurrent = item;
  Qz_DOMElement* d = ElementOf(item);
  if (!d) return;
  for (const auto& f : kFields) {
    if (f.id == IDC_DM_FIXED)
      ::CheckDlgButton(m_hWnd, f.id, _wtoi(d->GetAttrItemNN(f.attr)) ? BST_CHECKED : BST_UNCHECKED);
    else
      ::SetDlgItemTextW(m_hWnd, f.id, d->GetAttrItemNN(f.attr));
  }
}

// Writes the fields to both the list text and the element, so the two names stay equal. An item
// without an element, such as -1, is ignored.
void CDlgDeviceManager::StoreDevice(int item) {
  Qz_DOMElement* d = ElementOf(item);
  if (!d) return;
  CString name = ItemText(m_hWnd, IDC_DM_NAME);
  ListView_SetItemText(List(), item, 0, const_cast<LPWSTR>((LPCWSTR)name));
  for (const auto& f : kFields) {
    if (f.id == IDC_DM_FIXED)
      d->AddAttrStr(f.attr, ::IsDlgButtonChecked(m_hWnd, f.id) == BST_CHECKED ? L"1" : L"0");
    else
      d->AddAttrStr(f.attr, ItemText(m_hWnd, f.id));
  }
}

BOOL CDlgDeviceManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  if (hdr->idFrom == IDC_DM_LIST) {
    NMLISTVIEW* change = (NMLISTVIEW*)lParam;
    BOOL selects = (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
    // This notification arrives before the selection moves, while m_nCurrent and the fields still
    // belong to the device being left. It is the last chance to store them, since LVN_ITEMCHANGED
    // then overwrites the fields.
    if (hdr->code == LVN_ITEMCHANGING && !m_bStarting && selects && change->iItem != m_nCurrent) {
      BOOL refuse = ItemText(m_hWnd, IDC_DM_NAME).IsEmpty();
      if (refuse) {
        // The box comes on every second refusal (a click both deselects and selects).
        if (!m_bMessageShown) ::MessageBoxW(m_hWnd, kNoName, nullptr, MB_OK | MB_ICONERROR);
        m_bMessageShown = !m_bMessageShown;
        ::SetFocus(::GetDlgItem(m_hWnd, IDC_DM_NAME));
      }
      StoreDevice(m_nCurrent);
      // A TRUE result for LVN_ITEMCHANGING stops the change. A dialog procedure passes such a
      // result through DWLP_MSGRESULT; its plain return value only says that the message was
      // handled.
      if (refuse) {
        *pResult = TRUE;
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
    }
    if (hdr->code == LVN_ITEMCHANGED && selects) ShowDevice(change->iItem);
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CDlgDeviceManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_DM_ADD) {
    OnAddDevice();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_DM_DELETE) {
    OnDeleteDevice();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgDeviceManager::OnAddDevice() {
  if (!Devices()) return;
  CString name;
  // Takes the first free number: with Device0 and Device1 present the new name is Device2. The
  // match is on the whole text, so Device10 does not block Device1.
  for (int n = 0;; ++n) {
    name.Format(L"Device%d", n);
    if (FindItem(name, FALSE) < 0) break;
  }
  Qz_DOMElement* d = AppendDevice(name, L"800", L"600");
  int item = InsertItem(d);
  // An item inserted at or above the current one pushes it down: with 3 current and the new item
  // at 1, the current device is now 4. Without this, Select would store the fields into the wrong
  // device.
  if (item <= m_nCurrent) ++m_nCurrent;
  m_bStarting = FALSE;
  Select(item);
}

void CDlgDeviceManager::OnDeleteDevice() {
  int item = ListView_GetNextItem(List(), -1, LVNI_SELECTED);
  if (item < 0) return;
  // The pointer is read before the item goes, as the item holds it, and the element is removed
  // after the item, so no item is left pointing at a removed element.
  Qz_DOMElement* d = ElementOf(item);
  m_bStarting = TRUE;  // the removal's own selection changes store nothing
  ListView_DeleteItem(List(), item);
  int count = ListView_GetItemCount(List());
  // The neighbour that moves up is next: of five items, deleting index 2 leaves 2 current,
  // deleting index 4 gives 3. Deleting the sole item gives -1.
  m_nCurrent = item < count ? item : count - 1;
  if (d && Devices()) Devices()->RemoveChild(d);
  m_bStarting = FALSE;
  if (m_nCurrent >= 0) {
    int keep = m_nCurrent;
    // With no current device, Select passes OnNotify's test for a changed item and StoreDevice(-1)
    // does nothing. The fields still show the deleted device and would otherwise be written over
    // its neighbour.
    m_nCurrent = -1;
    Select(keep);
  } else {
    ShowDevice(-1);
  }
}

void CDlgDeviceManager::OnOK() {
  if (ItemText(m_hWnd, IDC_DM_NAME).IsEmpty()) {
    ::MessageBoxW(m_hWnd, kNoName, nullptr, MB_OK | MB_ICONERROR);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_DM_NAME));
    return;
  }
  // Fields are otherwise stored only when the selection moves, so the device on display must be
  // stored before saving.
  StoreDevice(m_nCurrent);
  Qz_Buffer bytes;
  // The text is UTF-8 and says so.
  if (m_copy.SaveXML(bytes, 1, 65001) <= 0 || Qz_File::WriteFile(m_strPath, bytes) < 0) {
    CString line;
    line.Format(L"Fail to save the device list: %s, %s", (LPCWSTR)m_strPath,
                (LPCWSTR)CString(QzSysErrorStr(::GetLastError()).GetString()));
    ::MessageBoxW(m_hWnd, line, L"Nxd320", MB_OK | MB_ICONWARNING);
    return;
  }
  // Reached only after the file was written; a failed save returns earlier, leaving the dialog
  // open with the edits.
  m_deviceXml.assign(bytes.GetData(), bytes.GetLength());
  CDialog::OnOK();
}
