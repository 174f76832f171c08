// Tests that need the static form of the library: double-byte code pages
// (by replacing the ANSI code page) and work from several threads.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <process.h>

#include <string>
#include <vector>

#include "QzBaseInternal.h"

namespace {

class ShiftJis : public testing::Test {
 protected:
  void SetUp() override { qzbase::SetLocaleCPForTests(932); }
  void TearDown() override { qzbase::SetLocaleCPForTests(0); }
};

// "\x83\x41" and "\x83\x61" are two katakana whose trail bytes are "A"
// and "a"; "\x81\x7C" is a minus sign with the trail byte "|"; "\x95\x5C"
// is a kanji with the trail byte "\".
TEST_F(ShiftJis, CaselessCompareKeepsDoubleByteCharactersWhole) {
  EXPECT_EQ(qz_isleadbyte(0x83), 1);
  EXPECT_EQ(qz_isleadbyte(0xA0), 0);
  EXPECT_NE(qz_stricmpA("\x83\x41", "\x83\x61"), 0);
  EXPECT_EQ(qz_stricmpA("X\x83\x41y", "x\x83\x41Y"), 0);
}

TEST_F(ShiftJis, NarrowParseNeverSplitsACharacter) {
  Qz_AStrList l;
  EXPECT_EQ(l.Parse("a\x81\x7C" "b|c", "|", 0, 0, 0, 0, 1, 0), 2);
  EXPECT_STREQ(l.GetItemNN(0).GetString(), "a\x81\x7C" "b");
  EXPECT_STREQ(l.GetItemNN(1).GetString(), "c");
  EXPECT_EQ(l.Parse("\"\x95\x5C\"\x95\x5C,x", ",", 0, 0, 1, 1, 1, 0), 2);
  EXPECT_STREQ(l.GetItemNN(0).GetString(), "\x95\x5C\x95\x5C");
}

TEST_F(ShiftJis, NarrowReplaceSkipsTrailBytes) {
  Qz_AString s("\x95\x5C\\dir");
  EXPECT_EQ(s.Replace("\\", "/"), 1);
  EXPECT_STREQ(s.GetString(), "\x95\x5C/dir");
}

TEST_F(ShiftJis, DefaultCodePageDrivesConversionsAndNames) {
  EXPECT_EQ(std::wstring(Qz_WString("\x83\x41", 2, 0).GetString()), L"\x30A2");
  EXPECT_STREQ(qz_findcharset(0), L"shift-jis");
  EXPECT_EQ(qz_activecodepage(0), 932u);
  Qz_AString narrow;
  narrow.Format("%s", L"\x30A2");
  EXPECT_STREQ(narrow.GetString(), "\x83\x41");
  // Precision never cuts a character in half.
  narrow.Format("[%.3s]", L"\x30A2\x30A2");
  EXPECT_STREQ(narrow.GetString(), "[\x83\x41]");
}

// Values copied and changed from several threads at once: the pools and
// reference counts must hold.
Qz_WString g_shared(L"shared between the threads");

unsigned __stdcall Worker(void* arg) {
  int seed = (int)(intptr_t)arg;
  Qz_WStrList list;
  for (int i = 0; i < 20000; ++i) {
    Qz_WString copy = g_shared;
    copy.Append(L'x');
    Qz_WString text;
    text.Format(L"%d-%d", seed, i);
    list.Add(text);
    if (list.Count() > 50) list.Delete(0, 25);
    Qz_Buffer b(text.GetString(), text.GetLength() * 2);
    Qz_Buffer c = b;
    c.Append("z", 1);
    if (copy.GetLength() != g_shared.GetLength() + 1 || b.GetLength() + 1 != c.GetLength()) return 1;
  }
  return 0;
}

TEST(QzThreads, PoolsAndCountsHoldUnderConcurrentUse) {
  int before = Qz_WStringHandler::Get()->GetInUse();
  std::vector<HANDLE> threads;
  for (int t = 0; t < 4; ++t)
    threads.push_back((HANDLE)_beginthreadex(nullptr, 0, Worker, (void*)(intptr_t)t, 0, nullptr));
  for (HANDLE h : threads) {
    ASSERT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(h);
  }
  EXPECT_EQ(g_shared.GetRefCount(), 1);
  EXPECT_EQ(Qz_WStringHandler::Get()->GetInUse(), before);
}

}  // namespace
