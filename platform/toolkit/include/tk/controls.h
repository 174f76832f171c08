// Buttons with icons, flat edits and combo boxes, the colour dialog and
// tree helpers.
#pragma once
#include "core.h"
#include <mfclayer/dlg.h>
#include <mfclayer/view.h>

// A push button drawn by the toolkit: an icon left of its text (alone when
// there is no text), greyed when disabled, the default-button frame, the
// focus rectangle, and a flat hover look under the flat styles or the button
// theme. It clicks (BN_CLICKED) as any push button.
class TK_API CXTButton : public CButton {
  DECLARE_DYNAMIC(CXTButton)
 public:
  CXTButton();
  virtual ~CXTButton();

  // The icons are the button's own copies.
  BOOL SetIcon(CSize size, HICON normal, HICON hot = nullptr);
  BOOL SetBitmap(CSize size, HBITMAP bitmap);
  // One tool tip for the button; the text can be set before or after.
  BOOL EnableToolTips(BOOL enable = TRUE);
  BOOL SetTooltipText(LPCWSTR text);
  const CString& GetTooltipText() const { return m_strTip; }
  HWND GetToolTipWnd() const { return m_hTip; }

  BOOL IsHot() const { return m_bHot; }
  BOOL IsDefault() const { return m_bDefault; }
  BOOL HasImage() const { return m_hIcon != nullptr || m_hBitmap != nullptr; }
  CSize GetImageSize() const { return m_imageSize; }

  virtual void DrawItem(LPDRAWITEMSTRUCT dis) override;
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  virtual void PreSubclassWindow() override;
  void DrawFace(CDC* dc, const CRect& r, UINT state);
  void FreeImages();
  void UpdateTool();
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);

  HICON m_hIcon = nullptr;
  HICON m_hIconHot = nullptr;
  HBITMAP m_hBitmap = nullptr;
  CSize m_imageSize{0, 0};
  BOOL m_bHot = FALSE;
  BOOL m_bDefault = FALSE;
  BOOL m_bWantTips = FALSE;
  CString m_strTip;
  HWND m_hTip = nullptr;
  DECLARE_MESSAGE_MAP()
};

// An edit with a one-pixel flat border, highlighted while hot or focused.
class TK_API CXTFlatEdit : public CEdit {
  DECLARE_DYNAMIC(CXTFlatEdit)
 public:
  CXTFlatEdit();
  virtual ~CXTFlatEdit();
  void DisableFlatLook(BOOL disable);
  BOOL IsFlatLook() const { return !m_bDisabledFlat; }
  BOOL IsHighlighted() const;

 protected:
  afx_msg void OnNcPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  void RedrawBorder();
  BOOL m_bDisabledFlat = FALSE;
  BOOL m_bHot = FALSE;
  DECLARE_MESSAGE_MAP()
};

// A combo box with a flat frame and drop button drawn over the native one.
// Owner-drawn styles keep reaching DrawItem and MeasureItem of derived classes.
class TK_API CXTFlatComboBox : public CComboBox {
  DECLARE_DYNAMIC(CXTFlatComboBox)
 public:
  CXTFlatComboBox();
  virtual ~CXTFlatComboBox();
  void DisableFlatLook(BOOL disable);
  BOOL IsFlatLook() const { return !m_bDisabledFlat; }
  BOOL IsHot() const { return m_bHot; }
  // The colours a derived OnCtlColor paints with.
  virtual COLORREF GetBackColor();
  virtual COLORREF GetTextColor();

 protected:
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg BOOL OnFocusChange();
  afx_msg void OnDestroy();
  void DrawFlat(CDC* dc);
  void SetHot(BOOL hot);
  BOOL m_bDisabledFlat = FALSE;
  BOOL m_bHot = FALSE;
  DECLARE_MESSAGE_MAP()
};

// The system colour dialog, fully open, starting on the current colour. A
// null parent uses the application's safe owner.
class TK_API CXTColorDialog : public CColorDialog {
  DECLARE_DYNAMIC(CXTColorDialog)
 public:
  CXTColorDialog(COLORREF newColor, COLORREF currentColor, DWORD flags = 0, CWnd* parent = nullptr);
  virtual ~CXTColorDialog();
  virtual INT_PTR DoModal() override;
  COLORREF GetCurrentColor() const { return m_clrCurrent; }

 private:
  COLORREF m_clrCurrent;
};

// Bold items of a tree control (state bit TVIS_BOLD), shared by the tree
// view and the tree control.
class TK_API CXTTreeBase {
 public:
  CXTTreeBase();
  virtual ~CXTTreeBase();
  BOOL SetItemBold(HTREEITEM item, BOOL bold = TRUE);
  BOOL GetItemBold(HTREEITEM item) const;

 protected:
  // The tree window the helper works on.
  virtual HWND GetTreeHwnd() const = 0;
};

class TK_API CXTTreeCtrlBase : public CXTTreeBase {
 public:
  explicit CXTTreeCtrlBase(CTreeCtrl* tree);
  virtual ~CXTTreeCtrlBase();

 protected:
  virtual HWND GetTreeHwnd() const override;
  CTreeCtrl* m_pTree;
};

// A native tree control with the bold-item helper; keys, notifications and
// dragging are the native control's.
class TK_API CXTTreeCtrl : public CTreeCtrl, public CXTTreeCtrlBase {
  DECLARE_DYNAMIC(CXTTreeCtrl)
 public:
  CXTTreeCtrl();
  virtual ~CXTTreeCtrl();
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A tree view (the framework's view that is a tree control) with the
// bold-item helper; keys, notifications and dragging are the native tree's,
// and its notifications reach the view's map by reflection.
class TK_API CXTTreeView : public CTreeView, public CXTTreeBase {
  DECLARE_DYNCREATE(CXTTreeView)
 public:
  CXTTreeView();
  virtual ~CXTTreeView();
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  virtual HWND GetTreeHwnd() const override;
};

// A static text that is a link: link colour and underline, the hand cursor
// over it, the visited colour once opened. A click opens the URL (the text
// unless SetURL gave another) with the shell's "open" verb. Disabled it is
// grey and does not open.
class TK_API CXTHyperLink : public CStatic {
  DECLARE_DYNAMIC(CXTHyperLink)
 public:
  CXTHyperLink();
  virtual ~CXTHyperLink();

  void SetURL(LPCWSTR url);
  // The URL a click opens: the one set, else the window text.
  CString GetURL() const;
  void SetColors(COLORREF link, COLORREF visited, COLORREF hover);
  void SetUnderline(BOOL underline);
  BOOL GetVisited() const { return m_bVisited; }
  void SetVisited(BOOL visited);
  BOOL IsHot() const { return m_bHot; }
  // The colour the text is drawn in now.
  COLORREF GetTextColor() const;
  // Opens the URL through the shell when it is a web (http, https) or mail
  // (mailto) address; TRUE when the shell took it, FALSE for any other text.
  virtual BOOL OpenURL();

 protected:
  virtual void PreSubclassWindow() override;
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  afx_msg void OnClicked();
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnEnable(BOOL enable);
  afx_msg void OnDestroy();
  void MakeFont();

  CString m_strURL;
  COLORREF m_crLink = RGB(0, 0, 238);
  COLORREF m_crVisited = RGB(85, 26, 139);
  COLORREF m_crHover = RGB(255, 0, 0);
  BOOL m_bUnderline = TRUE;
  BOOL m_bVisited = FALSE;
  BOOL m_bHot = FALSE;
  HFONT m_hFont = nullptr;
  BOOL m_bAskingParent = FALSE;  // inside CtlColor's question to the parent
  DECLARE_MESSAGE_MAP()
};

// The change notice of a check list box, sent to its parent as WM_COMMAND.
#ifndef CLBN_CHKCHANGE
#define CLBN_CHKCHANGE 40
#endif

// A list box with a check box on each row (the list box must be owner-drawn
// fixed with strings). A click on the box or Space toggles an enabled row and
// sends CLBN_CHKCHANGE to the parent; disabled rows are grey and keep their
// check. Setting a check by program sends nothing.
class TK_API CXTCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CXTCheckListBox)
 public:
  CXTCheckListBox();
  virtual ~CXTCheckListBox();

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetCheck(int index, int check);
  int GetCheck(int index) const;
  void Enable(int index, BOOL enabled = TRUE);
  BOOL IsEnabled(int index) const;
  // The check box of a row, in client coordinates.
  CRect GetCheckRect(int index) const;

  virtual void DrawItem(LPDRAWITEMSTRUCT dis) override;
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

 protected:
  struct Row {
    int check;
    BOOL enabled;
  };
  CArray<Row, const Row&> m_rows;  // one per list entry, kept in step with it

  virtual void PreSubclassWindow() override;
  // Toggles an enabled row and tells the parent.
  void Toggle(int index);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint pt);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg LRESULT OnAddString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInsertString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnResetContent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
