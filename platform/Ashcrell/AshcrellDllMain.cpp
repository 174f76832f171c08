// Ashcrell320U.dll entry point: an extension module of the framework layer.
// The start only records the module; the window classes are registered on
// first use and unregistered when the module unloads.
#include "GridImpl.h"

static AFX_EXTENSION_MODULE g_gridModule = {};

HINSTANCE ashcrell::ModuleInstance() { return g_gridModule.hModule; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_gridModule, instance)) return FALSE;
    new CDynLinkLibrary(g_gridModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_gridModule, TRUE);
  }
  return TRUE;
}
