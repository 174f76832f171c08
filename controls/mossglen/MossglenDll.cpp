// Entry point of the control library: an extension module of the framework.
#include <mfclayer.h>
#include "mossglen/export.h"
#include "Scintilla320.h"

namespace {

AFX_EXTENSION_MODULE g_mossglenModule = {};
HINSTANCE g_instance = nullptr;

} // namespace

// The editor's window classes, when the library registered them.
void MossglenReleaseEditorClasses();

HINSTANCE MossglenInstance()
{
    return g_instance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        if (!AfxInitExtensionModule(g_mossglenModule, instance))
            return FALSE;
        new CDynLinkLibrary(g_mossglenModule);
    } else if (reason == DLL_PROCESS_DETACH) {
        // The editor's window classes go with the library.
        MossglenReleaseEditorClasses();
        AfxTermExtensionModule(g_mossglenModule);
    }
    return TRUE;
}
