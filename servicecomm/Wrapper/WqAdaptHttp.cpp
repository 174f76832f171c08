// The exports of the HTTP service adaptor.
#include "WqAdaptHttpApp.h"

// Turns flat C exports into HTTP service calls. An export with a fixed service id switches the MFC
// module state and goes through FixedCall to the application object, which builds a new
// WqHttpCaller for that one call. UserSvcCall takes the same path with the caller's own id, while
// the layout exports build their caller directly. Log paths are read from the registry on each
// call, so a changed setting applies to the next call.
BEGIN_MESSAGE_MAP(CWqAdaptHttpApp, CWinApp)
END_MESSAGE_MAP()

CWqAdaptHttpApp theApp;

CWqAdaptHttpApp::CWqAdaptHttpApp() {}

// A missing key, a value that is not REG_SZ, or a size of 65536 bytes or more all give an empty
// string, which the callers pass on as "no log".
Qz_WString WqReadSetting(const wchar_t* name) {
  HKEY key = nullptr;
  Qz_WString value;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, WQADAPTHTTP_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size > 0 && size < 65536) {
    // The size is in bytes: 8 bytes make 4 + 1 = 5 characters. The second query gets the first
    // one's size as its limit, so a value that grew in between fails and reads as empty.
    wchar_t* p = value.GetBuffer((int)(size / sizeof(wchar_t)) + 1);
    if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)p, &size) == ERROR_SUCCESS)
      value.ReleaseBuffer();
    else
      value.ReleaseBuffer(0);
  }
  RegCloseKey(key);
  return value;
}

// The unnamed stream type is ignored. The layout log is left empty because this path sends service
// calls, not layout requests.
int CWqAdaptHttpApp::HttpCall(SERVER_INFO* entry, UINT cp, Qz_WString& serviceId, Qz_VariableList& vars,
                              Qz_DatasetList& dss, Qz_WString&, int userCall) {
  WqHttpCaller caller(WqReadSetting(L"HttpLogPath"), L"");
  return caller.HttpCall(entry, cp, serviceId, vars, dss, userCall);
}

namespace {

// The final 0 marks a system call, which selects the system URL forms and makes an empty answer an
// error.
int FixedCall(const wchar_t* id, SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss,
              Qz_WString& streamType) {
  Qz_WString serviceId(id);
  return theApp.HttpCall(entry, cp, serviceId, vars, dss, streamType, 0);
}

int Layout(SERVER_INFO* entry, Qz_WString& name, Qz_VariableList& vars, Qz_DatasetList& dss, int sapForm) {
  WqHttpCaller caller(L"", WqReadSetting(L"LayoutLogPath"));
  return caller.GetLayout(entry, name, vars, dss, sapForm);
}

const wchar_t kAdaptorInfo[] = L"Name,Base Url,Programming Type,Database Type";

}  // namespace

#define WQ_EXPORT extern "C" __declspec(dllexport)
#define WQ_ARGS SERVER_INFO *entry, UINT cp, Qz_VariableList &vars, Qz_DatasetList &dss, Qz_WString &streamType
// The state switch must come first in each export and lasts until the export returns.
#define WQ_FIXED(name, id)                                  \
  WQ_EXPORT int name(WQ_ARGS) {                             \
    AFX_MANAGE_STATE(AfxGetStaticModuleState());            \
    return FixedCall(id, entry, cp, vars, dss, streamType); \
  }

// Nothing is stored here, as the code page comes as cp with the calls that need it.
WQ_EXPORT int SetCodePage(UINT) { return 0; }

// The texts are returned as values, so that they outlive the module, which
// the callers free right after the call.
WQ_EXPORT Qz_WString GetAdaptorInfo() { return Qz_WString(kAdaptorInfo); }
WQ_EXPORT Qz_WString GetDisplayInfo() { return Qz_WString(kAdaptorInfo); }

// A failed call replaces both lists with its error variables, so the request is copied first and
// put back before the one retry. Without that, the retry would send ErrorCode and ErrorMsg and
// lose name_filter from its URL. If the retry fails too, its error is the one returned.
WQ_EXPORT int GetSvcList(WQ_ARGS) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  Qz_VariableList savedVars;
  savedVars.Assign(vars);
  Qz_DatasetList savedDss(dss);
  int r = FixedCall(L"dbm_svc_get_svclist", entry, cp, vars, dss, streamType);
  if (r < 0) {
    vars.Assign(savedVars);
    dss.Assign(savedDss);
    r = FixedCall(L"dbm_svc_get_svclist", entry, cp, vars, dss, streamType);
  }
  return r;
}

WQ_FIXED(GetSvcLoad, L"dbm_svc_load_svc")
WQ_FIXED(GetSvcSave, L"dbm_svc_save_svc")
WQ_FIXED(GetSvcDelete, L"dbm_svc_delete_svc")
WQ_FIXED(GetTableList, L"dbm_svc_get_tablelist")
WQ_FIXED(GetColList, L"dbm_svc_get_collist")
WQ_FIXED(GetIdxList, L"dbm_svc_get_idxlist")
WQ_FIXED(GetVarInfo, L"dbm_svc_get_varinfo")
WQ_FIXED(GetPlan, L"dbm_svc_get_plan")
WQ_EXPORT int GetLogFile(WQ_ARGS) { return 0; }
WQ_FIXED(GetReturnMsg, L"dbm_svc_get_msg")
WQ_FIXED(ExecSql, L"dbm_svc_exec_sql")
WQ_FIXED(SvcCompile, L"dbm_svc_compile")
WQ_EXPORT int SvcScheduler(WQ_ARGS) { return 0; }

WQ_EXPORT int UserSvcCall(SERVER_INFO* entry, UINT cp, Qz_WString& serviceId, Qz_VariableList& vars,
                          Qz_DatasetList& dss, Qz_WString& streamType) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return theApp.HttpCall(entry, cp, serviceId, vars, dss, streamType, 1);
}

WQ_EXPORT int GetSvcLayout(SERVER_INFO* entry, UINT, Qz_WString& name, Qz_VariableList& vars, Qz_DatasetList& dss,
                           Qz_WString&) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Layout(entry, name, vars, dss, 1);
}

WQ_EXPORT int GetSvcLayout2(SERVER_INFO* entry, UINT, Qz_WString& name, Qz_VariableList& vars,
                            Qz_DatasetList& dss, Qz_WString&) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Layout(entry, name, vars, dss, 0);
}

WQ_FIXED(GetCubes, L"bw_cube_list")
WQ_FIXED(GetDimension, L"bw_dim_list")
WQ_FIXED(GetMeasures, L"bw_measure_list")
WQ_FIXED(GetMembers, L"bw_member_list")
WQ_FIXED(GetVariables, L"bw_variable_list")
WQ_FIXED(GetSchemaList, L"dbm_svc_get_schemalist")
WQ_FIXED(GetCatalog, L"bw_cat_list")
WQ_FIXED(GetProperties, L"bw_property_list")
WQ_FIXED(GetHierarchies, L"bw_hry_list")
WQ_FIXED(GetLevel, L"bw_level_list")
WQ_FIXED(GetFuncList, L"r3_func_list")
WQ_FIXED(GetParamList, L"r3_param_list")
