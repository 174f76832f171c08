// RuVuvoduv321.exe: the runtime's updater, as far as the launch files need
// it: it writes its command line to the call log (QZ_RUNTIME_LOG) and ends
// with 0.
#include <qz/QzAxKit.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  QzAxLog(L"RuVuvoduv321 %ls", GetCommandLineW());
  return 0;
}
