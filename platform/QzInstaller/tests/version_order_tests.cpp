// The order in which the installer control stand-in takes update versions:
// part by part, as numbers.
#include "QzVersionOrder.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionOrder, PartsCompareAsNumbersThenAsText) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int order;  // a against b: -1 older, 0 the same, 1 newer
  } cases[] = {
      {L"3.10", L"3.9", 1},         {L"3.9", L"3.10", -1},        {L"10", L"9", 1},
      {L"3.2.0.7", L"3.2.0.7", 0},  {L"3.2.1.0", L"3.2.0.7", 1},  {L"3.1", L"3.1.0", 0},
      {L"3.1.0.0", L"3.1", 0},      {L"3.1.1", L"3.1", 1},        {L"3.07", L"3.7", 0},
      {L"3.100", L"3.99.9", 1},     {L"2.99", L"10.0", -1},       {L"3.1b", L"3.1a", 1},
      {L"3.1B", L"3.1b", 0},        {L"3.1", L"3.1a", -1},        {L"", L"0", 0},
      {L"12345678901234567890", L"9999999999999999999", 1},  // beyond any integer type
  };
  for (const Case& c : cases) {
    int got = qzversion::CompareVersions(c.a, c.b);
    EXPECT_EQ(c.order, got > 0 ? 1 : (got < 0 ? -1 : 0)) << c.a << " against " << c.b;
    int back = qzversion::CompareVersions(c.b, c.a);
    EXPECT_EQ(-c.order, back > 0 ? 1 : (back < 0 ? -1 : 0)) << c.b << " against " << c.a;
  }
}

}  // namespace
