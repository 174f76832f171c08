/*
 * Turns rows of the options font table into fonts with colours, and lists which editor style takes
 * which row's look. QzSourceStylePlan reads the Xml row through QzSourceFontOf and uses
 * QzIsEmptySourceFont to decide whether there is a plan at all. The plan holds entry names only,
 * so the fonts have to be looked up separately.
 */
#include "QzSourceViewStyles.h"

#include <qz/QzValue.h>

#include <cwchar>

bool QzSourceFontOf(const SimulatorFontTable& table, const wchar_t* id, QzSourceFont& out) {
  if (!id || !*id) return false;
  const SimulatorFontRow* row = table.Find(id);
  if (!row) return false;
  // Reset only once the row is found, so a failed lookup leaves the caller's values alone. The
  // zeroed face name also supplies the end mark when wcsncpy copies the full 31 characters.
  out = QzSourceFont();
  wcsncpy(out.font.lfFaceName, row->name.c_str(), LF_FACESIZE - 1);
  out.font.lfHeight = _wtoi(row->size.c_str());
  out.font.lfWeight = _wtoi(row->bold.c_str());
  out.font.lfItalic = _wtoi(row->italic.c_str()) != 0;
  out.font.lfUnderline = _wtoi(row->underline.c_str()) != 0;
  out.font.lfStrikeOut = _wtoi(row->strikeout.c_str()) != 0;
  out.font.lfCharSet = DEFAULT_CHARSET;
  out.font.lfPitchAndFamily = 0;
  out.fore = GetColorValue(row->forecolor.c_str(), 1, nullptr);
  out.back = GetColorValue(row->backcolor.c_str(), 1, nullptr);
  return true;
}

bool QzIsEmptySourceFont(const QzSourceFont& f) {
  const LOGFONTW& l = f.font;
  return !l.lfFaceName[0] && !l.lfHeight && !l.lfWidth && !l.lfWeight && !l.lfItalic && !l.lfUnderline &&
         !l.lfStrikeOut && l.lfCharSet == DEFAULT_CHARSET && f.fore == CLR_INVALID && f.back == CLR_INVALID;
}

std::vector<QzSourceStyleStep> QzSourceStylePlan(const SimulatorFontTable& table) {
  if (table.rows.empty()) return {};
  QzSourceFont xml;
  // A missing Xml row leaves this value untouched. The character set must be the default one for
  // the emptiness test to hold and the plan to come out empty.
  xml.font.lfCharSet = DEFAULT_CHARSET;
  QzSourceFontOf(table, L"Xml", xml);
  if (QzIsEmptySourceFont(xml)) return {};
  // Style 32 takes only the background of Xml; the other steps take the whole look.
  return {{0, L"Xml", false},         {32, L"Xml", true},          {17, L"Xml", false},
          {1, L"XmlTag", false},      {2, L"XmlTag", false},       {9, L"XmlComment", false},
          {3, L"XmlAttribute", false}, {6, L"XmlValue", false},    {7, L"XmlValue", false},
          {19, L"XmlValue", false}};
}
