// DllMain of the layer: bookkeeping only (no windows, hooks, COM or registry).
#include "layer_internal.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      afxcore::SetLayerInstance(instance);
      break;
    case DLL_THREAD_DETACH:
      afxcore::FreeThreadState();
      break;
    default:
      break;
  }
  return TRUE;
}
