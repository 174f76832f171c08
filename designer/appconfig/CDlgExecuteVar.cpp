/*
 * Collects variables in a grid and puts them into a parsed document and the file behind it.
 * m_bProject selects the column layout, the element that receives the variables and the attributes
 * written, so it has to keep one value from before the grid is created until OK has finished. On
 * OK the rows are read from the grid, written into a private copy of the document and saved; the
 * caller's document is replaced last.
 */
#include "CDlgExecuteVar.h"

#include <qz/QzFile.h>

#include "NxdEditorDialog.h"

namespace {

// kColType is valid only when m_bProject is set; in the two-column layout, column 1 holds the
// value.
enum { kColId = 0, kColType = 1 };

void AddVar(Qz_DOMElement* variables, const ExecuteVarRow& row, int project) {
  Qz_DOMElement* var = variables->AddChildElement(QZ_NODE_EMPTY, L"Var");
  if (!var) return;
  var->AddAttrStr(L"Id", row.id);
  var->AddAttrStr(L"Value", row.value);
  if (!project) return;
  var->AddAttrStr(L"Type", row.type);
  var->AddAttrStr(L"Comment", row.comment);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgExecuteVar, CXTResizeDialog)
  ON_BN_CLICKED(IDC_EXECVAR_ADD, &CDlgExecuteVar::OnAddVariable)
  ON_BN_CLICKED(IDC_EXECVAR_DELETE, &CDlgExecuteVar::OnDeleteVariables)
END_MESSAGE_MAP()

CDlgExecuteVar::CDlgExecuteVar(CWnd* parent) : CXTResizeDialog(IDD, parent) {}

// Tries numbers upwards from 0 and so fills gaps: with "exevar0" and "ExeVar2" present, n = 0 is
// taken despite its case and n = 1 gives "ExeVar1". The loop ends because the list is finite.
CString CDlgExecuteVar::DefaultName(const std::vector<CString>& ids) {
  for (int n = 0;; ++n) {
    CString name;
    name.Format(L"ExeVar%d", n);
    BOOL used = FALSE;
    for (const CString& id : ids) used = used || id.CompareNoCase(name) == 0;
    if (!used) return name;
  }
}

int CDlgExecuteVar::WriteVariables(Qz_XmlDOM& dom, int project, const std::vector<ExecuteVarRow>& rows) {
  Qz_DOMElement* anchor = dom.FindTagRecurs(project ? L"ConnectGroup" : L"Window");
  if (!anchor) return 0;
  Qz_DOMElement* variables = anchor->GetChildElement(L"Variables");
  // Only a project document loses its old entries. In a form holding A, a row B gives A and B; ids
  // already there are not compared with the new ones.
  if (variables && project) {
    variables->ClearChildList();
  } else if (!variables) {
    variables = anchor->AddChildElement(QZ_NODE_ELEMENT, L"Variables");
    if (!variables) return 0;
  }
  for (const ExecuteVarRow& row : rows)
    if (!row.id.IsEmpty()) AddVar(variables, row, project);
  return 1;
}

// A negative result from WriteFile is the failure case; zero still counts as written.
int CDlgExecuteVar::SaveDocument(const Qz_XmlDOM& dom, LPCWSTR path, UINT cp) {
  Qz_WString text;
  dom.SaveXML(text, 1);
  return Qz_File::WriteFile(path, text, -1, cp) >= 0 ? 1 : 0;
}

void CDlgExecuteVar::DoDataExchange(CDataExchange* dx) {
  CXTResizeDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_ok);
  DDX_Control(dx, IDCANCEL, m_cancel);
  DDX_Control(dx, IDC_EXECVAR_DELETE, m_delete);
  DDX_Control(dx, IDC_EXECVAR_ADD, m_add);
}

const grid_header_info_* CDlgExecuteVar::Columns() const { return NxdVariableColumns(m_bProject); }

BOOL CDlgExecuteVar::CreateGrid() {
  // The grid takes the placeholder's place and its id.
  CWnd* place = GetDlgItem(IDC_EXECVAR_GRID);
  if (!place) return FALSE;
  CRect rect;
  // The rectangle has to be read and converted to client coordinates before the placeholder is
  // destroyed, and the placeholder must be gone before the grid takes over its id.
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  place->DestroyWindow();
  if (!m_grid.Create(rect, this, IDC_EXECVAR_GRID)) return FALSE;
  if (!m_grid.InitHeader(Columns(), ColumnCount())) return FALSE;
  m_grid.SetFocusCell(0, 0);
  return TRUE;
}

BOOL CDlgExecuteVar::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  NxdSetWindowIcon(this, m_hWindowIcon);
  m_add.SetTooltipText(L"Add New");
  m_delete.SetTooltipText(L"Delete");
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // Set after CreateGrid, so that this id refers to the grid and not to the destroyed placeholder.
  SetResize(IDC_EXECVAR_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_EXECVAR_ADD, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_EXECVAR_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"ExecuteVar");
  return TRUE;
}

std::vector<CString> CDlgExecuteVar::RowIds() const {
  std::vector<CString> ids;
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
    ids.push_back(m_grid.GetCellText(row, kColId));
  return ids;
}

void CDlgExecuteVar::OnAddVariable() {
  const CString name = DefaultName(RowIds());
  const int row = m_grid.RowAdd(Columns(), ColumnCount());
  // An index inside the fixed rows means no data row was added, so there is nothing to fill or
  // edit.
  if (row < m_grid.GetFixedRowCount()) return;
  if (m_bProject) {
    NxdFillVariableTypeChoices(m_grid, row, kColType);
    m_grid.SelectComboString(row, kColType, L"Global");
  }
  m_grid.SetCellText(row, kColId, name);
  m_grid.Invalidate();
  m_grid.SetFocus();
  m_grid.FocusSet(row, kColId);
  m_grid.EditCell(row, kColId);
}

// Removes each row that has at least one selected cell, then places the focus near where it was.
// With one fixed row and data rows 1 to 5, deleting 2 and 4 leaves rows 1 to 3; a focus noted on
// row 4 moves to row 3, the new last one.
void CDlgExecuteVar::OnDeleteVariables() {
  const QzCellPos noted = m_grid.GetFocusCell();
  const int first = m_grid.GetFixedRowCount();
  std::vector<int> rows;
  for (int row = first; row < m_grid.GetRowCount(); ++row)
    for (int col = 0; col < m_grid.GetColumnCount(); ++col)
      if (m_grid.IsCellSelected(row, col)) {
        rows.push_back(row);
        break;
      }
  // Goes from the bottom up, since removing a row shifts the ones below it and would make the
  // remaining collected indices wrong.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_grid.RowRemove(*it);
  const int left = m_grid.GetRowCount() - first;
  if (left == 1) {
    m_grid.FocusSet(first, kColId);
  } else if (left > 1) {
    const int last = m_grid.GetRowCount() - 1;
    if (noted.row >= last)
      m_grid.FocusSet(last, noted.col);
    else if (noted.row >= 0 && noted.col >= 0)
      m_grid.FocusSet(noted.row, noted.col);
  }
  m_grid.Invalidate();
}

std::vector<ExecuteVarRow> CDlgExecuteVar::ReadRows() const {
  std::vector<ExecuteVarRow> rows;
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row) {
    ExecuteVarRow r;
    r.id = m_grid.GetCellText(row, kColId);
    // The column positions must match the layout from Columns(): type, value and comment follow
    // the id in a project, while a form has only the value there.
    if (m_bProject) {
      r.type = m_grid.GetCellText(row, 1);
      r.value = m_grid.GetCellText(row, 2);
      r.comment = m_grid.GetCellText(row, 3);
    } else {
      r.value = m_grid.GetCellText(row, 1);
    }
    rows.push_back(r);
  }
  return rows;
}

// An open cell editor is closed first so that ReadRows sees its text. Because each attempt starts
// from the unchanged *m_pDom, pressing OK again after a failed save does not append a form's rows
// twice.
void CDlgExecuteVar::OnOK() {
  if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
  if (!m_pDom) return;
  // the caller's document takes the variables only once the copy holds them
  Qz_XmlDOM written(*m_pDom);
  if (!WriteVariables(written, m_bProject, ReadRows())) return;
  if (!SaveDocument(written, m_strFilePath, m_nCodePage)) {
    // Nothing may run on a copy that lacks the variables; the entered
    // variables stay for another try or Cancel.
    CString text;
    text.Format(L"Fail to write the file %s.", (LPCWSTR)m_strFilePath);
    MessageBox(text, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  *m_pDom = written;
  EndDialog(IDOK);
}

// Enter on the grid starts editing the focused cell (as F2 does) instead of
// pressing OK; Enter in the cell's editor ends the edit as usual.
BOOL CDlgExecuteVar::PreTranslateMessage(MSG* msg) {
  NxdEnterEditsGridCell(msg, m_grid);
  return CXTResizeDialog::PreTranslateMessage(msg);
}
