// Property sheets and wizards: the system's property sheet, run modally in
// the layer's own modal loop, with pages that are the layer's dialogs.
#pragma once
#include "dlg.h"
#include <prsht.h>

class CPropertySheet;

class AFX_API CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  // The template is found through the resource chain when the sheet makes
  // the page; captionId names the tab's text (0: the template's caption).
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  explicit CPropertyPage(LPCWSTR templateName, UINT captionId = 0);

  // Filled when the sheet makes the page; flags a caller set stay.
  PROPSHEETPAGEW m_psp;

  // Tells the sheet that the page has changes to apply (or none).
  void SetModified(BOOL changed = TRUE);

  // The page becomes the current one: FALSE skips it.
  virtual BOOL OnSetActive();
  // The page is left: saves the data (UpdateData(TRUE)); FALSE keeps the page.
  virtual BOOL OnKillActive();
  // OK or Apply: calls OnOK; FALSE keeps the sheet open on this page.
  virtual BOOL OnApply();
  // Cancel: calls OnCancel.
  virtual void OnReset();
  virtual void OnOK() override;
  virtual void OnCancel() override;
  // Cancel was pressed: FALSE keeps the sheet open.
  virtual BOOL OnQueryCancel();
  // Wizard Back and Next: 0 goes to the neighbour page, -1 stays, a page's
  // template id goes to that page.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  // Wizard Finish: TRUE lets the wizard end with ID_WIZFINISH.
  virtual BOOL OnWizardFinish();

  // A page leaves its keys to the sheet, which hands them to the dialog
  // manager for the whole sheet.
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  CString m_strCaption;
  // The sheet the page is in, or null.
  CPropertySheet* Sheet() const;

  friend class CPropertySheet;
};

class AFX_API CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  virtual ~CPropertySheet();

  // The header given to the system; callers may set flags (PSH_WIZARD and
  // the like) before the sheet is made.
  PROPSHEETHEADERW m_psh;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  void SetTitle(LPCWSTR text, UINT style = 0);

  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  // PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH, PSWIZB_DISABLEDFINISH.
  void SetWizardButtons(DWORD flags);
  void SetFinishText(LPCWSTR text);
  // PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH, PSBTN_OK, PSBTN_CANCEL, ...
  BOOL PressButton(int button);
  CTabCtrl* GetTabControl() const;

  // Makes the sheet as a modeless system sheet with its owner disabled and
  // runs the layer's modal loop: answers ID_WIZFINISH for Finish, IDOK for
  // OK, IDCANCEL for Cancel, -1 when the sheet could not be made.
  virtual INT_PTR DoModal() override;
  // A modeless sheet; style -1: a captioned popup with a system menu, shown.
  virtual BOOL Create(CWnd* parent = nullptr, DWORD style = (DWORD)-1, DWORD exStyle = 0);

  // The system sheet's own set-up runs first.
  virtual BOOL OnInitDialog() override;
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  // The modal loop ends when the system sheet has ended.
  virtual BOOL ContinueModal() override;
  // The sheet's buttons are the system sheet's.
  virtual void OnOK() override;
  virtual void OnCancel() override;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Makes the system sheet owned by owner; FALSE when it could not be made.
  BOOL CreateSheet(HWND owner);
  // Fills page's m_psp for the system; FALSE when its template is missing.
  BOOL PreparePage(CPropertyPage* page);
  // The style of the sheet's template goes through PreCreateWindow.
  void PreCreateSheet(DLGTEMPLATE* sheetTemplate);

  CPtrArray m_pages;
  CString m_strCaption;
  DWORD m_dwCreateStyle = (DWORD)-1;
  DWORD m_dwCreateExStyle = 0;
  // How the sheet ended, as the pages heard it.
  INT_PTR m_nEndResult = IDCANCEL;

  // The system sheet's call before it makes its window.
  static int CALLBACK SheetCallback(HWND hWnd, UINT message, LPARAM lParam);

  friend class CPropertyPage;
};
