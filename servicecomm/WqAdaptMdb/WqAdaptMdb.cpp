// WqAdaptMdb320U: the business-service adaptor of local service folders.
// The designer's local-database route hands it a server entry whose
// svc_forder is the data group's form folder and whose connection text,
// user and password are the protocol's; every call runs through the
// database worker. A failure answers -1 with the variable "ErrorMsg".
#include <windows.h>

#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

#include "QzLocalRun.h"

namespace {

// The dataset the route adds to address the service ("group", "name").
const wchar_t kAddress[] = L"input";

QzLocalRun RunOf(const SERVER_INFO& entry, const wchar_t* service, int system)
{
  QzLocalRun run;
  run.folder = entry.svc_forder;
  run.service = service;
  run.system = system;
  run.connection = entry.connection_str;
  run.user = entry.DBUser;
  run.password = entry.DBPass;
  return run;
}

int Run(const QzLocalRun& run, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  Qz_WString error;
  if (QzRunLocalService(run, vars, dss, error) == 0) return 0;
  vars.AddStr(L"ErrorMsg", error);
  return -1;
}

// The service name the address dataset holds.
Qz_WString AddressedService(const Qz_DatasetList& dss)
{
  const Qz_Dataset* address = dss.GetSafeItem(kAddress);
  Qz_Variant name;
  if (!address || address->GetRowCount() < 1 || address->GetColumn(0, L"name", name) != 0) return Qz_WString();
  return name.ToString();
}

void DropAddress(Qz_DatasetList& dss)
{
  const int at = dss.FindId(kAddress);
  if (at >= 0) dss.Delete(at);
}

// The captions of the local entry's fields, in the order of the workbench's
// environment page (which attaches its choice rows by that order), and of
// its list columns.
const wchar_t kAdaptorInfo[] = L"Name,Service Folder,Connection String,DB User,DB Password,Adaptor,Bind Method";
const wchar_t kDisplayInfo[] = L"Name,Connection String,Service Folder,Adaptor";

}  // namespace

#define WQ_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

WQ_EXPORT int SetCodePage(UINT) { return 0; }
WQ_EXPORT Qz_WString GetAdaptorInfo() { return Qz_WString(kAdaptorInfo); }
WQ_EXPORT Qz_WString GetDisplayInfo() { return Qz_WString(kDisplayInfo); }

// The services of the folder: the dataset "output" (column "name"); with
// the variable "name_filter", those whose name holds its text.
WQ_EXPORT int GetSvcList(SERVER_INFO* entry, UINT, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString&)
{
  if (!entry) return -1;
  DropAddress(dss);
  return Run(RunOf(*entry, L"dbm_svc_get_svclist", 1), vars, dss);
}

// The stored service the address names: the dataset "output" (column
// "value", its bytes).
WQ_EXPORT int GetSvcLoad(SERVER_INFO* entry, UINT, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString&)
{
  if (!entry) return -1;
  const Qz_WString service = AddressedService(dss);
  DropAddress(dss);
  if (vars.FindId(L"name") < 0) vars.AddStr(L"name", service);
  return Run(RunOf(*entry, L"dbm_svc_load_svc", 1), vars, dss);
}

// Runs the service with the caller's variables and datasets; its outputs
// replace them.
WQ_EXPORT int UserSvcCall(SERVER_INFO* entry, UINT, Qz_WString& service, Qz_VariableList& vars, Qz_DatasetList& dss,
                          Qz_WString&)
{
  if (!entry) return -1;
  DropAddress(dss);
  return Run(RunOf(*entry, service, 0), vars, dss);
}
