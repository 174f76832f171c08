// The designer's side of the documentation export: the open project as the
// export reads it (from the project explorer's Applications tree, the
// Start XML, the description store and the platform's event tables), and
// the exporter the export-item wizard runs. What it needs of the running
// designer it asks of INxdExportHost, which the program implements.
#pragma once
#include <mfclayer.h>

#include <memory>

#include "NxdExportItems.h"
#include "NxdProjectExport.h"

class CNxdTreeView;
class CProjectDescriptions;
class ProjectFormItem;
class ProjectGroupItem;
class ProjectRecord;

// What the export asks of the designer that runs it.
class INxdExportHost {
 public:
  virtual ~INxdExportHost() = default;
  // The project open in the project explorer, or null.
  virtual ProjectRecord* GetCurrentProject() = 0;
  // The explorer's Applications tree, or null.
  virtual CNxdTreeView* GetApplicationsTree() = 0;
  // Fills the items of an application group of that tree (not reloaded).
  virtual void LoadAppGroupItems(HTREEITEM group) = 0;
  // Reads a form of that tree and shows its title on its item.
  virtual void LoadFormTitle(ProjectGroupItem* group, HTREEITEM item, ProjectFormItem* form) = 0;
  // The open project's descriptions.
  virtual CProjectDescriptions& GetDescriptions() = 0;
  // Whether the explorer shows the forms' titles (the option "showtreetitle").
  virtual BOOL ShowsFormTitles() = 0;
  // The program folder (without a closing "\").
  virtual CString GetProgramFolder() = 0;
  // Text at the end of the Debug pane.
  virtual void PrintDebug(LPCWSTR text) = 0;
  // The main window: the parent of the scratch form.
  virtual HWND GetMainWindow() = 0;
};

// Fills project from the host's open project; FALSE when none is open.
BOOL NxdBuildExportProject(INxdExportHost& host, NxdExportProject& project);

// The wizard's exporter: CProjectExport on the option tree and the host's
// open project. Files of the same names are replaced only when the user
// says so.
class NxdDesignerExporter : public INxdItemExporter {
 public:
  NxdDesignerExporter(CExportOptionTree* tree, INxdExportHost* host, HWND progressText, HWND progressBar);
  int MakeExcel(BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) override;
  int MakeXml(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) override;
  int MakeCsv(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) override;
  CString GetErrorText() const override;

 private:
  BOOL Prepare();
  CExportOptionTree* m_tree;
  INxdExportHost* m_host;
  HWND m_text, m_bar;
  NxdExportProject m_project;
  std::unique_ptr<CProjectExport> m_export;
  CString m_error;
};

// The option tree of the designer, made from "nxd_export_option.xml" of
// the program folder on first use.
CExportOptionTree* NxdExportOptionTree(LPCWSTR programFolder);
