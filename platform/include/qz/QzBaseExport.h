// Export marking of the base library: exported from QzBaseLib320U.dll,
// imported by its users, and nothing when the sources are compiled into a
// static library (QZ_STATIC).
#pragma once

#if defined(QZ_STATIC)
#define QZBASE_API
#elif defined(QZBASE_BUILD)
#define QZBASE_API __declspec(dllexport)
#else
#define QZBASE_API __declspec(dllimport)
#endif
