// Colour texts: the colour table and the readers and writers of colour texts.
#include "ColorText.h"
#include <cwctype>

namespace {

// Maps between colour texts and extended 32-bit values through one fixed table that the searches
// below scan from the top, so row order decides which of several equal entries wins. Positions are
// part of the contract: the COLORTEXT_FIRST_ constants and COLORTEXT_ROWS must move with any
// inserted or removed row, and a short list would leave null names for the name search to compare.
// Named colours are stored blue first, so aliceblue, red F0, green F8, blue FF, is 0x00FFF8F0. Two
// values occur twice: aqua and cyan, fuchia and magenta.
const ColorTextRow kRows[COLORTEXT_ROWS] = {
    {L"default", 0xFFFFFFFFu, nullptr},
    {L"User Color 0", 0x40000000u, L"user0"},
    {L"User Color 1", 0x40000001u, L"user1"},
    {L"User Color 2", 0x40000002u, L"user2"},
    {L"User Color 3", 0x40000003u, L"user3"},
    {L"User Color 4", 0x40000004u, L"user4"},
    {L"User Color 5", 0x40000005u, L"user5"},
    {L"User Color 6", 0x40000006u, L"user6"},
    {L"User Color 7", 0x40000007u, L"user7"},
    {L"User Color 8", 0x40000008u, L"user8"},
    {L"User Color 9", 0x40000009u, L"user9"},
    {L"User Color 10", 0x4000000Au, L"user10"},
    {L"User Color 11", 0x4000000Bu, L"user11"},
    {L"User Color 12", 0x4000000Cu, L"user12"},
    {L"User Color 13", 0x4000000Du, L"user13"},
    {L"User Color 14", 0x4000000Eu, L"user14"},
    {L"User Color 15", 0x4000000Fu, L"user15"},
    {L"User Color 16", 0x40000010u, L"user16"},
    {L"User Color 17", 0x40000011u, L"user17"},
    {L"User Color 18", 0x40000012u, L"user18"},
    {L"User Color 19", 0x40000013u, L"user19"},
    {L"User Color 20", 0x40000014u, L"user20"},
    {L"User Color 21", 0x40000015u, L"user21"},
    {L"User Color 22", 0x40000016u, L"user22"},
    {L"User Color 23", 0x40000017u, L"user23"},
    {L"User Color 24", 0x40000018u, L"user24"},
    {L"User Color 25", 0x40000019u, L"user25"},
    {L"User Color 26", 0x4000001Au, L"user26"},
    {L"User Color 27", 0x4000001Bu, L"user27"},
    {L"User Color 28", 0x4000001Cu, L"user28"},
    {L"User Color 29", 0x4000001Du, L"user29"},
    {L"User Color 30", 0x4000001Eu, L"user30"},
    {L"User Color 31", 0x4000001Fu, L"user31"},
    {L"User Color 32", 0x40000020u, L"user32"},
    {L"User Color 33", 0x40000021u, L"user33"},
    {L"User Color 34", 0x40000022u, L"user34"},
    {L"User Color 35", 0x40000023u, L"user35"},
    {L"User Color 36", 0x40000024u, L"user36"},
    {L"User Color 37", 0x40000025u, L"user37"},
    {L"User Color 38", 0x40000026u, L"user38"},
    {L"User Color 39", 0x40000027u, L"user39"},
    {L"User Color 40", 0x40000028u, L"user40"},
    {L"User Color 41", 0x40000029u, L"user41"},
    {L"User Color 42", 0x4000002Au, L"user42"},
    {L"User Color 43", 0x4000002Bu, L"user43"},
    {L"User Color 44", 0x4000002Cu, L"user44"},
    {L"User Color 45", 0x4000002Du, L"user45"},
    {L"User Color 46", 0x4000002Eu, L"user46"},
    {L"User Color 47", 0x4000002Fu, L"user47"},
    {L"User Color 48", 0x40000030u, L"user48"},
    {L"User Color 49", 0x40000031u, L"user49"},
    {L"User Color 50", 0x40000032u, L"user50"},
    {L"User Color 51", 0x40000033u, L"user51"},
    {L"User Color 52", 0x40000034u, L"user52"},
    {L"User Color 53", 0x40000035u, L"user53"},
    {L"User Color 54", 0x40000036u, L"user54"},
    {L"User Color 55", 0x40000037u, L"user55"},
    {L"User Color 56", 0x40000038u, L"user56"},
    {L"User Color 57", 0x40000039u, L"user57"},
    {L"User Color 58", 0x4000003Au, L"user58"},
    {L"User Color 59", 0x4000003Bu, L"user59"},
    {L"User Color 60", 0x4000003Cu, L"user60"},
    {L"User Color 61", 0x4000003Du, L"user61"},
    {L"User Color 62", 0x4000003Eu, L"user62"},
    {L"User Color 63", 0x4000003Fu, L"user63"},
    {L"Scroll bar", 0x80000000u, L"SCROLLBAR"},
    {L"Desktop", 0x80000001u, L"BACKGROUND"},
    {L"Active Caption", 0x80000002u, L"ACTIVECAPTION"},
    {L"Inactive Caption", 0x80000003u, L"INACTIVECAPTION"},
    {L"Menu BackGround", 0x80000004u, L"MENU"},
    {L"Window BackGround", 0x80000005u, L"WINDOW"},
    {L"Window Frame", 0x80000006u, L"WINDOWFRAME"},
    {L"Menus Text", 0x80000007u, L"MENUTEXT"},
    {L"Windows Text", 0x80000008u, L"WINDOWTEXT"},
    {L"Caption Text", 0x80000009u, L"CAPTIONTEXT"},
    {L"Active Window Border", 0x8000000Au, L"ACTIVEBORDER"},
    {L"Inactive Window Border", 0x8000000Bu, L"INACTIVEBORDER"},
    {L"Background of MDI", 0x8000000Cu, L"APPWORKSPACE"},
    {L"Highlighted item(s)", 0x8000000Du, L"HIGHLIGHT"},
    {L"Highlighted item(s) Text", 0x8000000Eu, L"HIGHLIGHTTEXT"},
    {L"Button Face", 0x8000000Fu, L"BTNFACE"},
    {L"Button Shadow", 0x80000010u, L"BTNSHADOW"},
    {L"Grayed (disabled) text", 0x80000011u, L"GRAYTEXT"},
    {L"Button Text", 0x80000012u, L"BTNTEXT"},
    {L"Inactive Caption Text", 0x80000013u, L"INACTIVECAPTIONTEXT"},
    {L"Button HighLight", 0x80000014u, L"BTNHIGHLIGHT"},
    {L"Dark shadow for 3D", 0x80000015u, L"DKSHADOW"},
    {L"Light color for 3D", 0x80000016u, L"LIGHT3D"},
    {L"Tooltip Text", 0x80000017u, L"INFOTEXT"},
    {L"Tooltip Background", 0x80000018u, L"INFOBK"},
    {L"aliceblue", 0x00FFF8F0, nullptr},
    {L"antiquewhite", 0x00D7EBFA, nullptr},
    {L"aqua", 0x00FFFF00, nullptr},
    {L"aquamarine", 0x00D4FF7F, nullptr},
    {L"azure", 0x00FFFFF0, nullptr},
    {L"beige", 0x00DCF5F5, nullptr},
    {L"bisque", 0x00C4E4FF, nullptr},
    {L"black", 0x00000000, nullptr},
    {L"blanchedalmond", 0x00CDEBFF, nullptr},
    {L"blue", 0x00FF0000, nullptr},
    {L"blueviolet", 0x00E22B8A, nullptr},
    {L"brown", 0x002A2AA5, nullptr},
    {L"burlywood", 0x0087B8DE, nullptr},
    {L"cadetblue", 0x00A09E5F, nullptr},
    {L"chartreuse", 0x0000FF7F, nullptr},
    {L"chocolate", 0x001E69D2, nullptr},
    {L"coral", 0x00507FFF, nullptr},
    {L"cornflower", 0x00ED9564, nullptr},
    {L"cornsilk", 0x00DCF8FF, nullptr},
    {L"crimson", 0x003C14DC, nullptr},
    {L"cyan", 0x00FFFF00, nullptr},
    {L"darkblue", 0x008B0000, nullptr},
    {L"darkcyan", 0x008B8B00, nullptr},
    {L"darkgoldenrod", 0x000B86B8, nullptr},
    {L"darkgray", 0x00A9A9A9, nullptr},
    {L"darkgreen", 0x00006400, nullptr},
    {L"darkkhaki", 0x006BB7BD, nullptr},
    {L"darkmagenta", 0x008B008B, nullptr},
    {L"darkolivegreen", 0x002F6B55, nullptr},
    {L"darkorange", 0x00008CFF, nullptr},
    {L"darkorchid", 0x00CC3299, nullptr},
    {L"darkred", 0x0000008B, nullptr},
    {L"darksalmon", 0x007A96E9, nullptr},
    {L"darkseagreen", 0x008BBC8F, nullptr},
    {L"darkslateblue", 0x008B3D48, nullptr},
    {L"darkslategray", 0x004F4F2F, nullptr},
    {L"darkturquoise", 0x00D1CE00, nullptr},
    {L"darkviolet", 0x00D30D94, nullptr},
    {L"deeppink", 0x009314FF, nullptr},
    {L"deepskyblue", 0x00FFBF00, nullptr},
    {L"dimgray", 0x00696969, nullptr},
    {L"dodgerblue", 0x00FF901E, nullptr},
    {L"firebrick", 0x002222B2, nullptr},
    {L"floralwhite", 0x00F0FAFF, nullptr},
    {L"forestgreen", 0x00228B22, nullptr},
    {L"fuchia", 0x00FF00FF, nullptr},
    {L"gainsboro", 0x00DCDCDC, nullptr},
    {L"ghostwhite", 0x00FFF8F8, nullptr},
    {L"gold", 0x0000D7FF, nullptr},
    {L"goldenrod", 0x0020A5DA, nullptr},
    {L"gray", 0x00808080, nullptr},
    {L"green", 0x00008000, nullptr},
    {L"greenyellow", 0x002FFFAD, nullptr},
    {L"honeydew", 0x00F0FFF0, nullptr},
    {L"hotpink", 0x00B469FF, nullptr},
    {L"indianred", 0x005C5CCD, nullptr},
    {L"indigo", 0x0082004B, nullptr},
    {L"ivory", 0x00F0FFFF, nullptr},
    {L"khaki", 0x008CE6F0, nullptr},
    {L"lavender", 0x00FAE6E6, nullptr},
    {L"lavenderblush", 0x00F5F0FF, nullptr},
    {L"lawngreen", 0x0000FC7C, nullptr},
    {L"lemonchiffon", 0x00CDFAFF, nullptr},
    {L"lightblue", 0x00E6D8AD, nullptr},
    {L"lightcoral", 0x008080F0, nullptr},
    {L"lightcyan", 0x00FFFFE0, nullptr},
    {L"lightgoldenrodyellow", 0x00D2FAFA, nullptr},
    {L"lightgreen", 0x0090EE90, nullptr},
    {L"lightgrey", 0x00D3D3D3, nullptr},
    {L"lightpink", 0x00C1B6FF, nullptr},
    {L"lightsalmon", 0x007AA0FF, nullptr},
    {L"lightseagreen", 0x00AAB220, nullptr},
    {L"lightskyblue", 0x00FACE87, nullptr},
    {L"lightslategray", 0x00998877, nullptr},
    {L"lightsteelblue", 0x00DEC4B0, nullptr},
    {L"lightyellow", 0x00E0FFFF, nullptr},
    {L"lime", 0x0000FF00, nullptr},
    {L"limegreen", 0x0032CD32, nullptr},
    {L"linen", 0x00E6F0FA, nullptr},
    {L"magenta", 0x00FF00FF, nullptr},
    {L"maroon", 0x00000080, nullptr},
    {L"mediumaquamarine", 0x00AACD66, nullptr},
    {L"mediumblue", 0x00CD0000, nullptr},
    {L"mediumorchid", 0x00D355BA, nullptr},
    {L"mediumpurple", 0x00DB7093, nullptr},
    {L"mediumseagreen", 0x0071B33C, nullptr},
    {L"mediumslateblue", 0x00EE687B, nullptr},
    {L"mediumspringgreen", 0x009AFA00, nullptr},
    {L"mediumturquoise", 0x00CCD148, nullptr},
    {L"mediumvioletred", 0x008515C7, nullptr},
    {L"midnightblue", 0x00701919, nullptr},
    {L"mintcream", 0x00FAFFF5, nullptr},
    {L"mistyrose", 0x00E1E4FF, nullptr},
    {L"moccasin", 0x00B5E4FF, nullptr},
    {L"navajowhite", 0x00ADDEFF, nullptr},
    {L"navy", 0x00800000, nullptr},
    {L"oldlace", 0x00E6F5FD, nullptr},
    {L"olive", 0x00008080, nullptr},
    {L"olivedrab", 0x00238E6B, nullptr},
    {L"orange", 0x0000A5FF, nullptr},
    {L"orangered", 0x000045FF, nullptr},
    {L"orchid", 0x00D670DA, nullptr},
    {L"palegoldenrod", 0x00AAE8EE, nullptr},
    {L"palegreen", 0x0098FB98, nullptr},
    {L"paleturquoise", 0x00EEEEAF, nullptr},
    {L"palevioletred", 0x009370DB, nullptr},
    {L"papayawhip", 0x00D5EFFF, nullptr},
    {L"peachpuff", 0x00B9DAFF, nullptr},
    {L"peru", 0x003F85CD, nullptr},
    {L"pink", 0x00CBC0FF, nullptr},
    {L"plum", 0x00DDA0DD, nullptr},
    {L"powderblue", 0x00E6E0B0, nullptr},
    {L"purple", 0x00800080, nullptr},
    {L"red", 0x000000FF, nullptr},
    {L"rosybrown", 0x008F8FBC, nullptr},
    {L"royalblue", 0x00E16941, nullptr},
    {L"saddlebrown", 0x0013458B, nullptr},
    {L"salmon", 0x007280FA, nullptr},
    {L"sandybrown", 0x0060A4F4, nullptr},
    {L"seagreen", 0x00578B2E, nullptr},
    {L"seashell", 0x00EEF5FF, nullptr},
    {L"sienna", 0x002D52A0, nullptr},
    {L"silver", 0x00C0C0C0, nullptr},
    {L"skyblue", 0x00EBCE87, nullptr},
    {L"slateblue", 0x00CD5A6A, nullptr},
    {L"slategray", 0x00908070, nullptr},
    {L"snow", 0x00FAFAFF, nullptr},
    {L"springgreen", 0x007FFF00, nullptr},
    {L"steelblue", 0x00B48246, nullptr},
    {L"tan", 0x008CB4D2, nullptr},
    {L"teal", 0x00808000, nullptr},
    {L"thistle", 0x00D8BFD8, nullptr},
    {L"tomato", 0x004763FF, nullptr},
    {L"turquoise", 0x00D0E040, nullptr},
    {L"violet", 0x00EE82EE, nullptr},
    {L"wheat", 0x00B3DEF5, nullptr},
    {L"white", 0x00FFFFFF, nullptr},
    {L"whitesmoke", 0x00F5F5F5, nullptr},
    {L"yellow", 0x0000FFFF, nullptr},
    {L"yellowgreen", 0x0032CD9A, nullptr},
};

// Gives -1 for anything that is not a hex digit, the terminating null included, which lets a
// caller walk a text and stop at its end without measuring it first.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Works on a copy, so the caller's text stays as it was, and turns null into an empty string so
// that the number reader needs no null test of its own.
CString Trimmed(LPCWSTR text) {
  CString t(text ? text : L"");
  t.Trim();
  return t;
}

}  // namespace

// Hands out the static table itself; the rows live as long as the program and must not be freed.
const ColorTextRow* ColorTextTable() { return kRows; }

// Linear search from start, with a negative start taken as 0 and one past the end giving -1. To
// reach later duplicates, pass the last hit plus one: 0x00FFFF00 gives row 92 (aqua), and a second
// call with start 93 gives row 110 (cyan).
int ColorTextFindValue(DWORD value, int start) {
  for (int i = start < 0 ? 0 : start; i < COLORTEXT_ROWS; ++i)
    if (kRows[i].value == value) return i;
  return -1;
}

// Tests name and key of a row before moving on to the next, so the lowest row wins whichever of
// the two matched. The text is compared whole and untrimmed: "WINDOW" matches row 70 only when
// keys is set, since that row's display name is "Window BackGround".
int ColorTextFindName(LPCWSTR text, BOOL keys) {
  if (!text || !*text) return -1;
  for (int i = 0; i < COLORTEXT_ROWS; ++i) {
    if (_wcsicmp(kRows[i].name, text) == 0) return i;
    // Most rows outside the user and system blocks have a null key, which has to be ruled out
    // before the compare.
    if (keys && kRows[i].key && _wcsicmp(kRows[i].key, text) == 0) return i;
  }
  return -1;
}

// The low 24 bits are the GetSysColor index, so 0x80000005 asks for index 5, the window
// background. The default value 0xFFFFFFFF has a top byte of FF, not 80, and so passes through
// unchanged, as user colours do. The result reflects the system settings at the time of the call.
DWORD ColorTextResolveSystem(DWORD value) {
  return ColorIsSystem(value) ? (DWORD)GetSysColor((int)(value & 0xFFFFFF)) : value;
}

// The lenient reader: the first character picks the form, and a text that fits none ends as the
// default instead of an error. A caller that must tell a bad text from a real "default" needs
// ColorTextFindName or the strict readers below. Nothing is trimmed, so " 255" with its leading
// space goes to the name search and gives the default.
DWORD ColorTextValue(LPCWSTR text, BOOL resolveSystem, BOOL keys) {
  if (!text || !*text) return COLORTEXT_DEFAULT;
  DWORD v = COLORTEXT_DEFAULT;
  if (text[0] == L'#') {
    // Starts from black because the digits are OR-ed in; a lone "#" therefore yields 0, not the
    // default.
    v = 0;
    for (int i = 0; i < 6; ++i) {
      int d = HexDigit(text[1 + i]);
      // Also stops at the terminating null, so a short text is never read past its end. Digits
      // read so far are kept: "#12x456" gives 0x12.
      if (d < 0) break;
      int component = i / 2;  // red, green, blue
      // The first digit of a pair is the high nibble, and red sits in the lowest byte. For
      // "#FF8000" the digits F and F go to shifts 4 and 0 and the 8 to shift 12, giving 0x0080FF;
      // "#F" alone gives 0xF0.
      int shift = component * 8 + (i % 2 == 0 ? 4 : 0);
      v |= (DWORD)d << shift;
    }
  } else if (text[0] >= L'0' && text[0] <= L'9') {
    // Parsing ends at the first non-digit, so "12a" reads as 12 here while ColorTextReadNumber
    // refuses it. The number is a whole extended value: 2147483653 is 0x80000005 and is then
    // treated as a system colour below.
    v = (DWORD)wcstoul(text, nullptr, 10);
  } else if (text[0] == L'-' && text[1] == L'1') {
    // Only the first two characters are looked at, so "-1x" counts as the default too.
    v = COLORTEXT_DEFAULT;
  } else {
    int row = ColorTextFindName(text, keys);
    v = row < 0 ? COLORTEXT_DEFAULT : kRows[row].value;
  }
  // Applies to every branch, so a system colour given as a number is resolved just like one given
  // by name.
  return resolveSystem ? ColorTextResolveSystem(v) : v;
}

// The strict counterpart of the "#" branch in ColorTextValue: a partial or overlong text fails. On
// failure *rgb is left untouched, and rgb may be null when only the check is wanted.
BOOL ColorTextReadRGB(LPCWSTR text, COLORREF* rgb) {
  // The length test comes before the digit loop and guarantees that all six positions exist.
  if (!text || text[0] != L'#' || wcslen(text) != 7) return FALSE;
  int d[6];
  for (int i = 0; i < 6; ++i)
    if ((d[i] = HexDigit(text[1 + i])) < 0) return FALSE;
  // RGB puts red in the low byte, so "#563412" becomes 0x00123456.
  if (rgb) *rgb = RGB(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
  return TRUE;
}

// Shares the reader's rules by passing no output, so the test and the reading cannot disagree.
BOOL ColorTextIsNumber(LPCWSTR text) { return ColorTextReadNumber(text, nullptr); }

// Accepts one optional sign and then digits only, up to the end of the trimmed text. *value is
// written only on success. The pointer p runs inside t, which must stay alive and unmodified
// during the scan.
BOOL ColorTextReadNumber(LPCWSTR text, DWORD* value) {
  CString t = Trimmed(text);
  LPCWSTR p = t;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  // Rejects an empty text as well as a sign with nothing after it.
  if (!*p) return FALSE;
  unsigned long long n = 0;
  for (; *p; ++p) {
    if (*p < L'0' || *p > L'9') return FALSE;
    n = n * 10 + (unsigned)(*p - L'0');
    // Checked after each digit, so n never exceeds 32 bits before the next multiplication and the
    // 64-bit arithmetic cannot wrap, however long the text. 4294967295 passes, 4294967296 fails.
    if (n > 0xFFFFFFFFull) return FALSE;
  }
  // Negative numbers are limited to the signed 32-bit range, down to -2147483648, though positive
  // ones may use all 32 bits.
  if (negative && n > 0x80000000ull) return FALSE;
  // Negation is done unsigned, giving the two's complement pattern without signed overflow: -1
  // becomes 0xFFFFFFFF, the default colour.
  if (value) *value = negative ? (DWORD)(0u - (DWORD)n) : (DWORD)n;
  return TRUE;
}

// A matching prefix proves the text has at least ten characters, so text + 10 is at worst the
// terminating null, which the number reader refuses. Blanks around the number are trimmed there,
// and none is required before it.
BOOL ColorTextReadUserColor(LPCWSTR text, DWORD* value) {
  if (!text || _wcsnicmp(text, L"User Color", 10) != 0) return FALSE;
  DWORD n = 0;
  if (!ColorTextReadNumber(text + 10, &n)) return FALSE;
  // The mask keeps the number out of the tag bits, so the result still satisfies ColorIsUser; 300
  // (0x12C) becomes 0x4000002C. Numbers 64 to 255 are accepted although the table has no row for
  // them.
  if (value) *value = COLORTEXT_USER | (n & 0xFF);
  return TRUE;
}

// Six characters means the prefix plus at least one more, so a bare "expr:" is not an expression.
// What follows the prefix is not examined.
BOOL ColorTextIsExpression(LPCWSTR text) {
  return text && wcslen(text) >= 6 && _wcsnicmp(text, L"expr:", 5) == 0;
}

// Ignores the top byte, so pass a resolved colour, not a system or user value. ColorTextReadRGB
// reads the result back to the same 24 bits.
CString ColorTextRGB(COLORREF rgb) {
  CString s;
  s.Format(L"#%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  return s;
}

// For a value in the table, ColorTextValue turns the returned name back into the same value, even
// where two rows share it: 0x00FFFF00 is written as "aqua" and never as "cyan".
CString ColorTextName(DWORD value) {
  int row = ColorTextFindValue(value);
  if (row >= 0) return kRows[row].name;
  CString s;
  s.Format(L"#%02x%02x%02x", GetRValue(value), GetGValue(value), GetBValue(value));
  return s;
}
