// Docking panes: the pane manager of a frame, its panes with captions,
// pin and close buttons, the split layout around the centre with splitter
// bars and tab groups, floating frames, auto-hide strips with slide-out,
// caption drags with docking guides, the four states, the notifications to
// the frame and the saved layout.
#pragma once
#include "core.h"
#include <mfclayer/frame.h>

#include <vector>

class CXTPDockingPaneManager;
class CTkDockingPane;
struct TkPaneNode;

// Sides of CreatePane.
enum { TK_DOCK_LEFT = 1, TK_DOCK_TOP = 2, TK_DOCK_RIGHT = 3, TK_DOCK_BOTTOM = 4 };
// States of a pane.
enum { TK_PANE_DOCKED = 0, TK_PANE_CLOSED = 1, TK_PANE_HIDDEN = 2, TK_PANE_FLOATING = 3 };
// Codes of TKWM_DOCKINGPANE_NOTIFY (wParam).
enum { TKDPN_SHOWWINDOW = 1, TKDPN_CLOSED = 2, TKDPN_ACTION = 3 };
// Action of TKDPN_ACTION: the pane became the active pane.
#define TK_PANEACTION_ACTIVATED 14

// lParam of TKDPN_ACTION.
struct TkPaneAction {
  CTkDockingPane* pPane;
  int nAction;
};

// Looks and drag behaviour; kept, and used where dragging applies.
struct TkPaneOptions {
  BOOL bTranslucentPreview = FALSE;
  BOOL bStickers = FALSE;
  int nStickerStyle = 0;
  BOOL bShowContentsWhileDragging = FALSE;
  int nTheme = 2;
  BOOL bThemedFloatingFrames = FALSE;
};

// The window of a pane: its caption (icon, title, close button) and the
// client area the attached window fills.
class TK_API CTkPaneWnd : public CWnd {
  DECLARE_DYNAMIC(CTkPaneWnd)
 public:
  CTkPaneWnd();
  virtual ~CTkPaneWnd();
  int CaptionHeight();
  CRect GetCaptionRect();
  CRect GetCloseRect();
  // The auto-hide pin left of the close button (empty on a floating pane).
  CRect GetPinRect();
  CRect GetChildRect();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  friend class CTkDockingPane;
  friend class CXTPDockingPaneManager;
  void Paint(CDC* dc);
  CTkDockingPane* m_pPane = nullptr;
  BOOL m_bClosePressed = FALSE;
  BOOL m_bPinPressed = FALSE;
};

// The frame of a floating pane (its class name is also its window class).
class TK_API CXTPDockingPaneMiniWnd : public CWnd {
  DECLARE_DYNAMIC(CXTPDockingPaneMiniWnd)
 public:
  explicit CXTPDockingPaneMiniWnd(CTkDockingPane* pane);
  virtual ~CXTPDockingPaneMiniWnd();
  BOOL Make(CWnd* owner, const CRect& rect);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CTkDockingPane* m_pPane;
};

class TK_API CTkDockingPane {
 public:
  CTkDockingPane(CXTPDockingPaneManager* manager, UINT id);
  virtual ~CTkDockingPane();
  UINT GetID() const { return m_nID; }
  const CString& GetTitle() const { return m_strTitle; }
  void SetTitle(LPCWSTR title);
  // Puts window into the pane's client area (re-parented, filling it, shown).
  void Attach(CWnd* window);
  // Gives the window back to the frame, hidden; answers it.
  CWnd* Detach();
  CWnd* GetChild() const;
  int GetState() const { return m_nState; }
  BOOL IsClosed() const { return m_nState == TK_PANE_CLOSED; }
  BOOL IsHidden() const { return m_nState == TK_PANE_HIDDEN; }
  BOOL IsFloating() const { return m_nState == TK_PANE_FLOATING; }
  // Shows the pane and makes it the active pane.
  void Select();
  CTkPaneWnd* GetPaneWnd() { return &m_wnd; }
  CXTPDockingPaneManager* GetManager() const { return m_pManager; }
  // The pane's cell in the layout (frame client coordinates; empty when not shown).
  CRect GetRect() const;
  // Where it floats (screen coordinates).
  const CRect& GetFloatingRect() const { return m_rectFloating; }
  // The frame it floats in (null while it never floated).
  CXTPDockingPaneMiniWnd* GetMiniWnd() const { return m_pMini; }

 private:
  friend class CXTPDockingPaneManager;
  friend class CXTPDockingPaneMiniWnd;
  CXTPDockingPaneManager* m_pManager;
  UINT m_nID;
  CString m_strTitle;
  int m_nState = TK_PANE_DOCKED;
  HWND m_hChild = nullptr;
  CTkPaneWnd m_wnd;
  CRect m_rectFloating{0, 0, 0, 0};
  // The cell it was made in, for layouts that leave it out.
  int m_nInitSide = 0;
  int m_nInitSize = 0;
  UINT m_nInitNeighbour = 0;
  // Closed while floating: showing it floats it again.
  BOOL m_bFloatOnShow = FALSE;
  // Width or height of the slid-out pane (0: from its cell).
  int m_nSlideSize = 0;
  CXTPDockingPaneMiniWnd* m_pMini = nullptr;
};

// Where a caption drag would put the pane.
enum { TK_DROP_FLOAT = 0, TK_DROP_FRAME_SIDE = 1, TK_DROP_PANE_SIDE = 2, TK_DROP_TAB = 3 };
struct TkDropTarget {
  int nKind = TK_DROP_FLOAT;
  int nSide = 0;                     // TK_DOCK_* of a side drop
  CTkDockingPane* pPane = nullptr;   // the pane docked against or tabbed into
  CRect rcPreview{0, 0, 0, 0};       // screen coordinates
};

// The manager: one per frame. Panes split the centre as they are created.
class TK_API CXTPDockingPaneManager : public CCmdTarget {
  DECLARE_DYNAMIC(CXTPDockingPaneManager)
 public:
  CXTPDockingPaneManager();
  virtual ~CXTPDockingPaneManager();
  // The frame must be a CXTPMDIFrameWnd; notifications go to it.
  BOOL InstallDockingPanes(CFrameWnd* frame);
  void Configure(const TkPaneOptions& options) { m_options = options; }
  const TkPaneOptions& GetOptions() const { return m_options; }
  CFrameWnd* GetSite() const { return m_pSite; }

  // Without a neighbour the pane takes its side of the whole area with the
  // rectangle's width (left, right) or height (top, bottom); with one, of
  // the neighbour's cell. Null for an id in use or an unknown side.
  CTkDockingPane* CreatePane(UINT id, CRect rc, int dock, CTkDockingPane* neighbour = nullptr);
  CTkDockingPane* FindPane(UINT id) const;
  int GetPaneCount() const { return (int)m_panes.GetSize(); }
  CTkDockingPane* GetPaneAt(int index) const;
  void ShowPane(UINT id, BOOL activate = TRUE);
  void ClosePane(UINT id);
  void HidePane(UINT id);
  BOOL IsPaneClosed(UINT id) const;
  BOOL IsPaneHidden(UINT id) const;
  // Docked and shown.
  BOOL IsPaneVisible(UINT id) const;
  BOOL IsPaneFloating(UINT id) const;

  // Moves the pane: floats it at rect (screen); docks it at a side of the
  // whole area (target null) or of target's cell, size wide or high; adds it
  // to target's tab group, selected; docks a floating pane back in the cell
  // it left. Each leaves the pane shown.
  void FloatPane(CTkDockingPane* pane, const CRect& rect);
  void DockPane(CTkDockingPane* pane, int side, CTkDockingPane* target, int size);
  void AttachToTabs(CTkDockingPane* pane, CTkDockingPane* target);
  void DockBack(CTkDockingPane* pane);
  // The panes of pane's tab group in tab order (pane alone when it has none).
  int GetTabGroup(CTkDockingPane* pane, CTkDockingPane** panes, int max) const;
  // The pin button: a docked pane hides at its side, a hidden one docks again.
  void TogglePin(CTkDockingPane* pane);
  // The side of the frame where a hidden pane has its tab.
  int GetAutoHideSide(CTkDockingPane* pane) const;
  // Slides a hidden pane out over the centre (and focuses it when asked), or back.
  void SlideOut(CTkDockingPane* pane, BOOL activate);
  void SlideIn();
  CTkDockingPane* GetSlidOutPane() const { return m_pSlid; }
  // The auto-hide strip of a side (null when it has no hidden pane).
  CWnd* GetAutoHideBar(int side) const;

  // A caption drag from start (screen); runs until the button goes up, Esc
  // or a lost capture. Answers whether the pane moved.
  BOOL TrackCaption(CTkDockingPane* pane, CPoint start);
  // Carries out a drop (what a caption drag ends with).
  void Drop(CTkDockingPane* pane, const TkDropTarget& target);
  CTkDockingPane* GetActivePane() const { return m_pActive; }
  void SetActivePane(CTkDockingPane* pane);
  // A 16 x 16 strip: image i for ids[i].
  BOOL SetIcons(UINT bitmapId, const UINT* ids, int count, COLORREF mask);
  CTkImageManager* GetImageManager() { return &m_images; }

  // The layout as text under a profile section (value "Layout"). Loading a
  // value that does not read, or names no pane that exists, changes nothing
  // and answers FALSE; unknown ids are dropped; panes it leaves out keep the
  // cells they were made in.
  BOOL SaveState(LPCWSTR section);
  BOOL LoadState(LPCWSTR section);
  CString GetLayoutText() const;
  BOOL SetLayoutText(const CString& text);

  // Places the panes and splitters in area (frame client coordinates);
  // answers the centre.
  CRect Layout(const CRect& area);
  // The splitter between the two parts of a split (tests drag it).
  int GetSplitterCount() const { return (int)m_splitters.GetSize(); }
  CWnd* GetSplitterAt(int index) const;
  // The frame is going away.
  void OnFrameGone();
  // Shows the floating frames above the main frame once it is visible (they
  // wait while it is not) and raises them above it again, keeping their
  // order among themselves (the one the user brought forward stays so).
  void KeepFloatingAbove();
  // A shown floating frame lies under the main frame.
  BOOL IsFloatingBelowSite() const;
  // The focus moved to focus (a window of this thread): into the main frame,
  // the floating frames are raised above it again (not while the frame is
  // disabled under a dialog of its own, nor while it is minimised).
  void OnFocusMoved(HWND focus);

  // Internal: a splitter was dragged to a new size; a pane was clicked or closed.
  void OnSplitterMoved(TkPaneNode* node, int size);
  void OnPaneClicked(CTkDockingPane* pane);
  void OnCloseButton(CTkDockingPane* pane);
  void OnTabClicked(CTkDockingPane* pane);
  void CheckSlideOut();
  void OnFloatingMoved(CTkDockingPane* pane);

 protected:
  friend class CTkPaneDragger;
  void Place(CTkDockingPane* pane);
  BOOL Leave(CTkDockingPane* pane);
  void Remove(CTkDockingPane* pane);
  CRect SlideRect(CTkDockingPane* pane) const;
  CRect DockAreaOnScreen() const;
  TkPaneNode* LeafAt(TkPaneNode* node, CPoint clientPt) const;
  void LayoutAutoHide(CRect& area);
  LRESULT Notify(WPARAM code, LPARAM lParam);
  void RecalcLayout();
  void ApplyStates();
  void LayoutNode(TkPaneNode* node, const CRect& rect, CRect& centre, int& splitter, int& tabs);
  TkPaneNode* FindLeaf(TkPaneNode* node, UINT id) const;
  // The floating frames (the shown ones only, when so asked), the lowest
  // in the z-order first and the active one last: raised in this order,
  // they keep their own order with the active one in front.
  std::vector<HWND> FloatingFramesFromBottom(BOOL shownOnly) const;
  void Insert(TkPaneNode*& root, CTkDockingPane* pane, int side, int size, UINT neighbour);
  CFrameWnd* m_pSite = nullptr;
  TkPaneOptions m_options;
  CArray<CTkDockingPane*, CTkDockingPane*> m_panes;
  CArray<CWnd*, CWnd*> m_splitters;
  TkPaneNode* m_pRoot = nullptr;
  CArray<CWnd*, CWnd*> m_tabBars;
  CWnd* m_autoHide[4] = {nullptr, nullptr, nullptr, nullptr};
  CRect m_rcDock{0, 0, 0, 0};  // the area inside the auto-hide strips
  CTkDockingPane* m_pActive = nullptr;
  CTkDockingPane* m_pSlid = nullptr;
  int m_nSlideMisses = 0;
  CTkImageManager m_images;
  // A hidden window the floating frames are raised above (OnFocusMoved).
  HWND m_hRaiseMark = nullptr;
};
