// Objects made in one module are changed and freed in another; the pools end
// where they started.
#include <gtest/gtest.h>

#include "qzclass_test_util.h"

// The tests pass documents, lists, strings and buffers between this program and a second module,
// so that an object is allocated on one side and grown or deleted on the other. Each test reads
// the in-use counts before its loop and compares them afterwards, when the loop's locals are gone.
// Ownership moves with the pointer: what XmodNewDocument, XmodNewList and XmodSwapString answer is
// deleted here, and what XmodChangeAndFree and XmodSwapString are given is deleted there.
extern "C" __declspec(dllimport) Qz_XmlDOM* XmodNewDocument(const char* xml);
extern "C" __declspec(dllimport) void XmodChangeAndFree(Qz_XmlDOM* doc);
extern "C" __declspec(dllimport) Qz_NamedStrList* XmodNewList();
extern "C" __declspec(dllimport) void XmodFillStrings(Qz_WString* wide, Qz_AString* narrow, Qz_Buffer* bytes,
                                                      Qz_WStrList* list);
extern "C" __declspec(dllimport) Qz_WString* XmodSwapString(Qz_WString* given);
extern "C" __declspec(dllimport) int XmodSaveAndLoad(Qz_Buffer* out, const Qz_Buffer* in);

namespace {

// Counted blocks in use over every size class.
int BlocksInUse()
{
    int total = 0;
    for (int i = 0; i < QZ_BLOCK_CLASSES; ++i) {
        int blocks = 0, inUse = 0;
        QzBlockPoolInfo(i, &blocks, &inUse);
        total += inUse;
    }
    return total;
}

}  // namespace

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
        // The root gets a copy of itself as a child. Attribute b comes only afterwards, so the
        // expected dump has a=1,b=2 on the outer r and a=1 alone on the inner one.
        r->AddChildElement(*r);
        r->AddAttrStr(L"b", L"2");
        Qz_XmlDOM copy(*doc);
        // The copy is dumped after its source is gone, so it must hold elements of its own.
        delete doc;
        ASSERT_EQ(DumpList(copy.GetRootList()), L"48:r[a=1,b=2](51:c\"t\" 48:r[a=1](51:c\"t\"))");

        // Made here, changed and freed there.
        Qz_XmlDOM* mine = new Qz_XmlDOM();
        ASSERT_EQ(mine->LoadXML(L"<x><y/></x>"), 1);
        XmodChangeAndFree(mine);

        Qz_NamedStrList* list = XmodNewList();
        Qz_NamedStrList kept(*list);
        delete list;
        // The pair was added as "name", so this lookup also relies on names matching without
        // regard to case.
        ASSERT_STREQ(kept.GetValue(L"NAME"), L"value");
    }
    EXPECT_EQ(Qz_DOMElemHandler::Get()->GetInUse(), elemsBefore);
    EXPECT_EQ(Qz_NamedStrHandler::Get()->GetInUse(), pairsBefore);
}

TEST(CrossModule, StringsAndDocumentsCrossBothWays)
{
    // The document the test module saves.
    const wchar_t* kForm =
        L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><form name=\"\xD55C\"><item>\xAE00</item></form>";
    const int blocksBefore = BlocksInUse();
    const int itemsBefore = Qz_WStringHandler::Get()->GetInUse();
    const int elemsBefore = Qz_DOMElemHandler::Get()->GetInUse();
    for (int i = 0; i < 300; ++i) {
        // Values owned here, grown there, freed here.
        Qz_WString wide(L"text");
        Qz_AString narrow;
        // The length is passed because a zero byte would end a C string.
        Qz_Buffer bytes("\x00", 1);
        Qz_WStrList list;
        XmodFillStrings(&wide, &narrow, &bytes, &list);
        ASSERT_STREQ(wide, L"text \xD55C\xAE00");
        // In code page 949 each of the two Hangul characters takes two bytes.
        ASSERT_STREQ(narrow, "text \xC7\xD1\xB1\xDB");
        ASSERT_EQ(bytes.GetLength(), 4);
        ASSERT_EQ(list.Count(), 2);
        ASSERT_STREQ(list.GetItemNN(0), wide);
        wide.Append(L"!", 1);  // the list's copy stays as it was
        ASSERT_STREQ(list.GetItemNN(0), L"text \xD55C\xAE00");

        // Made here, freed there; made there, freed here.
        Qz_WString* made = XmodSwapString(new Qz_WString(L"mine"));
        ASSERT_STREQ(*made, L"mine (seen) and kept");
        delete made;

        // A document's bytes each way, in euc-kr.
        Qz_XmlDOM mine;
        ASSERT_EQ(mine.LoadXML(L"<list><a/><b/><c/></list>"), 1);
        Qz_Buffer sent, got;
        ASSERT_GT(mine.SaveXML(sent, 1, 65001), 0);
        // The answer is the child count of the root in sent: a, b and c give 3, while a failed
        // load or save gives -1.
        ASSERT_EQ(XmodSaveAndLoad(&got, &sent), 3);
        Qz_XmlDOM theirs;
        ASSERT_EQ(theirs.LoadXML(got), 1);
        ASSERT_EQ(theirs.GetCodePage(), 949u);
        Qz_XmlDOM expect(949);
        ASSERT_EQ(expect.LoadXML(kForm), 1);
        // expect is parsed straight from the text and theirs from the module's bytes, so the dumps
        // differ if the trip through bytes loses anything they show.
        ASSERT_EQ(DumpList(theirs.GetRootList()), DumpList(expect.GetRootList()));
        ASSERT_NE(theirs.FindTagRecurs(L"item"), nullptr);
    }
    EXPECT_EQ(BlocksInUse(), blocksBefore);
    EXPECT_EQ(Qz_WStringHandler::Get()->GetInUse(), itemsBefore);
    EXPECT_EQ(Qz_DOMElemHandler::Get()->GetInUse(), elemsBefore);
}
