// The new-service dialog and the service dialog ("Save as").
#pragma once
#include <tk/toolkit.h>

#include <memory>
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
  void OnCancel() override;

  // Mode 2: the modeless property window of an open service (no parent).
  BOOL CreateProperty();
  // Shows the service's name, template and description in the property
  // window. The service is kept by its name, so a service closed meanwhile
  // is never reached through a stale record.
  void ShowServiceProperty(const ServiceModel& model);
  // Mode 2: detaches the service and hides the window (as Close does).
  void HideProperty();

  CString m_name, m_template, m_description;
  int m_mode = 0;

 protected:
  afx_msg void OnDescriptionChange();
  DECLARE_MESSAGE_MAP()

  const WqbServiceList& m_list;
  CString m_shownDescription;
  CString m_attached;  // the service shown in mode 2; empty when none
};

class CDlgSelectServer;

// One environment's entries in a read-only list.
class CDlgSelectList : public CXTResizeDialog {
 public:
  explicit CDlgSelectList(CDlgSelectServer* owner);
  ~CDlgSelectList() override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  // 0, or -1 when the environment's module does not load.
  int InitList(const EnvironmentEntry& environment);
  // The selected row's entry name; empty without a selection.
  CString SelectedName() const;
  CListCtrl& List() { return m_list; }

 protected:
  afx_msg void OnDoubleClick(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  CDlgSelectServer* m_owner;
  CListCtrl m_list;
  Qz_PtrList m_entries;
};

// Picks the entry to open as the service group, one tab per environment.
class CDlgSelectServer : public CXTResizeDialog {
 public:
  CDlgSelectServer(CWnd* parent, const SERVER_INFO* openGroup);
  ~CDlgSelectServer() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The accepted entry; the caller takes it over.
  SERVER_INFO* TakeResult();

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  const SERVER_INFO* m_openGroup;
  CXTTabCtrl m_tabs;
  std::vector<EnvironmentEntry> m_environments;
  std::vector<std::unique_ptr<CDlgSelectList>> m_pages;
  SERVER_INFO* m_result = nullptr;
};

// A member function's return type and declaration.
class CFuncMngDlg : public CXTResizeDialog {
 public:
  CFuncMngDlg(CWnd* parent, const ServiceModel& model, const SERVER_INFO* entry, int mode);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString m_returnType, m_declaration;

 protected:
  const ServiceModel& m_model;
  const SERVER_INFO* m_entry;
  int m_mode;
  int m_index = -1;
};

// A member variable's type and name.
class CVarMngDlg : public CXTResizeDialog {
 public:
  CVarMngDlg(CWnd* parent, const ServiceModel& model, const SERVER_INFO* entry, int mode);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString m_type, m_name;

 protected:
  const ServiceModel& m_model;
  const SERVER_INFO* m_entry;
  int m_mode;
  int m_index = -1;
};

// A dataset's name, comment and kind.
class CDatasetMngDlg : public CXTResizeDialog {
 public:
  CDatasetMngDlg(CWnd* parent, const ServiceModel& model, const SERVER_INFO* entry, int mode);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString m_name, m_comment, m_io = L"OUTPUT";

 protected:
  const ServiceModel& m_model;
  int m_sap;
  int m_mode;
  int m_index = -1;
};
