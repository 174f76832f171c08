// Where the flat menu bar puts its items: rows wrapped to a width (found by
// bisection when a floating bar or a height asks for it), a vertical stack
// when docked at the left or right, the answer to each layout request of
// the docking frame, the mirrored places of a right-to-left bar, and
// whether the menu font changed.
#pragma once
#include <windows.h>

#include <vector>

// The layout modes of the docking frame's requests.
#ifndef LM_STRETCH
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40
#endif

// One item as the layout sees it.
struct QzBarLayoutItem {
  SIZE size = {0, 0};      // its horizontal size
  bool hidden = false;     // takes no room
  bool wrappable = false;  // may end a row
  bool wrap = false;       // out: a new row starts after it
  RECT rect = {0, 0, 0, 0};  // out: its place (client coordinates)
};

// Sets the wrap marks for rows no wider than width: walking the items but
// the last, an item that fits together with the next one stays in the row;
// one whose next does not fit, or that does not fit itself, ends the row
// when it may. Answers the number of rows.
int QzWrapBarItems(std::vector<QzBarLayoutItem>& items, int width);

// Places the items: left to right with a new row after each wrap mark, or
// top to bottom (width and height swapped) when vertical. Answers the size
// they take: the widest row by the rows' heights; a vertical stack is
// menuHeight wide and as tall as the items' widths together.
SIZE QzPlaceBarItems(std::vector<QzBarLayoutItem>& items, bool vertical, int menuHeight);

// Wraps to length and places. A length given as a width (byHeight false)
// is narrowed by bisection to the least width that still gives as few rows;
// a length given as a height (byHeight true) looks for the width whose rows
// come to that height. Answers the size.
SIZE QzFitBarItems(std::vector<QzBarLayoutItem>& items, int length, bool byHeight, int menuHeight);

// Where the bar is and what the frame asks.
struct QzBarLayoutRequest {
  int length = -1;        // an explicit length, -1 for none
  DWORD mode = 0;         // LM_* bits
  bool dynamic = true;    // the bar sizes itself dynamically
  bool floating = false;
  bool vertical = false;  // docked at the left or right
  bool dragging = false;  // the dock context is dragging the bar
  int available = 32767;  // the length along the side the bar is docked at
  int mruWidth = 32767;   // the width it last had floating
  RECT insets = {0, 0, 0, 0};  // the non-client room on each side
  SIZE minimum = {0, 0};  // the platform's fixed size
};
struct QzBarLayoutAnswer {
  SIZE size = {0, 0};  // the bar's window size
  bool vertical = false;  // the items were stacked
  int newMruWidth = -1;   // a committed floating layout's width, else -1
};
QzBarLayoutAnswer QzCalcBarLayout(std::vector<QzBarLayoutItem>& items, const QzBarLayoutRequest& request,
                                  int menuHeight);

// The places a right-to-left bar of the client width shows its items at.
void QzMirrorBarItems(std::vector<QzBarLayoutItem>& items, int width);

// Whether the bar's font has to be made again: the new one differs in any byte.
bool QzMenuFontChanged(const LOGFONTW& current, const LOGFONTW& next);
