// The designer's list of registered web services ("nxd_web_svc.xml" of the
// program folder: a root "WebService" with one "WSDL" entry per service,
// each holding the service's schema in compact form) and the empty
// user-icon file ("nxd_user_icon.xml", root "UserIcon").
#pragma once
#include <mfclayer.h>

#include <string>
#include <vector>

#include <qz/QzBaseLib.h>
#include <qz/QzXml.h>

// A loaded WSDL description, as the web-service client gives it.
struct NxdWsdlParam {
  std::wstring name, type;
  int iotype = 1;
};
struct NxdWsdlMethod {
  std::wstring name;
  std::vector<NxdWsdlParam> inputs;
  std::wstring returnName, returnType;
  int iotype = 0;
};
struct NxdWsdlService {
  std::wstring name;
  std::vector<NxdWsdlMethod> methods;
};
struct NxdWsdlComplex {
  std::wstring name;
  bool isEnum = false, elementQualified = false, attributeQualified = false;
  std::vector<NxdWsdlParam> fields;
};
struct NxdWsdlDescription {
  std::vector<std::pair<std::wstring, std::wstring>> namespaces;  // prefix, URI
  std::vector<NxdWsdlService> services;
  std::vector<NxdWsdlComplex> complexes;
};

class Qz_WebSvcClient;

// The description the web-service client loaded, in the list's terms: a
// parameter "out" has the I/O type 0, "inout" 1, "in" 2; a method "in" 1,
// "out" 2, "inout" 3.
NxdWsdlDescription NxdDescriptionOf(Qz_WebSvcClient& client);

class NxdWebServiceList {
 public:
  explicit NxdWebServiceList(UINT codePage);
  virtual ~NxdWebServiceList();

  // Reads the list file into the document and the names and URLs lists.
  // 0 when the file is missing (nothing changes), cannot be read (reported,
  // nothing changes), is not XML (reported, the lists stay empty) or an
  // entry lacks its name or address (the entries before it stay); 1 otherwise.
  BOOL Load(const std::wstring& path);
  // Writes the document whole over path; 1 written, 0 failed (the old file
  // then stays as it was).
  BOOL Save(const std::wstring& path) const;
  // Gives the empty document its declaration and an empty root "WebService".
  BOOL Reset();
  // Replaces the entry's children by the description's schema, then saves
  // the list to path. 0 without an entry.
  BOOL ConvertSchema(Qz_DOMElement* entry, const NxdWsdlDescription& description, const std::wstring& path);

  // The index of the entry of a name in the names list, without regard to
  // case; -1 when there is none.
  int FindName(const std::wstring& name) const;
  // Registers a described service: the entry of the name (any case) gets
  // the address, or a new "WSDL" entry is appended (the root "WebService"
  // made when missing); its schema is converted and the list saved to path.
  // The entry, or null. saved tells whether the file was written.
  Qz_DOMElement* AddService(const std::wstring& name, const std::wstring& url, const NxdWsdlDescription& d,
                            const std::wstring& path, BOOL* saved = nullptr);
  // Loads the address's WSDL with the web-service client and registers it;
  // null with the client's reason in error when it does not load.
  Qz_DOMElement* LoadAndAddService(const std::wstring& name, const std::wstring& url, const std::wstring& path,
                                   std::wstring& error, BOOL* saved = nullptr);
  // Takes an entry of the list out of the document and its row out of the
  // names and addresses lists.
  void RemoveEntry(Qz_DOMElement* entry);

  Qz_XmlDOM m_document;
  Qz_WStrList m_names, m_urls;

 protected:
  virtual void Report(const std::wstring& text);
  // The entry's children replaced by the description's schema.
  void FillSchema(Qz_DOMElement* entry, const NxdWsdlDescription& d);
  UINT m_codePage;
};

// Writes the empty user-icon document (declaration and root "UserIcon") to
// path in the code page; on success it becomes document. 1 written, 0 failed.
BOOL CreateUserIconFile(const std::wstring& path, UINT codePage, Qz_XmlDOM& document);
