// Input of the multi-line tab window, driven by messages: page selection
// with its events, the mouse, keys, hot tracking and showing.
#include "container_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <VqTestSupport.h>

using ctest::FreeTab;
using ctest::HostForm;
using ctest::MakeTab;
using ctest::RecordingTab;

namespace {
// Three pages without images, so the valid indexes run from 0 to 2 and 3 is the first one outside.
// The tests below count on both.
const wchar_t kThree[] =
    L"<MultiLineTab Id='Tab0'><Contents><TabPage Id='A' Text='Alpha'/><TabPage Id='B' Text='Beta'/>"
    L"<TabPage Id='C' Text='Gamma'/></Contents></MultiLineTab>";
int CurSel(HWND h) { return (int)SendMessageW(h, TCM_GETCURSEL, 0, 0); }
// The control gives the rectangle in its own client coordinates, so the centre can go straight
// into the lParam of a mouse message for the same window.
POINT ItemCentre(HWND h, int i)
{
    RECT r;
    SendMessageW(h, TCM_GETITEMRECT, i, (LPARAM)&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// Writes the calling thread's key table, where the high bit 0x80 means down. A message that is
// built by hand doesn't change this table, so a modifier has to be set here. The state outlasts
// the test unless it is released again.
void SetKey(int vk, bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}
}  // namespace

// Each case starts on page 0 and asks for page 2. A handler refuses with rc 0 and an integer 0, or
// with a failing rc; a text "0" lets the change through, so the type of the answer counts as well
// as its value.
TEST(TabInput, OnChangingRefusesOnlyWithAnIntegerZeroOrAFailure)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    HWND h = w->m_hWnd;
    struct Case {
        int rc;
        Qz_Variant value;
        bool refused;
    } cases[] = {
        {0, Qz_Variant(0), true},       // the script answered false
        {-1, Qz_Variant(), true},       // the handler failed
        {0, Qz_Variant(L"0"), false},   // a text is no refusal, whatever it says
        {0, Qz_Variant(1), false},
        {1, Qz_Variant(), false},       // no handler
    };
    for (const Case& c : cases) {
        // Works as a reset only because the previous case erased its answer at the end of the
        // loop; a refusal left in place would also apply to this selection.
        w->SelectPage(0);
        tab->fired.clear();
        tab->answers[QZ_EV_ONCHANGING] = {c.rc, c.value};
        // The result is 1 even when the handler refuses: it doesn't tell whether the page changed.
        // That is why the control's selection and the pending index are both read afterwards.
        EXPECT_EQ(w->SelectPage(2), 1);
        EXPECT_EQ(CurSel(h), c.refused ? 0 : 2);
        EXPECT_EQ(w->GetCurrentIndex(), c.refused ? 0 : 2);
        EXPECT_EQ(tab->Count(QZ_EV_ONCHANGED), c.refused ? 0 : 1);
        EXPECT_EQ(IsWindowVisible(tab->GetPageAt(0)->GetHandle()) != 0, c.refused);
        tab->answers.erase(QZ_EV_ONCHANGING);
    }
    // The arguments: old and new index.
    w->SelectPage(0);
    tab->fired.clear();
    w->SelectPage(1);
    ASSERT_EQ(tab->fired.size(), 2u);
    // Going from 0 to 1 must record exactly two events, and the first carries the old index before
    // the new one.
    EXPECT_EQ(tab->fired[0].args, (std::vector<std::wstring>{L"0", L"1"}));
    EXPECT_EQ(tab->fired[1].id, QZ_EV_ONCHANGED);
    // Selecting the page that is both current and pending fires OnChanging only.
    tab->fired.clear();
    w->SelectPage(1);
    EXPECT_EQ(tab->Ids(), (std::vector<int>{QZ_EV_ONCHANGING}));
    // Outside the buttons: refused without events.
    EXPECT_EQ(w->SelectPage(3), 0);
    FreeTab(tab);
}

TEST(TabInput, ALeftClickFiresOnClickBeforeTheSelectionEvents)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    HWND h = tab->GetHandle();
    POINT p = ItemCentre(h, 1);
    // Drops whatever creation recorded, because fired[0] is read below from the unfiltered list.
    tab->fired.clear();
    // Posted messages are handled only while the loop is pumped, so the test waits for OnChanged,
    // for 3000 ms at the longest.
    vqtest::PostMouse(h, WM_LBUTTONDOWN, p, MK_LBUTTON);
    vqtest::PostMouse(h, WM_LBUTTONUP, p);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return tab->Count(QZ_EV_ONCHANGED) > 0; }, 3000));
    std::vector<int> ids;
    // Other events may be recorded during a click. The filter drops them but keeps the order of
    // the three that matter.
    for (int id : tab->Ids())
        if (id == QZ_EV_ONCLICK || id == QZ_EV_ONCHANGING || id == QZ_EV_ONCHANGED) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{QZ_EV_ONCLICK, QZ_EV_ONCHANGING, QZ_EV_ONCHANGED}));
    EXPECT_EQ(tab->fired[0].args[0], L"0");
    EXPECT_EQ(CurSel(h), 1);
    // A refused change puts the control back on the old button.
    tab->answers[QZ_EV_ONCHANGING] = {0, Qz_Variant(0)};
    p = ItemCentre(h, 2);
    vqtest::PostMouse(h, WM_LBUTTONDOWN, p, MK_LBUTTON);
    vqtest::PostMouse(h, WM_LBUTTONUP, p);
    // A refused change has no final event to wait for, so the loop runs for a fixed time before
    // the selection is checked.
    vqtest::PumpFor(200);
    EXPECT_EQ(CurSel(h), 1);
    FreeTab(tab);
}

TEST(TabInput, CtrlTabWrapsAndNeedsChildWindows)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    w->SelectPage(2);
    MSG msg = {w->m_hWnd, WM_KEYDOWN, VK_TAB, 0};
    // The MSG names only the Tab key; Ctrl has to come from the key table. It stays down through
    // both tabs, so the FALSE from the empty one is due to its missing pages and not to a released
    // Ctrl.
    SetKey(VK_CONTROL, true);
    EXPECT_TRUE(w->PreTranslateMessage(&msg));
    EXPECT_EQ(CurSel(w->m_hWnd), 0) << "Ctrl+Tab on the last page selects the first";
    EXPECT_TRUE(w->PreTranslateMessage(&msg));
    EXPECT_EQ(CurSel(w->m_hWnd), 1);
    RecordingTab* empty = MakeTab(form, L"<T Id='E'/>", RECT{10, 10, 200, 100});
    MSG other = {empty->GetHandle(), WM_KEYDOWN, VK_TAB, 0};
    EXPECT_FALSE(empty->GetTabWnd()->PreTranslateMessage(&other)) << "no child window: left to the control";
    SetKey(VK_CONTROL, false);
    FreeTab(empty);
    FreeTab(tab);
}

TEST(TabInput, F10IsSwallowedAndOtherSystemKeysPass)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    // The counter is compared with this starting value, so keys passed earlier don't matter.
    int passed = w->sysKeysPassed;
    SendMessageW(w->m_hWnd, WM_SYSKEYDOWN, VK_F10, 0);
    // The KF_ flags describe the high word of lParam, hence the shift by 16. The first F10 comes
    // without Alt, this one with it, and neither may raise the counter.
    SendMessageW(w->m_hWnd, WM_SYSKEYDOWN, VK_F10, (LPARAM)(KF_ALTDOWN << 16));
    EXPECT_EQ(w->sysKeysPassed, passed);
    EXPECT_EQ(tab->Count(QZ_EV_ONKEYDOWN), 2) << "the default key handler still hears F10";
    SendMessageW(w->m_hWnd, WM_SYSKEYDOWN, VK_F4, (LPARAM)(KF_ALTDOWN << 16));
    EXPECT_EQ(w->sysKeysPassed, passed + 1);
    // A key handler that takes the key keeps it from the control.
    tab->answers[QZ_EV_ONKEYDOWN] = {0, Qz_Variant(1)};
    // The answer is rc 0 with an integer 1, which marks the key as taken. The counter therefore
    // stays at passed + 1 from the first F4.
    SendMessageW(w->m_hWnd, WM_SYSKEYDOWN, VK_F4, (LPARAM)(KF_ALTDOWN << 16));
    EXPECT_EQ(w->sysKeysPassed, passed + 1);
    FreeTab(tab);
}

TEST(TabInput, HotTrackingOnlyWithMouseOverColor)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    HWND h = w->m_hWnd;
    POINT p = ItemCentre(h, 1);
    // Without a colour the move still fires OnMouseOver, but it sets neither the hot index nor the
    // timer.
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(w->hotIndex, -1);
    EXPECT_EQ(w->hotTimerActive, 0);
    EXPECT_EQ(tab->Count(QZ_EV_ONMOUSEOVER), 1);
    tab->SetProperty(L"MouseOverColor", nullptr, Qz_Variant(L"#FF0000"));
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(w->hotIndex, 1);
    EXPECT_EQ(w->hotTimerActive, 1);
    RECT client;
    GetClientRect(h, &client);
    // Three pixels inside the bottom right corner, away from the buttons, so the hot index has to
    // fall back to -1.
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 3, client.bottom - 3));
    EXPECT_EQ(w->hotIndex, -1) << "over no button";
    FreeTab(tab);
    // Given in the form, the colour turns hot tracking on once the buttons stand.
    tab = MakeTab(form,
                  L"<T Id='H' MouseOverColor='#00FF00'><Contents><TabPage Id='a' Text='a'/><TabPage Id='b' Text='b'/>"
                  L"</Contents></T>",
                  RECT{10, 10, 400, 240});
    p = ItemCentre(tab->GetHandle(), 1);
    SendMessageW(tab->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(tab->GetTabWnd()->hotIndex, 1);
    FreeTab(tab);
}

TEST(TabInput, ShowingActivatesAndHidingDeactivates)
{
    HostForm form(420, 260);
    RecordingTab* tab = MakeTab(form, kThree, RECT{10, 10, 400, 240});
    tab->fired.clear();
    // ShowWindow sends WM_SHOWWINDOW before it returns, so no pumping is needed. The tab must be
    // visible at this point, as hiding a hidden window sends nothing. Comparing the whole list
    // also proves that no other event is fired.
    ShowWindow(tab->GetHandle(), SW_HIDE);
    EXPECT_EQ(tab->Ids(), (std::vector<int>{QZ_EV_ONDEACTIVATE}));
    tab->fired.clear();
    ShowWindow(tab->GetHandle(), SW_SHOW);
    EXPECT_EQ(tab->Ids(), (std::vector<int>{QZ_EV_ONACTIVATE}));
    FreeTab(tab);
}
