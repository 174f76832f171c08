// Frames: the frame window with its bar layout, delayed layout, accelerators
// and menu prompts; the MDI frame and child frames; control-bar basics and
// the status bar.
#pragma once
#include "wnd.h"

class CView;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CMDIFrameWnd;
class CMDIChildWnd;
class CDockBar;
class CDockContext;

// What a frame needs to make its view; filled by the document template (or by
// a caller that adds views of a run-time class).
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---------------------------------------------------------------------------
// Control-bar styles (m_dwStyle of a bar)

#define CBRS_NOALIGN 0x00000000L
#define CBRS_FLOATING 0x00000001L
#define CBRS_SIZE_FIXED 0x00000002L
#define CBRS_SIZE_DYNAMIC 0x00000004L
#define CBRS_HIDE_INPLACE 0x00000008L
#define CBRS_TOOLTIPS 0x00000010L
#define CBRS_FLYBY 0x00000020L
#define CBRS_FLOAT_MULTI 0x00000040L
#define CBRS_BORDER_3D 0x00000080L
#define CBRS_BORDER_LEFT 0x00000100L
#define CBRS_BORDER_TOP 0x00000200L
#define CBRS_BORDER_RIGHT 0x00000400L
#define CBRS_BORDER_BOTTOM 0x00000800L
#define CBRS_BORDER_ANY 0x00000F00L
#define CBRS_ALIGN_LEFT 0x00001000L
#define CBRS_ALIGN_TOP 0x00002000L
#define CBRS_ALIGN_RIGHT 0x00004000L
#define CBRS_ALIGN_BOTTOM 0x00008000L
#define CBRS_ALIGN_ANY 0x0000F000L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ALL 0x0040FFFFL
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Modes of CalcDynamicLayout.
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

// Status-bar pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

// The first id the MDI client gives the entries of its window menu.
#define AFX_IDM_FIRST_MDICHILD 0xFF00
// Help contexts of frames: this base plus the frame's resource id.
#define HID_BASE_RESOURCE 0x00020000UL

// ---------------------------------------------------------------------------
// Control bars

// A bar along a side of its parent. It takes its part of the layout on
// WM_SIZEPARENT, updates its items at idle time through OnUpdateCmdUI, and
// sends the commands and notifications of its children to its owner.
class AFX_API CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;

  DWORD m_dwStyle = 0;  // CBRS_* bits
  int m_cxLeftBorder = 6;
  int m_cxRightBorder = 6;
  int m_cyTopBorder = 2;
  int m_cyBottomBorder = 2;
  int m_cxDefaultGap = 2;
  BOOL m_bAutoDelete = FALSE;     // deletes itself when its window goes
  CFrameWnd* m_pDockSite = nullptr;

  // Docking: the sides the bar may dock at (CBRS_ALIGN_* and
  // CBRS_FLOAT_MULTI), the dock bar holding it, its drag context and the
  // width it last had floating.
  DWORD m_dwDockStyle = 0;
  CDockBar* m_pDockBar = nullptr;
  CDockContext* m_pDockContext = nullptr;
  int m_nMRUWidth = 32767;

  // Allows docking at the sides of style (0: none); makes the drag context
  // and takes the parent frame as dock site when none is set.
  void EnableDocking(DWORD dockStyle);
  // Held by the floating dock bar of a mini frame.
  BOOL IsFloating() const;
  virtual BOOL IsDockBar() const;
  // After a change of the bar's style bits (docking side, floating).
  virtual void OnBarStyleChange(DWORD oldStyle, DWORD newStyle);
  // Two raised lines along the leading edge of a docked bar with CBRS_GRIPPER.
  virtual void DrawGripper(CDC* dc, const CRect& rect);

  void SetBarStyle(DWORD style);
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
  void SetBorders(LPCRECT rect) { SetBorders(rect->left, rect->top, rect->right, rect->bottom); }
  CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }
  // The frame the bar belongs to (the dock site, else the parent frame).
  CFrameWnd* GetDockingFrame() const;
  // Visible, or about to be shown by a delayed show.
  BOOL IsVisible() const;
  // Shows or hides the bar at the next layout of its frame.
  virtual void DelayShow(BOOL show);

  // The bar's size for a layout across the whole side (stretch) or not.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
  // Bars of dynamic size: length -1 and an LM_* mode; the default asks CalcFixedLayout.
  virtual CSize CalcDynamicLayout(int length, DWORD mode);
  // Updates the bar's items through target's command route (target may be null:
  // then the bar's owner is asked).
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
  // The client area inside the borders.
  virtual void CalcInsideRect(CRect& rect, BOOL horz) const;
  virtual void DoPaint(CDC* dc);
  virtual void DrawBorders(CDC* dc, CRect& rect);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 protected:
  enum StateFlags { delayHide = 1, delayShow = 2 };
  UINT m_nStateFlags = 0;
  // The target of the idle update: the owning frame, else the owner.
  CCmdTarget* UpdateTarget(CFrameWnd* target);

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// One pane of a status bar.
struct AFX_STATUSPANE {
  UINT nID;      // the indicator's command id; 0 for a separator
  UINT nStyle;   // SBPS_*
  int cxText;    // the width of the pane's text
  CString strText;
};

// A status bar over the system's status-bar control: panes of indicator
// texts, pane 0 usually the stretching message pane.
class AFX_API CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;

  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT id = AFX_IDW_STATUS_BAR);
  virtual BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT id = AFX_IDW_STATUS_BAR);
  // One pane per id; a pane's width follows the text of its string resource;
  // id 0 (ID_SEPARATOR) is a stretching pane. FALSE when a string is missing.
  BOOL SetIndicators(const UINT* ids, int count);

  int GetCount() const { return m_nCount; }
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const;
  CString GetPaneText(int index) const;
  void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }
  BOOL SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  AFX_STATUSPANE* m_pData = nullptr;
  int m_nCount = 0;
  int m_cxPaneBorder = 6;  // what a pane adds to its text's width

  AFX_STATUSPANE* Pane(int index) const { return (index >= 0 && index < m_nCount) ? &m_pData[index] : nullptr; }
  // Hands the pane widths to the control (stretch panes share what is left).
  void UpdateParts();
  void ShowPaneText(int index);

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------
// Frames

class AFX_API CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  static const CRect rectDefault;

  CFrameWnd();
  ~CFrameWnd() override;

  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCWSTR menuName = nullptr,
                      DWORD exStyle = 0, CCreateContext* context = nullptr);
  // Registers a frame class with icon resId (when there is one), loads menu
  // resId (top-level frames) and accelerator table resId, takes the title
  // from string resId up to its first "\n", and creates the window. On a
  // failure the frame object may already be gone.
  virtual BOOL LoadFrame(UINT resId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  // Makes a view of context's view class as child id.
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  // Views and documents
  virtual CView* GetActiveView() const;
  // OnActivateView goes to the old and the new view when notify is set.
  virtual void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // The frame whose view is active: this one, or the active MDI child.
  virtual CFrameWnd* GetActiveFrame();
  // Shows the frame and brings it to the top (-1: as it was, restored when minimised).
  virtual void ActivateFrame(int cmdShow = -1);
  // The first update of the frame's views (WM_INITIALUPDATE), then, when
  // makeVisible, ActivateFrame; then the title.
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

  // Layout
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Lays out again at the next idle update.
  void DelayRecalcLayout(BOOL notify = TRUE);
  CRect m_rectBorder;  // room the layout keeps free around the left-over window

  // Titles: "document - title" with FWS_ADDTOTITLE.
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(LPCWSTR docName);
  void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
  void SetTitle(LPCWSTR title) { m_strTitle = title; }
  CString GetTitle() const { return m_strTitle; }

  // Prompts in the message bar (the status bar with id AFX_IDW_STATUS_BAR).
  virtual void GetMessageString(UINT id, CString& message) const;
  void SetMessageText(LPCWSTR text);
  void SetMessageText(UINT id);
  virtual CWnd* GetMessageBar();

  // Bars: a child bar or a bar docked or floating at this frame.
  CControlBar* GetControlBar(UINT id);
  // Shows or hides a bar (a floating bar with its mini frame); with delay at
  // the next idle layout.
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

  // Docking. EnableDocking makes the dock bars of the sides in style that
  // are missing (top, bottom, left, right, in that order of layout).
  void EnableDocking(DWORD dockStyle);
  // Docks bar at dock bar dockBarId (0: the first side its dock style
  // allows), at rect (screen coordinates) when given, else in a new row.
  void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
  void DockControlBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect = nullptr);
  // Floats bar in a mini frame whose top-left corner is point (screen);
  // style's CBRS_ALIGN_* gives the floating shape.
  void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
  // The frame class floating bars get (default: CMiniDockFrameWnd).
  CRuntimeClass* m_pFloatingFrameClass = nullptr;
  // The side (CBRS_ALIGN_*) whose dock bar rect touches, 0 for none; the
  // dock bar through dockBar.
  DWORD CanDock(CRect rect, DWORD dockStyle, CDockBar** dockBar = nullptr);
  // Called by control bars as they join and leave the frame's list.
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  CPtrList m_listControlBars;  // the bars that dock here

  virtual HACCEL GetDefaultAccelerator();
  BOOL LoadAccelTable(LPCWSTR name);

  BOOL IsFrameWnd() const override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The active view (and through it the document and the template), then the
  // frame's own map, then the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;
  // The default makes a view of context's view class, when it names one.
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);

  HACCEL m_hAccelTable = nullptr;
  HMENU m_hMenuDefault = nullptr;  // the frame's own menu
  UINT m_nIDHelp = 0;
  int m_nWindow = -1;              // n of "document:n" when a document has several frames
  BOOL m_bAutoMenuEnable = TRUE;   // items without any handler are disabled
  CString m_strTitle;
  UINT m_nIDTracking = 0;          // the command whose prompt is shown
  UINT m_nIDLastMessage = 0;

 protected:
  enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
  CView* m_pViewActive = nullptr;
  UINT m_nIdleFlags = 0;
  BOOL m_bInRecalcLayout = FALSE;

  // The active view's route, then the frame's own map (no application).
  BOOL RouteCmdToViewAndSelf(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // A frame class with the icon resId when the chain has it.
  LPCWSTR GetIconWndClass(DWORD style, UINT resId);
  // The create context of a WM_CREATE (MDI children carry it in their MDICREATESTRUCT).
  static CCreateContext* PASCAL ContextFromCreate(LPCREATESTRUCT cs);
  // The title string resId before its first "\n".
  void LoadTitle(UINT resId);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  // The mini frame that holds bar when it floats, made on first need.
  CFrameWnd* CreateFloatingFrame(DWORD style);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnBarCheck(UINT id);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// The MDI frame: the "MDICLIENT" window as its left-over child, the window
// commands, and a command route that starts at the active child.
class AFX_API CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
 public:
  CMDIFrameWnd();

  HWND m_hWndMDIClient = nullptr;

  // Creates the MDI client; its window menu is windowMenu.
  virtual BOOL CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu);
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  // The popup of menu that holds ID_WINDOW_CASCADE, or null.
  virtual HMENU GetWindowMenuPopup(HMENU menuBar);

  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  void MDIActivate(CWnd* wnd);
  void MDINext() { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
  void MDIPrev() { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
  void MDIMaximize(CWnd* wnd) { ::SendMessageW(m_hWndMDIClient, WM_MDIMAXIMIZE, (WPARAM)wnd->GetSafeHwnd(), 0); }
  void MDIRestore(CWnd* wnd) { ::SendMessageW(m_hWndMDIClient, WM_MDIRESTORE, (WPARAM)wnd->GetSafeHwnd(), 0); }
  void MDICascade(int type = 0) { ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, type, 0); }
  void MDITile(int type = MDITILE_HORIZONTAL) { ::SendMessageW(m_hWndMDIClient, WM_MDITILE, type, 0); }
  void MDIIconArrange() { ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
  // Puts menu (and its window popup) into the frame; answers the previous menu.
  CMenu* MDISetMenu(CMenu* frameMenu, CMenu* windowMenu);

  CFrameWnd* GetActiveFrame() override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // The active child's accelerators, then the frame's own, then the MDI system keys.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The active child (its view, document, template and own map), then the
  // frame's own map, then the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  HACCEL GetDefaultAccelerator() override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnWindowArrange();
  afx_msg void OnWindowCascade();
  afx_msg void OnWindowTileHorz();
  afx_msg void OnWindowTileVert();
  afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// A child frame of an MDI frame, made through WM_MDICREATE.
class AFX_API CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  CMDIChildWnd();

  HMENU m_hMenuShared = nullptr;  // the document template's menu, shown while this child is active

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
  BOOL LoadFrame(UINT resId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;

  CMDIFrameWnd* GetMDIFrame() const;
  void MDIDestroy();
  void MDIActivate();
  void MDIMaximize();
  void MDIRestore();

  // Shows the child and makes it the active child.
  void ActivateFrame(int cmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // The MDI frame translates the child's accelerators.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The active view, the child's own map, then the application unless the
  // MDI frame asked (it asks the application itself).
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL DestroyWindow() override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CWnd* GetMessageBar() override;

 protected:
  // The shared menu (or the frame's own) into the frame's menu bar.
  void UpdateFrameMenu(BOOL activate, CWnd* activated);
  // The text of the frame's maximised active child: its own and, through
  // the MDI frame's title, the frame's caption; FALSE (nothing set) when
  // this child is not so or the frame shows another caption.
  BOOL SetMaximizedText(LPCWSTR text);

  afx_msg void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
  afx_msg int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
