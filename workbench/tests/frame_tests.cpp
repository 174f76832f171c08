// The main frame's logic without windows: the find and replace histories in
// the registry, the message bar's line and the frame's caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WqbFrameLogic.h"

namespace {

// Checks the find history helpers against the real registry under HKEY_CURRENT_USER, and
// MessageBarLine and FrameTitle as plain string functions. The tests that touch the registry share
// one list name, and a CleanKey object deletes that list's key before and after each of them, so
// no test sees values of another. Value reads single entries without LoadFindHistory, so what a
// save stored is checked apart from the loader.
const wchar_t kList[] = L"WqbFrameTestList";

std::wstring Value(const wchar_t* name) {
  wchar_t text[256] = {0};
  DWORD size = sizeof text;
  if (::RegGetValueW(HKEY_CURRENT_USER, FindHistoryKey(kList), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return L"<none>";
  return text;
}

// Clears what an aborted run may have left, and cleans up again in the destructor, which also runs
// when a failed ASSERT leaves the test early.
struct CleanKey {
  CleanKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, FindHistoryKey(kList)); }
  ~CleanKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, FindHistoryKey(kList)); }
};

}  // namespace

TEST(WqbFindHistory, KeyLiesUnderTheProgramsSettings) {
  EXPECT_EQ(std::wstring(L"Software\\AppDataLow\\Software\\Orvantek\\WQB320U\\Settings\\FindList"),
            std::wstring(FindHistoryKey(L"FindList")));
}

TEST(WqbFindHistory, TextsRoundTripInOrder) {
  CleanKey clean;
  CStringArray list;
  EXPECT_EQ(0, LoadFindHistory(kList, list));  // no key yet: nothing, no failure
  for (const wchar_t* t : {L"Select", L"from dual", L"where"}) list.Add(t);
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  EXPECT_EQ(L"Select", Value(L"String0"));
  EXPECT_EQ(L"from dual", Value(L"String1"));
  EXPECT_EQ(L"where", Value(L"String2"));
  CStringArray back;
  ASSERT_EQ(3, LoadFindHistory(kList, back));
  ASSERT_EQ(3, (int)back.GetSize());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::wstring(list[i]), std::wstring(back[i]));
}

TEST(WqbFindHistory, AShorterListLeavesNoStaleValuesBehind) {
  CleanKey clean;
  CStringArray list;
  for (const wchar_t* t : {L"a", L"b", L"c"}) list.Add(t);
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  // Only "c" remains and moves up to String0, so String1 from the first save has to be gone.
  list.RemoveAt(0, 2);
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  EXPECT_EQ(L"c", Value(L"String0"));
  EXPECT_EQ(L"<none>", Value(L"String1"));
  CStringArray back;
  EXPECT_EQ(1, LoadFindHistory(kList, back));
}

// A history keeps each text once whatever its case and only its newest
// 16 texts, in the registry and in the list the editors add to.
TEST(WqbFindHistory, AHistoryKeepsItsNewestTextsOnceEach) {
  CleanKey clean;
  CStringArray list;
  // Gives 54 entries, 40 texts and 14 upper-case repeats. MakeUpper changes t itself, but only
  // after the first Add. Folded by case 40 remain, and the newest 16 are text24 to text39 in the
  // spelling added first.
  for (int i = 0; i < 40; ++i) {
    CString t;
    t.Format(L"text%d", i);
    list.Add(t);
    if (i % 3 == 0) list.Add(t.MakeUpper());  // the replace dialog adds again
  }
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  // Saving also trims the caller's own list, not just the registry.
  ASSERT_EQ(kFindHistoryLimit, (int)list.GetSize());
  EXPECT_EQ(L"text24", Value(L"String0"));
  EXPECT_EQ(L"text39", Value(L"String15"));
  EXPECT_EQ(L"<none>", Value(L"String16"));
  for (int i = 0; i < kFindHistoryLimit; ++i) EXPECT_EQ(L"text" + std::to_wstring(24 + i), std::wstring(list[i]));

  // A key written by an earlier program, long and with repeats, loads
  // limited the same way.
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, FindHistoryKey(kList), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
  // These 23 texts hold 21 different ones, a0 to a19 and Same. Keeping 16 drops a0 to a4, so a5
  // comes first.
  std::vector<std::wstring> texts;
  for (int i = 0; i < 20; ++i) texts.push_back(L"a" + std::to_wstring(i));
  for (const wchar_t* t : {L"Same", L"A19", L"same"}) texts.push_back(t);
  for (size_t i = 0; i < texts.size(); ++i)
    ::RegSetValueExW(key, (L"String" + std::to_wstring(i)).c_str(), 0, REG_SZ, (const BYTE*)texts[i].c_str(),
                     (DWORD)((texts[i].size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
  CStringArray back;
  ASSERT_EQ(kFindHistoryLimit, LoadFindHistory(kList, back));
  EXPECT_EQ(L"a5", std::wstring(back[0]));
  EXPECT_EQ(L"a19", std::wstring(back[14]));  // once, where it first stood
  EXPECT_EQ(L"Same", std::wstring(back[15]));
}

// Removing a marker leaves the blanks on both sides of it, hence two blanks in the first case. A
// null pointer gives an empty line.
TEST(WqbMessageBar, LinesLoseEveryNullMarker) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {{L"Load (null) done", L"Load  done"},
               {L"(null)(null)x", L"x"},
               {L"", L""},
               {L"(nul) stays", L"(nul) stays"}};
  for (const Case& c : cases) EXPECT_EQ(std::wstring(c.out), std::wstring(MessageBarLine(c.in))) << c.in;
  EXPECT_EQ(L"", std::wstring(MessageBarLine(nullptr)));
}

// A null and an empty group name give the same caption, without the " - " separator.
TEST(WqbFrameTitle, GroupNameLeadsWhenAGroupIsOpen) {
  EXPECT_EQ(L"WQB (Larkspan) V3.2.0 Unicode", std::wstring(FrameTitle(L"WQB (Larkspan) V3.2.0", nullptr)));
  EXPECT_EQ(L"WQB (Larkspan) V3.2.0 Unicode", std::wstring(FrameTitle(L"WQB (Larkspan) V3.2.0", L"")));
  EXPECT_EQ(L"Prod - WQB (Larkspan) V3.2.0 Unicode", std::wstring(FrameTitle(L"WQB (Larkspan) V3.2.0", L"Prod")));
}
