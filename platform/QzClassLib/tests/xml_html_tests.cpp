// The HTML reader: its tolerance rules, charsets, and the error pages of web
// gateways, walked the way the HTTP service adaptor walks them.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

// Encodes UTF-16 text as the bytes a server would send in code page cp. Characters the code page
// lacks are replaced by its default character, so test texts must be encodable in it. An empty
// text gives an empty string, because the conversion then reports a length of 0.
std::string InCodePage(const std::wstring& w, UINT cp)
{
    // The first call has no output buffer and only returns the byte count. Because the text length
    // is passed explicitly, no terminating zero is counted, and s ends up holding exactly the
    // page's bytes.
    int n = WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// Parses the page with a fresh reader and returns the dump of its tree, so cases cannot influence
// each other. The reader's own return value goes to result when one is given; the dump is built
// whatever that value is.
std::wstring Load(const std::string& page, int lower = 1, int keep = 1, int fix = 1, UINT cp = 1252, int* result = nullptr)
{
    // The cases below show the three switches: lower 0 leaves names as written, keep 0 drops the
    // texts, and fix 0 stops a new "li" from closing the one before it.
    Qz_HtmlDOM html(lower, keep, fix);
    html.SetCharSet(cp);
    int r = html.Load(page.data(), static_cast<int>(page.size()));
    if (result) *result = r;
    return DumpList(html.GetRootList());
}

// The text of a node with carriage returns and line feeds removed, entities
// decoded once more (what the adaptor does with it).
std::wstring Clean(const Qz_DOMElement& e)
{
    Qz_WString t = e.GetText();
    // CR becomes a blank here while LF is dropped further down, so "a\r\nb" comes out as "a b" but
    // "a\nb" as "ab".
    t.Replace(L'\r', L' ');
    std::wstring s;
    for (wchar_t c : std::wstring(t.DecodeXml())) {
        if (c != L'\n' && c != L'\r') s += c;
    }
    // Replace(ch, ch) above turned CR into blanks; the adaptor drops them.
    std::wstring out;
    // Drops leading blanks and cuts each run to one; a single trailing blank survives, so "  a  b
    // " becomes "a b ". A text of blanks alone becomes empty, which the callers test for.
    for (wchar_t c : s)
        if (c != L' ' || (!out.empty() && out.back() != L' ')) out += c;
    return out;
}

// The error text of an ASP error page: after the sibling of an "li" whose
// text holds the error-type caption, the texts of the siblings that follow.
std::wstring AspErrorText(Qz_HtmlDOM& html)
{
    std::wstring error;
    // Tries the "li" elements in document order until one of them yields text. A null result means
    // there are no more, and the function then returns an empty string.
    for (int n = 0; error.empty(); ++n) {
        Qz_DOMElement* li = html.GetRootList().FindTagRecurs(L"li", n);
        if (!li) break;
        // The search goes on in the list that holds the "li" itself, since caption and details are
        // its siblings and not its children.
        Qz_DOMElemList* list = li->GetParentList();
        // The scan for the item's index has no upper bound: it relies on an element being in the
        // list its own GetParentList returns.
        int at = 0;
        while (list->GetItem(at) != li) ++at;
        // The empty test ends the search after the first caption that produced text. A caption
        // followed by nothing usable lets the loop look for a later one.
        for (int j = at + 1; j < list->Count() && error.empty(); ++j) {
            // A substring match, so the colon that follows the caption in the page does not
            // matter.
            if (std::wstring(list->GetItem(j)->GetText()).find(L"\xC624\xB958 \xD615\xC2DD") == std::wstring::npos) continue;
            for (int k = j + 1; k < list->Count(); ++k) {
                Qz_DOMElement* e = list->GetItem(k);
                // A sibling with children is read one level deep, and each child with text gives a
                // line of its own.
                if (e->GetChildCount() > 0) {
                    for (int c = 0; c < e->GetChildCount(); ++c) {
                        std::wstring t = Clean(*e->GetChildList()->GetItem(c));
                        if (!t.empty()) error += t + L"\n";
                    }
                } else if (std::wstring(e->GetText()).find(L"</li>") != std::wstring::npos) {
                    // Leaves only the innermost loop. The outer two stop as well if a line has
                    // already been collected, otherwise they keep searching.
                    break;
                } else {
                    std::wstring t = Clean(*e);
                    if (!t.empty()) error += t + L"\n";
                }
            }
        }
    }
    return error;
}

}  // namespace

TEST(HtmlReader, ToleranceRules)
{
    // Trees are written as type:tag[attributes]"text"(children). An element whose sole content is
    // text shows as 51 with the text held directly. Once there is a second node it becomes 48 and
    // its texts move into 0 nodes, as in "<p>x<br>y". The void tags show as 49. Of a repeated
    // attribute the first value stays: class=main, not other.
    struct Case {
        const char* name;
        const char* page;
        const wchar_t* tree;
        int lower, keep, fix;
    } cases[] = {
        {"paragraphs close each other", "<P>a<p>b", L"51:p\"a\" 51:p\"b\"", 1, 1, 1},
        {"list items close at the sibling and the list's end", "<ul><li>a<li>b</ul><p>c",
         L"48:ul(51:li\"a\" 51:li\"b\") 51:p\"c\"", 1, 1, 1},
        {"table cells and rows", "<table><tr><td>1<td><b>2</b><tr><th>3</table>",
         L"48:table(48:tr(51:td\"1\" 48:td(51:b\"2\")) 48:tr(51:th\"3\"))", 1, 1, 1},
        {"options", "<select name=s><option value=1>a<option selected>b</select>",
         L"48:select[name=s](51:option[value=1]\"a\" 51:option[selected=]\"b\")", 1, 1, 1},
        {"a nested list keeps its items", "<ul><li>a<ul><li>b</ul><li>c</ul>",
         L"48:ul(48:li(0:\"a\" 48:ul(51:li\"b\")) 51:li\"c\")", 1, 1, 1},
        {"void tags have no children", "<p>x<br>y<IMG SRC=a.png alt='A b'>z<hr/></p>",
         L"48:p(0:\"x\" 49:br 0:\"y\" 49:img[src=a.png,alt=A b] 0:\"z\" 49:hr)", 1, 1, 1},
        {"unquoted, valueless and repeated attributes", "<DIV Class=main ID='x' hidden class=other>t</DIV>",
         L"51:div[class=main,id=x,hidden=]\"t\"", 1, 1, 1},
        {"a stray end tag is ignored", "<div>a</span>b</div>", L"48:div(0:\"a\" 0:\"b\")", 1, 1, 1},
        {"an end tag closes what is open inside", "<div><b>a<i>b</div>c",
         L"48:div(48:b(0:\"a\" 51:i\"b\")) 0:\"c\"", 1, 1, 1},
        {"script and style are raw text", "<script>if (a<b) x=\"</div>\";</SCRIPT><style>p>b{}</style><p>t",
         L"51:script\"if (a<b) x=\"</div>\";\" 51:style\"p>b{}\" 51:p\"t\"", 1, 1, 1},
        {"entities and nbsp", "<p>a&nbsp;&amp;&lt;b&gt; &copy; R&D</p>", L"51:p\"a\xA0&<b> &copy; R&D\"", 1, 1, 1},
        {"comments, declarations and instructions dropped", "<!DOCTYPE html><?php x ?><!-- c --><p>t<!--x-->u</p>",
         L"48:p(0:\"t\" 0:\"u\")", 1, 1, 1},
        {"unclosed elements at the end", "<html><body><p>x", L"48:html(48:body(51:p\"x\"))", 1, 1, 1},
        {"an unfinished tag ends the page", "<p>x<a href=\"y", L"51:p\"x\"", 1, 1, 1},
        {"pre keeps its blanks", "<pre>  a\n  b  </pre>", L"51:pre\"  a\n  b  \"", 1, 1, 1},
        {"names as written", "<DIV Id=1>t</div>", L"51:DIV[Id=1]\"t\"", 0, 1, 1},
        {"texts dropped", "<p>a<b>b</b></p>", L"48:p(48:b)", 1, 0, 1},
        {"no implicit closing", "<ul><li>a<li>b</ul>", L"48:ul(48:li(0:\"a\" 51:li\"b\"))", 1, 1, 0},
        {"a '<' that opens no tag is text", "<p>1 < 2 <= 3</p>", L"51:p\"1 < 2 <= 3\"", 1, 1, 1},
    };
    for (const Case& c : cases) {
        int r = 0;
        EXPECT_EQ(Load(c.page, c.lower, c.keep, c.fix, 1252, &r), c.tree) << c.name;
        // Damaged pages still count as loaded: the one that breaks off inside a tag returns 1 and
        // keeps what came before it.
        EXPECT_EQ(r, 1) << c.name;
    }
    // Starts at 1 so that the 0 checked below must come from the call. A page without markup
    // returns 0 and yet leaves its text in the tree, so 0 does not mean an empty root list.
    int r = 1;
    EXPECT_EQ(Load("no markup at all", 1, 1, 1, 1252, &r), L"0:\"no markup at all\"");
    EXPECT_EQ(r, 0);
    Qz_HtmlDOM empty;
    EXPECT_EQ(empty.Load(nullptr, 0), 0);
    EXPECT_EQ(empty.Load(Qz_Buffer()), 0);
}

// The first three pages are loaded with a charset that contradicts their own mark, so the Korean
// text only comes out right if the mark wins. No page carries both a byte-order mark and a meta
// tag, so their order between each other is not covered.
TEST(HtmlReader, ByteOrderMarkAndMetaCharsetWinOverTheGivenCharset)
{
    // The bytes are made with code page 949, so the reader has to map the name ks_c_5601-1987 to
    // that code page.
    const std::wstring page = L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">"
                              L"</head><body><p>\xD55C\xAE00</p></body></html>";
    Qz_HtmlDOM html;
    html.SetCharSet(1252);
    std::string euc = InCodePage(page, 949);
    ASSERT_EQ(html.Load(euc.data(), static_cast<int>(euc.size())), 1);
    EXPECT_STREQ(html.GetRootList().FindTagRecurs(L"p")->GetText(), L"\xD55C\xAE00");

    std::string meta5 = InCodePage(L"<meta charset=\"utf-8\"><p>\xD55C</p>", 65001);
    Qz_HtmlDOM html5;
    html5.SetCharSet(949);
    ASSERT_EQ(html5.Load(meta5.data(), static_cast<int>(meta5.size())), 1);
    EXPECT_STREQ(html5.GetRootList().FindTagRecurs(L"p")->GetText(), L"\xD55C");

    // The byte-order mark for little-endian UTF-16. The text is appended byte by byte, low byte
    // first: 0xD55C becomes 5C D5, and "<" becomes 3C 00, a zero byte that must not end the page.
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : std::wstring(L"<p>\xD55C\xAE00</p>")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    Qz_HtmlDOM bom;
    bom.SetCharSet(949);
    ASSERT_EQ(bom.Load(utf16.data(), static_cast<int>(utf16.size())), 1);
    EXPECT_STREQ(bom.GetRootList().FindTagRecurs(L"p")->GetText(), L"\xD55C\xAE00");

    // Without either, the given charset decides.
    std::string plain = InCodePage(L"<p>\xD55C\xAE00</p>", 949);
    Qz_HtmlDOM given;
    given.SetCharSet(949);
    ASSERT_EQ(given.Load(plain.data(), static_cast<int>(plain.size())), 1);
    EXPECT_STREQ(given.GetRootList().FindTagRecurs(L"p")->GetText(), L"\xD55C\xAE00");
}

TEST(HtmlReader, JspErrorPageGivesItsPreElements)
{
    const char page[] =
        "<html><head><title>Error report</title><style><!--H1 {font-family:Tahoma,Arial,sans-serif;} "
        "B {color:white;}--></style></head>\r\n"
        "<body><h1>HTTP Status 500 - </h1><HR size=\"1\" noshade=\"noshade\">"
        "<p><b>type</b> Exception report</p><p><b>message</b> <u></u></p>"
        "<p><b>description</b> <u>The server encountered an internal error () that prevented it from fulfilling this "
        "request.</u></p>\r\n"
        "<p><b>exception</b> <pre>javax.servlet.ServletException: svc &lt;dbm_svc_load_svc&gt; failed\r\n"
        "\tat gateway.DefaultService.service(DefaultService.java:88)\r\n</pre></p>"
        "<p><b>root cause</b> <pre>java.lang.NullPointerException: table &quot;T1&quot; &amp; view\r\n"
        "\tat gateway.Loader.load(Loader.java:17)\r\n</pre></p>"
        "<HR size=\"1\" noshade=\"noshade\"><h3>Gateway 5.5</h3></body></html>";
    Qz_HtmlDOM html(1, 1, 1);
    html.SetCharSet(65001);
    // The array's size includes the terminating zero, which is not part of the page.
    ASSERT_EQ(html.Load(page, static_cast<int>(sizeof(page) - 1)), 1);
    // Every "pre" in document order; the adaptor keeps the last one's text.
    Qz_DOMElement* first = html.GetRootList().FindTagRecurs(L"pre", 0);
    Qz_DOMElement* second = html.GetRootList().FindTagRecurs(L"pre", 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Asking for one more than there are gives null, the same end signal AspErrorText relies on.
    EXPECT_EQ(html.GetRootList().FindTagRecurs(L"pre", 2), nullptr);
    // Entities are decoded, while line breaks and the tab stay as sent.
    EXPECT_STREQ(first->GetText(),
                 L"javax.servlet.ServletException: svc <dbm_svc_load_svc> failed\r\n"
                 L"\tat gateway.DefaultService.service(DefaultService.java:88)\r\n");
    EXPECT_STREQ(second->GetText(),
                 L"java.lang.NullPointerException: table \"T1\" & view\r\n\tat gateway.Loader.load(Loader.java:17)\r\n");
    // Even with implicit closing on, a "pre" does not close the open "p" as another "p" would.
    EXPECT_EQ(second->GetParentElement()->GetTag(), L"p");
    EXPECT_STREQ(html.GetRootList().FindTagRecurs(L"title")->GetText(), L"Error report");
    // The style's content sits between comment marks. It is raw text there, so it is kept and not
    // dropped as a comment would be.
    EXPECT_EQ(html.GetRootList().FindTagRecurs(L"style")->GetType(), QZ_NODE_TEXTONLY);
}

TEST(HtmlReader, AspErrorPageGivesItsErrorDetails)
{
    // A gateway's Korean error page in euc-kr, as its meta tag says.
    const std::wstring page =
        L"<html dir=ltr>\r\n<head>\r\n"
        L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">\r\n"
        L"<title>\xD398\xC774\xC9C0\xB97C \xD45C\xC2DC\xD560 \xC218 \xC5C6\xC2B5\xB2C8\xB2E4.</title>\r\n"
        L"<style>a:link {font:9pt/11pt \xAD74\xB9BC; color:FF0000}</style>\r\n</head>\r\n"
        L"<body bgcolor=\"FFFFFF\">\r\n<table width=410 cellpadding=3 cellspacing=5>\r\n"
        L"<tr><td align=left valign=middle width=360>\r\n"
        L"<h1 style=\"font:13pt/15pt \xAD74\xB9BC\">\xD398\xC774\xC9C0\xB97C \xD45C\xC2DC\xD560 \xC218 "
        L"\xC5C6\xC2B5\xB2C8\xB2E4.</h1>\r\n"
        L"<tr><td width=400 colspan=2><font style=\"font:9pt/11pt \xAD74\xB9BC\">\xBB38\xC81C\xAC00 "
        L"\xC788\xC2B5\xB2C8\xB2E4.</font>\r\n"
        L"<tr><td width=400 colspan=2><font style=\"font:9pt/11pt \xAD74\xB9BC\">\r\n"
        L"<hr color=\"#C0C0C0\" noshade>\r\n<p>\xB2E4\xC74C\xC744 \xC2DC\xB3C4\xD558\xC2ED\xC2DC\xC624.</p>\r\n"
        L"<ul>\r\n<li><a href=\"http://127.0.0.1/\">127.0.0.1</a> \xD648 \xD398\xC774\xC9C0\r\n"
        L"<li><b>\xC0C8\xB85C \xACE0\xCE68</b> \xB2E8\xCD94\r\n</ul>\r\n"
        L"<h2>HTTP 500.100 - \xB0B4\xBD80 \xC11C\xBC84 \xC624\xB958 - ASP \xC624\xB958<br>\xC6F9 "
        L"\xC11C\xBE44\xC2A4</h2>\r\n"
        L"<hr color=\"#C0C0C0\" noshade>\r\n<p>\xAE30\xC220 \xC815\xBCF4(\xC9C0\xC6D0 \xB2F4\xB2F9\xC790\xC6A9)</p>\r\n"
        L"<ul>\r\n<li>\xC624\xB958 \xC138\xBD80 \xC815\xBCF4:</li>\r\n"
        L"<font face=\"\xAD74\xB9BC\" size=2>\xC624\xB958 \xD615\xC2DD:</font>\r\n"
        L"<font face=\"\xAD74\xB9BC\" size=2>\xC11C\xBC84 \xC2A4\xD06C\xB9BD\xD2B8 \xB7F0\xD0C0\xC784 "
        L"(0x800A000D)</font>\r\n"
        L"<font face=\"\xAD74\xB9BC\" size=2>\xD615\xC2DD\xC774 \xC77C\xCE58\xD558\xC9C0 "
        L"\xC54A\xC2B5\xB2C8\xB2E4: 'CInt'</font>\r\n"
        L"<font face=\"\xAD74\xB9BC\" size=2><b>/svc/default_svcs/dbm_svc_load_svc.asp</b>, \xC904 27</font>\r\n"
        L"<li>\xBE0C\xB77C\xC6B0\xC800 \xD615\xC2DD:<br>Nxd320U/3.2\r\n"
        L"<li>\xD398\xC774\xC9C0:<br>POST 112 bytes to /svc/default_svcs/dbm_svc_load_svc.asp\r\n"
        L"</ul>\r\n</font></table>\r\n</body>\r\n</html>\r\n";
    std::string bytes = InCodePage(page, 949);
    Qz_HtmlDOM html(1, 1, 1);
    html.SetCharSet(1252);  // the meta tag wins
    ASSERT_EQ(html.Load(bytes.data(), static_cast<int>(bytes.size())), 1);

    // The second list: its first item, then the caption and the detail lines
    // as siblings of that item.
    Qz_DOMElement* li = html.GetRootList().FindTagRecurs(L"li", 2);
    ASSERT_NE(li, nullptr);
    EXPECT_STREQ(li->GetText(), L"\xC624\xB958 \xC138\xBD80 \xC815\xBCF4:");
    Qz_DOMElemList* siblings = li->GetParentList();
    EXPECT_EQ(li->GetParentElement()->GetTag(), L"ul");
    // The line breaks between the tags add no nodes. With blank texts counted, the fixed positions
    // used here would shift.
    EXPECT_EQ(siblings->Count(), 7);  // li, four fonts, two li
    EXPECT_STREQ(siblings->GetItem(1)->GetText(), L"\xC624\xB958 \xD615\xC2DD:");
    // Items 0 and 1 have no caption among their siblings. Item 2 has it at position 1, so
    // positions 2 to 6 are read. The two plain fonts give a line each; of the fourth font only the
    // "b" text arrives, not the plain text after it, and the last two items add nothing.
    EXPECT_EQ(AspErrorText(html),
              L"\xC11C\xBC84 \xC2A4\xD06C\xB9BD\xD2B8 \xB7F0\xD0C0\xC784 (0x800A000D)\n"
              L"\xD615\xC2DD\xC774 \xC77C\xCE58\xD558\xC9C0 \xC54A\xC2B5\xB2C8\xB2E4: 'CInt'\n"
              L"/svc/default_svcs/dbm_svc_load_svc.asp\n");
    // The first list's items are closed by their siblings.
    Qz_DOMElement* first = html.GetRootList().FindTagRecurs(L"li", 0);
    // Had the second item been nested in the unclosed first one, this list would hold one entry.
    EXPECT_EQ(first->GetParentList()->Count(), 2);
    // The body and its first child for the fallback text.
    Qz_DOMElement* body = html.GetRootList().FindTagRecurs(L"body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetChildElement(0)->GetTag(), L"table");
    // The reader was told to lower names, so this upper-case lookup also shows that attribute
    // names are matched without regard to case.
    EXPECT_EQ(body->GetAttrStr(L"BGCOLOR"), L"FFFFFF");
    // Rows close each other inside the table.
    EXPECT_EQ(body->GetChildElement(0)->GetChildElementCount(), 3);
}

// Three kinds of damage: the page cut at every length, random bytes overwritten, and extreme
// nesting. For the first two the shape of the tree is not checked, only that loading returns, and
// for the random ones that the result is 0 or 1.
TEST(HtmlReader, DamagedPagesNeverCrash)
{
    const std::string base =
        "<html><head><meta charset=utf-8><title>T</title><script>if (a<b) x='</p>';</script></head>"
        "<body><table><tr><td>1<td><p>a<li>b<ul><li>c</ul><pre> x &lt; y </pre><select><option>o"
        "</table><img src=a.png><!-- c --><![CDATA[d]]><b><i>e</b></i>&nbsp;&amp;</body></html>";
    for (size_t n = 0; n <= base.size(); ++n) {
        Qz_HtmlDOM html;
        html.Load(base.data(), static_cast<int>(n));
    }
    // A fixed seed makes the byte sequence the same on every run, so a failing round can be
    // repeated.
    unsigned seed = 4711;
    // The zero byte is one of the choices. That is why the length is taken with sizeof less one;
    // strlen would stop at it and leave out the bytes behind.
    const char alphabet[] = "<>/!?-[]\"'=& \x00\xC7\xD1\xFFpli";
    for (int round = 0; round < 3000; ++round) {
        // Each round starts again from the intact page, so damage does not pile up beyond four
        // bytes.
        std::string s = base;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so they are shifted out
            // before the remainder is taken.
            size_t at = (seed >> 8) % s.size();
            seed = seed * 1103515245u + 12345u;
            s[at] = alphabet[(seed >> 8) % (sizeof(alphabet) - 1)];
        }
        // The two low bits of the round number run through the four combinations of lowering names
        // and implicit closing.
        Qz_HtmlDOM html(round & 1, 1, (round >> 1) & 1);
        int r = html.Load(s.data(), static_cast<int>(s.size()));
        EXPECT_TRUE(r == 0 || r == 1);
        // Walks the damaged tree as a caller would; null is a valid answer, so the result is not
        // looked at.
        html.GetRootList().FindTagRecurs(L"li", 1);
    }
    // Deep nesting is cut at the depth limit, not followed into the stack.
    std::string deep;
    for (int i = 0; i < 50000; ++i) deep += "<div>";
    Qz_HtmlDOM html;
    EXPECT_EQ(html.Load(deep.data(), static_cast<int>(deep.size())), 1);
    Qz_Buffer copyCheck;
    Qz_XmlDOM doc;
    // Copying and writing have to cope with the depth as well, so the tree that was cut is passed
    // through both.
    doc.GetRootList().Assign(html.GetRootList());
    EXPECT_GT(doc.SaveXML(copyCheck, 0, 65001), 0);
}
