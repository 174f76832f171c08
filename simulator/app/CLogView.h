// The source view: a form's text, read-only in the script editor with XML
// colouring, with find (Ctrl+F) and find again (F3, Shift+F3; Ctrl+F3
// takes the selection first). Modeless; the object deletes itself when its
// window goes.
#pragma once
#define IDD_LOG_VIEW 141
#define IDC_LOG_CLEAR 1002
#define IDC_LOG_PLACE 1005
#define IDC_LOG_EDITOR 1014

#ifndef RC_INVOKED
#include <mfclayer.h>
#include <mossglen/SciTE.h>

#include "SimulatorOptionsFonts.h"

class CLogView : public CDialog {
 public:
  // fonts: the options file's text styles (null: the editor's own).
  explicit CLogView(const SimulatorFontTable* fonts = nullptr) : CDialog(IDD_LOG_VIEW, nullptr), m_fonts(fonts) {}
  // Made hidden; FALSE when the window could not be made.
  BOOL Open();
  // The editor's text becomes text, read-only; the caption title.
  void ShowText(const CString& title, const CString& text);
  CSciTE& Editor() { return m_editor; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override { delete this; }
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClear();
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(int width, int height);
  void ApplyXmlStyles();
  const SimulatorFontTable* m_fonts;
  CSciTE m_editor;
  CString m_find;
};
#endif
