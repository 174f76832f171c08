// The tables of every class of the layer and of the test classes (the
// checks are in table_checks.cpp).

#include "model_test_support.h"
#include "table_checks.h"

#include <gtest/gtest.h>
#include "testcomp/test_components.h"

using namespace qztest;

namespace {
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
