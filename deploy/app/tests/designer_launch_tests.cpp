// The deployment tool started from the running designer: the fixture
// project open, "Launch VqDeploy.." writes the hand-off and starts
// VqDeploy320U.exe of the program folder, which opens on that project.
#include <mfclayer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_test_util.h"

using namespace nxdprogram;
namespace fs = std::filesystem;

namespace {

// Drives two real programs from outside. The test copies them and a project into a folder of its
// own, starts the designer there, posts its menu command and then waits for a window of another
// process, known by its caption. What was handed over is checked in the registry, and the tool
// itself through window messages that carry plain values. Both programs have to be closed before
// the folder can be removed at the end.
class CLaunchTestApp : public CWinApp {
 public:
  CLaunchTestApp() : CWinApp(L"VqDeployLaunchTests") {}
};
CLaunchTestApp theApp;

const UINT kLaunchDeploy = 32123;
const wchar_t kDeployKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\Settings\\Deploy";

// Keeps the low byte of each character, so the text has to be plain ASCII to come through whole.
std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

struct Found {
  const wchar_t* caption;
  HWND window;
};

BOOL CALLBACK FindByCaption(HWND w, LPARAM data) {
  Found* f = reinterpret_cast<Found*>(data);
  // Returning FALSE ends the enumeration, so the first visible window with the caption wins;
  // without a match the window in Found stays null.
  if (::IsWindowVisible(w) && vqtest::WindowText(w) == f->caption) {
    f->window = w;
    return FALSE;
  }
  return TRUE;
}

HWND TopWindowOfAnyProcess(const wchar_t* caption) {
  Found f = {caption, nullptr};
  ::EnumWindows(FindByCaption, (LPARAM)&f);
  return f.window;
}

std::wstring RegistryText(LPCWSTR name) {
  wchar_t value[1024] = {};
  // The size is in bytes and leaves out one character of the buffer. A value that is missing, is
  // no text or does not fit reads as an empty string, just like one that is present and empty.
  DWORD size = sizeof(value) - 2;
  if (::RegGetValueW(HKEY_CURRENT_USER, kDeployKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return L"";
  return value;
}

TEST(DesignerLaunch, TheToolOpensOnTheDesignersProject) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"vqdeploy_launch_" + std::to_wstring(::GetCurrentProcessId()));
  // Process ids are used again, so a folder left by an earlier run may carry the same name.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring bin = ProgramFolderOfTests();
  for (const wchar_t* program : {L"Nxd320U.exe", L"VqDeploy320U.exe"})
    ASSERT_TRUE(::CopyFileW((bin + L"\\" + program).c_str(), (folder / program).c_str(), FALSE));
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"deploy\">"
             "<device name=\"PC\" cimain=\"" + Narrow((project / L"start.xml").wstring()) +
                 "\"/></project></projectlist>\r\n");
  // A name left by an earlier hand-off.
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kDeployKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                             nullptr));
  ::RegSetValueExW(key, L"ProjectName", 0, REG_SZ, (const BYTE*)L"Stale", 12);
  ::RegCloseKey(key);

  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  if (HasFatalFailure()) return;
  ::PostMessageW(nxd.Frame(), WM_COMMAND, kLaunchDeploy, 0);
  HWND tool = nullptr;
  vqtest::PumpUntil([&] { return (tool = TopWindowOfAnyProcess(L"Fixture - VqDeploy V3.2.0 Unicode")) != nullptr; },
                    kStartTimeoutMs);
  ASSERT_NE(tool, nullptr) << "the tool opens on the project";
  EXPECT_EQ(fs::path(RegistryText(L"StartXml_Path")), project / L"start.xml");
  EXPECT_EQ(RegistryText(L"ProjectName"), L"") << "the stale name was removed";
  HWND tree = ::GetDlgItem(tool, 1034);
  EXPECT_GT((int)::SendMessageW(tree, TVM_GETCOUNT, 0, 0), 6);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(tool, 1009))) << "Connect";
  // The folder combo is the tree combo in the combo box's place, and the
  // status bar has its message, host and three key panes.
  HWND folders = ::GetDlgItem(tool, 1032);
  ASSERT_NE(folders, nullptr);
  EXPECT_NE(vqtest::ClassOf(folders), L"ComboBox");
  EXPECT_NE(::GetDlgItem(folders, 4318), nullptr) << "its text field";
  HWND status = ::GetDlgItem(tool, 1038);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(vqtest::ClassOf(status), L"msctls_statusbar32");
  EXPECT_EQ(::SendMessageW(status, SB_GETPARTS, 0, 0), 5);
  // Two files chosen in the tool's project tree with a click and a
  // Ctrl+click: both are selected.
  const int rowHeight = (int)::SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0);
  const int indent = (int)::SendMessageW(tree, TVM_GETINDENT, 0, 0);
  auto next = [&](HTREEITEM item, UINT how) {
    return (HTREEITEM)::SendMessageW(tree, TVM_GETNEXTITEM, how, (LPARAM)item);
  };
  HTREEITEM root = next(nullptr, TVGN_ROOT);
  HTREEITEM group = next(next(root, TVGN_CHILD), TVGN_NEXT);  // "Main" after "StartXml"
  // The second item is the group's third child, so a row the test never clicks lies between the
  // two.
  HTREEITEM first = next(group, TVGN_CHILD), second = next(next(first, TVGN_NEXT), TVGN_NEXT);
  auto click = [&](HTREEITEM item, WPARAM keys) {
    int row = 0;
    // The tree belongs to another process, where a message that fills a rectangle through a
    // pointer would not work. The place is therefore worked out from values: with an indent of 19
    // and rows 16 high, row 3 gives x = 57 + 28 = 85 and y = 48 + 8 = 56. The item has to be on
    // the screen for its row to be right.
    for (HTREEITEM at = next(nullptr, TVGN_FIRSTVISIBLE); at && at != item; at = next(at, TVGN_NEXTVISIBLE)) ++row;
    const POINT at = {indent * 3 + 16 + 12, row * rowHeight + rowHeight / 2};  // on the label, two levels down
    vqtest::PostMouse(tree, WM_LBUTTONDOWN, at, MK_LBUTTON | keys);
    vqtest::PostMouse(tree, WM_LBUTTONUP, at, keys);
    vqtest::PumpFor(300);
  };
  auto selected = [&](HTREEITEM item) {
    return (::SendMessageW(tree, TVM_GETITEMSTATE, (WPARAM)item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
  };
  ASSERT_NE(second, nullptr);
  click(first, 0);
  click(second, MK_CONTROL);
  // The clicks are posted to the other process, so the selection is polled rather than read once.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return selected(first) && selected(second); }, 3000));
  EXPECT_FALSE(selected(root));
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(tool, bin + L"\\tests\\vqdeploy_from_designer.png"));
  ::PostMessageW(tool, WM_COMMAND, 1014, 0);  // Close
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(tool); }, kCloseTimeoutMs));
  EXPECT_TRUE(nxd.Close());
  fs::remove_all(folder);
}

}  // namespace
