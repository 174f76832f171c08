// The adaptor host: the designer's scan and its order of calls.
#include "ScmHost.h"
#include "ScmPaths.h"

// Finds source-control plug-ins in a folder and takes one of them through its life. Scan loads
// each candidate briefly, asks its name and remembers the file that matches the configured type;
// UseModule sets folder and file directly. One of the two must come before Load, which gives up
// without a file name. Load creates and initialises the adaptor, and Unload releases everything
// again.
const wchar_t kScmDesignerRegistryKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U";

namespace {

const wchar_t kBrowserPluginPrefix[] = L"npVelquin";

BOOL IsBrowserPlugin(const CString& file) {
  int n = (int)wcslen(kBrowserPluginPrefix);
  return file.GetLength() > n && file.Left(n).CompareNoCase(kBrowserPluginPrefix) == 0;
}

}  // namespace

HMODULE ScmLoadModule(LPCWSTR folder, LPCWSTR file) {
  CString path = ScmJoinPath(folder, file);
  // This flag needs an absolute path, so folder must be a full one.
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

BOOL CScmHost::Scan(LPCWSTR folder, LPCWSTR configuredType) {
  CString base = folder && *folder ? ScmWithBackslash(folder) : ScmHostProgramFolder();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(base + L"*.dll", &found);
  // No matching file still counts as a scan, with an empty list. The members change only after
  // this check, so a failed scan keeps the earlier results.
  if (search == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) return FALSE;
  m_folder = base;
  m_adaptors.clear();
  CString type = configuredType ? configuredType : L"";
  // A probe may show an error box of the loader: never for a scan.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString file = found.cFileName;
    if (IsBrowserPlugin(file)) continue;
    HMODULE module = ScmLoadModule(base, file);
    if (!module) continue;
    PFN_IsSCMEnvironment probe = (PFN_IsSCMEnvironment)GetProcAddress(module, "IsSCMEnvironment");
    CString name;
    int installed = probe ? probe(&name) : 0;
    FreeLibrary(module);
    if (!installed || name.IsEmpty()) continue;
    m_adaptors.push_back({name, file});
    // When several files answer with the configured name, the last one found wins.
    if (!type.IsEmpty() && type.CompareNoCase(name) == 0) m_configuredModule = file;
  }
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  // The error mode belongs to the whole process, so it is put back.
  SetErrorMode(oldMode);
  return TRUE;
}

void CScmHost::UseModule(LPCWSTR folder, LPCWSTR file) {
  m_folder = ScmWithBackslash(folder);
  m_configuredModule = file ? file : L"";
}

BOOL CScmHost::Load(LPCWSTR type, LPCWSTR registryKey) {
  Unload();
  if (m_configuredModule.IsEmpty()) return FALSE;
  m_module = ScmLoadModule(m_folder, m_configuredModule);
  if (!m_module) return FALSE;
  PFN_CreateAdaptor create = (PFN_CreateAdaptor)GetProcAddress(m_module, "CreateAdaptor");
  m_adaptor = create ? create(type) : nullptr;
  if (!m_adaptor) {
    FreeLibrary(m_module);
    m_module = nullptr;
    return FALSE;
  }
  m_adaptor->SetRegistryKey(registryKey);
  m_initializeResult = m_adaptor->Initialize();
  // The parentheses set all flags to zero, so one the adaptor does not write reads as off.
  m_capabilities = new int[SCM_CAP_COUNT]();
  int* f = m_capabilities;
  m_adaptor->GetCapabilities(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]);
  return TRUE;
}

void CScmHost::SetProject(LPCWSTR name, LPCWSTR folder, LPCWSTR startXmlPath) {
  if (!m_adaptor || !name || !*name || !folder || !*folder || !startXmlPath || !*startXmlPath) return;
  m_adaptor->SetProject(name, folder, startXmlPath);
}

void CScmHost::Unload() {
  // Makes repeated calls harmless; Load and the destructor call this whether or not anything is
  // loaded.
  if (!m_module) return;
  delete[] m_capabilities;
  m_capabilities = nullptr;
  if (m_adaptor) {
    // The adaptor is freed by the module that created it, and before FreeLibrary, because its code
    // goes away with the module.
    PFN_FreeAdaptor free = (PFN_FreeAdaptor)GetProcAddress(m_module, "FreeAdaptor");
    if (free) free(m_adaptor);
    m_adaptor = nullptr;
  }
  FreeLibrary(m_module);
  m_module = nullptr;
  m_initializeResult = 0;
}
