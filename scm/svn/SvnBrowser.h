// The Subversion repository browser (18008, "SVN") that RunClient opens and
// that the Import dialog's "..." opens as a URL picker: the repository's
// folders as a tree, the files of the selected folder with their lock
// owner, state and date, local working folders mapped to repository folders
// (a folder without a mapping inherits its mapped ancestor's), and the
// adaptor's operations on the files of a working folder. It has credentials
// of its own, which it lends to the adaptor for the time of one operation.
#pragma once
#include "SvnCommand.h"
#include "SvnDialogs.h"

#include <vector>

class CDlgSVN : public CSvnDialog {
 public:
  CDlgSVN();

  CString SvnExe;
  CString BrowserUser;
  CString BrowserPassword;
  CString BrowserRepository;  // the repository's root URL
  CString SelectedUrl;        // the folder last expanded; the picker's result
  CString WorkingFolder;      // the local folder of the current tree folder (empty: none mapped)
  int WorkingFolderExists = 0;
  HTREEITEM RootItem = nullptr;
  HTREEITEM CurrentItem = nullptr;
  int SelectMode = 0;  // 1: a URL picker

  // The texts of the item and its ancestors from the root, joined with "/".
  CString TreeItemUrl(HTREEITEM item) const;
  // The mapped folder of the item or of its nearest mapped ancestor followed
  // by the rest of the item's URL ("/" turned into "\"); empty when none.
  CString WorkingFolderOf(HTREEITEM item) const;
  int SaveWorkingFolder(HTREEITEM item, LPCWSTR folder);
  int ConnectAndLoad(CString* error);
  // The lines of svn list for url with the browser's credentials; FALSE
  // when svn did not start or answered with an error.
  BOOL ListUrl(LPCWSTR url, CStringArray* lines);

  // The menu that a right click over the tree or the file list shows now:
  // its command ids, 0 for a separator (none: no menu).
  std::vector<UINT> MenuCommands(BOOL overTree) const;

  CTreeCtrl& Tree() { return m_tree; }
  CListCtrl& Files() { return m_files; }

 protected:
  void InitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* message) override;
  afx_msg LRESULT OnLoad(WPARAM, LPARAM);
  afx_msg void OnConnect();
  afx_msg void OnPick();
  afx_msg void OnGetLastVersion();
  afx_msg void OnCheckOut();
  afx_msg void OnCheckIn();
  afx_msg void OnUndoCheckOut();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnShowHistory();
  afx_msg void OnShowDifference();
  afx_msg void OnSetWorkingFolder();
  afx_msg void OnCreateFolder();
  afx_msg void OnDeleteFolder();
  afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnTreeSetFocus(NMHDR* header, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  enum FileOperation { kCheckOut, kCheckIn, kUndoCheckOut, kShowHistory, kShowDifference };
  SvnTool BrowserTool() const;
  void EnableButtons(BOOL on);
  void SetWorkingFolder(LPCWSTR path);
  void LoadRoot(const CStringArray& lines);
  void ExpandWithListing(HTREEITEM item, const CStringArray& lines);
  void ShowFiles(HTREEITEM item, const CStringArray& lines);
  void Refresh(HTREEITEM item);
  void EnterUrl();
  void RunFileOperation(int operation);
  void SelectedFileNames(CStringArray* names) const;
  void ShowOutput(const CString& text);
  void Collect(CString& collected, int ran, const CString& output, LPCWSTR target);

  CTreeCtrl m_tree;
  CListCtrl m_files;
  CImageList m_buttonImages;
  CImageList m_images;
  CXTButton m_buttons[8];
  CXTButton m_connect;
  BOOL m_bLoading = FALSE;
};
