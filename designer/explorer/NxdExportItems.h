// The export-item wizard's rules without windows: the choices
// of step 1 (output kind, folder, contents) as the export option tree keeps
// them, and the run of an export through an exporter (the designer's is
// NxdDesignerExporter, designer/publishing/export/NxdExportRun.h, on the documentation
// export of the publishing subsystem). NxdUnavailableExporter answers every
// export with failure and says it is not available; it never answers success.
#pragma once
#include <mfclayer.h>

// The choices of step 1 (the tree's flags and folder, or the page's boxes).
struct NxdExportChoices {
  BOOL excel = TRUE, xml = FALSE, csv = FALSE;
  BOOL startXml = TRUE, form = TRUE, functions = TRUE, allInOne = FALSE;
  CString folder;
  BOOL folderEnabled = FALSE;  // the page's folder edit and browse button
};

// The box ids of step 1.
enum NxdExportBox {
  kExportExcel = 1045,
  kExportXml = 1067,
  kExportCsv = 1073,
  kExportStartXml = 1068,
  kExportForm = 1069,
  kExportFunctions = 1070,
  kExportAllInOne = 1071,
  kExportFolder = 1029
};

// Step 1 opening: the tree's choices, the folder the project's working
// folder when the tree has none, the folder disabled when Excel is checked.
NxdExportChoices NxdExportStep1Open(const NxdExportChoices& tree, LPCWSTR projectFolder);
// The page after box id was clicked (its new state already in page).
void NxdExportBoxClicked(NxdExportChoices& page, int id);
// Step 1 Next: 0 and *focus the box or edit to fix; else 1 and the tree
// takes the boxes (and, for XML or CSV, the folder ending with "\").
int NxdExportStep1Next(const NxdExportChoices& page, NxdExportChoices& tree, int* focus);

// The project documentation exporter (CProjectExport of the publishing
// subsystem); nonzero on success.
class INxdItemExporter {
 public:
  virtual ~INxdItemExporter() = default;
  virtual int MakeExcel(BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) = 0;
  virtual int MakeXml(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) = 0;
  virtual int MakeCsv(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) = 0;
  virtual CString GetErrorText() const = 0;
};

// An exporter that has no export: every export fails with
// kNxdExportNotAvailable as its error text.
extern const wchar_t kNxdExportNotAvailable[];
class NxdUnavailableExporter : public INxdItemExporter {
 public:
  int MakeExcel(BOOL, BOOL, BOOL, BOOL) override { return 0; }
  int MakeXml(LPCWSTR, BOOL, BOOL, BOOL, BOOL) override { return 0; }
  int MakeCsv(LPCWSTR, BOOL, BOOL, BOOL, BOOL) override { return 0; }
  CString GetErrorText() const override { return kNxdExportNotAvailable; }
};

// The progress dialog's export: Excel, then XML, then CSV as the tree
// says, each call's result replacing the last. 0 leaves in debugText
// "Fail to Export Item\r\n" and the exporter's error text (the dialog then
// ends with IDCANCEL); nonzero leaves debugText empty.
int NxdRunItemExport(const NxdExportChoices& tree, INxdItemExporter& exporter, CString& debugText);
