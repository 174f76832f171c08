// The CVS repository browser (3010, "CVS") that RunClient opens: the
// repository's projects as a tree, a folder's files with revision and date,
// check-out into a working folder kept per project, and the view of any
// revision of a file. CDlgOpenProject (3012) picks the project to browse.
#pragma once
#include "CvsDialogs.h"

class CDlgOpenProject : public CCvsDialog {
 public:
  CDlgOpenProject();
  CString m_root;
  CString m_cvsExe;
  CString m_project;  // read back

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  CListCtrl m_list;
  CImageList m_images;
};

class CDlgCVS : public CCvsDialog {
 public:
  CDlgCVS();

  CString m_root;
  CString m_workingFolder;
  CString m_registryKey;
  CString m_cvsExe;
  CString m_project;      // the project chosen with Open Project
  CString m_currentPath;  // the selected folder, or the selected file below it

  // The repository's entries under path (empty: the top), as the listing
  // commands give them; FALSE when the listing failed (the output was shown).
  BOOL ListPath(LPCWSTR path, CStringArray& entries);
  // The item's text and its ancestors' joined with "/".
  CString TreePath(HTREEITEM item) const;
  CTreeCtrl& Tree() { return m_tree; }
  CListCtrl& Files() { return m_files; }
  // The buttons' work, for the message handlers and for tests.
  void CheckOutCurrent();
  void OpenProject(LPCWSTR project);
  void ViewFileRow(int row);

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;
  afx_msg LRESULT OnListTop(WPARAM, LPARAM);
  afx_msg void OnConnect();
  afx_msg void OnOpenProject();
  afx_msg void OnCheckOut();
  afx_msg void OnBrowse();
  afx_msg void OnWorkDirKillFocus();
  afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnFileChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnFileDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ListTop();
  void AddFolders(const CStringArray& entries, HTREEITEM parent);
  void FillFiles(const CStringArray& entries);
  void SwitchTopLevel(HTREEITEM item);
  BOOL Connect();
  void KeepWorkingFolder();
  CTreeCtrl m_tree;
  CListCtrl m_files;
  CImageList m_images;
  HICON m_browseIcon = nullptr;
  HICON m_icon = nullptr;
  HTREEITEM m_lastTop = nullptr;
  BOOL m_bListed = FALSE;
};
