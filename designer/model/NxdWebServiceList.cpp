/*
 * Keeps a list of web services as an XML document and mirrors the names and addresses of its
 * entries in two parallel lists, in which one index stands for one entry. A loaded WSDL is first
 * copied into plain structs, then written as child elements below an entry, and then the whole
 * document is saved. Loading replaces the document and both lists together; adding and removing
 * change the document first and then the row found by name. The name, compared without regard to
 * case, is the key that joins them.
 */
#include "NxdWebServiceList.h"

#include <qz/QzFile.h>
#include <qz/QzWebSvcClient.h>

#include "NxdShellServices.h"

namespace {

// Elements start empty and become elements with content once they have children.
Qz_DOMElement* AddEmpty(Qz_DOMElement* parent, LPCWSTR tag) {
  parent->SetType(QZ_NODE_ELEMENT);
  return parent->AddChildElement(QZ_NODE_EMPTY, tag);
}

// Settles the type by the children really present, so a service without methods, or an entry whose
// old children were cleared, ends as an empty node.
void CloseElement(Qz_DOMElement* e) { e->SetType(e->IsHaveChild() ? QZ_NODE_ELEMENT : QZ_NODE_EMPTY); }

// True only for a prefixed type whose local part is among the described types: "tns:Order" is cut
// at the first colon and "Order" looked up with case, while a bare "Order" gives false. The prefix
// itself is not checked.
bool IsComplexType(const NxdWsdlDescription& d, const std::wstring& type) {
  size_t colon = type.find(L':');
  if (colon == std::wstring::npos) return false;
  std::wstring local = type.substr(colon + 1);
  for (const NxdWsdlComplex& c : d.complexes)
    if (c.name == local) return true;
  return false;
}

// A null iotype leaves the attribute out, as for the fields of complex types; 0 is a real value
// and could not stand for none.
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
  // Type 0, a pure output, shares the tag of the return value; 1 and 2 both become "param" and
  // differ only by the number written.
  for (const NxdWsdlParam& p : m.inputs) AddParam(d, e, p.iotype ? L"param" : L"output", p.name, p.type, &p.iotype);
  // Without a return name the method's own I/O type is not written either, since this is its only
  // place.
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
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path.c_str(), bytes) < 0) {
    // After a failed read the buffer holds the reason as ANSI text, not file content.
    Qz_WString reason;
    reason.Set(bytes.GetData(), bytes.GetLength(), CP_ACP);
    Report(L"Fail to read file " + path + L". [" + reason.GetString() + L"]");
    return FALSE;
  }
  // Cleared only once the read has succeeded, so an unreadable file costs nothing that was loaded
  // before.
  m_document.Clear();
  m_names.RemoveAll();
  m_urls.RemoveAll();
  if (!m_document.LoadXML(bytes)) {
    m_document.Clear();
    Report(L"[83BF0534] Invalid XML. [" + path + L"]");
    return FALSE;
  }
  // A document without this root still loads: the loop does not run and the lists stay empty.
  Qz_DOMElement* root = m_document.GetRootList().GetSafeItem(L"WebService");
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    // Both attributes are tested before either is added, which keeps the two lists the same
    // length.
    if (!e->GetAttrItem(L"Name") || !e->GetAttrItem(L"Url")) return FALSE;
    m_names.Add(e->GetAttrStr(L"Name"));
    m_urls.Add(e->GetAttrStr(L"Url"));
  }
  return TRUE;
}

BOOL NxdWebServiceList::Save(const std::wstring& path) const {
  Qz_Buffer bytes;
  if (!m_document.SaveXML(bytes, 1, m_codePage)) return FALSE;
  return Qz_File::WriteFile(path.c_str(), bytes) >= 0 ? TRUE : FALSE;
}

// Appends a root without looking for one, so it fits only a document that has none.
BOOL NxdWebServiceList::Reset() {
  m_document.SetCodePage(m_codePage);
  m_document.SetCharSet(m_codePage, nullptr, 1);
  return m_document.GetRootList().AddElement(QZ_NODE_EMPTY, L"WebService") ? TRUE : FALSE;
}

BOOL NxdWebServiceList::ConvertSchema(Qz_DOMElement* entry, const NxdWsdlDescription& d, const std::wstring& path) {
  if (!entry) return FALSE;
  FillSchema(entry, d);
  Save(path);  // a failed write of the list is not reported
  return TRUE;
}

void NxdWebServiceList::FillSchema(Qz_DOMElement* entry, const NxdWsdlDescription& d) {
  // Only the children go; the entry's own name and address stay.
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
}

namespace {

// Whatever is neither "out" nor "inout", an empty text included, counts as "in".
int ParamIoType(const Qz_WString& io) {
  if (io.CompareNoCase(L"out") == 0) return 0;
  if (io.CompareNoCase(L"inout") == 0) return 1;
  return 2;
}

// Numbered differently from parameters: "in" is 1 here but 2 there, so the two must not be mixed.
// Unknown or empty text gives 3.
int MethodIoType(const Qz_WString& io) {
  if (io.CompareNoCase(L"in") == 0) return 1;
  if (io.CompareNoCase(L"out") == 0) return 2;
  return 3;
}

NxdWsdlMethod MethodOf(const Qz_WebSvcMethod& m) {
  NxdWsdlMethod method;
  method.name = m.name.GetString();
  for (int i = 0; i < m.GetParamCount(); ++i) {
    const Qz_WebSvcParam* p = m.GetParam(i);
    if (p) method.inputs.push_back({p->name.GetString(), p->type.GetString(), ParamIoType(p->ioType)});
  }
  method.returnName = m.returnName.GetString();
  method.returnType = m.returnType.GetString();
  method.iotype = MethodIoType(m.ioType);
  return method;
}

}  // namespace

NxdWsdlDescription NxdDescriptionOf(Qz_WebSvcClient& client) {
  NxdWsdlDescription d;
  for (int i = 0; i < client.GetNamespaceCount(); ++i)
    if (const Qz_WsdlNamespace* ns = client.GetNamespace(i))
      d.namespaces.emplace_back(ns->prefix.GetString(), ns->uri.GetString());
  Qz_WebSvcInfosList* services = client.GetServiceList();
  for (int i = 0; services && i < services->Count(); ++i) {
    Qz_WebSvcInfo* s = services->GetItem(i);
    if (!s) continue;
    NxdWsdlService service{s->name.GetString(), {}};
    for (int k = 0; k < s->GetMethodCount(); ++k)
      if (Qz_WebSvcMethod* m = s->GetMethod(k)) service.methods.push_back(MethodOf(*m));
    d.services.push_back(service);
  }
  for (int i = 0; i < client.GetComplexTypeCount(); ++i) {
    Qz_WebSvcComplexType* t = client.GetComplexType(i);
    if (!t) continue;
    NxdWsdlComplex c{t->name.GetString(), t->isEnum != 0, t->elementQualified != 0, t->attributeQualified != 0, {}};
    // The 0 is a filler: AddComplexes passes null for fields, so it is never written.
    for (int k = 0; k < t->GetFieldCount(); ++k)
      if (const Qz_WebSvcParam* f = t->GetField(k)) c.fields.push_back({f->name.GetString(), f->type.GetString(), 0});
    d.complexes.push_back(c);
  }
  return d;
}

int NxdWebServiceList::FindName(const std::wstring& name) const {
  for (int i = 0; i < m_names.Count(); ++i)
    if (m_names.GetItemNN(i).CompareNoCase(name.c_str()) == 0) return i;
  return -1;
}

Qz_DOMElement* NxdWebServiceList::AddService(const std::wstring& name, const std::wstring& url,
                                             const NxdWsdlDescription& d, const std::wstring& path, BOOL* saved) {
  // Set first, so that the early returns with null also tell that nothing was written.
  if (saved) *saved = FALSE;
  Qz_DOMElement* root = m_document.GetRootList().GetSafeItem(L"WebService");
  if (!root) {
    if (m_document.GetRootList().Count() == 0) Reset();
    root = m_document.GetRootList().GetSafeItem(L"WebService");
    if (!root) root = m_document.GetRootList().AddElement(QZ_NODE_EMPTY, L"WebService");
    if (!root) return nullptr;
  }
  // The document, not the names list, decides whether the service exists.
  Qz_DOMElement* entry = nullptr;
  for (int i = 0; i < root->GetChildElementCount() && !entry; ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e && e->GetAttrItem(L"Name") && e->GetAttrStr(L"Name").CompareNoCase(name.c_str()) == 0) entry = e;
  }
  if (entry) {
    entry->AddAttrStr(L"Url", url.c_str());
  } else {
    root->SetType(QZ_NODE_ELEMENT);
    entry = root->AddChildElement(QZ_NODE_EMPTY, L"WSDL");
    if (!entry) return nullptr;
    entry->AddAttrStr(L"Name", name.c_str());
    entry->AddAttrStr(L"Url", url.c_str());
  }
  FillSchema(entry, d);
  // The names and addresses lists follow the document: one row per entry.
  const int index = FindName(name);
  if (index < 0) {
    m_names.Add(name.c_str());
    m_urls.Add(url.c_str());
  } else {
    if (Qz_WString* address = m_urls.GetItem(index)) *address = url.c_str();
  }
  // A failed write does not undo the change: the entry is returned and stays in memory, and saved
  // is the only sign.
  const BOOL written = Save(path);
  if (saved) *saved = written;
  return entry;
}

Qz_DOMElement* NxdWebServiceList::LoadAndAddService(const std::wstring& name, const std::wstring& url,
                                                    const std::wstring& path, std::wstring& error, BOOL* saved) {
  Qz_WebSvcClient client;
  client.SetWSDL(url.c_str());
  if (client.LoadWSDL(0) != QZ_WSDL_OK) {
    error = client.GetLastErrorMsg().GetString();
    if (saved) *saved = FALSE;
    return nullptr;
  }
  return AddService(name, url, NxdDescriptionOf(client), path, saved);
}

void NxdWebServiceList::RemoveEntry(Qz_DOMElement* entry) {
  Qz_DOMElement* root = m_document.GetRootList().GetSafeItem(L"WebService");
  if (!root || !entry) return;
  // The row is looked up before the removal, because the entry's name is needed and the pointer is
  // not used after RemoveChild.
  const int index = FindName(entry->GetAttrStr(L"Name").GetString());
  root->RemoveChild(entry);
  if (index >= 0) {
    m_names.Delete(index);
    m_urls.Delete(index);
  }
}

BOOL CreateUserIconFile(const std::wstring& path, UINT codePage, Qz_XmlDOM& document) {
  // Built and written as a local document first, so a failure leaves the caller's document
  // untouched.
  Qz_XmlDOM doc(codePage);
  doc.SetCharSet(codePage, nullptr, 1);
  if (!doc.GetRootList().AddElement(QZ_NODE_EMPTY, L"UserIcon")) return FALSE;
  Qz_Buffer bytes;
  if (!doc.SaveXML(bytes, 1, codePage) || Qz_File::WriteFile(path.c_str(), bytes) < 0) return FALSE;
  document = doc;
  return TRUE;
}
