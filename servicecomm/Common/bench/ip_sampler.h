// A small sampling profiler for the benchmark: a thread of its own suspends
// every other thread of the process about once a millisecond, reads its
// instruction pointer and counts it as a module and an offset into it. The
// counts are written as "thread-index module offset count" lines; the
// offsets are mapped to functions afterwards with the module's symbols (nm).
#pragma once
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class IpSampler {
 public:
  ~IpSampler() { Stop(); }

  void Start()
  {
    m_stop = false;
    m_self = 0;
    m_thread = std::thread([this] { Run(); });
  }

  void Stop()
  {
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_thread.join();
  }

  // Answers 1 when the counts were written.
  int Write(const char* path) const
  {
    FILE* f = fopen(path, "w");
    if (!f) return 0;
    fprintf(f, "# samples %lld\n", m_samples);
    for (const auto& hit : m_hits) {
      const Key& k = hit.first;
      fprintf(f, "%d %s %llx %d\n", k.thread, ModuleName(k.module).c_str(), (unsigned long long)k.offset,
              hit.second);
    }
    fclose(f);
    return 1;
  }

 private:
  struct Key {
    int thread;
    HMODULE module;
    ULONG_PTR offset;
    bool operator<(const Key& o) const
    {
      if (thread != o.thread) return thread < o.thread;
      if (module != o.module) return module < o.module;
      return offset < o.offset;
    }
  };

  static std::string ModuleName(HMODULE m)
  {
    char name[MAX_PATH] = "?";
    if (m && GetModuleFileNameA(m, name, MAX_PATH) == 0) strcpy(name, "?");
    const char* base = strrchr(name, '\\');
    return base ? base + 1 : name;
  }

  // The process's threads are listed again every 50 rounds (a listing
  // costs more than a round of samples); their handles stay open between.
  void Run()
  {
    m_self = GetCurrentThreadId();
    std::vector<std::pair<DWORD, HANDLE>> threads;
    for (int round = 0; !m_stop; ++round) {
      if (round % 50 == 0) List(threads);
      for (const auto& t : threads) Sample(t.first, t.second);
      Sleep(1);
    }
    Close(threads);
  }

  static void Close(std::vector<std::pair<DWORD, HANDLE>>& threads)
  {
    for (const auto& t : threads) CloseHandle(t.second);
    threads.clear();
  }

  void List(std::vector<std::pair<DWORD, HANDLE>>& threads)
  {
    Close(threads);
    const DWORD pid = GetCurrentProcessId();
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 te;
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) {
      if (te.th32OwnerProcessID != pid || te.th32ThreadID == m_self) continue;
      HANDLE h = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                            te.th32ThreadID);
      if (h) threads.emplace_back(te.th32ThreadID, h);
    }
    CloseHandle(snap);
  }

  void Sample(DWORD id, HANDLE h)
  {
    if (SuspendThread(h) == (DWORD)-1) return;
    CONTEXT c;
    c.ContextFlags = CONTEXT_CONTROL;
    const BOOL got = GetThreadContext(h, &c);
    ResumeThread(h);
    if (got) Count(id, c.Rip);
  }

  void Count(DWORD id, DWORD64 ip)
  {
    HMODULE m = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)(ULONG_PTR)ip, &m);
    auto t = m_threadIndex.find(id);
    if (t == m_threadIndex.end()) t = m_threadIndex.emplace(id, (int)m_threadIndex.size()).first;
    const Key k{t->second, m, m ? (ULONG_PTR)(ip - (DWORD64)(ULONG_PTR)m) : (ULONG_PTR)ip};
    ++m_hits[k];
    ++m_samples;
  }

  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  DWORD m_self = 0;
  long long m_samples = 0;
  std::map<DWORD, int> m_threadIndex;
  std::map<Key, int> m_hits;
};
