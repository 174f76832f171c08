// The parts of an owner-drawn header item: where its title goes, how it is
// drawn, and the two pen strokes of the sort arrow, computed without a
// window.
#pragma once
#include <windows.h>

#include <vector>

struct QzHeaderItemLayout {
  RECT textRect;
  bool drawText = false;  // false once the text rectangle has closed up
  UINT textFormat = 0;    // DrawText flags
  bool arrow = false;
  std::vector<POINT> highlight, shadow;  // polylines in the 3D highlight and shadow colours
};

// item: the item's rectangle in the header; format: the item's HDF_ flags.
QzHeaderItemLayout QzLayoutHeaderItem(const RECT& item, UINT format, bool pressed, bool sortColumn, bool ascending);
