// A sampling profiler that keeps whole call stacks: a thread suspends the
// sampled thread about every millisecond, copies its registers and the top
// of its stack, lets it run on, and unwinds the copy through the modules'
// unwind tables (system modules included). At the end it appends one line
// per distinct stack to the file VQ_BENCH_STACKS names (a Windows path):
// the count, then module+offset of each frame from the innermost out.
// Map them with stack_profile.py. Started only when that variable is set.
#pragma once
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class StackSampler {
 public:
  ~StackSampler() { Stop(); }

  int StartHere() {
    if (!::GetEnvironmentVariableW(L"VQ_BENCH_STACKS", m_path, MAX_PATH)) return 0;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &m_thread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    m_run = 1;
    m_sampler = ::CreateThread(nullptr, 0, &StackSampler::Loop, this, 0, nullptr);
    return m_sampler != nullptr;
  }

  void Stop(const char* title = "stacks") {
    if (!m_sampler) return;
    m_run = 0;
    ::WaitForSingleObject(m_sampler, INFINITE);
    ::CloseHandle(m_sampler);
    m_sampler = nullptr;
    ::CloseHandle(m_thread);
    Write(title);
  }

 private:
  static constexpr size_t kCopy = 128 * 1024;

  static DWORD WINAPI Loop(void* self) {
    static_cast<StackSampler*>(self)->Run();
    return 0;
  }

  void Run() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    std::vector<unsigned char> copy(kCopy);
    while (m_run) {
      ::Sleep(1);
      if (::SuspendThread(m_thread) == (DWORD)-1) continue;
      // Nothing is allocated or locked while the thread is held.
      CONTEXT c{};
      c.ContextFlags = CONTEXT_FULL;
      BOOL read = ::GetThreadContext(m_thread, &c);
      SIZE_T got = 0;
      if (read) {
        MEMORY_BASIC_INFORMATION mbi{};
        SIZE_T room = 0;
        if (::VirtualQuery((void*)c.Rsp, &mbi, sizeof mbi))
          room = (SIZE_T)((char*)mbi.BaseAddress + mbi.RegionSize - (char*)c.Rsp);
        if (room > kCopy) room = kCopy;
        ::ReadProcessMemory(::GetCurrentProcess(), (void*)c.Rsp, copy.data(), room, &got);
      }
      ::ResumeThread(m_thread);
      if (read && got) Unwind(c, copy.data(), got);
    }
  }

  // Unwinds the copied stack: the stack pointer (and a frame pointer into
  // the stack) are moved onto the copy, so that every read lands in it.
  void Unwind(CONTEXT c, unsigned char* copy, SIZE_T size) {
    const DWORD64 from = c.Rsp, to = from + size;
    const DWORD64 shift = (DWORD64)copy - from;
    auto inside = [&](DWORD64 a) { return a >= from && a < to; };
    if (inside(c.Rbp)) c.Rbp += shift;
    c.Rsp += shift;
    std::string key;
    for (int depth = 0; depth < 96; ++depth) {
      const DWORD64 ip = c.Rip;
      if (ip < 0x10000) break;
      char t[24];
      std::snprintf(t, sizeof t, "%llx ", (unsigned long long)ip);
      key += t;
      DWORD64 base = 0;
      PRUNTIME_FUNCTION fn = ::RtlLookupFunctionEntry(ip, &base, nullptr);
      const DWORD64 sp = c.Rsp - shift;
      if (!fn) {
        if (!inside(sp)) break;
        c.Rip = *(DWORD64*)c.Rsp;
        c.Rsp += 8;
      } else {
        void* data = nullptr;
        DWORD64 frame = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ip, fn, &c, &data, &frame, nullptr);
      }
      if (!inside(c.Rsp - shift)) break;
      if (inside(c.Rbp)) c.Rbp += shift;
    }
    ++m_stacks[key];
  }

  void Write(const char* title) {
    HMODULE handles[1024];
    DWORD needed = 0;
    struct Module {
      DWORD64 base, size;
      std::string name;
    };
    std::vector<Module> modules;
    if (::EnumProcessModules(::GetCurrentProcess(), handles, sizeof handles, &needed)) {
      for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
        MODULEINFO info{};
        char name[MAX_PATH] = "";
        ::GetModuleInformation(::GetCurrentProcess(), handles[i], &info, sizeof info);
        ::GetModuleBaseNameA(::GetCurrentProcess(), handles[i], name, MAX_PATH);
        modules.push_back({(DWORD64)info.lpBaseOfDll, info.SizeOfImage, name});
      }
    }
    FILE* f = _wfopen(m_path, L"a");
    if (!f) return;
    int total = 0;
    for (const auto& s : m_stacks) total += s.second;
    std::fprintf(f, "# %s: %d\n", title, total);
    for (const auto& s : m_stacks) {
      std::fprintf(f, "%d", s.second);
      const char* p = s.first.c_str();
      while (*p) {
        char* end = nullptr;
        DWORD64 a = std::strtoull(p, &end, 16);
        if (end == p) break;
        p = *end ? end + 1 : end;
        const Module* m = nullptr;
        for (const Module& x : modules)
          if (a >= x.base && a < x.base + x.size) m = &x;
        if (m) std::fprintf(f, " %s+%llx", m->name.c_str(), (unsigned long long)(a - m->base));
        else std::fprintf(f, " ?+%llx", (unsigned long long)a);
      }
      std::fprintf(f, "\n");
    }
    std::fclose(f);
    m_stacks.clear();
  }

  wchar_t m_path[MAX_PATH] = L"";
  HANDLE m_thread = nullptr, m_sampler = nullptr;
  volatile LONG m_run = 0;
  std::map<std::string, int> m_stacks;
};
