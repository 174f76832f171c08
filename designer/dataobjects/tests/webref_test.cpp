// Web references without windows: the address history's values, the name
// suggested for a service, the address an item gives, the local web
// server's root and its ".asmx" files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "NxdWebRef.h"

namespace {

namespace fs = std::filesystem;

// Per-user key used only by these tests; the fixture deletes it around each test, so nothing a
// user has stored may live here.
const wchar_t kTestKey[] = L"Software\\VelquinTests\\WebRefHistory";

std::wstring ReadValue(const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (::RegGetValueW(HKEY_CURRENT_USER, kTestKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return L"<none>";
  return text;
}

// A key that cannot be opened counts as 0, the same as a key without values.
DWORD ValueCount() {
  HKEY key = nullptr;
  DWORD count = 0;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
  ::RegCloseKey(key);
  return count;
}

class WebRefHistory : public ::testing::Test {
 protected:
  // The result is ignored because the key is normally absent. Deleting here as well as in TearDown
  // clears what an aborted run left behind.
  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
};

}  // namespace

TEST_F(WebRefHistory, SixteenValuesThenTheLastIsOverwritten) {
  NxdWebRefAddresses addresses(kTestKey);
  addresses.Load();
  ASSERT_EQ(4u, addresses.Items().size()) << "no key: the fixed items only";
  EXPECT_EQ(L"Localhost", addresses.Items()[0]);
  EXPECT_EQ(L"Test Microsoft Directory (Test Web Service)", addresses.Items()[3]);
  // The value name follows the item count after the add: the first address makes 5 items and goes
  // to "01", the sixteenth makes 20 and goes to "16", and the next two reuse "16".
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(1, addresses.Add(L"http://h/s" + std::to_wstring(i) + L"?WSDL")) << i;
  EXPECT_EQ(22u, addresses.Items().size()) << "the list keeps every address of this opening";
  EXPECT_EQ(16u, ValueCount());
  EXPECT_EQ(L"http://h/s1?WSDL", ReadValue(L"01"));
  EXPECT_EQ(L"http://h/s15?WSDL", ReadValue(L"15"));
  EXPECT_EQ(L"http://h/s18?WSDL", ReadValue(L"16")) << "the 17th and 18th went to value 16";

  // An address the list holds in another case is neither added nor stored.
  EXPECT_EQ(0, addresses.Add(L"HTTP://H/S3?wsdl"));
  // The fixed items take part in the duplicate check too, again without regard to case.
  EXPECT_EQ(0, addresses.Add(L"localhost"));
  EXPECT_EQ(22u, addresses.Items().size());
  EXPECT_EQ(16u, ValueCount());

  NxdWebRefAddresses again(kTestKey);
  again.Load();
  // 4 fixed items plus 16 stored ones. s16 and s17 were overwritten in value "16", so s18 follows
  // s15 as the last item.
  ASSERT_EQ(20u, again.Items().size());
  EXPECT_EQ(L"http://h/s1?WSDL", again.Items()[4]);
  EXPECT_EQ(L"http://h/s18?WSDL", again.Items()[19]);
}

TEST(WebRefTexts, ValueNamesSuggestedNamesAndAddresses) {
  struct {
    int count;
    const wchar_t* name;
  } values[] = {{5, L"01"}, {13, L"09"}, {19, L"15"}, {20, L"16"}, {21, L"16"}, {40, L"16"}};
  for (const auto& v : values) EXPECT_EQ(v.name, NxdWebRefAddresses::ValueName(v.count)) << v.count;

  struct {
    // A run of characters outside ASCII letters becomes one underscore, so " : " and "__" each
    // shrink to "_". Only the "service : " prefix is dropped; "Provider : " stays as part of the
    // name.
    const wchar_t *text, *name;
  } names[] = {{L" my-svc.x", L"_my_svc_x"},
               {L"service : A  B", L"A_B"},
               {L"Calc", L"Calc"},
               {L"a__b", L"a_b"},
               {L"Provider : Acme", L"Provider_Acme"},
               {L"\x00C4rger", L"_rger"},
               {L"", L""}};
  for (const auto& n : names) EXPECT_EQ(n.name, NxdSuggestedWebRefName(n.text)) << n.text;

  struct {
    // The text up to " : " is removed, then the part from the last "#", so "#x#y" loses only "#y".
    // Neither mark counts at the very start of the text, which is why the last two rows keep
    // theirs.
    const wchar_t *text, *address;
  } addresses[] = {{L"Overview URL : http://h/a.wsdl#Binding", L"http://h/a.wsdl"},
                   {L"Overview URL : http://h/a.wsdl#x#y", L"http://h/a.wsdl#x"},
                   {L"http://h/orders.asmx?WSDL", L"http://h/orders.asmx?WSDL"},
                   {L" : http://h/x", L" : http://h/x"},
                   {L"Overview URL : #only", L"#only"}};
  for (const auto& a : addresses) EXPECT_EQ(a.address, NxdWebRefAddressOf(a.text)) << a.text;
}

TEST(WebRefLocalServer, AsmxFilesBelowTheRootWithTheirAddresses) {
  const fs::path root = fs::temp_directory_path() / L"nxd_webref_root";
  fs::remove_all(root);
  fs::create_directories(root / L"sub" / L"deep");
  fs::create_directories(root / L"secret");
  // Stock.ASMX checks that the extension matches in either case, x.asmx.bak that it must come
  // last, and Hidden.asmx has a good name so that only its folder can exclude it.
  for (const wchar_t* file : {L"orders.asmx", L"readme.txt", L"sub\\Stock.ASMX", L"sub\\deep\\x.asmx.bak",
                              L"sub\\deep\\Deep.asmx", L"secret\\Hidden.asmx"})
    std::ofstream(root / file) << "x";
  ::SetFileAttributesW((root / L"secret").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);

  // Both the root and the base address end in a separator here, yet the expected addresses have a
  // single slash at the join.
  std::vector<NxdAsmxFile> files = NxdFindAsmxFiles(root.wstring() + L"\\", L"http://127.0.0.1:8080/");
  std::vector<std::wstring> seen;
  for (const NxdAsmxFile& f : files) seen.push_back(f.name + L"=" + f.url);
  // Sorting keeps the check independent of the order of the search. Capitals sort before small
  // letters, so "orders" comes last.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ((std::vector<std::wstring>{L"Deep=http://127.0.0.1:8080/sub/deep/Deep.asmx?WSDL",
                                       L"Stock=http://127.0.0.1:8080/sub/Stock.ASMX?WSDL",
                                       L"orders=http://127.0.0.1:8080/orders.asmx?WSDL"}),
            seen)
      << "a hidden folder and names that only hold .asmx are skipped; the path keeps its case";
  EXPECT_TRUE(NxdFindAsmxFiles((root / L"missing").wstring(), L"http://h").empty());
  ::SetFileAttributesW((root / L"secret").c_str(), FILE_ATTRIBUTE_DIRECTORY);
  // The checks above are EXPECTs, not ASSERTs, so this cleanup is reached even when one fails.
  fs::remove_all(root);
}
