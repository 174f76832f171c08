// Whether the application's frame reads right to left: from its Language
// (a locale number, or a name or language code), else from its CodePage
// (a Unicode code page, or none, standing for the system's own), else the
// system's code page.
#pragma once
#include <windows.h>

LCID QzFrameLocale(LPCWSTR language, LPCWSTR codePage);
bool QzFrameIsRightToLeft(LPCWSTR language, LPCWSTR codePage);
