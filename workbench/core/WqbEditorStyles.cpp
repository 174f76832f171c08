/*
 * Fills a script editor with the fonts and colours kept in the settings. Both public entry points
 * end in Apply, where the editor kind decides which settings rows are read and which style numbers
 * are written. The base row comes first, because its colours are the fallback for the token rows
 * and its face and height are forced on them. Every row then reaches the control through
 * ApplyStyleToSciStyle, one style number at a time.
 */
#include "WqbEditorStyles.h"

#include <qz/QzValue.h>

#include <vector>

#include "WqbSettings.h"

namespace {

// The colour an editor takes for an extended colour value.
COLORREF Rgb(DWORD extended, COLORREF fallback)
{
  // A real COLORREF has a zero top byte, so 0xFFFFFFFF can't be a colour and serves as the mark
  // that picks the fallback.
  DWORD c = GetRGBColor(extended);
  return c == 0xFFFFFFFF ? fallback : (COLORREF)c;
}

// One settings row and the style numbers it colours. The names pick the row for SQL or source; the
// lists differ by editor kind, since a number literal is style 4 in SQL and C++ source but 2 in
// ASP.
struct TokenRow {
  const wchar_t* sqlRow;
  const wchar_t* sourceRow;
  std::vector<int> sql, source, asp;
};

const int kCaretFore = 2069;
const int kSelectionFore = 2067;
const int kIndentGuides = 2132;
const int kAutoIndent = 20003;
const int kDefaultStyle = 32;
const int kBraceLight = 34;
const int kBraceBad = 35;
const int kIndentGuideStyle = 37;

const std::vector<int>& Styles(const TokenRow& row, int kind)
{
  return kind == kEditorSql ? row.sql : kind == kEditorSource ? row.source : row.asp;
}

void ApplyRow(EditorStyleTarget& editor, const std::vector<int>& styles, const LOGFONTW& font, COLORREF fore,
              COLORREF back)
{
  for (int s : styles) ApplyStyleToSciStyle(editor, s, font, fore, back);
}

void Apply(const WqbSettings& settings, EditorStyleTarget& editor, int kind)
{
  static const TokenRow base = {L"Sql", L"Source", {0, 11}, {0, 11}, {0, 7}};
  static const TokenRow tokens[] = {
      {L"SqlKeyword", L"Keyword", {5, 9}, {5, 9}, {3}},
      {L"SqlComment", L"Comment", {1, 3, 2, 15}, {1, 3, 2, 15}, {1}},
      {L"SqlNumber", L"Number", {4}, {4}, {2}},
      {L"SqlString", L"String", {6, 7, 12}, {6, 7, 12}, {4, 9}},
      {L"SqlOperator", L"Operator", {10}, {10}, {6}},
  };
  const bool sql = kind == kEditorSql;
  editor.ClearAllStyles();
  LOGFONTW baseFont = {};
  COLORREF baseFore = 0, baseBack = RGB(255, 255, 255);
  int autoIndent = 1, guides = 0;
  settings.GetEditorStyle(sql ? base.sqlRow : base.sourceRow, &baseFont, &baseFore, &baseBack, &guides, &autoIndent, 0);
  baseFore = Rgb(baseFore, RGB(0, 0, 0));
  baseBack = Rgb(baseBack, RGB(255, 255, 255));
  // Needs the background already resolved by Rgb; white gives black here.
  COLORREF inverted = InvertColour(baseBack);
  editor.SendEditorMessage(kCaretFore, inverted, 0);
  editor.SendEditorMessage(kSelectionFore, inverted, 0);
  editor.SetBackground(kDefaultStyle, baseBack);
  editor.SendEditorMessage(kAutoIndent, autoIndent, 0);
  editor.SendEditorMessage(kIndentGuides, guides, 0);
  editor.SetForeground(kIndentGuideStyle, inverted);
  editor.SetBackground(kIndentGuideStyle, baseBack);
  ApplyRow(editor, Styles(base, kind), baseFont, baseFore, baseBack);
  // Declared outside the loop, so whatever GetEditorStyle leaves unwritten carries over from the
  // row before.
  LOGFONTW font = baseFont;
  COLORREF fore = baseFore, back = baseBack;
  for (const TokenRow& row : tokens) {
    int unusedGuide = 0, unusedIndent = 0;
    settings.GetEditorStyle(sql ? row.sqlRow : row.sourceRow, &font, &fore, &back, &unusedGuide, &unusedIndent, 0);
    fore = Rgb(fore, baseFore);
    back = Rgb(back, baseBack);
    // A token row may change weight, italic, underline, strikeout and colours, but face and height
    // stay those of the base row.
    lstrcpynW(font.lfFaceName, baseFont.lfFaceName, LF_FACESIZE);
    font.lfHeight = baseFont.lfHeight;
    ApplyRow(editor, Styles(row, kind), font, fore, back);
  }
  LOGFONTW brace = baseFont;
  brace.lfWeight = FW_BOLD;
  // fore and back still hold the colours of the last token row, the operators, and the braces take
  // them over. A row added after it in the table would change the brace colours.
  ApplyStyleToSciStyle(editor, kBraceLight, brace, fore, back);
  ApplyStyleToSciStyle(editor, kBraceBad, brace, fore, back);
}

}  // namespace

COLORREF InvertColour(COLORREF c)
{
  return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

void ApplyStyleToSciStyle(EditorStyleTarget& editor, int style, const LOGFONTW& font, COLORREF fore, COLORREF back)
{
  editor.SetFontname(style, font.lfFaceName);
  editor.SetFontheight(style, font.lfHeight);
  editor.SetBold(style, font.lfWeight);
  editor.SetItalic(style, font.lfItalic);
  editor.SetUnderline(style, font.lfUnderline);
  editor.SetStrikeOut(style, font.lfStrikeOut);
  editor.SetForeground(style, fore);
  editor.SetBackground(style, back);
}

void ApplySqlEditorStyles(const WqbSettings& settings, EditorStyleTarget& editor) { Apply(settings, editor, kEditorSql); }

void ApplySourceEditorStyles(const WqbSettings& settings, EditorStyleTarget& editor, int dialect)
{
  Apply(settings, editor, dialect ? kEditorAspSource : kEditorSource);
}
