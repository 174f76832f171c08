/*
 * Edits the application's menu on a copy and puts it back into the Start XML on OK. LoadMenuTree
 * fills m_menu, and each tree item keeps a pointer to its DOM element in lParam. m_current is the
 * item whose values stand in the edits; before the selection moves, an item is added or the menu
 * is saved, ApplyMenuItem carries those values to the element. m_bReady and m_bShowing mute the
 * notifications that the dialog's own changes cause. The Start XML is held from OnInitDialog on,
 * and a refused hold makes the dialog read-only.
 */
#include "CDlgNewMenu.h"

#include <commctrl.h>
#include <qz/QzXml.h>

#include "NxdEditorDialog.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"

namespace {

// The length leaves out the terminator, so "File" gives n = 4 and needs a buffer of 5.
CString TextOf(HWND w) {
  int n = ::GetWindowTextLengthW(w);
  CString text;
  ::GetWindowTextW(w, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNewMenu, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_MENU_TREE, &CDlgNewMenu::OnSelChanged)
  ON_EN_CHANGE(IDC_MENU_TEXT, &CDlgNewMenu::OnTextChange)
  ON_BN_CLICKED(IDC_MENU_ADD, &CDlgNewMenu::OnAdd)
  ON_BN_CLICKED(IDC_MENU_DELETE, &CDlgNewMenu::OnDelete)
  ON_BN_CLICKED(IDC_MENU_SEPARATOR, &CDlgNewMenu::OnSeparatorClicked)
END_MESSAGE_MAP()

CDlgNewMenu::CDlgNewMenu(CWnd* parent, ProjectRecord* project)
    : CXTResizeDialog(IDD, parent),
      m_project(project),
      m_current(nullptr),
      m_bReady(FALSE),
      m_bReadOnly(FALSE),
      m_bHeld(FALSE),
      m_bShowing(FALSE) {}

CDlgNewMenu::~CDlgNewMenu() { ReleaseHold(); }

BOOL CDlgNewMenu::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  LoadMenuTree();
  // Set after the tree is filled, so OnSelChanged ignores selection changes made during loading.
  m_bReady = TRUE;
  UpdateChildButton();
  m_bReadOnly = NxdHoldStartXml(m_project, &m_bHeld);
  if (m_bReadOnly) {
    for (UINT id : {UINT(IDC_MENU_ID), UINT(IDC_MENU_TEXT), UINT(IDC_MENU_URL)})
      ::SendDlgItemMessageW(m_hWnd, id, EM_SETREADONLY, TRUE, 0);
    // UpdateChildButton ran before m_bReadOnly was known, so the Child box is disabled here as
    // well.
    for (UINT id : {UINT(IDC_MENU_CHILD), UINT(IDC_MENU_ENABLE), UINT(IDC_MENU_ADD), UINT(IDC_MENU_DELETE), UINT(IDOK)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  // The tree takes nine tenths of added width and the fields the rest: 100 pixels more widen the
  // tree by 90, and the fields move by 90 and grow by 10.
  const TkAnchor nine(0.9, 0), nineBottom(0.9, 1), right(1, 0);
  SetResize(IDC_MENU_TREE, TkAnchor::TopLeft, nineBottom);
  for (UINT id : {UINT(IDC_MENU_ADD), UINT(IDC_MENU_DELETE), UINT(IDC_MENU_CHILD)}) SetResize(id, nine, nine);
  for (UINT id : {UINT(IDC_MENU_GROUP_ITEMS), UINT(IDC_MENU_ID_LABEL), UINT(IDC_MENU_ID), UINT(IDC_MENU_TEXT_LABEL),
                  UINT(IDC_MENU_TEXT), UINT(IDC_MENU_URL_LABEL), UINT(IDC_MENU_URL), UINT(IDC_MENU_ENABLE)})
    SetResize(id, nine, right);
  SetResize(IDC_MENU_SEPARATOR, right, right);
  SetResize(IDC_MENU_GROUP_FIELDS, nine, TkAnchor::BottomRight);
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"NewMenu");
  return TRUE;
}

void CDlgNewMenu::LoadMenuTree() {
  TreeView_DeleteAllItems(Tree());
  // a copy of the section as the file would read it
  Qz_XmlDOM* doc = m_project ? m_project->GetStartXml() : nullptr;
  // The document is written out as text and parsed again, so editing does not touch the live Start
  // XML before OnOK. The second document ends with this block; nothing kept for later may point
  // into it.
  if (doc) {
    Qz_WString text;
    doc->SaveXML(text, 1);
    Qz_XmlDOM again(m_project->GetCodePage());
    if (again.LoadXML(text)) m_menu.Load(&again);
  }
  InsertItems(m_menu.GetRoot(), TVI_ROOT, TRUE);
}

// Goes down depth first and appends at the end, so the tree keeps the order of the elements. The
// lParam pointer is borrowed: an element must live as long as its tree item.
void CDlgNewMenu::InsertItems(Qz_DOMElement* element, HTREEITEM parent, BOOL topLevel) {
  for (int i = 0; i < NxdMenuTree::ChildCount(element); ++i) {
    Qz_DOMElement* item = NxdMenuTree::ChildAt(element, i);
    CString text = NxdMenuTree::TreeText(item, topLevel);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>((LPCWSTR)text);
    insert.item.lParam = (LPARAM)item;
    HTREEITEM made = TreeView_InsertItem(Tree(), &insert);
    InsertItems(item, made, FALSE);
  }
}

// Gives null for a null item, so callers can pass m_current or a missing parent untested.
Qz_DOMElement* CDlgNewMenu::ElementOf(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMW it = {};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  return TreeView_GetItem(Tree(), &it) ? (Qz_DOMElement*)it.lParam : nullptr;
}

void CDlgNewMenu::UpdateChildButton() {
  BOOL empty = TreeView_GetCount(Tree()) == 0;
  if (empty) ::CheckDlgButton(m_hWnd, IDC_MENU_CHILD, BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MENU_CHILD), !empty && !m_bReadOnly);
}

void CDlgNewMenu::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_bReady) return;
  NMTREEVIEWW* change = (NMTREEVIEWW*)header;
  if (change->itemNew.hItem == m_current) return;
  ShowMenuItem(change->itemNew.hItem);
}

NxdMenuFields CDlgNewMenu::ReadFields() const {
  NxdMenuFields f;
  f.id = TextOf(::GetDlgItem(m_hWnd, IDC_MENU_ID));
  f.text = TextOf(::GetDlgItem(m_hWnd, IDC_MENU_TEXT));
  f.url = TextOf(::GetDlgItem(m_hWnd, IDC_MENU_URL));
  f.enable = ::IsDlgButtonChecked(m_hWnd, IDC_MENU_ENABLE) == BST_CHECKED;
  f.separator = ::IsDlgButtonChecked(m_hWnd, IDC_MENU_SEPARATOR) == BST_CHECKED;
  return f;
}

// Returns 1 when the fields were stored, 0 when there is no current item, in read-only mode or
// when Apply refuses them. After a refusal the ID edit shows the stored Id again, and the caller
// goes on with its step.
int CDlgNewMenu::ApplyMenuItem() {
  Qz_DOMElement* element = ElementOf(m_current);
  if (!element || m_bReadOnly) return 0;
  UINT codePage = m_project ? m_project->GetCodePage() : 0;
  if (m_menu.Apply(element, ReadFields(), codePage, kNameNoSpecial | kNameNoDoubleByte | kNameMessageBox)) return 1;
  ::SetDlgItemTextW(m_hWnd, IDC_MENU_ID, element->GetAttrStr(L"Id").GetString());
  return 0;
}

void CDlgNewMenu::ShowMenuItem(HTREEITEM item) {
  // Must run while m_current is still the old item; otherwise the old fields would be written to
  // the new element. A null item thus stores the fields and leaves nothing current.
  ApplyMenuItem();
  m_current = item;
  Qz_DOMElement* element = ElementOf(item);
  if (!element) return;
  // Setting an edit's text sends EN_CHANGE at once. Without this flag OnTextChange would pass the
  // text on to the tree, and a separator's row would turn blank.
  m_bShowing = TRUE;
  NxdMenuFields f = NxdMenuTree::FieldsOf(element);
  ::CheckDlgButton(m_hWnd, IDC_MENU_CHILD, BST_UNCHECKED);
  for (UINT id : {UINT(IDC_MENU_ID_LABEL), UINT(IDC_MENU_ID), UINT(IDC_MENU_TEXT_LABEL), UINT(IDC_MENU_TEXT),
                  UINT(IDC_MENU_URL_LABEL), UINT(IDC_MENU_URL), UINT(IDC_MENU_ENABLE), UINT(IDC_MENU_CHILD)})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
  ::SetDlgItemTextW(m_hWnd, IDC_MENU_TEXT, f.separator ? L"" : (LPCWSTR)f.text);
  ::SetDlgItemTextW(m_hWnd, IDC_MENU_ID, f.id);
  ::CheckDlgButton(m_hWnd, IDC_MENU_ENABLE, f.enable ? BST_CHECKED : BST_UNCHECKED);
  BOOL hasChildren = NxdMenuTree::ChildCount(element) > 0;
  ::SetDlgItemTextW(m_hWnd, IDC_MENU_URL, f.url);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MENU_URL), !hasChildren);
  ::CheckDlgButton(m_hWnd, IDC_MENU_SEPARATOR, f.separator ? BST_CHECKED : BST_UNCHECKED);
  m_bShowing = FALSE;
  // Runs with m_bShowing off again, so the dashes it sets also reach the tree row through
  // OnTextChange.
  if (f.separator) OnSeparatorClicked();
  // a top-level item cannot be a separator
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MENU_SEPARATOR), TreeView_GetParent(Tree(), item) != nullptr);
  if (m_bReadOnly) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MENU_CHILD), FALSE);
}

// Renames the tree row while the user types; the element itself gets the text later, in
// ApplyMenuItem.
void CDlgNewMenu::OnTextChange() {
  if (m_bShowing || !m_current) return;
  CString text = TextOf(::GetDlgItem(m_hWnd, IDC_MENU_TEXT));
  TVITEMW it = {};
  it.mask = TVIF_TEXT;
  it.hItem = m_current;
  it.pszText = const_cast<LPWSTR>((LPCWSTR)text);
  TreeView_SetItem(Tree(), &it);
}

// Runs on a click and from ShowMenuItem. Clearing the mark enables the fields again but does not
// bring back the texts that setting it replaced.
void CDlgNewMenu::OnSeparatorClicked() {
  BOOL separator = ::IsDlgButtonChecked(m_hWnd, IDC_MENU_SEPARATOR) == BST_CHECKED;
  for (UINT id : {UINT(IDC_MENU_CHILD), UINT(IDC_MENU_ID_LABEL), UINT(IDC_MENU_ID), UINT(IDC_MENU_TEXT_LABEL),
                  UINT(IDC_MENU_TEXT), UINT(IDC_MENU_URL_LABEL), UINT(IDC_MENU_URL), UINT(IDC_MENU_ENABLE)})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), !separator && !m_bReadOnly);
  if (separator) {
    ::SetDlgItemTextW(m_hWnd, IDC_MENU_ID, L"");
    ::SetDlgItemTextW(m_hWnd, IDC_MENU_URL, L"");
    ::SetDlgItemTextW(m_hWnd, IDC_MENU_TEXT, L"--------");
  }
}

void CDlgNewMenu::OnAdd() {
  if (m_bReadOnly) return;
  HWND tree = Tree();
  // With "Open" below "File" current, an unchecked box adds a sibling after "Open" under "File"; a
  // checked one adds a last child of "Open". With nothing current the item goes to the end of the
  // top level.
  BOOL child = ::IsDlgButtonChecked(m_hWnd, IDC_MENU_CHILD) == BST_CHECKED && m_current;
  HTREEITEM parentItem = child ? m_current : (m_current ? TreeView_GetParent(tree, m_current) : nullptr);
  Qz_DOMElement* after = child ? nullptr : ElementOf(m_current);
  ApplyMenuItem();
  Qz_DOMElement* element = m_menu.Add(ElementOf(parentItem), after);
  if (!element) return;
  // Selecting the new item below applies the parent's fields once more, so a URL left in the edit
  // would be written back to the parent.
  if (parentItem && m_current == parentItem) {
    // the parent item has no url of its own any more
    ::SetDlgItemTextW(m_hWnd, IDC_MENU_URL, L"");
  }
  CString text = element->GetAttrStr(L"Text").GetString();
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parentItem ? parentItem : TVI_ROOT;
  insert.hInsertAfter = !child && m_current ? m_current : TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>((LPCWSTR)text);
  insert.item.lParam = (LPARAM)element;
  HTREEITEM made = TreeView_InsertItem(tree, &insert);
  TreeView_SelectItem(tree, made);
  TreeView_EnsureVisible(tree, made);
  UpdateChildButton();
}

void CDlgNewMenu::OnDelete() {
  if (m_bReadOnly || !m_current) return;
  HWND tree = Tree();
  HTREEITEM item = m_current;
  HTREEITEM next = TreeView_GetNextSibling(tree, item);
  HTREEITEM parent = TreeView_GetParent(tree, item);
  Qz_DOMElement* element = ElementOf(item);
  // the fields go to the item first, as on any selection change
  TreeView_SelectItem(tree, next);
  // Moving the selection normally lets OnSelChanged do this. If no notification came, m_current is
  // cleared here, so that no later ApplyMenuItem writes to the removed element.
  if (m_current == item) ShowMenuItem(nullptr);
  m_menu.Remove(element);
  // The next sibling comes first, then the parent, then the first top-level item. If that is the
  // deleted item itself, it was the last one left and nothing gets selected.
  HTREEITEM then = next ? next : parent ? parent : TreeView_GetRoot(tree);
  if (then == item) then = TreeView_GetNextSibling(tree, item);
  m_bReady = FALSE;
  TreeView_DeleteItem(tree, item);
  m_bReady = TRUE;
  m_current = nullptr;
  if (then) TreeView_SelectItem(tree, then);
  // Selecting an item that is already selected sends no notification, as when the next sibling was
  // chosen above. m_current was set to null so that this comparison notices it and fills the
  // fields.
  if (TreeView_GetSelection(tree) != m_current) ShowMenuItem(TreeView_GetSelection(tree));
  UpdateChildButton();
}

void CDlgNewMenu::OnOK() {
  if (m_bReadOnly || !m_project) return;
  // What was typed last is still just in the controls and has to reach the element before Write.
  ApplyMenuItem();
  Qz_XmlDOM* doc = m_project->GetStartXml();
  Qz_DOMElement* connect = doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!connect) {
    ::MessageBoxW(m_hWnd, L"The Start XML has no ConnectGroup: the menu cannot be written.", NxdAppTitle(),
                  MB_OK | MB_ICONSTOP);
    return;
  }
  // the section as it was, should the save fail
  NxdKeptSection kept(connect, L"Menu");
  m_menu.Write(doc);
  // When the save fails the dialog stays open with the edited tree.
  if (!NxdSaveStartXmlKept(m_hWnd, m_project, &m_bHeld, &kept)) return;
  EndDialog(IDOK);
}

void CDlgNewMenu::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

void CDlgNewMenu::ReleaseHold() {
  NxdReleaseStartXml(m_project, &m_bHeld);
}
