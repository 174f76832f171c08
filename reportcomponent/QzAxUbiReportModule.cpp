// The module's frame-object interface: one report component per component
// placed on a form.
#include <qz/QzFrameObject.h>

#include "QzAxUbiReport.h"

#define QZUBI_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// The runtime's loader names the kind as a wide text.
QZUBI_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
    Qz_AString kind = QzAx330::Narrow(objectName);
    if (!objectName || qz_stricmpA(kind, "PLATFORMCOMPONENT") != 0) return nullptr;
    return static_cast<Qz_Object*>(new Qz_AxUbiReport);
}

QZUBI_EXPORT void FreeFrameObject(void* obj)
{
    if (obj) delete static_cast<Qz_Object*>(obj);
}

QZUBI_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
