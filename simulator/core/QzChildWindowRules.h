// The child form window's own rules that need no window: which way a key
// goes on its way to the form, and what its non-client messages make of a
// window without a title bar or a maximised window without a sizing frame.
#pragma once
#include <windows.h>

// Where a key message pressed in a child form window goes first.
enum class QzChildKeyRoute {
  // Not translated here: the enclosing windows (the view, then the frame)
  // get it, and else the window it was pressed in.
  Enclosing,
  // Left Alt+F4: the window it was pressed in loses its focus first (what
  // it holds is taken), then as Enclosing.
  KillFocusThenEnclosing,
  // The enclosing windows, then the form's control (its accelerators).
  EnclosingThenControl,
};

struct QzChildKey {
  UINT message = 0;  // WM_KEYDOWN, WM_SYSKEYDOWN, ...
  UINT key = 0;      // the virtual key
  bool leftAlt = false, leftCtrl = false;
  // The window it was pressed in wants Ctrl+Tab and its neighbours itself
  // (it carries the window property "Tab").
  bool targetWantsTab = false;
};

QzChildKeyRoute QzChildKeyRouteOf(const QzChildKey& k);

// The window property a window sets to keep Ctrl+Tab, Ctrl+F3 ... Ctrl+F6
// for itself.
extern const wchar_t kQzWantsCtrlTabProp[];

// The child window's frame as its non-client messages see it.
struct QzChildFrame {
  bool caption = false;     // the full WS_CAPTION style
  bool titleBar = true;     // the form's TitleBar
  bool maximised = false;
  bool thickFrame = false;  // WS_THICKFRAME
};

// A caption the form does not want (a window given WS_CAPTION whose form
// has no title bar) or the frame of a maximised window that cannot be
// sized: the client area takes that room and the frame is not painted.
bool QzChildHidesFrame(const QzChildFrame& f);

// The client rectangle (parent coordinates, as WM_NCCALCSIZE carries it)
// from the window rectangle and the client the default handling gave:
// without a wanted title bar the caption's height goes to the client; a
// maximised window without a sizing frame gives the frame's width and
// height on each side to it. Never beyond the window rectangle.
RECT QzChildClientArea(const RECT& window, const RECT& defaultClient, const QzChildFrame& f, int captionHeight,
                       SIZE frame);
