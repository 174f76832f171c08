// The export macro of QzPlatformLib320U.
#pragma once

#if defined(QZ_STATIC)
#define QZPLAT_API
#elif defined(QZPLAT_BUILD)
#define QZPLAT_API __declspec(dllexport)
#else
#define QZPLAT_API __declspec(dllimport)
#endif
