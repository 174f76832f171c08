// The designer program's close deletes the recorded copies of runs with
// variables: the real Nxd320U.exe, copied into a fresh program folder, is
// started and closed with copies recorded in the real registry key.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include "NxdExecuteVarFiles.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

const DWORD kStartTimeoutMs = 30000, kCloseTimeoutMs = 20000;

// Drops the file name and then one more folder from the running test's own path:
// <root>\tests\x.exe gives <root>.
fs::path ProgramFolderOfTests() {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path().parent_path();
}

// Returns the first visible top-level window that belongs to pid and whose text equals caption
// exactly, or null when there is none. The lambda captures nothing so that it can serve as the
// callback, and reaches its inputs and result through the LPARAM.
HWND FindProcessWindow(DWORD pid, const wchar_t* caption) {
  struct Find {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
  } find{pid, caption, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == f->pid && ::IsWindowVisible(w) && vqtest::WindowText(w) == f->caption) {
          f->found = w;
          // FALSE ends the enumeration, so a later match cannot replace this one.
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

// A key that cannot be opened counts as 0, the same as a key without values.
int RecordCount() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kNxdExecuteVarKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
  ::RegCloseKey(key);
  return (int)values;
}

TEST(LaunchProgram, CloseDeletesTheRecordedCopiesAndEmptiesTheRecord) {
  shelltest::TempFolder program(L"nxd_launch_program");
  shelltest::TempFolder project(L"nxd_launch_program_files");
  ASSERT_TRUE(fs::copy_file(ProgramFolderOfTests() / L"Nxd320U.exe", program.path() / L"Nxd320U.exe"));
  const fs::path copy = project.path() / L"~Main_TempVar0.xml", gone = project.path() / L"~Main_TempVar1.xml";
  const fs::path foreign = project.path() / L"keep.xml";
  // The path in gone is recorded below but gets no file here, so the clean-up also meets a record
  // whose copy no longer exists.
  for (const fs::path& p : {project.path() / L"Main.xml", copy, foreign}) std::ofstream(p) << "<Window/>";
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdExecuteVarKey);
  NxdExecuteVarFiles record;
  for (const fs::path& p : {copy, gone, foreign}) ASSERT_EQ(1, record.Record(L"QuickView_", p.c_str()));
  ASSERT_EQ(3, RecordCount());

  const std::wstring exe = (program.path() / L"Nxd320U.exe").wstring();
  // CreateProcessW may write into its command line, so it needs a modifiable buffer; the quotes
  // keep a path with spaces as one argument.
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                               program.path().c_str(), &si, &pi));
  HWND frame = nullptr;
  // The condition also stores the window in frame, which stays null on a timeout.
  const bool started =
      vqtest::PumpUntil([&] { return (frame = FindProcessWindow(pi.dwProcessId, L"Nxd320 Unicode")) != nullptr; },
                        kStartTimeoutMs);
  EXPECT_TRUE(started);
  EXPECT_TRUE(fs::exists(copy)) << "nothing is deleted while the designer runs";
  // Posting returns at once, so a close that hangs is bounded by the wait below.
  if (frame) ::PostMessageW(frame, WM_CLOSE, 0, 0);
  // Without a window no close was sent, so a wait of 0 only checks whether the process has already
  // ended.
  const bool ended = ::WaitForSingleObject(pi.hProcess, started ? kCloseTimeoutMs : 0) == WAIT_OBJECT_0;
  if (!ended) ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // Asserted only after the process is stopped and its handles are closed, because a failed ASSERT
  // leaves the test here.
  ASSERT_TRUE(ended);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(foreign)) << "a recorded path that is no copy stays";
  // All three records go, including those of the missing file and of the file that was kept.
  EXPECT_EQ(0, RecordCount());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdExecuteVarKey);
}

}  // namespace
