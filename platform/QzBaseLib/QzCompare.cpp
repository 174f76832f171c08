// Comparison functions of the base library.
#include "QzBaseInternal.h"

// Null counts as the empty string. The bytes are compared as unsigned, so those above 0x7F sort
// after ASCII, and a longer text sorts after its own prefix: "ab" against "a" gives 98 - 0 = 98.
int qz_strcmpA(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)(a ? a : "");
  const unsigned char* y = (const unsigned char*)(b ? b : "");
  while (*x && *x == *y) { ++x; ++y; }
  return (int)*x - (int)*y;
}

int qz_strcmpW(const wchar_t* a, const wchar_t* b) {
  const wchar_t* x = a ? a : L"";
  const wchar_t* y = b ? b : L"";
  while (*x && *x == *y) { ++x; ++y; }
  return (int)(unsigned short)*x - (int)(unsigned short)*y;
}

int qz_strcmp2W(const wchar_t* a, const wchar_t* b) { return qz_strcmpW(a, b); }

namespace {

unsigned char LowerA(unsigned char c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c;
  // A lead byte (met without its trail byte) has no case; the system may
  // answer 0 for it, which would end the comparison early.
  if (qz_isleadbyte(c)) return c;
  // CharLowerA takes a single character in place of a pointer when the upper bits are zero, and
  // returns the result in the same way.
  unsigned char r = (unsigned char)(UINT_PTR)CharLowerA((LPSTR)(UINT_PTR)c);
  return r ? r : c;
}

int CompareLengthsW(const wchar_t* a, int la, const wchar_t* b, int lb, DWORD flags) {
  // An empty side is settled by length alone, so its pointer never reaches the system call.
  if (la == 0 || lb == 0) return la - lb;
  int r = CompareStringW(LOCALE_USER_DEFAULT, flags, a, la, b, lb);
  // CompareStringW answers 1, 2 or 3, which becomes -1, 0 or 1. An answer of 0 means failure, and
  // the code units decide instead.
  return r ? r - 2 : qz_strcmpW(a, b);
}

}  // namespace

namespace qzbase {

wchar_t FoldW(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? (wchar_t)(c + 32) : c;
  return (wchar_t)(UINT_PTR)CharLowerW((LPWSTR)(UINT_PTR)c);
}

}  // namespace qzbase

int qz_stricmpA(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)(a ? a : "");
  const unsigned char* y = (const unsigned char*)(b ? b : "");
  for (;;) {
    // Both sides need a complete pair here; testing x[1] and y[1] keeps the step of two from
    // jumping over a terminating zero.
    if (qz_isleadbyte(*x) && x[1] && qz_isleadbyte(*y) && y[1]) {
      if (x[0] != y[0]) return (int)x[0] - (int)y[0];
      if (x[1] != y[1]) return (int)x[1] - (int)y[1];
      x += 2;
      y += 2;
      continue;
    }
    unsigned char p = LowerA(*x), q = LowerA(*y);
    if (p != q || !p) return (int)p - (int)q;
    ++x;
    ++y;
  }
}

int qz_stricmp2W(const wchar_t* a, const wchar_t* b) {
  const wchar_t* x = a ? a : L"";
  const wchar_t* y = b ? b : L"";
  for (;; ++x, ++y) {
    wchar_t p = *x, q = *y;
    // Folding is put off until two units differ, so equal stretches cost no system call.
    if (p != q) {
      p = qzbase::FoldW(p);
      q = qzbase::FoldW(q);
      if (p != q) return (int)(unsigned short)p - (int)(unsigned short)q;
    }
    if (!p) return 0;
  }
}

int qz_strnicmpW(const wchar_t* a, const wchar_t* b, int n) {
  int la = qzbase::LenW(a), lb = qzbase::LenW(b);
  // A negative n means no limit. With n = 3, "Hello" and "help" are both cut to three units and
  // compare equal.
  if (n >= 0) {
    if (la > n) la = n;
    if (lb > n) lb = n;
  }
  return CompareLengthsW(a, la, b, lb, NORM_IGNORECASE);
}

int qz_strcollW(const wchar_t* a, const wchar_t* b) {
  return CompareLengthsW(a, qzbase::LenW(a), b, qzbase::LenW(b), 0);
}
