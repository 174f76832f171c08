// The property bar's events mode: what an edit of an event item does. A
// typed name binds an existing function or creates it; a double click or
// Enter creates a handler with its default name, or goes to the bound one;
// an emptied item unbinds. The bar binds nothing itself: every binding, the
// script's functions and the pages that show them are the bound view's.
#include "NxdBarProperty.h"

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The name part of a handler head: the text before its first "(" (the whole
// head when that is missing or first).
Qz_WString NamePartOf(const Qz_WString& head)
{
  int paren = head.Find(L'(');
  return paren > 0 ? head.Left(paren) : head;
}

// The head with its name part replaced by name ("Button0_OnClick(obj)" with
// "Go" gives "Go(obj)").
Qz_WString HeadWithName(const Qz_WString& head, const wchar_t* name)
{
  int paren = head.Find(L'(');
  Qz_WString out(name);
  if (paren >= 0) out += head.Mid(paren);
  return out;
}

// The choice list of an event item without the entry that is exactly name.
void RemoveChoice(CXTPPropertyGridItem* item, const wchar_t* name)
{
  CXTPPropertyGridItemConstraints* list = item->GetConstraints();
  if (list->FindConstraint(name, FALSE) < 0) return;
  std::vector<CString> kept;
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetAt(i)->GetName().Compare(name) != 0) kept.push_back(list->GetAt(i)->GetName());
  list->RemoveAll();
  for (size_t i = 0; i < kept.size(); ++i) list->AddConstraint(kept[i], (DWORD)i);
}

}  // namespace

int CBarProperty::ValidateFunctionName(const wchar_t* name)
{
  if (!name || !*name) return 1;
  Qz_WString message;
  if ((unsigned)name[0] < 256 && IsAsciiDigit(name[0])) {
    message.Format(L"%s: Numeric characters are not alowed at the front of function name.", name);
  } else {
    for (const wchar_t* p = name; *p && message.IsEmpty(); ++p)
      if ((unsigned)*p >= 256)
        message.Format(L"%s: No double-byte characters are not alllowed as a part of function name.", name);
    for (const wchar_t* p = name; *p && message.IsEmpty(); ++p)
      if (!IsAsciiLetter(*p) && !IsAsciiDigit(*p) && *p != L'_')
        message.Format(L"%s: %c, No special characters are not alllowed as a part of function name.", name, *p);
  }
  if (message.IsEmpty()) return 1;
  if (INxdPropertyBarHost* view = GetBoundView()) view->PrintMessage(message);
  return 0;
}

void CBarProperty::SetEventItemValue(CXTPPropertyGridItem* item, const wchar_t* name)
{
  BOOL was = m_bUpdating;
  m_bUpdating = TRUE;
  item->SetValue(CString(name));
  m_bUpdating = was;
  if (item->IsSelected() && m_grid.m_hWnd) m_grid.GetGridView().SyncEditor(item);
}

Qz_WString CBarProperty::MakeDefaultHandlerName(Qz_NxdCompItem* item, Qz_WString& head)
{
  INxdPropertyBarHost* view = GetBoundView();
  Qz_WString name = head;
  if (m_selected.size() > 1) {
    // One handler for the whole selection.
    Qz_WString own = item->GetName();
    if (!own.IsEmpty()) {
      name.Replace(own, L"common");
      head.Replace(own, L"common");
    }
  }
  name = NamePartOf(name);
  // A function of the global script keeps its name: a free one is counted.
  Qz_WString candidate = name;
  for (int n = 0; view && view->HasGlobalFunction(candidate); ++n) candidate.Format(L"%s%d", (const wchar_t*)name, n);
  Qz_WString prefixed = view ? view->GetEventPrefix() : Qz_WString();
  prefixed += candidate;
  return prefixed;
}

int CBarProperty::BindEventFunction(Qz_NxdCompItem* target, const wchar_t* eventName, const wchar_t* name,
                                    const wchar_t* head)
{
  INxdPropertyBarHost* view = GetBoundView();
  if (!view || !target) return 0;
  return view->SetObjectEvent(target->Kind, eventName, name, head) ? 1 : 0;
}

int CBarProperty::OnEventValueChanged(CXTPPropertyGridItem* item, int create)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  INxdPropertyBarHost* view = GetBoundView();
  if (!current || m_bReadOnly || !item || !view) return 0;
  Qz_WString eventName((const wchar_t*)item->GetCaption());
  Qz_WString oldName = current->GetEventFunction(eventName);
  // What the user typed: the open in-place edit's text, else the value.
  CString typed = item->GetValue();
  CXTPPropertyGridInplaceEdit& edit = item->GetInplaceEdit();
  if (edit.IsOpen() && edit.GetItem() == item) typed = edit.GetEditText();
  Qz_WString newName((const wchar_t*)typed);
  if (!newName.IsEmpty() && !ValidateFunctionName(newName)) {
    m_grid.GetGridView().SetFocus();
    SetEventItemValue(item, oldName);
    return 0;
  }
  Qz_WString head;
  current->MakeHandlerName(eventName, head, 1);
  if (create && newName.IsEmpty()) newName = MakeDefaultHandlerName(current, head);

  if (m_pFormView) view->ReparseScript();
  const bool inForm = m_pFormView && view->HasScriptFunction(newName);
  const bool inGlobal = view->HasGlobalFunction(newName) != 0;
  const bool changed = oldName.Compare(newName) != 0;

  if (!changed && create) {
    if (inForm) return GotoHandler(newName, 1);
    if (inGlobal) {
      view->ShowGlobalFunction(newName);
      return 1;
    }
  }
  if (!create && newName.IsEmpty()) {
    // Cleared: the event is unbound; the function stays in the script text.
    if (!oldName.IsEmpty() && !BindEventFunction(current, eventName, L"", L"")) return 0;
    RemoveChoice(item, oldName);
    if (!oldName.IsEmpty()) view->ForgetScriptFunction(oldName);
    return 1;
  }
  bool wanted;
  if (oldName.IsEmpty())
    wanted = create ? !inForm : !inForm && !inGlobal;
  else
    wanted = !inForm && !inGlobal && (create || changed);
  if (wanted) {
    if (!ValidateFunctionName(newName)) {
      m_grid.GetGridView().SetFocus();
      SetEventItemValue(item, oldName);
      return 0;
    }
    Qz_WString function = HeadWithName(head, newName);
    if (changed && !BindEventFunction(current, eventName, newName, function)) return 0;
    return CreateEventHandler(item, eventName, newName, function);
  }
  if (changed) {
    // A refused binding keeps the typed text until the next refresh.
    if (!BindEventFunction(current, eventName, newName, HeadWithName(head, newName))) return 0;
    SetEventItemValue(item, newName);
  }
  if (create || changed) {
    if (inForm) return GotoHandler(newName, 1);
    if (inGlobal) view->ShowGlobalFunction(newName);
  }
  return 1;
}

CXTPPropertyGridItem* CBarProperty::FindEventItem(CXTPPropertyGridItem* item, const wchar_t* eventName)
{
  // Showing the script page may have the view show its selection again,
  // which fills the grid anew: the item is then looked up by its event.
  CTkPropertyGridItems* cats = m_grid.m_hWnd ? m_grid.GetCategories() : nullptr;
  for (int c = 0; cats && c < cats->GetCount(); ++c) {
    CTkPropertyGridItems* items = cats->GetAt(c)->GetChildren();
    if (items->Find(item) >= 0) return item;
  }
  return FindItemByCaption(eventName);
}

int CBarProperty::CreateEventHandler(CXTPPropertyGridItem* item, const wchar_t* eventName, const wchar_t* name,
                                     const wchar_t* head)
{
  INxdPropertyBarHost* view = GetBoundView();
  if (!view || !item) return 0;
  Qz_NxdCompItem* target = GetSelectorObject();
  if (!target) target = m_grid.m_pCurrent;
  if (!target && m_pList) target = m_pList->FindByObject(view->GetSelectedObject());
  if (!target) return 0;
  Qz_WString event(eventName), handler(name);
  if (BindEventFunction(target, event, handler, head)) {
    // An existing function is gone to, else its skeleton is appended.
    if (!view->GotoFunction(handler)) view->AppendHandler(head);
    if ((item = FindEventItem(item, event)) != nullptr) {
      SetEventItemValue(item, handler);
      FillHandlerChoices(item);
    }
  }
  view->ShowScriptPage();
  return 1;
}

int CBarProperty::GotoHandler(const wchar_t* name, int activate)
{
  INxdPropertyBarHost* view = GetBoundView();
  if (!view || !name || !*name || !view->GotoFunction(name)) return 0;
  if (activate) {
    view->ShowScriptPage();
    view->ActivateViewFrame();
  }
  return 1;
}

void CBarProperty::ShowEventHandler(Qz_NxdCompItem* entry, const wchar_t* eventName, const wchar_t* handler)
{
  if (!entry || !m_grid.m_hWnd) return;
  bool refill = m_nMode != NXD_PROPBAR_EVENTS || entry != m_grid.m_pCurrent || m_selected.size() > 1;
  m_nMode = NXD_PROPBAR_EVENTS;
  if (refill) {
    m_grid.m_pCurrent = nullptr;
    FillEvents(entry);
  }
  int at = m_selector.FindEntry(NxdSelectorEntryText(entry));
  if (at >= 0) {
    m_selector.SetCurSel(at);
    m_nLastIndex = at;
  }
  CTkPropertyGridItems* cats = m_grid.GetCategories();
  CTkPropertyGridItems* items = cats->GetCount() > 0 ? cats->GetAt(0)->GetChildren() : nullptr;
  for (int i = 0; items && i < items->GetCount(); ++i) {
    CXTPPropertyGridItem* e = items->GetAt(i);
    if (e->GetCaption().CompareNoCase(eventName) != 0) continue;
    SetEventItemValue(e, handler);
    break;
  }
  FinishShowing();
  UpdateModeButtons();
}
