// A second opinion on the XML reader: MSXML 3 (COM DOMDocument30) reads the
// same documents, and both trees must agree on elements, attribute names and
// values, and texts; malformed documents must be refused by both.
#include <initguid.h>
#include <windows.h>
#include <ole2.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

// MinGW's import libraries lack MSXML's class ids.
DEFINE_GUID(kPeerClsidDOMDocument30, 0xF5078F32, 0xC551, 0x11D3, 0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21);

namespace {

std::wstring Trim(const std::wstring& s)
{
    size_t a = s.find_first_not_of(L" \t\r\n"), b = s.find_last_not_of(L" \t\r\n");
    return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

void AddPiece(std::wstring& pieces, const std::wstring& text)
{
    std::wstring t = Trim(text);
    if (t.empty()) return;
    if (!pieces.empty()) pieces += L"|";
    pieces += t;
}

// Our tree: one line per element or processing instruction, depth first:
// depth, tag, name=value pairs, then the direct texts (each trimmed).
void OurDump(const Qz_DOMElemList& list, int depth, std::wstring& out)
{
    for (int i = 0; i < list.Count(); ++i) {
        const Qz_DOMElement* e = list.GetItem(i);
        int kind = e->GetType();
        if (kind == QZ_NODE_PI && e->GetChildCount() == 0) {
            out += std::to_wstring(depth) + L" ?" + e->GetTag().GetString() + L"\n";
            continue;
        }
        if (kind != QZ_NODE_ELEMENT && kind != QZ_NODE_EMPTY && kind != QZ_NODE_TEXTONLY && kind != QZ_NODE_CDATAONLY)
            continue;
        std::wstring line = std::to_wstring(depth) + L" <" + e->GetTag().GetString();
        for (int a = 0; a < e->GetAttrCount(); ++a) {
            const Qz_NamedStr& p = e->GetAttrList()->GetSafeItem(a);
            line += L" " + std::wstring(p.name) + L"=[" + std::wstring(p.value) + L"]";
        }
        std::wstring pieces;
        AddPiece(pieces, e->GetValue().GetString());
        const Qz_DOMElemList* kids = e->GetChildList();
        for (int k = 0; kids && k < kids->Count(); ++k) {
            const Qz_DOMElement* c = kids->GetItem(k);
            if (c->GetType() == QZ_NODE_TEXT || c->GetType() == QZ_NODE_CDATA) AddPiece(pieces, c->GetValue().GetString());
        }
        out += line + L"> " + pieces + L"\n";
        if (kids) OurDump(*kids, depth + 1, out);
    }
}

std::wstring Bstr(BSTR b)
{
    std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    SysFreeString(b);
    return s;
}

std::wstring NodeValue(IXMLDOMNode* n)
{
    VARIANT v;
    VariantInit(&v);
    n->get_nodeValue(&v);
    std::wstring s = v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring();
    VariantClear(&v);
    return s;
}

// The same dump of MSXML's tree.
void PeerDump(IXMLDOMNode* parent, int depth, std::wstring& out)
{
    IXMLDOMNodeList* kids = nullptr;
    if (FAILED(parent->get_childNodes(&kids)) || !kids) return;
    long n = 0;
    kids->get_length(&n);
    for (long i = 0; i < n; ++i) {
        IXMLDOMNode* c = nullptr;
        if (FAILED(kids->get_item(i, &c)) || !c) continue;
        DOMNodeType type;
        c->get_nodeType(&type);
        BSTR name = nullptr;
        c->get_nodeName(&name);
        std::wstring tag = Bstr(name);
        if (type == NODE_PROCESSING_INSTRUCTION) {
            out += std::to_wstring(depth) + L" ?" + tag + L"\n";
        } else if (type == NODE_ELEMENT) {
            std::wstring line = std::to_wstring(depth) + L" <" + tag;
            IXMLDOMNamedNodeMap* attrs = nullptr;
            if (SUCCEEDED(c->get_attributes(&attrs)) && attrs) {
                long na = 0;
                attrs->get_length(&na);
                for (long a = 0; a < na; ++a) {
                    IXMLDOMNode* at = nullptr;
                    if (FAILED(attrs->get_item(a, &at)) || !at) continue;
                    BSTR an = nullptr;
                    at->get_nodeName(&an);
                    line += L" " + Bstr(an) + L"=[" + NodeValue(at) + L"]";
                    at->Release();
                }
                attrs->Release();
            }
            std::wstring pieces;
            IXMLDOMNodeList* inner = nullptr;
            if (SUCCEEDED(c->get_childNodes(&inner)) && inner) {
                long m = 0;
                inner->get_length(&m);
                for (long k = 0; k < m; ++k) {
                    IXMLDOMNode* t = nullptr;
                    if (FAILED(inner->get_item(k, &t)) || !t) continue;
                    DOMNodeType tt;
                    t->get_nodeType(&tt);
                    if (tt == NODE_TEXT || tt == NODE_CDATA_SECTION) AddPiece(pieces, NodeValue(t));
                    t->Release();
                }
                inner->Release();
            }
            out += line + L"> " + pieces + L"\n";
            PeerDump(c, depth + 1, out);
        }
        c->Release();
    }
    kids->Release();
}

class MsxmlPeer : public ::testing::Test {
 protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }

    IXMLDOMDocument* NewDoc()
    {
        IXMLDOMDocument* doc = nullptr;
        if (FAILED(CoCreateInstance(kPeerClsidDOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                    reinterpret_cast<void**>(&doc))))
            return nullptr;
        doc->put_async(VARIANT_FALSE);
        doc->put_validateOnParse(VARIANT_FALSE);
        doc->put_resolveExternals(VARIANT_FALSE);
        return doc;
    }
    // MSXML's dump of bytes (read with their declared encoding), or of a
    // text; empty when it refuses the document.
    std::wstring PeerBytes(const std::string& bytes, std::wstring* reason = nullptr)
    {
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        void* data = nullptr;
        SafeArrayAccessData(sa, &data);
        memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(sa);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = sa;
        IXMLDOMDocument* doc = NewDoc();
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = doc ? doc->load(v, &ok) : E_FAIL;
        std::wstring out = Finish(doc, SUCCEEDED(hr) && ok == VARIANT_TRUE, reason);
        VariantClear(&v);
        return out;
    }
    std::wstring PeerText(const std::wstring& text)
    {
        IXMLDOMDocument* doc = NewDoc();
        BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = doc ? doc->loadXML(b, &ok) : E_FAIL;
        SysFreeString(b);
        return Finish(doc, SUCCEEDED(hr) && ok == VARIANT_TRUE, nullptr);
    }
    std::wstring Finish(IXMLDOMDocument* doc, bool ok, std::wstring* reason)
    {
        std::wstring out;
        if (doc && ok) PeerDump(doc, 0, out);
        if (doc && !ok && reason) {
            IXMLDOMParseError* err = nullptr;
            BSTR r = nullptr;
            if (SUCCEEDED(doc->get_parseError(&err)) && err) {
                err->get_reason(&r);
                err->Release();
            }
            *reason = Bstr(r);
        }
        if (doc) doc->Release();
        return out;
    }
};

std::string Encode(const std::wstring& w, UINT cp)
{
    if (cp == 1200) {
        std::string s = "\xFF\xFE";
        for (wchar_t c : w) {
            s += static_cast<char>(c & 0xFF);
            s += static_cast<char>(c >> 8);
        }
        return s;
    }
    int n = WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring OursBytes(const std::string& bytes, int* result)
{
    Qz_XmlDOM doc(1252);
    *result = doc.LoadXML(bytes.data(), static_cast<int>(bytes.size()));
    std::wstring out;
    OurDump(doc.GetRootList(), 0, out);
    return out;
}

int UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Wine's MSXML leaves namespace declarations out of an element's attribute
// map (Windows lists them); under Wine ours are compared without them.
std::wstring ForPeer(const std::wstring& dump)
{
    if (!UnderWine()) return dump;
    std::wstring out = dump;
    for (size_t at; (at = out.find(L" xmlns")) != std::wstring::npos;) out.erase(at, out.find(L']', at) + 1 - at);
    return out;
}

const wchar_t* const kBodies[] = {
    // Namespaces: prefixed and default, declarations kept as attributes.
    L"<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:c p:k=\"1\" k=\"2\"/><d>x</d><p:e><p:f/></p:e></r>",
    // CDATA alone and in mixed content.
    L"<f><s><![CDATA[if (a < b && c) { x = \"<tag>\"; }]]></s><m>t1<![CDATA[ c ]]>t2<b/>t3</m></f>",
    // Entities and character references in texts and attributes.
    L"<e a=\"&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#xD55C;\" b='x&#10;y'>&lt;x&gt; &amp; &#169; &#x1F600;</e>",
    // Comments, processing instructions and a document type.
    L"<!DOCTYPE r [<!ELEMENT r ANY>]><!-- top --><r><!-- in --><?app do=\"1\"?><a k=\"v\"/>text<!-- c -->more</r>",
    // Korean names, attributes and texts, text with blanks around it.
    L"<\xBB38\xC11C \xC885\xB958=\"\xC591\xC2DD\"><\xC81C\xBAA9>  \xD55C\xAE00 \xD14D\xC2A4\xD2B8  </\xC81C\xBAA9>"
    L"<\xD56D\xBAA9 \xAC12=\"\xAC00 &amp; \xB098\"/></\xBB38\xC11C>",
};

}  // namespace

TEST_F(MsxmlPeer, WellFormedDocumentsGiveTheSameTree)
{
    if (!NewDoc()) GTEST_SKIP() << "MSXML 3 is not available";
    struct Encoding {
        UINT cp;
        const wchar_t* name;
    } encodings[] = {{65001, L"utf-8"}, {1200, L"utf-16"}, {949, L"euc-kr"}};
    int wineRefusedEucKr = 0;
    for (const wchar_t* body : kBodies) {
        for (const Encoding& enc : encodings) {
            std::wstring text = L"<?xml version=\"1.0\" encoding=\"" + std::wstring(enc.name) + L"\"?>" + body;
            std::string bytes = Encode(text, enc.cp);
            int r = 0;
            std::wstring ours = OursBytes(bytes, &r);
            ASSERT_EQ(r, 1) << enc.cp;
            std::wstring reason;
            std::wstring peer = PeerBytes(bytes, &reason);
            if (peer.empty() && enc.cp == 949 && UnderWine()) {
                // Wine's MSXML knows no euc-kr: compare the decoded text
                // with the encoding left out of its declaration instead.
                ++wineRefusedEucKr;
                std::wstring undeclared = L"<?xml version=\"1.0\"?>" + std::wstring(body);
                peer = PeerText(undeclared);
                ours.replace(0, ours.find(L'\n'), L"0 ?xml");
            }
            EXPECT_FALSE(peer.empty()) << "MSXML refused: " << reason << " in " << enc.cp;
            EXPECT_EQ(ForPeer(ours), peer) << "code page " << enc.cp << "\n" << text;
        }
    }
    if (wineRefusedEucKr) RecordProperty("wine_msxml_refuses_euc_kr", wineRefusedEucKr);
}

TEST_F(MsxmlPeer, TextLoadsAgreeToo)
{
    if (!NewDoc()) GTEST_SKIP() << "MSXML 3 is not available";
    for (const wchar_t* body : kBodies) {
        Qz_XmlDOM doc(949);
        ASSERT_EQ(doc.LoadXML(body), 1);
        std::wstring ours;
        OurDump(doc.GetRootList(), 0, ours);
        EXPECT_EQ(ForPeer(ours), PeerText(body)) << body;
        // And what we write is read by MSXML into the same tree.
        Qz_Buffer saved;
        ASSERT_GT(doc.SaveXML(saved, 1, 65001), 0);
        EXPECT_EQ(PeerBytes(Bytes(saved)), ForPeer(ours)) << Bytes(saved);
    }
    // Namespace declarations are ordinary attributes of our tree.
    Qz_XmlDOM ns;
    ASSERT_EQ(ns.LoadXML(kBodies[0]), 1);
    EXPECT_STREQ(ns.FindTagRecurs(L"r")->GetAttrStr(L"XMLNS:P"), L"urn:p");
    EXPECT_STREQ(ns.FindTagRecurs(L"P:C")->GetAttrStr(L"p:k"), L"1");
}

TEST_F(MsxmlPeer, MalformedDocumentsAreRefusedByBoth)
{
    if (!NewDoc()) GTEST_SKIP() << "MSXML 3 is not available";
    const char* const malformed[] = {
        "<a><b></a>",          // mismatched end tag
        "<a></b>",             // another name
        "</a>",                // end tag without a start
        "<r><a></a></b></r>",  // end tag after a closed element
        "",                    // empty
        "just text",           // no markup
        "<a",                  // unfinished start tag
        "\xEF\xBB\xBF",        // only a byte-order mark
        "<a><b>text",          // unclosed elements at the end
        "<a>R&D</a>",          // a bare "&"
        "<t a=x/>",            // an unquoted value
    };
    for (const char* m : malformed) {
        Qz_XmlDOM doc;
        EXPECT_EQ(doc.LoadXML(m, static_cast<int>(strlen(m))), 0) << m;
        EXPECT_FALSE(doc.GetErrorText().IsEmpty()) << m;
        EXPECT_TRUE(PeerBytes(m).empty()) << m;
    }
    // What our reader tolerates on purpose (a repeated attribute: the last
    // value wins; several top elements, the node lists of contents) the peer
    // refuses; the table keeps the difference visible.
    const char* const tolerated[] = {
        "<t a='1' a='2'/>",
        "<a/><b/>",
    };
    for (const char* t : tolerated) {
        Qz_XmlDOM doc;
        EXPECT_EQ(doc.LoadXML(t, static_cast<int>(strlen(t))), 1) << t;
        EXPECT_TRUE(PeerBytes(t).empty()) << t;
    }
}
