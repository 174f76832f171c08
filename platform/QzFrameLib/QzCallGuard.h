// Calls into a frame module under a guard: a C++ exception that leaves the
// module, or a processor fault (access violation, illegal instruction,
// division by zero ...) raised on this thread while the call runs, ends the
// call instead of the process.
#pragma once

#include <windows.h>

namespace qzframe {

enum : DWORD { kCxxFault = 0xE0435858 };

typedef void (*GuardedFn)(void* arg);

// Runs fn(arg). Answers 0 when it returned normally, else the fault code
// (kCxxFault for a C++ exception). After a fault, whatever the module had
// on the stack is abandoned: its destructors do not run.
DWORD RunGuarded(GuardedFn fn, void* arg);

}  // namespace qzframe
