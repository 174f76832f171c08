// The script editor's modeless find and find-and-replace dialogs and its
// modal go-to-line dialog (templates of the library).
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

class CSciTE;

// Template and control ids.
enum {
  IDD_SCI_REPLACE = 32006,
  IDD_SCI_FIND = 32007,
  IDD_SCI_GOTO = 133,
  IDC_SCI_LINE = 1006,
  IDC_SCI_NEXT = 1020,
  IDC_SCI_REPLACE = 1025,
  IDC_SCI_REPLACETEXT = 1029,
  IDC_SCI_FINDTEXT = 1039,
  IDC_SCI_MATCHCASE = 1044,
  IDC_SCI_WHOLEWORD = 1047,
  IDC_SCI_REGEXP = 1051,
  IDC_SCI_PREV = 1056,
  IDC_SCI_REPLACEALL = 1060,
  IDC_SCI_INSELECTION = 1062,
  IDC_SCI_UP = 1327,
  IDC_SCI_DOWN = 1328,
  IDC_SCI_FINDNEXT = 1329,
};

class MOSSGLEN_API CSciFindDlg : public CDialog {
 public:
  explicit CSciFindDlg(CWnd* parent = nullptr);

  CComboBox m_cbFind;
  BOOL m_bMatchCase;
  BOOL m_bRegExp;
  BOOL m_bWholeWord;
  // The editor the dialog works on. CSciTE names this class a friend, so the dialog can reach the
  // editor's protected members as well.
  CSciTE* m_pSci;
  CString m_strFind;

  int InitDialog();
  void StoreSearchString(const char*) {}
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter leads to OnOK by default, and CDialog's own version calls EndDialog, which hides a
  // modeless window without destroying it; the empty body keeps the dialog open.
  void OnOK() override {}
  void OnCancel() override;
  // Leaves the object alive once its window is gone: SciCloseDialog deletes it, and a delete here
  // as well would free it twice.
  void PostNcDestroy() override {}
  afx_msg void OnNext();
  afx_msg void OnPrev();
  afx_msg void OnBtnFind();
  DECLARE_MESSAGE_MAP()

 private:
  int Flags() const;
  void NotFound(const CString& text);
};

class MOSSGLEN_API CSciReplaceDlg : public CDialog {
 public:
  explicit CSciReplaceDlg(CWnd* parent = nullptr);

  CComboBox m_cbReplace;
  CComboBox m_cbFind;
  BOOL m_bMatchCase;
  BOOL m_bRegExp;
  BOOL m_bWholeWord;
  BOOL m_bInSelection;
  BOOL m_bReplaced;
  CSciTE* m_pSci;
  BOOL m_bForward;

  int InitDialog();
  void StoreSearchString(const char*) {}
  void StoreReplaceString(const char*) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override {}
  afx_msg void OnNext();
  afx_msg void OnPrev();
  afx_msg void OnReplace();
  afx_msg void OnReplaceall();
  afx_msg void OnMatchselection();
  afx_msg void OnBtnFind();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int Flags() const;
  CString FindText() const;
  void Finished(const CString& text);
};

// Being modal, this dialog keeps CDialog's own OnCancel and PostNcDestroy, unlike the two above.
// Its caller can hold it as a local variable and read m_nLine after DoModal.
class MOSSGLEN_API CSciGotoDlg : public CDialog {
 public:
  explicit CSciGotoDlg(CWnd* parent = nullptr);
  int m_nLine;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

// Hides, destroys and deletes a dialog of an editor (null: nothing).
void SciCloseDialog(CSciFindDlg* dialog);
void SciCloseDialog(CSciReplaceDlg* dialog);
