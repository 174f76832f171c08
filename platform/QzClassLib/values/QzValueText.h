// Text helpers shared by the value sources (not exported): number reading
// with "." as the decimal point whatever the locale, and Base64.
#pragma once

#include "qz/QzBaseLib.h"

// Leading blanks, an optional sign and leading decimal digits; otherwise 0.
// Values beyond the int range are clamped.
int QzvTextToInt(const wchar_t* text);
// The longest prefix that reads as a decimal number (optional exponent),
// "." as the decimal point; 0 when there is none.
double QzvTextToDouble(const wchar_t* text);
// Standard alphabet, "=" padding, no line breaks.
void QzvBase64Encode(const void* bytes, int n, Qz_WString& out);
// Whitespace is skipped and missing final padding accepted; answers the
// byte count, or -1 at a character outside the alphabet.
int QzvBase64Decode(const wchar_t* text, Qz_Buffer& out);
