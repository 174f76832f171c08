// Shared pieces of the SourceSafe adaptor's tests.
#include "vss_test_support.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <shlobj.h>

namespace vsstest {

CString VssTest::standinDir;

CScmDispatch OpenDatabase(const CString& ini, LPCWSTR user, LPCWSTR password) {
  CoInitialize(nullptr);
  CLSID clsid;
  IDispatch* created = nullptr;
  if (FAILED(CLSIDFromProgID(L"SourceSafe", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)&created)))
    return CScmDispatch();
  CScmDispatch database(created, false);
  if (FAILED(database.Call(L"Open", CScmVariant((LPCWSTR)ini), CScmVariant(user), CScmVariant(password))))
    return CScmDispatch();
  return database;
}

CString StandinFolder() { return VssTest::standinDir; }

void VssTest::SetUpTestSuite() {
  standinDir = ScmWithoutBackslash(GetTempFilesFolder(1) + L"standins");
  CreateDirectoryW(standinDir, nullptr);
  SetEnvironmentVariableW(L"QZ_STANDIN_DIR", standinDir);
  SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", nullptr);
  // The adaptor starts the comparison program of its own folder: the
  // recorder goes there in this test's own view of the program folder.
  ASSERT_TRUE(CopyFileW(ProgramFolder() + L"tests\\WinMerge320U.exe", ProgramFolder() + L"WinMerge320U.exe", FALSE));
}

// The logs lie in the suite's shared folder, not below root, so a new root alone would leave the
// previous test's lines readable. A failing ASSERT here skips the test body, while TearDown still
// runs.
void VssTest::SetUp() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  DeleteFileW(standinDir + L"\\vss.log");
  DeleteFileW(standinDir + L"\\winmerge.log");
  // The comparison recorder's copies of the files it was given.
  WIN32_FIND_DATAW found;
  HANDLE copies = FindFirstFileW(standinDir + L"\\winmerge-*.txt", &found);
  // FindFirstFileW already yields the first match, so the loop deletes before asking for the next.
  // cFileName is a bare name and needs the folder in front.
  for (BOOL more = copies != INVALID_HANDLE_VALUE; more; more = FindNextFileW(copies, &found))
    DeleteFileW(standinDir + L"\\" + found.cFileName);
  if (copies != INVALID_HANDLE_VALUE) FindClose(copies);
  DeleteFileW(standinDir + L"\\ssexp.log");
  root = FreshFolder(L"vss-");
  CString dbFolder = root + L"db";
  CreateDirectoryW(dbFolder, nullptr);
  CreateDirectoryW(dbFolder + L"\\data", nullptr);
  ini = dbFolder + L"\\srcsafe.ini";
  // The passwords must match kAlicePassword and the literal in CheckOutAsBob, or OpenDatabase
  // gives back an empty object.
  WriteFileText(ini, "[Users]\r\nalice=alice-pw\r\nbob=bob-pw\r\n");
  WriteFileText(dbFolder + L"\\data\\_project.ini", "[Item]\r\nDeleted=0\r\n");
  work = root + L"My Work\\";
  // The empty entry creates the working folder itself. Parents come before children, because
  // CreateDirectoryW makes just the last folder of a path.
  const wchar_t* folders[] = {L"", L"App", L"App\\Forms"};
  for (const wchar_t* folder : folders) CreateDirectoryW(work + folder, nullptr);
  db = OpenDatabase(ini, L"alice", kAlicePassword);
  ASSERT_FALSE(db.IsNull()) << "the stand-in server is not registered";
  CScmDispatch rootProject, app, forms;
  ASSERT_HRESULT_SUCCEEDED(db.Fetch(L"VSSItem", CScmVariant(L"$/"), CScmVariant(false), &rootProject));
  ASSERT_HRESULT_SUCCEEDED(rootProject.Fetch(L"NewSubproject", CScmVariant(L"App"), CScmVariant(L""), &app));
  ASSERT_HRESULT_SUCCEEDED(app.Fetch(L"NewSubproject", CScmVariant(L"Forms"), CScmVariant(L""), &forms));
  struct File {
    const CScmDispatch* project;
    LPCWSTR relative;
    const char* text;
  } files[] = {{&app, L"App\\a.xml", "<a/>\r\n"}, {&app, L"App\\b.xml", "<b/>\r\n"},
               {&forms, L"App\\Forms\\f.xml", "<f/>\r\n"}};
  for (const File& f : files) {
    WriteFileText(Local(f.relative), f.text);
    ASSERT_HRESULT_SUCCEEDED(f.project->Call(L"Add", CScmVariant((LPCWSTR)Local(f.relative)), CScmVariant(L"first"),
                                             CScmVariant(0L)));
  }
  // Drops the lines logged by the set-up calls above, so Log begins with the test's own.
  DeleteFileW(standinDir + L"\\vss.log");
}

// The host is unloaded first and the pointer obtained from it cleared. The database object is
// released before the folder holding its files is removed.
void VssTest::TearDown() {
  host.Unload();
  adaptor = nullptr;
  db.Release();
  RemoveTree(root);
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  EXPECT_EQ(L"", Missed()) << "dialogs that never came";
}

// Uses EXPECT because ASSERT needs a void function; without an adaptor the answer is null. The
// four options are set to 0 on each load, so a test turns one on after Load, not before.
CNxdScmAdp* VssTest::Load(bool withLogin) {
  EXPECT_TRUE(host.Scan(ProgramFolder(), L"SourceSafe"));
  EXPECT_TRUE(host.Load(L"SourceSafe", kKey));
  adaptor = host.Adaptor();
  if (!adaptor) return nullptr;
  const wchar_t* options[] = {L"Checking", L"Recursive", L"ShowDlg", L"DesignFlag"};
  for (const wchar_t* option : options) adaptor->SetOption(option, 0);
  if (withLogin) {
    adaptor->AdaptorText[1] = ini;
    adaptor->AdaptorText[2] = L"alice";
    adaptor->AdaptorText[3] = kAlicePassword;
    adaptor->AdaptorText[4] = ScmWithoutBackslash(work);
  }
  return adaptor;
}

// An empty prefix matches each line. A last line without a line feed still counts and gets one:
// for "Open a", a line feed and "Add b", the lines end at 6 and 12, and the prefix "Add" answers
// "Add b" with a line feed.
std::wstring VssTest::Log(LPCWSTR prefix) const {
  std::wstring text = ReadUtf8Text(standinDir + L"\\vss.log");
  std::wstring out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    line = text.substr(start, end - start);
    if (line.compare(0, wcslen(prefix), prefix) == 0) out += line + L"\n";
    start = end + 1;
  }
  return out;
}

std::wstring VssTest::WinMergeLog() const {
  return ReadUtf8Text(standinDir + L"\\winmerge.log");
}

// Opens a second session, so db stays alice's. The local copy goes below root, away from alice's
// working folder, and TearDown removes it. A failing ASSERT ends just this helper; the calling
// test goes on.
void VssTest::CheckOutAsBob(LPCWSTR spec) {
  CScmDispatch bob = OpenDatabase(ini, L"bob", L"bob-pw"), item;
  ASSERT_HRESULT_SUCCEEDED(bob.Fetch(L"VSSItem", CScmVariant(spec), CScmVariant(false), &item));
  CString bobs = root + L"bob";
  CreateDirectoryW(bobs, nullptr);
  ASSERT_HRESULT_SUCCEEDED(item.Call(L"CheckOut", CScmVariant(L""), CScmVariant((LPCWSTR)(bobs + L"\\x.xml")),
                                     CScmVariant(0L)));
}

CString ServerPathValue() {
  CScmRegKey key(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\SourceSafe", FALSE);
  return ReadRegString(key, L"SCCServerPath");
}

// The value is machine-wide and TearDown does not restore it; ServerPathValue, called beforehand,
// gives the value to put back.
void SetServerPath(LPCWSTR value) {
  CScmRegKey key(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\SourceSafe", TRUE);
  WriteRegString(key, REG_SZ, L"SCCServerPath", value);
}

CString TemplatesFolder() {
  wchar_t folder[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, folder, CSIDL_TEMPLATES, FALSE);
  return ScmWithBackslash(folder);
}

}  // namespace vsstest
