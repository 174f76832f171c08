// The main frame's logic without windows: the find and replace histories in
// the registry, the message bar's line and the frame's caption.
#include <gtest/gtest.h>

#include "WqbFrameLogic.h"

namespace {

const wchar_t kList[] = L"WqbFrameTestList";

std::wstring Value(const wchar_t* name) {
  wchar_t text[256] = {0};
  DWORD size = sizeof text;
  if (::RegGetValueW(HKEY_CURRENT_USER, FindHistoryKey(kList), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return L"<none>";
  return text;
}

struct CleanKey {
  CleanKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, FindHistoryKey(kList)); }
  ~CleanKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, FindHistoryKey(kList)); }
};

}  // namespace

TEST(WqbFindHistory, KeyLiesUnderTheProgramsSettings) {
  EXPECT_EQ(std::wstring(L"Software\\AppDataLow\\Software\\Orvantek\\WQB320U\\Settings\\FindList"),
            std::wstring(FindHistoryKey(L"FindList")));
}

TEST(WqbFindHistory, TextsAddedOnceWhateverTheirCaseRoundTripInOrder) {
  CleanKey clean;
  CStringArray list;
  EXPECT_EQ(0, LoadFindHistory(kList, list));  // no key yet: nothing, no failure
  EXPECT_EQ(1, AddFindHistoryText(list, L"Select"));
  EXPECT_EQ(1, AddFindHistoryText(list, L"from dual"));
  EXPECT_EQ(0, AddFindHistoryText(list, L"SELECT"));
  EXPECT_EQ(0, AddFindHistoryText(list, L""));
  EXPECT_EQ(1, AddFindHistoryText(list, L"where"));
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
  list.RemoveAt(0, 2);
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  EXPECT_EQ(L"c", Value(L"String0"));
  EXPECT_EQ(L"<none>", Value(L"String1"));
  CStringArray back;
  EXPECT_EQ(1, LoadFindHistory(kList, back));
}

TEST(WqbFindHistory, TheListKeepsTheNewestEntriesUpToItsLimit) {
  CleanKey clean;
  CStringArray list;
  for (int i = 0; i < kFindHistoryLimit + 5; ++i) {
    CString t;
    t.Format(L"text%d", i);
    AddFindHistoryText(list, t);
  }
  ASSERT_EQ(kFindHistoryLimit, (int)list.GetSize());
  EXPECT_EQ(L"text5", std::wstring(list[0]));
  // A list longer than the limit (loaded from an older registry) is saved by its newest entries.
  list.InsertAt(0, CString(L"older"));
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  EXPECT_EQ(L"text5", Value(L"String0"));
  CString last;
  last.Format(L"String%d", kFindHistoryLimit - 1);
  EXPECT_EQ(L"text54", Value(last));
  CStringArray back;
  EXPECT_EQ(kFindHistoryLimit, LoadFindHistory(kList, back));
}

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

TEST(WqbFrameTitle, GroupNameLeadsWhenAGroupIsOpen) {
  EXPECT_EQ(L"WQB (Larkspan) V3.2.0 Unicode", std::wstring(FrameTitle(L"WQB (Larkspan) V3.2.0", nullptr)));
  EXPECT_EQ(L"WQB (Larkspan) V3.2.0 Unicode", std::wstring(FrameTitle(L"WQB (Larkspan) V3.2.0", L"")));
  EXPECT_EQ(L"Prod - WQB (Larkspan) V3.2.0 Unicode", std::wstring(FrameTitle(L"WQB (Larkspan) V3.2.0", L"Prod")));
}
