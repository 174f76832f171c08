// The measures and places of an owner-drawn menu entry, and the mnemonic
// rule, computed without a window so that they can be checked as tables.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum : int { kMenuImageWidth = 16, kMenuImageHeight = 15 };

// The size of an entry: a separator is half a menu line high; any other
// entry is its text wide plus two image widths and one pixel, and at least a
// menu line, an image plus 4, and its text high.
SIZE QzMeasureMenuEntry(bool separator, SIZE textExtent, int menuLineHeight);

// Label and accelerator: the text split at its first tab.
struct QzMenuText {
  std::wstring label, accelerator;
};
QzMenuText QzSplitMenuText(const std::wstring& text);

// Where an entry's parts are drawn in its rectangle.
struct QzMenuEntryPlaces {
  RECT imageBox;         // image width x height, 1 in, centred on the height (+2)
  RECT highlight;        // the selection fill: right of the check box when checked
  RECT labelRect;        // single line, vertically centred
  RECT acceleratorRect;  // right-aligned, one image width in from the right
};
QzMenuEntryPlaces QzPlaceMenuEntry(const RECT& item, bool checked);

// The position of the first text holding "&" + ch (letter case ignored), or
// -1. A text without "&" never matches.
int QzFindMnemonic(const std::vector<std::wstring>& texts, wchar_t ch);

// The dot of a checked radio-style entry: 6 pixels, 5 in from the check
// box's left and 4 from its top.
RECT QzMenuRadioDot(const RECT& checkBox);

