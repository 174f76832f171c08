/*
 * Walks SAP metadata through CallGatewayService and turns the picked items into MDX text.
 * BwExplorer keeps a tree of BwNode; the level and type code of a node choose a request kind,
 * Request collects the ancestor names as variables, Send makes the call, and the answer lands in
 * the tree or in the flat member list. The free functions work on a ServiceModel instead: picked
 * items become rows of one exchange layout, AddSectionRows stores them in datasets named after
 * query and section, and BuildMdxText reads those datasets back. A successful section edit sets
 * the model's modified flag.
 */
#include "WqbSapExplorer.h"

#include <algorithm>
#include <string>

#include "ServiceModel.h"
#include "WqbHelpers.h"
#include "WqbMessages.h"
#include "WqbRoutes.h"

namespace {

// Position matters in these tables, not only the ids. FillTree puts column 0 into the caption,
// column 1 into the name and column 2 into the type, and MemberListRows reads a member list as
// description, name, type and cube by index. The closing nullptr ends the loops over them.
const wchar_t* const kCubeColumns[] = {L"DSCRPTN", L"CUBE_NAM", L"CUBE_TYPE", nullptr};
const wchar_t* const kDimColumns[] = {L"DSCRPTN", L"DIM_UNAM", L"DIM_TYPE", nullptr};
const wchar_t* const kHryColumns[] = {L"DSCRPTN", L"HRY_UNAM", L"DIM_TYPE", nullptr};
const wchar_t* const kFuncColumns[] = {L"FUNC_NAME", nullptr};
const wchar_t* const kMeasureColumns[] = {L"DSCRPTN", L"MES_UNAM", L"DATA_TYPE", L"CUBE_NAM", nullptr};
const wchar_t* const kMemberColumns[] = {L"DSCRPTN", L"MEM_UNAM", L"MEM_TYPE", L"CUBE_NAM", nullptr};
const wchar_t* const kLevelColumns[] = {L"LVL_CAP", L"LVL_UNAM", L"LVL_TYPE", L"CUBE_NAM", nullptr};
const wchar_t* const kPropertyColumns[] = {L"PRPTY_CAP", L"PRPTY_NAM", L"PRPTY_TYPE", L"CUBE_NAM", nullptr};
const wchar_t* const kVariableColumns[] = {L"DSCRPTN", L"VAR_NAM", L"VAR_TYPE", L"CUBE_NAM", nullptr};
const wchar_t* const kParamColumns[] = {L"PARAM_NAME", L"PARAM_TYPE", L"PARAM_SIZE", nullptr};
// This table has no closing nullptr, because MakeExchangeDataset walks it with a range loop. It
// must not be handed to FillTree or FillMemberList, which run until they meet a null.
const wchar_t* const kExchangeColumns[] = {L"NAME", L"DSCRPTN", L"TYPE", L"CUBE_NAM"};

// A cell as text (case-insensitive column id; byte arrays as ANSI text);
// found is 0 when the answer lacks the column.
Qz_WString Cell(const Qz_Dataset& ds, int row, const wchar_t* column, int* found = nullptr)
{
  for (int c = 0; c < ds.GetColCount(); ++c) {
    if (ds.GetColID(c).CompareNoCase(column) != 0) continue;
    if (found) *found = 1;
    Qz_Variant v;
    if (ds.GetColumn(row, c, v) != 0) return Qz_WString();
    if (v.GetType() == QZ_VT_BINARY) {
      Qz_WString text;
      BufferToText(v.ToBuffer(), text);
      return text;
    }
    return v.ToString();
  }
  if (found) *found = 0;
  return Qz_WString();
}

// Works on an answer without rows too: Cell sets found from the header before it tries to read row
// 0.
int HasColumn(const Qz_Dataset& ds, const wchar_t* column)
{
  int found = 0;
  Cell(ds, 0, column, &found);
  return found;
}

bool SortsBefore(const BwNode& a, const BwNode& b) { return lstrcmpW(a.caption, b.caption) < 0; }

bool IsNamed(const BwNode& node, const wchar_t* name) { return node.name.CompareNoCase(name) == 0; }

// Answers 0 and leaves value untouched for a blank type, so callers can tell "no type" from the
// type code 0.
int TypeNumber(const Qz_WString& type, int& value)
{
  Qz_WString t = type;
  t.Trim();
  if (t.IsEmpty()) return 0;
  value = t.ToInteger();
  return 1;
}

// The pointer stays owned by the model and is writable even through a const model. It dangles once
// the dataset is erased from queryDatasets, as DeleteQuerySections does.
ServiceDataset* FindSection(const ServiceModel& model, const Qz_WString& id)
{
  for (const auto& ds : model.queryDatasets) {
    if (ds->id.CompareNoCase(id) == 0) return ds.get();
  }
  return nullptr;
}

Qz_WString Elements(const Qz_Dataset& ds, int row) { return Cell(ds, row, L"NAME"); }

// A missing section and one without rows both give null, so BuildMdxText needs a single test
// before it writes a clause.
const Qz_Dataset* SectionRows(const ServiceModel& model, const wchar_t* query, const wchar_t* section)
{
  const ServiceDataset* ds = FindSection(model, SectionDatasetName(query, section));
  return ds && ds->table.GetRowCount() > 0 ? &ds->table : nullptr;
}

}  // namespace

// Level 1 is a cube, level 2 a dimension or the fixed VARIABLES node, level 3 a hierarchy or the
// fixed PROPERTIES node. VARIABLES is created with an empty type, so the failed TypeNumber test is
// what leads it to kBwVariables.
int BwRefreshRequest(const BwNode& node)
{
  int type = 0;
  switch (node.Level()) {
  case 1: return kBwDimensions;
  case 2:
    if (!TypeNumber(node.type, type) || type < 0) return kBwVariables;
    return type == 0 || type == 2 || type == 4 ? kBwMeasures : kBwHierarchies;
  case 3: return node.caption.CompareNoCase(L"PROPERTIES") == 0 ? kBwProperties : kBwLevels;
  default: return kBwNone;
  }
}

// With bw 0 a top item is a function, so it asks for parameters. Type 4 asks for members here,
// while a refresh of the same item asks for measures.
int BwDoubleClickRequest(const BwNode& node, int bw)
{
  int type = 0;
  switch (node.Level()) {
  case 1: return bw ? kBwDimensions : kBwParamList;
  case 2:
    if (!TypeNumber(node.type, type) || type < 0) return kBwVariables;
    if (type == 0 || type == 2) return kBwMeasures;
    return type == 4 ? kBwMembers : kBwHierarchies;
  case 3: return IsNamed(node, L"PROPERTIES") ? kBwProperties : kBwLevels;
  default: return kBwNone;
  }
}

BwExplorer::BwExplorer(int codePage, const wchar_t* streamType)
    : m_codePage(codePage), m_stream(streamType), m_members(codePage)
{
}

// Keeps the pointer without copying the entry, so the entry must outlive its use here or be
// replaced by another call. A null entry counts as BW.
void BwExplorer::SetEntry(SERVER_INFO* entry)
{
  m_entry = entry;
  m_bw = !entry || entry->DbType.CompareNoCase(L"SAP-BW") == 0;
}

// Descends one level per caption. Among siblings with the same caption the last one wins, since
// the inner loop does not stop at a match, and an empty path gives null.
BwNode* BwExplorer::Find(const std::vector<Qz_WString>& captions)
{
  std::vector<std::unique_ptr<BwNode>>* level = &m_tops;
  BwNode* found = nullptr;
  for (const Qz_WString& caption : captions) {
    found = nullptr;
    for (auto& n : *level) {
      if (n->caption.Compare(caption) == 0) found = n.get();
    }
    if (!found) return nullptr;
    level = &found->children;
  }
  return found;
}

// The common path of the tree and member requests. It answers -1 without any call when the entry
// is missing, local or not a gateway. The answer is filled only when the call returns 0 and
// delivers "output"; a call that returns 0 without it is turned into -1, so callers can test r
// alone.
int BwExplorer::Send(const wchar_t* message, const wchar_t* id, Qz_VariableList& vars, Qz_DatasetList& dss,
                     Qz_Dataset& answer)
{
  PrintMessage(message);
  // The SAP requests go to web gateways only.
  if (!m_entry || !m_entry->remote || !IsGatewayType(m_entry)) return -1;
  // The route takes a pointer to the stream type, so it gets a copy and m_stream keeps its value
  // for the next request.
  Qz_WString stream = m_stream;
  int r = CallGatewayService(m_entry, m_codePage, Qz_WString(id), &vars, &dss, &stream);
  const Qz_Dataset* output = dss.GetSafeItem(L"output");
  if (r == 0 && output) {
    answer.Assign(*output);
  } else if (r == 0) {
    r = -1;
  }
  // Printed after a failed call as well, so whatever the variables hold by then can still be read.
  PrintVariables(vars);
  return r;
}

// Does not go through Send, because an application server may answer this request too. Only the
// gateway route gets the entry group dataset; the server route starts with an empty dataset list.
// An "output" without rows still counts as success.
int BwExplorer::GetCatalogList()
{
  m_catalogs.clear();
  PrintMessage(L"------------------ Get catalog list -------------------");
  if (!m_entry || !m_entry->remote) return -1;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  Qz_WString stream = m_stream;
  int r;
  if (IsGatewayType(m_entry)) {
    BuildEntryGroupRequest(m_entry, &dss);
    r = CallGatewayService(m_entry, m_codePage, Qz_WString(L"bw_cat_list"), &vars, &dss, &stream);
  } else {
    r = CallServerService(m_entry, m_codePage, Qz_WString(L"bw_cat_list"), &vars, &dss, &stream);
  }
  const Qz_Dataset* output = dss.GetSafeItem(L"output");
  if (r == 0 && output) {
    for (int row = 0; row < output->GetRowCount(); ++row) m_catalogs.push_back(Cell(*output, row, L"CAT_NAM"));
    // A blank choice closes the list, but only when there is at least one catalog: two catalogs
    // give three items, none gives an empty list.
    if (!m_catalogs.empty()) m_catalogs.push_back(Qz_WString());
  }
  PrintVariables(vars);
  return r == 0 && output ? 0 : -1;
}

// Clears the whole tree before asking, so BwNode pointers taken earlier are invalid afterwards and
// a failed request leaves the tree empty. A null catalog is sent as an empty text.
int BwExplorer::GetCubes(const wchar_t* catalog)
{
  m_tops.clear();
  Qz_VariableList vars;
  vars.AddStr(L"CAT_NAM", catalog ? catalog : L"");
  Qz_DatasetList dss;
  BuildEntryGroupRequest(m_entry, &dss);
  Qz_Dataset answer;
  const int r = Send(L"------------------ Get Cube list -------------------", L"bw_cube_list", vars, dss, answer);
  if (r == 0) FillTree(answer, kCubeColumns, nullptr);
  return r;
}

// The answer fills just the caption of each node, since kFuncColumns has one column. That is why
// kBwParamList later sends the caption and not the name.
int BwExplorer::GetFunctionList()
{
  m_tops.clear();
  Qz_VariableList vars;
  Qz_DatasetList dss;
  BuildEntryGroupRequest(m_entry, &dss);
  Qz_Dataset answer;
  const int r =
      Send(L"------------------ Get Function list -------------------", L"r3_func_list", vars, dss, answer);
  if (r == 0) FillTree(answer, kFuncColumns, nullptr);
  return r;
}

// The cube name comes from the item itself, its parent or its grandparent, depending on the kind.
// Dimensions and hierarchies replace the children of the node; the other kinds replace the member
// list, and only after a successful answer, so a failure leaves the previous list in place.
int BwExplorer::Request(int kind, BwNode* node)
{
  if (!node) return -1;
  BwNode* parent = node->parent;
  BwNode* grand = parent ? parent->parent : nullptr;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  Qz_Dataset answer;
  // An ancestor must exist and carry a name; otherwise the request stops with -1 before anything
  // is sent.
  auto needs = [&](const BwNode* n) { return n && !n->name.IsEmpty(); };
  int r = -1;
  switch (kind) {
  case kBwDimensions: {
    // Frees the old subtree before the checks, so pointers to its nodes are invalid even when the
    // request then fails.
    node->children.clear();
    if (!needs(node)) return -1;
    vars.AddStr(L"CUBE_NAM", node->name);
    r = Send(L"------------------ Get Dimension list -------------------", L"bw_dim_list", vars, dss, answer);
    if (r == 0) FillTree(answer, kDimColumns, node);
    // Added whatever the call returned, so the variables of a cube can be asked for even if its
    // dimensions could not be read. It goes in after FillTree and therefore stays last.
    std::unique_ptr<BwNode> v(new BwNode{L"VARIABLES", L"VARIABLES", L"", node, {}});
    node->children.push_back(std::move(v));
    return r;
  }
  case kBwHierarchies: {
    node->children.clear();
    if (!needs(node) || !needs(parent)) return -1;
    vars.AddStr(L"CUBE_NAM", parent->name);
    vars.AddStr(L"DIM_UNAM", node->name);
    r = Send(L"------------------ Get Hierarchy list -------------------", L"bw_hry_list", vars, dss, answer);
    if (r == 0) FillTree(answer, kHryColumns, node);
    std::unique_ptr<BwNode> p(new BwNode{L"PROPERTIES", L"PROPERTIES", L"", node, {}});
    node->children.push_back(std::move(p));
    return r;
  }
  case kBwMeasures:
  case kBwMembers: {
    if (!needs(node) || !needs(parent)) return -1;
    const bool measures = kind == kBwMeasures;
    vars.AddStr(L"CUBE_NAM", parent->name);
    vars.AddStr(measures ? L"MEAS_NAM" : L"MEM_NAM", node->name);
    r = Send(measures ? L"------------------ Get Measure list -------------------"
                      : L"------------------ Get Member list -------------------",
             measures ? L"bw_measure_list" : L"bw_member_list", vars, dss, answer);
    if (r == 0 && !measures) {  // the members answer lacks the cube
      answer.AddColumn(L"CUBE_NAM", QZ_COL_STRING, 255);
      for (int row = 0; row < answer.GetRowCount(); ++row) answer.SetColumn(row, L"CUBE_NAM", parent->name.GetString());
    }
    if (r == 0) FillMemberList(answer, measures ? kMeasureColumns : kMemberColumns, kind);
    return r;
  }
  case kBwVariables:
    // The item here is the VARIABLES node, which has no unique name of its own to send; the cube
    // is its parent.
    if (!needs(parent)) return -1;
    vars.AddStr(L"CUBE_NAM", parent->name);
    r = Send(L"------------------ Get Variable list -------------------", L"bw_variable_list", vars, dss, answer);
    if (r == 0) FillMemberList(answer, kVariableColumns, kind);
    return r;
  case kBwLevels:
  case kBwProperties: {
    const bool levels = kind == kBwLevels;
    // Three generations are involved: hierarchy, dimension and cube. For properties the item is
    // the fixed PROPERTIES node, so its own name is neither checked nor sent.
    if ((levels && !needs(node)) || !needs(parent) || !needs(grand)) return -1;
    vars.AddStr(L"CUBE_NAM", grand->name);
    vars.AddStr(L"DIM_UNAM", parent->name);
    if (levels) vars.AddStr(L"HRY_UNAM", node->name);
    r = Send(levels ? L"------------------ Get Level list -------------------"
                    : L"------------------ Get Prpperties -------------------",
             levels ? L"bw_level_list" : L"bw_property_list", vars, dss, answer);
    if (r == 0) FillMemberList(answer, levels ? kLevelColumns : kPropertyColumns, kind);
    return r;
  }
  case kBwParamList:
    if (node->caption.IsEmpty()) return -1;
    vars.AddStr(L"FUNC_NAME", node->caption);
    r = Send(L"------------------ Get Param list -------------------", L"r3_param_list", vars, dss, answer);
    if (r == 0) FillMemberList(answer, kParamColumns, kind);
    return r;
  default: return -1;
  }
}

// Appends to the children of parent, or to the top items when parent is null. It clears nothing,
// so the caller must empty the list first.
void BwExplorer::FillTree(const Qz_Dataset& answer, const wchar_t* const* columns, BwNode* parent)
{
  auto& list = parent ? parent->children : m_tops;
  for (int row = 0; row < answer.GetRowCount(); ++row) {
    std::unique_ptr<BwNode> node(new BwNode);
    node->parent = parent;
    for (int i = 0; columns[i]; ++i) {
      int found = 0;
      const Qz_WString value = Cell(answer, row, columns[i], &found);
      // A column the answer lacks leaves its field empty instead of dropping the row; only a row
      // without a caption is skipped below.
      if (!found) continue;
      (i == 0 ? node->caption : i == 1 ? node->name : node->type) = value;
    }
    if (node->caption.IsEmpty()) continue;
    // Top items keep the order of the answer; only children are sorted.
    if (!parent) {
      list.push_back(std::move(node));
      continue;
    }
    // Sorted insertion, before the variables and properties nodes.
    auto at = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<BwNode>& n) {
      return IsNamed(*n, L"VARIABLES") || IsNamed(*n, L"PROPERTIES") || SortsBefore(*node, *n);
    });
    // Inserting before the first sibling that sorts later keeps equal captions in answer order:
    // with A and C present, B goes between them and a second A after the first.
    list.insert(at, std::move(node));
  }
}

// Rebuilds the columns as well as the rows, since each kind has its own header. A column missing
// from the answer stays in the list with empty cells.
void BwExplorer::FillMemberList(const Qz_Dataset& answer, const wchar_t* const* columns, int kind)
{
  m_members.ClearAll();
  for (int i = 0; columns[i]; ++i) m_members.AddColumn(columns[i], QZ_COL_STRING, 255);
  const int refHry = kind == kBwVariables && HasColumn(answer, L"REF_HRY");
  for (int row = 0; row < answer.GetRowCount(); ++row) {
    const int r = m_members.AppendRow();
    for (int i = 0; columns[i]; ++i) {
      Qz_WString value = Cell(answer, row, columns[i]);
      // Column 1 is what later becomes the NAME of an exchange row, so it has to be complete here.
      // A property P of dimension D is stored as "D.P".
      if (kind == kBwProperties && i == 1) {
        Qz_WString joined = Cell(answer, row, L"DIM_UNAM");
        joined += L".";
        joined += value;
        value = joined;
      } else if (refHry && i == 1) {
        value += L" INCLUDING ";
        value += Cell(answer, row, L"REF_HRY");
      }
      m_members.SetColumn(r, i, value.GetString());
    }
  }
}

const wchar_t* const kQuerySections[5] = {L"Columns", L"Rows", L"Where", L"Variables", L"Properties"};

// Query "Q1" and section "Rows" give "Q1_Rows". If either part is missing the result is empty,
// which AddSectionRows takes as a refusal.
Qz_WString SectionDatasetName(const wchar_t* query, const wchar_t* section)
{
  if (!query || !*query || !section || !*section) return Qz_WString();
  Qz_WString id(query);
  id += L"_";
  id += section;
  return id;
}

// Appends the clauses in a fixed order: columns, rows with their properties, cube, slicer, SAP
// variables. An empty section leaves out its clause, and properties are written only when there
// are rows, as they belong to that axis.
Qz_WString BuildMdxText(const ServiceModel& model, const wchar_t* query)
{
  std::wstring text;
  Qz_WString cube;
  // The first non-empty cube name wins, taken from row 0 of the columns, then the properties, then
  // the rows. The other two sections do not supply a cube, and without one no FROM is written.
  auto take = [&](const Qz_Dataset* ds) {
    if (ds && cube.IsEmpty()) cube = Cell(*ds, 0, L"CUBE_NAM");
  };
  // Writes before ahead of each element, between after each but the last, and last after the final
  // one. Two row elements A and B become "{ A }*" and "{ B }" on separate lines, the cross product
  // of both sets.
  auto list = [&](const Qz_Dataset& ds, const wchar_t* before, const wchar_t* between, const wchar_t* last) {
    for (int row = 0, n = ds.GetRowCount(); row < n; ++row) {
      text += before;
      text += Elements(ds, row).GetString();
      text += row + 1 < n ? between : last;
    }
  };
  const Qz_Dataset* columns = SectionRows(model, query, L"Columns");
  const Qz_Dataset* rows = SectionRows(model, query, L"Rows");
  const Qz_Dataset* where = SectionRows(model, query, L"Where");
  const Qz_Dataset* variables = SectionRows(model, query, L"Variables");
  const Qz_Dataset* properties = SectionRows(model, query, L"Properties");
  if (columns) {
    text += L"SELECT NON EMPTY { \n";
    list(*columns, L"\t", L", \n", L" \n} ON COLUMNS");
    take(columns);
  }
  if (rows) {
    if (!text.empty()) text += L", \n";
    text += L"NON EMPTY \n";
    list(*rows, L"\t{ ", L" }* \n", L" } \n");
    if (properties) {
      text += L"PROPERTIES \n";
      list(*properties, L"\t", L", \n", L"\n");
      take(properties);
    }
    text += L"ON ROWS";
    take(rows);
  }
  if (!cube.IsEmpty()) text += std::wstring(L"\nFROM [") + cube.GetString() + L"] \n";
  if (where) {
    text += L"WHERE ( \n";
    list(*where, L"\t", L", \n", L" ) \n");
  }
  if (variables) {
    text += L"SAP VARIABLES \n";
    list(*variables, L"\t", L" \n", L"");
  }
  return Qz_WString(text.c_str(), int(text.size()));
}

void MakeExchangeDataset(Qz_Dataset& out)
{
  out.ClearAll();
  out.SetId(L"clipboard");
  for (const wchar_t* c : kExchangeColumns) out.AddColumn(c, QZ_COL_STRING, 255);
}

int CanDropTreeItem(const BwNode* node)
{
  return node && node->Level() > 1 && node->caption.CompareNoCase(L"PROPERTIES") != 0 &&
         node->caption.CompareNoCase(L"VARIABLES") != 0;
}

// All or nothing: one item without a named cube empties the rows already collected. The items
// themselves must not be null.
int TreeDropRows(const std::vector<const BwNode*>& items, Qz_Dataset& out)
{
  MakeExchangeDataset(out);
  for (const BwNode* item : items) {
    const BwNode* cube = item->parent;
    // A level 2 item has the cube as its parent, a level 3 item as its grandparent. A top item has
    // no parent and fails the test below.
    if (cube && item->Level() == 3) cube = cube->parent;
    if (!cube || cube->name.IsEmpty()) {
      out.DeleteAllRows();
      return -1;
    }
    Qz_WString name;
    name.Format(L"%s.MEMBERS", item->name.GetString());
    const int r = out.AppendRow();
    out.SetColumn(r, L"NAME", name.GetString());
    out.SetColumn(r, L"DSCRPTN", item->caption.GetString());
    out.SetColumn(r, L"TYPE", item->type.GetString());
    out.SetColumn(r, L"CUBE_NAM", cube->name.GetString());
  }
  return 0;
}

void MemberListRows(const Qz_Dataset& members, const std::vector<int>& rows, int forDrop, Qz_Dataset& out)
{
  MakeExchangeDataset(out);
  // Among the member lists only that of levels has LVL_UNAM as its second column, so the header
  // tells what the list holds.
  const int levels = forDrop && members.GetColCount() > 1 && members.GetColID(1).CompareNoCase(L"LVL_UNAM") == 0;
  auto cell = [&](int row, int col) {
    Qz_Variant v;
    // A parameter list has only three columns, so its cube cell comes out as an empty text.
    return col < members.GetColCount() && members.GetColumn(row, col, v) == 0 ? v.ToString() : Qz_WString();
  };
  for (int row : rows) {
    Qz_WString name = cell(row, 1);
    if (levels) name += L".MEMBERS";
    const int r = out.AppendRow();
    out.SetColumn(r, L"NAME", name.GetString());
    out.SetColumn(r, L"DSCRPTN", cell(row, 0).GetString());
    out.SetColumn(r, L"TYPE", cell(row, 2).GetString());
    out.SetColumn(r, L"CUBE_NAM", cell(row, 3).GetString());
  }
}

// Three cases: a missing dataset is created, an empty one takes over the whole table with its
// columns, and a filled one gets the rows appended. The model owns a created dataset.
int AddSectionRows(ServiceModel& model, const wchar_t* query, const wchar_t* section, const Qz_Dataset& rows)
{
  const Qz_WString id = SectionDatasetName(query, section);
  if (id.IsEmpty()) return -1;  // no query: the rows would land in a dataset nothing finds
  ServiceDataset* ds = FindSection(model, id);
  if (!ds) {
    std::unique_ptr<ServiceDataset> made(new ServiceDataset);
    made->id = id;
    made->io = L"QUERY";
    made->reserved = L"YES";
    made->table.Assign(rows);
    // Set after Assign, so the table ends up with the section id even if the rows came from a
    // dataset called "clipboard".
    made->table.SetId(id);
    model.queryDatasets.push_back(std::move(made));
  } else if (ds->table.GetRowCount() == 0) {
    ds->table.Assign(rows);
    ds->table.SetId(id);
  } else {
    for (int row = 0; row < rows.GetRowCount(); ++row) {
      const int r = ds->table.AppendRow();
      for (int c = 0; c < rows.GetColCount(); ++c) {
        Qz_Variant v;
        if (rows.GetColumn(row, c, v) != 0) continue;
        // Written by column id and not by index, so the column order of the source need not match
        // that of the section.
        ds->table.SetColumn(r, rows.GetColID(c).GetString(), v.ToString().GetString());
      }
    }
  }
  model.modified = 1;
  return 0;
}

int DeleteSectionRow(ServiceModel& model, const wchar_t* query, const wchar_t* section, int row)
{
  ServiceDataset* ds = FindSection(model, SectionDatasetName(query, section));
  if (!ds || row < 0 || row >= ds->table.GetRowCount()) return -1;
  ds->table.DeleteRow(row);
  model.modified = 1;
  return 0;
}

int MoveSectionRow(ServiceModel& model, const wchar_t* query, const wchar_t* section, int row, int up)
{
  ServiceDataset* ds = FindSection(model, SectionDatasetName(query, section));
  if (!ds || row < 0 || row >= ds->table.GetRowCount()) return -1;
  // The neighbour must exist as well: moving row 0 up gives -1 and moving the last row down gives
  // the row count, and both are refused.
  const int to = up ? row - 1 : row + 1;
  if (to < 0 || to >= ds->table.GetRowCount()) return -1;
  ds->table.MoveRow(row, to);
  model.modified = 1;
  return 0;
}

int ClearSection(ServiceModel& model, const wchar_t* query, const wchar_t* section)
{
  ServiceDataset* ds = FindSection(model, SectionDatasetName(query, section));
  model.modified = 1;
  if (!ds) return -1;
  // The id is saved and set again around ClearAll. The dataset itself stays in the model, so the
  // next AddSectionRows finds it and refills the table.
  const Qz_WString id = ds->table.GetId();
  ds->table.ClearAll();
  ds->table.SetId(id);
  return 0;
}

int SetSectionCell(ServiceModel& model, const wchar_t* query, const wchar_t* section, int row, const wchar_t* column,
                   const wchar_t* text)
{
  ServiceDataset* ds = FindSection(model, SectionDatasetName(query, section));
  // An unknown column id is refused up front, so an edit cannot go to a column the section does
  // not have.
  if (!ds || row < 0 || row >= ds->table.GetRowCount() || ds->table.GetColIndex(column) < 0) return -1;
  if (ds->table.SetColumn(row, column, text) != 0) return -1;
  model.modified = 1;
  return 0;
}

int DeleteQuerySections(ServiceModel& model, const wchar_t* query)
{
  int removed = 0;
  for (const wchar_t* section : kQuerySections) {
    const Qz_WString id = SectionDatasetName(query, section);
    auto& list = model.queryDatasets;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if ((*it)->id.CompareNoCase(id) == 0) {
        list.erase(it);
        ++removed;
        // The erase invalidates the iterator, so the scan has to stop here. At most one dataset
        // per section is removed.
        break;
      }
    }
  }
  if (removed) model.modified = 1;
  return removed ? 0 : -1;
}

// Unlike SectionRows, this also returns a table without rows; null means that no such dataset
// exists.
const Qz_Dataset* SectionDataset(const ServiceModel& model, const wchar_t* query, const wchar_t* section)
{
  const ServiceDataset* ds = FindSection(model, SectionDatasetName(query, section));
  return ds ? &ds->table : nullptr;
}

void QueryNames(const ServiceModel& model, std::vector<Qz_WString>& names)
{
  names.clear();
  for (const auto& v : model.variables) {
    if (v->type.CompareNoCase(L"Query") == 0) names.push_back(v->id);
  }
}
