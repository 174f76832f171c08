/*
 * Edits the section on a detached copy, so the Start XML stays unchanged until Write puts the copy
 * in. Load comes first and replaces the empty section made by the constructor; Add and Remove then
 * change the copy's children, while Apply works on whichever entry it is given.
 */
#include "NxdExtapiEdit.h"

#include <qz/QzXml.h>

namespace {

Qz_DOMElement* ConnectGroupOf(const Qz_XmlDOM* doc) {
  return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
}

}  // namespace

NxdExtapiEdit::NxdExtapiEdit() : m_copy(new Qz_DOMElement(QZ_NODE_ELEMENT, L"EXTAPIS")) {}
NxdExtapiEdit::~NxdExtapiEdit() = default;

void NxdExtapiEdit::Load(const Qz_XmlDOM* startXml) {
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  Qz_DOMElement* section = connect ? connect->GetChildElement(L"EXTAPIS") : nullptr;
  // The reset destroys the former copy, so element pointers obtained from GetCopy or Add before a
  // Load must not be used after it.
  m_copy.reset(section ? new Qz_DOMElement(*section) : new Qz_DOMElement(QZ_NODE_ELEMENT, L"EXTAPIS"));
}

CString NxdExtapiEdit::DefaultName(const std::vector<CString>& names) {
  for (int n = 0;; ++n) {
    CString name;
    name.Format(L"Extapi%d", n);
    BOOL used = FALSE;
    for (const CString& other : names) used = used || other.CompareNoCase(name) == 0;
    if (!used) return name;
  }
}

Qz_DOMElement* NxdExtapiEdit::Add(LPCWSTR name) {
  // A section taken over from the Start XML may be of the empty kind, so it is made a normal
  // element before it gets a child.
  m_copy->SetType(QZ_NODE_ELEMENT);
  Qz_DOMElement* entry = m_copy->AddChildElement(QZ_NODE_EMPTY, L"EXTAPI");
  if (!entry) return nullptr;
  entry->AddAttrStr(L"Name", name);
  entry->AddAttrStr(L"Version", L"1000");
  return entry;
}

int NxdExtapiEdit::Remove(const Qz_DOMElement* entry) {
  if (!entry) return 0;
  // The match goes by text and not by pointer: of two children with equal Name and Version the
  // first goes, even when entry is the second.
  const Qz_WString name = entry->GetAttrStr(L"Name"), version = entry->GetAttrStr(L"Version");
  for (int i = 0; i < m_copy->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = m_copy->GetChildElement(i);
    if (wcscmp(child->GetAttrStr(L"Name").GetString(), name.GetString()) == 0 &&
        wcscmp(child->GetAttrStr(L"Version").GetString(), version.GetString()) == 0)
      return m_copy->RemoveChild(child) ? 1 : 0;
  }
  return 0;
}

void NxdExtapiEdit::Apply(Qz_DOMElement* entry, LPCWSTR name, LPCWSTR version) {
  if (!entry) return;
  entry->AddAttrStr(L"Name", name);
  entry->AddAttrStr(L"Version", version);
}

int NxdExtapiEdit::Write(Qz_XmlDOM* startXml) const {
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  if (!connect) return 0;
  // Assigning into the existing element keeps its position among the ConnectGroup's children, and
  // m_copy remains usable for another Write.
  if (Qz_DOMElement* section = connect->GetChildElement(L"EXTAPIS")) {
    *section = *m_copy;
    return 1;
  }
  connect->SetType(QZ_NODE_ELEMENT);
  return connect->AddChildElement(*m_copy) ? 1 : 0;
}
