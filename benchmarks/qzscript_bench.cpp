// The script interpreter's speed: from the script text that node runs as
// the baseline (qzscript_bench_script.js beside the program), the best of
// at least 3 rounds spread over 3 s (BenchRounds; node does the same): a loop of a million statements, a recursive function, string
// building, an insertion sort, a component's property read and written, a
// dataset's column summed over its rows; and the memory a long loop that
// makes garbage takes.
//
//   qzscript_bench [node times file] [node --jitless times file] [loop count] [fib argument] [rows]
//
// The node times files hold the lines "NAME MS" that qzscript_bench_node.js
// prints (tools/bench.sh makes them); without them the ratios are not
// printed.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <qz/QzDataset.h>
#include <qz/QzInterp.h>

#include "BenchClock.h"
#include "BenchSampler.h"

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

// A value of a node file ("loop 1.234"); negative when absent.
double NodeTime(const std::string& text, const char* key)
{
    std::string k = std::string("\n") + key + " ";
    std::string t = "\n" + text;
    size_t at = t.find(k);
    return at == std::string::npos ? -1 : atof(t.c_str() + at + k.size());
}

// Names as the platform's containers compare them (without case, through
// the base library; the C runtime's comparison is a locale call under Wine).
bool SameName(const Qz_WString& known, const wchar_t* name) { return known.CompareNoCase(name) == 0; }
const Qz_WString kValue(L"Value"), kEdit0(L"Edit0"), kRows(L"dsRows");

// A component with an integer property Value.
class Counter : public Qz_ExprObject {
 public:
  int GetProperty(const wchar_t* name, Qz_VariantList*, Qz_Variant& out) override
  {
      if (!SameName(kValue, name)) return (int)QZ_ERR_UNKNOWN_NAME;
      out.SetInt(value);
      return 0;
  }
  int SetProperty(const wchar_t* name, Qz_VariantList*, const Qz_Variant& v) override
  {
      if (!SameName(kValue, name)) return (int)QZ_ERR_UNKNOWN_NAME;
      value = v.ToInteger();
      return 0;
  }
  int value = 0;
};

// The form the script runs in: the component Edit0 and the dataset dsRows.
class BenchCtx : public Qz_ScriptContext {
 public:
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override
  {
      if (SameName(kEdit0, name)) obj = &edit;
      else if (SameName(kRows, name)) obj = &rows;
      else return Qz_ScriptContext::ResolveName(name, value, obj);
      return 1;
  }
  Counter edit;
  Qz_ExprDataset rows;
};

BenchSampler g_sampler;

// Calls fn(arg) in rounds (at least `rounds`, spread over 3 s); the best
// time in milliseconds.
double Time(Qz_Interpreter& in, const wchar_t* fn, int arg, int rounds, Qz_Variant& result)
{
    BenchBest best;
    g_sampler.StartHere();
    for (BenchRounds r(rounds, 3.0); r.Next();) {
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
    char title[64];
    snprintf(title, sizeof title, "%ls", fn);
    g_sampler.Stop(title);
    return best.t * 1000;
}

// "what vs node --jitless (ms): ours jitless ratio <=10" and the same
// against node with its compiler (no goal).
void Rows(const char* what, double ours, const std::string& node, const std::string& jitless, const char* key)
{
    double j = NodeTime(jitless, key), n = NodeTime(node, key);
    if (j > 0) printf("%s vs node --jitless (ms): %.3f %.3f %.2f <=10\n", what, ours, j, ours / j);
    if (n > 0) printf("%s vs node (ms): %.3f %.3f %.2f\n", what, ours, n, ours / n);
    if (j <= 0 && n <= 0) printf("%s: %.3f ms (node not run)\n", what, ours);
}

SIZE_T WorkingSet()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.WorkingSetSize;
}

// Samples the working set every 2 ms while a run goes on; keeps the largest.
struct Watch {
    volatile LONG run = 1;
    volatile SIZE_T peak = 0;
    static DWORD WINAPI Loop(void* p)
    {
        Watch* w = (Watch*)p;
        while (w->run) {
            SIZE_T now = WorkingSet();
            if (now > w->peak) w->peak = now;
            Sleep(2);
        }
        return 0;
    }
};

// How much more than before the run the working set held at its largest
// while garbage(rounds) ran.
double GrowthMB(Qz_Interpreter& in, int rounds)
{
    Qz_VariantList args;
    args.Add(Qz_Variant(rounds));
    Qz_Variant r;
    SIZE_T before = WorkingSet();
    Watch w;
    w.peak = before;
    HANDLE t = CreateThread(nullptr, 0, &Watch::Loop, &w, 0, nullptr);
    int rc = in.Call(L"garbage", &args, &r);
    w.run = 0;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    if (rc) {
        fwprintf(stderr, L"garbage failed: %s\n", in.GetErrorText().GetString());
        exit(1);
    }
    SIZE_T after = WorkingSet();
    SIZE_T peak = w.peak > after ? w.peak : after;
    return (double)((long long)peak - (long long)before) / (1 << 20);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::string nodeText, jitlessText;
    if (argc > 1) ReadText(argv[1], nodeText);
    if (argc > 2) ReadText(argv[2], jitlessText);
    int n = argc > 3 ? _wtoi(argv[3]) : 1000000;
    int depth = argc > 4 ? _wtoi(argv[4]) : 20;
    int rowCount = argc > 5 ? _wtoi(argv[5]) : 100000;
    std::string script;
    if (!ReadText(ProgramFile(L"qzscript_bench_script.js"), script)) {
        fwprintf(stderr, L"qzscript_bench_script.js is not beside the program\n");
        return 1;
    }
    BenchCtx ctx;
    Qz_Dataset* ds = ctx.rows.GetDataset();
    ds->SetId(L"dsRows");
    ds->AddColumn(L"AMT", QZ_COL_INT, 10);
    long long expected = 0;
    for (int r = 0; r < rowCount; ++r) {
        int row = ds->AppendRow();
        ds->SetColumn(row, L"AMT", Qz_Variant(r % 1000));
        expected += r % 1000;
    }
    Qz_Interpreter in;
    in.SetContext(&ctx);
    in.SetLimits(100000000, QZ_SCRIPT_IDLE_EVERY, QZ_SCRIPT_MAX_DEPTH);
    Qz_WString text(script.c_str(), (int)script.size(), CP_UTF8);
    if (in.Load(text, L"qzscript_bench_script.js") || in.Run()) {
        fwprintf(stderr, L"the script failed: %s\n", in.GetErrorText().GetString());
        return 1;
    }
    Qz_Variant r1, r2, r3, r4, r5, r6;
    double loop = Time(in, L"loop", n, 3, r1);
    double fib = Time(in, L"fib", depth, 3, r2);
    double joins = Time(in, L"joins", 10000, 3, r3);
    double sort = Time(in, L"sortArray", 1000, 3, r4);
    double props = Time(in, L"props", 10000, 3, r5);
    double rows = Time(in, L"sumColumn", rowCount, 3, r6);
    printf("Script interpreter against node (ms, best of rounds over 3 s, each side): ours, node, ours / node\n");
    printf("(loop(%d) = %d, fib(%d) = %d, joins(10000) = %d, sortArray(1000) = %d, props(10000) = %d, "
           "sumColumn(%d rows) = %.0f, expected %lld)\n",
           n, r1.ToInteger(), depth, r2.ToInteger(), r3.ToInteger(), r4.ToInteger(), r5.ToInteger(), rowCount,
           r6.ToDouble(), expected);
    char what[96];
    snprintf(what, sizeof what, "loop of %d statements", n);
    Rows(what, loop, nodeText, jitlessText, "loop");
    snprintf(what, sizeof what, "recursive fib(%d)", depth);
    Rows(what, fib, nodeText, jitlessText, "fib");
    Rows("string building, 10000 joins", joins, nodeText, jitlessText, "joins");
    Rows("insertion sort of 1000 numbers", sort, nodeText, jitlessText, "sort");
    Rows("component property, 10000 reads and writes", props, nodeText, jitlessText, "props");
    snprintf(what, sizeof what, "dataset column summed over %d rows", rowCount);
    Rows(what, rows, nodeText, jitlessText, "rows");
    // Memory: a run that makes a text and an array each round grows the
    // process no more over a million rounds than over a hundred thousand.
    double small = GrowthMB(in, 100000);
    double big = GrowthMB(in, 1000000);
    printf("memory, peak working set growth of 1000000 rounds making garbage vs 100000 rounds (MB): %.2f %.2f %.2f\n",
           big, small, small > 0 ? big / small : 0.0);
    return 0;
}
