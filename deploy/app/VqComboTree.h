// A drop-down combo box whose list is a tree: the text field shows the
// chosen item, the arrow button drops the tree below (or above) the
// control. It sends its parent WM_COMMAND with its own id and the combo
// box's codes: 1 selection moved (keyboard, SelectItem), 2 double click,
// 4 closed from outside, 7 dropped, 9 closed with a selection, 10 closed
// with cancel.
#pragma once
#include <mfclayer.h>

class ComboTree;

enum {
  kComboTreeButtonId = 4317, kComboTreeEditId = 4318, kComboTreeTreeId = 4319,
  kComboTreeSelChange = 1, kComboTreeDblClk = 2, kComboTreeKillFocus = 4, kComboTreeDropDown = 7,
  kComboTreeSelEndOk = 9, kComboTreeSelEndCancel = 10,
};

// The text field: display only, drawn highlighted while the control has the focus.
class ComboTreeEdit : public CEdit {
 public:
  ComboTree* m_combo = nullptr;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  afx_msg LRESULT Ignore(WPARAM, LPARAM);
  afx_msg void OnChar(UINT, UINT, UINT) {}
  afx_msg void OnMouseMove(UINT, CPoint) {}
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  afx_msg void OnContextMenu(CWnd*, CPoint) {}
  DECLARE_MESSAGE_MAP()
};

// The arrow button, drawn as the system's combo box arrow.
class ComboTreeButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
};

// The drop-down tree: a tool window of its own, not a child of the dialog.
class ComboTreeDropList : public CTreeCtrl {
 public:
  ComboTree* m_combo = nullptr;

 protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The tip over an item whose label passes the tree's right edge.
  void TipFor(HTREEITEM item);
  HTREEITEM m_tipItem = nullptr;

 public:
  void CancelTip();
};

class ComboTree : public CWnd {
 public:
  ComboTree();
  ~ComboTree() override;

  // Accepted only before the tree exists (or when unchanged). The tool ships
  // no check images, so a tree with check boxes cannot be made.
  BOOL SetHasCheckBoxes(BOOL on);
  BOOL GetHasCheckBoxes() const { return m_checkBoxes; }
  // Takes the place, size and id of the dialog's combo box, which is destroyed.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  void SetImageList(CImageList* list, int kind) { m_tree.SetImageList(list, kind); }
  void SetImageList(HIMAGELIST list, int kind) { TreeView_SetImageList(m_tree.m_hWnd, list, kind); }
  BOOL ModifyTreeStyle(DWORD remove, DWORD add, UINT flags = 0) { return m_tree.ModifyStyle(remove, add, flags); }

  HTREEITEM InsertItem(const CString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT);
  // The item that the path's texts (joined by "/") lead to, from start and
  // its siblings (the first root item when none), case counting; null when
  // the path leads nowhere.
  HTREEITEM FindItemByPath(const CString& path, HTREEITEM start = nullptr) const;
  // The first child whose text equals text without regard to case.
  HTREEITEM FindChild(HTREEITEM parent, const CString& text) const;
  // Selects the item and shows it (its path with the full-path flag, else its
  // own text); sends 1.
  void SelectItem(HTREEITEM item);
  void SelectTreeItem(HTREEITEM item) { m_tree.SelectItem(item); }
  // "/" + the texts below the first root item, joined by "/"; the first root
  // item itself gives its own text.
  CString GetItemPath(HTREEITEM item) const;
  // The texts of the item and its ancestors, root first, joined by "/".
  CString GetRememberPath(HTREEITEM item) const;
  void SetFullPath(BOOL on) { m_fullPath = on; }

  HTREEITEM GetSelectedItem() const { return m_tree.GetSelectedItem(); }
  HTREEITEM GetRootItem() const { return m_tree.GetRootItem(); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return m_tree.GetChildItem(item); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return m_tree.GetNextSiblingItem(item); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return m_tree.GetParentItem(item); }
  BOOL ItemHasChildren(HTREEITEM item) const { return m_tree.GetChildItem(item) != nullptr; }
  CString GetItemText(HTREEITEM item) const { return m_tree.GetItemText(item); }
  BOOL DeleteItem(HTREEITEM item) { return m_tree.DeleteItem(item); }
  BOOL DeleteAllItems() { return m_tree.DeleteAllItems(); }
  BOOL Expand(HTREEITEM item, UINT code) { return m_tree.Expand(item, code); }
  CString GetText() const;
  void SetText(const CString& text);

  // Dropping and closing (the button, the keys and the tree call these).
  BOOL IsDropped() const { return m_dropped; }
  void ShowDropDown();
  void CloseWithSelection();
  void CloseWithCancel(BOOL fromOutside);
  void ToggleDropDown();
  HWND TreeWindow() const { return m_tree.m_hWnd; }
  HWND EditWindow() const { return m_edit.m_hWnd; }
  HWND ButtonWindow() const { return m_button.m_hWnd; }
  BOOL HasFocusInside() const;
  void Notify(int code);
  // Moves the focus on from the control as Tab (back with Shift) does.
  void TabOn(BOOL back);

  // Below the control, left-aligned; above it when it would pass the
  // screen's bottom; right-aligned when it would pass the screen's right.
  static CRect DropDownRect(const CRect& control, int width, int height, const CSize& screen);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnButtonClicked();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Hide();
  void RepaintParts();

  BOOL m_fullPath = TRUE;
  ComboTreeDropList m_tree;
  ComboTreeEdit m_edit;
  ComboTreeButton m_button;
  CString m_remembered;
  int m_dropWidth = 200, m_dropHeight = 200;
  BOOL m_dropped = FALSE;
  BOOL m_checkBoxes = FALSE;
};
