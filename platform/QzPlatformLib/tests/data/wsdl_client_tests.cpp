// The WSDL client over the fixture descriptions: read from a path, a
// "file://" URL and (run through wsdl_peer.py, which sets VQ_WSDL_URL) a
// loopback HTTP server; what a failed load reports and keeps; a document
// type declaration that must not reach outside the document.

#include "qz/QzFormWin32.h"
#include "qz/QzWebSvcClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Relative to the working directory, so the tests have to run from the folder that holds "tests".
std::wstring Fixture(const wchar_t* name) { return std::wstring(L"tests\\qzplat_wsdl\\") + name; }

// GetFullPathNameW answers 0 on failure and the needed size when the buffer is too small. Only a
// count from 1 to MAX_PATH - 1 means a complete path; otherwise the path comes back as given.
std::wstring FullPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH];
    DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::wstring(full) : path;
}

// Takes the path by value, so the caller's string is not changed.
std::wstring Slashed(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

// _wgetenv gives null for an unset variable, which a std::wstring must not be built from. Unset
// and empty therefore look alike to the callers.
std::wstring Env(const wchar_t* name)
{
    const wchar_t* v = _wgetenv(name);
    return v ? v : L"";
}

// The loopback server's base URL, or "" outside the peer.
std::wstring HttpBase() { return Env(L"VQ_WSDL_URL"); }

std::wstring S(const Qz_WString& s) { return s.GetString(); }

// Writes name:type, then :ioType if there is one, then "*" for a complex type. The parameter state
// gives "state:tns:OrderState:in*", where the colon after tns belongs to the type; the field
// double has no ioType and gives "double:s:double".
std::wstring ParamText(const Qz_WebSvcParam* p)
{
    std::wstring t = S(p->name) + L":" + S(p->type);
    if (!p->ioType.IsEmpty()) t += L":" + S(p->ioType);
    if (p->complex) t += L"*";
    return t;
}

// The description as lines: namespaces, services with their methods and
// parameters, complex types with their fields ("*" marks a complex type).
std::wstring Dump(Qz_WebSvcClient& c)
{
    std::wstring out;
    // A default namespace has an empty prefix and shows as "ns =" and its URI.
    for (int i = 0; i < c.GetNamespaceCount(); ++i)
        out += L"ns " + S(c.GetNamespace(i)->prefix) + L"=" + S(c.GetNamespace(i)->uri) + L"\n";
    // Used without a null check, even for a client that never loaded a description; the dump is
    // then the empty string.
    Qz_WebSvcInfosList* services = c.GetServiceList();
    for (int i = 0; i < services->Count(); ++i) {
        Qz_WebSvcInfo* s = services->GetItem(i);
        out += L"service " + S(s->name) + L" " + S(s->address) + L" soap" + std::to_wstring(s->soapVersion) + L"\n";
        for (int m = 0; m < s->GetMethodCount(); ++m) {
            Qz_WebSvcMethod* method = s->GetMethod(m);
            // The returned value stands behind the arrow, apart from the parameters. A method that
            // returns nothing ends in "-> :", as Cancel does.
            out += L"  " + S(method->name) + L" " + S(method->ioType) + L" [" + S(method->soapAction) + L"] -> " +
                   S(method->returnName) + L":" + S(method->returnType) + (method->returnComplex ? L"*" : L"") + L"\n";
            for (int p = 0; p < method->GetParamCount(); ++p) out += L"    " + ParamText(method->GetParam(p)) + L"\n";
        }
    }
    for (int i = 0; i < c.GetComplexTypeCount(); ++i) {
        Qz_WebSvcComplexType* t = c.GetComplexType(i);
        out += L"type " + S(t->name) + (t->isEnum ? L" enum" : L"") + (t->elementQualified ? L" elemQ" : L"") +
               (t->attributeQualified ? L" attrQ" : L"") + L"\n";
        for (int f = 0; f < t->GetFieldCount(); ++f) out += L"    " + ParamText(t->GetField(f)) + L"\n";
    }
    return out;
}

// Compared as one text, so the order of namespaces, services, methods, parameters and fields
// counts as well. Split covers the three directions, with total in, parts inout and rest out, and
// the two services cover both SOAP versions.
const wchar_t kShop[] =
    L"ns s=http://www.w3.org/2001/XMLSchema\n"
    L"ns soap=http://schemas.xmlsoap.org/wsdl/soap/\n"
    L"ns soap12=http://schemas.xmlsoap.org/wsdl/soap12/\n"
    L"ns http=http://schemas.xmlsoap.org/wsdl/http/\n"
    L"ns tns=http://fixture.example/shop\n"
    L"ns wsdl=http://schemas.xmlsoap.org/wsdl/\n"
    L"service CalcService http://127.0.0.1/calc.asmx soap11\n"
    L"  Add inout [http://fixture.example/shop/Add] -> AddResult:s:int\n"
    L"    a:s:int:in\n"
    L"    b:s:int:in\n"
    L"  Split inout [http://fixture.example/shop/Split] -> SplitResult:tns:ArrayOfDouble*\n"
    L"    total:s:double:in\n"
    L"    parts:s:int:inout\n"
    L"    rest:s:double:out\n"
    L"service OrderService http://127.0.0.1/orders.asmx soap12\n"
    L"  GetOrder inout [urn:GetOrder] -> order:tns:Order*\n"
    L"    orderId:s:string:in\n"
    L"    state:tns:OrderState:in*\n"
    L"  Cancel in [urn:Cancel] -> :\n"
    L"    orderId:s:string:in\n"
    L"type ArrayOfDouble elemQ\n"
    L"    double:s:double\n"
    L"type Order elemQ\n"
    L"    Id:s:string\n"
    L"    Buyer:tns:Customer*\n"
    L"    State:tns:OrderState*\n"
    L"    version:s:int\n"
    L"type Customer elemQ\n"
    L"    Name:s:string\n"
    L"    Phone:s:string\n"
    L"type OrderState enum elemQ\n"
    L"    Open:s:string\n"
    L"    Shipped:s:string\n"
    L"    Closed:s:string\n";

struct Source {
    const char* name;
    std::wstring address;
};

std::vector<Source> ShopSources()
{
    std::vector<Source> sources = {
        {"relative path", Fixture(L"shop.wsdl")},
        {"absolute path", FullPath(Fixture(L"shop.wsdl"))},
        {"file:// URL", L"file://" + FullPath(Fixture(L"shop.wsdl"))},
        {"file:/// URL with slashes", L"file:///" + Slashed(FullPath(Fixture(L"shop.wsdl")))},
    };
    // Present only when the peer has set the base URL. The file name is joined on directly, so the
    // base has to end in a slash.
    if (!HttpBase().empty()) sources.push_back({"http with a query", HttpBase() + L"shop.wsdl?WSDL"});
    return sources;
}

// The paths the loopback server was asked for, one per line.
std::string RequestLog()
{
    // If the variable is unset or the file does not open, the result is an empty string.
    std::ifstream in(Env(L"VQ_WSDL_LOG").c_str());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// A new client per source, so a description left over from the row before cannot make a later row
// pass.
TEST(WebSvcClient, EverySourceGivesTheSameDescription)
{
    for (const Source& src : ShopSources()) {
        Qz_WebSvcClient c;
        c.SetWSDL(src.address.c_str());
        // Stops the whole test on failure, since the checks below need a loaded description.
        ASSERT_EQ(c.LoadWSDL(0), QZ_WSDL_OK) << src.name << ": " << S(c.GetLastErrorMsg()).c_str();
        EXPECT_TRUE(c.GetLastErrorMsg().IsEmpty()) << src.name;
        EXPECT_EQ(Dump(c), kShop) << src.name;
        EXPECT_STREQ(c.GetDescription()->targetNamespace, L"http://fixture.example/shop") << src.name;
        // The prefix declared in the document resolves to the same URI as its target namespace.
        EXPECT_STREQ(c.GetDescription()->GetNamespaceURI(L"tns"), L"http://fixture.example/shop") << src.name;
        // Look-ups by name ignore case.
        ASSERT_NE(c.GetServiceList()->GetItem(L"orderservice"), nullptr) << src.name;
        EXPECT_NE(c.GetServiceList()->GetItem(L"calcservice")->FindMethod(L"SPLIT"), nullptr) << src.name;
        EXPECT_NE(c.FindComplexType(L"orderstate"), nullptr) << src.name;
    }
    if (!HttpBase().empty()) {
        // Imports and includes are not followed.
        std::string log = RequestLog();
        EXPECT_EQ(log.find("other."), std::string::npos) << log;
    }
}

TEST(WebSvcClient, AFailedLoadTellsWhyAndKeepsTheDescription)
{
    struct Failure {
        const char* name;
        std::wstring address;
        int code;
        const wchar_t* text;  // a part of the error text
    };
    // An address of blanks counts as no address. A missing file and a missing HTTP document share
    // the code QZ_WSDL_READ, so the error text tells them apart.
    std::vector<Failure> failures = {
        {"no address", L"  ", QZ_WSDL_NO_ADDRESS, L"No WSDL address"},
        {"missing file", Fixture(L"missing.wsdl"), QZ_WSDL_READ, L"missing.wsdl"},
        {"not well-formed", Fixture(L"broken.wsdl"), QZ_WSDL_NOT_XML, L"is not well-formed XML: "},
        {"not a description", Fixture(L"notwsdl.xml"), QZ_WSDL_NOT_WSDL, L"its root is \"html\""},
    };
    if (!HttpBase().empty()) {
        failures.push_back({"http: no such document", HttpBase() + L"missing.wsdl?WSDL", QZ_WSDL_READ,
                            L"did not answer with the document"});
        failures.push_back({"http: not well-formed", HttpBase() + L"broken.wsdl", QZ_WSDL_NOT_XML, L"broken.wsdl"});
    }
    for (const Failure& f : failures) {
        Qz_WebSvcClient c;
        // A good load comes first, so there is a description to keep when the same client then
        // fails on the second address.
        c.SetWSDL(Fixture(L"shop.wsdl").c_str());
        ASSERT_EQ(c.LoadWSDL(0), QZ_WSDL_OK);
        c.SetWSDL(f.address.c_str());
        EXPECT_EQ(c.LoadWSDL(0), f.code) << f.name;
        std::wstring text = S(c.GetLastErrorMsg());
        // The text is cut down to narrow characters for the failure message alone; the search runs
        // on the wide text.
        EXPECT_NE(text.find(f.text), std::wstring::npos) << f.name << ": " << std::string(text.begin(), text.end());
        // The full dump is compared, so a description that was replaced in part would show too.
        EXPECT_EQ(Dump(c), kShop) << f.name << ": the description loaded before stays";
    }
    // The parser's own reason is part of the text.
    Qz_WebSvcClient c;
    c.SetWSDL(Fixture(L"broken.wsdl").c_str());
    ASSERT_EQ(c.LoadWSDL(0), QZ_WSDL_NOT_XML);
    // Parsing the same bytes directly yields the parser's reason, which spares the test a copy of
    // the parser's wording.
    Qz_XmlDOM doc;
    std::ifstream in(Fixture(L"broken.wsdl").c_str(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(doc.LoadXML(bytes.data(), (int)bytes.size()), 0);
    EXPECT_NE(S(c.GetLastErrorMsg()).find(S(doc.GetErrorText())), std::wstring::npos);
    EXPECT_EQ(Dump(c), L"") << "nothing was loaded before";
}

TEST(WebSvcClient, ADocumentTypeDeclarationReachesNothingOutside)
{
    std::vector<Source> sources = {{"file", Fixture(L"doctype.wsdl")}};
    if (!HttpBase().empty()) sources.push_back({"http", HttpBase() + L"doctype.wsdl"});
    for (const Source& src : sources) {
        Qz_WebSvcClient c;
        c.SetWSDL(src.address.c_str());
        // The declaration alone is no error; the document still loads.
        ASSERT_EQ(c.LoadWSDL(0), QZ_WSDL_OK) << src.name << ": " << S(c.GetLastErrorMsg()).c_str();
        std::wstring dump = Dump(c);
        // Entity references stay as written: neither the file, the other
        // address nor the internal text is put in.
        EXPECT_EQ(dump.find(L"TOP-SECRET"), std::wstring::npos) << src.name;
        EXPECT_EQ(dump.find(L"Expanded"), std::wstring::npos) << src.name;
        // The reference stays in the service name as literal characters, ampersand and semicolon
        // included.
        EXPECT_NE(dump.find(L"service Ping&remote; http://127.0.0.1/ping soap11\n"), std::wstring::npos) << src.name;
        EXPECT_NE(dump.find(L"  Ping&name; in [urn:Ping]"), std::wstring::npos) << src.name;
        EXPECT_NE(dump.find(L"    text&secret;:s:string:in\n"), std::wstring::npos) << src.name;
    }
    if (!HttpBase().empty()) {
        std::string log = RequestLog();
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
        EXPECT_EQ(log.find("remote"), std::string::npos) << log;
        // Shows that the log was read and the server was asked; on an empty log the two checks
        // above would hold without proving anything.
        EXPECT_NE(log.find("/doctype.wsdl"), std::string::npos) << log;
    }
}

TEST(WebSvcClient, ADescriptionWithoutDeclarationIsUtf8AndMayUseTheDefaultNamespace)
{
    Qz_WebSvcClient c;
    c.SetWSDL(Fixture(L"undeclared.wsdl").c_str());
    ASSERT_EQ(c.LoadWSDL(0), QZ_WSDL_OK) << S(c.GetLastErrorMsg()).c_str();
    EXPECT_EQ(Dump(c),
              L"ns =http://schemas.xmlsoap.org/wsdl/\n"
              L"ns soap=http://schemas.xmlsoap.org/wsdl/soap/\n"
              L"ns s=http://www.w3.org/2001/XMLSchema\n"
              L"ns tns=urn:kr\n"
              L"service \uc8fc\ubb38 http://127.0.0.1/kr soap11\n"
              L"  \uc870\ud68c in [urn:find] -> :\n"
              L"    \uace0\uac1d:s:string:in\n");
}
