// The search in a UDDI registry (version 2 inquiry interface, SOAP 1.1 over
// http) and the result tree of "Insert Web Reference" made from it: services
// found by name or by provider, kept only when a binding refers to a tModel
// categorised as a WSDL specification ("wsdlSpec").
#pragma once
#include <string>
#include <vector>

struct NxdUddiServiceInfo {
  std::wstring serviceKey, businessKey;
};
struct NxdUddiBinding {
  std::wstring accessPoint;
  std::vector<std::wstring> descriptions;
  std::vector<std::wstring> tModelKeys;  // of its tModel instances, in order
};
struct NxdUddiService {
  std::wstring serviceKey, businessKey;
  std::vector<std::wstring> names, descriptions;
  std::vector<NxdUddiBinding> bindings;
};
struct NxdUddiBusiness {
  std::wstring businessKey;
  std::vector<std::wstring> names;
  std::vector<NxdUddiService> services;
};
struct NxdUddiTModel {
  std::wstring tModelKey, overviewUrl;
  std::vector<std::wstring> keyValues;  // of the category bag's keyed references
};

// The five inquiry calls. Each answers 1, or 0 with the reason in Error():
// the fault string of a SOAP fault, or why the registry did not answer.
class NxdUddiClient {
 public:
  explicit NxdUddiClient(const std::wstring& inquiryUrl, int timeoutSeconds = 30);
  virtual ~NxdUddiClient() {}
  virtual int FindService(const std::wstring& name, std::vector<NxdUddiServiceInfo>& infos, bool& truncated);
  virtual int FindBusiness(const std::wstring& name, std::vector<std::wstring>& businessKeys, bool& truncated);
  virtual int GetServiceDetail(const std::vector<std::wstring>& keys, std::vector<NxdUddiService>& services);
  virtual int GetBusinessDetail(const std::vector<std::wstring>& keys, std::vector<NxdUddiBusiness>& businesses);
  virtual int GetTModelDetail(const std::vector<std::wstring>& keys, std::vector<NxdUddiTModel>& tModels);
  const std::wstring& Error() const { return m_error; }

  // The SOAP envelope of a call: the element of the call with one child per
  // value (texts escaped).
  static std::string Envelope(const wchar_t* call, const wchar_t* child, const std::vector<std::wstring>& values);

 private:
  class Answer;
  int Call(const wchar_t* call, const wchar_t* child, const std::vector<std::wstring>& values, Answer& answer);
  std::wstring m_url, m_error;
  int m_timeout;
};

// A node of the result tree.
struct NxdWebRefNode {
  std::wstring text;
  int image = 0;
  bool expanded = false;
  std::vector<NxdWebRefNode> children;
};

// A message the search asks the dialog to show.
struct NxdUddiMessage {
  std::wstring text, caption;
  unsigned type = 0;  // MB_ICON... flags
};

// The searches. The text "%" stands for an empty one. The tree gets the
// providers with their kept services; messages what to say, in order.
// Both answer 1 when the tree was filled, else 0.
int NxdUddiSearchServices(NxdUddiClient& client, const std::wstring& name, std::vector<NxdWebRefNode>& tree,
                          std::vector<NxdUddiMessage>& messages);
int NxdUddiSearchProviders(NxdUddiClient& client, const std::wstring& name, std::vector<NxdWebRefNode>& tree,
                           std::vector<NxdUddiMessage>& messages);
