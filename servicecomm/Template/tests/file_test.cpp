// File, text and font helpers.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qzwqinfo/Registry.h>
#include <qzwqinfo/WQFile.h>
#include <string>

namespace {

// Checks the helpers for text files, XML, names, dialog filters, deletion, error text and fonts,
// mostly with tables of inputs and expected results. The file tests work under the user's temp
// folder through Scratch, which can append the name directly because GetTempPathW ends its path
// with a backslash. They compare raw bytes, so a changed line end or an added byte-order mark
// shows up. The font test changes a machine-wide registry value and puts it back.
std::wstring Scratch(const wchar_t* name)
{
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"wqinfo_file_" + name;
}

std::string Bytes(const Qz_Buffer& b) { return std::string(b.GetData(), b.GetLength()); }

TEST(FileTest, TextFilesKeepTheirBytesAndLineEnds) {
  std::wstring path = Scratch(L"text.xml");
  // These are the bytes a C runtime text mode would change: "\r\n" would be read as "\n", and
  // ctrl-z would end the file. The empty file must still be read with success, unlike the missing
  // one below.
  const std::string cases[] = {"a\nb\nc\n", "a\r\nb\r\n", "ends with ctrl-z\x1a", ""};
  for (const std::string& bytes : cases) {
    Qz_Buffer in(bytes.data(), (int)bytes.size());
    ASSERT_GE(Qz_File::WriteFile(path.c_str(), in), 0);
    Qz_Buffer out;
    EXPECT_TRUE(qz_GetTextFileSource(path.c_str(), out));
    EXPECT_EQ(bytes, Bytes(out));
  }
  Qz_Buffer none;
  EXPECT_FALSE(qz_GetTextFileSource(Scratch(L"missing.xml").c_str(), none));
  DeleteFileW(path.c_str());
}

TEST(FileTest, PutTextWritesLineEndsAsTheyStandAndNothingIsLost) {
  std::wstring path = Scratch(L"put.txt");
  struct Case { const wchar_t* text; std::string bytes; };
  // Each of the two Hangul characters takes three bytes in UTF-8, so with the three bytes of the
  // mark the file holds 9. Text that needs no UTF-8 gets no mark, and an empty text gives an empty
  // file.
  const Case cases[] = {
      {L"one\r\ntwo\n", "one\r\ntwo\n"},
      {L"\xD55C\xAE00", "\xEF\xBB\xBF\xED\x95\x9C\xEA\xB8\x80"},  // not in the ANSI code page: UTF-8
      {L"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, qz_PutTextFileSource(path.c_str(), c.text));
    Qz_Buffer out;
    ASSERT_TRUE(qz_GetTextFileSource(path.c_str(), out));
    EXPECT_EQ(c.bytes, Bytes(out));
  }
  EXPECT_EQ(-1, qz_PutTextFileSource(Scratch(L"no_such_folder\\x.txt").c_str(), L"x"));
  DeleteFileW(path.c_str());
}

TEST(FileTest, ValidXml) {
  const struct { const char* xml; int valid; } cases[] = {
      {"<a><b x=\"1\"/></a>", 1}, {"<a><b>", 0}, {"<a></b>", 0}, {"<a/><b x=", 0}, {"", 0},
      {"\xEF\xBB\xBF<a>\xED\x95\x9C</a>", 1}};
  for (const auto& c : cases) {
    Qz_Buffer b(c.xml, (int)strlen(c.xml));
    EXPECT_EQ(c.valid, qz_ValidXML(b)) << c.xml;
  }
}

TEST(FileTest, NameValidation) {
  // "plain" is the result with 0 as the last argument, "extended" with 1, which also lets blanks
  // and , & ' ( ) * through. A leading digit, "-" and "+" fail in both. The empty name passes in
  // both, so a caller that needs a name must test for it.
  const struct { const wchar_t* name; int plain; int extended; } cases[] = {
      {L"", 1, 1},
      {L"Name_1", 1, 1},
      {L"1name", 0, 0},
      {L"two words", 0, 1},
      {L"a,b&c'(d)*", 0, 1},
      {L"a-b", 0, 0},
      {L"a+b", 0, 0},
      {L"caf\x00E9", 0, 0},      // Latin-1 but not an ASCII letter
      {L"\xD55C", 0, 0},         // above 255
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.plain, qz_ValidationSpecialChar(c.name, L"", 0, 0, 0)) << c.name;
    EXPECT_EQ(c.extended, qz_ValidationSpecialChar(c.name, L"", 0, 0, 1)) << c.name;
  }
  EXPECT_EQ(1, qz_IsAlpha(L""));
  // Hangul counts as a letter here, although the name check above refuses it.
  EXPECT_EQ(1, qz_IsAlpha(L"abc\xD55C"));
  EXPECT_EQ(0, qz_IsAlpha(L"ab1"));
}

TEST(FileTest, DialogFilters) {
  EXPECT_STREQ(L"Service(*.sxml)|*.sxml|All Files(*.*)|*.*||", qz_MakeDlgFilter(L"Service", L"sxml", 1).GetString());
  EXPECT_STREQ(L"Service(*.sxml)|*.sxml||", qz_MakeDlgFilter(L"Service", L"sxml", 0).GetString());
}

TEST(FileTest, DeleteFileTakesOnlyAbsolutePathsWithoutWildcards) {
  std::wstring dir = Scratch(L"deldir");
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
  ASSERT_EQ(0, qz_PutTextFileSource((dir + L"\\sub\\f.txt").c_str(), L"x"));
  ASSERT_EQ(0, qz_PutTextFileSource((dir + L"\\g.txt").c_str(), L"x"));

  // Relative names, bare drives, a path without a drive, the empty string and null all have to be
  // refused with 0 before anything is deleted.
  const wchar_t* refused[] = {L"", L"g.txt", L"deldir", L"C:\\", L"C:", (L"\\wqinfo_nothing"), nullptr};
  for (const wchar_t* p : refused) EXPECT_EQ(0, qz_DeleteFile(p, 0)) << (p ? p : L"(null)");
  EXPECT_EQ(0, qz_DeleteFile((dir + L"\\*.txt").c_str(), 0));
  // The result 0 alone would not show that the wildcard was left alone, so the file it would have
  // matched is looked up.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir + L"\\g.txt").c_str()));

  EXPECT_EQ(1, qz_DeleteFile((dir + L"\\g.txt").c_str(), 0));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir + L"\\g.txt").c_str()));
  EXPECT_EQ(1, qz_DeleteFile(dir.c_str(), 0));  // a folder with its contents
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.c_str()));
  EXPECT_EQ(0, qz_DeleteFile(dir.c_str(), 0));  // gone already
}

TEST(FileTest, SystemErrorText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  CString text;
  qz_GetSystemErrorStr(text);
  EXPECT_FALSE(text.IsEmpty());
}

TEST(FileTest, FontByCharset) {
  EXPECT_EQ(nullptr, qz_GetFontByCharset(nullptr));
  EXPECT_EQ(nullptr, qz_GetFontByCharset(L""));
  struct Case { const wchar_t* charset; const wchar_t* seeded; const wchar_t* face; };
  // "" removes the value for the test: the face falls back to Tahoma.
  const Case cases[] = {{L"euc-kr", L"", L"Tahoma"}, {L"euc-kr", L"NanumGothicCoding", L"NanumGothicCoding"}};
  for (const Case& c : cases) {
    // The registry key is named after this code page, and the character set expected of the font
    // below comes from the same number.
    UINT cp = qz_activecodepage(qz_findcodepageW(c.charset));
    CString key;
    key.Format(L"SOFTWARE\\Classes\\MIME\\Database\\Codepage\\%u", cp);
    CRegistry reg;
    CString before;
    bool had = false;
    if (c.seeded) {
      // The key lies under the local machine, so the test needs the right to write there; without
      // it the test stops here, before any value is changed.
      ASSERT_EQ(1, reg.CreateKey(CRegistry::localMachine, key.GetString()));
      // The value found here is what is put back at the end of the case; when there was none, the
      // seeded value is deleted instead.
      had = reg.GetValue(L"FixedWidthFont", before);
      if (*c.seeded) reg.SetValue(L"FixedWidthFont", c.seeded); else reg.DeleteValue(L"FixedWidthFont");
    }
    HFONT font = qz_GetFontByCharset(c.charset);
    ASSERT_NE(nullptr, font) << c.charset;
    LOGFONTW lf = {};
    GetObjectW(font, sizeof lf, &lf);
    EXPECT_STREQ(c.face, lf.lfFaceName) << c.charset;
    // The low two bits of lfPitchAndFamily hold the pitch, the rest the font family, which is not
    // checked.
    EXPECT_EQ(FIXED_PITCH, lf.lfPitchAndFamily & 3);
    EXPECT_EQ(qz_getcharset(cp), lf.lfCharSet);
    HDC dc = GetDC(nullptr);
    // The font is 9 points high: at 96 dots per inch that is 9 * 96 / 72 = 12, so lfHeight is -12.
    // The minus sign asks for the character height and not the cell height.
    EXPECT_EQ(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), lf.lfHeight);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    if (c.seeded) {
      reg.OpenKey(CRegistry::localMachine, key.GetString());
      if (had) reg.SetValue(L"FixedWidthFont", before.GetString()); else reg.DeleteValue(L"FixedWidthFont");
    }
  }
}

} // namespace
