// Service calls of data groups: the gateway, local-database and
// platform-server routes, the adaptor binding and the service list file.
#include "NxdServiceCalls.h"

#include <qz/QzFile.h>
#include <qz/QzHttpLib.h>
#include <qz/QzProject.h>

#include "NxdProjectItems.h"

namespace {

BOOL EndsWithSlash(const CString& s) { return !s.IsEmpty() && (s.Right(1) == L"/" || s.Right(1) == L"\\"); }

// Only a forward slash counts here, unlike in EndsWithSlash, and an empty text becomes "/".
void AddSlash(CString& s) {
  if (s.IsEmpty() || s.Right(1) != L"/") s += L"/";
}

// Ignores case; a null type matches no name.
BOOL IsType(LPCWSTR type, LPCWSTR name) { return type && _wcsicmp(type, name) == 0; }

// A dataset "input" of string columns (1, 80, 1) with one row of values.
void AddInputDataset(Qz_DatasetList& dss, const wchar_t* const* columns, const CString* values, int n) {
  // The dataset joins the caller's own list under the id "input", next to whatever the list
  // already holds. The columns and values arrays must both have at least n entries.
  Qz_Dataset input;
  input.SetId(L"input");
  for (int i = 0; i < n; ++i) input.AddColumn(columns[i], 1, 80, 1);
  int row = input.AppendRow();
  for (int i = 0; i < n; ++i) input.SetColumn(row, i, (LPCWSTR)values[i]);
  dss.AddDataset(input, L"input");
}

}  // namespace

// JSP is matched by its first three letters, so variants such as "JSP (no ext)" take the gateway
// route too; the other types must match in full, ignoring case. Null or unknown types give
// kServiceRouteNone.
int NxdServiceRouteOf(LPCWSTR type) {
  if (!type) return kServiceRouteNone;
  if (IsType(type, L"ASP") || IsType(type, L"SAP") || _wcsnicmp(type, L"JSP", 3) == 0) return kServiceRouteGateway;
  if (IsType(type, L"Local DB") || IsType(type, L"Local") || IsType(type, L"LDB")) return kServiceRouteLocal;
  if (IsType(type, L"VqServer")) return kServiceRoutePlatform;
  return kServiceRouteNone;
}

// With split 0 the last segment of the URL is the group: "srv/app/grp/" of type ASP gives group
// "grp", baseUrl "srv/app/" and url "srv/app/grp/". With another split the whole URL serves as the
// base and the group is the fixed "NoGrp".
NxdGatewayUrl NxdSplitGatewayUrl(LPCWSTR url, LPCWSTR type, int split) {
  NxdGatewayUrl out;
  out.url = url ? url : L"";
  if (split == 0) {
    // One trailing slash goes first, or the search for the last "/" would find it and leave the
    // group empty.
    if (EndsWithSlash(out.url)) out.url = out.url.Left(out.url.GetLength() - 1);
    int cut = out.url.ReverseFind(L'/');
    out.baseUrl = cut >= 0 ? out.url.Left(cut) : CString();
    out.group = cut >= 0 ? out.url.Mid(cut + 1) : out.url;
  } else {
    out.baseUrl = out.url;
    out.group = L"NoGrp";
  }
  // These two types keep their URLs without an added slash; for the others both URLs end in "/",
  // even a base that was empty.
  if (!IsType(type, L"SAP") && !IsType(type, L"JSP (no ext)")) {
    AddSlash(out.url);
    AddSlash(out.baseUrl);
  }
  return out;
}

void NxdSplitLocalUrl(LPCWSTR url, CString& scheme, CString& prefix) {
  CString text(url ? url : L"");
  int mark = text.Find(L"://");
  scheme = mark > 0 ? text.Left(mark) : CString();
  CString rest = mark >= 0 ? text.Mid(mark + 3) : text;
  prefix = rest.GetLength() > 2 ? rest.Left(rest.GetLength() - 2) : CString();
}

// Reads the ErrorMsg that Fail or a server's answer left in the list; a missing and an empty one
// read the same.
CString NxdServiceErrorText(const Qz_VariableList& vars) {
  if (vars.FindId(L"ErrorMsg") < 0) return L"unknown error.";
  CString text = vars.GetSafeItem(L"ErrorMsg").ToString().GetString();
  return text.IsEmpty() ? CString(L"unknown error.") : text;
}

namespace {
const wchar_t kLayoutInputList[] = L"_orvan_input_dataset_list_";
const wchar_t kLayoutOutputList[] = L"_orvan_output_dataset_list_";
}  // namespace

// Turns a service's answer into a layout document: plain variables become var elements under
// member_var, and the datasets named in the two list variables are saved under the root, marked as
// input or output. Returns 1 with the text in out, or 0 with out empty when there was nothing to
// write.
int NxdLayoutTextOfAnswer(const Qz_VariableList& vars, const Qz_DatasetList& dss, CString& out) {
  out.Empty();
  Qz_XmlDOM doc(0);
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"class2");
  Qz_DOMElement* members = root->AddChildElement(QZ_NODE_ELEMENT, L"member_var");
  int parts = 0;
  for (int i = 0; i < vars.Count(); ++i) {
    CString id = vars.Id(i).GetString();
    // The two list variables only steer the dataset loop below, and the error variables tell about
    // the call, so none of them belongs in the layout.
    if (id == kLayoutInputList || id == kLayoutOutputList) continue;
    if (id.CompareNoCase(L"ErrorCode") == 0 || id.CompareNoCase(L"ErrorMsg") == 0) continue;
    Qz_DOMElement* var = members->AddChildElement(QZ_NODE_ELEMENT, L"var");
    var->AddAttrStr(L"id", id);
    var->SetText(vars.GetSafeItem(id).ToString().GetString());
    ++parts;
  }
  const struct {
    LPCWSTR variable, io;
  } lists[] = {{kLayoutInputList, L"input"}, {kLayoutOutputList, L"output"}};
  for (const auto& list : lists) {
    CString ids = vars.GetSafeItem(list.variable).ToString().GetString();
    int start = 0;
    // Walks a comma-separated list: "a, b" gives "a", then " b" trimmed to "b". The test allows
    // start to equal the length, so "a," takes one more pass with an empty id, which is skipped,
    // and then ends.
    while (start <= ids.GetLength()) {
      int comma = ids.Find(L',', start);
      CString id = comma >= 0 ? ids.Mid(start, comma - start) : ids.Mid(start);
      id.Trim();
      const Qz_Dataset* ds = id.IsEmpty() ? nullptr : dss.GetSafeItem(id);
      if (ds && ds->SaveDataXml(root, 1, 1) > 0) {
        // SaveDataXml adds to the root, so the last child is taken as the dataset just written and
        // gets its direction. An id named in both lists is written twice, once for each.
        int n = root->GetChildElementCount();
        if (n > 0) root->GetChildElement(n - 1)->AddAttrStr(L"io", list.io);
        ++parts;
      }
      if (comma < 0) break;
      start = comma + 1;
    }
  }
  // The root and member_var exist even when nothing was added, so the count, not the document,
  // tells whether there is a layout.
  if (parts == 0) return 0;
  Qz_WString text;
  if (doc.SaveXML(text, 0) <= 0) return 0;
  out = text.GetString();
  return 1;
}

// ---------------------------------------------------------------------------
// QzWqAdaptor

typedef int (*WqFixedExport)(SERVER_INFO*, UINT, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);
// Both function types must match the adaptor modules' exports exactly: GetProcAddress checks only
// the name, and a wrong signature would corrupt the call. This one takes the service name between
// the code page and the variables.
typedef int (*WqNamedExport)(SERVER_INFO*, UINT, Qz_WString&, Qz_VariableList&, Qz_DatasetList&, Qz_WString&);

QzWqAdaptor::~QzWqAdaptor() { Free(); }

// Clearing the handle lets Free run again after a call, at the next Load and in the destructor
// without releasing the module twice.
void QzWqAdaptor::Free() {
  if (m_hModule) ::FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

// Returns 0 when the module is loaded, -1 otherwise. A module loaded earlier is released first,
// even if the new one then fails.
int QzWqAdaptor::Load(LPCWSTR folder, LPCWSTR file) {
  Free();
  // The file must be a bare name, with no separator, drive colon or "..", so that the folder alone
  // decides where the module is taken from.
  if (!file || !*file || wcspbrk(file, L"\\/:") || wcsstr(file, L"..")) return -1;
  CString path(folder ? folder : L"");
  if (!path.IsEmpty() && !EndsWithSlash(path)) path += L"\\";
  path += file;
  // A full path only: the module's own folder serves its dependencies.
  m_hModule = ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return m_hModule ? 0 : -1;
}

// One Load serves one call: the module is freed afterwards, also when the export is missing, and a
// second call returns -1 until Load runs again.
int QzWqAdaptor::CallFixed(const char* name, SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss,
                           Qz_WString& streamType) {
  if (!m_hModule) return -1;
  auto call = reinterpret_cast<WqFixedExport>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, name)));
  int result = call ? call(entry, cp, vars, dss, streamType) : -1;
  Free();
  return result;
}

// Works as CallFixed does, including the release of the module, for exports that take a service
// name.
int QzWqAdaptor::CallNamed(const char* name, SERVER_INFO* entry, UINT cp, Qz_WString& service, Qz_VariableList& vars,
                           Qz_DatasetList& dss, Qz_WString& streamType) {
  if (!m_hModule) return -1;
  auto call = reinterpret_cast<WqNamedExport>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, name)));
  int result = call ? call(entry, cp, service, vars, dss, streamType) : -1;
  Free();
  return result;
}

int QzWqAdaptor::GetSvcList(SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss,
                            Qz_WString& streamType) {
  return CallFixed("GetSvcList", entry, cp, vars, dss, streamType);
}

int QzWqAdaptor::GetSvcLoad(SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss,
                            Qz_WString& streamType) {
  return CallFixed("GetSvcLoad", entry, cp, vars, dss, streamType);
}

int QzWqAdaptor::UserSvcCall(SERVER_INFO* entry, UINT cp, Qz_WString& service, Qz_VariableList& vars,
                             Qz_DatasetList& dss, Qz_WString& streamType) {
  return CallNamed("UserSvcCall", entry, cp, service, vars, dss, streamType);
}

int QzWqAdaptor::GetSvcLayout(SERVER_INFO* entry, UINT cp, Qz_WString& service, Qz_VariableList& vars,
                              Qz_DatasetList& dss, Qz_WString& streamType) {
  // The export depends on the entry's program type, which CallGateway copies from the group; a
  // null entry takes GetSvcLayout2.
  const char* name = entry && entry->PrgmType.Compare(L"SAP") == 0 ? "GetSvcLayout" : "GetSvcLayout2";
  return CallNamed(name, entry, cp, service, vars, dss, streamType);
}

// ---------------------------------------------------------------------------
// The routes

int NxdServiceCaller::Fail(Qz_VariableList& vars, LPCWSTR text) {
  // Leaves the reason where NxdServiceErrorText looks for it and returns the routes' failure
  // value, so a route can end with a single return.
  vars.AddStr(L"ErrorMsg", text);
  return 0;
}

CString NxdServiceCaller::AdaptorFile(LPCWSTR name) const {
  // If the environment answers "X" for the name, the file is "X320U.dll".
  return m_pEnv->GetAdaptorModule(name) + L"320" + L"U.dll";
}

// Returns 1 when the adaptor's result is zero or more, else 0. A kind out of range fails without
// an ErrorMsg. The "input" dataset is added to the caller's list before the module is loaded, so
// it stays there if loading fails.
int NxdServiceCaller::CallGateway(ProjectGroupItem* group, int kind, LPCWSTR service, Qz_VariableList& vars,
                                  Qz_DatasetList& dss, int split) {
  if (!group || !group->m_pAppGroup) return Fail(vars, L"No data group.");
  if (kind < kServiceList || kind > kServiceCall) return 0;
  NxdGatewayUrl urls = NxdSplitGatewayUrl(group->m_pAppGroup->GetURL().GetString(), group->m_strType, split);
  SERVER_INFO entry;
  entry.name = (LPCWSTR)urls.group;
  entry.PrgmType = (LPCWSTR)group->m_strType;
  // A call goes to the group's own URL; list and layout requests go to the base above it, with the
  // group named in the input row.
  entry.baseurl = kind == kServiceCall ? (LPCWSTR)urls.url : (LPCWSTR)urls.baseUrl;
  const wchar_t* const columns[] = {L"group"};
  AddInputDataset(dss, columns, &urls.group, 1);

  CString module = AdaptorFile(L"Http");
  QzWqAdaptor adaptor;
  if (adaptor.Load(m_pEnv->GetAdaptorFolder(), module) != 0) {
    CString text;
    text.Format(L"Fail to load adaptor module: %s.", (LPCWSTR)module);
    return Fail(vars, text);
  }
  Qz_WString name(service ? service : L""), stream(L"Xml");
  UINT cp = group->GetCodePage();
  int result = -1;
  if (kind == kServiceList) result = adaptor.GetSvcList(&entry, cp, vars, dss, stream);
  else if (kind == kServiceLayout) result = adaptor.GetSvcLayout(&entry, cp, name, vars, dss, stream);
  else result = adaptor.UserSvcCall(&entry, cp, name, vars, dss, stream);
  return result >= 0 ? 1 : 0;
}

// The group's URL holds two names: its scheme finds the protocol adaptor with the connection's
// settings, its prefix the application group whose form folder holds the services. Either one
// missing ends the call with an ErrorMsg before a module is loaded.
int NxdServiceCaller::CallLocalDb(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList& vars,
                                  Qz_DatasetList& dss) {
  if (!group) return Fail(vars, L"No data group.");
  CString scheme, prefix;
  NxdSplitLocalUrl(group->GetURL().GetString(), scheme, prefix);
  Qz_ExprObject* protocol = m_pEnv->FindProtocolAdaptor(scheme);
  CString text;
  if (!protocol) {
    text.Format(L"No valid protocol adaptor exist. (%s)", (LPCWSTR)scheme);
    return Fail(vars, text);
  }
  // The order matters: the values are copied into the entry by index further down, so a name moved
  // here must move there too.
  const wchar_t* const names[] = {L"ConnectionString", L"driver_id", L"driver_name", L"dbuser", L"dbpass"};
  Qz_WString values[5];
  for (int i = 0; i < 5; ++i) {
    Qz_Variant v;
    if (protocol->GetProperty(names[i], nullptr, v) != 0) {
      text.Format(L"\"%s\" property value is not valid.", names[i]);
      return Fail(vars, text);
    }
    values[i] = v.ToString();
  }
  Qz_AppGroup* services = m_pEnv->FindAppGroup(prefix);
  if (!services) {
    text.Format(L"Application group \"%s\" is not exist.", (LPCWSTR)prefix);
    return Fail(vars, text);
  }
  SERVER_INFO entry;
  entry.name = (LPCWSTR)prefix;
  entry.PrgmType = L"Script";
  CString folder = services->GetBaseURL(QZ_FILE_FORM, prefix).GetString();
  if (folder.Left(7).CompareNoCase(L"file://") == 0) folder = folder.Mid(7);
  // A relative form folder lies beside the Start XML, as the project's trees
  // read it; the adaptor has no other way to find it.
  CString start = m_pEnv->GetStartXmlPath();
  if (!start.IsEmpty() && !folder.IsEmpty()) folder = NxdMakeAbsolutePath(folder, start);
  entry.svc_forder = (LPCWSTR)folder;
  entry.connection_str = values[0];
  entry.adaptor = values[1];
  entry.reserved = values[2];  // the module path: the entry's last text
  entry.DBUser = values[3];
  entry.DBPass = values[4];
  const wchar_t* const columns[] = {L"group", L"name"};
  CString row[] = {prefix, CString(service ? service : L"")};
  AddInputDataset(dss, columns, row, 2);

  CString module = AdaptorFile(L"Local");
  QzWqAdaptor adaptor;
  if (adaptor.Load(m_pEnv->GetAdaptorFolder(), module) != 0) {
    text.Format(L"Fail to load adaptor module: %s.", (LPCWSTR)module);
    return Fail(vars, text);
  }
  Qz_WString name(service ? service : L""), stream(L"Xml");
  UINT cp = m_pEnv->GetDefaultCodePage();
  int result = -1;
  if (kind == kServiceList) result = adaptor.GetSvcList(&entry, cp, vars, dss, stream);
  else if (kind == kServiceLayout) result = adaptor.UserSvcCall(&entry, cp, name, vars, dss, stream);
  else result = adaptor.GetSvcLoad(&entry, cp, vars, dss, stream);
  return result >= 0 ? 1 : 0;
}

// Each UTF-8 byte that is not a letter, a digit or in the list becomes %XX: "a b/c" gives
// "a%20b%2Fc". The slash is encoded so that the name stays one path segment; "." and ".." give an
// empty text, since a URL reads them as steps in the path.
CString NxdServiceCaller::EncodeServiceSegment(LPCWSTR service) {
  CString in(service ? service : L"");
  if (in == L"." || in == L"..") return CString();
  Qz_AString utf8;
  Qz_WString(in).ToAString(utf8, CP_UTF8);
  CString out;
  for (const char* p = utf8.GetString(); *p; ++p) {
    // isalnum needs a value in the unsigned char range; bytes of multi-byte UTF-8 characters would
    // be negative where char is signed.
    unsigned char c = (unsigned char)*p;
    if (isalnum(c) || strchr("-._~!$&'()*+,;=:@", c)) out += (wchar_t)c;
    else out.AppendFormat(L"%%%02X", c);
  }
  return out;
}

// Lists and layouts are fetched by GET with the encoded name at the end of the URL; a call is a
// POST to a fixed name, with the service named in the body. Nothing is put between the group's URL
// and the name, so that URL must bring its own separator.
int NxdServiceCaller::CallPlatformServer(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList& vars,
                                         Qz_DatasetList& dss) {
  if (!group) return Fail(vars, L"No data group.");
  CString name(service ? service : L"");
  CString url = group->GetURL().GetString();
  url += kind == kServiceCall ? CString(L"dbm_svc_load_svc") : EncodeServiceSegment(name);
  Qz_HttpSet http(0);
  Qz_HttpSend& send = http.GetSend();
  send.Clear();
  send.SetDefault();
  int parsed = send.ParseUrl(url);
  http.GetRecv().Clear();
  const wchar_t* method = L"GET";
  if (kind == kServiceCall) {
    // The request goes out with the service's name; the caller's lists stay
    // as they are until an answer replaces them.
    Qz_DatasetList request(dss);
    const wchar_t* const columns[] = {L"name"};
    AddInputDataset(request, columns, &name, 1);
    Qz_Buffer body;
    QzXmlStreamSave(body, &vars, &request, m_pEnv->GetDefaultCodePage());
    method = L"POST";
    send.SetContentsType(L"text/xml");
    send.SetContents(body);
  } else {
    send.SetContentsType(L"application/octet-stream");
  }
  // A URL that did not parse is not sent; the error code stands in for the call's result and goes
  // through the same checks.
  int result = parsed == 0 ? http.HttpCall(method, 30, nullptr, m_pEnv->GetHttpLogFile(), 0, 5) : QZ_HTTP_BAD_URL;
  Qz_HttpRecv& recv = http.GetRecv();
  CString message = recv.GetStatusText().IsEmpty() ? CString(http.GetErrorText().GetString())
                                                    : CString(recv.GetStatusText().GetString());
  CString text;
  // The text is made before the lists are emptied, as it serves both a failed call and a refusal
  // that carries no ErrorMsg.
  text.Format(L"Fail to call service \"%s\": result code = %d, message = %s", (LPCWSTR)name, recv.GetReturnCode(),
              (LPCWSTR)message);
  if (result < 0) return Fail(vars, text);
  int code = recv.GetReturnCode();
  // From here the answer replaces the caller's variables and datasets, also when the server
  // refused; a call that failed earlier only adds ErrorMsg to them.
  vars.Delete(0, vars.Count());
  dss.RemoveAll();
  UINT cp = m_pEnv->GetDefaultCodePage();
  QzXmlStreamLoad(recv.GetContents(), &vars, &dss, &cp);
  // Only 200 counts as done; other codes, even 201 or 204, return 0.
  if (code == 200) return 1;
  // A refusal whose answer says nothing of its own still tells why.
  if (vars.FindId(L"ErrorMsg") < 0) vars.AddStr(L"ErrorMsg", text);
  return 0;
}

// ---------------------------------------------------------------------------
// The service list file

CString NxdServiceListFile::PathOf(LPCWSTR programFolder, LPCWSTR projectName) {
  // "Shop" in "C:\Tool" gives "C:\Tool\Shop_Svc.xml". A name that cannot be a plain file name
  // gives an empty path, which Load answers with a new document and Save with 0.
  CString name(projectName ? projectName : L"");
  if (name.IsEmpty() || name.FindOneOf(L"\\/:*?\"<>|") >= 0 || name.Find(L"..") >= 0) return CString();
  CString path(programFolder ? programFolder : L"");
  if (!path.IsEmpty() && path.Right(1) != L"\\") path += L"\\";
  return path + name + L"_Svc.xml";
}

void NxdServiceListFile::Init(Qz_XmlDOM& doc, LPCWSTR projectName) {
  doc.Clear();
  doc.AddDeclaration(L"1.0");
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"DataGroups");
  if (root) root->AddAttrStr(L"ProjectName", projectName ? projectName : L"");
}

// Returns 1 for a list read from the file. A missing, empty or unreadable file, or one without a
// DataGroups element, gives 0 and a new empty list, so the caller can go on with doc in both
// cases. The ProjectName in a file that was read is not compared with projectName.
int NxdServiceListFile::Load(Qz_XmlDOM& doc, LPCWSTR path, LPCWSTR projectName) {
  Qz_Buffer bytes;
  doc.Clear();
  if (path && *path && Qz_File::ReadFile(path, bytes) > 0 && doc.LoadXML(bytes) && doc.FindTagRecurs(L"DataGroups"))
    return 1;
  Init(doc, projectName);
  return 0;
}

int NxdServiceListFile::Save(const Qz_XmlDOM& doc, LPCWSTR path, UINT cp) {
  if (!path || !*path) return 0;
  Qz_Buffer bytes;
  // The text is made in memory first, so a document that cannot be saved leaves the file on disk
  // untouched.
  if (doc.SaveXML(bytes, 1, cp) <= 0) return 0;
  return Qz_File::WriteFile(path, bytes) >= 0 ? 1 : 0;
}

// Looks only at the direct children of DataGroups and returns the first match, ignoring case; a
// null id is compared as an empty one. The element belongs to doc and must not be used after doc
// is cleared or loaded again.
Qz_DOMElement* NxdServiceListFile::FindGroup(const Qz_XmlDOM& doc, LPCWSTR id) {
  Qz_DOMElement* root = doc.FindTagRecurs(L"DataGroups");
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"DataGroup") == 0 && e->GetAttrStr(L"Id").CompareNoCase(id ? id : L"") == 0)
      return e;
  }
  return nullptr;
}
