// As tables: where a dock row breaks when its bars do not fit at their
// smallest, a right-to-left bar's mirrored places, which frame languages
// read right to left, and a maximised child's caption buttons on a menu bar
// docked left or right.
#include <gtest/gtest.h>

#include <vector>

#include "QzDockBarGeometry.h"
#include "QzFrameLanguage.h"
#include "QzMenuBarRules.h"

namespace {
std::vector<long> Of(RECT r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

// From a total of 2 each bar adds its smallest length less 2; the first bar
// that takes the total past the dock bar's length decides.
TEST(DockRowFit, TheFirstBarPastTheLengthBreaksTheRowOrTakesItsSmallestLength) {
  struct Case {
    const char* what;
    std::vector<int> smallest;
    int self, available;
    QzRowFitKind kind;
    int at;
  } cases[] = {
      {"all fit", {8, 8, 8}, 0, 100, kRowFits, -1},
      {"exactly the length", {8, 8, 8}, 0, 20, kRowFits, -1},  // 2 + 6 + 6 + 6 = 20
      {"one past the length: the third breaks off", {8, 8, 8}, 0, 19, kRowBreakBefore, 2},
      {"the second breaks off", {8, 8, 8}, 0, 13, kRowBreakBefore, 1},
      {"this bar alone is too long: its smallest", {40, 8}, 0, 30, kRowSelfAtMinimum, 0},
      {"an ordinary bar before this one: break after it", {300, 8}, 1, 200, kRowBreakAfter, 0},
      {"this bar after an ordinary one does not fit", {100, 120}, 1, 200, kRowSelfAtMinimum, 1},
      {"an ordinary bar past this one", {8, 8, 400}, 1, 300, kRowBreakBefore, 2},
      {"an empty row", {}, -1, 10, kRowFits, -1},
  };
  for (const Case& c : cases) {
    const QzRowFit fit = QzFitRowMinimums(c.smallest, c.self, c.available);
    EXPECT_EQ(c.kind, fit.kind) << c.what;
    EXPECT_EQ(c.at, fit.at) << c.what;
  }
}

TEST(DockBarMirror, ARightToLeftBarShowsItsPartsFromTheOtherSide) {
  struct Case {
    RECT r;
    int cx;
    std::vector<long> shown;
  } cases[] = {
      {{0, 0, 12, 30}, 200, {188, 0, 200, 30}},        // a gripper at the left end goes to the right end
      {{172, 6, 183, 17}, 190, {7, 6, 18, 17}},        // a vertical bar's close button: top right to top left
      {{0, 0, 190, 5}, 190, {0, 0, 190, 5}},           // a strip along the whole bar stays
      {{10, 2, 10, 4}, 50, {40, 2, 40, 4}},            // an empty one stays empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, Of(QzMirrorRect(c.r, c.cx))) << c.r.left << "," << c.r.right;
    EXPECT_EQ(Of(c.r), Of(QzMirrorRect(QzMirrorRect(c.r, c.cx), c.cx))) << "twice gives the rectangle back";
  }
}

// Language wins over CodePage; a number is a locale id; a Unicode code page
// or none stands for the system's (in the tests' Wine prefix not one read
// right to left).
TEST(FrameLanguage, ArabicHebrewAndFarsiReadRightToLeft) {
  struct Case {
    const wchar_t *language, *codePage;
    bool rtl;
  } cases[] = {
      {L"ar", L"", true},
      {L"he", L"949", true},
      {L"1025", L"", true},           // Arabic (Saudi Arabia)
      {L"1065", L"", true},           // Farsi
      {L"ar-SA", L"", true},
      {L"ko", L"windows-1256", false},  // the language decides
      {L"en", L"", false},
      {L"1033", L"", false},
      {L"", L"windows-1256", true},   // Arabic code page
      {L"", L"windows-1255", true},   // Hebrew code page
      {L"", L"utf-8", false},         // the system's code page
      {L"", L"", false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.rtl, QzFrameIsRightToLeft(c.language, c.codePage))
        << (c.language ? c.language : L"(null)") << " / " << (c.codePage ? c.codePage : L"(null)");
}

// A bar docked left or right is as wide as a line: the buttons stand one
// above the other at its bottom, right-aligned, close lowest.
TEST(MenuBarCaptionButtons, OnAVerticalBarCloseRestoreAndMinimiseStandFromTheBottomUp) {
  struct Case {
    int width, height, menuHeight;
    bool doubled;
    std::vector<long> close, restore, minimise;
  } cases[] = {
      {20, 400, 20, false, {4, 388, 20, 400}, {4, 374, 20, 386}, {4, 362, 20, 374}},
      {22, 300, 20, true, {4, 284, 22, 300}, {4, 266, 22, 282}, {4, 250, 22, 266}},
      {8, 100, 8, false, {4, 96, 8, 100}, {4, 90, 8, 94}, {4, 86, 8, 90}},  // below 5 becomes 4
  };
  for (const Case& c : cases) {
    const QzCaptionButtons b = QzLayoutCaptionButtons(c.width, c.height, c.menuHeight, c.doubled, true);
    EXPECT_EQ(c.close, Of(b.close)) << c.height;
    EXPECT_EQ(c.restore, Of(b.restore)) << c.height;
    EXPECT_EQ(c.minimise, Of(b.minimise)) << c.height;
  }
}
