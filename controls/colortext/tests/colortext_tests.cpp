// Colour texts: the table, the readers and the writers.
#include <gtest/gtest.h>
#include "ColorText.h"

// Checks the table at the edges of each block and inside them, so a row added or lost without
// adjusting the layout constants shows up as a shifted name, key or value.
TEST(ColorText, TableLayout) {
  const ColorTextRow* t = ColorTextTable();
  EXPECT_STREQ(t[0].name, L"default");
  EXPECT_EQ(t[0].value, COLORTEXT_DEFAULT);
  EXPECT_STREQ(t[COLORTEXT_FIRST_USER + 12].name, L"User Color 12");
  EXPECT_EQ(t[COLORTEXT_FIRST_USER + 12].value, 0x4000000Cu);
  EXPECT_STREQ(t[COLORTEXT_FIRST_SYSTEM + 5].key, L"WINDOW");
  EXPECT_EQ(t[COLORTEXT_FIRST_SYSTEM + 24].value, 0x80000018u);
  EXPECT_STREQ(t[COLORTEXT_FIRST_NAMED].name, L"aliceblue");
  EXPECT_STREQ(t[COLORTEXT_ROWS - 1].name, L"yellowgreen");
  // The channels of these two colours differ, so a swap of red and blue in the table would be
  // caught.
  EXPECT_EQ(t[ColorTextFindName(L"darkseagreen", FALSE)].value, RGB(0x8F, 0xBC, 0x8B));
  EXPECT_EQ(t[ColorTextFindName(L"darkviolet", FALSE)].value, RGB(0x94, 0x0D, 0xD3));
}

// Runs the lenient reader over each text form, including partial hex, and shows "window"
// succeeding only when keys are allowed.
TEST(ColorText, ValueOfText) {
  struct Case { const wchar_t* text; BOOL keys; DWORD value; } cases[] = {
      {L"", FALSE, 0xFFFFFFFFu},
      {L"#FF8000", FALSE, 0x0080FFu},
      {L"#F", FALSE, 0xF0u},
      {L"#12x456", FALSE, 0x12u},
      {L"16777215", FALSE, 0xFFFFFFu},
      {L"255", FALSE, 0xFFu},
      {L"-1x", FALSE, 0xFFFFFFFFu},
      {L"RED", FALSE, 0xFFu},
      {L"window", TRUE, 0x80000005u},
      {L"window", FALSE, 0xFFFFFFFFu},
      {L"user7", TRUE, 0x40000007u},
      {L"nonsense", TRUE, 0xFFFFFFFFu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorTextValue(c.text, FALSE, c.keys), c.value) << (const char*)CStringA(c.text);
  // Compares with the live system colour, since the expected RGB depends on the machine's
  // settings.
  EXPECT_EQ(ColorTextValue(L"Window BackGround", TRUE, FALSE), (DWORD)GetSysColor(COLOR_WINDOW));
}

// Covers the strict readers, mostly with near misses: one digit short, a non-hex digit, one past
// 32 bits, a lone sign.
TEST(ColorText, Readers) {
  COLORREF rgb = 0;
  EXPECT_TRUE(ColorTextReadRGB(L"#563412", &rgb));
  EXPECT_EQ(rgb, 0x123456u);
  EXPECT_FALSE(ColorTextReadRGB(L"#56341", &rgb));
  EXPECT_FALSE(ColorTextReadRGB(L"#56341G", &rgb));

  struct Num { const wchar_t* text; BOOL ok; DWORD value; } nums[] = {
      {L" 255 ", TRUE, 0xFFu}, {L"1193046", TRUE, 0x123456u}, {L"-1", TRUE, 0xFFFFFFFFu},
      {L"4294967296", FALSE, 0}, {L"12a", FALSE, 0}, {L"", FALSE, 0}, {L"-", FALSE, 0}};
  for (const Num& n : nums) {
    DWORD v = 0;
    EXPECT_EQ(ColorTextReadNumber(n.text, &v), n.ok) << (const char*)CStringA(n.text);
    // The output is compared only for accepted texts, as a refused one leaves v unset by the
    // reader.
    if (n.ok) {
      EXPECT_EQ(v, n.value);
    }
  }
  DWORD v = 0;
  // The doubled and trailing blanks exercise the trimming done by the number reader.
  EXPECT_TRUE(ColorTextReadUserColor(L"user color  12 ", &v));
  EXPECT_EQ(v, 0x4000000Cu);
  EXPECT_FALSE(ColorTextReadUserColor(L"User Color x", &v));
  EXPECT_TRUE(ColorTextIsExpression(L"EXPR:a"));
  EXPECT_FALSE(ColorTextIsExpression(L"expr:"));
}

// The mirrored digits of 0x123456 and "#563412" show the red-first order, and "aqua" confirms that
// the first of two equal rows is used.
TEST(ColorText, Writers) {
  EXPECT_STREQ(ColorTextRGB(0x123456), L"#563412");
  EXPECT_STREQ(ColorTextName(0xFFFF00), L"aqua");
  EXPECT_STREQ(ColorTextName(0x123456), L"#563412");
  EXPECT_STREQ(ColorTextName(0xABCDEF), L"#efcdab");
}
