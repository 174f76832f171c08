// Data objects and web-service objects: an element read and written back is
// the same element; a property or event changed is written in place.

#include "qz/QzFormWin32.h"
#include "qz/QzDataObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The elements a holder's children make, as text without indentation.
std::wstring ChildrenText(const Qz_DOMElement& holder)
{
    // A holder with no child list gives an empty string: Save is skipped and the text stays empty.
    Qz_WString text;
    if (holder.GetChildList()) holder.GetChildList()->Save(text, 0, 1);
    return text.GetString();
}

// Reads the text's top element into the object, writes it into a holder
// and answers the holder's text.
template <class T>
std::wstring RoundTrip(T& object, const wchar_t* xml, const std::function<void(T&)>& change = nullptr)
{
    // The document lives until the function returns, so the element stays valid through load,
    // change and save. It is gone afterwards, and a caller that goes on using the object relies on
    // what the object itself holds.
    Qz_XmlDOM doc;
    EXPECT_EQ(doc.LoadXML(xml), 1) << xml;
    // The texts carry no XML declaration, so item 0 of the root list is the top element.
    const Qz_DOMElement* e = doc.GetRootList().GetItem(0);
    EXPECT_EQ(object.LoadXML(e), 1);
    // The change falls between load and save, so the object already knows its source element and
    // the saved text shows what the change did to it. An empty function tests false, which leaves
    // a plain round trip.
    if (change) change(object);
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"DataObjects");
    // The object adds its own element under the holder. The holder's tag never shows in the
    // result, as ChildrenText saves the children alone.
    EXPECT_EQ(object.SaveXML(&holder), 1);
    return ChildrenText(holder);
}

std::wstring Get(Qz_ExprObject& o, const wchar_t* name)
{
    Qz_Variant v;
    EXPECT_EQ(o.GetProperty(name, nullptr, v), 0) << name;
    return v.ToString().GetString();
}

// Hands the code back instead of expecting 0, so that a test can also ask for a refusal, as the
// row with malformed contents does.
int Set(Qz_ExprObject& o, const wchar_t* name, const wchar_t* value)
{
    Qz_Variant v;
    v.SetStr(value);
    return o.SetProperty(name, nullptr, v);
}

struct Case {
    const char* name;
    const wchar_t* xml;
    const wchar_t* expected;  // null: the same text
};

}  // namespace

// The comparison is of exact text: attribute order, the ID or Id spelling and the escaping (&amp;
// in the second row) have to survive a load and a save.
TEST(DataObject, ReadAndWrittenBackUnchanged)
{
    const Case cases[] = {
        {"ID and contents", L"<DataObject ID=\"do1\"><Contents><items><item code=\"1\"/></items></Contents></DataObject>",
         nullptr},
        {"Id spelling, an event and an unknown attribute kept",
         L"<DataObject Id=\"do2\" OnLoadCompleted=\"do2_OnLoad\" Note=\"x\"><Contents><a>t &amp; u</a></Contents>"
         L"</DataObject>",
         nullptr},
        {"an empty event attribute stays", L"<DataObject ID=\"do3\" OnLoadCompleted=\"\"/>", nullptr},
        {"children other than Contents kept", L"<DataObject ID=\"do4\"><Extra k=\"v\"/><Contents/></DataObject>",
         nullptr},
        {"no id attribute added when none was read", L"<DataObject Note=\"x\"><Contents/></DataObject>", nullptr},
    };
    for (const Case& c : cases) {
        Qz_DataObject o;
        EXPECT_EQ(RoundTrip(o, c.xml), c.expected ? c.expected : c.xml) << c.name;
    }
}

TEST(DataObject, ChangesAreWrittenInPlace)
{
    const wchar_t* xml =
        L"<DataObject Id=\"do1\" OnLoadCompleted=\"old_fn\" Note=\"x\"><Contents><a/></Contents></DataObject>";
    // Each row makes one change to the same source and compares the full text, so what was not
    // changed is checked too. Unbinding with an empty name removes the attribute, although an
    // empty attribute that was read stays. Refused contents leave the old <a/> where it was.
    struct Change {
        const char* name;
        std::function<void(Qz_DataObject&)> apply;
        const wchar_t* expected;
    } changes[] = {
        {"renamed", [](Qz_DataObject& o) { EXPECT_EQ(Set(o, L"Id", L"renamed"), 0); },
         L"<DataObject Id=\"renamed\" OnLoadCompleted=\"old_fn\" Note=\"x\"><Contents><a/></Contents></DataObject>"},
        {"event bound anew", [](Qz_DataObject& o) { EXPECT_EQ(o.SetEventFunction(L"OnLoadCompleted", L"new_fn"), 0); },
         L"<DataObject Id=\"do1\" OnLoadCompleted=\"new_fn\" Note=\"x\"><Contents><a/></Contents></DataObject>"},
        {"event unbound", [](Qz_DataObject& o) { EXPECT_EQ(o.SetEventFunction(L"OnLoadCompleted", L""), 0); },
         L"<DataObject Id=\"do1\" Note=\"x\"><Contents><a/></Contents></DataObject>"},
        {"contents replaced", [](Qz_DataObject& o) { EXPECT_EQ(Set(o, L"Contents", L"<b k=\"1\"/><c/>"), 0); },
         L"<DataObject Id=\"do1\" OnLoadCompleted=\"old_fn\" Note=\"x\"><Contents><b k=\"1\"/><c/></Contents>"
         L"</DataObject>"},
        {"contents that are not XML refused",
         [](Qz_DataObject& o) { EXPECT_EQ((UINT)Set(o, L"Contents", L"<b><c></b>"), QZ_ERR_CONTENTS); },
         L"<DataObject Id=\"do1\" OnLoadCompleted=\"old_fn\" Note=\"x\"><Contents><a/></Contents></DataObject>"},
    };
    for (const Change& c : changes) {
        Qz_DataObject o;
        EXPECT_EQ(RoundTrip<Qz_DataObject>(o, xml, c.apply), c.expected) << c.name;
    }
}

TEST(DataObject, PropertiesAndANewObject)
{
    Qz_DataObject o;
    // Called for the loading; the text it returns is dropped.
    RoundTrip(o, L"<DataObject ID=\"do1\" OnLoadCompleted=\"fn\"><Contents><a x=\"1\"/></Contents></DataObject>");
    EXPECT_EQ(Get(o, L"ID"), L"do1");
    // The property name is matched without regard to case, and the value is the markup inside
    // Contents without the Contents tag.
    EXPECT_EQ(Get(o, L"contents"), L"<a x=\"1\"/>");
    EXPECT_EQ(std::wstring(o.GetEventFunction(L"OnLoadCompleted")), L"fn");

    // A new object: its ID and its contents, nothing else.
    Qz_DataObject made;
    // With no element read there is no spelling to keep, and the id is written as ID.
    made.SetID(L"DataObject0");
    EXPECT_EQ(Set(made, L"Contents", L"<r/>"), 0);
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"DataObjects");
    ASSERT_EQ(made.SaveXML(&holder), 1);
    EXPECT_EQ(ChildrenText(holder), L"<DataObject ID=\"DataObject0\"><Contents><r/></Contents></DataObject>");
}

TEST(WebSvcObject, ReadWrittenBackAndChanged)
{
    const Case cases[] = {
        {"ID and WSDL", L"<ServiceObject ID=\"ws1\" WSDL=\"http://127.0.0.1/x.asmx?WSDL\"/>", nullptr},
        {"no address written when none was read", L"<ServiceObject Id=\"ws2\" Note=\"kept\"/>", nullptr},
        {"an empty address stays", L"<ServiceObject ID=\"ws3\" WSDL=\"\"/>", nullptr},
        {"no id attribute added when none was read", L"<ServiceObject WSDL=\"x.wsdl\"/>", nullptr},
    };
    for (const Case& c : cases) {
        Qz_WebSvcObject o;
        EXPECT_EQ(RoundTrip(o, c.xml), c.expected ? c.expected : c.xml) << c.name;
    }
    Qz_WebSvcObject o;
    // The template argument is spelled out because a lambda is not a std::function, so T could not
    // be deduced from it.
    EXPECT_EQ(RoundTrip<Qz_WebSvcObject>(o, L"<ServiceObject Id=\"ws2\" Note=\"kept\"/>",
                                         [](Qz_WebSvcObject& w) {
                                             // The source has no WSDL attribute, so this one is
                                             // added behind Note, while the Id set next changes
                                             // where it stands.
                                             EXPECT_EQ(Set(w, L"WSDL", L"file://c:/x.wsdl"), 0);
                                             EXPECT_EQ(Set(w, L"Id", L"ws9"), 0);
                                         }),
              L"<ServiceObject Id=\"ws9\" Note=\"kept\" WSDL=\"file://c:/x.wsdl\"/>");
    EXPECT_EQ(Get(o, L"wsdl"), L"file://c:/x.wsdl");
}
