// QzScriptLib320U.dll entry point. Other modules probe every DLL of the
// program folder with LoadLibrary, so loading does nothing but turn off the
// thread notifications.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
