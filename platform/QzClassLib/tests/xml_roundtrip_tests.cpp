// The XML round trip: whatever the loader accepts comes back from SaveXML
// and a reload as the same tree, node by node. The classes of documents
// that once did not, one by one, then the property over random and mutated
// documents (the benchmark qzxml_roundtrip_bench runs it over many more).
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"
#include "xml_roundtrip.h"

namespace {

struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* tree;  // the loaded tree, or null to leave it unchecked
};

}  // namespace

TEST(XmlRoundTrip, DocumentsOfEveryClassComeBackTheSame)
{
    const Case cases[] = {
        {"attribute names decoded from references", "<a &lt;b&quot;&#32;c=\"1\" &#61;&apos;=\"2\"/>",
         L"49:a[<b\" c=1,='=2]"},
        {"references to surrogates", "<a v=\"&#xD800;\">&#xDC00;</a>", L"51:a[v=\xFFFD]\"\xFFFD\""},
        {"control characters, raw and as references", "<a v=\"&#x1;\">\x01 x&#x1F;</a>",
         L"51:a[v=\x0001]\"\x0001 x\x001F\""},
        {"control characters in CDATA", "<a><![CDATA[\x01\x0B]]></a>", L"52:a\"\x0001\x000B\""},
        {"'>' and ']' inside the internal subset", "<!DOCTYPE r [<!ENTITY e \"]>\"><!-- ] -->]><r/>",
         L"17:DOCTYPE\"r [<!ENTITY e \"]>\"><!-- ] -->]\" 49:r"},
        {"an instruction with '?>' in a value", "<?pi a=\"?>\"?><r/>", L"16:pi[a=?>] 49:r"},
        {"texts kept apart by a comment", "<a>x<!---->y</a>", L"48:a(0:\"x\" 0:\"y\")"},
        {"an encoding named inside another value",
         "<?xml version=\"1 encoding='euc-kr'\" encoding=\"utf-8\"?><a>\xED\x95\x9C</a>", nullptr},
        {"an encoding named in a CDATA section", "<a><![CDATA[<?xml version=\"1.0\" encoding=\"euc-kr\"?>]]>"
         "\xED\x95\x9C</a>", nullptr},
        {"many attributes", "<a " + [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "n" + std::to_string(i) + "=\"" + std::to_string(i) + "\" ";
             return s + "N7=\"x\"";
         }() + "/>",
         nullptr},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM doc(65001);
        ASSERT_EQ(doc.LoadXML(c.bytes.data(), static_cast<int>(c.bytes.size())), 1) << c.name;
        if (c.tree) EXPECT_EQ(DumpList(doc.GetRootList()), c.tree) << c.name;
        std::wstring why;
        std::string saved;
        EXPECT_EQ(xmlrt::RoundTrip(doc, &why, &saved), xmlrt::kSame) << c.name << ": " << why.c_str() << "\n" << saved;
    }
}

TEST(XmlRoundTrip, RandomAndMutatedDocumentsComeBackTheSame)
{
    xmlrt::Tally t = xmlrt::Run(16, 600, 4000, 0, 3);
    EXPECT_EQ(t.generated, 600);
    EXPECT_GT(t.loaded, 500) << "the mutations must leave documents the loader accepts";
    EXPECT_LT(t.loaded, 4000) << "and some it refuses";
    EXPECT_EQ(t.changed, 0);
    EXPECT_EQ(t.failed, 0);
    EXPECT_EQ(t.refused, 0) << "the binary form of every loaded document loads back the same";
    for (const std::wstring& p : t.problems) ADD_FAILURE() << std::string(p.begin(), p.end());
}

TEST(XmlRoundTrip, HugeTagsAndReferenceRunsLoadWhole)
{
    // One tag with 100,000 attributes (the last name repeats the first in
    // another case) loads whole, and so do 10 MB of references; 10 MB of
    // "&#" without a ";" are refused at the first one. The benchmark
    // qzxml_limits_bench times them.
    std::string tag = "<a";
    for (int i = 0; i < 100000; ++i) tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    tag += " A0=\"last\"/>";
    Qz_XmlDOM doc(65001);
    ASSERT_EQ(doc.LoadXML(tag.data(), static_cast<int>(tag.size())), 1);
    Qz_DOMElement* a = doc.GetRootList().GetItem(0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetAttrCount(), 100000);
    EXPECT_STREQ(a->GetAttrItem(0)->name, L"a0");
    EXPECT_STREQ(a->GetAttrItem(0)->value, L"last");
    EXPECT_STREQ(a->GetAttrItem(99999)->value, L"99999");
    EXPECT_STREQ(a->GetAttrStr(L"A54321"), L"54321");

    std::string refs = "<t>";
    while (refs.size() < 10 * 1000 * 1000) refs += "&#";
    refs += "</t>";
    Qz_XmlDOM text(65001);
    ASSERT_EQ(text.LoadXML(refs.data(), static_cast<int>(refs.size())), 0);
    EXPECT_STREQ(text.GetErrorText(), L"line 1, column 4: a \"&\" that starts no reference ended by \";\"");

    std::string whole = "<t>";
    int count = 0;
    for (; whole.size() < 10 * 1000 * 1000; ++count) whole += "&#65;";
    whole += "</t>";
    Qz_XmlDOM decoded(65001);
    ASSERT_EQ(decoded.LoadXML(whole.data(), static_cast<int>(whole.size())), 1);
    const Qz_DOMElement* t = decoded.GetRootList().GetItem(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetValue().GetLength(), count);
}
