// The main frame's project commands: Reload, Add To Template List, Make
// Shortcut, Edit Component Template, Custom Form Templates, Project All
// Upload and Insert Web Reference. The dialogs they open belong to other
// parts of the designer and come in through INxdProjectDialogs; this part
// decides when they open and what becomes of their answers.
#pragma once
#include <mfclayer.h>

#include "NxdDocTargets.h"
#include "NxdFormTemplateList.h"
#include "NxdShellUtil.h"

class ProjectRecord;

// What the commands ask of the running designer.
class INxdProjectCommandHost {
 public:
  virtual ~INxdProjectCommandHost() = default;
  virtual ProjectRecord* GetCurrentProject() = 0;
  // The project explorer closes the current project (it may stop the
  // debugger, save and check files in): 1 closed or none open, 0 refused.
  virtual int CloseProject() = 0;
  // Opens the project of the project list that has the name (without
  // regard to case); the explorer's answer, 0 when the name is not listed.
  virtual int OpenProjectByName(LPCWSTR name) = 0;
  // The Component Toolbox's groups removed, the component templates read
  // again for the project, the toolbox rebuilt.
  virtual void ReloadComponentTemplates(ProjectRecord* project) = 0;
};

// The dialogs: each answers the dialog's result (IDOK, IDCANCEL).
class INxdProjectDialogs {
 public:
  virtual ~INxdProjectDialogs() = default;
  // "Add to Template" (32005): the name and the description, given and
  // returned.
  virtual int AddTemplate(CString& name, CString& description) = 0;
  virtual int MakeShortcut(ProjectRecord* project) = 0;
  // The component template editor; IDOK when the templates changed.
  virtual int EditComponentTemplates(ProjectRecord* project) = 0;
  virtual int CustomFormTemplates() = 0;
  // The FTP upload dialog; whole project with the text "Project".
  virtual int FtpUpload(BOOL wholeProject, LPCWSTR text) = 0;
  virtual int InsertWebReference() = 0;
};

class NxdProjectCommands {
 public:
  NxdProjectCommands(INxdProjectCommandHost& host, INxdProjectDialogs* dialogs) : m_host(host), m_dialogs(dialogs) {}
  void SetDialogs(INxdProjectDialogs* dialogs) { m_dialogs = dialogs; }

  // Reloads the current project from its Start XML (none open: 1): it is
  // closed (a refusal answers 0), its Start XML read again with the file's
  // time recorded, and it is opened again by name; a Start XML that cannot
  // be read is reported and leaves the project open as it was (1). With a
  // record (the explorer asks while it opens that record) the Start XML is
  // only read again and its time recorded: 1, or 0 when it cannot be read,
  // which stops the opening.
  int ReloadProject(ProjectRecord* record);

  // Add To Template List for the active child (a form window): its save
  // question, the "Add to Template" dialog, then the template list.
  // 1 added, 0 not.
  int AddToTemplateList(INxdDocFrame* activeChild, NxdFormTemplateList& list, INxdTemplateListUi& ui);

  void MakeShortcut();
  void EditComponentTemplates();
  void CustomFormTemplates() { m_dialogs->CustomFormTemplates(); }
  void ProjectAllUpload() { m_dialogs->FtpUpload(TRUE, L"Project"); }
  void InsertWebReference();

 private:
  INxdProjectCommandHost& m_host;
  INxdProjectDialogs* m_dialogs;
};

