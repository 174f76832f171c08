// The main frame's Launch Project and Quick View (Variable) commands and the save-before-run step.
#pragma once
#include <mfclayer.h>

class CMainFrame;
class CMDIChildWnd;
class ProjectRecord;

class NxdFrameLaunch : public CCmdTarget {
 public:
  explicit NxdFrameLaunch(CMainFrame* frame) : m_pFrame(frame) {}
  // Offers to save the open documents with unsaved changes ("Save File
  // List"); 1 to go on, 0 when the user cancelled. Nothing unsaved: 1 at
  // once.
  int SaveBeforeRun();
  // Deletes the recorded temporary copies of the runs with variables and
  // empties their record.
  void DeleteExecuteVarFiles();

 protected:
  afx_msg void OnLaunchProject();
  afx_msg void OnLaunchProjectVariable();
  afx_msg void OnQuickViewVariable();
  afx_msg void OnUpdateProjectOpen(CCmdUI* ui);
  afx_msg void OnUpdateFormViewCommand(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  ProjectRecord* CurrentProject() const;
  // Starts the simulator on the project with startXml; 0 when it did not start (reported).
  int Launch(ProjectRecord* project, const CString& startXml);
  // The texts of a document's row in "Save File List": its tree item's
  // parent and own text in the Applications tree, else its group and file name.
  void RowTexts(HANDLE treeItem, const CString& group, const CString& name, CString& parentText, CString& itemText);

  CMainFrame* m_pFrame;
};
