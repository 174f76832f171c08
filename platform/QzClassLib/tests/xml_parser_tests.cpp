// The XML parser and tree builder: well-formed, tolerated and malformed
// input, and encoding detection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzclass_test_util.h"
#include "xml_roundtrip.h"

namespace {

// Calls WideCharToMultiByte twice: with no buffer it returns the number of bytes needed, then it
// fills a string of that size. The length is passed explicitly, so no terminating zero is counted
// or written.
std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// The same two-step conversion for any code page. A character the code page lacks would silently
// become a replacement character, since no flag asks about it, so callers must pass text that
// fits: Hangul with 949 does.
std::string InCodePage(const std::wstring& w, UINT cp)
{
    int n = WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// Writes the byte-order mark, then two bytes for each 16-bit unit. Surrogate pairs need no special
// care because each half is written as its own unit. U+D55C becomes 5C D5 in little-endian order
// and D5 5C in big-endian.
std::string Utf16(const std::wstring& w, int bigEndian)
{
    std::string s = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : w) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
        s += bigEndian ? hi : lo;
        s += bigEndian ? lo : hi;
    }
    return s;
}

// One row of the table: the input bytes, the value LoadXML must return and the text DumpList must
// give for the root list. In that text a node is its type number, a colon and the tag, then
// attributes in square brackets, direct text in quotes and children in parentheses, with siblings
// parted by a blank.
struct ParseCase {
    const char* name;
    const char* text;
    int result;
    const wchar_t* tree;
};

// In these rows 49 marks a self-closed element, 51 one that holds only text, 52 only CDATA, and 48
// one with child nodes or with a start and end tag and nothing between, so <a></a> is 48:a and
// <a/> is 49:a. A repeated attribute keeps the first spelling and place but takes the later value.
// A failed load can still leave nodes behind: <a><b></a> returns 0 with both elements in the tree.
const ParseCase kCases[] = {
    // Well-formed.
    {"empty element with quoted attributes",
     "<options><update_info updateurl=\"http://h/u.xml\" updatechk='1'/></options>", 1,
     L"48:options(49:update_info[updateurl=http://h/u.xml,updatechk=1])"},
    {"text trimmed and decoded", "<a>  x &amp; y \r\n</a>", 1, L"51:a\"x & y\""},
    {"text then CDATA", "<a>b<![CDATA[<tag>]]></a>", 1, L"48:a(0:\"b\" 18:\"<tag>\")"},
    {"CDATA only", "<a><![cdata[ x ]]></a>", 1, L"52:a\" x \""},
    {"declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r/>", 1,
     L"16:xml[version=1.0,encoding=utf-8] 49:r"},
    {"attribute forms keep their order", "<t b = \"1 2\" a='x' c=\"\"/>", 1, L"49:t[b=1 2,a=x,c=]"},
    {"blanks around '='", "<t a = \"1\" b= '2' c =\"3\"/>", 1, L"49:t[a=1,b=2,c=3]"},
    {"backslash before a quote", "<t p=\"C:\\dir\\\" q='a\\'/>", 1, L"49:t[p=C:\\dir\\,q=a\\]"},
    {"attribute names unique without case", "<t Name='1' name='2'/>", 1, L"49:t[Name=2]"},
    {"mixed content", "<p>x<b/>y</p>", 1, L"48:p(0:\"x\" 49:b 0:\"y\")"},
    {"text after a child element", "<r><a></a>t</r>", 1, L"48:r(48:a 0:\"t\")"},
    {"doctype with internal subset", "<!DOCTYPE r [<!ENTITY e \"v\">]><r/>", 1,
     L"17:DOCTYPE\"r [<!ENTITY e \"v\">]\" 49:r"},
    {"doctype without internal subset", "<!DOCTYPE r SYSTEM \"r.dtd\"><r>x</r>", 1,
     L"17:DOCTYPE\"r SYSTEM \"r.dtd\"\" 51:r\"x\""},
    {"']' and '>' in quoted values and comments of the internal subset",
     "<!DOCTYPE r [<!ENTITY e \"a]>b\"><!ENTITY f 'c]'><!-- d] > --><?p ]>?>]><r/>", 1,
     L"17:DOCTYPE\"r [<!ENTITY e \"a]>b\"><!ENTITY f 'c]'><!-- d] > --><?p ]>?>]\" 49:r"},
    {"'>' in a quoted system literal", "<!DOCTYPE r SYSTEM \"a>b\"><r/>", 1,
     L"17:DOCTYPE\"r SYSTEM \"a>b\"\" 49:r"},
    {"references to surrogates", "<a v=\"&#xD800;\">&#xDFFF;&#55296;</a>", 1,
     L"51:a[v=\xFFFD]\"\xFFFD\xFFFD\""},
    {"'>' inside a quoted value", "<a t=\"x > y\">z</a>", 1, L"51:a[t=x > y]\"z\""},
    {"comments dropped", "<a><!-- c --><b k='1'/><!--d--></a>", 1, L"48:a(49:b[k=1])"},
    {"element named xml", "<xml><a/></xml>", 1, L"16:xml(49:a)"},
    {"entities in attributes", "<a v=\"&lt;&#65;&#x42;&quot;\"/>", 1, L"49:a[v=<AB\"]"},
    {"an unknown entity stays", "<a>R &unknown; x</a>", 1, L"51:a\"R &unknown; x\""},
    {"adjacent CDATA sections are one text", "<s><![CDATA[a]]]]><![CDATA[>b]]></s>", 1, L"52:s\"a]]>b\""},
    {"processing instruction", "<r><?pi k=\"v\"?></r>", 1, L"48:r(16:pi[k=v])"},
    {"other declaration skipped", "<!ELEMENT r ANY><r/>", 1, L"49:r"},
    // Tolerated.
    {"end tag in another case", "<Item>x</ITEM>", 1, L"51:Item\"x\""},
    // Malformed.
    {"mismatched end tag", "<a><b></a>", 0, L"48:a(48:b)"},
    {"end tag without start", "</a>", 0, L""},
    {"empty text", "", 0, L""},
    {"no markup", "just text", 0, L""},
    {"unfinished start tag", "<a", 0, L""},
};

}  // namespace

TEST(XmlParser, Cases)
{
    // Each row gets a fresh document because LoadXML adds to the tree it finds. EXPECT rather than
    // ASSERT lets the remaining rows run after a failure, and the name in the message tells which
    // row it was.
    for (const ParseCase& c : kCases) {
        Qz_XmlDOM doc;
        // The length is given explicitly so that the empty text is passed as 0 bytes and not as
        // -1, which other tests use for a zero-terminated text.
        EXPECT_EQ(doc.LoadXML(c.text, static_cast<int>(strlen(c.text))), c.result) << c.name;
        EXPECT_EQ(DumpList(doc.GetRootList()), c.tree) << c.name;
    }
}

TEST(XmlParser, LookupsIgnoreCaseAndWalkDepthFirst)
{
    Qz_XmlDOM doc;
    // Depth first, the tags matching "a" come as id 1, the nested id 2, then id 3 inside b. A
    // search level by level would also meet 1 first but leave the nesting order unproved, so the
    // nested element is placed ahead of b on purpose to fix the order.
    ASSERT_EQ(doc.LoadXML("<r><A id='1'><a id='2'/></A><b><A id='3'/></b></r>", -1), 1);
    const wchar_t* expect[] = {L"1", L"2", L"3"};
    for (int n = 0; n < 3; ++n) {
        Qz_DOMElement* e = doc.FindTagRecurs(L"a", n);
        ASSERT_NE(e, nullptr) << n;
        EXPECT_STREQ(e->GetAttrStr(L"ID"), expect[n]);
    }
    // The index counts from zero, so 3 asks for a fourth match, and running out of matches gives
    // null.
    EXPECT_EQ(doc.FindTagRecurs(L"a", 3), nullptr);
    Qz_DOMElement* b = doc.FindTagRecurs(L"B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetParentElement(), doc.FindTagRecurs(L"r"));
    // The parent list is the list that holds b itself, here the children of r: A is at 0 and b at
    // 1. FindTag returns that index.
    EXPECT_EQ(b->GetParentList()->FindTag(L"b"), 1);
    // A top-level element sits in the root list, which belongs to the document and not to an
    // element, so it has no parent element.
    EXPECT_EQ(doc.GetRootList().GetItem(0)->GetParentElement(), nullptr);
    EXPECT_EQ(b->GetAttrItem(L"id"), nullptr);  // absent, not empty
}

TEST(XmlParser, ContextSeesEventsInOrder)
{
    // Logs each callback as text so that one string comparison checks names, attribute text, order
    // and the split of blanks from characters.
    struct Recorder : Qz_SAXCtxHandler {
        std::wstring log;
        // The attributes arrive as one undivided piece of the source, quotes included, here k='v'.
        // Pointers come with lengths, so the strings are built from both and no terminator is
        // assumed.
        int StartElement(const wchar_t* n, int l, const wchar_t* a, int al) override
        {
            log += L"<" + std::wstring(n, l) + L"|" + std::wstring(a, al) + L">";
            return 0;
        }
        int EndElement(const wchar_t* n, int l, int& stop) override
        {
            log += L"</" + std::wstring(n, l) + L">";
            // The flag is assigned at every end tag, so it is 1 for the element called stop and 0
            // for the others. Setting it ends the parse after that end tag.
            stop = std::wstring(n, l) == L"stop";
            return 0;
        }
        // Blanks around a text are reported apart from it, and only their count is logged: " t "
        // gives _1, 't', _1.
        int Whitespace(const wchar_t* t, int l) override { log += L"_" + std::to_wstring(l); return 0; }
        int Characters(const wchar_t* t, int l) override { log += L"'" + std::wstring(t, l) + L"'"; return 0; }
    } rec;
    Qz_SAXParser parser(&rec);
    const wchar_t* text = L"<a k='v'> t </a><stop></stop><b>";
    int r = parser.Parse(text, -1);
    EXPECT_EQ(rec.log, L"<a|k='v'>_1't'_1</a><stop|></stop>");
    // A stopped parse returns how many units it has consumed, up to and including </stop>. The <b>
    // that follows is neither reported nor counted, and its missing end tag is no error.
    EXPECT_EQ(r, static_cast<int>(wcslen(L"<a k='v'> t </a><stop></stop>")));
    // A parser without a handler refuses to parse and returns -1, the same value as for malformed
    // text.
    EXPECT_EQ(Qz_SAXParser(nullptr).Parse(text, -1), -1);
    Qz_SAXParser bad(&rec);
    EXPECT_EQ(bad.Parse(L"<a></b>", -1), -1);
    // The position is that of the offending end tag: in <a></b> the units 0 to 2 are the start
    // tag, and </b> begins at 3.
    EXPECT_EQ(bad.GetErrorPos(), 3);
}

TEST(XmlParser, RawModeCollectsContentAsText)
{
    struct Raw : Qz_SAXCtxHandler {
        std::wstring log;
        int StartElement(const wchar_t* n, int l, const wchar_t*, int) override
        {
            std::wstring name(n, l);
            // The return value chooses how the content is read. With 0 it is parsed as markup,
            // with 1 it is handed over as one text, and with 2 it is passed over without events.
            return name == L"script" ? 1 : name == L"skip" ? 2 : 0;
        }
        int EndElement(const wchar_t* n, int l, int&) override { log += L"/" + std::wstring(n, l); return 0; }
        int Characters(const wchar_t* t, int l) override { log += L"[" + std::wstring(t, l) + L"]"; return 0; }
    } ctx;
    Qz_SAXParser parser(&ctx);
    // The </b> inside the script must not end it, as only an end tag of the script's own name
    // does, matched without case. The log shows that tag's own spelling, /SCRIPT. For skip neither
    // the text gone nor the end of i is logged, only the end of skip.
    parser.Parse(L"<script>if (a<b) x='</b>';</SCRIPT><skip><i>gone</i></skip>", -1);
    EXPECT_EQ(ctx.log, L"[if (a<b) x='</b>';]/SCRIPT/skip");
}

TEST(XmlParser, TextsOfOneHashStayApart)
{
    // The loader shares short names and texts through a table found by a
    // hash of a text's length and first, middle and last units: a unit moved
    // by the table's size leaves the entry the same, so the table itself must
    // tell the two texts apart, at every length it holds, every place of the
    // difference and every start (the blanks before a name or a text move it).
    const int size = Qz_XmlDOMCtxHandler::kInternSlots;
    // Lengths 1 to 33 also cover both sides of 8, 16 and 32, where a comparison made in blocks
    // would change its path.
    for (int n = 1; n <= 33; ++n) {
        std::wstring base;
        // Steps of 7 through 26 letters repeat only after 26 units, as 7 and 26 share no factor.
        // The text starts a, h, o, v, c, so neighbouring units differ and a comparison made at the
        // wrong offset shows.
        for (int i = 0; i < n; ++i) base += static_cast<wchar_t>(L'a' + (i * 7) % 26);
        for (int pad = 0; pad < 4; ++pad) {
            const std::wstring blank(static_cast<size_t>(pad), L' ');
            std::wstring text = L"<r>", tree = L"48:r(";
            for (int at = 0; at < n; ++at) {
                std::wstring other = base;
                // Exactly one unit differs, and the length stays the same. At a place the hash
                // does not look at, the two hashes are equal anyway; at the first, middle or last
                // unit, the shift by the table's size is what keeps the entry the same.
                other[static_cast<size_t>(at)] = static_cast<wchar_t>(other[static_cast<size_t>(at)] + size);
                // A name, then the value that takes its entry, then the other
                // name; a text, the other text, and the first again.
                text += L"<e " + blank + base + L"=\"" + other + L"\" " + blank + other + L"='x'>" + blank + base +
                        blank + L"</e><" + other + L">" + blank + other + L"</" + other + L"><" + base + L">" +
                        blank + base + L"</" + base + L">";
                // DumpList parts siblings with a single blank, so none goes before the first.
                if (at) tree += L" ";
                // Built beside the text, three elements for each place. The padding is absent here
                // because blanks before names and around texts are not kept, so every pad value
                // must give the same tree.
                tree += L"51:e[" + base + L"=" + other + L"," + other + L"=x]\"" + base + L"\" 51:" + other + L"\"" +
                        other + L"\" 51:" + base + L"\"" + base + L"\"";
            }
            text += L"</r>";
            tree += L")";
            Qz_XmlDOM doc;
            // The input is already wide text here, so no decoding comes between the units built
            // above and the table.
            ASSERT_EQ(doc.LoadXML(text.c_str(), static_cast<int>(text.size())), 1) << n << " " << pad;
            EXPECT_EQ(DumpList(doc.GetRootList()), tree) << n << " " << pad;
        }
    }
}

TEST(XmlParser, MalformedInputNeverCrashes)
{
    // Nesting beyond the limit is refused instead of overflowing the stack later.
    std::string deep;
    // The tags are never closed, so the document is malformed as well; the point is that 100000
    // levels return 0 and the test goes on.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    Qz_XmlDOM doc;
    EXPECT_EQ(doc.LoadXML(deep.c_str(), static_cast<int>(deep.size())), 0);
    // Just below the limit the tree loads, copies, saves and reloads.
    std::string nested;
    // The elements are numbered from 0, so the innermost of the 1999 has index 1998, which the
    // last lookup of this part asks for.
    for (int i = 0; i < 1999; ++i) nested += "<a k='1'>";
    nested += "x";
    for (int i = 0; i < 1999; ++i) nested += "</a>";
    Qz_XmlDOM big;
    ASSERT_EQ(big.LoadXML(nested.c_str(), static_cast<int>(nested.size())), 1);
    // Saving from the copy rather than from the original puts the copied tree itself through the
    // same depth.
    Qz_XmlDOM bigCopy(big);
    Qz_Buffer saved;
    ASSERT_GT(bigCopy.SaveXML(saved, 1, 65001), 0);
    Qz_XmlDOM reread(65001);
    EXPECT_EQ(reread.LoadXML(saved), 1);
    EXPECT_NE(reread.FindTagRecurs(L"a", 1998), nullptr);

    // Every prefix and many byte changes of a real-shaped document.
    const std::string base =
        "<?xml version=\"1.0\" encoding=\"euc-kr\"?><!DOCTYPE f [<!ENTITY x \"y\">]><form id=\"f1\" "
        "title='T &amp; U'><!-- c --><div a=\"1\" b=x c><text>  hi &lt;there&gt; &#65; </text>"
        "<script><![CDATA[if (a < b) { c(); }]]></script><e/></div>tail</form>";
    // The bound is inclusive, so the loop runs from the empty input to the whole document. Results
    // are not compared, as a cut may fall anywhere: the loads only have to return.
    for (size_t n = 0; n <= base.size(); ++n) {
        Qz_XmlDOM d(949);
        d.LoadXML(base.c_str(), static_cast<int>(n));
    }
    // A fixed seed makes the same changes on every run, so a failing round can be repeated.
    unsigned seed = 12345;
    // Holds markup characters, a zero byte and bytes above 7F. C7 and D1 form one syllable in code
    // page 949 when they stand together, and alone they leave a broken pair. The zero inside is
    // part of the set, so the size comes from sizeof less the terminator and not from strlen.
    const char alphabet[] = "<>/!?-[]\"'=& \x00\xC7\xD1\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string s = base;
        for (int k = 0; k < 3; ++k) {
            // The multiplication wraps, which is well defined for unsigned numbers. The low bits
            // of such a generator repeat after short periods, so both uses shift them away before
            // taking the remainder.
            seed = seed * 1103515245u + 12345u;
            size_t at = (seed >> 8) % s.size();
            seed = seed * 1103515245u + 12345u;
            s[at] = alphabet[(seed >> 8) % (sizeof(alphabet) - 1)];
        }
        Qz_XmlDOM d(949);
        int r = d.LoadXML(s.c_str(), static_cast<int>(s.size()));
        // A change may leave the document well-formed, for instance one letter in a text replaced,
        // so either result is right, but no other value is.
        EXPECT_TRUE(r == 0 || r == 1);
        Qz_Buffer out;
        // Saves whatever tree the load left, including the partial tree of a failed one, with the
        // second argument alternating between 0 and 1.
        d.SaveXML(out, round & 1, 949);
    }
}

TEST(XmlEncoding, ByteOrderMarkThenDeclarationThenDocumentCodePage)
{
    const std::wstring hangul = L"\xD55C\xAE00";  // two Hangul syllables
    const std::wstring eucDecl = L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><a>" + hangul + L"</a>";
    const std::wstring plain = L"<a>" + hangul + L"</a>";
    // docCp is what the document is created with, and expectCp what it must report after the load.
    // They differ wherever a mark or a declaration overrides the document's own code page.
    struct Case {
        const char* name;
        std::string bytes;
        UINT docCp;
        UINT expectCp;
        const wchar_t* expectCharset;
    } cases[] = {
        {"utf-8 with byte-order mark", "\xEF\xBB\xBF" + Utf8(plain), 949, 65001, L"utf-8"},
        {"utf-8 declared", Utf8(L"<?xml version='1.0' encoding='UTF-8'?><a>" + hangul + L"</a>"), 949, 65001,
         L"UTF-8"},
        {"utf-16le mark wins over the declaration", Utf16(eucDecl, 0), 0, 1200, L"utf-16"},
        {"utf-16be mark", Utf16(plain, 1), 0, 1201, L"utf-16"},
        {"euc-kr declared", InCodePage(eucDecl, 949), 1252, 949, L"euc-kr"},
        {"utf-16 declared in 8-bit bytes is read as utf-8",
         Utf8(L"<?xml version=\"1.0\" encoding=\"utf-16\"?><a>" + hangul + L"</a>"), 949, 1200, L"utf-16"},
        {"undeclared, document code page", InCodePage(plain, 949), 949, 949, L""},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM doc(c.docCp);
        ASSERT_EQ(doc.LoadXML(c.bytes.c_str(), static_cast<int>(c.bytes.size())), 1) << c.name;
        // The reported code page need not be the one used for decoding: 8-bit bytes that declare
        // utf-16 are read as UTF-8, yet the document reports 1200. That is why the text is
        // compared as well.
        EXPECT_EQ(doc.GetCodePage(), c.expectCp) << c.name;
        // A declared name keeps its spelling, UTF-8 in capitals, while a UTF-8 mark alone gives
        // the lower-case name.
        EXPECT_STREQ(doc.GetCharSet(), c.expectCharset) << c.name;
        Qz_DOMElement* a = doc.FindTagRecurs(L"a");
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(std::wstring(a->GetText()), hangul) << c.name;
    }
    // The same undeclared bytes read in another code page give other text.
    Qz_XmlDOM latin(1252);
    std::string bytes = InCodePage(plain, 949);
    ASSERT_EQ(latin.LoadXML(bytes.c_str(), static_cast<int>(bytes.size())), 1);
    // Code page 949 stores each of the two syllables in two bytes, and 1252 reads every byte as a
    // character of its own, so the text comes out as four characters instead of two. The load
    // still succeeds.
    EXPECT_NE(std::wstring(latin.FindTagRecurs(L"a")->GetText()), hangul);
}

TEST(XmlEncoding, Utf16AndUtf32AreFoundFromTheirFirstBytes)
{
    // The last character lies beyond U+FFFF: a pair of surrogates in UTF-16 but one four-byte unit
    // in UTF-32, so reading UTF-32 has to split it again.
    const std::wstring text = L"\xD55C\xAE00 \xD83D\xDE00";
    // Every row declares UTF-16, also the four-byte ones, so the declaration cannot tell the
    // width. The first two bytes cannot either: "<" is 3C 00 in UTF-16LE and 3C 00 00 00 in
    // UTF-32LE, and the little-endian marks share FF FE in the same way.
    const std::wstring doc = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>" + text + L"</a>";
    struct Case {
        const char* name;
        int width, bigEndian, mark;
        UINT cp;
    } cases[] = {
        {"utf-16le without a mark", 2, 0, 0, 1200}, {"utf-16be without a mark", 2, 1, 0, 1201},
        {"utf-32le without a mark", 4, 0, 0, 12000}, {"utf-32be without a mark", 4, 1, 0, 12001},
        {"utf-32le with its mark", 4, 0, 1, 12000},  {"utf-32be with its mark", 4, 1, 1, 12001},
    };
    for (const Case& c : cases) {
        std::string bytes = xmlrt::Encoded(doc, c.width, c.bigEndian != 0, c.mark != 0);
        // The document's own code page is 949 in every row, so a correct result cannot come from
        // that default.
        Qz_XmlDOM d(949);
        ASSERT_EQ(d.LoadXML(bytes.c_str(), static_cast<int>(bytes.size())), 1) << c.name << ": "
                                                                              << std::string(Qz_AString(d.GetErrorText(), -1, 65001).GetString());
        EXPECT_EQ(d.GetCodePage(), c.cp) << c.name;
        Qz_DOMElement* a = d.FindTagRecurs(L"a");
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(std::wstring(a->GetText()), text) << c.name;
    }
    // A document read from UTF-32 is written back as UTF-8, declared so.
    std::string bytes = xmlrt::Encoded(doc, 4, false, false);
    Qz_XmlDOM d;
    ASSERT_EQ(d.LoadXML(bytes.c_str(), static_cast<int>(bytes.size())), 1);
    Qz_Buffer out;
    // No code page is passed, so the document's state decides. The declaration read as UTF-16 must
    // come out naming utf-8, to match the bytes written.
    ASSERT_GT(d.SaveXML(out, 0), 0);
    EXPECT_EQ(std::string(out.GetData(), static_cast<size_t>(out.GetLength())),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>" + Utf8(text) + "</a>");
}

TEST(XmlEncoding, AZeroBeforeTheEndIsAnErrorWithItsOffset)
{
    struct Case {
        const char* name;
        // Built with an explicit length, since a string made from the literal alone would end at
        // its first zero. The first row has 8 bytes, the zero and 4 more, which makes 13. In the
        // UTF-16 row the mark takes 2 bytes and three units take 6, so the zero unit is also at
        // offset 8.
        std::string bytes;
        int result;
        const char* error;
    } cases[] = {
        {"a zero between elements", std::string("<a>x</a>\0<b/>", 13), 0, "a zero byte at offset 8"},
        {"zeros at the very end", std::string("<a>x</a>\0\0", 10), 1, ""},
        {"a zero unit in UTF-16", Utf16(std::wstring(L"<a>\0</a>", 8), 0), 0, "a zero byte at offset 8"},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM d;
        EXPECT_EQ(d.LoadXML(c.bytes.c_str(), static_cast<int>(c.bytes.size())), c.result) << c.name;
        std::string error(Qz_AString(d.GetErrorText(), -1, 65001).GetString());
        // Finding the expected text at 0 means that the message begins with it; more may follow.
        EXPECT_EQ(error.find(c.error), 0u) << c.name << ": " << error;
    }
    Qz_XmlDOM text;
    EXPECT_EQ(text.LoadXML(L"<a/>\0<b/>", 9), 0);
    // For wide text the place is counted in units and called a position: <a/> fills 0 to 3, and
    // the zero is at 4.
    EXPECT_NE(std::wstring(text.GetErrorText()).find(L"position 4"), std::wstring::npos);
    // A trailing zero is accepted in wide text too, and the failed load just before does not stop
    // the same document from loading again.
    EXPECT_EQ(text.LoadXML(L"<c/>\0", 5), 1);
}

// UTF-8 and euc-kr bytes are parsed as they stand, their pieces decoded as
// they are read: the tree and the error messages are those of the decoded
// text.
TEST(XmlEncoding, BytesReadAsTheirDecodedText)
{
    const std::string longText(5000, 'x');
    // Puts references between long plain runs, so the text has to be joined from several pieces.
    // The second reference stands for a character beyond U+FFFF and turns into two units.
    const std::string longRef = std::string(3000, 'y') + "&amp;&#x10000;" + std::string(3000, 'z');
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xED\x95\x9C&lt;\" \xEA\xB0\x80=\"1\">\xED\x95\x9C\xEA\xB8\x80 &amp; x</r>",
        "\xEF\xBB\xBF<r><![CDATA[a]]><![CDATA[\xF0\x9F\x98\x80]]>t<b/><!-- c --></r>",
        // Blanks part two CDATA sections, which stay two texts.
        "<r>\n <a><![CDATA[x]]> \n<![CDATA[y]]></a>\n</r >",
        "<r>" + longText + "</r>",
        "<r><v>" + longRef + "</v><![CDATA[" + longText + "]]><![CDATA[q]]></r>",
        "<\xED\x95\x9C a='1'><\xED\x95\x9C>x</\xED\x95\x9C></\xED\x95\x9C>",
        "<R><a>x</A></r>",  // end tags matched without case
        "<r>\n <a>\xED\x95\x9C\xED\x95\x9C</b>",  // an end tag that matches nothing
        "<r>\n\xF0\x9F\x98\x80</" + std::string(100, 'n') + ">",
        "<r><a x='1'",  // no end
        "text only",
        "<!DOCTYPE r [<!ENTITY e 'v'>]><r/>",
    };
    for (const std::string& bytes : cases) {
        // The two documents are alike, so only the route differs: one gets the bytes, the other
        // the text already decoded. The second serves as the reference, which is why malformed
        // rows need no expected result of their own.
        Qz_XmlDOM fromBytes(65001), fromText(65001);
        int r = fromBytes.LoadXML(bytes.c_str(), static_cast<int>(bytes.size()));
        // The mark's three bytes are left out of the decoded text, so both routes start at the
        // same first character.
        int skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        Qz_WString text(bytes.c_str() + skip, static_cast<int>(bytes.size()) - skip, 65001);
        EXPECT_EQ(r, fromText.LoadXML(text.GetString(), text.GetLength())) << bytes;
        EXPECT_EQ(DumpList(fromBytes.GetRootList()), DumpList(fromText.GetRootList())) << bytes;
        EXPECT_EQ(std::wstring(fromBytes.GetErrorText()), std::wstring(fromText.GetErrorText())) << bytes;
    }
    // euc-kr bytes are parsed as they stand too; a lead byte before markup
    // sends the document through the whole decoded text, as before.
    const std::string euckr[] = {
        InCodePage(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><r \xD55C=\"\xAE00\">\xD55C\xAE00 &amp; x<b/></r>", 949),
        InCodePage(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><r>\n\xD55C\xAE00</b>", 949),
        "<?xml version=\"1.0\" encoding=\"euc-kr\"?><r>\xB0<b/>\xB0</r>",
    };
    std::vector<std::string> cases949(std::begin(euckr), std::end(euckr));
    // Pieces of ASCII bytes and pieces with Korean, short and past sixteen
    // bytes, in names, values and texts.
    cases949.push_back(InCodePage(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><r n=\"abcdefghijklmnopqrst\xD55C\" "
                                  L"\xD55C\xAE00=\"1\"><abcdefghijklmnopq\xAE00>abcdefghijklmnopq\xD55C\xAE00 x</abcdefghijklmnopq\xAE00>"
                                  L"<plain a=\"0123456789abcdefghij\">0123456789abcdefghij</plain></r>",
                                  949));
    // The lead byte before markup at every place in a run of ASCII bytes.
    for (int k = 0; k < 40; ++k)
        cases949.push_back("<?xml version=\"1.0\" encoding=\"euc-kr\"?><r>" + std::string((size_t)k, 'a') + "\xB0<b/></r>");
    for (const std::string& bytes : cases949) {
        Qz_XmlDOM fromBytes(949), fromText(949);
        int r = fromBytes.LoadXML(bytes.c_str(), static_cast<int>(bytes.size()));
        Qz_WString text(bytes.c_str(), static_cast<int>(bytes.size()), 949);
        EXPECT_EQ(r, fromText.LoadXML(text.GetString(), text.GetLength())) << bytes;
        EXPECT_EQ(DumpList(fromBytes.GetRootList()), DumpList(fromText.GetRootList())) << bytes;
        EXPECT_EQ(std::wstring(fromBytes.GetErrorText()), std::wstring(fromText.GetErrorText())) << bytes;
    }
    // Each byte that starts no valid sequence gives one U+FFFD.
    Qz_XmlDOM invalid(65001);
    // C3 lacks its second byte, so it gives one U+FFFD and the "(" survives. E0 80 would be an
    // overlong form and gives two, F4 90 80 80 lies above U+10FFFF and gives four, and FF gives
    // one.
    const char bad[] = "<r>\xC3\x28 \xE0\x80 \xF4\x90\x80\x80 \xFF</r>";
    ASSERT_EQ(invalid.LoadXML(bad, static_cast<int>(sizeof(bad) - 1)), 1);
    EXPECT_EQ(DumpList(invalid.GetRootList()), L"51:r\"\xFFFD( \xFFFD\xFFFD \xFFFD\xFFFD\xFFFD\xFFFD \xFFFD\"");
}

TEST(XmlEncoding, OnlyTheDeclarationAtTheStartNamesTheEncoding)
{
    // Valid only as UTF-8, so in the rows that expect 65001 a wrongly chosen euc-kr would change
    // both the code page and the first character. The last row does the opposite: its bytes are
    // 949, and only the declaration after the blanks can say so.
    const std::string hangul = "\xED\x95\x9C";  // one syllable in UTF-8
    struct Case {
        const char* name;
        std::string bytes;
        UINT cp;
    } cases[] = {
        {"a declaration after an element", "<a>" + hangul + "</a><?xml version=\"1.0\" encoding=\"euc-kr\"?>",
         65001},
        {"a declaration in a CDATA section", "<a>" + hangul + "<![CDATA[<?xml version='1.0' encoding='euc-kr'?>]]></a>",
         65001},
        {"another instruction whose name starts with xml",
         "<?xml-stylesheet href=\"a\" encoding=\"euc-kr\"?><a>" + hangul + "</a>", 65001},
        {"an encoding inside another value",
         "<?xml version=\"1.0 encoding='euc-kr'\" encoding=\"utf-8\"?><a>" + hangul + "</a>", 65001},
        {"blanks before the declaration", "\r\n <?xml version=\"1.0\" encoding=\"euc-kr\"?><a>\xC7\xD1</a>", 949},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM d(65001);
        ASSERT_EQ(d.LoadXML(c.bytes.c_str(), static_cast<int>(c.bytes.size())), 1) << c.name;
        EXPECT_EQ(d.GetCodePage(), c.cp) << c.name;
        // Only the first unit is compared, as the element in the CDATA row holds more than the
        // syllable.
        EXPECT_EQ(std::wstring(d.FindTagRecurs(L"a")->GetText()).substr(0, 1), L"\xD55C") << c.name;
    }
}

TEST(XmlEncoding, BinaryFormIsNotReadAsText)
{
    const char bin[] = "QzBX\x01\x00\x00\x00\xB5\x03\x00\x00\x01\x00\x00\x00<a/>";
    // The bytes contain zeros, so the length comes from sizeof less the terminator; strlen would
    // stop inside the header.
    EXPECT_EQ(Qz_XmlDOM::IsBin(bin, static_cast<int>(sizeof(bin) - 1)), 1);
    EXPECT_EQ(Qz_XmlDOM::IsBin("QzBX", 4), 0);  // too short
    EXPECT_EQ(Qz_XmlDOM::IsBin("<a/>", 4), 0);
    Qz_XmlDOM doc;
    EXPECT_EQ(doc.LoadXML(bin, static_cast<int>(sizeof(bin) - 1)), 0);
    // The bytes end in a well-formed <a/>, so an empty list shows that LoadXML did not go looking
    // for markup behind the header.
    EXPECT_EQ(doc.GetRootList().Count(), 0);
}

TEST(XmlEncoding, LoadsAppendAndTextFormKeepsCodePage)
{
    Qz_XmlDOM doc(949);
    ASSERT_EQ(doc.LoadXML(L"<a/>"), 1);
    // A byte-order mark at the start of wide text is dropped. It does not count as a sign of
    // UTF-16 either: the code page stays 949 below.
    ASSERT_EQ(doc.LoadXML(L"\xFEFF<b/>"), 1);
    EXPECT_EQ(DumpList(doc.GetRootList()), L"49:a 49:b");
    EXPECT_EQ(doc.GetCodePage(), 949u);
    doc.Clear();
    EXPECT_EQ(doc.GetRootList().Count(), 0);
}

TEST(XmlEncoding, FileChainKeepsKoreanTextWhateverTheAnsiCodePage)
{
    // Saved in a code page, written, read back and loaded by a document that
    // knows nothing of it: the declaration or the byte-order mark decides,
    // never the ANSI code page of the machine.
    const std::wstring hangul = L"\xD55C\xAE00 \xD14D\xC2A4\xD2B8";
    Qz_XmlDOM doc(949);
    // The text ends with U+0E01, which code page 949 does not have, so saving in 949 must write it
    // in a form that reads back as the same character.
    ASSERT_EQ(doc.LoadXML((L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><r a=\"" + hangul + L"\"><t>" + hangul +
                           L" \x0E01</t></r>").c_str()),
              1);
    // Only the children of r are kept for comparison. The declaration is a node in the root list,
    // and its encoding changes with the code page saved in, so the whole list would differ.
    const std::wstring tree = DumpList(*doc.FindTagRecurs(L"r")->GetChildList());
    // One folder per run: the same tests may run at once under another code page.
    std::wstring folder = MakeTempFolder((L"qzxml_chain_" + std::to_wstring(GetCurrentProcessId())).c_str());
    const UINT cps[] = {949, 65001, 1200, 1201};
    for (UINT cp : cps) {
        Qz_Buffer saved, read;
        ASSERT_GT(doc.SaveXML(saved, 1, cp), 0);
        // The file name holds Hangul as well, so the path, like the content, must not pass through
        // the ANSI code page.
        std::wstring path = folder + L"\\\xD55C\xAE00 doc " + std::to_wstring(cp) + L".xml";
        ASSERT_GT(Qz_File::WriteFile(path.c_str(), saved), 0) << cp;
        ASSERT_GT(Qz_File::ReadFile(path.c_str(), read), 0) << cp;
        // Compares bytes before any parsing, so a fault in file access is told apart from one in
        // decoding.
        EXPECT_TRUE(read == saved) << cp;
        // Created with 0, the document has no code page of its own to fall back on, and the one it
        // reports at the end must come from the bytes.
        Qz_XmlDOM back(0);
        ASSERT_EQ(back.LoadXML(read), 1) << cp;
        Qz_DOMElement* r = back.FindTagRecurs(L"r");
        ASSERT_NE(r, nullptr) << cp;
        EXPECT_EQ(std::wstring(r->GetAttrStr(L"a")), hangul) << cp;
        EXPECT_EQ(DumpList(*r->GetChildList()), tree) << cp;
        EXPECT_EQ(back.GetCodePage(), cp) << cp;
    }
}
