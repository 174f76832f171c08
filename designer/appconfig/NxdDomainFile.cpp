#include "NxdDomainFile.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdProjectItems.h"

namespace {

bool IsItem(const Qz_DOMElement* e) { return e && e->GetTag().CompareNoCase(L"item") == 0; }

// The Url of the first ConnectGroup's Domaininfo, empty when there is none.
CString DomainUrl(LPCWSTR startXml, UINT codePage) {
  Qz_Buffer bytes;
  Qz_XmlDOM start(codePage);
  if (Qz_File::ReadFile(startXml, bytes) < 0 || !start.LoadXML(bytes)) return CString();
  Qz_DOMElement* group = start.FindTagRecurs(L"ConnectGroup");
  Qz_DOMElement* info = group ? group->GetChildElement(L"Domaininfo") : nullptr;
  return info ? CString(info->GetAttrStr(L"Url").GetString()) : CString();
}

}  // namespace

NxdDomainFile::NxdDomainFile() = default;
NxdDomainFile::~NxdDomainFile() = default;

int NxdDomainFile::Load(LPCWSTR startXml, UINT codePage) {
  m_doc.reset(new Qz_XmlDOM(codePage));
  m_root = nullptr;
  CString url = DomainUrl(startXml, codePage);
  m_path = url.IsEmpty() ? CString() : NxdMakeAbsolutePath(url, startXml);
  Qz_Buffer bytes;
  int result = 0;
  if (!m_path.IsEmpty() && Qz_File::ReadFile(m_path, bytes) >= 0) {
    if (!m_doc->LoadXML(bytes)) return -1;
    result = 1;
  }
  m_root = m_doc->FindTagRecurs(L"domain");
  if (!m_root) m_root = m_doc->GetRootList().AddElement(QZ_NODE_ELEMENT, L"domain");
  return result;
}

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
  for (const Qz_DOMElement* e = item; IsItem(e); e = e->GetParentElement())
    path = path.IsEmpty() ? IdOf(e) : IdOf(e) + L"." + path;
  return path;
}
