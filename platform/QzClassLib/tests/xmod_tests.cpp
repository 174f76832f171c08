// Objects made in one module are changed and freed in another; the pools end
// where they started.
#include <gtest/gtest.h>

#include "qzclass_test_util.h"

extern "C" __declspec(dllimport) Qz_XmlDOM* XmodNewDocument(const char* xml);
extern "C" __declspec(dllimport) void XmodChangeAndFree(Qz_XmlDOM* doc);
extern "C" __declspec(dllimport) Qz_NamedStrList* XmodNewList();

TEST(CrossModule, ObjectsMadeInOneModuleAreFreedInAnother)
{
    const int elemsBefore = Qz_DOMElemHandler::Get()->GetInUse();
    const int pairsBefore = Qz_NamedStrHandler::Get()->GetInUse();
    for (int i = 0; i < 500; ++i) {
        // Made there, changed and freed here.
        Qz_XmlDOM* doc = XmodNewDocument("<r a='1'><c>t</c></r>");
        ASSERT_NE(doc, nullptr);
        Qz_DOMElement* r = doc->FindTagRecurs(L"r");
        ASSERT_NE(r, nullptr);
        r->AddChildElement(*r);
        r->AddAttrStr(L"b", L"2");
        Qz_XmlDOM copy(*doc);
        delete doc;
        ASSERT_EQ(DumpList(copy.GetRootList()), L"48:r[a=1,b=2](51:c\"t\" 48:r[a=1](51:c\"t\"))");

        // Made here, changed and freed there.
        Qz_XmlDOM* mine = new Qz_XmlDOM();
        ASSERT_EQ(mine->LoadXML(L"<x><y/></x>"), 1);
        XmodChangeAndFree(mine);

        Qz_NamedStrList* list = XmodNewList();
        Qz_NamedStrList kept(*list);
        delete list;
        ASSERT_STREQ(kept.GetValue(L"NAME"), L"value");
    }
    EXPECT_EQ(Qz_DOMElemHandler::Get()->GetInUse(), elemsBefore);
    EXPECT_EQ(Qz_NamedStrHandler::Get()->GetInUse(), pairsBefore);
}
