// A host of source-control adaptor plug-ins that finds and drives them the
// way the designer does: the scan of the program folder for plug-ins that
// answer IsSCMEnvironment, then CreateAdaptor, SetRegistryKey, Initialize
// and GetCapabilities, SetProject when a project opens, the operations one
// at a time, and FreeAdaptor before the plug-in is unloaded.
//
// Plug-ins are loaded only by full path, never through the system's search
// order.
#pragma once
#include "NxdScmAdp.h"

#include <vector>

// The designer's settings key that it hands to every adaptor.
extern const wchar_t kScmDesignerRegistryKey[];  // "Software\AppDataLow\Software\Orvantek\Nxd320U"

struct ScmAdaptorEntry {
  CString systemName;  // what IsSCMEnvironment wrote
  CString moduleFile;  // the file name, without its folder
};

class CScmHost {
 public:
  CScmHost() = default;
  ~CScmHost() { Unload(); }
  CScmHost(const CScmHost&) = delete;
  CScmHost& operator=(const CScmHost&) = delete;

  // Lists the "*.dll" files of folder (the host program's folder when null),
  // skips the browser plug-in's files (names that begin "npVelquin"), loads
  // each, asks IsSCMEnvironment and frees it again. A file that answers
  // non-zero with a non-empty name is listed; the one whose name equals
  // configuredType (any case) becomes the module to load. FALSE when the
  // folder cannot be listed (the list is then left as it was).
  BOOL Scan(LPCWSTR folder, LPCWSTR configuredType);
  const std::vector<ScmAdaptorEntry>& Adaptors() const { return m_adaptors; }
  const CString& ConfiguredModule() const { return m_configuredModule; }
  const CString& Folder() const { return m_folder; }

  // Unloads what is loaded, loads the configured module, creates the adaptor
  // for type, hands it registryKey, initialises it and reads its
  // capabilities. FALSE (nothing loaded) when any step before Initialize fails.
  BOOL Load(LPCWSTR type, LPCWSTR registryKey = kScmDesignerRegistryKey);
  // The module Load takes when another scan found it (its folder and file).
  void UseModule(LPCWSTR folder, LPCWSTR file);
  // SetProject on the adaptor when all three texts are non-empty.
  void SetProject(LPCWSTR name, LPCWSTR folder, LPCWSTR startXmlPath);
  // Frees the capability block, the adaptor (FreeAdaptor) and the plug-in.
  void Unload();

  CNxdScmAdp* Adaptor() const { return m_adaptor; }
  HMODULE Module() const { return m_module; }
  int InitializeResult() const { return m_initializeResult; }
  // The nine flags, or null when no adaptor is loaded.
  const int* Capabilities() const { return m_capabilities; }

 private:
  std::vector<ScmAdaptorEntry> m_adaptors;
  CString m_folder;
  CString m_configuredModule;
  HMODULE m_module = nullptr;
  CNxdScmAdp* m_adaptor = nullptr;
  int* m_capabilities = nullptr;
  int m_initializeResult = 0;
};

// Loads a module by its full path (dependencies from its own folder first).
HMODULE ScmLoadModule(LPCWSTR folder, LPCWSTR file);
