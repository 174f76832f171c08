// The options page's work on its copy of the options.
#include "WqbOptionsPage.h"

#include <qz/QzValue.h>

namespace {

// These join a flag with a Windows system colour index instead of an RGB value, and stand in for
// an empty colour cell.
const DWORD kWindowText = QZ_COLOR_SYSTEM | COLOR_WINDOWTEXT;
const DWORD kWindow = QZ_COLOR_SYSTEM | COLOR_WINDOW;

Qz_WString Decimal(int v)
{
  Qz_WString s;
  s.Format(L"%d", v);
  return s;
}

// The settings' fields of the flags, in the page's order.
int* FlagField(WqbSettings& s, int flag)
{
  // The order must match OptionFlag, since the flag is the index here; it must lie from 0 to
  // kOptFlagCount - 1. The pointer leads into s and is valid as long as s is.
  int* fields[kOptFlagCount] = {&s.servicelog, &s.access, &s.general, &s.sendpacket, &s.recvpacket, &s.error,
                                &s.autoopen};
  return fields[flag];
}

}  // namespace

OptionsPageModel::OptionsPageModel() : styles(65001) {}

void OptionsPageModel::Take(const WqbSettings& settings)
{
  styles = settings.styles;
  // The cast is needed because FlagField hands out writable pointers; here the field is only read.
  for (int f = 0; f < kOptFlagCount; ++f) flags[f] = *FlagField(const_cast<WqbSettings&>(settings), f);
}

int OptionsPageModel::Differs(const WqbSettings& settings) const
{
  for (int f = 0; f < kOptFlagCount; ++f)
    if (*FlagField(const_cast<WqbSettings&>(settings), f) != flags[f]) return 1;
  for (int r = 0; r < styles.GetRowCount(); ++r)
    for (int c = 0; c < kStyleColumnCount; ++c) {
      Qz_Variant v;
      settings.styles.GetColumn(r, c, v);
      if (v.ToString() != Cell(r, c)) return 1;
    }
  // The loop visits just the page's rows. If the settings have 15 rows and the page 14 equal ones,
  // only this count tells them apart.
  return settings.styles.GetRowCount() != styles.GetRowCount();
}

int OptionsPageModel::ApplyTo(WqbSettings& settings) const
{
  // The comparison must come before the copying, which makes both sides equal. The settings in
  // memory are replaced before the file is written, so they hold the page's values even if the
  // save fails.
  if (!Differs(settings)) return 1;
  settings.styles = styles;
  for (int f = 0; f < kOptFlagCount; ++f) *FlagField(settings, f) = flags[f];
  return settings.SaveOptions();
}

// A font row is its own parent, which is how IsTokenRow tells the two kinds apart: 5 gives 2,
// while 2 gives 2.
int OptionsPageModel::ParentRow(int row)
{
  if (row >= 3 && row <= 7) return 2;
  if (row >= 9 && row <= 13) return 8;
  return row;
}

Qz_WString OptionsPageModel::Cell(int row, int column) const
{
  Qz_Variant v;
  if (styles.GetColumn(row, column, v) != 0) return Qz_WString();
  return v.ToString();
}

Qz_WString OptionsPageModel::ShownFontName(int row) const { return Cell(ParentRow(row), kStyleName); }

// For row 10 the font, size and script come from row 8, but bold and the colours from row 10.
StyleChoice OptionsPageModel::Read(int row) const
{
  StyleChoice c;
  const int font = ParentRow(row);
  c.fontName = Cell(font, kStyleName);
  c.size = Cell(font, kStyleSize).ToInteger();
  c.script = Cell(font, kStyleScript).ToInteger();
  c.bold = Cell(row, kStyleBold).ToInteger() != 0;
  c.italic = Cell(row, kStyleItalic).ToInteger() != 0;
  c.underline = Cell(row, kStyleUnderline).ToInteger() != 0;
  c.strikeout = Cell(row, kStyleStrikeout).ToInteger() != 0;
  const Qz_WString fore = Cell(row, kStyleForecolor), back = Cell(row, kStyleBackcolor);
  c.fore = fore.IsEmpty() ? kWindowText : GetColorValue(fore);
  c.back = back.IsEmpty() ? kWindow : GetColorValue(back);
  if (EditorStyleHasIndent(row)) {
    c.indentGuide = Cell(row, kStyleIndentGuide).ToInteger() != 0;
    c.autoIndent = Cell(row, kStyleAutoIndent).ToInteger() != 0;
  }
  return c;
}

void OptionsPageModel::Store(int row, const StyleChoice& c)
{
  if (row < 0 || row >= styles.GetRowCount()) return;
  // A token row gets its parent's font whatever the choice says. Its size and script are written
  // too, though Read takes those from the font row.
  styles.SetColumn(row, kStyleName, IsTokenRow(row) ? ShownFontName(row) : c.fontName);
  styles.SetColumn(row, kStyleSize, Decimal(c.size));
  styles.SetColumn(row, kStyleScript, Decimal(c.script));
  styles.SetColumn(row, kStyleBold, Decimal(c.bold));
  styles.SetColumn(row, kStyleItalic, Decimal(c.italic));
  styles.SetColumn(row, kStyleUnderline, Decimal(c.underline));
  styles.SetColumn(row, kStyleStrikeout, Decimal(c.strikeout));
  styles.SetColumn(row, kStyleForecolor, GetRGBColorValue(c.fore));
  styles.SetColumn(row, kStyleBackcolor, GetRGBColorValue(c.back));
  if (EditorStyleHasIndent(row)) {
    styles.SetColumn(row, kStyleIndentGuide, Decimal(c.indentGuide));
    styles.SetColumn(row, kStyleAutoIndent, Decimal(c.autoIndent));
  }
}

void OptionsPageModel::SetGeneral()
{
  // Row 0 is the source and is skipped. The inner loop relies on the columns from kStyleName to
  // kStyleBackcolor being consecutive, with the indent columns outside that range.
  for (int r = 1; r < styles.GetRowCount(); ++r)
    for (int c = kStyleName; c <= kStyleBackcolor; ++c) styles.SetColumn(r, c, Cell(0, c));
}

StyleChoice OptionsPageModel::DefaultChoice(const Qz_WString& generalFont, int size)
{
  StyleChoice c;
  c.fontName = generalFont;
  c.size = size;
  c.fore = kWindowText;
  c.back = kWindow;
  return c;
}

// The sizes must ascend, because the search ends at the first one above 12: 8, 10, 12, 14 gives
// index 2; 14, 16 and an empty list give 0.
int OptionsPageModel::DefaultSizeIndex(const std::vector<int>& sizes)
{
  int chosen = 0;
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i] <= 12) chosen = (int)i;
    else break;
  return chosen;
}
