/*
 * Reads, edits and writes a domain file, an XML tree of nested item elements under a domain root.
 * The file's location comes from the Url of Domaininfo in the Start XML, and WriteDomainInfo
 * stores that Url there. The object owns the document, and m_root and the item pointers point into
 * it, so they end with the next load. The item functions work on the elements passed to them, and
 * Save writes the whole document.
 */
#include "NxdDomainFile.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdProjectItems.h"

namespace {

bool IsItem(const Qz_DOMElement* e) { return e && e->GetTag().CompareNoCase(L"item") == 0; }

// The Url of the first ConnectGroup's Domaininfo, empty when there is none.
CString DomainUrlOf(const Qz_XmlDOM* start) {
  Qz_DOMElement* group = start ? start->FindTagRecurs(L"ConnectGroup") : nullptr;
  Qz_DOMElement* info = group ? group->GetChildElement(L"Domaininfo") : nullptr;
  return info ? CString(info->GetAttrStr(L"Url").GetString()) : CString();
}

CString DomainUrl(LPCWSTR startXml, UINT codePage) {
  Qz_Buffer bytes;
  Qz_XmlDOM start(codePage);
  // A Start XML that cannot be read gives an empty Url, the same as one without Domaininfo, and
  // LoadUrl then starts a new domain with an empty path.
  if (Qz_File::ReadFile(startXml, bytes) < 0 || !start.LoadXML(bytes)) return CString();
  return DomainUrlOf(&start);
}

// Puts a parent before its children and finishes its subtree before the next sibling.
void Walk(const Qz_DOMElement* element, std::vector<Qz_DOMElement*>& out) {
  for (Qz_DOMElement* item : NxdDomainFile::Items(element)) {
    out.push_back(item);
    Walk(item, out);
  }
}

}  // namespace

// Names, kinds and the values passed to StoreItem share one index, so a change of order has to be
// made in all of them.
const wchar_t* const NxdDomainFile::kRowNames[8] = {L"id",     L"text", L"format", L"visible",
                                                   L"enable", L"type", L"limit",  L"Decimal"};
const int NxdDomainFile::kRowKinds[8] = {1, 1, 1, 2, 2, 15, 1, 1};

NxdDomainFile::NxdDomainFile() = default;
NxdDomainFile::~NxdDomainFile() = default;

int NxdDomainFile::Load(LPCWSTR startXml, UINT codePage) {
  return LoadUrl(DomainUrl(startXml, codePage), startXml, codePage);
}

// Takes the Url from the document in memory, so unsaved changes count; the path serves to make a
// relative Url absolute.
int NxdDomainFile::Load(const Qz_XmlDOM* startXml, LPCWSTR startXmlPath, UINT codePage) {
  return LoadUrl(DomainUrlOf(startXml), startXmlPath, codePage);
}

// Answers 1 for a file that was read, 0 for a new domain and -1 for a file that exists but cannot
// be used. After -1 m_root stays null.
int NxdDomainFile::LoadUrl(const CString& url, LPCWSTR startXml, UINT codePage) {
  m_doc.reset(new Qz_XmlDOM(codePage));
  m_root = nullptr;
  m_path = url.IsEmpty() ? CString() : NxdMakeAbsolutePath(url, startXml);
  Qz_Buffer bytes;
  int result = 0;
  if (!m_path.IsEmpty() && Qz_File::ReadFile(m_path, bytes) >= 0) {
    if (!m_doc->LoadXML(bytes)) return -1;
    result = 1;
  } else if (!m_path.IsEmpty() && ::GetFileAttributesW(m_path) != INVALID_FILE_ATTRIBUTES) {
    // there but not readable (held by another program, or not a file):
    // a new domain would be written over it
    return -1;
  }
  // the file always declares the project's code page
  m_doc->SetCharSet(codePage, nullptr, 1);
  m_root = m_doc->FindTagRecurs(L"domain");
  if (!m_root) m_root = m_doc->GetRootList().AddElement(QZ_NODE_ELEMENT, L"domain");
  return result;
}

// Collects direct children, not deeper ones. The result is a separate list, so DeleteItem can
// remove a child while going through it.
std::vector<Qz_DOMElement*> NxdDomainFile::Items(const Qz_DOMElement* element) {
  std::vector<Qz_DOMElement*> items;
  for (int i = 0; element && i < element->GetChildElementCount(); ++i)
    if (IsItem(element->GetChildElement(i))) items.push_back(element->GetChildElement(i));
  return items;
}

CString NxdDomainFile::IdOf(const Qz_DOMElement* item) {
  return item ? CString(item->GetAttrStr(L"id").GetString()) : CString();
}

CString NxdDomainFile::PathOf(const Qz_DOMElement* item) {
  CString path;
  // Climbs from the item and puts each parent's id in front, stopping at the first element that is
  // not an item. An item c inside b inside a gives a.b.c.
  for (const Qz_DOMElement* e = item; IsItem(e); e = e->GetParentElement())
    path = path.IsEmpty() ? IdOf(e) : IdOf(e) + L"." + path;
  return path;
}

void NxdDomainFile::StoreItem(Qz_DOMElement* item, const CString values[8]) {
  if (!item) return;
  // The whole attribute list is replaced, so attributes outside the eight rows are lost, and an
  // empty value leaves its attribute out.
  item->ClearAttrList();
  for (int i = 0; i < 8; ++i)
    if (!values[i].IsEmpty()) item->AddAttrStr(kRowNames[i], values[i]);
}

// Ids are compared among the children of one parent, ignoring letter case; the same id may occur
// elsewhere in the tree.
BOOL NxdDomainFile::HasChildId(const Qz_DOMElement* parent, LPCWSTR id, const Qz_DOMElement* except) {
  for (Qz_DOMElement* item : Items(parent))
    if (item != except && IdOf(item).CompareNoCase(id) == 0) return TRUE;
  return FALSE;
}

Qz_DOMElement* NxdDomainFile::AddItem(Qz_DOMElement* parent) {
  if (!parent) return nullptr;
  CString id;
  // Takes the lowest free number under this parent: with Domain0 and Domain2 present, the new item
  // is Domain1.
  for (int n = 0;; ++n) {
    id.Format(L"Domain%d", n);
    if (!HasChildId(parent, id, nullptr)) break;
  }
  // The parent may be an empty tag, as new items are, and has to become a normal element before it
  // gets a child.
  parent->SetType(QZ_NODE_ELEMENT);
  Qz_DOMElement* item = parent->AddChildElement(QZ_NODE_EMPTY, L"item");
  if (item) item->AddAttrStr(L"Id", id);
  return item;
}

int NxdDomainFile::DeleteItem(Qz_DOMElement* parent, LPCWSTR id) {
  for (Qz_DOMElement* item : Items(parent)) {
    if (IdOf(item).CompareNoCase(id) != 0) continue;
    parent->RemoveChild(item);
    // An item that lost its last child element goes back to an empty tag; the domain root is not
    // an item and keeps its type.
    if (IsItem(parent) && parent->GetChildElementCount() == 0) {
      parent->ClearChildList();
      parent->SetType(QZ_NODE_EMPTY);
    }
    return 1;
  }
  return 0;
}

std::vector<Qz_DOMElement*> NxdDomainFile::TreeOrder(const Qz_DOMElement* root) {
  std::vector<Qz_DOMElement*> items;
  Walk(root, items);
  return items;
}

// Searches in tree order for a case-sensitive part of the attribute's text, without wrapping
// around. From the third of five items, next tries the fourth and fifth, previous the second and
// first, and both try the third itself last. A start outside the list, such as the root, makes
// next begin at the first item and previous find nothing.
Qz_DOMElement* NxdDomainFile::Find(const Qz_DOMElement* root, const Qz_DOMElement* start, LPCWSTR attribute,
                                   LPCWSTR text, BOOL next) {
  if (!text || !*text || !attribute) return nullptr;
  auto matches = [&](const Qz_DOMElement* e) { return wcsstr(e->GetAttrStr(attribute).GetString(), text) != nullptr; };
  std::vector<Qz_DOMElement*> order = TreeOrder(root);
  int at = -1;  // the root stands before the first item
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == start) at = (int)i;
  if (next) {
    for (int i = at + 1; i < (int)order.size(); ++i)
      if (matches(order[i])) return order[i];
  } else {
    for (int i = at - 1; i >= 0; --i)
      if (matches(order[i])) return order[i];
  }
  if (at >= 0 && matches(order[at])) return order[at];
  return nullptr;
}

// Answers 1 when written, and 0 without a document or path or when building or writing the text
// fails.
int NxdDomainFile::Save(LPCWSTR path, UINT codePage) const {
  if (!m_doc || !path || !*path) return 0;
  Qz_Buffer bytes;
  if (!m_doc->SaveXML(bytes, 1, codePage)) return 0;
  // through a temporary file, a read-only file refused
  return Qz_File::WriteFile(path, bytes) < 0 ? 0 : 1;
}

int NxdDomainFile::WriteDomainInfo(Qz_XmlDOM* startXml, LPCWSTR url) {
  Qz_DOMElement* group = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!group) return 0;
  Qz_DOMElement* info = group->GetChildElement(L"Domaininfo");
  // A missing Domaininfo is created, but a missing ConnectGroup is not and gives 0.
  if (!info) {
    group->SetType(QZ_NODE_ELEMENT);
    info = group->AddChildElement(QZ_NODE_EMPTY, L"Domaininfo");
  }
  if (!info) return 0;
  info->AddAttrStr(L"Url", url);
  info->AddAttrStr(L"Ext", L"xml");
  info->AddAttrStr(L"Version", L"1000");
  return 1;
}
