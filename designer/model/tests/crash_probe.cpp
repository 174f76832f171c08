// A small program that installs the crash report and then faults:
// "-av" reads through a null pointer.
#include <windows.h>

#include <cstdio>
#include <string>

#include "CrashReport.h"

namespace {

CExceptionHandler g_handler;

class LogReceiver : public IExceptionHandler {
 public:
  void ReportCrash(std::wstring report) override {
    std::wstring path;
    WriteCrashLog(report, path);
  }
} g_receiver;

__attribute__((noinline)) int ForceAccessViolation(volatile int* where) { return *where + 1; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
  CExceptionHandler::SetReceiver(&g_receiver);
  if (argc > 1 && std::wstring(argv[1]) == L"-av") return ForceAccessViolation(nullptr);
  return 0;
}
