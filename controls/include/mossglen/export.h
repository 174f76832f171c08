// Export macro of the control library Mossglen320U.
#pragma once

#if defined(MOSSGLEN_BUILD)
#define MOSSGLEN_API __declspec(dllexport)
#else
#define MOSSGLEN_API __declspec(dllimport)
#endif

// The library's module handle: the instance its window classes are registered
// for and whose resources its dialogs use.
MOSSGLEN_API HINSTANCE MossglenInstance();
