// The Harvest repository browser (dialog 104, "Harvest") that RunClient
// opens: the repositories of the context as a tree, a folder's files with
// their latest version, fetches read-only or for update (a file, a folder or
// a whole subtree), the map files of a subtree ("Download Nxd File"), the
// history of a file, a new login and the local working folder.
#pragma once
#include "HarvestDialogs.h"

class CDlgHarvest : public CHarvestDialog {
 public:
  CDlgHarvest();

  int FocusInTree = 1;
  int SelectedFileIndex = -1;
  HTREEITEM CurrentFolderItem = nullptr;
  CDlgMessage* MessageWindow = nullptr;

  void FillRepositories();
  int FindChildItem(CString name, HTREEITEM parent);
  CString GetTreePath(HTREEITEM item);
  CString ListFolder(int folderId, HTREEITEM folder, int filesOnly, int listMode);
  // The local folder of a repository path; empty when the work area has no
  // local root (then nothing is fetched or written).
  CString GetLocalFolder(CString treePath);
  CString GetItemLocalFolder(HTREEITEM item) { return GetLocalFolder(GetTreePath(item)); }
  int GetOrCheckOut(int mode);
  int FetchFolderItems(HTREEITEM item, int recurse, int mode, int siblings, const wchar_t* localFolder);
  void DownloadMapFiles();
  int DownloadMapFiles(HTREEITEM item, int recurse, int siblings);
  void SaveMapFile(CString folder, CString content);
  void RecordWorkDir(CString repositoryPath, CString localFolder);
  void ShowHistory();
  void Login();
  void SetWorkingFolder();

  CTreeCtrl& Tree() { return m_tree; }
  CListCtrl& Files() { return m_files; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnConnectFirst(WPARAM, LPARAM);
  afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnTreeRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnTreeFocus(NMHDR* header, LRESULT* result);
  afx_msg void OnFileChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGet();
  afx_msg void OnCheckOut();
  afx_msg void OnShowHistory();
  afx_msg void OnDownload();
  afx_msg void OnLogin();
  afx_msg void OnSetWorkingDir();
  DECLARE_MESSAGE_MAP()

 private:
  void OpenMessageWindow(LPCWSTR operation);
  void CloseMessageWindow();
  void AppendMessages(const CString& text);
  CTreeCtrl m_tree;
  CListCtrl m_files;
  CImageList m_treeImages;
  CImageList m_listImages;
};
