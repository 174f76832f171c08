// Classic docking: dock bars that hold control bars in rows along the sides
// of a frame, the drag context that moves a bar between them, and the mini
// frames floating bars live in.
#pragma once
#include "frame.h"

// A control bar that holds other bars in rows. m_arrBars lists them: a null
// entry starts the list and ends each row. A docked dock bar lies along one
// side of its frame and wraps a row that does not fit the side's length onto
// further lines; the floating dock bar of a mini frame holds one bar.
class AFX_API CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)
 public:
  explicit CDockBar(BOOL floating = FALSE);
  ~CDockBar() override;

  BOOL m_bFloating;
  CPtrArray m_arrBars;
  CRect m_rectLayout;  // what the frame offered at the last layout (empty before the first)

  BOOL Create(CWnd* parent, DWORD style, UINT id);
  // Puts bar into this dock bar: with rect (screen coordinates) into the row
  // that rect's middle lies in, at rect's place along it, or into a new row
  // before or after the others; without rect into a new last row.
  virtual void DockControlBar(CControlBar* bar, LPCRECT rect = nullptr);
  // Takes bar out (an emptied row goes too); FALSE when it is not here.
  virtual BOOL RemoveControlBar(CControlBar* bar);
  int GetDockedCount() const;
  int GetDockedVisibleCount() const;
  // The index of bar in m_arrBars, -1 when it is not here.
  int FindBar(CControlBar* bar) const;
  // Bars of the row that holds bar, in order.
  void GetRowBars(CControlBar* bar, CPtrArray& row) const;

  // Lays out the rows (and, outside a query, moves the bars) and answers the
  // dock bar's own size.
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  BOOL IsDockBar() const override;
  void DoPaint(CDC* dc) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  BOOL m_bLayoutQuery = FALSE;
  BOOL IsHorzDock() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
  // The size bar asks for on this dock bar.
  CSize BarSize(CControlBar* bar, BOOL horz) const;
  // The offset of bar along this dock bar's length (its current place).
  int BarOffset(CControlBar* bar, BOOL horz) const;
  // The length a docked dock bar has to lay its rows out in.
  int AvailableLength(BOOL horz) const;

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNcDestroy();
  DECLARE_MESSAGE_MAP()
};

// The tracking loops of a dockable bar: dragging it (to dock or float it),
// resizing it while it floats, and toggling between its last dock place and
// its last float place. Screen coordinates throughout.
class AFX_API CDockContext {
 public:
  explicit CDockContext(CControlBar* bar);
  virtual ~CDockContext();

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;
  DWORD m_dwDockStyle = 0;       // the bar's dock style at the start of the loop
  DWORD m_dwOverDockStyle = 0;   // the side under the drag, 0 for floating
  DWORD m_dwStyle = 0;           // the bar's style at the start
  CPoint m_ptLast;
  CRect m_rectLast;
  CSize m_sizeLast;
  BOOL m_bDitherLast = FALSE;
  CRect m_rectDragHorz, m_rectDragVert;            // docked shapes
  CRect m_rectFrameDragHorz, m_rectFrameDragVert;  // floating shapes (with the mini frame's borders)
  CRect m_rectRequestedSize, m_rectActualSize, m_rectActualFrameSize, m_rectFrameBorders;
  CPoint m_ptStart;
  BOOL m_bFlip = FALSE;
  BOOL m_bForceFrame = FALSE;    // Ctrl held: floats, never docks
  BOOL m_bDragging = FALSE;
  int m_nHitTest = 0;
  // Where the bar last docked and last floated.
  UINT m_uMRUDockID = 0;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle = 0;
  CPoint m_ptMRUFloatPos;
  BOOL m_bHasFloatPos = FALSE;
  // How long the loops wait for input before they give up (cancel).
  DWORD m_dwIdleTimeout = 60000;

  virtual void StartDrag(CPoint point);
  virtual void Move(CPoint point);
  virtual void EndDrag();
  virtual void OnKey(int key, BOOL down);
  virtual void StartResize(int hitTest, CPoint point);
  virtual void Stretch(CPoint point);
  virtual void EndResize();
  virtual void ToggleDocking();
  virtual void DrawFocusRect(BOOL removeRect = FALSE);
  virtual void UpdateState(BOOL* flag, BOOL newValue);
  // The side the drag would dock at now (0: floats).
  virtual DWORD CanDock();
  virtual CDockBar* GetDockBar(DWORD overDockStyle);
  virtual void InitLoop();
  virtual void CancelLoop();
  // The message loop of a drag or resize: TRUE when it ended normally.
  virtual BOOL Track();

 protected:
  CDC* m_pDC = nullptr;
  BOOL m_bDrawn = FALSE;
  CRect m_rectDrawn;
  int m_nDrawnThickness = 0;
  // Remembers where the bar sits now, for a later toggle.
  void RememberPlace();
  void DrawDragFrame(const CRect& rect, int thickness);
};

// Posted to a mini frame that lost its last bar.
#define WM_DOCKFRAMEEMPTY 0x0370

// Mini-frame styles.
#define MFS_SYNCACTIVE 0x00000100L
#define MFS_4THICKFRAME 0x00000200L
#define MFS_THICKFRAME 0x00000400L
#define MFS_MOVEFRAME 0x00000800L
#define MFS_BLOCKSYSMENU 0x00001000L

// A popup frame with a small caption and a system menu.
class AFX_API CMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)
 public:
  CMiniFrameWnd();
  ~CMiniFrameWnd() override;

  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                      CWnd* parent = nullptr, UINT id = 0);
  // The borders and caption a client rectangle gets in a mini frame of style.
  static void PASCAL CalcBorders(LPRECT clientRect, DWORD style = WS_THICKFRAME | WS_CAPTION, DWORD exStyle = 0);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

// The mini frame of a floating bar: its floating dock bar holds the bar and
// the frame takes the bar's size. Close hides the bar; a double click on the
// caption docks it again; dragging the caption drags the bar.
class AFX_API CMiniDockFrameWnd : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd();
  ~CMiniDockFrameWnd() override;

  CDockBar m_wndDockBar;

  // Made for the floating bars of parent; sizable when barStyle has CBRS_SIZE_DYNAMIC.
  virtual BOOL Create(CWnd* parent, DWORD barStyle);
  void RecalcLayout(BOOL notify = TRUE) override;
  // The bar the frame holds (the first one), or null.
  CControlBar* GetContainedBar() const;

 protected:
  afx_msg void OnClose();
  afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  // Posted when the frame lost its last bar: it goes once no handler of it runs.
  afx_msg LRESULT OnDropIfEmpty(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
