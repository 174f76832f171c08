/*
 * Computes where a maximised child's buttons go in the frame's caption and how they look. A caller
 * first gets the strip left of the frame's own buttons, then places the buttons from its right
 * end, and passes the result to the hit test. Classic places come from system metrics, themed ones
 * from slot sizes and margins, and the two sets are not to be mixed. Nothing is kept between
 * calls.
 */
#include "QzFrameCaption.h"

#include <initializer_list>

RECT QzClassicButtonArea(const QzCaptionMetrics& m, int windowWidth, bool sysMenu, bool minMaxBox, bool closeEnabled,
                         int major) {
  RECT r;
  r.left = m.cxBorder + m.cxFrame + (sysMenu ? m.cxSize + m.cxBorder : 0);
  r.top = m.cyFrame + 2 * m.cyBorder;
  r.right = windowWidth - m.cxBorder - m.cxFrame;
  r.bottom = m.cySize - m.cyBorder + m.cyFrame;
  // From major version 4 on, the room of the frame's own buttons comes off the right end. With the
  // default metrics, a width of 400 and all three buttons, 395 loses 3 * 18 + 1 and becomes 340.
  if (major >= 4) {
    int n = minMaxBox ? 2 : 0;
    const int g = minMaxBox ? 1 : 0;
    if (closeEnabled) ++n;
    r.right -= n * m.cxSize + g * m.cxBorder;
  }
  return r;
}

QzFrameButtons QzClassicButtons(const QzCaptionMetrics& m, const RECT& area) {
  const int w = m.cxSize - 2 * m.cxBorder;
  QzFrameButtons b;
  b.close = {area.right - w, area.top, area.right, area.bottom};
  b.restore = {area.right - m.cySize - w, area.top, area.right - m.cySize, area.bottom};
  b.minimise = {b.restore.left + 2 * m.cxBorder - w, area.top, b.restore.left + 2 * m.cxBorder, area.bottom};
  // Shrinking comes last because minimise is placed from restore's unshrunk left edge. With the
  // default metrics and an area ending at 340, close spans 325 to 339, restore 307 to 321 and
  // minimise 293 to 307.
  for (RECT* r : {&b.close, &b.restore, &b.minimise}) ::InflateRect(r, -m.cxBorder, -m.cyBorder);
  return b;
}

RECT QzClassicDoubleClickStrip(const QzCaptionMetrics& m, const RECT& area) {
  const int w = m.cxSize - 2 * m.cxBorder;
  // The left end is minimise's left edge before shrinking, 292 for an area ending at 340 with the
  // default metrics, so the strip covers all three buttons and the gaps between them.
  return {area.right - 2 * w + 2 * m.cxBorder - m.cySize, area.top, area.right, area.bottom};
}

// Works from right to left: each slot's right edge is found from the button already placed beside
// it, so close must come before restore and restore before minimise. Each button is its slot less
// the margins and a tenth of the size; the tenths are whole numbers, so a slot under 10 pixels
// loses none.
QzFrameButtons QzThemedButtons(const QzThemedSlots& s, const RECT& area) {
  const int tx = s.closeWidth / 10, ty = s.closeHeight / 10, tr = s.restoreWidth / 10;
  QzFrameButtons b;
  b.close.left = area.right - s.closeWidth + s.marginLeft + tx;
  b.close.top = area.top + s.marginTop + ty;
  b.close.right = area.right - s.marginRight - tx;
  b.close.bottom = area.top + s.closeHeight - s.marginBottom - ty;
  const int restoreSlotRight = b.close.left - 2 + s.marginRight + tx;
  b.restore = {restoreSlotRight - s.restoreWidth + s.marginLeft + tx, b.close.top, b.close.left - 2, b.close.bottom};
  const int minimiseSlotRight = b.restore.left - 2 + s.marginRight + tr;
  b.minimise = {minimiseSlotRight - s.minimiseWidth + s.marginLeft + tx, b.close.top,
                minimiseSlotRight - s.marginRight - tx, b.close.bottom};
  return b;
}

RECT QzThemedButtonArea(const RECT& titleBar, const RECT& minimise, const RECT& maximise, const RECT& close) {
  LONG leftmost = close.left;
  for (const RECT* r : {&minimise, &maximise})
    if (r->right > r->left && r->left < leftmost) leftmost = r->left;
  return {titleBar.left, close.top, leftmost - 5, close.bottom};
}

RECT QzThemedDoubleClickStrip(const QzCaptionMetrics& m, const RECT& area) {
  const int tx = m.cxSize / 10, ty = m.cySize / 10;
  return {area.right - 3 * m.cxSize + 5 * tx + 6, area.top + ty + 2, area.right - tx - 2,
          area.top + m.cySize - ty - 2};
}

int QzFrameButtonAt(const QzFrameButtons& b, POINT point, bool drawn) {
  if (!drawn) return kFrameButtonNone;
  // PtInRect leaves out the right and bottom edges, so where two buttons touch the shared column
  // belongs to the right one.
  if (::PtInRect(&b.close, point)) return kFrameButtonClose;
  if (::PtInRect(&b.restore, point)) return kFrameButtonRestore;
  if (::PtInRect(&b.minimise, point)) return kFrameButtonMinimise;
  return kFrameButtonNone;
}

QzButtonLook QzFrameButtonLook(bool allowed, bool pressedHere, bool hot, bool frameActive) {
  if (!allowed) return kLookDisabled;
  if (pressedHere) return kLookPushed;
  // Checked before the frame's activity, so a button under the pointer looks hot even in an
  // inactive frame.
  if (hot) return kLookHot;
  return frameActive ? kLookNormal : kLookDisabled;
}

const wchar_t* QzSizeStateText(UINT sizeType) {
  switch (sizeType) {
    case SIZE_RESTORED: return L"Restore";
    case SIZE_MINIMIZED: return L"Minimize";
    case SIZE_MAXIMIZED: return L"Maximize";
    default: return L"Normal";
  }
}

QzChildButtonRights QzChildButtonRightsOf(int closeFlag, int resize) {
  QzChildButtonRights r;
  r.close = closeFlag != 0;
  r.restore = resize != 0;
  return r;
}
