// "Open Project": the projects of the designer's project list, one of them
// chosen with OK or a double click.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "VqProjectList.h"
#include "VqToolkitControls.h"

// The designer has an Open Project dialog of the same name; the deployment
// tool's is scoped to keep the two apart in a program that links both.
namespace vqdeploy {

class CDlgProjectOpen : public CXTResizeDialog {
 public:
  CDlgProjectOpen(const CString& programFolder, CWnd* parent) : CXTResizeDialog(139, parent), m_folder(programFolder) {}
  const CString& StartXmlPath() const { return m_startXml; }
  const CString& ProjectName() const { return m_name; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnListDblClk(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_folder, m_startXml, m_name;
  std::vector<VqProjectListEntry> m_projects;
  CListCtrl m_list;
  VqToolkitControls m_skinned;
};

}  // namespace vqdeploy
