// The rules of the frame's caption buttons, the size event's state word,
// the source view's text styles and the about box's logo, as tables.
#include <gtest/gtest.h>

#include "QzAboutText.h"
#include "QzFrameCaption.h"
#include "QzSourceViewStyles.h"

namespace {

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
// GoogleTest has no readable printer for a RECT, so the checks append this text to show the
// computed corners when a comparison fails.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Borders 1, frames 4, caption buttons 18 x 18, a window 1000 wide.
const QzCaptionMetrics kMetrics;

// The extra border comes off the right only in rows with minMaxBox: three buttons give 995 - 54 -
// 1 = 940 and two give 995 - 36 - 1 = 958, but close alone gives 995 - 18 = 977. Without a system
// menu the left end is just border and frame, 1 + 4 = 5.
TEST(SimulatorFrameCaption, TheClassicAreaEndsLeftOfTheFramesOwnButtons) {
  const struct {
    bool sysMenu, minMaxBox, closeEnabled;
    int major;
    RECT area;
  } rows[] = {
      // 1 + 4 + 18 + 1 from the left; 995 less 3 buttons and a border.
      {true, true, true, 6, {24, 6, 940, 21}},
      {false, true, true, 6, {5, 6, 940, 21}},
      {true, false, true, 6, {24, 6, 977, 21}},  // only the close button
      {true, true, false, 6, {24, 6, 958, 21}},  // close greyed: two buttons
      {true, false, false, 6, {24, 6, 995, 21}},
      {true, true, true, 3, {24, 6, 995, 21}},   // before version 4 nothing is taken off
  };
  for (const auto& r : rows) {
    // The area is measured from the window's own top left corner, not the screen's; a caller that
    // wants screen places has to add the window's position, as CaptionButtons in the live tests
    // does.
    const RECT area = QzClassicButtonArea(kMetrics, 1000, r.sysMenu, r.minMaxBox, r.closeEnabled, r.major);
    EXPECT_TRUE(Same(r.area, area)) << Text(area) << " sysmenu " << r.sysMenu << " box " << r.minMaxBox << " close "
                                    << r.closeEnabled << " major " << r.major;
  }
}

TEST(SimulatorFrameCaption, ClassicButtonsSitAtTheAreasRightEnd) {
  const RECT area = {24, 6, 940, 21};
  // Places are counted back from the area's right end: close ends one pixel short of it, at 939,
  // and is 14 wide. Restore ends four pixels left of close, at 921, while minimise touches restore
  // at 907.
  const QzFrameButtons b = QzClassicButtons(kMetrics, area);
  EXPECT_TRUE(Same({925, 7, 939, 20}, b.close)) << Text(b.close);
  EXPECT_TRUE(Same({907, 7, 921, 20}, b.restore)) << Text(b.restore);
  EXPECT_TRUE(Same({893, 7, 907, 20}, b.minimise)) << Text(b.minimise);
  // The strip takes the area's full height and reaches from one pixel left of minimise (892) to
  // the area's right end, so it also covers the gap between restore and close.
  EXPECT_TRUE(Same({892, 6, 940, 21}, QzClassicDoubleClickStrip(kMetrics, area)));
}

// Slots of 30 x 20 (close), 28 (maximise) and 26 (minimise), content
// margins 2, 1, 3, 2 (left, top, right, bottom).
TEST(SimulatorFrameCaption, ThemedButtonsFollowTheFramesOwnSlotsAndMargins) {
  QzThemedSlots s;
  s.closeWidth = 30, s.closeHeight = 20, s.restoreWidth = 28, s.minimiseWidth = 26;
  s.marginLeft = 2, s.marginTop = 1, s.marginRight = 3, s.marginBottom = 2;
  const RECT area = {0, 5, 900, 25};
  // Each left edge is slot left + marginLeft + tx, so close, whose slot runs from 870 to 900,
  // starts at 870 + 2 + 3 = 875. Each right edge lies 6 inside its slot: 900 - 6 = 894.
  // Vertically, 5 + 1 + 2 = 8 and 25 - 2 - 2 = 21.
  const QzFrameButtons b = QzThemedButtons(s, area);
  // tx = 3, ty = 2, tr = 2.
  EXPECT_TRUE(Same({875, 8, 894, 21}, b.close)) << Text(b.close);
  // The slots overlap, by 9 between close and restore and by 8 between restore and minimise, yet
  // the drawn rectangles stay 2 and 3 pixels apart because the margins shrink them.
  EXPECT_TRUE(Same({856, 8, 873, 21}, b.restore)) << Text(b.restore);  // slot right 879, left 851
  EXPECT_TRUE(Same({838, 8, 853, 21}, b.minimise)) << Text(b.minimise);  // slot right 859, left 833
  const RECT titleBar = {8, 4, 1000, 28}, minimise = {900, 5, 926, 25}, maximise = {926, 5, 954, 25},
             close = {954, 5, 984, 25}, none = {0, 0, 0, 0};
  // The area ends 5 pixels left of the frame's leftmost button, 900 - 5 = 895, and takes its top
  // and bottom from the buttons (5 to 25), not from the title bar (4 to 28).
  EXPECT_TRUE(Same({8, 5, 895, 25}, QzThemedButtonArea(titleBar, minimise, maximise, close)));
  // An all-zero rectangle means the button is absent. Were it counted, its left edge of 0 would
  // win as the leftmost; instead close decides, 954 - 5 = 949.
  EXPECT_TRUE(Same({8, 5, 949, 25}, QzThemedButtonArea(titleBar, none, none, close)))
      << "buttons the frame does not have do not count";
  // tx = ty = 1 for buttons of 18.
  EXPECT_TRUE(Same({857, 8, 897, 20}, QzThemedDoubleClickStrip(kMetrics, {0, 5, 900, 25})));
}

TEST(SimulatorFrameCaption, APointIsOnCloseRestoreOrMinimise) {
  QzFrameButtons b;
  b.close = {100, 0, 120, 20};
  // The shared column x = 100 shows that close is tried before restore.
  b.restore = {80, 0, 101, 20};  // overlapping close by one pixel
  b.minimise = {60, 0, 80, 20};
  const struct {
    POINT at;
    bool drawn;
    int button;
  } rows[] = {{{110, 5}, true, kFrameButtonClose},   {{100, 5}, true, kFrameButtonClose},
              {{90, 5}, true, kFrameButtonRestore},  {{60, 19}, true, kFrameButtonMinimise},
              {{59, 5}, true, kFrameButtonNone},     {{110, 20}, true, kFrameButtonNone},
              {{110, 5}, false, kFrameButtonNone}};
  // Left and top edges belong to a button, right and bottom edges do not: x = 60 hits minimise and
  // 59 misses, while y = 20 is already below close. When the buttons are not drawn, even a point
  // inside close gives none.
  for (const auto& r : rows)
    EXPECT_EQ(r.button, QzFrameButtonAt(b, r.at, r.drawn)) << r.at.x << "," << r.at.y << " drawn " << r.drawn;
}

TEST(SimulatorFrameCaption, TheFirstConditionThatHoldsGivesTheLook) {
  const struct {
    bool allowed, pressedHere, hot, active;
    QzButtonLook look;
  } rows[] = {
      {false, true, true, true, kLookDisabled}, {true, true, true, false, kLookPushed},
      {true, false, true, false, kLookHot},     {true, false, false, true, kLookNormal},
      {true, false, false, false, kLookDisabled},
  };
  // The order is not allowed, pressed, hot, active. A refused button therefore looks disabled even
  // while pressed, and pushed or hot shows even in an inactive frame; an idle button of an
  // inactive frame falls through to the disabled look.
  for (const auto& r : rows)
    EXPECT_EQ(r.look, QzFrameButtonLook(r.allowed, r.pressedHere, r.hot, r.active))
        << r.allowed << r.pressedHere << r.hot << r.active;
}

TEST(SimulatorFrameCaption, AChildsFormAllowsCloseAndRestoreByItsFlags) {
  const struct {
    int closeFlag, resize;
    bool close, restore;
  } rows[] = {{1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false}};
  for (const auto& r : rows) {
    const QzChildButtonRights rights = QzChildButtonRightsOf(r.closeFlag, r.resize);
    EXPECT_EQ(r.close, rights.close) << r.closeFlag << r.resize;
    EXPECT_EQ(r.restore, rights.restore) << r.closeFlag << r.resize;
    // Minimise has no flag of its own, so it must stay allowed even in the row where close and
    // restore are both refused.
    EXPECT_TRUE(rights.minimise);
  }
}

TEST(SimulatorFrameCaption, TheSizeEventNamesTheState) {
  const struct {
    UINT type;
    const wchar_t* text;
  } rows[] = {{SIZE_RESTORED, L"Restore"}, {SIZE_MINIMIZED, L"Minimize"}, {SIZE_MAXIMIZED, L"Maximize"},
              {SIZE_MAXSHOW, L"Normal"},   {SIZE_MAXHIDE, L"Normal"}};
  // EXPECT_STREQ compares the characters; a plain equality check on these wide strings would
  // compare pointers.
  for (const auto& r : rows) EXPECT_STREQ(r.text, QzSizeStateText(r.type)) << r.type;
}

// Builds a table with one row for each of six ids. Only Xml and XmlTag take the caller's values;
// the others stay blank, so a test can tell which entry a result came from.
SimulatorFontTable Table(const SimulatorFontRow& xml, const SimulatorFontRow& tag = {}) {
  SimulatorFontTable t;
  t.made = true;
  for (const wchar_t* id : {L"General", L"Xml", L"XmlTag", L"XmlComment", L"XmlAttribute", L"XmlValue"}) {
    SimulatorFontRow r = std::wstring(id) == L"Xml" ? xml : std::wstring(id) == L"XmlTag" ? tag : SimulatorFontRow();
    // Set after the copy, so an Id the caller left in xml or tag is overwritten.
    r.Id = id;
    t.rows.push_back(r);
  }
  return t;
}

TEST(SimulatorSourceStyles, AnEntryBecomesAFontAndTwoColours) {
  SimulatorFontRow xml;
  xml.name = L"A face name longer than thirty-one characters";
  xml.size = L"14", xml.bold = L"1", xml.italic = L"0", xml.underline = L"2", xml.strikeout = L"";
  xml.forecolor = L"blue", xml.backcolor = L"#FFFF00";
  const SimulatorFontTable table = Table(xml);
  QzSourceFont f;
  ASSERT_TRUE(QzSourceFontOf(table, L"xml", f)) << "ids are read without regard to case";
  // lfFaceName holds 32 characters including the terminator, so the name is cut to its first 31
  // rather than overrunning the field.
  EXPECT_EQ(std::wstring(L"A face name longer than thirty-"), f.font.lfFaceName);
  // The size goes into lfHeight unchanged and positive, with no conversion from points to pixels.
  EXPECT_EQ(14, f.font.lfHeight);
  EXPECT_EQ(1, f.font.lfWeight) << "bold is taken as a number";
  EXPECT_FALSE(f.font.lfItalic);
  // Underline was given as "2": a number other than zero switches the flag on, while the empty
  // strikeout below counts as off.
  EXPECT_TRUE(f.font.lfUnderline);
  EXPECT_FALSE(f.font.lfStrikeOut);
  EXPECT_EQ(DEFAULT_CHARSET, f.font.lfCharSet);
  EXPECT_EQ(RGB(0, 0, 255), f.fore);
  EXPECT_EQ(RGB(255, 255, 0), f.back);
  // The height of 7 is a marker: a lookup that fails, for an unknown id or an empty one, must
  // return false without clearing or half filling the caller's font.
  QzSourceFont untouched;
  untouched.font.lfHeight = 7;
  EXPECT_FALSE(QzSourceFontOf(table, L"Keyword", untouched));
  EXPECT_FALSE(QzSourceFontOf(table, L"", untouched));
  EXPECT_EQ(7, untouched.font.lfHeight) << "without a row the font stays as it was";
}

TEST(SimulatorSourceStyles, TheXmlEntriesGoToTheLexersStyles) {
  SimulatorFontRow xml;
  xml.name = L"Courier New", xml.size = L"10", xml.forecolor = L"WINDOWTEXT", xml.backcolor = L"WINDOW";
  // The plan is an ordered list, and the order is checked too. One entry may serve several styles,
  // as XmlValue does for 6, 7 and 19, and style 32, the editor's default, takes only its
  // background from Xml.
  const std::vector<QzSourceStyleStep> plan = QzSourceStylePlan(Table(xml));
  const struct {
    int style;
    const wchar_t* entry;
    bool backOnly;
  } expected[] = {{0, L"Xml", false},         {32, L"Xml", true},       {17, L"Xml", false}, {1, L"XmlTag", false},
                  {2, L"XmlTag", false},      {9, L"XmlComment", false}, {3, L"XmlAttribute", false},
                  {6, L"XmlValue", false},    {7, L"XmlValue", false},   {19, L"XmlValue", false}};
  // This must be an ASSERT: the loop below runs to the plan's size, and a longer plan would read
  // past the end of expected.
  ASSERT_EQ(sizeof expected / sizeof expected[0], plan.size());
  for (size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(expected[i].style, plan[i].style) << i;
    EXPECT_EQ(std::wstring(expected[i].entry), plan[i].entry) << i;
    EXPECT_EQ(expected[i].backOnly, plan[i].backOnly) << i;
  }
}

// The Xml entry alone decides whether anything is styled. A coloured XmlTag beside a blank Xml row
// still gives an empty plan, whereas a single background colour in Xml is enough for a full one.
TEST(SimulatorSourceStyles, NoRowsOrAnEmptyXmlEntryStyleNothing) {
  EXPECT_TRUE(QzSourceStylePlan(SimulatorFontTable()).empty()) << "no font table";
  SimulatorFontRow tag;
  tag.forecolor = L"blue";
  EXPECT_TRUE(QzSourceStylePlan(Table(SimulatorFontRow(), tag)).empty()) << "an empty Xml entry";
  SimulatorFontRow colourOnly;
  colourOnly.backcolor = L"red";
  EXPECT_FALSE(QzSourceStylePlan(Table(colourOnly)).empty()) << "an Xml entry with a colour";
}

TEST(SimulatorAboutLogo, AboutImageNamesTheImageAndItsPlace) {
  const struct {
    const wchar_t* text;
    const wchar_t* name;
    int x, y;
  } rows[] = {{L"", L"", 15, 35},           {L"logo", L"logo", 15, 35}, {L"logo|20", L"logo", 20, 35},
              {L" logo | 20 | 40 ", L"logo", 20, 40}, {L"|5|6", L"", 5, 6}};
  for (const auto& r : rows) {
    // The arguments 15 and 35 are the fallback place, applied to x and y separately: "logo|20"
    // moves x and keeps y at 35. Blanks around each part are dropped, and a place is read even
    // when the name is empty.
    const QzAboutImage image = QzAboutImageOf(r.text, 15, 35);
    EXPECT_EQ(std::wstring(r.name), image.name) << r.text;
    EXPECT_EQ(r.x, image.x) << r.text;
    EXPECT_EQ(r.y, image.y) << r.text;
  }
}

}  // namespace
