// The DLL's start and end. Loading must leave no trace: the start only
// records the module (and puts its resources into the resource chain);
// windows classes are registered when first used, and no global object
// owns a window, a thread, a hook or a GDI object.
#include <tk/export.h>

static AFX_EXTENSION_MODULE g_toolkitModule = {};

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_toolkitModule, instance)) return FALSE;
    new CDynLinkLibrary(g_toolkitModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_toolkitModule, TRUE);
  }
  return TRUE;
}

extern "C" HINSTANCE AFXAPI TkGetInstanceHandle() { return g_toolkitModule.hModule; }
