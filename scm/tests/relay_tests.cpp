// The relay to the host's tools, through the command runner as the adaptors
// use it: a host script's standard output and standard error in their
// order, its exit code 3, paths in both directions and the input; a tool
// that the daemon does not serve; a daemon that is not there.
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPeers.h"
#include "ScmPipeRunner.h"

#include <gtest/gtest.h>

#include <string>

const wchar_t* ScmTempFilesFolderName() { return L"ScmRelayTempFiles"; }

namespace {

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

}  // namespace
