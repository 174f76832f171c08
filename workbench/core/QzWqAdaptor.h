// The binding of one business-service adaptor module for one call: the
// module is loaded from the program folder by its full path, one export is
// resolved by name and called, and the module is freed again.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <qz/QzDataset.h>
#include <qz/QzVariant.h>
#include <qzwqinfo/WQConfig.h>

#define WQ_ADAPTOR_ARGS SERVER_INFO *entry, UINT codePage, Qz_VariableList *vars, Qz_DatasetList *dss, \
                        Qz_WString *streamType

class QzWqAdaptor {
 public:
  QzWqAdaptor() : m_module(nullptr) {}
  virtual ~QzWqAdaptor() { Unload(); }

  // The folder adaptor modules are loaded from; empty: this program's folder.
  static void SetModuleFolder(const wchar_t* folder);
  static Qz_WString GetModuleFolder();
  // The full path of a module name, or empty when the name is not a plain
  // file name (a folder, drive or ".." in it) or is empty.
  static Qz_WString ResolveModulePath(const wchar_t* moduleName);

  // 0 when the module was loaded, -1 otherwise; a module loaded before is
  // freed either way.
  int Load(const wchar_t* moduleName);
  int Unload();
  int IsLoaded() const { return m_module != nullptr; }

  // The module's connection field captions; the module stays loaded.
  int GetAdaptorInfo(Qz_WString& out);
  int GetDisplayInfo(Qz_WString& out);

  int GetSvcList(WQ_ADAPTOR_ARGS);
  int GetSvcLoad(WQ_ADAPTOR_ARGS);
  int GetSvcSave(WQ_ADAPTOR_ARGS);
  int GetSvcDelete(WQ_ADAPTOR_ARGS);
  int GetTableList(WQ_ADAPTOR_ARGS);
  int GetSchemaList(WQ_ADAPTOR_ARGS);
  int GetColList(WQ_ADAPTOR_ARGS);
  int GetIdxList(WQ_ADAPTOR_ARGS);
  int GetVarInfo(WQ_ADAPTOR_ARGS);
  int GetPlan(WQ_ADAPTOR_ARGS);
  int GetReturnMsg(WQ_ADAPTOR_ARGS);
  int ExecSql(WQ_ADAPTOR_ARGS);
  int SvcCompile(WQ_ADAPTOR_ARGS);
  int GetCatalog(WQ_ADAPTOR_ARGS);
  int GetCubes(WQ_ADAPTOR_ARGS);
  int GetDimension(WQ_ADAPTOR_ARGS);
  int GetMeasures(WQ_ADAPTOR_ARGS);
  int GetMembers(WQ_ADAPTOR_ARGS);
  int GetVariables(WQ_ADAPTOR_ARGS);
  int GetProperties(WQ_ADAPTOR_ARGS);
  int GetHierarchies(WQ_ADAPTOR_ARGS);
  int GetLevel(WQ_ADAPTOR_ARGS);
  int GetFuncList(WQ_ADAPTOR_ARGS);
  int GetParamList(WQ_ADAPTOR_ARGS);
  int UserSvcCall(SERVER_INFO* entry, UINT codePage, Qz_WString* serviceId, Qz_VariableList* vars,
                  Qz_DatasetList* dss, Qz_WString* streamType);

  // Calls the operation export of that name (one of the 24 above).
  int CallOperation(const char* exportName, WQ_ADAPTOR_ARGS);

 private:
  QzWqAdaptor(const QzWqAdaptor&) = delete;
  QzWqAdaptor& operator=(const QzWqAdaptor&) = delete;
  int Info(const char* exportName, Qz_WString& out);
  HMODULE m_module;
};
