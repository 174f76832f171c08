// A small sampling profiler for the benchmarks: a thread that suspends one
// thread (of this process or of a child) every millisecond, reads its
// instruction pointer and the first return address on its stack that lies in
// one of the suite's own modules, and at the end writes one line per sample
// group: count, the module and offset of the instruction pointer, and the
// module and offset of that caller. Map offsets to functions with
// `x86_64-w64-mingw32-nm` on the modules (benchmarks/bench_profile.py).
// Started only when the environment variable VQ_BENCH_PROFILE names a file.
// With VQ_BENCH_STACKS naming a file instead, a thread of this process is
// sampled with its whole call stack: the copied top of its stack is unwound
// through the modules' unwind tables (system modules included), and one line
// is written per distinct stack: the count, then module+offset of each frame
// from the innermost out (benchmarks/bench_profile.py --stacks).
#pragma once
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class BenchSampler {
 public:
  ~BenchSampler() { Stop(); }

  // Samples thread (a handle with suspend and context rights) of process.
  int Start(HANDLE process, HANDLE thread) {
    // Whole stacks unwind only through this process's own tables.
    m_whole = false;
    if (!::GetEnvironmentVariableW(L"VQ_BENCH_PROFILE", m_path, MAX_PATH)) {
      if (::GetProcessId(process) != ::GetCurrentProcessId() ||
          !::GetEnvironmentVariableW(L"VQ_BENCH_STACKS", m_path, MAX_PATH))
        return 0;
      m_whole = true;
    }
    ::DuplicateHandle(::GetCurrentProcess(), process, ::GetCurrentProcess(), &m_process, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    ::DuplicateHandle(::GetCurrentProcess(), thread, ::GetCurrentProcess(), &m_thread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    m_run = 1;
    m_sampler = ::CreateThread(nullptr, 0, &BenchSampler::Loop, this, 0, nullptr);
    return m_sampler != nullptr;
  }

  // Samples the calling thread of this process.
  int StartHere() { return Start(::GetCurrentProcess(), ::GetCurrentThread()); }

  // Ends the sampling and appends the groups to the file, under a title.
  void Stop(const char* title = "samples") {
    if (!m_sampler) return;
    m_run = 0;
    ::WaitForSingleObject(m_sampler, INFINITE);
    ::CloseHandle(m_sampler);
    m_sampler = nullptr;
    Write(title);
    ::CloseHandle(m_thread);
    ::CloseHandle(m_process);
  }

 private:
  struct Module {
    DWORD64 base, size;
    std::string name;
    bool ours;
  };

  static DWORD WINAPI Loop(void* self) {
    static_cast<BenchSampler*>(self)->Run();
    return 0;
  }

  void Run() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    if (m_whole) {
      RunWhole();
      return;
    }
    while (m_run) {
      ::Sleep(1);
      if (::SuspendThread(m_thread) == (DWORD)-1) continue;
      // Nothing is allocated while the thread is held: it may hold the heap's lock.
      CONTEXT c{};
      c.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
      SIZE_T got = 0;
      BOOL read = ::GetThreadContext(m_thread, &c);
      if (read) ::ReadProcessMemory(m_process, (void*)c.Rsp, m_stack, sizeof m_stack, &got);
      ::ResumeThread(m_thread);
      if (read) m_samples.push_back({c.Rip, std::vector<DWORD64>(m_stack, m_stack + got / 8)});
    }
  }

  static constexpr size_t kWholeCopy = 128 * 1024;

  void RunWhole() {
    std::vector<unsigned char> copy(kWholeCopy);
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
        if (room > kWholeCopy) room = kWholeCopy;
        ::ReadProcessMemory(m_process, (void*)c.Rsp, copy.data(), room, &got);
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

  void WriteWhole(FILE* f, const char* title) {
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
        std::fprintf(f, " %s", Place(a).c_str());
      }
      std::fprintf(f, "\n");
    }
  }

  void LoadModules() {
    HMODULE handles[1024];
    DWORD needed = 0;
    if (!::EnumProcessModules(m_process, handles, sizeof handles, &needed)) return;
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
      MODULEINFO info{};
      wchar_t name[MAX_PATH] = L"";
      ::GetModuleInformation(m_process, handles[i], &info, sizeof info);
      ::GetModuleFileNameExW(m_process, handles[i], name, MAX_PATH);
      std::wstring w(name);
      std::string n;
      for (wchar_t ch : w.substr(w.find_last_of(L"\\/") + 1)) n += (char)ch;
      bool system = _wcsnicmp(name, L"C:\\windows", 10) == 0;
      m_modules.push_back({(DWORD64)info.lpBaseOfDll, info.SizeOfImage, n, !system});
    }
  }

  const Module* ModuleOf(DWORD64 address) const {
    for (const Module& m : m_modules)
      if (address >= m.base && address < m.base + m.size) return &m;
    return nullptr;
  }

  std::string Place(DWORD64 address) const {
    const Module* m = ModuleOf(address);
    char text[300];
    if (m) std::snprintf(text, sizeof text, "%s+%llx", m->name.c_str(), (unsigned long long)(address - m->base));
    else std::snprintf(text, sizeof text, "?+%llx", (unsigned long long)address);
    return text;
  }

  void Write(const char* title) {
    LoadModules();
    if (m_whole) {
      FILE* f = _wfopen(m_path, L"a");
      if (f) {
        WriteWhole(f, title);
        std::fclose(f);
      }
      m_stacks.clear();
      return;
    }
    std::map<std::pair<std::string, std::string>, int> groups;
    for (const Sample& s : m_samples) {
      std::string caller = "-";
      for (DWORD64 v : s.stack) {
        const Module* m = ModuleOf(v);
        if (m && m->ours) {
          caller = Place(v);
          break;
        }
      }
      ++groups[{Place(s.rip), caller}];
    }
    FILE* f = _wfopen(m_path, L"a");
    if (!f) return;
    std::fprintf(f, "# %s: %d\n", title, (int)m_samples.size());
    for (const auto& g : groups) std::fprintf(f, "%d %s %s\n", g.second, g.first.first.c_str(), g.first.second.c_str());
    std::fclose(f);
    m_samples.clear();
  }

  struct Sample {
    DWORD64 rip;
    std::vector<DWORD64> stack;
  };

  wchar_t m_path[MAX_PATH] = L"";
  HANDLE m_process = nullptr, m_thread = nullptr, m_sampler = nullptr;
  volatile LONG m_run = 0;
  bool m_whole = false;
  DWORD64 m_stack[1024];
  std::map<std::string, int> m_stacks;
  std::vector<Sample> m_samples;
  std::vector<Module> m_modules;
};
