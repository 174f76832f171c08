/*
 * Lays out a menu bar in two passes: wrapping marks the items that end a row, and placing turns
 * those marks into rectangles and a total size. Fitting repeats the passes inside a bisection over
 * widths, and the layout request chooses between one row, wrapped rows and a vertical stack. All
 * passes write into the same item vector, so the marks and rectangles left behind are those of the
 * last pass run.
 */
#include "QzMenuBarLayout.h"

#include <algorithm>
#include <cstring>

namespace {

const int kWidest = 32767;
const int kStackedHeight = 10000;

bool Fits(int x, const QzBarLayoutItem& item, int width) {
  return item.hidden || x + item.size.cx <= width;
}
int Width(const QzBarLayoutItem& item) { return item.hidden ? 0 : (int)item.size.cx; }

}  // namespace

// Three wrappable items of 40 in a width of 100: the first stays because 40 + 40 fits, the second
// ends the row because 80 + 40 does not, and the answer is 2 rows.
int QzWrapBarItems(std::vector<QzBarLayoutItem>& items, int width) {
  int rows = 1, x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    QzBarLayoutItem& item = items[i];
    item.wrap = false;
    if (i + 1 == items.size()) break;
    const QzBarLayoutItem& next = items[i + 1];
    const bool itemFits = Fits(x, item, width);
    if (itemFits && Fits(x + Width(item), next, width)) {
      x += Width(item);
      continue;
    }
    if (item.wrappable && !item.hidden) {
      item.wrap = true;
      x = 0;
      ++rows;
    } else {
      // An item that may not end a row runs on past the width, and the next wrappable one gets the
      // chance to break.
      x += Width(item);
    }
  }
  // A mark on the last visible item opens no row of its own.
  for (size_t i = items.size(); i-- > 0;) {
    if (items[i].hidden) continue;
    if (items[i].wrap) {
      items[i].wrap = false;
      --rows;
    }
    break;
  }
  return rows;
}

SIZE QzPlaceBarItems(std::vector<QzBarLayoutItem>& items, bool vertical, int menuHeight) {
  if (vertical) {
    int y = 0;
    for (QzBarLayoutItem& item : items) {
      if (item.hidden) {
        item.rect = RECT{0, 0, 0, 0};
        continue;
      }
      // Stacked items are turned: the horizontal width cx becomes the extent downwards, so an item
      // of 40 by 20 takes 20 across and 40 down.
      item.rect = RECT{0, y, item.size.cy, y + item.size.cx};
      y += item.size.cx;
    }
    return SIZE{menuHeight, y};
  }
  int x = 0, y = 0, rowHeight = 0, widest = 0;
  bool rowEmpty = true;
  for (QzBarLayoutItem& item : items) {
    if (item.hidden) {
      item.rect = RECT{0, 0, 0, 0};
      continue;
    }
    item.rect = RECT{x, y, x + item.size.cx, y + item.size.cy};
    x += item.size.cx;
    rowHeight = std::max(rowHeight, (int)item.size.cy);
    rowEmpty = false;
    widest = std::max(widest, x);
    if (item.wrap) {
      y += rowHeight;
      x = rowHeight = 0;
      rowEmpty = true;
    }
  }
  if (!rowEmpty) y += rowHeight;
  return SIZE{widest, y};
}

SIZE QzFitBarItems(std::vector<QzBarLayoutItem>& items, int length, bool byHeight, int menuHeight) {
  auto heightAt = [&](int width) {
    QzWrapBarItems(items, width);
    return (int)QzPlaceBarItems(items, false, menuHeight).cy;
  };
  int lo = 0, hi = byHeight ? kWidest : std::max(0, length);
  if (byHeight) {
    // The narrowest width whose rows are no taller than length; one row when none is.
    if (heightAt(hi) > length) lo = hi;
    // The search relies on a wider bar never being taller. hi is a width already known to pass, so
    // the loop closes on the least passing one, after 15 probes for the full range.
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (heightAt(mid) <= length) hi = mid;
      else lo = mid + 1;
    }
  } else {
    // The narrowest width that gives no more rows than length does.
    const int rows = QzWrapBarItems(items, hi);
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (QzWrapBarItems(items, mid) <= rows) hi = mid;
      else lo = mid + 1;
    }
  }
  // The last width probed need not be lo, so the marks are made again before placing.
  QzWrapBarItems(items, lo);
  return QzPlaceBarItems(items, false, menuHeight);
}

QzBarLayoutAnswer QzCalcBarLayout(std::vector<QzBarLayoutItem>& items, const QzBarLayoutRequest& r,
                                  int menuHeight) {
  QzBarLayoutAnswer answer;
  const int insetX = r.insets.left + r.insets.right, insetY = r.insets.top + r.insets.bottom;
  auto row = [&](int width) {
    QzWrapBarItems(items, width);
    return QzPlaceBarItems(items, false, menuHeight);
  };
  auto stack = [&] {
    answer.vertical = true;
    for (QzBarLayoutItem& item : items) item.wrap = false;
    return QzPlaceBarItems(items, true, menuHeight);
  };
  SIZE size;
  // The tests run in order and the first that holds decides, so LM_MRUWIDTH wins over the dock
  // bits, and an explicit length counts only when none of these is set.
  if (!r.dynamic) {
    size = (r.mode & LM_HORZ) ? row(kWidest) : stack();
  } else if (r.mode & LM_MRUWIDTH) {
    size = QzFitBarItems(items, r.mruWidth, false, menuHeight);
  } else if (r.mode & LM_HORZDOCK) {
    const bool alongSide = !r.floating && !r.vertical;
    size = row(alongSide ? r.available - insetX : kWidest);
    // A bar resting at its side fills the whole side; while dragged it keeps the size of its
    // items.
    if (alongSide && !r.dragging) size.cx = std::max(0, r.available - insetX);
  } else if (r.mode & LM_VERTDOCK) {
    size = stack();
    if (r.vertical && !r.floating && !r.dragging) size.cy = std::max((int)size.cy, r.available - insetY);
  } else if (r.length >= 0) {
    const bool byHeight = (r.mode & LM_LENGTHY) != 0;
    // The length is that of the window, the fit that of the items: a length of 200 with insets of
    // 3 and 3 is fitted to 194, and the insets are added back in the answer.
    size = QzFitBarItems(items, std::max(0, r.length - (byHeight ? insetY : insetX)), byHeight, menuHeight);
    if ((r.mode & LM_COMMIT) && r.floating) answer.newMruWidth = size.cx;
  } else if (r.floating) {
    size = QzFitBarItems(items, r.mruWidth, false, menuHeight);
  } else if (!r.vertical) {
    size = row(r.available - insetX);
    size.cx = std::max(0, r.available - insetX);
  } else {
    size = stack();
    size.cy = kStackedHeight;
  }
  answer.size = SIZE{std::max(size.cx + insetX, r.minimum.cx), std::max(size.cy + insetY, r.minimum.cy)};
  return answer;
}

void QzMirrorBarItems(std::vector<QzBarLayoutItem>& items, int width) {
  for (QzBarLayoutItem& item : items) {
    if (item.hidden) continue;
    // Both edges are computed before either is stored, since each needs the other's old value: in
    // a width of 300, 10..50 becomes 250..290.
    const LONG left = width - item.rect.right, right = width - item.rect.left;
    item.rect.left = left;
    item.rect.right = right;
  }
}

bool QzMenuFontChanged(const LOGFONTW& current, const LOGFONTW& next) {
  return memcmp(&current, &next, sizeof current) != 0;
}
