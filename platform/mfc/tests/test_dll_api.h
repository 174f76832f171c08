// The exports of the two test DLLs, looked up by name with GetProcAddress.
#pragma once
#include <mfclayer.h>

// Both DLLs: grow, replace and free what the program passes in.
typedef void (*GrowStringsFn)(CString& text, CStringArray* list);
// Both DLLs: fill list with count strings made inside the DLL.
typedef void (*MakeStringsFn)(CStringArray* list, int count);
// Both DLLs: load a string from inside the DLL (the regular DLL in its own scope).
typedef BOOL (*LoadTextFn)(UINT id, CString& out);
// Both DLLs: the handle found for dialog 133 from inside the DLL.
typedef HINSTANCE (*FindDialogFn)();
// Extension DLL: load a string with its own module as the resource handle.
typedef BOOL (*LoadOwnTextFn)(UINT id, CString& out);
// Extension DLL: whether its window class exists, and registering it.
typedef BOOL (*ClassExistsFn)();
typedef BOOL (*RegisterClassFn)();
// Both DLLs: a generated class of AfxRegisterWndClass (null on failure), the
// instance it belongs to, and whether a window of it can be made.
typedef LPCWSTR (*RegisterGeneratedClassFn)(HINSTANCE* instance);
// Regular DLL: its module record and resource handle in its own scope.
typedef AFX_MODULE_STATE* (*ModuleStateFn)();
typedef HINSTANCE (*ResourceHandleFn)();
