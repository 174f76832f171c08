// The bars of the workbench's panes: the message bar (a read-only editor
// every part of the workbench writes its lines to), the service list bar
// and the SQL helper bar, and the splash window of the start.
#pragma once
#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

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
  BOOL CreateBar(CWnd* frame);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}
  // Alt+F: the search box takes the focus with its whole text selected.
  void FocusSearch();

 protected:
  HACCEL m_accelerators = nullptr;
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
