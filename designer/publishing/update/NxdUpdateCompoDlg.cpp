// The component update list dialog.
#include "NxdUpdateCompoDlg.h"

#include <mossglen/Helpers.h>

#include "NxdDialogTemplate.h"
#include "NxdProjectItems.h"
#include "NxdUpdatePage.h"

namespace {

// Offered in the Argument cells, where other text can be typed as well.
const LPCWSTR kArguments[] = {L"/qb", L"/qn REBOOT=ReallySupress"};
// The text of a ticked Sys cell; an unticked one is empty. List and ActivateCell compare the cell
// with this same text, so the state lives in the grid alone.
const LPCWSTR kTicked = L"Yes";
const LPCWSTR kBasicCaption = L"Update Xml - Basic component";
const LPCWSTR kExtendedCaption = L"Update Xml - Extended Component";
const LPCWSTR kListFilter = L"Save component files (*.xml)|*.xml||";

struct ColumnSpec {
  LPCWSTR caption;
  int width;
};
// MakeColumns inserts entry n as column n, so the order here has to agree with the kBasic column
// numbers that AddRow and List use.
const ColumnSpec kBasicColumns[] = {{L"", 20},      {L"File Name", 150}, {L"", 20},     {L"Version", 80},
                                    {L"Source", 150}, {L"Target", 100},  {L"Action", 80}, {L"Sys", 35}};
// The order has to agree with the kExt column numbers in the same way. The first "Sys" belongs to
// Version, the second to Old Version, and the columns without a caption hold the "..." cells.
const ColumnSpec kExtendedColumns[] = {{L"Device", 80},  {L"Action", 80},          {L"Target", 150}, {L"File Name", 150},
                                       {L"", 20},        {L"Sys", 30},             {L"Version", 80}, {L"Source", 100},
                                       {L"Argument", 80}, {L"Sys", 30},            {L"Old Version", 80},
                                       {L"Patch File Name", 100}, {L"", 20}};

CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

CString ExtensionOf(const CString& path) {
  const CString name = FileNameOf(path);
  const int dot = name.ReverseFind(L'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString FolderOf(const CString& path) {
  const int slash = path.ReverseFind(L'\\');
  return slash < 0 ? CString() : path.Left(slash);
}

// A drive letter with a colon or a leading double backslash counts as full; "\lists\a.xml" does
// not and is resolved against the base path.
BOOL IsFullPath(const CString& path) {
  return (path.GetLength() > 1 && path[1] == L':') || path.Left(2) == L"\\\\";
}

// A folder of that name does not count as a file.
BOOL FileExists(LPCWSTR path) {
  const DWORD a = ::GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives bare names without the folder. A folder that is missing or has no match gives an empty
// list, not an error.
std::vector<CString> DllNamesOf(const CString& folder) {
  std::vector<CString> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(folder + L"\\*.dll", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace

std::vector<NxdComponentUpdateRow> NxdBasicComponentRows(INxdComponentFolder& folder,
                                                         const std::vector<CString>& modules) {
  std::vector<NxdComponentUpdateRow> rows;
  const CString place = folder.GetFolder();
  for (const CString& name : modules) {
    NxdComponentUpdateRow row;
    const CString type = NxdModuleComponentType(NxdModuleBaseName(name));
    // "QzGrid320U.dll" gives the base name "QzGrid" and the type "Grid", and the row is ticked if
    // "Grid" is registered. A module without a known type still gets its row, but unticked.
    row.written = !type.IsEmpty() && folder.IsRegistered(type);
    row.fileName = name;
    row.version = NxdFileVersionText(place + L"\\" + name);
    row.system = TRUE;
    rows.push_back(row);
  }
  return rows;
}

BEGIN_MESSAGE_MAP(CDlgUpdateCompo, CXTResizeDialog)
  ON_BN_CLICKED(CDlgUpdateCompo::kIdPathButton, &CDlgUpdateCompo::OnChoosePath)
  ON_BN_CLICKED(CDlgUpdateCompo::kIdSourceButton, &CDlgUpdateCompo::OnChooseSource)
  ON_BN_CLICKED(CDlgUpdateCompo::kIdTargetButton, &CDlgUpdateCompo::OnChooseTarget)
  ON_BN_CLICKED(CDlgUpdateCompo::kIdAdd, &CDlgUpdateCompo::OnAdd)
  ON_BN_CLICKED(CDlgUpdateCompo::kIdRemove, &CDlgUpdateCompo::OnRemove)
  ON_BN_CLICKED(CDlgUpdateCompo::kIdSystemAll, &CDlgUpdateCompo::OnSystemAll)
  ON_NOTIFY(NM_DBLCLK, CDlgUpdateCompo::kIdGrid, &CDlgUpdateCompo::OnGridDoubleClick)
  ON_EN_KILLFOCUS(CDlgUpdateCompo::kIdCellEdit, &CDlgUpdateCompo::OnEditKillFocus)
  ON_CBN_SELENDOK(CDlgUpdateCompo::kIdCellCombo, &CDlgUpdateCompo::OnComboSelected)
  ON_CBN_KILLFOCUS(CDlgUpdateCompo::kIdCellCombo, &CDlgUpdateCompo::OnComboKillFocus)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgUpdateCompo::CDlgUpdateCompo(UINT codePage, CWnd* parent) : m_codePage(codePage) {
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

CDlgUpdateCompo::~CDlgUpdateCompo() {
  // The window goes while the members still live, because OnDestroy uses the cell editors.
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgUpdateCompo::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // A dialog template states its number of items ahead of them; the 24 here equals the AddItem
  // calls below, so a new control changes both.
  Begin(t, kResizableStyle, 420, 262, m_basic ? kBasicCaption : kExtendedCaption, 24);
  const DWORD edit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, button = BS_PUSHBUTTON | WS_TABSTOP;
  AddItem(t, 0, 7, 9, 48, 10, 0xFFFF, kStatic, L"Save Path:");
  AddItem(t, edit, 58, 7, 328, 13, kIdPath, kEdit, L"");
  AddItem(t, button, 391, 7, 22, 13, kIdPathButton, kButton, L"...");
  AddItem(t, 0, 7, 26, 48, 10, 0xFFFF, kStatic, L"Source Path:");
  AddItem(t, edit, 58, 24, 328, 13, kIdSource, kEdit, L"");
  AddItem(t, button, 391, 24, 22, 13, kIdSourceButton, kButton, L"...");
  AddItem(t, 0, 7, 43, 48, 10, 0xFFFF, kStatic, L"Target:");
  // The height of a combo box includes its dropped list, hence 120 where the edit fields have 13.
  AddItem(t, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 58, 41, 328, 120, kIdTarget, kCombo, L"");
  AddItem(t, button, 391, 41, 22, 13, kIdTargetButton, kButton, L"...");
  AddItem(t, 0, 7, 60, 48, 10, 0xFFFF, kStatic, L"File Name:");
  AddItem(t, edit, 58, 58, 180, 13, kIdFileName, kEdit, L"");
  AddItem(t, 0, 250, 60, 30, 10, 0xFFFF, kStatic, L"Action:");
  AddItem(t, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 285, 58, 101, 120, kIdAction, kCombo, L"");
  AddItem(t, 0, 7, 77, 48, 10, 0xFFFF, kStatic, L"Version:");
  AddItem(t, edit, 58, 75, 130, 13, kIdVersion, kEdit, L"");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 194, 77, 30, 10, kIdSystem, kButton, L"Sys");
  AddItem(t, 0, 250, 77, 30, 10, 0xFFFF, kStatic, L"Device:");
  AddItem(t, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 285, 75, 101, 60, kIdDevice, kCombo, L"");
  // Only holds the place and the size; OnInitDialog puts the real list there under the same id.
  AddItem(t, WS_BORDER, 7, 94, 406, 142, kIdGrid, kStatic, L"");
  AddItem(t, button, 7, 242, 20, 14, kIdAdd, kButton, L"+");
  AddItem(t, button, 31, 242, 20, 14, kIdRemove, kButton, L"-");
  AddItem(t, button, 57, 242, 70, 14, kIdSystemAll, kButton, L"System select all");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 303, 242, 52, 14, IDOK, kButton, L"OK");
  AddItem(t, button, 361, 242, 52, 14, IDCANCEL, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgUpdateCompo::DoModal() {
  // Built again because the caption depends on m_basic, which may have changed since the
  // constructor ran.
  m_template = BuildTemplate();
  return nxddlg::RunModal(*this, m_template, m_pParentWnd);
}

BOOL CDlgUpdateCompo::CreateModeless(CWnd* parent) {
  m_template = BuildTemplate();
  return nxddlg::OpenModeless(*this, m_template, parent);
}

BOOL CDlgUpdateCompo::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // Without the list the dialog is of no use, so it ends as if cancelled.
  if (!nxddlg::ReplaceWithList(*this, kIdGrid, m_grid)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Rows with a selected cell are removed together; the cell editors lie
  // over the list.
  m_grid.ModifyStyle(LVS_SINGLESEL, WS_CLIPSIBLINGS);
  SetIcon(::LoadIconW(nullptr, IDI_APPLICATION), FALSE);
  // Columns and combo entries have to exist before anything is loaded: rows are written by column
  // number, and SelectCombo finds only entries already added.
  MakeColumns();
  FillCombos();
  SetResize(kIdGrid, TkAnchor::TopLeft, TkAnchor::BottomRight);
  for (UINT id : {kIdPath, kIdSource, kIdTarget}) SetResize(id, TkAnchor::TopLeft, TkAnchor::TopRight);
  for (UINT id : {kIdPathButton, kIdSourceButton, kIdTargetButton}) SetResize(id, TkAnchor::TopRight, TkAnchor::TopRight);
  for (UINT id : {kIdAdd, kIdRemove, kIdSystemAll}) SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  ResolveListPath();
  // A basic list takes just the header from an existing file; its rows come from the modules found
  // now, so ticks and edits saved earlier are not shown. An extended list takes both from the
  // file.
  if (m_basic) {
    if (FileExists(m_resolved)) ReadHeaderOf(m_resolved);
    ScanComponentModules();
  } else if (FileExists(m_resolved)) {
    LoadListFile(m_resolved);
  }
  const CString name = FileNameOf(m_resolved);
  // The name serves as title only with a dot after its first character, so an empty path shows the
  // fixed caption. Ask and Tell use this title for their message boxes.
  SetWindowText(name.Find(L'.') > 0 ? name : CString(m_basic ? kBasicCaption : kExtendedCaption));
  return TRUE;
}

void CDlgUpdateCompo::MakeColumns() {
  DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
  // The check boxes carry the tick that AddRow sets and List reads back as the row's written flag.
  if (m_basic) styles |= LVS_EX_CHECKBOXES;
  m_grid.SetExtendedStyle(styles);
  const ColumnSpec* columns = m_basic ? kBasicColumns : kExtendedColumns;
  const int count = m_basic ? kBasicColumnCount : kExtColumnCount;
  for (int c = 0; c < count; ++c) m_grid.InsertColumn(c, columns[c].caption, LVCFMT_LEFT, columns[c].width);
}

void CDlgUpdateCompo::FillCombos() {
  for (const CString& a : NxdComponentActions()) SendDlgItemMessage(kIdAction, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)a);
  // Selected by text, since the combo sorts its entries and "DOWN" need not stand first in it.
  SelectCombo(kIdAction, L"DOWN");
  for (LPCWSTR d : {L"Win32", L"Ce"}) SendDlgItemMessage(kIdDevice, CB_ADDSTRING, 0, (LPARAM)d);
  SelectCombo(kIdDevice, L"Win32");
  // The folders the updater knows, as the update page offers them.
  for (const CString& t : NxdPagePathPlaceholders())
    SendDlgItemMessage(kIdTarget, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)t);
}

void CDlgUpdateCompo::SelectCombo(UINT id, LPCWSTR text) {
  const LRESULT at = SendDlgItemMessage(id, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
  // An unknown text clears the selection instead of keeping the old one. For the device this makes
  // OnOK ask for a choice.
  SendDlgItemMessage(id, CB_SETCURSEL, at == CB_ERR ? (WPARAM)-1 : (WPARAM)at, 0);
}

// An empty path stays empty, which later makes OnOK treat the first save as a changed path.
void CDlgUpdateCompo::ResolveListPath() {
  m_resolved = m_listPath;
  if (!m_resolved.IsEmpty() && !IsFullPath(m_resolved)) m_resolved = NxdMakeAbsolutePath(m_resolved, m_basePath);
  if (!m_resolved.IsEmpty()) SetDlgItemText(kIdPath, m_resolved);
}

// ---------------------------------------------------------------------------
// The header and the rows

void CDlgUpdateCompo::ShowHeader(const NxdComponentHeader& header) {
  // Device and Action can show only values their lists offer; the other fields take the text as it
  // is.
  SelectCombo(kIdDevice, header.device);
  SetDlgItemText(kIdSource, header.source);
  SetDlgItemText(kIdTarget, header.target);
  SetDlgItemText(kIdFileName, header.fileName);
  SetDlgItemText(kIdVersion, header.version);
  CheckDlgButton(kIdSystem, header.system ? BST_CHECKED : BST_UNCHECKED);
  SelectCombo(kIdAction, header.action);
}

NxdComponentHeader CDlgUpdateCompo::Header() const {
  NxdComponentHeader h;
  GetDlgItemText(kIdDevice, h.device);
  GetDlgItemText(kIdSource, h.source);
  GetDlgItemText(kIdTarget, h.target);
  GetDlgItemText(kIdFileName, h.fileName);
  GetDlgItemText(kIdVersion, h.version);
  GetDlgItemText(kIdAction, h.action);
  h.system = IsDlgButtonChecked(kIdSystem) == BST_CHECKED;
  return h;
}

// Adds the row at the end of the grid and returns its index. The grid text is the only store of
// the row's values; List builds the rows again from it.
int CDlgUpdateCompo::AddRow(const NxdComponentUpdateRow& row) {
  const int at = m_grid.InsertItem(m_grid.GetItemCount(), L"");
  auto put = [&](int column, LPCWSTR text) { m_grid.SetItemText(at, column, text); };
  if (m_basic) {
    m_grid.SetCheck(at, row.written);
    put(kBasicFileName, row.fileName);
    put(kBasicFile, L"...");
    put(kBasicVersion, row.version);
    put(kBasicSource, row.source);
    put(kBasicTarget, row.target);
    put(kBasicAction, row.action);
    put(kBasicSys, row.system ? kTicked : L"");
  } else {
    put(kExtDevice, row.device);
    put(kExtAction, row.action);
    put(kExtTarget, row.target);
    put(kExtFileName, row.fileName);
    put(kExtFile, L"...");
    put(kExtSys, row.system ? kTicked : L"");
    put(kExtVersion, row.version);
    put(kExtSource, row.source);
    put(kExtArgument, row.argument);
    put(kExtOldSys, row.oldSystem ? kTicked : L"");
    put(kExtOldVersion, row.oldVersion);
    put(kExtPatch, row.patchFileName);
    put(kExtPatchFile, L"...");
  }
  // m_extra runs parallel to the grid: entry n holds the target choices and the cabinet path of
  // row n. Whatever adds or removes a grid row must do the same here, or later rows get another
  // row's data.
  m_extra.insert(m_extra.begin() + at, RowExtra());
  return at;
}

NxdComponentList CDlgUpdateCompo::List() const {
  NxdComponentList list;
  list.basic = m_basic;
  list.header = Header();
  for (int i = 0; i < m_grid.GetItemCount(); ++i) {
    NxdComponentUpdateRow r;
    auto text = [&](int column) { return m_grid.GetItemText(i, column); };
    // The fields a basic grid has no column for keep their defaults; Build does not write them for
    // a basic list.
    if (m_basic) {
      r.written = m_grid.GetCheck(i);
      r.fileName = text(kBasicFileName);
      r.version = text(kBasicVersion);
      r.source = text(kBasicSource);
      r.target = text(kBasicTarget);
      r.action = text(kBasicAction);
      r.system = text(kBasicSys) == kTicked;
    } else {
      r.device = text(kExtDevice);
      r.action = text(kExtAction);
      r.target = text(kExtTarget);
      r.fileName = text(kExtFileName);
      r.system = text(kExtSys) == kTicked;
      r.version = text(kExtVersion);
      r.source = text(kExtSource);
      r.argument = text(kExtArgument);
      r.oldSystem = text(kExtOldSys) == kTicked;
      r.oldVersion = text(kExtOldVersion);
      r.patchFileName = text(kExtPatch);
    }
    list.rows.push_back(r);
  }
  return list;
}

// An index outside the rows gives no choices.
std::vector<CString> CDlgUpdateCompo::TargetChoices(int row) const {
  return row >= 0 && row < (int)m_extra.size() ? m_extra[row].targets : std::vector<CString>();
}

// The first row with this name, without regard to case, or -1.
int CDlgUpdateCompo::FindFileRow(const CString& name) const {
  for (int i = 0; i < m_grid.GetItemCount(); ++i)
    if (m_grid.GetItemText(i, FileNameColumn()).CompareNoCase(name) == 0) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Reading

BOOL CDlgUpdateCompo::ReadHeaderOf(LPCWSTR path) {
  NxdComponentList read;
  CString error;
  // The whole file is read, though only its header is used; a failed read leaves the dialog's
  // fields as they were.
  if (!read.Read(path, error)) {
    Tell(error);
    return FALSE;
  }
  ShowHeader(read.header);
  return TRUE;
}

BOOL CDlgUpdateCompo::LoadListFile(LPCWSTR path) {
  NxdComponentList read;
  read.basic = FALSE;
  CString error;
  // Read into a list of its own first, so a bad file costs neither the header nor the rows on
  // show.
  if (!read.Read(path, error)) {
    Tell(error);
    return FALSE;
  }
  ShowHeader(read.header);
  // Asked only when there are rows. Any answer but Yes keeps them and puts the file's rows after
  // them; the header has been replaced by then in either case.
  if (m_grid.GetItemCount() > 0 && Ask(L"Do you want to delete all?", MB_YESNO) == IDYES) {
    m_grid.DeleteAllItems();
    m_extra.clear();
  }
  for (const NxdComponentUpdateRow& r : read.rows) AddRow(r);
  return TRUE;
}

void CDlgUpdateCompo::ScanComponentModules() {
  std::vector<CString> modules;
  // Without a component folder the list simply starts empty.
  if (!m_folder) return;
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  if (m_folder->ListComponentModules(modules))
    for (const NxdComponentUpdateRow& row : NxdBasicComponentRows(*m_folder, modules)) AddRow(row);
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void CDlgUpdateCompo::ScanSourceFolder(const CString& folder, BOOL replace) {
  for (const CString& name : DllNamesOf(folder)) {
    int row = FindFileRow(name);
    // Without replace a row that already names the file is left alone; files not yet listed are
    // added either way.
    if (row >= 0 && !replace) continue;
    if (row < 0) row = AddRow();
    // A row found again gets the name as the folder spells it and the new version; its other
    // cells, such as action and target, stay.
    m_grid.SetItemText(row, FileNameColumn(), name);
    m_grid.SetItemText(row, VersionColumn(), NxdFileVersionText(folder + L"\\" + name));
  }
}

// ---------------------------------------------------------------------------
// The header's buttons

void CDlgUpdateCompo::OnChoosePath() {
  // Open editors are finished first, because loading a list may delete the rows they belong to.
  m_cell.End(TRUE);
  EndChoice(TRUE);
  CString path;
  GetDlgItemText(kIdPath, path);
  if (!ChoosePath(L"Save component files", kListFilter, FALSE, path)) return;
  if (ExtensionOf(path).IsEmpty()) path += L".xml";
  SetDlgItemText(kIdPath, path);
  if (!FileExists(path)) return;
  // A basic dialog reads the header only from a file other than the one it already stands for, so
  // choosing the same path again does not overwrite what was entered.
  if (!m_basic) LoadListFile(path);
  else if (m_resolved.IsEmpty() || m_resolved.CompareNoCase(path) != 0) ReadHeaderOf(path);
}

void CDlgUpdateCompo::OnChooseSource() {
  CString folder;
  GetDlgItemText(kIdSource, folder);
  if (!ChooseFolder(L"Select folder\nSource Path", folder)) return;
  SetDlgItemText(kIdSource, folder);
  CString question;
  question.Format(L"%s already exists. Do you want to replace the existing?", (LPCWSTR)folder);
  const int answer = Ask(question, MB_YESNOCANCEL);
  // Cancel gives up only the scan; the folder chosen stays in the field. Yes and No differ just
  // for files that already have a row.
  if (answer == IDCANCEL) return;
  ScanSourceFolder(folder, answer == IDYES);
}

void CDlgUpdateCompo::OnChooseTarget() {
  CString folder;
  GetDlgItemText(kIdTarget, folder);
  if (ChooseFolder(L"Select folder\nTarget Path", folder)) SetDlgItemText(kIdTarget, folder);
}

void CDlgUpdateCompo::OnAdd() {
  m_cell.End(TRUE);
  EndChoice(TRUE);
  AddRow();
}

void CDlgUpdateCompo::OnRemove() {
  // What is being typed is dropped, since its row may be among those removed.
  m_cell.End(FALSE);
  EndChoice(FALSE);
  // From the last row up, because a deletion moves the rows below it: after row 2 goes, the old
  // row 3 is row 2 and a forward loop would skip it. The grid row and its m_extra entry go
  // together.
  for (int i = m_grid.GetItemCount() - 1; i >= 0; --i)
    if (m_grid.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) {
      m_grid.DeleteItem(i);
      m_extra.erase(m_extra.begin() + i);
    }
}

void CDlgUpdateCompo::OnSystemAll() {
  for (int i = 0; i < m_grid.GetItemCount(); ++i) m_grid.SetItemText(i, SysColumn(), kTicked);
}

// ---------------------------------------------------------------------------
// The cells

void CDlgUpdateCompo::OnGridDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMITEMACTIVATE* hit = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A double click beside the rows arrives with item -1; ActivateCell then just ends an open
  // editor.
  ActivateCell(hit->iItem, hit->iSubItem);
}

// Ends the editor that is open, keeping its text, then acts by column: a choice box, a file
// picker, a text editor or, for a Sys cell, the turn of the tick at the end.
void CDlgUpdateCompo::ActivateCell(int row, int column) {
  m_cell.End(TRUE);
  EndChoice(TRUE);
  if (row < 0 || row >= m_grid.GetItemCount()) return;
  const std::vector<CString>& actions = NxdComponentActions();
  if (m_basic) {
    switch (column) {
      case kBasicTick: return;  // the list's own check box
      case kBasicFile: ChooseRowFile(row); return;
      case kBasicAction: BeginChoice(row, column, actions, FALSE); return;
      case kBasicSys: break;
      default: m_cell.Begin(*this, kIdCellEdit, m_grid, row, column); return;
    }
  } else {
    switch (column) {
      case kExtDevice: BeginChoice(row, column, {L"Win32", L"Sim"}, FALSE); return;
      case kExtAction: BeginChoice(row, column, actions, FALSE); return;
      // The choices are the class ids or the product code that ChooseRowFile found. The box can
      // also be typed in, as a row whose file was not picked here has none.
      case kExtTarget: BeginChoice(row, column, m_extra[row].targets, TRUE); return;
      case kExtArgument: BeginChoice(row, column, {kArguments[0], kArguments[1]}, TRUE); return;
      case kExtFile: ChooseRowFile(row); return;
      case kExtPatchFile: ChoosePatchFile(row); return;
      case kExtSys:
      case kExtOldSys: break;
      default: m_cell.Begin(*this, kIdCellEdit, m_grid, row, column); return;
    }
  }
  // A Sys box turns.
  m_grid.SetItemText(row, column, m_grid.GetItemText(row, column) == kTicked ? L"" : kTicked);
}

void CDlgUpdateCompo::BeginChoice(int row, int column, const std::vector<CString>& choices, BOOL typed) {
  CRect cell;
  if (!m_grid.GetSubItemRect(row, column, LVIR_BOUNDS, cell)) return;
  // The cell's place is in the grid's coordinates, but the box is a child of the dialog, so it
  // goes by way of the screen.
  m_grid.ClientToScreen(&cell);
  ScreenToClient(&cell);
  // The last box is destroyed only now. EndChoice merely hides it, since it also runs inside the
  // box's own notifications, where the window is still in use.
  if (m_choice.GetSafeHwnd()) m_choice.DestroyWindow();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | (typed ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
  // The height covers the dropped list as well, not just the closed box.
  cell.bottom = cell.top + 160;
  if (!m_choice.Create(style, cell, this, kIdCellCombo)) return;
  m_choice.SetFont(m_grid.GetFont());
  for (const CString& c : choices) m_choice.AddString(c);
  const CString now = m_grid.GetItemText(row, column);
  const int at = m_choice.FindStringExact(-1, now);
  if (at != CB_ERR) m_choice.SetCurSel(at);
  else if (typed) m_choice.SetWindowText(now);
  // Set once the box is filled; until then EndChoice sees no open choice and ignores any
  // notification.
  m_choiceRow = row;
  m_choiceColumn = column;
  ::SetWindowPos(m_choice.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_choice.SetFocus();
}

void CDlgUpdateCompo::EndChoice(BOOL keep, BOOL fromList) {
  // Called freely from many places, so having no open choice is a normal case.
  if (m_choiceRow < 0 || !m_choice.GetSafeHwnd()) return;
  const int row = m_choiceRow, column = m_choiceColumn;
  // Cleared before the box is hidden: hiding takes the focus away, which calls EndChoice again
  // through OnComboKillFocus, and that call must find nothing left to do.
  m_choiceRow = m_choiceColumn = -1;
  // A choice just made is the list's entry (a typed box shows it only
  // afterwards); otherwise the box's text.
  CString text;
  const int at = m_choice.GetCurSel();
  if (fromList && at != CB_ERR) m_choice.GetLBText(at, text);
  else m_choice.GetWindowText(text);
  m_choice.ShowWindow(SW_HIDE);
  // The row may have gone while the box was open; the text is then dropped.
  if (!keep || row >= m_grid.GetItemCount()) return;
  m_grid.SetItemText(row, column, text);
  // A new target may belong to another section of the cabinet, with another version.
  if (!m_basic && column == kExtTarget) TargetChanged(row);
}

void CDlgUpdateCompo::OnComboSelected() { EndChoice(TRUE, TRUE); }

// Leaving the box keeps its text. After a choice from the list or an Escape the row is already
// cleared and this does nothing.
void CDlgUpdateCompo::OnComboKillFocus() { EndChoice(TRUE); }

void CDlgUpdateCompo::OnEditKillFocus() { m_cell.End(TRUE); }

void CDlgUpdateCompo::ChooseRowFile(int row) {
  const BOOL msiOnly = !m_basic && m_grid.GetItemText(row, kExtAction) == L"MSI";
  CString path = m_grid.GetItemText(row, FileNameColumn());
  if (!ChoosePath(L"Select component file",
                  msiOnly ? L"MSI File (*.msi)|*.msi||"
                          : L"Target File (*.msi;*.cab;*.dll;*.ocx;*.exe)|*.msi;*.cab;*.dll;*.ocx;*.exe||",
                  TRUE, path))
    return;
  // The picker starts with the cell's bare name; a result without a backslash names no folder, so
  // there is no file to look into and the row stays.
  if (path.Find(L'\\') < 0) return;
  m_grid.SetItemText(row, FileNameColumn(), FileNameOf(path));
  const CString ext = ExtensionOf(path);
  CString version, productCode;
  if (ext.CompareNoCase(L"dll") == 0 || ext.CompareNoCase(L"exe") == 0) version = NxdFileVersionText(path);
  else if (ext.CompareNoCase(L"msi") == 0) NxdReadPackageInfo(path, version, productCode);
  const BOOL versioned = ext.CompareNoCase(L"dll") == 0 || ext.CompareNoCase(L"exe") == 0 || ext.CompareNoCase(L"msi") == 0;
  if (m_basic) {
    // A cabinet or a control leaves the version cell of a basic row as it is.
    if (versioned) m_grid.SetItemText(row, kBasicVersion, version);
    return;
  }
  // What the row's former file offered is cleared first, so that TargetChanged cannot read a
  // version from the old cabinet.
  RowExtra& extra = m_extra[row];
  extra.targets.clear();
  extra.cabinet.Empty();
  if (ext.CompareNoCase(L"cab") == 0) {
    extra.targets = NxdCabinetClassIds(path);
    // The full path is kept here because the cell holds only the file name, and TargetChanged
    // needs the cabinet again. The version waits until a target is chosen.
    extra.cabinet = path;
  } else if (ext.CompareNoCase(L"ocx") == 0) {
    extra.targets = NxdControlClassIds(path);
  } else {
    // A package's product code is the target; a plain file keeps the one typed.
    if (!productCode.IsEmpty()) {
      extra.targets.push_back(productCode);
      m_grid.SetItemText(row, kExtTarget, productCode);
    }
    // Written even when empty, so the version of the former file does not stay beside the new
    // name.
    m_grid.SetItemText(row, kExtVersion, version);
  }
}

void CDlgUpdateCompo::ChoosePatchFile(int row) {
  CString path = m_grid.GetItemText(row, kExtPatch);
  if (!ChoosePath(L"Select component file", L"MSP File (*.msp)|*.msp||", TRUE, path)) return;
  // Only the file name goes into the cell; no version is read from a patch.
  if (path.Find(L'\\') >= 0) m_grid.SetItemText(row, kExtPatch, FileNameOf(path));
}

void CDlgUpdateCompo::TargetChanged(int row) {
  if (m_basic || row < 0 || row >= (int)m_extra.size()) return;
  const RowExtra& extra = m_extra[row];
  CString name = m_grid.GetItemText(row, kExtFileName);
  name.MakeLower();
  // The name may have been typed over since the cabinet was picked, so both are tested. Rows
  // loaded from a list file have no cabinet path and keep their version.
  if (name.Find(L".cab") < 0 || extra.cabinet.IsEmpty()) return;
  const CString version = NxdCabinetVersionFor(extra.cabinet, m_grid.GetItemText(row, kExtTarget));
  // A class id the cabinet does not know, or one without a version, leaves the cell as it is.
  if (!version.IsEmpty()) m_grid.SetItemText(row, kExtVersion, version);
}

// ---------------------------------------------------------------------------
// The user's questions and pickers

BOOL CDlgUpdateCompo::ChoosePath(LPCWSTR title, LPCWSTR filter, BOOL open, CString& path) {
  Qz_WString chosen;
  // The path passed in is the picker's start and stays unchanged when the user cancels.
  if (!GetFilePath(title, filter, path, chosen, open ? 1 : 0, 0)) return FALSE;
  path = chosen.GetString();
  return !path.IsEmpty();
}

BOOL CDlgUpdateCompo::ChooseFolder(LPCWSTR title, CString& folder) { return GetFolder(m_hWnd, title, folder) != 0; }

int CDlgUpdateCompo::Ask(LPCWSTR question, UINT buttons) {
  CString caption;
  GetWindowText(caption);
  return ::MessageBoxW(m_hWnd, question, caption, buttons | MB_ICONQUESTION);
}

void CDlgUpdateCompo::Tell(LPCWSTR text) {
  CString caption;
  GetWindowText(caption);
  ::MessageBoxW(m_hWnd, text, caption, MB_OK | MB_ICONWARNING);
}

BOOL CDlgUpdateCompo::PreTranslateMessage(MSG* msg) {
  // Enter and Escape would otherwise reach the dialog as OK and Cancel and close it in the middle
  // of an edit. Here Enter keeps the cell's text and Escape drops it.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    if (m_cell.IsEditing(msg->hwnd)) {
      m_cell.End(msg->wParam == VK_RETURN);
      m_grid.SetFocus();
      return TRUE;
    }
    // A box that can be typed in has an edit window of its own inside, which gets the key; hence
    // the test for a child.
    if (m_choiceRow >= 0 && (msg->hwnd == m_choice.GetSafeHwnd() || ::IsChild(m_choice.GetSafeHwnd(), msg->hwnd))) {
      EndChoice(msg->wParam == VK_RETURN);
      m_grid.SetFocus();
      return TRUE;
    }
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// OK

void CDlgUpdateCompo::OnOK() {
  // List reads the grid only, so text still in an open editor has to be put into its cell first.
  m_cell.End(TRUE);
  EndChoice(TRUE);
  CString path;
  GetDlgItemText(kIdPath, path);
  if (path.IsEmpty()) {
    // A cancelled file choice keeps the dialog and what was entered in it.
    if (!ChoosePath(L"Save component files", kListFilter, FALSE, path)) return;
    if (ExtensionOf(path).IsEmpty()) path += L".xml";
    SetDlgItemText(kIdPath, path);
  }
  const NxdComponentList list = List();
  struct Required {
    BOOL missing;
    UINT id;
    LPCWSTR text;
  } checks[] = {
      {SendDlgItemMessage(kIdDevice, CB_GETCURSEL) == CB_ERR, kIdDevice, L"Device is empty! Please select Device."},
      {list.header.target.IsEmpty(), kIdTarget, L"Target is empty! Please Enter Target."},
      {list.header.source.IsEmpty(), kIdSource, L"Source is empty! Please Enter Source."},
  };
  // Only the first missing field is reported, in the order device, target, source, and it gets the
  // focus. Nothing has been written by then.
  for (const Required& c : checks) {
    if (!c.missing) continue;
    Tell(c.text);
    GetDlgItem(c.id)->SetFocus();
    return;
  }
  CString error;
  // A failed write leaves the dialog open with everything entered, so that another path can be
  // tried.
  if (!list.Write(path, m_codePage, error)) {
    Tell(error);
    return;
  }
  // The mark is set when the list went to a file other than the one resolved at opening, or when
  // there was none; a difference in case alone does not count.
  if (m_resolved.IsEmpty() || m_resolved.CompareNoCase(path) != 0) {
    m_pathChanged = TRUE;
    m_resolved = path;
  }
  EndDialog(IDOK);
}

void CDlgUpdateCompo::OnDestroy() {
  // The editors' windows go before the base class finishes, so a later opening of the same object
  // starts without them.
  m_cell.Destroy();
  if (m_choice.GetSafeHwnd()) m_choice.DestroyWindow();
  CXTResizeDialog::OnDestroy();
}
