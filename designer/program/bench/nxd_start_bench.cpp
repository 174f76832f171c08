// Start-up and close of the designer as a whole process, next to the
// toolkit's frame demo (menu, toolbars, status bar, six panes, three
// documents) doing the same in the same run:
//   nxd_start_bench.exe [rounds]      (default 5; the best round of each)
// A round starts the program, waits until its main window is shown and its
// thread waits for input (WaitForInputIdle), then posts WM_CLOSE and waits
// for the process to end. A save question of the demo (its second document
// is modified) is answered No.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchClock.h"
#include "BenchWindows.h"

namespace {

struct Round {
  double start = -1, close = -1;
};

Round RunOnce(const std::wstring& exe, const std::wstring& folder, const wchar_t* caption) {
  Round r;
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  double t0 = Now();
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    return r;
  HWND frame = nullptr;
  while (Now() - t0 < 60 && !(frame = WindowOf(pi.dwProcessId, caption))) ::Sleep(5);
  if (frame && ::WaitForInputIdle(pi.hProcess, 30000) == 0) {
    double t1 = Now();
    r.start = t1 - t0;
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    while (::WaitForSingleObject(pi.hProcess, 5) == WAIT_TIMEOUT && Now() - t1 < 30) {
      HWND box = WindowOf(pi.dwProcessId, nullptr);
      if (box) ::PostMessageW(box, WM_COMMAND, IDNO, 0);
    }
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) r.close = Now() - t1;
  }
  if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = argc > 1 ? _wtoi(argv[1]) : 5;
  if (rounds < 1) rounds = 1;
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  const std::wstring designer = folder + L"\\Nxd320U.exe", demo = folder + L"\\tests\\tkframedemo.exe";
  // One round each first: the files of the first start, the system's caches.
  RunOnce(designer, folder, L"Nxd320 Unicode");
  RunOnce(demo, folder, L"Toolkit demo");
  BenchBest nxdStart, nxdClose, nxdTotal, demoStart, demoClose, demoTotal;
  for (int i = 0; i < rounds; ++i) {
    Round a = RunOnce(designer, folder, L"Nxd320 Unicode");
    Round b = RunOnce(demo, folder, L"Toolkit demo");
    if (a.start < 0 || a.close < 0 || b.start < 0 || b.close < 0) {
      std::fprintf(stderr, "round %d failed (designer %.3f/%.3f, demo %.3f/%.3f)\n", i + 1, a.start, a.close, b.start,
                   b.close);
      return 1;
    }
    nxdStart.Take(a.start), nxdClose.Take(a.close), nxdTotal.Take(a.start + a.close);
    demoStart.Take(b.start), demoClose.Take(b.close), demoTotal.Take(b.start + b.close);
  }
  std::printf("best of %d rounds           start to idle   close     total\n", rounds);
  std::printf("Nxd320U.exe                 %8.3f s   %7.3f s %7.3f s\n", nxdStart.t, nxdClose.t, nxdTotal.t);
  std::printf("tkframedemo.exe (baseline)  %8.3f s   %7.3f s %7.3f s\n", demoStart.t, demoClose.t, demoTotal.t);
  std::printf("ratio designer / demo       %8.2f     %7.2f   %7.2f   (goal: total within 2)\n",
              nxdStart.t / demoStart.t, nxdClose.t / demoClose.t, nxdTotal.t / demoTotal.t);
  return 0;
}
