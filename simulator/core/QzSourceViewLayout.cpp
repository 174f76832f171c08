/*
 * Computes the source view's three rectangles from the client size and the button sizes.
 */
#include "QzSourceViewLayout.h"

QzSourceViewLayout QzLayoutSourceView(int width, int height, SIZE ok, SIZE clear) {
  QzSourceViewLayout l;
  l.editor = {0, 0, width - 2, height - ok.cy - 2};
  const int okX = width - ok.cx - 2, okY = height - ok.cy - 2;
  l.ok = {okX, okY, okX + ok.cx, okY + ok.cy};
  // At width 400 with both buttons 60 wide, OK starts at 338 and Clear runs from 276 to 336,
  // leaving 2 pixels between them.
  const int clearX = width - ok.cx - clear.cx - 4, clearY = height - clear.cy - 2;
  l.clear = {clearX, clearY, clearX + clear.cx, clearY + clear.cy};
  return l;
}
