/*
 * Loads the colour slots from the Start XML into a property grid and carries them back on OK.
 * Array index i ties everything together: slot i of the document, m_items[i] in the grid and
 * colors[i] in between are the same colour. The grid is filled before the Start XML is held, and
 * the result of the hold decides whether the dialog is read-only. Until OK, edits live in the grid
 * alone; OK then writes the document, saves it and updates the runtime, in that order.
 */
#include "CDlgEditUserColor.h"

#include <propgrid/PropertyGrid.h>
#include <qz/QzProject.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"

BEGIN_MESSAGE_MAP(CDlgEditUserColor, CXTResizeDialog)
ON_BN_CLICKED(IDC_USERCOLOR_DEFAULT, &CDlgEditUserColor::OnSetDefault)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgEditUserColor::CDlgEditUserColor(CWnd* parent, ProjectRecord* project)
    : CXTResizeDialog(IDD, parent), m_pProject(project) {}

CDlgEditUserColor::~CDlgEditUserColor() { ReleaseHold(); }

BOOL CDlgEditUserColor::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  NxdSetWindowIcon(this, m_hWindowIcon);
  if (!FillGrid()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  const NxdButtonTip tip = {IDC_USERCOLOR_DEFAULT, L"Set all as default value."};
  NxdAddButtonTips(m_hWnd, &tip, 1);
  // This must follow FillGrid, because the read-only branch uses m_grid. m_bHeld records the hold
  // for OnOK and ReleaseHold.
  m_bReadOnly = NxdHoldStartXml(m_pProject, &m_bHeld);
  if (m_bReadOnly) {
    m_grid->SetReadOnly(1);
    for (UINT id : {UINT(IDC_USERCOLOR_DEFAULT), UINT(IDOK)}) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  // The grid's id exists only once FillGrid has created the grid, so the anchors are set after it.
  SetResize(IDC_USERCOLOR_DEFAULT, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_USERCOLOR_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"DlgEditUserColor");
  return TRUE;
}

BOOL CDlgEditUserColor::FillGrid() {
  HWND holder = ::GetDlgItem(m_hWnd, IDC_USERCOLOR_PLACE);
  if (!holder) return FALSE;
  const RECT place = NxdChildRect(m_hWnd, holder);
  ::ShowWindow(holder, SW_HIDE);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(place, this, IDC_USERCOLOR_GRID)) return FALSE;
  m_grid->ShowHelp(FALSE);
  CXTPPropertyGridItem* category = m_grid->AddCategory(CString(L"UserColor"), 1);
  if (!category) return FALSE;
  // what the section holds; the document itself is changed only by OK
  DWORD colors[kNxdUserColorCount];
  Qz_PlatformGlobal* global = m_pProject ? m_pProject->m_pGlobal : nullptr;
  NxdUserColorEdit::Read(m_pProject ? m_pProject->GetStartXml() : nullptr, global, colors);
  // A slot whose item could not be added stays null in m_items; the other methods test for that,
  // and OnOK stores QZ_COLOR_DEFAULT for it.
  for (int i = 0; i < kNxdUserColorCount; ++i) {
    CString description;
    description.Format(L"UesrColor - User%d", i);
    m_items[i] = m_grid->AddChildItemColorComboDefault(category, NxdUserColorEdit::SlotName(i), description);
    if (m_items[i]) m_items[i]->SetCurrentColor(colors[i]);
  }
  m_grid->ExpandAll();
  m_grid->AutoFitColumnSize(1);
  return TRUE;
}

void CDlgEditUserColor::OnSetDefault() {
  if (m_bReadOnly) return;
  for (CPropertyGridItemColorCombo* item : m_items)
    if (item) item->SetCurrentColor(QZ_COLOR_DEFAULT);
  Invalidate();
}

void CDlgEditUserColor::OnOK() {
  if (m_bReadOnly || !m_pProject) return;
  Qz_XmlDOM* doc = m_pProject->GetStartXml();
  Qz_DOMElement* connect = doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!connect) {
    EndDialog(IDOK);
    return;
  }
  DWORD colors[kNxdUserColorCount];
  for (int i = 0; i < kNxdUserColorCount; ++i)
    colors[i] = m_items[i] ? m_items[i]->GetCurrentColor() : QZ_COLOR_DEFAULT;
  // Constructed before Write, while "UserColor" still has its old content, and handed to the save
  // afterwards. If the save fails, the dialog stays open and the runtime keeps its colours.
  NxdKeptSection kept(connect, L"UserColor");
  NxdUserColorEdit::Write(doc, colors);
  if (!NxdSaveStartXmlKept(m_hWnd, m_pProject, &m_bHeld, &kept)) return;
  NxdUserColorEdit::ApplyToRuntime(m_pProject->m_pGlobal, colors);
  EndDialog(IDOK);
}

// Enter in the grid goes to the grid (which opens the selected item's
// editor, or ends the edit) instead of pressing OK.
BOOL CDlgEditUserColor::PreTranslateMessage(MSG* msg) {
  if (NxdDispatchEnterInGrid(msg, m_grid.get())) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgEditUserColor::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

// Reached from both OnDestroy and the destructor, so the flag goes by address and both calls work
// on the same state.
void CDlgEditUserColor::ReleaseHold() {
  NxdReleaseStartXml(m_pProject, &m_bHeld);
}
