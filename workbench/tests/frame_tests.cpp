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
  list.RemoveAt(0, 2);
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  EXPECT_EQ(L"c", Value(L"String0"));
  EXPECT_EQ(L"<none>", Value(L"String1"));
  CStringArray back;
  EXPECT_EQ(1, LoadFindHistory(kList, back));
}

// The histories only grow: a long one is written and read back whole.
TEST(WqbFindHistory, ALongHistoryIsKeptWhole) {
  CleanKey clean;
  CStringArray list;
  for (int i = 0; i < 120; ++i) {
    CString t;
    t.Format(L"text%d", i);
    list.Add(t);
  }
  ASSERT_EQ(1, SaveFindHistory(kList, list));
  EXPECT_EQ(L"text0", Value(L"String0"));
  EXPECT_EQ(L"text119", Value(L"String119"));
  CStringArray back;
  ASSERT_EQ(120, LoadFindHistory(kList, back));
  for (int i = 0; i < 120; ++i) EXPECT_EQ(std::wstring(list[i]), std::wstring(back[i]));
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
