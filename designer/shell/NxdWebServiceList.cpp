/*
 * Keeps a list of web services as an XML document and turns parsed WSDL descriptions into elements
 * of that document. Load fills the document and, from it, two parallel arrays of names and URLs,
 * where one index means the same service in both. ConvertSchema rebuilds the children of one entry
 * through the helpers above it and then writes the whole document with Save, so the entry has to
 * belong to this list's document to reach the file. A separate function creates the user icon file
 * in the same way.
 */
#include "NxdWebServiceList.h"

#include <qz/QzFile.h>

#include "NxdShellServices.h"

namespace {

// Elements start empty and become elements with content once they have children.
Qz_DOMElement* AddEmpty(Qz_DOMElement* parent, LPCWSTR tag) {
  // The parent may still be of the empty type from its own creation, so it becomes a content
  // element before it takes a child.
  parent->SetType(QZ_NODE_ELEMENT);
  return parent->AddChildElement(QZ_NODE_EMPTY, tag);
}

void CloseElement(Qz_DOMElement* e) { e->SetType(e->IsHaveChild() ? QZ_NODE_ELEMENT : QZ_NODE_EMPTY); }

// Only the part after the first colon is compared, and a type without a prefix is never complex:
// "tns:Order" matches a complex named Order, plain "Order" does not.
bool IsComplexType(const NxdWsdlDescription& d, const std::wstring& type) {
  size_t colon = type.find(L':');
  if (colon == std::wstring::npos) return false;
  std::wstring local = type.substr(colon + 1);
  for (const NxdWsdlComplex& c : d.complexes)
    if (c.name == local) return true;
  return false;
}

// A null iotype leaves that attribute out, as for the fields of a complex type.
void AddParam(const NxdWsdlDescription& d, Qz_DOMElement* parent, LPCWSTR tag, const std::wstring& name,
              const std::wstring& type, const int* iotype) {
  Qz_DOMElement* p = AddEmpty(parent, tag);
  p->AddAttrStr(L"Name", name.c_str());
  p->AddAttrStr(L"Type", type.c_str());
  if (iotype) p->AddAttrStr(L"iotype", std::to_wstring(*iotype).c_str());
  if (IsComplexType(d, type)) p->AddAttrStr(L"complex", L"1");
}

void AddMethod(const NxdWsdlDescription& d, Qz_DOMElement* service, const NxdWsdlMethod& m) {
  Qz_DOMElement* e = AddEmpty(service, L"method");
  e->AddAttrStr(L"Name", m.name.c_str());
  // An input whose iotype is 0 is written as an output element; any other value gives a param.
  for (const NxdWsdlParam& p : m.inputs) AddParam(d, e, p.iotype ? L"param" : L"output", p.name, p.type, &p.iotype);
  if (!m.returnName.empty()) AddParam(d, e, L"output", m.returnName, m.returnType, &m.iotype);
  CloseElement(e);
}

void AddComplexes(const NxdWsdlDescription& d, Qz_DOMElement* entry) {
  if (d.complexes.empty()) return;
  Qz_DOMElement* list = AddEmpty(entry, L"complexes");
  for (const NxdWsdlComplex& c : d.complexes) {
    Qz_DOMElement* e = AddEmpty(list, L"complex");
    e->AddAttrStr(L"Name", c.name.c_str());
    if (c.isEnum) e->AddAttrStr(L"enum", L"1");
    if (c.elementQualified) e->AddAttrStr(L"elementFormDefault", L"qualified");
    if (c.attributeQualified) e->AddAttrStr(L"attributeFormDefault", L"qualified");
    for (const NxdWsdlParam& f : c.fields) AddParam(d, e, L"param", f.name, f.type, nullptr);
    CloseElement(e);
  }
}

}  // namespace

NxdWebServiceList::NxdWebServiceList(UINT codePage) : m_document(codePage), m_codePage(codePage) {}

NxdWebServiceList::~NxdWebServiceList() {}

void NxdWebServiceList::Report(const std::wstring& text) { GetShellServices()->ShowWarning(text.c_str()); }

BOOL NxdWebServiceList::Load(const std::wstring& path) {
  // A missing file fails silently, while unreadable or invalid ones are reported. Until the read
  // succeeds, the previous document and arrays stay as they were.
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path.c_str(), bytes) < 0) {
    Qz_WString reason;
    reason.Set(bytes.GetData(), bytes.GetLength(), CP_ACP);
    Report(L"Fail to read file " + path + L". [" + reason.GetString() + L"]");
    return FALSE;
  }
  m_document.Clear();
  m_names.RemoveAll();
  m_urls.RemoveAll();
  if (!m_document.LoadXML(bytes)) {
    m_document.Clear();
    Report(L"[83BF0534] Invalid XML. [" + path + L"]");
    return FALSE;
  }
  Qz_DOMElement* root = m_document.GetRootList().GetSafeItem(L"WebService");
  // Without a WebService root the loop is skipped and the load succeeds with empty arrays.
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (!e->GetAttrItem(L"Name") || !e->GetAttrItem(L"Url")) return FALSE;
    m_names.Add(e->GetAttrStr(L"Name"));
    m_urls.Add(e->GetAttrStr(L"Url"));
  }
  return TRUE;
}

BOOL NxdWebServiceList::Save(const std::wstring& path) const {
  Qz_Buffer bytes;
  // Serializing into memory first means a failure here leaves the existing file untouched.
  if (!m_document.SaveXML(bytes, 1, m_codePage)) return FALSE;
  return Qz_File::WriteFile(path.c_str(), bytes) >= 0 ? TRUE : FALSE;
}

BOOL NxdWebServiceList::Reset() {
  m_document.SetCodePage(m_codePage);
  m_document.SetCharSet(m_codePage, nullptr, 1);
  return m_document.GetRootList().AddElement(QZ_NODE_EMPTY, L"WebService") ? TRUE : FALSE;
}

BOOL NxdWebServiceList::ConvertSchema(Qz_DOMElement* entry, const NxdWsdlDescription& d, const std::wstring& path) {
  if (!entry) return FALSE;
  // Old children go first, so converting again replaces the schema instead of appending to it.
  entry->ClearChildList();
  if (!d.namespaces.empty()) {
    Qz_DOMElement* list = AddEmpty(entry, L"namespaces");
    for (const auto& ns : d.namespaces) {
      Qz_DOMElement* e = AddEmpty(list, L"namespace");
      e->AddAttrStr(L"Name", ns.first.c_str());
      e->AddAttrStr(L"Value", ns.second.c_str());
    }
  }
  for (const NxdWsdlService& s : d.services) {
    Qz_DOMElement* e = AddEmpty(entry, L"service");
    e->AddAttrStr(L"Name", s.name.c_str());
    for (const NxdWsdlMethod& m : s.methods) AddMethod(d, e, m);
    CloseElement(e);
  }
  AddComplexes(d, entry);
  CloseElement(entry);
  Save(path);  // a failed write of the list is not reported
  return TRUE;
}

BOOL CreateUserIconFile(const std::wstring& path, UINT codePage, Qz_XmlDOM& document) {
  Qz_XmlDOM doc(codePage);
  doc.SetCharSet(codePage, nullptr, 1);
  if (!doc.GetRootList().AddElement(QZ_NODE_EMPTY, L"UserIcon")) return FALSE;
  Qz_Buffer bytes;
  if (!doc.SaveXML(bytes, 1, codePage) || Qz_File::WriteFile(path.c_str(), bytes) < 0) return FALSE;
  // The caller's document is replaced only after the file is written; on failure it keeps its
  // content.
  document = doc;
  return TRUE;
}
