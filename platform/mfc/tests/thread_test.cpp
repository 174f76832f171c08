// Worker threads started through the layer.
#include "test_dlls.h"
#include "mfclayer/wnd.h"

namespace {

// The tests hand one worker function a Work record on their own stack. The worker notes its module
// scope and thread object there, raises an error, signals done and returns 7 when its string
// formatting worked; the test waits before it reads the results.
struct Work {
  HANDLE done;
  AFX_MODULE_STATE* scope;
  CWinThread* current;
  LONG runs;
};

UINT AFX_CDECL RunWork(LPVOID p) {
  auto* w = static_cast<Work*>(p);
  w->scope = AfxGetModuleState();
  w->current = AfxGetModuleThreadState()->m_pCurrentWinThread;
  InterlockedIncrement(&w->runs);
  CString s;  // strings and error records work on a worker
  s.Format(L"%d", 5);
  AfxThrowUserException();
  // The last use of w: once the event is set, the auto-delete test may close it and leave the
  // scope that holds w.
  SetEvent(w->done);
  return s == L"5" ? 7 : 1;
}

TEST(WorkerThreads, KeptObjectAnswersTheExitCode) {
  Work w = {CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, nullptr, 0};
  CWinThread* t = AfxBeginThread(RunWork, &w, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->m_hThread, nullptr);
  // Set while the thread is still suspended, so the object and its handle outlast the run for the
  // checks below.
  t->m_bAutoDelete = FALSE;
  EXPECT_EQ(w.runs, 0);
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(w.current, t);
  EXPECT_EQ(w.scope, AfxGetModuleState()) << "a worker starts in its creator's module scope";
  EXPECT_EQ(AfxGetLastException(), nullptr) << "the worker's error stays on the worker";
  delete t;
  CloseHandle(w.done);
}

TEST(WorkerThreads, AutoDeleteObjectRuns) {
  Work w = {CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, nullptr, 0};
  CWinThread* t = AfxBeginThread(RunWork, &w);
  ASSERT_NE(t, nullptr);
  // Waits on the event, since t may already have deleted itself.
  EXPECT_EQ(WaitForSingleObject(w.done, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(w.runs, 1);
  CloseHandle(w.done);
  EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
  ASSERT_NE(AfxGetLastException(), nullptr);
  EXPECT_TRUE(AfxGetLastException()->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
  AfxClearLastException();
}

}  // namespace
