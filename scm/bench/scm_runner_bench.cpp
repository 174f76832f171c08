// Benchmark of the command pipe runner: a child program writes N megabytes
// (default 64) to its standard output; the runner takes them (continuous
// reads, the report file, one conversion at the end) next to a baseline in
// the same run: the same child read by a plain blocking loop on the pipe with
// the same one conversion, without a report file. Best of 3 rounds each.
//   scm_runner_bench.exe [megabytes]
// The program is its own child: "scm_runner_bench.exe --write N" writes N bytes.
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

const wchar_t* ScmTempFilesFolderName() { return L"ScmBenchTempFiles"; }

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart / (double)f.QuadPart;
}

int Write(long long bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string piece(64 * 1024, 'x');
  for (size_t i = 0; i < piece.size(); i += 80) piece[i] = '\n';
  while (bytes > 0) {
    DWORD n = (DWORD)(bytes < (long long)piece.size() ? bytes : (long long)piece.size());
    DWORD written = 0;
    if (!WriteFile(out, piece.data(), n, &written, nullptr)) return 1;
    bytes -= written;
  }
  return 0;
}

CString Self() {
  wchar_t path[MAX_PATH * 2];
  GetModuleFileNameW(nullptr, path, (DWORD)std::size(path));
  return path;
}

// The baseline: a blocking read loop until the pipe ends, then one conversion.
size_t PlainRead(const CString& commandLine) {
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  CreatePipe(&readEnd, &writeEnd, &sa, 64 * 1024);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = writeEnd;
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> line(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
  CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(writeEnd);
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  DWORD got = 0;
  while (ReadFile(readEnd, buffer.data(), (DWORD)buffer.size(), &got, nullptr) && got > 0) bytes.append(buffer.data(), got);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(readEnd);
  CString text;
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), text.GetBuffer(n), n);
  text.ReleaseBuffer(n);
  return (size_t)text.GetLength();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && wcscmp(argv[1], L"--write") == 0) return Write(_wtoi64(argv[2]));
  long long megabytes = argc >= 2 ? _wtoi64(argv[1]) : 64;
  long long bytes = megabytes * 1024 * 1024;
  CString commandLine;
  commandLine.Format(L"\"%s\" --write %lld", (LPCWSTR)Self(), bytes);
  double bestRunner = 1e9, bestPlain = 1e9;
  size_t runnerChars = 0, plainChars = 0;
  for (int round = 0; round < 3; ++round) {
    double t0 = Now();
    CString output;
    CommandPipeRunner(commandLine, nullptr, &output, CString(), 0, 0);
    double t1 = Now();
    runnerChars = (size_t)output.GetLength();
    plainChars = PlainRead(commandLine);
    double t2 = Now();
    if (t1 - t0 < bestRunner) bestRunner = t1 - t0;
    if (t2 - t1 < bestPlain) bestPlain = t2 - t1;
  }
  double mb = (double)bytes / (1024.0 * 1024.0);
  printf("output of %.0f MB, best of 3 rounds\n", mb);
  printf("  CommandPipeRunner (with report file): %8.3f s  %8.1f MB/s  %zu characters\n", bestRunner, mb / bestRunner,
         runnerChars);
  printf("  plain blocking read (baseline):       %8.3f s  %8.1f MB/s  %zu characters\n", bestPlain, mb / bestPlain,
         plainChars);
  printf("  runner time / baseline time: %.2f\n", bestRunner / bestPlain);
  printf("  (reading 4096 bytes per 500 ms round would take %.0f s for the same output)\n", (double)bytes / 4096.0 * 0.5);
  DeleteFileW(GetTempFilesFolder(1) + L"report.txt");
  return runnerChars == (size_t)bytes && plainChars == (size_t)bytes ? 0 : 1;
}
