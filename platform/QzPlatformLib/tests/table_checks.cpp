// The checks every component class's tables pass.
#include "table_checks.h"

#include <cwctype>

#include <gtest/gtest.h>

namespace qztest {

// Checks one object's property, method and event tables against the object's own lookups and
// accessors. CheckTables drives the rest: the case helpers respell names for the lookups,
// OtherValue picks a second value by row type, SameText decides whether the text read back means
// what was written, and ParseUsage turns a usage text into a count to compare with the row. Values
// are written to the object and not put back, so a caller gets it back changed.
std::wstring Lower(std::wstring s)
{
    for (auto& c : s) c = (wchar_t)towlower(c);
    return s;
}
std::wstring Upper(std::wstring s)
{
    for (auto& c : s) c = (wchar_t)towupper(c);
    return s;
}

namespace {
// Compares by meaning, because a getter may answer in another spelling than was set: for a colour
// row "#FF0000" and "red" are equal. Two colour texts that cannot be read also compare equal, as
// both give 0xFFFFFFFF.
bool SameText(int type, const std::wstring& a, const std::wstring& b)
{
    switch (type) {
    case QZ_VT_BOOL:
    case QZ_VT_CHOICE:
        return Lower(a) == Lower(b);
    case QZ_VT_COLOR:
        return GetColorValue(a.c_str()) == GetColorValue(b.c_str());
    case QZ_VT_FONT: {
        // Both texts go through the font reader and writer, so word order and spacing drop out. A
        // text the reader refuses is written as "Default,-1".
        Qz_FontInfo x, y;
        x.SetStr(a.c_str());
        y.SetStr(b.c_str());
        return std::wstring(x.GetStr()) == std::wstring(y.GetStr());
    }
    // _wtoi gives 0 for text without digits, so an empty default matches a getter that answers
    // "0".
    case QZ_VT_NUMBER:
        return _wtoi(a.c_str()) == _wtoi(b.c_str());
    default:
        return a == b;
    }
}

// A value other than the default for a row's type.
std::wstring OtherValue(const _EXPR_OBJPROP_INFO& row)
{
    std::wstring def = row.defText;
    switch (row.type) {
    case QZ_VT_NUMBER: return L"17";
    case QZ_VT_BOOL: return Lower(def) == L"true" ? L"FALSE" : L"TRUE";
    case QZ_VT_IMAGEID: return L"logo";
    case QZ_VT_FONT: return L"Arial,12,Bold,Italic";
    case QZ_VT_COLOR: return L"#102030";
    case QZ_VT_FILE: return L"forms/other.xml";
    case QZ_VT_DATASET: return L"dsOrders";
    case QZ_VT_STYLE: return L"Title";
    case QZ_VT_DOMAIN: return L"Amount";
    case QZ_VT_CONTENTS:
    case QZ_VT_HIDDENCONTENTS: return L"";
    case QZ_VT_CHOICE: {
        // An "imemode" list may be separated by ":" (as the property grid
        // reads it); otherwise a choice may carry ":code".
        std::wstring all = row.enumText;
        bool colons = Lower(row.name) == L"imemode" && all.find(L',') == std::wstring::npos && all.find(L':') > 0;
        Qz_WStrList list;
        list.Parse(row.enumText, colons ? L":" : L",", 0, 0, 0, 0, 1);
        for (int i = 0; i < list.Count(); ++i) {
            std::wstring c = list.GetItemNN(i).GetString();
            // Cuts a code off the choice: "Left:0" becomes "Left". Without a colon, find gives
            // npos and the whole text stays.
            if (!colons) c = c.substr(0, c.find(L':'));
            EXPECT_TRUE(!c.empty() && iswalpha(c[0])) << "choice text";
            if (Lower(c) != Lower(def)) return c;
        }
        // No choice differs from the default, so the caller sets the same value twice.
        return def;
    }
    default: return L"some text";
    }
}

}  // namespace

// "Name(a,b)" with identifier parameters; answers the parameter count or -1.
int ParseUsage(const std::wstring& usage, const std::wstring& name)
{
    // The prefix test makes usage non-empty before back() is called, and the closing bracket makes
    // it at least two characters longer than the name, so the subtraction below cannot wrap.
    // "OnClick(obj,nX,nY)" has 18 characters and its name 7, so inner is the 9 characters from
    // position 8.
    if (usage.rfind(name + L"(", 0) != 0 || usage.back() != L')') return -1;
    std::wstring inner = usage.substr(name.size() + 1, usage.size() - name.size() - 2);
    if (inner.empty()) return 0;
    int count = 0;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(L',', start);
        std::wstring p = inner.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        // An empty piece comes from "a,,b" or a trailing comma. A space after a comma fails here
        // too.
        if (p.empty() || !(iswalpha(p[0]) || p[0] == L'_')) return -1;
        for (wchar_t c : p)
            if (!(iswalnum(c) || c == L'_')) return -1;
        ++count;
        if (comma == std::wstring::npos) return count;
        start = comma + 1;
    }
}

void CheckTables(Qz_ExprObject& obj, const char* what)
{
    SCOPED_TRACE(what);
    int n = obj.GetObjPropMapCount();
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
        const _EXPR_OBJPROP_INFO* row = obj.GetDeclaredProp(k);
        ASSERT_NE(row, nullptr);
        std::wstring name = row->name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        // Compares addresses, not contents: the lookup must answer this very row, so two rows
        // whose names differ just in case cannot both pass.
        for (const std::wstring& spelt : {name, Lower(name), Upper(name)}) EXPECT_EQ(obj.FindObjPropInfo(spelt.c_str()), row);
        EXPECT_EQ(row->n72, -1);
        EXPECT_EQ(row->n76 | row->n80 | row->n96, 0);
        EXPECT_TRUE(row->category >= 0 && row->category <= 5);
        ASSERT_NE(row->get, nullptr);
        Qz_Variant v;
        // A row without a setter must refuse writing but still be readable; the round trip below
        // is skipped for it.
        if (!row->set) {
            EXPECT_EQ(obj.SetProperty(name.c_str(), nullptr, Qz_Variant(L"1")), (int)QZ_ERR_READONLY);
            EXPECT_EQ(obj.GetProperty(name.c_str(), nullptr, v), 0);
            continue;
        }
        // The default goes first. An object that already holds it may answer QZ_PROP_UNCHANGED,
        // which counts as success.
        for (const std::wstring& value : {std::wstring(row->defText), OtherValue(*row)}) {
            int rc = obj.SetProperty(name.c_str(), nullptr, Qz_Variant(value.c_str()));
            EXPECT_TRUE(rc == 0 || rc == (int)QZ_PROP_UNCHANGED) << "set " << std::string(value.begin(), value.end()) << " rc " << std::hex << rc;
            ASSERT_EQ(obj.GetProperty(name.c_str(), nullptr, v), 0);
            std::wstring got = v.ToString().GetString();
            EXPECT_TRUE(SameText(row->type, got, value)) << std::string(got.begin(), got.end());
        }
    }
    for (int i = 0; i < obj.GetObjMethodMapCount(); ++i) {
        // Has to be a reference: the next check compares its address with the row the lookup
        // finds.
        const _EXPR_OBJMETHOD_INFO& m = obj.GetObjMethodMap()[i];
        EXPECT_EQ(obj.FindObjMethodInfo(Lower(m.name).c_str()), &m);
        EXPECT_EQ(ParseUsage(m.usage, m.name), m.argc) << std::wstring(m.usage).size();
        EXPECT_EQ(m.n68, -1);
    }
    for (int i = 0; i < obj.GetObjEventMapCount(); ++i) {
        const _EXPR_OBJEVENT_INFO& e = obj.GetObjEventMap()[i];
        EXPECT_EQ(obj.FindObjEventInfo(Upper(e.name).c_str()), &e);
        // An event passes at least the object itself, so a count of 0 fails as well as the -1 of a
        // malformed text.
        EXPECT_GE(ParseUsage(e.usage, e.name), 1);
        EXPECT_EQ(std::wstring(e.usage).find(std::wstring(e.name) + L"(obj"), 0u);
        EXPECT_TRUE(e.type == 1 || e.type == 5);
        std::wstring en = e.name;
        EXPECT_EQ(e.n72, en == L"OnChanging" || en == L"OnChanged" ? 2 : 0);
    }
}
}  // namespace qztest
