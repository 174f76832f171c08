// The module's frame-object interface: the ActiveX host component for the
// daemon's probe ("PLATFORMCOMPONENT") and by its class name.
#include <qz/QzAxComponent.h>
#include <qz/QzFrameObject.h>

#define QZAX_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

QZAX_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
    if (!objectName || qz_stricmp2W(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
    return static_cast<Qz_Object*>(new Qz_AxComponent);
}

QZAX_EXPORT void FreeFrameObject(void* obj) { delete static_cast<Qz_Object*>(obj); }

QZAX_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }

QZAX_EXPORT void* CreateComponentObject(const wchar_t* className)
{
    if (!className || qz_stricmp2W(className, QZ_AXCOMMON_CLASS) != 0) return nullptr;
    return static_cast<Qz_Object*>(new Qz_AxComponent);
}
