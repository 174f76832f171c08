// The program's entry point: makes the program's module record current and
// hands over to the layer's AfxWinMain.
#include "mfclayer/module.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow) {
  AfxSetModuleState(AfxGetStaticModuleState());
  return AfxWinMain(instance, prevInstance, cmdLine, cmdShow);
}
