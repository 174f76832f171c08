// The frame-object interface of the program that carries the multi-line
// tab: "PLATFORMCOMPONENT" (any letter case) gives a new tab. The program
// links this file as objects of its own, so the three functions are its
// exports.
#include <new>

#include <qz/QzFrameObject.h>

#include "Qz_MultiLineTab.h"

#define QZ_MLT_EXPORT extern "C" __declspec(dllexport)

QZ_MLT_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
    if (!objectName || qz_stricmp2W(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
    Qz_MultiLineTab* tab = new (std::nothrow) Qz_MultiLineTab;
    return static_cast<Qz_Object*>(tab);
}

QZ_MLT_EXPORT void FreeFrameObject(void* obj)
{
    if (obj) delete static_cast<Qz_Object*>(obj);
}

QZ_MLT_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
