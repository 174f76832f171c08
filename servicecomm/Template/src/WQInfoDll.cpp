// Entry point of the information library: an extension module of the
// framework, so that its resources join the resource chain.
#include <mfclayer.h>
#include "qzwqinfo/export.h"

namespace {

AFX_EXTENSION_MODULE g_wqinfoModule = {};
HINSTANCE g_instance = nullptr;

} // namespace

HINSTANCE QzWQInfoInstance()
{
  return g_instance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    if (!AfxInitExtensionModule(g_wqinfoModule, instance)) return FALSE;
    new CDynLinkLibrary(g_wqinfoModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_wqinfoModule);
  }
  return TRUE;
}
