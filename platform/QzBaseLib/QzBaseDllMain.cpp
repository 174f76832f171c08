// Entry point of QzBaseLib320U.dll. Other programs load every DLL of the
// program folder to probe it, so the entry point does nothing else.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
