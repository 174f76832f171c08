// Protocol-module loading.
#include "NxdProtocolModules.h"

#include "NxdAdaptorScan.h"
#include "NxdNames.h"

#include <qz/QzFrameLib.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>

#include <cwchar>

namespace {

// Loads protocol modules as frame modules and works out which files a project needs.
// ProjectProtocolModules turns the Start XML into folder and file pairs of the kind
// LoadProtocolModule takes; a successful load becomes a CAdaptorModule, which owns both the loader
// and the frame object made by it. g_lastLoader only borrows the latest loader and is shared by
// all NxdProtocolModules lists. The result of the source-control scan is kept beside it for later
// readers.
Qz_Module* g_lastLoader = nullptr;
NxdAdaptorScanResult g_scmScan;

}  // namespace

CAdaptorModule::CAdaptorModule(const std::wstring& name, const std::wstring& objectName, Qz_Module* loader,
                               Qz_Object* object)
    : m_name(name), m_objectName(objectName), m_loader(loader), m_object(object) {}

CAdaptorModule::~CAdaptorModule() {
  // The borrowed pointer is cleared before its loader goes, so LastLoader does not hand out a
  // deleted object.
  if (g_lastLoader == m_loader) g_lastLoader = nullptr;
  // The object goes back through the loader that made it, under the name it was created with, so
  // this must come before the delete.
  m_loader->FreeFrameObject(m_objectName.c_str(), m_object);
  delete m_loader;
}

std::wstring ReduceProtocolModuleName(const std::wstring& file) {
  std::wstring name = file;
  // Longer endings come first: "AbcLu.dll" would otherwise match "u.dll" and keep its "L". A name
  // that consists of the ending alone is left whole.
  for (const wchar_t* end : {L"Lu.dll", L"L.dll", L"u.dll", L".dll"}) {
    if (name.size() > wcslen(end) && NameEndsNoCase(name, end)) {
      name.resize(name.size() - wcslen(end));
      break;
    }
  }
  for (const wchar_t* version : {L"311", L"310"}) {
    size_t at = name.find(version);
    if (at != std::wstring::npos && at >= 1) {
      name.resize(at);
      break;
    }
  }
  if (name.size() > 9 && NameStartsNoCase(name, L"QzHttpAdp"))
    for (size_t at; (at = name.find(L"320")) != std::wstring::npos;) name.erase(at, 3);
  return name;
}

CAdaptorModule* NxdProtocolModules::LoadProtocolModule(const std::wstring& folder, const std::wstring& file) {
  if (!NameEndsNoCase(file, L".dll")) return nullptr;
  Qz_Module* loader = new Qz_Module;
  g_lastLoader = loader;
  if (loader->LoadFrameModule(folder.c_str(), file.c_str(), QZ_FRAME_OBJECT_VERSION) != QZ_MODULE_LOADED) {
    delete loader;
    g_lastLoader = nullptr;
    return nullptr;
  }
  wchar_t objectName[16];
  // The number is the count before this module is added, so the first is "module00"; a failed load
  // adds nothing and its number is used again.
  swprintf(objectName, 16, L"module%02u", static_cast<unsigned>(m_modules.size()));
  Qz_Object* object = static_cast<Qz_Object*>(loader->CreateFrameObject(QZ_FRAME_PLATFORMCOMPONENT, objectName));
  if (!object || object->IsComponentObject()) {
    if (object) loader->FreeFrameObject(objectName, object);
    delete loader;
    g_lastLoader = nullptr;
    return nullptr;
  }
  m_modules.emplace_back(new CAdaptorModule(ReduceProtocolModuleName(file), objectName, loader, object));
  return m_modules.back().get();
}

Qz_Module* NxdProtocolModules::LastLoader() { return g_lastLoader; }

int ScanScmAdaptorsAtStart(NxdOptions& options, const std::wstring& folder) {
  return ScanScmAdaptors(folder, options, g_scmScan);
}

const NxdAdaptorScanResult& ScmAdaptorsAtStart() { return g_scmScan; }

std::wstring ProtocolModuleFileName(const std::wstring& name) {
  std::wstring lower = name;
  // The lower-case copy serves the comparisons only; the result keeps the case of name. "abc"
  // gives "abc320U.dll" and "abc320u" gives "abc320u.dll".
  for (wchar_t& c : lower) c = (wchar_t)towlower(c);
  if (NameEndsNoCase(lower, L".dll")) return name;
  if (lower == L"vazadodudiz") return name + L"U.dll";
  if (NameEndsNoCase(lower, L"320")) return name + L"U.dll";
  if (NameEndsNoCase(lower, L"320u")) return name + L".dll";
  return name + L"320U.dll";
}

std::vector<NxdProtocolModuleFile> ProjectProtocolModules(const Qz_XmlDOM* startXml, const std::wstring& programFolder,
                                                          const std::wstring& componentFolder) {
  std::vector<NxdProtocolModuleFile> files;
  files.push_back({programFolder, L"QzHttpAdp320U.dll"});
  const Qz_DOMElement* connect = startXml ? startXml->FindTagRecurs(L"ConnectGroup") : nullptr;
  const Qz_DOMElement* protocols =
      connect && connect->GetChildElementCount() > 0 ? connect->GetChildElement(L"Protocols") : nullptr;
  if (!protocols) return files;
  for (int i = 0; i < protocols->GetChildElementCount(); ++i) {
    std::wstring name = protocols->GetChildElement(i)->GetAttrStr(L"Name").GetString();
    for (wchar_t& c : name) c = (wchar_t)towlower(c);
    // The HTTP adaptor already heads the list, so an entry for it would load it twice.
    if (name.empty() || name.compare(0, 9, L"qzhttpadp") == 0) continue;
    files.push_back({componentFolder, ProtocolModuleFileName(name)});
  }
  return files;
}
