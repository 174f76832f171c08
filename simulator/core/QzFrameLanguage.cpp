/*
 * Settles the frame's locale, the language going before the code page, and derives the reading
 * direction from it.
 */
#include "QzFrameLanguage.h"

#include <wchar.h>

#include <qz/QzBaseLib.h>

namespace {
// Digits only: "1033" is a number, while a sign or a space sends the text to the name lookup.
bool IsNumber(LPCWSTR text) {
  if (!text || !*text) return false;
  for (LPCWSTR c = text; *c; ++c)
    if (*c < L'0' || *c > L'9') return false;
  return true;
}
}  // namespace

LCID QzFrameLocale(LPCWSTR language, LPCWSTR codePage) {
  if (language && *language) return IsNumber(language) ? (LCID)_wtoi(language) : QzLangToLCID(language);
  UINT cp = QzGetLocaleCP();
  if (codePage && *codePage) {
    cp = qz_findcodepageW(codePage);
    // UTF-8 (65001) and UTF-16 (1200) serve every script, so they point to no locale.
    if (cp == 65001 || cp == 1200 || cp == 0) cp = QzGetLocaleCP();
  }
  return QzCPtoLCID(cp);
}

bool QzFrameIsRightToLeft(LPCWSTR language, LPCWSTR codePage) {
  return qz_isrtllang(QzFrameLocale(language, codePage)) != 0;
}
