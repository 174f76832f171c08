// The rules of the frame's menu bar that need no window: the keyboard's
// walk over the bar's items (Alt, F10, arrows, mnemonics) and the window
// list appended to the window popup.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum QzTrackState { TrackNone = 0, TrackButton = 1, TrackPopup = 2, TrackHot = 3 };

// What the keyboard needs of one item of the bar.
struct QzBarItemKeys {
  bool selectable = false;
  bool hidden = false;
  wchar_t mnemonic = 0;  // upper case; 0 for none
};

// The character after the first "&", upper-cased; 0 when the text has no
// "&" or ends in one.
wchar_t QzMenuMnemonic(const std::wstring& text);

// From start, one step at a time in direction (+1 or -1), cyclically, the
// next item that is selectable and not hidden; -1 when there is none.
int QzNextSelectable(const std::vector<QzBarItemKeys>& items, int start, int direction);

// The bar's keyboard state.
struct QzBarKeyState {
  QzTrackState state = TrackNone;
  int hot = -1;
  bool ignoreAltUp = false;
};

// A key message that reached the frame, and what the bar does with it.
struct QzBarKey {
  UINT message = 0;  // WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP; others pass
  UINT key = 0;      // the virtual key
  bool alt = false;  // the context bit of the key data
  bool shift = false, ctrl = false;
};
struct QzBarKeyAction {
  enum Kind { kNothing, kSetState, kPopupLoop } kind = kNothing;
  QzTrackState state = TrackNone;  // for kSetState
  int index = -1;                  // the item of the new state or of the popup loop
  bool consumed = false;
};

// The frame's key filter: what the key does on a bar in state (vertical: the
// bar is docked left or right). The caller carries the action out; a
// cleared ignore-Alt-up flag is cleared in state.
QzBarKeyAction QzFilterBarKey(QzBarKeyState& state, const std::vector<QzBarItemKeys>& items, const QzBarKey& key,
                              bool vertical);

// One window the window list may take: the client view's children in Z
// order (topmost first), and its child-form list.
struct QzWindowListWindow {
  HWND window = nullptr;
  bool childForm = true;  // a child form window of the view
  bool shown = true;      // visible and enabled
};
struct QzWindowListEntry {
  HWND window = nullptr;
  bool minimised = false;
};
// One entry of the window popup.
struct QzWindowMenuLine {
  HWND window = nullptr;  // none for "More windows..."
  UINT id = 0;
  std::wstring number;  // "&1" .. "&9"; empty for "More windows..."
  bool checked = false;
};
// The shown child forms in Z order, then the minimised ones of the list
// from its last entry to its first, with ids one apart from 0xFF00; after
// nine, "&More windows..." (0xFF09) ends the list.
std::vector<QzWindowMenuLine> QzPlanWindowMenu(const std::vector<QzWindowListWindow>& zOrder,
                                               const std::vector<QzWindowListEntry>& list, HWND active);

// The caption buttons of a maximised child on the bar: close at the right
// end, restore 2 pixels left of it, minimise next to restore, all at the
// bottom of the bar's extent. On a bar docked left or right (vertical) they
// stand at the right of its extent: close at the bottom, restore 2 pixels
// above it, minimise right above restore. Their size follows the system's
// menu height (wider and taller with doubled buttons; at least 4).
struct QzCaptionButtons {
  SIZE button;
  RECT close, restore, minimise;
};
QzCaptionButtons QzLayoutCaptionButtons(int width, int height, int menuHeight, bool doubled, bool vertical = false);
