/*
 * Fills a grid with variable rows, lets the user add, delete and rename them, and writes the
 * result back on OK. OnInitDialog builds the grid through FillGrid and AddRow and, outside list
 * mode, asks for a hold on the Start XML, which decides whether the dialog is read-only. While the
 * dialog is open the edits live in the grid alone: RowIds and ReadRows read it afresh, and OnOK
 * looks for duplicate IDs before SaveToList or SaveToStartXml runs. m_bListMode must not change
 * while the dialog is open, because the column layout depends on it.
 */
#include "CDlgNewGlobalVar.h"

#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdEditorDialog.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"

namespace {

// kColType holds only outside list mode; in list mode column 1 is the value. ValueColumn() gives 1
// or 2 to match, and the comment sits in column 3 of the four-column layout.
enum { kColId = 0, kColType = 1 };

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNewGlobalVar, CXTResizeDialog)
ON_BN_CLICKED(IDC_GLOBALVAR_ADD, &CDlgNewGlobalVar::OnAddVariable)
ON_BN_CLICKED(IDC_GLOBALVAR_DELETE, &CDlgNewGlobalVar::OnDeleteVariables)
ON_WM_DESTROY()
ON_NOTIFY(QZGN_BEGINEDIT, IDC_GLOBALVAR_GRID, &CDlgNewGlobalVar::OnBeginEditId)
ON_NOTIFY(QZGN_ENDEDIT, IDC_GLOBALVAR_GRID, &CDlgNewGlobalVar::OnEndEditId)
END_MESSAGE_MAP()

CDlgNewGlobalVar::CDlgNewGlobalVar(CWnd* parent, ProjectRecord* project)
    : CXTResizeDialog(IDD, parent), m_pProject(project) {}

CDlgNewGlobalVar::~CDlgNewGlobalVar() { ReleaseHold(); }

void CDlgNewGlobalVar::DoDataExchange(CDataExchange* dx) {
  CXTResizeDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_GLOBALVAR_DELETE, m_delete);
  DDX_Control(dx, IDC_GLOBALVAR_ADD, m_add);
  DDX_Control(dx, IDOK, m_ok);
  DDX_Control(dx, IDCANCEL, m_cancel);
}

// The flag is inverted: TRUE asks for the full set of columns. The set must agree with
// ColumnCount(), as both go together to InitHeader and RowAdd.
const grid_header_info_* CDlgNewGlobalVar::Columns() const { return NxdVariableColumns(!m_bListMode); }

BOOL CDlgNewGlobalVar::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  NxdSetWindowIcon(this, m_hWindowIcon);
  // Must come before the SetResize calls: FillGrid destroys the placeholder control and creates
  // the grid under the same ID, so an earlier anchor would have been set for a window that is
  // gone.
  if (!FillGrid()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  if (m_hAddIcon) m_add.SetIcon(CSize(16, 16), m_hAddIcon);
  if (m_hDeleteIcon) m_delete.SetIcon(CSize(16, 16), m_hDeleteIcon);
  SetResize(IDC_GLOBALVAR_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_GLOBALVAR_ADD, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_GLOBALVAR_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  if (!m_bListMode) {
    // The result makes the dialog read-only, while m_bHeld records the hold that ReleaseHold gives
    // back later. List mode skips this, so it never becomes read-only.
    m_bReadOnly = NxdHoldStartXml(m_pProject, &m_bHeld);
  }
  if (m_bReadOnly) {
    // Cancel is left enabled, so a read-only dialog can still be closed.
    for (UINT id : {UINT(IDC_GLOBALVAR_GRID), UINT(IDC_GLOBALVAR_ADD), UINT(IDC_GLOBALVAR_DELETE), UINT(IDOK)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  AutoPlacement(L"NewGlobalVar");
  if (!m_strSelectId.IsEmpty()) {
    // Data rows start after the fixed header rows. If no ID matches, the loop falls through and
    // the default focus applies.
    for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
      if (m_grid.GetCellText(row, kColId) == m_strSelectId) {
        m_grid.SetFocus();
        m_grid.FocusSet(row, kColId);
        m_grid.EnsureVisible(row, kColId);
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // first control.
        return FALSE;
      }
  }
  return TRUE;
}

// Takes the placeholder's position in client coordinates, then puts the real grid there. Keeping
// the placeholder's ID lets the ON_NOTIFY entries and the resize anchor find the grid. FALSE makes
// OnInitDialog cancel the dialog.
BOOL CDlgNewGlobalVar::FillGrid() {
  CWnd* place = GetDlgItem(IDC_GLOBALVAR_GRID);
  if (!place) return FALSE;
  CRect rect;
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  place->DestroyWindow();
  if (!m_grid.Create(rect, this, IDC_GLOBALVAR_GRID)) return FALSE;
  if (!m_grid.InitHeader(Columns(), ColumnCount())) return FALSE;
  if (m_bListMode) {
    for (int i = 0; i < m_varList.GetCount(); ++i)
      AddRow({m_varList.Id(i).GetString(), L"", m_varList.GetSafeItem(i).ToString().GetString(), L""});
  } else if (m_pProject) {
    for (const NxdGlobalVarRow& row : NxdGlobalVarEdit::ReadRows(m_pProject->GetStartXml())) AddRow(row);
  }
  m_grid.Invalidate();
  return TRUE;
}

void CDlgNewGlobalVar::AddRow(const NxdGlobalVarRow& r) {
  const int row = m_grid.RowAdd(Columns(), ColumnCount());
  // A row number inside the fixed header rows means that no row was added; going on would
  // overwrite the header.
  if (row < m_grid.GetFixedRowCount()) return;
  m_grid.SetCellText(row, kColId, r.id);
  if (!m_bListMode) {
    NxdFillVariableTypeChoices(m_grid, row, kColType);
    m_grid.SetCellText(row, kColType, r.type);
    m_grid.SetCellText(row, 3, r.comment);
  }
  m_grid.SetCellText(row, ValueColumn(), r.value);
}

// Entry i belongs to grid row i + GetFixedRowCount(). Blank IDs stay in the list, because OnOK
// turns an index back into a row.
std::vector<CString> CDlgNewGlobalVar::RowIds() const {
  std::vector<CString> ids;
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
    ids.push_back(m_grid.GetCellText(row, kColId));
  return ids;
}

std::vector<NxdGlobalVarRow> CDlgNewGlobalVar::ReadRows() const {
  std::vector<NxdGlobalVarRow> rows;
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row) {
    NxdGlobalVarRow r;
    r.id = m_grid.GetCellText(row, kColId);
    r.value = m_grid.GetCellText(row, ValueColumn());
    if (!m_bListMode) {
      r.type = m_grid.GetCellText(row, kColType);
      r.comment = m_grid.GetCellText(row, 3);
    }
    rows.push_back(r);
  }
  return rows;
}

void CDlgNewGlobalVar::EditIdOf(int row) {
  m_grid.SetFocus();
  m_grid.FocusSet(row, kColId);
  m_grid.EnsureVisible(row, kColId);
  m_grid.EditCell(row, kColId);
}

void CDlgNewGlobalVar::OnAddVariable() {
  if (m_bReadOnly) return;
  // The IDs now in the grid are passed in so that the proposed name can take account of them.
  const CString name = NxdGlobalVarEdit::DefaultName(RowIds(), L"Global");
  const int row = m_grid.RowAdd(Columns(), ColumnCount());
  if (row < m_grid.GetFixedRowCount()) return;
  if (!m_bListMode) {
    NxdFillVariableTypeChoices(m_grid, row, kColType);
    m_grid.SelectComboString(row, kColType, L"Global");
    m_grid.SetCellText(row, kColId, name);
  }
  m_grid.Invalidate();
  EditIdOf(row);
}

void CDlgNewGlobalVar::OnDeleteVariables() {
  if (m_bReadOnly) return;
  const QzCellPos noted = m_grid.GetFocusCell();
  const int first = m_grid.GetFixedRowCount();
  std::vector<int> rows;
  // The break adds a row once however many of its cells are selected, so rows is ascending and
  // free of repeats.
  for (int row = first; row < m_grid.GetRowCount(); ++row)
    for (int col = 0; col < m_grid.GetColumnCount(); ++col)
      if (m_grid.IsCellSelected(row, col)) {
        rows.push_back(row);
        break;
      }
  // Removes from the bottom up, because each removal shifts the rows below it and would make the
  // later numbers wrong.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_grid.RowRemove(*it);
  if (m_grid.GetRowCount() > first && noted.col >= 0 && !rows.empty()) {
    int focus = noted.row;
    // Moves the focus up by one for each deleted row above it. With rows 2 and 3 deleted and the
    // focus on 4, 3 < 4 gives 3, then 2 < 3 gives 2. The descending order matters, since focus
    // changes while it is compared.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      if (*it < focus) --focus;
    // Keeps the focus on a data row when the last rows were deleted.
    focus = std::min(std::max(focus, first), m_grid.GetRowCount() - 1);
    m_grid.FocusSet(focus, noted.col);
    m_grid.SetSelectedRange(focus, noted.col, focus, noted.col);
  }
  m_grid.Invalidate();
}

void CDlgNewGlobalVar::OnBeginEditId(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NM_GRIDVIEW* gv = (const NM_GRIDVIEW*)header;
  // Keeps the old ID so that OnEndEditId can put it back.
  if (gv->iColumn == kColId) m_strEditId = m_grid.GetCellText(gv->iRow, kColId);
}

void CDlgNewGlobalVar::OnEndEditId(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NM_GRIDDISPINFO* info = (const NM_GRIDDISPINFO*)header;
  if (info->gv.iColumn != kColId) return;
  const int row = info->gv.iRow;
  const CString text = info->pszText ? info->pszText : L"";
  UINT codePage = m_pProject ? m_pProject->GetCodePage() : 0;
  // The empty test comes first, so ValidateNameText is not called for empty text.
  BOOL valid = !text.IsEmpty() && ValidateNameText(text, codePage, L"Global Variable ID",
                                                   kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte) != 0;
  if (valid) {
    // Compares without regard to case and leaves out the edited row, so "Speed" clashes with
    // "speed" in another row but not with itself.
    for (int other = m_grid.GetFixedRowCount(); other < m_grid.GetRowCount(); ++other)
      if (other != row && m_grid.GetCellText(other, kColId).CompareNoCase(text) == 0) {
        ::MessageBeep(MB_ICONWARNING);
        valid = FALSE;
        break;
      }
  }
  if (valid) return;
  // A refused ID is replaced by the one OnBeginEditId noted, and the result becomes -1 instead of
  // 0.
  m_grid.SetCellText(row, kColId, m_strEditId);
  m_grid.FocusSet(row, kColId);
  *result = -1;
}

void CDlgNewGlobalVar::OnOK() {
  if (m_bReadOnly) return;
  // Ends an open cell edit before the rows are read, so that the check and the save do not run in
  // the middle of it.
  if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
  int row = -1, other = -1;
  const std::vector<CString> ids = RowIds();
  if (NxdGlobalVarEdit::FindDuplicate(ids, &row, &other)) {
    CString text;
    text.Format(L"Variable \"%s\" is already exist at %d'th. Use different id.", (LPCWSTR)ids[row], other);
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK);
    // other counts from the first data row, so the header rows are added back: with one header
    // row, index 2 is grid row 3. The dialog stays open with that ID in edit.
    EditIdOf(other + m_grid.GetFixedRowCount());
    return;
  }
  if (m_bListMode) {
    SaveToList();
  } else if (!SaveToStartXml()) {
    return;
  }
  EndDialog(IDOK);
}

// Rebuilds the caller's list from the grid, which is why emptying it first loses no edits. Rows
// with a blank ID are dropped.
void CDlgNewGlobalVar::SaveToList() {
  m_varList.Delete(0, m_varList.GetCount());
  for (const NxdGlobalVarRow& r : ReadRows())
    if (!r.id.IsEmpty()) m_varList.AddStr(r.id, r.value);
}

BOOL CDlgNewGlobalVar::SaveToStartXml() {
  Qz_XmlDOM* doc = m_pProject ? m_pProject->GetStartXml() : nullptr;
  // With no document, no m_pGlobal or no ConnectGroup, nothing is written and TRUE still lets OnOK
  // close the dialog.
  if (!doc || !m_pProject->m_pGlobal) return TRUE;
  Qz_DOMElement* connect = doc->FindTagRecurs(L"ConnectGroup");
  if (!connect) return TRUE;
  const std::vector<NxdGlobalVarRow> rows = ReadRows();
  // Must be made before WriteSection changes the element, so that it sees the old Variables
  // section; the save call gets it too. On FALSE the runtime is left alone and the dialog stays
  // open.
  NxdKeptSection kept(connect, L"Variables");
  NxdGlobalVarEdit::WriteSection(connect, rows);
  if (!NxdSaveStartXmlKept(m_hWnd, m_pProject, &m_bHeld, &kept)) return FALSE;
  // the runtime follows what the file now holds
  NxdGlobalVarEdit::ApplyToRuntime(m_pProject->m_pGlobal, rows);
  return TRUE;
}

// Enter on the grid edits its focused cell; Enter and Escape go their way
// on the buttons and in a cell's editor; anywhere else they do nothing, so
// that only the buttons close the dialog.
BOOL CDlgNewGlobalVar::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    wchar_t cls[32] = {};
    ::GetClassNameW(msg->hwnd, cls, 32);
    const BOOL button = _wcsicmp(cls, L"Button") == 0;
    const BOOL onGrid = NxdIsGridWindow(m_grid, msg->hwnd);
    // A cell's editor is recognised as a child window of the grid.
    const BOOL inEditor = !onGrid && NxdIsGridWindow(m_grid, ::GetParent(msg->hwnd));
    if (onGrid && msg->wParam == VK_RETURN) {
      // Enter is turned into F2 and passed on; left as Enter, it could reach the dialog manager
      // and press the default button.
      msg->wParam = VK_F2;
    } else if (!button && !inEditor) {
      return TRUE;
    }
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgNewGlobalVar::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

// Runs from both OnDestroy and the destructor, so it can be called twice for one dialog. m_bHeld
// goes by address, as it does when the hold is taken and when the XML is saved.
void CDlgNewGlobalVar::ReleaseHold() {
  NxdReleaseStartXml(m_pProject, &m_bHeld);
}
