/*
 * Carries a service call from the workbench to the module export that handles it, and builds the
 * requests and reads the answers around such calls. CallService picks the local, gateway or server
 * route from the entry; each route ends in Dispatch, which finds the export name in one table and
 * calls it through an adaptor loaded for that call. The Build functions replace a dataset list
 * with a single one-row "input" dataset. GetErrorInfo and GetListenerInfo pick results out of a
 * variable list, while the remaining functions convert variables from dialog rows and print them.
 */
#include "WqbRoutes.h"

#include "QzWqAdaptor.h"
#include "ServiceModel.h"
#include "WqbMessages.h"
#include "WqbSettings.h"

namespace {

// Service id and the export of each route (null: UserSvcCall).
struct RouteRow {
  const wchar_t* id;
  const char* local;
  const char* gateway;
  const char* server;
};

// A null means the route has no export of its own for the service: dbm_svc_get_schemalist has one
// on the gateway, while the local and server routes send it through UserSvcCall. RouteId exposes
// the rows by index, so their order is visible to callers.
const RouteRow kRoutes[] = {
    {L"dbm_svc_get_svclist", "GetSvcList", "GetSvcList", "GetSvcList"},
    {L"dbm_svc_get_varinfo", "GetVarInfo", "GetVarInfo", "GetVarInfo"},
    {L"dbm_svc_get_tablelist", "GetTableList", "GetTableList", "GetTableList"},
    {L"dbm_svc_exec_sql", "ExecSql", "ExecSql", "ExecSql"},
    {L"dbm_svc_get_plan", "GetPlan", "GetPlan", "GetPlan"},
    {L"dbm_svc_get_collist", "GetColList", "GetColList", "GetColList"},
    {L"dbm_svc_get_idxlist", "GetIdxList", "GetIdxList", "GetIdxList"},
    {L"dbm_svc_load_svc", nullptr, "GetSvcLoad", "GetSvcLoad"},
    {L"dbm_svc_save_svc", nullptr, "GetSvcSave", "GetSvcSave"},
    {L"dbm_svc_delete_svc", nullptr, "GetSvcDelete", "GetSvcDelete"},
    {L"dbm_svc_get_schemalist", nullptr, "GetSchemaList", nullptr},
    {L"dbm_svc_compile", nullptr, "SvcCompile", "SvcCompile"},
    {L"dbm_svc_get_msg", nullptr, "GetReturnMsg", "GetReturnMsg"},
    {L"bw_cat_list", nullptr, "GetCatalog", nullptr},
    {L"bw_cube_list", nullptr, "GetCubes", nullptr},
    {L"bw_dim_list", nullptr, "GetDimension", nullptr},
    {L"bw_measure_list", nullptr, "GetMeasures", nullptr},
    {L"bw_member_list", nullptr, "GetMembers", nullptr},
    {L"bw_variable_list", nullptr, "GetVariables", nullptr},
    {L"bw_property_list", nullptr, "GetProperties", nullptr},
    {L"bw_hry_list", nullptr, "GetHierarchies", nullptr},
    {L"bw_level_list", nullptr, "GetLevel", nullptr},
    {L"r3_func_list", nullptr, "GetFuncList", nullptr},
    {L"r3_param_list", nullptr, "GetParamList", nullptr},
};

int Dispatch(int route, SERVER_INFO* entry, int codePage, Qz_WString& serviceId, Qz_VariableList* vars,
             Qz_DatasetList* dss, Qz_WString* streamType)
{
  // The adaptor lives for this one call, so the module path is worked out from the entry each
  // time. A null entry loads with an empty path.
  QzWqAdaptor adaptor;
  adaptor.Load(entry ? EntryModulePath(*entry).GetString() : L"");
  const char* name = RouteExportName(route, serviceId);
  // UserSvcCall serves many services and therefore needs the service id. The named exports stand
  // for one service each and are called without it.
  if (lstrcmpA(name, "UserSvcCall") == 0)
    return adaptor.UserSvcCall(entry, (UINT)codePage, &serviceId, vars, dss, streamType);
  if (lstrcmpA(name, "GetSvcSave") == 0) return adaptor.GetSvcSave(entry, (UINT)codePage, vars, dss, streamType);
  return adaptor.CallOperation(name, entry, (UINT)codePage, vars, dss, streamType);
}

// A new "input" dataset of one row, replacing the list's contents.
Qz_Dataset* NewInput(Qz_DatasetList* dss)
{
  // Whatever the list held is dropped, so a caller must take out earlier results before building
  // the next request in the same list.
  dss->RemoveAll();
  Qz_Dataset input(65001);
  input.SetId(L"input");
  dss->AddDataset(input, L"input");
  // The pointer is looked up in the list because the local dataset ends with this function. It
  // belongs to the list and must not be used after the list is cleared.
  Qz_Dataset* ds = dss->GetSafeItem(L"input");
  return ds;
}

// The first call creates the row and later calls fill further columns of that same row. A table
// request for a gateway thus ends as one row with TBLNAME and group.
void AddText(Qz_Dataset* ds, const wchar_t* column, int size, const wchar_t* value)
{
  ds->AddColumn(column, 1, size);
  if (ds->GetRowCount() == 0) ds->AppendRow();
  ds->SetColumn(0, column, value ? value : L"");
}

void AddGroup(const SERVER_INFO* entry, Qz_Dataset* ds)
{
  // IsGatewayType answers 0 for a null entry, so entry->name is read only when there is an entry.
  if (IsGatewayType(entry)) AddText(ds, L"group", 80, entry->name);
}

const wchar_t* Text(const wchar_t* t) { return t ? t : L""; }

bool IsPasswordName(const Qz_WString& name) { return name.CompareNoCase(L"DBPass") == 0; }

}  // namespace

// The remote flag is tested first, so an entry that is not remote stays local even when its type
// is JSP.
int ChooseRoute(const SERVER_INFO& entry)
{
  if (entry.remote == 0) return kRouteLocal;
  if (IsGatewayType(&entry)) return kRouteGateway;
  return kRouteServer;
}

// The result is never null: an unknown or null id and an empty table cell both give UserSvcCall.
// Ids match in any case, so "DBM_SVC_LOAD_SVC" gives GetSvcLoad on the gateway and UserSvcCall
// locally. A route that is neither local nor gateway counts as server.
const char* RouteExportName(int route, const wchar_t* serviceId)
{
  for (const RouteRow& row : kRoutes) {
    if (lstrcmpiW(row.id, Text(serviceId)) != 0) continue;
    const char* name = route == kRouteLocal ? row.local : route == kRouteGateway ? row.gateway : row.server;
    return name ? name : "UserSvcCall";
  }
  return "UserSvcCall";
}

int RouteIdCount() { return int(sizeof(kRoutes) / sizeof(kRoutes[0])); }

const wchar_t* RouteId(int i) { return i >= 0 && i < RouteIdCount() ? kRoutes[i].id : L""; }

int IsGatewayType(const SERVER_INFO* entry)
{
  return entry && (entry->PrgmType == L"ASP" || entry->PrgmType == L"JSP");
}

int CallLocalService(WQ_ROUTE_ARGS) { return Dispatch(kRouteLocal, entry, codePage, serviceId, vars, dss, streamType); }

int CallGatewayService(WQ_ROUTE_ARGS)
{
  return Dispatch(kRouteGateway, entry, codePage, serviceId, vars, dss, streamType);
}

// All checks come before Dispatch, so a refused call loads no module. Each refusal answers -1 and
// shows a message, except for a null entry, which fails silently.
int CallServerService(WQ_ROUTE_ARGS)
{
  if (!entry) return -1;
  if (entry->ip.IsEmpty() || entry->port.IsEmpty()) {
    ShowPlainMessage(L"Server IP or Port No. is not specified.");
    return -1;
  }
  if (entry->grpname.IsEmpty()) {
    ShowMessageBox(503, entry->grpname);
    return -1;
  }
  if (serviceId.IsEmpty()) {
    ShowMessageBox(505, serviceId);
    return -1;
  }
  return Dispatch(kRouteServer, entry, codePage, serviceId, vars, dss, streamType);
}

int CallService(WQ_ROUTE_ARGS)
{
  // ChooseRoute takes a reference, so null has to be turned away before it is called.
  if (!entry) return -1;
  switch (ChooseRoute(*entry)) {
    case kRouteLocal: return CallLocalService(entry, codePage, serviceId, vars, dss, streamType);
    case kRouteGateway: return CallGatewayService(entry, codePage, serviceId, vars, dss, streamType);
    default: return CallServerService(entry, codePage, serviceId, vars, dss, streamType);
  }
}

int BuildNameRequest(const SERVER_INFO* entry, const wchar_t* name, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"name", 80, name);
  AddGroup(entry, ds);
  return 0;
}

int BuildNameValueRequest(const SERVER_INFO* entry, const wchar_t* name, const wchar_t* value, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"name", 80, name);
  if (IsGatewayType(entry)) {
    AddText(ds, L"value", 1024, value);
  } else {
    // The stored text travels as UTF-8 bytes: the application's code page,
    // which holds every character of the editor.
    ds->AddColumn(L"value", 9, 1024);
    Qz_AString bytes;
    Qz_WString(Text(value)).ToAString(bytes, CP_UTF8);
    Qz_Variant v;
    v.SetBinary(Qz_Buffer(bytes.GetString(), bytes.GetLength()));
    // This column bypasses AddText and relies on the row that adding the name has already created.
    ds->SetColumn(0, L"value", v);
  }
  AddGroup(entry, ds);
  return 0;
}

int BuildServiceNameRequest(const SERVER_INFO* entry, const ServiceModel* model, const wchar_t* name,
                            Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"SERVICENAME", 80, name);
  if (IsGatewayType(entry)) {
    AddText(ds, L"classname", 80, model ? model->className.GetString() : L"");
    AddText(ds, L"group", 80, entry->name);
  }
  return 0;
}

int BuildSqlRequest(const SERVER_INFO* entry, const wchar_t* sql, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  // The column is sized to the statement instead of a fixed width: "select 1" has 8 characters and
  // gets 9, and null still gets 1.
  AddText(ds, L"SQLSTMT", lstrlenW(Text(sql)) + 1, sql);
  AddGroup(entry, ds);
  return 0;
}

int BuildTableRequest(const SERVER_INFO* entry, const wchar_t* table, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"TBLNAME", 80, table);
  AddGroup(entry, ds);
  return 0;
}

// Takes no entry and so never adds a group, unlike BuildSqlRequest, which does so for a gateway.
int BuildPlainSqlRequest(const wchar_t* sql, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"SQLSTMT", lstrlenW(Text(sql)) + 1, sql);
  return 0;
}

int BuildGroupRequest(const wchar_t* group, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"group", 80, group);
  return 0;
}

// The group is added for every entry type here, not just for gateways; a null entry sends it
// empty.
int BuildEntryGroupRequest(const SERVER_INFO* entry, Qz_DatasetList* dss)
{
  Qz_Dataset* ds = NewInput(dss);
  AddText(ds, L"group", 80, entry ? entry->name.GetString() : L"");
  return 0;
}

void GetErrorInfo(const Qz_VariableList* vars, int& code, Qz_WString& message)
{
  // Both results are reset first, so a missing list or variable leaves 0 and an empty text rather
  // than the caller's old values.
  code = 0;
  message.Empty();
  if (!vars) return;
  if (vars->FindId(L"ErrorCode") >= 0) code = vars->GetSafeItem(L"ErrorCode").ToInteger();
  if (vars->FindId(L"ErrorMsg") < 0) return;
  Qz_WString text = vars->GetSafeItem(L"ErrorMsg").ToString();
  // Only the text after the last line break is kept: "Failed\nNo table" has its break at 6 and
  // gives "No table".
  int cut = text.ReverseFind(L'\n');
  message = cut >= 0 ? text.Mid(cut + 1) : text;
}

void GetListenerInfo(const Qz_VariableList* vars, Qz_WString& reqNo, Qz_WString& listenerNo)
{
  reqNo.Empty();
  listenerNo.Empty();
  if (!vars) return;
  if (vars->FindId(L"__ReqNo__") >= 0) reqNo = vars->GetSafeItem(L"__ReqNo__").ToString();
  if (vars->FindId(L"__ListenerNo__") >= 0) listenerNo = vars->GetSafeItem(L"__ListenerNo__").ToString();
}

void MakeVariableList(const Qz_PtrList& rows, Qz_VariableList& out)
{
  out.RemoveAll();
  for (int i = 0; i < rows.Count(); ++i) {
    // The cast is unchecked, so the list must hold ExecVarItem pointers. The rows are only read
    // and stay with the caller; null rows are skipped.
    const ExecVarItem* row = (const ExecVarItem*)rows.GetItem(i);
    if (!row) continue;
    Qz_Variant v;
    const Qz_WString& t = row->type;
    // Tested before the type, so a variable of any type can be sent empty. A type that none of the
    // branches below knows is sent as a string.
    if (row->value.CompareNoCase(L"[null]") == 0) {
      v.SetEmpty();
    } else if (t.CompareNoCase(L"STRING") == 0) {
      v.SetStr(row->value);
    } else if (t.CompareNoCase(L"INTEGER") == 0 || t.CompareNoCase(L"INT") == 0 || t.CompareNoCase(L"NUMBER") == 0) {
      v.SetInt(row->value.ToInteger());
    } else if (t.CompareNoCase(L"DECIMAL") == 0) {
      v.SetDouble(row->value.ToDouble());
    } else if (t.CompareNoCase(L"DATE") == 0) {
      Qz_DateTime d;
      d.FromString(row->value);
      v.SetDate(d);
    } else if (t.CompareNoCase(L"CURRENCY") == 0) {
      v.SetCurrency(row->value.ToDouble());
    } else if (t.CompareNoCase(L"BLOB") == 0 || t.CompareNoCase(L"BINARY") == 0) {
      // The bytes are the UTF-16 characters as typed, two per character: "AB" becomes 4 bytes,
      // with no decoding of hexadecimal digits.
      v.SetBinary(Qz_Buffer(row->value.GetString(), row->value.GetLength() * 2));
    } else {
      v.SetStr(row->value);
    }
    out.Add(row->name, v);
  }
}

// A value of several lines becomes one numbered variable per line: X with "a\nb" gives "X [1]" as
// a and "X [2]" as b, while a single line keeps its plain name. The output is cleared first, so it
// must not be the same list as the input.
void SplitVariableLines(const Qz_VariableList& vars, Qz_VariableList& out)
{
  out.RemoveAll();
  for (int i = 0; i < vars.Count(); ++i) {
    Qz_WString text = vars.GetSafeItem(i).ToString();
    std::vector<Qz_WString> lines;
    int start = 0;
    for (int at; (at = text.Find(L'\n', start)) >= 0; start = at + 1) lines.push_back(text.Mid(start, at - start));
    // The rest after the last break is added even if empty, so each variable yields at least one
    // line.
    lines.push_back(text.Mid(start));
    for (size_t k = 0; k < lines.size(); ++k) {
      Qz_WString name = vars.Id(i);
      if (lines.size() >= 2) name.Format(L"%s [%ld]", vars.Id(i).GetString(), (long)(k + 1));
      out.AddStr(name, lines[k]);
    }
  }
}

void PrintVariables(const Qz_VariableList& vars)
{
  Qz_VariableList clean;
  // Passwords must be left out before the splitting, which would rename one of several lines to
  // "DBPass [1]", a name this test no longer matches.
  for (int i = 0; i < vars.Count(); ++i)
    if (!IsPasswordName(vars.Id(i))) clean.Add(vars.Id(i), vars.GetSafeItem(i));
  Qz_VariableList lines;
  SplitVariableLines(clean, lines);
  Qz_WString line;
  for (int i = 0; i < lines.Count(); ++i) {
    line.Format(L"%s: %s", lines.Id(i).GetString(), lines.GetSafeItem(i).ToString().GetString());
    PrintMessage(line);
  }
}
