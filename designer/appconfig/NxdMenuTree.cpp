/*
 * Edits the application menu on a separate "Menu" element, which Load fills from the project and
 * Write copies back. In between, callers walk the items with ChildCount and ChildAt, read them
 * with FieldsOf, and change them with Apply, Add and Remove. Item pointers belong to the working
 * tree, so they end with a new Load or with the removal of the item or one of its ancestors.
 */
#include "NxdMenuTree.h"

#include <qz/QzXml.h>

#include "NxdShellUtil.h"

namespace {

const wchar_t kSeparatorText[] = L"--------";

Qz_DOMElement* ConnectGroupOf(const Qz_XmlDOM* doc) {
  return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
}

// Decides which child nodes count as menu items; nodes of other types are skipped in counting and
// indexing, and are not written back.
bool IsElement(const Qz_DOMElement* e) {
  return e && (e->GetType() == QZ_NODE_ELEMENT || e->GetType() == QZ_NODE_EMPTY ||
               e->GetType() == QZ_NODE_TEXTONLY || e->GetType() == QZ_NODE_CDATAONLY);
}

}  // namespace

NxdMenuTree::NxdMenuTree() : m_root(new Qz_DOMElement(QZ_NODE_ELEMENT, L"Menu")) {}
NxdMenuTree::~NxdMenuTree() = default;

BOOL NxdMenuTree::Load(const Qz_XmlDOM* startXml) {
  // Reset before the lookup, so a failed load leaves an empty menu, not the previous one.
  m_root.reset(new Qz_DOMElement(QZ_NODE_ELEMENT, L"Menu"));
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  if (!connect) return FALSE;
  if (Qz_DOMElement* menu = connect->GetChildElement(L"Menu")) {
    *m_root = *menu;
    m_root->SetType(QZ_NODE_ELEMENT);
  }
  return TRUE;
}

int NxdMenuTree::ChildCount(const Qz_DOMElement* item) {
  int n = 0;
  for (int i = 0; item && i < item->GetChildElementCount(); ++i)
    if (IsElement(item->GetChildElement(i))) ++n;
  return n;
}

Qz_DOMElement* NxdMenuTree::ChildAt(const Qz_DOMElement* item, int k) {
  for (int i = 0; item && i < item->GetChildElementCount(); ++i) {
    Qz_DOMElement* c = item->GetChildElement(i);
    // k goes down only for nodes that pass IsElement, so it is an index among items, not among all
    // child nodes.
    if (IsElement(c) && k-- == 0) return c;
  }
  return nullptr;
}

BOOL NxdMenuTree::IsSeparator(const Qz_DOMElement* item) {
  if (!item || item->GetAttrStr(L"Text").Compare(L"-") != 0) return FALSE;
  Qz_WString flag = item->GetAttrStr(L"Separator");
  return flag.IsEmpty() || flag.CompareNoCase(L"true") == 0;
}

CString NxdMenuTree::TreeText(const Qz_DOMElement* item, BOOL topLevel) {
  if (!item) return CString();
  if (IsSeparator(item)) return kSeparatorText;
  const Qz_NamedStr* text = const_cast<Qz_DOMElement*>(item)->GetAttrItem(L"Text");
  if (!text) return kSeparatorText;
  if (text->GetValue().IsEmpty()) return topLevel ? CString(kSeparatorText) : CString();
  return text->GetValue().GetString();
}

NxdMenuFields NxdMenuTree::FieldsOf(const Qz_DOMElement* item) {
  NxdMenuFields f;
  if (!item) return f;
  f.id = item->GetAttrStr(L"Id").GetString();
  f.text = item->GetAttrStr(L"Text").GetString();
  // An item with sub-items shows no url, and Apply in turn leaves its stored url untouched.
  f.url = ChildCount(item) ? CString() : CString(item->GetAttrStr(L"url").GetString());
  // A missing Enable reads as FALSE, although a fresh NxdMenuFields starts with TRUE.
  f.enable = item->GetAttrStr(L"Enable").CompareNoCase(L"true") == 0;
  f.separator = IsSeparator(item);
  if (f.separator) {
    f.id.Empty();
    f.url.Empty();
    f.text = kSeparatorText;
  }
  return f;
}

int NxdMenuTree::Apply(Qz_DOMElement* item, const NxdMenuFields& f, UINT codePage, UINT checks) {
  if (!item) return 0;
  if (f.separator) {
    // Clearing removes Id, url and Enable as well; sub-items stay.
    item->ClearAttrList();
    item->AddAttrStr(L"Text", L"-");
    item->AddAttrStr(L"Separator", L"true");
    return 1;
  }
  // The check runs before the first attribute is stored, so a refused Id leaves the item as it
  // was.
  if (!ValidateNameText(f.id, codePage, L"part of Id", checks)) return 0;
  item->AddAttrStr(L"Id", f.id);
  item->AddAttrStr(L"Text", f.text);
  if (!ChildCount(item)) item->AddAttrStr(L"url", f.url);
  item->AddAttrStr(L"Enable", f.enable ? L"true" : L"false");
  // Written out because IsSeparator takes Text "-" without this attribute as a separator; with
  // "false" such an item stays an ordinary one.
  item->AddAttrStr(L"Separator", L"false");
  return 1;
}

// Searches all levels below the element, ignoring case.
BOOL NxdMenuTree::TextTaken(const Qz_DOMElement* element, const CString& text) const {
  for (int i = 0; i < ChildCount(element); ++i) {
    const Qz_DOMElement* c = ChildAt(element, i);
    if (c->GetAttrStr(L"Text").CompareNoCase(text) == 0 || TextTaken(c, text)) return TRUE;
  }
  return FALSE;
}

Qz_DOMElement* NxdMenuTree::Add(Qz_DOMElement* parent, Qz_DOMElement* after) {
  Qz_DOMElement* owner = parent ? parent : m_root.get();
  CString text;
  // Takes the first free number: with NewMenu0 and NewMenu2 in use the text is NewMenu1.
  for (int n = 0;; ++n) {
    text.Format(L"NewMenu%d", n);
    if (!TextTaken(m_root.get(), text)) break;
  }
  Qz_DOMElement item(QZ_NODE_EMPTY, L"Item");
  item.AddAttrStr(L"Id", L"999");
  item.AddAttrStr(L"Text", text);
  item.AddAttrStr(L"url", L"");
  item.AddAttrStr(L"Enable", L"true");
  if (parent) parent->RemoveAttr(L"url");
  if (owner->GetType() == QZ_NODE_EMPTY) owner->SetType(QZ_NODE_ELEMENT);
  Qz_DOMElemList* nodes = owner->GetChildList();
  // The position counts all child nodes, not only items. If after is the node at 2, the new item
  // goes in at 3; if it is null or not a child of this owner, the item goes last.
  int at = owner->GetChildCount();
  for (int i = 0; after && nodes && i < nodes->Count(); ++i)
    if (nodes->GetItem(i) == after) at = i + 1;
  // The local item ends with this function, so callers must use the returned element.
  return owner->InsertChildElement(at, item);
}

Qz_DOMElement* NxdMenuTree::ParentOf(const Qz_DOMElement* item) { return item ? item->GetParentElement() : nullptr; }

// A null item or an element without a parent gives FALSE.
BOOL NxdMenuTree::Remove(Qz_DOMElement* item) {
  Qz_DOMElement* parent = ParentOf(item);
  return parent && parent->RemoveChild(item) ? TRUE : FALSE;
}

BOOL NxdMenuTree::Write(Qz_XmlDOM* startXml) const {
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  if (!connect) return FALSE;
  Qz_DOMElement* menu = connect->GetChildElement(L"Menu");
  if (!menu) {
    if (connect->GetType() == QZ_NODE_EMPTY) connect->SetType(QZ_NODE_ELEMENT);
    menu = connect->AddChildElement(QZ_NODE_ELEMENT, L"Menu");
    if (!menu) return FALSE;
  }
  // the menu keeps its own attributes; its items are the working ones
  menu->ClearChildList();
  // The section may have been QZ_NODE_EMPTY; it is about to take children.
  menu->SetType(QZ_NODE_ELEMENT);
  for (int i = 0; i < m_root->GetChildElementCount(); ++i) {
    Qz_DOMElement* c = m_root->GetChildElement(i);
    // Adds copies, so the working tree stays usable for further edits after a write.
    if (IsElement(c)) menu->AddChildElement(*c);
  }
  return TRUE;
}
