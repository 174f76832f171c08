// The glyphs the system draws itself: caption buttons of a top-level window
// and a menu's check mark and submenu arrow. They come from the symbol font
// of the prefix; without it they show as plain letters ("r" for close, "a"
// for the check mark, "8" for the arrow). The probes below look at the shapes
// on the screen, not at font names.
#include <gtest/gtest.h>
#include "VqTestSupport.h"
#include <string>

using namespace vqtest;

namespace {

const int kShowGrid = 201;
const int kAlignLeft = 202;

// The dark pixels of an image region as a mask, with their bounding box.
struct Mask {
    int width = 0, height = 0;
    std::vector<bool> on;
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive box; empty when right < left
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[(size_t)y * width + x]; }
    int Count() const
    {
        int n = 0;
        for (bool b : on) n += b;
        return n;
    }
};

int Luma(unsigned rgb)
{
    return (int)(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
}

Mask DarkPixels(const ScreenImage& img, const RECT& part, int threshold = 80)
{
    Mask m;
    m.width = part.right - part.left;
    m.height = part.bottom - part.top;
    m.on.assign((size_t)m.width * m.height, false);
    m.left = m.width;
    m.top = m.height;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            if (Luma(img.At(part.left + x, part.top + y)) >= threshold)
                continue;
            m.on[(size_t)y * m.width + x] = true;
            m.left = std::min(m.left, x);
            m.right = std::max(m.right, x);
            m.top = std::min(m.top, y);
            m.bottom = std::max(m.bottom, y);
        }
    return m;
}

// Share of the glyph's pixels whose mirror image across the box's vertical
// middle is set too.
double MirrorOverlap(const Mask& m)
{
    int on = 0, both = 0;
    for (int y = m.top; y <= m.bottom; ++y)
        for (int x = m.left; x <= m.right; ++x) {
            if (!m.At(x, y)) continue;
            ++on;
            both += m.At(m.left + m.right - x, y);
        }
    return on ? (double)both / on : 0;
}

// Mean column of the set pixels in one row of the mask.
double RowCentre(const Mask& m, int y)
{
    int n = 0;
    long sum = 0;
    for (int x = m.left; x <= m.right; ++x)
        if (m.At(x, y)) { ++n; sum += x; }
    return n ? (double)sum / n : -1;
}

int ColumnHeight(const Mask& m, int x)
{
    int n = 0;
    for (int y = m.top; y <= m.bottom; ++y)
        n += m.At(x, y);
    return n;
}

std::wstring ShotPath(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir + name;
}

class GlyphWindow {
public:
    GlyphWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = L"VqGlyphTestWnd";
        RegisterClassW(&wc);
        menu_ = CreateMenu();
        file_ = CreatePopupMenu();
        align_ = CreatePopupMenu();
        AppendMenuW(align_, MF_STRING, kAlignLeft, L"&Left");
        AppendMenuW(file_, MF_STRING | MF_CHECKED, kShowGrid, L"Show &Grid");
        AppendMenuW(file_, MF_POPUP, (UINT_PTR)align_, L"&Align");
        AppendMenuW(menu_, MF_POPUP, (UINT_PTR)file_, L"&File");
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"Glyph test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                100, 100, 420, 260, nullptr, menu_, wc.hInstance, nullptr);
        PumpFor(300);
    }
    ~GlyphWindow() { DestroyWindow(hwnd_); }
    HWND Hwnd() const { return hwnd_; }
    HMENU File() const { return file_; }

private:
    HWND hwnd_ = nullptr;
    HMENU menu_ = nullptr, file_ = nullptr, align_ = nullptr;
};

} // namespace

TEST(SystemGlyphs, CloseButtonIsACrossNotALetter)
{
    GlyphWindow w;
    ASSERT_TRUE(w.Hwnd());
    CaptureWindowPng(w.Hwnd(), ShotPath(L"system_glyphs_caption.png"));
    RECT wr;
    GetWindowRect(w.Hwnd(), &wr);
    int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);
    int size = GetSystemMetrics(SM_CYCAPTION);
    // The right-most square of the caption holds the close button: its face
    // is the button colour, its glyph what is clearly darker inside it.
    RECT strip = {wr.right - frameX - size, wr.top + frameY, wr.right - frameX, wr.top + frameY + size};
    ScreenImage img = GrabScreen(strip);
    ASSERT_GT(img.width, 0);
    unsigned face = GetSysColor(COLOR_BTNFACE);
    face = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    // Rows wholly of the face colour belong to the window frame below.
    auto wholeRow = [&](int y) {
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y) != face) return false;
        return true;
    };
    RECT button = {img.width, img.height, -1, -1};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width && !wholeRow(y); ++x)
            if (img.At(x, y) == face) {
                button.left = std::min<LONG>(button.left, x);
                button.top = std::min<LONG>(button.top, y);
                button.right = std::max<LONG>(button.right, x);
                button.bottom = std::max<LONG>(button.bottom, y);
            }
    ASSERT_GT(button.right - button.left, 6) << "no button face in the caption's corner";
    RECT inner = {button.left + 1, button.top + 1, button.right, button.bottom};
    Mask glyph = DarkPixels(img, inner, Luma(face) - 100);
    ASSERT_GE(glyph.Count(), 6) << "no glyph drawn in the close button";
    int gw = glyph.right - glyph.left + 1, gh = glyph.bottom - glyph.top + 1;
    // A cross is as wide as it is high and its own mirror image; "r" is neither.
    EXPECT_NEAR(gw, gh, 2) << "glyph box " << gw << "x" << gh;
    EXPECT_GT(MirrorOverlap(glyph), 0.85);
    // Both diagonals reach the corners of the box.
    EXPECT_TRUE(glyph.At(glyph.left, glyph.top) || glyph.At(glyph.left + 1, glyph.top));
    EXPECT_TRUE(glyph.At(glyph.right, glyph.top) || glyph.At(glyph.right - 1, glyph.top));
    EXPECT_TRUE(glyph.At(glyph.left, glyph.bottom) || glyph.At(glyph.left + 1, glyph.bottom));
    EXPECT_TRUE(glyph.At(glyph.right, glyph.bottom) || glyph.At(glyph.right - 1, glyph.bottom));
}

TEST(SystemGlyphs, MenuCheckMarkAndSubmenuArrowAreGlyphs)
{
    GlyphWindow w;
    ASSERT_TRUE(w.Hwnd());
    SetForegroundWindow(w.Hwnd());
    RECT check = {}, arrow = {};
    bool grabbed = false;
    ScreenImage checkImg, arrowImg;
    // The popup runs its own modal loop: look at it from inside, then close it.
    CallLater(400, [&] {
        HWND popup = FindWindowBy({L"#32768", L"", -1, nullptr, true});
        RECT item0 = {}, item1 = {};
        if (popup && GetMenuItemRect(nullptr, w.File(), 0, &item0) && GetMenuItemRect(nullptr, w.File(), 1, &item1)) {
            int box = GetSystemMetrics(SM_CXMENUCHECK);
            check = {item0.left, item0.top, item0.left + box + 4, item0.bottom};
            arrow = {item1.right - box - 4, item1.top, item1.right, item1.bottom};
            checkImg = GrabScreen(check);
            arrowImg = GrabScreen(arrow);
            CaptureWindowPng(popup, ShotPath(L"system_glyphs_menu.png"));
            grabbed = true;
        }
        EndMenu();
    });
    CallLater(5000, [] { EndMenu(); });  // a fallback: never stay in the menu
    POINT at = ClientToScreenPt(w.Hwnd(), {10, 10});
    TrackPopupMenuEx(w.File(), TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, w.Hwnd(), nullptr);
    ASSERT_TRUE(grabbed) << "the popup menu or its item rectangles were not found";

    // The check mark: its lowest point left of the middle, its top end at the right.
    Mask tick = DarkPixels(checkImg, {0, 0, checkImg.width, checkImg.height});
    ASSERT_GE(tick.Count(), 5) << "no check mark drawn";
    double middle = (tick.left + tick.right) / 2.0;
    EXPECT_LT(RowCentre(tick, tick.bottom), middle) << "lowest row not left of the middle";
    EXPECT_GT(RowCentre(tick, tick.top), middle) << "top row not right of the middle";

    // The arrow: a triangle pointing right, its columns shrinking towards the tip.
    Mask tri = DarkPixels(arrowImg, {0, 0, arrowImg.width, arrowImg.height});
    ASSERT_GE(tri.Count(), 5) << "no submenu arrow drawn";
    EXPECT_GE(ColumnHeight(tri, tri.left), 5);
    for (int x = tri.left + 1; x <= tri.right; ++x)
        EXPECT_LE(ColumnHeight(tri, x), ColumnHeight(tri, x - 1)) << "column " << x;
}

namespace {
// The pixels of text drawn black on white in the font, on a bitmap of its
// own.
std::vector<unsigned> DrawnPixels(const LOGFONTW& lf, const wchar_t* text)
{
    const int w = 96, h = 40;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 2, 2, text, (int)wcslen(text));
    GdiFlush();
    std::vector<unsigned> px((const unsigned*)bits, (const unsigned*)bits + w * h);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
    return px;
}

size_t DarkCount(const std::vector<unsigned>& px)
{
    size_t n = 0;
    for (unsigned p : px) n += Luma(p) < 128;
    return n;
}

// A top-level window with a caption.
HWND CaptionWindow(const wchar_t* caption, int y)
{
    HWND w = CreateWindowExW(0, L"STATIC", caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, y, 360, 120, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(w);
    return w;
}
} // namespace

// Korean in the system's own faces: a Korean caption, and the caption,
// menu and message fonts and the dialogs' "MS Shell Dlg", draw Hangul
// through their font links. Two different syllables drawn the same (both as
// the box of a missing character, or as nothing) mean no Hangul face.
TEST(SystemGlyphs, TheSystemFacesDrawHangul)
{
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    LOGFONTW shellDlg = ncm.lfMessageFont;
    wcscpy(shellDlg.lfFaceName, L"MS Shell Dlg");
    LOGFONTW shellDlg2 = shellDlg;
    wcscpy(shellDlg2.lfFaceName, L"MS Shell Dlg 2");
    const struct {
        const char* what;
        LOGFONTW font;
    } fonts[] = {{"caption", ncm.lfCaptionFont}, {"small caption", ncm.lfSmCaptionFont}, {"menu", ncm.lfMenuFont},
                 {"message box", ncm.lfMessageFont}, {"MS Shell Dlg", shellDlg}, {"MS Shell Dlg 2", shellDlg2}};
    for (const auto& f : fonts) {
        std::vector<unsigned> ga = DrawnPixels(f.font, L"가가"), na = DrawnPixels(f.font, L"나나");
        EXPECT_GT(DarkCount(ga), 20u) << f.what << ": nothing drawn";
        EXPECT_NE(ga, na) << f.what << " (" << (int)f.font.lfFaceName[0] << "...) draws two syllables alike";
    }

    // The real caption of a window, the system drawing it: the same window
    // with the one text, then the other.
    HWND w = CaptionWindow(L"가가가가 창", 40);
    ASSERT_TRUE(w);
    auto caption = [w]() {
        PumpFor(300);
        RECT wr;
        GetWindowRect(w, &wr);
        int frameY = GetSystemMetrics(SM_CYFRAME), size = GetSystemMetrics(SM_CYCAPTION);
        RECT strip = {wr.left + 24, wr.top + frameY, wr.left + 200, wr.top + frameY + size};
        return GrabScreen(strip);
    };
    ScreenImage ga = caption();
    CaptureWindowPng(w, ShotPath(L"system_glyphs_korean_caption.png"));
    SetWindowTextW(w, L"나나나나 창");
    ScreenImage na = caption();
    ASSERT_GT(ga.width, 0);
    ASSERT_EQ(ga.pixels.size(), na.pixels.size());
    EXPECT_NE(ga.pixels, na.pixels) << "the caption draws two different syllables alike";
    DestroyWindow(w);
}
