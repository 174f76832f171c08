// The CVS history dialog (3014): the log of one file as a tree of revisions
// in the list-view tree control, the full comment of the selected revision,
// viewing an old revision and comparing revisions.
#pragma once
#include "CvsDialogs.h"
#include "TreeListCtrl.h"

class CDlgShowHistory : public CCvsDialog {
 public:
  CDlgShowHistory();

  CString m_log;           // given: the output of cvs log
  CString m_relativePath;  // the file, relative to the working folder
  CString m_root;
  CString m_workingFolder;
  CString m_cvsExe;

  const CvsLog& Parsed() const { return m_parsed; }
  CTreeListCtrl& Tree() { return m_tree; }
  // Whether a right click opens the context menu now (one or two rows selected).
  BOOL CanShowMenu() const;
  // "Show Differences" of the context menu, for the selected rows.
  void ShowDifferencesOfSelection();
  // Fetches the revision of the row into the Edit View (what a double click does).
  void ViewRow(int row);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnShowDifferences();
  DECLARE_MESSAGE_MAP()

 private:
  CString FetchedPath(LPCWSTR prefix, const CString& label) const;
  CTreeListCtrl m_tree;
  CImageList m_images;
  CvsLog m_parsed;
};
