// The plain item, the event list item and the shared in-place edit that
// reports double clicks and Enter to the grid's owner.
#include "PropertyGrid.h"

// Puts the grid's owner ahead of the toolkit for double clicks and Enter in the in-place edit, and
// lets a combo item take over an entry's text without moving the list's current entry. Items of
// the plain class hand out one process-wide edit from GetInplaceEdit, so the edit asks GetItem at
// each event which item it is serving. An owner's answer of zero or more ends the event there; a
// negative one passes it on to the toolkit's edit.
IMPLEMENT_DYNAMIC(CPropertyGridInplaceEdit, CXTPPropertyGridInplaceEdit)
IMPLEMENT_DYNAMIC(CPropertyGridItem, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CPropertyGridItemEventCombo, CPropertyGridItem)

CPropertyGridInplaceEdit::CPropertyGridInplaceEdit() = default;
CPropertyGridInplaceEdit::~CPropertyGridInplaceEdit() = default;

CPropertyGridInplaceEdit& CPropertyGridInplaceEdit::Shared() {
  // Created on the first call and never deleted, so no destructor runs for it at program exit.
  static CPropertyGridInplaceEdit* edit = new CPropertyGridInplaceEdit;  // lives to program end
  return *edit;
}

void CPropertyGridInplaceEdit::OnLButtonDblClk(UINT flags, CPoint point) {
  CXTPPropertyGridItem* item = GetItem();
  CTkPropertyGridView* view = item ? item->GetGridView() : nullptr;
  if (view && view->SendNotifyMessage(PGN_EDIT_DBLCLICK, (LPARAM)item) >= 0) return;
  CXTPPropertyGridInplaceEdit::OnLButtonDblClk(flags, point);
}

void CPropertyGridInplaceEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CXTPPropertyGridItem* item = GetItem();
  CTkPropertyGridView* view = item ? item->GetGridView() : nullptr;
  // Without an item or a view there is no owner to ask, and Enter goes straight to the toolkit.
  // Blanks count as text: a single space sends PGN_EDIT_ENTER_TEXT.
  if (key == VK_RETURN && view) {
    int code = GetWindowTextLength() > 0 ? PGN_EDIT_ENTER_TEXT : PGN_EDIT_ENTER_EMPTY;
    if (view->SendNotifyMessage(code, (LPARAM)item) >= 0) return;
  }
  CXTPPropertyGridInplaceEdit::OnKeyDown(key, repeat, flags);
}

CPropertyGridItem::CPropertyGridItem(const CString& caption, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(caption, value, bind) {}
CPropertyGridItem::CPropertyGridItem(UINT id, LPCWSTR value, CString* bind) : CXTPPropertyGridItem(id, value, bind) {}

CXTPPropertyGridInplaceEdit& CPropertyGridItem::GetInplaceEdit() { return CPropertyGridInplaceEdit::Shared(); }

CPropertyGridItemEventCombo::CPropertyGridItemEventCombo(const CString& caption, LPCWSTR value, CString* bind)
    : CPropertyGridItem(caption, value, bind) {
  SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
}
CPropertyGridItemEventCombo::CPropertyGridItemEventCombo(UINT id, LPCWSTR value, CString* bind)
    : CPropertyGridItem(id, value, bind) {
  SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
}

int CPropertyGridItemEventCombo::SetCurSel(int index) {
  CXTPPropertyGridItemConstraints* list = GetConstraints();
  if (index < 0 || index >= list->GetCount()) return -1;
  // Must be read before SetValue, so that a change of current entry made by setting the value can
  // be put back.
  int current = list->GetCurrent();
  SetValue(list->GetAt(index)->GetName());
  list->SetCurrent(current);  // the current entry stays as it was
  return index;
}

int CPropertyGridItemEventCombo::SetCurSel(LPCWSTR text, int noCase) {
  int i = FindStringExact(text, noCase);
  if (i < 0) return -1;
  int current = GetConstraints()->GetCurrent();
  SetValue(GetConstraints()->GetAt(i)->GetName());
  GetConstraints()->SetCurrent(current);
  return i;
}

// Finds the first entry that begins with text: "Ab" finds "Abc" but not "A". An empty text is
// refused, as a zero-length compare would match the first entry.
int CPropertyGridItemEventCombo::FindString(LPCWSTR text, int noCase) {
  if (!text || !*text) return -1;
  CXTPPropertyGridItemConstraints* list = GetConstraints();
  int n = lstrlenW(text);
  for (int i = 0; i < list->GetCount(); ++i) {
    const CString& name = list->GetAt(i)->GetName();
    if (name.GetLength() < n) continue;
    if ((noCase ? _wcsnicmp(name, text, n) : wcsncmp(name, text, n)) == 0) return i;
  }
  return -1;
}

int CPropertyGridItemEventCombo::FindStringExact(LPCWSTR text, int noCase) {
  return GetConstraints()->FindConstraint(text, noCase);
}
