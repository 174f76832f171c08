// Shared pieces of the SourceSafe adaptor's tests: a fresh database of the
// stand-in server with a working folder, the adaptor loaded by the host and
// logged in, and the stand-ins' logs.
#pragma once
#include "ScmAutomation.h"
#include "ScmDialogTests.h"
#include "ScmHost.h"

#include <gtest/gtest.h>

#include <string>

namespace vsstest {

using namespace scmtest;

inline constexpr wchar_t kKey[] = L"Software\\VelquinTests\\VssAdaptor";
inline constexpr wchar_t kAlicePassword[] = L"alice-pw";

// The database object of the stand-in, opened as user.
CScmDispatch OpenDatabase(const CString& ini, LPCWSTR user, LPCWSTR password);

// A database with the projects $/App and $/App/Forms and the files
// $/App/a.xml, $/App/b.xml and $/App/Forms/f.xml (added by alice from the
// working folder "My Work", which stands for $/), and the users alice and bob.
class VssTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The adaptor as the designer loads it, with alice's login data (or none).
  CNxdScmAdp* Load(bool withLogin = true);
  void SetOption(LPCWSTR name, int value) { adaptor->SetOption(name, value); }
  // A local path below the working folder.
  CString Local(LPCWSTR relative) const { return work + relative; }
  // The lines that the stand-in server logged since the test began, those
  // beginning with prefix.
  std::wstring Log(LPCWSTR prefix = L"") const;
  std::wstring WinMergeLog() const;
  // Checks the file out as bob, into a folder of his.
  void CheckOutAsBob(LPCWSTR spec);

  CString root;    // the test's folder
  CString ini;     // the database's srcsafe.ini
  CString work;    // the working folder, with a trailing backslash
  CScmDispatch db;  // opened as alice
  CScmHost host;
  CNxdScmAdp* adaptor = nullptr;

 public:
  static CString standinDir;  // QZ_STANDIN_DIR
};

CString StandinFolder();       // QZ_STANDIN_DIR of this program
CString ServerPathValue();     // SCCServerPath as registered
void SetServerPath(LPCWSTR value);
// The folder of the current user's Templates (the adaptor's copies).
CString TemplatesFolder();

}  // namespace vsstest
