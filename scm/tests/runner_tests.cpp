// The command pipe runner against real child processes: the order of
// standard output and standard error, everything read to the end, one
// conversion of the bytes, input, time-outs, cancel, and waiting for a
// program with a window (the comparison program's recorder).
#include "ScmCompare.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <atomic>
#include <thread>

namespace {

CString Child(LPCWSTR arguments) { return L"\"" + ScmHostProgramFolder() + L"scm_test_child.exe\" " + arguments; }

std::string FileBytes(const CString& path) { return scmtest::ReadBytes(path); }

CString Report() { return GetTempFilesFolder(1) + L"report.txt"; }

TEST(ScmRunner, JoinsOutputAndErrorInOrderAndWritesTheReport) {
  CString output = L"old";
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(Child(L"interleave"), nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  EXPECT_STREQ(L"out 1\nerr 1\nout 2\nerr 2\nout 3\nerr 3\n", output.GetString());
  EXPECT_EQ("out 1\nerr 1\nout 2\nerr 2\nout 3\nerr 3\n", FileBytes(Report()));
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(0u, run.exitCode);
}

TEST(ScmRunner, AProgramThatPrintsNothingGivesEmptyTextAndReport) {
  CString output = L"old";
  CString report = GetTempFilesFolder(1) + L"empty-report.txt";
  EXPECT_EQ(1, CommandPipeRunner(Child(L"none"), nullptr, &output, report, 0, 0));
  EXPECT_STREQ(L"", output.GetString());
  EXPECT_EQ("", FileBytes(report));
}

TEST(ScmRunner, AMissingProgramLeavesTheOutputAlone) {
  CString output = L"untouched";
  EXPECT_EQ(0, CommandPipeRunner(L"\"C:\\no\\such\\program.exe\" x", nullptr, &output, CString(), 0, 0));
  EXPECT_STREQ(L"untouched", output.GetString());
  EXPECT_EQ(0, CommandPipeRunner(Child(L"exit 0"), L"C:\\no\\such\\folder", &output, CString(), 0, 0));
  EXPECT_STREQ(L"untouched", output.GetString());
}

TEST(ScmRunner, ReadsEverythingAProgramWritesBeforeItEnds) {
  const int size = 300000;
  CString output;
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(Child(L"big 300000"), nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  EXPECT_EQ(size, output.GetLength());
  EXPECT_EQ((ULONGLONG)size, run.bytes);
  EXPECT_EQ(L'9', output[size - 1]);
  EXPECT_EQ((size_t)size, FileBytes(Report()).size());
}

TEST(ScmRunner, ConvertsDoubleByteTextOnceAcrossReads) {
  ASSERT_EQ(949u, GetACP()) << "the test runs with the ANSI code page 949 (LANG=ko_KR.UTF-8)";
  CString output;
  ASSERT_EQ(1, CommandPipeRunner(Child(L"korean 5000"), nullptr, &output, CString(), 0, 0));
  CString expected = L"a" + CString(L'\xD55C', 5000);
  EXPECT_EQ(expected.GetLength(), output.GetLength());
  EXPECT_TRUE(output == expected) << "a character split between two reads came out wrong";
}

TEST(ScmRunner, GivesTheProgramItsInput) {
  std::string input = "secret\n";
  ScmRunOptions options;
  options.input = input.data();
  options.inputLength = (int)input.size();
  CString output;
  ASSERT_EQ(1, ScmRunCommand(Child(L"stdin"), nullptr, &output, nullptr, 0, options, nullptr));
  EXPECT_STREQ(L"got: secret\n", output.GetString());
  // Without input the program sees the end of its input at once.
  ASSERT_EQ(1, ScmRunCommand(Child(L"stdin"), nullptr, &output, nullptr, 0, ScmRunOptions(), nullptr));
  EXPECT_STREQ(L"got: ", output.GetString());
}

TEST(ScmRunner, StopsAHiddenProgramAtItsTimeOut) {
  ScmRunOptions options;
  options.timeoutMs = 300;
  CString output;
  ScmRunResult run;
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(0, ScmRunCommand(Child(L"sleep 20000"), nullptr, &output, nullptr, 0, options, &run));
  EXPECT_LT(GetTickCount64() - start, 10000u);
  EXPECT_TRUE(run.timedOut);
  EXPECT_FALSE(run.ended);
  EXPECT_NE(-1, output.Find(L"stopped after"));
}

TEST(ScmRunner, ACancelStopsTheRunningCommand) {
  // A cancel reaches only a command that runs already; on a loaded machine
  // the program may take a while to start, so the cancel is repeated.
  std::atomic<bool> done(false);
  std::thread canceller([&done] {
    for (int i = 0; i < 100 && !done; ++i) {
      Sleep(300);
      ScmCancelRunningCommand();
    }
  });
  CString output;
  ScmRunResult run;
  EXPECT_EQ(0, ScmRunCommand(Child(L"sleep 20000"), nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  done = true;
  canceller.join();
  EXPECT_TRUE(run.cancelled);
  EXPECT_NE(-1, output.Find(L"cancelled"));
  // The next command runs normally.
  EXPECT_EQ(1, CommandPipeRunner(Child(L"exit 0"), nullptr, &output, CString(), 0, 0));
}

TEST(ScmRunner, WaitsForAProgramThatClosedItsOutputEarly) {
  CString output;
  ScmRunResult run;
  ASSERT_EQ(1, ScmRunCommand(Child(L"closeout"), nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  EXPECT_STREQ(L"closing\n", output.GetString());
  EXPECT_EQ(5u, run.exitCode);
}

TEST(ScmRunner, EndsWhenAChildOfTheProgramStillHoldsThePipe) {
  CString output;
  ScmRunResult run;
  ULONGLONG start = GetTickCount64();
  ASSERT_EQ(1, ScmRunCommand(Child(L"grandchild"), nullptr, &output, nullptr, 0, ScmRunOptions(), &run));
  EXPECT_LT(GetTickCount64() - start, 6000u) << "the runner waited for the program's child";
  EXPECT_STREQ(L"parent done\n", output.GetString());
}

TEST(ScmComparison, TheProgramGetsBothFilesQuotedAndTheCallerWaits) {
  CString standin = GetTempFilesFolder(1) + L"standin";
  CreateDirectoryW(standin, nullptr);
  DeleteFileW(standin + L"\\winmerge.log");
  SetEnvironmentVariableW(L"QZ_STANDIN_DIR", standin);
  SetEnvironmentVariableW(L"QZ_WINMERGE_DELAY_MS", L"600");
  CString left = GetTempFilesFolder(1) + L"left file.txt";
  CString right = GetTempFilesFolder(1) + L"right.txt";
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(1, ScmShowComparison(left, right, GetTempFilesFolder(0), TRUE));
  EXPECT_GE(GetTickCount64() - start, 600u) << "the caller did not wait for the program";
  SetEnvironmentVariableW(L"QZ_WINMERGE_DELAY_MS", nullptr);
  std::string expected = "\"" + std::string(CStringA(ScmComparisonProgramPath())) + "\" \"" +
                         std::string(CStringA(left)) + "\" \"" + std::string(CStringA(right)) + "\" \n";
  EXPECT_EQ(expected, FileBytes(standin + L"\\winmerge.log"));
  EXPECT_STREQ((GetTempFilesFolder(0) + L"WinMerge320U.exe").GetString(), ScmComparisonProgramPath().GetString());
}

}  // namespace
