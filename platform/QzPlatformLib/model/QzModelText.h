// Reading and comparing property texts (not exported).
#pragma once

#include "qz/QzPlatform.h"
#include "qz/QzPlatformUtil.h"

// Whether a property value text stands for the row's default.
bool QzIsDefaultValue(int type, const Qz_WString& text, const wchar_t* defText);
// "", "default" or anything beginning with "-1".
bool QzIsDefaultColorText(const Qz_WString& text);
// "expr:" (any case) and at least six characters.
bool QzIsColorExpression(const Qz_WString& text);
