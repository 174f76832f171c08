// Writes saved documents and the texts they must hold for an independent
// reader (tests/xml_peer_check.py, run by ctest after this program): it
// decodes each file with the codec its declaration names, parses it with
// another XML parser and must find the same elements, attributes and texts.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

std::wstring Escape(const std::wstring& s)
{
    std::wstring out;
    for (wchar_t c : s) {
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
            out += L"|" + Escape(p.name.GetString()) + L"=" + Escape(p.value.GetString());
        }
        std::wstring text = e->GetValue().GetString();
        const Qz_DOMElemList* kids = e->GetChildList();
        for (int k = 0; kids && k < kids->Count(); ++k) {
            const Qz_DOMElement* c = kids->GetItem(k);
            if (c->GetType() == QZ_NODE_TEXT || c->GetType() == QZ_NODE_CDATA) text += c->GetValue().GetString();
        }
        out += L"|#" + Escape(text) + L"\n";
        if (kids) Expect(*kids, depth + 1, out);
    }
}

}  // namespace

TEST(XmlPeer, WritesDocumentsForAnIndependentReader)
{
    const wchar_t* fixtures[] = {
        L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><nxd_options><general deffolder=\"C:\\\xD504\xB85C\xC81D\xD2B8\\\" "
        L"codepage=\"949\"/><update_info updateurl=\"http://127.0.0.1/u.xml?a=1&amp;b=2\" updatechk=\"1\"/>"
        L"<recent><file path=\"\xD55C\xAE00.xml\"/></recent></nxd_options>",
        L"<?xml version=\"1.0\"?><Form Id=\"frm\" Title=\"Q&amp;A &lt;1&gt; &quot;x&quot;\"><Script><![CDATA[if (a < b && c)"
        L" { x = \"]]]]><![CDATA[>\"; }]]></Script><Label>R&D \xD55C\xAE00 <b>bold</b> tail</Label><Empty/>"
        L"<Blank></Blank><m>one<!--x-->two</m></Form>",
        L"<?xml version=\"1.0\"?><r A=\"1\" a=\"2\" B=\"line&#10;break&#9;tab\"><t>&#32; padded &#9;</t>"
        L"<u a=\"  x  \"/><v>&#xE01; and &#x1F600; \xD55C</v></r>",
        // A script whose CDATA holds characters euc-kr and windows-1252 cannot.
        L"<?xml version=\"1.0\"?><Form><Script><![CDATA[if (a < b && c) { s = \"\x0E01 \xD55C ]]]]><![CDATA[>\"; }]]></Script></Form>",
    };
    const UINT cps[] = {65001, 949, 1200, 1201, 1252};
    // Beside this program, where ctest hands the folder to the reader.
    wchar_t self[MAX_PATH];
    DWORD len = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, len);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"qzclass_peer";
    CreateDirectoryW(folder.c_str(), nullptr);
    int n = 0;
    for (const wchar_t* fixture : fixtures) {
        Qz_XmlDOM doc(949);
        ASSERT_EQ(doc.LoadXML(fixture), 1);
        std::wstring expect;
        Expect(doc.GetRootList(), 0, expect);
        for (UINT cp : cps) {
            Qz_Buffer bytes;
            ASSERT_GT(doc.SaveXML(bytes, 0, cp), 0);
            std::wstring base = folder + L"\\doc" + std::to_wstring(n++);
            ASSERT_GT(Qz_File::WriteFile((base + L".xml").c_str(), bytes), 0);
            ASSERT_GT(Qz_File::WriteFile((base + L".expect").c_str(), expect.c_str(), -1, 65001), 0);
        }
    }
}
