// The three routes of a server call (local, web gateway, application
// server), the builders of the request dataset "input", and the readers and
// printers of an answer.
#pragma once
#include <qz/QzDataset.h>
#include <qz/QzVariant.h>
#include <qzwqinfo/WQConfig.h>

class ServiceModel;

// A typed parameter row.
struct ExecVarItem {
  Qz_WString name;
  Qz_WString type;
  Qz_WString value;
};

#define WQ_ROUTE_ARGS SERVER_INFO *entry, int codePage, Qz_WString serviceId, Qz_VariableList *vars, \
                      Qz_DatasetList *dss, Qz_WString *streamType

int CallLocalService(WQ_ROUTE_ARGS);
int CallGatewayService(WQ_ROUTE_ARGS);
int CallServerService(WQ_ROUTE_ARGS);
// The route of the entry: local, web gateway ("ASP"/"JSP" exactly) or
// application server.
int CallService(WQ_ROUTE_ARGS);

enum WqbRoute { kRouteLocal = 0, kRouteGateway = 1, kRouteServer = 2 };
int ChooseRoute(const SERVER_INFO& entry);
// The export that serves an id on a route; "UserSvcCall" for the others.
const char* RouteExportName(int route, const wchar_t* serviceId);
// The 24 fixed ids, in table order.
int RouteIdCount();
const wchar_t* RouteId(int i);

// Entry of programming type "ASP" or "JSP" (exact).
int IsGatewayType(const SERVER_INFO* entry);

int BuildNameRequest(const SERVER_INFO* entry, const wchar_t* name, Qz_DatasetList* dss);
int BuildNameValueRequest(const SERVER_INFO* entry, const wchar_t* name, const wchar_t* value, Qz_DatasetList* dss);
int BuildServiceNameRequest(const SERVER_INFO* entry, const ServiceModel* model, const wchar_t* name,
                            Qz_DatasetList* dss);
int BuildSqlRequest(const SERVER_INFO* entry, const wchar_t* sql, Qz_DatasetList* dss);
int BuildTableRequest(const SERVER_INFO* entry, const wchar_t* table, Qz_DatasetList* dss);
int BuildPlainSqlRequest(const wchar_t* sql, Qz_DatasetList* dss);
int BuildGroupRequest(const wchar_t* group, Qz_DatasetList* dss);
int BuildEntryGroupRequest(const SERVER_INFO* entry, Qz_DatasetList* dss);

void GetErrorInfo(const Qz_VariableList* vars, int& code, Qz_WString& message);
void GetListenerInfo(const Qz_VariableList* vars, Qz_WString& reqNo, Qz_WString& listenerNo);
void MakeVariableList(const Qz_PtrList& rows, Qz_VariableList& out);  // of ExecVarItem*
void SplitVariableLines(const Qz_VariableList& vars, Qz_VariableList& out);
// Every line of every variable as "name: line"; a DBPass is never printed.
void PrintVariables(const Qz_VariableList& vars);
