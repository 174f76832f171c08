/*
 * The dialog keeps the request in two lists, m_vars and m_datasets, and edits it through grids
 * that hold plain text copies. The Fill and Show methods copy from the lists to the grids, the
 * Store methods copy back, so an edit reaches the request when a Store method runs: on Execute, on
 * Save, and for the dataset grids also when another dataset is chosen. m_pCurrent is the dataset
 * the two dataset grids show and the one StoreDataset writes to, so it has to change together with
 * them. The window is built from a template in memory, and the controls of the tabs are added once
 * it exists.
 */
#include "NxdSvcParamDlg.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdDialogTemplate.h"
#include "NxdServiceParams.h"

namespace {

// The predefined atom that a dialog template takes for a button in place of a class name.
enum : WORD { kButtonClass = 0x0080 };

void AddButton(std::vector<WORD>& t, DWORD style, short x, short y, WORD id, const wchar_t* text) {
  nxddlg::AddItem(t, style | WS_TABSTOP, x, y, 50, 14, id, kButtonClass, text);
}

// Holds just the four buttons below the tabs, which stay visible on both pages; CreateControls
// makes the rest. The 4 passed to Begin equals the number of buttons added here, so keep the two
// in step.
std::vector<WORD> BuildTemplate() {
  std::vector<WORD> t;
  nxddlg::Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 320, 230, L"Execute Business Service",
                4);
  AddButton(t, BS_PUSHBUTTON, 7, 209, kSvcParamLoad, L"&Load");
  AddButton(t, BS_PUSHBUTTON, 61, 209, kSvcParamSave, L"&Save");
  AddButton(t, BS_DEFPUSHBUTTON, 209, 209, kSvcParamExecute, L"&Execute");
  AddButton(t, BS_PUSHBUTTON, 263, 209, IDCANCEL, L"&Cancel");
  return t;
}

// The order of the columns is the cell index used elsewhere: here 0 is the name and 1 the value,
// in the constants' grid 0 is the ID, 1 the type and 2 the value.
const grid_header_info_ kVarColumns[] = {{L"Name", QZGC_TEXT, QZGS_PLAIN, 80}, {L"Value", QZGC_TEXT, QZGS_PLAIN, 150}};
const grid_header_info_ kConstColumns[] = {
    {L"ID", QZGC_TEXT, QZGS_PLAIN, 100}, {L"Type", QZGC_TEXT, QZGS_CHOICE, 100}, {L"Value", QZGC_TEXT, QZGS_PLAIN, 150}};

// Deletes from the end, so no remaining row changes its index, and stops at the fixed header rows.
void ClearRows(QzGridWnd& grid) {
  while (grid.GetRowCount() > grid.GetFixedRowCount()) grid.DeleteRow(grid.GetRowCount() - 1);
}

// Turns a position and size in dialog units into a pixel rectangle: 7, 7, 306, 196 becomes the
// corners 7, 7 and 313, 203 before mapping. The mapping depends on the dialog's font, so the
// dialog window must exist already.
CRect DialogUnits(CWnd& dialog, int x, int y, int cx, int cy) {
  CRect r(x, y, x + cx, y + cy);
  ::MapDialogRect(dialog.m_hWnd, &r);
  return r;
}

}  // namespace

// There is no dialog resource to name, so the default base constructor is used and the parent is
// set by hand.
CDlgSvcParam::CDlgSvcParam(CWnd* parent) : CDialog() { m_pParentWnd = parent; }
CDlgSvcParam::~CDlgSvcParam() {}

INT_PTR CDlgSvcParam::DoModal() {
  // The template is a member because the base class is given a pointer to it and reads it when
  // DoModal creates the window.
  m_template = BuildTemplate();
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), m_pParentWnd);
  return CDialog::DoModal();
}

// The controls of both pages are children of the dialog, not of the tab control, so GetDlgItem
// finds them and their notifications arrive in OnCommand. WS_CLIPSIBLINGS keeps the tab control
// from painting over them. Windows created this way do not take the dialog's font by themselves,
// hence the SetFont calls.
void CDlgSvcParam::CreateControls() {
  m_tabs.CreateEx(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                  DialogUnits(*this, 7, 7, 306, 196), this, kSvcParamTabs);
  m_tabs.SetFont(GetFont());
  TCITEMW item{TCIF_TEXT};
  item.pszText = const_cast<LPWSTR>(L"Variables");
  m_tabs.SendMessage(TCM_INSERTITEMW, 0, (LPARAM)&item);
  item.pszText = const_cast<LPWSTR>(L"Dataset");
  m_tabs.SendMessage(TCM_INSERTITEMW, 1, (LPARAM)&item);
  // The buttons are created hidden, and ShowTab reveals those of the active page. m_buttons owns
  // the CWnd objects, which have to live as long as their windows.
  auto button = [&](UINT id, const wchar_t* text, CRect r) {
    std::unique_ptr<CWnd> b(new CWnd);
    b->CreateEx(0, L"Button", text, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, r, this, id);
    b->SetFont(GetFont());
    m_buttons.push_back(std::move(b));
  };
  // The Variables page.
  button(kSvcParamVarAdd, L"Add", DialogUnits(*this, 200, 26, 50, 14));
  button(kSvcParamVarDelete, L"Delete", DialogUnits(*this, 254, 26, 50, 14));
  m_varGrid.Create(DialogUnits(*this, 14, 44, 290, 152), this, kSvcParamVarGrid);
  m_varGrid.InitHeader(kVarColumns, 2);
  // The Dataset page.
  m_combo.Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, DialogUnits(*this, 14, 26, 130, 100),
                 this, kSvcParamDatasets);
  m_combo.SetFont(GetFont());
  m_constGrid.Create(DialogUnits(*this, 14, 44, 290, 56), this, kSvcParamConstGrid);
  m_constGrid.InitHeader(kConstColumns, 3);
  button(kSvcParamRowAdd, L"Add row", DialogUnits(*this, 146, 104, 50, 14));
  button(kSvcParamRowInsert, L"Insert row", DialogUnits(*this, 200, 104, 50, 14));
  button(kSvcParamRowDelete, L"Delete rows", DialogUnits(*this, 254, 104, 50, 14));
  m_rowGrid.Create(DialogUnits(*this, 14, 122, 290, 74), this, kSvcParamRowGrid);
  // This grid gets no InitHeader because its columns depend on the dataset shown; ShowDataset
  // inserts them. The one fixed row carries their headers.
  m_rowGrid.SetFixedRowCount(1);
}

// The order matters: the controls must exist before the pages are filled, and the layout must be
// read before there is anything to fill them with. A layout that cannot be read leaves the pages
// empty, and the user can still add variables or load a file.
BOOL CDlgSvcParam::OnInitDialog() {
  CDialog::OnInitDialog();
  CreateControls();
  NxdReadServiceLayout(m_strLayout, m_nCodePage, m_vars, m_datasets);
  FillVariables();
  FillDatasetPage();
  ShowTab(0);
  return TRUE;
}

// Answers 0, the Variables page, while there is no window yet.
int CDlgSvcParam::GetTab() const { return m_tabs.m_hWnd ? (int)m_tabs.SendMessage(TCM_GETCURSEL) : 0; }

void CDlgSvcParam::SetTab(int tab) {
  if (!m_tabs.m_hWnd) return;
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be switched here as well.
  m_tabs.SendMessage(TCM_SETCURSEL, tab);
  ShowTab(tab);
}

// Changes visibility only; the grids keep their contents, so unsaved edits survive a change of
// tab. A tab other than 0 or 1 hides both pages.
void CDlgSvcParam::ShowTab(int tab) {
  const int variables = tab == 0 ? SW_SHOW : SW_HIDE, dataset = tab == 1 ? SW_SHOW : SW_HIDE;
  for (UINT id : {kSvcParamVarAdd, kSvcParamVarDelete, kSvcParamVarGrid})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(variables);
  for (UINT id : {kSvcParamDatasets, kSvcParamConstGrid, kSvcParamRowAdd, kSvcParamRowInsert, kSvcParamRowDelete,
                  kSvcParamRowGrid})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(dataset);
}

BOOL CDlgSvcParam::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  if (hdr && hdr->idFrom == kSvcParamTabs && hdr->code == TCN_SELCHANGE) {
    ShowTab(GetTab());
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// The pages and the lists

void CDlgSvcParam::FillVariables() {
  ClearRows(m_varGrid);
  for (int i = 0; i < m_vars.Count(); ++i) {
    const int r = m_varGrid.RowAdd();
    m_varGrid.SetCellText(r, 0, m_vars.Id(i).GetString());
    m_varGrid.SetCellText(r, 1, m_vars.GetSafeItem(i).ToString().GetString());
  }
  m_varGrid.AutoSizeColumns();
  m_varGrid.Invalidate();
}

// The grid's rows become the variables: a row the user deleted goes too.
void CDlgSvcParam::StoreVariables() {
  // The variables are rebuilt from the cell texts, so each one comes back through AddStr as text,
  // whatever type it had before.
  Qz_VariableList read;
  for (int r = m_varGrid.GetFixedRowCount(); r < m_varGrid.GetRowCount(); ++r)
    read.AddStr(m_varGrid.GetCellText(r, 0), m_varGrid.GetCellText(r, 1));
  m_vars.Assign(read);
}

void CDlgSvcParam::FillDatasetPage() {
  m_combo.ResetContent();
  for (int i = 0; i < m_datasets.Count(); ++i) {
    Qz_Dataset* ds = m_datasets.GetItem(i);
    // A dataset without columns has nothing to edit and is not offered, but it stays in m_datasets
    // and so in the request.
    if (ds->GetColCount() == 0) continue;
    const int at = m_combo.AddString(ds->GetId().GetString());
    // The combo box sorts its entries, so a position in it says nothing about the position in
    // m_datasets. Each entry therefore carries its dataset's pointer, set at the place AddString
    // answers.
    m_combo.SetItemDataPtr(at, ds);
  }
  m_combo.SetCurSel(m_combo.GetCount() > 0 ? 0 : -1);
  // With fewer than two datasets there is nothing to choose.
  m_combo.EnableWindow(m_combo.GetCount() >= 2);
  ShowDataset(m_combo.GetCount() > 0 ? static_cast<Qz_Dataset*>(m_combo.GetItemDataPtr(0)) : nullptr);
}

// Drops what the grids hold, so edits worth keeping must go through StoreDataset first. Null
// leaves both grids empty and makes StoreDataset do nothing.
void CDlgSvcParam::ShowDataset(Qz_Dataset* dataset) {
  m_pCurrent = dataset;
  ClearRows(m_constGrid);
  ClearRows(m_rowGrid);
  m_rowGrid.DeleteAllColumns();
  m_rowGrid.SetFixedRowCount(1);
  if (!dataset) return;
  // The constant columns follow the normal ones in the column numbering: with 3 normal and 2
  // constant columns, the constants' Ids are at 3 and 4.
  const int normal = dataset->GetNormalColCount();
  for (int k = 0; k < dataset->GetConstCount(); ++k) {
    const Qz_Variant* v = dataset->GetConstValue(k);
    const int r = m_constGrid.RowAdd();
    m_constGrid.SetCellText(r, 0, dataset->GetColID(normal + k).GetString());
    m_constGrid.SetCellText(r, 1, v ? v->GetTypeString() : L"");
    m_constGrid.SetCellText(r, 2, v ? v->ToString().GetString() : L"");
  }
  for (int c = 0; c < normal; ++c) m_rowGrid.InsertColumn(dataset->GetColID(c).GetString(), 100, QZGC_TEXT, QZGS_PLAIN);
  // The header must be the exact column Id, because StoreDataset uses this text to find the column
  // to write.
  for (int c = 0; c < normal; ++c) m_rowGrid.SetHeaderText(c, dataset->GetColID(c).GetString());
  for (int row = 0; row < dataset->GetRowCount(); ++row) {
    const int r = m_rowGrid.RowAdd();
    for (int c = 0; c < normal; ++c) {
      Qz_Variant v;
      dataset->GetColumn(row, c, v);
      m_rowGrid.SetCellText(r, c, v.ToString().GetString());
    }
  }
  m_constGrid.Invalidate();
  m_rowGrid.Invalidate();
}

void CDlgSvcParam::StoreDataset() {
  if (!m_pCurrent) return;
  // The "Type" cell of a constant is not applied: the value keeps its type.
  for (int r = m_constGrid.GetFixedRowCount(); r < m_constGrid.GetRowCount(); ++r)
    m_pCurrent->AddConstColumn(m_constGrid.GetCellText(r, 0), Qz_Variant((LPCWSTR)m_constGrid.GetCellText(r, 2)));
  // The rows are written anew from the grid instead of being compared, which covers added,
  // inserted and deleted rows alike.
  m_pCurrent->DeleteAllRows();
  for (int r = m_rowGrid.GetFixedRowCount(); r < m_rowGrid.GetRowCount(); ++r) {
    const int row = m_pCurrent->AppendRow();
    for (int c = 0; c < m_rowGrid.GetColumnCount(); ++c)
      m_pCurrent->SetColumn(row, (LPCWSTR)m_rowGrid.GetHeaderText(c), (LPCWSTR)m_rowGrid.GetCellText(r, c));
  }
}

void CDlgSvcParam::AddRow(QzGridWnd& grid, int insertAt) {
  // An index inside the fixed rows, or -1, means append. With one fixed row, -1 and 0 append,
  // while 1 inserts at the first data row.
  const int r = insertAt >= grid.GetFixedRowCount() ? grid.InsertRow(insertAt) : grid.RowAdd();
  if (r < 0) return;
  grid.EnsureVisible(r, 0);
  grid.SetFocusCell(r, 0);
  grid.SetFocus();
  grid.EditCell(r, 0);
}

void CDlgSvcParam::DeleteFocusedRow(QzGridWnd& grid) {
  const int row = grid.GetFocusCell().row;
  // The header and a missing focus are not deletable rows.
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return;
  grid.DeleteRow(row);
  // The focus stays at the same index, now the following row, or moves up when the last row went.
  // With rows 1 to 3, deleting 2 keeps the focus at 2, and deleting 3 moves it to 2.
  const int last = grid.GetRowCount() - 1;
  if (last >= grid.GetFixedRowCount()) grid.SetFocusCell(std::min(row, last), 0);
  grid.Invalidate();
}

// ---------------------------------------------------------------------------
// Files and buttons

CString CDlgSvcParam::ChooseFile(BOOL save) {
  const int tab = GetTab();
  // A chooser that was set replaces the system dialogs entirely.
  if (m_choose) return m_choose(save, tab);
  // Must start as an empty string, since the system dialog reads the buffer as the initial file
  // name.
  wchar_t path[MAX_PATH] = L"";
  OPENFILENAMEW ofn{sizeof ofn};
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = tab == 0 ? L"Variable Files (*.var)\0*.var\0\0" : L"Dataset Files (*.dts)\0*.dts\0\0";
  ofn.lpstrTitle = tab == 0 ? L"Variable Files" : L"Dataset Files";
  ofn.lpstrDefExt = tab == 0 ? L"var" : L"dts";
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = m_strFolder.IsEmpty() ? nullptr : m_strFolder.GetString();
  ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST;
  // Cancelling and a failing dialog both give an empty path, which Load and Save take as nothing
  // to do.
  return (save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn)) ? CString(path) : CString();
}

void CDlgSvcParam::TellNotRead() {
  ::MessageBoxW(m_hWnd, L"The file could not be read.", L"Execute Business Service", MB_OK | MB_ICONWARNING);
}

// The active tab decides what is read. When the file cannot be read, the lists and grids stay as
// they were.
void CDlgSvcParam::Load() {
  const CString path = ChooseFile(FALSE);
  if (path.IsEmpty()) return;
  if (GetTab() == 0) {
    if (NxdLoadVariableFile(path, m_vars)) FillVariables();
    else TellNotRead();
    return;
  }
  Qz_Buffer bytes;
  // Owned here until Attach hands it to the list, so the failure path has to delete it.
  auto* loaded = new Qz_Dataset;
  if (Qz_File::ReadFile(path, bytes) <= 0 || loaded->LoadDataXml(bytes) < 0) {
    delete loaded;
    TellNotRead();
    return;
  }
  // A loaded dataset replaces the whole list. The pointer is cleared first so that it does not
  // refer to a dataset that RemoveAll takes away, and FillDatasetPage then sets it to the new one.
  m_pCurrent = nullptr;
  m_datasets.RemoveAll();
  m_datasets.Attach(loaded);
  FillDatasetPage();
}

void CDlgSvcParam::Save() {
  // Both pages are stored whichever tab is active, and before the file is chosen, so the edits are
  // in the lists even when the user cancels the file dialog.
  StoreDataset();
  StoreVariables();
  const CString path = ChooseFile(TRUE);
  if (path.IsEmpty()) return;
  int written = 0;
  if (GetTab() == 0) {
    written = NxdSaveVariableFile(path, m_vars, m_nCodePage);
  } else if (m_pCurrent) {
    Qz_Buffer bytes;
    // The file is not touched when the dataset fails to produce its XML.
    written = m_pCurrent->SaveDataXml(bytes, 1, 1, 1, 0) >= 0 && Qz_File::WriteFile(path, bytes) >= 0;
  }
  if (!written) ::MessageBoxW(m_hWnd, L"The file could not be written.", L"Execute Business Service", MB_OK | MB_ICONWARNING);
}

BOOL CDlgSvcParam::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kSvcParamDatasets && code == CBN_SELCHANGE) {
    // The edits must be stored while m_pCurrent still names the dataset being left; ShowDataset
    // then switches it and refills the grids.
    StoreDataset();
    const int sel = m_combo.GetCurSel();
    if (sel >= 0) ShowDataset(static_cast<Qz_Dataset*>(m_combo.GetItemDataPtr(sel)));
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kSvcParamLoad: Load(); return TRUE;
    case kSvcParamSave: Save(); return TRUE;
    // The caller reads the lists after the dialog has closed, when the grids are gone, so both are
    // stored before EndDialog. Cancel goes to the base class and does not store the grids.
    case kSvcParamExecute:
      StoreDataset();
      StoreVariables();
      EndDialog(IDOK);
      return TRUE;
    case kSvcParamVarAdd: AddRow(m_varGrid, -1); return TRUE;
    case kSvcParamVarDelete: DeleteFocusedRow(m_varGrid); return TRUE;
    case kSvcParamRowAdd: AddRow(m_rowGrid, -1); return TRUE;
    // Inserts at the focused row; without a focused data row, AddRow appends instead.
    case kSvcParamRowInsert: AddRow(m_rowGrid, m_rowGrid.GetFocusCell().row); return TRUE;
    case kSvcParamRowDelete: DeleteFocusedRow(m_rowGrid); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}
