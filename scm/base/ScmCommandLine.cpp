// Quoting and masking of command-line texts.
#include "ScmCommandLine.h"

const wchar_t kScmMask[] = L"********";

CString ScmQuoteArg(LPCWSTR arg) {
  CString out = L"\"";
  int backslashes = 0;
  for (const wchar_t* p = arg ? arg : L""; *p; ++p) {
    if (*p == L'\\') {
      ++backslashes;
      continue;
    }
    if (*p == L'"') {
      // Backslashes before a quote stand for half as many; the quote itself is escaped.
      out += CString(L'\\', backslashes * 2 + 1);
      out += L'"';
    } else {
      if (backslashes) out += CString(L'\\', backslashes);
      out += *p;
    }
    backslashes = 0;
  }
  // Backslashes before the closing quote are doubled.
  if (backslashes) out += CString(L'\\', backslashes * 2);
  out += L'"';
  return out;
}

CString ScmQuoteArgIfNeeded(LPCWSTR arg) {
  if (!arg || !*arg || wcspbrk(arg, L" \t\r\n\"")) return ScmQuoteArg(arg);
  return arg;
}

CString ScmMaskSecret(LPCWSTR text, LPCWSTR secret) {
  CString out = text ? text : L"";
  if (secret && *secret) out.Replace(secret, kScmMask);
  return out;
}
