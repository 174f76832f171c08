// The export-item wizard: "Export Item List" of the explorer's
// pop-up menu. Step 1 chooses the output and contents (NxdExportItems.h,
// designer/explorer), step 2 the categories, Finish runs the export in the
// progress dialog with the documentation exporter of the publishing
// subsystem (NxdExportRun.h) on the option tree of "nxd_export_option.xml".
// A failure ends with "Fail to Export Item" and its message in the Debug
// pane.
#pragma once
#include <mfclayer.h>

#include "NxdExportItems.h"

class INxdExportHost;

// Runs the wizard on the designer's export choices (kept while it runs),
// with the open project, the options and the Debug pane of host.
void NxdRunExportWizard(NxdExportChoices& choices, LPCWSTR projectFolder, INxdExportHost& host, CWnd* parent);
