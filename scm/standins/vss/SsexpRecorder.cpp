// SSEXP.EXE of the stand-ins: appends its whole command line to ssexp.log in
// QZ_STANDIN_DIR and ends.
#include "FakeDispatch.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  fakeauto::LogLine(L"ssexp.log", GetCommandLineW());
  return 0;
}
