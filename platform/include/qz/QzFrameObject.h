// The frame-object interface: the three exports every frame module (component
// modules, protocol modules, contents editors, the designer itself) answers,
// and the two optional ones that some modules add.
//
//   CreateFrameObject(name)   a new object, or null; the name is compared
//                             without regard to case ("PLATFORMCOMPONENT",
//                             "ContentsEditor", ...); every call makes a new one
//   FreeFrameObject(obj)      null is ignored; runs the object's deleting
//                             destructor inside the module that made it
//   GetFrameObjectVersion()   QZ_FRAME_OBJECT_VERSION
//   CreateComponentObject(c)  optional: a module with several component classes
//   GetFrameFuncMap(&rows)    optional: an extension module's function table;
//                             answers the row count
#pragma once

#include <stdint.h>

enum { QZ_FRAME_OBJECT_VERSION = 1000 };

// The rows of a function table; the script library defines the record.
struct _EXPR_FUNC_INFO;

extern "C" {
typedef void* (*QzCreateFrameObjectFn)(const wchar_t* objectName);
typedef void (*QzFreeFrameObjectFn)(void* obj);
typedef int (*QzGetFrameObjectVersionFn)(void);
typedef void* (*QzCreateComponentObjectFn)(const wchar_t* className);
typedef int (*QzGetFrameFuncMapFn)(const struct _EXPR_FUNC_INFO** rows);
}

// Object names in use.
#define QZ_FRAME_PLATFORMCOMPONENT L"PLATFORMCOMPONENT"
#define QZ_FRAME_CONTENTSEDITOR L"ContentsEditor"
