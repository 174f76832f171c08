// qzSplitCtseDlg: the two grids of bindings, their commands, change
// detection, Save and Close.
#include "SplitCtseDlg.h"
#include "SplitCtseRes.h"
#include "QzCeWrapper.h"

using namespace splitctse;

namespace {

// The entries stand in the order of the kCol constants, as the rest of the dialog addresses cells
// by those numbers.
const grid_header_info_ kColumns[kColumnCount] = {
    {L"Component ID", QZGC_CHOICE, QZGS_SORTED, 200},
    {L"Offset", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"BindType", QZGC_CHOICE, QZGS_PLAIN, 110},
};

// The choice of a loaded value; a value that is not among the entries is
// kept as it stands (added to the row's entries) rather than dropped.
void SelectOrKeep(QzGridWnd& grid, int row, int col, const wchar_t* value)
{
  // A negative result means no entry matched. A loaded BindType of "Stretch", for example, is
  // neither Move nor Resize, so it is added to this row's list and then selected.
  if (grid.SelectComboString(row, col, value) >= 0) return;
  grid.AddComboString(row, col, value);
  grid.SelectComboString(row, col, value);
}

}  // namespace

// The Close button has no entry here: its id is IDCANCEL, which CDialog already routes to the
// virtual OnCancel.
BEGIN_MESSAGE_MAP(qzSplitCtseDlg, CXTResizeDialog)
  ON_BN_CLICKED(IDC_SPLIT_SAVE, &qzSplitCtseDlg::OnSave)
  ON_BN_CLICKED(IDC_SPLIT_ADD_LEFT, &qzSplitCtseDlg::OnAddLeft)
  ON_BN_CLICKED(IDC_SPLIT_ADD_RIGHT, &qzSplitCtseDlg::OnAddRight)
  ON_BN_CLICKED(IDC_SPLIT_DELETE_LEFT, &qzSplitCtseDlg::OnDeleteLeft)
  ON_BN_CLICKED(IDC_SPLIT_DELETE_RIGHT, &qzSplitCtseDlg::OnDeleteRight)
  ON_MESSAGE(QZGM_CELLCHANGED, &qzSplitCtseDlg::OnCellChanged)
END_MESSAGE_MAP()

qzSplitCtseDlg::qzSplitCtseDlg(CWnd* parent) : CXTResizeDialog(IDD_SPLIT_CTSE, parent) {}

qzSplitCtseDlg::~qzSplitCtseDlg()
{
  // The icons were loaded without LR_SHARED, so the dialog owns them and has to destroy them.
  if (m_hIconBig) ::DestroyIcon(m_hIconBig);
  if (m_hIconSmall) ::DestroyIcon(m_hIconSmall);
}

void qzSplitCtseDlg::LoadContents(const wchar_t* xml)
{
  // Clearing first means that null or empty text leaves an empty document, not the previous one.
  // OnInitDialog reads m_doc once, so this has to be called before DoModal.
  m_doc.Clear();
  if (xml && *xml) m_doc.LoadXML(xml);
}

Qz_WString qzSplitCtseDlg::GetContentsXml() const
{
  Qz_WString text;
  m_doc.SaveXML(text, 1);
  return text;
}

// ---------------------------------------------------------------- start

BOOL qzSplitCtseDlg::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  HINSTANCE module = SplitCtseInstance();
  m_hIconBig = (HICON)::LoadImageW(module, MAKEINTRESOURCEW(IDI_SPLIT_GROUP), IMAGE_ICON, 32, 32, 0);
  m_hIconSmall = (HICON)::LoadImageW(module, MAKEINTRESOURCEW(IDI_SPLIT_GROUP), IMAGE_ICON, 16, 16, 0);
  SetIcon(m_hIconBig, TRUE);
  SetIcon(m_hIconSmall, FALSE);

  // Must come before the SetUpButton calls, which take their icons from this list. The bitmap is
  // cut into images 16 pixels wide with pure red as the transparent colour; image 0 is for adding,
  // image 1 for deleting.
  m_images.Create(IDB_SPLIT_BUTTONS, 16, 0, RGB(255, 0, 0));
  SetUpButton(m_btnAddLeft, IDC_SPLIT_ADD_LEFT, 0, L"Add New");
  SetUpButton(m_btnDeleteLeft, IDC_SPLIT_DELETE_LEFT, 1, L"Delete");
  SetUpButton(m_btnAddRight, IDC_SPLIT_ADD_RIGHT, 0, L"Add New");
  SetUpButton(m_btnDeleteRight, IDC_SPLIT_DELETE_RIGHT, 1, L"Delete");
  SetUpButton(m_btnSave, IDC_SPLIT_SAVE, -1, nullptr);
  SetUpButton(m_btnClose, IDCANCEL, -1, nullptr);

  // EndDialog inside OnInitDialog makes DoModal return without the dialog staying open, so a
  // failed grid ends the run as not saved.
  if (!CreateGrid(m_gridLeft, IDC_SPLIT_LEFT_GRID) || !CreateGrid(m_gridRight, IDC_SPLIT_RIGHT_GRID)) {
    EndDialog(QZCE_RUN_NOT_SAVED);
    return TRUE;
  }
  FillGrid(m_gridLeft, kSideLeft);
  FillGrid(m_gridRight, kSideRight);

  // The grids share the height; the buttons follow their grid.
  SetResize(IDC_SPLIT_LEFT_GRID, TkAnchor::TopLeft, TkAnchor(1, 0.5));
  // Both corners sit at half the height, so the button moves but keeps its size. If the dialog
  // grows by 100 pixels, the left grid gets 50 taller, this button moves down 50, and the right
  // grid moves down 50 and gets 50 taller.
  SetResize(IDC_SPLIT_ADD_LEFT, TkAnchor(0, 0.5), TkAnchor(0, 0.5));
  SetResize(IDC_SPLIT_DELETE_LEFT, TkAnchor(0, 0.5), TkAnchor(0, 0.5));
  // The label is looked up by its text, which must agree with the dialog template; when it is not
  // found, it is just not anchored.
  HWND rightLabel = ::FindWindowExW(m_hWnd, nullptr, L"Static", L"Right / Bottom");
  if (rightLabel) SetResize(rightLabel, TkAnchor(0, 0.5), TkAnchor(0, 0.5));
  SetResize(IDC_SPLIT_RIGHT_GRID, TkAnchor(0, 0.5), TkAnchor::BottomRight);
  SetResize(IDC_SPLIT_ADD_RIGHT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_SPLIT_DELETE_RIGHT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_SPLIT_SAVE, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

void qzSplitCtseDlg::SetUpButton(CXTButton& button, UINT id, int image, const wchar_t* tip)
{
  // An image of -1 and a null tip mean that the button is only subclassed, without icon or
  // tooltip.
  if (!button.SubclassDlgItem(id, this)) return;
  if (image >= 0 && m_images.GetSafeHandle()) {
    HICON icon = m_images.ExtractIcon(image);
    button.SetIcon(CSize(16, 16), icon);
    // ExtractIcon creates a new icon that belongs to the caller.
    if (icon) ::DestroyIcon(icon);
  }
  if (tip) {
    button.EnableToolTips(TRUE);
    button.SetTooltipText(tip);
  }
}

// The grid takes the placeholder's place, rectangle, id and tab position.
bool qzSplitCtseDlg::CreateGrid(QzGridWnd& grid, UINT id)
{
  HWND placeholder = ::GetDlgItem(m_hWnd, id);
  if (!placeholder) return false;
  CRect rect;
  ::GetWindowRect(placeholder, &rect);
  // Create expects the rectangle in the parent's client coordinates, while GetWindowRect gives
  // screen coordinates.
  ScreenToClient(&rect);
  ::SetWindowLongPtrW(placeholder, GWLP_ID, 0);
  grid.SetClientEdge(TRUE);
  // The placeholder gave up its id beforehand, so that lookups by id find the grid. It has to
  // exist until the grid has been placed behind it in the z-order, which determines the tab
  // position.
  if (!grid.Create(rect, this, id, WS_CHILD | WS_TABSTOP | WS_VISIBLE)) return false;
  ::SetWindowPos(grid.m_hWnd, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::DestroyWindow(placeholder);
  if (!grid.InitHeader(kColumns, kColumnCount)) return false;
  grid.FocusSet(1, 0);
  return true;
}

void qzSplitCtseDlg::FillGrid(QzGridWnd& grid, const wchar_t* side)
{
  for (const BindRow& bind : ReadSide(m_doc, side)) {
    int row = AddRow(grid);
    if (row < 0) break;
    SelectOrKeep(grid, row, kColCompId, bind.text[kColCompId]);
    if (!bind.text[kColOffset].IsEmpty()) grid.SetCellText(row, kColOffset, bind.text[kColOffset]);
    // Without a stored BindType the row keeps the Resize that AddRow selected. This alone does not
    // mark the contents as modified, but the next Save writes it out.
    if (!bind.text[kColBindType].IsEmpty()) SelectOrKeep(grid, row, kColBindType, bind.text[kColBindType]);
    // The row remembers its element in the data of its CompID cell, and OnCellChanged compares
    // against it. The pointer leads into m_doc, so Save has to renew it whenever it rewrites the
    // document.
    grid.SetCellData(row, kColCompId, (LPARAM)bind.element);
  }
  grid.AutoSizeColumns();
  // The count includes the header row, so data rows exist only above 1.
  if (grid.GetRowCount() > 1) grid.FocusSet(1, 0);
  grid.Redraw(TRUE);
}

// ---------------------------------------------------------------- rows

int qzSplitCtseDlg::AddRow(QzGridWnd& grid)
{
  // Used both for loading and for the Add commands, so it leaves m_bModified alone. Choice entries
  // belong to a single row and are filled in again for each new one. A negative row is handed back
  // as failure.
  int row = grid.RowAdd();
  if (row < 0) return row;
  grid.AddComboString(row, kColBindType, kBindMove);
  grid.AddComboString(row, kColBindType, kBindResize);
  grid.SelectComboString(row, kColBindType, kBindResize);
  for (const Qz_WString& id : ComponentChoices(m_pCompList, m_pCompItem)) grid.AddComboString(row, kColCompId, id);
  return row;
}

void qzSplitCtseDlg::AddRowByCommand(QzGridWnd& grid)
{
  grid.EndEditing(TRUE);
  int row = AddRow(grid);
  if (row < 0) return;
  // Set here directly because a new row has no element yet, and OnCellChanged passes over rows
  // without one.
  m_bModified = TRUE;
  grid.FocusSet(row, kColCompId);
}

void qzSplitCtseDlg::DeleteSelectedRows(QzGridWnd& grid)
{
  grid.EndEditing(TRUE);
  std::vector<int> rows;
  for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (grid.IsCellSelected(r, c)) {
        // One selected cell is enough; the break keeps a row with several selected cells from
        // being listed twice.
        rows.push_back(r);
        break;
      }
  if (rows.empty()) return;
  // The focus is read before the removal can move it. Rows are then removed from the bottom up so
  // that the remaining indices stay valid: with 2 and 4 selected, removing 2 first would turn row
  // 4 into row 3.
  QzCellPos focus = grid.GetFocusCell();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) grid.RowRemove(*it);
  QzCellPos next = FocusAfterDelete(focus, grid.GetFixedRowCount(), grid.GetRowCount());
  if (next.IsValid()) grid.FocusSet(next.row, next.col);
  m_bModified = TRUE;
}

std::vector<BindRow> qzSplitCtseDlg::GridRows(QzGridWnd& grid)
{
  std::vector<BindRow> rows;
  // Rows without a component are included as well, and the vector keeps the grid's order, which
  // Save relies on.
  for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) {
    BindRow row;
    for (int c = 0; c < kColumnCount; ++c) row.text[c] = (LPCWSTR)grid.GetCellText(r, c);
    row.element = (Qz_DOMElement*)grid.GetCellData(r, kColCompId);
    rows.push_back(row);
  }
  return rows;
}

// ---------------------------------------------------------------- changes

QzGridWnd* qzSplitCtseDlg::GridOf(HWND wnd)
{
  // The window may be the grid itself or a child inside it, such as the one that has the focus.
  for (QzGridWnd* grid : {&m_gridLeft, &m_gridRight})
    if (wnd && grid->GetSafeHwnd() && (wnd == grid->m_hWnd || ::IsChild(grid->m_hWnd, wnd))) return grid;
  return nullptr;
}

// The grid that sent the change is the one examined (the focus may already
// have gone to a button when a click there ended the edit).
LRESULT qzSplitCtseDlg::OnCellChanged(WPARAM cell, LPARAM from)
{
  QzGridWnd* grid = GridOf((HWND)from);
  if (!grid) grid = GridOf(::GetFocus());
  if (!grid || m_bModified) return 0;
  // The cast to short restores negative numbers: a word of 0xFFFF becomes -1, which IsChange
  // rejects as a column.
  int row = (short)LOWORD(cell), col = (short)HIWORD(cell);
  // Null for a row added since the last Save; adding it has already set m_bModified.
  const Qz_DOMElement* element = (const Qz_DOMElement*)grid->GetCellData(row, kColCompId);
  if (element && IsChange(*element, col, grid->GetCellText(row, col))) m_bModified = TRUE;
  return 0;
}

void qzSplitCtseDlg::EndEditing()
{
  for (QzGridWnd* grid : {&m_gridLeft, &m_gridRight})
    if (grid->GetSafeHwnd()) grid->EndEditing(TRUE);
}

// ---------------------------------------------------------------- save and close

void qzSplitCtseDlg::Save()
{
  // An open edit has to reach its cell before GridRows reads the texts.
  EndEditing();
  std::vector<BindRow> left = GridRows(m_gridLeft), right = GridRows(m_gridRight);
  WriteContents(m_doc, left, right);
  // The rows now stand for the elements just written: later changes are
  // measured against what was saved.
  QzGridWnd* grids[2] = {&m_gridLeft, &m_gridRight};
  std::vector<BindRow>* rows[2] = {&left, &right};
  // Entry i of a vector came from data row i, so below one header row entry 0 goes back to grid
  // row 1.
  for (int g = 0; g < 2; ++g)
    for (size_t i = 0; i < rows[g]->size(); ++i)
      grids[g]->SetCellData(grids[g]->GetFixedRowCount() + (int)i, kColCompId, (LPARAM)(*rows[g])[i].element);
  m_bSaved = TRUE;
  m_bModified = FALSE;
}

void qzSplitCtseDlg::OnSave() { Save(); }

void qzSplitCtseDlg::OnCancel()
{
  // Has to precede the test of m_bModified, since committing an open edit can itself report a
  // change and set the flag.
  EndEditing();
  if (m_bModified) {
    int answer = MessageBox(L"Save changes ?", L"Save Change", MB_YESNOCANCEL | MB_ICONINFORMATION);
    // Returning without EndDialog keeps the editor open with its changes.
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      Save();
      EndDialog(QZCE_RUN_SAVED);
      return;
    }
  }
  // Also reached when the answer is No. After a Save, a further edit and No, the run still counts
  // as saved, and m_doc holds the contents of that Save.
  EndDialog(m_bSaved ? QZCE_RUN_SAVED : QZCE_RUN_NOT_SAVED);
}
