// Loads a 5 MB script into an editing window, colours it, paints it, and
// replaces every "var" by "let", printing the time of each step. Built twice:
// against our build of the component and against the unchanged one, so the
// figures can be set side by side.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ILexer.h"
#include "Lexilla.h"
#include "Scintilla.h"

extern "C" int Scintilla_RegisterClasses(void* hInstance);

namespace {

std::string MakeScript(size_t bytes) {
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

double Ms(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int wmain() {
    HINSTANCE self = GetModuleHandleW(nullptr);
    CoInitialize(nullptr);
    if (!Scintilla_RegisterClasses(self)) {
        std::fprintf(stderr, "the editing component's classes could not be registered\n");
        return 1;
    }
    HWND w = CreateWindowExW(0, SCI_BENCH_CLASS, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                             nullptr, nullptr, self, nullptr);
    if (!w) {
        std::fprintf(stderr, "no editing window\n");
        return 1;
    }
    const auto send = [w](UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(w, msg, wp, lp); };
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    send(SCI_SETMARGINWIDTHN, 0, 40);
    send(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>("DejaVu Sans Mono"));
    send(SCI_STYLECLEARALL);
    const std::string script = MakeScript(5u << 20);
    std::printf("component: %ls\nscript: %zu bytes\n", SCI_BENCH_CLASS, script.size());

    auto t = std::chrono::steady_clock::now();
    send(SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(script.c_str()));
    std::printf("load:        %8.1f ms\n", Ms(t));

    send(SCI_SETILEXER, 0, reinterpret_cast<LPARAM>(CreateLexer("cpp")));
    send(SCI_SETKEYWORDS, 0, reinterpret_cast<LPARAM>("function var for return"));
    t = std::chrono::steady_clock::now();
    send(SCI_COLOURISE, 0, -1);
    std::printf("colour:      %8.1f ms\n", Ms(t));

    t = std::chrono::steady_clock::now();
    for (int page = 0; page < 50; page++) {
        send(SCI_LINESCROLL, 0, 40);
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    std::printf("paint x50:   %8.1f ms\n", Ms(t));

    t = std::chrono::steady_clock::now();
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
    std::printf("replace all: %8.1f ms (%d)\n", Ms(t), replaced);

    DestroyWindow(w);
    CoUninitialize();
    return 0;
}
