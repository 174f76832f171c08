// The properties of one cell by name, as text (names without regard to
// letter case). The format's getters and setters, the contents XML reader
// and its sub-cell reader go through them.
#pragma once

#include "QzGridU.h"

class QzGridCellProps {
 public:
  // 1 when the name is a cell property (Width included).
  static int IsKnown(const wchar_t* name);
  // 1 and the text for a known name; Width is the format's (0 here).
  static int Get(const Qz_GridCell& cell, const wchar_t* name, Qz_WString& text);
  // 1 when the value changed; former, when given, gets the former value as
  // the getter gives it. Width and SubCell are not set here.
  static int Set(Qz_GridCell& cell, const wchar_t* name, const wchar_t* text, Qz_WString* former = nullptr);
  // The property's own name for a name or its second name ("value" gives
  // "text"); null for a name that sets no value of the cell itself (Width,
  // SubCell and unknown names).
  static const wchar_t* ValueName(const wchar_t* name);
  // 1 when the two cells hold the same value of that property (raw values:
  // codes, texts and expressions exactly).
  static int SameHeld(const Qz_GridCell& a, const Qz_GridCell& b, const wchar_t* name);
};
