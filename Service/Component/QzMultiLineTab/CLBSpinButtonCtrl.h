// An owner-drawn up-down control: attached to an existing up-down window by
// subclassing, it keeps the range and the position, paints flat arrows,
// the clicked arrow pressed and the arrow at the end of the range embossed.
// The multi-line tab window takes over the tab control's own scroll arrows
// with it.
#pragma once

#include <mfclayer.h>

class CLBSpinButtonCtrl : public CSpinButtonCtrl {
 public:
  CLBSpinButtonCtrl();
  ~CLBSpinButtonCtrl() override;

  // Answers the previous flag.
  int SetOwnerDraw(int on);
  // Reads the buddy, alignment, range and position and finds the end the
  // position is at; answers the window style when owner drawing is off.
  virtual DWORD UpdateState();
  // The reflected UDN_DELTAPOS: 1 refuses the change, 0 allows it.
  LRESULT OnDeltaPos(NMUPDOWN* nm);

  // State, for the owner and for tests.
  int vertical;
  HWND buddyHwnd;
  int ownerDraw;
  int reversedRange;
  int pressed;
  RECT pressedRect;
  RECT clientRect;
  int position;
  int rangeMin, rangeMax;
  int buddyAlign;  // 1 buddy on the right, 2 on the left, 0 none
  int limitState;  // 0 inside; 1 or 2 at an end (see the source)
  // The arrow drawn embossed: 0 none, 1 the first (up or left), 2 the second.
  int GetDisabledArrow() const;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void Paint();
  void ArrowRects(const RECT& area, RECT& first, RECT& second) const;
  void DrawDisabledArrow(HDC dc, const RECT& r);
  void DrawPressedArrow(HDC dc, const RECT& r);
  void DrawBuddyEdge(HDC dc, const RECT& r);
  HPEN m_lightPen, m_darkShadowPen, m_shadowPen, m_highlightPen, m_facePen;
};
