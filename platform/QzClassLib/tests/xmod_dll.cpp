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
