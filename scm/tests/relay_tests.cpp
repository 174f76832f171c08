// The relay to the host's tools, through the command runner as the adaptors
// use it: a host script's standard output and standard error in their
// order, its exit code 3, paths in both directions and the input; a tool
// that the daemon does not serve; a daemon that is not there; the busy
// window's Cancel on svn waiting for a server that never answers.
#include <winsock2.h>

#include "ScmBusyWindow.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPeers.h"
#include "ScmPipeRunner.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <atomic>
#include <string>
#include <thread>

const wchar_t* ScmTempFilesFolderName() { return L"ScmRelayTempFiles"; }

namespace {

// The relay daemon's log as it is now.
std::string RelayLog() {
  HANDLE f = CreateFileW((scmpeers::StateDir() + L"\\relay\\relay.log").c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string text;
  if (f == INVALID_HANDLE_VALUE) return text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(f);
  return text;
}

class ScmRelay : public ::testing::Test {
 protected:
  void SetUp() override { scmpeers::Use(); }
  CString Tool(LPCWSTR name) { return L"\"" + ScmHostProgramFolder() + name + L"\""; }
};

TEST_F(ScmRelay, PassesTheHostProgramsOutputInOrderAndItsExitCode) {
  CString folder = GetTempFilesFolder(1);
  CString file = folder + L"some file.txt";
  std::string input = "typed input\n";
  ScmRunOptions options;
  options.input = input.data();
  options.inputLength = (int)input.size();
  CString output;
  ScmRunResult run;
  CString line = Tool(L"relaytest.exe") + L" \"" + file + L"\" plain \"two words\"";
  ASSERT_EQ(1, ScmRunCommand(line, folder, &output, nullptr, 0, options, &run));
  // The script ran on the host and saw host paths; the output shows them as Windows paths again.
  CString expected = L"out 1\nerr 1\nout 2\nerr 2\narg: " + file + L"\narg: plain\narg: two words\npwd: " +
                     ScmWithoutBackslash(folder) + L"\ninput: typed input\n";
  EXPECT_STREQ(expected.GetString(), output.GetString());
  EXPECT_EQ(3u, run.exitCode);
}

// The relay's log keeps a failed run's exit code and answer, without the
// password of a cvs root or of a URL and without the input the tool was
// given (a password), which the test tool shows back.
TEST_F(ScmRelay, ItsLogKeepsAFailedRunsAnswerWithoutItsPasswords) {
  CString marker;
  marker.Format(L"log-check-%lu-%lu", GetCurrentProcessId(), GetTickCount());
  std::string input = "typed-secret\n";
  ScmRunOptions options;
  options.input = input.data();
  options.inputLength = (int)input.size();
  CString output;
  ScmRunResult run;
  CString line = Tool(L"relaytest.exe") + L" " + marker + L" :pserver:alice:root-secret@host:/repo http://bob:url-secret@host/svn";
  ASSERT_EQ(1, ScmRunCommand(line, nullptr, &output, nullptr, 0, options, &run));
  ASSERT_EQ(3u, run.exitCode);
  ASSERT_NE(-1, output.Find(L"input: typed-secret")) << output.GetString();
  const std::string log = RelayLog();
  const size_t at = log.find(std::string(CStringA(marker)));
  ASSERT_NE(std::string::npos, at) << "the run is not in the relay's log";
  const std::string entry = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(std::string::npos, entry.find("-> 3, ")) << entry;
  EXPECT_NE(std::string::npos, entry.find("out 1")) << entry;
  EXPECT_NE(std::string::npos, entry.find(":pserver:alice:********@host")) << entry;
  EXPECT_NE(std::string::npos, entry.find("http://bob:********@host")) << entry;
  for (const char* secret : {"root-secret", "url-secret", "typed-secret"})
    EXPECT_EQ(std::string::npos, entry.find(secret)) << entry;
}

// Each argument as the adaptors put it on a command line reaches the host's
// program as the same text: blanks, quotes, backslashes before a quote or at
// the end, an empty argument, wildcards (never expanded), letters beyond ASCII.
TEST_F(ScmRelay, GivesTheHostProgramEachArgumentAsItWasQuoted) {
  const wchar_t* const args[] = {
      L"",
      L"two words",
      L"a \"quoted\" word",
      L"\"",
      L"back\\slash",
      L"ends in a backslash\\",
      L"ends in two\\\\",
      L"before a quote\\\"",
      L"a\"\"b",
      L"\t tab",
      L"*",
      L"*.exe",
      L"-m?",
      L"\u00dcml\u00e4ut \u00e9t\u00e9 \ud55c\uae00",
  };
  CString folder = GetTempFilesFolder(1);
  CString line = Tool(L"relaytest.exe");
  CString expected = L"out 1\nerr 1\nout 2\nerr 2\n";
  for (const wchar_t* arg : args) {
    line += L" " + ScmQuoteArgIfNeeded(arg);
    expected += CString(L"arg: ") + arg + L"\n";
  }
  // The folder holds a file that a run-time expanding wildcards would find;
  // the wildcards go once more in quotes.
  HANDLE file = CreateFileW(folder + L"found.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  line += L" \"*\" \"*.exe\"";
  expected += L"arg: *\narg: *.exe\n";
  expected += L"pwd: " + ScmWithoutBackslash(folder) + L"\n";
  ScmRunOptions options;
  options.outputEncoding = SCM_TEXT_UTF8_OR_ANSI;  // the host script prints UTF-8
  CString output;
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(line, folder, &output, nullptr, 0, options, &run));
  EXPECT_STREQ(expected.GetString(), output.GetString());
  EXPECT_EQ(3u, run.exitCode);
}

TEST_F(ScmRelay, RunsTheHostsCvs) {
  CString output;
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(L"\"" + ScmHostProgramFolder() + L"..\\cvs.exe\" --version", nullptr, &output, nullptr, 0,
                             ScmRunOptions(), &run));
  EXPECT_NE(-1, output.Find(L"Concurrent Versions System")) << output.GetString();
  EXPECT_EQ(0u, run.exitCode);
}

TEST_F(ScmRelay, RefusesAToolItDoesNotServe) {
  CString output;
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(Tool(L"notserved.exe") + L" --version", nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  EXPECT_NE(-1, output.Find(L"is not served")) << output.GetString();
  EXPECT_EQ(127u, run.exitCode);
}

TEST_F(ScmRelay, SaysSoWhenTheDaemonIsNotThere) {
  // Nothing listens on port 9 of the loopback here.
  wchar_t saved[16] = {};
  GetEnvironmentVariableW(L"QZ_RELAY_PORT", saved, 16);
  SetEnvironmentVariableW(L"QZ_RELAY_PORT", L"9");
  CString output;
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(Tool(L"relaytest.exe"), nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  SetEnvironmentVariableW(L"QZ_RELAY_PORT", saved);
  EXPECT_NE(-1, output.Find(L"does not answer")) << output.GetString();
  EXPECT_EQ(127u, run.exitCode);
}

// A server that takes the connection and never says a word: svn waits for
// its greeting. In front of a window the user sees the busy window, and its
// Cancel, clicked, ends the command as cancelled.
TEST_F(ScmRelay, TheBusyWindowsCancelEndsACommandWhoseServerNeverAnswers) {
  WSADATA wsa;
  ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &wsa));
  SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  ASSERT_EQ(0, bind(silent, (sockaddr*)&address, sizeof(address)));
  ASSERT_EQ(0, listen(silent, 4));
  ASSERT_EQ(0, getsockname(silent, (sockaddr*)&address, &length));

  HWND owner = CreateWindowExW(0, L"STATIC", L"Project", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 520, 360, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  SetForegroundWindow(owner);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return GetActiveWindow() == owner; }));

  // The user's side: once the busy window shows, a click on its Cancel. A
  // window that never comes ends the run anyway, so that the test fails
  // instead of waiting for the runner's own time-out.
  std::atomic<bool> clicked{false}, seen{false};
  std::thread user([&] {
    const vqtest::WindowQuery query{kScmBusyWindowClass};
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 60000; Sleep(20)) {
      HWND busy = vqtest::FindWindowBy(query);
      HWND cancel = busy ? GetDlgItem(busy, IDCANCEL) : nullptr;
      if (!cancel || !IsWindowVisible(cancel)) continue;
      seen = true;
      RECT r;
      GetWindowRect(cancel, &r);
      vqtest::SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      clicked = true;
      return;
    }
    ScmCancelRunningCommand();
  });
  CString url;
  url.Format(L"svn://127.0.0.1:%u/repo", (unsigned)ntohs(address.sin_port));
  CString output;
  ScmRunResult run;
  const int answer = ScmRunCommand(L"\"" + ScmHostProgramFolder() + L"..\\svn.exe\" info --non-interactive " + url,
                                   nullptr, &output, nullptr, 0, ScmRunOptions(), &run);
  user.join();
  const bool busyLeft = vqtest::FindWindowBy({kScmBusyWindowClass}) != nullptr;
  DestroyWindow(owner);
  closesocket(silent);
  WSACleanup();
  EXPECT_TRUE(seen) << "no busy window";
  EXPECT_TRUE(clicked);
  EXPECT_EQ(0, answer) << output.GetString();
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(run.ended);
  EXPECT_NE(-1, output.Find(L"The command was cancelled.")) << output.GetString();
  EXPECT_FALSE(busyLeft) << "the busy window goes with the command";
}

}  // namespace
