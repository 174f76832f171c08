// "Make Shortcut / .mpl / .Reg" (32019), the Make Shortcut dialog: the
// options of the launch-option table in a property grid, the target folder,
// which launch files to write and the program the shortcut starts. OK checks
// the fields in order, then writes the shortcut, the .mpl2 file and the
// registry script; a file that cannot be written is said and the dialog
// stays open.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <memory>
#include <vector>

#include "NxdLaunchFiles.h"

class ProjectRecord;
class CPropertyGrid;
class CXTPPropertyGridItem;

class CDlgProjectMakeShort : public CXTResizeDialog {
 public:
  enum { IDD = 32019 };
  enum : WORD {
    kIdPath = 1010, kIdBrowse = 1122, kIdGrid = 1264, kIdShortcut = 1119, kIdReg = 1127, kIdMpl = 1125,
    kIdUpdater = 1390, kIdRuntime = 1389
  };

  // project: the current project; projects: the project list's records
  // (the Key row's choices).
  CDlgProjectMakeShort(ProjectRecord* project, const std::vector<ProjectRecord*>& projects, CWnd* parent = nullptr);
  ~CDlgProjectMakeShort() override;

  INT_PTR DoModal() override;
  BOOL CreateModeless(CWnd* parent);

  CXTPPropertyGridItem* Item(int row) const { return m_items[row]; }
  CPropertyGrid* Grid() const { return m_grid.get(); }
  // The values as the dialog holds them (grid texts read on each call).
  const NxdMakeShortcutLaunch& Launch();
  // The files OK wrote, in order.
  const std::vector<CString>& Written() const { return m_written; }

 protected:
  // The folder browser; FALSE when cancelled.
  virtual BOOL ChooseFolder(CString& folder);
  // An information message.
  virtual void Tell(LPCWSTR text);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  afx_msg void OnBrowse();
  afx_msg void OnShortcutClicked();
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<WORD> BuildTemplate() const;
  BOOL CreateGrid();
  void AddOptionItem(CXTPPropertyGridItem* category, int row);
  void OnKeyChanged();
  void OnDeviceChanged();
  void Focus(int field);
  BOOL WriteFiles(const NxdMakeShortcutChoice& choice);
  BOOL Checked(UINT id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

  ProjectRecord* m_project;
  std::vector<ProjectRecord*> m_projects;
  std::vector<WORD> m_template;
  std::unique_ptr<CPropertyGrid> m_grid;
  CXTPPropertyGridItem* m_items[kLaunchOptionCount] = {};
  NxdMakeShortcutLaunch m_launch;
  CString m_path;
  std::vector<CString> m_written;
};
