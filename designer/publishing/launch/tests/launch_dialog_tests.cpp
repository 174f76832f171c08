// The Make Shortcut dialog driven by messages and grid commits: its start
// values, another project chosen in Key, the simulator device, the Shortcut
// tick and the radio buttons, and OK into a folder that is not there.
#include "NxdMakeShortcutDlg.h"
#include "NxdProjectShortCutDlg.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <tk/propgrid.h>

#include <qz/QzFile.h>

#include "model_test_util.h"
#include "NxdProject.h"

namespace {

// Runs both shortcut dialogs modeless inside the test process, so that every message sent to them
// has been handled when the call returns and their state can be read at once. The test subclasses
// replace the message box, and for one dialog the folder picker, with recorded or prepared values,
// so nothing waits for a user. Fixture supplies the project records, a temp folder and a recorder
// for the lines the dialogs print. The checks then compare the dialog's values, its enabled
// controls and the files written.
class CLaunchDialogApp : public CWinApp {
 public:
  CLaunchDialogApp() : CWinApp(L"NxdLaunchDialogTests") {}
};
CLaunchDialogApp theApp;

// Takes the place of the two calls that would open a window and wait. Messages pile up in told in
// the order given, and an empty chosen acts as a cancelled folder choice.
class TestDialog : public CDlgProjectMakeShort {
 public:
  using CDlgProjectMakeShort::CDlgProjectMakeShort;
  void Tell(LPCWSTR text) override { told.push_back(text); }
  BOOL ChooseFolder(CString& folder) override {
    folder = chosen;
    return !chosen.IsEmpty();
  }
  std::vector<CString> told;
  CString chosen;
};

// The order of the members matters: services is built from dir, so dir has to be declared first.
// The list holds pointers to the two records inside this object, so a Fixture must outlive the
// dialogs that use it; the tests declare it before them.
struct Fixture {
  shelltest::TempFolder dir{L"launch_dialog"};
  modeltest::RecordingServices services{dir.str()};
  ProjectRecord first, second;
  std::vector<ProjectRecord*> list;
  Fixture() {
    first.m_strName = L"First";
    first.m_strStartXml = L"C:\\first\\start.xml";
    first.m_nWorkWidth = 640;
    first.m_nWorkHeight = 480;
    second.m_strName = L"Second";
    second.m_strStartXml = L"C:\\second\\start.xml";
    second.m_nWorkWidth = 1024;
    second.m_nWorkHeight = 700;
    list = {&first, &second};
  }
};

BOOL Enabled(CWnd& dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, id)); }
UINT Check(CWnd& dialog, int id) { return ::IsDlgButtonChecked(dialog.m_hWnd, id); }

TEST(MakeShortcutDialog, StartValuesKeyAndDevice) {
  Fixture f;
  TestDialog dialog(&f.first, f.list);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  const NxdMakeShortcutLaunch& start = dialog.Launch();
  // The start values come from three places: the project record (key, Start XML, 640 by 480),
  // fixed defaults such as the device, and "0" for a number like ReqMemSize that nobody has set.
  EXPECT_STREQ(L"Win32U", start.values[kLaunchDeviceType]);
  EXPECT_STREQ(L"First", start.values[kLaunchKey]);
  EXPECT_STREQ(L"C:\\first\\start.xml", start.values[kLaunchStartXml]);
  EXPECT_STREQ(L"640", start.values[kLaunchWidth]);
  EXPECT_STREQ(L"480", start.values[kLaunchHeight]);
  EXPECT_STREQ(L"false", start.values[kLaunchReInstall]);
  EXPECT_STREQ(L"true", start.values[kLaunchLaunch]);
  EXPECT_STREQ(L"3.2", start.values[kLaunchVersion]);
  EXPECT_STREQ(L"", start.values[NxdFindLaunchOption(L"Scroll")]);  // unset until the user sets it
  EXPECT_STREQ(L"0", start.values[NxdFindLaunchOption(L"ReqMemSize")]);
  // One choice for each project in the list handed to the dialog.
  EXPECT_EQ(2, dialog.Item(kLaunchKey)->GetConstraints()->GetCount());
  EXPECT_TRUE(dialog.Item(kLaunchDeviceType)->GetConstraintEdit());

  // Another project in Key refills Start XML, Width and Height and names the files.
  dialog.Item(kLaunchKey)->CommitText(L"Second");
  const NxdMakeShortcutLaunch& other = dialog.Launch();
  EXPECT_STREQ(L"C:\\second\\start.xml", other.values[kLaunchStartXml]);
  EXPECT_STREQ(L"1024", other.values[kLaunchWidth]);
  EXPECT_STREQ(L"700", other.values[kLaunchHeight]);
  EXPECT_STREQ(L"Second", other.shortcutName);

  // The simulator device clears and disables the radio buttons.
  dialog.Item(kLaunchDeviceType)->CommitText(L"SimU");
  // The target follows from the device alone here; the radio buttons, which choose between the
  // updater and the runtime, then have nothing to decide and are both cleared.
  EXPECT_EQ(kTargetSimulator, dialog.Launch().Target());
  EXPECT_FALSE(Enabled(dialog, CDlgProjectMakeShort::kIdUpdater));
  EXPECT_EQ(0u, Check(dialog, CDlgProjectMakeShort::kIdUpdater));
  EXPECT_EQ(0u, Check(dialog, CDlgProjectMakeShort::kIdRuntime));
  dialog.Item(kLaunchDeviceType)->CommitText(L"Win32U");
  EXPECT_TRUE(Enabled(dialog, CDlgProjectMakeShort::kIdRuntime));
  // Going back to a Win32 device has to restore a choice as well as enable the buttons, since both
  // were cleared; the updater is the one ticked.
  EXPECT_EQ((UINT)BST_CHECKED, Check(dialog, CDlgProjectMakeShort::kIdUpdater));

  // Shortcut cleared disables both radio buttons.
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, CDlgProjectMakeShort::kIdShortcut), BM_CLICK, 0, 0);
  EXPECT_FALSE(Enabled(dialog, CDlgProjectMakeShort::kIdUpdater));
  EXPECT_FALSE(Enabled(dialog, CDlgProjectMakeShort::kIdRuntime));
  // The window was made modeless, so it is destroyed here while the dialog object still exists.
  dialog.DestroyWindow();
}

// The record has a name and a Start XML, yet both rows stay empty. This shows that they are filled
// through the list and not straight from the record passed in.
TEST(MakeShortcutDialog, AProjectNotInTheListEmptiesTheName) {
  Fixture f;
  ProjectRecord stray;
  stray.m_strName = L"Stray";
  stray.m_strStartXml = L"C:\\stray\\start.xml";
  TestDialog dialog(&stray, f.list);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  EXPECT_STREQ(L"", dialog.Launch().values[kLaunchKey]);
  EXPECT_STREQ(L"", dialog.Launch().values[kLaunchStartXml]);
  dialog.DestroyWindow();
}

TEST(MakeShortcutDialog, OkIntoAMissingFolderSaysSoAndStaysOpen) {
  Fixture f;
  TestDialog dialog(&f.first, f.list);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  // Unlike the project's shortcut dialog tested below, this one does not make a missing folder, so
  // each file fails to be written.
  dialog.chosen = (f.dir.str() + L"\\absent").c_str();
  dialog.SendMessage(WM_COMMAND, CDlgProjectMakeShort::kIdBrowse);
  CString path;
  dialog.GetDlgItemText(CDlgProjectMakeShort::kIdPath, path);
  EXPECT_STREQ(dialog.chosen, path);
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, CDlgProjectMakeShort::kIdReg), BM_CLICK, 0, 0);
  dialog.SendMessage(WM_COMMAND, IDOK);
  // One message for each file: the first failure does not keep the second file from being tried.
  // The shortcut is ticked from the start, the script was ticked above.
  ASSERT_EQ(2u, dialog.told.size());  // the shortcut and the registry script
  EXPECT_NE(-1, dialog.told[0].Find(L"absent\\First.lnk")) << dialog.told[0].GetString();
  EXPECT_NE(-1, dialog.told[1].Find(L"absent\\First.reg")) << dialog.told[1].GetString();
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
  EXPECT_TRUE(dialog.Written().empty());
  EXPECT_FALSE(f.services.Printed(L"Create"));

  // Into the folder that is there: both written and printed.
  dialog.told.clear();
  // The messages were cleared first, so an empty list afterwards speaks for this second OK alone.
  // The dialog is the same one, which also shows that a failed OK leaves it usable.
  dialog.SetDlgItemText(CDlgProjectMakeShort::kIdPath, f.dir.str().c_str());
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(dialog.told.empty());
  ASSERT_EQ(2u, dialog.Written().size());
  EXPECT_TRUE(f.services.Printed(L"Create Shortcut - "));
  EXPECT_TRUE(f.services.Printed(L"Create Reg File - "));
  dialog.DestroyWindow();
}

// Only the messages are replaced, since the test below does not press Browse.
class TestShortCut : public CDlgProjectShortCut {
 public:
  using CDlgProjectShortCut::CDlgProjectShortCut;
  void Tell(LPCWSTR text) override { told.push_back(text); }
  std::vector<CString> told;
};

// GetFocus sees the windows of the calling thread only. It works here because the dialog lives on
// the test's own thread.
HWND Focused() { return ::GetFocus(); }

TEST(ProjectShortCutDialog, TypeOkAndTheFilesInANewFolder) {
  Fixture f;
  // Neither level exists yet, and OK is expected to make both. The width and height set next
  // differ from the work area of 640 by 480 in the fixture, so the script's "1024" shows which
  // pair is used.
  f.first.m_strFolder = (f.dir.str() + L"\\made\\below").c_str();
  f.first.m_nWidth = 1024;
  f.first.m_nHeight = 768;
  TestShortCut dialog(&f.first);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  // Shown and then activated because the checks of the focus below need a window that can hold it.
  dialog.ShowWindow(SW_SHOW);
  ::SetForegroundWindow(dialog.m_hWnd);
  ::SetActiveWindow(dialog.m_hWnd);
  HWND type = ::GetDlgItem(dialog.m_hWnd, CDlgProjectShortCut::kIdType);
  HWND mpl = ::GetDlgItem(dialog.m_hWnd, CDlgProjectShortCut::kIdMpl);
  EXPECT_STREQ(L"WIN32", dialog.Launch().device);
  EXPECT_TRUE(dialog.Launch().launch);
  EXPECT_STREQ(L"C:\\first\\start.xml", dialog.Launch().startXml);

  // PDA clears and disables .Mpl; Deploy again enables it, still cleared.
  ::SendMessageW(mpl, BM_CLICK, 0, 0);
  // Choosing an entry by message does not raise CBN_SELCHANGE, which Windows sends for a user's
  // choice only. The notification is therefore sent by hand, so that the dialog's handler runs.
  auto choose = [&](LPCWSTR entry) {
    ::SendMessageW(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)entry);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgProjectShortCut::kIdType, CBN_SELCHANGE), (LPARAM)type);
  };
  choose(L"PDA");
  EXPECT_FALSE(::IsWindowEnabled(mpl));
  EXPECT_EQ((UINT)BST_UNCHECKED, ::IsDlgButtonChecked(dialog.m_hWnd, CDlgProjectShortCut::kIdMpl));
  choose(L"Deploy");
  EXPECT_TRUE(::IsWindowEnabled(mpl));
  EXPECT_EQ((UINT)BST_UNCHECKED, ::IsDlgButtonChecked(dialog.m_hWnd, CDlgProjectShortCut::kIdMpl));

  // Nothing ticked: the focus goes to .Mpl and the dialog stays.
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(mpl, Focused());
  // A typed type (no entry chosen): the focus goes to the type.
  ::SendMessageW(mpl, BM_CLICK, 0, 0);
  ::SendMessageW(type, CB_SETCURSEL, (WPARAM)-1, 0);
  ::SetWindowTextW(type, L"Other");
  dialog.SendMessage(WM_COMMAND, IDOK);
  // A combo box with an edit field passes the focus on to that child, so either window counts.
  EXPECT_TRUE(Focused() == type || ::IsChild(type, Focused()));
  EXPECT_TRUE(dialog.Written().empty());

  // .Mpl is still ticked from the step before, as only PDA clears it. With .Reg and Shortcut
  // added, three files are due.
  choose(L"Develop");
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, CDlgProjectShortCut::kIdReg), BM_CLICK, 0, 0);
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, CDlgProjectShortCut::kIdShortcut), BM_CLICK, 0, 0);
  dialog.SetDlgItemText(CDlgProjectShortCut::kIdTop, L"20");
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(dialog.told.empty()) << (dialog.told.empty() ? "" : CStringA(dialog.told[0]).GetString());
  ASSERT_EQ(3u, dialog.Written().size());
  const std::wstring folder = f.dir.str() + L"\\made\\below\\";
  // The order is the order of writing: option file, registry script, link.
  EXPECT_STREQ((folder + L"First.mpl").c_str(), dialog.Written()[0]);
  EXPECT_STREQ((folder + L"First.reg").c_str(), dialog.Written()[1]);
  EXPECT_STREQ((folder + L"First.lnk").c_str(), dialog.Written()[2]);
  Qz_Buffer reg;
  ASSERT_GT(Qz_File::ReadFile(dialog.Written()[1], reg), 0);
  std::string text(reg.GetData(), reg.GetLength());
  EXPECT_NE(std::string::npos, text.find("\"DEVICE\"=\"SIM\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("\"TOP\"=\"20\"\r\n"));
  EXPECT_NE(std::string::npos, text.find("\"WIDTH\"=\"1024\"\r\n"));
  // Backslashes are doubled inside a registry script, and doubled again in this literal: the file
  // holds C:\\first\\start.xml for the path C:\first\start.xml.
  EXPECT_NE(std::string::npos, text.find("\"STARTXML\"=\"C:\\\\first\\\\start.xml\"\r\n"));
  EXPECT_TRUE(f.services.Printed(L"Create Mpl File - "));
  dialog.DestroyWindow();
}

}  // namespace
