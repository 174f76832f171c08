// Service calls of data groups, without windows: the three routes by which
// the explorer asks a data group's server or gateway for its service list, a
// service's layout or a service call (the business-service adaptor module of
// the gateway route, the one of the local-database route, and direct HTTP to
// the platform's own server), the binding to an adaptor module, and the
// service list document that the explorer keeps per project.
//
// Every route returns 1 for success and 0 for failure; a failure adds the
// variable "ErrorMsg" with its text to the caller's variable list.
#pragma once
#include <mfclayer.h>
#include <qz/QzDataset.h>
#include <qz/QzXml.h>
#include <qzwqinfo/WQConfig.h>

class ProjectGroupItem;
class Qz_AppGroup;
class Qz_ExprObject;

// The route of a data-group type (compared without regard to case).
enum NxdServiceRoute {
  kServiceRouteNone = 0,      // any other type: no request, an empty answer
  kServiceRouteGateway = 1,   // "ASP", types beginning with "JSP", "SAP"
  kServiceRouteLocal = 2,     // "Local DB", "Local", "LDB"
  kServiceRoutePlatform = 3,  // "VqServer"
};
int NxdServiceRouteOf(LPCWSTR type);

// Request kinds of the routes.
enum { kServiceList = 0, kServiceLayout = 1, kServiceCall = 2 };

// The gateway route's URLs: split 0 cuts the group's URL (a trailing "/" or
// "\" removed) at its last "/" into base URL and group name; any other split
// keeps the whole URL as base and names the group "NoGrp". Types other than
// "SAP" and "JSP (no ext)" get a "/" at the end of URL and base URL.
struct NxdGatewayUrl {
  CString url, baseUrl, group;
};
NxdGatewayUrl NxdSplitGatewayUrl(LPCWSTR url, LPCWSTR type, int split);

// The local-database route's URL "scheme://prefix.." : the scheme (text
// before "://" when it stands after the first character, else empty) and the
// rest after "://" less its last two characters.
void NxdSplitLocalUrl(LPCWSTR url, CString& scheme, CString& prefix);

// The layout document of a service built from a gateway's layout answer as
// the HTTP adaptor hands it over (its variables, its datasets and the two
// variables "_orvan_input_dataset_list_" and "_orvan_output_dataset_list_"
// naming the input and output datasets): a "class2" element whose
// "member_var" holds one "var" per other variable (its id, its text), then
// the data XML of every listed dataset with its "io". 1 when the answer holds
// a variable or a listed dataset; 0 (out emptied) when it holds no layout.
int NxdLayoutTextOfAnswer(const Qz_VariableList& vars, const Qz_DatasetList& dss, CString& out);

// The binding to a business-service adaptor module. Each export wrapper
// resolves its export by name, calls it and unloads the module; without a
// module (or export) it answers -1.
class QzWqAdaptor {
 public:
  QzWqAdaptor() {}
  ~QzWqAdaptor();  // frees a module no call unloaded
  QzWqAdaptor(const QzWqAdaptor&) = delete;
  QzWqAdaptor& operator=(const QzWqAdaptor&) = delete;

  // Loads folder\file: file must be a bare module name (no path, no drive);
  // the module is loaded by full path only. 0 when loaded, -1 when not.
  int Load(LPCWSTR folder, LPCWSTR file);
  int GetSvcList(SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString& streamType);
  int GetSvcLoad(SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString& streamType);
  int UserSvcCall(SERVER_INFO* entry, UINT cp, Qz_WString& service, Qz_VariableList& vars, Qz_DatasetList& dss,
                  Qz_WString& streamType);
  // "GetSvcLayout" when the entry's PrgmType is "SAP", else "GetSvcLayout2".
  int GetSvcLayout(SERVER_INFO* entry, UINT cp, Qz_WString& service, Qz_VariableList& vars, Qz_DatasetList& dss,
                   Qz_WString& streamType);

 private:
  int CallFixed(const char* name, SERVER_INFO* entry, UINT cp, Qz_VariableList& vars, Qz_DatasetList& dss,
                Qz_WString& streamType);
  int CallNamed(const char* name, SERVER_INFO* entry, UINT cp, Qz_WString& service, Qz_VariableList& vars,
                Qz_DatasetList& dss, Qz_WString& streamType);
  void Free();
  HMODULE m_hModule = nullptr;
};

// What the routes need of the designer and of the open project.
class INxdServiceEnv {
 public:
  virtual ~INxdServiceEnv() = default;
  // The module base name the options register under name ("Http", "Local").
  virtual CString GetAdaptorModule(LPCWSTR name) = 0;
  // The folder the adaptor modules are loaded from.
  virtual CString GetAdaptorFolder() = 0;
  // The designer's default code page.
  virtual UINT GetDefaultCodePage() = 0;
  // The log file of the direct HTTP calls ("" = no log).
  virtual CString GetHttpLogFile() = 0;
  // The project's protocol adaptor object whose id is the scheme (any case), or null.
  virtual Qz_ExprObject* FindProtocolAdaptor(LPCWSTR scheme) = 0;
  // The project's application group of a prefix, or null.
  virtual Qz_AppGroup* FindAppGroup(LPCWSTR prefix) = 0;
  // The project's Start XML, against which a relative form folder counts
  // ("" = folders are handed on as they stand).
  virtual CString GetStartXmlPath() { return CString(); }
};

class NxdServiceCaller {
 public:
  explicit NxdServiceCaller(INxdServiceEnv* env) : m_pEnv(env) {}

  int CallGateway(ProjectGroupItem* group, int kind, LPCWSTR service, Qz_VariableList& vars, Qz_DatasetList& dss,
                  int split);
  int CallLocalDb(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList& vars, Qz_DatasetList& dss);
  int CallPlatformServer(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList& vars, Qz_DatasetList& dss);

  // The module file of an options entry: its module, "320" and "U.dll".
  CString AdaptorFile(LPCWSTR name) const;
  // A service name as a URL path segment: characters outside the
  // unreserved and sub-delimiter sets percent-encoded (UTF-8); empty for
  // "." and "..".
  static CString EncodeServiceSegment(LPCWSTR service);

 private:
  int Fail(Qz_VariableList& vars, LPCWSTR text);
  INxdServiceEnv* m_pEnv;
};

// The text of the "ErrorMsg" variable, or "unknown error." without one.
CString NxdServiceErrorText(const Qz_VariableList& vars);

// The service list document: "<project>_Svc.xml" in the program folder.
class NxdServiceListFile {
 public:
  // The file's path: folder (a "\" put between when it lacks one), the
  // project's name and "_Svc.xml"; empty for a name that is not a plain
  // file name (empty, a path separator, a drive, "..").
  static CString PathOf(LPCWSTR programFolder, LPCWSTR projectName);
  // Empties doc and gives it the declaration and "DataGroups ProjectName=".
  static void Init(Qz_XmlDOM& doc, LPCWSTR projectName);
  // Reads the file into doc; a missing, unreadable or unparsable file
  // starts a new document. 1 when the file was read.
  static int Load(Qz_XmlDOM& doc, LPCWSTR path, LPCWSTR projectName);
  // Writes doc in code page cp, through a temporary file that replaces the
  // old one only when written whole. 1, or 0 (the old file kept).
  static int Save(const Qz_XmlDOM& doc, LPCWSTR path, UINT cp);
  // The "DataGroup" of an id (any case) under "DataGroups", or null.
  static Qz_DOMElement* FindGroup(const Qz_XmlDOM& doc, LPCWSTR id);
};
