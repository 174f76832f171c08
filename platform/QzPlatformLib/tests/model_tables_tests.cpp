// The tables of every class of the layer and of the test classes: every row
// found by its name in three letter cases, every writable row round-trips
// its default and one other value, read-only rows refuse, every usage text
// is a parameter list.

#include <cwctype>
#include <memory>
#include <string>

#include "model_test_support.h"

#include <gtest/gtest.h>
#include "testcomp/test_components.h"

using namespace qztest;

namespace {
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

bool SameText(int type, const std::wstring& a, const std::wstring& b)
{
    switch (type) {
    case QZ_VT_BOOL:
    case QZ_VT_CHOICE:
        return Lower(a) == Lower(b);
    case QZ_VT_COLOR:
        return GetColorValue(a.c_str()) == GetColorValue(b.c_str());
    case QZ_VT_FONT: {
        Qz_FontInfo x, y;
        x.SetStr(a.c_str());
        y.SetStr(b.c_str());
        return std::wstring(x.GetStr()) == std::wstring(y.GetStr());
    }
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
        Qz_WStrList list;
        list.Parse(row.enumText, L",", 0, 0, 0, 0, 1);
        for (int i = 0; i < list.Count(); ++i) {
            std::wstring c = list.GetItemNN(i).GetString();
            c = c.substr(0, c.find(L':'));
            EXPECT_TRUE(!c.empty() && iswalpha(c[0])) << "choice text";
            if (Lower(c) != Lower(def)) return c;
        }
        return def;
    }
    default: return L"some text";
    }
}

// "Name(a,b)" with identifier parameters; answers the parameter count or -1.
int ParseUsage(const std::wstring& usage, const std::wstring& name)
{
    if (usage.rfind(name + L"(", 0) != 0 || usage.back() != L')') return -1;
    std::wstring inner = usage.substr(name.size() + 1, usage.size() - name.size() - 2);
    if (inner.empty()) return 0;
    int count = 0;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(L',', start);
        std::wstring p = inner.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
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
        for (const std::wstring& spelt : {name, Lower(name), Upper(name)}) EXPECT_EQ(obj.FindObjPropInfo(spelt.c_str()), row);
        EXPECT_EQ(row->n72, -1);
        EXPECT_EQ(row->n76 | row->n80 | row->n96, 0);
        EXPECT_TRUE(row->category >= 0 && row->category <= 5);
        ASSERT_NE(row->get, nullptr);
        Qz_Variant v;
        if (!row->set) {
            EXPECT_EQ(obj.SetProperty(name.c_str(), nullptr, Qz_Variant(L"1")), (int)QZ_ERR_READONLY);
            EXPECT_EQ(obj.GetProperty(name.c_str(), nullptr, v), 0);
            continue;
        }
        for (const std::wstring& value : {std::wstring(row->defText), OtherValue(*row)}) {
            int rc = obj.SetProperty(name.c_str(), nullptr, Qz_Variant(value.c_str()));
            EXPECT_TRUE(rc == 0 || rc == (int)QZ_PROP_UNCHANGED) << "set " << std::string(value.begin(), value.end()) << " rc " << std::hex << rc;
            ASSERT_EQ(obj.GetProperty(name.c_str(), nullptr, v), 0);
            std::wstring got = v.ToString().GetString();
            EXPECT_TRUE(SameText(row->type, got, value)) << std::string(got.begin(), got.end());
        }
    }
    for (int i = 0; i < obj.GetObjMethodMapCount(); ++i) {
        const _EXPR_OBJMETHOD_INFO& m = obj.GetObjMethodMap()[i];
        EXPECT_EQ(obj.FindObjMethodInfo(Lower(m.name).c_str()), &m);
        EXPECT_EQ(ParseUsage(m.usage, m.name), m.argc) << std::wstring(m.usage).size();
        EXPECT_EQ(m.n68, -1);
    }
    for (int i = 0; i < obj.GetObjEventMapCount(); ++i) {
        const _EXPR_OBJEVENT_INFO& e = obj.GetObjEventMap()[i];
        EXPECT_EQ(obj.FindObjEventInfo(Upper(e.name).c_str()), &e);
        EXPECT_GE(ParseUsage(e.usage, e.name), 1);
        EXPECT_EQ(std::wstring(e.usage).find(std::wstring(e.name) + L"(obj"), 0u);
        EXPECT_TRUE(e.type == 1 || e.type == 5);
        std::wstring en = e.name;
        EXPECT_EQ(e.n72, en == L"OnChanging" || en == L"OnChanged" ? 2 : 0);
    }
}

void FillRows(Qz_Dataset* d)
{
    d->AddColumn(L"A", QZ_COL_STRING, 10);
    for (int i = 0; i < 20; ++i) d->AppendRow();
}
}  // namespace

TEST(Tables, EveryClassOfTheLayer)
{
    Qz_Component component;
    CheckTables(component, "Qz_Component");
    Qz_Form form;
    CheckTables(form, "Qz_Form");
    Qz_MainForm mainForm;
    CheckTables(mainForm, "Qz_MainForm");
    Qz_ExprDataset eds;
    FillRows(eds.GetDataset());
    CheckTables(eds, "Qz_ExprDataset");
    Qz_DatasetComp ds;
    FillRows(ds.GetDataset());
    CheckTables(ds, "Qz_DatasetComp");
    EXPECT_EQ(ds.GetObjMethodMapCount(), 16);
    EXPECT_EQ(ds.GetObjEventMapCount(), 3);
    EXPECT_EQ(component.GetObjPropMapCount(), 25);
}

TEST(Tables, EveryTestComponentClass)
{
    TestButton b;
    CheckTables(b, "qzButton");
    TestStatic s;
    CheckTables(s, "qzStatic");
    TestEdit e;
    CheckTables(e, "qzEdit");
    TestShape sh;
    CheckTables(sh, "qzShape");
    TestDiv d;
    CheckTables(d, "qzDiv");
    TestTabPage p;
    CheckTables(p, "QzTabPage");
    TestTab t;
    CheckTables(t, "qzTab");
    // A name only the form knows is not found for a class without it.
    EXPECT_EQ(b.FindObjPropInfo(L"Title"), nullptr);
    EXPECT_NE(Qz_Form().FindObjPropInfo(L"Title"), nullptr);
}

TEST(Tables, RefusedValuesLeaveTheProperty)
{
    TestButton b;
    Qz_Variant v;
    struct Case {
        const wchar_t* name;
        const wchar_t* bad;
        const wchar_t* kept;
    } cases[] = {
        {L"Left", L"ten", L"0"},          {L"Visible", L"maybe", L"TRUE"}, {L"Border", L"Wavy", L"Flat"},
        {L"Font", L"Arial,big", L"Default,-1"}, {L"Color", L"nocolour", L"-1"}, {L"Align", L"Middle", L"Center"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.SetProperty(c.name, nullptr, Qz_Variant(c.bad)), (int)QZ_ERR_INDEX) << c.name;
        b.GetProperty(c.name, nullptr, v);
        EXPECT_EQ(std::wstring(v.ToString()), c.kept) << c.name;
    }
    // A script expression stands for a colour and is kept as written.
    EXPECT_EQ(b.SetProperty(L"BKColor", nullptr, Qz_Variant(L"expr:gColor")), 0);
    b.GetProperty(L"BKColor", nullptr, v);
    EXPECT_EQ(std::wstring(v.ToString()), L"expr:gColor");
}
