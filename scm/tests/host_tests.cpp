// The host's scan and loading of plug-ins by the designer's rules, and the
// base class's default answers, through plug-ins made of the base alone.
#include "ScmHost.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ScmHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = GetTempFilesFolder(1) + L"scan-" + std::to_wstring(GetCurrentProcessId()).c_str() + L"\\";
    CreateDirectoryW(folder, nullptr);
    CString tests = ScmHostProgramFolder();
    Copy(tests + L"ScmTestAdp320U.dll", L"ScmTestAdp320U.dll");
    Copy(tests + L"ScmNoName320U.dll", L"ScmNoName320U.dll");
    Copy(tests + L"ScmMissing320U.dll", L"ScmMissing320U.dll");
    // The browser plug-in's files are never loaded, whatever they export.
    Copy(tests + L"ScmTestAdp320U.dll", L"npVelquinTest.dll");
    // A DLL that is no adaptor at all.
    Copy(tests + L"..\\QzBaseLib320U.dll", L"QzBaseLib320U.dll");
  }
  void TearDown() override {
    host.Unload();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + L"*", &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found))
      DeleteFileW(folder + found.cFileName);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    RemoveDirectoryW(folder);
  }
  void Copy(const CString& from, LPCWSTR name) { ASSERT_TRUE(CopyFileW(from, folder + name, FALSE)) << name; }

  CString folder;
  CScmHost host;
};

TEST_F(ScmHostTest, TheScanListsInstalledAdaptorsWithNames) {
  ASSERT_TRUE(host.Scan(folder, L"testscm"));
  ASSERT_EQ(1u, host.Adaptors().size());
  EXPECT_STREQ(L"TestSCM", host.Adaptors()[0].systemName.GetString());
  EXPECT_STREQ(L"ScmTestAdp320U.dll", host.Adaptors()[0].moduleFile.GetString());
  EXPECT_STREQ(L"ScmTestAdp320U.dll", host.ConfiguredModule().GetString());
  // Every probed plug-in was freed again.
  EXPECT_EQ(nullptr, GetModuleHandleW(folder + L"ScmTestAdp320U.dll"));
  EXPECT_EQ(nullptr, GetModuleHandleW(folder + L"npVelquinTest.dll"));
  EXPECT_FALSE(host.Scan(folder + L"missing\\", L"testscm"));
}

TEST_F(ScmHostTest, TheBaseAnswersEveryOperationWithItsDefault) {
  ASSERT_TRUE(host.Scan(folder, L"TestSCM"));
  ASSERT_TRUE(host.Load(L"testSCM", L"Software\\VelquinTests\\ScmHost"));
  CNxdScmAdp* a = host.Adaptor();
  ASSERT_NE(nullptr, a);
  EXPECT_STREQ(L"Software\\VelquinTests\\ScmHost\\", a->RegistryKey.GetString());
  EXPECT_EQ(1, host.InitializeResult());
  for (int i = 0; i < SCM_CAP_COUNT; ++i) EXPECT_EQ(0, host.Capabilities()[i]) << "flag " << i;

  CStringArray paths;
  paths.Add(L"C:\\p\\a.xml");
  CString message;
  int state = 7;
  EXPECT_EQ(2, a->GetLatestVersion(&paths, &message));
  EXPECT_EQ(2, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_EQ(2, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_EQ(2, a->UndoCheckOut(&paths, &message, 0, 1));
  EXPECT_EQ(2, a->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_EQ(2, a->RemoveFromSourceControl(L"C:\\p\\a.xml", &message, 0, 1));
  EXPECT_EQ(2, a->DeleteFromSourceControl(L"C:\\p\\a.xml", &message, 0, 1));
  EXPECT_EQ(2, a->ShowHistory(L"C:\\p\\a.xml", &message));
  EXPECT_EQ(2, a->ShowVersionTree(L"C:\\p\\a.xml", &message));
  EXPECT_EQ(2, a->ShowDifferences(L"C:\\p\\a.xml", &message));
  EXPECT_EQ(2, a->IsCheckedOut(L"C:\\p\\a.xml", 1));
  EXPECT_EQ(2, a->IsInSourceControl(L"C:\\p\\a.xml", &message));
  EXPECT_EQ(2, a->GetCheckedOutFiles(&paths));
  EXPECT_EQ(2, a->GetItemStatusList(nullptr, &paths));
  EXPECT_EQ(2, a->GetItemVersionList(nullptr, &paths));
  EXPECT_EQ(2, a->CreateProject(L"p", L"C:\\p", &message));
  EXPECT_EQ(0, a->GetFileState(L"C:\\p\\a.xml", &message));
  EXPECT_EQ(0, a->GetFileAttribute(L"C:\\p\\a.xml", 0));
  EXPECT_EQ(1, a->GetOption(L"Checking"));
  EXPECT_EQ(7, state);
  EXPECT_STREQ(L"", message.GetString());
  EXPECT_EQ(1, paths.GetSize());

  host.SetProject(L"proj", L"C:\\work\\proj", L"C:\\work\\proj\\app\\start.xml");
  EXPECT_STREQ(L"C:\\work\\proj\\app\\start.xml", a->StartXmlPath.GetString());
  // A project without a Start XML is not handed on.
  host.SetProject(L"other", L"C:\\work\\other", L"");
  EXPECT_STREQ(L"proj", a->ProjectName.GetString());
}

TEST_F(ScmHostTest, RunClientStartsOnlyAProgramThatExists) {
  ASSERT_TRUE(host.Scan(folder, L"TestSCM"));
  ASSERT_TRUE(host.Load(L"TestSCM"));
  CString message = L"kept";
  CString program = ScmHostProgramFolder() + L"scm_test_child.exe";
  // The whole text names the program: a text with arguments names no file.
  EXPECT_EQ(0, host.Adaptor()->RunClient(program + L" exit 0", &message));
  EXPECT_STREQ(L"kept", message.GetString());
  EXPECT_EQ(0, host.Adaptor()->RunClient(L"", &message));
  EXPECT_EQ(1, host.Adaptor()->RunClient(program, &message));
  EXPECT_STREQ(L"kept", message.GetString());
}

TEST_F(ScmHostTest, ANameThatThePlugInRefusesLoadsNothing) {
  ASSERT_TRUE(host.Scan(folder, L"TestSCM"));
  EXPECT_FALSE(host.Load(L"SVN"));
  EXPECT_EQ(nullptr, host.Adaptor());
  EXPECT_EQ(nullptr, host.Module());
  EXPECT_EQ(nullptr, host.Capabilities());
  // FreeAdaptor ignores null.
  HMODULE module = ScmLoadModule(folder, L"ScmTestAdp320U.dll");
  ASSERT_NE(nullptr, module);
  PFN_FreeAdaptor free = (PFN_FreeAdaptor)GetProcAddress(module, "FreeAdaptor");
  ASSERT_NE(nullptr, free);
  free(nullptr);
  FreeLibrary(module);
}

TEST(ScmRegistryKey, OneBackslashEndsTheKey) {
  CNxdScmAdp adaptor;
  adaptor.SetRegistryKey(L"");
  EXPECT_STREQ(L"", adaptor.RegistryKey.GetString());
  adaptor.SetRegistryKey(L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U");
  EXPECT_STREQ(L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\", adaptor.RegistryKey.GetString());
  adaptor.SetRegistryKey(L"Key\\");
  EXPECT_STREQ(L"Key\\", adaptor.RegistryKey.GetString());
}

}  // namespace
