// Export macro of the information library QzWQInfo320U.
#pragma once

#if defined(QZWQINFO_BUILD)
#define QZWQINFO_API __declspec(dllexport)
#else
#define QZWQINFO_API __declspec(dllimport)
#endif

// The library's module handle.
QZWQINFO_API HINSTANCE QzWQInfoInstance();
