// The caption buttons a maximised child form window gets in the frame's own
// caption (minimise, restore, close, left of the frame's own buttons): the
// strip they take, their places in classic and themed drawing, which button
// a point is on, and the look of each. Also the state word the frame's
// "OnSize" handler is given, and what a child's form allows its buttons.
#pragma once
#include <windows.h>

// Button codes, as the frame keeps them.
enum QzFrameButton { kFrameButtonNone = -1, kFrameButtonClose = 0, kFrameButtonMinimise = 1, kFrameButtonRestore = 3 };

// The system metrics the places are made of.
struct QzCaptionMetrics {
  int cxBorder = 1, cyBorder = 1, cxFrame = 4, cyFrame = 4, cxSize = 18, cySize = 18;
};

// The three buttons' rectangles, in window coordinates.
struct QzFrameButtons {
  RECT close = {}, restore = {}, minimise = {};
};

// Classic drawing: the strip of the caption left of the frame's own
// buttons. sysMenu: WS_SYSMENU; minMaxBox: WS_MINIMIZEBOX or WS_MAXIMIZEBOX;
// closeEnabled: the system menu's close item is enabled; major: the system's
// major version.
RECT QzClassicButtonArea(const QzCaptionMetrics& m, int windowWidth, bool sysMenu, bool minMaxBox, bool closeEnabled,
                         int major);
QzFrameButtons QzClassicButtons(const QzCaptionMetrics& m, const RECT& area);
// Classic drawing: the strip in which a double click is swallowed.
RECT QzClassicDoubleClickStrip(const QzCaptionMetrics& m, const RECT& area);

// Themed drawing: the slots of the frame's own buttons (close cw x ch,
// restore width wR, minimise width wM) and the close part's content
// margins.
struct QzThemedSlots {
  int closeWidth = 0, closeHeight = 0, restoreWidth = 0, minimiseWidth = 0;
  int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};
QzFrameButtons QzThemedButtons(const QzThemedSlots& s, const RECT& area);
// Themed drawing on Vista and later: from the title bar to 5 pixels left of
// the leftmost of the frame's own buttons (those with a width), as high as
// the close button. Rectangles in window coordinates.
RECT QzThemedButtonArea(const RECT& titleBar, const RECT& minimise, const RECT& maximise, const RECT& close);
// Themed drawing: the strip in which a double click is swallowed.
RECT QzThemedDoubleClickStrip(const QzCaptionMetrics& m, const RECT& area);

// The button under point: close, restore, minimise in this order; none
// when no button is drawn or the point is on none.
int QzFrameButtonAt(const QzFrameButtons& b, POINT point, bool drawn);

// The look of one button (the first that applies): not allowed → disabled;
// pressed and this button → pushed; under the pointer → hot; the frame
// active → normal; else disabled.
enum QzButtonLook { kLookNormal = 1, kLookHot = 2, kLookPushed = 3, kLookDisabled = 4 };
QzButtonLook QzFrameButtonLook(bool allowed, bool pressedHere, bool hot, bool frameActive);

// The state word of the frame's "OnSize" handler for a WM_SIZE type.
const wchar_t* QzSizeStateText(UINT sizeType);

// What a child's form allows its caption buttons: close follows its
// CloseFlag, restore its Resize; minimise is always allowed.
struct QzChildButtonRights {
  bool close = true, restore = true, minimise = true;
};
QzChildButtonRights QzChildButtonRightsOf(int closeFlag, int resize);

// What the frame keeps of its caption buttons.
struct QzFrameCaptionState {
  bool subTitleButtons = true;   // the frame option ShowSubTitleButton
  bool resizable = true;         // the frame option ReSize
  bool noMaximisedChild = true;  // no child's buttons are in the caption
  bool repaintButtons = false;   // paint them while the pointer tracks them
  bool pressed = false;          // the left button went down on one
  int button = kFrameButtonNone; // the one under the pointer or pressed
  bool frameActive = false;
  bool inButtonDown = false;     // inside the default handling of a caption press
};
