// Compile and execution of a service on its server, the server logs of an
// execution and the requests recorded for them, without windows: the
// service view, the result window, the batch compile and the log viewer
// show what these answer.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

#include <memory>
#include <vector>

#include "ServiceModel.h"
#include "WqbRoutes.h"

// The code page and stream type of the workbench's calls.
struct WqbCallOptions {
  int codePage = 65001;
  Qz_WString streamType = L"BIN";
};

// A recorded execution on an application server; the entry's request list
// (SERVER_INFO::list) owns them.
struct ServiceRequestRecord {
  Qz_WString service;
  Qz_WString request;
  Qz_WString listener;
};
void AddRequestRecord(SERVER_INFO& entry, const wchar_t* service, const wchar_t* request, const wchar_t* listener);
ServiceRequestRecord* GetRequestRecord(const SERVER_INFO& entry, int i);
void FreeRequestRecords(SERVER_INFO& entry);
// "%s [%s_%s]": service, request and listener number.
Qz_WString RequestRecordText(const ServiceRequestRecord& record);
// The entry's records in the order of their texts.
std::vector<const ServiceRequestRecord*> SortedRequestRecords(const SERVER_INFO& entry);

// Compiles the service on the entry's server ("dbm_svc_compile") and writes
// the header line, the compiler's message ("COMPILE OK" for an empty one)
// and the answer's variables to the message bar. Answers the call's result.
int CompileServiceOnServer(SERVER_INFO* entry, const ServiceModel* model, const wchar_t* name,
                           const WqbCallOptions& call);

// The input datasets of an execution, kept in the list across executions.
void BuildInputDatasets(const ServiceModel& m, Qz_DatasetList& list);
// The parameter rows (ExecVarItem*) of the model's variables; rows are never
// removed.
void BuildInputVariables(const ServiceModel& m, Qz_PtrList& rows);

// The server logs: kinds 0 access, 1 error, 2 general, 3 send packet, 4
// receive packet, 5 service log.
struct ServerLogKind {
  int kind;
  const wchar_t* request;  // __ReqName__
  const wchar_t* caption;
};
const ServerLogKind* FindServerLogKind(int kind);
// The kinds in the order a result window and the log viewer fetch them.
extern const int kServerLogOrder[6];

// One log of a request through "dbm_svc_get_msg". 0 when the server
// answered; then hasData tells whether the answer had a dataset, which is
// converted into display (id "<caption>_log"). Otherwise the call's result.
int FetchServerLog(SERVER_INFO* entry, int kind, const wchar_t* listener, const wchar_t* request,
                   const WqbCallOptions& call, Qz_Dataset& display, int& hasData, Qz_VariableList& answer);

// One execution of a service and the pages of its answer.
class ServiceExecution {
 public:
  // The answer's datasets, then "Parameters", then the logs; a page's
  // caption is its dataset's id.
  std::vector<std::unique_ptr<Qz_Dataset>> pages;
  int selectedPage = -1;     // the first "output" page, else 0; -1 without pages
  Qz_VariableList answer;    // the answer's variables

  // Calls the service by the entry's route. logOptions[i] chooses the log
  // of kServerLogOrder[i] (application servers only). 1 when the call
  // succeeded and its pages are built, 0 when it failed.
  int Execute(SERVER_INFO* entry, const wchar_t* serviceName, const Qz_DatasetList& inputs,
              const Qz_VariableList& vars, const int logOptions[6], const WqbCallOptions& call);

 private:
  void AddParametersPage();
  int RequestServerLog(SERVER_INFO* entry, int kind, const wchar_t* listener, const wchar_t* request,
                       const WqbCallOptions& call);
  void SelectOutputPage();
};

// The service id and the entry an execution is sent with: "<name>.xml" on a
// local entry; on a web gateway the base URL extended by "/<entry name>/".
Qz_WString ExecutionServiceId(const SERVER_INFO& entry, const wchar_t* serviceName);
void ExecutionEntry(const SERVER_INFO& entry, SERVER_INFO& out);
// The outcome line: "%s [%ld]", "Success!!", or "Error [%ld]" for a code
// without a message.
Qz_WString ExecutionOutcomeLine(const Qz_VariableList& answer);
