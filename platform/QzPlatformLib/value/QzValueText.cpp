// Text readers shared by the value module's sources.
#include "QzValueText.h"

// Builds the magnitude first and applies the sign last, giving up as soon as it passes 0xFFFFFFFF,
// so 4294967295 is the largest number read and v cannot overflow however long the text is; a lone
// sign is refused.
bool QzReadDecimal(const wchar_t* p, long long& v)
{
    if (!p)
        return false;
    bool neg = false;
    if (*p == L'+' || *p == L'-')
        neg = *p++ == L'-';
    if (!*p)
        return false;
    v = 0;
    for (; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        v = v * 10 + (*p - L'0');
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    if (neg)
        v = -v;
    return true;
}
