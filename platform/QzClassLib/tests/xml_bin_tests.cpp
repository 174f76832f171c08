// The binary document form: exact bytes, round trips, and damaged input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzclass_test_util.h"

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
