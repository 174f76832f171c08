// The Open Project dialog: the projects of the designer's project list as
// rows ("Name", "Working Folder", "Description") in list order; OK or a
// double click gives the chosen row's index, which is its project's index
// in the list.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "NxdProject.h"

struct NxdProjectOpenRow {
  CString name, folder, description;
};
// The rows of the list, one per project, in the list's order.
std::vector<NxdProjectOpenRow> NxdProjectOpenRows(const QzProjectList& list);

class CDlgProjectOpen : public CXTResizeDialog {
 public:
  CDlgProjectOpen(const QzProjectList& list, CWnd* parent);
  ~CDlgProjectOpen() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The chosen index, -1 until OK.
  int GetChosen() const { return m_nChosen; }

 protected:
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();

  const QzProjectList& m_list;
  CListCtrl m_listCtrl;
  HICON m_hIcon = nullptr;
  int m_nChosen = -1;
};
