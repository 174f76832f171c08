// The module's frame-object interface: every class by its name (without
// regard to case), and the probe object of "PLATFORMCOMPONENT".
#include "DdComponents.h"

#include <qz/QzFrameObject.h>

#define DD_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// The daemon's probe asks for a component: any of the module's will do.
DD_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
    if (!objectName || qz_stricmp2W(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
    return static_cast<Qz_Object*>(DdMakeComponent(L"qzButton"));
}

DD_EXPORT void FreeFrameObject(void* obj) { delete static_cast<Qz_Object*>(obj); }

DD_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }

DD_EXPORT void* CreateComponentObject(const wchar_t* className)
{
    Qz_Component* c = DdMakeComponent(className);
    return c ? static_cast<Qz_Object*>(c) : nullptr;
}
