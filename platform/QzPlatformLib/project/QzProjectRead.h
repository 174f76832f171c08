// Reading the Start XML's pieces (not exported).
#pragma once

#include "qz/QzPlatform.h"

// An attribute as written ("" when absent; the name without case).
inline Qz_WString QzAttr(const Qz_DOMElement* e, const wchar_t* name)
{
    return e ? e->GetAttrStr(name) : Qz_WString();
}
// Whether an element's tag is tag (any case).
inline bool QzIsTag(const Qz_DOMElement* e, const wchar_t* tag) { return e && e->GetTag().CompareNoCase(tag) == 0; }
// The level of a cache level text (any case; a number as it is); session
// for an empty or unknown text.
int QzCacheTextToLevel(const wchar_t* text);
// The locale of a Language text: a decimal LCID as it is, else a locale
// name or language code; -1 for an empty text.
int QzReadLanguage(const wchar_t* text);
// The code page of a CodePage text: a number as it is, else a charset name;
// 0 for an empty or unknown text.
UINT QzCodePageOfText(const wchar_t* text);
// The first element of a document that is not a declaration, or null.
const Qz_DOMElement* QzRootElement(const Qz_XmlDOM& doc);
// The "Var" children (Id, Value) of a variables element. With shared, a
// Var whose Type is "Share" goes there and the others into vars.
void QzReadVars(const Qz_DOMElement* variables, Qz_VariableList& vars, Qz_VariableList* shared);
// Reads an image resource file (an image block, compressed or not) into
// list. Answers the image count, 0 for a missing file, -1 for a file that is
// not an image block; the list is replaced (emptied on failure).
int QzReadImageResource(const wchar_t* path, Qz_ImageItemList& list);
