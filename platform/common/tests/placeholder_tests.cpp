// The leading placeholder of a runtime settings path and the plain folders
// its codes name.
#include "QzPathPlaceholders.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// rest is the index just after the closing percent sign: 6 for "%root%Sub", 15 for "%PROGRAM
// FILES%x". Without a closed leading name it must be set to 0.
TEST(PathPlaceholders, LeadingNameCodeAndRest) {
  const struct {
    const wchar_t* path;
    int code;
    size_t rest;
    const wchar_t* out;  // what out holds after (it starts as "untouched")
  } cases[] = {
      {L"", qzpath::kNoPlaceholder, 0, L""},
      {L"C:\\plain", qzpath::kNoPlaceholder, 0, L"C:\\plain"},
      {L"{%ROOT%}", qzpath::kNoPlaceholder, 0, L"untouched"},
      {L"%ROOT", qzpath::kUnclosed, 0, L"%ROOT"},
      {L"%root%Sub", 1, 6, L"untouched"},
      {L"%PROGRAM FILES%x", 4, 15, L"untouched"},
      {L"%USERAPP_VQP%", 49185, 13, L"untouched"},
      {L"%Nobody%x", qzpath::kAlias, 8, L"untouched"},
  };
  for (const auto& c : cases) {
    // "untouched" shows whether the call wrote out at all, and 99 exposes a call that never sets
    // rest.
    std::wstring out = L"untouched";
    size_t rest = 99;
    EXPECT_EQ(c.code, qzpath::FindPlaceholder(c.path, out, rest)) << c.path;
    EXPECT_EQ(c.rest, rest) << c.path;
    EXPECT_EQ(std::wstring(c.out), out) << c.path;
  }
}

TEST(PathPlaceholders, PlainCodesNameTheMachineFolders) {
  Qz_MachineFolders f;
  f.root = L"R\\";
  f.lowData = L"L\\";
  f.personal = L"P\\";
  // Addresses are compared, so the answer must point into f itself, not at a copy.
  EXPECT_EQ(&f.root, qzpath::MachineFolder(f, 1));
  EXPECT_EQ(&f.lowData, qzpath::MachineFolder(f, 32781));
  EXPECT_EQ(&f.lowData, qzpath::MachineFolder(f, 12307));
  EXPECT_EQ(&f.personal, qzpath::MachineFolder(f, 49175));
  for (int code : {4101, 12295, 12296, 32792, int(qzpath::kAlias)}) EXPECT_EQ(nullptr, qzpath::MachineFolder(f, code)) << code;
}

TEST(PathPlaceholders, ExpansionStopsAtItsDepth) {
  int depth = 0, calls = 0;
  // Declared before the lambda because the lambda passes itself back to Expand. Each call adds a
  // plus and expands again, endless without the depth limit; the eight pluses expected stand for
  // eight nested calls.
  std::function<void(const std::wstring&, std::wstring&)> again;
  again = [&](const std::wstring& t, std::wstring& out) {
    ++calls;
    out = qzpath::Expand(t + L"+", depth, again);
  };
  EXPECT_EQ(L"a++++++++", qzpath::Expand(L"a", depth, again));
  EXPECT_EQ(qzpath::kMaxDepth, calls);
  EXPECT_EQ(0, depth);
}

}  // namespace
