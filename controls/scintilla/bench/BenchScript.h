// What the editor benchmarks share: the script (blocks of a small function
// with Korean comments, repeated to the size asked, as UTF-8), the rounds,
// the replace step through the target messages and the rows they print.
#pragma once
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Scintilla.h"

namespace scibench {

inline std::string MakeScript(size_t bytes) {
    const std::string block =
        "// \xEA\xB3\x84\xEC\x82\xB0 \xED\x95\xA8\xEC\x88\x98: total of the order lines\n"
        "function total(lines) {\n"
        "    var sum = 0;\n"
        "    for (var i = 0; i < lines.length; i++) {\n"
        "        var line = lines[i];\n"
        "        sum += line.price * line.count; /* \xED\x95\xA9\xEA\xB3\x84 */\n"
        "    }\n"
        "    return \"total: \" + sum;\n"
        "}\n\n";
    std::string text;
    text.reserve(bytes + block.size());
    while (text.size() < bytes)
        text += block;
    return text;
}

// The size of the script of both benchmarks.
constexpr size_t kScriptBytes = 5u << 20;

// The best (smallest) of two times; a negative time counts as none yet.
inline double Best(double kept, double fresh) {
    return kept < 0 || fresh < kept ? fresh : kept;
}

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The rounds asked on the command line (at least 1), else the default.
inline int Rounds(int argc, wchar_t** argv, int byDefault) {
    return argc > 1 ? std::max(1, _wtoi(argv[1])) : byDefault;
}

// Replaces every "var" by "let" (match case, whole word) through the target
// messages in one undo step; answers the count.
inline int ReplaceVarsThroughTarget(HWND w) {
    const auto send = [w](UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(w, msg, wp, lp); };
    int replaced = 0;
    send(SCI_BEGINUNDOACTION);
    send(SCI_SETSEARCHFLAGS, SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
    send(SCI_SETTARGETRANGE, 0, send(SCI_GETLENGTH));
    while (send(SCI_SEARCHINTARGET, 3, reinterpret_cast<LPARAM>("var")) >= 0) {
        send(SCI_REPLACETARGET, 3, reinterpret_cast<LPARAM>("let"));
        replaced++;
        send(SCI_SETTARGETRANGE, send(SCI_GETTARGETEND), send(SCI_GETLENGTH));
    }
    send(SCI_ENDUNDOACTION);
    return replaced;
}

// A row in the form "name: figure baseline ratio" (ratio figure / baseline).
inline void PrintRow(const char* name, double figure, double baseline) {
    std::printf("%-18s %10.1f %10.1f %7.2f\n", name, figure, baseline, baseline > 0 ? figure / baseline : 0.0);
}

inline void PrintHeader(const char* figure, const char* baseline) {
    std::printf("%-18s %10s %10s %7s\n", "", figure, baseline, "ratio");
}

} // namespace scibench
