// One project documentation export (see NxdProjectExport.h).
#include "NxdProjectExport.h"

#include <commctrl.h>
#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>

#include "QzWholeFile.h"

// Writes the documentation of one project into a folder, as XML or as CSV, from a set of table
// objects that share one option tree. Both ways check the folder, see which groups have a
// selection, and ask once about existing files before writing the first one. XML asks before it
// builds the data; CSV builds first, because a table without rows gets no file. A failing step
// stops the run through Fail with a six-digit code, and GetErrorText splits errorStage into a
// stage and a group for the message.
const wchar_t kNxdExportNoDescription[] = L"An Export Operation raised an error. No Error Description Available.";
const wchar_t kNxdExportNotReplaced[] = L"The export was cancelled: the files of the same names were not replaced.";

namespace {

// The tables in table order as the writers see them.
struct TableRef {
  // Tag of the element that holds the table in the XML output.
  LPCWSTR element;
  // The suffixes go through PathOf to give the full path, both when looking for existing files and
  // when writing, so the two steps agree on the name.
  LPCWSTR xmlSuffix;
  LPCWSTR csvSuffix;
  int group;  // 1 .. 6
};

// Rows are taken by the table index that startXmlTables uses, so their order has to follow that
// index.
const TableRef kStartXmlRefs[kSxCount] = {
    {L"StartXMLBase", L"_StartXMLBase.xml", L"_StartXMLBase.csv", 3},
    {L"Protocol", L"_Protocol.xml", L"_Protocol.csv", 3},
    {L"DataGroup", L"_DataGroup.xml", L"_DataGroup.csv", 3},
    {L"UsedDataGroup", L"_UsedDataGroup.xml", L"_UsedDataGroup.csv", 3},
    {L"Resource", L"_Resource.xml", L"_Resource.csv", 3},
    {L"Component", L"_Component.xml", L"_Component.csv", 3},
    {L"GlobalVariable", L"_GlobalVariable.xml", L"_GlobalVariable.csv", 3},
    {L"Dataset", L"_Dataset.xml", L"_Dataset.csv", 3},
    {L"Menu", L"_Menu.xml", L"_Menu.csv", 3},
    {L"Frame", L"_Frame.xml", L"_Frame.csv", 3}};

// Progress steps for the CSV files, taken with the same index as kStartXmlRefs; a table added
// there needs a row here too.
const struct {
  int percent;
  LPCWSTR text;
} kStartXmlCsvSteps[kSxCount] = {{46, L"Create Start XML Base Information CVS.."},
                                 {48, L"Create Protocol Information CVS.."},
                                 {50, L"Create Data Group Information CVS.."},
                                 {52, L"Create Used Data Group Information CVS.."},
                                 {54, L"Create Resource Information CVS.."},
                                 {56, L"Create Component Information CVS.."},
                                 {58, L"Create Global Variable Information CVS.."},
                                 {60, L"Create Dataset Information CVS.."},
                                 {62, L"Create Menu Information CVS.."},
                                 {64, L"Create Menu Information CVS.."}};

// Same rule as for the start tables: the row number is the index given to formScriptTables.
const TableRef kFormRefs[kFormCount] = {
    {L"FormBase", L"_FormBase.xml", L"_FormBase.csv", 4},
    {L"FormComponent", L"_FormComponent.xml", L"_FormComponentList.csv", 4},
    {L"FormComponentEvent", L"_FormComponentEvent.xml", L"_FormComponentEventList.csv", 4}};

// Goes row by row with kFormRefs.
const struct {
  int percent;
  LPCWSTR text;
} kFormCsvSteps[kFormCount] = {{71, L"Create Form Information CVS.."},
                               {73, L"Create Form Component Information CVS.."},
                               {75, L"Create Form Component Event Information CVS.."}};

Qz_DOMElement Element(LPCWSTR tag) { return Qz_DOMElement(QZ_NODE_ELEMENT, tag); }

}  // namespace

// The table objects all get the same tree and project, so they answer for one and the same
// selection.
CProjectExport::CProjectExport(CExportOptionTree* tree, const NxdExportProject* project)
    : generalFileTable(tree, project),
      appGroupTable(tree, project),
      startXmlTables(tree, project),
      formScriptTables(tree, project),
      eventListTable(tree, project),
      functionListTables(tree, project),
      m_project(project) {}

// Replaces the characters Windows forbids in file names, and control characters, with underscores:
// "a/b:c" becomes "a_b_c". Dots and blanks inside a name are kept.
CString CProjectExport::SafeFileName(const CString& name) {
  CString safe = name;
  for (int i = 0; i < safe.GetLength(); ++i)
    if (wcschr(L"\\/:*?\"<>|", safe[i]) || safe[i] < 32) safe.SetAt(i, L'_');
  // A name of nothing but dots and blanks, or an empty one, is no usable file name, and ".." would
  // mean the parent folder. So "..", " . " and "" each become "_", while "a.b" stays.
  CString dots = safe;
  dots.Remove(L'.');
  dots.Trim();
  if (dots.IsEmpty()) safe = L"_";
  return safe;
}

// Does nothing unless both controls are set, so a run without a dialog works too. A percentage
// outside 0 to 100 drops the text as well as the bar position.
void CProjectExport::SetProgress(const CString& text, int percent) {
  if (!progressText || !progressBar || percent < 0 || percent > 100) return;
  ::SetWindowTextW(progressText, text);
  ::SendMessageW(progressBar, PBM_SETPOS, percent, 0);
  // The run does not pump messages: each step is drawn at once.
  ::UpdateWindow(progressText);
  ::UpdateWindow(progressBar);
}

CString CProjectExport::GetErrorText() const {
  CString stage, group;
  // The code is the stage in hundred thousands plus the group in thousands. For 403000 the
  // remainder by 10000 is 3000, the Start XML group, and what is left is 400000, the XML stage. A
  // code such as 500000 has remainder 0 and names the stage alone.
  switch (errorStage - errorStage % 10000) {
    case 100000:
    case 200000: stage = L"A error occurred during Export Data producing."; break;
    case 300000: stage = L"A error occurred during Excel exportting."; break;
    case 400000: stage = L"A error occurred during XML File making."; break;
    case 500000: stage = L"A error occurred during CSV File making."; break;
  }
  switch (errorStage % 10000) {
    case 1000: group = L" (General File) "; break;
    case 2000: group = L" (App. Group) "; break;
    case 3000: group = L" (Start XML) "; break;
    case 4000: group = L" (Form & Script) "; break;
    case 5000: group = L" (Event List) "; break;
    case 6000: group = L" (Function List) "; break;
  }
  // A cancelled run is reported with its own text, ahead of any stage or group. The text without a
  // description serves codes that match neither switch; a reason in m_failure is added on a second
  // line.
  if (!m_cancelText.IsEmpty()) return m_cancelText;
  if (stage.IsEmpty() && group.IsEmpty()) return kNxdExportNoDescription;
  return m_failure.IsEmpty() ? stage + group : stage + group + L"\r\n" + m_failure;
}

namespace {

// Falls back to the bare number, such as "error 5", when the system has no text for the code.
CString SystemReason(DWORD error) {
  CString reason = QzSysErrorStr(error).GetString();
  reason.Trim();
  if (reason.IsEmpty()) reason.Format(L"error %lu", error);
  return reason;
}

}  // namespace

int CProjectExport::CheckFolder() {
  // Drops the reason left by an earlier run, so that a later failure without a reason of its own
  // does not show it.
  m_failure.Empty();
  const DWORD attributes = ::GetFileAttributesW(m_folder);
  // Only asks whether the path exists and is a directory; nothing is written as a test. A missing
  // write permission shows up later, in WriteBytes.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;
  const CString reason = attributes == INVALID_FILE_ATTRIBUTES ? SystemReason(::GetLastError()) : CString(L"it is a file");
  m_failure = L"The folder " + m_folder + L" cannot be written to: " + reason;
  return 0;
}

int CProjectExport::WriteBytes(const CString& path, const Qz_Buffer& bytes) {
  ::SetLastError(ERROR_SUCCESS);
  // A writeFile callback, when set, takes the place of the normal file write; its result is then
  // the result of this method.
  const int done = writeFile ? writeFile(path, bytes) : QzWriteFileWhole(path, bytes, TRUE) ? 1 : 0;
  if (!done) {
    // Read before the message is put together, as later calls may change the last error. It was
    // set to zero before the write, so a nonzero value comes from the write, and zero adds no
    // reason.
    const DWORD error = ::GetLastError();
    m_failure = L"Fail to write file " + path + (error ? L": " + SystemReason(error) : CString());
  }
  return done;
}

// Puts the XML declaration ahead of the content, which becomes the root element. A failure in
// SaveXML sets no reason in m_failure, so the message then shows only stage and group.
int CProjectExport::WriteXml(const Qz_DOMElement& content, LPCWSTR suffix) {
  Qz_XmlDOM doc(0);
  Qz_DOMElement decl(QZ_NODE_PI, L"xml");
  decl.AddAttrStr(L"version", L"1.0");
  doc.GetRootList().Add(decl);
  doc.GetRootList().Add(content);
  Qz_Buffer bytes;
  if (doc.SaveXML(bytes, 1, codePage) <= 0) return 0;
  return WriteBytes(PathOf(suffix), bytes);
}

int CProjectExport::WriteCsv(Qz_Dataset& table, LPCWSTR suffix, int header) {
  Qz_Buffer bytes;
  // Only a negative result is a failure here; zero still leads to a file, unlike in WriteXml.
  if (table.SaveCSV(bytes, header, 0, codePage) < 0) return 0;
  return WriteBytes(PathOf(suffix), bytes);
}

// Returns 1 when the run may write. If one of three files exists, the question names that one
// only; if none exists, nothing is asked.
int CProjectExport::ConfirmFiles(const std::vector<CString>& suffixes) {
  std::vector<CString> existing;
  for (const CString& s : suffixes)
    if (::GetFileAttributesW(PathOf(s)) != INVALID_FILE_ATTRIBUTES) existing.push_back(PathOf(s));
  if (existing.empty()) return 1;
  // With no callback to ask, existing files are not replaced and the run counts as cancelled.
  return confirmReplace ? confirmReplace(existing) : 0;
}

// --- XML -------------------------------------------------------------------------

// A file that cannot be written fails with the code of its own group (the
// combined "_ItemInformation.xml" with the stage alone), so that the message
// names the group whose file was not written.

int CProjectExport::MakeXml(CString folder, int includeStartXml, int includeForms, int includeFunctions,
                            int allInOnePage) {
  // Set before CheckFolder, which reads the folder from the member.
  m_folder = folder;
  if (!CheckFolder()) return Fail(400000);
  // The files this run writes, asked about once before any is written.
  std::vector<CString> files;
  bool general = generalFileTable.HasSelection(), app = appGroupTable.HasSelection();
  bool start = startXmlTables.HasSelectedSubCategory(), forms = formScriptTables.HasSelectedSubCategory();
  bool events = eventListTable.HasSelection(), functions = functionListTables.HasSelection();
  // This list has to match the WriteXml calls below under the same conditions. A file written but
  // not listed here would be replaced without a question.
  if (allInOnePage) files.push_back(L"_ItemInformation.xml");
  else {
    if (general) files.push_back(L"_GeneralFileInformation.xml");
    if (app) files.push_back(L"_AppGroup.xml");
    if (start && includeStartXml) files.push_back(L"_StartXML.xml");
    for (int i = 0; start && !includeStartXml && i < kSxCount; ++i) files.push_back(kStartXmlRefs[i].xmlSuffix);
    if (forms && includeForms) files.push_back(L"_FormScript.xml");
    for (int i = 0; forms && !includeForms && i < kFormCount; ++i) files.push_back(kFormRefs[i].xmlSuffix);
    if (events) files.push_back(L"_EventList.xml");
    if (functions) files.push_back(L"_FunctionList.xml");
    // With includeFunctions both function tables share "_FunctionList.xml"; without it the used
    // functions get a file of their own.
    if (functions && !includeFunctions) files.push_back(L"_UsedFunctionList.xml");
  }
  if (!ConfirmFiles(files)) return Cancelled();

  // All elements are made up front, also for groups without a selection, because the combined file
  // takes every one of them.
  Qz_DOMElement generalE = Element(L"GeneralFile"), appE = Element(L"App.Group");
  Qz_DOMElement startE[kSxCount], formE[kFormCount];
  for (int i = 0; i < kSxCount; ++i) startE[i] = Element(kStartXmlRefs[i].element);
  for (int i = 0; i < kFormCount; ++i) formE[i] = Element(kFormRefs[i].element);
  Qz_DOMElement eventE = Element(L"EventList"), functionE = Element(L"FunctionList"),
                usesE = Element(L"UsedFunctionList");

  SetProgress(L"Make dataset for export information..", 1);
  if (general) {
    SetProgress(L"Make General File Information dataset..", 2);
    // No separate build step is called for this table, so a failure here is reported as one of
    // producing data, 101000, and a failed write as 401000.
    if (!generalFileTable.SaveXml(&generalE)) return Fail(101000);
    if (!allInOnePage) {
      SetProgress(L"Create General File Information XML..", 9);
      if (!WriteXml(generalE, L"_GeneralFileInformation.xml")) return Fail(401000);
    }
  }
  if (app) {
    SetProgress(L"Make App. Group Information dataset..", 11);
    if (!appGroupTable.SaveXml(&appE)) return Fail(102000);
    if (!allInOnePage) {
      SetProgress(L"Create App. Group Information XML..", 19);
      if (!WriteXml(appE, L"_AppGroup.xml")) return Fail(402000);
    }
  }
  if (start) {
    SetProgress(L"Make Start XML Information dataset..", 22);
    // Building and turning into XML are separate steps here and have separate codes: 103000 for
    // the data, 403000 for the elements and the files.
    if (!startXmlTables.BuildXml()) return Fail(103000);
    for (int i = 0; i < kSxCount; ++i)
      if (!startXmlTables.SaveXml(i, &startE[i])) return Fail(403000);
    if (!allInOnePage) {
      if (includeStartXml) {
        // A wrapper element, since an XML file has one root and the group has several tables.
        Qz_DOMElement all = Element(L"StartXML");
        for (const Qz_DOMElement& e : startE) all.AddChildElement(e);
        if (!WriteXml(all, L"_StartXML.xml")) return Fail(403000);
      } else {
        for (int i = 0; i < kSxCount; ++i)
          if (!WriteXml(startE[i], kStartXmlRefs[i].xmlSuffix)) return Fail(403000);
      }
    }
  }
  if (forms) {
    SetProgress(L"Create Form Information dataset..", 56);
    // The mode tells the tables to build for XML; MakeCsv builds the same objects in
    // kExportSheetMode.
    if (!formScriptTables.Build(kExportXmlMode)) return Fail(104000);
    for (int i = 0; i < kFormCount; ++i)
      if (!formScriptTables.SaveXml(i, &formE[i])) return Fail(404000);
    if (!allInOnePage) {
      if (includeForms) {
        Qz_DOMElement all = Element(L"Form.Script");
        for (const Qz_DOMElement& e : formE) all.AddChildElement(e);
        if (!WriteXml(all, L"_FormScript.xml")) return Fail(404000);
      } else {
        for (int i = 0; i < kFormCount; ++i)
          if (!WriteXml(formE[i], kFormRefs[i].xmlSuffix)) return Fail(404000);
      }
    }
  }
  if (events) {
    SetProgress(L"Create Event List Information dataset..", 72);
    if (!eventListTable.SaveXml(&eventE)) return Fail(105000);
    if (!allInOnePage && !WriteXml(eventE, L"_EventList.xml")) return Fail(405000);
  }
  if (functions) {
    SetProgress(L"Create Function List Information dataset..", 88);
    if (!functionListTables.Build(kExportXmlMode)) return Fail(106000);
    // Index 0 gives the function list and index 1 the functions used, the same pair that MakeCsv
    // takes from Data and Uses.
    if (!functionListTables.SaveXml(0, &functionE) || !functionListTables.SaveXml(1, &usesE)) return Fail(406000);
    if (!allInOnePage) {
      if (includeFunctions) {
        Qz_DOMElement all = Element(L"FunctionList");
        all.AddChildElement(functionE);
        all.AddChildElement(usesE);
        if (!WriteXml(all, L"_FunctionList.xml")) return Fail(406000);
      } else if (!WriteXml(functionE, L"_FunctionList.xml") || !WriteXml(usesE, L"_UsedFunctionList.xml")) {
        return Fail(406000);
      }
    }
  }
  if (allInOnePage) {
    // The root's name is kept as the files written so far spell it.
    Qz_DOMElement all = Element(L"ProejctExport");
    // The children keep this order whatever was selected. With only events selected, the elements
    // of the other groups are still there, holding just their tags.
    all.AddChildElement(generalE);
    all.AddChildElement(appE);
    for (const Qz_DOMElement& e : startE) all.AddChildElement(e);
    for (const Qz_DOMElement& e : formE) all.AddChildElement(e);
    all.AddChildElement(eventE);
    all.AddChildElement(functionE);
    all.AddChildElement(usesE);
    SetProgress(L"Make Project Information XML..", 95);
    if (!WriteXml(all, L"_ItemInformation.xml")) return Fail(400000);
  }
  SetProgress(L"Complete    " + folder, 100);
  return 1;
}

// --- CSV -------------------------------------------------------------------------

int CProjectExport::MakeCsv(CString folder, int includeStartXml, int includeForms, int includeFunctions,
                            int allInOnePage) {
  m_folder = folder;
  // The bare stage code: at this point no group is to blame.
  if (!CheckFolder()) return Fail(500000);
  bool general = generalFileTable.HasSelection(), app = appGroupTable.HasSelection();
  bool start = startXmlTables.HasSelectedSubCategory(), forms = formScriptTables.HasSelectedSubCategory();
  bool events = eventListTable.HasSelection(), functions = functionListTables.HasSelection();
  // Collecting tables for the combined files. One that receives no block keeps zero rows and is
  // then neither asked about nor written.
  Qz_Dataset project, startAll, formAll, functionAll;
  project.SetId(L"Project Information");
  startAll.SetId(L"Start XML");
  formAll.SetId(L"Form.Script");
  functionAll.SetId(L"Function List");

  // Every table is built before any file is written, so that the files
  // that would be replaced can be named in one question.
  SetProgress(L"Make dataset for export information..", 1);
  // The build steps fail with codes from 101000 to 106000, which read as producing data; the
  // writes further down use 501000 to 506000.
  if (general) {
    SetProgress(L"Make General File Information dataset..", 2);
    if (!generalFileTable.Build(kExportSheetMode)) return Fail(101000);
  }
  if (app) {
    SetProgress(L"Make App. Group Information dataset..", 12);
    if (!appGroupTable.Build(kExportSheetMode)) return Fail(102000);
  }
  if (start) {
    SetProgress(L"Make Start XML Information dataset..", 22);
    if (!startXmlTables.BuildCsv()) return Fail(103000);
  }
  if (forms) {
    SetProgress(L"Make Form Information dataset..", 66);
    if (!formScriptTables.Build(kExportSheetMode)) return Fail(104000);
  }
  if (events) {
    SetProgress(L"Make Event List Information dataset..", 77);
    if (!eventListTable.Build(kExportSheetMode)) return Fail(105000);
  }
  if (functions) {
    SetProgress(L"Make Function Information List dataset..", 88);
    if (!functionListTables.Build(kExportSheetMode)) return Fail(106000);
  }

  // What goes where: (table, own suffix, combined table, step, failure code).
  struct Out {
    // Points into the table objects, so no table may be built again between here and the last
    // write.
    Qz_Dataset* table;
    LPCWSTR suffix;
    // Null means the table goes to its own file; otherwise it is added to this one and gets no
    // file.
    Qz_Dataset* combined;
    int percent;
    LPCWSTR step;
    int code;
    // Handed to SaveCSV as it is; the combined files pass 0 instead.
    int header;
  };
  std::vector<Out> outs;
  if (general)
    outs.push_back({&generalFileTable.Data(), L"_GeneralFileInformation.csv", allInOnePage ? &project : nullptr, 10,
                    L"Create General File Information CVS..", 501000, 1});
  if (app)
    outs.push_back({&appGroupTable.Data(), L"_AppGroup.csv", allInOnePage ? &project : nullptr, 20,
                    L"Create App. Group Information CVS..", 502000, 1});
  // allInOnePage goes before includeStartXml: with both set the tables go to project, and startAll
  // stays empty. The condition on start leaves the loop out when the group has no selection.
  for (int i = 0; start && i < kSxCount; ++i)
    outs.push_back({&startXmlTables.Table(i), kStartXmlRefs[i].csvSuffix,
                    allInOnePage ? &project : includeStartXml ? &startAll : nullptr, kStartXmlCsvSteps[i].percent,
                    kStartXmlCsvSteps[i].text, 503000, i == kSxDataset ? 0 : 1});
  for (int i = 0; forms && i < kFormCount; ++i)
    outs.push_back({&formScriptTables.Table(i), kFormRefs[i].csvSuffix,
                    allInOnePage ? &project : includeForms ? &formAll : nullptr, kFormCsvSteps[i].percent,
                    kFormCsvSteps[i].text, 504000, 1});
  if (events)
    outs.push_back({&eventListTable.Data(), L"_EventList.csv", allInOnePage ? &project : nullptr, 86,
                    L"Create Event List Information CVS..", 505000, 1});
  if (functions) {
    // Both function tables share this target, so they end up together in one file or in two
    // separate ones.
    Qz_Dataset* combined = allInOnePage ? &project : includeFunctions ? &functionAll : nullptr;
    outs.push_back({&functionListTables.Data(), L"_FunctionList.csv", combined, 93,
                    L"Create Function Information List CVS..", 506000, 1});
    outs.push_back({&functionListTables.Uses(), L"_UsedFunctionList.csv", combined, 95,
                    L"Create used Function Information List CVS..", 506000, 1});
  }
  // Blocks are added in the order of outs, so the combined file runs from general information to
  // functions. Tables without rows add no block.
  for (const Out& o : outs)
    if (o.table->GetRowCount() && o.combined) ExportTable::AppendBlock(o.combined, o.table, 0);

  // Several flags may be set at once. With allInOnePage and includeForms both 1, the form rows are
  // in project, formAll has no rows, and only "_ItemInformation.csv" is written.
  const struct {
    int flag;
    Qz_Dataset* table;
    LPCWSTR suffix;
    int percent;
    LPCWSTR step;
    int code;
  } combinedFiles[] = {
      {allInOnePage, &project, L"_ItemInformation.csv", 96, L"Create Project Information CSV files..", 500000},
      {includeStartXml, &startAll, L"_StartXML.csv", 96, L"Create Start XML Information CSV files..", 503000},
      {includeForms, &formAll, L"_FormScript.csv", 96, L"Create Form & Script Information CSV files..", 504000},
      {includeFunctions, &functionAll, L"_FunctionList.csv", 97, L"Create Fuction Information List CSV files..",
       506000}};

  std::vector<CString> files;
  // The same test as in the write loop below; the two must stay alike, or the question would name
  // the wrong files.
  for (const Out& o : outs)
    if (o.table->GetRowCount() && !o.combined) files.push_back(o.suffix);
  // The flag has to be exactly 1 here, while the routing above takes any nonzero value, so callers
  // are to pass 0 or 1.
  for (const auto& c : combinedFiles)
    if (c.flag == 1 && c.table->GetRowCount()) files.push_back(c.suffix);
  // The last point at which nothing has been written; a refusal leaves the folder as it was.
  if (!ConfirmFiles(files)) return Cancelled();

  for (const Out& o : outs) {
    if (!o.table->GetRowCount() || o.combined) continue;
    SetProgress(o.step, o.percent);
    // The first failed write ends the run. Files written before it are not taken back here.
    if (!WriteCsv(*o.table, o.suffix, o.header)) return Fail(o.code);
  }
  for (const auto& c : combinedFiles) {
    if (c.flag != 1 || !c.table->GetRowCount()) continue;
    SetProgress(c.step, c.percent);
    if (!WriteCsv(*c.table, c.suffix, 0)) return Fail(c.code);
  }
  // Reached also when no table had rows: the run then counts as complete with no file written.
  SetProgress(L"Complete    " + folder, 100);
  return 1;
}
