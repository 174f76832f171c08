// Compile and execution of a service, its server logs and the recorded
// requests.
#include "WqbExecute.h"

#include <algorithm>

#include "WqbHelpers.h"
#include "WqbLogParse.h"
#include "WqbMessages.h"
#include "WqbSnippets.h"

namespace {

const ServerLogKind kLogKinds[] = {
    {0, L"GetAccess", L"Access"},         {1, L"GetError", L"Error"},
    {2, L"GetGeneral", L"General"},       {3, L"GetSendPacket", L"Send Packet"},
    {4, L"GetRecvPacket", L"Recv Packet"}, {5, L"GetSvcLog", L"Service"},
};

// Compile and log calls share this. Unlike Execute it has no local route, so an entry that isn't a
// gateway goes to CallServerService. The stream type is copied because the calls take a pointer to
// it and the caller's options are const.
int CallByEntryType(SERVER_INFO* entry, const wchar_t* id, Qz_VariableList& vars, Qz_DatasetList& dss,
                    const WqbCallOptions& call)
{
  Qz_WString stream = call.streamType;
  if (IsGatewayType(entry)) return CallGatewayService(entry, call.codePage, Qz_WString(id), &vars, &dss, &stream);
  return CallServerService(entry, call.codePage, Qz_WString(id), &vars, &dss, &stream);
}

bool HasColumn(const Qz_Dataset& ds, const wchar_t* name) { return ds.GetColIndex(name) >= 0; }

Qz_WString InfoCell(const Qz_Dataset& table, int row, int col)
{
  Qz_Variant v;
  table.GetColumn(row, col, v);
  return v.ToString();
}

void AddColumnPair(Qz_Dataset& ds, const Qz_WString& name, int type, int size, bool update)
{
  ds.AddColumn(name, type, size);
  if (!update) return;
  Qz_WString old;
  old.Format(L"%s_old", name.GetString());
  ds.AddColumn(old, type, size);
}

void AddModelColumns(const ServiceDataset& model, Qz_Dataset& ds, bool update)
{
  for (int r = 0; r < model.table.GetRowCount(); ++r) {
    Qz_WString name = InfoCell(model.table, r, kColInfoName);
    // Skipping columns already present makes the call repeatable: a dataset kept from an earlier
    // execution gains just what the model has added since.
    if (name.IsEmpty() || HasColumn(ds, name)) continue;
    int type = 1;
    GetColumnTypeCode(InfoCell(model.table, r, kColInfoType), type);
    AddColumnPair(ds, name, type, InfoCell(model.table, r, kColInfoSize).ToInteger(), update);
  }
}

// Answers the table's own spelling, so "int" becomes "INT", and an unlisted type such as "DATE" is
// treated as STRING. The pointer is to a literal and must not be freed.
const wchar_t* ParameterType(const Qz_WString& type)
{
  static const wchar_t* kept[] = {L"STRING", L"INT", L"INTEGER", L"DECIMAL"};
  for (const wchar_t* t : kept)
    if (type.CompareNoCase(t) == 0) return t;
  return L"STRING";
}

}  // namespace

// logOptions in Execute is indexed by position here, not by kind: logOptions[0] asks for kind 5
// and logOptions[5] for kind 1.
const int kServerLogOrder[6] = {5, 0, 2, 3, 4, 1};

void AddRequestRecord(SERVER_INFO& entry, const wchar_t* service, const wchar_t* request, const wchar_t* listener)
{
  ServiceRequestRecord* r = new ServiceRequestRecord;
  r->service = service;
  r->request = request;
  r->listener = listener;
  entry.list.Add(r);
}

ServiceRequestRecord* GetRequestRecord(const SERVER_INFO& entry, int i)
{
  return (ServiceRequestRecord*)entry.list.GetItem(i);
}

void FreeRequestRecords(SERVER_INFO& entry)
{
  // The list holds untyped pointers, so the records have to be deleted through their real type
  // before the list is emptied. Pointers taken from SortedRequestRecords dangle afterwards.
  for (int i = 0; i < entry.list.Count(); ++i) delete GetRequestRecord(entry, i);
  entry.list.RemoveAll();
}

Qz_WString RequestRecordText(const ServiceRequestRecord& record)
{
  Qz_WString text;
  text.Format(L"%s [%s_%s]", record.service.GetString(), record.request.GetString(), record.listener.GetString());
  return text;
}

std::vector<const ServiceRequestRecord*> SortedRequestRecords(const SERVER_INFO& entry)
{
  std::vector<const ServiceRequestRecord*> out;
  for (int i = 0; i < entry.list.Count(); ++i)
    if (GetRequestRecord(entry, i)) out.push_back(GetRequestRecord(entry, i));
  // Texts are compared, not numbers, so "Svc [10_1]" comes before "Svc [9_1]". Records with equal
  // texts stay in the order they were recorded.
  std::stable_sort(out.begin(), out.end(), [](const ServiceRequestRecord* a, const ServiceRequestRecord* b) {
    return lstrcmpW(RequestRecordText(*a), RequestRecordText(*b)) < 0;
  });
  return out;
}

int CompileServiceOnServer(SERVER_INFO* entry, const ServiceModel* model, const wchar_t* name,
                           const WqbCallOptions& call)
{
  Qz_WString line;
  line.Format(L"------------------ Service Compiling - %s ------------------", name ? name : L"");
  PrintMessage(line);
  Qz_VariableList vars;
  Qz_DatasetList dss;
  BuildServiceNameRequest(entry, model, name, &dss);
  // result is the outcome of the call. The compiler's message is printed below and doesn't alter
  // it, so a caller can't learn from the return value what the compiler reported.
  int result = CallByEntryType(entry, L"dbm_svc_compile", vars, dss, call);
  if (result == 0) {
    const Qz_Dataset* out = dss.GetSafeItem(L"output");
    if (out) {
      if (!HasColumn(*out, L"COMPILE_MSG")) return result;
      // Without a row the server said nothing about the compile: no "COMPILE
      // OK", only the answer's variables.
      if (out->GetRowCount() > 0) {
        Qz_Variant v;
        out->GetColumn(0, L"COMPILE_MSG", v);
        Qz_WString text = v.ToString();
        PrintMessage(text.IsEmpty() ? Qz_WString(L"COMPILE OK") : text);
      }
    }
  }
  PrintVariables(vars);
  return result;
}

void BuildInputDatasets(const ServiceModel& m, Qz_DatasetList& list)
{
  bool update = m.update.CompareNoCase(L"YES") == 0;
  for (const auto& d : m.datasets) {
    if (d->io.CompareNoCase(L"INPUT") != 0) continue;
    Qz_Dataset* ds = list.GetSafeItem(d->id);
    // A dataset already in the list is widened in place rather than replaced, so what was entered
    // for an earlier execution stays; a fresh one gets its columns before it is added.
    if (ds) {
      if (update && !HasColumn(*ds, L"_RowStatus_")) ds->AddColumn(L"_RowStatus_", 1, 80);
      AddModelColumns(*d, *ds, update);
      continue;
    }
    Qz_Dataset fresh(65001);
    if (update) fresh.AddColumn(L"_RowStatus_", 1, 80);
    AddModelColumns(*d, fresh, update);
    fresh.SetId(d->id);
    list.AddDataset(fresh, d->id);
  }
}

void BuildInputVariables(const ServiceModel& m, Qz_PtrList& rows)
{
  for (const auto& v : m.variables) {
    // Variables of type "Sql" get no row. One whose name already has a row, compared without case,
    // is skipped, so a value entered there isn't overwritten by the model's.
    if (v->type == L"Sql" || FindExecVarItem(rows, v->id)) continue;
    ExecVarItem* row = new ExecVarItem;
    row->name = v->id;
    row->value = v->value;
    row->type = ParameterType(v->type);
    rows.Add(row);
  }
}

const ServerLogKind* FindServerLogKind(int kind)
{
  for (const ServerLogKind& k : kLogKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

int FetchServerLog(SERVER_INFO* entry, int kind, const wchar_t* listener, const wchar_t* request,
                   const WqbCallOptions& call, Qz_Dataset& display, int& hasData, Qz_VariableList& answer)
{
  hasData = 0;
  const ServerLogKind* k = FindServerLogKind(kind);
  if (!k) return -1;
  answer.RemoveAll();
  // answer carries the question in and the reply out, so it is emptied first to keep old variables
  // from being sent along.
  answer.AddStr(L"__ListenerNo__", listener);
  answer.AddStr(L"__ReqNo__", request);
  answer.AddStr(L"__ReqName__", k->request);
  Qz_DatasetList dss;
  int result = CallByEntryType(entry, L"dbm_svc_get_msg", answer, dss, call);
  // A call that succeeds without a dataset leaves here with 0, hasData still 0 and display
  // untouched.
  if (result != 0 || dss.Count() == 0) return result;
  hasData = 1;
  Qz_WString id;
  id.Format(L"%s_log", k->caption);
  // BuildLogTable lays out columns once it finds a record, so without this clearing an empty log
  // would keep the display's former contents.
  display.ClearAll();
  if (kind == 3 || kind == 4)
    DatasetToLines(*dss.GetItem(0), display, 1);
  else
    BuildLogTable(*dss.GetItem(0), display, kind, 1);
  display.SetId(id);
  return 0;
}

Qz_WString ExecutionServiceId(const SERVER_INFO& entry, const wchar_t* serviceName)
{
  Qz_WString id = serviceName;
  if (entry.remote == 0) id.Format(L"%s.%s", serviceName, L"xml");
  return id;
}

void ExecutionEntry(const SERVER_INFO& entry, SERVER_INFO& out)
{
  out = entry;
  if (entry.remote == 0 || !IsGatewayType(&entry)) return;
  // A slash is added where one is missing, so the base "b" or "b/" with the entry name "shop"
  // gives "b/shop/" either way.
  Qz_WString url = entry.baseurl;
  if (url.Right(1) != L"/") url += L"/";
  url += entry.name;
  if (url.Right(1) != L"/") url += L"/";
  out.baseurl = url;
}

Qz_WString ExecutionOutcomeLine(const Qz_VariableList& answer)
{
  int code = 0;
  Qz_WString message, line;
  GetErrorInfo(&answer, code, message);
  // A message wins over the code: "Done" with code 0 reads "Done [0]", not "Success!!".
  if (!message.IsEmpty())
    line.Format(L"%s [%ld]", message.GetString(), (long)code);
  else if (code == 0)
    line = L"Success!!";
  else
    line.Format(L"Error [%ld]", (long)code);  // a failure is never silent
  return line;
}

int ServiceExecution::Execute(SERVER_INFO* entry, const wchar_t* serviceName, const Qz_DatasetList& inputs,
                              const Qz_VariableList& vars, const int logOptions[6], const WqbCallOptions& call)
{
  // Reset first, so that a null entry or a failed call leaves no pages of the execution before.
  pages.clear();
  selectedPage = -1;
  answer.Assign(vars);
  if (!entry) return 0;
  Qz_WString line;
  line.Format(L"------------------ Execute service - %s -------------------", serviceName);
  PrintMessage(line);
  SERVER_INFO target;
  // The execution goes to target, which has the gateway's extended URL, while the route, the log
  // calls and the request record below use the caller's entry.
  ExecutionEntry(*entry, target);
  // dss goes in with the inputs and is read for the pages after the call, just as answer goes in
  // with vars and comes back with the variables.
  Qz_DatasetList dss;
  dss.Assign(inputs);
  Qz_WString stream = call.streamType;
  Qz_WString id = ExecutionServiceId(*entry, serviceName);
  int route = ChooseRoute(*entry);
  int result = route == kRouteLocal     ? CallLocalService(&target, call.codePage, id, &answer, &dss, &stream)
               : route == kRouteGateway ? CallGatewayService(&target, call.codePage, id, &answer, &dss, &stream)
                                        : CallServerService(&target, call.codePage, id, &answer, &dss, &stream);
  target.list.RemoveAll();  // the copy shares the entry's records
  if (result != 0) {
    PrintVariables(answer);
    return 0;
  }
  for (int i = 0; i < dss.Count(); ++i) pages.emplace_back(new Qz_Dataset(*dss.GetItem(i)));
  if (answer.Count() > 0) AddParametersPage();
  int logs = 0;
  if (route == kRouteServer) {
    Qz_WString request, listener;
    GetListenerInfo(&answer, request, listener);
    // A log is asked for by both numbers, so an execution that lacks either one is not recorded.
    if (!request.IsEmpty() && !listener.IsEmpty()) AddRequestRecord(*entry, serviceName, request, listener);
    // A log that fails is left out of the count and doesn't fail the execution; the loop goes on
    // with the next one.
    for (int i = 0; i < 6; ++i)
      if (logOptions && logOptions[i] && RequestServerLog(entry, kServerLogOrder[i], listener, request, call) == 0)
        ++logs;
  }
  // logs counts answered requests, with or without a page, so SelectOutputPage can meet an empty
  // page list and then leaves selectedPage at -1.
  if (answer.Count() + dss.Count() + logs > 0) SelectOutputPage();
  PrintMessage(ExecutionOutcomeLine(answer));
  return 1;
}

void ServiceExecution::AddParametersPage()
{
  Qz_VariableList lines;
  SplitVariableLines(answer, lines);
  std::unique_ptr<Qz_Dataset> page(new Qz_Dataset(65001));
  page->SetId(L"Parameters");
  page->AddColumn(L"Name", 1, 80);
  page->AddColumn(L"Value", 1, 80);
  for (int i = 0; i < lines.Count(); ++i) {
    int r = page->AppendRow();
    page->SetColumn(r, 0, lines.Id(i));
    // A password never shows on the page.
    page->SetColumn(r, 1, lines.Id(i).CompareNoCase(L"DBPass") == 0 ? Qz_WString() : lines.GetSafeItem(i).ToString());
  }
  pages.push_back(std::move(page));
}

int ServiceExecution::RequestServerLog(SERVER_INFO* entry, int kind, const wchar_t* listener, const wchar_t* request,
                                       const WqbCallOptions& call)
{
  const ServerLogKind* k = FindServerLogKind(kind);
  if (!k) return -1;
  PrintMessage(WqbMessageText(812, k->caption));
  std::unique_ptr<Qz_Dataset> display(new Qz_Dataset(65001));
  // A separate list, because answer still holds the execution's variables, which Execute needs for
  // the outcome line after the logs.
  Qz_VariableList logAnswer;
  int hasData = 0;
  int result = FetchServerLog(entry, kind, listener, request, call, *display, hasData, logAnswer);
  if (result != 0) {
    PrintMessage(WqbMessageText(814, k->caption));
    PrintVariables(logAnswer);
    return result;
  }
  PrintMessage(WqbMessageText(813, k->caption));
  if (hasData) {
    pages.push_back(std::move(display));
  } else {
    int code = 0;
    Qz_WString message;
    GetErrorInfo(&logAnswer, code, message);
    if (code != 0)
      PrintVariables(logAnswer);
    else
      PrintMessage(L"Success!!");
  }
  return 0;
}

void ServiceExecution::SelectOutputPage()
{
  selectedPage = pages.empty() ? -1 : 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i]->GetId().CompareNoCase(L"output") == 0) {
      selectedPage = int(i);
      return;
    }
  }
}
