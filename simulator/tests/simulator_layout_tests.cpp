// The client view's placements as tables: shortcuts for the three Align
// values, the slots of minimised children's icons, the cascade of children
// opened without a size, centring, and the Ctrl+Tab steps.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "SimulatorViewLayout.h"

namespace {

// POINT has no operator== and gtest would not show its coordinates, so placements become pairs,
// which compare directly and print as numbers on a failure.
std::vector<std::pair<int, int>> Pairs(const std::vector<POINT>& points) {
  std::vector<std::pair<int, int>> out;
  for (const POINT& p : points) out.push_back({(int)p.x, (int)p.y});
  return out;
}
typedef std::vector<std::pair<int, int>> Places;

// These figures set the distances in the tables below: 32 + 45 = 77 from one icon to the next
// across, and 32 + 13 + 30 = 75 down. A change here means working out the expected places again.
SimulatorIconMetrics Metrics() {
  SimulatorIconMetrics m;
  m.icon = {32, 32};
  m.lineHeight = 13;
  m.leftMargin = 45;
  m.topMargin = 30;
  return m;
}

}  // namespace

TEST(ShortcutLayout, EachAlignPlacesTheShortcutsFromTwentyTen) {
  // A zero coordinate of the first shortcut is replaced on its own: {0, 50} becomes {20, 50}, and
  // {60, 0} in a column becomes {60, 10}. The others then follow at 77 or 75, whatever their own
  // homes say, as {5, 5} shows. With align 2 only the first gets the default; a later {0, 0} stays
  // where it is.
  struct Case {
    const char* name;
    int align;
    std::vector<POINT> homes;
    Places placed;
  } cases[] = {
      {"row", 0, {{0, 0}, {0, 0}, {0, 0}}, {{20, 10}, {97, 10}, {174, 10}}},
      {"row from the first's place", 0, {{100, 50}, {5, 5}}, {{100, 50}, {177, 50}}},
      {"row, the first with x only", 0, {{0, 50}, {0, 0}}, {{20, 50}, {97, 50}}},
      {"column", 1, {{0, 0}, {0, 0}, {0, 0}}, {{20, 10}, {20, 85}, {20, 160}}},
      {"column from the first's place", 1, {{60, 0}, {0, 0}}, {{60, 10}, {60, 85}}},
      {"custom keeps their places", 2, {{0, 0}, {300, 40}, {0, 0}}, {{20, 10}, {300, 40}, {0, 0}}},
      {"none", 0, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.placed, Pairs(SimulatorArrangeShortcuts(c.homes, c.align, Metrics()))) << c.name;
}

// Minimised icons fill the bottom row from x = 20, then a row higher at x = 20.
TEST(MinimisedIconSlots, FillTheBottomRowThenGoUpARow) {
  // The client is 300 high, so the bottom row at 232 lies 68 above its edge and the next row at
  // 232 - 75 = 157. A slot need not have its full 77 free: x = 328 is taken in a width of 400
  // although 328 + 77 = 405. That 405 is what sends the sixth icon up a row; in a width of 300 it
  // is already 328.
  struct Case {
    int clientWidth;
    Places slots;
  } cases[] = {
      {400, {{20, 232}, {97, 232}, {174, 232}, {251, 232}, {328, 232}, {20, 157}, {97, 157}}},
      {300, {{20, 232}, {97, 232}, {174, 232}, {251, 232}, {20, 157}}},
  };
  for (const Case& c : cases) {
    const RECT client = {0, 0, c.clientWidth, 300};
    SimulatorIconSlots slots(Metrics());
    std::vector<SimulatorMinimisedIcon> placed;
    Places got;
    for (size_t n = 0; n < c.slots.size(); ++n) {
      SimulatorMinimisedIcon icon;
      icon.at = slots.Take(client, placed, false);
      // Take works from the icons already placed, so each answer must join the list before the
      // next call; with an empty list the row would start afresh every time.
      placed.push_back(icon);
      got.push_back({(int)icon.at.x, (int)icon.at.y});
    }
    EXPECT_EQ(c.slots, got) << c.clientWidth;
  }
}

// An icon dragged away by hand holds no slot (unless its shortcut is one
// whose item goes while its form is open); with none placed the slot
// starts again at the bottom left.
TEST(MinimisedIconSlots, IconsMovedByHandAreLeftOutOfTheRow) {
  const RECT client = {0, 0, 400, 300};
  // The two flags of an icon are "moved by hand" and "single shortcut". The new x is 77 right of
  // the furthest icon in the highest row that counts: with (328, 232) and (20, 157) that is 20 +
  // 77 = 97. The y does not come from the icons; it stays at the 232 given to SetNext, even when
  // all of them are at 157.
  struct Case {
    const char* name;
    std::vector<SimulatorMinimisedIcon> placed;
    std::pair<int, int> slot;
  } cases[] = {
      {"none", {}, {20, 232}},
      {"one in the row", {{{20, 232}, false, false}}, {97, 232}},
      {"moved by hand", {{{20, 232}, false, false}, {{300, 40}, true, false}}, {97, 232}},
      {"moved by hand, single shortcut", {{{20, 232}, false, false}, {{174, 232}, true, true}}, {251, 232}},
      {"an icon in a higher row gives its x only", {{{328, 232}, false, false}, {{20, 157}, false, false}}, {97, 232}},
      {"the highest row, the furthest right", {{{20, 157}, false, false}, {{97, 157}, false, false}}, {174, 232}},
  };
  for (const Case& c : cases) {
    SimulatorIconSlots slots(Metrics());
    slots.SetNext({20, 232});
    const POINT p = slots.Take(client, c.placed, false);
    EXPECT_EQ(c.slot, std::make_pair((int)p.x, (int)p.y)) << c.name;
  }
  SimulatorIconSlots slots(Metrics());
  slots.SetNext({20, 232});
  // The bottom edge moves by 50, from 300 to 350, and the slot goes along from 232 to 282, still
  // 68 above it. A move of 0 must leave it there.
  slots.FollowBottom(50, 350);
  EXPECT_EQ(282, slots.Next().y);
  slots.FollowBottom(0, 350);
  EXPECT_EQ(282, slots.Next().y);
}

// A child without a size: the client less the reserve (a seventh of the
// width, up to the next multiple of the x step), then one step on while
// the rectangle is left of the client's right edge.
TEST(ChildCascade, ChildrenWithoutASizeLeaveTheReserveFree) {
  const SIZE step = {20, 25};
  // The reserve is the same number of steps in both directions. For 700 x 500, 700 / 7 = 100 goes
  // up to 120, which is 6 steps of 20, so the height gives up 6 x 25 = 150. For 1400 x 600 it is
  // 220, 11 steps, and 600 - 275 = 325. The cascade thus reaches the right and the bottom edge
  // with the same child.
  struct Case {
    RECT last, client, next;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 700, 500}, {0, 0, 580, 350}},      // 100 / 20 → 120 wide, 6 steps high
      {{0, 0, 580, 350}, {0, 0, 700, 500}, {20, 25, 600, 375}},
      {{120, 150, 700, 500}, {0, 0, 700, 500}, {0, 0, 580, 350}},  // at the right edge: afresh
      {{0, 0, 0, 0}, {0, 0, 1400, 600}, {0, 0, 1180, 325}},     // 200 divides evenly: a full step more
  };
  for (const Case& c : cases) {
    const RECT r = SimulatorNextCascade(c.last, c.client, step);
    // RECT has no operator== either; vectors of its four edges also print them when a case fails.
    EXPECT_EQ((std::vector<LONG>{c.next.left, c.next.top, c.next.right, c.next.bottom}),
              (std::vector<LONG>{r.left, r.top, r.right, r.bottom}))
        << c.client.right << " after " << c.last.right;
  }
}

TEST(ChildCentring, TheWindowIsCentredAndKeptInside) {
  const RECT area = {100, 100, 500, 400};
  // The area's centre is (300, 250), and half the size, rounded down, is taken from it: a width of
  // 201 gives 300 - 100 = 200, the same as 200 does. A window larger than the area is held at its
  // left or top edge: 500 wide would give 50, so 100 is used, and the rest hangs over on the far
  // side.
  struct Case {
    SIZE size;
    std::pair<int, int> at;
  } cases[] = {
      {{200, 100}, {200, 200}}, {{201, 101}, {200, 200}}, {{500, 100}, {100, 200}}, {{100, 400}, {250, 100}},
  };
  for (const Case& c : cases) {
    const POINT p = SimulatorCentre(c.size, area);
    EXPECT_EQ(c.at, std::make_pair((int)p.x, (int)p.y)) << c.size.cx << "x" << c.size.cy;
  }
}

// Children X (active), A and B in z-order: Ctrl+Tab, Tab reaches A (now on
// top: A, X, B), then B; Shift steps up.
TEST(CtrlTab, StepsGoDownTheZOrderByTheDepth) {
  // The depth is passed by reference and carried from one call to the next. The active child is
  // index 0 both times, because the child just reached has come to the top.
  int depth = 1;
  EXPECT_EQ(1, SimulatorCtrlTabStep(3, 0, depth, false));
  EXPECT_EQ(2, depth);
  EXPECT_EQ(2, SimulatorCtrlTabStep(3, 0, depth, false));
  EXPECT_EQ(2, depth) << "the depth stays below the number of children";
  // The step is the depth, wrapped round the count: from 1 of 4 at depth 3, forward, (1 + 3) % 4 =
  // 0. Shift goes the other way, from 0 at depth 2 to 4 - 2 = 2, and lowers the depth by one, but
  // not below 1. Forward raises it up to count - 1, yet a single child keeps depth 1.
  struct Case {
    int count, active, depth;
    bool shift;
    int reached, depthAfter;
  } cases[] = {
      {3, 0, 1, true, 2, 1},  {3, 2, 1, false, 0, 2}, {4, 1, 3, false, 0, 3}, {4, 0, 2, true, 2, 1},
      {1, 0, 1, false, 0, 1}, {2, 0, 1, false, 1, 1},
  };
  for (const Case& c : cases) {
    int d = c.depth;
    EXPECT_EQ(c.reached, SimulatorCtrlTabStep(c.count, c.active, d, c.shift)) << c.count << "/" << c.active;
    EXPECT_EQ(c.depthAfter, d) << c.count << "/" << c.active;
  }
  // Without children there is no index to give, so the answer is -1 and callers must test for it
  // before using it.
  int none = 1;
  EXPECT_EQ(-1, SimulatorCtrlTabStep(0, 0, none, false));
}

// A form's window-property requests: the name and value in any case, the
// state changes a window that cannot be sized refuses, and a minimise that
// needs an icon record not yet marked.
TEST(SimulatorWindowProperty, NamesAndValuesGiveTheirActions) {
  typedef SimulatorWindowAction A;
  // Each property has its own words: "Max" works for MDIStatus and not for ShowWindow, "Maximize"
  // the other way round. A window that cannot be sized refuses Max and Normal but still takes Min.
  // Icon needs the record too, though its value may be empty.
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    bool resizable, hasIcon, marked;
    A expected;
  } cases[] = {
      {L"MDIStatus", L"Max", true, true, false, A::Maximize},
      {L"mdistatus", L"MAX", true, false, false, A::Maximize},
      {L"MDIStatus", L"Min", true, true, false, A::Minimize},
      {L"MDIStatus", L"Min", true, true, true, A::None},
      {L"MDIStatus", L"Min", true, false, false, A::None},
      {L"MDIStatus", L"Normal", true, true, true, A::Restore},
      {L"MDIStatus", L"Maximize", true, true, false, A::None},
      {L"MDIStatus", L"", true, true, false, A::None},
      {L"MDIStatus", L"Max", false, true, false, A::None},
      {L"MDIStatus", L"Normal", false, true, false, A::None},
      {L"MDIStatus", L"Min", false, true, false, A::Minimize},
      {L"ShowWindow", L"Maximize", true, true, false, A::Maximize},
      {L"ShowWindow", L"minimize", true, true, false, A::Minimize},
      {L"ShowWindow", L"Restore", true, true, true, A::Restore},
      {L"ShowWindow", L"Show", true, false, false, A::Show},
      {L"ShowWindow", L"HIDE", false, false, false, A::Hide},
      {L"ShowWindow", L"Max", true, true, false, A::None},
      {L"Icon", L"logo", true, true, false, A::Icon},
      {L"icon", L"", true, true, false, A::Icon},
      {L"Icon", L"logo", true, false, false, A::None},
      {L"Caption", L"Max", true, true, false, A::None},
      {nullptr, nullptr, true, true, false, A::None},
  };
  // The last row has null for both strings, so the message must test them before wcslen, which may
  // not be given null.
  for (const auto& c : cases)
    EXPECT_EQ((int)c.expected,
              (int)SimulatorWindowPropertyAction(c.name, c.value, c.resizable, c.hasIcon, c.marked))
        << (c.name ? std::string(c.name, c.name + wcslen(c.name)) : std::string("null")) << " "
        << (c.value ? std::string(c.value, c.value + wcslen(c.value)) : std::string("null"));
}

// A maximised child's place over a 600 x 400 client area.
TEST(SimulatorMaximisedChild, CoversTheClientAreaWithItsFrameOutside) {
  // f widens the child on the left and right, g at the top and bottom, and a caption of 19 is
  // pushed out above. For 6, 6 with a caption: y = -6 - 19 = -25 and height = 400 + 12 + 19 = 431.
  // The track height also grows by 19, to 1019, and neither track value may end below the size, so
  // 300 x 200 rises to 608 x 429.
  const struct {
    int f, g;
    bool caption;
    POINT track;
    POINT position, size, trackOut;
  } cases[] = {
      {6, 6, false, {1000, 1000}, {-6, -6}, {612, 412}, {1000, 1000}},
      {6, 6, true, {1000, 1000}, {-6, -25}, {612, 431}, {1000, 1019}},
      {4, 5, false, {300, 200}, {-4, -5}, {608, 410}, {608, 410}},
      {4, 5, true, {300, 200}, {-4, -24}, {608, 429}, {608, 429}},
      {0, 0, false, {600, 100}, {0, 0}, {600, 400}, {600, 400}},
  };
  for (const auto& c : cases) {
    const SimulatorMaximisedPlace p = SimulatorMaximisedChild(SIZE{600, 400}, c.f, c.g, c.caption, 19, c.track);
    EXPECT_EQ(Places({{c.position.x, c.position.y}, {c.size.x, c.size.y}, {c.trackOut.x, c.trackOut.y}}),
              Places({{p.position.x, p.position.y}, {p.size.x, p.size.y}, {p.track.x, p.track.y}}))
        << c.f << "," << c.g << " caption " << c.caption;
  }
}

// A window's six places by name, read and set on (100, 50)-(400, 250).
TEST(SimulatorRectPart, NamesReadAndSetTheirPlace) {
  // Setting Left or Top moves the rectangle and keeps its size: Left = 10 takes the right edge to
  // 310. Width, Height, Right and Bottom move just the far edge: Width = 120 gives 100 + 120 =
  // 220.
  const struct {
    const wchar_t* name;
    long read;
    long set;
    RECT after;
  } cases[] = {
      {L"Left", 100, 10, {10, 50, 310, 250}},   {L"top", 50, 0, {100, 0, 400, 200}},
      {L"WIDTH", 300, 120, {100, 50, 220, 250}}, {L"Height", 200, 80, {100, 50, 400, 130}},
      {L"Right", 400, 500, {100, 50, 500, 250}}, {L"bottom", 250, 260, {100, 50, 400, 260}},
  };
  for (const auto& c : cases) {
    RECT r = {100, 50, 400, 250};
    // None of the places is -7, so a read that fails to write its result shows up.
    long value = -7;
    EXPECT_TRUE(QzRectPart(r, c.name, value));
    EXPECT_EQ(c.read, value);
    EXPECT_TRUE(QzSetRectPart(r, c.name, c.set));
    EXPECT_EQ(Places({{c.after.left, c.after.top}, {c.after.right, c.after.bottom}}),
              Places({{r.left, r.top}, {r.right, r.bottom}}))
        << std::string(c.name, c.name + wcslen(c.name));
  }
  RECT r = {100, 50, 400, 250};
  long value = -7;
  EXPECT_FALSE(QzRectPart(r, L"Size", value));
  EXPECT_EQ(-7, value) << "another name leaves the value";
  EXPECT_FALSE(QzSetRectPart(r, L"Size", 5));
  EXPECT_FALSE(QzRectPart(r, nullptr, value));
  EXPECT_EQ(Places({{100, 50}, {400, 250}}), Places({{r.left, r.top}, {r.right, r.bottom}}));
}

// The background image on a 600 x 400 client area, for a bitmap of 80 x 60.
TEST(SimulatorBackground, TheImagesPlaceFollowsItsSizeAndAlignment) {
  // A size that is empty, null, zero or negative falls back to the bitmap's own, 80 x 60, and
  // "Max" takes the whole client side. Centring gives (600 - 80) / 2 = 260 and (400 - 60) / 2 =
  // 170. An image wider than the client is not cut down: 700 runs from -50 to 650.
  const struct {
    const wchar_t *width, *height, *align, *valign;
    RECT expected;
  } cases[] = {
      {L"", L"", L"", L"", {260, 170, 340, 230}},
      {L"Max", L"max", L"LEFT", L"top", {0, 0, 600, 400}},
      {L"0", L"-5", L"left", L"Top", {0, 0, 80, 60}},
      {L"100", L"50", L"RIGHT", L"BOTTOM", {500, 350, 600, 400}},
      {L"100", L"50", L"Middle", L"Centre", {250, 175, 350, 225}},
      {L"700", L"", L"", L"", {-50, 170, 650, 230}},
      {nullptr, nullptr, nullptr, nullptr, {260, 170, 340, 230}},
  };
  for (const auto& c : cases) {
    const RECT r = SimulatorBackgroundRect(RECT{0, 0, 600, 400}, SIZE{80, 60}, c.width, c.height,
                                           SimulatorBackgroundAlign(c.align, false),
                                           SimulatorBackgroundAlign(c.valign, true));
    EXPECT_EQ(Places({{c.expected.left, c.expected.top}, {c.expected.right, c.expected.bottom}}),
              Places({{r.left, r.top}, {r.right, r.bottom}}))
        << (c.width ? std::string(c.width, c.width + wcslen(c.width)) : std::string("null"));
  }
  EXPECT_EQ(0, SimulatorBackgroundAlign(L"Top", true));
  EXPECT_EQ(1, SimulatorBackgroundAlign(L"Top", false)) << "Top is no horizontal alignment";
  // The flag asks for the vertical words, so LEFT is unknown here and falls back to 1, centred.
  EXPECT_EQ(1, SimulatorBackgroundAlign(L"LEFT", true));
}

TEST(SimulatorReport, TitlesAndSortClicks) {
  typedef std::vector<std::wstring> Titles;
  // There are three titles whatever the text holds: missing ones are empty, an empty part keeps
  // its position, and a fourth, such as "d", is dropped.
  const struct {
    const wchar_t* text;
    Titles titles;
  } titles[] = {
      {L"Title:Description:Status", {L"Title", L"Description", L"Status"}},
      {L"Name", {L"Name", L"", L""}},
      {L"", {L"", L"", L""}},
      {L"a::c:d", {L"a", L"", L"c"}},
  };
  for (const auto& t : titles) EXPECT_EQ(t.titles, SimulatorReportTitles(t.text));

  // The rows are one sequence, and each expects the state left by those before it, so their order
  // matters. A second click on a column turns the direction, and another column starts ascending.
  // Columns 2 and -1 are refused and leave both fields as they were.
  const struct {
    int click;
    bool sorts;
    int column;
    bool ascending;
  } clicks[] = {{0, true, 0, true}, {0, true, 0, false}, {1, true, 1, true}, {2, false, 1, true},
                {1, true, 1, false}, {-1, false, 1, false}, {0, true, 0, true}};
  // Declared outside the loop so that the state carries over. The first click on column 0 must
  // give ascending, so a new object may not already count as sorted ascending by it.
  SimulatorReportSort sort;
  for (const auto& c : clicks) {
    EXPECT_EQ(c.sorts, sort.Click(c.click)) << c.click;
    EXPECT_EQ(c.column, sort.column);
    EXPECT_EQ(c.ascending, sort.ascending);
  }
}
