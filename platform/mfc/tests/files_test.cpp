// CFile and CStdioFile on real files in a temporary folder.
#include "test_dlls.h"

namespace {

// Runs CFile and CStdioFile against files on disk and checks the returned values as well as the
// bytes or error records left behind. SetUp makes a folder for the process, the tests build their
// file names with Path, and TearDown deletes four fixed names before the folder. A test that
// writes under a new name must add it to that list, because a folder that still holds a file
// cannot be removed.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so the format adds none. The process id keeps
    // two runs at the same time out of each other's folder.
    m_dir.Format(L"%smfc_files_%lu", temp, GetCurrentProcessId());
    CreateDirectoryW(m_dir, nullptr);
  }
  void TearDown() override {
    // No single test makes all four files; deleting a missing one just fails, and the result is
    // ignored.
    for (const wchar_t* name : {L"a.bin", L"b.bin", L"lines.txt", L"wide.txt"}) DeleteFileW(Path(name));
    RemoveDirectoryW(m_dir);
  }
  CString Path(const wchar_t* name) const { return m_dir + L"\\" + name; }
  CString m_dir;
};

TEST_F(Files, BinaryReadWriteSeekAndLength) {
  CFile f;
  ASSERT_TRUE(f.Open(Path(L"a.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
  EXPECT_EQ(f.GetFileName(), L"a.bin");
  EXPECT_EQ(f.GetFileTitle(), L"a");
  EXPECT_TRUE(f.Write("0123456789", 10));
  EXPECT_EQ(f.GetLength(), 10u);
  // Four back from the end of ten bytes is offset 6, so the next read gets only "6789" and returns
  // 4 of the 16 bytes asked for.
  EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, 16), 4u);
  EXPECT_STREQ(buf, "6789");
  EXPECT_EQ(f.Read(buf, 16), 0u);
  EXPECT_TRUE(f.SetLength(3));
  // SetLength cut the file to "012"; without going back to the start the read would find nothing.
  f.SeekToBegin();
  EXPECT_EQ(f.Read(buf, 16), 3u);
  EXPECT_EQ(f.GetPosition(), 3u);
  EXPECT_EQ(f.SeekToEnd(), 3u);
  f.Close();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);

  // modeNoTruncate keeps the content.
  ASSERT_TRUE(f.Open(Path(L"a.bin"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 3u);
  f.Close();
  EXPECT_TRUE(CFile::Rename(Path(L"a.bin"), Path(L"b.bin")));
  EXPECT_TRUE(CFile::Remove(Path(L"b.bin")));
  // Cleared first, so that the record found below can only come from the failing Remove.
  AfxClearLastException();
  EXPECT_FALSE(CFile::Remove(Path(L"b.bin")));
  ASSERT_NE(AfxGetLastException(), nullptr);
  EXPECT_TRUE(AfxGetLastException()->IsKindOf(RUNTIME_CLASS(CFileException)));
  AfxClearLastException();
}

TEST_F(Files, OpenFailuresFillTheErrorRecord) {
  struct Row {
    CString path;
    UINT flags;
    int cause;
  } rows[] = {
      {Path(L"missing.bin"), CFile::modeRead, CFileException::fileNotFound},
      {Path(L"no\\such\\folder\\x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
  };
  for (const Row& row : rows) {
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open(row.path, row.flags, &error));
    EXPECT_EQ(error.m_cause, row.cause) << CStringA(row.path).GetString();
    EXPECT_EQ(error.m_strFileName, row.path);
    // The stream class must report the same cause as CFile for the same path and flags.
    CStdioFile s;
    CFileException error2;
    EXPECT_FALSE(s.Open(row.path, row.flags, &error2));
    EXPECT_EQ(error2.m_cause, row.cause) << CStringA(row.path).GetString();
  }
  // An exclusive open blocks a second one.
  CFile first;
  ASSERT_TRUE(first.Open(Path(L"a.bin"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
  CFile second;
  CFileException error;
  // Sharing everything on this side does not help, because the handle that first still holds
  // denies all access to others.
  EXPECT_FALSE(second.Open(Path(L"a.bin"), CFile::modeRead | CFile::shareDenyNone, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
}

TEST_F(Files, TextLinesInTheAnsiCodePage) {
  {
    // The block ends the life of out, which closes the file and gets its buffered text onto the
    // disk before raw reads it.
    CStdioFile out;
    ASSERT_TRUE(out.Open(Path(L"lines.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    EXPECT_TRUE(out.WriteString(L"caf\u00E9 one\n"));
    EXPECT_TRUE(out.WriteString(L"\n"));
    EXPECT_TRUE(out.WriteString(L"last without feed"));
  }
  CFile raw;
  ASSERT_TRUE(raw.Open(Path(L"lines.txt"), CFile::modeRead));
  char bytes[64] = {};
  UINT n = raw.Read(bytes, 63);
  raw.Close();
  // Text mode writes each \n as \r\n and the accented letter as the single byte E9. The last line
  // gets no line end added.
  EXPECT_EQ(CStringA(bytes, (int)n), CStringA("caf\xE9 one\r\n\r\nlast without feed"));

  CStdioFile in;
  ASSERT_TRUE(in.Open(Path(L"lines.txt"), CFile::modeRead | CFile::typeText));
  CString line;
  CString all;
  int count = 0;
  // An empty line and a last line without a feed both count as read. The call fails only when
  // nothing is left, so the loop runs 3 times.
  while (in.ReadString(line)) {
    all += L"[" + line + L"]";
    ++count;
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(all, L"[caf\u00E9 one][][last without feed]");
  EXPECT_FALSE(in.ReadString(line));
}

TEST_F(Files, BinaryStdioIsUtf16AndSharesTheStream) {
  {
    CStdioFile out;
    ASSERT_TRUE(out.Open(Path(L"wide.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    const WCHAR bom = 0xFEFF;
    EXPECT_TRUE(out.Write(&bom, sizeof(bom)));
    EXPECT_TRUE(out.WriteString(L"\uD55C\uAE00 line\r\nsecond"));
  }
  CStdioFile in;
  ASSERT_TRUE(in.Open(Path(L"wide.txt"), CFile::modeRead | CFile::typeBinary));
  // The mark is 2 bytes. The first line has 7 characters, its line end 2 and "second" 6, so 15
  // units of 2 bytes follow, 32 bytes in total.
  EXPECT_EQ(in.GetLength(), 2u + 2u * 15u);
  unsigned char bom[2];
  EXPECT_EQ(in.Read(bom, 2), 2u);  // a subclass may sniff the encoding first
  EXPECT_EQ(bom[0], 0xFF);
  EXPECT_EQ(bom[1], 0xFE);
  CString line;
  // Read and ReadString move one shared position, so this line starts right after the two mark
  // bytes, and its \r\n is dropped.
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, L"\uD55C\uAE00 line");
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, L"second");
  EXPECT_FALSE(in.ReadString(line));
  EXPECT_EQ(in.Seek(2, CFile::begin), 2u);
  WCHAR first[4] = {};
  // The count includes the null, so 3 gives two characters of the line. The seek to offset 2 has
  // skipped the mark.
  EXPECT_NE(in.ReadString(first, 3), nullptr);
  EXPECT_STREQ(first, L"\uD55C\uAE00");
}

}  // namespace
