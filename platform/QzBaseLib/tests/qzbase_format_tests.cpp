// The text formatter: conversions, flags, sizes and the digit rules.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <math.h>
#include <stdint.h>

#include <string>

namespace {

// Formats through the narrow FormatV and, on every call, checks that the returned count equals the
// length of the string. A mismatch is therefore reported from here, not from the row that caused
// it.
std::string F(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Qz_AString s;
  int n = s.FormatV(fmt, ap);
  va_end(ap);
  EXPECT_EQ(n, s.GetLength());
  return std::string(s.GetString(), (size_t)s.GetLength());
}

// The wide counterpart of F; it hands back the text alone and does not look at the count FormatV
// returns.
std::wstring W(const wchar_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Qz_WString s;
  s.FormatV(fmt, ap);
  va_end(ap);
  return std::wstring(s.GetString(), (size_t)s.GetLength());
}

// The text in got is produced while a table is being initialised, so all rows are formatted before
// the first one is compared.
struct Case {
  std::string got;
  const char* want;
};

// Rows count from 0 in table order. EXPECT_EQ lets the loop go on after a mismatch, so one run
// lists all the wrong rows.
void Check(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

// Width counts the sign and precision does not: %05d of -7 gives -0007, %.3d gives -007. The 0x
// prefix counts towards the width too, so %#06x of 255 is 0x00ff, and zero gets no prefix.
TEST(QzFormat, Integers) {
  // The size prefix decides how much of the argument is used: %hd cuts 65535 to 16 bits and prints
  // -1, %hu turns 65537 into 1. A negative width given through * means left alignment, as with -5.
  const Case cases[] = {
      {F("%d", -3), "-3"},
      {F("[%5d]", 42), "[   42]"},
      {F("[%-5d]", 42), "[42   ]"},
      {F("%05d", -7), "-0007"},
      {F("[%-05d]", 42), "[42   ]"},  // left-aligned pads with blanks
      {F("%+d % d %+d", 5, 5, -5), "+5  5 -5"},
      {F("%.3d|%.3d", 7, -7), "007|-007"},
      {F("%i %u", -1, -1), "-1 4294967295"},
      {F("%hd %hu", 65535, 65537), "-1 1"},
      {F("%ld", 2147483647L), "2147483647"},
      {F("%lld %I64d %qd", 1LL << 40, -(1LL << 40), 1LL << 41), "1099511627776 -1099511627776 2199023255552"},
      {F("%zd %Id", (intptr_t)-5, (intptr_t)1 << 33), "-5 8589934592"},
      {F("%zu", SIZE_MAX), "18446744073709551615"},
      {F("%I64x %llX", 0x123456789abULL, 0xFFFFFFFFFFFFFFFFULL), "123456789ab FFFFFFFFFFFFFFFF"},
      {F("%#x %#x %#X %x", 255, 0, 255, 0xABC), "0xff 0 0XFF abc"},
      {F("%#o %o %#o", 8, 8, 0), "010 10 0"},
      {F("[%#06x]", 255), "[0x00ff]"},
      {F("[%*d][%*d]", 5, 42, -5, 42), "[   42][42   ]"},
      {F("%d%%", 50), "50%"},
  };
  // The count comes from the array itself, so a row can be added without touching this line.
  Check(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(QzFormat, Floats) {
  // Digits stop at 15 significant ones and zeros follow: %.20e of one third has fifteen 3s, then
  // six zeros. That is also why 0.1 + 0.2 prints as 0.3. NaN prints the same text as infinity, and
  // the width still applies to it.
  const Case cases[] = {
      {F("%f", 1.5), "1.5"},
      {F("%.2f", 1.5), "1.50"},
      {F("%f", 2.0), "2"},
      {F("%.2f", 0.125), "0.13"},
      {F("%.0f", 2.5), "3"},
      {F("%f", -0.25), "-0.25"},
      {F("%f", 0.0), "0"},
      {F("%.3f", 0.0), "0.000"},
      {F("%.2f", 0.001), "0.00"},
      {F("%.2f", 0.005), "0.01"},
      {F("%.2f", 9.999), "10.00"},
      {F("[%8.3f]", 3.14159), "[   3.142]"},
      {F("[%-8.2f]", 3.14159), "[3.14    ]"},
      {F("[%08.2f]", -3.14159), "[-0003.14]"},
      {F("%.15f|%.12f", 123456.0, 0.1), "123456.000000000000000|0.100000000000"},
      {F("%.10f", 1234567.891), "1234567.8910000000"},
      {F("%+.1f", 2.25), "+2.3"},
      {F("%f", 1234567.125), "1234567.125"},
      {F("%f", 1e15), "1000000000000000"},
      {F("%f", 1e20), "1.000000e+20"},
      {F("%f", 1.5e-20), "1.500000e-20"},
      {F("%.*f", 2, 1.0), "1.00"},
      {F("%e", 0.00001), "1.000000e-05"},
      {F("%e", 1.5e100), "1.500000e+100"},
      {F("%E", 12345.678), "1.234568E+04"},
      {F("%.2e", 0.0), "0.00e+00"},
      {F("%.0e", 15.0), "2e+01"},
      {F("%e", 1e-300), "1.000000e-300"},
      {F("%.20e", 1.0 / 3), "3.33333333333333000000e-01"},
      {F("%g", 0.0001), "0.0001"},
      {F("%g", 0.00001), "1.0e-5"},
      {F("%g", 123456.0), "123456"},
      {F("%g", 100.0), "100"},
      {F("%g", 1e18), "1000000000000000000"},
      {F("%g", 1e20), "1.0e+20"},
      {F("%g", 2.5e-7), "2.5e-7"},
      {F("%.3g", 3.14159), "3.14"},
      {F("%.2g", 12345.0), "12000"},  // fixed up to the precision plus 3
      {F("%.2g", 1234567.0), "1.2e+6"},
      {F("%.2e", 9.9999), "1.00e+01"},  // a carry raises the exponent
      {F("%.0f", 9.5), "10"},
      {F("%.0g", 3.7), "4"},
      {F("%G", 1e-10), "1.0E-10"},
      {F("%g", 0.0), "0"},
      {F("%#.3g", 2.0), "2.00"},
      {F("%g", 0.1 + 0.2), "0.3"},
      {F("%f", INFINITY), "1#INF"},
      {F("%e", -INFINITY), "-1#INF"},
      {F("%g", NAN), "1#INF"},
      {F("[%7f]", INFINITY), "[  1#INF]"},
  };
  Check(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(QzFormat, TextsPointersAndOddDirectives) {
  // %pA takes the address of four bytes, printed in memory order, not an address packed into an
  // integer.
  unsigned char ip[4] = {1, 2, 3, 4};
  // The port is read high byte first: 0 * 256 + 80 is 80, while the other order would give 20480.
  unsigned char sockaddr[8] = {2, 0, 0, 80, 1, 2, 3, 4};  // family, port (network order), address
  // Even in the narrow form %s expects a wide string; narrow text needs %hs. An unknown directive
  // comes out as text without its width, so %5k gives %k, and a single % at the end is dropped.
  const Case cases[] = {
      {F("%s|%hs", L"wide", "narrow"), "wide|narrow"},
      {F("%s %hs", (const wchar_t*)nullptr, (const char*)nullptr), "(null) (null)"},
      {F("[%.2hs][%5hs][%-5hs]", "abcdef", "ab", "ab"), "[ab][   ab][ab   ]"},
      {F("[%.3s]", L"abcdef"), "[abc]"},
      {F("%s", L"caf\x00E9"), "caf\xE9"},
      {F("%c%c", 'O', 'K'), "OK"},
      {F("%p", (void*)0x123456789ABCULL), "123456789abc"},
      {F("%p", (void*)nullptr), "0"},
      {F("%pA", ip), "1.2.3.4"},
      {F("%pI", sockaddr), "1.2.3.4:80"},
      {F("%pA %pI", (void*)nullptr, (void*)nullptr), "(null) (null)"},
      {F("%y and %5k"), "%y and %k"},
      {F("abc%"), "abc"},
      {F("File Not Exist: %s", L"C:\\x.xml"), "File Not Exist: C:\\x.xml"},
  };
  Check(cases, sizeof(cases) / sizeof(cases[0]));
  // A long result grows past the first 256 bytes.
  std::string longText(1000, 'x');
  // The result has 1002 characters, and F checks the reported length as well, so a cut at the
  // buffer's first size would show twice.
  EXPECT_EQ(F("<%hs>", longText.c_str()), "<" + longText + ">");
}

// %s means a wide string here as it does in the narrow form, so a format keeps its argument types
// when it moves between the two.
TEST(QzFormat, WideForm) {
  EXPECT_EQ(W(L"%s=%d", L"a", 7), L"a=7");
  EXPECT_EQ(W(L"%hs|%c", "narrow", L'\xD55C'), L"narrow|\xD55C");
  EXPECT_EQ(W(L"%.1f%%", 99.44), L"99.4%");
  // The value needs 33 bits; a pointer cut to 32 bits would print as 0.
  EXPECT_EQ(W(L"%p", (void*)0x100000000ULL), L"100000000");
  // Width counts characters: two letters and two blanks make four.
  EXPECT_EQ(W(L"[%-4s]", L"ab"), L"[ab  ]");
  EXPECT_EQ(W(L"%s", L"\xD55C\xAE00"), L"\xD55C\xAE00");  // no code page on the way
  // The wide form follows the same directive rules as the narrow one.
  const struct {
    // Held as a std::wstring, so the comparison with want goes by content and not by pointer.
    std::wstring got;
    const wchar_t* want;
  } cases[] = {
      {W(L"[%05d][%-5d][%+d]", -7, 42, 5), L"[-0007][42   ][+5]"},
      {W(L"%lld %I64d %qd %zd %Id", 1LL << 40, -(1LL << 40), 1LL << 41, (intptr_t)-5, (intptr_t)1 << 33),
       L"1099511627776 -1099511627776 2199023255552 -5 8589934592"},
      {W(L"%ld|%lu", (long)-1, (unsigned long)0xFFFFFFFFu), L"-1|4294967295"},
      {W(L"%#x %#o %X", 255, 8, 0xBEEF), L"0xff 010 BEEF"},
      {W(L"%f|%.2f|%e|%g", 1.5, 0.125, 0.00001, 0.00001), L"1.5|0.13|1.000000e-05|1.0e-5"},
      {W(L"%f", INFINITY), L"1#INF"},
      {W(L"%p|%p", (void*)0x7FF612345678ULL, (void*)0xFFFFFFFF00000001ULL), L"7ff612345678|ffffffff00000001"},
      {W(L"%s|%hs|%.2s", (const wchar_t*)nullptr, (const char*)nullptr, L"abc"), L"(null)|(null)|ab"},
      {W(L"[%*s][%-*s]", 4, L"ab", 4, L"ab"), L"[  ab][ab  ]"},
      {W(L"%y%"), L"%y"},
  };
  // No row number is printed; the two texts in the failure message identify the row.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
