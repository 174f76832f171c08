// The tree list's items, counts, check and lock propagation, selection and
// notifications.
#include "mossglen/TreeListCtrl.h"
#include "TreeListHeader.h"

// ---- CTreeListItem ----

CTreeListItem::CTreeListItem(int texts)
    : m_pParent(nullptr), m_pChild(nullptr), m_pPrev(nullptr), m_pNext(nullptr), m_nLevel(0), m_nChild(1),
      m_nVisibleChild(1), m_dwState(ITEMSTATE_HASCHECK | ITEMSTATE_HASLOCK | ITEMSTATE_UNCHECKED | ITEMSTATE_UNLOCKED),
      m_dwData(0) {
  // Both counts start at 1 because they include the item itself. The image indexes stand for
  // normal, expanded, selected, and expanded and selected, as SetItemImage orders them.
  m_nImage[0] = 0;
  m_nImage[1] = 1;
  m_nImage[2] = 2;
  m_nImage[3] = 3;
  if (texts > 0) m_arTexts.SetSize(texts);
}

CTreeListItem::~CTreeListItem() {}

// Keeps the rule that an expanded item has also been expanded once: adding the first bit adds the
// second, and removing the second removes the first. A bit in both arguments ends up removed.
void CTreeListItem::SetState(DWORD add, DWORD remove) {
  if (add & ITEMSTATE_EXPANDED) add |= ITEMSTATE_EXPANDEDONCE;
  if (remove & ITEMSTATE_EXPANDEDONCE) remove |= ITEMSTATE_EXPANDED;
  m_dwState = (m_dwState | add) & ~remove;
}

// Both bits together mean a mixed state, 2, which SetItemParentStatus produces for parents. With
// neither bit set the value is 0, the same as off.
static int PairValue(DWORD state, DWORD on, DWORD off) {
  if ((state & on) && (state & off)) return 2;
  return (state & on) ? 1 : 0;
}

int CTreeListItem::GetCheck() const { return PairValue(m_dwState, ITEMSTATE_CHECKED, ITEMSTATE_UNCHECKED); }
int CTreeListItem::GetLock() const { return PairValue(m_dwState, ITEMSTATE_LOCKED, ITEMSTATE_UNLOCKED); }

// The pointer refers to the item's own string and must not be kept past a SetText or the item's
// deletion. A column beyond the array gives null.
LPCWSTR CTreeListItem::GetText(int col) const {
  if (col < 0 || col >= m_arTexts.GetSize()) return nullptr;
  return m_arTexts[col].GetString();
}

// The array is sized when the item is made and does not grow here, so a column beyond it is
// refused. A null text is stored as an empty one.
BOOL CTreeListItem::SetText(int col, LPCWSTR text) {
  if (col < 0 || col >= m_arTexts.GetSize()) return FALSE;
  m_arTexts[col] = text ? text : L"";
  return TRUE;
}

// For callers that need a string in every case: a column without a text gives an empty string
// instead of null.
LPCWSTR CTreeListItem::GetShownText(int col) const {
  LPCWSTR t = GetText(col);
  return t ? t : L"";
}

// ---- CTreeListResource ----

CTreeListResource::CTreeListResource() : m_hPrevious(AfxGetResourceHandle()) {
  // Switches the framework's resource handle for the lifetime of this object. Such objects must
  // end in the reverse order of their making, as local variables do, or the wrong handle is
  // restored.
  AfxSetResourceHandle(MossglenInstance());
}

CTreeListResource::~CTreeListResource() { AfxSetResourceHandle(m_hPrevious); }

// ---- the tree ----

CTreeListItem* CTreeListCtrl::GetRootItem() const { return m_pRootItem->m_pChild; }

CTreeListItem* CTreeListCtrl::GetChildItem(CTreeListItem* item) const {
  // ITEM_ROOT is a marker and not a real item, so it has to be replaced before anything is read
  // through it.
  if (item == ITEM_ROOT) item = m_pRootItem;
  return item ? item->m_pChild : nullptr;
}

CTreeListItem* CTreeListCtrl::GetParentItem(CTreeListItem* item) const {
  // The hidden root is not handed out: a top-level item reports no parent.
  if (!item || item == m_pRootItem || item->m_pParent == m_pRootItem) return nullptr;
  return item->m_pParent;
}

CTreeListItem* CTreeListCtrl::GetLastChildItem(CTreeListItem* parent) const {
  if (parent == ITEM_ROOT) parent = m_pRootItem;
  if (!parent || !parent->m_pChild) return nullptr;
  // There is no pointer to the last child, so appending costs a walk over all the siblings.
  CTreeListItem* c = parent->m_pChild;
  while (c->m_pNext) c = c->m_pNext;
  return c;
}

// Compares pointers without reading through item, so a caller may pass a value that is no child,
// or no item, of this list.
CTreeListItem* CTreeListCtrl::GetValidChildItem(CTreeListItem* parent, CTreeListItem* item) const {
  if (parent == ITEM_ROOT) parent = m_pRootItem;
  if (!parent || !item) return nullptr;
  for (CTreeListItem* c = parent->m_pChild; c; c = c->m_pNext)
    if (c == item) return item;
  return nullptr;
}

int CTreeListCtrl::GetVisibleCount(CTreeListItem* item) const {
  if (!item) return 0;
  // The count includes the item itself, but the hidden root has no row, hence the one less.
  return item == m_pRootItem ? item->m_nVisibleChild - 1 : item->m_nVisibleChild;
}

CTreeListItem* CTreeListCtrl::GetNextVisibleItem(CTreeListItem* item, BOOL descend) const {
  if (!item) return nullptr;
  if (descend && (item->m_dwState & ITEMSTATE_EXPANDED) && item->m_pChild) return item->m_pChild;
  // Climbs until an ancestor has a next sibling. With descend FALSE the item's own children are
  // skipped, which gives the row after its whole subtree.
  for (CTreeListItem* p = item; p && p != m_pRootItem; p = p->m_pParent)
    if (p->m_pNext) return p->m_pNext;
  return nullptr;
}

// Follows the last child down through expanded items. An item that is collapsed or has no children
// is its own last row.
CTreeListItem* CTreeListCtrl::GetLastVisibleItem(CTreeListItem* item) const {
  while (item && (item->m_dwState & ITEMSTATE_EXPANDED) && item->m_pChild) {
    item = item->m_pChild;
    while (item->m_pNext) item = item->m_pNext;
  }
  return item;
}

CTreeListItem* CTreeListCtrl::GetPrevVisibleItem(CTreeListItem* item, int) const {
  if (!item) return nullptr;
  // The row above is the last one shown in the previous sibling's subtree. A first child has its
  // parent above it, unless that is the hidden root.
  if (item->m_pPrev) return GetLastVisibleItem(item->m_pPrev);
  return item->m_pParent == m_pRootItem ? nullptr : item->m_pParent;
}

CTreeListItem* CTreeListCtrl::GetNextItem(CTreeListItem* item, UINT code) const {
  switch (code) {
    case TVGN_ROOT:
    case TVGN_FIRSTVISIBLE: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(item);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(item);
    case TVGN_PARENT: return GetParentItem(item);
    case TVGN_CHILD: return GetChildItem(item);
    case TVGN_NEXTVISIBLE: return GetNextVisibleItem(item, TRUE);
    case TVGN_PREVIOUSVISIBLE: return GetPrevVisibleItem(item, TRUE);
    case TVGN_CARET: return GetSelectedItem();
    case 10: return GetNextSelectedItem(item);
    default: return nullptr;
  }
}

int CTreeListCtrl::GetNextItem(int row, int flags) const {
  CTreeListItem* item = GetTreeListItem(row);
  if (!item) return -1;
  // Above and below mean the previous and next sibling here, so expanded children in between are
  // stepped over. With both flags set, above wins.
  if (flags & LVNI_ABOVE) return item->m_pPrev ? GetTreeListItem(item->m_pPrev) : -1;
  if (flags & LVNI_BELOW) return item->m_pNext ? GetTreeListItem(item->m_pNext) : -1;
  return -1;
}

// Uses the counts to step over whole subtrees. If A is open with two children and B follows, row 3
// skips A's count of 3 and lands on B, while row 2 goes into A and reaches its second child.
CTreeListItem* CTreeListCtrl::GetTreeListItem(int row) const {
  if (row < 0 || row >= GetVisibleCount()) return nullptr;
  CTreeListItem* item = m_pRootItem->m_pChild;
  while (item && row > 0) {
    if (row < item->m_nVisibleChild) {
      item = item->m_pChild;
      row--;
    } else {
      row -= item->m_nVisibleChild;
      item = item->m_pNext;
    }
  }
  return item;
}

// The reverse of the lookup by row: the item and its ancestors add one apiece, plus the counts of
// their earlier siblings. For A's second child that is 1 + 1 + 1 - 1 = 2. The ancestors must be
// expanded for the result to be a real row.
int CTreeListCtrl::GetTreeListItem(CTreeListItem* item) const {
  if (!item || item == m_pRootItem || item == ITEM_ROOT || !m_pRootItem->m_pChild) return -1;
  int row = 0;
  for (CTreeListItem* p = item; p != m_pRootItem; p = p->m_pParent) {
    row += 1;
    for (CTreeListItem* s = p->m_pPrev; s; s = s->m_pPrev) row += s->m_nVisibleChild;
  }
  return row - 1;
}

// ---- counts ----

void CTreeListCtrl::StatChildAdd(CTreeListItem* item, int total, int shown) {
  // The total goes to every ancestor, but the shown rows stop at the first collapsed one. The item
  // must already have its parent, and its own counts are not touched.
  bool open = true;
  for (CTreeListItem* p = item->m_pParent; p; p = p->m_pParent) {
    p->m_nChild += total;
    if (!(p->m_dwState & ITEMSTATE_EXPANDED)) open = false;
    if (open) p->m_nVisibleChild += shown;
  }
}

void CTreeListCtrl::StatChildDel(CTreeListItem* item, int total, int shown) {
  // Mirrors StatChildAdd and must run with the same expanded states, while the item still has its
  // parent and its counts.
  bool open = true;
  for (CTreeListItem* p = item->m_pParent; p; p = p->m_pParent) {
    p->m_nChild -= total;
    if (!(p->m_dwState & ITEMSTATE_EXPANDED)) open = false;
    if (open) p->m_nVisibleChild -= shown;
  }
}

// Children keep their own counts while the parent is collapsed, so nested open items are right
// again as soon as it opens.
static int ChildrenShown(const CTreeListItem* item) {
  int n = 0;
  for (CTreeListItem* c = item->m_pChild; c; c = c->m_pNext) n += c->m_nVisibleChild;
  return n;
}

// With children counting 1 and 3, n is 4 and a collapsed item's count goes from 1 to 5. The same 4
// goes to the ancestors up to the first collapsed one, which hides the change from those above.
void CTreeListCtrl::StatExpand(CTreeListItem* item) {
  if (!item->m_pChild) return;
  int n = ChildrenShown(item);
  item->m_nVisibleChild += n;
  for (CTreeListItem* p = item->m_pParent; p && (p->m_dwState & ITEMSTATE_EXPANDED); p = p->m_pParent)
    p->m_nVisibleChild += n;
}

// Takes out what StatExpand adds, so the item counts just itself again. It has to run while the
// children still exist.
void CTreeListCtrl::StatCollapse(CTreeListItem* item) {
  if (!item->m_pChild) return;
  int n = ChildrenShown(item);
  item->m_nVisibleChild -= n;
  for (CTreeListItem* p = item->m_pParent; p && (p->m_dwState & ITEMSTATE_EXPANDED); p = p->m_pParent)
    p->m_nVisibleChild -= n;
}

// ---- insertion ----

CTreeListItem* CTreeListCtrl::InsertItemNew(LPCWSTR text, CTreeListItem* parent) {
  // Makes the new item the parent's first child without keeping the old one. That is complete only
  // for an empty parent; InsertItemFirst and InsertItemNext save the old child and repair the
  // links.
  CTreeListItem* item = new CTreeListItem(GetColumnCount() > 0 ? GetColumnCount() : 1);
  item->SetText(0, text);
  item->m_pParent = parent;
  item->m_nLevel = parent->m_nLevel + 1;
  // A new item takes over the check of a parent that is fully checked. Under a mixed parent it
  // starts unchecked; the lock works the same way.
  if (parent->GetCheck() == 1) item->SetState(ITEMSTATE_CHECKED, ITEMSTATE_UNCHECKED);
  if (parent->GetLock() == 1) item->SetState(ITEMSTATE_LOCKED, ITEMSTATE_UNLOCKED);
  parent->m_pChild = item;
  return item;
}

CTreeListItem* CTreeListCtrl::InsertItemFirst(LPCWSTR text, CTreeListItem* parent) {
  // The old first child must be read before InsertItemNew overwrites the pointer, and it must
  // exist.
  CTreeListItem* first = parent->m_pChild;
  CTreeListItem* item = InsertItemNew(text, parent);
  item->m_pNext = first;
  first->m_pPrev = item;
  return item;
}

CTreeListItem* CTreeListCtrl::InsertItemNext(LPCWSTR text, CTreeListItem* parent, CTreeListItem* after) {
  CTreeListItem* first = parent->m_pChild;
  CTreeListItem* item = InsertItemNew(text, parent);
  // Puts back the old first child, which InsertItemNew has replaced, before the item is linked
  // behind after.
  parent->m_pChild = first;
  item->m_pPrev = after;
  item->m_pNext = after->m_pNext;
  if (after->m_pNext) after->m_pNext->m_pPrev = item;
  after->m_pNext = item;
  return item;
}

// Whether all the item's ancestors are expanded, so that it has a row.
static bool IsShown(const CTreeListItem* item) {
  // The hidden root is tested too, so it must carry ITEMSTATE_EXPANDED for an item to count as
  // shown.
  for (const CTreeListItem* p = item->m_pParent; p; p = p->m_pParent)
    if (!(p->m_dwState & ITEMSTATE_EXPANDED)) return false;
  return true;
}

CTreeListItem* CTreeListCtrl::InsertItemX(CTreeListItem* parent, CTreeListItem* item) {
  // The item is fully linked by now, which the counting needs. A visible new row changes the
  // scroll range, so below it takes a layout and not just a repaint.
  StatChildAdd(item, item->m_nChild, item->m_nVisibleChild);
  // A new item under a collapsed parent changes no row: only the parent's
  // button may change.
  if (GetSafeHwnd() && !IsShown(item)) {
    if (parent->m_pChild == item && IsShown(parent)) Invalidate();
    return item;
  }
  if (GetSafeHwnd()) {
    Layout();
    Invalidate();
  }
  return item;
}

CTreeListItem* CTreeListCtrl::InsertItem(LPCWSTR text, CTreeListItem* parent, CTreeListItem* after) {
  if (parent == ITEM_ROOT || !parent) parent = m_pRootItem;
  CTreeListItem* item;
  // The first child of an empty parent needs no place, so after is ignored. Otherwise ITEM_SORT is
  // handled like ITEM_LAST, and an after that is no child of this parent puts the item first.
  if (!parent->m_pChild) {
    item = InsertItemNew(text, parent);
  } else if (after == ITEM_FIRST) {
    item = InsertItemFirst(text, parent);
  } else if (after == ITEM_LAST || after == ITEM_SORT) {
    item = InsertItemNext(text, parent, GetLastChildItem(parent));
  } else if (GetValidChildItem(parent, after)) {
    item = InsertItemNext(text, parent, after);
  } else {
    item = InsertItemFirst(text, parent);
  }
  return InsertItemX(parent, item);
}

int CTreeListCtrl::InsertItem(int row, LPCWSTR text) {
  if (!m_pRootItem->m_pChild) {
    InsertItem(text, ITEM_ROOT, ITEM_LAST);
    return 0;
  }
  if (row == 0) {
    InsertItem(text, ITEM_ROOT, ITEM_FIRST);
    return 0;
  }
  CTreeListItem* item;
  if (row >= GetCount()) {
    item = InsertItem(text, ITEM_ROOT, ITEM_LAST);
  } else {
    CTreeListItem* at = GetTreeListItem(row);
    // Rows inserted by number become top-level items. A row that belongs to a nested item cannot
    // serve as the place, so the new item then goes first.
    item = InsertItem(text, ITEM_ROOT, (at && at->m_pParent == m_pRootItem) ? at : ITEM_FIRST);
  }
  // The row is looked up, since the place found need not match the row asked for.
  return GetTreeListItem(item);
}

// ---- deletion ----

void CTreeListCtrl::DeleteItemFast(CTreeListItem* item) {
  // Deletes the children before the item and takes the next pointer before each one goes. Links
  // and counts outside the subtree are not touched, so DeleteItemX must have settled them.
  CTreeListItem* c = item->m_pChild;
  while (c) {
    CTreeListItem* next = c->m_pNext;
    DeleteItemFast(c);
    c = next;
  }
  // The selection, focus, target and hover pointers must not outlive the item. An item is in the
  // selection at most once, so the search stops at the first match.
  for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++) {
    if (m_arSelects[i] == item) {
      m_arSelects.RemoveAt(i);
      break;
    }
  }
  if (m_pFocusItem == item) m_pFocusItem = nullptr;
  if (m_pTargetItem == item) m_pTargetItem = nullptr;
  if (m_pHoverItem == item) m_pHoverItem = nullptr;
  // Sent while the item still exists, so the parent can release what it holds for it. The answer
  // is not looked at: a deletion cannot be refused here.
  Notify(TLNOTIFY_SELCHANGING, item, 0);
  delete item;
}

BOOL CTreeListCtrl::DeleteItemX(CTreeListItem* item) {
  // A modification inside this subtree is ended first, while its item still exists.
  CancelModifyIfIn(item);
  CTreeListItem* parent = item->m_pParent;
  if (parent->m_pChild == item) parent->m_pChild = item->m_pNext;
  if (item->m_pPrev) item->m_pPrev->m_pNext = item->m_pNext;
  if (item->m_pNext) item->m_pNext->m_pPrev = item->m_pPrev;
  // The counts are taken off before the deletion, as they are read from the item and the climb
  // starts at its parent.
  StatChildDel(item, item->m_nChild, item->m_nVisibleChild);
  item->m_pPrev = item->m_pNext = nullptr;
  DeleteItemFast(item);
  return TRUE;
}

BOOL CTreeListCtrl::DeleteItem(CTreeListItem* item) {
  if (!item) return FALSE;
  // Deleting the root empties the list but keeps the hidden root itself. The layout follows once
  // at the end instead of after each item.
  if (item == ITEM_ROOT || item == m_pRootItem) {
    while (m_pRootItem->m_pChild) DeleteItemX(m_pRootItem->m_pChild);
  } else {
    DeleteItemX(item);
  }
  if (GetSafeHwnd()) {
    Layout();
    Invalidate();
  }
  return TRUE;
}

BOOL CTreeListCtrl::DeleteItem(int row) {
  CTreeListItem* item = GetTreeListItem(row);
  return item ? DeleteItem(item) : FALSE;
}

BOOL CTreeListCtrl::DeleteAllItems() {
  // Redrawing is switched only for a visible window, because WM_SETREDRAW with TRUE would make a
  // hidden one visible.
  bool redraw = GetSafeHwnd() && IsWindowVisible();
  if (redraw) SendMessage(WM_SETREDRAW, FALSE);
  DeleteItem(ITEM_ROOT);
  if (redraw) {
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate();
  }
  return TRUE;
}

// ---- expand ----

int CTreeListCtrl::Expand(CTreeListItem* item, int code) { return Expand(item, code, m_iSelCol); }

// Returns 1 when there is nothing to do. A change that was made returns 0, but so do a null item,
// an unknown code and a refusal, so 0 alone does not prove success.
int CTreeListCtrl::Expand(CTreeListItem* item, int code, int col) {
  if (!item) return 0;
  // Once expanded and still without children, the item is a leaf. An item not yet expanded goes
  // on, which lets the parent insert its children during the notification below.
  if ((item->m_dwState & ITEMSTATE_EXPANDEDONCE) && !item->m_pChild) return 1;
  bool expanded = (item->m_dwState & ITEMSTATE_EXPANDED) != 0;
  if (code == TLEXPAND_TOGGLE) code = expanded ? TLEXPAND_COLLAPSE : TLEXPAND_EXPAND;
  // Relies on the numeric order of the codes, with TLEXPAND_EXPAND lowest and
  // TLEXPAND_COLLAPSERESET highest. A toggle has already been replaced by then.
  if (code < TLEXPAND_EXPAND || code > TLEXPAND_COLLAPSERESET) return 0;
  if (code == TLEXPAND_EXPAND ? expanded : !expanded) return 1;
  // An answer of -1 refuses the change. Children inserted meanwhile go under an item that is still
  // collapsed, so they add no rows until StatExpand counts them.
  if (Notify(TLNOTIFY_EXPANDING, item, col) == -1) return 0;
  // Nothing paints until the next WM_PAINT, so redrawing needs no switching off.
  if (code == TLEXPAND_EXPAND) {
    item->SetState(ITEMSTATE_EXPANDED, 0);
    StatExpand(item);
  } else {
    // The rows are taken out and the item is marked collapsed before a reset deletes the children.
    // Otherwise StatChildDel would subtract the same rows a second time.
    StatCollapse(item);
    item->SetState(0, ITEMSTATE_EXPANDED);
    if (code == TLEXPAND_COLLAPSERESET) {
      while (item->m_pChild) DeleteItemX(item->m_pChild);
    }
  }
  if (GetSafeHwnd()) {
    Layout();
    Invalidate();
  }
  // Sent after a collapse as well, so a handler has to read the item's state to tell which one
  // happened.
  Notify(TLNOTIFY_EXPANDED, item, col);
  return 0;
}

// ---- texts, data, images, state ----

LPCWSTR CTreeListCtrl::GetItemText(CTreeListItem* item, int col) {
  if (!item) return nullptr;
  // A negative column throws, while one beyond the item's texts just gives null.
  if (col < 0) {
    AfxThrowInvalidArgException();
    return nullptr;
  }
  return item->GetText(col);
}

BOOL CTreeListCtrl::SetItemText(CTreeListItem* item, LPCWSTR text, int col) {
  if (!item) return FALSE;
  if (col < 0) {
    AfxThrowInvalidArgException();
    return FALSE;
  }
  if (!item->SetText(col, text)) return FALSE;
  // A text in an item without a row changes nothing on screen, so the repaint is saved.
  if (IsShown(item)) RepaintAll();
  return TRUE;
}

LPCWSTR CTreeListCtrl::GetItemText(int row, int col) { return GetItemText(GetTreeListItem(row), col); }

BOOL CTreeListCtrl::SetItemText(int row, int col, LPCWSTR text) {
  CTreeListItem* item = GetTreeListItem(row);
  return item ? SetItemText(item, text, col) : FALSE;
}

DWORD_PTR CTreeListCtrl::GetItemData(int row) const { return GetItemData(GetTreeListItem(row)); }

BOOL CTreeListCtrl::SetItemData(int row, DWORD_PTR data) {
  CTreeListItem* item = GetTreeListItem(row);
  if (!item) return FALSE;
  item->m_dwData = data;
  return TRUE;
}

BOOL CTreeListCtrl::GetItemImage(CTreeListItem* item, int& normal, int& expanded, int& selected,
                                 int& expandedSelected) const {
  if (!item) return FALSE;
  normal = item->m_nImage[0];
  expanded = item->m_nImage[1];
  selected = item->m_nImage[2];
  expandedSelected = item->m_nImage[3];
  return TRUE;
}

BOOL CTreeListCtrl::SetItemImage(CTreeListItem* item, int normal, int expanded, int selected, int expandedSelected) {
  if (!item) return FALSE;
  item->m_nImage[0] = normal;
  item->m_nImage[1] = expanded;
  item->m_nImage[2] = selected;
  item->m_nImage[3] = expandedSelected;
  // From here on, a list with TLSTYLE_IMAGE reserves 16 pixels for the image, which moves the
  // item's text to the right in HitTestRow and GetItemRect.
  item->SetState(ITEMSTATE_HASIMAGE, 0);
  RepaintAll();
  return TRUE;
}

DWORD CTreeListCtrl::GetItemState(CTreeListItem* item, DWORD mask) const { return item ? item->GetState(mask) : 0; }

void CTreeListCtrl::SetItemState(CTreeListItem* item, DWORD add, DWORD remove) {
  if (!item) return;
  // Changes bits and nothing else. The row counts and the selection list do not follow, so
  // expanding has to go through Expand and selecting through SelectItem.
  item->SetState(add, remove);
  RepaintAll();
}

DWORD CTreeListCtrl::GetItemState(int row, DWORD mask) const { return GetItemState(GetTreeListItem(row), mask); }

void CTreeListCtrl::SetItemState(int row, DWORD add, DWORD remove) { SetItemState(GetTreeListItem(row), add, remove); }

// ---- check and lock ----

void CTreeListCtrl::SetItemChildStatus(CTreeListItem* item, DWORD add, DWORD remove) {
  // Reaches the whole subtree, including items that have no box of their own.
  for (CTreeListItem* c = item->m_pChild; c; c = c->m_pNext) {
    c->SetState(add, remove);
    SetItemChildStatus(c, add, remove);
  }
}

void CTreeListCtrl::SetItemParentStatus(CTreeListItem* item, DWORD bits) {
  // Picks the bit that tells whether a child has the box in question; children without it have no
  // say in the parent's state.
  DWORD shown = bits == (ITEMSTATE_CHECKED | ITEMSTATE_UNCHECKED) ? ITEMSTATE_HASCHECK : ITEMSTATE_HASLOCK;
  for (CTreeListItem* p = item->m_pParent; p; p = p->m_pParent) {
    // Collects the bits of the children: one checked and one unchecked child give both, which
    // PairValue reads as mixed. Working upwards matters, since each parent's result feeds the next
    // one.
    DWORD seen = 0;
    for (CTreeListItem* c = p->m_pChild; c; c = c->m_pNext)
      if (c->m_dwState & shown) seen |= c->m_dwState & bits;
    p->SetState(seen, bits & ~seen);
  }
}

// Sets one bit of the pair and clears the other, so an item set directly does not stay mixed.
static void ApplyPair(CTreeListItem* item, BOOL on, DWORD onBit, DWORD offBit) {
  if (on) item->SetState(onBit, offBit);
  else item->SetState(offBit, onBit);
}

void CTreeListCtrl::SetCheck(CTreeListItem* item, BOOL check) {
  if (!item) return;
  ApplyPair(item, check, ITEMSTATE_CHECKED, ITEMSTATE_UNCHECKED);
  // The children come before the parents, because SetItemParentStatus derives a parent's state
  // from what is below it. This route sends no notification and does not look at
  // TLSTYLE_NOCHECKPROPAGATE.
  SetItemChildStatus(item, check ? ITEMSTATE_CHECKED : ITEMSTATE_UNCHECKED,
                     check ? ITEMSTATE_UNCHECKED : ITEMSTATE_CHECKED);
  SetItemParentStatus(item, ITEMSTATE_CHECKED | ITEMSTATE_UNCHECKED);
  RepaintAll();
}

void CTreeListCtrl::SetLock(CTreeListItem* item, BOOL lock) {
  if (!item) return;
  ApplyPair(item, lock, ITEMSTATE_LOCKED, ITEMSTATE_UNLOCKED);
  SetItemChildStatus(item, lock ? ITEMSTATE_LOCKED : ITEMSTATE_UNLOCKED, lock ? ITEMSTATE_UNLOCKED : ITEMSTATE_LOCKED);
  SetItemParentStatus(item, ITEMSTATE_LOCKED | ITEMSTATE_UNLOCKED);
  RepaintAll();
}

BOOL CTreeListCtrl::SetItemCheck(CTreeListItem* item, BOOL toggle) {
  // The parent can refuse the change with -1. The item must not be null, as it is read right
  // after.
  if (Notify(TLNOTIFY_CHECKING, item, 0) == -1) return FALSE;
  BOOL on = item->GetCheck() == 1;
  // Toggling checks an unchecked item and unchecks a checked one. A mixed item, value 2, becomes
  // unchecked, with or without toggle.
  if (toggle) on = item->GetCheck() == 0;
  ApplyPair(item, on, ITEMSTATE_CHECKED, ITEMSTATE_UNCHECKED);
  // Without propagation the change stays with this item, and the repaint is left to the caller;
  // OnLButtonDown does one after the press.
  if (m_dwStyle & TLSTYLE_NOCHECKPROPAGATE) return TRUE;
  SetCheck(item, on);
  return TRUE;
}

BOOL CTreeListCtrl::SetItemLock(CTreeListItem* item, BOOL toggle) {
  if (Notify(TLNOTIFY_LOCKING, item, 0) == -1) return FALSE;
  BOOL on = item->GetLock() == 1;
  // Follows the check box rule: a mixed lock, value 2, becomes unlocked.
  if (toggle) on = item->GetLock() == 0;
  ApplyPair(item, on, ITEMSTATE_LOCKED, ITEMSTATE_UNLOCKED);
  if (m_dwStyle & TLSTYLE_NOLOCKPROPAGATE) return TRUE;
  SetLock(item, on);
  return TRUE;
}

// ---- sibling order ----

void CTreeListCtrl::ExchangeItem(CTreeListItem* a, CTreeListItem* b) {
  // Only siblings can change places. Their subtrees go with them and the shared parent stays the
  // same, so no counts change.
  if (!a || !b || a == b || a->m_pParent != b->m_pParent) return;
  CTreeListItem* parent = a->m_pParent;
  if (parent->m_pChild == a) parent->m_pChild = b;
  else if (parent->m_pChild == b) parent->m_pChild = a;
  // Neighbours need their own path: swapping the pointers as below would make an item point to
  // itself. Here before, first, second, after becomes before, second, first, after.
  if (a->m_pNext == b || b->m_pNext == a) {
    CTreeListItem* first = a->m_pNext == b ? a : b;
    CTreeListItem* second = first == a ? b : a;
    CTreeListItem* before = first->m_pPrev;
    CTreeListItem* after = second->m_pNext;
    if (before) before->m_pNext = second;
    if (after) after->m_pPrev = first;
    second->m_pPrev = before;
    second->m_pNext = first;
    first->m_pPrev = second;
    first->m_pNext = after;
  } else {
    CTreeListItem* ap = a->m_pPrev;
    CTreeListItem* an = a->m_pNext;
    CTreeListItem* bp = b->m_pPrev;
    CTreeListItem* bn = b->m_pNext;
    a->m_pPrev = bp;
    a->m_pNext = bn;
    b->m_pPrev = ap;
    b->m_pNext = an;
    if (ap) ap->m_pNext = b;
    if (an) an->m_pPrev = b;
    if (bp) bp->m_pNext = a;
    if (bn) bn->m_pPrev = a;
  }
  RepaintAll();
}

// A null after moves the item to the front. It stays under the same parent with its children, so
// the counts hold and a repaint is enough.
void CTreeListCtrl::MoveAfterItem(CTreeListItem* item, CTreeListItem* after) {
  if (!item || after == item) return;
  CTreeListItem* parent = item->m_pParent;
  if (!after && parent->m_pChild == item) return;
  if (after && after->m_pParent != parent) return;
  // Unlink.
  if (parent->m_pChild == item) parent->m_pChild = item->m_pNext;
  if (item->m_pPrev) item->m_pPrev->m_pNext = item->m_pNext;
  if (item->m_pNext) item->m_pNext->m_pPrev = item->m_pPrev;
  if (!after) {
    item->m_pPrev = nullptr;
    // The item has been unlinked by now, so the parent's first child is a different item and can
    // follow it.
    item->m_pNext = parent->m_pChild;
    if (parent->m_pChild) parent->m_pChild->m_pPrev = item;
    parent->m_pChild = item;
  } else {
    item->m_pPrev = after;
    item->m_pNext = after->m_pNext;
    if (after->m_pNext) after->m_pNext->m_pPrev = item;
    after->m_pNext = item;
  }
  RepaintAll();
}

// ---- selection ----

CTreeListItem* CTreeListCtrl::GetSelectedItem() const { return m_arSelects.GetSize() ? m_arSelects[0] : nullptr; }

// Goes by the order of the selection list, not by rows. The root asks for the start of the list,
// and an item that is not selected gives null.
CTreeListItem* CTreeListCtrl::GetNextSelectedItem(CTreeListItem* item) const {
  if (item == m_pRootItem || item == ITEM_ROOT) return GetSelectedItem();
  for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++)
    if (m_arSelects[i] == item) return i + 1 < m_arSelects.GetSize() ? m_arSelects[i + 1] : nullptr;
  return nullptr;
}

// Positions are 1-based indexes into the selection list.
POSITION CTreeListCtrl::GetFirstSelectedItemPosition() const {
  return m_arSelects.GetSize() ? (POSITION)(INT_PTR)1 : nullptr;
}

CTreeListItem* CTreeListCtrl::GetNextSelectedItem(POSITION& pos) const {
  // Counting from 1 leaves null free to mean the end. With two items, position 1 gives the first
  // and becomes 2, and 2 gives the second and becomes null.
  INT_PTR i = (INT_PTR)pos - 1;
  if (i < 0 || i >= m_arSelects.GetSize()) {
    pos = nullptr;
    return nullptr;
  }
  CTreeListItem* item = m_arSelects[i];
  pos = i + 1 < m_arSelects.GetSize() ? (POSITION)(i + 2) : nullptr;
  return item;
}

int CTreeListCtrl::GetSelectionMark() { return GetTreeListItem(GetSelectedItem()); }

int CTreeListCtrl::SetSelectionMark(int row) {
  int old = GetSelectionMark();
  // Not exclusive, so in a multiple selection an item that is already selected may be taken out
  // again. A row outside the list clears the selection.
  SelectItem(GetTreeListItem(row), 0, FALSE);
  return old;
}

BOOL CTreeListCtrl::Select(CTreeListItem* item, int) {
  SelectItem(item, 0, FALSE);
  return TRUE;
}

// Entry 0 of m_arSelects is the current selection, the one GetSelectedItem returns. The list and
// the items' ITEMSTATE_SELECTED bits must change together, as each branch below does.
BOOL CTreeListCtrl::SelectItem(CTreeListItem* item, int col, BOOL exclusive) {
  // The same item and column again sends no notification and is just scrolled into view.
  if (m_arSelects.GetSize() && m_arSelects[0] == item && col == m_iSelCol) {
    EnsureVisible(item, col);
    return TRUE;
  }
  if (Notify(TLNOTIFY_SELCHANGING, item, col) == -1) return FALSE;
  if (!item) {
    // A null item clears the selection but leaves m_pFocusItem and m_iSelCol, so the keys go on
    // from the same place.
    for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++) m_arSelects[i]->SetState(0, ITEMSTATE_SELECTED);
    m_arSelects.RemoveAll();
    Notify(TLNOTIFY_SELCHANGED, nullptr, col);
    RepaintAll();
    return TRUE;
  }
  if (!(m_dwStyle & TLSTYLE_MULTISELECT)) {
    if (m_arSelects.GetSize() == 1) {
      m_arSelects[0]->SetState(0, ITEMSTATE_SELECTED);
      m_arSelects.RemoveAll();
    }
    item->SetState(ITEMSTATE_SELECTED, 0);
    m_arSelects.Add(item);
  } else if (exclusive) {
    for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++) m_arSelects[i]->SetState(0, ITEMSTATE_SELECTED);
    m_arSelects.RemoveAll();
    item->SetState(ITEMSTATE_SELECTED, 0);
    m_arSelects.Add(item);
  } else {
    // Adding or removing one item: a new one goes to the front and becomes the current selection,
    // a selected one is taken out. Either way it gets the focus below.
    INT_PTR at = -1;
    for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++)
      if (m_arSelects[i] == item) at = i;
    if (at >= 0) {
      item->SetState(0, ITEMSTATE_SELECTED);
      m_arSelects.RemoveAt(at);
    } else {
      item->SetState(ITEMSTATE_SELECTED, 0);
      m_arSelects.InsertAt(0, item);
    }
  }
  m_iSelCol = col;
  m_pFocusItem = item;
  Notify(TLNOTIFY_SELCHANGED, item, col);
  EnsureVisible(item, col);
  return TRUE;
}

// Makes an already selected item the current one without changing which items are selected and
// without a notification. In a multiple selection an item outside the list throws.
void CTreeListCtrl::ActiveItem(CTreeListItem* item, int col) {
  if (m_dwStyle & TLSTYLE_MULTISELECT) {
    INT_PTR at = -1;
    for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++)
      if (m_arSelects[i] == item) at = i;
    if (at < 0) {
      AfxThrowInvalidArgException();
      return;
    }
    m_arSelects.RemoveAt(at);
    m_arSelects.InsertAt(0, item);
    m_pFocusItem = item;
  }
  m_iSelCol = col;
  EnsureVisible(item, col);
}

// ---- notifications ----

LRESULT CTreeListCtrl::Notify(DWORD code, CTreeListItem* item, int col) {
  HWND parent = GetSafeHwnd() ? ::GetParent(m_hWnd) : nullptr;
  // Without a parent window the answer is 0, which the callers take as consent, as only -1
  // refuses.
  if (!parent) return 0;
  TreeListNotifyRecord rec{};
  rec.hdr.hwndFrom = m_hWnd;
  rec.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
  rec.hdr.code = code;
  rec.pItem = item;
  rec.iCol = col == -1 ? 0 : col;
  // Sent, not posted: the answer is needed at once, and the record lives on this stack frame, so a
  // receiver must copy what it wants to keep.
  return ::SendMessage(parent, WM_NOTIFY, rec.hdr.idFrom, (LPARAM)&rec);
}

// Like Notify, but the record also names the source list, since a drop can involve two controls.
LRESULT CTreeListCtrl::NotifyDrop(DWORD code, CTreeListCtrl* source, CTreeListItem* item) {
  HWND parent = GetSafeHwnd() ? ::GetParent(m_hWnd) : nullptr;
  if (!parent) return 0;
  TreeListDropNotifyRecord rec{};
  rec.hdr.hwndFrom = m_hWnd;
  rec.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
  rec.hdr.code = code;
  rec.pSource = source;
  rec.pItem = item;
  return ::SendMessage(parent, WM_NOTIFY, rec.hdr.idFrom, (LPARAM)&rec);
}

// For changes that leave the number of rows alone; those that alter it call Layout as well. It
// does nothing before the window exists, so items can be prepared early.
void CTreeListCtrl::RepaintAll() {
  if (GetSafeHwnd()) Invalidate();
}
