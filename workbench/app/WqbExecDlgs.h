// The execute-service dialog, the result window, the batch compile dialog,
// the log viewer and the sortable list of service names.
#pragma once
#include <qz/QzGridWnd.h>
#include <tk/toolkit.h>

#include <memory>
#include <vector>

#include "WqbExecute.h"
#include "WqbSortList.h"

// The input of one execution: a Parameter page and one page per dataset.
class CExecSvc : public CXTResizeDialog {
 public:
  CExecSvc(CWnd* parent, const SERVER_INFO* group);
  ~CExecSvc() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  Qz_DatasetList m_datasets;       // in: the view's copy; out after OK
  Qz_PtrList* m_items = nullptr;   // the view's ExecVarItem rows; rewritten on OK only

 protected:
  afx_msg void OnAddRow();
  afx_msg void OnDeleteRows();
  afx_msg void OnLoadPage();
  afx_msg void OnSavePage();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  QzGridWnd* CurrentGrid();
  void FillParameterGrid();
  void InitGrid(QzGridWnd& grid);

  const SERVER_INFO* m_group;
  CXTTabCtrl m_tabs;
  QzGridWnd m_params;
  std::vector<std::unique_ptr<QzGridWnd>> m_grids;
};

// The result window's document: no data of its own.
class CResultDoc : public CDocument {
  DECLARE_DYNCREATE(CResultDoc)
 public:
  BOOL IsModified() override { return FALSE; }
};

// The answer of the last execution: one read-only grid page per answer
// dataset, the answer's variables, and the request's server logs.
class CResultView : public CFormView {
  DECLARE_DYNCREATE(CResultView)
 public:
  CResultView();
  ~CResultView() override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // 1 when the call succeeded and its answer is shown, 0 otherwise.
  int ExecuteService(const wchar_t* serverName, const wchar_t* serviceName, int remote, const Qz_DatasetList& dss,
                     const Qz_VariableList& vars);
  void ClearResultPages();
  // The page shown, -1 for none (tests read it through the tab control).
  int SelectedPage() const;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnExecuteService();
  afx_msg void OnUpdateExecuteService(CCmdUI* ui) { ui->Enable(!m_service.IsEmpty()); }
  DECLARE_MESSAGE_MAP()

  int AddDatasetPage(const Qz_Dataset& ds);

  CXTTabCtrl m_tabs;
  std::vector<std::unique_ptr<QzGridWnd>> m_grids;
  CRect m_client;
  Qz_WString m_server, m_service;
  int m_remote = 0;
  Qz_VariableList m_vars;
  Qz_DatasetList m_dss;
};

class CResultFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CResultFrame)
 protected:
  afx_msg void OnCloseCommand() { PostMessage(WM_CLOSE); }
  DECLARE_MESSAGE_MAP()
};

// Registers the result window's template (resource 129, second template).
CDocTemplate* RegisterResultTemplate(CWinApp* app);
// The open result view, or a new result window's; null when none can be had.
CResultView* GetOrOpenResultView();

// Several services of the open group compiled in turn.
class CBatchCompileDlg : public CXTResizeDialog {
 public:
  explicit CBatchCompileDlg(CWnd* parent);
  BOOL OnInitDialog() override;

  std::vector<ServiceModel*> m_services;  // not owned
  SERVER_INFO* m_server = nullptr;        // not owned

 protected:
  afx_msg void OnCompile();
  afx_msg void OnSelectAll();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CSortListCtrl m_list;
};

// The server logs of a recorded request.
class CLogViewer : public CXTResizeDialog {
 public:
  CLogViewer(CWnd* parent, SERVER_INFO* server);
  ~CLogViewer() override;
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnViewLog();
  afx_msg void OnServerChange() { FillRequestList(); }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void FillRequestList();
  void ClearLogs();

  SERVER_INFO* m_server;
  CXTTabCtrl m_tabs;
  std::vector<std::unique_ptr<QzGridWnd>> m_grids;
};

// Compressed copies of services of the open local group.
class CDlgBatchSaveSvc : public CXTResizeDialog {
 public:
  explicit CDlgBatchSaveSvc(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::vector<ServiceModel*> m_services;  // not owned
  SERVER_INFO* m_server = nullptr;        // not owned

 protected:
  afx_msg void OnBrowse();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CSortListCtrl m_list;
};
