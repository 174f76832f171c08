// The options page's work on a copy of the editor style table and the log
// and start-up options, without windows: what the page shows for a style
// row, what a change writes into the row, Set General, the defaults of a
// row without a font, and the hand-over to the settings on OK.
#pragma once
#include <vector>

#include "WqbSettings.h"

// The options flags in the page's order.
enum OptionFlag {
  kOptServiceLog, kOptAccess, kOptGeneral, kOptSendPacket, kOptRecvPacket, kOptError, kOptAutoOpen,
  kOptFlagCount
};

// What the page's controls hold for one style row.
struct StyleChoice {
  Qz_WString fontName;
  int size = 12;
  int script = 0;
  int bold = 0, italic = 0, underline = 0, strikeout = 0;
  DWORD fore = 0, back = 0;  // extended colour values
  int indentGuide = 0, autoIndent = 0;
};

class OptionsPageModel {
 public:
  OptionsPageModel();

  // Copies the application's style table and its seven flags.
  void Take(const WqbSettings& settings);
  // Whether the page's styles or flags differ from the application's.
  int Differs(const WqbSettings& settings) const;
  // Replaces the application's style table and flags by the page's and
  // writes the options file: 0, or -1 when it was not written (said). With
  // nothing changed nothing is written (1), so an options file the program
  // could not take in whole stays as it is.
  int ApplyTo(WqbSettings& settings) const;

  // Rows 3 to 7 take their font from row 2, rows 9 to 13 from row 8.
  static int ParentRow(int row);
  static int IsTokenRow(int row) { return ParentRow(row) != row; }

  // The font name a row shows: its parent's for a token row.
  Qz_WString ShownFontName(int row) const;
  // A row as the page shows it: font, size and script of the font row, the
  // emphasis and colours of the row itself (window text on window for a
  // missing colour), the editing flags of rows 1, 2 and 8.
  StyleChoice Read(int row) const;
  // Writes the page's choice into a row: the font name (the parent's for a
  // token row), size, script, emphasis and colours; rows 1, 2 and 8 also
  // the editing flags.
  void Store(int row, const StyleChoice& choice);
  // Row 0's font and colours into every other row (not the editing flags).
  void SetGeneral();
  // The defaults of a row whose font is unknown: the general font, the
  // size at sizeIndex, no emphasis, window text on window.
  static StyleChoice DefaultChoice(const Qz_WString& generalFont, int size);
  // The largest listed size not above 12 (its index), else 0.
  static int DefaultSizeIndex(const std::vector<int>& sizes);

  Qz_WString Cell(int row, int column) const;
  int flags[kOptFlagCount] = {0, 0, 0, 0, 0, 0, 0};
  Qz_Dataset styles;
};
