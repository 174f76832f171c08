// The docking bars' geometry as tables: the sizes a bar starts with, its
// client rectangle and edges, what the mouse hits, the row's shared length,
// how far an edge may go, and the answers to the form's questions by name.
#include <gtest/gtest.h>

#include <vector>

#include "QzDockBarGeometry.h"

namespace {
// The overloads turn a size or rectangle into a plain list, so that one EXPECT_EQ compares all the
// numbers and a failure prints each of them.
std::vector<long> Of(SIZE s) { return {s.cx, s.cy}; }
std::vector<long> Of(RECT r) { return {r.left, r.top, r.right, r.bottom}; }

// The same edge width goes on all four sides. The Horz and Vert sizes keep their defaults, so the
// start sizes come from Right and Bottom unless a test sets them.
QzDockBar Record(int w, int h, int border, int edge, int xbutton) {
  QzDockBar r;
  r.Right = w, r.Bottom = h, r.Border = border, r.XButton = xbutton;
  r.LEdge = r.TEdge = r.REdge = r.BEdge = edge;
  return r;
}
}  // namespace

// A border of 1 adds 2 to both directions, and the edge widths count only along with a border. The
// close button adds 12 for the gripper, along the bar only: to the width when horizontal, to the
// height when vertical, to nothing when floating. First case: 200 + 2 + 2*2 + 12 = 218 wide as a
// horizontal bar, and 100 + 2 + 2*2 = 106 high.
TEST(DockBarSizes, TheRecordsRectangleGrowsByItsBorderAndGripper) {
  struct Case {
    const char* what;
    QzDockBar record;
    std::vector<long> horz, vert, floating;
  } cases[] = {
      {"border 1, edges 2, close button", Record(200, 100, 1, 2, 1), {218, 106}, {206, 118}, {206, 106}},
      {"no border, no button", Record(200, 100, 0, 2, 0), {200, 100}, {200, 100}, {200, 100}},
      {"border without edges", Record(150, 80, 1, 0, 0), {152, 82}, {152, 82}, {152, 82}},
      {"button alone", Record(150, 80, 0, 0, 1), {162, 80}, {150, 92}, {150, 80}},
  };
  for (const Case& c : cases) {
    const QzBarSizes s = QzDockBarStartSizes(c.record);
    EXPECT_EQ(c.horz, Of(s.horz)) << c.what;
    EXPECT_EQ(c.vert, Of(s.vert)) << c.what;
    EXPECT_EQ(c.floating, Of(s.floating)) << c.what;
  }
}

// One nonzero member is enough for the pair to be taken as given, so Horzcy 50 yields {0, 50} and
// the record's width of 200 is not filled in. The floating pair, left unset, still falls back to
// the record's 200 x 100.
TEST(DockBarSizes, AGivenSizeReplacesItsWholePair) {
  QzDockBar r = Record(200, 100, 0, 0, 0);
  r.Horzcy = 50;
  r.Vertcx = 120, r.Vertcy = 300;
  const QzBarSizes s = QzDockBarStartSizes(r);
  EXPECT_EQ((std::vector<long>{0, 50}), Of(s.horz)) << "Horzcy 50 with Horzcx 0";
  EXPECT_EQ((std::vector<long>{120, 300}), Of(s.vert));
  EXPECT_EQ((std::vector<long>{200, 100}), Of(s.floating));
}

// The numbers are for a window of 100 x 80. With edges of 4 the client starts at 2 + 4 = 6 and
// ends at 100 - 6 = 94 across. A close button moves its start by a further 12, to 18: on the left
// for a bar along the top, at the top for a bar at the side. The button itself is 11 x 11.
TEST(DockBarFrame, TheClientLiesInsideTheEdgesAndGripper) {
  struct Case {
    const char* what;
    QzBarFrameState state;
    std::vector<long> client, button;
  } cases[] = {
      {"no edges, top", {kBarTop, true, true, false, 0, 0, 0, 0}, {2, 2, 98, 80}, {0, 0, 0, 0}},
      {"no edges, left", {kBarLeft, true, true, false, 0, 0, 0, 0}, {2, 2, 98, 80}, {0, 0, 0, 0}},
      {"edges 4, left", {kBarLeft, true, true, false, 4, 4, 4, 4}, {6, 6, 94, 75}, {0, 0, 0, 0}},
      {"edges 4, top, close button", {kBarTop, true, true, true, 4, 4, 4, 4}, {18, 6, 94, 75}, {5, 6, 16, 17}},
      {"edges 4, right, close button", {kBarRight, true, true, true, 4, 4, 4, 4}, {6, 18, 94, 75}, {82, 5, 93, 16}},
      {"floating with a close button has no gripper", {kBarFloating, true, true, true, 0, 0, 0, 0},
       {2, 2, 98, 80}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const QzBarFrameLayout l = QzBarNonClientLayout(100, 80, c.state);
    EXPECT_EQ(c.client, Of(l.client)) << c.what;
    EXPECT_EQ(c.button, Of(l.closeButton)) << c.what;
  }
}

// A docked bar flags the edge that faces the inside of the frame, then one more towards each
// neighbour: left or top when it is not the first of its row, right or bottom when it is not the
// last. A floating bar flags none, even with first and last both false.
TEST(DockBarFrame, TheEdgesFaceTheNeighboursAndTheFramesInside) {
  struct Case {
    const char* what;
    QzBarSide side;
    bool first, last;
    bool left, top, right, bottom;
  } cases[] = {
      {"top, alone", kBarTop, true, true, false, false, false, true},
      {"bottom, alone", kBarBottom, true, true, false, true, false, false},
      {"left, alone", kBarLeft, true, true, false, false, true, false},
      {"right, alone", kBarRight, true, true, true, false, false, false},
      {"top, middle of its row", kBarTop, false, false, true, false, true, true},
      {"left, last of its row", kBarLeft, false, true, false, true, true, false},
      {"floating", kBarFloating, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // All four widths are 3 here, so the differences between the cases come from the side and the
    // place in the row alone.
    const QzBarEdges e = QzBarNonClientLayout(100, 80, {c.side, c.first, c.last, false, 3, 3, 3, 3}).edges;
    EXPECT_EQ((std::vector<bool>{c.left, c.top, c.right, c.bottom}),
              (std::vector<bool>{e.flagLeft, e.flagTop, e.flagRight, e.flagBottom}))
        << c.what;
  }
}

TEST(DockBarFrame, TheMouseSizesOnlyOnAFlaggedEdgeOfAFreeBar) {
  // A bar of 200 x 300 docked at the left with edges 4: its right edge sizes it.
  const QzBarFrameLayout left = QzBarNonClientLayout(200, 300, {kBarLeft, true, true, true, 4, 4, 4, 4});
  // Edge widths of 4 are given here too, so the floating case shows that the widths alone do not
  // make an edge sizable.
  const QzBarFrameLayout floating = QzBarNonClientLayout(200, 300, {kBarFloating, true, true, false, 4, 4, 4, 4});
  struct Case {
    const char* what;
    const QzBarFrameLayout* layout;
    QzBarSide side;
    int fixed;
    POINT at;
    int hit;
  } cases[] = {
      {"right edge", &left, kBarLeft, 0, {197, 150}, HTRIGHT},
      {"right edge, mode 2 still sizes", &left, kBarLeft, 2, {197, 150}, HTRIGHT},
      {"right edge, mode 1 does not size", &left, kBarLeft, 1, {197, 150}, HTCLIENT},
      {"outside the strip", &left, kBarLeft, 0, {194, 150}, HTCLIENT},
      {"left side has no flag", &left, kBarLeft, 0, {2, 150}, HTCLIENT},
      {"the strip's ends belong to the top and bottom edges' places", &left, kBarLeft, 0, {197, 2}, HTRIGHT},
      {"close button", &left, kBarLeft, 1, {190, 10}, HTCLOSE},
      {"floating never sizes", &floating, kBarFloating, 0, {197, 150}, HTCLIENT},
  };
  // The fixed mode matters to sizing only: mode 1 turns the right edge into HTCLIENT, yet the
  // close button still answers HTCLOSE under it. With edges of 4 on a width of 200, x = 197 lies
  // in the strip and x = 194 just inside it.
  for (const Case& c : cases)
    EXPECT_EQ(c.hit, QzBarHitTest(c.at, 200, 300, *c.layout, c.side, c.fixed)) << c.what;
}

TEST(DockBarFrame, AnEdgeStripOfABarAlongTheTopIsShortenedAtItsEnds) {
  // The edges are filled in by hand, without the layout function, with only left and right
  // flagged. HTTOP therefore has no strip and gives the empty rectangle.
  QzBarEdges e;
  e.left = e.right = 5;
  e.flagLeft = e.flagRight = true;
  e.showEdges = true;
  // A strip lies 1 pixel in from the window's side and is as wide as the edge: 1 to 6 at the left,
  // 94 to 99 at the right. Along a top bar it runs from 6 to 74, but along a left bar from 1 to
  // 79.
  EXPECT_EQ((std::vector<long>{1, 6, 6, 74}), Of(QzBarEdgeRect(100, 80, e, kBarTop, HTLEFT)));
  EXPECT_EQ((std::vector<long>{94, 6, 99, 74}), Of(QzBarEdgeRect(100, 80, e, kBarTop, HTRIGHT)));
  EXPECT_EQ((std::vector<long>{1, 1, 6, 79}), Of(QzBarEdgeRect(100, 80, e, kBarLeft, HTLEFT)));
  EXPECT_EQ((std::vector<long>{0, 0, 0, 0}), Of(QzBarEdgeRect(100, 80, e, kBarTop, HTTOP)));
}

// The lengths are to add up to the available length plus 2 for each bar: 300 for two bars gives
// 152 + 152 = 304. A minimum wins over that sum, so two bars of 8 stay at 16 in all although 4 + 4
// = 8 was asked for.
TEST(DockBarRow, TheBarsShareTheRowsLength) {
  struct Case {
    const char* what;
    std::vector<int> lengths, minimums;
    std::vector<bool> keep;
    int available;
    std::vector<int> want;
  } cases[] = {
      {"one bar takes all", {100}, {8}, {true}, 600, {602}},
      {"two bars grow in turns", {100, 100}, {8, 8}, {false, false}, 300, {152, 152}},
      {"an odd pixel goes to the first", {100, 100}, {8, 8}, {false, false}, 301, {153, 152}},
      {"shrinking stops at the minimum", {10, 300}, {8, 8}, {false, false}, 100, {8, 96}},
      {"a kept size gives way only when the others cannot", {100, 100}, {8, 8}, {true, false}, 300, {100, 204}},
      {"kept bars give once the others are at their minimum", {100, 9}, {8, 8}, {true, false}, 60, {56, 8}},
      {"all at their minimum: nothing more", {8, 8}, {8, 8}, {false, false}, 4, {8, 8}},
  };
  // The cases are not const because the function changes lengths and keep flags in place. It
  // leaves every flag false, even where the kept bar did not have to change, so a caller must set
  // them again before the next sharing.
  for (Case& c : cases) {
    QzShareRowLength(c.lengths, c.minimums, c.keep, c.available);
    EXPECT_EQ(c.want, c.lengths) << c.what;
    EXPECT_EQ(std::vector<bool>(c.keep.size(), false), c.keep) << c.what << ": keep flags left";
  }
}

// Edge i lies between bars i and i + 1. The bar behind the movement grows, and the bars ahead give
// up length in turn, nearest first, down to their minimum of 8; the total stays the same. Moving
// edge 0 by 30 over {100, 20, 100} takes 12 from the second bar and 18 from the third. The result
// is the distance really moved, with its sign: -24 of -30 when two bars of 20 can give only 12
// each.
TEST(DockBarRow, AnEdgeMovesWithinTheSpareLengthOfItsSides) {
  struct Case {
    const char* what;
    std::vector<int> lengths;
    int edge, delta, moved;
    std::vector<int> want;
  } cases[] = {
      {"forward", {100, 100, 100}, 0, 30, 30, {130, 70, 100}},
      {"forward past the neighbour's minimum takes from the next", {100, 20, 100}, 0, 30, 30, {130, 8, 82}},
      {"forward, no more than all spare", {100, 10, 10}, 0, 30, 4, {104, 8, 8}},
      {"back", {100, 100, 100}, 1, -40, -40, {100, 60, 140}},
      {"back through two bars", {20, 20, 100}, 1, -30, -24, {8, 8, 124}},
      {"no edge after the last bar", {100, 100}, 1, 10, 0, {100, 100}},
  };
  for (Case& c : cases) {
    // The minimums need one entry per bar, so they are sized from the case's lengths.
    const std::vector<int> mins(c.lengths.size(), kBarMinimum);
    EXPECT_EQ(c.moved, QzMoveRowEdge(c.lengths, mins, c.edge, c.delta)) << c.what;
    EXPECT_EQ(c.want, c.lengths) << c.what;
  }
  // The highest thickness is the present one plus the free room less 2: 200 + 500 - 2 = 698. The
  // lowest is the minimum as passed in.
  const QzTrackLimits across = QzAcrossRowLimits(200, 8, 500);
  EXPECT_EQ((std::vector<int>{8, 698}), (std::vector<int>{across.lowest, across.highest}));
  const QzTrackLimits full = QzAcrossRowLimits(200, 8, 0);
  EXPECT_EQ((std::vector<int>{8, 198}), (std::vector<int>{full.lowest, full.highest})) << "no free room: no growth";
}

// The answer depends on the side as well as the name, and case is ignored: left lies along a
// horizontal row, bottom along a vertical one. A floating bar is in no row, so the answer is
// false.
TEST(DockBarQuestions, ASetRequestAlongTheRowChangesOnlyTheThickness) {
  EXPECT_TRUE(QzBarSetIsAlongRow(kBarTop, L"Left"));
  EXPECT_FALSE(QzBarSetIsAlongRow(kBarTop, L"width"));
  EXPECT_TRUE(QzBarSetIsAlongRow(kBarLeft, L"bottom"));
  EXPECT_FALSE(QzBarSetIsAlongRow(kBarFloating, L"left"));
}

TEST(DockBarQuestions, InformationByName) {
  QzDockBar r = Record(200, 100, 1, 2, 1);
  r.Text = L"Tools";
  r.Fixed = 2;
  // The right edge is made wider than the others before the start sizes are taken, so it shows up
  // in them: Horzcx is 200 + 2 + (2 + 5) + 12 = 221, while vertcy has only the top and bottom
  // edges, 100 + 2 + 4 + 12 = 118.
  r.REdge = 5;
  QzBarState s;
  s.side = kBarLeft;
  s.rowIndex = 1;
  s.closeButton = true;
  s.sizes = QzDockBarStartSizes(r);
  struct Case {
    const wchar_t* name;
    const wchar_t* answer;
  } cases[] = {{L"align", L"Left"},   {L"Index", L"1"},   {L"SubIndex", L"0"}, {L"Fixed", L"2"},
               {L"Text", L"Tools"},   {L"xbutton", L"1"}, {L"Visible", L"1"},  {L"REdge", L"5"},
               {L"Float", L"0"},      {L"Horzcx", L"221"}, {L"vertcy", L"118"}, {L"Colour", L""}};
  // Names match in any case and every answer is text, numbers included. A name that is not known,
  // such as Colour, gives an empty string.
  for (const Case& c : cases) EXPECT_EQ(c.answer, QzBarInfo(r, s, c.name)) << c.name;
  s.side = kBarFloating;
  EXPECT_EQ(L"", QzBarInfo(r, s, L"align")) << "a floating bar has no side";
  EXPECT_EQ(L"1", QzBarInfo(r, s, L"Float"));
}
