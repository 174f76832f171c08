// The designer's side of the documentation export: the open project as the
// export reads it (from the project explorer's Applications tree, the
// Start XML, the description store and the platform's event tables), and
// the exporter the export-item wizard runs.
#pragma once
#include <mfclayer.h>

#include <memory>

#include "NxdExportItems.h"
#include "NxdProjectExport.h"

class CMainFrame;

// Fills project from the frame's open project; FALSE when none is open.
BOOL NxdBuildExportProject(CMainFrame* frame, NxdExportProject& project);

// The wizard's exporter: CProjectExport on the frame's option tree and the
// open project. Files of the same names are replaced only when the user
// says so.
class NxdDesignerExporter : public INxdItemExporter {
 public:
  NxdDesignerExporter(CExportOptionTree* tree, CMainFrame* frame, HWND progressText, HWND progressBar);
  int MakeExcel(BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) override;
  int MakeXml(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) override;
  int MakeCsv(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) override;
  CString GetErrorText() const override;

 private:
  BOOL Prepare();
  CExportOptionTree* m_tree;
  CMainFrame* m_frame;
  HWND m_text, m_bar;
  NxdExportProject m_project;
  std::unique_ptr<CProjectExport> m_export;
  CString m_error;
};

// The frame's option tree, made from "nxd_export_option.xml" of the
// program folder on first use.
CExportOptionTree* NxdExportOptionTree();
