/*
 * Runs the pane in which the MDX queries of a SAP BW service are put together. The service model
 * holds the data; the grid shows one section of the chosen query, and the editor shows the text
 * built for the query. An edit, a paste or a drop changes the model first, then the grid is
 * brought up to date and SectionChanged rebuilds the text and marks the view modified. Drags over
 * the grid are passed to the pane, which fetches the rows from the BW explorer. CreatePane has to
 * come first, and SetModel then supplies the data.
 */
#include "WqbQueryPane.h"

#include <Scintilla.h>

#include "ServiceModel.h"
#include "WqbApp.h"
#include "WqbBars.h"
#include "WqbEditorStyles.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbSapExplorer.h"
#include "WqbServiceView.h"
#include "WqbSqlWindows.h"
#include "WqbUiHelpers.h"

namespace {

const int kLexerSql = 7;
const char kMdxKeywords[] =
    "columns on empty non rows members including sap variables properties max sum min count end and or between insert "
    "delete update select where from to into create in not set to_date to_char table join inner case as distance "
    "order group by distinct desc max min";

// Null until the main frame exists; the drag and drop code then refuses the drop.
CDlgBexWnd* BexPane() { return g_pMainFrame ? g_pMainFrame->SqlBar().BexPane() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// The section grid

DROPEFFECT CQueryGrid::OnDragEnter(COleDataObject* data, DWORD, CPoint) { return m_pane->DragOver(data); }

// Entering and moving run the same test, so the answer and the highlight follow the drag. Key
// state and position play no part.
DROPEFFECT CQueryGrid::OnDragOver(COleDataObject* data, DWORD, CPoint) { return m_pane->DragOver(data); }

void CQueryGrid::OnDragLeave() { m_pane->DragLeave(); }

BOOL CQueryGrid::OnDrop(COleDataObject* data, DROPEFFECT, CPoint) { return m_pane->Drop(data); }

// ---------------------------------------------------------------------------
// The pane

BEGIN_MESSAGE_MAP(CDlgGenQuery, CWnd)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_CONTEXTMENU()
  ON_CBN_SELCHANGE(IDC_QUERY_LIST, &CDlgGenQuery::OnQueryChange)
  ON_CBN_SELCHANGE(IDC_SECTION_LIST, &CDlgGenQuery::OnSectionChange)
  ON_BN_CLICKED(IDC_ROW_DELETE, &CDlgGenQuery::OnDeleteButton)
  ON_BN_CLICKED(IDC_ROW_UP, &CDlgGenQuery::OnUpButton)
  ON_BN_CLICKED(IDC_ROW_DOWN, &CDlgGenQuery::OnDownButton)
END_MESSAGE_MAP()

CDlgGenQuery::CDlgGenQuery() : m_grid(this) {}

// A control that cannot be created ends the set-up with FALSE. Layout does nothing until the grid
// exists, so size messages that arrive earlier are ignored and the call at the end places
// everything.
BOOL CDlgGenQuery::CreatePane(CWnd* parent, CChildView* view) {
  m_view = view;
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 100, 100), parent, IDD_GENQUERY))
    return FALSE;
  CFont* font = CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  // Only the query list is sorted. The section list has to keep the order of kQuerySections, which
  // sorting would break.
  if (!m_queryLabel.Create(L"Query :", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_QUERY_LABEL) ||
      !m_queries.Create(list | CBS_SORT, CRect(0, 0, 10, 200), this, IDC_QUERY_LIST) ||
      !m_sectionLabel.Create(L"Section :", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_SECTION_LABEL) ||
      !m_sections.Create(list, CRect(0, 0, 10, 200), this, IDC_SECTION_LIST))
    return FALSE;
  for (CWnd* w : {(CWnd*)&m_queryLabel, (CWnd*)&m_queries, (CWnd*)&m_sectionLabel, (CWnd*)&m_sections}) w->SetFont(font);
  // The sections in their fixed order.
  for (int i = 0; i < 5; ++i) m_sections.InsertString(i, kQuerySections[i]);
  m_sections.SetCurSel(0);

  // Created without WS_VISIBLE and shown only once the lexer and the styles are set.
  if (!m_editor.Create(L"Source", WS_CHILD | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_QUERY_EDITOR)) return FALSE;
  m_editor.Init(0);
  m_editor.SetCodePage(theApp.m_settings.codePage);
  m_editor.SetKeyWords((LONG_PTR)kMdxKeywords);
  m_editor.SetLexer(kLexerSql);
  m_editor.SetReadOnly(TRUE);
  m_editor.SetDisplayFolding(FALSE);
  m_editor.SetDisplaySelection(FALSE);
  ApplyEditorStyles();
  m_editor.ShowWindow(SW_SHOW);

  if (!m_grid.Create(CRect(0, 0, 10, 10), this, IDC_SECTION_GRID)) return FALSE;
  m_grid.SetDefRowHeight(20);
  m_grid.SetFixedRowCount(1);
  m_grid.SetClientEdge(TRUE);
  m_grid.EnableDragAndDrop(1);

  // Icon buttons: images 1, 2 and 3 of their strip.
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_ICON;
  if (!m_delete.Create(L"Delete Row", button | WS_DISABLED, CRect(0, 0, 10, 10), this, IDC_ROW_DELETE) ||
      !m_up.Create(L"Up", button, CRect(0, 0, 10, 10), this, IDC_ROW_UP) ||
      !m_down.Create(L"Down", button, CRect(0, 0, 10, 10), this, IDC_ROW_DOWN))
    return FALSE;
  // A strip that fails to load only leaves the buttons without pictures; the pane is still
  // created.
  if (m_icons.Create(IDB_QUERYBUTTONS, 16, 1, RGB(255, 0, 0))) {
    CButton* buttons[] = {&m_delete, &m_up, &m_down};
    for (int i = 0; i < 3; ++i) {
      // ImageList_GetIcon makes a new icon, and the button does not take ownership of it. The
      // handle is therefore kept here and freed in OnDestroy.
      m_buttonIcons[i] = ImageList_GetIcon(m_icons.GetSafeHandle(), i + 1, ILD_NORMAL);
      if (m_buttonIcons[i]) buttons[i]->SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)m_buttonIcons[i]);
    }
  }
  Layout();
  return TRUE;
}

void CDlgGenQuery::ApplyEditorStyles() {
  if (!m_editor.m_hWnd) return;
  SciStyleTarget target(m_editor);
  ApplySqlEditorStyles(theApp.m_settings, target);
}

void CDlgGenQuery::OnSize(UINT, int, int) { Layout(); }

// The face colour under the controls, so that a removed drop highlight goes.
BOOL CDlgGenQuery::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

// The query list on top, the text below it, then the section list with the
// row buttons and the grid; the text and the grid share the height.
void CDlgGenQuery::Layout() {
  if (!m_grid.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  const int line = 24, label = 60, button = 26;
  // At a height of 448 each half gets (448 - 48) / 2 = 200: the editor covers 24 to 224, the
  // section row starts at 226 and the grid at 250, with 198 pixels left for it.
  const int half = (r.Height() - 2 * line) / 2;
  m_queryLabel.MoveWindow(4, 4, label - 4, line - 8);
  // For a drop-down list the height includes the opened list, so the 200 pixels do not cover the
  // editor below.
  m_queries.MoveWindow(label, 0, std::max(40, r.Width() / 2 - label), 200);
  m_editor.MoveWindow(0, line, r.Width(), std::max(0, half));
  const int sectionTop = line + std::max(0, half) + 2;
  m_sectionLabel.MoveWindow(4, sectionTop + 4, label - 4, line - 8);
  m_sections.MoveWindow(label, sectionTop, std::max(40, r.Width() / 2 - label), 200);
  int x = r.Width() - 3 * button;
  for (CButton* b : {&m_delete, &m_up, &m_down}) {
    b->MoveWindow(x, sectionTop, button - 2, line - 2);
    x += button;
  }
  const int gridTop = sectionTop + line;
  m_grid.MoveWindow(0, gridTop, r.Width(), std::max(0, (int)r.Height() - gridTop));
}

void CDlgGenQuery::OnDestroy() {
  Highlight(FALSE);
  CWnd::OnDestroy();
  // Looping by reference writes the null into the member itself, so no freed handle stays behind.
  for (HICON& icon : m_buttonIcons) {
    if (icon) ::DestroyIcon(icon);
    icon = nullptr;
  }
}

// Empty when the list has no window or no selection; the other methods take an empty name as "no
// query chosen".
CString CDlgGenQuery::Query() const {
  CString text;
  const int sel = m_queries.m_hWnd ? m_queries.GetCurSel() : CB_ERR;
  if (sel != CB_ERR) m_queries.GetLBText(sel, text);
  return text;
}

CString CDlgGenQuery::Section() const {
  CString text;
  const int sel = m_sections.m_hWnd ? m_sections.GetCurSel() : CB_ERR;
  if (sel != CB_ERR) m_sections.GetLBText(sel, text);
  return text;
}

void CDlgGenQuery::SetModel(ServiceModel* model) {
  m_model = model;
  if (!m_queries.m_hWnd) return;
  // Has to be read before ResetContent, which clears the selection along with the entries.
  const CString before = Query();
  m_queries.ResetContent();
  std::vector<Qz_WString> names;
  if (m_model) QueryNames(*m_model, names);
  for (const Qz_WString& n : names) m_queries.AddString(n);
  // The query shown stays when it is still there (a member added or
  // renamed elsewhere), else the first.
  const int kept = before.IsEmpty() ? CB_ERR : m_queries.FindStringExact(-1, before);
  // SetCurSel sends no CBN_SELCHANGE, hence the direct call to ShowSection. In an empty list it
  // selects nothing, and Query() then answers an empty name.
  m_queries.SetCurSel(kept != CB_ERR ? kept : 0);
  ShowSection();
}

void CDlgGenQuery::BuildQueryText() {
  if (!m_model || !m_editor.m_hWnd) return;
  const CString query = Query();
  if (query.IsEmpty()) {
    m_editor.SetText(L"");
    return;
  }
  m_editor.SetText(BuildMdxText(*m_model, query));
}

// Rebuilds the grid from the model, columns included, because they come from the dataset of the
// section shown. Without a model or a dataset the grid stays empty.
void CDlgGenQuery::ShowSection() {
  if (!m_grid.m_hWnd) return;
  m_grid.DeleteAllRows();
  m_grid.DeleteAllColumns();
  const Qz_Dataset* ds = m_model ? SectionDataset(*m_model, Query(), Section()) : nullptr;
  if (ds && ds->GetColCount() > 0) FillGridFromDataset(m_grid, *ds);
  m_grid.Invalidate();
  UpdateButtons();
}

void CDlgGenQuery::RefillGrid() { ShowSection(); }

void CDlgGenQuery::OnQueryChange() {
  ShowSection();
  BuildQueryText();
}

// The text is built from the query alone, whichever section is shown, so only the grid needs
// refreshing here.
void CDlgGenQuery::OnSectionChange() { ShowSection(); }

// Call it after the model has changed, since the text is read back from the model. The text is
// rebuilt even without a view; activating the MDI child and marking it modified need one.
void CDlgGenQuery::SectionChanged() {
  BuildQueryText();
  if (!m_view) return;
  if (CFrameWnd* frame = m_view->GetParentFrame()) {
    if (CMDIChildWnd* child = dynamic_cast<CMDIChildWnd*>(frame)) child->MDIActivate();
  }
  m_view->SetModified(1);
}

int CDlgGenQuery::AddRows(const Qz_Dataset& rows) {
  if (!m_model) return -1;
  // Without a query the rows would land in a dataset nothing finds again.
  if (AddSectionRows(*m_model, Query(), Section(), rows) != 0) {
    PrintMessage(L"No query is chosen: the rows were not added.");
    return -1;
  }
  // The grid is refilled from the model instead of getting the rows directly, so it shows what was
  // really stored.
  RefillGrid();
  SectionChanged();
  return 0;
}

void CDlgGenQuery::PasteFromClipboard() {
  Qz_Dataset ds(65001);
  const int pasted = PasteDatasetFromClipboard(m_hWnd, ds);
  // Tested before the general negative answer so that a busy clipboard gets its own message.
  if (pasted == kWqbClipboardBusy) {
    PrintMessage(L"Nothing was pasted: another program keeps the clipboard open.");
    return;
  }
  if (pasted < 0) {
    PrintMessage(L"The clipboard holds no rows to paste.");
    return;
  }
  AddRows(ds);
}

BOOL CDlgGenQuery::HasSelectedRow() const {
  if (!m_grid.m_hWnd) return FALSE;
  // Starts below the header row. A row counts as selected when its first cell is.
  for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r)
    if (m_grid.IsCellSelected(r, 0)) return TRUE;
  return FALSE;
}

BOOL CDlgGenQuery::CommandEnabled(UINT id) const {
  const HWND focus = ::GetFocus();
  // Focus in a child window of the grid, such as a cell's editor, counts as focus in the grid.
  if (!m_grid.m_hWnd || !focus || (focus != m_grid.m_hWnd && !::IsChild(m_grid.m_hWnd, focus))) return FALSE;
  if (id == ID_QUERY_PASTE) return ClipboardHasText(m_hWnd);
  if (id == ID_QUERY_DELETEROW) return HasSelectedRow();
  if (id == ID_QUERY_CLEAR) return m_grid.GetRowCount() > m_grid.GetFixedRowCount();
  return FALSE;
}

void CDlgGenQuery::UpdateButtons() {
  if (m_delete.m_hWnd) m_delete.EnableWindow(HasSelectedRow());
}

void CDlgGenQuery::DeleteSelectedRow() {
  if (!m_model || !SectionDataset(*m_model, Query(), Section())) return;
  int row = -1;
  // The search stops at the first selected row, so one call deletes one row even when several are
  // selected.
  for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount() && row < 0; ++r)
    if (m_grid.IsCellSelected(r, 0)) row = r;
  if (row < 0) return;
  CWnd* main = AfxGetMainWnd();
  Qz_WString first((LPCWSTR)m_grid.GetCellText(row, 0));
  if (::MessageBoxW(main ? main->m_hWnd : m_hWnd, WqbMessageText(815, first), WQB_PROFILE_NAME,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The model counts rows without the header: grid row 3 with one fixed row is section row 2. If
  // the deletion fails, the grid stays as it is and nothing is marked modified.
  if (DeleteSectionRow(*m_model, Query(), Section(), row - m_grid.GetFixedRowCount()) != 0) return;
  RefillGrid();
  SectionChanged();
}

void CDlgGenQuery::MoveRow(int up) {
  if (!m_model || !SectionDataset(*m_model, Query(), Section())) return;
  const int fixed = m_grid.GetFixedRowCount();
  // The row with the focus is moved, not the selected one as in DeleteSelectedRow.
  const int row = m_grid.GetFocusCell().row - fixed;
  if (MoveSectionRow(*m_model, Query(), Section(), row, up) != 0) return;
  RefillGrid();
  // Refilling rebuilds the rows, so focus and selection are set again on the moved row; a second
  // click then moves the same row on. With one fixed row, section row 2 moved up lands in grid row
  // 1 + 1 = 2.
  const int moved = fixed + (up ? row - 1 : row + 1);
  m_grid.SetFocusCell(moved, 0);
  m_grid.SetSelectedRange(moved, 0, moved, 0);
  SectionChanged();
}

void CDlgGenQuery::ClearSection() {
  // The leading :: picks the free function that works on the model; without it the name would mean
  // this method.
  if (m_model) ::ClearSection(*m_model, Query(), Section());
  m_grid.DeleteAllRows();
  m_grid.DeleteAllColumns();
  m_grid.Invalidate();
  UpdateButtons();
  SectionChanged();
}

void CDlgGenQuery::DeleteQuerySections(const wchar_t* query) {
  // Changes the model only: grid, text and modified mark are not touched here.
  if (m_model) ::DeleteQuerySections(*m_model, query);
}

// The grid's notifications: an edited cell goes back into its section row,
// a selection change enables Delete.
BOOL CDlgGenQuery::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  if (hdr->hwndFrom == m_grid.m_hWnd) {
    // The first column's edits would not be kept: its editor does not open.
    if ((int)hdr->code == QZGN_BEGINEDIT) {
      *result = ((NM_GRIDVIEW*)lParam)->iColumn <= 0 ? 1 : 0;
      return TRUE;
    }
    if ((int)hdr->code == QZGN_ENDEDIT) {
      auto* info = (NM_GRIDDISPINFO*)lParam;
      const int row = info->gv.iRow, col = info->gv.iColumn;
      *result = 0;
      // Header cells and the first column are turned away here too, matching the refusal when
      // editing begins.
      if (row <= 0 || col <= 0 || !m_model) return TRUE;
      // The model finds the cell by column name, so the grid's header texts must stay equal to the
      // dataset's column names.
      const CString column = m_grid.GetHeaderText(col);
      if (SetSectionCell(*m_model, Query(), Section(), row - m_grid.GetFixedRowCount(), column,
                         info->pszText ? info->pszText : L"") != 0)
        return TRUE;
      m_grid.AutoSizeColumn(col);
      SectionChanged();
      return TRUE;
    }
    // No return here: the base class still gets the selection change, as it does the other
    // notifications not handled above.
    if ((int)hdr->code == QZGN_SELCHANGED) UpdateButtons();
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CDlgGenQuery::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd || (wnd->m_hWnd != m_grid.m_hWnd && !::IsChild(m_grid.m_hWnd, wnd->m_hWnd))) return;
  // A menu opened from the keyboard arrives with the point (-1, -1); the mouse position is used in
  // its place.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_GENCOL_MENU));
  if (!menu) return;
  // The chosen command goes to the main window; the pane receives it only when there is none.
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

// A right press first focuses the window under it, so the menu acts on it.
BOOL CDlgGenQuery::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_RBUTTONDOWN && msg->hwnd && ::IsChild(m_hWnd, msg->hwnd)) ::SetFocus(msg->hwnd);
  return CWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// Drag and drop

// The highlight's frame around the grid, its left and top edges one pixel
// outside; the pane draws it while a drop would be taken.
CRect CDlgGenQuery::HighlightRect() const {
  CRect r;
  m_grid.GetWindowRect(&r);
  ScreenToClient(&r);
  r.InflateRect(1, 1, 0, 0);
  return r;
}

void CDlgGenQuery::Highlight(BOOL on) {
  // Drag-over calls come in a steady stream, so an unchanged state returns at once and avoids
  // needless repainting.
  if (!m_hWnd || !m_grid.m_hWnd || on == m_highlight) return;
  m_highlight = on;
  CRect r = HighlightRect();
  // The extra two pixels at the right and bottom make sure the whole frame is repainted, also when
  // it is being removed.
  r.InflateRect(0, 0, 2, 2);
  InvalidateRect(&r);
  UpdateWindow();
}

void CDlgGenQuery::OnPaint() {
  // Has to be constructed even when nothing is drawn, because it validates the area; otherwise
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_highlight || !m_grid.m_hWnd) return;
  CPen pen(PS_DOT, 0, RGB(0, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  // The hollow brush leaves the inside of the frame unpainted. The old objects go back before the
  // pen is destroyed at the end of the method.
  CBrush* oldBrush = (CBrush*)dc.SelectStockObject(NULL_BRUSH);
  CRect r = HighlightRect();
  dc.Rectangle(&r);
  dc.SelectObject(oldBrush);
  dc.SelectObject(old);
}

DROPEFFECT CDlgGenQuery::DragOver(COleDataObject* data) {
  if (!m_grid.m_hWnd) return DROPEFFECT_NONE;
  const BOOL text = data->IsDataAvailable(CF_UNICODETEXT);
  const BOOL tree = data->IsDataAvailable(WQB_CF_TREELIST_ITEM);
  CDlgBexWnd* bex = BexPane();
  // Either format needs the explorer pane, since the rows come from there. A tree drag also needs
  // a selection that can be dropped.
  BOOL ok = (text || tree) && bex;
  if (ok && tree) ok = bex->TreeSelectionDroppable();
  Highlight(ok);
  return ok ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CDlgGenQuery::DragLeave() { Highlight(FALSE); }

// The rows come from the BW explorer's controls, not from the data object.
BOOL CDlgGenQuery::Drop(COleDataObject* data) {
  // OLE sends no drag-leave after a drop, so the frame has to be removed here.
  Highlight(FALSE);
  CDlgBexWnd* bex = BexPane();
  if (!bex) return FALSE;
  Qz_Dataset rows(65001);
  // The format only tells which explorer control to ask: text means the member rows, the private
  // format the tree's selection. Text wins when both are present.
  if (data->IsDataAvailable(CF_UNICODETEXT)) {
    bex->MemberDropRows(rows);
  } else if (data->IsDataAvailable(WQB_CF_TREELIST_ITEM)) {
    if (!bex->TreeSelectionDroppable() || bex->TreeDropRows(rows) != 0) return FALSE;
  } else {
    return FALSE;
  }
  // A drop without rows is refused, so it neither rebuilds the text nor marks the service
  // modified.
  if (rows.GetRowCount() == 0) return FALSE;
  return AddRows(rows) == 0;
}
