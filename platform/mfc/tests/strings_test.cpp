// CString and CStringA: crossing modules, copy-on-write, the formatter and
// the edits the program relies on.
#include <functional>
#include "test_dlls.h"
#include "test_ids.h"

namespace {

// Takes strings through DLLs that change, create and free their buffers, then checks
// copy-on-write, formatting, editing, comparison, raw buffers and code page conversion. The
// cross-module test runs once for each test DLL and picks its expected values by the kind of DLL.
// Several other tests are tables that pair a lambda with the expected text and give each row a
// fresh string, so a new case is one more row.
class StringsAcrossModules : public ::testing::TestWithParam<TestDll> {};

TEST_P(StringsAcrossModules, EitherSideGrowsReplacesAndFrees) {
  LoadedDll dll(GetParam());
  ASSERT_NE(dll.module(), nullptr) << GetParam().label;
  auto grow = dll.Get<GrowStringsFn>("GrowStrings");
  auto make = dll.Get<MakeStringsFn>("MakeStrings");
  ASSERT_TRUE(grow && make);

  CString text = L"a value";
  CString keep = text;  // shares the buffer with text until the DLL writes
  CStringArray list;
  list.Add(L"first");
  list.Add(L"second");
  list.Add(L"third");
  grow(text, &list);

  // The first write in the DLL must give text a buffer of its own and leave the shared one to
  // keep.
  EXPECT_EQ(keep, L"a value");
  bool ext = IsExtensionDll(GetParam());
  EXPECT_EQ(text, ext ? L"A VALUE GROWN BY THE EXTENSION" : L"regulAAAAr: AAAA vAAAAlue");
  // Three entries less the removed one plus 50 new ones make 52. The extension appends, so its
  // long string stays at 0 and "third" at 1; the regular DLL inserts at the front, which moves
  // them to 50 and 51.
  ASSERT_EQ(list.GetSize(), 52);
  EXPECT_EQ(list[ext ? 0 : 50], CString(ext ? L'x' : L'r', ext ? 300 : 500));
  EXPECT_EQ(list[ext ? 1 : 51], L"third");
  EXPECT_EQ(list[ext ? 51 : 0], ext ? CString(L"ext entry ") + CString(L'#', 49)
                                    : CString(L"regular entry ") + CString(L'*', 49));
  // The program edits and frees what the DLL made.
  for (INT_PTR i = 0; i < list.GetSize(); ++i) list[i] += L" and the program";
  list.RemoveAt(0, 10);
  text.Empty();
  list.RemoveAll();

  CStringArray made;
  make(&made, 200);
  ASSERT_EQ(made.GetSize(), 200);
  // The index of the first blank is also the length of the word before it: 3 for "ext 7 eeeeeee".
  EXPECT_EQ(made[7].Left(made[7].Find(L' ')), CString(IsExtensionDll(GetParam()) ? L"ext" : L"regular"));
  CStringArray copy;
  copy.Copy(made);
  // Emptying the source array must not take the strings away from the copy, which goes on to
  // change each of them.
  made.RemoveAll();
  for (INT_PTR i = 0; i < copy.GetSize(); ++i) copy[i].MakeUpper();
  // The number starts right after the first blank. For the extension the text begins "EXT 199 ",
  // so the blank is at 3 and the number at 4.
  EXPECT_EQ(copy[199].Find(L"199"), copy[199].Find(L' ') + 1);
}

INSTANTIATE_TEST_SUITE_P(TestDlls, StringsAcrossModules, ::testing::Values(kExtensionDll, kRegularDll));

TEST(CStringCopyOnWrite, ACopyKeepsItsTextWhateverTheOriginalDoes) {
  // Each row has to change the text "original" in some way, because the loop also checks that the
  // original differs afterwards. Trimming "or", for example, leaves "iginal".
  const std::function<void(CString&)> writes[] = {
      [](CString& s) { s += L"!"; },
      [](CString& s) { s.SetAt(0, L'X'); },
      [](CString& s) { s.MakeUpper(); },
      [](CString& s) { s.Replace(L"o", L"0"); },
      [](CString& s) { s.Delete(0, 2); },
      [](CString& s) { s.Insert(3, L"[in]"); },
      [](CString& s) { s.Trim(L"or"); },
      [](CString& s) { wcscpy(s.GetBuffer(40), L"through the buffer"); s.ReleaseBuffer(); },
      [](CString& s) { s.Format(L"%s%s", s.GetString(), s.GetString()); },
      [](CString& s) { s.Empty(); },
  };
  int row = 0;
  for (const auto& write : writes) {
    CString original = L"original";
    CString copy = original;
    // Equal addresses prove that the two strings share one buffer. Without this check a copy made
    // eagerly would pass the test too.
    EXPECT_EQ(copy.GetString(), original.GetString()) << "row " << row << ": a copy shares the buffer";
    write(original);
    EXPECT_EQ(copy, L"original") << "row " << row;
    EXPECT_NE(original, L"original") << "row " << row;
    ++row;
  }
  CString empty1, empty2;
  EXPECT_EQ(empty1.GetString(), empty2.GetString()) << "the empty string is one shared buffer";
  EXPECT_EQ(empty1.GetString()[0], L'\0');
}

TEST(CStringFormat, MicrosoftConversions) {
  CString wide = L"wide";
  CStringA narrow = "narrow";
  // In a wide format %s takes wide text and %S narrow text, while the prefixes h and l fix the
  // width whatever the format is. The I64 prefix is the Microsoft spelling of ll.
  struct Row {
    std::function<void(CString&)> format;
    const wchar_t* expected;
  } rows[] = {
      {[](CString& s) { s.Format(L"[%s]", L"wide"); }, L"[wide]"},
      {[&](CString& s) { s.Format(L"[%s]", wide); }, L"[wide]"},
      {[](CString& s) { s.Format(L"[%S]", "narrow"); }, L"[narrow]"},
      {[&](CString& s) { s.Format(L"[%hs]", narrow); }, L"[narrow]"},
      {[](CString& s) { s.Format(L"[%ls]", L"long"); }, L"[long]"},
      {[](CString& s) { s.Format(L"%d|%ld|%u", -42, -7L, 4000000000u); }, L"-42|-7|4000000000"},
      {[](CString& s) { s.Format(L"%I64d|%lld", -9000000000LL, (long long)9000000000LL); }, L"-9000000000|9000000000"},
      {[](CString& s) { s.Format(L"%I64u", 18446744073709551615ULL); }, L"18446744073709551615"},
      {[](CString& s) { s.Format(L"[%5d][%-5d][%05d]", 42, 42, 42); }, L"[   42][42   ][00042]"},
      {[](CString& s) { s.Format(L"[%.2s][%6.3f][%x][%08X]", L"abcdef", 3.14159, 255, 0xBEEFu); }, L"[ab][ 3.142][ff][0000BEEF]"},
      {[](CString& s) { s.Format(L"[%*d]", 4, 7); }, L"[   7]"},
      {[](CString& s) { s.Format(L"%c%c|%%", L'o', L'k'); }, L"ok|%"},
      {[](CString& s) { s.Format(IDS_FORMAT, L"list", 3); }, L"list has 3 items"},
      {[](CString& s) { s = L"a"; s.AppendFormat(L"%d%s", 1, L"b"); }, L"a1b"},
      {[](CString& s) { s.FormatMessage(L"%1 and %2 (%1)", L"one", L"two"); }, L"one and two (one)"},
      {[](CString& s) { s.FormatMessage(L"%1!d! items", 12); }, L"12 items"},
  };
  int row = 0;
  for (const Row& r : rows) {
    CString s;
    r.format(s);
    EXPECT_EQ(s, r.expected) << "row " << row++;
  }
  CString p1, p2;
  void* pointer = reinterpret_cast<void*>(static_cast<UINT_PTR>(0x123456789ABCULL));
  // The pointer is printed as 16 upper-case digits with no 0x in front, so the 12 digits of this
  // value get four zeros before them.
  p1.Format(L"%p", pointer);
  EXPECT_EQ(p1, L"0000123456789ABC");
  HWND hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(-2));
  // A handle has 64 bits here and %d takes an int, so the value is narrowed first; -2 survives
  // that unchanged.
  p2.Format(L"%d", (int)(INT_PTR)hwnd);
  EXPECT_EQ(p2, L"-2");

  CStringA a;
  // In a narrow format the meanings swap: %s is the byte string and %S the wide one, while %ls
  // stays wide.
  a.Format("[%s][%S][%ls][%d]", "bytes", L"wide", L"wide2", 5);
  EXPECT_STREQ(a, "[bytes][wide][wide2][5]");
}

TEST(CStringFormat, InsertsFromTheStringTable) {
  CString out;
  AfxFormatString2(out, IDS_INSERTS, L"srv1", L"second");
  EXPECT_EQ(out, L"[WQB320-0500] The server name exists already. [srv1] (second, 100%)");
  // Only %1 is supplied, so the %2 in the text stays as it stands.
  AfxFormatString1(out, IDS_INSERTS, L"srv2");
  EXPECT_EQ(out, L"[WQB320-0500] The server name exists already. [srv2] (%2, 100%)");
  CString part;
  // Fields are split at \n and counted from 0: title, doc, an empty one, filter. The empty field
  // is found and gives empty text, while an index past the last field returns FALSE.
  EXPECT_TRUE(AfxExtractSubString(part, L"title\ndoc\n\nfilter", 1));
  EXPECT_EQ(part, L"doc");
  EXPECT_TRUE(AfxExtractSubString(part, L"title\ndoc\n\nfilter", 2));
  EXPECT_EQ(part, L"");
  EXPECT_FALSE(AfxExtractSubString(part, L"title\ndoc", 4));
}

TEST(CStringEdits, Table) {
  // Positions and counts out of range are clamped, not refused: Mid(-3, 2) starts at 0 and gives
  // "ab", Insert at 99 appends, and Delete(4, 10) stops at the end of the text.
  struct Row {
    const wchar_t* input;
    // Takes the string by reference and returns what is to be compared, so a row can join a count
    // with the changed text: two replacements in "a-b-c" give "2a--b--c".
    std::function<CString(CString&)> edit;
    const wchar_t* expected;
  } rows[] = {
      {L"abcdef", [](CString& s) { return s.Mid(2, 3); }, L"cde"},
      {L"abcdef", [](CString& s) { return s.Mid(-3, 2); }, L"ab"},
      {L"abcdef", [](CString& s) { return s.Mid(4, 100); }, L"ef"},
      {L"abcdef", [](CString& s) { return s.Mid(10); }, L""},
      {L"abcdef", [](CString& s) { return s.Left(-1); }, L""},
      {L"abcdef", [](CString& s) { return s.Left(100); }, L"abcdef"},
      {L"abcdef", [](CString& s) { return s.Right(2); }, L"ef"},
      {L"abcdef", [](CString& s) { return s.Right(-5); }, L""},
      {L"a-b-c", [](CString& s) { CString r; r.Format(L"%d", s.Replace(L"-", L"--")); return r + s; }, L"2a--b--c"},
      {L"a-b-c", [](CString& s) { CString r; r.Format(L"%d", s.Remove(L'-')); return r + s; }, L"2abc"},
      {L"abc", [](CString& s) { s.Insert(-4, L'X'); s.Insert(99, L"YZ"); return s; }, L"XabcYZ"},
      {L"abcdef", [](CString& s) { s.Delete(4, 10); return s; }, L"abcd"},
      {L"  \t text \r\n", [](CString& s) { return s.Trim(); }, L"text"},
      {L"xxtextyx", [](CString& s) { return s.Trim(L"xy"); }, L"text"},
      {L"Hello Wörld", [](CString& s) { return s.MakeUpper(); }, L"HELLO WÖRLD"},
      {L"Hello Wörld", [](CString& s) { return s.MakeLower(); }, L"hello wörld"},
      {L"abc", [](CString& s) { return s.MakeReverse(); }, L"cba"},
      {L"123abc", [](CString& s) { return s.SpanIncluding(L"0123456789"); }, L"123"},
      {L"abc;def", [](CString& s) { return s.SpanExcluding(L";,"); }, L"abc"},
      {L"a\\b\\c.txt", [](CString& s) { CString r; r.Format(L"%d %d %d %d", s.ReverseFind(L'\\'), s.Find(L'\\'), s.Find(L"b\\"), s.FindOneOf(L".c")); return r; }, L"3 1 2 4"},
      {L"abc", [](CString& s) { CString r; r.Format(L"%d %d %d", s.Find(L'c', 5), s.Find(L"", 1), s.Find(L'z')); return r; }, L"-1 1 -1"},
  };
  int row = 0;
  for (const Row& r : rows) {
    // Built anew for each row, since many of the edits change the string in place.
    CString s = r.input;
    EXPECT_EQ(r.edit(s), r.expected) << "row " << row++;
  }
}

TEST(CStringEdits, TokenizeWalksTheTokens) {
  CString text = L";;alpha;beta;;gamma;";
  int pos = 0;
  CString parts;
  // Runs of separators are skipped, so ";;" yields no empty token. Each call moves pos past the
  // token it returns; pos becomes -1 only on the call after "gamma", which finds nothing more.
  for (CString token = text.Tokenize(L";", pos); pos != -1; token = text.Tokenize(L";", pos)) parts += token + L"|";
  EXPECT_EQ(parts, L"alpha|beta|gamma|");
}

TEST(CStringCompare, OrdinalAndCaseless) {
  CString s = L"Apple";
  EXPECT_EQ(s.Compare(L"Apple"), 0);
  // Ordinal order goes by character code: A is 0x41 and a is 0x61, so the capital sorts first.
  EXPECT_LT(s.Compare(L"apple"), 0);
  EXPECT_EQ(s.CompareNoCase(L"aPPLE"), 0);
  EXPECT_LT(s.CompareNoCase(L"banana"), 0);
  // Apart from case the argument is a prefix of the string, and the longer text compares greater.
  EXPECT_GT(s.CompareNoCase(L"APP"), 0);
  EXPECT_TRUE(s == L"Apple" && L"Apple" == s && s != L"apple" && s < CString(L"B"));
  EXPECT_EQ(CString(L"i").CompareNoCase(L"I"), 0);
}

TEST(CStringBuffers, GetBufferAndReleaseBuffer) {
  CString s = L"abc";
  LPWSTR p = s.GetBuffer(100);
  EXPECT_GE(s.GetAllocLength(), 100);
  wcscpy(p, L"0123456789");
  // The given length wins over the null in the buffer and cuts the ten characters to four. Until
  // this call the string does not know its new length.
  s.ReleaseBuffer(4);
  EXPECT_EQ(s, L"0123");
  // Called for its effect on the length, which is 2 at once; the characters already there are
  // kept.
  p = s.GetBufferSetLength(2);
  EXPECT_EQ(s.GetLength(), 2);
  EXPECT_EQ(s, L"01");
  s.Preallocate(1000);
  EXPECT_EQ(s, L"01");
  s.Append(s);  // its own text
  // The pointer leads into the buffer that may be replaced while the string grows, so the old
  // characters must be copied before that buffer is released. The two appends double "01" to
  // "0101" and then to "01010101".
  s += s.GetString();
  EXPECT_EQ(s, L"01010101");
}

TEST(CStringConversion, AnsiCodePageBothWays) {
  CStringA bytes("caf\xE9");  // code page 1252
  CString wide(bytes);
  EXPECT_EQ(wide, L"caf\u00E9");
  CStringA back(wide);
  EXPECT_STREQ(back, "caf\xE9");
  CString fromBytes = "plain";
  EXPECT_EQ(fromBytes, L"plain");
  // The caller owns the BSTR and has to free it. Its length counts characters, so "café" gives 4.
  BSTR b = wide.AllocSysString();
  EXPECT_EQ(SysStringLen(b), 4u);
  SysFreeString(b);
  // The macro puts a number where a pointer belongs. The constructor has to recognise it as an id
  // and load that string, not read from it as an address.
  CString fromId(MAKEINTRESOURCEW(IDS_FORMAT));
  EXPECT_EQ(fromId, L"%s has %d items");
}

}  // namespace

namespace {
TEST(CStringConversion, BetweenTheTwoSizes) {
  CStringA narrow = "bytes";
  CString wide = narrow;
  CStringA back = wide;
  EXPECT_EQ(wide, L"bytes");
  EXPECT_STREQ(back, "bytes");
  // The narrow string is a temporary that is gone after this statement, so the wide one must hold
  // its own converted text by then.
  wide = CStringA("again");
  EXPECT_EQ(wide, L"again");
}
}  // namespace
