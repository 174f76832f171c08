// "Execute Business Service": before the explorer calls a business
// service, the service's input variables and input datasets (read from its
// layout) are shown on the Variables and Dataset tabs, edited, loaded from
// and saved to files, and handed back as the request.
#pragma once

#include <mfclayer.h>
#include <qz/QzGridWnd.h>

#include <functional>
#include <memory>
#include <vector>

#include <qz/QzDataset.h>

enum NxdSvcParamControl : UINT {
  kSvcParamTabs = 1263,
  kSvcParamLoad = 1247,
  kSvcParamSave = 1252,
  kSvcParamExecute = 1306,
  kSvcParamVarAdd = 1304,
  kSvcParamVarDelete = 1305,
  kSvcParamVarGrid = 1303,
  kSvcParamDatasets = 1276,
  kSvcParamConstGrid = 1138,
  kSvcParamRowGrid = 1116,
  kSvcParamRowAdd = 1126,
  kSvcParamRowInsert = 1141,
  kSvcParamRowDelete = 1128,
};

class CDlgSvcParam : public CDialog {
 public:
  explicit CDlgSvcParam(CWnd* parent = nullptr);
  ~CDlgSvcParam() override;
  // The service's layout document, read when the dialog opens.
  void SetLayout(const wchar_t* layout, UINT cp) {
    m_strLayout = layout ? layout : L"";
    m_nCodePage = cp;
  }
  INT_PTR DoModal() override;
  // The request after Execute.
  Qz_VariableList& GetVariables() { return m_vars; }
  Qz_DatasetList& GetDatasets() { return m_datasets; }
  // The file dialogs' answer (save or open, on tab 0 or 1); a test stands in.
  void SetFileChooser(std::function<CString(BOOL save, int tab)> choose) { m_choose = std::move(choose); }
  void SetStartFolder(const wchar_t* folder) { m_strFolder = folder ? folder : L""; }
  int GetTab() const;
  void SetTab(int tab);
  QzGridWnd& GetVariableGrid() { return m_varGrid; }
  QzGridWnd& GetRowGrid() { return m_rowGrid; }
  QzGridWnd& GetConstGrid() { return m_constGrid; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void CreateControls();
  void ShowTab(int tab);
  void FillVariables();
  void StoreVariables();
  void FillDatasetPage();
  void ShowDataset(Qz_Dataset* dataset);
  void StoreDataset();
  void Load();
  void TellNotRead();
  void Save();
  void AddRow(QzGridWnd& grid, int insertAt);
  void DeleteFocusedRow(QzGridWnd& grid);
  CString ChooseFile(BOOL save);

  Qz_WString m_strLayout, m_strFolder;
  UINT m_nCodePage = 0;
  Qz_VariableList m_vars;
  Qz_DatasetList m_datasets;
  Qz_Dataset* m_pCurrent = nullptr;
  CWnd m_tabs;
  CComboBox m_combo;
  QzGridWnd m_varGrid, m_constGrid, m_rowGrid;
  std::vector<std::unique_ptr<CWnd>> m_buttons;
  std::vector<WORD> m_template;
  std::function<CString(BOOL, int)> m_choose;
};
