// Small reads of the XML files an upload works with (deploy profiles, Start
// XML): element kinds, a child by tag, an attribute as text, an address.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

namespace nxdxml {

// An element node of any of the element kinds (with children, empty, text only).
BOOL IsElement(const Qz_DOMElement* e);

// The element's first child element of a tag (any case), or null.
Qz_DOMElement* Child(const Qz_DOMElement* e, LPCWSTR tag);

// The attribute's text; empty when the element is null or lacks it.
CString Attr(const Qz_DOMElement* e, LPCWSTR name);

// A URL that is an address ("http...") rather than a local path.
BOOL IsAddress(const CString& url);

}  // namespace nxdxml
