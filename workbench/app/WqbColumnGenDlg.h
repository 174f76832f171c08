// The dataset column generator "Dataset Column Generator": the columns of an
// SQL member of the service, asked of its server, picked into a dataset.
#pragma once
#include <tk/toolkit.h>

#include "WqbColumnGen.h"

class CColumnGenDlg : public CXTResizeDialog {
 public:
  explicit CColumnGenDlg(CWnd* parent = nullptr);
  // The service (its pages written back) and the dataset shown.
  void SetModel(ServiceModel* model, SERVER_INFO* entry, const wchar_t* current);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The dataset chosen, after OK.
  CString m_target;

 protected:
  afx_msg void OnGetColumns();
  afx_msg void OnAddSelected();
  afx_msg void OnAddAll();
  afx_msg void OnRemoveSelected();
  afx_msg void OnRemoveAll();
  afx_msg void OnOfferedChange();
  afx_msg void OnPickedChange();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<int> SelectedItems(UINT list);
  void FillPicked();
  void ShowInfo(const Qz_WString& name, const Qz_WString& type, const Qz_WString& size);
  ColumnGenerator m_gen;
  ServiceModel* m_model = nullptr;
  SERVER_INFO* m_entry = nullptr;
  CString m_current;
  CXTFlatComboBox m_sql, m_datasets;
  CXTFlatEdit m_name, m_type, m_size;
  CXTButton m_buttons[7];
};
