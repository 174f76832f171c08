// The text formatter behind Qz_AString::Format and Qz_WString::Format.
#include "QzBaseInternal.h"

#include <limits.h>
#include <math.h>
#include <objbase.h>
#include <stdint.h>
#include <string.h>

namespace {

// A growing output of CharT.
template <class CharT>
class Out {
 public:
  // Output starts in the array inside the object, so up to 256 characters need no allocation.
  Out() : m_buf(m_local), m_len(0), m_cap(256), m_failed(false) {}
  ~Out() {
    if (m_buf != m_local) CoTaskMemFree(m_buf);
  }
  // A character that finds no room is dropped and the failure is remembered, so the formatting
  // code can write on without checks; FormatInto asks Failed() once at the end.
  void Put(CharT c) {
    if (m_len == m_cap && !Grow(m_len + 1)) return;
    m_buf[m_len++] = c;
  }
  void Put(const CharT* s, int n) {
    for (int i = 0; i < n; ++i) Put(s[i]);
  }
  void PutAscii(const char* s, int n) {
    for (int i = 0; i < n; ++i) Put((CharT)(unsigned char)s[i]);
  }
  void Repeat(CharT c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
  const CharT* Data() const { return m_buf; }
  int Length() const { return m_len; }
  bool Failed() const { return m_failed; }

 private:
  bool Grow(int need) {
    // A first failure is final: later calls stop here, so no text with a gap in the middle can
    // pass as complete. The limit on need also guarantees that the clamped capacity below still
    // covers it.
    if (m_failed || need > QZ_BLOCK_MAX / (int)sizeof(CharT) - 8) {
      m_failed = true;
      return false;
    }
    // Doubling keeps the number of copies low: 256, 512, 1024 and so on. The product is taken in
    // 64 bits so that it cannot overflow before the clamp.
    long long cap = (long long)m_cap * 2;
    if (cap < need) cap = need;
    if (cap > QZ_BLOCK_MAX / (long long)sizeof(CharT)) cap = QZ_BLOCK_MAX / (long long)sizeof(CharT);
    CharT* fresh = (CharT*)CoTaskMemAlloc((SIZE_T)cap * sizeof(CharT));
    if (!fresh) {
      m_failed = true;
      return false;
    }
    memcpy(fresh, m_buf, (size_t)m_len * sizeof(CharT));
    if (m_buf != m_local) CoTaskMemFree(m_buf);
    m_buf = fresh;
    m_cap = (int)cap;
    return true;
  }
  CharT m_local[256];
  CharT* m_buf;
  int m_len;
  // Counted in characters, not in bytes.
  int m_cap;
  bool m_failed;
};

// For integers this selects the argument width. For "%s", kShort means narrow text and the other
// values mean wide text, in the narrow formatter as well as in the wide one.
enum Size { kDefault, kShort, kLong64, kPtr };

struct Directive {
  bool blank = false, alt = false, plus = false, left = false, zero = false;
  int width = 0;
  int prec = -1;  // -1: none given
  Size size = kDefault;
};

// The struct lets the helpers take the argument list by reference whatever type va_list has on the
// platform, so a va_arg in a helper moves the position for the next directive too.
struct ArgList {
  va_list ap;
};

// Writes prefix (sign, "0x") and body with the width rules: right-aligned
// by default with blanks, or with zeros after the prefix under the "0"
// flag; left-aligned with blanks after.
template <class CharT>
void Emit(Out<CharT>& out, const Directive& sp, const char* prefix, int pn, const CharT* body, int bn) {
  // Width 8, prefix "-" and body "42" leave 8 - 1 - 2 = 5: five blanks before the sign, or under
  // the zero flag "-0000042". A text wider than the field is not cut.
  int pad = sp.width - pn - bn;
  if (pad < 0) pad = 0;
  if (sp.left) {
    out.PutAscii(prefix, pn);
    out.Put(body, bn);
    out.Repeat((CharT)' ', pad);
  } else if (sp.zero) {
    out.PutAscii(prefix, pn);
    out.Repeat((CharT)'0', pad);
    out.Put(body, bn);
  } else {
    out.Repeat((CharT)' ', pad);
    out.PutAscii(prefix, pn);
    out.Put(body, bn);
  }
}

template <class CharT>
void EmitAscii(Out<CharT>& out, const Directive& sp, const char* prefix, int pn, const char* body, int bn) {
  CharT tmp[1200];
  // The cap equals the size of the buffer in which FormatFloat builds its text; integer and
  // pointer bodies are shorter.
  if (bn > 1200) bn = 1200;
  for (int i = 0; i < bn; ++i) tmp[i] = (CharT)(unsigned char)body[i];
  Emit(out, sp, prefix, pn, tmp, bn);
}

// ---- integers ----

int UnsignedDigits(unsigned long long v, int base, bool upper, char* buf) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char tmp[64];
  int n = 0;
  // The digits come out last first and are reversed below. The loop body runs at least once, so 0
  // gives "0". No terminator is written; callers use the returned length.
  do {
    tmp[n++] = digits[v % (unsigned)base];
    v /= (unsigned)base;
  } while (v);
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

template <class CharT>
void FormatInteger(Out<CharT>& out, const Directive& sp, char conv, ArgList& args) {
  bool isSigned = conv == 'd' || conv == 'i';
  unsigned long long mag;
  bool negative = false;
  if (isSigned) {
    long long v;
    switch (sp.size) {
      // A short travels through the variable arguments as an int, so it is read as an int and then
      // narrowed: 65535 under "%hd" becomes -1.
      case kShort: v = (short)va_arg(args.ap, int); break;
      case kLong64: v = va_arg(args.ap, long long); break;
      case kPtr: v = (long long)va_arg(args.ap, intptr_t); break;
      default: v = va_arg(args.ap, int); break;
    }
    negative = v < 0;
    // Negation is done in unsigned arithmetic because the smallest 64-bit value has no positive
    // counterpart in the signed type.
    mag = negative ? 0ULL - (unsigned long long)v : (unsigned long long)v;
  } else {
    switch (sp.size) {
      case kShort: mag = (unsigned short)va_arg(args.ap, unsigned int); break;
      case kLong64: mag = va_arg(args.ap, unsigned long long); break;
      case kPtr: mag = (unsigned long long)va_arg(args.ap, uintptr_t); break;
      default: mag = va_arg(args.ap, unsigned int); break;
    }
  }
  int base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
  char digits[64];
  int n = UnsignedDigits(mag, base, conv == 'X', digits);
  char body[600];
  // With the cap of 512, zeros and digits together fit into body, since a 64-bit value has at most
  // 22 octal digits.
  int prec = sp.prec > 512 ? 512 : sp.prec;
  // The precision is a minimum number of digits: "%.5d" with 42 has n = 2, so lead = 3 and the
  // body is "00042".
  int lead = prec > n ? prec - n : 0;
  // The "#" flag asks for a leading zero in octal; none is added where the precision or the value
  // 0 has already supplied one.
  if (conv == 'o' && sp.alt && lead == 0 && digits[0] != '0') lead = 1;
  memset(body, '0', (size_t)lead);
  memcpy(body + lead, digits, (size_t)n);
  char prefix[4];
  int pn = 0;
  if (isSigned) {
    if (negative) prefix[pn++] = '-';
    else if (sp.plus) prefix[pn++] = '+';
    else if (sp.blank) prefix[pn++] = ' ';
  }
  if ((conv == 'x' || conv == 'X') && sp.alt && mag != 0) {
    prefix[pn++] = '0';
    prefix[pn++] = conv;
  }
  EmitAscii(out, sp, prefix, pn, body, lead + n);
}

// ---- floating point ----

// Decimal digits of a non-negative finite value: value = 0.D x 10^point,
// D without leading zeros. An empty D is zero.
struct Digits {
  char d[420];
  int n = 0;
  int point = 0;
};

// Produces the digits. wantSig limits the significant digits (e, g);
// wantDecimals (f) limits the positions after the decimal point. One digit
// more than kept is produced for rounding.
void MakeDigits(double a, int wantSig, int wantDecimals, Digits& out) {
  out.n = 0;
  out.point = 0;
  if (a == 0) return;
  double ip = floor(a);
  double fp = a - ip;
  int exp = 0;
  if (ip >= 1e15) {
    // Values this large are scaled down until at most 15 whole digits remain. The remainder is
    // discarded, as a double has no dependable decimal digits there.
    while (ip >= 1e15) {
      ip /= 10;
      ++exp;
    }
    ip = floor(ip);
    fp = 0;
  } else if (ip >= 1e14) {
    fp = 0;
  } else if (fp == 0 && ip > 0) {
    // A whole number is divided by ten until a fraction appears, which moves its trailing zeros
    // into exp: 1500 becomes 150, 15, then 1 and 0.5 with exp = 3. Zero must not get in here, as
    // its fraction would stay 0 for ever.
    while (fp == 0) {
      double q = ip / 10;
      ip = floor(q);
      fp = q - ip;
      ++exp;
    }
  }
  char raw[420];
  int rn = 0;
  // Integer digits, produced from the last.
  char intDigits[20];
  int in = 0;
  for (double v = ip; v >= 1 && in < 16; ) {
    double q = v / 10;
    double fl = floor(q);
    // The division may land just under the true tenth; the added 0.03 keeps the cut to int from
    // losing one. A 7 seen as 0.6999 gives 7.299 and so 7.
    int digit = (int)((q - fl + 0.03) * 10);
    if (digit > 9) digit = 9;
    intDigits[in++] = (char)('0' + digit);
    v = fl;
  }
  for (int i = in - 1; i >= 0; --i) raw[rn++] = intDigits[i];
  int pointRaw = in + exp;
  // Fraction digits.
  int sig = 0;
  for (int i = 0; i < rn; ++i)
    if (sig || raw[i] != '0') ++sig;
  bool started = sig > 0;
  while (fp > 0 && rn < (int)sizeof(raw)) {
    // Once a digit has been found, a remainder this small is treated as nothing. Before that it
    // must not stop the loop, or a tiny value would come out as zero.
    if (started && fp <= 1e-13) break;
    if (wantSig >= 0 && sig >= wantSig + 1) break;
    if (wantDecimals >= 0 && rn - pointRaw >= wantDecimals + 1) break;
    fp *= 10;
    double fl = floor(fp);
    int digit = (int)(fl + 0.3);
    if (digit > 9) digit = 9;
    fp -= fl;
    raw[rn++] = (char)('0' + digit);
    // Zeros ahead of the first real digit are stored to keep the positions right, but they don't
    // count towards wantSig.
    if (digit || started) {
      started = true;
      ++sig;
    }
  }
  int skip = 0;
  while (skip < rn && raw[skip] == '0') ++skip;
  out.n = rn - skip;
  memcpy(out.d, raw + skip, (size_t)out.n);
  // Each leading zero removed moves the point one place left: for 0.05, raw is "05", pointRaw is 0
  // and one zero is skipped, giving -1.
  out.point = pointRaw - skip;
  while (out.n > 0 && out.d[out.n - 1] == '0') --out.n;
}

// Keeps k digits, rounding half up at the digit after them.
void RoundAt(Digits& g, int k) {
  if (k >= g.n) return;
  // A negative k means that the value lies wholly below the last position shown, so it becomes
  // zero.
  if (k < 0) {
    g.n = 0;
    return;
  }
  bool carry = g.d[k] >= '5';
  g.n = k;
  for (int j = k - 1; carry && j >= 0; --j) {
    if (++g.d[j] > '9') g.d[j] = '0';
    else carry = false;
  }
  // A carry that runs out at the front needs a new digit: 9.99 kept to two digits turns "99" into
  // "00", then "100" with point 2, which is 10. With k = 0 the same step turns 0.7 into 1.
  if (carry) {
    memmove(g.d + 1, g.d, (size_t)g.n);
    g.d[0] = '1';
    ++g.n;
    ++g.point;
  }
  while (g.n > 0 && g.d[g.n - 1] == '0') --g.n;
}

// Positions outside the stored digits read as zero, which gives back the stripped trailing zeros
// and the zeros between the decimal point and the first digit.
inline char DigitAt(const Digits& g, int i) { return (i >= 0 && i < g.n) ? g.d[i] : '0'; }

// d.ddd e+XX
int ExpForm(const Digits& g, int decimals, bool alt, char letter, int minExpDigits, char* buf) {
  int o = 0;
  buf[o++] = DigitAt(g, 0);
  if (decimals > 0 || alt) buf[o++] = '.';
  for (int i = 1; i <= decimals; ++i) buf[o++] = i < 15 ? DigitAt(g, i) : '0';
  // D stands behind the point while this form has one digit before it, hence the minus one: 1500
  // has point 4 and prints with e+03.
  int x = g.n ? g.point - 1 : 0;
  buf[o++] = letter;
  buf[o++] = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  char ed[8];
  int en = UnsignedDigits((unsigned)x, 10, false, ed);
  int lead = (x >= 100) ? 0 : (minExpDigits > en ? minExpDigits - en : 0);
  for (int i = 0; i < lead; ++i) buf[o++] = '0';
  memcpy(buf + o, ed, (size_t)en);
  return o + en;
}

// Fixed notation with the given decimals.
int FixedForm(const Digits& g, int decimals, bool alt, char* buf, int cap) {
  int o = 0;
  if (g.n == 0 || g.point <= 0) {
    buf[o++] = '0';
  } else {
    for (int i = 0; i < g.point && o < cap - 2; ++i) buf[o++] = DigitAt(g, i);
  }
  if (decimals > 0 || alt) buf[o++] = '.';
  // For 0.05 the index starts at point = -1, so DigitAt supplies '0' first and then '5'.
  for (int i = 0; i < decimals && o < cap; ++i) buf[o++] = DigitAt(g, g.point + i);
  return o;
}

// Zeros are stripped behind a decimal point only, so "100" stays whole. "2.000" becomes "2.0" with
// keepOne, otherwise "2".
int StripZeros(char* buf, int n, bool keepOne) {
  const char* dot = (const char*)memchr(buf, '.', (size_t)n);
  if (!dot) return n;
  int minLen = (int)(dot - buf) + (keepOne ? 2 : 0);
  while (n > minLen && buf[n - 1] == '0') --n;
  if (!keepOne && n > 0 && buf[n - 1] == '.') --n;
  return n;
}

template <class CharT>
void FormatFloat(Out<CharT>& out, const Directive& sp, char conv, ArgList& args) {
  double v = va_arg(args.ap, double);
  char prefix[2];
  int pn = 0;
  // Negative zero gets no minus sign.
  if (signbit(v) && v != 0) prefix[pn++] = '-';
  else if (sp.plus) prefix[pn++] = '+';
  else if (sp.blank) prefix[pn++] = ' ';
  // Infinities and NaNs share one text. The plus and blank prefixes are dropped, and padding is
  // done with blanks because zeros would read as part of a number.
  if (!isfinite(v)) {
    Directive plain = sp;
    plain.zero = false;
    pn = signbit(v) ? 1 : 0;
    EmitAscii(out, plain, "-", pn, "1#INF", 5);
    return;
  }
  double a = fabs(v);
  char local[1200];
  char* b = local;
  int n = 0;
  Digits g;
  if (conv == 'e' || conv == 'E') {
    int prec = sp.prec < 0 ? 6 : (sp.prec > 500 ? 500 : sp.prec);
    // At most 15 digits are kept, about what a double can carry; ExpForm fills the remaining
    // places with zeros.
    int keep = prec + 1 > 15 ? 15 : prec + 1;
    MakeDigits(a, keep, -1, g);
    RoundAt(g, keep);
    n = ExpForm(g, prec, sp.alt, conv, 2, b);
  } else if (conv == 'f') {
    // Without a precision, ten decimals are made and their trailing zeros stripped, so 2.5 prints
    // as "2.5", while "%.3f" prints "2.500".
    int prec = sp.prec < 0 ? 10 : (sp.prec > 500 ? 500 : sp.prec);
    // The offset lifts values a hair below a rounding boundary. From 16 upwards it is smaller than
    // half the spacing of doubles and changes nothing.
    if (prec < 15 && a > 1e-15) a += 1e-15;
    Digits lead;
    // A first pass for one digit finds the magnitude. Beyond 15 decimal places either way, "%f"
    // turns to exponent form with seven digits: 1e20 prints as "1.000000e+20".
    MakeDigits(a, 1, -1, lead);
    int x = lead.n ? lead.point - 1 : 0;
    if (x < -15 || x > 15) {
      MakeDigits(fabs(v), 7, -1, g);
      RoundAt(g, 7);
      n = ExpForm(g, 6, false, 'e', 2, b);
    } else {
      MakeDigits(a, -1, prec, g);
      // Digits past the fifteenth significant one are noise of the digit
      // loop (123456 would print as 123456.000000000003638): zeros instead.
      int keep = g.point + prec;
      RoundAt(g, keep > 15 ? 15 : keep);
      n = FixedForm(g, prec, sp.alt, b, (int)sizeof(local));
      if (sp.prec < 0) n = StripZeros(b, n, false);
    }
  } else {  // g, G
    int prec = sp.prec < 0 ? 15 : (sp.prec == 0 ? 1 : (sp.prec > 500 ? 500 : sp.prec));
    int keep = prec > 15 ? 15 : prec;
    MakeDigits(a, keep, -1, g);
    RoundAt(g, keep);
    int x = g.n ? g.point - 1 : 0;
    // The exponent is taken after rounding. "%.3g" allows exponents up to 6 in fixed form, so
    // 1234567 prints as "1230000" and 12345678 as "1.23e+7".
    if (x < -4 || x > prec + 3) {
      n = ExpForm(g, keep - 1, false, conv == 'G' ? 'E' : 'e', 1, b);
      // Trailing zeros of the digits go, but one decimal stays.
      char* e = (char*)memchr(b, conv == 'G' ? 'E' : 'e', (size_t)n);
      int mant = (int)(e - b);
      char tail[16];
      int tn = n - mant;
      // The exponent part is saved first because adding ".0" writes over it: "1e+9" becomes
      // "1.0e+9".
      memcpy(tail, e, (size_t)tn);
      if (!memchr(b, '.', (size_t)mant)) {
        b[mant++] = '.';
        b[mant++] = '0';
      }
      mant = StripZeros(b, mant, true);
      memcpy(b + mant, tail, (size_t)tn);
      n = mant + tn;
    } else {
      // What is left of the kept digits after the whole part: 3.14159 under "%.3g" gets 3 - 1 = 2
      // decimals. Zero counts as having one whole digit.
      int decimals = keep - (g.n ? g.point : 1);
      if (decimals < 0) decimals = 0;
      n = FixedForm(g, decimals, sp.alt, b, (int)sizeof(local));
      if (!sp.alt) n = StripZeros(b, n, false);
    }
  }
  EmitAscii(out, sp, prefix, pn, b, n);
}

// ---- texts and pointers ----

template <class CharT>
void EmitText(Out<CharT>& out, Directive sp, const CharT* s, int n) {
  Emit(out, sp, "", 0, s, n);
}

// Shortens to at most max bytes without splitting a double-byte character: a pair with max = 1
// gives 0. A negative max means no limit.
int CutNarrow(const char* s, int n, int max) {
  if (max < 0 || max >= n) return n;
  int i = 0;
  while (i < max) {
    int step = (qz_isleadbyte((unsigned char)s[i]) && i + 1 < n) ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return i;
}

void FormatText(Out<char>& out, const Directive& sp, ArgList& args) {
  if (sp.size == kShort) {
    const char* s = va_arg(args.ap, const char*);
    if (!s) s = "(null)";
    // The length is measured before the precision applies, so the text has to be zero-terminated
    // even when a precision is given.
    int n = (int)strlen(s);
    EmitText(out, sp, s, CutNarrow(s, n, sp.prec));
    return;
  }
  const wchar_t* w = va_arg(args.ap, const wchar_t*);
  if (!w) {
    EmitText(out, sp, "(null)", CutNarrow("(null)", 6, sp.prec));
    return;
  }
  Qz_AString a(w, -1, 0);
  // The precision counts bytes of the converted text, not units of the wide argument.
  EmitText(out, sp, a.GetString(), CutNarrow(a.GetString(), a.GetLength(), sp.prec));
}

void FormatText(Out<wchar_t>& out, const Directive& sp, ArgList& args) {
  // Declared out here because w may point into it until the text has been written.
  Qz_WString conv;
  const wchar_t* w;
  if (sp.size == kShort) {
    const char* s = va_arg(args.ap, const char*);
    if (s) conv.Set(s, -1, 0);
    w = s ? conv.GetString() : L"(null)";
  } else {
    w = va_arg(args.ap, const wchar_t*);
    if (!w) w = L"(null)";
  }
  int n = (int)wcslen(w);
  if (sp.prec >= 0 && sp.prec < n) n = sp.prec;
  EmitText(out, sp, w, n);
}

// Kind 'A' prints four bytes at p as a dotted address. Kind 'I' expects the layout of sockaddr_in:
// a port with its high byte first at offset 2, then the address at offset 4. Otherwise the pointer
// itself is printed in lower-case hex without "0x".
template <class CharT>
void FormatPointer(Out<CharT>& out, const Directive& sp, CharT kind, ArgList& args) {
  const void* p = va_arg(args.ap, const void*);
  char body[64];
  int n;
  if (kind == 'A' || kind == 'I') {
    if (!p) {
      EmitAscii(out, sp, "", 0, "(null)", 6);
      return;
    }
    const unsigned char* addr = (const unsigned char*)p;
    unsigned port = 0;
    if (kind == 'I') {
      port = ((unsigned)addr[2] << 8) | addr[3];
      addr += 4;
    }
    n = 0;
    for (int i = 0; i < 4; ++i) {
      if (i) body[n++] = '.';
      n += UnsignedDigits(addr[i], 10, false, body + n);
    }
    if (kind == 'I') {
      body[n++] = ':';
      n += UnsignedDigits(port, 10, false, body + n);
    }
  } else {
    n = UnsignedDigits((unsigned long long)(uintptr_t)p, 16, false, body);
  }
  EmitAscii(out, sp, "", 0, body, n);
}

template <class CharT>
bool IsLower(CharT c) {
  return c >= 'a' && c <= 'z';
}

template <class CharT>
int ReadNumber(const CharT*& p) {
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    // The value stops growing at nine digits, which fits an int, but further digits are still
    // consumed so that they aren't taken for the conversion letter. No digits at all give 0, so
    // "%.f" means no decimals.
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  return (int)v;
}

// Copies plain text and reads each directive in the order flags, width, precision, size,
// conversion. Arguments have to be taken in that same order, since a "*" consumes one ahead of the
// value.
template <class CharT>
void Run(Out<CharT>& out, const CharT* fmt, ArgList& args) {
  const CharT* p = fmt;
  while (*p) {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    ++p;
    if (!*p) return;  // a lone "%" at the end ends the output
    Directive sp;
    // No flag is a lower-case letter, so "%d" or "%s" can go straight past the flag loop.
    if (!IsLower(*p)) {
      for (;; ++p) {
        if (*p == ' ') sp.blank = true;
        else if (*p == '#') sp.alt = true;
        else if (*p == '+') sp.plus = true;
        else if (*p == '-') sp.left = true;
        else if (*p == '0') sp.zero = true;
        else break;
      }
    }
    if (*p == '*') {
      int w = va_arg(args.ap, int);
      if (w < 0) {
        sp.left = true;
        // INT_MIN cannot be negated, so the largest int stands in and is then cut to the width
        // limit below.
        w = w == INT_MIN ? INT_MAX : -w;
      }
      sp.width = w;
      ++p;
    } else {
      sp.width = ReadNumber(p);
    }
    if (sp.width > 100000) sp.width = 100000;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        sp.prec = va_arg(args.ap, int);
        // A negative precision from an argument counts as 0; leaving -1 would mean that none was
        // given.
        if (sp.prec < 0) sp.prec = 0;
        ++p;
      } else {
        sp.prec = ReadNumber(p);
      }
    }
    if (*p == 'h') {
      sp.size = kShort;
      ++p;
    } else if (*p == 'l') {
      // A single "l" changes nothing: long has the size of int on Windows, and "%s" takes wide
      // text by default.
      ++p;
      if (*p == 'l') {
        sp.size = kLong64;
        ++p;
      }
    } else if (*p == 'q') {
      sp.size = kLong64;
      ++p;
    } else if (*p == 'I') {
      ++p;
      if (p[0] == '6' && p[1] == '4') {
        sp.size = kLong64;
        p += 2;
      } else {
        sp.size = kPtr;
      }
    } else if (*p == 'z') {
      sp.size = kPtr;
      ++p;
    }
    CharT conv = *p;
    if (!conv) return;
    ++p;
    if (sp.left) sp.zero = false;
    switch (conv) {
      case '%': out.Put((CharT)'%'); break;
      case 'c': {
        CharT c = (CharT)va_arg(args.ap, int);
        Emit(out, sp, "", 0, &c, 1);
        break;
      }
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        FormatInteger(out, sp, (char)conv, args);
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G':
        FormatFloat(out, sp, (char)conv, args);
        break;
      case 's': FormatText(out, sp, args); break;
      case 'p': {
        CharT kind = 0;
        // The letter directly after "%p" is taken as the kind, so a literal "A" or "I" cannot
        // follow there.
        if (*p == 'A' || *p == 'I') kind = *p++;
        FormatPointer(out, sp, kind, args);
        break;
      }
      default:
        // An unknown conversion is written out as "%" and its letter and takes no argument, which
        // leaves the later directives in step.
        out.Put((CharT)'%');
        out.Put(conv);
        break;
    }
  }
}

// The formatted text into str; a format that fails leaves str empty.
template <class Str, class CharT>
int FormatInto(Str& str, const CharT* fmt, va_list ap) {
  if (!fmt) {
    str.Empty();
    return 0;
  }
  // The result is built apart from str and stored at the end, so an argument may point into the
  // text that str holds now.
  Out<CharT> out;
  ArgList args;
  // Run works on a copy, which leaves the caller's list where it was.
  va_copy(args.ap, ap);
  Run(out, fmt, args);
  va_end(args.ap);
  if (out.Failed()) str.Empty();
  else str.Set(out.Data(), out.Length());
  return str.GetLength();
}

}  // namespace

int Qz_AString::FormatV(const char* fmt, va_list ap) { return FormatInto(*this, fmt, ap); }

int Qz_AString::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = FormatV(fmt, ap);
  va_end(ap);
  return n;
}

int Qz_WString::FormatV(const wchar_t* fmt, va_list ap) { return FormatInto(*this, fmt, ap); }

int Qz_WString::Format(const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = FormatV(fmt, ap);
  va_end(ap);
  return n;
}
