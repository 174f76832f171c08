// The command pipe runner.
#include "ScmPipeRunner.h"
#include "ScmBusyWindow.h"
#include "ScmPaths.h"

#include <string>
#include <vector>

namespace {

// Runs one command line as a child process, collects its joined output through a pipe and turns
// the bytes into text once at the end. ScmRunCommand does the work; ScmRunTool and
// CommandPipeRunner wrap it. Its first loop empties the pipe while it watches the process, the
// cancel event and the time-out; the second waits for a program that closed its output early.
// ScmCancelRunningCommand reaches a run through one shared event, which ScmRunCommand clears once
// its child has started.
constexpr DWORD kPipeBuffer = 64 * 1024;
// A program that ended may have left a child that still holds the pipe; once
// nothing arrives for this long after the end, the output is complete.
constexpr DWORD kDrainQuietMs = 500;
constexpr DWORD kPollMs = 10;

// The event is manual-reset, so a cancel stays visible to whichever wait loop looks next, until a
// later run resets it.
HANDLE CancelEvent() {
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Owns one handle. Close sets h to null, so an early Close leaves the destructor nothing to do.
// INVALID_HANDLE_VALUE counts as empty too, because CreateFileW reports failure with it.
class CHandle {
 public:
  CHandle() = default;
  ~CHandle() { Close(); }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  void Close() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
  HANDLE h = nullptr;
};

CString DefaultReportPath() { return GetTempFilesFolder(1) + L"report.txt"; }

void WriteAll(HANDLE file, const char* data, DWORD n) {
  if (!file || file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, data, n, &written, nullptr);
}

// Feeds the input to the program and closes its end, so that the program
// sees the end of its input.
void FeedInput(CHandle& writeEnd, const ScmRunOptions& options) {
  DWORD written = 0;
  if (options.inputLength > 0) WriteFile(writeEnd.h, options.input, (DWORD)options.inputLength, &written, nullptr);
  writeEnd.Close();
}

}  // namespace

int ScmRunTool(LPCWSTR commandLine, LPCWSTR folder, CString* output, LPCWSTR reportPath,
               const ScmRunOptions& options, BOOL* ran) {
  ScmRunResult result;
  int ended = ScmRunCommand(commandLine, folder, output, reportPath, 0, options, &result);
  if (ran) *ran = ended;
  // exitCode stays 0 for a run that did not end, so ended has to be tested with it.
  return ended && result.exitCode == 0 ? 1 : 0;
}

void ScmCancelRunningCommand() { SetEvent(CancelEvent()); }

CString GetTempFilesFolder(int create) {
  if (!create) return ScmHostProgramFolder();
  return ScmWorkFolder(ScmTempFilesFolderName(), TRUE);
}

int CommandPipeRunner(LPCWSTR commandLine, LPCWSTR folder, CString* output, CString reportPath, int, int show) {
  return ScmRunCommand(commandLine, folder, output, reportPath, show, ScmRunOptions(), nullptr);
}

int ScmRunCommand(LPCWSTR commandLine, LPCWSTR folder, CString* output, LPCWSTR reportPath, int show,
                  const ScmRunOptions& options, ScmRunResult* result) {
  ScmRunResult local;
  ScmRunResult& run = result ? *result : local;
  run = ScmRunResult();

  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  CHandle readEnd, writeEnd, inputRead, inputWrite;
  if (!CreatePipe(&readEnd.h, &writeEnd.h, &sa, kPipeBuffer)) return 0;
  SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
  if (options.input) {
    // FeedInput writes the whole input before any output is read, so the pipe is asked to hold all
    // of it: 20 bytes of input request 4116.
    DWORD size = (DWORD)options.inputLength + 4096;
    if (!CreatePipe(&inputRead.h, &inputWrite.h, &sa, size)) return 0;
    // If the child inherited this write end, its own copy would keep the input pipe open and it
    // would not see the end of its input.
    SetHandleInformation(inputWrite.h, HANDLE_FLAG_INHERIT, 0);
  }

  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.hStdOutput = writeEnd.h;
  si.hStdError = writeEnd.h;
  si.hStdInput = inputRead.h;
  si.wShowWindow = show ? SW_SHOWNORMAL : SW_HIDE;
  // CreateProcessW may change the command line in place, so it gets a writable copy.
  std::vector<wchar_t> line(commandLine ? commandLine : L"", (commandLine ? commandLine + wcslen(commandLine) : nullptr));
  line.push_back(L'\0');
  PROCESS_INFORMATION pi = {};
  LPCWSTR current = folder && *folder ? folder : nullptr;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, current, &si, &pi)) return 0;
  run.started = TRUE;
  CHandle process, thread;
  process.h = pi.hProcess;
  thread.h = pi.hThread;
  // Only the child holds the write ends now: the pipe ends when it does.
  writeEnd.Close();
  inputRead.Close();
  if (options.input) FeedInput(inputWrite, options);

  if (output) output->Empty();
  CString report = reportPath && *reportPath ? CString(reportPath) : DefaultReportPath();
  CHandle reportFile;
  reportFile.h = CreateFileW(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

  DWORD timeout = options.timeoutMs ? options.timeoutMs : (show ? kScmWindowTimeoutMs : kScmToolTimeoutMs);
  HANDLE cancel = CancelEvent();
  // Drops a cancel left from before this run, which would otherwise stop it at its first wait.
  ResetEvent(cancel);
  // A user in front of a hidden tool that takes long sees so and can cancel
  // it; a program with its own window is left to the user.
  CScmBusyWindow busy(commandLine, !show);
  ULONGLONG start = GetTickCount64();
  ULONGLONG endedAt = 0;
  std::string bytes;
  std::vector<char> buffer(kPipeBuffer);
  for (;;) {
    // ReadFile would block on an empty pipe and hold up the time-out and the cancel, so it is
    // called only when bytes are there.
    DWORD available = 0;
    if (!PeekNamedPipe(readEnd.h, nullptr, 0, nullptr, &available, nullptr)) break;  // every writer is gone
    if (available > 0) {
      DWORD got = 0;
      if (!ReadFile(readEnd.h, buffer.data(), (DWORD)buffer.size(), &got, nullptr)) break;
      bytes.append(buffer.data(), got);
      WriteAll(reportFile.h, buffer.data(), got);
      // Late output restarts the quiet time: with the end seen at 1000 ms and bytes at 1300 ms,
      // reading goes on until 1800 ms unless the pipe closes first.
      if (endedAt) endedAt = GetTickCount64();
      continue;
    }
    if (endedAt) {
      if (GetTickCount64() - endedAt >= kDrainQuietMs) break;
      Sleep(kPollMs);
      continue;
    }
    busy.Pump(GetTickCount64() - start);
    // The process comes first because the lowest signalled index wins: a program that has ended
    // counts as ended even when a cancel arrives with it.
    HANDLE waits[2] = {process.h, cancel};
    DWORD w = WaitForMultipleObjects(2, waits, FALSE, kPollMs);
    if (w == WAIT_OBJECT_0) {
      run.ended = TRUE;
      endedAt = GetTickCount64();
    } else if (w == WAIT_OBJECT_0 + 1) {
      run.cancelled = TRUE;
    } else if (GetTickCount64() - start >= timeout) {
      run.timedOut = TRUE;
    }
    if (run.cancelled || run.timedOut) {
      if (!show) TerminateProcess(process.h, 1);
      break;
    }
  }
  // The pipe can end before the program does (it closed its output first).
  while (!run.ended && !run.cancelled && !run.timedOut) {
    ULONGLONG spent = GetTickCount64() - start;
    if (spent >= timeout) {
      run.timedOut = TRUE;
      if (!show) TerminateProcess(process.h, 1);
      break;
    }
    busy.Pump(spent);
    HANDLE waits[2] = {process.h, cancel};
    // Waits at most for the rest of the time-out: with 900000 ms allowed and 899995 spent, 5 ms.
    // While the busy window is wanted the wait is cut to kPollMs, so that Pump keeps being called.
    DWORD slice = (DWORD)(timeout - spent);
    if (busy.Wanted() && slice > kPollMs) slice = kPollMs;
    DWORD w = WaitForMultipleObjects(2, waits, FALSE, slice);
    if (w == WAIT_OBJECT_0) {
      run.ended = TRUE;
    } else if (w == WAIT_OBJECT_0 + 1) {
      run.cancelled = TRUE;
      if (!show) TerminateProcess(process.h, 1);
    }
  }
  if (run.ended) GetExitCodeProcess(process.h, &run.exitCode);
  run.bytes = bytes.size();
  if (output) {
    *output = ScmTextOfBytes(bytes.data(), bytes.size(), options.outputEncoding);
    if (run.cancelled) *output += L"\r\nThe command was cancelled.";
    if (run.timedOut) output->AppendFormat(L"\r\nThe command was stopped after %u seconds.", (unsigned)(timeout / 1000));
  }
  return run.ended ? 1 : 0;
}
