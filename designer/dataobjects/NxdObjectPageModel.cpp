/*
 * Keeps a list of entries with selection flags beside the owner's objects and turns edits of them
 * into undoable records. The list is empty until ReloadList is called. Each edit puts steps into
 * m_pending that say how to reverse it, and Commit bundles them into one record. Undo and Redo run
 * a record's steps backwards through the same editing helpers, which thereby collect the opposite
 * steps for the other stack. Copy, export, paste and import all use one XML form, and pasted or
 * imported items become objects through CreateFromElement.
 */
#include "NxdObjectPageModel.h"

#include <qz/QzFile.h>
#include <qz/QzBaseLib.h>

#include <algorithm>
#include <string>

namespace {

const wchar_t kIdProperty[] = L"Id";

bool SameNoCase(const Qz_WString& a, const wchar_t* b) { return a.CompareNoCase(b) == 0; }

Qz_WString IntText(int n) {
  // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the terminator.
  wchar_t buf[16];
  swprintf(buf, 16, L"%d", n);
  return Qz_WString(buf);
}

// Replaces the first %s literally instead of formatting, so a percent sign in a name does no harm;
// a null text counts as empty.
Qz_WString Formatted(const wchar_t* format, const wchar_t* text) {
  std::wstring f = format;
  size_t at = f.find(L"%s");
  if (at != std::wstring::npos) f.replace(at, 2, text ? text : L"");
  return Qz_WString(f.c_str());
}

Qz_WString IdOf(Qz_ExprObject* object) {
  Qz_Variant v;
  if (!object || object->GetProperty(kIdProperty, nullptr, v) != 0) return Qz_WString();
  return v.ToString();
}

// The id of an item element: its "Id" attribute in any case.
Qz_WString ElementId(const Qz_DOMElement& e) {
  const Qz_NamedStrList* attrs = e.GetAttrList();
  for (int i = 0; attrs && i < attrs->Count(); ++i)
    if (SameNoCase(attrs->GetItem(i)->GetName(), kIdProperty)) return attrs->GetItem(i)->GetValue();
  return Qz_WString();
}

}  // namespace

NxdObjectPageModel::NxdObjectPageModel(INxdObjectOwner* owner, int kind) : m_owner(owner), m_kind(kind) {}

NxdObjectPageModel::~NxdObjectPageModel() { m_entries.RemoveAll(); }

const wchar_t* NxdObjectPageModel::ItemTag() const {
  return m_kind == kPageDataObjects ? L"DataObject" : L"ServiceObject";
}
const wchar_t* NxdObjectPageModel::RootTag() const {
  return m_kind == kPageDataObjects ? L"DataObjects" : L"ServiceObjects";
}
const wchar_t* NxdObjectPageModel::ClipboardFormat() const {
  return m_kind == kPageDataObjects ? L"_Nxd_Copy_Clip_DataObject_" : L"_Nxd_Copy_Clip_WebSvcObject_";
}

// ---------------------------------------------------------------------------
// The list and the selection

void NxdObjectPageModel::ReloadList() {
  // The owner hears of each entry while it still exists.
  for (int i = 0; i < m_entries.Count(); ++i) m_owner->OnEntryRemoving(m_entries.GetAt(i));
  m_entries.RemoveAll();
  m_selected.clear();
  Qz_PtrList* objects = m_owner->GetObjectList(m_kind);
  for (int i = 0; objects && i < objects->Count(); ++i) {
    auto* object = (Qz_ExprObject*)objects->GetItem(i);
    Qz_WString id = IdOf(object);
    // Ids are compared without case, so "ORDER" after "Order" gets a message and no entry. Objects
    // with an empty id all pass, since FindIndex never matches an empty name.
    if (FindIndex(id) >= 0) {
      m_owner->PrintMessage(Formatted(m_kind == kPageDataObjects ? L"DataObject \"%s\" is already exist."
                                                                 : L"WebSvcObject \"%s\" is already exist.",
                                      id));
      continue;
    }
    AddEntry(object);
  }
}

// The new entry starts unselected, and m_selected must grow with m_entries because both are used
// with the same index. The owner is told last, when type and name are filled in.
Qz_NxdCompItem* NxdObjectPageModel::AddEntry(Qz_ExprObject* object) {
  Qz_NxdCompItem* entry =
      m_entries.Add(object, m_kind == kPageDataObjects ? NXD_OBJ_DATAOBJECT : NXD_OBJ_WEBSVCOBJECT, false);
  entry->TypeName = ItemTag();
  entry->Name = IdOf(object);
  m_selected.push_back(0);
  m_owner->OnEntryAdded(entry);
  return entry;
}

// The index must be valid. The owner is told before the entry goes, and the flag is erased with it
// so that later flags still match their entries.
void NxdObjectPageModel::RemoveEntryAt(int i) {
  m_owner->OnEntryRemoving(m_entries.GetAt(i));
  m_entries.RemoveAt(i, 1);
  m_selected.erase(m_selected.begin() + i);
}

Qz_ExprObject* NxdObjectPageModel::GetObject(int i) const {
  Qz_NxdCompItem* e = GetEntry(i);
  return e ? (Qz_ExprObject*)e->Object : nullptr;
}

// A null or empty name ends the loop before its first round and gives -1.
int NxdObjectPageModel::FindIndex(const wchar_t* name) const {
  for (int i = 0; name && *name && i < m_entries.Count(); ++i)
    if (SameNoCase(GetEntry(i)->Name, name)) return i;
  return -1;
}

int NxdObjectPageModel::IsSelected(int i) const { return i >= 0 && i < (int)m_selected.size() && m_selected[i]; }

// An index out of range, such as the -1 of a failed FindIndex, leaves nothing selected.
void NxdObjectPageModel::SelectOnly(int i) {
  std::fill(m_selected.begin(), m_selected.end(), 0);
  if (i >= 0 && i < (int)m_selected.size()) m_selected[i] = 1;
}

void NxdObjectPageModel::SetSelected(int i, int selected) {
  // Stored as exactly 1, because GetSelectedCount counts the ones.
  if (i >= 0 && i < (int)m_selected.size()) m_selected[i] = selected ? 1 : 0;
}

int NxdObjectPageModel::GetSelectedCount() const { return (int)std::count(m_selected.begin(), m_selected.end(), 1); }

int NxdObjectPageModel::SelectObject(const wchar_t* name) {
  int i = FindIndex(name);
  SelectOnly(i);
  return i >= 0;
}

Qz_ExprObject* NxdObjectPageModel::GetSelectedObject() const {
  for (int i = 0; i < GetCount(); ++i)
    if (IsSelected(i)) return GetObject(i);
  return nullptr;
}

// Looks through the page's own entries first, then asks the owner. The except object is passed
// over, so an object can change the case of its own id.
int NxdObjectPageModel::IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) != except && SameNoCase(GetEntry(i)->Name, name)) return 1;
  return m_owner->IsNameTaken(name, except);
}

// With the underscore the base itself is tried first: "Order", then "Order_0", "Order_1". Without
// it a number is always added, as in "DataObject0".
Qz_WString NxdObjectPageModel::FreeName(const wchar_t* base, int withUnderscore) const {
  if (withUnderscore && !IsNameTaken(base, nullptr)) return Qz_WString(base);
  for (int n = 0;; ++n) {
    Qz_WString name(base);
    if (withUnderscore) name += L"_";
    name += IntText(n);
    if (!IsNameTaken(name, nullptr)) return name;
  }
}

// ---------------------------------------------------------------------------
// Adding, deleting, renaming

Qz_WString NxdObjectPageModel::AddObject() {
  if (m_readOnly) return Qz_WString();
  Qz_WString name = FreeName(ItemTag(), 0);
  Qz_ExprObject* object = m_owner->CreateObject(m_kind, name);
  if (!object) return Qz_WString();
  AddEntry(object);
  Step step;
  step.action = 1;
  step.id = name;
  m_pending.push_back(step);
  Commit();
  SelectObject(name);
  return name;
}

// Only the children of the holder are saved, so its tag never reaches the text. DeleteAt keeps
// this text to bring the object back.
Qz_WString NxdObjectPageModel::ObjectXml(Qz_ExprObject* object) const {
  Qz_DOMElement holder(QZ_NODE_ELEMENT, L"holder");
  if (m_kind == kPageDataObjects)
    static_cast<Qz_DataObject*>(object)->SaveXML(&holder);
  else
    static_cast<Qz_WebSvcObject*>(object)->SaveXML(&holder);
  Qz_WString text;
  if (holder.GetChildList()) holder.GetChildList()->Save(text, 0, 1);
  return text;
}

int NxdObjectPageModel::DeleteAt(int i) {
  Qz_ExprObject* object = GetObject(i);
  if (!object) return 0;
  Step step;
  step.action = 2;
  step.id = GetEntry(i)->Name;
  // The XML and the name must be taken before the entry and the object are removed.
  step.xml = ObjectXml(object);
  RemoveEntryAt(i);
  if (!m_owner->RemoveObject(m_kind, object)) return 0;
  m_pending.push_back(step);
  return 1;
}

int NxdObjectPageModel::DeleteSelected() {
  if (m_readOnly) return 0;
  int last = -1;
  // Runs backwards so that a removal does not shift the indexes still to visit; last ends as the
  // lowest one deleted. With entries 1 and 3 of five deleted, last is 1 and the former entry 2
  // gets selected.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (IsSelected(i) && DeleteAt(i)) last = i;
  if (last < 0) return 0;
  // If the tail was deleted, the new last entry is selected; an emptied list passes -1.
  SelectOnly(GetCount() ? std::min(last, GetCount() - 1) : -1);
  Commit();
  return 1;
}

// Does no checks of the new id; callers do them where they are wanted. The step holds the new id
// to find the entry by and the old one to restore: after "A" becomes "B" it has id "B" and val
// "A".
int NxdObjectPageModel::RenameAt(int i, const Qz_WString& newId) {
  Qz_NxdCompItem* entry = GetEntry(i);
  Step step;
  step.action = 3;
  step.id = newId;
  step.attr = kIdProperty;
  step.val = entry->Name;
  Qz_Variant v;
  v.SetStr(newId);
  // Told while the entry still bears its old name (the Id property renames it).
  m_owner->OnEntryRenaming(entry, newId);
  if (entry->SetProperty(kIdProperty, nullptr, v, 0) != 0) return 0;
  entry->Name = newId;
  m_pending.push_back(step);
  return 1;
}

// Sets one property on all selected entries. For an id, value also carries the answer back: the
// trimmed id after a rename, or the entry's present name after a refusal, so that the caller can
// show it. An entry that refuses another property is skipped without a step.
int NxdObjectPageModel::SetSelectedProperty(const wchar_t* name, Qz_WString& value, int isId, int commit) {
  if (m_readOnly) return 0;
  for (int i = 0; i < GetCount(); ++i) {
    if (!IsSelected(i)) continue;
    Qz_NxdCompItem* entry = GetEntry(i);
    if (isId) {
      Qz_WString id(value);
      id.Trim();
      // Compared with case, so "order" to "Order" is a real rename.
      if (id.Compare(entry->Name) == 0) continue;
      if (IsNameTaken(id, GetObject(i))) {
        m_owner->PrintMessage(Formatted(L"The component name \"%s\"is already exist.", id));
        value = entry->Name;
        return 0;
      }
      if (id.IsEmpty() || !m_owner->CheckObjectId(id) || !RenameAt(i, id)) {
        value = entry->Name;
        return 0;
      }
      value = id;
      continue;
    }
    Qz_Variant old;
    // Read before the write, since undo needs the former value.
    entry->GetProperty(name, nullptr, old, 0);
    Qz_Variant v;
    v.SetStr(value);
    if (entry->SetProperty(name, nullptr, v, 0) != 0) continue;
    Step step;
    step.action = 3;
    step.id = entry->Name;
    step.attr = name;
    step.val = old.ToString();
    m_pending.push_back(step);
  }
  // ApplyRecord passes commit as 0, because UndoRedo itself collects the pending steps for the
  // opposite stack.
  if (commit && !m_pending.empty()) Commit();
  return 1;
}

// A name not yet listed is created if it is free and the owner accepts it. A listed name creates
// nothing, and the entry under the drop point becomes the target instead; without one the drop
// gives 0. The target then gets its registered address.
int NxdObjectPageModel::DropWebService(const wchar_t* name, int hit,
                                       const std::vector<RegisteredService>& registered) {
  if (m_readOnly || m_kind != kPageServiceObjects || !name || !*name) return 0;
  if (hit >= 0 && hit < GetCount()) SelectOnly(hit);
  // Leftover steps would otherwise end up in this drop's undo record.
  m_pending.clear();
  int target = FindIndex(name);
  if (target < 0) {
    const bool taken = IsNameTaken(name, nullptr) != 0;
    if (taken) m_owner->PrintMessage(Formatted(L"The component name \"%s\"is already exist.", name));
    Qz_ExprObject* object = taken || !m_owner->CheckObjectId(name) ? nullptr : m_owner->CreateObject(m_kind, name);
    if (object) {
      AddEntry(object);
      Step step;
      step.action = 1;
      step.id = name;
      m_pending.push_back(step);
      target = FindIndex(name);
    }
  } else {
    m_owner->PrintMessage(Formatted(L"WebSvcObject \"%s\" is already exist.", name));
    target = hit >= 0 && hit < GetCount() ? hit : -1;
  }
  if (target < 0) {
    m_pending.clear();
    return 0;
  }
  SelectOnly(target);
  Qz_NxdCompItem* entry = GetEntry(target);
  for (const RegisteredService& service : registered) {
    // Matched against the target's own name, not the dropped one: a listed "Stock" dropped on
    // "Orders" sets the address registered for "Orders".
    if (service.name.CompareNoCase(entry->Name) != 0) continue;
    Qz_Variant old;
    entry->GetProperty(L"WSDL", nullptr, old, 0);
    if (old.ToString().Compare(service.url) == 0) continue;
    Qz_Variant v;
    v.SetStr(service.url);
    if (entry->SetProperty(L"WSDL", nullptr, v, 0) != 0) continue;
    Step step;
    step.action = 3;
    step.id = entry->Name;
    step.attr = L"WSDL";
    step.val = old.ToString();
    m_pending.push_back(step);
  }
  // Creation and address form one record, so a single undo reverses both. If the address was
  // already the same nothing is pending and no record is made, yet the result is 1.
  Commit();
  return 1;
}

int NxdObjectPageModel::SetSelectedEventFunction(const wchar_t* eventName, Qz_WString& function) {
  if (m_readOnly) return 0;
  Qz_WString cut(function);
  // Keeps the name before the argument list: "OnClick(a, b)" becomes "OnClick". A text that starts
  // with the parenthesis stays whole. The cut text is handed back in function.
  int paren = cut.Find(L'(');
  if (paren > 0) cut = cut.Left(paren);
  for (int i = 0; i < GetCount(); ++i) {
    if (!IsSelected(i)) continue;
    Qz_NxdCompItem* entry = GetEntry(i);
    Qz_WString old = entry->GetEventFunction(eventName);
    // A difference in case alone counts as unchanged here, unlike for an id.
    if (old.CompareNoCase(cut) == 0 && old.GetLength() == cut.GetLength()) continue;
    // The object answers 0 when it bound the function.
    if (entry->SetEventFunction(eventName, cut) != 0) continue;
    Step step;
    step.action = 4;
    step.id = entry->Name;
    step.attr = eventName;
    step.val = old;
    m_pending.push_back(step);
  }
  if (!m_pending.empty()) Commit();
  function = cut;
  return 1;
}

// ---------------------------------------------------------------------------
// Documents

Qz_WString NxdObjectPageModel::BuildSelectionXml() const {
  // ExportTo accepts this empty text and writes an empty buffer.
  if (GetSelectedCount() == 0) return Qz_WString();
  Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
  doc.AddDeclaration(L"1.0", qz_findcharset(m_owner->GetDefaultCodePage()));
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, RootTag());
  for (int i = 0; i < GetCount(); ++i) {
    if (!IsSelected(i)) continue;
    if (m_kind == kPageDataObjects)
      static_cast<Qz_DataObject*>(GetObject(i))->SaveXML(root);
    else
      static_cast<Qz_WebSvcObject*>(GetObject(i))->SaveXML(root);
  }
  Qz_WString text;
  doc.SaveXML(text, 1);
  return text;
}

Qz_ExprObject* NxdObjectPageModel::CreateFromElement(const Qz_DOMElement& element, const Qz_WString& name) {
  Qz_ExprObject* object = m_owner->CreateObject(m_kind, name);
  if (!object) return nullptr;
  // The element read as the object's own, under the new name.
  Qz_DOMElement copy(element);
  copy.SetTag(ItemTag());
  const Qz_NamedStrList* attrs = copy.GetAttrList();
  // Goes backwards because each removal shortens the list. Every spelling of the id is dropped, so
  // that the ID added next is the only one.
  for (int i = attrs ? attrs->Count() - 1 : -1; i >= 0; --i)
    if (SameNoCase(attrs->GetItem(i)->GetName(), kIdProperty)) copy.RemoveAttr(attrs->GetItem(i)->GetName());
  copy.AddAttrStr(L"ID", name);
  Qz_DOMElement* first = copy.GetChildElement(0);
  // A data object whose first child is not Contents gets its children wrapped in one: a second
  // copy of the element, retagged and without attributes, becomes the sole child. An element
  // without children is left as it is.
  if (m_kind == kPageDataObjects && first && !SameNoCase(first->GetTag(), L"Contents")) {
    Qz_DOMElement contents(element);
    contents.SetTag(L"Contents");
    contents.ClearAttrList();
    copy.ClearChildList();
    copy.AddChildElement(contents);
  }
  if (m_kind == kPageDataObjects)
    static_cast<Qz_DataObject*>(object)->LoadXML(&copy);
  else
    static_cast<Qz_WebSvcObject*>(object)->LoadXML(&copy);
  // Added after loading, because AddEntry takes the entry's name from the object's Id.
  AddEntry(object);
  Step step;
  step.action = 1;
  step.id = name;
  m_pending.push_back(step);
  return object;
}

// Gives 0 for text that cannot be parsed or an object that cannot be created, but 1 on a read-only
// page, where nothing is pasted. Items are taken from the root element of this kind, or from the
// top level if there is none.
int NxdObjectPageModel::PasteText(const wchar_t* text) {
  if (m_readOnly) return 1;
  Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
  if (!text || !*text || !doc.LoadXML(text)) return 0;
  std::vector<const Qz_DOMElement*> items;
  const Qz_DOMElemList& top = doc.GetRootList();
  const Qz_DOMElement* root = nullptr;
  for (int i = 0; i < top.Count() && !root; ++i)
    if (top.GetItem(i)->GetType() != QZ_NODE_PI && SameNoCase(top.GetItem(i)->GetTag(), RootTag())) root = top.GetItem(i);
  if (root) {
    for (int i = 0; i < root->GetChildElementCount(); ++i)
      if (SameNoCase(root->GetChildElement(i)->GetTag(), ItemTag())) items.push_back(root->GetChildElement(i));
  } else {
    for (int i = 0; i < top.Count(); ++i)
      if (top.GetItem(i)->GetType() != QZ_NODE_PI && SameNoCase(top.GetItem(i)->GetTag(), ItemTag()))
        items.push_back(top.GetItem(i));
  }
  int result = 1;
  Qz_WString last;
  for (const Qz_DOMElement* e : items) {
    Qz_WString id = ElementId(*e);
    // An item without an id is named after its tag: "DataObject", or "DataObject_0" if that is
    // taken.
    if (id.IsEmpty()) id = ItemTag();
    Qz_WString name = FreeName(id, 1);
    if (!CreateFromElement(*e, name)) {
      result = 0;
      // Objects created before the failure stay; they are still selected and committed below.
      break;
    }
    last = name;
  }
  if (!last.IsEmpty()) SelectObject(last);
  if (!m_pending.empty()) Commit();
  return result;
}

int NxdObjectPageModel::ExportTo(const wchar_t* path) const {
  if (!path || !*path) return 0;
  std::wstring file = path;
  size_t slash = file.find_last_of(L"\\/");
  size_t dot = file.find_last_of(L'.');
  // A dot counts only after the last separator: "a.b\file" becomes "a.b\file.dto", while
  // "file.xml" keeps its extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) file += L".dto";
  Qz_WString text = BuildSelectionXml();
  Qz_Buffer bytes;
  if (!text.IsEmpty()) {
    // The selection is wide text, so it is parsed again and saved as bytes in the owner's code
    // page.
    Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
    if (!doc.LoadXML(text.GetString()) || doc.SaveXML(bytes, 1, m_owner->GetDefaultCodePage()) <= 0) return 0;
  }
  return Qz_File::WriteFile(file.c_str(), bytes) < 0 ? 0 : 1;
}

int NxdObjectPageModel::ImportFrom(const wchar_t* path) {
  if (m_readOnly || !path) return 0;
  Qz_Buffer bytes;
  // An empty file is refused like an unreadable one.
  if (Qz_File::ReadFile(path, bytes) <= 0) return 0;
  Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
  if (!doc.LoadXML(bytes)) return 0;
  Qz_WString text;
  doc.SaveXML(text, 0);
  return PasteText(text);
}

// ---------------------------------------------------------------------------
// Undo

void NxdObjectPageModel::TrimToLimit(std::vector<Record>& list) const {
  int limit = m_owner->GetUndoLimit();
  // A negative limit means no limit, while 0 keeps no records at all. The oldest go first.
  if (limit < 0) return;
  while ((int)list.size() > limit) list.erase(list.begin());
}

void NxdObjectPageModel::Commit() {
  if (m_pending.empty()) return;
  Record record;
  record.steps.swap(m_pending);
  // The record keeps the state number from before the edit, and the edit gets one never used
  // before. With both counters at 5, an edit stores 5 and moves to 6; undo returns to 5, and a new
  // edit then gets 7, so different contents never share a number.
  record.state = m_state;
  m_state = ++m_nextState;
  m_undo.push_back(record);
  TrimToLimit(m_undo);
  // The redo records start from a state this edit has left behind.
  m_redo.clear();
  m_owner->NotifyModified();
}

// Reverses a record, last step first, since later steps may rest on earlier ones. Action 1 deletes
// the named object, 2 creates it again from its XML, 3 restores a property and 4 an event
// function. Each branch leaves its opposite step in m_pending.
int NxdObjectPageModel::ApplyRecord(const Record& record) {
  for (int s = (int)record.steps.size() - 1; s >= 0; --s) {
    const Step& step = record.steps[s];
    // Looked up anew for each step, because the previous one may have moved or renamed entries.
    int i = FindIndex(step.id);
    switch (step.action) {
      case 1:
        if (i >= 0) DeleteAt(i);
        break;
      case 2: {
        Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
        // The recorded id is used as it stands, without FreeName, so that other steps naming this
        // object still find it.
        if (doc.LoadXML(step.xml.GetString()) && doc.GetRootList().Count() > 0)
          CreateFromElement(*doc.GetRootList().GetItem(0), step.id);
        break;
      }
      case 3:
        if (i >= 0) {
          if (SameNoCase(step.attr, kIdProperty)) {
            RenameAt(i, step.val);
          } else {
            // SetSelectedProperty works through the selection, so the step's entry must be the
            // only one selected.
            SelectOnly(i);
            Qz_WString value(step.val);
            const int readOnly = m_readOnly;
            SetSelectedProperty(step.attr, value, 0, 0);
            m_readOnly = readOnly;
          }
        }
        break;
      case 4:
        if (i >= 0) {
          Qz_NxdCompItem* entry = GetEntry(i);
          Step back;
          back.action = 4;
          back.id = entry->Name;
          back.attr = step.attr;
          // The present function is read before it is overwritten, to become the value for the
          // opposite step.
          back.val = entry->GetEventFunction(step.attr);
          entry->SetEventFunction(step.attr, step.val);
          m_pending.push_back(back);
        }
        break;
      default:
        break;
    }
  }
  return 1;
}

int NxdObjectPageModel::UndoRedo(std::vector<Record>& source, std::vector<Record>& target) {
  if (m_readOnly || source.empty()) return 0;
  Record record = source.back();
  source.pop_back();
  // From here on m_pending must gather only the opposite steps that ApplyRecord produces.
  m_pending.clear();
  ApplyRecord(record);
  Record back;
  back.steps.swap(m_pending);
  // The state numbers change places: undoing from 6 to 5 puts 6 into the redo record, so that Redo
  // returns to 6.
  back.state = m_state;
  m_state = record.state;
  target.push_back(back);
  TrimToLimit(target);
  // Applying the steps may have changed the selection, so none is left.
  SelectOnly(-1);
  m_owner->NotifyModified();
  return 1;
}

int NxdObjectPageModel::Undo() { return UndoRedo(m_undo, m_redo); }
int NxdObjectPageModel::Redo() { return UndoRedo(m_redo, m_undo); }

void NxdObjectPageModel::ClearUndo() {
  m_undo.clear();
  m_redo.clear();
  m_pending.clear();
  // The present contents now count as the saved ones.
  m_savedState = m_state;
}
