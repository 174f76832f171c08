// The export-item wizard's rules (see NxdExportItems.h).
#include "NxdExportItems.h"

// Turns the step 1 boxes of the export wizard into calls on an exporter. A page starts as a copy
// of the tree's choices, clicks clear the boxes that conflict with a newly ticked one, and Next
// checks the page before writing it back, so a refused page leaves the tree untouched. The run
// then reads only the tree and reports through the exporter's result and error text.
const wchar_t kNxdExportNotAvailable[] = L"Exporting the item list is not available in this designer yet.";

namespace {
CString WithBackslash(CString folder) {
  if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
  return folder;
}
}  // namespace

NxdExportChoices NxdExportStep1Open(const NxdExportChoices& tree, LPCWSTR projectFolder) {
  NxdExportChoices page = tree;
  if (page.folder.IsEmpty()) page.folder = projectFolder;
  page.folderEnabled = !page.excel;
  return page;
}

void NxdExportBoxClicked(NxdExportChoices& page, int id) {
  switch (id) {
    case kExportExcel:
      if (page.excel) {
        page.folderEnabled = FALSE;
        page.xml = page.csv = FALSE;
      }
      break;
    case kExportXml:
      page.folderEnabled = page.xml;
      if (page.xml) page.excel = page.csv = FALSE;
      break;
    case kExportCsv:
      page.folderEnabled = page.csv;
      if (page.csv) page.excel = page.xml = FALSE;
      break;
    case kExportStartXml:
    case kExportForm:
    case kExportFunctions: {
      BOOL now = id == kExportStartXml ? page.startXml : id == kExportForm ? page.form : page.functions;
      if (now) page.allInOne = FALSE;
      break;
    }
    case kExportAllInOne:
      if (page.allInOne) page.startXml = page.form = page.functions = FALSE;
      break;
  }
}

int NxdExportStep1Next(const NxdExportChoices& page, NxdExportChoices& tree, int* focus) {
  if (!page.excel && !page.xml && !page.csv) {
    *focus = kExportExcel;
    return 0;
  }
  if ((page.xml || page.csv) && page.folder.IsEmpty()) {
    *focus = kExportFolder;
    return 0;
  }
  // With Excel alone the tree keeps its old folder, since MakeExcel takes none. "D:\out" is stored
  // as "D:\out\"; a folder that already ends with a backslash stays as it is.
  if (page.xml || page.csv) tree.folder = WithBackslash(page.folder);
  tree.excel = page.excel;
  tree.xml = page.xml;
  tree.csv = page.csv;
  tree.startXml = page.startXml;
  tree.form = page.form;
  tree.functions = page.functions;
  tree.allInOne = page.allInOne;
  return 1;
}

int NxdRunItemExport(const NxdExportChoices& t, INxdItemExporter& exporter, CString& debugText) {
  debugText.Empty();
  // Starting at 0 makes a tree with no kind ticked count as a failure, so debugText gets the fail
  // line then too.
  int result = 0;
  if (t.excel) result = exporter.MakeExcel(t.startXml, t.form, t.functions, t.allInOne);
  if (t.xml) result = exporter.MakeXml(t.folder, t.startXml, t.form, t.functions, t.allInOne);
  if (t.csv) result = exporter.MakeCsv(t.folder, t.startXml, t.form, t.functions, t.allInOne);
  if (!result) debugText = CString(L"Fail to Export Item\r\n") + exporter.GetErrorText();
  return result;
}
