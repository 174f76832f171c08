// Where the source view puts its editor and buttons in a client area.
#pragma once
#include <windows.h>

struct QzSourceViewLayout {
  RECT editor, ok, clear;
};
// The editor fills the area above the buttons, OK sits at the bottom right
// and Clear left of it, 2 pixels in from the edges.
QzSourceViewLayout QzLayoutSourceView(int width, int height, SIZE ok, SIZE clear);
