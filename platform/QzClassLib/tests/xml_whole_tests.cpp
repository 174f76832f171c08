// The document loaders take a document only when it is whole and
// well-formed: a file cut short or written wrongly is refused with the place
// of the fault, never opened as a shorter document that a save would write
// back.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

std::string Narrow(const Qz_WString& w) { return std::string(Qz_AString(w.GetString(), -1, 65001).GetString()); }

// Loads the bytes both as bytes (UTF-8, read as they stand) and as their
// decoded text; both must answer alike.
void ExpectRefused(const char* name, const std::string& bytes, const char* error)
{
    Qz_XmlDOM fromBytes(65001), fromText(65001);
    EXPECT_EQ(fromBytes.LoadXML(bytes.data(), static_cast<int>(bytes.size())), 0) << name;
    EXPECT_EQ(Narrow(fromBytes.GetErrorText()), error) << name;
    Qz_WString text(bytes.data(), static_cast<int>(bytes.size()), 65001);
    EXPECT_EQ(fromText.LoadXML(text.GetString(), text.GetLength()), 0) << name;
    EXPECT_EQ(Narrow(fromText.GetErrorText()), error) << name;
}

const char kWhole[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<project name=\"p &amp; q\">\n"
    "  <!-- forms -->\n"
    "  <form id='main' title=\"Main\"><![CDATA[if (a < b) go();]]></form>\n"
    "  <?editor keep?>\n"
    "</project>\n";

}  // namespace

TEST(XmlWhole, DocumentsCutShortAreRefused)
{
    // Every cut of a whole document before its last end tag is refused; the
    // whole document and its trailing line break load.
    const std::string whole = kWhole;
    const size_t lastEnd = whole.rfind("</project>") + strlen("</project>");
    for (size_t n = 1; n < whole.size(); ++n) {
        Qz_XmlDOM doc(65001);
        EXPECT_EQ(doc.LoadXML(whole.data(), static_cast<int>(n)), n >= lastEnd ? 1 : 0) << n;
    }
    struct Case {
        const char* name;
        size_t cut;  // where the text ends: after this many bytes
        const char* error;
    } cases[] = {
        {"inside the declaration", 20, "line 1, column 1: the text ends inside this markup"},
        {"inside a start tag's name", 42, "line 2, column 1: the text ends inside this markup"},
        {"inside an attribute value", 56, "line 2, column 1: the text ends inside this markup"},
        {"inside a reference of a value", 59, "line 2, column 1: the text ends inside this markup"},
        {"after the root's start tag", 65, "line 2, column 1: the element <project> is not closed"},
        {"inside a comment", 73, "line 3, column 3: the text ends inside this markup"},
        {"inside a CDATA section", 125, "line 4, column 32: the text ends inside this markup"},
        {"inside an end tag", 146, "line 4, column 60: the text ends inside this markup"},
        {"inside an instruction", 156, "line 5, column 3: the text ends inside this markup"},
        {"before the root's end tag", 168, "line 2, column 1: the element <project> is not closed"},
        {"a '<' as the last character", 169, "line 6, column 1: the text ends inside this markup"},
    };
    for (const Case& c : cases) ExpectRefused(c.name, whole.substr(0, c.cut), c.error);
}

TEST(XmlWhole, MalformedDocumentsAreRefusedWithTheirPlace)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"unclosed root", "<r><a/>", "line 1, column 1: the element <r> is not closed"},
        {"unclosed child", "<r>\n <a>x</r>", "line 2, column 6: the end tag </r> matches no open element"},
        {"end tag naming the start of the open one", "<class2><header>x</head></class2>",
         "line 1, column 18: the end tag </head> matches no open element"},
        {"end tag longer than the open one", "<a><b>x</bb></a>", "line 1, column 8: the end tag </bb> matches no open element"},
        {"end tag without start", "<a/></b>", "line 1, column 5: the end tag </b> matches no open element"},
        {"more than blanks after an end tag's name", "<a></a b>",
         "line 1, column 4: more than blanks after the name of an end tag"},
        {"unquoted attribute", "<a b=c/>", "line 1, column 4: an attribute is not written as name=\"value\""},
        {"attribute without a value", "<a\n  b c=\"1\"/>", "line 2, column 3: an attribute is not written as name=\"value\""},
        {"attributes without a blank between", "<a b=\"1\"c=\"2\"/>",
         "line 1, column 9: an attribute is not written as name=\"value\""},
        {"'<' inside a value", "<a b=\"x<y\"/>", "line 1, column 8: an attribute is not written as name=\"value\""},
        {"a comment inside a tag", "<a <!-- x --> b=\"1\"/>",
         "line 1, column 4: an attribute is not written as name=\"value\""},
        {"'/' not before '>'", "<a / >", "line 1, column 4: an attribute is not written as name=\"value\""},
        {"text after the root element", "<a/>tail", "line 1, column 5: text outside the elements"},
        {"text before the root element", "<!ELEMENT x ANY>only text<a/>", "line 1, column 17: text outside the elements"},
        {"a second byte-order mark as text", "\xEF\xBB\xBF\xEF\xBB\xBF<a/>", "line 1, column 1: text outside the elements"},
        {"CDATA outside the root", "<a/><![CDATA[x]]>", "line 1, column 5: text outside the elements"},
        {"entity never ended in text", "<a>R&D</a>", "line 1, column 5: a \"&\" that starts no reference ended by \";\""},
        {"entity never ended at the end", "<a>x &amp", "line 1, column 6: a \"&\" that starts no reference ended by \";\""},
        {"character reference without digits", "<a>&#;</a>", "line 1, column 4: a \"&\" that starts no reference ended by \";\""},
        {"entity never ended in a value", "<a b=\"&lt\"/>", "line 1, column 7: a \"&\" that starts no reference ended by \";\""},
        {"a bad reference, then '<', in one value", "<a b=\"&x <\"/>",
         "line 1, column 10: an attribute is not written as name=\"value\""},
        {"a '<' in a value that is never closed", "<a b=\"x<y/>", "line 1, column 1: the text ends inside this markup"},
        {"a bad reference after a whole one, far into a value", "<a b=\"0123456789abcdef&amp;0123456789&x\"/>",
         "line 1, column 38: a \"&\" that starts no reference ended by \";\""},
        {"a reference ended only after the value", "<a b=\"&lt\" c=\";\"/>",
         "line 1, column 7: a \"&\" that starts no reference ended by \";\""},
        {"a '<' without a name", "<a>1 < 2</a>", "line 1, column 6: a \"<\" that starts no markup"},
        {"a '</' without a name", "<a></ a>", "line 1, column 4: a \"<\" that starts no markup"},
        {"only a declaration", "<?xml version=\"1.0\"?>\n", "the text holds no element"},
        {"doctype without end", "<!DOCTYPE r [<!ENTITY e 'v'>", "line 1, column 1: the text ends inside this markup"},
    };
    for (const Case& c : cases) ExpectRefused(c.name, c.text, c.error);
}

TEST(XmlWhole, WellFormedDocumentsStillLoad)
{
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* tree;
    } cases[] = {
        {"declaration with utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>", L"16:xml[version=1.0,encoding=utf-8] 49:r"},
        {"declaration with euc-kr", "<?xml version='1.0' encoding='euc-kr'?>\r\n<r>\xC7\xD1</r>",
         L"16:xml[version=1.0,encoding=euc-kr] 51:r\"\xD55C\""},
        {"utf-8 byte-order mark", "\xEF\xBB\xBF<r a=\"1\"/>", L"49:r[a=1]"},
        {"utf-16 byte-order mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), L"49:r"},
        {"CDATA, comments and instructions around and inside",
         "<?pi before?><!-- c --><r><![CDATA[<x>&]]><?in side?><!----></r><!-- after --><?after?>",
         L"16:pi[before=] 48:r(18:\"<x>&\" 16:in[side=]) 16:after"},
        {"whitespace after the root", "<r>x</r>\r\n\t \n", L"51:r\"x\""},
        {"references of every form", "<r a=\"&#65;&#x42;&lt;\">&amp;&quot;&apos;&gt;&unknown;</r>",
         L"51:r[a=AB<]\"&\"'>&unknown;\""},
        {"'>' inside values and blanks around '='", "<r a = \"x > y\" b= '/>'/>", L"49:r[a=x > y,b=/>]"},
        {"end tag with blanks before '>'", "<r><a></a \n></r >", L"48:r(48:a)"},
        {"doctype before the root", "<!DOCTYPE r [<!ENTITY e \"]>\">]>\n<r/>", L"17:DOCTYPE\"r [<!ENTITY e \"]>\">]\" 49:r"},
        {"an instruction holding '>'", "<?pi a>b?><r/>", L"16:pi[a>b=] 49:r"},
        // Contents are kept as lists of elements and loaded as such.
        {"several top-level elements", "<a k=\"1\"/>\r\n<b>t</b>", L"49:a[k=1] 51:b\"t\""},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM doc(949);
        ASSERT_EQ(doc.LoadXML(c.bytes.data(), static_cast<int>(c.bytes.size())), 1)
            << c.name << ": " << Narrow(doc.GetErrorText());
        EXPECT_EQ(DumpList(doc.GetRootList()), c.tree) << c.name;
    }
}

TEST(XmlWhole, TheSuitesFixtureFilesLoad)
{
    const char* files[] = {
        "platform/testfixture/project/domain.xml",     "platform/testfixture/project/start.xml",
        "platform/testfixture/project/forms/orders.xml", "platform/testfixture/project/forms/popup.xml",
        "platform/testfixture/project/forms/main.xml", "designer/program/res/nxd_device.xml",
        "designer/program/res/nxd_form.xml",             "designer/program/res/nxd_options.xml",
        "designer/program/res/nxd_ci_main.xml",          "designer/program/res/template/GridRowForm.xml",
        "designer/program/res/template/AddressSearch.xml", "designer/program/res/template/SubSumGrid.xml",
        "designer/program/res/template/ReportInput.xml", "designer/formdesign/tests/golden/roundtrip_orders.xml",
        "designer/formdesign/tests/golden/roundtrip_popup.xml", "designer/formdesign/tests/golden/main.xml",
    };
    for (const char* file : files) {
        std::string path = std::string(QZ_SOURCE_ROOT) + "/" + file;
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::string bytes;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        fclose(f);
        Qz_XmlDOM doc;
        EXPECT_EQ(doc.LoadXML(bytes.data(), static_cast<int>(bytes.size())), 1) << file << ": " << Narrow(doc.GetErrorText());
        EXPECT_GT(doc.GetRootList().Count(), 0) << file;
    }
}

TEST(XmlWhole, ATextTooLongToHoldIsRefusedNotDropped)
{
    // A text whose string cannot be had for want of memory (the blocks are
    // limited here to less than the text's units need) cannot be decoded.
    // The document is refused where that text starts; it is never loaded
    // without the text (a save would then write it back without it).
    const std::string head = "<root><params><param id=\"v\" type=\"string\">";
    const std::string tail = "</param></params></root>";
    const int limit = 1 << 20;
    std::string bytes = head + std::string(limit / 2 + 16, 'x') + tail;
    const int n = static_cast<int>(bytes.size());

    struct BlockLimit {
        int before;
        explicit BlockLimit(int n) : before(QzBlockSetLimit(n)) {}
        ~BlockLimit() { QzBlockSetLimit(before); }
    } limited(limit);

    Qz_XmlDOM doc(65001);
    EXPECT_EQ(doc.LoadXML(bytes.data(), n), 0);
    EXPECT_EQ(Narrow(doc.GetErrorText()), "line 1, column 43: there is not enough memory to read the document from here");

    // The stream of variables reads no variable and answers failure.
    Qz_VariableList vars;
    Qz_DatasetList sets;
    UINT cp = 0;
    EXPECT_EQ(QzXmlStreamLoad(bytes.data(), n, &vars, &sets, &cp), -1);
    EXPECT_EQ(vars.Count(), 0);
}

namespace {

// Requests for more than a megabyte of blocks fail while one is in scope,
// as when memory is short.
struct MegabyteLimit {
    enum { kLimit = 1 << 20 };
    int before;
    MegabyteLimit() : before(QzBlockSetLimit(kLimit)) {}
    ~MegabyteLimit() { QzBlockSetLimit(before); }
};

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

const char kShortOfMemory[] = "there is not enough memory to read the document from here";

}  // namespace

TEST(XmlWhole, APieceMemoryCannotHoldIsRefusedInBothReadings)
{
    // A piece of the document that the tree cannot keep for want of memory
    // (a string of more units than the limited blocks hold) refuses the
    // document where that piece starts, read from bytes or from text alike;
    // it never loads without the piece.
    const std::string big(MegabyteLimit::kLimit / 2 + 16, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        int column;
    } const cases[] = {
        {"a text", "<root><params><param id=\"v\" type=\"string\">" + big + "</param></params></root>", 43},
        {"a CDATA section", "<root><![CDATA[" + big + "]]></root>", 16},
        {"an attribute value", "<root><param id=\"v\" value=\"" + big + "\"/></root>", 14},
        {"an attribute name", "<root><param " + big + "=\"1\"/></root>", 14},
        {"an attribute of the general reading", "<root><param a=\"x\\\" value=\"" + big + "\"/></root>", 14},
        {"a tag name", "<root><" + big + "/></root>", 8},
        {"the name of an element with content", "<root><" + big + ">t</" + big + "></root>", 8},
    };
    for (const Case& c : cases) {
        const std::wstring text = Widened(c.bytes);
        const std::string error = "line 1, column " + std::to_string(c.column) + ": " + kShortOfMemory;
        MegabyteLimit limited;
        Qz_XmlDOM fromBytes(65001), fromText(65001);
        EXPECT_EQ(fromBytes.LoadXML(c.bytes.data(), static_cast<int>(c.bytes.size())), 0) << c.name;
        EXPECT_EQ(Narrow(fromBytes.GetErrorText()), error) << c.name;
        EXPECT_EQ(fromText.LoadXML(text.data(), static_cast<int>(text.size())), 0) << c.name;
        EXPECT_EQ(Narrow(fromText.GetErrorText()), error) << c.name;
    }
}

TEST(XmlWhole, AShortNameOrTextMemoryCannotHoldIsNeverTakenForAnother)
{
    // The loader shares short names and texts through a table found by a hash
    // of a text's length and first, middle and last units. Here a longer text
    // falls on the entry of a shorter one that the tree holds, and the limited
    // blocks cannot hold the longer (nor the error's text): the document is
    // refused, never loaded with the shorter text in its place.
    const int size = Qz_XmlDOMCtxHandler::kInternSlots;
    struct Case {
        const char* name;
        const wchar_t* open;
        const wchar_t* close;
        int shortUnits, longUnits;
        int limit;
    } const cases[] = {
        {"an attribute name", L"<e ", L"='1'/>", 10, 26, 40},
        {"a tag name", L"<", L"/>", 10, 26, 40},
        {"a text", L"<t>", L"</t>", 4, 16, 24},
    };
    for (const Case& c : cases) {
        std::wstring shorter, longer;
        for (int i = 0; i < c.shortUnits; ++i) shorter += static_cast<wchar_t>(L'a' + i);
        for (int i = 0; i < c.longUnits; ++i) longer += L'k';
        longer.front() = shorter.front();
        longer.back() = shorter.back();
        // The middle unit makes up for the other length in the hash.
        const int lengths = ((c.shortUnits - c.longUnits) * 31 % size + size) % size;
        const wchar_t middle = shorter[static_cast<size_t>(c.shortUnits / 2)];
        longer[static_cast<size_t>(c.longUnits / 2)] = static_cast<wchar_t>(middle + lengths);
        const std::wstring first = L"<r>" + (c.open + shorter + c.close);
        const std::wstring both = first + c.open + longer + c.close + L"</r>";
        struct BlockLimit {
            int before;
            explicit BlockLimit(int n) : before(QzBlockSetLimit(n)) {}
            ~BlockLimit() { QzBlockSetLimit(before); }
        } limited(c.limit);
        Qz_XmlDOM alone(65001), doc(65001);
        const std::wstring shortOnly = first + L"</r>";
        EXPECT_EQ(alone.LoadXML(shortOnly.data(), static_cast<int>(shortOnly.size())), 1) << c.name;
        EXPECT_EQ(doc.LoadXML(both.data(), static_cast<int>(both.size())), 0) << c.name;
    }
}

TEST(XmlWhole, AChildTheListCannotHoldIsRefusedInBothReadings)
{
    // More children than the limited blocks hold the list of: the document
    // is refused at the name of the first child that found no room.
    const int children = MegabyteLimit::kLimit / 8 + 1024;  // pointers of 8 bytes
    std::string bytes = "<root>";
    for (int i = 0; i < children; ++i) bytes += "<a/>";
    bytes += "</root>";
    const std::wstring text = Widened(bytes);
    MegabyteLimit limited;
    Qz_XmlDOM fromBytes(65001), fromText(65001);
    EXPECT_EQ(fromBytes.LoadXML(bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(fromText.LoadXML(text.data(), static_cast<int>(text.size())), 0);
    for (Qz_XmlDOM* doc : {&fromBytes, &fromText}) {
        const std::string error = Narrow(doc->GetErrorText());
        int column = 0;
        char rest[200] = {};
        ASSERT_EQ(sscanf(error.c_str(), "line 1, column %d: %199[^\n]", &column, rest), 2) << error;
        EXPECT_STREQ(rest, kShortOfMemory);
        // A child's name: one past its "<", after "<root>".
        EXPECT_EQ((column - 1 - 6) % 4, 1) << error;
        EXPECT_GT(column, 6 + 4 * (children / 2)) << error;
    }
}

TEST(XmlWhole, AStreamWithAPieceMemoryCannotHoldReadsNothing)
{
    // The stream of variables reads a param through the tree builder: a
    // param whose id could not be kept is not read as a param without one.
    const std::string big(MegabyteLimit::kLimit / 2 + 16, 'x');
    const std::string bytes = "<root><params><param id=\"" + big + "\" type=\"string\">v</param></params></root>";
    MegabyteLimit limited;
    Qz_VariableList vars;
    Qz_DatasetList sets;
    UINT cp = 0;
    EXPECT_EQ(QzXmlStreamLoad(bytes.data(), static_cast<int>(bytes.size()), &vars, &sets, &cp), -1);
    EXPECT_EQ(vars.Count(), 0);
}

// A UTF-16 document answers alike wherever its bytes lie: at an even
// address it may be parsed from its own units, at an odd one it is decoded
// first; tree, answer and error are the same either way.
TEST(XmlWhole, AUtf16DocumentLoadsAlikeAtAnyAddress)
{
    auto le = [](const std::wstring& w, bool bom) {
        std::string s = bom ? std::string("\xFF\xFE") : std::string();
        for (wchar_t c : w) s += static_cast<char>(c & 0xFF), s += static_cast<char>(c >> 8);
        return s;
    };
    const std::wstring text = L"<r a=\"\xD55C\xAE00\">\xD55C\xAD6D\xC5B4 \xBB38\xC11C abcdefghij</r>";
    struct Case {
        const char* name;
        std::string bytes;
        int loads;
    } cases[] = {
        {"Korean with a byte-order mark", le(text, true), 1},
        {"a declaration and no mark", le(L"<?xml version=\"1.0\"?><r>x</r>", false), 1},
        {"an odd last byte", le(text, true) + "x", 1},
        {"a mark and one byte", std::string("\xFF\xFE<", 3), 0},
        {"a surrogate pair", le(L"<r>\xD83D\xDE00</r>", true), 1},
        {"a lone surrogate", le(L"<r>\xD800x</r>", true), 1},
        {"a zero inside", le(std::wstring(L"<r>a\0b</r>", 10), true), 0},
        {"zeros at the end", le(std::wstring(L"<r>ab</r>\0\0", 11), true), 1},
        {"not closed", le(L"<r><a>\xD55C</r>", true), 0},
        {"big-endian", std::string("\xFE\xFF\0<\0r\0/\0>", 10), 1},
    };
    for (const Case& c : cases) {
        std::wstring tree[2];
        std::string error[2];
        int answer[2];
        std::string buffer(c.bytes.size() + 2, '\0');
        for (int odd = 0; odd < 2; ++odd) {
            char* at = &buffer[0] + (reinterpret_cast<uintptr_t>(buffer.data()) & 1 ? !odd : odd);
            memcpy(at, c.bytes.data(), c.bytes.size());
            Qz_XmlDOM doc(949);
            answer[odd] = doc.LoadXML(at, static_cast<int>(c.bytes.size()));
            tree[odd] = DumpList(doc.GetRootList());
            error[odd] = Narrow(doc.GetErrorText());
        }
        EXPECT_EQ(answer[0], c.loads) << c.name << ": " << error[0];
        EXPECT_EQ(answer[0], answer[1]) << c.name;
        EXPECT_EQ(tree[0], tree[1]) << c.name;
        EXPECT_EQ(error[0], error[1]) << c.name;
    }
}
