// Pellrond400.DLL: the updater's language library (its dialog, background,
// icon and texts). Load is called once when the updater takes the library.
#include <windows.h>

extern "C" __declspec(dllexport) void Load() {}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
