// Worker threads and socket start-up.
#pragma once
#include "object.h"

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

// Starts a worker thread running function(parameter); answers its thread
// object (m_hThread, m_bAutoDelete; deletes itself at the end when
// auto-delete is set), or null on failure.
AFX_API CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC function, LPVOID parameter,
                                          int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                                          DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
AFX_API void AFXAPI AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);

// Starts Winsock 2.2 once per process (stopped at exit); FALSE on failure.
AFX_API BOOL AFXAPI AfxSocketInit(void* wsaData = nullptr);
