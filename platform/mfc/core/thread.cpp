// Socket start-up.
#include "layer_internal.h"

#include <winsock2.h>
#include <stdlib.h>

namespace {
LONG g_socketsState;  // 0 not started, 1 started, -1 failed

void AFX_CDECL StopSockets() { WSACleanup(); }
}  // namespace

// The lock makes one caller do the start-up while others wait for its result. Either result is
// kept, so a failure is not tried again; after a success WSACleanup runs at exit.
BOOL AFXAPI AfxSocketInit(void* wsaData) {
  afxcore::Lock lock;
  if (g_socketsState == 0) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0 || LOBYTE(data.wVersion) != 2) {
      g_socketsState = -1;
    } else {
      g_socketsState = 1;
      atexit(StopSockets);
    }
    if (wsaData) *static_cast<WSADATA*>(wsaData) = data;
  }
  if (g_socketsState < 0) {
    AfxTrace(L"MfcLayer: Winsock 2.2 could not be started\n");
    return FALSE;
  }
  return TRUE;
}
