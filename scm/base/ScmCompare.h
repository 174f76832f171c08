// The comparison program "WinMerge320U.exe" of the designer's program folder,
// which shows the differences between two files side by side.
#pragma once
#include <mfclayer/cstring.h>

extern const wchar_t kScmComparisonProgram[];  // "WinMerge320U.exe"

// The program's path in folder (the host program's folder when null).
CString ScmComparisonProgramPath(LPCWSTR folder = nullptr);
// "program" "left" "right" and a blank after each, every part quoted.
CString ScmComparisonCommandLine(LPCWSTR program, LPCWSTR left, LPCWSTR right);
// Shows left against right with the program of the host's folder, run in
// folder. With wait set it runs through the command runner with its window
// shown and returns when the program has ended (1), else 0; without wait it
// only starts the program (1 started). programFolder names another folder
// of the program than the host's.
int ScmShowComparison(LPCWSTR left, LPCWSTR right, LPCWSTR folder, BOOL wait, LPCWSTR programFolder = nullptr);
