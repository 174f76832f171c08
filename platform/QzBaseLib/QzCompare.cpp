// Comparison functions of the base library.
#include <qz/QzBaseLib.h>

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
