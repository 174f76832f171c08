// Reading and comparing property texts (not exported).
#pragma once

#include "qz/QzPlatform.h"

// A whole number: an integer value, or a text that IsNumber (decimals are
// cut). Answers false for anything else.
bool QzReadIntValue(const Qz_Variant& v, int& out);
// "TRUE"/"FALSE", "1"/"0" (any case) or a number (non-zero is true).
bool QzReadBoolValue(const Qz_Variant& v, int& out);
// Whether text is one of the comma-separated choices (any case); a choice
// may carry ":code" after its text.
bool QzIsChoice(const wchar_t* text, const wchar_t* choices);
// Whether a property value text stands for the row's default.
bool QzIsDefaultValue(int type, const Qz_WString& text, const wchar_t* defText);
// "", "default" or anything beginning with "-1".
bool QzIsDefaultColorText(const Qz_WString& text);
// "expr:" (any case) and at least six characters.
bool QzIsColorExpression(const Qz_WString& text);
