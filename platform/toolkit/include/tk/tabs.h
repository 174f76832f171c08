// The tab control that owns pages, and the store of tab look values.
#pragma once
#include "core.h"

// Tab positions, layouts and appearance values of the tab look.
enum { TK_TABPOS_TOP = 0, TK_TABPOS_LEFT = 1, TK_TABPOS_BOTTOM = 2, TK_TABPOS_RIGHT = 3 };
enum { TK_TABLAYOUT_AUTOMATIC = 0, TK_TABLAYOUT_COMPRESSED = 1, TK_TABLAYOUT_SIZETOFIT = 2 };

// The look of a tab strip: values are stored; the position is applied to the
// tab control it belongs to as tab styles.
class TK_API CTkTabPaintManager {
 public:
  CTkTabPaintManager();
  virtual ~CTkTabPaintManager();
  virtual void SetPosition(int position);
  int GetPosition() const { return m_nPosition; }
  virtual void SetAppearance(int appearance);
  int GetAppearance() const { return m_nAppearance; }
  virtual void SetColor(int color);
  int GetColor() const { return m_nColor; }
  virtual void SetOneNoteColors(BOOL on);
  BOOL GetOneNoteColors() const { return m_bOneNote; }
  virtual void SetLayout(int layout);
  int GetLayout() const { return m_nLayout; }
  virtual void SetHotTracking(BOOL on);
  BOOL GetHotTracking() const { return m_bHotTracking; }
  // Whether the values select our one flat look (appearance 3 or colour 4).
  BOOL IsFlatLook() const { return m_nAppearance == 3 || m_nColor == 4; }
  // The tab control whose styles follow the position (may be null).
  void SetOwnerTab(HWND tab) { m_hOwnerTab = tab; }
  // Draws the tabs of tab in the flat look: the strip in the face colour, the
  // selected tab in the window colour with a shadow frame joined to the
  // display area, the others flat with separators, the hot one's text in the
  // highlight colour.
  virtual void DrawFlatTabs(CDC* dc, CTabCtrl* tab, int hotItem);

 private:
  int m_nPosition = TK_TABPOS_TOP;
  int m_nAppearance = 0;
  int m_nColor = 0;
  BOOL m_bOneNote = FALSE;
  int m_nLayout = TK_TABLAYOUT_AUTOMATIC;
  BOOL m_bHotTracking = FALSE;
  HWND m_hOwnerTab = nullptr;
};

// The look part of the tab control: paint values, style changes, padding.
class TK_API CXTTabCtrlBase {
 public:
  CXTTabCtrlBase();
  virtual ~CXTTabCtrlBase();
  CTkTabPaintManager& GetPaintManager() { return m_paintManager; }
  // Labels are condensed when space is short (on by default).
  void SetAutoCondense(BOOL on) { m_bAutoCondense = on; }
  BOOL GetAutoCondense() const { return m_bAutoCondense; }

 protected:
  CTkTabPaintManager m_paintManager;
  BOOL m_bAutoCondense = TRUE;
};

// The pages of the tab control.
class TK_API CXTTabExBase {
 public:
  CXTTabExBase();
  virtual ~CXTTabExBase();
  // Views made by AddView get their initial update right after creation.
  void SendInitialUpdate(BOOL send) { m_bInitialUpdate = send; }
  BOOL GetSendInitialUpdate() const { return m_bInitialUpdate; }

 protected:
  struct Page {
    CWnd* wnd;
    BOOL view;  // made by AddView, a child of the tab control
  };
  CArray<Page, const Page&> m_pages;
  BOOL m_bInitialUpdate = FALSE;
};

// A native tab control whose tabs show pages: views it makes from their
// run-time class, or windows of the caller. A user's selection (a click, the
// arrow keys, Ctrl+Tab) shows its page, runs OnSelChange, then sends
// TKWM_TABSELCHANGE (wParam the index, lParam the tab control) to the parent,
// which also gets TCN_SELCHANGE. Selection by program notifies nobody.
class TK_API CXTTabCtrl : public CTabCtrl, public CXTTabCtrlBase, public CXTTabExBase {
  DECLARE_DYNAMIC(CXTTabCtrl)
 public:
  CXTTabCtrl();
  virtual ~CXTTabCtrl();

  // Makes a view of viewClass (a CWnd class with dynamic creation) as a page,
  // id AFX_IDW_PANE_FIRST + index, and inserts its tab.
  BOOL AddView(LPCWSTR label, CRuntimeClass* viewClass, CDocument* doc = nullptr, CCreateContext* context = nullptr,
               int index = -1, int icon = -1);
  // An existing window becomes a page; it keeps its parent and stays above
  // the tab control.
  BOOL AddControl(LPCWSTR label, CWnd* page, int index = -1, int icon = -1);
  // The page of tab index (a view for AddView pages); null when out of range.
  CWnd* GetView(int index) const;
  CWnd* GetActiveView() const { return GetView(GetCurSel()); }
  int GetPageCount() const { return (int)m_pages.GetSize(); }
  // Shows the page, hides the others, selects the tab and focuses the page.
  void SetActiveView(int index);
  // Removes a tab; its page is not destroyed (its owner owns it).
  BOOL DeleteView(int index);
  int SetCurSel(int index);

  BOOL ModifyTabStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  void SetPadding(CSize padding);
  HIMAGELIST SetImageList(HIMAGELIST list);
  // The display area of the pages, in the tab control's client coordinates.
  CRect GetDisplayRect() const;
  // Places every page over the display area.
  void RecalcLayout();

  virtual BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  // Runs after a user selection showed its page.
  virtual void OnSelChange();
  virtual void PreSubclassWindow() override;
  void ShowPage(int index, BOOL focus);
  void UserSelected();
  BOOL StepSelection(BOOL back);
  afx_msg BOOL OnSelChangeReflect(NMHDR* nm, LRESULT* result);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnDestroy();
  BOOL m_bInLayout = FALSE;
  DECLARE_MESSAGE_MAP()
};

// The toolkit's tab control of pages given by window: tabs inserted with
// their page, a page shown per selection, TCN_SELCHANGE to the parent on a
// user's selection. It draws in the look of its paint manager: the native
// look, or the flat look (appearance 3 or colour 4).
class TK_API CXTPTabControl : public CXTTabCtrl {
  DECLARE_DYNAMIC(CXTPTabControl)
 public:
  CXTPTabControl();
  virtual ~CXTPTabControl();

  // Inserts a tab for page (a window of the caller, which stays its owner).
  int InsertItem(int index, LPCWSTR caption, HWND page, int image = -1);
  int GetItemCount() const { return CTabCtrl::GetItemCount(); }
  // Removes tab index; its page is not destroyed.
  BOOL DeleteItem(int index);
  // Removes every tab; no page is destroyed.
  BOOL DeleteAllItems();
  int GetHotItem() const { return m_nHot; }

 protected:
  // Pages given by window handle only, held for as long as their tab; a page
  // destroyed before its tab is deleted takes its tab with it.
  class CPageHolder;
  friend class CPageHolder;
  CArray<CWnd*, CWnd*> m_holders;
  // Lets go of page's holder when it has one (the page window stays).
  void ReleaseHolder(CWnd* page);
  // A held page's window went: its tab and its holder go too.
  void PageDestroyed(CWnd* holder);
  int m_nHot = -1;
  void ReleaseHolders();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
