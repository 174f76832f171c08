// A small sampling profiler for the benchmarks: a thread of its own stops
// the measured thread about every millisecond, walks its stack through the
// modules' unwind tables and keeps the return addresses. Write() prints one
// line a sample, "module+rva" of each frame, leaf first;
// bench_profile.py maps them to functions with the modules' symbols.
// Used only when the environment variable VQ_BENCH_PROFILE names a folder.
#pragma once
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

class BenchSampler {
 public:
  // Starts sampling the calling thread; label names the output file.
  void Start(const char* label)
  {
    char folder[MAX_PATH];
    if (!GetEnvironmentVariableA("VQ_BENCH_PROFILE", folder, MAX_PATH)) return;
    m_path = std::string(folder) + "\\" + label + ".prof";
    TakeModules();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    m_stop = 0;
    // Room for every sample up front: the measured thread may be stopped
    // inside the heap.
    m_samples.assign(kCapacity, Sample());
    m_count = 0;
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }

  // Stops and writes the samples.
  void Stop()
  {
    if (!m_thread) return;
    InterlockedExchange(&m_stop, 1);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    CloseHandle(m_target);
    m_thread = nullptr;
    Write();
  }

 private:
  struct Module {
    ULONG_PTR base = 0, end = 0;
    std::string name;
    const RUNTIME_FUNCTION* table = nullptr;
    DWORD count = 0;
  };
  enum { kDepth = 48, kCapacity = 1 << 15 };
  struct Sample {
    ULONG_PTR pc[kDepth];
    int n;
  };

  void TakeModules()
  {
    HMODULE mods[1024];
    DWORD bytes = 0;
    m_modules.clear();
    if (!EnumProcessModules(GetCurrentProcess(), mods, sizeof mods, &bytes)) return;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
      Module m;
      MODULEINFO info;
      if (!GetModuleInformation(GetCurrentProcess(), mods[i], &info, sizeof info)) continue;
      m.base = (ULONG_PTR)info.lpBaseOfDll;
      m.end = m.base + info.SizeOfImage;
      char name[MAX_PATH];
      GetModuleFileNameA(mods[i], name, MAX_PATH);
      m.name = name;
      auto* dos = (IMAGE_DOS_HEADER*)m.base;
      auto* nt = (IMAGE_NT_HEADERS64*)(m.base + dos->e_lfanew);
      const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
      m.table = (const RUNTIME_FUNCTION*)(m.base + dir.VirtualAddress);
      m.count = dir.Size / sizeof(RUNTIME_FUNCTION);
      m_modules.push_back(m);
    }
  }

  const Module* ModuleOf(ULONG_PTR pc) const
  {
    for (const Module& m : m_modules)
      if (pc >= m.base && pc < m.end) return &m;
    return nullptr;
  }

  static const RUNTIME_FUNCTION* Lookup(const Module& m, ULONG_PTR pc)
  {
    const DWORD rva = (DWORD)(pc - m.base);
    DWORD lo = 0, hi = m.count;
    while (lo < hi) {
      const DWORD mid = (lo + hi) / 2;
      if (rva < m.table[mid].BeginAddress) hi = mid;
      else if (rva >= m.table[mid].EndAddress) lo = mid + 1;
      else return &m.table[mid];
    }
    return nullptr;
  }

  void Walk(CONTEXT ctx, Sample& s) const
  {
    s.n = 0;
    while (s.n < kDepth && ctx.Rip) {
      s.pc[s.n++] = ctx.Rip;
      const Module* m = ModuleOf(ctx.Rip);
      if (!m) break;
      const RUNTIME_FUNCTION* f = Lookup(*m, ctx.Rip);
      if (!f) {  // a leaf: the return address is on top
        ctx.Rip = *(ULONG_PTR*)ctx.Rsp;
        ctx.Rsp += 8;
        continue;
      }
      void* handlerData = nullptr;
      ULONG_PTR frame = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, m->base, ctx.Rip, (PRUNTIME_FUNCTION)f, &ctx, &handlerData, &frame,
                       nullptr);
    }
  }

  static DWORD WINAPI Run(void* self)
  {
    auto* me = (BenchSampler*)self;
    while (!me->m_stop && me->m_count < kCapacity) {
      Sleep(1);
      if (SuspendThread(me->m_target) == (DWORD)-1) break;
      CONTEXT ctx = {};
      ctx.ContextFlags = CONTEXT_FULL;
      if (GetThreadContext(me->m_target, &ctx)) {
        me->Walk(ctx, me->m_samples[me->m_count++]);
      }
      ResumeThread(me->m_target);
    }
    return 0;
  }

  void Write() const
  {
    FILE* out = std::fopen(m_path.c_str(), "w");
    if (!out) return;
    for (const Module& m : m_modules) std::fprintf(out, "M %llx %s\n", (unsigned long long)m.base, m.name.c_str());
    for (size_t k = 0; k < m_count; ++k) {
      const Sample& s = m_samples[k];
      std::fputs("S", out);
      for (int i = 0; i < s.n; ++i) {
        const Module* m = ModuleOf(s.pc[i]);
        std::fprintf(out, " %d+%llx", m ? (int)(m - &m_modules[0]) : -1,
                     (unsigned long long)(m ? s.pc[i] - m->base : s.pc[i]));
      }
      std::fputs("\n", out);
    }
    std::fclose(out);
  }

  std::string m_path;
  std::vector<Module> m_modules;
  std::vector<Sample> m_samples;
  size_t m_count = 0;
  HANDLE m_thread = nullptr, m_target = nullptr;
  volatile LONG m_stop = 0;
};
