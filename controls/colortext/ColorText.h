// Colour texts of the control library: the table of named colours and the
// reading and writing of extended colour values, shared by the colour
// property item of the grid and the colour picker combo box.
//
// Extended colour value (32 bits, unsigned):
//   0xFFFFFFFF            the default colour (the property is not set)
//   0x80000000 + n        system colour n (GetSysColor index, 0-24 listed)
//   0x40000000 + n        user colour n of the project (0-63 listed)
//   anything else         an RGB colour, COLORREF layout 0x00BBGGRR
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

#define COLORTEXT_DEFAULT 0xFFFFFFFFu
#define COLORTEXT_SYSTEM 0x80000000u
#define COLORTEXT_USER 0x40000000u

inline bool ColorIsDefault(DWORD v) { return v == COLORTEXT_DEFAULT; }
inline bool ColorIsSystem(DWORD v) { return (v & 0xFF000000u) == COLORTEXT_SYSTEM; }
inline bool ColorIsUser(DWORD v) { return (v & 0xFF000000u) == COLORTEXT_USER; }

// One row of the colour table: display text, extended value, key (user0 ..
// user63, the system colour keys such as "WINDOW"; null for the others).
struct ColorTextRow {
  const wchar_t* name;
  DWORD value;
  const wchar_t* key;
};

// Row layout: 0 "default", 1-64 user colours, 65-89 system colours 0-24,
// 90-229 the named colours.
enum {
  COLORTEXT_ROWS = 230,
  COLORTEXT_FIRST_USER = 1,
  COLORTEXT_FIRST_SYSTEM = 65,
  COLORTEXT_FIRST_NAMED = 90
};

// The 230 rows, always read from the first to the last.
MOSSGLEN_API const ColorTextRow* ColorTextTable();

// Index of the first row from start whose value equals value, or -1.
MOSSGLEN_API int ColorTextFindValue(DWORD value, int start = 0);
// Index of the first row whose display text (or, with keys, whose key) equals
// text without regard to case, or -1.
MOSSGLEN_API int ColorTextFindName(LPCWSTR text, BOOL keys);

// The extended value of a colour text: empty -> default; "#" + up to six hex
// digits (red, green, blue pairs, a partial value stays partial); a leading
// digit -> its decimal value read as a COLORREF; "-1..." -> default; else a
// row by name (or key). Texts naming no colour give the default value. With
// resolveSystem a system colour becomes its present RGB value.
MOSSGLEN_API DWORD ColorTextValue(LPCWSTR text, BOOL resolveSystem, BOOL keys);

// Exactly "#" and six hex digits: the colour it names, red first.
MOSSGLEN_API BOOL ColorTextReadRGB(LPCWSTR text, COLORREF* rgb);
// The trimmed text is a decimal number (optional sign, digits, fits 32 bits).
MOSSGLEN_API BOOL ColorTextIsNumber(LPCWSTR text);
// A typed number, read as an extended value (a COLORREF for RGB colours, so
// 255 is red): the one reading every colour editor uses.
MOSSGLEN_API BOOL ColorTextReadNumber(LPCWSTR text, DWORD* value);
// "User Color n" (case ignored, n a number after trimming): 0x40000000 | n.
MOSSGLEN_API BOOL ColorTextReadUserColor(LPCWSTR text, DWORD* value);
// A script expression: begins with "expr:" (case ignored), at least six characters.
MOSSGLEN_API BOOL ColorTextIsExpression(LPCWSTR text);

// "#RRGGBB" (upper case, red first) of the low 24 bits.
MOSSGLEN_API CString ColorTextRGB(COLORREF rgb);
// The display text of the first row with this value, else "#rrggbb" (lower case).
MOSSGLEN_API CString ColorTextName(DWORD value);
// The present RGB value of a system colour; other values unchanged.
MOSSGLEN_API DWORD ColorTextResolveSystem(DWORD value);
