// The scan of the program folder for source-control adaptor plug-ins. Only
// DLLs that the options' SCMAdaptors list names, or whose names follow the
// adaptors' pattern "NxdSCMAdp*.dll", are loaded (by full path) and asked
// IsSCMEnvironment; the browser plug-in ("npVelquin*") never is.
#pragma once
#include <string>

#include "NxdOptions.h"

// Whether a DLL of the folder may be loaded to ask it.
bool IsScmAdaptorCandidate(const std::wstring& file, const NxdNameModuleList& scmAdaptors);

struct NxdAdaptorScanResult {
  NxdNameModuleList adaptors;    // system name, module file
  std::wstring configuredModule;  // the module of the configured type, else unchanged
  bool found = false;
};

// Lists folder (the program folder when empty); 1 when it could be listed,
// 0 when not (nothing changed). The found list replaces opt.scmAdaptors; with
// no adaptor, source control is turned off.
int ScanScmAdaptors(const std::wstring& folder, NxdOptions& opt, NxdAdaptorScanResult& result);
