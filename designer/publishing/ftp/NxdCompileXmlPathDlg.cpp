// The compiled-XML target dialog.
#include "NxdCompileXmlPathDlg.h"

#include <mossglen/Helpers.h>

#include "NxdDialogTemplate.h"

BEGIN_MESSAGE_MAP(CDlgCompileXmlPath, CXTResizeDialog)
  ON_BN_CLICKED(CDlgCompileXmlPath::kIdAddXml, &CDlgCompileXmlPath::OnAddXmlFile)
  ON_NOTIFY(NM_DBLCLK, CDlgCompileXmlPath::kIdGrid, &CDlgCompileXmlPath::OnGridDoubleClick)
  ON_EN_KILLFOCUS(CDlgCompileXmlPath::kIdEdit, &CDlgCompileXmlPath::OnEditKillFocus)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgCompileXmlPath::CDlgCompileXmlPath(const NxdCompileProject& project, const NxdCorrectedUrls& targets,
                                       LPCWSTR defaultFolder, CWnd* parent)
    : m_project(project), m_targets(targets), m_defaultFolder(defaultFolder) {
  // The project is held by reference and must outlive the dialog. The targets are a copy, so edits
  // reach the caller only through Targets() after OK.
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

// A window still open is destroyed here, while OnDestroy of this class can still run and the grid
// and cell editor members exist.
CDlgCompileXmlPath::~CDlgCompileXmlPath() {
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgCompileXmlPath::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The last argument matches the four AddItem calls below; keep the two in step.
  Begin(t, kResizableStyle, 400, 200, L"Compile xml path", 4);
  // This static control only holds the grid's place and id until OnInitDialog puts the list there.
  AddItem(t, WS_BORDER, 7, 7, 386, 164, kIdGrid, kStatic, L"Variables (CNxdGridWnd)");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 7, 179, 20, 14, kIdAddXml, kButton, L"+");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 283, 179, 52, 14, IDOK, kButton, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 341, 179, 52, 14, IDCANCEL, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgCompileXmlPath::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgCompileXmlPath::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

BOOL CDlgCompileXmlPath::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // Without the list there is nothing to review, so the dialog ends as cancelled.
  if (!nxddlg::ReplaceWithList(*this, kIdGrid, m_grid)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_grid.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_grid.InsertColumn(kColumnItem, L"Item", LVCFMT_LEFT, 80);
  m_grid.InsertColumn(kColumnTarget, L"Target (Path)", LVCFMT_LEFT, 200);
  m_grid.InsertColumn(kColumnAddress, L"Set Start Xml Path as...", LVCFMT_LEFT, 200);
  for (const NxdCompileTargetRow& row : NxdCompileTargetRows(m_project, m_targets)) AddRow(row);
  // Runs after the rows are in, so that a column fits the wider of its header and its texts; the
  // last column takes the width that is left.
  for (int column = 0; column < 3; ++column) m_grid.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
  // The grid grows with the dialog, "+" keeps to the lower left, OK and
  // Cancel to the lower right; the placement is kept between runs.
  SetResize(kIdGrid, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(kIdAddXml, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"CompileXmlPath");
  m_grid.SetFocus();
  if (m_grid.GetItemCount()) m_grid.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // FALSE because the focus was set here; TRUE would let the dialog manager give it to its own
  // first choice.
  return FALSE;
}

void CDlgCompileXmlPath::AddRow(const NxdCompileTargetRow& row) {
  m_rows.push_back(row);
  int at = m_grid.InsertItem(m_grid.GetItemCount(), row.item);
  m_grid.SetItemText(at, kColumnTarget, row.target);
  m_grid.SetItemText(at, kColumnAddress, row.address);
  // The item data is the row's index in m_rows (0 for the first row), which holds what the list
  // does not show: whether the row is an additional file. OnOK and CanEdit find the entry through
  // it.
  m_grid.SetItemData(at, (DWORD_PTR)(m_rows.size() - 1));
}

int CDlgCompileXmlPath::RowCount() const { return m_grid.GetSafeHwnd() ? m_grid.GetItemCount() : 0; }
CString CDlgCompileXmlPath::CellText(int row, int column) const { return m_grid.GetItemText(row, column); }

BOOL CDlgCompileXmlPath::ChooseXmlFile(CString& path) {
  Qz_WString chosen;
  if (!GetFilePath(L"Choose a additional XML file", L"All XML files (*.xml)\0*.xml\0All Files (*.*)\0*.*\0\0",
                   m_defaultFolder, chosen, 1, 0))
    return FALSE;
  path = chosen.GetString();
  return !path.IsEmpty();
}

void CDlgCompileXmlPath::OnAddXmlFile() {
  EndEdit(TRUE);
  CString path;
  if (!ChooseXmlFile(path)) return;
  NxdCompileTargetRow row;
  row.item = path;
  row.target = m_defaultFolder;
  row.additional = TRUE;
  AddRow(row);
}

void CDlgCompileXmlPath::OnOK() {
  // An edit still open goes into its cell first, because the loop below reads the texts back from
  // the grid.
  EndEdit(TRUE);
  std::vector<NxdCompileTargetRow> rows;
  for (int i = 0; i < m_grid.GetItemCount(); ++i) {
    size_t index = (size_t)m_grid.GetItemData(i);
    if (index >= m_rows.size()) continue;
    // The copy brings the key and the additional mark from m_rows; only the two columns the user
    // can change are read from the grid.
    NxdCompileTargetRow row = m_rows[index];
    row.target = m_grid.GetItemText(i, kColumnTarget);
    row.address = m_grid.GetItemText(i, kColumnAddress);
    rows.push_back(row);
  }
  // These two start empty and hold just the rows of this grid. m_targets is not cleared, so a
  // target that had no row keeps its value.
  m_addresses = NxdCorrectedUrls();
  m_additional = NxdCorrectedUrls();
  NxdCollectCompileTargets(rows, m_targets, m_addresses, m_additional);
  EndDialog(IDOK);
}

void CDlgCompileXmlPath::OnDestroy() {
  m_cell.Destroy();
  CXTResizeDialog::OnDestroy();
}

// ----- editing a cell in place -----

BOOL CDlgCompileXmlPath::CanEdit(int row, int column) const {
  if (row < 0 || row >= m_grid.GetItemCount() || column == kColumnItem || column > kColumnAddress) return FALSE;
  size_t index = (size_t)m_grid.GetItemData(row);
  // An additional file goes to the chosen folder and records no address.
  return index < m_rows.size() && !m_rows[index].additional;
}

void CDlgCompileXmlPath::OnGridDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMITEMACTIVATE* hit = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A double-click outside the rows gives item -1, which CanEdit refuses.
  BeginEdit(hit->iItem, hit->iSubItem);
}

void CDlgCompileXmlPath::BeginEdit(int row, int column) {
  EndEdit(TRUE);
  if (!CanEdit(row, column)) return;
  m_cell.Begin(*this, kIdEdit, m_grid, row, column);
}

void CDlgCompileXmlPath::EndEdit(BOOL keep) { m_cell.End(keep); }

// Leaving the box keeps its text, as Enter does. Escape is not undone here: when hiding the box
// takes the focus away, no edit is open any more.
void CDlgCompileXmlPath::OnEditKillFocus() { EndEdit(TRUE); }

// Neither Enter nor Escape closes the dialog: in the grid Enter edits the
// selected row's target, in the cell's editor they keep or drop the edit.
BOOL CDlgCompileXmlPath::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_F2)) {
    if (m_cell.IsEditing(msg->hwnd)) {
      if (msg->wParam == VK_F2) return CXTResizeDialog::PreTranslateMessage(msg);
      EndEdit(msg->wParam == VK_RETURN);
      m_grid.SetFocus();
      return TRUE;
    }
    if (msg->hwnd == m_grid.GetSafeHwnd() && msg->wParam != VK_ESCAPE) {
      // With no row selected GetNextItem gives -1 and no editor opens, but the key is still used
      // up.
      BeginEdit(m_grid.GetNextItem(-1, LVNI_SELECTED), kColumnTarget);
      return TRUE;
    }
    // Enter and Escape are swallowed for the other controls too, so Enter on the OK button does
    // not press it. F2 goes on to the base class.
    if (msg->wParam != VK_F2) return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}
