// The comparison program.
#include "ScmCompare.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

// Builds a quoted command line for the comparison program and either runs it through
// CommandPipeRunner or starts it and returns at once.
const wchar_t kScmComparisonProgram[] = L"WinMerge320U.exe";

CString ScmComparisonProgramPath(LPCWSTR folder) {
  return ScmJoinPath(folder ? CString(folder) : ScmHostProgramFolder(), kScmComparisonProgram);
}

CString ScmComparisonCommandLine(LPCWSTR program, LPCWSTR left, LPCWSTR right) {
  return ScmQuoteArg(program) + L" " + ScmQuoteArg(left) + L" " + ScmQuoteArg(right) + L" ";
}

int ScmShowComparison(LPCWSTR left, LPCWSTR right, LPCWSTR folder, BOOL wait, LPCWSTR programFolder) {
  CString program = ScmComparisonProgramPath(programFolder);
  CString commandLine = ScmComparisonCommandLine(program, left, right);
  if (wait) {
    CString output;
    return CommandPipeRunner(commandLine, folder, &output, CString(), 0, 1);
  }
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer. A null or
  // empty folder means the caller's current directory.
  if (!CreateProcessW(program, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder && *folder ? folder : nullptr, &si, &pi))
    return 0;
  // Closing the handles does not end the program.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 1;
}
