// The small dialogs of the grid contents editor: columns or rows for a cell
// command, how the clipboard is pasted, and the text editor of an
// expression or a format's id.
#pragma once

#include <tk/toolkit.h>

#include "QzGridCtseDlgRes.h"

// OK and Cancel of a dialog as the toolkit's buttons.
void UseToolkitButtons(CWnd* dialog, CXTButton& ok, CXTButton& cancel);

class QzSelectModeDlg : public CXTResizeDialog {
 public:
  explicit QzSelectModeDlg(CWnd* parent = nullptr);
  // Which of Columns and Rows can be chosen (both by default).
  void EnableModes(int columns, int rows);
  // The caption of a command ("Insert", "Delete", "Add", "Cut"); null for
  // any other command.
  static const wchar_t* CommandWord(int command);
  // The choice made at the start: Columns when enabled, else Rows when
  // enabled, else none (0).
  static int FirstChoice(int columns, int rows);
  // A command other than the four ends with Cancel without showing.
  INT_PTR DoModal() override;

  // The command before the dialog runs; the choice (1014 columns, 1015
  // rows) after OK.
  int m_nMode;

 protected:
  BOOL OnInitDialog() override;
  // OK without a choice (neither button enabled) answers Cancel.
  void OnOK() override;
  afx_msg void OnColumns() { m_nMode = IDC_QZGRID_MODE_COLUMNS; }
  afx_msg void OnRows() { m_nMode = IDC_QZGRID_MODE_ROWS; }
  DECLARE_MESSAGE_MAP()

 private:
  int m_bColumns = 1, m_bRows = 1;
  CXTButton m_btnOK, m_btnCancel;
};

class QzSelectPasteModeDlg : public CXTResizeDialog {
 public:
  explicit QzSelectPasteModeDlg(CWnd* parent = nullptr);
  // 1019 append, 1018 insert, 1020 properties only; -1 before the start.
  int m_nMode = -1;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnAppend() { m_nMode = IDC_QZGRID_PASTE_APPEND; }
  afx_msg void OnInsert() { m_nMode = IDC_QZGRID_PASTE_INSERT; }
  afx_msg void OnProperties() { m_nMode = IDC_QZGRID_PASTE_PROPERTIES; }
  DECLARE_MESSAGE_MAP()

 private:
  CXTButton m_btnOK, m_btnCancel;
};

class QzStringEditDlg : public CXTResizeDialog {
 public:
  explicit QzStringEditDlg(CWnd* parent = nullptr);
  // Whether OK takes the edited text: with the flag clear, a text left as
  // it was given counts as Cancel.
  static int TakesText(int acceptUnchanged, const wchar_t* given, const wchar_t* edited);

  CString m_strText;
  // Replaces the template's caption when not empty.
  CString m_strCaption;
  // Set: OK answers OK even for an unchanged text.
  int m_bAcceptUnchanged = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CXTFlatEdit m_edit;
  CXTButton m_btnOK, m_btnCancel;
};
