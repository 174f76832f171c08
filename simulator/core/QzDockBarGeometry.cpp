/*
 * Pure arithmetic for docking bars: it works on sizes, rectangles and flags passed in and touches
 * no window. The non-client layout comes first, because its edges and close button are what the
 * edge strips and the hit test read. The row functions work on parallel vectors with one entry per
 * bar, so lengths, minimums and keep flags must have the same size. Neighbouring bars overlap by 2
 * pixels, which is why row totals count each length less 2.
 */
#include "QzDockBarGeometry.h"

#include <algorithm>

QzBarSide QzBarSideOf(int dockBarId) {
  switch (dockBarId) {
    case kDockTop: return kBarTop;
    case kDockBottom: return kBarBottom;
    case kDockLeft: return kBarLeft;
    case kDockRight: return kBarRight;
    default: return kBarFloating;
  }
}

QzBarSizes QzDockBarStartSizes(const QzDockBar& r) {
  const SIZE whole{r.Right - r.Left, r.Bottom - r.Top};
  QzBarSizes s;
  s.horz = s.vert = s.floating = whole;
  // One non-zero value replaces the whole pair, so a record with only Horzcx set starts with a
  // docked height of 0 before the border is added.
  if (r.Horzcx || r.Horzcy) s.horz = SIZE{r.Horzcx, r.Horzcy};
  if (r.Vertcx || r.Vertcy) s.vert = SIZE{r.Vertcx, r.Vertcy};
  if (r.Floatcx || r.Floatcy) s.floating = SIZE{r.Floatcx, r.Floatcy};
  // The extra 2 is added once per direction, not per edge: edges of 4 on all sides make every size
  // 10 wider and 10 higher.
  if (r.Border == 1) {
    const int across = r.TEdge + r.BEdge + 2, along = r.LEdge + r.REdge + 2;
    s.horz.cy += across;
    s.vert.cy += across;
    s.floating.cy += across;
    s.horz.cx += along;
    s.vert.cx += along;
    s.floating.cx += along;
  }
  // The gripper stands at the left of a horizontal bar and on top of a vertical one, so it costs
  // width in one case and height in the other. The floating size gets nothing, as a floating bar
  // has no gripper in the layout.
  if (r.XButton == 1) {
    s.horz.cx += kBarGripper;
    s.vert.cy += kBarGripper;
  }
  return s;
}

QzBarFrameLayout QzBarNonClientLayout(int cx, int cy, const QzBarFrameState& state) {
  QzBarFrameLayout out;
  QzBarEdges& e = out.edges;
  e.left = state.left, e.top = state.top, e.right = state.right, e.bottom = state.bottom;
  e.showEdges = e.left >= 1 || e.top >= 1 || e.right >= 1 || e.bottom >= 1;
  const bool floating = state.side == kBarFloating;
  if (!floating) {
    // Along the row an edge is flagged only where a neighbour follows; the outer ends of the row
    // have nothing to trade length with.
    if (QzBarIsHorz(state.side)) e.flagLeft = !state.firstInRow, e.flagRight = !state.lastInRow;
    else e.flagTop = !state.firstInRow, e.flagBottom = !state.lastInRow;
  }
  RECT c{e.left + 2, e.top + 2, cx - (e.right + 2), cy - (e.bottom >= 1 ? e.bottom + 1 : 0)};
  // The side facing the frame's inside is flagged whatever the bar's place in its row, since that
  // edge changes the thickness.
  switch (state.side) {
    case kBarTop: e.flagBottom = true; break;
    case kBarBottom: e.flagTop = true; break;
    case kBarLeft: e.flagRight = true; break;
    case kBarRight: e.flagLeft = true; break;
    default: break;
  }
  if (e.showEdges) {
    if (e.flagLeft) c.left += e.common;
    if (e.flagTop) c.top += e.common;
    if (e.flagRight) c.right -= e.common;
    if (e.flagBottom) c.bottom -= e.common;
  }
  out.hasGripper = !floating && state.closeButton;
  if (out.hasGripper) {
    POINT corner;
    // The corner is taken after the client has given up the gripper's 12 pixels, so it is measured
    // back from the new client edge. On a horizontal bar whose client began at x = 6, the client
    // moves to 18 and the button starts at 5.
    if (QzBarIsHorz(state.side)) {
      c.left += kBarGripper;
      corner = POINT{c.left - 13, c.top};
    } else {
      c.top += kBarGripper;
      corner = POINT{c.right - 12, c.top - 13};
    }
    out.closeButton = RECT{corner.x, corner.y, corner.x + kBarCloseButton, corner.y + kBarCloseButton};
  }
  // A window smaller than its edges and gripper gets an empty client, never one with its sides
  // crossed.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  out.client = c;
  return out;
}

RECT QzBarEdgeRect(int cx, int cy, const QzBarEdges& e, QzBarSide side, int which) {
  RECT w{0, 0, cx, cy};
  if (e.showEdges) w = RECT{1, 1, cx - 1, cy - 1};
  RECT r{0, 0, 0, 0};
  const bool horz = QzBarIsHorz(side), vert = side == kBarLeft || side == kBarRight;
  switch (which) {
    case HTLEFT:
      if (!e.flagLeft) return r;
      r = RECT{w.left, w.top, w.left + e.left, w.bottom};
      // On a horizontal bar the end strips stop short of the corners by their own width, leaving
      // those to the long edges. For a bar of 200 by 50 with a left edge of 4, the left strip is
      // 1, 5, 5, 45. Vertical bars shorten their top and bottom strips the same way.
      if (horz) r.top += e.left, r.bottom -= e.left;
      break;
    case HTRIGHT:
      if (!e.flagRight) return r;
      r = RECT{w.right - e.right, w.top, w.right, w.bottom};
      if (horz) r.top += e.right, r.bottom -= e.right;
      break;
    case HTTOP:
      if (!e.flagTop) return r;
      r = RECT{w.left, w.top, w.right, w.top + e.top};
      if (vert) r.left += e.top, r.right -= e.top;
      break;
    case HTBOTTOM:
      if (!e.flagBottom) return r;
      r = RECT{w.left, w.bottom - e.bottom, w.right, w.bottom};
      if (vert) r.left += e.bottom, r.right -= e.bottom;
      break;
  }
  return r;
}

namespace {
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
}  // namespace

int QzBarHitTest(POINT at, int cx, int cy, const QzBarFrameLayout& layout, QzBarSide side, int fixedMode) {
  // Tested before the fixed mode, so a bar that cannot be sized can still be closed.
  if (layout.hasGripper && Inside(layout.closeButton, at)) return HTCLOSE;
  if (side == kBarFloating || fixedMode == 1) return HTCLIENT;
  for (int which : {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM})
    if (Inside(QzBarEdgeRect(cx, cy, layout.edges, side, which), at)) return which;
  return HTCLIENT;
}

// Hands out the difference one pixel per bar and pass, so bars without a keep flag change evenly.
// Lengths 100 and 60 in 166 count as 98 + 58 = 156; the 10 left over make them 105 and 65.
void QzShareRowLength(std::vector<int>& lengths, const std::vector<int>& minimums, std::vector<bool>& keep,
                      int available) {
  const size_t n = lengths.size();
  if (!n) return;
  int used = 0;
  for (int l : lengths) used += l - 2;
  int d = available - used;
  // A lone bar takes the whole difference at once, without regard to its minimum.
  if (n == 1) {
    lengths[0] += d;
    keep[0] = false;
    return;
  }
  while (d != 0) {
    bool changed = false;
    for (size_t i = 0; i < n && d != 0; ++i) {
      if (keep[i]) continue;
      if (d < 0) {
        if (lengths[i] <= minimums[i]) continue;
        --lengths[i], ++d;
      } else {
        ++lengths[i], --d;
      }
      changed = true;
    }
    // Kept bars are drawn in only after a pass in which no other bar could change. Clearing the
    // flags lets the next pass use them, and with no flag left a further idle pass ends the loop,
    // so it cannot run forever.
    if (changed) continue;
    const bool anyKept = std::find(keep.begin(), keep.end(), true) != keep.end();
    if (!anyKept) break;  // every bar at its minimum: nothing more to give
    std::fill(keep.begin(), keep.end(), false);
  }
  std::fill(keep.begin(), keep.end(), false);
}

// Starting from 2 makes a single bar count its full length. Four bars of 50 in 120 run 50, 98,
// 146, so bar 2 is the one that fails: self 0 or 1 breaks before it, self 2 takes its minimum,
// self 3 breaks after it.
QzRowFit QzFitRowMinimums(const std::vector<int>& smallest, int self, int available) {
  int total = 2;
  for (int i = 0; i < (int)smallest.size(); ++i) {
    total += smallest[i] - 2;
    if (total <= available) continue;
    if (i > self) return QzRowFit{kRowBreakBefore, i};
    if (i == self) return QzRowFit{kRowSelfAtMinimum, i};
    return QzRowFit{kRowBreakAfter, i};
  }
  return QzRowFit{kRowFits, -1};
}

QzTrackLimits QzAcrossRowLimits(int thickness, int rowMinimum, int freeRoom) {
  QzTrackLimits t{rowMinimum, thickness + freeRoom - 2};
  // Little free room can put the upper limit below the row's minimum; the minimum wins and the
  // range shrinks to one value.
  if (t.highest < t.lowest) t.highest = t.lowest;
  return t;
}

// What the grower gains the givers lose, so the row's total length stays the same. Lengths 50, 30,
// 40 with minimums of 20, edge 0 and delta 25: the spare room is 10 + 20, bar 0 grows to 75, bar 1
// gives 10 and bar 2 gives 15. A larger delta is cut to the spare 30.
int QzMoveRowEdge(std::vector<int>& lengths, const std::vector<int>& minimums, int edge, int delta) {
  const int n = (int)lengths.size();
  if (edge < 0 || edge + 1 >= n || delta == 0) return 0;
  // The side that gives: after the edge for a move forward, before it for a move back.
  const int step = delta > 0 ? 1 : -1;
  const int firstGiver = delta > 0 ? edge + 1 : edge;
  const int grower = delta > 0 ? edge : edge + 1;
  int spare = 0;
  for (int i = firstGiver; i >= 0 && i < n; i += step) spare += std::max(0, lengths[i] - minimums[i]);
  int want = std::min(std::abs(delta), spare);
  lengths[grower] += want;
  int left = want;
  for (int i = firstGiver; left > 0 && i >= 0 && i < n; i += step) {
    const int give = std::min(left, std::max(0, lengths[i] - minimums[i]));
    lengths[i] -= give;
    left -= give;
  }
  return step * want;
}

bool QzBarSetIsAlongRow(QzBarSide side, const std::wstring& name) {
  const wchar_t* n = name.c_str();
  if (QzBarIsHorz(side)) return !_wcsicmp(n, L"left") || !_wcsicmp(n, L"right");
  if (side == kBarLeft || side == kBarRight) return !_wcsicmp(n, L"top") || !_wcsicmp(n, L"bottom");
  return false;
}

std::wstring QzBarInfo(const QzDockBar& r, const QzBarState& s, const std::wstring& name) {
  // Indexed by QzBarSide, so the order must follow that enum; floating answers with an empty text.
  static const wchar_t* const kSides[] = {L"Top", L"Bottom", L"Left", L"Right", L""};
  const wchar_t* n = name.c_str();
  auto num = [](int v) { return std::to_wstring(v); };
  if (!_wcsicmp(n, L"Align")) return kSides[s.side];
  if (!_wcsicmp(n, L"Index")) return num(s.rowIndex);
  if (!_wcsicmp(n, L"SubIndex")) return num(s.subIndex);
  if (!_wcsicmp(n, L"Fixed")) return num(r.Fixed);
  if (!_wcsicmp(n, L"Session")) return num(r.Session);
  if (!_wcsicmp(n, L"Text")) return r.Text;
  if (!_wcsicmp(n, L"Scroll")) return num(r.Scroll);
  // The close button, visibility and sizes are answered from the bar's present state, not from the
  // record it started with. Names match in any case.
  if (!_wcsicmp(n, L"XButton")) return num(s.closeButton ? 1 : 0);
  if (!_wcsicmp(n, L"AddMenu")) return num(r.AddMenu);
  if (!_wcsicmp(n, L"Visible")) return num(s.visible ? 1 : 0);
  if (!_wcsicmp(n, L"Border")) return num(r.Border);
  if (!_wcsicmp(n, L"LEdge")) return num(r.LEdge);
  if (!_wcsicmp(n, L"TEdge")) return num(r.TEdge);
  if (!_wcsicmp(n, L"REdge")) return num(r.REdge);
  if (!_wcsicmp(n, L"BEdge")) return num(r.BEdge);
  if (!_wcsicmp(n, L"Float")) return num(s.side == kBarFloating ? 1 : 0);
  if (!_wcsicmp(n, L"FixedSize")) return num(r.FixedSize);
  if (!_wcsicmp(n, L"Horzcx")) return num(s.sizes.horz.cx);
  if (!_wcsicmp(n, L"Horzcy")) return num(s.sizes.horz.cy);
  if (!_wcsicmp(n, L"Vertcx")) return num(s.sizes.vert.cx);
  if (!_wcsicmp(n, L"Vertcy")) return num(s.sizes.vert.cy);
  if (!_wcsicmp(n, L"Floatcx")) return num(s.sizes.floating.cx);
  if (!_wcsicmp(n, L"Floatcy")) return num(s.sizes.floating.cy);
  return L"";
}
