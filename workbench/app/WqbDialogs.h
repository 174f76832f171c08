// The new-service dialog and the service dialog ("Save as").
#pragma once
#include <tk/toolkit.h>

#include <vector>

#include "WqbServiceDoc.h"

class WqbServiceList;

class CNewSvcDlg : public CXTResizeDialog {
 public:
  CNewSvcDlg(CWnd* parent, SERVER_INFO* group, const WqbServiceList& list);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_name, m_description;
  TemplateEntry m_chosen;

 protected:
  afx_msg void OnTemplateChange();
  DECLARE_MESSAGE_MAP()
  void ShowChosen();

  SERVER_INFO* m_group;
  const WqbServiceList& m_list;
  std::vector<TemplateEntry> m_templates;
};

// Mode 0 and 1: a name (not listed yet) and a description for the service.
class CSvcMngDlg : public CXTResizeDialog {
 public:
  CSvcMngDlg(CWnd* parent, const WqbServiceList& list);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_name, m_template, m_description;

 protected:
  const WqbServiceList& m_list;
};
