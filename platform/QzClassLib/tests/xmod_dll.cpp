// A small module of its own for the cross-module tests: it makes and frees
// class-library objects that the test program frees and makes.
#include <qz/QzClassLib.h>

extern "C" __declspec(dllexport) Qz_XmlDOM* XmodNewDocument(const char* xml)
{
    Qz_XmlDOM* doc = new Qz_XmlDOM(949);
    doc->LoadXML(xml, -1);
    return doc;
}

extern "C" __declspec(dllexport) void XmodChangeAndFree(Qz_XmlDOM* doc)
{
    Qz_DOMElement* root = doc->GetRootList().GetItem(0);
    if (root) {
        root->AddAttrStr(L"from", L"module");
        Qz_DOMElement* kid = root->AddChildElement(QZ_NODE_ELEMENT, L"added");
        if (kid) kid->SetText(L"\xD55C\xAE00");
    }
    delete doc;
}

extern "C" __declspec(dllexport) Qz_NamedStrList* XmodNewList()
{
    Qz_NamedStrList* list = new Qz_NamedStrList();
    list->AddStr(L"name", L"value");
    return list;
}

// Fills the caller's values: their blocks are made here and freed there.
extern "C" __declspec(dllexport) void XmodFillStrings(Qz_WString* wide, Qz_AString* narrow, Qz_Buffer* bytes,
                                                      Qz_WStrList* list)
{
    wide->Append(L" \xD55C\xAE00", -1);
    narrow->Set(wide->GetString(), -1, 949);
    bytes->Append("\x01\x02\x03", 3);
    list->Add(*wide);
    list->Add(L"second", -1);
}

// Takes a string made by the caller, changes it and frees it; answers a new
// one for the caller to free.
extern "C" __declspec(dllexport) Qz_WString* XmodSwapString(Qz_WString* given)
{
    given->Append(L" (seen)", -1);
    Qz_WString* made = new Qz_WString(*given);
    delete given;
    made->Append(L" and kept", -1);
    return made;
}

// A document saved to bytes here (the form the caller expects), and one read
// here from the caller's bytes; answers the number of children of the read
// one's root (-1 when a document does not load or save).
extern "C" __declspec(dllexport) int XmodSaveAndLoad(Qz_Buffer* out, const Qz_Buffer* in)
{
    Qz_XmlDOM doc(949);
    if (doc.LoadXML(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><form name=\"\xD55C\"><item>\xAE00</item></form>") != 1)
        return -1;
    if (doc.SaveXML(*out, 1, 949) <= 0) return -1;
    Qz_XmlDOM back;
    if (back.LoadXML(*in) != 1) return -1;
    Qz_DOMElement* root = back.GetRootList().GetItem(0);
    return root && root->GetChildList() ? root->GetChildList()->Count() : 0;
}
