// The test runner (wine-run under ctest) against programs that pass, crash
// or stop early. The disabled cases are run one at a time by ctest lines that
// expect the run to be reported failed.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <thread>

namespace {

void WriteThroughNull()
{
    // The pointer is read at run time, so no optimisation can see the null
    // and drop or replace the write: it is a real access violation.
    volatile int* volatile target = nullptr;
    *target = 1;
}

TEST(RunnerExit, PassingCaseEndsTheProgramWithZero)
{
    EXPECT_EQ(2, 1 + 1);
}

TEST(RunnerExit, WorkerThreadThatEndsCleanlyIsNoFailure)
{
    int seen = 0;
    std::thread worker([&seen] { seen = 1; });
    worker.join();
    EXPECT_EQ(1, seen);
}

TEST(RunnerExit, DISABLED_CrashInWorkerThread)
{
    std::thread worker(WriteThroughNull);
    worker.join();
}

TEST(RunnerExit, DISABLED_CrashInMainThread)
{
    WriteThroughNull();
}

// The program ends with 0 in the middle of its tests.
TEST(RunnerExit, DISABLED_ExitWithZeroBeforeTheEnd)
{
    ExitProcess(0);
}

} // namespace
