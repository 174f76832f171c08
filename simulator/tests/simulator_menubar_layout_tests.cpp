// The flat menu bar's layout as tables: wrapping to a width, the narrowest
// width found by bisection, the vertical stack, each layout request of the
// docking frame, the mirrored places of a right-to-left bar, and the menu
// font made from a font text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QzMenuBarLayout.h"

#include <qz/QzBaseLib.h>
#include <qz/QzValue.h>

namespace {

const int kMenuHeight = 22;

// A hidden icon, buttons A (40), B (50) and C (30) of height 20, the
// hidden caption buttons.
std::vector<QzBarLayoutItem> BarItems() {
  std::vector<QzBarLayoutItem> items(5);
  items[0].size = {16, 16};
  items[0].hidden = true;
  const LONG widths[] = {40, 50, 30};
  for (int i = 0; i < 3; ++i) {
    items[1 + i].size = {widths[i], 20};
    items[1 + i].wrappable = true;
  }
  items[4].size = {51, 12};
  items[4].hidden = true;
  return items;
}

// The buttons' places as "left,top,right,bottom" separated by " ".
std::string Places(const std::vector<QzBarLayoutItem>& items) {
  std::string s;
  for (int i = 1; i <= 3; ++i) {
    const RECT& r = items[i].rect;
    if (!s.empty()) s += " ";
    s += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
  }
  return s;
}

}  // namespace

TEST(MenuBarLayout, ItemsWrapToAWidth) {
  struct Case {
    int width;
    int rows;
    SIZE size;
    const char* places;
  } const cases[] = {
      {32767, 1, {120, 20}, "0,0,40,20 40,0,90,20 90,0,120,20"},
      {120, 1, {120, 20}, "0,0,40,20 40,0,90,20 90,0,120,20"},
      {100, 2, {90, 40}, "0,0,40,20 40,0,90,20 0,20,30,40"},
      {80, 2, {80, 40}, "0,0,40,20 0,20,50,40 50,20,80,40"},
      {45, 3, {50, 60}, "0,0,40,20 0,20,50,40 0,40,30,60"},
      {0, 3, {50, 60}, "0,0,40,20 0,20,50,40 0,40,30,60"},
  };
  for (const Case& c : cases) {
    std::vector<QzBarLayoutItem> items = BarItems();
    EXPECT_EQ(c.rows, QzWrapBarItems(items, c.width)) << c.width;
    const SIZE size = QzPlaceBarItems(items, false, kMenuHeight);
    EXPECT_EQ(c.size.cx, size.cx) << c.width;
    EXPECT_EQ(c.size.cy, size.cy) << c.width;
    EXPECT_EQ(c.places, Places(items)) << c.width;
    EXPECT_FALSE(items.back().wrap) << "the last item ends no row";
  }
}

TEST(MenuBarLayout, ANotWrappableItemStaysInItsRow) {
  std::vector<QzBarLayoutItem> items = BarItems();
  items[0].hidden = false;  // the icon of a maximised child: not wrappable
  QzWrapBarItems(items, 10);
  EXPECT_FALSE(items[0].wrap);
  QzPlaceBarItems(items, false, kMenuHeight);
  EXPECT_EQ(16, items[1].rect.left) << "the first button follows the icon in its row";
}

TEST(MenuBarLayout, BisectionFindsTheNarrowestArrangement) {
  struct Case {
    int length;
    bool byHeight;
    SIZE size;
    const char* places;
  } const cases[] = {
      // As few rows as 100 gives (two), in the least width.
      {100, false, {80, 40}, "0,0,40,20 0,20,50,40 50,20,80,40"},
      {32767, false, {120, 20}, "0,0,40,20 40,0,90,20 90,0,120,20"},
      {0, false, {50, 60}, "0,0,40,20 0,20,50,40 0,40,30,60"},
      // The width whose rows come to the height.
      {40, true, {80, 40}, "0,0,40,20 0,20,50,40 50,20,80,40"},
      {59, true, {80, 40}, "0,0,40,20 0,20,50,40 50,20,80,40"},
      {60, true, {50, 60}, "0,0,40,20 0,20,50,40 0,40,30,60"},
      {20, true, {120, 20}, "0,0,40,20 40,0,90,20 90,0,120,20"},
      {10, true, {120, 20}, "0,0,40,20 40,0,90,20 90,0,120,20"},  // lower than a row: one row
  };
  for (const Case& c : cases) {
    std::vector<QzBarLayoutItem> items = BarItems();
    const SIZE size = QzFitBarItems(items, c.length, c.byHeight, kMenuHeight);
    EXPECT_EQ(c.size.cx, size.cx) << c.length << " " << c.byHeight;
    EXPECT_EQ(c.size.cy, size.cy) << c.length << " " << c.byHeight;
    EXPECT_EQ(c.places, Places(items)) << c.length << " " << c.byHeight;
  }
}

TEST(MenuBarLayout, AVerticalBarStacksItsItemsTurned) {
  std::vector<QzBarLayoutItem> items = BarItems();
  const SIZE size = QzPlaceBarItems(items, true, kMenuHeight);
  EXPECT_EQ(kMenuHeight, size.cx);
  EXPECT_EQ(120, size.cy);
  EXPECT_EQ("0,0,20,40 0,40,20,90 0,90,20,120", Places(items));
  EXPECT_EQ(0, items[0].rect.right) << "a hidden item has no room";
}

TEST(MenuBarLayout, EachRequestOfTheDockingFrame) {
  struct Case {
    const char* name;
    QzBarLayoutRequest request;
    SIZE size;
    bool vertical;
    int newMru;
    const char* places;
  };
  auto req = [](int length, DWORD mode, bool floating, bool vertical, bool dragging, int available) {
    QzBarLayoutRequest r;
    r.length = length;
    r.mode = mode;
    r.floating = floating;
    r.vertical = vertical;
    r.dragging = dragging;
    r.available = available;
    r.mruWidth = 100;
    return r;
  };
  QzBarLayoutRequest withInsets = req(-1, LM_HORZ | LM_HORZDOCK, false, false, false, 300);
  withInsets.insets = RECT{9, 0, 0, 2};
  QzBarLayoutRequest narrowInsets = withInsets;
  narrowInsets.available = 109;
  QzBarLayoutRequest fixedHorz = req(-1, LM_HORZ, false, false, false, 300);
  fixedHorz.dynamic = false;
  QzBarLayoutRequest fixedVert = req(-1, 0, false, true, false, 300);
  fixedVert.dynamic = false;
  QzBarLayoutRequest small = req(-1, LM_HORZ | LM_HORZDOCK, true, false, false, 300);
  small.minimum = SIZE{200, 30};
  const char* row = "0,0,40,20 40,0,90,20 90,0,120,20";
  const char* twoRows = "0,0,40,20 40,0,90,20 0,20,30,40";
  const char* narrow = "0,0,40,20 0,20,50,40 50,20,80,40";
  const char* stacked = "0,0,20,40 0,40,20,90 0,90,20,120";
  const Case cases[] = {
      {"top, the whole side", req(-1, LM_HORZ | LM_HORZDOCK, false, false, false, 300), {300, 20}, false, -1, row},
      {"top with insets", withInsets, {300, 22}, false, -1, row},
      {"top, a narrow side", req(-1, LM_HORZ | LM_HORZDOCK, false, false, false, 100), {100, 40}, false, -1, twoRows},
      {"top, narrow with insets", narrowInsets, {109, 42}, false, -1, twoRows},
      {"top while dragged", req(-1, LM_HORZ | LM_HORZDOCK, false, false, true, 300), {120, 20}, false, -1, row},
      {"horizontal shape floating", req(-1, LM_HORZ | LM_HORZDOCK, true, false, false, 100), {120, 20}, false, -1, row},
      {"left, the whole side", req(-1, LM_VERTDOCK, false, true, false, 400), {kMenuHeight, 400}, true, -1, stacked},
      {"left while dragged", req(-1, LM_VERTDOCK, false, true, true, 400), {kMenuHeight, 120}, true, -1, stacked},
      {"the floating width", req(-1, LM_HORZ | LM_MRUWIDTH, true, false, false, 300), {80, 40}, false, -1, narrow},
      {"a width committed", req(100, LM_HORZ | LM_COMMIT, true, false, false, 300), {80, 40}, false, 80, narrow},
      {"a width not committed", req(100, LM_HORZ, true, false, false, 300), {80, 40}, false, -1, narrow},
      {"a height", req(40, LM_HORZ | LM_LENGTHY, true, false, false, 300), {80, 40}, false, -1, narrow},
      {"floating, no mode", req(-1, 0, true, false, false, 300), {80, 40}, false, -1, narrow},
      {"top, no mode", req(-1, 0, false, false, false, 100), {100, 40}, false, -1, twoRows},
      {"left, no mode", req(-1, 0, false, true, false, 400), {kMenuHeight, 10000}, true, -1, stacked},
      {"fixed size, horizontal", fixedHorz, {120, 20}, false, -1, row},
      {"fixed size, vertical", fixedVert, {kMenuHeight, 120}, true, -1, stacked},
      {"at least the fixed size", small, {200, 30}, false, -1, row},
  };
  for (const Case& c : cases) {
    std::vector<QzBarLayoutItem> items = BarItems();
    const QzBarLayoutAnswer a = QzCalcBarLayout(items, c.request, kMenuHeight);
    EXPECT_EQ(c.size.cx, a.size.cx) << c.name;
    EXPECT_EQ(c.size.cy, a.size.cy) << c.name;
    EXPECT_EQ(c.vertical, a.vertical) << c.name;
    EXPECT_EQ(c.newMru, a.newMruWidth) << c.name;
    EXPECT_EQ(c.places, Places(items)) << c.name;
  }
}

TEST(MenuBarLayout, ARightToLeftBarShowsItsItemsFromTheRight) {
  struct Case {
    int width;
    bool wrapped;
    const char* places;
  } const cases[] = {
      {200, false, "160,0,200,20 110,0,160,20 80,0,110,20"},
      {120, false, "80,0,120,20 30,0,80,20 0,0,30,20"},
      {100, true, "60,0,100,20 10,0,60,20 70,20,100,40"},
  };
  for (const Case& c : cases) {
    std::vector<QzBarLayoutItem> items = BarItems();
    QzWrapBarItems(items, c.wrapped ? c.width : 32767);
    QzPlaceBarItems(items, false, kMenuHeight);
    QzMirrorBarItems(items, c.width);
    EXPECT_EQ(c.places, Places(items)) << c.width;
    EXPECT_EQ(0, items[0].rect.right) << "a hidden item stays without room";
  }
}

// The menu font the frame makes of a font text (as the platform reads font
// texts): the size in points at the screen's dots per inch, a negative size
// as a pixel height, the styles, the face unless "Default", the character
// set of the locale.
TEST(MenuBarLayout, TheMenuFontFromAFontText) {
  struct Case {
    const wchar_t* text;
    LONG height, weight;
    BYTE italic, underline, strikeOut;
    const wchar_t* face;
  } const cases[] = {
      {L"Tahoma,12,Bold", -16, 700, 0, 0, 0, L"Tahoma"},
      {L"Default,9", -12, 400, 0, 0, 0, L""},
      {L"default,9", -12, 400, 0, 0, 0, L""},
      {L"Arial,-20,Italic,UnderLine", -20, 400, 1, 1, 0, L"Arial"},
      {L"Courier New,10,StrikeOut", -13, 400, 0, 0, 1, L"Courier New"},
      {L",0", 0, 400, 0, 0, 0, L""},
      {L"Verdana,-1", 0, 400, 0, 0, 0, L"Verdana"},  // -1: no size of its own
  };
  for (const Case& c : cases) {
    Qz_FontInfo info;
    ASSERT_TRUE(info.SetStr(c.text)) << c.text;
    LOGFONTW f;
    info.ToLogFont(&f, 96);
    EXPECT_EQ(c.height, f.lfHeight) << c.text;
    EXPECT_EQ(c.weight, f.lfWeight) << c.text;
    EXPECT_EQ(c.italic, f.lfItalic) << c.text;
    EXPECT_EQ(c.underline, f.lfUnderline) << c.text;
    EXPECT_EQ(c.strikeOut, f.lfStrikeOut) << c.text;
    EXPECT_STREQ(c.face, f.lfFaceName) << c.text;
    EXPECT_EQ(QzGetlfCharSet(), f.lfCharSet) << c.text;
  }
  Qz_FontInfo info;
  ASSERT_TRUE(info.SetStr(L"Tahoma,12"));
  LOGFONTW f;
  info.ToLogFont(&f, 144);
  EXPECT_EQ(-24, f.lfHeight) << "the height follows the screen's dots per inch";
  EXPECT_FALSE(info.SetStr(L"Tahoma,large")) << "not a font text: the menu keeps its font";
}

TEST(MenuBarLayout, TheFontIsMadeAgainOnlyWhenAByteDiffers) {
  LOGFONTW a = {};
  a.lfHeight = -16;
  a.lfWeight = 400;
  wcscpy(a.lfFaceName, L"Tahoma");
  LOGFONTW b = a;
  EXPECT_FALSE(QzMenuFontChanged(a, b));
  b.lfWeight = 700;
  EXPECT_TRUE(QzMenuFontChanged(a, b));
  b = a;
  b.lfFaceName[0] = L't';
  EXPECT_TRUE(QzMenuFontChanged(a, b)) << "faces compare by their bytes";
}
