// The editing component's benchmark runs two builds of the component (ours
// and the unchanged one) in one process. Each build is linked into a module
// of its own that exports these two entry points; the program drives both
// windows with the same messages in turn.
#pragma once
#include <windows.h>

// A visible editing window of the module's component, 900 x 700, in UTF-8
// mode with the benchmark's font; null when it could not be made.
typedef HWND (*SciBenchWindowFn)();
// A lexer of the module's own lexer library, by name.
typedef void* (*SciBenchLexerFn)(const char* name);
