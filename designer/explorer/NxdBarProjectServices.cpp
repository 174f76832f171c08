// The project explorer bar: service calls of data groups and their service
// lists and layouts. The routes and the service list file are the plain
// classes of NxdServiceCalls.h; this section turns their answers into items
// of the Data tree and elements of the service list document.
#include "NxdBarProject.h"

#include "NxdDialogTemplate.h"

#include <qz/QzDataset.h>
#include <qz/QzProject.h>

#include <algorithm>
#include <vector>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdServiceCalls.h"
#include "NxdShellServices.h"

namespace {

// Data-tree kinds of this section.
enum { kServiceItem = 19, kServiceFolderItem = 32 };

// The built-in adaptor list of the options.
struct AdaptorRow {
  // name is compared without regard to case, and module is what the lookup hands back.
  LPCWSTR name, module;
};
const AdaptorRow kBuiltInAdaptors[] = {
    {L"Server", L"WqAdaptVqServer"}, {L"Local", L"WqAdaptMdb"}, {L"Http", L"WqAdaptHttp"}};

// Both names are variables of a gateway's answer whose values are comma-separated dataset ids.
// LoadServiceLayout reads them to sort datasets into the input and output folders and keeps them
// out of the variables folder.
const wchar_t kInputList[] = L"_orvan_input_dataset_list_";
const wchar_t kOutputList[] = L"_orvan_output_dataset_list_";

// The wait cursor for the time of a request.
class ServiceWait {
 public:
  // SetCursor returns the cursor it replaces, and the destructor puts that one back. The wait
  // cursor therefore lasts as long as the enclosing block, early returns included.
  ServiceWait() : m_old(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  ~ServiceWait() { ::SetCursor(m_old); }

 private:
  HCURSOR m_old;
};

// Cuts the list at its commas, trims the parts and drops empty ones: " a, ,b" gives "a" and "b",
// and an empty list gives an empty vector.
std::vector<CString> SplitIds(const CString& list) {
  std::vector<CString> ids;
  int start = 0;
  // The bound includes the length itself because a trailing comma leaves start there. For "a," the
  // second round starts at 2, finds an empty part and no comma, and ends the loop.
  while (start <= list.GetLength()) {
    int comma = list.Find(L',', start);
    CString id = comma >= 0 ? list.Mid(start, comma - start) : list.Mid(start);
    id.Trim();
    if (!id.IsEmpty()) ids.push_back(id);
    if (comma < 0) break;
    start = comma + 1;
  }
  return ids;
}

BOOL IsType(const CString& type, LPCWSTR name) { return type.CompareNoCase(name) == 0; }

// The last child element of an element (the one SaveDataXml appended).
Qz_DOMElement* LastChildElement(Qz_DOMElement* e) {
  // A null element counts as one without children, so callers get nullptr in both cases.
  int n = e ? e->GetChildElementCount() : 0;
  return n > 0 ? e->GetChildElement(n - 1) : nullptr;
}

// The column indexes of a dataset in the order its items are listed.
enum ColumnOrder { kConstantsFirst, kOriginalPositions };
// Indexes below GetNormalColCount are the normal columns, the rest up to GetColCount are the
// constant ones. With 3 normal columns of 5, kConstantsFirst gives 3, 4, 0, 1, 2. That order
// leaves out constant columns with an empty id, while kOriginalPositions keeps them.
std::vector<int> ColumnsInOrder(const Qz_Dataset& ds, ColumnOrder order) {
  std::vector<int> cols;
  int normal = ds.GetNormalColCount(), all = ds.GetColCount();
  if (order == kConstantsFirst) {
    for (int i = normal; i < all; ++i)
      if (!ds.GetColID(i).IsEmpty()) cols.push_back(i);
    for (int i = 0; i < normal; ++i) cols.push_back(i);
  } else {
    for (int i = 0; i < all; ++i) cols.push_back(i);
    // Sorts the indexes by the position stored in the column info: positions 2, 0, 1 for columns
    // 0, 1, 2 give the order 1, 2, 0. The stable sort leaves columns with equal positions in index
    // order.
    std::stable_sort(cols.begin(), cols.end(), [&ds](int a, int b) {
      return ds.GetColInfo(a)->GetOrgIdx() < ds.GetColInfo(b)->GetOrgIdx();
    });
  }
  return cols;
}

// A text value turned into bytes and read back, or a byte value read, as
// text of the code page.
BOOL DescriptionText(const Qz_Variant& value, UINT cp, CString& out) {
  // A string takes the detour through bytes of cp, so both accepted types end in the same decoding
  // step. For other types the result is FALSE and out keeps its old value.
  if (value.GetType() == QZ_VT_STRING) {
    Qz_AString bytes;
    value.GetStr().ToAString(bytes, cp);
    out = Qz_WString(bytes.GetString(), bytes.GetLength(), cp).GetString();
    return TRUE;
  }
  if (value.GetType() == QZ_VT_BINARY) {
    Qz_Buffer bytes = value.ToBuffer();
    out = Qz_WString(bytes.GetData(), bytes.GetLength(), cp).GetString();
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// ----- the host's defaults -----

CString INxdBarHost::GetServiceAdaptorModule(LPCWSTR name) {
  // A null name matches no row and gives the same empty string as an unknown name.
  for (const AdaptorRow& row : kBuiltInAdaptors)
    if (name && _wcsicmp(row.name, name) == 0) return row.module;
  return CString();
}

CString INxdBarHost::GetServiceAdaptorFolder() {
  wchar_t path[MAX_PATH * 2] = {0};
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  // If the path can't be read, n is 0, the string is empty and no backslash is found, so the
  // result is empty. Otherwise the last backslash stays: "C:\App\x.exe" gives "C:\App\", ready for
  // a file name to be appended.
  CString folder(path, (int)n);
  int cut = folder.ReverseFind(L'\\');
  return cut >= 0 ? folder.Left(cut + 1) : CString();
}

Qz_ExprObject* INxdBarHost::FindProtocolAdaptor(ProjectRecord* record, LPCWSTR scheme) {
  // The project's global object may be absent, so it is tested before its adaptor list is asked
  // for. A null result means that no entry has this scheme as its id, compared without case.
  if (!record || !record->m_pGlobal || !scheme) return nullptr;
  Qz_ProtocolAdpWrapMng* protocols = record->m_pGlobal->GetProtocolAdpWrapMng();
  for (int i = 0; i < protocols->Count(); ++i) {
    const Qz_ProtocolAdpWrapMng::Entry* entry = protocols->GetAt(i);
    if (entry && entry->id.CompareNoCase(scheme) == 0) return entry->object;
  }
  return nullptr;
}

// ----- the routes -----

class CBarProject::ServiceEnv : public INxdServiceEnv {
 public:
  // Keeps a plain pointer to the bar and does not own it. The Call methods below create the object
  // on the stack for one request, so the bar outlives it.
  explicit ServiceEnv(CBarProject* bar) : m_pBar(bar) {}
  CString GetAdaptorModule(LPCWSTR name) override { return m_pBar->Host()->GetServiceAdaptorModule(name); }
  CString GetAdaptorFolder() override { return m_pBar->Host()->GetServiceAdaptorFolder(); }
  CString GetStartXmlPath() override { return m_pBar->m_pProject ? m_pBar->m_pProject->m_strStartXml : CString(); }
  UINT GetDefaultCodePage() override { return GetShellServices()->GetDefaultCodePage(); }
  CString GetHttpLogFile() override {
    CString folder = m_pBar->Host()->GetHttpLogFolder();
    // An empty folder from the host is passed on as an empty file name; without this test the
    // result would be a bare "\nxd_service_http.log".
    if (folder.IsEmpty()) return folder;
    if (folder.Right(1) != L"\\") folder += L"\\";
    return folder + L"nxd_service_http.log";
  }
  Qz_ExprObject* FindProtocolAdaptor(LPCWSTR scheme) override {
    return m_pBar->Host()->FindProtocolAdaptor(m_pBar->m_pProject, scheme);
  }
  Qz_AppGroup* FindAppGroup(LPCWSTR prefix) override {
    ProjectRecord* record = m_pBar->m_pProject;
    return record && record->m_pGlobal ? record->m_pGlobal->GetAppGroup(prefix) : nullptr;
  }

 private:
  CBarProject* m_pBar;
};

// The two lists are passed on by reference and serve both ways: they carry the request in and the
// answer out. A caller that wants to ask again with the same request must save them first, as
// CallGatewayTwice does. A null list gives 0 before a request is made.
int CBarProject::CallGatewayService(ProjectGroupItem* group, int kind, LPCWSTR service, Qz_VariableList* variables,
                                    Qz_DatasetList* datasets, int split) {
  if (!variables || !datasets) return 0;
  ServiceEnv env(this);
  return NxdServiceCaller(&env).CallGateway(group, kind, service, *variables, *datasets, split);
}

int CBarProject::CallLocalDbService(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList* variables,
                                    Qz_DatasetList* datasets) {
  if (!variables || !datasets) return 0;
  ServiceEnv env(this);
  return NxdServiceCaller(&env).CallLocalDb(group, kind, service, *variables, *datasets);
}

int CBarProject::CallPlatformServerService(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList* variables,
                                           Qz_DatasetList* datasets) {
  if (!variables || !datasets) return 0;
  ServiceEnv env(this);
  return NxdServiceCaller(&env).CallPlatformServer(group, kind, service, *variables, *datasets);
}

// ----- the service list document -----

CString CBarProject::GetServiceListPath() {
  // The file name depends on the project's name, so without a project the path is empty.
  if (!m_pProject) return CString();
  return NxdServiceListFile::PathOf(GetShellServices()->GetProgramFolder(), m_pProject->m_strName);
}

void CBarProject::LoadServiceDocument() {
  CString name = m_pProject ? m_pProject->m_strName : CString();
  NxdServiceListFile::Load(m_serviceDoc, GetServiceListPath(), name);
}

void CBarProject::InitServiceDocument() {
  // The cast gives both branches of the conditional the same pointer type; without a project the
  // document is set up with an empty name.
  NxdServiceListFile::Init(m_serviceDoc, m_pProject ? (LPCWSTR)m_pProject->m_strName : L"");
}

int CBarProject::SaveServiceDocument() {
  if (!m_pProject) return 0;
  CString path = GetServiceListPath();
  if (NxdServiceListFile::Save(m_serviceDoc, path, m_pProject->GetCodePage())) return 1;
  CString line;
  // An empty path would leave the message without a subject, so the project's name stands in for
  // it.
  line.Format(L"Fail to save service list: %s", path.IsEmpty() ? (LPCWSTR)m_pProject->m_strName : (LPCWSTR)path);
  Host()->PrintMessage(line);
  return 0;
}

// ----- requests of the commands -----

int CBarProject::RequestServiceList(ProjectGroupItem* group, Qz_VariableList& vars, Qz_DatasetList& dss) {
  // The group's type decides the route. A type without a route returns 1 with both lists
  // unchanged, so LoadServiceList finds no "output" dataset and ends without touching the cache.
  switch (NxdServiceRouteOf(group->m_strType)) {
    case kServiceRouteGateway: {
      // The lists are copied before the first try because a failed call may have changed them. The
      // second try, with split 0, must start from the same request, including a name_filter the
      // caller added.
      Qz_VariableList savedVars;
      savedVars.Assign(vars);
      Qz_DatasetList savedDss(dss);
      if (CallGatewayService(group, kServiceList, L"", &vars, &dss, 1)) return 1;
      vars.Assign(savedVars);
      dss.Assign(savedDss);
      return CallGatewayService(group, kServiceList, L"", &vars, &dss, 0);
    }
    case kServiceRouteLocal:
      return CallLocalDbService(group->m_pAppGroup, kServiceList, L"", &vars, &dss);
    case kServiceRoutePlatform:
      return CallPlatformServerService(group->m_pAppGroup, kServiceList, L"dbm_svc_get_svclist", &vars, &dss);
    default:
      return 1;
  }
}

// A gateway request (first kind, split flag) and, when it fails, a second
// one (second kind, split 0) with the lists as they were before the first.
int CBarProject::CallGatewayTwice(ProjectGroupItem* group, int firstKind, int firstSplit, int secondKind,
                                  LPCWSTR service, Qz_VariableList& vars, Qz_DatasetList& dss) {
  // Copies of both lists are needed since the calls write their answer into them. When the second
  // call fails too, the lists keep what that call left there, and callers build their error text
  // from it.
  Qz_VariableList savedVars;
  savedVars.Assign(vars);
  Qz_DatasetList savedDss(dss);
  if (CallGatewayService(group, firstKind, service, &vars, &dss, firstSplit)) return 1;
  vars.Assign(savedVars);
  dss.Assign(savedDss);
  return CallGatewayService(group, secondKind, service, &vars, &dss, 0);
}

int CBarProject::RequestServiceLayout(ProjectGroupItem* group, LPCWSTR service, Qz_VariableList& vars,
                                      Qz_DatasetList& dss) {
  switch (NxdServiceRouteOf(group->m_strType)) {
    case kServiceRouteGateway:
      // SAP gateways get no second try.
      if (IsType(group->m_strType, L"SAP"))
        return CallGatewayService(group, kServiceLayout, service, &vars, &dss, 1) ? 1 : 0;
      // Both tries ask for the layout and differ in the split flag, 1 first and then 0.
      return CallGatewayTwice(group, kServiceLayout, 1, kServiceLayout, service, vars, dss);
    case kServiceRouteLocal:
      return CallLocalDbService(group->m_pAppGroup, kServiceLayout, service, &vars, &dss);
    case kServiceRoutePlatform:
      return CallPlatformServerService(group->m_pAppGroup, kServiceLayout, service, &vars, &dss);
    default:
      return 1;
  }
}

// Gets what ExecuteService needs to build its parameter dialog. For a gateway the second try calls
// the service itself, so a return of 1 does not prove that a layout came back; the caller has to
// look at ErrorCode as well.
int CBarProject::RequestServiceDescription(ProjectGroupItem* group, LPCWSTR service, Qz_VariableList& vars,
                                           Qz_DatasetList& dss) {
  switch (NxdServiceRouteOf(group->m_strType)) {
    case kServiceRouteGateway:
      // The layout is asked at the group's whole URL, as Refresh asks it (cut
      // at its last "/", the group's gateway is not reached).
      return CallGatewayTwice(group, kServiceLayout, 1, kServiceCall,
                              service, vars, dss);
    case kServiceRouteLocal:
      return CallLocalDbService(group->m_pAppGroup, kServiceCall, service, &vars, &dss);
    case kServiceRoutePlatform:
      return CallPlatformServerService(group->m_pAppGroup, kServiceCall, service, &vars, &dss);
    default:
      return 1;
  }
}

// The lists hold the values entered in the dialog when this is called and the service's answer
// afterwards. A gateway gets a single try here, so a failed execution is not repeated.
int CBarProject::RequestServiceExecution(ProjectGroupItem* group, LPCWSTR service, Qz_VariableList& vars,
                                         Qz_DatasetList& dss) {
  switch (NxdServiceRouteOf(group->m_strType)) {
    case kServiceRouteGateway:
      // The service itself is called (the layout call would send nothing).
      return CallGatewayService(group, kServiceCall, service, &vars, &dss, 0);
    case kServiceRouteLocal:
      return CallLocalDbService(group->m_pAppGroup, kServiceLayout, service, &vars, &dss);
    case kServiceRoutePlatform:
      return CallPlatformServerService(group->m_pAppGroup, kServiceLayout, service, &vars, &dss);
    default:
      return 1;
  }
}

// A server reports its own errors in the answer's ErrorCode and ErrorMsg
// while the call itself succeeds: such an answer is a failure too. 1 (the
// line printed) when the answer holds an ErrorCode other than 0.
int CBarProject::PrintServerRefusal(const Qz_VariableList& vars) {
  // The variable is looked up first, so a missing ErrorCode reads as an empty code. The comparison
  // is on the trimmed text: " 0 " and an empty value pass, while "-1" or "00" count as a refusal.
  CString code = vars.FindId(L"ErrorCode") >= 0 ? CString(vars.GetSafeItem(L"ErrorCode").ToString().GetString())
                                                : CString();
  code.Trim();
  if (code.IsEmpty() || code == L"0") return 0;
  CString line;
  line.Format(L"Fail to get service layout: %s (ErrorCode %s)", (LPCWSTR)NxdServiceErrorText(vars), (LPCWSTR)code);
  Host()->PrintMessage(line);
  return 1;
}

// format must contain exactly one %s, which receives the error text taken from vars.
void CBarProject::PrintServiceFailure(LPCWSTR format, const Qz_VariableList& vars) {
  CString line;
  line.Format(format, (LPCWSTR)NxdServiceErrorText(vars));
  Host()->PrintMessage(line);
}

// ----- items -----

HTREEITEM CBarProject::FindOrAddServiceFolder(CNxdTreeView* tree, HTREEITEM groupItem, LPCWSTR name) {
  // Both kind and text must match, so a service with the same name as a folder is not taken for
  // one. The text comparison is case-sensitive.
  for (HTREEITEM c = tree->GetChildItem(groupItem); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemKind(c) == kServiceFolderItem && tree->GetItemText(c) == name) return c;
  return tree->InsertItem(name, kServiceFolderItem, 0, groupItem, TVI_LAST, nullptr);
}

// Turns an id into a folder and a name. With shorten, "grp:load.v1" first loses everything from
// its first dot, and "grp:load" then becomes the item "load" in the folder "grp". Only the first
// colon divides, so "a:b:c" gives the item "b:c" in the folder "a". The element is attached to the
// item as its object.
HTREEITEM CBarProject::AddServiceItem(CNxdTreeView* tree, HTREEITEM groupItem, LPCWSTR id, BOOL shorten,
                                      Qz_DOMElement* element) {
  CString name(id);
  if (shorten && name.Find(L'.') >= 0) name = name.Left(name.Find(L'.'));
  HTREEITEM parent = groupItem;
  int colon = name.Find(L':');
  if (colon >= 0) {
    parent = FindOrAddServiceFolder(tree, groupItem, name.Left(colon));
    name = name.Mid(colon + 1);
    if (!parent) return nullptr;
  }
  return tree->InsertItem(name, kServiceItem, 0, parent, TVI_LAST, element);
}

HTREEITEM CBarProject::FindOrAddFolderItem(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text, int kind,
                                           HTREEITEM& folder) {
  // folder belongs to the caller and starts as null. The item is made at the first call and reused
  // later, so a section without entries gets no folder.
  if (!folder) folder = tree->InsertItem(text, kind, 0, parent, TVI_LAST, nullptr);
  return folder;
}

// A dataset item below folder (its rows already dropped), the dataset's
// element in the service's cache element (with io when given), and its
// column items. keepCopy: the item holds an empty copy of the dataset.
void CBarProject::AddDatasetItem(CNxdTreeView* tree, HTREEITEM folder, Qz_Dataset& ds, Qz_DOMElement* service,
                                 LPCWSTR io, int order, BOOL keepCopy) {
  Qz_Dataset* copy = nullptr;
  if (keepCopy) {
    // The copy is handed to the tree item as its object. Until InsertItem succeeds it still
    // belongs to this method, hence the delete on failure.
    copy = new Qz_Dataset(ds);
    copy->DeleteAllRows();
  }
  HTREEITEM item = tree->InsertItem(ds.GetId().GetString(), kExpDataset, 0, folder, TVI_LAST, copy);
  if (!item) {
    delete copy;
    return;
  }
  // The order of the conditions matters: the dataset is saved even when io is null, and the
  // attribute is added only after a save that reported success, when the last child is the new
  // element.
  if (service && ds.SaveDataXml(service, 1, 1) > 0 && io)
    if (Qz_DOMElement* e = LastChildElement(service)) e->AddAttrStr(L"io", io);
  for (int col : ColumnsInOrder(ds, (ColumnOrder)order))
    tree->InsertItem(ds.GetColID(col).GetString(), kExpColumn, 0, item, TVI_LAST, nullptr);
}

// ----- the commands -----

int CBarProject::LoadServiceList(HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR filter) {
  CNxdTreeView* tree = GetDataTree();
  if (!tree || !groupItem || !group || !m_pProject) return 0;
  // The old items go first because they hold pointers to elements of the cache, which
  // ClearChildList below removes.
  tree->DeleteChildItems(groupItem);
  Qz_VariableList vars;
  Qz_DatasetList dss;
  if (filter) vars.AddStr(L"name_filter", filter);
  if (!RequestServiceList(group, vars, dss)) {
    PrintServiceFailure(L"Fail to get service list: %s", vars);
    return 0;
  }
  Qz_Dataset* output = dss.GetSafeItem(L"output");
  // An answer without an "output" dataset counts as success and leaves the cached list and its
  // file as they were.
  if (!output) return 1;
  CString groupId = tree->GetItemText(groupItem);
  // The branch below uses the result of FindTagRecurs without a test, so the DataGroups element
  // has to be set up before that point.
  if (!m_serviceDoc.FindTagRecurs(L"DataGroups")) InitServiceDocument();
  // The cache finds a group by the text of its tree item, so this text is also what is stored as
  // Id for a new group.
  Qz_DOMElement* cache = NxdServiceListFile::FindGroup(m_serviceDoc, groupId);
  if (cache) {
    cache->ClearChildList();
  } else {
    cache = m_serviceDoc.FindTagRecurs(L"DataGroups")->AddChildElement(QZ_NODE_ELEMENT, L"DataGroup");
    cache->AddAttrStr(L"Id", groupId);
    cache->AddAttrStr(L"Type", group->m_strType);
  }
  for (int row = 0; row < output->GetRowCount(); ++row) {
    Qz_Variant value;
    output->GetColumn(row, L"name", value);
    CString id = value.ToString().GetString();
    Qz_DOMElement* element = cache->AddChildElement(QZ_NODE_ELEMENT, L"Service");
    // The element keeps the full id while the tree item shows the shortened one. Passing the
    // element along lets LoadServiceLayout later store the layout beneath it.
    element->AddAttrStr(L"Id", id);
    AddServiceItem(tree, groupItem, id, TRUE, element);
  }
  if (output->GetRowCount() > 0) tree->GetTreeCtrl().Expand(groupItem, TVE_TOGGLE);
  tree->SortChildren(groupItem);
  tree->Invalidate();
  SaveServiceDocument();
  return 1;
}

// Rebuilds one service's subtree and its cache element from a fresh layout answer. The group
// record comes from the nearest data group above the item, and the project must be loaded. A
// failed request returns before anything is deleted, so the layout shown earlier remains.
int CBarProject::LoadServiceLayout(HTREEITEM serviceItem) {
  CNxdTreeView* tree = GetDataTree();
  HTREEITEM groupItem = tree && serviceItem ? tree->FindAncestorOfKind(serviceItem, kExpDataGroup) : nullptr;
  auto* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
  if (!group || !m_pProject) return 0;
  CString service = tree->GetItemText(serviceItem);
  HTREEITEM parent = tree->GetParentItem(serviceItem);
  // Undoes the split made by AddServiceItem: folder "grp" and item "load" are sent as "grp:load".
  if (parent && tree->GetItemKind(parent) == kServiceFolderItem) service = tree->GetItemText(parent) + L":" + service;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  {
    ServiceWait wait;
    if (!RequestServiceLayout(group, service, vars, dss)) {
      PrintServiceFailure(L"Fail to get service layout: %s", vars);
      return 0;
    }
  }
  // Child items are removed before the element's children, so the tree holds no items for cache
  // content that is already gone.
  tree->DeleteChildItems(serviceItem);
  auto* element = static_cast<Qz_DOMElement*>(tree->GetItemObject(serviceItem));
  if (element) element->ClearChildList();
  int route = NxdServiceRouteOf(group->m_strType);
  HTREEITEM input = nullptr, output = nullptr;
  // This part reads answers that describe themselves through variables. Local and platform answers
  // skip it and have their datasets listed further down. For a group without a route both lists
  // are empty, so the service ends up without children.
  if (route != kServiceRouteLocal && route != kServiceRoutePlatform) {
    HTREEITEM variables = nullptr;
    Qz_DOMElement* cachedVars = nullptr;
    for (int i = 0; i < vars.Count(); ++i) {
      CString id = vars.Id(i).GetString();
      if (id == kInputList || id == kOutputList) continue;
      FindOrAddFolderItem(tree, serviceItem, L"variables", kExpVariables, variables);
      tree->InsertItem(id, kExpVariable, 0, variables, TVI_LAST, nullptr);
      // The Variables element is made with the first real variable and reused for the rest, in
      // step with the tree's variables folder.
      if (element && !cachedVars) cachedVars = element->AddChildElement(QZ_NODE_ELEMENT, L"Variables");
      if (cachedVars) cachedVars->AddChildElement(QZ_NODE_EMPTY, L"Var")->AddAttrStr(L"Id", id);
    }
    struct ListRow {
      LPCWSTR variable, folder;
      HTREEITEM* item;
    } lists[] = {{kInputList, L"input", &input}, {kOutputList, L"output", &output}};
    for (const ListRow& list : lists) {
      // Datasets appear in the order of the ids in the list variable. An id without a matching
      // dataset in the answer is skipped and does not create a folder.
      for (const CString& id : SplitIds(vars.GetSafeItem(list.variable).ToString().GetString())) {
        Qz_Dataset* ds = dss.GetSafeItem(id);
        if (!ds) continue;
        FindOrAddFolderItem(tree, serviceItem, list.folder, kExpDatasets, *list.item);
        // Rows are dropped before AddDatasetItem saves the dataset, so the service list file gets
        // the structure without the data.
        ds->DeleteAllRows();
        AddDatasetItem(tree, *list.item, *ds, element, list.folder, kConstantsFirst, FALSE);
      }
    }
  }
  // A gateway's answer comes here only if neither list variable led to a dataset. Its datasets are
  // then shown under output without the help of the lists.
  if (route == kServiceRouteLocal || route == kServiceRoutePlatform || (!input && !output)) {
    // An answer without datasets: the service itself is asked once more, by
    // its group's route.
    if (dss.Count() == 0 && route != kServiceRouteNone) {
      ServiceWait wait;
      // The result is not tested: if no datasets arrive, the loop below has nothing to add and the
      // load still finishes and saves.
      if (route == kServiceRouteGateway) CallGatewayService(group, kServiceCall, service, &vars, &dss, 0);
      else RequestServiceDescription(group, service, vars, dss);
    }
    for (int i = 0; i < dss.Count(); ++i) {
      Qz_Dataset* ds = dss.GetItem(i);
      // A dataset named "input" in any letter case is the request's side and does not belong in
      // the output folder.
      if (ds->GetId().CompareNoCase(L"input") == 0) continue;
      ds->DeleteAllRows();
      FindOrAddFolderItem(tree, serviceItem, L"output", kExpDatasets, output);
      // A null io leaves the cached element without that attribute. Unlike the list branch above,
      // the item gets an empty copy of the dataset as its object.
      AddDatasetItem(tree, output, *ds, element, nullptr, kConstantsFirst, TRUE);
    }
  }
  tree->ExpandItem(serviceItem, TRUE);
  // input and output are null when their folder was not needed.
  if (input) tree->ExpandItem(input, TRUE);
  if (output) tree->ExpandItem(output, TRUE);
  tree->Invalidate();
  SaveServiceDocument();
  return 1;
}

// Runs in two rounds. The first obtains a description of the service, from which the host's dialog
// collects parameters; the second sends them and shows the datasets that come back. Failures,
// refusals and a cancelled dialog return 0 before the old child items are removed.
int CBarProject::ExecuteService(HTREEITEM serviceItem) {
  CNxdTreeView* tree = GetDataTree();
  HTREEITEM groupItem = tree && serviceItem ? tree->FindAncestorOfKind(serviceItem, kExpDataGroup) : nullptr;
  auto* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
  if (!group || !m_pProject) return 0;
  CString service = tree->GetItemText(serviceItem);
  Qz_VariableList vars;
  Qz_DatasetList dss;
  int route = NxdServiceRouteOf(group->m_strType);
  {
    ServiceWait wait;
    if (route != kServiceRouteNone && !RequestServiceDescription(group, service, vars, dss)) {
      PrintServiceFailure(L"Fail to get service layout: %s", vars);
      return 0;
    }
  }
  // The gateway's second try calls the service itself, whose refusal comes
  // as a successful call: its variables are no layout.
  if (route == kServiceRouteGateway && PrintServerRefusal(vars))
    return 0;
  Qz_Dataset* answer = dss.GetSafeItem(L"output");
  // A column index of -1 covers both a missing "output" dataset and a missing "value" column, so
  // the test of col below also protects the use of answer. GetColumn reports success with 0, and
  // the text is decoded only after that.
  int col = answer ? answer->GetColIndex(L"value") : -1;
  Qz_Variant value;
  CString description;
  BOOL described = col >= 0 && answer->GetRowCount() >= 1 && answer->GetColumn(0, col, value) == 0 &&
                   DescriptionText(value, GetShellServices()->GetDefaultCodePage(), description);
  // A gateway's layout call answers with the layout already read into
  // variables and datasets: the layout document is made of them.
  if (!described && route == kServiceRouteGateway) described = NxdLayoutTextOfAnswer(vars, dss, description);
  if (!described) {
    // the answer came, but it holds no layout to show
    Host()->PrintMessage(L"Fail to get service layout: the answer holds no layout of the service.");
    return 0;
  }
  // Fresh lists keep the description's variables and datasets out of the execution request. The
  // dialog fills them, the request sends them and the answer comes back in them.
  Qz_VariableList request;
  Qz_DatasetList requestSets;
  // The third argument is false for a local database group and true for the other routes. Any
  // answer but IDOK leaves the tree and the cache alone.
  if (Host()->RunServiceParamDialog(this, description, route != kServiceRouteLocal, request, requestSets) != IDOK) return 0;
  {
    ServiceWait wait;
    if (!RequestServiceExecution(group, service, request, requestSets)) {
      PrintServiceFailure(L"Fail to get service layout: %s", request);
      return 0;
    }
  }
  // request now holds the answer's variables, so an ErrorCode in it comes from the service.
  // Testing here, before the deletion, keeps the earlier items in place after a refusal.
  if (PrintServerRefusal(request)) return 0;
  tree->DeleteChildItems(serviceItem);
  auto* element = static_cast<Qz_DOMElement*>(tree->GetItemObject(serviceItem));
  if (element) element->ClearChildList();
  HTREEITEM output = nullptr;
  for (int i = 0; i < requestSets.Count(); ++i) {
    Qz_Dataset* ds = requestSets.GetItem(i);
    if (ds->GetId().CompareNoCase(L"input") == 0) continue;
    ds->DeleteAllRows();
    FindOrAddFolderItem(tree, serviceItem, L"output", kExpDatasets, output);
    // Here the columns follow their original positions, whereas the layout commands list the
    // constant columns first.
    AddDatasetItem(tree, output, *ds, element, nullptr, kOriginalPositions, TRUE);
  }
  if (output) tree->GetTreeCtrl().Expand(serviceItem, TVE_TOGGLE);
  tree->Invalidate();
  SaveServiceDocument();
  return 1;
}

// Fills a group from the service list document without asking a server. No DataGroups element, or
// no entry for this group, is a success that adds nothing. If an item can't be inserted the result
// is 0, and the services added before it stay, unsorted.
int CBarProject::LoadCachedServices(LPCWSTR groupId, HTREEITEM groupItem) {
  CNxdTreeView* tree = GetDataTree();
  if (!tree || !groupItem) return 0;
  if (!m_serviceDoc.FindTagRecurs(L"DataGroups")) return 1;
  Qz_DOMElement* cache = NxdServiceListFile::FindGroup(m_serviceDoc, groupId);
  NxdFormReader reader(Host()->GetComponentImages());
  for (int i = 0; cache && i < cache->GetChildElementCount(); ++i) {
    Qz_DOMElement* element = cache->GetChildElement(i);
    CString id = element->GetAttrStr(L"Id").GetString();
    // Nothing is cut off here, so an id like "load.v1" is shown with its ending, while
    // LoadServiceList would show "load".
    HTREEITEM item = AddServiceItem(tree, groupItem, id, FALSE, element);
    if (!item) return 0;
    CString status;
    status.Format(L"loading data group service %s::%s ...", groupId, (LPCWSTR)id);
    Host()->SetStatusText(status);
    // A new model for each service keeps the variables and datasets of one from turning up under
    // the next.
    NxdExplorerItem model;
    reader.FillServiceVariables(element, &model);
    reader.FillServiceDatasets(element, &model);
    InsertChildren(tree, item, model);
  }
  tree->SortChildren(groupItem);
  return 1;
}

// ----- the small service dialogs -----

namespace {

// A small dialog from a template in memory: a caption, a read-only text
// (may be empty), a prompt with an edit box and OK/Cancel.
struct ServiceDialogData {
  // A borrowed pointer that must stay valid while the dialog is open. Null means that the template
  // has no text box; value is written only on OK.
  LPCWSTR text;
  CString value;
};

// These ids must differ from IDOK and IDCANCEL, because the controls' own notifications reach the
// dialog procedure through WM_COMMAND too.
enum { kServiceDlgText = 100, kServiceDlgEdit = 101 };

INT_PTR CALLBACK ServiceDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // The pointer is null until WM_INITDIALOG has stored it, and Windows can send messages before
  // that. This is why the OK branch tests data.
  auto* data = reinterpret_cast<ServiceDialogData*>(::GetWindowLongPtrW(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dlg, DWLP_USER, lp);
    data = reinterpret_cast<ServiceDialogData*>(lp);
    if (data->text) {
      // The edit box breaks lines at CR LF only.
      CString shown(data->text);
      // Two steps keep existing CR LF pairs whole: "a\r\nb\nc" first becomes "a\nb\nc" and then
      // gets CR LF at both breaks. Replacing "\n" directly would double the CR of the first one.
      shown.Replace(L"\r\n", L"\n");
      shown.Replace(L"\n", L"\r\n");
      ::SetDlgItemTextW(dlg, kServiceDlgText, shown);
    }
    // TRUE lets the dialog manager set the initial keyboard focus.
    return TRUE;
  }
  // Closing the window from its caption arrives as IDCANCEL too, so this branch ends the dialog in
  // that case as well.
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    if (LOWORD(wp) == IDOK && data) {
      HWND edit = ::GetDlgItem(dlg, kServiceDlgEdit);
      // The length excludes the terminating null, hence n + 1 for both the buffer and the limit.
      // ReleaseBuffer then sets the string's length from the text actually copied.
      int n = ::GetWindowTextLengthW(edit);
      ::GetWindowTextW(edit, data->value.GetBuffer(n + 1), n + 1);
      data->value.ReleaseBuffer();
    }
    ::EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Builds the template in memory and runs it modally. value changes only when the answer is IDOK; a
// cancelled dialog and one that could not be created both return IDCANCEL.
int CBarProject::RunServiceTextDialog(CWnd* parent, LPCWSTR caption, LPCWSTR text, LPCWSTR prompt, LPCWSTR okText,
                                      CString& value) {
  const short width = 260, textHeight = text ? 120 : 0;
  std::vector<WORD> t;
  using nxddlg::AddItem;
  // The last argument is the number of controls and must match the AddItem calls below: five with
  // the text box, four without. The height is 182 with text and 62 without.
  nxddlg::Begin(t, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, width, (short)(textHeight + 62),
                caption, (WORD)(text ? 5 : 4));
  short y = 6;
  if (text) {
    AddItem(t, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 6, y, width - 12, textHeight - 6,
            kServiceDlgText, 0x0081, L"");
    // Moves the remaining controls below the text box. With text the prompt sits at 120, the edit
    // box at 132 and the buttons at 154; without text they are at 6, 18 and 40.
    y = textHeight;
  }
  AddItem(t, SS_LEFT, 6, y, width - 12, 10, 0xFFFF, 0x0082, prompt);
  AddItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, (short)(y + 12), width - 12, 14, kServiceDlgEdit, 0x0081, L"");
  // The two buttons are 50 wide and start at 148 and 204, which leaves a gap of 6 between them and
  // a margin of 6 at the right edge.
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, width - 112, (short)(y + 34), 50, 14, IDOK, 0x0080, okText);
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, width - 56, (short)(y + 34), 50, 14, IDCANCEL, 0x0080, L"Cancel");
  ServiceDialogData data{text, CString()};
  // The call returns after the dialog has closed, so the template and data can live on this stack
  // frame.
  INT_PTR answer = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                             parent ? parent->GetSafeHwnd() : nullptr, ServiceDialogProc,
                                             reinterpret_cast<LPARAM>(&data));
  if (answer != IDOK) return IDCANCEL;
  value = data.value;
  return IDOK;
}

void CBarProject::OnRefreshFiltered() {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  // Only a data group's item carries the group record the request needs.
  if (!item || tree != GetDataTree() || tree->GetItemKind(item) != kExpDataGroup) return;
  CString filter;
  if (Host()->RunServiceFilterDialog(this, filter) != IDOK) return;
  // Created after the filter dialog has closed, so the wait cursor covers the request and the
  // rebuilding of the list but not the user's typing.
  ServiceWait wait;
  LoadServiceList(item, static_cast<ProjectGroupItem*>(tree->GetItemObject(item)), filter);
}

void CBarProject::OnExecuteService() {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  // The tree is compared with the Data tree before the kind is read, so an item of another tree
  // with the same kind number does not start a service.
  if (item && tree == GetDataTree() && tree->GetItemKind(item) == kServiceItem) ExecuteService(item);
}
