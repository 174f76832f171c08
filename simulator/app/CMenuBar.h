// The frame's flat menu bar: one button per top-level entry of an
// owner-drawn menu, whose popups it opens itself, with Alt, F10, the
// arrows and mnemonics taken from the frame's keys, a hot look under the
// pointer, and the numbered list of the client view's child form windows
// appended to the window popup each time it opens.
#pragma once
#include <mfclayer.h>

#include <map>
#include <vector>

#include "CMenuEx.h"
#include "CSubclassWnd.h"
#include "QzMenuBarLayout.h"
#include "QzFrameCaption.h"
#include "QzMenuBarRules.h"

// The frame's dock sites: plain dock bars with a message map of their own,
// which hands the frame's layout request to the dock bar.
class QzFlatDockBar : public CDockBar {
 protected:
  afx_msg LRESULT OnFlatSizeParent(WPARAM wParam, LPARAM lParam) { return CDockBar::OnSizeParent(wParam, lParam); }
  DECLARE_MESSAGE_MAP()
};

// Where the window list takes its windows from (the client view).
class QzMenuBarWindows {
 public:
  virtual ~QzMenuBarWindows() = default;
  virtual void Collect(std::vector<QzWindowListWindow>& zOrder, std::vector<QzWindowListEntry>& list,
                       HWND& active) = 0;
  // The client view's active child form window, or null.
  virtual HWND ActiveChild() = 0;
  // What the child's form allows its caption buttons (nothing for a window
  // that is no child form window).
  virtual QzChildButtonRights ChildButtonRights(HWND child) = 0;
};

class CMenuBar;

// Watches the bar's owner window: popups about to open, selections,
// mnemonics, activation, system changes.
class CMainFrameHook : public CSubclassWnd {
 public:
  explicit CMainFrameHook(CMenuBar* bar) : m_bar(bar) {}
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CMenuBar* m_bar;
};

class CMenuBar : public CControlBar {
 public:
  enum ItemStyle { ItemSelectable = 1, ItemWrappable = 2 };
  enum ItemState { ItemHot = 1, ItemPressed = 2, ItemHorizontal = 4, ItemHidden = 8, ItemWrap = 16, ItemInactive = 32 };
  struct Item {
    UINT style = 0, state = 0;
    CString text;
    HMENU popup = nullptr;
    UINT id = 0;
    CRect rect = CRect(0, 0, 0, 0);
    CSize size = CSize(0, 0);
    wchar_t mnemonic = 0;
  };

  CMenuBar();
  ~CMenuBar() override;
  BOOL CreateBar(CWnd* parent, DWORD style, const CRect& borders, UINT id);
  // Shows menu (null: none); the window list goes into windowMenu (may be
  // null). Answers the previous menu.
  CMenuEx* AttachBarMenu(CMenuEx* menu, CMenuEx* windowMenu);
  CMenuEx* Menu() const { return m_menu; }
  // The menu font: stored, both fonts made again from it, the items
  // rebuilt and the frame laid out again. Popups are measured and drawn in it.
  void ApplyMenuFont(LOGFONTW font);
  const LOGFONTW& MenuFont() const { return m_menuFont; }
  // The frame's measure-item requests: a menu entry is measured in the
  // bar's font. FALSE: not a menu entry, the frame measures it.
  BOOL MeasurePopupItem(UINT id, LPMEASUREITEMSTRUCT mis);
  // Lets the bar dock at the sides of style and makes the frame's flat
  // dock sites of those sides that have none yet.
  void EnableFlatDocking(DWORD style);
  static void CreateFlatDockSites(CFrameWnd* frame, DWORD style);
  // The bar's items from the right, as the frame's language reads.
  void SetRightToLeft(BOOL rtl);
  void SetWindowSource(QzMenuBarWindows* source) { m_windows = source; }
  // The frame's key messages, first: TRUE when the bar took the key.
  BOOL FilterFrameKey(MSG* msg);
  // The window a window-list id stood for when the window popup last opened.
  HWND ListedWindow(UINT id) const;

  int ItemCount() const { return (int)m_items.size(); }
  const Item& ItemAt(int index) const { return m_items.at(index); }
  QzTrackState State() const { return m_keys.state; }
  int HotIndex() const { return m_keys.hot; }
  HMENU OpenPopup() const { return m_openPopup; }

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;
  // The room the borders and the gripper take on each side.
  CRect Insets() const;
  DWORD BorderStyle() const;
  BOOL IsVerticalLayout() const { return m_vertical; }
  void DoPaint(CDC* dc) override;
  // The idle update: the icon and caption buttons follow the active
  // child's maximised state.
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override { SyncActiveChild(); }
  void SyncActiveChild();
  BOOL ChildMaximised() const { return m_childMaximised; }

  // What the frame hook hands over.
  void OnInitMenuPopup(HMENU popup, BOOL systemMenu);
  void OnMenuSelect(UINT flags, HMENU menu);
  void OnFrameActivation(BOOL active);
  void OnSystemChange();
  void RebuildWindowList();
  static UINT GetMenuMessage();
  static UINT SetMenuNullMessage();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params);
  afx_msg void OnNcPaint();
  afx_msg LRESULT OnSetMenuNull(WPARAM window, LPARAM);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK MenuInputFilter(int code, WPARAM wParam, LPARAM lParam);
  BOOL FilterMenuInput(MSG* msg);
  void RebuildItems();
  CSize CalcLayout(int length, DWORD mode);
  int AvailableLength(BOOL horizontal) const;
  CFrameWnd* OwnerFrame() const;
  void RelayoutFrames();
  void OpenChildSystemMenu(const CRect& screenRect);
  void PaintButton(CDC* dc, const Item& item);
  std::vector<QzBarItemKeys> KeyItems() const;
  int HitItem(CPoint point) const;
  void SetHotState(QzTrackState state, int index);
  void RunPopupLoop(int index);
  void OpenItem(int index);
  void RepaintItem(int index);
  void CarryOut(const QzBarKeyAction& action);
  void MakeFonts(const LOGFONTW* source);
  QzCaptionButtons CaptionButtons() const;
  int CaptionButtonAt(CPoint point) const;  // 0 close, 1 restore, 2 minimise, -1 none
  // Whether the active child's form allows button 0 close, 1 restore, 2 minimise.
  BOOL ChildAllows(int button) const;
  void DrawCaptionButtons(CDC* dc);

  std::vector<Item> m_items;
  CMenuEx* m_menu = nullptr;
  CMenuEx* m_windowMenu = nullptr;
  QzMenuBarWindows* m_windows = nullptr;
  QzBarKeyState m_keys;
  bool m_continue = false;
  bool m_processLeft = true, m_processRight = true;
  CPoint m_lastPoint = CPoint(-1, -1);
  UINT_PTR m_timer = 0;
  BOOL m_frameActive = TRUE;
  HMENU m_openPopup = nullptr;
  HFONT m_font = nullptr, m_vertFont = nullptr;
  LOGFONTW m_menuFont = {};  // zero until a menu font is applied
  BOOL m_vertical = FALSE;    // the items are stacked (docked left or right)
  int m_fontHeight = 0, m_menuHeight = 0, m_margin = 0;
  CMainFrameHook m_hook;
  std::map<UINT, HWND> m_listed;
  BOOL m_childMaximised = FALSE;
  HWND m_activeChild = nullptr;
  int m_pressedButton = -1;
  BOOL m_pressedInside = FALSE;
  MSG m_lastKey = {};
  BOOL m_lastKeyConsumed = FALSE;
};
