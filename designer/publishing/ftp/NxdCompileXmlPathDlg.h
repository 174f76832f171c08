// The compiled-XML target dialog "Compile xml path": before Save the
// Project as Compiled XML the user reviews, per application group and for
// the Global domain information and resource, where each part goes ("Target
// (Path)") and the address the compiled Start XML records for it ("Set
// Start Xml Path as..."), and adds further XML files to compile.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "NxdCellEdit.h"
#include "NxdCompiledProject.h"

class CDlgCompileXmlPath : public CXTResizeDialog {
 public:
  enum { IDD = 32017 };
  enum Column { kColumnItem, kColumnTarget, kColumnAddress };
  enum : WORD { kIdGrid = 1271, kIdAddXml = 1105, kIdEdit = 1400 };

  // targets: the caller's target table; defaultFolder: the folder the user
  // chose for the whole save, where additional files go.
  CDlgCompileXmlPath(const NxdCompileProject& project, const NxdCorrectedUrls& targets, LPCWSTR defaultFolder,
                     CWnd* parent = nullptr);
  ~CDlgCompileXmlPath() override;

  INT_PTR DoModal() override;
  BOOL CreateModeless(CWnd* parent);

  // After OK: the three lists.
  const NxdCorrectedUrls& Targets() const { return m_targets; }
  const NxdCorrectedUrls& Addresses() const { return m_addresses; }
  const NxdCorrectedUrls& AdditionalFiles() const { return m_additional; }

  int RowCount() const;
  CString CellText(int row, int column) const;

 protected:
  // The file of button 1105 (the open-file dialog); FALSE when none was chosen.
  virtual BOOL ChooseXmlFile(CString& path);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  afx_msg void OnAddXmlFile();
  afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnEditKillFocus();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void AddRow(const NxdCompileTargetRow& row);
  BOOL CanEdit(int row, int column) const;
  void BeginEdit(int row, int column);
  void EndEdit(BOOL keep);
  std::vector<WORD> BuildTemplate() const;

  const NxdCompileProject& m_project;
  NxdCorrectedUrls m_targets, m_addresses, m_additional;
  CString m_defaultFolder;
  std::vector<NxdCompileTargetRow> m_rows;
  std::vector<WORD> m_template;
  CListCtrl m_grid;
  NxdCellEdit m_cell;
};
