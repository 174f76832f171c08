/*
 * Edits the application's protocols, with a list on one side and a property grid for the selected
 * row on the other. A row carries its DOM element in lParam, and m_nSelected tells which row the
 * grid shows. The adaptor named by the protocol supplies the property and event maps from which
 * the grid is built. Grid edits go through OnGridValueChanged to the element and, for the ID, name
 * and description, to the row too. Descriptions are kept apart from the Start XML: they wait in
 * the list column until OK, which saves the protocols first and the descriptions after them.
 */
#include "CDlgNewProtocol.h"

#include <commctrl.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>
#include <mossglen/SplitterBar.h>
#include <tk/propgrid.h>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdKeptSection.h"
#include "NxdProjectDescriptions.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"
#include "propgrid/PropertyGrid.h"

namespace {

// These values index m_categories. ShowProtocolValues runs from kCategoryProperties to
// kCategoryEvent, so the two must stay neighbours, after kCategoryId.
enum { kCategoryId, kCategoryProperties, kCategoryEvent };
// Used both as insert positions and as subitem numbers, so the order must match the InsertColumn
// calls in OnInitDialog.
enum { kColumnId, kColumnName, kColumnDescription };

bool Same(const CString& a, LPCWSTR b) { return a.CompareNoCase(b) == 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNewProtocol, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROTOCOL_LIST, &CDlgNewProtocol::OnItemChanged)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgNewProtocol::OnGridNotify)
  ON_BN_CLICKED(IDC_PROTOCOL_ADD, &CDlgNewProtocol::OnAdd)
  ON_BN_CLICKED(IDC_PROTOCOL_DELETE, &CDlgNewProtocol::OnDelete)
  ON_MESSAGE(WM_SPLITTER_MOVED, &CDlgNewProtocol::OnSplitterMoved)
END_MESSAGE_MAP()

CDlgNewProtocol::CDlgNewProtocol(CWnd* parent, const NxdProtocolSetup& setup)
    : CXTResizeDialog(IDD, parent),
      m_setup(setup),
      m_project(setup.project),
      m_categories{},
      m_nSelected(-1),
      m_bReadOnly(FALSE),
      m_bHeld(FALSE),
      m_bBusy(FALSE) {}

CDlgNewProtocol::~CDlgNewProtocol() { ReleaseHold(); }

// The grid takes the place of a control in the dialog template, whose rectangle must be read
// before it is destroyed. The Id and Name items made here stay for the dialog's life; the other
// two categories are refilled for the selected protocol. The name choices come from m_adaptors, so
// its Read has to run first. FALSE makes OnInitDialog cancel the dialog.
BOOL CDlgNewProtocol::CreateGrid() {
  HWND holder = ::GetDlgItem(m_hWnd, IDC_PROTOCOL_GRID_PLACE);
  const RECT place = NxdChildRect(m_hWnd, holder);
  ::DestroyWindow(holder);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(place, this, IDC_PROTOCOL_GRID)) return FALSE;
  m_grid->SetPropertySort(TK_SORT_NONE);
  m_categories[kCategoryId] = m_grid->AddCategory(CString(L"ID"), 1);
  m_categories[kCategoryProperties] = m_grid->AddCategory(CString(L"Properties"), 1);
  m_categories[kCategoryEvent] = m_grid->AddCategory(CString(L"Event"), 1);
  m_grid->AddChildItemString(m_categories[kCategoryId], L"Id", L"Protocol ID", L"");
  CXTPPropertyGridItem* name = m_grid->AddChildItemCombo(m_categories[kCategoryId], L"Name", L"Protocol Adaptor Name");
  for (const std::wstring& choice : m_adaptors.NameChoices()) m_grid->AddConstraint(name, choice.c_str(), 0);
  m_grid->ExpandAll();
  return TRUE;
}

void CDlgNewProtocol::CreateSplitter() {
  NxdCreatePaneSplitter(this, &m_splitter, IDC_PROTOCOL_SPLITTER, List(), m_grid.get());
}

// The list and the splitter keep their width and grow downwards; the grid takes the added width.
void CDlgNewProtocol::AnchorPanes() {
  SetResize(IDC_PROTOCOL_LIST, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  if (m_splitter) SetResize(IDC_PROTOCOL_SPLITTER, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_PROTOCOL_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
}

// A drag changes the panes' places, so the anchors are set anew from there before the splitter is
// told to take up the new positions.
LRESULT CDlgNewProtocol::OnSplitterMoved(WPARAM, LPARAM) {
  AnchorPanes();
  if (m_splitter) m_splitter->ResetPanesPos();
  return 0;
}

BOOL CDlgNewProtocol::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_bReadOnly = NxdHoldStartXml(m_project, &m_bHeld);
  if (m_bReadOnly) {
    for (UINT id : {UINT(IDC_PROTOCOL_ADD), UINT(IDC_PROTOCOL_DELETE), UINT(IDOK)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  std::vector<std::wstring> noProbe;
  std::vector<std::wstring>* cache = m_setup.cache;
  // A cache that already has entries is used even when probing is off. The one-name list is local,
  // so the opener's cache does not receive it.
  if (!m_setup.probeFolder && (!cache || cache->empty())) {
    // only the HTTP adaptor: nothing of the component folder runs here
    noProbe.push_back(L"QzHttpAdp320u.dll");
    cache = &noProbe;
  }
  m_adaptors.Read(m_setup.componentFolder, m_setup.programFolder, cache);
  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_FLATSB | LVS_EX_INFOTIP);
  LVCOLUMNW column = {LVCF_TEXT | LVCF_WIDTH};
  column.pszText = const_cast<LPWSTR>(L"ID");
  column.cx = 100;
  ListView_InsertColumn(list, kColumnId, &column);
  column.pszText = const_cast<LPWSTR>(L"Name");
  column.cx = 150;
  ListView_InsertColumn(list, kColumnName, &column);
  column.pszText = const_cast<LPWSTR>(L"Description");
  column.cx = 200;
  ListView_InsertColumn(list, kColumnDescription, &column);
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  CreateSplitter();
  NxdSetButtonIcon(m_hWnd, IDC_PROTOCOL_ADD, m_setup.addIcon);
  NxdSetButtonIcon(m_hWnd, IDC_PROTOCOL_DELETE, m_setup.deleteIcon);
  const NxdButtonTip tips[] = {{IDC_PROTOCOL_ADD, L"Add a new Protocol"}, {IDC_PROTOCOL_DELETE, L"Delete the selection"}};
  NxdAddButtonTips(m_hWnd, tips, _countof(tips));
  LoadProtocols();
  AnchorPanes();
  SetResize(IDC_PROTOCOL_ADD, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_PROTOCOL_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"NewProtocol");
  int count = ListView_GetItemCount(list);
  // With no protocol there is nothing to edit; the grid stays read-only until OnAdd lifts it.
  if (count == 0) {
    m_grid->SetReadOnly(TRUE);
  } else {
    int row = 0;
    if (!m_setup.select.empty()) {
      LVFINDINFOW find = {LVFI_STRING};
      find.psz = m_setup.select.c_str();
      // Searches the ID column from the top. An ID that is not found leaves row 0 selected.
      int found = (int)::SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
      if (found >= 0) row = found;
    }
    SelectRow(row);
  }
  ::SetFocus(list);
  // FALSE tells the dialog manager to keep the focus that was just set on the list.
  return FALSE;
}

void CDlgNewProtocol::LoadProtocols() {
  m_section.Load(m_project ? m_project->GetStartXml() : nullptr);
  ListView_DeleteAllItems(List());
  for (Qz_DOMElement* protocol : m_section.Rows()) AddRow(protocol);
}

// Returns the row number given by the control, or a negative one when the insert fails. The row
// borrows the element pointer, so m_section must keep the element while the row exists.
int CDlgNewProtocol::AddRow(Qz_DOMElement* protocol) {
  std::wstring id = protocol->GetAttrStr(L"Id").GetString();
  std::wstring name = NxdProtocolSection::RowName(protocol->GetAttrStr(L"Name").GetString());
  LVITEMW item = {LVIF_TEXT | LVIF_PARAM};
  item.iItem = ListView_GetItemCount(List());
  item.pszText = const_cast<LPWSTR>(id.c_str());
  item.lParam = (LPARAM)protocol;
  int row = ListView_InsertItem(List(), &item);
  if (row < 0) return row;
  ListView_SetItemText(List(), row, kColumnName, const_cast<LPWSTR>(name.c_str()));
  std::wstring description = StoredDescription(id);
  if (!description.empty()) SetRowText(row, kColumnDescription, description);
  return row;
}

// Gives an empty text when there is no store or no ID, so callers need no test of their own.
std::wstring CDlgNewProtocol::StoredDescription(const std::wstring& id) const {
  CString text;
  if (!m_setup.descriptions || id.empty()) return std::wstring();
  m_setup.descriptions->GetProtocolDescription(id.c_str(), text);
  return (LPCWSTR)text;
}

// Goes on after a failed write, so one bad row does not keep the others from being stored, and
// returns false if a write failed. Without a store there is nothing to do, which counts as
// success.
bool CDlgNewProtocol::SaveDescriptions() {
  if (!m_setup.descriptions) return true;
  bool saved = true;
  for (int row = 0; row < ListView_GetItemCount(List()); ++row) {
    std::wstring id = RowText(row, kColumnId), text = RowText(row, kColumnDescription);
    // only what changed is written: an unchanged store keeps its file as it is
    if (id.empty() || (text == StoredDescription(id) && !m_unwritten.count(id))) continue;
    if (m_setup.descriptions->SetProtocolDescription(id.c_str(), text.c_str())) {
      m_unwritten.erase(id);
    } else {
      // After a failed write the store may already answer with the new text, and the comparison
      // above would then skip the row. Remembering the ID makes the next OK write it again.
      m_unwritten.insert(id);
      saved = false;
    }
  }
  return saved;
}

// Null for a negative or missing row, which callers use as the test for "nothing selected".
Qz_DOMElement* CDlgNewProtocol::RowElement(int row) const {
  LVITEMW item = {LVIF_PARAM};
  item.iItem = row;
  if (row < 0 || !ListView_GetItem(List(), &item)) return nullptr;
  return (Qz_DOMElement*)item.lParam;
}

std::wstring CDlgNewProtocol::RowText(int row, int column) const {
  // a description may be longer than an ID: the buffer grows until it holds the whole text
  for (int size = 260;; size *= 4) {
    std::vector<wchar_t> text(size);
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = size;
    int length = (int)::SendMessageW(List(), LVM_GETITEMTEXTW, row, (LPARAM)&item);
    // A result of size - 1 may be a cut text, so the buffer is made four times as large: 300
    // characters first give 259 of 260, then 300 of 1040. A text of exactly 259 also takes a
    // second round. At 1,064,960 the loop ends with whatever fitted.
    if (length < size - 1 || size >= (1 << 20)) return std::wstring(text.data());
  }
}

void CDlgNewProtocol::SetRowText(int row, int column, const std::wstring& text) {
  ListView_SetItemText(List(), row, column, const_cast<LPWSTR>(text.c_str()));
}

// The IDs stand in row order, so m_nSelected is also the index of the selected protocol's ID in
// this list.
std::vector<std::wstring> CDlgNewProtocol::RowIds() const {
  std::vector<std::wstring> ids;
  for (int i = 0; i < ListView_GetItemCount(List()); ++i) ids.push_back(RowText(i, kColumnId));
  return ids;
}

void CDlgNewProtocol::SelectRow(int row) {
  HWND list = List();
  // Row -1 addresses all rows at once. Setting the state of the new row then sends
  // LVN_ITEMCHANGED, and OnItemChanged fills the grid.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0) return;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

void CDlgNewProtocol::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* change = (const NMLISTVIEW*)header;
  if (!(change->uChanged & LVIF_STATE)) return;
  // Reacts just to a row that becomes selected. Losing the selection is ignored, so m_nSelected
  // and the grid stay with the last protocol when the user clicks an empty spot.
  if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
    m_nSelected = change->iItem;
    ShowSelectedProtocol();
  }
}

// Compares the caption exactly, including case, and takes the first match in category order. The
// Id and Name items exist once CreateGrid has succeeded, so callers use those two without a null
// test.
CXTPPropertyGridItem* CDlgNewProtocol::GridItem(LPCWSTR caption) const {
  for (CXTPPropertyGridItem* category : m_categories) {
    for (int i = 0; category && i < category->GetChildren()->GetCount(); ++i) {
      CXTPPropertyGridItem* item = category->GetChildren()->GetAt(i);
      if (item->GetCaption() == caption) return item;
    }
  }
  return nullptr;
}

// Removing a child moves the others up, so index 0 is taken until none is left.
void CDlgNewProtocol::ClearCategory(int index) {
  CXTPPropertyGridItem* category = m_categories[index];
  while (category->GetChildren()->GetCount()) category->GetChildren()->GetAt(0)->Remove();
}

void CDlgNewProtocol::ShowSelectedProtocol() {
  Qz_DOMElement* protocol = RowElement(m_nSelected);
  if (!protocol) return;
  // Keeps the SetValue calls below from being handled by OnGridValueChanged as edits by the user.
  m_bBusy = TRUE;
  ClearCategory(kCategoryProperties);
  ClearCategory(kCategoryEvent);
  std::wstring id = RowText(m_nSelected, kColumnId);
  GridItem(L"Id")->SetValue(id.c_str());
  // A built-in protocol cannot be deleted or given another ID or name; its other properties can
  // still be edited.
  BOOL builtIn = IsBuiltInProtocol(id);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PROTOCOL_DELETE), !builtIn && !m_bReadOnly);
  GridItem(L"Id")->SetReadOnly(builtIn || m_bReadOnly);
  GridItem(L"Name")->SetReadOnly(builtIn || m_bReadOnly);
  std::wstring name = RowText(m_nSelected, kColumnName);
  GridItem(L"Name")->SetValue(name.c_str());
  // When no adaptor has this name, Properties and Event stay empty, and the Description item is
  // missing too.
  if (CAdaptorModule* module = m_adaptors.Find(name)) {
    BuildAdaptorItems(dynamic_cast<Qz_ExprObject*>(module->FrameObject()));
    ShowProtocolValues();
  }
  m_bBusy = FALSE;
  m_grid->Invalidate();
}

// Turns the adaptor's property and event maps into grid items without values; ShowProtocolValues
// fills them afterwards. A null adaptor, as when the dynamic_cast of the frame object fails,
// leaves both categories empty.
void CDlgNewProtocol::BuildAdaptorItems(Qz_ExprObject* adaptor) {
  CXTPPropertyGridItem* props = m_categories[kCategoryProperties];
  CXTPPropertyGridItem* events = m_categories[kCategoryEvent];
  ClearCategory(kCategoryProperties);
  ClearCategory(kCategoryEvent);
  if (!adaptor) return;
  int propCount = adaptor->GetObjPropMapCount();
  const _EXPR_OBJPROP_INFO* rows = adaptor->GetObjPropertyMap();
  for (int i = 0; rows && i < propCount; ++i) {
    const _EXPR_OBJPROP_INFO& row = rows[i];
    CString name = row.name;
    // Id and Name already have their items in the ID category; a second pair would also confuse
    // the search by caption in GridItem.
    if (row.type == QZ_VT_HIDDEN || row.type == QZ_VT_HIDDENCONTENTS || Same(name, L"Id") || Same(name, L"Name"))
      continue;
    LPCWSTR desc = row.desc ? row.desc : L"";
    CXTPPropertyGridItem* item = nullptr;
    if (row.type == QZ_VT_TEXT && (Same(name, L"Driver_ID") || Same(name, L"Driver_Name"))) {
      item = m_grid->AddChildItemCombo(props, name, desc);
      // A driver is a pair of ID and name, and the combo offers the half that belongs to its
      // property.
      for (const auto& d : m_setup.drivers)
        m_grid->AddConstraint(item, (Same(name, L"Driver_ID") ? d.first : d.second).c_str(), 0);
    } else if (row.type == QZ_VT_TEXT && Same(name, L"CodePage")) {
      item = m_grid->AddChildItemCombo(props, name, desc);
      for (const std::wstring& c : m_setup.charsets) m_grid->AddConstraint(item, c.c_str(), 0);
    } else if (row.type == QZ_VT_BOOL) {
      item = m_grid->AddChildItemBool(props, name, desc);
    } else if (row.type == QZ_VT_CHOICE) {
      item = m_grid->AddChildItemCombo(props, name, desc);
      CString choices = row.enumText ? row.enumText : L"";
      int at = 0;
      // Tokenize sets the position to -1 when no token is left, which ends the loop. "a,b,c" gives
      // three choices; an empty text gives none.
      for (CString part = choices.Tokenize(L",", at); at >= 0; part = choices.Tokenize(L",", at))
        m_grid->AddConstraint(item, part, 0);
    } else {
      item = m_grid->AddChildItemString(props, name, desc, L"");
    }
    if (item) item->SetReadOnly(m_bReadOnly);
  }
  // The description is not taken from the adaptor's map, so its item is added by hand after the
  // mapped properties.
  if (CXTPPropertyGridItem* description = m_grid->AddChildItemString(props, L"Description", L"Protocol Description", L""))
    description->SetReadOnly(m_bReadOnly);
  if (propCount > 0) props->Expand();
  int eventCount = adaptor->GetObjEventMapCount();
  const _EXPR_OBJEVENT_INFO* eventRows = adaptor->GetObjEventMap();
  for (int i = 0; eventRows && i < eventCount; ++i) {
    CXTPPropertyGridItem* item =
        m_grid->AddChildItemString(events, eventRows[i].name, eventRows[i].usage ? eventRows[i].usage : L"", L"");
    if (item) item->SetReadOnly(m_bReadOnly);
  }
  if (eventCount > 0) events->Expand();
}

// Needs a valid selected row, which both callers have checked. Events come straight from the
// attribute of the same name, the description from the list row, and other properties through
// ShowValue.
void CDlgNewProtocol::ShowProtocolValues() {
  Qz_DOMElement* protocol = RowElement(m_nSelected);
  for (int c = kCategoryProperties; c <= kCategoryEvent; ++c) {
    CXTPPropertyGridItem* category = m_categories[c];
    for (int i = 0; i < category->GetChildren()->GetCount(); ++i) {
      CXTPPropertyGridItem* item = category->GetChildren()->GetAt(i);
      std::wstring caption = (LPCWSTR)item->GetCaption();
      std::wstring value;
      if (c == kCategoryEvent)
        value = protocol->GetAttrStr(caption.c_str()).GetString();
      else if (caption == L"Description")
        value = RowText(m_nSelected, kColumnDescription);
      else
        value = NxdProtocolSection::ShowValue(protocol, caption);
      item->SetValue(value.c_str());
      if (c == kCategoryProperties && NxdProtocolSection::IsReadOnlyProperty(caption)) item->SetReadOnly(TRUE);
    }
  }
}

LRESULT CDlgNewProtocol::OnGridNotify(WPARAM code, LPARAM lParam) {
  if (code == XTP_PGN_ITEMVALUE_CHANGED && lParam) OnGridValueChanged((CXTPPropertyGridItem*)lParam);
  return 0;
}

void CDlgNewProtocol::OnGridValueChanged(CXTPPropertyGridItem* item) {
  Qz_DOMElement* protocol = RowElement(m_nSelected);
  // Drops changes made by the dialog itself, and those that have no protocol or no editable item
  // to go to.
  if (m_bBusy || m_bReadOnly || !protocol || item->IsCategory() || item->GetReadOnly()) return;
  std::wstring caption = (LPCWSTR)item->GetCaption();
  std::wstring value = (LPCWSTR)item->GetValue();
  // An ID in use by another row is turned down with a message, and the stored one returns to the
  // grid. An empty ID skips this test and is left to SetValue.
  if (caption == L"Id" && !value.empty() && IsProtocolIdTaken(RowIds(), m_nSelected, value)) {
    CString text;
    text.Format(L"The protocol ID \"%s\" is already used.", value.c_str());
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONWARNING);
    item->SetValue(protocol->GetAttrStr(L"Id").GetString());
    return;
  }
  UINT codePage = m_project ? m_project->GetCodePage() : 0;
  NxdProtocolSection::Edit edit = NxdProtocolSection::SetValue(protocol, caption, value, m_setup.drivers, codePage);
  // A value that was not taken is replaced in the grid by the one the element still has.
  if (!edit.taken) {
    item->SetValue(protocol->GetAttrStr(caption.c_str()).GetString());
    return;
  }
  // One edit may change a second property as well; its item, if the grid has one, is brought up to
  // date here.
  if (!edit.linked.empty()) {
    if (CXTPPropertyGridItem* linked = GridItem(edit.linked.c_str())) linked->SetValue(edit.linkedValue.c_str());
  }
  if (caption == L"Description") {
    // an emptied description empties the row too, so OK can store it emptied
    SetRowText(m_nSelected, kColumnDescription, value);
  } else if (caption == L"Id") {
    SetRowText(m_nSelected, kColumnId, value);
  } else if (caption == L"Name") {
    SetRowText(m_nSelected, kColumnName, value);
    // Another adaptor has other properties, so both categories are rebuilt and refilled from the
    // element. The Name item being edited belongs to the ID category and survives the rebuild.
    if (CAdaptorModule* module = m_adaptors.Find(value)) {
      m_bBusy = TRUE;
      BuildAdaptorItems(dynamic_cast<Qz_ExprObject*>(module->FrameObject()));
      ShowProtocolValues();
      m_bBusy = FALSE;
    }
  }
  m_grid->Invalidate();
}

void CDlgNewProtocol::OnAdd() {
  if (m_bReadOnly) return;
  Qz_DOMElement* protocol = m_section.Add(RowIds());
  if (!protocol) return;
  int row = AddRow(protocol);
  // Lifts the read-only state that an empty list had put on the grid.
  m_grid->SetReadOnly(m_bReadOnly);
  SelectRow(row);
}

void CDlgNewProtocol::OnDelete() {
  int row = m_nSelected;
  if (m_bReadOnly || !CanDeleteProtocolRow(row, RowText(row, kColumnId))) return;
  Qz_DOMElement* protocol = RowElement(row);
  if (!protocol) return;
  // Cleared before the row goes, so that notifications sent during the deletion find no selected
  // protocol. The element is removed after its row, so no row is left pointing to it.
  m_nSelected = -1;
  ListView_DeleteItem(List(), row);
  m_section.Remove(protocol);
  int count = ListView_GetItemCount(List());
  if (count == 0) {
    m_bBusy = TRUE;
    ClearCategory(kCategoryProperties);
    ClearCategory(kCategoryEvent);
    GridItem(L"Id")->SetValue(L"");
    GridItem(L"Name")->SetValue(L"");
    m_bBusy = FALSE;
    m_grid->SetReadOnly(TRUE);
    return;
  }
  // The row that moves up into the gap is selected: deleting row 1 of three selects the new row 1,
  // deleting row 2 leaves a count of 2 and selects row 1.
  SelectRow(row < count ? row : count - 1);
}

void CDlgNewProtocol::OnOK() {
  if (m_bReadOnly || !m_project) return;
  Qz_XmlDOM* doc = m_project->GetStartXml();
  if (!doc) return;
  // the section as it was, should the save fail
  NxdKeptSection kept(doc->GetRootList().GetSafeItem(L"ConnectGroup"), L"Protocols");
  if (!m_section.Save(doc)) {
    ::MessageBoxW(m_hWnd, L"The Start XML has no ConnectGroup: the protocols cannot be written.", NxdAppTitle(),
                  MB_OK | MB_ICONSTOP);
    return;
  }
  if (!NxdSaveStartXmlKept(m_hWnd, m_project, &m_bHeld, &kept)) return;
  // The Start XML is already saved at this point. If OK is pressed again, it saves the section
  // once more and then retries the descriptions.
  if (!SaveDescriptions()) {
    // the descriptions are still only here: the dialog stays so that OK can try again
    CString text;
    text.Format(L"The protocols were saved, but their descriptions could not be written to\n%s.\n\n"
                L"OK tries again; Cancel closes without them.",
                (LPCWSTR)m_setup.descriptions->GetPath());
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(IDOK);
}

void CDlgNewProtocol::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

// Called from OnDestroy and again from the destructor; both go through m_bHeld, which starts as
// FALSE.
void CDlgNewProtocol::ReleaseHold() {
  NxdReleaseStartXml(m_project, &m_bHeld);
}
