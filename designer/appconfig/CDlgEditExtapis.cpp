/*
 * Edits a list of names and versions in a grid whose rows each point to an entry in a working copy
 * held by m_edit. Adding and deleting rows changes the copy at once, while typed text stays in the
 * cells until OnOK runs ApplyRows. Empty or duplicate names are refused when a cell's editor
 * closes, and the cell is opened again through a posted message. OnOK checks for duplicates once
 * more, writes the copy into the Start XML and closes only if the save succeeds.
 */
#include "CDlgEditExtapis.h"

#include <qz/QzXml.h>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"

namespace {

const grid_header_info_ kColumns[] = {
    {L"Name", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"Version", QZGC_TEXT, QZGS_PLAIN, 80},
};
// Column indexes into kColumns; the order of both must agree.
enum { kColName = 0, kColVersion = 1 };
// Posted to open a refused name's cell again once its editor has closed.
const UINT kEditAgain = WM_APP + 0x57;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditExtapis, CXTResizeDialog)
ON_BN_CLICKED(IDC_EXTAPIS_ADD, &CDlgEditExtapis::OnAdd)
ON_BN_CLICKED(IDC_EXTAPIS_DELETE, &CDlgEditExtapis::OnDelete)
ON_WM_DESTROY()
ON_NOTIFY(QZGN_ENDEDIT, IDC_EXTAPIS_GRID, &CDlgEditExtapis::OnEndEdit)
ON_MESSAGE(kEditAgain, &CDlgEditExtapis::OnEditAgain)
END_MESSAGE_MAP()

CDlgEditExtapis::CDlgEditExtapis(CWnd* parent, ProjectRecord* project)
    : CXTResizeDialog(IDD, parent), m_pProject(project) {}

CDlgEditExtapis::~CDlgEditExtapis() { ReleaseHold(); }

BOOL CDlgEditExtapis::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  NxdSetWindowIcon(this, m_hWindowIcon);
  NxdSetButtonIcon(m_hWnd, IDC_EXTAPIS_ADD, m_hAddIcon);
  NxdSetButtonIcon(m_hWnd, IDC_EXTAPIS_DELETE, m_hDeleteIcon);
  if (!FillGrid()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // Must follow FillGrid, which destroys the placeholder control and creates the real grid under
  // the same id.
  SetResize(IDC_EXTAPIS_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_EXTAPIS_ADD, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_EXTAPIS_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  m_bReadOnly = NxdHoldStartXml(m_pProject, &m_bHeld);
  if (m_bReadOnly) {
    for (UINT id : {UINT(IDC_EXTAPIS_GRID), UINT(IDC_EXTAPIS_ADD), UINT(IDC_EXTAPIS_DELETE), UINT(IDOK)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  AutoPlacement(L"EditExtapis");
  return TRUE;
}

// The placeholder's rectangle is read before it is destroyed, and it is destroyed before the grid
// is created so that one child at a time has the id.
BOOL CDlgEditExtapis::FillGrid() {
  CWnd* place = GetDlgItem(IDC_EXTAPIS_GRID);
  if (!place) return FALSE;
  CRect rect;
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  place->DestroyWindow();
  if (!m_grid.Create(rect, this, IDC_EXTAPIS_GRID) || !m_grid.InitHeader(kColumns, 2)) return FALSE;
  m_edit.Load(m_pProject ? m_pProject->GetStartXml() : nullptr);
  Qz_DOMElement* copy = m_edit.GetCopy();
  for (int i = 0; i < copy->GetChildElementCount(); ++i) {
    Qz_DOMElement* entry = copy->GetChildElement(i);
    AddRow(entry->GetAttrStr(L"Name").GetString(), entry->GetAttrStr(L"Version").GetString(), entry);
  }
  m_grid.Invalidate();
  return TRUE;
}

int CDlgEditExtapis::AddRow(LPCWSTR name, LPCWSTR version, Qz_DOMElement* entry) {
  const int row = m_grid.RowAdd(kColumns, 2);
  if (row < m_grid.GetFixedRowCount()) return -1;
  m_grid.SetCellText(row, kColName, name);
  m_grid.SetCellText(row, kColVersion, version);
  // The name cell carries the entry's pointer, so row and entry stay together when rows above are
  // removed. OnDelete, ApplyRows and OnOK fetch it from there.
  m_grid.SetCellData(row, kColName, (LPARAM)entry);
  return row;
}

std::vector<CString> CDlgEditExtapis::Names() const {
  std::vector<CString> names;
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
    names.push_back(m_grid.GetCellText(row, kColName));
  return names;
}

// Ignores case. The row given as except is skipped so that a name does not clash with itself.
BOOL CDlgEditExtapis::NameExists(LPCWSTR name, int except) const {
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
    if (row != except && m_grid.GetCellText(row, kColName).CompareNoCase(name) == 0) return TRUE;
  return FALSE;
}

void CDlgEditExtapis::OnAdd() {
  if (m_bReadOnly) return;
  const CString name = NxdExtapiEdit::DefaultName(Names());
  // The entry comes first because AddRow stores its pointer in the new row. The default name is
  // then opened for editing straight away.
  Qz_DOMElement* entry = m_edit.Add(name);
  if (!entry) return;
  const int row = AddRow(name, L"1000", entry);
  if (row < 0) return;
  m_grid.Invalidate();
  m_grid.SetFocus();
  m_grid.FocusSet(row, kColName);
  m_grid.SetSelectedRange(row, kColName, row, kColName);
  m_grid.EnsureVisible(row, kColName);
  m_grid.EditCell(row, kColName);
}

void CDlgEditExtapis::OnDelete() {
  if (m_bReadOnly) return;
  const int first = m_grid.GetFixedRowCount();
  const QzCellPos focus = m_grid.GetFocusCell();
  // Filled from top to bottom with each row once, however many of its cells are selected. Without
  // a selection the focused row is taken.
  std::vector<int> rows;
  for (int row = first; row < m_grid.GetRowCount(); ++row)
    for (int col = 0; col < m_grid.GetColumnCount(); ++col)
      if (m_grid.IsCellSelected(row, col)) {
        rows.push_back(row);
        break;
      }
  if (rows.empty() && focus.row >= first) rows.push_back(focus.row);
  int removedAbove = 0;
  // Runs from the bottom up, so removing a row does not shift those still to be removed.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // an entry without a name cannot be told apart, so it stays
    if (m_grid.GetCellText(*it, kColName).IsEmpty()) continue;
    m_edit.Remove((Qz_DOMElement*)m_grid.GetCellData(*it, kColName));
    m_grid.RowRemove(*it);
    if (*it < focus.row) ++removedAbove;
  }
  if (m_grid.GetRowCount() > first && focus.row >= first) {
    // Keeps the focus on the same entry: with one header row, five entries, focus on row 5 and
    // rows 2 and 3 removed, it moves to 5 - 2 = 3. If the last row itself was removed, the limit
    // picks the new last one.
    const int row = std::min(focus.row - removedAbove, m_grid.GetRowCount() - 1);
    const int col = focus.col < 0 ? kColName : focus.col;
    m_grid.FocusSet(row, col);
    m_grid.SetSelectedRange(row, col, row, col);
  }
  m_grid.Invalidate();
}

void CDlgEditExtapis::OnEndEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NM_GRIDDISPINFO* info = (const NM_GRIDDISPINFO*)header;
  if (info->gv.iColumn != kColName) return;
  const CString text = info->pszText ? info->pszText : L"";
  // An empty name also opens the cell again, but only a duplicate beeps.
  const BOOL taken = !text.IsEmpty() && NameExists(text, info->gv.iRow);
  if (!text.IsEmpty() && !taken) return;
  if (taken) ::MessageBeep(MB_ICONWARNING);
  EditAgain(info->gv.iRow);
}

// Once: a second opening would end the first edit, refused again.
void CDlgEditExtapis::EditAgain(int row) {
  if (m_bEditAgain) return;
  m_bEditAgain = TRUE;
  PostMessage(kEditAgain, (WPARAM)row);
}

LRESULT CDlgEditExtapis::OnEditAgain(WPARAM row, LPARAM) {
  // Cleared first so that a refusal of the reopened edit can post again. The row is checked
  // because rows may have gone since the message was posted.
  m_bEditAgain = FALSE;
  if ((int)row < m_grid.GetFixedRowCount() || (int)row >= m_grid.GetRowCount()) return 0;
  m_grid.SetFocus();
  m_grid.FocusSet((int)row, kColName);
  m_grid.EditCell((int)row, kColName);
  return 0;
}

void CDlgEditExtapis::ApplyRows() {
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
    NxdExtapiEdit::Apply((Qz_DOMElement*)m_grid.GetCellData(row, kColName), m_grid.GetCellText(row, kColName),
                         m_grid.GetCellText(row, kColVersion));
}

void CDlgEditExtapis::OnOK() {
  if (m_bReadOnly) return;
  // Commits a cell still being edited, so that the check and ApplyRows see its text.
  if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
  // a name typed here that another row has (refused while it was typed)
  // keeps the dialog open, its cell editing again
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row) {
    const Qz_DOMElement* entry = (const Qz_DOMElement*)m_grid.GetCellData(row, kColName);
    const CString name = m_grid.GetCellText(row, kColName);
    // Compares with the stored name, so this must run before ApplyRows. Two entries both called
    // Foo in the file pass unchanged, while renaming Bar to foo beside Foo is stopped.
    if (name.IsEmpty() || (entry && name == entry->GetAttrStr(L"Name").GetString()) || !NameExists(name, row)) continue;
    ::MessageBeep(MB_ICONWARNING);
    EditAgain(row);
    return;
  }
  ApplyRows();
  Qz_XmlDOM* doc = m_pProject ? m_pProject->GetStartXml() : nullptr;
  Qz_DOMElement* connect = doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (connect) {
    // Created before Write changes the document and passed to the save. If the save fails, the
    // dialog stays open with its rows.
    NxdKeptSection kept(connect, L"EXTAPIS");
    m_edit.Write(doc);
    if (!NxdSaveStartXmlKept(m_hWnd, m_pProject, &m_bHeld, &kept)) return;
  }
  EndDialog(IDOK);
}

// Enter on the grid edits its focused cell instead of pressing OK.
BOOL CDlgEditExtapis::PreTranslateMessage(MSG* msg) {
  NxdEnterEditsGridCell(msg, m_grid);
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgEditExtapis::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

void CDlgEditExtapis::ReleaseHold() {
  NxdReleaseStartXml(m_pProject, &m_bHeld);
}
