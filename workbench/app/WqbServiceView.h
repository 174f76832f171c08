// The service window: an MDI child of the main frame showing one business
// service, with its tabs "Dataset" (one page per dataset: constant columns
// and columns in two grids) and "Source" (the script editor with call tips).
#pragma once
#include <mossglen/SciTE.h>
#include <qz/QzGridWnd.h>
#include <tk/toolkit.h>

#include <memory>
#include <vector>

#include "ServiceModel.h"
#include "WqbQueryPane.h"
#include "WqbTabLogic.h"

struct SERVER_INFO;
class CChildView;

// The document of a service window: nothing of its own; the service's
// modified state is its model's.
class CChildDoc : public CDocument {
  DECLARE_DYNCREATE(CChildDoc)
 public:
  BOOL IsModified() override { return FALSE; }
};

// One dataset's constant columns (upper grid) and columns (lower grid).
class CDatasetPage : public CWnd {
 public:
  CDatasetPage(CChildView* view, ServiceDataset* ds) : m_view(view), m_ds(ds) {}
  BOOL CreatePage(CWnd* parent, UINT id);
  ServiceDataset* Dataset() const { return m_ds; }
  void LoadPage();
  void SavePage();
  // Row commands of the menus: grid 0 the constants, 1 the columns.
  void AddRow(int grid, BOOL insert);
  void DeleteRows(int grid);
  void PasteRows(int grid);
  // The grid with the keyboard focus: 0, 1, or -1 for none.
  int FocusedGrid() const;
  QzGridWnd& Grid(int grid) { return grid ? m_columns : m_constants; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  DECLARE_MESSAGE_MAP()

  // The grid holding the window: 0, 1, or -1 for neither.
  int GridOf(HWND wnd) const;
  void Layout();
  void SetColumnRow(int row, const ColumnRow& c);
  std::vector<Qz_WString> OtherNames(int grid, int row) const;
  CChildView* m_view;
  ServiceDataset* m_ds;
  QzGridWnd m_constants;
  QzGridWnd m_columns;
};

// The dataset tab: one page per dataset, tabs at the bottom.
class CDatasetTab : public CXTTabCtrl {
 public:
  ~CDatasetTab() override;
  void AddPage(CChildView* view, ServiceDataset* ds);
  void SavePages();
  CDatasetPage* CurrentPage() const;
  int PageCount() const { return (int)m_pages.size(); }
  CDatasetPage* Page(int i) const { return m_pages[i].get(); }
  void RemoveAllPages();
  // The page of the dataset goes (its tab too); the tab at its place, or
  // the last one, is selected.
  void RemovePage(const ServiceDataset* ds);
  // The page's tab follows its dataset's name.
  void RenamePage(const ServiceDataset* ds);
  // Selects the page of the dataset of that id (exact): 1, or 0 when none.
  int SelectPage(const wchar_t* id);

 protected:
  std::vector<std::unique_ptr<CDatasetPage>> m_pages;
};

// The tabs of a service window: "Dataset", "Source" and, for a SAP BW
// service, "Query".
class CMainTab : public CXTTabCtrl {
 public:
  BOOL CreateTabs(CChildView* view, const SERVER_INFO* entry);
  CSciTE& Editor() { return m_editor; }
  CDatasetTab& Datasets() { return m_datasets; }
  // The query pane of a SAP BW service, or null.
  CDlgGenQuery* QueryPane() { return m_query && m_query->m_hWnd ? m_query.get() : nullptr; }
  void SetTracking(BOOL on) { m_tracking = on; }
  void ApplyEditorStyles();

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

  void OnCharAdded(int ch);
  void OnUpdateUI();
  // The name before the character just typed and the word before that.
  void GetWordsAtCaret(CString& qualifier, CString& name);

  CChildView* m_view = nullptr;
  BOOL m_tracking = FALSE;
  BOOL m_basic = FALSE;
  CSciTE m_editor;
  CDatasetTab m_datasets;
  std::unique_ptr<CDlgGenQuery> m_query;
};

class CChildView : public CView {
  DECLARE_DYNCREATE(CChildView)
 public:
  // The service and its group entry, set before the initial update.
  void Attach(ServiceModel* model, SERVER_INFO* entry) {
    m_model = model;
    m_entry = entry;
  }
  ServiceModel* Model() const { return m_model; }
  SERVER_INFO* Entry() const { return m_entry; }
  CMainTab& Tabs() { return m_tabs; }
  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  BOOL DestroyWindow() override;

  // 0, or -1 when the service was not stored (it stays modified).
  int SaveService();
  void SetModified(int flag);
  void UpdateTitle();
  // An SQL member's text in the SQL statement editor; OK marks it modified.
  void EditSqlVariable(ServiceVariable* variable);
  // The Query tab, when the service has one.
  void ShowQueryPage();
  // A "Func" member's value asked for as a function name; OK marks it modified.
  void EditFunctionName(ServiceVariable* variable);
  // The function's old head in the source becomes its new one.
  void ReplaceHead(const ServiceFunction& edited, const ServiceFunction& before);
  // The dataset tab with the page of that dataset.
  void ShowDatasetPage(const wchar_t* id);
  // The model was dropped (a new service closed unsaved).
  void ForgetModel() { m_model = nullptr; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnDestroy();
  afx_msg void OnSave();
  afx_msg void OnUpdateSave(CCmdUI* ui);
  afx_msg void OnSaveAs();
  afx_msg void OnRescan();
  afx_msg void OnSaveAsCompress();
  afx_msg void OnEditInclude();
  afx_msg void OnUpdateEditInclude(CCmdUI* ui);
  afx_msg void OnColumnGenerator();
  afx_msg void OnUpdateColumnGenerator(CCmdUI* ui) { ui->Enable(m_model && m_loaded); }
  afx_msg void OnDatasetCommand(UINT id);
  afx_msg void OnUpdateDatasetCommand(CCmdUI* ui);
  afx_msg void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
  afx_msg LRESULT OnGotoFunction(WPARAM function, LPARAM);
  afx_msg LRESULT OnInsertSkeleton(WPARAM function, LPARAM);
  // The query pane's commands (Paste from Clipboard, Delete Row, Clear All).
  afx_msg void OnQueryCommand(UINT id);
  afx_msg void OnUpdateQueryCommand(CCmdUI* ui);
  // Compile and Execute (WqbExecDlgs.cpp).
  afx_msg void OnCompile();
  afx_msg void OnUpdateCompile(CCmdUI* ui);
  afx_msg void OnExecute();
  DECLARE_MESSAGE_MAP()

  void ShowServiceModel();
  // A modified service is saved first when the user says so: 1 to go on, 0
  // when the user said No or the save failed.
  int SaveBeforeServerWork(int message);
  void CompileOnServer();

  ServiceModel* m_model = nullptr;
  SERVER_INFO* m_entry = nullptr;
  CMainTab m_tabs;
  BOOL m_loaded = FALSE;
  // The execute dialog's parameter rows (ExecVarItem*, owned) and input
  // datasets, kept across executions of the service.
  Qz_PtrList m_execVars;
  Qz_DatasetList m_execInputs;
};

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildView* View() const;
  // 1 to keep the window open, 0 to let it close (asks about unsaved changes).
  int AskSaveBeforeClose();
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The status bar (id 113, below the framework's bar range) at the bottom.
  void RecalcLayout(BOOL notify = TRUE) override;
  CStatusBar& StatusBar() { return m_status; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnCloseCommand() { PostMessage(WM_CLOSE); }
  DECLARE_MESSAGE_MAP()

  CStatusBar m_status;
};

// Registers the service window's document template (resource 129).
CDocTemplate* RegisterServiceTemplate(CWinApp* app);
// Opens a window for the service of the group: its frame, or null when the
// window could not be made or the service not loaded.
CChildFrame* OpenServiceWindow(ServiceModel* model, SERVER_INFO* entry);
// The window showing the service, or null.
CChildFrame* FindServiceWindow(const ServiceModel* model);
