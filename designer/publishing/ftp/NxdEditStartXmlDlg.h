// The Start XML URL editor: before a project-wide upload the user checks
// and corrects, per application group and for the Global domain information
// and resource, the folder that the uploaded Start XML copy names. OK keeps
// the corrections in the upload list "Nxd_Deploy_Upload.xml" of the program
// folder and writes the corrected copy to a temporary file for the upload.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <vector>

#include "NxdCellEdit.h"
#include "NxdStartXmlEditor.h"

class CDlgEditStartXml : public CDialog {
 public:
  enum { IDD = 32016 };
  enum Column { kColumnName, kColumnOriginal, kColumnCorrected, kColumnTagId };
  enum : WORD { kIdTree = 1300, kIdEdit = 1400 };

  CDlgEditStartXml(LPCWSTR programFolder, LPCWSTR startXmlPath, CWnd* parent = nullptr);
  ~CDlgEditStartXml() override;

  // Before the run: the copy an upload would send, and the project's name.
  void SetCopy(const Qz_XmlDOM& copy) { m_copy = copy; }
  void SetProjectName(LPCWSTR name) { m_project = name; }

  INT_PTR DoModal() override;
  // Modeless, for a caller that drives the dialog itself.
  BOOL CreateModeless(CWnd* parent);

  // After OK: the corrected copy's temporary file (the caller deletes it)
  // and the corrections by key ("Main/Baseurl", "Global/Domain Url", ...).
  const CString& CopyPath() const { return m_copyPath; }
  const NxdCorrectedUrls& CorrectedUrls() const { return m_rows.CorrectedUrls(); }
  const CString& UploadListPath() const { return m_listPath; }

  // The rows as the user sees them.
  int RowCount() const;
  CString CellText(int row, int column) const;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnEditKillFocus();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FillTree();
  // Writes the upload list and the copy; FALSE (the user told which) when either failed.
  BOOL SaveCorrections();
  void BeginEdit(int row);
  void EndEdit(BOOL keep);
  std::vector<WORD> BuildTemplate() const;

  CString m_programFolder, m_startXmlPath, m_project, m_listPath, m_copyPath;
  Qz_XmlDOM m_copy;
  NxdDeployUploadList m_list;
  NxdStartXmlCorrections m_rows;
  std::vector<WORD> m_template;
  CListCtrl m_tree;
  NxdCellEdit m_cell;
};
