// The update configuration dialog.
#include "NxdUpdateXmlDlg.h"

#include <mossglen/Helpers.h>

#include "NxdDialogTemplate.h"
#include "NxdUpdateCompoDlg.h"

// Keeps the configuration in the dialog's own controls: Load fills them from a file that was read,
// Config collects them again, and OnOK writes the result. The constructor builds the template in
// memory for both DoModal and CreateModeless; OnInitDialog then creates the list, which must exist
// before rows can be added. Text cells share one in-place editor, m_cell, so handlers end a
// running edit before they touch the rows.
BEGIN_MESSAGE_MAP(CDlgUpdateXml, CXTResizeDialog)
  ON_BN_CLICKED(CDlgUpdateXml::kIdPathButton, &CDlgUpdateXml::OnChooseFile)
  ON_BN_CLICKED(CDlgUpdateXml::kIdAdd, &CDlgUpdateXml::OnAdd)
  ON_BN_CLICKED(CDlgUpdateXml::kIdRemove, &CDlgUpdateXml::OnRemove)
  ON_NOTIFY(NM_DBLCLK, CDlgUpdateXml::kIdGrid, &CDlgUpdateXml::OnGridDoubleClick)
  ON_EN_KILLFOCUS(CDlgUpdateXml::kIdEdit, &CDlgUpdateXml::OnEditKillFocus)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgUpdateXml::CDlgUpdateXml(UINT codePage, CWnd* parent) : m_codePage(codePage) {
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

CDlgUpdateXml::~CDlgUpdateXml() {
  // Destroying the window here, while m_grid and m_cell still exist and messages still reach this
  // class, lets OnDestroy run. After a finished DoModal m_hWnd is null and nothing is left to do.
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgUpdateXml::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The 12 equals the number of AddItem calls below; adding or dropping a control means changing
  // it too.
  Begin(t, kResizableStyle, 340, 220, L"Make Update Config Xml", 12);
  AddItem(t, 0, 7, 9, 45, 10, 0xFFFF, kStatic, L"Save Path:");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 55, 7, 252, 13, kIdPath, kEdit, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 312, 7, 21, 13, kIdPathButton, kButton, L"...");
  AddItem(t, 0, 7, 26, 45, 10, 0xFFFF, kStatic, L"Version:");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 55, 24, 100, 13, kIdVersion, kEdit, L"");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 162, 26, 50, 10, kIdSystem, kButton, L"System");
  // The Config choice stays hidden: the file always says "True".
  AddItem(t, CBS_DROPDOWNLIST | WS_VSCROLL, 220, 24, 60, 60, kIdConfig, kCombo, L"");
  // Marks the place only: OnInitDialog swaps this static for the list control.
  AddItem(t, WS_BORDER, 7, 43, 326, 150, kIdGrid, kStatic, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 7, 199, 20, 14, kIdAdd, kButton, L"+");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 31, 199, 20, 14, kIdRemove, kButton, L"-");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 199, 52, 14, IDOK, kButton, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 281, 199, 52, 14, IDCANCEL, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgUpdateXml::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgUpdateXml::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

BOOL CDlgUpdateXml::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // The styles, the columns and later AddRow all need the list's window, so a failure here ends
  // the dialog as cancelled.
  if (!nxddlg::ReplaceWithList(*this, kIdGrid, m_grid)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetIcon(::LoadIconW(nullptr, IDI_APPLICATION), FALSE);
  m_grid.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
  // Inserted in enum order, since the Column values double as subitem indexes. Basic comes first
  // because a list view draws its check box in column 0.
  m_grid.InsertColumn(kColumnBasic, L"Basic", LVCFMT_LEFT, 50);
  m_grid.InsertColumn(kColumnDevice, L"Device", LVCFMT_LEFT, 80);
  m_grid.InsertColumn(kColumnSource, L"Source", LVCFMT_LEFT, 250);
  m_grid.InsertColumn(kColumnButton, L"", LVCFMT_LEFT, 22);
  m_grid.InsertColumn(kColumnVersion, L"Version", LVCFMT_LEFT, 80);
  HWND config = ::GetDlgItem(m_hWnd, kIdConfig);
  ::SendMessageW(config, CB_ADDSTRING, 0, (LPARAM)L"True");
  ::SendMessageW(config, CB_ADDSTRING, 0, (LPARAM)L"False");
  ::SendMessageW(config, CB_SETCURSEL, 0, 0);
  ::ShowWindow(config, SW_HIDE);
  SetResize(kIdGrid, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(kIdPath, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(kIdPathButton, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(kIdAdd, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(kIdRemove, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

int CDlgUpdateXml::AddRow(const NxdUpdateConfigRow& row) {
  int at = m_grid.InsertItem(m_grid.GetItemCount(), L"");
  m_grid.SetCheck(at, row.basic);
  m_grid.SetItemText(at, kColumnDevice, row.device);
  m_grid.SetItemText(at, kColumnSource, row.source);
  m_grid.SetItemText(at, kColumnButton, L"...");
  m_grid.SetItemText(at, kColumnVersion, row.version);
  return at;
}

NxdUpdateConfig CDlgUpdateXml::Config() const {
  NxdUpdateConfig config;
  GetDlgItemText(kIdVersion, config.version);
  config.system = IsDlgButtonChecked(kIdSystem) == BST_CHECKED;
  // Rows come out in grid order. Text still in the cell editor is not looked at, so a caller has
  // to end the edit first, as OnOK does.
  for (int i = 0; i < m_grid.GetItemCount(); ++i) {
    NxdUpdateConfigRow row;
    row.basic = m_grid.GetCheck(i);
    row.device = m_grid.GetItemText(i, kColumnDevice);
    row.source = m_grid.GetItemText(i, kColumnSource);
    row.version = m_grid.GetItemText(i, kColumnVersion);
    config.rows.push_back(row);
  }
  return config;
}

void CDlgUpdateXml::Load(const NxdUpdateConfig& config) {
  SetDlgItemText(kIdVersion, config.version);
  CheckDlgButton(kIdSystem, config.system ? BST_CHECKED : BST_UNCHECKED);
  // Appends without clearing; removing older rows is up to the caller.
  for (const NxdUpdateConfigRow& row : config.rows) AddRow(row);
}

BOOL CDlgUpdateXml::ChoosePath(LPCWSTR title, LPCWSTR filter, CString& path) {
  Qz_WString chosen;
  if (!GetFilePath(title, filter, path, chosen, 0, 0)) return FALSE;
  path = chosen.GetString();
  return !path.IsEmpty();
}

BOOL CDlgUpdateXml::AskYesNo(LPCWSTR question) {
  return ::MessageBoxW(m_hWnd, question, L"Make Update Config Xml", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CDlgUpdateXml::Tell(LPCWSTR text) {
  ::MessageBoxW(m_hWnd, text, L"Make Update Config Xml", MB_OK | MB_ICONWARNING);
}

void CDlgUpdateXml::OnChooseFile() {
  m_cell.End(TRUE);
  CString path;
  GetDlgItemText(kIdPath, path);
  if (!ChoosePath(L"Update xml", L"Update (*.xml)|*.xml||", path)) return;
  int slash = path.ReverseFind(L'\\'), dot = path.ReverseFind(L'.');
  if (dot <= slash) path += L".xml";
  SetDlgItemText(kIdPath, path);
  // A path without a file is a new configuration: it stays in the box as the target for OK, and
  // the rows are left alone.
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return;
  NxdUpdateConfig read;
  CString error;
  if (!read.Read(path, error)) {
    Tell(error);
    return;
  }
  // Asked after the read has succeeded, so an unreadable file costs no rows. On No the file's rows
  // follow the present ones: 2 there and 3 read make 5.
  if (m_grid.GetItemCount() > 0 && AskYesNo(L"Do you want to delete all?")) m_grid.DeleteAllItems();
  Load(read);
}

void CDlgUpdateXml::OnAdd() {
  m_cell.End(TRUE);
  AddRow();
}

void CDlgUpdateXml::OnRemove() {
  // Ends the edit without keeping its text, because its row may be the one deleted and the rows
  // after it move up.
  m_cell.End(FALSE);
  int row = m_grid.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) m_grid.DeleteItem(row);
}

void CDlgUpdateXml::OnGridDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMITEMACTIVATE* hit = reinterpret_cast<const NMITEMACTIVATE*>(header);
  m_cell.End(TRUE);
  if (hit->iItem < 0 || hit->iSubItem == kColumnBasic) return;
  if (hit->iSubItem == kColumnDevice) {
    // The device is one of two: a double click turns it to the other.
    CString device = m_grid.GetItemText(hit->iItem, kColumnDevice);
    // Any text but "Win32", compared without case, turns to "Win32", an empty cell included.
    m_grid.SetItemText(hit->iItem, kColumnDevice, device.CompareNoCase(L"Win32") == 0 ? L"CE" : L"Win32");
    return;
  }
  if (hit->iSubItem == kColumnButton) {
    EditComponentList(hit->iItem);
    return;
  }
  m_cell.Begin(*this, kIdEdit, m_grid, hit->iItem, hit->iSubItem);
}

INT_PTR CDlgUpdateXml::RunComponentList(CDlgUpdateCompo& dialog) { return dialog.DoModal(); }

void CDlgUpdateXml::EditComponentList(int row) {
  m_cell.End(TRUE);
  if (row < 0 || row >= m_grid.GetItemCount()) return;
  CString savePath;
  GetDlgItemText(kIdPath, savePath);
  CDlgUpdateCompo dialog(m_codePage, this);
  dialog.SetBasePath(savePath);
  dialog.SetBasic(m_grid.GetCheck(row));
  dialog.SetListPath(m_grid.GetItemText(row, kColumnSource));
  dialog.SetComponentFolder(m_folder);
  if (RunComponentList(dialog) != IDOK || !dialog.IsPathChanged()) return;
  if (!AskYesNo(L"Save File path was changed! Do you want to change File Name?")) return;
  // Beside the configuration the Source is the file's name, elsewhere its path.
  const CString path = dialog.ResolvedPath();
  const int cut = path.ReverseFind(L'\\'), ownCut = savePath.ReverseFind(L'\\');
  const CString folder = cut < 0 ? CString() : path.Left(cut), own = ownCut < 0 ? CString() : savePath.Left(ownCut);
  m_grid.SetItemText(row, kColumnSource, folder.CompareNoCase(own) == 0 ? path.Mid(cut + 1) : path);
}

void CDlgUpdateXml::OnEditKillFocus() { m_cell.End(TRUE); }

BOOL CDlgUpdateXml::PreTranslateMessage(MSG* msg) {
  // Return and Escape would otherwise act as the dialog's OK and Cancel in the middle of a cell
  // edit. Here they end just the edit, Return keeping the text and Escape dropping it.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
      m_cell.IsEditing(msg->hwnd)) {
    m_cell.End(msg->wParam == VK_RETURN);
    m_grid.SetFocus();
    return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgUpdateXml::OnOK() {
  // Has to come before Config, so that the text being typed reaches the grid and with it the file.
  m_cell.End(TRUE);
  CString path, error;
  GetDlgItemText(kIdPath, path);
  if (path.IsEmpty()) {
    // A cancelled file choice keeps the dialog and what was entered in it.
    if (!ChoosePath(L"Update Config xml", L"Update Config (*.xml)|*.xml||", path)) {
      return;
    }
    SetDlgItemText(kIdPath, path);
  }
  if (!Config().Write(path, m_codePage, error)) {
    Tell(error);
    return;
  }
  EndDialog(IDOK);
}

void CDlgUpdateXml::OnDestroy() {
  // WM_DESTROY reaches the dialog before its child windows go, so the grid still exists when the
  // editor is taken down.
  m_cell.Destroy();
  CXTResizeDialog::OnDestroy();
}
