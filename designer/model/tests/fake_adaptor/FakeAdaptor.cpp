// A plug-in that answers IsSCMEnvironment with FAKE_SYSTEM_NAME.
#include <mfclayer/cstring.h>

extern "C" __declspec(dllexport) int IsSCMEnvironment(CString* name) {
  if (name) *name = FAKE_SYSTEM_NAME;
  return 1;
}
