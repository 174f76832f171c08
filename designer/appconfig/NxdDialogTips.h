// Tool tips on a dialog's buttons: one tool-tip window owned by the dialog
// (destroyed with it) with one tool per button found.
#pragma once
#include <windows.h>

struct NxdButtonTip {
  UINT id;
  LPCWSTR text;
};

// The tool-tip window, null when it could not be made.
HWND NxdAddButtonTips(HWND dialog, const NxdButtonTip* tips, int count);

// A push button that shows a 16 x 16 icon instead of its text (the text
// stays the button's name); nothing without an icon. The caller keeps the
// icon alive as long as the button.
void NxdSetButtonIcon(HWND dialog, UINT id, HICON icon);
