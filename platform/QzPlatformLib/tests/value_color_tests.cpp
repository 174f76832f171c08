// Colour texts and the extended colour value: the reading table, the
// writer as its inverse, and resolving through the project's user colours.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <qz/QzPlatform.h>
#include <qz/QzValue.h>

namespace {
// A project global with user colours 0..3 defined.
class FakeGlobal : public Qz_PlatformGlobal {
 public:
  // Colour n gets red 10 * n with fixed green 0x14 and blue 0x1E: n = 2 gives "#14141E", which is
  // RGB(20, 20, 30). Numbers from 4 up stay undefined, and the resolving test relies on that.
  FakeGlobal() {
    for (int n = 0; n < 4; ++n) {
      wchar_t text[16];
      swprintf(text, 16, L"#%02X141E", 10 * n);
      SetUserColor(n, text);
    }
  }
};
}  // namespace

// Each case goes from text to value, to the written text, and back to the value. The text may
// change on the way, the value may not: "cyan" is written as "aqua" but both read as 0x00FFFF00.
TEST(Color, ReadingTable)
{
    // Plain values hold red in the lowest byte, so 255 is red and "#FF8C00" is stored as
    // 0x00008CFF. A top byte of 0x80 marks a system colour and 0x40 a user colour, with the number
    // below it: 2147483663 is 0x8000000F, system colour 15. 0xFFFFFFFF stands for no colour and is
    // also the answer to unreadable text.
    struct Case {
        const wchar_t* text;
        DWORD value;
        const wchar_t* written;
    } cases[] = {
        {L"", 0xFFFFFFFF, L"-1"},
        {L" -1 ", 0xFFFFFFFF, L"-1"},
        {L"DEFAULT", 0xFFFFFFFF, L"-1"},
        {L"#FF8C00", RGB(0xFF, 0x8C, 0x00), L"darkorange"},
        {L"#ff8001", RGB(0xFF, 0x80, 0x01), L"#FF8001"},
        {L"#F", 0xFFFFFFFF, L"-1"},
        {L"#FF80001", 0xFFFFFFFF, L"-1"},
        {L"#GG0000", 0xFFFFFFFF, L"-1"},
        {L"255", 0x000000FF, L"red"},
        {L"+65280", 0x0000FF00, L"lime"},
        {L"2147483663", 0x8000000F, L"BTNFACE"},
        {L"12x", 0xFFFFFFFF, L"-1"},
        {L"btnface", 0x8000000F, L"BTNFACE"},
        {L"3DFACE", 0x8000000F, L"BTNFACE"},
        {L"Desktop", 0x80000001, L"BACKGROUND"},
        {L"3dhilight", 0x80000014, L"BTNHIGHLIGHT"},
        {L"menubar", 0x8000001E, L"MENUBAR"},
        {L"3DDKSHADOW", 0x80000015, L"3DDKSHADOW"},
        {L"User Color 3", 0x40000003, L"User Color 3"},
        {L"user color 63", 0x4000003F, L"User Color 63"},
        {L"user12", 0x4000000C, L"User Color 12"},
        {L"User Color 64", 0xFFFFFFFF, L"-1"},
        {L"Red", 0x000000FF, L"red"},
        {L"gray", 0x00808080, L"gray"},
        {L"grey", 0xFFFFFFFF, L"-1"},
        {L"DarkSlateGray", 0x004F4F2F, L"darkslategray"},
        {L"cyan", 0x00FFFF00, L"aqua"},
        {L"darkseagreen", 0x008BBC8F, L"darkseagreen"},
        {L"darkviolet", 0x00D30D94, L"darkviolet"},
        {L"fuchia", 0x00FF00FF, L"fuchia"},
        {L"Fuchsia", 0x00FF00FF, L"fuchia"},
        {L"magenta", 0x00FF00FF, L"fuchia"},
        {L"cornflowerblue", 0x00ED9564, L"cornflower"},
        {L"-1x", 0xFFFFFFFF, L"-1"},
        {L"expr:a", 0xFFFFFFFF, L"-1"},
        {L"}{#garbage", 0xFFFFFFFF, L"-1"},
        {L"notacolour", 0xFFFFFFFF, L"-1"},
        {L"expr:color", 0xFFFFFFFF, L"-1"},
    };
    for (const Case& c : cases) {
        DWORD v = GetColorValue(c.text);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(std::wstring(GetRGBColorValue(v)), c.written) << c.text;
        EXPECT_EQ(GetColorValue(GetRGBColorValue(v)), v) << c.text;
    }
}

// Walks the library's own name tables, so a row added there is tested without a new case, but the
// expected totals below must be changed with it.
TEST(Color, WriterIsTheInverseForEveryTableRow)
{
    int rows = 0;
    DWORD rgb = 0;
    std::map<DWORD, std::wstring> firstName;
    for (const wchar_t* name; (name = QzGetWebColor(rows, &rgb)) != nullptr; ++rows) {
        EXPECT_EQ(GetColorValue(name), rgb) << name;
        EXPECT_EQ(GetColorValue(GetRGBColorValue(rgb)), rgb) << name;
        // emplace keeps an existing entry, so among names sharing a colour the first row wins, and
        // that is the name the writer must choose. It has to run before the next check reads the
        // map.
        firstName.emplace(rgb, name);
        EXPECT_EQ(std::wstring(GetRGBColorValue(rgb)), firstName[rgb]) << name;
    }
    EXPECT_EQ(rows, 142);
    int system = 0;
    for (int n = 0; n <= 31; ++n) {
        const wchar_t* name = QzGetSysColorName(n);
        // Numbers without a name are skipped; 30 of the 32 have one, leaving 25 and 31, which are
        // tested as plain numbers below.
        if (!name) continue;
        ++system;
        EXPECT_EQ(GetColorValue(name), 0x80000000u + n) << name;
        EXPECT_EQ(std::wstring(GetRGBColorValue(0x80000000u + n)), name);
    }
    EXPECT_EQ(system, 30);
    // User colours run from 0 to 63; 64 is already outside and is among the nameless values below.
    for (DWORD n = 0; n < 64; ++n) EXPECT_EQ(GetColorValue(GetRGBColorValue(0x40000000 + n)), 0x40000000 + n);
    // Values no name stands for are written as their number.
    for (DWORD v : {0x80000019u, 0x8000001Fu, 0x40000040u, 0x01000000u})
        EXPECT_EQ(GetColorValue(GetRGBColorValue(v)), v) << std::hex << v;
}

TEST(Color, ResolvingToRgb)
{
    FakeGlobal global;
    EXPECT_EQ(GetRGBColor(0xFFFFFFFF, &global), 0xFFFFFFFFu);
    EXPECT_EQ(GetRGBColor(0x80000000 + COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    // The top byte sends the lookup to the project's table, where entry 2 is "#14141E".
    EXPECT_EQ(GetRGBColor(0x40000002, &global), RGB(20, 20, 30));
    EXPECT_EQ(GetRGBColor(0x40000002), 0xFFFFFFFFu);         // no global object
    EXPECT_EQ(GetRGBColor(0x40000009, &global), 0xFFFFFFFFu);  // not defined by the project
    // 0x102 has the low byte 2, so it resolves to the same colour as entry 2.
    EXPECT_EQ(GetRGBColor(0x40000102, &global), RGB(20, 20, 30));  // the low byte names it
    // For a top byte that marks no kind, the byte is dropped and the lower three are the colour.
    EXPECT_EQ(GetRGBColor(0x01123456), 0x00123456u);
    // With 1 as second argument the text is resolved straight to RGB, instead of giving the marked
    // value 0x40000001.
    EXPECT_EQ(GetColorValue(L"User Color 1", 1, &global), RGB(10, 20, 30));
    EXPECT_EQ(GetColorValue(L"BTNFACE", 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetColorValue(L"#010203", 1), RGB(1, 2, 3));
    EXPECT_EQ(GetColorValue(L"nothing", 1, &global), 0xFFFFFFFFu);
    // A global object without user colours gives the same answer as having no global object.
    Qz_PlatformGlobal none;
    EXPECT_EQ(GetRGBColor(0x40000000, &none), 0xFFFFFFFFu);
}
