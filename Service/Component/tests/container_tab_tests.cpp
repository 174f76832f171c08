// The multi-line tab in a host window: contents, properties before and
// after creation, page operations, button sizes and index bookkeeping
// (read back through TCM_* queries), the spin button on a real up-down
// control and the frame-object exports.
#include "container_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <VqTestSupport.h>

using ctest::FreeTab;
using ctest::HostForm;
using ctest::ItemTexts;
using ctest::MakeTab;
using ctest::RecordingTab;

namespace {
const wchar_t kThree[] =
    L"<MultiLineTab Id='Tab0'><Contents><TabPage Id='A' Text='Alpha'/><TabPage Id='B' Text='Beta'>"
    L"<Static Id='s1'/></TabPage><Other Id='skip'/><TabPage ID='C' TEXT='Gamma'/></Contents></MultiLineTab>";
int CurSel(HWND h) { return (int)SendMessageW(h, TCM_GETCURSEL, 0, 0); }
std::wstring Text(Qz_ExprObject& o, const wchar_t* name)
{
    Qz_Variant v;
    o.GetProperty(name, nullptr, v);
    return v.ToString().GetString();
}
int Call(Qz_ExprObject& o, const wchar_t* name, std::initializer_list<Qz_Variant> args, Qz_Variant& r)
{
    Qz_VariantList list;
    for (const Qz_Variant& a : args) list.Add(a);
    return o.CallMethod(name, &list, r);
}
}  // namespace

TEST(MultiLineTab, ContentsXmlBuildsPagesAndButtons)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    ASSERT_NE(tab, nullptr);
    HWND h = tab->GetHandle();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(ItemTexts(h), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"}));
    EXPECT_EQ(Text(*tab, L"TabCount"), L"3");
    EXPECT_EQ(CurSel(h), 0);
    // Every page window lives in the tab window; only the current one shows.
    for (int i = 0; i < 3; ++i) {
        HWND p = tab->GetPageAt(i)->GetHandle();
        ASSERT_TRUE(IsWindow(p));
        EXPECT_EQ(GetParent(p), h);
        EXPECT_EQ(IsWindowVisible(p) != 0, i == 0) << i;
    }
    // Written back: a Contents element with the pages in order.
    Qz_WString text;
    ASSERT_EQ(tab->GetContents(text), 0);
    std::wstring t = text.GetString();
    size_t a = t.find(L"Id=\"A\""), b = t.find(L"Id=\"B\""), c = t.find(L"Id=\"C\"");
    EXPECT_EQ(t.find(L"<Contents>"), 0u) << std::string(t.begin(), t.end());
    EXPECT_TRUE(a < b && b < c);
    EXPECT_EQ(t.find(L"skip"), std::wstring::npos);
    vqtest::PumpFor(100);
    vqtest::CaptureWindowPng(form.Top(), L"tests\\containers_contents.png");
    FreeTab(tab);
}

TEST(MultiLineTab, DesignWithoutContentsGivesOnePageTab1)
{
    HostForm form(300, 200);
    RecordingTab* tab = MakeTab(form, L"<MultiLineTab Id='T'/>", RECT{0, 0, 280, 180}, 1);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(ItemTexts(tab->GetHandle()), (std::vector<std::wstring>{L"tab1"}));
    EXPECT_EQ(tab->GetPageAt(0)->GetID(), Qz_WString(L"tab1"));
    Qz_NamedStrList verbs;
    tab->GetCommandList(verbs);
    EXPECT_EQ(verbs.Count(), 1);
    EXPECT_EQ(tab->SetCommand(7), -2);
    FreeTab(tab);
    RecordingTab* run = MakeTab(form, L"<MultiLineTab Id='T'/>", RECT{0, 0, 280, 180}, 0);
    EXPECT_EQ(Text(*run, L"TabCount"), L"0");
    FreeTab(run);
}

TEST(MultiLineTab, TabIndexBeforeAndAfterCreation)
{
    HostForm form(420, 260);
    RecordingTab pre;
    pre.InitObject(&form, L"qzMultiLineTab");
    EXPECT_EQ(pre.SetProperty(L"TabIndex", nullptr, Qz_Variant(L"2")), 0);
    EXPECT_EQ(Text(pre, L"TabIndex"), L"2");
    Qz_NamedStrList cache;
    RecordingTab fresh;
    fresh.OnReqCache(cache);
    EXPECT_EQ(cache.Count(), 0) << "a fresh tab adds nothing";
    pre.SetRect(RECT{10, 10, 400, 240});
    Qz_XmlDOM doc;
    doc.LoadXML(kThree);
    Qz_DOMElement* e = doc.GetRootList().GetItem(0);
    ASSERT_EQ(pre.CreateComponent(L"Tab0", nullptr, e, 1000, 0), 0);
    HWND h = pre.GetHandle();
    EXPECT_EQ(CurSel(h), 2) << "the stored index is shown once the pages are built";
    EXPECT_EQ(Text(pre, L"TabIndex"), L"2");
    // Out of range: refused, reported (system-log mode), the selection kept.
    form.reports.clear();
    EXPECT_EQ(pre.SetProperty(L"TabIndex", nullptr, Qz_Variant(L"3")), (int)QZ_ERR_INDEX);
    EXPECT_EQ(CurSel(h), 2);
    ASSERT_EQ(form.reports.size(), 1u);
    EXPECT_EQ(form.reports[0][0], (UINT)QZ_ERR_INDEX);
    form.logMode = 0;
    EXPECT_EQ(pre.SetProperty(L"TabIndex", nullptr, Qz_Variant(L"9")), (int)QZ_ERR_INDEX);
    EXPECT_EQ(form.reports.size(), 1u) << "reported only in system-log mode";
    // -1 clears the selection and is stored.
    EXPECT_EQ(pre.SetProperty(L"TabIndex", nullptr, Qz_Variant(L"-1")), 0);
    EXPECT_EQ(CurSel(h), -1);
    EXPECT_EQ(Text(pre, L"TabIndex"), L"-1");
    // DesignIndex outside design is refused; while not redrawing it is stored.
    EXPECT_EQ(pre.set_DesignIndex(nullptr, Qz_Variant(1)), (int)QZ_ERR_INDEX);
    pre.Redraw(0);
    EXPECT_EQ(pre.set_DesignIndex(nullptr, Qz_Variant(1)), 0);
    EXPECT_EQ(pre.GetStoredIndex(), 1);
    pre.DestroyComponent();
}

TEST(MultiLineTab, PropertyTextsAndStyles)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    HWND h = tab->GetHandle();
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        int code;
    } borders[] = {{L"sunkenedge", nullptr, 5}, {L"Raised", nullptr, 2}, {L"whatever", nullptr, 4}};
    for (const Case& c : borders) {
        tab->SetProperty(L"TabButtonBorder", nullptr, Qz_Variant(c.name));
        EXPECT_EQ(tab->GetButtonBorder(), c.code) << std::wstring(c.name).size();
    }
    tab->SetProperty(L"TabButtonLocation", nullptr, Qz_Variant(L"BOTTOM"));
    EXPECT_EQ(tab->GetLocation(), QZ_TABLOC_BOTTOM);
    EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & TCS_BOTTOM);
    tab->SetProperty(L"TabButtonLocation", nullptr, Qz_Variant(L"left"));
    LONG s = GetWindowLongW(h, GWL_STYLE);
    EXPECT_TRUE((s & TCS_VERTICAL) && !(s & TCS_RIGHT)) << "Left clears the bit Bottom shares with Right";
    tab->SetProperty(L"TabButtonLocation", nullptr, Qz_Variant(L"Nowhere"));
    EXPECT_EQ(tab->GetLocation(), QZ_TABLOC_TOP);
    for (const wchar_t* t : {L"TRUE", L"tRuE", L"1"}) {
        tab->SetProperty(L"PreLoad", nullptr, Qz_Variant(t));
        EXPECT_EQ(tab->GetPreLoad(), 1);
        tab->SetProperty(L"PreLoad", nullptr, Qz_Variant(L"yes"));
        EXPECT_EQ(tab->GetPreLoad(), 0);
    }
    tab->SetProperty(L"PreLoad", nullptr, Qz_Variant(L"true"));
    tab->SetProperty(L"MultiLine", nullptr, Qz_Variant(L"FALSE"));
    EXPECT_FALSE(GetWindowLongW(h, GWL_STYLE) & TCS_MULTILINE);
    EXPECT_EQ(tab->SetProperty(L"SelectFont", nullptr, Qz_Variant(L"Arial,x")), -1);
    Qz_NamedStrList cache;
    tab->OnReqCache(cache);
    std::vector<std::wstring> names;
    for (int i = 0; i < cache.Count(); ++i) names.push_back(cache.GetItem(i)->name.GetString());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"PreLoad", L"TabButtonBorder", L"TabButtonLocation", L"MultiLine"}));
    FreeTab(tab);
}

TEST(MultiLineTab, PageOperationsThroughScriptMethods)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, L"<MultiLineTab Id='Tab0'/>", RECT{10, 10, 400, 240});
    HWND h = tab->GetHandle();
    Qz_Variant r;
    // InsertTab with only an Id appends and selects it on an empty tab.
    ASSERT_EQ(Call(*tab, L"InsertTab", {Qz_Variant(L"A"), Qz_Variant(-1), Qz_Variant(L""), Qz_Variant(L"A")}, r), 0);
    EXPECT_EQ(r.ToInteger(), 0);
    EXPECT_EQ(CurSel(h), 0);
    Call(*tab, L"InsertTab", {Qz_Variant(L"B"), Qz_Variant(-1), Qz_Variant(L""), Qz_Variant(L"B")}, r);
    Call(*tab, L"InsertTab", {Qz_Variant(L"C"), Qz_Variant(-1), Qz_Variant(L""), Qz_Variant(L"C")}, r);
    EXPECT_EQ(r.ToInteger(), 2);
    // A duplicate Id: value -1, code 0, reported in system-log mode.
    form.reports.clear();
    EXPECT_EQ(Call(*tab, L"InsertTab", {Qz_Variant(L"b")}, r), 0);
    EXPECT_EQ(r.ToInteger(), -1);
    ASSERT_EQ(form.reports.size(), 1u);
    EXPECT_EQ(form.reports[0][0], (UINT)QZ_ERR_DUPLICATE_PAGE);
    // MoveTab(0, 2) with B current gives B, C, A with B current.
    tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(L"1"));
    ASSERT_EQ(Call(*tab, L"MoveTab", {Qz_Variant(0), Qz_Variant(2)}, r), 0);
    EXPECT_EQ(r.ToInteger(), 1);
    EXPECT_EQ(ItemTexts(h), (std::vector<std::wstring>{L"B", L"C", L"A"}));
    EXPECT_EQ(tab->GetPageAt(0)->GetID(), Qz_WString(L"B"));
    EXPECT_EQ(CurSel(h), 0);
    EXPECT_EQ(Call(*tab, L"MoveTab", {Qz_Variant(0), Qz_Variant(2), Qz_Variant(1)}, r), (int)QZ_ERR_ARGCOUNT);
    // GetItem outside the pages leaves the value empty; inside gives the page.
    Qz_Variant item;
    EXPECT_EQ(Call(*tab, L"GetItem", {Qz_Variant(9)}, item), 0);
    EXPECT_TRUE(item.IsEmpty());
    Call(*tab, L"GetItem", {Qz_Variant(1)}, item);
    EXPECT_EQ(item.GetObjectPtr(), (void*)tab->GetPageAt(1));
    // DeleteTab outside changes nothing; deleting the current last page
    // selects the new last page.
    EXPECT_EQ(Call(*tab, L"DeleteTab", {Qz_Variant(5)}, r), 0);
    EXPECT_EQ(r.ToInteger(), 0);
    tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(L"2"));
    Call(*tab, L"DeleteTab", {Qz_Variant(2)}, r);
    EXPECT_EQ(r.ToInteger(), 1);
    EXPECT_EQ(ItemTexts(h), (std::vector<std::wstring>{L"B", L"C"}));
    EXPECT_EQ(CurSel(h), 1);
    // GetIndex: the button under a client point.
    RECT ir;
    SendMessageW(h, TCM_GETITEMRECT, 1, (LPARAM)&ir);
    Call(*tab, L"GetIndex", {Qz_Variant((int)(ir.left + 3)), Qz_Variant((int)(ir.top + 3))}, r);
    EXPECT_EQ(r.ToInteger(), 1);
    Call(*tab, L"GetIndex", {Qz_Variant(395), Qz_Variant(225)}, r);
    EXPECT_EQ(r.ToInteger(), -1);
    FreeTab(tab);
}

TEST(MultiLineTab, MakePageIdAndContentsThatIsNotXml)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form,
                                L"<X Id='T'><Contents><TabPage Id='MultiLineTab4'/><TabPage Id='multilinetab3'/>"
                                L"</Contents></X>",
                                RECT{10, 10, 400, 240});
    EXPECT_EQ(tab->MakePageId(), Qz_WString(L"MultiLineTab5"));
    EXPECT_EQ(tab->AddNewPage(), 0);
    EXPECT_EQ(ItemTexts(tab->GetHandle()).back(), L"MultiLineTab5");
    form.reports.clear();
    EXPECT_EQ(tab->SetContents(L"this is <not xml"), (int)QZ_ERR_CONTENTS);
    EXPECT_EQ(Text(*tab, L"TabCount"), L"0");
    EXPECT_EQ(SendMessageW(tab->GetHandle(), TCM_GETITEMCOUNT, 0, 0), 0);
    ASSERT_EQ(form.reports.size(), 1u);
    EXPECT_EQ(form.reports[0], (std::vector<UINT>{QZ_ERR_NOT_XML, QZ_ERR_CONTENTS}));
    // The property write builds pages on a created tab and keeps the selection rule.
    EXPECT_EQ(tab->SetProperty(L"Contents", nullptr, Qz_Variant(L"<Any><TabPage Id='p'/><TabPage Id='q'/></Any>")), 0);
    EXPECT_EQ(Text(*tab, L"TabCount"), L"2");
    FreeTab(tab);
}

TEST(MultiLineTab, ItemSizesFollowTheirFormulas)
{
    HostForm form(420, 260);
    // Bottom, four buttons in one row, stretched over a 400-pixel client.
    RecordingTab* tab = MakeTab(form,
                                L"<T Id='T' TabButtonLocation='Bottom' FixedImage='FALSE'><Contents>"
                                L"<TabPage Id='a' Text='a'/><TabPage Id='b' Text='b'/><TabPage Id='c' Text='c'/>"
                                L"<TabPage Id='d' Text='d'/></Contents></T>",
                                RECT{0, 0, 400, 200});
    ASSERT_NE(tab, nullptr);
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    ASSERT_EQ(w->GetRowCount(), 1);
    // The stretched width is the minimum width (TCM_SETMINTABWIDTH answers
    // the one in force); the item width itself counts only for fixed-width
    // buttons.
    w->UpdateItemSizes();
    EXPECT_EQ(w->SetMinTabWidth(-1), (400 - 11) / 4);
    FreeTab(tab);
    tab = MakeTab(form,
                  L"<T Id='T' FixedImage='FALSE'><Contents><TabPage Id='a' Text='a'/><TabPage Id='b' Text='b'/>"
                  L"<TabPage Id='c' Text='c'/><TabPage Id='d' Text='d'/></Contents></T>",
                  RECT{0, 0, 400, 200});
    w = tab->GetTabWnd();
    w->UpdateItemSizes();
    EXPECT_EQ(w->SetMinTabWidth(-1), (400 - 4 * GetSystemMetrics(SM_CXEDGE) - 11) / 4) << "Top counts the edges";
    // A client narrower than 21 pixels keeps the item size (only the
    // minimum of 10 for buttons without images is set).
    w->SetItemSizeWH(33, 27);
    SetWindowPos(w->m_hWnd, nullptr, 0, 0, 20, 200, SWP_NOMOVE | SWP_NOZORDER);
    w->UpdateItemSizes();
    EXPECT_EQ(w->SetMinTabWidth(-1), 10);
    FreeTab(tab);
    // No images and no texts: Top with FixedImage on sets (0, 0).
    tab = MakeTab(form, L"<T Id='T'><Contents><TabPage Id='a'/></Contents></T>", RECT{0, 0, 400, 200});
    w = tab->GetTabWnd();
    w->SetMinTabWidth(40);
    w->RecalcItemExtents();
    w->UpdateItemSizes();
    EXPECT_EQ(w->SetMinTabWidth(-1), 10);
    FreeTab(tab);
}

TEST(MultiLineTab, InsertAndDeleteKeepTheIndexes)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    HWND h = w->m_hWnd;
    // Deleting the selected item 2 of three: the control selects 1, current 1.
    w->SelectPage(2);
    w->DeleteTabItem(2);
    EXPECT_EQ(CurSel(h), 1);
    EXPECT_EQ(w->currentIndex, 1);
    FreeTab(tab);
    tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    w = tab->GetTabWnd();
    h = w->m_hWnd;
    // Deleting the selected item 1 of three: the control selects 0 ((1 + 1) mod 2), current stays 1.
    w->SelectPage(1);
    w->DeleteTabItem(1);
    EXPECT_EQ(CurSel(h), 0);
    EXPECT_EQ(w->currentIndex, 1);
    EXPECT_EQ(w->itemImageIds.size(), 2u);
    // Inserting at 0 while current is 0 moves current to 1; the new page's
    // window is hidden.
    w->SelectPage(0);
    QzMultiLineTabPage extra(tab);
    EXPECT_EQ(w->InsertTabItem(&extra, L"New", L"", 0, 0), 1);
    EXPECT_EQ(w->currentIndex, 1);
    EXPECT_EQ(ctest::ItemText(h, 0), L"New");
    EXPECT_EQ(w->IsTabItemEnabled(9), 0);
    w->DeleteTabItem(0);
    FreeTab(tab);
}

TEST(MultiLineTab, ImageWidthsAreAQuarterOfTheStrip)
{
    HostForm form(420, 260);
    COLORREF cells[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    form.images.Add(Qz_ImageItem(L"strip130", L"strip.bmp", ctest::StripBmp(32, 20, cells)));
    RecordingTab* tab = MakeTab(form, L"<T Id='T'><Contents><TabPage Id='a' ImageID='strip130'/></Contents></T>",
                                RECT{10, 10, 400, 240});
    ASSERT_NE(tab, nullptr);
    tab->GetTabWnd()->RecalcItemExtents();
    EXPECT_EQ(tab->maxImageWidth, 32);
    EXPECT_EQ(tab->maxImageHeight, 20);
    FreeTab(tab);
}

// --- the spin button on a real up-down control ---------------------------------------------

namespace {
class SpinHost : public CWnd {};
}  // namespace

TEST(SpinButton, StateMachineOnARealUpDownControl)
{
    SpinHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Spin host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(20, 20, 220, 140), nullptr, 0));
    HWND ud = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 60, host.m_hWnd,
                              (HMENU)7, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(IsWindow(ud));
    CLBSpinButtonCtrl spin;
    spin.vertical = 1;
    // The tab window's way: range (count - 1, 0).
    SendMessageW(ud, UDM_SETRANGE32, 2, 0);
    ASSERT_TRUE(spin.SubclassWindow(ud));
    EXPECT_EQ(spin.rangeMin, 0);
    EXPECT_EQ(spin.rangeMax, 2);
    EXPECT_EQ(spin.reversedRange, 1);
    // An ascending range clears the flag; the position's end is found.
    SendMessageW(ud, UDM_SETRANGE32, 0, 5);
    SendMessageW(ud, UDM_SETPOS32, 0, 0);
    spin.UpdateState();
    EXPECT_EQ(spin.reversedRange, 0);
    EXPECT_EQ(spin.limitState, 1);
    EXPECT_EQ(spin.GetDisabledArrow(), 1);
    // A click on the arrow that keeps the position (already at 0, the arrow
    // that lowers it) is refused: the control stays where it is.
    RECT rc;
    GetClientRect(ud, &rc);
    POINT lower = {rc.right / 2, rc.bottom - 4};  // the down arrow of a vertical control lowers
    vqtest::PostMouse(ud, WM_LBUTTONDOWN, lower, MK_LBUTTON);
    vqtest::PostMouse(ud, WM_LBUTTONUP, lower);
    vqtest::PumpFor(150);
    EXPECT_EQ((int)SendMessageW(ud, UDM_GETPOS32, 0, 0), 0);
    // Deltas inside the range are allowed and leave no end state.
    NMUPDOWN nm = {};
    nm.hdr.hwndFrom = ud;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = 0;
    nm.iDelta = 2;
    EXPECT_EQ(spin.OnDeltaPos(&nm), 0);
    EXPECT_EQ(spin.position, 2);
    EXPECT_EQ(spin.limitState, 0);
    EXPECT_EQ(spin.pressed, 1);
    nm.iPos = 2;
    nm.iDelta = 9;
    EXPECT_EQ(spin.OnDeltaPos(&nm), 0);
    EXPECT_EQ(spin.position, 5);
    EXPECT_EQ(spin.limitState, 2);
    EXPECT_EQ(spin.pressed, 0);
    EXPECT_EQ(spin.OnDeltaPos(&nm), 1) << "already at the end";
    // A real click that moves: the up arrow raises the position by one.
    SendMessageW(ud, UDM_SETPOS32, 0, 3);
    spin.UpdateState();
    POINT upper = {rc.right / 2, 4};
    vqtest::PostMouse(ud, WM_LBUTTONDOWN, upper, MK_LBUTTON);
    vqtest::PostMouse(ud, WM_LBUTTONUP, upper);
    vqtest::PumpFor(150);
    EXPECT_EQ((int)SendMessageW(ud, UDM_GETPOS32, 0, 0), 4);
    EXPECT_EQ(spin.position, 4);
    // One value: the position counts as at the start; with the flag still
    // set from construction the second arrow is disabled.
    CLBSpinButtonCtrl one;
    one.vertical = 1;
    HWND ud2 = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 60, 10, 20, 40, host.m_hWnd, (HMENU)8,
                               GetModuleHandleW(nullptr), nullptr);
    SendMessageW(ud2, UDM_SETRANGE32, 0, 0);
    one.SubclassWindow(ud2);
    EXPECT_EQ(one.limitState, 1);
    EXPECT_EQ(one.GetDisabledArrow(), 2);
    vqtest::PumpFor(50);
    vqtest::CaptureWindowPng(host.m_hWnd, L"tests\\containers_spin.png");
    one.UnsubclassWindow();
    spin.UnsubclassWindow();
    host.DestroyWindow();
}

// --- the frame-object interface -------------------------------------------------------------

TEST(FrameObject, TheProgramAnswersThroughGetProcAddress)
{
    HMODULE self = GetModuleHandleW(nullptr);
    auto create = (QzCreateFrameObjectFn)GetProcAddress(self, "CreateFrameObject");
    auto release = (QzFreeFrameObjectFn)GetProcAddress(self, "FreeFrameObject");
    auto version = (QzGetFrameObjectVersionFn)GetProcAddress(self, "GetFrameObjectVersion");
    ASSERT_TRUE(create && release && version);
    EXPECT_EQ(version(), 1000);
    void* a = create(L"platformcomponent");
    void* b = create(L"PlatformComponent");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    Qz_Object* obj = static_cast<Qz_Object*>(a);
    EXPECT_TRUE(obj->IsComponentObject());
    EXPECT_NE(dynamic_cast<Qz_MultiLineTab*>(obj), nullptr);
    for (const wchar_t* bad : {L"PLATFORMCOMPONENT ", L"", L"ContentsEditor"}) EXPECT_EQ(create(bad), nullptr);
    EXPECT_EQ(create(nullptr), nullptr);
    release(nullptr);
    release(a);
    release(b);
}

TEST(FrameObject, AFormMakesTheTabThroughTheProgramsExports)
{
    HostForm form(300, 200);
    Qz_XmlDOM doc;
    doc.LoadXML(L"<MultiLineTab Id='M' Left='5' Top='5' Width='280' Height='180'><Contents>"
                L"<TabPage Id='one' Text='One'/></Contents></MultiLineTab>");
    int rc = form.CreateComponent(L"MultiLineTab", L"M", L"qzMultiLineTab", L"QzMultiLineTabu.dll", L"", nullptr,
                                  doc.GetRootList().GetItem(0), 0);
    ASSERT_EQ(rc, 0);
    Qz_ComponentWrapper* w = form.FindComponent(L"M");
    ASSERT_NE(w, nullptr);
    Qz_MultiLineTab* tab = dynamic_cast<Qz_MultiLineTab*>(w->GetComponent());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(ItemTexts(tab->GetHandle()), (std::vector<std::wstring>{L"One"}));
    // Written back into the form and read again, the tab keeps its page.
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"Form");
    tab->SaveXML(&holder, L"MultiLineTab");
    Qz_WString saved;
    holder.GetChildList()->Save(saved, 0, 1);
    EXPECT_NE(std::wstring(saved.GetString()).find(L"<Contents><TabPage Id=\"one\" Text=\"One\""), std::wstring::npos)
        << std::string(saved.GetString(), saved.GetString() + saved.GetLength());
    form.Clear();
}

TEST(FrameObject, AFormWithANestedTabRoundTrips)
{
    HostForm form(420, 320);
    const std::wstring tabXml =
        L"<MultiLineTab Id=\"M\" Left=\"8\" Top=\"8\" Width=\"300\" Height=\"200\" TabIndex=\"1\">"
        L"<Contents><TabPage Id=\"p1\" Text=\"One\"><Unknown Id=\"u1\" Left=\"4\"/></TabPage>"
        L"<TabPage Id=\"p2\" Text=\"Two\" ImageEdgeWidth=\"2\"/></Contents></MultiLineTab>";
    Qz_WString cache;
    ASSERT_EQ(form.LoadFormText((L"<Form Id=\"F1\">" + tabXml + L"</Form>").c_str(), cache), 0);
    Qz_ComponentWrapper* w = form.FindComponent(L"M");
    ASSERT_NE(w, nullptr);
    Qz_MultiLineTab* tab = dynamic_cast<Qz_MultiLineTab*>(w->GetComponent());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(SendMessageW(tab->GetHandle(), TCM_GETCURSEL, 0, 0), 1);
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"holder");
    form.SaveXML(&holder, L"Form");
    Qz_WString saved;
    holder.GetChildList()->Save(saved, 0, 1);
    std::wstring text = saved.GetString();
    size_t at = text.find(L"<MultiLineTab");
    ASSERT_NE(at, std::wstring::npos) << std::string(text.begin(), text.end());
    std::wstring again = text.substr(at, text.find(L"</MultiLineTab>") + 15 - at);
    // The page with no children is written with an end tag of its own.
    std::wstring expected = tabXml;
    expected.replace(expected.find(L"ImageEdgeWidth=\"2\"/>"), 20, L"ImageEdgeWidth=\"2\"></TabPage>");
    EXPECT_EQ(again, expected) << std::string(again.begin(), again.end());
    form.Clear();
}
