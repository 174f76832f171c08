// The wider string operations, Base64, the integer list and the small
// services, as tables of cases.
#include <string.h>
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <limits.h>
#include <locale.h>
#include <math.h>
#include <process.h>

#include <string>

namespace {

// Copying by GetLength instead of stopping at the first zero unit means that a wrong length or an
// embedded zero makes a comparison fail too.
std::wstring Wide(const Qz_WString& s) { return std::wstring(s.GetString(), (size_t)s.GetLength()); }
std::string Bytes(const Qz_AString& s) { return std::string(s.GetString(), (size_t)s.GetLength()); }
std::string Bytes(const Qz_Buffer& b) { return std::string(b.GetData(), (size_t)b.GetLength()); }

TEST(QzWStringOps, FindWithAndWithoutCase) {
  const struct {
    const wchar_t* text;
    const wchar_t* what;
    // The expected index of the match, counted from the start of the text and not from start, or
    // -1 when there is none.
    int start, exact, noCase;
  } cases[] = {
      {L"Hello World", L"world", 0, -1, 6}, {L"Hello World", L"World", 0, 6, 6},
      {L"Hello World", L"O", 5, -1, 7},     {L"abcABC", L"abc", 1, -1, 3},
      {L"abc", L"", 2, 2, 2},               {L"abc", L"", 4, -1, -1},
      {L"abc", L"abcd", 0, -1, -1},         {L"\x00C4rger", L"\x00E4R", 0, -1, 0},
      {L"", L"a", 0, -1, -1},               {L"aaa", L"a", -3, 0, 0},
  };
  // A negative start counts as 0. An empty pattern is found at start itself as long as start is
  // not past the end: in "abc" it is found at 2, but 4 gives -1. With "O" from 5 in "Hello World",
  // the "o" at 4 is passed over and the one at 7 is found.
  for (const auto& c : cases) {
    Qz_WString s(c.text);
    EXPECT_EQ(s.Find(c.what, c.start), c.exact) << c.text << "/" << c.what;
    EXPECT_EQ(s.FindNoCase(c.what, c.start), c.noCase) << c.text << "/" << c.what;
  }
  EXPECT_EQ(Qz_WString(L"a\\b\\c").ReverseFind(L'\\'), 3);
  EXPECT_EQ(Qz_WString(L"abc").ReverseFind(L'x'), -1);
}

TEST(QzWStringOps, ReplaceTexts) {
  const struct {
    const wchar_t* text;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* want;
    int count;
  } cases[] = {
      {L"Form::Button::OnClick", L"::", L"_", L"Form_Button_OnClick", 2},
      {L"aaaa", L"aa", L"b", L"bb", 2},    // never overlapping
      {L"aaa", L"aa", L"b", L"ba", 1},     // left to right
      {L"x(null)y(null)", L"(null)", L"", L"xy", 2},
      {L"abc", L"", L"x", L"abc", 0},      // an empty pattern does nothing
      {L"abc", nullptr, L"x", L"abc", 0},
      {L"abc", L"d", L"x", L"abc", 0},
      {L"ab", L"ab", L"", L"", 1},
      {L"a.b", L".", L"\\.", L"a\\.b", 1}, // the replacement holds the pattern
      {L"", L"a", L"b", L"", 0},
  };
  for (const auto& c : cases) {
    Qz_WString s(c.text);
    // Taken before the change and read after it: a replace in one value must not show in another
    // that was copied from it.
    Qz_WString copy = s;
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(Wide(s), c.want) << c.text;
    EXPECT_EQ(Wide(copy), c.text);
  }
  // Pattern and replacement taken from the string itself.
  Qz_WString s(L"abab");
  Qz_WString alias = s;
  // The pointers read "ab" and "b" inside alias, so both halves of "abab" shrink to "b" and the
  // count is 2.
  EXPECT_EQ(s.Replace(alias.GetString() + 2, alias.GetString() + 3), 2);
  EXPECT_EQ(Wide(s), L"bb");
}

TEST(QzWStringOps, InsertDeleteRemove) {
  Qz_WString s(L"ace");
  // Insert answers the new length, not a position. An index below 0 inserts at the front, one past
  // the end appends, and a null text leaves the string as it was.
  EXPECT_EQ(s.Insert(1, L"b"), 4);
  EXPECT_EQ(s.Insert(3, L'd'), 5);
  EXPECT_EQ(Wide(s), L"abcde");
  EXPECT_EQ(s.Insert(-5, L"<"), 6);
  EXPECT_EQ(s.Insert(99, L">"), 7);
  EXPECT_EQ(Wide(s), L"<abcde>");
  EXPECT_EQ(s.Insert(2, nullptr), 7);
  // Delete also answers the length that is left, and takes one character when no count is given.
  // "<abcde>" becomes "abcde>", then "ade>" after two characters go at 1. A count past the end is
  // cut to what is there, and a start outside the text removes nothing.
  EXPECT_EQ(s.Delete(0), 6);
  EXPECT_EQ(s.Delete(1, 2), 4);
  EXPECT_EQ(Wide(s), L"ade>");
  EXPECT_EQ(s.Delete(2, 99), 2);
  EXPECT_EQ(s.Delete(5, 1), 2);
  EXPECT_EQ(s.Delete(-1, 1), 2);
  EXPECT_EQ(Wide(s), L"ad");
  EXPECT_EQ(s.Delete(0, 2), 0);
  EXPECT_TRUE(s.IsEmpty());
  Qz_WString r(L"a b  c ");
  Qz_WString copy = r;
  // Unlike Insert and Delete, Remove answers how many characters it took out: four blanks of seven
  // characters, which leaves "abc".
  EXPECT_EQ(r.Remove(L' '), 4);
  EXPECT_EQ(Wide(r), L"abc");
  EXPECT_EQ(Wide(copy), L"a b  c ");
  EXPECT_EQ(r.Remove(L'x'), 0);
  Qz_WString all(L"xx");
  EXPECT_EQ(all.Remove(L'x'), 2);
  EXPECT_TRUE(all.IsEmpty());
}

TEST(QzWStringOps, CaseMappingAndComparison) {
  Qz_WString s(L"Grid \x00E4\x00D6 \xD55C");
  Qz_WString copy = s;
  EXPECT_EQ(Wide(s.MakeUpper()), L"GRID \x00C4\x00D6 \xD55C");
  // Lowers the text that the line before raised, so the capital O umlaut, which was there from the
  // start, now changes as well. The Hangul syllable has no case and stays.
  EXPECT_EQ(Wide(s.MakeLower()), L"grid \x00E4\x00F6 \xD55C");
  EXPECT_EQ(Wide(copy), L"Grid \x00E4\x00D6 \xD55C");
  // Reduces a result to -1, 0 or 1, so that the checks rest on the sign of a comparison and not on
  // its size.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  // A null text compares as an empty one: equal to an empty string and less than "a".
  EXPECT_EQ(sign(Qz_WString().Compare(nullptr)), 0);
  EXPECT_EQ(sign(Qz_WString().CompareNoCase(nullptr)), 0);
  EXPECT_EQ(sign(Qz_WString(L"a").Compare(nullptr)), 1);
  EXPECT_EQ(sign(Qz_WString(L"abc").Compare(L"ABC")), 1);
  EXPECT_EQ(sign(Qz_WString(L"abc").CompareNoCase(L"ABC")), 0);
  EXPECT_EQ(sign(Qz_WString(L"abc").CompareNoCase(L"ABD")), -1);
  EXPECT_TRUE(Qz_WString(L"a") < Qz_WString(L"b"));
  EXPECT_TRUE(Qz_WString(L"B") < Qz_WString(L"a"));  // ordinal
  EXPECT_TRUE(Qz_AString("ab") == Qz_AString("ab"));
  // The second value is built with a length of 3 and keeps its zero byte, so the comparison has to
  // take lengths into account and may not stop at the zero.
  EXPECT_TRUE(Qz_AString("ab") != Qz_AString("ab\0", 3));
  EXPECT_TRUE(Qz_AString("ab") < Qz_AString("b"));
  // Texts on either side compare by value; a character appends.
  wchar_t buf[] = L"abc";
  Qz_WString abc(L"abc");
  // buf lies at another address than the text of abc, so only a comparison of the characters can
  // give true here; one of pointers would give false.
  EXPECT_TRUE(buf == abc);
  EXPECT_FALSE(buf != abc);
  char nbuf[] = "abc";
  EXPECT_TRUE(nbuf == Qz_AString("abc"));
  EXPECT_EQ(Wide(abc + L'!'), L"abc!");
  EXPECT_STREQ(abc + 1, L"bc");  // an integer is still an offset into the text
  EXPECT_EQ(Wide(L"<" + abc), L"<abc");
}

TEST(QzWStringOps, Numbers) {
  const struct {
    const wchar_t* text;
    int integer;
    INT64 int64;
    double dbl;
    int isNumber;
  } cases[] = {
      {L"42", 42, 42, 42, 1},
      {L"  -17px", -17, -17, -17, 0},
      {L"+3", 3, 3, 3, 1},
      {L" -2.5 ", -2, -2, -2.5, 1},
      {L"", 0, 0, 0, 0},
      {L"abc", 0, 0, 0, 0},
      {L"#ff", 0, 0, 0, 0},
      {L"1e3", 1, 1, 1000, 0},
      {L"1.5E-2x", 1, 1, 0.015, 0},
      {L"2e", 2, 2, 2, 0},
      {L".5", 0, 0, 0.5, 0},
      {L"3.", 3, 3, 3, 0},
      {L"-", 0, 0, 0, 0},
      {L"1.2.3", 1, 1, 1.2, 0},
      {L"3,5", 3, 3, 3, 0},
      {L"\t\r\n 7", 7, 7, 7, 1},
      {L"99999999999", INT_MAX, 99999999999LL, 99999999999.0, 1},
      {L"-99999999999", INT_MIN, -99999999999LL, -99999999999.0, 1},
      {L"-9223372036854775808", INT_MIN, LLONG_MIN, -9223372036854775808.0, 1},
      {L"99999999999999999999", INT_MAX, LLONG_MAX, 1e20, 1},
      {L"0x1A", 0, 0, 0, 0},
      {L"inf", 0, 0, 0, 0},
      {L"0.000123e2", 0, 0, 0.0123, 0},
      {L"-0", 0, 0, -0.0, 1},
  };
  for (const auto& c : cases) {
    Qz_WString s(c.text);
    EXPECT_EQ(s.ToInteger(), c.integer) << c.text;
    EXPECT_EQ(s.ToInt64(), c.int64) << c.text;
    // This check allows a few units in the last place and takes -0.0 and 0.0 as equal, so exact
    // bits are left to the next test.
    EXPECT_DOUBLE_EQ(s.ToDouble(), c.dbl) << c.text;
    // IsNumber is stricter than the conversions: blanks around the number and a sign are accepted,
    // but an exponent, a point without digits on both sides or any trailing text is not.
    EXPECT_EQ(s.IsNumber(), c.isNumber) << c.text;
  }
  // Long digit runs keep their magnitude.
  std::wstring big = L"1" + std::wstring(400, L'0') + L"e-390";
  // The digits alone stand for 1e400, which no double can hold. Only together with e-390 do they
  // give 1e10, so the range may be judged only after the exponent is applied.
  EXPECT_DOUBLE_EQ(Qz_WString(big.c_str()).ToDouble(), 1e10);
  std::wstring tiny = L"0." + std::wstring(300, L'0') + L"25";
  // The 300 zeros after the point only move the scale: 0.25e-300 is 2.5e-301. They must not use up
  // the digits that are kept for the value.
  EXPECT_DOUBLE_EQ(Qz_WString(tiny.c_str()).ToDouble(), 2.5e-301);
  EXPECT_EQ(Qz_WString(L"1e999").ToDouble(), HUGE_VAL);
}

// The double nearest to the decimal text, to the last bit, as the compiler
// reads the same literal (texts whose conversion through a wider type would
// round twice).
TEST(QzWStringOps, ToDoubleRoundsToTheNearestDouble) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"-54.4012791", -54.4012791},     {L"5938.1423135", 5938.1423135},
      {L"701.664828", 701.664828},       {L"-5729.452859515", -5729.452859515},
      {L"-877180.25376521e-1", -877180.25376521e-1}, {L"0.1", 0.1},
      {L"123456789012345e7", 123456789012345e7},     {L"9.87654321e-20", 9.87654321e-20},
      // More than fifteen digits or a power of ten beyond 22, as values are
      // written with fifteen significant digits; the bits are written out.
      {L"1.49757021614301e-36", 0x1.fd98c3ce9f00dp-120},
      {L"-36.35928e-20", -0x1.ad412e51daa67p-62},
      {L"0.30000000000000004", 0x1.3333333333334p-2},
      {L"2.2250738585072014e-308", 0x1.0000000000000p-1022},
      {L"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
      {L"4.9406564584124654e-324", 0x0.0000000000001p-1022},
      {L"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
      {L"-1e-23", -0x1.82db34012b251p-77},
  };
  for (const auto& c : cases) {
    double got = Qz_WString(c.text).ToDouble();
    // Compares the bits, since a result that is one unit off in the last place must fail here.
    EXPECT_EQ(memcmp(&got, &c.value, sizeof got), 0) << c.text << ": " << got;
  }
}

TEST(QzWStringOps, ToDoubleReadsAPointWhateverTheLocale) {
  const char* old = setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that old points to.
  std::string saved = old ? old : "C";
  if (!setlocale(LC_NUMERIC, "German_Germany.1252") && !setlocale(LC_NUMERIC, "de-DE")) {
    GTEST_SKIP() << "no German run-time locale";
  }
  // Makes sure that the run-time library really uses a comma now; otherwise the two checks below
  // would prove nothing.
  ASSERT_STREQ(localeconv()->decimal_point, ",");
  EXPECT_DOUBLE_EQ(Qz_WString(L"2.5").ToDouble(), 2.5);
  EXPECT_DOUBLE_EQ(Qz_WString(L"2,5").ToDouble(), 2.0);
  // The locale holds for the whole process, so it is put back before other tests format or read
  // numbers.
  setlocale(LC_NUMERIC, saved.c_str());
}

TEST(QzWStringOps, XmlEscapes) {
  const struct {
    const wchar_t* text;
    const wchar_t* element;
    const wchar_t* attribute;
  } cases[] = {
      {L"a<b>&c", L"a&lt;b&gt;&amp;c", L"a&lt;b&gt;&amp;c"},
      {L"say \"hi\" 'x'", L"say \"hi\" 'x'", L"say &quot;hi&quot; 'x'"},
      {L"l1\r\nl2\tend", L"l1\r\nl2\tend", L"l1&#13;&#10;l2&#9;end"},
      {L"plain \xD55C", L"plain \xD55C", L"plain \xD55C"},
      {L"&amp;", L"&amp;amp;", L"&amp;amp;"},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    Qz_WString s(c.text);
    EXPECT_EQ(Wide(s.EncodeXml(0)), c.element) << c.text;
    // With 1, quotes, tabs and line ends are escaped as well, because an XML reader turns plain
    // tabs and line ends in an attribute value into blanks. Apostrophes stay, so such a value has
    // to stand in double quotes.
    EXPECT_EQ(Wide(s.EncodeXml(1)), c.attribute) << c.text;
    // Decoding undoes exactly one level: "&amp;" is written as "&amp;amp;" and must come back as
    // "&amp;", not as "&".
    EXPECT_EQ(Wide(s.EncodeXml(1).DecodeXml()), c.text);
    EXPECT_EQ(Wide(s.EncodeXml(0).DecodeXml()), c.text);
  }
}

TEST(QzWStringOps, UrlEscapes) {
  const struct {
    const wchar_t* text;
    const wchar_t* encoded;
  } cases[] = {
      {L"Win32", L"Win32"},
      {L"A-z_0.9~", L"A-z_0.9~"},
      {L"a b&c=d/e", L"a%20b%26c%3Dd%2Fe"},
      {L"\xD55C\xAE00", L"%ED%95%9C%EA%B8%80"},
      {L"\x00E9+", L"%C3%A9%2B"},
      {L"\xD83D\xDE00", L"%F0%9F%98%80"},  // a surrogate pair is one character
      {L"", L""},
  };
  for (const auto& c : cases) {
    // Letters, digits and "-", "_", ".", "~" stay; other characters become the UTF-8 bytes in
    // capital hex digits, as U+00E9 gives %C3%A9. A blank is %20 and never "+".
    EXPECT_EQ(Wide(Qz_WString(c.text).EncodeUrl()), c.encoded) << c.text;
    EXPECT_EQ(Wide(Qz_WString(c.encoded).DecodeUrl()), c.text) << c.encoded;
  }
  const struct {
    const wchar_t* text;
    const wchar_t* decoded;
  } decodes[] = {
      {L"a+b", L"a+b"},          {L"100%", L"100%"},     {L"%zz%4", L"%zz%4"},
      {L"%41%42c", L"ABc"},      {L"%e2%82%ac", L"\x20AC"}, {L"x%2", L"x%2"},
      {L"%ED%95%9C-%EA%B8%80", L"\xD55C-\xAE00"},
  };
  // Decoding does not fail: a "%" without two hex digits after it stays as it is, and so does "+".
  // Hex digits of either case are read.
  for (const auto& c : decodes) EXPECT_EQ(Wide(Qz_WString(c.text).DecodeUrl()), c.decoded) << c.text;
}

TEST(QzWStringOps, MasksAndNumberForms) {
  const struct {
    const wchar_t* value;
    const wchar_t* mask;
    const wchar_t* want;
  } masks[] = {
      {L"01012345678", L"###-####-####", L"010-1234-5678"},
      {L"0101234", L"###-####-####", L"010-1234"},  // stops when the value runs out
      {L"ab12", L"AA-99", L"ab-12"},
      {L"a1b2", L"99", L"12"},                      // a place takes the next value character that fits
      {L"x#y", L"X\\#X", L"x##"},
      {L"123", L"", L""},
      {L"", L"###", L""},
      {L"\xD55C\xAE00", L"a/a", L"\xD55C/\xAE00"},
  };
  for (const auto& c : masks) {
    // Starts with a text so that the cases with an empty result show that the old content is
    // replaced.
    Qz_WString s(L"old");
    // Answers the length of the result. In the mask X\#X the backslash makes the "#" a literal, so
    // it uses up no value character: "x" is placed, "#" is written, and the last X takes the "#"
    // of the value, which gives "x##".
    EXPECT_EQ(s.MaskStr(c.value, c.mask), (int)wcslen(c.want)) << c.value << " " << c.mask;
    EXPECT_EQ(Wide(s), c.want) << c.value << " " << c.mask;
  }
  const struct {
    double v;
    int decimals, group;
    const wchar_t* want;
  } nums[] = {
      {1234567.891, 2, 1, L"1,234,567.89"}, {1234567.891, 2, 0, L"1234567.89"}, {-1234.5, 0, 1, L"-1,235"},
      {0.5, -1, 1, L"0.5"},                 {123456, -1, 1, L"123,456"},      {999, 2, 1, L"999.00"},
      {-0.25, 1, 1, L"-0.3"},               {1e15, 0, 1, L"1,000,000,000,000,000"},
  };
  for (const auto& c : nums) {
    Qz_WString s;
    // Halves round away from zero: -1234.5 without decimals gives -1,235, and -0.25 with one gives
    // -0.3. With -1 for the decimals, only those the value needs are written.
    s.NumFormat(c.v, c.decimals, c.group);
    EXPECT_EQ(Wide(s), c.want) << c.v;
  }
  Qz_WString e;
  e.ExponentFormat(12345.678, 3);
  EXPECT_EQ(Wide(e), L"1.235E+04");
  e.ExponentFormat(0.00012, 1);
  EXPECT_EQ(Wide(e), L"1.2E-04");
}

TEST(QzBase64, EncodesAndDecodes) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},   {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& c : cases) {
    Qz_Buffer b(c.bytes.data(), (int)c.bytes.size());
    Qz_AString out;
    EXPECT_EQ(b.EncodeBase64(out), (int)strlen(c.text));
    EXPECT_EQ(Bytes(out), c.text);
    Qz_Buffer back;
    // DecodeBase64 answers the number of bytes, while EncodeBase64 answers the length of the text.
    EXPECT_EQ(back.DecodeBase64(c.text), (int)c.bytes.size());
    EXPECT_EQ(Bytes(back), c.bytes);
  }
  const struct {
    const char* text;
    int result;
    const char* bytes;
  } decodes[] = {
      {"Zm9v\r\nYmFy", 6, "foobar"}, {" Zm9v\tYmE ", 5, "fooba"}, {"Zm9vYg", 4, "foob"},
      {"Zm9v!", -1, ""},             {"Z", -1, ""},               {"Zg==Zg==", -1, ""},
      {"Zm9v-_", -1, ""},            {"  \r\n", 0, ""},
  };
  for (const auto& c : decodes) {
    Qz_Buffer b("old", 3);
    // Blanks and line ends are skipped and missing padding is accepted. A foreign character, a
    // single leftover character or text after the padding gives -1, and the old bytes are gone
    // even then.
    EXPECT_EQ(b.DecodeBase64(c.text), c.result) << c.text;
    EXPECT_EQ(Bytes(b), c.bytes) << c.text;
  }
  Qz_Buffer b;
  EXPECT_EQ(b.DecodeBase64("Zm9vYmFy", 4), 3);  // a length limits the text
  EXPECT_EQ(Bytes(b), "foo");
  Qz_Buffer self("Zm9vYmFy", 8);
  // Source and target are the same block here, so the text must stay readable until it has been
  // decoded.
  EXPECT_EQ(self.DecodeBase64(self.GetData(), self.GetLength()), 6);  // its own bytes
  EXPECT_EQ(Bytes(self), "foobar");
  std::string all;
  // Every byte value once; 256 is 85 groups of three and one byte more, so the padded end is
  // covered too.
  for (int i = 0; i < 256; ++i) all += (char)i;
  Qz_Buffer big(all.data(), (int)all.size());
  Qz_AString text;
  big.EncodeBase64(text);
  Qz_Buffer again;
  EXPECT_EQ(again.DecodeBase64(text), 256);
  EXPECT_TRUE(again == big);
}

TEST(QzIntList, IndexRulesAndCopies) {
  Qz_IntList a;
  EXPECT_EQ(a.GetItem(0), 0);
  EXPECT_EQ(a.Add(10), 0);
  EXPECT_EQ(a.Add(30), 1);
  EXPECT_EQ(a.Insert(1, 20), 1);
  // An index past the end appends, and the answer is the index really used, 3 here. A negative
  // index is refused with -1.
  EXPECT_EQ(a.Insert(99, 40), 3);
  EXPECT_EQ(a.Insert(-1, 5), -1);
  Qz_IntList b = a;
  EXPECT_EQ(b.SetAt(0, -1), 1);
  // 4 is the count and so already outside the list; SetAt does not make it longer.
  EXPECT_EQ(b.SetAt(4, 1), 0);
  EXPECT_EQ(a.GetItem(0), 10);
  EXPECT_EQ(b.GetItem(0), -1);
  EXPECT_EQ(a.Find(30), 2);
  EXPECT_EQ(a.Find(31), -1);
  // The count is cut to the three items that follow 10. Here 0 means success and -1 an index
  // outside the list, unlike the strings, whose Delete answers the length left.
  EXPECT_EQ(a.Delete(1, 99), 0);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(a.Delete(1), -1);
  EXPECT_EQ(b.Count(), 4);
  EXPECT_EQ(b.GetItem(3), 40);
  EXPECT_EQ(b.GetItem(4), 0);
  b.Clear();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(a.GetItem(0), 10);
}

TEST(QzPtrList, FindAndSlots) {
  int x = 0, y = 0;
  Qz_PtrList list;
  EXPECT_EQ(list.Find(&x), -1);
  list.Add(&x);
  list.Add(nullptr);
  list.Add(&y);
  EXPECT_EQ(list.Find(&y), 2);
  // A null entry is an item like the others and can be searched for.
  EXPECT_EQ(list.Find(nullptr), 1);
  EXPECT_EQ(list.Find(&list), -1);
  // An index past the end gives null too, so the answer alone does not tell an empty slot from a
  // missing one.
  EXPECT_EQ(list.GetItem(3), nullptr);
}

struct Shared {
  Qz_ThreadMutex lock;
  // Guarded by lock. volatile makes each read and write happen, but it does not make the two
  // together one step.
  volatile long counter = 0;
};

unsigned __stdcall Worker(void* p) {
  Shared* s = (Shared*)p;
  for (int i = 0; i < 20000; ++i) {
    s->lock.Lock();
    s->lock.Lock();  // recursive
    // Reading and writing in separate steps leaves room for a lost update whenever two threads get
    // in at once, which the final count then shows.
    long v = s->counter;
    s->counter = v + 1;
    // Gives back only the inner lock; other threads stay out until the second Unlock.
    s->lock.Unlock();
    s->lock.Unlock();
  }
  return 0;
}

TEST(QzThreadMutex, IsRecursiveAndExcludes) {
  Shared s;
  HANDLE threads[4];
  for (HANDLE& h : threads) h = (HANDLE)_beginthreadex(nullptr, 0, Worker, &s, 0, nullptr);
  // The threads use s, which lives on this stack frame, so they are waited for before it ends.
  WaitForMultipleObjects(4, threads, TRUE, 60000);
  for (HANDLE h : threads) CloseHandle(h);
  // Four threads with 20000 rounds each; any lost update makes the count smaller.
  EXPECT_EQ(s.counter, 80000);
}

TEST(QzServices, SystemErrorTexts) {
  const DWORD known[] = {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, 10061 /* connection refused */};
  for (DWORD err : known) {
    Qz_WString text = QzSysErrorStr(err);
    EXPECT_FALSE(text.IsEmpty()) << err;
    EXPECT_NE(Wide(text), L"Unknown error.") << err;
    // The system's own message texts usually end in a line break, which must be cut off here.
    wchar_t last = text.GetAt(text.GetLength() - 1);
    EXPECT_TRUE(last != L'\n' && last != L'\r') << err;
  }
  // A code for which the system has no text gives the fixed fallback.
  EXPECT_EQ(Wide(QzSysErrorStr(0x2FFFFFFF)), L"Unknown error.");
  QzDebugMsg(L"%s %d", L"debug text", 1);  // no other effect
  QzDebugMsg(nullptr);
}

TEST(QzServices, MulDiv) {
  const struct {
    int a, b, c, want;
  } cases[] = {
      {10, 3, 4, 8},  {-10, 3, 4, -8}, {7, 1, 2, 4},       {1, 1, 0, 0},
      {INT_MAX, 2, 2, INT_MAX}, {96, 12, 72, 16}, {INT_MAX, INT_MAX, 1, -1},
  };
  // Halves round away from zero: 10*3/4 is 7.5 and gives 8, and the negative case gives -8.
  // INT_MAX*2/2 needs a product wider than 32 bits. A result that does not fit gives -1, a zero
  // divisor 0.
  for (const auto& c : cases) EXPECT_EQ(Qz_MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
