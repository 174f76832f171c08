// The daemon's messages: records and texts checked against their byte
// count, the sender's process, the module list and the resume point.
#include <gtest/gtest.h>

#include <cstring>

#include "NxdDaemonProtocol.h"

// The reader takes a record only when the byte count, the terminator and the index all hold, so
// each refusal below breaks just one of these.
TEST(DaemonProtocol, RecordsAreCheckedAgainstTheirSize) {
  // 300 characters do not fit the 260-character name field, so the name is cut to 259 and the last
  // place keeps the terminator.
  DaemonModuleRecord r = MakeDaemonRecord(20, 5, 1, std::wstring(300, L'm'));
  EXPECT_EQ(259u, wcslen(r.name));
  DaemonModuleRecord got;
  ASSERT_TRUE(ReadDaemonRecord(&r, sizeof r, got));
  EXPECT_EQ(5u, got.index);
  EXPECT_FALSE(ReadDaemonRecord(&r, sizeof r - 1, got));
  EXPECT_FALSE(ReadDaemonRecord(nullptr, sizeof r, got));
  DaemonModuleRecord bad = r;
  wmemset(bad.name, L'x', 260);  // no terminator in the field
  EXPECT_FALSE(ReadDaemonRecord(&bad, sizeof bad, got));
  // Indexes count from 0, so a list of 3 ends at index 2 and index 3 is refused.
  bad = MakeDaemonRecord(3, 3, 0, L"a.dll");  // index outside the list
  EXPECT_FALSE(ReadDaemonRecord(&bad, sizeof bad, got));
}

TEST(DaemonProtocol, TextsEndWithTheirTerminator) {
  std::wstring out;
  const wchar_t folder[] = L"C:\\Component";
  EXPECT_TRUE(ReadDaemonText(folder, sizeof folder, out));
  EXPECT_EQ(L"C:\\Component", out);
  EXPECT_FALSE(ReadDaemonText(folder, sizeof folder - 2, out));  // terminator missing
  EXPECT_FALSE(ReadDaemonText(folder, sizeof folder - 1, out));  // odd size
  // The array holds a, 0, b, 0: its last character is a terminator, but the one inside makes it
  // two texts, which is refused.
  const wchar_t twoTexts[] = L"a\0b";
  EXPECT_FALSE(ReadDaemonText(twoTexts, sizeof twoTexts, out));
  EXPECT_FALSE(ReadDaemonText(nullptr, 4, out));
}

TEST(DaemonProtocol, ModuleListAndResume) {
  std::vector<std::wstring> list = DaemonModuleList({L"a.dll", L"b.dll"});
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(L"QzHttpAdp320u.dll", list[0]);
  // An entry that begins like the default adaptor, in whatever case, keeps the default from being
  // put in front, so two names stay two.
  EXPECT_EQ(2u, DaemonModuleList({L"a.dll", L"QZHTTPADPX.dll"}).size());
  std::vector<std::wstring> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(L"m" + std::to_wstring(i) + L".dll");
  const std::wstring crashed = L"M5.DLL", last = L"m19.dll", unknown = L"zz.dll";
  EXPECT_EQ(0u, DaemonFirstIndex(twenty, nullptr));
  // The crashed module is found without regard to case at index 5, and the run resumes behind it
  // at 6. The last module, or a name not in the list, gives 20, which leaves nothing to load.
  EXPECT_EQ(6u, DaemonFirstIndex(twenty, &crashed));
  EXPECT_EQ(20u, DaemonFirstIndex(twenty, &last));
  EXPECT_EQ(20u, DaemonFirstIndex(twenty, &unknown));
  // The percentage counts the module at the index as done: (19 + 1) of 20 is 100, (0 + 1) of 20 is
  // 5.
  EXPECT_EQ(100u, DaemonPercent(19, 20));
  EXPECT_EQ(5u, DaemonPercent(0, 20));
}

TEST(DaemonProtocol, SenderMustBeTheOtherProcess) {
  HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, own);
  EXPECT_TRUE(IsWindowOfProcess(own, GetCurrentProcessId()));
  EXPECT_FALSE(IsWindowOfProcess(own, GetCurrentProcessId() + 4));
  EXPECT_FALSE(IsWindowOfProcess(nullptr, GetCurrentProcessId()));
  DestroyWindow(own);
}
