// "Edit Variable" for one run: the variables entered here are written into
// a temporary copy of the Start XML (global variables with type and
// comment) or of a form file (the form's variables), which the simulator
// then runs. The grid starts empty on every opening.
#pragma once
#include <mfclayer.h>
#include <qz/QzGridWnd.h>
#include <qz/QzXml.h>
#include <tk/controls.h>
#include <tk/resize.h>

#include <vector>

#include "NxdAppConfigRes.h"

// One row of the grid; type and comment belong to Start XML copies.
struct ExecuteVarRow {
  CString id, type, value, comment;
};

class CDlgExecuteVar : public CXTResizeDialog {
 public:
  enum { IDD = IDD_EXECUTE_VAR };
  explicit CDlgExecuteVar(CWnd* parent = nullptr);

  // The first of "ExeVar0", "ExeVar1", ... that no id equals, letter case aside.
  static CString DefaultName(const std::vector<CString>& ids);
  // Writes the rows with an id into the document: a Start XML copy's
  // "ConnectGroup" gets its "Variables" emptied and one "Var" per row (Id,
  // Value, Type, Comment); a form copy's "Window" keeps its variables and
  // gets one "Var" per row (Id, Value). A missing "Variables" is appended.
  // 0 when the document has no such element (nothing changes).
  static int WriteVariables(Qz_XmlDOM& dom, int project, const std::vector<ExecuteVarRow>& rows);
  // The document as text (the library's indented form) written to path in
  // code page cp; 1 written.
  static int SaveDocument(const Qz_XmlDOM& dom, LPCWSTR path, UINT cp);

  // Set by the caller before DoModal.
  Qz_XmlDOM* m_pDom = nullptr;  // the copy's parsed document, the caller's
  int m_bProject = 0;           // 1: a Start XML copy, 0: a form copy
  CString m_strFilePath;        // the copy that receives the document
  UINT m_nCodePage = 0;
  HICON m_hWindowIcon = nullptr;  // the variables image, the caller's

  QzGridWnd m_grid;
  CXTButton m_add, m_delete, m_ok, m_cancel;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnAddVariable();
  afx_msg void OnDeleteVariables();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateGrid();
  int ColumnCount() const { return m_bProject ? 4 : 2; }
  const grid_header_info_* Columns() const;
  std::vector<CString> RowIds() const;
  std::vector<ExecuteVarRow> ReadRows() const;
};
