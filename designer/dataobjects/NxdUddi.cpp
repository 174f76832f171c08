/*
 * Asks a UDDI registry over SOAP and turns the answers into a result tree and a list of messages.
 * Each inquiry method goes through Call, which builds the envelope, posts it, parses the reply and
 * reduces a failure to 0 plus a text in m_error; the method then copies what it needs into plain
 * structs. The two searches chain these inquiries, each later step taking its keys from an earlier
 * one, and stop at the first failure or empty result. The tree is touched only at the end, by
 * FillTree.
 */
#include "NxdUddi.h"

#include <windows.h>

#include <qz/QzHttpLib.h>
#include <qz/QzXml.h>

#include <algorithm>

#include "NxdWebRef.h"

namespace {

const wchar_t kSearchService[] = L"Search For WebService";
const wchar_t kSearchProvider[] = L"Search For BusinessService";

// Tags are compared by their local name, without case.
bool Is(const Qz_DOMElement* e, const wchar_t* local) {
  // Null elements and comment nodes never match, so callers need no test of their own. Cutting at
  // the first colon makes "soap:Fault" match "Fault" whatever prefix the registry chose.
  if (!e || e->GetType() == QZ_NODE_COMMENT) return false;
  std::wstring tag = e->GetTag().GetString();
  const size_t colon = tag.find(L':');
  if (colon != std::wstring::npos) tag.erase(0, colon + 1);
  return _wcsicmp(tag.c_str(), local) == 0;
}

// Looks at direct children only and gives an empty vector for a null element, so lookups can be
// nested: a missing middle element just leaves nothing to loop over.
std::vector<const Qz_DOMElement*> Children(const Qz_DOMElement* e, const wchar_t* local) {
  std::vector<const Qz_DOMElement*> out;
  for (int i = 0; e && i < e->GetChildElementCount(); ++i)
    if (Is(e->GetChildElement(i), local)) out.push_back(e->GetChildElement(i));
  return out;
}

const Qz_DOMElement* Child(const Qz_DOMElement* e, const wchar_t* local) {
  std::vector<const Qz_DOMElement*> all = Children(e, local);
  return all.empty() ? nullptr : all.front();
}

// Searches depth first in document order, so a wanted element is found below the SOAP Envelope and
// Body without naming them. The first match wins.
const Qz_DOMElement* Find(const Qz_DOMElemList* list, const wchar_t* local) {
  for (int i = 0; list && i < list->Count(); ++i) {
    const Qz_DOMElement* e = list->GetItem(i);
    if (Is(e, local)) return e;
    if (e && e->GetChildList())
      if (const Qz_DOMElement* inner = Find(e->GetChildList(), local)) return inner;
  }
  return nullptr;
}

std::wstring Text(const Qz_DOMElement* e) { return e ? std::wstring(e->GetText().GetString()) : L""; }
std::wstring Attr(const Qz_DOMElement* e, const wchar_t* name) {
  return e ? std::wstring(e->GetAttrStr(name).GetString()) : L"";
}
std::vector<std::wstring> Texts(const Qz_DOMElement* e, const wchar_t* local) {
  std::vector<std::wstring> out;
  for (const Qz_DOMElement* c : Children(e, local)) out.push_back(Text(c));
  return out;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures. Passing the length instead of -1 keeps a terminating zero out of
  // n: "é" is one wchar_t and gives n = 2.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n, nullptr, nullptr);
  return out;
}

// Replacing byte by byte after the conversion cannot split a character, because the bytes of a
// multi-byte UTF-8 sequence are 0x80 or above and equal none of the four cases. A&B, three
// characters, leaves as seven bytes.
std::string Escaped(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Shared by the service and the business details, which hold the same businessService element.
// Missing child elements become empty texts or lists, not errors. The tModel keys stay in document
// order, which later orders the WSDL items in the tree.
NxdUddiService ServiceOf(const Qz_DOMElement* e) {
  NxdUddiService s;
  s.serviceKey = Attr(e, L"serviceKey");
  s.businessKey = Attr(e, L"businessKey");
  s.names = Texts(e, L"name");
  s.descriptions = Texts(e, L"description");
  for (const Qz_DOMElement* b : Children(Child(e, L"bindingTemplates"), L"bindingTemplate")) {
    NxdUddiBinding binding;
    binding.accessPoint = Text(Child(b, L"accessPoint"));
    binding.descriptions = Texts(b, L"description");
    for (const Qz_DOMElement* t : Children(Child(b, L"tModelInstanceDetails"), L"tModelInstanceInfo"))
      binding.tModelKeys.push_back(Attr(t, L"tModelKey"));
    s.bindings.push_back(binding);
  }
  return s;
}

void AddOnce(std::vector<std::wstring>& list, const std::wstring& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void Say(std::vector<NxdUddiMessage>& messages, const wchar_t* text, const wchar_t* caption, unsigned type) {
  messages.push_back({text, caption, type});
}

// The WSDL tModels among those of the keys ("wsdlSpec" as it stands).
std::vector<NxdUddiTModel> WsdlTModels(const std::vector<NxdUddiTModel>& tModels) {
  std::vector<NxdUddiTModel> out;
  for (const NxdUddiTModel& t : tModels) {
    if (!Contains(t.keyValues, L"wsdlSpec")) continue;
    bool seen = false;
    for (const NxdUddiTModel& o : out) seen = seen || o.tModelKey == t.tModelKey;
    if (!seen) out.push_back(t);
  }
  return out;
}

// The pointer leads into the given vector, so it lasts only while that vector is neither changed
// nor destroyed.
const NxdUddiTModel* FindTModel(const std::vector<NxdUddiTModel>& tModels, const std::wstring& key) {
  for (const NxdUddiTModel& t : tModels)
    if (t.tModelKey == key) return &t;
  return nullptr;
}

// Builds one service branch. When a binding has the tModel keys A, B and C and only B is in wsdl,
// it gives one "Binding : " item with the access point, the first description if there is one, and
// the overview URL of B. A binding without a WSDL tModel gives no item.
void AddServiceNode(NxdWebRefNode& provider, const NxdUddiService& s, const std::vector<NxdUddiTModel>& wsdl) {
  // NxdSuggestedWebRefName strips exactly this "service : " prefix, and the dialog recognises the
  // item by its kWrService image.
  NxdWebRefNode service{L"service : " + (s.names.empty() ? std::wstring() : s.names.front()), kWrService};
  if (!s.descriptions.empty()) service.children.push_back({s.descriptions.front(), kWrDescription});
  for (const NxdUddiBinding& b : s.bindings) {
    // Set at the first WSDL tModel of each binding. It points into service.children, so nothing
    // may be added to that vector while it is in use; below, only the binding's own children grow.
    NxdWebRefNode* binding = nullptr;
    for (const std::wstring& key : b.tModelKeys) {
      const NxdUddiTModel* t = FindTModel(wsdl, key);
      if (!t) continue;
      if (!binding) {
        service.children.push_back({L"Binding : ", kWrDescription});
        binding = &service.children.back();
        binding->children.push_back({L"AccessPoint : " + b.accessPoint, kWrAccessPoint});
        if (!b.descriptions.empty()) binding->children.push_back({L"Description : " + b.descriptions.front(), kWrAccessPoint});
      }
      // The dialog finds this item by the kWrWsdl image, and NxdWebRefAddressOf cuts the label at
      // " : ", so the label must keep that separator.
      binding->children.push_back({L"Overview URL : " + t->overviewUrl, kWrWsdl});
    }
  }
  provider.children.push_back(service);
}

// Business details can also list services the search ruled out, so keptServices filters them here.
// A provider left without children is dropped.
void FillTree(const std::vector<std::wstring>& keptServices, const std::vector<NxdUddiBusiness>& businesses,
              const std::vector<NxdUddiTModel>& wsdl, std::vector<NxdWebRefNode>& tree) {
  for (const NxdUddiBusiness& b : businesses) {
    NxdWebRefNode provider{L"Provider : " + (b.names.empty() ? std::wstring() : b.names.front()), kWrProvider, true};
    for (const NxdUddiService& s : b.services)
      if (Contains(keptServices, s.serviceKey)) AddServiceNode(provider, s, wsdl);
    if (!provider.children.empty()) tree.push_back(provider);
  }
}

std::vector<std::wstring> TModelKeysOf(const std::vector<NxdUddiService>& services) {
  std::vector<std::wstring> keys;
  for (const NxdUddiService& s : services)
    for (const NxdUddiBinding& b : s.bindings)
      for (const std::wstring& k : b.tModelKeys) AddOnce(keys, k);
  return keys;
}

bool UsesWsdl(const NxdUddiService& s, const std::vector<NxdUddiTModel>& wsdl) {
  for (const NxdUddiBinding& b : s.bindings)
    for (const std::wstring& k : b.tModelKeys)
      if (FindTModel(wsdl, k)) return true;
  return false;
}

// Must run before another call on the client, because Call clears m_error. The 0 lets a search
// report and leave in one statement.
int Failed(NxdUddiClient& client, std::vector<NxdUddiMessage>& messages) {
  Say(messages, client.Error().c_str(), L"Error", MB_OK | MB_ICONERROR);
  return 0;
}

// The WSDL-described tModels the services implement; 0 with the search's own
// text when they implement none or none of them is WSDL described.
int WsdlTModelsOf(NxdUddiClient& client, const std::vector<NxdUddiService>& services, const wchar_t* noTModel,
                  const wchar_t* noWsdl, std::vector<NxdUddiTModel>& wsdl, std::vector<NxdUddiMessage>& messages) {
  const std::vector<std::wstring> tModelKeys = TModelKeysOf(services);
  if (tModelKeys.empty()) {
    Say(messages, noTModel, L"No tModels found", MB_ICONWARNING);
    return 0;
  }
  std::vector<NxdUddiTModel> tModels;
  if (!client.GetTModelDetail(tModelKeys, tModels)) return Failed(client, messages);
  wsdl = WsdlTModels(tModels);
  if (wsdl.empty()) {
    Say(messages, noWsdl, L"No tModels found", MB_ICONWARNING);
    return 0;
  }
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The client

class NxdUddiClient::Answer {
 public:
  // 65001 is the code page number of UTF-8. Body returns pointers into this document, so the
  // Answer has to outlive them; the inquiry methods copy the texts out before their local Answer
  // ends.
  Qz_XmlDOM doc{65001};
  const Qz_DOMElement* Body(const wchar_t* local) const { return Find(&doc.GetRootList(), local); }
};

NxdUddiClient::NxdUddiClient(const std::wstring& inquiryUrl, int timeoutSeconds)
    : m_url(inquiryUrl), m_timeout(timeoutSeconds) {}

// Only the values are escaped. The names of the call and the child go in as they are and so must
// be valid element names, like the literals the inquiry methods pass.
std::string NxdUddiClient::Envelope(const wchar_t* call, const wchar_t* child, const std::vector<std::wstring>& values) {
  std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<" + Utf8(call) + " generic=\"2.0\" xmlns=\"urn:uddi-org:api_v2\">";
  for (const std::wstring& v : values) body += "<" + Utf8(child) + ">" + Escaped(v) + "</" + Utf8(child) + ">";
  body += "</" + Utf8(call) + "></soap:Body></soap:Envelope>";
  return body;
}

// A return of 1 means that the answer parsed as XML, holds no Fault and came with status 200. It
// does not promise the expected list: callers look for that themselves and treat its absence as an
// empty result.
int NxdUddiClient::Call(const wchar_t* call, const wchar_t* child, const std::vector<std::wstring>& values,
                        Answer& answer) {
  m_error.clear();
  Qz_HttpSet http;
  Qz_HttpSend& send = http.GetSend();
  send.SetDefault();
  if (send.ParseUrl(m_url.c_str()) != 0) {
    m_error = L"The address of the UDDI registry does not read: " + m_url;
    return 0;
  }
  const std::string body = Envelope(call, child, values);
  send.SetMethod(L"POST");
  send.SetContentsType(L"text/xml; charset=utf-8");
  send.AddHeader(L"SOAPAction", L"\"\"");
  send.SetContents(body.data(), (int)body.size());
  if (http.HttpCall(L"POST", m_timeout) != QZ_HTTP_OK) {
    m_error = L"The UDDI registry did not answer: " + std::wstring(http.GetErrorText().GetString());
    return 0;
  }
  const Qz_Buffer& bytes = http.GetRecv().GetContents();
  // An empty body or a page that does not parse ends here, before the status test below, so the
  // status goes into this text, for example " (status 404)".
  if (bytes.GetLength() == 0 || !answer.doc.LoadXML(bytes)) {
    wchar_t status[64];
    swprintf(status, 64, L" (status %d)", http.GetRecv().GetReturnCode());
    m_error = L"The UDDI registry's answer is not XML" + std::wstring(status);
    return 0;
  }
  // Looked for before the status is tested, because SOAP 1.1 sends faults with HTTP status 500;
  // testing the status first would lose the registry's own explanation.
  if (const Qz_DOMElement* fault = answer.Body(L"Fault")) {
    m_error = Text(Child(fault, L"faultstring"));
    // UDDI reports its error text in an errInfo element inside the fault's detail, and Find
    // reaches it at any depth.
    if (const Qz_DOMElement* detail = Find(fault->GetChildList(), L"errInfo"))
      if (!Text(detail).empty()) m_error += L" " + Text(detail);
    if (m_error.empty()) m_error = L"The UDDI registry answered a fault.";
    return 0;
  }
  if (http.GetRecv().GetReturnCode() != 200) {
    wchar_t status[64];
    swprintf(status, 64, L"The UDDI registry answered with the status %d.", http.GetRecv().GetReturnCode());
    m_error = status;
    return 0;
  }
  return 1;
}

// The outputs are reset before the call, so a failure leaves an empty list and truncated false. An
// answer without a serviceList gives 1 with no infos, which the search reports as nothing found.
int NxdUddiClient::FindService(const std::wstring& name, std::vector<NxdUddiServiceInfo>& infos, bool& truncated) {
  infos.clear();
  truncated = false;
  Answer a;
  if (!Call(L"find_service", L"name", {name}, a)) return 0;
  const Qz_DOMElement* list = a.Body(L"serviceList");
  truncated = _wcsicmp(Attr(list, L"truncated").c_str(), L"true") == 0;
  for (const Qz_DOMElement* info : Children(Child(list, L"serviceInfos"), L"serviceInfo"))
    infos.push_back({Attr(info, L"serviceKey"), Attr(info, L"businessKey")});
  return 1;
}

int NxdUddiClient::FindBusiness(const std::wstring& name, std::vector<std::wstring>& businessKeys, bool& truncated) {
  businessKeys.clear();
  truncated = false;
  Answer a;
  if (!Call(L"find_business", L"name", {name}, a)) return 0;
  const Qz_DOMElement* list = a.Body(L"businessList");
  truncated = _wcsicmp(Attr(list, L"truncated").c_str(), L"true") == 0;
  for (const Qz_DOMElement* info : Children(Child(list, L"businessInfos"), L"businessInfo"))
    businessKeys.push_back(Attr(info, L"businessKey"));
  return 1;
}

int NxdUddiClient::GetServiceDetail(const std::vector<std::wstring>& keys, std::vector<NxdUddiService>& services) {
  services.clear();
  Answer a;
  if (!Call(L"get_serviceDetail", L"serviceKey", keys, a)) return 0;
  for (const Qz_DOMElement* s : Children(a.Body(L"serviceDetail"), L"businessService")) services.push_back(ServiceOf(s));
  return 1;
}

int NxdUddiClient::GetBusinessDetail(const std::vector<std::wstring>& keys, std::vector<NxdUddiBusiness>& businesses) {
  businesses.clear();
  Answer a;
  if (!Call(L"get_businessDetail", L"businessKey", keys, a)) return 0;
  for (const Qz_DOMElement* e : Children(a.Body(L"businessDetail"), L"businessEntity")) {
    NxdUddiBusiness b;
    b.businessKey = Attr(e, L"businessKey");
    b.names = Texts(e, L"name");
    for (const Qz_DOMElement* s : Children(Child(e, L"businessServices"), L"businessService"))
      b.services.push_back(ServiceOf(s));
    businesses.push_back(b);
  }
  return 1;
}

int NxdUddiClient::GetTModelDetail(const std::vector<std::wstring>& keys, std::vector<NxdUddiTModel>& tModels) {
  tModels.clear();
  Answer a;
  if (!Call(L"get_tModelDetail", L"tModelKey", keys, a)) return 0;
  for (const Qz_DOMElement* e : Children(a.Body(L"tModelDetail"), L"tModel")) {
    NxdUddiTModel t;
    t.tModelKey = Attr(e, L"tModelKey");
    t.overviewUrl = Text(Child(Child(e, L"overviewDoc"), L"overviewURL"));
    // Only keyValue is kept, not the key of the category scheme it belongs to, so WsdlTModels
    // matches "wsdlSpec" under any scheme.
    for (const Qz_DOMElement* r : Children(Child(e, L"categoryBag"), L"keyedReference"))
      t.keyValues.push_back(Attr(r, L"keyValue"));
    tModels.push_back(t);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The searches

int NxdUddiSearchServices(NxdUddiClient& client, const std::wstring& name, std::vector<NxdWebRefNode>& tree,
                          std::vector<NxdUddiMessage>& messages) {
  std::vector<NxdUddiServiceInfo> infos;
  bool truncated = false;
  // "%" is the wildcard of UDDI version 2 names, so an empty name asks for every service.
  if (!client.FindService(name.empty() ? L"%" : name, infos, truncated)) return Failed(client, messages);
  if (infos.empty()) {
    Say(messages, L"No services matching the specified name were found.", L"No services found", MB_ICONWARNING);
    return 0;
  }
  // The search goes on with the shortened list, so messages may hold this text and a later error
  // as well.
  if (truncated)
    Say(messages,
        L"The list of services matching the specified name was truncated by the server. Consider using a more "
        L"specific name.",
        L"Truncated Results", MB_ICONINFORMATION);
  std::vector<std::wstring> serviceKeys;
  for (const NxdUddiServiceInfo& i : infos) serviceKeys.push_back(i.serviceKey);
  std::vector<NxdUddiService> services;
  if (!client.GetServiceDetail(serviceKeys, services)) return Failed(client, messages);
  std::vector<NxdUddiTModel> wsdl;
  if (!WsdlTModelsOf(client, services,
                     L"Services matching the specified name were found, however none implement tModels.",
                     L"Services matching the specified name were found, however none are WSDL described.", wsdl,
                     messages))
    return 0;
  // One pass fills both lists: kept says which services appear, businessKeys which providers must
  // be fetched to show them. Two kept services of one business give one key.
  std::vector<std::wstring> kept, businessKeys;
  for (const NxdUddiService& s : services)
    if (UsesWsdl(s, wsdl)) {
      AddOnce(kept, s.serviceKey);
      AddOnce(businessKeys, s.businessKey);
    }
  if (businessKeys.empty()) {
    Say(messages, L"Nothing was found.", L"No businesses found", MB_ICONWARNING);
    return 0;
  }
  std::vector<NxdUddiBusiness> businesses;
  if (!client.GetBusinessDetail(businessKeys, businesses)) return Failed(client, messages);
  FillTree(kept, businesses, wsdl, tree);
  return 1;
}

// One inquiry shorter than the service search: the business details already hold the services with
// their bindings, and the same businesses then fill the tree.
int NxdUddiSearchProviders(NxdUddiClient& client, const std::wstring& name, std::vector<NxdWebRefNode>& tree,
                           std::vector<NxdUddiMessage>& messages) {
  std::vector<std::wstring> businessKeys;
  bool truncated = false;
  if (!client.FindBusiness(name.empty() ? L"%" : name, businessKeys, truncated)) return Failed(client, messages);
  if (businessKeys.empty()) {
    Say(messages, L"No providers matching the specified name were found.", L"No providers found", MB_ICONWARNING);
    return 0;
  }
  if (truncated)
    Say(messages,
        L"The list of providers matching the specified name was truncated by the server. Consider specifying a "
        L"more restrictive name.",
        L"Truncated Results", MB_ICONINFORMATION);
  std::vector<NxdUddiBusiness> businesses;
  if (!client.GetBusinessDetail(businessKeys, businesses)) return Failed(client, messages);
  std::vector<NxdUddiService> services;
  for (const NxdUddiBusiness& b : businesses) services.insert(services.end(), b.services.begin(), b.services.end());
  std::vector<NxdUddiTModel> wsdl;
  if (!WsdlTModelsOf(client, services,
                     L"Businesses matching the specified name were found, but none implement a tModel.",
                     L"Businesses matching the specified name were found, but none have services described with WSDL.",
                     wsdl, messages))
    return 0;
  std::vector<std::wstring> kept;
  for (const NxdUddiService& s : services)
    if (UsesWsdl(s, wsdl)) AddOnce(kept, s.serviceKey);
  FillTree(kept, businesses, wsdl, tree);
  return 1;
}
