// Shared internals of the layer's core.
#pragma once
#include "mfclayer.h"

namespace afxcore {

// The lock of the process-wide tables (module records, resource chain, classes).
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// A string of a string table in module, read in place (not terminated).
// FALSE when the module lacks it or it is empty.
BOOL FindStringIn(HINSTANCE module, UINT id, const WCHAR** text, int* length);
// The string through the chain, with the layer's own default for the standard
// texts it provides; FALSE when missing everywhere.
BOOL FindString(UINT id, const WCHAR** text, int* length);

// The per-thread record, made on first use (never null unless out of memory).
_AFX_THREAD_STATE* ThreadState();
void FreeThreadState();

const AFX_APP_CALLBACKS& AppCallbacks();
HINSTANCE LayerInstance();
void SetLayerInstance(HINSTANCE instance);

}  // namespace afxcore
