// The frame styles a child form window takes when its window state
// changes: restored and minimised it has the caption and border its form
// asks for, and a sizing frame when it may be sized; maximised it has
// neither caption, border nor sizing frame (the view's edge is its frame).
#pragma once
#include <windows.h>

struct QzChildStyleChange {
  DWORD remove = 0;  // taken away first
  DWORD add = 0;     // then given
};

// What the form asks of the window's frame.
struct QzChildFrameWish {
  bool titleBar = true;  // the form's TitleBar
  bool border = true;    // the form's Border
  bool maySize = true;   // the form's Resize, and the window is not fixed
};

// Restored or minimised: the frame the form opened with: the full caption
// with a title bar and a border, its dialog frame alone with a title bar
// and no border, a plain border without a title bar; the sizing frame only
// when the window may be sized.
QzChildStyleChange QzChildRestoredStyles(const QzChildFrameWish& wish);

// Maximised: the caption (with its border) and the sizing frame go.
QzChildStyleChange QzChildMaximisedStyles();

// style with the change applied.
DWORD QzApplyStyleChange(DWORD style, const QzChildStyleChange& change);
