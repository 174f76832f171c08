// The child form window's own rules that need no window: which way a key
// goes on its way to the form, and what its non-client messages make of a
// window without a title bar or a maximised window without a sizing frame.
#pragma once
#include <windows.h>

#include <vector>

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
// has no title bar) or the frame of a maximised window without a sizing
// frame: the client area takes that room, resp. the frame lies outside the
// view, and the frame is not painted.
bool QzChildHidesFrame(const QzChildFrame& f);

// The client rectangle (parent coordinates, as WM_NCCALCSIZE carries it)
// from the window rectangle and the client the default handling gave:
// without a wanted title bar the caption's height goes to the client; a
// maximised window without a sizing frame keeps frame (the width and
// height its maximised place puts outside the view on each side, and the
// caption above a full caption) round its client, which then lies exactly
// on the view's client area. Never beyond the window rectangle.
RECT QzChildClientArea(const RECT& window, const RECT& defaultClient, const QzChildFrame& f, int captionHeight,
                       SIZE frame);

// The arrangement of the client view's child form windows: the frame's
// commands 57650 (Cascade), 57651 (Tile horizontally), 57652 (Tile
// vertically) and the application's texts "Cascade", "HTile", "VTile".
enum class QzArrangeKind { None, Cascade, TileHorizontal, TileVertical };
QzArrangeKind QzArrangeKindOfCommand(UINT command);
QzArrangeKind QzArrangeKindOfText(const wchar_t* text);  // any case; null or another text: None

// The places of count windows arranged in work, the first the top of the
// z-order (the active one). Cascade: each step (the frame and caption
// buttons' size) right and down from the bottom of the z-order, the top
// window last, all of one size that leaves the last step inside work; the
// steps start again at the top left once a third of work is used up.
// Tile: a grid of floor(sqrt(count)) rows by count / rows columns
// (horizontally: rows and columns swapped, so two windows stand one above
// the other), the last column taking the windows left over; the last row
// and column take the pixels a division leaves.
std::vector<RECT> QzArrangeRects(QzArrangeKind kind, const RECT& work, int count, SIZE step);

// The active child as the arrangement sees it.
struct QzArrangeActive {
  bool exists = false;
  int openStyle = 2;  // its form's: 0 min, 1 max, 2 normal, 3 fixed
  bool resize = true, titleBar = true;
  bool visible = true;
  int state = 2;  // 0 minimised, 1 maximised, 2 normal
};
struct QzArrangePlan {
  bool arrange = false;       // the children are arranged at all
  bool restoreFirst = false;  // the active child gets SC_RESTORE first
  bool lendCaptions = false;  // every child has a caption while they are arranged
};
// Nothing without an active child or when it opens maximised and cannot be
// sized; a shown maximised or a minimised one is restored first; a form
// without a title bar has the captions only for the arrangement.
QzArrangePlan QzPlanArrangement(const QzArrangeActive& active);
