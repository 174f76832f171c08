// The module-reading daemon as the designer runs it: the reading dialog of
// this process starts the real program with "-daemon" over a folder of test
// frame modules, one of which brings its daemon down while it loads.
#include "NxdDaemonDialogs.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

}  // namespace

TEST(DaemonProcess, RestartsAfterTheCrasherAndResumes) {
  struct Case {
    bool component;
    bool withCrasher;
    std::vector<std::wstring> found;
  } cases[] = {
      {true, true, {L"AlphaNet320U.dll", L"BetaView320U.dll", L"EpsilonNet311.dll"}},
      {false, false, {L"AlphaNet320U.dll", L"EpsilonNet311.dll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "component " << c.component);
    shelltest::TempFolder folder(L"nxd_daemon");
    for (const auto& entry : fs::directory_iterator(shelltest::TestProgramFolder() / L"frame_modules"))
      fs::copy_file(entry.path(), folder.path() / entry.path().filename());
    if (c.withCrasher)
      fs::copy_file(shelltest::TestProgramFolder() / L"crash_module" / L"CrashOnLoad320U.dll", folder.path() / L"CrashOnLoad320U.dll");
    std::vector<std::wstring> printed;
    NxdReadingSettings settings;
    settings.program = (shelltest::TestProgramFolder().parent_path() / L"Nxd320U.exe").wstring();
    settings.componentFolder = folder.str();
    settings.printMessage = [&](const std::wstring& text) { printed.push_back(text); };
    settings.startTimeoutMs = 30000;  // room for a slow start of the program here
    CDlgProgressReadModule dialog(settings);
    dialog.m_bComponentMode = c.component;
    // A reading that does not end by itself is cancelled and fails.
    const std::wstring shot = (shelltest::TestProgramFolder().parent_path() / L"daemon_reading.png").wstring();
    vqtest::DialogDriver watchdog(
        {L"", L"Nxd Protocols Reading Dialog"},
        [&](HWND w) {
          if (c.withCrasher) vqtest::CaptureWindowPng(w, shot);
        },
        60000);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(watchdog.TimedOut());
    EXPECT_TRUE(dialog.Answered());
    std::vector<std::wstring> found = dialog.Found();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(c.found, found);  // each once: the new daemon went on after the crasher
    EXPECT_EQ(c.withCrasher ? 1 : 0, dialog.Restarts());
    std::vector<std::wstring> expectedPrinted;
    if (c.withCrasher) expectedPrinted.push_back(L"Protocol : Fail to load a module : CrashOnLoad320U.dll\n");
    EXPECT_EQ(expectedPrinted, printed);
    // The finished daemon ends.
    EXPECT_TRUE(vqtest::PumpUntil([] { return !FindWindowW(nullptr, L"Nxd Read DLL Daemon Dialog"); }, 10000));
  }
}
