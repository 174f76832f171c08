// The documentation tables of a project export: one dataset per table,
// its columns the selected items of its option category, filled from the
// Start XML, the forms, the scripts and the Applications tree. Modes: 0
// sheets (and CSV), 1 XML (column ids without blanks), 2 the CSV form of
// the Start XML group (the DataSet blocks without the row-kind column).
#pragma once
#include <mfclayer.h>
#include <qz/QzDataset.h>
#include <qz/QzXml.h>

#include "NxdExportOption.h"
#include "NxdExportProject.h"
#include "NxdScriptFunctions.h"

enum { kExportSheetMode = 0, kExportXmlMode = 1, kExportCsvMode = 2 };

// Splits at every sep (empty parts kept; a last part only when not empty).
int SplitText(const CString& text, wchar_t sep, std::vector<CString>& parts);
// The element a category link ("ConnectGroup:AppGroups:AppGroup") names
// in the document, tags compared without case; null when a step is missing.
const Qz_DOMElement* ResolveElementPath(const Qz_XmlDOM* doc, const CString& link);
// The attribute an item link ("script:BaseUrl") names below element.
int ResolveAttributeLink(const Qz_DOMElement* element, const CString& link, CString& value);
// The text of a cell ("" when empty).
CString NxdCellText(const Qz_Dataset& ds, int row, int col);

class ExportTable {
 public:
  ExportTable(CExportOptionTree* tree, const NxdExportProject* project, LPCWSTR categoryName);
  virtual ~ExportTable() = default;

  int FindCategory(LPCWSTR name);
  int HasSelection() const { return HasSelectedOption(m_category); }
  int HasSelectedSubCategory() const;
  static int HasSelectedOption(const ExportCategory* category);
  static int AddSelectedColumns(const ExportCategory* category, Qz_Dataset* ds, int noBlanks);
  static int AppendBlock(Qz_Dataset* target, const Qz_Dataset* source, int rowKinds);
  static int AppendRows(Qz_Dataset* target, const Qz_Dataset* source, int title);
  // Writes a table with rows under element; an empty table adds nothing.
  static int SaveTable(const Qz_Dataset& ds, Qz_DOMElement* element);

  Qz_Dataset& Data() { return m_data; }
  const ExportCategory* Category() const { return m_category; }

 protected:
  // The sub-category of this table's category by name (case ignored).
  ExportCategory* SubCategory(LPCWSTR name) const;
  // Rows of the category link: every sibling of the linked element with its tag.
  static std::vector<const Qz_DOMElement*> LinkedRows(const Qz_DOMElement* found);
  // Fills the linked items of a row from element.
  static void FillLinked(const ExportCategory* category, Qz_Dataset& ds, int row, const Qz_DOMElement* element,
                         int noBlanks);
  static CString ColumnId(const CString& name, int noBlanks);
  CExportOptionTree* m_tree;
  const NxdExportProject* m_project;
  ExportCategory* m_category = nullptr;
  Qz_Dataset m_data;
};

class GeneralFileTable : public ExportTable {
 public:
  GeneralFileTable(CExportOptionTree* t, const NxdExportProject* p) : ExportTable(t, p, L"General File Information") {}
  int Build(int mode);
  int SaveXml(Qz_DOMElement* element) { return element && Build(kExportXmlMode) && SaveTable(m_data, element); }
};

class AppGroupTable : public ExportTable {
 public:
  AppGroupTable(CExportOptionTree* t, const NxdExportProject* p) : ExportTable(t, p, L"App. Group") {}
  int Build(int mode);
  int SaveXml(Qz_DOMElement* element) { return element && Build(kExportXmlMode) && SaveTable(m_data, element); }
};

// The Start XML group: ten tables in table order.
enum NxdStartXmlTable {
  kSxBase, kSxProtocol, kSxDataGroup, kSxUsedDataGroup, kSxResource,
  kSxComponent, kSxGlobalVariable, kSxDataset, kSxMenu, kSxFrame, kSxCount
};

class StartXmlTables : public ExportTable {
 public:
  StartXmlTables(CExportOptionTree* t, const NxdExportProject* p) : ExportTable(t, p, L"Start XML") {}
  int BuildExcel() { return BuildGroup(kExportSheetMode); }
  int BuildCsv() { return BuildGroup(kExportCsvMode); }
  int BuildXml() { return BuildGroup(kExportXmlMode); }
  Qz_Dataset& Table(int which) { return m_tables[which]; }
  // Writes table `which` under element (the DataSet table as its two elements).
  int SaveXml(int which, Qz_DOMElement* element);

 private:
  int BuildGroup(int mode);
  int BuildLinkedRows(ExportCategory* sub, Qz_Dataset& ds, int mode, int failUnresolved, int descKind,
                      LPCWSTR descKey);
  int BuildBase(ExportCategory* sub, int mode);
  int BuildUsedDataGroups(int mode);
  int BuildResources(ExportCategory* sub, int mode);
  int BuildDatasets(ExportCategory* sub, int mode);
  int BuildMenu(ExportCategory* sub, int mode);
  static int AddMenuRows(const Qz_DOMElement* e, Qz_Dataset& ds, int depth, int mode);
  Qz_Dataset m_tables[kSxCount];
  Qz_DOMElement m_datasetList{QZ_NODE_ELEMENT, L"DatasetList"};
  Qz_DOMElement m_datasetLayout{QZ_NODE_ELEMENT, L"DatasetLayout"};
};

enum { kFormBase, kFormComponent, kFormComponentEvent, kFormCount };

class FormScriptTables : public ExportTable {
 public:
  FormScriptTables(CExportOptionTree* t, const NxdExportProject* p) : ExportTable(t, p, L"Form & Script") {}
  int Build(int mode);
  Qz_Dataset& Table(int which) { return m_tables[which]; }
  int SaveXml(int which, Qz_DOMElement* element) { return element && SaveTable(m_tables[which], element); }

 private:
  int BuildForm(const NxdExportGroup& g, const NxdExportEntry& form, const Qz_XmlDOM& doc, int mode);
  int Start(ExportCategory* sub, int which, int mode, Qz_Dataset& scratch);
  Qz_Dataset m_tables[kFormCount];
  int m_columnsMade[kFormCount] = {0, 0, 0};
};

class EventListTable : public ExportTable {
 public:
  EventListTable(CExportOptionTree* t, const NxdExportProject* p) : ExportTable(t, p, L"Event List") {}
  int Build(int mode);
  int SaveXml(Qz_DOMElement* element) { return element && Build(kExportXmlMode) && SaveTable(m_data, element); }

 private:
  void AddRow(LPCWSTR group, LPCWSTR file, LPCWSTR path, const CString& event, const CString& handler, int mode);
};

class FunctionListTables : public ExportTable {
 public:
  FunctionListTables(CExportOptionTree* t, const NxdExportProject* p) : ExportTable(t, p, L"Function List") {}
  int Build(int mode);
  Qz_Dataset& Uses() { return m_uses; }
  int SaveXml(int uses, Qz_DOMElement* element) { return element && SaveTable(uses ? m_uses : m_data, element); }

 private:
  struct Script {
    CString group, file, path;
    ScriptFunctionList list;
  };
  void AddFunctions(const Script& s, const std::vector<const Script*>& callers, int globalSearch, int mode);
  int m_mode = 0;
  int m_withUses = 0;
  Qz_Dataset m_uses;
};

// Reads a form file in the project's code page; 1 or 0.
int NxdLoadExportForm(const NxdExportProject& project, LPCWSTR path, Qz_XmlDOM& doc);
// Reads a script file as text (the project's code page); 0 when it cannot be read.
int NxdReadExportScript(const NxdExportProject& project, LPCWSTR path, CString& text);
