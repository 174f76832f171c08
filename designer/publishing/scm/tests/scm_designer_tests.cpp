// Source control in the running designer: a copy of the fixture project
// imported into the fixture CVS repository and checked out, the CVS adaptor
// chosen in the options, and the explorer's commands on a form as a user
// gives them, with the adaptor's dialogs answered from this process.
#include <gtest/gtest.h>

#include <NxdOptions.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "CvsAdaptor.h"
#include "CvsResource.h"
#include "ScmRegistry.h"
#include "cvs_test_support.h"
#include "program_test_util.h"
#include "scm_designer_test_util.h"

using namespace nxdprogram;
using namespace scmdesignertest;
namespace fs = std::filesystem;

namespace {

class CDesignerScmApp : public CWinApp {
 public:
  CDesignerScmApp() : CWinApp(L"NxdScmDesignerTests") {}
};
CDesignerScmApp theApp;

class DesignerScmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scmpeers::Use();
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"nxd_scm_" + std::to_wstring(::GetCurrentProcessId());
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    std::wstring bin = ProgramFolderOfTests();
    for (const wchar_t* file : {L"Nxd320U.exe", L"NxdSCMAdpCVS320U.dll", L"cvs.exe"})
      ASSERT_TRUE(::CopyFileW((bin + L"\\" + file).c_str(), File(file).c_str(), FALSE)) << Narrow(file);
    ASSERT_TRUE(::CopyFileW((bin + L"\\tests\\WinMerge320U.exe").c_str(), File(L"WinMerge320U.exe").c_str(), FALSE));
    // The designer's CVS settings: its cvs.exe and the repository's address (kept protected).
    CScmRegKey setting(HKEY_CURRENT_USER, kCvsDesignerSettingKey, TRUE);
    WriteRegString(setting, REG_SZ, L"ExePath", File(L"cvs.exe").c_str());
    WriteProtectedRegString(setting, L"CVSROOT", cvstest::AliceRoot());
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kCvsDesignerSettingKey);
    RemoveFolder(m_folder);
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }
  // The fixture project imported as a new module and checked out: its working copy.
  fs::path CheckedOutProject() {
    m_module = L"Fixture" + std::to_wstring(::GetTickCount64() % 1000000);
    fs::path import = fs::path(m_folder) / L"import";
    fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", import,
             fs::copy_options::recursive);
    cvstest::LoginAlice();
    CString out = cvstest::RunHostCvs(CString(L"-q import -m \"the fixture\" -- ") + m_module.c_str() + L" vq start",
                                      import.wstring().c_str());
    EXPECT_EQ(-1, out.Find(L"abort")) << Narrow((LPCWSTR)out);
    CString wc = cvstest::CheckOutModule(m_module.c_str(), (m_folder + L"\\wc").c_str());
    return fs::path((LPCWSTR)wc);
  }
  std::wstring m_folder, m_module;
};

}  // namespace

// Choose CVS in the options, open the checked-out project, change a form on
// disk: Check Out shows it checked out, Show Differences starts the
// comparison program on it, Check In commits it and shows it checked in.
TEST_F(DesignerScmTest, TheExplorersCommandsDriveTheRepositoryAndTheFormsImage) {
  fs::path project = CheckedOutProject();
  ASSERT_TRUE(fs::exists(project / L"start.xml"));
  WriteProjectListAndOptions(m_folder, project, "cvs", L"CVS");
  if (HasFatalFailure()) return;
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  if (HasFatalFailure()) return;
  ExplorerForm explorer;
  SelectMainForm(nxd, explorer);
  if (HasFatalFailure()) return;
  HWND bar = explorer.bar;
  HTREEITEM form = explorer.form;
  RemoteTree apps(explorer.tree, nxd.Process());

  // The form changes on disk; Check Out lists it and the item shows it checked out.
  fs::path mainForm = project / L"forms" / L"main.xml";
  std::string text = ReadBytes(mainForm.wstring());
  WriteBytes(mainForm.wstring(), text + "<!-- changed -->\r\n");
  ::PostMessageW(bar, WM_COMMAND, kCheckOut, 0);
  HWND checkOut = nxd.WaitTop(L"Check Out", 30000);
  ASSERT_NE(checkOut, nullptr) << "the adaptor's Check Out dialog";
  ::PostMessageW(checkOut, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormCheckedOutImage; }, 30000))
      << apps.Image(form);
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_explorer_scm_states.png");

  // Show Differences: the comparison program gets the working file and the repository's revision.
  std::wstring log = scmpeers::StandinDir() + L"\\winmerge.log";
  ::DeleteFileW(log.c_str());
  ::PostMessageW(bar, WM_COMMAND, kShowDifferences, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ReadBytes(log).find("main.xml") != std::string::npos; }, 30000))
      << ReadBytes(log);

  // Check In with a comment: committed, and the item shows the form checked in.
  const CString before = cvstest::RunHostCvs(L"-q log -h forms/main.xml", project.wstring().c_str());
  ::PostMessageW(bar, WM_COMMAND, kCheckIn, 0);
  HWND commit = nxd.WaitTop(L"Commit", 30000);
  ASSERT_NE(commit, nullptr) << "the adaptor's Commit dialog";
  ::SendMessageW(::GetDlgItem(commit, IDC_CVS_MESSAGE), WM_SETTEXT, 0, (LPARAM)L"changed in the designer");
  ::PostMessageW(commit, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormImage; }, 30000)) << apps.Image(form);
  CString history = cvstest::RunHostCvs(L"-q log forms/main.xml", project.wstring().c_str());
  EXPECT_NE(-1, history.Find(L"changed in the designer")) << Narrow((LPCWSTR)history);
  EXPECT_STRNE(before.GetString(), cvstest::RunHostCvs(L"-q log -h forms/main.xml", project.wstring().c_str()));
  EXPECT_TRUE(nxd.Close());
}
