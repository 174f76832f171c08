// The version history of one Harvest file (dialog 105), newest first: fetch
// a version read-only or for update, compare one version with the local
// file or two versions with each other through vdiff2.
#pragma once
#include "HarvestDialogs.h"

class CDlgHistory : public CHarvestDialog {
 public:
  CDlgHistory();

  CString ItemId;       // the file's item id
  CString ItemPath;     // repository path and name, joined by a backslash
  CString LocalFolder;  // the folder that holds the file
  CStringArray Descriptions;

  // The path of the compare copy, the empty text after a plain fetch, or "ERROR".
  CString FetchVersion(int compareCopy, CString version, int update);
  // The commands of the buttons and the context menu.
  void Compare();
  void FetchSelected(int update);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCompare();
  afx_msg void OnGet();
  afx_msg void OnCheckOut();
  DECLARE_MESSAGE_MAP()

 private:
  void Load();
  int ImageOf(int row) const;
  CListCtrl m_list;
  CImageList m_images;
};
