// The client size of a dialog form window. A size asked as 0 is the form's
// own: the Width and Height of the form file's Form element, as the runtime
// sizes a window asked for without a size.
#pragma once
#include <string>

// The Width and Height of the form file's Form element (text or binary
// XML); 1 when the file was read and has a Form element, else 0. A missing
// or non-positive value reads as -1.
int QzReadFormSize(const std::wstring& path, long& width, long& height);

// The asked width and height with each 0 replaced by the form's own size;
// a form without one leaves that side at -1 (the window's own).
void QzDialogClientSize(int& width, int& height, long formWidth, long formHeight);
