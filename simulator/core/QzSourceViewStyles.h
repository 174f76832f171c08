// The source view's text styles from the options file's font table: one
// entry as a font and two colours, and which of the editor's XML styles
// each of the entries Xml, XmlTag, XmlComment, XmlAttribute and XmlValue
// gives its look to.
#pragma once
#include <windows.h>

#include <vector>

#include "SimulatorOptionsFonts.h"

struct QzSourceFont {
  LOGFONTW font = {};
  COLORREF fore = CLR_INVALID, back = CLR_INVALID;  // CLR_INVALID: the default colour
};
// The font table's row of that id (any case) into out: its face (at most
// 31 characters), height = size, weight = bold as a number, italic,
// underline and strike-out; its colours resolved. out stays as it was when
// no row has that id; false then, or for an empty id.
bool QzSourceFontOf(const SimulatorFontTable& table, const wchar_t* id, QzSourceFont& out);
// An empty face, no height, width or weight, nothing set, and both colours
// the default.
bool QzIsEmptySourceFont(const QzSourceFont& f);

// One style of the editor's XML lexer given an entry's look; backOnly: only
// its background.
struct QzSourceStyleStep {
  int style;
  const wchar_t* entry;
  bool backOnly;
};
// In order; empty when the table has no rows or its Xml entry is empty
// (the editor then keeps its own colours).
std::vector<QzSourceStyleStep> QzSourceStylePlan(const SimulatorFontTable& table);
