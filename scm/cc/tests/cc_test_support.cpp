// Shared pieces of the ClearCase adaptor's tests.
#include "cc_test_support.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

namespace cctest {

// Gives each test its own folder tree and fake VOB, and reads back what the adaptor did to them.
// The folder held here is made once per suite and passed on through an environment variable; the
// VOB file and the tools' logs are looked for there. SetUp clears those files and registers the
// views and elements, Load then brings in the adaptor, and Log and State show the results.
// TearDown unloads the adaptor before it removes the files.
CString CcTest::standinDir;

namespace {

const wchar_t kProvider[] = L"SOFTWARE\\VelquinTests\\ClearCaseProvider";

void Element(const CString& path, bool folder) {
  fakecc::Element e;
  e.exists = true;
  e.folder = folder;
  e.version = 1;
  fakecc::Write((LPCWSTR)path, e);
}

}  // namespace

void CcTest::SetUpTestSuite() {
  standinDir = ScmWithoutBackslash(GetTempFilesFolder(1) + L"standins-cc");
  CreateDirectoryW(standinDir, nullptr);
  SetEnvironmentVariableW(L"QZ_STANDIN_DIR", standinDir);
  CoInitialize(nullptr);
}

void CcTest::SetUp() {
  // Repeats the cleaning that TearDown does, because a run that was broken off never got there.
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  SetEnvironmentVariableW(L"QZ_FAKECC_USER", nullptr);
  SetEnvironmentVariableW(L"QZ_FAKECC_HOST", nullptr);
  const wchar_t* files[] = {L"ccvob.ini", L"ccauto.log", L"cleartool.log", L"cleardlg.log", L"clearhistory.log",
                            L"clearvtree.log", L"clearexplorer.log"};
  for (const wchar_t* file : files) DeleteFileW(standinDir + L"\\" + file);
  root = FreshFolder(L"cc-");
  view = root + L"snap view\\";
  dyn = root + L"dyn\\";
  const wchar_t* folders[] = {L"snap view", L"snap view\\app dir", L"snap view\\fresh", L"snap view\\fresh\\sub", L"dyn"};
  for (const wchar_t* folder : folders) CreateDirectoryW(root + folder, nullptr);
  const wchar_t* texts[] = {L"app dir\\a.xml", L"app dir\\b.xml", L"app dir\\new1.xml", L"app dir\\new2.xml",
                            L"fresh\\sub\\n.xml"};
  for (const wchar_t* file : texts) WriteFileText(View(file), "<x/>\r\n");
  WriteFileText(dyn + L"d.xml", "<d/>\r\n");
  CString vob = fakecc::VobFile().c_str();
  // The views are keyed by their path without the trailing backslash, although view and dyn
  // themselves carry one.
  WritePrivateProfileStringW(L"Views", ScmWithoutBackslash(view), L"snapshot", vob);
  WritePrivateProfileStringW(L"Views", ScmWithoutBackslash(dyn), L"dynamic", vob);
  Element(ScmWithoutBackslash(view), true);
  Element(View(L"app dir"), true);
  Element(View(L"app dir\\a.xml"), false);
  Element(View(L"app dir\\b.xml"), false);
  Element(ScmWithoutBackslash(dyn), true);
  Element(dyn + L"d.xml", false);
}

void CcTest::TearDown() {
  // Unloading comes first: adaptor only borrows the host's object, so the pointer is cleared right
  // after and never used again.
  host.Unload();
  adaptor = nullptr;
  RemoveTree(root);
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  SetEnvironmentVariableW(L"QZ_FAKECC_USER", nullptr);
  SetEnvironmentVariableW(L"QZ_FAKECC_HOST", nullptr);
  EXPECT_EQ(L"", Missed()) << "dialogs that never came";
}

CNxdScmAdp* CcTest::Load() {
  // EXPECT is used because the ASSERT macros need a function that returns void. The callers write
  // ASSERT_TRUE(Load()) to stop at a null adaptor.
  EXPECT_TRUE(host.Scan(ProgramFolder(), L"ClearCase"));
  EXPECT_TRUE(host.Load(L"ClearCase", kKey));
  adaptor = host.Adaptor();
  EXPECT_EQ(1, host.InitializeResult());
  if (adaptor) host.SetProject(L"proj", root, root + L"start.xml");
  return adaptor;
}

std::wstring CcTest::Log(LPCWSTR tool) const { return ReadUtf8Text(standinDir + L"\\" + tool + L".log"); }

std::wstring CcTest::WaitForLog(LPCWSTR tool) const {
  for (int i = 0; i < 100; ++i) {
    std::wstring text = Log(tool);
    if (!text.empty()) return text;
    Sleep(100);
  }
  return std::wstring();
}

// A path that is no element gives "none". Version 1 checked out reserved by ann on pc1 gives "v1
// co ann@pc1 reserved".
std::wstring CcTest::State(const CString& path) {
  fakecc::Element e = fakecc::Read((LPCWSTR)path);
  if (!e.exists) return L"none";
  std::wstring text = L"v" + std::to_wstring(e.version);
  if (e.checkedOut) text += L" co " + e.user + L"@" + e.host + (e.reserved ? L" reserved" : L"");
  return text;
}

void CcTest::CheckOutAs(const CString& path, LPCWSTR user, LPCWSTR host) {
  // A null value removes the variable, so an empty argument means this process's own identity.
  // Both variables are removed again after the check-out; otherwise the adaptor's later commands
  // would run under the borrowed identity.
  SetEnvironmentVariableW(L"QZ_FAKECC_USER", *user ? user : nullptr);
  SetEnvironmentVariableW(L"QZ_FAKECC_HOST", *host ? host : nullptr);
  EXPECT_EQ(L"", fakecc::CheckOut((LPCWSTR)path, true)) << (LPCWSTR)path;
  SetEnvironmentVariableW(L"QZ_FAKECC_USER", nullptr);
  SetEnvironmentVariableW(L"QZ_FAKECC_HOST", nullptr);
}

CString ServerPathValue() {
  CScmRegKey key(HKEY_LOCAL_MACHINE, kProvider, FALSE);
  return ReadRegString(key, L"SCCServerPath");
}

void SetServerPath(LPCWSTR value) {
  CScmRegKey key(HKEY_LOCAL_MACHINE, kProvider, TRUE);
  WriteRegString(key, REG_SZ, L"SCCServerPath", value);
}

// Worked out from the registry at each call, so after SetServerPath it gives the folder of the new
// value.
CString ClearCaseFolder() { return ScmFolderPart(ServerPathValue()); }

}  // namespace cctest

// The temporary-files folder of the test program (the runner needs one).
const wchar_t* ScmTempFilesFolderName() { return L"CCTestFiles"; }
