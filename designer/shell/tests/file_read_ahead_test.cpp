// Whole-file reads done ahead on a thread of their own, against real files:
// each answer is the one a read of the file itself gives, files asked for
// out of turn are read by the caller, and a read-ahead left half taken ends.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <qz/QzFile.h>

#include <string>
#include <vector>

#include "NxdFileReadAhead.h"
#include "shell_test_util.h"

using shelltest::TempFolder;
using shelltest::WriteBytes;

namespace {

struct Read {
  int result = -2;
  std::string bytes;
  FILETIME written = {};
};

Read Direct(const CString& path) {
  Read r;
  Qz_Buffer bytes("kept", 4);
  r.result = Qz_File::ReadFile(path, bytes, &r.written);
  r.bytes.assign(bytes.GetData() ? bytes.GetData() : "", bytes.GetLength());
  return r;
}

void ExpectSame(const Read& direct, int result, const Qz_Buffer& bytes, const FILETIME& written) {
  EXPECT_EQ(direct.result, result);
  EXPECT_EQ(direct.bytes, std::string(bytes.GetData() ? bytes.GetData() : "", bytes.GetLength()));
  EXPECT_EQ(0, CompareFileTime(&direct.written, &written));
}

// Files of every kind a form folder can hold, in the order of their names.
struct Files {
  TempFolder folder{L"nxd_read_ahead"};
  std::vector<CString> paths;
  HANDLE held = INVALID_HANDLE_VALUE;
  Files() {
    const std::string large(300000, 'x');
    struct {
      const wchar_t* name;
      const std::string* bytes;
    } files[] = {{L"a.xml", nullptr}, {L"b_empty.xml", nullptr}, {L"c_large.xml", &large},
                 {L"d_held.xml", nullptr}, {L"e_missing.xml", nullptr}, {L"f_folder.xml", nullptr}};
    const std::string small = "<Window><Form Id=\"a\"/></Window>", none;
    for (const auto& f : files) {
      const std::filesystem::path p = folder.path() / f.name;
      const std::wstring name = f.name;
      if (name == L"f_folder.xml") std::filesystem::create_directories(p);
      else if (name != L"e_missing.xml") WriteBytes(p, f.bytes ? *f.bytes : name == L"b_empty.xml" ? none : small);
      paths.push_back(p.wstring().c_str());
    }
    held = CreateFileW(paths[3], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~Files() {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  }
};

TEST(FileReadAhead, EachFileComesAsItsOwnWholeFileReadGivesIt) {
  Files f;
  ASSERT_NE(INVALID_HANDLE_VALUE, f.held);
  for (int ahead : {1, 2, 16}) {
    SCOPED_TRACE(ahead);
    NxdFileReadAhead reads(f.paths, ahead);
    for (const CString& path : f.paths) {
      SCOPED_TRACE(CStringA(path).GetString());
      const Read direct = Direct(path);
      int result = -2;
      Qz_Buffer bytes("kept", 4);
      FILETIME written = {};
      ASSERT_TRUE(reads.Take(path, result, bytes, &written));
      ExpectSame(direct, result, bytes, written);
    }
    int result = -2;
    Qz_Buffer bytes;
    EXPECT_FALSE(reads.Take(f.paths[0], result, bytes, nullptr)) << "every file was taken";
  }
}

TEST(FileReadAhead, AFileAskedOutOfTurnIsReadByTheCaller) {
  Files f;
  NxdFileReadAhead reads(f.paths);
  int result = -2;
  Qz_Buffer bytes;
  EXPECT_FALSE(reads.Take(f.paths[2], result, bytes, nullptr));
  EXPECT_EQ(-2, result);
  EXPECT_TRUE(reads.Take(f.paths[0], result, bytes, nullptr));
  EXPECT_FALSE(reads.Take(L"", result, bytes, nullptr));
  EXPECT_TRUE(reads.Take(f.paths[1], result, bytes, nullptr));
  EXPECT_EQ(0, result);

  // Through the reads of form loads: the files of the scope's list in turn
  // come from it, any other is read there and then; all answer as read.
  NxdReadAheadScope scope({f.paths[0], f.paths[2]});
  for (const CString& path : {f.paths[2], f.paths[0], f.paths[2], f.paths[4], f.paths[3]}) {
    SCOPED_TRACE(CStringA(path).GetString());
    const Read direct = Direct(path);
    Qz_Buffer got("kept", 4);
    FILETIME written = {};
    const int answer = NxdReadWholeFile(path, got, &written);
    ExpectSame(direct, answer, got, written);
  }
}

// A read-ahead dropped with files left (a group's listing that stopped)
// ends its thread; a list of none reads nothing.
TEST(FileReadAhead, ALeftListEndsAndAnEmptyOneReadsNothing) {
  Files f;
  std::vector<CString> many;
  for (int i = 0; i < 200; ++i) many.push_back(f.paths[i % 3]);
  {
    NxdFileReadAhead reads(many, 4);
    int result = -2;
    Qz_Buffer bytes;
    EXPECT_TRUE(reads.Take(many[0], result, bytes, nullptr));
    EXPECT_EQ((int)std::string("<Window><Form Id=\"a\"/></Window>").size(), result);
  }
  NxdFileReadAhead none({});
  int result = -2;
  Qz_Buffer bytes;
  EXPECT_FALSE(none.Take(f.paths[0], result, bytes, nullptr));
}

}  // namespace
