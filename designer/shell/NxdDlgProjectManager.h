// The Project Manager: the projects the designer knows, as a working copy
// of its project list. Deleting a project takes it off the list at once
// (its files stay); Add Exist and New Project add to the working copy, which
// OK merges into the list. The list work is NxdProjectManagerModel's.
#pragma once
#include <mfclayer.h>

#include "NxdProjectManager.h"

class CDlgProjectManager : public CDialog {
 public:
  CDlgProjectManager(QzProjectList& app, LPCWSTR listPath, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The first selected row, or -1.
  int GetSelectedIndex() const;

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, 1024); }
  void FillProjectList();
  int AddProjectItem(const ProjectRecord& record);
  void SelectRow(int row);
  void OnDeleteProject();
  void OnAddExist();
  void OnNewProject();
  void Tell(LPCWSTR text, UINT type);

  NxdProjectManagerModel m_model;
};
