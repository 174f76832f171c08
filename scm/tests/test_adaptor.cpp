// A plug-in made of the adaptor base alone, for the host's tests: its system
// name and whether its tool counts as installed come from the build.
#include "NxdScmAdp.h"

const wchar_t* ScmTempFilesFolderName() { return L"TestTempFiles"; }

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  if (name) *name = TEST_SYSTEM_NAME;
  return TEST_INSTALLED;
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  if (!systemName || _wcsicmp(systemName, L"TestSCM") != 0) return nullptr;
  return new CNxdScmAdp();
}

NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3201; }
