/*
 * Runs the SQL helper bar, which shows for the chosen server entry either SQL and table pages or,
 * for SAP entries, a tree with a member list. ShowGroup picks the pane by the entry's DbType, and
 * OnCmdMsg turns the frame's commands into calls on the pane that exists. The panes leave server
 * requests to m_helper and m_explorer and show the datasets or nodes that come back. Grids and
 * trees report double clicks and drags to their pane by private messages. Grid rows are mapped
 * back to dataset rows by position, so a grid and its dataset have to be refreshed together.
 */
#include "WqbSqlWindows.h"

#include <commctrl.h>

#include <Scintilla.h>

#include <qzwqinfo/WQConfig.h>

#include "WqbApp.h"
#include "WqbBars.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbQueryPane.h"
#include "WqbResource.h"
#include "WqbUiHelpers.h"

namespace {

const int kLexerSql = 7;
const char kSqlKeywords[] =
    "max sum min count end and or between insert delete update select where from to into create in not set to_date "
    "to_char table join inner case as distance order group by distinct desc max min values";
const int kSplitGap = 15;
const int kSplitterHeight = 6;
const int kSchemaHeight = 24;
const UINT IDC_SQL_SPLITTER = 121;
const UINT IDC_TABLE_SPLITTER = 122;
const UINT IDC_BEX_SPLITTER = 1260;
// Both go from a child control to its parent: the tree tells CDlgBexWnd of a double click, the
// table list tells CSQLTab. The values must differ from the other WM_USER messages these windows
// handle.
const UINT WM_WQB_TREEDBLCLK = WM_USER + 101;
const UINT WM_WQB_TABLEDBLCLK = WM_USER + 102;

// A grid with one fixed header row, rows of height 20.
BOOL CreateGrid(QzGridWnd& grid, CWnd* parent, UINT id) {
  // The rectangle is only a placeholder; the owner's Layout gives the grid its real place.
  if (!grid.Create(CRect(0, 0, 10, 10), parent, id)) return FALSE;
  grid.SetDefRowHeight(20);
  grid.SetFixedRowCount(1);
  grid.SetClientEdge(TRUE);
  return TRUE;
}

void ShowDataset(QzGridWnd& grid, const Qz_Dataset& ds) {
  // Rows and columns both go first, so a dataset with other columns, or with none, leaves nothing
  // of the earlier one behind.
  grid.DeleteAllRows();
  grid.DeleteAllColumns();
  if (ds.GetColCount() > 0) FillGridFromDataset(grid, ds);
  // The first data row gets the focus when there is one. In the table list this makes the first
  // table the one ShowTableInformation takes until the user picks another.
  if (grid.GetRowCount() > grid.GetFixedRowCount()) {
    grid.SetFocusCell(grid.GetFixedRowCount(), 0);
    grid.EnsureVisible(grid.GetFixedRowCount(), 0);
  }
  grid.SetReadOnly(TRUE);
}

// A copy that did not reach the clipboard is told in a box: the user would
// otherwise paste what was there before.
void PutOnClipboard(CWnd* owner, const Qz_WString& text) {
  switch (PutTextOnClipboard(owner->m_hWnd, text)) {
    case WQB_COPY_DONE: break;
    case WQB_COPY_CLIPBOARD_BUSY:
      ShowPlainMessage(L"Nothing was copied: another program keeps the clipboard open.");
      break;
    case WQB_COPY_NOT_TAKEN: ShowPlainMessage(L"Nothing was copied: the clipboard did not take the text."); break;
  }
}

void PutDatasetOnClipboard(CWnd* owner, const Qz_Dataset& ds) {
  Qz_WString xml;
  ds.SaveDataXml(xml, 0, 1, 1, 0);
  PutOnClipboard(owner, xml);
}

// The images of a tab control's tabs: 16 by 16 cells masked by red.
void SetTabImages(CTabCtrl& tabs, CImageList& images, UINT bitmap) {
  // A tab control does not own its image list, so the list has to live as long as the tabs; the
  // callers pass members for that reason.
  if (images.Create(bitmap, 16, 1, RGB(255, 0, 0))) tabs.SetImageList(&images);
}

// Windows not yet created are passed over, and a negative size becomes 0. That happens in a low
// pane: with a client height of 40, CSQLTab::Layout works out an upper height of -7.
void MoveTo(CWnd& w, int x, int y, int cx, int cy) {
  if (w.m_hWnd) w.MoveWindow(x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0);
}


}  // namespace

// ---------------------------------------------------------------------------
// "Execute SQL"

int CSqlArgs::AskArguments(Qz_PtrList& current, Qz_PtrList& remembered) {
  // The dialog edits m_rows, a working copy built from both lists. The edited rows are applied to
  // the lists only after OK; Cancel returns 0 before that.
  ArgumentDialogRows(current, remembered, m_rows);
  if (DoModal() != IDOK) return 0;
  ApplyArgumentDialogRows(m_rows, current, remembered);
  // m_wait points to a cursor holder of the caller. The wait cursor is made only once the dialog
  // is closed, and it lasts as long as the caller keeps the holder, so it covers the work that
  // follows.
  if (m_wait && !*m_wait) m_wait->reset(new CWaitCursor);
  return 1;
}

BEGIN_MESSAGE_MAP(CSqlArgs, CDialog)
  ON_BN_CLICKED(5, &CSqlArgs::OnLoad)
  ON_BN_CLICKED(6, &CSqlArgs::OnSave)
END_MESSAGE_MAP()

BOOL CSqlArgs::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect place(0, 0, 10, 10);
  // A control of the dialog template marks the grid's place. Its screen rectangle is turned into
  // client coordinates and the control is hidden under the grid.
  if (CWnd* stub = GetDlgItem(IDC_SQLARGS_PLACE)) {
    stub->GetWindowRect(&place);
    ScreenToClient(&place);
    stub->ShowWindow(SW_HIDE);
  }
  if (!m_grid.Create(place, this, IDC_SQLARGS_PLACE + 1)) return TRUE;
  m_grid.SetDefRowHeight(20);
  m_grid.SetFixedRowCount(1);
  FillGrid();
  if (m_grid.GetRowCount() > 1) m_grid.SetFocusCell(1, 0);
  return TRUE;
}

// Rebuilds the grid from m_rows, header included. ReadGrid is the way back and relies on this
// column order: name, value, type.
void CSqlArgs::FillGrid() {
  m_grid.DeleteAllRows();
  m_grid.DeleteAllColumns();
  grid_header_info_ columns[] = {
      {L"Name", QZGC_TEXT, QZGS_PLAIN, 80}, {L"Value", QZGC_TEXT, QZGS_PLAIN, 70}, {L"Type", QZGC_TEXT, QZGS_PLAIN, 50}};
  m_grid.InitHeader(columns, 3);
  for (const ExecVarItem& row : m_rows) {
    const int r = m_grid.RowAdd();
    m_grid.SetCellText(r, 0, row.name);
    m_grid.SetCellText(r, 1, row.value);
    m_grid.SetCellText(r, 2, row.type);
  }
  m_grid.AutoSizeColumns();
}

void CSqlArgs::ReadGrid() {
  // An open cell editor is closed first, so that the text still being typed is read with the rest.
  if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
  m_rows.clear();
  for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r) {
    // The columns are taken in the order 0, 2, 1 because ExecVarItem is initialized with the type
    // before the value, while the grid shows the value first.
    m_rows.push_back(ExecVarItem{Qz_WString(m_grid.GetCellText(r, 0)), Qz_WString(m_grid.GetCellText(r, 2)),
                                 Qz_WString(m_grid.GetCellText(r, 1))});
  }
}

void CSqlArgs::OnOK() {
  // The grid is read while its window still exists; after DoModal, AskArguments has only m_rows to
  // work with.
  ReadGrid();
  CDialog::OnOK();
}

void CSqlArgs::OnSave() {
  Qz_WString path;
  if (SaveFileDialog(m_hWnd, path, L"Args Files", L"var", 0) != 1 || path.IsEmpty()) return;
  // The file gets what the grid shows now, unconfirmed edits included. The dialog stays open.
  ReadGrid();
  if (WriteArgsFile(path, m_rows) != 0) ShowPlainMessage(L"The argument file could not be written.");
}

void CSqlArgs::OnLoad() {
  Qz_WString path;
  if (OpenFileDialog(m_hWnd, path, L" Files", L"var", 0) != 1 || path.IsEmpty()) return;
  if (ReadArgsFile(path, m_rows) < 0) return;  // empty or no dataset: the grid stays
  FillGrid();
}

// ---------------------------------------------------------------------------
// Schema filter

CDlgSchemaFilter::CDlgSchemaFilter(CWnd* parent) : CDialog(IDD_SCHEMAFILTER, parent) {}

BOOL CDlgSchemaFilter::OnInitDialog() {
  CDialog::OnInitDialog();
  // The same dialog asks for a function name: other title and prompt, and the present name as the
  // starting text.
  if (m_functionMode) {
    SetWindowText(L"FUNCTION");
    SetDlgItemText(IDC_FILTER_PROMPT, L"Input Function Name.");
    SetDlgItemText(IDC_FILTER_TEXT, m_text);
  }
  return TRUE;
}

void CDlgSchemaFilter::OnOK() {
  CString text;
  GetDlgItemText(IDC_FILTER_TEXT, text);
  if (text.IsEmpty()) return;  // the dialog stays open
  // m_text changes only on OK, so after Cancel the caller still finds the text it set.
  m_text = text;
  CDialog::OnOK();
}

// ---------------------------------------------------------------------------
// SQL tab

BEGIN_MESSAGE_MAP(CTableListGrid, QzGridWnd)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CTableListGrid::OnLButtonDblClk(UINT flags, CPoint point) {
  QzGridWnd::OnLButtonDblClk(flags, point);
  const QzCellPos cell = GetCellFromPoint(point);
  // Only cells below the fixed header row count. The message is posted, not sent, so the grid is
  // done with the click before the server is asked for the table.
  if (cell.row >= GetFixedRowCount() && cell.col >= 0 && GetParent())
    GetParent()->PostMessage(WM_WQB_TABLEDBLCLK);
}

BEGIN_MESSAGE_MAP(CSQLTab, CWnd)
  ON_WM_SIZE()
  ON_MESSAGE(WM_WQB_TABLEDBLCLK, &CSQLTab::OnTableDoubleClick)
  ON_WM_CONTEXTMENU()
  ON_CBN_SELCHANGE(IDC_TABLE_SCHEMAS, &CSQLTab::OnSchemaChange)
  ON_MESSAGE(WM_SPLITTER_MOVED, &CSQLTab::OnSplitterMoved)
  ON_NOTIFY(TCN_SELCHANGE, IDC_SQL_TAB, &CSQLTab::OnTabChange)
  ON_NOTIFY(TCN_SELCHANGE, IDC_SQL_PAGETABS, &CSQLTab::OnPageTabChange)
  ON_NOTIFY(TCN_SELCHANGE, IDC_TABLE_TABS, &CSQLTab::OnTableTabChange)
END_MESSAGE_MAP()

CSQLTab::CSQLTab() : m_helper(theApp.m_settings.codePage, theApp.m_settings.streamType), m_columnData(65001) {}

BOOL CSQLTab::CreateTab(CWnd* parent, const CRect& rect, UINT id) {
  // A failure at one of the children returns FALSE with the earlier ones already made; ShowGroup
  // then drops the whole object. The children start with placeholder rectangles, and Layout places
  // them at the end.
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                    parent, id))
    return FALSE;
  const DWORD tabStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FOCUSNEVER;
  if (!m_tabs.Create(tabStyle | TCS_BOTTOM, CRect(0, 0, 10, 10), this, IDC_SQL_TAB)) return FALSE;
  SetTabImages(m_tabs, m_tabImages, IDB_SQLTAB);
  m_tabs.InsertItem(0, L"SQL", 0);
  m_tabs.InsertItem(1, L"Tables", 1);
  m_tabs.SetFont(parent->GetFont());
  if (!m_editor.Create(L"SQL EDITOR", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_SQL_EDITOR))
    return FALSE;
  m_editor.Init(0);
  m_editor.SetCodePage(theApp.m_settings.codePage);
  m_editor.SetDisplayFolding(FALSE);
  m_editor.SetDisplaySelection(FALSE);
  m_editor.SetKeyWords((LONG_PTR)kSqlKeywords);
  m_editor.SetLexer(kLexerSql);
  // The page's own menu instead of the editing component's.
  m_editor.Send(SCI_USEPOPUP, 0);
  SciStyleTarget target(m_editor);
  ApplySqlEditorStyles(theApp.m_settings, target);
  if (!m_pageTabs.Create(tabStyle, CRect(0, 0, 10, 10), this, IDC_SQL_PAGETABS)) return FALSE;
  SetTabImages(m_pageTabs, m_pageImages, IDB_SQLPAGE);
  m_pageTabs.InsertItem(0, L"Result", 0);
  m_pageTabs.InsertItem(1, L"Plan", 1);
  m_pageTabs.SetFont(parent->GetFont());
  if (!CreateGrid(m_result, this, IDC_SQL_RESULT)) return FALSE;
  if (!m_plan.Create(WS_CHILD | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                         TVS_DISABLEDRAGDROP,
                     CRect(0, 0, 10, 10), this, IDC_SQL_PLAN))
    return FALSE;
  m_plan.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  if (!CreateGrid(m_tables, this, IDC_TABLE_LIST)) return FALSE;
  if (!m_tableTabs.Create(tabStyle, CRect(0, 0, 10, 10), this, IDC_TABLE_TABS)) return FALSE;
  SetTabImages(m_tableTabs, m_tableImages, IDB_TABLEPAGE);
  m_tableTabs.InsertItem(0, L"Column", 0);
  m_tableTabs.InsertItem(1, L"Index", 1);
  m_tableTabs.SetFont(parent->GetFont());
  if (!CreateGrid(m_columns, this, IDC_TABLE_COLUMNS) || !CreateGrid(m_indexes, this, IDC_TABLE_INDEXES)) return FALSE;
  if (!m_schemas.Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 10, 200), this,
                        IDC_TABLE_SCHEMAS))
    return FALSE;
  m_schemas.SetFont(parent->GetFont());
  const DWORD bar = WS_CHILD | WS_VISIBLE;
  if (!m_sqlSplit.Create(bar, CRect(0, 0, 10, kSplitterHeight), this, IDC_SQL_SPLITTER, TRUE) ||
      !m_tableSplit.Create(bar, CRect(0, 0, 10, kSplitterHeight), this, IDC_TABLE_SPLITTER, TRUE))
    return FALSE;
  // The splitters move the tab controls, not the grids and the tree shown in them. Those are
  // placed again in OnSplitterMoved.
  m_sqlSplit.SetPanes(&m_editor, &m_pageTabs);
  m_tableSplit.SetPanes(&m_tables, &m_tableTabs);
  ShowPage(0);
  Layout();
  return TRUE;
}

// Called after CreateTab. The DB2 mode changes both the place of the table list and the visibility
// of the schema choice, so the layout and the page are done again; with no tab selected the SQL
// page is shown.
void CSQLTab::SetEntry(SERVER_INFO* entry) {
  m_entry = entry;
  m_db2 = entry && entry->DbType.CompareNoCase(L"DB2") == 0;
  Layout();
  ShowPage(m_tabs.GetCurSel() < 0 ? 0 : m_tabs.GetCurSel());
}

// Decides the visibility of the child windows from three states: the page, the lower tab chosen on
// each page, and DB2 mode. The pages lie over each other, so a new child window needs its line
// here. Setting the selection by code sends no TCN_SELCHANGE, so OnTabChange is not called again
// from here.
void CSQLTab::ShowPage(int page) {
  m_tabs.SetCurSel(page);
  // Comparing with 1 instead of 0 lets a tab control without a selection (-1) count as showing its
  // first page.
  const int sqlPage = page == 0, result = m_pageTabs.GetCurSel() != 1, columns = m_tableTabs.GetCurSel() != 1;
  m_editor.ShowWindow(sqlPage ? SW_SHOW : SW_HIDE);
  m_pageTabs.ShowWindow(sqlPage ? SW_SHOW : SW_HIDE);
  m_result.ShowWindow(sqlPage && result ? SW_SHOW : SW_HIDE);
  m_plan.ShowWindow(sqlPage && !result ? SW_SHOW : SW_HIDE);
  m_tables.ShowWindow(!sqlPage ? SW_SHOW : SW_HIDE);
  m_tableTabs.ShowWindow(!sqlPage ? SW_SHOW : SW_HIDE);
  m_columns.ShowWindow(!sqlPage && columns ? SW_SHOW : SW_HIDE);
  m_indexes.ShowWindow(!sqlPage && !columns ? SW_SHOW : SW_HIDE);
  m_sqlSplit.ShowWindow(sqlPage ? SW_SHOW : SW_HIDE);
  m_tableSplit.ShowWindow(!sqlPage ? SW_SHOW : SW_HIDE);
  m_schemas.ShowWindow(!sqlPage && m_db2 ? SW_SHOW : SW_HIDE);
}

void CSQLTab::OnTabChange(NMHDR*, LRESULT* result) {
  ShowPage(m_tabs.GetCurSel());
  *result = 0;
}

void CSQLTab::OnPageTabChange(NMHDR*, LRESULT* result) {
  // The Result and Plan tabs are visible only on the SQL page, so showing page 0 again is enough
  // to swap the two lower windows.
  ShowPage(0);
  *result = 0;
}

void CSQLTab::OnTableTabChange(NMHDR*, LRESULT* result) {
  ShowPage(1);
  *result = 0;
}

void CSQLTab::OnSize(UINT, int, int) { Layout(); }

// Each page: its upper window over the top half less the gap, the splitter,
// its tab control with the lower windows below; the page tabs at the
// bottom. A size change puts the split back in the middle; the splitter
// moves it between 50 pixels from the top and 80 from the bottom. In DB2
// mode the schema choice stands above the table list.
void CSQLTab::Layout() {
  // Size messages arrive while CreateTab is still making the children; nothing is placed until
  // these windows exist.
  if (!m_tabs.m_hWnd || !m_plan.m_hWnd || !m_indexes.m_hWnd || !m_tableSplit.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  const int tabsHeight = 24;
  MoveTo(m_tabs, 0, r.bottom - tabsHeight, r.Width(), tabsHeight);
  // Example with a client height of 324: h is 300, half 150, upper 135 and lowerTop 141, which
  // leaves 159 for the lower tab control. The splitter may then move between 50 and 220.
  const int h = r.Height() - tabsHeight, half = h / 2;
  const int upper = half - kSplitGap, lowerTop = upper + kSplitterHeight;
  // In DB2 mode the table list starts at 2 + 24 = 26 and loses the same 26 pixels of height, so
  // its lower edge stays at the splitter.
  const int schemaTop = m_db2 ? 2 : 0, offset = m_db2 ? kSchemaHeight : 0;
  MoveTo(m_editor, 0, 0, r.Width(), upper);
  // For a drop-down combo box the height includes the opened list, hence 200 for a control that
  // takes one line when closed.
  MoveTo(m_schemas, 0, schemaTop, r.Width(), 200);
  MoveTo(m_tables, 0, schemaTop + offset, r.Width(), upper - schemaTop - offset);
  for (CTabCtrl* tabs : {&m_pageTabs, &m_tableTabs}) MoveTo(*tabs, 0, lowerTop, r.Width(), h - lowerTop);
  for (CSplitterBar* bar : {&m_sqlSplit, &m_tableSplit}) {
    MoveTo(*bar, 0, upper, r.Width(), kSplitterHeight);
    bar->SetPanesLimit(50, h - 80);
  }
  PlaceLowerWindows();
}

// The grids and the plan tree are siblings of their tab control, not its children. AdjustRect
// gives the area inside the tabs, in coordinates of the common parent, and each window is raised
// above the tab control, which would otherwise cover it.
void CSQLTab::PlaceLowerWindows() {
  auto place = [](CTabCtrl& tabs, std::initializer_list<CWnd*> pages) {
    CRect inner;
    tabs.GetWindowRect(&inner);
    tabs.GetParent()->ScreenToClient(&inner);
    tabs.AdjustRect(FALSE, &inner);
    for (CWnd* w : pages) {
      MoveTo(*w, inner.left, inner.top, inner.Width(), inner.Height());
      w->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  };
  place(m_pageTabs, {&m_result, &m_plan});
  place(m_tableTabs, {&m_columns, &m_indexes});
}

// A splitter moved its two panes: the grids follow their tab control.
LRESULT CSQLTab::OnSplitterMoved(WPARAM, LPARAM) {
  PlaceLowerWindows();
  return 0;
}

// Runs the selected text, or the whole text when nothing is selected. The arguments are collected
// into a throwaway list first, only to learn whether the dialog will come up.
void CSQLTab::RunSql() {
  CString text = m_editor.GetSelectedText();
  if (text.IsEmpty()) m_editor.GetText(text);
  // The wait cursor from the call on: after "Execute SQL" when it asks.
  Qz_PtrList probe;
  const bool asks = CollectSqlArguments(text, probe) > 0;
  FreeArgumentList(probe);
  CSqlArgs dialog(this);
  // Without arguments the wait cursor starts here. With arguments the holder stays empty so that
  // the user gets the normal cursor in the dialog, and AskArguments fills it after OK.
  std::unique_ptr<CWaitCursor> wait(asks ? nullptr : new CWaitCursor);
  dialog.SetWaitAfterOk(&wait);
  Qz_Dataset result(65001);
  const int r = m_helper.RunSql(m_entry, text, dialog, result);
  // With 1 the result grid keeps what it showed and the user is put back into the editor. With any
  // other value the grid is replaced by the returned dataset.
  if (r == 1) {
    m_editor.SetFocus();
    return;
  }
  ShowDataset(m_result, result);
  m_pageTabs.SetCurSel(0);
  ShowPage(0);
}

// Takes the whole text, whatever is selected. The old plan is removed before the request, so a
// failed one shows the Plan page empty and not with the steps of an earlier statement.
void CSQLTab::PlanSql() {
  CString text;
  m_editor.GetText(text);
  m_plan.DeleteAllItems();
  CWaitCursor wait;
  Qz_Dataset plan(65001);
  if (m_helper.PlanSql(m_entry, text, plan) == 0) FillPlanTree(plan);
  m_pageTabs.SetCurSel(1);
  ShowPage(0);
}

// Column 0 of each row is read as its level and column 1 as its caption. The levels are collected
// for all rows first, because PlanRowParents works on the whole list.
void CSQLTab::FillPlanTree(const Qz_Dataset& plan) {
  std::vector<int> levels;
  for (int row = 0; row < plan.GetRowCount(); ++row) {
    Qz_Variant v;
    plan.GetColumn(row, 0, v);
    levels.push_back(v.ToString().ToInteger());
  }
  std::vector<int> parents;
  PlanRowParents(levels, parents);
  std::vector<HTREEITEM> items;
  for (int row = 0; row < plan.GetRowCount(); ++row) {
    Qz_Variant v;
    plan.GetColumn(row, 1, v);
    // items holds the handles of the rows inserted so far, so a parent index must point to an
    // earlier row; a negative one puts the row at the top.
    HTREEITEM parent = parents[row] >= 0 ? items[parents[row]] : TVI_ROOT;
    items.push_back(m_plan.InsertItem(v.ToString(), parent, TVI_LAST));
    // Making an item visible opens its parents, so the loop leaves the whole tree expanded. It
    // also scrolls down, which the call for the first item then takes back.
    m_plan.EnsureVisible(items.back());
  }
  if (!items.empty()) m_plan.EnsureVisible(items.front());
  m_plan.PostMessage(WM_HSCROLL, SB_LEFT, 0);  // the steps' beginnings in view
}

void CSQLTab::ImportSqlFile() {
  Qz_WString path, text;
  if (OpenFileDialog(m_hWnd, path, L"SQL Files", L"sql", 1) != 1 || path.IsEmpty()) return;
  if (ReadSqlFile(path, text) != 0) {
    ShowPlainMessage(L"The SQL file could not be read.");  // the editor keeps its text
    return;
  }
  m_editor.SetText(text);
  // Undo cannot bring back the text from before the import, and with the save point IsTextChanged
  // reports the imported text as unchanged.
  m_editor.ClearUndoBuffer();
  m_editor.SetSavePoint();
}

// Returns 1 only when the file was written. AskSaveSqlText depends on this: a cancelled file
// dialog or a failed write must not count as saved.
int CSQLTab::ExportSqlFile() {
  Qz_WString path;
  if (SaveFileDialog(m_hWnd, path, L"SQL Files", L"sql", 1) != 1 || path.IsEmpty()) return 0;
  CString text;
  m_editor.GetText(text);
  if (WriteSqlFile(path, text) != 0) {
    ShowPlainMessage(L"The SQL file could not be written.");
    return 0;
  }
  m_editor.SetSavePoint();
  return 1;
}

// True for the window itself and for its descendants, since the click may come from a child window
// inside the control.
BOOL CSQLTab::IsIn(const CWnd& w, HWND hwnd) const {
  return w.m_hWnd && hwnd && (hwnd == w.m_hWnd || ::IsChild(w.m_hWnd, hwnd));
}

// The SQL editor's menu, the table list's, and the generators' on the tab
// control while the Column page shows; nothing elsewhere.
void CSQLTab::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd) return;
  UINT menuId = 0;
  if (IsIn(m_editor, wnd->m_hWnd)) menuId = IDR_SQLEDITOR_MENU;
  else if (IsIn(m_tables, wnd->m_hWnd)) menuId = IDR_TABLELIST_MENU;
  else if (wnd->m_hWnd == m_tableTabs.m_hWnd && m_tableTabs.GetCurSel() == 0) menuId = IDR_TABLECOLUMNS_MENU;
  if (!menuId) return;
  // The menu key gives -1, -1 and no mouse position; the menu then opens at the cursor.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
  if (!menu) return;
  // The chosen command goes to the main frame, which offers it to CDlgSqlBar::OnCmdMsg. This
  // window is the receiver only when there is no main window.
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

// The SQL editor's display updates show its overtype mode in the status
// bar and are the editor's own to handle.
BOOL CSQLTab::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  if (hdr->hwndFrom == m_editor.m_hWnd) {
    if (hdr->code == SCN_UPDATEUI && g_pMainFrame) g_pMainFrame->SetOvertype(m_editor.GetOverstrike());
    if (m_editor.NotifyProc((UINT)wParam, lParam, result)) return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

// A press first gives the focus to the window under it, so that the menus
// and commands act on it.
BOOL CSQLTab::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN) && msg->hwnd && ::IsChild(m_hWnd, msg->hwnd) &&
      ::GetFocus() != msg->hwnd)
    ::SetFocus(msg->hwnd);
  return CWnd::PreTranslateMessage(msg);
}

BOOL CSQLTab::IsTextChanged() const {
  if (!m_editor.m_hWnd) return FALSE;
  // An emptied editor counts as unchanged, so closing it asks no question.
  return m_editor.Send(SCI_GETMODIFY) != 0 && m_editor.Send(SCI_GETLENGTH) > 0;
}

void CSQLTab::RefreshTableList() {
  CWaitCursor wait;
  Qz_Dataset tables(65001);
  CString schema;
  // The schema is passed only in DB2 mode with an entry chosen in the list; otherwise the request
  // gets an empty one.
  if (m_db2 && m_schemas.GetCurSel() >= 0) m_schemas.GetLBText(m_schemas.GetCurSel(), schema);
  m_helper.RefreshTableList(m_entry, m_db2, schema, tables);
  ShowDataset(m_tables, tables);
  ShowPage(1);
}

void CSQLTab::OnSchemaChange() { RefreshTableList(); }

LRESULT CSQLTab::OnTableDoubleClick(WPARAM, LPARAM) {
  ShowTableInformation();
  return 0;
}

// In DB2 mode the schemas beginning with the filter asked for; Cancel asks
// nothing of the server.
void CSQLTab::FetchSchemaList() {
  // Outside DB2 mode no filter is asked for and the request goes out with an empty one.
  CString filter;
  if (m_db2) {
    CDlgSchemaFilter dialog(this);
    if (dialog.DoModal() != IDOK) return;
    filter = dialog.m_text;
  }
  CWaitCursor wait;
  std::vector<Qz_WString> schemas;
  // On a failure the present schema list stays; it is cleared only once the new names are here.
  if (m_helper.FetchSchemaList(m_entry, m_db2, filter, schemas) != 0) return;
  m_schemas.ResetContent();
  for (const Qz_WString& name : schemas) m_schemas.AddString(name);
  // Selecting by code sends no CBN_SELCHANGE, so the tables are not fetched here; the user's own
  // choice or the refresh command does that.
  if (m_schemas.GetCount() > 0) m_schemas.SetCurSel(0);
  ShowPage(1);
}

void CSQLTab::ShowTableInformation() {
  const QzCellPos focus = m_tables.GetFocusCell();
  // The focus must be on a data row; on the header row or nowhere, nothing is asked of the server.
  if (focus.row < m_tables.GetFixedRowCount() || focus.col < 0) return;
  const CString table = m_tables.GetCellText(focus.row, 0);
  CWaitCursor wait;
  Qz_Dataset indexes(65001);
  // The columns go into the member m_columnData because MakeText later copies rows out of it; the
  // indexes are only shown and need no copy.
  m_helper.ShowTableInformation(m_entry, table, m_columnData, indexes);
  ShowDataset(m_columns, m_columnData);
  ShowDataset(m_indexes, indexes);
  m_tableTabs.SetCurSel(0);
  ShowPage(1);
}

// Fills two parallel lists, one entry per row that has at least one selected cell. The name comes
// from the column headed "Name", wherever it stands; without such a column the names are empty.
void CSQLTab::SelectedColumns(std::vector<int>& rows, std::vector<Qz_WString>& names) const {
  rows.clear();
  names.clear();
  int nameCol = -1;
  for (int c = 0; c < m_columns.GetColumnCount(); ++c)
    if (m_columns.GetHeaderText(c) == L"Name") nameCol = c;
  for (int r = m_columns.GetFixedRowCount(); r < m_columns.GetRowCount(); ++r) {
    bool selected = false;
    for (int c = 0; c < m_columns.GetColumnCount(); ++c) selected = selected || m_columns.IsCellSelected(r, c);
    if (!selected) continue;
    // Grid rows count the fixed header, dataset rows do not: with one header row, grid row 3 is
    // row 2 of m_columnData.
    rows.push_back(r - m_columns.GetFixedRowCount());
    names.push_back(Qz_WString(nameCol >= 0 ? m_columns.GetCellText(r, nameCol) : CString()));
  }
}

BOOL CSQLTab::HasColumnSelection() const {
  std::vector<int> rows;
  std::vector<Qz_WString> names;
  SelectedColumns(rows, names);
  return !rows.empty();
}

void CSQLTab::MakeText(UINT id) {
  std::vector<int> rows;
  std::vector<Qz_WString> names;
  SelectedColumns(rows, names);
  const Qz_WString table = m_helper.QualifiedCurrentTable();
  // The delete text needs the table alone, so it is made before the test for selected columns.
  // Enabled follows the same rule and offers it without a selection.
  if (id == ID_SQL_MAKEDELETE) {
    PutOnClipboard(this, MakeDeleteText(table));
    return;
  }
  if (rows.empty()) return;
  switch (id) {
    case ID_SQL_MAKESELECT: PutOnClipboard(this, MakeSelectText(table, names)); break;
    case ID_SQL_MAKEINSERT: PutOnClipboard(this, MakeInsertText(table, names)); break;
    case ID_SQL_MAKEUPDATE: PutOnClipboard(this, MakeUpdateText(table, names)); break;
    case ID_SQL_COPYCOLUMNS: {
      Qz_Dataset clip(65001);
      // The row numbers index m_columnData directly, which holds only while the column grid shows
      // that dataset in its order.
      MakeClipboardColumns(m_columnData, rows, clip);
      PutDatasetOnClipboard(this, clip);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// BW explorer

const UINT WM_WQB_TREEDRAG = WM_USER + 100;

BEGIN_MESSAGE_MAP(CMDDataTree, CTreeListCtrl)
  ON_WM_LBUTTONDBLCLK()
  ON_MESSAGE(WM_WQB_TREEDRAG, &CMDDataTree::OnStartDrag)
END_MESSAGE_MAP()

// Posted on the press over an item: once the mouse moves past the drag
// distance with the button down, the selection is dragged. The data is
// only a marker; the drop target reads the tree's selection itself.
LRESULT CMDDataTree::OnStartDrag(WPARAM, LPARAM) {
  // The message was posted, so the button may be up again by now. DragDetect then waits until the
  // mouse leaves the drag distance or the button is released; m_dragStart is in screen
  // coordinates, as it requires.
  if (!(::GetKeyState(VK_LBUTTON) & 0x8000) || !::DragDetect(m_hWnd, m_dragStart)) return 0;
  static const wchar_t kMarker[] = L"TREELIST_ITEM";
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof kMarker);
  if (!block) return 0;
  memcpy(::GlobalLock(block), kMarker, sizeof kMarker);
  ::GlobalUnlock(block);
  COleDataSource data;
  // The data source takes over the block, so it is not freed here.
  data.CacheGlobalData(WQB_CF_TREELIST_ITEM, block);
  data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
  return 0;
}

// The control reads its keys before they are dispatched: Ctrl+C is seen
// here, then the control's own key handling runs.
BOOL CMDDataTree::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && (msg->wParam == 'C' || msg->wParam == 'c') &&
      (::GetKeyState(VK_CONTROL) & 0x8000)) {
    if (CWnd* owner = GetParent()) owner->SendMessage(WM_COMMAND, ID_SAP_COPYCAPTION);
  }
  return CTreeListCtrl::PreTranslateMessage(msg);
}

void CMDDataTree::OnLButtonDblClk(UINT flags, CPoint pt) {
  // The base class handles the click first, because the parent's handler works on the selected
  // item and may delete and insert items of this tree.
  CTreeListCtrl::OnLButtonDblClk(flags, pt);
  if (CWnd* owner = GetParent()) owner->SendMessage(WM_WQB_TREEDBLCLK);
}

BEGIN_MESSAGE_MAP(CDlgBexWnd, CWnd)
  ON_WM_SIZE()
  ON_COMMAND(ID_SAP_COPYCAPTION, &CDlgBexWnd::CopyCaption)
  ON_CBN_SELCHANGE(IDC_BEX_CATALOG, &CDlgBexWnd::OnCatalogChange)
  ON_MESSAGE(WM_WQB_TREEDBLCLK, &CDlgBexWnd::OnTreeDoubleClick)
END_MESSAGE_MAP()

CDlgBexWnd::CDlgBexWnd() : m_explorer(theApp.m_settings.codePage, theApp.m_settings.streamType) {}

BOOL CDlgBexWnd::CreatePane(CWnd* parent, const CRect& rect, SERVER_INFO* entry) {
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, 178)) return FALSE;
  // The entry is set before IsBw is first asked; its answer decides below whether the catalog list
  // is enabled and which columns the tree gets.
  m_explorer.SetEntry(entry);
  if (!m_catalogs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 10, 200), this,
                         IDC_BEX_CATALOG))
    return FALSE;
  m_catalogs.SetFont(parent->GetFont());
  m_catalogs.EnableWindow(m_explorer.IsBw());
  if (!m_tree.Create(0x54010001, CRect(0, 0, 10, 10), this, IDC_BEX_TREE)) return FALSE;
  m_tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  m_tree.SetStyle(0x3167FFD1);
  m_tree.SetItemHeight(16);
  if (m_images.Create(IDB_BWTREE, 16, 1, RGB(255, 0, 0))) m_tree.SetImageList(&m_images);
  if (m_explorer.IsBw()) {
    const int widths[] = {130, 120, 40};
    int i = 0;
    // The order is fixed by ShowNodes, which writes caption, name and type into columns 0, 1 and
    // 2.
    for (const wchar_t* c : {L"DSCRPTN", L"NAME", L"TYPE"}) m_tree.InsertColumn(c, 0x104145, widths[i++]);
  } else {
    m_tree.InsertColumn(L"FUNCTION_NAME", 0x104145, 200);
  }
  if (!CreateGrid(m_members, this, IDC_BEX_MEMBERS)) return FALSE;
  m_members.SetReadOnly(TRUE);
  // Its selected rows are dragged into the query pane as text.
  m_members.EnableDragAndDrop(1);
  if (!m_split.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, kSplitterHeight), this, IDC_BEX_SPLITTER, TRUE))
    return FALSE;
  m_split.SetPanes(&m_tree, &m_members);
  Layout();
  return TRUE;
}

void CDlgBexWnd::OnSize(UINT, int, int) { Layout(); }

// The catalogs on top, the tree down to the middle, the splitter, the
// member list below; a size change puts the split back in the middle, and
// the splitter stays 58 pixels from the top and 64 from the bottom.
void CDlgBexWnd::Layout() {
  if (!m_members.m_hWnd || !m_split.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // Example with a client height of 400: half is 200, the tree takes 24 to 200, the splitter 200
  // to 206 and the member list the remaining 194. The splitter may move between 58 and 336.
  const int combo = 24, half = r.Height() / 2;
  MoveTo(m_catalogs, 0, 0, r.Width(), 200);
  MoveTo(m_tree, 0, combo, r.Width(), half - combo);
  MoveTo(m_members, 0, half + kSplitterHeight, r.Width(), r.Height() - half - kSplitterHeight);
  MoveTo(m_split, 0, half, r.Width(), kSplitterHeight);
  m_split.SetPanesLimit(r.top + 58, r.bottom - 64);
}

// Fills the list and selects the first catalog. This sends no CBN_SELCHANGE, so the cubes are
// fetched by a separate command or by the user's next choice.
void CDlgBexWnd::GetCatalogList() {
  CWaitCursor wait;
  m_catalogs.ResetContent();
  m_explorer.GetCatalogList();
  for (const Qz_WString& c : m_explorer.Catalogs()) m_catalogs.AddString(c);
  if (m_catalogs.GetCount() > 0) m_catalogs.SetCurSel(0);
}

void CDlgBexWnd::GetCubes() {
  CWaitCursor wait;
  CString catalog;
  if (m_catalogs.GetCurSel() >= 0) m_catalogs.GetLBText(m_catalogs.GetCurSel(), catalog);
  // One method serves both kinds of entry: cubes of the chosen catalog for BW, the function list
  // for the others. The bar sends both of its commands here.
  if (m_explorer.IsBw()) m_explorer.GetCubes(catalog);
  else m_explorer.GetFunctionList();
  // The items hold plain pointers to nodes owned by the explorer, so the old items are removed
  // before the new top nodes are shown.
  m_tree.DeleteAllItems();
  ShowNodes(ITEM_ROOT, m_explorer.Tops());
}

void CDlgBexWnd::OnCatalogChange() { GetCubes(); }

// Inserts one level only; the children of a node come in through Run when they are asked for. The
// item data is the node itself, not a copy, and the explorer stays its owner.
void CDlgBexWnd::ShowNodes(CTreeListItem* parent, std::vector<std::unique_ptr<BwNode>>& nodes) {
  for (auto& node : nodes) {
    CTreeListItem* item = m_tree.InsertItem(node->caption, parent, ITEM_LAST);
    if (!item) continue;
    m_tree.SetItemText(item, node->name, 1);
    m_tree.SetItemText(item, node->type, 2);
    m_tree.SetItemData(item, (DWORD_PTR)node.get());
    // Cubes 0, their children 1, the third level 2 but for the properties node.
    const int level = node->Level();
    const int image = level == 1 ? 0 : level == 3 && node->name.CompareNoCase(L"PROPERTIES") != 0 ? 2 : 1;
    m_tree.SetItemImage(item, image, image, image, image);
  }
  // ITEM_ROOT is a marker and no item of its own, so only real parents are expanded.
  if (parent != ITEM_ROOT) m_tree.Expand(parent, TLEXPAND_EXPAND);
}

BwNode* CDlgBexWnd::SelectedNode() {
  CTreeListItem* item = m_tree.GetSelectedItem();
  return item ? (BwNode*)m_tree.GetItemData(item) : nullptr;
}

// Sends the request for the selected node and shows the answer where it belongs: dimensions and
// hierarchies become children in the tree, the other kinds fill the member list. Without a
// selected node nothing is asked.
void CDlgBexWnd::Run(int kind) {
  CTreeListItem* item = m_tree.GetSelectedItem();
  BwNode* node = SelectedNode();
  if (!item || !node) return;
  CWaitCursor wait;
  m_explorer.Request(kind, node);
  if (kind == kBwDimensions || kind == kBwHierarchies) {
    while (CTreeListItem* child = m_tree.GetChildItem(item)) m_tree.DeleteItem(child);
    ShowNodes(item, node->children);
  } else {
    ShowMembers();
  }
}

void CDlgBexWnd::RefreshItem() {
  if (BwNode* node = SelectedNode()) Run(BwRefreshRequest(*node));
}

// The tree's begin-drag: the drag runs as an OLE drag of its own, so the
// control's own drag is refused.
BOOL CDlgBexWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  if (hdr->hwndFrom == m_tree.m_hWnd && hdr->code == TLNOTIFY_BEGINDRAG) {
    // The signed casts keep positions negative on a monitor left of or above the main one.
    const DWORD pos = ::GetMessagePos();
    m_tree.SetDragStart(CPoint((short)LOWORD(pos), (short)HIWORD(pos)));
    // Posted, so that the control has seen the refusal and finished with its own press before the
    // OLE drag begins.
    m_tree.PostMessage(WM_WQB_TREEDRAG);
    *result = -1;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

// One item that cannot be dropped refuses the whole selection, and so does an empty selection.
BOOL CDlgBexWnd::TreeSelectionDroppable() {
  if (!m_tree.m_hWnd || !m_tree.GetSelectedItem()) return FALSE;
  POSITION pos = m_tree.GetFirstSelectedItemPosition();
  while (pos) {
    CTreeListItem* item = m_tree.GetNextSelectedItem(pos);
    if (!item || !CanDropTreeItem((BwNode*)m_tree.GetItemData(item))) return FALSE;
  }
  return TRUE;
}

int CDlgBexWnd::TreeDropRows(Qz_Dataset& rows) {
  std::vector<const BwNode*> items;
  POSITION pos = m_tree.GetFirstSelectedItemPosition();
  while (pos) {
    if (CTreeListItem* item = m_tree.GetNextSelectedItem(pos)) {
      if (const BwNode* node = (const BwNode*)m_tree.GetItemData(item)) items.push_back(node);
    }
  }
  // The scope operator is needed: the method has the name of the free function and hides it.
  return ::TreeDropRows(items, rows);
}

// A row counts as selected by its first cell alone. The numbers start at 0 below the header and
// index the explorer's member list, from which ShowMembers fills this grid.
std::vector<int> CDlgBexWnd::SelectedMemberRows() const {
  std::vector<int> rows;
  for (int r = m_members.GetFixedRowCount(); r < m_members.GetRowCount(); ++r)
    if (m_members.IsCellSelected(r, 0)) rows.push_back(r - m_members.GetFixedRowCount());
  return rows;
}

void CDlgBexWnd::MemberDropRows(Qz_Dataset& rows) { MemberListRows(m_explorer.MemberList(), SelectedMemberRows(), 1, rows); }

LRESULT CDlgBexWnd::OnTreeDoubleClick(WPARAM, LPARAM) {
  if (BwNode* node = SelectedNode()) Run(BwDoubleClickRequest(*node, m_explorer.IsBw()));
  return 0;
}

void CDlgBexWnd::ShowMembers() {
  ShowDataset(m_members, m_explorer.MemberList());
}

void CDlgBexWnd::CopyCaption() {
  if (BwNode* node = SelectedNode()) PutOnClipboard(this, node->caption);
}

void CDlgBexWnd::CopyColumnsToClipboard() {
  Qz_Dataset clip(65001);
  // The same rows as for a drop, but with 0 where MemberDropRows passes 1.
  MemberListRows(m_explorer.MemberList(), SelectedMemberRows(), 0, clip);
  PutDatasetOnClipboard(this, clip);
}

// ---------------------------------------------------------------------------
// SQL helper bar

BEGIN_MESSAGE_MAP(CDlgSqlBar, CXTResizeDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgSqlBar::CDlgSqlBar() : CXTResizeDialog(IDD_SQLBAR) {}

BOOL CDlgSqlBar::CreateBar(CWnd* frame) { return Create(IDD_SQLBAR, frame); }

void CDlgSqlBar::ShowGroup(SERVER_INFO* entry) {
  // The old windows are destroyed before their objects are released. This happens for a null entry
  // too, which leaves the bar empty and its commands disabled.
  if (m_sqlTab && m_sqlTab->m_hWnd) m_sqlTab->DestroyWindow();
  if (m_bex && m_bex->m_hWnd) m_bex->DestroyWindow();
  m_sqlTab.reset();
  m_bex.reset();
  if (!entry || !m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  const bool sap = entry->DbType.CompareNoCase(L"SAP-BW") == 0 || entry->DbType.CompareNoCase(L"SAP-R3") == 0;
  if (sap) {
    std::unique_ptr<CDlgBexWnd> bex(new CDlgBexWnd);
    // The pane becomes a member only when all of its windows were made. Enabled and Command test
    // the members, so after a failure the commands stay off.
    if (bex->CreatePane(this, r, entry)) m_bex = std::move(bex);
    else PrintMessage(L"The BW explorer could not be made.");
  } else {
    std::unique_ptr<CSQLTab> tab(new CSQLTab);
    if (tab->CreateTab(this, r, IDC_SQL_TAB + 1)) {
      // Only after CreateTab, since it lays out and shows the child windows.
      tab->SetEntry(entry);
      m_sqlTab = std::move(tab);
    } else {
      PrintMessage(L"The SQL helper's pages could not be made.");
    }
  }
  // Posted, so OnSize fits the new pane to the bar after this call has returned.
  PostMessage(WM_SIZE, 0, MAKELPARAM(r.Width(), r.Height()));
}

// TRUE means the caller may go on: nothing to save, the answer No, or the text written. Cancel
// gives FALSE, and so does Yes when the export was cancelled or failed.
BOOL CDlgSqlBar::AskSaveSqlText() {
  if (!m_sqlTab || !m_sqlTab->m_hWnd || !m_sqlTab->IsTextChanged()) return TRUE;
  CWnd* main = AfxGetMainWnd();
  const int answer = ::MessageBoxW(main ? main->m_hWnd : m_hWnd, WqbMessageText(803, L"SQL"), WQB_PROFILE_NAME,
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return FALSE;
  if (answer == IDYES) return m_sqlTab->ExportSqlFile() == 1;
  return TRUE;
}

void CDlgSqlBar::OnSize(UINT type, int cx, int cy) {
  CXTResizeDialog::OnSize(type, cx, cy);
  CRect r;
  GetClientRect(&r);
  if (m_sqlTab && m_sqlTab->m_hWnd) m_sqlTab->MoveWindow(&r);
  if (m_bex && m_bex->m_hWnd) m_bex->MoveWindow(&r);
}

void CDlgSqlBar::OnDestroy() {
  // A parent gets WM_DESTROY before its children are destroyed, so the panes are released here
  // while their windows still exist.
  m_sqlTab.reset();
  m_bex.reset();
  CXTResizeDialog::OnDestroy();
}

// Returns 1 when the command belongs to the bar, with its state in enabled; 0 leaves enabled
// untouched and the command to others. A command that belongs to the bar is claimed even when its
// pane is missing, and then disabled.
int CDlgSqlBar::Enabled(UINT id, BOOL& enabled) {
  switch (id) {
    case ID_SQL_RUN: case ID_SQL_PLAN: case ID_SQL_IMPORT: case ID_SQL_EXPORT: case ID_SQL_REFRESHTABLES: case ID_SQL_TABLEINFO: case ID_SQL_MAKEDELETE:
      enabled = m_sqlTab != nullptr;
      return 1;
    case ID_SQL_SCHEMAS:
      enabled = m_sqlTab && m_sqlTab->IsDb2Mode();
      return 1;
    case ID_SQL_MAKESELECT: case ID_SQL_MAKEINSERT: case ID_SQL_MAKEUPDATE: case ID_SQL_COPYCOLUMNS:
      enabled = m_sqlTab && m_sqlTab->HasColumnSelection();
      return 1;
    case ID_SAP_GETCATALOG: case ID_SAP_GETCUBES: case ID_SAP_REFRESHITEM: case ID_SAP_COPYCOLUMNS:
    case ID_SAP_GETFUNCTIONS: case ID_SAP_COPYCAPTION:
      enabled = m_bex != nullptr;
      return 1;
  }
  return 0;
}

// Runs the command on the pane that is there; ShowGroup never leaves both. FALSE means that the id
// does not fit the present pane.
BOOL CDlgSqlBar::Command(UINT id) {
  if (m_sqlTab) {
    switch (id) {
      case ID_SQL_RUN: m_sqlTab->RunSql(); return TRUE;
      case ID_SQL_PLAN: m_sqlTab->PlanSql(); return TRUE;
      case ID_SQL_IMPORT: m_sqlTab->ImportSqlFile(); return TRUE;
      case ID_SQL_EXPORT: m_sqlTab->ExportSqlFile(); return TRUE;
      case ID_SQL_REFRESHTABLES: m_sqlTab->RefreshTableList(); return TRUE;
      case ID_SQL_TABLEINFO: m_sqlTab->ShowTableInformation(); return TRUE;
      case ID_SQL_SCHEMAS: m_sqlTab->FetchSchemaList(); return TRUE;
      case ID_SQL_MAKESELECT: case ID_SQL_MAKEINSERT: case ID_SQL_MAKEUPDATE: case ID_SQL_MAKEDELETE:
      case ID_SQL_COPYCOLUMNS:
        m_sqlTab->MakeText(id);
        return TRUE;
    }
  }
  if (m_bex) {
    switch (id) {
      case ID_SAP_GETCATALOG: m_bex->GetCatalogList(); return TRUE;
      case ID_SAP_GETCUBES: case ID_SAP_GETFUNCTIONS: m_bex->GetCubes(); return TRUE;
      case ID_SAP_REFRESHITEM: m_bex->RefreshItem(); return TRUE;
      case ID_SAP_COPYCOLUMNS: m_bex->CopyColumnsToClipboard(); return TRUE;
      case ID_SAP_COPYCAPTION: m_bex->CopyCaption(); return TRUE;
    }
  }
  return FALSE;
}

// The frame offers its commands here first.
BOOL CDlgSqlBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (code == (int)CN_UPDATE_COMMAND_UI && extra) {
    BOOL enabled = FALSE;
    if (Enabled(id, enabled)) {
      ((CCmdUI*)extra)->Enable(enabled);
      return TRUE;
    }
  } else if (code == CN_COMMAND && !info) {
    BOOL enabled = FALSE;
    // The state is worked out again, because a command can arrive without its menu item having
    // been updated. FALSE lets the frame offer the command elsewhere.
    if (Enabled(id, enabled) && enabled && Command(id)) return TRUE;
  }
  return FALSE;
}
