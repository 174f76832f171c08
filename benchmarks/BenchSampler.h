// A small sampling profiler for the benchmarks: while a part is named
// (Part), a thread of its own suspends the thread that made the sampler
// about once a millisecond and keeps its instruction pointer. At the end each
// sample is written as the part, its module and offset, one a line, to the
// file named by VQ_BENCH_SAMPLES (nothing is sampled when the variable is not
// set); benchmarks/bench_profile.py maps the offsets to functions.
#pragma once
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

class BenchSampler {
 public:
    BenchSampler()
    {
        wchar_t path[MAX_PATH];
        if (!GetEnvironmentVariableW(L"VQ_BENCH_SAMPLES", path, MAX_PATH)) return;
        m_path = path;
        // Room made first: the sampler never allocates while the measured
        // thread, stopped, may hold the heap's lock.
        m_samples.reserve(kMost);
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        m_thread = CreateThread(nullptr, 0, Loop, this, 0, nullptr);
    }
    // The part of the work measured from now on; null pauses.
    void Part(const char* name) { m_part = name; }

    ~BenchSampler()
    {
        if (!m_thread) return;
        m_stop = 1;
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        CloseHandle(m_target);
        Write();
    }

 private:
    static DWORD WINAPI Loop(void* self)
    {
        BenchSampler* s = static_cast<BenchSampler*>(self);
        while (!s->m_stop) {
            Sleep(1);
            const char* part = s->m_part;
            if (!part) continue;
            if (s->m_samples.size() >= kMost) continue;
            if (SuspendThread(s->m_target) == (DWORD)-1) continue;
            CONTEXT c = {};
            c.ContextFlags = CONTEXT_CONTROL;
            if (GetThreadContext(s->m_target, &c)) s->m_samples.push_back({part, c.Rip});
            ResumeThread(s->m_target);
        }
        return 0;
    }
    void Write() const
    {
        FILE* f = _wfopen(m_path.c_str(), L"w");
        if (!f) return;
        for (const Sample& sample : m_samples) {
            const DWORD64 rip = sample.rip;
            HMODULE m = nullptr;
            wchar_t name[MAX_PATH] = L"?";
            if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(rip), &m))
                GetModuleFileNameW(m, name, MAX_PATH);
            fwprintf(f, L"%hs %ls %llx\n", sample.part, name, (unsigned long long)(rip - reinterpret_cast<DWORD64>(m)));
        }
        fclose(f);
    }

    enum : size_t { kMost = 4000000 };
    struct Sample {
        const char* part;
        DWORD64 rip;
    };
    std::wstring m_path;
    const char* volatile m_part = nullptr;
    HANDLE m_target = nullptr;
    HANDLE m_thread = nullptr;
    volatile LONG m_stop = 0;
    std::vector<Sample> m_samples;
};
