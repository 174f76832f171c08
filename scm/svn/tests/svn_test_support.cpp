// Shared pieces of the Subversion adaptor's tests.
#include "svn_test_support.h"
#include "SvnResource.h"
#include "ScmCommandLine.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <commctrl.h>

#include <vector>

// The plug-in's temporary-files folder, which the tests look into.
const wchar_t* ScmTempFilesFolderName() { return L"SVNTempFiles"; }

namespace {

// MFC finds the process's CWinApp through a global object, so one instance must exist before any
// test uses MFC; theApp below is built during static initialisation.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"ScmSvnTests") {}
};
CTestApp theApp;

}  // namespace

namespace svntest {

CString SvnExePath() { return ProgramFolder() + L"svn.exe"; }

CString Root(const wchar_t* name) { return scmpeers::SvnRoot(name).c_str(); }

CString HostSvn(const CString& arguments, LPCWSTR user, LPCWSTR password) {
  // The password travels over standard input, ended by a newline, and so stays off the command
  // line. options.input only points into this string, which must therefore outlive the run.
  std::string input = std::string(CStringA(password)) + "\n";
  ScmRunOptions options;
  options.input = input.data();
  options.inputLength = (int)input.size();
  CString line = ScmQuoteArg(SvnExePath()) + L" " + arguments +
                 L" --non-interactive --no-auth-cache --username " + user + L" --password-from-stdin";
  ScmRunResult result;
  CString output;
  ScmRunCommand(line, nullptr, &output, nullptr, 0, options, &result);
  if (result.ended && result.exitCode == 0) return output;
  // A run that did not end well says what it answered. A query is what a
  // check reads, so one without an answer fails the test here rather than
  // passing as an empty listing; a command that changes the repository
  // (an unlock of a file no longer locked, say) may fail on purpose.
  CString verb = arguments.SpanExcluding(L" ");
  // The match is on the exact first word of the arguments, so an alias such as "ls" would count as
  // a changing command and only be printed.
  const BOOL query = verb == L"info" || verb == L"list" || verb == L"log" || verb == L"status";
  CStringA said;
  said.Format("host svn %s: started %d, ended %d, timed out %d, cancelled %d, exit code %lu, %llu bytes: %s",
              (LPCSTR)CStringA(arguments), result.started, result.ended, result.timedOut, result.cancelled,
              (unsigned long)result.exitCode, result.bytes, (LPCSTR)CStringA(output));
  if (query)
    ADD_FAILURE() << (LPCSTR)said;
  else
    printf("%s\n", (LPCSTR)said);
  // Callers get whatever was captured even after a failed run, so a non-empty result is no proof
  // of success.
  return output;
}

CString CheckOutProject(const CString& folder, LPCWSTR user) {
  CreateDirectoryW(folder, nullptr);
  CString target = ScmJoinPath(folder, L"proj");
  // Any user other than kBob is given Alice's password.
  HostSvn(L"checkout " + ScmQuoteArg(Root() + L"/proj") + L" " + ScmQuoteArg(target), user,
          CString(user) == scmpeers::kBob ? scmpeers::kBobPassword : scmpeers::kAlicePassword);
  return target;
}

// Takes the first line that starts with the label and returns the rest of it: with the label
// "Revision: ", the line "Revision: 7" gives "7". An empty result means either no such line or
// nothing after the label.
CString InfoField(const CString& path, LPCWSTR label) {
  CString output = HostSvn(L"info " + ScmQuoteArg(path));
  CStringArray lines;
  SvnSplitText(output, &lines, L"\r\n", 1);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (lines[i].Find(label) == 0) return lines[i].Mid((int)wcslen(label));
  return CString();
}

std::string RelayLogTail(int lines) {
  std::string log = FileBytes(scmpeers::StateDir().c_str() + CString(L"\\relay\\relay.log"));
  std::vector<std::string> all;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    // A last line without a newline still counts, while a newline at the very end adds no empty
    // entry.
    if (end == std::string::npos) end = log.size();
    all.push_back(log.substr(at, end - at));
    at = end + 1;
  }
  std::string tail = "\nthe relay's last runs:\n";
  // The size check keeps the unsigned subtraction from wrapping when the log is shorter than
  // asked: 10 lines with 3 wanted start at index 7, 2 lines with 3 wanted start at 0.
  for (size_t i = all.size() > (size_t)lines ? all.size() - lines : 0; i < all.size(); ++i) tail += all[i] + "\n";
  return tail;
}

// Remembers whether the key existed as well as its Path, because the destructor treats an absent
// key differently from one with an empty Path.
AppPath::AppPath() {
  CScmRegKey key(HKEY_CURRENT_USER, kSvnAppPathsKey, FALSE);
  m_had = key.IsOpen();
  m_saved = ReadRegString(key, L"Path");
}

AppPath::~AppPath() {
  if (m_had)
    Set(m_saved);
  else
    RegDeleteTreeW(HKEY_CURRENT_USER, kSvnAppPathsKey);
}

// An empty value removes Path instead of storing an empty string, so restoring an empty saved
// value leaves no Path behind.
void AppPath::Set(const CString& value) {
  CScmRegKey key(HKEY_CURRENT_USER, kSvnAppPathsKey, TRUE);
  if (value.IsEmpty())
    RegDeleteValueW(key, L"Path");
  else
    WriteRegString(key, REG_SZ, L"Path", value);
}

// Each working folder is stored under WorkDir as a value whose name is the URL itself.
CString MappedFolder(LPCWSTR repository, LPCWSTR url) {
  CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + repository + L"\\WorkDir", FALSE);
  return ReadRegString(key, url);
}

void ClearSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, kSvnSettingsKey); }

void StoreCredentials(LPCWSTR repository, LPCWSTR user, LPCWSTR password, BOOL protect) {
  CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + repository, TRUE);
  WriteRegString(key, REG_SZ, L"UserName", user);
  if (protect)
    WriteProtectedRegString(key, L"PassWord", password);
  else
    WriteRegString(key, REG_SZ, L"PassWord", password);
}

// The suffix is the millisecond tick count modulo 1000000, so 123456789 gives 456789. It repeats
// after 1000 seconds, and two calls within one tick get the same number.
CString Unique(LPCWSTR prefix) {
  return CString(prefix) + CString(std::to_wstring(GetTickCount64() % 1000000).c_str());
}

AppPath* SvnTest::appPath = nullptr;

// The user's own Path is saved once here, before the first SetUp overwrites it, and put back when
// TearDownTestSuite deletes the object.
void SvnTest::SetUpTestSuite() {
  scmpeers::Use();
  appPath = new AppPath();
}

void SvnTest::TearDownTestSuite() {
  delete appPath;
  appPath = nullptr;
}

void SvnTest::SetUp() {
  ClearSettings();
  AppPath::Set(SvnExePath());
  work = FreshFolder(L"work-");
}

// The adaptor is unloaded first, so that it no longer uses the folder being removed and any
// settings written while unloading are cleared too.
void SvnTest::TearDown() {
  host.Unload();
  RemoveTree(work);
  ClearSettings();
  EXPECT_EQ(L"", Missed()) << "dialogs that never came";
}

// The expectations don't stop the test, and the cast is unchecked: it relies on "SVN" naming this
// adaptor class.
CNxdSCMAdpSVN* SvnTest::Load() {
  EXPECT_TRUE(host.Scan(ProgramFolder(), L"SVN"));
  EXPECT_TRUE(host.Load(L"SVN"));
  return static_cast<CNxdSCMAdpSVN*>(host.Adaptor());
}

// The folder is a plain one, not a checkout, and the credentials are set directly on the adaptor
// instead of through the registry as in LoadWithProject.
CNxdSCMAdpSVN* SvnTest::LoadNewProject(const CString& name, CString* folder) {
  *folder = work + name;
  CreateDirectoryW(*folder, nullptr);
  WriteFileText(*folder + L"\\start.xml", "<Application/>\n");
  CNxdSCMAdpSVN* a = Load();
  host.SetProject(name, *folder, *folder + L"\\start.xml");
  a->CurrentUser = scmpeers::kAlice;
  a->CurrentPassword = scmpeers::kAlicePassword;
  a->CurrentRepository = Root();
  return a;
}

CNxdSCMAdpSVN* SvnTest::LoadWithProject() {
  // Stored before Load, so the credentials are already in the registry when the adaptor starts.
  StoreCredentials(Root(), scmpeers::kAlice, scmpeers::kAlicePassword);
  project = CheckOutProject(work + L"wc");
  CNxdSCMAdpSVN* a = Load();
  host.SetProject(L"proj", project, project + L"\\app\\start.xml");
  return a;
}

// Needs LoadWithProject to have run, since that sets project. The file must be added before it can
// be committed.
CString SvnTest::CommittedFile(LPCWSTR name, const std::string& text) {
  CString path = project + L"\\" + name;
  WriteFileText(path, text);
  HostSvn(L"add " + ScmQuoteArg(path));
  HostSvn(L"commit -m \"new file\" " + ScmQuoteArg(path));
  return path;
}

// The handler keeps the rows pointer, so the caller's string must live until the dialog has been
// answered; the comment is copied. Null rows or an empty comment skip their step.
void SvnTest::AnswerFileList(const std::wstring& caption, std::wstring* rows, const std::wstring& comment,
                             bool untickAll) {
  OnWindow(caption, [rows, comment, untickAll](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SVN_LIST);
    // Read before any unticking, so the rows show the list as the dialog offered it.
    if (rows) *rows = ListRows(list);
    if (!comment.empty()) SetText(dialog, IDC_SVN_COMMENT, comment);
    if (untickAll)
      for (int row = 0; row < ListView_GetItemCount(list); ++row) ListView_SetCheckState(list, row, FALSE);
    Click(dialog, IDOK);
  });
}

// Returns the caller's own array, emptied and refilled, so the call can stand directly as an
// argument.
CStringArray& SvnTest::One(CStringArray& paths, const CString& path) {
  paths.RemoveAll();
  paths.Add(path);
  return paths;
}

}  // namespace svntest
