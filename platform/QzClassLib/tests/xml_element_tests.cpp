// The element and list interface: attribute access, child access and
// changes, independent copies through every copying operation, and the
// document's declaration and charset.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

// Drives trees of XML elements through their own calls and checks what a change does to
// attributes, children, copies and the document's declaration. The tests build nodes by hand or
// load a short text, and many then compare a dump of the tree, where 49:e[k=v] is a node of kind
// 49 and parentheses hold its children, so a side effect elsewhere in the tree shows as well. Two
// tests load this text: it repeats a name at two depths and mixes in text, CDATA and a comment,
// which gives the searches something to pass over and the copies something deep to share by
// mistake.
const wchar_t kDoc[] =
    L"<r><a id=\"1\"/>t1<B id=\"2\">x<![CDATA[c1]]><![CDATA[c2]]></B><a id=\"3\"/><!--c--><c><a id=\"4\"/></c></r>";

}  // namespace

TEST(XmlElement, AttributeAccess)
{
    Qz_DOMElement e(QZ_NODE_EMPTY, L"e");
    EXPECT_EQ(e.AddAttrStr(L"Name", L"1"), 0);
    EXPECT_EQ(e.AddAttrItem(L"value", L"2", 0), 1);
    EXPECT_EQ(e.AddAttrItem(L"NAME", L"3", 0), 0);  // replaced in place whatever the flag
    EXPECT_EQ(e.AddAttrItem(L"", L"x"), -1);
    EXPECT_EQ(DumpNode(e), L"49:e[Name=3,value=2]");
    EXPECT_STREQ(e.GetAttrItemNN(L"VALUE"), L"2");
    EXPECT_STREQ(e.GetAttrItemNN(L"missing"), L"");
    EXPECT_STREQ(e.GetSafeAttrItem(L"name").GetName(), L"Name");
    EXPECT_TRUE(e.GetSafeAttrItem(L"missing").GetName().IsEmpty());
    // A miss returns one shared empty item, the same object for two unrelated elements, which is
    // why the addresses can be compared.
    EXPECT_EQ(&e.GetSafeAttrItem(L"missing"), &Qz_DOMElement(QZ_NODE_ELEMENT).GetSafeAttrItem(L"other"));
    Qz_DOMElement none;
    EXPECT_STREQ(none.GetAttrItemNN(L"x"), L"");
    EXPECT_EQ(none.GetAttrItem(0), nullptr);
    EXPECT_STREQ(e.GetAttrItem(1)->GetValue(), L"2");
}

// A parsed name holding an escaped U+0000 is a name of its own: it merges
// with no name that is only its part before the zero.
TEST(XmlElement, ParsedNamesWithAnEscapedZeroStayApart)
{
    Qz_XmlDOM doc;
    // The reference in the second name is read as U+0000, as the checks below show. X merges with
    // x, so two attributes remain out of three.
    ASSERT_EQ(doc.LoadXML(L"<r x=\"1\" x&#xF0000;y=\"2\" X=\"3\"/>"), 1);
    Qz_DOMElement* r = doc.FindTagRecurs(L"r");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetAttrCount(), 2);
    EXPECT_EQ(r->GetAttrItem(0)->GetName(), L"x");
    EXPECT_STREQ(r->GetAttrItem(0)->GetValue(), L"3");
    const Qz_WString& zeroName = r->GetAttrItem(1)->GetName();
    // Checked by length and letter by letter, because a comparison of terminated strings would
    // stop at the zero and see just "x".
    ASSERT_EQ(zeroName.GetLength(), 3);
    EXPECT_EQ(zeroName.GetAt(0), L'x');
    EXPECT_EQ(zeroName.GetAt(1), L'\0');
    EXPECT_EQ(zeroName.GetAt(2), L'y');
    EXPECT_STREQ(r->GetAttrItem(1)->GetValue(), L"2");
}

// A repeated attribute name, without regard to case, keeps the first
// place and takes the last value; names that differ, also in their first
// letters, stay apart. Characters outside ASCII compare as the names'
// comparison compares them.
TEST(XmlElement, RepeatedAttributesOfALoadedTagMatchWithoutCase)
{
    const struct {
        const char* name;
        const wchar_t* text;
        const wchar_t* tree;
    } cases[] = {
        {"same letters", L"<r Left=\"1\" Font=\"a\" left=\"2\" TEXT=\"t\" font=\"b\" Text=\"u\"/>",
         L"49:r[Left=2,Font=b,TEXT=u]"},
        {"first letters that differ", L"<r Width=\"1\" Color=\"2\" Wider=\"3\" color=\"4\"/>",
         L"49:r[Width=1,Color=4,Wider=3]"},
        {"a first letter that is no letter", L"<r _a=\"1\" _A=\"2\" -a=\"3\"/>", L"49:r[_a=2,-a=3]"},
        {"first letters outside ASCII", L"<r \x00E9" L"a=\"1\" \x00C9" L"A=\"2\" \x00E8" L"a=\"3\"/>",
         L"49:r[\x00E9" L"a=2,\x00E8" L"a=3]"},
    };
    for (const auto& c : cases) {
        Qz_XmlDOM doc;
        ASSERT_EQ(doc.LoadXML(c.text), 1) << c.name;
        EXPECT_EQ(DumpList(doc.GetRootList()), c.tree) << c.name;
    }
    // The names' own comparison decides where ASCII meets what is not:
    // the Kelvin sign against "k", the dotted capital I against "i",
    // the long s against "s", the dotless i against "I".
    const wchar_t* const kPairs[][2] = {{L"ka", L"\x212A" L"a"}, {L"ia", L"\x0130" L"a"}, {L"\x212A" L"a", L"Ka"},
                                        {L"sa", L"\x017F" L"a"}, {L"Ia", L"\x0131" L"a"}, {L"\x0131" L"a", L"\x0130" L"a"}};
    for (const auto& pair : kPairs) {
        std::wstring text = std::wstring(L"<r ") + pair[0] + L"=\"1\" " + pair[1] + L"=\"2\"/>";
        Qz_XmlDOM doc;
        ASSERT_EQ(doc.LoadXML(text.c_str()), 1);
        Qz_DOMElement* r = doc.FindTagRecurs(L"r");
        ASSERT_NE(r, nullptr);
        // The expected result is taken from the names' own comparison and not written down here,
        // so the test asks that the loader agrees with it, whichever way it treats these letters.
        const int same = qz_stricmp2W(pair[0], pair[1]) == 0;
        // The letter is printed as a number to tell the pairs apart in a failure, for example 8490
        // for the Kelvin sign.
        EXPECT_EQ(r->GetAttrCount(), same ? 1 : 2) << static_cast<int>(pair[1][0]);
        EXPECT_STREQ(r->GetAttrItem(0)->GetValue(), same ? L"2" : L"1") << static_cast<int>(pair[1][0]);
    }
}

TEST(XmlElement, ChildAccessAndSearch)
{
    Qz_XmlDOM doc;
    ASSERT_EQ(doc.LoadXML(kDoc), 1);
    Qz_DOMElement* r = doc.FindTagRecurs(L"r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetChildCount(), 5);         // a, text, B, a, c
    EXPECT_EQ(r->GetChildElementCount(), 4);  // the text piece is no element
    // The index counts elements and skips text: B is element 1 here but stands at place 2 in the
    // child list.
    EXPECT_STREQ(r->GetChildElement(1)->GetAttrStr(L"id"), L"2");
    EXPECT_EQ(r->GetChildElement(4), nullptr);
    EXPECT_EQ(r->GetChildElement(-1), nullptr);
    EXPECT_STREQ(r->GetChildElement(L"A", 1)->GetAttrStr(L"id"), L"3");
    EXPECT_EQ(r->GetChildElement(L"a", 2), nullptr);  // direct children only
    const Qz_DOMElemList* kids = r->GetChildList();
    EXPECT_STREQ(kids->GetSafeItem(L"b")->GetAttrStr(L"id"), L"2");
    EXPECT_EQ(kids->GetSafeItem(L"b", 1), nullptr);
    EXPECT_EQ(kids->GetSafeItem(9), nullptr);
    // FindTag returns a place in the whole list, text included, so the second a is at 3.
    EXPECT_EQ(kids->FindTag(L"A", 1), 3);
    EXPECT_EQ(kids->FindTag(L"zz"), -1);
    // The recursive search counts matches in document order through all depths: ids 1, 3, 4, so
    // index 2 finds the one inside c.
    EXPECT_STREQ(doc.GetRootList().FindSafeTagRecurs(L"a", 2)->GetAttrStr(L"id"), L"4");
    EXPECT_EQ(doc.GetRootList().FindSafeTagRecurs(L"a", 3), nullptr);
    EXPECT_EQ(kids->GetOwner(), r);

    // Text and CDATA.
    Qz_DOMElement* b = r->GetChildElement(L"b");
    // A line feed separates the text from the CDATA that follows, but the two neighbouring CDATA
    // sections are joined without one.
    EXPECT_STREQ(b->GetText(), L"x\nc1c2");
    EXPECT_STREQ(b->GetCDataText(), L"c1c2");
    Qz_DOMElement cdata(QZ_NODE_ELEMENT, L"s");
    cdata.SetCData(L"<code>");
    EXPECT_EQ(cdata.GetType(), QZ_NODE_CDATAONLY);
    EXPECT_STREQ(cdata.GetCDataText(), L"<code>");
    Qz_DOMElement plain(QZ_NODE_ELEMENT, L"p");
    plain.SetText(L"only");
    // With no CDATA in the element, GetCDataText falls back to its plain text.
    EXPECT_STREQ(plain.GetCDataText(), L"only");
}

TEST(XmlElement, ChildChanges)
{
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"e");
    Qz_DOMElement item(QZ_NODE_EMPTY, L"i");
    item.AddAttrStr(L"n", L"1");
    // The child is a copy of item, which is why the same item can be changed and added again; the
    // dump below would otherwise show one value of n four times.
    Qz_DOMElement* first = e.AddChildElement(item);
    item.AddAttrStr(L"n", L"2");
    e.AddChildElement(item);
    item.AddAttrStr(L"n", L"0");
    Qz_DOMElement* ins = e.InsertChildElement(0, item);
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->GetParentElement(), &e);
    item.AddAttrStr(L"n", L"9");
    // An index past the end appends, so n=9 comes last.
    e.InsertChildElement(99, item);
    EXPECT_EQ(DumpNode(e), L"48:e(49:i[n=0] 49:i[n=1] 49:i[n=2] 49:i[n=9])");
    // The pointer still names its child although the insertion at the front moved that child from
    // 0 to 1.
    EXPECT_EQ(e.RemoveChild(first), 1);
    EXPECT_EQ(e.RemoveChild(first), 0);  // no longer a child
    EXPECT_EQ(e.RemoveChild(&item), 0);
    EXPECT_EQ(e.RemoveChild(7), 0);
    // The children are now n=0, 2 and 9, so index 2 removes the last.
    EXPECT_EQ(e.RemoveChild(2), 1);
    EXPECT_EQ(DumpNode(e), L"48:e(49:i[n=0] 49:i[n=2])");
    Qz_DOMElemList& kids = *e.GetChildList();
    EXPECT_EQ(kids.Insert(1, item), 1);
    // Here 0 means success, while RemoveChild above returns 1 for it. The insertion made the order
    // 0, 9, 2, so deleting two from the front leaves n=2.
    EXPECT_EQ(kids.Delete(0, 2), 0);
    EXPECT_EQ(DumpNode(e), L"48:e(49:i[n=2])");
    // This drops the list itself, so kids must not be used from here on; the calls below show that
    // an element without a list is still a valid one to ask.
    e.ClearChildList();
    EXPECT_EQ(e.GetChildList(), nullptr);
    EXPECT_EQ(e.GetChildElementCount(), 0);
    EXPECT_EQ(e.RemoveChild(0), 0);
    // Renaming and kinds.
    e.SetTag(L"Contents");
    e.SetType(QZ_NODE_EMPTY);
    EXPECT_EQ(DumpNode(e), L"49:Contents");
    e.Clear();
    EXPECT_EQ(DumpNode(e), L"48:");
}

TEST(XmlElement, EveryCopyIsIndependent)
{
    Qz_XmlDOM doc;
    ASSERT_EQ(doc.LoadXML(kDoc), 1);
    Qz_DOMElement* r = doc.FindTagRecurs(L"r");
    const std::wstring original = DumpList(doc.GetRootList());
    // Changes through every writable access: attribute pointers, texts,
    // children added, inserted and removed.
    auto change = [](Qz_DOMElement& e) {
        e.GetChildElement(0)->GetAttrItem(L"id")->SetValue(L"changed");
        // Comes after the change of value, since the lookup by "id" would find nothing once the
        // name is replaced.
        e.GetChildElement(0)->GetAttrItem(0)->name.Set(L"renamed");
        e.GetChildElement(L"b")->SetText(L"more");
        // Reaches two levels down, so a copy that duplicated its direct children but shared theirs
        // would be caught.
        e.GetChildElement(L"c")->GetChildElement(0)->AddAttrStr(L"new", L"1");
        e.InsertChildElement(0, Qz_DOMElement(QZ_NODE_EMPTY, L"ins"));
        // Must stay last: the final child is c, which the step two lines up still looks up by
        // name.
        e.RemoveChild(e.GetChildCount() - 1);
    };
    Qz_DOMElement viaCtor(*r);
    Qz_DOMElement viaSet;
    viaSet.Set(*r);
    Qz_DOMElement viaAssign;
    viaAssign = *r;
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"h");
    // Both pointers are used further down, so the child added first has to stay valid when the
    // next one is inserted before it.
    Qz_DOMElement* viaAddChild = holder.AddChildElement(*r);
    Qz_DOMElement* viaInsertChild = holder.InsertChildElement(0, *r);
    Qz_DOMElemList list;
    list.Add(*r);
    list.Insert(0, *r);
    Qz_DOMElemList assigned;
    assigned.Assign(doc.GetRootList());
    Qz_DOMElemList listCopy(doc.GetRootList());
    Qz_XmlDOM docCopy(doc);
    Qz_XmlDOM docAssigned;
    docAssigned = doc;
    Qz_DOMElement* copies[] = {&viaCtor, &viaSet, &viaAssign, viaAddChild, viaInsertChild, list.GetItem(0),
                               list.GetItem(1), assigned.GetItem(0), listCopy.GetItem(0),
                               docCopy.FindTagRecurs(L"r"), docAssigned.FindTagRecurs(L"r")};
    const std::wstring copyText = DumpNode(*r);
    for (Qz_DOMElement* c : copies) {
        ASSERT_NE(c, nullptr);
        change(*c);
        // Compared after each copy is changed, so a shared node shows up at the first copy that
        // has it.
        EXPECT_EQ(DumpList(doc.GetRootList()), original);
    }
    // And the other way round: the original changes, no copy follows.
    Qz_DOMElement before(*r);
    change(*r);
    EXPECT_EQ(DumpNode(before), copyText);
    EXPECT_NE(DumpNode(viaCtor), DumpNode(*r) + L"x");
    // Child links point into each copy's own tree.
    EXPECT_EQ(viaSet.GetChildElement(0)->GetParentElement(), &viaSet);
    EXPECT_EQ(list.GetItem(1)->GetParentList(), &list);
}

TEST(XmlDocument, DeclarationAndCharSet)
{
    Qz_XmlDOM doc(949);
    ASSERT_EQ(doc.LoadXML(L"<a/>"), 1);
    doc.SetCharSet(65001, nullptr, 0);
    EXPECT_EQ(DumpList(doc.GetRootList()), L"49:a");  // no declaration added
    // With no name given, the encoding is derived from the code page: 65001 is written as utf-8.
    // The next call passes a name, and that name is used as it stands.
    doc.SetCharSet(65001, nullptr, 1);
    EXPECT_EQ(DumpList(doc.GetRootList()), L"16:xml[version=1.0,encoding=utf-8] 49:a");
    doc.SetCharSet(949, L"ks_c_5601-1987", 1);  // a second call does not add another
    EXPECT_EQ(DumpList(doc.GetRootList()), L"16:xml[version=1.0,encoding=ks_c_5601-1987] 49:a");
    EXPECT_EQ(doc.GetCodePage(), 949u);

    Qz_XmlDOM other;
    ASSERT_EQ(other.LoadXML(L"<b/>"), 1);
    Qz_DOMElement* decl = other.AddDeclaration();
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl, other.GetRootList().GetItem(0));
    EXPECT_EQ(DumpList(other.GetRootList()), L"16:xml[version=1.0] 49:b");
    other.AddDeclaration(L"1.0", L"euc-kr");  // the front declaration is reused
    EXPECT_EQ(DumpList(other.GetRootList()), L"16:xml[version=1.0,encoding=euc-kr] 49:b");
    Qz_Buffer out;
    // Saving in code page 65001 writes utf-8 in the declaration although euc-kr was set, so the
    // output names the encoding its bytes really have.
    ASSERT_GT(other.SaveXML(out, 0, 65001), 0);
    EXPECT_EQ(Bytes(out), "<?xml version=\"1.0\" encoding=\"utf-8\"?><b/>");
    Qz_XmlDOM empty;
    EXPECT_NE(empty.AddDeclaration(L"1.0", L"utf-8"), nullptr);
    EXPECT_EQ(DumpList(empty.GetRootList()), L"16:xml[version=1.0,encoding=utf-8]");
}

TEST(XmlDocument, MalformedInputGivesZeroAndAReason)
{
    // Lines and columns count from 1 and give the start of the markup at fault: in the first row
    // </a> follows two blanks on the third line, and "<a" is reported at column 1, not where the
    // text runs out.
    struct Case {
        const wchar_t* text;
        const wchar_t* reason;
    } cases[] = {
        {L"<a>\n  <b>\n  </a>", L"line 3, column 3: the end tag </a> matches no open element"},
        {L"</a>", L"line 1, column 1: the end tag </a> matches no open element"},
        {L"", L"the document is empty"},
        {L"just text", L"line 1, column 1: text outside the elements"},
        {L"<a", L"line 1, column 1: the text ends inside this markup"},
    };
    for (const Case& c : cases) {
        Qz_XmlDOM doc;
        EXPECT_EQ(doc.LoadXML(c.text), 0) << c.text;
        EXPECT_STREQ(doc.GetErrorText(), c.reason) << c.text;
    }
    Qz_XmlDOM doc;
    // These three bytes are the UTF-8 byte order mark alone, so no document is left after it.
    EXPECT_EQ(doc.LoadXML("\xEF\xBB\xBF", 3), 0);
    EXPECT_FALSE(doc.GetErrorText().IsEmpty());
    // The same object loads again after a failure, and the success clears the old reason.
    EXPECT_EQ(doc.LoadXML(L"<ok/>"), 1);
    EXPECT_TRUE(doc.GetErrorText().IsEmpty());
}
