/*
 * Places a progress control inside a pane by shrinking a copy of the pane's rectangle.
 */
#include "QzProgressLayout.h"

RECT QzProgressRect(const RECT& pane, int messageWidth, int blankWidth, int sizePercent) {
  RECT r = pane;
  if (messageWidth > 0) r.left += messageWidth + 4 * blankWidth;
  const int rest = r.right - r.left;
  // Pane 0 to 200, message 40, blank 5, 50 percent: left is 60, 140 remain, right becomes 130.
  r.right -= rest * (100 - sizePercent) / 100;
  if (r.right < r.left) r.right = r.left;
  const int tenth = (pane.bottom - pane.top) / 10;
  r.top += tenth;
  r.bottom -= tenth;
  return r;
}
