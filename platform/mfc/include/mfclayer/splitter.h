// Static splitter windows: a fixed grid of panes, each a view (or a nested
// splitter), with bars between them that the user drags.
#pragma once
#include "frame.h"

class AFX_API CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  enum { maxPanes = 16 };

  CSplitterWnd();
  ~CSplitterWnd() override;

  // A grid of rows × cols panes (at most 16 each) as child id of parent.
  virtual BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                            UINT id = AFX_IDW_PANE_FIRST);
  // Makes a view of viewClass in a pane; its size is the pane's ideal size.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize, CCreateContext* context);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  // AFX_IDW_PANE_FIRST + 16 × row + col; a nested splitter takes its cell's id.
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsChildPane(CWnd* wnd, int* row, int* col);
  CWnd* GetPane(int row, int col) const;
  CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);

  // Ideal and minimum sizes; a pane whose ideal size is below its minimum collapses.
  void SetColumnInfo(int col, int ideal, int minimum);
  void SetRowInfo(int row, int ideal, int minimum);
  void GetColumnInfo(int col, int& current, int& minimum) const;
  void GetRowInfo(int row, int& current, int& minimum) const;
  virtual void RecalcLayout();

  // The bar between columns col and col + 1 (or rows) in client coordinates.
  CRect GetColumnBarRect(int col) const;
  CRect GetRowBarRect(int row) const;

  // The width of a bar between panes.
  int m_cxSplitter = 6;
  int m_cySplitter = 6;

 protected:
  struct CRowColInfo {
    int nMinSize;
    int nIdealSize;
    int nCurSize;
  };
  // What a point on the splitter hits: none, a column bar, a row bar or both.
  enum HitKind { noHit = 0, vSplitterBar = 1, hSplitterBar = 2, bothSplitterBars = 3 };

  int m_nRows = 0;
  int m_nCols = 0;
  CRowColInfo* m_pColInfo = nullptr;
  CRowColInfo* m_pRowInfo = nullptr;

  // The tracking of a dragged bar.
  BOOL m_bTracking = FALSE;
  int m_htTrack = noHit;
  int m_nTrackCol = -1;
  int m_nTrackRow = -1;
  CPoint m_ptTrackOffset;
  CRect m_rectTrackerV;  // the inverted bar being dragged, client coordinates
  CRect m_rectTrackerH;
  CRect m_rectLimit;

  int HitTest(CPoint point, int* col, int* row) const;
  void StartTracking(int hit, int col, int row, CPoint point);
  void StopTracking(BOOL accept);
  void InvertTracker(const CRect& rect);
  void DrawBars(CDC* dc);
  // Positions (left or top) of the panes along one direction.
  static void LayoutRowCol(CRowColInfo* info, int count, int size, int gap);
  int PaneStart(const CRowColInfo* info, int index, int gap) const;
  // The sizes after the bar after pane index moved to barStart.
  void ApplyBarMove(CRowColInfo* info, int count, int index, int barStart, int gap);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnCancelMode();
  afx_msg void OnCaptureChanged(CWnd* wnd);
  DECLARE_MESSAGE_MAP()
};
