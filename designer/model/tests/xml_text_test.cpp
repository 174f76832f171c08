// The strict reading of a form file's text with the places of its parts,
// and writing that text back with only the changes between two documents.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <string>
#include <vector>

#include "NxdXmlText.h"

namespace {

// Tests a strict reader that notes where each part of an XML text lies, and a merge that writes
// such a text back with only the differences between two documents. NxdXmlText::Parse reads the
// source; NxdMergeXmlText compares a base document with the one to save and gives the new text
// and, on request, a list of edits. TakeEdited then moves the kept reading over to the new text
// without parsing it. Edits count positions in the text they were merged from, so they have to go
// to an object that still holds that text.
TEST(XmlText, TextsThatAreNotWholeAreRefusedWithTheirPlace) {
  struct Case {
    const wchar_t* text;
    int line, column;
    const wchar_t* reason;
  } cases[] = {
      {L"<Window><Form Id=\"a\">", 1, 22, L"\"Form\" is not closed"},
      {L"<?xml version=\"1.0\"?>\r\n<Window>\r\n\t<Form Id=\"a\"/>\r\n", 4, 1, L"\"Window\" is not closed"},
      {L"<Window>\n\t<Form Id=\"a\" Title=\"cut", 2, 25, L"\"Title\" is not closed"},
      {L"<Window>\n\t<Form Id=\"a\"", 2, 14, L"start tag of \"Form\" is not closed"},
      {L"this is not a form", 1, 1, L"not XML"},
      {L"", 1, 1, L"empty"},
      {L"<Window></Form>", 1, 9, L"\"Form\" does not close \"Window\""},
      {L"<Window/>\nrest", 2, 1, L"text follows the root element"},
      {L"<Window/>\n<Window><Form>", 2, 15, L"\"Form\" is not closed"},
      {L"<Window>\n<Script><![CDATA[abc", 2, 21, L"CDATA section in \"Script\" is not closed"},
      {L"<Window Id=a/>", 1, 12, L"quoted value"},
      {L"<Window><!-- no end", 1, 20, L"comment is not closed"},
  };
  for (const Case& c : cases) {
    NxdXmlText text;
    EXPECT_EQ(0, text.Parse(c.text)) << c.text;
    EXPECT_EQ(c.line, text.GetErrorLine()) << c.text;
    EXPECT_EQ(c.column, text.GetErrorColumn()) << c.text;
    EXPECT_NE(std::wstring::npos, text.GetErrorReason().find(c.reason)) << c.text << " : " << text.GetErrorReason();
  }
  // Whole: a declaration, a document type, comments, instructions and CDATA
  // holding markup characters.
  NxdXmlText whole;
  // The text opens with a byte order mark and holds closing marks where they must not count: the
  // bracket that ends the entity inside the document type, and the end tag of "s" inside the CDATA
  // section.
  ASSERT_EQ(1, whole.Parse(L"\xFEFF<?xml version=\"1.0\"?>\n<!DOCTYPE w [<!ENTITY e \"x\">]>\n<!-- c -->\n"
                           L"<w a='1' b = \"&lt;2&gt;\"><?pi x?><s><![CDATA[if (a < b) </s>]]></s><e/>t</w>\n"));
  const NxdXmlTextElement& root = whole.GetRoot();
  EXPECT_EQ(L"w", root.tag);
  ASSERT_EQ(2u, root.attrs.size());
  // Values are held decoded, so the entities of the source are plain brackets here.
  EXPECT_EQ(L"<2>", root.attrs[1].value);
  // Only elements count as children: the instruction and the trailing text "t" are passed over.
  ASSERT_EQ(2u, root.children.size());
  EXPECT_EQ(L"s", root.children[0].tag);
  EXPECT_TRUE(root.children[1].empty);
  EXPECT_EQ(L"\n", whole.GetLineEnding());
}

// The text written back: the source as read, the document the writer made
// of it (base), the document to save (now).
TEST(XmlText, WritingBackChangesOnlyWhatChanged) {
  struct Case {
    const char* what;
    const wchar_t* source;
    // Differences between source and base are the writer's doing and no change: in the first case
    // base says "ivory" for #FFFFF0 and adds TabOrder, yet the text keeps its own form and gets no
    // TabOrder.
    const wchar_t* base;
    // Only what differs from base is written. The order of attributes and the letter case of their
    // names are no difference, and CR LF in a changed script is written with the line ending of
    // the source.
    const wchar_t* now;
    // Compared character by character, so quotes, blanks and comments of untouched parts count. A
    // changed value is written in double quotes: Text='OK' gets them along with its new value,
    // while Title='T' in the same text keeps its apostrophes.
    const wchar_t* expected;
    // Code page the text is written for. A character it cannot hold becomes a reference: the
    // Hangul character D55C cannot be written in 1252, so its hexadecimal reference is.
    UINT cp;
  } cases[] = {
      {"nothing changed, the writer's own forms kept as read",
       L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<Window>\r\n\t<Form Title='T' Id=\"f\" BKColor=\"#FFFFF0\">"
       L"<Button Id=\"b\" Text=\"OK\"/></Form>\r\n</Window>\r\n",
       L"<Window><Form Id=\"f\" BKColor=\"ivory\" Title=\"T\" TabOrder=\"-1\"><Button Id=\"b\" Text=\"OK\" TabOrder=\"-1\"/></Form></Window>",
       L"<Window><Form Id=\"f\" BKColor=\"ivory\" Title=\"T\" TabOrder=\"-1\"><Button Id=\"b\" Text=\"OK\" TabOrder=\"-1\"/></Form></Window>",
       L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<Window>\r\n\t<Form Title='T' Id=\"f\" BKColor=\"#FFFFF0\">"
       L"<Button Id=\"b\" Text=\"OK\"/></Form>\r\n</Window>\r\n",
       949},
      {"one attribute changed in place, the others as read",
       L"<Window>\n\t<Form Title='T' Id=\"f\" BKColor=\"#FFFFF0\">\n\t\t<Button  Id=\"b\"\tText='OK' Left=\"1\"/>\n\t</Form>\n</Window>\n",
       L"<Window><Form Id=\"f\" BKColor=\"ivory\" Title=\"T\"><Button Id=\"b\" Left=\"1\" Text=\"OK\"/></Form></Window>",
       L"<Window><Form Id=\"f\" BKColor=\"ivory\" Title=\"T\"><Button Id=\"b\" Left=\"1\" Text=\"A &amp; B\"/></Form></Window>",
       L"<Window>\n\t<Form Title='T' Id=\"f\" BKColor=\"#FFFFF0\">\n\t\t<Button  Id=\"b\"\tText=\"A &amp; B\" Left=\"1\"/>\n\t</Form>\n</Window>\n",
       65001},
      {"an attribute added after the last, one removed",
       L"<Window>\n\t<Form Id=\"f\" Title=\"T\" Memo=\"m\"/>\n</Window>",
       L"<Window><Form Id=\"f\" Title=\"T\" Memo=\"m\"/></Window>",
       L"<Window><Form Id=\"f\" Title=\"T\" Width=\"10\"/></Window>",
       L"<Window>\n\t<Form Id=\"f\" Title=\"T\" Width=\"10\"/>\n</Window>", 65001},
      {"an element added in the file's indentation and line ending, one removed with its line",
       L"<Window>\n\t<Form Id=\"f\">\n\t\t<Button Id=\"a\"/>\n\t\t<Button Id=\"b\"/>\n\t</Form>\n</Window>\n",
       L"<Window><Form Id=\"f\"><Button Id=\"a\"/><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\"/><Div Id=\"d\"><Contents><Edit Id=\"e\"/></Contents></Div></Form></Window>",
       L"<Window>\n\t<Form Id=\"f\">\n\t\t<Button Id=\"b\"/>\n\t\t<Div Id=\"d\">\n\t\t\t<Contents>\n\t\t\t\t<Edit Id=\"e\"/>\n"
       L"\t\t\t</Contents>\n\t\t</Div>\n\t</Form>\n</Window>\n",
       65001},
      {"an element moved to the end keeps its own text",
       L"<Window>\r\n\t<Form Id=\"f\">\r\n\t\t<Button Id=\"a\" Text='x'/>\r\n\t\t<Button Id=\"b\"/>\r\n\t</Form>\r\n</Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"a\" Text=\"x\"/><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\"/><Button Id=\"a\" Text=\"x\"/></Form></Window>",
       L"<Window>\r\n\t<Form Id=\"f\">\r\n\t\t<Button Id=\"b\"/>\r\n\t\t<Button Id=\"a\" Text='x'/>\r\n\t</Form>\r\n</Window>",
       65001},
      {"a renamed element keeps its place and its other attributes' text",
       L"<Window><Form Id=\"f\"><Edit Text='1' Id=\"e1\"/><Edit Id=\"e2\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"e1\" Text=\"1\"/><Edit Id=\"e2\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"eOne\" Text=\"1\"/><Edit Id=\"e2\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Text='1' Id=\"eOne\"/><Edit Id=\"e2\"/></Form></Window>", 65001},
      {"a changed script in the file's line ending, a Contents laid out on one line kept",
       L"<Window>\n\t<Form Id=\"f\"><Dataset Id=\"d\"><Contents><record><ID>1</ID></record></Contents></Dataset></Form>\n"
       L"\t<Script><![CDATA[function a() {\n}\n]]></Script>\n</Window>\n",
       L"<Window><Form Id=\"f\"><Dataset Id=\"d\"><Contents><record><ID>1</ID></record></Contents></Dataset></Form>"
       L"<Script><![CDATA[function a() {\n}\n]]></Script></Window>",
       L"<Window><Form Id=\"f\"><Dataset Id=\"d\"><Contents><record><ID>1</ID></record></Contents></Dataset></Form>"
       L"<Script><![CDATA[function a() {\r\n}\r\nfunction b() {}\r\n]]></Script></Window>",
       L"<Window>\n\t<Form Id=\"f\"><Dataset Id=\"d\"><Contents><record><ID>1</ID></record></Contents></Dataset></Form>\n"
       L"\t<Script><![CDATA[function a() {\n}\nfunction b() {}\n]]></Script>\n</Window>\n",
       65001},
      {"what the writer adds and nobody changed stays out; a change to it is written",
       L"<Window>\n\t<Form Id=\"f\"/>\n</Window>\n",
       L"<Window><Cache Type=\"none\"/><Form Id=\"f\"/><Script><![CDATA[]]></Script></Window>",
       L"<Window><Cache Type=\"none\"/><Form Id=\"f\"/><Script><![CDATA[function f() {}]]></Script></Window>",
       L"<Window>\n\t<Form Id=\"f\"/>\n\t<Script><![CDATA[function f() {}]]></Script>\n</Window>\n", 65001},
      {"an empty element that gets children and a changed attribute is written anew",
       L"<Window>\n\t<Form Id=\"f\">\n\t\t<Div Text='a' Id=\"d\"/>\n\t</Form>\n</Window>",
       L"<Window><Form Id=\"f\"><Div Id=\"d\" Text=\"a\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Div Id=\"d\" Text=\"bb\"><Contents><Edit Id=\"e\"/></Contents></Div></Form></Window>",
       L"<Window>\n\t<Form Id=\"f\">\n\t\t<Div Id=\"d\" Text=\"bb\">\n\t\t\t<Contents>\n\t\t\t\t<Edit Id=\"e\"/>\n"
       L"\t\t\t</Contents>\n\t\t</Div>\n\t</Form>\n</Window>",
       65001},
      {"a new element's CDATA lines are not indented",
       L"<Window>\n\t<Form Id=\"f\"/>\n</Window>",
       L"<Window><Form Id=\"f\"/></Window>",
       L"<Window><Form Id=\"f\"/><Script><![CDATA[function f() {\r\n<b>\r\n}]]></Script></Window>",
       L"<Window>\n\t<Form Id=\"f\"/>\n\t<Script><![CDATA[function f() {\n<b>\n}]]></Script>\n</Window>", 65001},
      {"a text the code page cannot hold becomes references",
       L"<Window><Form Id=\"f\" Title=\"a\"/></Window>", L"<Window><Form Id=\"f\" Title=\"a\"/></Window>",
       L"<Window><Form Id=\"f\" Title=\"\xD55C\"/></Window>", L"<Window><Form Id=\"f\" Title=\"&#xD55C;\"/></Window>", 1252},
      {"an Id written as references in either case of x pairs its element",
       L"<Window><Form Id=\"f\"><Button Id=\"&#X41;&#x42;&#67;\" Text=\"x\"/><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"ABC\" Text=\"x\"/><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"ABC\" Text=\"y\"/><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"&#X41;&#x42;&#67;\" Text=\"y\"/><Button Id=\"b\"/></Form></Window>", 65001},
      {"elements of the same tag and Id pair in their order",
       L"<Window><Form Id=\"f\"><Edit Id=\"e\" Text='1'/><Edit Id=\"e\" Text='2'/><Edit Id=\"e\" Text='3'/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"e\" Text=\"1\"/><Edit Id=\"e\" Text=\"2\"/><Edit Id=\"e\" Text=\"3\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"e\" Text=\"1\"/><Edit Id=\"e\" Text=\"9\"/><Edit Id=\"e\" Text=\"3\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"e\" Text='1'/><Edit Id=\"e\" Text=\"9\"/><Edit Id=\"e\" Text='3'/></Form></Window>",
       65001},
      {"the same attributes in another order or another case of their names change nothing",
       L"<Window><Form Id=\"f\"><Button Id=\"b\"  Text='OK' Left=\"1\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\" Text=\"OK\" Left=\"1\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Left=\"1\" Id=\"b\" TEXT=\"OK\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\"  Text='OK' Left=\"1\"/></Form></Window>", 65001},
      {"unchanged neighbours keep their bytes: entities, a comment, an open and close pair, odd blanks",
       L"<Window><Form Id=\"f\"><Static Id=\"s\"  Text='a &amp; &#x42;&quot;'><!-- n --></Static>"
       L"<Edit Id=\"e\"></Edit ><Button Id=\"b\" Text=\"x\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Static Id=\"s\" Text=\"a &amp; B&quot;\"/><Edit Id=\"e\"/><Button Id=\"b\" Text=\"x\"/>"
       L"</Form></Window>",
       L"<Window><Form Id=\"f\"><Static Id=\"s\" Text=\"a &amp; B&quot;\"/><Edit Id=\"e\"/><Button Id=\"b\" Text=\"y\"/>"
       L"</Form></Window>",
       L"<Window><Form Id=\"f\"><Static Id=\"s\"  Text='a &amp; &#x42;&quot;'><!-- n --></Static>"
       L"<Edit Id=\"e\"></Edit ><Button Id=\"b\" Text=\"y\"/></Form></Window>",
       65001},
      {"a record's text changed, its neighbours kept",
       L"<Window><Form Id=\"f\"><Contents><r><ID>1</ID><N>a</N></r></Contents></Form></Window>",
       L"<Window><Form Id=\"f\"><Contents><r><ID>1</ID><N>a</N></r></Contents></Form></Window>",
       L"<Window><Form Id=\"f\"><Contents><r><ID>1</ID><N>a&lt;b</N></r></Contents></Form></Window>",
       L"<Window><Form Id=\"f\"><Contents><r><ID>1</ID><N>a&lt;b</N></r></Contents></Form></Window>", 65001},
  };
  // Elements are paired by tag and Id before they are compared, and those that share both by their
  // order: of three Edit elements with Id "e" and values 1, 2 and 3, changing the second to 9
  // rewrites that one alone. A renamed element has no partner with its new Id but still keeps its
  // place and its other attributes as read.
  for (const Case& c : cases) {
    NxdXmlText source;
    ASSERT_EQ(1, source.Parse(c.source)) << c.what << ": " << source.GetErrorText();
    Qz_XmlDOM base, now;
    ASSERT_TRUE(base.LoadXML(c.base)) << c.what;
    ASSERT_TRUE(now.LoadXML(c.now)) << c.what;
    std::wstring out;
    ASSERT_EQ(1, NxdMergeXmlText(source, base.GetRootList(), now.GetRootList(), c.cp, out)) << c.what;
    EXPECT_EQ(std::wstring(c.expected), out) << c.what;
  }
  // Documents of another root are not written over the text.
  NxdXmlText source;
  ASSERT_EQ(1, source.Parse(L"<Window/>"));
  Qz_XmlDOM other;
  ASSERT_TRUE(other.LoadXML(L"<Form/>"));
  std::wstring out;
  // base and now are the same document here, so the refusal comes from the root alone: Form does
  // not match the Window of the text.
  EXPECT_EQ(0, NxdMergeXmlText(source, other.GetRootList(), other.GetRootList(), 65001, out));
}

// Every place and value of two readings, element by element.
void ExpectSameReading(const NxdXmlTextElement& a, const NxdXmlTextElement& b, const std::string& where) {
  EXPECT_EQ(a.tag, b.tag) << where;
  // The places matter as much as the values, since a later merge works by them; one that is off by
  // a character would spoil the next text written without any value looking wrong.
  EXPECT_EQ(a.start, b.start) << where;
  EXPECT_EQ(a.attrsEnd, b.attrsEnd) << where;
  EXPECT_EQ(a.startTagEnd, b.startTagEnd) << where;
  EXPECT_EQ(a.contentEnd, b.contentEnd) << where;
  EXPECT_EQ(a.end, b.end) << where;
  EXPECT_EQ(a.empty, b.empty) << where;
  // Fatal, because the loop uses the count of a to index b. It ends this call only; the test that
  // called goes on.
  ASSERT_EQ(a.attrs.size(), b.attrs.size()) << where;
  for (size_t i = 0; i < a.attrs.size(); ++i) {
    EXPECT_EQ(a.attrs[i].name, b.attrs[i].name) << where;
    EXPECT_EQ(a.attrs[i].value, b.attrs[i].value) << where;
    EXPECT_EQ(a.attrs[i].spanStart, b.attrs[i].spanStart) << where;
    EXPECT_EQ(a.attrs[i].valueStart, b.attrs[i].valueStart) << where;
    EXPECT_EQ(a.attrs[i].valueEnd, b.attrs[i].valueEnd) << where;
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << where;
  for (size_t i = 0; i < a.children.size(); ++i) ExpectSameReading(a.children[i], b.children[i], where);
}

// The text a merge wrote is taken over the text it was merged from without
// reading it again only when it changed nothing but values; what it takes
// is what reading the written text gives.
TEST(XmlText, AMergedTextIsTakenAsReadingItWouldGive) {
  struct Case {
    const char* what;
    const wchar_t* source;
    const wchar_t* base;
    const wchar_t* now;
    // 1 when attribute values are all that changed. 0 once an attribute or an element came or went
    // or an element's text changed, even if a value changed beside it.
    int taken;
  } cases[] = {
      {"nothing changed", L"<Window>\r\n\t<Form Id=\"f\" Title=\"a\"/>\r\n</Window>\r\n",
       L"<Window><Form Id=\"f\" Title=\"a\"/></Window>", L"<Window><Form Id=\"f\" Title=\"a\"/></Window>", 1},
      {"the root's value longer, every later place moves",
       L"<?xml version=\"1.0\"?>\r\n<Window>\r\n\t<Form Id=\"f\" Title=\"a\" Width=\"5\">\r\n"
       L"\t\t<Button Id=\"b\" Left=\"1\" Text=\"x\"/>\r\n\t\t<Edit Id=\"e\"></Edit>\r\n\t</Form>\r\n</Window>\r\n",
       L"<Window><Form Id=\"f\" Title=\"a\" Width=\"5\"><Button Id=\"b\" Left=\"1\" Text=\"x\"/><Edit Id=\"e\"/></Form></Window>",
       L"<Window><Form Id=\"f\" Title=\"a longer title\" Width=\"5\"><Button Id=\"b\" Left=\"1\" Text=\"x\"/><Edit Id=\"e\"/>"
       L"</Form></Window>",
       1},
      {"values shorter and longer in several elements, in apostrophes, with entities",
       L"<Window><Form Id=\"f\" Title='long title'><Static Id=\"s\" Text='a'/><Button Id=\"b\" Left=\"100\" Top='7'/>"
       L"</Form></Window>",
       L"<Window><Form Id=\"f\" Title=\"long title\"><Static Id=\"s\" Text=\"a\"/><Button Id=\"b\" Left=\"100\" Top=\"7\"/>"
       L"</Form></Window>",
       L"<Window><Form Id=\"f\" Title=\"t\"><Static Id=\"s\" Text=\"a &amp; &lt;b&gt; &quot;q&quot;\"/>"
       L"<Button Id=\"b\" Left=\"2\" Top=\"12345\"/></Form></Window>",
       1},
      {"an attribute added", L"<Window><Form Id=\"f\"><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\" Text=\"new\"/></Form></Window>", 0},
      {"an attribute removed and another changed", L"<Window><Form Id=\"f\"><Button Id=\"b\" Text=\"x\" Left=\"1\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\" Text=\"x\" Left=\"1\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Button Id=\"b\" Left=\"2\"/></Form></Window>", 0},
      {"an element added after a changed value", L"<Window>\n\t<Form Id=\"f\" Title=\"a\">\n\t\t<Edit Id=\"e\"/>\n\t</Form>\n</Window>",
       L"<Window><Form Id=\"f\" Title=\"a\"><Edit Id=\"e\"/></Form></Window>",
       L"<Window><Form Id=\"f\" Title=\"b\"><Edit Id=\"e\"/><Edit Id=\"e2\"/></Form></Window>", 0},
      {"an element removed", L"<Window><Form Id=\"f\"><Edit Id=\"e\"/><Edit Id=\"e2\" Text=\"x\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"e\"/><Edit Id=\"e2\" Text=\"x\"/></Form></Window>",
       L"<Window><Form Id=\"f\"><Edit Id=\"e\" Text=\"y\"/></Form></Window>", 0},
      {"a changed text", L"<Window><Form Id=\"f\" Title=\"a\"/><Script><![CDATA[a]]></Script></Window>",
       L"<Window><Form Id=\"f\" Title=\"a\"/><Script><![CDATA[a]]></Script></Window>",
       L"<Window><Form Id=\"f\" Title=\"b\"/><Script><![CDATA[b]]></Script></Window>", 0},
  };
  for (const Case& c : cases) {
    NxdXmlText kept;
    ASSERT_EQ(1, kept.Parse(c.source)) << c.what;
    Qz_XmlDOM base, now;
    ASSERT_TRUE(base.LoadXML(c.base)) << c.what;
    ASSERT_TRUE(now.LoadXML(c.now)) << c.what;
    std::wstring out;
    std::vector<NxdXmlTextEdit> edits;
    ASSERT_EQ(1, NxdMergeXmlText(kept, base.GetRootList(), now.GetRootList(), 65001, out, &edits)) << c.what;
    EXPECT_EQ(c.taken, kept.TakeEdited(out, edits)) << c.what;
    if (!c.taken) {
      // A refusal leaves the object at its old text, so a caller can fall back to Parse with the
      // new one.
      EXPECT_EQ(std::wstring(c.source), kept.GetText()) << c.what;
      continue;
    }
    EXPECT_EQ(out, kept.GetText()) << c.what;
    NxdXmlText read;
    ASSERT_EQ(1, read.Parse(out)) << c.what;
    // In the second case the title grows from 1 to 14 characters, so all the places behind it must
    // have moved by 13. The fresh reading of out gives the numbers to compare with.
    ExpectSameReading(read.GetRoot(), kept.GetRoot(), c.what);
    // The text taken merges again as the one read does.
    Qz_XmlDOM later;
    // Holds the form with a new title and nothing else. For the cases with child elements the
    // merge has to cut those out, which puts the moved places to use.
    ASSERT_TRUE(later.LoadXML(L"<Window><Form Id=\"f\" Title=\"later\"/></Window>")) << c.what;
    std::wstring again, expected;
    // now is the base here, because both texts already hold its content.
    ASSERT_EQ(1, NxdMergeXmlText(read, now.GetRootList(), later.GetRootList(), 65001, expected)) << c.what;
    ASSERT_EQ(1, NxdMergeXmlText(kept, now.GetRootList(), later.GetRootList(), 65001, again)) << c.what;
    EXPECT_EQ(expected, again) << c.what;
  }
}

// Edits that do not stand on the text's quoted values are refused.
TEST(XmlText, EditsBesideTheValuesAreRefused) {
  const std::wstring source = L"<Window><Form Id=\"f\" Title=\"a\"/></Window>";
  // Position of the opening quote, 27 in this text. The value with both quotes is the half-open
  // range 27 to 30, which is what an edit has to cover; its new text has to bring quotes of its
  // own.
  const int value = (int)source.find(L"\"a\"");
  struct Case {
    const char* what;
    // Start, end and new text. The first case covers positions 21 to 26, the attribute's name
    // instead of its value; the second ends at 29, before the closing quote.
    NxdXmlTextEdit edit;
  } cases[] = {
      {"not on a value", {value - 6, value - 1, L"\"x\""}},
      {"half a value", {value, value + 2, L"\"x\""}},
      {"no quoted value", {value, value + 3, L"x"}},
      {"a quote inside", {value, value + 3, L"\"a\"b\""}},
      {"beyond the end", {value, (int)source.size() + 4, L"\"x\""}},
  };
  for (const Case& c : cases) {
    NxdXmlText kept;
    ASSERT_EQ(1, kept.Parse(source));
    std::wstring edited = source;
    // The edit is really carried out, so text and edit agree and the refusal is due to where the
    // edit stands or what it puts there. The edit beyond the end is not applied; the source is
    // passed as it is.
    if (c.edit.to <= (int)source.size()) edited.replace(c.edit.from, c.edit.to - c.edit.from, c.edit.text);
    EXPECT_EQ(0, kept.TakeEdited(edited, {c.edit})) << c.what;
    EXPECT_EQ(source, kept.GetText()) << c.what;
  }
  // An edit whose text the given text does not hold.
  NxdXmlText kept;
  ASSERT_EQ(1, kept.Parse(source));
  // The place is right, but the text given has "y" where the edit says "x", so the two do not
  // belong together.
  EXPECT_EQ(0, kept.TakeEdited(L"<Window><Form Id=\"f\" Title=\"y\"/></Window>", {{value, value + 3, L"\"x\""}}));
  // The same object takes the matching pair afterwards, which shows that the refusal before left
  // it usable.
  EXPECT_EQ(1, kept.TakeEdited(L"<Window><Form Id=\"f\" Title=\"x\"/></Window>", {{value, value + 3, L"\"x\""}}));
  ASSERT_EQ(1u, kept.GetRoot().children.size());
  const NxdXmlTextAttr* title = kept.GetRoot().children[0].FindAttr(L"Title");
  ASSERT_NE(nullptr, title);
  EXPECT_EQ(L"x", title->value);
}

// Values a user can give, in the code pages a form is written in, each next
// to another changed value and beside a comment and a text that look like
// attributes: the text a save wrote is taken as reading it would give, and
// the next save (the change undone) writes from it what it writes from the
// text read.
TEST(XmlText, EveryKindOfValueIsTakenAsReadingWouldGive) {
  // Built to mislead a search by text: the comment before the root repeats the form's Id and
  // Title, another comment and the content of Static hold Text="a", and the two buttons share the
  // Id "b". Some values stand in apostrophes, others in double quotes.
  const std::wstring source =
      L"<?xml version=\"1.0\"?>\r\n<!-- <Form Id=\"f\" Title=\"t\"/> -->\r\n<Window>\r\n"
      L"\t<Form Id=\"f\" Title='t'>\r\n\t\t<!-- Text=\"a\" -->\r\n"
      L"\t\t<Button Id=\"b\" Text='a' Left=\"1\" Top='2'/>\r\n"
      L"\t\t<Static Id=\"s\">Text=\"a\"</Static>\r\n"
      L"\t\t<Button Id=\"b\" Text=\"a\"/>\r\n"
      L"\t</Form>\r\n</Window>\r\n";
  // Each value stresses another step: the empty one shrinks the text, the one with entities "as
  // typed" has to be escaped again to come back as typed, the pair D83D DE00 is one character in
  // two units, and the last holds the marks that close a CDATA section, a comment and a tag.
  const wchar_t* values[] = {
      L"",
      L"a longer text with blanks  ",
      L"line one\r\nline two\tand a tab",
      L"quotes \" and ' and & < > ;",
      L"&amp; as typed, &#65; too",
      L"\xD55C\xAE00 \xC591\xC2DD",
      L"caf\xE9 \x20AC \x0101",
      L"\xD83D\xDE00 beyond the plane",
      L"]]> --> \"/>",
  };
  // UTF-8 holds all the values, the other two do not: Hangul is outside 1252, so there it goes
  // through references.
  for (const UINT cp : {65001u, 949u, 1252u}) {
    for (size_t v = 0; v < sizeof values / sizeof *values; ++v) {
      const wchar_t* value = values[v];
      const std::string what = "code page " + std::to_string(cp) + ", value " + std::to_string(v);
      Qz_XmlDOM base, now;
      ASSERT_TRUE(base.LoadXML(source.c_str())) << what;
      ASSERT_TRUE(now.LoadXML(source.c_str())) << what;
      // The added mark keeps the title different from the button's Text and from the "t" of the
      // source, also for the empty value.
      now.FindTagRecurs(L"Form")->AddAttrStr(L"Title", (std::wstring(value) + L"!").c_str());
      Qz_DOMElement* first = now.FindTagRecurs(L"Button");
      // The attributes set from here on exist already in the source; a new one would make
      // TakeEdited answer 0 below.
      first->AddAttrStr(L"Text", value);
      // The length times 1000 gives a number of changing width, 0 for the empty value and 27000
      // for the 27 characters of the second, so the places behind it shift by different amounts.
      first->AddAttrStr(L"Left", std::to_wstring(wcslen(value) * 1000).c_str());
      first->AddAttrStr(L"Top", L"");
      // The second Button, which has the same Id as the first and so is told apart by order.
      now.FindTagRecurs(L"Button", 1)->AddAttrStr(L"Text", value);
      NxdXmlText kept;
      ASSERT_EQ(1, kept.Parse(source)) << what;
      std::wstring out;
      std::vector<NxdXmlTextEdit> edits;
      ASSERT_EQ(1, NxdMergeXmlText(kept, base.GetRootList(), now.GetRootList(), cp, out, &edits)) << what;
      ASSERT_EQ(1, kept.TakeEdited(out, edits)) << what;
      EXPECT_EQ(out, kept.GetText()) << what;
      NxdXmlText read;
      ASSERT_EQ(1, read.Parse(out)) << what;
      ExpectSameReading(read.GetRoot(), kept.GetRoot(), what);
      // Undone and saved again: the same text from either, taken again.
      std::wstring undone, expected;
      std::vector<NxdXmlTextEdit> undoEdits;
      // The documents change places: now is what the text holds, base what is to be saved. The
      // result is compared with the merge from read and not with source, because a changed value
      // is written in double quotes, also where the source had apostrophes.
      ASSERT_EQ(1, NxdMergeXmlText(read, now.GetRootList(), base.GetRootList(), cp, expected)) << what;
      ASSERT_EQ(1, NxdMergeXmlText(kept, now.GetRootList(), base.GetRootList(), cp, undone, &undoEdits)) << what;
      EXPECT_EQ(expected, undone) << what;
      // Taking a second set of edits shows whether small errors in the places add up over several
      // saves.
      ASSERT_EQ(1, kept.TakeEdited(undone, undoEdits)) << what;
      ASSERT_EQ(1, read.Parse(undone)) << what;
      ExpectSameReading(read.GetRoot(), kept.GetRoot(), what);
    }
  }
}

}  // namespace
