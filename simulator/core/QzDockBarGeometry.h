// The geometry of the resizable docking bars: the three sizes a bar starts
// with, its client rectangle inside its edges and gripper, its sizing edges
// and what the mouse hits there, how the bars of a row share its length, how
// far an edge may be dragged, and the bar's answers to its form's geometry
// questions by name.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "QzStartRecords.h"

// Where a bar sits: docked along one side of the frame, or floating.
enum QzBarSide { kBarTop, kBarBottom, kBarLeft, kBarRight, kBarFloating };
QzBarSide QzBarSideOf(int dockBarId);  // kDockTop... of the records; anything else floats
inline bool QzBarIsHorz(QzBarSide side) { return side == kBarTop || side == kBarBottom; }

// The remembered sizes (width, height) docked at top or bottom, docked at
// left or right, and floating.
struct QzBarSizes {
  SIZE horz{100, 100}, vert{100, 100}, floating{100, 100};
};
// What a bar made from the record starts with: the record's rectangle for
// all three, replaced by Horzcx/Horzcy and so on when one of a pair is not
// 0; a border adds its edges, a close button the gripper's room.
QzBarSizes QzDockBarStartSizes(const QzDockBar& record);

const int kBarGripper = 12;     // the gripper strip with its close button
const int kBarCloseButton = 11;  // the close button is a square of this side
const int kBarMinimum = 8;       // the smallest length and thickness of a bar

// The edge widths and which sides carry a sizing edge.
struct QzBarEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool flagLeft = false, flagTop = false, flagRight = false, flagBottom = false;
  bool showEdges = false;  // some width is 1 or more
  int common = 0;          // the drawn edge lines' width
};

// What the non-client layout of a bar needs to know.
struct QzBarFrameState {
  QzBarSide side = kBarTop;
  bool firstInRow = true, lastInRow = true;
  bool closeButton = false;  // the gripper and its close button are shown
  int left = 0, top = 0, right = 0, bottom = 0;  // the record's edge widths
};
struct QzBarFrameLayout {
  QzBarEdges edges;
  RECT client{};       // in the window's coordinates (the window's top left is 0, 0)
  bool hasGripper = false;
  RECT closeButton{};  // empty without one
};
// The client rectangle of a window of size (cx, cy), the edges facing the
// bar's neighbours and the frame's inside, and the gripper's close button.
QzBarFrameLayout QzBarNonClientLayout(int cx, int cy, const QzBarFrameState& state);

// The strip of a flagged side along the window (window coordinates); empty
// for a side without its flag.
RECT QzBarEdgeRect(int cx, int cy, const QzBarEdges& edges, QzBarSide side, int which /* HTLEFT... */);
// HTLEFT, HTTOP, HTRIGHT, HTBOTTOM over an edge, HTCLOSE over the close
// button, else HTCLIENT; floating or fixed mode 1 never sizes.
int QzBarHitTest(POINT at, int cx, int cy, const QzBarFrameLayout& layout, QzBarSide side, int fixedMode);

// The row's length shared out: lengths are the bars' remembered lengths
// (changed in place), minimums their lower limits, keep their keep-size
// flags (cleared as the sharing needs); available is the dock bar's length.
// Each bar counts its length less the 2 pixels it overlaps its neighbour.
void QzShareRowLength(std::vector<int>& lengths, const std::vector<int>& minimums, std::vector<bool>& keep,
                      int available);

// Where a row stops fitting its dock bar when its bars are at their
// smallest (an ordinary bar at its window length, a resizable bar at its
// smallest length): counted from 2, each bar adding its length less the 2
// pixels it overlaps its neighbour, the first bar that takes the total past
// available. Past this bar (self) the row breaks before it and the bars
// before the break share the row; at this bar it takes its smallest
// length; before it the row breaks after that bar and this bar's row is
// not laid out now.
enum QzRowFitKind { kRowFits, kRowBreakBefore, kRowSelfAtMinimum, kRowBreakAfter };
struct QzRowFit {
  QzRowFitKind kind;
  int at;  // the bar that did not fit (-1 when all fit)
};
QzRowFit QzFitRowMinimums(const std::vector<int>& smallest, int self, int available);

// A rectangle of a window cx wide seen from the window's other side: the
// places of a right-to-left bar's non-client parts on the screen.
inline RECT QzMirrorRect(const RECT& r, int cx) { return RECT{cx - r.right, r.top, cx - r.left, r.bottom}; }

// How far an edge across the row may go: the bar may shrink to the largest
// minimum thickness of the row and grow by the frame's free room less 2.
struct QzTrackLimits {
  int lowest, highest;  // the thickness the bar may take
};
QzTrackLimits QzAcrossRowLimits(int thickness, int rowMinimum, int freeRoom);
// An edge between bars of a row moved by delta: the bar before the edge
// (index edge) and those after it (or before it, for a negative delta)
// give up length down to their minimums, nearest first; the answer is how
// far the edge really moved.
int QzMoveRowEdge(std::vector<int>& lengths, const std::vector<int>& minimums, int edge, int delta);

// A set request by name (QzSetRectPart) that changes only the bar's thickness: across its row
// ("left"/"right" docked at top or bottom, "top"/"bottom" docked at a side).
bool QzBarSetIsAlongRow(QzBarSide side, const std::wstring& name);

// The bar's answer to an information request by name ("" for an unknown
// name): the record's values and what the bar knows of itself.
struct QzBarState {
  QzBarSide side = kBarTop;
  int rowIndex = 0, subIndex = 0;
  bool visible = true, closeButton = false;
  QzBarSizes sizes;
};
std::wstring QzBarInfo(const QzDockBar& record, const QzBarState& state, const std::wstring& name);
