// Shared pieces of the Subversion adaptor's tests: the window-test helpers
// of all adaptors (ScmDialogTests.h), svn of the host through the relay,
// working copies of the fixture repository, and the registry values the
// adaptor reads (kept and restored around the tests).
#pragma once
#include "ScmDialogTests.h"
#include "ScmPeers.h"
#include "ScmHost.h"
#include "SvnAdaptor.h"

#include <gtest/gtest.h>

#include <string>

namespace svntest {

using namespace scmtest;

CString SvnExePath();  // svn.exe of the program folder (the relay)
CString Root(const wchar_t* name = L"repo");  // the fixture repository's URL

// Runs the host's svn through the relay: "svn " + arguments, with the user's
// credentials (the password on svn's input). LC_MESSAGES as the relay sets it.
CString HostSvn(const CString& arguments, LPCWSTR user = scmpeers::kAlice, LPCWSTR password = scmpeers::kAlicePassword);
// A fresh checkout of the fixture's proj into folder\proj; answers that path.
CString CheckOutProject(const CString& folder, LPCWSTR user = scmpeers::kAlice);
// The first line of svn's output that begins with the label, without it.
CString InfoField(const CString& path, LPCWSTR label);
// The relay's last lines (each svn run with its exit code, and what a
// failed run or a diff with differences answered), for a failure's message.
std::string RelayLogTail(int lines);

// The App Paths value that names svn.exe, kept and restored.
class AppPath {
 public:
  AppPath();
  ~AppPath();
  static void Set(const CString& value);

 private:
  CString m_saved;
  BOOL m_had = FALSE;
};

// The working folder stored for url in the repository's WorkDir key.
CString MappedFolder(LPCWSTR repository, LPCWSTR url);
// Removes the adaptor's settings key.
void ClearSettings();
// Stores credentials as the adaptor does (password protected, or in the clear).
void StoreCredentials(LPCWSTR repository, LPCWSTR user, LPCWSTR password, BOOL protect = TRUE);

// A name of its own for each run (the fixture repository lives as long as the run).
CString Unique(LPCWSTR prefix);

// The tests' fixture: the adaptor loaded by the host as the designer does,
// with svn.exe registered, a work folder of the test's own and the settings
// removed before and after.
class SvnTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
  CNxdSCMAdpSVN* Load();
  // Alice's credentials stored for the repository and proj checked out into
  // the work folder: SetProject finds both.
  CNxdSCMAdpSVN* LoadWithProject();
  // The adaptor loaded with a new project (a folder of the work folder with
  // a start.xml, no working copy) and alice's credentials set on it.
  CNxdSCMAdpSVN* LoadNewProject(const CString& name, CString* folder);
  // A new file of the project, committed by the host's svn.
  CString CommittedFile(LPCWSTR name, const std::string& text);
  // Clicks OK in the file-list dialog with the caption, after noting its
  // rows, setting the comment and (untickAll) unticking every row.
  void AnswerFileList(const std::wstring& caption, std::wstring* rows, const std::wstring& comment = L"",
                      bool untickAll = false);
  static CStringArray& One(CStringArray& paths, const CString& path);

  static AppPath* appPath;
  CScmHost host;
  CString work;
  CString project;
};

}  // namespace svntest
