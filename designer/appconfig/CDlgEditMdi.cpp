/*
 * Edits either the MDI section or the dock bars of the Start XML, as a tree of nodes with the
 * selected node's properties in a grid. A node carries its kind as image index and its DOM element
 * as item data, and the kind chooses the property table from NxdMdiEdit. Before the selection
 * moves, OnSelChanging stores the grid into the old node and can refuse the move; OnSelChanged
 * then fills the grid anew. This needs m_current to be the node shown and m_rowItems to run
 * parallel to its table. OnOK stores the last node and writes the section.
 */
#include "CDlgEditMdi.h"

#include <commctrl.h>
#include <mossglen/SplitterBar.h>
#include <propgrid/PropertyGrid.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include <map>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdItemMenu.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"

// The Add button and the menu's Add Item go to different handlers: OnAdd follows the child box,
// OnAddItem does not.
BEGIN_MESSAGE_MAP(CDlgEditMdi, CXTResizeDialog)
ON_NOTIFY(TVN_SELCHANGINGW, IDC_MDI_TREE, &CDlgEditMdi::OnSelChanging)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_MDI_TREE, &CDlgEditMdi::OnSelChanged)
ON_BN_CLICKED(IDC_MDI_ADD, &CDlgEditMdi::OnAdd)
ON_BN_CLICKED(IDC_MDI_DELETE, &CDlgEditMdi::OnDelete)
ON_WM_DESTROY()
ON_NOTIFY(NM_RCLICK, IDC_MDI_TREE, &CDlgEditMdi::OnTreeRClick)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_EDIT_ADD_ITEM, &CDlgEditMdi::OnAddItem)
ON_COMMAND(ID_EDIT_DELETE_ITEM, &CDlgEditMdi::OnDeleteItem)
ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgEditMdi::OnGridNotify)
ON_MESSAGE(WM_SPLITTER_MOVED, &CDlgEditMdi::OnSplitterMoved)
END_MESSAGE_MAP()

CDlgEditMdi::CDlgEditMdi(CWnd* parent, ProjectRecord* project) : CXTResizeDialog(IDD, parent), m_pProject(project) {}

CDlgEditMdi::~CDlgEditMdi() { ReleaseHold(); }

BOOL CDlgEditMdi::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  NxdSetWindowIcon(this, m_hWindowIcon);
  NxdSetButtonIcon(m_hWnd, IDC_MDI_ADD, m_hAddIcon);
  NxdSetButtonIcon(m_hWnd, IDC_MDI_DELETE, m_hDeleteIcon);
  if (m_hTreeImages) {
    TreeView_SetImageList(Tree(), m_hTreeImages, TVSIL_NORMAL);
  }
  m_edit.Load(m_pProject ? m_pProject->GetStartXml() : nullptr, m_pProject ? m_pProject->GetCodePage() : 0);
  // The grid does not exist yet, so a selection change during filling must not reach FillGrid.
  m_bFilling = TRUE;
  if (IsFramesMode()) {
    FillFramesTree();
    SetWindowText(L"Frames");
  } else {
    FillMdiTree();
  }
  m_bFilling = FALSE;
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  AnchorPanes();
  for (UINT id : {UINT(IDC_MDI_ADD), UINT(IDC_MDI_DELETE), UINT(IDC_MDI_CHILD)})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  UpdateButtons(0);
  // Runs before m_bReadOnly is known, so the grid filled here is set read-only separately below;
  // later fills do it themselves.
  if (m_nModeKind > 0 || !m_strSelect.IsEmpty()) SelectInitialNode();
  m_bReadOnly = NxdHoldStartXml(m_pProject, &m_bHeld);
  if (m_bReadOnly) {
    m_grid->SetReadOnly(1);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  AutoPlacement(L"EditMdi");
  // Without a node to show the tree does not take the focus, which would
  // select its first item.
  if (!TreeView_GetSelection(Tree())) {
    m_grid->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here and must not be moved to the
    // first control.
    return FALSE;
  }
  return TRUE;
}

// A null parent adds at the top level. The image index doubles as the node's kind, which KindOf
// reads back, so giving a node another icon would change how it is treated.
HTREEITEM CDlgEditMdi::Insert(HTREEITEM parent, LPCWSTR text, int kind, Qz_DOMElement* element) {
  TVINSERTSTRUCTW in = {};
  in.hParent = parent ? parent : TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  in.item.pszText = const_cast<LPWSTR>(text);
  in.item.lParam = (LPARAM)element;
  in.item.iImage = in.item.iSelectedImage = kind;
  return TreeView_InsertItem(Tree(), &in);
}

// Builds one root with the fixed groups Forms and Shortcuts; only shortcuts have a further level,
// their variables. Groups are expanded after their children are in, as an empty node cannot be.
void CDlgEditMdi::FillMdiTree() {
  Qz_DOMElement* info = m_edit.Section(FALSE);
  HTREEITEM root = Insert(nullptr, L"MDI info.", kMdiInfo, info);
  HTREEITEM forms = Insert(root, L"Forms", kMdiForms, m_edit.Forms());
  for (Qz_DOMElement* form : NxdMdiEdit::Children(m_edit.Forms(), kMdiForms))
    Insert(forms, NxdMdiEdit::IdOf(form), kMdiForm, form);
  HTREEITEM shortcuts = Insert(root, L"Shortcuts", kMdiShortcuts, m_edit.Shortcuts());
  for (Qz_DOMElement* shortcut : NxdMdiEdit::Children(m_edit.Shortcuts(), kMdiShortcuts)) {
    HTREEITEM item = Insert(shortcuts, NxdMdiEdit::IdOf(shortcut), kMdiShortcut, shortcut);
    for (Qz_DOMElement* var : NxdMdiEdit::Children(shortcut, kMdiShortcut))
      Insert(item, var->GetAttrStr(L"ID").GetString(), kMdiVariable, var);
  }
  TreeView_Expand(Tree(), root, TVE_EXPAND);
  TreeView_Expand(Tree(), forms, TVE_EXPAND);
  TreeView_Expand(Tree(), shortcuts, TVE_EXPAND);
}

void CDlgEditMdi::FillFramesTree() {
  Qz_DOMElement* bars = m_edit.Section(TRUE);
  HTREEITEM root = Insert(nullptr, L"Frames", kMdiFrames, bars);
  for (Qz_DOMElement* bar : NxdMdiEdit::Children(bars, kMdiFrames))
    Insert(root, NxdMdiEdit::IdOf(bar), kMdiDockBar, bar);
  TreeView_Expand(Tree(), root, TVE_EXPAND);
}

// Searches the tree from top to bottom for the first node of the wanted kind whose text matches,
// ignoring case. Without a match nothing is selected.
void CDlgEditMdi::SelectInitialNode() {
  std::vector<HTREEITEM> stack;
  for (HTREEITEM i = TreeView_GetRoot(Tree()); i; i = TreeView_GetNextSibling(Tree(), i)) stack.push_back(i);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    HTREEITEM item = stack.back();
    stack.pop_back();
    if (KindOf(item) == m_nModeKind && TextOf(item).CompareNoCase(m_strSelect) == 0) {
      TreeView_SelectItem(Tree(), item);
      return;
    }
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = TreeView_GetChild(Tree(), item); c; c = TreeView_GetNextSibling(Tree(), c))
      children.push_back(c);
    // Pushed in reverse so that the first child is popped first: children B and C go on as C, B
    // and come off as B, C. The roots are reversed for the same reason.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

BOOL CDlgEditMdi::CreateGrid() {
  HWND holder = ::GetDlgItem(m_hWnd, IDC_MDI_PLACE);
  if (!holder) return FALSE;
  const RECT place = NxdChildRect(m_hWnd, holder);
  ::ShowWindow(holder, SW_HIDE);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(place, this, IDC_MDI_GRID)) return FALSE;
  m_grid->ShowHelp(FALSE);
  return NxdCreatePaneSplitter(this, &m_splitter, IDC_MDI_SPLITTER, Tree(), m_grid.get());
}

void CDlgEditMdi::AnchorPanes() {
  SetResize(IDC_MDI_TREE, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_MDI_SPLITTER, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_MDI_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
}

LRESULT CDlgEditMdi::OnSplitterMoved(WPARAM, LPARAM) {
  AnchorPanes();
  if (m_splitter) m_splitter->ResetPanesPos();
  return 0;
}

// Answers -1 for a null item, which the callers treat as a kind that allows nothing.
int CDlgEditMdi::KindOf(HTREEITEM item) const {
  TVITEMW it = {};
  it.mask = TVIF_SELECTEDIMAGE;
  it.hItem = item;
  return item && TreeView_GetItem(Tree(), &it) ? it.iSelectedImage : -1;
}

Qz_DOMElement* CDlgEditMdi::ElementOf(HTREEITEM item) const {
  TVITEMW it = {};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  return item && TreeView_GetItem(Tree(), &it) ? (Qz_DOMElement*)it.lParam : nullptr;
}

CString CDlgEditMdi::TextOf(HTREEITEM item) const {
  // Holds 259 characters and the terminator; a longer label is cut, also where labels are
  // compared.
  wchar_t buffer[260] = {};
  TVITEMW it = {};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = 260;
  return item && TreeView_GetItem(Tree(), &it) ? CString(buffer) : CString();
}

// Looks up the table of m_current, so it is right only while the grid shows that node.
CXTPPropertyGridItem* CDlgEditMdi::RowItem(LPCWSTR name) const {
  const std::vector<MdiPropertyDef>& table = NxdMdiEdit::Table(KindOf(m_current));
  for (size_t i = 0; i < table.size() && i < m_rowItems.size(); ++i)
    if (_wcsicmp(table[i].name, name) == 0) return m_rowItems[i];
  return nullptr;
}

// Rebuilds the grid from the kind's table. m_bFilling stays on throughout so that setting values
// is not taken for typing an ID.
void CDlgEditMdi::FillGrid(HTREEITEM item) {
  m_bFilling = TRUE;
  m_grid->SetRedraw(FALSE);
  m_grid->RemoveAllItems();
  m_rowItems.clear();
  const int kind = KindOf(item);
  Qz_DOMElement* element = ElementOf(item);
  Qz_PlatformGlobal* global = m_pProject ? m_pProject->m_pGlobal : nullptr;
  const int dpi = ScreenDpiY();
  std::map<CString, CXTPPropertyGridItem*> categories;
  for (const MdiPropertyDef& row : NxdMdiEdit::Table(kind)) {
    // A reference into the map: the first row of a category finds null and creates it, later rows
    // reuse it even if the table does not list them together.
    CXTPPropertyGridItem*& category = categories[row.category];
    if (!category) category = m_grid->AddCategory(CString(row.category), 1);
    const CString value = element && element->GetAttrCount() ? NxdMdiEdit::StoredValue(element, row) : CString();
    CXTPPropertyGridItem* made = nullptr;
    switch (row.kind) {
      case kMdiNumber:
        made = m_grid->AddChildItem(category, (QZ_VARTYPE)0, row.name, row.name, Qz_WString(value));
        break;
      case kMdiYesNo: {
        CXTPPropertyGridItemBool* yesNo = m_grid->AddChildItemBool(category, row.name, row.name);
        if (yesNo) {
          // Starts as not set, so a missing value is read back by ItemValueText as empty and not
          // as false.
          yesNo->SetBool(-1);
          if (!value.IsEmpty()) yesNo->SetValue(value);
        }
        made = yesNo;
        break;
      }
      case kMdiImageId:
      case kMdiChoice: {
        made = m_grid->AddChildItemCombo(category, row.name, row.name);
        if (!made) break;
        std::vector<CString> choices;
        if (row.kind == kMdiChoice) {
          CString all = row.choices;
          // Tokenize sets at to -1 when nothing is left, and that last empty result is dropped:
          // "a,b" gives a, then b, then ends the loop.
          for (int at = 0; at >= 0;) {
            CString one = all.Tokenize(L",", at);
            if (at >= 0) choices.push_back(one);
          }
        } else if (Qz_ImageItemList* images = global ? global->GetImageList() : nullptr) {
          for (int i = 0; i < images->Count(); ++i) {
            CString id = images->GetAt(i)->GetID().GetString();
            // An ID may occur more than once in the image list; only its first occurrence becomes
            // a choice.
            BOOL seen = FALSE;
            for (const CString& c : choices) seen = seen || c == id;
            if (!seen) choices.push_back(id);
          }
        }
        for (const CString& c : choices) m_grid->AddConstraint(made, c, 0);
        made->SetValue(value);
        break;
      }
      case kMdiFont:
        // ItemValueText converts the font back with the same screen DPI; the two must agree or the
        // size would drift with each store.
        made = m_grid->AddChildItemFont(category, row.name, row.name, NxdMdiEdit::LogFontOf(value, dpi));
        break;
      case kMdiColor: {
        CPropertyGridItemColorCombo* color = m_grid->AddChildItemColorComboDefault(category, row.name, row.name);
        if (color && !value.IsEmpty()) color->SetCurrentColor(GetColorValue(value, 0, global));
        made = color;
        break;
      }
      default:
        // A row without a value shows its default text, and that text is then handed on as the
        // value when the node is stored.
        made = m_grid->AddChildItemString(
            category, row.name, row.name,
            value.IsEmpty() && row.defaultText && *row.defaultText ? CString(row.defaultText) : value);
        break;
    }
    // Pushed even when null, so that index i keeps meaning row i of the table.
    m_rowItems.push_back(made);
  }
  if (m_bReadOnly) m_grid->SetReadOnly(1);
  m_grid->SetRedraw(TRUE);
  m_grid->CollapseAll();
  m_grid->ExpandAll();
  // the grid's list is a child window: drawing switched on again does not
  // repaint it by itself
  ::RedrawWindow(m_grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  m_bFilling = FALSE;
}

// The reverse of FillGrid: turns a row's state into text. An ID is trimmed, and emptyId, if given,
// is set when nothing remains; a row that could not be made gives an empty string.
CString CDlgEditMdi::ItemValueText(size_t row, BOOL* emptyId) const {
  const std::vector<MdiPropertyDef>& table = NxdMdiEdit::Table(KindOf(m_current));
  CXTPPropertyGridItem* item = row < m_rowItems.size() ? m_rowItems[row] : nullptr;
  if (!item || row >= table.size()) return CString();
  switch (table[row].kind) {
    case kMdiYesNo: {
      const int on = static_cast<CXTPPropertyGridItemBool*>(item)->GetBool();
      return on < 0 ? CString() : on ? CString(L"true") : CString(L"false");
    }
    case kMdiFont: {
      LOGFONTW lf = {};
      static_cast<CPropertyGridItemFont*>(item)->GetFont(&lf);
      return NxdMdiEdit::FontText(lf, ScreenDpiY());
    }
    case kMdiColor:
      return GetRGBColorValue(static_cast<CPropertyGridItemColorCombo*>(item)->GetCurrentColor()).GetString();
    default: {
      CString text = item->GetValue();
      if (_wcsicmp(table[row].name, L"ID") == 0) {
        text.Trim();
        if (text.IsEmpty() && emptyId) *emptyId = TRUE;
      }
      return text;
    }
  }
}

// The values come from the grid, so item has to be m_current. A node without an element has
// nothing to store and counts as success; a refused one gets its ID row selected and FALSE is
// returned.
BOOL CDlgEditMdi::StoreNode(HTREEITEM item) {
  Qz_DOMElement* element = ElementOf(item);
  if (!element) return TRUE;
  const int kind = KindOf(item);
  std::vector<CString> values;
  BOOL emptyId = FALSE;
  for (size_t i = 0; i < NxdMdiEdit::Table(kind).size(); ++i) values.push_back(ItemValueText(i, &emptyId));
  if (NxdMdiEdit::StoreNode(element, kind, values)) return TRUE;
  if (CXTPPropertyGridItem* id = RowItem(L"ID")) id->Select();
  return FALSE;
}

void CDlgEditMdi::OnSelChanging(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_bFilling || !m_current) return;
  NMTREEVIEWW* change = (NMTREEVIEWW*)header;
  if (change->itemNew.hItem == m_current) return;
  // a value being edited is committed first
  if (m_grid && m_grid->GetSelectedItem()) m_grid->SetFocus();
  // TRUE in result makes the tree keep its selection, so a node whose values are refused cannot be
  // left.
  if (!StoreNode(m_current)) *result = TRUE;
}

// Does not store anything, as OnSelChanging has done so before the move. A null item clears
// m_current and leaves the grid until the next selection.
void CDlgEditMdi::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_bFilling) return;
  NMTREEVIEWW* change = (NMTREEVIEWW*)header;
  HTREEITEM item = change->itemNew.hItem;
  if (item == m_current) return;
  UpdateButtons(KindOf(item));
  m_current = item;
  if (item) FillGrid(item);
}

// Fixed groups can only take children and cannot be deleted. A shortcut leaves the box free, since
// both a sibling shortcut and a child variable are possible; the leaf kinds can only get siblings.
void CDlgEditMdi::UpdateButtons(int kind) {
  HWND box = ::GetDlgItem(m_hWnd, IDC_MDI_CHILD);
  BOOL check = FALSE, boxOn = FALSE, add = TRUE, del = TRUE;
  switch (kind) {
    case kMdiInfo: add = del = FALSE; break;
    case kMdiForms:
    case kMdiShortcuts:
    case kMdiFrames:
      check = boxOn = TRUE;
      del = FALSE;
      break;
    case kMdiShortcut: boxOn = TRUE; break;
    case kMdiVariable:
    case kMdiForm:
    case kMdiDockBar: break;
    default: add = del = FALSE; break;
  }
  ::CheckDlgButton(m_hWnd, IDC_MDI_CHILD, check ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(box, boxOn);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MDI_ADD), add);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MDI_DELETE), del);
}

void CDlgEditMdi::OnAdd() {
  HTREEITEM item = TreeView_GetSelection(Tree());
  const BOOL child = ::IsDlgButtonChecked(m_hWnd, IDC_MDI_CHILD) == BST_CHECKED;
  switch (KindOf(item)) {
    case kMdiVariable:
    case kMdiForm:
    case kMdiDockBar: AddChildNode(TreeView_GetParent(Tree(), item)); break;
    case kMdiForms:
    case kMdiShortcuts:
    case kMdiFrames:
      if (child)
        AddChildNode(item);
      else
        ::MessageBoxW(m_hWnd, L"Please check Add Child Item", NxdAppTitle(), MB_OK | MB_ICONWARNING);
      break;
    case kMdiShortcut: AddChildNode(child ? item : TreeView_GetParent(Tree(), item)); break;
    default: break;
  }
}

void CDlgEditMdi::AddChildNode(HTREEITEM parent) {
  const int kind = KindOf(parent);
  // Taken from the labels rather than the elements, because an accepted ID reaches the label at
  // once but the element only when its node is stored.
  std::vector<CString> siblings;
  for (HTREEITEM c = TreeView_GetChild(Tree(), parent); c; c = TreeView_GetNextSibling(Tree(), c))
    siblings.push_back(TextOf(c));
  const CString id = NxdMdiEdit::NewId(kind, siblings);
  if (id.IsEmpty()) return;
  Qz_DOMElement* added = NxdMdiEdit::AddChild(ElementOf(parent), kind, id);
  if (!added) return;
  HTREEITEM item = Insert(parent, id, NxdMdiEdit::ChildKind(kind), added);
  TreeView_Expand(Tree(), parent, TVE_EXPAND);
  // Sends OnSelChanging first, so the node left behind is stored, and if that is refused the new
  // node exists but is not selected.
  TreeView_SelectItem(Tree(), item);
}

// True for the kinds that can have children, the groups and a shortcut; -1 for no selection is
// ruled out first.
BOOL CDlgEditMdi::CanAddItem(int kind) {
  return kind >= 0 && kind != kMdiVariable && kind != kMdiInfo && kind != kMdiForm && kind != kMdiDockBar;
}

BOOL CDlgEditMdi::CanDeleteItem(int kind) {
  return kind >= 0 && kind != kMdiInfo && kind != kMdiForms && kind != kMdiShortcuts && kind != kMdiFrames;
}

void CDlgEditMdi::OnTreeRClick(NMHDR*, LRESULT* result) {
  NxdSelectItemAtCursor(Tree());
  // the menu follows as WM_CONTEXTMENU
  *result = 0;
}

void CDlgEditMdi::OnContextMenu(CWnd*, CPoint point) {
  const int kind = KindOf(TreeView_GetSelection(Tree()));
  NxdTrackItemMenu(m_hWnd, point, CanAddItem(kind), CanDeleteItem(kind));
}

// "Add Item": a child of the selected node.
void CDlgEditMdi::OnAddItem() {
  HTREEITEM item = TreeView_GetSelection(Tree());
  if (CanAddItem(KindOf(item))) AddChildNode(item);
}

void CDlgEditMdi::OnDeleteItem() {
  if (CanDeleteItem(KindOf(TreeView_GetSelection(Tree())))) OnDelete();
}

void CDlgEditMdi::OnDelete() {
  HTREEITEM item = TreeView_GetSelection(Tree());
  const int kind = KindOf(item);
  if (kind != kMdiVariable && kind != kMdiForm && kind != kMdiShortcut && kind != kMdiDockBar) return;
  DeleteNode(item);
}

void CDlgEditMdi::DeleteNode(HTREEITEM item) {
  HTREEITEM parent = TreeView_GetParent(Tree(), item);
  if (!parent) return;
  // the node's own element: an ID typed into the grid reaches it only when
  // the node is stored
  NxdMdiEdit::DeleteElement(ElementOf(parent), KindOf(item), ElementOf(item));
  // Read before the node is deleted, while it still has a sibling to ask for.
  HTREEITEM next = TreeView_GetNextSibling(Tree(), item);
  // the removed node is not stored back
  m_current = nullptr;
  m_bFilling = TRUE;
  TreeView_DeleteItem(Tree(), item);
  m_bFilling = FALSE;
  // The tree may already have picked a neighbour while m_bFilling was on. Clearing the selection
  // makes the next call a change, so the grid is filled for that node.
  TreeView_SelectItem(Tree(), nullptr);
  TreeView_SelectItem(Tree(), next ? next : parent);
}

LRESULT CDlgEditMdi::OnGridNotify(WPARAM code, LPARAM lParam) {
  CXTPPropertyGridItem* item = (CXTPPropertyGridItem*)lParam;
  if (code == XTP_PGN_ITEMVALUE_CHANGED && item && !m_bFilling) OnIdChanged(item);
  return 0;
}

// Checks a typed ID and updates only the label; the element follows in StoreNode. The ID must not
// be empty, must pass the name check and must differ from its siblings' labels, ignoring case.
void CDlgEditMdi::OnIdChanged(CXTPPropertyGridItem* item) {
  if (item->IsCategory() || item->GetReadOnly() || item->GetCaption().CompareNoCase(L"ID") != 0 || !m_current) return;
  CString value = item->GetValue();
  value.Trim();
  BOOL ok = !value.IsEmpty() &&
            ValidateNameText(value, m_pProject ? m_pProject->GetCodePage() : 0, L"part of ID",
                             kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte | kNameMessageBox) != 0;
  HTREEITEM parent = TreeView_GetParent(Tree(), m_current);
  for (HTREEITEM c = parent ? TreeView_GetChild(Tree(), parent) : nullptr; ok && c;
       c = TreeView_GetNextSibling(Tree(), c))
    if (c != m_current && TextOf(c).CompareNoCase(value) == 0) ok = FALSE;
  if (!ok) {
    m_bFilling = TRUE;
    // Goes back to the label, which holds the last accepted ID; the element may still have an
    // older one.
    item->SetValue(TextOf(m_current));
    m_bFilling = FALSE;
    return;
  }
  TVITEMW it = {};
  it.mask = TVIF_TEXT;
  it.hItem = m_current;
  it.pszText = const_cast<LPWSTR>((LPCWSTR)value);
  TreeView_SetItem(Tree(), &it);
}

void CDlgEditMdi::OnOK() {
  if (m_bReadOnly) return;
  // The other nodes were stored when the selection left them, so only the current one remains. If
  // it is refused, the dialog stays open with the ID row selected.
  if (m_current && !StoreNode(m_current)) return;
  Qz_XmlDOM* doc = m_pProject ? m_pProject->GetStartXml() : nullptr;
  Qz_DOMElement* connect = doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (connect) {
    // Created before Write changes the document, for the same section that Write is told to
    // replace. A failed save keeps the dialog open.
    NxdKeptSection kept(connect, IsFramesMode() ? L"DockBars" : L"MDIInfo");
    m_edit.Write(doc, IsFramesMode());
    if (!NxdSaveStartXmlKept(m_hWnd, m_pProject, &m_bHeld, &kept)) return;
  }
  EndDialog(IDOK);
}

// Enter in the grid goes to the grid (the selected item's editor) instead
// of pressing OK.
BOOL CDlgEditMdi::PreTranslateMessage(MSG* msg) {
  if (NxdDispatchEnterInGrid(msg, m_grid.get())) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgEditMdi::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

// Reached from OnDestroy and again from the destructor, with m_bHeld passed by address as the
// state both share.
void CDlgEditMdi::ReleaseHold() {
  NxdReleaseStartXml(m_pProject, &m_bHeld);
}
