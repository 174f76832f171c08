// The property frame of a hosted control (inside the module).
#pragma once

#include <qz/QzAxComponent.h>

// The pages (their class ids) of object, modal over parent: 1 when the
// frame ended with OK (the pages with changes applied them), 0 cancelled,
// 2 cancelled after Apply, -1 when no page could be made.
int QzAxShowPropertyFrame(HWND parent, const wchar_t* caption, IUnknown* object, const CAUUID& pages);
