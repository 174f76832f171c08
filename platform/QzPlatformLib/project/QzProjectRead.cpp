// Reading the Start XML's pieces.
#include "QzProjectRead.h"

// Finds a document's root element by skipping top-level nodes of other types, reads Var elements
// into variable lists, and loads image lists from disk.
const Qz_DOMElement* QzRootElement(const Qz_XmlDOM& doc)
{
    const Qz_DOMElemList& top = doc.GetRootList();
    for (int i = 0; i < top.Count(); ++i) {
        int t = top.GetItem(i)->GetType();
        if (t == QZ_NODE_ELEMENT || t == QZ_NODE_EMPTY || t == QZ_NODE_TEXTONLY || t == QZ_NODE_CDATAONLY)
            return top.GetItem(i);
    }
    return nullptr;
}

void QzReadVars(const Qz_DOMElement* variables, Qz_VariableList& vars, Qz_VariableList* shared)
{
    for (int i = 0; variables && i < variables->GetChildElementCount(); ++i) {
        const Qz_DOMElement* v = variables->GetChildElement(i);
        if (!QzIsTag(v, L"Var")) continue;
        Qz_WString id = QzAttr(v, L"Id");
        if (id.IsEmpty()) continue;
        // When shared is null, a Share variable goes into vars like the others.
        bool share = shared && QzAttr(v, L"Type").CompareNoCase(L"Share") == 0;
        (share ? *shared : vars).AddStr(id, QzAttr(v, L"Value"));
    }
}

int QzReadImageResource(const wchar_t* path, Qz_ImageItemList& list)
{
    // Cleared before the path is checked, so an early return leaves no earlier images behind.
    list.Clear();
    Qz_Buffer bytes;
    if (!path || !*path || Qz_File::ReadFile(path, bytes) <= 0) return 0;
    return list.SetStream(bytes);
}
