// The private window messages between the simulator's windows.
#pragma once
#include <windows.h>

enum : UINT {
  WM_VIEW_OPEN_FORM = WM_USER + 1,         // frame -> view: (icon record, form record or 0) -> X window or -1
  WM_VIEW_CHILD_ICON = WM_USER + 5,        // child -> view: (child window, 1 closing / 0 minimising)
  WM_FRAME_BAR_CLOSED = WM_USER + 6,       // docking bar -> frame: (bar object) hidden by its close button
  WM_EXIT_REQUEST = WM_USER + 7,           // form windows -> frame: (-2, 0)
  WM_FRAME_START = WM_USER + 8,            // frame -> itself, posted at the end of creation
  WM_BAR_SHOW_CONTROL = WM_USER + 10,      // frame -> docking bar: (shown flag) for its X control
  WM_VIEW_CHILD_CLOSED = WM_USER + 12,     // child -> view: (child object, its window state)
  WM_VIEW_RESTORE_OTHERS = WM_USER + 14,   // child -> view: (child window about to be maximised)
  WM_VIEW_CHILD_MINIMIZING = WM_USER + 15, // child -> view: (child object, its state before)
  WM_CHILD_FOCUS_BACK = WM_USER + 20,      // child -> itself: (window left Alt+F4 took the focus of, round)
  WM_FRAME_ADD_DOCKBAR = WM_USER + 16      // frame -> itself: (dock-bar record) -> X window or -1
};

// Window states: 0 minimised, 1 maximised, 2 normal.
inline int QzWindowStateOf(HWND w) {
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  return (style & WS_MAXIMIZE) ? 1 : (style & WS_MINIMIZE) ? 0 : 2;
}
