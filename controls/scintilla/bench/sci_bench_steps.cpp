// The module of one build of the editing component for sci_bench: its
// window class, registered once, and its lexers (see SciBenchSteps.h).
#include <windows.h>

#include "ILexer.h"
#include "Lexilla.h"
#include "SciBenchSteps.h"
#include "Scintilla.h"

extern "C" int Scintilla_RegisterClasses(void* hInstance);
// The linker defines this symbol at the start of the module, so its address serves as the instance
// handle of this DLL rather than of the program.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
bool g_registered = false;
}

extern "C" __declspec(dllexport) HWND SciBenchWindow() {
    HINSTANCE self = reinterpret_cast<HINSTANCE>(&__ImageBase);
    // A failed registration leaves the flag false, so the next call tries again.
    if (!g_registered && !Scintilla_RegisterClasses(self))
        return nullptr;
    g_registered = true;
    HWND w = CreateWindowExW(0, SCI_BENCH_CLASS, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                             nullptr, nullptr, self, nullptr);
    if (!w)
        return nullptr;
    SendMessageW(w, SCI_SETCODEPAGE, SC_CP_UTF8, 0);
    SendMessageW(w, SCI_SETMARGINWIDTHN, 0, 40);
    // The font must be set before the next message, which copies the default style to all the
    // others.
    SendMessageW(w, SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>("DejaVu Sans Mono"));
    SendMessageW(w, SCI_STYLECLEARALL, 0, 0);
    return w;
}

extern "C" __declspec(dllexport) void* SciBenchLexer(const char* name) {
    return CreateLexer(name);
}
