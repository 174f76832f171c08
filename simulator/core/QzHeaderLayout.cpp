/*
 * Works out in one pass, from an item's rectangle, HDF_ flags and state, where a header title goes
 * and the strokes of its sort arrow.
 */
#include "QzHeaderLayout.h"

#include <commctrl.h>

QzHeaderItemLayout QzLayoutHeaderItem(const RECT& item, UINT format, bool pressed, bool sortColumn, bool ascending) {
  QzHeaderItemLayout l;
  l.textFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (format & HDF_CENTER)
    l.textFormat |= DT_CENTER;
  else if (format & HDF_RIGHT)
    l.textFormat |= DT_RIGHT;
  RECT t = item;
  if (pressed) t.left += 1, t.top += 2, t.right += 1;
  // A quarter of the height is the unit for margins and arrow: an item 100 wide and 20 high has q
  // 5, so a sort column's text runs from 5 to 80 and its arrow lies right of that.
  const int q = (item.bottom - item.top) / 4;
  if (sortColumn) t.right -= 3 * q;
  t.left += q;
  t.right -= q;
  l.textRect = t;
  l.drawText = t.left < t.right;
  if (!sortColumn) return l;
  l.arrow = true;
  const LONG x = item.right, b = item.bottom;
  if (ascending) {
    l.highlight = {{x - 2 * q, q}, {x - q, b - q - 1}, {x - 3 * q - 2, b - q - 1}};
    l.shadow = {{x - 3 * q - 1, b - q - 1}, {x - 2 * q, q - 1}};
  } else {
    l.highlight = {{x - q - 1, q}, {x - 2 * q - 1, b - q}};
    l.shadow = {{x - 2 * q - 2, b - q}, {x - 3 * q - 1, q}, {x - q - 1, q}};
  }
  return l;
}
