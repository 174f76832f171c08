// Painting of the multi-line tab: every button location and border style
// in one picture, and pixel probes of the empty region, the image cell and
// the focus rectangle.
#include "container_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <VqTestSupport.h>

using ctest::FreeTab;
using ctest::HostForm;
using ctest::MakeTab;
using ctest::RecordingTab;

namespace {
// Treats the rectangle as two points and maps them from the client area of h to the screen, which
// the null target stands for. The caller's rectangle is a copy and stays as it was.
RECT ScreenRectOf(HWND h, RECT r)
{
    MapWindowPoints(h, nullptr, (POINT*)&r, 2);
    return r;
}
// A COLORREF keeps red in the low byte. This swaps red and blue to match the grabbed pixels:
// RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
unsigned Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
}  // namespace

TEST(TabPaint, EveryLocationAndBorderStyle)
{
    const wchar_t* locations[] = {L"Top", L"Left", L"Right", L"Bottom"};
    const wchar_t* styles[] = {L"None", L"Flat", L"Raised", L"Sunken", L"Default", L"SunkenEdge", L"RaisedEdge"};
    const int cw = 150, ch = 110;
    HostForm form(7 * cw + 10, 4 * ch + 10, L"Tab styles");
    std::vector<RecordingTab*> tabs;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col) {
            wchar_t xml[512];
            // The column picks the button border and the row shifts the page border against it, so
            // the two styles differ from the second row on. Row 3, column 5 gives SunkenEdge
            // buttons with styles[8 % 7], a Flat border. The first text is the style name cut to
            // four letters.
            swprintf(xml, 512,
                     L"<T Id='T%d%d' TabButtonLocation='%ls' TabButtonBorder='%ls' Border='%ls' FixedImage='FALSE'>"
                     L"<Contents><TabPage Id='a' Text='%.4ls'/><TabPage Id='b' Text='Two'/></Contents></T>",
                     row, col, locations[row], styles[col], styles[(col + row) % 7], styles[col]);
            // Each tab is 145 by 105 pixels in a cell of 150 by 110, which leaves a gap of 5
            // between neighbours.
            RecordingTab* t = MakeTab(form, xml, RECT{5 + col * cw, 5 + row * ch, col * cw + cw, row * ch + ch});
            ASSERT_NE(t, nullptr);
            tabs.push_back(t);
        }
    // The tabs were added row by row, so i / 7 is the row: tab 9 lies in row 1 and must be at the
    // Left.
    for (size_t i = 0; i < tabs.size(); ++i) EXPECT_EQ(tabs[i]->GetLocation(), QzTabLocationCode(locations[i / 7]));
    for (RecordingTab* t : tabs) {
        InvalidateRect(t->GetHandle(), nullptr, TRUE);
        UpdateWindow(t->GetHandle());
    }
    vqtest::PumpFor(200);
    EXPECT_TRUE(vqtest::CaptureWindowPng(form.Top(), L"tests\\containers_styles.png"));
    // Every painted tab clipped itself to its buttons and page: a region.
    for (RecordingTab* t : tabs) {
        // GetWindowRgn fills an existing region with a copy, so the test has to make one first and
        // delete it afterwards. ERROR would mean that the window has no region.
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(t->GetHandle(), r), ERROR);
        DeleteObject(r);
        FreeTab(t);
    }
}

TEST(TabPaint, NoButtonsGiveAnEmptyRegion)
{
    HostForm form(300, 200);
    RecordingTab* tab = MakeTab(form, L"<T Id='E' Border='Raised'/>", RECT{10, 10, 280, 180});
    ASSERT_NE(tab, nullptr);
    InvalidateRect(tab->GetHandle(), nullptr, TRUE);
    UpdateWindow(tab->GetHandle());
    // Starts as one pixel and not empty: if the call left it untouched, the box below would not be
    // empty and the test would fail.
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    int kind = GetWindowRgn(tab->GetHandle(), r);
    RECT box = {};
    GetRgnBox(r, &box);
    EXPECT_TRUE(kind == NULLREGION || IsRectEmpty(&box)) << kind;
    DeleteObject(r);
    // Nothing of the tab shows, not even the page border.
    vqtest::PumpFor(50);
    // In form coordinates and well inside the tab. The probe at (5, 5) is form point (25, 25),
    // where only the form's background may show.
    RECT inner = {20, 20, 60, 60};
    vqtest::ScreenImage img = vqtest::GrabScreen(ScreenRectOf(form.GetHandle(), inner));
    COLORREF formBk = form.GetRealBkColor();
    ASSERT_GT(img.width, 0);
    EXPECT_EQ(img.At(5, 5), Rgb(formBk));
    FreeTab(tab);
}

TEST(TabPaint, TheImageCellOfTheStateAndTheFocusRectangle)
{
    HostForm form(420, 260);
    COLORREF cells[4] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    // The form gets the strip before the tab is made, so the ImageID of a page can be found as
    // soon as the tab looks for it.
    form.images.Add(Qz_ImageItem(L"strip", L"strip.bmp", ctest::StripBmp(16, 16, cells)));
    RecordingTab* tab = MakeTab(form,
                                L"<T Id='T'><Contents><TabPage Id='a' Text='One' ImageID='strip'/>"
                                L"<TabPage Id='b' Text='Two' ImageID='strip'/><TabPage Id='c' Text='Plain'/>"
                                L"</Contents></T>",
                                RECT{10, 10, 400, 240});
    HWND h = tab->GetHandle();
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    vqtest::PumpFor(100);
    Qz_MultiLineTabWin32* w = tab->GetTabWnd();
    auto cellPixel = [&](int item) {
        RECT r;
        w->GetTabItemRect(item, r);
        vqtest::ScreenImage img = vqtest::GrabScreen(ScreenRectOf(h, r));
        return img.At(6, 6);  // inside the 16-pixel cell at the button's top-left
    };
    EXPECT_EQ(cellPixel(0), Rgb(cells[2])) << "the selected button shows the third cell";
    EXPECT_EQ(cellPixel(1), Rgb(cells[0])) << "a normal button shows the first";
    // The focus rectangle: only on a selected button without an image, and
    // only while the window has the focus.
    w->SelectPage(2);
    // Repaints at once and then pumps briefly, because the pixels are read from the screen and not
    // from the window.
    auto grab = [&]() {
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
        vqtest::PumpFor(50);
        RECT r;
        w->GetTabItemRect(2, r);
        return vqtest::GrabScreen(ScreenRectOf(h, r));
    };
    SetForegroundWindow(form.Top());
    SetFocus(h);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return GetFocus() == h; }, 2000));
    vqtest::ScreenImage focused = grab();
    vqtest::CaptureWindowPng(form.Top(), L"tests\\containers_focus.png");
    // Only the focus moves away; button 2 stays selected. The two pictures can then be compared
    // for the focus rectangle alone.
    SetFocus(form.Top());
    vqtest::ScreenImage plain = grab();
    ASSERT_EQ(focused.pixels.size(), plain.pixels.size());
    int differ = 0;
    // Each comparison adds 0 or 1, so this counts the differing pixels. The sizes were asserted
    // equal above, which keeps the index valid in both pictures.
    for (size_t i = 0; i < plain.pixels.size(); ++i) differ += focused.pixels[i] != plain.pixels[i];
    EXPECT_GT(differ, 10) << "the dotted focus rectangle";
    FreeTab(tab);
}
