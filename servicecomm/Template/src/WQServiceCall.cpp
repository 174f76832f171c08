// The library's client of business services: server calls through a
// communication adaptor, local runs through the database worker, service
// lists and sources.
#include <mfclayer.h>
#include <qz/QzCradlow.h>
#include <qz/QzFile.h>
#include <QzLinkwire.h>
#include <memory>
#include "qzwqinfo/WQService.h"
#include "qzwqinfo/WQFile.h"
#include "XmlCheck.h"

namespace {

// Runs business services for the workbench, either on a server through an adaptor wrapper or
// locally in a Qz_Cradlow worker, and builds service lists and sources on top. Variables and
// datasets travel both ways in the same lists: the caller's input goes in and the answer comes
// back in its place. The server path sets the provider's environment, loads the adaptor and then
// sends the request; the local path loads the environment, starts the job, hands over the input
// and runs. Listing and reading from a server are themselves service calls through
// qz_LoadServerService.
const wchar_t kSource[] = L".\\WQCommon";
const UINT kUnknownAdaptor = 525;
// The catalogue's "%1 failed.", for the failures this library finds itself.
const UINT kFailed = 0x83B03027;

// Reads service files for the database worker: folder\name, with ".xml"
// when the name has no extension.
class Qz_CradlowCommon : public Qz_Cradlow {
 public:
  int ReadServiceFile(const wchar_t* folder, const wchar_t* name, Qz_Buffer& out) override
  {
    return ReadFolderServiceFile(folder, name, out);
  }
};

// Collects what the adaptor reports to the call's provider.
class ReportCollector : public Qz_ErrorHandler {
 public:
  // Adds to collected instead of showing anything, so that qz_LoadServerService can present the
  // reports together with the code of the request.
  void OnError(const Qz_Result& result, int) override { AppendMessages(result, collected); }
  static void AppendMessages(const Qz_Result& from, Qz_Result& to)
  {
    for (int i = 0; i < from.GetCount(); ++i) {
      const Qz_ResultMsg* m = from.GetMsg(i);
      if (!m) continue;
      const wchar_t* a[QZ_RESULT_MAX_ARGS] = {};
      // Both bounds matter: argc limits the arguments that exist, QZ_RESULT_MAX_ARGS the size of
      // the array. Slots not filled stay null.
      for (int j = 0; j < m->argc && j < QZ_RESULT_MAX_ARGS; ++j) a[j] = m->args[j].GetString();
      to.AddMsg(m->code, m->source, m->line, a[0], a[1], a[2], a[3], a[4]);
    }
  }
  Qz_Result collected;
};

void ShowFailure(const wchar_t* what, const wchar_t* detail, int line, const wchar_t* more = nullptr)
{
  Qz_Result result;
  result.AddMsg(kFailed, kSource, line, what, detail, more);
  qz_DisplayResultMsg(result);
}

Qz_WString WithBackslash(const Qz_WString& folder)
{
  Qz_WString path = folder;
  // "C:\svc" becomes "C:\svc\". An empty folder stays empty, since a lone backslash would point at
  // the root of the current drive.
  if (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) != L'\\') path += L"\\";
  return path;
}

// The adaptor's folder as an absolute path: a relative folder ("." without
// ComponentPath) counts from the program folder, as the module loader counts.
Qz_WString AdaptorFolder(const ADAPTER_INFO& info)
{
  Qz_WString folder = Qz_Module::GetFullFolder(info.folder);
  return folder.IsEmpty() ? info.folder : folder;
}

// A non-zero ErrorCode in an answer is the service's failure.
bool ServiceFailed(const Qz_WString& service, const Qz_VariableList& answer)
{
  const Qz_Variant& code = answer.GetSafeItem(L"ErrorCode");
  // A missing code and a code of 0 both mean success. Otherwise the failure is shown here, so the
  // caller only has to return its error.
  if (code.IsEmpty() || code.ToInteger() == 0) return false;
  ShowFailure(Qz_WString(L"The service ") + service, code.ToString(), __LINE__,
              answer.GetSafeItem(L"ErrorMsg").ToString());
  return true;
}

// Has to run before the request is sent, because the provider carries the group and service name
// of the call.
void SetServerEnv(Qz_Provider& provider, const SERVER_INFO& entry, const Qz_WString& service)
{
  provider.SetEnvStr(_GROUP_NAME, entry.grpname);
  provider.SetEnvStr(_SERVICE_NAME, service);
  provider.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
  provider.SetEnvStr(_LISTENER_ID, L"CLIENT");
  provider.SetEnvStr(_REQUEST_ID, L"0");
  provider.SetEnvStr(_CLIENT_IP, L"127.0.0.1");
}

// The eleven values the worker's environment gets. DBPass stays in memory.
void AddWorkerEnv(Qz_VariableList& list, const SERVER_INFO& entry, const ADAPTER_INFO& info)
{
  list.AddStr(L"_ADAPTOR_DB_", entry.adaptor);
  list.AddStr(L"_ADAPTOR_DIR_", AdaptorFolder(info));
  list.AddStr(L"_ADAPTOR_DB_MODULE_", info.moudle);
  list.AddStr(L"_ADAPTOR_DB_ID_", info.id);
  list.AddStr(L"_ADAPTOR_DB_TYPE_", info.type);
  list.AddStr(L"_ADAPTOR_DB_VER_", info.ver);
  list.AddStr(L"_ADAPTOR_DB_NAME_", info.name);
  list.AddStr(L"ConnectionString", entry.connection_str);
  list.AddStr(L"DBUser", entry.DBUser);
  list.AddStr(L"DBPass", entry.DBPass);
  list.AddStr(L"BindMethod", entry.bindmethod);
}

// Returns true when the name was refused, after telling the user. The caller passes its own line
// so that the message points to the place of the call.
bool RefuseLocalName(const Qz_WString& service, int line)
{
  if (Qz_Cradlow::IsPlainServiceName(service)) return false;
  ShowFailure(Qz_WString(L"The local service \"") + service + L"\"",
              L"a service name must not be empty nor hold \"\\\", \"/\", \":\" or \"..\"", line);
  return true;
}

void ShowWorkerFailure(const Qz_Cradlow& worker, const Qz_WString& service, int line)
{
  Qz_WString code;
  code.Format(L"%d", worker.GetResultCode());
  ShowFailure(Qz_WString(L"The local service ") + service, code, line, worker.GetResultMsg());
}

Qz_WString WithoutCppEnding(const Qz_WString& name)
{
  const int n = name.GetLength();
  // "order.CPP" has 9 characters, its last 4 match without regard to case, and "order" is
  // returned.
  if (n >= 4 && name.Mid(n - 4).CompareNoCase(L".cpp") == 0) return name.Left(n - 4);
  return name;
}

// The caller takes ownership; the list functions below pass the record on to a list that
// qz_ClearSvcList can free.
SVC_INFO* NewSvcInfo(const SERVER_INFO& entry, const Qz_WString& service)
{
  SVC_INFO* info = new SVC_INFO;
  info->group = entry.grpname;
  info->server = entry.name;
  info->service = service;
  // Sets indexes 0 to 3 only.
  for (int field = 17; field <= 20; ++field) info->number[field - 17] = 0;
  return info;
}

int ServerSvcList(const SERVER_INFO& entry, Qz_PtrList& list)
{
  Qz_VariableList vars;
  Qz_DatasetList dss;
  if (qz_LoadServerService(entry, L"dbm_svc_get_svclist", vars, dss, L"BIN", 2) != 0) return -1;
  const Qz_Dataset* out = dss.GetSafeItem(L"output");
  // A missing output dataset ends the loop at once and gives an empty addition with return code 0.
  // Rows are appended, so entries already in the list remain.
  for (int row = 0; out && row < out->GetRowCount(); ++row) {
    auto cell = [&](const wchar_t* column) {
      Qz_Variant v;
      out->GetColumn(row, column, v);
      return v.ToString();
    };
    SVC_INFO* info = NewSvcInfo(entry, WithoutCppEnding(cell(L"name")));
    info->className = cell(L"class_name");
    info->size = cell(L"size");
    info->date = cell(L"date");
    info->time = cell(L"time");
    list.Add(info);
  }
  return 0;
}

int LocalSvcList(const SERVER_INFO& entry, Qz_PtrList& list)
{
  Qz_WStrList files;
  Qz_Dir::GetList(WithBackslash(entry.svc_forder), files, L"xml");
  for (int i = 0; i < files.Count(); ++i) {
    const Qz_WString& file = files.GetItemNN(i);
    // Takes off ".xml", which the filter above asked for: "order.xml" becomes "order".
    Qz_WString service = file.Left(file.GetLength() - 4);
    // Names that RefuseLocalName would turn down are not offered, since they could be neither
    // opened nor run.
    if (!Qz_Cradlow::IsPlainServiceName(service)) continue;
    list.Add(NewSvcInfo(entry, service));
  }
  return 0;
}

int ServerSvcSource(const SERVER_INFO& entry, const Qz_WString& service, Qz_WString& text)
{
  Qz_Dataset input;
  input.AddColumn(L"name", QZ_COL_STRING, 80);
  // AppendRow supplies the row to fill, and column 0 is the "name" column added just above.
  input.SetColumn(input.AppendRow(), 0, service.GetString());
  Qz_VariableList vars;
  Qz_DatasetList dss;
  dss.AddDataset(input, L"input");
  if (qz_LoadServerService(entry, L"dbm_svc_load_svc", vars, dss, L"BIN", 2) != 0) return -1;
  const Qz_Dataset* out = dss.GetSafeItem(L"output");
  Qz_Variant value;
  if (!out || out->GetRowCount() < 1 || out->GetColIndex(L"value") < 0 || out->GetColumn(0, L"value", value) != 0)
    return -1;
  Qz_WString source;
  if (value.GetType() == QZ_VT_BINARY) {
    // The copy keeps the bytes alive while source is decoded from them.
    const Qz_Buffer bytes = value.ToBuffer();
    source.Set(bytes.GetData(), bytes.GetLength(), CP_ACP);
  }
  // A server source holds more than the XML, so only the marked part is handed on; a local file is
  // XML already and skips this step.
  qz_GetXMLSource(source, text);
  return 0;
}

int LocalSvcSource(const SERVER_INFO& entry, const Qz_WString& service, Qz_WString& text)
{
  // Checked before the path is put together, so that a name with "\" or ".." cannot lead out of
  // the service folder.
  if (RefuseLocalName(service, __LINE__)) return -1;
  Qz_WString path = WithBackslash(entry.svc_forder);
  path += service;
  path += L".xml";
  Qz_Buffer bytes;
  if (!qz_GetTextFileSource(path, bytes)) return -1;
  // The library writes service files in the ANSI code page, or as UTF-8 with
  // a byte-order mark when the text does not fit it.
  text = WqDecodeText(bytes);
  return 0;
}

}  // namespace

// On success wrapper receives an object the caller has to delete; on failure it is left untouched.
// A failure of CreateFrameService is displayed here, whereas an unknown adaptor is only reported
// in the result.
Qz_Result qz_LoadAdapter(const SERVER_INFO& entry, Qz_AdapterComWrapper*& wrapper, Qz_Provider& provider)
{
  CWaitCursor wait;
  Qz_Result result;
  ADAPTER_INFO info;
  if (qz_GetAdapterInfo(entry.adaptor, info) != 0) {
    wchar_t format[256] = {};
    LoadStringW(QzWQInfoInstance(), kUnknownAdaptor, format, 256);
    Qz_WString text = format;
    text.Replace(L"%1", entry.adaptor);
    result.AddMsg(kUnknownAdaptor, kSource, 171, text);
    return result;
  }
  // The wrapper made here is the adaptor wrapper itself, so that its
  // forwarders and handlers are its own.
  auto made = std::make_unique<Qz_AdapterComWrapper>();
  Qz_SvcWrapper* svc = made.get();
  result = provider.CreateFrameService(AdaptorFolder(info), info.moudle, info.id, info.type, info.ver.ToInteger(),
                                       info.name, svc, 0);
  if (result.GetCode() != 0) {
    qz_DisplayResultMsg(result);
    return result;
  }
  // Ownership leaves the unique_ptr only after the code was checked, so the early return above
  // frees the wrapper.
  wrapper = made.release();
  return result;
}

int qz_LoadServerService(const SERVER_INFO& entry, const Qz_WString& service, Qz_VariableList& vars,
                         Qz_DatasetList& dss, const Qz_WString&, int)
{
  CWaitCursor wait;
  // Both checks fail without a message to the user.
  if (entry.grpname.IsEmpty() || service.IsEmpty()) return -1;
  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  SetServerEnv(provider, entry, service);
  ReportCollector reports;
  provider.AddErrorHandler(&reports);

  Qz_AdapterComWrapper* loaded = nullptr;
  if (qz_LoadAdapter(entry, loaded, provider).GetCode() != 0) return -1;
  // Declared after provider and reports, so it is destroyed before them and the wrapper never
  // outlives the provider it was created with.
  std::unique_ptr<Qz_AdapterComWrapper> link(loaded);
  if (entry.ip.IsEmpty() || entry.port.IsEmpty()) {
    MessageBoxW(nullptr, L"Server IP or Port No. is not specified.", L"QzWQInfo320U", MB_OK | MB_ICONWARNING);
    return -1;
  }
  // Drops what was reported while the adaptor loaded, so that a failure below shows only the
  // messages of this request.
  reports.collected.Clear();
  const int code = link->SendReq(vars, dss, entry.ip, entry.port.ToInteger(), qz_GetTimeout(), 1, 0);
  if (code != 0) {
    Qz_Result result;
    result.SetCode((UINT)code);
    ReportCollector::AppendMessages(reports.collected, result);
    qz_DisplayResultMsg(result);
    return -1;
  }
  // The request can succeed while the service itself failed; vars now holds the answer, where
  // ErrorCode tells.
  return ServiceFailed(service, vars) ? -1 : 0;
}

int qz_LoadLocalService(const SERVER_INFO& entry, const Qz_WString& service, Qz_VariableList& vars,
                        Qz_DatasetList& dss, int system)
{
  CWaitCursor wait;
  Qz_EnvProvider env;
  Qz_VariableList envs;
  Qz_Cradlow worker(&env);
  worker.SetDebugTrace(0);
  ADAPTER_INFO info;
  if (qz_GetAdapterInfo(entry.adaptor, info) != 0) return -1;
  // A system service skips the name check, as it is not looked up in the entry's own folder.
  if (!system && RefuseLocalName(service, __LINE__)) return -1;

  AddWorkerEnv(envs, entry, info);
  worker.LoadEnvs(envs);
  // The worker has its environment by now, so the list with the database password is emptied at
  // once.
  envs.RemoveAll();
  worker.InitObject(0, L"");
  // The start result is kept and examined only after the service path and name are set. For a
  // system service the job starts from the system path, while the service path is still the
  // entry's folder.
  const bool started = worker.InitJob(system ? QZ_CRADLOW_SYSTEM_PATH : entry.svc_forder.GetString(), service) == 0;
  worker.SetServicePath(entry.svc_forder);
  worker.SetServiceName(service);
  if (!started) {
    // Code and message are read from the worker, so this comes before FreeAll. EndJob is left out
    // because no job was started.
    ShowWorkerFailure(worker, service, __LINE__);
    worker.FreeAll();
    return -1;
  }

  for (int i = 0; i < vars.Count(); ++i) worker.GetSafeVarList().Add(vars.Id(i), vars.GetSafeItem(i));
  for (int i = 0; i < dss.Count(); ++i) worker.AddDataset(*dss.GetItem(i), dss.GetItem(i)->GetId());
  // Emptied so that after the run the lists hold outputs only. A failed run therefore leaves them
  // empty, while a failed start leaves the caller's input in place.
  vars.RemoveAll();
  dss.RemoveAll();

  Qz_CradlowCommon reader;
  // The worker keeps using reader during the run, so reader has to exist until EndJob and FreeAll
  // are done on either path.
  worker.SetParentWorker(&reader);
  if (worker.Run(L"") != 0) {
    ShowWorkerFailure(worker, service, __LINE__);
    worker.EndJob();
    worker.FreeAll();
    return -1;
  }
  // Only names the service lists as outputs are copied back, and this happens before EndJob and
  // FreeAll, while the worker still holds the values. A listed dataset that does not exist is
  // skipped.
  const Qz_WStrList& outVars = worker.GetOutVarList();
  for (int i = 0; i < outVars.Count(); ++i)
    vars.Add(outVars.GetItemNN(i), worker.GetSafeVarList().GetSafeItem(outVars.GetItemNN(i)));
  const Qz_WStrList& outDatasets = worker.GetOutDSList();
  for (int i = 0; i < outDatasets.Count(); ++i) {
    const Qz_Dataset* ds = worker.GetDatasetList()->GetSafeItem(outDatasets.GetItemNN(i));
    if (ds) dss.AddDataset(*ds, outDatasets.GetItemNN(i));
  }
  worker.EndJob();
  worker.FreeAll();
  return 0;
}

int qz_GetSvcList(const SERVER_INFO& entry, Qz_PtrList& list, bool fromServer)
{
  CWaitCursor wait;
  // The caller chooses the origin here; qz_GetSvcSource goes by entry.remote instead.
  return fromServer ? ServerSvcList(entry, list) : LocalSvcList(entry, list);
}

int qz_GetSvcSource(const SERVER_INFO& entry, const Qz_WString& service, Qz_WString& text)
{
  CWaitCursor wait;
  // Both helpers set text only when they succeed, so a failure leaves it empty.
  text.Empty();
  return entry.remote ? ServerSvcSource(entry, service, text) : LocalSvcSource(entry, service, text);
}
