// "EXTAPIS": the external API modules the application declares, a grid
// of Name and Version on a copy of the Start XML's section; OK puts the
// copy in place and saves the Start XML.
#pragma once
#include <mfclayer.h>
#include <qz/QzGridWnd.h>
#include <tk/resize.h>

#include <vector>

#include "NxdAppConfigRes.h"
#include "NxdExtapiEdit.h"

class ProjectRecord;

class CDlgEditExtapis : public CXTResizeDialog {
 public:
  enum { IDD = IDD_EDIT_EXTAPIS };
  CDlgEditExtapis(CWnd* parent, ProjectRecord* project);
  ~CDlgEditExtapis() override;

  HICON m_hWindowIcon = nullptr;  // the caller's icons
  HICON m_hAddIcon = nullptr, m_hDeleteIcon = nullptr;
  QzGridWnd m_grid;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnDestroy();
  afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnEditAgain(WPARAM row, LPARAM);
  void EditAgain(int row);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL FillGrid();
  int AddRow(LPCWSTR name, LPCWSTR version, Qz_DOMElement* entry);
  BOOL NameExists(LPCWSTR name, int except) const;
  std::vector<CString> Names() const;
  void ApplyRows();
  void ReleaseHold();

  ProjectRecord* m_pProject;
  NxdExtapiEdit m_edit;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bHeld = FALSE;
  BOOL m_bEditAgain = FALSE;  // a cell's editing posted to start again
};
