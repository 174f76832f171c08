// Helpers shared by the base library's sources (not exported).
#pragma once

#include <qz/QzBaseLib.h>

// Sets a block's length in use and keeps its highest length.
inline void QzSetBlockLength(Qz_BlockHeader* h, int n) {
  h->length = n;
  if (n > h->highest) h->highest = n;
}

namespace qzbase {

// UTF-16 to bytes in code page cp (0: the ANSI code page; 1200/1201 give
// UTF-16 bytes). With out == null answers the bytes needed. Falls back to
// the ANSI code page when cp cannot convert; 0 on failure.
int WideToBytes(const wchar_t* text, int n, UINT cp, char* out, int outCap);
// Bytes in code page cp to UTF-16, same rules (a code page of the UTF-8
// family is read as UTF-8).
int BytesToWide(const char* text, int n, UINT cp, wchar_t* out, int outCap);

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Lower-case of one UTF-16 unit by the system's rules.
wchar_t FoldW(wchar_t c);

// Length of a zero-terminated text, at most max (max < 0: no limit).
int LenW(const wchar_t* s);
int LenA(const char* s);

// Replaces the ANSI code page the library works with (0: read it again
// from the system). For tests of double-byte code pages on machines whose
// code page is single-byte.
void SetLocaleCPForTests(UINT cp);

}  // namespace qzbase
