// Compile and Execute of the service view, the execute-service dialog, the
// result window, the batch compile dialog and the log viewer.
#include "WqbExecDlgs.h"

#include <qz/QzFile.h>

#include <algorithm>

#include "WqbApp.h"
#include "WqbBatch.h"
#include "WqbBars.h"
#include "WqbHelpers.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbServiceView.h"
#include "WqbUiHelpers.h"

namespace {

// Stands for a null value in the grids. On OK a dataset cell with this text, in upper or lower
// case, becomes an empty variant, which keeps null apart from an empty text.
const wchar_t kNull[] = L"[null]";

// Built anew for each request, so a change of the settings takes effect with the next call.
WqbCallOptions AppCall()
{
  WqbCallOptions call;
  call.codePage = theApp.m_settings.codePage;
  call.streamType = theApp.m_settings.streamType;
  return call;
}

// The position in out decides which log is meant, so this order must stay. The caller has to
// supply room for six values, since the array parameter is only a pointer.
void AppLogOptions(int out[6])
{
  const WqbSettings& s = theApp.m_settings;
  int values[6] = {s.servicelog, s.access, s.general, s.sendpacket, s.recvpacket, s.error};
  std::copy(values, values + 6, out);
}

int Ask(int message, const wchar_t* name)
{
  return AfxMessageBox(WqbMessageText(message, name), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void InitPageGrid(QzGridWnd& grid)
{
  grid.SetDefRowHeight(20);
  // The single fixed row holds the headings. Data therefore starts at GetFixedRowCount(), which
  // the loops over the grids use as their first row.
  grid.SetFixedRowCount(1);
}

// Removes blanks and tabs inside the name as well as around it: " my var " becomes "myvar".
Qz_WString WithoutBlanks(const CString& text)
{
  Qz_WString name = text.GetString();
  name.Remove(L' ');
  name.Remove(L'\t');
  return name;
}

// Null until RegisterResultTemplate has run; before that no result window can be opened. Once
// registered, the template belongs to the application.
CDocTemplate* g_resultTemplate = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Compile and Execute of the service view

int CChildView::SaveBeforeServerWork(int message)
{
  // Answers 1 when the command may go on. An unchanged service passes without a question.
  // Answering No stops the whole command instead of running the older stored text.
  if (!m_model || !m_model->modified) return 1;
  if (!Ask(message, m_model->serviceName)) return 0;
  // The server works on the stored text: after a failed save it would
  // compile or run what the user no longer sees.
  return SaveService() == 0;
}

void CChildView::CompileOnServer()
{
  CWaitCursor wait;
  // Reads m_model without a test, so callers must have checked it.
  CompileServiceOnServer(m_entry, m_model, m_model->serviceName, AppCall());
}

void CChildView::OnUpdateCompile(CCmdUI* ui)
{
  // A service is compiled only on a remote server, and a script needs no compiling.
  ui->Enable(m_model && m_loaded && m_entry && m_entry->remote && m_entry->PrgmType.CompareNoCase(L"Script") != 0);
}

void CChildView::OnCompile()
{
  if (!m_model || !m_loaded || !m_entry) return;
  if (!SaveBeforeServerWork(807)) return;
  CompileOnServer();
}

void CChildView::OnExecute()
{
  if (!m_model || !m_loaded || !m_entry) return;
  if (m_model->modified) {
    // The question differs for a remote and a local service, but in both cases a refusal or a
    // failed save ends the command.
    if (!SaveBeforeServerWork(m_model->remote ? 808 : 803)) return;
    if (m_entry->remote && m_entry->PrgmType != L"Script") CompileOnServer();
  }
  // Edits still in the dataset pages must reach the model first, because the inputs below are
  // built from it.
  m_tabs.Datasets().SavePages();
  BuildInputDatasets(*m_model, m_execInputs);
  BuildInputVariables(*m_model, m_execVars);
  CExecSvc dlg(AfxGetMainWnd(), g_pMainFrame ? g_pMainFrame->CurrentGroup() : nullptr);
  // The dialog works on a copy of the datasets but on m_execVars itself. Its OnOK is the only
  // place that rewrites either, so Cancel leaves both as they were built.
  dlg.m_datasets.Assign(m_execInputs);
  dlg.m_items = &m_execVars;
  if (dlg.DoModal() != IDOK) return;
  m_execInputs.Assign(dlg.m_datasets);
  Qz_VariableList vars;
  MakeVariableList(m_execVars, vars);
  // The result view gets lists of its own, separate from the inputs this view keeps.
  Qz_DatasetList inputs;
  inputs.Assign(m_execInputs);
  // Opened only after the dialog was confirmed, so cancelling never creates an empty result
  // window.
  CResultView* result = GetOrOpenResultView();
  if (!result) return;
  CFrameWnd* frame = result->GetParentFrame();
  if (frame) frame->ActivateFrame();
  CString title;
  title.Format(L"Result [%s]", m_model->serviceName.GetString());
  if (result->GetDocument()) result->GetDocument()->SetTitle(title);
  result->ExecuteService(m_entry->name, m_model->serviceName, m_model->remote, inputs, vars);
}

// ---------------------------------------------------------------------------
// CExecSvc

BEGIN_MESSAGE_MAP(CExecSvc, CXTResizeDialog)
  ON_BN_CLICKED(IDC_EXEC_ADD, &CExecSvc::OnAddRow)
  ON_BN_CLICKED(IDC_EXEC_DELETE, &CExecSvc::OnDeleteRows)
  ON_BN_CLICKED(IDC_EXEC_LOAD, &CExecSvc::OnLoadPage)
  ON_BN_CLICKED(IDC_EXEC_SAVE, &CExecSvc::OnSavePage)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CExecSvc::CExecSvc(CWnd* parent, const SERVER_INFO* group) : CXTResizeDialog(IDD_EXECSVC, parent), m_group(group) {}

CExecSvc::~CExecSvc() {}

BOOL CExecSvc::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_EXEC_TABS, this);
  SetResize(IDC_EXEC_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  for (int id : {IDC_EXEC_ADD, IDC_EXEC_DELETE, IDC_EXEC_LOAD, IDC_EXEC_SAVE})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  // The parameter page is required, so the dialog closes if its grid cannot be created. A dataset
  // grid that fails is merely left out.
  if (!m_params.Create(CRect(0, 0, 0, 0), this, IDC_EXEC_PARAMGRID, WS_CHILD | WS_TABSTOP)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  InitPageGrid(m_params);
  FillParameterGrid();
  // Must be added first: CurrentGrid takes page 0 as the parameters and page n as m_grids[n - 1].
  m_tabs.AddControl(L"Parameter", &m_params);
  for (int i = 0; i < m_datasets.Count(); ++i) {
    auto grid = std::make_unique<QzGridWnd>();
    if (!grid->Create(CRect(0, 0, 0, 0), this, IDC_EXEC_FIRSTGRID + (UINT)m_grids.size(), WS_CHILD | WS_TABSTOP)) continue;
    InitGrid(*grid);
    FillGridFromDataset(*grid, *m_datasets.GetItem(i));
    m_tabs.AddControl(m_datasets.GetItem(i)->GetId(), grid.get());
    // Moving the unique_ptr leaves the grid at its address, so the pointer given to the tab
    // control stays good as the vector grows.
    m_grids.push_back(std::move(grid));
  }
  m_tabs.SetActiveView(0);
  return TRUE;
}

void CExecSvc::InitGrid(QzGridWnd& grid) { InitPageGrid(grid); }

void CExecSvc::FillParameterGrid()
{
  grid_header_info_ columns[] = {{L"Name", QZGC_TEXT, QZGS_PLAIN, 80},
                                 {L"Value", QZGC_TEXT, QZGS_PLAIN, 80},
                                 {L"Type", QZGC_TEXT, QZGS_PLAIN, 80}};
  m_params.InitHeader(columns, 3);
  bool sapR3 = m_group && m_group->DbType.CompareNoCase(L"SAP-R3") == 0;
  std::vector<Qz_WString> shown;
  // Without a variable list the grid keeps its headings and stays empty.
  for (int i = 0; m_items && i < m_items->Count(); ++i) {
    const ExecVarItem* item = (const ExecVarItem*)m_items->GetItem(i);
    Qz_WString lower = item->name;
    lower.MakeLower();
    // Names are compared in lower case and the first one wins: "Id" followed by "ID" gives one
    // row, "Id".
    if (std::find(shown.begin(), shown.end(), lower) != shown.end()) continue;
    // For SAP-R3 this variable is not offered. As OnOK rebuilds the list from the grid, a variable
    // left out here is also gone from the list after OK.
    if (sapR3 && item->name.CompareNoCase(L"FUNCTION") == 0) continue;
    shown.push_back(lower);
    int row = m_params.RowAdd();
    m_params.SetCellText(row, 0, item->name);
    // Every execution starts from empty values.
    m_params.SetCellText(row, 1, kNull);
    m_params.SetCellText(row, 2, item->type.IsEmpty() ? L"STRING" : item->type.GetString());
  }
  m_params.AutoSizeColumns();
}

// Maps the selected tab to its grid: page 0 is the parameter grid, page 2 is m_grids[1]. No
// selection (-1) or a page beyond the vector gives null, which callers must test.
QzGridWnd* CExecSvc::CurrentGrid()
{
  int page = m_tabs.GetCurSel();
  if (page <= 0) return page == 0 ? &m_params : nullptr;
  return page - 1 < (int)m_grids.size() ? m_grids[page - 1].get() : nullptr;
}

void CExecSvc::OnAddRow()
{
  QzGridWnd* grid = CurrentGrid();
  // A dataset without columns has no cell to edit, so no row is added.
  if (!grid || grid->GetColumnCount() == 0) return;
  int row = grid->RowAdd();
  if (grid == &m_params) {
    grid->SetCellText(row, 1, kNull);
    grid->SetCellText(row, 2, L"STRING");
  } else {
    // Each cell starts as null, except a leading _RowStatus_ column, which is left blank.
    for (int c = 0; c < grid->GetColumnCount(); ++c)
      if (c != 0 || grid->GetHeaderText(0).CompareNoCase(L"_RowStatus_") != 0) grid->SetCellText(row, c, kNull);
  }
  grid->AutoSizeColumns();
  grid->SetFocusCell(row, 0);
  grid->SetFocus();
}

// The rows go from the grid only: the records are rewritten by OK, so
// Cancel keeps every record the dialog was given.
void CExecSvc::OnDeleteRows()
{
  QzGridWnd* grid = CurrentGrid();
  if (!grid) return;
  int first = grid->GetFixedRowCount(), count = grid->GetRowCount();
  std::vector<int> rows;
  // Collects a row once, at its first selected cell, however many of its cells are selected. The
  // rows come out in ascending order, on which the removal below relies.
  for (int r = first; r < count; ++r)
    for (int c = 0; c < grid->GetColumnCount(); ++c)
      if (grid->IsCellSelected(r, c)) {
        rows.push_back(r);
        break;
      }
  QzCellPos focus = grid->GetFocusCell();
  // With nothing selected the focused row is deleted, unless it is a heading row.
  if (rows.empty() && focus.row >= first && focus.row < count) rows.push_back(focus.row);
  // Removes from the bottom up, because removing a row shifts the numbers of those below it.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) grid->RowRemove(*r);
  if (grid->GetRowCount() > first && focus.col >= 0) {
    // Moves the focus up by the number of rows removed above it. With one heading row, removing
    // rows 2 and 3 while row 5 has the focus gives 5 - 2 = 3, the same record as before.
    int row = focus.row - (int)std::count_if(rows.begin(), rows.end(), [&](int r) { return r < focus.row; });
    // Keeps the focus on a data row: if the last row, 6, is removed, six rows remain counting the
    // heading, and the focus goes to row 5.
    row = std::max(first, std::min(row, grid->GetRowCount() - 1));
    grid->SetFocusCell(row, focus.col);
    grid->SetSelectedRange(row, focus.col, row, focus.col);
  }
}

void CExecSvc::OnLoadPage()
{
  QzGridWnd* grid = CurrentGrid();
  if (!grid) return;
  bool params = grid == &m_params;
  Qz_WString path;
  if (OpenFileDialog(m_hWnd, path, params ? L"Parameter Files" : L"Dataset Files", params ? L"var" : L"dts", 0) != 1)
    return;
  Qz_Buffer bytes;
  // An unreadable or empty file leaves the grid as it is.
  if (!ReadFileToBuffer(path, bytes) || bytes.IsEmpty()) return;
  Qz_Dataset ds(theApp.m_settings.codePage);
  int loaded = ds.LoadDataXml(bytes);
  if (params) {
    // The three columns are required before the grid is touched, so a file of another kind does
    // not damage the page.
    if (!loaded || ds.GetColIndex(L"Name") < 0 || ds.GetColIndex(L"Value") < 0 || ds.GetColIndex(L"Type") < 0) return;
    grid_header_info_ columns[] = {{L"Name", QZGC_TEXT, QZGS_PLAIN, 80},
                                   {L"Value", QZGC_TEXT, QZGS_PLAIN, 80},
                                   {L"Type", QZGC_TEXT, QZGS_PLAIN, 80}};
    m_params.InitHeader(columns, 3);
    for (int r = 0; r < ds.GetRowCount(); ++r) {
      int row = m_params.RowAdd();
      const wchar_t* names[] = {L"Name", L"Value", L"Type"};
      // Cells are fetched by column name, so the order of the columns in the file does not matter.
      for (int c = 0; c < 3; ++c) {
        Qz_Variant v;
        ds.GetColumn(r, names[c], v);
        m_params.SetCellText(row, c, v.ToString());
      }
    }
    m_params.AutoSizeColumns();
    return;
  }
  if (loaded < 0) return;
  // Only the grid takes the loaded rows; the dialog's dataset changes when OK is pressed.
  FillGridFromDataset(*grid, ds);
}

void CExecSvc::OnSavePage()
{
  QzGridWnd* grid = CurrentGrid();
  if (!grid) return;
  bool params = grid == &m_params;
  Qz_WString path;
  if (SaveFileDialog(m_hWnd, path, params ? L"Variable Files" : L"Dataset Files", params ? L"var" : L"dts", 0) != 1)
    return;
  Qz_Dataset ds(theApp.m_settings.codePage);
  // Saves what the grid shows now, including edits not yet confirmed with OK.
  ReadGridToDataset(*grid, ds);
  int page = m_tabs.GetCurSel();
  // A grid other than the parameter grid comes from page 1 or higher, so page - 1 is not negative
  // here.
  ds.SetId(params ? Qz_WString(L"Parameter") : m_datasets.GetItem(page - 1)->GetId());
  Qz_Buffer bytes;
  // The bytes as the dataset wrote them, so a load reads them back whole.
  if (ds.SaveDataXml(bytes, 1, 1, 1, 0) <= 0 || Qz_File::WriteFile(path, bytes) < 0)
    ShowPlainMessage(Qz_WString(L"The file could not be written. ") + path);
}

void CExecSvc::OnOK()
{
  if (m_items) {
    // The items are owned through raw pointers, so the old ones are freed before new ones are
    // built from the grid. The list object itself belongs to the caller, who sees the result
    // directly.
    FreeExecVarItems(*m_items);
    for (int r = m_params.GetFixedRowCount(); r < m_params.GetRowCount(); ++r) {
      // A row whose name is empty or only blanks is dropped, so a row added by mistake does no
      // harm.
      Qz_WString name = WithoutBlanks(m_params.GetCellText(r, 0));
      if (name.IsEmpty()) continue;
      // The item takes name, type, value while the grid shows name, value, type, hence column 2
      // before column 1. The value is kept as shown, even if it is "[null]".
      m_items->Add(new ExecVarItem{name, m_params.GetCellText(r, 2).GetString(), m_params.GetCellText(r, 1).GetString()});
    }
  }
  for (int i = 0; i < m_datasets.Count() && i < (int)m_grids.size(); ++i) {
    Qz_Dataset& ds = *m_datasets.GetItem(i);
    QzGridWnd& grid = *m_grids[i];
    // The records are replaced as a whole: deleted and added rows need no tracking, and each value
    // is set again from its cell text under the column's heading.
    ds.DeleteAllRows();
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) {
      int row = ds.AppendRow();
      for (int c = 0; c < grid.GetColumnCount(); ++c) {
        CString text = grid.GetCellText(r, c);
        if (text.CompareNoCase(kNull) == 0)
          ds.SetColumn(row, grid.GetHeaderText(c), Qz_Variant());
        else
          ds.SetColumn(row, grid.GetHeaderText(c), text.GetString());
      }
    }
  }
  EndDialog(IDOK);
}

void CExecSvc::OnDestroy()
{
  while (m_tabs.m_hWnd && m_tabs.GetPageCount() > 0) m_tabs.DeleteView(m_tabs.GetPageCount() - 1);
  // Runs after the pages have left the tab control. The windows are destroyed before clear()
  // deletes the grid objects they belong to.
  for (auto& g : m_grids)
    if (g->m_hWnd) g->DestroyWindow();
  m_grids.clear();
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// The result window

IMPLEMENT_DYNCREATE(CResultDoc, CDocument)
IMPLEMENT_DYNCREATE(CResultView, CFormView)
IMPLEMENT_DYNCREATE(CResultFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CResultFrame, CMDIChildWnd)
  ON_COMMAND(ID_WND_CLOSE, &CResultFrame::OnCloseCommand)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CResultView, CFormView)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_SVC_EXECUTE, &CResultView::OnExecuteService)
  ON_UPDATE_COMMAND_UI(ID_SVC_EXECUTE, &CResultView::OnUpdateExecuteService)
END_MESSAGE_MAP()

CResultView::CResultView() : CFormView(IDD_RESULTVIEW), m_vars(), m_dss() {}

CResultView::~CResultView() {}

void CResultView::OnInitialUpdate()
{
  CFormView::OnInitialUpdate();
  CRect r;
  CWnd* place = GetDlgItem(IDC_RESULT_TABS);
  // The placeholder gives its position and id to the tab control, so it must be gone before that
  // is created.
  if (place) {
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    place->DestroyWindow();
  }
  m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, r, this, IDC_RESULT_TABS);
  GetClientRect(&m_client);
  // The tabs fill the whole client area whatever the placeholder's size was.
  if (m_tabs.m_hWnd) m_tabs.MoveWindow(&m_client);
}

void CResultView::OnSize(UINT type, int cx, int cy)
{
  CFormView::OnSize(type, cx, cy);
  // Remembered even while there are no tabs, since AddDatasetPage creates its grids with this
  // rectangle. The handle test is needed because WM_SIZE can arrive before OnInitialUpdate has
  // created the tab control.
  m_client.SetRect(0, 0, cx, cy);
  if (m_tabs.m_hWnd) m_tabs.MoveWindow(&m_client);
}

// Adds one read-only page, or returns -1 and leaves nothing behind: if the tab control refuses the
// grid, its window is destroyed here and the object goes with the unique_ptr.
int CResultView::AddDatasetPage(const Qz_Dataset& ds)
{
  auto grid = std::make_unique<QzGridWnd>();
  if (!grid->Create(m_client, this, IDC_RESULT_FIRSTGRID + (UINT)m_grids.size(), WS_CHILD | WS_TABSTOP)) return -1;
  InitPageGrid(*grid);
  FillGridFromDataset(*grid, ds);
  grid->SetReadOnly(TRUE);
  if (!m_tabs.AddControl(ds.GetId(), grid.get())) {
    grid->DestroyWindow();
    return -1;
  }
  m_grids.push_back(std::move(grid));
  return 0;
}

void CResultView::ClearResultPages()
{
  while (m_tabs.m_hWnd && m_tabs.GetPageCount() > 0) m_tabs.DeleteView(m_tabs.GetPageCount() - 1);
  // The order matters: pages out of the tab control first, then the windows, then the objects.
  // Deleting the grids earlier would leave the tab control with dead pointers.
  for (auto& g : m_grids)
    if (g->m_hWnd) g->DestroyWindow();
  m_grids.clear();
}

int CResultView::SelectedPage() const { return m_tabs.m_hWnd ? m_tabs.GetCurSel() : -1; }

int CResultView::ExecuteService(const wchar_t* serverName, const wchar_t* serviceName, int remote,
                                const Qz_DatasetList& dss, const Qz_VariableList& vars)
{
  m_service = serviceName;
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  // A repeated execution can come after another group was opened, so name and remote flag must
  // still match, and the service must still be listed. A refusal returns 0 and keeps the pages
  // already shown.
  if (!group || group->name != serverName || group->remote != remote) return 0;
  if (!g_pMainFrame->ServiceListBar().Services().Find(serviceName)) return 0;
  m_server = serverName;
  m_remote = remote;
  ClearResultPages();
  // Kept so that the command of the result window can run the same service again with the same
  // input.
  m_vars.Assign(vars);
  m_dss.Assign(dss);
  int logs[6];
  AppLogOptions(logs);
  ServiceExecution run;
  int shown;
  {
    // The block ends the wait cursor before the pages are built.
    CWaitCursor wait;
    shown = run.Execute(group, serviceName, dss, vars, logs, AppCall());
  }
  if (!shown) return 0;
  for (const auto& page : run.pages) AddDatasetPage(*page);
  // The run may name no page, or one beyond those that could be added; then the tab control's own
  // choice stays.
  if (run.selectedPage >= 0 && run.selectedPage < m_tabs.GetPageCount()) m_tabs.SetActiveView(run.selectedPage);
  return 1;
}

void CResultView::OnExecuteService()
{
  // ExecuteService assigns its arguments to these same members, so it is given copies. Passing the
  // members would make it assign each of them from itself.
  Qz_WString server = m_server, service = m_service;
  Qz_DatasetList dss;
  dss.Assign(m_dss);
  Qz_VariableList vars;
  vars.Assign(m_vars);
  ExecuteService(server, service, m_remote, dss, vars);
}

BOOL CResultView::PreTranslateMessage(MSG* msg)
{
  if (msg->message == WM_LBUTTONDBLCLK) {
    int page = SelectedPage();
    QzGridWnd* grid = page >= 0 && page < (int)m_grids.size() ? m_grids[page].get() : nullptr;
    // The click may land on a child window of the grid, such as a cell editor, so children count
    // as well.
    if (grid && (msg->hwnd == grid->m_hWnd || ::IsChild(grid->m_hWnd, msg->hwnd))) {
      QzCellPos cell = grid->GetFocusCell();
      if (cell.IsValid()) {
        Qz_WString line;
        // The printed row counts from 1 without the headings: with one fixed row, grid row 3 is 3
        // - 1 + 1 = 3, and the first data row is 1.
        line.Format(L"Column: [%s], Row: [%ld] -> %s", grid->GetHeaderText(cell.col).GetString(),
                    (long)(cell.row - grid->GetFixedRowCount() + 1), grid->GetCellText(cell.row, cell.col).GetString());
        PrintMessage(line);
      }
      // The double-click ends here even without a valid cell, so the grid itself does not receive
      // it.
      return TRUE;
    }
  }
  return CFormView::PreTranslateMessage(msg);
}

void CResultView::OnDestroy()
{
  m_server.Empty();
  m_service.Empty();
  m_vars.RemoveAll();
  m_dss.RemoveAll();
  ClearResultPages();
  CFormView::OnDestroy();
}

CDocTemplate* RegisterResultTemplate(CWinApp* app)
{
  // Further calls return the first template, so it is registered with the application only once.
  if (g_resultTemplate) return g_resultTemplate;
  g_resultTemplate = new CMultiDocTemplate(IDR_SERVICE, RUNTIME_CLASS(CResultDoc), RUNTIME_CLASS(CResultFrame),
                                           RUNTIME_CLASS(CResultView));
  app->AddDocTemplate(g_resultTemplate);
  return g_resultTemplate;
}

CResultView* GetOrOpenResultView()
{
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!main || !g_resultTemplate) return nullptr;
  // Walks the MDI children from the top of the Z order, so the result window used last is found
  // first and reused.
  for (HWND w = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    // FromHandlePermanent returns only windows that already have an MFC object and makes no
    // temporary ones. Other children fail the cast and are passed over.
    auto* frame = dynamic_cast<CResultFrame*>(CWnd::FromHandlePermanent(w));
    if (frame && dynamic_cast<CResultView*>(frame->GetActiveView())) return (CResultView*)frame->GetActiveView();
  }
  CDocument* doc = g_resultTemplate->CreateNewDocument();
  if (!doc) return nullptr;
  CFrameWnd* frame = g_resultTemplate->CreateNewFrame(doc, nullptr);
  if (!frame) {
    // Without a frame nothing else owns the new document, so it is deleted here.
    delete doc;
    return nullptr;
  }
  // The document is initialised before InitialUpdateFrame, which triggers the view's
  // OnInitialUpdate and with it the creation of the tabs.
  doc->OnNewDocument();
  g_resultTemplate->InitialUpdateFrame(frame, doc, TRUE);
  return dynamic_cast<CResultView*>(frame->GetActiveView());
}

// ---------------------------------------------------------------------------
// CBatchCompileDlg

BEGIN_MESSAGE_MAP(CBatchCompileDlg, CXTResizeDialog)
  ON_BN_CLICKED(IDC_BATCH_COMPILE, &CBatchCompileDlg::OnCompile)
  ON_BN_CLICKED(IDC_BATCH_SELECTALL, &CBatchCompileDlg::OnSelectAll)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBatchCompileDlg::CBatchCompileDlg(CWnd* parent) : CXTResizeDialog(IDD_BATCHCOMPILE, parent) {}

BOOL CBatchCompileDlg::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_BATCH_LIST, this);
  SetResize(IDC_BATCH_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  for (int id : {IDC_BATCH_COMPILE, IDC_BATCH_SELECTALL, IDOK}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.SetHeadings(L"Service ID,250;");
  // The headings have to exist before the stored widths can be applied to them.
  m_list.LoadColumnWidths(L"CDlgBatchCompile");
  for (const ServiceModel* m : m_services) m_list.AddItem(m->serviceName);
  m_list.Sort(0, TRUE);
  // The first row gets the focus but is not selected, so nothing is compiled unless the user picks
  // it.
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  CXTWindowPos placement;
  placement.LoadWindowPos(this, L"CDlgBatchCompile");
  return TRUE;
}

void CBatchCompileDlg::OnCompile()
{
  std::vector<Qz_WString> names;
  // Services are passed on by name because the list was sorted, so a row number no longer matches
  // the position in m_services.
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
    names.push_back(m_list.GetItemText(i, 0).GetString());
  if (names.empty() || !m_server) return;
  CWaitCursor wait;
  BatchCompileServices(m_server, m_services, names, AppCall());
}

void CBatchCompileDlg::OnSelectAll()
{
  CWaitCursor wait;
  for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  // A list without the focus may hide its selection, so the focus moves there to make the result
  // visible.
  m_list.SetFocus();
}

void CBatchCompileDlg::OnDestroy()
{
  // Position and column widths are read from live windows, so they are saved before the base class
  // handles the destruction.
  CXTWindowPos placement;
  placement.SaveWindowPos(this, L"CDlgBatchCompile");
  m_list.SaveColumnWidths(L"CDlgBatchCompile");
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// CLogViewer

namespace {

// Ties a check box to the kind of log requested from the server and to the child id of the grid
// that shows it.
struct LogChoice {
  int checkBox;
  int kind;
  UINT gridId;
};
// The order here is the order of the tabs. It differs from the kind numbers: the service log comes
// first but is kind 5.
const LogChoice kLogChoices[] = {
    {IDC_LOG_SERVICE, 5, 2501},    {IDC_LOG_ACCESS, 0, 2502},     {IDC_LOG_GENERAL, 2, 2503},
    {IDC_LOG_SENDPACKET, 3, 2504}, {IDC_LOG_RECVPACKET, 4, 2505}, {IDC_LOG_ERROR, 1, 2506},
};

}  // namespace

BEGIN_MESSAGE_MAP(CLogViewer, CXTResizeDialog)
  ON_BN_CLICKED(IDC_LOG_VIEW, &CLogViewer::OnViewLog)
  ON_CBN_SELCHANGE(IDC_LOG_SERVER, &CLogViewer::OnServerChange)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CLogViewer::CLogViewer(CWnd* parent, SERVER_INFO* server) : CXTResizeDialog(IDD_LOGVIEWER, parent), m_server(server) {}

CLogViewer::~CLogViewer() {}

BOOL CLogViewer::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_LOG_TABS, this);
  SetResize(IDC_LOG_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_LOG_VIEW, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  auto* servers = (CComboBox*)GetDlgItem(IDC_LOG_SERVER);
  // AddString returns the place where the name was inserted, which is then selected.
  if (m_server && servers) servers->SetCurSel(servers->AddString(m_server->name));
  // Has to follow the selection of the server, since without one FillRequestList leaves the list
  // empty.
  FillRequestList();
  CXTWindowPos placement;
  placement.LoadWindowPos(this, L"CDlgLogViewer");
  return TRUE;
}

void CLogViewer::FillRequestList()
{
  auto* requests = (CComboBox*)GetDlgItem(IDC_LOG_REQUEST);
  auto* servers = (CComboBox*)GetDlgItem(IDC_LOG_SERVER);
  if (!requests || !servers) return;
  // Cleared before the tests below, so no requests of an earlier server stay on show.
  requests->ResetContent();
  if (!m_server || servers->GetCurSel() < 0) return;
  for (int i = 0; i < m_server->list.Count(); ++i) {
    const ServiceRequestRecord* r = GetRequestRecord(*m_server, i);
    // The record's address is stored with its line, as the position in the combo box can differ
    // from i when records are skipped or the box sorts. The records stay owned by the server
    // entry, whose list must not change while they are shown here.
    if (r) requests->SetItemDataPtr(requests->AddString(RequestRecordText(*r)), (void*)r);
  }
  if (requests->GetCount() > 0) requests->SetCurSel(0);
}

void CLogViewer::OnViewLog()
{
  auto* requests = (CComboBox*)GetDlgItem(IDC_LOG_REQUEST);
  int chosen = requests ? requests->GetCurSel() : -1;
  if (chosen < 0 || !m_server) return;
  const auto* record = (const ServiceRequestRecord*)requests->GetItemDataPtr(chosen);
  if (!record) return;
  // The old tabs go before the new logs are fetched, so the logs of two requests are never shown
  // together.
  ClearLogs();
  CWaitCursor wait;
  for (const LogChoice& choice : kLogChoices) {
    if (IsDlgButtonChecked(choice.checkBox) != BST_CHECKED) continue;
    Qz_Dataset display(theApp.m_settings.codePage);
    Qz_VariableList answer;
    int hasData = 0;
    int result = FetchServerLog(m_server, choice.kind, record->listener, record->request, AppCall(), display, hasData,
                                answer);
    // A failed call and an empty log are treated alike: the answer's variables are printed, no tab
    // is added, and the next kind is tried.
    if (result != 0 || !hasData) {
      PrintVariables(answer);
      continue;
    }
    auto grid = std::make_unique<QzGridWnd>();
    if (!grid->Create(CRect(0, 0, 0, 0), this, choice.gridId, WS_CHILD | WS_TABSTOP)) continue;
    InitPageGrid(*grid);
    FillGridFromDataset(*grid, display);
    if (choice.kind == 5) grid->SetReadOnly(TRUE);
    // The result is used without a test, so each kind in kLogChoices must be known to
    // FindServerLogKind.
    m_tabs.AddControl(FindServerLogKind(choice.kind)->caption, grid.get());
    m_grids.push_back(std::move(grid));
  }
  if (m_tabs.GetPageCount() > 0) {
    m_tabs.SetActiveView(0);
    m_tabs.PostMessage(WM_SETFOCUS);
  }
}

// Releases pages, windows and objects in the same order as ClearResultPages, and can be called
// with no logs shown.
void CLogViewer::ClearLogs()
{
  while (m_tabs.m_hWnd && m_tabs.GetPageCount() > 0) m_tabs.DeleteView(m_tabs.GetPageCount() - 1);
  for (auto& g : m_grids)
    if (g->m_hWnd) g->DestroyWindow();
  m_grids.clear();
}

void CLogViewer::OnDestroy()
{
  CXTWindowPos placement;
  placement.SaveWindowPos(this, L"CDlgLogViewer");
  ClearLogs();
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// The batch compile and log viewer commands of the application

void CWQBApp::OnUpdateBatchCompile(CCmdUI* ui)
{
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  // Batch compiling needs a remote group. The command handler tests this again, since a command
  // can arrive without the menu state having been updated.
  ui->Enable(group && group->remote);
}

void CWQBApp::OnBatchCompile()
{
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  if (!group || !group->remote) return;
  CBatchCompileDlg dlg(AfxGetMainWnd());
  const WqbServiceList& services = g_pMainFrame->ServiceListBar().Services();
  // The dialog only borrows the models and the group; both stay with the service list bar while
  // the modal dialog runs.
  for (size_t i = 0; i < services.Count(); ++i) dlg.m_services.push_back(services.At(i));
  dlg.m_server = group;
  dlg.DoModal();
}

void CWQBApp::OnUpdateLogViewer(CCmdUI* ui)
{
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  // Logs are fetched from the server, so the route chosen for the group must be the server route
  // and not just any open group.
  ui->Enable(group && ChooseRoute(*group) == kRouteServer);
}

void CWQBApp::OnLogViewer()
{
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  if (!group || ChooseRoute(*group) != kRouteServer) return;
  CLogViewer dlg(AfxGetMainWnd(), group);
  dlg.DoModal();
}

// ---------------------------------------------------------------------------
// CDlgBatchSaveSvc and Save All Compress

BEGIN_MESSAGE_MAP(CDlgBatchSaveSvc, CXTResizeDialog)
  ON_BN_CLICKED(IDC_BSAVE_BROWSE, &CDlgBatchSaveSvc::OnBrowse)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgBatchSaveSvc::CDlgBatchSaveSvc(CWnd* parent) : CXTResizeDialog(IDD_BATCHSAVE, parent) {}

BOOL CDlgBatchSaveSvc::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_BSAVE_LIST, this);
  SetResize(IDC_BSAVE_FOLDER, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_BSAVE_BROWSE, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_BSAVE_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (m_server) SetDlgItemText(IDC_BSAVE_FOLDER, DefaultCompressFolder(*m_server));
  m_list.SetHeadings(L"Service ID, 250;");
  m_list.LoadColumnWidths(L"CDlgBatchSaveSvc");
  for (const ServiceModel* m : m_services) m_list.AddItem(m->serviceName);
  m_list.Sort(0, TRUE);
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  CXTWindowPos placement;
  placement.LoadWindowPos(this, L"CDlgBatchSaveSvc");
  return TRUE;
}

void CDlgBatchSaveSvc::OnBrowse()
{
  CString text;
  GetDlgItemText(IDC_BSAVE_FOLDER, text);
  Qz_WString folder = text.GetString();
  // If the folder typed in does not exist, browsing starts from the group's own service folder
  // instead.
  if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES && m_server) folder = m_server->svc_forder;
  BrowseForFolder(m_hWnd, folder);
  // An empty result leaves the typed folder in place.
  if (!folder.IsEmpty()) SetDlgItemText(IDC_BSAVE_FOLDER, folder);
}

void CDlgBatchSaveSvc::OnOK()
{
  std::vector<Qz_WString> names;
  // Collected by name for the same reason as in the batch compile dialog: the list is sorted.
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
    names.push_back(m_list.GetItemText(i, 0).GetString());
  if (names.empty() || !m_server) return;
  CString target;
  GetDlgItemText(IDC_BSAVE_FOLDER, target);
  CWaitCursor wait;
  // A negative result keeps the dialog open, so the user can change the folder or the selection
  // and try again.
  if (BatchCompressServices(*m_server, names, target, theApp.m_settings.codePage) < 0) return;
  EndDialog(IDOK);
}

void CDlgBatchSaveSvc::OnDestroy()
{
  CXTWindowPos placement;
  placement.SaveWindowPos(this, L"CDlgBatchSaveSvc");
  m_list.SaveColumnWidths(L"CDlgBatchSaveSvc");
  CXTResizeDialog::OnDestroy();
}

void CWQBApp::OnUpdateSaveAllCompress(CCmdUI* ui)
{
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  // The reverse of batch compile: only a local group is offered here, because the services are
  // copied from their files.
  ui->Enable(group && group->remote == 0);
}

void CWQBApp::OnSaveAllCompress()
{
  SERVER_INFO* group = g_pMainFrame ? g_pMainFrame->ServiceListBar().Group() : nullptr;
  if (!group || group->remote != 0) return;
  // Sent, not posted, so the save has been carried out before the modified flags are examined
  // below.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SVC_SAVEALL);
  const WqbServiceList& services = g_pMainFrame->ServiceListBar().Services();
  // A service whose save failed would be copied from its stale file.
  for (size_t i = 0; i < services.Count(); ++i)
    if (services.At(i)->shown && services.At(i)->modified) return;
  CDlgBatchSaveSvc dlg(AfxGetMainWnd());
  for (size_t i = 0; i < services.Count(); ++i) dlg.m_services.push_back(services.At(i));
  dlg.m_server = group;
  dlg.DoModal();
}
