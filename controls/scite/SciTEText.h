// Text conversions of the script editor control: UTF-16 on its interface,
// UTF-8 inside the editing component.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>

namespace scite {

// The UTF-8 form of a text; empty for null.
Qz_AString ToUtf8(LPCWSTR text);
// n bytes of UTF-8 as UTF-16.
CString FromUtf8(const char* bytes, int n);

}  // namespace scite
