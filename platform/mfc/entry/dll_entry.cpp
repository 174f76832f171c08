// DllMain of a regular DLL: its module record, and its application object's
// InitInstance at attach (FALSE refuses the load) and ExitInstance at detach.
#include "mfclayer/module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    AfxGetStaticModuleState();
    return AfxDllProcessAttach(instance);
  }
  if (reason == DLL_PROCESS_DETACH) AfxDllProcessDetach(instance);
  return TRUE;
}
