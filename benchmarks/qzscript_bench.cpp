// The script interpreter's speed: a loop of a million statements and a
// recursive function, from the script text that node runs as the baseline
// (qzscript_bench_script.js beside the program), best of 3 rounds.
//
//   qzscript_bench [node times file] [loop count] [fib argument]
//
// The node times file holds the lines "loop MS" and "fib MS" that
// qzscript_bench_node.js prints (tools/bench.sh makes it); without it the
// ratios are not printed.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <qz/QzInterp.h>

#include "BenchClock.h"

namespace {

std::wstring ProgramFile(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir + name;
}

bool ReadText(const std::wstring& path, std::string& out)
{
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return true;
}

// A value of the node file ("loop 1.234"); negative when absent.
double NodeTime(const std::string& text, const char* key)
{
    size_t at = text.find(std::string(key) + " ");
    return at == std::string::npos ? -1 : atof(text.c_str() + at + strlen(key) + 1);
}

// Calls fn(arg) rounds times; the best time in milliseconds.
double Time(Qz_Interpreter& in, const wchar_t* fn, int arg, int rounds, Qz_Variant& result)
{
    BenchBest best;
    for (int k = 0; k < rounds; ++k) {
        Qz_VariantList args;
        args.Add(Qz_Variant(arg));
        double t0 = Now();
        int rc = in.Call(fn, &args, &result);
        best.Take(Now() - t0);
        if (rc) {
            fwprintf(stderr, L"%s failed: %s\n", fn, in.GetErrorText().GetString());
            exit(1);
        }
    }
    return best.t * 1000;
}

void Row(const char* what, double ours, double node)
{
    if (node > 0) printf("%s: %.3f %.3f %.1f\n", what, ours, node, ours / node);
    else printf("%s: %.3f ms (node not run)\n", what, ours);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::string nodeText;
    if (argc > 1) ReadText(argv[1], nodeText);
    int n = argc > 2 ? _wtoi(argv[2]) : 1000000;
    int depth = argc > 3 ? _wtoi(argv[3]) : 20;
    std::string script;
    if (!ReadText(ProgramFile(L"qzscript_bench_script.js"), script)) {
        fwprintf(stderr, L"qzscript_bench_script.js is not beside the program\n");
        return 1;
    }
    Qz_Interpreter in;
    Qz_WString text(script.c_str(), (int)script.size(), CP_UTF8);
    if (in.Load(text, L"qzscript_bench_script.js") || in.Run()) {
        fwprintf(stderr, L"the script failed: %s\n", in.GetErrorText().GetString());
        return 1;
    }
    Qz_Variant r1, r2;
    double loop = Time(in, L"loop", n, 3, r1);
    double fib = Time(in, L"fib", depth, 3, r2);
    printf("Script interpreter against node (ms, best of 3; node best of 5): ours, node, ours / node\n");
    printf("(loop(%d) = %d, fib(%d) = %d)\n", n, r1.ToInteger(), depth, r2.ToInteger());
    char what[96];
    snprintf(what, sizeof what, "loop of %d statements (ms)", n);
    Row(what, loop, NodeTime(nodeText, "loop"));
    snprintf(what, sizeof what, "recursive fib(%d) (ms)", depth);
    Row(what, fib, NodeTime(nodeText, "fib"));
    return 0;
}
