// The dialogs of the Subversion adaptor's operations: the five file lists,
// the Authentication dialog, the Import dialog and the one-field dialogs of
// the repository browser (new folder, target folder, item to remove).
//
// Each is a resizable toolkit dialog of the plug-in's resources, run modally
// with the plug-in's module as the resource module; each switches the
// toolkit theme for as long as it is open (SetDialogTheme).
#pragma once
#include <tk/toolkit.h>
#include "SvnResource.h"

// The base of every dialog of the plug-in.
class CSvnDialog : public CXTResizeDialog {
 public:
  explicit CSvnDialog(UINT templateId);
  // DoModal with the plug-in's module as the resource module.
  INT_PTR RunModal();

 protected:
  // The dialog's own initialisation; the theme is switched after it.
  virtual void InitDialog() {}
  BOOL OnInitDialog() final;
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bThemed = FALSE;
};

// The shared form of the file-list dialogs: a list with check boxes (sorted,
// no header) and, where the dialog has one, a comment box.
class CSvnFileListDialog : public CSvnDialog {
 public:
  CSvnFileListDialog(UINT templateId, LPCWSTR columnTitle);

  CStringArray Items;  // given: the paths shown; at OK: the checked paths in list order
  CString Comment;     // at OK: the comment box's text

  CListCtrl& List() { return m_list; }

 protected:
  void InitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  DECLARE_MESSAGE_MAP()

  CListCtrl m_list;

 private:
  CString m_columnTitle;
};

// 18000 "Update".
class CDlgGetLastVersion : public CSvnFileListDialog {
 public:
  CDlgGetLastVersion();
};

// 18006 "Check Out".
class CDlgCheckOut : public CSvnFileListDialog {
 public:
  CDlgCheckOut();
};

// 18001 "Check In": "Differences.." compares the one file the list holds.
class CDlgCheckIn : public CSvnFileListDialog {
 public:
  CDlgCheckIn();
  // The row that "Differences.." compares; -1 when it is disabled.
  int DifferencesRow() const { return m_differencesRow; }

 protected:
  void InitDialog() override;
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDifferences();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateDifferences(int changedRow);
  int m_differencesRow = -1;
};

// 18007 "Undo CheckOut".
class CDlgUndoCheckOut : public CSvnFileListDialog {
 public:
  CDlgUndoCheckOut();
};

// 18002 "Add To Source Control" (its comment box is not shown).
class CDlgAddToSourceControl : public CSvnFileListDialog {
 public:
  CDlgAddToSourceControl();
};

// 18005 "Authentication": user name, password and repository, tested with
// the repository before the dialog closes. The stored credentials of the
// adaptor are offered by repository.
class CDlgConnect : public CSvnDialog {
 public:
  CDlgConnect();
  CString ConnectUser;
  CString ConnectPassword;
  CString ConnectRepository;  // given: the preset repository; at OK: the one tested

 protected:
  void InitDialog() override;
  void OnOK() override;
  afx_msg void OnRepositoryChanged();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowStored(int index);
  CXTFlatComboBox m_repositories;
};

// 18024 "Import to repository": where the project goes and the comment.
class CDlgImport : public CSvnDialog {
 public:
  CDlgImport();
  CString ImportUser;
  CString ImportPassword;
  CString ImportUrl;
  CString ImportComment;

  // "...": picks the URL in the repository browser (with the user's credentials).
  void PickUrl();

 protected:
  void InitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

// 18025 "Create Folder".
class CDlgCreateFolder : public CSvnDialog {
 public:
  CDlgCreateFolder();
  CString FolderName;

 protected:
  void OnOK() override;
};

// 18026 "Get Last Version": the folder to check out into.
class CDlgExportProject : public CSvnDialog {
 public:
  CDlgExportProject();
  CString TargetFolder;

 protected:
  void InitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

// 18022 "Remove from Source Control": the item to remove.
class CDlgRemoveFromSourceControl : public CSvnDialog {
 public:
  CDlgRemoveFromSourceControl();
  CString ItemName;

 protected:
  void InitDialog() override;
  void OnOK() override;
};

// The shell's folder dialog owned by the application's main window, with
// the title: the chosen folder without a trailing backslash, or empty.
CString SvnBrowseForFolder(LPCWSTR title);
