// The project explorer bar: service calls of data groups and their service
// lists and layouts.
#include "NxdBarProject.h"

int CBarProject::CallGatewayService(ProjectGroupItem*, int, LPCWSTR, Qz_WStrList*, Qz_PtrList*, int) { return 0; }
int CBarProject::CallLocalDbService(Qz_AppGroup*, int, LPCWSTR, Qz_WStrList*, Qz_PtrList*) { return 0; }
int CBarProject::CallPlatformServerService(Qz_AppGroup*, int, LPCWSTR, Qz_WStrList*, Qz_PtrList*) { return 0; }
void CBarProject::LoadServiceDocument() {}
void CBarProject::InitServiceDocument() {}
void CBarProject::SaveServiceDocument() {}
int CBarProject::LoadServiceList(HTREEITEM, ProjectGroupItem*, LPCWSTR) { return 0; }
int CBarProject::LoadServiceLayout(HTREEITEM) { return 0; }
int CBarProject::ExecuteService(HTREEITEM) { return 0; }
void CBarProject::LoadCachedServices(LPCWSTR, HTREEITEM) {}
void CBarProject::OnRefreshFiltered() {}
void CBarProject::OnExecuteService() {}
