// Whole-file reads done ahead on a thread of their own.
#include "NxdFileReadAhead.h"

#include <process.h>
#include <qz/QzFile.h>

namespace {

// A read that has not ended after this long is left to the caller.
const DWORD kTakeTimeoutMs = 30000;

// The read-ahead of the thread that installed it (one at a time).
NxdFileReadAhead* g_ahead = nullptr;
DWORD g_aheadThread = 0;

}  // namespace

NxdFileReadAhead::NxdFileReadAhead(const std::vector<CString>& paths, int ahead)
    : m_slots(paths.size()), m_ahead(ahead < 1 ? 1 : ahead) {
  for (size_t i = 0; i < paths.size(); ++i) m_slots[i].path = paths[i];
  ::InitializeCriticalSection(&m_lock);
  ::InitializeConditionVariable(&m_changed);
  if (!m_slots.empty())
    m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &NxdFileReadAhead::ThreadMain, this, 0, nullptr));
}

NxdFileReadAhead::~NxdFileReadAhead() {
  ::EnterCriticalSection(&m_lock);
  m_stop = true;
  ::LeaveCriticalSection(&m_lock);
  ::WakeAllConditionVariable(&m_changed);
  if (m_thread) {
    ::WaitForSingleObject(m_thread, INFINITE);  // it ends after the read under way
    ::CloseHandle(m_thread);
  }
  ::DeleteCriticalSection(&m_lock);
}

unsigned __stdcall NxdFileReadAhead::ThreadMain(void* self) {
  static_cast<NxdFileReadAhead*>(self)->ReadAll();
  return 0;
}

void NxdFileReadAhead::ReadAll() {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    ::EnterCriticalSection(&m_lock);
    while (!m_stop && i >= m_next + m_ahead) ::SleepConditionVariableCS(&m_changed, &m_lock, INFINITE);
    const bool stop = m_stop;
    ::LeaveCriticalSection(&m_lock);
    if (stop) return;
    // Only this thread touches the slot until it is marked done.
    Slot& slot = m_slots[i];
    slot.result = Qz_File::ReadFile(slot.path, slot.bytes, &slot.written);
    ::EnterCriticalSection(&m_lock);
    slot.done = true;
    ::LeaveCriticalSection(&m_lock);
    ::WakeAllConditionVariable(&m_changed);
  }
}

BOOL NxdFileReadAhead::Take(LPCWSTR path, int& result, Qz_Buffer& bytes, FILETIME* written) {
  if (!m_thread || !path) return FALSE;
  ::EnterCriticalSection(&m_lock);
  if (m_next >= m_slots.size() || m_slots[m_next].path != path) {
    ::LeaveCriticalSection(&m_lock);
    return FALSE;
  }
  Slot& slot = m_slots[m_next];
  const ULONGLONG start = ::GetTickCount64();
  while (!slot.done) {
    const ULONGLONG waited = ::GetTickCount64() - start;
    if (waited >= kTakeTimeoutMs) break;
    ::SleepConditionVariableCS(&m_changed, &m_lock, (DWORD)(kTakeTimeoutMs - waited));
  }
  const bool done = slot.done;
  if (done) {
    result = slot.result;
    if (result != 0) bytes = slot.bytes;  // an empty file leaves bytes as they were
    if (written) *written = slot.written;
    slot.bytes = Qz_Buffer();
  }
  ++m_next;
  ::LeaveCriticalSection(&m_lock);
  ::WakeAllConditionVariable(&m_changed);
  return done ? TRUE : FALSE;
}

NxdReadAheadScope::NxdReadAheadScope(const std::vector<CString>& paths)
    : m_ahead(new NxdFileReadAhead(paths)), m_outer(g_aheadThread == ::GetCurrentThreadId() ? g_ahead : nullptr) {
  g_ahead = m_ahead.get();
  g_aheadThread = ::GetCurrentThreadId();
}

NxdReadAheadScope::~NxdReadAheadScope() {
  g_ahead = m_outer;
  if (!m_outer) g_aheadThread = 0;
}

int NxdReadWholeFile(LPCWSTR path, Qz_Buffer& bytes, FILETIME* written) {
  int result = -1;
  if (g_ahead && g_aheadThread == ::GetCurrentThreadId() && g_ahead->Take(path, result, bytes, written)) return result;
  return Qz_File::ReadFile(path, bytes, written);
}
