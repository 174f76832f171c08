// The update page dialog.
#include "NxdUpdateHtmlDlg.h"

#include <mossglen/Helpers.h>
#include <tk/propgrid.h>

#include "NxdComponentList.h"

#include "NxdDialogTemplate.h"
#include "propgrid/PropertyGrid.h"

namespace {

// The grid window's own id, different from the placeholder's kIdGrid, so that the resize rules in
// OnInitDialog reach the grid and not the hidden static.
const WORD kIdGridWindow = 1295;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgUpdateHtml, CXTResizeDialog)
  ON_BN_CLICKED(CDlgUpdateHtml::kIdCodeBaseButton, &CDlgUpdateHtml::OnCodeBase)
  ON_CBN_SELENDOK(CDlgUpdateHtml::kIdClassId, &CDlgUpdateHtml::OnClassIdChosen)
END_MESSAGE_MAP()

CDlgUpdateHtml::CDlgUpdateHtml(CWnd* parent) {
  // DoModal reads this member to find its owner window.
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

CDlgUpdateHtml::~CDlgUpdateHtml() {
  // A modeless dialog may still be open here. Closing it in the destructor's body means the grid
  // and the other members still exist while the window goes down.
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgUpdateHtml::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The last argument equals the number of AddItem calls below, eleven. A dialog template carries
  // its item count, so adding or removing a control means changing both.
  Begin(t, kResizableStyle, 300, 300, L"Update Html", 11);
  AddItem(t, 0, 7, 9, 50, 10, 0xFFFF, kStatic, L"Class Id :");
  AddItem(t, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 60, 7, 233, 100, kIdClassId, kCombo,
          L"");
  AddItem(t, 0, 7, 26, 50, 10, 0xFFFF, kStatic, L"Code base :");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 60, 24, 208, 13, kIdCodeBase, kEdit, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 272, 24, 21, 13, kIdCodeBaseButton, kButton, L"...");
  AddItem(t, 0, 7, 43, 50, 10, 0xFFFF, kStatic, L"Version :");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 60, 41, 100, 13, kIdVersion, kEdit, L"");
  AddItem(t, WS_BORDER, 7, 60, 286, 206, kIdGrid, kStatic, L"");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 274, 120, 10, kIdShortcut, kButton, L"Make Shortcut Fuction");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 183, 279, 52, 14, IDOK, kButton, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 241, 279, 52, 14, IDCANCEL, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgUpdateHtml::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgUpdateHtml::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

// Adds one grid item per table row and appends it to items in the same order, so an index into
// items is also the table row. Page and Focus rely on that.
void CDlgUpdateHtml::Fill(CXTPPropertyGridItem* category, const std::vector<NxdPageProperty>& table,
                          std::vector<CXTPPropertyGridItem*>& items) {
  for (const NxdPageProperty& p : table) {
    CXTPPropertyGridItem* item = nullptr;
    switch (p.kind) {
      case kPageBool:
        item = m_grid->AddChildItem(category, QZ_VT_BOOL, p.name, L"", Qz_WString(p.start));
        // The labels are the same words the tables use as start values. With other words an
        // untouched FALSE would no longer equal its start value and would be written to the page
        // as a change.
        if (auto* b = dynamic_cast<CXTPPropertyGridItemBool*>(item)) b->SetTrueFalseText(L"TRUE", L"FALSE");
        item->SetValue(p.start);
        break;
      case kPagePath:
        item = m_grid->AddChildItemString(category, p.name, L"", p.start);
        for (const CString& placeholder : NxdPagePathPlaceholders()) m_grid->AddConstraint(item, placeholder, 0);
        break;
      case kPageChoice: {
        item = m_grid->AddChildItemString(category, p.name, L"", p.start);
        CString list = p.choices;
        int at = 0;
        // Tokenize moves at past each comma and sets it to -1 when nothing is left, so both
        // conditions are needed to end the loop.
        while (at >= 0 && at < list.GetLength()) {
          CString choice = list.Tokenize(L",", at);
          if (!choice.IsEmpty()) m_grid->AddConstraint(item, choice, 0);
        }
        break;
      }
      // Text and number rows are plain strings in the grid; digits are checked only later, by
      // NxdUpdatePage::Check.
      default:
        item = m_grid->AddChildItemString(category, p.name, L"", p.start);
        break;
    }
    items.push_back(item);
  }
}

BOOL CDlgUpdateHtml::CreateGrid() {
  // The static control of the template only reserves the place: its rectangle becomes that of the
  // grid.
  CRect area = nxddlg::HidePlaceholder(*this, kIdGrid);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(area, this, kIdGridWindow)) return FALSE;
  m_grid->ShowHelp(FALSE);
  m_grid->SetPropertySort(TK_SORT_NONE);
  CXTPPropertyGridItem* general = m_grid->AddCategory(CString(L"General Properties"), 1);
  Fill(general, NxdPageGeneralProperties(), m_general);
  // Called before the Detail category is added, so it acts on the General rows only.
  m_grid->ExpandAll();
  CXTPPropertyGridItem* detail = m_grid->AddCategory(CString(L"Detail Properties"), 0);
  Fill(detail, NxdPageDetailProperties(), m_detail);
  return TRUE;
}

BOOL CDlgUpdateHtml::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SetIcon(::LoadIconW(nullptr, IDI_APPLICATION), FALSE);
  // Without the grid there are no property values to read, so the dialog closes as cancelled
  // before any resize rule names the grid window.
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetResize(kIdGridWindow, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(kIdClassId, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(kIdCodeBase, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(kIdCodeBaseButton, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(kIdShortcut, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

// An empty path from the save dialog counts as cancelled, just like FALSE.
BOOL CDlgUpdateHtml::ChoosePagePath(CString& path) {
  Qz_WString chosen;
  if (!GetFilePath(L"Save Update Html", L"Save Update Html (*.Html)|*.Html||", L"", chosen, 0, 0)) return FALSE;
  path = chosen.GetString();
  return !path.IsEmpty();
}

BOOL CDlgUpdateHtml::ChooseCabinet(CString& path) {
  Qz_WString chosen;
  if (!GetFilePath(L"Select component file", L"CAB File (*.cab)|*.cab||", path, chosen, 1, 0)) return FALSE;
  path = chosen.GetString();
  return !path.IsEmpty();
}

void CDlgUpdateHtml::Tell(LPCWSTR text) { ::MessageBoxW(m_hWnd, text, L"Update Html", MB_OK | MB_ICONWARNING); }

// Choosing a cabinet replaces the code base text and the class ids offered with those found in
// that cabinet; a cancelled choice leaves all of it alone.
void CDlgUpdateHtml::OnCodeBase() {
  CString path;
  GetDlgItemText(kIdCodeBase, path);
  if (!ChooseCabinet(path)) return;
  SetDlgItemText(kIdCodeBase, path);
  HWND combo = ::GetDlgItem(m_hWnd, kIdClassId);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const CString& id : NxdCabinetClassIds(path)) ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)id.GetString());
  // Set only here. A code base that was merely typed leaves no cabinet to look in, and
  // OnClassIdChosen then does nothing.
  m_cabinet = path;
  if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void CDlgUpdateHtml::OnClassIdChosen() {
  // The chosen class id's section of the cabinet gives the version.
  int at = (int)::SendDlgItemMessageW(m_hWnd, kIdClassId, CB_GETCURSEL, 0, 0);
  if (at < 0 || m_cabinet.IsEmpty()) return;
  // The list entry is read, not the combo's own text, because the edit part may not show the new
  // choice yet while this notification runs.
  wchar_t text[256] = L"";
  ::SendDlgItemMessageW(m_hWnd, kIdClassId, CB_GETLBTEXT, at, (LPARAM)text);
  CString version = NxdCabinetVersionFor(m_cabinet, text);
  // When the cabinet gives no version for the class id, the version already entered stays.
  if (!version.IsEmpty()) SetDlgItemText(kIdVersion, version);
}

// Copies every control into m_page and returns a reference to it, so the next call overwrites what
// an earlier caller still holds. The class id is the combo's text, or the selected list entry when
// that text is empty.
const NxdUpdatePage& CDlgUpdateHtml::Page() {
  GetDlgItemText(kIdClassId, m_page.classId);
  if (m_page.classId.IsEmpty()) {
    int at = (int)::SendDlgItemMessageW(m_hWnd, kIdClassId, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
      wchar_t text[256] = L"";
      ::SendDlgItemMessageW(m_hWnd, kIdClassId, CB_GETLBTEXT, at, (LPARAM)text);
      m_page.classId = text;
    }
  }
  GetDlgItemText(kIdCodeBase, m_page.codeBase);
  GetDlgItemText(kIdVersion, m_page.version);
  m_page.shortcutFunction = IsDlgButtonChecked(kIdShortcut) == BST_CHECKED;
  // Grid row i goes to property i. Before the grid exists both lists are empty and the page keeps
  // its start values.
  for (size_t i = 0; i < m_general.size(); ++i) m_page.general[i] = m_general[i]->GetValue();
  for (size_t i = 0; i < m_detail.size(); ++i) m_page.detail[i] = m_detail[i]->GetValue();
  return m_page;
}

// Turns the field number given by Check into a control: -1 to -3 are the three edit fields, then
// come the General rows, then the Detail rows. With 15 General rows, field 24 selects Detail row
// 9, ErrorCode.
void CDlgUpdateHtml::Focus(int field) {
  if (field == -1) ::SetFocus(::GetDlgItem(m_hWnd, kIdClassId));
  else if (field == -2) ::SetFocus(::GetDlgItem(m_hWnd, kIdCodeBase));
  else if (field == -3) ::SetFocus(::GetDlgItem(m_hWnd, kIdVersion));
  else if (field >= 0 && field < (int)m_general.size()) m_general[field]->Select();
  else if (field >= (int)m_general.size()) m_detail[field - m_general.size()]->Select();
}

void CDlgUpdateHtml::OnOK() {
  CString message, error, path;
  int field = 0;
  // Page() refreshes m_page from the controls; the Write below uses that same copy, so this call
  // has to come first.
  if (!Page().Check(message, field)) {
    Tell(message);
    Focus(field);
    return;
  }
  // A cancelled file choice keeps the dialog and what was entered in it.
  if (!ChoosePagePath(path)) {
    return;
  }
  if (!m_page.Write(path, m_written, error)) {
    Tell(error);
    return;
  }
  EndDialog(IDOK);
}
