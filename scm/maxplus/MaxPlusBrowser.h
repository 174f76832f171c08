// The MaxPlus client window (4001, "Max Plus") that RunClient opens: the
// site's categories as a tree, the contents of the selected category, the
// working folder, the download of whole categories with their map files,
// and check-out, check-in and undo of single contents.
#pragma once
#include "MaxPlusDialogs.h"

class CDlgMaxPlus : public CMaxPlusDialog {
 public:
  CDlgMaxPlus();

  CString EditedFolder;                    // the working folder, in and out
  int SelectedRow = -1;                    // the list row last reported as changed
  HTREEITEM SelectedCategoryItem = nullptr;
  int Filling = 0;                         // 1 while the list is filled

  // The tree's top level: the site and its top-level categories. 1, or 0
  // when the request failed (the tree is then empty).
  int FillCategoryTree();
  // The categories below a top-level category, on its first selection.
  void LoadSubCategories(HTREEITEM item);
  // The item of the longest leading run of the path's names (below the
  // site), or null when its first name is not there.
  HTREEITEM FindCategoryItem(LPCWSTR path);
  // The names of the item and its ancestors below the site, joined by "/".
  CString GetCategoryPath(HTREEITEM item);
  // The local file of a content: the working folder, the category path
  // (the selected category's when empty) as folders, the file name. Empty
  // when a name is not fit for a local file.
  CString MakeLocalPath(LPCWSTR fileName, LPCWSTR categoryPath);
  // Fills the list (show) or downloads the contents (download) of a
  // contents reply; answers the map file's content lines in download mode.
  CString ReadContentList(const CString& reply, int categoryId, int download, LPCWSTR categoryPath);
  // Writes the map file of the first item's parent folder (the items' lines
  // and the parent's contents, which are downloaded), recursing into items
  // with children when recurse is set; the site's own item writes none. 1,
  // or 0 when a request failed.
  int DownloadCategory(HTREEITEM first, int recurse);

  CTreeCtrl& Tree() { return m_tree; }
  CListCtrl& Contents() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg LRESULT OnFillTree(WPARAM, LPARAM);
  afx_msg void OnSelectCategory(NMHDR* header, LRESULT* result);
  afx_msg void OnContentChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnFolderKillFocus();
  afx_msg void OnBrowseFolder();
  afx_msg void OnGetLastVersion();
  afx_msg void OnCheckOut();
  afx_msg void OnCheckIn();
  afx_msg void OnUndoCheckOut();
  afx_msg void OnRefreshStatus();
  afx_msg void OnLogin();
  DECLARE_MESSAGE_MAP()

 private:
  // The selected row's content id and local path; FALSE when no row is chosen.
  BOOL SelectedContent(int* contentId, CString* localPath);
  BOOL NeedFolder();
  void ShowMine(int row, const CString& localPath);
  void AppendLog(const CString& text);
  CTreeCtrl m_tree;
  CListCtrl m_list;
  CImageList m_images;
};
