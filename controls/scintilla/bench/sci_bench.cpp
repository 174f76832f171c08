// Loads a 5 MB script into an editing window, colours it with the C++
// lexer, paints 50 pages of it, and replaces every "var" by "let" through
// the target messages: on our build of the component and on the unchanged
// one, in one process, step by step in turn, so that both see the same
// state of the machine. Prints the best time of each step for both and the
// ratio ours / unchanged.
//   sci_bench [rounds]      (default 5)
// A round makes new windows and runs load, colour and replace once; each
// page is painted once a round in each window, and the paint figure sums
// every page's best time.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "BenchScript.h"
#include "SciBenchSteps.h"

namespace {

using scibench::Clock;
using scibench::Ms;

constexpr int kPages = 50;
constexpr int kPageLines = 40;

struct Build {
    const wchar_t* module;
    SciBenchWindowFn window = nullptr;
    SciBenchLexerFn lexer = nullptr;
    HWND w = nullptr;
    double load = -1, colour = -1, replace = -1;
    std::vector<double> pages = std::vector<double>(kPages, -1.0);
    int replaced = 0;
    long long bytes = 0;

    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return SendMessageW(w, msg, wp, lp); }
    double Paint() const {
        double sum = 0;
        for (double p : pages)
            sum += p;
        return sum;
    }
};

bool Open(Build& b) {
    HMODULE m = LoadLibraryW(b.module);
    if (m) {
        b.window = reinterpret_cast<SciBenchWindowFn>(reinterpret_cast<void*>(GetProcAddress(m, "SciBenchWindow")));
        b.lexer = reinterpret_cast<SciBenchLexerFn>(reinterpret_cast<void*>(GetProcAddress(m, "SciBenchLexer")));
    }
    if (!b.window || !b.lexer)
        std::fprintf(stderr, "sci_bench: %ls has no benchmark entry points\n", b.module);
    return b.window && b.lexer;
}

void Load(Build& b, const std::string& script) {
    const auto t = Clock::now();
    b.Send(SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(script.c_str()));
    b.load = scibench::Best(b.load, Ms(t));
    b.bytes = b.Send(SCI_GETLENGTH);
}

void Colour(Build& b) {
    b.Send(SCI_SETILEXER, 0, reinterpret_cast<LPARAM>(b.lexer("cpp")));
    b.Send(SCI_SETKEYWORDS, 0, reinterpret_cast<LPARAM>("function var for return"));
    const auto t = Clock::now();
    b.Send(SCI_COLOURISE, 0, -1);
    b.colour = scibench::Best(b.colour, Ms(t));
}

void PaintPage(Build& b, int page) {
    const auto t = Clock::now();
    b.Send(SCI_LINESCROLL, 0, kPageLines);
    RedrawWindow(b.w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    b.pages[page] = scibench::Best(b.pages[page], Ms(t));
}

void Replace(Build& b) {
    const auto t = scibench::Clock::now();
    b.replaced = scibench::ReplaceVarsThroughTarget(b.w);
    b.replace = scibench::Best(b.replace, scibench::Ms(t));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = scibench::Rounds(argc, argv, 5);
    CoInitialize(nullptr);
    Build ours{L"sci_bench_steps320.dll"}, unchanged{L"sci_bench_steps_unchanged.dll"};
    if (!Open(ours) || !Open(unchanged))
        return 1;
    const std::string script = scibench::MakeScript(scibench::kScriptBytes);
    for (int r = 0; r < rounds; r++) {
        // Who goes first changes every round (and every page).
        Build* pair[2] = {&ours, &unchanged};
        if (r % 2)
            std::swap(pair[0], pair[1]);
        for (Build* b : pair) {
            b->w = b->window();
            if (!b->w) {
                std::fprintf(stderr, "sci_bench: no editing window from %ls\n", b->module);
                return 1;
            }
        }
        for (Build* b : pair)
            Load(*b, script);
        for (Build* b : pair)
            Colour(*b);
        for (int page = 0; page < kPages; page++) {
            PaintPage(*pair[page % 2], page);
            PaintPage(*pair[1 - page % 2], page);
        }
        for (Build* b : pair)
            Replace(*b);
        for (Build* b : pair)
            DestroyWindow(b->w);
    }
    std::printf("editing component: Scintilla320 (ours) and the unchanged Scintilla\n");
    std::printf("script: %lld bytes, best of %d rounds; times in ms\n", ours.bytes, rounds);
    scibench::PrintHeader("ours", "unchanged");
    scibench::PrintRow("load (ms):", ours.load, unchanged.load);
    scibench::PrintRow("colour (ms):", ours.colour, unchanged.colour);
    scibench::PrintRow("paint x50 (ms):", ours.Paint(), unchanged.Paint());
    scibench::PrintRow("replace all (ms):", ours.replace, unchanged.replace);
    std::printf("replaced: %d and %d\n", ours.replaced, unchanged.replaced);
    CoUninitialize();
    return ours.replaced == unchanged.replaced ? 0 : 2;
}
