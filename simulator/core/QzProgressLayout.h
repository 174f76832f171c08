// Where the status-bar progress control goes in its pane: right of the
// pane's message (its width and four blanks), size percent of what is left,
// a tenth of the pane's height off at the top and at the bottom.
#pragma once
#include <windows.h>

RECT QzProgressRect(const RECT& pane, int messageWidth, int blankWidth, int sizePercent);
