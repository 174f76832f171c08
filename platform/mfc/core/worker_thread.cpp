// Worker threads: AfxBeginThread and AfxEndThread over the thread object of
// the window layer.
#include "layer_internal.h"
#include "mfclayer/wnd.h"

#include <process.h>

namespace {

// Passes from creator to new thread: WorkerEntry frees it once the thread runs, AfxBeginThread
// only when no thread could be made.
struct StartData {
  CWinThread* thread;
  AFX_MODULE_STATE* scope;  // the creator's module scope
};

// The thread object goes first, while the thread's record still exists for whatever its Delete
// looks up; the record is freed after it.
void FinishThread(CWinThread* thread, BOOL deleteThread) {
  if (thread && deleteThread) thread->Delete();
  afxcore::FreeThreadState();
}

unsigned __stdcall WorkerEntry(void* p) {
  // Copied and freed before the thread function runs, since that function may leave through
  // AfxEndThread and not return here.
  StartData data = *static_cast<StartData*>(p);
  delete static_cast<StartData*>(p);
  // Must come before the next line, because AfxGetModuleThreadState chooses its record by the
  // current scope.
  AfxSetModuleState(data.scope);
  if (AFX_MODULE_THREAD_STATE* mts = AfxGetModuleThreadState()) mts->m_pCurrentWinThread = data.thread;
  UINT code = data.thread->m_pfnThreadProc(data.thread->m_pThreadParams);
  FinishThread(data.thread, TRUE);
  return code;
}

}  // namespace

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC function, LPVOID parameter, int priority, UINT stackSize,
                                  DWORD createFlags, LPSECURITY_ATTRIBUTES security) {
  if (!function) {
    AfxThrowInvalidArgException();
    return nullptr;
  }
  CWinThread* thread = new CWinThread(function, parameter);
  auto* data = new (std::nothrow) StartData{thread, AfxGetModuleState()};
  if (!thread || !data) {
    delete thread;
    delete data;
    AfxThrowMemoryException();
    return nullptr;
  }
  unsigned id = 0;
  // Suspended first, so that the object is complete before the thread runs.
  uintptr_t h = _beginthreadex(security, stackSize, WorkerEntry, data, CREATE_SUSPENDED, &id);
  if (!h) {
    delete data;
    thread->m_pfnThreadProc = nullptr;
    delete thread;
    AfxThrowResourceException();
    return nullptr;
  }
  thread->m_hThread = reinterpret_cast<HANDLE>(h);
  thread->m_nThreadID = id;
  if (priority != THREAD_PRIORITY_NORMAL) ::SetThreadPriority(thread->m_hThread, priority);
  // A caller who passed CREATE_SUSPENDED gets the thread still suspended and must resume it.
  if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(thread->m_hThread);
  return thread;
}

void AFXAPI AfxEndThread(UINT exitCode, BOOL deleteThread) {
  // Finds the thread object through the current module scope, then cleans up here because
  // _endthreadex does not return to WorkerEntry.
  AFX_MODULE_THREAD_STATE* mts = AfxGetModuleThreadState();
  CWinThread* thread = mts ? mts->m_pCurrentWinThread : nullptr;
  FinishThread(thread, deleteThread);
  _endthreadex(exitCode);
}
