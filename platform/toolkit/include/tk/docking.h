// Docking panes: the pane manager of a frame, its panes with captions and
// close buttons, the split layout around the centre with splitter bars, the
// four states, the notifications to the frame and the saved layout.
#pragma once
#include "core.h"
#include <mfclayer/frame.h>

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
  CRect GetChildRect();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  friend class CTkDockingPane;
  friend class CXTPDockingPaneManager;
  void Paint(CDC* dc);
  CTkDockingPane* m_pPane = nullptr;
  BOOL m_bClosePressed = FALSE;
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
  const CRect& GetFloatingRect() const { return m_rectFloating; }

 private:
  friend class CXTPDockingPaneManager;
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

  // Internal: a splitter was dragged to a new size; a pane was clicked or closed.
  void OnSplitterMoved(TkPaneNode* node, int size);
  void OnPaneClicked(CTkDockingPane* pane);
  void OnCloseButton(CTkDockingPane* pane);

 protected:
  LRESULT Notify(WPARAM code, LPARAM lParam);
  void RecalcLayout();
  void ApplyStates();
  void LayoutNode(TkPaneNode* node, const CRect& rect, CRect& centre, int& splitter);
  TkPaneNode* FindLeaf(TkPaneNode* node, UINT id) const;
  void Insert(TkPaneNode*& root, CTkDockingPane* pane, int side, int size, UINT neighbour);
  CFrameWnd* m_pSite = nullptr;
  TkPaneOptions m_options;
  CArray<CTkDockingPane*, CTkDockingPane*> m_panes;
  CArray<CWnd*, CWnd*> m_splitters;
  TkPaneNode* m_pRoot = nullptr;
  CTkDockingPane* m_pActive = nullptr;
  CTkImageManager m_images;
};
