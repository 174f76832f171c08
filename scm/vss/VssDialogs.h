// The dialogs of the SourceSafe adaptor: the login, the four selection lists
// of the operations (Check Out, Check In / Undo Check Out, Add To Source
// Control, Get), and the history: its options, the version list, a
// version's details and the view of a fetched version. All are modal, come
// from the plug-in's resources and reach the adaptor through g_pVssAdaptor.
#pragma once
#include <mfclayer.h>
#include "ScmAutomation.h"
#include "VssResource.h"
#include "VssText.h"

// The base: modal runs with the plug-in's resources current.
class CVssDialog : public CDialog {
 public:
  explicit CVssDialog(UINT templateId) : CDialog(templateId, nullptr) {}
  INT_PTR RunModal();
};

// 130 "Login": user, password, srcsafe.ini and working folder; OK opens the database.
class CDlgLogin : public CVssDialog {
 public:
  CDlgLogin() : CVssDialog(IDD_VSS_LOGIN) {}

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowseDatabase();
  afx_msg void OnBrowseFolder();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL Refuse(LPCWSTR text, int focus);
};

// The shared form of the selection dialogs: one list with check boxes.
class CVssFileList : public CVssDialog {
 public:
  CVssFileList(UINT templateId, LPCWSTR caption, LPCWSTR columnTitle);

  CStringArray m_paths;  // in: offered; out: the checked rows in list order
  CString m_message;     // out, where the dialog has a message box

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  DECLARE_MESSAGE_MAP()

  CListCtrl m_list;
  CString m_caption;
  CString m_columnTitle;
};

// 2002 "Check Out".
class CDlgCheckOut : public CVssFileList {
 public:
  CDlgCheckOut() : CVssFileList(IDD_VSS_CHECKOUT, L"Check Out", L"Checkout list") {}
};

// 2004 "Check In" (mode 1) or "Undo Check Out" (mode 0).
class CDlgCheckIn : public CVssFileList {
 public:
  explicit CDlgCheckIn(int mode = 1)
      : CVssFileList(IDD_VSS_CHECKIN, mode ? L"Check In" : L"Undo Check Out", L"Modify list"), m_mode(mode) {}
  int m_mode;
  int DifferencesRow() const { return m_differencesRow; }

 protected:
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDifferences();
  DECLARE_MESSAGE_MAP()

 private:
  int m_differencesRow = -1;
};

// 2005 "Add To Source Control".
class CDlgAddSource : public CVssFileList {
 public:
  CDlgAddSource() : CVssFileList(IDD_VSS_ADDSOURCE, L"Add To Source Control", L"Add To Source Control") {}
  int m_checkOutAfterAdd = 0;  // out

 protected:
  void OnOK() override;
};

// 3004 "Get".
class CDlgGet : public CVssFileList {
 public:
  CDlgGet() : CVssFileList(IDD_VSS_GET, L"Get", L"Undo Checkout list") {}
};

// 2007 "History Options".
class CDlgHistoryOption : public CVssDialog {
 public:
  CDlgHistoryOption() : CVssDialog(IDD_VSS_HISTORY_OPTION) {}
  VssHistoryFilter m_filter;  // in: includeLabels; out: all

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// 2006 "Show History": the versions of one item.
class CDlgHistory : public CVssDialog {
 public:
  CDlgHistory() : CVssDialog(IDD_VSS_HISTORY) {}
  CScmDispatch m_item;
  CString m_spec;
  CString m_localPath;
  VssHistoryFilter m_filter;
  CString m_resultText;  // HistoryResultText

  void FillHistoryList();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnGet();
  afx_msg void OnCheckOut();
  afx_msg void OnDetails();
  afx_msg void OnView();
  afx_msg void OnDiff();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL GetSelectedVersionItem(CScmDispatch* version, int row = -1);
  BOOL GetSelectedVersion(CScmDispatch* version);
  void Complain();
  CListCtrl m_list;
  CImageList m_images;
  CString m_name;
};

// 3003 "History Details": one version.
class CDlgHistoryDetail : public CVssDialog {
 public:
  CDlgHistoryDetail() : CVssDialog(IDD_VSS_HISTORY_DETAIL) {}
  CScmDispatch m_version;
  CString m_name;

 protected:
  BOOL OnInitDialog() override;
};

// 3005 "View": a fetched version's text.
class CDlgEdit : public CVssDialog {
 public:
  CDlgEdit() : CVssDialog(IDD_VSS_EDIT) {}
  CString m_path;
  CString m_name;
  long m_version = 0;

 protected:
  BOOL OnInitDialog() override;
};

// item.Get(local, flags): the path written (empty on failure).
CString VssGetCopy(const CScmDispatch& item, const CString& local, long flags, HRESULT* hr = nullptr);
