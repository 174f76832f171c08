// The further operations of Qz_WString and Qz_AString: searching without
// case, replacing, inserting and deleting, case mapping, numbers, and the
// XML and URL escapes.
#include "QzBaseInternal.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The C run-time's idea of white space before a number.
bool IsLeadSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Leading blanks, sign and digits as a clamped 64-bit value.
INT64 ParseInteger(const wchar_t* s, INT64 lo, INT64 hi) {
  while (IsLeadSpace(*s)) ++s;
  bool negative = false;
  if (*s == L'-' || *s == L'+') negative = *s++ == L'-';
  unsigned long long v = 0;
  bool overflow = false;
  for (; IsDigit(*s); ++s) {
    // The bound is 1844674407370955160; up to it, v * 10 + 9 still fits in 64 unsigned bits. Above
    // it v stays as it is and the remaining digits are only skipped.
    if (v > (ULLONG_MAX - 9) / 10) overflow = true;
    else v = v * 10 + (unsigned)(*s - L'0');
  }
  if (negative) {
    // The magnitude of lo is built without negating lo itself, which would overflow for the
    // smallest INT64. For INT_MIN this gives 2147483647 + 1 = 2147483648, and smaller magnitudes
    // can then be negated.
    unsigned long long limit = (unsigned long long)(-(lo + 1)) + 1;
    return (overflow || v >= limit) ? lo : -(INT64)v;
  }
  return (overflow || v > (unsigned long long)hi) ? hi : (INT64)v;
}

const char kHex[] = "0123456789ABCDEF";

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

bool IsUrlSafe(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || IsDigit(c) || c == L'-' || c == L'_' ||
         c == L'.' || c == L'~';
}

// Appends a run of bytes decoded from the URL escapes.
void AppendEscapedRun(Qz_WString& out, const char* bytes, int n) {
  if (n <= 0) return;
  // The run is checked as a whole: one sequence that is not valid UTF-8 sends all of its bytes to
  // code page 0 instead. "%C3%A4" decodes as UTF-8 to one unit, while "%E4" alone takes the other
  // branch.
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0);
  if (units > 0) {
    Qz_WString run(bytes, n, 65001);
    out.Append(run);
  } else {
    Qz_WString run(bytes, n, 0);
    out.Append(run);
  }
}

}  // namespace

// ---- searching ----

int Qz_WString::FindNoCase(const wchar_t* text, int start) const {
  int len = GetLength();
  if (start < 0) start = 0;
  if (start > len) return -1;
  int tn = qzbase::LenW(text);
  // An empty text is found at start itself, even when start equals the length.
  if (tn == 0) return start;
  const wchar_t* s = GetString();
  for (int i = start; i + tn <= len; ++i) {
    int k = 0;
    while (k < tn && (s[i + k] == text[k] || qzbase::FoldW(s[i + k]) == qzbase::FoldW(text[k]))) ++k;
    if (k == tn) return i;
  }
  return -1;
}

// ---- replacing, inserting, deleting ----

int Qz_WString::Replace(const wchar_t* from, const wchar_t* to) {
  int fn = qzbase::LenW(from);
  int len = GetLength();
  if (fn == 0 || len < fn) return 0;
  int count = 0;
  // Matches are counted without overlap, since the search resumes after the whole match: "aa"
  // occurs once in "aaa". The copying loop below must step the same way, or the buffer size would
  // be wrong.
  for (int i = Find(from); i >= 0; i = Find(from, i + fn)) ++count;
  if (count == 0) return 0;
  int tn = qzbase::LenW(to);
  long long newLen = (long long)len + (long long)(tn - fn) * count;
  if (newLen > QZ_BLOCK_MAX / 2) return 0;
  // Built apart: from and to may point into this string.
  Qz_WString out;
  // A new length of 0 means that matches filled the string and to is empty; out then keeps no
  // block and the string becomes empty.
  if (newLen > 0) {
    wchar_t* o = out.GetBuffer((int)newLen);
    if (!o) return 0;
    const wchar_t* s = GetString();
    int at = 0, w = 0;
    for (int i = Find(from); i >= 0; i = Find(from, at)) {
      wmemcpy(o + w, s + at, (size_t)(i - at));
      w += i - at;
      wmemcpy(o + w, to, (size_t)tn);
      w += tn;
      at = i + fn;
    }
    wmemcpy(o + w, s + at, (size_t)(len - at));
  }
  *this = out;
  return count;
}

int Qz_WString::Insert(int i, const wchar_t* text) {
  int len = GetLength();
  int tn = qzbase::LenW(text);
  if (tn == 0) return len;
  if (i < 0) i = 0;
  if (i > len) i = len;
  // The sum is taken in 64 bits so that it cannot wrap. A result that is too long leaves the
  // string unchanged and answers the old length.
  if ((long long)len + tn > QZ_BLOCK_MAX / 2) return len;
  Qz_WString out;
  wchar_t* o = out.GetBuffer(len + tn);
  if (!o) return len;
  const wchar_t* s = GetString();
  wmemcpy(o, s, (size_t)i);
  wmemcpy(o + i, text, (size_t)tn);
  wmemcpy(o + i + tn, s + i, (size_t)(len - i));
  *this = out;
  return GetLength();
}

int Qz_WString::Insert(int i, wchar_t c) {
  wchar_t text[2] = {c, 0};
  if (!c) return GetLength();
  return Insert(i, text);
}

int Qz_WString::Delete(int i, int n) {
  int len = GetLength();
  if (i < 0 || i >= len || n <= 0) return len;
  // Comparing with len - i avoids i + n, which would overflow for a caller passing INT_MAX to mean
  // "to the end".
  if (n > len - i) n = len - i;
  if (n == len) {
    Empty();
    return 0;
  }
  Qz_WString out;
  wchar_t* o = out.GetBuffer(len - n);
  if (!o) return len;
  const wchar_t* s = GetString();
  wmemcpy(o, s, (size_t)i);
  wmemcpy(o + i, s + i + n, (size_t)(len - i - n));
  *this = out;
  return GetLength();
}

int Qz_WString::Remove(wchar_t c) {
  int len = GetLength();
  if (Find(c) < 0) return 0;
  Qz_WString out;
  const wchar_t* s = GetString();
  int kept = 0;
  // The kept units are counted first, so the buffer gets its exact final length and needs no
  // ReleaseBuffer afterwards.
  for (int i = 0; i < len; ++i) kept += s[i] != c;
  if (kept > 0) {
    wchar_t* o = out.GetBuffer(kept);
    if (!o) return 0;
    int w = 0;
    for (int i = 0; i < len; ++i)
      if (s[i] != c) o[w++] = s[i];
  }
  *this = out;
  return len - kept;
}

Qz_WString& Qz_WString::MakeUpper() {
  int len = GetLength();
  if (len > 0) {
    // GetBuffer detaches a block shared with other strings before it is changed in place. The
    // mapping goes unit for unit, so the length stands.
    wchar_t* p = GetBuffer(len);
    if (p) CharUpperBuffW(p, (DWORD)len);
  }
  return *this;
}

Qz_WString& Qz_WString::MakeLower() {
  int len = GetLength();
  if (len > 0) {
    wchar_t* p = GetBuffer(len);
    if (p) CharLowerBuffW(p, (DWORD)len);
  }
  return *this;
}

// ---- numbers ----

int Qz_WString::ToInteger() const { return (int)ParseInteger(GetString(), INT_MIN, INT_MAX); }

// Reading stops at the first unit that is no digit: "12abc" gives 12, and a text without digits
// gives 0. Values out of range are clamped, not wrapped.
INT64 Qz_WString::ToInt64() const { return ParseInteger(GetString(), LLONG_MIN, LLONG_MAX); }

double Qz_WString::ToDouble() const {
  // The number is handed to the run-time as digits and a power of ten,
  // without a decimal point, so the locale's decimal separator plays no part.
  const wchar_t* s = GetString();
  while (IsLeadSpace(*s)) ++s;
  bool negative = false;
  if (*s == L'-' || *s == L'+') negative = *s++ == L'-';
  const int kMaxDigits = 40;
  wchar_t mant[kMaxDigits];
  // m counts the significant digits kept in mant, while digits counts every digit read, leading
  // zeros included. The value is mant times ten to the power of scale: "0.0012" becomes "12" with
  // scale -4.
  int m = 0, digits = 0;
  long long scale = 0;
  for (; IsDigit(*s); ++s, ++digits) {
    if (m == 0 && *s == L'0') continue;
    // Whole-number digits past the fortieth are dropped but still raise the power of ten. Decimals
    // past the fortieth change nothing.
    if (m < kMaxDigits) mant[m++] = *s;
    else ++scale;
  }
  if (*s == L'.') {
    for (++s; IsDigit(*s); ++s, ++digits) {
      if (m == 0 && *s == L'0') {
        --scale;
      } else if (m < kMaxDigits) {
        mant[m++] = *s;
        --scale;
      }
    }
  }
  if (digits == 0 || m == 0) return negative ? -0.0 : 0.0;
  // The exponent counts only if a digit follows the "e" or its sign, so "5e" and "5e+" both read
  // as 5.
  if ((*s == L'e' || *s == L'E') && (IsDigit(s[1]) || ((s[1] == L'-' || s[1] == L'+') && IsDigit(s[2])))) {
    ++s;
    bool expNegative = false;
    if (*s == L'-' || *s == L'+') expNegative = *s++ == L'-';
    long long e = 0;
    for (; IsDigit(*s); ++s)
      if (e < 100000) e = e * 10 + (*s - L'0');
    scale += expNegative ? -e : e;
  }
  // The limits keep the exponent to six digits, which ed and buf have room for. A power this large
  // is already far outside the range of a double, whatever the forty digits are.
  if (scale > 100000) scale = 100000;
  if (scale < -100000) scale = -100000;
  if (m <= 15 && scale >= -22 && scale <= 22) {
    // Up to fifteen digits and a power of ten up to 22 are exact doubles,
    // so one multiplication or division rounds the value correctly, as the
    // run-time's conversion does.
    static const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    long long whole = 0;
    for (int i = 0; i < m; ++i) whole = whole * 10 + (mant[i] - L'0');
    double v = (double)whole;
    // "1.25" arrives here as 125 with scale -2 and gives 125 / 100. A negative power must divide,
    // because 0.01 is not an exact double and multiplying by it would round twice.
    v = scale >= 0 ? v * kPow10[scale] : v / kPow10[-scale];
    return negative ? -v : v;
  }
  char buf[kMaxDigits + 16];
  int n = 0;
  if (negative) buf[n++] = '-';
  for (int i = 0; i < m; ++i) buf[n++] = (char)mant[i];
  buf[n++] = 'e';
  if (scale < 0) {
    buf[n++] = '-';
    scale = -scale;
  }
  char ed[8];
  int k = 0;
  // The digits come out lowest first and are turned round below; the do loop still writes one "0"
  // when scale is 0.
  do {
    ed[k++] = (char)('0' + scale % 10);
    scale /= 10;
  } while (scale);
  while (k) buf[n++] = ed[--k];
  buf[n] = 0;
  // The run-time's own conversion rounds correctly on every text, where
  // the system library's may miss by one unit in the last place.
  return __mingw_strtod(buf, nullptr);
}

int Qz_WString::IsNumber() const {
  const wchar_t* s = GetString();
  int len = GetLength();
  int a = 0, b = len;
  while (a < b && qzbase::IsBlank(s[a])) ++a;
  while (b > a && qzbase::IsBlank(s[b - 1])) --b;
  if (a < b && (s[a] == L'-' || s[a] == L'+')) ++a;
  int digits = 0;
  while (a < b && IsDigit(s[a])) ++a, ++digits;
  if (digits == 0) return 0;
  if (a < b && s[a] == L'.') {
    ++a;
    int decimals = 0;
    while (a < b && IsDigit(s[a])) ++a, ++decimals;
    if (decimals == 0) return 0;
  }
  return a == b ? 1 : 0;
}

// ---- XML and URL ----

Qz_WString Qz_WString::EncodeXml(int attr) const {
  int len = GetLength();
  const wchar_t* s = GetString();
  Qz_WString out;
  int from = 0;
  for (int i = 0; i < len; ++i) {
    const wchar_t* rep = nullptr;
    switch (s[i]) {
      case L'&': rep = L"&amp;"; break;
      case L'<': rep = L"&lt;"; break;
      case L'>': rep = L"&gt;"; break;
      // Only attribute values need these four. An XML parser turns a literal tab or line break in
      // an attribute into a space, so they travel as references. The apostrophe is not escaped, so
      // the attribute must be written in double quotes.
      case L'"': rep = attr ? L"&quot;" : nullptr; break;
      case L'\r': rep = attr ? L"&#13;" : nullptr; break;
      case L'\n': rep = attr ? L"&#10;" : nullptr; break;
      case L'\t': rep = attr ? L"&#9;" : nullptr; break;
      default: break;
    }
    if (!rep) continue;
    out.Append(s + from, i - from);
    out.Append(rep);
    from = i + 1;
  }
  // from is at least 1 after any replacement, so 0 means nothing was escaped and the string can
  // share its block with the result.
  if (from == 0) return *this;
  out.Append(s + from, len - from);
  return out;
}

Qz_WString Qz_WString::EncodeUrl() const {
  int len = GetLength();
  const wchar_t* s = GetString();
  Qz_WString out;
  for (int i = 0; i < len; ++i) {
    if (IsUrlSafe(s[i])) {
      out.Append(s[i]);
      continue;
    }
    // A surrogate pair has to be converted in one call, as its halves have no UTF-8 form of their
    // own. A lone surrogate goes in singly and comes out as the replacement character, %EF%BF%BD.
    int units = (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < len && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ? 2 : 1;
    char bytes[8];
    int n = WideCharToMultiByte(CP_UTF8, 0, s + i, units, bytes, (int)sizeof(bytes), nullptr, nullptr);
    for (int k = 0; k < n; ++k) {
      // The cast keeps bytes from 0x80 up from giving a negative index after the shift. U+20AC
      // becomes %E2%82%AC.
      wchar_t esc[4] = {L'%', (wchar_t)kHex[(unsigned char)bytes[k] >> 4], (wchar_t)kHex[bytes[k] & 15], 0};
      out.Append(esc, 3);
    }
    i += units - 1;
  }
  return out;
}

Qz_WString Qz_WString::DecodeUrl() const {
  int len = GetLength();
  const wchar_t* s = GetString();
  if (Find(L'%') < 0) return *this;
  Qz_WString out;
  // Decoded bytes are gathered until an ordinary character or the end, because one character may
  // be spread over several escapes.
  Qz_Buffer run;
  for (int i = 0; i < len; ++i) {
    int hi = -1, lo = -1;
    if (s[i] == L'%' && i + 2 < len) {
      hi = HexDigit(s[i + 1]);
      lo = HexDigit(s[i + 2]);
    }
    if (hi >= 0 && lo >= 0) {
      char b = (char)(hi * 16 + lo);
      run.Append(&b, 1);
      i += 2;
      continue;
    }
    AppendEscapedRun(out, run.GetData(), run.GetLength());
    run.Empty();
    // A "%" without two hexadecimal digits after it is kept as it is, and "+" is not turned into a
    // space.
    out.Append(s[i]);
  }
  AppendEscapedRun(out, run.GetData(), run.GetLength());
  return out;
}

// ---- display forms ----

namespace {

bool IsLetter(wchar_t c) { return IsCharAlphaW(c) != FALSE; }

}  // namespace

int Qz_WString::MaskStr(const wchar_t* value, const wchar_t* mask) {
  Qz_WString out;
  const wchar_t* v = value ? value : L"";
  const wchar_t* m = mask ? mask : L"";
  // The end of the value ends the output too, so mask literals after the last filled place are not
  // written: "123" under "(###)" gives "(123".
  while (*m && *v) {
    wchar_t c = *m++;
    if (c == L'\\') {
      if (*m) out.Append(*m++);
      continue;
    }
    // Units of the value that do not fit a digit or letter place are skipped below: "12-34" under
    // "####" gives "1234". An X takes any unit.
    bool digit = c == L'#' || c == L'9';
    bool letter = c == L'A' || c == L'a';
    if (!digit && !letter && c != L'X') {
      out.Append(c);
      continue;
    }
    while (*v && ((digit && !IsDigit(*v)) || (letter && !IsLetter(*v)))) ++v;
    if (!*v) break;
    out.Append(*v++);
  }
  *this = out;
  return GetLength();
}

int Qz_WString::NumFormat(double value, int decimals, int group) {
  if (decimals > 15) decimals = 15;
  Qz_WString text;
  // Negative decimals mean as many as needed: 2.5 is printed with fifteen decimals and cut back to
  // "2.5", and 3 loses its point as well.
  if (decimals < 0) {
    text.Format(L"%.15f", value);
    if (text.Find(L'.') >= 0) {
      int n = text.GetLength();
      while (n > 0 && text.GetAt(n - 1) == L'0') --n;
      if (n > 0 && text.GetAt(n - 1) == L'.') --n;
      text = text.Left(n);
    }
  } else {
    text.Format(L"%.*f", decimals, value);
  }
  if (group) {
    int start = (text.GetAt(0) == L'-' || text.GetAt(0) == L'+') ? 1 : 0;
    int end = text.Find(L'.');
    if (end < 0) end = text.GetLength();
    // Working from the right keeps the positions still to come valid. For 1234567.5 commas go in
    // at 4 and then 1, giving "1,234,567.5"; stopping above start avoids "-,123".
    for (int i = end - 3; i > start; i -= 3) text.Insert(i, L',');
  }
  *this = text;
  return GetLength();
}

int Qz_WString::ExponentFormat(double value, int digits) {
  // A negative precision would make the formatting fall back to its default of six decimals.
  if (digits < 0) digits = 0;
  return Format(L"%.*E", digits, value);
}

// ---- Qz_AString ----

int Qz_AString::Compare(const Qz_AString& o) const {
  // Bytes compare as unsigned values, and when one text is the beginning of the other the shorter
  // comes first: "ab" against "abc" gives -1.
  int la = GetLength(), lb = o.GetLength();
  int common = la < lb ? la : lb;
  if (common > 0) {
    int r = memcmp(GetString(), o.GetString(), (size_t)common);
    if (r) return r;
  }
  return la - lb;
}
