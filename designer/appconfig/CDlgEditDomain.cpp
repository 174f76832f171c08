/*
 * Shows a domain as a tree beside a grid of eight rows and, for a project, writes the edits back.
 * OnInitDialog loads the domain, fills the tree and maps its handles to DOM elements in
 * m_elements. A selection change first stores the grid into the element of m_current and then
 * shows the new one, so m_current must name the item the grid displays. Grid edits reach the
 * element only through StoreItem. m_bFilling mutes the handlers while the code itself changes tree
 * or grid. OnOK stores the last item, saves the file and then updates the runtime.
 */
#include "CDlgEditDomain.h"

#include <commctrl.h>
#include <mossglen/Helpers.h>
#include <mossglen/SplitterBar.h>
#include <propgrid/PropertyGrid.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <vector>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdItemMenu.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"

namespace {

// Image indexes for the tree, used for both the normal and the selected image of a node, so they
// must match the order of the list in m_hTreeImages.
enum { kDomainRootKind = 31, kDomainItemKind = 32 };

CString TextOfWindow(HWND w) {
  const int n = ::GetWindowTextLengthW(w);
  CString text;
  ::GetWindowTextW(w, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditDomain, CXTResizeDialog)
ON_NOTIFY(NM_DBLCLK, IDC_DOMAIN_TREE, &CDlgEditDomain::OnTreeDblClk)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_DOMAIN_TREE, &CDlgEditDomain::OnSelChanged)
ON_BN_CLICKED(IDC_DOMAIN_ADD, &CDlgEditDomain::OnAddItem)
ON_BN_CLICKED(IDC_DOMAIN_DELETE, &CDlgEditDomain::OnDeleteItem)
ON_BN_CLICKED(IDC_DOMAIN_FIND_NEXT, &CDlgEditDomain::OnFindNext)
ON_BN_CLICKED(IDC_DOMAIN_FIND_PREVIOUS, &CDlgEditDomain::OnFindPrevious)
ON_BN_CLICKED(IDC_DOMAIN_SHOW_TEXT, &CDlgEditDomain::OnShowText)
ON_WM_DESTROY()
ON_NOTIFY(NM_RCLICK, IDC_DOMAIN_TREE, &CDlgEditDomain::OnTreeRClick)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_EDIT_ADD_ITEM, &CDlgEditDomain::OnAddItem)
ON_COMMAND(ID_EDIT_DELETE_ITEM, &CDlgEditDomain::OnDeleteItem)
ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgEditDomain::OnGridNotify)
ON_MESSAGE(WM_SPLITTER_MOVED, &CDlgEditDomain::OnSplitterMoved)
END_MESSAGE_MAP()

CDlgEditDomain::CDlgEditDomain(CWnd* parent, LPCWSTR startXml, UINT codePage)
    : CXTResizeDialog(IDD, parent), m_strStartXml(startXml ? startXml : L""), m_nCodePage(codePage) {}

CDlgEditDomain::CDlgEditDomain(CWnd* parent, ProjectRecord* project)
    : CXTResizeDialog(IDD, parent),
      m_strStartXml(project ? (LPCWSTR)project->m_strStartXml : L""),
      m_nCodePage(project ? project->GetCodePage() : 0),
      m_pProject(project) {}

CDlgEditDomain::~CDlgEditDomain() { ReleaseHold(); }

// The order matters: the grid must exist before anything is selected, since OnSelChanged ends in
// ShowItemValues, which uses m_grid, and m_bReadOnly must be settled by then because the same
// method reads it.
BOOL CDlgEditDomain::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  NxdSetWindowIcon(this, m_hWindowIcon);
  NxdSetButtonIcon(m_hWnd, IDC_DOMAIN_ADD, m_hAddIcon);
  NxdSetButtonIcon(m_hWnd, IDC_DOMAIN_DELETE, m_hDeleteIcon);
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  if (m_hTreeImages) TreeView_SetImageList(Tree(), m_hTreeImages, TVSIL_NORMAL);
  m_bFilling = TRUE;
  // With a project the domain is found through its open Start XML document, otherwise through the
  // path alone. A negative answer bars adding, deleting and saving as long as the dialog lives.
  m_nLoaded = m_pProject ? m_domain.Load(m_pProject->GetStartXml(), m_strStartXml, m_nCodePage)
                         : m_domain.Load(m_strStartXml, m_nCodePage);
  m_strOpenedPath = m_domain.GetPath();
  m_root = InsertItem(TVI_ROOT, nullptr, kDomainRootKind);
  // A domain file that is not XML leaves the tree empty below the root.
  if (m_nLoaded >= 0) {
    // The root was inserted without an element to get the fixed label "Domain", so InsertItem did
    // not map it. After a failed load ElementOf answers null for it.
    m_elements[m_root] = m_domain.GetRoot();
    FillItems(m_domain.GetRoot(), m_root, 0);
  }
  TreeView_Expand(Tree(), m_root, TVE_EXPAND);
  m_bFilling = FALSE;
  // without a project's Start XML a picker only: nothing of the domain can
  // be changed
  m_bReadOnly = NxdHoldStartXml(m_pProject, &m_bHeld);
  if (m_bReadOnly) {
    m_grid->SetReadOnly(1);
    // In a read-only project Add and Delete still change the domain in memory, but with OK
    // disabled and OnOK returning early none of it is written.
    if (m_pProject) ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    if (!m_pProject)
      for (UINT id : {UINT(IDC_DOMAIN_ADD), UINT(IDC_DOMAIN_DELETE), UINT(IDC_DOMAIN_CHILD)})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    if (m_pProject) NxdMarkCaptionReadOnly(this);
  }
  // a domain that is not XML, or cannot be read, cannot be edited and is
  // never written over
  if (m_nLoaded < 0) {
    for (UINT id : {UINT(IDC_DOMAIN_ADD), UINT(IDC_DOMAIN_DELETE), UINT(IDC_DOMAIN_CHILD)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    CString text;
    text.Format(L"The domain file cannot be read: %s", (LPCWSTR)m_domain.GetPath());
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONWARNING);
  }
  // m_bFilling is off again, so this runs OnSelChanged, which sets m_current and fills the grid
  // for the first time.
  TreeView_SelectItem(Tree(), m_root);
  AnchorPanes();
  for (UINT id : {UINT(IDC_DOMAIN_ADD), UINT(IDC_DOMAIN_DELETE), UINT(IDC_DOMAIN_CHILD), UINT(IDC_DOMAIN_SHOW_TEXT),
                  UINT(IDC_DOMAIN_FIND_TEXT), UINT(IDC_DOMAIN_FIND_FIELD), UINT(IDC_DOMAIN_FIND_NEXT),
                  UINT(IDC_DOMAIN_FIND_PREVIOUS)})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"EditDomain");
  // Find relies on this order: index 0 searches the id attribute, index 1 the text attribute.
  HWND field = ::GetDlgItem(m_hWnd, IDC_DOMAIN_FIND_FIELD);
  ::SendMessageW(field, CB_RESETCONTENT, 0, 0);
  ::SendMessageW(field, CB_ADDSTRING, 0, (LPARAM)L"Id");
  ::SendMessageW(field, CB_ADDSTRING, 0, (LPARAM)L"Text");
  ::SendMessageW(field, CB_SETCURSEL, 0, 0);
  return TRUE;
}

// Puts the grid where a hidden placeholder control sits and makes one row per entry of kRowNames.
// Row i, name i and kind i belong together, so the 8 in the loops must change along with those
// tables and m_rows.
BOOL CDlgEditDomain::CreateGrid() {
  HWND holder = ::GetDlgItem(m_hWnd, IDC_DOMAIN_PLACE);
  if (!holder) return FALSE;
  const RECT place = NxdChildRect(m_hWnd, holder);
  ::ShowWindow(holder, SW_HIDE);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(place, this, IDC_DOMAIN_GRID)) return FALSE;
  m_grid->ShowHelp(FALSE);
  CXTPPropertyGridItem* category = m_grid->AddCategory(CString(L"Domain Info"), 1);
  if (!category) return FALSE;
  for (int i = 0; i < 8; ++i) {
    LPCWSTR name = NxdDomainFile::kRowNames[i];
    switch (NxdDomainFile::kRowKinds[i]) {
      case 2: {
        CXTPPropertyGridItemBool* yesNo = m_grid->AddChildItemBool(category, name, name);
        // -1 is a third state, not set: RowValue turns it into an empty string, so an item without
        // the attribute is not read back as false.
        if (yesNo) yesNo->SetBool(-1);
        m_rows[i] = yesNo;
        break;
      }
      case 15:
        m_rows[i] = m_grid->AddChildItemCombo(category, name, name);
        if (m_rows[i]) {
          m_grid->AddConstraint(m_rows[i], L"string", 0);
          m_grid->AddConstraint(m_rows[i], L"number", 1);
        }
        break;
      default: m_rows[i] = m_grid->AddChildItemString(category, name, name, L""); break;
    }
  }
  m_grid->ExpandAll();
  return NxdCreatePaneSplitter(this, &m_splitter, IDC_DOMAIN_SPLITTER, Tree(), m_grid.get());
}

// Tree and splitter keep their width and follow the dialog's height, while the grid takes all
// added width. Runs again after a splitter move, when the widths have changed.
void CDlgEditDomain::AnchorPanes() {
  SetResize(IDC_DOMAIN_TREE, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_DOMAIN_SPLITTER, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_DOMAIN_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
}

LRESULT CDlgEditDomain::OnSplitterMoved(WPARAM, LPARAM) {
  AnchorPanes();
  if (m_splitter) m_splitter->ResetPanesPos();
  return 0;
}

// Given an element, records it under the new handle in m_elements. That map is the only link from
// a node to its element, as no item data is set in the tree.
HTREEITEM CDlgEditDomain::InsertItem(HTREEITEM parent, Qz_DOMElement* element, int kind) {
  CString text = element ? LabelOf(element) : CString(L"Domain");
  TVINSERTSTRUCTW in{};
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  in.item.pszText = text.GetBuffer();
  in.item.iImage = in.item.iSelectedImage = kind;
  HTREEITEM added = (HTREEITEM)::SendMessageW(Tree(), TVM_INSERTITEMW, 0, (LPARAM)&in);
  text.ReleaseBuffer();
  if (element) m_elements[added] = element;
  return added;
}

void CDlgEditDomain::FillItems(Qz_DOMElement* element, HTREEITEM parent, int depth) {
  for (Qz_DOMElement* item : NxdDomainFile::Items(element)) {
    HTREEITEM added = InsertItem(parent, item, kDomainItemKind);
    FillItems(item, added, depth + 1);
    // A node can only be expanded once it has children, hence after the recursion. With a / b / c
    // nested below the root, a and b show at the start and c stays folded under b.
    if (depth == 0) TreeView_Expand(Tree(), added, TVE_EXPAND);
  }
}

// With the box checked, id qty and text Quantity give "qty(Quantity)"; an item without text gives
// "qty()".
CString CDlgEditDomain::LabelOf(const Qz_DOMElement* element) const {
  CString label = NxdDomainFile::IdOf(element);
  if (m_hWnd && ::IsDlgButtonChecked(m_hWnd, IDC_DOMAIN_SHOW_TEXT) == BST_CHECKED)
    label += L"(" + CString(element->GetAttrStr(L"text").GetString()) + L")";
  return label;
}

// Relabels only what lies below from, so a call with the root leaves its own label "Domain" alone.
void CDlgEditDomain::RelabelItems(HTREEITEM from) {
  for (HTREEITEM c = TreeView_GetChild(Tree(), from); c; c = TreeView_GetNextSibling(Tree(), c)) {
    if (Qz_DOMElement* e = ElementOf(c)) {
      CString label = LabelOf(e);
      TVITEMW it{};
      it.mask = TVIF_TEXT;
      it.hItem = c;
      it.pszText = label.GetBuffer();
      TreeView_SetItem(Tree(), &it);
      label.ReleaseBuffer();
    }
    RelabelItems(c);
  }
}

void CDlgEditDomain::OnShowText() { RelabelItems(m_root); }

Qz_DOMElement* CDlgEditDomain::ElementOf(HTREEITEM item) const {
  auto found = m_elements.find(item);
  return found == m_elements.end() ? nullptr : found->second;
}

CString CDlgEditDomain::RowValue(int row) const {
  CXTPPropertyGridItem* item = m_rows[row];
  if (!item) return CString();
  if (NxdDomainFile::kRowKinds[row] == 2) {
    const int on = static_cast<CXTPPropertyGridItemBool*>(item)->GetBool();
    return on < 0 ? CString() : on ? CString(L"true") : CString(L"false");
  }
  return item->GetValue();
}

// m_bFilling keeps OnGridNotify from taking these SetValue calls for edits. Yes/no rows go back to
// -1 first, since an empty value is not passed on and the last item's state would remain.
void CDlgEditDomain::ShowItemValues() {
  m_bFilling = TRUE;
  Qz_DOMElement* element = ElementOf(m_current);
  for (int i = 0; i < 8; ++i) {
    if (!m_rows[i]) continue;
    const CString value = element ? CString(element->GetAttrStr(NxdDomainFile::kRowNames[i]).GetString()) : CString();
    if (NxdDomainFile::kRowKinds[i] == 2) {
      static_cast<CXTPPropertyGridItemBool*>(m_rows[i])->SetBool(-1);
      if (!value.IsEmpty()) m_rows[i]->SetValue(value);
    } else {
      m_rows[i]->SetValue(value);
    }
  }
  m_grid->SetReadOnly(m_bReadOnly || m_current == m_root || m_nLoaded < 0 ? 1 : 0);
  m_grid->Invalidate();
  m_bFilling = FALSE;
}

// Copies the eight rows into the element of m_current, so it must run while the grid still shows
// that item. Does nothing when the dialog is read-only or no element is mapped.
void CDlgEditDomain::StoreItem() {
  Qz_DOMElement* element = ElementOf(m_current);
  if (!element || m_bReadOnly) return;
  CString values[8];
  for (int i = 0; i < 8; ++i) values[i] = RowValue(i);
  NxdDomainFile::StoreItem(element, values);
  // A changed text reaches the element only here, so a label that includes it is refreshed now;
  // OnGridNotify has already handled a changed id.
  if (::IsDlgButtonChecked(m_hWnd, IDC_DOMAIN_SHOW_TEXT) == BST_CHECKED && m_current != m_root) {
    CString label = LabelOf(element);
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = m_current;
    it.pszText = label.GetBuffer();
    TreeView_SetItem(Tree(), &it);
    label.ReleaseBuffer();
  }
}

void CDlgEditDomain::OnSelChanged(NMHDR* nm, LRESULT* result) {
  *result = 0;
  if (m_bFilling) return;
  HTREEITEM item = ((NMTREEVIEWW*)nm)->itemNew.hItem;
  HWND child = ::GetDlgItem(m_hWnd, IDC_DOMAIN_CHILD);
  // Nothing can be added beside the root, so the child box is checked and then disabled for it.
  if (item == m_root) ::CheckDlgButton(m_hWnd, IDC_DOMAIN_CHILD, BST_CHECKED);
  ::EnableWindow(child, item != m_root && !(m_bReadOnly && !m_pProject) && m_nLoaded >= 0);
  if (item == m_current) return;
  StoreItem();
  m_current = item;
  ShowItemValues();
}

void CDlgEditDomain::OnAddItem() {
  if (!m_current || m_nLoaded < 0 || (m_bReadOnly && !m_pProject)) return;
  if (m_current == m_root) ::CheckDlgButton(m_hWnd, IDC_DOMAIN_CHILD, BST_CHECKED);
  const BOOL child = ::IsDlgButtonChecked(m_hWnd, IDC_DOMAIN_CHILD) == BST_CHECKED;
  // With item a selected, a checked box puts the new item under a, a cleared one under a's parent,
  // as the last of its children.
  HTREEITEM parent = child ? m_current : TreeView_GetParent(Tree(), m_current);
  Qz_DOMElement* added = parent ? NxdDomainFile::AddItem(ElementOf(parent)) : nullptr;
  if (!added) return;
  HTREEITEM item = InsertItem(parent, added, kDomainItemKind);
  TreeView_Expand(Tree(), parent, TVE_EXPAND);
  TreeView_SelectItem(Tree(), item);
  ::InvalidateRect(Tree(), nullptr, TRUE);
  m_bModified = TRUE;
}

void CDlgEditDomain::OnTreeRClick(NMHDR*, LRESULT* result) {
  NxdSelectItemAtCursor(Tree());
  *result = 0;
}

void CDlgEditDomain::OnContextMenu(CWnd*, CPoint point) {
  const BOOL editable = m_nLoaded >= 0 && !(m_bReadOnly && !m_pProject);
  NxdTrackItemMenu(m_hWnd, point, editable && m_current != nullptr,
                   editable && m_current && TreeView_GetParent(Tree(), m_current) != nullptr);
}

// Walks the tree, so it must run before the node is deleted there. An entry left behind would give
// ElementOf and Find a pointer to a removed element.
void CDlgEditDomain::Forget(HTREEITEM item) {
  for (HTREEITEM c = TreeView_GetChild(Tree(), item); c; c = TreeView_GetNextSibling(Tree(), c)) Forget(c);
  m_elements.erase(item);
}

void CDlgEditDomain::OnDeleteItem() {
  if (!m_current || m_current == m_root || m_nLoaded < 0 || (m_bReadOnly && !m_pProject)) return;
  HTREEITEM item = m_current;
  HTREEITEM parent = TreeView_GetParent(Tree(), item);
  HTREEITEM next = TreeView_GetNextSibling(Tree(), item);
  // Takes the id from the element, not from the label, which may carry the text as well. If the
  // removal fails, tree and map stay as they were.
  if (!NxdDomainFile::DeleteItem(ElementOf(parent), NxdDomainFile::IdOf(ElementOf(item)))) return;
  // the removed item is not stored
  Forget(item);
  m_current = nullptr;
  m_bFilling = TRUE;
  TreeView_DeleteItem(Tree(), item);
  m_bFilling = FALSE;
  // The tree may have moved its selection by itself while m_bFilling was on. Clearing it first
  // makes the next selection a real change, so OnSelChanged runs and fills the grid.
  TreeView_SelectItem(Tree(), nullptr);
  TreeView_SelectItem(Tree(), next ? next : parent);
  m_bModified = TRUE;
}

LRESULT CDlgEditDomain::OnGridNotify(WPARAM code, LPARAM lParam) {
  CXTPPropertyGridItem* item = (CXTPPropertyGridItem*)lParam;
  if (code != XTP_PGN_ITEMVALUE_CHANGED || !item || m_bFilling || item->IsCategory() || item->GetReadOnly()) return 0;
  Qz_DOMElement* element = ElementOf(m_current);
  if (!element) return 0;
  const CString caption = item->GetCaption();
  CString value = item->GetValue();
  // Finds the row's index so that RowValue can give true, false or empty for a yes/no row instead
  // of the item's own text.
  int row = 0;
  while (row < 8 && m_rows[row] != item) ++row;
  if (row < 8) value = RowValue(row);
  if (caption.CompareNoCase(L"id") == 0) {
    // An id must not be empty, must pass the name check and must differ from those of its
    // siblings, itself left out. Otherwise the stored id is put back and m_bModified stays as it
    // is.
    Qz_DOMElement* parent = ElementOf(TreeView_GetParent(Tree(), m_current));
    const BOOL ok = !value.IsEmpty() &&
                    ValidateNameText(value, m_nCodePage, L"part of ID",
                                     kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte | kNameMessageBox) &&
                    !NxdDomainFile::HasChildId(parent, value, element);
    if (!ok) {
      m_bFilling = TRUE;
      item->SetValue(NxdDomainFile::IdOf(element));
      m_bFilling = FALSE;
      return 0;
    }
    // Built from the typed value because LabelOf would read the old id, which the element keeps
    // until StoreItem runs.
    CString label = value;
    if (::IsDlgButtonChecked(m_hWnd, IDC_DOMAIN_SHOW_TEXT) == BST_CHECKED)
      label += L"(" + CString(element->GetAttrStr(L"text").GetString()) + L")";
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = m_current;
    it.pszText = label.GetBuffer();
    TreeView_SetItem(Tree(), &it);
    label.ReleaseBuffer();
  }
  // Captions are the attribute names, so the caption finds the stored value. Typing the old value
  // back does not clear the flag.
  if (value.Compare(element->GetAttrStr(caption).GetString()) != 0) m_bModified = TRUE;
  return 0;
}

// Searches the elements from the current item on, so a value still only in the grid is not seen. A
// hit is traced back to its node through m_elements, and selecting it stores the item being left.
void CDlgEditDomain::Find(BOOL next) {
  const CString text = TextOfWindow(::GetDlgItem(m_hWnd, IDC_DOMAIN_FIND_TEXT));
  if (text.IsEmpty()) return;
  const int field = (int)::SendDlgItemMessageW(m_hWnd, IDC_DOMAIN_FIND_FIELD, CB_GETCURSEL, 0, 0);
  if (field != 0 && field != 1) return;
  if (NxdDomainFile::Items(m_domain.GetRoot()).empty() || m_nLoaded < 0) {
    ::MessageBoxW(m_hWnd, L"no item.", L"Info", MB_OK | MB_ICONWARNING);
    return;
  }
  Qz_DOMElement* start = ElementOf(m_current);
  Qz_DOMElement* found = NxdDomainFile::Find(m_domain.GetRoot(), start, field == 0 ? L"id" : L"text", text, next);
  for (const auto& entry : m_elements)
    if (found && entry.second == found) {
      TreeView_SelectItem(Tree(), entry.first);
      ::SetFocus(Tree());
      return;
    }
  ::MessageBoxW(m_hWnd, L"not found.", L"Info", MB_OK | MB_ICONWARNING);
}

void CDlgEditDomain::OnFindNext() { Find(TRUE); }
void CDlgEditDomain::OnFindPrevious() { Find(FALSE); }

// An empty path leaves m_strPicked untouched, which is why OnOK empties it before calling this.
BOOL CDlgEditDomain::TakeSelectedPath() {
  CString path = NxdDomainFile::PathOf(ElementOf(TreeView_GetSelection(Tree())));
  if (path.IsEmpty()) return FALSE;
  m_strPicked = path;
  return TRUE;
}

void CDlgEditDomain::OnTreeDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  if (m_bPicker && TakeSelectedPath()) EndDialog(IDOK);
}

BOOL CDlgEditDomain::SaveChanges() {
  CString path = m_domain.GetPath();
  if (path.IsEmpty()) {
    // Keeps the trailing backslash: "C:\app\start.xml" has its last one at index 6, so Left(7)
    // gives "C:\app\". Without a backslash the folder is empty.
    CString folder = m_strStartXml.Left(m_strStartXml.ReverseFind(L'\\') + 1);
    Qz_WString chosen(folder + L"Domain");
    if (!GetFilePath(L"Domain xml", L"Domain (*.xml)\0*.xml\0All Files (*.*)\0*.*\0\0", folder, chosen, 0, 0))
      return FALSE;
    path = chosen.GetString();
    // Only the part after the last backslash is tested, so a dot in a folder name does not count:
    // "Domain" becomes "Domain.xml", "Domain.v2" stays.
    if (path.Mid(path.ReverseFind(L'\\') + 1).Find(L'.') < 0) path += L".xml";
    // A newly named file has to be written even if no item was changed.
    m_bModified = TRUE;
  }
  if (m_bModified && !m_domain.Save(path, m_nCodePage)) {
    CString text;
    text.Format(L"The domain file cannot be written: %s", (LPCWSTR)path);
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // The Start XML is touched only when the domain now lives in another file; case is ignored, as
  // in Windows paths.
  if (path.CompareNoCase(m_strOpenedPath) != 0) {
    Qz_XmlDOM* doc = m_pProject->GetStartXml();
    Qz_DOMElement* connect = doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
    if (connect) {
      // Created before WriteDomainInfo changes the document and then handed to the save; keep this
      // order.
      NxdKeptSection kept(connect, L"Domaininfo");
      NxdDomainFile::WriteDomainInfo(doc, path);
      if (!NxdSaveStartXmlKept(m_hWnd, m_pProject, &m_bHeld, &kept)) return FALSE;
      // the next OK knows the file as the project's
      m_strOpenedPath = path;
    }
  }
  return TRUE;
}

// Without a project it only picks. With one, it stores the item still shown in the grid, which no
// selection change has stored yet, and a failed or cancelled save leaves the dialog open.
void CDlgEditDomain::OnOK() {
  if (!m_pProject) {
    m_strPicked.Empty();
    if (m_bPicker) TakeSelectedPath();
    EndDialog(IDOK);
    return;
  }
  if (m_bReadOnly) return;
  StoreItem();
  // a domain file that is not XML is left as it is, and the runtime keeps
  // the domain it has
  if (m_nLoaded >= 0) {
    // The runtime gets the domain only after the save went through, and gets it even when nothing
    // was modified.
    if (!SaveChanges()) return;
    if (Qz_PlatformGlobal* global = m_pProject->m_pGlobal)
      global->GetExprDomain()->LoadXMLData(m_strStartXml, *m_domain.GetDocument());
  }
  m_strPicked.Empty();
  if (m_bPicker) TakeSelectedPath();
  if (m_bModified)
    ::MessageBoxW(m_hWnd,
                  L"If you want to reflect change matter perfectly, \nPlease close and re-open form to apply changes.",
                  L"Warning", MB_OK | MB_ICONWARNING);
  EndDialog(IDOK);
}

// Enter in the grid goes to the grid (the selected item's editor) instead
// of pressing OK.
BOOL CDlgEditDomain::PreTranslateMessage(MSG* msg) {
  if (NxdDispatchEnterInGrid(msg, m_grid.get())) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgEditDomain::OnDestroy() {
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

// Called from OnDestroy and again from the destructor; m_bHeld goes in by address and is the state
// the two calls share.
void CDlgEditDomain::ReleaseHold() {
  NxdReleaseStartXml(m_pProject, &m_bHeld);
}
