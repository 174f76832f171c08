// Cradlow320U.dll entry point: loading does nothing but turn off the thread
// notifications (other modules probe the DLLs of the program folder).
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
