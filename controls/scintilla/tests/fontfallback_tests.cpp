// The font fallback by code page: the decision with seeded code-page answers,
// and once with the system's own (MLang, the MIME database, an installed
// Korean font) inside a real editor window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "FakeCodePages.h"
#include "FontFallback.h"
#include "SciTestWindow.h"

namespace {

const wchar_t kHangul[] = L"\uD55C\uAE00";
const char kHangulFont[] = "NanumGothicCoding";

HFONT MakeFont(const wchar_t* face, int height = -16, int weight = FW_NORMAL, bool italic = false,
               bool strikeOut = false) {
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

class FontFallback : public ::testing::Test {
protected:
    void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
    void TearDown() override { DeleteDC(dc_); }

    bool Choose(HFONT style, const std::wstring& text, LOGFONTW& lf) {
        return vqsci::ChooseFallbackFont(dc_, style, text.c_str(), static_cast<int>(text.size()), lf);
    }

    HDC dc_ = nullptr;
    scitest::FakeCodePages pages_;
};

} // namespace

TEST_F(FontFallback, CodePagesMapToCharacterSets)
{
    const int table[][2] = {
        {874, THAI_CHARSET}, {932, SHIFTJIS_CHARSET}, {936, GB2312_CHARSET}, {949, HANGUL_CHARSET},
        {950, CHINESEBIG5_CHARSET}, {1250, EASTEUROPE_CHARSET}, {1251, RUSSIAN_CHARSET},
        {1252, ANSI_CHARSET}, {1253, GREEK_CHARSET}, {1254, TURKISH_CHARSET}, {1255, HEBREW_CHARSET},
        {1256, ARABIC_CHARSET}, {1257, BALTIC_CHARSET}, {1361, JOHAB_CHARSET}, {65001, DEFAULT_CHARSET},
        {437, DEFAULT_CHARSET}, {-1, DEFAULT_CHARSET},
    };
    for (const auto& row : table)
        EXPECT_EQ(vqsci::CharSetOfCodePage(row[0]), row[1]) << row[0];
}

TEST_F(FontFallback, FontScriptsComeFromTheFontFamily)
{
    HFONT latin = MakeFont(L"DejaVu Sans Mono");
    HFONT korean = MakeFont(L"NanumGothicCoding");
    EXPECT_FALSE(vqsci::FontHasCodePageScript(dc_, latin, 949));
    EXPECT_TRUE(vqsci::FontHasCodePageScript(dc_, latin, 1252));
    EXPECT_TRUE(vqsci::FontHasCodePageScript(dc_, korean, 949));
    // Each family keeps its own answers.
    EXPECT_FALSE(vqsci::FontHasCodePageScript(dc_, latin, 949));
    EXPECT_FALSE(vqsci::FontHasCodePageScript(dc_, nullptr, 1252));
    DeleteObject(latin);
    DeleteObject(korean);
}

TEST_F(FontFallback, DecidesOncePerRunFromItsFirstCharacterAboveLatin1)
{
    HFONT latinStyle = MakeFont(L"DejaVu Sans Mono", -17);
    LOGFONTW lf;
    // ASCII and Latin-1 runs never ask.
    EXPECT_FALSE(Choose(latinStyle, L"plain text \u00E9\u00FF", lf));
    EXPECT_TRUE(pages_.asked.empty());

    // Korean text gets the code page's fixed-width font, at the style's height.
    ASSERT_TRUE(Choose(latinStyle, kHangul, lf));
    EXPECT_STREQ(lf.lfFaceName, L"NanumGothicCoding");
    EXPECT_EQ(lf.lfCharSet, HANGUL_CHARSET);
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    ASSERT_EQ(pages_.asked.size(), 1u);
    EXPECT_EQ(pages_.asked[0], kHangul[0]);

    // Latin letters before one syllable: the syllable decides for the run.
    pages_.asked.clear();
    ASSERT_TRUE(Choose(latinStyle, L"abc def \uD55C xyz", lf));
    EXPECT_EQ(pages_.asked, std::vector<wchar_t>{L'\uD55C'});

    // Only the first character above U+00FF decides.
    EXPECT_FALSE(Choose(latinStyle, L"\u4E00\uD55C", lf));   // undetermined code page
    EXPECT_FALSE(Choose(latinStyle, L"\u3042\uD55C", lf));   // 932 has no fixed-width font here
    EXPECT_EQ(pages_.fontAsked.back(), 932);
    DeleteObject(latinStyle);
}

TEST_F(FontFallback, StyleFontStaysWhenItServesOrNothingIsRegistered)
{
    LOGFONTW lf;
    HFONT consolas = MakeFont(L"Consolas");
    HFONT consolasLower = MakeFont(L"consolas");
    EXPECT_FALSE(Choose(consolas, kHangul, lf));
    EXPECT_FALSE(Choose(consolasLower, kHangul, lf));
    HFONT korean = MakeFont(L"NanumGothicCoding");
    EXPECT_FALSE(Choose(korean, kHangul, lf));
    HFONT latinStyle = MakeFont(L"DejaVu Sans Mono");
    pages_.hangulFont.clear();
    EXPECT_FALSE(Choose(latinStyle, kHangul, lf));
    EXPECT_EQ(pages_.fontAsked.back(), 949);
    for (HFONT f : {consolas, consolasLower, korean, latinStyle})
        DeleteObject(f);
}

TEST_F(FontFallback, FallbackTakesTheStyleFontsAttributes)
{
    const struct {
        int weight;
        bool italic;
        bool strikeOut;
        int expectedWeight;
    } cases[] = {
        {FW_NORMAL, false, false, FW_NORMAL},
        {FW_BOLD, true, false, FW_BOLD},
        {FW_SEMIBOLD, false, true, FW_BOLD},
        {FW_HEAVY, true, true, FW_BOLD},
        {FW_MEDIUM, false, false, FW_NORMAL},
    };
    for (const auto& c : cases) {
        HFONT style = MakeFont(L"DejaVu Sans Mono", -20, c.weight, c.italic, c.strikeOut);
        LOGFONTW lf;
        ASSERT_TRUE(Choose(style, kHangul, lf)) << c.weight;
        EXPECT_EQ(lf.lfWeight, c.expectedWeight) << c.weight;
        EXPECT_EQ(lf.lfItalic != 0, c.italic) << c.weight;
        EXPECT_EQ(lf.lfStrikeOut != 0, c.strikeOut) << c.weight;
        EXPECT_EQ(lf.lfHeight, -20);
        DeleteObject(style);
    }
    // An unreadable style font gives the height 12.
    HFONT gone = MakeFont(L"DejaVu Sans Mono");
    DeleteObject(gone);
    LOGFONTW lf;
    ASSERT_TRUE(Choose(gone, kHangul, lf));
    EXPECT_EQ(lf.lfHeight, -12);
}

TEST_F(FontFallback, ScopeSelectsTheFallbackAndRestoresTheStyleFont)
{
    HFONT latinStyle = MakeFont(L"DejaVu Sans Mono");
    HGDIOBJ original = SelectObject(dc_, latinStyle);
    {
        vqsci::FallbackFontScope scope(dc_, latinStyle, kHangul, 2);
        EXPECT_TRUE(scope.Active());
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, face);
        EXPECT_STREQ(face, L"NanumGothicCoding");
    }
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), latinStyle);
    {
        vqsci::FallbackFontScope scope(dc_, latinStyle, L"abc", 3);
        EXPECT_FALSE(scope.Active());
    }
    SelectObject(dc_, original);
    DeleteObject(latinStyle);
}

TEST_F(FontFallback, FallbackFontsAreMadeOncePerDescriptionUntilReleased)
{
    HFONT small = MakeFont(L"DejaVu Sans Mono", -16);
    HFONT large = MakeFont(L"DejaVu Sans Mono", -24);
    HGDIOBJ original = SelectObject(dc_, small);
    const auto fallbackOf = [this](HFONT style) {
        vqsci::FallbackFontScope scope(dc_, style, kHangul, 2);
        return scope.Active() ? static_cast<HFONT>(GetCurrentObject(dc_, OBJ_FONT)) : nullptr;
    };
    HFONT first = fallbackOf(small);
    ASSERT_NE(first, nullptr);
    // The same description gets the same font, which outlives the scope.
    EXPECT_EQ(fallbackOf(small), first);
    EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), small);
    // Another height is another font.
    HFONT bigger = fallbackOf(large);
    ASSERT_NE(bigger, nullptr);
    EXPECT_NE(bigger, first);
    LOGFONTW lf = {};
    ASSERT_NE(GetObjectW(bigger, sizeof(lf), &lf), 0);
    EXPECT_EQ(lf.lfHeight, -24);
    // Released with the component's resources: the kept fonts are deleted.
    vqsci::ReleaseFallbackFonts();
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(GetObjectType(bigger), 0u);
    EXPECT_NE(fallbackOf(small), nullptr);
    SelectObject(dc_, original);
    vqsci::ReleaseFallbackFonts();
    DeleteObject(small);
    DeleteObject(large);
}

TEST(FontFallbackDrawing, KoreanRunsAreDrawnWithTheFallbackFont)
{
    // Two editors alike but for the fixed-width font registered for 949.
    const auto paint = [](const std::string& text, bool withFont) {
        scitest::FakeCodePages pages;
        if (!withFont)
            pages.hangulFont.clear();
        scitest::SciWindow w;
        w.SendText(SCI_STYLESETFONT, STYLE_DEFAULT, "DejaVu Sans Mono");
        w.Send(SCI_STYLESETSIZE, STYLE_DEFAULT, 16);
        w.Send(SCI_STYLECLEARALL);
        w.SetText(text);
        return w.Capture();
    };
    // The Hangul ends the text, so only its own glyphs can differ.
    const std::string korean = u8"ab \uD55C\uAE00\uD55C\uAE00";
    EXPECT_TRUE(paint(korean, true) != paint(korean, false));
    // Text without Hangul paints the same in both.
    EXPECT_TRUE(paint("ab cd", true) == paint("ab cd", false));
}

// The system's answers: MLang through COM, the MIME database under
// HKEY_CLASSES_ROOT and a Korean font installed on the machine.
TEST(FontFallbackSystem, KoreanTextInALatinStyleUsesTheRegisteredFont)
{
    ASSERT_EQ(vqsci::SetCodePageSource(nullptr), nullptr);
    // Without COM there is no answer, so no fallback.
    int withoutCom = 0;
    std::thread([&] { withoutCom = vqsci::CodePageOfChar(L'\uD55C'); }).join();
    EXPECT_EQ(withoutCom, -1);

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    EXPECT_EQ(vqsci::CodePageOfChar(L'\uD55C'), 949);
    EXPECT_EQ(vqsci::CodePageOfChar(L'\uD55C'), 949);   // kept answer
    EXPECT_EQ(vqsci::CodePageOfChar(L'\u3042'), 932);
    const char* face = vqsci::FixedWidthFontOfCodePage(949);
    ASSERT_NE(face, nullptr);
    const std::string registered = face;
    EXPECT_FALSE(registered.empty());
    EXPECT_EQ(vqsci::FixedWidthFontOfCodePage(123456), nullptr);

    // In an editor whose style font has no Hangul, the Korean run is measured
    // with the registered font: the font that GDI realises for that face and
    // the Hangul character set, which has the glyphs.
    scitest::SciWindow w;
    w.SendText(SCI_STYLESETFONT, STYLE_DEFAULT, "DejaVu Sans Mono");
    w.Send(SCI_STYLESETSIZE, STYLE_DEFAULT, 12);
    w.Send(SCI_STYLECLEARALL);
    const std::string korean = u8"\uD55C\uAE00\uD55C\uAE00";
    w.SetText(korean);
    const int measured = static_cast<int>(w.Send(SCI_POINTXFROMPOSITION, 0, korean.size()) -
                                          w.Send(SCI_POINTXFROMPOSITION, 0, 0));

    HDC dc = GetDC(w.Editor());
    LOGFONTW lf = {};
    HFONT style = MakeFont(L"DejaVu Sans Mono", -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72));
    ASSERT_TRUE(vqsci::ChooseFallbackFont(dc, style, L"\uD55C", 1, lf));
    EXPECT_EQ(lf.lfCharSet, HANGUL_CHARSET);
    wchar_t wideFace[LF_FACESIZE] = {};
    MultiByteToWideChar(CP_UTF8, 0, registered.c_str(), -1, wideFace, LF_FACESIZE);
    EXPECT_STREQ(lf.lfFaceName, wideFace);
    HFONT fallback = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, fallback);
    WORD glyphs[2] = {};
    GetGlyphIndicesW(dc, L"\uD55C\uAE00", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    EXPECT_NE(glyphs[0], 0xFFFF);
    EXPECT_NE(glyphs[1], 0xFFFF);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, L"\uD55C\uAE00\uD55C\uAE00", 4, &extent);
    // The style font alone gives other widths.
    SelectObject(dc, style);
    SIZE styleExtent = {};
    GetTextExtentPoint32W(dc, L"\uD55C\uAE00\uD55C\uAE00", 4, &styleExtent);
    EXPECT_NE(styleExtent.cx, extent.cx);
    SelectObject(dc, old);
    DeleteObject(fallback);
    DeleteObject(style);
    ReleaseDC(w.Editor(), dc);
    EXPECT_EQ(measured, extent.cx);
    CoUninitialize();
}
