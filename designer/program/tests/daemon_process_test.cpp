// The module-reading daemon as the designer runs it: the reading dialog of
// this process starts the real program with "-daemon" over a folder of test
// frame modules, two of which bring their daemon down.
#include "NxdDaemonDialogs.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>
#include <qz/QzPlatformUtil.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

std::wstring LogPath() {
  return std::wstring(Qz_GetUserApp().GetString()) + L"Orvantek\\Velquin320U\\ExceptionLog_NxdExport.log";
}

}  // namespace

// Two modules bring their daemon down: one in its entry point, one with a
// fault that nobody handles, which the daemon's crash report logs without a
// dialog (a dialog would keep the daemon, and so the reading, waiting).
TEST(DaemonProcess, RestartsAfterTheCrashersAndResumes) {
  struct Case {
    bool component;
    bool withCrashers;
    std::vector<std::wstring> found;
  } cases[] = {
      // The platform's HTTP protocol module is read from beside the program.
      {true, true, {L"AlphaNet320U.dll", L"BetaView320U.dll", L"EpsilonNet311.dll", L"QzHttpAdp320u.dll"}},
      {false, false, {L"AlphaNet320U.dll", L"EpsilonNet311.dll", L"QzHttpAdp320u.dll"}},
  };
  shelltest::ExceptionModeGuard mode;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "component " << c.component);
    DeleteFileW(LogPath().c_str());
    shelltest::TempFolder folder(L"nxd_daemon");
    for (const auto& entry : fs::directory_iterator(shelltest::TestProgramFolder() / L"frame_modules"))
      fs::copy_file(entry.path(), folder.path() / entry.path().filename());
    if (c.withCrashers)
      for (const auto& entry : fs::directory_iterator(shelltest::TestProgramFolder() / L"crash_modules"))
        fs::copy_file(entry.path(), folder.path() / entry.path().filename());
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
          if (c.withCrashers) vqtest::CaptureWindowPng(w, shot);
        },
        120000);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(watchdog.TimedOut());
    EXPECT_TRUE(dialog.Answered());
    std::vector<std::wstring> found = dialog.Found();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(c.found, found);  // each once: the new daemon went on after the crasher
    EXPECT_EQ(c.withCrashers ? 2 : 0, dialog.Restarts());
    std::vector<std::wstring> expectedPrinted;
    if (c.withCrashers)
      expectedPrinted = {L"Protocol : Fail to load a module : CrashOnLoad320U.dll\n",
                         L"Protocol : Fail to load a module : ThreadFault320U.dll\n"};
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(expectedPrinted, printed);
    const std::string log = shelltest::ReadBytes(LogPath());
    EXPECT_EQ(c.withCrashers, log.find("Nxd320U.exe caused an EXCEPTION_ACCESS_VIOLATION in module ThreadFault320U.dll") !=
                                  std::string::npos);
    // The finished daemon ends.
    EXPECT_TRUE(vqtest::PumpUntil([] { return !FindWindowW(nullptr, L"Nxd Read DLL Daemon Dialog"); }, 10000));
  }
  DeleteFileW(LogPath().c_str());
}
