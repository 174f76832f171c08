/* Runs one program under Wine and ends with the exit code Wine keeps for it.
 *   wine-run-child.exe PROGRAM [ARGS...]
 * The exit status of a Wine process seen from the host is not always the
 * program's own: a process ended from outside (the crash debugger ends a
 * crashed program that way) leaves the host status 0 although its exit code
 * is the exception's. This parent asks Wine for the child's exit code, so a
 * crash is never passed back as success. The child keeps the command line
 * and the standard handles as given.
 * With VQ_WINE_RUN_DESKTOP=1 (a window test's own Wine session), the
 * session's desktop is started and waited for before the program runs: a
 * program whose first window starts the desktop gives it ten seconds, and a
 * desktop that is not up by then leaves every window of the session
 * uncreatable. */
#include <windows.h>
#include <stdio.h>

/* The command line after the first argument (this program's own name). */
static WCHAR* after_first_argument(WCHAR* line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

/* The time a desktop may take to come up; the shortest time-out of a window
   test is longer. */
static const DWORD kDesktopWaitMs = 100000;

/* Starts the session's desktop (the explorer) and waits until it takes
   input. A desktop that does not come up is said; the program then runs
   all the same and its windows say the rest. */
static void ready_desktop(void)
{
    WCHAR line[] = L"C:\\windows\\system32\\explorer.exe /desktop";
    STARTUPINFOW startup;
    PROCESS_INFORMATION desktop;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, L"C:\\windows\\system32", &startup, &desktop)) {
        fprintf(stderr, "wine-run: the desktop could not be started (error %lu)\n", (unsigned long)GetLastError());
        return;
    }
    const DWORD start = GetTickCount();
    const DWORD idle = WaitForInputIdle(desktop.hProcess, kDesktopWaitMs);
    DWORD code = 0;
    if (idle == WAIT_TIMEOUT)
        fprintf(stderr, "wine-run: the desktop did not take input within %lu s\n", (unsigned long)(kDesktopWaitMs / 1000));
    else if (WaitForSingleObject(desktop.hProcess, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(desktop.hProcess, &code))
        fprintf(stderr, "wine-run: the desktop ended with exit code %lu before it took input\n", (unsigned long)code);
    else if (idle != 0)
        fprintf(stderr, "wine-run: the desktop's start could not be waited for (error %lu)\n",
                (unsigned long)GetLastError());
    else if (GetTickCount() - start > 10000)
        /* Longer than a program's own start of the desktop would have waited. */
        fprintf(stderr, "wine-run: the desktop took %lu ms to come up\n", (unsigned long)(GetTickCount() - start));
    fflush(stderr);
    CloseHandle(desktop.hThread);
    CloseHandle(desktop.hProcess);
}

int main(void)
{
    WCHAR* child_line = after_first_argument(GetCommandLineW());
    STARTUPINFOW startup;
    PROCESS_INFORMATION child;
    DWORD code = 1;
    if (!*child_line) {
        fprintf(stderr, "usage: wine-run-child.exe PROGRAM [ARGS...]\n");
        return 2;
    }
    WCHAR flag[4] = L"";
    if (GetEnvironmentVariableW(L"VQ_WINE_RUN_DESKTOP", flag, 4) && flag[0] == L'1') {
        SetEnvironmentVariableW(L"VQ_WINE_RUN_DESKTOP", NULL);
        ready_desktop();
    }
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    /* On a loaded machine Wine now and then fails a start with an internal
       error (1359); such a start is tried twice more before it is given up. */
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessW(NULL, child_line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child);
        if (!started) {
            error = GetLastError();
            if (error != ERROR_INTERNAL_ERROR) break;
            Sleep(1000);
        }
    }
    if (!started) {
        fprintf(stderr, "wine-run: the program could not be started (error %lu): %ls\n",
                (unsigned long)error, child_line);
        return 1;
    }
    CloseHandle(child.hThread);
    if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(child.hProcess, &code)) {
        fprintf(stderr, "wine-run: the program's end could not be read (error %lu)\n", (unsigned long)GetLastError());
        fflush(stderr);
        code = 1;
    }
    CloseHandle(child.hProcess);
    /* An exception's code: said in words, and never 0 on the host (Wine
       passes the low byte on, or 1 where that is 0). */
    if (code >= 0x80000000u) {
        fprintf(stderr, "wine-run: the program ended by an exception (code 0x%08lX)\n", (unsigned long)code);
        fflush(stderr);
    }
    ExitProcess(code);
}
