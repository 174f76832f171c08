// The adaptor scan.
#include <mfclayer/cstring.h>

#include "NxdAdaptorScan.h"
#include "NxdNames.h"

namespace {

// Finds out which DLLs of a folder are source-control adaptors by loading the likely ones and
// asking each through its exported function. IsScmAdaptorCandidate decides by name alone, before
// anything is loaded, since loading already runs a DLL's code. ScanScmAdaptors then records those
// that answer with a nonzero result and a name.
typedef int (*IsScmEnvironmentFn)(CString* name);

const wchar_t kPattern[] = L"NxdSCMAdp";
const wchar_t kBrowserPlugin[] = L"npVelquin";

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  std::wstring p(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  size_t sep = p.find_last_of(L'\\');
  return sep == std::wstring::npos ? L"." : p.substr(0, sep);
}

}  // namespace

bool IsScmAdaptorCandidate(const std::wstring& file, const NxdNameModuleList& scmAdaptors) {
  // Comes first, so the plug-in is refused even when the options list names it.
  if (file.size() > wcslen(kBrowserPlugin) && NameStartsNoCase(file, kBrowserPlugin)) return false;
  if (file.size() <= 4 || !NameEqualsNoCase(file.substr(file.size() - 4), L".dll")) return false;
  if (file.find_first_of(L"\\/:") != std::wstring::npos) return false;
  // Something must stand between the pattern and ".dll": "NxdSCMAdpX.dll" has 14 characters and
  // passes, "NxdSCMAdp.dll" has 13 and does not.
  if (file.size() > wcslen(kPattern) + 4 && NameStartsNoCase(file, kPattern)) return true;
  static const wchar_t* const kEndings[] = {L".dll", L"u.dll", L"320u.dll", L"320.dll"};
  for (const auto& entry : scmAdaptors) {
    const std::wstring& module = entry.second;
    if (module.empty() || !NameStartsNoCase(file, module)) continue;
    for (const wchar_t* end : kEndings)
      if (NameEqualsNoCase(file.substr(module.size()), end)) return true;
  }
  return false;
}

int ScanScmAdaptors(const std::wstring& folder, NxdOptions& opt, NxdAdaptorScanResult& result) {
  std::wstring base = folder.empty() ? ProgramFolder() : folder;
  if (base.back() != L'\\') base += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((base + L"*.dll").c_str(), &found);
  // No matching file is still a successful scan, one with an empty result.
  if (search == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) return 0;
  const NxdNameModuleList named = opt.scmAdaptors;
  result.adaptors.clear();
  result.found = false;
  // Keeps Windows from showing an error box when a DLL cannot be loaded; the old mode is restored
  // after the loop.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring file = found.cFileName;
    if (!IsScmAdaptorCandidate(file, named)) continue;
    // With the full path, this flag looks for the DLL's own dependencies in its folder first.
    HMODULE module = LoadLibraryExW((base + file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) continue;
    IsScmEnvironmentFn probe =
        reinterpret_cast<IsScmEnvironmentFn>(reinterpret_cast<void*>(GetProcAddress(module, "IsSCMEnvironment")));
    CString name;
    int installed = probe ? probe(&name) : 0;
    const std::wstring system = name.GetString();
    FreeLibrary(module);
    if (!installed || system.empty()) continue;
    result.adaptors.emplace_back(system, file);
    if (!opt.scmType.empty() && NameEqualsNoCase(opt.scmType, system)) result.configuredModule = file;
    result.found = true;
  }
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  SetErrorMode(oldMode);
  opt.scmAdaptors = result.adaptors;
  if (!result.found) opt.useScm = 0;
  return 1;
}
