// Text readers shared by the value module's sources (not exported).
#pragma once

// An optional sign and decimal digits, nothing else, of at most 32 bits'
// magnitude; answers the signed value in v.
bool QzReadDecimal(const wchar_t* p, long long& v);
