// instpatch.exe: run by the product's installer after it copied the files;
// no window, no log.
#include <windows.h>

#include "InstallPatcher.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  return PatchInstallFolder(ArgumentsAfterProgram(GetCommandLineA()));
}
