// Writes saved documents and the texts they must hold for an independent
// reader (tests/xml_peer_check.py, run by ctest after this program): it
// decodes each file with the codec its declaration names, parses it with
// another XML parser and must find the same elements, attributes and texts.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

// As an independent reader sees the text: a unit that XML cannot carry
// arrives as the private-use character of the writer's rule.
std::wstring Escape(const std::wstring& s)
{
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (QzXmlCannotCarry(s.data(), (int)i, (int)s.size())) {
            unsigned v = QZ_XML_ESCAPE_BASE + (unsigned short)c - 0x10000;
            out += (wchar_t)(0xD800 + (v >> 10));
            out += (wchar_t)(0xDC00 + (v & 0x3FF));
            continue;
        }
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        case L'|': out += L"\\p"; break;
        default: out += c;
        }
    }
    return out;
}

// One line per element, depth first: depth|tag|name=value...|#direct text.
void Expect(const Qz_DOMElemList& list, int depth, std::wstring& out)
{
    for (int i = 0; i < list.Count(); ++i) {
        const Qz_DOMElement* e = list.GetItem(i);
        int kind = e->GetType();
        if (kind != QZ_NODE_ELEMENT && kind != QZ_NODE_EMPTY && kind != QZ_NODE_TEXTONLY && kind != QZ_NODE_CDATAONLY)
            continue;
        out += std::to_wstring(depth) + L"|" + Escape(e->GetTag().GetString());
        for (int a = 0; a < e->GetAttrCount(); ++a) {
            const Qz_NamedStr& p = e->GetAttrList()->GetSafeItem(a);
            out += L"|" + Escape(std::wstring(p.name.GetString(), (size_t)p.name.GetLength())) + L"=" +
                   Escape(std::wstring(p.value.GetString(), (size_t)p.value.GetLength()));
        }
        std::wstring text(e->GetValue().GetString(), (size_t)e->GetValue().GetLength());
        const Qz_DOMElemList* kids = e->GetChildList();
        for (int k = 0; kids && k < kids->Count(); ++k) {
            const Qz_DOMElement* c = kids->GetItem(k);
            if (c->GetType() == QZ_NODE_TEXT || c->GetType() == QZ_NODE_CDATA)
                text.append(c->GetValue().GetString(), (size_t)c->GetValue().GetLength());
        }
        out += L"|#" + Escape(text) + L"\n";
        if (kids) Expect(*kids, depth + 1, out);
    }
}

// Writes the bytes as name.xml and what the reader must find as name.expect.
void WriteForPeer(const std::wstring& name, const Qz_Buffer& bytes, const Qz_DOMElemList& tree)
{
    std::wstring expect;
    Expect(tree, 0, expect);
    std::wstring base = PeerFolder() + L"\\" + name;
    ASSERT_GT(Qz_File::WriteFile((base + L".xml").c_str(), bytes), 0);
    ASSERT_GT(Qz_File::WriteFile((base + L".expect").c_str(), expect.c_str(), -1, 65001), 0);
}

}  // namespace

TEST(XmlPeer, WritesDocumentsForAnIndependentReader)
{
    const wchar_t* fixtures[] = {
        L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><nxd_options><general deffolder=\"C:\\\xD504\xB85C\xC81D\xD2B8\\\" "
        L"codepage=\"949\"/><update_info updateurl=\"http://127.0.0.1/u.xml?a=1&amp;b=2\" updatechk=\"1\"/>"
        L"<recent><file path=\"\xD55C\xAE00.xml\"/></recent></nxd_options>",
        L"<?xml version=\"1.0\"?><Form Id=\"frm\" Title=\"Q&amp;A &lt;1&gt; &quot;x&quot;\"><Script><![CDATA[if (a < b && c)"
        L" { x = \"]]]]><![CDATA[>\"; }]]></Script><Label>R&amp;D \xD55C\xAE00 <b>bold</b> tail</Label><Empty/>"
        L"<Blank></Blank><m>one<!--x-->two</m></Form>",
        L"<?xml version=\"1.0\"?><r A=\"1\" a=\"2\" B=\"line&#10;break&#9;tab\"><t>&#32; padded &#9;</t>"
        L"<u a=\"  x  \"/><v>&#xE01; and &#x1F600; \xD55C</v></r>",
        // A script whose CDATA holds characters euc-kr and windows-1252 cannot.
        L"<?xml version=\"1.0\"?><Form><Script><![CDATA[if (a < b && c) { s = \"\x0E01 \xD55C ]]]]><![CDATA[>\"; }]]></Script></Form>",
    };
    const UINT cps[] = {65001, 949, 1200, 1201, 1252};
    int n = 0;
    for (const wchar_t* fixture : fixtures) {
        Qz_XmlDOM doc(949);
        ASSERT_EQ(doc.LoadXML(fixture), 1);
        for (UINT cp : cps) {
            Qz_Buffer bytes;
            ASSERT_GT(doc.SaveXML(bytes, 0, cp), 0);
            WriteForPeer(L"doc" + std::to_wstring(n++), bytes, doc.GetRootList());
        }
    }
}

TEST(XmlPeer, StreamsWithCharactersXmlCannotCarryComeBackWhole)
{
    // Control characters, a zero, U+FFFE, U+FFFF and a lone surrogate in
    // values, in variable and dataset ids and in column ids (one of them
    // U+FFFD, as bytes that were not UTF-8 give): our reader gets every value
    // back, and the independent reader reads the stream (what it finds is in
    // the .expect files).
    const wchar_t oddChars[] = {L'a', 0x01, L'b', 0x1F, 0x0B, 0, L'c', 0xFFFE, 0xFFFF, 0xD800, L'z'};
    const Qz_WString odd(oddChars, (int)(sizeof(oddChars) / sizeof(oddChars[0])));
    Qz_VariableList vars;
    Qz_Variant v;
    v.SetStr(odd.GetString(), odd.GetLength());
    vars.Add(L"ctl", v);
    vars.AddStr(L"id\x01with\x1F", L"plain");
    vars.AddStr(L"tabs", L"\t\r\n kept \r\n");
    Qz_Dataset ds;
    ds.SetId(L"set\x02");
    const wchar_t* ids[] = {L"c\x01ol", L"\xFFFD", L"\xD55C\xAE00", L"plain", L"1digit"};
    for (const wchar_t* id : ids) ds.AddColumn(id, QZ_COL_STRING, 10);
    int row = ds.AppendRow();
    for (int c = 0; c < ds.GetColCount(); ++c) ds.SetColumn(row, c, v);
    Qz_DatasetList dss;
    dss.AddDataset(ds);
    int n = 0;
    for (UINT cp : {65001u, 949u}) {
        Qz_Buffer bytes;
        ASSERT_GT(QzXmlStreamSave(bytes, &vars, &dss, cp), 0) << cp;
        Qz_VariableList backVars;
        Qz_DatasetList backSets;
        UINT got = 0;
        ASSERT_EQ(QzXmlStreamLoad(bytes, &backVars, &backSets, &got), 4) << cp;
        EXPECT_EQ(backVars.Count(), 3);
        for (int i = 0; i < vars.Count(); ++i) {
            EXPECT_STREQ(backVars.Id(i), vars.Id(i)) << cp;
            const Qz_WString& a = vars.GetSafeItem(i).GetStr();
            const Qz_WString& b = backVars.GetSafeItem(i).GetStr();
            EXPECT_TRUE(a.GetLength() == b.GetLength() && wmemcmp(a, b, (size_t)a.GetLength()) == 0) << cp << " " << i;
        }
        EXPECT_TRUE(backSets == dss) << cp;
        // The stream as the tree it is, for the independent reader.
        Qz_XmlDOM tree;
        ASSERT_EQ(tree.LoadXML(bytes), 1);
        WriteForPeer(L"docstream" + std::to_wstring(n++), bytes, tree.GetRootList());
    }
    // The binary stream carries the same.
    Qz_Buffer bin;
    ASSERT_GT(QzBinStreamSave(bin, &vars, &dss, 949), 0);
    Qz_VariableList binVars;
    Qz_DatasetList binSets;
    ASSERT_EQ(QzBinStreamLoad(bin, &binVars, &binSets, 949), 4);
    EXPECT_EQ(binVars.GetSafeItem(L"ctl").GetStr().GetLength(), odd.GetLength());
    EXPECT_TRUE(binSets == dss);
}
