// The SQL statement editor and the include editor: one text in, the edited
// text out, in a script editor control.
#pragma once
#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

class CEditorBaseDlg : public CXTResizeDialog {
 public:
  CEditorBaseDlg(UINT templateId, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  CSciTE& Editor() { return m_editor; }

  CString m_text;

 protected:
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnEscape() { OnCancel(); }
  afx_msg void OnSwallowed() {}
  DECLARE_MESSAGE_MAP()

  virtual const char* Keywords() const = 0;
  virtual int Lexer() const = 0;
  virtual void ApplyStyles() = 0;

  CSciTE m_editor;
  HACCEL m_keys = nullptr;
  HACCEL m_swallowed = nullptr;
};

// "SQL Editor": OK only after a change; Cancel of a changed text asks.
class CEditorDlg : public CEditorBaseDlg {
 public:
  explicit CEditorDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL IsTextModified() const { return m_modified; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  const char* Keywords() const override;
  int Lexer() const override { return 7; }
  void ApplyStyles() override;
  BOOL m_modified = FALSE;
};

// "Include": the service's "#include ..." section.
class CIncludeDlg : public CEditorBaseDlg {
 public:
  explicit CIncludeDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

 protected:
  const char* Keywords() const override;
  int Lexer() const override { return 3; }
  void ApplyStyles() override;
};
