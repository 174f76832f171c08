// The explorer tests' local-database adaptor module: it takes the server
// entry the explorer's local route fills and sends the request to the
// business-service test server's TCP face through the information library
// and the communication library's test adaptor. The entry's connection
// string is "host:port"; the service group is the entry's name. The folder
// of the information library's adaptor list comes from the environment
// variable NXD_TEST_WQB_FOLDER. Each call records the entry's texts in
// NXD_TEST_WQB_FOLDER\last_entry.txt (one "field=value" line each).
#include <mfclayer.h>
#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>
#include <qzwqinfo/WQService.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Folder() {
  wchar_t folder[MAX_PATH] = {0};
  GetEnvironmentVariableW(L"NXD_TEST_WQB_FOLDER", folder, MAX_PATH);
  return folder;
}

void RecordEntry(const SERVER_INFO& e) {
  std::wstring path = Folder() + L"\\last_entry.txt";
  FILE* f = _wfopen(path.c_str(), L"w, ccs=UTF-8");
  if (!f) return;
  struct Field {
    const wchar_t* name;
    const Qz_WString& value;
  } fields[] = {{L"name", e.name}, {L"PrgmType", e.PrgmType}, {L"svc_forder", e.svc_forder},
                {L"connection_str", e.connection_str}, {L"adaptor", e.adaptor}, {L"module", e.reserved},
                {L"DBUser", e.DBUser}, {L"DBPass", e.DBPass}, {L"baseurl", e.baseurl}};
  for (const Field& field : fields) fwprintf(f, L"%ls=%ls\n", field.name, field.value.GetString());
  fclose(f);
}

int Call(SERVER_INFO* entry, const wchar_t* service, Qz_VariableList& vars, Qz_DatasetList& dss) {
  RecordEntry(*entry);
  qz_SetWorkingDir(Folder().c_str());
  std::wstring address = entry->connection_str.GetString();
  size_t colon = address.rfind(L':');
  if (colon == std::wstring::npos) return -1;
  SERVER_INFO server;
  server.name = L"tcp";
  server.grpname = entry->name;
  server.ip = address.substr(0, colon).c_str();
  server.port = address.substr(colon + 1).c_str();
  server.adaptor = L"TCP";
  server.remote = 1;
  // The server's source service reads the name from the variables.
  if (Qz_Dataset* input = dss.GetSafeItem(L"input")) {
    Qz_Variant name;
    if (input->GetColumn(0, L"name", name) == 0) vars.AddStr(L"name", name.ToString());
  }
  return qz_LoadServerService(server, service, vars, dss, L"XML", 0);
}

}  // namespace

#define TEST_EXPORT extern "C" __declspec(dllexport)

TEST_EXPORT int GetSvcList(SERVER_INFO* entry, UINT, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString&) {
  return Call(entry, L"dbm_svc_get_svclist", vars, dss);
}

TEST_EXPORT int GetSvcLoad(SERVER_INFO* entry, UINT, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString&) {
  return Call(entry, L"dbm_svc_load_svc", vars, dss);
}

TEST_EXPORT int UserSvcCall(SERVER_INFO* entry, UINT, Qz_WString& service, Qz_VariableList& vars,
                            Qz_DatasetList& dss, Qz_WString&) {
  return Call(entry, service.GetString(), vars, dss);
}
