// Command bars: the menu bar (the frame's own menu, prepared by the command
// bars), toolbars docked in rows at the top of a frame or placed in a
// dialog, popup menus and popup bars, the shortcut manager, the options, the
// bar context menu and the saved state; the MDI frame that carries them, the
// tab strip of its MDI children and the status bar.
#pragma once
#include "core.h"
#include "tabs.h"
#include <mfclayer/frame.h>

class CXTPCommandBars;
class CXTPMDIFrameWnd;
class CTkToolBar;
class CXTPDockingPaneManager;
class CXTPTabClientWnd;

// Command ids of the toolkit. Ids from 0xF000 on are never routed to update
// handlers by the framework layer, so its entries keep their state.
#define TK_ID_WINDOWLIST 35000      // the window-list control of popup bars
#define TK_ID_CUSTOMIZE 35001       // "Customize...": the bar context menu's last entry
#define TK_ID_TOOLBAR_FIRST 0xFE00  // bar context menu: one entry per toolbar
#define TK_ID_TOOLBAR_LAST 0xFE3F
#define TK_ID_MENU_EXPAND 0xFEF0    // the entry that shows a menu's hidden commands
#define TK_ID_WINDOW_FIRST 0xFF00   // window-list entries, one per MDI child
#define TK_ID_WINDOW_LAST 0xFF7F

// Kinds of controls.
enum { TK_CONTROL_BUTTON = 1, TK_CONTROL_POPUP = 2, TK_CONTROL_WINDOWLIST = 3 };
// How a button shows: automatic = its icon when the image manager has one, else its caption.
enum { TK_STYLE_AUTOMATIC = 0, TK_STYLE_ICON = 1, TK_STYLE_CAPTION = 2, TK_STYLE_ICONANDCAPTION = 3 };

// Options of the command bars, numbered as the options page lists them.
enum {
  TK_OPTION_FULLMENUS = 1,      // menus always show every command
  TK_OPTION_LARGEICONS = 2,     // toolbar icons twice their size
  TK_OPTION_SCREENTIPS = 3,     // tool tips on toolbar buttons
  TK_OPTION_TIPSHORTCUTS = 4,   // the shortcut key in the tool tip
  TK_OPTION_ANIMATION = 5,      // accepted, no effect
  TK_OPTION_KEYBOARDCUES = 6,   // accepted, the system draws the cues
  TK_OPTION_FULLMENUSDELAY = 7, // with option 1 off: hidden commands show at once
  TK_OPTION_COUNT = 7
};

// What the site frame may say about a control the command bars make from a
// menu item (TKWM_CREATECONTROL, lParam = this record; answer 1 = filled).
struct TkCreateControl {
  CObject* pCommandBar;   // the menu bar or popup bar being prepared
  LPCWSTR lpszCaption;    // the item's text before its tab, "&" kept
  UINT nID;               // the command id (0 for a popup)
  int nIndex;             // its position in its menu
  BOOL bPopup;            // it opens a popup
  BOOL bTopLevel;         // it is an item of the menu bar itself
  HMENU hMenu;            // the popup it opens, else the menu that holds it
  // out
  int nKind;              // 0 plain, 1 a window-list popup
  UINT nExcludeTemplateId;  // window lists leave out children of this template
  BOOL bHidden;           // the item is removed
};

// ---------------------------------------------------------------------------
// Shortcut keys

// The key assignments of the frame: the accelerator table it translates and
// the key texts of its menus. A key belongs to one command at a time.
class TK_API CTkShortcutManager {
 public:
  CTkShortcutManager();
  virtual ~CTkShortcutManager();
  // The accelerator resource id (found through the resource chain); its keys
  // become the assignments and the state Reset All goes back to.
  BOOL SetAccelerators(UINT id);
  void SetAccelerators(const ACCEL* keys, int count);
  // The table for translation; made anew after every change, owned here.
  HACCEL GetAccelTable();
  int GetCount() const { return (int)m_keys.GetSize(); }
  const ACCEL& GetAt(int index) const { return m_keys[index]; }
  // The keys of a command, in the order they were assigned.
  int GetKeys(UINT command, CArray<ACCEL, const ACCEL&>& keys) const;
  // The command of a key, 0 when it has none.
  UINT FindCommand(BYTE virt, WORD key) const;
  // Gives the key to command (taking it from any other command).
  BOOL Assign(UINT command, BYTE virt, WORD key);
  BOOL Remove(UINT command, BYTE virt, WORD key);
  void ResetAll();
  // Whether the keys of command differ from the loaded table.
  BOOL IsChanged(UINT command) const;
  // The commands whose keys differ from the loaded table.
  void GetChangedCommands(CArray<UINT, UINT>& commands) const;
  // "Ctrl+Shift+F2" and the like; the command's first key ("" without one).
  static CString KeyText(BYTE virt, WORD key);
  CString GetKeyText(UINT command) const;
  // The changed assignments as text, and back ("cmd:virt.key,...;...");
  // a text that does not parse changes nothing and answers FALSE.
  CString SaveChanges() const;
  BOOL LoadChanges(const CString& text);
  // Counts changes, so that menus can follow them.
  UINT GetChangeCount() const { return m_nChanges; }

 private:
  static BOOL Same(const ACCEL& a, BYTE virt, WORD key);
  void Changed();
  CArray<ACCEL, const ACCEL&> m_keys;
  CArray<ACCEL, const ACCEL&> m_original;
  HACCEL m_hAccel = nullptr;
  BOOL m_bDirty = TRUE;
  UINT m_nChanges = 0;
};

// ---------------------------------------------------------------------------
// Options

class TK_API CTkCommandBarsOptions {
 public:
  CTkCommandBarsOptions();
  virtual ~CTkCommandBarsOptions();
  // index: TK_OPTION_*; others answer FALSE and are not kept.
  BOOL GetOption(int index) const;
  void SetOption(int index, BOOL on);
  // Bit (index - 1) for every option that is on.
  DWORD GetMask() const;
  void SetMask(DWORD mask);

  BOOL bAlwaysShowFullMenus = TRUE;
  BOOL bLargeIcons = FALSE;
  BOOL bShowScreenTips = TRUE;
  BOOL bShowShortcutsInTips = TRUE;
  BOOL bMenuAnimation = FALSE;
  BOOL bKeyboardCues = TRUE;
  BOOL bShowFullAfterDelay = TRUE;

 private:
  BOOL* Field(int index);
};

// ---------------------------------------------------------------------------
// Controls of toolbars and popup bars

class TK_API CTkControl {
 public:
  CTkControl(int type, UINT id, LPCWSTR caption);
  virtual ~CTkControl();
  int GetType() const { return m_nType; }
  UINT GetID() const { return m_nID; }
  // The caption; by default the command's short text (its string after "\n").
  CString GetCaption() const;
  void SetCaption(LPCWSTR caption);
  // The tool tip; by default the command's short text as well.
  CString GetTooltip() const;
  void SetTooltip(LPCWSTR tip);
  BOOL IsVisible() const { return m_bVisible; }
  void SetVisible(BOOL visible);
  // A separator comes before the control.
  BOOL GetBeginGroup() const { return m_bBeginGroup; }
  void SetBeginGroup(BOOL begin);
  int GetStyle() const { return m_nStyle; }
  void SetStyle(int style);
  // The popup of a popup control (the control's own copy).
  HMENU GetSubMenu() const { return m_hSubMenu; }
  void SetSubMenu(HMENU copy);

 private:
  friend class CTkControls;
  void Changed();
  class CTkControls* m_pControls = nullptr;
  int m_nType;
  UINT m_nID;
  CString m_strCaption, m_strTooltip;
  BOOL m_bVisible = TRUE;
  BOOL m_bBeginGroup = FALSE;
  int m_nStyle = TK_STYLE_AUTOMATIC;
  HMENU m_hSubMenu = nullptr;
};

// The ordered controls of a bar; the bar owns them.
class TK_API CTkControls {
 public:
  CTkControls();
  virtual ~CTkControls();
  CTkControl* Add(int type, UINT id, LPCWSTR caption = nullptr, int before = -1);
  BOOL Remove(int index);
  void RemoveAll();
  int GetCount() const { return (int)m_controls.GetSize(); }
  CTkControl* GetAt(int index) const;
  CTkControl* FindControl(UINT id) const;
  // Called after every change (the toolbar makes its buttons anew); between
  // BeginUpdate and EndUpdate once, at the end.
  void SetOnChange(void (*onChange)(void* context), void* context);
  void BeginUpdate() { ++m_nUpdating; }
  void EndUpdate();

 private:
  friend class CTkControl;
  void Changed();
  CArray<CTkControl*, CTkControl*> m_controls;
  void (*m_pfnChange)(void*) = nullptr;
  void* m_pChangeContext = nullptr;
  int m_nUpdating = 0;
  BOOL m_bPending = FALSE;
};

// ---------------------------------------------------------------------------
// Toolbars

// A toolbar: a native toolbar control with the toolkit's controls, icons from
// the image manager, tool tips and update of its buttons through the owner's
// command route at idle time. In a frame it is docked by the command bars;
// in a dialog it is made with CreateToolBar and placed by its host.
class TK_API CTkToolBar : public CControlBar {
  DECLARE_DYNAMIC(CTkToolBar)
 public:
  CTkToolBar();
  virtual ~CTkToolBar();
  // Dialog-hosted: a child of parent, reporting to it (its owner).
  BOOL CreateToolBar(DWORD style, CWnd* parent, UINT id = AFX_IDW_TOOLBAR);
  // Buttons and separators from the toolbar resource, icons into the image
  // manager. FALSE when the resource is missing.
  BOOL LoadToolBar(UINT id);
  CTkControls* GetControls() { return &m_controls; }
  void SetVisible(BOOL visible);
  BOOL IsVisible() const { return m_bVisible; }
  const CString& GetTitle() const { return m_strTitle; }
  UINT GetBarID() const { return m_nBarID; }
  CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
  // The command bars' image manager, or the bar's own in a dialog.
  CTkImageManager* GetImageManager();
  // The size of a horizontal layout (the length is not used: one row).
  virtual CSize CalcDynamicLayout(int length, DWORD mode) override;
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Makes the native buttons anew from the controls.
  void RebuildButtons();
  // The size the buttons' icons are made at: the cell, doubled under the
  // command bars' large icons.
  CSize GetIconSize() const;
  // The tool tip of a button: its control's tip or the command's, with the key.
  CString GetButtonTip(UINT id);

 protected:
  friend class CXTPCommandBars;
  BOOL CreateNative(DWORD style, CWnd* parent, UINT id);
  static void OnControlsChanged(void* self);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnDestroy();
  CTkControls m_controls;
  CXTPCommandBars* m_pCommandBars = nullptr;
  CTkImageManager* m_pOwnImages = nullptr;
  CString m_strTitle;
  UINT m_nBarID = 0;
  BOOL m_bVisible = TRUE;
  CSize m_sizeCell{16, 15};
  HIMAGELIST m_hImages = nullptr;
  DECLARE_MESSAGE_MAP()
};

// The menu bar: the frame's native menu, prepared by the command bars.
class TK_API CTkMenuBar : public CObject {
  DECLARE_DYNAMIC(CTkMenuBar)
 public:
  CTkMenuBar();
  virtual ~CTkMenuBar();
  const CString& GetTitle() const { return m_strTitle; }
  HMENU GetMenu() const { return m_hMenu; }
  // Accepted; a native menu neither floats nor hides.
  void SetFlags(DWORD flags) { m_dwFlags = flags; }
  DWORD GetFlags() const { return m_dwFlags; }

 private:
  friend class CXTPCommandBars;
  CString m_strTitle;
  HMENU m_hMenu = nullptr;
  DWORD m_dwFlags = 0;
};

// ---------------------------------------------------------------------------
// The command bars of a frame

class TK_API CXTPCommandBars : public CCmdTarget {
  DECLARE_DYNAMIC(CXTPCommandBars)
 public:
  explicit CXTPCommandBars(CFrameWnd* site);
  virtual ~CXTPCommandBars();
  CFrameWnd* GetSite() const { return m_pSite; }

  // Takes over the frame's menu (loads menuId when the frame shows another)
  // and prepares it. Null when the menu cannot be had.
  CTkMenuBar* SetMenu(LPCWSTR title, UINT menuId);
  CTkMenuBar* GetMenuBar() { return m_menuBar.m_hMenu ? &m_menuBar : nullptr; }
  // A toolbar docked at the top, after the others (rows fill left to right).
  CTkToolBar* Add(LPCWSTR title, UINT barId = 0);
  CTkToolBar* FindCommandBar(UINT barId) const;
  int GetCount() const { return (int)m_toolbars.GetSize(); }
  CTkToolBar* GetAt(int index) const;

  CTkImageManager* GetImageManager() { return &m_images; }
  CTkShortcutManager* GetShortcutManager() { return &m_shortcuts; }
  CTkCommandBarsOptions* GetCommandBarsOptions() { return &m_options; }
  // Accepted: the toolkit has no drag customisation.
  void EnableCustomization(BOOL enable) { m_bCustomization = enable; }
  BOOL IsCustomizationEnabled() const { return m_bCustomization; }
  // Commands left out of menus until the user expands them (option 1 off).
  void HideCommands(const UINT* ids, int count);
  BOOL IsHiddenCommand(UINT id) const;
  // Entries of the bar context menu after the toolbars (pane commands).
  void AddContextCommand(UINT id);
  void AddContextSeparator();
  // The bar context menu at a screen point.
  void ShowContextMenu(CPoint screen);

  // Shows a popup menu prepared as a menu of the command bars (update of its
  // items through the owner, hidden commands, the control hook) and returns
  // after it closed: with TPM_RETURNCMD the chosen command, otherwise the
  // command is sent to owner as WM_COMMAND and TRUE comes back (FALSE when
  // nothing could be shown). Works without command bars too.
  static UINT TrackPopupMenu(CMenu* menu, UINT flags, int x, int y, CWnd* owner, LPCRECT exclude = nullptr,
                             CWnd* notify = nullptr);

  // The state under a profile section: toolbar visibility and order by
  // title, changed keys, options. Loading a missing or unreadable state
  // changes nothing and answers FALSE.
  BOOL SaveState(LPCWSTR section);
  BOOL LoadState(LPCWSTR section);

  // The frame's layout after a toolbar changed.
  void RecalcLayout();
  // Prepares a menu once (the hook, hidden items); the frame calls it for
  // every menu it switches to.
  void PrepareMenu(HMENU menu, CObject* bar, BOOL topLevel);
  BOOL IsPrepared(HMENU menu) const;
  // Forgets a menu (and its popups) that was prepared for one showing.
  void ForgetMenu(HMENU menu);
  // A popup opens: hidden commands, window list, key texts.
  void OnInitMenuPopup(HMENU popup);
  // Window-list popups made by the hook.
  BOOL IsWindowListPopup(HMENU popup, UINT* excludeTemplateId = nullptr) const;
  // The key texts of every prepared menu follow the shortcut manager.
  void UpdateKeyTexts();
  void UpdateKeyTexts(HMENU menu);
  // Hidden commands left out of popup (null: of every popup) come back.
  void RestoreHiddenItems(HMENU popup = nullptr);
  // The expand entry was chosen: its popup opens again with every command.
  BOOL ReopenExpanded();
  // Places the visible toolbars in rows from the top of client (deferred
  // into dwp when given); answers the rest of client.
  CRect LayoutToolBars(const CRect& client, HDWP* dwp);
  // The rows of the toolbars after the last layout (frame client coordinates).
  const CRect& GetDockRect() const { return m_rectDock; }
  // A command of the bar context menu: toolbar entries toggle, others go to the site.
  void RunContextCommand(UINT cmd);

 protected:
  void PrepareItems(HMENU menu, CObject* bar, BOOL topLevel);
  void HideItems(HMENU popup);
  void ToggleToolBar(int index);
  CFrameWnd* m_pSite;
  CRect m_rectDock{0, 0, 0, 0};
  CTkMenuBar m_menuBar;
  CArray<CTkToolBar*, CTkToolBar*> m_toolbars;
  CTkImageManager m_images;
  CTkShortcutManager m_shortcuts;
  CTkCommandBarsOptions m_options;
  BOOL m_bCustomization = TRUE;
  CArray<UINT, UINT> m_hidden;
  CArray<UINT, UINT> m_context;  // 0: a separator
  CArray<HMENU, HMENU> m_prepared;
  struct WindowList {
    HMENU menu;
    UINT excludeTemplateId;
    BOOL separator;  // a separator came with the entries
  };
  CArray<WindowList, const WindowList&> m_windowLists;
  // Items of hidden commands taken out of an open popup.
  struct Removed {
    HMENU menu;
    int pos;
    UINT id;
    CString text;
    UINT state;
  };
  CArray<Removed, const Removed&> m_removed;
  BOOL m_bExpandAll = FALSE;
  HMENU m_hExpandPopup = nullptr;
  CPoint m_ptExpand{0, 0};
  UINT m_nNextBarId = 0xE860;
};

// A popup bar: a menu (and controls added to it) shown as a popup of the
// command bars; the window-list control becomes one entry per MDI child.
class TK_API CXTPPopupBar : public CCmdTarget {
  DECLARE_DYNAMIC(CXTPPopupBar)
 public:
  static CXTPPopupBar* CreatePopupBar(CXTPCommandBars* commandBars = nullptr);
  // Takes copies of the menu's items as controls.
  BOOL LoadMenu(CMenu* menu);
  CTkControls* GetControls() { return &m_controls; }
  // Shows the bar at a screen point and returns after it closed (the chosen
  // command goes to owner); FALSE when nothing could be shown.
  BOOL Popup(int x, int y, CWnd* owner, UINT flags = 0);
  // The command the last Popup ended with (0: none).
  UINT GetReturnedCommand() const { return m_nReturned; }
  void InternalRelease();

 protected:
  explicit CXTPPopupBar(CXTPCommandBars* commandBars);
  virtual ~CXTPPopupBar();
  HMENU BuildMenu(CWnd* owner) const;
  CXTPCommandBars* m_pCommandBars;
  CTkControls m_controls;
  UINT m_nReturned = 0;
};

// ---------------------------------------------------------------------------
// The MDI frame with command bars

class TK_API CXTPMDIFrameWnd : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CXTPMDIFrameWnd)
 public:
  CXTPMDIFrameWnd();
  virtual ~CXTPMDIFrameWnd();
  BOOL InitCommandBars();
  CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
  BOOL LoadCommandBars(LPCWSTR section);
  BOOL SaveCommandBars(LPCWSTR section);

  // The MDI children in the order they were made (children of the template
  // with the resource id excludeTemplateId left out; 0 leaves out none).
  int GetMDIChildren(CArray<CMDIChildWnd*, CMDIChildWnd*>& children, UINT excludeTemplateId = 0);
  // The resource id of the document template a child frame belongs to.
  static UINT GetChildTemplateId(CMDIChildWnd* child);
  // The children the window list shows now (entry i activates child i).
  void NoteWindowList(const CArray<CMDIChildWnd*, CMDIChildWnd*>& entries);
  // Prepares the menu the frame shows, once per menu.
  void PrepareCurrentMenu();

  CXTPDockingPaneManager* GetDockingPaneManager() const { return m_pPaneManager; }
  CXTPTabClientWnd* GetTabClient() const { return m_pTabClient; }
  // Used by the pane manager and the tab client when they install or leave.
  void SetDockingPaneManager(CXTPDockingPaneManager* manager);
  void SetTabClient(CXTPTabClientWnd* tabs);
  // Called by the MDI client and child hooks: a child came, went, was
  // activated or renamed.
  void OnMDIChildEvent(HWND child, UINT message);

  // Toolbars at the top, the control bars (the status bar at the bottom),
  // the panes around the centre, the tab strip above the MDI client.
  virtual void RecalcLayout(BOOL notify = TRUE) override;
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The shortcut manager's table once it was given one.
  virtual HACCEL GetDefaultAccelerator() override;
  // The frame gives the MDI client no window menu: the command bars make one list.
  virtual HMENU GetWindowMenuPopup(HMENU menuBar) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

 protected:
  // Once shown and whenever activated the frame keeps its floating panes above it.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void TrackChild(HWND child);
  void ActivateWindowListEntry(UINT id);
  void ReopenExpanded();
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  afx_msg LRESULT OnExitMenuLoopTk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUninitMenuPopup(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateTk(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  CXTPCommandBars* m_pCommandBars = nullptr;
  CXTPDockingPaneManager* m_pPaneManager = nullptr;
  CXTPTabClientWnd* m_pTabClient = nullptr;
  CArray<HWND, HWND> m_children;  // in the order they were made
  CArray<HWND, HWND> m_windowList;  // the children of the last window list shown
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------
// The tab strip of the MDI children

class CTkTabClientItem;

// Flags of CXTPTabClientWnd::SetFlags.
#define TK_TABCLIENT_ICONS 1
#define TK_TABCLIENT_CLOSEBUTTON 4

// One tab per MDI child in creation order, above the MDI client; hidden while
// there is no child. Texts come from TKWM_MDITABTEXT to the child (0: its
// window text). Mouse presses are offered to the frame first
// (TKWM_TABCLIENT_MOUSE, wParam the message, lParam the point).
class TK_API CXTPTabClientWnd : public CWnd {
  DECLARE_DYNAMIC(CXTPTabClientWnd)
  friend class CTkTabClientItem;

 public:
  CXTPTabClientWnd();
  virtual ~CXTPTabClientWnd();
  // The frame must be a CXTPMDIFrameWnd; autoCreate is accepted.
  BOOL Attach(CMDIFrameWnd* frame, BOOL autoCreate = FALSE);
  void Detach();
  void SetFlags(DWORD flags);
  DWORD GetFlags() const { return m_dwFlags; }
  CTkTabPaintManager& GetPaintManager() { return m_paint; }
  // Asks every child for its text again.
  void Refresh();
  int GetItemCount() const { return (int)m_items.GetSize(); }
  CTkTabClientItem* GetItem(int index) const;
  CTkTabClientItem* GetSelectedItem() const;
  CTkTabClientItem* FindItem(HWND child) const;
  // In the strip's client coordinates; null off every tab.
  CTkTabClientItem* HitTest(CPoint point) const;
  CRect GetItemRect(const CTkTabClientItem* item) const;
  CRect GetCloseButtonRect() const;
  // Takes its strip from the top of area (when shown); answers what is left.
  CRect PlaceStrip(const CRect& area);
  // The frame's child events.
  void OnChildEvent(HWND child, UINT message);
  virtual void PostNcDestroy() override;

 protected:
  void Sync();
  void LayoutItems();
  int StripHeight();
  void DrawItem(CDC* dc, const CTkTabClientItem* item, const CRect& r);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint pt);
  afx_msg void OnRButtonDown(UINT flags, CPoint pt);
  afx_msg void OnRButtonUp(UINT flags, CPoint pt);
  BOOL OfferToFrame(UINT message, CPoint pt);
  CXTPMDIFrameWnd* m_pFrame = nullptr;
  CArray<CTkTabClientItem*, CTkTabClientItem*> m_items;
  CTkTabPaintManager m_paint;
  DWORD m_dwFlags = 0;
  CFont m_font;
  DECLARE_MESSAGE_MAP()
};

class TK_API CTkTabClientItem {
 public:
  CTkTabClientItem(CXTPTabClientWnd* owner, HWND child);
  virtual ~CTkTabClientItem();
  CMDIChildWnd* GetMDIChild() const;
  HWND GetHandle() const { return m_hWnd; }
  const CString& GetCaption() const { return m_strCaption; }
  BOOL IsSelected() const;
  // Activates the item's child.
  void Select();

 private:
  friend class CXTPTabClientWnd;
  CXTPTabClientWnd* m_pOwner;
  HWND m_hWnd;
  CString m_strCaption;
  CRect m_rect{0, 0, 0, 0};
};

// ---------------------------------------------------------------------------
// The status bar

// The framework's status bar with pane widths that can be set directly.
class TK_API CXTPStatusBar : public CStatusBar {
  DECLARE_DYNAMIC(CXTPStatusBar)
 public:
  CXTPStatusBar();
  virtual ~CXTPStatusBar();
  // The width of a pane's text area in pixels.
  void SetPaneWidth(int index, int width);
  int GetPaneWidth(int index) const;
};
