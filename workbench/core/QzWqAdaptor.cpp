#include "QzWqAdaptor.h"

#include "WqbMessages.h"

namespace {

typedef int(__stdcall* OperationFn)(SERVER_INFO*, UINT, Qz_VariableList*, Qz_DatasetList*, Qz_WString*);
typedef int(__stdcall* UserCallFn)(SERVER_INFO*, UINT, Qz_WString*, Qz_VariableList*, Qz_DatasetList*,
                                   Qz_WString*);
typedef Qz_WString(__stdcall* InfoFn)();

Qz_WString g_moduleFolder;

Qz_WString ProgramFolder()
{
  wchar_t path[MAX_PATH * 2] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 2 - 1);
  Qz_WString folder = path;
  int cut = folder.ReverseFind(L'\\');
  return cut > 0 ? folder.Left(cut) : folder;
}

bool IsPlainFileName(const Qz_WString& name)
{
  if (name.IsEmpty() || name == L"." || name == L"..") return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    wchar_t c = name.GetAt(i);
    if (c == L'\\' || c == L'/' || c == L':') return false;
  }
  return true;
}

}  // namespace

void QzWqAdaptor::SetModuleFolder(const wchar_t* folder) { g_moduleFolder = folder ? folder : L""; }

Qz_WString QzWqAdaptor::GetModuleFolder() { return g_moduleFolder.IsEmpty() ? ProgramFolder() : g_moduleFolder; }

Qz_WString QzWqAdaptor::ResolveModulePath(const wchar_t* moduleName)
{
  Qz_WString name = moduleName ? moduleName : L"";
  if (!IsPlainFileName(name)) return Qz_WString();
  Qz_WString path = GetModuleFolder();
  if (path.IsEmpty() || path.GetAt(path.GetLength() - 1) != L'\\') path += L"\\";
  path += name;
  return path;
}

int QzWqAdaptor::Load(const wchar_t* moduleName)
{
  Qz_WString path = ResolveModulePath(moduleName);
  // The full path; what the module links to is looked for in its own
  // folder, the program folder and the system folder, never in the current
  // directory or along PATH.
  HMODULE module = path.IsEmpty() ? nullptr
                                  : LoadLibraryExW(path, nullptr,
                                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // The binding holds one module: one it held already is freed (after the
  // new load, so that loading the same module again keeps it mapped), and
  // a failed load leaves none to call.
  Unload();
  m_module = module;
  return m_module ? 0 : -1;
}

int QzWqAdaptor::Unload()
{
  if (m_module) FreeLibrary(m_module);
  m_module = nullptr;
  return 0;
}

int QzWqAdaptor::Info(const char* exportName, Qz_WString& out)
{
  if (!m_module) return 0;
  InfoFn fn = (InfoFn)(void*)GetProcAddress(m_module, exportName);
  if (fn) out = fn();
  return 0;
}

int QzWqAdaptor::GetAdaptorInfo(Qz_WString& out) { return Info("GetAdaptorInfo", out); }
int QzWqAdaptor::GetDisplayInfo(Qz_WString& out) { return Info("GetDisplayInfo", out); }

int QzWqAdaptor::CallOperation(const char* exportName, WQ_ADAPTOR_ARGS)
{
  if (!m_module) return -1;
  OperationFn fn = (OperationFn)(void*)GetProcAddress(m_module, exportName);
  int result = fn ? fn(entry, codePage, vars, dss, streamType) : -1;
  Unload();
  return result;
}

int QzWqAdaptor::UserSvcCall(SERVER_INFO* entry, UINT codePage, Qz_WString* serviceId, Qz_VariableList* vars,
                             Qz_DatasetList* dss, Qz_WString* streamType)
{
  if (!m_module) return -1;
  UserCallFn fn = (UserCallFn)(void*)GetProcAddress(m_module, "UserSvcCall");
  int result = fn ? fn(entry, codePage, serviceId, vars, dss, streamType) : -1;
  Unload();
  return result;
}

#define WQ_WRAPPER(name) \
  int QzWqAdaptor::name(WQ_ADAPTOR_ARGS) { return CallOperation(#name, entry, codePage, vars, dss, streamType); }

WQ_WRAPPER(GetSvcList)
WQ_WRAPPER(GetSvcLoad)
// A save that reaches no module fails like every other call: it must not
// read as saved.
int QzWqAdaptor::GetSvcSave(WQ_ADAPTOR_ARGS)
{
  if (!m_module) PrintMessage(L"adaptor module not found");
  return CallOperation("GetSvcSave", entry, codePage, vars, dss, streamType);
}
WQ_WRAPPER(GetSvcDelete)
WQ_WRAPPER(GetTableList)
WQ_WRAPPER(GetSchemaList)
WQ_WRAPPER(GetColList)
WQ_WRAPPER(GetIdxList)
WQ_WRAPPER(GetVarInfo)
WQ_WRAPPER(GetPlan)
WQ_WRAPPER(GetReturnMsg)
WQ_WRAPPER(ExecSql)
WQ_WRAPPER(SvcCompile)
WQ_WRAPPER(GetCatalog)
WQ_WRAPPER(GetCubes)
WQ_WRAPPER(GetDimension)
WQ_WRAPPER(GetMeasures)
WQ_WRAPPER(GetMembers)
WQ_WRAPPER(GetVariables)
WQ_WRAPPER(GetProperties)
WQ_WRAPPER(GetHierarchies)
WQ_WRAPPER(GetLevel)
WQ_WRAPPER(GetFuncList)
WQ_WRAPPER(GetParamList)
