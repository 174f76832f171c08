// The test runner (wine-run under ctest) against programs that pass, crash
// or stop early. The disabled cases are run one at a time by ctest lines that
// expect the run to be reported failed.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <string>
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

// The Linux personality of the Wine process that reads it, in hex, from
// the host's /proc (through drive Z:); "" when it cannot be read.
std::string PersonalityOf(const wchar_t* reader)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring cmd = reader;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    std::string out;
    char buf[256];
    DWORD got = 0;
    while (started && ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(readEnd);
    if (!started) return "";
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A file of this process's host /proc folder, as text ("" if unreadable).
std::string HostFile(const char* name)
{
    const std::string path = std::string("Z:\\proc\\self\\") + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "";
    char buf[2048];
    DWORD got = 0;
    std::string text;
    if (ReadFile(f, buf, sizeof buf, &got, nullptr)) text.assign(buf, got);
    CloseHandle(f);
    const size_t ppid = text.find("PPid:");
    if (ppid != std::string::npos) text = text.substr(ppid, text.find('\n', ppid) - ppid);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Programs run with the address space laid out without randomisation
// (ADDR_NO_RANDOMIZE, 0x0040000), and so do the programs they start: a
// randomised loader heap now and then takes the page Wine needs and the
// start fails.
TEST(RunnerExit, ProgramsAndTheirChildrenRunWithoutAddressRandomisation)
{
    const std::string child = PersonalityOf(L"cmd.exe /c type Z:\\proc\\self\\personality");
    ASSERT_FALSE(child.empty()) << "the child could not read its personality";
    EXPECT_NE(0ul, std::strtoul(child.c_str(), nullptr, 16) & 0x0040000ul)
        << "a started program's personality: " << child << "; this program's: " << HostFile("personality")
        << "; its host parent: " << HostFile("status");
}

// The program ends with 0 in the middle of its tests.
TEST(RunnerExit, DISABLED_ExitWithZeroBeforeTheEnd)
{
    ExitProcess(0);
}

} // namespace
