// QzCeWrapper320U.dll entry point: an extension module of the framework
// layer. The start only records the module in the resource chain.
#include <mfclayer.h>

static AFX_EXTENSION_MODULE g_ceModule = {};

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_ceModule, instance)) return FALSE;
    new CDynLinkLibrary(g_ceModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_ceModule, TRUE);
  }
  return TRUE;
}
