// The crash report: a program that faults writes the log with the fault
// line, the stack and the registers, unless ExceptionMode turns it off.
#include <gtest/gtest.h>

#include <qz/QzPlatformUtil.h>

#include <filesystem>
#include <string>

#include "CrashReport.h"
#include "shell_test_util.h"

namespace {

// Has to name the same file as the probe's crash log. The parts are joined without a separator, so
// the first one must end in a backslash.
std::wstring LogPath() {
  return std::wstring(Qz_GetUserApp().GetString()) + L"Orvantek\\Velquin320U\\ExceptionLog_NxdExport.log";
}

// The probe is expected in the folder of the test program, wherever the tests are started from.
std::wstring ProbePath() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return (std::filesystem::path(path).parent_path() / L"nxd_crash_probe.exe").wstring();
}

// The path is quoted because it may contain spaces. The result is compared with the exception
// code, as a process ended by an unhandled exception exits with that code.
DWORD RunProbe() { return shelltest::RunProgram(L"\"" + ProbePath() + L"\" -av"); }

}  // namespace

TEST(CrashReport, AccessViolationWritesTheLog) {
  shelltest::ExceptionModeGuard mode;
  // Reports are appended, so an old log would satisfy the checks below without a new one.
  DeleteFileW(LogPath().c_str());
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunProbe());
  const std::string log = shelltest::ReadBytes(LogPath());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(0u, log.find("\r\nDateTime:"));
  EXPECT_NE(std::string::npos, log.find("Unhandled Exception Detected :\r\n"
                                        "nxd_crash_probe.exe caused an EXCEPTION_ACCESS_VIOLATION in module "
                                        "nxd_crash_probe.exe at "));
  EXPECT_NE(std::string::npos, log.find("ForceAccessViolation"));
  EXPECT_NE(std::string::npos, log.find("crash_probe.cpp, line "));
  size_t stack = log.find("\r\nStackTrace:\r\n");
  ASSERT_NE(std::string::npos, stack);
  // Searched from the stack heading on, so a match in the fault line cannot count.
  EXPECT_NE(std::string::npos, log.find("wmain", stack));
  size_t registers = log.find("\r\nRegister:\r\nRAX=");
  ASSERT_NE(std::string::npos, registers);
  EXPECT_GT(registers, stack);
  EXPECT_NE(std::string::npos, log.find("RIP=", registers));
  EXPECT_NE(std::string::npos, log.find("R15=", registers));
  // A second fault appends.
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunProbe());
  const std::string twice = shelltest::ReadBytes(LogPath());
  // The first log has to be an unchanged prefix of the second, which rules out overwriting.
  EXPECT_EQ(0u, twice.find(log));
  EXPECT_GT(twice.size(), log.size() + 100);
  DeleteFileW(LogPath().c_str());
}

TEST(CrashReport, ExceptionModeTurnsItOff) {
  shelltest::ExceptionModeGuard mode;
  // Only 1 writes the log. The exit code is the same for all three: the mode governs the report,
  // not how the program ends.
  for (DWORD value : {0u, 2u, 1u}) {
    SCOPED_TRACE(value);
    DeleteFileW(LogPath().c_str());
    mode.Set(value);
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunProbe());
    EXPECT_EQ(value == 1, GetFileAttributesW(LogPath().c_str()) != INVALID_FILE_ATTRIBUTES);
  }
  DeleteFileW(LogPath().c_str());
}

TEST(CrashReport, FaultLineOfACodeWithoutName) {
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = 0xC0000017;  // not in the table
  // No fault happens here. The address of a function in the test program makes the module lookup
  // find nxdshell_tests.exe.
  record.ExceptionAddress = reinterpret_cast<void*>(&CSymbolEngine::ExceptionName);
  CONTEXT context = {};
  context.SegCs = 0x33;
  EXCEPTION_POINTERS pointers = {&record, &context};
  std::wstring line = CSymbolEngine::FaultLine(&pointers);
  EXPECT_EQ(nullptr, CSymbolEngine::ExceptionName(0xC0000017));
  EXPECT_EQ(std::wstring::npos, line.find(L"EXCEPTION_"));
  EXPECT_NE(std::wstring::npos, line.find(L"nxdshell_tests.exe caused an "));
  // The segment 0x33 is printed with four hex digits.
  EXPECT_NE(std::wstring::npos, line.find(L" in module nxdshell_tests.exe at 0033:"));
  EXPECT_STREQ(L"EXCEPTION_STACK_OVERFLOW", CSymbolEngine::ExceptionName(EXCEPTION_STACK_OVERFLOW));
  EXPECT_EQ(L"", CSymbolEngine::FaultLine(nullptr));
}
