// The small dialogs of the MaxPlus adaptor: the login dialog (server
// settings, the log-in test and the site), the site picker, and the three
// file-choice dialogs in which the user confirms the files of an operation.
//
// Each is a resizable toolkit dialog of the plug-in's resources with the
// toolkit's buttons and flat edits; they reach the adaptor through
// g_pMaxPlusAdaptor.
#pragma once
#include <tk/toolkit.h>
#include "MaxPlusResource.h"

#include <memory>
#include <vector>

// The base: modal runs with the plug-in's resources, the toolkit's look
// for the dialog's buttons and edits.
class CMaxPlusDialog : public CXTResizeDialog {
 public:
  explicit CMaxPlusDialog(UINT templateId);
  ~CMaxPlusDialog() override;
  INT_PTR RunModal();

 protected:
  BOOL OnInitDialog() override;

 private:
  std::vector<std::unique_ptr<CWnd>> m_controls;
};

// 4002 "Login".
class CDlgLogin : public CMaxPlusDialog {
 public:
  CDlgLogin();
  CString PickedSiteId;    // the site that Connect stores
  CString PickedSiteName;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTest();
  afx_msg void OnPickSite();
  DECLARE_MESSAGE_MAP()

 private:
  void Focus(int id);
};

// 4006 "Project List": the user's sites; a double-click (or Enter) on a row chooses it.
class CDlgSiteList : public CMaxPlusDialog {
 public:
  CDlgSiteList();
  CStringArray Entries;  // given: "id:name"
  CString ChosenSiteId;
  CString ChosenSiteName;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Choose(int row);
  CListCtrl m_list;
};

// The file-choice dialogs: the offered paths, each ticked; after OK, Paths
// holds the ticked ones in row order.
class CDlgFileChoice : public CMaxPlusDialog {
 public:
  CDlgFileChoice(UINT templateId, LPCWSTR caption, LPCWSTR columnTitle);
  CStringArray Paths;
  CString Comment;  // the "Message" text (check-in dialog)

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  DECLARE_MESSAGE_MAP()

  CListCtrl m_list;

 private:
  CString m_caption;
  CString m_columnTitle;
};

// 4003: "Check In" (mode 1) or "Undo Checkout" (mode 0), with the comment.
class CDlgCheckIn : public CDlgFileChoice {
 public:
  explicit CDlgCheckIn(int mode = 1);
};

// 4004: "Check out" (mode 1) or "Get Last version" (mode 0).
class CDlgCheckOut : public CDlgFileChoice {
 public:
  explicit CDlgCheckOut(int mode = 1);
};

// 4005: "Add To Source Control".
class CDlgAddSource : public CDlgFileChoice {
 public:
  CDlgAddSource();
};
