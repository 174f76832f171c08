// Registry round trips of the value kinds the library and its callers use.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <qzwqinfo/Registry.h>
#include <string>

namespace {

// SetUp and TearDown delete this key with everything below it, so the path must belong to these
// tests alone.
const wchar_t kTestKey[] = L"Software\\VelquinTests\\WQInfoRegistry";

// GoogleTest builds a new fixture for each test, so reg starts without a key and no value passes
// from one test to the next.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // A run that stopped before TearDown may have left values behind, which would upset the
    // enumeration counts. The result is ignored because the key is normally absent.
    CRegistry().DeleteKey(CRegistry::currentUser, kTestKey);
    ASSERT_EQ(1, reg.CreateKey(CRegistry::currentUser, kTestKey));
  }
  void TearDown() override {
    // Windows removes a deleted key only once its last handle is closed, so reg lets go before the
    // delete.
    reg.CloseKey();
    CRegistry().DeleteKey(CRegistry::currentUser, kTestKey);
  }
  // Raw data under the test key, for values that SetValue does not write.
  void PutRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    // The size is in bytes. A failed ASSERT leaves only this helper, and the calling test goes on
    // with the failure recorded.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(reg.GetKey(), name, 0, type, (const BYTE*)data, size));
  }
  DWORD RawSize(const wchar_t* name) {
    DWORD size = 0;
    // With a null data pointer Windows reports just the byte count. A missing value leaves size at
    // 0.
    RegQueryValueExW(reg.GetKey(), name, nullptr, nullptr, nullptr, &size);
    return size;
  }
  CRegistry reg;
};

TEST_F(RegistryTest, TextRoundTripsWholeAtEveryLength) {
  struct Case { const wchar_t* name; std::wstring text; };
  const Case cases[] = {
      {L"Empty", L""},
      {L"Short", L"C:\\Program Files\\Velquin"},
      {L"Hangul", L"\xD55C\xAE00 text"},
      {L"Long", std::wstring(700, L'x') + L"end"},       // beyond the first 256 bytes
      {L"Longer", std::wstring(5000, L'y') + L"end"},    // beyond room + 2048 too
  };
  for (const Case& c : cases) {
    ASSERT_EQ(1, reg.SetValue(c.name, c.text.c_str(), 0)) << c.name;
    // The old text shows that a read replaces the string, also when the stored text is empty.
    CString back = L"stale";
    EXPECT_EQ(1, reg.GetValue(c.name, back)) << c.name;
    EXPECT_EQ(c.text, std::wstring(back.GetString())) << c.name;
    // The stored size includes the terminator at two bytes a character: empty text takes 2 bytes,
    // the 703 characters of Long take 704 * 2 = 1408.
    EXPECT_EQ((c.text.size() + 1) * 2, RawSize(c.name)) << c.name;
  }
}

TEST_F(RegistryTest, NumbersAndRawDataAreReadWithoutLookingAtTheType) {
  // The cast selects the number overload. All four bytes differ, so a lost or swapped byte would
  // show.
  ASSERT_EQ(1, reg.SetValue(L"Mode", (DWORD)0xDEADBEEF, 1));
  DWORD n = 0;
  EXPECT_EQ(1, reg.GetValue(L"Mode", n));
  EXPECT_EQ(0xDEADBEEFu, n);
  DWORD type = 0;
  RegQueryValueExW(reg.GetKey(), L"Mode", nullptr, &type, nullptr, nullptr);
  EXPECT_EQ((DWORD)REG_DWORD, type);

  // A string without a terminator is read to the end of its data.
  const wchar_t raw[] = {L'a', L'b', L'c'};
  // Six bytes for three characters: the reader has to take the end from the size, since no zero
  // follows.
  PutRaw(L"NoZero", REG_SZ, raw, sizeof raw);
  CString text;
  EXPECT_EQ(1, reg.GetValue(L"NoZero", text));
  EXPECT_STREQ(L"abc", text.GetString());
  // A string read as a number gives its first four bytes.
  EXPECT_EQ(1, reg.GetValue(L"NoZero", n));
  // Little-endian order puts 'a' (0x61) in the low word and 'b' (0x62) in the high one, giving
  // 0x00620061; 'c' is not read.
  EXPECT_EQ((DWORD)(L'a' | (L'b' << 16)), n);
}

TEST_F(RegistryTest, VariantsByTheValueType) {
  ASSERT_EQ(1, reg.SetValue(L"Text", L"abc"));
  ASSERT_EQ(1, reg.SetValue(L"Number", (DWORD)42));
  const wchar_t expand[] = L"%TEMP%\\x";
  PutRaw(L"Expand", REG_EXPAND_SZ, expand, sizeof expand);
  const BYTE bytes[] = {1, 2, 3};
  PutRaw(L"Binary", REG_BINARY, bytes, sizeof bytes);
  struct Case { const wchar_t* name; int result; int type; const wchar_t* text; };
  // Expandable text comes back with %TEMP% unexpanded. Binary data counts as a failure, with the
  // same result as a missing value.
  const Case cases[] = {
      {L"Text", 1, QZ_VT_STRING, L"abc"},
      {L"Expand", 1, QZ_VT_STRING, L"%TEMP%\\x"},
      {L"Number", 1, QZ_VT_INT, L"42"},
      {L"Binary", 0, QZ_VT_EMPTY, L""},
      {L"Missing", 0, QZ_VT_EMPTY, L""},
  };
  for (const Case& c : cases) {
    // Starting from a string shows that a failed read also resets the variant to empty.
    Qz_Variant v(L"stale");
    EXPECT_EQ(c.result, reg.GetValue(c.name, v)) << c.name;
    EXPECT_EQ(c.type, v.GetType()) << c.name;
    EXPECT_STREQ(c.text, v.ToString().GetString()) << c.name;
  }
}

TEST_F(RegistryTest, AbsentValuesAndClosedKeysFail) {
  // Both outputs start with old contents because a failed read must clear them, not leave them as
  // they were.
  CString text = L"stale";
  DWORD n = 7;
  EXPECT_EQ(0, reg.GetValue(L"Missing", text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(0, reg.GetValue(L"Missing", n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, reg.DeleteValue(L"Missing"));

  // After a failed open the wrapper holds no handle, and its later calls report 0.
  CRegistry none;
  EXPECT_EQ(0, none.OpenKey(CRegistry::currentUser, L"Software\\VelquinTests\\NoSuchKey"));
  EXPECT_EQ(nullptr, none.GetKey());
  EXPECT_EQ(0, none.SetValue(L"x", L"y", 1));
  EXPECT_EQ(0, none.GetValue(L"x", text));
  EXPECT_EQ(0, none.FlushKey());
  none.CloseKey();  // harmless without a key
}

TEST_F(RegistryTest, EnumerationDeletionAndReopen) {
  ASSERT_EQ(1, reg.SetValue(L"One", L"1"));
  ASSERT_EQ(1, reg.SetValue(L"Two", (DWORD)2));
  CRegistry sub;
  // One call creates both levels, Child and Grandchild.
  ASSERT_EQ(1, sub.CreateKey(CRegistry::currentUser, (std::wstring(kTestKey) + L"\\Child\\Grandchild").c_str()));
  ASSERT_EQ(1, sub.SetValue(L"Deep", L"value"));
  sub.CloseKey();

  wchar_t name[64];
  // Only the results are checked for values, as Windows promises no order for them.
  EXPECT_EQ(1, reg.GetEnumValue(0, name, 64));
  EXPECT_EQ(1, reg.GetEnumValue(1, name, 64));
  EXPECT_EQ(0, reg.GetEnumValue(2, name, 64));  // the count itself
  EXPECT_EQ(1, reg.GetEnumKey(0, name, 64));
  EXPECT_STREQ(L"Child", name);
  // Only direct children are listed, so Grandchild does not count.
  EXPECT_EQ(0, reg.GetEnumKey(1, name, 64));

  EXPECT_EQ(1, reg.DeleteValue(L"One"));
  // One value is left after the deletion, so index 1 is now past the end.
  EXPECT_EQ(0, reg.GetEnumValue(1, name, 64));
  EXPECT_EQ(1, reg.FlushKey());

  // A key with sub-keys goes whole; the open key is not needed for it.
  EXPECT_EQ(1, sub.DeleteKey(CRegistry::currentUser, (std::wstring(kTestKey) + L"\\Child").c_str()));
  EXPECT_EQ(0, sub.OpenKey(CRegistry::currentUser, (std::wstring(kTestKey) + L"\\Child").c_str()));

  // OpenKey on a wrapper that holds a key replaces it.
  EXPECT_EQ(1, reg.OpenKey(CRegistry::currentUser, kTestKey));
  DWORD two = 0;
  EXPECT_EQ(1, reg.GetValue(L"Two", two));
  EXPECT_EQ(2u, two);
}

TEST_F(RegistryTest, RootKeysAreThePredefinedHandles) {
  EXPECT_EQ((ULONG_PTR)HKEY_CURRENT_USER, (ULONG_PTR)CRegistry::currentUser);
  EXPECT_EQ((ULONG_PTR)HKEY_LOCAL_MACHINE, (ULONG_PTR)CRegistry::localMachine);
  EXPECT_EQ((ULONG_PTR)HKEY_CLASSES_ROOT, (ULONG_PTR)CRegistry::classesRoot);
  EXPECT_EQ((ULONG_PTR)HKEY_USERS, (ULONG_PTR)CRegistry::users);
  CRegistry empty;
  EXPECT_EQ(0, empty.DeleteKey(CRegistry::currentUser, L""));  // never a whole root
}

} // namespace
