// The SAP explorer without windows: the BW metadata tree and its member
// list fetched level by level through a web gateway, the R/3 function and
// parameter lists, and the MDX query of a SAP BW service built from the
// section datasets that drops and pastes fill.
#pragma once
#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

#include <memory>
#include <vector>

class ServiceModel;

// One item of the metadata tree: caption, unique name, type code.
struct BwNode {
  Qz_WString caption, name, type;
  BwNode* parent = nullptr;
  std::vector<std::unique_ptr<BwNode>> children;
  int Level() const { return parent ? parent->Level() + 1 : 1; }
};

// The requests a tree item starts.
enum BwRequest {
  kBwNone = 0, kBwDimensions, kBwHierarchies, kBwMeasures, kBwMembers, kBwLevels, kBwProperties, kBwVariables,
  kBwParamList
};
// "Refresh Item" and the double click on an item (R/3 when bw is 0).
int BwRefreshRequest(const BwNode& node);
int BwDoubleClickRequest(const BwNode& node, int bw);

class BwExplorer {
 public:
  BwExplorer(int codePage, const wchar_t* streamType);

  // SAP-BW or SAP-R3 (a tree of functions) by the entry's DbType.
  void SetEntry(SERVER_INFO* entry);
  int GetCatalogList();
  int GetCubes(const wchar_t* catalog);
  int GetFunctionList();
  // The request of the kind on the item (see BwRequest); 0 when an answer
  // with "output" was shown.
  int Request(int kind, BwNode* node);
  int RefreshItem(BwNode* node) { return node ? Request(BwRefreshRequest(*node), node) : -1; }
  int DoubleClick(BwNode* node) { return node ? Request(BwDoubleClickRequest(*node, m_bw), node) : -1; }

  int IsBw() const { return m_bw; }
  const std::vector<Qz_WString>& Catalogs() const { return m_catalogs; }
  std::vector<std::unique_ptr<BwNode>>& Tops() { return m_tops; }
  // Every column text; the header ids name the columns.
  const Qz_Dataset& MemberList() const { return m_members; }
  // The node of a path of captions from the top, or null.
  BwNode* Find(const std::vector<Qz_WString>& captions);

 private:
  int Send(const wchar_t* message, const wchar_t* id, Qz_VariableList& vars, Qz_DatasetList& dss,
           Qz_Dataset& answer);
  void FillTree(const Qz_Dataset& answer, const wchar_t* const* columns, BwNode* parent);
  void FillMemberList(const Qz_Dataset& answer, const wchar_t* const* columns, int kind);
  SERVER_INFO* m_entry = nullptr;
  int m_bw = 1;
  int m_codePage;
  Qz_WString m_stream;
  std::vector<Qz_WString> m_catalogs;
  std::vector<std::unique_ptr<BwNode>> m_tops;
  Qz_Dataset m_members;
};

// The section names in their fixed order.
extern const wchar_t* const kQuerySections[5];
Qz_WString SectionDatasetName(const wchar_t* query, const wchar_t* section);
// The MDX text of the query from its section datasets in the model.
Qz_WString BuildMdxText(const ServiceModel& model, const wchar_t* query);

// An empty exchange dataset "clipboard" (NAME, DSCRPTN, TYPE, CUBE_NAM).
void MakeExchangeDataset(Qz_Dataset& out);
// A tree item may be dropped: not a top item, not "PROPERTIES" or
// "VARIABLES".
int CanDropTreeItem(const BwNode* node);
// The exchange rows of dropped tree items: -1 (nothing) when an item lacks
// the ancestor that names its cube.
int TreeDropRows(const std::vector<const BwNode*>& items, Qz_Dataset& out);
// The exchange rows of member-list rows; levels get ".MEMBERS" when
// forDrop is set (a drop), never for the copy to the clipboard.
void MemberListRows(const Qz_Dataset& members, const std::vector<int>& rows, int forDrop, Qz_Dataset& out);

// A query's sections as the query pane changes them. Each answers 0, or -1
// when it changed nothing (no query, no section dataset, a row outside).
int AddSectionRows(ServiceModel& model, const wchar_t* query, const wchar_t* section, const Qz_Dataset& rows);
int DeleteSectionRow(ServiceModel& model, const wchar_t* query, const wchar_t* section, int row);
int MoveSectionRow(ServiceModel& model, const wchar_t* query, const wchar_t* section, int row, int up);
int ClearSection(ServiceModel& model, const wchar_t* query, const wchar_t* section);
// An edited cell of a section row: the text goes into the column of that id.
int SetSectionCell(ServiceModel& model, const wchar_t* query, const wchar_t* section, int row, const wchar_t* column,
                   const wchar_t* text);
// The five section datasets of a query go with the query (0 when any went).
int DeleteQuerySections(ServiceModel& model, const wchar_t* query);
// The section dataset of the query, or null.
const Qz_Dataset* SectionDataset(const ServiceModel& model, const wchar_t* query, const wchar_t* section);
// The names of the model's member variables of type "Query".
void QueryNames(const ServiceModel& model, std::vector<Qz_WString>& names);
