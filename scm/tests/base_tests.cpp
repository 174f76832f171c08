// The adaptor base's helpers: quoting by the Windows rules, masking, path
// prefixes on separator boundaries, and protected registry values.
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>

// Tests the shared helpers against Windows itself where that is possible: quoted arguments go back
// through CommandLineToArgvW, and settings go through a real key under HKEY_CURRENT_USER. Masking,
// decoding and path handling are compared with fixed results. The name returned here is the one
// GetTempFilesFolder(1) is expected to append to the program's folder, and the same test needs the
// program to be called scm_base_tests.exe. The registry tests use one common key, so two runs at
// once under the same user would disturb each other.
const wchar_t* ScmTempFilesFolderName() { return L"ScmTestTempFiles"; }

namespace {

// Shows the argument as a started program would receive it. The program name in front takes the
// first place, so a well quoted argument gives argc 2; any other count comes back as a text such
// as "<3 arguments>", which makes the comparison fail readably.
std::wstring ParsedBack(const CString& quoted) {
  CString line = L"prog.exe " + quoted;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line, &argc);
  std::wstring arg = argc == 2 ? argv[1] : L"<" + std::to_wstring(argc) + L" arguments>";
  // The strings lie in the same block as argv, so it can be freed only after arg has its copy.
  LocalFree(argv);
  return arg;
}

TEST(ScmQuoting, EveryArgumentComesBackAsItWas) {
  const wchar_t* cases[] = {L"plain",
                            L"two words",
                            L"",
                            L"say \"hi\"",
                            L"C:\\Program Files\\",
                            L"C:\\a\\b",
                            L"back\\\\\"quote",
                            L"trailing\\\\",
                            L"\\\\server\\share\\",
                            L"\" -d :pserver:x@evil:/r \"",
                            L"tab\there",
                            L"line\r\nbreak"};
  for (const wchar_t* arg : cases) {
    EXPECT_EQ(std::wstring(arg), ParsedBack(ScmQuoteArg(arg))) << "quoted as " << ScmQuoteArg(arg).GetString();
    EXPECT_EQ(std::wstring(arg), ParsedBack(ScmQuoteArgIfNeeded(arg))) << arg;
  }
  // Ordinary values keep the form the command lines are written with.
  EXPECT_STREQ(L"\"proj\\forms\\main.xml\"", ScmQuoteArg(L"proj\\forms\\main.xml").GetString());
  EXPECT_STREQ(L":pserver:u@h:/r", ScmQuoteArgIfNeeded(L":pserver:u@h:/r").GetString());
  // Without the quotes an empty argument would vanish and the next one would take its place.
  EXPECT_STREQ(L"\"\"", ScmQuoteArgIfNeeded(L"").GetString());
}

TEST(ScmQuoting, SecretsAreMasked) {
  EXPECT_STREQ(L"root :pserver:bob:********@h and ********", ScmMaskSecret(L"root :pserver:bob:pw1@h and pw1", L"pw1").GetString());
  EXPECT_STREQ(L"nothing to hide", ScmMaskSecret(L"nothing to hide", L"").GetString());
  // On a command line the secret stands quoted; that form is masked as well as the raw one.
  const wchar_t* secrets[] = {L"pw \"1\" -usr x", L"a\\\"b", L"ends\\", L"\"quoted\""};
  for (const wchar_t* secret : secrets) {
    // The secret appears twice, quoted and raw. Masking only the raw form would leave a backslash
    // over for "ends\", and would miss the quoted form of a\"b altogether.
    CString line = L"hco -usr alice -pw " + ScmQuoteArg(secret) + L" said " + secret;
    CString masked = ScmMaskSecret(line, secret);
    EXPECT_STREQ(L"hco -usr alice -pw \"********\" said ********", masked.GetString()) << secret;
  }
}

// The expected letters of the old line need Korean as the system's ANSI code page.
TEST(ScmText, EachLineIsUtf8WhenItCanBeElseAnsi) {
  // An older line in the ANSI code page (here Korean) beside newer UTF-8 ones.
  const std::string ansi = "\xB0\xCB\xC5\xE4 old\n";  // "검토 old"
  const std::string utf8 = "\xEC\x99\x84\xEB\xA3\x8C new\r\n";  // "완료 new"
  // The last line has no line break, so the end of the bytes has to end a line too.
  const std::string bytes = utf8 + ansi + utf8 + "\xEC\x99\x84";
  CString text = ScmTextOfBytes(bytes.data(), bytes.size(), SCM_TEXT_UTF8_OR_ANSI);
  EXPECT_STREQ(L"\uC644\uB8CC new\r\n\uAC80\uD1A0 old\n\uC644\uB8CC new\r\n\uC644", text.GetString());
  CString ansiOnly = ScmTextOfBytes(ansi.data(), ansi.size(), SCM_TEXT_ANSI);
  EXPECT_STREQ(L"\uAC80\uD1A0 old\n", ansiOnly.GetString());
}

TEST(ScmPaths, PrefixesEndAtSeparators) {
  // C:\Work2 begins with C:\Work but is not below it. Case is ignored, a folder counts as under
  // itself with an empty relative path, and a path outside the folder comes back whole.
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    BOOL under;
    const wchar_t* relative;
  } cases[] = {
      {L"C:\\Work\\a.xml", L"C:\\Work", TRUE, L"a.xml"},
      {L"C:\\Work\\a.xml", L"C:\\Work\\", TRUE, L"a.xml"},
      {L"c:\\work\\Sub\\A.xml", L"C:\\WORK\\", TRUE, L"Sub\\A.xml"},
      {L"C:\\Work2\\a.xml", L"C:\\Work", FALSE, L"C:\\Work2\\a.xml"},
      {L"C:\\Work", L"C:\\Work", TRUE, L""},
      {L"D:\\x\\C:\\Work\\a.xml", L"C:\\Work", FALSE, L"D:\\x\\C:\\Work\\a.xml"},
      {L"\\lead.xml", L"", FALSE, L"lead.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.under, ScmIsUnderFolder(c.path, c.folder)) << c.path << " in " << c.folder;
    EXPECT_STREQ(c.relative, ScmRelativePath(c.path, c.folder).GetString()) << c.path << " in " << c.folder;
  }
  EXPECT_STREQ(L"C:\\w\\a\\b.x", ScmJoinPath(L"C:\\w", L"a\\b.x").GetString());
  EXPECT_STREQ(L"C:\\w\\a", ScmJoinPath(L"C:\\w\\", L"a").GetString());
  EXPECT_STREQ(L"a\\b", ScmFolderPart(L"a\\b\\c.txt").GetString());
  EXPECT_STREQ(L"c.txt", ScmNamePart(L"a\\b\\c.txt").GetString());
  EXPECT_STREQ(L"", ScmFolderPart(L"c.txt").GetString());
  EXPECT_STREQ(L"lib.txt", ScmNamePart(L"lib/lib.txt").GetString());
}

TEST(ScmPaths, TheTemporaryFilesFolderIsBesideTheHostProgram) {
  CString program = GetTempFilesFolder(0);
  CString temporary = GetTempFilesFolder(1);
  EXPECT_EQ(L'\\', program[program.GetLength() - 1]);
  EXPECT_STREQ((program + L"ScmTestTempFiles\\").GetString(), temporary.GetString());
  EXPECT_TRUE(ScmFolderExists(temporary));
  EXPECT_TRUE(ScmFileExists(program + L"scm_base_tests.exe"));
}

class ScmRegistryTest : public ::testing::Test {
 protected:
  // Deleting beforehand as well removes what an interrupted run may have left.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  static constexpr const wchar_t* kKey = L"Software\\VelquinTests\\ScmBase";
};

TEST_F(ScmRegistryTest, PasswordsAreStoredProtectedAndOldClearValuesStillRead) {
  CScmRegKey key(HKEY_CURRENT_USER, kKey, TRUE);
  ASSERT_TRUE(key.IsOpen());
  ASSERT_EQ(1, WriteProtectedRegString(key, L"Secret", L":pserver:bob:s3cret@host:/repo"));
  CString stored = ReadRegString(key, L"Secret");
  // Read without unprotecting, to see what really stands in the registry.
  EXPECT_EQ(-1, stored.Find(L"s3cret")) << stored.GetString();
  EXPECT_STREQ(L":pserver:bob:s3cret@host:/repo", ReadProtectedRegString(key, L"Secret").GetString());
  // Protected values are long: one far beyond a 512-byte buffer reads whole.
  CString longRoot = L":pserver:bob:s3cret@host:/" + CString(L'r', 400);
  ASSERT_EQ(1, WriteProtectedRegString(key, L"Long", longRoot));
  // The clear text has 26 + 400 = 426 characters; only the protected form exceeds 512, which this
  // line makes sure of.
  EXPECT_GT(ReadRegString(key, L"Long").GetLength(), 512);
  EXPECT_STREQ(longRoot.GetString(), ReadProtectedRegString(key, L"Long").GetString());
  // A value that an older version wrote in the clear.
  ASSERT_EQ(1, WriteRegString(key, REG_SZ, L"Legacy", L":pserver:bob:old@host:/repo"));
  EXPECT_STREQ(L":pserver:bob:old@host:/repo", ReadProtectedRegString(key, L"Legacy").GetString());
  EXPECT_STREQ(L"", ReadRegString(key, L"Missing").GetString());
}

TEST_F(ScmRegistryTest, KeysOpenForReadingOnlyWhenTheyExist) {
  // SetUp has removed the key, so this open must fail and must not create it; the last open
  // succeeds only because the second call created the key.
  EXPECT_EQ(nullptr, OpenSettingsKey(HKEY_CURRENT_USER, kKey, FALSE));
  HKEY created = OpenSettingsKey(HKEY_CURRENT_USER, kKey, TRUE);
  ASSERT_NE(nullptr, created);
  RegCloseKey(created);
  HKEY opened = OpenSettingsKey(HKEY_CURRENT_USER, kKey, FALSE);
  EXPECT_NE(nullptr, opened);
  if (opened) RegCloseKey(opened);
}

}  // namespace
