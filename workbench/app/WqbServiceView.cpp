// The service window: document, frame, view, its tabs and dataset pages.
#include "WqbServiceView.h"
#include "WqbSqlWindows.h"

#include <Scintilla.h>

#include "ServiceSource.h"
#include "WqbApp.h"
#include "WqbBars.h"
#include "WqbColumnGenDlg.h"
#include "WqbEditorDlgs.h"
#include "WqbHelpers.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbServiceDoc.h"
#include "WqbServiceList.h"
#include "WqbSnippets.h"
#include "WqbUiHelpers.h"

namespace {

// Null until RegisterServiceTemplate fills it, and OpenServiceWindow returns null for as long as
// it is. The application owns the template once AddDocTemplate has taken it, so nothing here
// deletes it.
CDocTemplate* g_serviceTemplate = nullptr;

const char kCKeywords[] =
    "ACHAR CHAR and and_eq asm auto bitand bitor bool break QZINT case catch char class compl const const_cast "
    "continue default delete do double dynamic_cast else enum explicit export extern false float for friend "
    "function goto if inline int long mutable namespace new not not_eq operator or or_eq private protected public "
    "register reinterpret_cast return short signed sizeof static static_cast struct switch template this throw "
    "true try typedef typeid typename union unsigned using var virtual void volatile wchar_t while xor xor_eq";
const char kBasicKeywords[] =
    "break continue cbool cbyte ccur cdate cdbl cint clng csng cstr cvar cverr case call dim do else end each "
    "explicit function for goto if loop next option redim step sub set then to while";
const int kLexerCpp = 3, kLexerVb = 28;

// The most the constants grid gets; Layout gives it less when the page is low.
const int kConstantGridHeight = 120;
// The order fixes the cell positions that LoadPage, SavePage and PasteRows use: 1 name, 2 value, 3
// comment. Position 0 is the narrow fixed column without a heading, so data starts at 1.
const grid_header_info_ kConstantColumns[] = {
    {L"", QZGC_TEXT, QZGS_PLAIN, 28}, {L"Name", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"Value", QZGC_TEXT, QZGS_PLAIN, 100}, {L"Comment", QZGC_TEXT, QZGS_PLAIN, 100}};
// Positions here are 1 name, 2 type, 3 length, 4 comment. SetColumnRow writes and SavePage reads
// by these numbers, so a column added in the middle has to be followed in both.
const grid_header_info_ kColumnColumns[] = {
    {L"", QZGC_TEXT, QZGS_PLAIN, 28}, {L"Name", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"Type", QZGC_TEXT, QZGS_PLAIN, 100}, {L"Length", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"Comment", QZGC_TEXT, QZGS_PLAIN, 100}};

// GetKeyState sets the high bit while a key is down, which makes the returned SHORT negative.
BOOL ControlDown() { return ::GetKeyState(VK_CONTROL) < 0; }
BOOL ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

}  // namespace

IMPLEMENT_DYNCREATE(CChildDoc, CDocument)

// ---------------------------------------------------------------------------
// Dataset page

BEGIN_MESSAGE_MAP(CDatasetPage, CWnd)
  ON_WM_SIZE()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CDatasetPage::CreatePage(CWnd* parent, UINT id) {
  // The rectangles here and for the grids are only starting sizes; the Layout call at the end sets
  // the real ones. A FALSE return makes AddPage drop the page.
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 100, 100), parent, id))
    return FALSE;
  if (!m_constants.Create(CRect(0, 0, 100, 50), this, 104) || !m_columns.Create(CRect(0, 50, 100, 100), this, 103))
    return FALSE;
  m_constants.InitHeader(kConstantColumns, _countof(kConstantColumns));
  m_columns.InitHeader(kColumnColumns, _countof(kColumnColumns));
  m_constants.SetFixedColumnCount(1);
  m_columns.SetFixedColumnCount(1);
  LoadPage();
  Layout();
  return TRUE;
}

void CDatasetPage::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

void CDatasetPage::Layout() {
  // OnSize can run before CreatePage has made both grids, and there is nothing to place until
  // then.
  if (!m_constants.m_hWnd || !m_columns.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // Keeps 80 pixels back from the constants grid until the page gets too low for that. At height
  // 300 the grid gets its full 120 and the columns 300 - 120 - 4 = 176; at 150 it gets 70 and the
  // columns 76; at 60 it gets 0 and the columns 56.
  int top = std::min<int>(kConstantGridHeight, std::max<int>(0, r.Height() - 80));
  m_constants.MoveWindow(0, 0, r.Width(), top);
  m_columns.MoveWindow(0, top + 4, r.Width(), std::max<int>(0, r.Height() - top - 4));
}

// Fills one row of the columns grid for LoadPage, AddRow and PasteRows. The type cell becomes a
// choice cell and has its list emptied before the type names are added, so filling the same row
// twice does not double the list.
void CDatasetPage::SetColumnRow(int row, const ColumnRow& c) {
  m_columns.SetCellText(row, kCellName, c.name);
  m_columns.SetCellType(row, kCellType, QZGC_CHOICE);
  m_columns.ComboResetContents(row, kCellType);
  for (int i = 0; i < ColumnTypeCount(); ++i) m_columns.AddComboString(row, kCellType, ColumnTypeName(i));
  m_columns.SetCellText(row, kCellType, c.type);
  m_columns.SetCellText(row, kCellLength, c.size);
  m_columns.SetCellText(row, 4, c.comment);
}

// Rebuilds both grids from the dataset. What was typed in them since the last SavePage is lost, so
// a caller that wants to keep it saves first, as OnColumnGenerator does.
void CDatasetPage::LoadPage() {
  std::vector<ConstantRow> constants;
  std::vector<ColumnRow> columns;
  LoadDatasetRows(*m_ds, constants, columns);
  // One row is the header. Cutting back to it first lets the page be loaded again without doubling
  // its rows.
  m_constants.SetRowCount(1);
  m_columns.SetRowCount(1);
  for (const ConstantRow& c : constants) {
    int row = m_constants.RowAdd();
    m_constants.SetCellText(row, kCellName, c.name);
    m_constants.SetCellText(row, 2, c.value);
    m_constants.SetCellText(row, 3, c.comment);
  }
  for (const ColumnRow& c : columns) SetColumnRow(m_columns.RowAdd(), c);
}

// Copies the grids back into the dataset. Until this runs, edits exist only in the cells, so code
// that reads the dataset has to call it, or SavePages, first. Reading starts at row 1 to leave out
// the header.
void CDatasetPage::SavePage() {
  std::vector<ConstantRow> constants;
  std::vector<ColumnRow> columns;
  for (int r = 1; r < m_constants.GetRowCount(); ++r)
    constants.push_back({(LPCWSTR)m_constants.GetCellText(r, 1), (LPCWSTR)m_constants.GetCellText(r, 2),
                         (LPCWSTR)m_constants.GetCellText(r, 3)});
  for (int r = 1; r < m_columns.GetRowCount(); ++r)
    columns.push_back({(LPCWSTR)m_columns.GetCellText(r, 1), (LPCWSTR)m_columns.GetCellText(r, 2),
                       (LPCWSTR)m_columns.GetCellText(r, 3), (LPCWSTR)m_columns.GetCellText(r, 4)});
  SaveDatasetRows(*m_ds, constants, columns);
}

// Collects the names in a grid except the one in the given row, so that a cell being edited is not
// compared with itself. No row is -1, so PasteRows passes that to get them all.
std::vector<Qz_WString> CDatasetPage::OtherNames(int grid, int row) const {
  const QzGridWnd& g = grid ? m_columns : m_constants;
  std::vector<Qz_WString> names;
  for (int r = 1; r < g.GetRowCount(); ++r)
    if (r != row) names.push_back((LPCWSTR)g.GetCellText(r, kCellName));
  return names;
}

// Handles the end of a cell edit in either grid. A result of -1 refuses the new text, and 0
// accepts it and marks the service as modified.
BOOL CDatasetPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = (NMHDR*)lParam;
  int grid = nm->hwndFrom == m_columns.m_hWnd ? 1 : nm->hwndFrom == m_constants.m_hWnd ? 0 : -1;
  if (grid < 0 || (int)nm->code != QZGN_ENDEDIT) return CWnd::OnNotify(wParam, lParam, result);
  auto* info = (NM_GRIDDISPINFO*)lParam;
  int row = info->gv.iRow, col = info->gv.iColumn;
  // In the columns grid each data cell is checked, in the constants grid only the name: values and
  // comments there are accepted as typed. The header row and the fixed column are left out.
  int checked = row >= 1 && col >= 1 && (grid == 1 || col == kCellName);
  if (checked && RefuseDatasetCell(col, info->pszText, OtherNames(grid, row))) {
    *result = -1;  // the cell keeps its old text
    return TRUE;
  }
  *result = 0;
  m_view->SetModified(1);
  return TRUE;
}

// Returns 0 for the constants grid, 1 for the columns grid and -1 for neither. Child windows of a
// grid count as the grid, so the answer holds while the focus is in one of them.
int CDatasetPage::GridOf(HWND wnd) const {
  if (wnd && (wnd == m_constants.m_hWnd || ::IsChild(m_constants.m_hWnd, wnd))) return 0;
  if (wnd && (wnd == m_columns.m_hWnd || ::IsChild(m_columns.m_hWnd, wnd))) return 1;
  return -1;
}

int CDatasetPage::FocusedGrid() const { return GridOf(::GetFocus()); }

void CDatasetPage::OnContextMenu(CWnd* wnd, CPoint point) {
  int grid = wnd ? GridOf(wnd->m_hWnd) : -1;
  if (grid < 0) return;
  // Windows passes -1, -1 when the menu was asked for from the keyboard; the menu then opens at
  // the mouse pointer.
  if (point.x == -1 && point.y == -1) ::GetCursorPos(&point);
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(grid ? IDR_COLUMN_MENU : IDR_CONST_MENU));
  if (!menu) return;
  // The main window owns the menu, so the chosen command takes the usual MFC route through the
  // active frame to the view, where OnDatasetCommand brings it back to the current page.
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd,
                   nullptr);
  ::DestroyMenu(menu);
}

// Adds an empty row and opens its name cell for typing. The row goes before the focused one only
// when insert is set and the focus is on a data row; otherwise -1 is passed as the position.
void CDatasetPage::AddRow(int grid, BOOL insert) {
  QzGridWnd& g = Grid(grid);
  QzCellPos focus = g.GetFocusCell();
  int before = insert && focus.row >= 1 ? focus.row : -1;
  int row = g.InsertRow(before);
  if (row < 0) return;
  // A new column starts as STRING with length 255, a new constant with the value [null]; the name
  // stays empty for the user to type.
  if (grid) SetColumnRow(row, {L"", L"STRING", L"255", L""});
  else g.SetCellText(row, 2, L"[null]");
  m_view->SetModified(1);
  g.SetFocus();
  g.FocusSet(row, kCellName);
  g.EditCell(row, kCellName);
}

// Deletes the rows whose name cell is selected. With none selected it returns before the service
// is marked as modified.
void CDatasetPage::DeleteRows(int grid) {
  QzGridWnd& g = Grid(grid);
  int focusRow = g.GetFocusCell().row;
  int removed = 0;
  // Runs from the bottom up, because deleting a row moves the ones below it and would make an
  // upward count skip rows. It stops at 1, so the header stays.
  for (int r = g.GetRowCount() - 1; r >= 1; --r)
    if (g.IsCellSelected(r, kCellName)) {
      g.DeleteRow(r);
      ++removed;
    }
  if (!removed) return;
  int last = g.GetRowCount() - 1;
  // Keeps the focus near where it was, within the rows that are left. With the focus on row 5 and
  // two of five data rows deleted, last is 3 and the focus goes to row 3. A focus on the header or
  // nowhere moves to row 1, and an empty grid gets none.
  if (last >= 1) g.FocusSet(std::min(std::max(focusRow, 1), last), kCellName);
  g.Invalidate();
  m_view->SetModified(1);
}

// Adds rows for the names on the clipboard that NamesToPaste picks, given the names already in the
// grid. Only a busy clipboard is reported; other negative results end the paste without a message.
void CDatasetPage::PasteRows(int grid) {
  Qz_Dataset pasted(65001);
  const int loaded = PasteDatasetFromClipboard(m_hWnd, pasted);
  if (loaded == kWqbClipboardBusy) ShowPlainMessage(L"Nothing was pasted: another program keeps the clipboard open.");
  if (loaded < 0) return;
  QzGridWnd& g = Grid(grid);
  std::vector<Qz_WString> present = OtherNames(grid, -1), names;
  for (int r = 0; r < pasted.GetRowCount(); ++r) {
    Qz_Variant v;
    // A row without a name still gets an entry, an empty one, so that an index in names is also
    // the row number in pasted. The search below depends on this.
    names.push_back(pasted.GetColumn(r, L"Name", v) == 0 ? v.ToString() : Qz_WString());
  }
  int added = 0;
  for (const Qz_WString& name : NamesToPaste(present, names)) {
    // Finds the pasted row the name came from. The first match wins: for the names A, B, A the
    // type and length of A are read from row 0.
    int source = 0;
    while (source < (int)names.size() && names[source] != name) ++source;
    int row = g.RowAdd();
    if (grid) {
      Qz_Variant type, length;
      // These values stay when the clipboard data has no Type or Len for the row.
      ColumnRow c{name, L"STRING", L"255", L""};
      if (pasted.GetColumn(source, L"Type", type) == 0) c.type = type.ToString();
      if (pasted.GetColumn(source, L"Len", length) == 0) c.size = length.ToString();
      SetColumnRow(row, c);
    } else {
      g.SetCellText(row, kCellName, name);
      // Only the name of a constant is taken over; its value starts as [null], as in AddRow.
      g.SetCellText(row, 2, L"[null]");
    }
    ++added;
  }
  g.Invalidate();
  if (added) m_view->SetModified(1);
}

BOOL CDatasetPage::PreTranslateMessage(MSG* msg) {
  // A right click moves the focus to the grid before its menu opens. OnUpdateDatasetCommand
  // enables commands by the focused grid, so without this the menu could show the entries
  // disabled.
  if (msg->message == WM_RBUTTONDOWN && GridOf(msg->hwnd) >= 0 && ::GetFocus() != msg->hwnd) ::SetFocus(msg->hwnd);
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_F2) && !ControlDown() &&
      !ShiftDown()) {
    // Enter and F2 open the focused cell's editor with its text (the cell
    // loses nothing: no character is typed into it).
    int grid = FocusedGrid();
    QzGridWnd* g = grid >= 0 ? &Grid(grid) : nullptr;
    // While a cell is being edited, Enter and F2 are passed on to the editor. They are also passed
    // on when the focus is on a header or fixed cell, or when EditCell refuses.
    if (g && !g->IsEditing()) {
      QzCellPos focus = g->GetFocusCell();
      if (focus.row >= 1 && focus.col >= 1 && g->EditCell(focus.row, focus.col)) return TRUE;
    }
  }
  // Ctrl+Insert inserts before the focused row, Ctrl+Shift+Insert adds without a position, and
  // Ctrl+Delete deletes the selected rows. Returning TRUE ends the handling of the key here.
  if (msg->message == WM_KEYDOWN && ControlDown()) {
    int grid = FocusedGrid();
    if (grid >= 0 && msg->wParam == VK_INSERT) {
      AddRow(grid, !ShiftDown());
      return TRUE;
    }
    if (grid >= 0 && msg->wParam == VK_DELETE) {
      DeleteRows(grid);
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// Dataset tab

CDatasetTab::~CDatasetTab() = default;

// The tab control gets a plain pointer while m_pages owns the page. Both lists have to keep the
// same order, since the other methods use one index for both. A page that cannot be created is
// dropped, and its dataset gets no tab.
void CDatasetTab::AddPage(CChildView* view, ServiceDataset* ds) {
  auto page = std::make_unique<CDatasetPage>(view, ds);
  if (!page->CreatePage(this, 109 + (UINT)m_pages.size())) return;
  AddControl(ds->id, page.get());
  m_pages.push_back(std::move(page));
  SetActiveView(GetPageCount() - 1);
}

void CDatasetTab::SavePages() {
  for (auto& page : m_pages) page->SavePage();
}

// Null while the tab window does not exist or no page is selected, so callers have to test the
// result.
CDatasetPage* CDatasetTab::CurrentPage() const {
  int i = m_hWnd ? GetCurSel() : -1;
  return i >= 0 && i < (int)m_pages.size() ? m_pages[i].get() : nullptr;
}

// Finds the page by the dataset's address, not its id. The tab goes first, then the page window,
// then the object, so the control is not left with a pointer to a deleted page.
void CDatasetTab::RemovePage(const ServiceDataset* ds) {
  for (int i = 0; i < (int)m_pages.size(); ++i) {
    if (m_pages[i]->Dataset() != ds) continue;
    DeleteView(i);
    m_pages[i]->DestroyWindow();
    m_pages.erase(m_pages.begin() + i);
    // Selects the page that moved into the gap, or the new last one. Removing index 2 of three
    // pages leaves two, and min(2, 1) selects index 1.
    if (!m_pages.empty()) SetActiveView(std::min(i, (int)m_pages.size() - 1));
    return;
  }
}

// Copies the dataset's id to its tab, so the id has to be changed before this is called.
void CDatasetTab::RenamePage(const ServiceDataset* ds) {
  for (int i = 0; i < (int)m_pages.size(); ++i)
    if (m_pages[i]->Dataset() == ds) {
      TCITEMW item{TCIF_TEXT};
      item.pszText = const_cast<wchar_t*>(ds->id.GetString());
      SetItem(i, &item);
    }
}

// Returns 1 and puts the focus in the columns grid when a page has this id. Otherwise it returns 0
// and leaves the active page as it was.
int CDatasetTab::SelectPage(const wchar_t* id) {
  for (int i = 0; i < (int)m_pages.size(); ++i)
    if (m_pages[i]->Dataset()->id == id) {
      SetActiveView(i);
      m_pages[i]->Grid(1).SetFocus();
      return 1;
    }
  return 0;
}

// Empties the tab control before the page windows and objects go, so it does not point to deleted
// pages in between. This needs the tab window to exist still, which is why the view calls it at
// the start of DestroyWindow.
void CDatasetTab::RemoveAllPages() {
  while (GetPageCount() > 0) DeleteView(GetPageCount() - 1);
  for (auto& page : m_pages)
    if (page->m_hWnd) page->DestroyWindow();
  m_pages.clear();
}

// ---------------------------------------------------------------------------
// The tabs

BEGIN_MESSAGE_MAP(CMainTab, CXTTabCtrl)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CMainTab::CreateTabs(CChildView* view, const SERVER_INFO* entry) {
  m_view = view;
  // Has to be set before the keywords, the lexer and the styles below, which all depend on it.
  // Without an entry the C keywords are used.
  m_basic = entry && entry->PrgmType == L"ASP";
  ModifyStyle(WS_TABSTOP, 0);
  if (!m_datasets.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_BOTTOM | TCS_FOCUSNEVER, CRect(0, 0, 100, 100),
                         this, 1118))
    return FALSE;
  m_datasets.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (!m_editor.Create(L"Source", WS_CHILD | WS_TABSTOP, CRect(0, 0, 100, 100), this, 111)) return FALSE;
  ModifyTabStyle(0, TCS_BOTTOM);
  m_editor.Init(0);
  m_editor.SetCodePage(theApp.m_settings.codePage);
  m_editor.SetKeyWords((LONG_PTR)(m_basic ? kBasicKeywords : kCKeywords));
  m_editor.SetLexer(m_basic ? kLexerVb : kLexerCpp);
  // The tab's own menu instead of the editing component's.
  m_editor.Send(SCI_USEPOPUP, 0);
  m_editor.GotoPosition(0);
  ApplyEditorStyles();
  // The order of these calls gives the tab numbers used with SetActiveView in the view: 0 Dataset,
  // 1 Source, 2 Query. Tab 2 exists only for entries of the SAP-BW type.
  AddControl(L"Dataset", &m_datasets);
  AddControl(L"Source", &m_editor);
  if (entry && entry->DbType.CompareNoCase(L"SAP-BW") == 0) {
    // m_query takes the pane only after CreatePane has succeeded, so a half-made pane is not kept.
    std::unique_ptr<CDlgGenQuery> query(new CDlgGenQuery);
    if (!query->CreatePane(this, view)) return FALSE;
    m_query = std::move(query);
    AddControl(L"Query", m_query.get());
  }
  return TRUE;
}

// Applies the current settings to the source editor, and to the Query pane if there is one. The
// call in CreateTabs comes before that pane is made and so reaches the source editor only.
void CMainTab::ApplyEditorStyles() {
  SciStyleTarget target(m_editor);
  ApplySourceEditorStyles(theApp.m_settings, target, m_basic ? 1 : 0);
  if (CDlgGenQuery* query = QueryPane()) query->ApplyEditorStyles();
}


BOOL CMainTab::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // SCNotification starts with an NMHDR, so the sender can be read through it for any
  // notification. The other fields are valid only for one from the editor and are read after that
  // test.
  auto* nm = (SCNotification*)lParam;
  if (nm->nmhdr.hwndFrom == m_editor.m_hWnd) {
    switch (nm->nmhdr.code) {
      case SCN_CHARADDED: OnCharAdded(nm->ch); break;
      case SCN_UPDATEUI: OnUpdateUI(); break;
      case SCN_MODIFIED:
        // Style changes arrive as SCN_MODIFIED too, so only inserted or deleted text counts.
        // Tracking is off until OnInitialUpdate has filled the editor; otherwise loading a service
        // would mark it as modified.
        if (m_tracking && (nm->modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) && m_view)
          m_view->SetModified(1);
        break;
    }
    if (m_editor.NotifyProc((UINT)wParam, lParam, result)) return TRUE;
  }
  return CXTTabCtrl::OnNotify(wParam, lParam, result);
}

// Reads the word at the caret into name and the one before it into qualifier. Without a name both
// stay empty.
void CMainTab::GetWordsAtCaret(CString& qualifier, CString& name) {
  qualifier.Empty();
  name.Empty();
  long p = m_editor.GetCurrentPosition();
  long n = m_editor.GetWord(name, p, -1);
  if (n <= 0) {
    name.Empty();
    return;
  }
  // Steps back over the name and the one character that separates the words: with the caret at 20
  // and n = 3 the second search starts at 16.
  if (m_editor.GetWord(qualifier, p - n - 1, -1) < 0) qualifier.Empty();
}

// Shows the parameter tip after an opening bracket and the member list after a dot, for remote
// services only.
void CMainTab::OnCharAdded(int ch) {
  if (!m_view || !m_view->Entry() || !m_view->Entry()->remote) return;
  if (ch != '(' && ch != '.') return;
  // The character typed, styled first: a comment shows no tips.
  long typed = m_editor.GetCurrentPosition() - 1;
  // Scintilla styles text when it needs to, so the new character may not have its style yet. The
  // end of the range is exclusive, hence typed + 1.
  m_editor.Send(SCI_COLOURISE, 0, typed + 1);
  if (IsCommentStyle((int)m_editor.Send(SCI_GETSTYLEAT, typed))) return;
  CString qualifier, name;
  GetWordsAtCaret(qualifier, name);
  CString source;
  // The text comes from the editor, so the tips work on what is there now, saved or not.
  m_editor.GetText(source);
  if (ch == '(') {
    CString tip((LPCWSTR)ParameterTipText(m_view->Model(), source, qualifier, name));
    if (!tip.IsEmpty()) m_editor.ShowToolTipParam(tip);
  } else if (qualifier.Find(L'.') < 0) {
    // After a dot, name is the word in front of it, the one whose members are listed. A qualifier
    // that itself contains a dot gets no list.
    CString list((LPCWSTR)MemberListText(m_view->Model(), source, name));
    if (!list.IsEmpty()) m_editor.ShowMemberList(list);
  }
}

void CMainTab::OnUpdateUI() {
  if (g_pMainFrame) g_pMainFrame->SetOvertype(m_editor.GetOverstrike());
  auto* frame = m_view ? dynamic_cast<CChildFrame*>(m_view->GetParentFrame()) : nullptr;
  if (!frame || !frame->StatusBar().m_hWnd) return;
  CString text;
  text.Format(L"Ln: %d, Col: %d", (int)m_editor.GetCurrentLine(), (int)m_editor.GetCurrentColumn());
  // Pane 1 is the second entry of kChildIndicators.
  frame->StatusBar().SetPaneText(1, text);
}

void CMainTab::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd || wnd->m_hWnd != m_editor.m_hWnd) return;
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_EDIT_MENU));
  if (!menu) return;
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd,
                   nullptr);
  ::DestroyMenu(menu);
}

// ---------------------------------------------------------------------------
// The view

IMPLEMENT_DYNCREATE(CChildView, CView)

BEGIN_MESSAGE_MAP(CChildView, CView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_COMMAND(ID_SVC_SAVE, &CChildView::OnSave)
  ON_COMMAND(ID_SVC_COMPILE, &CChildView::OnCompile)
  ON_UPDATE_COMMAND_UI(ID_SVC_COMPILE, &CChildView::OnUpdateCompile)
  ON_COMMAND(ID_SVC_EXECUTE, &CChildView::OnExecute)
  ON_UPDATE_COMMAND_UI(ID_SVC_EXECUTE, &CChildView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_SVC_SAVE, &CChildView::OnUpdateSave)
  ON_COMMAND(ID_SVC_SAVEAS, &CChildView::OnSaveAs)
  ON_UPDATE_COMMAND_UI(ID_SVC_SAVEAS, &CChildView::OnUpdateAlways)
  ON_COMMAND(ID_SVC_RESCAN, &CChildView::OnRescan)
  ON_COMMAND(ID_SVC_SAVEASCOMPRESS, &CChildView::OnSaveAsCompress)
  ON_COMMAND(ID_SVC_INCLUDE, &CChildView::OnEditInclude)
  ON_COMMAND(ID_SVC_COLUMNGEN, &CChildView::OnColumnGenerator)
  ON_UPDATE_COMMAND_UI(ID_SVC_COLUMNGEN, &CChildView::OnUpdateColumnGenerator)
  ON_UPDATE_COMMAND_UI(ID_SVC_INCLUDE, &CChildView::OnUpdateEditInclude)
  ON_UPDATE_COMMAND_UI(ID_SVC_SAVEASCOMPRESS, &CChildView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_SVC_RESCAN, &CChildView::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_DS_CONST_ADD, ID_DS_COL_DELETE, &CChildView::OnDatasetCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DS_CONST_ADD, ID_DS_COL_DELETE, &CChildView::OnUpdateDatasetCommand)
  ON_COMMAND_RANGE(ID_DS_CONST_PASTE, ID_DS_CONST_PASTE, &CChildView::OnDatasetCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DS_CONST_PASTE, ID_DS_CONST_PASTE, &CChildView::OnUpdateDatasetCommand)
  ON_COMMAND_RANGE(ID_SQL_PASTECOLUMNS, ID_SQL_PASTECOLUMNS, &CChildView::OnDatasetCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SQL_PASTECOLUMNS, ID_SQL_PASTECOLUMNS, &CChildView::OnUpdateDatasetCommand)
  ON_MESSAGE(WM_WQB_GOTOFUNCTION, &CChildView::OnGotoFunction)
  ON_MESSAGE(WM_WQB_INSERTSKELETON, &CChildView::OnInsertSkeleton)
  ON_COMMAND_RANGE(ID_QUERY_PASTE, ID_QUERY_CLEAR, &CChildView::OnQueryCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_QUERY_PASTE, ID_QUERY_CLEAR, &CChildView::OnUpdateQueryCommand)
  ON_COMMAND_RANGE(ID_QUERY_DELETEROW, ID_QUERY_DELETEROW, &CChildView::OnQueryCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_QUERY_DELETEROW, ID_QUERY_DELETEROW, &CChildView::OnUpdateQueryCommand)
END_MESSAGE_MAP()

void CChildView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // Attach has to run before this, or the window stays empty. The test of m_tabs keeps a second
  // call from creating the tabs again.
  if (!m_model || !m_entry || m_tabs.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // The tabs never take the focus.
  if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_FOCUSNEVER, r, this, 112)) return;
  if (!m_tabs.CreateTabs(this, m_entry)) return;
  WqbSettings& s = theApp.m_settings;
  Qz_WString code;
  // A new service is read by way of the program folder, a stored one by way of its entry. The
  // address of the shared streamType setting is passed when loading a stored service, and
  // SaveService passes the same field.
  int read = m_model->isNew ? LoadNewServiceModel(s.programFolder, m_entry, *m_model, s.codePage, code)
                            : LoadServiceModel(m_entry, *m_model, s.codePage, &s.streamType, code);
  m_model->shown = 1;  // shown while the window exists, also when it stays empty
  if (read < 0) return;  // the window stays empty, changes untracked
  ShowServiceModel();
  CSciTE& editor = m_tabs.Editor();
  editor.SetText(code);
  // Without this, Undo could take the editor back to the empty text it had before loading.
  editor.ClearUndoBuffer();
  editor.SetSavePoint();
  if (CDlgGenQuery* query = m_tabs.QueryPane()) {
    query->SetModel(m_model);
    query->BuildQueryText();
    m_tabs.SetActiveView(2);
  } else {
    m_tabs.SetActiveView(1);
  }
  // Tracking starts only after the editor is filled. m_loaded stays FALSE after a failed load, and
  // SaveService refuses to run without it, so the empty window cannot replace the stored service.
  m_tabs.SetTracking(TRUE);
  m_loaded = TRUE;
  UpdateTitle();
}

// The pages keep plain pointers to the model's datasets, so the datasets have to live as long as
// the pages use them.
void CChildView::ShowServiceModel() {
  CDatasetTab& tab = m_tabs.Datasets();
  for (auto& ds : m_model->datasets) tab.AddPage(this, ds.get());
  // AddPage activates each page it adds, which would leave the last one on top.
  if (tab.PageCount()) tab.SetActiveView(0);
  if (g_pMainFrame) g_pMainFrame->ServiceListBar().AddMemberNodes(m_model);
}

// Puts the edited function head into the source. The editor's text is replaced only when
// ReplaceFunctionHead reports a change; otherwise it is left untouched.
void CChildView::ReplaceHead(const ServiceFunction& edited, const ServiceFunction& before) {
  if (!m_model || !m_loaded) return;
  CString code;
  m_tabs.Editor().GetText(code);
  Qz_WString text((LPCWSTR)code);
  if (ReplaceFunctionHead(*m_model, edited, before, m_entry, text) > 0) m_tabs.Editor().SetText(text);
}

void CChildView::ShowQueryPage() {
  if (m_loaded && m_tabs.QueryPane()) m_tabs.SetActiveView(2);
}

void CChildView::EditFunctionName(ServiceVariable* variable) {
  if (!m_loaded || !variable) return;
  CDlgSchemaFilter dialog(AfxGetMainWnd());
  dialog.m_functionMode = 1;
  dialog.m_text = variable->value.GetString();
  if (dialog.DoModal() != IDOK) return;
  variable->value = (LPCWSTR)dialog.m_text;
  SetModified(1);
}

void CChildView::ShowDatasetPage(const wchar_t* id) {
  if (!m_loaded) return;
  m_tabs.SetActiveView(0);
  m_tabs.Datasets().SelectPage(id);
}

// The function must still be one of the model's: the message was posted.
static ServiceFunction* ModelFunction(ServiceModel* m, WPARAM p) {
  if (!m) return nullptr;
  // Compares addresses without reading through p, since the function may have been deleted while
  // the message was waiting.
  for (auto& f : m->functions)
    if ((WPARAM)f.get() == p) return f.get();
  return nullptr;
}

// Returns the line of the function's head, counted from 1, or -1 when the window is not loaded or
// the function or its head is not found.
LRESULT CChildView::OnGotoFunction(WPARAM function, LPARAM) {
  ServiceFunction* f = m_loaded ? ModelFunction(m_model, function) : nullptr;
  if (!f) return -1;
  CString code;
  m_tabs.Editor().GetText(code);
  int line = GotoFunction(*m_model, *f, m_entry, Qz_WString((LPCWSTR)code));
  if (line < 0) return -1;
  m_tabs.SetActiveView(1);
  m_tabs.Editor().GotoLine(line - 1);  // the head's line, counted from 1
  m_tabs.Editor().SetTop(line - 2);
  return line;
}

LRESULT CChildView::OnInsertSkeleton(WPARAM function, LPARAM) {
  ServiceFunction* f = m_loaded ? ModelFunction(m_model, function) : nullptr;
  if (!f) return -1;
  CString code;
  m_tabs.Editor().GetText(code);
  Qz_WString before((LPCWSTR)code), after = before;
  int lines = InsertFunctionSkeleton(*m_model, *f, m_entry, after);
  // Only the part added at the end goes into the editor, so the existing text is not replaced. If
  // the text grows from 500 to 620 characters, the 120 from position 500 on are appended.
  if (after.GetLength() > before.GetLength()) m_tabs.Editor().AppendText(0, after.Mid(before.GetLength()));
  m_tabs.SetActiveView(1);
  m_tabs.Editor().GotoLine(m_tabs.Editor().GetLineCount());
  return lines;
}

void CChildView::OnQueryCommand(UINT id) {
  CDlgGenQuery* query = m_loaded ? m_tabs.QueryPane() : nullptr;
  if (!query) return;
  if (id == ID_QUERY_PASTE) query->PasteFromClipboard();
  else if (id == ID_QUERY_DELETEROW) query->DeleteSelectedRow();
  else if (id == ID_QUERY_CLEAR) query->ClearSection();
}

void CChildView::OnUpdateQueryCommand(CCmdUI* ui) {
  CDlgGenQuery* query = m_loaded ? m_tabs.QueryPane() : nullptr;
  ui->Enable(query && query->CommandEnabled(ui->m_nID));
}

void CChildView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_tabs.m_hWnd) m_tabs.MoveWindow(0, 0, cx, cy);
}

// Removes the pages while the tab control and the datasets they point to still exist. OnDestroy
// clears the model's contents later.
BOOL CChildView::DestroyWindow() {
  if (m_model) m_model->shown = 0;
  m_tabs.Datasets().RemoveAllPages();
  return CView::DestroyWindow();
}

// Empties the model but does not delete it: the service stays in the list, which is told that its
// window is closed.
void CChildView::OnDestroy() {
  if (m_model) {
    m_model->ClearContents();
    if (g_pMainFrame) g_pMainFrame->ServiceListBar().ShowServiceClosed(m_model);
  }
  FreeExecVarItems(m_execVars);
  m_execInputs.RemoveAll();
  CView::OnDestroy();
}

// Returns -1 when nothing is loaded, else the result of SaveServiceModel. Callers take a negative
// value as failure, and only 0 sets the editor's save point.
int CChildView::SaveService() {
  if (!m_model || !m_loaded) return -1;
  // The grids are written to the datasets first, because SaveServiceModel works on the model and
  // would miss edits that are still only in the cells.
  m_tabs.Datasets().SavePages();
  CString code;
  m_tabs.Editor().GetText(code);
  WqbSettings& s = theApp.m_settings;
  int result = SaveServiceModel(m_entry, *m_model, Qz_WString((LPCWSTR)code), s.codePage, &s.streamType);
  if (result == 0) m_tabs.Editor().SetSavePoint();
  UpdateTitle();
  return result;
}

void CChildView::SetModified(int flag) {
  if (!m_model) return;
  m_model->modified = flag;
  UpdateTitle();
}

void CChildView::UpdateTitle() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !m_model) return;
  Qz_WString title = ServiceWindowTitle(*m_model);
  frame->SetTitle(title);
  frame->SetWindowText(title);
  if (g_pMainFrame) g_pMainFrame->RefreshTabs();
}

void CChildView::OnSave() { SaveService(); }

void CChildView::OnUpdateSave(CCmdUI* ui) { ui->Enable(m_model && m_loaded && m_model->modified); }

void CChildView::OnSaveAs() {
  if (!m_model || !m_loaded || !g_pMainFrame) return;
  CString name = m_model->serviceName.GetString(), description = m_model->description.GetString();
  if (!g_pMainFrame->AskSaveAsName(name, description, m_model->templateName)) return;
  // Kept because RenameFunctionHeads needs the old name to find the heads after serviceName has
  // changed.
  Qz_WString oldName = m_model->serviceName;
  // A stored service stays listed under its old name; a new one was never stored.
  if (!m_model->isNew) g_pMainFrame->ServiceListBar().KeepListedUnderOldName(m_model);
  // Nothing is stored under the new name until its save succeeds: closed
  // unsaved, it leaves the list; deleted, nothing is sent.
  m_model->isNew = 1;
  m_model->serviceName = (LPCWSTR)name;
  m_model->description = (LPCWSTR)description;
  g_pMainFrame->ServiceListBar().RenameService(m_model);
  CString code;
  m_tabs.Editor().GetText(code);
  Qz_WString text((LPCWSTR)code);
  if (RenameFunctionHeads(*m_model, oldName, m_entry, text) > 0) m_tabs.Editor().SetText(text);
  // Set here because the text may be unchanged: when no head was renamed, nothing else marks the
  // new name as unsaved.
  m_model->modified = 1;
  SaveService();
}

// The copy is made from the stored service, found by entry and name, and not from the editor.
// Pending changes therefore have to be saved first, and answering No ends the command.
void CChildView::OnSaveAsCompress() {
  if (!m_model || !m_loaded) return;
  if (m_model->modified) {
    CWnd* main = AfxGetMainWnd();
    if (::MessageBoxW(main ? main->m_hWnd : m_hWnd, WqbMessageText(807, m_model->serviceName), WQB_PROFILE_NAME,
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // A save that failed would leave the copy made of the text stored before.
    if (SaveService() < 0) return;
  }
  Qz_WString target = LocalServicePath(*m_entry, m_model->serviceName);
  if (SaveFileDialog(GetSafeHwnd(), target, L"XML Files ", L"xml", 1) != 1) return;
  SaveServiceCompressed(*m_entry, m_model->serviceName, target, theApp.m_settings.codePage);
}

void CChildView::OnEditInclude() {
  if (!m_model || !m_loaded) return;
  CIncludeDlg dlg(AfxGetMainWnd());
  dlg.m_text = m_model->header.GetString();
  if (dlg.DoModal() != IDOK) return;
  m_model->header = (LPCWSTR)dlg.m_text;
  SetModified(1);
}

void CChildView::OnUpdateEditInclude(CCmdUI* ui) {
  ui->Enable(m_loaded && m_entry && m_entry->remote && m_entry->PrgmType.CompareNoCase(L"C++") == 0);
}

void CChildView::OnColumnGenerator() {
  if (!m_model || !m_loaded) return;
  CDatasetTab& tab = m_tabs.Datasets();
  // The dialog works on the model, and LoadPage below rebuilds the target page from its dataset.
  // Without saving first, edits still in the cells would be missing from the dialog and then lost.
  tab.SavePages();
  CDatasetPage* page = tab.CurrentPage();
  CColumnGenDlg dlg(this);
  dlg.SetModel(m_model, m_entry, page ? page->Dataset()->id.GetString() : L"");
  if (dlg.DoModal() != IDOK) return;
  // Only pages that show the target dataset are loaded again; the others keep their cells as they
  // are.
  for (int i = 0; i < tab.PageCount(); ++i)
    if (tab.Page(i)->Dataset()->id == (LPCWSTR)dlg.m_target) tab.Page(i)->LoadPage();
  SetModified(1);
}

void CChildView::EditSqlVariable(ServiceVariable* variable) {
  if (!m_model || !m_loaded || !variable) return;
  CEditorDlg dlg(AfxGetMainWnd());
  dlg.m_text = variable->value.GetString();
  if (dlg.DoModal() != IDOK) return;
  variable->value = (LPCWSTR)dlg.m_text;
  SetModified(1);
}

// Scans the text now in the editor, so the service does not have to be saved first.
void CChildView::OnRescan() {
  if (!m_model || !m_loaded) return;
  CString code;
  m_tabs.Editor().GetText(code);
  RescanSource(*m_model, Qz_WString((LPCWSTR)code), m_entry);
}

// Grid 0 is the constants grid, grid 1 the columns grid. The command itself decides which one is
// used; the focus matters only in OnUpdateDatasetCommand.
void CChildView::OnDatasetCommand(UINT id) {
  CDatasetPage* page = m_tabs.Datasets().CurrentPage();
  if (!page) return;
  switch (id) {
    case ID_DS_CONST_ADD: page->AddRow(0, FALSE); break;
    case ID_DS_CONST_DELETE: page->DeleteRows(0); break;
    case ID_DS_CONST_INSERT: page->AddRow(0, TRUE); break;
    case ID_DS_COL_ADD: page->AddRow(1, FALSE); break;
    case ID_DS_COL_INSERT: page->AddRow(1, TRUE); break;
    case ID_DS_COL_DELETE: page->DeleteRows(1); break;
    case ID_DS_CONST_PASTE: page->PasteRows(0); break;
    case ID_SQL_PASTECOLUMNS: page->PasteRows(1); break;
  }
}

void CChildView::OnUpdateDatasetCommand(CCmdUI* ui) {
  // The window test comes first because asking for the current tab needs a window. Unless the
  // Dataset tab is in front, page is null, grid becomes -1 and the commands are disabled.
  CDatasetPage* page = m_tabs.m_hWnd && m_tabs.GetCurSel() == 0 ? m_tabs.Datasets().CurrentPage() : nullptr;
  int grid = page ? page->FocusedGrid() : -1;
  BOOL on = FALSE;
  switch (ui->m_nID) {
    case ID_DS_CONST_ADD:
    case ID_DS_CONST_INSERT:
    case ID_DS_CONST_DELETE: on = grid == 0; break;
    // Pasting needs Unicode text on the clipboard as well as the focus in the matching grid.
    case ID_DS_CONST_PASTE: on = grid == 0 && ::IsClipboardFormatAvailable(CF_UNICODETEXT); break;
    case ID_DS_COL_ADD:
    case ID_DS_COL_INSERT:
    case ID_DS_COL_DELETE: on = grid == 1; break;
    case ID_SQL_PASTECOLUMNS: on = grid == 1 && ::IsClipboardFormatAvailable(CF_UNICODETEXT); break;
  }
  ui->Enable(on);
}

// ---------------------------------------------------------------------------
// The frame

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_COMMAND(ID_WND_CLOSE, &CChildFrame::OnCloseCommand)
END_MESSAGE_MAP()

namespace {
const UINT kChildIndicators[] = {59149, 0, 59137, 0};
}

int CChildFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  // A status bar that cannot be created does not stop the window from opening; RecalcLayout then
  // uses the standard layout.
  if (m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 113))
    m_status.SetIndicators(kChildIndicators, _countof(kChildIndicators));
  return 0;
}

void CChildFrame::RecalcLayout(BOOL notify) {
  if (!m_status.m_hWnd) {
    CMDIChildWnd::RecalcLayout(notify);
    return;
  }
  // The id range covers only the status bar, created with id 113. It gets its place at the bottom,
  // and the view, as the first pane, takes the rest.
  RepositionBars(113, 113, AFX_IDW_PANE_FIRST);
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  CMDIFrameWnd* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  // This replaces the whole style, so the value has to carry WS_CHILD and the frame bits as well
  // as WS_MAXIMIZE.
  if (main && !main->MDIGetActive()) cs.style = 0x51CF8000;  // the first child: maximised
  cs.dwExStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME);
  return TRUE;
}

CChildView* CChildFrame::View() const {
  auto* self = const_cast<CChildFrame*>(this);
  CDocument* doc = self->GetActiveDocument();
  if (!doc) return dynamic_cast<CChildView*>(self->GetActiveView());
  POSITION pos = doc->GetFirstViewPosition();
  while (pos)
    if (auto* v = dynamic_cast<CChildView*>(doc->GetNextView(pos))) return v;
  return nullptr;
}

// Returns 1 to keep the window open and 0 to let it close. Cancel keeps it open, and so does Yes
// when the save fails, so the changes are not lost. An unmodified service closes without a
// question.
int CChildFrame::AskSaveBeforeClose() {
  CChildView* view = View();
  ServiceModel* model = view ? view->Model() : nullptr;
  if (!model || !model->modified) return 0;
  CWnd* main = AfxGetMainWnd();
  int answer = ::MessageBoxW(main ? main->m_hWnd : m_hWnd, WqbMessageText(803, model->serviceName), WQB_PROFILE_NAME,
                             MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return 1;
  if (answer == IDYES) return view->SaveService() < 0 ? 1 : 0;
  if (model->isNew && g_pMainFrame) {  // never stored: it leaves the list
    // The view lets go of the model before the list removes it, because OnDestroy runs later in
    // the close and still uses a model the view holds.
    view->ForgetModel();
    g_pMainFrame->ServiceListBar().RemoveService(model);
  }
  return 0;
}

void CChildFrame::OnClose() {
  if (AskSaveBeforeClose()) return;
  CMDIChildWnd::OnClose();
}

// ---------------------------------------------------------------------------

CDocTemplate* RegisterServiceTemplate(CWinApp* app) {
  // A second call returns the same template, so it is not registered twice.
  if (g_serviceTemplate) return g_serviceTemplate;
  g_serviceTemplate = new CMultiDocTemplate(IDR_SERVICE, RUNTIME_CLASS(CChildDoc), RUNTIME_CLASS(CChildFrame),
                                            RUNTIME_CLASS(CChildView));
  app->AddDocTemplate(g_serviceTemplate);
  return g_serviceTemplate;
}

namespace {

// An MDI child other than the one being made.
BOOL FindFirstServiceWindow(CMDIFrameWnd* main, CWnd* except) {
  // The MDI client can hold windows that are not MDI children, so the extended style is tested
  // too.
  for (HWND w = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (w != except->m_hWnd && (::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_MDICHILD)) return TRUE;
  return FALSE;
}

}  // namespace

// Opens a window for the model and returns its frame, or null when the template, an argument, the
// frame or the view is missing. A failed load still gives a frame, with an empty window.
CChildFrame* OpenServiceWindow(ServiceModel* model, SERVER_INFO* entry) {
  CDocTemplate* tmpl = g_serviceTemplate;
  if (!tmpl || !model || !entry) return nullptr;
  CDocument* doc = tmpl->CreateNewDocument();
  if (!doc) return nullptr;
  auto* frame = dynamic_cast<CChildFrame*>(tmpl->CreateNewFrame(doc, nullptr));
  if (!frame) {
    // Without a frame there is no window whose closing would delete the document, so it is deleted
    // here.
    delete doc;
    return nullptr;
  }
  doc->OnNewDocument();
  CChildView* view = frame->View();
  // Has to come before InitialUpdateFrame, which leads to OnInitialUpdate; without model and entry
  // that returns before making the tabs.
  if (view) view->Attach(model, entry);
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  // The new frame is already a child of the MDI client at this point, so it is left out of the
  // search.
  BOOL first = main && !FindFirstServiceWindow(main, frame);
  tmpl->InitialUpdateFrame(frame, doc, TRUE);
  if (first) frame->MDIMaximize();
  if (!view) {
    frame->DestroyWindow();
    return nullptr;
  }
  // OnInitialUpdate returns before its own UpdateTitle when loading fails, so the title is set
  // here for that case too.
  view->UpdateTitle();
  return frame;
}

CChildFrame* FindServiceWindow(const ServiceModel* model) {
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!main || !model) return nullptr;
  for (HWND w = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    // FromHandlePermanent returns null for windows without a lasting MFC object and creates no
    // temporary one, so other children of the client are passed over.
    auto* frame = dynamic_cast<CChildFrame*>(CWnd::FromHandlePermanent(w));
    CChildView* view = frame ? frame->View() : nullptr;
    if (view && view->Model() == model) return frame;
  }
  return nullptr;
}
