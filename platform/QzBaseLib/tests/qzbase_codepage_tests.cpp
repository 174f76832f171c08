// Code pages, locales and a euc-kr / UTF-8 / UTF-16 chain through real
// files and the XML reader. ctest runs this program twice, with the ANSI
// code page 949 and with 1252 (VQ_EXPECT_ACP names the one expected), so
// that results which depend on the locale show up.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <stdlib.h>

#include <string>

namespace {

// Passing the length keeps a null character inside the text, so a comparison sees it instead of
// stopping there.
std::wstring Wide(const Qz_WString& s) { return std::wstring(s.GetString(), (size_t)s.GetLength()); }
std::string Bytes(const Qz_AString& s) { return std::string(s.GetString(), (size_t)s.GetLength()); }
std::string Bytes(const Qz_Buffer& b) { return std::string(b.GetData(), (size_t)b.GetLength()); }

// The blank before ABC also ends the hex escape: A, B and C are hex digits and would otherwise be
// read as part of \xD2B8.
const wchar_t kKorean[] = L"\xD55C\xAD6D\xC5B4 \xD14D\xC2A4\xD2B8 ABC";  // "Korean text ABC"
// The same text in code page 949: six Korean characters of two bytes, two blanks and three
// letters, so 17 bytes for 11 UTF-16 units.
const char kKoreanEucKr[] = "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE ABC";

// Returns 0 when the variable is unset or does not start with a number; the caller then skips its
// check, so the program can also be run by hand.
UINT ExpectedAcp() {
  const char* v = getenv("VQ_EXPECT_ACP");
  return v ? (UINT)atoi(v) : 0;
}

TEST(QzCodePageRun, RunsWithTheExpectedAnsiCodePage) {
  UINT want = ExpectedAcp();
  if (want) {
    EXPECT_EQ(GetACP(), want) << "the Wine locale was not taken from LANG/LC_ALL";
  }
  // Holds under whichever code page is active, so it is checked even when no page was named.
  EXPECT_EQ(QzGetLocaleCP(), GetACP());
}

TEST(QzCodePageRun, ExplicitCodePagesDoNotDependOnTheLocale) {
  // A length of -1 takes the text up to its terminating null.
  Qz_AString euc(kKorean, -1, 949);
  EXPECT_EQ(Bytes(euc), kKoreanEucKr);
  EXPECT_EQ(Wide(euc.ToWString(949)), kKorean);
  Qz_AString utf8(kKorean, -1, 65001);
  EXPECT_EQ(Wide(utf8.ToWString(65001)), kKorean);
  // euc-kr -> UTF-16 -> UTF-8 -> UTF-16 (both byte orders) -> euc-kr
  Qz_WString step1(euc.GetString(), euc.GetLength(), 949);
  // From here each step starts from the result of the one before, so a loss in any conversion
  // reaches the last comparison.
  Qz_AString step2(step1.GetString(), step1.GetLength(), 65001);
  EXPECT_EQ(Bytes(step2), Bytes(utf8));
  Qz_WString step3(step2.GetString(), step2.GetLength(), 65001);
  Qz_AString le(step3.GetString(), step3.GetLength(), 1200), be(step3.GetString(), step3.GetLength(), 1201);
  // The characters all fit one UTF-16 unit, so 11 characters give 22 bytes. A byte order mark in
  // front would make it 24.
  EXPECT_EQ(le.GetLength(), 2 * (int)wcslen(kKorean));
  // The first unit is 0xD55C: page 1200 stores the low byte 5C first, page 1201 the high byte D5.
  EXPECT_EQ(le.GetAt(0), '\x5C');
  EXPECT_EQ(be.GetAt(0), '\xD5');
  Qz_WString fromBe(be.GetString(), be.GetLength(), 1201);
  Qz_AString back(fromBe.GetString(), fromBe.GetLength(), 949);
  EXPECT_EQ(Bytes(back), kKoreanEucKr);
}

TEST(QzCodePageRun, TheDefaultCodePageFollowsTheLocale) {
  // Code page 0 selects the default one, so these results are worked out first and then compared
  // per locale below.
  Qz_AString acp(kKorean, -1, 0);
  Qz_WString wide(kKoreanEucKr, -1, 0);
  // 0xC7 opens a two-byte UTF-8 sequence, but 0xD1 is no continuation byte (80 to BF), which
  // forces the fallback.
  Qz_WString url = Qz_WString(L"%C7%D1").DecodeUrl();  // not UTF-8: read in the ANSI code page
  Qz_WString formatted;
  formatted.Format(L"[%hs]", "\xC7\xD1");
  if (GetACP() == 949) {
    EXPECT_EQ(Bytes(acp), kKoreanEucKr);
    EXPECT_EQ(Wide(wide), kKorean);
    EXPECT_EQ(Wide(url), L"\xD55C");
    EXPECT_EQ(Wide(formatted), L"[\xD55C]");
    EXPECT_EQ(QzGetlfCharSet(), HANGUL_CHARSET);
    EXPECT_STREQ(qz_findcharset(0), L"euc-kr");
    EXPECT_EQ(qz_activecodepage(0), 949u);
    // Double-byte characters compare exactly; the Latin letters after them
    // without case.
    EXPECT_EQ(qz_stricmpA("\xC7\xD1" "A", "\xC7\xD1" "a"), 0);
    // The trail bytes C1 and E1 differ by 0x20, just as 'A' and 'a' do. Folding case byte by byte
    // could make these two different characters equal.
    EXPECT_NE(qz_stricmpA("\xC7\xC1", "\xC7\xE1"), 0);
    // A lead byte against a single-byte letter, and one without its trail.
    EXPECT_GT(qz_stricmpA("\xC7\xD1", "a"), 0);
    // Bytes have to compare as unsigned: as a signed char 0xE9 is -23 and would sort below 'a',
    // which is 97.
    EXPECT_GT(qz_stricmpA("\xE9", "a"), 0);
    // After the equal double-byte character the letters decide without case: a comes before b,
    // although the raw 'a' (0x61) is above 'B' (0x42).
    EXPECT_LT(qz_stricmpA("\xC7\xD1" "a", "\xC7\xD1" "B"), 0);
  } else {
    // Korean cannot be written in 1252: the system puts '?' in its place.
    EXPECT_EQ(Bytes(acp), "??? ??? ABC");
    // In 1252 the two bytes are two characters, U+00C7 and U+00D1, where 949 reads them as one.
    EXPECT_EQ(Wide(url), L"\x00C7\x00D1");
    EXPECT_EQ(Wide(formatted), L"[\x00C7\x00D1]");
    EXPECT_EQ(QzGetlfCharSet(), qz_getcharset(GetACP()));
    // Page 0 has to give the same answer as naming the active page outright.
    EXPECT_EQ(qz_activecodepage(0), qz_activecodepage(GetACP()));
  }
}

TEST(QzCodePageRun, CharsetsAgreeWithTheSystemTranslation) {
  const UINT pages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  for (UINT cp : pages) {
    CHARSETINFO info = {};
    // With TCI_SRCCODEPAGE the first argument is the code page number itself, cast to a pointer
    // type, not an address. A failed call would leave info zeroed and the comparison below without
    // meaning, hence the ASSERT.
    ASSERT_TRUE(TranslateCharsetInfo((DWORD*)(UINT_PTR)cp, &info, TCI_SRCCODEPAGE)) << cp;
    EXPECT_EQ(qz_getcharset(cp), (BYTE)info.ciCharset) << cp;
  }
  // Pages checked against fixed values. 51949 shares the charset of 949, and the fallback is not
  // uniform: 99 gives ANSI_CHARSET, while 866 and the Unicode pages give DEFAULT_CHARSET.
  const struct {
    UINT cp;
    BYTE charset;
  } cases[] = {
      {51949, HANGUL_CHARSET}, {28595, RUSSIAN_CHARSET}, {50220, SHIFTJIS_CHARSET}, {65001, DEFAULT_CHARSET},
      {1200, DEFAULT_CHARSET}, {99, ANSI_CHARSET},       {866, DEFAULT_CHARSET},
  };
  for (const auto& c : cases) EXPECT_EQ(qz_getcharset(c.cp), c.charset) << c.cp;
}

TEST(QzCodePageRun, Locales) {
  // The low ten bits of an LCID hold the language and the bits above them the region. 936 and 950
  // share language 0x04 and differ in the region: 0x0804 against 0x0404.
  const struct {
    UINT cp;
    LCID lcid;
  } cps[] = {{949, 0x0412}, {932, 0x0411}, {936, 0x0804}, {950, 0x0404}, {1252, 0x0409},
             {1251, 0x0419}, {1256, 0x0401}, {874, 0x041E}, {1258, 0x042A}};
  for (const auto& c : cps) EXPECT_EQ(QzCPtoLCID(c.cp), c.lcid) << c.cp;
  // UTF-8 belongs to no single language, so the result is the user's own locale, as it is for page
  // 0.
  EXPECT_EQ(QzCPtoLCID(65001), QzGetLCID());
  EXPECT_EQ(QzCPtoLCID(0), QzGetLCID());
  EXPECT_EQ(QzGetLCID(), GetUserDefaultLCID());
  // Two-letter codes, three-letter codes and full names are accepted, in either case and with
  // blanks around them. Without a region one is chosen: zho gives 0x0804.
  const struct {
    const wchar_t* text;
    LCID lcid;
  } langs[] = {{L"ko", 0x0412}, {L"KOR", 0x0412}, {L" ja ", 0x0411}, {L"zho", 0x0804}, {L"en", 0x0409},
               {L"de", 0x0407}, {L"ar", 0x0401}, {L"he", 0x040D}, {L"vi", 0x042A}, {L"ko-KR", 0x0412},
               {L"en-US", 0x0409}, {L"fr-FR", 0x040C}};
  for (const auto& c : langs) EXPECT_EQ(QzLangToLCID(c.text), c.lcid) << c.text;
  EXPECT_EQ(QzLangToLCID(L"xx"), QzGetLCID());
  // A well-formed name with an unknown region falls back like an unknown code, and so does a null
  // pointer.
  EXPECT_EQ(QzLangToLCID(L"xx-nowhere"), QzGetLCID());
  EXPECT_EQ(QzLangToLCID(nullptr), QzGetLCID());
  EXPECT_EQ(QzChkLCID(0x0407), 1);  // German writes 1,5
  EXPECT_EQ(QzChkLCID(0x0409), 0);
  EXPECT_EQ(QzChkLCID(0x0412), 0);
  // 0x0C01 and 0x0401 have the same language bits (0x01) and different regions; both must count as
  // right to left.
  const LCID rtl[] = {0x0401, 0x040D, 0x0429, 0x0420, 0x045A, 0x0465, 0x0C01};
  for (LCID id : rtl) EXPECT_EQ(qz_isrtllang(id), 1) << id;
  const LCID ltr[] = {0x0409, 0x0412, 0x0411, 0x041E};
  for (LCID id : ltr) EXPECT_EQ(qz_isrtllang(id), 0) << id;
}

// A folder of its own under the temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // GetTempPathW ends its result with a backslash, so none is added after it. The process id
    // keeps runs that overlap in separate folders.
    m_path.Format(L"%sqzbase_cp_%lu_%lu\\", base, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryW(m_path, nullptr);
  }
  // The files go first because RemoveDirectoryW fails on a folder that is not empty. Results are
  // ignored: unused slots and paths recorded twice make DeleteFileW fail harmlessly.
  ~TempFolder() {
    for (const Qz_WString& f : m_files) DeleteFileW(f);
    RemoveDirectoryW(m_path);
  }
  // Creates nothing; it builds the path and records it for the destructor. The record holds the
  // last eight paths, so a test should stay within eight different names.
  Qz_WString File(const wchar_t* name) {
    Qz_WString p = m_path + name;
    m_files[m_count++ % 8] = p;
    return p;
  }

 private:
  Qz_WString m_path;
  Qz_WString m_files[8];
  int m_count = 0;
};

TEST(QzCodePageRun, KoreanDocumentsSurviveFilesAndTheXmlReader) {
  const struct {
    UINT cp;
    const wchar_t* charset;
    const char* bom;
  } cases[] = {
      {949, L"euc-kr", ""}, {65001, L"utf-8", ""}, {65001, L"utf-8", "\xEF\xBB\xBF"}, {1200, L"utf-16", "\xFF\xFE"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    Qz_WString text;
    text.Format(L"<?xml version=\"1.0\" encoding=\"%s\"?>\r\n<root name=\"%s\">%s</root>", c.charset, L"\xD55C\xAD6D",
                kKorean);
    Qz_AString encoded(text.GetString(), text.GetLength(), c.cp);
    // strlen is enough here because none of the marks contains a zero byte: it gives 0, 3 or 2.
    Qz_Buffer bytes(c.bom, (int)strlen(c.bom));
    bytes.Append(encoded.GetString(), encoded.GetLength());
    // Every round reuses this path, so WriteFile must replace the earlier content; leftover bytes
    // would show in the length check below.
    Qz_WString path = folder.File(L"doc.xml");
    ASSERT_GE(Qz_File::WriteFile(path, bytes), 0) << c.charset;
    Qz_Buffer read;
    ASSERT_EQ(Qz_File::ReadFile(path, read), bytes.GetLength()) << c.charset;
    EXPECT_TRUE(read == bytes) << c.charset;
    Qz_XmlDOM dom;
    // The reader gets bytes without a code page and has to find the encoding from the mark or the
    // declaration.
    ASSERT_EQ(dom.LoadXML(read), 1) << c.charset;
    Qz_DOMElement* root = dom.FindTagRecurs(L"root");
    ASSERT_NE(root, nullptr) << c.charset;
    EXPECT_EQ(Wide(root->GetText()), kKorean) << c.charset;
    EXPECT_EQ(Wide(root->GetAttrStr(L"name")), L"\xD55C\xAD6D") << c.charset;
    // Saved again in euc-kr and read back: the same texts.
    Qz_Buffer saved;
    // The page passed here decides the output, whatever encoding the document was loaded from.
    ASSERT_GT(dom.SaveXML(saved, 0, 949), 0) << c.charset;
    // Finding the raw 949 bytes shows that the text was not written as UTF-8 or as character
    // references.
    EXPECT_NE(Bytes(saved).find(kKoreanEucKr), std::string::npos) << c.charset;
    Qz_XmlDOM again;
    ASSERT_EQ(again.LoadXML(saved), 1);
    ASSERT_NE(again.FindTagRecurs(L"root"), nullptr);
    EXPECT_EQ(Wide(again.FindTagRecurs(L"root")->GetText()), kKorean) << c.charset;
  }
}

}  // namespace
