// The Subversion history dialog (18004): the revisions of one file from svn
// log with changed paths, under a "HEAD" row of the list-view tree control,
// the log message of the selected revision, bringing the working file to a
// revision and comparing revisions.
#pragma once
#include "SvnDialogs.h"
#include "TreeListCtrl.h"

class CDlgShowHistory : public CSvnDialog {
 public:
  CDlgShowHistory();

  CString LocalPath;  // given: the working file
  CString ItemUrl;    // its URL in the repository
  CString RootUrl;    // the repository's root URL
  CString LogText;    // the output of svn log -v

  CString ItemPath;       // the item's path inside the repository
  CStringArray Messages;  // the log message of each revision row, by its record data

  CTreeListCtrl& Tree() { return m_tree; }
  // The context menu's commands for the selected rows.
  void GetRevision();
  void ShowDifference();
  // The menu that a right click shows now: its command ids (none: no menu).
  static std::vector<UINT> MenuCommands(UINT selectedRows);

 protected:
  void InitDialog() override;
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnClickOrDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnGetRevision();
  afx_msg void OnShowDifference();
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();
  CString SelectedRevision(int nth) const;
  CTreeListCtrl m_tree;
  CImageList m_images;
};
