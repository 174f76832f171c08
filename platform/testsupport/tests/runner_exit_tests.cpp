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

// A host file read through drive Z: ("" if unreadable). Wine's server
// opens the files of its programs, so Z:\proc\self is the server's own
// folder, not the program's: a program is found by its host pid.
std::string HostText(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    CloseHandle(f);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The host's /proc folder of the process whose command line (Wine gives
// the host process the program's) holds mark; "" when there is none.
std::string HostFolderOf(const std::string& mark)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
    if (find == INVALID_HANDLE_VALUE) return "";
    std::string found;
    do {
        const std::string name = entry.cFileName;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string folder = "Z:\\proc\\" + name;
        if (HostText(folder + "\\cmdline").find(mark) != std::string::npos) found = folder;
    } while (found.empty() && FindNextFileA(find, &entry));
    FindClose(find);
    return found;
}

// A program this one starts: cmd.exe, which says "ready" once it runs and
// then waits for a line on its input. Answers the host personality of its
// process in hex, or why it could not be read.
std::string PersonalityOfAStartedProgram()
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return "no pipe";
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return "no pipe";
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = outWrite;
    si.hStdInput = inRead;
    const std::string mark = "vqlayout" + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(GetTickCount());
    std::wstring cmd = L"cmd.exe /d /c set vqmark=" + std::wstring(mark.begin(), mark.end()) + L"& echo ready& set /p line=";
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(outWrite);
    CloseHandle(inRead);
    std::string said, answer;
    char buf[256];
    DWORD got = 0;
    while (started && said.find("ready") == std::string::npos && ReadFile(outRead, buf, sizeof buf, &got, nullptr) && got)
        said.append(buf, got);
    if (!started) {
        answer = "cmd.exe did not start: error " + std::to_string(GetLastError());
    } else if (said.find("ready") == std::string::npos) {
        answer = "cmd.exe ended before it said it runs: " + said;
    } else {
        const std::string folder = HostFolderOf(mark);
        answer = folder.empty() ? "no host process has the command line of cmd.exe"
                                : HostText(folder + "\\personality");
        if (!folder.empty() && answer.empty()) answer = "the personality of " + folder + " could not be read";
    }
    // The line cmd.exe waits for: its input ends.
    CloseHandle(inWrite);
    while (started && ReadFile(outRead, buf, sizeof buf, &got, nullptr) && got) {}
    CloseHandle(outRead);
    if (started) {
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return answer;
}

// Programs run with the address space laid out without randomisation
// (ADDR_NO_RANDOMIZE, 0x0040000), and so do the programs they start: a
// randomised loader heap now and then takes the page Wine needs and the
// start fails. A started program has the layout only if this one has it.
TEST(RunnerExit, ProgramsAndTheirChildrenRunWithoutAddressRandomisation)
{
    const std::string personality = PersonalityOfAStartedProgram();
    char* end = nullptr;
    const unsigned long value = std::strtoul(personality.c_str(), &end, 16);
    ASSERT_TRUE(!personality.empty() && *end == 0) << personality;
    EXPECT_NE(0ul, value & 0x0040000ul) << "a started program's personality: " << personality;
}

// The program ends with 0 in the middle of its tests.
TEST(RunnerExit, DISABLED_ExitWithZeroBeforeTheEnd)
{
    ExitProcess(0);
}

} // namespace
