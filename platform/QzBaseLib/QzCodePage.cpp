// Code pages: the charset-name tables, code-page families and conversions.
#include "QzBaseInternal.h"

#include <string.h>

namespace {

// Maps charset names to Windows code pages and back, groups code pages into families, and converts
// between UTF-16 and bytes. Names go through a binary search, numbers through linear scans. Code
// page 0 or -1 stands for the ANSI code page, which is cached in g_acp; the conversions also fall
// back on it when Windows doesn't know the requested page or can't convert with it. The UTF-8
// encoder at the end works without system calls and replaces unpaired surrogates.
struct NameToCp {
  const wchar_t* name;
  UINT cp;
};

// Sorted by a byte-wise comparison after lowering (binary search).
const NameToCp kCharsetNames[] = {
    {L"ansi_x3.4-1986", 1252},
    {L"arabic", 28596},
    {L"ascii", 1252},
    {L"asmo-708", 28596},
    {L"big5", 950},
    {L"chiness", 936},
    {L"cn-gb", 936},
    {L"cp1250", 1250},
    {L"cp1251", 1251},
    {L"cp1252", 1252},
    {L"cp1253", 1253},
    {L"cp1254", 1254},
    {L"cp1255", 1255},
    {L"cp1256", 1256},
    {L"cp1257", 1257},
    {L"cp1258", 1258},
    {L"cp367", 1252},
    {L"cp720", 720},
    {L"cp819", 1252},
    {L"cp850", 850},
    {L"cp852", 852},
    {L"cp862", 862},
    {L"cp866", 866},
    {L"cp874", 874},
    {L"cp932", 932},
    {L"cp949", 949},
    {L"cyrillic", 28595},
    {L"dos-720", 720},
    {L"dos-862", 862},
    {L"dos-874", 874},
    {L"ecma-114", 28596},
    {L"ecma-118", 28597},
    {L"elot_928", 28597},
    {L"euc-jp", 51932},
    {L"euc-kr", 949},
    {L"euc_jp", 932},
    {L"euc_kr", 949},
    {L"eucjp", 51932},
    {L"euckr", 949},
    {L"euctw", 874},
    {L"gb2312", 936},
    {L"gb_2312-80", 936},
    {L"gbk", 936},
    {L"greek", 28597},
    {L"greek8", 28597},
    {L"hebrew", 28598},
    {L"hz-gb-2312", 52936},
    {L"ibm367", 1252},
    {L"ibm819", 1252},
    {L"ibm850", 850},
    {L"ibm852", 852},
    {L"ibm866", 866},
    {L"iso-2022-cn", 936},
    {L"iso-2022-jp", 50220},
    {L"iso-5022-kr", 50225},
    {L"iso-8859-1", 1252},
    {L"iso-8859-11", 874},
    {L"iso-8859-2", 28592},
    {L"iso-8859-3", 28593},
    {L"iso-8859-4", 28594},
    {L"iso-8859-5", 28595},
    {L"iso-8859-6", 28596},
    {L"iso-8859-7", 28597},
    {L"iso-8859-8", 28598},
    {L"iso-8859-8-i", 38598},
    {L"iso-8859-9", 1254},
    {L"iso-ir-100", 1252},
    {L"iso-ir-101", 28592},
    {L"iso-ir-109", 28593},
    {L"iso-ir-110", 28594},
    {L"iso-ir-111", 28594},
    {L"iso-ir-126", 28597},
    {L"iso-ir-127", 28596},
    {L"iso-ir-138", 28598},
    {L"iso-ir-144", 28595},
    {L"iso-ir-148", 1254},
    {L"iso-ir-149", 949},
    {L"iso-ir-159", 932},
    {L"iso-ir-58", 936},
    {L"iso-ir-6", 1252},
    {L"iso2022jp", 932},
    {L"iso2022kr", 949},
    {L"iso646-us", 1252},
    {L"iso8859-1", 1252},
    {L"iso8859-2", 28592},
    {L"iso8859-3", 28593},
    {L"iso8859-4", 28594},
    {L"iso8859-5", 28595},
    {L"iso8859-6", 28596},
    {L"iso8859-7", 28597},
    {L"iso8859-8", 28598},
    {L"iso8859-9", 1254},
    {L"iso8859_1", 1252},
    {L"iso8859_2", 28592},
    {L"iso8859_3", 28593},
    {L"iso8859_4", 28594},
    {L"iso8859_5", 28595},
    {L"iso8859_6", 28596},
    {L"iso8859_7", 28597},
    {L"iso8859_8", 28598},
    {L"iso8859_9", 1254},
    {L"iso_646.irv:1991", 1252},
    {L"iso_8859-1", 1252},
    {L"iso_8859-2", 28592},
    {L"iso_8859-3", 28593},
    {L"iso_8859-4", 28594},
    {L"iso_8859-5", 28595},
    {L"iso_8859-6", 28596},
    {L"iso_8859-7", 28597},
    {L"iso_8859-8", 28598},
    {L"iso_8859-9", 1254},
    {L"koi", 20866},
    {L"koi8-r", 20866},
    {L"koi8-ru", 21866},
    {L"koi8-u", 21866},
    {L"koi8r", 20866},
    {L"koi8u", 21866},
    {L"korean", 949},
    {L"ks_c_5601", 949},
    {L"ks_c_5601-1987", 949},
    {L"ks_c_5601-1989", 949},
    {L"ksc5601", 949},
    {L"ksc_5601", 949},
    {L"l1", 1252},
    {L"l2", 28592},
    {L"l3", 28593},
    {L"l4", 28594},
    {L"l5", 1254},
    {L"latin1", 1252},
    {L"latin2", 28592},
    {L"latin3", 28593},
    {L"latin4", 28594},
    {L"latin5", 1254},
    {L"logical", 1255},
    {L"ms932", 932},
    {L"ms_kanji", 932},
    {L"shift-jis", 932},
    {L"shift_jis", 932},
    {L"sjis", 932},
    {L"tis-620", 874},
    {L"tis620", 874},
    {L"unicode", 1200},
    {L"us", 1252},
    {L"us-ascii", 1252},
    {L"utf-16", 1200},
    {L"utf-8", 65001},
    {L"utf16", 1200},
    {L"utf8", 65001},
    {L"utf_16", 1200},
    {L"utf_8", 65001},
    {L"visual", 28598},
    {L"windows-1250", 1250},
    {L"windows-1251", 1251},
    {L"windows-1252", 1252},
    {L"windows-1253", 1253},
    {L"windows-1254", 1254},
    {L"windows-1255", 1255},
    {L"windows-1256", 1256},
    {L"windows-1257", 1257},
    {L"windows-1258", 1258},
    {L"windows-31j", 932},
    {L"windows-874", 874},
    {L"x0201", 932},
    {L"x0208", 932},
    {L"x0212", 932},
};

struct CpToName {
  UINT cp;
  const wchar_t* name;
};

// Holds one name per code page, while many names above share a page, so a name may come back
// changed: latin1 gives 1252, and 1252 gives iso-8859-1. The scan doesn't depend on the order.
const CpToName kCharsetOfCp[] = {
    {720, L"dos-720"},
    {850, L"ibm850"},
    {852, L"ibm852"},
    {862, L"dos-862"},
    {866, L"cp866"},
    {874, L"windows-874"},
    {932, L"shift-jis"},
    {936, L"gb2312"},
    {949, L"euc-kr"},
    {950, L"big5"},
    {1200, L"utf-16"},
    {1250, L"windows-1250"},
    {1251, L"windows-1251"},
    {1252, L"iso-8859-1"},
    {1253, L"windows-1253"},
    {1254, L"iso-8859-9"},
    {1255, L"windows-1255"},
    {1256, L"windows-1256"},
    {1257, L"windows-1257"},
    {1258, L"windows-1258"},
    {20866, L"koi8-r"},
    {21866, L"koi8-ru"},
    {28592, L"iso-8859-2"},
    {28593, L"iso-8859-3"},
    {28594, L"iso-8859-4"},
    {28595, L"iso-8859-5"},
    {28596, L"iso-8859-6"},
    {28597, L"iso-8859-7"},
    {28598, L"iso-8859-8"},
    {38598, L"iso-8859-8-i"},
    {50220, L"iso-2022-jp"},
    {50225, L"iso-2022-kr"},
    {51932, L"euc-jp"},
    {52936, L"hz-gb-2312"},
    {65001, L"utf-8"},
};

struct Family {
  UINT cp;
  UINT family;
};

// Related pages point to one representative: 50220 and 51932 both belong to 932. 1252 has no entry
// because qz_activecodepage answers it for whatever is missing here.
const Family kFamilies[] = {
    {708, 1256},   {720, 1256},   {862, 1256},   {1256, 1256},  {28596, 1256},
    {852, 852},    {866, 866},    {874, 874},
    {932, 932},    {50220, 932},  {50221, 932},  {50222, 932},  {50932, 932},  {51932, 932},
    {936, 936},    {52936, 936},
    {949, 949},    {50225, 949},  {50949, 949},  {51949, 949},
    {950, 950},
    {1200, 65001}, {1201, 65001}, {65000, 65001}, {65001, 65001},
    {1250, 1250},  {28592, 1250},
    {1251, 1251},  {20866, 1251}, {21866, 1251}, {28595, 1251},
    {1253, 1253},  {28597, 1253},
    {1254, 1254},  {28593, 1254},
    {1255, 1255},  {28598, 1255}, {38598, 1255},
    {1257, 1257},  {28594, 1257},
    {1258, 1258},
};

// Leaves everything outside A to Z alone, so the search order doesn't depend on the user's locale.
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? (wchar_t)(c + 32) : c; }

// Compares a table name with a key of n characters, lowered, unit by unit.
int CompareLowered(const wchar_t* name, const wchar_t* key, int n) {
  for (int i = 0; i < n; ++i) {
    wchar_t a = LowerAscii(name[i]);
    wchar_t b = LowerAscii(key[i]);
    // A name shorter than the key ends here, as its terminating zero differs from the key's
    // character; nothing behind it is read.
    if (a != b) return (int)a - (int)b;
    if (!a) return 0;
  }
  // The key ends after n characters and not at a zero. The key utf matches utf-8 for three units,
  // and the longer name then counts as greater.
  return name[n] ? 1 : 0;
}

volatile LONG g_acp;  // 0 until read

// Swaps the bytes of n UTF-16 units from src to dst (they may be the same).
void SwapUnits(const char* src, char* dst, int n) {
  for (int i = 0; i < n; ++i) {
    // Both bytes are read before either is written, which is what lets src and dst be the same
    // buffer.
    char a = src[2 * i], b = src[2 * i + 1];
    dst[2 * i] = b;
    dst[2 * i + 1] = a;
  }
}

}  // namespace

UINT QzGetLocaleCP() {
  // Two threads may both find 0 and ask the system. They store the same value, so no lock is
  // needed.
  LONG cp = g_acp;
  if (!cp) {
    cp = (LONG)GetACP();
    InterlockedExchange(&g_acp, cp);
  }
  return (UINT)cp;
}

// The 0 that qz_findcodepageW gives for an unknown name therefore also leads to the ANSI code
// page.
UINT qz_resolvecodepage(UINT cp) { return (cp == 0 || cp == (UINT)-1) ? QzGetLocaleCP() : cp; }

// Answers the family and not the page itself: 51932 gives 932, 1200 gives 65001, and the unlisted
// 850 gives 1252.
UINT qz_activecodepage(UINT cp) {
  cp = qz_resolvecodepage(cp);
  for (const Family& f : kFamilies)
    if (f.cp == cp) return f.family;
  return 1252;
}

// Answers 0 for a null, blank or unknown name. Blanks are trimmed by moving the pointer and
// shortening n, so the caller's text isn't changed: UTF-8 with blanks around it is searched as
// five characters and gives 65001.
UINT qz_findcodepageW(const wchar_t* name) {
  if (!name) return 0;
  while (qzbase::IsBlank(*name)) ++name;
  int n = qzbase::LenW(name);
  while (n > 0 && qzbase::IsBlank(name[n - 1])) --n;
  if (n == 0) return 0;
  int lo = 0, hi = (int)(sizeof(kCharsetNames) / sizeof(kCharsetNames[0])) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareLowered(kCharsetNames[mid].name, name, n);
    if (c == 0) return kCharsetNames[mid].cp;
    // A negative result means that the table's name sorts before the key, so the upper half is
    // next. An entry added out of order could be missed.
    if (c < 0) lo = mid + 1; else hi = mid - 1;
  }
  return 0;
}

UINT qz_findcodepageA(const char* name) {
  if (!name) return 0;
  wchar_t wide[64];
  int n = 0;
  // The table's names are ASCII, so widening byte by byte is enough. The unsigned cast keeps bytes
  // from 0x80 up from being sign-extended.
  for (; name[n] && n < 63; ++n) wide[n] = (wchar_t)(unsigned char)name[n];
  if (name[n]) return 0;  // longer than any charset name
  wide[n] = 0;
  return qz_findcodepageW(wide);
}

const wchar_t* qz_findcharset(UINT cp) {
  cp = qz_resolvecodepage(cp);
  for (const CpToName& e : kCharsetOfCp)
    if (e.cp == cp) return e.name;
  return L"ASCII";
}

int qz_isleadbyte(unsigned char c) {
  // Judged by the ANSI code page, whatever page the text came from. In 932 the gap between the two
  // ranges holds single-byte characters such as half-width katakana, so 0x83 starts a pair and
  // 0xB1 doesn't.
  switch (QzGetLocaleCP()) {
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950: return c >= 0x81 && c <= 0xFE;
    default: return 0;
  }
}

namespace qzbase {

void SetLocaleCPForTests(UINT cp) { InterlockedExchange(&g_acp, (LONG)cp); }

int LenW(const wchar_t* s) { return s ? (int)wcslen(s) : 0; }
int LenA(const char* s) { return s ? (int)strlen(s) : 0; }

int WideToBytes(const wchar_t* text, int n, UINT cp, char* out, int outCap) {
  if (!text) return 0;
  if (n < 0) n = LenW(text);
  if (n <= 0) return 0;
  if (n > QZ_BLOCK_MAX / 4) return 0;
  cp = qz_resolvecodepage(cp);
  if (cp == 1200 || cp == 1201) {
    int bytes = 2 * n;
    if (!out) return bytes;
    // A buffer that is too small gives 0 and is left unwritten; there is no partial result.
    if (outCap < bytes) return 0;
    memcpy(out, text, (size_t)bytes);
    if (cp == 1201) SwapUnits(out, out, n);
    return bytes;
  }
  if (!IsValidCodePage(cp)) cp = QzGetLocaleCP();
  int r = WideCharToMultiByte(cp, 0, text, n, out, out ? outCap : 0, nullptr, nullptr);
  // The second try is skipped when the ANSI code page was the one that failed. Since n is passed,
  // the output gets no terminating zero, and the caller relies on the returned count.
  if (r <= 0 && cp != QzGetLocaleCP())
    r = WideCharToMultiByte(QzGetLocaleCP(), 0, text, n, out, out ? outCap : 0, nullptr, nullptr);
  return r > 0 ? r : 0;
}

int BytesToWide(const char* text, int n, UINT cp, wchar_t* out, int outCap) {
  if (!text) return 0;
  if (n < 0) n = LenA(text);
  if (n <= 0) return 0;
  cp = qz_resolvecodepage(cp);
  if (cp == 1200 || cp == 1201) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    int units = n / 2;
    if (!out) return units;
    if (outCap < units) return 0;
    if (cp == 1200) memcpy(out, text, (size_t)units * 2);
    else SwapUnits(text, (char*)out, units);
    return units;
  }
  // 1200 and 1201 have been handled above, so the page this changes is 65000.
  if (qz_activecodepage(cp) == 65001) cp = 65001;
  if (!IsValidCodePage(cp)) cp = QzGetLocaleCP();
  int r = MultiByteToWideChar(cp, 0, text, n, out, out ? outCap : 0);
  if (r <= 0 && cp != QzGetLocaleCP())
    r = MultiByteToWideChar(QzGetLocaleCP(), 0, text, n, out, out ? outCap : 0);
  return r > 0 ? r : 0;
}

}  // namespace qzbase

namespace {

inline bool IsHighSurrogate(unsigned c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(unsigned c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Has to follow the same branches as QzUtf8Encode, which returns this count as the size to
// provide. A lone surrogate counts three bytes, the length of the U+FFFD that replaces it.
size_t CountUtf8(const wchar_t* text, size_t units, size_t* lone)
{
    size_t n = 0, bad = 0;
    for (size_t i = 0; i < units; ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            ++n;
        } else if (c < 0x800) {
            n += 2;
        } else if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(text[i + 1])) {
            n += 4;
            ++i;
        } else {
            if (c >= 0xD800 && c <= 0xDFFF) ++bad;
            n += 3;
        }
    }
    if (lone) *lone = bad;
    return n;
}

}  // namespace

size_t QzUtf8Encode(const wchar_t* text, size_t units, unsigned char* out, size_t* loneSurrogates)
{
    if (!text) units = 0;
    // Call with a null out for the size first, then with a buffer of at least that size: the
    // writing pass checks no limit and adds no terminator.
    if (!out) return CountUtf8(text, units, loneSurrogates);
    unsigned char* o = out;
    size_t bad = 0;
    for (size_t i = 0; i < units; ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The ++i
            // consumes the low half, so the loop doesn't meet it again.
            unsigned u = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            *o++ = static_cast<unsigned char>(0xF0 | (u >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            // A surrogate without its partner has no valid UTF-8 form. U+FFFD goes out as EF BF
            // BD, and the count tells the caller that text was replaced.
            if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
                ++bad;
            }
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    if (loneSurrogates) *loneSurrogates = bad;
    return static_cast<size_t>(o - out);
}
