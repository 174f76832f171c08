// The dialogs of the ClearCase adaptor, in which the user confirms the files
// of an operation and its options: Check Out, Check In / Undo Check Out, Add
// To Source Control and the snapshot view's Update. Each is a resizable
// toolkit dialog of the plug-in's resources with the toolkit's buttons and
// flat edits, and a sorted file list with check boxes.
#pragma once
#include <tk/toolkit.h>
#include "CcResource.h"

#include <memory>
#include <vector>

class CNxdScmAdpCC;

// The shared form: the file list, "Sellect All", the ticked rows on OK.
class CCcFileList : public CXTResizeDialog {
 public:
  CCcFileList(UINT templateId, LPCWSTR columnTitle);
  ~CCcFileList() override;
  INT_PTR RunModal();

  CStringArray m_paths;  // in: offered; out: the ticked rows in list order
  CString m_comment;     // out, where the dialog has a comment box

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Whether the path's row starts ticked.
  virtual BOOL Ticked(const CString& path);
  afx_msg void OnSelectAll();
  DECLARE_MESSAGE_MAP()

  CListCtrl m_list;

 private:
  CString m_columnTitle;
  std::vector<std::unique_ptr<CWnd>> m_controls;
};

// 2000 "Check Out": rows ticked for files not checked out.
class CDlgCheckOut : public CCcFileList {
 public:
  CDlgCheckOut() : CCcFileList(IDD_CC_CHECKOUT, L"CheckOut") {}
  int m_useCQ = 0;    // in
  int m_reserve = 0;  // out: 0 reserved, 1 unreserved, 2 unreserved if already reserved

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL Ticked(const CString& path) override;
  afx_msg void OnReserved();
  DECLARE_MESSAGE_MAP()
};

// 2002 "Check In" (mode 1) or "Undo Check Out" (mode 0).
class CDlgCheckIn : public CCcFileList {
 public:
  explicit CDlgCheckIn(int mode = 1) : CCcFileList(IDD_CC_CHECKIN, L"Check Out list"), m_mode(mode) {}
  int m_mode;
  int m_keep = 1;      // out in undo mode
  int m_keepTime = 0;  // out in check-in mode
  int m_row = -1;      // the row "Differences.." compares
  CString m_clearCaseFolder;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDifferences();
  DECLARE_MESSAGE_MAP()
};

// 2004 "Add To Source Control".
class CDlgAddSource : public CCcFileList {
 public:
  CDlgAddSource() : CCcFileList(IDD_CC_ADDSOURCE, L"Add To Source Control") {}
  int m_checkOutAfterAdd = 0;  // out
  int m_onePerFile = 0;        // out

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// 2005 "Snapshot view Update": only the files of snapshot views.
class CDlgUpdate : public CCcFileList {
 public:
  CDlgUpdate() : CCcFileList(IDD_CC_UPDATE, L"Update") {}
  CNxdScmAdpCC* m_adaptor = nullptr;

 protected:
  BOOL OnInitDialog() override;
};
