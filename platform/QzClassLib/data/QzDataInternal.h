// Helpers shared by the dataset sources (not exported).
#pragma once

#include "qz/QzClassLib.h"
#include "qz/QzDataset.h"
#include "../QzClassInternal.h"

#include <new>
#include <objbase.h>

// A fresh object from the task allocator (null when out of memory), and its
// end.
template <class T, class... A>
T* QzDataNewObj(A&&... args)
{
    void* p = CoTaskMemAlloc(sizeof(T));
    return p ? new (p) T(static_cast<A&&>(args)...) : nullptr;
}

template <class T>
void QzDataFreeObj(T* p)
{
    if (!p) return;
    p->~T();
    CoTaskMemFree(p);
}

// Whether no is a column type number the library knows (0 included).
int QzDataIsKnownColType(int no);
// The cell value of a text read for a column of that type: an empty text
// gives empty; INT an integer; DECIMAL a double; CURRENCY currency; DATE a
// date when it reads, else the text; BLOB the Base64-decoded bytes when the
// text decodes, else the text's ANSI bytes; any other type the text.
// A text keeps all its characters, a zero among them.
void QzDataTextToCell(int colType, const Qz_WString& text, Qz_Variant& out);
// The text of a value in the data XML and the XML stream: Qz_Variant::ToString,
// except that bytes are Base64.
Qz_WString QzDataValueText(const Qz_Variant& v);
// The same text for a writer that reads it at once: a text value as the
// cell holds it; integers, currency, dates and decimals written into
// scratch, whose room is reused from one value to the next (no new string
// per value).
const Qz_WString& QzDataValueTextIn(const Qz_Variant& v, Qz_WString& scratch);
// Writes a dataset's columns, constants and records into the stream element
// e, for a stream written in code page cp. Answers the element count, or -1.
int QzDataWriteStreamDataset(const Qz_Dataset& ds, Qz_DOMElement* e, UINT cp);
// The same written straight out as the pieces of the elements, at depth.
int QzDataWriteStreamPieces(const Qz_Dataset& ds, QzXmlPieceWriter& w, int depth, UINT cp);
// Case-blind tag test.
inline bool QzDataIsTag(const Qz_DOMElement* e, const wchar_t* tag)
{
    return e && qz_stricmp2W(e->GetTag(), tag) == 0;
}
// Whether the node is an element (kinds 48, 49, 51, 52).
bool QzDataIsElement(const Qz_DOMElement* e);
// The value of an attribute (any case); false when it is absent.
bool QzDataAttr(const Qz_DOMElement* e, const wchar_t* name, Qz_WString& out);
// The steps of Qz_Dataset::LoadDataXml for a stream reader that hands the
// dataset element's children over one by one: the dataset is cleared and
// takes the element's id; each child is read as LoadDataXml reads it (false:
// no row could be added, and the reading of the dataset stops).
void QzDataStartStreamDataset(Qz_Dataset& ds, const Qz_DOMElement* e);
bool QzDataReadStreamChild(Qz_Dataset& ds, const Qz_DOMElement* child);
// The cell a stream reader writes a read value into (as SetColumn would),
// or null outside the dataset. The cells of a row added since the last
// column was added lie one after another: column 0's cell is the first of
// GetNormalColCount() cells.
Qz_Variant* QzDataStreamCell(Qz_Dataset& ds, int row, int col);
