// QzPlatformLib320U: the web-service client's reader of WSDL 1.1
// descriptions.
//
// SetWSDL names the description: a file path, a "file://" URL or an
// http(s) address (fetched through QzHttpLib320U). LoadWSDL reads it whole
// and keeps what it describes: the namespaces its root declares, the
// services with their methods (through the SOAP binding of each service),
// each method's parameters, return and I/O type, and the complex types and
// enumerations of the embedded schemas.
//
// What is read: "definitions" with "types/schema" (elements, complexType
// with "sequence" or "all", simpleType restrictions with "enumeration"),
// "message" parts by element or by type, "portType" operations, SOAP 1.1
// and SOAP 1.2 bindings and "service" ports. Anything else is skipped
// without an error. Nothing outside the one document is fetched: imports
// and includes are not followed, a document type declaration is kept out
// and no entity it declares is expanded.
//
// A load that fails (the description cannot be read, is not well-formed
// XML, or is not a WSDL description) answers a non-zero code, leaves
// GetLastErrorMsg() telling why and keeps the description loaded before.
#pragma once

#include <qz/QzPlatform.h>

// LoadWSDL's results.
enum {
  QZ_WSDL_OK = 0,
  QZ_WSDL_NO_ADDRESS = 1,  // SetWSDL was not given an address
  QZ_WSDL_READ = 2,        // the description could not be read
  QZ_WSDL_NOT_XML = 3,     // it is not well-formed XML
  QZ_WSDL_NOT_WSDL = 4     // its root is not a WSDL "definitions" element
};

// A namespace the description's root declares ("" for the default one).
struct QZPLAT_API Qz_WsdlNamespace {
  Qz_WString prefix;
  Qz_WString uri;
};

// A method's parameter, or a field of a complex type.
struct QZPLAT_API Qz_WebSvcParam {
  Qz_WString name;
  Qz_WString type;    // the XSD type text as written ("s:int", "tns:Order")
  Qz_WString ioType;  // "in", "out" or "inout" (empty for a field)
  int complex;        // 1 when the type is a complex type or an enumeration of the description
};

// A method of a service.
class QZPLAT_API Qz_WebSvcMethod {
 public:
  Qz_WebSvcMethod();
  ~Qz_WebSvcMethod();
  Qz_WString name;
  Qz_WString soapAction;
  Qz_WString ioType;  // "inout" with input and output, "in" input only, "out" output only
  Qz_WString returnName;
  Qz_WString returnType;  // empty without a return
  int returnComplex;
  int GetParamCount() const { return m_params.Count(); }
  const Qz_WebSvcParam* GetParam(int i) const { return (const Qz_WebSvcParam*)m_params.GetItem(i); }
  // The parameter of a name (any case), or null.
  Qz_WebSvcParam* FindParam(const wchar_t* name) const;
  Qz_WebSvcParam* AddParam(const wchar_t* name, const wchar_t* type, const wchar_t* ioType, int complex);

 private:
  Qz_WebSvcMethod(const Qz_WebSvcMethod&) = delete;
  Qz_WebSvcMethod& operator=(const Qz_WebSvcMethod&) = delete;
  Qz_PtrList m_params;  // Qz_WebSvcParam*, owned
};

// A service: its name, the address of its SOAP port and its methods.
class QZPLAT_API Qz_WebSvcInfo {
 public:
  Qz_WebSvcInfo();
  ~Qz_WebSvcInfo();
  Qz_WString name;
  Qz_WString address;
  int soapVersion;  // 11 or 12: the binding the methods come from
  int GetMethodCount() const { return m_methods.Count(); }
  Qz_WebSvcMethod* GetMethod(int i) const { return (Qz_WebSvcMethod*)m_methods.GetItem(i); }
  // The method of a name (any case), or null.
  Qz_WebSvcMethod* FindMethod(const wchar_t* name) const;
  // Takes the method.
  void AddMethod(Qz_WebSvcMethod* method) { m_methods.Add(method); }

 private:
  Qz_WebSvcInfo(const Qz_WebSvcInfo&) = delete;
  Qz_WebSvcInfo& operator=(const Qz_WebSvcInfo&) = delete;
  Qz_PtrList m_methods;  // owned
};

// The services of a description, in document order.
class QZPLAT_API Qz_WebSvcInfosList {
 public:
  Qz_WebSvcInfosList();
  ~Qz_WebSvcInfosList();
  int Count() const { return m_items.Count(); }
  Qz_WebSvcInfo* GetItem(int i) const { return (Qz_WebSvcInfo*)m_items.GetItem(i); }
  // The service of a name (any case), or null.
  Qz_WebSvcInfo* GetItem(const wchar_t* name) const;
  // Takes the service.
  void Add(Qz_WebSvcInfo* service) { m_items.Add(service); }
  void Clear();

 private:
  Qz_WebSvcInfosList(const Qz_WebSvcInfosList&) = delete;
  Qz_WebSvcInfosList& operator=(const Qz_WebSvcInfosList&) = delete;
  Qz_PtrList m_items;  // owned
};

// A named complex type of a schema, or an enumeration (a simple type
// restricted to listed values: each value is a field named by it, typed
// with the restriction's base).
class QZPLAT_API Qz_WebSvcComplexType {
 public:
  Qz_WebSvcComplexType();
  ~Qz_WebSvcComplexType();
  Qz_WString name;
  Qz_WString targetNamespace;
  int isEnum;
  int elementQualified;    // the schema's elementFormDefault is "qualified"
  int attributeQualified;  // the schema's attributeFormDefault is "qualified"
  int GetFieldCount() const { return m_fields.Count(); }
  const Qz_WebSvcParam* GetField(int i) const { return (const Qz_WebSvcParam*)m_fields.GetItem(i); }
  Qz_WebSvcParam* AddField(const wchar_t* name, const wchar_t* type);

 private:
  Qz_WebSvcComplexType(const Qz_WebSvcComplexType&) = delete;
  Qz_WebSvcComplexType& operator=(const Qz_WebSvcComplexType&) = delete;
  Qz_PtrList m_fields;  // Qz_WebSvcParam*, owned
};

// What one description holds.
class QZPLAT_API Qz_WsdlDescription {
 public:
  Qz_WsdlDescription();
  ~Qz_WsdlDescription();
  Qz_WString targetNamespace;
  int GetNamespaceCount() const { return m_namespaces.Count(); }
  const Qz_WsdlNamespace* GetNamespace(int i) const { return (const Qz_WsdlNamespace*)m_namespaces.GetItem(i); }
  // The URI of a prefix ("" for the default namespace); empty when undeclared.
  Qz_WString GetNamespaceURI(const wchar_t* prefix) const;
  void AddNamespace(const wchar_t* prefix, const wchar_t* uri);
  Qz_WebSvcInfosList* GetServiceList() { return &m_services; }
  int GetComplexTypeCount() const { return m_types.Count(); }
  Qz_WebSvcComplexType* GetComplexType(int i) const { return (Qz_WebSvcComplexType*)m_types.GetItem(i); }
  // The type of a name (any case), or null.
  Qz_WebSvcComplexType* FindComplexType(const wchar_t* name) const;
  // Takes the type.
  void AddComplexType(Qz_WebSvcComplexType* type) { m_types.Add(type); }

 private:
  Qz_WsdlDescription(const Qz_WsdlDescription&) = delete;
  Qz_WsdlDescription& operator=(const Qz_WsdlDescription&) = delete;
  Qz_PtrList m_namespaces;  // Qz_WsdlNamespace*, owned
  Qz_WebSvcInfosList m_services;
  Qz_PtrList m_types;  // owned
};

class QZPLAT_API Qz_WebSvcClient {
 public:
  Qz_WebSvcClient();
  ~Qz_WebSvcClient();
  // The description's address: a file path, "file://" and a path, or an
  // http(s) URL.
  void SetWSDL(const wchar_t* url) { m_strWSDL = url ? url : L""; }
  const Qz_WString& GetWSDL() const { return m_strWSDL; }
  // Seconds an http(s) download may take (30 unless set).
  void SetTimeout(int seconds) { m_nTimeout = seconds > 0 ? seconds : 30; }
  // Reads the description (flags: none are defined, pass 0). Answers
  // QZ_WSDL_OK, or a failure result with the reason in GetLastErrorMsg()
  // and the description loaded before unchanged.
  int LoadWSDL(int flags = 0);
  // Reads a description from bytes already at hand (source names it in
  // messages); the same results as LoadWSDL.
  int LoadWSDLBytes(const Qz_Buffer& bytes, const wchar_t* source);
  const Qz_WString& GetLastErrorMsg() const { return m_strError; }

  // The description loaded last (empty before the first load).
  const Qz_WsdlDescription* GetDescription() const { return m_pDesc; }
  int GetNamespaceCount() const { return m_pDesc->GetNamespaceCount(); }
  const Qz_WsdlNamespace* GetNamespace(int i) const { return m_pDesc->GetNamespace(i); }
  Qz_WebSvcInfosList* GetServiceList() { return m_pDesc->GetServiceList(); }
  int GetComplexTypeCount() const { return m_pDesc->GetComplexTypeCount(); }
  Qz_WebSvcComplexType* GetComplexType(int i) const { return m_pDesc->GetComplexType(i); }
  Qz_WebSvcComplexType* FindComplexType(const wchar_t* name) const { return m_pDesc->FindComplexType(name); }

 private:
  Qz_WebSvcClient(const Qz_WebSvcClient&) = delete;
  Qz_WebSvcClient& operator=(const Qz_WebSvcClient&) = delete;
  int Fail(int code, const Qz_WString& text);
  Qz_WString m_strWSDL;
  Qz_WString m_strError;
  int m_nTimeout;
  Qz_WsdlDescription* m_pDesc;  // never null
};
