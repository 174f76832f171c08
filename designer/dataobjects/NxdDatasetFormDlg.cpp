// The dataset editor window.
#include "NxdDatasetFormDlg.h"

#include "NxdCrosstabDlg.h"
#include "NxdDatasetPopup.h"
#include "NxdXPathMapDlg.h"

#include <algorithm>

#include "NxdClipboardText.h"
#include "NxdEditRouting.h"

namespace {

// Posted, not sent, so that OnRefresh rebuilds the tables after the current message is done;
// rebuilding them at once would pull the rows from under a grid that is still closing its cell
// editor.
const UINT kRefreshMessage = WM_APP + 0x53;
const int kListWidth = 200;
const int kButtonHeight = 22;
const int kGap = 4;

struct ButtonDef {
  UINT id;
  const wchar_t* text;
};
const ButtonDef kListButtons[] = {{kDsImport, L"Import"}, {kDsExport, L"Export"}, {kDsAdd, L"Add"},
                                   {kDsDelete, L"Delete"},  {kDsViewSource, L"Source"}};
const ButtonDef kConstButtons[] = {{kDsConstAdd, L"Add Const"}, {kDsConstDelete, L"Delete Const"}};
const ButtonDef kColumnButtons[] = {
    {kDsColumnEditXPath, L"Edit XPath"}, {kDsColumnAdd, L"Add Column"}, {kDsColumnInsert, L"Insert Column"}, {kDsColumnDelete, L"Delete Column"}};
const ButtonDef kRowButtons[] = {{kDsRowAdd, L"Add Row"}, {kDsRowInsert, L"Insert Row"}, {kDsRowDelete, L"Delete Row"}};

// The headers stand in the order of the kConstCell indexes, because ShowConstants writes cell
// number n of a row into grid column n.
const grid_header_info_ kConstColumns[] = {
    {L"ID", QZGC_TEXT, QZGS_PLAIN, 100}, {L"Type", QZGC_TEXT, QZGS_CHOICE, 100}, {L"Value", QZGC_TEXT, QZGS_PLAIN, 150}};
// The same order rule holds for the kColCell indexes. BindCol starts with width 0 and is opened by
// ShowColumns for group datasets, which hides MapValue in turn; a hidden column keeps its place,
// so the cell numbers hold in both cases.
const grid_header_info_ kColumnColumns[] = {
    {L"ID", QZGC_TEXT, QZGS_PLAIN, 100},   {L"BindCol", QZGC_TEXT, QZGS_CHOICE, 0},
    {L"Type", QZGC_TEXT, QZGS_CHOICE, 80}, {L"Size", QZGC_TEXT, QZGS_PLAIN, 60},
    {L"Sum", QZGC_TEXT, QZGS_CHOICE, 80},  {L"Sum-Text", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"MapValue", QZGC_TEXT, QZGS_PLAIN, 100}};

template <class T, int N>
int Count(const T (&)[N]) {
  return N;
}

void DeleteDataRows(QzGridWnd& grid) {
  while (grid.GetRowCount() > grid.GetFixedRowCount()) grid.DeleteRow(grid.GetRowCount() - 1);
}

}  // namespace

HWND CDatasetGrid::GetHwnd() const {
  // The cell window takes the keyboard focus.
  CWnd* cells = GetCellWnd();
  return cells ? cells->m_hWnd : m_hWnd;
}

void CDatasetGrid::OnSetFocusGrid() {
  QzGridWnd::OnSetFocusGrid();
  if (onFocus) onFocus(this);
}

BEGIN_MESSAGE_MAP(CDatasetFormDlg, CWnd)
ON_WM_SIZE()
ON_MESSAGE(kRefreshMessage, &CDatasetFormDlg::OnRefresh)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDatasetFormDlg::CDatasetFormDlg() {}
CDatasetFormDlg::~CDatasetFormDlg() {}

// The children come before the model and the model before ShowAll, since the show methods return
// at once when either is lacking. The owner is kept as a plain pointer and used by later commands,
// so it has to outlive this window.
BOOL CDatasetFormDlg::CreateEditor(CWnd* parent, INxdDatasetOwner* owner) {
  m_pOwner = owner;
  LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, L"", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 400, 300), parent, 0))
    return FALSE;
  CreateChildren();
  m_model.reset(new NxdDatasetModel(owner));
  ShowAll();
  return TRUE;
}

void CDatasetFormDlg::CreateChildren() {
  // LVS_SHAREIMAGELISTS leaves the image list to whoever supplied it: the control does not destroy
  // it when it goes. LVS_LIST is only the first view; ApplyListOptions sets the chosen one.
  m_list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                  CRect(0, 0, 10, 10), this, kDsList);
  // m_children owns the window objects. They are reached later through GetDlgItem, so each id has
  // to be unique among the children.
  auto addButtons = [&](const ButtonDef* defs, int n) {
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<CWnd> b(new CWnd);
      b->CreateEx(0, L"Button", defs[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 10, 10),
                  this, defs[i].id);
      b->SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
      m_children.push_back(std::move(b));
    }
  };
  auto addLabel = [&](const wchar_t* text, UINT id) {
    std::unique_ptr<CWnd> l(new CWnd);
    l->CreateEx(0, L"Static", text, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, id);
    l->SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    m_children.push_back(std::move(l));
  };
  addButtons(kListButtons, Count(kListButtons));
  addLabel(L"Const:", kDsConstLabel);
  addButtons(kConstButtons, Count(kConstButtons));
  addLabel(L"Columns:", kDsColumnLabel);
  addButtons(kColumnButtons, Count(kColumnButtons));
  addLabel(L"Rows:  ", kDsRowLabel);
  addButtons(kRowButtons, Count(kRowButtons));
  m_constGrid.Create(CRect(0, 0, 10, 10), this, kDsConstGrid);
  m_constGrid.InitHeader(kConstColumns, Count(kConstColumns));
  m_columnGrid.Create(CRect(0, 0, 10, 10), this, kDsColumnGrid);
  m_columnGrid.InitHeader(kColumnColumns, Count(kColumnColumns));
  m_rowGrid.Create(CRect(0, 0, 10, 10), this, kDsRowGrid);
  // The one fixed row holds the headers. OnEndEdit relies on there being exactly one when it turns
  // a grid row into a data row.
  m_rowGrid.SetFixedRowCount(1);
  // The main frame's Edit commands come here while a grid has the focus.
  for (CDatasetGrid* grid : {&m_constGrid, &m_columnGrid, &m_rowGrid}) {
    // m_onGridFocus is read when the focus arrives, not now, so it may be set after the window is
    // created.
    grid->onFocus = [this](CDatasetGrid* g) {
      if (m_onGridFocus) m_onGridFocus(g);
    };
    NxdMarkFocusClass(grid->m_hWnd, kFocusDataGrid);
    if (CWnd* cells = grid->GetCellWnd()) NxdMarkFocusClass(cells->m_hWnd, kFocusDataGrid);
  }
}

// ---------------------------------------------------------------------------
// Layout

void CDatasetFormDlg::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CDatasetFormDlg::Layout(int cx, int cy) {
  // A size can arrive while the window is being created, before it has any children.
  if (!m_list.m_hWnd) return;
  // At a client width of 900 the list gets 200 and its five buttons stand 40 apart; at 300 the
  // list gets a third, 100, and the buttons stand 20 apart.
  const int listWidth = std::min(kListWidth, cx / 3);
  m_list.MoveWindow(0, 0, listWidth, std::max(0, cy - kButtonHeight - kGap));
  const int bw = std::max(10, listWidth / Count(kListButtons));
  for (int i = 0; i < Count(kListButtons); ++i)
    if (CWnd* b = GetDlgItem(kListButtons[i].id)) b->MoveWindow(i * bw, cy - kButtonHeight, bw - 2, kButtonHeight);
  const int left = listWidth + kGap, width = std::max(10, cx - left);
  // Three panes of equal height. With a height of 600 each has 200: the buttons take the top 22,
  // the grid starts at 24 and is 174 high, which leaves 2 before the next pane. The lower limit of
  // 10 keeps the grid's height positive in a very small window.
  const int paneHeight = cy / 3;
  struct Pane {
    UINT label;
    const ButtonDef* buttons;
    int count;
    QzGridWnd* grid;
  } panes[] = {{kDsConstLabel, kConstButtons, Count(kConstButtons), &m_constGrid},
               {kDsColumnLabel, kColumnButtons, Count(kColumnButtons), &m_columnGrid},
               {kDsRowLabel, kRowButtons, Count(kRowButtons), &m_rowGrid}};
  for (int p = 0; p < 3; ++p) {
    const int top = p * paneHeight;
    if (CWnd* l = GetDlgItem(panes[p].label)) l->MoveWindow(left, top + 4, 70, kButtonHeight - 4);
    int x = left + width;
    for (int i = panes[p].count - 1; i >= 0; --i) {
      x -= 90;
      if (CWnd* b = GetDlgItem(panes[p].buttons[i].id)) b->MoveWindow(x, top, 88, kButtonHeight);
    }
    panes[p].grid->MoveWindow(left, top + kButtonHeight + 2, width, std::max(10, paneHeight - kButtonHeight - 4));
  }
}

// ---------------------------------------------------------------------------
// Showing the model

void CDatasetFormDlg::ShowAll() {
  ShowList();
  ShowGrids();
  if (m_onShown) m_onShown();
}

void CDatasetFormDlg::ShowList() {
  if (!m_list.m_hWnd || !m_model) return;
  // Filling the list raises LVN_ITEMCHANGED just as a click does. The flag makes OnNotify ignore
  // those notices; otherwise OnListChanged would write the states of a half-filled list back into
  // the model and redraw the tables for each selected item.
  m_bShowing = TRUE;
  m_list.DeleteAllItems();
  for (int i = 0; i < m_model->GetDatasetCount(); ++i) {
    // The item is placed at the index the dataset has in the model; OnListChanged depends on the
    // two being equal.
    m_list.InsertItem(i, m_model->GetEntry(i)->Name, m_hImages ? m_nImage : -1);
    if (m_model->IsSelected(i)) m_list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  m_bShowing = FALSE;
}

void CDatasetFormDlg::ShowGrids() {
  if (!m_model || !m_constGrid.m_hWnd) return;
  ShowConstants();
  ShowColumns();
  ShowRows();
  EnableButtons();
}

void CDatasetFormDlg::ShowConstants() {
  DeleteDataRows(m_constGrid);
  const BOOL readOnly = !m_model->CanTryEdit();
  for (const NxdConstRow& c : m_model->Constants()) {
    const int r = m_constGrid.RowAdd();
    for (int k = 0; k < NxdConstTypeCount(); ++k) m_constGrid.AddComboString(r, kConstCellType, NxdConstTypeName(k));
    for (int cell = 0; cell < kConstCellCount; ++cell) {
      m_constGrid.SetCellText(r, cell, c.cells[cell]);
      m_constGrid.SetCellReadOnly(r, cell, readOnly);
    }
  }
  m_constGrid.Invalidate();
}

void CDatasetFormDlg::ShowColumns() {
  DeleteDataRows(m_columnGrid);
  const int group = m_model->IsGroupDataset();
  m_columnGrid.SetColumnWidth(kColCellBindCol, group ? 100 : 0);
  m_columnGrid.SetColumnWidth(kColCellMapValue, group ? 0 : 100);
  const BOOL readOnly = !m_model->CanTryEdit();
  const std::vector<Qz_WString> bindChoices = m_model->BindColumnChoices();
  for (const NxdColumnRow& c : m_model->Columns()) {
    const int r = m_columnGrid.RowAdd();
    for (const Qz_WString& id : bindChoices) m_columnGrid.AddComboString(r, kColCellBindCol, id);
    for (int k = 0; k < NxdColumnTypeCount(); ++k) m_columnGrid.AddComboString(r, kColCellType, NxdColumnTypeName(k));
    for (int k = 0; k < NxdSumChoiceCount(group); ++k) m_columnGrid.AddComboString(r, kColCellSum, NxdSumChoice(group, k));
    for (int cell = 0; cell < kColCellCount; ++cell) {
      m_columnGrid.SetCellText(r, cell, c.cells[cell]);
      BOOL cellReadOnly = readOnly;
      // In a group dataset only ID, BindCol and Sum can be edited, and Sum-Text only while Sum
      // reads "Text". A change of Sum therefore opens or closes the Sum-Text cell once the tables
      // are shown again.
      if (group && !readOnly)
        cellReadOnly = !(cell == kColCellId || cell == kColCellBindCol || cell == kColCellSum ||
                         (cell == kColCellSumText && c.cells[kColCellSum].CompareNoCase(L"Text") == 0));
      m_columnGrid.SetCellReadOnly(r, cell, cellReadOnly);
    }
  }
  m_columnGrid.Invalidate();
}

void CDatasetFormDlg::ShowRows() {
  // The columns differ from one dataset to the next, so they are rebuilt as well, not just the
  // data rows as in the other two tables. The fixed row is set up again before the header texts go
  // into it.
  m_rowGrid.DeleteAllColumns();
  m_rowGrid.DeleteAllRows();
  m_rowGrid.SetFixedRowCount(1);
  const std::vector<Qz_WString> headers = m_model->RowHeaders();
  for (const Qz_WString& h : headers) m_rowGrid.InsertColumn(h, 100, QZGC_TEXT, QZGS_PLAIN);
  for (int c = 0; c < (int)headers.size(); ++c) m_rowGrid.SetHeaderText(c, headers[c]);
  if (headers.empty()) {
    m_rowGrid.Invalidate();
    return;
  }
  const BOOL readOnly = !m_model->CanTryEdit() || m_model->IsGroupDataset();
  for (const auto& cells : m_model->Rows()) {
    const int r = m_rowGrid.RowAdd();
    for (int c = 0; c < (int)cells.size() && c < (int)headers.size(); ++c) {
      m_rowGrid.SetCellText(r, c, cells[c]);
      m_rowGrid.SetCellReadOnly(r, c, readOnly);
    }
  }
  m_rowGrid.Invalidate();
}

void CDatasetFormDlg::EnableButtons() {
  // Under source control with check-out on edit a read-only page keeps its
  // buttons: an edit checks the form out first.
  const BOOL edit = m_model->CanTryEdit();
  const BOOL writable = !m_model->IsReadOnly() || (m_pOwner && m_pOwner->IsCheckOutOnEdit());
  for (UINT id : {kDsImport, kDsAdd, kDsDelete})
    if (CWnd* b = GetDlgItem(id)) b->EnableWindow(writable);
  if (CWnd* b = GetDlgItem(kDsViewSource)) b->EnableWindow(m_onViewSource && m_model->GetSelectedCount() > 0);
  for (UINT id : {kDsConstAdd, kDsConstDelete, kDsColumnEditXPath, kDsColumnAdd, kDsColumnInsert, kDsColumnDelete})
    if (CWnd* b = GetDlgItem(id)) b->EnableWindow(edit);
  // Comes down to: editable, without a data object and not a group dataset. ShowRows makes the
  // cells of a group dataset read-only to match.
  const BOOL rows = edit && !(m_model->HasDataObject() && !m_model->IsGroupDataset()) && !m_model->IsGroupDataset();
  for (UINT id : {kDsRowAdd, kDsRowInsert, kDsRowDelete})
    if (CWnd* b = GetDlgItem(id)) b->EnableWindow(rows);
}

LRESULT CDatasetFormDlg::OnRefresh(WPARAM, LPARAM) {
  ShowAll();
  return 0;
}

// ---------------------------------------------------------------------------
// The owner's calls

void CDatasetFormDlg::ReloadDatasets() {
  if (!m_model) return;
  // The undo steps belong to the list that has just been replaced, so they go with it. The first
  // dataset is selected so that the tables have something to show; in an empty list nothing is
  // selected.
  m_model->ReloadList();
  m_model->ClearUndo();
  if (m_model->GetDatasetCount() > 0) m_model->SelectOnly(0);
  ApplyListOptions();
  ShowAll();
}

// Applies the stored view and order, but sorts only the model; the control still shows the old
// order until the caller runs ShowAll, as ReloadDatasets and OnCommand do.
void CDatasetFormDlg::ApplyListOptions() {
  if (!m_list.m_hWnd || !m_model) return;
  if (m_hImages) {
    ::SendMessageW(m_list.m_hWnd, LVM_SETIMAGELIST, LVSIL_NORMAL, (LPARAM)m_hImages);
    ::SendMessageW(m_list.m_hWnd, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)m_hImages);
  }
  if (m_bBigIcons)
    ViewBigIcon();
  else
    ViewSmallIcon();
  if (m_bByOrder)
    m_model->SortByOrder();
  else
    m_model->SortByName();
}

void CDatasetFormDlg::ViewSource() {
  if (!m_model || !m_onViewSource) return;
  for (int i = 0; i < m_model->GetDatasetCount(); ++i)
    if (m_model->IsSelected(i)) {
      m_onViewSource(m_model->GetEntry(i)->Name);
      return;
    }
}

void CDatasetFormDlg::SelectDataset(const wchar_t* name) {
  if (m_model && m_model->SelectDataset(name)) ShowAll();
}

void CDatasetFormDlg::SetEditorReadOnly(BOOL readOnly) {
  if (!m_model) return;
  m_model->SetReadOnly(readOnly);
  ShowGrids();
}

void CDatasetFormDlg::SetEditorReadOnlyLater(BOOL readOnly) {
  // The model is switched at once, so edits made from now on meet the new state, while the display
  // waits for the posted message.
  if (!m_model) return;
  m_model->SetReadOnly(readOnly);
  PostMessage(kRefreshMessage);
}

void CDatasetFormDlg::EndGridEditing() {
  // Run before a dialog or editor opens on the current dataset, so that no cell stays open over
  // data which its answer may change.
  for (QzGridWnd* grid : {&m_constGrid, &m_columnGrid, &m_rowGrid})
    if (grid->m_hWnd && grid->IsEditing()) grid->EndEditing(TRUE);
}

int CDatasetFormDlg::ValidateColumnIds(Qz_WString& message) {
  if (!m_model) return 1;
  const int ok = m_model->ValidateColumnIds(message);
  if (!ok) {
    ShowAll();
    if (m_columnGrid.m_hWnd) m_columnGrid.SetFocus();
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Input

std::vector<int> CDatasetFormDlg::SelectedRows(QzGridWnd& grid) const {
  // Answers data rows, counted without the fixed ones: grid row 3 under one header row is 2. Each
  // row appears once, in ascending order, however many of its cells are selected. With no
  // selection the focus row stands in; if that is a header row or there is none, the answer is
  // empty.
  std::vector<int> rows;
  const int fixed = grid.GetFixedRowCount();
  for (int r = fixed; r < grid.GetRowCount(); ++r)
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      if (grid.IsCellSelected(r, c)) {
        rows.push_back(r - fixed);
        break;
      }
  if (rows.empty()) {
    const QzCellPos focus = grid.GetFocusCell();
    if (focus.row >= fixed) rows.push_back(focus.row - fixed);
  }
  return rows;
}

// Tells where an insertion goes: the focus row, else the top of the selection, else 0. Header rows
// do not count, so the answer is not negative.
int CDatasetFormDlg::FocusRow(QzGridWnd& grid) const {
  const QzCellPos focus = grid.GetFocusCell();
  if (focus.row >= grid.GetFixedRowCount()) return focus.row - grid.GetFixedRowCount();
  const QzCellRange sel = grid.GetSelectedRange();
  if (sel.IsValid() && sel.minRow >= grid.GetFixedRowCount()) return sel.minRow - grid.GetFixedRowCount();
  return 0;
}

// Answers 0 for the list, 1 for the constants, 2 for the columns, 3 for the rows and -1 for
// anything else; the edit commands switch on these numbers. IsChild is needed because the focus
// usually sits in a window inside the grid, not in the grid itself.
int CDatasetFormDlg::FocusedPart() const {
  HWND focus = ::GetFocus();
  if (!focus) return -1;
  if (focus == m_list.m_hWnd) return 0;
  const QzGridWnd* grids[] = {&m_constGrid, &m_columnGrid, &m_rowGrid};
  for (int i = 0; i < 3; ++i)
    if (grids[i]->m_hWnd && (focus == grids[i]->m_hWnd || ::IsChild(grids[i]->m_hWnd, focus))) return i + 1;
  return -1;
}

// Cases that end in break share the ShowAll at the bottom; those that return have shown their
// result themselves or have nothing to show. Menu commands pass the first test as well, since
// their high word is 0 like BN_CLICKED.
BOOL CDatasetFormDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!m_model || HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kDsImport: ImportDatasets(); break;
    case kDsExport: ExportDatasets(); break;
    case kDsAdd:
      if (m_model->AddNewDataset()) {
        // The new dataset has to be sorted in before the list is shown.
        ApplyListOptions();
        ShowAll();
        m_list.SetFocus();
      }
      return TRUE;
    case kDsViewSource: ViewSource(); return TRUE;
    case kDsDelete: m_model->DeleteSelectedDatasets(1); break;
    case kDsConstAdd: m_model->AddConstant(); break;
    case kDsConstDelete: m_model->DeleteConstants(SelectedRows(m_constGrid)); break;
    case kDsColumnEditXPath:
      // The map editor on the current dataset, once the page may be edited.
      if (m_model->CanTryEdit() && m_model->EnsureWritable()) EditXPathMap();
      return TRUE;
    case kDsColumnAdd: m_model->AddColumn(); break;
    case kDsColumnInsert:
      m_model->InsertColumn(m_model->Columns().empty() ? 0 : FocusRow(m_columnGrid));
      break;
    case kDsColumnDelete: m_model->DeleteColumns(SelectedRows(m_columnGrid)); break;
    case kDsRowAdd: m_model->AddRow(); break;
    case kDsRowInsert: m_model->InsertRow(m_model->Rows().empty() ? 0 : FocusRow(m_rowGrid)); break;
    case kDsRowDelete: m_model->DeleteRows(SelectedRows(m_rowGrid)); break;
    default: return CWnd::OnCommand(wParam, lParam);
  }
  ShowAll();
  return TRUE;
}

BOOL CDatasetFormDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* hdr = (const NMHDR*)lParam;
  if (hdr->idFrom == kDsList && hdr->code == NM_SETFOCUS) {
    if (m_onListFocus) m_onListFocus(m_list.m_hWnd);
    return FALSE;
  }
  if (hdr->idFrom == kDsList && hdr->code == LVN_ITEMCHANGED) {
    const NMLISTVIEW* lv = (const NMLISTVIEW*)lParam;
    // The notice also comes when only the focus moves. Just a flipped selection bit counts, which
    // the exclusive or finds: going from 0 to selected differs, gaining the focus while selected
    // does not.
    if (!m_bShowing && (lv->uChanged & LVIF_STATE) && ((lv->uOldState ^ lv->uNewState) & LVIS_SELECTED)) OnListChanged();
    *result = 0;
    return TRUE;
  }
  if ((hdr->idFrom == kDsConstGrid || hdr->idFrom == kDsColumnGrid || hdr->idFrom == kDsRowGrid) &&
      hdr->code == (UINT)QZGN_ENDEDIT) {
    const NM_GRIDDISPINFO* info = (const NM_GRIDDISPINFO*)lParam;
    OnEndEdit((UINT)hdr->idFrom, info->gv.iRow, info->gv.iColumn, info->pszText);
    *result = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CDatasetFormDlg::OnListChanged() {
  // Copies the whole selection, not just the item that changed. ShowList is not called afterwards:
  // it would empty and refill the list in the middle of the user's click.
  for (int i = 0; i < m_model->GetDatasetCount() && i < m_list.GetItemCount(); ++i)
    m_model->SetSelected(i, (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0);
  ShowGrids();
  if (m_onShown) m_onShown();
}

// Grid row 1 is data row 0. The answers of the edit calls are not looked at, as the refresh reads
// the model in each case.
void CDatasetFormDlg::OnEndEdit(UINT gridId, int row, int col, const wchar_t* text) {
  // The tables are shown again once the grid has closed its editor: the
  // model's answer (a refused id comes back) replaces what was typed.
  const int dataRow = row - 1;
  if (gridId == kDsConstGrid)
    m_model->EditConstCell(dataRow, col, text);
  else if (gridId == kDsColumnGrid)
    m_model->EditColumnCell(dataRow, col, text);
  else
    m_model->EditRowCell(dataRow, col, text);
  PostMessage(kRefreshMessage);
}

BOOL CDatasetFormDlg::PreTranslateMessage(MSG* msg) {
  // Ctrl with Page Up or Page Down turns to the previous or next page, before a focused grid can
  // use the keys itself. Without a callback they go on to the grid.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT) &&
      (::GetKeyState(VK_CONTROL) & 0x8000) && m_showNeighbourPage) {
    m_showNeighbourPage(msg->wParam == VK_PRIOR ? -1 : 1);
    return TRUE;
  }
  // Enter and Escape close nothing here.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
      !m_constGrid.IsEditing() && !m_columnGrid.IsEditing() && !m_rowGrid.IsEditing())
    return TRUE;
  // Enter and Escape get this far only while a cell is being edited, where the cell editor needs
  // them.
  return CWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// Files

void CDatasetFormDlg::ExportDatasets() {
  if (!m_model || !m_pOwner) return;
  Qz_WString folder, name;
  m_pOwner->GetExportPlace(folder, name);
  CFileDialog dlg(FALSE, L"dts", name.IsEmpty() ? nullptr : name.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  L"Dataset Files (*.dts)|*.dts|All Files (*.*)|*.*||", this);
  dlg.m_ofn.lpstrTitle = L"Export Dataset";
  // m_ofn keeps only the pointer, so folder has to live until DoModal has returned.
  if (!folder.IsEmpty()) dlg.m_ofn.lpstrInitialDir = folder.GetString();
  if (dlg.DoModal() != IDOK) return;
  if (!ExportTo(dlg.GetPathName())) {
    CString text;
    text.Format(L"The file %s was not written.", (LPCWSTR)dlg.GetPathName());
    MessageBox(text, L"Export Dataset", MB_OK | MB_ICONWARNING);
  }
}

void CDatasetFormDlg::ImportDatasets() {
  CFileDialog dlg(TRUE, L"dts", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  L"Dataset Files (*.dts)|*.dts|All Files (*.*)|*.*||", this);
  dlg.m_ofn.lpstrTitle = L"Import Dataset";
  if (dlg.DoModal() != IDOK) return;
  ImportFrom(dlg.GetPathName());
}

int CDatasetFormDlg::ExportTo(const wchar_t* path) { return m_model ? m_model->ExportDatasets(path) : 0; }

int CDatasetFormDlg::ImportFrom(const wchar_t* path) {
  if (!m_model) return 0;
  const int rc = m_model->ImportDatasets(path);
  ShowAll();
  return rc;
}

// ---------------------------------------------------------------------------
// Edit commands

int CDatasetFormDlg::PutOnClipboard(const wchar_t* format, const Qz_WString& text) {
  return NxdPutClipboardText(m_hWnd, format, text);
}

void CDatasetFormDlg::Copy() { CopySelection(); }

// Answers what the clipboard call answered, which Cut relies on before it deletes. For the
// datasets nothing is put on the clipboard if no XML could be built.
int CDatasetFormDlg::CopySelection() {
  if (!m_model) return 0;
  switch (FocusedPart()) {
    case 0: {
      Qz_WString text;
      return m_model->BuildDatasetsXml(text) && PutOnClipboard(NXD_CLIP_DATASET, text);
    }
    case 1: return PutOnClipboard(NXD_CLIP_CONST, m_model->CopyConstants(SelectedRows(m_constGrid)));
    case 2: return PutOnClipboard(NXD_CLIP_COLUMN, m_model->CopyColumns(SelectedRows(m_columnGrid)));
    case 3: return PutOnClipboard(NXD_CLIP_ROW, m_model->CopyRows(SelectedRows(m_rowGrid)));
    default: return 0;
  }
}

// What is cut is deleted only once it is on the clipboard.
void CDatasetFormDlg::Cut() {
  if (!m_model || m_model->IsReadOnly()) return;
  if (CopySelection()) Delete();
}

void CDatasetFormDlg::Delete() {
  if (!m_model) return;
  switch (FocusedPart()) {
    case 0: m_model->DeleteSelectedDatasets(1); break;
    case 1: m_model->DeleteConstants(SelectedRows(m_constGrid)); break;
    case 2: m_model->DeleteColumns(SelectedRows(m_columnGrid)); break;
    case 3: m_model->DeleteRows(SelectedRows(m_rowGrid)); break;
    default: return;
  }
  ShowAll();
}

void CDatasetFormDlg::Paste() {
  if (!m_model || !::OpenClipboard(m_hWnd)) return;
  Qz_WString text, format;
  // The order decides when the clipboard offers several formats: datasets first, rows last. The
  // first one present ends the search even if its block cannot be read; format then stays empty
  // and nothing is pasted.
  for (const wchar_t* name : {NXD_CLIP_DATASET, NXD_CLIP_CONST, NXD_CLIP_COLUMN, NXD_CLIP_ROW}) {
    const UINT id = ::RegisterClipboardFormatW(name);
    if (!id || !::IsClipboardFormatAvailable(id)) continue;
    // The handle stays the clipboard's and is not freed here. The text has to be taken before
    // GlobalUnlock, after which the pointer may no longer be used.
    if (HGLOBAL mem = ::GetClipboardData(id)) {
      if (const wchar_t* p = (const wchar_t*)::GlobalLock(mem)) {
        text = NxdBlockText(p, ::GlobalSize(mem));
        ::GlobalUnlock(mem);
        format = name;
      }
    }
    break;
  }
  ::CloseClipboard();
  if (format.IsEmpty()) return;
  m_model->PasteText(format, text);
  ShowAll();
}

void CDatasetFormDlg::SelectAll() {
  if (!m_model) return;
  // The selection of the list is kept in the model and shown from there, so it needs ShowAll; the
  // selection of a grid is the grid's own state. The ranges start at row 1, below the header.
  switch (FocusedPart()) {
    case 0:
      m_model->SelectAll(1);
      ShowAll();
      break;
    case 1: m_constGrid.SetSelectedRange(1, 0, m_constGrid.GetRowCount() - 1, m_constGrid.GetColumnCount() - 1); break;
    case 2: m_columnGrid.SetSelectedRange(1, 0, m_columnGrid.GetRowCount() - 1, m_columnGrid.GetColumnCount() - 1); break;
    case 3: m_rowGrid.SetSelectedRange(1, 0, m_rowGrid.GetRowCount() - 1, m_rowGrid.GetColumnCount() - 1); break;
    default: break;
  }
}

void CDatasetFormDlg::Undo() {
  if (m_model && m_model->Undo()) ShowAll();
}

void CDatasetFormDlg::Redo() {
  if (m_model && m_model->Redo()) ShowAll();
}

void CDatasetFormDlg::ViewBigIcon() {
  m_bBigIcons = TRUE;
  if (m_list.m_hWnd) m_list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
}

void CDatasetFormDlg::ViewSmallIcon() {
  m_bBigIcons = FALSE;
  if (m_list.m_hWnd) m_list.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON);
}

void CDatasetFormDlg::SortByOrder() {
  m_bByOrder = TRUE;
  if (!m_model) return;
  m_model->SortByOrder();
  // Only the order of the list changes, so the tables are left alone.
  ShowList();
}

void CDatasetFormDlg::SortByName() {
  m_bByOrder = FALSE;
  if (!m_model) return;
  m_model->SortByName();
  ShowList();
}

// The list's menu (with the commands that open other editors) or a grid's;
// the chosen command goes to the main frame, which routes it back here.
void CDatasetFormDlg::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!m_model || !m_hWnd) return;
  // The menu key reports the point (-1, -1), so the cursor's position is used instead.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  HWND under = wnd ? wnd->m_hWnd : nullptr;
  auto within = [under](HWND w) { return w && under && (under == w || ::IsChild(w, under)); };
  bool listMode = within(m_list.m_hWnd);
  if (!listMode) {
    QzGridWnd* grid = nullptr;
    for (QzGridWnd* g : {(QzGridWnd*)&m_constGrid, (QzGridWnd*)&m_columnGrid, (QzGridWnd*)&m_rowGrid})
      if (within(g->m_hWnd)) grid = g;
    if (!grid) return;
    // The edit commands act on the part that FocusedPart finds, so the grid under the click has to
    // get the focus first.
    grid->SetFocus();
  } else if (m_model->GetSelectedCount() == 1) {
    // A right click on another dataset makes it the one selected.
    CPoint client = point;
    m_list.ScreenToClient(&client);
    const int hit = m_list.HitTest(client);
    // Reached only while a single dataset is selected: a right click keeps a selection of several
    // as it is. Item -1 means all items, so everything is deselected before the hit one is
    // selected, and the model follows before the menu is built from it.
    if (hit >= 0 && !m_list.GetItemState(hit, LVIS_SELECTED)) {
      m_list.SetItemState(-1, 0, LVIS_SELECTED);
      m_list.SetItemState(hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      OnListChanged();
    }
  }
  int firstKind = -1;
  // The kind of the first selected dataset, or -1 when there is none, goes into the choice of the
  // menu's entries together with the count.
  for (int i = 0; i < m_model->GetDatasetCount() && firstKind < 0; ++i)
    if (m_model->IsSelected(i) && m_model->GetDataset(i)) firstKind = m_model->GetDataset(i)->GetKindCode();
  HMENU menu = NxdBuildDatasetPopupMenu(NxdDatasetPopupEntries(listMode, m_model->GetSelectedCount(), firstKind));
  CWnd* frame = GetTopLevelParent();
  HWND owner = frame ? frame->m_hWnd : m_hWnd;
  // TPM_RETURNCMD makes the call answer the chosen id, or 0 when the menu is dismissed, instead of
  // posting a command. The menu can therefore be destroyed before the command runs.
  const UINT chosen = (UINT)::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, owner, nullptr);
  ::DestroyMenu(menu);
  if (chosen) ::SendMessageW(owner, WM_COMMAND, chosen, 0);
}

// Edit XPath: the current dataset's map on its schema (SchemaInfo
// "service::method" or "DataObject:name"); the answer is one undo step.
void CDatasetFormDlg::EditXPathMap() {
  if (!m_model || !m_model->GetCurrent() || !m_model->GetCurrent()->GetDataset()) return;
  EndGridEditing();
  Qz_NxdCompItem* entry = m_model->GetCurrentEntry();
  // GetProperty answers 0 on success; a property that cannot be read counts as empty.
  auto text = [entry](const wchar_t* name) {
    Qz_Variant v;
    return entry->GetProperty(name, nullptr, v, 0) == 0 ? std::wstring(v.ToString().GetString()) : std::wstring();
  };
  const std::wstring schema = text(L"SchemaInfo"), xpath = text(L"XPath"), name = entry->Name.GetString();
  std::wstring service, method, dataObject;
  // "::" is looked for first, because a search for a single colon would find it too.
  // "Orders::GetAll" gives service Orders and method GetAll; "DataObject:Customers" gives data
  // object Customers; a text without a colon leaves all three empty.
  const size_t pair = schema.find(L"::");
  if (pair != std::wstring::npos) {
    service = schema.substr(0, pair);
    method = schema.substr(pair + 2);
  } else if (schema.find(L':') != std::wstring::npos) {
    dataObject = schema.substr(schema.find(L':') + 1);
  }
  CDlgEditXPath dlg(this);
  dlg.SetSources(m_webServices ? m_webServices() : nullptr,
                 m_dataObjects ? m_dataObjects() : std::vector<NxdXPathDataObject>());
  dlg.SetDataset(name.c_str(), *m_model->GetCurrent()->GetDataset());
  dlg.SetSchema(service.c_str(), method.c_str(), dataObject.c_str(), xpath.c_str());
  if (m_xpathHook) m_xpathHook(dlg);
  if (dlg.DoModal() != IDOK) return;
  if (m_model->ApplyXPathMap(name.c_str(), dlg.IsNewDataset(), dlg.GetDatasetName().c_str(), dlg.GetDataset(),
                             dlg.GetSchemaInfo().c_str(), dlg.GetNameSpaceInfo().c_str(), dataObject.c_str(),
                             dlg.GetXPath().c_str()))
    ShowAll();
}

void CDatasetFormDlg::EditContents() {
  if (!m_model || !m_model->GetCurrentEntry()) return;
  if (!m_contentsEditor) {
    NotAvailable();
    return;
  }
  // A read-only form or Global document keeps its Contents (a check-out is
  // offered where that is the option), as the property bar's edits do.
  if (!m_model->CanTryEdit() || !m_model->EnsureWritable()) return;
  EndGridEditing();
  Qz_NxdCompItem* entry = m_model->GetCurrentEntry();
  Qz_Variant value;
  // Contents that cannot be read are not offered for editing, as accepting an empty text would
  // overwrite them.
  if (entry->GetProperty(L"Contents", nullptr, value, 0) != 0) return;
  Qz_WString text = value.ToString();
  // Only the answer 1 accepts the text; anything else leaves the dataset unchanged.
  if (m_contentsEditor(entry, text) != 1) return;
  if (m_model->SetSelectedProperty(L"Contents", text, 0, 1, 0)) ShowAll();
}

void CDatasetFormDlg::EditPivotDataset(int add) { RunCrosstab(add, 0); }

void CDatasetFormDlg::EditGroupDataset() { RunCrosstab(0, 1); }

// Add or edit a pivot dataset, or edit a group dataset: the dialog answers
// the definition, the model applies it as one undo step.
void CDatasetFormDlg::RunCrosstab(int add, int group) {
  if (!m_model) return;
  EndGridEditing();
  CDlgEditCrosstab dlg(this, group ? kCrosstabGroup : kCrosstabPivot);
  if (!m_model->GetCrosstabDefinition(dlg.GetVariables(), add, group)) return;
  std::vector<NxdCrosstabSource> sources = m_model->CrosstabSources();
  // Further sources join only if they have a dataset and no source of the same name is in the list
  // yet. The list grows during the loop, so duplicates among the additions are caught as well.
  if (m_moreSources)
    for (const NxdCrosstabSource& more : m_moreSources()) {
      bool taken = false;
      for (const NxdCrosstabSource& own : sources) taken = taken || own.name.Compare(more.name) == 0;
      if (!taken && more.dataset) sources.push_back(more);
    }
  dlg.GetModel().SetSources(sources);
  INxdDatasetOwner* owner = m_pOwner;
  dlg.GetModel().SetNameCheck([owner](const wchar_t* name) { return owner->IsNameTaken(name, nullptr); });
  dlg.GetModel().SetIdCheck([owner](const wchar_t* name) { return owner->CheckDatasetId(name); });
  Qz_WString edited;
  if (!add) edited = dlg.GetVariables().GetSafeItem(L"Id").ToString();
  // Has to follow SetSources and SetNameCheck: it looks up the source and, when adding, tries
  // names for the new dataset.
  dlg.LoadDefinition(add ? nullptr : edited.GetString());
  if (m_crosstabHook) m_crosstabHook(dlg);
  // Up to here the dialog has worked on its own variables and model, so leaving it without OK
  // needs no undoing.
  if (dlg.DoModal() != IDOK) return;
  if (m_model->ApplyCrosstab(dlg.GetVariables(), add, group)) {
    ShowAll();
    return;
  }
  MessageBox(add ? L"The pivot dataset could not be created." : L"The dataset could not be changed.", L"Dataset",
             MB_OK | MB_ICONWARNING);
}

void CDatasetFormDlg::NotAvailable() {
  MessageBox(L"This command is not available in this build of the dataset editor.", L"Dataset",
             MB_OK | MB_ICONINFORMATION);
}
