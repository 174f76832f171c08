// The output bar of the main frame's "Output" pane: four read-only text
// panes on a tab control (Message, Debug, Find in Files 1 and 2). A double
// click on a search hit or a migration finding goes to what the line names.
#pragma once
#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

#include "NxdOutputLine.h"

class CBarMessage : public CXTResizeDialog {
 public:
  enum { kPaneCount = 4, kFirstEditorId = 1004 };
  CBarMessage();
  virtual ~CBarMessage();

  // Makes the window from its template as a child of the frame.
  BOOL CreateBar(CWnd* frame);
  virtual BOOL OnInitDialog() override;
  virtual BOOL PreTranslateMessage(MSG* msg) override;
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  virtual void OnOK() override {}
  virtual void OnCancel() override {}

  // Appends one line to pane index (0..3), showing the pane first; answers
  // the pane's line count right after the text, 0 without a current pane.
  int AppendText(int index, LPCWSTR text);
  void ClearPane(CSciTE* editor);
  void ClearCurrentPane();
  CSciTE* GetCurrentPane();
  CSciTE* GetPane(int index) { return index >= 0 && index < kPaneCount ? &m_panes[index] : nullptr; }
  void ApplyEditorSettings(CSciTE* editor);
  void ApplyEditorSettingsAll();
  // The double click on the current pane's caret line; TRUE when the line
  // went somewhere.
  BOOL HandleLineAt(long line);

  // Where the lines go (the project explorer and the script windows; tests
  // give their own).
  void SetJumpTarget(INxdOutputJump* target) { m_pJump = target; }
  INxdOutputJump* GetJumpTarget() const { return m_pJump; }

 protected:
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

  CXTTabCtrl m_tabs;
  CSciTE m_panes[kPaneCount];
  CRITICAL_SECTION m_lock;
  HACCEL m_accelerators = nullptr;
  INxdOutputJump* m_pJump = nullptr;
};
