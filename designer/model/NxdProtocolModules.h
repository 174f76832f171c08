// The protocol modules a project names: platform frame modules that the
// designer loads so that the project's runtime objects can use them. The
// main frame keeps one CAdaptorModule per loaded module.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class Qz_Module;
class Qz_Object;

class CAdaptorModule {
 public:
  CAdaptorModule(const std::wstring& name, const std::wstring& objectName, Qz_Module* loader, Qz_Object* object);
  ~CAdaptorModule();  // frees the frame object and the module
  CAdaptorModule(const CAdaptorModule&) = delete;
  CAdaptorModule& operator=(const CAdaptorModule&) = delete;

  const std::wstring& Name() const { return m_name; }              // the reduced file name
  const std::wstring& ObjectName() const { return m_objectName; }  // "module%02d"
  Qz_Module* Loader() const { return m_loader; }
  Qz_Object* FrameObject() const { return m_object; }

 private:
  std::wstring m_name;
  std::wstring m_objectName;
  Qz_Module* m_loader;
  Qz_Object* m_object;
};

// The name a module is known by: the file name without its ending ("Lu.dll",
// "L.dll", "u.dll" or ".dll", at the end only) and without what follows a
// "311" or "310"; the HTTP adaptor's name also loses every "320".
std::wstring ReduceProtocolModuleName(const std::wstring& file);

// The frame's list of loaded protocol modules.
class NxdProtocolModules {
 public:
  NxdProtocolModules() {}
  NxdProtocolModules(const NxdProtocolModules&) = delete;
  NxdProtocolModules& operator=(const NxdProtocolModules&) = delete;

  // Loads folder\file as a frame module and asks it for its platform object
  // (named by the list's size). Null, with nothing left loaded, when the
  // name does not end in ".dll", the module does not load, makes no object,
  // or is a visual component module. The record is kept in the list.
  CAdaptorModule* LoadProtocolModule(const std::wstring& folder, const std::wstring& file);
  // Frees every record.
  void Clear() { m_modules.clear(); }
  size_t Count() const { return m_modules.size(); }
  CAdaptorModule* At(size_t i) const { return m_modules[i].get(); }

  // The loader of the last load, kept until the next one (null after a
  // failed load).
  static Qz_Module* LastLoader();

 private:
  std::vector<std::unique_ptr<CAdaptorModule>> m_modules;
};

// The source-control adaptor scan of the main frame's creation: the
// adaptors of folder (the program folder when empty) replace the options'
// list, by the rules of ScanScmAdaptors (NxdAdaptorScan.h). The result (the
// adaptors-found flag, the configured adaptor's module) is kept for the
// source-control commands.
struct NxdAdaptorScanResult;
struct NxdOptions;
int ScanScmAdaptorsAtStart(NxdOptions& options, const std::wstring& folder = std::wstring());
const NxdAdaptorScanResult& ScmAdaptorsAtStart();

// A protocol module to load for a project: its folder and file name.
struct NxdProtocolModuleFile {
  std::wstring folder, file;
};

// The file name of a Protocols entry's "Name": as it stands when it ends in
// ".dll"; the local-database adaptor "vazadodudiz" (any case) + "U.dll"; a
// name ending in "320" + "U.dll", in "320u" + ".dll"; else + "320U.dll".
std::wstring ProtocolModuleFileName(const std::wstring& name);

// The modules of a project, in load order: the HTTP adaptor
// "QzHttpAdp320U.dll" from the program folder, then the lower-cased names
// of the Start XML's ConnectGroup/Protocols entries (those beginning with
// "qzhttpadp" skipped) from the component folder. Every module is loaded by
// its full path, never through the system's search order.
class Qz_XmlDOM;
std::vector<NxdProtocolModuleFile> ProjectProtocolModules(const Qz_XmlDOM* startXml, const std::wstring& programFolder,
                                                          const std::wstring& componentFolder);
