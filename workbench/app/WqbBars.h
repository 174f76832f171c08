// The bars of the workbench's panes: the message bar (a read-only editor
// every part of the workbench writes its lines to), the service list bar
// and the SQL helper bar, and the splash window of the start.
#pragma once
#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

#include "WqbServiceList.h"

class WqbSettings;

class CDlgMsgBar : public CXTResizeDialog {
 public:
  CDlgMsgBar();
  BOOL CreateBar(CWnd* frame);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}

  // One line: the text without "(null)", then a newline; the caret after it.
  void AddMessage(LPCWSTR text);
  // Empties the bar (read-only as it is).
  void Clear();
  void ApplyStyle(const WqbSettings& settings);
  CSciTE& Editor() { return m_editor; }

 protected:
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

  CSciTE m_editor;
  HACCEL m_accelerators = nullptr;
};

// The service list bar: the search box over the tree of the open group's
// services. Without an open group the tree is empty.
class CDlgSvcListBar : public CXTResizeDialog {
 public:
  CDlgSvcListBar();
  ~CDlgSvcListBar() override;
  BOOL CreateBar(CWnd* frame);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}
  // Alt+F: the search box takes the focus with its whole text selected.
  void FocusSearch();

  // Takes the entry (owned from here on) and lists its services: 0, or -1
  // when the list could not be fetched (the entry is given back: the
  // caller frees it).
  int OpenGroup(SERVER_INFO* entry);
  void ShowGroupInfo();
  // Selects the first listed service whose name begins with text: 1 when found.
  int JumpToService(const wchar_t* text);
  const WqbServiceList& Services() const { return m_services; }
  // The service of the selected node's top-level node, or null.
  ServiceModel* SelectedService();
  BOOL TreeHasFocus() const { return m_tree.m_hWnd && ::GetFocus() == m_tree.m_hWnd; }
  // Fetches the group's list again: 1, or 0 when it could not be fetched.
  int RefreshGroup();
  // Closes the open group: the tree empties and the entry is freed.
  void CloseGroup();
  // The next (or previous) node after the selection, in pre-order with
  // wrapping and collapsed children included, whose text contains text in
  // any case; null when none but the start holds it.
  HTREEITEM FindItemByText(const wchar_t* text, BOOL backwards);
  // Asks, then deletes the selected service (Delete of the Service menu).
  void DeleteSelectedService();

 protected:
  afx_msg void OnSearchChange();
  DECLARE_MESSAGE_MAP()

  void FillTree();
  HTREEITEM NextNode(HTREEITEM node);
  HTREEITEM PreviousNode(HTREEITEM node);
  HTREEITEM LastNode(HTREEITEM node);
  HACCEL m_accelerators = nullptr;
  CTreeCtrl m_tree;
  WqbServiceList m_services;
  SERVER_INFO* m_group = nullptr;
};

// The SQL helper bar.
class CDlgSqlBar : public CXTResizeDialog {
 public:
  CDlgSqlBar();
  BOOL CreateBar(CWnd* frame);
  void OnOK() override {}
  void OnCancel() override {}
};

// The splash window: closes after 3 seconds, or at the first key or click.
class CSplashDlg : public CDialog {
 public:
  CSplashDlg();
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()
};
