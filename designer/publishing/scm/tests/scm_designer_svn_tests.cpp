// Source control in the running designer with Subversion: a copy of the
// fixture project imported into the fixture repository (svnserve) and
// checked out, the SVN adaptor chosen in the options, and the explorer's
// Check Out, Show Differences and Check In on a form as a user gives them,
// with the adaptor's dialogs answered from this process. The designer runs in
// its own ANSI code page, not the Korean one that svn writes in.
#include <gtest/gtest.h>

#include <NxdOptions.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPeers.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"
#include "SvnAdaptor.h"
#include "SvnResource.h"
#include "program_test_util.h"
#include "scm_designer_test_util.h"

using namespace nxdprogram;
using namespace scmdesignertest;
namespace fs = std::filesystem;

// The temporary-files folder of the command runner in this program.
const wchar_t* ScmTempFilesFolderName() { return L"NxdSvnTestTempFiles"; }

namespace {

class CDesignerSvnApp : public CWinApp {
 public:
  CDesignerSvnApp() : CWinApp(L"NxdSvnDesignerTests") {}
};
CDesignerSvnApp theApp;

// svn info's line of a lock's owner, as the Korean client writes it.
const wchar_t kLockedByAlice[] = L"잠금 생성자: alice";

// The host's svn through the relay, as alice (or another user); its output
// is Korean text of code page 949.
CString Svn(const std::wstring& program, const CString& arguments, const wchar_t* user = scmpeers::kAlice,
            const wchar_t* password = scmpeers::kAlicePassword) {
  std::string input = std::string(CStringA(password)) + "\n";
  ScmRunOptions options;
  options.outputEncoding = SCM_TEXT_CP949;
  options.input = input.data();
  options.inputLength = (int)input.size();
  CString line = ScmQuoteArg(program.c_str()) + L" " + arguments + L" --non-interactive --no-auth-cache --username " +
                 user + L" --password-from-stdin";
  CString output;
  ScmRunCommand(line, nullptr, &output, nullptr, 0, options, nullptr);
  return output;
}

class DesignerSvnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scmpeers::Use();
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"nxd_svn_" + std::to_wstring(::GetCurrentProcessId());
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    std::wstring bin = ProgramFolderOfTests();
    m_svn = bin + L"\\svn.exe";
    for (const wchar_t* file : {L"Nxd320U.exe", L"NxdSCMAdpSVN320U.dll"})
      ASSERT_TRUE(::CopyFileW((bin + L"\\" + file).c_str(), File(file).c_str(), FALSE)) << Narrow(file);
    ASSERT_TRUE(::CopyFileW((bin + L"\\tests\\WinMerge320U.exe").c_str(), File(L"WinMerge320U.exe").c_str(), FALSE));
    // svn.exe as the designer finds it, and alice's credentials for the repository.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSvnSettingsKey);
    CScmRegKey path(HKEY_CURRENT_USER, kSvnAppPathsKey, TRUE);
    WriteRegString(path, REG_SZ, L"Path", m_svn.c_str());
    CScmRegKey credentials(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + scmpeers::SvnRoot().c_str(), TRUE);
    WriteRegString(credentials, REG_SZ, L"UserName", scmpeers::kAlice);
    WriteProtectedRegString(credentials, L"PassWord", scmpeers::kAlicePassword);
  }
  void TearDown() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSvnSettingsKey);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSvnAppPathsKey);
    RemoveFolder(m_folder);
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }
  // The fixture project imported as a new module and checked out: its
  // working copy; url receives the module's address.
  fs::path CheckedOutProject(CString& url) {
    const std::wstring module = L"Fixture" + std::to_wstring(::GetTickCount64() % 1000000);
    url = CString(scmpeers::SvnRoot().c_str()) + L"/" + module.c_str();
    fs::path import = fs::path(m_folder) / L"import";
    fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", import,
             fs::copy_options::recursive);
    CString out =
        Svn(m_svn, L"import -m \"the fixture\" " + ScmQuoteArg(import.wstring().c_str()) + L" " + ScmQuoteArg(url));
    EXPECT_NE(-1, out.Find(L"start.xml")) << Narrow((LPCWSTR)out);
    fs::path project = fs::path(m_folder) / L"wc";
    Svn(m_svn, L"checkout " + ScmQuoteArg(url) + L" " + ScmQuoteArg(project.wstring().c_str()));
    return project;
  }
  // The adaptor's login the first time it asks (answered as a user would).
  static void AnswerLogin(Designer& nxd) {
    if (HWND login = nxd.WaitTop(L"Authentication", 5000)) {
      ::SendMessageW(::GetDlgItem(login, IDC_SVN_CONNECT_USER), WM_SETTEXT, 0, (LPARAM)scmpeers::kAlice);
      ::SendMessageW(::GetDlgItem(login, IDC_SVN_CONNECT_PASSWORD), WM_SETTEXT, 0, (LPARAM)scmpeers::kAlicePassword);
      ::SetDlgItemTextW(login, IDC_SVN_CONNECT_REPOSITORY, scmpeers::SvnRoot().c_str());
      ::PostMessageW(login, WM_COMMAND, IDOK, 0);
    }
  }
  std::wstring m_folder, m_svn;
};

}  // namespace

// Choose SVN in the options, open the checked-out project: Check Out locks
// the form and shows it checked out, Show Differences starts the comparison
// program on it, Check In commits the changed form with its comment and
// shows it checked in.
TEST_F(DesignerSvnTest, TheExplorersCommandsDriveTheRepositoryAndTheFormsImage) {
  CString url;
  fs::path project = CheckedOutProject(url);
  ASSERT_TRUE(fs::exists(project / L"start.xml"));

  WriteProjectListAndOptions(m_folder, project, "svn", L"SVN");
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

  // Check Out: the adaptor's list, then the form is locked for alice and shows it.
  ::PostMessageW(bar, WM_COMMAND, kCheckOut, 0);
  AnswerLogin(nxd);
  HWND checkOut = nxd.WaitTop(L"Check Out", 30000);
  if (!checkOut) vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_svn_no_checkout.png");
  ASSERT_NE(checkOut, nullptr) << "the adaptor's Check Out dialog";
  ::PostMessageW(checkOut, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormCheckedOutImage; }, 30000))
      << apps.Image(form);
  fs::path mainForm = project / L"forms" / L"main.xml";
  EXPECT_NE(-1, Svn(m_svn, L"info " + ScmQuoteArg(mainForm.wstring().c_str())).Find(kLockedByAlice)) << "locked by alice";
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_explorer_svn_states.png");

  // The form changes: Show Differences gives the comparison program the working file.
  std::string text = ReadBytes(mainForm.wstring());
  WriteBytes(mainForm.wstring(), text + "<!-- changed -->\r\n");
  std::wstring log = scmpeers::StandinDir() + L"\\winmerge.log";
  ::DeleteFileW(log.c_str());
  ::PostMessageW(bar, WM_COMMAND, kShowDifferences, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ReadBytes(log).find("main.xml") != std::string::npos; }, 30000))
      << ReadBytes(log);

  // Check In with a Korean comment: the adaptor lists the form locked by
  // alice, the repository gets a new revision of it with the change and the
  // comment, the lock is given back and the item shows the form checked in.
  const CString formUrl = url + L"/forms/main.xml";
  const std::wstring before = Svn(m_svn, L"log -q " + ScmQuoteArg(formUrl)).GetString();
  ::PostMessageW(bar, WM_COMMAND, kCheckIn, 0);
  HWND checkIn = nxd.WaitTop(L"Check In", 30000);
  if (!checkIn) vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_svn_no_checkin.png");
  ASSERT_NE(checkIn, nullptr) << "the adaptor's Check In dialog";
  HWND files = ::GetDlgItem(checkIn, IDC_SVN_LIST);
  EXPECT_EQ(1, (int)::SendMessageW(files, LVM_GETITEMCOUNT, 0, 0)) << "the one checked-out file";
  const wchar_t* comment = L"\uB514\uC790\uC774\uB108\uC5D0\uC11C \uBC14\uAFC8";  // "디자이너에서 바꿈"
  ::SendMessageW(::GetDlgItem(checkIn, IDC_SVN_COMMENT), WM_SETTEXT, 0, (LPARAM)comment);
  ::PostMessageW(checkIn, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormImage; }, 30000)) << apps.Image(form);
  EXPECT_NE(before, Svn(m_svn, L"log -q " + ScmQuoteArg(formUrl)).GetString()) << "a new revision of the form";
  EXPECT_NE(-1, Svn(m_svn, L"cat " + ScmQuoteArg(formUrl)).Find(L"<!-- changed -->")) << "the change committed";
  EXPECT_NE(-1, Svn(m_svn, L"log -l 1 " + ScmQuoteArg(formUrl)).Find(comment)) << "with its comment";
  EXPECT_EQ(-1, Svn(m_svn, L"info " + ScmQuoteArg(mainForm.wstring().c_str())).Find(kLockedByAlice))
      << "the lock given back";

  EXPECT_TRUE(nxd.Close());
}

// Check-out on edit: the form open and checked in (read-only), a column
// added on its Dataset page. While bob holds the lock the check-out is
// refused: the user is told, nothing changes on disk or in the repository.
// Once the lock is free the same edit locks the form for alice, shows it
// checked out and is made; the save writes the new column.
TEST_F(DesignerSvnTest, AnEditOfTheCheckedInFormChecksItOutFirst) {
  CString url;
  fs::path project = CheckedOutProject(url);
  ASSERT_TRUE(fs::exists(project / L"start.xml"));
  WriteProjectListAndOptions(m_folder, project, "svn", L"SVN", 1);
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
  const fs::path mainForm = project / L"forms" / L"main.xml";
  const CString formPath = mainForm.wstring().c_str();

  // Checked out, opened, then the check-out undone: the window (read again
  // when the undo gave the file back) is read-only.
  ::PostMessageW(bar, WM_COMMAND, kCheckOut, 0);
  AnswerLogin(nxd);
  HWND dialog = nxd.WaitTop(L"Check Out", 30000);
  ASSERT_NE(dialog, nullptr) << "the adaptor's Check Out dialog";
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormCheckedOutImage; }, 30000));
  ::PostMessageW(bar, WM_COMMAND, 32095, 0);  // Open
  ::PostMessageW(bar, WM_COMMAND, 32142, 0);  // Undo Check Out
  dialog = nxd.WaitTop(L"Undo CheckOut", 30000);
  ASSERT_NE(dialog, nullptr) << "the adaptor's Undo CheckOut dialog";
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormImage; }, 30000));
  // The undo gives the file back from the repository: read it again.
  if (HWND box = nxd.WaitTop(L"Nxd320", 5000)) {
    EXPECT_EQ(L"The file has been changed. Would you like to load it again?", nxd.AnswerBox(IDYES));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(box); }, 10000));
  }
  vqtest::PumpFor(500);
  ASSERT_EQ(-1, Svn(m_svn, L"info " + ScmQuoteArg(formPath)).Find(kLockedByAlice));

  // Its Dataset page with dsOrders, from the explorer's dataset item.
  apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)form);
  vqtest::PumpFor(300);
  HTREEITEM datasets = apps.Find(form, L"Datasets");
  HTREEITEM orders = datasets ? (apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)datasets), apps.Find(datasets, L"dsOrders"))
                              : nullptr;
  ASSERT_NE(orders, nullptr) << Narrow(apps.Dump(form, 2));
  apps.Send(TVM_SELECTITEM, TVGN_CARET, (LPARAM)orders);
  ::PostMessageW(bar, WM_COMMAND, 32078, 0);  // Edit
  HWND columnAdd = nullptr;
  const bool usable = vqtest::PumpUntil(
      [&] {
        columnAdd = nxd.Child(1120, L"Button");
        return columnAdd && ::IsWindowVisible(columnAdd) && ::IsWindowEnabled(columnAdd);
      },
      10000);
  if (!usable) vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_svn_no_column_add.png");
  ASSERT_TRUE(usable) << "the column pane's Add button, usable on the read-only page";
  vqtest::PumpFor(300);
  HWND mdi = ::FindWindowExW(nxd.Frame(), nullptr, L"MDIClient", nullptr);
  int windows = 0;
  for (HWND w = mdi ? ::GetWindow(mdi, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT))
    windows += ::IsWindowVisible(w) ? 1 : 0;
  EXPECT_EQ(1, windows) << "the form read again has one window";
  const std::string before = ReadBytes(mainForm.wstring());

  // bob holds the lock: the check-out is refused and nothing changes.
  Svn(m_svn, L"lock -m bob " + ScmQuoteArg(url + L"/forms/main.xml"), scmpeers::kBob, scmpeers::kBobPassword);
  ::PostMessageW(columnAdd, BM_CLICK, 0, 0);
  dialog = nxd.WaitTop(L"Check Out", 30000);
  if (!dialog) vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_svn_no_edit_checkout.png");
  ASSERT_NE(dialog, nullptr) << "the edit asks the adaptor to check the form out";
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  std::wstring said;
  for (int i = 0; i < 4 && said.find(L"was not checked out") == std::wstring::npos; ++i) said = nxd.AnswerBox();
  EXPECT_NE(said.find(L"\"main\" was not checked out; the form stays read-only."), std::wstring::npos)
      << Narrow(said);
  vqtest::PumpFor(500);
  EXPECT_EQ(kFormImage, apps.Image(form));
  EXPECT_EQ(-1, Svn(m_svn, L"info " + ScmQuoteArg(formPath)).Find(kLockedByAlice));
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_svn_checkout_on_edit_refused.png");

  // The lock free again: the same edit checks the form out and is made.
  Svn(m_svn, L"unlock " + ScmQuoteArg(url + L"/forms/main.xml"), scmpeers::kBob, scmpeers::kBobPassword);
  ::PostMessageW(columnAdd, BM_CLICK, 0, 0);
  dialog = nxd.WaitTop(L"Check Out", 30000);
  ASSERT_NE(dialog, nullptr);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return apps.Image(form) == kFormCheckedOutImage; }, 30000))
      << apps.Image(form);
  EXPECT_NE(-1, Svn(m_svn, L"info " + ScmQuoteArg(formPath)).Find(kLockedByAlice)) << "locked by alice";
  vqtest::PumpFor(500);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_svn_checkout_on_edit.png");
  EXPECT_EQ(before, ReadBytes(mainForm.wstring())) << "nothing written before the save";
  // File > Save once the edit, made after the check-out ended, shows in the
  // form's caption.
  EXPECT_TRUE(nxd.SaveWhenChanged(30000));
  EXPECT_NE(before, ReadBytes(mainForm.wstring())) << "the save wrote the form";
  const std::string after = ReadBytes(mainForm.wstring());
  auto count = [](const std::string& text, const char* what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(before, "<colinfo") + 1, count(after, "<colinfo")) << after;
  EXPECT_TRUE(nxd.Close());
}
