// A thin bar between two sibling panes that the user drags to share the
// room between them; the parent hears of every completed drag.
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

// Posted to the parent after a drag: wParam the bar's window; lParam for a
// vertical bar LOWORD distance, HIWORD 1 when moved right; for a horizontal
// bar LOWORD 1 when moved down, HIWORD distance.
#define WM_SPLITTER_MOVED (WM_USER + 1000)

class MOSSGLEN_API CSplitterBar : public CWnd {
  DECLARE_DYNCREATE(CSplitterBar)
 public:
  CSplitterBar();
  ~CSplitterBar() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, BOOL horizontal = FALSE);
  void SetPanes(CWnd* first, CWnd* second);
  void SetPanesLimit(int lower, int upper);
  void ResetPanesPos();
  void MovePanes();
  BOOL IsCursorOverSplitter(CPoint screen);
  void DrawDraggingBar(CPoint point, int mode);
  int GetLowerLimit() const { return m_nLower; }
  int GetUpperLimit() const { return m_nUpper; }

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg LRESULT OnNcHitTest(CPoint pt);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  DECLARE_MESSAGE_MAP()

 protected:
  CRect m_rcBar;  // at drag start, screen
  CRect m_rcOutline;  // last drawn outline, parent client
  CWnd* m_pFirst;
  CWnd* m_pSecond;
  int m_nLower;
  int m_nUpper;
  int m_nLowerOffset;
  int m_nUpperOffset;
  BOOL m_bHorizontal;
  BOOL m_bDragging;

 private:
  CRect PaneRect(CWnd* pane) const;
};
