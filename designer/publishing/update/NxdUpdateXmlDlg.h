// "Make Update Config Xml" (147): the update configuration's file, version
// (with "System::") and its rows of component lists (Basic, Device, Source,
// Version) edited in place; a row's button opens its component update list
// (CDlgUpdateCompo, basic or extended as the row's Basic box says); "..."
// opens an existing file (asking before the rows there are go), OK writes
// the file in the project's code page. A file that cannot be written is
// said and the dialog stays open.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "../ftp/NxdCellEdit.h"
#include "NxdUpdateConfig.h"

class CDlgUpdateCompo;
class INxdComponentFolder;

class CDlgUpdateXml : public CXTResizeDialog {
 public:
  enum { IDD = 147 };
  enum Column { kColumnBasic, kColumnDevice, kColumnSource, kColumnButton, kColumnVersion };
  enum : WORD {
    kIdPath = 1041, kIdPathButton = 1042, kIdVersion = 1043, kIdConfig = 1044, kIdSystem = 1045, kIdGrid = 1271,
    kIdAdd = 1105, kIdRemove = 1107, kIdEdit = 1400
  };

  CDlgUpdateXml(UINT codePage, CWnd* parent = nullptr);
  ~CDlgUpdateXml() override;

  INT_PTR DoModal() override;
  BOOL CreateModeless(CWnd* parent);

  // Appends a row (Device "Win32"); its index.
  int AddRow(const NxdUpdateConfigRow& row = NxdUpdateConfigRow());
  int RowCount() const { return m_grid.GetItemCount(); }
  CString CellText(int row, int column) const { return m_grid.GetItemText(row, column); }
  void SetCellText(int row, int column, LPCWSTR text) { m_grid.SetItemText(row, column, text); }
  // The configuration as the dialog holds it.
  NxdUpdateConfig Config() const;
  // The designer's component folder and registry, for basic lists.
  void SetComponentFolder(INxdComponentFolder* folder) { m_folder = folder; }
  // The row's button: its component update list in the mode of its Basic
  // box, against the Save Path; a list saved under another path may give
  // the row its new Source.
  void EditComponentList(int row);

 protected:
  // The file dialog of "..." and of OK without a path; FALSE when cancelled.
  virtual BOOL ChoosePath(LPCWSTR title, LPCWSTR filter, CString& path);
  virtual BOOL AskYesNo(LPCWSTR question);
  virtual void Tell(LPCWSTR text);
  // Runs the component update list dialog; its answer.
  virtual INT_PTR RunComponentList(CDlgUpdateCompo& dialog);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  afx_msg void OnChooseFile();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnEditKillFocus();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<WORD> BuildTemplate() const;
  void Load(const NxdUpdateConfig& config);

  UINT m_codePage;
  INxdComponentFolder* m_folder = nullptr;
  std::vector<WORD> m_template;
  CListCtrl m_grid;
  NxdCellEdit m_cell;
};
