/* Runs one program under Wine and ends with the exit code Wine keeps for it.
 *   wine-run-child.exe PROGRAM [ARGS...]
 * The exit status of a Wine process seen from the host is not always the
 * program's own: a process ended from outside (the crash debugger ends a
 * crashed program that way) leaves the host status 0 although its exit code
 * is the exception's. This parent asks Wine for the child's exit code, so a
 * crash is never passed back as success. The child keeps the command line
 * and the standard handles as given. */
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
        !GetExitCodeProcess(child.hProcess, &code))
        code = 1;
    CloseHandle(child.hProcess);
    /* An exception's code: said in words, and never 0 on the host (Wine
       passes the low byte on, or 1 where that is 0). */
    if (code >= 0x80000000u) {
        fprintf(stderr, "wine-run: the program ended by an exception (code 0x%08lX)\n", (unsigned long)code);
        fflush(stderr);
    }
    ExitProcess(code);
}
