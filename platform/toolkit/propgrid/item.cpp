// Property grid items: structure, texts, constraints and the base hooks.
#include <tk/propgrid.h>
#include <algorithm>

// Keeps the tree of property grid rows, with their texts, defaults and lists of choices, and turns
// edited text into stored values. A parent owns its children, and the grid pointer is handed down
// a whole subtree, so items can be built before they join a grid. Selecting an item lays the
// view's shared button and edit box over its value. Edited text runs through CommitText, then
// OnAfterEdit, which may rewrite it, then OnValueChanged, which stores it and tells the owner.
// Owner code may delete the item on the way, so CTkItemWatch is asked before members are used
// again.
IMPLEMENT_DYNAMIC(CXTPPropertyGridItem, CCmdTarget)

// ---------------------------------------------------------------------------
// Constraints
// ---------------------------------------------------------------------------

CXTPPropertyGridItemConstraint::CXTPPropertyGridItemConstraint(LPCWSTR name, DWORD data, int image, int index)
    : m_strName(name ? name : L""), m_dwData(data), m_nImage(image), m_nIndex(index) {}

CXTPPropertyGridItemConstraints::CXTPPropertyGridItemConstraints(CXTPPropertyGridItem* item) : m_pItem(item) {}
CXTPPropertyGridItemConstraints::~CXTPPropertyGridItemConstraints() {
  for (auto* c : m_entries) delete c;
}

// The list owns the returned entry, which lives until RemoveAll or the list's destructor. The item
// is told after the entry is stored, so its OnConstraintsChanged can find it in last place.
CXTPPropertyGridItemConstraint* CXTPPropertyGridItemConstraints::AddConstraint(LPCWSTR text, DWORD data, int image) {
  auto* c = new CXTPPropertyGridItemConstraint(text, data, image, (int)m_entries.size());
  m_entries.push_back(c);
  if (m_pItem) m_pItem->OnConstraintsChanged();
  return c;
}

CXTPPropertyGridItemConstraint* CXTPPropertyGridItemConstraints::GetAt(int i) const {
  return i >= 0 && i < (int)m_entries.size() ? m_entries[i] : nullptr;
}

// With duplicate texts the first match wins. Null text or no match gives -1, which SetCurrent
// takes as "none".
int CXTPPropertyGridItemConstraints::FindConstraint(LPCWSTR text, BOOL noCase) const {
  if (!text) return -1;
  for (int i = 0; i < (int)m_entries.size(); ++i) {
    const CString& n = m_entries[i]->GetName();
    if (noCase ? n.CompareNoCase(text) == 0 : n.Compare(text) == 0) return i;
  }
  return -1;
}

void CXTPPropertyGridItemConstraints::SetCurrent(int index) {
  m_nCurrent = index >= 0 && index < (int)m_entries.size() ? index : -1;
}

// Pointers handed out by AddConstraint die here. The item is not told, unlike on adding.
void CXTPPropertyGridItemConstraints::RemoveAll() {
  for (auto* c : m_entries) delete c;
  m_entries.clear();
  m_nCurrent = -1;
}

CXTPPropertyGridItem* CTkPropertyGridItems::GetAt(int i) const {
  return i >= 0 && i < (int)m_items.size() ? m_items[i] : nullptr;
}

int CTkPropertyGridItems::Find(const CXTPPropertyGridItem* item) const {
  for (int i = 0; i < (int)m_items.size(); ++i)
    if (m_items[i] == item) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

CXTPPropertyGridItem::CXTPPropertyGridItem(const CString& caption, LPCWSTR value, CString* bind)
    : m_constraints(this), m_strCaption(caption) {
  Init(value, bind);
}

// The string resource holds caption and description, split at the first line break: "Width\nIn
// pixels" gives caption "Width" and description "In pixels". Further line breaks stay in the
// description.
CXTPPropertyGridItem::CXTPPropertyGridItem(UINT id, LPCWSTR value, CString* bind) : m_constraints(this), m_nID(id) {
  CString text;
  text.LoadString(id);
  int nl = text.Find(L'\n');
  if (nl >= 0) {
    m_strCaption = text.Left(nl);
    m_strDescription = text.Mid(nl + 1);
  } else {
    m_strCaption = text;
  }
  Init(value, bind);
}

// A given value wins over the bound variable and is written into it. With a null value the
// variable supplies the start. Whichever text results also becomes the default for ResetValue.
void CXTPPropertyGridItem::Init(LPCWSTR value, CString* bind) {
  m_pBind = bind;
  if (value) m_strValue = value;
  else if (bind) m_strValue = *bind;
  if (bind) *bind = m_strValue;
  m_strDefaultValue = m_strValue;
}

// Lowering the flag tells a CTkItemWatch still held further up the call stack that the item is
// gone. The parent's list is not touched here; Remove does that before it deletes.
CXTPPropertyGridItem::~CXTPPropertyGridItem() {
  *m_pAlive = false;
  for (auto* c : m_children.m_items) delete c;
  m_children.m_items.clear();
}

CTkItemWatch::CTkItemWatch(CXTPPropertyGridItem* item)
    : m_alive(item ? item->m_pAlive : nullptr), m_pItem(item), m_pGrid(item ? item->m_pGrid : nullptr) {}

// The flag must be tested before m_pItem is followed, because the pointer dangles once the item is
// deleted. An item that has moved to another grid, or out of one, also counts as gone.
BOOL CTkItemWatch::Alive() const { return m_alive && *m_alive && m_pItem->m_pGrid == m_pGrid; }

void CXTPPropertyGridItem::SetGridRecursive(CXTPPropertyGrid* grid) {
  m_pGrid = grid;
  for (auto* c : m_children.m_items) c->SetGridRecursive(grid);
}

// Ownership passes to this item, whose destructor deletes the child. The child is not taken out of
// an earlier list, so it must not have a parent already, or two owners would delete it.
CXTPPropertyGridItem* CXTPPropertyGridItem::AddChildItem(CXTPPropertyGridItem* item) {
  if (!item) return nullptr;
  item->m_pParent = this;
  item->SetGridRecursive(m_pGrid);
  m_children.m_items.push_back(item);
  if (CTkPropertyGridView* v = GetGridView()) v->Refresh();
  return item;
}

CTkPropertyGridView* CXTPPropertyGridItem::GetGridView() const {
  return m_pGrid ? &m_pGrid->GetGridView() : nullptr;
}

int CXTPPropertyGridItem::GetIndent() const {
  int depth = 0;
  for (CXTPPropertyGridItem* p = m_pParent; p; p = p->m_pParent) ++depth;
  return depth;
}

void CXTPPropertyGridItem::Expand() {
  if (m_bExpanded) return;
  m_bExpanded = TRUE;
  if (CTkPropertyGridView* v = GetGridView()) v->Refresh();
}

void CXTPPropertyGridItem::Collapse() {
  if (!m_bExpanded) return;
  m_bExpanded = FALSE;
  CTkPropertyGridView* v = GetGridView();
  if (!v) return;
  // A selected descendant goes out of sight: the selection moves here.
  CXTPPropertyGridItem* sel = m_pGrid->GetSelectedItem();
  // The walk starts at the parent of the selection, so collapsing the selected item itself leaves
  // the selection alone, while a grandchild is still found.
  for (CXTPPropertyGridItem* p = sel ? sel->m_pParent : nullptr; p; p = p->m_pParent)
    if (p == this) {
      v->SelectItem(this);
      break;
    }
  v->Refresh();
}

void CXTPPropertyGridItem::Select() {
  if (CTkPropertyGridView* v = GetGridView()) v->SelectItem(this);
}

BOOL CXTPPropertyGridItem::IsSelected() const { return m_pGrid && m_pGrid->GetSelectedItem() == this; }

// The view hears of the removal first, while the item is still alive and in its list. The item
// deletes itself, so the caller's pointer is invalid afterwards.
void CXTPPropertyGridItem::Remove() {
  if (CTkPropertyGridView* v = GetGridView()) v->ItemRemoved(this);
  std::vector<CXTPPropertyGridItem*>* list = nullptr;
  if (m_pParent) list = &m_pParent->m_children.m_items;
  else if (m_pGrid) list = &m_pGrid->m_categories.m_items;
  if (list) list->erase(std::remove(list->begin(), list->end(), this), list->end());
  // Copied to a local because no member may be read after the delete.
  CXTPPropertyGrid* grid = m_pGrid;
  delete this;
  if (grid) grid->GetGridView().Refresh();
}

void CXTPPropertyGridItem::SetCaption(LPCWSTR caption) {
  m_strCaption = caption;
  if (CTkPropertyGridView* v = GetGridView()) v->Refresh();
}

// Stores the text, copies it to the bound variable and marks the choice with exactly this
// spelling, or none. It sends no notification; OnValueChanged adds that for edits.
void CXTPPropertyGridItem::SetValue(CString value) {
  m_strValue = value;
  if (m_pBind) *m_pBind = value;
  m_constraints.SetCurrent(m_constraints.FindConstraint(value, FALSE));
  if (CTkPropertyGridView* v = GetGridView())
    if (v->GetSafeHwnd()) v->Invalidate(FALSE);
}

void CXTPPropertyGridItem::ResetValue() { SetValue(m_strDefaultValue); }

void CXTPPropertyGridItem::SetFlags(UINT flags) {
  CTkPropertyGridView* v = IsSelected() ? GetGridView() : nullptr;
  // An editor that goes away takes in what was typed first.
  CTkItemWatch watch(this);
  if (v && !(flags & TK_PGI_EDIT)) v->CommitEdit();
  // The commit can run owner code that deletes the item, so this test stands before the first
  // write to a member.
  if (!watch.Alive()) return;
  m_nFlags = flags;
  // The selection is checked again because the commit may have moved it.
  if (v && IsSelected()) v->ReopenEditor(TRUE);
}

void CXTPPropertyGridItem::SetReadOnly(BOOL readOnly) {
  CTkPropertyGridView* v = IsSelected() ? GetGridView() : nullptr;
  // What was typed goes in while the item may still change.
  CTkItemWatch watch(this);
  // CommitText drops the text once m_bReadOnly is set, so the commit has to come before the flag
  // changes.
  if (v && readOnly && !m_bReadOnly) v->CommitEdit();
  if (!watch.Alive()) return;
  m_bReadOnly = readOnly;
  if (v && IsSelected()) v->ReopenEditor(TRUE);
  if (CTkPropertyGridView* view = GetGridView())
    if (view->GetSafeHwnd()) view->Invalidate(FALSE);
}

void CXTPPropertyGridItem::SetMultiLinesCount(int lines) {
  m_nLines = lines < 1 ? 1 : lines;
  if (CTkPropertyGridView* v = GetGridView()) v->Refresh();
}

// Gives the row's part to the right of the divider, less one pixel at the bottom. The result is
// empty outside a grid or when the view has no rectangle for the row, so callers test for that.
CRect CXTPPropertyGridItem::GetValueRect() {
  CTkPropertyGridView* v = GetGridView();
  if (!v) return CRect(0, 0, 0, 0);
  CRect rc = v->GetItemRect(this);
  if (rc.IsRectEmpty()) return rc;
  rc.left = v->GetDividerPos() + 1;
  rc.bottom -= 1;
  return rc;
}

BOOL CXTPPropertyGridItem::OnDrawItemValue(CDC&, CRect) { return FALSE; }

void CXTPPropertyGridItem::OnDrawItemConstraint(CDC* dc, CXTPPropertyGridItemConstraint* c, CRect rect,
                                                BOOL selected) {
  HDC h = dc->m_hDC;
  ::SetBkMode(h, TRANSPARENT);
  HBRUSH b = ::CreateSolidBrush(TkColors().GetColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::FillRect(h, &rect, b);
  ::DeleteObject(b);
  ::SetTextColor(h, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  CRect t(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
  ::DrawTextW(h, c->GetName(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

BOOL CXTPPropertyGridItem::OnRequestEdit() { return TRUE; }
BOOL CXTPPropertyGridItem::OnAfterEdit(CString&) { return TRUE; }

// Sets up the editors for the newly selected item. The button is placed first and takes its width
// off the right end; the edit box gets what is left.
void CXTPPropertyGridItem::OnSelect() {
  CTkPropertyGridView* v = GetGridView();
  if (!v || !v->GetSafeHwnd()) return;
  m_bEditText = FALSE;
  if (!OnRequestEdit()) {
    v->HideEditors();
    return;
  }
  CRect rc = GetValueRect();
  if (rc.IsRectEmpty()) {
    v->HideEditors();
    return;
  }
  CTkInplaceButton& button = v->GetInplaceButton();
  if (!m_bReadOnly && (m_nFlags & (TK_PGI_EXPANDBUTTON | TK_PGI_COMBOBUTTON))) {
    // The button is square up to 18 pixels: a value area 100 wide and 20 high gives an 18 pixel
    // button and an 82 pixel edit box.
    int w = std::min(rc.Height(), 18);
    CRect br(rc.right - w, rc.top, rc.right, rc.bottom);
    button.Create(this, br);
    rc.right -= w;
  } else {
    button.HideWindow();
  }
  CXTPPropertyGridInplaceEdit& edit = GetInplaceEdit();
  if (!(m_nFlags & TK_PGI_EDIT)) {
    edit.HideWindow();
    return;
  }
  CString text = GetEditingText();
  edit.SetValue(text);
  edit.Create(this, rc);
  // Items limited to their list show the text in a locked box, though the item itself may still
  // change through the list.
  edit.SetReadOnly(m_bReadOnly || m_bConstraintEdit);
}

void CXTPPropertyGridItem::OnDeselect() {}
void CXTPPropertyGridItem::OnConstraintsChanged() {}

void CXTPPropertyGridItem::OnInplaceButtonDown() {
  CTkPropertyGridView* v = GetGridView();
  if (!v || m_bReadOnly) return;
  // The list wins when both button flags are set, and an empty list does not open.
  if (m_nFlags & TK_PGI_COMBOBUTTON) {
    if (m_constraints.GetCount() > 0) v->GetInplaceList().Create(this, GetValueRect());
  } else if (m_nFlags & TK_PGI_EXPANDBUTTON) {
    v->SendNotifyMessage(TKPGN_INPLACEBUTTON, (LPARAM)this);
  }
}

void CXTPPropertyGridItem::OnValueChanged(CString value) {
  SetValue(value);
  if (CTkPropertyGridView* v = GetGridView()) {
    CXTPPropertyGridInplaceEdit* e = v->GetActiveEdit();
    if (e && e->GetItem() == this && e->GetSafeHwnd()) {
      // The edit box gets m_strValue rather than the argument, so it shows what was really stored.
      e->SetValue(m_strValue);
      e->SetWindowText(m_strValue);
    }
    v->SendNotifyMessage(XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)this);
  }
}

void CXTPPropertyGridItem::OnCancelEdit() {}

CXTPPropertyGridInplaceEdit& CXTPPropertyGridItem::GetInplaceEdit() {
  static CXTPPropertyGridInplaceEdit orphan;  // items outside a grid
  CTkPropertyGridView* v = GetGridView();
  return v ? v->GetInplaceEdit() : orphan;
}

void CXTPPropertyGridItem::CommitText(const CString& text) {
  if (m_bReadOnly || text == m_strValue) return;
  CTkPropertyGridView* v = GetGridView();
  if (!v) {
    // Outside a grid there is no owner to tell.
    CString t = text;
    if (OnAfterEdit(t) && t != m_strValue) OnValueChanged(t);
    return;
  }
  // The owner's handlers may move the focus or set the value again: a
  // commit they cause while this one runs is no second change.
  if (v->m_bCommitting) return;
  v->m_bCommitting = TRUE;
  CTkItemWatch watch(this);
  v->SendNotifyMessage(TKPGN_EDITENDED, (LPARAM)this);
  if (watch.Alive()) {
    CString t = text;
    // OnAfterEdit may put the old text back to refuse an edit; t then equals m_strValue and no
    // change is reported. The watch is asked before m_strValue is read.
    if (OnAfterEdit(t) && watch.Alive() && t != m_strValue) OnValueChanged(t);
    // The editor shows what the item kept, so the same text is not taken in again.
    if (watch.Alive()) v->SyncEditor(this);
  }
  // Cleared through the local view pointer, since the item may be gone by now. Left set, it would
  // block later commits in this view.
  v->m_bCommitting = FALSE;
}
