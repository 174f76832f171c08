// The XML writer: text form, escaping, code pages and character references,
// round trips, and independent copies of elements and documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzclass_test_util.h"

namespace {

std::wstring Saved(const Qz_XmlDOM& doc, int indent, UINT cp, int* bytes = nullptr)
{
    Qz_Buffer out;
    int n = doc.SaveXML(out, indent, cp);
    if (bytes) *bytes = n;
    return std::wstring(Qz_WString(out.GetData(), out.GetLength(), cp));
}

int Contains(const Qz_Buffer& b, const char* text) { return Bytes(b).find(text) != std::string::npos; }

}  // namespace

TEST(XmlWriter, TextFormWithAndWithoutIndent)
{
    Qz_XmlDOM doc(949);
    ASSERT_EQ(doc.LoadXML(L"<?xml version=\"1.0\" encoding=\"euc-kr\" standalone=\"yes\"?>"
                          L"<root><a x=\"1\"/><b>t</b><c>p<d/></c><e></e></root>"),
              1);
    EXPECT_EQ(Saved(doc, 1, 65001),
              L"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
              L"<root>\r\n\t<a x=\"1\"/>\r\n\t<b>t</b>\r\n\t<c>\r\n\t\tp\r\n\t\t<d/>\r\n\t</c>\r\n"
              L"\t<e></e>\r\n</root>\r\n");
    EXPECT_EQ(Saved(doc, 0, 65001),
              L"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
              L"<root><a x=\"1\"/><b>t</b><c>p<d/></c><e></e></root>");
    // The document itself keeps its declaration; the text form writes it as stored.
    Qz_WString text;
    EXPECT_GT(doc.SaveXML(text, 0), 0);
    EXPECT_NE(std::wstring(text).find(L"encoding=\"euc-kr\""), std::wstring::npos);
}

TEST(XmlWriter, DeclarationNamesTheCodePageUsed)
{
    struct Case {
        const wchar_t* source;
        UINT docCp, saveCp;
        const char* expectStart;
    } cases[] = {
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", 65001, 949, "<?xml version=\"1.0\" encoding=\"euc-kr\"?>"},
        {L"<?xml version=\"1.0\"?><a/>", 0, 65001, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
        {L"<?xml version=\"1.0\" encoding=\"x\"?><a/>", 949, 0, "<?xml version=\"1.0\" encoding=\"euc-kr\"?>"},
        {L"<?xml version=\"1.0\"?><a/>", 0, 1200, "\xFF\xFE<\0?\0x\0m\0l\0"},
        {L"<?xml version=\"1.0\"?><a/>", 0, 1201, "\xFE\xFF\0<\0?\0x\0m\0l"},
        {L"<a/>", 0, 65001, "<a/>"},  // no declaration is added
    };
    for (const Case& c : cases) {
        Qz_XmlDOM doc(c.docCp);
        ASSERT_EQ(doc.LoadXML(c.source), 1);
        Qz_Buffer out;
        ASSERT_GT(doc.SaveXML(out, 0, c.saveCp), 0);
        std::string expect = c.saveCp == 1200 || c.saveCp == 1201 ? std::string(c.expectStart, 12) : c.expectStart;
        EXPECT_EQ(Bytes(out).substr(0, expect.size()), expect) << c.saveCp;
    }
    Qz_XmlDOM utf16;
    utf16.LoadXML(L"<?xml version=\"1.0\"?><a/>");
    Qz_Buffer out;
    utf16.SaveXML(out, 0, 1200);
    EXPECT_EQ(Qz_WString(out.GetData() + 2, out.GetLength() - 2, 1200),
              L"<?xml version=\"1.0\" encoding=\"utf-16\"?><a/>");
    Qz_XmlDOM empty;
    EXPECT_EQ(empty.SaveXML(out, 1, 65001), 0);
}

TEST(XmlWriter, EscapesTextsAttributesAndCData)
{
    Qz_XmlDOM doc;
    Qz_DOMElement r(QZ_NODE_ELEMENT, L"r");
    r.AddAttrStr(L"v", L"a&b<c>\"d'\r\n\te\\");
    r.AddChildElement(QZ_NODE_ELEMENT, L"t")->SetText(L"  lead & <x> trail \t");
    r.AddChildElement(QZ_NODE_ELEMENT, L"s")->SetCData(L"x]]>y");
    r.AddChildElement(QZ_NODE_ELEMENT, L"u")->SetText(L"a\x01z");
    doc.GetRootList().Add(r);
    EXPECT_EQ(Saved(doc, 0, 65001),
              L"<r v=\"a&amp;b&lt;c&gt;&quot;d'&#13;&#10;&#9;e&#92;\"><t>&#32;&#32;lead &amp; &lt;x&gt; "
              L"trail&#32;&#9;</t><s><![CDATA[x]]]]><![CDATA[>y]]></s><u>a&#xF0001;z</u></r>");
    Qz_Buffer out;
    doc.SaveXML(out, 1, 65001);
    Qz_XmlDOM back;
    ASSERT_EQ(back.LoadXML(out), 1);
    EXPECT_EQ(DumpList(back.GetRootList()), DumpList(doc.GetRootList()));
}

// Tags and attributes are mostly written whole in one pass, and from the
// first unit that must be escaped or replaced on unit by unit: that unit at
// the start, inside and at the end of a tag, an attribute name and a value,
// after Korean text too, in UTF-8 and in euc-kr.
TEST(XmlWriter, AUnitToEscapeAnywhereInATagOrAttributeIsWrittenOnce)
{
    const struct {
        const wchar_t *tag, *name, *value, *expect;
    } cases[] = {
        {L"e", L"a", L"v", L"<e a=\"v\"><k/></e>"},
        {L"e", L" a", L"v", L"<e &#32;a=\"v\"><k/></e>"},
        {L"e", L"a b", L"v", L"<e a&#32;b=\"v\"><k/></e>"},
        {L"e", L"ab=", L"v", L"<e ab&#61;=\"v\"><k/></e>"},
        {L"e", L"a", L"", L"<e a=\"\"><k/></e>"},
        {L"e", L"a", L"&vw", L"<e a=\"&amp;vw\"><k/></e>"},
        {L"e", L"a", L"v\"w", L"<e a=\"v&quot;w\"><k/></e>"},
        {L"e", L"a", L"vw\\", L"<e a=\"vw&#92;\"><k/></e>"},
        {L"e", L"a", L"v\\w", L"<e a=\"v\\w\"><k/></e>"},
        {L"e", L"a", L"\xD655\xC778<", L"<e a=\"\xD655\xC778&lt;\"><k/></e>"},
        {L"e", L"\xD655=", L"\xD655\t", L"<e \xD655&#61;=\"\xD655&#9;\"><k/></e>"},
        {L"<e", L"a", L"v", L"<_e a=\"v\"><k/></_e>"},
        {L"e f", L"a", L"v", L"<e_f a=\"v\"><k/></e_f>"},
        {L"\xD655>", L"a", L"v", L"<\xD655_ a=\"v\"><k/></\xD655_>"},
    };
    const UINT cps[] = {65001, 949};
    for (const auto& c : cases) {
        Qz_XmlDOM doc;
        Qz_DOMElement e(QZ_NODE_ELEMENT, c.tag);
        e.AddAttrStr(c.name, c.value);
        e.AddChildElement(QZ_NODE_EMPTY, L"k");
        doc.GetRootList().Add(e);
        for (UINT cp : cps) EXPECT_EQ(Saved(doc, 0, cp), std::wstring(c.expect)) << cp << " case " << (&c - cases);
    }
}

TEST(XmlWriter, CharactersOutsideTheCodePageBecomeReferences)
{
    const wchar_t thai[] = L"\x0E01";
    const wchar_t smile[] = L"\xD83D\xDE00";
    Qz_XmlDOM doc;
    Qz_DOMElement e(QZ_NODE_TEXTONLY, L"t");
    e.SetText((std::wstring(L"\xD55C") + thai + smile).c_str());
    e.AddAttrStr(L"a", (std::wstring(thai) + smile).c_str());
    doc.GetRootList().Add(e);
    Qz_DOMElement named(QZ_NODE_EMPTY, L"n\x0E01");
    doc.GetRootList().Add(named);
    Qz_Buffer out;
    ASSERT_GT(doc.SaveXML(out, 0, 949), 0);
    EXPECT_TRUE(Contains(out, "<n_/>")) << Bytes(out);  // names get "_", which stays in a name
    EXPECT_TRUE(Contains(out, "a=\"&#xE01;&#x1F600;\"")) << Bytes(out);
    EXPECT_TRUE(Contains(out, "\xC7\xD1&#xE01;&#x1F600;</t>")) << Bytes(out);
    Qz_XmlDOM back(949);
    ASSERT_EQ(back.LoadXML(out), 1);
    const Qz_DOMElement* t = back.GetRootList().GetItem(0);
    EXPECT_EQ(std::wstring(t->GetText()), std::wstring(L"\xD55C") + thai + smile);
    EXPECT_EQ(std::wstring(t->GetAttrStr(L"a")), std::wstring(thai) + smile);
    // UTF-8 and UTF-16 hold everything.
    doc.SaveXML(out, 0, 65001);
    EXPECT_FALSE(Contains(out, "&#x"));
}

TEST(XmlWriter, RoundTripsInEveryCodePage)
{
    const wchar_t* fixtures[] = {
        // A real-shaped options file.
        L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<nxd_options>\r\n\t<general deffolder=\"C:\\"
        L"\xD504\xB85C\xC81D\xD2B8\\\" codepage=\"949\" charset=\"euc-kr\"/>\r\n\t<update_info "
        L"updateurl=\"http://127.0.0.1/update.xml\" updatechk=\"1\"/>\r\n\t<recent><file path=\"a.xml\"/>"
        L"<file path=\"\xD55C\xAE00.xml\"/></recent>\r\n</nxd_options>",
        // A form with a CDATA script, mixed content and entities.
        L"<Form Id=\"frm\" Title=\"Q&amp;A &lt;1&gt;\"><Script><![CDATA[if (a < b && c) { x = \"]]]]><![CDATA[>\"; }"
        L"]]></Script><Label>R&amp;D \xD55C\xAE00 <b>bold</b> tail</Label><Empty/><Blank></Blank></Form>",
        // Attributes that differ only in case, texts with blanks around them.
        L"<r A=\"1\" a=\"2\" B=\"3\"><t>&#32; padded &#9;</t><u a=\"  x  \"/></r>",
        // A character cp949 cannot hold, and a comment between two texts.
        L"<r><t>&#xE01; and &#x1F600;</t><m>one<!--x-->two</m></r>",
    };
    const UINT cps[] = {65001, 949, 1200, 1201, 0};
    for (const wchar_t* fixture : fixtures) {
        Qz_XmlDOM doc(949);
        ASSERT_EQ(doc.LoadXML(fixture), 1) << fixture;
        for (UINT cp : cps) {
            // The declaration names the code page written, the rest is unchanged.
            Qz_XmlDOM expect(doc);
            expect.SetCharSet(cp ? cp : 949);
            std::wstring tree = DumpList(expect.GetRootList());
            for (int indent = 0; indent < 2; ++indent) {
                Qz_Buffer first, second;
                ASSERT_GT(doc.SaveXML(first, indent, cp), 0);
                // Without a declaration the reader must know the code page.
                Qz_XmlDOM back(cp ? cp : 949);
                ASSERT_EQ(back.LoadXML(first), 1) << cp;
                EXPECT_EQ(DumpList(back.GetRootList()), tree) << "cp " << cp << " indent " << indent;
                back.SaveXML(second, indent, cp);
                EXPECT_TRUE(first == second) << "cp " << cp << " indent " << indent;
            }
        }
    }
}

TEST(XmlWriter, FragmentsAndCharSet)
{
    Qz_XmlDOM doc(949);
    ASSERT_EQ(doc.LoadXML(L"<?xml version=\"1.0\" standalone=\"no\"?><a k=\"v\"/><b>t</b>"), 1);
    Qz_WString frag;
    EXPECT_GT(doc.GetRootList().Save(frag, 1, 1, 0), 0);
    EXPECT_STREQ(frag, L"<a k=\"v\"/>\r\n<b>t</b>\r\n");
    doc.SetCharSet(65001);
    EXPECT_EQ(doc.GetCodePage(), 65001u);
    EXPECT_STREQ(doc.GetCharSet(), L"utf-8");
    EXPECT_EQ(DumpNode(*doc.GetRootList().GetItem(0)), L"16:xml[version=1.0,encoding=utf-8,standalone=no]");
    doc.SetCharSet(949, L"ks_c_5601-1987");
    EXPECT_STREQ(doc.GetRootList().GetItem(0)->GetAttrStr(L"ENCODING"), L"ks_c_5601-1987");
}

TEST(XmlCopies, ElementListAndDocumentCopiesAreIndependent)
{
    Qz_XmlDOM doc;
    ASSERT_EQ(doc.LoadXML(L"<r a=\"1\"><c k=\"v\">t</c></r>"), 1);
    Qz_DOMElement* r = doc.FindTagRecurs(L"r");
    const std::wstring original = DumpList(doc.GetRootList());
    auto change = [](Qz_DOMElement& e) {
        e.AddAttrStr(L"a", L"2");
        e.GetChildList()->GetItem(0)->AddAttrStr(L"K", L"w");
        e.GetChildList()->GetItem(0)->SetText(L"u");
        e.AddChildElement(QZ_NODE_EMPTY, L"new");
    };

    Qz_DOMElement copy(*r);
    change(copy);
    EXPECT_EQ(copy.GetChildList()->GetItem(0)->GetParentElement(), &copy);
    Qz_DOMElement set;
    set.Set(*r);
    Qz_DOMElemList list;
    list.Add(*r);
    change(*list.GetItem(0));
    Qz_DOMElemList assigned;
    assigned.Assign(doc.GetRootList());
    change(*assigned.GetItem(0));
    Qz_XmlDOM docCopy(doc);
    change(*docCopy.FindTagRecurs(L"r"));
    EXPECT_EQ(DumpList(doc.GetRootList()), original);

    // The other way round: changing the original leaves earlier copies alone.
    change(*r);
    EXPECT_EQ(DumpNode(set), original);

    // Adding an element to itself adds a copy of what it was.
    Qz_DOMElement self(QZ_NODE_ELEMENT, L"s");
    self.AddChildElement(QZ_NODE_EMPTY, L"k");
    Qz_DOMElement* added = self.AddChildElement(self);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(DumpNode(self), L"48:s(49:k 48:s(49:k))");
    self.Set(*added);
    EXPECT_EQ(DumpNode(self), L"48:s(49:k)");
}

TEST(XmlCopies, TextOnlyElementsBecomeMixedWhenChildrenAreAdded)
{
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"e");
    e.SetText(L"x");
    EXPECT_EQ(e.GetType(), QZ_NODE_TEXTONLY);
    e.AddChildElement(QZ_NODE_EMPTY, L"b");
    e.SetText(L"y");
    EXPECT_EQ(DumpNode(e), L"48:e(0:\"x\" 49:b 0:\"y\")");
    EXPECT_STREQ(e.GetText(), L"x\ny");
    EXPECT_EQ(e.IsHaveChild(), 1);
    EXPECT_EQ(e.RemoveAttr(L"none"), 0);
    e.AddAttrStr(L"k", L"v");
    EXPECT_EQ(e.RemoveAttr(L"K"), 1);
    EXPECT_EQ(e.GetAttrCount(), 0);
}

TEST(XmlWriter, CDataWithCharactersOutsideTheCodePageKeepsItsValue)
{
    // A script with a Thai letter and an emoji, saved in euc-kr: written as
    // escaped text, it reads back as one unchanged value.
    const std::wstring script = L"if (a < b) { s = \"\x0E01\xD83D\xDE00]]>\xD55C\"; }";
    Qz_XmlDOM doc;
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"Script");
    e.SetCData(script.c_str());
    doc.GetRootList().Add(e);
    Qz_DOMElement mixed(QZ_NODE_ELEMENT, L"m");
    mixed.AddChildElement(QZ_NODE_EMPTY, L"b");
    mixed.SetCData(script.c_str());
    doc.GetRootList().Add(mixed);
    Qz_Buffer out;
    ASSERT_GT(doc.SaveXML(out, 1, 949), 0);
    EXPECT_FALSE(Contains(out, "CDATA")) << Bytes(out);
    Qz_XmlDOM back(949);
    ASSERT_EQ(back.LoadXML(out), 1);
    EXPECT_EQ(std::wstring(back.FindTagRecurs(L"Script")->GetCDataText()), script);
    EXPECT_EQ(std::wstring(back.FindTagRecurs(L"m")->GetText()), script);
    // Where the code page holds every character the section stays CDATA.
    ASSERT_GT(doc.SaveXML(out, 1, 65001), 0);
    EXPECT_TRUE(Contains(out, "<![CDATA[")) << Bytes(out);
}

TEST(XmlWriter, LargeDocumentIsTheTextFormConverted)
{
    // Several megabytes, so that the byte buffer is moved many times;
    // values and texts of every length around the short-piece path's limit,
    // ASCII, Hangul, a surrogate pair and references, in every position.
    // In euc-kr (one or two bytes a character) every character is one the
    // code page holds, so that its bytes are written straight too.
    struct Case {
        UINT cp;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {65001, {L"a", L"\xD55C", L"\xD83D\xDE00", L"&", L"\"", L" ", L"\t"}},
        {949, {L"a", L"\xD55C", L"\xAE00", L"&", L"\"", L" ", L"\t"}},
        // Code pages of one byte a character where ASCII is its own bytes
        // (20127) and where it is not (37, EBCDIC): the latter takes the
        // encoder for every unit.
        {20127, {L"a", L"&", L"\"", L" ", L"\t"}},
        {37, {L"a", L"\xE9", L"&", L"\"", L" ", L"\t"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(IsValidCodePage(c.cp)) << c.cp;
        const int kinds = static_cast<int>(c.pieces.size());
        const wchar_t* otherName = c.cp == 65001 || c.cp == 949 ? L"\xBC84\xD2BC" : L"Knopf";
        Qz_XmlDOM doc;
        Qz_DOMElement root(QZ_NODE_ELEMENT, L"root");
        for (int i = 0; i < 24000; ++i) {
            std::wstring value;
            const int len = i % 140;
            for (int k = 0; k < len; ++k) value += (k == len / 2) ? c.pieces[i % kinds] : std::wstring(1, L'a' + (i + k) % 26);
            Qz_DOMElement* e = root.AddChildElement(QZ_NODE_ELEMENT, (i % 3) ? L"Button" : otherName);
            ASSERT_NE(e, nullptr);
            e->AddAttrStr(L"Id", (L"c" + std::to_wstring(i)).c_str());
            e->AddAttrStr(L"Text", value.c_str());
            e->SetText(value.c_str());
        }
        doc.GetRootList().Add(root);
        for (int indent = 0; indent < 2; ++indent) {
            Qz_WString text;
            ASSERT_GT(doc.SaveXML(text, indent), 0);
            const int need = WideCharToMultiByte(c.cp, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
            std::string expect(static_cast<size_t>(need), '\0');
            WideCharToMultiByte(c.cp, 0, text.GetString(), text.GetLength(), &expect[0], need, nullptr, nullptr);
            ASSERT_GT(expect.size(), 3u << 20);
            Qz_Buffer out;
            EXPECT_EQ(doc.SaveXML(out, indent, c.cp), need) << "cp " << c.cp << " indent " << indent;
            EXPECT_TRUE(Bytes(out) == expect) << "cp " << c.cp << " indent " << indent;
        }
    }
}

TEST(XmlWriter, ABufferWrittenAgainHoldsOnlyTheNewDocument)
{
    // A buffer that held a larger document before, alone or shared with a
    // copy: the save leaves exactly the new document's bytes in it, and the
    // copy keeps the old bytes. Both the tree's writer and the stream's.
    Qz_XmlDOM small(65001), large(65001);
    ASSERT_EQ(small.LoadXML(L"<a x=\"1\">t</a>"), 1);
    std::string big = "<b>";
    for (int i = 0; i < 20000; ++i) big += "<c n=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</c>";
    big += "</b>";
    ASSERT_EQ(large.LoadXML(big.data(), static_cast<int>(big.size())), 1);
    Qz_VariableList vars;
    vars.AddStr(L"v", L"w");

    struct Case {
        const char* name;
        bool shared;
        bool stream;
    } cases[] = {
        {"a buffer alone, the tree", false, false},
        {"a shared buffer, the tree", true, false},
        {"a buffer alone, the stream", false, true},
        {"a shared buffer, the stream", true, true},
    };
    Qz_Buffer expectTree, expectStream;
    ASSERT_GT(small.SaveXML(expectTree, 1, 65001), 0);
    ASSERT_GT(QzXmlStreamSave(expectStream, &vars, nullptr, 65001), 0);
    for (const Case& c : cases) {
        Qz_Buffer out;
        ASSERT_GT(large.SaveXML(out, 1, 65001), 200000) << c.name;
        const std::string before = Bytes(out);
        Qz_Buffer copy;
        if (c.shared) copy = out;
        const int n = c.stream ? QzXmlStreamSave(out, &vars, nullptr, 65001) : small.SaveXML(out, 1, 65001);
        const std::string expect = Bytes(c.stream ? expectStream : expectTree);
        EXPECT_EQ(n, static_cast<int>(expect.size())) << c.name;
        EXPECT_EQ(Bytes(out), expect) << c.name;
        if (c.shared) {
            EXPECT_EQ(Bytes(copy), before) << c.name;
        }
    }
}

TEST(XmlWriter, ASaveFarFromTheLoadedSizeIsWhole)
{
    // A save starts with room for about the size the document was loaded
    // from; one that writes much more (deep indentation, elements added
    // since) or much less (elements removed) is still the text form's bytes.
    // Loaded from about 100 KB, saved as some 1.2 MB of tabs.
    std::string deep;
    for (int i = 0; i < 1500; ++i) deep += "<d n=\"" + std::to_string(i) + "\" t=\"" + std::string(48, 'x') + "\">";
    for (int i = 0; i < 1500; ++i) deep += "</d>";
    const std::string small = "<s/>";
    std::string wide = "<w>";
    for (int i = 0; i < 20000; ++i) wide += "<c n=\"" + std::to_string(i) + "\">\xED\x95\x9C " + std::to_string(i) + "</c>";
    wide += "</w>";
    struct Case {
        const char* name;
        const std::string* loaded;
        int added;      // elements added after the load
        bool removed;   // the root's children removed after the load
        int longText;   // pieces of one text set on the root after the load
    } cases[] = {
        {"indentation far beyond the loaded bytes", &deep, 0, false, 0},
        {"elements added after the load", &wide, 200000, false, 0},
        {"elements removed after the load", &wide, 0, true, 0},
        // One text of some 1.4 MB, far more than the room a save starts
        // with: the buffer grows while that text is written.
        {"one long text set after the load", &small, 0, false, 40000},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM doc(65001);
        ASSERT_EQ(doc.LoadXML(c.loaded->data(), static_cast<int>(c.loaded->size())), 1) << c.name;
        Qz_DOMElement* root = doc.GetRootList().GetItem(0);
        ASSERT_NE(root, nullptr) << c.name;
        if (c.removed) root->ClearChildList();
        for (int i = 0; i < c.added; ++i) root->AddChildElement(QZ_NODE_EMPTY, L"added")->AddAttrStr(L"i", std::to_wstring(i).c_str());
        std::wstring longText;
        for (int i = 0; i < c.longText; ++i) longText += L"plain \xD55C\xAE00 & <" + std::to_wstring(i) + L"> ";
        if (c.longText) root->SetText(longText.c_str());
        Qz_WString text;
        ASSERT_GT(doc.SaveXML(text, 1), 0) << c.name;
        Qz_AString expect(text.GetString(), text.GetLength(), 65001);
        Qz_Buffer out;
        EXPECT_EQ(doc.SaveXML(out, 1, 65001), expect.GetLength()) << c.name;
        EXPECT_EQ(Bytes(out), std::string(expect.GetString(), static_cast<size_t>(expect.GetLength()))) << c.name;
    }
}

namespace {

// FNV-1a of the bytes, for comparing many saves with what the writer gave
// when they were recorded.
unsigned long long HashOf(const char* p, size_t n)
{
    unsigned long long h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h;
}

// One document with every kind of piece the writer escapes or converts:
// markup characters in names, values, texts and blanks at their ends;
// Hangul, a character euc-kr and the Western code pages cannot hold, a
// surrogate pair, lone surrogates, control characters, a byte-order mark,
// private-use characters; CDATA and comments; texts short and long.
void BuildEveryPiece(Qz_XmlDOM& doc)
{
    const std::wstring hangul = L"\xD655\xC778 \xACE0\xAC1D";
    const std::wstring odd = L"\x0E01\xD83D\xDE00\xE9\xFEFF\xE000\xFFFD";
    std::wstring longText;
    for (int k = 0; k < 12; ++k) longText += L"plain ascii " + hangul + L" & <" + std::to_wstring(k) + L"> ";
    Qz_DOMElement root(QZ_NODE_ELEMENT, L"root");
    root.AddAttrStr(L"Id", L"frm");
    root.AddAttrStr(L"na me=\"'\\", L"v");
    root.AddAttrStr(L"v", L"a&b<c>\"d'=e \t\r\nf\\");
    root.AddAttrStr(L"k", hangul.c_str());
    root.AddAttrStr(L"o", odd.c_str());
    root.AddAttrStr(L"z", (std::wstring(L"x\x01y") + wchar_t(0xD800) + L"q" + wchar_t(0xDC00) + L"\xFFFE").c_str());
    root.AddAttrStr(L"long", longText.c_str());
    root.AddAttrStr(L"e", L"");
    root.AddChildElement(QZ_NODE_ELEMENT, L"t")->SetText((L" \t lead " + hangul + L"\tin\nner = \"q\" 'a' trail \r\n").c_str());
    root.AddChildElement(QZ_NODE_ELEMENT, L"o")->SetText(odd.c_str());
    root.AddChildElement(QZ_NODE_ELEMENT, L"l")->SetText(longText.c_str());
    root.AddChildElement(QZ_NODE_ELEMENT, L"c")->SetCData((L"if (a < b && c) x = \"]]>\"; " + hangul).c_str());
    root.AddChildElement(QZ_NODE_ELEMENT, L"d")->SetCData((L"x" + odd).c_str());
    root.AddChildElement(QZ_NODE_ELEMENT, (L"n\x0E01" + hangul).c_str())->SetText(L"x");
    root.AddChildElement(QZ_NODE_EMPTY, L"a:b.c-d_e");
    Qz_DOMElement comment(QZ_NODE_COMMENT, L"");
    comment.SetValue((L"a--b-" + hangul + odd).c_str());
    root.GetChildList()->Add(comment);
    doc.AddDeclaration(L"1.0", L"utf-8");
    doc.GetRootList().Add(root);
}

}  // namespace

TEST(XmlWriter, EveryPieceInEveryCodePageIsWrittenAsRecorded)
{
    // The bytes each save gives, recorded from the writer (length and hash;
    // the bytes are printed when they differ). cp 0 is the text form, as
    // UTF-16 units.
    struct Case {
        UINT cp;
        int indent;
        int length;
        unsigned long long hash;
    } cases[] = {
        {0, 0, 2602, 0xC1BC4043FCE5F4EAull},
        {0, 1, 2662, 0x4941BEEBA8003465ull},
        {65001, 0, 1585, 0x5A7C3311D7966372ull},
        {65001, 1, 1615, 0x8B57991746F9434Bull},
        {949, 0, 1495, 0xF0ADB0445D5A70D8ull},
        {949, 1, 1525, 0x11D140EDBCFAE78Dull},
        {1252, 0, 2127, 0x823B1C58161E5BF0ull},
        {1252, 1, 2157, 0x824078F277B93DA5ull},
        {20127, 0, 2137, 0x96960A4EE2834F20ull},
        {20127, 1, 2167, 0xD6A3A1FCBE3CC291ull},
        {37, 0, 2122, 0x00BA952F8C85935Eull},
        {37, 1, 2152, 0x66A2797AB346C94Eull},
        {932, 0, 2124, 0x7724A7EB4D9BD26Eull},
        {932, 1, 2154, 0x7DBD8C4FC980914Bull},
        {1200, 0, 2606, 0x38E4323272E4F348ull},
        {1201, 1, 2666, 0xD2507ED2B58EB0CBull},
    };
    Qz_XmlDOM doc;
    BuildEveryPiece(doc);
    for (const Case& c : cases) {
        std::string bytes;
        if (c.cp == 0) {
            Qz_WString text;
            ASSERT_GT(doc.SaveXML(text, c.indent), 0);
            bytes.assign(reinterpret_cast<const char*>(text.GetString()), text.GetLength() * sizeof(wchar_t));
        } else {
            Qz_Buffer out;
            ASSERT_GT(doc.SaveXML(out, c.indent, c.cp), 0) << c.cp;
            bytes = Bytes(out);
        }
        const unsigned long long hash = HashOf(bytes.data(), bytes.size());
        EXPECT_EQ(static_cast<int>(bytes.size()), c.length) << "cp " << c.cp << " indent " << c.indent;
        EXPECT_EQ(hash, c.hash) << "cp " << c.cp << " indent " << c.indent << ": "
                                << ::testing::PrintToString(bytes);
    }
}

TEST(XmlWriter, EveryAsciiUnitAnywhereInAPieceIsWrittenAsTheTextFormWritesIt)
{
    // Plain ASCII pieces go to the bytes several units at a time: each ASCII
    // unit, at the start, inside and at the end of tags, attribute names,
    // values and texts of lengths around those steps, is written in UTF-8
    // and in euc-kr as the text form (written unit by unit) converted.
    const int lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24};
    const UINT cps[] = {65001, 949};
    int differ = 0;
    for (int c = 1; c < 0x80; ++c) {
        for (int n : lengths) {
            const int places[] = {0, n / 2, n - 1};
            for (int at : places) {
                std::wstring piece(static_cast<size_t>(n), L'k');
                piece[static_cast<size_t>(at)] = static_cast<wchar_t>(c);
                Qz_XmlDOM doc;
                Qz_DOMElement e(QZ_NODE_ELEMENT, (L"t" + piece).c_str());
                e.AddAttrStr((L"a" + piece).c_str(), piece.c_str());
                e.AddAttrStr(L"v", piece.c_str());
                e.AddChildElement(QZ_NODE_ELEMENT, piece.c_str())->SetText((L"x" + piece + L"y").c_str());
                doc.GetRootList().Add(e);
                Qz_WString text;
                ASSERT_GT(doc.SaveXML(text, 1), 0);
                for (UINT cp : cps) {
                    Qz_Buffer out;
                    ASSERT_GT(doc.SaveXML(out, 1, cp), 0);
                    Qz_AString expect;
                    text.ToAString(expect, cp);
                    const std::string got = Bytes(out);
                    if (got != std::string(expect.GetString(), expect.GetLength()) && ++differ <= 5)
                        ADD_FAILURE() << "unit " << c << " at " << at << " of " << n << ", cp " << cp << ": "
                                      << ::testing::PrintToString(got);
                }
            }
        }
    }
    EXPECT_EQ(differ, 0);
}
