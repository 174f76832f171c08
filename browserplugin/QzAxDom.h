// The automation object that hands the page one element of the platform's
// document model, read-only: its tag, its attributes, its child elements.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <qz/QzXml.h>

enum {
  VQ_DOM_TAGNAME = 1,
  VQ_DOM_ATTRIBUTECOUNT = 2,
  VQ_DOM_ELEMENTCOUNT = 3,
  VQ_DOM_ATTRIBUTE = 4,
  VQ_DOM_NAMEDATTRIBUTE = 5,
  VQ_DOM_ELEMENT = 6
};

// A new object (one reference, the caller's) holding a copy of the element,
// so that a page that keeps it after the event reads what it was given.
IDispatch* VqNewAxDom(const Qz_DOMElement* element);
