// Quoting and masking of command-line texts.
#include "ScmCommandLine.h"
#include <wchar.h>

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
  if (!secret || !*secret) return out;
  // A command line holds the secret in its quoted form: a quote or the
  // backslashes before one are escaped there, so that form is masked too.
  // One pass, so that a mask once put in is never searched again.
  CString quoted = ScmQuoteArg(secret);
  CString escaped = quoted.Mid(1, quoted.GetLength() - 2);
  CString raw = secret;
  CString masked;
  for (int at = 0; at < out.GetLength();) {
    LPCWSTR here = (LPCWSTR)out + at;
    if (wcsncmp(here, escaped, escaped.GetLength()) == 0) {
      masked += kScmMask;
      at += escaped.GetLength();
    } else if (wcsncmp(here, raw, raw.GetLength()) == 0) {
      masked += kScmMask;
      at += raw.GetLength();
    } else {
      masked += *here;
      ++at;
    }
  }
  return masked;
}
