/*
 * Runs the designer's trees: items carry a heap record with kind, value and project object, and
 * the walks, searches and drag rules read these records. Model and frame are process-wide pointers
 * shared by the trees. A branch is deleted in two steps, first the objects through the model, then
 * the items, whose delete notices free the records. User actions reach the owner window as posted
 * messages. A drag travels as text naming process, view and item; the receiving tree resolves it
 * against the map of live views and hands an accepted drop to the frame.
 */
#include "NxdTreeView.h"

#include "NxdMultiTree.h"

namespace {

// Neither pointer is owned here and either may be null; the code tests them before each use.
INxdTreeModel* g_model = nullptr;
INxdTreeFrame* g_frame = nullptr;

// The live tree views of this process by their drag id.
std::map<DWORD, CNxdTreeView*>& LiveViews() {
  // Built at the first call, so it exists for a view constructed at any time.
  static std::map<DWORD, CNxdTreeView*> views;
  return views;
}
// Ids count up and are not given back, so a drag text of a destroyed view does not name a later
// one.
DWORD g_nextDragId = 1;

const UINT_PTR kScrollTimer = 1;
// Height in pixels of the strips at the top and bottom edge where a drag scrolls the tree.
const int kScrollMargin = 10;

bool KindOwnsObject(int kind, int treeType) {
  switch (kind) {
    case kTreeKindGroup:
    case kTreeKindDataGroup:
    case kTreeKindForm:
    case kTreeKindForm2:
    case kTreeKindScript:
    case kTreeKindFile:
    case kTreeKindDataObject:
    case kTreeKindServiceObject:
      return true;
    // A dataset goes with its item only in the data tree; elsewhere the item merely refers to it.
    case kTreeKindDataset:
      return treeType == kTreeData;
    default:
      return false;
  }
}

bool IsDraggableKind(int kind) {
  switch (kind) {
    case kTreeKindForm:
    case kTreeKindForm2:
    case kTreeKindDataset:
    case kTreeKindScript:
    case kTreeKindVariable:
    case kTreeKindColumn:
    case kTreeKindWebService:
    case kTreeKindWebMethod:
      return true;
    default:
      return false;
  }
}

bool IsFormKind(int kind) { return kind == kTreeKindForm || kind == kTreeKindForm2; }

// Appends the number with zeros in front to width digits.
void AppendDigits(CString& text, ULONGLONG value, int width) {
  // The digits come out lowest first and are appended backwards: 42 in width 5 collects 2 and 4,
  // then writes three zeros and "42". The largest 64-bit number has 20 digits, so 24 places are
  // enough. A number longer than width is written whole.
  wchar_t digits[24];
  int n = 0;
  do {
    digits[n++] = (wchar_t)(L'0' + value % 10);
    value /= 10;
  } while (value && n < 24);
  for (int i = n; i < width; i++) text += L'0';
  while (n) text += digits[--n];
}

// Takes exactly width digits and needs no end mark after them; a sign or a blank fails. On failure
// value may hold the digits read so far.
bool ReadDigits(LPCWSTR text, int width, ULONGLONG& value) {
  value = 0;
  for (int i = 0; i < width; i++) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    ULONGLONG next = value * 10 + (ULONGLONG)(text[i] - L'0');
    if (next < value) return false;
    value = next;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drag text

CString TreeItemDragText::Format() const {
  // The widths are fixed so that Parse can cut by position: 10 + 10 + 20 + 2 makes 42 characters.
  // Ten digits hold any DWORD and twenty any 64-bit handle.
  CString text;
  AppendDigits(text, processId, 10);
  AppendDigits(text, viewId, 10);
  AppendDigits(text, item, 20);
  // An item without a record has kind -1 and is written as 00; ResolveDragText then refuses it,
  // because the kinds differ.
  AppendDigits(text, (ULONGLONG)(kind < 0 ? 0 : kind % 100), 2);
  return text;
}

int TreeItemDragText::Parse(LPCWSTR text) {
  if (!text || (int)wcslen(text) != kLength) return 0;
  // Read into locals first, so a text that fails leaves the members as they were.
  ULONGLONG pid, view, handle, k;
  if (!ReadDigits(text, 10, pid) || !ReadDigits(text + 10, 10, view) || !ReadDigits(text + 20, 20, handle) ||
      !ReadDigits(text + 40, 2, k))
    return 0;
  // Ten digits reach 9999999999, more than a DWORD holds; such a number is refused instead of
  // being cut to another id.
  if (pid > 0xFFFFFFFFull || view > 0xFFFFFFFFull) return 0;
  processId = (DWORD)pid;
  viewId = (DWORD)view;
  item = handle;
  kind = (int)k;
  return 1;
}

// ---------------------------------------------------------------------------
// The view

IMPLEMENT_DYNCREATE(CNxdTreeView, CXTTreeView)

BEGIN_MESSAGE_MAP(CNxdTreeView, CXTTreeView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_NOTIFY_REFLECT(NM_DBLCLK, &CNxdTreeView::OnDblClk)
  ON_NOTIFY_REFLECT(NM_RCLICK, &CNxdTreeView::OnRClick)
  ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, &CNxdTreeView::OnSelChanged)
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDW, &CNxdTreeView::OnItemExpanded)
  ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, &CNxdTreeView::OnBeginDrag)
  ON_NOTIFY_REFLECT(TVN_DELETEITEMW, &CNxdTreeView::OnDeleteItem)
  ON_MESSAGE(WM_NXDTREE_BEGINDRAG, &CNxdTreeView::OnStartDrag)
END_MESSAGE_MAP()

CNxdTreeView::CNxdTreeView() {
  m_dragId = g_nextDragId++;
  // The view can be found from here on, before it has a window, which is why ResolveDragText also
  // tests m_hWnd.
  LiveViews()[m_dragId] = this;
}

CNxdTreeView::~CNxdTreeView() { LiveViews().erase(m_dragId); }

void CNxdTreeView::SetModel(INxdTreeModel* model) { g_model = model; }
void CNxdTreeView::SetFrame(INxdTreeFrame* frame) { g_frame = frame; }
INxdTreeModel* CNxdTreeView::Model() { return g_model; }
INxdTreeFrame* CNxdTreeView::Frame() { return g_frame; }

CLIPFORMAT CNxdTreeView::DragFormat() {
  // Windows gives the same number for the same name in every process of the session, so
  // registering once per process is enough.
  static CLIPFORMAT format = (CLIPFORMAT)::RegisterClipboardFormatW(L"_Nxd_Copy_Clip_Comp_");
  return format;
}

CNxdTreeView* CNxdTreeView::FromDragId(DWORD id) {
  auto it = LiveViews().find(id);
  return it == LiveViews().end() ? nullptr : it->second;
}

BOOL CNxdTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CXTTreeView::PreCreateWindow(cs)) return FALSE;
  // Replaces the style the base class prepared instead of adding to it. TVS_DISABLEDRAGDROP must
  // stay out, or the control sends no begin-drag notice. TVS_SHOWSELALWAYS keeps the selection
  // visible without the focus.
  cs.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
             TVS_TRACKSELECT;
  return TRUE;
}

int CNxdTreeView::OnCreate(LPCREATESTRUCT cs) {
  if (CXTTreeView::OnCreate(cs) == -1) return -1;
  int trailing = 0;
  CImageList* images = g_frame ? g_frame->TreeImageList(&trailing) : nullptr;
  if (images && images->GetSafeHandle()) {
    GetTreeCtrl().SetImageList(images, TVSIL_NORMAL);
    GetTreeCtrl().SetImageList(images, TVSIL_STATE);
    // The frame reports how many images at the end of the list form a group of their own; 60
    // images with 4 trailing give the base 56.
    m_componentImageBase = images->GetImageCount() - trailing;
  }
  RegisterDropTarget();
  return 0;
}

void CNxdTreeView::OnInitialUpdate() {
  CXTTreeView::OnInitialUpdate();
  RegisterDropTarget();
}

// Called on creation and again on the initial update. The flag makes the second call do nothing
// after a success and try again after a failure.
void CNxdTreeView::RegisterDropTarget() {
  if (!m_dropRegistered) m_dropRegistered = m_dropTarget.Register(this);
}

// The records go with the window; the objects stay with whoever holds them.
void CNxdTreeView::OnDestroy() {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM it = GetRootItem(); it; it = GetNextItemInOrder(it, FALSE)) {
    delete GetItemRecord(it);
    // The control still sends a delete notice for each item when its window ends. With the data at
    // 0, OnDeleteItem deletes a null pointer and not the same record twice.
    tree.SetItemData(it, 0);
  }
  CXTTreeView::OnDestroy();
}

// ---------------------------------------------------------------------------
// Items

HTREEITEM CNxdTreeView::InsertItem(LPCWSTR text, int image, int value, HTREEITEM parent, HTREEITEM after,
                                   void* object, TreeItemData** made) {
  TreeItemData* record = new TreeItemData;
  record->object = object;
  record->image = image;
  record->value = value;
  // The image number doubles as the kind, except that 53, 54 and 55 all become groups.
  record->kind = (image >= 53 && image <= 55) ? kTreeKindGroup : image;
  // The type comes from the nearest group at or above the parent, as the new item is not in the
  // tree yet.
  if (record->kind == kTreeKindScript && GetGroupTypeOf(parent).CompareNoCase(L"file") == 0)
    record->kind = kTreeKindFile;
  // The record goes in with the item: each message naming an item makes the
  // tree control look for it among all its items.
  ++m_changes;
  HTREEITEM item = GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, image, image,
                                            0, 0, (LPARAM)record, parent ? parent : TVI_ROOT, after ? after : TVI_LAST);
  // No delete notice will come for an item that was not made, so the record is freed here.
  if (!item) {
    delete record;
    return nullptr;
  }
  if (image == kTreeKindProject) SetItemBold(item, TRUE);
  // The caller may fill in the record but does not own it; it dies with the item.
  if (made) *made = record;
  return item;
}

HTREEITEM CNxdTreeView::InsertTextItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent,
                                       HTREEITEM after) {
  // These items get no record, so GetItemKind and GetItemValue answer -1 for them and
  // GetItemObject null.
  ++m_changes;
  return GetTreeCtrl().InsertItem(text, image, selectedImage, parent ? parent : TVI_ROOT, after ? after : TVI_LAST);
}

TreeItemData* CNxdTreeView::GetItemRecord(HTREEITEM item) const {
  // Without a window there is no control to ask, so the answer is the same as for an item without
  // a record.
  if (!item || !m_hWnd) return nullptr;
  return reinterpret_cast<TreeItemData*>(GetTreeCtrl().GetItemData(item));
}

int CNxdTreeView::GetItemKind(HTREEITEM item) const {
  TreeItemData* record = GetItemRecord(item);
  return record ? record->kind : -1;
}

void* CNxdTreeView::GetItemObject(HTREEITEM item) const {
  TreeItemData* record = GetItemRecord(item);
  return record ? record->object : nullptr;
}

int CNxdTreeView::GetItemValue(HTREEITEM item) const {
  TreeItemData* record = GetItemRecord(item);
  return record ? record->value : -1;
}

CString CNxdTreeView::GetItemText(HTREEITEM item) const {
  if (!item) return CString();
  return GetTreeCtrl().GetItemText(item);
}

BOOL CNxdTreeView::SetItemTextOnly(HTREEITEM item, LPCWSTR text) {
  ++m_changes;
  return item ? GetTreeCtrl().SetItemText(item, text) : FALSE;
}

BOOL CNxdTreeView::SetItemTextIfAny(HTREEITEM item, LPCWSTR text) {
  if (!item || !text || !*text) return FALSE;
  ++m_changes;
  return GetTreeCtrl().SetItemText(item, text);
}

BOOL CNxdTreeView::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  // Raised before the outcome is known, so a null item or a refusal counts as well; SetItemObject
  // counts only once it has found a record.
  ++m_changes;
  if (!item || !GetTreeCtrl().SetItemImage(item, image, selectedImage)) return FALSE;
  // Only the image follows. The kind was set at insertion and stays, even though it was derived
  // from the image then.
  if (TreeItemData* record = GetItemRecord(item)) record->image = image;
  return TRUE;
}

BOOL CNxdTreeView::SetItemObject(HTREEITEM item, void* object) {
  TreeItemData* record = GetItemRecord(item);
  if (!record) return FALSE;
  ++m_changes;
  // The former object is not freed here; whoever replaces it has to see to that.
  record->object = object;
  return TRUE;
}

BOOL CNxdTreeView::SetItemStateBits(HTREEITEM item, UINT bits, UINT mask) {
  return item ? GetTreeCtrl().SetItemState(item, bits, mask) : FALSE;
}

UINT CNxdTreeView::GetItemStateBits(HTREEITEM item, UINT mask) const {
  return item ? GetTreeCtrl().GetItemState(item, mask) : 0;
}

HTREEITEM CNxdTreeView::GetRootItem() const { return GetTreeCtrl().GetRootItem(); }
HTREEITEM CNxdTreeView::GetParentItem(HTREEITEM item) const {
  return item ? GetTreeCtrl().GetParentItem(item) : nullptr;
}
HTREEITEM CNxdTreeView::GetChildItem(HTREEITEM item) const {
  // The control expects null, not TVI_ROOT, when asked for the first top-level item.
  return GetTreeCtrl().GetChildItem(item == TVI_ROOT ? nullptr : item);
}
HTREEITEM CNxdTreeView::GetSelectedItem() const { return GetTreeCtrl().GetSelectedItem(); }
HTREEITEM CNxdTreeView::GetSiblingItem(HTREEITEM item, BOOL previous) const {
  if (!item) return nullptr;
  return previous ? GetTreeCtrl().GetPrevSiblingItem(item) : GetTreeCtrl().GetNextSiblingItem(item);
}
BOOL CNxdTreeView::EnsureVisible(HTREEITEM item) { return item ? GetTreeCtrl().EnsureVisible(item) : FALSE; }

BOOL CNxdTreeView::IsItemOfTree(HTREEITEM item) const {
  if (!item || !m_hWnd) return FALSE;
  // The handle may come from a drag text and be long dead, so it is only compared and not passed
  // to the control, which would follow it as a pointer. The price is a walk over the whole tree.
  for (HTREEITEM it = GetRootItem(); it; it = GetNextItemInOrder(it, FALSE))
    if (it == item) return TRUE;
  return FALSE;
}

// ---------------------------------------------------------------------------
// Walks and searches

HTREEITEM CNxdTreeView::GetLastDescendant(HTREEITEM item) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  // Null stands for the invisible root, so the walk then covers the whole tree and gives null when
  // it is empty.
  HTREEITEM last = (item == TVI_ROOT || !item) ? nullptr : item;
  HTREEITEM child = tree.GetChildItem(last);
  // Goes to the last sibling of a level and then down: in A with children B and C, where C holds
  // D, it passes C and ends at D.
  while (child) {
    HTREEITEM next = child;
    while (HTREEITEM sibling = tree.GetNextSiblingItem(next)) next = sibling;
    last = next;
    child = tree.GetChildItem(last);
  }
  return last;
}

HTREEITEM CNxdTreeView::GetNextItemInOrder(HTREEITEM item, BOOL wrap) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  // Null starts a walk, and without wrap null also ends it, which gives the loops here their form.
  // With wrap a tree that has items does not answer null, so such a caller needs an end of its
  // own.
  if (!item) return tree.GetRootItem();
  if (HTREEITEM child = tree.GetChildItem(item)) return child;
  // With no child, the next item is the next sibling of this item or of its nearest ancestor that
  // has one. For A with children B and C, followed by D, the order is A, B, C, D, collapsed or
  // not.
  for (HTREEITEM it = item; it; it = tree.GetParentItem(it))
    if (HTREEITEM next = tree.GetNextSiblingItem(it)) return next;
  return wrap ? tree.GetRootItem() : nullptr;
}

HTREEITEM CNxdTreeView::GetPrevItemInOrder(HTREEITEM item, BOOL wrap) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  if (!item) return GetLastDescendant(TVI_ROOT);
  // The exact reverse of GetNextItemInOrder: what stands before an item is the deepest last item
  // under its previous sibling, or else its parent.
  if (HTREEITEM prev = tree.GetPrevSiblingItem(item)) return GetLastDescendant(prev);
  if (HTREEITEM parent = tree.GetParentItem(item)) return parent;
  return wrap ? GetLastDescendant(TVI_ROOT) : nullptr;
}

BOOL CNxdTreeView::MatchesItem(HTREEITEM item, int kind, LPCWSTR name, BOOL partial) const {
  if (GetItemKind(item) != kind) return FALSE;
  // Without a name the kind alone decides.
  if (!name) return TRUE;
  CString text = GetItemText(item);
  if (IsFormKind(kind)) {
    // Only the part of a form's text before the first blank is compared, so "Order (new)" matches
    // "Order". A text starting with a blank is kept whole.
    int blank = text.Find(L' ');
    if (blank > 0) text = text.Left(blank);
  }
  if (!partial) return text.CompareNoCase(name) == 0;
  // CString::Find respects case, so both sides are lowered in copies.
  CString lowerText = text, lowerName = name;
  lowerText.MakeLower();
  lowerName.MakeLower();
  return lowerText.Find(lowerName) >= 0;
}

HTREEITEM CNxdTreeView::FindInLevel(HTREEITEM first, int kind, LPCWSTR name, BOOL partial) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM it = first; it; it = tree.GetNextSiblingItem(it)) {
    if (MatchesItem(it, kind, name, partial)) return it;
    // Depth first: an item's whole branch is searched before its next sibling. A partial match
    // counts only on the level the search starts with; below it the full name is needed.
    if (HTREEITEM found = FindInLevel(tree.GetChildItem(it), kind, name, FALSE)) return found;
  }
  return nullptr;
}

HTREEITEM CNxdTreeView::FindItem(HTREEITEM start, int kind, LPCWSTR name, BOOL partial) const {
  if (!m_hWnd) return nullptr;
  // A search from the root tests the top-level items first. From a given item, that item is tested
  // before its children, and partial holds for it and for them.
  if (!start || start == TVI_ROOT) return FindInLevel(GetRootItem(), kind, name, partial);
  if (MatchesItem(start, kind, name, partial)) return start;
  return FindInLevel(GetTreeCtrl().GetChildItem(start), kind, name, partial);
}

HTREEITEM CNxdTreeView::FindAncestorOfKind(HTREEITEM item, int kind) const {
  // The item itself counts, so a group passed to GetGroupTypeOf answers with its own type.
  for (HTREEITEM it = item; it; it = GetTreeCtrl().GetParentItem(it))
    if (GetItemKind(it) == kind) return it;
  return nullptr;
}

HTREEITEM CNxdTreeView::FindItemByKindAndValue(int kind, int value) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
    if (GetItemKind(root) == kind && GetItemValue(root) == value) return root;
    if (HTREEITEM found = FindItem(root, kind, nullptr, FALSE)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Changes

void CNxdTreeView::FreeBranchObjects(HTREEITEM item) {
  CTreeCtrl& tree = GetTreeCtrl();
  // Children first, so a parent's object is still there while those below it are freed.
  for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) FreeBranchObjects(child);
  TreeItemData* record = GetItemRecord(item);
  // Kinds this tree does not own keep their objects, and without a model nothing is freed.
  if (!record || !record->object || !g_model || !KindOwnsObject(record->kind, m_treeType)) return;
  // The record no longer names it (the record goes with the item).
  void* object = record->object;
  ++m_changes;
  // Cleared before the call, so code that looks at the item while the object is being freed finds
  // none.
  record->object = nullptr;
  g_model->FreeItemObject(record->kind, object);
}

void CNxdTreeView::DeleteItemTree(HTREEITEM item) {
  if (!item || !m_hWnd) return;
  // The objects first, each item's after its children's; then the whole
  // branch in one deletion, whose notices give back the records. (Item by
  // item, every message naming an item makes the control look for it among
  // all its items.)
  FreeBranchObjects(item);
  ++m_changes;
  GetTreeCtrl().DeleteItem(item);
}

void CNxdTreeView::DeleteAllItems() {
  // The first root is fetched anew each round, since a deleted item cannot be asked for its
  // sibling. DeleteChildItems works the same way.
  if (!m_hWnd) return;
  while (HTREEITEM root = GetRootItem()) DeleteItemTree(root);
}

void CNxdTreeView::DeleteChildItems(HTREEITEM item) {
  if (!item || !m_hWnd) return;
  while (HTREEITEM child = GetTreeCtrl().GetChildItem(item)) DeleteItemTree(child);
}

// A deleted item gives back its record. The objects of the kinds the tree
// owns were freed before (DeleteItemTree); one the control deletes on its
// own (its window ends) stays with whoever holds it.
void CNxdTreeView::OnDeleteItem(NMHDR* nm, LRESULT* result) {
  NMTREEVIEWW* tv = reinterpret_cast<NMTREEVIEWW*>(nm);
  ++m_changes;
  // The notice carries the item's data in itemOld. It is null for items from InsertTextItem and
  // after OnDestroy, and deleting null does nothing.
  delete reinterpret_cast<TreeItemData*>(tv->itemOld.lParam);
  *result = 0;
}

BOOL CNxdTreeView::ExpandItem(HTREEITEM item, BOOL expand) {
  return item ? GetTreeCtrl().Expand(item, expand ? TVE_EXPAND : TVE_COLLAPSE) : FALSE;
}

void CNxdTreeView::ExpandSubtree(HTREEITEM item, BOOL expand) {
  if (!item) return;
  // The result is ignored, since items without children have nothing to expand and must not stop
  // the walk.
  ExpandItem(item, expand);
  for (HTREEITEM child = GetTreeCtrl().GetChildItem(item); child; child = GetTreeCtrl().GetNextSiblingItem(child))
    ExpandSubtree(child, expand);
}

BOOL CNxdTreeView::SortChildren(HTREEITEM item) {
  ++m_changes;
  return GetTreeCtrl().SortChildren(item);
}

void CNxdTreeView::SelectSingleItem(HTREEITEM item, BOOL makeCaret, BOOL clearAll) {
  CTreeCtrl& tree = GetTreeCtrl();
  // Several items may carry the selected state, also inside collapsed parents, so the whole tree
  // is walked; moving the caret alone would clear only the old one.
  if (clearAll)
    for (HTREEITEM it = GetRootItem(); it; it = GetNextItemInOrder(it, FALSE)) tree.SetItemState(it, 0, TVIS_SELECTED);
  if (!item) return;
  // Moving the caret brings the control's selection notice, and through OnSelChanged a message to
  // the owner.
  if (makeCaret) tree.SelectItem(item);
  else tree.SetItemState(item, 0, TVIS_SELECTED);
}

// ---------------------------------------------------------------------------
// Reports to the owner

void CNxdTreeView::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted and not sent, so the owner acts after the tree's handler has returned and may then
  // change or delete items. An item handle in the message can be out of date by the time it is
  // read.
  if (m_owner && ::IsWindow(m_owner)) ::PostMessageW(m_owner, message, wParam, lParam);
}

// Enter on the caret item activates it; the key goes no further.
void CNxdTreeView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key != VK_RETURN) {
    CXTTreeView::OnKeyDown(key, repeat, flags);
    return;
  }
  if (HTREEITEM caret = GetSelectedItem())
    PostToOwner(WM_NXDTREE_ACTIVATE, MAKEWPARAM(m_treeType, GetItemKind(caret)), (LPARAM)caret);
}

BOOL CNxdTreeView::IsOnItemPart(HTREEITEM item, CPoint client) const {
  UINT flags = 0;
  HTREEITEM hit = GetTreeCtrl().HitTest(client, &flags);
  // TVHT_ONITEM covers the icon, the label and the state image; the expand button, the lines and
  // the space beside the text do not count.
  return item && hit == item && (flags & TVHT_ONITEM);
}

HTREEITEM CNxdTreeView::ItemAtOnPart(CPoint client) const {
  UINT flags = 0;
  HTREEITEM hit = GetTreeCtrl().HitTest(client, &flags);
  return (flags & TVHT_ONITEM) ? hit : nullptr;
}

void CNxdTreeView::OnDblClk(NMHDR*, LRESULT* result) {
  // The notice carries no position, so the cursor is read instead. With a caret item the result is
  // 1, which keeps the control from expanding or collapsing on the double click, even when the
  // click was beside the item.
  HTREEITEM caret = GetSelectedItem();
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  if (IsOnItemPart(caret, p))
    PostToOwner(WM_NXDTREE_ACTIVATE, MAKEWPARAM(m_treeType, GetItemKind(caret)), (LPARAM)caret);
  *result = caret ? 1 : 0;
}

void CNxdTreeView::OnRClick(NMHDR*, LRESULT* result) {
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  CTreeCtrl& tree = GetTreeCtrl();
  // The control does not move the caret on a right click, so it is done here. A click beside the
  // items only takes the highlight off the caret item, which remains the caret.
  if (HTREEITEM hit = ItemAtOnPart(p)) tree.SelectItem(hit);
  else if (HTREEITEM caret = tree.GetSelectedItem()) tree.SetItemState(caret, 0, TVIS_SELECTED);
  Invalidate();
  *result = 0;
}

void CNxdTreeView::OnSelChanged(NMHDR*, LRESULT* result) {
  PostToOwner(WM_NXDTREE_SELCHANGED, (WPARAM)m_treeType, (LPARAM)this);
  *result = 0;
}

void CNxdTreeView::OnItemExpanded(NMHDR* nm, LRESULT* result) {
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(nm)->itemNew.hItem;
  if (item) PostToOwner(WM_NXDTREE_EXPANDED, (WPARAM)item, (LPARAM)this);
  *result = 0;
}

void CNxdTreeView::OnSetFocus(CWnd* old) {
  CXTTreeView::OnSetFocus(old);
  if (g_frame) g_frame->SetActiveTree(this);
}

void CNxdTreeView::OnKillFocus(CWnd* next) {
  CXTTreeView::OnKillFocus(next);
  // Focus going to a child window of the tree, such as its label edit box, leaves the tree active.
  // A null next means the focus left for no window of this thread, and the tree is given up.
  if (g_frame && !(next && ::IsChild(m_hWnd, next->m_hWnd))) g_frame->SetActiveTree(nullptr);
}

// ---------------------------------------------------------------------------
// Dragging out

CString CNxdTreeView::GetGroupTypeOf(HTREEITEM item) const {
  // TVI_ROOT is a marker and not a real item, so it must not reach the walk upwards; null ends it
  // at once, and the type comes out empty.
  HTREEITEM group = FindAncestorOfKind(item == TVI_ROOT ? nullptr : item, kTreeKindGroup);
  void* object = GetItemObject(group);
  if (!object || !g_model) return CString();
  return g_model->GetGroupType(object);
}

BOOL CNxdTreeView::CanDragItem(HTREEITEM item) const {
  int kind = GetItemKind(item);
  if (!IsDraggableKind(kind)) return FALSE;
  bool dataKind = kind == kTreeKindDataset || kind == kTreeKindColumn || kind == kTreeKindVariable;
  if (m_treeType == kTreeApplications) {
    // In the applications tree a script can be dragged only out of a group of type "js".
    if (kind == kTreeKindScript && GetGroupTypeOf(item).CompareNoCase(L"js") != 0) return FALSE;
    if (dataKind) {
      HTREEITEM form = FindAncestorOfKind(item, kTreeKindForm);
      if (!form) form = FindAncestorOfKind(item, kTreeKindForm2);
      // Data items below a form can be dragged only while that form is the active one; those
      // outside a form are not held back here.
      if (form && !(g_frame && g_frame->IsFormActive(GetItemObject(form)))) return FALSE;
    }
  }
  // Holds for every tree type, after the form test above: the frame must have a place that takes a
  // dataset now.
  if (dataKind) return g_frame && g_frame->CanDropDataset();
  if (kind == kTreeKindWebService || kind == kTreeKindWebMethod) return g_frame && g_frame->CanDropServiceItem();
  return TRUE;
}

void CNxdTreeView::OnBeginDrag(NMHDR* nm, LRESULT* result) {
  HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(nm)->itemNew.hItem;
  *result = 0;
  if (!CanDragItem(item)) return;
  // Remembered so that OnStartDrag can tell that the posted message belongs to this drag.
  m_dragItem = item;
  m_dragKind = GetItemKind(item);
  // Posted because the drag runs a message loop of its own until the drop; started here, it would
  // keep the control inside its notification all that time.
  PostMessageW(WM_NXDTREE_BEGINDRAG, (WPARAM)item, 0);
}

CString CNxdTreeView::MakeDragText(HTREEITEM item) const {
  TreeItemDragText text;
  text.processId = ::GetCurrentProcessId();
  text.viewId = m_dragId;
  // The step through UINT_PTR keeps a 32-bit handle with its top bit set from being sign-extended.
  text.item = (ULONGLONG)(UINT_PTR)item;
  text.kind = GetItemKind(item);
  return text.Format();
}

int CNxdTreeView::ResolveDragText(LPCWSTR text, TreeDragSource& out) {
  TreeItemDragText parsed;
  // View ids and item handles mean something only in the process that wrote them, so a text from
  // another instance is refused.
  if (!parsed.Parse(text) || parsed.processId != ::GetCurrentProcessId()) return 0;
  CNxdTreeView* view = FromDragId(parsed.viewId);
  if (!view || !view->m_hWnd) return 0;
  HTREEITEM item = (HTREEITEM)(UINT_PTR)parsed.item;
  // The order matters: GetItemKind passes the handle to the control, so the item must first be
  // known to exist. The kind then catches a handle that has since been reused for an item of
  // another kind.
  if (!view->IsItemOfTree(item) || view->GetItemKind(item) != parsed.kind) return 0;
  out.view = view;
  out.item = item;
  out.kind = parsed.kind;
  return 1;
}

int CNxdTreeView::ResolveDragData(COleDataObject* data, TreeDragSource& out) {
  if (!data) return 0;
  // GetGlobalData gives the caller a block of its own, which is freed at the end whether or not
  // the text was accepted.
  HGLOBAL global = data->GetGlobalData(DragFormat());
  if (!global) return 0;
  int ok = 0;
  SIZE_T bytes = ::GlobalSize(global);
  if (const wchar_t* text = static_cast<const wchar_t*>(::GlobalLock(global))) {
    // The text must end inside the block.
    size_t units = bytes / sizeof(wchar_t);
    if (units > 0 && wmemchr(text, L'\0', units)) ok = ResolveDragText(text, out);
    ::GlobalUnlock(global);
  }
  ::GlobalFree(global);
  return ok;
}

LRESULT CNxdTreeView::OnStartDrag(WPARAM wParam, LPARAM) {
  HTREEITEM item = (HTREEITEM)wParam;
  // The remembered item is cleared after each run, so a repeated message for the same item starts
  // nothing.
  if (item && item == m_dragItem) RunDrag(item);
  m_dragItem = nullptr;
  m_dragKind = -1;
  return 0;
}

void CNxdTreeView::RunDrag(HTREEITEM item) {
  NxdDragImageState* image = g_frame ? &g_frame->DragImage() : nullptr;
  if (image) {
    // An image left from an earlier drag is deleted first; deleting null does nothing.
    delete image->image;
    // The list made here is owned by the drag state. It may be null, for instance without an image
    // list in the tree; the drag then runs without a picture.
    image->image = GetTreeCtrl().CreateDragImage(item);
    image->hidden = FALSE;
    if (image->image) {
      CPoint cursor;
      ::GetCursorPos(&cursor);
      image->image->BeginDrag(0, CPoint(8, 8));
      // Locked to the desktop window, so the image moves in screen coordinates and can leave the
      // tree; OnMouseMove converts its point for the same reason.
      CImageList::DragEnter(CWnd::GetDesktopWindow(), cursor);
    }
  }
  CString text = MakeDragText(item);
  // The end mark is included, as ResolveDragData refuses a block without one.
  size_t bytes = (text.GetLength() + 1) * sizeof(wchar_t);
  HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (global) {
    memcpy(::GlobalLock(global), text.GetString(), bytes);
    ::GlobalUnlock(global);
    CNxdDropSource source;
    source.SetBoundWindow(CWnd::GetDesktopWindow());
    COleDataSource data;
    // The data source takes over the block here, so it is not freed in this method.
    data.CacheGlobalData(DragFormat(), global);
    // Returns only after the drop or the cancel.
    data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &source);
  }
  // The image must be taken off the screen and the drag ended before its list is deleted below.
  if (image && image->image) {
    CImageList::DragLeave(CWnd::GetDesktopWindow());
    CImageList::EndDrag();
  }
  GetTreeCtrl().SelectDropTarget(nullptr);
  if (image) {
    delete image->image;
    // Null tells OnMouseMove that no drag is under way.
    image->image = nullptr;
    image->hidden = FALSE;
  }
  KillTimer(kScrollTimer);
}

// ---------------------------------------------------------------------------
// Dropping on the tree

DROPEFFECT CNxdTreeView::DropEffectFor(const TreeDragSource& src, HTREEITEM target, DWORD keyState) {
  // Items are accepted only from this same view and only onto an item.
  if (src.view != this || !target) return DROPEFFECT_NONE;
  CString type = GetGroupTypeOf(target);
  // The target may be the group itself or an item inside it, since its type is looked up upwards.
  // Forms go to a "form" group and scripts to a "js" group; other kinds are refused.
  bool accepted = (IsFormKind(src.kind) && type.CompareNoCase(L"form") == 0) ||
                  (src.kind == kTreeKindScript && type.CompareNoCase(L"js") == 0);
  if (!accepted) return DROPEFFECT_NONE;
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CNxdTreeView::OnTreeItemDrop(const TreeDragSource& src, HTREEITEM target, BOOL move) {
  if (g_frame && (IsFormKind(src.kind) || src.kind == kTreeKindScript))
    g_frame->DropItem(this, src.item, target, src.kind, move);
}

DROPEFFECT CNxdTreeView::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  OnDragOver(data, keyState, point);
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CNxdTreeView::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) {
  HTREEITEM target = ItemAtOnPart(point);
  // The item under the cursor is highlighted even when the drop would be refused; null removes the
  // highlight.
  GetTreeCtrl().SelectDropTarget(target);
  TreeDragSource src;
  if (!ResolveDragData(data, src)) return DROPEFFECT_NONE;
  return DropEffectFor(src, target, keyState);
}

void CNxdTreeView::OnDragLeave() {
  GetTreeCtrl().SelectDropTarget(nullptr);
  Invalidate();
}

BOOL CNxdTreeView::OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  GetTreeCtrl().SelectDropTarget(nullptr);
  TreeDragSource src;
  HTREEITEM target = ItemAtOnPart(point);
  if (!ResolveDragData(data, src)) return FALSE;
  // OnDrop receives the chosen effect and not the keys, so the Ctrl state is rebuilt from it to
  // apply the same rule as during the drag.
  DWORD keys = (dropEffect & DROPEFFECT_COPY) ? MK_CONTROL : 0;
  if (DropEffectFor(src, target, keys) == DROPEFFECT_NONE) return FALSE;
  OnTreeItemDrop(src, target, (dropEffect & DROPEFFECT_COPY) ? FALSE : TRUE);
  CXTTreeView::OnDrop(data, dropEffect, point);
  return TRUE;
}

// While the frame holds a drag image and the tree gets the mouse itself.
void CNxdTreeView::OnMouseMove(UINT flags, CPoint point) {
  NxdDragImageState* image = g_frame ? &g_frame->DragImage() : nullptr;
  if (!image || !image->image) {
    CXTTreeView::OnMouseMove(flags, point);
    return;
  }
  // Each move stops the timer and the last line may start it again, so scrolling begins only after
  // the mouse has rested in a strip for 500 ms. With a client height of 300 the strips are y below
  // 10 and y above 290.
  KillTimer(kScrollTimer);
  CPoint screen = point;
  ClientToScreen(&screen);
  CImageList::DragMove(screen);
  GetTreeCtrl().SelectDropTarget(ItemAtOnPart(point));
  CRect client;
  GetClientRect(&client);
  if (point.y < client.top + kScrollMargin || point.y > client.bottom - kScrollMargin) SetTimer(kScrollTimer, 500, nullptr);
}

void CNxdTreeView::OnLButtonUp(UINT flags, CPoint point) {
  KillTimer(kScrollTimer);
  CXTTreeView::OnLButtonUp(flags, point);
}

void CNxdTreeView::OnTimer(UINT_PTR id) {
  if (id == kScrollTimer) AutoScrollStep();
  else CXTTreeView::OnTimer(id);
}

void CNxdTreeView::AutoScrollStep() {
  // Setting the same id again replaces the period: the first step waits 500 ms, the following ones
  // 200 ms.
  SetTimer(kScrollTimer, 200, nullptr);
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM firstBefore = tree.GetFirstVisibleItem();
  // SB_LINEUP is 0, so -1 has to stand for no scrolling and the test below is for 0 or more.
  int line = p.y < client.top + kScrollMargin ? SB_LINEUP : (p.y > client.bottom - kScrollMargin ? SB_LINEDOWN : -1);
  if (line >= 0) {
    // The drag image is hidden while the tree scrolls; otherwise its pixels would be scrolled
    // along and leave traces.
    CImageList::DragShowNolock(FALSE);
    SendMessageW(WM_VSCROLL, MAKEWPARAM(line, 0), 0);
    CImageList::DragShowNolock(TRUE);
  }
  // An unchanged first item means the tree is at its end or the cursor has left the strips; either
  // way the timer stops. Otherwise the highlight moves to the item now under the cursor.
  if (tree.GetFirstVisibleItem() == firstBefore) KillTimer(kScrollTimer);
  else tree.SelectDropTarget(ItemAtOnPart(p));
}
