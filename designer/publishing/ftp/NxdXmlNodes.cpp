/*
 * Reads parsed XML nodes without changing them, treating four node kinds as elements, comparing
 * tags without regard to case and accepting null.
 */
#include "NxdXmlNodes.h"

namespace nxdxml {

BOOL IsElement(const Qz_DOMElement* e) {
  return e && (e->GetType() == QZ_NODE_ELEMENT || e->GetType() == QZ_NODE_EMPTY || e->GetType() == QZ_NODE_TEXTONLY ||
               e->GetType() == QZ_NODE_CDATAONLY);
}

Qz_DOMElement* Child(const Qz_DOMElement* e, LPCWSTR tag) {
  for (int i = 0; e && i < e->GetChildElementCount(); ++i) {
    Qz_DOMElement* c = e->GetChildElement(i);
    if (IsElement(c) && c->GetTag().CompareNoCase(tag) == 0) return c;
  }
  return nullptr;
}

CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return e ? CString(e->GetAttrStr(name).GetString()) : CString(); }

// Five characters are the least, so a bare "http" stays a local path.
BOOL IsAddress(const CString& url) { return url.GetLength() >= 5 && url.Left(4).CompareNoCase(L"http") == 0; }

}  // namespace nxdxml
