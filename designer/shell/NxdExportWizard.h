// The export-item wizard: "Export Item List" of the explorer's
// pop-up menu. Step 1 chooses the output and contents (NxdExportItems.h,
// designer/explorer), step 2 the categories, Finish runs the export in the
// progress dialog. The exporter is the stand-in NxdUnavailableExporter
// until the documentation export of the publishing subsystem lands: every
// export ends with "Fail to Export Item" and its not-available text in the
// Debug pane. The option file's categories are not read yet, so step 2's
// tree is empty.
#pragma once
#include <mfclayer.h>

#include "NxdExportItems.h"

// Runs the wizard on the designer's export choices (kept while it runs).
void NxdRunExportWizard(NxdExportChoices& choices, LPCWSTR projectFolder, CWnd* parent);
