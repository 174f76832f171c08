// The designer's text file class: encoding detection, pieces and lines in
// every encoding, characters that a piece cuts, and writing.
#include "Qz_StdioFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// GetTempPathW ends its answer with a backslash, so the name can be appended directly.
CString TempPath(LPCWSTR name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return CString(folder) + name;
}

// Writes the bytes untranslated, so a test controls marks and broken sequences exactly;
// CREATE_ALWAYS replaces a file left by an earlier run.
CString WriteBytes(LPCWSTR name, const std::string& bytes) {
  CString path = TempPath(name);
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  CloseHandle(h);
  return path;
}

// Adds no byte-order mark; callers put it in front. 0xD55C becomes 5C D5 in little-endian order
// and D5 5C in big-endian order.
std::string Utf16(const std::wstring& text, bool bigEndian) {
  std::string out;
  for (wchar_t c : text) {
    char lo = (char)(c & 0xFF), hi = (char)(c >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Joins the lines with a bar after each, so that line boundaries show up in one comparison.
std::wstring ReadAllLines(LPCWSTR path, std::vector<std::wstring>* lines = nullptr) {
  Qz_StdioFile file;
  EXPECT_TRUE(file.Open(path, CFile::modeRead));
  std::wstring all;
  CString line;
  BOOL more;
  do {
    more = file.ReadLine(line);
    // FALSE with text is a last line without a line feed and still counts; FALSE with no text is
    // the end. An empty line inside the file comes with TRUE and is kept.
    if (!more && line.IsEmpty()) break;
    if (lines) lines->push_back(line.GetString());
    all += line.GetString();
    all += L"|";
  } while (more);
  return all;
}

// Literals are split after some escapes because a following hex digit, such as the "a" after \xFE,
// would otherwise be taken into the escape. "cutatend" is ANSI because the data is declared
// complete, so its unfinished sequence is invalid UTF-8.
TEST(QzStdioFile, DetectsTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    int encoding;
  } cases[] = {
      {"short", "a", Qz_StdioFile::encodingAnsi},
      {"utf16le", "\xFF\xFE" "a\0", Qz_StdioFile::encodingUtf16LittleEndian},
      {"utf16be", "\xFE\xFF" "\0a", Qz_StdioFile::encodingUtf16BigEndian},
      {"utf8bom", "\xEF\xBB\xBF" "abc", Qz_StdioFile::encodingUtf8},
      {"halfbom", "\xEF\xBB" "A", Qz_StdioFile::encodingAnsi},
      {"ascii", "plain text\r\n", Qz_StdioFile::encodingUtf8},
      {"utf8", "caf\xC3\xA9 \xED\x95\x9C", Qz_StdioFile::encodingUtf8},
      {"ansi", "caf\xE9 latin", Qz_StdioFile::encodingAnsi},
      {"badfollow", "\xC3" "A", Qz_StdioFile::encodingAnsi},
      {"cutatend", "ab\xED\x95", Qz_StdioFile::encodingAnsi},
  };
  for (const Case& c : cases) {
    int bom = 0;
    EXPECT_EQ(c.encoding, Qz_StdioFile::DetectEncoding((const unsigned char*)c.bytes.data(), c.bytes.size(), true, &bom))
        << c.name;
  }
  // A sequence cut by the end of the 8192-byte sample counts as UTF-8.
  std::string sample(8191, 'x');
  // The three-byte character starts at index 8191, the last byte of the sample, so its other two
  // bytes fall outside. It is accepted although complete is true, since the data is longer than
  // the sample.
  sample += "\xED\x95\x9C";
  EXPECT_EQ(Qz_StdioFile::encodingUtf8,
            Qz_StdioFile::DetectEncoding((const unsigned char*)sample.data(), sample.size(), true, nullptr));
}

// The same text is stored in four forms and must read back alike. It mixes a line ending in CR LF,
// one ending in LF alone and a last one with no ending.
TEST(QzStdioFile, ReadsLinesInEveryEncoding) {
  std::wstring text = L"first line\r\nsecond \xD55C\xAE00\nlast";
  std::string utf8 = "first line\r\nsecond \xED\x95\x9C\xEA\xB8\x80\nlast";
  struct Case {
    const wchar_t* name;
    std::string bytes;
    int encoding;
  } cases[] = {
      {L"qz-utf8.txt", utf8, Qz_StdioFile::encodingUtf8},
      {L"qz-utf8bom.txt", "\xEF\xBB\xBF" + utf8, Qz_StdioFile::encodingUtf8},
      {L"qz-le.txt", "\xFF\xFE" + Utf16(text, false), Qz_StdioFile::encodingUtf16LittleEndian},
      {L"qz-be.txt", "\xFE\xFF" + Utf16(text, true), Qz_StdioFile::encodingUtf16BigEndian},
  };
  for (const Case& c : cases) {
    CString path = WriteBytes(c.name, c.bytes);
    // The probe only checks the detected encoding; ReadAllLines opens the file again with an
    // object of its own.
    Qz_StdioFile probe;
    ASSERT_TRUE(probe.Open(path, CFile::modeRead));
    EXPECT_EQ(c.encoding, probe.GetEncoding()) << c.name;
    probe.Close();
    // The carriage return goes, the last character of a line without one stays.
    EXPECT_EQ(L"first line|second \xD55C\xAE00|last|", ReadAllLines(path)) << c.name;
    DeleteFileW(path);
  }
}

TEST(QzStdioFile, PiecesNeverSplitACharacter) {
  // 125 ASCII bytes and then three-byte characters: the first piece of 126
  // bytes cuts the first of them.
  std::string bytes(125, 'a');
  std::wstring expected(125, L'a');
  // Makes 125 + 600 = 725 bytes. The first piece ends after one byte of the first character, which
  // must then arrive whole with the next piece.
  for (int i = 0; i < 200; ++i) {
    bytes += "\xED\x95\x9C";
    expected += L'\xD55C';
  }
  CString path = WriteBytes(L"qz-pieces.txt", bytes);
  Qz_StdioFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeRead));
  std::wstring joined;
  CString piece;
  int pieces = 0;
  while (file.ReadString(piece)) {
    joined += piece.GetString();
    ++pieces;
  }
  EXPECT_EQ(expected, joined);
  // 725 / 126 is about 5.75, so at least five pieces proves that the file was not read in one go.
  EXPECT_GE(pieces, 5);
  file.Close();
  DeleteFileW(path);
}

// All eight bytes fit in one piece, so a single ReadString returns both lines, where ReadLine
// would stop at the first line feed.
TEST(QzStdioFile, APieceKeepsItsLineFeeds) {
  CString path = WriteBytes(L"qz-chunk.txt", "one\ntwo\n");
  Qz_StdioFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeRead));
  CString piece;
  ASSERT_TRUE(file.ReadString(piece));
  EXPECT_STREQ(L"one\ntwo\n", piece.GetString());
  EXPECT_FALSE(file.ReadString(piece));
  file.Close();
  DeleteFileW(path);
}

// The 1000 characters span eight pieces of 126 bytes, which ReadLine has to join. The reads
// alternate between the files because text read beyond a line feed is held in the object: "b2" is
// read along with "b1" and must survive the reads of the other file.
TEST(QzStdioFile, LinesLongerThanAPieceAndTwoFilesAtOnce) {
  std::string longLine(1000, 'x');
  CString a = WriteBytes(L"qz-a.txt", longLine + "\nend a\n");
  CString b = WriteBytes(L"qz-b.txt", "b1\nb2\n");
  Qz_StdioFile fa, fb;
  ASSERT_TRUE(fa.Open(a, CFile::modeRead));
  ASSERT_TRUE(fb.Open(b, CFile::modeRead));
  CString line;
  ASSERT_TRUE(fa.ReadLine(line));
  EXPECT_EQ(1000, line.GetLength());
  // Each file keeps its own rest.
  ASSERT_TRUE(fb.ReadLine(line));
  EXPECT_STREQ(L"b1", line.GetString());
  ASSERT_TRUE(fa.ReadLine(line));
  EXPECT_STREQ(L"end a", line.GetString());
  ASSERT_TRUE(fb.ReadLine(line));
  EXPECT_STREQ(L"b2", line.GetString());
  // The file ends in a line feed, so nothing is left over: FALSE, and line is emptied rather than
  // keeping "end a".
  EXPECT_FALSE(fa.ReadLine(line));
  EXPECT_STREQ(L"", line.GetString());
  fa.Close();
  fb.Close();
  DeleteFileW(a);
  DeleteFileW(b);
}

// Each block's object is destroyed before the next opens the file, so what was written is closed
// and on disk by then.
TEST(QzStdioFile, WritesInTheFilesEncoding) {
  CString path = WriteBytes(L"qz-write.txt", "\xFF\xFE");
  {
    Qz_StdioFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    EXPECT_EQ(Qz_StdioFile::encodingUtf16LittleEndian, file.GetEncoding());
  }
  {
    Qz_StdioFile file;
    // modeCreate empties the file, so the UTF-16 mark is gone, and a file opened only for writing
    // stays at the ANSI default.
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(Qz_StdioFile::encodingAnsi, file.GetEncoding());
    EXPECT_TRUE(file.WriteString(L"ansi text"));
  }
  {
    Qz_StdioFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CString line;
    // The text was written without a line feed, so ReadLine answers FALSE and still leaves it in
    // line.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_STREQ(L"ansi text", line.GetString());
  }
  // A file opened for reading and writing keeps its encoding for what is written.
  CString wide = WriteBytes(L"qz-write16.txt", std::string("\xFF\xFE" "a\0", 4));
  {
    Qz_StdioFile file;
    ASSERT_TRUE(file.Open(wide, CFile::modeReadWrite));
    // Open stands just after the mark, so without this the new character would overwrite the "a".
    // The file then holds FF FE 61 00 5C D5.
    file.SeekToEnd();
    EXPECT_TRUE(file.WriteString(L"\xD55C"));
  }
  Qz_StdioFile file;
  ASSERT_TRUE(file.Open(wide, CFile::modeRead));
  CString text;
  EXPECT_FALSE(file.ReadLine(text));
  EXPECT_STREQ(L"a\xD55C", text.GetString());
  file.Close();
  DeleteFileW(path);
  DeleteFileW(wide);
}

}  // namespace
