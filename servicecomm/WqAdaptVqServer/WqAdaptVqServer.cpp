// WqAdaptVqServer320U: the business-service adaptor of application servers.
// A call goes to the server of the entry (ip, port) as one request of the
// communication library's framing over TCP, or UDP when the entry's adaptor
// says so, routed "grpname;service;NORMAL" and in the caller's stream type
// ("XML" or "BIN"); the answers replace the caller's lists. The module keeps
// nothing between calls.
//
// Results: 0 when the server answered the request (a service reports its
// own failure in ErrorCode and ErrorMsg); -1 when the entry cannot be used,
// the exchange fails, or the communication server refused the request (its
// failure answer carries __ListenerNo__ or __ReqNo__), with ErrorCode and
// ErrorMsg in the variables.
#include <winsock2.h>
#include <windows.h>

#include <QzLinkwire.h>
#include <qz/QzResult.h>
#include <qzwqinfo/WQConfig.h>

#include <memory>

namespace {

// Seconds a connection may take to open.
const int kConnectWait = 5;

void Refuse(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* message, const Qz_WString& detail)
{
  vars.RemoveAll();
  dss.RemoveAll();
  Qz_WString text = message;
  text += L" [";
  text += detail;
  text += L"]";
  vars.AddInt(L"ErrorCode", -1);
  vars.AddStr(L"ErrorMsg", text);
}

// The port of the entry, or 0 when it is not a number from 1 to 65535.
int PortOf(const SERVER_INFO& entry)
{
  Qz_WString port = entry.port;
  port.Trim();
  if (port.IsEmpty() || port.GetLength() > 5) return 0;
  for (int i = 0; i < port.GetLength(); ++i)
    if (port.GetAt(i) < L'0' || port.GetAt(i) > L'9') return 0;
  const int n = port.ToInteger();
  return n >= 1 && n <= 65535 ? n : 0;
}

Qz_AdapterCom* NewLink(const Qz_WString& kind)
{
  if (kind.CompareNoCase(L"UDP") == 0) return new Qz_TemplateComAdaptUdp;
  if (kind.IsEmpty() || kind.CompareNoCase(L"TCP") == 0) return new Qz_TemplateComAdaptTcp;
  return nullptr;
}

// A failure answer of the communication server rather than the service's.
bool IsFailAnswer(const Qz_VariableList& vars)
{
  return (vars.FindId(L"__ListenerNo__") >= 0 || vars.FindId(L"__ReqNo__") >= 0) &&
         vars.GetSafeItem(L"ErrorCode").ToInteger() != 0;
}

// The exchange with the server: connect, send, then every answer up to the
// last, all within the entry's time-out (a server that keeps saying more is
// to come is given up as one that stops answering). 0, or the failure's
// code with ErrorCode and ErrorMsg as the only variables.
int Exchange(Qz_AdapterCom& link, const SERVER_INFO& entry, int port, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  const int wait = entry.TimeOut.ToInteger() > 0 ? entry.TimeOut.ToInteger() : (int)QZ_LINK_DEFAULT_WAIT;
  const ULONGLONG deadline = GetTickCount64() + (ULONGLONG)wait * 1000;
  link.ClearFailText();
  int code = link.Connect(entry.ip, port, kConnectWait);
  if (!code) code = link.SendReq(vars, dss, 0);
  vars.RemoveAll();
  dss.RemoveAll();
  bool late = false;
  for (int more = 1, first = 1; !code && more; first = 0) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      late = true;
      break;
    }
    const int seconds = (int)((deadline - now + 999) / 1000);
    Qz_VariableList v;
    Qz_DatasetList d;
    int size = 0;
    code = link.RecvAns(first ? vars : v, first ? dss : d, size, more, seconds);
    if (code || first) continue;
    for (int i = 0; i < v.Count(); ++i) vars.Add(v.Id(i), v.GetSafeItem(i));
    for (int i = 0; i < d.Count(); ++i)
      if (const Qz_Dataset* ds = d.GetItem(i)) dss.AddDataset(*ds);
  }
  link.DestroyConnection();
  if (!code && !late) return 0;
  if (late) {
    Qz_WString detail;
    detail.Format(L"%s:%d, %d s", entry.ip.GetString(), port, wait);
    Refuse(vars, dss, L"The server did not send its last answer in time.", detail);
    return -1;
  }
  vars.RemoveAll();
  dss.RemoveAll();
  // As the library's own call answers a failure: its messages, else the
  // code's text.
  Qz_WString text = link.GetFailText();
  if (text.IsEmpty()) text = Qz_ErrorMsg((UINT)code);
  vars.AddInt(L"ErrorCode", code);
  vars.AddStr(L"ErrorMsg", text);
  return code;
}

int ServerCall(SERVER_INFO* entry, UINT cp, const Qz_WString& serviceId, Qz_VariableList& vars, Qz_DatasetList& dss,
               const Qz_WString* streamType)
{
  if (!entry) {
    Refuse(vars, dss, L"No server entry was given.", serviceId);
    return -1;
  }
  if (entry->ip.IsEmpty() || entry->port.IsEmpty()) {
    Refuse(vars, dss, L"Server IP or Port No. is not specified.", entry->name);
    return -1;
  }
  const int port = PortOf(*entry);
  if (!port) {
    Refuse(vars, dss, L"Invalid port number.", entry->port);
    return -1;
  }
  if (entry->grpname.IsEmpty()) {
    Refuse(vars, dss, L"Invalid group name.", entry->grpname);
    return -1;
  }
  if (serviceId.IsEmpty()) {
    Refuse(vars, dss, L"Invalid service name.", serviceId);
    return -1;
  }
  std::unique_ptr<Qz_AdapterCom> link(NewLink(entry->adaptor));
  if (!link) {
    Refuse(vars, dss, L"Unknown adaptor.", entry->adaptor);
    return -1;
  }
  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  provider.SetEnvStr(_GROUP_NAME, entry->grpname);
  provider.SetEnvStr(_SERVICE_NAME, serviceId);
  provider.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
  provider.SetEnvStr(_LISTENER_ID, L"CLIENT");
  provider.SetEnvStr(_REQUEST_ID, L"0");
  provider.SetEnvStr(_CLIENT_IP, L"127.0.0.1");
  link->InitObject(&provider);
  link->SetCP(cp);
  link->SetStreamType(streamType && !streamType->IsEmpty() ? streamType->GetString() : L"XML");
  const int code = Exchange(*link, *entry, port, vars, dss);
  link->FreeObject();
  if (code != 0 || IsFailAnswer(vars)) return -1;
  return 0;
}

// The captions of the server entry's fields, and of its list columns.
const wchar_t kAdaptorInfo[] =
    L"Name,Group Name,IP Address,Port,DB User,DB Password,Adaptor,Bind Method,Programming Type,Time Out";
const wchar_t kDisplayInfo[] = L"Name,Group Name,IP Address,Port,Adaptor,Time Out";

}  // namespace

#define WQ_EXPORT extern "C" __declspec(dllexport)
#define WQ_ARGS SERVER_INFO *entry, UINT cp, Qz_VariableList &vars, Qz_DatasetList &dss, Qz_WString &streamType
#define WQ_FIXED(name, id) \
  WQ_EXPORT int name(WQ_ARGS) { return ServerCall(entry, cp, Qz_WString(id), vars, dss, &streamType); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

WQ_EXPORT int SetCodePage(UINT) { return 0; }
// Values, so that they outlive the module, which callers free after a call.
WQ_EXPORT Qz_WString GetAdaptorInfo() { return Qz_WString(kAdaptorInfo); }
WQ_EXPORT Qz_WString GetDisplayInfo() { return Qz_WString(kDisplayInfo); }

WQ_FIXED(GetSvcList, L"dbm_svc_get_svclist")
WQ_FIXED(GetSvcLoad, L"dbm_svc_load_svc")
WQ_FIXED(GetSvcSave, L"dbm_svc_save_svc")
WQ_FIXED(GetSvcDelete, L"dbm_svc_delete_svc")
WQ_FIXED(GetTableList, L"dbm_svc_get_tablelist")
WQ_FIXED(GetSchemaList, L"dbm_svc_get_schemalist")
WQ_FIXED(GetColList, L"dbm_svc_get_collist")
WQ_FIXED(GetIdxList, L"dbm_svc_get_idxlist")
WQ_FIXED(GetVarInfo, L"dbm_svc_get_varinfo")
WQ_FIXED(GetPlan, L"dbm_svc_get_plan")
WQ_FIXED(GetReturnMsg, L"dbm_svc_get_msg")
WQ_FIXED(ExecSql, L"dbm_svc_exec_sql")
WQ_FIXED(SvcCompile, L"dbm_svc_compile")
WQ_FIXED(GetCatalog, L"bw_cat_list")
WQ_FIXED(GetCubes, L"bw_cube_list")
WQ_FIXED(GetDimension, L"bw_dim_list")
WQ_FIXED(GetMeasures, L"bw_measure_list")
WQ_FIXED(GetMembers, L"bw_member_list")
WQ_FIXED(GetVariables, L"bw_variable_list")
WQ_FIXED(GetProperties, L"bw_property_list")
WQ_FIXED(GetHierarchies, L"bw_hry_list")
WQ_FIXED(GetLevel, L"bw_level_list")
WQ_FIXED(GetFuncList, L"r3_func_list")
WQ_FIXED(GetParamList, L"r3_param_list")

// Any service of the server by its id.
WQ_EXPORT int UserSvcCall(SERVER_INFO* entry, UINT cp, Qz_WString& serviceId, Qz_VariableList& vars,
                          Qz_DatasetList& dss, Qz_WString& streamType)
{
  return ServerCall(entry, cp, serviceId, vars, dss, &streamType);
}
