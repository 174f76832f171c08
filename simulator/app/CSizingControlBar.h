// Resizable docking bars: docked at a side of the frame they keep a size of
// their own per orientation and share their row's length with the other
// resizable bars of the row; their edges drag to size them. The plain bar
// has the sizes, the row's sharing and the edges; the "G" bar adds a
// gripper with a close button.
#pragma once
#include <mfclayer.h>

#include "QzDockBarGeometry.h"

class CSizingControlBar : public CControlBar {
  DECLARE_DYNAMIC(CSizingControlBar)
 public:
  CSizingControlBar();

  // The control-bar bits of style stay the bar's style; the window takes
  // the rest with WS_CLIPCHILDREN, at an empty rectangle.
  virtual BOOL Create(LPCWSTR title, CWnd* parent, UINT id, DWORD style);
  // The sides it may dock at; its drag context is a CSCBDockContext.
  void EnableDocking(DWORD dockStyle);
  // A drag may dock the bar only where this says (the cursor on the screen).
  virtual BOOL MayDockAt(CPoint) const { return TRUE; }
  // The bar has been docked or floated by a drag or a toggle.
  virtual void OnDockChanged(BOOL floating) {}

  BOOL IsHorzDocked() const;
  BOOL IsVertDocked() const;
  QzBarSide Side() const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  // What the start definition sets.
  QzBarSizes m_sizes;
  SIZE m_minHorz{kBarMinimum, kBarMinimum}, m_minVert{kBarMinimum, kBarMinimum},
      m_minFloat{kBarMinimum, kBarMinimum};
  int m_fixedMode = 0;  // 0 free, 1 fixed, 2 sized but never dragged
  int m_closeButton = 0;
  int m_leftEdge = 0, m_topEdge = 0, m_rightEdge = 0, m_bottomEdge = 0;
  int m_rowIndex = 0, m_subIndex = 0;
  int m_fixedSize = 0;

  // Where the bar lies in its row: the resizable bars of the row, in order,
  // and the bar's place among them (-1 outside a row).
  int RowBars(CPtrArray& row) const;
  // The frame's layout of this bar's non-client area now.
  QzBarFrameLayout FrameLayout(int cx, int cy) const;
  BOOL IsTracking() const { return m_tracking; }
  // A right-to-left bar: its non-client parts are laid out as for a
  // left-to-right one and shown mirrored (the gripper at its right end).
  BOOL IsMirrored() const { return m_hWnd && (GetExStyle() & WS_EX_LAYOUTRTL) != 0; }

 protected:
  virtual BOOL HasGripper() const { return FALSE; }
  // mirrorWidth: the window's width when its parts are shown mirrored, else 0.
  virtual void PaintGripper(HDC, const QzBarFrameLayout&, int /* mirrorWidth */) {}

  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg void OnNcPaint();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT hit, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* wnd);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnClose() {}
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSettingChange(UINT flags, LPCWSTR section);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL NegotiateRow();
  void StartTracking(UINT hit, CPoint screen);
  void StopTracking();
  void TrackTo(CPoint screen);
  int FreeRoom() const;
  // The half-tone strip that stands for the edge while the bar's contents
  // are not shown during a drag: drawn at the edge moved by offset, or
  // taken away again.
  void DrawTrackMarker(int offset);
  void EraseTrackMarker();
  CRect TrackMarkerRect(int offset) const;
  // Where a point of the window (screen coordinates) lies in its layout's
  // coordinates, and the screen's x movement seen along the layout.
  POINT LayoutPoint(CPoint screen) const;
  int LayoutDeltaX(int dx) const { return m_trackMirrored ? -dx : dx; }

  BOOL m_parentSizing = FALSE;
  BOOL m_keepSize = FALSE;
  BOOL m_inFrameChange = FALSE;
  BOOL m_showContent = TRUE;  // the system shows window contents while dragging
  BOOL m_markerDrawn = FALSE;
  CRect m_markerDrawnAt;
  CRect m_trackEdgeRect;  // the edge's strip on the screen when tracking began
  // Edge tracking: the edge, where the mouse went down, and what the row
  // had then.
  BOOL m_tracking = FALSE;
  BOOL m_trackMirrored = FALSE;
  UINT m_trackEdge = 0;
  CPoint m_trackStart;
  std::vector<int> m_trackLengths;
  int m_trackThickness = 0;
  QzTrackLimits m_trackLimits{0, 0};
};

// With a gripper of two raised lines and a close button (when the close
// button flag is 1 and the bar is docked); the button hides the bar and
// tells the frame (WM_FRAME_BAR_CLOSED).
class CSizingControlBarG : public CSizingControlBar {
  DECLARE_DYNAMIC(CSizingControlBarG)
 public:
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  BOOL HasGripper() const override { return !IsFloating(); }
  void PaintGripper(HDC dc, const QzBarFrameLayout& layout, int mirrorWidth) override;
  afx_msg void OnNcLButtonUp(UINT hit, CPoint point);
  afx_msg void OnNcLButtonDown(UINT hit, CPoint point);
  DECLARE_MESSAGE_MAP()

  BOOL m_pushed = FALSE, m_raised = FALSE;
};

// The drag context of resizable bars: a drag docks only where the bar lets
// it, and the bar hears when it has docked or floated.
class CSCBDockContext : public CDockContext {
 public:
  explicit CSCBDockContext(CControlBar* bar);
  DWORD CanDock() override;
  void EndDrag() override;
  void ToggleDocking() override;
  // Set while the bar is docked (from its creation docked), cleared once a
  // drag floats it: a drag that ends floating tells the bar only then.
  BOOL m_docked = TRUE;
};

// The small frame of a floating resizable bar: its close box also tells
// the main frame (WM_FRAME_BAR_CLOSED), and its moves reach the bar.
class CSCBMiniDockFrameWnd : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(CSCBMiniDockFrameWnd)
 protected:
  afx_msg void OnClose();
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  DECLARE_MESSAGE_MAP()
};
