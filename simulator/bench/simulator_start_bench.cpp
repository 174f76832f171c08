// The simulator's start next to the runtime program's on the same project:
//   simulator_start_bench.exe [rounds]      (default 5)
// A round starts the program on the fixture project's Start XML (without its
// MDIInfo: the start form alone in both programs), waits until
// its frame shows the start form with its OnLoad handler run (the edit reads
// "loaded") and its thread waits for input, then closes the frame and waits
// for the process to end. The first round of each program is the cold start
// (nothing of it in the system's caches yet); then the best of the rounds.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchClock.h"
#include "BenchWindows.h"

namespace {

BOOL CALLBACK FindLoaded(HWND w, LPARAM p) {
  // The control's own text (WM_GETTEXT): GetWindowText of another
  // process's window gives only what the window was made with.
  wchar_t text[64] = L"";
  DWORD_PTR n = 0;
  ::SendMessageTimeoutW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &n);
  if (wcscmp(text, L"loaded") != 0) return TRUE;
  *reinterpret_cast<HWND*>(p) = w;
  return FALSE;
}

bool FormLoaded(HWND frame) {
  HWND edit = nullptr;
  ::EnumChildWindows(frame, FindLoaded, reinterpret_cast<LPARAM>(&edit));
  return edit != nullptr;
}

// Seconds to the loaded start form, or -1.
double RunOnce(const std::wstring& exe, const std::wstring& args, const std::wstring& folder) {
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  double t0 = Now(), result = -1;
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    return result;
  HWND frame = nullptr;
  while (Now() - t0 < 60) {
    frame = WindowOf(pi.dwProcessId, L"Fixture");
    if (frame && FormLoaded(frame)) break;
    frame = nullptr;
    ::Sleep(2);
  }
  if (!frame) {
    std::fprintf(stderr, "%ls: no loaded start form within 60 s\n", exe.c_str());
    ::EnumWindows(
        [](HWND w, LPARAM pid) -> BOOL {
          DWORD owner = 0;
          ::GetWindowThreadProcessId(w, &owner);
          wchar_t text[256] = L"", cls[64] = L"";
          ::GetWindowTextW(w, text, 256);
          ::GetClassNameW(w, cls, 64);
          if (owner == (DWORD)pid) std::fprintf(stderr, "  window \"%ls\" (%ls) %d\n", text, cls, ::IsWindowVisible(w));
          return TRUE;
        },
        pi.dwProcessId);
  }
  if (frame && ::WaitForInputIdle(pi.hProcess, 30000) == 0) {
    result = Now() - t0;
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(pi.hProcess, 30000);
  }
  if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(pi.hProcess, 1);
    result = -1;
  }
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return result;
}

}  // namespace

// The fixture's Start XML without its MDIInfo and DockBars, beside it: an application
// that runs its start form alone in both programs. "" when it cannot be made.
std::wstring SingleFormStart(const std::wstring& projectFolder) {
  std::ifstream in(std::filesystem::path(projectFolder + L"start.xml"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t mdi = s.find("<MDIInfo>"), end = s.find("</MDIInfo>");
  if (mdi == std::string::npos || end == std::string::npos) return L"";
  s.erase(mdi, end + 10 - mdi);
  const size_t bars = s.find("<DockBars>"), barsEnd = s.find("</DockBars>");  // the runtime program shows no bars
  if (bars != std::string::npos && barsEnd != std::string::npos) s.erase(bars, barsEnd + 11 - bars);
  const std::wstring path = projectFolder + L"bench_single_form.xml";
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out << s;
  return out ? path : L"";
}

int wmain(int argc, wchar_t** argv) {
  int rounds = argc > 1 ? _wtoi(argv[1]) : 5;
  if (rounds < 1) rounds = 1;
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  const std::wstring start = SingleFormStart(folder + L"\\tests\\fixture\\project\\");
  if (start.empty()) {
    std::fprintf(stderr, "the fixture's start.xml cannot be read or copied\n");
    return 1;
  }
  const std::wstring args = L"-K Fixture -X \"" + start + L"\" -Wd 800 -Ht 600";
  const std::wstring simulator = folder + L"\\VqSimulator320U.exe", runtime = folder + L"\\Velquin320U.exe";
  const double simCold = RunOnce(simulator, args, folder);
  const double rtCold = RunOnce(runtime, args, folder);
  BenchBest sim, rt;
  for (int i = 0; i < rounds; ++i) {
    double a = RunOnce(simulator, args, folder), b = RunOnce(runtime, args, folder);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "round %d failed (simulator %.3f, runtime %.3f)\n", i + 1, a, b);
      return 1;
    }
    sim.Take(a), rt.Take(b);
  }
  if (simCold < 0 || rtCold < 0) {
    std::fprintf(stderr, "the first start failed (simulator %.3f, runtime %.3f)\n", simCold, rtCold);
    return 1;
  }
  std::printf("start to the loaded start form   first (cold)   best of %d\n", rounds);
  std::printf("VqSimulator320U.exe              %8.3f s     %8.3f s\n", simCold, sim.t);
  std::printf("Velquin320U.exe (baseline)       %8.3f s     %8.3f s\n", rtCold, rt.t);
  std::printf("ratio simulator / runtime        %8.2f       %8.2f\n", simCold / rtCold, sim.t / rt.t);
  return 0;
}
