// The command pipe runner: runs a command line with its standard output and
// standard error joined into one pipe, waits for it and gives back what it
// wrote, as text and byte for byte in a report file.
//
// The pipe is read continuously while the program runs and drained to its
// end after the program ended; the bytes are converted from the ANSI code
// page once, at the end, so that no multi-byte character is split. Every
// wait is bounded and can be cancelled.
#pragma once
#include <mfclayer/cstring.h>

// How long a run may take before it is stopped. A hidden tool is given
// longer than its own wait for a server that does not answer (svn's is ten
// minutes), so that it reports that itself; the user can cancel it sooner
// in the busy window (ScmBusyWindow.h).
constexpr DWORD kScmToolTimeoutMs = 15 * 60 * 1000;        // a tool that runs hidden
constexpr DWORD kScmWindowTimeoutMs = 4 * 60 * 60 * 1000;  // a program with a window (a comparison)

struct ScmRunOptions {
  // Bytes for the program's standard input (a password for a tool's own
  // login, say); null: the program gets no standard input.
  const char* input = nullptr;
  int inputLength = 0;
  // 0: kScmToolTimeoutMs for a hidden program, kScmWindowTimeoutMs for a shown one.
  DWORD timeoutMs = 0;
  // How the output bytes become text (ScmTextEncoding of ScmPaths.h).
  int outputEncoding = 0;
};

struct ScmRunResult {
  BOOL started = FALSE;    // the pipe and the process were created
  BOOL ended = FALSE;      // the program ended by itself
  BOOL timedOut = FALSE;   // the time-out ran out (a hidden program was stopped)
  BOOL cancelled = FALSE;  // ScmCancelRunningCommand stopped it
  DWORD exitCode = 0;      // when ended
  ULONGLONG bytes = 0;     // bytes read from the pipe
};

// Runs commandLine in folder. output is emptied and receives the program's
// output; the report file (reportPath, or "report.txt" in the temporary-files
// folder when empty) is replaced and receives the same bytes unconverted.
// show != 0 shows the program's window; a hidden one that runs longer than
// kScmBusyDelayMs on a thread with an active window shows the busy window
// with its Cancel. Answers 1 when the program was
// started and ended; 0 when the pipe or the process could not be created
// (output untouched) or when the run was stopped (output holds what arrived
// and a line that says why). The fifth argument has no effect.
int CommandPipeRunner(LPCWSTR commandLine, LPCWSTR folder, CString* output, CString reportPath, int unused,
                      int show);
// The same with options, and the details of the run in result (may be null).
int ScmRunCommand(LPCWSTR commandLine, LPCWSTR folder, CString* output, LPCWSTR reportPath, int show,
                  const ScmRunOptions& options, ScmRunResult* result);

// ScmRunCommand, answering 1 only when the program ended with exit code 0:
// a tool that ends with another code did not do what it was asked. ran (may
// be null) tells whether it was started and ended at all.
int ScmRunTool(LPCWSTR commandLine, LPCWSTR folder, CString* output, LPCWSTR reportPath,
               const ScmRunOptions& options, BOOL* ran);

// Stops the command that is running now (from any thread): a hidden program
// is ended, a shown one is no longer waited for.
void ScmCancelRunningCommand();

// The folder of the host program with a trailing backslash; with create set,
// the plug-in's temporary-files folder in it (created when missing), with a
// trailing backslash.
CString GetTempFilesFolder(int create);
// The name of the temporary-files folder; each plug-in defines it
// ("CVSTempFiles", "SVNTempFiles", ...).
const wchar_t* ScmTempFilesFolderName();
