// Buffers, strings, code pages and comparisons.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <string.h>

#include <functional>
#include <string>

namespace {

// Checks byte buffers, narrow and wide strings, code page conversion, charset lookup and
// comparison, mostly by running tables of inputs against literal results. Bytes and Wide rebuild a
// value from its pointer and length, so that zeros inside it are compared instead of ending it.
// Sharing is watched through GetRefCount: a plain copy raises it to 2, and a write on the copy
// must bring the original back to 1 with its text unchanged.
std::string Bytes(const Qz_AString& s) { return std::string(s.GetString(), (size_t)s.GetLength()); }
std::string Bytes(const Qz_Buffer& b) { return std::string(b.GetData(), (size_t)b.GetLength()); }
std::wstring Wide(const Qz_WString& s) { return std::wstring(s.GetString(), (size_t)s.GetLength()); }

// Every write on a copy leaves the original as it was.
TEST(QzWString, EveryWriteOnACopyStaysInTheCopy) {
  const struct {
    const char* what;
    // Append self, Set from own text and Format take their source from the very string they write,
    // so the source must stay readable while the new value is built.
    std::function<void(Qz_WString&)> write;
  } cases[] = {
      {"Append", [](Qz_WString& s) { s.Append(L"!"); }},
      {"Append self", [](Qz_WString& s) { s.Append(s); }},
      {"SetAt", [](Qz_WString& s) { s.SetAt(0, L'X'); }},
      {"Replace", [](Qz_WString& s) { s.Replace(L'a', L'b'); }},
      {"Trim", [](Qz_WString& s) { s.Trim(); }},
      {"TrimUnquote", [](Qz_WString& s) { s.TrimUnquote(1); }},
      {"GetBuffer", [](Qz_WString& s) { s.GetBuffer(4)[1] = L'Z'; s.ReleaseBuffer(); }},
      {"Set", [](Qz_WString& s) { s.Set(L"other"); }},
      {"Set from own text", [](Qz_WString& s) { s.Set(s.GetString() + 2); }},
      {"Format", [](Qz_WString& s) { s.Format(L"%s-%d", s.GetString(), 5); }},
      {"Empty", [](Qz_WString& s) { s.Empty(); }},
  };
  for (const auto& c : cases) {
    // The text gives each write something to do: spaces for Trim, quotes for TrimUnquote, an "a"
    // for Replace.
    Qz_WString original(L" 'abca' ");
    Qz_WString copy = original;
    EXPECT_EQ(original.GetRefCount(), 2) << c.what;
    c.write(copy);
    EXPECT_EQ(Wide(original), L" 'abca' ") << c.what;
    // A count of 1 shows that the copy also let go of the shared block, besides leaving its text
    // alone.
    EXPECT_EQ(original.GetRefCount(), 1) << c.what;
  }
}

TEST(QzBuffer, CopiesShareUntilWritten) {
  Qz_Buffer a("abc", 3);
  Qz_Buffer b = a;
  EXPECT_EQ(a.GetRefCount(), 2);
  b.Append("de", 2);
  EXPECT_EQ(Bytes(a), "abc");
  EXPECT_EQ(Bytes(b), "abcde");
  Qz_Buffer c = a;
  // Growing a shared value first separates it from a, keeps the three bytes and fills the new ones
  // with zeros.
  char* p = c.SetSize(5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 5), std::string("abc\0\0", 5));
  EXPECT_EQ(Bytes(a), "abc");
  // Shrinking cuts at the new length: byte 2 held "c" and must now be the terminator.
  EXPECT_EQ(c.SetSize(2), c.GetData());
  EXPECT_EQ(Bytes(c), "ab");
  EXPECT_EQ(c.GetData()[2], 0);  // always terminated
  Qz_Buffer d = a;
  // The result is the number of references left. Only a still holds the block, and d itself
  // becomes empty.
  EXPECT_EQ(d.Release(), 1);
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(Qz_Buffer().SetSize(0), nullptr);
  Qz_Buffer e("xyz", 3);
  // A null source empties the value, whatever length is given with it.
  e.Set(nullptr, 3);
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_STREQ((const char*)e, "");
}

// A value set from bytes holds exactly those bytes and is terminated, at
// every length around the ones copied in blocks, also when the bytes are a
// piece of the value itself.
TEST(QzBuffer, SetHoldsEveryLengthAlsoFromItsOwnBytes) {
  std::string pattern;
  // The step of 7 repeats only after 53 bytes, so text shifted by 1 or 3 never looks right by
  // chance. The bytes run from "A" to "u", with no zero to end the text early.
  for (int i = 0; i < 600; ++i) pattern += (char)('A' + (i * 7) % 53);
  const int kLengths[] = {1, 2, 15, 16, 17, 31, 33, 255, 256, 257, 511};
  const int kOffsets[] = {0, 1, 3};
  for (int n : kLengths) {
    for (int off : kOffsets) {
      const std::string want = pattern.substr((size_t)off, (size_t)n);
      Qz_Buffer from;
      from.Set(pattern.data() + off, n);
      EXPECT_EQ(Bytes(from), want) << n << "+" << off;
      EXPECT_EQ(from.GetData()[n], 0) << n << "+" << off;
      Qz_Buffer self(pattern.data(), (int)pattern.size());
      // Source and target lie in one block here. With offset 1 or 3 they overlap, and a copy in
      // the wrong order would overwrite bytes not yet read.
      self.Set(self.GetData() + off, n);
      EXPECT_EQ(Bytes(self), want) << n << "+" << off;
      Qz_AString text(pattern.c_str());
      text.Set(text.GetString() + off, n);
      EXPECT_EQ(Bytes(text), want) << n << "+" << off;
      Qz_WString wide(std::wstring(pattern.begin(), pattern.end()).c_str());
      wide.Set(wide.GetString() + off, n);
      EXPECT_EQ(Wide(wide), std::wstring(want.begin(), want.end())) << n << "+" << off;
    }
  }
}

TEST(QzBuffer, ComparesBytesThenLength) {
  const struct {
    const char* a;
    int an;
    const char* b;
    int bn;
    int sign;
  } cases[] = {{"ab", 2, "abc", 3, -1}, {"abc", 3, "abc", 3, 0}, {"\x80", 1, "a", 1, 1},
               {"", 0, "a", 1, -1}, {"a\0b", 3, "a\0c", 3, -1}};
  for (const auto& c : cases) {
    int r = Qz_Buffer::Compare(Qz_Buffer(c.a, c.an), Qz_Buffer(c.b, c.bn));
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1. The row with 0x80
    // needs unsigned bytes, and the last row a compare that goes on past a zero.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
}

TEST(QzWString, MidLeftRightAndFind) {
  Qz_WString s(L"abcdef");
  // A start below zero moves to 0 without shortening the count: Mid(-3, 2) gives "ab", not an
  // empty string. A count past the end is cut, and a negative one gives nothing.
  const struct {
    Qz_WString got;
    const wchar_t* want;
  } cases[] = {
      {s.Mid(2, 100), L"cdef"}, {s.Mid(-3, 2), L"ab"}, {s.Mid(6, 1), L""}, {s.Mid(1, -1), L""},
      {s.Left(-1), L""},        {s.Left(3), L"abc"},   {s.Right(2), L"ef"}, {Qz_WString(L"abc").Right(10), L"abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(Wide(c.got), c.want);
  Qz_WString whole = s.Mid(0, 99);
  // The two are s and whole, so none of the partial results in the table holds on to the block of
  // s.
  EXPECT_EQ(s.GetRefCount(), 2);  // a result equal to the whole string shares
  EXPECT_EQ(s.Find(L'c'), 2);
  EXPECT_EQ(s.Find(L'c', 3), -1);
  EXPECT_EQ(s.Find(L"de"), 3);
  // An empty pattern is found wherever the search starts, up to the length of 6; a start of 7 lies
  // outside and fails.
  EXPECT_EQ(s.Find(L"", 4), 4);
  EXPECT_EQ(s.Find(L"", 7), -1);
  EXPECT_EQ(s.Find(L'a', 10), -1);
  EXPECT_EQ(Qz_WString(L"a/b/c").ReverseFind(L'/'), 3);
  EXPECT_EQ(s.GetAt(9), 0);
}

TEST(QzWString, TrimReplaceAndSetAt) {
  Qz_WString s(L"\t\r\n  a b \n");
  EXPECT_EQ(Wide(s.Trim()), L"a b");
  Qz_WString r(L"a.b.c");
  EXPECT_EQ(r.Replace(L'.', L'/'), 2);
  EXPECT_EQ(Wide(r), L"a/b/c");
  // Replacing a character by itself counts as no replacement, though two slashes are present.
  EXPECT_EQ(r.Replace(L'/', L'/'), 0);
  EXPECT_EQ(Qz_WString().Replace(L'a', L'b'), 0);
  // Positions outside the text are ignored; SetAt neither grows the string nor fails loudly.
  r.SetAt(10, L'x');
  r.SetAt(-1, L'x');
  EXPECT_EQ(Wide(r), L"a/b/c");
}

TEST(QzWString, TrimUnquote) {
  // Text after the closing mark is dropped, and a missing one keeps everything to the end.
  // Brackets nest, so "(a (b) c) d" ends at the second ")", and a "]" in quotes does not count.
  const struct {
    const wchar_t* text;
    // This only decides whether sequences such as \t are translated. An escaped closing mark is
    // passed over even with 0, as {a\}b} shows.
    int escapes;
    const wchar_t* want;
  } cases[] = {
      {L"  'a\\tb'  ", 1, L"a\tb"},
      {L"  'a\\tb'  ", 0, L"a\\tb"},
      {L"\"say \\\"hi\\\"\" rest", 1, L"say \"hi\""},
      {L"'open to the end", 0, L"open to the end"},
      {L"(a (b) c) d", 0, L"a (b) c"},
      {L"[x \"]\" y] z", 0, L"x \"]\" y"},
      {L"{a\\}b}", 0, L"a\\}b"},
      {L"(no match", 0, L"no match"},
      {L"  plain  ", 1, L"plain"},
      {L"''", 0, L""},
  };
  for (const auto& c : cases) {
    Qz_WString s(c.text);
    EXPECT_EQ(Wide(s.TrimUnquote(c.escapes)), c.want) << c.text;
  }
}

TEST(QzWString, DecodesXmlEntities) {
  // Decoding runs once, so "&amp;amp;" ends as "&amp;". Characters above 0xFFFF become two units:
  // 0x1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00. A
  // hexadecimal 0xF0001 loses 0xF0000 and becomes 0x0001, while the same number in decimal,
  // 983041, stays a pair.
  const struct {
    const wchar_t* text;
    const wchar_t* want;
  } cases[] = {
      {L"&lt;b&gt;", L"<b>"},
      {L"&#65;&#x42;", L"AB"},
      {L"A&B", L"A&B"},
      {L"&#9 ;", L"\t"},
      {L"&quot;&apos;&amp;amp;", L"\"'&amp;"},
      {L"&#x41", L"&#x41"},      // no semicolon after it
      {L"&#x4G1;z", L"\x04z"},   // hex digits end at G, the rest to ";" goes
      {L"&#6x5;", L"\x06"},      // decimal: the value so far
      {L"&#;&#x;", L"&#;&#x;"},  // no digits: stays
      {L"&#x1F600;", L"\xD83D\xDE00"},
      {L"&LT;", L"&LT;"},
      {L"&#xD800;&#56320;&#0;", L"\xFFFD\xFFFD\xFFFD"},  // surrogates and zero are no characters
      // Hexadecimal references into U+F0000..U+FFFFF carry what XML cannot;
      // a decimal one is the private-use character itself.
      {L"&#xF0001;&#xFD800;&#xFFFFF;", L"\x0001\xD800\xFFFF"},
      {L"&#983041;", L"\xDB80\xDC01"},
      // Runs between references longer than a block of units, and
      // references cut by the end of the text.
      {L"0123456789&lt;0123456789abcdef&gt;tail", L"0123456789<0123456789abcdef>tail"},
      {L"&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;x", L"&&&&&&&&&x"},
      {L"ab&", L"ab&"},
      {L"&g", L"&g"},
      {L"x&apos", L"x&apos"},
      {L"0123456789abcdef&qu", L"0123456789abcdef&qu"},
  };
  for (const auto& c : cases) EXPECT_EQ(Wide(Qz_WString(c.text).DecodeXml()), c.want) << c.text;
  // This case stands outside the table because its result holds a zero unit, which would end a
  // plain literal after "a".
  EXPECT_EQ(Wide(Qz_WString(L"a&#xF0000;b").DecodeXml()), std::wstring(L"a\0b", 3));
  // Many references without a ";" after them stay, read in one pass.
  std::wstring refs;
  // These are 400000 units without a single ";". Searching to the end from each reference would
  // take about 40 billion steps, so the failed search must not be repeated.
  for (int i = 0; i < 200000; ++i) refs += L"&#";
  EXPECT_EQ(Wide(Qz_WString(refs.c_str()).DecodeXml()), refs);
  // A length beyond what a string can hold gives an empty string and reads
  // nothing of the text.
  Qz_WString big(L"before");
  // The length is far more than the literal holds, so it has to be refused before the first unit
  // is read.
  big.SetXmlText(L"abc", QZ_BLOCK_MAX / 2 + 1);
  EXPECT_TRUE(big.IsEmpty());
  Qz_WString plain;
  plain.SetXmlText(L"no entities &lt here");
  EXPECT_EQ(Wide(plain), L"no entities &lt here");
}

TEST(QzAString, ReplaceAndBuffers) {
  const struct {
    const char* text;
    const char* pattern;
    const char* with;
    int count;
    const char* want;
  } cases[] = {
      {"abab", "ab", "xyz", 2, "xyzxyz"},
      {"C:\\Program Files\\App\\x.ini", "C:\\Program Files\\App", "D:\\Inst", 1, "D:\\Inst\\x.ini"},
      {"aaa", "aa", "b", 1, "ba"},
      {"abc", "z", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},
      {"abc", "b", "", 1, "ac"},
  };
  for (const auto& c : cases) {
    Qz_AString s(c.text);
    // The second holder forces Replace to work on its own block, and keep must still show the old
    // text afterwards.
    Qz_AString keep = s;
    // The search goes on behind each match, so "aaa" holds "aa" only once, and an empty pattern
    // matches nowhere.
    EXPECT_EQ(s.Replace(c.pattern, c.with), c.count) << c.text;
    EXPECT_EQ(Bytes(s), c.want) << c.text;
    EXPECT_EQ(Bytes(keep), c.text);
  }
  Qz_AString b("abc");
  char* p = b.GetBuffer(8);
  // Nine bytes are compared to include the terminator: the old text stays in front and the rest of
  // the room is zero.
  EXPECT_EQ(std::string(p, 9), std::string("abc\0\0\0\0\0\0", 9));
  strcpy(p, "hello");
  // Writing through the pointer does not change the length. Without an argument ReleaseBuffer
  // finds it from the terminator, here 5.
  b.ReleaseBuffer();
  EXPECT_EQ(Bytes(b), "hello");
  b.ReleaseBuffer(50);  // beyond the length: ignored
  EXPECT_EQ(b.GetLength(), 5);
  b.ReleaseBuffer(2);
  EXPECT_EQ(Bytes(b), "he");
  EXPECT_EQ(b.GetAt(1), 'e');
  EXPECT_EQ(b.GetAt(2), 0);
  b.Append('!');
  b.Append(nullptr);
  EXPECT_EQ(Bytes(b), "he!");
}

TEST(QzCodePage, ConvertsThroughTheSystemAndByteSwaps) {
  const struct {
    UINT cp;
    // The bytes carry their own length because the UTF-16 rows contain zeros. 0xD55C is stored as
    // 5C D5 under 1200 and as D5 5C under 1201.
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {949, "\xC7\xD1\xB1\xDB", L"\xD55C\xAE00"},
      {65001, "\xED\x95\x9C A", L"\xD55C A"},
      {1200, std::string("A\0\x5C\xD5", 4), L"A\xD55C"},
      {1201, std::string("\0A\xD5\x5C", 4), L"A\xD55C"},
      {1252, "caf\xE9", L"caf\xE9"},
  };
  for (const auto& c : cases) {
    Qz_WString w(c.bytes.data(), (int)c.bytes.size(), c.cp);
    EXPECT_EQ(Wide(w), c.text) << c.cp;
    // Each row must hold in both directions, through the constructors here and through ToAString
    // and ToWString below.
    Qz_AString a(c.text.c_str(), (int)c.text.size(), c.cp);
    EXPECT_EQ(Bytes(a), c.bytes) << c.cp;
    Qz_AString viaW;
    EXPECT_EQ(w.ToAString(viaW, c.cp), (int)c.bytes.size());
    EXPECT_EQ(Wide(viaW.ToWString(c.cp)), c.text) << c.cp;
  }
  // 65000 is of the UTF-8 family and is read as UTF-8.
  EXPECT_EQ(Wide(Qz_WString("\xED\x95\x9C", 3, 65000)), L"\xD55C");
  // A code page the system does not know falls back to the ANSI code page.
  EXPECT_EQ(Wide(Qz_WString("abc", 3, 12345)), L"abc");
  // The largest possible number must take the same fallback as an unknown code page.
  EXPECT_EQ(Wide(Qz_WString("abc", 3, (UINT)-1)), L"abc");
  // An odd UTF-16 byte count drops the last byte.
  EXPECT_EQ(Wide(Qz_WString("A\0B", 3, 1200)), L"A");
  EXPECT_TRUE(Qz_WString(nullptr, 3, 949).IsEmpty());
  EXPECT_TRUE(Qz_AString(L"x", 0, 949).IsEmpty());
}

TEST(QzCodePage, FindsCodePagesByName) {
  // Case and surrounding blanks do not matter, but the whole name must match: "utf-88" is not
  // found. 0 stands for no match, also for null.
  const struct {
    const wchar_t* name;
    UINT cp;
  } cases[] = {
      {L"UTF-8", 65001},        {L"  utf-8\r\n", 65001}, {L"euc-kr", 949},     {L"EUC-KR", 949},
      {L"ks_c_5601-1987", 949}, {L"chiness", 936},       {L"iso-5022-kr", 50225}, {L"ansi_x3.4-1986", 1252},
      {L"x0212", 932},          {L"utf-16", 1200},       {L"unicode", 1200},   {L"iso-8859-8-i", 38598},
      {L"windows-31j", 932},    {L"euc_jp", 932},        {L"eucjp", 51932},    {L"no-such-charset", 0},
      {L"", 0},                 {nullptr, 0},            {L"utf-88", 0},       {L"chinese", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qz_findcodepageW(c.name), c.cp) << (c.name ? c.name : L"(null)");
    // The null row is tested in the wide form only, as the narrow name is made from the wide one.
    if (c.name) {
      Qz_AString narrow(c.name, -1, 1252);
      EXPECT_EQ(qz_findcodepageA(narrow), c.cp);
    }
  }
}

TEST(QzCodePage, NamesAndFamilies) {
  // The family gathers related pages under one number, such as 50220 under 932 and 28596 under
  // 1256. An unknown page such as 99 gets the name "ASCII" and the family 1252.
  const struct {
    UINT cp;
    const wchar_t* name;
    UINT family;
  } cases[] = {
      {949, L"euc-kr", 949},      {51949, L"ASCII", 949},  {932, L"shift-jis", 932},
      {50220, L"iso-2022-jp", 932}, {1252, L"iso-8859-1", 1252}, {1201, L"ASCII", 65001},
      {65000, L"ASCII", 65001},   {1200, L"utf-16", 65001}, {28596, L"iso-8859-6", 1256},
      {720, L"dos-720", 1256},    {20866, L"koi8-r", 1251}, {38598, L"iso-8859-8-i", 1255},
      {99, L"ASCII", 1252},       {437, L"ASCII", 1252},   {65001, L"utf-8", 65001},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(qz_findcharset(c.cp), c.name) << c.cp;
    EXPECT_EQ(qz_activecodepage(c.cp), c.family) << c.cp;
  }
  UINT acp = GetACP();
  // Page 0 stands for the ANSI code page, which differs between machines, so the expected values
  // come from the system.
  EXPECT_EQ(QzGetLocaleCP(), acp);
  EXPECT_STREQ(qz_findcharset(0), qz_findcharset(acp));
  EXPECT_EQ(qz_activecodepage(0), qz_activecodepage(acp));
}

TEST(QzCompare, OrdinalAndCaseless) {
  // The two orders can disagree: "a" (0x61) comes after "B" (0x42) by value but before it once
  // case is ignored. Null counts as an empty string.
  const struct {
    const char* a;
    const char* b;
    int ordinal;
    int caseless;
  } cases[] = {
      {nullptr, "", 0, 0}, {nullptr, "a", -1, -1}, {"a", "B", 1, -1}, {"abc", "ABC", 1, 0},
      {"\xE9", "a", 1, 1}, {"ab", "abc", -1, -1},  {"Zeta", "zeta", -1, 0},
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    Qz_WString wa(c.a, -1, 1252), wb(c.b, -1, 1252);
    // A null would have become an empty string in the conversion, so the null is put back to reach
    // the wide functions.
    const wchar_t* pa = c.a ? wa.GetString() : nullptr;
    const wchar_t* pb = c.b ? wb.GetString() : nullptr;
    EXPECT_EQ(sign(qz_strcmpA(c.a, c.b)), c.ordinal) << c.a << "/" << c.b;
    EXPECT_EQ(sign(qz_strcmpW(pa, pb)), c.ordinal) << c.a << "/" << c.b;
    EXPECT_EQ(sign(qz_stricmpA(c.a, c.b)), c.caseless) << c.a << "/" << c.b;
    EXPECT_EQ(sign(qz_stricmp2W(pa, pb)), c.caseless) << c.a << "/" << c.b;
  }
  EXPECT_EQ(qz_stricmp2W(L"\x00C4RGER", L"\x00E4rger"), 0);  // beyond ASCII too
  // Five characters are compared, so the differing "W" and "T" behind them are not reached. A
  // length of -1 compares to the end.
  EXPECT_EQ(qz_strnicmpW(L"HelloWorld", L"helloThere", 5), 0);
  EXPECT_LT(qz_strnicmpW(nullptr, L"a", -1), 0);
  EXPECT_EQ(qz_strnicmpW(nullptr, L"", -1), 0);
  // Only inequality is checked, as the collation order depends on the locale.
  EXPECT_NE(qz_strcollW(L"a", L"b"), 0);
}

}  // namespace

// A string decoded from its own text keeps the units before its first
// reference, short and long runs alike.
TEST(QzWString, XmlTextFromItsOwnTextKeepsWhatPrecedesTheFirstReference) {
  const wchar_t* cases[][2] = {
      {L"a&lt;b", L"a<b"},
      {L"0123456789abcdefghij&amp;&#x41;z", L"0123456789abcdefghij&Az"},
      {L"&gt;start", L">start"},
  };
  for (const auto& c : cases) {
    Qz_WString s(c[0]);
    // The source is the string's own text, and the result is shorter: "a&lt;b" goes from 6 units
    // to 3. Units must not be lost or overwritten before they are read.
    s.SetXmlText(s.GetString(), s.GetLength());
    EXPECT_EQ(Wide(s), c[1]) << c[0];
  }
}
