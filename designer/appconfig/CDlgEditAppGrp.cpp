/*
 * Edits the application groups and the data groups of a project, each in a dialog with a list and
 * a property grid for the selected row. CDlgGroupEditBase runs the shared flow: InitGroupDialog
 * locks the Start XML, builds the panes and loads the rows, and later events go to methods that
 * the two dialogs supply on top of their own m_model. m_nCurRow ties list, grid and model
 * together, so list order must equal model order. m_bBusy marks changes made by code, whose
 * notifications are ignored. Edits go to the model at once, but reach the file only through Save
 * followed by SaveStartXml.
 */
#include "CDlgEditAppGrp.h"

#include <commctrl.h>
#include <mossglen/SplitterBar.h>
#include <qz/QzProject.h>
#include <tk/propgrid.h>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"
#include "propgrid/PropertyGrid.h"

namespace {

const wchar_t* const kCacheLevels[] = {L"static", L"session", L"dynamic", L"none"};

bool IsCaption(CXTPPropertyGridItem* item, LPCWSTR caption) {
  CString c = item->GetCaption();
  if (c.CompareNoCase(caption) == 0) return true;
  return c.CompareNoCase(L"Extention") == 0 && ::lstrcmpiW(caption, L"Extension") == 0;
}

// If the class name cannot be read the buffer stays empty, so the window counts as a different
// class.
bool ClassIsNot(HWND w, LPCWSTR name) {
  wchar_t cls[64] = {};
  ::GetClassNameW(w, cls, _countof(cls));
  return ::lstrcmpiW(cls, name) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The common part

BEGIN_MESSAGE_MAP(CDlgGroupEditBase, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_GROUP_LIST, &CDlgGroupEditBase::OnItemChanged)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgGroupEditBase::OnGridNotify)
  ON_BN_CLICKED(IDC_GROUP_ADD, &CDlgGroupEditBase::OnAddGroup)
  ON_BN_CLICKED(IDC_GROUP_DELETE, &CDlgGroupEditBase::OnDeleteGroup)
  ON_MESSAGE(WM_SPLITTER_MOVED, &CDlgGroupEditBase::OnSplitterMoved)
END_MESSAGE_MAP()

CDlgGroupEditBase::CDlgGroupEditBase(UINT id, CWnd* parent, const NxdGroupEditorSetup& setup)
    : CXTResizeDialog(id, parent),
      m_setup(setup),
      m_project(setup.project),
      m_nCurRow(-1),
      m_bReadOnly(FALSE),
      m_bHeld(FALSE),
      m_bBusy(FALSE) {}

CDlgGroupEditBase::~CDlgGroupEditBase() { NxdReleaseStartXml(m_project, &m_bHeld); }

void CDlgGroupEditBase::CreateGrid() {
  HWND holder = ::GetDlgItem(m_hWnd, IDC_GROUP_GRID_PLACE);
  // The placeholder control gives the grid its position, so it is measured before it is destroyed.
  const RECT place = NxdChildRect(m_hWnd, holder);
  ::DestroyWindow(holder);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(place, this, IDC_GROUP_GRID)) {
    // A null m_grid marks the failure; later code tests for it and the dialog goes on with the
    // list alone.
    m_grid.reset();
    return;
  }
  m_grid->SetPropertySort(TK_SORT_NONE);
  BuildGrid();
}

void CDlgGroupEditBase::CreateSplitter() {
  if (!m_grid) return;
  NxdCreatePaneSplitter(this, &m_splitter, IDC_GROUP_SPLITTER, List(), m_grid.get());
}

void CDlgGroupEditBase::AnchorPanes() {
  // List and splitter keep their width and stretch downwards, while the grid also takes the change
  // in width. OnSplitterMoved runs this again so that the anchors follow the new pane positions.
  SetResize(IDC_GROUP_LIST, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  if (m_splitter) SetResize(IDC_GROUP_SPLITTER, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  if (m_grid) SetResize(IDC_GROUP_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
}

LRESULT CDlgGroupEditBase::OnSplitterMoved(WPARAM, LPARAM) {
  AnchorPanes();
  if (m_splitter) m_splitter->ResetPanesPos();
  return 0;
}

// Registers an item so that GridItem and Category can find it and the selected group's values
// reach it. The read-only state is applied here, so m_bReadOnly must be settled before BuildGrid
// runs.
CXTPPropertyGridItem* CDlgGroupEditBase::AddItem(int category, CXTPPropertyGridItem* item) {
  if (!item) return nullptr;
  item->SetReadOnly(m_bReadOnly);
  m_items.push_back({category, item});
  return item;
}

CXTPPropertyGridItem* CDlgGroupEditBase::GridItem(int category, LPCWSTR caption) const {
  // The category is needed because a caption can repeat: "Cache Level" and "Extension" each stand
  // under Basic Info., Script and Resource in the application group grid.
  for (const ItemOf& i : m_items)
    if (i.category == category && IsCaption(i.item, caption)) return i.item;
  return nullptr;
}

int CDlgGroupEditBase::Category(CXTPPropertyGridItem* item) const {
  for (const ItemOf& i : m_items)
    if (i.item == item) return i.category;
  return -1;
}

BOOL CDlgGroupEditBase::InitGroupDialog(LPCWSTR placement, LPCWSTR addTip) {
  m_placement = placement;
  NxdSetWindowIcon(this, m_setup.windowIcon);
  if (m_project && m_project->GetStartXml()) {
    // The hold count before and after the lock tells whether this dialog added a hold: 0 then 1
    // sets m_bHeld, 1 then 1 leaves it clear, so m_bHeld does not claim a hold taken elsewhere.
    int holds = m_project->GetHoldCount();
    int locked = m_project->LockStartXml();
    m_bHeld = m_project->GetHoldCount() > holds;
    m_bReadOnly = locked == 1;
  } else {
    // Without a project or Start XML there is nothing to write to, and read-only mode stops OK and
    // Apply before SaveStartXml, which needs m_project.
    m_bReadOnly = TRUE;
  }
  if (m_bReadOnly) {
    for (UINT id : {UINT(IDC_GROUP_APPLY), UINT(IDC_GROUP_ADD), UINT(IDC_GROUP_DELETE), UINT(IDOK)})
      if (HWND w = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(w, FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_FLATSB | LVS_EX_INFOTIP);
  LVCOLUMNW column = {LVCF_TEXT | LVCF_WIDTH | LVCF_FMT};
  column.fmt = LVCFMT_LEFT;
  column.pszText = const_cast<LPWSTR>(L"Prefix");
  column.cx = 100;
  ListView_InsertColumn(list, 0, &column);
  column.pszText = const_cast<LPWSTR>(L"Type");
  column.cx = 70;
  ListView_InsertColumn(list, 1, &column);
  CreateGrid();
  CreateSplitter();
  LoadRows();
  FillList();
  NxdSetButtonIcon(m_hWnd, IDC_GROUP_ADD, m_setup.addIcon);
  NxdSetButtonIcon(m_hWnd, IDC_GROUP_DELETE, m_setup.deleteIcon);
  const NxdButtonTip tips[] = {{IDC_GROUP_ADD, addTip}, {IDC_GROUP_DELETE, L"Delete the selection"}};
  NxdAddButtonTips(m_hWnd, tips, _countof(tips));
  AnchorPanes();
  SetResize(IDC_GROUP_ADD, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_GROUP_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  for (UINT id : {UINT(IDC_GROUP_APPLY), UINT(IDOK), UINT(IDCANCEL)})
    if (::GetDlgItem(m_hWnd, id)) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(placement);
  int row = 0;
  // The find starts at -1, before the first row, and compares the whole prefix. A name that is not
  // found leaves row 0 chosen.
  if (!m_setup.select.empty()) {
    LVFINDINFOW find = {LVFI_STRING};
    find.psz = m_setup.select.c_str();
    int found = (int)::SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
    if (found >= 0) row = found;
  }
  if (m_grid) m_grid->ClearAllValues();
  // With no groups the grid has nothing to edit; OnAddGroup lifts this read-only state again.
  // Otherwise SelectRow raises the notification through which OnItemChanged fills the grid.
  if (RowCount() == 0) {
    if (m_grid) m_grid->SetReadOnly(TRUE);
  } else {
    SelectRow(row);
  }
  ::SetFocus(list);
  return FALSE;
}

// Rebuilds the list from the model with row n showing model row n. It leaves no row selected and
// m_nCurRow unchanged, so callers select a row afterwards if one is left.
void CDlgGroupEditBase::FillList() {
  HWND list = List();
  m_bBusy = TRUE;
  ListView_DeleteAllItems(list);
  for (int row = 0; row < RowCount(); ++row) {
    CString name = RowText(row, 0), type = RowText(row, 1);
    LVITEMW item = {LVIF_TEXT};
    item.iItem = row;
    item.pszText = name.GetBuffer();
    ListView_InsertItem(list, &item);
    name.ReleaseBuffer();
    ListView_SetItemText(list, row, 1, type.GetBuffer());
    type.ReleaseBuffer();
  }
  m_bBusy = FALSE;
}

void CDlgGroupEditBase::SelectRow(int row) {
  HWND list = List();
  // Index -1 addresses all items. Dropping the old selection first means that the row set below
  // counts as newly selected even if it was selected before, so OnItemChanged fills the grid
  // again.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0 || row >= RowCount()) return;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

void CDlgGroupEditBase::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* change = (const NMLISTVIEW*)header;
  if (m_bBusy || !(change->uChanged & LVIF_STATE)) return;
  if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
    // an open in-place edit ends first, into the row it belongs to
    if (m_grid && m_grid->GetSelectedItem()) ::SetFocus(m_grid->GetSafeHwnd());
    // Changed only after the focus move, because a value committed by it goes through
    // OnGridValueChanged to the row in m_nCurRow.
    m_nCurRow = change->iItem;
    ShowSelectedGroup();
    if (m_grid) m_grid->AutoFitColumnSize(1);
  }
}

// Value changes are dropped when code made them (m_bBusy) or when the item or dialog is read-only.
// The in-place button is passed on even in read-only mode, so its handler has to check that
// itself.
LRESULT CDlgGroupEditBase::OnGridNotify(WPARAM code, LPARAM lParam) {
  CXTPPropertyGridItem* item = (CXTPPropertyGridItem*)lParam;
  if (!item || m_bBusy) return 0;
  if (code == XTP_PGN_ITEMVALUE_CHANGED && !item->IsCategory() && !item->GetReadOnly() && !m_bReadOnly)
    OnGridValueChanged(item);
  if (code == TKPGN_INPLACEBUTTON) OnInplaceButton(item);
  return 0;
}

void CDlgGroupEditBase::OnAddGroup() {
  if (m_bReadOnly) return;
  int row = AddGroup();
  FillList();
  // The grid may still be read-only from a time when the list was empty.
  if (m_grid && RowCount() > 0) m_grid->SetReadOnly(m_bReadOnly);
  SelectRow(row);
  OnPendingChanged();
}

void CDlgGroupEditBase::OnDeleteGroup() {
  int row = m_nCurRow;
  if (m_bReadOnly || row < 0 || row >= RowCount()) return;
  if (!DeleteGroup(row)) return;
  // The old index would name another group after the deletion, so it is dropped until a new
  // selection sets it.
  m_nCurRow = -1;
  FillList();
  OnPendingChanged();
  if (RowCount() == 0) {
    if (m_grid) {
      m_grid->ClearAllValues();
      m_grid->SetReadOnly(TRUE);
    }
    return;
  }
  // The group that moved up takes the selection, or the last one if the end was deleted: of 3
  // rows, deleting row 0 selects row 0, deleting row 2 selects row 1.
  SelectRow(row < RowCount() ? row : RowCount() - 1);
}

BOOL CDlgGroupEditBase::PreTranslateMessage(MSG* msg) {
  // Enter on the grid's view edits the selected item; keys of an open editor go their way
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_grid && m_grid->m_hWnd &&
      (msg->hwnd == m_grid->m_hWnd || ::GetParent(msg->hwnd) == m_grid->m_hWnd) &&
      ClassIsNot(msg->hwnd, L"Edit") && ClassIsNot(msg->hwnd, L"ComboBox") && ClassIsNot(msg->hwnd, L"ListBox")) {
    if (CXTPPropertyGridItem* item = m_grid->GetSelectedItem()) item->Select();
    // Returning TRUE even with no item selected keeps Enter from reaching the dialog's default
    // button.
    return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

// Writes the project's Start XML to disk; needs a project, which callers ensure by stopping first
// when m_bReadOnly is set. On failure the user is told, and FALSE makes the callers keep the
// dialog open.
BOOL CDlgGroupEditBase::SaveStartXml() {
  if (!m_project->SaveStartXmlHolding(&m_bHeld)) {
    CString text;
    text.Format(L"The Start XML cannot be saved: %s\nThe file keeps its old content. The changes stay in the open "
                L"project; OK writes them again.",
                (LPCWSTR)m_project->m_strStartXml);
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  m_project->UpdateStartXmlTime();
  return TRUE;
}

void CDlgGroupEditBase::OnDestroy() {
  // Gives up the hold while the window closes rather than when the object dies, which can be
  // later.
  NxdReleaseStartXml(m_project, &m_bHeld);
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// Application groups

BEGIN_MESSAGE_MAP(CDlgEditAppGrp, CDlgGroupEditBase)
  ON_BN_CLICKED(IDC_GROUP_APPLY, &CDlgEditAppGrp::OnApply)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_GROUP_LIST, &CDlgEditAppGrp::OnColumnClick)
END_MESSAGE_MAP()

CDlgEditAppGrp::CDlgEditAppGrp(CWnd* parent, const NxdGroupEditorSetup& setup)
    : CDlgGroupEditBase(IDD, parent, setup), m_model(setup.project, setup.host, setup.nameReport) {}

BOOL CDlgEditAppGrp::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  BOOL answer = InitGroupDialog(L"EditAppGrp", L"Add a new App. Group");
  OnPendingChanged();
  return answer;
}

void CDlgEditAppGrp::BuildGrid() {
  CPropertyGrid* g = m_grid.get();
  // m_categories is indexed with the category constants of NxdAppGroupEdit, so the order here must
  // match them.
  m_categories = {g->AddCategory(CString(L"Basic Info."), 1), g->AddCategory(CString(L"Script"), 0),
                  g->AddCategory(CString(L"Resource"), 0), g->AddCategory(CString(L"Variables"), 0)};
  CXTPPropertyGridItem* basic = m_categories[NxdAppGroupEdit::kBasic];
  CXTPPropertyGridItem* script = m_categories[NxdAppGroupEdit::kScript];
  CXTPPropertyGridItem* resource = m_categories[NxdAppGroupEdit::kResource];
  auto levels = [g](CXTPPropertyGridItem* item) {
    for (const wchar_t* l : kCacheLevels) g->AddConstraint(item, l, 0);
    return item;
  };
  const int b = NxdAppGroupEdit::kBasic, s = NxdAppGroupEdit::kScript, r = NxdAppGroupEdit::kResource;
  AddItem(b, g->AddChildItemString(basic, L"Prefix", L"Application Group Prefix", L""));
  AddItem(b, g->AddChildItemString(basic, L"Title", L"Application Title", L""));
  CXTPPropertyGridItem* type = AddItem(b, g->AddChildItemCombo(basic, L"Type", L"Application Group Type (form, js, wq, file)"));
  for (const wchar_t* t : {L"form", L"js", L"wq", L"file"}) g->AddConstraint(type, t, 0);
  AddItem(b, levels(g->AddChildItemCombo(basic, L"Cache Level", L"Cache level (static, session, dynamic, none)")));
  AddItem(b, g->AddChildItemString(basic, L"Extension", L"Extension separated with semicolon", L""));
  CXTPPropertyGridItem* codePage = AddItem(b, g->AddChildItemCombo(basic, L"CodePage", L"Default Codepage"));
  for (const std::wstring& c : m_setup.charsets) g->AddConstraint(codePage, c.c_str(), 0);
  codePage->SetConstraintEdit(FALSE);
  CXTPPropertyGridItem* language = AddItem(b, g->AddChildItemCombo(basic, L"Language", L"Default Language"));
  for (const std::wstring& l : NxdLanguageNames()) g->AddConstraint(language, l.c_str(), 0);
  language->SetConstraintEdit(FALSE);
  AddItem(b, g->AddChildItemString(basic, L"Version", L"Application Version", L""));
  AddItem(s, g->AddChildItemFolder(script, L"Base URL", L"URL which these applications will be stored", L""));
  AddItem(s, g->AddChildItemFolder(script, L"Script URL",
                                   L"URL for script files. Only means when App. Group Type is \"form\"", L""));
  AddItem(s, levels(g->AddChildItemCombo(script, L"Cache Level", L"Cache level (static, session, dynamic, none)")));
  AddItem(s, g->AddChildItemString(script, L"Extension", L"Extension", L""));
  AddItem(r, g->AddChildItemFileBox(resource, L"URL", L"Resource file URL", L"",
                                    L"res Files (*.res)|*.res|All Files (*.*)|*.*|", L"res"));
  AddItem(r, levels(g->AddChildItemCombo(resource, L"Cache Level", L"Cache level (static, session, dynamic, none)")));
  AddItem(r, g->AddChildItemString(resource, L"Extension", L"Extension", L""));
  CXTPPropertyGridItem* vars = AddItem(NxdAppGroupEdit::kVariables,
      g->AddChildItemString(m_categories[NxdAppGroupEdit::kVariables], L"Variables", L"App. Group's Variable list", L""));
  // Adds a button to the text field; pressing it arrives in OnInplaceButton as TKPGN_INPLACEBUTTON
  // and opens the variable editor.
  vars->SetFlags(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON);
  AddItem(b, g->AddChildItemString(basic, L"Description", L"Application Group Description", L""));
}

void CDlgEditAppGrp::LoadRows() { m_model.Load(); }

CString CDlgEditAppGrp::RowText(int row, int column) const {
  NxdAppGroupRow* r = m_model.Row(row);
  if (!r) return CString();
  return column == 0 ? CString(r->group->GetName().GetString()) : r->type;
}

// For a group whose type is not form, the Resource heading and its items become read-only and
// collapse. A form group opens them, still locked if the dialog is read-only.
void CDlgEditAppGrp::ShowResourceState() {
  NxdAppGroupRow* row = m_model.Row(m_nCurRow);
  CXTPPropertyGridItem* resource = m_categories.size() > 2 ? m_categories[NxdAppGroupEdit::kResource] : nullptr;
  if (!row || !resource) return;
  BOOL form = row->type.CompareNoCase(L"form") == 0;
  resource->SetReadOnly(!form || m_bReadOnly);
  for (const ItemOf& i : m_items)
    if (i.category == NxdAppGroupEdit::kResource) i.item->SetReadOnly(!form || m_bReadOnly);
  if (form) resource->Expand();
  else resource->Collapse();
}

void CDlgEditAppGrp::ShowSelectedGroup() {
  if (!m_grid || !m_model.Row(m_nCurRow)) return;
  m_bBusy = TRUE;
  m_grid->ClearAllValues();
  NxdAppGroupRow* row = m_model.Row(m_nCurRow);
  // This loop resets each item to the dialog's own state, so the stricter rules for Script URL and
  // Resource have to come after it.
  for (const ItemOf& i : m_items) {
    i.item->SetValue(m_model.ShowValue(m_nCurRow, i.category, i.item->GetCaption()));
    i.item->SetReadOnly(m_bReadOnly);
  }
  if (CXTPPropertyGridItem* script = GridItem(NxdAppGroupEdit::kScript, L"Script URL"))
    script->SetReadOnly(m_bReadOnly || row->type.CompareNoCase(L"form") != 0);
  ShowResourceState();
  for (CXTPPropertyGridItem* c : m_categories) c->Expand();
  // Expanding the categories has just undone the collapse made by ShowResourceState, so it is
  // repeated for types other than form.
  if (row->type.CompareNoCase(L"form") != 0) m_categories[NxdAppGroupEdit::kResource]->Collapse();
  m_bBusy = FALSE;
  m_grid->Invalidate();
}

// Passes the edit to the model, which may refuse it. A refused value is replaced by the one the
// model still holds, under m_bBusy so that this does not count as another edit.
void CDlgEditAppGrp::OnGridValueChanged(CXTPPropertyGridItem* item) {
  int category = Category(item);
  if (category < 0 || !m_model.Row(m_nCurRow)) return;
  CString caption = item->GetCaption(), value = item->GetValue();
  if (!m_model.SetValue(m_nCurRow, category, caption, value)) {
    m_bBusy = TRUE;
    item->SetValue(m_model.ShowValue(m_nCurRow, category, caption));
    m_bBusy = FALSE;
    return;
  }
  // Prefix and Type are also shown in the list, in columns 0 and 1. A new type further decides
  // whether Script URL and Resource can be edited: from form to js, both lock and Resource
  // collapses.
  if (caption.CompareNoCase(L"Prefix") == 0 || caption.CompareNoCase(L"Type") == 0) {
    HWND list = List();
    ListView_SetItemText(list, m_nCurRow, caption.CompareNoCase(L"Prefix") == 0 ? 0 : 1, value.GetBuffer());
    value.ReleaseBuffer();
    if (caption.CompareNoCase(L"Type") == 0) {
      if (CXTPPropertyGridItem* script = GridItem(NxdAppGroupEdit::kScript, L"Script URL"))
        script->SetReadOnly(m_bReadOnly || value.CompareNoCase(L"form") != 0);
      ShowResourceState();
    }
  }
  OnPendingChanged();
  m_grid->Invalidate();
}

void CDlgEditAppGrp::OnInplaceButton(CXTPPropertyGridItem* item) {
  NxdAppGroupRow* row = m_model.Row(m_nCurRow);
  if (!row || !IsCaption(item, L"Variables") || m_bReadOnly) return;
  if (!m_setup.editVariables) {
    ::MessageBoxW(m_hWnd, L"Editing the group's variables is not available.", NxdAppTitle(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The editor works on a copy, so leaving it without OK changes nothing in the group.
  Qz_VariableList vars;
  vars.Assign(*row->group->GetVariableList());
  if (m_setup.editVariables(this, vars) != IDOK) return;
  m_model.SetVariables(m_nCurRow, vars);
  item->SetValue(m_model.ShowValue(m_nCurRow, NxdAppGroupEdit::kVariables, L"Variables"));
  m_grid->Invalidate();
}

int CDlgEditAppGrp::AddGroup() { return m_model.AddNewGroup(); }

BOOL CDlgEditAppGrp::DeleteGroup(int row) { return m_model.DeleteGroup(row); }

void CDlgEditAppGrp::OnPendingChanged() {
  if (HWND apply = ::GetDlgItem(m_hWnd, IDC_GROUP_APPLY))
    ::EnableWindow(apply, !m_bReadOnly && m_model.HasPendingChanges());
}

void CDlgEditAppGrp::OnColumnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* click = (const NMLISTVIEW*)header;
  // the sort column again reverses; another column sorts descending first
  BOOL ascending = click->iSubItem == m_model.SortColumn() ? !m_model.SortAscending() : FALSE;
  // Sorting moves rows, so the selection is kept by group name and looked up again afterwards.
  CString selected = m_model.Row(m_nCurRow) ? CString(m_model.Row(m_nCurRow)->group->GetName().GetString()) : CString();
  // If column 0 is the sort column, clicking column 1 sorts it descending and a second click
  // ascending.
  m_model.Sort(click->iSubItem, ascending);
  FillList();
  if (!selected.IsEmpty()) SelectRow(m_model.Find(selected));
}

// Shared by Apply and OK. The model takes the changes first, then the Start XML is written; TRUE
// means that both worked. If the model's Save fails, neither the list rebuild nor the file write
// takes place.
BOOL CDlgEditAppGrp::WriteGroups() {
  if (m_bReadOnly) return FALSE;
  // an edit still open in the grid is taken first
  if (m_grid && m_grid->GetSelectedItem()) ::SetFocus(List());
  CString selected = m_model.Row(m_nCurRow) ? CString(m_model.Row(m_nCurRow)->group->GetName().GetString()) : CString();
  if (!m_model.Save()) return FALSE;
  FillList();
  if (!selected.IsEmpty()) SelectRow(m_model.Find(selected));
  OnPendingChanged();
  if (SaveStartXml()) return TRUE;
  // the file on disk still names the old folders: the files moved go back there
  m_model.TakeBackMoves();
  return FALSE;
}

void CDlgEditAppGrp::OnApply() { WriteGroups(); }

void CDlgEditAppGrp::OnOK() {
  if (WriteGroups()) EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// Data groups

CDlgEditDataGroup::CDlgEditDataGroup(CWnd* parent, const NxdGroupEditorSetup& setup)
    : CDlgGroupEditBase(IDD, parent, setup), m_model(setup.project, setup.host, setup.nameReport) {}

BOOL CDlgEditDataGroup::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  return InitGroupDialog(L"EditDataGroup", L"Add a new Data Group");
}

void CDlgEditDataGroup::BuildGrid() {
  CPropertyGrid* g = m_grid.get();
  CXTPPropertyGridItem* info = g->AddCategory(CString(L"Data Group Info."), 1);
  info->SetReadOnly(TRUE);
  m_categories = {info};
  // a list's choices come from its description: what stands between the first "(" and the last ")"
  auto combo = [&](LPCWSTR caption, LPCWSTR description) {
    CXTPPropertyGridItem* item = AddItem(0, g->AddChildItemCombo(info, caption, description));
    CString d = description;
    int open = d.Find(L'('), close = d.ReverseFind(L')');
    if (open >= 0 && close > open) {
      // For "Default Transaction method (all, update, normal)" this cuts out "all, update,
      // normal", and the loop adds three choices. Tokenize sets at to -1 only on the call that
      // finds nothing more, so the last choice is still added.
      CString choices = d.Mid(open + 1, close - open - 1);
      choices.Replace(L", ", L",");
      int at = 0;
      for (CString part = choices.Tokenize(L",", at); at >= 0; part = choices.Tokenize(L",", at)) {
        part.Trim();
        g->AddConstraint(item, part, 0);
      }
    }
    return item;
  };
  AddItem(0, g->AddChildItemString(info, L"Prefix", L"Data Group Prefix", L""));
  CXTPPropertyGridItem* type = AddItem(0, g->AddChildItemCombo(info, L"Type", L"Data Group Type (ASP, JSP, SAP, Local DB, PHP, VqServer)"));
  int count = 0;
  // The type names come from NxdDataGroupEdit and not from the description, although it lists
  // types too.
  const wchar_t* const* types = NxdDataGroupEdit::Types(&count);
  for (int i = 0; i < count; ++i) g->AddConstraint(type, types[i], 0);
  AddItem(0, g->AddChildItemFolder(info, L"Base URL", L"URL which those applications will be stored", L""));
  CXTPPropertyGridItem* level = AddItem(0, g->AddChildItemCombo(info, L"Cache Level", L"Cache level (static, session, dynamic, none)"));
  for (const wchar_t* l : kCacheLevels) g->AddConstraint(level, l, 0);
  AddItem(0, g->AddChildItemString(info, L"Extension", L"Extension", L""));
  CXTPPropertyGridItem* codePage = AddItem(0, g->AddChildItemCombo(info, L"CodePage", L"Default Codepage"));
  for (const std::wstring& c : m_setup.charsets) g->AddConstraint(codePage, c.c_str(), 0);
  codePage->SetConstraintEdit(FALSE);
  CXTPPropertyGridItem* language = AddItem(0, g->AddChildItemCombo(info, L"Language", L"Default Language"));
  for (const std::wstring& l : NxdLanguageNames()) g->AddConstraint(language, l.c_str(), 0);
  language->SetConstraintEdit(FALSE);
  AddItem(0, g->AddChildItemString(info, L"Version", L"Data Group Version", L""));
  combo(L"TrMethod", L"Default Transaction method (all, update, normal)");
  combo(L"Streamver", L"Data Tranfer Layout Version (3100, 4000)");
  AddItem(0, g->AddChildItemString(info, L"Description", L"Data Group Description", L""));
}

void CDlgEditDataGroup::LoadRows() { m_model.Load(); }

CString CDlgEditDataGroup::RowText(int row, int column) const {
  NxdDataGroupRow* r = m_model.Row(row);
  if (!r) return CString();
  return column == 0 ? r->name : NxdDataGroupEdit::ShownType(r->type);
}

void CDlgEditDataGroup::ShowSelectedGroup() {
  if (!m_grid || !m_model.Row(m_nCurRow)) return;
  m_bBusy = TRUE;
  m_grid->ClearAllValues();
  m_categories[0]->Expand();
  // There is one category, and no caption repeats in this grid, so the caption alone names a value
  // to the model.
  for (const ItemOf& i : m_items) {
    i.item->SetValue(m_model.ShowValue(m_nCurRow, i.item->GetCaption()));
    i.item->SetReadOnly(m_bReadOnly);
  }
  m_bBusy = FALSE;
  m_grid->Invalidate();
}

void CDlgEditDataGroup::OnGridValueChanged(CXTPPropertyGridItem* item) {
  if (!m_model.Row(m_nCurRow)) return;
  CString caption = item->GetCaption(), value = item->GetValue();
  if (!m_model.SetValue(m_nCurRow, caption, value)) {
    m_bBusy = TRUE;
    item->SetValue(m_model.ShowValue(m_nCurRow, caption));
    m_bBusy = FALSE;
    return;
  }
  if (caption.CompareNoCase(L"Prefix") == 0 || caption.CompareNoCase(L"Type") == 0) {
    ListView_SetItemText(List(), m_nCurRow, caption.CompareNoCase(L"Prefix") == 0 ? 0 : 1, value.GetBuffer());
    value.ReleaseBuffer();
  }
  m_grid->Invalidate();
}

int CDlgEditDataGroup::AddGroup() { return m_model.AddNewGroup(); }

// The answer is TRUE in every case, so the base class goes on to rebuild the list.
BOOL CDlgEditDataGroup::DeleteGroup(int row) {
  m_model.DeleteGroup(row);
  return TRUE;
}

BOOL CDlgEditDataGroup::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = (const NMHDR*)lParam;
  HWND columns = ListView_GetHeader(List());
  // The double-click comes from the list's header, a window of its own, so it is recognised by
  // window handle. The column is fitted to the wider of its contents and its heading, or fills the
  // remaining width if it is last.
  if (header && columns && header->hwndFrom == columns && header->code == HDN_DIVIDERDBLCLICKW) {
    const NMHEADERW* divider = (const NMHEADERW*)lParam;
    ListView_SetColumnWidth(List(), divider->iItem, LVSCW_AUTOSIZE_USEHEADER);
    *result = 0;
    return TRUE;
  }
  return CDlgGroupEditBase::OnNotify(wParam, lParam, result);
}

// Moves the focus to close an open edit, saves the model, then writes the file; a failure at
// either step keeps the dialog open.
void CDlgEditDataGroup::OnOK() {
  if (m_bReadOnly) return;
  if (m_grid && m_grid->GetSelectedItem()) ::SetFocus(List());
  if (!m_model.Save()) return;
  // The row is selected again by index, not by name as in WriteGroups; doing so also refills the
  // grid from the saved model.
  int row = m_nCurRow;
  FillList();
  SelectRow(row);
  if (!SaveStartXml()) return;
  EndDialog(IDOK);
}
