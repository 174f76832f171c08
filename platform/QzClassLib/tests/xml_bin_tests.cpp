// The binary document form: exact bytes, round trips, and damaged input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qzclass_test_util.h"
#include "xml_roundtrip.h"

namespace {

// A document with every node kind, attributes whose names differ only in
// case from other elements' names, Korean text and a character outside the
// basic plane.
void BuildRich(Qz_XmlDOM& doc)
{
    ASSERT_EQ(doc.LoadXML(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><!DOCTYPE f [<!ENTITY x \"y\">]>"
                          L"<Form Id=\"f\" Title=\"\xD55C\xAE00 &amp; \xD83D\xDE00\"><Script><![CDATA[a < b]]></Script>"
                          L"<Label>one<b k=\"1\" K2=\"\"/>two<![CDATA[three]]></Label><Empty/><Blank></Blank>"
                          L"<t>&#32;x&#9;</t><?pi a=\"b\"?></Form>"),
              1);
    Qz_DOMElement* form = doc.FindTagRecurs(L"Form");
    ASSERT_NE(form, nullptr);
    Qz_DOMElement* c = form->AddChildElement(QZ_NODE_COMMENT, nullptr);
    c->SetValue(L" kept ");
    Qz_DOMElement* w = form->AddChildElement(QZ_NODE_WHITESPACE, nullptr);
    w->SetValue(L"\r\n\t");
}

// The offsets of every count field of a binary form (the top count, string
// lengths, attribute and child counts), found by walking it independently.
struct CountWalker {
    const std::string& b;
    size_t at = 16;
    std::vector<size_t> counts;
    explicit CountWalker(const std::string& bytes) : b(bytes) {}
    unsigned U32(size_t off)
    {
        return static_cast<unsigned char>(b[off]) | static_cast<unsigned char>(b[off + 1]) << 8 |
               static_cast<unsigned char>(b[off + 2]) << 16 | static_cast<unsigned>(static_cast<unsigned char>(b[off + 3])) << 24;
    }
    unsigned Count()
    {
        counts.push_back(at);
        unsigned n = U32(at);
        at += 4;
        return n;
    }
    void Str() { at += 2 * static_cast<size_t>(Count()); }
    void Node()
    {
        ++at;  // kind
        Str();
        for (unsigned n = Count(); n > 0; --n) {
            Str();
            Str();
        }
        Str();
        for (unsigned n = Count(); n > 0; --n) Node();
    }
    void Walk()
    {
        counts.push_back(12);
        for (unsigned n = U32(12); n > 0; --n) Node();
    }
};

}  // namespace

TEST(XmlBin, ExactBytesOfASmallDocument)
{
    Qz_XmlDOM doc(949);
    ASSERT_EQ(doc.LoadXML(L"<a k=\"v\">t</a>"), 1);
    Qz_Buffer out;
    ASSERT_EQ(doc.SaveBin(out), 49);
    const char expect[] =
        "QzBX\x01\x00\x00\x00\xB5\x03\x00\x00\x01\x00\x00\x00"  // magic, version 1, flags 0, cp 949, one node
        "\x33"                                                  // kind 51
        "\x01\x00\x00\x00" "a\x00"                              // tag
        "\x01\x00\x00\x00" "\x01\x00\x00\x00" "k\x00" "\x01\x00\x00\x00" "v\x00"  // one attribute
        "\x01\x00\x00\x00" "t\x00"                              // text
        "\x00\x00\x00\x00";                                     // no children
    EXPECT_EQ(Bytes(out), std::string(expect, sizeof(expect) - 1));
    EXPECT_EQ(Qz_XmlDOM::IsBin(out), 1);
    EXPECT_EQ(Qz_XmlDOM::IsBin(out.GetData(), -1), 1);  // a terminated text: the magic alone
    EXPECT_EQ(Qz_XmlDOM::IsBin("Qz", -1), 0);
    EXPECT_EQ(Qz_XmlDOM::IsBin("<?xml version=\"1.0\"?><a/>", -1), 0);
    // An explicit code page goes into the header.
    ASSERT_GT(doc.SaveBin(out, 65001), 0);
    EXPECT_EQ(Bytes(out).substr(8, 4), std::string("\xE9\xFD\x00\x00", 4));
}

TEST(XmlBin, RoundTripsTheSameTree)
{
    Qz_XmlDOM doc(949);
    BuildRich(doc);
    const std::wstring tree = DumpList(doc.GetRootList());
    Qz_Buffer bin;
    ASSERT_GT(doc.SaveBin(bin), 0);

    Qz_XmlDOM back(1252);
    ASSERT_EQ(back.LoadBin(bin), 1) << std::wstring(back.GetErrorText());
    EXPECT_EQ(DumpList(back.GetRootList()), tree);
    EXPECT_EQ(back.GetCodePage(), 949u);
    EXPECT_STREQ(back.GetCharSet(), L"euc-kr");
    EXPECT_TRUE(back.GetErrorText().IsEmpty());
    Qz_Buffer again;
    back.SaveBin(again);
    EXPECT_TRUE(again == bin);
    // The element links are those of a parsed tree.
    Qz_DOMElement* b = back.FindTagRecurs(L"B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetParentElement(), back.FindTagRecurs(L"label"));
    EXPECT_STREQ(b->GetAttrStr(L"k2"), L"");
    EXPECT_NE(b->GetAttrItem(L"k2"), nullptr);

    // LoadXML recognises the form and appends, like a text load.
    Qz_XmlDOM viaLoad;
    ASSERT_EQ(viaLoad.LoadXML(L"<first/>"), 1);
    ASSERT_EQ(viaLoad.LoadXML(bin), 1);
    EXPECT_EQ(DumpList(viaLoad.GetRootList()), L"49:first " + tree);

    // The text form of the reloaded tree is the original's.
    Qz_Buffer text1, text2;
    doc.SaveXML(text1, 1, 65001);
    back.SaveXML(text2, 1, 65001);
    EXPECT_EQ(Bytes(text1), Bytes(text2));

    // An empty document has a form too.
    Qz_XmlDOM empty(0), emptyBack;
    ASSERT_EQ(empty.SaveBin(bin), 16);
    EXPECT_EQ(emptyBack.LoadBin(bin), 1);
    EXPECT_EQ(emptyBack.GetRootList().Count(), 0);
}

TEST(XmlBin, DamagedFormsFailCleanly)
{
    Qz_XmlDOM doc(949);
    BuildRich(doc);
    Qz_Buffer bin;
    ASSERT_GT(doc.SaveBin(bin), 0);
    const std::string good = Bytes(bin);

    // Every proper prefix fails and adds nothing to what the document held.
    for (size_t n = 0; n < good.size(); ++n) {
        Qz_XmlDOM d;
        d.LoadXML(L"<keep/>");
        EXPECT_EQ(d.LoadBin(good.data(), static_cast<int>(n)), 0) << n;
        EXPECT_EQ(DumpList(d.GetRootList()), L"49:keep") << n;
        EXPECT_FALSE(d.GetErrorText().IsEmpty()) << n;
    }
    // A byte after the last node fails as well.
    std::string longer = good + '\0';
    Qz_XmlDOM tail;
    EXPECT_EQ(tail.LoadBin(longer.data(), static_cast<int>(longer.size())), 0);

    // Every single-byte change of every count fails.
    CountWalker walker(good);
    walker.Walk();
    ASSERT_EQ(walker.at, good.size());
    ASSERT_GT(walker.counts.size(), 40u);
    const unsigned char changes[] = {0x01, 0x02, 0x10, 0x80, 0xFF};
    int tried = 0;
    for (size_t field : walker.counts) {
        for (size_t k = 0; k < 4; ++k) {
            for (unsigned char x : changes) {
                std::string bad = good;
                bad[field + k] = static_cast<char>(bad[field + k] ^ x);
                Qz_XmlDOM d;
                EXPECT_EQ(d.LoadBin(bad.data(), static_cast<int>(bad.size())), 0)
                    << "count at " << field << " byte " << k << " xor " << int(x);
                EXPECT_EQ(d.GetRootList().Count(), 0);
                ++tried;
            }
        }
    }
    EXPECT_GT(tried, 800);

    // Any other single-byte change gives 1 or 0, never a crash; a header
    // change (version, flags) or an unknown kind fails.
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        Qz_XmlDOM d;
        int r = d.LoadBin(bad.data(), static_cast<int>(bad.size()));
        EXPECT_TRUE(r == 0 || r == 1);
        if (at < 8 || at == 16) {
            EXPECT_EQ(r, 0) << at;
        }
    }
    // A count near 4 G is refused before anything is allocated.
    std::string huge = good;
    huge[12] = huge[13] = huge[14] = huge[15] = '\xFF';
    Qz_XmlDOM d;
    EXPECT_EQ(d.LoadBin(huge.data(), static_cast<int>(huge.size())), 0);
    EXPECT_NE(std::wstring(d.GetErrorText()).find(L"count"), std::wstring::npos);
}

namespace {

// A node added to a list through the element API, in any shape.
Qz_DOMElement* Add(Qz_DOMElemList& list, int kind, const wchar_t* tag, const std::wstring& value = std::wstring())
{
    Qz_DOMElement* e = list.AddElement(kind, tag);
    if (e && !value.empty()) e->SetValue(value.c_str(), static_cast<int>(value.size()));
    return e;
}

Qz_DOMElemList& Kids(Qz_DOMElement* e) { return *e->CreateChildList(); }

// A root element holding one node made by fill.
std::function<void(Qz_XmlDOM&)> InRoot(std::function<void(Qz_DOMElemList&)> fill)
{
    return [fill](Qz_XmlDOM& doc) { fill(Kids(Add(doc.GetRootList(), QZ_NODE_ELEMENT, L"root"))); };
}

struct ShapeCase {
    const char* name;
    std::function<void(Qz_XmlDOM&)> build;
    int loads;  // 1: loads and survives the text round trip; 0: refused
};

}  // namespace

TEST(XmlBin, LoadsOnlyWhatTheTextFormHolds)
{
    const std::wstring zero(1, L'\0'), lone(1, static_cast<wchar_t>(0xD800));
    auto named = [](const wchar_t* tag) { return InRoot([tag](Qz_DOMElemList& l) { Add(l, QZ_NODE_EMPTY, tag); }); };
    const ShapeCase cases[] = {
        // Names the text form would change or cannot read.
        {"an element name in quotes", named(L"\"q\""), 0},
        {"an element name with '<'", named(L"a<b"), 0},
        {"an element name with a blank", named(L"My Group"), 0},
        {"an element name starting with a digit", named(L"9a"), 0},
        {"an element name with a lone surrogate", named(L"a\xD800"), 0},
        {"an empty element name", named(L""), 0},
        {"an instruction name with '?'", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_PI, L"p?"); }), 0},
        // Kinds and texts the text form reads back as something else.
        {"text outside the elements",
         [](Qz_XmlDOM& d) {
             Add(d.GetRootList(), QZ_NODE_EMPTY, L"a");
             Add(d.GetRootList(), QZ_NODE_TEXT, nullptr, L"x");
         },
         0},
        {"no element at the top", [](Qz_XmlDOM& d) { Add(d.GetRootList(), QZ_NODE_PI, L"pi"); }, 0},
        {"an empty text", InRoot([](Qz_DOMElemList& l) {
             Add(l, QZ_NODE_EMPTY, L"a");
             Add(l, QZ_NODE_TEXT, nullptr);
         }), 0},
        {"an element's one text as a node", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_TEXT, nullptr, L"x"); }), 0},
        {"an empty element with a text", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_EMPTY, L"a", L"x"); }), 0},
        {"an element of one text with nodes",
         InRoot([](Qz_DOMElemList& l) { Add(Kids(Add(l, QZ_NODE_ELEMENT, L"a")), QZ_NODE_EMPTY, L"b"); 
                                        l.GetItem(0)->SetType(QZ_NODE_TEXTONLY); }), 0},
        {"an element of one empty text", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_TEXTONLY, L"a"); }), 0},
        {"an element named xml with nodes", InRoot([](Qz_DOMElemList& l) {
             Add(Kids(Add(l, QZ_NODE_ELEMENT, L"xml")), QZ_NODE_EMPTY, L"b");
         }), 0},
        {"an instruction with a text", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_PI, L"pi", L"x"); }), 0},
        {"a CDATA section with a zero", InRoot([&zero](Qz_DOMElemList& l) { Add(l, QZ_NODE_CDATAONLY, L"a", L"x" + zero); }), 0},
        {"a CDATA section with a lone surrogate",
         InRoot([&lone](Qz_DOMElemList& l) { Add(l, QZ_NODE_CDATAONLY, L"a", lone); }), 0},
        {"a document type that ends early", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_DOCTYPE, L"DOCTYPE", L"r>x"); }), 0},
        {"a document type of another name", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_DOCTYPE, L"Doctype", L"r"); }), 0},
        {"a text with an attribute", InRoot([](Qz_DOMElemList& l) {
             Add(l, QZ_NODE_EMPTY, L"a");
             Add(l, QZ_NODE_TEXT, nullptr, L"x")->AddAttrStr(L"k", L"v");
         }), 0},
        {"a blank node with more than blanks", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_WHITESPACE, nullptr, L" x"); }), 0},
        // What the text form holds, references and all.
        {"attribute names with quotes, '<', blanks and a zero",
         InRoot([&zero](Qz_DOMElemList& l) {
             Qz_DOMElement* a = Add(l, QZ_NODE_EMPTY, L"a");
             a->AddAttrStr(L"\"q\"", L"1");
             a->AddAttrStr(L"<", L"2");
             a->AddAttrStr(L"a b=c", L"3");
             const std::wstring withZero = L"z" + zero;
             a->AddAttrStr(withZero.c_str(), L"");
             a->GetAttrItem(3)->name.Set(withZero.c_str(), 2);
         }), 1},
        {"names of Korean letters, a surrogate pair, '-', '.', ':' and '_'",
         InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_EMPTY, L"\xD55C-.:_\xD83D\xDE00" L"9"); }), 1},
        {"an instruction name starting with a digit", InRoot([](Qz_DOMElemList& l) { Add(l, QZ_NODE_PI, L"9pi"); }), 1},
        {"an empty element named xml, an element named xml with nodes", InRoot([](Qz_DOMElemList& l) {
             Add(l, QZ_NODE_EMPTY, L"xml");
             Add(Kids(Add(l, QZ_NODE_PI, L"xml")), QZ_NODE_TEXT, nullptr, L"t");
         }), 1},
        {"texts with zeros, lone surrogates and markup", InRoot([&zero, &lone](Qz_DOMElemList& l) {
             Add(l, QZ_NODE_TEXTONLY, L"a", L" <&>" + zero + lone + L"]]> ");
             Add(l, QZ_NODE_CDATAONLY, L"b");
             Add(l, QZ_NODE_CDATAONLY, L"c", L"x]]>y");
         }), 1},
        {"comments and blank nodes, which a text load leaves out", InRoot([](Qz_DOMElemList& l) {
             Add(l, QZ_NODE_COMMENT, nullptr, L"-- c --");
             Add(l, QZ_NODE_WHITESPACE, nullptr, L"\r\n\t");
             Add(l, QZ_NODE_EMPTY, L"a");
         }), 1},
        {"a document type with its internal subset", [](Qz_XmlDOM& d) {
             Add(d.GetRootList(), QZ_NODE_DOCTYPE, L"DOCTYPE", L"r [<!ENTITY e \"]>\"><!-- > -->]");
             Add(d.GetRootList(), QZ_NODE_EMPTY, L"r");
         }, 1},
        {"an empty document", [](Qz_XmlDOM&) {}, 1},
    };
    for (const ShapeCase& c : cases) {
        Qz_XmlDOM doc(65001);
        c.build(doc);
        Qz_Buffer bin;
        ASSERT_GT(doc.SaveBin(bin), 0) << c.name;
        Qz_XmlDOM back(65001);
        ASSERT_EQ(back.LoadXML(L"<keep/>"), 1);
        const int loaded = back.LoadBin(bin);
        EXPECT_EQ(loaded, c.loads) << c.name << ": " << std::wstring(back.GetErrorText());
        if (!c.loads) {
            // Refused as a failed load: nothing of it is kept, and the reason is given.
            EXPECT_EQ(DumpList(back.GetRootList()), L"49:keep") << c.name;
            EXPECT_FALSE(back.GetErrorText().IsEmpty()) << c.name;
            Qz_XmlDOM viaLoad(65001);
            EXPECT_EQ(viaLoad.LoadXML(bin), 0) << c.name;
            continue;
        }
        Qz_XmlDOM fresh(65001);
        ASSERT_EQ(fresh.LoadBin(bin), 1) << c.name;
        std::wstring why;
        std::string saved;
        EXPECT_EQ(xmlrt::RoundTrip(fresh, &why, &saved), xmlrt::kSame) << c.name << ": " << why << "\n" << saved;
    }
}

TEST(XmlBin, WildBinaryFormsLoadOnlyWhenTheyComeBackTheSame)
{
    // Random documents with nodes changed into any shape: the binary forms
    // LoadBin accepts survive the text round trip, and those of the
    // untouched documents all load (qzxml_roundtrip_bench runs many more).
    xmlrt::Tally t = xmlrt::Run(7, 0, 0, 1500, 3);
    EXPECT_GT(t.binLoaded, 400) << "the unchanged documents and the harmless changes load";
    EXPECT_LT(t.binLoaded, 1400) << "and the damaging changes are refused";
    EXPECT_EQ(t.changed, 0);
    EXPECT_EQ(t.failed, 0);
    EXPECT_EQ(t.refused, 0);
    for (const std::wstring& p : t.problems) ADD_FAILURE() << std::string(p.begin(), p.end());
}
