// The calling module's own record: each module that links an entry library
// answers the record of the module this code was linked into.
#include "mfclayer/module.h"

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() {
  static AFX_MODULE_STATE* state = AfxModuleStateFromInstance(reinterpret_cast<HINSTANCE>(&__ImageBase));
  return state;
}
