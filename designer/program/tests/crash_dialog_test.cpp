// The crash report as the designer shows it: the real program started with
// its fault test switch writes the log and shows the report dialog, which
// the test drives by messages; ExceptionMode 0 keeps both away.
#include "NxdCrashDialog.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>
#include <qz/QzPlatformUtil.h>

#include <filesystem>
#include <string>

#include "CrashReport.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// The designer's program file lies one level above the test programs' folder; the screenshot is
// written there as well.
fs::path ProgramFolder() { return shelltest::TestProgramFolder().parent_path(); }

// The test compares this path with the one the dialog prints, so it must match the program's own
// spelling character for character.
std::wstring LogPath() {
  return std::wstring(Qz_GetUserApp().GetString()) + L"Orvantek\\Velquin320U\\ExceptionLog_NxdExport.log";
}

// The designer started with the fault test switch; ended at the latest when
// the test is over.
struct FaultingProgram {
  PROCESS_INFORMATION pi = {};
  FaultingProgram() {
    // The quotes keep a folder with spaces in one piece. CreateProcessW may write into its command
    // line, hence a writable string and not a literal.
    std::wstring cmd = L"\"" + (ProgramFolder() / L"Nxd320U.exe").wstring() + L"\" -faulttest";
    STARTUPINFOW si = {sizeof si};
    started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
  }
  ~FaultingProgram() {
    if (!started) return;
    // A wait of 0 ms only asks whether the process still runs. The code 9997 differs from the 9998
    // that WaitForExit gives for no exit seen.
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 9997);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // Its top-level window with this caption, looked for up to timeoutMs.
  HWND WaitForWindow(const wchar_t* caption, DWORD timeoutMs) {
    // EnumWindows takes a plain function, so the callback cannot capture; what it looks for and
    // what it finds travel through the LPARAM in this struct.
    struct Search {
      DWORD pid;
      const wchar_t* caption;
      HWND found;
    } s = {pi.dwProcessId, caption, nullptr};
    vqtest::PumpUntil(
        [&] {
          EnumWindows(
              [](HWND w, LPARAM p) -> BOOL {
                Search* s = reinterpret_cast<Search*>(p);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != s->pid || !IsWindowVisible(w) || vqtest::WindowText(w) != s->caption) return TRUE;
                s->found = w;
                return FALSE;
              },
              reinterpret_cast<LPARAM>(&s));
          // The end of the process also ends the wait, so a program that shows no window gives
          // null as soon as it is gone, not after the full timeoutMs.
          return s.found != nullptr || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
        },
        timeoutMs);
    return s.found;
  }
  DWORD WaitForExit(DWORD timeoutMs) {
    // Stays 9998 when the process has not ended within timeoutMs, which no expected exit code here
    // equals.
    DWORD code = 9998;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
  bool started = false;
};

int Height(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r.bottom - r.top;
}

}  // namespace

TEST(CrashDialog, FaultTestShowsTheReport) {
  shelltest::ExceptionModeGuard mode;
  // A log left by an earlier run would otherwise satisfy the checks on its content below.
  DeleteFileW(LogPath().c_str());
  FaultingProgram program;
  ASSERT_TRUE(program.started);
  HWND dialog = program.WaitForWindow(L"Velquin Exception", 30000);
  ASSERT_NE(nullptr, dialog);
  // The detail button carries IDCANCEL, which is why Escape works it too.
  HWND detail = GetDlgItem(dialog, 202), toggle = GetDlgItem(dialog, IDCANCEL);
  ASSERT_TRUE(detail && toggle);
  EXPECT_EQ(L"", vqtest::WindowText(detail));
  EXPECT_EQ(L"Detail>>", vqtest::WindowText(toggle));
  const int small = Height(dialog);

  // SendMessageW returns only after the other process has handled the click, so the detail text
  // and the new height can be read at once.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(toggle));
  const std::wstring text = vqtest::WindowText(detail);
  // Position 0 means the detail starts with this text; the address after "at " varies and is left
  // out.
  EXPECT_EQ(0u, text.find(L"Log file path : " + LogPath() + L"\r\n\r\nUnhandled Exception Detected :\r\n"
                          L"----------------------------------------------\r\n"
                          L"Nxd320U.exe caused an EXCEPTION_ACCESS_VIOLATION in module Nxd320U.exe at "));
  EXPECT_NE(std::wstring::npos, text.find(L"ForceAccessViolation"));
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nStackTrace:\r\n"));
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nRegister:\r\nRAX="));
  EXPECT_EQ(L">>Hide", vqtest::WindowText(toggle));
  EXPECT_EQ(small + kExceptionDetailGrowth, Height(dialog));
  vqtest::CaptureWindowPng(dialog, (ProgramFolder() / L"crash_dialog.png").wstring());

  // Escape hides the detail again.
  PostMessageW(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
  // The key is posted, not sent, so its effect comes later and is polled for.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(toggle) == L"Detail>>"; }, 5000));
  EXPECT_EQ(L"", vqtest::WindowText(detail));
  EXPECT_EQ(small, Height(dialog));

  // The log was written before the dialog came.
  const std::string log = shelltest::ReadBytes(LogPath());
  EXPECT_EQ(0u, log.find("\r\nDateTime:"));
  EXPECT_NE(std::string::npos, log.find("Unhandled Exception Detected :\r\nNxd320U.exe caused an "
                                        "EXCEPTION_ACCESS_VIOLATION in module Nxd320U.exe at "));
  EXPECT_NE(std::string::npos, log.find("ForceAccessViolation"));

  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  // The process ends with the exception's own code, so closing the dialog does not turn the crash
  // into a normal exit.
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), program.WaitForExit(20000));
  DeleteFileW(LogPath().c_str());
}

TEST(CrashDialog, ExceptionModeZeroSuppressesIt) {
  shelltest::ExceptionModeGuard mode;
  // Must come before the program is started, which finds the mode already at 0.
  mode.Set(0);
  DeleteFileW(LogPath().c_str());
  FaultingProgram program;
  ASSERT_TRUE(program.started);
  // Null comes back when the process ends; 30 seconds is only the upper limit.
  EXPECT_EQ(nullptr, program.WaitForWindow(L"Velquin Exception", 30000));
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), program.WaitForExit(20000));
  // This value means that the log file does not exist, as the old one was deleted above.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(LogPath().c_str()));
}
