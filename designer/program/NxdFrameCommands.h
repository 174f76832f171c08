// The main frame's part in the Design commands and the project commands:
// it takes them from the frame's command route, answers what their rules
// ask of the frame, and holds the project-level dialogs (those of other
// parts of the designer answer IDCANCEL until their parts install them).
#pragma once
#include <mfclayer.h>

#include "NxdDesignCommands.h"
#include "NxdProjectCommands.h"

class CMainFrame;

// The dialogs as far as they are built here: "Add to Template" (32005),
// "Custom Form Templates" (32010) and "Component Template" (32011).
class NxdProjectDialogs : public INxdProjectDialogs {
 public:
  explicit NxdProjectDialogs(CWnd* owner) : m_owner(owner) {}
  int AddTemplate(CString& name, CString& description) override;
  // The dialogs of parts not built yet tell the user so and answer IDCANCEL.
  // "Make Shortcut / .mpl / .Reg" for the current project, its Key choices
  // the projects of the project list.
  int MakeShortcut(ProjectRecord* project) override;
  // "Component Template" on the project's templates and the frame's registry.
  int EditComponentTemplates(ProjectRecord* project) override;
  int CustomFormTemplates() override;
  // "Ftp Upload" of the whole project (the frame's bar host collects the files).
  int FtpUpload(BOOL wholeProject, LPCWSTR text) override;
  // "Insert Web Reference": registers into the designer's web-service list
  // and the explorer's Web Service tree.
  int InsertWebReference() override;

 private:
  int NotAvailable(LPCWSTR command);
  CWnd* m_owner;
};

// "Add to Template": the template's name and description.
class CDlgAddTemplate : public CDialog {
 public:
  explicit CDlgAddTemplate(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  CString m_strName, m_strDesc;
};

class NxdFrameCommands : public CCmdTarget,
                         public INxdDesignHost,
                         public INxdProjectCommandHost,
                         public INxdTemplateListUi {
 public:
  explicit NxdFrameCommands(CMainFrame* frame);

  NxdDesignCommands& Design() { return m_design; }
  NxdProjectCommands& Projects() { return m_projects; }
  // The later parts install their dialogs here (null: the built-in answers).
  void SetProjectDialogs(INxdProjectDialogs* dialogs);

  // INxdDesignHost
  BOOL IsClosing() override;
  BOOL IsDesignActive() override;
  int GetDebugState() override;
  INxdDocFrame* GetActiveChild() override;
  ProjectRecord* GetCurrentProject() override;
  // INxdProjectCommandHost
  int CloseProject() override;
  int OpenProjectByName(LPCWSTR name) override;
  void ReloadComponentTemplates(ProjectRecord* project) override;
  // INxdTemplateListUi
  int Ask(LPCWSTR text, UINT type) override;
  void Tell(LPCWSTR text, UINT type) override;
  void PrintMessage(LPCWSTR text) override;

 protected:
  afx_msg void OnDesignCommand(UINT id);
  afx_msg void OnUpdateDesignCommand(CCmdUI* ui);
  afx_msg void OnReload();
  afx_msg void OnAddToTemplateList();
  afx_msg void OnUpdateAddToTemplateList(CCmdUI* ui);
  afx_msg void OnMakeShortcut();
  afx_msg void OnEditComponentTemplates();
  afx_msg void OnCustomFormTemplates();
  afx_msg void OnProjectAllUpload();
  afx_msg void OnUpdateProjectAllUpload(CCmdUI* ui);
  afx_msg void OnInsertWebReference();
  // Make Update Html (32786): the update page dialog; it needs no project.
  afx_msg void OnMakeUpdateHtml();
  // Make Update Config Xml (32726): the update configuration dialog, in the
  // current project's code page; enabled while a project is current.
  afx_msg void OnMakeUpdateConfig();
  afx_msg void OnUpdateProjectOpen(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CMainFrame* m_frame;
  NxdProjectDialogs m_builtInDialogs;
  NxdDesignCommands m_design;
  NxdProjectCommands m_projects;
  NxdDeployProfileCheck m_deployProfiles;
};
