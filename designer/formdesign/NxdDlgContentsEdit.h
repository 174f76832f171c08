// The plain XML editor of a component's contents (titled "Contents Edit")
// and of long text values of the property bar (titled "Text Edit"): the
// text in an editor control, OK keeps it when it was changed.
#pragma once

#include <tk/toolkit.h>
#include <mossglen/SciTE.h>

class CDlgContentsEdit : public CXTResizeDialog {
 public:
  // The parent is the main frame (the application's main window when null).
  explicit CDlgContentsEdit(CWnd* parent = nullptr);
  ~CDlgContentsEdit() override;

  // The text edited; after IDOK the edited text.
  CString m_strText;
  // The caption; "Contents Edit" trims the text before it is shown.
  CString m_strTitle;
  // The editor's code page.
  UINT m_nCodePage = 65001;

  CSciTE& GetEditor() { return m_editor; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Unchanged text ends the dialog as Cancel.
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void CreateEditor();

  CSciTE m_editor;
  HACCEL m_hAccel = nullptr;
};

// The dialog's caption for contents and for text values.
extern const wchar_t NXD_CONTENTS_EDIT_TITLE[];
extern const wchar_t NXD_TEXT_EDIT_TITLE[];
