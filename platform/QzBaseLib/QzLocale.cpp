// GDI character sets of code pages, locale ids, and Qz_MulDiv.
#include "QzBaseInternal.h"

#include <wchar.h>

namespace {

struct CpValue {
  UINT cp;
  DWORD value;
};

// The character set of each code-page family, as the system's charset
// translation gives it.
const CpValue kCharsetOfFamily[] = {
    {1252, ANSI_CHARSET},        {1250, EASTEUROPE_CHARSET}, {1251, RUSSIAN_CHARSET},
    {1253, GREEK_CHARSET},       {1254, TURKISH_CHARSET},    {1255, HEBREW_CHARSET},
    {1256, ARABIC_CHARSET},      {1257, BALTIC_CHARSET},     {1258, VIETNAMESE_CHARSET},
    {874, THAI_CHARSET},         {932, SHIFTJIS_CHARSET},    {936, GB2312_CHARSET},
    {949, HANGUL_CHARSET},       {950, CHINESEBIG5_CHARSET},
};

// Matched on the exact code page number; each page gives one locale, so 1252 gives 0x0409 although
// other languages use that page too.
const CpValue kLcidOfCp[] = {
    {949, 0x0412},  {932, 0x0411},  {936, 0x0804},  {950, 0x0404},  {1250, 0x0405},
    {1251, 0x0419}, {1252, 0x0409}, {1253, 0x0408}, {1254, 0x041F}, {1255, 0x040D},
    {1256, 0x0401}, {1257, 0x0425}, {1258, 0x042A}, {874, 0x041E},
};

struct LangCode {
  const wchar_t* code;
  LCID lcid;
};

const LangCode kLanguages[] = {
    {L"ko", 0x0412}, {L"kor", 0x0412}, {L"ja", 0x0411}, {L"jpn", 0x0411}, {L"zh", 0x0804},
    {L"chi", 0x0804}, {L"zho", 0x0804}, {L"en", 0x0409}, {L"eng", 0x0409}, {L"de", 0x0407},
    {L"deu", 0x0407}, {L"ger", 0x0407}, {L"fr", 0x040C}, {L"fra", 0x040C}, {L"fre", 0x040C},
    {L"ru", 0x0419}, {L"rus", 0x0419}, {L"ar", 0x0401}, {L"ara", 0x0401}, {L"he", 0x040D},
    {L"heb", 0x040D}, {L"th", 0x041E}, {L"tha", 0x041E}, {L"vi", 0x042A}, {L"vie", 0x042A},
};

}  // namespace

// The page goes through qz_activecodepage before the lookup, so the table needs only the family
// pages; a family not listed gives DEFAULT_CHARSET.
BYTE qz_getcharset(UINT cp) {
  UINT family = qz_activecodepage(cp);
  for (const CpValue& e : kCharsetOfFamily)
    if (e.cp == family) return (BYTE)e.value;
  return DEFAULT_CHARSET;
}

BYTE QzGetlfCharSet() { return qz_getcharset(QzGetLocaleCP()); }

LCID QzGetLCID() { return GetUserDefaultLCID(); }

// Unlike qz_getcharset, this looks cp up as given. CP_ACP (0) and 65001 are not in the table and
// so give the user's default locale.
LCID QzCPtoLCID(UINT cp) {
  for (const CpValue& e : kLcidOfCp)
    if (e.cp == cp) return e.value;
  return QzGetLCID();
}

// A name with a hyphen is resolved by the system, a bare code only by kLanguages: "ko" gives
// 0x0412, while "pt" is not listed and gives the user's default locale, as blank text does.
LCID QzLangToLCID(const wchar_t* text) {
  Qz_WString name(text);
  name.Trim();
  if (name.IsEmpty()) return QzGetLCID();
  if (name.Find(L'-') >= 0) {
    LCID id = LocaleNameToLCID(name.GetString(), 0);
    return id ? id : QzGetLCID();
  }
  for (const LangCode& e : kLanguages)
    if (qz_stricmp2W(e.code, name.GetString()) == 0) return e.lcid;
  return QzGetLCID();
}

// 1 means the decimal separator is exactly a comma; 0 covers other separators and also a failed
// query.
int QzChkLCID(LCID lcid) {
  wchar_t sep[8] = {0};
  if (GetLocaleInfoW(lcid, LOCALE_SDECIMAL, sep, 8) <= 0) return 0;
  return wcscmp(sep, L",") == 0 ? 1 : 0;
}

int qz_isrtllang(LCID lcid) {
  // The sublanguage bits are masked off, so 0x0401 and 0x0C01 both reduce to LANG_ARABIC.
  switch (PRIMARYLANGID(LANGIDFROMLCID(lcid))) {
    case LANG_ARABIC:
    case LANG_HEBREW:
    case LANG_FARSI:
    case LANG_URDU:
    case LANG_SYRIAC:
    case LANG_DIVEHI: return 1;
    default: return 0;
  }
}

// MulDiv keeps a 64-bit product and rounds to nearest, so 7, 3, 2 gives 11. It returns -1 for a
// zero divisor, which becomes 0 here; a result that overflows still gives -1.
int Qz_MulDiv(int a, int b, int c) { return c == 0 ? 0 : MulDiv(a, b, c); }
