// Number reading and Base64 for the value sources.
#include "QzValueText.h"

#include <locale.h>
#include <stdlib.h>

// Reads numbers from the start of a text and turns bytes into Base64 and back, without state kept
// between calls. Both number readers skip leading blanks, stop at the first character that does
// not fit and give 0 when there is no digit; QzvTextToDouble leaves the conversion itself to
// strtod. For Base64, the encoder takes its characters from kAlphabet and the decoder uses Sextet
// as the way back.
int QzvTextToInt(const wchar_t* text)
{
    if (!text) return 0;
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n' || *p == L'\v' || *p == L'\f') ++p;
    bool neg = false;
    if (*p == L'+' || *p == L'-') neg = *p++ == L'-';
    INT64 v = 0;
    while (*p >= L'0' && *p <= L'9') {
        // Once v is above 0x80000000 further digits are passed over without being added, so the
        // INT64 cannot overflow. "99999999999" stops at 9999999999, which is clamped below to
        // 0x7FFFFFFF.
        if (v <= 0x80000000LL) v = v * 10 + (*p - L'0');
        ++p;
    }
    if (neg) v = -v;
    if (v > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (v < -0x80000000LL) return (int)0x80000000;
    return (int)v;
}

double QzvTextToDouble(const wchar_t* text)
{
    if (!text) return 0;
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n') ++p;
    // Copy the number's prefix as narrow text, with the C run-time's decimal
    // point in place of ".", and let strtod read it.
    char buf[128];
    int n = 0;
    const char point = localeconv() && localeconv()->decimal_point ? localeconv()->decimal_point[0] : '.';
    if (*p == L'+' || *p == L'-') buf[n++] = (char)*p++;
    int digits = 0;
    // The limits 100, 120 and 126 keep room in buf for the point, the exponent and the closing 0.
    while (*p >= L'0' && *p <= L'9' && n < 100) { buf[n++] = (char)*p++; ++digits; }
    if (*p == L'.') {
        buf[n++] = point;
        ++p;
        while (*p >= L'0' && *p <= L'9' && n < 120) { buf[n++] = (char)*p++; ++digits; }
    }
    if (!digits) return 0;
    if (*p == L'e' || *p == L'E') {
        const wchar_t* q = p + 1;
        if (*q == L'+' || *q == L'-') ++q;
        // An "e" counts only with a digit behind it, so "2em" reads as 2.
        if (*q >= L'0' && *q <= L'9') {
            buf[n++] = 'e';
            for (q = p + 1; (*q == L'+' || *q == L'-' || (*q >= L'0' && *q <= L'9')) && n < 126; ++q)
                buf[n++] = (char)*q;
        }
    }
    buf[n] = 0;
    return strtod(buf, nullptr);
}

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Answers -1 for "=" too, so the decoder must deal with padding before it calls this.
int Sextet(wchar_t c)
{
    if (c >= L'A' && c <= L'Z') return c - L'A';
    if (c >= L'a' && c <= L'z') return c - L'a' + 26;
    if (c >= L'0' && c <= L'9') return c - L'0' + 52;
    if (c == L'+') return 62;
    if (c == L'/') return 63;
    return -1;
}
}  // namespace

void QzvBase64Encode(const void* bytes, int n, Qz_WString& out)
{
    out.Empty();
    if (!bytes || n <= 0) return;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    // Four characters for each started group of three bytes: n = 4 gives 6 / 3 * 4 = 8.
    wchar_t* o = out.GetBuffer((n + 2) / 3 * 4);
    if (!o) return;
    int k = 0;
    for (int i = 0; i < n; i += 3) {
        // Bytes missing from the last group count as zero bits: the single byte 0x4D gives the
        // sextets 19 and 16, hence "TQ==".
        unsigned v = (unsigned)b[i] << 16;
        if (i + 1 < n) v |= (unsigned)b[i + 1] << 8;
        if (i + 2 < n) v |= b[i + 2];
        o[k++] = kAlphabet[(v >> 18) & 63];
        o[k++] = kAlphabet[(v >> 12) & 63];
        o[k++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : L'=';
        o[k++] = i + 2 < n ? kAlphabet[v & 63] : L'=';
    }
    out.ReleaseBuffer(k);
}

int QzvBase64Decode(const wchar_t* text, Qz_Buffer& out)
{
    out.Empty();
    if (!text) return 0;
    int len = 0;
    while (text[len]) ++len;
    // Enough for a last group without padding: 7 characters reserve 6 bytes and decode to 5.
    char* o = len ? out.GetBuffer(len / 4 * 3 + 3) : nullptr;
    if (len && !o) return -1;
    unsigned acc = 0;
    int bits = 0, n = 0, pad = 0;
    for (int i = 0; i < len; ++i) {
        wchar_t c = text[i];
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') continue;
        if (c == L'=') {
            ++pad;
            continue;
        }
        int s = Sextet(c);
        // Padding may only end the text; a further alphabet character after "=" fails and drops
        // what was decoded.
        if (s < 0 || pad) {
            out.Empty();
            return -1;
        }
        // Bits already written are shifted out at the top of acc. Fewer than 8 bits wait between
        // characters, and those left at the end are dropped.
        acc = (acc << 6) | (unsigned)s;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            o[n++] = (char)((acc >> bits) & 0xFF);
        }
    }
    if (pad > 2) {
        out.Empty();
        return -1;
    }
    if (o) out.ReleaseBuffer(n);
    if (n == 0) out.Empty();
    return n;
}
