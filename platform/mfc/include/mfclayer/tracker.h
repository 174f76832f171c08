// The rectangle tracker: draws a rectangle with handles, tells which handle
// a point hits and lets the user move or resize it with the mouse.
#pragma once
#include "wnd.h"

class AFX_API CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  // How the last tracking loop ended (GetLastTrackEnd).
  enum TrackEnd {
    trackReleased = 0,     // the button went up
    trackEscape = 1,       // Escape cancelled it
    trackRightButton = 2,  // the right button cancelled it
    trackCaptureLost = 3,  // another window took the mouse capture
    trackNotStarted = 4,   // no loop ran (no handle hit, or the capture was taken)
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker();
  CRectTracker(LPCRECT rect, UINT style);
  virtual ~CRectTracker();

  CRect m_rect;
  UINT m_nStyle = 0;
  int m_nHandleSize = 0;
  CSize m_sizeMin;
  BOOL m_bAllowInvert = FALSE;

  void Draw(CDC* dc) const;
  // The rectangle grown by what the style draws outside it (handles, border).
  void GetTrueRect(LPRECT trueRect) const;
  // Sets the sizing or moving cursor over a handle or the middle (HTCLIENT only).
  BOOL SetCursor(CWnd* wnd, UINT nHitTest) const;
  // Tracks the mouse from point (a button is down); answers whether m_rect changed.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
  // Tracks a new rectangle from point with the bottom-right handle.
  BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);
  int HitTest(CPoint point) const;
  // HitTest answers codes as the user sees them (on the normalised
  // rectangle); for an inverted m_rect this mirrors such a code into the
  // corner or side of m_rect that lies there, and back.
  int NormalizeHit(int handle) const;
  int GetLastTrackEnd() const { return m_nLastTrackEnd; }

  virtual void DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* wnd);
  virtual void AdjustRect(int handle, LPRECT rect);
  virtual void OnChangedRect(const CRect& rectOld);
  virtual UINT GetHandleMask() const;
  virtual int GetHandleSize(LPCRECT rect = nullptr) const;
  // Any message the loop does not handle itself; TRUE when consumed.
  virtual BOOL OnTrackMessage(MSG& msg);
  // Whether the loop shows the outline at this step; a tracker over a
  // surface that scrolls under the pointer hides it while the pointer is
  // outside. A hidden outline counts as erased.
  virtual BOOL IsTrackingShown() const;

 protected:
  BOOL m_bErase = FALSE;
  BOOL m_bFinalErase = FALSE;
  CRect m_rectLast;
  CSize m_sizeLast;
  int m_nLastTrackEnd = trackNotStarted;

  // The tracking loop (the mouse is captured while it runs).
  virtual BOOL TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clipTo);
  void Construct();
  int HitTestHandles(CPoint point) const;
  void GetHandleRect(int handle, CRect* handleRect) const;
  // Which edges of m_rect a handle moves (null: none) and their values now.
  void GetModifyPointers(int handle, LONG** px, LONG** py, int* x, int* y);
  int GetMinWidth() const;
  int GetMinHeight() const;
};
