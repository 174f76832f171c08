// Export macro of QzClassLib320U: dllexport when building it, nothing in the
// static subset (QZ_STATIC), dllimport otherwise.
#pragma once

#if defined(QZ_STATIC)
#define QZCLASS_API
#elif defined(QZCLASS_BUILD)
#define QZCLASS_API __declspec(dllexport)
#else
#define QZCLASS_API __declspec(dllimport)
#endif
