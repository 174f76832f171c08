/*
 * Decides, from its arguments alone, how child form windows route keys, size their client area and
 * are arranged. A menu command or a text is turned into a QzArrangeKind, from which QzArrangeRects
 * computes one rectangle per window; QzPlanArrangement separately tells from the active child
 * whether to arrange and what to do before. No window is touched and no state is kept.
 */
#include "QzChildWindowRules.h"

#include <algorithm>
#include <wchar.h>

const wchar_t kQzWantsCtrlTabProp[] = L"Tab";

namespace {
bool IsCtrlKeyOfTheFrame(UINT key) {
  return key == VK_TAB || key == VK_F3 || key == VK_F4 || key == VK_F5 || key == VK_F6;
}
}  // namespace

// The order of the tests matters: F4 with the left Alt must be caught before the general system
// key test, which would send it to Enclosing alone.
QzChildKeyRoute QzChildKeyRouteOf(const QzChildKey& k) {
  if (k.message == WM_SYSKEYDOWN && k.key == VK_F4 && k.leftAlt) return QzChildKeyRoute::KillFocusThenEnclosing;
  if (k.message == WM_SYSKEYDOWN || k.message == WM_SYSKEYUP) return QzChildKeyRoute::Enclosing;
  if (k.message == WM_KEYDOWN && k.leftCtrl && IsCtrlKeyOfTheFrame(k.key) && !k.targetWantsTab)
    return QzChildKeyRoute::Enclosing;
  return QzChildKeyRoute::EnclosingThenControl;
}

bool QzChildHidesFrame(const QzChildFrame& f) {
  return (f.caption && !f.titleBar && !f.maximised) || (f.maximised && !f.thickFrame);
}

RECT QzChildClientArea(const RECT& window, const RECT& defaultClient, const QzChildFrame& f, int captionHeight,
                       SIZE frame) {
  RECT r = defaultClient;
  // The default client area starts below a caption; moving its top up by the caption's height
  // gives that strip to the client.
  if (f.caption && !f.titleBar && !f.maximised) r.top -= captionHeight;
  if (f.maximised && !f.thickFrame) {
    // The default area is dropped and rebuilt from the window: 0,0,800,600 with a 4 by 4 frame and
    // a 20 pixel caption gives 4,24,796,596.
    r = window;
    r.left += frame.cx, r.right -= frame.cx;
    r.top += frame.cy + (f.caption ? captionHeight : 0), r.bottom -= frame.cy;
  }
  // Keeps the result inside the window; if the edges cross in a tiny window, the area collapses to
  // empty instead of turning inside out.
  r.left = std::min(std::max(r.left, window.left), window.right);
  r.top = std::min(std::max(r.top, window.top), window.bottom);
  r.right = std::min(r.right, window.right), r.bottom = std::min(r.bottom, window.bottom);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

QzArrangeKind QzArrangeKindOfCommand(UINT command) {
  switch (command) {
    case 57650: return QzArrangeKind::Cascade;
    case 57651: return QzArrangeKind::TileHorizontal;
    case 57652: return QzArrangeKind::TileVertical;
  }
  return QzArrangeKind::None;
}

QzArrangeKind QzArrangeKindOfText(const wchar_t* text) {
  if (!text) return QzArrangeKind::None;
  if (_wcsicmp(text, L"Cascade") == 0) return QzArrangeKind::Cascade;
  if (_wcsicmp(text, L"HTile") == 0) return QzArrangeKind::TileHorizontal;
  if (_wcsicmp(text, L"VTile") == 0) return QzArrangeKind::TileVertical;
  return QzArrangeKind::None;
}

namespace {

// The steps a cascade takes before it starts again at the top left: as many
// as the windows need, but no more than fit in a third of the area, so that
// many windows keep a usable size and stay inside.
int CascadeSteps(const RECT& work, int count, SIZE step) {
  // A step of 0 sets no limit in its direction. A 900 by 600 area with steps of 30 allows 10
  // across and 6 down, so 4 windows take 3 steps and 20 windows take 6.
  const int across = step.cx > 0 ? (int)(work.right - work.left) / (3 * step.cx) : count;
  const int down = step.cy > 0 ? (int)(work.bottom - work.top) / (3 * step.cy) : count;
  return std::max(0, std::min(count - 1, std::min(across, down)));
}

std::vector<RECT> CascadeRects(const RECT& work, int count, SIZE step) {
  std::vector<RECT> rects(count);
  const int steps = CascadeSteps(work, count, step);
  const int width = std::max(1, (int)(work.right - work.left - step.cx * steps));
  const int height = std::max(1, (int)(work.bottom - work.top - step.cy * steps));
  for (int i = 0; i < count; ++i) {
    // With 5 windows and 2 steps the places run 2, 1, 0, 2, 1.
    const int place = steps - i % (steps + 1);  // the top of the z-order steps furthest
    const int x = work.left + step.cx * place, y = work.top + step.cy * place;
    rects[i] = RECT{x, y, x + width, y + height};
  }
  return rects;
}

std::vector<RECT> TileRects(const RECT& work, int count, bool horizontal) {
  // Rows become the whole square root of count: 7 windows give 2 rows and 3 columns, filled 2, 2,
  // 3. Horizontal swaps them to 2 columns, filled 3 and 4.
  int rows = 1;
  while ((rows + 1) * (rows + 1) <= count) ++rows;
  int columns = count / rows;
  if (horizontal) std::swap(rows, columns);
  std::vector<RECT> rects;
  const int width = (int)(work.right - work.left), height = (int)(work.bottom - work.top);
  const int columnWidth = width / columns;
  for (int c = 0, placed = 0; c < columns; ++c) {
    const int inColumn = c == columns - 1 ? count - placed : rows;
    const int left = work.left + c * columnWidth;
    const int right = c == columns - 1 ? work.right : left + columnWidth;
    const int rowHeight = height / inColumn;
    for (int r = 0; r < inColumn; ++r, ++placed) {
      const int top = work.top + r * rowHeight;
      // The last row and column end at the area's own edge, taking up the pixels lost in the
      // divisions.
      rects.push_back(RECT{left, top, right, r == inColumn - 1 ? work.bottom : top + rowHeight});
    }
  }
  return rects;
}

}  // namespace

std::vector<RECT> QzArrangeRects(QzArrangeKind kind, const RECT& work, int count, SIZE step) {
  // The helpers rely on a positive count: with 0, TileRects would divide by zero columns.
  if (count <= 0) return {};
  switch (kind) {
    case QzArrangeKind::Cascade: return CascadeRects(work, count, step);
    case QzArrangeKind::TileHorizontal: return TileRects(work, count, true);
    case QzArrangeKind::TileVertical: return TileRects(work, count, false);
    case QzArrangeKind::None: break;
  }
  return {};
}

QzArrangePlan QzPlanArrangement(const QzArrangeActive& a) {
  QzArrangePlan plan;
  if (!a.exists || (a.openStyle == 1 && !a.resize)) return plan;
  plan.arrange = true;
  // State 0 asks for the restore whether visible or not; state 1 only when visible.
  plan.restoreFirst = (a.visible && a.state == 1) || a.state == 0;
  plan.lendCaptions = !a.titleBar;
  return plan;
}
