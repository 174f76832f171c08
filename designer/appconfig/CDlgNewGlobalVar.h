// "Edit Variable": the project's global and shared variables (the Start
// XML's "Variables") in a grid of ID, Type, Value and Comment; or, in list
// mode, a plain list of names and values that the caller hands in and
// takes back (ID and Value only, the Start XML untouched).
#pragma once
#include <mfclayer.h>
#include <qz/QzGridWnd.h>
#include <qz/QzVariant.h>
#include <tk/controls.h>
#include <tk/resize.h>

#include <vector>

#include "NxdAppConfigRes.h"
#include "NxdGlobalVarEdit.h"

class ProjectRecord;

class CDlgNewGlobalVar : public CXTResizeDialog {
 public:
  enum { IDD = IDD_NEW_GLOBAL_VAR };
  CDlgNewGlobalVar(CWnd* parent, ProjectRecord* project);
  ~CDlgNewGlobalVar() override;

  // Set by the caller before DoModal.
  int m_bListMode = 0;             // 1: edit m_varList, not the Start XML
  CString m_strSelectId;           // the variable to focus (exact case)
  Qz_VariableList m_varList;       // list mode: in and out
  HICON m_hWindowIcon = nullptr;   // the caller's icons
  HICON m_hAddIcon = nullptr, m_hDeleteIcon = nullptr;

  QzGridWnd m_grid;
  CXTButton m_add, m_delete, m_ok, m_cancel;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnAddVariable();
  afx_msg void OnDeleteVariables();
  afx_msg void OnDestroy();
  afx_msg void OnBeginEditId(NMHDR* header, LRESULT* result);
  afx_msg void OnEndEditId(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL FillGrid();
  void AddRow(const NxdGlobalVarRow& row);
  int ColumnCount() const { return m_bListMode ? 2 : 4; }
  const grid_header_info_* Columns() const;
  int ValueColumn() const { return m_bListMode ? 1 : 2; }
  std::vector<CString> RowIds() const;
  std::vector<NxdGlobalVarRow> ReadRows() const;
  void EditIdOf(int row);
  void SaveToList();
  BOOL SaveToStartXml();
  void ReleaseHold();

  ProjectRecord* m_pProject;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bHeld = FALSE;
  CString m_strEditId;
};
