// The services of the open service group.
#include "WqbServiceList.h"

#include "WqbHelpers.h"
#include "WqbMessages.h"

#include <qzwqinfo/WQFile.h>

namespace {

// A column the answer does not have gives an empty text instead of an error, so answers with fewer
// columns can be read too.
Qz_WString Cell(const Qz_Dataset& ds, int row, const wchar_t* column) {
  int col = ds.GetColIndex(column);
  if (col < 0) return Qz_WString();
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  return v.ToString();
}

// The text is taken by value, so the caller's string keeps its extension. Each occurrence goes,
// not just one at the end: "a.xml.xml" becomes "a".
Qz_WString WithoutEvery(Qz_WString text, const wchar_t* part) {
  text.Replace(part, L"");
  return text;
}

bool StartsWithNoCase(const Qz_WString& text, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  return (size_t)text.GetLength() >= n && _wcsnicmp(text, prefix, n) == 0;
}

}  // namespace

// Clear runs before anything can fail, so after -1 the list does not go on showing the services of
// an earlier group. Pointers obtained from the list before this call must not be used afterwards.
int WqbServiceList::Fetch(SERVER_INFO* entry, int codePage, Qz_WString* streamType) {
  Clear();
  PrintMessage(L"------------------ Get service list -------------------");
  if (!entry) return -1;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  if (entry->remote) BuildEntryGroupRequest(entry, &dss);
  // The application server gets the caller's stream type here, whereas the calls for a service's
  // own text use "BIN".
  int result = entry->remote ? (IsGatewayType(entry) ? CallGatewayService(entry, codePage, L"dbm_svc_get_svclist", &vars, &dss, streamType)
                                                     : CallServerService(entry, codePage, L"dbm_svc_get_svclist", &vars, &dss, streamType))
                             : CallLocalService(entry, codePage, L"dbm_svc_get_svclist", &vars, &dss, streamType);
  if (result != 0) {
    PrintVariables(vars);
    return -1;
  }
  // An answer without an "output" dataset leaves the list empty and still counts as success.
  if (Qz_Dataset* output = dss.GetSafeItem(L"output")) ReadAnswer(*entry, *output);
  PrintVariables(vars);
  return 0;
}

void WqbServiceList::ReadAnswer(const SERVER_INFO& entry, const Qz_Dataset& output) {
  // Only an application server's rows fill class, size, date, time and group, and only its names
  // lose ".cpp": "order.cpp" is listed as "order". Local and gateway names lose ".xml", and those
  // other fields keep their initial values.
  const bool server = entry.remote && !IsGatewayType(&entry);
  for (int r = 0; r < output.GetRowCount(); ++r) {
    auto m = std::make_unique<ServiceModel>();
    Qz_WString name = Cell(output, r, L"name");
    m->serviceName = WithoutEvery(name, server ? L".cpp" : L".xml");
    m->serverName = entry.name;
    m->remote = entry.remote;
    if (server) {
      m->className = Cell(output, r, L"class_name");
      m->size = Cell(output, r, L"size");
      m->createDate = Cell(output, r, L"date");
      m->createTime = Cell(output, r, L"time");
      m->groupName = entry.grpname;
    }
    services_.push_back(std::move(m));
  }
}

ServiceModel* WqbServiceList::Find(const wchar_t* name) const {
  for (const auto& m : services_)
    if (m->serviceName.CompareNoCase(name) == 0) return m.get();
  return nullptr;
}

// The first match in list order wins, so "ord" finds "Order1" if that stands before "Orders".
// Empty text is turned away at once, since an empty prefix would fit the first service.
ServiceModel* WqbServiceList::FindByPrefix(const wchar_t* text) const {
  if (!text || !*text) return nullptr;
  for (const auto& m : services_)
    if (StartsWithNoCase(m->serviceName, text)) return m.get();
  return nullptr;
}

// The list takes ownership. The returned pointer stays valid while the list grows, because the
// model itself does not move, and ends with the model's removal.
ServiceModel* WqbServiceList::Add(std::unique_ptr<ServiceModel> model) {
  services_.push_back(std::move(model));
  return services_.back().get();
}

// Looks for this very object, not for its name. Erasing it destroys the model, so after 0 the
// caller's pointer is dead; -1 means that the list does not hold it.
int WqbServiceList::Remove(ServiceModel* model) {
  for (auto it = services_.begin(); it != services_.end(); ++it)
    if (it->get() == model) {
      services_.erase(it);
      return 0;
    }
  return -1;
}

Qz_WString LocalServicePath(const SERVER_INFO& entry, const wchar_t* name) {
  Qz_WString folder = entry.svc_forder;
  // The empty test must come first, as GetAt would otherwise be asked for index -1. "C:\svc" and
  // "C:\svc\" both give "C:\svc\a.xml" for the name "a".
  if (folder.IsEmpty() || folder.GetAt(folder.GetLength() - 1) != L'\\') folder += L"\\";
  Qz_WString path;
  path.Format(L"%s%s.%s", folder.GetString(), name, L"xml");
  return path;
}

int DeleteService(SERVER_INFO* entry, WqbServiceList& list, ServiceModel* model, int codePage, Qz_WString* streamType) {
  if (!entry || !model) return -1;
  // The name is copied because Remove destroys the model. After a result of 0 the model must not
  // be touched again; after -1 it is still in the list.
  Qz_WString name = model->serviceName;
  Qz_WString line;
  line.Format(L"------------------ Delete service - %s ------------------", name.GetString());
  PrintMessage(line);
  if (model->isNew) {  // never stored: nothing is sent
    PrintMessage(WqbMessageText(810, name));
    list.Remove(model);
    return 0;
  }
  if (!entry->remote) {
    Qz_WString path = LocalServicePath(*entry, name);
    // The file goes to the recycle bin; a file that did not go keeps its entry.
    if (!qz_DeleteFile(path, 1)) {
      ShowMessageBox(543, path);
      return -1;
    }
    line.Format(L"ResultMsg: Success to delete file [%s]", name.GetString());
    PrintMessage(line);
    list.Remove(model);
    return 0;
  }
  Qz_VariableList vars;
  Qz_DatasetList dss;
  BuildNameRequest(entry, name, &dss);
  int result = IsGatewayType(entry) ? CallGatewayService(entry, codePage, L"dbm_svc_delete_svc", &vars, &dss, streamType)
                                    : CallServerService(entry, codePage, L"dbm_svc_delete_svc", &vars, &dss, streamType);
  // Printed before the result is judged, so the server's answer shows for a failed call and a
  // refused delete as well.
  PrintVariables(vars);
  if (result != 0) return -1;
  // the call went through, but the server may have refused the delete
  int code = 0;
  Qz_WString refusal;
  GetErrorInfo(&vars, code, refusal);
  if (code < 0) return -1;
  list.Remove(model);
  return 0;
}

// Local entries show ShownConnectionText's version of the connection string, not the stored field.
// The temporary string it returns lives until Format has finished, so passing its buffer is valid.
Qz_WString GroupStatusLine(const SERVER_INFO& entry) {
  Qz_WString line;
  if (!entry.remote)
    line.Format(L"Adaptor: [%s], Connection String: [%s]", entry.adaptor.GetString(),
                ShownConnectionText(entry.connection_str).GetString());
  else if (IsGatewayType(&entry))
    line.Format(L"Base Url: [%s], Programming Type: [%s]", entry.baseurl.GetString(), entry.PrgmType.GetString());
  else
    line.Format(L"Adaptor: [%s], Group Name: [%s], IP: [%s], Port: [%s]", entry.adaptor.GetString(),
                entry.grpname.GetString(), entry.ip.GetString(), entry.port.GetString());
  return line;
}
