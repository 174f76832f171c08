// Where the client view puts things: the shortcut icons of the start
// definition, the icons of minimised child windows along the bottom, the
// size of a child opened without one, a centred child, and the window that
// Ctrl+Tab reaches. Plain arithmetic on rectangles; the view feeds it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct SimulatorIconMetrics {
  SIZE icon = {32, 32};
  int lineHeight = 13;  // the height of "0" in the view's default font
  int leftMargin = 45, topMargin = 30;
};

// The home positions of the shortcuts for the Shortcuts Align (0 a row, 1
// a column, 2 their own places), from their given homes; the cursor starts
// at (20, 10) and the first shortcut's non-zero coordinates move it.
std::vector<POINT> SimulatorArrangeShortcuts(const std::vector<POINT>& homes, int align,
                                             const SimulatorIconMetrics& m);

// A minimised child's icon: its position, whether it was dragged by hand,
// and whether its shortcut is one whose item goes while its form is open.
struct SimulatorMinimisedIcon {
  POINT at = {0, 0};
  bool movedByHand = false;
  bool singleShortcut = false;
};

// The slots of minimised children's icons along the bottom of the client
// area, filled from x = 20 to the right, then a row higher.
class SimulatorIconSlots {
 public:
  explicit SimulatorIconSlots(const SimulatorIconMetrics& m) : m_m(m) {}
  POINT Next() const { return m_next; }
  void SetNext(POINT p) { m_next = p; }
  void Reset(const RECT& client);
  // heightChanged: the client height differs from the last size handling.
  void Advance(const RECT& client, bool heightChanged);
  // The slot for a child being minimised, given the icons already placed
  // (those with a position).
  POINT Take(const RECT& client, const std::vector<SimulatorMinimisedIcon>& placed, bool heightChanged);
  // The client height changed by delta: the next slot follows the bottom.
  void FollowBottom(int delta, int clientHeight);

 private:
  SimulatorIconMetrics m_m;
  POINT m_next = {0, 0};
};

// The rectangle of a child opened without a size: one step on from the
// last while it is still left of the client's right edge, else a fresh one
// that leaves the cascade reserve free. step: (SM_CXFRAME + SM_CXVSCROLL,
// SM_CYFRAME + SM_CYCAPTION).
RECT SimulatorNextCascade(const RECT& last, const RECT& client, SIZE step);
SIZE SimulatorCascadeReserve(int clientWidth, SIZE step);

// The top-left corner (screen) of a window of size centred on area
// (screen), kept inside it.
POINT SimulatorCentre(SIZE size, const RECT& area);

// Ctrl+Tab: from the active child at position active of count children in
// z-order (0 the top), depth steps down (up with shift), wrapping; answers
// the position reached and changes depth (one more, one less with shift,
// kept between 1 and count - 1).
int SimulatorCtrlTabStep(int count, int active, int& depth, bool shift);

// What a form's window-property request (name, value; both compared
// without case) does to its child window. "MDIStatus" takes Max, Min and
// Normal, "ShowWindow" Maximize, Minimize, Restore, Show and Hide, "Icon"
// any value. A window that cannot be sized takes no Maximize or Restore;
// Minimize needs an icon record not marked minimised already.
enum class SimulatorWindowAction { None, Maximize, Minimize, Restore, Show, Hide, Icon };
SimulatorWindowAction SimulatorWindowPropertyAction(const wchar_t* name, const wchar_t* value, bool resizable,
                                                    bool hasIcon, bool markedMinimised);

// A maximised child covers the view's client area with its frame (f, g on
// each side: the frame and, when overlapped, the edge) outside it; a window
// with a full caption also has its caption above the client area. track:
// the maximum tracking size as the system gives it, raised where smaller.
struct SimulatorMaximisedPlace {
  POINT position, size, track;
};
SimulatorMaximisedPlace SimulatorMaximisedChild(SIZE client, int f, int g, bool fullCaption, int caption,
                                                POINT track);

// One of a window's six places by name (any case): "Left", "Top",
// "Width", "Height", "Right" or "Bottom"; false for another name. Setting
// Left or Top moves the rectangle, Width or Height keeps its origin, Right
// or Bottom moves that edge.
bool QzRectPart(const RECT& r, const wchar_t* name, long& value);
bool QzSetRectPart(RECT& r, const wchar_t* name, long value);

// The view's background image: BKAlign "LEFT" 0, "RIGHT" 2, else 1 (centre);
// BKValign "Top" 0, "BOTTOM" 2, else 1 (any case).
int SimulatorBackgroundAlign(const wchar_t* text, bool vertical);
// Where the image goes in the client area: its drawn width is BKWidth as a
// number, the client width for "Max", the bitmap's width when empty or
// below 1 (the height likewise), placed by the alignments.
RECT SimulatorBackgroundRect(const RECT& client, SIZE bitmap, const wchar_t* width, const wchar_t* height, int align,
                             int valign);

// The report display's column titles: the HeaderTitle text split at ":"
// into three (missing ones empty).
std::vector<std::wstring> SimulatorReportTitles(const std::wstring& headerTitle);
// The report's sort: a click on column 0 or 1 sorts by it, ascending for a
// new column and the other way for the same one; other columns do not sort
// (false).
struct SimulatorReportSort {
  int column = -1;
  bool ascending = true;
  bool Click(int clicked);
};
